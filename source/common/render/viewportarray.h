// The frame's render passes: each frame the game turns its eighteen views into one flat list of passes,
// one per active sub-view, and records the shadow cascades' depth ranges, which the shadow tests of
// objects then read. Main thread only.
#pragma once

#include <cstdint>

#include "library/renderlib/common/frustum.h"
#include "library/systemlib/common/math.h"

class cRenderView;
struct tRenderSettingsBlock;

// One render pass.
struct tViewportEntry {
    tViewportEntry();
    // Back to the reset values; the frustums stay as the last pass left them.
    void Reset();

    uint8_t mInUse = 0;
    cFrustum mFrustum;
    // The record the pass derives from the frustum: its eye is cleared until a pass copies one in.
    cFrustum mDerivedFrustum;
    // The view's near distance: added to the near plane's distance it measures depth from the eye.
    float mExtraValue = 0.0f;
    int32_t mRenderTarget = 85;
    int32_t mViewport = 18;
    int32_t mCamera = 10;
    int32_t mZone = 6;
    const void* mZoneRenderData = nullptr;
    int32_t mDetailCap = 0;
    int32_t mKind = 6;
    // The view's two pass options, its has-pose-buffers flag and three copies of the shadow-updated flag.
    uint8_t mFlags[6] = {};
    int32_t mPassParameter = 0;
    const tRenderSettingsBlock* mRenderSettings = nullptr;
    int32_t mPassNumber = 0;
    cRenderView* mView = nullptr;
    int32_t mSubView = -1;
};

class cViewportArray {
public:
    static constexpr int32_t CAPACITY = 32;
    static constexpr int32_t NUM_CASCADES = 4;
    static constexpr float CASCADE_NEAR_STEP = 0.5f;
    static constexpr int32_t NUM_VIEWS = 18;

    cViewportArray();

    // Every entry back to its reset values, the counts to 0, no main entry.
    void Reset();
    // The passes of the eighteen views (null views are skipped), the cascade ranges and the main depth
    // plane. Sub-views beyond the capacity are refused, logged once a frame.
    void Build(cRenderView* const (&viewports)[NUM_VIEWS]);
    // The cascade bits (0x40, 0x80, 0x100, 0x1000 for cascades 0 to 3) of the cascades in the mask (bit k
    // cascade k) that a sphere or a box falls into by its depth from the main view.
    uint32_t IsSphereInCascades(const COORD3& centre, float size, uint32_t mask) const;
    uint32_t IsBoxInCascades(const COORD3 (&box)[2], uint32_t mask) const;

    int32_t GetEntryCount() const { return mEntryCount; }
    int32_t GetCapacity() const { return CAPACITY; }
    const tViewportEntry& GetEntry(int32_t i) const { return mEntries[i >= 0 && i < CAPACITY ? i : 0]; }
    int32_t GetShadowViewCount() const { return mShadowViewCount; }
    int32_t GetMainEntry() const { return mMainEntry; }
    const COORD4& GetMainDepthPlane() const { return mMainDepthPlane; }
    const tDepthSlice& GetCascadeRange(int32_t cascade) const {
        return mCascadeRanges[cascade >= 0 && cascade < NUM_CASCADES ? cascade : 0];
    }
    // The passes' frustums in entry order, for the level's octree queries.
    const tViewList& GetPassViews() const { return mPassViews; }
    // The passes one view entered this frame: bit e for entry e (0 for a view without passes).
    uint32_t GetViewPasses(int32_t view) const { return view >= 0 && view < NUM_VIEWS ? mViewPasses[view] : 0u; }
    // Since creation: the frames built, and the most passes and shadow views one frame had.
    int32_t GetBuildCount() const { return mBuildCount; }
    int32_t GetMostEntries() const { return mMostEntries; }
    int32_t GetMostShadowViews() const { return mMostShadowViews; }

private:
    tViewportEntry mEntries[CAPACITY];
    int32_t mEntryCount = 0;
    int32_t mShadowViewCount = 0;
    int32_t mMainEntry = -1;
    COORD4 mMainDepthPlane{0.0f, 0.0f, 0.0f, 0.0f};
    tDepthSlice mCascadeRanges[NUM_CASCADES];
    uint32_t mPlaneFlags[3] = {};
    tViewList mPassViews;
    uint32_t mViewPasses[NUM_VIEWS] = {};
    uint8_t mRefusedLogged = 0;
    int32_t mBuildCount = 0;
    int32_t mMostEntries = 0;
    int32_t mMostShadowViews = 0;
};

// The cascade ranges' values before any cascade records its own.
constexpr float CASCADE_RANGE_UNSET_NEAR = 1e20f;
constexpr float CASCADE_RANGE_UNSET_FAR = -1e20f;
