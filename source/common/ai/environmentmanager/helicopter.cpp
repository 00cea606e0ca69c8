/*
 * Runs the boss helicopter on top of an owner prop, whose transform, physics bodies and scene it
 * borrows. Each update advances the owner first, then places and aims the gun, turns the rotors,
 * moves the smoke and measures velocities from the new pose. Aiming is a small state machine of
 * resting, warming up and shooting, driven by the scene clock and by the battle in progress. Hits
 * are sorted into rotor, tail or body in model space and end in TakeDamage, whose health loss the
 * next update shows as smoke. Calls to the game go largely through a replaceable services object.
 */
#include "source/common/ai/environmentmanager/helicopter.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

cHelicopterServices gDefaultHelicopterServices;
// Never null: it starts at the default and SetHelicopterServices puts the default back when given
// null, so GetHelicopterServices can dereference it unchecked. The pointer is not owned, so an
// installed object has to outlive its use here.
cHelicopterServices* gHelicopterServices = &gDefaultHelicopterServices;

constexpr float SET_PIECE_BLEND = 1e-20f;
constexpr float UPPER_BODY_SHARE = 0.75f;  // of the actor's capsule height
constexpr float BURST_START_SHARE = 0.8f;  // of the burst line's length, behind the aim
constexpr float NEAR_AIM_LAG = 0.25f;
constexpr float SMOKE_OFFSET = 1.5f;
const COORD3 UP(0.0f, 1.0f, 0.0f);
// Offsets from the helicopter before its heading is applied. At heading zero both lie 10 to the +x
// side and 10 below, and the sweep between them covers 20 units along z.
const COORD3 SWEEP_ENDS[2] = {COORD3(10.0f, -10.0f, 10.0f), COORD3(10.0f, -10.0f, -10.0f)};

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// Turned about the vertical axis by the angle (a heading turns +z onto (sin, 0, cos)).
COORD3 TurnAboutY(const COORD3& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return COORD3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

float HorizontalDistance(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

COORD3 Lerp(const COORD3& a, const COORD3& b, float t) { return a + (b - a) * t; }
// The share is not clamped, so a t outside 0 to 1 runs past the ends; callers that need a bound
// clamp first.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A share along a span from tuning; a span of zero gives 0 rather than a division by zero.
float Share(float value, float from, float to) {
    // The result is not clamped either. For example, 15 on a span from 10 to 30 gives 5 / 20 =
    // 0.25, while 40 gives 1.5.
    const float span = to - from;
    return span != 0.0f ? (value - from) / span : 0.0f;
}

bool InBox(const COORD3& p, const COORD3& centre, const COORD3& half) {
    // The faces count as inside. The point must already be in the same space as the box, which for
    // the hit boxes is the owner's model space.
    return p.x >= centre.x - half.x && p.x <= centre.x + half.x && p.y >= centre.y - half.y &&
           p.y <= centre.y + half.y && p.z >= centre.z - half.z && p.z <= centre.z + half.z;
}

}  // namespace

// ---- Services ----

int32_t cHelicopterServices::GetActiveBattleIndex(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    // Gives -1 when the scene, its AI manager or the battle manager is absent.
    return battles != nullptr ? battles->GetBattleIndex(battles->GetFirstActiveBattle()) : -1;
}

cAnimatedSetPiece* cHelicopterServices::GetSetPiece(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetAnimatedSetPiece() : nullptr;
}

float cHelicopterServices::GetClockSeconds(cScene* scene) {
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

cGameActor* cHelicopterServices::GetActor(cScene* scene, int32_t index) {
    return scene != nullptr ? scene->GetPlayerOrNPC(index, 0) : nullptr;
}

COORD3 cHelicopterServices::GetUpperBodyPosition(const cGameActor& actor) {
    return actor.GetPosition() + UP * (actor.GetCapsuleHeight() * UPPER_BODY_SHARE);
}

bool cHelicopterServices::IsPlayerControlState2(const cGameActor& actor) { return actor.IsPlayerControlState2(); }

COORD3 cHelicopterServices::GetMuzzle(cDynamicProp& gun) {
    // The prop's own position stands for the muzzle; a gun without a transform reports the world
    // origin.
    return gun.mTransform != nullptr ? gun.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

void cHelicopterServices::PlaceGun(cDynamicProp& gun, const COORD3& position, const QUAT& rotation) {
    gun.SetPosition(position);
    gun.SetRotation(rotation);
}

int32_t cHelicopterServices::SpawnEffect(cDynamicProp& prop, int32_t effectId, const COORD3& position, int32_t flag) {
    cAIManager* ai = AIOf(prop.mScene);
    // A result of -1 means no effect, the same value the helicopter keeps in mSmokeEffect when it
    // has nothing to move or stop.
    return ai != nullptr ? ai->SpawnEffect(effectId, nullptr, -1, position.x, position.y, position.z, flag, -1) : -1;
}

void cHelicopterServices::MoveEffect(cScene* scene, int32_t handle, const COORD3& position) {
    if (cAIManager* ai = AIOf(scene)) ai->SetEffectPosition(handle, position);
}

void cHelicopterServices::StopEffect(cScene* scene, int32_t handle) {
    if (cAIManager* ai = AIOf(scene)) ai->StopEffect(handle);
}

bool cHelicopterServices::IsPickupCandidate(const cDynamicProp& prop) { return ::IsPickupCandidate(&prop); }

void cHelicopterServices::ReactToHit(cDynamicProp& prop) {
    if (cEnvironmentManager* environment = prop.GetEnvironment()) {
        tPropHitRecord hit;
        hit.mVictim = &prop;
        environment->ReactToPropHit(hit);
    }
}

void cHelicopterServices::SetCollisionLayer(cPhysicsObject& object, uint32_t layer) {
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    // The filter is set before the update call, which works on the object's filter as it then
    // stands.
    kit.SetFilter(object, layer);
    kit.UpdateFilter(object);
}

void SetHelicopterServices(cHelicopterServices* services) {
    gHelicopterServices = services != nullptr ? services : &gDefaultHelicopterServices;
}
cHelicopterServices& GetHelicopterServices() { return *gHelicopterServices; }

// ---- Life ----

cHelicopter::cHelicopter(cDynamicProp* owner) : cSlotAttachments(owner, TYPE_ID) {
    if (mOwnerProp != nullptr && mOwnerProp->mTransform != nullptr) {
        // Starting the previous pose at the owner's present one keeps the first velocity from
        // being measured as a jump from the default pose.
        mPrevPosition = mOwnerProp->mTransform->mPosition;
        mPrevRotation = mOwnerProp->mTransform->mRotation;
    }
    ResetHelicopterState();
}

cHelicopter::~cHelicopter() {
    cHelicopterServices& services = GetHelicopterServices();
    if (mOwnerProp != nullptr) services.StopAnimations(*mOwnerProp);
    StopAnimation();
    // The handle goes with this object, so a running smoke effect has to be stopped here while the
    // scene and handle are still at hand.
    if (mSmokeEffect != -1) services.StopEffect(mScene, mSmokeEffect);
    mSmokeEffect = -1;
}

void cHelicopter::Reset() {
    // The owner is reset first, so that the scene and the helicopter flag below are applied to the
    // prop in its reset state.
    if (mOwnerProp != nullptr) mOwnerProp->ResetState();
    ResetHelicopterState();
}

// Shared by the constructor and Reset. It restores health from tuning, forgets the gun, target,
// companions and killer, and allows a new kill to be noted. Gun angles, rotor angles and the
// previous pose are not touched.
void cHelicopter::ResetHelicopterState() {
    mScene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
    mLastHitProp.Clear();
    mAnimChannel = 0;
    mAttachMode = true;
    mAnimPlaying = false;
    mAnimFlag = false;
    mSweepSide = false;
    mMaxHealth = mHealth = gHelicopterBossTuning.mHealth;
    mHitTimer = 0;
    mDamageCooldown = tTimer();
    mGun.Clear();
    mTarget.Clear();
    mShootState = SHOOT_RESTING;
    mCompanion1.Clear();
    mCompanion2.Clear();
    mCompanionMode = false;
    mSmokeEffectId = 0;
    mSmokeEffect = -1;
    mKiller.Clear();
    mKillNoted = false;
    mCableLink = nullptr;
    mWithCrane = false;
    mGunner.Clear();
    mPlayingSounds = 0;
    // The flag is added with an OR, which leaves the transform's other flags as they were.
    if (mOwnerProp != nullptr && mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag |= FLAG_HELICOPTER;
}

void cHelicopter::Update(float seconds) {
    // The owner moves first because the gun, the smoke and the velocities below all read its
    // transform. The scene is taken again afterwards, as the later steps look up their managers
    // through it.
    mOwnerProp->Update(seconds);
    mScene = mOwnerProp->mScene;
    // Counts updates, not seconds: a value of 10 lasts ten updates at any frame rate.
    if (mHitTimer > 0) --mHitTimer;
    if (mAnimPlaying) {
        const cAnimatedSetPiece* setPiece = GetHelicopterServices().GetSetPiece(mScene);
        // A missing set piece counts as finished; otherwise the flag would stay up and
        // PlayAnimationHash would refuse every later animation.
        if (setPiece == nullptr || setPiece->GetCurrentTime(mAnimChannel) >= setPiece->GetLength(mAnimChannel))
            mAnimPlaying = false;
        mDamageCooldown.mElapsed += seconds;
    }
    UpdateGun();
    mRotorAngleA += ROTOR_A_SPEED * seconds;
    while (mRotorAngleA > TWO_PI) mRotorAngleA -= TWO_PI;
    // This angle is advanced before UpdateSmoke, which uses it to place the smoke.
    mRotorAngleB += ROTOR_B_SPEED * seconds;
    while (mRotorAngleB > TWO_PI) mRotorAngleB -= TWO_PI;
    UpdateSmoke();
    // Kept last: it overwrites the previous pose, so it must see the pose the owner ended this
    // update with.
    UpdateVelocities(seconds);
}

void cHelicopter::Render(void* passes, int32_t passMask, float seconds) {
    mOwnerProp->Render(passes, passMask, seconds);
    if (gHelicopterBossTuning.mRenderDebugInfo) DrawDebugInfo();
}

void cHelicopter::DrawDebugInfo() {
    cHelicopterServices& services = GetHelicopterServices();
    services.DrawDebugSphere(mAimPoint);
    services.DrawDebugLine(mLineStart, mLineEnd);
    for (int32_t point : {POINT_ROTOR, POINT_TAIL, POINT_ROTOR_TIP_FRONT, POINT_ROTOR_TIP_BACK})
        services.DrawDebugSphere(GetNamedPoint(point));
    if (cDynamicProp* gun = mGun.Get()) services.DrawDebugLine(services.GetMuzzle(*gun), mAimPoint);
}

void cHelicopter::PrepareRender(float seconds, void* passData) { mOwnerProp->PrepareRender(seconds, passData); }

void cHelicopter::PostPhysicsUpdate(float seconds) {
    if (mOwnerProp->IsReady()) cDynamicPropExtension::PostPhysicsUpdate(seconds);
}

cPhysicsObject* cHelicopter::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) {
    cPhysicsObject* made = cDynamicPropExtension::CreatePhysicsObject(world, name, index, forceKeyframed);
    // The base call comes first because the layer is applied to whatever bodies the prop holds at
    // that moment.
    SetCollisionLayer(LAYER_NORMAL);
    cHelicopterServices& services = GetHelicopterServices();
    for (const char* node : {"geo_frameShape", "geo_blade_lShape", "geo_blade_sShape"})
        services.SetNodeRenderFlag(*mOwnerProp, node, NODE_RENDER_FLAG);
    return made;
}

// ---- Attachment slots ----

void cHelicopter::OnPropRemoved(cDynamicProp* removed) {
    cDynamicPropExtension::OnPropRemoved(removed);
    if (removed == nullptr) return;
    // Clearing the gun handle also stops the aiming, since UpdateGun returns early without a gun.
    for (tPropHandle* held : {&mLastHitProp, &mCompanion1, &mCompanion2, &mGun})
        if (held->Get() == removed) held->Clear();
}

// ---- Network ----

bool cHelicopter::ReadNetworkExtra(const cPropNetState& base, const uint8_t* data, int32_t size) {
    cVehicleNetState received(base.mShortForm != 0);
    // Data that fails to parse returns before anything is stored, so the last received state stays
    // in place.
    if (!ReadVehicleNetState(base, data, size, received)) return false;
    ReadNetworkState(received);
    return true;
}

void cHelicopter::ReadNetworkState(const cVehicleNetState& received) {
    // Two records are used in turn: the write goes to the one mIndex does not select, so the
    // selected record stays whole. With mIndex 1 the new state lands in record 0, otherwise in
    // record 1. The dirty mark is set only after the copy.
    mReceivedState.mRecords[mReceivedState.mIndex == 1 ? 0 : 1].CopyFrom(received);
    mReceivedState.mDirty = 1;
}

// ---- Frames ----

COORD3 cHelicopter::ToWorld(const COORD3& model) const {
    const tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr) return model;
    // Rotation comes before translation, so the model offset turns about the owner's origin.
    // Without a transform the model point is returned unchanged.
    return transform->mPosition + transform->mRotation.RotateVector(model);
}

COORD3 cHelicopter::GetNamedPoint(int32_t type) const {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    switch (type) {
        case POINT_ROTOR: return ToWorld(tuning.mRotorBoxCentre);
        case POINT_TAIL: return ToWorld(tuning.mTailBoxCentre);
        case POINT_ROTOR_TIP_FRONT:
        case POINT_ROTOR_TIP_BACK: {
            // The two tips are opposite ends of one line through the rotor box centre. With a z
            // half extent of 5 and a quarter turn of mRotorAngleA, the offset (0, 0, 5) becomes
            // (-5, 0, 0) for the front tip and (5, 0, 0) for the back one.
            const float reach =
                type == POINT_ROTOR_TIP_FRONT ? tuning.mRotorBoxHalfExtents.z : -tuning.mRotorBoxHalfExtents.z;
            return ToWorld(tuning.mRotorBoxCentre + TurnAboutY(COORD3(0.0f, 0.0f, reach), -mRotorAngleA));
        }
        default:
            // Reached by a type not listed above, so callers pass -1 on purpose to get the owner's
            // position.
            return mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    }
}

void cHelicopter::UpdateVelocities(float seconds) {
    const tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr) return;
    // A frame without time keeps the velocities it had rather than dividing by it.
    if (seconds > 0.0f) {
        mLinearVelocity = (transform->mPosition - mPrevPosition) / seconds;
        const QUAT turn = QUAT::ConjugateMultiply(mPrevRotation, transform->mRotation);
        // For a small turn the vector part of the quaternion is about half the angle times the
        // axis, hence the factor 2. A turn of 0.1 radians in 0.02 seconds gives about 0.05 * 100 =
        // 5 radians per second.
        mAngularVelocity = COORD3(turn.x, turn.y, turn.z) * (2.0f / seconds);
    }
    // Stored even in a frame without time, so a move made in such a frame is not counted into the
    // next frame's velocity.
    mPrevPosition = transform->mPosition;
    mPrevRotation = transform->mRotation;
}

// ---- Animations ----

void cHelicopter::PlayAnimation(const char* name, bool flag) {
    if (name != nullptr) PlayAnimationHash(HashName(name), flag);
}

void cHelicopter::PlayAnimationHash(uint32_t hash, bool flag) {
    // A request made during a running animation is dropped, not queued; the caller has to ask
    // again or call StopAnimation first.
    if (mAnimPlaying) return;
    cAnimatedSetPiece* setPiece = GetHelicopterServices().GetSetPiece(mScene);
    if (setPiece == nullptr) return;
    // The owner takes point 0, the first companion point 2 and the second point 1. StopAnimation
    // detaches by the same numbers, so the two methods must change together. The props are
    // attached before the animation starts.
    setPiece->AttachProp(mAnimChannel, 0, mOwnerProp, mAttachMode ? 1 : 0);
    if (cDynamicProp* companion = mCompanion1.Get())
        setPiece->AttachProp(mAnimChannel, 2, companion, mCompanionMode ? 1 : 2);
    if (cDynamicProp* companion = mCompanion2.Get())
        setPiece->AttachProp(mAnimChannel, 1, companion, mCompanionMode ? 5 : 2);
    mAnimFlag = flag;
    mAnimPlaying = true;
    setPiece->StartAnimation(mAnimChannel, hash, SET_PIECE_BLEND, flag);
    SetCollisionLayer(LAYER_NORMAL);
}

void cHelicopter::StopAnimation() {
    if (!mAnimPlaying) return;
    if (cAnimatedSetPiece* setPiece = GetHelicopterServices().GetSetPiece(mScene)) {
        setPiece->DetachPoint(mAnimChannel, 0);
        if (mCompanion1.Get() != nullptr) setPiece->DetachPoint(mAnimChannel, 2);
        if (mCompanion2.Get() != nullptr) setPiece->DetachPoint(mAnimChannel, 1);
    }
    mAnimPlaying = false;
}

void cHelicopter::StopEffects() {
    if (mSmokeEffect != -1) GetHelicopterServices().StopEffect(mScene, mSmokeEffect);
    mSmokeEffect = -1;
    mSmokeEffectId = 0;
}

void cHelicopter::SetCompanions(cDynamicProp* first, cDynamicProp* second, bool mode) {
    mCompanion1 = tPropHandle::Of(first);
    mCompanion2 = tPropHandle::Of(second);
    mCompanionMode = mode;
}

void cHelicopter::SetCollisionLayer(uint32_t layer) {
    cHelicopterServices& services = GetHelicopterServices();
    auto apply = [&](const cDynamicProp& prop) {
        // The main body may also appear in the array, so the loop skips it there to avoid setting
        // its layer twice.
        if (prop.mPhysicsObject != nullptr) services.SetCollisionLayer(*prop.mPhysicsObject, layer);
        for (int32_t i = 0; prop.mPhysicsObjects != nullptr && i < prop.mNumPhysicsObjects; ++i)
            if (prop.mPhysicsObjects[i] != nullptr && prop.mPhysicsObjects[i] != prop.mPhysicsObject)
                services.SetCollisionLayer(*prop.mPhysicsObjects[i], layer);
    };
    apply(*mOwnerProp);
    if (const cDynamicProp* companion = mCompanion1.Get()) apply(*companion);
}

// ---- Shooting ----

void cHelicopter::SetTarget(int32_t index) {
    mTarget = tActorHandle::Of(GetHelicopterServices().GetActor(mScene, index));
}

void cHelicopter::StartShooting() {
    mWarmupStart = GetHelicopterServices().GetClockSeconds(mScene);
    mShootState = SHOOT_WARMING_UP;
    mShotCount = 0;
    PlayGunSound(GUN_SOUND_BURST);
    // Noting the burst in the mask lets a later StopSound find it. The sound is played directly
    // and not through StartSound, so a new burst is heard even if the bit is still set.
    mPlayingSounds |= 1u << GUN_SOUND_BURST;
}

void cHelicopter::ResetShooting() {
    mRestStart = GetHelicopterServices().GetClockSeconds(mScene);
    mShootState = SHOOT_RESTING;
}

bool cHelicopter::IsOnTarget() const { return std::fabs(mDesiredYaw - mGunYaw) < ON_TARGET; }

bool cHelicopter::IsGunnerReady() const {
    // The delay is the one UpdateBurstAim last worked out from the target's distance, and it must
    // be exceeded, not just reached.
    return mShootState == SHOOT_RESTING && GetHelicopterServices().GetClockSeconds(mScene) > mRestStart + mShootDelay;
}

bool cHelicopter::IsSoundPlaying(int32_t slot) const {
    // The range test comes before the shift, because shifting a 32-bit value by a negative amount
    // or by 32 or more is undefined. Slots outside the range are reported as silent.
    return slot >= 0 && slot < 32 && (mPlayingSounds & (1u << slot)) != 0;
}

void cHelicopter::StartSound(int32_t slot) {
    if (slot < 0 || slot >= 32 || slot == SOUND_SLOT_NONE || IsSoundPlaying(slot)) return;
    mPlayingSounds |= 1u << slot;
    PlayGunSound(slot);
}

void cHelicopter::StopSound(int32_t slot) {
    if (!IsSoundPlaying(slot)) return;
    mPlayingSounds &= ~(1u << slot);
    StopGunSound(slot);
}

void cHelicopter::PlayGunSound(int32_t type) {
    GetHelicopterServices().PlayGunSound(*mOwnerProp, type, GetNamedPoint(POINT_ROTOR));
}

void cHelicopter::StopGunSound(int32_t type) { GetHelicopterServices().StopGunSound(*mOwnerProp, type); }

void cHelicopter::DirectionToTarget(COORD3& out) const {
    cDynamicProp* gun = mGun.Get();
    // Without a gun the direction starts from the owner's position.
    const COORD3 muzzle = gun != nullptr ? GetHelicopterServices().GetMuzzle(*gun) : GetNamedPoint(-1);
    out = COORD3::SafeNormalize(mAimPoint - muzzle);
}

void cHelicopter::UpdateGun() {
    cGameActor* target = mTarget.Get();
    cDynamicProp* gun = mGun.Get();
    // With the target or the gun gone, the aim, the gun angles and the shooting state all stay as
    // they were.
    if (target == nullptr || gun == nullptr) return;
    cHelicopterServices& services = GetHelicopterServices();
    const float clock = services.GetClockSeconds(mScene);
    const int32_t battle = services.GetActiveBattleIndex(mScene);
    if (battle == cBattleManager::BATTLE_HELICOPTER) {
        // The gun is placed before the aim is worked out, so it shows the angles from the previous
        // update, and TurnGun then measures from this fresh position.
        PlaceGunAt(*gun, gHelicopterBossTuning.mHeliGunOffset);
        UpdateBurstAim(*target, clock);
    } else if (battle == cBattleManager::BATTLE_ARMY) {
        PlaceGunAt(*gun, gArmyBossTuning.mArmyHeliGunOffset);
        UpdateSweepAim(*target, clock);
    }
    TurnGun(*gun);
}

void cHelicopter::PlaceGunAt(cDynamicProp& gun, const COORD3& offset) {
    const tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr) return;
    // The gun yaw is a world angle, but it is applied on top of the owner's rotation, so the
    // owner's heading is taken off first. A gun yaw of 1.5 on a heading of 1.0 is a local turn of
    // 0.5.
    const QUAT yaw = QUAT::FromAxisAngle(UP, mGunYaw - GetOwnerHeading(), false);
    // A positive pitch raises the barrel, a turn about x towards -y.
    const QUAT pitch = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -mGunPitch, false);
    const QUAT rotation = QUAT::Multiply(QUAT::Multiply(transform->mRotation, yaw), pitch);
    GetHelicopterServices().PlaceGun(gun, ToWorld(offset), rotation);
}

