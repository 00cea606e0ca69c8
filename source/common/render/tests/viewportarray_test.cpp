// The viewport array: entries and their reset values, the passes the views give (suspended views, the
// cascades under a black key light, the capacity, a cascade with several sub-views), the cascade ranges
// and the main depth plane, and the cascade bits of spheres and boxes.
#include "source/common/render/viewportarray.h"

#include <gtest/gtest.h>

#include <memory>

#include "library/renderlib/common/scalabilityprofile.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/level.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/renderviewkinds.h"

namespace {

using testsupport::cAssertRecorder;

// A view whose sub-views and frustum a test sets.
class cTestView : public cRenderView {
public:
    cTestView(int32_t number, int32_t subViews) : cRenderView(number, false) {
        mSubViewCount = subViews;
        SetSuspended(false);
        SetRenderTarget(40 + number, 0);
    }
    void SetFrustum(const cFrustum& frustum) { mFrustum = frustum; }
    int32_t GetSubViewViewport(int32_t j) const override { return j; }
};

class cTestCascade : public cCSMRenderView {
public:
    cTestCascade(int32_t cascade, float nearDistance, float farDistance, int32_t subViews)
        : cCSMRenderView(cascade, nullptr, nearDistance, farDistance, cascade + 1) {
        mSubViewCount = subViews;
        SetSuspended(false);
        SetLevelRenderZone(2 + cascade);
    }
};

constexpr float SLICES[4][2] = {{0.5f, 8.0f}, {7.0f, 12.5f}, {11.5f, 20.5f}, {0.5f, 8.0f}};

// Four cascades of the default slices and a main view at the origin looking along +z with near 0.5, so
// that depth from the main plane is z.
struct tViews {
    std::unique_ptr<cRenderView> mOwned[cRenderView::NUM_VIEWS];
    cRenderView* mTable[cRenderView::NUM_VIEWS] = {};

