// The game object factory that the props of a test are made from, made for the test when no other
// made it, and outliving the world whose props hold its objects; and the fixture of the combat
// manager's tests on a game world with its zombie pools ready.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace testsupport {

struct tGameObjectFactoryScope {
    tGameObjectFactoryScope() : mOwn(cGameObjectFactory::Instance() == nullptr) {
        if (mOwn) cGameObjectFactory::CreateInstance();
    }
    ~tGameObjectFactoryScope() {
        if (mOwn) cGameObjectFactory::DestroyInstance();
    }
    tGameObjectFactoryScope(const tGameObjectFactoryScope&) = delete;
    tGameObjectFactoryScope& operator=(const tGameObjectFactoryScope&) = delete;
    bool mOwn;
};

// A game world whose zombie pools are made and whose updating list is empty, with the test's own
// combat manager (tCombat derives from it to record what it hands on).
template <typename tCombat>
class cCombatWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        mZombies = mWorld.Scene().GetZombieManager();
        ASSERT_NE(mZombies, nullptr);
        ASSERT_TRUE(PrepareZombiePools(*mZombies));
        mZombies->ClearUpdatingZombies();
        mCombat = std::make_unique<tCombat>(&mWorld.Scene());
        mCombat->Init();
    }

    tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cZombieManager* mZombies = nullptr;
    std::unique_ptr<tCombat> mCombat;
};

}  // namespace testsupport
