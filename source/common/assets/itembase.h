// The base of the item definitions: what props ask of the definition they are made from. The item
// classes answer the type query for their own class and the classes they derive from.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactory.h"

class cBaseItem : public cAssetFactoryObject {
public:
    // The type query: whether the definition is of the class (HashName of its name) or derives from it.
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
