// The one record by which melee, bullets, projectiles, explosions and zombie attacks report a hit:
// built from where the blow came from, the actor hit, the attacking zombie, the source object, the
// hit kind and a strength. Hit processing completes it, decides the reaction and the damage, and
// sends the events that apply it on every machine.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cProp;
class cSceneObject;
class cZombieInfo;

// What hit processing reads of the attack that dealt the blow.
struct tHitAttackDefinition {
    float mDamageMultiplier = 1.0f;
    bool mInterrupt = false;  // the attack interrupts only zombies that can be grabbed
};

// A projectile's part in a hit: its base damage, the prop it was launched as, and where it was.
struct tHitProjectile {
    float mBaseDamage = 0.0f;
    cProp* mOwnerProp = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

// What the AI hears of a bullet that hit a dynamic prop: where and how the bullet struck, the zone,
// the instance ids of the prop that fired and of the prop hit (-1 for none), and the material.
struct tBulletHitRecord {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 1.0f, 0.0f};
    int32_t mZoneId = 0;
    int32_t mShooterPropId = 0;
    int32_t mHitPropId = 0;
    int32_t mMaterial = 0;
    void Init() { *this = tBulletHitRecord{}; }
};

struct tHitInfo {
    static constexpr int32_t MAX_HIT_TYPE = 86;
    // "No reaction": carried as itself, never used to index a table of reactions.
    static constexpr int32_t NO_HIT_TYPE = 87;
    static constexpr int32_t NO_ZOMBIE = -1;
    // The hit types the processing treats apart.
    static constexpr int32_t HIT_TYPE_STAGGER = 2;
    static constexpr int32_t HIT_TYPE_BLOCKABLE = 3;
    static constexpr int32_t HIT_TYPE_GRAPPLE = 4;
    static constexpr int32_t HIT_TYPE_HELD = 7;
    static constexpr int32_t HIT_TYPE_NO_MELEE = 9;
    static constexpr int32_t HIT_TYPE_THROWN_OFF = 11;
    static constexpr int32_t HIT_TYPE_KNOCKBACK = 14;
    static constexpr int32_t HIT_TYPE_KNOCKBACK_REACTION = 15;
    static constexpr int32_t HIT_TYPE_BLOB = 16;
    static constexpr int32_t HIT_TYPE_SHOVE = 32;

    tHitInfo() = default;
    tHitInfo(const COORD3& sourcePosition, const COORD3& sourceDirection, cGameActor* victim, int32_t zombie,
             cProp* sourceObject, int32_t hitType, float strength)
        : mPosition(sourcePosition),
          mDirection(sourceDirection),
          mVictim(victim),
          mAttackingZombie(zombie),
          mSourceObject(sourceObject),
          mHitType(ClampHitType(hitType)),
          mStrength(strength),
          mSourcePosition(sourcePosition) {}

    static bool IsReaction(int32_t hitType) { return hitType >= 0 && hitType <= MAX_HIT_TYPE; }
    // A type outside 0..86 is no reaction (87), never reaction 0.
    static int32_t ClampHitType(int32_t hitType) { return IsReaction(hitType) ? hitType : NO_HIT_TYPE; }

    COORD3 mPosition{0.0f, 0.0f, 0.0f};  // the hit position
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    cGameActor* mAttacker = nullptr;
    cGameActor* mVictim = nullptr;
    int32_t mAttackingZombie = NO_ZOMBIE;  // the attacking zombie's index in the zombie manager
    cProp* mSourceObject = nullptr;        // the prop or weapon that hit
    int32_t mHitType = 0;                  // 0 to 86, or NO_HIT_TYPE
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

    const tHitAttackDefinition* mAttackDefinition = nullptr;
    cZombieInfo* mAttackerZombie = nullptr;
    cZombieInfo* mVictimZombie = nullptr;
    const tHitProjectile* mProjectile = nullptr;
    float mHitHeading = 0.0f;
    int32_t mIncomingHitType = 0;
    bool mKnockDown = false;
    bool mReaction = false;
    bool mIgnored = false;
    bool mForced = false;
    bool mSourceDamage = false;  // a thrown object's strength is the damage
    bool mKeepDamage = false;    // the damage stands without a reaction
    int32_t mHitKind = 0;
    int32_t mSecondHitKind = 0;
    int32_t mBlobKind = -1;
    int32_t mPropInstanceId = -1;
    float mDamageReduction = 0.0f;  // 0..1
    float mKnockbackValues[2] = {};
    COORD3 mSourcePosition{0.0f, 0.0f, 0.0f};  // the hit source position
    // What a melee weapon adds: where it struck, the zone, the impulse, the limbs it takes off (and
    // whether for good), whether the impact plays synchronised, and the caller's word.
    COORD3 mImpactPosition{0.0f, 0.0f, 0.0f};
    int32_t mHitZone = 1;
    float mImpulse = 1.0f;
    int32_t mLimbBits = 0;
    bool mLimbDestroy = false;
    bool mSynchronised = false;
    int32_t mContextWord = 0;
    // The class of source that dealt the hit (0 unset; a zombie's own pending kill uses 7 and 13).
    int32_t mSourceClass = 0;
};
