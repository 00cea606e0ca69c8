/*
 * Bakes a frame's queued decal projections into small textures per model and layer, then blends
 * those textures over the model as it is drawn. Control comes in through the callback given to the
 * zombie renderer or through DrawThroughFrameLayers, and both reach DrawModelLayers by way of the
 * manager in gZombieLayerManager. There the projections are rendered first, the surface layers
 * second and the meshes of no layer last. The model side is abstract: one adapter wraps a draw
 * callback, the other sorts a model's meshes into bit masks. BindZombieLayers must run before the
 * frame's draws, and UnbindFrameLayers must run before a bound manager goes away.
 */
#include "source/common/render/skinneddecallayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modeldecallayer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/core/config.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/shaderconstantvariationmap.h"
#include "source/common/render/zombierenderer.h"

namespace {

// The sampler the model's surface draw reads its layer texture from, and the texture state of the
// projections' decal texture.
constexpr int32_t LAYER_SAMPLER = 3;
constexpr int32_t PROJECTION_SAMPLER = 0;
constexpr int32_t PROJECTION_TEXTURE_STATE = 2;
constexpr uint32_t COPY_DRAW_STATE_A = 0xF100u;
// Viewport 0 of each layer target has two camera records.
constexpr int32_t LAYER_CAMERA_RECORDS = 2;
constexpr uint32_t COPY_DRAW_STATE_B = 119u;
// The samplers the layer passes read by name: the layer texture over the surface, the projection's
// decal texture in texture space. A layered model's strips name them as dynamic textures.
uint32_t LayerTextureHash() {
    // Hashed on the first call and kept, since the name is needed again for each layer drawn.
    static const uint32_t hash = HashTextCrc(DECAL_LAYER_TEXTURE_SAMPLER);
    return hash;
}
uint32_t ProjectionTextureHash() {
    static const uint32_t hash = HashTextCrc(DECAL_LAYER_PROJECTION_SAMPLER);
    return hash;
}

// One named texture for the draws until the matching pop.
void PushNamedTexture(cSubmitRender* render, uint32_t nameHash, int32_t texture) {
    // PopNamedTexture makes the same test, so a push skipped for want of a renderer or builder is
    // matched by a skipped pop.
    cDynamicTextureSetBuilder* builder = render ? render->GetDynamicTextureSetBuilder() : nullptr;
    if (!builder) return;
    builder->Begin();
    builder->Add(nameHash, texture);
    builder->PushHandle(builder->Build());
}

// The handle popped is the one PushNamedTexture pushed, so calls must nest strictly; the handle is
// then handed back to the builder for release.
void PopNamedTexture(cSubmitRender* render) {
    if (cDynamicTextureSetBuilder* builder = render ? render->GetDynamicTextureSetBuilder() : nullptr)
        builder->AddRelease(builder->PopHandle());
}

// A full-screen quad of the named shader over the current target.
void DrawFullScreenQuad(const char* shader, uint32_t drawStateA, uint32_t drawStateB) {
    const uint32_t id = cSubmitRender::Instance().FindShaderDefinition(shader);
    // A missing shader or quad draws nothing and reports nothing, so the target keeps what it held
    // before.
    if (id != 0 && cGFX::mFullScreenPoly >= 0)
        cGFX::DrawStream0(cGFX::mFullScreenPoly, PRIM_TRIANGLE_STRIP, 0, 4, id, 0, drawStateA, drawStateB);
}

// A zombie through its draw callback: every layer is there, drawn unlit in texture space, lit over its
// surface, and the rest of the body once more at the end.
class cZombieLayerModel : public cDecalLayerModel {
public:
    explicit cZombieLayerModel(cZombieDecalDrawCallback& callback) : mCallback(callback) {}
    bool HasLayer(int32_t layer) const override { return mCallback.HasLayer(layer); }
    void DrawLayerInTextureSpace(int32_t layer) override { mCallback.DrawLayer(layer, true); }
    void DrawLayerOverSurface(int32_t layer) override { mCallback.DrawLayer(layer, false); }
    void FinishLayers() override { mCallback.DrawRest(); }

private:
    // Borrowed: the adapter lives on the stack of DrawZombieLayers and must not outlast that call.
    cZombieDecalDrawCallback& mCallback;
};

// The manager whose layers the zombie renderer draws through this frame.
cDecalManager* gZombieLayerManager = nullptr;

// The slot table is ignored because the live targets are read from the bound manager instead. With
// no manager bound, the callback's closing draw is still made.
void DrawZombieLayers(const tZombieDecalProjector& /*slots*/, int32_t slot, cZombieDecalDrawCallback& callback,
                      bool faceDecal) {
    cZombieLayerModel model(callback);
    cDecalManager* manager = gZombieLayerManager;
    if (!manager) {
        model.FinishLayers();
        return;
    }
    // The key is the pointer that queued projections are matched against in RenderLayer. A slot
    // out of range, such as -1, must not index the targets and gets a null key.
    const void* key = slot >= 0 && slot < cSkinnedDecalProjector::NUM_TARGETS
                          ? manager->GetProjector().GetTarget(slot).mModel
                          : nullptr;
    manager->DrawLayers(slot, key, model, true, faceDecal);
}

}  // namespace

