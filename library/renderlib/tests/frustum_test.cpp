/*
 * Checks the culling geometry against values worked out by hand: frustum planes and bounding
 * sphere, screen tiles, arrays of frustums, depth slices and the render camera. The frustum tests
 * share one simple view from MakeFrustum, and the slice tests share a depth axis along +z and four
 * overlapping slices. Most tests are tables that pair a shape with its expected class, mask or
 * verdict, with the shapes placed close to a limit so that a wrong sign, corner or bound shows.
 */
#include "library/renderlib/common/frustum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Near 1, far 101, 90 degrees, square, at the origin looking along +z.
cFrustum MakeFrustum() {
    const COORD3 eye{0, 0, 0};
    const COORD3 forward{0, 0, 1};
    const COORD3 up{0, 1, 0};
    // Cross(up, forward) is (0,1,0) x (0,0,1) = (1,0,0), so right is +x and the view has no turn
    // in it.
    const MATRIX44 view = MATRIX44::MakeRigidInverse(eye, forward, up, Cross(up, forward));
    MATRIX44 viewProjection;
    MATRIX44::Multiply(MATRIX44::MakePerspective(90.0f, 1.0f, 1.0f, 101.0f), view, viewProjection);
    // The eye, angle and range must match those the matrix was built from, or sphere and planes
    // would describe different views.
    return cFrustum(eye, forward, 90.0f, 1.0f, 1.0f, 101.0f, viewProjection);
}

TEST(Frustum, BoundingSphereFollowsTheViewParameters) {
    const cFrustum frustum = MakeFrustum();
    // depth 100, middle 51, h 100.
    EXPECT_NEAR(frustum.mSphereCentre.z, 51.0f, 1e-4f);
    EXPECT_NEAR(frustum.mSphereRadius, std::sqrt(49.0f * 49.0f + 100.0f * 100.0f + 100.0f * 100.0f), 1e-2f);
    // Unit normals make a plane's value at a point a distance in world units, which a sphere test
    // can compare with a radius.
    for (const COORD4& plane : frustum.mPlanes) EXPECT_NEAR(plane.XYZ().Length(), 1.0f, 1e-5f);
}

TEST(Frustum, SpheresAndBoxes) {
    const cFrustum frustum = MakeFrustum();
    const COORD4& left = frustum.mPlanes[cFrustum::PLANE_LEFT];
    // A sphere whose centre lies exactly its radius behind a plane still touches it.
    const COORD3 onLeft{-50.0f, 0.0f, 50.0f};
    const float distance = left.x * onLeft.x + left.y * onLeft.y + left.z * onLeft.z + left.w;
    // Steps 2 units against the inward normal, which puts the centre 2 behind the left plane. A
    // radius of 2.001 still reaches the plane and 1.9 does not.
    const COORD3 centre{onLeft.x - left.x * 2.0f, onLeft.y - left.y * 2.0f, onLeft.z - left.z * 2.0f};
    EXPECT_NEAR(distance, 0.0f, 1e-3f);
    EXPECT_TRUE(frustum.IsSphereVisible(centre, 2.0f + 1e-3f));
    EXPECT_FALSE(frustum.IsSphereVisible(centre, 1.9f));

    // With 90 degrees the half width at depth z is z, so the first box, 1 wide to each side at
    // depth 10, is well inside. The last one spans the far plane at 101. Only the class OUTSIDE
    // goes with being culled.
    struct tCase {
        COORD3 mCorners[2];
        int32_t mClass;
        bool mCulled;
    } cases[] = {
        {{{-1, -1, 10}, {1, 1, 12}}, cFrustum::INSIDE, false},
        {{{-1000, -1000, -1000}, {1000, 1000, 1000}}, cFrustum::INTERSECTING, false},  // holds the frustum
        {{{-1, -1, -10}, {1, 1, -5}}, cFrustum::OUTSIDE, true},                        // behind the eye
        {{{-1, -1, 200}, {1, 1, 210}}, cFrustum::OUTSIDE, true},                       // past the far plane
        {{{-1, -1, 100}, {1, 1, 110}}, cFrustum::INTERSECTING, false},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(frustum.ClassifyBox(c.mCorners), c.mClass) << c.mCorners[0].z;
        EXPECT_EQ(frustum.IsBoxCulled(c.mCorners), c.mCulled) << c.mCorners[0].z;
    }
}

TEST(Frustum, ADegeneratePlaneCullsNothing) {
    // An all-zero matrix yields planes of length zero, where dividing by the length would give
    // NaN. Left at zero, a plane gives distance 0 for any point, so no box counts as behind it.
    MATRIX44 flat;
    for (float& value : flat.m) value = 0.0f;
    cFrustum frustum;
    frustum.SetFromMatrix(flat);
    for (const COORD4& plane : frustum.mPlanes) {
        EXPECT_EQ(plane, COORD4(0, 0, 0, 0));
        EXPECT_FALSE(std::isnan(plane.x));
    }
    const COORD3 box[2] = {{5, 5, 5}, {6, 6, 6}};
    EXPECT_FALSE(frustum.IsBoxCulled(box));
}

