// The camera view's defaults, its cached view matrix and when the cache goes stale, and the orbit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "library/systemlib/common/viewvolume.h"

namespace {

// Used for values that come out of trigonometry or normalising. Values that are merely stored or
// copied are compared exactly.
constexpr float EPS = 1e-5f;

void ExpectNear(const COORD3& actual, const COORD3& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS);
    EXPECT_NEAR(actual.y, expected.y, EPS);
    EXPECT_NEAR(actual.z, expected.z, EPS);
}

TEST(ViewVolume, FreshViewHasTheDefaultsAndItsFirstMatrixLooksDownPlusZ) {
    cCameraView view;
    EXPECT_EQ(view.mPosition, COORD3(0, 0, 0));
    EXPECT_EQ(view.mLook, COORD3(0, 0, 1));
    EXPECT_EQ(view.mUp, COORD3(0, 1, 0));
    EXPECT_EQ(view.mFieldOfView, 45.0f);
    EXPECT_EQ(view.mNear, 0.1f);
    EXPECT_EQ(view.mFar, 1000.0f);
    // A new view has no matrix yet; the cleared flag makes the first GetViewMatrix build one,
    // which then sets it to 1.
    EXPECT_EQ(view.mMatrixValid, 0);

    // side = look x up = (-1, 0, 0): rows side, up, look and no translation.
    const MATRIX44& matrix = view.GetViewMatrix();
    // The matrix is stored row by row, with the translation in the last element of each row: 3, 7
    // and 11. The stale-matrix test below reads element 11 for that reason.
    const float expected[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix.m[i], expected[i]) << "element " << i;
    EXPECT_EQ(view.mMatrixValid, 1);
    view.SetFieldOfView(60.0f);
    EXPECT_EQ(view.mFieldOfView, 60.0f);
}

TEST(ViewVolume, ViewMatrixMapsTheEyeToTheOriginAndTheLookDirectionToPlusZ) {
    cCameraView view;
    view.mPosition = {1, 2, 3};
    // The position has to be set first, because LookAt takes the direction from the eye to the
    // target: here (0, 0, 10), so look is plus z.
    view.LookAt({1, 2, 13});
    const MATRIX44& matrix = view.GetViewMatrix();
    ExpectNear(matrix.TransformPoint({1, 2, 3}), {0, 0, 0});
    ExpectNear(matrix.TransformPoint({1, 2, 13}), {0, 0, 10});
    ExpectNear(matrix.TransformPoint({1, 5, 3}), {0, 3, 0});
    {
        SCOPED_TRACE("view x is the side, look x up");
        // This point lies at -1 in x from the eye, and side is (-1, 0, 0), so its view x is +1.
        ExpectNear(matrix.TransformPoint({0, 2, 3}), {1, 0, 0});
    }
}

// Pitch is the angle of look above the horizontal and heading is measured from plus z towards plus
// x. For the target (0, -5, 5), look is (0, -0.707, 0.707), a pitch of -45 degrees, and up tilts
// forward to stay at a right angle to it.
TEST(ViewVolume, LookAtAnglesFollowHeadingAndPitch) {
    struct tCase {
        COORD3 target;
        float pitch, heading;
        COORD3 look, up;
    } cases[] = {
        {{0, 5, 0}, 0.5f * PI, 0.0f, {0, 1, 0}, {0, 0, -1}},  // straight up
        {{0, 0, 5}, 0.0f, 0.0f, {0, 0, 1}, {0, 1, 0}},
        {{5, 0, 0}, 0.0f, 0.5f * PI, {1, 0, 0}, {0, 1, 0}},
        {{0, -5, 5}, -0.25f * PI, 0.0f, {0, -std::sqrt(0.5f), std::sqrt(0.5f)}, {0, std::sqrt(0.5f), std::sqrt(0.5f)}},
    };
    for (const tCase& c : cases) {
        cCameraView view;
        view.LookAt(c.target);
        ExpectNear(view.mLook, c.look);
        ExpectNear(view.mUp, c.up);
        EXPECT_NEAR(view.GetPitch(), c.pitch, EPS);
        COORD3 angles;
        // Pitch goes into x and heading into y; z stays 0 because the view has no roll.
        view.GetAngles(angles);
        EXPECT_NEAR(angles.x, c.pitch, EPS);
        // Straight up, the look's z is cos(pi/2) in float, a hair below 0, so its heading is undefined.
        if (c.pitch != 0.5f * PI) {
            EXPECT_NEAR(angles.y, c.heading, EPS) << "no half turn added";
        }
        EXPECT_EQ(angles.z, 0.0f);
        COORD3 look, up;
        // The way back: the angles alone must give the same look and up as LookAt did.
        LookAndUpFromAngles(c.pitch, c.heading, look, up);
        ExpectNear(look, c.look);
        ExpectNear(up, c.up);
    }
    cCameraView view;
    // GetHeading and GetAngles differ by half a turn: for this same look along plus z, GetAngles
    // gives a heading of 0.
    EXPECT_NEAR(view.GetHeading(), PI, EPS) << "looking along +z, the heading behind the camera";
}

