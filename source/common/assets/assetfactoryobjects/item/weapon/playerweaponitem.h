// The weapons of the player. Only the combo-card bookkeeping of the definition is here so far: its
// combo card, and its listing for the definition that takes the card over.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

class cWeaponItem : public cPortableItem {
public:
    static constexpr uint32_t TYPE = HashName("cWeaponItem");
    uint32_t GetType() const override { return TYPE; }
};

class cPlayerWeaponItem : public cWeaponItem {
public:
    static constexpr uint32_t TYPE = HashName("cPlayerWeaponItem");

    uint32_t GetType() const override { return TYPE; }
    cPlayerWeaponItem* AsPlayerWeaponItem() override { return this; }
    cComboCardItem* GetComboCard() const override { return mComboCard; }
    // The card of the weapon it stands in for, handed over once the item files are read.
    void SetComboCard(cComboCardItem* card) { mComboCard = card; }

    bool Finalise() override {
        const bool ok = cWeaponItem::Finalise();
        mComboCard = FindFirstChildOfKind<cComboCardItem, &cBaseItem::AsComboCardItem>(this);
        // The item manager lists the weapon while items.txt loads; it ignores the call otherwise.
        if (FindFirstChildOfKind<cOverridePrimaryPropInfoItem, &cBaseItem::AsOverridePrimaryPropInfoItem>(this) !=
                nullptr &&
            cItemManager::Instance() != nullptr)
            cItemManager::Instance()->AddComboLink(this);
        return ok;
    }

private:
    cComboCardItem* mComboCard = nullptr;
};
