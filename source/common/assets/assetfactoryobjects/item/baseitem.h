// The roots of the item family: every item definition is a cBaseItem, every item that becomes a prop
// a cPhysicsItem, every item an actor can carry a cPortableItem, every weapon a cWeaponItem. Game code
// asks a definition what it is through its type queries, which answer the definition itself or null.
#pragma once

#include <cstdint>
#include <type_traits>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/itemmanager.h"

class cGameActor;
class cComboCardItem;
class cProp;
class cZombieInfo;
struct tHitInfo;
class cPrestigePointInfoItem;

// Where a blow comes from: an actor (kind 1) or another source (kind 2).
struct tHitSource {
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_OTHER = 2;
    int32_t mKind = 0;
    cGameActor* mActor = nullptr;
};
// A damage scale the caller applies to an attack.
struct tDamageScale {
    float mScale = 1.0f;
};
// What the caller of a weapon's hit says of it: reactions that override the weapon's, the attack kind
// and a word passed on.
struct tHitContext {
    bool mOverrideReactions = false;
    int32_t mHitReaction = 1;
    int32_t mFatalHitReaction = 1;
    int32_t mAttackKind = 0;
    int32_t mWord = 0;
};
// The throw animation event: each flag set runs its branch, in this order.
struct tThrowEvent {
    bool mThrow = false;
    bool mTossAtZombie = false;
    bool mPlaceOnHead = false;
};

// The type queries of the item family in slot order: the item family's own (9 to 88), then those the
// info and theme branches add. Slot 42 has no class.
// clang-format off
#define GM_ITEM_QUERIES(X) \
    X(VEHICLE) X(BIKE) X(BIKE_SECOND) X(WHEELCHAIR_BIKE) X(WHEELCHAIR_TANK) X(ZOMBIE_TANK) X(ZOMBIE_TANK_SECOND) \
    X(KNOWLEDGE) X(FOOD) X(WEAPON) X(PLAYER_WEAPON) X(NPC_WEAPON) X(NPC) X(SURVIVOR) X(APPLIANCE) X(PUSHABLE) \
    X(RIDEABLE) X(ROLLABLE) X(CANNON) X(HELICOPTER) X(KC_TRAIN) X(COMBO_STATION) X(CLOTHING_DISPENSER) \
    X(BUTTON_PROP) X(ITEM_DISPENSER) X(BLOCKING_VOLUME) X(CLOTHING) X(TOOL) X(MONEY) X(SIMPLE_AGENT) X(PORTABLE) \
    X(PHYSICS) X(FIREARM) X(SLOT_42) X(SLOT_MACHINE_HUGE) X(SLOT_MACHINE) X(PAWN_SHOP_DISPLAY) X(POKER_TABLE) \
    X(VENDING_MACHINE) X(DOOR) X(SPRAY) X(EXPLOSIVE) X(PROJECTILE_LAUNCHER) X(CLUSTER_LAUNCHER) \
    X(WEAPONIZED_VEHICLE) X(DELAYED_ACTIVATION) X(CINEMATICS) X(UTILITY) X(KEY) X(PLAYER) X(SURVIVOR_NATURE) \
    X(SURVIVOR_BEHAVIOUR) X(SURVIVOR_NATURE_BEHAVIOUR) X(MELEE_ATTACK_BEHAVIOUR) X(GUN_ATTACK_BEHAVIOUR) \
    X(HOSTILE_BEHAVIOUR) X(GOTO_POINT_BEHAVIOUR) X(FRIGHTENED_BEHAVIOUR) X(FRIEND_BEHAVIOUR) \
    X(FOLLOW_PLAYER_BEHAVIOUR) X(ZOMBIE_CLASS) X(ZOMBIE_BEHAVIOUR) X(ZOMBIE_ANIM_SET) X(ZOMBIE_LEVEL_TUNING) \
    X(DUMMY_OBJECT) X(BUMPER) X(WEAPON_INFO_EXTENSION) X(ATTACK_CAMERA_INFO) X(SECONDARY_PROP_INFO) \
    X(OVERRIDE_PRIMARY_PROP_INFO) X(BOUNCABLE_INFO) X(PRESTIGE_POINT_INFO) X(MICRO_GAME) X(ZOMBIE_LURE) \
    X(ALTERNATE_TEXTURE_INFO) X(GUN_PROJECTILE_INFO) X(QUEEN_BEE) X(PROP_HIT_ZOMBIE_INFO) X(COMBO_CARD) \
    X(IDLE_ANIM_DISABLE_INFO) \
    X(WEAPON_BREAK_INFO) X(LIMB_DESTROY_INFO) X(ATTACHED_TO_ZOMBIE_INFO) X(WEAPON_AIM_WARPER_INFO) \
    X(PROP_LIFETIME_INFO) X(WEAPON_IMPACT_POSE_WARPER_INFO) X(THEME)
