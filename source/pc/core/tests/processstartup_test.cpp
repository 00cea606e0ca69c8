// The process's own start-up and shutdown orders, run whole on the headless driver, and the single
// instance rule checked against a second copy of the game executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "source/common/core/config.h"
#include "source/common/core/enginestartup.h"
#include "source/common/core/game.h"
#include "source/pc/core/winmain.h"

namespace {

std::vector<std::string> gSteps;
void RecordProcessStep(const char* phase, const char* step) {
    std::string name(phase);
    if (name == "WinMain" || name == "Shutdown") gSteps.push_back(name + ": " + step);
}

// Keeps the lock file, the documents folder and the working folder of a run inside a temporary folder.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        Remember("XDG_RUNTIME_DIR", mSavedRuntime, mHadRuntime);
        Remember("XDG_DOCUMENTS_DIR", mSavedDocuments, mHadDocuments);
        setenv("XDG_RUNTIME_DIR", mFolder.Path().c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", mFolder.File("Documents").c_str(), 1);
    }
    void TearDown() override {
        Restore("XDG_RUNTIME_DIR", mSavedRuntime, mHadRuntime);
        Restore("XDG_DOCUMENTS_DIR", mSavedDocuments, mHadDocuments);
        std::filesystem::current_path(mSavedFolder);
    }
    static void Remember(const char* name, std::string& value, bool& had) {
        const char* text = std::getenv(name);
        had = text != nullptr;
        if (text) value = text;
    }
    static void Restore(const char* name, const std::string& value, bool had) {
        if (had) {
            setenv(name, value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    std::string mSavedRuntime, mSavedDocuments;
    bool mHadRuntime = false, mHadDocuments = false;
};

TEST_F(ProcessTest, StartsUpRunsAndShutsDownInOrderAndReturnsZero) {
    tAssertHook savedHandler = gAssertHandler;
    gSteps.clear();
    gStartupTrace = RecordProcessStep;
    window::SelectDriver(window::eDriver::Headless);
    window::SetCloseAfterFrames(3);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    gStartupTrace = nullptr;
    gAssertHandler = savedHandler;

    // clang-format off
    const std::vector<std::string> expected = {
        "WinMain: working folder",
        "WinMain: parental access",
        "WinMain: single instance",
        "WinMain: log file",
        "WinMain: video memory",
        "WinMain: screen saver",
        "WinMain: engine",
        "WinMain: save folder",
        "WinMain: graphics",
        "WinMain: rating system",
        "WinMain: downloadable content switch",
        "WinMain: downloadable content manager",
        "WinMain: audio manager",
        "WinMain: front end",
        "WinMain: game start-up",
        "WinMain: game options",
        "WinMain: audio engine",
        "WinMain: main loop",
        "Shutdown: begin shutdown",
        "Shutdown: notification listener",
        "Shutdown: audio manager",
        "Shutdown: front end",
        "Shutdown: game flows",
        "Shutdown: online",
        "Shutdown: draws finished",
        "Shutdown: render object",
        "Shutdown: input devices",
        "Shutdown: save device",
        "Shutdown: engine",
        "Shutdown: screen saver",
        "Shutdown: instance lock",
    };
    // clang-format on
    EXPECT_EQ(gSteps, expected);
    EXPECT_EQ(gApplicationQuitting, 1);
    EXPECT_EQ(gMainWindow, nullptr);
    // The working folder became the program's own.
    char program[PROGRAM_PATH_LENGTH];
    ASSERT_TRUE(kernel::GetModuleFileName(program, sizeof(program)));
    std::string folder(program);
    for (char& character : folder) {
        if (character == '\\') character = '/';
    }
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder).parent_path());
    // The lock is free again for the next run.
    EXPECT_TRUE(kernel::AcquireInstanceLock("Gravemarch2"));
    kernel::ReleaseInstanceLock();
    ResetConfiguration();
}

TEST_F(ProcessTest, SecondInstanceShowsTheMessageAndEndsLeavingTheFirstAlone) {
    ASSERT_TRUE(kernel::AcquireInstanceLock("Gravemarch2"));
    std::string output = mFolder.File("second.txt");
    std::string command = std::string("\"") + GM_GAME_EXECUTABLE + "\" --headless --frames=3 >\"" + output + "\" 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0);
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    EXPECT_NE(text.str().find("An instance of this application is already running."), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("EngineStartup"), std::string::npos) << text.str();
    // The first copy still holds its lock.
    EXPECT_TRUE(kernel::AcquireInstanceLock("Gravemarch2"));
    kernel::ReleaseInstanceLock();
}

}  // namespace
