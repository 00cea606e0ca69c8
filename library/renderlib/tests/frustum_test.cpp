#include "library/renderlib/common/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Near 1, far 101, 90 degrees, square, at the origin looking along +z.
cFrustum MakeFrustum() {
    const COORD3 eye{0, 0, 0};
    const COORD3 forward{0, 0, 1};
    const COORD3 up{0, 1, 0};
    const MATRIX44 view = MATRIX44::MakeRigidInverse(eye, forward, up, Cross(up, forward));
    MATRIX44 viewProjection;
    MATRIX44::Multiply(MATRIX44::MakePerspective(90.0f, 1.0f, 1.0f, 101.0f), view, viewProjection);
    return cFrustum(eye, forward, 90.0f, 1.0f, 1.0f, 101.0f, viewProjection);
}

TEST(Frustum, BoundingSphereFollowsTheViewParameters) {
    const cFrustum frustum = MakeFrustum();
    // depth 100, middle 51, h 100.
    EXPECT_NEAR(frustum.mSphereCentre.z, 51.0f, 1e-4f);
    EXPECT_NEAR(frustum.mSphereRadius, std::sqrt(49.0f * 49.0f + 100.0f * 100.0f + 100.0f * 100.0f), 1e-2f);
    for (const COORD4& plane : frustum.mPlanes) EXPECT_NEAR(plane.XYZ().Length(), 1.0f, 1e-5f);
}

TEST(Frustum, SpheresAndBoxes) {
    const cFrustum frustum = MakeFrustum();
    const COORD4& left = frustum.mPlanes[cFrustum::PLANE_LEFT];
    // A sphere whose centre lies exactly its radius behind a plane still touches it.
    const COORD3 onLeft{-50.0f, 0.0f, 50.0f};
    const float distance = left.x * onLeft.x + left.y * onLeft.y + left.z * onLeft.z + left.w;
    const COORD3 centre{onLeft.x - left.x * 2.0f, onLeft.y - left.y * 2.0f, onLeft.z - left.z * 2.0f};
    EXPECT_NEAR(distance, 0.0f, 1e-3f);
    EXPECT_TRUE(frustum.IsSphereVisible(centre, 2.0f + 1e-3f));
    EXPECT_FALSE(frustum.IsSphereVisible(centre, 1.9f));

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
    EXPECT_EQ(GetBoxScreenTiles(axes, fullScreen, &count), 0x0FFF0FFF);
    EXPECT_EQ(count, 144);
    const COORD3 behind[2] = {{-1, -1, -5}, {1, 1, 5}};
    EXPECT_EQ(GetBoxScreenTiles(axes, behind, &count), -1);
    EXPECT_EQ(count, cFrustum::TILES_BEHIND_EYE);
    // A small sphere straight ahead covers the middle columns and rows.
    const int32_t tiles = GetSphereScreenTiles(axes, COORD3(0, 0, 50), 1.0f, &count);
    EXPECT_EQ(tiles, (0x60 << 16) | 0x60);
    EXPECT_EQ(count, 4);
}

TEST(FrustumArray, EmptyCullsEverythingAndSeesNothing) {
    cFrustumArray array(4);
    const COORD3 box[2] = {{-1, -1, 10}, {1, 1, 12}};
    EXPECT_TRUE(array.IsBoxCulledByAll(box));
    EXPECT_FALSE(array.IsSphereVisibleInAny(COORD3(0, 0, 10), 1.0f));
    array.Set(2, MakeFrustum());
    EXPECT_FALSE(array.IsBoxCulledByAll(box));
    EXPECT_TRUE(array.IsSphereVisibleInAny(COORD3(0, 0, 10), 1.0f));
    array.Clear();
    EXPECT_TRUE(array.IsBoxCulledByAll(box));
}

}  // namespace
