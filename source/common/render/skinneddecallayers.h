// The skinned decal layers: each stained character or zombie gets up to seven small layer textures in
// its texture space. The frame's queued projections are rendered into them, and the model's draw then
// blends them over its surface, holding five seconds after the last hit and fading over the next five.
#pragma once

#include <cstdint>
#include <vector>

#include "library/renderlib/common/drawstate.h"
#include "library/systemlib/common/math.h"
#include "source/common/render/decalmanager.h"

// What the layer drawer asks of a stained model: which layers it has, and the draws of one layer in its
// texture space (into the current target) and over its surface (with the current layer texture).
class cDecalLayerModel {
public:
    virtual ~cDecalLayerModel() = default;
    virtual bool HasLayer(int32_t layer) const = 0;
    virtual void DrawLayerInTextureSpace(int32_t layer) = 0;
    virtual void DrawLayerOverSurface(int32_t layer) = 0;
    virtual void FinishLayers() = 0;
};

class cModel;
class cAnimationPoseBuffer;

// A character's model drawn through the layers: layer i is the meshes of the part-table rows of layer i
// (the zombies' seven), drawn in texture space and over the surface with the model's layer passes; the
// finish draws the meshes of no layer as usual. With a single layer every mesh belongs to it (an
// attachment drawn at full opacity).
class cModelDecalLayers : public cDecalLayerModel {
public:
    cModelDecalLayers(cModel& model, const cAnimationPoseBuffer* pose, int32_t passType, int32_t onlyLayer = -1);
    bool HasLayer(int32_t layer) const override {
        return layer >= 0 && layer < cSkinnedDecalProjector::NUM_LAYERS && GetLayerMeshes(layer) != 0;
    }
    void DrawLayerInTextureSpace(int32_t layer) override;
    void DrawLayerOverSurface(int32_t layer) override;
    void FinishLayers() override;
    uint64_t GetLayerMeshes(int32_t layer) const {
        Sort();
        return mMeshes[layer];
    }
    uint64_t GetRestMeshes() const {
        Sort();
        return mRest;
    }

private:
    // The meshes are sorted into layers when first asked: an unstained model never is.
    void Sort() const;

    cModel& mModel;
    const cAnimationPoseBuffer* mPose;
    int32_t mPassType;
    int32_t mOnlyLayer;
    mutable bool mSorted = false;
    mutable uint64_t mMeshes[cSkinnedDecalProjector::NUM_LAYERS] = {};
    mutable uint64_t mRest = 0;
};

// One layer drawn over a model's surface: its texture and blend factor.
struct tSkinnedLayerDraw {
    int32_t mLayer = -1;
    int32_t mTexture = -1;
    COORD4 mBlend;
};

// One layer rendered from the frame's projections: its target, whether it was cleared, the factor its
// previous content was copied in with (none when cleared in direct mode), and the projections drawn.
struct tSkinnedLayerRender {
    int32_t mTarget = -1;
    int32_t mLayer = -1;
    bool mCleared = false;
    bool mCopied = false;
    float mCopyFactor = 0.0f;
    int32_t mProjections = 0;
};

class cSkinnedDecalLayers {
public:
    static constexpr int32_t NUM_LAYERS = cSkinnedDecalProjector::NUM_LAYERS;
    static constexpr int32_t NUM_TARGETS = cSkinnedDecalProjector::NUM_TARGETS;
    static constexpr int32_t FIRST_RENDER_TARGET = 27;
    static constexpr int32_t LAYER_SIDES[NUM_LAYERS] = {32, 128, 64, 64, 64, 64, 64};
    static constexpr int32_t MAX_SIDE = 2048;
    static constexpr float HOLD_SECONDS = 5.0f;
    static constexpr float FADE_RATE = 0.2f;
    // The render targets' format code of A8R8G8B8 (an index of the format table, not the device value).
    static constexpr int32_t TEXTURE_FORMAT = 0;
    // The stencil settings of both faces with the stencil test off.
    static constexpr cDrawState LAYER_DRAW_STATE{0, 0, 0, 0, 7, 0, 255, 255, 0, 0, 0, 0, 7, 0, 255, 255};

    // A layer's side times a scale setting above 0, held to 1..MAX_SIDE (logged when held).
    static int32_t ScaledSide(int32_t side, float scale);
    // A model's stains: full for five seconds after its last hit, gone five seconds later.
    static float Fade(float time, float lastHit);
    // The render target of a layer of a frame's render-target slot.
    static int32_t RenderTargetOf(int32_t renderTargetSlot, int32_t layer) {
        return FIRST_RENDER_TARGET + NUM_LAYERS * renderTargetSlot + layer;
    }

    // The 6 x 7 layer textures, sized by "SkinnedDecalingRTScaleU/V".
    void Create(cSkinnedDecalProjector& projector, float scaleU, float scaleV);
    void Release(cSkinnedDecalProjector& projector);
    // A device reset: every slot is given up (model, last hit, layers reset).
    void DeviceReset(cSkinnedDecalProjector& projector);

    // Draws a model's layers for its slot (-1: an empty slot, whose layers show nothing but the face
    // decal when asked) at the time; a slot with a render-target slot and projections for the model this
    // frame renders them first.
    void DrawModelLayers(cSkinnedDecalProjector& projector, int32_t slot, const void* modelKey,
                         cDecalLayerModel& model, bool direct, bool faceDecal, float time,
                         const int32_t* worldTextures);
    // The frame's projections of the model rendered into the slot's layers, the old content kept at x
    // over the layer's last level.
    void RenderProjections(cSkinnedDecalProjector& projector, int32_t slot, const void* modelKey,
                           cDecalLayerModel& model, int32_t renderTargetSlot, float x, bool direct);

    const std::vector<tSkinnedLayerDraw>& GetDraws() const { return mDraws; }
    const std::vector<tSkinnedLayerRender>& GetRenders() const { return mRenders; }
    void ClearLog() {
        mDraws.clear();
        mRenders.clear();
    }

private:
    void RenderLayer(cSkinnedDecalProjector& projector, int32_t slot, const void* modelKey, cDecalLayerModel& model,
                     int32_t renderTargetSlot, int32_t layer, float v, bool direct);

    int32_t mWidths[NUM_LAYERS] = {};
    int32_t mHeights[NUM_LAYERS] = {};
    int32_t mScratch = -1;  // packed mode's shared target
    std::vector<tSkinnedLayerDraw> mDraws;
    std::vector<tSkinnedLayerRender> mRenders;
    int32_t mModelDraws = 0;
    bool mLoggedFace = false;
};
