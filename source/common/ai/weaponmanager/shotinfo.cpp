#include "source/common/ai/weaponmanager/shotinfo.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

void cShotInfo::InitFromActor(cShotInfo& shot, cGameActor& actor, const cGun& gun, cZombieInfo* targetZombie,
                              cGameActor* targetActor) {
    shot = cShotInfo{};
    shot.mShooter = &actor;
    shot.mGun = gun.GetOwner();
    const tPropTransform* transform = shot.mGun != nullptr ? shot.mGun->mTransform : nullptr;
    shot.mStart = transform != nullptr ? transform->mPosition : actor.GetPosition();
    shot.mDirection = gun.mAimDirection;
    shot.mEnd = gun.mAimEnd;
    shot.mTargetZombie = targetZombie;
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
    if (mTargetZombie != nullptr) {
        event.mTarget.mKind = tEventObjectRef::KIND_ZOMBIE;
        event.mTarget.mZombie = mTargetZombie;
    } else if (mTargetActor != nullptr) {
        event.mTarget.mKind = tEventObjectRef::KIND_ACTOR;
        event.mTarget.mActor = mTargetActor;
    }
}
