// The view frustum as the renderer culls with it, its screen-tile coverage, the depth slices of the
// shadow cascades, the frame's list of views the spatial queries test at once, the frustum array and
// the culling camera. Pure geometry: nothing here touches a device or keeps global state, and any
// thread may call it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// The screen axes of a frustum, for its screen-tile tests.
struct tScreenAxes {
    MATRIX44 mViewProjection;
    COORD3 mRight{0.0f, 0.0f, 1.0f};
    COORD3 mUp{0.0f, 0.0f, 1.0f};
    uint32_t mRightPositive[3] = {};
    uint32_t mUpPositive[3] = {};
};

class cFrustum {
public:
    enum : int32_t {
        OUTSIDE = 0,
        INSIDE = 1,
        INTERSECTING = 2,
    };
    enum : int32_t { PLANE_NEAR, PLANE_FAR, PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM, NUM_PLANES };
    // The screen is 12 x 12 tiles over normalised device coordinates -1 .. 1.
    static constexpr int32_t SCREEN_TILES = 12;
    static constexpr int32_t TILES_BEHIND_EYE = 145;

    MATRIX44 mViewProjection;
    COORD3 mEye{0.0f, 0.0f, 0.0f};
    COORD3 mSphereCentre{0.0f, 0.0f, 0.0f};
    float mSphereRadius = 0.0f;
    // Near, far, left, right, top and bottom, each facing inwards with a unit normal: a point p is
    // inside a plane when n.p + w >= 0. A frustum never set has six zero planes and holds everything.
    COORD4 mPlanes[NUM_PLANES];
    // Per plane: whether normal x, y and z are >= 0 (which box corners to test).
    uint32_t mCornerFlags[NUM_PLANES][3] = {};
    float mLowest = -3.4028235e38f;
    float mNear = 0.0f;
    float mFar = 0.0f;

    cFrustum() = default;
    // From view parameters: the field of view in degrees; the matrix takes column vectors to clip space
    // with x and y in -w..w and z in 0..w.
    cFrustum(const COORD3& eye, const COORD3& direction, float fieldOfView, float aspect, float nearDistance,
             float farDistance, const MATRIX44& viewProjection);
    void Reset();
    void Copy(const cFrustum& other) { *this = other; }
    void ClearEye();
    void SetFromMatrix(const MATRIX44& viewProjection);
    // Rows 0, 1 and 2 of the matrix times the scale's x, y and z, then the planes again.
    void ScaleAndRebuild(const COORD3& scale);

    bool IsSphereVisible(const COORD3& centre, float radius) const;
    // An axis-aligned box (min x, y, z, max x, y, z): OUTSIDE when it lies wholly behind one plane,
    // INSIDE when wholly in front of all, else INTERSECTING (conservative near the frustum's edges).
    int32_t ClassifyBox(const float (&box)[6]) const;
    int32_t ClassifyBox(const COORD3 (&corners)[2]) const;
    bool IsBoxCulled(const COORD3 (&corners)[2]) const;
    void TestShape(tScreenAxes& axes) const;

private:
    void BuildPlanes();
};

// Tile masks: bits 0-11 the columns covered, bits 16-27 the rows; -1 with a count of 145 when a corner
// needed lies behind the eye.
int32_t GetBoxScreenTiles(const tScreenAxes& axes, const COORD3 (&corners)[2], int32_t* tileCount);
int32_t GetSphereScreenTiles(const tScreenAxes& axes, const COORD3& centre, float radius, int32_t* tileCount);

// A plane divided by the length of its normal; a zero normal gives (0, 0, 0, 0), which culls nothing.
COORD4 NormalisePlane(const COORD4& plane);

// A fixed number of frustums, each in use or not.
class cFrustumArray {
public:
    explicit cFrustumArray(int32_t capacity);
    ~cFrustumArray();
    cFrustumArray(const cFrustumArray&) = delete;
    cFrustumArray& operator=(const cFrustumArray&) = delete;

    void Set(int32_t index, const cFrustum& frustum);
    void Clear();
    // True for an empty array.
    bool IsBoxCulledByAll(const COORD3 (&corners)[2]) const;
    bool IsSphereVisibleInAny(const COORD3& centre, float radius) const;

private:
    int32_t mCapacity;
    cFrustum* mFrustums;
    uint8_t* mInUse;
};

// The views of a frame, by index, as a view mask names them.
struct tViewList {
    static constexpr int32_t MAX_VIEWS = 32;
    int32_t mCount = 0;
    cFrustum mViews[MAX_VIEWS];
};

// ---- Depth slices of the shadow cascades ----

// The cascades' slice bits, slices 0 to 3.
constexpr uint32_t DEPTH_SLICE_BITS[4] = {0x40, 0x80, 0x100, 0x1000};

struct tDepthSlice {
    float mNear;
    float mFar;
};

// Depths are plane . (p, 1). `flags` are the plane's x, y and z >= 0: they pick the box's deepest corner.
// 0 when the box lies wholly in front of slice 0's near bound, else the bits of the slices of `mask`
// (bit k for slice k) that it overlaps.
uint32_t ClassifyBoxDepthSlices(const COORD3 (&corners)[2], const uint32_t (&flags)[3], const COORD4& plane,
                                const tDepthSlice (&slices)[4], uint32_t mask);
uint32_t ClassifySphereDepthSlices(const COORD3& centre, float diameter, const COORD4& plane,
                                   const tDepthSlice (&slices)[4], uint32_t mask);
// The slice 0 .. 3 a point's depth lies in, or -1.
int32_t GetPointDepthSlice(const COORD3& point, const COORD4& plane, const tDepthSlice (&slices)[4]);

// ---- The culling camera ----

// Culls boxes that project smaller than a minimum size beyond a near radius, and boxes outside any of
// up to 10 planes.
class cRenderCamera {
public:
    static constexpr int32_t MAX_PLANES = 10;

    COORD3 mEye{0.0f, 0.0f, 0.0f};
    // How much larger a box appears at the second depth than at the reference depth.
    float mSizeRatio = 0.0f;
    float mReferenceDepth = 0.0f;
    float mMinimumSize = 0.0f;
    float mNearRadius = 0.0f;
    COORD4 mPlanes[MAX_PLANES];
    // Per plane: 1 when normal x, y, z >= 0 (the box corner that lies deepest inside).
    uint32_t mSelectors[MAX_PLANES][3] = {};
    int32_t mPlaneCount = 0;

    cRenderCamera() = default;
    // The depths are clip-space depths of the matrix.
    cRenderCamera(const COORD3& eye, const MATRIX44& matrix, float referenceDepth, float secondDepth, float minimumSize,
                  float nearRadius);
    // Normalised; ignored once 10 planes are stored.
    void AddPlane(const COORD4& plane);
    bool TestBox(const COORD3 (&corners)[2]) const;
};
