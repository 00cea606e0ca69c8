// Charging forward.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cChargeGoal : public cGoal {
public:
    // The parameter block a request copies in whole; the values here are the ones it is built with.
    struct tParams {
        int32_t mState = 891;
    };

    using cGoal::cGoal;
    bool Update() override;

    tParams mParams;
};
