// The bear sentry gun: idle, scanning and firing, its aim, its sounds and its breaking.
#include "source/common/ai/environmentmanager/bearsentrygun.h"

#include <cstdio>
#include <initializer_list>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cSentryGunServices gDefaultServices;
cSentryGunServices* gServices = &gDefaultServices;

constexpr int32_t SOUND_NAME_LENGTH = 64;

// A value in [-1, 1] from the stream every machine seeds alike.
float RandomUnit() {
    // The remainder runs from 0 to RANDOM_MAX inclusive, so both -1 and 1 can come out.
    const uint32_t value = GetGameObjectServices().Random() % (RANDOM_MAX + 1u);
    return static_cast<float>(value) / static_cast<float>(RANDOM_MAX) * 2.0f - 1.0f;
}

}  // namespace

void SetSentryGunServices(cSentryGunServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cSentryGunServices& GetSentryGunServices() { return *gServices; }

COORD3 cSentryGunServices::RandomPointAround(const COORD3& centre, float radius) {
    // Each call takes three draws from the shared stream, whatever the radius. A draw made on one
    // machine only would shift the values that follow there.
    COORD3 offset(RandomUnit(), RandomUnit(), RandomUnit());
    // Held inside the ball: a corner of the cube would lie farther than the radius.
    if (offset.LengthSquared() > 1.0f) offset.Normalize();
    // The corner (1, 1, 1) has squared length 3 and is pulled in to about 0.577 on each axis, so
    // the point is never farther than the radius, apart from rounding.
    return centre + offset * radius;
}

cGameActor* cSentryGunServices::GetTargetActor(cBearSentryGun& gun) { return gun.GetTargetRecordActor(); }

bool cSentryGunServices::HasTarget(cBearSentryGun& gun) {
    return GetTargetActor(gun) != nullptr || gun.GetTargetRecordZombie() != nullptr;
}

void cSentryGunServices::PreAim(cBearSentryGun& gun) {
    // The owner finds the next target once this is set; the gun keeps aiming at the old one till then.
    if (!gun.IsTargetValid()) gun.mTargetLost = 1;
}

void cSentryGunServices::SendShotEvent(cBearSentryGun& gun, cGunShotFiredBroadcastEvent& event) {
    cScene* scene = gun.GetOwner() != nullptr ? gun.GetOwner()->mScene : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Without a prop, scene, AI manager or broadcast manager the shot is dropped silently.
    if (broadcasts != nullptr) broadcasts->Broadcast(event, "ai/weaponmanager/gun/bearsentrygun", __LINE__);
}

void cSentryGunServices::UpdateFiring(cBearSentryGun& gun, float seconds) { gun.UpdateFiring(seconds, false); }

bool cSentryGunServices::OwnsShots(const cBearSentryGun& gun) {
    // Every machine runs the sentry; only one sends its shots, which every machine's gun handler fires.
    const cDynamicProp* prop = gun.GetOwner();
    if (prop == nullptr || prop->mControl == nullptr) return IsHostOrOffline();
    const int32_t owner = static_cast<int32_t>(*prop->mControl & CONTROL_OWNER_BITS);
    // A prop that nobody controls falls to the host, or to the only machine when offline, so that
    // it still has one sender.
    if (owner == CONTROL_NOBODY_PLAYER) return IsHostOrOffline();
    return prop->mScene != nullptr && owner == prop->mScene->GetLocalUserPlayer();
}

cBearSentryGun::cBearSentryGun(cDynamicProp* owner) : cGun(owner, TYPE_ID) {
    // StopScanSound takes any value but -1 for a playing sound, so the handle needs this value
    // before anything can ask for a stop.
    mScanSound = -1;
    cPortableProp::Reset();
    ClearSentryFields();
}

// The handle is lost with the gun, and nothing here could stop the scan sound afterwards.
cBearSentryGun::~cBearSentryGun() { StopScanSound(); }

void cBearSentryGun::ClearSentryFields() {
    mSentryState = SENTRY_IDLE;
    mPrevSentryState = SENTRY_IDLE;
    mScanTime = 0.0f;
    mTalkTime = 0.0f;
    mActiveTime = 0.0f;
}

void cBearSentryGun::Reset() {
    cPortableProp::Reset();
    ClearSentryFields();
}

void cBearSentryGun::StopScanSound() {
    if (mScanSound == -1) return;
    gServices->StopSound(mScanSound);
    // Forgetting the handle makes a second stop harmless and lets UpdateScanSounds start a new
    // sound.
    mScanSound = -1;
}

void cBearSentryGun::Update(float seconds) {
    // A shot every machine received flies along the ends it carried, from this gun's own bullet.
    if (IsFireRequested()) {
        // mHitQuery is shared: ComputeAim writes this machine's own aim into it and Fire reads it.
        // The received ends must therefore be copied in right before Fire, or the bullet would
        // follow the local aim.
        mHitQuery.mStart = mShotRay.mStart;
        mHitQuery.mEnd = mShotRay.mEnd;
        Fire();
    }
    cGun::Update(seconds);
    // Changes made between updates, such as by Activate, show up here once. A change made inside
    // the switch below counts as entered only on the next update.
    const bool entered = mPrevSentryState != mSentryState;
    mPrevSentryState = mSentryState;
    tPropTransform* record = mOwnerProp->mTransform;
    switch (mSentryState) {
        case SENTRY_IDLE:
            // Idle needs this work only once: it pauses the animation, stops the scan sound and
            // clears the firing time.
            if (entered) UpdateFiring(seconds, true);
            break;
        case SENTRY_SCANNING:
            if (entered) {
                if (record != nullptr) record->mFlag &= ~tPropFlags::FLAG_ANIM_PAUSED;
                // The entering update adds no time, so the wait for the first aim starts from zero
                // each time scanning begins.
                mScanTime = 0.0f;
                mTalkTime = TALK_START;
            } else {
                mScanTime += seconds;
                if (mScanTime > FIRST_AIM_SECONDS) {
                    // Aiming comes before the change to firing, so mHitQuery already holds a line
                    // to the target when the first shot is sent. With no target this repeats every
                    // update.
                    Aim();
                    if (gServices->HasTarget(*this)) mSentryState = SENTRY_FIRING;
                }
            }
            UpdateScanSounds();
            break;
        // The switch has no way out of firing. OnPickedUp, Deactivate and a breaking TakeHit set
        // idle from outside it.
        case SENTRY_FIRING: gServices->UpdateFiring(*this, seconds); break;
        default: break;
    }
}

void cBearSentryGun::UpdateScanSounds() {
    char name[SOUND_NAME_LENGTH];
    const char* prefix = gServices->GetSoundPrefix(*mOwnerProp);
    if (prefix == nullptr) prefix = "";
    if (mScanSound == -1) {
        std::snprintf(name, sizeof(name), "%sScan", prefix);
        mScanSound = gServices->PlaySound(*mOwnerProp, name, true);
    } else if (mOwnerProp->GetLinearVelocity().LengthSquared() > 0.0f) {
        gServices->SetSoundTransform(mScanSound, mOwnerProp->GetWorldMatrix());
    }
    // mTalkTime holds the scan time of the last talk sound. Starting it at TALK_START gives the
    // first one a wait of its own; later ones are more than TALK_GAP apart.
    if (mScanTime > mTalkTime + TALK_GAP) {
        mTalkTime = mScanTime;
        std::snprintf(name, sizeof(name), "%sTalk", prefix);
        gServices->PlaySound(*mOwnerProp, name, false);
    }
}

void cBearSentryGun::OnPickedUp(cGameActor* actor) {
    mSentryState = SENTRY_IDLE;
    cPlayerWeapon::OnReleased(actor);
}

void cBearSentryGun::Activate() {
    cPlayerWeapon::Activate();
    // Only the state is set here. The next Update sees the change, lets the animation run and
    // starts the scan sound.
    mSentryState = SENTRY_SCANNING;
}

void cBearSentryGun::Deactivate() {
    cPlayerWeapon::Deactivate();
    // The next Update does the rest of the switching off through UpdateFiring with off set.
    mSentryState = SENTRY_IDLE;
}

void cBearSentryGun::GetMuzzle(COORD3& position, COORD3* direction) {
    // The prop's own position is the fallback when the model is not loaded or has no launch
    // locator. The direction is then left unwritten, so a caller who asks for it must set it
    // beforehand.
    position = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    if (!mOwnerProp->CheckFlag2(FLAG2_LOADED) ||
        mOwnerProp->FindModelNode(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME) == nullptr)
        return;
    const MATRIX44 locator =
        mOwnerProp->GetNodeMatrix(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME, nullptr, false);
    position = locator.GetTranslation();
    // The third column of the locator's rotation, its z axis, is the way the muzzle points.
    if (direction != nullptr) *direction = COORD3(locator.At(0, 2), locator.At(1, 2), locator.At(2, 2));
}

void cBearSentryGun::Aim() {
    // The check for a lost target comes first, but it does not drop the target, so the aim below
    // can still use the old one.
    gServices->PreAim(*this);
    ComputeAim();
}

void cBearSentryGun::ComputeAim() {
    // Without a target the gun keeps its last aim and goes on scanning.
    cGameActor* target = gServices->GetTargetActor(*this);
    // The actor goes first; the zombie record is only asked when there is no actor.
    const cZombieInfo* zombie = target == nullptr ? GetTargetRecordZombie() : nullptr;
    if (target == nullptr && zombie == nullptr) return;
    COORD3 muzzle;
    GetMuzzle(muzzle, nullptr);
    const COORD3 at = target != nullptr ? GetPlayerWeaponServices().GetActorPosition(*target) : zombie->GetPosition();
    // The gun aims at a random point within AIM_RADIUS of the target, so successive shots scatter.
    const COORD3 point = gServices->RandomPointAround(at, AIM_RADIUS);
    COORD3 direction = point - muzzle;
    // If the point falls exactly on the muzzle there is no direction to take, and the world's z
    // axis stands in.
    if (direction.Normalize() <= 0.0f) direction = COORD3(0.0f, 0.0f, 1.0f);
    mAimDirection = direction;
    mAimEnd = muzzle + direction * AIM_LENGTH;
    COORD3 obstacle;
    // An obstacle shortens the line but leaves mAimDirection as it was.
    if (gServices->FindFirstObstacle(*this, muzzle, mAimEnd, obstacle)) mAimEnd = obstacle;
    // These ends stay until the next aim or the next received shot. SendShot takes its end point
    // from here.
    mHitQuery.mStart = muzzle;
    mHitQuery.mEnd = mAimEnd;
}

void cBearSentryGun::Fire() {
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    cBullet* bullet = environment != nullptr ? environment->AllocateBullet() : nullptr;
    const cFirearmItem* firearm = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cFirearmItem>() : nullptr;
    // Without a bullet or a firearm definition nothing is fired, and mFiringCounter keeps its
    // value.
    if (bullet == nullptr || firearm == nullptr) return;
    gServices->FireBullet(*bullet, *this, mOwnerProp->GetOwnerActor(), GetParentActor(), mHitQuery,
                          firearm->mBaseBulletDamage);
    mFiringCounter = 0;
}

void cBearSentryGun::TakeHit() {
    mOwnerProp->mDurability -= 1.0f;
    // The gun breaks once less than one point is left: from 3, two hits leave 1 and it still
    // stands, and the third breaks it.
    if (mOwnerProp->mDurability >= 1.0f) return;
    Break(BREAK_KIND, 0, -1);
    mSentryState = SENTRY_IDLE;
}

void cBearSentryGun::UpdateFiring(float seconds, bool off) {
    if (off) {
        // Entering the scanning state clears this flag again.
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag |= tPropFlags::FLAG_ANIM_PAUSED;
        mActiveTime = 0.0f;
        StopScanSound();
        return;
    }
    // The shot goes out before any new aim, so it uses the line worked out in an earlier update.
    if (IsFireReady()) SendShot();
    mActiveTime += seconds;
    // The active time is not cleared while firing goes on, so once past the limit the gun aims
    // again on every update.
    if (mActiveTime > AIM_AFTER_SECONDS) Aim();
}

bool cBearSentryGun::IsFireReady() const {
    const cFirearmItem* firearm = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cFirearmItem>() : nullptr;
    const float rate = firearm != nullptr ? firearm->mFiringRate : 0.0f;
    // A rate that is not above 0 (or not a number) never fires.
    if (!(rate > 0.0f)) return false;
    // The rate is in shots per second: a rate of 4 asks for more than 0.25 s since the last shot.
    return GetClockSeconds() - mLastShotTime > 1.0f / rate;
}

bool cBearSentryGun::IsTargetValid() const {
    // A zombie target is good until it is flagged dead. An actor must be a hostile NPC that is not
    // down, and an empty record counts as not valid.
    if (const cZombieInfo* zombie = GetTargetRecordZombie())
        return (zombie->mFlags & cZombieInfo::FLAG_DEAD) == 0;
    if (const cGameActor* actor = GetTargetRecordActor()) return IsHostileShotNPC(*actor) && !actor->IsDown();
    return false;
}

void cBearSentryGun::SendShot() {
    if (!gServices->OwnsShots(*this)) return;
    COORD3 muzzle;
    // The start is the muzzle as it is now, while the end and direction come from the last aim, so
    // a gun moved since then still shoots from its present place.
    GetMuzzle(muzzle, nullptr);
    // The gun is its own shooter: the event names no actor, only the gun prop.
    cGunShotFiredBroadcastEvent event;
    event.mGunShotType = 0;
    event.mProp = mOwnerProp;
    event.mShotStartPosition = muzzle;
    event.mShotEndPosition = mHitQuery.mEnd;
    event.mShotDirection = mAimDirection;
    // With no target recorded the event keeps its default target and is still sent.
    if (cZombieInfo* zombie = GetTargetRecordZombie()) {
        event.mTarget.mKind = tEventObjectRef::KIND_ZOMBIE;
        event.mTarget.mZombie = zombie;
    } else if (cGameActor* actor = GetTargetRecordActor()) {
        event.mTarget.mKind = tEventObjectRef::KIND_ACTOR;
        event.mTarget.mActor = actor;
    }
    gServices->SendShotEvent(*this, event);
}

void cBearSentryGun::SetTarget(cGameActor* actor) {
    // Each overload clears the other's handle, so at most one target is recorded. A null pointer
    // leaves none, but it must have a type, as a bare nullptr fits both overloads.
    mTargetZombie.Clear();
    mTargetActor = tActorHandle::Of(actor);
    mTargetKind = actor != nullptr ? TARGET_ACTOR : TARGET_NONE;
}

void cBearSentryGun::SetTarget(cZombieInfo* zombie) {
    mTargetActor.Clear();
    mTargetZombie = tZombieHandle::Of(zombie);
    mTargetKind = zombie != nullptr ? TARGET_ZOMBIE : TARGET_NONE;
}

cGameActor* cBearSentryGun::GetTargetRecordActor() const {
    // The kind decides which handle is read, so at most one of the two getters gives a target.
    return mTargetKind == TARGET_ACTOR ? mTargetActor.Get() : nullptr;
}

cZombieInfo* cBearSentryGun::GetTargetRecordZombie() const {
    return mTargetKind == TARGET_ZOMBIE ? mTargetZombie.Get() : nullptr;
}