// clang-format on

enum eItemQuery : int32_t {
    ITEM_QUERY_NONE = -1,
#define GM_ITEM_QUERY_ENUM(name) ITEM_QUERY_##name,
    GM_ITEM_QUERIES(GM_ITEM_QUERY_ENUM)
#undef GM_ITEM_QUERY_ENUM
        ITEM_QUERY_COUNT
};
// The first query after the item family's 80.
constexpr int32_t ITEM_QUERY_FAMILY_COUNT = ITEM_QUERY_WEAPON_BREAK_INFO;
static_assert(ITEM_QUERY_FAMILY_COUNT == 80);
const char* GetItemQueryName(eItemQuery query);

// The queries a class answers with itself, fixed at compile time from its base's.
struct tItemQuerySet {
    uint64_t mBits[2] = {0, 0};

    constexpr bool Has(eItemQuery query) const {
        return query >= 0 && query < ITEM_QUERY_COUNT && (mBits[query / 64] >> (query % 64) & 1u) != 0;
    }
    constexpr tItemQuerySet With(eItemQuery query) const {
        tItemQuerySet set = *this;
        if (query >= 0 && query < ITEM_QUERY_COUNT) set.mBits[query / 64] |= uint64_t{1} << (query % 64);
        return set;
    }
    constexpr tItemQuerySet Without(eItemQuery query) const {
        tItemQuerySet set = *this;
        if (query >= 0 && query < ITEM_QUERY_COUNT) set.mBits[query / 64] &= ~(uint64_t{1} << (query % 64));
        return set;
    }
};

// The declarations every item class starts with: its base, the name whose hash it reports as its type
// and the query it adds to its base's.
#define GM_ITEM_CLASS(cls, base, reported, query) \
    GM_ITEM_CLASS_WITH_QUERIES(cls, base, reported, query, base::QUERIES.With(query))
