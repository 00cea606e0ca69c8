// The definitions of the people of the game other than zombies. Only the NPC definition's type query
// is here yet.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cNPCItem : public cBaseItem {
    GM_ITEM_CLASS(cNPCItem, cBaseItem, "cNPCItem", ITEM_QUERY_NPC)
};
