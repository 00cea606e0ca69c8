// The one record by which melee, bullets, projectiles, explosions and zombie attacks report a hit:
// built from where the blow came from, the actor hit, the attacking zombie, the source object, the
// hit kind and a strength. Combat fills in the damage it resolves.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cProp;
class cSceneObject;

struct tHitInfo {
    static constexpr int32_t MAX_HIT_TYPE = 86;
    static constexpr int32_t NO_ZOMBIE = -1;

    tHitInfo() = default;
    tHitInfo(const COORD3& sourcePosition, const COORD3& sourceDirection, cGameActor* victim, int32_t zombie,
             void* sourceObject, int32_t hitType, float strength)
        : mPosition(sourcePosition),
          mDirection(sourceDirection),
          mVictim(victim),
          mAttackingZombie(zombie),
          mSourceObject(sourceObject),
          mHitType(hitType >= 0 && hitType <= MAX_HIT_TYPE ? hitType : 0),
          mStrength(strength) {}

    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    cGameActor* mAttacker = nullptr;
    cGameActor* mVictim = nullptr;
    int32_t mAttackingZombie = NO_ZOMBIE;  // the zombie's index in the zombie manager
    void* mSourceObject = nullptr;
    int32_t mHitType = 0;  // 0 to 86
    float mStrength = 0.0f;
    float mDamage = 0.0f;
    uint32_t mFlags = 0;
    // What hit arbitration tells hits apart by: the second references (a zombie's or prop's object),
    // the weapon prop, a second kind word, the attack's id, and whether a battle took the hit.
    cSceneObject* mSecondAttacker = nullptr;
    cSceneObject* mSecondVictim = nullptr;
    cProp* mWeaponProp = nullptr;
    int32_t mSecondKind = 0;
    int32_t mAttackId = 0;
    bool mHandled = false;
};