void cHelicopter::TurnGun(cDynamicProp& gun) {
    if (gun.mTransform == nullptr) return;
    const COORD3 delta = mAimPoint - gun.mTransform->mPosition;
    const float horizontal = HorizontalDistance(mAimPoint, gun.mTransform->mPosition);
    // Kept before the turn rate and yaw limits apply. IsOnTarget compares against it, so a target
    // outside the gun's arc is not reported as on target merely because the gun has reached its
    // stop.
    mDesiredYaw = WrapAngle(std::atan2(delta.x, delta.z));
    const float pitch = WrapAngle(std::atan2(delta.y, horizontal));
    const float step = WrapAngle(mDesiredYaw - mGunYaw);
    // The turn is limited per update and not scaled by time. Wrapping the difference first keeps
    // the gun from going the long way round when the angles lie on either side of the wrap.
    mGunYaw = WrapAngle(mGunYaw + std::clamp(step, -GUN_TURN_PER_UPDATE, GUN_TURN_PER_UPDATE));
    mGunPitch = std::clamp(pitch, -GUN_PITCH_LIMIT, GUN_PITCH_LIMIT);
    const float base = GetOwnerHeading() + gHelicopterBossTuning.mHeliGunRotation;
    // The arc is centred on the helicopter's heading plus the mounting angle, so the gun is
    // carried along when the helicopter turns. Wrapping before the clamp measures the offset from
    // the centre of the arc.
    const float relative = std::clamp(WrapAngle(mGunYaw - base), -GUN_YAW_LIMIT, GUN_YAW_LIMIT);
    mGunYaw = WrapAngle(base + relative);
}

