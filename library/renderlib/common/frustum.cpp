// Frustum planes from a view-projection matrix, and the box test of the culling queries.
#include "library/renderlib/common/frustum.h"

namespace {

COORD4 RowOf(const MATRIX44& matrix, int row) {
    return {matrix.At(row, 0), matrix.At(row, 1), matrix.At(row, 2), matrix.At(row, 3)};
}

COORD4 Add(const COORD4& a, const COORD4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
COORD4 Subtract(const COORD4& a, const COORD4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

COORD4 Normalised(const COORD4& plane) {
    float length = plane.XYZ().Length();
    if (length <= 0.0f) return plane;
    return {plane.x / length, plane.y / length, plane.z / length, plane.w / length};
}

}  // namespace

void cFrustum::SetFromMatrix(const MATRIX44& viewProjection) {
    // A clip-space point is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w; each bound is one
    // combination of the matrix rows applied to the world point.
    const COORD4 x = RowOf(viewProjection, 0);
    const COORD4 y = RowOf(viewProjection, 1);
    const COORD4 z = RowOf(viewProjection, 2);
    const COORD4 w = RowOf(viewProjection, 3);
    mPlanes[0] = Normalised(Add(w, x));
    mPlanes[1] = Normalised(Subtract(w, x));
    mPlanes[2] = Normalised(Add(w, y));
    mPlanes[3] = Normalised(Subtract(w, y));
    mPlanes[4] = Normalised(z);
    mPlanes[5] = Normalised(Subtract(w, z));
}

int32_t cFrustum::ClassifyBox(const float (&box)[6]) const {
    bool cut = false;
    for (const COORD4& plane : mPlanes) {
        // The corner furthest along the normal decides "wholly behind", the nearest one "wholly in front".
        const float farX = plane.x >= 0.0f ? box[3] : box[0];
        const float farY = plane.y >= 0.0f ? box[4] : box[1];
        const float farZ = plane.z >= 0.0f ? box[5] : box[2];
        if (plane.x * farX + plane.y * farY + plane.z * farZ + plane.w < 0.0f) return OUTSIDE;
        const float nearX = plane.x >= 0.0f ? box[0] : box[3];
        const float nearY = plane.y >= 0.0f ? box[1] : box[4];
        const float nearZ = plane.z >= 0.0f ? box[2] : box[5];
        if (plane.x * nearX + plane.y * nearY + plane.z * nearZ + plane.w < 0.0f) cut = true;
    }
    return cut ? INTERSECTING : INSIDE;
}
