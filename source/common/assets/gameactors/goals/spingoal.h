// Spinning to a target heading at a turn rate.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cSpinGoal : public cGoal {
public:
    // The parameter block a request copies in whole; the values here are the ones it is built with.
    struct tParams {
        float mTargetHeading = 0.0f;  // radians
        float mTurnRate = 0.0f;       // radians per second
    };

    using cGoal::cGoal;
    bool Update() override;

    tParams mParams;
};