void cHelicopter::UpdateBurstAim(cGameActor& target, float clock) {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    cHelicopterServices& services = GetHelicopterServices();
    const COORD3& winch = tuning.mWinchPosition;
    const COORD3 targetPosition = target.GetPosition();
    const float b = HorizontalDistance(targetPosition, winch);
    // Delay and warm-up follow two straight pieces that meet at the middle distance. With a near
    // limit of 10, a middle of 30 and a target at 20, k is 0.5, so delays of 1 and 3 give 2. The
    // inner max keeps the clamp's bounds in order, which std::clamp requires.
    if (b < tuning.mAccuracyMidDist) {
        const float k =
            Share(std::clamp(b, tuning.mAccuracyMinDist, std::max(tuning.mAccuracyMinDist, tuning.mAccuracyMidDist)),
                  tuning.mAccuracyMinDist, tuning.mAccuracyMidDist);
        mShootDelay = Lerp(tuning.mMinShootDelay, tuning.mMidShootDelay, k);
        mWarmup = Lerp(tuning.mMinShootWarmup, tuning.mMidShootWarmup, k);
    } else {
        // Beyond the largest distance the values hold at their maximum, because the distance is
        // capped before the share is taken.
        const float k = Share(std::min(b, tuning.mAccuracyMaxDist), tuning.mAccuracyMidDist, tuning.mAccuracyMaxDist);
        mShootDelay = Lerp(tuning.mMidShootDelay, tuning.mMaxShootDelay, k);
        mWarmup = Lerp(tuning.mMidShootWarmup, tuning.mMaxShootWarmup, k);
    }
    // Near targets are aimed at a fixed height above their position, far ones at the upper body.
    // Between low and high distances of 10 and 30, a target at 20 gets the point halfway.
    const float h = std::clamp(Share(b, tuning.mShootLowDist, tuning.mShootHighDist), 0.0f, 1.0f);
    const COORD3 raw = Lerp(targetPosition + UP * tuning.mShootLowHeight, services.GetUpperBodyPosition(target), h);
    // The smoothing is per update: with a factor of 0.1, an aim that jumps 10 units closes 1 unit
    // in the first update and 0.9 in the next.
    mSmoothedAim = mSmoothedAim * (1.0f - tuning.mShotLagFactor) + raw * tuning.mShotLagFactor;

    const float angle = std::atan2(mSmoothedAim.x - winch.x, mSmoothedAim.z - winch.z);
    const COORD3 along(std::sin(angle), 0.0f, std::cos(angle));
    COORD3 start;
    if (mShootState == SHOOT_SHOOTING) {
        // Mid-burst the line keeps its place about the winch; only its height follows the aim.
        start = mLineStart;
    } else {
        // For a line of length 10 the start lies 8 behind the aim and the end 2 beyond it, so the
        // burst walks up to the target and passes over it. This holds when the start is not pulled
        // in below.
        start = mSmoothedAim - along * (tuning.mShootLineLen * BURST_START_SHARE);
        if (b < tuning.mAccuracyMidDist) {
            // The nearer the target, the more the start is drawn towards the winch: at half the
            // middle distance its horizontal offset is halved, and at zero it sits on the winch.
            const float pull = Share(b, 0.0f, tuning.mAccuracyMidDist);
            start.x = winch.x + (start.x - winch.x) * pull;
            start.z = winch.z + (start.z - winch.z) * pull;
        }
    }
    // The line's direction has no vertical part, so setting the start's height keeps the whole
    // line level with the smoothed aim.
    start.y = mSmoothedAim.y;
    mLineStart = start;
    mLineEnd = start + along * tuning.mShootLineLen;

    float t = 0.0f;
    // The check precedes the shooting block, so the update that ends the warm-up is already the
    // first of the burst, with no time elapsed.
    if (mShootState == SHOOT_WARMING_UP && clock - mWarmupStart > mWarmup) {
        mShootState = SHOOT_SHOOTING;
        mBurstStart = clock;
    }
    if (mShootState == SHOOT_SHOOTING) {
        ++mShotCount;
        const float elapsed = clock - mBurstStart;
        // With a shoot time of 2 seconds, half a second into the burst gives 0.25, a quarter of
        // the way along the line. Past the full time the state returns to resting and the aim goes
        // back to the start. The rest clock that IsGunnerReady reads starts here.
        t = Share(elapsed, 0.0f, tuning.mShootTime);
        if (elapsed > tuning.mShootTime) {
            mShootState = SHOOT_RESTING;
            mRestStart = clock;
            t = 0.0f;
        }
    }
    mAimPoint = Lerp(mLineStart, mLineEnd, t);
}

