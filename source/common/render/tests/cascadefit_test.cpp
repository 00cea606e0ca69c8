// The cascades' fit on its own: the slices, the light direction, the pull-back, the snapped scales and
// offsets, the slice corners, the caster volume and the shadow texture matrix, with every matrix finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "source/common/render/renderviewkinds.h"

namespace {

// std::isfinite rejects NaN as well as both infinities, so one bad element of either sort fails
// the whole matrix.
bool IsFinite(const MATRIX44& m) {
    for (float element : m.m)
        if (!std::isfinite(element)) return false;
    return true;
}

// Uses EXPECT throughout, so one call reports every bad field of a fit under the name of its case.
// The slice distances, the light direction and the light origin are not covered; a test that needs
// those finite checks them itself.
void ExpectFiniteFit(const tCascadeFit& fit, const char* what) {
    EXPECT_TRUE(IsFinite(fit.mLightView)) << what;
    EXPECT_TRUE(IsFinite(fit.mProjection)) << what;
    EXPECT_TRUE(IsFinite(fit.mViewProjection)) << what;
    EXPECT_TRUE(IsFinite(fit.mShadowMatrix)) << what;
    EXPECT_TRUE(IsFinite(fit.mInverseShadowMatrix)) << what;
    EXPECT_TRUE(std::isfinite(fit.mPullBack)) << what;
    EXPECT_TRUE(std::isfinite(fit.mLightNear) && std::isfinite(fit.mLightFar)) << what;
    // One check serves three coordinates: a NaN or an infinity in any of them carries into the
    // sum, and opposite infinities add up to NaN.
    for (const COORD3& c : fit.mCorners) EXPECT_TRUE(std::isfinite(c.x + c.y + c.z)) << what;
}

// The shared starting point: a camera looking along +z with y up, and a light for each of the two
// direction inputs. The key light is deliberately usable without being of unit length (about
// 1.17). Fields not set here keep the struct's own defaults, so a test that depends on one of
// those has to set it.
tCascadeFitInputs DefaultInputs(int32_t cascade) {
    tCascadeFitInputs in;
    in.mCascade = cascade;
    in.mKeyLightDirection = COORD3(0.6f, -1.0f, -0.02f);
    in.mAttenuatedLightDirection = COORD3(0.001f, -0.999f, 0.001f);
    in.mCameraPosition = COORD3(3.0f, 2.0f, -5.0f);
    in.mCameraForward = COORD3(0.0f, 0.0f, 1.0f);
    in.mCameraUp = COORD3(0.0f, 1.0f, 0.0f);
    in.mFieldOfView = 60.0f;
    return in;
}

// The overlap is shared out half to each side of a split: with an overlap of 1, cascade 1 between
// the splits 7.5 and 12 covers 7.0 to 12.5. Cascades 0 and 3 begin at the start distance instead,
// less the same half: 1 - 0.5 = 0.5.
TEST(CascadeFit, TheSlicesFollowTheSplitDistancesOverlapAndStart) {
    struct tCase {
        const char* mWhat;
        int32_t mCascade;
        COORD4 mSplits;
        float mOverlap, mStart;
        float mNear, mFar;
        // The expected zone is the cascade's index plus 2.
        int32_t mZone;
    };
    // The fourth distance belongs to the last cascade and repeats the first, which is why cascades
    // 0 and 3 get the same slice of 0.5 to 8.
    const COORD4 defaults(7.5f, 12.0f, 20.0f, 7.5f);
    const tCase cases[] = {
        {"cascade 0", 0, defaults, 1.0f, 1.0f, 0.5f, 8.0f, 2},
        {"cascade 1", 1, defaults, 1.0f, 1.0f, 7.0f, 12.5f, 3},
        {"cascade 2", 2, defaults, 1.0f, 1.0f, 11.5f, 20.5f, 4},
        {"the last cascade as the first", 3, defaults, 1.0f, 1.0f, 0.5f, 8.0f, 5},
        {"no overlap, a later start", 1, defaults, 0.0f, 2.0f, 7.5f, 12.0f, 3},
        {"far not beyond near", 0, COORD4(-2.0f, 12.0f, 20.0f, 7.5f), 1.0f, 1.0f, 0.5f, 0.51f, 2},
        {"an empty slice", 2, COORD4(7.5f, 12.0f, 12.0f, 7.5f), 0.0f, 1.0f, 12.0f, 12.01f, 4},
    };
    for (const tCase& c : cases) {
        tCascadeFitInputs in = DefaultInputs(c.mCascade);
        in.mSplitDistances = c.mSplits;
        in.mTunables.mCascadeOverlap = c.mOverlap;
        in.mTunables.mFirstCascadeStart = c.mStart;
        tCascadeFit fit;
        FitCascade(in, fit);
        EXPECT_FLOAT_EQ(fit.mNear, c.mNear) << c.mWhat;
        // A far distance that does not lie beyond the near one becomes near + 0.01. With a split
        // of -2, far would be -2 + 0.5 = -1.5 against a near of 0.5, so 0.51 is expected.
        EXPECT_NEAR(fit.mFar, c.mFar, 1e-5f) << c.mWhat;
        EXPECT_EQ(fit.mLevelRenderZone, c.mZone) << c.mWhat;
        ExpectFiniteFit(fit, c.mWhat);
    }
}

TEST(CascadeFit, TheLightDirectionAndPullBackStayFiniteForAnyLight) {
    // The expected pull-backs scale with this height, but the inputs are never given it, so it has
    // to equal their default pull-back height.
    const float h = 50.0f;
    struct tCase {
        const char* mWhat;
        int32_t mCascade;
        // Cascades 0 to 2 take the key light and cascade 3 the attenuated one. The two differ in
        // each row, so a fit that picked the wrong one would miss the expected direction.
        COORD3 mKey, mAttenuated;
        COORD3 mDirection;
        float mPullBack;
    };
    const float c45 = std::sqrt(0.5f);
    // The pull-back is the height times |y| / sqrt(1 - y * y) of the unit direction, which divides
    // by zero for a vertical light. Holding |y| at 0.999 bounds it: 50 * 0.999 / 0.0447 is about
    // 1117. At 45 degrees the ratio is 1 and the height itself remains.
    const float straight = h * 0.999f / std::sqrt(1.0f - 0.999f * 0.999f);
    const tCase cases[] = {
        {"45 degrees down", 0, COORD3(0.0f, -1.0f, 1.0f), COORD3(0.0f, -1.0f, 0.0f), COORD3(0.0f, -c45, c45), h},
        {"a zero key light", 1, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 0.0f},
        {"straight down", 2, COORD3(0.0f, -2.0f, 0.0f), COORD3(1.0f, 0.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), straight},
        {"from below", 0, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), COORD3(0.0f, 1.0f, 0.0f), 0.0f},
        {"the last cascade's own light", 3, COORD3(0.0f, -1.0f, 1.0f), COORD3(0.0f, -1.0f, 0.0f),
         COORD3(0.0f, -1.0f, 0.0f), straight},
        {"a zero attenuated light", 3, COORD3(0.0f, -1.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f),
         0.0f},
    };
    for (const tCase& c : cases) {
        // Camera alignment may turn the light view about its axis, but direction, pull-back and
        // third row must come out the same with it on or off.
        for (bool aligned : {true, false}) {
            tCascadeFitInputs in = DefaultInputs(c.mCascade);
            in.mKeyLightDirection = c.mKey;
            in.mAttenuatedLightDirection = c.mAttenuated;
            in.mCameraAligned = aligned;
            tCascadeFit fit;
            FitCascade(in, fit);
            // Directions are compared at unit length: a key light of (0, -2, 0) gives (0, -1, 0).
            // A zero light has no length to divide by and falls back to +z with no pull-back.
            EXPECT_NEAR(fit.mLightDirection.x, c.mDirection.x, 1e-5f) << c.mWhat;
            EXPECT_NEAR(fit.mLightDirection.y, c.mDirection.y, 1e-5f) << c.mWhat;
            EXPECT_NEAR(fit.mLightDirection.z, c.mDirection.z, 1e-5f) << c.mWhat;
            // The tolerance grows with the value, about 0.11 at 1117, and the added constant keeps
            // it above zero where no pull-back is expected.
            EXPECT_NEAR(fit.mPullBack, c.mPullBack, c.mPullBack * 1e-4f + 1e-4f) << c.mWhat;
            // The light view looks along the light: its third row is the direction.
            EXPECT_NEAR(fit.mLightView.At(2, 0), c.mDirection.x, 1e-5f) << c.mWhat;
            EXPECT_NEAR(fit.mLightView.At(2, 1), c.mDirection.y, 1e-5f) << c.mWhat;
            EXPECT_NEAR(fit.mLightView.At(2, 2), c.mDirection.z, 1e-5f) << c.mWhat;
            ExpectFiniteFit(fit, c.mWhat);
        }
    }
}

