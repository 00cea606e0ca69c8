// Climbing a ladder.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cLadderGoal : public cGoal {
public:
    // The parameter block a request copies in whole; Reset brings back these values.
    struct tParams {
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        int32_t mWord = 0;
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;

    tParams mParams;
};
