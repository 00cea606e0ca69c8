// The view frustum as the renderer culls with it, and the frame's list of views that the spatial
// queries test at once. Pure geometry: nothing here touches a device.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cFrustum {
public:
    enum : int32_t {
        OUTSIDE = 0,
        INSIDE = 1,
        INTERSECTING = 2,
    };

    // Left, right, bottom, top, near and far, each facing inwards: a point p is inside a plane when
    // n.p + w >= 0. A frustum never set has six zero planes and holds everything.
    COORD4 mPlanes[6];

    // The planes of a view-projection matrix that takes column vectors to clip space with x and y in
    // -w..w and z in 0..w.
    void SetFromMatrix(const MATRIX44& viewProjection);
    // An axis-aligned box (min x, y, z, max x, y, z) against the six planes: OUTSIDE when it lies wholly
    // behind one of them, INSIDE when wholly in front of all, else INTERSECTING. Conservative near the
    // frustum's edges, where a box outside all corners may still count as intersecting.
    int32_t ClassifyBox(const float (&box)[6]) const;
};

// The views of a frame, by index, as a view mask names them.
struct tViewList {
    static constexpr int32_t MAX_VIEWS = 32;
    int32_t mCount = 0;
    cFrustum mViews[MAX_VIEWS];
};
