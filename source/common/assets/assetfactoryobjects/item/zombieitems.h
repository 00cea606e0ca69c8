// The zombie definitions: a class per body type with its weighted behaviours, the behaviours with
// their perception and attack tuning, the animation sets, each level's wandering and chasing tuning,
// and the lures. Names of other definitions are staged in strings the whole class shares and kept
// as hashes once the block is read.
#pragma once

#include <cstdint>

#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/zombiebodytypes.h"

// One set of animation name hashes and blend times. A behaviour reaches its sets through
// AddResolvedAnimSet, which accepts a definition only when As finds it to be of this class.
class cZombieAnimSetItem : public cBaseItem {
    GM_ITEM_CLASS(cZombieAnimSetItem, cBaseItem, "cZombieAnimSetItem", ITEM_QUERY_ZOMBIE_ANIM_SET)

public:
    // The constructor passes through DeclareProperties, so a definition whose block leaves a
    // property out still holds the default given there.
    cZombieAnimSetItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    // The animations are name hashes written as integers; the blend times are seconds.
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "ExitToWanderAfterIdleEnds", mExitToWanderAfterIdleEnds, false);
        v(PROPERTY_INT, "IdleAnimation", mIdleAnimation, 0x1b13e121);
        v(PROPERTY_INT, "WanderAnimation", mWanderAnimation, 0x20c9ed62);
        v(PROPERTY_INT, "ChaseAnimation", mChaseAnimation, 0x704d3f8f);
        v(PROPERTY_INT, "ReachIdleAnimation", mReachIdleAnimation, 0x00895323);
        v(PROPERTY_FLOAT, "IdleToWanderBlendTime", mIdleToWanderBlendTime, 0.3f);
        v(PROPERTY_FLOAT, "WanderToIdleBlendTime", mWanderToIdleBlendTime, 0.3f);
        v(PROPERTY_FLOAT, "IdleToChaseBlendTime", mIdleToChaseBlendTime, 0.3f);
        v(PROPERTY_FLOAT, "ChaseToIdleBlendTime", mChaseToIdleBlendTime, 0.3f);
    }

    bool mExitToWanderAfterIdleEnds = false;
    // These zeros last only until the constructor body runs; the values a new definition holds are
    // the defaults in DeclareProperties.
    int32_t mIdleAnimation = 0;
    int32_t mWanderAnimation = 0;
    int32_t mChaseAnimation = 0;
    int32_t mReachIdleAnimation = 0;
    float mIdleToWanderBlendTime = 0.0f;
    float mWanderToIdleBlendTime = 0.0f;
    float mIdleToChaseBlendTime = 0.0f;
    float mChaseToIdleBlendTime = 0.0f;
    // Given by the zombie manager's level load: the shared pose of the idle and the instance playing it.
    const tPrePosedIdlePose* mPrePosedIdle = nullptr;
    // The class declares no destructor, so neither pointer is freed with the definition. Both stay
    // null until they are given, and a reader has to allow for that.
    cAnimationPoser* mPrePosedIdleInstance = nullptr;
};

// The tuning of one way of behaving, with up to ten anim sets. The sets pass through three forms:
// names staged in sAnimSetNames while the block is read, hashes in mAnimSetHashes after Finalise,
// and pointers in mResolvedAnimSets once AddResolvedAnimSet has been called for them. GetAnimSet
// works on the last form, so it returns null before that step.
class cZombieBehaviourItem : public cBaseItem {
    GM_ITEM_CLASS(cZombieBehaviourItem, cBaseItem, "cZombieBehaviourItem", ITEM_QUERY_ZOMBIE_BEHAVIOUR)

public:
    // One size for the staged names, the hashes and the resolved list. AddResolvedAnimSet refuses
    // an eleventh set rather than write past the array.
    static constexpr int32_t NUM_ANIM_SETS = 10;
    static constexpr int32_t NUM_FALL_CASES = 3;

    cZombieBehaviourItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Keeps the hash of each staged anim-set name given and empties the staged names.
    bool Finalise() override;

    // Appends a resolved anim set; false for a definition that is no anim set or a full list.
    bool AddResolvedAnimSet(cBaseItem* definition);
    // This is also the n that GetAnimSet divides by, so adding a set changes which one a given a
    // and b choose: 5 and 2 choose set 1 of 3, but set 3 of 4.
    int32_t GetResolvedAnimSetCount() const { return mResolvedAnimSetCount; }
    // Resetting the count is enough: the old pointers stay in the array, but GetAnimSet does not
    // read at or past the count, and the next additions overwrite them from the front.
    void ClearResolvedAnimSets() { mResolvedAnimSetCount = 0; }
    // The anim set (a + b) mod n of the n resolved ones, held within the list; null when none is
    // resolved yet.
    cZombieAnimSetItem* GetAnimSet(int32_t a, int32_t b) const;

