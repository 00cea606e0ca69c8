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
    // Taking a weapon of this kind ends a condition of this mode.
    static constexpr int32_t ENDING_WEAPON_KIND = 4;
    static constexpr int32_t ENDED_BY_WEAPON_MODE = 1;
    // A condition longer than this, in any mode but the short one, plays its animation layer.
    static constexpr float LAYER_MIN_SECONDS = 2.0f;
    static constexpr int32_t SHORT_MODE = 2;

    using cPlaceholderManager::cPlaceholderManager;
    void Update(float dt) override;
    void OnPlayerHurt(cZombieInfo* zombie, cGameActor* actor, int32_t value, float amount) override;
    void OnActorFreedFromZombie(cGameActor* actor, cZombieInfo* zombie) override;
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;

    // Starts a condition on the player now.
    void StartCondition(cGameActor* player, float duration, int32_t kind, int32_t mode);
    // Ends the player's condition now and stops its animation layer.
    void EndCondition(cGameActor* player);
    // True unless the hit's gas zombie gives the victim a one-second condition in place of a reaction.
    bool AllowsReaction(const tHitInfo& hit);

private:
    void ExtendStamp(cGameActor* actor);
    float Now() const;
};
