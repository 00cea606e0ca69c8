// What an actor's per-frame scans keep of the zombies around it: the nearby-zombie scan's results and
// the chasing zombies ranked into the zones around the actor.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"

class cZombieManager;

struct tNearbyZombieScan {
    static constexpr float AWARE_RANGE_SQ = 25.0f;
    static constexpr float TOUCH_RANGE_SQ = 1.0f;
    static constexpr float BUMP_RANGE_SQ = 37.162117f;  // 20 feet
    static constexpr float BUMP_HEIGHT = 0.91441107f;   // 3 feet
    static constexpr float ATTACK_RANGE = 0.9f;
    static constexpr float ATTACK_HEIGHT = 1.0f;
    // In a co-op session: the reach within which zombies leave a player who wants company, and how
    // far away they wander.
    static constexpr float COMPANY_RANGE = 2.5f;
    static constexpr float WANDER_OFFSET = 2.0f;
    // The last zombie within 20 feet and 3 feet of height, the zombies within 1 m, how long a touch
    // lasts, and the time spent pushing through a crowd.
    tGrappleZombieRef mBumpZombie;
    int32_t mTouchCount = 0;
    float mTouchTime = 0.0f;
    float mPushTime = 0.0f;
    // Zombies within this radius that chase someone else turn to the actor (0: none).
    float mCrowdPushRadius = 0.0f;
};

// The threat ahead of the actor: a rerodipath NPC first, else a zombie; kept while it stays ahead.
struct tThreatFinder {
    static constexpr int32_t KIND_ZOMBIE = 0;
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_NONE = 2;
    // A find this young is kept as it is.
    static constexpr float YOUNG_SECONDS = 0.7f;
    static constexpr float KEEP_RANGE = 15.0f;
    static constexpr float KEEP_HEIGHT = 0.3f;
    // The search: its window and reach, the narrow and the wide angle and the near reach.
    static constexpr float SEARCH_WINDOW = 3.1433382f;
    static constexpr float SEARCH_RANGE = 180.1f;
    static constexpr float NARROW_ANGLE = 0.514872f;
    static constexpr float WIDE_ANGLE = 1.3089969f;
    static constexpr float NEAR_RANGE = 5.0f;
    tGrappleZombieRef mZombie;
    tActorHandle mActor;
    int32_t mKind = KIND_NONE;
    float mFoundTime = 0.0f;
};

struct tChasingZombies {
    static constexpr int32_t MAX_CHASERS = 100;
    static constexpr int32_t NUM_ZONES = 4;
    static constexpr float REBUILD_SECONDS = 60.0f;
    struct tEntry {
        tGrappleZombieRef mZombie;
        float mDistanceSq = 0.0f;
        int32_t mZone = -1;
    };
    tEntry mEntries[MAX_CHASERS];
    int32_t mCount = 0;
    int32_t mZoneCounts[NUM_ZONES] = {};
    int32_t mAttackersAllowed = 0;
    float mLastRebuild = -1.0f;
    int32_t mAssigned = 0;
    // The extra attackers a global tuning allows beyond the zones' limits.
    static inline int32_t sExtraAttackers = 0;
    // Logs the zone counts after each ranking.
    static inline bool sDebug = false;
};
