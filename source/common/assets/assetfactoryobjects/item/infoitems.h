// Info items: small definitions written inside a weapon's or prop's definition, each adding one
// optional aspect of it. They all report the info-extension family's type id.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cWeaponInfoExtensionItem : public cBaseItem {
public:
    static constexpr uint32_t TYPE = HashName("cWeaponInfoExtensionItem");
    uint32_t GetType() const override { return TYPE; }
};

// Names the definition that takes over the weapon's combo card.
class cOverridePrimaryPropInfoItem : public cWeaponInfoExtensionItem {
public:
    cOverridePrimaryPropInfoItem() { ApplyPropertyDefaults(*this); }
    cOverridePrimaryPropInfoItem* AsOverridePrimaryPropInfoItem() override { return this; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "PrimaryPropAssetName", mPrimaryPropAssetName, "");
    }

    cStringName mPrimaryPropAssetName;
};
