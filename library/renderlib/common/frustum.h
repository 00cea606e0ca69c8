// The view frustum as the renderer culls with it, its screen-tile coverage, the frame's list of views
// the spatial queries test at once, and the frustum array. Pure geometry: nothing here touches a
// device or keeps global state, and any thread may call it.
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