// The same for a class whose set is not its base's plus one query (a second query of its own, or a
// base query it does not answer).
#define GM_ITEM_CLASS_WITH_QUERIES(cls, base, reported, query, queries)           \
public:                                                                           \
    using tBase = base;                                                           \
    static constexpr uint32_t TYPE = HashName(reported);                          \
    static constexpr eItemQuery QUERY = query;                                    \
    static constexpr tItemQuerySet QUERIES = queries;                             \
    uint32_t GetType() const override { return TYPE; }                            \
    tItemQuerySet GetQueries() const override { return QUERIES; }                 \
    bool IsOfClass(uint32_t classNameHash) const override {                       \
        return classNameHash == HashName(#cls) || base::IsOfClass(classNameHash); \
    }

// The constructor and registration of a class whose properties are all declared: its defaults, and
// its properties after its base's (none before when it registers alone).
#define GM_ITEM_PROPERTIES(cls, base)       \
    cls() { ApplyPropertyDefaults(*this); } \
    void RegisterProperties() override {    \
        base::RegisterProperties();         \
        RegisterDeclaredProperties(*this);  \
    }
#define GM_ITEM_OWN_PROPERTIES(cls)         \
    cls() { ApplyPropertyDefaults(*this); } \
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

class cSecondaryPropInfoItem;
class cOverridePrimaryPropInfoItem;

class cBaseItem : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cBaseItem");
    static constexpr eItemQuery QUERY = ITEM_QUERY_NONE;
    static constexpr tItemQuerySet QUERIES{};
    static constexpr float NO_LOAD_DISTANCE = -1.0f;
    static constexpr int32_t MAX_NAME_LENGTH = 63;

    uint32_t GetType() const override { return TYPE; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* name, int32_t length) override {
        mName.Set(name, length < MAX_NAME_LENGTH ? length : MAX_NAME_LENGTH);
    }
    // How far from a player the item's prop is loaded; none of its own.
    virtual float GetLoadDistance() const { return NO_LOAD_DISTANCE; }
    // The texture variant a new prop of the item takes.
    virtual int32_t GetTextureSubType() const { return 0; }

    // The queries the class answers with itself.
    virtual tItemQuerySet GetQueries() const { return QUERIES; }
    // The definition that answers the query: itself for its class's queries, else null. A class whose
    // answer is another object (a child, say) says so here.
    virtual cBaseItem* AnswerQuery(eItemQuery query) { return GetQueries().Has(query) ? this : nullptr; }
    const cBaseItem* AnswerQuery(eItemQuery query) const { return const_cast<cBaseItem*>(this)->AnswerQuery(query); }
    // The type query of class T: this definition as a T, or null.
    // A class without a query of its own has no type query: only the root answers for every item.
    template <typename T>
    T* As() {
        static_assert(T::QUERY != ITEM_QUERY_NONE || std::is_same_v<T, cBaseItem>, "the class has no type query");
        if constexpr (std::is_same_v<T, cBaseItem>)
            return this;
        else
            return static_cast<T*>(AnswerQuery(T::QUERY));
    }
    template <typename T>
    const T* As() const {
        return const_cast<cBaseItem*>(this)->As<T>();
    }

    // The definition's combo card, for the items that make a combination weapon.
    virtual cComboCardItem* GetComboCard() const { return nullptr; }
    // The prestige-point rules the definition carries: the first of its component places that holds
    // a prestige info item, else the definition itself when it is one; none otherwise.
    virtual const cPrestigePointInfoItem* GetPrestigeRule() const;

    // The type query of every item class by name: whether the definition is of the class (HashName of
    // its name) or derives from it; each class's declarations chain it to its base's.
    virtual bool IsOfClass(uint32_t classNameHash) const { return classNameHash == HashName("cBaseItem"); }
    bool IsA(const char* className) const { return IsOfClass(HashName(className)); }
    bool IsA(uint32_t classNameHash) const { return IsOfClass(classNameHash); }
    // The firearm's projectile record, the player weapon's bounce record and the physics info record.
    virtual bool HasProjectileRecord() const { return false; }
    virtual bool HasBounceRecord() const { return false; }
    virtual bool HasPhysicsInfo() const { return false; }
    // The food record, and a drink record whose empty flag is clear.
    virtual bool HasFoodRecord() const { return false; }
    virtual bool HasFullDrinkRecord() const { return false; }
    // Whether its props set FLAG bit 29 when they are finished.
    virtual bool WantsFinishFlag() const { return false; }
    virtual float GetVisibleDistance() const { return 0.0f; }
    // The item's component in one of its four places (a player weapon's information items); null for
    // an empty place.
    static constexpr int32_t NUM_COMPONENT_PLACES = 4;
    virtual const cBaseItem* GetComponent(int32_t place) const {
        (void)place;
        return nullptr;
    }
    // The item's linked props: the first component that is present and answers with a record gives
    // it; null when none does. The first is the child the weapon spawns, the second its partner.
    const cSecondaryPropInfoItem* GetFirstLinkedProp() const;
    const cOverridePrimaryPropInfoItem* GetSecondLinkedProp() const;

private:
    cStringName mName;
};

// The class T of an object of the item forest, or null.
template <typename T>
T* AsItem(cAssetFactoryObject* object) {
    return object != nullptr ? static_cast<cBaseItem*>(object)->As<T>() : nullptr;
}
template <typename T>
const T* AsItem(const cAssetFactoryObject* object) {
    return object != nullptr ? static_cast<const cBaseItem*>(object)->As<T>() : nullptr;
}

