// The small world objects: blocking volumes, dummy objects, utility objects, the safe-house gate and
// the watch.
#include "source/common/ai/environmentmanager/simpleworldobjects.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/model.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Gives placed props their small behaviours: hidden or shown meshes, one-shot animated dummies,
// spinning, burning and painted utility props, a staged gate and a watch. Each object works on the
// prop that owns it, and what it needs from effects, audio, animation or rendering goes through
// the one installed services object. Events such as a hit, a spray or a new stage only set state;
// the per-frame Update then carries spins, dummies and gate stages forward. The gate's effect
// handles and the watch marker are file-wide, so they are shared by every gate or watch alive.
cWorldObjectServices gDefaultServices;
cWorldObjectServices* gServices = &gDefaultServices;

constexpr uint32_t QUELLIX_POSTER = HashName("QuellixPoster");
constexpr uint32_t QUELLIX_COMBOSIZE_POSTER = HashName("QuellixCombosizePoster");
// mHiddenMeshes is a 64-bit mask with one bit per mesh, and a shift by 64 or more would be
// undefined.
constexpr int32_t MAX_TRACKED_MESHES = 64;

// The two sparks of the running gate; one gate stands in the safe house.
int32_t gGateEffects[2] = {-1, -1};
// Filled from the services when a watch is built or reset and cleared when one is destroyed; both
// draw passes test it.
tObjectReference gWatchMarker;

// The horizontal part of a vector, normalised; (0, 1) when it has no length.
void FlatUnit(float x, float z, float& outX, float& outZ) {
    const float length = std::sqrt(x * x + z * z);
    // Written as a negated test so that a NaN length also takes the fallback instead of being
    // divided by.
    if (!(length > 0.0f)) {
        outX = 0.0f;
        outZ = 1.0f;
        return;
    }
    outX = x / length;
    outZ = z / length;
}

// The name hash of the prop's item; 0 without one.
uint32_t ItemNameHash(const cDynamicProp& prop) { return prop.mItemDef != nullptr ? prop.mItemDef->GetNameHash() : 0; }

bool IsClothingRack(const cDynamicProp& prop) { return ItemNameHash(prop) == gClothingRackHash; }

MATRIX44 ScaledOwnerMatrix(const cDynamicProp& owner, const COORD3& scale) {
    // Without a transform there is no place or rotation to apply, so the result is the bare scale
    // at the origin.
    if (owner.mTransform == nullptr) return MATRIX44::MakeScale(scale);
    return MATRIX44::FromScaleQuatTranslation(scale, owner.mTransform->mRotation, owner.mTransform->mPosition);
}

}  // namespace

void cWorldObjectServices::OnPropBurning(cDynamicProp& prop) {
    // Each link may be missing: a prop with no scene, AI manager or prestige manager burns without
    // being tracked.
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    if (cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr)
        prestige->TrackProp(&prop);
}

void SetWorldObjectServices(cWorldObjectServices* services) {
    // Null puts the defaults back, so gServices can be used without a check. The pointer is kept,
    // not owned: the services must outlive their installation.
    gServices = services != nullptr ? services : &gDefaultServices;
}
cWorldObjectServices& GetWorldObjectServices() { return *gServices; }

void cWorldObjectServices::DestroyProp(cDynamicProp& prop) {
    // The prop is asked for by its slot, and one without an environment is left alone.
    if (cEnvironmentManager* environment = prop.GetEnvironment()) environment->RequestDestroyProp(prop.GetSlot());
}

// ---- Blocking volume ----

cBlockingVolume::cBlockingVolume(cDynamicProp* owner) : cWorldObject(owner, TYPE_ID) { mOwnerProp->ResetState(); }

