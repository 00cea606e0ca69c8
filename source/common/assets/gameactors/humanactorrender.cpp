// How a human actor gets onto the screen: once a render frame it prepares its model instance, pose
// and skinning; then it draws into each view it is visible in, with its held props, and into the
// velocity pass with the previous transforms the motion blur needs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/renderutilities.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/materialvariants.h"
#include "source/common/assets/level.h"
#include "source/common/core/config.h"
#include "source/common/render/decalmanager.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/skinneddecallayers.h"

tActorModelRequest gActorModelRequest = nullptr;
tActorSlotUsage gActorSlotUsage = nullptr;

namespace {

// The mesh groups in bit order.
constexpr const char* MESH_GROUP_PATTERNS[cHumanActor::NUM_MESH_GROUPS] = {
    "geo_chefhat*,geo_hat*,geo_hoody*,geo_bandana*",
    "geo_head*",
    "geo_chefcoat*,geo_shirt*,geo_chest*,geo_torso*,geo_jacket*",
    "geo_apron*,geo_vest*",
    "geo_rarm*,geo_rglove*,geo_rhand",
    "geo_larm*,geo_lglove*,geo_lhand*",
    "geo_pants*,geo_rleg*,geo_lleg*,geo_legs*,geo_skirt*,geo_sheriffpants*",
    "*",
};

// One comma-separated item against a name: up to a '*' the name must begin with it; without one the
// name must be the item.
bool ItemMatches(const char* item, size_t length, const char* name) {
    const char* star = static_cast<const char*>(std::memchr(item, '*', length));
    if (star != nullptr) return std::strncmp(item, name, static_cast<size_t>(star - item)) == 0;
    return std::strlen(name) == length && std::strncmp(item, name, length) == 0;
}

bool PatternMatches(const char* pattern, const char* name) {
    for (const char* item = pattern;;) {
        const char* comma = std::strchr(item, ',');
        const size_t length = comma != nullptr ? static_cast<size_t>(comma - item) : std::strlen(item);
        if (ItemMatches(item, length, name)) return true;
        if (comma == nullptr) return false;
        item = comma + 1;
    }
}

// The hold slot a held prop is in gives the bone it hangs from; -1 for a prop in none.
int32_t HoldBoneOf(const cActorStatusInfo& status, const cDynamicProp* prop) {
    static constexpr int32_t HOLD_BONES[cActorStatusInfo::NUM_HOLD_SLOTS] = {BONE_LEFT_HAND_PROP, BONE_RIGHT_HAND_PROP,
                                                                           BONE_HEAD, BONE_PROP_PELVIS};
    for (int32_t slot = 0; slot < cActorStatusInfo::NUM_HOLD_SLOTS; ++slot)
        if (status.mHoldSlots[slot].Get() == prop) return HOLD_BONES[slot];
    return -1;
}

constexpr uint32_t PROP_NEVER_DRAWN = 0x100000;

}  // namespace

uint32_t cHumanActor::GetMeshGroupMask(const char* meshName) {
    if (meshName == nullptr) return 0;
    uint32_t mask = 0;
    for (int32_t group = 0; group < NUM_MESH_GROUPS; ++group)
        if (PatternMatches(MESH_GROUP_PATTERNS[group], meshName)) mask |= 1u << group;
    return mask;
}

int32_t cHumanActor::GetPassKind() const {
    // By the actor's class: a player slot draws before a user player takes it.
    if (IsPlayer()) return IsLocalPlayer() ? 4 : 8;
    if (dynamic_cast<const cNPCActor*>(this) != nullptr) return 16;
    return 0;
}

