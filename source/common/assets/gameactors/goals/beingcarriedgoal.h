// Being carried on another actor's back: the carried NPC plays its carrier's state and lets go when
// either falls or the two drift apart vertically.
#pragma once

#include <cstdint>

#include "source/common/assets/gameactors/actorgoals.h"

class cBeingCarriedGoal : public cGoal {
public:
    static constexpr const char* BROADCAST_FILE = "source/common/assets/gameactors/goals/beingcarriedgoal";
    // Three and a half feet.
    static constexpr float MAX_HEIGHT_GAP = 1.066813f;

    struct tParams {
        bool mDriveWithChild = false;
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;

    tParams mParams;
};
