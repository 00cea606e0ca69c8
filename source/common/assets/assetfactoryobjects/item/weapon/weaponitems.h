// The weapons that need more tuning than the attack actions: the weapon of a non-player character,
// guns, explosives, sprays, saws, prop launchers and items that act after a delay; and the tool, a
// portable item that is no weapon.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"

// Reports the portable item's type, so that searches for portable items find it.
class cNPCWeaponItem : public cWeaponItem {
    // The third argument is where this class differs from the others here, which pass their own
    // class name. Code that goes by that name cannot tell this weapon from a plain portable item.
    GM_ITEM_CLASS(cNPCWeaponItem, cWeaponItem, "cPortableItem", ITEM_QUERY_NPC_WEAPON)

public:
    // DeclareProperties is a member template and so cannot be virtual. Each class that declares
    // properties therefore makes this call itself, with the object as its own type; the base
    // constructors have already run by then.
    cNPCWeaponItem() { ApplyPropertyDefaults(*this); }
    // The parent's properties register first, then this class's own. Without the explicit call to
    // the parent, its properties would be missing, since this class's DeclareProperties hides any
    // inherited one.
    void RegisterProperties() override {
        cWeaponItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // MaxDamageDealtPerAttack times the scale when that is above 0; a product of 0 gives 25.
    float GetAttackDamage(const tHitSource& source, const tHitInfo* hit, const cProp* prop, const tDamageScale* scale,
                          const COORD3& point) const override;
    // Hits a living zombie (a windowed kind only inside its window) with the context's reaction.
    bool HitZombie(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, const tHitContext* context,
                   const COORD3& hitPosition, const COORD3& impactPosition, const COORD3& direction) const override;
    // Static props do not hear of a non-player character's attacks.
    void NotifyAttackHitStaticProp(cGameActor*, cProp*, cProp*, const tHitContext*, const COORD3&, const COORD3&,
                                   int32_t, int32_t) const override {}

    // The one list of this class's properties. The visitor decides what happens to each entry, and
    // the entry supplies the kind, the name used in the data, the field and the default. A new
    // property needs an entry here as well as a field below.
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "EffectOnImpact", mEffectOnImpact, -1);
        v(PROPERTY_INT, "EffectOnVictim", mEffectOnVictim, -1);
        v(PROPERTY_INT, "EffectOnWeapon", mEffectOnWeapon, -1);
    }

    // The initialisers repeat the defaults of the list above, so a changed default has to be
    // changed in both places.
    int32_t mEffectOnImpact = -1;
    int32_t mEffectOnVictim = -1;
    int32_t mEffectOnWeapon = -1;
};

// Numbers that index the hit types must name one: -1 or 0 to 86; anything else fails the block.
bool CheckHitTypeProperty(const cBaseItem& definition, const char* property, int32_t value);

// A player weapon whose Finalise judges it by its two hit reactions alone. It still runs the
// parent's Finalise for what that does to the object, but drops the result, so a gun that loaded
// may have failed the parent's rules.
class cFirearmItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS(cFirearmItem, cPlayerWeaponItem, "cFirearmItem", ITEM_QUERY_FIREARM)