TEST(Frustum, ScreenTiles) {
    const cFrustum frustum = MakeFrustum();
    tScreenAxes axes;
    frustum.TestShape(axes);
    int32_t count = 0;
    const COORD3 fullScreen[2] = {{-1000, -1000, 50}, {1000, 1000, 60}};
    // The result holds two 12-bit masks, one in each half of the word, for columns and rows. All
    // bits set in both is 12 x 12 = 144 tiles.
    EXPECT_EQ(GetBoxScreenTiles(axes, fullScreen, &count), 0x0FFF0FFF);
    EXPECT_EQ(count, 144);
    // The box reaches from behind the eye to in front of it, where a projection has no meaning.
    // The mask is then -1 and the count a marker value, not a number of tiles.
    const COORD3 behind[2] = {{-1, -1, -5}, {1, 1, 5}};
    EXPECT_EQ(GetBoxScreenTiles(axes, behind, &count), -1);
    EXPECT_EQ(count, cFrustum::TILES_BEHIND_EYE);
    // A small sphere straight ahead covers the middle columns and rows.
    const int32_t tiles = GetSphereScreenTiles(axes, COORD3(0, 0, 50), 1.0f, &count);
    // 0x60 is bits 5 and 6, the two tiles on either side of the centre line, hence 2 x 2 = 4
    // tiles.
    EXPECT_EQ(tiles, (0x60 << 16) | 0x60);
    EXPECT_EQ(count, 4);
}

TEST(FrustumArray, EmptyCullsEverythingAndSeesNothing) {
    cFrustumArray array(4);
    const COORD3 box[2] = {{-1, -1, 10}, {1, 1, 12}};
    // With no frustum set there is none that could see the box, so "culled by all" holds.
    EXPECT_TRUE(array.IsBoxCulledByAll(box));
    EXPECT_FALSE(array.IsSphereVisibleInAny(COORD3(0, 0, 10), 1.0f));
    // Slots 0 and 1 stay unset, so the search has to pass over them and not stop at the first
    // empty one.
    array.Set(2, MakeFrustum());
    EXPECT_FALSE(array.IsBoxCulledByAll(box));
    EXPECT_TRUE(array.IsSphereVisibleInAny(COORD3(0, 0, 10), 1.0f));
    array.Clear();
    EXPECT_TRUE(array.IsBoxCulledByAll(box));
}

}  // namespace