// Models and hit times are copied into the renderer's table, not shared with it, so this has to
// run again once the projector's slots have changed. The manager is stored as a bare pointer and
// is not owned.
void cDecalManager::BindZombieLayers(cZombieRenderer* renderer) {
    if (!renderer || !mZombieSlots || !mLayers) return;
    for (int32_t n = 0; n < cSkinnedDecalProjector::NUM_TARGETS; ++n) {
        mZombieSlots->mTargets[n].mModel = mProjector.GetTarget(n).mModel;
        mZombieSlots->mTargets[n].mHitTime = mProjector.GetTarget(n).mLastHit;
    }
    gZombieLayerManager = this;
    renderer->SetDecalLayers(mZombieSlots, DrawZombieLayers, mTime);
}

// Finds the slot whose stains still matter for a model, or -1 for a null key, an unknown model or
// one hit too long ago.
int32_t cDecalManager::FindLayerSlot(const void* modelKey) const {
    if (modelKey == nullptr) return -1;
    for (int32_t slot = 0; slot < cSkinnedDecalProjector::NUM_TARGETS; ++slot) {
        const cSkinnedDecalProjector::tTarget& target = mProjector.GetTarget(slot);
        // The limit works out at ten seconds after the hit. At time 20 a hit at 12 gives 20 - 17 =
        // 3 and goes on to the comparison, while a hit at 9 gives 6 and stops. The break ends the
        // whole search, which relies on the slots being ordered with the latest hit first.
        if (mTime - (target.mLastHit + cSkinnedDecalLayers::HOLD_SECONDS) > cSkinnedDecalLayers::HOLD_SECONDS) break;
        if (target.mModel == modelKey) return slot;
    }
    return -1;
}

// True means the layers and the remaining meshes have been drawn. On false nothing was drawn, and
// the caller still has the model to draw. This path uses direct mode and no face decal.
bool cDecalManager::DrawThroughFrameLayers(const void* modelKey, cDecalLayerModel& model) {
    cDecalManager* manager = gZombieLayerManager;
    if (!manager || !manager->mLayers) return false;
    const int32_t slot = manager->FindLayerSlot(modelKey);
    if (slot < 0) return false;
    manager->DrawLayers(slot, modelKey, model, true, false);
    return true;
}

// The comparison lets one manager be torn down without unbinding another that has been bound
// since.
void cDecalManager::UnbindFrameLayers(const cDecalManager* manager) {
    if (gZombieLayerManager == manager) gZombieLayerManager = nullptr;
}

cModelDecalLayers::cModelDecalLayers(cModel& model, const cAnimationPoseBuffer* pose, int32_t passType,
                                     int32_t onlyLayer)
    : mModel(model), mPose(pose), mPassType(passType), mOnlyLayer(onlyLayer) {}

// Fills the masks once and keeps them for the life of the object, so a later change to the model's
// meshes is not noticed. It is const with mutable results so that the const getters can trigger
// it.
void cModelDecalLayers::Sort() const {
    if (mSorted) return;
    mSorted = true;
    const cModel& model = mModel;
    const int32_t onlyLayer = mOnlyLayer;
    const int32_t meshes = std::min(model.GetNumMeshes(), 64);
    // One bit stands for one mesh: 3 meshes give (1 << 3) - 1 = 7. The count of 64 is handled
    // apart because shifting a 64-bit value by 64 is undefined.
    const uint64_t all = meshes >= 64 ? ~0ull : (uint64_t{1} << meshes) - 1;
    uint64_t layered = 0;
    for (int32_t layer = 0; layer < cSkinnedDecalProjector::NUM_LAYERS; ++layer) {
        // With a single layer chosen, that layer takes the full mask and the others stay empty,
        // which also leaves nothing in the rest.
        if (onlyLayer >= 0)
            mMeshes[layer] = layer == onlyLayer ? all : 0;
        else
            mMeshes[layer] = GetDecalLayerMeshes(model, GetZombiePartTable(), NUM_ZOMBIE_PART_ROWS,
                                                       cZombieDecalDrawCallback::LAYER_ROWS[layer]) &
                             ~layered;
        // Claimed meshes are masked out of later layers, so the lowest layer wins. A mesh listed
        // in the rows of both layer 0 and layer 3 is drawn in layer 0 and not twice.
        layered |= mMeshes[layer];
    }
    // With 5 meshes (mask 31) and meshes 0 to 2 claimed (mask 7), the rest is 24, meshes 3 and 4.
    mRest = all & ~layered;
}

