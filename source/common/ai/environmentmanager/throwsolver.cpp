// The one throw solver.
#include "source/common/ai/environmentmanager/throwsolver.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float THROW_GRAVITY = 9.8f;
constexpr float MAX_THROW_ANGLE = 1.553343f;
// Below this horizontal distance a throw has no direction to aim along.
constexpr float MIN_THROW_DISTANCE = 1.0e-6f;

}  // namespace

bool ComputeThrowAngle(const COORD3& start, float extraAngle, const COORD3& target, COORD3* velocity) {
    const COORD3 d = target - start;
    const float b = std::sqrt(d.x * d.x + d.z * d.z);
    // Straight up or down there is no horizontal direction and the elevation would divide by zero.
    if (!(b > MIN_THROW_DISTANCE) || velocity == nullptr) return false;
    const float angle = std::clamp(std::atan2(d.y / b, 1.0f) + extraAngle, 0.0f, MAX_THROW_ANGLE);
    const float c = std::cos(angle);
    const float m = (b * std::tan(angle) - d.y) * 2.0f * c * c;
    if (!(m > 0.0f)) return false;
    const float speed = std::sqrt(b * b * THROW_GRAVITY / m);
    const float nx = d.x / b;
    const float nz = d.z / b;
    *velocity = COORD3(speed * nx * c, speed * std::sin(angle), speed * nz * c);
    return true;
}
