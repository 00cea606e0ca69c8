// Info items: small definitions written inside a weapon's or prop's definition, each adding one
// optional aspect of it (how it breaks, camera cuts, aim warping, prestige rules, what its hits do to
// zombies). They all report the info-extension family's type id, so one search finds them all.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cGameActor;
class cProp;
class cZombieInfo;
class cPlayerWeaponItem;
struct tHitInfo;

#define GM_INFO_ITEM_CLASS(cls, query) GM_ITEM_CLASS(cls, cWeaponInfoExtensionItem, "cWeaponInfoExtensionItem", query)

class cWeaponInfoExtensionItem : public cBaseItem {
    GM_ITEM_CLASS(cWeaponInfoExtensionItem, cBaseItem, "cWeaponInfoExtensionItem", ITEM_QUERY_WEAPON_INFO_EXTENSION)
};

// A weapon that breaks into pieces: up to five pieces, kept in a table indexed by the collision mesh
// of the weapon that becomes the piece.
class cWeaponBreakInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cWeaponBreakInfoItem, ITEM_QUERY_WEAPON_BREAK_INFO)

public:
    static constexpr int32_t NUM_PIECES = 5;
    static constexpr int32_t NUM_MESHES = 16;

    struct tPiece {
        int32_t mColMeshId = -1;
        cBaseItem* mDefinition = nullptr;
        int32_t mHoldLocId = -1;
    };

    cWeaponBreakInfoItem() { ApplyPropertyDefaults(*this); }
    ~cWeaponBreakInfoItem() override;
    void RegisterProperties() override;
    // Resolves the pieces and moves each to the slot of its mesh; fails for a piece without a
    // definition or two pieces on one mesh.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        for (int32_t i = 0; i < NUM_PIECES; ++i) {
            v.Pooled(tIndexedName("PieceWeaponName", i), sPieceNames[i]);
            v(PROPERTY_INT, tIndexedName("PieceColMeshId", i), mPieces[i].mColMeshId, -1);
            v(PROPERTY_INT, tIndexedName("PieceHoldLocId", i), mPieces[i].mHoldLocId, -1);
        }
        v(PROPERTY_BOOL, "DisbleBreakingForPieces", mDisableBreakingForPieces, false);
    }

    tPiece mPieces[NUM_MESHES];
    bool mDisableBreakingForPieces = false;
    // The piece names, staged in strings the whole class shares.
    static inline cStringName* sPieceNames[NUM_PIECES] = {};
};

class cAttackCameraInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cAttackCameraInfoItem, ITEM_QUERY_ATTACK_CAMERA_INFO)

public:
    static constexpr int32_t NUM_CUTS = 3;
    cAttackCameraInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "AttackCutCamera", mAttackCutCameras, NUM_CUTS, -1);
    }

    int32_t mAttackCutCameras[NUM_CUTS] = {-1, -1, -1};
};

class cSecondaryPropInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cSecondaryPropInfoItem, ITEM_QUERY_SECONDARY_PROP_INFO)

public:
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "SecondaryPropAssetName", mSecondaryPropAssetName, "");
    }

    cStringName mSecondaryPropAssetName;
};

// Names the definition that takes over the weapon's combo card.
class cOverridePrimaryPropInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cOverridePrimaryPropInfoItem, ITEM_QUERY_OVERRIDE_PRIMARY_PROP_INFO)

public:
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "PrimaryPropAssetName", mPrimaryPropAssetName, "");
    }

    cStringName mPrimaryPropAssetName;
};

// How a thrown prop bounces from zombie to zombie.
class cBouncableInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cBouncableInfoItem, ITEM_QUERY_BOUNCABLE_INFO)

public:
    cBouncableInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "MinBounceAngle", mMinBounceAngle, 3.0f);
        v(PROPERTY_FLOAT, "MaxBounceAngle", mMaxBounceAngle, 35.0f);
        v(PROPERTY_INT, "MaxZombiesToHit", mMaxZombiesToHit, 5);
        v(PROPERTY_BOOL, "UseAngleInfo", mUseAngleInfo, false);
    }

    float mMinBounceAngle = 3.0f;
    float mMaxBounceAngle = 35.0f;
    int32_t mMaxZombiesToHit = 5;
    bool mUseAngleInfo = false;
};

class cWeaponAimWarperInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cWeaponAimWarperInfoItem, ITEM_QUERY_WEAPON_AIM_WARPER_INFO)

