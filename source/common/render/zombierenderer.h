// The zombie renderer: what the zombie render pass submits for each view. Scene rendering draws the
// batches, the shadow casters and the render context; until it does, the renderer records them, so
// the frame's zombie draws can be counted, and the main view's draw draws the first batch's zombies
// with the zombie model in its bind pose, so the running game shows them.
#pragma once

#include <cstdint>

#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/render/renderview.h"

class cBulkRenderer;
class cClipInfoManager;
class cModel;
struct MATRIX44;

class cZombieRenderer : public cZombieRenderSink {
public:
    static constexpr int32_t MAX_BATCHES = 32;
    static constexpr const char* MODEL_PATH = "data/models/characters/zombie.big";
    // The part-named model cut bodies are drawn with, patched (hidden parts, clip planes, caps).
    static constexpr const char* CUT_MODEL_PATH = "data/models/characters/zombie_cut.big";
    static constexpr int32_t MAX_CUT_BONES = 64;
    static constexpr int32_t MAX_CUT_BODIES = 16;
    // The part bits of the cut model's meshes: the six body segments' own bits.
    static constexpr uint64_t CUT_PART_MASKS[6] = {0x4, 0x100, 0x20, 0x10, 0x80, 0x40};

    cZombieRenderer() = default;
    ~cZombieRenderer() override;
    cZombieRenderer(const cZombieRenderer&) = delete;
    cZombieRenderer& operator=(const cZombieRenderer&) = delete;

    // Loads the model the batches draw (once; a second call keeps the first) and makes its instance:
    // the model's handle, which the pass hands back as the batch's model instance, or -1 when the
    // model cannot be loaded.
    int32_t LoadModel(const char* path);
    void ReleaseModel();
    // The cut model and the bulk renderer that draws it; false (logged) when the model cannot be had.
    // Cut bodies are then drawn whole, as the others.
    bool LoadCutModel(const char* path);
    const cModel* GetCutModel() const { return mCutModel; }
    // The table of clip records the bodies' cuts are kept in (the zombie manager's).
    void SetClipInfos(cClipInfoManager* clips) { mClipInfos = clips; }
    // The parts a zombie hides (its part mask, by the record's zombie index); none hides nothing.
    using tPartMaskLookup = uint64_t (*)(const void* context, int32_t zombie);
    void SetPartMaskLookup(tPartMaskLookup lookup, const void* context) {
        mPartMaskLookup = lookup;
        mPartMaskContext = context;
    }
    // The cut model's bone matrices at a world matrix (the world matrix times each node's bind matrix
    // in the model): the pose both the cut search and the patched draw use. The count written.
    int32_t GetCutPose(const MATRIX44& world, MATRIX44* out, int32_t capacity) const;
    // The cut bodies drawn patched so far, and the cut surfaces of the last one.
    int32_t GetPatchedDrawCount() const { return mPatchedDraws; }
    int32_t GetModelHandle() const { return mModelHandle; }
    // The instance the batches draw: the zombie skeleton; none until the model is loaded.
    const cModel* GetModel() const { return mInstance; }

    void BeginZombieDraw(const cCameraRecord&) override {
        ++mDraws;
        mBatches = 0;
        mShadowCasters = 0;
        mMainRecords = nullptr;
        mMainCount = 0;
    }
    // The shadow renderer puts casters in cascades; until it does none is in any.
    uint32_t SubmitShadowCaster(const COORD3&, float, uint32_t) override {
        ++mShadowCasters;
        return 0;
    }
    void SubmitBatch(int32_t modelInstance, const cCameraRecord& camera, const tZombieRenderRecord* records,
                     int32_t count) override;
    void OpenRenderContext(const char*, int32_t) override { ++mContexts; }

    // What the last draw submitted, and how many draws and contexts there were.
    int32_t GetDrawCount() const { return mDraws; }
    int32_t GetBatchCount() const { return mBatches; }
    int32_t GetBatchZombies(int32_t n) const { return n >= 0 && n < mBatches ? mBatchCounts[n] : 0; }
    float GetBatchFar(int32_t n) const { return n >= 0 && n < mBatches ? mBatchFar[n] : 0.0f; }
    int32_t GetShadowCasterCount() const { return mShadowCasters; }
    int32_t GetContextCount() const { return mContexts; }
    // Draws the zombies of the last draw's first batch (the main view's) into the current pass, once
    // each; the records stay the pass's, which keeps them until its next draw. Returns how many.
    int32_t DrawZombies();
    // The zombie models drawn so far, and how many of them in their own poses.
    int32_t GetModelDrawCount() const { return mModelDraws; }
    int32_t GetPosedDrawCount() const { return mPosedDraws; }

    // A zombie's world matrix: turned about the up axis by its heading (0 faces +z), scaled, at its
    // position.
    static MATRIX44 WorldMatrix(const tZombieRenderRecord& record);

private:
    int32_t mDraws = 0;
    int32_t mBatches = 0;
    int32_t mBatchCounts[MAX_BATCHES] = {};
    float mBatchFar[MAX_BATCHES] = {};
    int32_t mShadowCasters = 0;
    int32_t mContexts = 0;
    int32_t mModelHandle = -1;
    cModel* mInstance = nullptr;
    int32_t mModelDraws = 0;
    int32_t mPosedDraws = 0;
    bool mLoggedPosed = false;
    // A cut body's draw: its clip record carried into the world for the frame (the body code keeps
    // its planes in the bones' space) and drawn patched.
    bool DrawCut(const tZombieRenderRecord& record);
    int32_t FindCutCopy(int32_t source);

    cModel* mCutModel = nullptr;
    int32_t mCutModelHandle = -1;
    cBulkRenderer* mCutRenderer = nullptr;
    cClipInfoManager* mClipInfos = nullptr;
    tPartMaskLookup mPartMaskLookup = nullptr;
    const void* mPartMaskContext = nullptr;
    cClipInfoManager* mCutCopies = nullptr;
    int32_t mCopySources[MAX_CUT_BODIES];
    int32_t mCopyHandles[MAX_CUT_BODIES];
    uint32_t mCopyFrames[MAX_CUT_BODIES] = {};
    int32_t mPatchedDraws = 0;
    bool mLoggedPatched = false;
    const tZombieRenderRecord* mMainRecords = nullptr;
    int32_t mMainCount = 0;
    int32_t mLoggedCount = 0;
};