cPhysicsObject* cBlockingVolume::CreatePhysicsObject(cScene* world, const char* name, int32_t index,
                                                     bool forceKeyframed) {
    if (cTransModel* model = mOwnerProp->mModelInstance) {
        const cBlockingVolumeItem* item =
            mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cBlockingVolumeItem>() : nullptr;
        // A missing item, or one of another type, counts as not visible, so the volume's meshes
        // are hidden.
        const bool visible = item != nullptr && item->mMeshVisible;
        const int32_t meshes = std::min(model->GetNumMeshes(), MAX_TRACKED_MESHES);
        for (int32_t i = 0; i < meshes; ++i) {
            // Both branches write the bit, so a mesh hidden earlier is shown again when the item
            // says so.
            if (visible)
                model->mHiddenMeshes &= ~(uint64_t{1} << i);
            else
                model->mHiddenMeshes |= uint64_t{1} << i;
        }
    }
    return cDynamicPropExtension::CreatePhysicsObject(world, name, index, forceKeyframed);
}

// ---- Dummy object ----

cDummyObject::cDummyObject(cDynamicProp* owner) : cWorldObject(owner, TYPE_ID) { mOwnerProp->ResetState(); }

void cDummyObject::Reset() {
    mOwnerProp->ResetState();
    mScale = COORD3(1.0f, 1.0f, 1.0f);
}

void cDummyObject::OnModelReady() {
    const cDummyObjectItem* item =
        mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cDummyObjectItem>() : nullptr;
    // Only an instant dummy with a transform goes on, because the flag that Update looks for lives
    // in the transform.
    if (item == nullptr || !item->mInstant || mOwnerProp->mTransform == nullptr) return;
    mOwnerProp->mTransform->mFlag |= FLAG_INSTANT;
    cTransModel* model = mOwnerProp->mModelInstance;
    const tModelAnimationPlayer* player = model != nullptr ? model->GetAnimationPlayer() : nullptr;
    // A looping animation would start again at its end, and Update waits for the player's time to
    // reach the full length.
    if (player != nullptr && player->HasAnimation()) gServices->SetAnimationLooping(*mOwnerProp, false);
}

void cDummyObject::Update(float seconds) {
    mOwnerProp->Update(seconds);
    if (mOwnerProp->mTransform == nullptr || (mOwnerProp->mTransform->mFlag & FLAG_INSTANT) == 0) return;
    cTransModel* model = mOwnerProp->mModelInstance;
    const tModelAnimationPlayer* player = model != nullptr ? model->GetAnimationPlayer() : nullptr;
    if (player == nullptr || !player->HasAnimation()) return;
    // A length not known yet (below 0) keeps the dummy.
    const float length = gServices->GetAnimationLength(*mOwnerProp);
    // With a length of 2 seconds the dummy stays at 1.9 and goes at 2.0; a length of 0 lets it go
    // at once.
    if (length < 0.0f || player->mTime < length) return;
    // Asked once: the prop goes at the frame's trim.
    mOwnerProp->mTransform->mFlag &= ~FLAG_INSTANT;
    gServices->DestroyProp(*mOwnerProp);
}

MATRIX44 cDummyObject::GetWorldMatrix() const { return ScaledOwnerMatrix(*mOwnerProp, mScale); }

// ---- Utility object ----

cUtilityObject::cUtilityObject(cDynamicProp* owner) : cWorldObject(owner, TYPE_ID) { SetDefaults(); }

void cUtilityObject::Reset() { SetDefaults(); }

void cUtilityObject::SetDefaults() {
    mOwnerProp->ResetState();
    mBurning = 0;
    mSpinAngle = 0.0f;
    mSpinSpeed = 0.0f;
    mSpare[0] = 0;
    mSpare[1] = 0;
    ApplyPosterDefaults();
}

void cUtilityObject::ApplyPosterDefaults() {
    // The hash is 0 while the prop has no item, which is the usual case when the constructor gets
    // here; SetItemDefinition calls again later.
    const uint32_t name = ItemNameHash(*mOwnerProp);
    if (name != QUELLIX_POSTER && name != QUELLIX_COMBOSIZE_POSTER) return;
    // The posters start unpainted.
    mOwnerProp->mPaint = 0.0f;
    mSpare[1] = 0;
}

