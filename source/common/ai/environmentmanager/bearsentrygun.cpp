// The bear sentry gun: idle, scanning and firing, its aim, its sounds and its breaking.
#include "source/common/ai/environmentmanager/bearsentrygun.h"

#include <cstdio>
#include <initializer_list>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cSentryGunServices gDefaultServices;
cSentryGunServices* gServices = &gDefaultServices;

constexpr int32_t SOUND_NAME_LENGTH = 64;

// A value in [-1, 1] from the stream every machine seeds alike.
float RandomUnit() {
    const uint32_t value = GetGameObjectServices().Random() % (RANDOM_MAX + 1u);
    return static_cast<float>(value) / static_cast<float>(RANDOM_MAX) * 2.0f - 1.0f;
}

}  // namespace

void SetSentryGunServices(cSentryGunServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cSentryGunServices& GetSentryGunServices() { return *gServices; }

COORD3 cSentryGunServices::RandomPointAround(const COORD3& centre, float radius) {
    COORD3 offset(RandomUnit(), RandomUnit(), RandomUnit());
    // Held inside the ball: a corner of the cube would lie farther than the radius.
    if (offset.LengthSquared() > 1.0f) offset.Normalize();
    return centre + offset * radius;
}

bool cSentryGunServices::HasTarget(cBearSentryGun& gun) { return GetTargetActor(gun) != nullptr; }

cBearSentryGun::cBearSentryGun(cDynamicProp* owner) : cGun(owner, TYPE_ID) {
    mScanSound = -1;
    cPortableProp::Reset();
    ClearSentryFields();
}

cBearSentryGun::~cBearSentryGun() { StopScanSound(); }

void cBearSentryGun::ClearSentryFields() {
    mSentryState = SENTRY_IDLE;
    mPrevSentryState = SENTRY_IDLE;
    mScanTime = 0.0f;
    mTalkTime = 0.0f;
}

void cBearSentryGun::Reset() {
    cPortableProp::Reset();
    ClearSentryFields();
}

void cBearSentryGun::StopScanSound() {
    if (mScanSound == -1) return;
    gServices->StopSound(mScanSound);
    mScanSound = -1;
}

void cBearSentryGun::Update(float seconds) {
    cGun::Update(seconds);
    const bool entered = mPrevSentryState != mSentryState;
    mPrevSentryState = mSentryState;
    tPropTransform* record = mOwnerProp->mTransform;
    switch (mSentryState) {
        case SENTRY_IDLE:
            if (!entered) break;
            if (record != nullptr) record->mFlag |= tPropFlags::FLAG_ANIM_PAUSED;
            StopScanSound();
            break;
        case SENTRY_SCANNING:
            if (entered) {
                if (record != nullptr) record->mFlag &= ~tPropFlags::FLAG_ANIM_PAUSED;
                mScanTime = 0.0f;
                mTalkTime = TALK_START;
            } else {
                mScanTime += seconds;
                if (mScanTime > FIRST_AIM_SECONDS) {
                    Aim();
                    if (gServices->HasTarget(*this)) mSentryState = SENTRY_FIRING;
                }
            }
            UpdateScanSounds();
            break;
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
    mSentryState = SENTRY_SCANNING;
}

void cBearSentryGun::Deactivate() {
    cPlayerWeapon::Deactivate();
    mSentryState = SENTRY_IDLE;
}

void cBearSentryGun::GetMuzzle(COORD3& position, COORD3* direction) {
    position = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    if (!mOwnerProp->CheckFlag2(FLAG2_LOADED) ||
        mOwnerProp->FindModelNode(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME) == nullptr)
        return;
    const MATRIX44 locator =
        mOwnerProp->GetNodeMatrix(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME, nullptr, false);
    position = locator.GetTranslation();
    if (direction != nullptr) *direction = COORD3(locator.At(0, 2), locator.At(1, 2), locator.At(2, 2));
}

void cBearSentryGun::Aim() {
    gServices->PreAim(*this);
    ComputeAim();
}

void cBearSentryGun::ComputeAim() {
    // Without a target the gun keeps its last aim and goes on scanning.
    cGameActor* target = gServices->GetTargetActor(*this);
    if (target == nullptr) return;
    COORD3 muzzle;
    GetMuzzle(muzzle, nullptr);
    const COORD3 point = gServices->RandomPointAround(GetPlayerWeaponServices().GetActorPosition(*target), AIM_RADIUS);
    COORD3 direction = point - muzzle;
    if (direction.Normalize() <= 0.0f) direction = COORD3(0.0f, 0.0f, 1.0f);
    mAimDirection = direction;
    mAimEnd = muzzle + direction * AIM_LENGTH;
    COORD3 obstacle;
    if (gServices->FindFirstObstacle(*this, muzzle, mAimEnd, obstacle)) mAimEnd = obstacle;
    mHitQuery.mStart = muzzle;
    mHitQuery.mEnd = mAimEnd;
}

void cBearSentryGun::Fire() {
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    cBullet* bullet = environment != nullptr ? environment->AllocateBullet() : nullptr;
    const cFirearmItem* firearm = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cFirearmItem>() : nullptr;
    if (bullet == nullptr || firearm == nullptr) return;
    gServices->FireBullet(*bullet, *this, mOwnerProp->GetOwnerActor(), GetParentActor(), mHitQuery,
                          firearm->mBaseBulletDamage);
    mFiringCounter = 0;
}

void cBearSentryGun::TakeHit() {
    mOwnerProp->mDurability -= 1.0f;
    if (mOwnerProp->mDurability >= 1.0f) return;
    Break(BREAK_KIND, 0, -1);
    mSentryState = SENTRY_IDLE;
}