    // A switch and its chance belong together by index; DeclareProperties declares both under the
    // same number.
    struct tFallCase {
        bool mEnabled = false;
        float mFallChance = 0.0f;
    };

    // A call to v ties a property name to its member and default. The constructor and
    // RegisterProperties both work from this list, so a property added here needs no second entry
    // elsewhere. A default that differs from the member's initialiser wins, because it is applied
    // in the constructor body.
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "DisableLunges", mDisableLunges, false);
        v(PROPERTY_BOOL, "WaitForIdleToCompleteBeforeExitingIdleState", mWaitForIdleToComplete, false);
        v(PROPERTY_BOOL, "DisableHeadTrackingWhileIdle", mDisableHeadTrackingWhileIdle, false);
        v(PROPERTY_FLOAT, "CoolDownChance", mCoolDownChance, 1.0f);
        v(PROPERTY_FLOAT, "MinCoolDownTimeBetweenAttacks", mMinCoolDownTimeBetweenAttacks, 0.0f);
        v(PROPERTY_FLOAT, "MaxCoolDownTimeBetweenAttacks", mMaxCoolDownTimeBetweenAttacks, 0.0f);
        v(PROPERTY_FLOAT, "NightCoolDownChance", mNightCoolDownChance, 1.0f);
        v(PROPERTY_FLOAT, "MinNightCoolDownTimeBetweenAttacks", mMinNightCoolDownTimeBetweenAttacks, 0.0f);
        v(PROPERTY_FLOAT, "MaxNightCoolDownTimeBetweenAttacks", mMaxNightCoolDownTimeBetweenAttacks, 0.0f);
        // The target is the shared staging array, not a member of the definition. Finalise must
        // therefore run before another behaviour's block is read, or the names of the two would
        // mix.
        v(PROPERTY_STRING, "AnimSetNames", sAnimSetNames, NUM_ANIM_SETS, "");
        v(PROPERTY_FLOAT, "CanAttackFacingAngle", mCanAttackFacingAngle, 90.0f);
        v(PROPERTY_FLOAT, "MinDistanceToAttack", mMinDistanceToAttack, 1.0f);
        v(PROPERTY_FLOAT, "CanSwipeFacingAngle", mCanSwipeFacingAngle, 90.0f);
        v(PROPERTY_FLOAT, "MinDistanceToSwipe", mMinDistanceToSwipe, 3.6f);
        v(PROPERTY_FLOAT, "MaxDistanceToSwipe", mMaxDistanceToSwipe, 3.75f);
        v(PROPERTY_FLOAT, "PersonalSpaceDistance", mPersonalSpaceDistance, 4.0f);
        v(PROPERTY_FLOAT, "HeighZeroChanceTripping", mHeightZeroChanceTripping, 0.0f);
        v(PROPERTY_FLOAT, "HeighOneChanceTripping", mHeightOneChanceTripping, 0.0f);
        for (int32_t i = 0; i < NUM_FALL_CASES; ++i) {
            v(PROPERTY_BOOL, tIndexedName("Enabled_", i), mFallCases[i].mEnabled, false);
            v(PROPERTY_FLOAT, tIndexedName("FallChance_", i), mFallCases[i].mFallChance, 0.0f);
        }
        v(PROPERTY_FLOAT, "AwareOfActorToPursueAngle", mAwareOfActorToPursueAngle, 180.0f);
        v(PROPERTY_FLOAT, "AwareOfActorToPursueLOSDistance", mAwareOfActorToPursueLOSDistance, 10.0f);
        v(PROPERTY_FLOAT, "AwareOfActorToPursueHearingDistance", mAwareOfActorToPursueHearingDistance, 2.0f);
        v(PROPERTY_FLOAT, "MemoryOfActorToPursueTime", mMemoryOfActorToPursueTime, 5.0f);
        v(PROPERTY_FLOAT, "MinTimeIdle", mMinTimeIdle, 5.0f);
        v(PROPERTY_FLOAT, "MaxTimeIdle", mMaxTimeIdle, 5.0f);
        v(PROPERTY_FLOAT, "MinTimePatrol", mMinTimePatrol, 5.0f);
        v(PROPERTY_FLOAT, "MaxTimePatrol", mMaxTimePatrol, 10.0f);
        v(PROPERTY_FLOAT, "RangeWander", mRangeWander, 3.0f);
        v(PROPERTY_FLOAT, "RangePreferMelee", mRangePreferMelee, 3.0f);
        v(PROPERTY_FLOAT, "DelayBetweenMelee", mDelayBetweenMelee, 0.0f);
        v(PROPERTY_FLOAT, "DelayAfterTargetConsume", mDelayAfterTargetConsume, 1.12f);
        v(PROPERTY_FLOAT, "RangeChase", mRangeChase, 10.0f);
        v(PROPERTY_FLOAT, "RangeTeammateAlert", mRangeTeammateAlert, 23.0f);
        v(PROPERTY_FLOAT, "RangeImmediateThreat", mRangeImmediateThreat, 4.0f);
        v(PROPERTY_FLOAT, "PivotTurnLimit", mPivotTurnLimit, 0.174533f);
        v(PROPERTY_INT, "HitsBeforeDodge", mHitsBeforeDodge, 2);
        v(PROPERTY_FLOAT, "DodgeTimer", mDodgeTimer, 2.0f);
        v(PROPERTY_FLOAT, "DodgeCooldown", mDodgeCooldown, 3.0f);
        v(PROPERTY_FLOAT, "DelayBetweenSpray", mDelayBetweenSpray, 0.0f);
        v(PROPERTY_FLOAT, "AttackRadius", mAttackRadius, 0.0f);
        v(PROPERTY_FLOAT, "RangeGrenadeMin", mRangeGrenadeMin, 10.0f);
        v(PROPERTY_FLOAT, "RangeGrenadeMax", mRangeGrenadeMax, 20.0f);
        v(PROPERTY_FLOAT, "GrenadeMinMissTargetDist", mGrenadeMinMissTargetDist, 0.0f);
        v(PROPERTY_INT, "MinBurstBeforeReload", mMinBurstBeforeReload, 5);
        v(PROPERTY_INT, "MaxBurstBeforeReload", mMaxBurstBeforeReload, 5);
        v(PROPERTY_INT, "MinBurstBeforeGesture", mMinBurstBeforeGesture, 3);
        v(PROPERTY_INT, "MaxBurstBeforeGesture", mMaxBurstBeforeGesture, 6);
        v(PROPERTY_FLOAT, "Shoot_Spread", mShootSpread, 2.0f);
        v(PROPERTY_FLOAT, "Range_Shoot", mRangeShoot, 15.0f);
        v(PROPERTY_FLOAT, "Range_Lag_CloseRange", mRangeLagCloseRange, 3.0f);
        v(PROPERTY_FLOAT, "Range_Lag_LongRange", mRangeLagLongRange, 18.0f);
        v(PROPERTY_FLOAT, "TargetLag_CloseRange", mTargetLagCloseRange, 1.0f);
        v(PROPERTY_FLOAT, "TargetLag_LongRange", mTargetLagLongRange, 0.1f);
        v(PROPERTY_FLOAT, "ShootCooldownTime", mShootCooldownTime, 2.0f);
        // No default of its own: it keeps what the member starts with.
        v(PROPERTY_FLOAT, "ShootAngleTolerance", mShootAngleTolerance, mShootAngleTolerance);
        v(PROPERTY_FLOAT, "GrenadeCooldownTime", mGrenadeCooldownTime, 2.0f);
    }

    bool mDisableLunges = false;
    bool mWaitForIdleToComplete = false;
    bool mDisableHeadTrackingWhileIdle = false;
    float mCoolDownChance = 1.0f;
    float mMinCoolDownTimeBetweenAttacks = 0.0f;
    float mMaxCoolDownTimeBetweenAttacks = 0.0f;
    float mNightCoolDownChance = 1.0f;
    float mMinNightCoolDownTimeBetweenAttacks = 0.0f;
    float mMaxNightCoolDownTimeBetweenAttacks = 0.0f;
    // Entry i comes from staged name i, so gaps between names stay as zeros here. The resolved
    // list below is packed instead, and its indexes need not match these.
    uint32_t mAnimSetHashes[NUM_ANIM_SETS] = {};
    float mCanAttackFacingAngle = 90.0f;
    float mMinDistanceToAttack = 1.0f;
    float mCanSwipeFacingAngle = 90.0f;
    float mMinDistanceToSwipe = 3.6f;
    float mMaxDistanceToSwipe = 3.75f;
    float mPersonalSpaceDistance = 4.0f;
    float mHeightZeroChanceTripping = 0.0f;
    float mHeightOneChanceTripping = 0.0f;
    tFallCase mFallCases[NUM_FALL_CASES];
    float mAwareOfActorToPursueAngle = 180.0f;
    float mAwareOfActorToPursueLOSDistance = 10.0f;
    float mAwareOfActorToPursueHearingDistance = 2.0f;
    float mMemoryOfActorToPursueTime = 5.0f;
    float mMinTimeIdle = 5.0f;
    float mMaxTimeIdle = 5.0f;
    float mMinTimePatrol = 5.0f;
    float mMaxTimePatrol = 10.0f;
    float mRangeWander = 3.0f;
    float mRangePreferMelee = 3.0f;
    float mDelayBetweenMelee = 0.0f;
    float mDelayAfterTargetConsume = 1.12f;
    float mRangeChase = 10.0f;
    float mRangeTeammateAlert = 23.0f;
    float mRangeImmediateThreat = 4.0f;
    float mPivotTurnLimit = 0.174533f;
    int32_t mHitsBeforeDodge = 2;
    float mDodgeTimer = 2.0f;
    float mDodgeCooldown = 3.0f;
    float mDelayBetweenSpray = 0.0f;
    float mAttackRadius = 0.0f;
    float mRangeGrenadeMin = 10.0f;
    float mRangeGrenadeMax = 20.0f;
    float mGrenadeMinMissTargetDist = 0.0f;
    int32_t mMinBurstBeforeReload = 5;
    int32_t mMaxBurstBeforeReload = 5;
    int32_t mMinBurstBeforeGesture = 3;
    int32_t mMaxBurstBeforeGesture = 6;
    float mShootSpread = 2.0f;
    float mRangeShoot = 15.0f;
    float mRangeLagCloseRange = 3.0f;
    float mRangeLagLongRange = 18.0f;
    float mTargetLagCloseRange = 1.0f;
    float mTargetLagLongRange = 0.1f;
    float mShootCooldownTime = 2.0f;
    float mShootAngleTolerance = 0.0f;
    float mGrenadeCooldownTime = 2.0f;
    // Set once the zombie code has resolved the anim sets.
    bool mAnimSetsResolved = false;

    // Static, so a definition itself carries no text; the strings have a meaning just between the
    // reading of a block and its Finalise.
    static inline cStringName sAnimSetNames[NUM_ANIM_SETS];