void cModelDecalLayers::DrawLayerInTextureSpace(int32_t layer) {
    // HasLayer both checks the index and runs the sort, so it has to come before mMeshes is read
    // directly.
    if (!HasLayer(layer)) return;
    // The stains are baked at full strength; the model's fade applies over the surface only.
    const float fade = mModel.mFade;
    mModel.mFade = 1.0f;
    DrawDecalLayer(mModel, mPose, mMeshes[layer], DECAL_LAYER_TEXTURE_SPACE_PASS, mPassType);
    mModel.mFade = fade;
}

void cModelDecalLayers::DrawLayerOverSurface(int32_t layer) {
    if (HasLayer(layer)) DrawDecalLayer(mModel, mPose, mMeshes[layer], DECAL_LAYER_SURFACE_PASS, mPassType);
}

void cModelDecalLayers::FinishLayers() {
    // GetRestMeshes is called for its sort as well as its value; mRest is not filled before that.
    if (GetRestMeshes() != 0) DrawDecalLayer(mModel, mPose, mRest, -1, mPassType);
}

// Without a layer drawer the model still gets its finishing draw, and its layers are passed over.
void cDecalManager::DrawLayers(int32_t slot, const void* modelKey, cDecalLayerModel& model, bool direct,
                               bool faceDecal) {
    if (!mLayers) {
        model.FinishLayers();
        return;
    }
    mLayers->DrawModelLayers(mProjector, slot, modelKey, model, direct, faceDecal, mTime, mWorldTextures);
}

int32_t cSkinnedDecalLayers::ScaledSide(int32_t side, float scale) {
    // Written as a negated test so that NaN is caught along with zero and negative scales; all of
    // them leave the side unscaled.
    if (!(scale > 0.0f)) return side;
    // An infinite scale is turned into a value just past the limit, so it takes the same held path
    // as any oversized one. The product is taken in double, where it cannot overflow.
    const double scaled = std::isfinite(scale) ? static_cast<double>(side) * scale : static_cast<double>(MAX_SIDE) + 1;
    // The scales are start-up settings: a side past what a target can be is held, and said.
    if (scaled < 1.0 || scaled > MAX_SIDE) {
        dbLog("[DECAL] a skinned decal layer side of %d scaled by %g is held to 1..%d\n", side,
              static_cast<double>(scale), MAX_SIDE);
        // A side of 32 scaled by 0.01 gives 0.32 and is held to 1; 128 scaled by 20 gives 2560 and
        // is held to 2048. Sides within the range are cut down to a whole number.
        return scaled < 1.0 ? 1 : MAX_SIDE;
    }
    return static_cast<int32_t>(scaled);
}

float cSkinnedDecalLayers::Fade(float time, float lastHit) {
    // For a hit at 10, time 12 gives 1.6, clamped to 1; time 17.5 gives 1 - 2.5 * 0.2 = 0.5; time
    // 20 gives 0.
    const float f = 1.0f - (time - (lastHit + HOLD_SECONDS)) * FADE_RATE;
    // The finite test comes first because clamp would pass NaN through; such times count as fully
    // faded.
    return std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f);
}

