// The item definitions that hold little more than data: utility props, the props of cinematics, and
// the combo cards that describe a combination weapon.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cUtilityItem : public cPhysicsItem {
public:
    static constexpr uint32_t TYPE = HashName("cUtilityItem");
    cUtilityItem() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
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

class cCinematicsItem : public cPhysicsItem {
public:
    static constexpr uint32_t TYPE = HashName("cCinematicsItem");
    uint32_t GetType() const override { return TYPE; }
    cCinematicsItem* AsCinematicsItem() override { return this; }
};

// Written as a child of the weapon it makes.
class cComboCardItem : public cBaseItem {
public:
    static constexpr uint32_t TYPE = HashName("cComboCardItem");
    static constexpr int32_t LAST_CARD = 49;

    cComboCardItem() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    cComboCardItem* AsComboCardItem() override { return this; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Enters the card in the combo card tracker (a bad number is logged there and fails nothing) and
    // keeps the name hashes of the combination's items.
    bool Finalise() override {
        if (cItemManager* items = cItemManager::Instance())
            items->GetComboCardTracker()->AddCard(this, mCardIndexNumber);
        mWeapon1Hash = HashName(mWeapon1.GetText());
        mWeapon2Hash = HashName(mWeapon2.GetText());
        mAltItemHash = HashName(mAltItem.GetText());
        mAltItem2Hash = HashName(mAltItem2.GetText());
        return true;
    }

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
