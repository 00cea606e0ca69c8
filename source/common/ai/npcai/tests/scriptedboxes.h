// The scripted worlds of boxes that the boss tests and benchmarks cast probes and rays into: where a
// segment enters an axis-aligned box, by the slab test.
#pragma once

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/math.h"

namespace scriptedboxes {

// Whether the segment from..to meets the box; enter is the fraction where it does (0 for a start
// inside) and normal the face it crosses there (zero for a start inside).
inline bool SegmentEntersBox(const COORD3& from, const COORD3& to, const COORD3& low, const COORD3& high,
                             float* enter, COORD3* normal) {
    const float a[3] = {from.x, from.y, from.z}, d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
    float first = 0.0f, last = 1.0f;
    COORD3 face(0.0f, 0.0f, 0.0f);
    for (int32_t k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-9f) {
            if (a[k] < lo[k] || a[k] > hi[k]) return false;
            continue;
        }
        float t0 = (lo[k] - a[k]) / d[k], t1 = (hi[k] - a[k]) / d[k];
        float side = -1.0f;
        if (t0 > t1) std::swap(t0, t1), side = 1.0f;
        if (t0 > first) {
            first = t0;
            face = COORD3(k == 0 ? side : 0.0f, k == 1 ? side : 0.0f, k == 2 ? side : 0.0f);
        }
        last = std::min(last, t1);
        if (first > last) return false;
    }
    *enter = first;
    *normal = face;
    return true;
}

// The nearest of the boxes (anything with mLow and mHigh) that the segment enters: its index, or -1 when
// it enters none; enter and normal as above.
template <typename Boxes>
int32_t NearestBoxEntered(const Boxes& boxes, const COORD3& from, const COORD3& to, float* enter, COORD3* normal) {
    int32_t nearest = -1;
    float best = 2.0f;
    for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i) {
        float at = 0.0f;
        COORD3 face;
        if (SegmentEntersBox(from, to, boxes[i].mLow, boxes[i].mHigh, &at, &face) && at < best) {
            best = at;
            nearest = i;
            *enter = at;
            *normal = face;
        }
    }
    return nearest;
}

}  // namespace scriptedboxes
