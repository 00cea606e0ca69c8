// The boss battles' tests: an NPC definition of a name, and an NPC of it spawned into a slot of the
// test world's scene in a control state.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace battletest {

class cCharacter : public cNPCItem {
public:
    explicit cCharacter(const char* name, int32_t bossType = -1) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
        if (bossType >= 0) mBossType = bossType;
    }
};

inline cNPCActor* SpawnNPC(gametest::cGameWorld& world, cNPCItem& definition, int32_t slot, int32_t controlState) {
    tSpawnNPCRequest request;
    request.mCharacter = &definition;
    request.mRequestedSlot = slot;
    cNPCActor* actor = world.Scene().GetActorManager()->SpawnNPC(request);
    if (actor != nullptr) actor->mControlState = controlState;
    return actor;
}

}  // namespace battletest
