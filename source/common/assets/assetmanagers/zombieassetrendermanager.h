// The zombie manager's render pass: once a frame, the rendering zombies fill their render records for
// the main view, the shadow casters go to the shadow renderer, the zombie batch is submitted for the
// main view and every other view that draws zombies, and the counts of zombies drawn per shadow cascade
// go to the profiler.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAnimationPoseBuffer;
class cRenderView;
class cZombieManager;
class cCameraRecord;

// What the pass fills for each zombie it draws (72 bytes).
struct tZombieRenderRecord {
    static constexpr uint32_t FLAG_CASTS_SHADOW = 0x1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    float mScale = 1.0f;
    uint32_t mFlags = 0;
    int32_t mZombie = -1;
    int32_t mBodyType = 0;
    int32_t mLod = 0;
    float mTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mRadius = 0.0f;
    uint32_t mCascades = 0;
    int32_t mClipInfo = -1;  // the cut body's clip record, -1 none
    // The zombie's pose from its render entry; none draws the model in its bind pose.
    cAnimationPoseBuffer* mPose = nullptr;
};
static_assert(sizeof(tZombieRenderRecord) == 72, "a zombie's render record is 72 bytes");

// The draw side the pass submits to: the zombie draw, the shadow renderer, the batch and the render
// context it is drawn through.
class cZombieRenderSink {
public:
    virtual ~cZombieRenderSink() = default;
    virtual void BeginZombieDraw(const cCameraRecord& camera) = 0;
    // The cascades (bit n for cascade n) the caster was put in.
    virtual uint32_t SubmitShadowCaster(const COORD3& position, float scale, uint32_t flags) = 0;
    virtual void SubmitBatch(int32_t modelInstance, const cCameraRecord& camera, const tZombieRenderRecord* records,
                             int32_t count) = 0;
    virtual void OpenRenderContext(const char* name, int32_t modelInstance) = 0;
};

class cZombieAssetRenderManager {
public:
    static constexpr int32_t RENDER_RECORD_BYTES = 72;
    static constexpr int32_t NUM_SHADOW_CASCADES = 4;
    static constexpr int32_t MAIN_VIEW_KIND = 14;
    static constexpr int32_t FAR_VIEW_KIND = 1;
    static constexpr float DEFAULT_DRAW_DISTANCE = 200.0f;
    static constexpr const char* RENDER_CONTEXT_NAME = "zombie render";

    explicit cZombieAssetRenderManager(cZombieManager* zombies);
    ~cZombieAssetRenderManager();
    cZombieAssetRenderManager(const cZombieAssetRenderManager&) = delete;
    cZombieAssetRenderManager& operator=(const cZombieAssetRenderManager&) = delete;

    // Returns how many zombies were drawn; nothing when zombie rendering is off or no zombie renders.
    int32_t Render(cRenderView* const* views, int32_t viewCount, int32_t frame);
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    // Zombie shadows: switched on, and allowed by the scene.
    void SetShadowsEnabled(bool enabled) { mShadowsEnabled = enabled; }
    void SetSceneAllowsShadows(bool allows) { mSceneAllowsShadows = allows; }
    // Far views (kind 1) reaching beyond this draw no zombies.
    void SetDrawDistance(float distance) { mDrawDistance = distance; }
    // The draw side; none submits nothing, and the pass still counts.
    void SetSink(cZombieRenderSink* sink) { mSink = sink; }
    // The batch's dynamic model instance: -1 for none.
    int32_t GetModelInstance() const { return mModelInstance; }
    void SetModelInstance(int32_t instance) { mModelInstance = instance; }
    int32_t GetLastCascadeCount(int32_t cascade) const {
        return cascade >= 0 && cascade < NUM_SHADOW_CASCADES ? mCascadeCounts[cascade] : 0;
    }
    const tZombieRenderRecord* GetRecords() const { return mRecords; }

private:
    cZombieManager* mZombies;
    int32_t mModelInstance = -1;
    bool mEnabled = true;
    bool mShadowsEnabled = true;
    bool mSceneAllowsShadows = true;
    float mDrawDistance = DEFAULT_DRAW_DISTANCE;
    cZombieRenderSink* mSink = nullptr;
    // The render record buffer, one per rendered zombie, and the frame's cascade bits of each.
    tZombieRenderRecord* mRecords = nullptr;
    uint32_t* mFrameCascades = nullptr;
    int32_t mCascadeCounts[NUM_SHADOW_CASCADES] = {};
};
