// Walking, running and strafing in the requested direction.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

class cRunGoal : public cGoal {
public:
    // The parameter block a request copies in whole.
    struct tParams {};

    using cGoal::cGoal;
    bool Update() override { return false; }

    tParams mParams;
};

// The NPC's own kind: the same parameters, reset and entry, its own update.
class cNPCRunGoal : public cRunGoal {
public:
    using cRunGoal::cRunGoal;
};
