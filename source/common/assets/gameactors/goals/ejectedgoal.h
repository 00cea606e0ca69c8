// Thrown out of a vehicle or by a blast: the fly-away states.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

class cEjectedGoal : public cGoal {
public:
    struct tParams {
        // Set when the actor leaves a ride of state 2 or 3: it flies rather than being pushed out.
        bool mFly = false;
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;

    tParams mParams;
};
