// The record of one shot: who fires which gun, where the shot starts and goes, and what it is aimed at.
// It goes out as the "GunShotFired" event, which every machine's gun stores and fires on its next
// update. The vehicle weapon mounts are not part of it yet.
#pragma once

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cGameActor;
class cGun;
class cGunShotFiredBroadcastEvent;
class cZombieInfo;

struct cShotInfo {
    cGameActor* mShooter = nullptr;
    cDynamicProp* mGun = nullptr;
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
    cZombieInfo* mTargetZombie = nullptr;
    cGameActor* mTargetActor = nullptr;
    float mAimError = 0.0f;

    static constexpr float HOSTILE_SHOT_RANGE = 1000.0f;

    // Fills the record for the actor's shot with its gun: the gun's prepared shot (muzzle, aim and cast);
    // a hostile NPC's from its muzzle along its aim, with its aim error. The weapon mount of a ridden
    // vehicle aims instead once the weapon manager keeps the mounts.
    static void InitFromActor(cShotInfo& shot, cGameActor& actor, cGun& gun, cZombieInfo* targetZombie,
                              cGameActor* targetActor);
    // The event of the shot: type 0, the shooter, the gun, the ends and the target.
    void FillEvent(cGunShotFiredBroadcastEvent& event) const;
};