public:
    cFirearmItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPlayerWeaponItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // A gun loads whatever its actions say; only a hit type that names none fails it.
    bool Finalise() override;

    // A block that sets none of these gives a gun with one pellet per shot, a base damage of 10
    // and a bullet distance of 100. The counts and rates that default to 0 stay 0 until the data
    // sets them.
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "FiringRate", mFiringRate, 0.0f);
        v(PROPERTY_FLOAT, "RotationOffset", mRotationOffset, 0.0f);
        v(PROPERTY_BOOL, "RequiresReload", mRequiresReload, false);
        v(PROPERTY_INT, "MaxBulletsPerClip", mMaxBulletsPerClip, 0);
        v(PROPERTY_INT, "AnimationChooserValueForFirearms", mAnimationChooserValueForFirearms, 0);
        v(PROPERTY_INT, "NumPelletsPerShot", mNumPelletsPerShot, 1);
        v(PROPERTY_INT, "MaxBurstBulletCount", mMaxBurstBulletCount, 0);
        v(PROPERTY_FLOAT, "MaxPelletSpread", mMaxPelletSpread, 0.0f);
        v(PROPERTY_FLOAT, "MaxBulletDistance", mMaxBulletDistance, 100.0f);
        v(PROPERTY_FLOAT, "BaseBulletDamage", mBaseBulletDamage, 10.0f);
        v(PROPERTY_BOOL, "IsAutomatic", mIsAutomatic, false);
        v(PROPERTY_BOOL, "IsBurstGun", mIsBurstGun, false);
        v(PROPERTY_BOOL, "IsGunship", mIsGunship, false);
        v(PROPERTY_INT, "ZombiePunchThroughCount", mZombiePunchThroughCount, 1);
        v(PROPERTY_INT, "EffectOnImpact", mEffectOnImpact, -1);
        v(PROPERTY_INT, "EffectOnVictim", mEffectOnVictim, -1);
        // An invalid pattern is logged by Finalise but does not fail the gun, so the field can
        // still hold one after loading.
        v(PROPERTY_INT, "VibrationPattern", mVibrationPattern, NO_VIBRATION);
        v(PROPERTY_FLOAT, "Impulse", mImpulse, 0.0f);
        v(PROPERTY_BOOL, "EjectRagdollUpInTheAir", mEjectRagdollUpInTheAir, false);
        // The default of -1 passes the hit type check, so a gun may leave out either reaction and
        // still load.
        v(PROPERTY_INT, "HitReaction", mHitReaction, -1);
        v(PROPERTY_INT, "FatalHitReaction", mFatalHitReaction, -1);
        v(PROPERTY_BOOL, "SurvivorHandlingTwoHands", mSurvivorHandlingTwoHands, true);
        v(PROPERTY_FLOAT, "WaveAmplitude", mWaveAmplitude, 0.0f);
        v(PROPERTY_FLOAT, "WaveSpeed", mWaveSpeed, 0.0f);
        v(PROPERTY_FLOAT, "AimIKLeftAngleLimit", mAimIKLeftAngleLimit, 0.0f);
        v(PROPERTY_FLOAT, "AimIKRightAngleLimit", mAimIKRightAngleLimit, 0.0f);
        v(PROPERTY_FLOAT, "VertOffsetFromHandToMuzzle", mVertOffsetFromHandToMuzzle, 0.135f);
        // Both cool-downs default to a negative number, so an unset one can be told from one that
        // the data sets to 0.
        v(PROPERTY_FLOAT, "NPCMinCoolDown", mNPCMinCoolDown, -1.0f);
        v(PROPERTY_FLOAT, "NPCMaxCoolDown", mNPCMaxCoolDown, -1.0f);
        v(PROPERTY_BOOL, "SupportsRapidFire", mSupportsRapidFire, false);
    }

    // Finalise does not look at this rate or correct it, so a gun can load with the default of 0.
    // Code that divides by it has to allow for that.
    float mFiringRate = 0.0f;
    float mRotationOffset = 0.0f;
    bool mRequiresReload = false;
    int32_t mMaxBulletsPerClip = 0;
    int32_t mAnimationChooserValueForFirearms = 0;
    int32_t mNumPelletsPerShot = 1;
    int32_t mMaxBurstBulletCount = 0;
    float mMaxPelletSpread = 0.0f;
    float mMaxBulletDistance = 100.0f;
    float mBaseBulletDamage = 10.0f;
    bool mIsAutomatic = false;
    bool mIsBurstGun = false;
    bool mIsGunship = false;
    int32_t mZombiePunchThroughCount = 1;
    int32_t mEffectOnImpact = -1;
    int32_t mEffectOnVictim = -1;
    // Starts as NO_VIBRATION rather than a bare number; the list above uses the same constant,
    // which keeps the two defaults in step.
    int32_t mVibrationPattern = NO_VIBRATION;
    float mImpulse = 0.0f;
    bool mEjectRagdollUpInTheAir = false;
    // Once Finalise has returned true, this and the fatal reaction are each -1 or a valid hit
    // type. Code that uses them as an index must rule out -1 first.
    int32_t mHitReaction = -1;
    int32_t mFatalHitReaction = -1;
    bool mSurvivorHandlingTwoHands = true;
    float mWaveAmplitude = 0.0f;
    float mWaveSpeed = 0.0f;
    float mAimIKLeftAngleLimit = 0.0f;
    float mAimIKRightAngleLimit = 0.0f;
    float mVertOffsetFromHandToMuzzle = 0.135f;
    float mNPCMinCoolDown = -1.0f;
    float mNPCMaxCoolDown = -1.0f;
    bool mSupportsRapidFire = false;
};

