// The item definitions that hold little more than data: food, money, keys, books, utility and
// clothing props, the props of cinematics, dummy objects, the combo cards that describe a combination
// weapon, themes with their enhanced items, and the alternate textures of a prop.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cClothingDispenserItem;
class cProp;

class cFoodItem : public cPortableItem {
    GM_ITEM_CLASS(cFoodItem, cPortableItem, "cFoodItem", ITEM_QUERY_FOOD)

public:
    cFoodItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPortableItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // Food of type 0 is a drink to the props' class-name tests.
    bool IsDrink() const { return mFoodType == 0; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "HealthBoost", mHealthBoost, 100.0f);
        v(PROPERTY_INT, "FoodType", mFoodType, 0);
        v(PROPERTY_INT, "AnimationChooserToUse", mAnimationChooserToUse, 0);
        v(PROPERTY_INT, "FoodEffect", mFoodEffect, -1);
        v(PROPERTY_FLOAT, "OuncesOfPureAlcohol", mOuncesOfPureAlcohol, 0.0f);
        v(PROPERTY_BOOL, "IsSpoiled", mIsSpoiled, false);
    }

    float mHealthBoost = 100.0f;
    int32_t mFoodType = 0;
    int32_t mAnimationChooserToUse = 0;
    int32_t mFoodEffect = -1;
    float mOuncesOfPureAlcohol = 0.0f;
    bool mIsSpoiled = false;
};

class cMoneyItem : public cPhysicsItem {
    GM_ITEM_CLASS(cMoneyItem, cPhysicsItem, "cMoneyItem", ITEM_QUERY_MONEY)

public:
    cMoneyItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPhysicsItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Amount", mAmount, 100);
        v(PROPERTY_INT, "Source", mSource, 0);
    }

    int32_t mAmount = 100;
    int32_t mSource = 0;
};

class cKeyItem : public cPortableItem {
    GM_ITEM_CLASS(cKeyItem, cPortableItem, "cKeyItem", ITEM_QUERY_KEY)

public:
    cKeyItem() { ApplyPropertyDefaults(*this); }
    // The key's name comes before the properties of the portable chain.
    void RegisterProperties() override {
        RegisterDeclaredProperties(*this);
        cPortableItem::RegisterProperties();
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_TEXT_NUMBER, "KeyItemID", mKeyItemID, 0);
    }

    int32_t mKeyItemID = 0;
};

class cKnowledgeItem : public cPortableItem {
    GM_ITEM_CLASS(cKnowledgeItem, cPortableItem, "cKnowledgeItem", ITEM_QUERY_KNOWLEDGE)

public:
    cKnowledgeItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPortableItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mKnowledgeType, 0);
        v(PROPERTY_INT, "BuffType", mBuffType, 0);
        v(PROPERTY_STRING, "Description", mDescription, "");
        v(PROPERTY_TEXT_NUMBER, "FEInteractionString", mFEInteractionString, 0);
    }

    int32_t mKnowledgeType = 0;
    int32_t mBuffType = 0;
    cStringName mDescription;
    int32_t mFEInteractionString = 0;
};

class cUtilityItem : public cPhysicsItem {
    GM_ITEM_CLASS(cUtilityItem, cPhysicsItem, "cUtilityItem", ITEM_QUERY_UTILITY)

public:
    cUtilityItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPhysicsItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "CanBeSetOnFire", mCanBeSetOnFire, false);
        v(PROPERTY_BOOL, "CanBeRotatedByAttacks", mCanBeRotatedByAttacks, false);
        v(PROPERTY_BOOL, "CanBeSprayPaintedOver", mCanBeSprayPaintedOver, false);
        v(PROPERTY_BOOL, "RequiresNoTextures", mRequiresNoTextures, false);
    }

    bool mCanBeSetOnFire = false;
    bool mCanBeRotatedByAttacks = false;
    bool mCanBeSprayPaintedOver = false;
    bool mRequiresNoTextures = false;
};

class cClothingItem : public cPhysicsItem {
    GM_ITEM_CLASS(cClothingItem, cPhysicsItem, "cClothingItem", ITEM_QUERY_CLOTHING)

public:
    cClothingItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPhysicsItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // A clothing part must say which part it is.
    bool Finalise() override { return cPhysicsItem::Finalise() && mClothingType != 0; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mClothingType, 0);
    }

    int32_t mClothingType = 0;
};