// The sizes are worked out even when there is no render object, and just the textures are left
// uncreated.
void cSkinnedDecalLayers::Create(cSkinnedDecalProjector& projector, float scaleU, float scaleV) {
    for (int32_t layer = 0; layer < NUM_LAYERS; ++layer) {
        mWidths[layer] = ScaledSide(LAYER_SIDES[layer], scaleU);
        mHeights[layer] = ScaledSide(LAYER_SIDES[layer], scaleV);
    }
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t slot = 0; slot < NUM_TARGETS; ++slot)
        for (int32_t layer = 0; layer < NUM_LAYERS; ++layer) {
            tSkinnedDecalLayer& entry = projector.GetTarget(slot).mLayers[layer];
            // A layer that already has a texture keeps it at its existing size, so a repeated call
            // creates just what is absent.
            if (entry.mTexture < 0)
                entry.mTexture = render.CreateRenderTarget(mWidths[layer], mHeights[layer], TEXTURE_FORMAT, 0, 0, 0);
        }
    // The scratch takes the size of layer 1, the largest entry of LAYER_SIDES, because the layers
    // of packed mode share it one after another.
    if (mScratch < 0) mScratch = render.CreateRenderTarget(mWidths[1], mHeights[1], TEXTURE_FORMAT, 0, 0, 0);
}

void cSkinnedDecalLayers::Release(cSkinnedDecalProjector& projector) {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t slot = 0; slot < NUM_TARGETS; ++slot)
        for (tSkinnedDecalLayer& layer : projector.GetTarget(slot).mLayers)
            if (layer.mTexture >= 0) render.ReleaseRenderTargetTexture(&layer.mTexture);
    if (mScratch >= 0) render.ReleaseRenderTargetTexture(&mScratch);
}

// Just the projector's record is given up here; the sizes and the scratch handle of this class
// stay as they are.
void cSkinnedDecalLayers::DeviceReset(cSkinnedDecalProjector& projector) { projector.Reset(); }

// Draws one model completely, in an order that matters: bake, surface layers, finish. Without a
// render object the model calls and the records in mDraws and mRenders are still made. The base
// draw state set at the top stays in force until after FinishLayers.
void cSkinnedDecalLayers::DrawModelLayers(cSkinnedDecalProjector& projector, int32_t slot, const void* modelKey,
                                          cDecalLayerModel& model, bool direct, bool faceDecal, float time,
                                          const int32_t* worldTextures) {
    ++mModelDraws;
    const bool device = RenderObjectExists();
    cSubmitRender* render = device ? &cSubmitRender::Instance() : nullptr;
    if (render) {
        render->SetBaseDrawState(LAYER_DRAW_STATE.mWords[0], LAYER_DRAW_STATE.mWords[1], LAYER_DRAW_STATE.mWords[2]);
    }
    // An empty slot: seven layers without texture, every reset flag set, hit time 0, colour 0.
    cSkinnedDecalProjector::tTarget empty;
    empty.mColour = COORD4(0.0f, 0.0f, 0.0f, 0.0f);
    for (tSkinnedDecalLayer& layer : empty.mLayers) layer = tSkinnedDecalLayer();
    // Falling back to a local target gives a model without a slot the same path through the code,
    // and writes to it cannot reach the projector.
    cSkinnedDecalProjector::tTarget& target =
        slot >= 0 && slot < NUM_TARGETS ? projector.GetTarget(slot) : empty;
    float f = Fade(time, target.mLastHit);
    const bool baked = slot >= 0 && target.mRenderTarget >= 0 && projector.HasProjectionFor(modelKey);
    if (baked) {
        // The old stains are kept at what they showed before this frame's hit stamped a new time.
        RenderProjections(projector, slot, modelKey, model, target.mRenderTarget, Fade(time, target.mBakeFrom),
                          direct);
        // The bake has already scaled the old stains down, and the new ones are at full strength.
        // Old stains last hit 7.5 seconds before go in with x = 0.5, so fading the whole texture
        // again here would dim them twice.
        f = 1.0f;
    }
    // The surface pass is chosen by the draw tag; the previous tag is back after the layers.
    const uint32_t savedTag = render ? render->GetDrawSubmitSettings().mDrawTag : 0u;
    if (render) render->SetDrawTag(static_cast<uint32_t>(DECAL_LAYER_SURFACE_PASS));
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const int32_t faceType = gConfig.CustomZombieFaceDecalType;
    // A face decal type outside the table shows no face decal.
    const bool face = faceDecal && GetDecalTypeInfo(faceType) != nullptr;
    for (int32_t layer = 0; layer < NUM_LAYERS; ++layer) {
        if (!model.HasLayer(layer)) continue;
        tSkinnedLayerDraw draw;
        draw.mLayer = layer;
        // The face decal takes the place of layer 0's own stains for this draw, with the
        // configured colour and alpha, and does not fade with time.
        if (face && layer == 0) {
            draw.mTexture = worldTextures ? worldTextures[faceType] : -1;
            draw.mBlend = COORD4(gConfig.CustomZombieFaceDecalRed, gConfig.CustomZombieFaceDecalGreen,
                                 gConfig.CustomZombieFaceDecalBlue, gConfig.CustomZombieFaceDecalAlpha);
        } else {
            const tSkinnedDecalLayer& entry = target.mLayers[layer];
            draw.mTexture = entry.mTexture;
            // In direct mode the projection colour went into the texture at the bake, so the blend
            // stays white. In packed mode it was left out there and is applied here.
            const COORD4 colour = direct ? COORD4(1.0f, 1.0f, 1.0f, 1.0f) : target.mColour;
            // A layer not rendered since its reset has no valid content, so its alpha is 0. It is
            // still drawn, because FinishLayers of cModelDecalLayers leaves out meshes that belong
            // to a layer, and skipping it would leave a hole in the body.
            draw.mBlend = COORD4(colour.x, colour.y, colour.z, entry.mReset ? 0.0f : f);
        }
        mDraws.push_back(draw);
        if (face && layer == 0 && !mLoggedFace) {
            dbLog("[DECAL] layers: a head layer drawn with the face decal of type %d (texture %d)\n", faceType,
                  draw.mTexture);
            mLoggedFace = true;
        }
        if (render) render->SetTexture(LAYER_SAMPLER, draw.mTexture);
        PushNamedTexture(render, LayerTextureHash(), draw.mTexture);
        // The result is remembered so that a failed push is not followed by a pop that would take
        // off someone else's factor.
        const bool pushed = constants && constants->PushBlendFactor(draw.mBlend);
        model.DrawLayerOverSurface(layer);
        if (pushed) constants->PopBlendFactor();
        PopNamedTexture(render);
    }
    if (render) {
        render->SetTexture(LAYER_SAMPLER, -1);
        render->SetDrawTag(savedTag);
    }
    // Comes after the tag is restored, so the remaining meshes are drawn under the caller's tag
    // and not as a surface layer.
    model.FinishLayers();
    if (render) render->ResetBaseDrawState();
    if (baked) {
        int32_t layers = 0;
        for (int32_t layer = 0; layer < NUM_LAYERS; ++layer) layers += model.HasLayer(layer) ? 1 : 0;
        dbLog("[DECAL] layers: slot %d drawn over its model's surface: %d layers at alpha %.2f\n", slot, layers,
              static_cast<double>(f));
    }
}

