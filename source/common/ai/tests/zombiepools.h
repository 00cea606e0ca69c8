// A zombie manager ready to create zombies in tests: a level's array shared out between the five
// pools, with every set loaded.
#pragma once

#include <cstdint>

#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

namespace testsupport {

inline tZombiePoolConfig EvenPoolConfig(int32_t total) {
    tZombiePoolConfig config;
    config.mTotal = total;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    for (float& fraction : config.mFraction) fraction = 0.2f;
    return config;
}

inline bool PrepareZombiePools(cZombieManager& zombies, int32_t total = 0) {
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    zombies.ClearCreatedZombies();
    return zombies.AllocateZombies(EvenPoolConfig(total));
}

}  // namespace testsupport