class cCinematicsItem : public cPhysicsItem {
    GM_ITEM_CLASS(cCinematicsItem, cPhysicsItem, "cCinematicsItem", ITEM_QUERY_CINEMATICS)

public:
};

class cDummyObjectItem : public cPhysicsItem {
    GM_ITEM_CLASS(cDummyObjectItem, cPhysicsItem, "cDummyObjectItem", ITEM_QUERY_DUMMY_OBJECT)

public:
    cDummyObjectItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPhysicsItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "Instant", mInstant, false);
    }

    bool mInstant = false;
};

// Written as a child of the weapon it makes.
class cComboCardItem : public cBaseItem {
    GM_ITEM_CLASS(cComboCardItem, cBaseItem, "cComboCardItem", ITEM_QUERY_COMBO_CARD)

public:
    static constexpr int32_t LAST_CARD = 49;

    cComboCardItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Enters the card in the combo card tracker (a bad number is logged there and fails nothing) and
    // keeps the name hashes of the combination's items.
    bool Finalise() override;
    // Whether the player has coloured the card.
    bool IsColoured() const;
    // The weapon definition the card belongs to (its parent in the item forest), null for a card
    // standing alone; the card stands for that item's name.
    const cBaseItem* GetResultItem() const;
    // The result item's name, "" without one.
    const char* GetResultName() const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "CardIndexNumber", mCardIndexNumber, -1);
        v(PROPERTY_STRING, "Weapon_1", mWeapon1, "");
        v(PROPERTY_STRING, "Weapon_2", mWeapon2, "");
        v(PROPERTY_STRING, "AltItem", mAltItem, "");
        v(PROPERTY_STRING, "AltItem2", mAltItem2, "");
        v(PROPERTY_TEXT_NUMBER, "Weapon_Description", mWeaponDescription, 0);
        v(PROPERTY_TEXT_NUMBER, "Ticker_Description", mTickerDescription, 0);
        v(PROPERTY_TEXT_NUMBER, "Card_Label", mCardLabel, 0);
        v(PROPERTY_STRING, "IconAsset", mIconAsset, "DummyAsset");
        v(PROPERTY_FLOAT, "PP_Multiplier", mPPMultiplier, 1.0f);
        v(PROPERTY_TEXT_NUMBER, "Attack1", mAttack1, 0);
        v(PROPERTY_TEXT_NUMBER, "Attack2", mAttack2, 0);
        v(PROPERTY_ROTATION, "ComboStationRotation_1", mComboStationRotation1, QUAT());
        v(PROPERTY_ROTATION, "ComboStationRotation_2", mComboStationRotation2, QUAT());
        v(PROPERTY_INT, "AchievementCategory", mAchievementCategory, -1);
        v(PROPERTY_INT, "AttackIndexToDisableIfNoColouredComboCard", mAttackIndexToDisable, -1);
        v(PROPERTY_BOOL, "CanBeBuiltInProlog", mCanBeBuiltInProlog, false);
    }

    int32_t mCardIndexNumber = -1;
    cStringName mWeapon1;
    cStringName mWeapon2;
    cStringName mAltItem;
    cStringName mAltItem2;
    int32_t mWeaponDescription = 0;
    int32_t mTickerDescription = 0;
    int32_t mCardLabel = 0;
    cStringName mIconAsset;
    float mPPMultiplier = 1.0f;
    int32_t mAttack1 = 0;
    int32_t mAttack2 = 0;
    QUAT mComboStationRotation1;
    QUAT mComboStationRotation2;
    int32_t mAchievementCategory = -1;
    int32_t mAttackIndexToDisable = -1;
    bool mCanBeBuiltInProlog = false;
    uint32_t mWeapon1Hash = 0;
    uint32_t mWeapon2Hash = 0;
    uint32_t mAltItemHash = 0;
    uint32_t mAltItem2Hash = 0;
};

// One member of a theme: an ordinary item and the enhanced one that replaces it while the theme is on.
class cEnhancedThemedItem : public cBaseItem {
    GM_ITEM_CLASS(cEnhancedThemedItem, cBaseItem, "cEnhancedThemedItem", ITEM_QUERY_NONE)

public:
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    bool Finalise() override;
    // Looks the item up by its hash and, when it is a portable item, keeps it and looks the enhanced
    // one up the same way; a definition not found leaves what the entry had.
    void Resolve(cProtoAssetFactory& items);

