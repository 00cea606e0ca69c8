// The shared math conventions (handedness, column vectors, angle units, quaternion order) and the
// documented fallbacks, checked against values worked out by hand from the routines' rules.
#include "library/systemlib/common/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Suits results around 1. Checks on larger or longer computed values pass a wider tolerance of
// their own.
constexpr float EPS = 1e-5f;
// A quaternion holds the sine and cosine of half the angle, so this value appears wherever a
// quarter turn is meant.
const float H = std::sqrt(0.5f);  // sin 45 = cos 45

// Half of 90 degrees is 45: z = sin 45 and w = cos 45, in the order x, y, z, w. It turns +x to +y.
QUAT QuarterTurnZ() { return {0.0f, 0.0f, H, H}; }

// A failure is reported at a line in this helper, not at the call, so some callers add a
// SCOPED_TRACE to tell the cases apart.
void ExpectNear(const COORD3& actual, const COORD3& expected, float tolerance = EPS) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares the sign as well; use ExpectSameRotation where a routine may return either q or -q.
void ExpectNear(const QUAT& actual, const QUAT& expected, float tolerance = EPS) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The same rotation up to sign: q and -q describe one rotation.
void ExpectSameRotation(const QUAT& actual, const QUAT& expected) {
    // A negative dot product means that the two lie on opposite sides, so the actual value is
    // flipped before the comparison.
    float sign = actual.Dot(expected) < 0.0f ? -1.0f : 1.0f;
    ExpectNear({actual.x * sign, actual.y * sign, actual.z * sign, actual.w * sign}, expected);
}

TEST(MathScalars, AnglesClampsAndInterpolationFollowTheirRules) {
    // Each row holds a call already evaluated and its hand-worked result. For example
    // AngleDifference(3, -3) is 6, which is more than pi, so a full turn comes off: 6 - 6.283 =
    // -0.283. InterpolateClamped(5) is halfway from 0 to 10 and so halfway from 10 to 20, which is
    // 15.
    struct tCase {
        const char* what;
        float actual;
        float expected;
    } cases[] = {
        {"WrapAngle(3pi/2)", WrapAngle(1.5f * PI), -0.5f * PI},
        {"WrapAngle(-3pi/2)", WrapAngle(-1.5f * PI), 0.5f * PI},
        {"WrapAngle(0.5)", WrapAngle(0.5f), 0.5f},
        {"WrapAngle(2pi + 0.25)", WrapAngle(TWO_PI + 0.25f), 0.25f},
        {"WrapAngle(-5pi/2 - 0.25) keeps the sign of the turn", WrapAngle(-2.5f * PI - 0.25f), -0.5f * PI - 0.25f},
        {"AngleDifference(0.1, 2pi - 0.1)", AngleDifference(0.1f, TWO_PI - 0.1f), 0.2f},
        {"AngleDifference(2pi - 0.1, 0.1)", AngleDifference(TWO_PI - 0.1f, 0.1f), -0.2f},
        {"AngleDifference(3, -3) goes the short way", AngleDifference(3.0f, -3.0f), 6.0f - TWO_PI},
        {"ClampF(5, 3, 1): hi wins", ClampF(5.0f, 3.0f, 1.0f), 1.0f},
        {"ClampF(0, 3, 1): hi wins", ClampF(0.0f, 3.0f, 1.0f), 1.0f},
        {"ClampF(0, 1, 3)", ClampF(0.0f, 1.0f, 3.0f), 1.0f},
        {"ClampF(2, 1, 3)", ClampF(2.0f, 1.0f, 3.0f), 2.0f},
        {"SignOf(0)", SignOf(0.0f), 1.0f},
        {"SignOf(-0.5)", SignOf(-0.5f), -1.0f},
        {"MinF(2, 1)", MinF(2.0f, 1.0f), 1.0f},
        {"MaxOf(2, 1)", MaxOf(2.0f, 1.0f), 2.0f},
        {"CeilFloat(-1.5)", CeilFloat(-1.5f), -1.0f},
        {"InterpolateClamped inside", InterpolateClamped(5.0f, 0.0f, 10.0f, 10.0f, 20.0f), 15.0f},
        {"InterpolateClamped past x1", InterpolateClamped(15.0f, 0.0f, 10.0f, 10.0f, 20.0f), 20.0f},
        {"InterpolateClamped falling range", InterpolateClamped(15.0f, 0.0f, 10.0f, 10.0f, 0.0f), 0.0f},
        {"InterpolateClamped before x0", InterpolateClamped(-5.0f, 0.0f, 10.0f, 10.0f, 0.0f), 10.0f},
        {"HermiteInterpolate t=0", HermiteInterpolate(2.0f, 5.0f, 1.0f, 1.0f, 0.0f), 2.0f},
        {"HermiteInterpolate t=2 clamps to 1", HermiteInterpolate(2.0f, 5.0f, 1.0f, 1.0f, 2.0f), 5.0f},
        // 0.5 p1 + (0.125 - 0.5 + 0.5) m0 + (0.125 - 0.25) m1
        {"HermiteInterpolate t=0.5", HermiteInterpolate(0.0f, 1.0f, 1.0f, 1.0f, 0.5f), 0.5f},
        {"HermiteInterpolate t=0.5, m1 only", HermiteInterpolate(0.0f, 0.0f, 0.0f, 1.0f, 0.5f), -0.125f},
    };
    for (const tCase& c : cases) EXPECT_NEAR(c.actual, c.expected, EPS) << c.what;
    // NaN cannot stand in the table above, because a comparison with it fails in EXPECT_NEAR.
    EXPECT_TRUE(IsNaN(std::nanf("")));
    EXPECT_FALSE(IsNaN(1.0f));
}

