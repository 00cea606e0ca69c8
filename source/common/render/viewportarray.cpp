// The viewport array: the frame's passes from the views, the cascade depth ranges and the cascade tests.
#include "source/common/render/viewportarray.h"

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"

namespace {
constexpr int32_t CASCADE_VIEW_KIND = 1;
// The program-wide level-of-detail cap the zones' own values are held under.
constexpr int32_t LEVEL_OF_DETAIL_CAP = 3;

// All four components must be exactly zero, so (0, 0, 0, 1) does not count as black.
bool IsBlack(const COORD4& colour) {
    return colour.x == 0.0f && colour.y == 0.0f && colour.z == 0.0f && colour.w == 0.0f;
}
}  // namespace

tViewportEntry::tViewportEntry() {
    mFrustum.Reset();
    mDerivedFrustum.ClearEye();
}

// The values repeat the member initialisers in the header, which the constructor relies on without
// calling Reset. A change to one has to be made in the other.
void tViewportEntry::Reset() {
    mInUse = 0;
    mExtraValue = 0.0f;
    mRenderTarget = 85;
    mViewport = 18;
    mCamera = 10;
    mZone = 6;
    mZoneRenderData = nullptr;
    mDetailCap = 0;
    mKind = 6;
    for (uint8_t& flag : mFlags) flag = 0;
    mPassParameter = 0;
    mRenderSettings = nullptr;
    mPassNumber = 0;
    mView = nullptr;
    mSubView = -1;
}

cViewportArray::cViewportArray() { Reset(); }

// The cascade ranges, the main depth plane and the counts kept since creation are left alone;
// Build sets the ranges and the plane anew each time.
void cViewportArray::Reset() {
    for (tViewportEntry& entry : mEntries) entry.Reset();
    mEntryCount = 0;
    mShadowViewCount = 0;
    mMainEntry = -1;
    mPassViews.mCount = 0;
    for (uint32_t& passes : mViewPasses) passes = 0;
}

