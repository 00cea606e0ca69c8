// Walking, running and strafing in the requested direction.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cRunGoal : public cGoal {
public:
    // The parameter block a request copies in whole; Reset brings back these values.
    struct tParams {
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        float mSecondHeading = 0.0f;
        float mSpeed = 0.0f;  // 0 to 1; below -1 the strafes walk
        float mHeading = 0.0f;
        bool mSetHeading = false;
        bool mPush = false;
        bool mForce = false;
        int32_t mState = 450;    // NullState
        float mAimAngle = 0.0f;  // radians: 0 to the actor's right, pi/2 ahead
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    // The signed angle from the actor's heading to the run direction, wrapped to -pi..pi.
    float AngleToDirection() const;
    // The strafe state of a ready weapon: by the aim angle while the aim is active (the walking member
    // of each pair only below speed -1), else forward by the speed.
    static int32_t StrafeState(float aimAngle, float speed, bool aimActive);

    tParams mParams;
    // This frame's update turned the actor on the spot, or started a turn from standing.
    bool mTurning = false;
    bool mTurnStarted = false;
};

// The NPC's own kind: the same parameters, reset and entry, its own update.
class cNPCRunGoal : public cRunGoal {
public:
    using cRunGoal::cRunGoal;
    bool Update() override;
};
