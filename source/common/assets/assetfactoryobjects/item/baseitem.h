// The root of the item definitions: what every item of the item family answers. Only the operations
// the level's placements and the props ask of an item are here yet.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactory.h"

class cBaseItem : public cAssetFactoryObject {
public:
    static constexpr float NO_LOAD_DISTANCE = -1.0f;

    // How far from a player the item's prop is loaded; -1 for no load distance.
    virtual float GetLoadDistance() const { return NO_LOAD_DISTANCE; }
    // The texture variant a new prop of the item takes.
    virtual int32_t GetTextureSubType() const { return 0; }
    // The type query of the NPC definitions: the definition itself for an NPC (or a class below it),
    // else null.
    virtual cBaseItem* AsNPCItem() { return nullptr; }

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
};
