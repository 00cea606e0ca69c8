// The root of the item definitions: what every item of the item family answers. Only the operations
// the level's placements ask of an item are here yet.
#pragma once

#include <cstdint>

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
};