// The first child of the definition that answers T's query, or null.
template <typename T>
T* FindFirstChildOfKind(const cAssetFactoryObject* definition) {
    for (cAssetFactoryObject* child = definition != nullptr ? definition->GetFirstChild() : nullptr; child != nullptr;
         child = child->GetNextSibling()) {
        if (T* found = AsItem<T>(child)) return found;
    }
    return nullptr;
}

class cAlternateTextureInfoItem;

// A pooled string of a definition: taken from the game object factory's pool of names, null when none
// was had or when it was given back; a null string reads as empty.
const char* PooledText(const cStringName* name);
// Takes a fresh string for the slot, keeping the text the old one held.
void RenewPooledString(cStringName** name);
void ReleasePooledString(cStringName** name);
// Gives the string back when it holds nothing.
void ReleasePooledStringIfEmpty(cStringName** name);

class cPhysicsItem : public cBaseItem {
    GM_ITEM_CLASS(cPhysicsItem, cBaseItem, "cPhysicsItem", ITEM_QUERY_PHYSICS)

public:
    static constexpr int32_t NUM_PROP_EFFECTS = 4;
    static constexpr float DEFAULT_LOAD_DISTANCE = 25.0f;
    static constexpr int32_t NUM_ALTERNATE_TEXTURES = 9;

    struct tPropEffect {
        int32_t mOnCondition = 1;
        int32_t mPyroEffect = 0;
        int32_t mLocator = 16;
        int32_t mLocatorIndex = -1;
        float mDuration = 0.0f;
        float mStartDelay = 0.0f;
        bool mAttractZombies = false;
    };

    cPhysicsItem() { ApplyPropertyDefaults(*this); }
    ~cPhysicsItem() override;
    void RegisterProperties() override;
    bool Finalise() override;
    float GetLoadDistance() const override;
    int32_t GetTextureSubType() const override;
    virtual const char* GetIconFilename() const { return PooledText(mIconFilename); }
    virtual bool IsRestrictedByRegion() const { return mRestrictedByRegion; }

    // The name of alternate texture n - 1 of the attached alternate-texture info, for n from 1 to 9;
    // null without one, outside that range, or for a texture without a name.
    const char* GetAlternateTextureName(int32_t n) const;
    cAlternateTextureInfoItem* GetAlternateTextureInfo() const { return mAlternateTextureInfo; }