int32_t cHumanActor::GetCostumeColourSlot(bool arenaOrMode5) const {
    if (mRenderKind != ROLE_PLAYER) return -1;
    // The settings index four-slot tables: a value outside 0..3 is no slot.
    const auto slot = [](int32_t value) { return value >= 0 && value <= 3 ? value : -1; };
    const int32_t nth = slot(gConfig.use_nth_uniform);
    if (arenaOrMode5) {
        const int32_t player = GetPlayerIndex();
        if (player < 0 || player > 3) return -1;
        // Player 0 and the nth player trade slots.
        if (nth >= 0 && player == 0) return nth;
        if (nth >= 0 && player == nth) return 0;
        return player;
    }
    if (gConfig.override_player_patch_table) return nth;
    if (gConfig.superride_player_patch_table) return slot(gConfig.use_nth_uniform_for_host);
    return -1;
}

void cHumanActor::EasePoseOffset(MATRIX44& root) {
    if (!mPoseOffsetActive) return;
    mPoseOffset = mPoseOffset + (mPoseOffsetTarget - mPoseOffset) * POSE_OFFSET_EASE;
    MATRIX44 moved;
    MATRIX44::Multiply(MATRIX44::MakeTranslation(mPoseOffset), root, moved);
    root = moved;
    const bool zeroTarget = mPoseOffsetTarget.x == 0.0f && mPoseOffsetTarget.y == 0.0f && mPoseOffsetTarget.z == 0.0f;
    if (mPoseOffset.LengthSquared() < POSE_OFFSET_STOP_SQUARED && zeroTarget) mPoseOffsetActive = false;
    // A caller keeps the offset by setting its target again every frame.
    mPoseOffsetTarget = COORD3(0.0f, 0.0f, 0.0f);
}

void cHumanActor::PreRender(void* renderContext) {
    cGameActor::PreRender(renderContext);
    if (renderContext != nullptr) PrepareRender(*static_cast<const tActorView*>(renderContext));
}

bool cHumanActor::PrepareRender(const tActorView& view) {
    if (mPreparedThisFrame && view.mFrameNumber == mPreparedFrame) return true;
    mPreparedThisFrame = false;
    if (gConfig.hide_actors_in_vehicle && (mStatusInfo.mRiddenProp != nullptr || mStatusInfo.mVehicle != nullptr)) return false;
    if (view.mKind == tActorView::OBJECT_VIEW_KIND && !view.HasSubject(this)) return false;
    if (!mRenderPosition.IsValid()) mRenderPosition = COORD3(0.0f, 0.0f, 0.0f);
    if (mRenderHidden) return false;
    const float radius = VISIBILITY_RADIUS_SCALE * mRenderScale.y;
    const bool visible = mUseStoredPose || view.mFrustum == nullptr ||
                         view.mFrustum->IsSphereVisible(mRenderPosition, radius) ||
                         view.mFrustum->IsSphereVisible(mRenderPosition + COORD3(0.0f, 2.0f * radius - 1.0f, 0.0f),
                                                        radius);
    if (!visible) return false;
    mPreparedThisFrame = true;
    mPreparedFrame = view.mFrameNumber;

    if (mModelPending) {
        mModelApplyPending = true;
        mModel = nullptr;
        if (mRole == 0) {
            mModelPending = mModelApplyPending = false;
            return false;
        }
        bool pending = false;
        mModel = gActorModelRequest != nullptr ? gActorModelRequest(this, &pending) : nullptr;
        if (mModel != nullptr) {
            // The mesh groups go with the instance: a draw's pass mask leaves its groups out.
            for (int32_t mesh = 0; mesh < mModel->GetNumMeshEntries(); ++mesh) {
                const tModelMesh* record = mModel->GetMesh(mesh);
                tMeshInstanceEntry* entry = mModel->GetMeshEntry(mesh);
                if (record == nullptr || entry == nullptr) continue;
                entry->mFlags = (entry->mFlags & ~tMeshInstanceEntry::PASS_MASK) |
                                (GetMeshGroupMask(record->mName) & tMeshInstanceEntry::PASS_MASK);
            }
        }
        mModelPending = mModel == nullptr && pending;
    }
    if (mModelApplyPending && mModel != nullptr) mModelApplyPending = false;

    MATRIX44 root = GetWorldRootMatrix();
    if (view.IsMain()) EasePoseOffset(root);
    // The follow camera's requests hold for this frame only.
    if (mCameraOffsetSet) {
        MATRIX44 moved;
        MATRIX44::Multiply(MATRIX44::MakeTranslation(mCameraOffset), root, moved);
        root = moved;
    }
    mHiddenFromCameraThisFrame = mHiddenFromCamera;
    mCameraOffset = COORD3(0.0f, 0.0f, 0.0f);
    mCameraOffsetSet = false;
    mHiddenFromCamera = false;
    RenderPose(nullptr, root);
    // The pose skins the model with the skeleton's inverse bind pose.
    const cModel* skeleton = mPoseBuffer != nullptr ? mPoseBuffer->GetModel() : nullptr;
    const COORD4* palette = mModel != nullptr && skeleton != nullptr
                                ? mPoseBuffer->BuildSkinningMatrices(skeleton->GetNodeMatrices(), mModel)
                                : nullptr;
    if (mUseBoneTextures && palette != nullptr) {
        // Three rows (48 bytes) a bone into the texture of this frame.
        tActorInstanceData data;
        data.mTexture = mBoneTextures[mBoneTextureIndex & 1];
        data.mCount = mPoseBuffer->GetNumSkinningMatrices();
        data.mData = palette;
        (void)CopyInstanceDataToTexture(data);
    }
    mInMainView = view.IsMain();
    LookUpLighting();
    return true;
}