TEST(MathConventions, HeadingPitchAndHandedness) {
    // Heading from +z towards +x, pitch up from the x-z plane, y up; Cross is right-handed.
    ExpectNear(COORD3::FromHeadingPitch(0.0f, 0.0f), {0, 0, 1});
    ExpectNear(COORD3::FromHeadingPitch(0.5f * PI, 0.0f), {1, 0, 0});
    ExpectNear(COORD3::FromHeadingPitch(PI, 0.0f), {0, 0, -1});
    ExpectNear(COORD3::FromHeadingPitch(0.0f, 0.5f * PI), {0, 1, 0});
    // At 45 degrees of pitch the horizontal part shrinks to cos 45, all of it on x for this
    // heading, and y takes sin 45.
    ExpectNear(COORD3::FromHeadingPitch(0.5f * PI, 0.25f * PI), {H, H, 0});
    ExpectNear(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectNear(Cross({0, 0, 1}, {0, 1, 0}), {-1, 0, 0});

    float heading = 0, pitch = 0;
    DirectionToHeadingPitch(1, 0, 0, heading, pitch);
    EXPECT_NEAR(heading, 0.5f * PI, EPS);
    EXPECT_NEAR(pitch, 0.0f, EPS);
    // The direction is not unit length. Equal parts along y and z give 45 degrees whatever the
    // length.
    DirectionToHeadingPitch(0, 1, 1, heading, pitch);
    EXPECT_NEAR(heading, 0.0f, EPS);
    EXPECT_NEAR(pitch, 0.25f * PI, EPS);
    // A heading of 90 degrees points along +x, so a distance of 2 moves the centre (1, 2, 3) to x
    // = 3.
    ExpectNear(OrbitToPosition({1, 2, 3}, 2.0f, 0.5f * PI, 0.0f), {3, 2, 3});

    // A positive angle about +z turns +x towards +y, for vectors, quaternions and axis-angle matrices alike.
    ExpectNear(COORD3::RotateAroundAxis({1, 0, 0}, {0, 0, 1}, 0.5f * PI), {0, 1, 0});
    // The same rule about another axis: a positive turn about +x takes +y to +z, and so +z to -y.
    ExpectNear(COORD3::RotateAroundAxis({0, 0, 1}, {1, 0, 0}, 0.5f * PI), {0, -1, 0});
    QUAT quarterZ = QUAT::FromAxisAngle({0, 0, 1}, 0.5f * PI, false);
    ExpectNear(quarterZ, {0, 0, H, H});
    ExpectNear(quarterZ.RotateVector({1, 0, 0}), {0, 1, 0});
    ExpectNear(MATRIX44::FromQuatTranslation(quarterZ, {}).TransformVector({1, 0, 0}), {0, 1, 0});
    ExpectNear(MatrixFromAxisAngle({0, 0, 1}, 0.5f * PI).TransformVector({1, 0, 0}), {0, 1, 0});
    EXPECT_NEAR(QUAT().GetHeadingOf({1, 0, 0}), 0.5f * PI, EPS);
    // A turn about z leaves +z where it is, so its heading stays 0.
    EXPECT_NEAR(quarterZ.GetHeadingOf({0, 0, 1}), 0.0f, EPS);
}

TEST(MathConventions, MatricesAreRowMajorAndActOnColumnVectors) {
    MATRIX44 translation = MATRIX44::MakeTranslation({1, 2, 3});
    // With elements stored row by row at 4 * row + column, the translation is the last column: 3,
    // 7 and 11. Code that expects it at 12 to 14 would read the bottom row.
    EXPECT_EQ(translation.m[3], 1.0f);
    EXPECT_EQ(translation.m[7], 2.0f);
    EXPECT_EQ(translation.m[11], 3.0f);
    EXPECT_EQ(translation.m[12], 0.0f);
    EXPECT_EQ(translation.m[15], 1.0f);
    ExpectNear(translation.TransformPoint({1, 1, 1}), {2, 3, 4});
    // A vector is a direction: the translation does not apply to it, unlike the point above.
    ExpectNear(translation.TransformVector({1, 1, 1}), {1, 1, 1});

    // a x b applies b first: scale by 2, then translate.
    MATRIX44 product;
    MATRIX44::Multiply(MATRIX44::MakeTranslation({1, 0, 0}), MATRIX44::MakeScale({2, 2, 2}), product);
    ExpectNear(product.TransformPoint({1, 1, 1}), {3, 2, 2});
    // The factors swapped: the point moves to (2, 1, 1) first and is then doubled, so the
    // translation is scaled too.
    MATRIX44::Multiply(MATRIX44::MakeScale({2, 2, 2}), MATRIX44::MakeTranslation({1, 0, 0}), product);
    ExpectNear(product.TransformPoint({1, 1, 1}), {4, 2, 2});

    COORD4 full = translation.TransformCOORD4({1, 1, 1, 0});
    EXPECT_EQ(full, COORD4(1, 1, 1, 0)) << "w = 0 drops the translation";
    // The translation counts w times: 1 + 2 * 1, 1 + 2 * 2 and 1 + 2 * 3 give 3, 5 and 7, and w
    // itself passes through.
    full = translation.TransformCOORD4({1, 1, 1, 2});
    EXPECT_EQ(full, COORD4(3, 5, 7, 2));

    MATRIX44 axes = MATRIX44::FromAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 0, 0});
    {
        SCOPED_TRACE("the axes are columns");
        // The x axis of the local frame is the first column (0, 1, 0), and the origin 5 along x is
        // added to it.
        ExpectNear(axes.TransformPoint({1, 0, 0}), {5, 1, 0});
    }
    MATRIX44 scaled = MATRIX44::FromScaleQuatTranslation({2, 3, 4}, QuarterTurnZ(), {0, 0, 0});
    {
        SCOPED_TRACE("scale applies before the rotation");
        // The x scale of 2 gives (2, 0, 0), which turns to (0, 2, 0). Rotating first would have
        // applied the y scale and given 3.
        ExpectNear(scaled.TransformVector({1, 0, 0}), {0, 2, 0});
    }
    ExpectNear(scaled.TransformVector({0, 1, 0}), {-3, 0, 0});
}