void cViewportArray::Build(cRenderView* const (&viewports)[NUM_VIEWS]) {
    static_assert(NUM_VIEWS == cRenderView::NUM_VIEWS && CAPACITY <= 32, "a view's passes are bits of one word");
    Reset();
    // Near lies above far here, so a cascade that records no range this frame admits nothing: no
    // ordinary depth is below a far bound of -1e20.
    for (tDepthSlice& range : mCascadeRanges) range = {CASCADE_RANGE_UNSET_NEAR, CASCADE_RANGE_UNSET_FAR};
    mRefusedLogged = 0;
    cLevel* level = cLevel::Instance();
    cGame* game = cGame::Instance();
    const bool render = RenderObjectExists();
    for (int32_t i = 0; i < cRenderView::NUM_VIEWS; ++i) {
        cRenderView* view = viewports[i];
        // A skipped view leaves its pass bits at 0 and, if it is a cascade, its range unset.
        if (view == nullptr || view->IsSuspended()) continue;
        int32_t subViews = view->GetSubViewCount();
        bool shadowUpdated = false;
        if (view->GetKind() == CASCADE_VIEW_KIND) {
            const int32_t num_active_viewports = subViews;
            // The assertion's text is the game's: kept as written.
            // clang-format off
            dbAssert(( 1 == num_active_viewports ) && "CSM's should only have one active viewport!");
            // clang-format on
            // A cascade draws one tile: its further sub-views would enter the same pass again.
            if (subViews > 1) subViews = 1;
            const cCSMRenderView& cascade = *static_cast<const cCSMRenderView*>(view);
            const int32_t e = cascade.GetCascade();
            // The range is recorded before the black key light can skip the view, so the shadow
            // tests still know the cascade's depths in a frame where it draws no pass.
            if (e >= 0 && e < NUM_CASCADES) mCascadeRanges[e] = {cascade.GetNearDistance(), cascade.GetFarDistance()};
            mCascadeRanges[0].mNear -= CASCADE_NEAR_STEP;
            // The last cascade is drawn even under a black key light. A skipped one adds neither a
            // pass nor a shadow view.
            if (gSkipShadowsUnderBlackKeyLight && !cascade.IsLastCascade() && level != nullptr &&
                IsBlack(gCurrentLightingSettings.mKeyLightColour))
                continue;
            if (game != nullptr) game->SetCurrentViewportIndex(i);
            if (render) cSubmitRender::Instance().mShadowFrustum.Copy(view->GetFrustum());
            if (level != nullptr) level->SelectShadowZone(view->GetLevelRenderZone());
            ++mShadowViewCount;
            shadowUpdated = true;
        }
        for (int32_t j = 0; j < subViews; ++j) {
            if (mEntryCount >= CAPACITY) {
                // Build clears the flag on entry, so a frame that overflows logs its first refused
                // sub-view and stays silent about the rest.
                if (!mRefusedLogged) {
                    mRefusedLogged = 1;
                    dbLog("cViewportArray: more than %d passes this frame, view %d sub-view %d is not drawn\n",
                          CAPACITY, i, j);
                }
                break;
            }
            // The same index addresses the entry, its frustum in mPassViews and its bit in
            // mViewPasses, so the three have to be filled together before the count moves on.
            tViewportEntry& entry = mEntries[mEntryCount];
            entry.mInUse = 1;
            entry.mFrustum.Copy(view->GetSubViewFrustum(j));
            entry.mDerivedFrustum.Copy(entry.mFrustum);
            entry.mExtraValue = entry.mFrustum.mNear;
            entry.mRenderTarget = view->GetSubViewRenderTarget(j);
            entry.mViewport = view->GetSubViewViewport(j);
            entry.mCamera = view->GetSubViewCamera(j);
            entry.mZone = view->GetLevelRenderZone();
            const cLevel::tRenderZoneRecord* zone = level != nullptr ? level->GetZoneRecord(entry.mZone) : nullptr;
            entry.mZoneRenderData = zone != nullptr ? zone->mRenderData : nullptr;
            const int32_t detail = zone != nullptr ? zone->mDetailLevel : 0;
            // The zone's level is capped from above: 5 becomes 3 and 2 stays 2. Without a zone the
            // level is 0.
            entry.mDetailCap = detail < LEVEL_OF_DETAIL_CAP ? detail : LEVEL_OF_DETAIL_CAP;
            entry.mKind = view->GetKind();
            entry.mFlags[0] = view->GetPassOption1() ? 1 : 0;
            entry.mFlags[1] = view->GetPassOption2() ? 1 : 0;
            entry.mFlags[2] = view->GetPoseBuffer(0) != nullptr ? 1 : 0;
            entry.mFlags[3] = entry.mFlags[4] = entry.mFlags[5] = shadowUpdated ? 1 : 0;
            entry.mPassParameter = view->GetPassParameter();
            entry.mRenderSettings = &view->GetRenderSettings();
            entry.mPassNumber = view->GetPassNumber();
            entry.mView = view;
            entry.mSubView = j;
            // The first sub-view of the main view supplies the depth plane below. If that view is
            // null or suspended, the index stays -1.
            if (i == cRenderView::MAIN_VIEW && j == 0) mMainEntry = mEntryCount;
            mPassViews.mViews[mEntryCount] = entry.mFrustum;
            // A view that enters the passes 3 and 4 ends up with 0x18.
            mViewPasses[i] |= 1u << mEntryCount;
            ++mEntryCount;
            mPassViews.mCount = mEntryCount;
        }
    }
    if (mMainEntry >= 0) {
        const tViewportEntry& main = mEntries[mMainEntry];
        // The near plane measures depth from itself; adding the near distance moves the zero back
        // to the eye. With a near distance of 0.5 a point on the near plane gets depth 0.5.
        mMainDepthPlane = main.mFrustum.mPlanes[cFrustum::PLANE_NEAR];
        mMainDepthPlane.w += main.mExtraValue;
    } else {
        // Without a main pass every point has depth 0 in the sphere test.
        mMainDepthPlane = COORD4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The sign of each axis of the plane's normal is worked out once a frame for all the box
    // tests, with zero counted as positive.
    mPlaneFlags[0] = mMainDepthPlane.x >= 0.0f ? 1u : 0u;
    mPlaneFlags[1] = mMainDepthPlane.y >= 0.0f ? 1u : 0u;
    mPlaneFlags[2] = mMainDepthPlane.z >= 0.0f ? 1u : 0u;
    ++mBuildCount;
    if (mEntryCount > mMostEntries) mMostEntries = mEntryCount;
    if (mShadowViewCount > mMostShadowViews) mMostShadowViews = mShadowViewCount;
}

uint32_t cViewportArray::IsSphereInCascades(const COORD3& centre, float size, uint32_t mask) const {
    // The sphere's nearest depth is tested against the far bounds, its centre against the near ones.
    const float d =
        mMainDepthPlane.x * centre.x + mMainDepthPlane.y * centre.y + mMainDepthPlane.z * centre.z + mMainDepthPlane.w;
    if (d < mCascadeRanges[0].mNear) return 0;
    // The size is the full width, hence the half. Take ranges 0-9, 8-20, 18-50 and 45-100 with all
    // four mask bits set. A centre at depth 10 with size 4 has its nearest depth at 8: cascade 0
    // passes on its far bound, cascade 1 on both, and cascade 2 fails on its near bound. Cascade 3
    // has no near test and passes, so the result is 0x10C0.
    const float nearest = d - size * 0.5f;
    uint32_t bits = 0;
    for (int32_t k = 0; k < NUM_CASCADES; ++k) {
        if ((mask & (1u << k)) == 0) continue;
        bool in = nearest < mCascadeRanges[k].mFar;
        if (k == 1 || k == 2) in = in && d >= mCascadeRanges[k].mNear;
        if (in) bits |= DEPTH_SLICE_BITS[k];
    }
    return bits;
}

uint32_t cViewportArray::IsBoxInCascades(const COORD3 (&box)[2], uint32_t mask) const {
    return ClassifyBoxDepthSlices(box, mPlaneFlags, mMainDepthPlane, mCascadeRanges, mask);
}