void cHumanActor::LookUpLighting() {
    const cLevel* level = cLevel::Instance();
    const cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
    if (lights == nullptr) return;
    const float box[6] = {mRenderPosition.x - mRenderScale.x, mRenderPosition.y - mRenderScale.y,
                          mRenderPosition.z - mRenderScale.z, mRenderPosition.x + mRenderScale.x,
                          mRenderPosition.y + mRenderScale.y, mRenderPosition.z + mRenderScale.z};
    int32_t cells[6];
    for (int32_t i = 0; i < 6; ++i) cells[i] = static_cast<int32_t>(std::floor(box[i] / LIGHT_GRID));
    const bool sameCells = std::equal(cells, cells + 6, mLightCells);
    if (!(mLightStamp == level->GetLightingStamp() && sameCells && lights->CheckLightList(mLightCount, mLightIds))) {
        int32_t ids[MAX_DRAW_LIGHTS] = {-1, -1, -1};
        int32_t probe = -1;
        mLightCount = std::clamp(level->SelectLights(box, ids, MAX_DRAW_LIGHTS, &probe), 0, MAX_DRAW_LIGHTS);
        std::copy(ids, ids + MAX_DRAW_LIGHTS, mLightIds);
        std::copy(cells, cells + 6, mLightCells);
        mLightStamp = level->GetLightingStamp();
        mLightProbe = probe;
        if (probe != -1) mLightBlend.SetTarget(probe, ReadTimer());
    }
    mLightBlend.Update(*lights, ReadTimer());
}

int32_t cHumanActor::GetLightSets(int32_t (&sets)[MAX_DRAW_LIGHTS]) const {
    const cLevel* level = cLevel::Instance();
    const cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < mLightCount && i < MAX_DRAW_LIGHTS; ++i)
        sets[count++] = lights != nullptr ? lights->GetLightConstantSet(0, mLightIds[i]) : -1;
    return count;
}

void cGameActor::BeginDraw(const int32_t* lightSets, int32_t count, const MATRIX44 (&shMatrices)[3]) {
    // A draw left open (a caller that never closed it) is closed first, so the stack stays balanced.
    if (mDrawOpen) EndDraw();
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetShaderContextFlag(lightSets != nullptr && count > 0 ? 1u : 0u);
    // The actor bit is the shader context's bit 14, which the actor draw owns.
    render.GetDrawSubmitSettings().mShaderContextBit14 = true;
    // A light's set stays the light's: it is pushed and popped, never released here. A refused push is
    // not counted, so that the closing step pops no set of someone else.
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    mDrawLightsPushed = 0;
    for (int32_t i = 0; stack != nullptr && lightSets != nullptr && i < count && i < MAX_DRAW_LIGHTS; ++i) {
        if (lightSets[i] == -1) continue;
        if (PushedOnto(stack, [&] { stack->Push(lightSets[i], SCSID_GAME_ACTOR); })) ++mDrawLightsPushed;
    }
    // The manager records its pushes, refused or not, so its pop always follows its push.
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    mDrawLocalSHPushed = constants != nullptr;
    if (constants != nullptr) (void)constants->PushLocalSHMatrices(shMatrices[0], shMatrices[1], shMatrices[2]);
    mDrawOpen = true;
}

