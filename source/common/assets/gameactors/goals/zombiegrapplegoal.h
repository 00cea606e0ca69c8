// Being grappled by a zombie: the struggle state the grapple record names, or idle when none is usable.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

class cZombieGrappleGoal : public cGoal {
public:
    static constexpr int32_t IDLE_STATE = 62;      // CasualIdle
    static constexpr int32_t NO_ANIM_STATE = 891;  // a table entry of none
    static constexpr int32_t GRAPPLE_RELEASED = 1;

    struct tParams {
        float mHeading = 0.0f;
        // Set: the actor faces mHeading every frame.
        bool mUseHeading = false;
    };

    using cGoal::cGoal;
    // The held prop starts the grapple whole again.
    void Enter() override;
    bool Update() override;

    tParams mParams;
};
