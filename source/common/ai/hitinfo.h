// The one record by which melee, collisions, particles, bullets, projectiles, explosions and zombie
// attacks report a hit. The code that detects a hit builds one on its stack, fills what it knows and
// hands it to hit processing, which writes its verdicts back into the same record and sends the events
// that apply the hit on every machine. It owns nothing: every pointer is borrowed for that one call.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cProp;
class cSceneObject;
class cZombieInfo;
struct tAttackInfo;

// A shot's part in a hit: its base damage, the prop it was launched as, and where it was.
struct tHitProjectile {
    float mBaseDamage = 0.0f;
    cProp* mOwnerProp = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

// The state of a prop that collided, as prop-collision code hands it over and the zombie damage event
// carries it (only when valid).
struct tPropCollidedSnapshot {
    MATRIX44 mMatrix;
    COORD3 mContactPoint{0.0f, 0.0f, 0.0f};
    COORD3 mTravelDir{0.0f, 0.0f, 0.0f};
    bool mTaken = false;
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
    // Hit types are the attack names 0..35 (NO_ATTACK_TYPE none), reactions the reaction names 0..86
    // (NO_HIT_TYPE none). Both travel in a few bits, so a received value beyond its table reads as none
    // and is carried as itself, never used as an index.
    static constexpr int32_t NUM_ATTACK_TYPES = 36;
    static constexpr int32_t NO_ATTACK_TYPE = 36;
    static constexpr int32_t MAX_HIT_TYPE = 86;
    static constexpr int32_t NO_HIT_TYPE = 87;
    static constexpr int32_t DEFAULT_DEATH_REACTION = 34;  // "weaponheavy"
    static constexpr int32_t NO_BONE = 1;                  // no particular bone group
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

    tHitInfo() { Clear(); }
    // A hit by an actor or an object.
    tHitInfo(const tAttackInfo* attackDef, cGameActor* victim, cGameActor* attacker, cProp* source,
             int32_t attackType, float hitDirection, const COORD3& contactPoint);
    // A zombie's attack.
    tHitInfo(const tAttackInfo* attackDef, cGameActor* victim, cZombieInfo* attackerZombie, cProp* source,
             int32_t attackType, float hitDirection);
    // A hit on a zombie with all that a weapon knows of it; a null snapshot leaves the record's absent.
    tHitInfo(const tAttackInfo* attackDef, cZombieInfo* victimZombie, cGameActor* attacker, float damage,
             cProp* source, int32_t attackType, int32_t reaction, int32_t deathReaction, uint32_t limbMask,
             const COORD3& contactPoint, const COORD3& sliceTravelDir, int32_t hitBone, const COORD3& impactDirection,
             float hitMagnitude, const tPropCollidedSnapshot* snapshot, bool limbCutFlag, bool levelTargetFlag);

    // Every field but the snapshot back to its default.
    void Clear();

    static bool IsReaction(int32_t reaction) { return reaction >= 0 && reaction <= MAX_HIT_TYPE; }
    // A reaction outside 0..86 is no reaction (87), never reaction 0.
    static int32_t ClampHitType(int32_t reaction) { return IsReaction(reaction) ? reaction : NO_HIT_TYPE; }
    static bool IsAttackType(int32_t type) { return type >= 0 && type < NUM_ATTACK_TYPES; }
    // An attack type outside 0..35 is none (36).
    static int32_t ClampAttackType(int32_t type) { return IsAttackType(type) ? type : NO_ATTACK_TYPE; }

    // The names of the tables, matched without regard to case; null, or none, outside them.
    static const char* GetAttackTypeName(int32_t type);
    static int32_t FindAttackType(const char* name);
    static const char* GetReactionName(int32_t reaction);
    static int32_t FindReaction(const char* name);

    // The attack block of the animation attack that dealt the blow: its effectiveness scales the
    // attacker's melee damage, and a push-aside blow lets the zombie's own state decide its reaction.
    const tAttackInfo* mAttackDef;
    cGameActor* mAttacker;
    cZombieInfo* mAttackerZombie;
    cGameActor* mVictim;
    cZombieInfo* mVictimZombie;
    float mHitDirection;  // heading of the hit, radians
    COORD3 mContactPoint;
    cProp* mSource;  // the prop, weapon, vehicle or explosive that delivered the hit
    const tHitProjectile* mShot;
    int32_t mAttackType;
    int32_t mOriginalAttackType;  // what hit processing started from; the hit history keys on it
    float mDamage;
    bool mReactionBlocked;
    bool mCausesReaction;
    bool mIgnored;
    bool mFromObject;  // a prop or world object hit; positions come from the source
    bool mUseThrowStrength;
    bool mForceDamage;  // a player or survivor takes the damage even without a reaction
    int32_t mReaction;
    int32_t mDeathReaction;
    uint32_t mLimbMask;  // bit n: limb n is severed
    COORD3 mImpactDirection;
    COORD3 mSliceTravelDir;  // zero for none
    int32_t mHitBone;        // the bone group struck
    float mHitMagnitude;
    float mFreezeRate;
    float mFreezeTime;
    tPropCollidedSnapshot mPropCollidedSnapshot;
    bool mLimbCutFlag;
    bool mLevelTargetFlag;   // a zombie level with a player attacker, whose blow plays synchronised
    int32_t mCollisionKind;  // kind of the hitting object, -1 for none
    int32_t mSourcePropId;   // used when neither source nor attacker is given
    int32_t mExtraId;
    float mDamageReduction;  // object-hit damage is scaled by 1 - this, clamped to 0..1
    float mRerodiHitDistance;
    float mRerodiHitAirTime;
    COORD3 mRerodiHitDamageSourcePos;  // the point a knock-back pushes away from
    int32_t mRouting;                  // routing mode of the zombie damage event

    // What hit arbitration tells hits apart by: the second references (a zombie's or prop's object),
    // the weapon prop, a second kind word, the attack's id, and whether a battle took the hit.
    cSceneObject* mSecondAttacker;
    cSceneObject* mSecondVictim;
    cProp* mWeaponProp;
    int32_t mSecondKind;
    int32_t mAttackId;
    bool mHandled;
    // The word of the context a melee weapon's blow came with.
    int32_t mContextWord;
};