private:
    // Entries below the count are non-null, because AddResolvedAnimSet stores a pointer after
    // checking it. The list does not own them: nothing here deletes a set.
    cZombieAnimSetItem* mResolvedAnimSets[NUM_ANIM_SETS] = {};
    int32_t mResolvedAnimSetCount = 0;
};

// One body type's health, damage and up to five behaviours with their chances. The definition's
// own name picks mBodyType, and the behaviours go from staged names to hashes in Finalise and
// later to pointers in mResolvedBehaviours.
class cZombieClassItem : public cBaseItem {
    GM_ITEM_CLASS(cZombieClassItem, cBaseItem, "cZombieClassItem", ITEM_QUERY_ZOMBIE_CLASS)

public:
    static constexpr int32_t NUM_BEHAVIOURS = 5;
    static constexpr int32_t NUM_BODY_TYPES = NUM_NAMED_BODY_TYPES;
    // Held by mBodyType before Finalise and kept when the name matches no body type; Finalise then
    // returns false, so this index alone does not show that a name was recognised.
    static constexpr int32_t DEFAULT_BODY_TYPE = 2;
    // The body type names by index; a class must be named exactly as one of them.
    static constexpr const char* const* BODY_TYPE_NAMES = ZOMBIE_BODY_TYPE_NAMES;

    cZombieClassItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Keeps the behaviour hashes and the body type of the name; fails when the chances add up to
    // more than 100 or the name is no body type's.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "InitialHealth", mInitialHealth, 100.0f);
        v(PROPERTY_FLOAT, "InitialHealthForGasZombies", mInitialHealthForGasZombies, 300.0f);
        v(PROPERTY_FLOAT, "AttackDamage", mAttackDamage, 25.0f);
        v(PROPERTY_FLOAT, "ModelOffsetFromGround", mModelOffsetFromGround, 0.0f);
        v(PROPERTY_VECTOR, "QueenOffset", mQueenOffset, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_ROTATION, "QueenZombieRotation", mQueenZombieRotation, QUAT());
        // A name and its chance share the index. The defaults are an empty name and 0, so a class
        // may use fewer than five pairs without affecting the sum that Finalise checks.
        for (int32_t i = 0; i < NUM_BEHAVIOURS; ++i) {
            v(PROPERTY_STRING, tIndexedName("BehaviourNames", i), sBehaviourNames[i], "");
            v(PROPERTY_FLOAT, tIndexedName("ChanceOfBehaviour", i), mChanceOfBehaviour[i], 0.0f);
        }
    }

    float mInitialHealth = 100.0f;
    float mInitialHealthForGasZombies = 300.0f;
    float mAttackDamage = 25.0f;
    float mModelOffsetFromGround = 0.0f;
    COORD3 mQueenOffset{0.0f, 0.0f, 0.0f};
    QUAT mQueenZombieRotation;
    // Finalise adds these up as they are, without scaling them, and accepts a sum below 100 as
    // well: 40 and 20 pass with 60.
    float mChanceOfBehaviour[NUM_BEHAVIOURS] = {};
    // Hashes are taken of empty names too, unlike in cZombieBehaviourItem, so an unused place is
    // not left at its starting 0 by being skipped.
    uint32_t mBehaviourHashes[NUM_BEHAVIOURS] = {};
    int32_t mBodyType = DEFAULT_BODY_TYPE;
    // Filled once by the zombie code: the behaviours found for the names, each with its pair's chance.
    struct tResolvedBehaviour {
        // The chance is kept beside the pointer because a name that finds no behaviour is left
        // out, so positions here can differ from those in mChanceOfBehaviour.
        cZombieBehaviourItem* mBehaviour = nullptr;
        float mChance = 0.0f;
    };
    bool mBehavioursResolved = false;
    tResolvedBehaviour mResolvedBehaviours[NUM_BEHAVIOURS];
    // A reader loops up to this count, not to NUM_BEHAVIOURS, since the places after it may still
    // hold null.
    int32_t mResolvedBehaviourCount = 0;

    // Shared by the class like sAnimSetNames, and emptied in the same way, so these definitions
    // too are read and finalised one at a time.
    static inline cStringName sBehaviourNames[NUM_BEHAVIOURS];
};