void cHelicopter::UpdateSweepAim(cGameActor& target, float clock) {
    const tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr) return;
    const COORD3 targetPosition = target.GetPosition();
    if (HorizontalDistance(targetPosition, transform->mPosition) <= gArmyBossTuning.mEngagePlayerDist) {
        // Within range the aim follows the player instead of sweeping, closing a quarter of the
        // gap per update: 8 units become 6, then 4.5.
        mSmoothedAim =
            mSmoothedAim * (1.0f - NEAR_AIM_LAG) + GetHelicopterServices().GetUpperBodyPosition(target) * NEAR_AIM_LAG;
        mAimPoint = mSmoothedAim;
        mShootState = SHOOT_SHOOTING;
        return;
    }
    float t = 0.0f;
    if (mShootState == SHOOT_RESTING) {
        mShootState = SHOOT_SHOOTING;
        mBurstStart = clock;
    } else if (mShootState == SHOOT_SHOOTING) {
        t = Share(clock - mBurstStart, 0.0f, gArmyBossTuning.mSweepTime);
        if (t > SWEEP_RESTART) {
            // Swapping the ends makes the new pass start where the old one finished, so the aim
            // goes back and forth instead of jumping to the first end.
            mSweepSide = !mSweepSide;
            mBurstStart = clock;
            t = 0.0f;
        }
    }
    const float heading = GetOwnerHeading();
    // Only the heading turns the offsets, so the sweep stays level when the helicopter pitches or
    // rolls.
    const COORD3 start = transform->mPosition + TurnAboutY(SWEEP_ENDS[mSweepSide ? 1 : 0], heading);
    const COORD3 end = transform->mPosition + TurnAboutY(SWEEP_ENDS[mSweepSide ? 0 : 1], heading);
    mLineStart = start;
    mLineEnd = end;
    mAimPoint = Lerp(start, end, t);
}

