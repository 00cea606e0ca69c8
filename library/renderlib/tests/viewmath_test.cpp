#include "library/renderlib/common/viewmath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const COORD3& actual, const COORD3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

COORD4 Project(const MATRIX44& matrix, const COORD3& p) { return matrix.TransformCOORD4(COORD4(p, 1.0f)); }

TEST(ViewMath, OrthoOffCenterMapsTheLayerSquare) {
    // A fresh layer's projection: x 0..1 to -1..1, y 0..1 to 1..-1, z 0..1 to 0..1.
    MATRIX44 ortho;
    MakeOrthoOffCenter(ortho, 0, 1, 1, 0, 0, 1);
    const COORD4 low = Project(ortho, COORD3(0, 0, 0));
    const COORD4 high = Project(ortho, COORD3(1, 1, 1));
    EXPECT_EQ(low, COORD4(-1, 1, 0, 1));
    EXPECT_EQ(high, COORD4(1, -1, 1, 1));
}

TEST(ViewMath, OrthoOffCenterOfEqualBoundsStaysFinite) {
    // A range of no extent (a light camera of half extent 0, near equal to far) collapses onto its
    // middle instead of dividing by zero; the other axes map as before.
    const struct {
        const char* mName;
        float mBounds[6];  // left, right, bottom, top, near, far
        COORD4 mLow;       // the point (0, 0, 0)
        COORD4 mHigh;      // the point (1, 1, 1)
    } cases[] = {
        {"x", {0.5f, 0.5f, 1, 0, 0, 1}, COORD4(0, 1, 0, 1), COORD4(0, -1, 1, 1)},
        {"y", {0, 1, 2, 2, 0, 1}, COORD4(-1, 0, 0, 1), COORD4(1, 0, 1, 1)},
        {"z", {0, 1, 1, 0, 3, 3}, COORD4(-1, 1, 0, 1), COORD4(1, -1, 0, 1)},
        {"all", {0, 0, 0, 0, 0, 0}, COORD4(0, 0, 0, 1), COORD4(0, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        MATRIX44 ortho;
        MakeOrthoOffCenter(ortho, c.mBounds[0], c.mBounds[1], c.mBounds[2], c.mBounds[3], c.mBounds[4], c.mBounds[5]);
        for (float element : ortho.m) EXPECT_TRUE(std::isfinite(element));
        EXPECT_EQ(Project(ortho, COORD3(0, 0, 0)), c.mLow);
        EXPECT_EQ(Project(ortho, COORD3(1, 1, 1)), c.mHigh);
    }
}

TEST(ViewMath, PerspectiveViewTakesItsAspectFromTheRectangle) {
    const struct {
        const char* mName;
        float mMinimum[2];
        float mMaximum[2];
        float mElement0;
    } cases[] = {
        {"twice as wide as high", {0, 0}, {200, 100}, 0.5f},
        {"offset rectangle", {100, 50}, {200, 150}, 1.0f},
        {"no height", {0, 0}, {200, 0}, 1.0f},
        {"no width", {0, 0}, {0, 100}, 1.0f},
    };
    for (const auto& c : cases) {
        MATRIX44 projection;
        MATRIX44 view;
        BuildPerspectiveView(COORD3(1, 2, 3), COORD3(0, 0, 1), 90.0f, 1.0f, 101.0f, c.mMinimum, c.mMaximum, projection,
                             view);
        EXPECT_NEAR(projection.m[0], c.mElement0, 1e-5f) << c.mName;
        EXPECT_NEAR(projection.m[5], 1.0f, 1e-5f) << c.mName;
        EXPECT_NEAR(projection.m[10], 101.0f / 100.0f, 1e-5f) << c.mName;
        EXPECT_NEAR(projection.m[11], -101.0f / 100.0f, 1e-5f) << c.mName;
        EXPECT_EQ(projection.m[14], 1.0f) << c.mName;
        EXPECT_EQ(projection.m[15], 0.0f) << c.mName;
        ExpectNear(view.TransformPoint(COORD3(1, 2, 8)), COORD3(0, 0, 5), c.mName);
    }
}

TEST(ViewMath, ViewsBuildRightHandedFramesAndSurviveDegenerateAxes) {
    const float square[2] = {1, 1};
    const float origin[2] = {0, 0};
    MATRIX44 projection;
    MATRIX44 view;
    // Looking along +x: the side axis is up x forward = -z.
    BuildPerspectiveView(COORD3(), COORD3(1, 0, 0), 60.0f, 1.0f, 10.0f, origin, square, projection, view);
    ExpectNear(view.TransformPoint(COORD3(5, 0, 0)), COORD3(0, 0, 5), "forward");
    ExpectNear(view.TransformPoint(COORD3(0, 0, -1)), COORD3(1, 0, 0), "side");
    ExpectNear(view.TransformPoint(COORD3(0, 1, 0)), COORD3(0, 1, 0), "up");
    // Straight up: no side axis from the world's up; (0, 0, 1) stands in and nothing is NaN.
    BuildPerspectiveView(COORD3(), COORD3(0, 1, 0), 60.0f, 1.0f, 10.0f, origin, square, projection, view);
    for (float element : view.m) EXPECT_FALSE(std::isnan(element));
    ExpectNear(view.TransformPoint(COORD3(0, 5, 0)), COORD3(0, 0, 5), "straight up");

    // The light camera: side = direction x up, or the world's up x direction.
    BuildLightViewProjection(COORD3(0, 0, -10), COORD3(0, 0, 1), COORD3(0, 1, 0), 4.0f, 1.0f, 21.0f, projection, view,
                             false);
    ExpectNear(view.TransformPoint(COORD3(1, 2, -7)), COORD3(-1, -2, 3), "direction x up");
    EXPECT_NEAR(projection.m[0], 0.25f, 1e-6f);
    EXPECT_NEAR(projection.m[10], 0.05f, 1e-6f);
    EXPECT_NEAR(projection.m[11], -0.05f, 1e-6f);
    BuildLightViewProjection(COORD3(0, 0, -10), COORD3(0, 0, 1), COORD3(0, 1, 0), 4.0f, 1.0f, 21.0f, projection, view,
                             true);
    ExpectNear(view.TransformPoint(COORD3(1, 2, -7)), COORD3(1, 2, 3), "world up x direction");
}

TEST(ViewMath, ShadowCasterPlanesHoldTheOutlineSeenFromTheLight) {
    // The corners of a view slice: a small near rectangle and a large far one.
    const COORD3 slice[8] = {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1},
                             {-4, -4, 8}, {-4, 4, 8}, {4, 4, 8}, {4, -4, 8}};
    const COORD3 directions[] = {{0, 0, 1}, {0.6f, -0.8f, 0}, {0.3f, -0.9f, 0.316f}, {-1, 0, 0}};
    for (const COORD3& d : directions) {
        const COORD3 direction = COORD3::SafeNormalize(d);
        MATRIX44 projection;
        MATRIX44 view;
        BuildLightViewProjection(COORD3(), direction, COORD3(0, 1, 0), 10.0f, 0.0f, 100.0f, projection, view, true);
        tShadowCasterPlanes planes;
        BuildShadowCasterPlanes(planes, slice, view, direction);
        EXPECT_GE(planes.mPlaneCount, 4) << direction.x;
        EXPECT_LE(planes.mPlaneCount, 8) << direction.x;
        for (int32_t i = 0; i < planes.mPlaneCount; ++i) {
            const COORD4& plane = planes.mPlanes[i];
            EXPECT_NEAR(plane.XYZ().Length(), 1.0f, 1e-5f);
            EXPECT_NEAR(Dot(plane.XYZ(), direction), 0.0f, 1e-5f);  // each plane contains the light direction
            // Every corner on the inner side; a caster far up the light's way as well.
            for (const COORD3& corner : slice) EXPECT_GE(Dot(plane.XYZ(), corner) + plane.w, -1e-4f);
            const COORD3 caster = COORD3(0, 0, 4.5f) - direction * 50.0f;
            EXPECT_GT(Dot(plane.XYZ(), caster) + plane.w, 0.0f);
        }
    }
    // Straight down the slice's axis the outline is the far rectangle: four planes, facing inwards.
    tShadowCasterPlanes planes;
    BuildShadowCasterPlanes(planes, slice, MATRIX44(), COORD3(0, 0, 1));
    ASSERT_EQ(planes.mPlaneCount, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(planes.mPlanes[i].w, 4.0f, 1e-5f);
    // Fewer than four distinct points seen from the light: no planes, and the old ones are gone.
    const COORD3 line[8] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0},       {1, 0, 1},
                            {0, 0, 2}, {1, 0, 2}, {0.0005f, 0, 3}, {0, 0, 4}};
    BuildShadowCasterPlanes(planes, line, MATRIX44(), COORD3(0, 0, 1));
    EXPECT_EQ(planes.mPlaneCount, 0);
}

