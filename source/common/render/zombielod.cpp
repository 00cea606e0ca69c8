// A detail level's drawing: each zombie of the level's slice faded near the camera, marked burning or
// bloody, and then either gathered into the level's skinned-instance draws (one, or one per effect
// group at the coarsest level) or drawn singly through the same bulk renderer; zombified survivors
// draw through their character models.
#include <cmath>
#include <cstring>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/zombierenderer.h"

namespace {

constexpr int32_t PLAIN_VIEW_KIND = 0;
// Both the mask for the light index and the value that means no light: an index of -1 masked with
// it gives 0xFFF again.
constexpr int32_t NO_LIGHT = 0xFFF;
// The character model's draw flags: fading, and the flag every survivor draw carries.
constexpr int32_t SURVIVOR_FADING = 1;
constexpr int32_t SURVIVOR_DRAW_FLAGS = 2;

// Linear from [a, b] onto [low, high], held to the output range.
float Remap(float value, float a, float b, float low, float high) {
    // An input range of no width gives the high end and avoids the division by zero. Remap(1.5, 1,
    // 3, 0.2, 1) has t = 0.25 and returns 0.4.
    const float t = b != a ? (value - a) / (b - a) : 1.0f;
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return low + (high - low) * clamped;
}

cProtoLightManager* LevelLights() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLightManager() : nullptr;
}

}  // namespace

// Returns false for a zombie too close to be drawn at all. Otherwise it may lower the fade passed
// in but does not raise it, so a zombie that is already fading keeps the smaller value. Each
// zombie inside the fading range uses up one of the MAX_FADED places, which is why the call
// changes the object. Once they are used up, later zombies keep their own fade, while the
// too-close test still applies to them.
bool tZombieNearFade::Apply(const COORD3& position, bool lowLying, float* fade) {
    if (!mApplies) return true;
    const COORD3 offset(position.x - mCamera.x, position.y - mCamera.y, position.z - mCamera.z);
    if (lowLying) {
        if (mAiming) return true;
        const float height = mCamera.y - position.y;
        // Low-lying zombies are treated here while the camera is near their height. The negated
        // comparison also lets a height that is not a number leave the fade unchanged.
        if (!(height < LOW_CAMERA_HEIGHT)) return true;
        const float length = std::sqrt(mDirection.x * mDirection.x + mDirection.z * mDirection.z);
        // A camera that looks straight up or down has no horizontal direction to measure along, so
        // the zombie is drawn as it is.
        if (!(length > 0.0f) || !std::isfinite(length)) return true;
        // The distance is taken along the ground, so the camera's pitch does not alter it.
        const float d = (offset.x * mDirection.x + offset.z * mDirection.z) / length;
        if (d < LOW_START) return false;
        if (mFaded < MAX_FADED && d < LOW_END) {
            ++mFaded;
            // Two ramps are combined: the camera's height sets the lowest opacity, and the
            // distance runs from there up to 1. With a minimum of 0, a height halfway through its
            // range gives a floor of 0.5, and a distance halfway through its own then gives 0.75.
            // At the top of the height range the floor is 1 and nothing fades.
            const float floor = Remap(height, LOW_HEIGHT_START, LOW_HEIGHT_END, mMinimum, 1.0f);
            const float value = Remap(d, LOW_START, LOW_END, floor, 1.0f);
            if (value < *fade) *fade = value;
        }
        return true;
    }
    const float depth = offset.x * mDirection.x + offset.y * mDirection.y + offset.z * mDirection.z;
    const float start = Start(), end = End();
    if (depth < start) return false;
    if (mFaded < MAX_FADED && depth < end) {
        ++mFaded;
        // With a minimum of 0, a zombie halfway between start and end gets a fade of 0.5.
        const float value = Remap(depth, start, end, mMinimum, 1.0f);
        if (value < *fade) *fade = value;
    }
    return true;
}

