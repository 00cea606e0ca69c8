// The weapons of the player: reticle tuning, the weapon's animation bank and up to nine attack
// actions. The names the text gives of buttons, animation states and hit reactions become numbers when
// the definition is read, so nothing is looked up by name during play.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

class cGameActor;

// One attack action of a weapon, with its names turned into numbers.
struct tItemAction {
    int32_t mButton = 95;                   // PLAYERBUTTON_NONE for none
    int32_t mRequiredComboSeqCounter = -1;  // -1 any
    int32_t mRequiredState = 891;           // ANIMSTATE_MAX for none
    int32_t mDesiredState = 891;
    int32_t mFacialState = 891;
    bool mTargetCrawlerOnly = false;
    int32_t mAttackChooserValue = 0;
    int32_t mWeaponImpactAnimation = -1;
    bool mImpactIsSynchronized = false;
    float mAttackDamage = -1.0f;
    float mImpulse = 0.0f;
    int32_t mHitReaction = -1;  // hit type, -1 none
    int32_t mFatalHitReaction = -1;
    int32_t mAttackAudio = -1;  // sound id, -1 none
    int32_t mVibrationPattern = 32;
    bool mUsesUpperBodyAnims = false;
    bool mResetComboSeqCounter = false;
    bool mIgnoreAnyComboRequests = false;
    int32_t mEffectOnImpact = -1;
    int32_t mEffectOnVictim = -1;
    int32_t mEffectOnWeapon = -1;
    int32_t mEffectAudio = -1;
    float mComboBlendDuration = 0.0f;
    int32_t mComboBlendXZToUse = 1;
    int32_t mComboBlendYToUse = 0;

    bool HasButton() const;
    bool HasDesiredState() const;
    bool HasRequiredState() const;
    // A button and a state to play: the action can be started.
    bool IsUsable() const { return HasButton() && HasDesiredState(); }
};

class cPlayerWeaponItem : public cWeaponItem {
    GM_ITEM_CLASS(cPlayerWeaponItem, cWeaponItem, "cPlayerWeaponItem", ITEM_QUERY_PLAYER_WEAPON)

public:
    static constexpr int32_t NUM_ACTIONS = 9;
    static constexpr int32_t MAX_INFO_EXTENSIONS = 4;
    static constexpr int32_t NO_VIBRATION = 32;
    static constexpr int32_t LAST_VIBRATION_PATTERN = 30;
    static constexpr bool IsValidVibrationPattern(int32_t pattern) {
        return pattern == NO_VIBRATION || (pattern >= 0 && pattern <= LAST_VIBRATION_PATTERN);
    }
    // The state texts begin with a prefix of this many characters, which the match skips.
    static constexpr int32_t STATE_PREFIX_LENGTH = 10;
    static constexpr int32_t RUN_JUMP_STATE = 640;

    cPlayerWeaponItem();
    ~cPlayerWeaponItem() override;
    void RegisterProperties() override;
    bool Finalise() override;

    cComboCardItem* GetComboCard() const override { return mComboCard; }
    // The card of the weapon it stands in for, handed over once the item files are read.
    void SetComboCard(cComboCardItem* card) { mComboCard = card; }

    // The attack's damage: the weapon's, or the current action's own with the local player's bonuses.
    float GetAttackDamage(const tHitSource& source, const tHitInfo* hit, const cProp* prop, const tDamageScale* scale,
                          const COORD3& point) const override;
    // The player's melee hit: hit zone, limbs, a synchronised impact and the action's reactions.
    bool HitZombie(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, const tHitContext* context,
                   const COORD3& hitPosition, const COORD3& impactPosition, const COORD3& direction) const override;
    bool HitActor(cGameActor* attacker, cGameActor* victim, cProp* prop, const tHitContext* context,
                  const COORD3& direction, const COORD3& point) const override;
    void OnThrowEvent(cGameActor* thrower, const tThrowEvent& event, cProp* prop) const override;
    // The launch velocity and spin of a throw of the prop; false without a thrower or a prop.
    bool ComputeThrow(cGameActor* thrower, cProp* prop, COORD3* velocity, COORD3* spin, bool rangeMode) const;
    // Places the prop on the head of the nearest zombie close enough; false without one.
    bool PlaceOnZombieHead(cGameActor* thrower, cProp* prop) const;
    // The action the actor starts now, or -1.
    int32_t ChooseAction(cGameActor* actor) const;
    // With no current action, the one the attacker is taken to play; -1 for none.
    int32_t ResolveCurrentAction(const cGameActor* attacker, int32_t fallback) const;