    explicit tViews(bool withMain = true, int32_t cascadeSubViews = 1) {
        for (int32_t i = 0; i < 4; ++i)
            Put(i, std::make_unique<cTestCascade>(i, SLICES[i][0], SLICES[i][1], cascadeSubViews));
        if (withMain) {
            auto main = std::make_unique<cTestView>(cRenderView::MAIN_VIEW, 1);
            main->SetFrustum(cFrustum(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 60.0f, 1.0f, 0.5f, 100.0f,
                                      MATRIX44::MakePerspective(60.0f, 1.0f, 0.5f, 100.0f)));
            Put(cRenderView::MAIN_VIEW, std::move(main));
        }
    }
    void Put(int32_t i, std::unique_ptr<cRenderView> view) {
        mTable[i] = view.get();
        mOwned[i] = std::move(view);
    }
};

void ExpectResetEntry(const tViewportEntry& e, int32_t i) {
    EXPECT_EQ(e.mInUse, 0) << i;
    EXPECT_EQ(e.mRenderTarget, 85) << i;
    EXPECT_EQ(e.mViewport, 18) << i;
    EXPECT_EQ(e.mCamera, 10) << i;
    EXPECT_EQ(e.mZone, 6) << i;
    EXPECT_EQ(e.mKind, 6) << i;
    for (uint8_t flag : e.mFlags) EXPECT_EQ(flag, 0) << i;
    EXPECT_EQ(e.mPassParameter, 0) << i;
    EXPECT_EQ(e.mRenderSettings, nullptr) << i;
    EXPECT_EQ(e.mView, nullptr) << i;
    EXPECT_EQ(e.mSubView, -1) << i;
}

TEST(ViewportArray, EntriesResetToTheirValuesAndBuildRecordsTheCascades) {
    cViewportArray array;
    EXPECT_EQ(array.GetCapacity(), 32);
    for (int32_t i = 0; i < array.GetCapacity(); ++i) ExpectResetEntry(array.GetEntry(i), i);
    EXPECT_EQ(array.GetMainEntry(), -1);

    tViews views;
    array.Build(views.mTable);
    ASSERT_EQ(array.GetEntryCount(), 5);
    EXPECT_EQ(array.GetShadowViewCount(), 4);
    EXPECT_EQ(array.GetMainEntry(), 4);
    for (int32_t k = 0; k < 4; ++k) {
        const tViewportEntry& e = array.GetEntry(k);
        EXPECT_EQ(e.mView, views.mTable[k]) << k;
        EXPECT_EQ(e.mKind, 1) << k;
        EXPECT_EQ(e.mRenderTarget, k + 1) << k;
        EXPECT_EQ(e.mZone, 2 + k) << k;
        EXPECT_EQ(e.mSubView, 0) << k;
        EXPECT_EQ(e.mFlags[1], k < 3 ? 1 : 0) << k;  // the last cascade's second pass option is off
        EXPECT_EQ(e.mFlags[3], 1) << k;
        // Four cascade views: cascade 0's near is 2 lower than its slice.
        const float nearDistance = k == 0 ? SLICES[0][0] - 2.0f : SLICES[k][0];
        EXPECT_FLOAT_EQ(array.GetCascadeRange(k).mNear, nearDistance) << k;
        EXPECT_FLOAT_EQ(array.GetCascadeRange(k).mFar, SLICES[k][1]) << k;
    }
    // Each view names the passes it entered, for the level to draw into.
    for (int32_t view = 0; view < cRenderView::NUM_VIEWS; ++view) {
        const uint32_t passes = view < 4 ? 1u << view : view == cRenderView::MAIN_VIEW ? 1u << 4 : 0u;
        EXPECT_EQ(array.GetViewPasses(view), passes) << view;
    }
    const tViewportEntry& main = array.GetEntry(4);
    EXPECT_EQ(main.mRenderTarget, 54);
    EXPECT_EQ(main.mFlags[3], 0);
    EXPECT_EQ(array.GetPassViews().mCount, 5);
    // The main depth plane measures depth from the eye.
    const COORD4& plane = array.GetMainDepthPlane();
    EXPECT_NEAR(plane.z, 1.0f, 1e-5f);
    EXPECT_NEAR(plane.w, 0.0f, 1e-5f);

    array.Reset();
    EXPECT_EQ(array.GetEntryCount(), 0);
    for (int32_t i = 0; i < array.GetCapacity(); ++i) ExpectResetEntry(array.GetEntry(i), i);
    EXPECT_EQ(array.GetViewPasses(cRenderView::MAIN_VIEW), 0u);
}

TEST(ViewportArray, SuspendedViewsBlackKeyLightsAndMissingMainViewsLeaveTheirMarks) {
    const COORD4 savedKey = gCurrentLightingSettings.mKeyLightColour;
    struct tCase {
        const char* mWhat;
        bool mBlackKey, mLevel, mMain, mSuspendCascade1;
        int32_t mEntries, mShadowViews, mMainEntry;
    };
    const tCase cases[] = {
        {"lit", false, true, true, false, 5, 4, 4},
        {"black key light", true, true, true, false, 2, 1, 1},
        {"black key light without a level", true, false, true, false, 5, 4, 4},
        {"a suspended cascade", false, true, true, true, 4, 3, 3},
        {"no main view", false, true, false, false, 4, 4, -1},
    };
    for (const tCase& c : cases) {
        tViews views(c.mMain);
        if (c.mSuspendCascade1) views.mTable[1]->SetSuspended(true);
        gCurrentLightingSettings.mKeyLightColour = c.mBlackKey ? COORD4(0.0f, 0.0f, 0.0f, 0.0f) : savedKey;
        cLevel level;
        cLevel::SetInstance(c.mLevel ? &level : nullptr);
        cViewportArray array;
        array.Build(views.mTable);
        EXPECT_EQ(array.GetEntryCount(), c.mEntries) << c.mWhat;
        EXPECT_EQ(array.GetShadowViewCount(), c.mShadowViews) << c.mWhat;
        EXPECT_EQ(array.GetMainEntry(), c.mMainEntry) << c.mWhat;
        // A cascade that adds no pass names none to draw into.
        EXPECT_EQ(array.GetViewPasses(cRenderView::MAIN_VIEW), c.mMain ? 1u << c.mMainEntry : 0u) << c.mWhat;
        EXPECT_EQ(array.GetViewPasses(0), c.mBlackKey && c.mLevel ? 0u : 1u) << c.mWhat;
        // Ranges are recorded under a black key light too; a suspended cascade records none.
        const int32_t cascadeViews = c.mSuspendCascade1 ? 3 : 4;
        EXPECT_FLOAT_EQ(array.GetCascadeRange(0).mNear, SLICES[0][0] - 0.5f * cascadeViews) << c.mWhat;
        EXPECT_FLOAT_EQ(array.GetCascadeRange(1).mNear, c.mSuspendCascade1 ? 1e20f : SLICES[1][0]) << c.mWhat;
        EXPECT_FLOAT_EQ(array.GetCascadeRange(1).mFar, c.mSuspendCascade1 ? -1e20f : SLICES[1][1]) << c.mWhat;
        EXPECT_FLOAT_EQ(array.GetCascadeRange(3).mFar, SLICES[3][1]) << c.mWhat;
        if (c.mBlackKey && c.mLevel) {
            EXPECT_EQ(array.GetEntry(0).mView, views.mTable[3]) << c.mWhat;
            EXPECT_EQ(level.GetShadowZone(), 5) << c.mWhat;
        }
        if (!c.mMain) {
            const COORD4& plane = array.GetMainDepthPlane();
            EXPECT_EQ(plane.x + plane.y + plane.z + plane.w, 0.0f) << c.mWhat;
            // Every depth is 0 against the zero plane: within cascades 0 and 3.
            EXPECT_EQ(array.IsSphereInCascades(COORD3(0.0f, 0.0f, 100.0f), 0.0f, 0xF), 0x1040u) << c.mWhat;
        }
        cLevel::SetInstance(nullptr);
    }
    gCurrentLightingSettings.mKeyLightColour = savedKey;
}

// The follower adds its pass only while the combined blur is on.
TEST(ViewportArray, TheFollowerAddsAPassOnlyWithTheCombinedBlur) {
    cScalabilityProfile& profile = cScalabilityProfile::Instance();
    const int32_t saved = profile.GetOptionValue(COMBINED_BLUR);
    for (bool on : {true, false}) {
        tViews views;
        auto follower = std::make_unique<cFollowerRenderView>(15, views.mTable[cRenderView::MAIN_VIEW], 58);
        follower->SetSuspended(false);
        ASSERT_TRUE(profile.ForceSelectValue(on ? COMBINED_BLUR_ENABLED : COMBINED_BLUR_DISABLED));
        follower->Update();
        EXPECT_EQ(follower->IsSuspended(), !on);
        EXPECT_EQ(follower->HasValidFrustum(), on);
        EXPECT_EQ(follower->GetPassNumber(), 4);
        if (!on) {
            EXPECT_TRUE(follower->GetCurrentViewProjection().Equals(MATRIX44{}));
        }
        views.Put(15, std::move(follower));
        cViewportArray array;
        array.Build(views.mTable);
        EXPECT_EQ(array.GetEntryCount(), on ? 6 : 5);
        if (on) {
            EXPECT_EQ(array.GetEntry(5).mKind, 5);
            EXPECT_EQ(array.GetEntry(5).mPassNumber, 4);
            EXPECT_EQ(array.GetEntry(5).mRenderTarget, 58);
        }
    }
    profile.ForceSelectValue(saved);
}

// A cascade with several sub-views asserts and enters only its first; sub-views past 32 are refused.
TEST(ViewportArray, ACascadeEntersOneSubViewAndTheArrayRefusesTheThirtyThirdPass) {
    cAssertRecorder::Clear();
    tViews views(true, 3);
    views.Put(5, std::make_unique<cTestView>(5, 40));
    cViewportArray array;
    array.Build(views.mTable);
    EXPECT_TRUE(
        cAssertRecorder::Saw("( 1 == num_active_viewports ) && \"CSM's should only have one active viewport!\""));
    cAssertRecorder::Clear();
    EXPECT_EQ(array.GetEntryCount(), 32);
    EXPECT_EQ(array.GetShadowViewCount(), 4);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(array.GetEntry(k).mView, views.mTable[k]) << k;
    EXPECT_EQ(array.GetEntry(4).mView, views.mTable[5]);
    EXPECT_EQ(array.GetEntry(31).mSubView, 27);
    EXPECT_EQ(array.GetEntry(31).mViewport, 27);
    // The main view comes after the refused sub-views: no main entry, a zero plane.
    EXPECT_EQ(array.GetMainEntry(), -1);
}

// With the default slices the ranges are (-1.5, 8), (7, 12.5), (11.5, 20.5), (0.5, 8), depth = z.
TEST(ViewportArray, CascadeBitsOfSpheresAndBoxesFollowTheRanges) {
    tViews views;
    cViewportArray array;
    array.Build(views.mTable);
    struct tSphere {
        float mZ, mSize;
        uint32_t mMask, mBits;
    };
    const tSphere spheres[] = {
        {-2.0f, 0.0f, 0xF, 0u},     {3.0f, 2.0f, 0xF, 0x1040u}, {10.0f, 1.0f, 0xF, 0x80u},
        {12.0f, 1.0f, 0xF, 0x180u}, {12.0f, 1.0f, 0x4, 0x100u}, {30.0f, 1.0f, 0xF, 0u},
        {8.5f, 2.0f, 0xF, 0x10C0u}, {-1.0f, 0.0f, 0x1, 0x40u},  {25.0f, 10.0f, 0xF, 0x100u},
    };
    for (const tSphere& s : spheres)
        EXPECT_EQ(array.IsSphereInCascades(COORD3(1.0f, -2.0f, s.mZ), s.mSize, s.mMask), s.mBits) << s.mZ;
    struct tBox {
        float mMinZ, mMaxZ;
        uint32_t mMask, mBits;
    };
    const tBox boxes[] = {
        {2.0f, 4.0f, 0xF, 0x1040u},  {6.0f, 9.0f, 0xF, 0x10C0u}, {-5.0f, -3.0f, 0xF, 0u},
        {13.0f, 25.0f, 0xF, 0x100u}, {-5.0f, 30.0f, 0x2, 0x80u}, {21.0f, 40.0f, 0xF, 0u},
    };
    for (const tBox& b : boxes) {
        const COORD3 box[2] = {COORD3(-1.0f, 0.0f, b.mMinZ), COORD3(1.0f, 2.0f, b.mMaxZ)};
        EXPECT_EQ(array.IsBoxInCascades(box, b.mMask), b.mBits) << b.mMinZ << " " << b.mMaxZ;
    }
}

}  // namespace