const cBaseItem* cUtilityObject::SetItemDefinition(const cBaseItem* definition) {
    // The base call comes first because the poster check reads the item from the owner.
    const cBaseItem* result = cDynamicPropExtension::SetItemDefinition(definition);
    // The prop is given its item after its game object is made.
    ApplyPosterDefaults();
    return result;
}

void cUtilityObject::Update(float seconds) {
    // Spin takes no time: each update is one step of turn and decay, whatever its length.
    Spin();
    mOwnerProp->Update(seconds);
}

void cUtilityObject::Spin() {
    if (mSpinSpeed == 0.0f) return;
    // This step turns by the speed from before the decay: a speed of 100 turns 5 degrees and
    // leaves 99.
    const float speed = mSpinSpeed;
    mSpinSpeed *= SPIN_DECAY;
    // Decay alone would only creep towards zero; a speed of 1 falls to 0.99 and is cleared, after
    // one last turn of 0.05 degrees.
    if (std::fabs(mSpinSpeed) <= SPIN_STOP) mSpinSpeed = 0.0f;
    const float degrees = speed * SPIN_STEP;
    mSpinAngle += degrees;
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), degrees * DEGREES_TO_RADIANS, false);
    // A rack keeps its own rotation and turns a joint of its pose; other props turn as a whole.
    if (IsClothingRack(*mOwnerProp)) {
        cTransModel* model = mOwnerProp->mModelInstance;
        if (model == nullptr) {
            // With no model there is no joint to turn, so the spin is dropped rather than left to
            // run on.
            mSpinSpeed = 0.0f;
            return;
        }
        // The rack turns on its stand: the first animated node carries the rails.
        if (model->GetNumNodes() > 1 && model->GetJoints() != nullptr) {
            tModelPoseJoint& joint = model->GetJoints()[1];
            joint.mRotation = QUAT::Multiply(joint.mRotation, turn);
        }
    } else if (mOwnerProp->mTransform != nullptr) {
        mOwnerProp->SetRotation(QUAT::Multiply(mOwnerProp->mTransform->mRotation, turn));
    }
    // The angle is a signed sum, so turns in opposite directions cancel. At the full circle the
    // remainder is discarded: 358 plus 5 reports one turn and restarts from 0.
    if (mSpinAngle >= FULL_TURN || mSpinAngle <= -FULL_TURN) {
        mSpinAngle = 0.0f;
        gServices->OnFullTurn(*mOwnerProp);
    }
}

void cUtilityObject::Expire() {
    cDynamicPropExtension::Expire();
    cSwapPropStateBroadcastEvent swap;
    swap.Set(EXPIRED_PROP_STATE, mOwnerProp);
    GetGameObjectServices().Broadcast(*mOwnerProp, swap);
}

void cUtilityObject::Spray(const cDynamicProp&) {
    if (IsSprayCompleted()) return;
    // Negative paint counts as none, so the first spray on such a prop gives 0.05.
    mOwnerProp->mPaint = std::clamp(std::max(mOwnerProp->mPaint, 0.0f) + SPRAY_STEP, 0.0f, 1.0f);
    // Twenty steps of 0.05 sum to a hair below 1 in floats: the twentieth completes it.
    if (mOwnerProp->mPaint > 1.0f - SPRAY_STEP * 0.5f) mOwnerProp->mPaint = 1.0f;
}

void cUtilityObject::OnFireDamage() {
    cDynamicPropExtension::OnFireDamage();
    const cUtilityItem* item = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cUtilityItem>() : nullptr;
    // Fire damage may arrive repeatedly; the mBurning test keeps later hits from restarting the
    // timer or reporting the prop again.
    if (item != nullptr && item->mCanBeSetOnFire && mBurning == 0) {
        StartBurning();
        mBurning = 1;
    }
}

