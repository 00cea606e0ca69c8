// The record of one shot a player fires: who fires which gun, where the shot starts and goes, and what
// it is aimed at. It goes out as the "GunShotFired" event. This is its least form: the weapon
// manager's shot rays (bullets, their hits and the vehicle weapon mounts) will grow it with the rest
// of what a shot carries.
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

    // Fills the record for the actor's shot with its gun: from the gun's muzzle (its prop's position)
    // along the gun's aim to its aim end, at the target named. The weapon mount of a ridden vehicle
    // aims instead once the weapon manager keeps the mounts.
    static void InitFromActor(cShotInfo& shot, cGameActor& actor, const cGun& gun, cZombieInfo* targetZombie,
                              cGameActor* targetActor);
    // The event of the shot: type 0, the shooter, the gun, the ends and the target.
    void FillEvent(cGunShotFiredBroadcastEvent& event) const;
};