TEST(ViewMath, GaussianKernels) {
    float offsets[8][2];
    float weights[8];
    // One tap is the texel itself.
    MakeGaussianKernel(256, 128, 1, 3.0f, 1.0f, offsets, weights);
    EXPECT_EQ(offsets[0][0], 0.0f);
    EXPECT_EQ(offsets[0][1], 0.0f);
    EXPECT_EQ(weights[0], 1.0f);
    // Two taps sit at -spread and +spread with half the weight each.
    MakeGaussianKernel(100, 100, 2, 3.0f, 1.0f, offsets, weights);
    EXPECT_NEAR(offsets[0][0], -0.03f, 1e-6f);
    EXPECT_NEAR(offsets[1][0], 0.03f, 1e-6f);
    EXPECT_NEAR(weights[0], 0.5f, 1e-6f);
    // Five taps over -2 .. 2 texels: normal weights normalised to a sum of 1.
    MakeGaussianKernel(100, 50, 5, 2.0f, 1.0f, offsets, weights);
    float sum = 0.0f;
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(offsets[i][0], (i - 2) / 100.0f, 1e-6f);
        EXPECT_EQ(offsets[i][1], 0.0f);
        EXPECT_NEAR(weights[i], weights[4 - i], 1e-7f);
        sum += weights[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_NEAR(weights[0] / weights[2], std::exp(-2.0f), 1e-5f);
    EXPECT_NEAR(weights[2], 1.0f / (1.0f + 2.0f * std::exp(-0.5f) + 2.0f * std::exp(-2.0f)), 1e-6f);
}

// A texture of no width (0, negative or not a number) gives offsets of 0, never an infinity or a NaN;
// the weights are those of any width.
TEST(ViewMath, AGaussianKernelOverATextureOfNoWidthStaysOnTheTexel) {
    for (const float width : {0.0f, -4.0f, std::nanf("")}) {
        SCOPED_TRACE(width);
        float offsets[5][2];
        float weights[5];
        float reference[5];
        MakeGaussianKernel(width, 100.0f, 5, 2.0f, 1.0f, offsets, weights);
        MakeGaussianKernel(100.0f, 100.0f, 5, 2.0f, 1.0f, offsets, reference);
        MakeGaussianKernel(width, 100.0f, 5, 2.0f, 1.0f, offsets, weights);
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(offsets[i][0], 0.0f) << i;
            EXPECT_FLOAT_EQ(weights[i], reference[i]) << i;
        }
    }
}