// ---- Smoke ----

void cHelicopter::UpdateSmoke() {
    const float full = gHelicopterBossTuning.mHealth;
    uint16_t id = 0;
    // Tested from the lowest share up, so the heaviest match wins. With a full health of 1000, 200
    // is heavy, 400 medium and 700 light, while exactly 750 still shows none.
    if (mHealth < 0.25f * full)
        id = SMOKE_HEAVY;
    else if (mHealth < 0.5f * full)
        id = SMOKE_MEDIUM;
    else if (mHealth < 0.75f * full)
        id = SMOKE_LIGHT;
    cHelicopterServices& services = GetHelicopterServices();
    const cModel* model = mOwnerProp->mModelInstance != nullptr ? mOwnerProp->mModelInstance->GetModel() : nullptr;
    const tModelLocator* locator = model != nullptr ? model->FindLocator(POINT_ROTOR, 0xFFFFFFFFu) : nullptr;
    const COORD3 engine = locator != nullptr ? ToWorld(locator->mTranslation) : GetNamedPoint(-1);
    // The effect is replaced only when the level changes. The level is recorded even if the spawn
    // yields -1, so a failed spawn is not repeated each update.
    if (id != mSmokeEffectId) {
        if (mSmokeEffect != -1) services.StopEffect(mScene, mSmokeEffect);
        mSmokeEffect = -1;
        mSmokeEffectId = id;
        if (id != 0) mSmokeEffect = services.SpawnEffect(*mOwnerProp, id, engine, 1);
        PlayGunSound(GUN_SOUND_SMOKE);
    }
    if (mSmokeEffect != -1)
        services.MoveEffect(mScene, mSmokeEffect, engine + TurnAboutY(COORD3(0.0f, 0.0f, SMOKE_OFFSET), -mRotorAngleB));
}