// A flag without a strength behind it counts as no effect, and burning wins over bloody when a
// zombie has both. The higher number is drawn earlier.
int32_t cZombieRenderer::EffectGroup(const tZombieRenderInfo& info) {
    if ((info.mFlags & tZombieRenderInfo::FLAG_BURNING) != 0 && info.mFireIntensity > 0.0f) return 2;
    if ((info.mFlags & tZombieRenderInfo::FLAG_BLOODY) != 0 && info.mBloodAmount > 0) return 1;
    return 0;
}

// The order in which a slice has to be sorted for DrawLod. The effect group comes first, so a
// burning zombie of set 5 precedes a plain one of set 0; DrawLod cuts its batch by group counts
// alone and relies on this. Within a group and set, zombies without a clip come before those with
// one. Both entries must have an info. Two equal entries give false either way round, as a sort
// requires.
bool cZombieRenderer::BatchesBefore(const tZombieRenderListEntry& a, const tZombieRenderListEntry& b) {
    const tZombieRenderInfo& x = *a.mInfo;
    const tZombieRenderInfo& y = *b.mInfo;
    const int32_t gx = EffectGroup(x), gy = EffectGroup(y);
    if (gx != gy) return gx > gy;
    if (x.mSet != y.mSet) return x.mSet < y.mSet;
    if ((x.mClipHandle >= 0) != (y.mClipHandle >= 0)) return x.mClipHandle < 0;
    if (x.mVariation != y.mVariation) return x.mVariation > y.mVariation;
    if (x.mViewMask != y.mViewMask) return x.mViewMask > y.mViewMask;
    if (x.mLightIndex != y.mLightIndex) return x.mLightIndex > y.mLightIndex;
    return a.mKey > b.mKey;
}

tZombieNearFade cZombieRenderer::NearFadeOf(const cRenderView& view) const {
    tZombieNearFade fade;
    // GetCamera is not a const method, hence the cast; the camera is just read here.
    const cCameraRecord& camera = const_cast<cRenderView&>(view).GetCamera();
    fade.mCamera = camera.mPosition;
    const COORD3 look = camera.mLook;
    const float length = look.Length();
    // A look vector of zero or non-finite length falls back to +z, so the depths computed from the
    // direction stay finite.
    fade.mDirection = length > 0.0f && std::isfinite(length) ? look * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    // The values kept for a renderer without a scene are the starting point; with a scene, each of
    // them is replaced below.
    bool cinematic = mExclusiveWithoutScene;
    fade.mAiming = mAimingWithoutScene;
    fade.mAimKind = mAimKindWithoutScene;
    fade.mWide = mWideWithoutScene;
    if (mScene != nullptr) {
        const cCinematicManager* cinematics = mScene->GetCinematicManager();
        cinematic =
            cinematics != nullptr && const_cast<cCinematicManager*>(cinematics)->GetCurrentCinematic() != nullptr;
        const cAIManager* ai = mScene->GetAIManager();
        fade.mAiming = ai != nullptr && ai->IsWeaponAimActive();
        // The cast gives null if the member is absent or of another type, and the aim kind is then
        // 0.
        const cWeaponManager* weapons =
            ai != nullptr ? dynamic_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
        fade.mAimKind = weapons != nullptr ? weapons->GetAim().mReticleType : 0;
        // The player's status keeps no flag that widens the fade yet: the fade stays narrow.
        fade.mWide = false;
    }
    // The fade is limited to views of the plain kind, so other kinds, such as the shadow cascades,
    // draw the near zombies unfaded.
    fade.mApplies = view.GetKind() == PLAIN_VIEW_KIND && gConfig.zombie_disable_camera_transparency == 0 && !cinematic;
    // The debug minimum opacities, one while aiming and one otherwise, are 0 unless set.
    fade.mMinimum = 0.0f;
    return fade;
}