    // The variant the item manager links once every item file is read.
    cPhysicsItem* GetDamagedVariant() const { return mDamagedVariant; }
    void SetDamagedVariant(cPhysicsItem* variant) { mDamagedVariant = variant; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "MergedFileNotUsed", mMergedFileNotUsed, false);
        v.Pooled("MergedFilename", mMergedFilename);
        v(PROPERTY_STRING, "AssetFilename", mAssetFilename, "");
        v(PROPERTY_TEXT_NUMBER, "DisplayName", mDisplayName, 0);
        v.Pooled("IconFilename", mIconFilename);
        v.Pooled("AudioItemName", mAudioItemName);
        v.Pooled("AudioFilename", mAudioFilename);
        v(PROPERTY_FLOAT, "AudioUnloadDeferralTime", mAudioUnloadDeferralTime, 0.0f);
        v(PROPERTY_FLOAT, "Weight", mWeight, 1.0f);
        v(PROPERTY_FLOAT, "Friction", mFriction, 0.5f);
        v(PROPERTY_FLOAT, "Restitution", mRestitution, 0.4f);
        v(PROPERTY_INT, "CollisionType", mCollisionType, 21);
        v(PROPERTY_HASHED_NAME_ALT, "CollisionBits", mCollisionBits, HashName("WORLDCOLLISIONFILTER_DYNAMIC_PROP"));
        v(PROPERTY_INT, "CollidableQuality", mCollidableQuality, 0);
        v(PROPERTY_INT, "CameraInteractionMode", mCameraInteractionMode, 0);
        v(PROPERTY_FLOAT, "MaxSpeed", mMaxSpeed, 10000.0f);
        v(PROPERTY_BOOL, "Unmoveable", mUnmoveable, false);
        v(PROPERTY_BOOL, "UseLOD", mUseLOD, false);
        v(PROPERTY_FLOAT, "Durability", mDurability, 20.0f);
        v(PROPERTY_BOOL, "UnlimitedDurability", mUnlimitedDurability, false);
        v(PROPERTY_BOOL, "UniqueItem", mUniqueItem, false);
        v(PROPERTY_INT, "AchievementCategory", mAchievementCategory, -1);
        v(PROPERTY_VECTOR, "LocatorPositionOffset", mLocatorPositionOffset, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_ROTATION, "LocatorOrientationOffset", mLocatorOrientationOffset, QUAT());
        v(PROPERTY_INT, "AttachPropToBoneType", mAttachPropToBoneType, 0);
        v(PROPERTY_INT, "AudioLoadDistanceType", mAudioLoadDistanceType, 0);
        v(PROPERTY_INT, "AudioCollisionProfile", mAudioCollisionProfile, 0);
        v(PROPERTY_INT, "PropAudioType", mPropAudioType, 0);
        v(PROPERTY_INT, "AudioActionBits", mAudioActionBits, 0);
        v(PROPERTY_BOOL, "IsNotInteractable", mIsNotInteractable, false);
        v(PROPERTY_FLOAT, "PlayerInteractVisionAngle", mPlayerInteractVisionAngle, 360.0f);
        v(PROPERTY_FLOAT, "PropInteractSectorAngleMin", mPropInteractSectorAngleMin, 0.0f);
        v(PROPERTY_FLOAT, "PropInteractSectorAngleMax", mPropInteractSectorAngleMax, 360.0f);
        v(PROPERTY_FLOAT, "InteractDistance", mInteractDistance, 0.914411f);
        v(PROPERTY_INT, "BodyPartClothingIsAttachedTo", mBodyPartClothingIsAttachedTo, 0);
        v(PROPERTY_FLOAT, "MaxProjectileDamage", mMaxProjectileDamage, -1.0f);
        v(PROPERTY_VECTOR, "ThrowOffset", mThrowOffset, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_BOOL, "ThrowDontCompensateHand", mThrowDontCompensateHand, false);
        for (int32_t i = 0; i < NUM_PROP_EFFECTS; ++i) {
            tPropEffect& effect = mPropEffects[i];
            v(PROPERTY_INT, tIndexedName("PropEffectsOnCondition", i), effect.mOnCondition, 1);
            v(PROPERTY_INT, tIndexedName("PyroEffect", i), effect.mPyroEffect, 0);
            v(PROPERTY_INT, tIndexedName("PropEffectLocator", i), effect.mLocator, 16);
            v(PROPERTY_INT, tIndexedName("PropEffectLocatorIndex", i), effect.mLocatorIndex, -1);
            v(PROPERTY_FLOAT, tIndexedName("PropEffectDuration", i), effect.mDuration, 0.0f);
            v(PROPERTY_FLOAT, tIndexedName("PropEffectStartDelay", i), effect.mStartDelay, 0.0f);
            v(PROPERTY_BOOL, tIndexedName("AttractZombies_", i), effect.mAttractZombies, false);
        }
        v(PROPERTY_FLOAT, "SecondsBeforeDeadPropVanishes", mSecondsBeforeDeadPropVanishes, 1.0f);
        v(PROPERTY_FLOAT, "LoadDistance", mLoadDistance, 0.0f);
        v(PROPERTY_INT, "LoadDistanceType", mLoadDistanceType, 0);
        v(PROPERTY_BOOL, "RestrictedByRegion", mRestrictedByRegion, false);
    }

    bool mMergedFileNotUsed = false;
    cStringName* mMergedFilename = nullptr;
    cStringName mAssetFilename;
    int32_t mDisplayName = 0;
    cStringName* mIconFilename = nullptr;
    cStringName* mAudioItemName = nullptr;
    cStringName* mAudioFilename = nullptr;
    float mAudioUnloadDeferralTime = 0.0f;
    float mWeight = 1.0f;
    float mFriction = 0.5f;
    float mRestitution = 0.4f;
    int32_t mCollisionType = 21;
    uint32_t mCollisionBits = 0;
    int32_t mCollidableQuality = 0;
    int32_t mCameraInteractionMode = 0;
    float mMaxSpeed = 10000.0f;
    bool mUnmoveable = false;
    bool mUseLOD = false;
    float mDurability = 20.0f;
    bool mUnlimitedDurability = false;
    bool mUniqueItem = false;
    int32_t mAchievementCategory = -1;
    COORD3 mLocatorPositionOffset{0.0f, 0.0f, 0.0f};
    QUAT mLocatorOrientationOffset;
    int32_t mAttachPropToBoneType = 0;
    int32_t mAudioLoadDistanceType = 0;
    int32_t mAudioCollisionProfile = 0;
    int32_t mPropAudioType = 0;
    int32_t mAudioActionBits = 0;
    bool mIsNotInteractable = false;
    float mPlayerInteractVisionAngle = 360.0f;
    float mPropInteractSectorAngleMin = 0.0f;
    float mPropInteractSectorAngleMax = 360.0f;
    float mInteractDistance = 0.914411f;
    int32_t mBodyPartClothingIsAttachedTo = 0;
    float mMaxProjectileDamage = -1.0f;
    COORD3 mThrowOffset{0.0f, 0.0f, 0.0f};
    bool mThrowDontCompensateHand = false;
    tPropEffect mPropEffects[NUM_PROP_EFFECTS];
    float mSecondsBeforeDeadPropVanishes = 1.0f;
    float mLoadDistance = 0.0f;
    int32_t mLoadDistanceType = 0;
    bool mRestrictedByRegion = false;
    // The two run-time words of a prop definition.
    int32_t mRuntimeWord0 = 0;
    int32_t mRuntimeWord1 = -1;

