// Random turns of aim directions and points, drawn from random stream 0.
#include "source/common/ai/npcai/util/npcaibossutil.h"

#include <cmath>
#include <initializer_list>

#include "library/systemlib/common/timer.h"

namespace {

// Rodrigues' turn of v about the unit axis by the angle.
COORD3 Rotate(const COORD3& v, const COORD3& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

COORD3 Unit(const COORD3& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace

float BossRandomFloat(float range) {
    const uint32_t top = RandMax(0);
    return top > 0 ? range * static_cast<float>(Rand(0)) / (static_cast<float>(top) + 1.0f) : 0.0f;
}

COORD3 RandomDirectionInRing(const COORD3& direction, float a, float b) {
    const float r1 = BossRandomFloat(a - b);
    const float r2 = BossRandomFloat(TWO_PI);
    const float sign = BossRandomFloat(1.0f) > 0.5f ? -1.0f : 1.0f;
    const COORD3 d = Unit(direction);
    // The horizontal axis across the direction; straight up or down there is none, and +x serves.
    COORD3 across = Cross(COORD3(0.0f, 1.0f, 0.0f), d);
    across = Dot(across, across) > 1e-12f ? Unit(across) : COORD3(1.0f, 0.0f, 0.0f);
    const COORD3 tilted = Rotate(d, across, sign * (b + r1));
    return Rotate(tilted, d, r2 - 3.14159265f);
}

COORD3 JitterPoint(const COORD3& point, float p, float k) {
    if (!(BossRandomFloat(1.0f) > p)) return point;
    COORD3 out = point;
    for (float* c : {&out.x, &out.y, &out.z}) *c += BossRandomFloat(1.0f) < 0.5f ? k : -k;
    return out;
}
