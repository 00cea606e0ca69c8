// Frustum planes, the sphere and box tests, screen tiles, depth slices, the frustum array and the
// culling camera.
#include "library/renderlib/common/frustum.h"

#include <cmath>
#include <new>

#include "library/renderlib/common/viewmath.h"

namespace {

// The matrix takes column vectors, so a row holds the four factors that give one clip-space
// coordinate of a point. The plane building and the tile tests both rest on this.
COORD4 RowOf(const MATRIX44& matrix, int row) {
    return {matrix.At(row, 0), matrix.At(row, 1), matrix.At(row, 2), matrix.At(row, 3)};
}

COORD4 Add(const COORD4& a, const COORD4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
COORD4 Subtract(const COORD4& a, const COORD4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
float PlaneDistance(const COORD4& plane, float x, float y, float z) {
    return plane.x * x + plane.y * y + plane.z * z + plane.w;
}
float RowDot(const COORD4& row, const COORD3& p) { return row.x * p.x + row.y * p.y + row.z * p.z + row.w; }

// A zero or NaN length fails the comparison and gives the fallback, so there is no division by
// zero.
COORD3 NormalisedOr(const COORD3& v, const COORD3& fallback) {
    const float length = v.Length();
    return length > 0.0f ? COORD3(v.x / length, v.y / length, v.z / length) : fallback;
}

}  // namespace

// The distance term w is divided along with the normal, so the plane stays where it was and
// PlaneDistance then gives true distances: (0, 0, 2, -4) becomes (0, 0, 1, -2). The negated test
// also catches a NaN length.
COORD4 NormalisePlane(const COORD4& plane) {
    const float length = plane.XYZ().Length();
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {plane.x / length, plane.y / length, plane.z / length, plane.w / length};
}

// The planes come from the matrix alone; the view parameters only feed the eye, the near and far
// distances and the bounding sphere. The direction is used as given, so it must have unit length
// for the sphere's centre to lie midway between near and far.
cFrustum::cFrustum(const COORD3& eye, const COORD3& direction, float fieldOfView, float aspect, float nearDistance,
                   float farDistance, const MATRIX44& viewProjection)
    : mViewProjection(viewProjection), mEye(eye), mNear(nearDistance), mFar(farDistance) {
    const float depth = farDistance - nearDistance;
    const float middle = nearDistance + depth / 2.0f;
    // Dividing by 360 instead of 180 halves the angle while turning it into radians: 90 degrees
    // gives tan(45 degrees) = 1.
    const float h = depth * std::tan(fieldOfView * 3.14159265f / 360.0f);
    const float half = nearDistance - depth / 2.0f;
    const float sum = half * half + h * h + (h * aspect) * (h * aspect);
    mSphereRadius = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    mSphereCentre = COORD3(eye.x + direction.x * middle, eye.y + direction.y * middle, eye.z + direction.z * middle);
    BuildPlanes();
}

void cFrustum::Reset() { *this = cFrustum{}; }

// Moves the sphere's centre to the origin along with the eye but keeps its radius; SetFromMatrix
// clears that itself.
void cFrustum::ClearEye() {
    mEye = COORD3(0.0f, 0.0f, 0.0f);
    mSphereCentre = mEye;
}

// A bare matrix tells neither eye nor sphere, so both are zeroed. mNear and mFar keep their
// earlier values.
void cFrustum::SetFromMatrix(const MATRIX44& viewProjection) {
    ClearEye();
    mSphereRadius = 0.0f;
    mViewProjection = viewProjection;
    BuildPlanes();
}

// The stored matrix itself is scaled, so repeated calls add up. Row 3 stays as it was: an x scale
// of 2 turns the bounds into -w <= 2x <= w, half the former width. Eye and sphere are not touched.
void cFrustum::ScaleAndRebuild(const COORD3& scale) {
    ScaleMatrixRows(mViewProjection, scale);
    BuildPlanes();
}

// Must run after every change of mViewProjection, because the visibility tests read only the
// planes derived here.
void cFrustum::BuildPlanes() {
    // A clip-space point is inside when 0 <= z <= w, -w <= x <= w and -w <= y <= w; each bound is one
    // combination of the matrix rows applied to the world point.
    const COORD4 x = RowOf(mViewProjection, 0);
    const COORD4 y = RowOf(mViewProjection, 1);
    const COORD4 z = RowOf(mViewProjection, 2);
    const COORD4 w = RowOf(mViewProjection, 3);
    // The near bound is 0 <= z, so row 2 serves alone, while the other five planes combine a row
    // with w.
    mPlanes[PLANE_NEAR] = NormalisePlane(z);
    mPlanes[PLANE_FAR] = NormalisePlane(Subtract(w, z));
    mPlanes[PLANE_LEFT] = NormalisePlane(Add(w, x));
    mPlanes[PLANE_RIGHT] = NormalisePlane(Subtract(w, x));
    mPlanes[PLANE_TOP] = NormalisePlane(Subtract(w, y));
    mPlanes[PLANE_BOTTOM] = NormalisePlane(Add(w, y));
    for (int32_t i = 0; i < NUM_PLANES; ++i) {
        // A zero component counts as positive, the same choice the box tests make when they pick
        // corners.
        mCornerFlags[i][0] = mPlanes[i].x >= 0.0f ? 1u : 0u;
        mCornerFlags[i][1] = mPlanes[i].y >= 0.0f ? 1u : 0u;
        mCornerFlags[i][2] = mPlanes[i].z >= 0.0f ? 1u : 0u;
    }
}

bool cFrustum::IsSphereVisible(const COORD3& centre, float radius) const {
    // The normals have unit length, so the distance compares directly with the radius: with radius
    // 2, a centre 1.5 behind a plane stays visible and one 2.5 behind does not. A sphere that just
    // touches a plane is kept.
    for (const COORD4& plane : mPlanes)
        if (PlaneDistance(plane, centre.x, centre.y, centre.z) < -radius) return false;
    return true;
}

int32_t cFrustum::ClassifyBox(const COORD3 (&corners)[2]) const {
    const float box[6] = {corners[0].x, corners[0].y, corners[0].z, corners[1].x, corners[1].y, corners[1].z};
    return ClassifyBox(box);
}

// The minimum corner must come first, since the sign of each normal component picks between the
// two. For the plane (1, 0, 0, -5), a box with x from 3 to 8 gives -2 and 3 and intersects; one
// from 1 to 4 has its far corner at -1 and is outside.
int32_t cFrustum::ClassifyBox(const float (&box)[6]) const {
    int32_t result = INSIDE;
    for (const COORD4& plane : mPlanes) {
        // The corner nearest against the normal first; only when it is outside does the far one decide.
        const float nearX = plane.x >= 0.0f ? box[0] : box[3];
        const float nearY = plane.y >= 0.0f ? box[1] : box[4];
        const float nearZ = plane.z >= 0.0f ? box[2] : box[5];
        if (PlaneDistance(plane, nearX, nearY, nearZ) >= 0.0f) continue;
        const float farX = plane.x >= 0.0f ? box[3] : box[0];
        const float farY = plane.y >= 0.0f ? box[4] : box[1];
        const float farZ = plane.z >= 0.0f ? box[5] : box[2];
        if (PlaneDistance(plane, farX, farY, farZ) < 0.0f) return OUTSIDE;
        // The loop goes on, because a later plane may still put the whole box outside.
        result = INTERSECTING;
    }
    return result;
}

// Tests only the corner furthest along each normal: if that one is behind a plane, the whole box
// is. It culls exactly where ClassifyBox says OUTSIDE, without telling inside from intersecting.
bool cFrustum::IsBoxCulled(const COORD3 (&corners)[2]) const {
    for (const COORD4& plane : mPlanes) {
        const float x = plane.x >= 0.0f ? corners[1].x : corners[0].x;
        const float y = plane.y >= 0.0f ? corners[1].y : corners[0].y;
        const float z = plane.z >= 0.0f ? corners[1].z : corners[0].z;
        if (PlaneDistance(plane, x, y, z) < 0.0f) return true;
    }
    return false;
}

void cFrustum::TestShape(tScreenAxes& axes) const {
    axes.mViewProjection = mViewProjection;
    const COORD4& left = mPlanes[PLANE_LEFT];
    const COORD4& right = mPlanes[PLANE_RIGHT];
    const COORD4& top = mPlanes[PLANE_TOP];
    const COORD4& bottom = mPlanes[PLANE_BOTTOM];
    const COORD3 forward(0.0f, 0.0f, 1.0f);
    // The side planes face inwards, so the left normal points right and the right one points left;
    // their difference is the screen's right axis in world space. Bottom minus top gives up in the
    // same way. Zero planes fall back to the forward axis.
    axes.mRight = NormalisedOr(COORD3(left.x - right.x, left.y - right.y, left.z - right.z), forward);
    axes.mUp = NormalisedOr(COORD3(bottom.x - top.x, bottom.y - top.y, bottom.z - top.z), forward);
    axes.mRightPositive[0] = axes.mRight.x >= 0.0f;
    axes.mRightPositive[1] = axes.mRight.y >= 0.0f;
    axes.mRightPositive[2] = axes.mRight.z >= 0.0f;
    axes.mUpPositive[0] = axes.mUp.x >= 0.0f;
    axes.mUpPositive[1] = axes.mUp.y >= 0.0f;
    axes.mUpPositive[2] = axes.mUp.z >= 0.0f;
}

namespace {

// The tile of one point along one screen axis, or -1 behind the eye.
int32_t TileOf(const MATRIX44& matrix, int row, const COORD3& point) {
    const float w = RowDot(RowOf(matrix, 3), point);
    if (w < 0.0f) return -1;
    const float value = RowDot(RowOf(matrix, row), point);
    // Maps -1 .. 1 onto 0 .. 12, so 0.25 gives 7.5 and tile 7. When w is practically zero the
    // division is skipped.
    float tile = std::fabs(w) - 1e-20f >= 0.0f ? (value / w + 1.0f) * 6.0f : (value + 1.0f) * 6.0f;
    // Points off the screen are clamped to the edge tiles, and the negated test sends NaN to tile
    // 0. The value 1.0 would give tile 12 and is held at 11.
    if (!(tile >= 0.0f)) tile = 0.0f;
    if (tile > 11.0f) tile = 11.0f;
    return static_cast<int32_t>(tile);
}

// Both axes from their lowest and highest points; false when a point lies behind the eye.
int32_t TilesFromPoints(const tScreenAxes& axes, const COORD3 (&low)[2], const COORD3 (&high)[2], int32_t* tileCount) {
    uint32_t masks[2] = {};
    int32_t count = 1;
    for (int axis = 0; axis < 2; ++axis) {
        int32_t a = TileOf(axes.mViewProjection, axis, low[axis]);
        int32_t b = TileOf(axes.mViewProjection, axis, high[axis]);
        if (a < 0 || b < 0) {
            // The full screen is 12 x 12 = 144 tiles, so 145 cannot be mistaken for a real count.
            if (tileCount) *tileCount = cFrustum::TILES_BEHIND_EYE;
            return -1;
        }
        // Low and high were chosen along a world-space axis, and perspective may project them in
        // the opposite order.
        if (a > b) {
            const int32_t swap = a;
            a = b;
            b = swap;
        }
        // Sets bits a to b inclusive: a = 3 and b = 5 give 64 - 8 = 56, which is bits 3, 4 and 5.
        masks[axis] = (1u << (b + 1)) - (1u << a);
        count *= b - a + 1;
    }
    if (tileCount) *tileCount = count;
    // The highest bit used is 27, so a valid mask is never negative and -1 stays free for the
    // failure case.
    return static_cast<int32_t>((masks[1] << 16) | masks[0]);
}

}  // namespace

// For each screen axis only the two corners lying furthest back and furthest forward along it are
// projected, instead of all eight.
int32_t GetBoxScreenTiles(const tScreenAxes& axes, const COORD3 (&corners)[2], int32_t* tileCount) {
    const COORD3* directions[2] = {&axes.mRight, &axes.mUp};
    COORD3 low[2];
    COORD3 high[2];
    for (int axis = 0; axis < 2; ++axis) {
        const COORD3& d = *directions[axis];
        low[axis] = COORD3(d.x >= 0.0f ? corners[0].x : corners[1].x, d.y >= 0.0f ? corners[0].y : corners[1].y,
                           d.z >= 0.0f ? corners[0].z : corners[1].z);
        high[axis] = COORD3(d.x >= 0.0f ? corners[1].x : corners[0].x, d.y >= 0.0f ? corners[1].y : corners[0].y,
                            d.z >= 0.0f ? corners[1].z : corners[0].z);
    }
    return TilesFromPoints(axes, low, high, tileCount);
}

// The axes have unit length when TestShape filled them, so the projected points lie exactly on the
// sphere, one radius either side of the centre.
int32_t GetSphereScreenTiles(const tScreenAxes& axes, const COORD3& centre, float radius, int32_t* tileCount) {
    const COORD3* directions[2] = {&axes.mRight, &axes.mUp};
    COORD3 low[2];
    COORD3 high[2];
    for (int axis = 0; axis < 2; ++axis) {
        const COORD3& d = *directions[axis];
        low[axis] = COORD3(centre.x - radius * d.x, centre.y - radius * d.y, centre.z - radius * d.z);
        high[axis] = COORD3(centre.x + radius * d.x, centre.y + radius * d.y, centre.z + radius * d.z);
    }
    return TilesFromPoints(axes, low, high, tileCount);
}

cFrustumArray::cFrustumArray(int32_t capacity)
    : mCapacity(capacity > 0 ? capacity : 0),
      mFrustums(mCapacity > 0 ? new (std::nothrow) cFrustum[mCapacity] : nullptr),
      mInUse(mCapacity > 0 ? new (std::nothrow) uint8_t[mCapacity]() : nullptr) {
    // If either allocation fails the capacity becomes 0, so the other methods never touch a null
    // array; the destructor still frees the one that succeeded.
    if (!mFrustums || !mInUse) mCapacity = 0;
}

cFrustumArray::~cFrustumArray() {
    delete[] mFrustums;
    delete[] mInUse;
}

void cFrustumArray::Set(int32_t index, const cFrustum& frustum) {
    if (index < 0 || index >= mCapacity) return;
    mFrustums[index].Copy(frustum);
    mInUse[index] = 1;
}

// Only the flags are cleared; the frustums keep their old contents until Set overwrites them.
void cFrustumArray::Clear() {
    for (int32_t i = 0; i < mCapacity; ++i) mInUse[i] = 0;
}

bool cFrustumArray::IsBoxCulledByAll(const COORD3 (&corners)[2]) const {
    for (int32_t i = 0; i < mCapacity; ++i)
        if (mInUse[i] && !mFrustums[i].IsBoxCulled(corners)) return false;
    return true;
}

// An array with nothing in use sees no sphere, in keeping with IsBoxCulledByAll, which then culls
// every box.
bool cFrustumArray::IsSphereVisibleInAny(const COORD3& centre, float radius) const {
    for (int32_t i = 0; i < mCapacity; ++i)
        if (mInUse[i] && mFrustums[i].IsSphereVisible(centre, radius)) return true;
    return false;
}

namespace {

// Slices 0 and 3 are open towards the eye: only their far bound is tested (slice 0's near bound
// already decided whether anything is overlapped at all).
uint32_t DepthSliceBits(float nearest, float farthest, const tDepthSlice (&slices)[4], uint32_t mask) {
    // This test comes before the mask, so an extent wholly in front of slice 0 yields nothing for
    // any slice.
    if (farthest < slices[0].mNear) return 0;
    uint32_t result = 0;
    for (int32_t k = 0; k < 4; ++k) {
        if ((mask & (1u << k)) == 0) continue;
        // A far bound is exclusive and a near bound inclusive, so a depth on a shared bound goes
        // to the later slice. With slices 0-10, 10-30, 30-80 and a last far bound of 200, the
        // extent 5 to 12 under mask 0xF gives 0x40, 0x80 and 0x1000, together 0x10C0.
        bool overlaps = nearest < slices[k].mFar;
        if (k == 1 || k == 2) overlaps = overlaps && farthest >= slices[k].mNear;
        if (overlaps) result |= DEPTH_SLICE_BITS[k];
    }
    return result;
}

}  // namespace

// The flags must belong to this same plane; otherwise the deepest and shallowest corners are mixed
// up and the depth range is wrong.
uint32_t ClassifyBoxDepthSlices(const COORD3 (&corners)[2], const uint32_t (&flags)[3], const COORD4& plane,
                                const tDepthSlice (&slices)[4], uint32_t mask) {
    const COORD3 deepest(flags[0] ? corners[1].x : corners[0].x, flags[1] ? corners[1].y : corners[0].y,
                         flags[2] ? corners[1].z : corners[0].z);
    const COORD3 shallowest(flags[0] ? corners[0].x : corners[1].x, flags[1] ? corners[0].y : corners[1].y,
                            flags[2] ? corners[0].z : corners[1].z);
    return DepthSliceBits(RowDot(plane, shallowest), RowDot(plane, deepest), slices, mask);
}

uint32_t ClassifySphereDepthSlices(const COORD3& centre, float diameter, const COORD4& plane,
                                   const tDepthSlice (&slices)[4], uint32_t mask) {
    // Takes a diameter, not a radius: depth 20 with diameter 6 spans 17 to 23. This holds for a
    // plane with a unit normal.
    const float nearest = RowDot(plane, centre) - diameter / 2.0f;
    return DepthSliceBits(nearest, nearest + diameter, slices, mask);
}

int32_t GetPointDepthSlice(const COORD3& point, const COORD4& plane, const tDepthSlice (&slices)[4]) {
    const float depth = RowDot(plane, point);
    if (depth < slices[0].mNear) return -1;
    // The first far bound beyond the depth wins, so the slices must be ordered by growing far
    // bound. A depth equal to a far bound moves on to the next slice.
    for (int32_t k = 0; k < 4; ++k)
        if (slices[k].mFar > depth) return k;
    return -1;
}

cRenderCamera::cRenderCamera(const COORD3& eye, const MATRIX44& matrix, float referenceDepth, float secondDepth,
                             float minimumSize, float nearRadius)
    : mEye(eye), mReferenceDepth(referenceDepth), mMinimumSize(minimumSize), mNearRadius(nearRadius) {
    // A short horizontal step at each depth, projected: how its screen length changes is the ratio.
    const COORD4 points[4] = {{0.0f, 0.0f, referenceDepth, 1.0f},
                              {0.1f, 0.0f, referenceDepth, 1.0f},
                              {0.0f, 0.0f, secondDepth, 1.0f},
                              {0.1f, 0.0f, secondDepth, 1.0f}};
    float screen[4][2];
    for (int32_t i = 0; i < 4; ++i) {
        const COORD4 p = matrix.TransformCOORD4(points[i]);
        // Dividing by w makes the step's screen length shrink with depth, which is what the ratio
        // measures.
        screen[i][0] = p.x / p.w;
        screen[i][1] = p.y / p.w;
    }
    const float first = std::hypot(screen[1][0] - screen[0][0], screen[1][1] - screen[0][1]);
    const float second = std::hypot(screen[3][0] - screen[2][0], screen[3][1] - screen[2][1]);
    // Screen lengths of 0.2 and 0.05 give a ratio of 0.25. If either length is zero or NaN the
    // ratio is 0.
    mSizeRatio = first > 0.0f && second > 0.0f ? second / first : 0.0f;
}

void cRenderCamera::AddPlane(const COORD4& plane) {
    if (mPlaneCount >= MAX_PLANES) return;
    const COORD4 unit = NormalisePlane(plane);
    mPlanes[mPlaneCount] = unit;
    // The signs are stored once here so that TestBox can pick its corner per plane without looking
    // at the normal again.
    mSelectors[mPlaneCount][0] = unit.x >= 0.0f ? 1u : 0u;
    mSelectors[mPlaneCount][1] = unit.y >= 0.0f ? 1u : 0u;
    mSelectors[mPlaneCount][2] = unit.z >= 0.0f ? 1u : 0u;
    ++mPlaneCount;
}

// Returns true when the box is to be culled, either as too small or as outside a plane.
bool cRenderCamera::TestBox(const COORD3 (&corners)[2]) const {
    const COORD3 centre = (corners[0] + corners[1]) * 0.5f;
    const float distance = (centre - mEye).Length();
    if (distance > mNearRadius) {
        const float diagonal = (corners[1] - corners[0]).Length();
        // The size factor runs linearly from 1 at the eye to mSizeRatio at the reference depth.
        // With ratio 0.25, reference depth 100 and distance 50 it is 0.625, so a diagonal of 8
        // counts as 5 and is culled when the minimum is 5 or more.
        if (mMinimumSize >= (distance / mReferenceDepth * (mSizeRatio - 1.0f) + 1.0f) * diagonal) return true;
    }
    for (int32_t i = 0; i < mPlaneCount; ++i) {
        const COORD3 deepest(mSelectors[i][0] ? corners[1].x : corners[0].x,
                             mSelectors[i][1] ? corners[1].y : corners[0].y,
                             mSelectors[i][2] ? corners[1].z : corners[0].z);
        // One plane with even the deepest corner behind it is enough to cull; without planes only
        // the size test can.
        if (PlaneDistance(mPlanes[i], deepest.x, deepest.y, deepest.z) < 0.0f) return true;
    }
    return false;
}