// ---- Hits ----

bool cHelicopter::IsInRotorBox(const COORD3& point) const {
    return InBox(ToOwnerModelSpace(point), gHelicopterBossTuning.mRotorBoxCentre,
                 gHelicopterBossTuning.mRotorBoxHalfExtents);
}

bool cHelicopter::IsInTailBox(const COORD3& point) const {
    return InBox(ToOwnerModelSpace(point), gHelicopterBossTuning.mTailBoxCentre,
                 gHelicopterBossTuning.mTailBoxHalfExtents);
}

void cHelicopter::TakeDamage(float damage, cGameActor* attacker) {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    // The kill test weighs the full damage; the life it ends names its killer and shows its effect once.
    if (mHealth > 0.0f && mHealth - damage <= 0.0f && !mKillNoted) {
        mKillNoted = true;
        mKiller = tActorHandle::Of(attacker);
        GetHelicopterServices().SpawnEffect(*mOwnerProp, KILL_EFFECT, GetNamedPoint(POINT_ROTOR), 0);
    }
    // Written as a negation so that NaN is refused along with zero and negative damage. A refused
    // hit neither changes health nor restarts the cooldown.
    if (!(damage > 0.0f)) return;
    // The one-hit value replaces the damage before the cooldown factor, so a running cooldown
    // scales it as well.
    if (gBossOneHitKills) damage = tuning.mOneHitDamage;
    if (mDamageCooldown.IsRunning()) damage *= tuning.mCooldownFactor;
    mHealth -= damage;
    mDamageCooldown.mElapsed = 0.0f;
    mDamageCooldown.mLength = tuning.mCooldownLength;
}

