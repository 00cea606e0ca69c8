// The gunship's strafing run: its gunner fires every frame at an aim point that chases the target, for
// a fixed time, and holds fire while the target stands in the melee zone beside the boss.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cBattleInterface;
class cDynamicProp;
class cGameActor;
class cGun;

class cGunshipStrafe {
public:
    void Reset() { *this = cGunshipStrafe(); }
    // The run starts: the owner shoots through the gunner's gun, aiming first at the point.
    void Start(cGameActor* owner, cGameActor* target, cDynamicProp* gunner, const COORD3& point);
    void Update(float seconds);
    void Cancel();
    // The aim point closes "starfe_target_correction_per_s" of its gap to the target every update,
    // whatever the frame time; the owner's aim direction becomes the unit way from the gunner's muzzle
    // to it (z when they coincide).
    void UpdateAim(float seconds);
    // The running battle, seen through the owner; null without one.
    cBattleInterface* GetActiveBattle() const;

    cGun* GetGunner() const;
    bool IsActive() const { return mActive; }

    tActorHandle mOwner;
    tActorHandle mTarget;
    tPropHandle mGunner;
    COORD3 mStartPoint{0.0f, 0.0f, 0.0f};
    float mElapsed = 0.0f;
    float mEndTime = 0.0f;  // scene seconds of the last run's end
    bool mActive = false;
    bool mWasActive = false;  // active as of the start of the last update
    COORD3 mAimPoint{0.0f, 0.0f, 0.0f};
};
