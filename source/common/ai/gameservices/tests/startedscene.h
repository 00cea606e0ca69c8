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
    }

    cScene& Scene() { return mWorld->Scene(); }
    cAIManager* AI() { return Scene().GetAIManager(); }
    cEnvironmentManager& Environment() { return *AI()->GetEnvironmentManager(); }

    bool mOwnFactory = false;
    std::unique_ptr<cGameWorld> mWorld;
};

}  // namespace gametest