// A player weapon whose damage depends on the distance from the blast. Finalise both repairs and
// judges it: radii that are too large are cut down silently, while a bad explosion radius or hit
// type is logged and fails the block. Unlike the gun, it also fails when the parent's Finalise
// does.
class cExplosiveItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS(cExplosiveItem, cPlayerWeaponItem, "cExplosiveItem", ITEM_QUERY_EXPLOSIVE)

public:
    cExplosiveItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPlayerWeaponItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // Keeps the damage radii inside the explosion; a radius of 0 or less fails the block.
    bool Finalise() override;
    // MaxDamage falling off linearly to 0 at ExplodeRadius.
    float GetFalloffDamage(float distance) const;
    // The falloff from the prop to the point; with a scale, the player weapon's rule; the queen bee's
    // jar spares actors and the bee-proof body types and kills every other zombie.
    float GetAttackDamage(const tHitSource& source, const tHitInfo* hit, const cProp* prop, const tDamageScale* scale,
                          const COORD3& point) const override;

    // The radii here are the values as authored. Finalise may lower the medium and heavy ones
    // afterwards, so a value read back later can differ from the data.
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "DetonationDelay", mDetonationDelay, 0.0f);
        v(PROPERTY_FLOAT, "MaxDelayVariation", mMaxDelayVariation, 0.0f);
        v(PROPERTY_BOOL, "DetonateOnThrow", mDetonateOnThrow, false);
        // The default of 10 passes Finalise, so a block may leave the radius out; only an explicit
        // bad value fails it.
        v(PROPERTY_FLOAT, "ExplodeRadius", mExplodeRadius, 10.0f);
        v(PROPERTY_FLOAT, "HeavyDamageRadius", mHeavyDamageRadius, 0.0f);
        v(PROPERTY_FLOAT, "MediumDamageRadius", mMediumDamageRadius, 0.0f);
        v(PROPERTY_BOOL, "ExplosionCausesFire", mExplosionCausesFire, false);
        v(PROPERTY_BOOL, "ExplosionCausesImpulse", mExplosionCausesImpulse, false);
        v(PROPERTY_BOOL, "ExplosionCausesExplosions", mExplosionCausesExplosions, false);
        v(PROPERTY_INT, "ExplosionAudioEffect", mExplosionAudioEffect, 0);
        v(PROPERTY_BOOL, "CanExplodeInExplosion", mCanExplodeInExplosion, false);
        v(PROPERTY_BOOL, "CanExplodeOnCollision", mCanExplodeOnCollision, false);
        v(PROPERTY_BOOL, "CanPrime", mCanPrime, true);
        v(PROPERTY_INT, "AttackType", mAttackType, 2);
        v(PROPERTY_INT, "HitReaction", mHitReaction, -1);
        v(PROPERTY_INT, "FatalHitReaction", mFatalHitReaction, -1);
        v(PROPERTY_BOOL, "CannotHitActors", mCannotHitActors, false);
        // With the default of 0, GetFalloffDamage gives 0 at every distance, so an explosive that
        // is meant to hurt through the falloff has to set this.
        v(PROPERTY_FLOAT, "MaxDamage", mMaxDamage, 0.0f);
        // The defaults make the impulse at the centre ten times the one at the edge, 4000 against
        // 400. Finalise does not compare the two.
        v(PROPERTY_FLOAT, "ImpulseAtCenter", mImpulseAtCenter, 4000.0f);
        v(PROPERTY_FLOAT, "ImpulseAtEdge", mImpulseAtEdge, 400.0f);
        v(PROPERTY_BOOL, "SelfPropelled", mSelfPropelled, false);
        v(PROPERTY_FLOAT, "PropelledMaxLinearVelocity", mPropelledMaxLinearVelocity, 7.0f);
        v(PROPERTY_FLOAT, "PropelledMaxAngularVelocity", mPropelledMaxAngularVelocity, 7.0f);
        v(PROPERTY_FLOAT, "PropelledForwardImpulse", mPropelledForwardImpulse, 200.0f);
        v(PROPERTY_FLOAT, "PropelledSpinImpulse", mPropelledSpinImpulse, 200.0f);
    }

    float mDetonationDelay = 0.0f;
    float mMaxDelayVariation = 0.0f;
    bool mDetonateOnThrow = false;
    // The divisor in GetFalloffDamage, and the upper limit for the medium radius in Finalise. Code
    // that changes it after loading gets no new cut of the other radii unless Finalise runs again.
    float mExplodeRadius = 10.0f;
    float mHeavyDamageRadius = 0.0f;
    float mMediumDamageRadius = 0.0f;
    bool mExplosionCausesFire = false;
    bool mExplosionCausesImpulse = false;
    bool mExplosionCausesExplosions = false;
    int32_t mExplosionAudioEffect = 0;
    bool mCanExplodeInExplosion = false;
    bool mCanExplodeOnCollision = false;
    bool mCanPrime = true;
    int32_t mAttackType = 2;
    int32_t mHitReaction = -1;
    int32_t mFatalHitReaction = -1;
    bool mCannotHitActors = false;
    // The most that GetFalloffDamage returns for a positive maximum: reached at distance 0, half
    // of it at half the radius, and nothing from the radius outwards.
    float mMaxDamage = 0.0f;
    float mImpulseAtCenter = 4000.0f;
    float mImpulseAtEdge = 400.0f;
    bool mSelfPropelled = false;
    float mPropelledMaxLinearVelocity = 7.0f;
    float mPropelledMaxAngularVelocity = 7.0f;
    float mPropelledForwardImpulse = 200.0f;
    float mPropelledSpinImpulse = 200.0f;
};

