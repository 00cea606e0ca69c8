// Standing: the idle state chosen from what the actor holds, carries and feels.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

class cIdleGoal : public cGoal {
public:
    // The parameter block a request copies in whole.
    struct tParams {};

    using cGoal::cGoal;
    bool Update() override { return false; }

    tParams mParams;
};

// The NPC's own kind: the same parameters, reset and entry, its own update.
class cNPCIdleGoal : public cIdleGoal {
public:
    using cIdleGoal::cIdleGoal;
};
