// The player condition manager: drives the timed condition each player's status keeps, and the hit
// test that gas zombies of two kinds answer with a short condition instead of a reaction.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

struct tHitInfo;

class cPlayerConditionManager : public cPlaceholderManager {
public:
    static constexpr float FORCED_SECONDS = 60.0f;
    static constexpr int32_t FORCED_KIND = 3;
    static constexpr float STAMP_EXTENSION_SECONDS = 3.0f;
    static constexpr uint32_t GAS_DEFINITION_A = 0x9c5a02dbu;
    static constexpr uint32_t GAS_DEFINITION_B = 0xbff6ff56u;

    using cPlaceholderManager::cPlaceholderManager;
    void Update(float dt) override;
    void OnNotify49(cZombieInfo* zombie, cGameActor* actor, int32_t value, float amount) override;
    void OnActorFreedFromZombie(cGameActor* actor, cZombieInfo* zombie) override;

    // Starts a condition on the player now.
    void StartCondition(cGameActor* player, float duration, int32_t kind, int32_t mode);
    // True unless the hit's gas zombie gives the victim a one-second condition in place of a reaction.
    bool AllowsReaction(const tHitInfo& hit);

private:
    void ExtendStamp(cGameActor* actor);
    float Now() const;
};