namespace {

// Depth along +z; the slices overlap a little, as the cascades do.
constexpr COORD4 DEPTH_Z{0, 0, 1, 0};
constexpr tDepthSlice SLICES[4] = {{1, 10}, {9, 20}, {19, 40}, {39, 100}};

TEST(DepthSlices, BoxesAndSpheresGetTheSlicesTheyOverlap) {
    // For each axis, the index of the box corner that lies deepest: 1 takes the high corner, 0 the
    // low one. It must agree with the signs of the depth axis passed along with it.
    const uint32_t towardsZ[3] = {1, 1, 1};
    // Depth 50 - z: the box's deepest corner is its lowest z.
    const COORD4 towardsEye{0, 0, -1, 50};
    const uint32_t awayFromZ[3] = {1, 1, 0};
    struct tCase {
        const char* mName;
        float mLow, mHigh;
        bool mReversed;
        uint32_t mMask;
        // Bits 6, 7 and 8 stand for slices 0, 1 and 2, and bit 12 for the last slice. Depth 9.5 to
        // 9.8 lies in both 1..10 and 9..20, so it gives 0x40 + 0x80 + 0x1000 = 0x10C0.
        uint32_t mBits;
    } cases[] = {
        {"wholly before slice 0", 0.0f, 0.5f, false, 0xF, 0},
        {"in slice 0; the last slice takes whatever is short of its far bound", 2, 3, false, 0xF, 0x1040},
        {"where slices 0 and 1 overlap", 9.5f, 9.8f, false, 0xF, 0x10C0},
        {"masked to slice 1", 9.5f, 9.8f, false, 0x2, 0x80},
        {"in slice 2", 25, 30, false, 0xF, 0x1100},
        {"beyond every slice", 150, 160, false, 0xF, 0},
        {"depth against the normal: z 40..45 is depth 5..10", 40, 45, true, 0xF, 0x10C0},
    };
    for (const tCase& c : cases) {
        const COORD3 box[2] = {{-1, -1, c.mLow}, {1, 1, c.mHigh}};
        EXPECT_EQ(ClassifyBoxDepthSlices(box, c.mReversed ? awayFromZ : towardsZ, c.mReversed ? towardsEye : DEPTH_Z,
                                         SLICES, c.mMask),
                  c.mBits)
            << c.mName;
        if (c.mReversed) continue;
        const COORD3 centre{0, 0, (c.mLow + c.mHigh) / 2};
        // The radius is the box's whole depth, twice what is needed, yet each sphere still meets
        // the same slices: 25..30 becomes 22.5..32.5, within slice 2 alone.
        EXPECT_EQ(ClassifySphereDepthSlices(centre, c.mHigh - c.mLow, DEPTH_Z, SLICES, c.mMask), c.mBits) << c.mName;
    }
}

TEST(DepthSlices, PointsFallInTheFirstSliceReachingPastThem) {
    const struct {
        float mDepth;
        int32_t mSlice;
    } cases[] = {{0.5f, -1}, {5, 0}, {15, 1}, {30, 2}, {50, 3}, {150, -1}};
    // The x and y of 3 and 4 must not matter, as the depth axis has only a z part. Points before
    // the first slice or past the last give -1.
    for (const auto& c : cases)
        EXPECT_EQ(GetPointDepthSlice(COORD3(3, 4, c.mDepth), DEPTH_Z, SLICES), c.mSlice) << c.mDepth;
}

TEST(RenderCamera, SizeRatioComesFromTheProjection) {
    // Square 90 degrees: a step of 0.1 appears as 0.1 / depth, so depths 10 and 20 give 0.5.
    const MATRIX44 projection = MATRIX44::MakePerspective(90.0f, 1.0f, 1.0f, 101.0f);
    EXPECT_NEAR(cRenderCamera(COORD3(), projection, 10, 20, 1, 5).mSizeRatio, 0.5f, 1e-5f);
    // A projection that flattens x shows no step at all: no ratio rather than a division by zero.
    MATRIX44 flat = projection;
    flat.m[0] = 0.0f;
    EXPECT_EQ(cRenderCamera(COORD3(), flat, 10, 20, 1, 5).mSizeRatio, 0.0f);
    const cRenderCamera empty;
    EXPECT_EQ(empty.mPlaneCount, 0);
}

TEST(RenderCamera, CullsSmallFarBoxesAndBoxesOutsideItsPlanes) {
    const MATRIX44 projection = MATRIX44::MakePerspective(90.0f, 1.0f, 1.0f, 101.0f);
    // Ratio 0.5, reference depth 10: at distance 10 a box is culled when 1 >= 0.5 x its diagonal.
    const cRenderCamera camera(COORD3(), projection, 10, 20, 1, 5);
    auto cube = [](COORD3 centre, float diagonal) {
        // A cube of half edge h has a space diagonal of 2h x sqrt(3), solved here for h.
        const float h = diagonal / (2.0f * std::sqrt(3.0f));
        return std::array<COORD3, 2>{centre - COORD3(h, h, h), centre + COORD3(h, h, h)};
    };
    // Half the diagonal is compared with 1: 0.95 is culled and 1.05 is kept. The third box is far
    // smaller, but at distance 4 it lies inside the near radius of 5, where size does not cull.
    const struct {
        const char* mName;
        COORD3 mCentre;
        float mDiagonal;
        bool mCulled;
    } cases[] = {
        {"small at the reference depth", {0, 0, 10}, 1.9f, true},
        {"large enough at the reference depth", {0, 0, 10}, 2.1f, false},
        {"small inside the near radius", {0, 0, 4}, 0.1f, false},
    };
    for (const auto& c : cases) {
        const auto box = cube(c.mCentre, c.mDiagonal);
        const COORD3 corners[2] = {box[0], box[1]};
        EXPECT_EQ(camera.TestBox(corners), c.mCulled) << c.mName;
    }

    cRenderCamera planes(COORD3(), MATRIX44(), 10, 20, 0, 5);
    planes.AddPlane(COORD4(0, 0, 2, 0));  // z >= 0, stored normalised
    EXPECT_EQ(planes.mPlanes[0], COORD4(0, 0, 1, 0));
    // The normal points along +z, so the high corner is tested. If even that one is behind the
    // plane, the whole box is: -3 culls the first box, while 1 keeps the second.
    EXPECT_EQ(planes.mSelectors[0][2], 1u);
    const COORD3 behind[2] = {{-1, -1, -5}, {1, 1, -3}};
    const COORD3 across[2] = {{-1, -1, -1}, {1, 1, 1}};
    EXPECT_TRUE(planes.TestBox(behind));
    EXPECT_FALSE(planes.TestBox(across));
    // Fills the remaining slots with planes y >= -100, which both boxes satisfy, so they change no
    // verdict. The plane added after them finds the array full and must be dropped.
    for (int32_t i = 1; i < cRenderCamera::MAX_PLANES; ++i) planes.AddPlane(COORD4(0, 1, 0, 100));
    planes.AddPlane(COORD4(1, 0, 0, -1000));  // an eleventh plane would cull the box
    EXPECT_EQ(planes.mPlaneCount, cRenderCamera::MAX_PLANES);
    EXPECT_FALSE(planes.TestBox(across));
}

}  // namespace