    // Action index of this definition's own table; null outside 0..8.
    const tItemAction* GetOwnAction(int32_t index) const {
        return index >= 0 && index < NUM_ACTIONS ? &mActions[index] : nullptr;
    }
    // The first action whose desired state is the state; -1 for none.
    int32_t FindActionForState(int32_t state) const;
    // The chooser value of the first usable action; 0 when none.
    int32_t GetFirstUsableChooserValue() const;

    // The limb queries, over the first attached limb-destroy info.
    bool HasLimbDestroyInfo() const { return GetLimbDestroyInfo() != nullptr; }
    bool IsLimbDestroyEnabled(int32_t limb, int32_t action) const;
    bool IsLimbDestroyEnabledAlways(int32_t limb) const;
    float GetLimbExplodeChance(int32_t limb) const;
    float GetLimbExplodeChanceForAction(int32_t limb, int32_t action) const;
    float GetLimbExplodeChanceAlways(int32_t limb) const;

    // The first info extension that answers T's query, or null.
    template <typename T>
    const T* FindInfo() const {
        for (const cBaseItem* info : mInfoExtensions)
            if (const T* found = info != nullptr ? info->As<T>() : nullptr) return found;
        return nullptr;
    }
    const cLimbDestroyInfoItem* GetLimbDestroyInfo() const { return FindInfo<cLimbDestroyInfoItem>(); }
    const cWeaponAimWarperInfoItem* GetWeaponAimWarperInfo() const { return FindInfo<cWeaponAimWarperInfoItem>(); }
    // The default lifetime info when none is attached.
    const cPropLifetimeInfoItem& GetPropLifetimeInfo() const;
    // The default (no effect) when none is attached.
    const cPropHitZombieInfoItem& GetPropHitZombieInfo() const;
    const cAttachedToZombieInfoItem& GetAttachedToZombieInfo() const;
    // A bouncable info among the info extensions makes the weapon's props bounce on from zombie to zombie.
    bool HasBounceRecord() const override;
    // A gun projectile info among the info extensions makes a firearm launch props instead of bullets.
    bool HasProjectileRecord() const override;
    cBaseItem* GetInfoExtension(int32_t index) const {
        return index >= 0 && index < MAX_INFO_EXTENSIONS ? mInfoExtensions[index] : nullptr;
    }
    const cBaseItem* GetComponent(int32_t place) const override { return GetInfoExtension(place); }
    const char* GetAnimBankName() const { return PooledText(mAnimBankName); }
    bool IsSpecialDisplay() const { return mSpecialDisplay; }
    // A display piece whose animation holds while it lies tipped over.
    bool PausesWhenTipped() const { return mPausesWhenTipped; }
    bool NeedsRunJump() const { return mNeedsRunJump; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "WeaponType", mWeaponType, 0);
        v(PROPERTY_BOOL, "WeaponCanSliceLimbs", mWeaponCanSliceLimbs, false);
        v(PROPERTY_BOOL, "CanBePlacedOnZombie", mCanBePlacedOnZombie, false);
        v(PROPERTY_INT, "MoneyPacksAvailableForItem", mMoneyPacksAvailableForItem, 0);
        v(PROPERTY_INT, "AnimationChooserValueForEnhancedAnims", mAnimationChooserValueForEnhancedAnims, 0);
        v(PROPERTY_INT, "Reticle_Type", mReticleType, 0);
        v(PROPERTY_BOOL, "Reticle_ActiveInThirdPerson", mReticleActiveInThirdPerson, false);
        v(PROPERTY_BOOL, "Reticle_ActiveInRangeMode", mReticleActiveInRangeMode, false);
        v(PROPERTY_FLOAT, "Reticle_BestAccuracy", mReticleBestAccuracy, 0.8f);
        v(PROPERTY_FLOAT, "Reticle_WorstAccuracy", mReticleWorstAccuracy, 0.0f);
        v(PROPERTY_FLOAT, "Reticle_ReturnToNormalAccuracyRate", mReticleReturnToNormalAccuracyRate, 0.1f);
        v(PROPERTY_FLOAT, "Reticle_AccuracyDecreasePerShot", mReticleAccuracyDecreasePerShot, 1.0f);
        v(PROPERTY_FLOAT, "Reticle_MinMovementRateBeforeAccuracyDecrease", mReticleMinMovementRate, 0.05f);
        v(PROPERTY_BOOL, "Reticle_EnableAutoTargeting", mReticleEnableAutoTargeting, false);
        v.Pooled("AnimBankName", mAnimBankName);
        v(PROPERTY_INT, "SpawnPropFromCategoryByDefault", mSpawnPropFromCategoryByDefault, -1);
        v(PROPERTY_INT, "VibrationPatternWhenOn", mVibrationPatternWhenOn, 0);
        v(PROPERTY_INT, "CameraShake", mCameraShake, 0);
        v(PROPERTY_INT, "AssociatedMagazineType", mAssociatedMagazineTypes, 3, -1);
        for (int32_t i = 0; i < NUM_ACTIONS; ++i) {
            tItemAction& a = mActions[i];
            tScratch& s = sScratch[i];
            v(PROPERTY_STRING, tIndexedName("ActionButton", i), s.mButton, "");
            v(PROPERTY_STRING, tIndexedName("ActionRequiredAnimState", i), s.mRequiredState, "");
            v(PROPERTY_INT, tIndexedName("RequiredComboSeqCounter", i), a.mRequiredComboSeqCounter, -1);
            v(PROPERTY_STRING, tIndexedName("ActionDesiredAnimState", i), s.mDesiredState, "");
            v(PROPERTY_BOOL, tIndexedName("ActionTargetCrawlerOnly", i), a.mTargetCrawlerOnly, false);
            v(PROPERTY_INT, tIndexedName("AnimationAttackChooserValue", i), a.mAttackChooserValue, 0);
            v(PROPERTY_INT, tIndexedName("WeaponImpactAnimation", i), a.mWeaponImpactAnimation, -1);
            v(PROPERTY_BOOL, tIndexedName("ImpactIsSynchronized", i), a.mImpactIsSynchronized, false);
            v(PROPERTY_FLOAT, tIndexedName("AttackDamage", i), a.mAttackDamage, -1.0f);
            v(PROPERTY_FLOAT, tIndexedName("Impulse", i), a.mImpulse, 0.0f);
            v(PROPERTY_STRING, tIndexedName("HitReaction", i), s.mHitReaction, "");
            v(PROPERTY_STRING, tIndexedName("FatalHitReaction", i), s.mFatalHitReaction, "");
            v(PROPERTY_STRING, tIndexedName("FacialAnimState", i), s.mFacialState, "");
            v(PROPERTY_STRING, tIndexedName("AttackAudioAssetName", i), s.mAttackAudio, "");
            v(PROPERTY_INT, tIndexedName("VibrationPattern", i), a.mVibrationPattern, NO_VIBRATION);
            v(PROPERTY_BOOL, tIndexedName("UsesUpperBodyAnims", i), a.mUsesUpperBodyAnims, false);
            v(PROPERTY_BOOL, tIndexedName("ResetComboSeqCounter", i), a.mResetComboSeqCounter, false);
            v(PROPERTY_BOOL, tIndexedName("IgnoreAnyComboRequests", i), a.mIgnoreAnyComboRequests, false);
            v(PROPERTY_FLOAT, tIndexedName("ComboBlendDuration", i), a.mComboBlendDuration, 0.0f);
            v(PROPERTY_INT, tIndexedName("ComboBlendXZToUse", i), a.mComboBlendXZToUse, 1);
            v(PROPERTY_INT, tIndexedName("ComboBlendYToUse", i), a.mComboBlendYToUse, 0);
            v(PROPERTY_INT, tIndexedName("EffectOnImpact", i), a.mEffectOnImpact, -1);
            v(PROPERTY_INT, tIndexedName("EffectOnVictim", i), a.mEffectOnVictim, -1);
            v(PROPERTY_INT, tIndexedName("EffectOnWeapon", i), a.mEffectOnWeapon, -1);
            v(PROPERTY_INT, tIndexedName("EffectAudio", i), a.mEffectAudio, -1);
        }
    }

    int32_t mWeaponType = 0;
    bool mWeaponCanSliceLimbs = false;
    bool mCanBePlacedOnZombie = false;
    int32_t mMoneyPacksAvailableForItem = 0;
    int32_t mAnimationChooserValueForEnhancedAnims = 0;
    int32_t mReticleType = 0;
    bool mReticleActiveInThirdPerson = false;
    bool mReticleActiveInRangeMode = false;
    float mReticleBestAccuracy = 0.8f;
    float mReticleWorstAccuracy = 0.0f;
    float mReticleReturnToNormalAccuracyRate = 0.1f;
    float mReticleAccuracyDecreasePerShot = 1.0f;
    float mReticleMinMovementRate = 0.05f;
    bool mReticleEnableAutoTargeting = false;
    cStringName* mAnimBankName = nullptr;
    int32_t mSpawnPropFromCategoryByDefault = -1;
    int32_t mVibrationPatternWhenOn = 0;
    int32_t mCameraShake = 0;
    int32_t mAssociatedMagazineTypes[3] = {-1, -1, -1};
    tItemAction mActions[NUM_ACTIONS];