// A player weapon with a supply. Its Finalise runs the parent's first and looks at the supply only
// if that passed; it returns false for an empty supply without logging a message of its own.
class cSprayItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS(cSprayItem, cPlayerWeaponItem, "cSprayItem", ITEM_QUERY_SPRAY)

public:
    cSprayItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPlayerWeaponItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // A spray must hold something.
    bool Finalise() override { return cPlayerWeaponItem::Finalise() && mSpraySupply > 0.0f; }

    template <typename V>
    void DeclareProperties(V& v) {
        // The default of 100 passes Finalise, so a spray fails on its supply only when the data
        // sets it to 0 or less.
        v(PROPERTY_FLOAT, "SpraySupply", mSpraySupply, 100.0f);
        v(PROPERTY_BOOL, "IsCondiment", mIsCondiment, false);
    }

    // This is the amount in the definition, which Finalise requires to be above 0.
    float mSpraySupply = 100.0f;
    bool mIsCondiment = false;
};

// Adds no properties or rules, so construction, registration and Finalise are those of the player
// weapon. What it brings is a type and a name of its own; it passes ITEM_QUERY_NONE, so that
// argument does not set it apart.
class cChainsawItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS(cChainsawItem, cPlayerWeaponItem, "cChainsawItem", ITEM_QUERY_NONE)
};

// Derives from the chainsaw rather than from the player weapon, so a cast to cChainsawItem accepts
// it too. Code that must treat the two differently has to test for this type first.
class cOarsawItem : public cChainsawItem {
    GM_ITEM_CLASS(cOarsawItem, cChainsawItem, "cOarsawItem", ITEM_QUERY_NONE)
};

// A player weapon that names the prop it launches instead of holding it. It adds no Finalise, so
// the parent's verdict stands and its own four properties are not checked in this class.
class cProjectileLauncherItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS(cProjectileLauncherItem, cPlayerWeaponItem, "cProjectileLauncherItem", ITEM_QUERY_PROJECTILE_LAUNCHER)

