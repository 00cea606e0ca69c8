// The bulk-actor AI: mercenaries and looters. It keeps a record of each (its zombie and its target),
// and its timer or its active flag keeps the scene updating behind a loading screen.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"
#include "source/common/core/broadcastevents.h"

class cZombieInfo;

class cBulkActorAIManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
    using tTarget = cEnemyTargetChangeBroadcastEvent::tTarget;
    static constexpr int32_t MAX_BULK_ACTORS = 32;
    static constexpr int32_t BODY_TYPE_LOOTER = 22;
    static constexpr int32_t FIRST_MERCENARY_BODY_TYPE = 23;
    static constexpr int32_t LAST_MERCENARY_BODY_TYPE = 26;

    struct tBulkActor {
        cZombieInfo* mZombie = nullptr;
        tTarget mTarget;
    };

    bool IsBusy() const { return mTimer > 0.0f || mActive; }

    // A mercenary or looter joins when its zombie is made; false for another zombie, or when all 32
    // records are taken.
    bool AddBulkActor(cZombieInfo* zombie);
    void RemoveBulkActor(const cZombieInfo* zombie);
    tBulkActor* FindBulkActor(const cZombieInfo* zombie);
    int32_t GetMercenaryCount() const { return mMercenaries; }
    int32_t GetLooterCount() const { return mLooters; }
    // A target change another machine announced; false, changing nothing, for a zombie with no record.
    bool OnEnemyTargetChange(const cZombieInfo* zombie, const tTarget& target);

    float mTimer = 0.0f;
    bool mActive = false;

private:
    tBulkActor mActors[MAX_BULK_ACTORS];
    int32_t mMercenaries = 0;
    int32_t mLooters = 0;
};
