// The definitions of the people of the game other than zombies. Only the NPC definition's type query
// is here yet.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cNPCItem : public cBaseItem {
public:
    static constexpr uint32_t TYPE = HashName("cNPCItem");

    uint32_t GetType() const override { return TYPE; }
    cNPCItem* AsNPCItem() override { return this; }
};