public:
    cProjectileLauncherItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPlayerWeaponItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "NumberOfThrowables", mNumberOfThrowables, 0);
        // The prop is given by name, as a string property, and this class does not check that the
        // name leads to anything.
        v(PROPERTY_STRING, "PropToThrow", mPropToThrow, "");
        // Shares its name with the gun's property but is a separate field: the two classes meet
        // only in cPlayerWeaponItem, which neither field belongs to.
        v(PROPERTY_FLOAT, "FiringRate", mFiringRate, 0.0f);
        v(PROPERTY_BOOL, "AttachAndShowNextProjectile", mAttachAndShowNextProjectile, false);
    }

    int32_t mNumberOfThrowables = 0;
    // The one field here without an initialiser: its default constructor sets it up before the
    // constructor's body applies the declared defaults.
    cStringName mPropToThrow;
    float mFiringRate = 0.0f;
    bool mAttachAndShowNextProjectile = false;
};

// A prop launcher with two thresholds on top, so it also has the launcher's properties and can be
// used wherever a cProjectileLauncherItem is expected.
class cClusterLauncherItem : public cProjectileLauncherItem {
    GM_ITEM_CLASS(cClusterLauncherItem, cProjectileLauncherItem, "cClusterLauncherItem", ITEM_QUERY_CLUSTER_LAUNCHER)

public:
    // The defaults still go from parent to child, because the base constructors run first; only
    // the registration below is turned round.
    cClusterLauncherItem() { ApplyPropertyDefaults(*this); }
    // Its two thresholds come before the whole chain.
    void RegisterProperties() override {
        // The other classes here call the parent first. Swapping these two lines to match them
        // would move the thresholds behind the launcher's and the player weapon's properties and
        // so change the order of registration.
        RegisterDeclaredProperties(*this);
        cProjectileLauncherItem::RegisterProperties();
    }

    template <typename V>
    void DeclareProperties(V& v) {
        // The defaults put the early-out threshold at three times the first one, 3 against 1.
        // Nothing in this class keeps them in that order when the data sets them.
        v(PROPERTY_FLOAT, "HitsPerSecondThreshold", mHitsPerSecondThreshold, 1.0f);
        v(PROPERTY_FLOAT, "HitsPerSecondReactionEarlyOutThreshold", mHitsPerSecondReactionEarlyOutThreshold, 3.0f);
    }

    float mHitsPerSecondThreshold = 1.0f;
    float mHitsPerSecondReactionEarlyOutThreshold = 3.0f;
};

// A player weapon with one more hit reaction, for its activation, which Finalise checks in the
// same way as the reactions of guns and explosives.
class cDelayedActivationItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS(cDelayedActivationItem, cPlayerWeaponItem, "cDelayedActivationItem", ITEM_QUERY_DELAYED_ACTIVATION)

public:
    cDelayedActivationItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPlayerWeaponItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    bool Finalise() override {
        // The parent's result is stored first so that both steps always run: a bad hit type cannot
        // skip the parent's Finalise, and a failure there does not keep the bad hit type out of
        // the log.
        const bool ok = cPlayerWeaponItem::Finalise();
        return CheckHitTypeProperty(*this, "HitReactionForActivate", mHitReactionForActivate) && ok;
    }

    template <typename V>
    void DeclareProperties(V& v) {
        // Unlike the reactions of guns and explosives, this one names a hit type by default. The
        // data may still set it to -1, which passes the check.
        v(PROPERTY_INT, "HitReactionForActivate", mHitReactionForActivate, 15);
    }

    int32_t mHitReactionForActivate = 15;  // HITREACTION_STUNNED
};

// Derives straight from cPortableItem, so code that works on a cPlayerWeaponItem does not accept
// it, and none of the weapon properties in this header apply to it.
class cToolItem : public cPortableItem {
    GM_ITEM_CLASS(cToolItem, cPortableItem, "cToolItem", ITEM_QUERY_TOOL)

public:
    cToolItem() { ApplyPropertyDefaults(*this); }
    // The chain starts at the portable item here, not at the player weapon, but the order is the
    // usual one: inherited properties first, then the two below.
    void RegisterProperties() override {
        cPortableItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        // Both numbers default to 0, so a 0 in the field does not show whether the data set it.
        v(PROPERTY_INT, "ToolType", mToolType, 0);
        v(PROPERTY_INT, "AnimationChooserToUse", mAnimationChooserToUse, 0);
    }

    int32_t mToolType = 0;
    int32_t mAnimationChooserToUse = 0;
};
