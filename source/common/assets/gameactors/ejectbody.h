// The eject body's launch and the clearance test's corridor, worked out apart from the physics world
// so that their numbers can be checked on their own.
#pragma once

#include "library/systemlib/common/math.h"

namespace ejectbody {

// A hit of strength 100 to 150 launches at 5 to 7, raised 20 degrees and kept between 30 and 40.
constexpr float MIN_LAUNCH_STRENGTH = 100.0f;
constexpr float MAX_LAUNCH_STRENGTH = 150.0f;
constexpr float MIN_LAUNCH_SPEED = 5.0f;
constexpr float MAX_LAUNCH_SPEED = 7.0f;
constexpr float LAUNCH_RAISE = 0.349066f;
constexpr float MIN_LAUNCH_ELEVATION = 0.523599f;
constexpr float MAX_LAUNCH_ELEVATION = 0.698132f;
// A ridden launch with lift rises by a seventh of its speed; an attached one flies at three times its
// launch direction, rising at 5 with lift.
constexpr float LIFT_FACTOR = 0.142857f;
constexpr float ATTACHED_SPEED_FACTOR = 3.0f;
constexpr float ATTACHED_LIFT_SPEED = 5.0f;
// The clearance corridor: half as wide as 0.24606 of the actor's height, rays at 0.25 and at the
// height, two long, inside a phantom box grown by two.
constexpr float CLEARANCE_HALF_WIDTH = 0.24606f;
constexpr float CLEARANCE_LOW_RAY = 0.25f;
constexpr float CLEARANCE_LENGTH = 2.0f;
constexpr float CLEARANCE_BOX_GROWTH = 2.0f;
constexpr int NUM_CLEARANCE_RAYS = 4;

// The velocity a hit of that strength and direction launches the body with; a direction without
// length launches straight ahead (+z) at the lowest elevation.
COORD3 HitLaunchVelocity(float strength, const COORD3& direction);
// The vertical speed a ridden launch gains with lift.
COORD3 AddRiddenLift(const COORD3& velocity);

struct tClearanceRay {
    COORD3 mFrom;
    COORD3 mTo;
};
// The four rays of the corridor from the position towards the heading, low then high, right then left.
void ClearanceRays(const COORD3& position, float height, float direction, tClearanceRay (&rays)[NUM_CLEARANCE_RAYS]);

}  // namespace ejectbody