public:
    cWeaponAimWarperInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "MaxRotationRight", mMaxRotationRight, 0.0f);
        v(PROPERTY_FLOAT, "MaxRotationLeft", mMaxRotationLeft, 0.0f);
        v(PROPERTY_FLOAT, "RotationSpeed", mRotationSpeed, 0.0f);
        v(PROPERTY_FLOAT, "TargetHeight", mTargetHeight, 0.0f);
        v(PROPERTY_BOOL, "HasPivots", mHasPivots, true);
    }

    float mMaxRotationRight = 0.0f;
    float mMaxRotationLeft = 0.0f;
    float mRotationSpeed = 0.0f;
    float mTargetHeight = 0.0f;
    bool mHasPivots = true;
};

class cGunProjectileInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cGunProjectileInfoItem, ITEM_QUERY_GUN_PROJECTILE_INFO)

public:
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "PropToShoot", mPropToShoot, "");
    }

    cStringName mPropToShoot;
};

// 0 marks a weapon prop whose stay ends soon after it comes out of a zombie.
class cPropLifetimeInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cPropLifetimeInfoItem, ITEM_QUERY_PROP_LIFETIME_INFO)

public:
    static constexpr int32_t SHORT_LIFETIME = 0;
    cPropLifetimeInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Stands in when a weapon has none.
    static const cPropLifetimeInfoItem& Default();

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "LifetimeModifier", mLifetimeModifier, -1);
    }

    int32_t mLifetimeModifier = -1;
};

// Its presence stops idle animations while the prop is held.
class cIdleAnimDisableInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cIdleAnimDisableInfoItem, ITEM_QUERY_IDLE_ANIM_DISABLE_INFO)
};

class cWeaponImpactPoseWarperInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cWeaponImpactPoseWarperInfoItem, ITEM_QUERY_WEAPON_IMPACT_POSE_WARPER_INFO)

public:
    static constexpr int32_t NUM_WARPS = 2;
    struct tWarp {
        int32_t mBone = 61;
        float mWarpTime = 0.0f;
        QUAT mRotation;
        COORD3 mTranslation{0.0f, 0.0f, 0.0f};
        float mSpeedToRecovery = 4.0f;
    };

    cWeaponImpactPoseWarperInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        for (int32_t i = 0; i < NUM_WARPS; ++i) {
            v(PROPERTY_INT, tIndexedName("Bone", i), mWarps[i].mBone, 61);
            v(PROPERTY_FLOAT, tIndexedName("WarpTime", i), mWarps[i].mWarpTime, 0.0f);
            v(PROPERTY_VECTOR, tIndexedName("Translation", i), mWarps[i].mTranslation, COORD3(0.0f, 0.0f, 0.0f));
            v(PROPERTY_ROTATION, tIndexedName("Rotation", i), mWarps[i].mRotation, QUAT());
            v(PROPERTY_FLOAT, tIndexedName("SpeedToRecovery", i), mWarps[i].mSpeedToRecovery, 4.0f);
        }
    }

    tWarp mWarps[NUM_WARPS];
};

// The prestige point award of one kill.
struct tAttackAward {
    int32_t mPoints = 0;
    uint8_t mCritical = 0;
};

// Prestige points for attacks with the weapon: four rules, the best applying one wins.
class cPrestigePointInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cPrestigePointInfoItem, ITEM_QUERY_PRESTIGE_POINT_INFO)

public:
    static constexpr int32_t NUM_RULES = 4;
    // A multiplier from this on makes the award critical.
    static constexpr float CRITICAL_MULTIPLIER = 1.1f;

    cPrestigePointInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Turns the staged button names into button indices; always succeeds.
    bool Finalise() override;

    // What this kind of attack is worth once the zombie is hit: the earliest of the best applying
    // rules, multiplied by the combo card's multiplier. Gives the winning rule's delay.
    void GetAttackAward(tAttackAward* award, cGameActor* killer, const cZombieInfo* zombie, const tHitInfo* hit,
                        const cProp* prop, float* delay, const cPlayerWeaponItem* weapon) const;
    // The points of the best rule for the condition whose three requirements are "any" (-1) or equal
    // to the values given: more points than any earlier rule (a tie keeps the earlier; 0 or fewer
    // never win). The winner's delay is written out; with no winner the result is 0 and the delay
    // is left as it was.
    int32_t Match(int32_t condition, float* delay, int32_t chooser, int32_t button, int32_t comboCounter) const;
    // The condition a kill (or a hit that did not kill) of that attack kind meets.
    static int32_t GetRewardCondition(int32_t attackKind, float zombieHealth, bool propAttachedToZombie);

    template <typename V>
    void DeclareProperties(V& v) {
        for (int32_t i = 0; i < NUM_RULES; ++i) {
            v(PROPERTY_INT, tIndexedName("AttackAnimChooserRequired", i), mChooserRequired[i], -1);
            v(PROPERTY_STRING, tIndexedName("ActionButtonRequired", i), sButtonNames[i], "");
            v(PROPERTY_INT, tIndexedName("ComboSeqCounterRequired", i), mComboSeqCounterRequired[i], -1);
            v(PROPERTY_INT, tIndexedName("RewardCondition", i), mRewardCondition[i], 0);
            v(PROPERTY_FLOAT, tIndexedName("TimeDelayBeforePPAward", i), mDelay[i], 0.0f);
            v(PROPERTY_INT, tIndexedName("PrestigePointsAwarded", i), mPoints[i], 0);
        }
    }

    int32_t mButtonRequired[NUM_RULES] = {-1, -1, -1, -1};
    int32_t mChooserRequired[NUM_RULES] = {-1, -1, -1, -1};
    int32_t mComboSeqCounterRequired[NUM_RULES] = {-1, -1, -1, -1};
    int32_t mRewardCondition[NUM_RULES] = {};
    int32_t mPoints[NUM_RULES] = {};
    float mDelay[NUM_RULES] = {};
    static inline cStringName sButtonNames[NUM_RULES];
};