// Gives the zombie's skinning matrices, three rows for each, in memory that lasts the frame, and
// their number in bones. Null with a count of 0 means that the zombie cannot be drawn at this
// level.
const COORD4* cZombieRenderer::RenderPoseOf(int32_t lod, const tZombieRenderInfo& info, int32_t* bones) {
    *bones = 0;
    cAnimationPoseBuffer* pose = info.mPoseBuffer;
    if (pose == nullptr || info.mSet < 0 || info.mSet >= NUM_SETS || mSets[info.mSet] == nullptr) return nullptr;
    // The mask holds the level between 0 and 3, so the index cannot leave that range.
    cModel* instance = mSets[info.mSet]->mLods[lod & 3].mInstance;
    if (instance == nullptr) return nullptr;
    // A zombie posed on its set's rig draws its own pose; one without a pose of as many bones draws the
    // model in its bind pose at its world matrix.
    const COORD4* rows = nullptr;
    int32_t count = 0;
    const cAnimationPoseBuffer* built = nullptr;
    // The bone counts must agree because the matrices are built against this model's nodes, one
    // for each bone.
    if (pose->GetNumBones() > 0 && pose->GetNumBones() == instance->GetNumNodes()) {
        ++mPosedDraws;
        // The zombies that share a pose skin it once a draw: the rows are the same for all of them.
        for (int32_t n = 0; n < mNumSharedPoseRows; ++n) {
            const tSharedPoseRows& shared = mSharedPoseRows[n];
            // Pose and set are enough as a key: DrawLod empties the list at its start, so the
            // entries in it belong to one level and one draw.
            if (shared.mPose != pose || shared.mSet != info.mSet) continue;
            *bones = shared.mCount;
            return shared.mRows;
        }
        rows = pose->BuildSkinningMatrices(instance->GetNodeMatrices(), instance->GetModel());
        count = pose->GetNumSkinningMatrices();
        built = pose;
    } else if (cAnimationPoseBuffer* own = instance->GetPoseBuffer()) {
        // All zombies that take this branch for the same set and level share the instance's single
        // pose buffer, and each one overwrites it with its own world matrix. Their rows therefore
        // have to be kept apart and are not entered in the shared list.
        instance->UpdatePose(info.mWorld != nullptr ? *info.mWorld : MATRIX44(), true);
        rows = own->BuildSkinningMatrices(instance->GetNodeMatrices(), instance->GetModel());
        count = own->GetNumSkinningMatrices();
        built = own;
    }
    if (rows == nullptr || count <= 0) return nullptr;
    // The draw thread reads the rows after this frame's poses move on. Rows built into frame memory
    // already last the frame (the next build takes a new block); an array the pose keeps across frames
    // is copied into frame memory.
    const bool frameRows = !built->OwnsSkinningMatrices() && built->GetExternalSkinningMatrices() == nullptr;
    const COORD4* kept = frameRows ? rows : CopyRows(rows, count);
    if (kept == nullptr) return nullptr;
    // Rows built from the zombie's own pose are shared, bind-pose rows are not. A full list costs
    // a rebuild for later zombies with the same pose but does not change what is drawn.
    if (built == pose && mNumSharedPoseRows < SHARED_POSE_ROWS)
        mSharedPoseRows[mNumSharedPoseRows++] = tSharedPoseRows{pose, info.mSet, kept, count};
    *bones = count;
    return kept;
}

// The count is in matrices, not rows: 40 matrices copy 120 COORD4s. The copy belongs to the
// frame's memory, so no caller frees it; null means that the memory ran out.
const COORD4* cZombieRenderer::CopyRows(const COORD4* rows, int32_t count) {
    COORD4* copy = cSubmitRender::Instance().AllocateCOORD4s(3 * count);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, rows, sizeof(COORD4) * 3 * static_cast<size_t>(count));
    return copy;
}