void cUtilityObject::StartBurning() {
    // Leaves mBurning to its callers, which test it before the call and set it afterwards.
    mOwnerProp->RestartKeyedTimer(BURNING_TIMER);
    gServices->OnPropBurning(*mOwnerProp);
}

void cUtilityObject::SetBurning(bool on) {
    // Switching off clears the timer even if nothing burns; switching on an object already burning
    // leaves its timer running.
    if (!on)
        mOwnerProp->ClearKeyedTimer(BURNING_TIMER);
    else if (mBurning == 0)
        StartBurning();
    mBurning = on ? 1 : 0;
}

void cUtilityObject::ApplyHitSpin(const COORD3& hitPoint, const COORD3& impulseDirection) {
    if (mOwnerProp->mTransform == nullptr) return;
    cTransModel* model = mOwnerProp->mModelInstance;
    if (IsClothingRack(*mOwnerProp) && model != nullptr && model->GetNumNodes() > 2) {
        // Only a hit on the rails turns a rack.
        float low1 = 0.0f, high1 = 0.0f, low2 = 0.0f, high2 = 0.0f;
        // If either node has no bounds the hit is ignored, since its height can't be judged. Racks
        // of two nodes or fewer skip this test and take hits at any height.
        if (!gServices->GetNodeHeightBounds(*mOwnerProp, 1, low1, high1) ||
            !gServices->GetNodeHeightBounds(*mOwnerProp, 2, low2, high2))
            return;
        // The two nodes' spans are joined: with 0.5 to 1.0 and 1.2 to 1.8, a hit at 1.1 still
        // counts.
        if (hitPoint.y < std::min(low1, low2) || hitPoint.y > std::max(high1, high2)) return;
    }
    float nx = 0.0f, nz = 0.0f, ox = 0.0f, oz = 0.0f;
    FlatUnit(impulseDirection.x, impulseDirection.z, nx, nz);
    const COORD3& position = mOwnerProp->mTransform->mPosition;
    FlatUnit(position.x - hitPoint.x, position.z - hitPoint.z, ox, oz);
    // The cross product of push and arm gives the direction and strength. A push straight through
    // the centre adds 0; a push along +z at a point on the +x side has the arm (-1, 0) and adds
    // -40. Both vectors are unit length, so neither distance nor force matters. Hits add up until
    // the clamp at 720.
    mSpinSpeed = std::clamp(mSpinSpeed + HIT_SPIN * (nz * ox - nx * oz), -MAX_SPIN, MAX_SPIN);
}

// ---- Safe-house gate ----

const COORD3 cSafehouseGate::EFFECT_POINTS[2] = {COORD3(2.639f, 1.879f, 5.896f), COORD3(2.639f, 1.897f, 14.082f)};

cSafehouseGate::cSafehouseGate(cDynamicProp* owner) : cWorldObject(owner, TYPE_ID) { SetDefaults(); }

void cSafehouseGate::Reset() { SetDefaults(); }

void cSafehouseGate::SetDefaults() {
    mOwnerProp->ResetState();
    mGateStage = IDLE_STAGE;
    mStageTime = 0.0f;
    mStageRunning = 0;
    mGateValue = -1;
    mGateFloats[0] = 0.75f;
    mGateFloats[1] = 1.5f;
    mGateFloats[2] = 2.0f;
}

void cSafehouseGate::StopEffects() {
    for (int32_t& effect : gGateEffects) {
        // The handle is set back to -1 after the stop, so a second call does nothing.
        if (effect != -1) gServices->StopEffect(effect);
        effect = -1;
    }
}