void cGameActor::EndDraw() {
    cSubmitRender& render = cSubmitRender::Instance();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (mDrawLocalSHPushed && constants != nullptr) constants->PopLocalSHMatrices();
    mDrawLocalSHPushed = false;
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    for (; mDrawLightsPushed > 0; --mDrawLightsPushed)
        if (stack != nullptr) (void)stack->Pop(SCSID_GAME_ACTOR);
    mDrawLightsPushed = 0;
    render.SetShaderContextFlag(0u);
    render.GetDrawSubmitSettings().mShaderContextBit14 = false;
    render.ResetBaseDrawState();
    mDrawOpen = false;
}

uint32_t cHumanActor::PreparePasses(const tActorView* views, int32_t count) {
    mPassMask = 0;
    if (views == nullptr || mRenderHidden) return 0;
    if (gConfig.hide_actors_in_vehicle && (mStatusInfo.mRiddenProp != nullptr || mStatusInfo.mVehicle != nullptr)) return 0;
    if (GetPassKind() == 0) return 0;
    const float radius = VISIBILITY_RADIUS_SCALE * mRenderScale.y;
    for (int32_t i = 0; i < count; ++i) {
        const tActorView& view = views[i];
        if (view.mNumber < 0 || view.mNumber >= 32) continue;
        const bool in = view.mKind == tActorView::OBJECT_VIEW_KIND
                            ? view.HasSubject(this)
                            : view.mFrustum == nullptr || view.mFrustum->IsSphereVisible(mRenderPosition, radius);
        // A plain view leaves out an actor hidden in passes, or carried by one.
        const cGameActor* carrier = mStatusInfo.mPartner.Get();
        const auto* carrierHuman = dynamic_cast<const cHumanActor*>(carrier);
        if (view.mKind == 0 && (mHiddenInPasses || (carrierHuman != nullptr && carrierHuman->mHiddenInPasses)))
            continue;
        if (in) mPassMask |= 1u << view.mNumber;
    }
    return mPassMask;
}

