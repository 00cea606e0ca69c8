// Climbing a ladder.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

class cLadderGoal : public cGoal {
public:
    // The parameter block a request copies in whole.
    struct tParams {};

    using cGoal::cGoal;
    bool Update() override { return false; }

    tParams mParams;
};