// Takes the slice in the order of BatchesBefore and returns the number of zombies drawn. Each
// zombie is either submitted at once or added to mSkinned, and the collected ones go out after the
// loop. The actor ambient and the light set pushed at the start stay in force for both.
int32_t cZombieRenderer::DrawLod(int32_t lod, const tZombieRenderListEntry* slice, int32_t count, cRenderView& view) {
    // Cleared before the early returns, so the counts of an earlier call are not taken for this
    // one's.
    mLastBatched = mLastSingles = 0;
    mLastGroups[0] = mLastGroups[1] = mLastGroups[2] = 0;
    if (!RenderObjectExists() || slice == nullptr || count <= 0 || lod < 0 || lod >= NUM_LODS) return 0;
    // The instance arrays hold INSTANCE_POOL_SIZE entries and the loop adds at most one per
    // zombie, so this limit keeps the writes inside them.
    if (count > INSTANCE_POOL_SIZE) {
        dbAssert(false && "A memory stomp would have occurred");
        count = INSTANCE_POOL_SIZE;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    const bool depthOnly = render.GetPassStateByte(0) != 0;
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    cProtoLightManager* lights = LevelLights();
    bool ambientPushed = false;
    bool lightSetPushed = false;
    // The ambient and the light set need both managers. The two flags remember what was pushed, so
    // that exactly that is taken off at the end.
    if (constants != nullptr && lights != nullptr) {
        const tSHContext& context = lights->GetSHContext(0);
        COORD4 ambient = lights->GetViewAngleAmbient(context.mMatrices[0], context.mMatrices[1], context.mMatrices[2]);
        ambient.w = AMBIENT_STRENGTH;
        constants->PushActorAmbient(ambient);
        ambientPushed = true;
        lightSetPushed = cProtoLightManager::PushLightManager(lights->GetLocalSHSet());
    }
    cBulkRenderer* bulk = mLodRenderers[lod];
    // The shared rows belong to one level's model and to this frame's memory, so each call starts
    // with an empty list.
    mNumSharedPoseRows = 0;
    // One fade object serves the whole slice: its limit on faded zombies applies to the call, and
    // the places go to the zombies that come first.
    tZombieNearFade fade = NearFadeOf(view);
    const bool mainView = view.GetViewNumber() == MAIN_VIEW;
    const bool byInstance = gConfig.ForceRenderZombiesByInstance != 0;
    int32_t batched = 0, burning = 0, bloody = 0, drawn = 0;
    for (int32_t n = 0; n < count; ++n) {
        tZombieRenderInfo* info = slice[n].mInfo;
        if (info == nullptr) continue;
        tZombieInstanceRecord record;
        record.mWorld = info->mWorld;
        record.mSet = info->mSet;
        record.mVariation = info->mVariation;
        record.mPartMask = info->mPartMask;
        record.mFade = info->mFade;
        record.mClipHandle = info->mClipHandle;
        record.mViewMask = info->mViewMask;
        const bool lowLying = (info->mFlags & tZombieRenderInfo::FLAG_LOW_PROFILE) != 0 &&
                              info->mClassKind == tZombieNearFade::LOW_PROFILE_KIND;
        // The fade works on the record's copy and leaves the render info as it was, so another
        // view of the same zombie starts from the unchanged value.
        if (!fade.Apply(info->mPosition, lowLying, &record.mFade)) continue;
        const bool survivor = info->mSet >= FIRST_SURVIVOR_SET;
        if (info->mPoseBuffer == nullptr) continue;
        // Survivors are posed against their own character model in DrawSurvivorZombie and need no
        // rows from the set's rig.
        if (!survivor) {
            record.mRenderPose = RenderPoseOf(lod, *info, &record.mNumBones);
            if (record.mRenderPose == nullptr) continue;
        }
        // The light index is checked before its set is read.
        const int32_t light = info->mLightIndex & NO_LIGHT;
        if (light != NO_LIGHT && lights != nullptr && lights->IsLightActive(light))
            record.mLightHandle = lights->GetLightConstantSet(0, light);
        // A depth-only pass shows no effect colour, so its zombies all count as plain and go out
        // in one run.
        const int32_t group = depthOnly ? 0 : EffectGroup(*info);
        // Depth-only passes and the coarsest level batch every zombie that is not a survivor,
        // unless the config forces single draws. At the other levels a cut, a fade below 1 or an
        // effect needs a draw of its own: a zombie at 0.6 opacity is drawn singly at level 1.
        const bool batch =
            !survivor && !byInstance &&
            (depthOnly || lod == SHADOW_LOD || (record.mClipHandle < 0 && record.mFade == 1.0f && group == 0));
        // Levels 1 and 2 push a zombie's effect for its own draw; the coarsest level counts it into its
        // group's draw, unless the zombie is drawn singly there.
        bool effectPushed = false;
        if (group != 0 && !(batch && lod == SHADOW_LOD) && constants != nullptr) {
            COORD4 colour = group == 2 ? BURNING_COLOUR : BLOODY_COLOUR;
            // The strength travels in w: a blood amount of 51 gives 0.2. Grouped draws use the
            // colour constant with its own w instead, since one value has to serve the whole
            // group.
            colour.w = group == 2 ? info->mFireIntensity : static_cast<float>(info->mBloodAmount) / 255.0f;
            constants->PushEffectParams(colour);
            effectPushed = true;
        }
        const bool faceDecal =
            gConfig.ForceCustomZombieFaceDecal != 0 || (info->mFlags & tZombieRenderInfo::FLAG_FACE_DECAL) != 0;
        // The first branch that accepts the zombie draws it, so the order matters. Decals are
        // tried before the batch because their layers need separate draws, and a zombie drawn that
        // way must not be drawn again. A cut that fails to draw falls through to the ordinary
        // single draw.
        if (survivor) {
            if (DrawSurvivorZombie(record, info->mPoseBuffer, record.mLightHandle)) ++drawn;
        } else if (mainView && lod < SHADOW_LOD &&
                   DrawWithDecals(mDecalProjector, mDecalNow, bulk, info->mZombie, record, info->mPosition,
                                  record.mLightHandle, faceDecal, record.mFade)) {
            ++mLastSingles;
            ++drawn;
        } else if (batch && bulk != nullptr) {
            dbAssert(record.mRenderPose != nullptr && "zri->mPoseBuffer->GetRenderPoseBuffer()");
            // The counts are taken where the zombie enters the batch. Counting one that was drawn
            // another way would shift the boundaries between the groups below.
            if (group == 2) ++burning;
            if (group == 1) ++bloody;
            mInstances[batched] = record;
            tBulkSkinnedInstance& instance = mSkinned[batched];
            // The array is reused from call to call, so the entry is reset first and no field
            // keeps the value of an earlier zombie.
            instance = tBulkSkinnedInstance();
            instance.mModelIndex = record.mSet;
            // A negative variation stands for none and becomes 0, as the index must not be
            // negative.
            instance.mMaterialVariant = record.mVariation > 0 ? record.mVariation : 0;
            instance.mHideMask = record.mPartMask;
            instance.mPoseMatrices = record.mRenderPose;
            instance.mConstantSet = record.mLightHandle;
            ++batched;
            ++drawn;
        } else if (record.mClipHandle >= 0 && DrawCut(*info)) {
            ++mLastSingles;
            ++drawn;
        } else if (bulk != nullptr) {
            const tBulkPatchedInstance single{record.mSet,        record.mVariation > 0 ? record.mVariation : 0,
                                              record.mPartMask,   -1,
                                              record.mRenderPose, record.mNumBones};
            const float alpha = std::isfinite(record.mFade) && record.mFade > 0.0f ? record.mFade : 1.0f;
            bulk->DrawPatches(single, info->mPosition, record.mLightHandle, mainView, alpha, false);
            ++mLastSingles;
            ++drawn;
        }
        // The zombie's render data keeps no stamp of the frame it was drawn in yet, so none is written.
        if (effectPushed) constants->PopEffectParams();
    }
    // The batched zombies go out grouped: the burning ones first, then the bloody ones, each under its
    // colour, then the rest; the order the slice was sorted in keeps each group together.
    if (batched > 0 && bulk != nullptr) {
        // With 2 burning, 3 bloody and 10 batched zombies, the runs are the entries 0-1, 2-4 and
        // 5-9. An empty group is passed over without a draw.
        const int32_t sizes[3] = {burning, bloody, batched - burning - bloody};
        const COORD4* colours[3] = {&BURNING_COLOUR, &BLOODY_COLOUR, nullptr};
        int32_t at = 0;
        for (int32_t g = 0; g < 3; ++g) {
            if (sizes[g] <= 0) continue;
            if (colours[g] != nullptr && constants != nullptr) constants->PushEffectParams(*colours[g]);
            bulk->DrawSkinnedInstances(mSkinned + at, sizes[g], false);
            if (colours[g] != nullptr && constants != nullptr) constants->PopEffectParams();
            at += sizes[g];
            ++mLodBatchDraws[lod];
        }
        mLastGroups[0] = burning;
        mLastGroups[1] = bloody;
        mLastGroups[2] = batched - burning - bloody;
    }
    mLastBatched = batched;
    // The pushes are undone in reverse order, the light set before the ambient. The ambient flag
    // is set just where constants was found to be non-null, so it needs no second check here.
    if (lightSetPushed) cProtoLightManager::PopLightManager();
    if (ambientPushed) constants->ReleaseSet(constants->Pop(SCSID_ACTOR_AMBIENT));
    return drawn;
}

// Draws through the character model of the survivor's slot. False means that the slot is not ready
// or that the render state could not be saved; in both cases nothing has been changed or drawn.
bool cZombieRenderer::DrawSurvivorZombie(const tZombieInstanceRecord& record, cAnimationPoseBuffer* pose,
                                         int32_t lightHandle) {
    const tZombieSurvivorSlot* slot = GetSurvivorSlot(record.mSet - FIRST_SURVIVOR_SET);
    if (slot == nullptr || slot->mInstance == nullptr || !slot->mReady) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    if (!render.PushRenderState()) return false;
    tDrawSubmitSettings& settings = render.GetDrawSubmitSettings();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    const bool depthOnly = render.GetPassStateByte(0) != 0;
    bool lightPushed = false;
    if (!depthOnly) {
        render.SetShaderContextFlag(lightHandle != -1 ? 1u : 0u);
        if (lightHandle != -1 && stack != nullptr) {
            const int32_t depth = stack->GetDepth();
            // Push reports the depth of the stack. If it equals the depth from before, nothing was
            // added and nothing may be popped later.
            lightPushed = stack->Push(lightHandle, SCSID_ZOMBIFIED_SURVIVOR) != depth;
        }
    }
    cModel* instance = slot->mInstance;
    // The slot's instance is shared by the zombies of that set, so the fade is written before each
    // draw.
    instance->mFade = record.mFade;
    const uint32_t tag = settings.mDrawTag;
    const bool tint = gConfig.DontTintZombiefiedSurvivorSkin == 0;
    if (tint) render.SetDrawTag(SURVIVOR_DRAW_TAG);
    const cAnimationPoseBuffer* drawPose = pose;
    // A pose with a different number of bones does not fit this model. The model is then drawn in
    // its own pose at the zombie's world matrix, or at a default matrix if the zombie has none.
    if (pose == nullptr || pose->GetNumBones() != instance->GetNumNodes()) {
        instance->UpdatePose(record.mWorld != nullptr ? *record.mWorld : MATRIX44(), true);
        drawPose = instance->GetPoseBuffer();
    } else {
        pose->BuildSkinningMatrices(instance->GetNodeMatrices(), instance->GetModel());
    }
    // A fade of 0.5 gives the flags 3, full opacity gives 2.
    const int32_t flags = (record.mFade < 1.0f ? SURVIVOR_FADING : 0) | SURVIVOR_DRAW_FLAGS;
    instance->Draw(drawPose, 0, false, flags, 0, false, 0, SURVIVOR_PASS, 0);
    // The tag is put back so that the tint does not carry over to the draws that follow.
    if (tint) render.SetDrawTag(tag);
    if (lightPushed) stack->Pop(SCSID_ZOMBIFIED_SURVIVOR);
    render.PopRenderState();
    ++mSurvivorDraws;
    return true;
}

// ---- The skinned decal layers' draw ----

uint64_t cZombieDecalDrawCallback::LayerMask(int32_t layer) const {
    // A set bit hides a row. The mask hides every body region except the layer's own and keeps
    // hidden what the zombie has already lost. For example, regions 0xF0, an own row of 0x20 and a
    // part mask of 0x01 give 0xD1. A layer the zombie does not have leaves all regions hidden.
    const uint64_t own = HasLayer(layer) ? LAYER_ROWS[layer] : 0;
    return mRecord.mPartMask | (BODY_REGION_ROWS & ~own);
}

void cZombieDecalDrawCallback::DrawLayer(int32_t layer, bool unlit) {
    if (!HasLayer(layer)) return;
    // Collects the rows drawn so far, which DrawRest then leaves out.
    mDrawn |= LAYER_ROWS[layer];
    // An unlit layer is drawn without a light set and at full opacity, whatever the zombie's own
    // fade.
    Draw(LayerMask(layer), unlit ? -1 : mLightHandle, unlit ? 1.0f : mFade);
}

// Has to follow the layers: it hides the rows they drew, so each part appears once. Called first,
// it would draw the whole zombie.
void cZombieDecalDrawCallback::DrawRest() { Draw(mRecord.mPartMask | mDrawn, mLightHandle, mFade); }

void cZombieDecalDrawCallback::Draw(uint64_t hidden, int32_t light, float fade) {
    // The mask and the count are recorded before the check, so they can be read even when there is
    // no renderer to draw with.
    mLastMask = hidden;
    ++mDraws;
    if (mBulk == nullptr || mRecord.mRenderPose == nullptr) return;
    const tBulkPatchedInstance single{
        mRecord.mSet,     mRecord.mVariation > 0 ? mRecord.mVariation : 0, hidden, -1, mRecord.mRenderPose,
        mRecord.mNumBones};
    const float alpha = std::isfinite(fade) && fade > 0.0f ? fade : 1.0f;
    mBulk->DrawPatches(single, mPosition, light, true, alpha, false);
}

// True means that the decal drawer has taken over the whole zombie and the caller must not draw it
// again. A matching hit slot comes first; the face decal is the fallback for a zombie without one.
bool cZombieRenderer::DrawWithDecals(const tZombieDecalProjector* projector, float now, cBulkRenderer* bulk,
                                     const void* model, const tZombieInstanceRecord& record, const COORD3& position,
                                     int32_t lightHandle, bool faceDecal, float fade) {
    // The scene's decal manager hands over its projector's slots and the layer drawer each frame; a
    // renderer without them (tests, a scene without decals) draws no zombie through them.
    if (projector == nullptr || mDecalDrawer == nullptr) return false;
    cZombieDecalDrawCallback callback(bulk, record, position, lightHandle, fade);
    for (int32_t slot = 0; slot < tZombieDecalProjector::NUM_TARGETS; ++slot) {
        const tZombieDecalProjector::tTarget& target = projector->mTargets[slot];
        // A slot hit more than ten seconds ago ends the search.
        if (now - (target.mHitTime + 5.0f) > 5.0f) break;
        // The null check keeps an empty slot from matching a zombie whose own pointer is null.
        if (target.mModel != nullptr && target.mModel == model) {
            mDecalDrawer(*projector, slot, callback, false);
            ++mDecalDraws;
            return true;
        }
    }
    if (!faceDecal) return false;
    // No slot belongs to this draw, so -1 is passed, and the last argument tells the drawer that
    // it is the face decal.
    mDecalDrawer(*projector, -1, callback, true);
    ++mDecalDraws;
    return true;
}
