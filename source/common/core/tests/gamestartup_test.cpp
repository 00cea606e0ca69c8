// The game start-up: the changelist read from "cl.txt", the online object, the one game object, the
// configuration fields it forces whatever the files say, and the build id line.
#include "source/common/core/gamestartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/transmodel.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/gameactors/materialvariants.h"
#include "source/common/core/config.h"
#include "source/common/core/enginestartup.h"
#include "source/common/core/game.h"
#include "source/common/core/telemetry.h"
#include "source/common/online/online.h"

namespace {

TEST(GameStartUpTest, ForcesItsConfigurationFieldsAndFormsTheBuildId) {
    testsupport::cTempFolder folder;
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::ofstream(folder.File("cl.txt")) << "305500\r\n";
    testsupport::cFinalSwitch final(0);
    ResetConfiguration();
    gConfig.override_player_patch_table = 1;
    gConfig.use_nth_uniform = 4;
    gConfig.superride_player_patch_table = 0;
    gConfig.use_nth_uniform_for_host = 9;
    gConfig.use_nth_uniform_for_client = 2;

    ASSERT_TRUE(GameStartUp());
    ASSERT_NE(gLibPhysics, nullptr);
    EXPECT_EQ(cMemSystem::GetHeapSize(gLibPhysics->mHeap), 0x1300000u);
    EXPECT_STREQ(cMemSystem::GetHeapName(gLibPhysics->mHeap), "Physics heap");

    EXPECT_EQ(gConfig.override_player_patch_table, 0);
    EXPECT_EQ(gConfig.use_nth_uniform, 0);
    EXPECT_EQ(gConfig.superride_player_patch_table, 1);
    EXPECT_EQ(gConfig.use_nth_uniform_for_host, 3);
    EXPECT_EQ(gConfig.use_nth_uniform_for_client, 0);
    ASSERT_NE(cGame::Instance(), nullptr);
    // The online object on its heap, and the telemetry its start makes.
    ASSERT_NE(cOnline::Instance(), nullptr);
    EXPECT_GT(GetOnlineHeap(), 0);
    EXPECT_NE(cTelemetry::Instance(), nullptr);
    EXPECT_STREQ(gChangelistText, "305500");
    EXPECT_STREQ(gBuildIdText, "CL: 305500 (pc) (Regression) Rest_of_the_World");

    // Model drawing reads the actor code's velocity pass switches.
    EXPECT_EQ(gVelocityPassSwitches.mSkinningMode, &gVelocitySkinningMode);
    EXPECT_EQ(gVelocityPassSwitches.mMatrixMode, &gVelocityMatrixMode);
    EXPECT_EQ(gVelocityPassSwitches.mMatrixSets, gVelocityMatrixSets);
    EXPECT_FALSE(gVelocityPassSwitches.SkinningMode());
    gVelocitySkinningMode = true;
    gVelocityMatrixMode = true;
    EXPECT_TRUE(gVelocityPassSwitches.SkinningMode());
    EXPECT_TRUE(gVelocityPassSwitches.MatrixMode());
    ResetMaterialVariants();
    gVelocityPassSwitches = tVelocityPassSwitches{};

    // A second game object is refused and the first kept.
    cGame* first = cGame::Instance();
    testsupport::cAssertRecorder::Clear();
    cGame::Create();
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("mInstance == 0"));
    EXPECT_EQ(cGame::Instance(), first);

    cBlockingWait::CloseNotificationListener();
    DestroyOnline();
    cGame::Destroy();
    DestroyLibPhysics();
    ResetConfiguration();
    gChangelistText[0] = '\0';
    gChangelistRead = 0;
    gBuildIdText[0] = '\0';
    std::filesystem::current_path(saved);
}

}  // namespace