bool cHelicopter::OnBulletHit(cGameActor* shooter, cDynamicProp*, const COORD3& point, float) {
    if (shooter == nullptr) return false;
    cHelicopterServices& services = GetHelicopterServices();
    if (services.IsPlayerControlState2(*shooter)) return false;
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    // The rotor is tested first and wins where the two boxes overlap, so a hit is never both.
    const bool rotor = IsInRotorBox(point);
    const bool tail = !rotor && IsInTailBox(point);
    TakeDamage(rotor  ? tuning.mBulletDamageRotor
               : tail ? tuning.mBulletDamageTail
                      : tuning.mBulletDamageElsewhere,
               shooter);
    // A body hit has already done its damage by now; false only means that it sets no hit timer
    // and plays no cue.
    if (!rotor && !tail) return false;
    mHitTimer = tuning.mHitTimer;
    services.PlayCue(*mOwnerProp, "BulletHitRotor", point);
    return true;
}

bool cHelicopter::OnPropHit(cDynamicProp* other, const COORD3& point) {
    // A prop that has just scored cannot score again until another one does or the handle is
    // cleared, so one throw touching several times counts once. Companions are attached to the
    // helicopter's own animations and are ignored.
    if (other == nullptr || other == mLastHitProp.Get() || other == mCompanion1.Get() || other == mCompanion2.Get())
        return false;
    cHelicopterServices& services = GetHelicopterServices();
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    cDynamicPropExtension* object = other->GetExtension();
    const cPlayerWeapon* weapon = object != nullptr ? object->AsPlayerWeapon() : nullptr;
    const bool light = other->mTransform != nullptr && (other->mTransform->mFlag2 & FLAG2_LIGHT_PROP) != 0;
    // No item definition of this game refuses the strike, so a thrown prop counts on its flags alone.
    const bool counts = other->mTransform != nullptr && (other->mTransform->mFlag2 & FLAG2_COUNTS_AS_THROWN) != 0 &&
                        (weapon == nullptr || weapon->mWeaponCounter == 0) &&
                        (other->mStateBits & cDynamicProp::STATE_RECENTLY_HIT) == 0;
    const bool rotor = IsInRotorBox(point);
    const bool tail = !rotor && IsInTailBox(point);
    float damage = 0.0f;
    if (counts) {
        const float* row = light                                ? tuning.mLightPropDamage
                           : services.IsPickupCandidate(*other) ? tuning.mPickupDamage
                                                                : tuning.mPropDamage;
        // Each damage row is ordered body, tail, rotor. A light prop uses its own row even when it
        // is also a pickup candidate.
        damage = row[rotor ? 2 : tail ? 1 : 0];
        mLastHitProp = tPropHandle::Of(other);
    }
    // A prop that does not count passes zero damage, which TakeDamage turns away without effect.
    TakeDamage(damage, other->GetOwnerActor());
    if (counts) {
        mHitTimer = tuning.mHitTimer;
        services.PlayCue(*mOwnerProp, rotor || tail ? "ObjectHitRotor" : "ObjectHitHelicopterBody", point);
    }
    // A prop that does not count still reacts when it strikes the rotor or tail, but the hit
    // effect is left to counting ones.
    if (counts || rotor || tail) {
        if (counts && other->mTransform != nullptr)
            services.SpawnEffect(*other, light ? LIGHT_PROP_HIT_EFFECT : PROP_HIT_EFFECT, other->mTransform->mPosition,
                                 0);
        services.ReactToHit(*other);
    }
    return counts;
}