TEST(MathConventions, EulerAnglesAndPerspectiveFollowTheirTables) {
    // Single axes of Rz Rx Ry with the rows as given: note these turn the opposite way to axis-angle.
    struct tCase {
        float x, y, z;
        COORD3 input, expected;
    } cases[] = {
        {0, 0, 0.5f * PI, {1, 0, 0}, {0, -1, 0}},
        {0.5f * PI, 0, 0, {0, 1, 0}, {0, 0, -1}},
        {0, 0.5f * PI, 0, {1, 0, 0}, {0, 0, 1}},
    };
    for (const tCase& c : cases) {
        // The matrix starts with a translation to show that MatrixFromEulerAngles writes the
        // rotation part only.
        MATRIX44 m = MATRIX44::MakeTranslation({7, 8, 9});
        MatrixFromEulerAngles(m, c.x, c.y, c.z);
        ExpectNear(m.TransformVector(c.input), c.expected);
        ExpectNear(m.GetTranslation(), {7, 8, 9});
    }
    // Rx(90) Ry(90): rows (0, 0, -1), (1, 0, 0), (0, -1, 0).
    MATRIX44 m;
    MatrixFromEulerAngles(m, 0.5f * PI, 0.5f * PI, 0);
    // Three rows of four, the fourth number of each being the translation, which is zero here.
    const float expected[12] = {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m.m[i], expected[i], EPS) << "element " << i;

    // With half angles of 45 degrees for x and y: w = x = y = z = 0.5.
    ExpectNear(QUAT::FromEuler(0.5f * PI, 0.5f * PI, 0), {0.5f, 0.5f, 0.5f, 0.5f});
    ExpectNear(QUAT::FromEuler(0.5f * PI, 0, 0), {H, 0, 0, H});
    // The quaternion (0, 0, H, H) turns +x to +y, while MatrixFromEulerAngles with the same z
    // angle turns it to -y. The same three angles therefore do not give the same rotation in both
    // routines.
    ExpectNear(QUAT::FromEuler(0, 0, 0.5f * PI), {0, 0, H, H});

    // fov 90: f = 1; m[10] = far / (far - near) and m[11] = -near far / (far - near).
    MATRIX44 projection = MATRIX44::MakePerspective(90.0f, 2.0f, 1.0f, 101.0f);
    // The field of view is in degrees here, unlike the radians elsewhere. m[0] = f / aspect = 1 /
    // 2, and far / (far - near) = 101 / 100. The last row copies z into w, so depth after the
    // division is 0 at the near plane, (1.01 - 1.01) / 1, and 1 at the far plane, (102.01 - 1.01)
    // / 101.
    const float perspective[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, -1.01f, 0, 0, 1, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection.m[i], perspective[i], EPS) << "element " << i;
}

TEST(MathQuaternions, ProductOrderAndFallbacks) {
    // i j = k and j i = -k: the Hamilton product with the scalar last.
    ExpectNear(QUAT::Multiply({1, 0, 0, 0}, {0, 1, 0, 0}), {0, 0, 1, 0});
    ExpectNear(QUAT::Multiply({0, 1, 0, 0}, {1, 0, 0, 0}), {0, 0, -1, 0});
    // A quarter turn about y followed by one about x. Each of the four components is a single
    // product H * H = 0.5.
    ExpectNear(QUAT::Multiply({H, 0, 0, H}, {0, H, 0, H}), {0.5f, 0.5f, 0.5f, 0.5f});
    // The conjugate of a pure unit is its negative, so i j = k becomes -k.
    ExpectNear(QUAT::ConjugateMultiply({1, 0, 0, 0}, {0, 1, 0, 0}), {0, 0, -1, 0});
    // Neither unit length nor a particular sign is assumed: the pairs include long quaternions,
    // and the last one starts with the identity.
    const QUAT samples[][2] = {{{0.1f, -0.7f, 0.3f, 0.6f}, {-0.4f, 0.2f, 0.9f, -0.1f}},
                               {{1, 2, 3, 4}, {-5, 6, -7, 8}},
                               {{0, 0, 0, 1}, {0.25f, 0.5f, -0.75f, 1.5f}}};
    for (const auto& pair : samples) {
        QUAT scalar = QUAT::Multiply(pair[0], pair[1]);
        QUAT simd = QUAT::MultiplySimd(pair[0], pair[1]);
        // EXPECT_FLOAT_EQ allows a few units in the last place, since the two versions may add
        // their terms in a different order.
        EXPECT_FLOAT_EQ(simd.x, scalar.x);
        EXPECT_FLOAT_EQ(simd.y, scalar.y);
        EXPECT_FLOAT_EQ(simd.z, scalar.z);
        EXPECT_FLOAT_EQ(simd.w, scalar.w);
    }

    // Inverse divides the conjugate by the squared norm.
    ExpectNear(QUAT(0, 0, 2, 0).GetInverse(), {0, 0, -0.5f, 0});
    // The inverse works without normalising first: 2k times -0.5k is -k k = 1, the identity.
    ExpectNear(QUAT::Multiply({0, 0, 2, 0}, QUAT(0, 0, 2, 0).GetInverse()), {0, 0, 0, 1});
    ExpectNear(QUAT(0, 3, 0, 4).GetNormalized(), {0, 0.6f, 0, 0.8f});

    COORD3 axis;
    // Set to -1 so that the 0 checked below must have been written by the call.
    float angle = -1;
    QUAT().ToAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, COORD3(1, 0, 0));
    // With the flag the axis (0, 2, 0) is normalised first, so the round trip gives back the angle
    // 1 and a unit axis.
    QUAT::FromAxisAngle({0, 2, 0}, 1.0f, true).ToAxisAngle(axis, angle);
    EXPECT_NEAR(angle, 1.0f, EPS);
    ExpectNear(axis, {0, 1, 0});
    {
        SCOPED_TRACE("a zero axis becomes +z");
        ExpectNear(QUAT::FromAxisAngle({0, 0, 0}, PI, true), {0, 0, 1, 0});
    }
    {
        SCOPED_TRACE("without the flag the axis is used as given");
        // Half of PI has sine 1 and cosine 0, so the axis appears unscaled with its length 2. The
        // result is not a unit quaternion; callers who pass false must supply a unit axis.
        ExpectNear(QUAT::FromAxisAngle({0, 2, 0}, PI, false), {0, 2, 0, 0});
    }
}

