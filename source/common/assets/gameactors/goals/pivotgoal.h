// Turning on the spot.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cPivotGoal : public cGoal {
public:
    // The parameter block a request copies in whole; Reset brings back these values.
    struct tParams {
        int32_t mWord = 0;
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        int32_t mState = 891;  // an NPC's pivot; 891 gives none
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;

    tParams mParams;
};