// ---- The zombie definitions' info items ----

class cAttachedToZombieInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cAttachedToZombieInfoItem, ITEM_QUERY_ATTACHED_TO_ZOMBIE_INFO)

public:
    cAttachedToZombieInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    static const cAttachedToZombieInfoItem& Default();

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "AnimSet", mAnimSet, -1);
        v(PROPERTY_FLOAT, "DamagePerSecondWhenAttachedToZombie", mDamagePerSecond, 0.0f);
        v(PROPERTY_BOOL, "StickableToEnemy", mStickableToEnemy, false);
        v(PROPERTY_BOOL, "StickableAsProjectile", mStickableAsProjectile, false);
        v(PROPERTY_BOOL, "StickArbitrarily", mStickArbitrarily, false);
        v(PROPERTY_INT, "PositionToStickTo", mPositionToStickTo, 0);
        v(PROPERTY_INT, "StickableArea", mStickableArea, 1);
        v(PROPERTY_INT, "OnlyStickToBone", mOnlyStickToBone, 30);
        v(PROPERTY_BOOL, "ShouldPopOffZombie", mShouldPopOffZombie, false);
        v(PROPERTY_BOOL, "ShouldDetonateOnStick", mShouldDetonateOnStick, false);
        v(PROPERTY_INT, "AttackDirectionAngle", mAttackDirectionAngle, 0);
    }

    int32_t mAnimSet = -1;
    float mDamagePerSecond = 0.0f;
    bool mStickableToEnemy = false;
    bool mStickableAsProjectile = false;
    bool mStickArbitrarily = false;
    int32_t mPositionToStickTo = 0;
    int32_t mStickableArea = 1;
    int32_t mOnlyStickToBone = 30;
    bool mShouldPopOffZombie = false;
    bool mShouldDetonateOnStick = false;
    int32_t mAttackDirectionAngle = 0;
};

// Which limbs the weapon can cut off: five entries of limb, explode chance and flag bits (bit n: the
// entry serves action n; 0x400 always; 0x800 enabled).
class cLimbDestroyInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cLimbDestroyInfoItem, ITEM_QUERY_LIMB_DESTROY_INFO)

public:
    static constexpr int32_t NUM_ENTRIES = 5;
    static constexpr int32_t FLAG_ALWAYS = 0x400;
    static constexpr int32_t FLAG_ENABLED = 0x800;
    struct tEntry {
        int32_t mLimb = 8;
        float mProbabilityOfExploding = 0.0f;
        int32_t mFlags = 0;
    };

    cLimbDestroyInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        for (int32_t i = 0; i < NUM_ENTRIES; ++i) {
            v(PROPERTY_INT, tIndexedName("Limb", i), mEntries[i].mLimb, 8);
            v(PROPERTY_FLOAT, tIndexedName("ProbabilityOfExploding", i), mEntries[i].mProbabilityOfExploding, 0.0f);
            v(PROPERTY_INT, tIndexedName("mFlags", i), mEntries[i].mFlags, 0);
        }
    }

    tEntry mEntries[NUM_ENTRIES];
};

class cPropHitZombieInfoItem : public cWeaponInfoExtensionItem {
    GM_INFO_ITEM_CLASS(cPropHitZombieInfoItem, ITEM_QUERY_PROP_HIT_ZOMBIE_INFO)

public:
    enum : int32_t { EFFECT_FIRE = 0, EFFECT_BURN = 1, EFFECT_HIT_REACTION = 2, EFFECT_MOVE = 3, EFFECT_NONE = 4 };
    cPropHitZombieInfoItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    static const cPropHitZombieInfoItem& Default();

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "PropHitZombieEffect", mPropHitZombieEffect, 4);
    }

    int32_t mPropHitZombieEffect = EFFECT_NONE;
};

// The height a bouncing prop aims at on a zombie of that kind at that distance.
float BounceTargetHeight(float distance, int32_t zombieKind, bool zombieLying);