// Stages 1 to 4 run the animation and sparks, and Update ends them after their time. IDLE_STAGE
// (5) starts nothing and only plays the final sound.
void cSafehouseGate::SetGateStage(int32_t stage) {
    mGateStage = stage;
    if (stage >= 1 && stage <= LAST_RUNNING_STAGE) {
        // Stage 1 rewinds and starts the animation; later stages resume it from where the previous
        // one was paused.
        if (stage == 1) {
            cTransModel* model = mOwnerProp->mModelInstance;
            if (tModelAnimationPlayer* player = model != nullptr ? model->GetAnimationPlayer() : nullptr)
                player->mTime = 0.0f;
            mOwnerProp->PlayModelAnimation(GATE_ANIMATION_KEY, 0, 0, cProp::ANY_SECOND_KEY, false);
        } else {
            mOwnerProp->ResumeModelAnimation(GATE_ANIMATION_KEY, GATE_ANIMATION_SECOND_KEY);
        }
        mStageTime = 0.0f;
        mStageRunning = 1;
        // A stage given while one runs takes over its sparks rather than leaving them burning.
        StopEffects();
        for (int32_t i = 0; i < 2; ++i) gGateEffects[i] = gServices->SpawnEffect(SPARK_EFFECT, EFFECT_POINTS[i]);
    }
    // Tested after the block above has set mStageRunning, so a stage just started gets its sound.
    if (mStageRunning != 0 || stage == IDLE_STAGE)
        gServices->PlayAudioEvent(*mOwnerProp, AUDIO_BANK, stage == IDLE_STAGE ? FINAL_SOUND : STAGE_SOUND);
}

void cSafehouseGate::Update(float seconds) {
    if (mStageRunning == 1 && mGateStage >= 1 && mGateStage <= LAST_RUNNING_STAGE) {
        mStageTime += seconds;
        // The last running stage lasts slightly longer, 2.65 seconds against 2.5. With updates of
        // 0.5 seconds, stage 1 ends on the fifth.
        const float limit = mGateStage == LAST_RUNNING_STAGE ? LAST_STAGE_SECONDS : STAGE_SECONDS;
        if (mStageTime >= limit) {
            // Paused rather than stopped, under the same keys SetGateStage resumes with, so the
            // next stage carries on from this pose. mGateStage keeps its number.
            mOwnerProp->PauseModelAnimation(GATE_ANIMATION_KEY, GATE_ANIMATION_SECOND_KEY);
            mStageTime = 0.0f;
            mStageRunning = 0;
            StopEffects();
        }
    }
    mOwnerProp->Update(seconds);
}

// ---- Watch object ----

cWatchObject::cWatchObject(cDynamicProp* owner) : cWorldObject(owner, TYPE_ID) {
    mOwnerProp->ResetState();
    gWatchMarker = gServices->GetWatchMarkerSource();
}

cWatchObject::~cWatchObject() { gWatchMarker.Clear(); }

void cWatchObject::Reset() {
    mOwnerProp->ResetState();
    gWatchMarker = gServices->GetWatchMarkerSource();
}

void cWatchObject::Render(void* passes, int32_t passMask, float seconds) {
    // Without a marker the draw is plain. Returning before the push keeps pushes and pops paired.
    if (gWatchMarker.mKind == tObjectReference::KIND_NONE) {
        mOwnerProp->Render(passes, passMask, seconds);
        return;
    }
    gServices->PushSelfIllumination(SELF_ILLUM_CONSTANT);
    mOwnerProp->Render(passes, passMask, seconds);
    gServices->PopShaderConstants();
}

void cWatchObject::PrepareRender(float seconds, void* passData) {
    if (gWatchMarker.mKind == tObjectReference::KIND_NONE) {
        mOwnerProp->PrepareRender(seconds, passData);
        return;
    }
    // The same bracket as in Render: the constant must be in place while the owner prepares, and
    // popped so that later draws don't inherit it.
    gServices->PushSelfIllumination(SELF_ILLUM_CONSTANT);
    mOwnerProp->PrepareRender(seconds, passData);
    gServices->PopShaderConstants();
}

// Rotation and position come from the owner's transform, while the scale is fixed at a tenth on
// each axis.
MATRIX44 cWatchObject::GetWorldMatrix() const { return ScaledOwnerMatrix(*mOwnerProp, COORD3(SCALE, SCALE, SCALE)); }

const tObjectReference& GetWatchMarker() { return gWatchMarker; }