TEST(ViewVolume, OnlyLookAtAndInterpolateMakeTheMatrixStale) {
    cCameraView view;
    // The cache has to be filled first, or there would be no valid flag for the rotation to leave
    // alone.
    view.GetViewMatrix();
    ASSERT_EQ(view.mMatrixValid, 1);

    // A half turn about y around a pivot moves the eye but keeps the stale matrix.
    view.RotateAroundPoint({0, 0, 5}, QUAT(0, 1, 0, 0));
    // The eye's offset from the pivot, (0, 0, -5), turns into (0, 0, 5), which puts the eye at z =
    // 10.
    ExpectNear(view.mPosition, {0, 0, 10});
    EXPECT_EQ(view.mLook, COORD3(0, 0, 1)) << "look stays";
    EXPECT_EQ(view.mMatrixValid, 1);
    EXPECT_EQ(view.GetViewMatrix().m[11], 0.0f) << "the cached matrix still has the old eye";

    view.LookAt({0, 0, 20});
    EXPECT_EQ(view.mMatrixValid, 0);
    // The rebuilt matrix holds minus the eye's distance along look, so an eye at z = 10 gives -10.
    EXPECT_NEAR(view.GetViewMatrix().m[11], -10.0f, EPS);

    cCameraView a, b;
    a.mPosition = {0, 0, 0};
    b.mPosition = {10, 0, 0};
    b.mLook = {1, 0, 0};
    b.mFieldOfView = 65.0f;
    b.mNear = 7.0f;
    view.Interpolate(a, b, 0.5f);
    EXPECT_EQ(view.mMatrixValid, 0);
    ExpectNear(view.mPosition, {5, 0, 0});
    {
        SCOPED_TRACE("interpolated, then normalised");
        // Halfway between (0, 0, 1) and (1, 0, 0) is (0.5, 0, 0.5), whose length is only about
        // 0.707; normalising brings both parts to 0.707.
        ExpectNear(view.mLook, {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    }
    ExpectNear(view.mUp, {0, 1, 0});
    EXPECT_EQ(view.mFieldOfView, 55.0f);
    EXPECT_EQ(view.mNear, 0.1f) << "near and far are not interpolated";

    cCameraView copy = view;
    // This fills the matrix and sets the flag in the copy alone.
    copy.GetViewMatrix();
    EXPECT_EQ(view.mMatrixValid, 0) << "a copy caches on its own";
}

// A view whose field of view setter is its own, to show that a copy is a plain camera view.
class cClampedView : public cCameraView {
public:
    void SetFieldOfView(float value) override { mFieldOfView = value > 90.0f ? 90.0f : value; }
};

TEST(ViewVolume, ACopyHasItsSourcesMatrixBytesEvenWhileTheSourceIsStale) {
    cClampedView source;
    source.mPosition = {1, 2, 3};
    // This caches a matrix for the first look direction. The bytes stay in place when LookAt
    // clears the flag, so a copy that rebuilt its matrix would differ from them.
    source.GetViewMatrix();
    // The source goes stale: its cached matrix is not what its vectors give now.
    source.LookAt({4, 2, 3});
    source.mCameraSwitch = 0;
    source.mCameraValue = 2.5f;
    ASSERT_EQ(source.mMatrixValid, 0);
    // Both copies are made in each round, and the flag picks which one is checked, so assignment
    // and construction meet the same expectations.
    for (const bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "assigned" : "constructed");
        cCameraView assignedCopy;
        // A value unlike the source's default of 1000 shows that assignment really overwrites the
        // field.
        assignedCopy.mFar = 5.0f;
        if (assigned) assignedCopy = source;
        cCameraView constructedCopy(source);
        cCameraView& copy = assigned ? assignedCopy : constructedCopy;
        EXPECT_EQ(std::memcmp(copy.mViewMatrix.m, source.mViewMatrix.m, sizeof(copy.mViewMatrix.m)), 0);
        // The cleared flag must travel with the old bytes; otherwise the copy would hand out the
        // outdated matrix as current.
        EXPECT_EQ(copy.mMatrixValid, 0);
        EXPECT_EQ(copy.mPosition, source.mPosition);
        EXPECT_EQ(copy.mLook, source.mLook);
        EXPECT_EQ(copy.mUp, source.mUp);
        EXPECT_EQ(copy.mFar, 1000.0f);
        EXPECT_EQ(copy.mCameraSwitch, 0);
        EXPECT_EQ(copy.mCameraValue, 2.5f);
    }
}

TEST(ViewVolume, OrbitRoundTripsTheEye) {
    const COORD3 centre(1, 2, 3);
    // The eyes include one straight above the centre, where the offset has no horizontal part to
    // give a heading, and one directly behind it along minus z.
    const COORD3 eyes[] = {{4, 6, 3}, {1, 2, -7}, {-2, -1, 0}, {1, 12, 3}};
    for (const COORD3& eye : eyes) {
        cOrbit orbit;
        orbit.SetFromPoints(centre, eye);
        ExpectNear(orbit.OrbitToPosition(), eye);
    }
    cOrbit orbit;
    orbit.SetFromPoints(centre, {4, 6, 3});
    EXPECT_NEAR(orbit.mDistance, 5.0f, EPS);
    // The offset is (3, 4, 0): distance 5, pitch asin(4 / 5), and a heading of a quarter turn
    // because it points along plus x.
    EXPECT_NEAR(orbit.mPitch, std::asin(0.8f), EPS);
    EXPECT_NEAR(orbit.mHeading, 0.5f * PI, EPS);
    // With the eye on the centre there is no direction to take angles from. The orbit is reused,
    // so the zeros also show that the earlier distance and angles are replaced.
    orbit.SetFromPoints(centre, centre);
    EXPECT_EQ(orbit.mDistance, 0.0f);
    EXPECT_EQ(orbit.mPitch, 0.0f);
    EXPECT_EQ(orbit.mHeading, 0.0f);
    ExpectNear(orbit.OrbitToPosition(), centre);
}

}  // namespace
