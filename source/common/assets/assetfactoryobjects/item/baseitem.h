// The roots of the item family: every item definition is a cBaseItem, every item that becomes a prop
// a cPhysicsItem, every item an actor can carry a cPortableItem. Game code asks a definition what it
// is through the type queries, which answer the definition itself or null.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/itemmanager.h"

class cPhysicsItem;
class cPlayerWeaponItem;
class cNPCItem;
class cCinematicsItem;
class cComboCardItem;
class cOverridePrimaryPropInfoItem;

class cBaseItem : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cBaseItem");
    static constexpr float NO_LOAD_DISTANCE = -1.0f;

    uint32_t GetType() const override { return TYPE; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* name, int32_t length) override { mName.Set(name, length < 63 ? length : 63); }
    // How far from a player the item's prop is loaded; none of its own.
    virtual float GetLoadDistance() const { return NO_LOAD_DISTANCE; }
    // The texture variant a new prop of the item takes.
    virtual int32_t GetTextureSubType() const { return 0; }

    // The type queries used so far; each class answers its own with itself.
    virtual cPhysicsItem* AsPhysicsItem() { return nullptr; }
    virtual cPlayerWeaponItem* AsPlayerWeaponItem() { return nullptr; }
    virtual cNPCItem* AsNPCItem() { return nullptr; }
    virtual cCinematicsItem* AsCinematicsItem() { return nullptr; }
    virtual cComboCardItem* AsComboCardItem() { return nullptr; }
    virtual cOverridePrimaryPropInfoItem* AsOverridePrimaryPropInfoItem() { return nullptr; }

    // The definition's combo card, for the items that make a combination weapon.
    virtual cComboCardItem* GetComboCard() const { return nullptr; }

    // The type query of every item class by name: whether the definition is of the class (HashName of
    // its name) or derives from it. The classes answer it as they are written.
    virtual bool IsOfClass(uint32_t classNameHash) const {
        (void)classNameHash;
        return false;
    }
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

private:
    cStringName mName;
};

class cPhysicsItem : public cBaseItem {
public:
    static constexpr uint32_t TYPE = HashName("cPhysicsItem");

    uint32_t GetType() const override { return TYPE; }
    cPhysicsItem* AsPhysicsItem() override { return this; }
    // A definition named with a damage suffix is the damaged variant of the one named without it.
    bool Finalise() override {
        if (cItemManager::GetVariantKind(this) >= 0 && cItemManager::Instance() != nullptr)
            cItemManager::Instance()->AddDamageVariant(this);
        return true;
    }

    // The variant the item manager links once every item file is read.
    cPhysicsItem* GetDamagedVariant() const { return mDamagedVariant; }
    void SetDamagedVariant(cPhysicsItem* variant) { mDamagedVariant = variant; }

private:
    cPhysicsItem* mDamagedVariant = nullptr;
};

class cPortableItem : public cPhysicsItem {
public:
    static constexpr uint32_t TYPE = HashName("cPortableItem");
    uint32_t GetType() const override { return TYPE; }
};

// The first child of the definition that answers the query, or null.
template <typename T, T* (cBaseItem::*QUERY)()>
T* FindFirstChildOfKind(const cAssetFactoryObject* definition) {
    for (cAssetFactoryObject* child = definition != nullptr ? definition->GetFirstChild() : nullptr; child != nullptr;
         child = child->GetNextSibling()) {
        if (T* found = (static_cast<cBaseItem*>(child)->*QUERY)()) return found;
    }
    return nullptr;
}
