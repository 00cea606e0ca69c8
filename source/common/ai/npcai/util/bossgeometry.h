// The small plane and space measures the boss logics share, kept in one place so that every boss
// measures headings and distances alike. Headings follow the game's convention: atan2 of dx over dz.
#pragma once

#include <cmath>

#include "library/systemlib/common/math.h"

namespace bossgeometry {

// A point is set while neither of its ground coordinates holds the far "no point" marker.
inline bool IsSet(const COORD3& point) { return point.x < 1.0e19f && point.z < 1.0e19f; }

// The heading from one point to another on the ground; 0 when they share x and z.
inline float HeadingBetween(const COORD3& from, const COORD3& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    return dx == 0.0f && dz == 0.0f ? 0.0f : std::atan2(dx, dz);
}

// The plain ground heading from one point to another, with no guard for a shared x and z.
inline float HeadingFromTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

inline float FlatDistance(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

inline float FlatDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

inline float DistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

inline float Distance3D(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline COORD3 Raised(const COORD3& point, float by) { return COORD3(point.x, point.y + by, point.z); }

}  // namespace bossgeometry
