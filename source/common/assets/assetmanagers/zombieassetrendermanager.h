// The zombie manager's render pass: once a frame, from the main view's draw, the rendering zombies fill
// their render records and the zombie renderer draws them for the main view, then for each shadow
// cascade that may draw zombies, then for every other view that draws zombies; the counts of zombies
// drawn per shadow cascade go to the profiler.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAnimationPoseBuffer;
class cRenderView;
class cZombieInfo;
class cZombieManager;
class cZombieRenderer;

// What the pass fills for each zombie it hands the renderer, one a zombie in a contiguous array.
struct tZombieRenderInfo {
    static constexpr uint8_t FLAG_LOW_PROFILE = 0x1;
    static constexpr uint8_t FLAG_BLOODY = 0x2;
    static constexpr uint8_t FLAG_BURNING = 0x4;
    static constexpr uint8_t FLAG_FACE_DECAL = 0x8;
    // Set by the renderer's main pass for the zombies it saw; the pass clears it each frame.
    static constexpr uint8_t FLAG_SEEN_IN_MAIN_VIEW = 0x10;
    static constexpr int32_t NO_LIGHT = 0xFFF;

    // Turned about the up axis by the heading, at the position; held by the pass for the frame.
    const MATRIX44* mWorld = nullptr;
    int32_t mSet = 0;  // 0..31 a zombie set, 32..35 a zombified-survivor slot
    int32_t mVariation = 0;
    uint64_t mPartMask = 0;  // hidden parts, a bit per row of the zombie part table
    float mFade = 1.0f;
    int32_t mClipHandle = -1;  // the cut body's clip record, -1 none
    // The zombie's pose buffer; its render pose is what is drawn, none draws nothing.
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mLightIndex = NO_LIGHT;  // low 12 bits: the level's light, NO_LIGHT none
    uint32_t mViewMask = 0;          // a bit per view number whose frustum holds the zombie
    uint8_t mFlags = 0;
    cZombieInfo* mZombie = nullptr;
    // What the zombie's drawing reads of the zombie: its fire's strength (1 while its fire burns), its
    // blood (0..255), and its class record's kind (6 with the low-profile flag: lies low).
    float mFireIntensity = 0.0f;
    uint8_t mBloodAmount = 0;
    uint8_t mClassKind = 0;
};

class cZombieAssetRenderManager {
public:
    static constexpr int32_t NUM_SHADOW_CASCADES = 4;
    static constexpr int32_t MAIN_VIEW_KIND = 14;
    // Cascades starting further out than this cast no zombie shadows.
    static constexpr float MAX_SHADOW_CASCADE_NEAR = 50.0f;
    static constexpr const char* RENDER_CONTEXT_NAME = "zombie render";

    explicit cZombieAssetRenderManager(cZombieManager* zombies);
    ~cZombieAssetRenderManager();
    cZombieAssetRenderManager(const cZombieAssetRenderManager&) = delete;
    cZombieAssetRenderManager& operator=(const cZombieAssetRenderManager&) = delete;

    // Fills the records and hands them to the renderer for the frame's views; returns how many records
    // were filled, nothing when zombie rendering is off, no zombie renders or there is no main view.
    int32_t Render(cRenderView* const* views, int32_t viewCount, int32_t frame);
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    // Zombie shadows: switched on, and allowed by the scene.
    void SetShadowsEnabled(bool enabled) { mShadowsEnabled = enabled; }
    void SetSceneAllowsShadows(bool allows) { mSceneAllowsShadows = allows; }
    // The draw side; none fills the records and draws nothing.
    void SetRenderer(cZombieRenderer* renderer) { mRenderer = renderer; }
    int32_t GetLastCascadeCount(int32_t cascade) const {
        return cascade >= 0 && cascade < NUM_SHADOW_CASCADES ? mCascadeCounts[cascade] : 0;
    }
    const tZombieRenderInfo* GetRecords() const { return mRecords; }
    // The views the last frame's records went to, in order, and how many.
    int32_t GetLastViewCount() const { return mLastViewCount; }
    int32_t GetLastView(int32_t n) const { return n >= 0 && n < mLastViewCount ? mLastViews[n] : -1; }

private:
    cZombieManager* mZombies;
    cZombieRenderer* mRenderer = nullptr;
    bool mEnabled = true;
    bool mShadowsEnabled = true;
    bool mSceneAllowsShadows = true;
    // The render record buffer, one per rendered zombie, and their world matrices.
    tZombieRenderInfo* mRecords = nullptr;
    MATRIX44* mWorlds = nullptr;
    int32_t mCascadeCounts[NUM_SHADOW_CASCADES] = {};
    int32_t mLoggedCascadeCounts[NUM_SHADOW_CASCADES] = {};
    static constexpr int32_t MAX_VIEWS = 18;
    int32_t mLastViews[MAX_VIEWS] = {};
    int32_t mLastViewCount = 0;
};