TEST(MathQuaternions, SlerpTakesTheShortWayAndDoesNotNormalise) {
    const QUAT q(0.1f, -0.7f, 0.3f, 0.640312f);
    // q and -q are the same rotation, so there is nothing to turn. The result must be q for each
    // t, also at 1, which shows that the target's sign is flipped to match the start.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) ExpectNear(QUAT::Slerp(q, -q, t), q);

    // Identity to a quarter turn about z: halfway is an eighth turn.
    ExpectNear(QUAT::Slerp({}, QuarterTurnZ(), 0.5f), {0, 0, std::sin(PI / 8), std::cos(PI / 8)});
    // Close quaternions use linear weights, and the blend is shorter than unit length.
    const QUAT near(0, 0, 0.1f, 0.99498744f);
    // The weights are plain halves: z = 0.1 / 2 = 0.05 and w = (1 + 0.99498744) / 2.
    QUAT halfway = QUAT::Slerp({}, near, 0.5f);
    ExpectNear(halfway, {0, 0, 0.05f, 0.99749372f});
    // The squared length is 0.0025 + 0.99499 = 0.9975, so callers who need unit length must
    // normalise the result themselves.
    EXPECT_LT(halfway.Dot(halfway), 0.9999f);

    TRANSFORM a({0, 0, 0}, {});
    TRANSFORM b({10, 0, 0}, QuarterTurnZ());
    TRANSFORM mid;
    // The translation is blended linearly and the rotation by Slerp, both with the same fraction.
    mid.Interpolate(a, b, 0.5f);
    ExpectNear(mid.mTranslation, {5, 0, 0});
    ExpectNear(mid.mRotation, {0, 0, std::sin(PI / 8), std::cos(PI / 8)});

    TRANSFORM mover = a;
    // The two limits are separate: 3 of the 10 units of distance are covered, while a rotation
    // limit of 10 is more than the turn needs.
    mover.MoveTowards(b, 3.0f, 10.0f);
    ExpectNear(mover.mTranslation, {3, 0, 0});
    ExpectSameRotation(mover.mRotation, QuarterTurnZ());
    // Seven units remain and the limit is 30, so the step has to be cut at the target.
    mover.MoveTowards(b, 30.0f, 0.0f);
    {
        SCOPED_TRACE("never past the target");
        ExpectNear(mover.mTranslation, {10, 0, 0});
    }

    QUAT turning;
    turning.RotateTowards(QuarterTurnZ(), 0.1f);
    // Unlike Slerp, RotateTowards gives back a unit quaternion, so repeated small steps do not
    // shrink it.
    EXPECT_NEAR(turning.Dot(turning), 1.0f, EPS) << "a partial step is normalised";
    EXPECT_GT(turning.z, 0.0f);
    EXPECT_LT(turning.z, H);
    QUAT same = QuarterTurnZ();
    // Already at the target and with a step of zero, the value must come back bit for bit, hence
    // EXPECT_EQ.
    same.RotateTowards(QuarterTurnZ(), 0.0f);
    EXPECT_EQ(same, QuarterTurnZ());
}