// One level's figures for wandering and chasing zombies, starting as a copy of
// gZombieTuningValues. A block may override the declared ones; mZoneValues is not declared and
// keeps the copied values.
class cZombieLevelTuningItem : public cBaseItem {
    GM_ITEM_CLASS(cZombieLevelTuningItem, cBaseItem, "cZombieLevelTuningItem", ITEM_QUERY_ZOMBIE_LEVEL_TUNING)

public:
    static constexpr int32_t NUM_ZONES = tZombieTuningValues::NUM_CHASE_ZONES;

    // The defaults are the global zombie tuning values of the moment.
    cZombieLevelTuningItem();
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Keeps the level id of the staged level name; always succeeds.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        // The defaults are read when this function runs, so the global values must be set before a
        // definition is created. A later change to them does not reach definitions that exist
        // already.
        const tZombieTuningValues& tuning = gZombieTuningValues;
        v(PROPERTY_STRING, "Level", sLevel, "");
        v(PROPERTY_FLOAT, "WanderingZombies", mWanderingZombies, tuning.mWanderingZombies);
        v(PROPERTY_INT, "MaxAttractorsForSurvivor", mMaxAttractorsForSurvivor, tuning.mMaxAttractorsForSurvivor);
        for (int32_t i = 0; i < NUM_ZONES; ++i)
            v(PROPERTY_INT, tIndexedName("NumberOfAllowableZombiesChasingYouZone", i), mAllowableChasingZombies[i],
              tuning.mAllowableChasingZombies[i]);
    }

    int32_t mLevelId = 0;
    float mWanderingZombies = 0.0f;
    int32_t mMaxAttractorsForSurvivor = 0;
    int32_t mAllowableChasingZombies[NUM_ZONES] = {};
    float mZoneValues[NUM_ZONES] = {};

    static inline cStringName sLevel;
};

// A physics item that adds a radius and a corpse flag. It inherits properties that need
// registering, so unlike the other definitions here its RegisterProperties calls the base version
// first.
class cZombieLureItem : public cPhysicsItem {
    GM_ITEM_CLASS(cZombieLureItem, cPhysicsItem, "cZombieLureItem", ITEM_QUERY_ZOMBIE_LURE)

public:
    cZombieLureItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPhysicsItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "RadiusOfInfluence", mRadiusOfInfluence, 1.0f);
        v(PROPERTY_BOOL, "IsCorpseAttractor", mIsCorpseAttractor, false);
    }

    float mRadiusOfInfluence = 1.0f;
    bool mIsCorpseAttractor = false;
};