// Bakes the model's projections into each layer it has, then restores the target, viewport and
// draw tag that were current on entry.
void cSkinnedDecalLayers::RenderProjections(cSkinnedDecalProjector& projector, int32_t slot, const void* modelKey,
                                            cDecalLayerModel& model, int32_t renderTargetSlot, float x, bool direct) {
    if (slot < 0 || slot >= NUM_TARGETS) return;
    cSubmitRender* render = RenderObjectExists() ? &cSubmitRender::Instance() : nullptr;
    int32_t savedTarget = -1, savedViewport = 0;
    const uint32_t savedTag = render ? render->GetDrawSubmitSettings().mDrawTag : 0u;
    if (render) {
        render->SetDrawTag(static_cast<uint32_t>(DECAL_LAYER_TEXTURE_SPACE_PASS));
        savedTarget = render->GetCurrentRenderTargetNumber();
        savedViewport = render->GetCurrentViewportNumber();
    }
    cSkinnedDecalProjector::tTarget& target = projector.GetTarget(slot);
    // mRenders may already hold entries from other models, so the log below starts at this index.
    const size_t first = mRenders.size();
    for (int32_t layer = 0; layer < NUM_LAYERS; ++layer) {
        if (!model.HasLayer(layer)) continue;
        tSkinnedDecalLayer& entry = target.mLayers[layer];
        // What the layer holds was drawn at its last level; kept now at x, it is scaled by x over that.
        const float v = entry.mFadeLevel != 0.0f ? x / entry.mFadeLevel : 0.0f;
        entry.mFadeLevel = x;
        RenderLayer(projector, slot, modelKey, model, renderTargetSlot, layer, v, direct);
    }
    if (render) {
        if (savedTarget >= 0) render->SetCurrentRenderTarget(savedTarget, savedViewport);
        render->SetDrawTag(savedTag);
    }
    for (size_t n = first; n < mRenders.size(); ++n)
        dbLog("[DECAL] layers: slot %d layer %d rendered into target %d: %d projections, %s\n", slot,
              mRenders[n].mLayer, mRenders[n].mTarget, mRenders[n].mProjections,
              mRenders[n].mCleared ? "cleared" : "kept");
}