    // The two names are staged in strings the whole class shares.
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "ItemName", sItemName, "");
        v(PROPERTY_STRING, "EnhancedItemName", sEnhancedItemName, "");
    }

    uint32_t mItemNameHash = 0;
    uint32_t mEnhancedItemNameHash = 0;
    cPortableItem* mItem = nullptr;
    cPortableItem* mEnhancedItem = nullptr;

    static inline cStringName sItemName;
    static inline cStringName sEnhancedItemName;
};

class cThemeItem : public cBaseItem {
    GM_ITEM_CLASS(cThemeItem, cBaseItem, "cThemeItem", ITEM_QUERY_THEME)

public:
    static constexpr int32_t MAX_MEMBERS = 20;
    static constexpr int32_t MAX_CLOTHING_DISPENSERS = 7;

    cThemeItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Collects the first 20 enhanced-item descendants once, and resolves them at every call.
    void CollectMembers(cProtoAssetFactory& items);
    // The enhanced definition of the first member whose ordinary definition is this one, or null.
    cPortableItem* FindEnhancedDefinition(const cBaseItem* definition) const;
    // Whether the definition is the ordinary or the enhanced item of a member.
    bool Includes(const cBaseItem* definition) const;
    int32_t GetMemberCount() const { return mMemberCount; }
    cEnhancedThemedItem* GetMember(int32_t index) const {
        return index >= 0 && index < mMemberCount ? mMembers[index] : nullptr;
    }
    // Collects the first 7 clothing dispensers below the theme once, in tree order.
    void CollectClothingDispensers(cProtoAssetFactory& items);
    int32_t GetClothingDispenserCount() const { return mClothingDispenserCount; }
    cClothingDispenserItem* GetClothingDispenser(int32_t index) const {
        // The array bound too: the optimiser cannot see that the count never passes it.
        const bool held = index >= 0 && index < mClothingDispenserCount && index < MAX_CLOTHING_DISPENSERS;
        return held ? mClothingDispensers[index] : nullptr;
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "ClothingPartName", mClothingPartName, "");
        v(PROPERTY_STRING, "OutfitName", mOutfitName, "");
        v(PROPERTY_FLOAT, "IncreasedMeleeDamageToPlayer", mIncreasedMeleeDamageToPlayer, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedBulletDamageToPlayer", mIncreasedBulletDamageToPlayer, 0.0f);
        v(PROPERTY_FLOAT, "DecreasedCostAtPawnShop", mDecreasedCostAtPawnShop, 0.0f);
        v(PROPERTY_FLOAT, "DecreaseDamageToPlayerPercent", mDecreaseDamageToPlayerPercent, 0.0f);
        v(PROPERTY_FLOAT, "ReducedChanceOfGrapple", mReducedChanceOfGrapple, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedHealthFromAlcohol", mIncreasedHealthFromAlcohol, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedHealthFromFood", mIncreasedHealthFromFood, 0.0f);
        v(PROPERTY_FLOAT, "GamblingPayoutIncrease", mGamblingPayoutIncrease, 0.0f);
        v(PROPERTY_BOOL, "ImmuneToGettingSick", mImmuneToGettingSick, false);
        v(PROPERTY_BOOL, "DisableInjuredState", mDisableInjuredState, false);
        v(PROPERTY_FLOAT, "ReducedAttractionDistanceOfZombies", mReducedAttractionDistanceOfZombies, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedStackableThrowingRate", mIncreasedStackableThrowingRate, 0.0f);
        v(PROPERTY_FLOAT, "SpeedBoost", mSpeedBoost, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedThrowForcePercentage", mIncreasedThrowForcePercentage, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedThrowDamagePercentage", mIncreasedThrowDamagePercentage, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedHitReactionImpulseForThemedWeapons", mIncreasedHitReactionImpulse, 0.0f);
        v(PROPERTY_FLOAT, "OverallIncreaseAttackDamageForThemedWeapons", mOverallIncreaseAttackDamage, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedChanceToDelimbZombie", mIncreasedChanceToDelimbZombie, 0.0f);
        v(PROPERTY_FLOAT, "IncreasedAmmoMultiplier", mIncreasedAmmoMultiplier, 1.0f);
        v(PROPERTY_INT, "ExtraBouncesToTargets", mExtraBouncesToTargets, 0);
        v(PROPERTY_BOOL, "NoAccuracyLostForGuns", mNoAccuracyLostForGuns, false);
    }

    cStringName mClothingPartName;
    cStringName mOutfitName;
    float mIncreasedMeleeDamageToPlayer = 0.0f;
    float mIncreasedBulletDamageToPlayer = 0.0f;
    float mDecreasedCostAtPawnShop = 0.0f;
    float mDecreaseDamageToPlayerPercent = 0.0f;
    float mReducedChanceOfGrapple = 0.0f;
    float mIncreasedHealthFromAlcohol = 0.0f;
    float mIncreasedHealthFromFood = 0.0f;
    float mGamblingPayoutIncrease = 0.0f;
    bool mImmuneToGettingSick = false;
    bool mDisableInjuredState = false;
    float mReducedAttractionDistanceOfZombies = 0.0f;
    float mIncreasedStackableThrowingRate = 0.0f;
    float mSpeedBoost = 0.0f;
    float mIncreasedThrowForcePercentage = 0.0f;
    float mIncreasedThrowDamagePercentage = 0.0f;
    float mIncreasedHitReactionImpulse = 0.0f;
    float mOverallIncreaseAttackDamage = 0.0f;
    float mIncreasedChanceToDelimbZombie = 0.0f;
    float mIncreasedAmmoMultiplier = 1.0f;
    int32_t mExtraBouncesToTargets = 0;
    bool mNoAccuracyLostForGuns = false;

private:
    cEnhancedThemedItem* mMembers[MAX_MEMBERS] = {};
    int32_t mMemberCount = 0;
    bool mMembersCollected = false;
    cClothingDispenserItem* mClothingDispensers[MAX_CLOTHING_DISPENSERS] = {};
    int32_t mClothingDispenserCount = 0;
    bool mClothingDispensersCollected = false;
};

// The alternate textures of a prop, written as a child of its definition.
class cAlternateTextureInfoItem : public cBaseItem {
    GM_ITEM_CLASS(cAlternateTextureInfoItem, cBaseItem, "cAlternateTextureInfoItem", ITEM_QUERY_ALTERNATE_TEXTURE_INFO)

public:
    static constexpr int32_t NUM_TEXTURES = cPhysicsItem::NUM_ALTERNATE_TEXTURES;

    cAlternateTextureInfoItem() { ApplyPropertyDefaults(*this); }
    ~cAlternateTextureInfoItem() override;
    void RegisterProperties() override;
    bool Finalise() override;
    // 0 for the base texture, k + 1 for alternate texture k.
    int32_t GetTextureSubType() const override;
    // The icon of subtype 1 to 9; null otherwise or when that icon is empty.
    const char* GetAlternateIconName(int32_t subType) const;
    // The texture whose name is the owner's model file with "_dmg" matches the damaged model.
    void MatchDamagedTexture(const cPhysicsItem& owner);
    const char* GetTextureName(int32_t index) const {
        return index >= 0 && index < NUM_TEXTURES && mTextureNames[index] != nullptr ? mTextureNames[index]->GetText()
                                                                                     : nullptr;
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "DefaultTextureSubType", mDefaultTextureSubType, 0);
        v(PROPERTY_BOOL, "UseRandomTexture", mUseRandomTexture, false);
        for (int32_t i = 0; i < NUM_TEXTURES; ++i) {
            v.Pooled(tIndexedName("AlternateTextureName", i), mTextureNames[i]);
            v.Pooled(tIndexedName("AlternateIconName", i), mIconNames[i]);
        }
    }

    int32_t mDefaultTextureSubType = 0;
    bool mUseRandomTexture = false;
    cStringName* mTextureNames[NUM_TEXTURES] = {};
    cStringName* mIconNames[NUM_TEXTURES] = {};
    int32_t mDamagedVariant[NUM_TEXTURES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mDamagedModelTexture = -1;
};

// The PP_Multiplier of the combo card of the weapon the prop stands for, when the card is coloured;
// 1 otherwise.
float GetComboCardPrestigeMultiplier(const cProp* prop);
// The same for an item: its combo card's "PP_Multiplier" once the player has coloured the card, else 1.
float GetItemPrestigeMultiplier(const cBaseItem* item);

// The icon file of a definition for a texture subtype: the alternate icon of that subtype when it has
// one, else the definition's icon; "data/frontend/icons/%s.qzt" when that file exists, else "%s.qzt".
// False for a definition without an icon or an icon name that is no relative game path.
bool GetItemIconPath(char* out, int32_t size, int32_t textureSubType, const cPhysicsItem* definition);
