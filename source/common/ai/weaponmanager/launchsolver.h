// The launch maths of projectiles: the lob's launch angle (the one solver every lob shares: the
// launchers' lob physics and the items' lob at a zombie ahead), a launcher's speed and its velocity.
#pragma once

#include <cmath>

#include "library/systemlib/common/math.h"

constexpr float MIN_LAUNCH_SPEED = 1.0f;
constexpr float MAX_LAUNCH_SPEED = 1000.0f;

// The pitch (radians) that carries a projectile of that speed along the offset from the muzzle to the
// target under the world's gravity (its y, negative): rotating +z about +x by it turns the shot to the
// flatter of the two trajectory angles (upward, negative, for a target level or higher). The speed is held to 1..1000. False
// when the target lies straight above or below, the gravity is nothing, or the speed cannot reach it.
inline bool SolveLaunchAngle(const COORD3& offset, float speed, float gravityY, float* angle) {
    const float v = speed < MIN_LAUNCH_SPEED ? MIN_LAUNCH_SPEED : (speed > MAX_LAUNCH_SPEED ? MAX_LAUNCH_SPEED : speed);
    const float g = gravityY;
    const float x = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (!(std::fabs(x * g) > 1e-6f)) return false;
    const float v2 = v * v;
    const float d = v2 * v2 - g * (g * x * x - 2.0f * offset.y * v2);
    if (!(d > 0.0f)) return false;
    *angle = std::atan((v2 - std::sqrt(d)) / (x * g));
    return true;
}

// A launcher's launch speed: the projectile's throw force raised by the largest theme bonus and the
// progress bonus; a charging launcher in range mode adds five per unit of a positive charge.
constexpr float CHARGE_SPEED_PER_UNIT = 5.0f;
inline float ComputeLaunchSpeed(float throwForce, float themeBonus, float progressBonus, bool rangeMode, bool charging,
                                float charge) {
    float speed = throwForce * (1.0f + themeBonus + progressBonus);
    if (rangeMode && charging && charge > 0.0f) speed += CHARGE_SPEED_PER_UNIT * charge;
    return speed;
}

// The launch velocity at the speed toward the offset from the muzzle to the target. With lob physics,
// the solved pitch on the offset's heading; a target out of the lob's reach (or no lob) falls back to
// the muzzle's forward raised by the item's throw angle outside range mode, and straight along the
// offset in it.
inline COORD3 ComputeLaunchVelocity(const COORD3& offset, const COORD3& muzzleForward, float speed, bool lob,
                                    bool rangeMode, float throwAngleDegrees, float gravityY) {
    float pitch = 0.0f;
    if (lob && SolveLaunchAngle(offset, speed, gravityY, &pitch)) {
        const float heading = std::atan2(offset.x, offset.z);
        const float level = std::cos(pitch);
        return COORD3(level * std::sin(heading), -std::sin(pitch), level * std::cos(heading)) * speed;
    }
    if (!rangeMode) {
        const float rise = std::tan(throwAngleDegrees * 0.017453292f);
        return COORD3(muzzleForward.x * speed, (muzzleForward.y + rise) * speed, muzzleForward.z * speed);
    }
    COORD3 direction = offset;
    const float length = std::sqrt(direction.LengthSquared());
    if (length > 0.0f) direction = direction * (1.0f / length);
    return direction * speed;
}