// Renders one layer in fixed steps: bind and clear the target, copy in the old stains, draw the
// model once per matching projection and, in packed mode, pack the scratch into the layer texture.
void cSkinnedDecalLayers::RenderLayer(cSkinnedDecalProjector& projector, int32_t slot, const void* modelKey,
                                      cDecalLayerModel& model, int32_t renderTargetSlot, int32_t layer, float v,
                                      bool direct) {
    tSkinnedDecalLayer& entry = projector.GetTarget(slot).mLayers[layer];
    tSkinnedLayerRender record;
    record.mLayer = layer;
    // Each render-target slot owns a run of seven targets: slot 2, layer 3 is 27 + 7 * 2 + 3 = 44.
    // Models baked in the same frame need different slots, or their targets would coincide.
    record.mTarget = RenderTargetOf(renderTargetSlot, layer);
    // Packed mode clears every time because the shared scratch still holds the layer rendered
    // before.
    record.mCleared = entry.mReset != 0 || !direct;
    cSubmitRender* render = RenderObjectExists() ? &cSubmitRender::Instance() : nullptr;
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (render) {
        // The current camera goes with the layer's target (read before the target changes): the model's
        // matrices and the projections are in its world.
        MATRIX44 cameraProjection, cameraView;
        if (const MATRIX44* matrix = render->GetProjectionMatrix()) cameraProjection = *matrix;
        if (const MATRIX44* matrix = render->GetViewMatrix()) cameraView = *matrix;
        for (int32_t camera = 0; camera < LAYER_CAMERA_RECORDS; ++camera)
            render->SetCameraRecord(record.mTarget, 0, camera, cameraProjection, cameraView);
        // Written each frame while the draw thread may still hold the last one: the submit table only,
        // as the post-process passes do.
        render->SetRenderTargetInfo(record.mTarget, 0, direct ? entry.mTexture : mScratch, true);
        render->SetCurrentRenderTarget(record.mTarget, 0);
        if (record.mCleared) render->AddClearNode(true, true, false, COORD4(0.0f, 0.0f, 0.0f, 0.0f));
    }
    if (!entry.mReset) {
        // The layer's old stains first, faded to what they showed.
        record.mCopied = true;
        record.mCopyFactor = v;
        if (render) {
            const bool pushed = constants && constants->PushColorBlendFactor(v, v, v, v);
            render->SetTexture(0, entry.mTexture);
            DrawFullScreenQuad(direct ? "Textured" : "UnpackFromGB", COPY_DRAW_STATE_A, COPY_DRAW_STATE_B);
            if (pushed) constants->PopColorBlendFactor();
        }
    }
    // From here the layer counts as having content: DrawModelLayers shows it at more than zero
    // alpha, and the next bake copies it. This holds even if no projection below matches, since a
    // layer that was reset has just been cleared.
    entry.mReset = 0;
    for (int32_t n = 0; n < projector.GetQueueCount(); ++n) {
        const cSkinnedDecalProjector::tProjection& projection = projector.GetProjection(n);
        // The queue is shared by all models. A match is drawn into every layer the model has,
        // without testing which layers it touches.
        if (projection.mModel != modelKey) continue;
        ++record.mProjections;
        if (render) {
            render->SetTexture(PROJECTION_SAMPLER, projection.mTexture);
            render->SetTextureState(PROJECTION_SAMPLER, PROJECTION_TEXTURE_STATE);
        }
        PushNamedTexture(render, ProjectionTextureHash(), projection.mTexture);
        const bool matrix = constants && constants->PushDecalProjectionMatrix(projection.mProjection);
        const bool colour = constants && direct && constants->PushDiffuseColour2(projection.mColour);
        model.DrawLayerInTextureSpace(layer);
        // The pushes are undone in reverse order, each one just where it succeeded, so the next
        // projection starts from the same constants.
        if (colour) constants->PopDiffuseColour2();
        if (matrix) constants->ReleaseSet(constants->Pop(SCSID_DECAL_PROJECTION_MATRIX));
        PopNamedTexture(render);
    }
    if (!direct && render) {
        // Packed: the scratch goes into the layer texture.
        render->SetRenderTargetInfo(record.mTarget, 0, entry.mTexture, true);
        render->SetTexture(0, mScratch);
        DrawFullScreenQuad("PackToGB", COPY_DRAW_STATE_A, COPY_DRAW_STATE_B);
    }
    // Stored last, once the projection count is final; RenderProjections reads it for its log.
    mRenders.push_back(record);
}
