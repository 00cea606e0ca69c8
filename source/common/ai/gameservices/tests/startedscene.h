// A started game scene for the tests of the game's answers: the game object factory (the test's own when
// none is made yet), the game world with its scene and AI manager, and the scene's objects destroyed
// before the world goes. A fixture derives from it; one that does more in SetUp or TearDown calls
// StartScene and StopScene itself, around its own steps.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace gametest {

class cStartedSceneTest : public ::testing::Test {
protected:
    void SetUp() override { StartScene(); }
    void TearDown() override { StopScene(); }

    void StartScene() {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<cGameWorld>();
    }
    void StopScene() {
        if (mWorld != nullptr) {
            Environment().DestroyAllObjects();
            mWorld.reset();
        }
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        mOwnFactory = false;
        mZombiePoolsMade = false;
    }

    cScene& Scene() { return mWorld->Scene(); }
    cAIManager* AI() { return Scene().GetAIManager(); }
    cEnvironmentManager& Environment() { return *AI()->GetEnvironmentManager(); }
    // The scene's zombie records, made on first use: 200 in the players' pools and the shared one, with
    // every body type loaded.
    cZombieManager& Zombies() {
        cZombieManager& zombies = *Scene().GetZombieManager();
        if (!mZombiePoolsMade) {
            mZombiePoolsMade = true;
            for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
            tZombiePoolConfig config;
            config.mTotal = 200;
            config.mPoolCount = cZombieManager::NUM_POOLS;
            config.mFraction[0] = 0.25f;
            config.mFraction[1] = 0.25f;
            config.mFraction[cZombieManager::SHARED_POOL] = 0.5f;
            EXPECT_TRUE(zombies.AllocateZombies(config));
        }
        return zombies;
    }
    // A zombie of the shared pool at the point; null when none is free.
    cZombieInfo* MakeZombie(const COORD3& at) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mPosition = at;
        return Zombies().CreateZombie(request);
    }

    bool mOwnFactory = false;
    bool mZombiePoolsMade = false;
    std::unique_ptr<cGameWorld> mWorld;
};

}  // namespace gametest
