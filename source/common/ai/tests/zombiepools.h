// A zombie manager ready to create zombies in tests: a level's array shared out between the five
// pools, with every set loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "source/common/ai/zombieinfo.h"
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

// Shared-pool zombies on a 15-wide grid, each updating and drawn in the wander state and playing the
// keys in turn, looped, on the node; added to the manager's updating list when asked. As many as could
// be made.
inline std::vector<cZombieInfo*> MakeAnimatedWanderers(cZombieManager& zombies, cScene* scene, int32_t count,
                                                       int32_t node, const uint32_t* keys, int32_t keyCount,
                                                       bool addUpdating) {
    std::vector<cZombieInfo*> made;
    for (int32_t n = 0; n < count; ++n) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mPosition = COORD3(static_cast<float>(n % 15), 0.0f, static_cast<float>(n / 15));
        cZombieInfo* zombie = zombies.CreateZombie(request);
        if (zombie == nullptr) break;
        zombie->SetUpdating(true, scene);
        zombie->SetRendered(true);
        zombie->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_WANDER);
        zombie->PlayAnimation(node, keys[n % keyCount], 0.0f, true);
        if (zombie->GetUpdateInfo() != nullptr) zombie->GetUpdateInfo()->mAnimationActive = true;
        if (addUpdating) zombies.AddUpdatingZombie(zombie);
        made.push_back(zombie);
    }
    return made;
}

// One shared-pool zombie of the body type at the position, updating in the scene and on the manager's
// updating list when asked; null when the pool is empty.
inline cZombieInfo* MakePoolZombie(cZombieManager& zombies, cScene* scene, const COORD3& position, int32_t bodyType,
                                   bool updating) {
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    request.mPosition = position;
    cZombieInfo* zombie = zombies.CreateZombie(request);
    if (zombie == nullptr) return nullptr;
    zombie->mBodyType = bodyType;
    if (updating) {
        zombie->SetUpdating(true, scene);
        zombies.AddUpdatingZombie(zombie);
    }
    return zombie;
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
