// The local player's aim with a firearm: the reticle's accuracy, the aim frame the camera hands over
// and the point the aim meets the world.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/weaponmanager/shotworld.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

cShotWorld* gShotWorld = nullptr;

const cFirearmItem* FirearmOf(const cDynamicProp* prop) {
    return prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cFirearmItem>() : nullptr;
}

COORD3 Normalised(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : fallback;
}

}  // namespace

cShotWorld* GetShotWorld() { return gShotWorld; }
void SetShotWorld(cShotWorld* world) { gShotWorld = world; }

bool ShotRayCast(const COORD3& from, const COORD3& to, tShotHit* hit) {
    *hit = tShotHit();
    return gShotWorld != nullptr && gShotWorld->CastRay(from, to, hit);
}

int32_t ShotRayCastAllHits(const COORD3& from, const COORD3& to, const cPhysicsObject* ignore, tShotHit* hits,
                           int32_t maxHits) {
    if (gShotWorld == nullptr || maxHits <= 0) return 0;
    const int32_t count = gShotWorld->CastRayAllHits(from, to, ignore, hits, maxHits);
    return count < 0 ? 0 : count > maxHits ? maxHits : count;
}

void cWeaponAim::Init() {
    cScene* scene = mScene;
    *this = cWeaponAim();
    mScene = scene;
}

cGameActor* cWeaponAim::LocalPlayer() const {
    return mScene != nullptr ? mScene->GetPlayerOrNPC(mScene->GetLocalUserPlayer(), 0) : nullptr;
}

void cWeaponAim::Update(float) {
    cGameActor* player = LocalPlayer();
    if (AimTargetIsValid(player)) {
        mAiming = true;
        broadcasthandlers::PostAVEvent(mScene, AV_AIMING, {});
        mAimingReset = 0.0f;
        // Once per update, not scaled by the frame time: the recovery is counted in updates.
        if (mAccuracy < mBestAccuracy) {
            mAccuracy = std::fmin(mAccuracy + mReturnRate, mBestAccuracy);
            ++mRecoveryUpdates;
            if (mAccuracy >= mBestAccuracy) {
                dbLog("[WEAPONS] Aim back to its best %.3f after %d updates\n", mAccuracy, mRecoveryUpdates);
                mRecoveryUpdates = 0;
            }
        }
    } else if (mAiming) {
        broadcasthandlers::PostAVEvent(mScene, AV_AIM_ENDED, {});
        mAiming = false;
    }
}

void cWeaponAim::SetWeapon(cDynamicProp* weapon) {
    const cFirearmItem* firearm = FirearmOf(weapon);
    mWeapon = tPropHandle::Of(firearm != nullptr ? weapon : nullptr);
    if (firearm == nullptr) {
        mBestAccuracy = DEFAULT_BEST_ACCURACY;
        mWorstAccuracy = DEFAULT_WORST_ACCURACY;
        mReturnRate = DEFAULT_RETURN_RATE;
        mDecreasePerShot = DEFAULT_DECREASE_PER_SHOT;
        mMinMovementRate = DEFAULT_MIN_MOVEMENT_RATE;
        mReticleType = DEFAULT_RETICLE_TYPE;
    } else {
        mBestAccuracy = firearm->mReticleBestAccuracy;
        mWorstAccuracy = firearm->mReticleWorstAccuracy;
        mReturnRate = firearm->mReticleReturnToNormalAccuracyRate;
        mDecreasePerShot = firearm->mReticleAccuracyDecreasePerShot;
        mMinMovementRate = firearm->mReticleMinMovementRate;
        mReticleType = firearm->mReticleType;
        // Item files are outside input: the worst is kept at or below the best, so that the accuracy
        // always has a range to live in.
        if (mWorstAccuracy > mBestAccuracy) mWorstAccuracy = mBestAccuracy;
    }
    mAccuracy = mBestAccuracy;
}

void cWeaponAim::SetAimProfile(cGameActor* actor, cDynamicProp* item) {
    // The aim is the local player's: another player's item changes nothing here.
    if (actor == nullptr || !actor->IsPlayer() || (mScene != nullptr && actor != LocalPlayer())) return;
    SetWeapon(item);
}

bool cWeaponAim::AimTargetIsValid(const cGameActor* actor) const {
    return actor != nullptr && mActive && mWeapon.Get() != nullptr;
}

void cWeaponAim::ForgetWeapon(const cProp* prop) {
    if (prop != nullptr && static_cast<const cProp*>(mWeapon.Get()) == prop) SetWeapon(nullptr);
    if (mTarget == reinterpret_cast<tAIWord>(prop)) mTarget = 0;
}

void cWeaponAim::NoteShot() { mAccuracy = std::fmax(mAccuracy - mDecreasePerShot, mWorstAccuracy); }

void cWeaponAim::UpdateAimPoint(const tView& view, const COORD3& lookAt) {
    mView = view;
    mFramePosition = view.mPosition;
    mFrameHeading = view.mHeading + mAimHeadingOffset * DEGREES_TO_RADIANS;
    mFramePitch = view.mPitch + mAimPitchOffset * DEGREES_TO_RADIANS;
    const float cosPitch = std::cos(mFramePitch);
    const COORD3 along(cosPitch * std::sin(mFrameHeading), std::sin(mFramePitch), cosPitch * std::cos(mFrameHeading));
    COORD3 far = mFramePosition + along * mAimDistance;
    const COORD3 direction = Normalised(far - view.mPosition, COORD3(0.0f, 0.0f, 1.0f));
    // Start just past the point nearest the player, so that nothing between camera and player is hit;
    // with the camera in front of the player this moves the start back behind the camera.
    const float t = Dot(lookAt - view.mPosition, direction) + 0.5f;
    mFramePosition = mFramePosition + direction * t;
    COORD3 end = mFramePosition + Normalised(far - mFramePosition, direction) * AIM_DISTANCE;
    tShotHit hit;
    if (ShotRayCast(mFramePosition, far, &hit)) {
        far = mFramePosition + (far - mFramePosition) * hit.mFraction;
        end = far;
    }
    mAimPoint = far;
    if (AimTargetIsValid(LocalPlayer())) {
        mPlayerAimPoint = end;
        mPlayerAimSet = true;
    }
}

void cWeaponAim::UpdateCamera(const cOrbit& boom, const COORD3& target) {
    mCameraBoom = boom;
    mCameraTarget = target;
    ++mCameraUpdates;
    // The boom runs from the pivot out to the eye; the view looks back along it.
    const COORD3 eye = boom.OrbitToPosition();
    const COORD3 look = Normalised(target - eye, COORD3(0.0f, 0.0f, 1.0f));
    tView view;
    view.mPosition = eye;
    view.mHeading = std::atan2(look.x, look.z);
    view.mPitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, look.y)));
    UpdateAimPoint(view, target);
}