protected:
    // (LoadDistance, or the class's fallback) scaled by the level's load-distance scale.
    float GetScaledLoadDistance(float fallback = DEFAULT_LOAD_DISTANCE) const;

private:
    cAlternateTextureInfoItem* mAlternateTextureInfo = nullptr;
    cPhysicsItem* mDamagedVariant = nullptr;
};

class cPortableItem : public cPhysicsItem {
    GM_ITEM_CLASS(cPortableItem, cPhysicsItem, "cPortableItem", ITEM_QUERY_PORTABLE)

public:
    static constexpr int32_t NUM_HANDLING_STYLES = 7;
    // The names the handling-style log gives the styles.
    static const char* GetHandlingStyleName(int32_t style);

    cPortableItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPhysicsItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "AnimationChooserValueForThrow", mAnimationChooserValueForThrow, 0);
        v(PROPERTY_INT, "AnimationChooserValueForIdle", mAnimationChooserValueForIdle, 0);
        v(PROPERTY_INT, "AnimationChooserValueForWalkRun", mAnimationChooserValueForWalkRun, 0);
        v(PROPERTY_INT, "AnimationChooserValueForPickup", mAnimationChooserValueForPickup, 0);
        v(PROPERTY_INT, "AnimationChooserValueForPutdown", mAnimationChooserValueForPutdown, 0);
        v(PROPERTY_INT, "AnimationChooserValueForJump", mAnimationChooserValueForJump, 0);
        v(PROPERTY_INT, "AnimationChooserValueForHand", mAnimationChooserValueForHand, 1);
        v(PROPERTY_VECTOR, "RightWristBend", mRightWristBend, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_INT, "InteractiveButton", mInteractiveButton, 66);
        v(PROPERTY_INT, "HandsForPickup", mHandsForPickup, 1);
        v(PROPERTY_INT, "HandlingStyle", mHandlingStyle, 0);
        v(PROPERTY_INT, "InventoryInteractionType", mInventoryInteractionType, 0);
        v(PROPERTY_FLOAT, "ThrowForce", mThrowForce, 10.0f);
        v(PROPERTY_FLOAT, "ThrowAngleDegrees", mThrowAngleDegrees, 30.0f);
        v(PROPERTY_VECTOR, "ThrowSpin", mThrowSpin, COORD3(10.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "ThrowRange", mThrowRange, 100.0f);
        v(PROPERTY_BOOL, "DestroyOnThrownImpact", mDestroyOnThrownImpact, false);
        v(PROPERTY_INT, "ProjectileHitReaction", mProjectileHitReaction, -1);
        v(PROPERTY_INT, "ProjectileFatalHitReaction", mProjectileFatalHitReaction, -1);
        v(PROPERTY_FLOAT, "ProjectileHitImpulse", mProjectileHitImpulse, 0.0f);
        v(PROPERTY_FLOAT, "BreakSpread", mBreakSpread, 3.0f);
        v(PROPERTY_BOOL, "UseLobProjectilePhysics", mUseLobProjectilePhysics, false);
        v(PROPERTY_FLOAT, "HearingRadiusMultiplier", mHearingRadiusMultiplier, 1.0f);
        v(PROPERTY_FLOAT, "ItemBeingUsedHearingRadiusMultiplier", mItemBeingUsedHearingRadiusMultiplier, 1.0f);
        v(PROPERTY_INT, "AlternateWeaponViewCam", mAlternateWeaponViewCam, -1);
        v(PROPERTY_FLOAT, "PropScaleMultiplier", mPropScaleMultiplier, 1.0f);
        v(PROPERTY_BOOL, "GoesTransparentInRangeMode", mGoesTransparentInRangeMode, false);
        v(PROPERTY_INT, "ThrowCameraIndex", mThrowCameraIndex, -1);
    }

    int32_t mAnimationChooserValueForThrow = 0;
    int32_t mAnimationChooserValueForIdle = 0;
    int32_t mAnimationChooserValueForWalkRun = 0;
    int32_t mAnimationChooserValueForPickup = 0;
    int32_t mAnimationChooserValueForPutdown = 0;
    int32_t mAnimationChooserValueForJump = 0;
    int32_t mAnimationChooserValueForHand = 1;
    COORD3 mRightWristBend{0.0f, 0.0f, 0.0f};
    int32_t mInteractiveButton = 66;
    int32_t mHandsForPickup = 1;
    int32_t mHandlingStyle = 0;
    int32_t mInventoryInteractionType = 0;
    float mThrowForce = 10.0f;
    float mThrowAngleDegrees = 30.0f;
    COORD3 mThrowSpin{10.0f, 0.0f, 0.0f};
    float mThrowRange = 100.0f;
    bool mDestroyOnThrownImpact = false;
    int32_t mProjectileHitReaction = -1;
    int32_t mProjectileFatalHitReaction = -1;
    float mProjectileHitImpulse = 0.0f;
    float mBreakSpread = 3.0f;
    bool mUseLobProjectilePhysics = false;
    float mHearingRadiusMultiplier = 1.0f;
    float mItemBeingUsedHearingRadiusMultiplier = 1.0f;
    int32_t mAlternateWeaponViewCam = -1;
    float mPropScaleMultiplier = 1.0f;
    bool mGoesTransparentInRangeMode = false;
    // The throw table entry (0..49) of the over-shoulder placement while held; none below 0.
    int32_t mThrowCameraIndex = -1;
};