TEST(MathMatrices, InvertToQuatAndPlacement) {
    MATRIX44 m = MATRIX44::FromScaleQuatTranslation({2, 3, 4}, QuarterTurnZ(), {1, 2, 3});
    MATRIX44 inverse;
    // Must come before Invert below: GetInverseMatrix writes to its second argument and leaves m
    // alone, while Invert overwrites m.
    GetInverseMatrix(m, inverse);
    ExpectNear(inverse.TransformPoint(m.TransformPoint({0.5f, -1, 2})), {0.5f, -1, 2});
    float determinant = m.Invert();
    // The rotation contributes 1 and the scales 2 * 3 * 4 = 24.
    EXPECT_NEAR(determinant, 24.0f, 1e-4f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], inverse.m[i], EPS);

    MATRIX44 singular = MATRIX44::MakeTranslation({1, 2, 3});
    // A row of zeros makes the determinant exactly 0, with no rounding that could hide the case.
    singular.m[4] = singular.m[5] = singular.m[6] = singular.m[7] = 0.0f;
    MATRIX44 before = singular;
    // The returned 0 is how a caller learns that no inverse was stored.
    EXPECT_EQ(singular.Invert(), 0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(singular.m[i], before.m[i]) << "a singular matrix is left unchanged";

    // Both branches of the conversion: positive trace, and half turns (trace -1) about each axis.
    const QUAT rotations[] = {QuarterTurnZ(), {0.1f, -0.7f, 0.3f, 0.640312f}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                              {H, H, 0, 0}};
    // The trace of the rotation part is 4w * w - 1, so w = H gives 1 and w = 0 gives -1. The
    // conversion may return either sign, so the comparison allows both.
    for (const QUAT& q : rotations) ExpectSameRotation(MATRIX44::FromQuatTranslation(q, {}).ToQuat(), q);

    // Direction (0, 0, 2) given unnormalised: side = f x up = (-1, 0, 0), third column the direction itself.
    MATRIX44 placed;
    // The origin goes to the position plus 1.0 times the direction: (1, 2, 3) + (0, 0, 2) = (1, 2,
    // 5).
    MatrixFromPlacement({1, 2, 3}, {0, 0, 2}, {0, 1, 0}, 1.0f, 2.0f, placed);
    ExpectNear(placed.TransformPoint({0, 0, 0}), {1, 2, 5});
    // The side vector is normalised before the scale of 2 applies, so x moves by -2 and not by -4.
    ExpectNear(placed.TransformPoint({1, 0, 0}), {-1, 2, 5});
    ExpectNear(placed.TransformPoint({0, 1, 0}), {1, 4, 5});
    // The third column keeps the length of the direction: 2 * 2 = 4 on top of 5 gives 9. Pass a
    // unit direction where depth should scale like the other axes.
    ExpectNear(placed.TransformPoint({0, 0, 1}), {1, 2, 9});

    // A camera view matrix: rows c, b, a and translations -(row . position).
    MATRIX44 view = MATRIX44::MakeRigidInverse({1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    ExpectNear(view.TransformPoint({1, 2, 3}), {0, 0, 0});
    ExpectNear(view.TransformPoint({1, 2, 13}), {0, 0, 10});
    // The offset from the position is (-1, 0, 0). Its dot product with the last argument (-1, 0,
    // 0), which is the first row, is 1.
    ExpectNear(view.TransformPoint({0, 2, 3}), {1, 0, 0});
}

TEST(MathVectors, ComponentMinimumAndMaximum) {
    const COORD3 a(1, -2, 3);
    const COORD3 b(-1, 5, 3);
    COORD3 low, high;
    // The return value is the output argument itself, which lets calls be chained.
    EXPECT_EQ(&ComponentMin(low, a, b), &low);
    // Each component is chosen by itself: x comes from b and y from a, so the result is neither
    // input.
    EXPECT_EQ(low, COORD3(-1, -2, 3));
    EXPECT_EQ(&ComponentMax(high, a, b), &high);
    EXPECT_EQ(high, COORD3(1, 5, 3));
    COORD3 inPlace = a;
    ComponentMin(inPlace, inPlace, b);  // the output may be an input
    EXPECT_EQ(inPlace, COORD3(-1, -2, 3));
}

TEST(MathMatrices, TransposeInPlaceGivesThePlaneTransform) {
    MATRIX44 m;
    // Element i holds i, that is 4 * row + column, so after the transpose the value at (row,
    // column) must be 4 * column + row.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    m.TransposeInPlace();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) EXPECT_EQ(m.At(row, column), static_cast<float>(4 * column + row));

    // A plane (n, d) with n . p + d = 0 goes through a transform as the inverse transpose times (n, d): the
    // image of every point of the plane lies on the image plane.
    const QUAT quarterTurnZ(0.0f, 0.0f, 0.70710678f, 0.70710678f);
    // The unequal scales matter: with them a plane's normal no longer turns like a vector, so
    // transforming it with the matrix itself would be wrong.
    const MATRIX44 transform = MATRIX44::FromScaleQuatTranslation({2, 1, 3}, quarterTurnZ, {1, -2, 4});
    MATRIX44 planes = transform;
    // A singular matrix would be left as it was, and the checks below would then say nothing about
    // planes.
    ASSERT_NE(planes.Invert(), 0.0f);
    planes.TransposeInPlace();
    const COORD4 plane(0.0f, 0.6f, 0.8f, -2.0f);
    // By hand: dividing the normal by the scales gives (0, 0.6, 0.267), and the quarter turn makes
    // it (-0.6, 0, 0.267). The offset is -2 less that normal times (1, -2, 4), which is -2.467.
    // The normal is no longer unit length.
    const COORD4 moved = planes.TransformCOORD4(plane);
    for (const COORD3& point : {COORD3(0, 0, 2.5f), COORD3(1, 2, 1), COORD3(-3, -2, 4)}) {
        // Makes sure the sample really lies on the plane; otherwise the check of its image would
        // be meaningless.
        ASSERT_NEAR(plane.x * point.x + plane.y * point.y + plane.z * point.z + plane.w, 0.0f, 1e-5f);
        // The first sample, (0, 0, 2.5), goes to (1, -2, 11.5), and -0.6 + 0.267 * 11.5 - 2.467 =
        // 0.
        const COORD3 image = transform.TransformPoint(point);
        EXPECT_NEAR(moved.x * image.x + moved.y * image.y + moved.z * image.z + moved.w, 0.0f, 1e-4f);
    }
}

TEST(MathVectors, NormalisingAndItsFallbacks) {
    COORD3 out(9, 9, 9);
    // For a zero vector this version returns 0 and writes +z, so the output is usable as a
    // direction in either case.
    EXPECT_EQ(COORD3(0, 0, 0).GetNormalized(out), 0.0f);
    EXPECT_EQ(out, COORD3(0, 0, 1));
    // GetNormalized returns the squared length, 9 + 16 = 25, while Normalize below returns the
    // length itself. The two are not interchangeable.
    EXPECT_EQ(COORD3(3, 0, 4).GetNormalized(out), 25.0f);
    ExpectNear(out, {0.6f, 0, 0.8f});

    COORD3 v(0, 3, 4);
    EXPECT_EQ(v.Normalize(), 5.0f);
    ExpectNear(v, {0, 0.6f, 0.8f});
    COORD3 zero;
    EXPECT_EQ(zero.Normalize(), 0.0f);
    // Normalize leaves a zero vector at zero instead of putting +z in its place.
    EXPECT_EQ(zero, COORD3());
    EXPECT_EQ(COORD3::SafeNormalize(COORD3()), COORD3()) << "a zero vector stays zero, never NaN";
    ExpectNear(COORD3::SafeNormalize({0, 0, -2}), {0, 0, -1});

    EXPECT_EQ(COORD3(3, 4, 12).Length(), 13.0f);
    // Only x and y count: 3 and 4 give 5, whatever z is.
    EXPECT_EQ(COORD3(3, 4, 12).LengthXY(), 5.0f);
    EXPECT_TRUE(COORD3(1, 2, 3).IsValid());
    EXPECT_FALSE(COORD3(1, std::nanf(""), 3).IsValid());
    // The comparison is exact, with no tolerance.
    EXPECT_TRUE(COORD3(1, 2, 3) != COORD3(1, 2, 3.0001f));
}

TEST(MathGeometry, PlanesAndSegments) {
    // The plane y = 2: normal (p0 - p2) x (p1 - p2) = (0, -1, 0), offset 2.
    COORD4 plane = PlaneFromPoints({0, 2, 0}, {1, 2, 0}, {0, 2, 1});
    EXPECT_EQ(plane, COORD4(0, -1, 0, 2));
    // The cross product is zero, so +z is used, and the offset -5 still places the plane through
    // the given points.
    COORD4 degenerate = PlaneFromPoints({0, 0, 5}, {1, 0, 5}, {2, 0, 5});
    EXPECT_EQ(degenerate, COORD4(0, 0, 1, -5)) << "collinear points give the +z normal";

    float t = -1;
    COORD3 hit;
    // The result tells the side: 1 in front of the origin, 2 behind it, 0 for no crossing. Code
    // that treats it as a plain true or false would accept hits behind the ray.
    EXPECT_EQ(PlaneIntersectRay(plane, {0, 0, 0}, {0, 1, 0}, t, hit), 1);
    EXPECT_NEAR(t, 2.0f, EPS);
    ExpectNear(hit, {0, 2, 0});
    EXPECT_EQ(PlaneIntersectRay(plane, {0, 0, 0}, {0, -1, 0}, t), 2) << "behind the origin";
    EXPECT_NEAR(t, -2.0f, EPS);
    EXPECT_EQ(PlaneIntersectRay(plane, {0, 0, 0}, {1, 0, 0}, t, hit), 0) << "parallel";

    const COORD3 start(0, 0, 0), end(2, 0, 0);
    struct tCase {
        COORD3 point;
        float distance;
        COORD3 closest;
    } cases[] = {
        {{5, 4, 0}, 5.0f, {2, 0, 0}},   // beyond the end: measured to the end
        {{-3, 4, 0}, 5.0f, {0, 0, 0}},  // before the start
        {{1, 3, 0}, 3.0f, {1, 0, 0}},   // beside the segment
        {{1, 0, 0}, 0.0f, {1, 0, 0}},   // on it
    };
    for (const tCase& c : cases) {
        EXPECT_NEAR(DistancePointSegment(c.point, start, end), c.distance, EPS);
        // A wider tolerance, as squaring makes both the value and its rounding error larger.
        EXPECT_NEAR(DistancePointSegmentSquared(c.point, start, end), c.distance * c.distance, 1e-4f);
        COORD3 closest;
        EXPECT_NEAR(DistancePointSegmentClosest(c.point, start, end, closest), c.distance, EPS);
        ExpectNear(closest, c.closest);
        COORD3 other;
        // Swapping the ends must not change the point, even where it is clamped to one of them.
        ClosestPointOnSegment(other, c.point, end, start);  // the end before the start
        ExpectNear(other, c.closest);
    }
    EXPECT_NEAR(DistancePointSegment2D({1, 3, 100}, start, end), 3.0f, EPS) << "z is ignored";

    float s = -1;
    ClosestPointsOfSegments({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, s, t);
    // Parallel segments have many closest pairs; the starts of both are the pair returned here.
    EXPECT_EQ(s, 0.0f) << "parallel segments";
    EXPECT_EQ(t, 0.0f);
    // One runs along x at z = 0, the other along y at z = 1. They pass each other at their middles
    // with a gap of 1.
    ClosestPointsOfSegments({-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, s, t);
    EXPECT_NEAR(s, 0.5f, EPS);
    EXPECT_NEAR(t, 0.5f, EPS);
    EXPECT_NEAR(SegmentDistanceSquared({-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}), 1.0f, EPS);
    // Q lies past the end of P: s clamps to 1, t is the foot of P's end on Q.
    ClosestPointsOfSegments({0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, s, t);
    EXPECT_NEAR(s, 1.0f, EPS);
    EXPECT_NEAR(t, 0.5f, EPS);
    // The end (1, 0, 0) is 2 away from the line x = 3, squared 4.
    EXPECT_NEAR(SegmentDistanceSquared({0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}), 4.0f, EPS);

    struct tCrossing {
        COORD3 a0, a1, b0, b1;
        int result;
    } crossings[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, SEGMENTS_INTERSECT},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, SEGMENTS_PARALLEL},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, SEGMENTS_COLLINEAR},
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, SEGMENTS_DISJOINT},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, SEGMENTS_INTERSECT},  // touching ends count
    };
    for (const tCrossing& c : crossings) {
        // A value that no case can produce, so that a write to the point shows.
        COORD3 point(9, 9, 9);
        EXPECT_EQ(IntersectSegments2D(c.a0, c.a1, c.b0, c.b1, &point), c.result);
        if (c.result != SEGMENTS_INTERSECT) {
            EXPECT_EQ(point, COORD3(9, 9, 9)) << "no point written";
        }
        // The point is optional: null must give the same classification.
        EXPECT_EQ(IntersectSegments2D(c.a0, c.a1, c.b0, c.b1, nullptr), c.result);
    }
    COORD3 point;
    IntersectSegments2D({0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, &point);
    ExpectNear(point, {1, 0, 0});
}

TEST(MathBoxes, ContainmentFacesAndClipping) {
    cBox box;
    // Centre, rotation and half extents: the box spans 0 to 2 in x, 0 to 4 in y and 0 to 6 in z.
    box.Set({1, 2, 3}, QUAT(), {1, 2, 3});
    EXPECT_TRUE(box.ContainsPoint({2, 2, 3})) << "a point on a face is inside";
    EXPECT_TRUE(box.ContainsPoint({0, 0, 0})) << "a corner is inside";
    EXPECT_FALSE(box.ContainsPoint({2.001f, 2, 3}));
    // The arguments are signs along the axes, so (1, 1, 1) is centre plus half extents.
    ExpectNear(box.GetCorner(1, 1, 1), {2, 4, 6});
    ExpectNear(box.GetCorner(-1, 1, -1), {0, 4, 0});
    ExpectNear(box.ClosestPoint({5, 2, 3}), {2, 2, 3});
    // A point inside is its own closest point; ClosestSurfacePoint below moves it out to a face
    // instead.
    ExpectNear(box.ClosestPoint({1.5f, 2, 3}), {1.5f, 2, 3});

    struct tFace {
        COORD3 point;
        int face;
        COORD3 surface;
    } faces[] = {
        {{1.9f, 2, 3}, 0, {2, 2, 3}}, {{0.1f, 2, 3}, 1, {0, 2, 3}}, {{1, 3.8f, 3}, 2, {1, 4, 3}},
        {{1, 0.3f, 3}, 3, {1, 0, 3}}, {{1, 2, 5.9f}, 4, {1, 2, 6}}, {{1, 2, 0.05f}, 5, {1, 2, 0}},
    };
    // Faces are numbered in pairs per axis, positive side first: 0 and 1 for x, 2 and 3 for y, 4
    // and 5 for z. The point (1, 0.3, 3) is 0.3 from the lower y face and at least 1 from the x
    // faces, so it belongs to face 3.
    for (const tFace& f : faces) {
        EXPECT_EQ(box.NearestFace(f.point), f.face);
        ExpectNear(box.ClosestSurfacePoint(f.point), f.surface);
    }
    // The distance is positive inside as well, so its sign cannot be used to tell inside from
    // outside.
    EXPECT_NEAR(box.DistanceToSurface({1.9f, 2, 3}), 0.1f, EPS);
    EXPECT_NEAR(box.DistanceToSurface({5, 2, 3}), 3.0f, EPS) << "outside: to the clamped point";
    ExpectNear(box.GetFaceNormal(0), {1, 0, 0});
    ExpectNear(box.GetFaceNormal(3), {0, -1, 0});
    ExpectNear(box.GetFaceNormal(5), {0, 0, -1});

    cBox turned;  // a quarter turn about z puts the long axis along y
    turned.Set({0, 0, 0}, QuarterTurnZ(), {2, 1, 1});
    EXPECT_TRUE(turned.ContainsPoint({0, 1.9f, 0}));
    EXPECT_FALSE(turned.ContainsPoint({1.9f, 0, 0}));
    // The magnitudes are taken, so a difference of two corners works in either order.
    turned.SetHalfExtentsFrom({-3, 0.5f, -1});
    EXPECT_EQ(turned.mHalfExtents[0], 3.0f);
    EXPECT_EQ(turned.mHalfExtents[2], 1.0f);

    cBox unit;
    unit.Set({0, 0, 0}, QUAT(), {1, 1, 1});
    float entry = -1, exit = -1;
    COORD3 hit;
    EXPECT_TRUE(unit.IntersectSegment({-3, 0, 0}, {3, 0, 0}, entry, exit, hit));
    // Entry and exit are fractions of the segment. It runs 6 units from -3 to 3 and meets the
    // faces after 2 and 4 units.
    EXPECT_NEAR(entry, 1.0f / 3.0f, EPS);
    EXPECT_NEAR(exit, 2.0f / 3.0f, EPS);
    ExpectNear(hit, {-1, 0, 0});
    EXPECT_TRUE(unit.IntersectSegment({0, 0.5f, 0}, {3, 0.5f, 0}, entry, exit, hit));
    // The line enters the box before the start, so the entry is clamped to 0.
    EXPECT_EQ(entry, 0.0f);
    {
        SCOPED_TRACE("a start inside is the first point inside");
        ExpectNear(hit, {0, 0.5f, 0});
    }
    // The segment has no y component and lies at y = 2, outside the slab from -1 to 1. No division
    // by the direction can settle this case.
    EXPECT_FALSE(unit.IntersectSegment({-3, 2, 0}, {3, 2, 0}, entry, exit, hit)) << "parallel slab missed";
    // The line through these points does meet the box, but behind the start, and fractions outside
    // the segment do not count.
    EXPECT_FALSE(unit.IntersectSegment({2, 0, 0}, {3, 0, 0}, entry, exit, hit)) << "stops short";

    cBox infinite;
    infinite.SetInfinite();
    EXPECT_TRUE(infinite.ContainsPoint({1e30f, -1e30f, 0}));
    infinite.Clear();
    // Clear zeroes the axes as well, so the box has no directions until Set is called again.
    EXPECT_EQ(infinite.mAxes[1], COORD3());
    EXPECT_EQ(infinite.mHalfExtents[1], 0.0f);
}

TEST(MathBoxes, OverlapTests) {
    cBox a, b;
    a.Set({0, 0, 0}, QUAT(), {1, 1, 1});
    struct tCase {
        COORD3 centre;
        QUAT rotation;
        bool overlaps;
    } cases[] = {
        {{1.5f, 0, 0}, QUAT(), true},
        {{2.5f, 0, 0}, QUAT(), false},
        {{0, 0, -2.01f}, QUAT(), false},
        // Turned 45 degrees about z the other box reaches sqrt(2) along x: 1 + 1.414 > 2.3.
        {{2.3f, 0, 0}, QUAT(0, 0, std::sin(PI / 8), std::cos(PI / 8)), true},
        {{2.5f, 0, 0}, QUAT(0, 0, std::sin(PI / 8), std::cos(PI / 8)), false},
    };
    for (const tCase& c : cases) {
        // Both boxes have half extents of 1, so unturned ones touch at a distance of 2: 1.5
        // overlaps and 2.5 does not. Turned by 45 degrees the reach is 2.414.
        b.Set(c.centre, c.rotation, {1, 1, 1});
        EXPECT_EQ(a.Intersects(b), c.overlaps) << c.centre.x << "," << c.centre.z;
        // The test must be symmetric, since either box's axes may be the ones that separate the
        // two.
        EXPECT_EQ(b.Intersects(a), c.overlaps);
        COORD3 point(9, 9, 9);
        EXPECT_EQ(a.IntersectBox(b, point), c.overlaps);
        if (!c.overlaps) {
            EXPECT_EQ(point, COORD3(9, 9, 9)) << "untouched without a hit";
        }
    }
    // The loop ended on a case without overlap, so the second box is placed again before the hit
    // point is examined.
    b.Set({1.5f, 0, 0}, QUAT(), {1, 1, 1});
    COORD3 point;
    ASSERT_TRUE(a.IntersectBox(b, point));
    // Every edge hit lies in the shared slab 0.5 <= x <= 1, so their running midpoints do too.
    EXPECT_GE(point.x, 0.5f - EPS);
    EXPECT_LE(point.x, 1.0f + EPS);
    EXPECT_LE(std::fabs(point.y), 1.0f + EPS);
    EXPECT_LE(std::fabs(point.z), 1.0f + EPS);

    tGridBounds grid;
    grid.mMin = {3, -3, 0};
    grid.mMax = {3, -3, 4};
    grid.mCellSize = 2.0f;
    // Must be the reciprocal of the cell size, as both are stored separately.
    grid.mInverseCellSize = 0.5f;
    // For x = 3 the cell is 3 * 0.5 = 1.5, cut to 1, which gives 2 for the minimum and 4 for the
    // maximum. For y = -3 it is -1.5, cut to -1: -2 and 0. The minimum can thus end up above the
    // original value when that is negative.
    EXPECT_TRUE(SnapBoxToGrid(grid));
    EXPECT_EQ(grid.mMin, COORD3(2, -2, 0)) << "truncated towards zero";
    EXPECT_EQ(grid.mMax, COORD3(4, 0, 6)) << "one cell past the truncation";
}

TEST(MathCurves, HermiteNoiseAndBallistics) {
    cHermiteCurve2D curve;
    // Start, start tangent, end, end tangent: it leaves along x and arrives along y.
    curve.Set({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    ExpectNear(curve.Evaluate(0.0f), {0, 0, 0});
    ExpectNear(curve.Evaluate(1.0f), {1, 1, 0});
    // At t = 0.5 the end point weighs 0.5, the start tangent 0.125 and the end tangent -0.125. So
    // x = 0.5 + 0.125 and y = 0.5 - 0.125.
    ExpectNear(curve.Evaluate(0.5f), {0.625f, 0.375f, 0});
    EXPECT_EQ(curve.mX[2], 1.0f) << "c is the start tangent";
    EXPECT_EQ(curve.mY[3], 0.0f) << "d is the start point";

    // n = 0: 1 - 1376312589 / 2^30; n = 1: n' = 8193, masked product 1316808037.
    cNoise noise;
    EXPECT_NEAR(noise.Noise1(0), 1.0f - 1376312589.0f / 1073741824.0f, 1e-5f);
    EXPECT_NEAR(noise.Noise1(1), 1.0f - 1316808037.0f / 1073741824.0f, 1e-5f);
    EXPECT_NEAR(noise.Noise1(-1), 1.0f - 107238581.0f / 1073741824.0f, 1e-5f);
    EXPECT_NEAR(noise.Noise1(57), 1.0f - 854329141.0f / 1073741824.0f, 1e-5f) << "column 0, row 1";
    // The factor spreads the inputs over a wide range; the largest, about 1000 * 104729, still
    // fits 32 bits.
    for (int32_t n = -1000; n < 1000; n += 7) {
        float value = noise.Noise1(n * 104729);
        EXPECT_GE(value, -1.0f);
        EXPECT_LE(value, 1.0f);
    }

    // A level launch at 45 degrees and 10 m/s flies 100 / g and peaks at 50 / 2g.
    float distance = -1, time = -1, apex = -1;
    ASSERT_TRUE(BallisticFlight(0.0f, 0.25f * PI, 10.0f, distance, time, apex));
    // The upward speed is 10 * H = 7.07, and rising and falling back take 7.07 / 9.81 seconds
    // each, about 1.44 in all.
    EXPECT_NEAR(time, 2.0f * 10.0f * H / 9.81f, 1e-4f);
    EXPECT_NEAR(distance, 100.0f / 9.81f, 1e-4f);
    EXPECT_NEAR(apex, 50.0f / 19.62f, 1e-4f);
    // Thrown level from 10 m: falls for sqrt(2 h / g).
    ASSERT_TRUE(BallisticFlight(10.0f, 0.0f, 5.0f, distance, time, apex));
    EXPECT_NEAR(time, std::sqrt(20.0f / 9.81f), 1e-4f);
    EXPECT_NEAR(distance, 5.0f * std::sqrt(20.0f / 9.81f), 1e-4f);
    // The apex is measured from the ground, not from the launch point, so a level throw peaks at
    // its start height.
    EXPECT_NEAR(apex, 10.0f, 1e-4f);
    // Reset so that the two checks below can show that a failed call leaves its outputs alone.
    distance = time = apex = -1;
    EXPECT_FALSE(BallisticFlight(0.0f, 0.0f, 5.0f, distance, time, apex)) << "nothing to fall";
    // The upward speed is about 0.1, which lifts it far less than the 1 it would have to climb.
    EXPECT_FALSE(BallisticFlight(-1.0f, 0.1f, 1.0f, distance, time, apex)) << "never reaches the ground level";
    EXPECT_EQ(distance, -1.0f);
    EXPECT_EQ(time, -1.0f);

    // Apex 5 above a start at 0, landing 20 away: v = sqrt(2 g 5) both ways, so 45 degrees.
    float angle = -1, speed = -1;
    ASSERT_TRUE(BallisticLaunch(0.0f, 5.0f, 20.0f, angle, speed));
    // Reaching 5 above the start needs an upward speed of 9.9, and the flight then lasts 2v / g,
    // about 2.02 seconds. Covering 20 in that time takes 9.9 horizontally too.
    float v = std::sqrt(2.0f * 9.81f * 5.0f);
    EXPECT_NEAR(angle, 0.25f * PI, 1e-4f);
    EXPECT_NEAR(speed, v * std::sqrt(2.0f), 1e-3f);
    // The flight of that launch comes back to the same distance and apex.
    ASSERT_TRUE(BallisticFlight(0.0f, angle, speed, distance, time, apex));
    EXPECT_NEAR(distance, 20.0f, 1e-3f);
    EXPECT_NEAR(apex, 5.0f, 1e-3f);
    // Start and apex at the same height mean a level launch: the fall from 2 lasts sqrt(4 / 9.81)
    // = 0.64 seconds, so 10 units need a speed of about 15.7.
    ASSERT_TRUE(BallisticLaunch(2.0f, 2.0f, 10.0f, angle, speed));
    EXPECT_NEAR(angle, 0.0f, EPS);
    EXPECT_NEAR(speed, 10.0f / std::sqrt(4.0f / 9.81f), 1e-3f);
    EXPECT_FALSE(BallisticLaunch(3.0f, 2.0f, 10.0f, angle, speed)) << "apex below the start";
    // With start and apex on the ground the time is 0, and no speed could cover the distance.
    EXPECT_FALSE(BallisticLaunch(0.0f, 0.0f, 10.0f, angle, speed)) << "no time of flight";
}

}  // namespace
