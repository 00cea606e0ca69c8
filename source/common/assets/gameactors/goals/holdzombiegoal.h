// Holding a zombie: the hold, the release and the zombie breaking free.
#pragma once

#include <cstdint>

#include "source/common/assets/gameactors/actorgoals.h"

class cHoldZombieGoal : public cGoal {
public:
    static constexpr int32_t HOLD_STATE = 289;        // HoldZombie
    static constexpr int32_t RELEASE_STATE = 623;     // ReleaseZombie
    static constexpr int32_t BREAK_FREE_STATE = 886;  // ZombieBreakFree

    struct tParams {
        int32_t mActive = 0;  // nothing is asked for while 0
        float mHeading = 0.0f;
        int32_t mHoldStage = 0;  // 0 hold, 1 release, 2 break free
    };

    using cGoal::cGoal;
    bool Update() override;

    tParams mParams;
};
