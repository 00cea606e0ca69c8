// Falling and landing.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cFallGoal : public cGoal {
public:
    // The parameter block a request copies in whole; Reset brings back these values.
    struct tParams {
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        bool mLanded = false;
        bool mStop = false;
        bool mThirdByte = false;
        bool mUpright = false;
        bool mVault = false;
        int32_t mFallKind = 3;
        float mFallTime = 0.0f;     // seconds since the fall began
        float mStartHeight = 0.0f;  // the actor's height when it began
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    // The fall starts its clock and height from here.
    void Enter() override;
    bool Update() override;

    tParams mParams;
};
