/*
 * Turns one actor's shot into a record, and that record into a broadcast event. InitFromActor
 * takes the ends and direction from the gun's PrepareShot, then overwrites them for a hostile NPC
 * with a ray from the muzzle along its aim. FillEvent copies a filled record out and changes
 * nothing in it.
 */
#include "source/common/ai/weaponmanager/shotinfo.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

void cShotInfo::InitFromActor(cShotInfo& shot, cGameActor& actor, cGun& gun, cZombieInfo* targetZombie,
                              cGameActor* targetActor) {
    shot = cShotInfo{};
    shot.mShooter = &actor;
    shot.mGun = gun.GetOwner();
    // The shooter's machine aims and casts the shot; the others fire along the ends it sends.
    const tShotRay& ray = gun.PrepareShot();
    shot.mStart = ray.mStart;
    shot.mEnd = ray.mEnd;
    shot.mDirection = ray.mDirection;
    if (IsHostileShotNPC(actor)) {
        // A hostile NPC's shot goes out as its aim, which every machine turns into the same shot.
        const cActorStatusInfo& status = actor.GetStatusInfo();
        const COORD3 direction = COORD3::SafeNormalize(status.mAimDirection);
        // An aim that gives no direction falls back to +z, so the end never collapses onto the
        // muzzle.
        shot.mDirection = direction.LengthSquared() > 0.0f ? direction : COORD3(0.0f, 0.0f, 1.0f);
        shot.mAimError = status.mAimError;
        gun.GetMuzzle(shot.mStart, nullptr);
        shot.mEnd = shot.mStart + shot.mDirection * HOSTILE_SHOT_RANGE;
    }
    shot.mTargetZombie = targetZombie;
    // The zombie wins when both targets are given, so at most one is set.
    shot.mTargetActor = targetZombie == nullptr ? targetActor : nullptr;
}

void cShotInfo::FillEvent(cGunShotFiredBroadcastEvent& event) const {
    event.mGunShotType = 0;
    event.mShooter.mKind = tEventObjectRef::KIND_ACTOR;
    event.mShooter.mActor = mShooter;
    event.mProp = mGun;
    event.mShotStartPosition = mStart;
    event.mShotEndPosition = mEnd;
    event.mShotDirection = mDirection;
    event.mShotSpread = mAimError;
    // With neither target the event's own target is left untouched.
    if (mTargetZombie != nullptr) {
        event.mTarget.mKind = tEventObjectRef::KIND_ZOMBIE;
        event.mTarget.mZombie = mTargetZombie;
    } else if (mTargetActor != nullptr) {
        event.mTarget.mKind = tEventObjectRef::KIND_ACTOR;
        event.mTarget.mActor = mTargetActor;
    }
}
