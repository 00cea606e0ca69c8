// The throw solver the boss throws, the flare throw and the bouncing props aim with.
#pragma once

#include "library/systemlib/common/math.h"

// The velocity of a throw from start through target under gravity 9.8 at the elevation of the
// direction plus the extra angle, clamped to 0..1.553343 radians. False, the output untouched, when no
// throw reaches the target: the horizontal distance is too small to aim along, or the target is too
// high for the angle.
bool ComputeThrowAngle(const COORD3& start, float extraAngle, const COORD3& target, COORD3* velocity);