TEST(ViewMath, GaussianKernelsOfNoWidthKeepTheirWeightOnTheMiddle) {
    // A sigma of 0, or one so small that every weight is lost, is the kernel's limit: all the weight on
    // the taps nearest the middle, shared evenly, never a division by zero.
    const struct {
        const char* mName;
        int32_t mTaps;
        float mSpread;
        float mSigma;
        float mWeights[5];
    } cases[] = {
        {"odd, sigma 0", 5, 2.0f, 0.0f, {0, 0, 1, 0, 0}},
        {"even, sigma 0", 4, 3.0f, 0.0f, {0, 0.5f, 0.5f, 0}},
        {"even, sigma tiny", 4, 3.0f, 1e-20f, {0, 0.5f, 0.5f, 0}},
        {"odd, sigma tiny", 3, 1.0f, 1e-30f, {0, 1, 0}},
        {"no spread, sigma 0", 3, 0.0f, 0.0f, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
        {"sigma not a number", 3, 1.0f, std::nanf(""), {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        float offsets[5][2];
        float weights[5];
        MakeGaussianKernel(100, 100, c.mTaps, c.mSpread, c.mSigma, offsets, weights);
        for (int32_t i = 0; i < c.mTaps; ++i) {
            EXPECT_NEAR(weights[i], c.mWeights[i], 1e-6f) << i;
            EXPECT_TRUE(std::isfinite(offsets[i][0])) << i;
        }
    }
}

TEST(ViewMath, MatrixAndBoxHelpers) {
    MATRIX44 clip;
    MakeClipToTexture(clip, 256, 128);
    const COORD4 topLeft = Project(clip, COORD3(-1, 1, 0.5f));
    const COORD4 bottomRight = Project(clip, COORD3(1, -1, 0.5f));
    EXPECT_NEAR(topLeft.x, 0.5f / 256, 1e-7f);
    EXPECT_NEAR(topLeft.y, 0.5f / 128, 1e-7f);
    EXPECT_NEAR(bottomRight.x, 1 + 0.5f / 256, 1e-6f);
    EXPECT_NEAR(bottomRight.y, 1 + 0.5f / 128, 1e-6f);
    EXPECT_EQ(topLeft.z, 0.5f);

    MATRIX44 scaled = MATRIX44::MakeTranslation(COORD3(1, 1, 1));
    ScaleMatrixRows(scaled, COORD3(2, 3, 4));
    ExpectNear(scaled.TransformPoint(COORD3(1, 1, 1)), COORD3(4, 6, 8), "scaled rows");
    EXPECT_EQ(scaled.m[15], 1.0f);

    // A quarter turn about y and a move along x: x' = z + 10, y' = y, z' = -x.
    MATRIX44 turn;
    const float rows[12] = {0, 0, 1, 10, 0, 1, 0, 0, -1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) turn.m[i] = rows[i];
    COORD3 box[2] = {{0, 0, 0}, {1, 2, 3}};
    TransformBox(box, turn);
    EXPECT_EQ(box[0], COORD3(10, 0, -1));
    EXPECT_EQ(box[1], COORD3(13, 2, 0));

    EXPECT_TRUE(COORD4Equal(COORD4(1, 2, 3, 4), COORD4(1, 2, 3, 4)));
    EXPECT_FALSE(COORD4Equal(COORD4(1, 2, 3, 4), COORD4(1, 2, 3, 5)));
}

}  // namespace