private:
    // The names of one action, staged in buffers the whole class shares while a block is read.
    struct tScratch {
        cStringName mButton;
        cStringName mRequiredState;
        cStringName mDesiredState;
        cStringName mHitReaction;
        cStringName mFatalHitReaction;
        cStringName mFacialState;
        cStringName mAttackAudio;
        void Clear();
    };
    static inline tScratch sScratch[NUM_ACTIONS];

    // Turns the staged names of an action into numbers; false when the action is inconsistent.
    bool ConvertAction(int32_t index);
    void CollectInfoExtensions();
    void ResolveAnimBank();

    cComboCardItem* mComboCard = nullptr;
    cBaseItem* mInfoExtensions[MAX_INFO_EXTENSIONS] = {};
    bool mInfoExtensionsCollected = false;
    bool mSpecialDisplay = false;
    bool mPausesWhenTipped = false;
    bool mNeedsRunJump = false;
};

// Action index of the effective action table of the definition: that of the enhanced definition a
// listed theme maps it to, followed until no theme maps it further. Null outside 0..8 or for a
// definition that is no player weapon.
const tItemAction* GetItemAction(const cBaseItem* definition, int32_t index);
class cZombieManager;
// The toss at a zombie: the first updating zombie of kind 0 beyond sqrt(50) whose bearing is within
// a quarter turn's half of the thrower's heading; the direction runs from the prop to the point halfway
// to it, raised by 10. Without one the direction is straight up and the result null.
cZombieInfo* AimThrowAtNearestZombie(const cZombieManager* zombies, const COORD3& throwerPosition, float throwerHeading,
                                     const COORD3& propPosition, COORD3* direction);
// A lob of the definition from the prop's position: at a target, the launch that peaks 6 above the
// prop and comes down after the horizontal distance; else along the fallback direction at the
// definition's own angle and ThrowForce. True when a target was solved.
bool ComputeLobVelocity(const cPortableItem& definition, const COORD3& propPosition, const COORD3* target,
                        const COORD3& fallbackDirection, COORD3* velocity);

// The definition whose actions are used in place of this one's: the end of the themes' mapping.
const cPlayerWeaponItem* GetEffectiveActionOwner(const cPlayerWeaponItem* definition);
