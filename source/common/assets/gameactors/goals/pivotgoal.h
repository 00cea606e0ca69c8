// Turning on the spot.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

class cPivotGoal : public cGoal {
public:
    // The parameter block a request copies in whole.
    struct tParams {};

    using cGoal::cGoal;
    bool Update() override { return false; }

    tParams mParams;
};
