// What the minigames' worlds share about the zombies they make: a zombie by its index in the zombie
// manager's array (none once freed), and the flags of its creation record.
#pragma once

#include <cstdint>

#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/core/scene.h"

namespace minigamezombies {

// The creation record's flag of a zombie the running minigame holds.
constexpr uint32_t RECORD_HELD_BY_MINIGAME = 0x8000;

inline cZombieManager* Zombies(cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

inline cZombieInfo* Zombie(cScene* scene, int32_t index) {
    cZombieManager* zombies = Zombies(scene);
    cZombieInfo* zombie = zombies != nullptr && index >= 0 ? zombies->GetZombieInfo(index) : nullptr;
    return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
}

inline void MarkRecord(cScene* scene, int32_t index, uint32_t flag, bool on) {
    cZombieManager* zombies = Zombies(scene);
    tZombieCreationRecord* record = zombies != nullptr && index >= 0 ? zombies->GetCreationRecord(index) : nullptr;
    if (record == nullptr) return;
    record->mStateFlags = on ? record->mStateFlags | flag : record->mStateFlags & ~flag;
}

}  // namespace minigamezombies