int32_t cHumanActor::DrawIntoView(const tActorView& view) {
    if (view.mKind == tActorView::OBJECT_VIEW_KIND && !view.HasSubject(this)) return 0;
    if (!mPreparedThisFrame || view.mFrameNumber != mPreparedFrame) return 0;
    if (mUseBoneTextures) mBoneTextureIndex = static_cast<int32_t>(view.mFrameNumber % 2);
    if (view.mNumber >= 0 && view.mNumber < 32 && (mPassMask & (1u << view.mNumber)) == 0) return 0;
    const float opacity = view.IsMain() ? mOpacity : 1.0f;
    if (view.IsMain() && (opacity <= 0.0f || mHiddenFromCameraThisFrame)) return 0;
    const bool riding = mStatusInfo.mRiddenProp != nullptr || mStatusInfo.mVehicle != nullptr;
    if (riding && mOpacity <= 1e-5f) return 0;
    // The skeleton and bone-remap debug drawings replace the model.
    if (gConfig.player_render_mode != 0) return 0;
    int32_t draws = 0;
    int32_t sets[MAX_DRAW_LIGHTS];
    const int32_t lights = GetLightSets(sets);
    const cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    const int32_t depth = stack != nullptr ? stack->GetDepth() : 0;
    const bool firstBody = mModelDraws == 0 && mModel != nullptr && mPoseBuffer != nullptr;
    BeginDraw(sets, lights, mLightBlend.mCurrent.mMatrices);
    const int32_t pushed = GetDrawLightsPushed();
    if (mModel != nullptr && mPoseBuffer != nullptr) {
        cSubmitRender& render = cSubmitRender::Instance();
        const cDrawState stencil(1, STENCIL_KEEP, STENCIL_KEEP, STENCIL_OPERATION, STENCIL_COMPARE, STENCIL_REFERENCE,
                                 STENCIL_READ_MASK, STENCIL_WRITE_MASK, 0, STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP,
                                 STENCIL_COMPARE, STENCIL_REFERENCE, STENCIL_READ_MASK, STENCIL_WRITE_MASK);
        render.SetBaseDrawState(stencil.mWords[0], stencil.mWords[1], stencil.mWords[2]);
        mLastDrawMode = opacity < 1.0f ? DRAW_MODE_FADING : DRAW_MODE_OPAQUE;
        mModel->mFade = opacity;
        // In the main view a stained body draws through its decal layers while its stains last.
        cModelDecalLayers layers(*mModel, mPoseBuffer, mLastDrawMode);
        if (view.IsMain() && cDecalManager::DrawThroughFrameLayers(static_cast<const cGameActor*>(this), layers))
            render.SetBaseDrawState(stencil.mWords[0], stencil.mWords[1], stencil.mWords[2]);  // the layers reset it
        else
            mModel->Draw(mPoseBuffer, 0, false, 0, 0, false, 0, mLastDrawMode, 0);
        ++draws;
    }
    draws += DrawHeldProps(view, false);
    if (view.IsMain()) {
        for (const int32_t index : {MAIN_ANIM_CONTROLLER, UPPER_BODY_ANIM_CONTROLLER})
            if (cAnimStateController* controller = GetAnimController(index)) controller->DrawStateObjects();
    }
    EndDraw();
    if (firstBody) {
        // The actor's first body draw says what lit it and whether the closing step took it all back.
        const int32_t after = stack != nullptr ? stack->GetDepth() : 0;
        dbLog("[ACTOR] Actor 0x%08x first draws with %d of %d lights; the constant set stack is %s at depth %d\n",
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)), pushed, mLightCount,
              after == depth ? "back" : "NOT back", after);
    }
    mModelDraws += draws;
    return draws;
}

void cHumanActor::RenderSecondPass(void* renderContext) {
    cGameActor::RenderSecondPass(renderContext);
    if (renderContext == nullptr) return;
    const tActorView& view = *static_cast<const tActorView*>(renderContext);
    if (!mPreparedThisFrame || view.mFrameNumber != mPreparedFrame || IsRemote()) return;
    // The model drawing reads the switches while the actor draws for the velocity pass.
    gVelocitySkinningMode = true;
    gVelocityMatrixMode = true;
    if (mModel != nullptr && mPoseBuffer != nullptr) {
        mLastDrawMode = DRAW_MODE_VELOCITY;
        mModel->Draw(mPoseBuffer, 0, false, 0, 0, false, 0, DRAW_MODE_VELOCITY, 0);
        ++mModelDraws;
    }
    mModelDraws += DrawHeldProps(view, true);
    gVelocitySkinningMode = false;
    gVelocityMatrixMode = false;
    mPrevViewMatrix = view.mCamera;
}

int32_t cHumanActor::GetAttachmentDecalLayer(int32_t key) {
    static constexpr int32_t LAYERS[] = {0, 3, 1, 2, 4, 5, 6};
    return key >= 0 && key < static_cast<int32_t>(std::size(LAYERS)) ? LAYERS[key] : -1;
}

bool cHumanActor::GetHeldPropMatrix(const cDynamicProp* prop, MATRIX44& out) const {
    if (prop == nullptr) return false;
    const int32_t bone = HoldBoneOf(mStatusInfo, prop);
    // Without its hold locator the prop's origin goes on the bone: the locator's stand-in, the prop's own
    // world matrix, would turn each placing into the next one's grip.
    const MATRIX44 grip = prop->HasHoldLocator() ? const_cast<cDynamicProp*>(prop)->GetHoldGripMatrix() : MATRIX44{};
    return bone >= 0 && GetHeldPropNodeMatrix(bone, grip, out);
}

