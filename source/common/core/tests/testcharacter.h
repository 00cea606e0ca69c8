// An NPC definition named as the item manager names the ones it reads, for tests that spawn NPCs.
#pragma once

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"

namespace gametest {

class cTestCharacter : public cNPCItem {
public:
    explicit cTestCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
    }
};

}  // namespace gametest
