// The configuration record read from real settings files: conversions by kind, "user.ini" over
// "master.ini", and nothing read while gFinal is on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/config.h"
#include "source/common/core/enginestartup.h"

namespace {

// LoadConfiguration takes no path, so each test makes a temporary folder the current one and
// writes its settings files there.
class ConfigFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change, because TearDown has to put the process back into its former
        // folder for the tests that follow.
        mSaved = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        // Threads are started before the file system, and TearDown undoes the two in the opposite
        // order.
        InitThreads();
        CreateAsyncFileSystem(288);
        ResetConfiguration();
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before a test loads it.
        std::ofstream(mFolder.File("master.ini")) << "// settings of the test\n"
                                                     "suspend_on_lost_focus = TRUE\n"
                                                     "not_a_team_player = 1\n"
                                                     "skip_movie = yes\n"
                                                     "random_seed = 5\n"
                                                     "start_window_x = -40\n"
                                                     "ScreenScale = 0.5\n"
                                                     "region = abcdefghijklmnopqrstuvwxyz0123456789ABCD\n"
                                                     "DefaultLevel = \"LEVEL MAIN MENU\"\n"
                                                     "soak_test_timeout_in_seconds = -3\n"
                                                     "track_memory_conditions = true\n";
        // Only two keys are repeated here; the others must still come from "master.ini".
        std::ofstream(mFolder.File("user.ini")) << "random_seed = 9\n"
                                                   "ScreenScale = 0.25\n";
    }
    void TearDown() override {
        DestroyAsyncFileSystem();
        ShutdownThreads();
        ResetConfiguration();
        std::filesystem::current_path(mSaved);
    }
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSaved;
};

TEST_F(ConfigFilesTest, KindsConvertAsTheGameReadsThemAndUserOverridesMaster) {
    testsupport::cFinalSwitch final(0);
    // The fix-ups work on the loaded record, so they come second. The timeout shows both steps:
    // the file gives -3 and the fix-ups turn it into 120.
    LoadConfiguration();
    ApplyConfigurationFixUps();
    EXPECT_EQ(gConfig.suspend_on_lost_focus, 1);  // "TRUE" in any case
    EXPECT_EQ(gConfig.not_a_team_player, 0);      // "1" is not "true"
    EXPECT_EQ(gConfig.skip_movie, 0);
    EXPECT_EQ(gConfig.random_seed, 9);
    EXPECT_EQ(gConfig.start_window_x, -40);
    EXPECT_FLOAT_EQ(gConfig.ScreenScale, 0.25f);
    EXPECT_STREQ(gConfig.region, "abcdefghijklmnopqrstuvwxyz01234");  // 40 written, 31 kept
    EXPECT_STREQ(gConfig.DefaultLevel, "LEVEL MAIN MENU");
    EXPECT_EQ(gConfig.soak_test_timeout_in_seconds, 120);
    // Neither file names this key. Its value depends on the final switch: 0 here, 1 in the test
    // below.
    EXPECT_EQ(gConfig.online_debug_dlc_disabled, 0);
    // This setting is checked through the system switch rather than a record field, so the value
    // from the file must have been passed on.
    EXPECT_TRUE(GetSystemSwitch(SWITCH_TRACK_MEMORY_CONDITIONS));
    EXPECT_EQ(GetSettings(), nullptr);  // made, read and destroyed
}

TEST_F(ConfigFilesTest, FinalConfigurationReadsNoFileAndKeepsEveryDefault) {
    testsupport::cFinalSwitch final(1);
    LoadConfiguration();
    ApplyConfigurationFixUps();
    // The same two files lie in the folder as in the test above, so a zero here means that they
    // were not read, not that the key was missing.
    EXPECT_EQ(gConfig.suspend_on_lost_focus, 0);
    EXPECT_EQ(gConfig.random_seed, 0);
    EXPECT_EQ(gConfig.ScreenScale, 0.0f);
    EXPECT_STREQ(gConfig.region, "");
    // The unread timeout is 0, and the fix-ups raise it to 120 just as they did with -3.
    EXPECT_EQ(gConfig.soak_test_timeout_in_seconds, 120);
    EXPECT_EQ(gConfig.online_debug_dlc_disabled, 1);
    EXPECT_FALSE(GetSystemSwitch(SWITCH_TRACK_MEMORY_CONDITIONS));
}

}  // namespace