int32_t cHumanActor::DrawHeldProps(const tActorView& view, bool velocityPass) {
    int32_t draws = 0;
    for (int32_t k = 0; k < NUM_ATTACH_SLOTS; ++k) {
        const tActorAttachments::tEntry& entry = mStatusInfo.mAttachments.mEntries[k];
        cDynamicProp* prop = entry.mKind == tActorAttachments::KIND_PROP ? entry.mProp.Get() : nullptr;
        if (prop == nullptr) {
            mPrevAttachValid[k] = false;
            continue;
        }
        if (mUseStoredPose && !IsCinematicPlaying()) continue;
        if (prop->CheckFlag2(PROP_NEVER_DRAWN)) {
            // Seeded again when it is drawn next.
            mPrevAttachValid[k] = false;
            continue;
        }
        if (!DrawsHeldProp(prop)) continue;
        // The bone the prop hangs from; a bone the skeleton lacks leaves the prop undrawn.
        MATRIX44 attach;
        if (!GetHeldPropMatrix(prop, attach)) continue;
        cModel* model = prop->mModelInstance;
        if (!mPrevAttachValid[k]) {
            mPrevAttachRoots[k] = attach;
            const int32_t bones = model != nullptr ? std::min(model->GetNumNodes(), MAX_PREV_ATTACH_BONES) : 0;
            const cAnimationPoseBuffer* pose = model != nullptr ? model->GetPoseBuffer() : nullptr;
            for (int32_t b = 0; b < bones; ++b) {
                const MATRIX44* node = pose != nullptr ? pose->GetMatrix(b) : nullptr;
                if (node != nullptr) MATRIX44::Multiply(attach, *node, mPrevAttachBones[k][b]);
            }
            mPrevAttachValid[k] = true;
        }
        const bool translucent = view.IsMain() && mOpacity < 1.0f;
        // The translucent main draw goes twice (modes 0 then 2); the velocity pass draws in mode 1.
        const int32_t modes[2] = {velocityPass ? DRAW_MODE_VELOCITY : (translucent ? 0 : 5), 2};
        const int32_t count = translucent && !velocityPass ? 2 : 1;
        for (int32_t j = 0; j < count; ++j) {
            if (!prop->RenderAttached(attach, modes[j])) continue;
            ++draws;
            if (model == nullptr) continue;
            model->UpdatePose(model->mWorldMatrix, true);
            // In the main view a held prop on a stained actor draws through its key's layer, at full
            // opacity, while the actor's stains last.
            const int32_t layer = GetAttachmentDecalLayer(k);
            bool layered = false;
            if (view.IsMain() && !velocityPass && layer >= 0) {
                const float fade = model->mFade;
                model->mFade = 1.0f;
                cModelDecalLayers layers(*model, model->GetPoseBuffer(), modes[j], layer);
                layered = cDecalManager::DrawThroughFrameLayers(static_cast<const cGameActor*>(this), layers);
                model->mFade = fade;
            }
            const uint32_t seen =
                layered ? 1u : model->Draw(model->GetPoseBuffer(), 0, false, 0, 0, false, 0, modes[j], 0);
            if (!mHeldDrawSaid[k] && view.IsMain()) {
                mHeldDrawSaid[k] = true;
                dbLog("[ACTOR] Actor 0x%08x draws its held %s (attachment %d, layer %d, pass type %d): %s\n",
                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)), prop->GetName(), k, layer, modes[j],
                      layered ? "through its decal layer" : seen != 0 ? "in view" : "outside the view");
            }
        }
        if (velocityPass && model != nullptr) {
            // This draw's transforms become the previous ones, at most 32 bones of them.
            mPrevAttachRoots[k] = attach;
            mPrevAttachPaletteSize[k] = std::min(model->GetNumNodes(), MAX_PREV_ATTACH_BONES);
        }
    }
    return draws;
}