TEST(CascadeFit, SnappingMakesWholeSnapUnitsAndOffsetsOf512ths) {
    // The inverse of the scale is rounded up to a whole number of units: 3.3 / 2 = 1.65 becomes 2,
    // so the scale drops to 0.5. Rounding down would make the volume narrower than the slice.
    EXPECT_FLOAT_EQ(SnapCascadeScale(2.0f / 3.3f, 1.0f), 0.5f);
    // Offsets also round up, in steps of 1/512: 0.1234 * 512 = 63.2 becomes 64. Up means towards
    // zero for a negative offset, so the next line expects -63 and not -64.
    EXPECT_FLOAT_EQ(SnapCascadeOffset(0.1234f), 0.125f);
    EXPECT_FLOAT_EQ(SnapCascadeOffset(-0.1234f), -63.0f / 512.0f);
    // A unit of zero or less leaves the scale as it was, which avoids a division by zero.
    EXPECT_FLOAT_EQ(SnapCascadeScale(0.606f, 0.0f), 0.606f);
    EXPECT_FLOAT_EQ(SnapCascadeScale(0.606f, -1.0f), 0.606f);

    struct tCase {
        const char* mWhat;
        bool mSnapping;
        float mUnit;
        bool mSnapped;
    };
    const tCase cases[] = {
        {"on", true, 1.0f, true},
        {"off", false, 1.0f, false},
        {"a unit of 0 does not snap", true, 0.0f, false},
    };
    for (const tCase& c : cases) {
        tCascadeFitInputs in = DefaultInputs(1);
        in.mTunables.mTexelSnapping = c.mSnapping;
        in.mTunables.mTexelSnapUnit = c.mUnit;
        tCascadeFit fit;
        FitCascade(in, fit);
        // The slice's extent in light space is measured again from the corners, so the projection
        // is checked against the geometry and not against the fit's own figures.
        float xmin = 1e30f, xmax = -1e30f;
        for (const COORD3& corner : fit.mCorners) {
            const float x = fit.mLightView.TransformPoint(corner).x;
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
        // Elements 0 and 3 are the x scale and the x offset, as the matrix holds its translation
        // in the fourth column.
        const float sx = fit.mProjection.m[0];
        const float ox = fit.mProjection.m[3];
        if (c.mSnapped) {
            EXPECT_FLOAT_EQ(1.0f / sx, std::round(1.0f / sx)) << c.mWhat;
            EXPECT_LE(sx, 2.0f / (xmax - xmin) + 1e-6f) << c.mWhat;
            EXPECT_FLOAT_EQ(ox * 512.0f, std::round(ox * 512.0f)) << c.mWhat;
            // The offset that centres the slice is computed with the snapped scale. For x from 2
            // to 6 at a scale of 0.5 it is -2, which puts the ends at -1 and 1; snapping may then
            // only raise it.
            EXPECT_GE(ox, -0.5f * sx * (xmin + xmax) - 1e-6f) << c.mWhat;
        } else {
            // Without snapping the slice fills the clip width of 2 exactly.
            EXPECT_FLOAT_EQ(sx, 2.0f / (xmax - xmin)) << c.mWhat;
            EXPECT_NEAR(ox, -0.5f * sx * (xmin + xmax), 1e-5f) << c.mWhat;
        }
        ExpectFiniteFit(fit, c.mWhat);
    }
}

TEST(CascadeFit, TheCornersSpanTheSliceWithTheClampedFieldOfView) {
    // The angle asked for and the angle the fit uses, which is held to 1..150 degrees.
    struct tCase {
        float mFieldOfView, mUsed;
    };
    const tCase cases[] = {{60.0f, 60.0f}, {170.0f, 150.0f}, {0.5f, 1.0f}};
    for (const tCase& c : cases) {
        tCascadeFitInputs in = DefaultInputs(0);
        in.mFieldOfView = c.mFieldOfView;
        in.mAspect = 2.0f;
        tCascadeFit fit;
        FitCascade(in, fit);
        EXPECT_FLOAT_EQ(fit.mFieldOfView, c.mUsed);
        // Half the vertical angle, in radians. At 60 degrees t is 0.577, so at a depth of 0.5 the
        // half height is 0.289 and, with the aspect of 2, the half width 0.577.
        const float t = std::tan(c.mUsed * 0.5f * 0.017453292f);
        // Forward z, up y: the right axis f x v is -x.
        const float signs[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
        // Corners 0 to 3 lie on the near plane and 4 to 7 on the far plane, in the same order
        // around the view axis.
        for (int32_t k = 0; k < 8; ++k) {
            const float z = k < 4 ? fit.mNear : fit.mFar;
            const COORD3 expected(3.0f - signs[k % 4][0] * z * t * 2.0f, 2.0f + signs[k % 4][1] * z * t, -5.0f + z);
            EXPECT_NEAR(fit.mCorners[k].x, expected.x, 1e-3f) << c.mFieldOfView << " corner " << k;
            EXPECT_NEAR(fit.mCorners[k].y, expected.y, 1e-3f) << c.mFieldOfView << " corner " << k;
            EXPECT_NEAR(fit.mCorners[k].z, expected.z, 1e-3f) << c.mFieldOfView << " corner " << k;
        }
        ExpectFiniteFit(fit, "field of view");
    }
}

// The fitted light camera holds the slice: every corner lands inside clip x, y of -1..1 and depth 0..1.
TEST(CascadeFit, TheFitHoldsTheSliceAndTheCasterVolumeContainsIt) {
    for (int32_t cascade = 0; cascade < cCSMRenderView::NUM_CASCADES; ++cascade) {
        tCascadeFit fit;
        FitCascade(DefaultInputs(cascade), fit);
        for (const COORD3& corner : fit.mCorners) {
            const COORD4 clip = fit.mViewProjection.TransformCOORD4(COORD4(corner, 1.0f));
            // Snapping raises the offset by less than 1/512, which can push a corner just past the
            // edge. Twice that is allowed, in both axes.
            EXPECT_GE(clip.x, -1.0f - 2.0f / 512.0f) << cascade;
            EXPECT_LE(clip.x, 1.0f + 2.0f / 512.0f) << cascade;
            EXPECT_GE(clip.y, -1.0f - 2.0f / 512.0f) << cascade;
            EXPECT_LE(clip.y, 1.0f + 2.0f / 512.0f) << cascade;
            EXPECT_GE(clip.z, -1e-4f) << cascade;
            EXPECT_LE(clip.z, 1.0f + 1e-4f) << cascade;
            for (int32_t p = 0; p < fit.mCasterPlanes.mPlaneCount; ++p) {
                const COORD4& plane = fit.mCasterPlanes.mPlanes[p];
                // The planes face inwards, so a point inside the volume has a distance of zero or
                // more to each of them.
                EXPECT_GE(plane.x * corner.x + plane.y * corner.y + plane.z * corner.z + plane.w, -1e-3f) << cascade;
            }
        }
        // Eight corners seen along the light have an outline of at most eight edges.
        EXPECT_GE(fit.mCasterPlanes.mPlaneCount, 4) << cascade;
        EXPECT_LE(fit.mCasterPlanes.mPlaneCount, 8) << cascade;
        // The depth range reaches back towards the light by the pull-back.
        EXPECT_GT(fit.mLightFar - fit.mLightNear, fit.mPullBack) << cascade;
        ExpectFiniteFit(fit, "slice");
    }
}

// The shadow matrix puts the light-space origin at its tile's centre, half a texel in, in the atlas of
// N tiles of W; a tile size or count of 0 counts as 1.
TEST(CascadeFit, TheShadowMatrixPlacesTheCascadeInItsAtlasTile) {
    struct tCase {
        int32_t mCascade, mSize, mCount;
        float mW, mN;
    };
    const tCase cases[] = {{0, 1024, 4, 1024.0f, 4.0f},
                           {2, 1024, 4, 1024.0f, 4.0f},
                           {1, 32, 2, 32.0f, 2.0f},
                           {0, 0, 0, 1.0f, 1.0f},
                           {3, 1024, 2, 1024.0f, 2.0f}};
    for (const tCase& c : cases) {
        tCascadeFitInputs in = DefaultInputs(c.mCascade);
        in.mTileSize = c.mSize;
        in.mTileCount = c.mCount;
        tCascadeFit fit;
        FitCascade(in, fit);
        const COORD4 t = fit.mShadowMatrix.TransformCOORD4(COORD4(fit.mLightOrigin, 1.0f));
        // For cascade 2 of 4 the tile spans 0.5 to 0.75, so its centre is 0.625. The half texel in
        // x is smaller than the tolerance for tiles of 1024; the row with tiles of 32 makes it
        // large enough to count, at about 0.004.
        EXPECT_NEAR(t.x, (0.5f + 0.5f / (c.mW * c.mN)) / c.mN + c.mCascade / c.mN, 1e-4f) << c.mCascade;
        EXPECT_NEAR(t.y, 0.5f + 0.5f / c.mW, 1e-4f) << c.mCascade;
        EXPECT_NEAR(t.z, 0.0f, 1e-4f) << c.mCascade;
        // The pass draws into the tile the matrix reads, when the atlas has it.
        EXPECT_FLOAT_EQ(fit.mTileRect[0], c.mCascade / c.mN) << c.mCascade;
        EXPECT_FLOAT_EQ(fit.mTileRect[2], (c.mCascade + 1) / c.mN) << c.mCascade;
        EXPECT_EQ(fit.mTileRect[1], 0.0f);
        EXPECT_EQ(fit.mTileRect[3], 1.0f);
        // Cascade 3 in an atlas of two tiles gets a rectangle from 1.5 to 2, outside the atlas.
        // The fit still fills in its matrices and reports the absence through this flag.
        EXPECT_EQ(fit.mHasTile, c.mCascade < c.mN) << c.mCascade;
        MATRIX44 product;
        MATRIX44::Multiply(fit.mShadowMatrix, fit.mInverseShadowMatrix, product);
        // Indices divisible by 5 (0, 5, 10, 15) are the diagonal, so this compares the product
        // with the identity.
        for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-3f) << i;
        ExpectFiniteFit(fit, "atlas");
    }
}

// A slice that starts at the eye, seen by a camera of no width under a light straight down, projects to
// fewer than four distinct points: no caster planes, and degenerate extents still give finite matrices.
TEST(CascadeFit, ADegenerateSliceGivesNoCasterPlanesAndFiniteMatrices) {
    tCascadeFitInputs in = DefaultInputs(0);
    in.mKeyLightDirection = COORD3(0.0f, -1.0f, 0.0f);
    in.mTunables.mCascadeOverlap = 1.0f;
    // Half the overlap is taken off the start, 0.5 - 0.5 = 0, which gathers the four near corners
    // at the eye. With no width the far corners pair up, and the vertical light merges the
    // remaining two, leaving two distinct points.
    in.mTunables.mFirstCascadeStart = 0.5f;
    in.mAspect = 0.0f;
    tCascadeFit fit;
    FitCascade(in, fit);
    EXPECT_FLOAT_EQ(fit.mNear, 0.0f);
    EXPECT_EQ(fit.mCasterPlanes.mPlaneCount, 0);
    ExpectFiniteFit(fit, "degenerate");
    // ExpectFiniteFit does not look at the light origin, so it is checked here.
    EXPECT_FALSE(std::isnan(fit.mLightOrigin.x + fit.mLightOrigin.y + fit.mLightOrigin.z));
}

// What a lighting table or a cinematic hands in may be no number at all, or so large that the fit
// overflows: every matrix stays finite.
TEST(CascadeFit, InputsThatAreNoNumbersOrHugeGiveFiniteMatrices) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        const char* mWhat;
        COORD3 mKey;
        COORD4 mSplits;
        float mHeight, mFieldOfView, mAspect;
        COORD3 mPosition;
    };
    // 3e38 is finite but close to the largest float, about 3.4e38, so doubling it or adding two
    // such values overflows to infinity. The infinite splits can also meet in a subtraction, where
    // inf - inf gives NaN.
    const tCase cases[] = {
        {"a key light of no number", COORD3(nan, -1.0f, 0.0f), COORD4(7.5f, 12.0f, 20.0f, 7.5f), 50.0f, 60.0f, 1.3f,
         COORD3(0.0f, 0.0f, 0.0f)},
        {"infinite splits and height", COORD3(0.0f, -1.0f, 1.0f), COORD4(inf, -inf, nan, inf), inf, 60.0f, 1.3f,
         COORD3(0.0f, 0.0f, 0.0f)},
        {"huge splits", COORD3(0.3f, -1.0f, 0.2f), COORD4(3e38f, 3e38f, 3e38f, 3e38f), 3e38f, 60.0f, 3e38f,
         COORD3(3e38f, -3e38f, 3e38f)},
        {"a field of view of no number", COORD3(0.3f, -1.0f, 0.2f), COORD4(7.5f, 12.0f, 20.0f, 7.5f), 50.0f, nan, nan,
         COORD3(inf, 0.0f, 0.0f)},
    };
    for (const tCase& c : cases) {
        // Every cascade runs with each row, as they read different splits and different lights.
        for (int32_t cascade = 0; cascade < cCSMRenderView::NUM_CASCADES; ++cascade) {
            tCascadeFitInputs in = DefaultInputs(cascade);
            in.mKeyLightDirection = c.mKey;
            // The last cascade ignores the key light, so the bad direction goes into both inputs
            // to reach it too.
            in.mAttenuatedLightDirection = c.mKey;
            in.mSplitDistances = c.mSplits;
            in.mPullBackHeight = c.mHeight;
            in.mFieldOfView = c.mFieldOfView;
            in.mAspect = c.mAspect;
            in.mCameraPosition = c.mPosition;
            tCascadeFit fit;
            FitCascade(in, fit);
            ExpectFiniteFit(fit, c.mWhat);
            EXPECT_TRUE(std::isfinite(fit.mNear) && std::isfinite(fit.mFar)) << c.mWhat;
        }
    }
}

}  // namespace