// The weapons of players and of other characters; never made by name.
class cWeaponItem : public cPortableItem {
    GM_ITEM_CLASS(cWeaponItem, cPortableItem, "cWeaponItem", ITEM_QUERY_WEAPON)

public:
    static constexpr float DEFAULT_DAMAGE = 25.0f;

    cWeaponItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPortableItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // LoadDistance unscaled when given; the fallback is scaled.
    float GetLoadDistance() const override;
    // The damage one attack with the weapon deals.
    virtual float GetAttackDamage(const tHitSource& source, const tHitInfo* hit, const cProp* prop,
                                  const tDamageScale* scale, const COORD3& point) const;
    // A melee hit of the weapon on a zombie: true when a hit was processed.
    virtual bool HitZombie(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, const tHitContext* context,
                           const COORD3& hitPosition, const COORD3& impactPosition, const COORD3& direction) const;
    // A melee hit on an actor: the combat manager's refusal, else the result of the hit processing.
    virtual bool HitActor(cGameActor* attacker, cGameActor* victim, cProp* prop, const tHitContext* context,
                          const COORD3& direction, const COORD3& point) const;
    // An attack reached a dynamic prop or a static prop of the world: the AI hears of it once per swing.
    virtual void NotifyAttackHitProp(cGameActor* attacker, cProp* hitProp, cProp* weaponProp,
                                     const tHitContext* context, const COORD3& direction, const COORD3& point) const;
    virtual void NotifyAttackHitStaticProp(cGameActor* attacker, cProp* staticProp, cProp* weaponProp,
                                           const tHitContext* context, const COORD3& direction, const COORD3& point,
                                           int32_t surface, int32_t part) const;
    // The throw animation event while the thrower holds this weapon.
    virtual void OnThrowEvent(cGameActor* thrower, const tThrowEvent& event, cProp* prop) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "MaxDamageDealtPerAttack", mMaxDamageDealtPerAttack, 25.0f);
        v(PROPERTY_FLOAT, "ObjectPaddingRadius", mObjectPaddingRadius, 0.0f);
        v(PROPERTY_INT, "ThrowEffectOnImpact", mThrowEffectOnImpact, -1);
        v(PROPERTY_INT, "ThrowEffectOnVictim", mThrowEffectOnVictim, -1);
        v(PROPERTY_INT, "ThrowEffectOnWeapon", mThrowEffectOnWeapon, -1);
        v(PROPERTY_INT, "ThrowEffectAudio", mThrowEffectAudio, -1);
        v(PROPERTY_BOOL, "Giftable", mGiftable, false);
        v(PROPERTY_BOOL, "SurvivorWeapon", mSurvivorWeapon, false);
        v(PROPERTY_INT, "ThrowCameraClass", mThrowCameraClass, -1);
    }

    float mMaxDamageDealtPerAttack = 25.0f;
    float mObjectPaddingRadius = 0.0f;
    int32_t mThrowEffectOnImpact = -1;
    int32_t mThrowEffectOnVictim = -1;
    int32_t mThrowEffectOnWeapon = -1;
    int32_t mThrowEffectAudio = -1;
    bool mGiftable = false;
    bool mSurvivorWeapon = false;
    // The weapon throw table's class (0..5) of the over-shoulder placement while held; none below 0.
    int32_t mThrowCameraClass = -1;
};

// ---- Operations on definitions ----

// Whether the definition is of an item kind: its name hash is that kind's entry of the item kind table;
// false for null and for a kind outside the table.
bool IsItemOfKind(const cAssetFactoryObject* definition, int32_t index);
bool IsMoneyItem(const cBaseItem* definition);
bool IsFirearmItem(const cBaseItem* definition);
bool IsPokerTableItem(const cBaseItem* definition);
bool IsDoorItem(const cBaseItem* definition);
bool IsSprayItem(const cBaseItem* definition);
bool IsProjectileLauncherItem(const cBaseItem* definition);
bool IsKeyItem(const cBaseItem* definition);
COORD3 GetThrowSpin(const cPortableItem& definition);
// ThrowForce, with the bonuses a local player thrower earns: the best theme bonus, outfit 10 and the
// throwing progression.
float GetThrowForce(const cPortableItem& definition, const cGameActor* thrower);
// The first child whose type id is the info-extension family's, or null.
cBaseItem* FindInfoExtensionChild(const cAssetFactoryObject* definition);
// Formats a game path from a name read from data: false, after a log line, for a name that is not a
// relative game path or a path that does not fit.
bool FormatItemPath(char* out, int32_t size, const char* format, const char* name);
