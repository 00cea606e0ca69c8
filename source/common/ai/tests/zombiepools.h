// A zombie manager ready to create zombies in tests: a level's array shared out between the five
// pools, with every set loaded.
#pragma once

#include <cstdint>

#include "source/common/ai/zombiestatemachine.h"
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

// State handlers that do nothing and let every state be left, so that a test's zombies stay in the
// states the test puts them in. Kept alive as long as the manager it is installed in.
struct tQuietZombieStates {
    tZombieStateEnter mEnter[ZOMBIESTATE_MAX];
    tZombieStateUpdate mUpdate[ZOMBIESTATE_MAX];
    tZombieStateExit mExit[ZOMBIESTATE_MAX];
    tZombieStateCanLeave mCanLeave[ZOMBIESTATE_MAX];
    tZombieStateHandlers mHandlers{};

    void Install(cZombieManager& zombies) {
        for (int32_t state = 0; state < ZOMBIESTATE_MAX; ++state) {
            mEnter[state] = NoEnter;
            mUpdate[state] = NoUpdate;
            mExit[state] = NoExit;
            mCanLeave[state] = AllowsCanLeave;
        }
        mHandlers = {mEnter, mUpdate, mExit, mCanLeave, nullptr};
        zombies.SetStateHandlers(&mHandlers);
    }
};

}  // namespace testsupport
