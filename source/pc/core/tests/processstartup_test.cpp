// The process's own start-up and shutdown orders, run whole on the headless driver, and the single
// instance rule checked against a second copy of the game executable.
#include <gtest/gtest.h>

#include <signal.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <set>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "library/audiolib/xaudio2/hwformat.h"
#include "library/renderlib/testing/pinnedframe.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/crashhooks.h"
#include "platform/sockets/sockets.h"
#include "platform/window/window.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/ai/economyai/mgmoneybooth.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/enginestartup.h"
#include "source/common/core/game.h"
#include "source/common/core/harnesschannel.h"
#include "source/common/flow/flow.h"
#include "source/pc/core/levelframe.h"
#include "source/pc/core/winmain.h"
#include "tools/renderdata/renderdata.h"
#include "source/pc/core/tests/processharness.h"

namespace {

// Logged once the main-menu level's mission has brought its zombies in.
const char* const LEVEL_ZOMBIES_LINE = "[AI] Level zombies: 8 alive after 8 creations from 8 mission spawns";
// Logged once the AI manager's start-up has read the sample boss definition files.
const char* const BOSS_DEFINITIONS_LINE = "[BOSS] Boss definitions: 20 files read, 0 refused, 6 locodefs kept\n";

// clang-format off
const std::vector<std::string> STARTUP_STEPS = {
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
};
const std::vector<std::string> SHUTDOWN_STEPS = {
    "Shutdown: begin shutdown",
    "Shutdown: notification listener",
    "Shutdown: audio manager",
    "Shutdown: front end",
    "Shutdown: game flows",
    "Shutdown: online",
    "Shutdown: draws finished",
    "Shutdown: front end destroyed",
    "Shutdown: render object",
    "Shutdown: input devices",
    "Shutdown: save device",
    "Shutdown: engine",
    "Shutdown: screen saver",
    "Shutdown: instance lock",
};
// clang-format on

std::vector<std::string> gSteps;
void RecordProcessStep(const char* phase, const char* step) {
    std::string name(phase);
    if (name == "WinMain" || name == "Shutdown") gSteps.push_back(name + ": " + step);
}

TEST_F(ProcessTest, StartsUpRunsAndShutsDownInOrderAndReturnsZero) {
    tAssertHook savedHandler = gAssertHandler;
    gSteps.clear();
    gStartupTrace = RecordProcessStep;
    window::SelectDriver(window::eDriver::Headless);
    window::SetCloseAfterFrames(3);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    gStartupTrace = nullptr;
    gAssertHandler = savedHandler;

    std::vector<std::string> expected = STARTUP_STEPS;
    expected.insert(expected.end(), SHUTDOWN_STEPS.begin(), SHUTDOWN_STEPS.end());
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
    EXPECT_EQ(kernel::AcquireInstanceLock("Gravemarch2"), kernel::eInstanceLock::Acquired);
    kernel::ReleaseInstanceLock();
    ResetConfiguration();
}

TEST_F(ProcessTest, SecondInstanceShowsTheMessageAndExitsWithOneLeavingTheFirstAlone) {
    ASSERT_EQ(kernel::AcquireInstanceLock("Gravemarch2"), kernel::eInstanceLock::Acquired);
    std::string output;
    // A refused copy must be told apart from a good run by the exit status.
    EXPECT_EQ(RunGame("", "--headless --frames=3", &output), 1);
    EXPECT_NE(output.find("An instance of this application is already running."), std::string::npos) << output;
    EXPECT_EQ(output.find("EngineStartup"), std::string::npos) << output;
    // The first copy still holds its lock.
    EXPECT_EQ(kernel::AcquireInstanceLock("Gravemarch2"), kernel::eInstanceLock::Acquired);
    kernel::ReleaseInstanceLock();
}

// A lock file that cannot be made is no other instance: the game says why and runs without the guard.
TEST_F(ProcessTest, LockThatCannotBeMadeIsReportedAndTheGameRuns) {
    std::filesystem::create_directories(mFolder.File("runtime/Gravemarch2.lock"));
    const struct {
        std::string mRuntimeFolder;
        std::string mLockPath;
    } cases[] = {
        {mFolder.File("missing"), mFolder.File("missing/Gravemarch2.lock")},
        {mFolder.File("runtime"), mFolder.File("runtime/Gravemarch2.lock")},
    };
    for (const auto& c : cases) {
        setenv("XDG_RUNTIME_DIR", c.mRuntimeFolder.c_str(), 1);
        std::string output;
        EXPECT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
        EXPECT_EQ(output.find("already running"), std::string::npos) << output;
        EXPECT_NE(output.find(c.mLockPath), std::string::npos) << output;
        EXPECT_NE(output.find("running without the single-instance guard"), std::string::npos) << output;
        EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
    }
}

// A headless game told to stop by SIGTERM ends through its own shutdown and reports success.
TEST_F(ProcessTest, TerminationSignalRunsTheOrderedShutdown) {
    const std::string file = mFolder.File("game.txt");
    // The signal is sent once the game shows it has started; the frame count only bounds a broken run.
    const std::string script = "\"" + std::string(GM_GAME_EXECUTABLE) + "\" --headless --frames=12000 >\"" + file +
                               "\" 2>&1 & game=$!; tries=0; until grep -q \"WinMain: main loop\" \"" + file +
                               "\" || [ $tries -ge 600 ]; do sleep 0.05; tries=$((tries+1)); done; kill -TERM $game; "
                               "wait $game";
    const int status = std::system(
        ("timeout -k 5 " + std::to_string(testsupport::ChildSeconds()) + " sh -c '" + script + "'").c_str());
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    ASSERT_EQ(status & 0x7F, 0) << text.str();
    EXPECT_EQ((status >> 8) & 0xFF, 0) << text.str();
    EXPECT_EQ(ShutdownStepsIn(text.str()), SHUTDOWN_STEPS) << text.str();
}

// A game in a child process, told to stop by a signal once its main loop starts and, in the second case,
// once more while its shutdown takes the online side down. Its steps go to a file, line by line.
struct tSignalledGame {
    std::string mStepFile;
    const char* mSecondSignalAt;  // null: one signal only
};
const tSignalledGame* gSignalledGame = nullptr;
std::FILE* gStepFile = nullptr;

// Formats into a fixed buffer: the game's heaps refuse new blocks once its shutdown has begun.
void RecordAndSignal(const char* phase, const char* step) {
    char line[128];
    std::snprintf(line, sizeof(line), "%s: %s", phase, step);
    std::fprintf(gStepFile, "%s\n", line);
    std::fflush(gStepFile);
    const char* second = gSignalledGame->mSecondSignalAt;
    if (std::strcmp(line, "WinMain: main loop") == 0 || (second && std::strcmp(line, second) == 0)) raise(SIGTERM);
}

void RunSignalledGame(void* context) {
    gSignalledGame = static_cast<const tSignalledGame*>(context);
    gStepFile = std::fopen(gSignalledGame->mStepFile.c_str(), "w");
    if (!gStepFile) _exit(3);
    window::InstallQuitSignals();
    window::SelectDriver(window::eDriver::Headless);
    gStartupTrace = RecordAndSignal;
    _exit(WinMain(nullptr, nullptr, "", 1));
}

TEST_F(ProcessTest, SignalRunsTheShutdownAndASecondSignalEndsItAtOnce) {
    const std::string stepFile = mFolder.File("steps.txt");
    // One signal: the whole shutdown, and success.
    tSignalledGame once{stepFile, nullptr};
    shell::tChildEnd end = shell::RunChildProcess(RunSignalledGame, &once, testsupport::ChildSeconds() * 1000);
    std::stringstream steps;
    steps << std::ifstream(stepFile).rdbuf();
    ASSERT_TRUE(end.mEnded);
    EXPECT_FALSE(end.mSignalled) << steps.str();
    EXPECT_EQ(end.mExitCode, 0);
    EXPECT_EQ(ShutdownStepsIn(steps.str()), SHUTDOWN_STEPS) << steps.str();

    // A second signal during the shutdown ends the process there, by that signal.
    tSignalledGame twice{stepFile, "Shutdown: online"};
    end = shell::RunChildProcess(RunSignalledGame, &twice, testsupport::ChildSeconds() * 1000);
    steps.str("");
    steps << std::ifstream(stepFile).rdbuf();
    ASSERT_TRUE(end.mEnded);
    EXPECT_TRUE(end.mSignalled) << steps.str();
    EXPECT_EQ(end.mSignal, SIGTERM);
    const std::vector<std::string> throughOnline(SHUTDOWN_STEPS.begin(), SHUTDOWN_STEPS.begin() + 6);
    EXPECT_EQ(throughOnline.back(), "Shutdown: online");
    EXPECT_EQ(ShutdownStepsIn(steps.str()), throughOnline) << steps.str();
}

// The log names the save folder as the file system has it, with no platform separators.
TEST_F(ProcessTest, SaveFolderIsLoggedAsTheFileSystemPath) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    EXPECT_NE(output.find("Save folder: " + mFolder.File("Documents") + "/My Games/Gravemarch 2/\n"), std::string::npos)
        << output;
}

// The front end reads the credits' styled text of the sample at start-up: its five styles and its
// lines, the line that ends in a backslash joined with the next.
TEST_F(ProcessTest, TheFrontEndReadsTheSampleCreditsStyledTextAtStartUp) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=1", &output), 0) << output;
    EXPECT_NE(output.find("[FE] Styled text: 5 styles and 8 lines from data/frontend/credits_styles.txt and "
                          "data/frontend/credits.txt\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("malformed blocks or values skipped"), std::string::npos) << output;
}

// The audio manager's start-up creates the engine over its heap and starts the audio thread: the
// messaging pools, the thread's model and its start logged in that order inside the manager's step, then
// the scene graph, the start-up assets and scenes. The first update sends the zombie ambience's start-up
// banks, the flow loads the cameras once the audio is ready, and the level's start fires the sample
// scene graph's keyword action, which fires its sibling at once. The run ends through the shutdown,
// which joins the thread, with success. With audio off none of the manager's requests or keywords come.
TEST_F(ProcessTest, TheAudioManagerStartsTheAudioThreadAndTheShutdownEndsIt) {
    const auto fired = [](const char* event, const char* keyword) {
        return "cAudioActionKeyword - Fire Event = #" + std::to_string(static_cast<int32_t>(HashName(event))) +
               ", Keyword = #" + std::to_string(static_cast<int32_t>(HashName(keyword))) + "\n";
    };
    const std::string ambience = fired("MainMenuAmbience", "StartLevel");
    const std::string refresh = fired("ListenerUpdateRefresh", "MainMenuAmbience");
    bool found = false;
    const std::string output = RunUntilLogged(refresh, &found);
    ASSERT_TRUE(found) << output;
    const std::string order[] = {"WinMain: audio manager\n",
                                 "[AUDIOLIB] Total memory used by messaging system = ",
                                 "[AUDIOLIB] Audio Engine Model: Multithreaded.\n",
                                 "[AUDIOLIB] Audio thread initialization took ",
                                 "[AUDIOLIB] Storage: 3/9 stream archives opened.\n",
                                 "SceneGraph Loaded - Total Memory Used: ",
                                 "Legacy Audio Event Hash Lookup Table\n",
                                 "AudioManager::LoadStartupAssets\n",
                                 "WinMain: front end\n",
                                 "WinMain: audio engine\n",
                                 "WinMain: main loop\n",
                                 "[AUDIOLIB] AudioManager: Attempting to load zombiance0.big #4 (1 refs)\n",
                                 "[AUDIOLIB] AudioManager: Attempting to load zombiance1.big #4 (1 refs)\n",
                                 "Flow: the cameras load after the audio wait (audio ready)\n",
                                 ambience,
                                 refresh,
                                 "Shutdown: audio manager\n",
                                 "Shutdown: front end\n"};
    size_t previous = 0;
    for (const std::string& line : order) {
        const size_t at = output.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
        previous = at;
    }
    EXPECT_EQ(output.find("Warning: Audio thread initialization taking too long."), std::string::npos) << output;
    EXPECT_EQ(output.find("Audio message pool exhausted"), std::string::npos) << output;
    EXPECT_EQ(output.find("Unable to load zombiance"), std::string::npos) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;

    UseOwnGameFolder("not_a_team_player = true\n");
    // The flow's wait is answered at once: its steps before it are counted in frames.
    std::string off;
    ASSERT_EQ(RunGame("", "--headless --frames=30", &off), 0) << off;
    EXPECT_NE(off.find("Flow: the cameras load after the audio wait (audio ready)\n"), std::string::npos) << off;
    EXPECT_EQ(off.find("AudioManager: Attempting to load"), std::string::npos) << off;
    EXPECT_EQ(off.find("cAudioActionKeyword"), std::string::npos) << off;
    EXPECT_EQ(ShutdownStepsIn(off), SHUTDOWN_STEPS) << off;
}

// The audio manager loads the scene graph file at start-up; the test interpreter names objects of it and
// of a cached file, which its first request loads from the data folder.
TEST_F(ProcessTest, TheSceneGraphFileAndACachedFileLoadIntoTreesThatPathsName) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.AwaitLog("[AUDIO] data/audio/scenegraph.txt read, ")) << run.Log();
    ASSERT_TRUE(run.Connect()) << run.Output();
    std::string replies;
    std::vector<float> values;
    std::string params, cached, missing;
    ASSERT_TRUE(run.AskValues(true, replies, "audioobject SceneGraph:GlobalParams\n", "audioobject:", values, &params))
        << run.Log();
    ASSERT_TRUE(
        run.AskValues(true, replies, "audioobject SGCache:sgcache_sample.txt\n", "audioobject:", values, &cached))
        << run.Log();
    ASSERT_TRUE(run.AskValues(true, replies, "audioobject SceneGraph/NoSuchScene\n", "audioobject:", values, &missing))
        << run.Log();
    std::string selector;
    ASSERT_TRUE(
        run.AskValues(true, replies, "audioobject SceneGraph/Default/Stings\n", "audioobject:", values, &selector))
        << run.Log();
    // The global reader answers the store's parameters, kept inside their ranges, and no other name.
    std::string weather, unknown;
    ASSERT_TRUE(run.AskValues(true, replies, "audioparam Weather 7\n", "audioparam:", values, &weather)) << run.Log();
    ASSERT_TRUE(run.AskValues(true, replies, "audioparam NoSuchParam 1\n", "audioparam:", values, &unknown))
        << run.Log();
    EXPECT_EQ(weather, "Weather,4,");
    EXPECT_EQ(unknown, "unknown,");
    EXPECT_EQ(params, "cAudioParamStore," + std::to_string(HashName("GlobalParams")) + ",4,");
    EXPECT_EQ(cached, "cAudioObject," + std::to_string(HashName("CachedSample")) + ",2,");
    EXPECT_EQ(missing, "none,");
    EXPECT_EQ(selector, "cAudioObjectSelector," + std::to_string(HashName("Stings")) + ",3,");
    EXPECT_EQ(run.Finish(), 0);
    const std::string& output = run.Output();
    const size_t attempt = output.find("AudioObjectCache: Attempting to load data/audio/sgcache_sample.txt.");
    ASSERT_NE(attempt, std::string::npos) << output;
    EXPECT_NE(output.find("AudioObjectCache: Loaded data/audio/sgcache_sample.txt.", attempt), std::string::npos)
        << output;
    EXPECT_EQ(output.find("AudioObjectCache Error"), std::string::npos) << output;
}

// The start-up scenes are queued and executed in their slots, each scene's banks requested and its load
// finished (a missing bank included, every other one loaded from its archive); the level's start puts
// its scene into slot 2; a global parameter set through the test interpreter switches the scenario that
// follows it.
TEST_F(ProcessTest, TheStartupAndLevelScenesLoadAndAScenarioFollowsItsGlobalParameter) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.AwaitLog("[PlayerAI] Level ready: ")) << run.Log();
    ASSERT_TRUE(run.Connect()) << run.Output();
    std::string replies;
    std::vector<float> values;
    std::string weather, unknown;
    ASSERT_TRUE(run.AskValues(true, replies, "audioparam Weather 1\n", "audioparam:", values, &weather)) << run.Log();
    EXPECT_EQ(weather, "Weather,1,");
    char activated[64];
    std::snprintf(activated, sizeof(activated), "Scenario #%d activated.", static_cast<int32_t>(HashName("RainScenario")));
    ASSERT_TRUE(run.AwaitLog(activated)) << run.Log();
    ASSERT_TRUE(run.AskValues(true, replies, "audioparam NoSuchParam 1\n", "audioparam:", values, &unknown))
        << run.Log();
    EXPECT_EQ(unknown, "unknown,");
    EXPECT_EQ(run.Finish(), 0);
    const std::string& output = run.Output();
    const auto id = [](const char* format, const char* name) {
        char line[128];
        std::snprintf(line, sizeof(line), format, static_cast<int32_t>(HashName(name)));
        return std::string(line);
    };
    const std::string order[] = {
        "cAudioSceneGraph - QueueSceneChange(0): System",
        "cAudioSceneGraph - QueueSceneChange(1): GlobalFrontEnd",
        "cAudioSceneGraph - QueueSceneChange(2): Default",
        "cAudioSceneGraph - ExecuteSceneChange(0)",
        "cAudioSceneGraph - ExecuteSceneChange(1)",
        "cAudioSceneGraph - ExecuteSceneChange(2)",
        "cAudioSceneGraph - QueueSceneChange(2): MainMenu",
        "cAudioSceneGraph - ExecuteSceneChange(2)",
        "Storage: 2/2 assets loaded from streamfx.big (1 refs).",
        "Storage Warning: Unable to load nosuchbank",
        id("Scene #%d Load Finished", "MainMenu"),
        activated,
    };
    size_t previous = 0;
    for (const std::string& line : order) {
        const size_t at = output.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
        previous = at;
    }
    for (const char* scene : {"System", "GlobalFrontEnd", "Default"})
        EXPECT_NE(output.find(id("Scene #%d Load Finished", scene)), std::string::npos) << scene << "\n" << output;
    EXPECT_EQ(output.find("Could not queue scene"), std::string::npos) << output;
    EXPECT_EQ(output.find("unmonitored asset"), std::string::npos) << output;
    // The scenes name archives the sample has: only the missing bank fails.
    EXPECT_EQ(output.find("Storage Error: Loading bank"), std::string::npos) << output;
    EXPECT_EQ(output.find("Storage Warning: Unable to load"), output.rfind("Storage Warning: Unable to load")) << output;
}

// The audio engine starts inside the audio manager's step and is stopped by its shutdown step; the
// process's engine state is the statistics switch, which the audio thread takes after the step "audio
// engine" for a team player only.
// A level prop's audio bank goes through the audio manager's queue into the props' bank, and the store
// loads it from its archive.
TEST_F(ProcessTest, ALevelPropsAudioBankLoadsThroughTheAudioManagersQueue) {
    const std::string queued = "[AUDIOLIB] AudioManager: Attempting to load SampleCrate.big #5 (1 refs)\n";
    bool found = false;
    const std::string output = RunUntilLogged("Storage: 3/3 assets loaded from SampleCrate.big", &found);
    ASSERT_TRUE(found) << output;
    const size_t at = output.find(queued);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_LT(at, output.find("Storage: 3/3 assets loaded from SampleCrate.big")) << output;
}

TEST_F(ProcessTest, TheAudioEngineRunsWithTheGameAndItsStatisticsFollowTheTeamPlayerSetting) {
    const auto startupSteps = [](const std::string& output) {
        std::vector<std::string> steps;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("WinMain: ", 0) == 0) steps.push_back(line);
        return steps;
    };
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=1", &output), 0) << output;
    EXPECT_EQ(startupSteps(output), STARTUP_STEPS) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
    const char* order[] = {"WinMain: audio manager\n", "[AUDIOLIB] Total memory used by messaging system = ",
                           "[AUDIOLIB] Audio Engine Model: Multithreaded.\n", "WinMain: front end\n",
                           "WinMain: audio engine\n", "Shutdown: audio manager\n", "Shutdown: front end\n"};
    size_t previous = 0;
    for (const char* line : order) {
        const size_t at = output.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
        previous = at;
    }
    // The audio thread takes the switch on its own pass, which after one frame can fall inside the audio
    // manager's shutdown step; that step stops the thread only after it has handled what was posted.
    const size_t stats = output.find("[AUDIOLIB] Audio Stats enabled.\n");
    ASSERT_NE(stats, std::string::npos) << output;
    EXPECT_GT(stats, output.find("WinMain: audio engine\n")) << output;
    EXPECT_LT(stats, output.find("Shutdown: front end\n")) << output;
    EXPECT_EQ(output.find("Audio: the audio engine could not start"), std::string::npos) << output;

    UseOwnGameFolder("not_a_team_player = true\n");
    ASSERT_EQ(RunGame("", "--headless --frames=1", &output), 0) << output;
    EXPECT_NE(output.find("WinMain: audio engine\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Audio Stats enabled."), std::string::npos) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// The audio store starts with the game's record: the banks' heaps, the stream archives' cache, and its
// default bank read through the file system; the stop waits for the read, so its registration is
// logged (its wave files registered as samples, its sound effects refused until they can be made) and
// nothing is left pending.
TEST_F(ProcessTest, TheAudioStoreOpensTheStreamArchivesAndLoadsTheDefaultBank) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    const char* order[] = {"WinMain: audio manager\n",
                           "[AUDIOLIB] Storage: Bank 0 is using the main audio heap.\n",
                           "[AUDIOLIB] Storage: Bank 3 is using a heap of size 13300KB.\n",
                           "[AUDIOLIB] Storage: Bank 9 is using a heap of size 4730KB.\n",
                           "[AUDIOLIB] Storage: Stream archive cache data/audio/cache.big (kind 2).\n",
                           "[AUDIOLIB] Storage: 3/9 stream archives opened.\n",
                           "[AUDIOLIB] Storage: Load Request / AFS - data/audio/fx_main.big (1/1)\n",
                           "[AUDIOLIB] Storage: 14/14 assets loaded from fx_main.big (2 refs).\n",
                           "Shutdown: audio manager\n"};
    size_t previous = 0;
    for (const char* line : order) {
        const size_t at = output.find(line, previous);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
        previous = at;
    }
    // The props' bank has no heap of its own until a level lends it one.
    EXPECT_EQ(output.find("Storage: Bank 5 is using"), std::string::npos) << output;
    EXPECT_EQ(output.find("load callbacks had not come back"), std::string::npos) << output;
    EXPECT_EQ(output.find("Load Request Pool exhausted"), std::string::npos) << output;
}

// With "enable_audio_log" the game object starts the audio log: its file in the game's folder takes the
// store's lines as the channel mirrors them. The default bank's load starts before the game object opens
// the file and may end before it too, at the audio thread's pace; the level's scene loads its bank well
// after, so its lines are the ones that must be there.
TEST_F(ProcessTest, TheAudioLogFileHoldsTheStoresMirroredLines) {
    UseOwnGameFolder("enable_audio_log = true\n");
    {
        cHarnessRun run(*this, 20000);
        ASSERT_TRUE(run.AwaitLog("[AUDIOLIB] Storage: 2/2 assets loaded from streamfx.big")) << run.Log();
        ASSERT_EQ(run.Finish(), 0) << run.Output();
    }
    namespace fs = std::filesystem;
    std::string log;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(mExecutable).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("audiolog_", 0) != 0 || entry.path().extension() != ".txt") continue;
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        log += text.str();
    }
    ASSERT_FALSE(log.empty()) << "no audio log file";
    // The level bank's storage lines, in the file's own form.
    EXPECT_NE(log.find("aprtf,32,3,Storage: Load Request / AFS - data/audio/streamfx.big"), std::string::npos) << log;
    EXPECT_NE(log.find("aprtf,32,3,Storage: 2/2 assets loaded from streamfx.big"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n"), std::string::npos) << log;
}

// The interpreter's "audiopools" dumps the store's pools and answers their figures with the load lists:
// the default bank is loaded once its read is in, and nothing else is queued. The request states, asset
// instances and surround emitters stand at the game's sizes with none in use, and are all free again
// after the level has played its frames.
TEST_F(ProcessTest, TheAudioPoolsCommandAnswersTheStoresPoolsAndLoadLists) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.Connect()) << run.Output();
    ASSERT_TRUE(run.AwaitLog("Storage: 14/14 assets loaded from fx_main.big (2 refs).")) << run.Log();
    // The start-up scenes' bank requests have all been answered.
    char settled[64];
    std::snprintf(settled, sizeof(settled), "Scene #%d Load Finished", static_cast<int32_t>(HashName("Default")));
    ASSERT_TRUE(run.AwaitLog(settled)) << run.Log();
    // And the zombie ambience's two start-up banks, one sample each.
    ASSERT_TRUE(run.AwaitLog("Storage: 1/1 assets loaded from zombiance1.big (1 refs).")) << run.Log();
    ASSERT_TRUE(run.AwaitLog("Storage: 1/1 assets loaded from zombiance0.big (1 refs).")) << run.Log();
    std::string replies;
    std::vector<float> values;
    std::string text;
    ASSERT_TRUE(run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &text)) << run.Log();
    // The fx_main request is kept (the manager's load and the System scene's) and so are the zombie
    // ambience's two.
    EXPECT_NE(text.find("mLoadRequestPool=3/128/3"), std::string::npos) << text;
    EXPECT_NE(text.find("mAssetInstancePool=0/128/0"), std::string::npos) << text;
    EXPECT_NE(text.find("mAudioRequestPool=0/128/0"), std::string::npos) << text;
    EXPECT_NE(text.find("s_AudioAssetInstancePool=0/512/0"), std::string::npos) << text;
    EXPECT_NE(text.find("cSurroundEmitter::GetPool()=0/192/0"), std::string::npos) << text;
    EXPECT_NE(text.find("s_SoundEffectInstancePool=0/512/0"), std::string::npos) << text;
    EXPECT_NE(text.find("cAudioSample::GetPool()=7/2961/7"), std::string::npos) << text;
    EXPECT_NE(text.find("loaded=3 loading=0 pending=0"), std::string::npos) << text;
    EXPECT_TRUE(run.AwaitLog("[AUDIOLIB] ObjectPool<mLoadRequestPool> : 3/128 (3)")) << run.Log();
    EXPECT_TRUE(run.AwaitLog("[AUDIOLIB] 1: 0 0 fx_main.big")) << run.Log();
    // Once the level's frames have run, none of them is in use again; the run ends through the game's
    // shutdown, on whose way the audio thread gives back every instance still out.
    ASSERT_TRUE(run.AwaitLog("[PlayerAI] Level ready: ")) << run.Log();
    ASSERT_TRUE(run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &text)) << run.Log();
    for (const char* row :
         {"mAudioRequestPool=0/128/", "s_AudioAssetInstancePool=0/512/", "cSurroundEmitter::GetPool()=0/192/"})
        EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
    EXPECT_EQ(run.Finish(), 0);
    const std::string& output = run.Output();
    const size_t shutdown = output.find("Shutdown: begin shutdown\n");
    ASSERT_NE(shutdown, std::string::npos) << output;
    EXPECT_NE(output.find("Shutdown: audio manager\n", shutdown), std::string::npos) << output;
}

// The online object's network configuration starts with the instance address as its own, and the
// interpreter's "resolve" looks a name up on its DnsLookupThread; the shutdown joins the thread.
TEST_F(ProcessTest, TheNetworkConfigurationKnowsItsOwnAddressAndResolvesOnItsThread) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.Connect()) << run.Output();
    ASSERT_TRUE(run.AwaitLog("cOnline: network configuration started, own address 127.0.0.2, host names looked up on "
                             "DnsLookupThread"))
        << run.Log();
    std::string replies;
    std::vector<float> values;
    std::string text;
    ASSERT_TRUE(run.AskValues(true, replies, "resolve localhost\n", "resolve:", values, &text)) << run.Log();
    EXPECT_EQ(text, "127.0.0.1,");
    EXPECT_TRUE(run.AwaitLog("DNS Lookup thread: sleep = 127.0.0.1")) << run.Log();
    EXPECT_EQ(run.Finish(), 0);
    const std::string& output = run.Output();
    EXPECT_EQ(output.find("network configuration started"), output.rfind("network configuration started")) << output;
    EXPECT_NE(output.find("Shutdown: instance lock"), std::string::npos) << output;
}

// The render back end drives the platform's online service through the start-up's hooks: the service
// starts once over the new device, and its overlay is asked for every frame the back end presents.
TEST_F(ProcessTest, TheRenderBackEndStartsThePlatformServiceAndRendersItsOverlayEveryPresentedFrame) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    const std::string started = "XLiveInitialize success.\n";
    ASSERT_NE(output.find(started), std::string::npos) << output;
    EXPECT_EQ(output.find(started), output.rfind(started)) << output;
    const size_t line = output.find("Platform service: ");
    ASSERT_NE(line, std::string::npos) << output;
    int renders = -1, presented = -1, starts = -1, resets = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + line,
                          "Platform service: %d overlay renders over %d presented frames, %d starts, %d device resets",
                          &renders, &presented, &starts, &resets),
              4)
        << output;
    EXPECT_GT(presented, 0) << output;
    EXPECT_EQ(renders, presented) << output;
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(output.find("XLiveRender failed"), std::string::npos) << output;
}

// The main-menu level's acoustics reach the running game's reverb: its one room, round the listener at
// the origin, hands the sample preset to the reverb submix once the level is in, and on the way out the
// audio manager's step clears the room from the acoustic world while the audio thread still runs.
TEST_F(ProcessTest, TheMainMenuLevelsRoomGivesTheReverbItsAcousticsUntilTheShutdownClearsIt) {
    cHarnessRun run(*this, 20000);
    const bool handed =
        run.AwaitLog("[AUDIOLIB] Surround Environment - Main reverb takes the acoustics \"MainMenuHall\" (1 rooms, 0 zones)");
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    const std::string& output = run.Output();
    ASSERT_TRUE(handed) << output;
    const size_t added = output.find("[AUDIOLIB] Surround Environment - Added environment ");
    const size_t handedAt = output.find("Main reverb takes the acoustics \"MainMenuHall\"");
    EXPECT_LT(added, handedAt) << output;
    const size_t audioStep = output.find("Shutdown: audio manager\n");
    const size_t cleared = output.find("[AUDIOLIB] Surround Environment - Environments cleared: 0 rooms, 0 zones\n");
    const size_t nextStep = output.find("Shutdown: front end\n");
    ASSERT_NE(audioStep, std::string::npos) << output;
    EXPECT_LT(audioStep, cleared) << output;
    EXPECT_LT(cleared, nextStep) << output;
}

// The strength of one frequency in a run of samples (a Goertzel filter), scaled by the run's length.
double ToneStrength(const std::vector<float>& samples, size_t begin, size_t count, size_t stride, double hz, double rate) {
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double a = 0.0, b = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double next = samples[(begin + i) * stride] + coefficient * a - b;
        b = a;
        a = next;
    }
    return std::sqrt(std::max(a * a + b * b - coefficient * a * b, 0.0)) / static_cast<double>(count);
}

// "playsound" plays a resident sound effect of the default bank on demand: a malformed word is refused
// with nothing played; the chime's request is admitted, played to its end and forgotten, and the null
// device's mix file, read back with the wave reader, holds its 880 Hz tone for about its 0.2 s.
TEST_F(ProcessTest, ThePlaySoundCommandPlaysTheSampleChimeIntoTheNullDevicesMix) {
    const std::string mix = mFolder.File("mix.wav");
    std::string replies, text;
    std::vector<float> values;
    {
        cHarnessRun run(*this, 20000, cHarnessRun::eEnd::AtFinish, "", "--audio-mix=" + mix);
        // The mixer fades its default layer in at start-up; the chime is asked for once it holds.
        bool ok = run.Connect() && run.AwaitLog("AudioMixer (Default) : State changed to HOLD");
        std::string refused;
        ok = ok && run.AskValues(true, replies, "playsound ../fx_main.big SampleChime.sfx\n", "error:", values, &refused);
        std::string bare;
        ok = ok && run.AskValues(true, replies, "playsound fx_main SampleChime.sfx\n", "error:", values, &bare);
        const bool asked = ok && run.AskValues(true, replies, "playsound fx_main.big SampleChime.sfx\n", "playsound:",
                                               values, &text);
        const int32_t id = asked && !values.empty() ? static_cast<int32_t>(values[0]) : -1;
        const std::string ended = "[AUDIO] ReqID = " + std::to_string(id) + " finished (0): SampleChime.sfx is forgotten";
        const bool finished = asked && run.AwaitLog(ended);
        std::string pools;
        const bool emptied = finished && run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &pools);
        const std::string log = run.Log();
        ASSERT_EQ(run.Finish(), 0) << run.Output();
        ASSERT_TRUE(ok) << log;
        EXPECT_NE(refused.find("playsound needs"), std::string::npos) << refused;
        EXPECT_NE(bare.find("playsound needs"), std::string::npos) << bare;
        ASSERT_TRUE(asked) << log;
        ASSERT_GE(id, 0) << text;
        // Only the well-formed ask is played.
        EXPECT_EQ(log.find("[AUDIO] Play SampleChime.sfx of fx_main.big: ReqID = "),
                  log.rfind("[AUDIO] Play SampleChime.sfx of fx_main.big: ReqID = "))
            << log;
        EXPECT_NE(log.find("[AUDIO] Play SampleChime.sfx of fx_main.big: ReqID = " + std::to_string(id) + ","),
                  std::string::npos)
            << log;
        ASSERT_TRUE(finished) << log;
        ASSERT_TRUE(emptied) << log;
        EXPECT_NE(pools.find("mAudioRequestPool=0/128/"), std::string::npos) << pools;
        EXPECT_NE(pools.find("s_SoundEffectInstancePool=0/512/"), std::string::npos) << pools;
    }
    // The mix file: a float WAV whose chunks the wave reader finds.
    std::ifstream in(mix, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t* format = nullptr;
    const uint8_t* data = nullptr;
    uint32_t formatSize = 0, dataSize = 0;
    ASSERT_TRUE(FindWaveChunk(0x20746D66u, &format, &formatSize, file.data(), file.size())) << file.size();
    ASSERT_TRUE(FindWaveChunk(0x61746164u, &data, &dataSize, file.data(), file.size()));
    ASSERT_GE(formatSize, 16u);
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, format + 2, 2);
    std::memcpy(&rate, format + 4, 4);
    ASSERT_GT(channels, 0);
    ASSERT_EQ(rate, 48000u);
    std::vector<float> samples(dataSize / sizeof(float));
    std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    const size_t frames = samples.size() / channels;
    // Windows of 50 ms: where the chime sounds, 880 Hz stands far above the other tones of the bank.
    constexpr size_t WINDOW = 2400;
    int32_t chimed = 0;
    for (size_t at = 0; at + WINDOW <= frames; at += WINDOW) {
        const double chime = ToneStrength(samples, at, WINDOW, channels, 880.0, rate);
        const double other = ToneStrength(samples, at, WINDOW, channels, 440.0, rate);
        if (chime > 1e-3 && chime > 20.0 * other) ++chimed;
    }
    EXPECT_GE(chimed, 3) << frames << " frames";
    EXPECT_LE(chimed, 6) << frames << " frames";
}

// "playsound" of the music archive plays the sample music as a stream: the stream manager hands it a
// stream, the stream reads the archive member through the cache archive, starts once its packets are
// queued and drains to its end; the request and the stream's packets are gone afterwards, and the null
// device's mix holds the music's 330 Hz tone for about its one second.
TEST_F(ProcessTest, ThePlaySoundCommandPlaysTheSampleMusicAsAStream) {
    const std::string mix = mFolder.File("music.wav");
    std::string replies, text, pools;
    std::vector<float> values;
    {
        cHarnessRun run(*this, 20000, cHarnessRun::eEnd::AtFinish, "", "--audio-mix=" + mix);
        bool ok = run.Connect() && run.AwaitLog("AudioMixer (Default) : State changed to HOLD");
        const bool asked =
            ok && run.AskValues(true, replies, "playsound music.big SampleMusic.wav\n", "playsound:", values, &text);
        const int32_t id = asked && !values.empty() ? static_cast<int32_t>(values[0]) : -1;
        const std::string started = "[AUDIOLIB] cAudioStreamEx::Update - Voice Started : ReqID = " + std::to_string(id);
        const bool playing = asked && run.AwaitLog(started);
        const std::string ended = "[AUDIO] ReqID = " + std::to_string(id) + " finished (0): SampleMusic.wav is forgotten";
        const bool finished = playing && run.AwaitLog(ended);
        const bool emptied = finished && run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &pools);
        const std::string log = run.Log();
        ASSERT_EQ(run.Finish(), 0) << run.Output();
        ASSERT_TRUE(asked) << log;
        ASSERT_TRUE(playing) << log;
        ASSERT_TRUE(finished) << log;
        ASSERT_TRUE(emptied) << log;
        EXPECT_NE(log.find("[AUDIOLIB] cAudioStreamManager: Stream 0 Allocated - Priority = "), std::string::npos) << log;
        EXPECT_NE(log.find("[AUDIOLIB] cAudioStreamEx::QueueNextAsset: Opening Asset = music.big:SampleMusic.wav, ReqID = " +
                           std::to_string(id)),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[AUDIOLIB] cAudioStreamEx::Update - HWGetPacketCount() == 0 - Status set to DONE : ReqID = " +
                           std::to_string(id) + ", ReadPackets = False"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Stream starvation"), std::string::npos) << log;
        EXPECT_EQ(log.find("Buffer has not been filled in time"), std::string::npos) << log;
        EXPECT_NE(log.find("[AUDIOLIB] cAudioStreamManager: Stream 0 Released - ReqID = " + std::to_string(id)),
                  std::string::npos)
            << log;
        EXPECT_NE(pools.find("mAudioRequestPool=0/128/"), std::string::npos) << pools;
    }
    std::ifstream in(mix, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t* format = nullptr;
    const uint8_t* data = nullptr;
    uint32_t formatSize = 0, dataSize = 0;
    ASSERT_TRUE(FindWaveChunk(0x20746D66u, &format, &formatSize, file.data(), file.size())) << file.size();
    ASSERT_TRUE(FindWaveChunk(0x61746164u, &data, &dataSize, file.data(), file.size()));
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, format + 2, 2);
    std::memcpy(&rate, format + 4, 4);
    ASSERT_GT(channels, 0);
    std::vector<float> samples(dataSize / sizeof(float));
    std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    const size_t frames = samples.size() / channels;
    constexpr size_t WINDOW = 2400;
    int32_t sounding = 0;
    for (size_t at = 0; at + WINDOW <= frames; at += WINDOW) {
        const double music = ToneStrength(samples, at, WINDOW, channels, 330.0, rate);
        const double other = ToneStrength(samples, at, WINDOW, channels, 880.0, rate);
        if (music > 1e-3 && music > 20.0 * other) ++sounding;
    }
    // One second of music: twenty windows, give or take the ones it starts and ends in.
    EXPECT_GE(sounding, 17) << frames << " frames";
    EXPECT_LE(sounding, 22) << frames << " frames";
}

// Played looping ("playsound ... loop"), the sample music wraps at its loop points: after the first read
// up to the loop end every read starts at the loop start, and the null device's mix holds the music's
// tone well past its one second until the sound is stopped.
TEST_F(ProcessTest, TheSampleMusicPlayedLoopingWrapsAtItsLoopPoints) {
    const std::string mix = mFolder.File("loop.wav");
    std::string replies, text;
    std::vector<float> values;
    int32_t loopStart = -1, loopEnd = -1;
    {
        cHarnessRun run(*this, 20000, cHarnessRun::eEnd::AtFinish, "", "--audio-mix=" + mix);
        bool ok = run.Connect() && run.AwaitLog("AudioMixer (Default) : State changed to HOLD");
        const bool asked = ok && run.AskValues(true, replies, "playsound music.big SampleMusic.wav loop\n", "playsound:",
                                               values, &text);
        const int32_t id = asked && !values.empty() ? static_cast<int32_t>(values[0]) : -1;
        const std::string req = std::to_string(id);
        // Each read up to the loop end is shorter than half a packet; the fourth is issued after two of
        // them have gone to the voice, so the loop has sounded at least once more.
        const std::string tail = "[AUDIOLIB] cAudioStreamEx::QueueNextRead: Got small tail size! - Offset = ";
        const bool wrapped = asked && run.AwaitLog(tail, 4);
        const bool stopped = wrapped && run.AskValues(true, replies, "playsound stop " + req + "\n", "playsound:", values);
        const bool released =
            stopped && run.AwaitLog("[AUDIOLIB] cAudioStreamManager: Stream 0 Released - ReqID = " + req);
        const std::string log = run.Log();
        ASSERT_EQ(run.Finish(), 0) << run.Output();
        ASSERT_TRUE(released) << log;
        const size_t header = log.find("[AUDIOLIB] cAudioStreamEx::ReadComplete: Header Extract - ReqID = " + req);
        ASSERT_NE(header, std::string::npos) << log;
        const size_t loopAt = log.find("LoopStart = ", header);
        ASSERT_NE(loopAt, std::string::npos) << log;
        ASSERT_EQ(std::sscanf(log.c_str() + loopAt, "LoopStart = %d, LoopEnd = %d", &loopStart, &loopEnd), 2) << log;
        // The loop of the sample music: frames 4800 to 43200 of 16-bit mono, after the data offset.
        EXPECT_EQ(loopEnd - loopStart, (43200 - 4800) * 2) << log;
        // The reads wrap: from the third on each runs from the loop start to the loop end.
        int32_t tails = 0;
        for (size_t at = log.find(tail); at != std::string::npos; at = log.find(tail, at + 1)) {
            int32_t offset = -1, amount = -1;
            ASSERT_EQ(std::sscanf(log.c_str() + at + tail.size(), "%d, Amount = %d", &offset, &amount), 2);
            // The first two are read before the header has moved the table's loop points past the
            // wave header.
            if (tails++ < 2) continue;
            EXPECT_EQ(offset, loopStart) << log;
            EXPECT_EQ(offset + amount, loopEnd) << log;
        }
        EXPECT_GE(tails, 4) << log;
        EXPECT_EQ(log.find("Status set to DONE : ReqID = " + req), std::string::npos) << "a loop never drains: " << log;
        EXPECT_EQ(log.find("Stream starvation"), std::string::npos) << log;
    }
    std::ifstream in(mix, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t* format = nullptr;
    const uint8_t* data = nullptr;
    uint32_t formatSize = 0, dataSize = 0;
    ASSERT_TRUE(FindWaveChunk(0x20746D66u, &format, &formatSize, file.data(), file.size())) << file.size();
    ASSERT_TRUE(FindWaveChunk(0x61746164u, &data, &dataSize, file.data(), file.size()));
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, format + 2, 2);
    std::memcpy(&rate, format + 4, 4);
    ASSERT_GT(channels, 0);
    std::vector<float> samples(dataSize / sizeof(float));
    std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    const size_t frames = samples.size() / channels;
    constexpr size_t WINDOW = 2400;
    int32_t sounding = 0;
    for (size_t at = 0; at + WINDOW <= frames; at += WINDOW) {
        const double music = ToneStrength(samples, at, WINDOW, channels, 330.0, rate);
        const double other = ToneStrength(samples, at, WINDOW, channels, 880.0, rate);
        if (music > 1e-3 && music > 20.0 * other) ++sounding;
    }
    // The intro and the loop body played through once make 0.9 s; the wraps add 0.8 s each.
    EXPECT_GE(sounding, 30) << frames << " frames";
}

// A stream found only in numbered parts plays them together: "playsound" of the split sample stream
// builds a sound effect of two stream tracks, each taking a stream of its own; the request waits,
// paused, until both streams are ready, then plays, and the request and the packets are given back at
// the end. The parts' 660 Hz and 990 Hz tones sound together in the mix.
TEST_F(ProcessTest, ThePlaySoundCommandPlaysASplitStreamsPartsTogether) {
    const std::string mix = mFolder.File("split.wav");
    std::string replies, text, pools;
    std::vector<float> values;
    {
        cHarnessRun run(*this, 20000, cHarnessRun::eEnd::AtFinish, "", "--audio-mix=" + mix);
        bool ok = run.Connect() && run.AwaitLog("AudioMixer (Default) : State changed to HOLD");
        const bool asked =
            ok && run.AskValues(true, replies, "playsound music.big SampleSplit\n", "playsound:", values, &text);
        const int32_t id = asked && !values.empty() ? static_cast<int32_t>(values[0]) : -1;
        const std::string req = std::to_string(id);
        const bool playing = asked && run.AwaitLog("[AUDIOLIB] cAudioStreamEx::Update - Voice Ready : ReqID = " + req, 2);
        const bool finished = playing && run.AwaitLog("[AUDIO] ReqID = " + req + " finished (0): SampleSplit is forgotten");
        const bool emptied = finished && run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &pools);
        const std::string log = run.Log();
        ASSERT_EQ(run.Finish(), 0) << run.Output();
        ASSERT_TRUE(asked) << log;
        ASSERT_TRUE(playing) << log;
        ASSERT_TRUE(finished) << log;
        ASSERT_TRUE(emptied) << log;
        EXPECT_EQ(log.find("Cannot play the split stream"), std::string::npos) << log;
        for (int32_t part = 0; part < 2; ++part) {
            EXPECT_NE(log.find("[AUDIOLIB] cAudioStreamEx::QueueNextAsset: Opening Asset = music.big:SampleSplit_" +
                               std::to_string(part) + ".pcm, ReqID = " + req),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("[AUDIOLIB] cAudioStreamManager: Stream " + std::to_string(part) + " Released - ReqID = " + req),
                      std::string::npos)
                << log;
        }
        EXPECT_EQ(log.find("Stream starvation"), std::string::npos) << log;
        EXPECT_EQ(log.find("Voice Started : ReqID = " + req), std::string::npos) << "both wait for the resume: " << log;
        EXPECT_NE(pools.find("mAudioRequestPool=0/128/"), std::string::npos) << pools;
        EXPECT_NE(pools.find("cAudioStreamEx::mSegPool=0/64/"), std::string::npos) << pools;
    }
    std::ifstream in(mix, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t* format = nullptr;
    const uint8_t* data = nullptr;
    uint32_t formatSize = 0, dataSize = 0;
    ASSERT_TRUE(FindWaveChunk(0x20746D66u, &format, &formatSize, file.data(), file.size())) << file.size();
    ASSERT_TRUE(FindWaveChunk(0x61746164u, &data, &dataSize, file.data(), file.size()));
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, format + 2, 2);
    std::memcpy(&rate, format + 4, 4);
    ASSERT_GT(channels, 0);
    std::vector<float> samples(dataSize / sizeof(float));
    std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    const size_t frames = samples.size() / channels;
    constexpr size_t WINDOW = 2400;
    int32_t sounding = 0;
    for (size_t at = 0; at + WINDOW <= frames; at += WINDOW) {
        const double first = ToneStrength(samples, at, WINDOW, channels, 660.0, rate);
        const double second = ToneStrength(samples, at, WINDOW, channels, 990.0, rate);
        const double other = ToneStrength(samples, at, WINDOW, channels, 330.0, rate);
        if (first > 1e-3 && second > 1e-3 && first > 20.0 * other && second > 20.0 * other) ++sounding;
    }
    // The parts sound together for their half second: ten windows, give or take the ones they start
    // and end in.
    EXPECT_GE(sounding, 7) << frames << " frames";
    EXPECT_LE(sounding, 12) << frames << " frames";
}

// The crate the sample level places beside the menu camera loads its bank by itself, with no command:
// the props' update finds it in range, and the level's other crates, out of the update's reach, read
// nothing more.
TEST_F(ProcessTest, ThePlacedSampleCrateLoadsItsPropBankInAPlainRun) {
    cHarnessRun run(*this, 20000);
    static const std::string LOAD =
        "[AUDIOLIB] Storage: Load Request / Streaming System: data/audio/SampleCrate.big (1/8)\n";
    ASSERT_TRUE(run.AwaitLog("[PlayerAI] Level ready: ")) << run.Log();
    ASSERT_TRUE(run.AwaitLog("Storage: 3/3 assets loaded from SampleCrate.big (1 refs).")) << run.Log();
    const std::string log = run.Log();
    const size_t first = log.find(LOAD);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(LOAD, first + 1), std::string::npos) << log;
    EXPECT_LT(log.find("[LOAD] Zone instance loose_crate (SampleCrate): instance 0x8001, made"), first) << log;
    EXPECT_EQ(run.Finish(), 0);
}

// The engine's start-up makes the curve node pool and the tracks' curve pool at the game's sizes and
// reads the sample "curves.txt" into its curve store, saying which of its curves ("StepDecay", whose
// points go back in x) it keeps but will not use; the pools' figures answer "audiopools".
TEST_F(ProcessTest, TheEngineReadsTheSampleCurvesAndMakesItsCurvePools) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.Connect()) << run.Output();
    ASSERT_TRUE(run.AwaitLog("[AUDIOLIB] Curve Store loaded 4/32 entries.\n")) << run.Log();
    const std::string start = run.Log();
    char notValid[200];
    std::snprintf(notValid, sizeof(notValid),
                  "[AUDIOLIB] Curve Store Warning: curve #%d is not valid (a point outside 0..1, or x not rising).  "
                  "It stays loaded, marked not valid.\n",
                  static_cast<int32_t>(HashName("StepDecay")));
    const size_t warned = start.find(notValid);
    EXPECT_NE(warned, std::string::npos) << start;
    EXPECT_EQ(start.find(notValid, warned + 1), std::string::npos) << start;
    EXPECT_LT(warned, start.find("[AUDIOLIB] Curve Store loaded 4/32 entries.\n")) << start;
    EXPECT_EQ(start.find("Curve Store Warning: Unrecognized"), std::string::npos) << start;
    EXPECT_NE(start.find("[AUDIOLIB] Storage: cSfxTrack.CurvePool size is 384 slots ("), std::string::npos) << start;
    EXPECT_NE(start.find("[AUDIOLIB] Storage: cAudioParamCurve.CurveNodePool size is 2048 slots ("), std::string::npos)
        << start;
    std::string replies;
    std::vector<float> values;
    std::string text;
    ASSERT_TRUE(run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &text)) << run.Log();
    EXPECT_NE(text.find("cSfxTrack::GetCurvePool()=0/384/0"), std::string::npos) << text;
    EXPECT_NE(text.find("cAudioParamCurve::GetCurveNodePool()=0/2048/0"), std::string::npos) << text;
    EXPECT_EQ(run.Finish(), 0);
}

// The game's audio start-up reads the sample "audiomixer.txt" and switches its "Default" mix on; the
// mixer ticks on the audio thread, so the layer goes through its states. Over the harness the "Paused"
// mix ducks "SFX" by 12 dB while it holds, and switching it off brings "Default" and the volume back.
TEST_F(ProcessTest, TheSampleMixerStartsItsDefaultMixAndThePausedMixDucksSFX) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.Connect()) << run.Output();
    ASSERT_TRUE(run.AwaitLog("[AUDIOLIB] AudioMixer : data/audio/audiomixer.txt read, 10 channels\n")) << run.Log();
    ASSERT_TRUE(run.AwaitLog("[AUDIOLIB] AudioMixer (Default) : State changed to HOLD\n")) << run.Log();
    const std::string start = run.Log();
    const size_t wait = start.find("AudioMixer (Default) : State changed to WAIT");
    const size_t fadeIn = start.find("AudioMixer (Default) : State changed to FADE_IN");
    const size_t hold = start.find("AudioMixer (Default) : State changed to HOLD");
    ASSERT_NE(wait, std::string::npos) << start;
    EXPECT_TRUE(wait < fadeIn && fadeIn < hold) << start;

    std::string replies;
    std::vector<float> values;
    std::string text;
    // Index, published volume, mute, solo, then the layers' states.
    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer channel SFX\n", "audiomixer:", values, &text)) << run.Log();
    ASSERT_GE(values.size(), 4u) << text;
    EXPECT_EQ(values[0], 1.0f) << text;
    EXPECT_EQ(values[1], 0.0f) << text;
    EXPECT_NE(text.find("Default=HOLD,Paused=IDLE,Stinger=IDLE"), std::string::npos) << text;
    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer channel Cinematics\n", "audiomixer:", values, &text));
    EXPECT_EQ(values[0], 9.0f) << text;
    // An unknown channel and a layer name longer than 63 characters are refused.
    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer channel Nowhere\n", "error:", values, &text));
    EXPECT_EQ(text, "unknown channel,") << text;
    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer key " + std::string(64, 'L') + " on\n", "error:", values, &text));
    EXPECT_EQ(text, "bad layer name,") << text;

    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer key Paused on\n", "audiomixer:", values, &text));
    ASSERT_TRUE(run.AwaitLog("[AUDIOLIB] AudioMixer (Paused) : State changed to HOLD\n")) << run.Log();
    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer channel SFX\n", "audiomixer:", values, &text));
    EXPECT_EQ(values[1], -12.0f) << text;
    EXPECT_NE(text.find("Default=IDLE,Paused=HOLD"), std::string::npos) << text;

    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer key Paused off\n", "audiomixer:", values, &text));
    ASSERT_TRUE(run.AwaitLog("[AUDIOLIB] AudioMixer (Default) : State changed to HOLD\n", 2)) << run.Log();
    ASSERT_TRUE(run.AskValues(true, replies, "audiomixer channel SFX\n", "audiomixer:", values, &text));
    EXPECT_EQ(values[1], 0.0f) << text;
    EXPECT_NE(text.find("Default=HOLD"), std::string::npos) << text;
    EXPECT_EQ(run.Finish(), 0);
}

// A sample crate spawned in the level loads its bank, "SampleCrate.big", into the props' bank 5 once,
// through the streaming system the level's loader reads for: a second crate is one more user of the
// loaded bank and reads nothing.
TEST_F(ProcessTest, ASpawnedSampleCrateLoadsItsPropBankOnce) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.Connect()) << run.Output();
    ASSERT_TRUE(run.AwaitLog("[PlayerAI] Level ready: ")) << run.Log();
    static const std::string LOAD =
        "[AUDIOLIB] Storage: Load Request / Streaming System: data/audio/SampleCrate.big (1/8)\n";
    ASSERT_TRUE(run.Send("spawnprop SampleCrate\n"));
    ASSERT_TRUE(run.AwaitLog("Storage: 3/3 assets loaded from SampleCrate.big (1 refs).")) << run.Log();
    ASSERT_TRUE(run.Send("spawnprop SampleCrate\n"));
    ASSERT_TRUE(run.AwaitLog("(SampleCrate) in: model ", 2)) << run.Log();
    std::string replies;
    std::vector<float> values;
    std::string text;
    ASSERT_TRUE(run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &text)) << run.Log();
    // fx_main, the zombie ambience's two banks, the level scene's streamfx and the crate's bank (its
    // place in the list after the ambience's and the scene's, whose loads may end in either order).
    EXPECT_NE(text.find("loaded=5 loading=0 pending=0"), std::string::npos) << text;
    // Bank 5 at the priority the crate asks its bank with (its mode, 1), through the manager's queue.
    EXPECT_TRUE(run.AwaitLog("[AUDIOLIB] 5: 5 1 SampleCrate.big")) << run.Log();
    const std::string log = run.Log();
    const size_t first = log.find(LOAD);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(LOAD, first + 1), std::string::npos) << log;
    EXPECT_EQ(run.Finish(), 0);
}

// The start-up flow loads the global assets once, on its way to the front end.
TEST_F(ProcessTest, TheStartUpLoadsTheGlobalAssetsOnce) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=10", &output), 0) << output;
    const size_t backEnd = output.find("----Entering Back End----\n");
    ASSERT_NE(backEnd, std::string::npos) << output;
    EXPECT_EQ(output.find("----Entering Back End----\n", backEnd + 1), std::string::npos) << output;
    EXPECT_NE(output.find("End of LoadGlobalAssets in "), std::string::npos) << output;
}

// The game object reads the sample zombie variations once as the game starts: four sections of the
// two sample sets' groups and their six entries; the section that names no model is skipped.
TEST_F(ProcessTest, TheGameStartReadsTheSampleZombieVariations) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    const std::string line =
        "Zombie variations: \"data/models/zombies/zombie_pdv_variations.txt\" read, 4 sections, 6 entries\n";
    const size_t at = output.find(line);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find("Zombie variations:", at + 1), std::string::npos) << "read once" << output;
}

// The main menu's entry into the back end reserves the character slots' heaps: three tier-1 heaps and
// the standalone block, each over the primary heap, and the block's four tier-2 heaps, all named
// "NPC heap" in the memory system's table as the test interpreter's heap report lists it.
TEST_F(ProcessTest, TheMainMenusEntryIntoTheBackEndMakesTheCharacterSlotHeaps) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("----Entering Back End----") && run.Connect() && run.Send("connect\nheapinfo\n") &&
              run.AwaitLog(" NPC heap ", 8);
    const std::string log = run.Log();
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    ASSERT_TRUE(ok) << log;
    std::map<int32_t, int32_t> parents;  // heap index -> parent
    std::istringstream lines(log.substr(log.find("Heap Stats")));
    for (std::string line; std::getline(lines, line);) {
        int32_t index = 0, parent = 0;
        if (line.find(" NPC heap ") != std::string::npos && std::sscanf(line.c_str(), "%d %d", &index, &parent) == 2)
            parents[index] = parent;
    }
    ASSERT_EQ(parents.size(), 8u) << log;
    int32_t standalone = -1;
    std::map<int32_t, int32_t> children;  // parent -> count
    for (const auto& [index, parent] : parents) ++children[parent];
    for (const auto& [index, parent] : parents)
        if (children.count(index) != 0) standalone = index;
    ASSERT_GT(standalone, 0) << log;
    EXPECT_EQ(children[standalone], 4) << log;
    EXPECT_EQ(children[0], 4) << "three tier-1 heaps and the block over the primary heap\n" << log;
    EXPECT_EQ(run.Output().find("CharacterManager: no"), std::string::npos) << run.Output();
}

// The start-up loads the sample character's skeleton rows, the player's and the female's, every part
// from its file and the actor skeleton with its 98 bones.
TEST_F(ProcessTest, TheStartUpLoadsTheSampleCharacterSkeletons) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=10", &output), 0) << output;
    for (const char* row : {"player", "female"}) {
        const std::string line = std::string("[LOAD] Skeleton \"") + row + "\": 5 of 5 parts, 98 bones\n";
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
        const std::string missing = std::string("[LOAD] Skeleton part \"data/skeleton/") + row;
        EXPECT_EQ(output.find(missing), std::string::npos) << missing << output;
    }
}

// Every asset the sample run asks for exists and reads: once the main-menu level is in, no line of the
// run says that something is missing, unreadable or has no archive or no header, and none of its file
// questions needed the disk. The allowance holds the lines still waiting for their data, each to be
// struck once the sample writes it.
TEST_F(ProcessTest, TheSampleRunFindsEveryAssetItAsksFor) {
    std::vector<std::string> allowed;
    bool in = false;
    const std::string output = RunUntilLogged("[FLOW] Exiting LoadFEFlow", &in);
    ASSERT_TRUE(in) << output;
    std::istringstream lines(output);
    int32_t faults = 0;
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        bool fault = false;
        for (const char* kind : {"missing", "unreadable", "could not be read", "could not be loaded", "no archive",
                                 "no header"})
            fault = fault || lower.find(kind) != std::string::npos;
        if (!fault || std::find(allowed.begin(), allowed.end(), line) != allowed.end()) continue;
        ADD_FAILURE() << "the sample run logged \"" << line << "\"";
        ++faults;
    }
    EXPECT_EQ(faults, 0) << output;
    // Every file the sample run asks about is in its data folder, so the file information cache answers
    // each question and none goes to the disk.
    EXPECT_EQ(output.find("cFileSystem::GetFileLength is slow"), std::string::npos) << output;
}

// The front end's flow over the sample data: the front-end set's path file loads and its first node's
// screen shows over the main-menu level; the interpreter's press of the front end's down moves the focus
// to the second button, and its "navigate" shows the title screen the flow leads to; from there the
// options screen, whose pages come from a flow of their own, shows its first page inside it.
TEST_F(ProcessTest, TheFrontEndFlowShowsPressStartItsFocusMovesDownAndNavigateShowsTheTitleScreenThenTheOptionsPage) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)")) << run.Log();
    const std::string shown = run.Log();
    const size_t loaded = shown.find("[FE] Loaded flow path_fe.txt (8 nodes)");
    EXPECT_NE(loaded, std::string::npos) << shown;
    EXPECT_LT(loaded, shown.find("[FE] Shows screen PressStart (layout pressstart.txt)")) << shown;
    ASSERT_TRUE(run.Connect() && run.Send("connect\n")) << run.Log();
    // The screen swallows its first frames' inputs: down until the focus has moved (the second button has
    // no way further down).
    const std::string moved = "[FE] Screen PressStart: focus moves from block 1 to block 2";
    while (run.Running() && run.Log().find(moved) == std::string::npos) {
        ASSERT_TRUE(run.Send("ButtonPress COMMAND_FRONTEND_DOWN\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(run.AwaitLog(moved)) << run.Log();
    ASSERT_TRUE(run.Send("navigate TitleScreen\n"));
    ASSERT_TRUE(run.AwaitLog("[FE] Shows screen TitleScreen (layout titlescreen.txt)")) << run.Log();
    EXPECT_NE(run.Log().find("[FE] Destroyed screen PressStart"), std::string::npos) << run.Log();
    ASSERT_TRUE(run.Send("navigate Options\n"));
    ASSERT_TRUE(run.AwaitLog("[FE] Sub-screen manager Pages shows screen OptionsGameplay (layout optionsgameplay.txt)"))
        << run.Log();
    EXPECT_NE(run.Log().find("[FE] Sub-screen manager Pages loaded flow path_options.txt"), std::string::npos)
        << run.Log();
    EXPECT_EQ(run.Finish(), 0) << run.Log();
}

// The sample table screen, reached from the press-start screen: its table holds the focus, and each press
// of the front end's down moves it one row on, over the inactive fourth row; past the window's fifth row
// the window scrolls one row at a time.
TEST_F(ProcessTest, TheSampleTablesFocusStepsOverItsDisabledRowAndScrollsTheWindowByOneRow) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)")) << run.Log();
    ASSERT_TRUE(run.Connect() && run.Send("connect\n")) << run.Log();
    ASSERT_TRUE(run.Send("navigate SampleTable\n"));
    ASSERT_TRUE(run.AwaitLog("[FE] Shows screen SampleTable (layout sampletable.txt)")) << run.Log();
    char table[32];
    std::snprintf(table, sizeof(table), "[FE] Table 0x%08x: ", HashName("Survivors"));
    for (int32_t press = 0; press < 5; ++press) ASSERT_TRUE(run.Send("ButtonPress COMMAND_FRONTEND_DOWN\n"));
    ASSERT_TRUE(run.AwaitLog(std::string(table) + "first visible row 2")) << run.Log();
    const std::string log = run.Log();
    size_t at = 0;
    for (const char* step : {"focus on row 1", "focus on row 2", "focus on row 4", "focus on row 5",
                             "first visible row 1", "focus on row 6", "first visible row 2"}) {
        at = log.find(std::string(table) + step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << log;
    }
    EXPECT_EQ(log.find(std::string(table) + "focus on row 3"), std::string::npos) << log;
    EXPECT_EQ(run.Finish(), 0) << run.Log();
}

// The options come in under "Animate": the title screen stays while its exit animation plays, which
// sounds its key frame's keyword once, fades the screen out and reports the exit complete with its last
// key frame; only then does the title screen go.
TEST_F(ProcessTest, AnAnimateTransitionPlaysTheOldScreensExitAnimationToExitCompletedBeforeTheScreenGoes) {
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)")) << run.Log();
    ASSERT_TRUE(run.Connect() && run.Send("connect\n")) << run.Log();
    ASSERT_TRUE(run.Send("navigate TitleScreen\n"));
    ASSERT_TRUE(run.AwaitLog("[FE] Shows screen TitleScreen (layout titlescreen.txt)")) << run.Log();
    ASSERT_TRUE(run.Send("navigate Options\n"));
    ASSERT_TRUE(run.AwaitLog("[FE] Destroyed screen TitleScreen")) << run.Log();
    const std::string log = run.Log();
    const size_t shown = log.find("[FE] Shows screen Options (layout options.txt)");
    const size_t sound = log.find("[FE] Screen TitleScreen: key frame sound FETitleOut");
    const size_t completed = log.find("[FE] Screen TitleScreen: exit completed");
    const size_t gone = log.find("[FE] Destroyed screen TitleScreen");
    ASSERT_NE(shown, std::string::npos) << log;
    ASSERT_NE(sound, std::string::npos) << log;
    ASSERT_NE(completed, std::string::npos) << log;
    EXPECT_LT(shown, sound) << "the old screen plays its exit beside the new one";
    EXPECT_LT(sound, completed) << log;
    EXPECT_LT(completed, gone) << log;
    const std::string soundLine = "key frame sound FETitleOut";
    EXPECT_EQ(log.find(soundLine, log.find(soundLine) + soundLine.size()), std::string::npos) << "sounded once\n" << log;
    EXPECT_EQ(run.Finish(), 0) << run.Log();
}

// The build puts the sample data beside the executable: the start-up loads texture sets from it whose
// arrays come from the render library's pools, and the shutdown must let them go before the pools go.
TEST_F(ProcessTest, AHeadlessRunOverTheSampleDataEndsThroughTheShutdown) {
    const std::filesystem::path data = std::filesystem::path(GM_GAME_EXECUTABLE).parent_path() / "data";
    ASSERT_TRUE(std::filesystem::exists(data / "system" / "missing.qzt")) << "the tests depend on gm_sampledata";
    std::string output;
    EXPECT_EQ(RunGame("", "--headless --frames=30", &output), 0) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
    // The level's restart on the way into the main menu removes its NPCs with a whole event, which every
    // machine can read back: a short one would be discarded and logged as a desync.
    for (const char* fault : {"error unpacking", "*** DESYNC ***"})
        EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << output;
}

// Once the main-menu level is in (its placements, its zones' props streamed in, the players dressed), a
// quit signal takes the game down in order: the scene's props, actors and level objects let go of their
// model instances before the asset managers release the models, so no model outlives its manager with
// live instances, and the shutdown's last step is the last line of the run.
TEST_F(ProcessTest, TheShutdownReleasesTheLevelsInstancesBeforeTheirModelsAndEndsTheRun) {
    cHarnessRun run(*this, 20000);
    const bool loaded = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) &&
                        run.AwaitLog("cZone: barrel_01 of zone 2 streamed in") &&
                        run.AwaitLog("[CLOTHING] Player slot 0 puts on feet_Default_Riding_Boots_under");
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    const std::string& output = run.Output();
    ASSERT_TRUE(loaded) << output;
    EXPECT_EQ(output.find("live instances"), std::string::npos) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
    const std::string last = SHUTDOWN_STEPS.back() + "\n";
    ASSERT_GE(output.size(), last.size());
    EXPECT_EQ(output.substr(output.size() - last.size()), last) << output;
}

// Every frame of the running game pushes the frame globals and pops them again, and every frame with a
// game scene its scene sets and draws the scene into the main view; the post effects come from the sample
// events file. The counts are the constant manager's and the scene's own, logged at shutdown; a push left
// open or a pop of another set would have been logged.
TEST_F(ProcessTest, TheRunningGamePushesItsShaderConstantsEveryFrame) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=30", &output), 0) << output;
    EXPECT_NE(output.find("cAnimatedPostFXManager: 8 events read from data/datafile/animated_postfx_events.txt"),
              std::string::npos)
        << output;
    const size_t line = output.find("Shader constants: frame globals pushed in ");
    ASSERT_NE(line, std::string::npos) << output;
    int frames = 0;
    int scenes = 0;
    int lit = 0;
    ASSERT_EQ(
        std::sscanf(output.c_str() + line,
                    "Shader constants: frame globals pushed in %d frames, scene constants in %d (%d with a level)",
                    &frames, &scenes, &lit),
        3)
        << output;
    EXPECT_EQ(frames, 30);
    EXPECT_GT(scenes, 0) << "the main menu's scene";
    EXPECT_LE(scenes, frames);
    // The scene is drawn by the views whose subject it is: the main view draws it once in every frame that
    // has it, as the game scene's count of the views it was drawn into says at shutdown.
    const size_t draws = output.find("Scene: drawn into views");
    ASSERT_NE(draws, std::string::npos) << output;
    const std::string drawsLine = output.substr(draws, output.find('\n', draws) - draws);
    EXPECT_NE(drawsLine.find(" 14 (" + std::to_string(scenes) + ")"), std::string::npos) << drawsLine;
    for (const char* fault : {"Trying to pop", "cProtoShaderConstantManager:"})
        EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// The running game turns its views into the frame's passes every frame it draws: the four shadow cascades
// and the main view among them, and the scene is drawn into the first cascade as often as into the main
// view, into the others once the atlas has their tiles.
// The shadow atlas has a tile for each cascade the sample level's lighting uses.
TEST_F(ProcessTest, TheRunningGameBuildsItsPassesWithTheFourShadowCascades) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=200", &output), 0) << output;
    const size_t line = output.find("Viewport array: built in ");
    ASSERT_NE(line, std::string::npos) << output;
    int frames = 0;
    int passes = 0;
    int cascades = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + line,
                          "Viewport array: built in %d frames, at most %d passes with %d shadow cascades", &frames,
                          &passes, &cascades),
              3)
        << output;
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 200);
    EXPECT_EQ(cascades, 4);
    EXPECT_GE(passes, 5);
    const size_t draws = output.find("Scene: drawn into views");
    ASSERT_NE(draws, std::string::npos) << output;
    const std::string drawsLine = output.substr(draws, output.find('\n', draws) - draws);
    const size_t main = drawsLine.find(" 14 (");
    ASSERT_NE(main, std::string::npos) << drawsLine;
    const std::string count = drawsLine.substr(main + 4, drawsLine.find(')', main) - main - 3);
    EXPECT_NE(drawsLine.find(" 0 " + count), std::string::npos) << drawsLine;
    // A cascade draws only into its own tile of the atlas: cascades 1 to 3 draw in every frame since the
    // level gave the atlas their tiles, and not into the one tile of the atlas before it.
    int drawn[4] = {};
    for (int view = 0; view < 4; ++view) {
        const size_t at = drawsLine.find(" " + std::to_string(view) + " (");
        ASSERT_NE(at, std::string::npos) << drawsLine;
        drawn[view] = std::atoi(drawsLine.c_str() + at + 4);
    }
    EXPECT_GT(drawn[1], 0) << drawsLine;
    EXPECT_LT(drawn[1], drawn[0]) << drawsLine;
    EXPECT_EQ(drawn[2], drawn[1]) << drawsLine;
    EXPECT_EQ(drawn[3], drawn[1]) << drawsLine;
    EXPECT_EQ(output.find("more than 32 passes"), std::string::npos) << output;
    // The first cascade's debug display of the atlas finds its program.
    EXPECT_EQ(output.find("Post-processing shader \"CSMDebug\" is missing"), std::string::npos) << output;
    // The level lays the atlas out again once its lighting is read: one 1024-pixel tile per cascade.
    const size_t atlas = output.rfind("Shadow atlas: ");
    ASSERT_NE(atlas, std::string::npos) << output;
    EXPECT_EQ(output.compare(atlas, 30, "Shadow atlas: 4 tiles of 1024\n"), 0) << output.substr(atlas, 40);
}

// The running game post-processes the main view's hdr target every frame on both devices: the chain's
// programs are found at start-up (none is reported missing), and at shutdown the chain reports the frames
// it drew, the mode of the last (the sample profile's combined blur) and its passes.
TEST_F(ProcessTest, TheRunningGamePostProcessesTheMainViewOnBothDevices) {
    struct tCase {
        const char* mPrefix;
        const char* mArguments;
        bool mGl;
    };
    const tCase cases[] = {{"", "--headless --frames=5", false},
                           {"env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl --frames=5", true}};
    for (const tCase& c : cases) {
        std::string output;
        ASSERT_EQ(RunGame(c.mPrefix, c.mArguments, &output), 0) << output;
        const char* ci = std::getenv("CI");
        if (c.mGl && output.find("OpenGL could not start") != std::string::npos &&
            !(ci && std::strcmp(ci, "true") == 0))
            continue;  // no OpenGL context here
        for (const char* program :
             {"LT-LumAvgInit", "LT-Reducex8", "LuminanceToExposure", "LT-BrightPass", "FinalCompositeLightingTest",
              "DOFDown", "DOFBlur", "DepthDown", "FinalCompositePostProcessDOF", "CombinedDOFDown", "DepthToVelocity",
              "DOFVelocityBlur", "FinalCompositeVelocityDOF", "Blur", "Blend"})
            EXPECT_EQ(output.find(std::string("Post-processing shader \"") + program + "\" is missing"),
                      std::string::npos)
                << program;
        const size_t line = output.find("Post-processing: the chain drew in ");
        ASSERT_NE(line, std::string::npos) << output;
        int frames = 0;
        int mode = -1;
        int passes = 0;
        ASSERT_EQ(std::sscanf(output.c_str() + line,
                              "Post-processing: the chain drew in %d frames, the last in mode %d with %d passes",
                              &frames, &mode, &passes),
                  3)
            << output;
        EXPECT_GT(frames, 0) << c.mArguments;
        EXPECT_LE(frames, 5) << c.mArguments;
        EXPECT_EQ(mode, 2) << c.mArguments;
        EXPECT_EQ(passes, 17) << c.mArguments;
        EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
    }
}

// The main-menu level lights itself by its light context volumes: its camera stands in the stage's volume,
// so the sample day's table (table 0, the first volume's) fades into the stage's, and the colour cubes of
// both tables' hours stream into their slots through the zone loader.
TEST_F(ProcessTest, TheMainMenuLevelFadesIntoTheStagesLightAndStreamsTheHoursColourCubes) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=300", &output), 0) << output;
    const size_t loaded = output.find("[LIGHTING] 2 light context volumes, 2 tables; hour 12.00 at ");
    ASSERT_NE(loaded, std::string::npos) << output;
    EXPECT_NE(output.find("by data/datafile/shader_settings/table_lighting_test.csv", loaded), std::string::npos);
    const size_t fade = output.find(
        "[LIGHTING] Cross-fading from data/datafile/shader_settings/table_lighting_test.csv "
        "to data/datafile/shader_settings/table_lighting_stage.csv");
    ASSERT_NE(fade, std::string::npos) << output;
    // Noon: the day's warm cube in all four slots, then the stage's desaturated one as the target's.
    for (const char* line : {"[CUBES] Loading cc_01.qzt into slot 0 ", "[CUBES] Loading cc_01.qzt into slot 1 "})
        EXPECT_LT(output.find(line), fade) << line;
    for (const char* line : {"[CUBES] Loading cc_03.qzt into slot 2 ", "[CUBES] Loading cc_03.qzt into slot 3 "}) {
        const size_t at = output.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        EXPECT_GT(at, fade) << line;
    }
    EXPECT_EQ(output.find("No default cube"), std::string::npos) << "the sample set's first texture is the default";
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// The start-up reads the sample state graph (every state has its node) and builds its transition table
// from the graph's transitioners and hints, then reads the viewport layouts, of which the main view
// takes the one of the headless display's shape.
TEST_F(ProcessTest, TheStartUpLoadsTheSampleStateGraphWithItsTransitionTableAndTheMainViewLayout) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    const size_t graph = output.find("[ANIM] State graph data/datafile/sgraph.txt: 891 states, ");
    ASSERT_NE(graph, std::string::npos) << output;
    const std::string line = output.substr(graph, output.find('\n', graph) - graph);
    const size_t pairs = line.find(" objects, ");
    ASSERT_NE(pairs, std::string::npos) << line;
    EXPECT_GT(std::atoi(line.c_str() + pairs + 10), 0) << line;
    EXPECT_NE(line.find(" transition pairs"), std::string::npos) << line;
    const size_t viewports = output.find("[ANIM] Read data/datafile/viewport.txt: 7 objects\n");
    ASSERT_NE(viewports, std::string::npos) << output;
    EXPECT_LT(graph, viewports) << output;
    EXPECT_NE(output.find("[FLOW] Main view layout: MainView_", viewports), std::string::npos) << output;
    EXPECT_EQ(output.find("[ANIM] State graph", graph + 1), std::string::npos) << "loaded once\n" << output;
}

// The AI manager's start-up reads the three sample boss definition files from the archive once, before
// the boss logics are built, and says what it kept: the files whole, the chef's five locomotion
// entries and the helicopter's one (the diva has none).
TEST_F(ProcessTest, TheStartUpReadsTheSampleBossDefinitionsOnce) {
    bool found = false;
    const std::string output = RunUntilLogged(BOSS_DEFINITIONS_LINE, &found);
    ASSERT_TRUE(found) << output;
    const size_t at = output.find(BOSS_DEFINITIONS_LINE);
    EXPECT_EQ(output.find("[BOSS] Boss definitions: ", at + 1), std::string::npos) << "read once\n" << output;
    EXPECT_EQ(output.find("[BOSS] \""), std::string::npos) << "no definition file error\n" << output;
}

// A chef file cut inside an entry, as a loose file that stands in for the archive's: the read of that
// file ends at the cut, which is logged with the path and the last key, the other kinds' files
// are read as before and the run shuts down cleanly.
TEST_F(ProcessTest, ACutBossDefinitionFileIsLoggedAndTheRunGoesOn) {
    UseOwnGameFolder("");
    namespace fs = std::filesystem;
    const fs::path data = fs::path(mExecutable).parent_path() / "data";
    // The game folder's own copy of the data, so that a loose file can stand beside it.
    fs::remove(data);
    fs::copy(fs::path(GM_GAME_EXECUTABLE).parent_path() / "data", data, fs::copy_options::recursive);
    fs::create_directories(data / "datafile" / "battles");
    std::ofstream(data / "datafile" / "battles" / "boss_chef.txt")
        << "bossdef boss_chef\n{\n    statedef Idle { min_time = 0.5 max_time =";
    bool found = false;
    const std::string output = RunUntilLogged("[BOSS] Boss definitions: 19 files read, 1 refused, 1 locodefs kept\n", &found);
    EXPECT_TRUE(found) << output;
    EXPECT_NE(output.find("[BOSS] \"data/datafile/battles/boss_chef.txt\": the file ends before the value of "
                          "\"max_time\"; the rest of the file is ignored\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
    fs::remove_all(data);
}

// A bounded run with a real window (on a virtual display) draws on the OpenGL device and ends through the
// shutdown. The display's libraries keep a little memory to the end, which the suppressions name.
TEST_F(ProcessTest, BoundedRunOnAVirtualDisplayEndsThroughTheShutdown) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "scripts/setup installs xvfb";
    std::string output;
    const std::string environment = std::string("env GALLIUM_DRIVER=llvmpipe LSAN_OPTIONS=suppressions=") +
                                    GM_DISPLAY_LEAK_SUPPRESSIONS + " xvfb-run -a";
    EXPECT_EQ(RunGame(environment, "--frames=30", &output), 0) << output;
    EXPECT_NE(output.find("Main loop: quit after 30 frames"), std::string::npos) << output;
    EXPECT_EQ(output.find("running headless"), std::string::npos) << "the window must be a real one\n" << output;
    EXPECT_NE(output.find("Graphics device: OpenGL ("), std::string::npos) << output;
    EXPECT_EQ(output.find(", offscreen\n"), std::string::npos) << "frames go to the window\n" << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// Headless, the GL device is asked for by name: EGL without a surface, frames drawn offscreen. Without a
// context it falls back to the null device, which only CI treats as a failure.
TEST_F(ProcessTest, HeadlessRunOnTheGlDeviceDrawsOffscreen) {
    std::string output;
    EXPECT_EQ(RunGame("env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl --frames=3", &output), 0) << output;
    EXPECT_NE(output.find("Main loop: quit after 3 frames"), std::string::npos) << output;
    const char* ci = std::getenv("CI");
    if (output.find("OpenGL could not start") != std::string::npos && !(ci && std::strcmp(ci, "true") == 0))
        GTEST_SKIP() << "no OpenGL context here; the headless GL run is not tested";
    EXPECT_NE(output.find("Graphics device: OpenGL ("), std::string::npos) << output;
    EXPECT_NE(output.find(", offscreen\n"), std::string::npos) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// The sample zones' collision stands in the physics world while they are in: each zone logs the static
// bodies its ground and its crate became, and no zone leaves one behind.
TEST_F(ProcessTest, TheSampleZonesPlaceTheirCollisionAsStaticBodies) {
    bool placed = false;
    const std::string output = RunUntilLogged("[LOAD] zone 1: ", &placed);
    ASSERT_TRUE(placed) << output;
    for (const char* zone : {"[LOAD] zone 0: 2 static bodies\n", "[LOAD] zone 1: 2 static bodies\n"})
        EXPECT_NE(output.find(zone), std::string::npos) << zone << output;
    EXPECT_EQ(output.find("static bodies left after unloading"), std::string::npos) << output;
    EXPECT_EQ(output.find("zone file refused"), std::string::npos) << output;
}

// The sample room's zone brings its three point lights (two flickering) and three SH probes to the
// level's light manager, and the props the lights reach draw with their lit sets.
TEST_F(ProcessTest, TheSampleRoomsPointLightsAndProbesLightItsProps) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=120", &output), 0) << output;
    EXPECT_NE(output.find("[LOAD] zone 0: the light manager holds 3 lights and 3 probes\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Point lights: 3 lights (2 flickering) and 3 probes light the draws from frame "),
              std::string::npos)
        << output;
}

// The main-menu level turns its crate placement into a dynamic prop and preloads its bench as it
// starts streaming.
TEST_F(ProcessTest, TheMainMenuLevelSpawnsItsPlacementsAndPreloadsItsProps) {
    bool preloaded = false;
    const std::string output = RunUntilLogged("[LOAD] Preloaded prop MainMenuBench: ", &preloaded);
    ASSERT_TRUE(preloaded) << output;
    EXPECT_NE(output.find("[LOAD] Item placements: 115 sent, "), std::string::npos) << output;
    EXPECT_EQ(output.find("Invalid item name found"), std::string::npos) << output;
    const size_t preload =
        output.find("Preloading prop: MainMenuBench\n[LOAD] Preloaded prop MainMenuBench: instance ");
    ASSERT_NE(preload, std::string::npos) << output;
    EXPECT_NE(output.find(" (1 preloaded)\n", preload), std::string::npos) << output;
}

// The main-menu level's world file places one boss node, patrol path and marked zone of the diva:
// the level load reads all three through their classes, with no parse error.
TEST_F(ProcessTest, TheMainMenuLevelReadsItsBossMarkers) {
    bool found = false;
    const std::string output = RunUntilLogged("[LOAD] World objects of ", &found);
    ASSERT_TRUE(found) << output;
    EXPECT_NE(output.find("[LOAD] World objects of main_menu.txt: 1 boss nodes, 1 patrol paths, 1 marked zones\n"),
              std::string::npos)
        << output;
}

// The sample package's gameplay list names its state-graph file, which the content reader hands to
// the first downloaded state-graph manager as the scene is made: its wave reference and the outfit
// entry that names it join the casual idle under its chooser, so the wave can be chosen there (with
// the idle's default entry, two of its entries name references; the outfit entry names a group).
TEST_F(ProcessTest, TheSamplePackageAddsAChoosableWaveToTheCasualIdle) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=30", &output), 0) << output;
    EXPECT_NE(output.find("[ANIM] debugdlc/pack0/sgraph_dlc.txt: state "), std::string::npos) << output;
    EXPECT_NE(output.find(" CasualIdle takes 1 animation references and 1 chooser entries; 2 entries of its chooser "
                          "name its references\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[ANIM] Downloaded state graph debugdlc/pack0/sgraph_dlc.txt: 3 objects, 1 records, 1 "
                          "animation references and 1 chooser entries inserted\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("outlived the game object factory"), std::string::npos) << output;
}

// Once the main-menu level has loaded, the harness spawns the sample survivor through the test
// interpreter ("spawnnpc"), frees its slot ("destroynpc"), and spawns and frees it once more. Each
// spawn gives the first NPC slot the survivor's definition, the player skeleton's kind and the
// definition's height, and its health is the definition's "HealthAmount"; each despawn leaves the
// slot inactive with a new generation. The first time, the survivor is held still ("holdnpc", the
// level start's hold) and its goal block runs the idle goal from the next frame on ("getnpcgoal").
TEST_F(ProcessTest, TheSampleSurvivorSpawnsAndDespawnsThroughTheTestInterpreter) {
    cHarnessRun run(*this, 900);
    const std::string spawned =
        "[ACTOR] NPC slot 0 spawned SampleSurvivor: survivor 1, skeleton kind 0, height 1.83, health 150.0";
    const std::string despawned = "[ACTOR] NPC slot 0 despawned: active 0, generation ";
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    for (int32_t round = 1; round <= 2 && ok; ++round) {
        ok = run.Send(round == 1 ? "connect\nspawnnpc 1 SampleSurvivor 32 6 24\n"
                                 : "spawnnpc 1 SampleSurvivor 32 6 24\n") &&
             run.AwaitLog(spawned, round);
        if (round == 1) {
            ok = ok && run.Send("holdnpc SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor holds still");
            // Asked again until a frame's goal update has run the idle goal; a run that ends first answers no more.
            bool idle = false;
            for (int32_t tries = 0; ok && !idle; ++tries) {
                ok = run.Send("getnpcgoal SampleSurvivor\n") &&
                     run.AwaitLog("[ACTOR] NPC SampleSurvivor runs goal ", tries + 1);
                idle = run.Log().find("[ACTOR] NPC SampleSurvivor runs goal idle") != std::string::npos;
                if (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ok = ok && idle;
        }
        ok = ok && run.Send("destroynpc SampleSurvivor\n") && run.AwaitLog(despawned, round);
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    // The level's own restart has already despawned the slot once, so the count starts above 1.
    int32_t generation[2] = {};
    size_t from = 0;
    for (int32_t& value : generation) {
        from = output.find(despawned, from);
        ASSERT_NE(from, std::string::npos) << output;
        from += despawned.size();
        value = std::atoi(output.c_str() + from);
    }
    EXPECT_GT(generation[0], 1) << output;
    EXPECT_EQ(generation[1], generation[0] + 1) << output;
}

// The sample survivor's spawn registers it with its character model: the model loads into a tier-2
// character slot through the level's streaming, its registration finishes at once on the resident
// player skeleton, and, spawned in view, it draws with the slot's instance lit by the room's lights, the
// constant set stack balanced; its despawn frees the slot, and a second spawn loads the model afresh.
// The sample heavy
// stands on the large skeleton, which is not resident: its row loads in the background and its
// registration finishes when the row is in.
TEST_F(ProcessTest, SpawnedNPCsRegisterWithTheirCharacterModelsAndSkeletonRows) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 0 1 4\n") &&
         run.AwaitLog("CharacterManager: FinishActorRegistration() on actor ") &&
         run.AwaitLog("CharacterManager: Received TexturesLoaded() callback for slot ") &&
         run.AwaitLog(" (SampleSurvivor) draws with its slot's instance ");
    ok = ok && run.Send("spawnnpc 1 SampleHeavy 1 1 4\n") &&
         run.AwaitLog("CharacterManager: cLoadNPCSkeletonCallback on actor ");
    ok = ok && run.Send("destroynpc SampleSurvivor\n") &&
         run.AwaitLog("CharacterManager:    Refcount zero, freeing assets\n");
    // Spawned again, it loads its model afresh and draws with the new slot's instance.
    ok = ok && run.Send("spawnnpc 1 SampleSurvivor 0 1 4\n") &&
         run.AwaitLog(" (SampleSurvivor) draws with its slot's instance ", 2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    const std::string in = "CharacterManager: Register actor ";
    const size_t at = output.find(in);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string survivor = output.substr(at + in.size(), 10);
    size_t from = at;
    // In this order, each after the one before.
    for (const std::string& line : {"CharacterManager: Register actor " + survivor + " (SampleSurvivor)\n",
                                    std::string("CharacterManager: Load NPC sample_survivor\n"),
                                    std::string("CharacterManager:    Loading into slot 0x"),
                                    "CharacterManager: FinishActorRegistration() on actor " + survivor +
                                        " (SampleSurvivor), skeleton slot 0\n",
                                    std::string("CharacterManager: Received ModelLoaded() callback for slot 0x"),
                                    "CharacterManager:    Assigning cTransModel to actor " + survivor + " (SampleSurvivor)\n",
                                    std::string("CharacterManager: Received TexturesLoaded() callback for slot 0x"),
                                    std::string("Rendering: NPC character \"sample_survivor\" is using "),
                                    "CharacterManager: actor " + survivor + " (SampleSurvivor) draws with its slot's instance ",
                                    std::string("CharacterManager: Load gameplay skeleton 6 for SampleHeavy, actor "),
                                    std::string("CharacterManager:    Begin async skeleton load\n"),
                                    std::string("CharacterManager: cLoadNPCSkeletonCallback on actor "),
                                    std::string("[LOAD] Skeleton \"large*\" loaded asynchronously: "),
                                    std::string("CharacterManager: FinishActorRegistration() on actor "),
                                    "CharacterManager: Deregister actor " + survivor + " (SampleSurvivor) (Deferred = N)\n",
                                    "CharacterManager: Completing deregistration of actor " + survivor + " (SampleSurvivor)\n",
                                    std::string("CharacterManager: Unload NPC sample_survivor\n"),
                                    std::string("CharacterManager:    Refcount zero, freeing assets\n")}) {
        const size_t next = output.find(line, from);
        ASSERT_NE(next, std::string::npos) << line << "\n" << output;
        from = next;
    }
    EXPECT_NE(output.find("(SampleHeavy), skeleton slot 6\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Trying to pop "), std::string::npos) << output;
    // Its first draw with the slot's model is lit by the room's lights, and the closing step takes back
    // what the opening one pushed; so does every other actor's.
    const std::string lit = "[ACTOR] Actor " + survivor + " first draws with ";
    const size_t drawn = output.find(lit, output.find(" (SampleSurvivor) draws with its slot's instance "));
    ASSERT_NE(drawn, std::string::npos) << output;
    int32_t pushed = -1, chosen = -1;
    char back[8] = {};
    ASSERT_EQ(std::sscanf(output.c_str() + drawn + lit.size(),
                          "%d of %d lights; the constant set stack is %7s", &pushed, &chosen, back),
              3)
        << output;
    EXPECT_GE(pushed, 1);
    EXPECT_EQ(pushed, chosen);
    EXPECT_STREQ(back, "back");
    EXPECT_EQ(output.find("; the constant set stack is NOT back"), std::string::npos) << output;
}

// The sample diva spawned over the harness channel is a boss NPC: its status info's boss state info is
// built for kind 18, holds no state yet, has taken the reset's BossStateChange (52, nothing to swap
// with) through the handler, and binds the mover on this machine, which drives it ("getbossstate").
TEST_F(ProcessTest, TheSpawnedSampleDivaHasItsBossStateInfoBuiltAndItsResetEventApplied) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleDiva 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleDiva");
    ok = ok && run.Send("getbossstate SampleDiva\n") && run.AwaitLog("[BOSS] SampleDiva state info: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    const size_t at = output.find("[BOSS] SampleDiva state info: ");
    ASSERT_NE(at, std::string::npos) << output;
    int32_t kind = -2, state = -2, previous = -2, applied = -1;
    char mover[16] = {};
    ASSERT_EQ(std::sscanf(output.c_str() + at,
                          "[BOSS] SampleDiva state info: kind %d, state %d, previous %d, events applied %d, mover %15s",
                          &kind, &state, &previous, &applied, mover),
              5)
        << output;
    EXPECT_EQ(kind, 18);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(previous, -1);
    EXPECT_GE(applied, 1);
    EXPECT_STREQ(mover, "bound");
}

// The NPC AI's pass drives the spawned sample survivor: within a few frames its survivor logic (24)
// has written its command (off the mesh it has no path, so it idles) and the pass has handed it to the
// survivor's goal block, whose upper body it clears ("getnpccommand").
TEST_F(ProcessTest, TheNPCAIHandsTheSpawnedSampleSurvivorsCommandToItsGoalBlock) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    const std::string reached = "[ACTOR] NPC SampleSurvivor command: logic 24, goal idle; its block asks for idle";
    // Asked again until the pass has handed it; a run that ends first answers no more.
    bool handed = false;
    for (int32_t tries = 0; ok && !handed; ++tries) {
        ok = run.Send("getnpccommand SampleSurvivor\n") &&
             run.AwaitLog("[ACTOR] NPC SampleSurvivor command: ", tries + 1);
        const size_t at = run.Log().find(reached);
        handed = at != std::string::npos &&
                 run.Log().find(" and upper body clearupperbody\n", at) != std::string::npos;
        if (!handed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && handed) << output;
}

// The sample survivor spawned in front of the main camera is registered with the NPC manager (the
// character manager's registration raises it), is found there by name as the last entry, and its
// camera-seen meter rises frame by frame while the camera sees it ("getnpcregistry"). Destroyed, it
// leaves the registry; spawned again, it is the last entry of a registry just as long as before.
TEST_F(ProcessTest, TheSpawnedSampleSurvivorIsRegisteredAndItsSeenMeterRises) {
    cHarnessRun run(*this, 900);
    struct tEntry {
        int32_t mCount = -1, mEntry = -1;
        float mMeter = 0.0f;
    };
    int32_t asked = 0;
    // Asks until the survivor is registered with its meter past the first step; a run that ends first
    // answers no more.
    auto awaitRegistered = [&](tEntry& out) {
        bool ok = true;
        while (ok && !(out.mEntry >= 0 && out.mMeter > 0.05f)) {
            ok = run.Send("getnpcregistry SampleSurvivor\n") && run.AwaitLog("[NPC] Registry: ", ++asked);
            const std::string& log = run.Log();
            const size_t at = log.rfind("[NPC] Registry: ");
            if (at == std::string::npos ||
                std::sscanf(log.c_str() + at, "[NPC] Registry: count %d, SampleSurvivor at entry %d, seen meter %f",
                            &out.mCount, &out.mEntry, &out.mMeter) != 3) {
                out = tEntry{};
            }
            if (!(out.mEntry >= 0 && out.mMeter > 0.05f)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ok;
    };
    tEntry first, again;
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 0 1 4\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && awaitRegistered(first);
    ok = ok && run.Send("destroynpc SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC slot 0 despawned") &&
         run.Send("getnpcregistry SampleSurvivor\n") &&
         run.AwaitLog("[NPC] Registry: count " + std::to_string(first.mCount - 1) + ", SampleSurvivor not registered");
    ok = ok && run.Send("spawnnpc 1 SampleSurvivor 0 1 4\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor", 2) && awaitRegistered(again);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    EXPECT_GE(first.mCount, 1) << output;
    EXPECT_EQ(first.mEntry, first.mCount - 1) << output;
    EXPECT_EQ(again.mCount, first.mCount) << output;
    EXPECT_EQ(again.mEntry, again.mCount - 1) << output;
    EXPECT_GT(first.mMeter, 0.05f) << output;
    EXPECT_EQ(output.find("[NPC] Registry full"), std::string::npos) << output;
}

// A blow of the player on the spawned sample survivor standing on the ground ("player-damages-npc")
// goes through hit processing to the survivor's pending hit, and the NPC AI's on-foot step turns it
// into the hit reaction goal, which the survivor's goal block runs ("getnpcgoal"). (A survivor's logic
// drops a hit taken while it falls.) The same blow reaches the NPC manager as a non-NPC's hit on an
// NPC: the sample survivor's definition ends its pre-join on a player's hit, and the survivor, in no
// group of four, is the group that gets the group reaction.
TEST_F(ProcessTest, AHitOnTheSpawnedSampleSurvivorStartsItsHitReactionAndEndsItsPreJoin) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 32 0.5 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && run.Send("holdnpc SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor holds still");
    ok = ok && run.Send("player-damages-npc SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor was hit by player 0") &&
         run.AwaitLog("[NPC] SampleSurvivor hit by a player: the pre-join of its group of 1 ends");
    // Asked again until a frame's goal update has run the reaction; a run that ends first answers no more.
    bool reacting = false;
    for (int32_t tries = 0; ok && !reacting; ++tries) {
        ok = run.Send("getnpcgoal SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor runs goal ", tries + 1);
        reacting = run.Log().find("[ACTOR] NPC SampleSurvivor runs goal hitreaction") != std::string::npos;
        if (!reacting) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && reacting) << output;
}

// With the NPC display's key on ("setparam npc_show_debug_info true"), the actor manager's debug pass
// draws the spawned sample survivor's display (combined index 4, the first NPC slot) and says so once;
// the run ends without a fault.
TEST_F(ProcessTest, TheNPCDebugDisplayDrawsTheSpawnedSampleSurvivor) {
    cHarnessRun run(*this, 600);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nsetparam npc_show_debug_info true\nspawnnpc 1 SampleSurvivor 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") &&
         run.AwaitLog("[ACTOR] Debug display of actor 4: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
}

// The player AI runs in the AI manager's update order over the four player actors of the sample
// level: only the local user has joined, so the on-foot logic (id 7) writes player 0's command and the
// three other slots, inactive, get none.
TEST_F(ProcessTest, ThePlayerAIDrivesOnlyTheJoinedPlayer) {
    cHarnessRun run(*this, 300);
    // The streamed level's readiness activates the four player actors before their logics run.
    bool ok = run.AwaitLog("[PlayerAI] Level ready: 4 player actors active, 1 playing");
    ok = ok && run.AwaitLog("[PlayerAI] Logic pass: players 0-3 driven by logics 7 0 0 0");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
}

// With the path finding debugger key on ("setparam pathfinding_debugger true"), the AI manager's debug
// text pass reaches the NPC AI's display, which queues its title and finder lines and says so once.
TEST_F(ProcessTest, TheNPCAIDebugDisplayDrawsBehindItsKey) {
    cHarnessRun run(*this, 600);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nsetparam pathfinding_debugger true\n") && run.AwaitLog("[NPCAI] Debug display: 3 texts");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
}

// With the path finding debugger key and the work space drawing on ("setparam"), the NPC AI's display
// draws the shared work space while a sample chaser searches in it: its candidates, their links and
// their values go to the debug render (the values as texts placed in the world, with no offset).
TEST_F(ProcessTest, TheWorkSpaceDrawingDrawsTheSearchOfASampleChaser) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nsetparam pathfinding_debugger true\nsetparam pathfinding_draw_workspace true\n");
    const bool drawn = ok && run.AwaitLog("[PATH] Work space drawn: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(drawn) << output;
    int32_t candidates = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find("[PATH] Work space drawn: "), "[PATH] Work space drawn: %d",
                          &candidates),
              1);
    EXPECT_GT(candidates, 1);
}

// The spawned sample survivor killed through the test interpreter ("killnpc") runs its dead goal
// ("getnpcgoal"): the goal reports the survivor's death once and walks it to the survivor's death
// state ("getnpcdeath").
TEST_F(ProcessTest, AKilledSampleSurvivorRunsItsDeadGoal) {
    cHarnessRun run(*this, 900);
    // The survivor comes once the level is ready and its missions have started: a survivor spawned
    // before the level-ready step (a busy machine connects that early) is placed again by it.
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) &&
              run.AwaitLog("[MISSION] Mission SampleSurvivorMission started") && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && run.Send("holdnpc SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor holds still");
    ok = ok && run.Send("killnpc SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor killed");
    // Asked again until a frame's goal update has run the dead goal; a run that ends first answers no more.
    bool dead = false;
    for (int32_t tries = 0; ok && !dead; ++tries) {
        ok = run.Send("getnpcgoal SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor runs goal ", tries + 1);
        dead = run.Log().find("[ACTOR] NPC SampleSurvivor runs goal dead") != std::string::npos;
        if (!dead) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ok = ok && dead && run.Send("getnpcdeath SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor death reported ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && dead) << output;
    EXPECT_NE(output.find("[ACTOR] NPC SampleSurvivor death reported 1, main state "), std::string::npos) << output;
    EXPECT_NE(output.find(" to 663\n"), std::string::npos) << output;
}

// The spawned sample survivor keeps the NPC status info of its own kind, with its health from its
// definition; grabbed by one of the sample level's updating zombies through the zombie's grapple event,
// it opens a grapple, and the survivor grapple logic (26) holds it in the zombie grapple goal facing its
// zombie ("getnpccommand"). The zombie that grabbed it stands in its perception list.
TEST_F(ProcessTest, TheSampleSurvivorsNPCStatusTakesAGrappleInWhichTheGrappleLogicHoldsIt) {
    cHarnessRun run(*this, 1600);
    const std::string status = "[ACTOR] NPC SampleSurvivor status: npc 1, player index 4, health 150.0, grapple state ";
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    ok = ok && run.Send("getnpcstatus SampleSurvivor\n") && run.AwaitLog(status + "-1", 1);
    // The spawned zombies join the updating list in the frames after their spawn: asked until one has.
    bool grappled = false;
    for (int32_t tries = 0; ok && !grappled && tries < 100; ++tries) {
        ok = run.Send("grapplenpc SampleSurvivor 0\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        grappled = run.Log().find("[ACTOR] NPC SampleSurvivor grappled: state ") != std::string::npos;
    }
    const std::string heldLine = "[ACTOR] NPC SampleSurvivor command: logic 26, goal zombiegrapple";
    bool held = false;
    for (int32_t tries = 0; ok && grappled && !held; ++tries) {
        ok = run.Send("getnpccommand SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor command: ", tries + 1);
        held = run.Log().find(heldLine) != std::string::npos;
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && grappled && held && run.Send("getnpcstatus SampleSurvivor\n") && run.AwaitLog(status, 2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    // An NPC opens a standing grapple from the front or from behind (states 0-3 and 4-7); the zombie's
    // animation sync at the grab has already moved an NPC's opening on to its idle.
    const size_t at = output.find("[ACTOR] NPC SampleSurvivor grappled: state ");
    const int32_t opening = std::atoi(output.c_str() + at + std::strlen("[ACTOR] NPC SampleSurvivor grappled: state "));
    EXPECT_TRUE(opening == 1 || opening == 5) << output;
    const std::string perceived = ", perceived ";
    const size_t last = output.rfind(perceived);
    ASSERT_NE(last, std::string::npos) << output;
    EXPECT_GE(std::atoi(output.c_str() + last + perceived.size()), 1) << output;
}

// The spawned sample survivor's status scans the zombies around it every frame: spawned at the sample
// level's east spawn point, a zombie there that comes within reach turns on it, and the survivor's
// chasing list ranks that zombie in the nearest zone; its head stands above its feet.
TEST_F(ProcessTest, TheSampleSurvivorScansTheZombiesAroundItAndRanksAChaserInTheNearestZone) {
    cHarnessRun run(*this, 1200);
    const std::string nearby = "[ACTOR] NPC SampleSurvivor nearby zombies: ";
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 12 6 28\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    bool chased = false;
    for (int32_t tries = 0; ok && !chased && tries < 80; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ok = run.Send("getnpcnearby SampleSurvivor\n") && run.AwaitLog(nearby, tries + 1);
        // One chaser or more ranked in the nearest zone (the second zombie there may turn on it too).
        const std::string log = run.Log();
        for (size_t at = log.find("zone 0 "); at != std::string::npos && !chased; at = log.find("zone 0 ", at + 1))
            chased = std::atoi(log.c_str() + at + std::strlen("zone 0 ")) >= 1;
    }
    // Its head stands above its feet, from the head bone of its pose or its height.
    const std::string& log = run.Log();
    const std::string headField = "updating), head ";
    const size_t head = log.rfind(headField);
    const float above =
        head != std::string::npos ? std::strtof(log.c_str() + head + headField.size(), nullptr) : 0.0f;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && chased) << output;
    EXPECT_GT(above, 1.0f) << output;
    EXPECT_LT(above, 2.5f) << output;
}

// The spawned sample survivor lands on the sample zone's floor through its actor controller and stays
// there: asked until the ground holds it (a busy machine runs few frames a second), then once more some
// frames later, it stands at the same place.
TEST_F(ProcessTest, TheSpawnedSampleSurvivorStandsOnTheSampleFloor) {
    cHarnessRun run(*this, 700);
    const std::string at = "[ACTOR] NPC SampleSurvivor at ";
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    // Each look is the line after the previous ones; the first that stands on the ground is kept.
    auto look = [&](int32_t n, float* position, int32_t* support) {
        if (!run.Send("getnpcpos SampleSurvivor\n") || !run.AwaitLog(at, n)) return false;
        const std::string log = run.Log();
        size_t from = 0;
        for (int32_t i = 0; i < n; ++i) from = log.find(at, from) + at.size();
        return std::sscanf(log.c_str() + from, "%f %f %f support %d", &position[0], &position[1], &position[2],
                           support) == 4;
    };
    float position[2][3] = {};
    int32_t support[2] = {-1, -1};
    int32_t looks = 0;
    while (ok && support[0] != 2 && looks < 40) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ok = look(++looks, position[0], &support[0]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ok = ok && look(++looks, position[1], &support[1]);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(support[i], 2) << output;
        EXPECT_NEAR(position[i][0], 32.0f, 0.05f) << output;
        EXPECT_NEAR(position[i][2], 24.0f, 0.05f) << output;
    }
    EXPECT_LT(position[0][1], 6.0f) << "the survivor came down onto the floor\n" << output;
    for (int32_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(position[0][axis], position[1][axis], 0.01f) << output;
}

// The sample graph's survivor idle turns a survivor to the heading gameplay wants over its first 20
// frames and plays at a speed drawn for it as it begins: the harness turns the spawned survivor away
// while its animation still stands ("setnpcheading") and holds it in its idle ("holdnpc"); once the
// idle plays the survivor faces the desired heading (0) again, its idle's speed factor drawn
// ("getnpcheading").
TEST_F(ProcessTest, TheSurvivorIdleTurnsTheSpawnedSurvivorBackToItsDesiredHeading) {
    cHarnessRun run(*this, 900);
    const std::string at = "[ACTOR] NPC SampleSurvivor heading ";
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    ok = ok && run.Send("setnpcheading SampleSurvivor 1.5\nholdnpc SampleSurvivor\ngetnpcheading SampleSurvivor\n") &&
         run.AwaitLog(at, 1);
    // Asked again until the idle has played its turn window (the animation stands three seconds first).
    const auto read = [&](int32_t look, float* heading, float* desync) {
        size_t from = 0;
        const std::string log = run.Log();
        for (int32_t i = 0; i < look && from != std::string::npos; ++i) from = log.find(at, i == 0 ? 0 : from + 1);
        return from != std::string::npos &&
               std::sscanf(log.c_str() + from + at.size(), "%f desync %f", heading, desync) == 2;
    };
    float first = 0.0f, firstDesync = 0.0f, heading = 1.5f, desync = 1.0f;
    ok = ok && read(1, &first, &firstDesync);
    int32_t looks = 1;
    while (ok && std::fabs(heading) > 0.2f && looks < 60) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ++looks;
        ok = run.Send("getnpcheading SampleSurvivor\n") && run.AwaitLog(at, looks) && read(looks, &heading, &desync);
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NEAR(first, 1.5f, 0.01f) << output;
    EXPECT_EQ(firstDesync, 1.0f) << "no idle began while the animation stood\n" << output;
    // Within the sway the walk's root carries.
    EXPECT_NEAR(heading, 0.0f, 0.2f) << output;
    EXPECT_GE(desync, 0.8f) << output;
    EXPECT_LT(desync, 1.2f) << output;
}

// The sample graph's survivor idle tracks the survivor's head: once the held survivor idles and is
// drawn, its head-tracking warper turns the head each pose build ("getnpchead": the seconds since the
// warper last ran stay near 0, and the head holds a rotation of its own).
TEST_F(ProcessTest, TheSurvivorIdleTracksTheSpawnedSurvivorsHead) {
    cHarnessRun run(*this, 600);
    const std::string at = "[ACTOR] NPC SampleSurvivor head ";
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 0 1 4\nholdnpc SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    float time = 1.0e6f;
    int32_t turned = 0, state = -1, looks = 0;
    while (ok && !(turned == 1 && time < 0.2f) && looks < 40) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++looks;
        ok = run.Send("getnpchead SampleSurvivor\n") && run.AwaitLog(at, looks);
        const std::string log = run.Log();
        const size_t from = log.rfind(at);
        ok = ok && from != std::string::npos &&
             std::sscanf(log.c_str() + from + at.size(), "%f turned %d state %d", &time, &turned, &state) == 3;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(turned, 1) << output;
    EXPECT_LT(time, 0.2f) << output;
}

// The running game draws its active actors into the main view with the sample skeleton's body: once
// the level is ready only the joined player of the four slots, and the sample survivor once the harness
// spawns it in view.
TEST_F(ProcessTest, TheActiveActorsAreDrawnIntoTheMainView) {
    cHarnessRun run(*this, 700);
    const std::string players = "[ACTOR] Actors drawn in the main view: player 0";
    bool ok = run.AwaitLog(players + "\n") && run.AwaitLog("[LOAD] Item placements: ") &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleSurvivor 0 1 4\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && run.AwaitLog(players + " NPC slot 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
}

// Once the main-menu level runs, the player slots' actors update their four animation controllers
// every frame, and their main controllers walk into the sample graph; the shutdown counts what they
// did.
TEST_F(ProcessTest, ThePlayerSlotsWalkTheSampleGraphOnTheirAnimationControllers) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=600", &output), 0) << output;
    const char* counted = "[ANIM] The actors' animation controllers took ";
    const size_t line = output.find(counted);
    ASSERT_NE(line, std::string::npos) << output;
    long long steps = -1, updates = -1;
    ASSERT_EQ(
        std::sscanf(output.c_str() + line + std::strlen(counted), "%lld route steps in %lld updates", &steps, &updates),
        2)
        << output.substr(line, 120);
    EXPECT_GT(steps, 0);
    // Four controllers of each of the four player slots, every frame the scene ran.
    EXPECT_GT(updates, 0);
    EXPECT_EQ(updates % 4, 0);
}

// The sample idle's attack window, traffic cone spawn and release play on the actors the run drives:
// each cone is asked for through its creation broadcast, and no event sent anything for an actor
// another machine drives.
TEST_F(ProcessTest, TheSampleIdlesPropAndCombatEventsPlayOnlyOnTheActorsThisMachineDrives) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=300", &output), 0) << output;
    const char* counted = "[ANIM] The animation events sent ";
    const size_t line = output.find(counted);
    ASSERT_NE(line, std::string::npos) << output;
    long long sent = -1, refused = -1, hits = -1, spawned = -1;
    ASSERT_EQ(
        std::sscanf(output.c_str() + line + std::strlen(counted),
                    "%lld broadcasts (%lld refused for remote actors), handed on %lld hits and spawned %lld props",
                    &sent, &refused, &hits, &spawned),
        4)
        << output.substr(line, 160);
    EXPECT_GE(spawned, 1);
    EXPECT_GE(sent, spawned);
    EXPECT_EQ(refused, 0);
    // The idle's limb IK window switches both hands of each actor that plays it.
    const char* layers = "[ANIM] The hand, face and limb IK events switched ";
    const size_t layerLine = output.find(layers);
    ASSERT_NE(layerLine, std::string::npos) << output;
    long long switched = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + layerLine + std::strlen(layers), "%lld layers", &switched), 1);
    EXPECT_GE(switched, 2);
}

// The sample idle's attack window ("meleelight", "lightreaction1", hand to hand) reaches the combat
// manager's dispatch on the frames of the local player that plays it, under the attack-frame event.
// The player's swing record holds the window's samples of each of those frames (more than one), and
// the limb swing of the right hand sweeps them.
TEST_F(ProcessTest, TheSampleIdlesAttackFramesReachTheCombatManagersDispatch) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=300", &output), 0) << output;
    EXPECT_NE(output.find("[COMBAT] Attack frame of a player: event 48, attack type 0, reaction 0\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("[COMBAT] Attack frame of a player: event 69"), std::string::npos) << output;
    const std::string swing = "[COMBAT] Limb swing of a player over ";
    int32_t swings = 0, frames = 0;
    for (size_t at = output.find(swing); at != std::string::npos; at = output.find(swing, at + 1)) {
        ++swings;
        ASSERT_EQ(std::sscanf(output.c_str() + at + swing.size(), "%d", &frames), 1) << output;
        EXPECT_GE(frames, 2) << output;
        EXPECT_LE(frames, 8) << output;
    }
    EXPECT_GE(swings, 1) << output;
}

// The casual idle the joined player starts in chooses its animation through its choosers: the category
// chooser picks by the outfit (1 at the start), whose entry leads to the group where the linear
// chooser over the run speed names the idle's animation, reference 0; the shutdown counts them.
TEST_F(ProcessTest, TheSampleIdleChoosesItsAnimationThroughItsChoosers) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=300", &output), 0) << output;
    const char* counted = "[ANIM] The choosers chose ";
    const size_t line = output.find(counted);
    ASSERT_NE(line, std::string::npos) << output;
    long long total = -1, random = -1, linear = -1, category = -1, matrix = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + line + std::strlen(counted),
                          "%lld times (random %lld, linear %lld, category %lld, matrix %lld)", &total, &random,
                          &linear, &category, &matrix),
              5)
        << output.substr(line, 160);
    EXPECT_GE(category, 1) << "the joined player entered the idle";
    EXPECT_EQ(linear, category) << "each outfit choice went on to the group's chooser";
    EXPECT_NE(output.find("the last category choice CLOTHING played animation 0\n", line), std::string::npos)
        << output.substr(line, 160);
}

// The sample idle's footstep plays through the audio-visual manager in each frame of its window and
// its light shake reaches the camera director, on every player slot that plays the idle.
TEST_F(ProcessTest, TheSampleIdlesSoundsAndCameraShakePlayInAHeadlessRun) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=300", &output), 0) << output;
    const char* counted = "[ANIM] The feedback events played ";
    const size_t line = output.find(counted);
    ASSERT_NE(line, std::string::npos) << output;
    long long sounds = -1, skipped = -1, shakes = -1, actions = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + line + std::strlen(counted),
                          "%lld sounds (%lld skipped by chance), started %lld camera shakes and sent %lld front-end "
                          "actions",
                          &sounds, &skipped, &shakes, &actions),
              4)
        << output.substr(line, 160);
    EXPECT_GE(sounds, 2);  // the footstep's window spans frames
    EXPECT_GE(shakes, 1);
    EXPECT_EQ(actions, 0);
}

// The online AI weighs the actors' animation goal records every frame the scene runs; a machine
// alone in no session sends none.
TEST_F(ProcessTest, TheOnlineAIWeighsTheAnimationGoalRecordsEachFrameAndSendsNoneOffline) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=200", &output), 0) << output;
    const char* counted = "[ONLINE] The online AI weighed the animation goal records in ";
    const size_t line = output.find(counted);
    ASSERT_NE(line, std::string::npos) << output;
    int frames = -1, sent = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + line + std::strlen(counted), "%d frames and sent %d", &frames, &sent), 2)
        << output.substr(line, 120);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(sent, 0);
}

// The online object's heap: with the dump switch on from the run's own "user.ini", the start-up makes it
// right after the changelist, the heap's dumps before and after go into the game's dump folder and
// nowhere else, and the run ends cleanly with no memory-nanny report.
class OnlineHeapTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        UseOwnGameFolder("do_online_mem_dumps_on_create_destroy = true\n");
        // The built folder's dump folder would be linked in: the run's dumps go into a folder of its own.
        std::filesystem::remove(mFolder.File("game/memdumps"));
    }
    // Every dump of the online heap under the test's folder, by its path there.
    std::vector<std::string> OnlineDumps() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("online-mem-", 0) == 0)
                found.push_back(std::filesystem::relative(entry.path(), mFolder.Path()).string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    static int32_t Count(const std::string& output, const std::string& text) {
        int32_t count = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++count;
        return count;
    }
    const std::vector<std::string> BOTH_DUMPS = {"game/memdumps/online-mem-afterwards.csv",
                                                 "game/memdumps/online-mem-baseline.csv"};
};

TEST_F(OnlineHeapTest, TheStartUpMakesTheOnlineHeapAfterTheChangelistAndTheShutdownDumpsAndReleasesIt) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    const size_t changelist = output.find("GameStartUp: changelist\n");
    const size_t online = output.find("GameStartUp: online\n");
    const size_t next = output.find("GameStartUp: notification listener\n");
    ASSERT_NE(changelist, std::string::npos) << output;
    EXPECT_LT(changelist, online) << output;
    EXPECT_LT(online, next) << output;
    EXPECT_EQ(OnlineDumps(), BOTH_DUMPS);
    EXPECT_EQ(Count(output, "Online: heap dump memdumps/online-mem-afterwards.csv written"), 1) << output;
    EXPECT_LT(output.find("Shutdown: online"), output.find("online-mem-afterwards.csv written")) << output;
    ExpectNoAssertionReported(output);
}

// The online object's members are made at start-up in their order and each released at shutdown, after
// which the online heap's lowest free size over the run is told.
TEST_F(OnlineHeapTest, TheOnlineObjectsMembersAreMadeAndReleasedAndTheHeapsLowestFreeSizeIsTold) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    const char* MEMBERS[] = {"statistics overlay", "event broadcaster",     "socket manager",  "timer manager",
                             "traffic manager",    "data buffer manager",   "endpoint pool",   "connection manager",
                             "network configuration", "account manager",  "event tracker",   "topology manager",
                             "link manager",       "network file system",   "P2P buffer",      "session module"};
    const size_t shutdown = output.find("Shutdown: online");
    ASSERT_NE(shutdown, std::string::npos) << output;
    size_t previous = 0;
    for (const char* member : MEMBERS) {
        const size_t made = output.find(std::string("cOnline: made ") + member + "\n");
        const size_t released = output.find(std::string("cOnline: released ") + member + "\n");
        ASSERT_NE(made, std::string::npos) << member << output;
        EXPECT_GT(made, previous) << member;
        previous = made;
        EXPECT_LT(made, shutdown) << member;
        EXPECT_GT(released, shutdown) << member;
        EXPECT_NE(released, std::string::npos) << member;
    }
    const std::string lowest = "Online: the online heap's lowest free size was ";
    const size_t at = output.find(lowest);
    ASSERT_NE(at, std::string::npos) << output;
    unsigned bytes = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + at + lowest.size(), "%u", &bytes), 1);
    EXPECT_GT(bytes, 0u);
    EXPECT_LT(bytes, 0x17D000u);
    ExpectNoAssertionReported(output);
}

// The test interpreter's "online-shutdown-memdump" releases the online side at once; the shutdown's own
// release then finds nothing left, so the afterwards dump is written once.
TEST_F(OnlineHeapTest, TheInterpretersShutdownMemdumpReleasesTheOnlineSideOnce) {
    cHarnessRun run(*this, 20000);
    const char* written = "Online: heap dump memdumps/online-mem-afterwards.csv written";
    const bool ok = run.Connect() && run.Send("connect\nonline-shutdown-memdump\n") && run.AwaitLog(written);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(Count(output, written), 1) << output;
    EXPECT_LT(output.find(written), output.find("Shutdown: online")) << output;
    EXPECT_EQ(OnlineDumps(), BOTH_DUMPS);
}

// A copy run for the loopback session's tests ("is_testing_p2p" in its own "user.ini") takes its local
// identity from its instance address: the second copy on a machine plays as "a02_0", the third as "a03_0".
TEST_F(ProcessTest, ACopyUnderTheLoopbackTestSwitchPlaysAsTheIdentityOfItsInstanceAddress) {
    UseOwnGameFolder("is_testing_p2p = true\n");
    struct tCase {
        const char* mAddress;
        const char* mIdentity;
    };
    const tCase cases[] = {{"127.0.0.2", "a02_0"}, {"127.0.0.3", "a03_0"}};
    for (const tCase& c : cases) {
        std::string output;
        ASSERT_EQ(RunGame("", std::string("--headless --frames=1 --instance-address=") + c.mAddress, &output), 0)
            << output;
        EXPECT_NE(output.find(std::string("cOnline: user 0 plays as ") + c.mIdentity + "\n"), std::string::npos)
            << c.mAddress << "\n"
            << output;
    }
}

// The player slots run the game and human actor update while they play (from the level's readiness on,
// only the joined player), build their poses for drawing, and keep their proxies in the physics world
// (parked while a slot is inactive); the shutdown counts them.
TEST_F(ProcessTest, ThePlayerSlotsRunTheActorUpdateAndBuildTheirPosesWithProxiesInTheWorld) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=200", &output), 0) << output;
    const char* counted = "[ACTOR] The player actors ran ";
    const size_t line = output.find(counted);
    ASSERT_NE(line, std::string::npos) << output;
    long long updates = -1, poses = -1;
    int proxies = -1;
    ASSERT_EQ(
        std::sscanf(output.c_str() + line + std::strlen(counted),
                    "%lld updates and built %lld poses, with %d proxies in the world", &updates, &poses, &proxies),
        3)
        << output.substr(line, 120);
    EXPECT_GT(updates, 0);
    EXPECT_GT(poses, 0);
    EXPECT_EQ(proxies, 4);
}

// A placement's creation request travels as a bit stream and names its item by name: the game's
// references find the item again, so each placed prop is made with its game object, and its item's
// model gives it a body. The level's props are of the kinds that live without a player: a crate, a
// barrel, an explosive barrel, a door, a pushable cart, a dispenser, a slot machine, a vehicle, a
// vending machine, a combo station, a cannon, a bouncable, two rollables (the drum and the gyroscope's
// ball), the bear sentry gun, the poker table, the eleven microgame booths, the electric gate, the tank
// arena's four tanks, four statues with their bodies and twelve droppers (the lawn's first twelve), the
// elkhorn's dropper (a nail box, of no model and so of no body), and the lawn's other 24 droppers, its
// four gates, its flower and its four chainsaw bikes; then a fan (an appliance), a stage lamp (a
// cinematics item, of no game object) and the pike's ten zombie launchers.
TEST_F(ProcessTest, TheMainMenuPlacementsBecomeDynamicPropsOfEveryKindWithTheirGameObjectsAndBodies) {
    bool placed = false;
    const std::string output = RunUntilLogged("[LOAD] Trigger volumes: ", &placed);
    ASSERT_TRUE(placed) << output;
    EXPECT_NE(output.find("[LOAD] Item placements: 115 sent, 118 dynamic props, 117 with a game object, 117 with a body\n"),
              std::string::npos)
        << output;
    for (const char* kind :
         {"PlayerWeapon", "Explosive", "Door", "Pushable", "ItemDispenser", "SlotMachine", "VendingMachine",
          "ComboStation", "Cannon", "Bouncable", "BearSentryGun", "PokerTable", "SafehouseGate", "Appliance"})
        EXPECT_NE(output.find(std::string("[LOAD] Item placements: 1 ") + kind + "\n"), std::string::npos) << kind;
    // The drum, the gyroscope's ball and the hamstro ball's four; its eleven bouncers.
    EXPECT_NE(output.find("[LOAD] Item placements: 6 Rollable\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[LOAD] Item placements: 11 Bumper\n"), std::string::npos) << output;
    // The van and the lawn's four chainsaw bikes.
    EXPECT_NE(output.find("[LOAD] Item placements: 5 Vehicle\n"), std::string::npos) << output;
    // The zones' three loose crates (in with the zones), the crate, the giant wheel's talker, the
    // gyroscope's cage, the tank arena's twenty statues, bodies and
    // droppers, the elkhorn's dropper and the lawn's other 24 droppers, four gates and flower; the money
    // booth, the giant wheel, the peep show, the whisperer machine, the gate hack, the golf booth, the
    // mechanical bull, the gyroscope and the money toss; the pike's ten launchers.
    EXPECT_NE(output.find("[LOAD] Item placements: 66 UtilityObject\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[LOAD] Item placements: 4 ZombieTank\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[LOAD] Item placements: 11 MicroGame\n"), std::string::npos) << output;
    // The menu's own trigger volume, the pirate boat's area, the pike's nine drop points, the bounty
    // hunter's pit and six spawn points and the elkhorn's four drop areas and four aim volumes.
    EXPECT_NE(output.find("[LOAD] Trigger volumes: 26 registered\n"), std::string::npos) << output;
    // The van's model gives its chassis box: the vehicle stands on the kit's vehicle physics.
    EXPECT_NE(output.find("Vehicle MenuVan: a chassis of 1.80 x 1.00 x 4.00 on 4 wheels\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("the model has no box for the chassis"), std::string::npos) << output;
    EXPECT_EQ(output.find("dbAssert"), std::string::npos) << output;
}

// Once the main-menu level has loaded the game scene runs its frames: the zones hand their dynamic
// instances to the props with ids of the shared owner, and the crates placed above the ground fall
// in the world's physics until the first contact reaches a prop.
TEST_F(ProcessTest, TheMainMenuCratesFallOntoTheZoneGroundAndTheirContactReachesThem) {
    std::string output;
    // The frames are paced in real time and the load is not: on a busy machine the level takes several
    // times the 100 frames it takes on an idle one before the scene runs.
    ASSERT_EQ(RunGame("", "--headless --frames=600", &output), 0) << output;
    for (const char* made : {"[LOAD] Zone instance loose_crate (SampleCrate): instance 0x8001, made\n",
                             "[LOAD] Zone instance loose_crate (SampleCrate): instance 0x8002, made\n"})
        EXPECT_NE(output.find(made), std::string::npos) << made << output;
    // Every dynamic record names an item the item definitions hold.
    EXPECT_EQ(output.find("ERROR: Invalid Item Name"), std::string::npos) << output;
    const char* firstContact = "[PHYS] First contact with the world: ";
    const size_t contact = output.find(firstContact);
    ASSERT_NE(contact, std::string::npos) << output;
    char name[64] = {};
    float x = 0.0f, y = 1.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(output.c_str() + contact + std::strlen(firstContact), "%63s with the world at (%f, %f, %f)",
                          name, &x, &y, &z),
              4)
        << output.substr(contact, 120);
    // The money booth stands on the room's floor and may meet it before a crate lands.
    EXPECT_TRUE(std::strcmp(name, "MenuCrate") == 0 || std::strcmp(name, "loose_crate") == 0 ||
                std::strcmp(name, "MenuMoneyBooth") == 0)
        << name;
    EXPECT_NEAR(y, 0.0f, 0.05f) << "a crate meets the ground's top";
}

// The main-menu level allocates its zombie array as it loads, and its mission's start brings in its six
// zombies from the local player's pool, the same in a windowed run (SDL's dummy video) as headless: the
// count is logged once.
class LevelZombiesTest : public ProcessTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelZombiesTest, TheMainMenuLevelsMissionBringsItsZombiesInWhateverTheWindow) {
    const bool windowed = std::strcmp(GetParam(), "windowed") == 0;
    std::string output;
    ASSERT_EQ(RunGame(windowed ? "env SDL_VIDEODRIVER=dummy" : "",
                      windowed ? "--graphics=null --frames=600" : "--headless --frames=600", &output),
              0)
        << output;
    if (windowed) {
        EXPECT_EQ(output.find("running headless"), std::string::npos) << "no window opened\n" << output;
    }
    EXPECT_NE(output.find("**** cZombieInfo: count: 7610, size: "), std::string::npos) << output;
    const size_t first = output.find(LEVEL_ZOMBIES_LINE);
    ASSERT_NE(first, std::string::npos) << "the level was not loaded in time\n" << output;
    EXPECT_EQ(output.find("[AI] Level zombies: ", first + 1), std::string::npos) << "logged once\n" << output;
    EXPECT_EQ(output.find("FreeZombie: "), std::string::npos) << "the disabled channel stays silent";
}

INSTANTIATE_TEST_SUITE_P(Drivers, LevelZombiesTest, ::testing::Values("headless", "windowed"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The headless run puts two zombies at each of the sample level's two spawn points, the squad's two
// beside the first and two at the back of the camera's room; the selection then updates those in the main view (and any near the camera), and the test interpreter's
// "getnumactivezombies" counts them.
TEST_F(ProcessTest, TheSampleLevelsSpawnedZombiesUpdateAndTheInterpreterCountsThem) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    // The count of the last whole reply line; the spawned zombies join the lists in the frames after
    // their spawn, so the harness asks until they have.
    std::string replies;
    const std::string named = "wait:numactivezombies:";
    int32_t updating = 0;
    for (int32_t asks = 0; ok && asks < 100 && updating == 0; ++asks) {
        ok = run.Send("getnumactivezombies\n");
        std::string reply;
        for (int32_t tries = 0; ok && tries < 100; ++tries) {
            const size_t at = replies.rfind(named);
            if (at != std::string::npos && replies.find('\n', at) != std::string::npos) {
                reply = replies.substr(at);
                replies.clear();
                break;
            }
            char buffer[256];
            const int32_t got = run.Receive(buffer, sizeof(buffer));
            if (got > 0) {
                replies.append(buffer, static_cast<size_t>(got));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (reply.empty()) ok = false;
        if (ok) updating = std::atoi(reply.c_str() + named.size());
        if (ok && updating == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    // The east point stands ahead of the main camera; the west one lies outside its view. Beside the
    // east point stand the squad's mercenary and looter as well, and the room's two in front of it.
    EXPECT_EQ(updating, 6) << output;
    // The main view draws the six in view with the zombie model.
    EXPECT_NE(output.find("Zombie renderer: 6 zombies drawn"), std::string::npos) << output;
}

// With the zombie debug drawing switched on through the harness, the render pass draws the sample
// level's updating zombies without error, and their wander probes find points on the level's ground.
TEST_F(ProcessTest, TheZombieDebugDrawingDrawsTheUpdatingZombiesWhoseProbesFindWanderPoints) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nzombiedebug 1\n");
    const std::string probes = "[AI] Zombie probes: ";
    int32_t drawn = 0, wander = 0, withInfo = 0;
    for (int32_t asks = 1; ok && asks <= 100 && (drawn == 0 || wander == 0); ++asks) {
        ok = run.Send("getzombieprobes\n") && run.AwaitLog(probes, asks);
        const std::string log = run.Log();
        const size_t at = log.rfind(probes);
        int32_t updating = 0, targets = 0, probed = 0;
        if (ok && at != std::string::npos)
            std::sscanf(log.c_str() + at + probes.size(),
                        "%d updating, %d with an update info, %d targets, %d probed, %d wander points, %d debug drawn",
                        &updating, &withInfo, &targets, &probed, &wander, &drawn);
        if (drawn == 0 || wander == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_GT(withInfo, 0) << output;
    EXPECT_GT(wander, 0) << output;
    EXPECT_GT(drawn, 0) << output;
}

// The sample level's updating zombies play their states' animations on their bodies: the harness
// reads one zombie's position through "getactivezombieinfo" as the frames go, and root motion moves it;
// the frames build the zombies' poses.
TEST_F(ProcessTest, TheSampleLevelsZombiesMoveByTheirAnimationsOnTheirBodies) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    // The last whole "zombieinfo" reply to one question: x, y, z, state, health.
    std::string replies;
    auto ask = [&](float* x, float* z) { return FirstZombieAt(run, replies, x, z); };
    // The zombies join the updating list in the frames after their spawn.
    float firstX = 0.0f, firstZ = 0.0f;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = ask(&firstX, &firstZ);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool moved = false;
    for (int32_t asks = 0; ok && found && asks < 50 && !moved; ++asks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        float x = firstX, z = firstZ;
        if (ask(&x, &z)) moved = std::fabs(x - firstX) + std::fabs(z - firstZ) > 1e-3f;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && found) << output;
    EXPECT_TRUE(moved) << "the zombie stood still\n" << output;
    const char* summary = "[AI] Zombie animation: ";
    const size_t at = output.find(summary);
    ASSERT_NE(at, std::string::npos) << output;
    int32_t poses = -1, bodies = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + at + std::strlen(summary), "%d poses built, at most %d bodies held", &poses,
                          &bodies),
              2)
        << output.substr(at, 80);
    EXPECT_GT(poses, 0);
    EXPECT_GT(bodies, 0) << "the updating zombies take bodies as they play";
}

// The sample crate dropped onto an updating zombie meets its body in the physics world, and the contact
// goes from the AI manager's queue to the zombie's prop-contact rules: a crate that nobody threw or
// holds deals no blow, and the zombie's health, read through "getactivezombieinfo", stays.
TEST_F(ProcessTest, ACrateDroppedOnASampleZombieReachesItsContactRulesAndAnUnthrownCrateDealsNoBlow) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const std::string named = "zombieinfo:";
    float x = 0.0f, y = 0.0f, z = 0.0f, health = -1.0f;
    auto ask = [&]() {
        if (!run.Send("getactivezombieinfo 0\n")) return false;
        for (int32_t tries = 0; tries < 100; ++tries) {
            const size_t at = replies.rfind(named);
            if (at != std::string::npos && replies.find('\n', at) != std::string::npos) {
                const std::string reply = replies.substr(at + named.size());
                replies.clear();
                int32_t state = 0;
                return std::sscanf(reply.c_str(), "%f,%f,%f,%d,%f", &x, &y, &z, &state, &health) == 5;
            }
            if (replies.find("zombie not found") != std::string::npos) {
                replies.clear();
                return false;
            }
            char buffer[256];
            const int32_t got = run.Receive(buffer, sizeof(buffer));
            if (got > 0)
                replies.append(buffer, static_cast<size_t>(got));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = ask();
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const float before = health;
    // The crate (the sample level's first loose crate, by its instance id) is put above the zombie's
    // head again until it lands on the zombie.
    constexpr int32_t CRATE_INSTANCE = 0x8001;
    const char* contact = "[PHYS] First zombie contact with loose_crate: ";
    bool touched = false;
    std::string sentLines;
    for (int32_t drops = 0; ok && found && drops < 20 && !touched; ++drops) {
        char line[128];
        std::snprintf(line, sizeof(line), "setproppos %d %f %f %f\n", CRATE_INSTANCE, x, y + 2.2f, z);
        ok = run.Send(line);
        // The crate falls onto the zombie in well under a second of frames.
        for (int32_t waits = 0; ok && waits < 20 && !touched; ++waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            touched = run.Log().find(contact) != std::string::npos;
        }
        sentLines += line;
        if (!touched) ok = ok && ask();
    }
    const bool read = ok && found && ask();
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found && read) << sentLines << output;
    EXPECT_TRUE(touched) << sentLines << output;
    EXPECT_FLOAT_EQ(before, 100.0f);
    EXPECT_FLOAT_EQ(health, before) << "nobody threw the crate";
}

// Reads an updating zombie's position, state and health through "getactivezombieinfo".
struct tHarnessZombie {
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f, mHealth = -1.0f;
    int32_t mState = -1;      // the low three bits
    int32_t mFullState = -1;  // the state number
};

// Sends the command and waits for its named reply ("<name>:<values>" on one line); the values are
// what follows the name, null when the reply did not come or the failure text came instead.
template <typename tRun>
const char* AwaitNamedReply(const tRun& run, const std::string& command, const std::string& name,
                            std::string* replies, const char* failure = nullptr) {
    const std::string named = name + ":";
    replies->clear();
    if (!run.Send(command)) return nullptr;
    for (int32_t tries = 0; tries < 100; ++tries) {
        const size_t at = replies->rfind(named);
        if (at != std::string::npos && replies->find('\n', at) != std::string::npos)
            return replies->c_str() + at + named.size();
        if (failure != nullptr && replies->find(failure) != std::string::npos) return nullptr;
        char buffer[256];
        const int32_t got = run.Receive(buffer, sizeof(buffer));
        if (got > 0)
            replies->append(buffer, static_cast<size_t>(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// Reads the harness's replies onto the ones so far until the running minigame's "minigame_finished", or
// until the run ends: however long the game's time takes on a busy machine, only the game decides.
template <typename tRun>
bool AwaitMinigameFinished(const tRun& run, std::string* replies) {
    for (bool running = true;;) {
        if (replies->find("minigame_finished") != std::string::npos) return true;
        char buffer[256];
        const int32_t got = run.Receive(buffer, sizeof(buffer));
        if (got > 0) {
            replies->append(buffer, static_cast<size_t>(got));
        } else if (!running) {
            return false;
        } else {
            // One more read after the run has ended takes what it sent last.
            running = run.Running();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

// The spawned sample diva is ordered 5 m across the floor through her logic's order: her logic's pass
// runs her mover, which asks the bosses' finder for a path and then follows its plan or has arrived,
// never with a target that is not a number. A name that is no boss, or a word that is no finite number,
// gets an error and orders nothing.
TEST_F(ProcessTest, TheSampleDivaOrderedAcrossTheFloorAsksTheBossesFinderAndFollowsItsPlan) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleDiva 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleDiva");
    // Her logic runs once her registration has finished and she is shown.
    ok = ok && run.AwaitLog(" (SampleDiva), skeleton slot ");
    std::string replies;
    const char* unknown = ok ? AwaitNamedReply(run, "bossmove Nobody 1 2 3\n", "error", &replies) : nullptr;
    const std::string unknownError = unknown != nullptr ? std::string(unknown, std::strcspn(unknown, "\n")) : "";
    const char* bad = ok ? AwaitNamedReply(run, "bossmove SampleDiva 37 nan 24\n", "error", &replies) : nullptr;
    const std::string badError = bad != nullptr ? std::string(bad, std::strcspn(bad, "\n")) : "";
    ok = ok && run.Send("bossmove SampleDiva 37 6 24\n") && run.AwaitLog("[BOSS] SampleDiva ordered to 37.00 6.00 24.00");
    // Each read-out comes a frame or more after the order; the mover has asked once its step has run.
    const std::string line = "[BOSS] SampleDiva mover: ";
    float target[3] = {};
    int32_t arrived = -1, stuck = -1, points = -1, cursor = -1, requests = 0, searches = 0, runs = 0;
    float stuckFor = 0.0f;
    // Asked again until the mover has asked and her logic has run; a run that ends first answers no more.
    for (int32_t asked = 1; ok && (requests == 0 || runs == 0); ++asked) {
        if (asked > 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ok = run.Send("getbossstate SampleDiva\n") && run.AwaitLog(line, asked);
        const std::string log = run.Log();
        size_t at = log.rfind(line);
        ok = ok && std::sscanf(log.c_str() + at,
                               "[BOSS] SampleDiva mover: target %f %f %f, arrived %d, stuck %d for %f s, plan points "
                               "%d at %d",
                               &target[0], &target[1], &target[2], &arrived, &stuck, &stuckFor, &points, &cursor) == 8;
        const size_t counts = log.find("mover requests ", at);
        ok = ok && counts != std::string::npos &&
             std::sscanf(log.c_str() + counts, "mover requests %d, Bosses finder searches %d, logic runs %d", &requests,
                         &searches, &runs) == 3;
    }
    // The read-out's sight line: the boss's sight and side-clearance tests ran through the physics world.
    int32_t sees = -2;
    float left = -2.0f, right = -2.0f;
    ok = ok && run.AwaitLog("[BOSS] SampleDiva sight: ");
    if (ok) {
        const std::string log = run.Log();
        const size_t at = log.rfind("[BOSS] SampleDiva sight: ");
        ok = at != std::string::npos &&
             std::sscanf(log.c_str() + at, "[BOSS] SampleDiva sight: sees player %d, side clearance %f %f", &sees,
                         &left, &right) == 3;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(sees == 0 || sees == 1) << "a local player is there to be seen or not: " << output;
    EXPECT_GE(left, 0.0f) << output;
    EXPECT_LE(left, 2.0f) << output;
    EXPECT_GE(right, 0.0f) << output;
    EXPECT_LE(right, 2.0f) << output;
    EXPECT_EQ(unknownError, "boss not found");
    EXPECT_EQ(badError, "bad arguments");
    EXPECT_EQ(output.find("[BOSS] SampleDiva ordered to 37.00 nan"), std::string::npos) << output;
    for (float v : target) EXPECT_TRUE(std::isfinite(v)) << output;
    EXPECT_FLOAT_EQ(target[0], 37.0f);
    EXPECT_FLOAT_EQ(target[2], 24.0f);
    EXPECT_GE(runs, 1) << output;
    EXPECT_GE(requests, 1) << output;
    EXPECT_GE(searches, requests) << output;
    EXPECT_TRUE(arrived == 1 || points > 0) << output;
}

// Starts the minigame of the type in the running sample level through the harness and waits for its
// finish: whether it finished. The commands given are sent once it has started.
template <typename tRun>
bool PlayMinigame(tRun& run, int32_t type, std::string* replies, const std::string& once = "") {
    const bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const std::string start = "startminigame " + std::to_string(type) + "\n";
    bool started = ok && AwaitNamedReply(run, start, "minigame_started", replies) != nullptr;
    started = started && (once.empty() || run.Send(once));
    return started && AwaitMinigameFinished(run, replies) && run.AwaitLog("[Minigame] " + std::to_string(type) + " finished");
}

// Each line stands in the output after the one before it.
void ExpectInOrder(const std::string& output, std::initializer_list<const char*> lines) {
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
}

template <typename tRun>
bool AskZombie(const tRun& run, int32_t index, tHarnessZombie* zombie) {
    std::string replies;
    const char* values = AwaitNamedReply(run, "getactivezombieinfo " + std::to_string(index) + "\n", "zombieinfo",
                                         &replies, "zombie not found");
    return values != nullptr && std::sscanf(values, "%f,%f,%f,%d,%f,%d", &zombie->mX, &zombie->mY, &zombie->mZ,
                                            &zombie->mState, &zombie->mHealth, &zombie->mFullState) == 6;
}

// Sends the commands in turn until the check holds (a zombie walks; a throw may miss it, and a zombie
// that is busy reacting to a blow takes no other).
template <typename tRun, typename tCheck>
bool SendInTurnUntil(const tRun& run, std::initializer_list<std::string> commands, tCheck check) {
    for (int32_t sends = 0; sends < 10; ++sends) {
        for (const std::string& command : commands) {
            if (!run.Send(command)) return false;
            for (int32_t waits = 0; waits < 10; ++waits) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (check()) return true;
            }
        }
    }
    return false;
}

template <typename tRun, typename tCheck>
bool SendUntil(const tRun& run, const std::string& command, tCheck check) {
    return SendInTurnUntil(run, {command}, check);
}

template <typename tRun>
bool SendUntilLogged(const tRun& run, const std::string& command, const std::string& text) {
    return SendUntil(run, command, [&run, &text]() { return run.Log().find(text) != std::string::npos; });
}

// A knock-down blow built by the test interpreter for one sample zombie goes through the AI manager's
// hit path and the zombie enters its taking-damage state from its core cycle, playing the knock-down
// the combat manager chose; lying on its back it gets up (squirming first when the player is near) and
// goes back to its core cycle. A knock-down that kills falls from its damage state as a ragdoll, which
// settles on the sample floor and leaves the body in its dead state.
TEST_F(ProcessTest, AKnockDownBlowThroughTheInterpreterPutsASampleZombieInItsDamageState) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool hit = found && SendUntilLogged(run, "knockdownzombie 0\n", "takes damage: reaction");
    // The full states the zombie passes through, each once in a row.
    std::vector<int32_t> states;
    auto seen = [&states](int32_t state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    auto standing = [&states]() {
        return !states.empty() && (states.back() == 0 || states.back() == 1 || states.back() == 12);
    };
    for (int32_t asks = 0; hit && asks < 400 && !(seen(10) && standing()); ++asks) {
        tHarnessZombie now;
        if (AskZombie(run, 0, &now) && (states.empty() || states.back() != now.mFullState))
            states.push_back(now.mFullState);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string sequence;
    for (int32_t state : states) sequence += std::to_string(state) + " ";
    // The killing blow on another zombie: taking damage (5), the ragdoll (2), then dead (6).
    std::vector<int32_t> deathStates;
    auto noteDeath = [&run, &deathStates]() {
        tHarnessZombie now;
        if (!AskZombie(run, 1, &now)) return;
        if (deathStates.empty() || deathStates.back() != now.mFullState) deathStates.push_back(now.mFullState);
    };
    auto deathSeen = [&deathStates](int32_t state) {
        return std::find(deathStates.begin(), deathStates.end(), state) != deathStates.end();
    };
    const bool killed = hit && SendUntil(run, "knockdownzombie 1 1000\n", [&]() {
                            noteDeath();
                            return deathSeen(5) || deathSeen(2) || deathSeen(6);
                        });
    for (int32_t asks = 0; killed && asks < 600 && !(deathSeen(2) && deathStates.back() == 6); ++asks) {
        noteDeath();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string deathSequence;
    for (int32_t state : deathStates) deathSequence += std::to_string(state) + " ";
    char knockDown[64];
    std::snprintf(knockDown, sizeof(knockDown), "takes damage: reaction %08x",
                  HashName("zombie_hit_knocked2ground"));
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(hit) << output;
    EXPECT_NE(output.find(knockDown), std::string::npos) << output;
    // Taking damage (5), then getting up (10), then idle, chasing or wandering.
    const auto damage = std::find(states.begin(), states.end(), 5);
    EXPECT_TRUE(damage != states.end() || (!states.empty() && (states.front() == 10 || states.front() == 13)))
        << sequence;
    EXPECT_TRUE(seen(10)) << sequence;
    EXPECT_TRUE(standing()) << sequence;
    ASSERT_TRUE(killed) << output;
    EXPECT_TRUE(deathSeen(2)) << deathSequence;
    EXPECT_EQ(deathStates.front(), 5) << deathSequence;
    EXPECT_EQ(deathStates.back(), 6) << deathSequence;
}

// The same blow on a sample zombie shows on every machine: with the broadcast log on, the hit's
// effects go out from the AV manager once the damage event's handler hands the blow over.
TEST_F(ProcessTest, AKnockDownBlowOnASampleZombieSendsItsHitEffectsFromTheAVManager) {
    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nsetparam online_enable_logging true\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string effects = "OUT: PlayHighLevelEffects";
    const bool sent = found && SendUntilLogged(run, "knockdownzombie 0\n", effects);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(sent) << output;
    const size_t at = output.find(effects);
    const std::string line = output.substr(at, output.find('\n', at) - at);
    EXPECT_NE(line.find("avreactions.cpp"), std::string::npos) << line;
    // The damage event went out first, from the hit path.
    const size_t damage = output.find("OUT: ZombieTakingDamage");
    EXPECT_LT(damage, at) << output;
}

// The local player throws a prop at the updating zombies: the throw goes out as a throw's release
// sends it, its receiver launches the prop, and the contact goes through the AI manager's queue to the
// thrown-prop rule. The crate's item gives no thrown damage (no throw damage, no weapon data), so the
// zombies keep their health; the barrel is a weapon and deals at least its 25. The zombies crowd, so
// the health is summed over the updating ones. A zombie that reacted to a blow takes no other until
// its reaction is played, so each prop has a run, and a test, of its own.
struct tThrowCase {
    const char* mCommand;
    const char* mProp;
    const char* mContact;
    bool mHurts;
};
void PrintTo(const tThrowCase& c, std::ostream* out) { *out << c.mProp; }
class ThrownPropTest : public ProcessTest, public ::testing::WithParamInterface<tThrowCase> {};

TEST_P(ThrownPropTest, APropThrownByTheLocalPlayerAtSampleZombiesReachesTheThrownPropRule) {
    const tThrowCase& c = GetParam();
    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    // The zombies that update (those near the player) are read by their index.
    int32_t updating = 0;
    auto totalHealth = [&run, &updating](float* total) {
        *total = 0.0f;
        for (int32_t index = 0; index < updating; ++index) {
            tHarnessZombie zombie;
            if (!AskZombie(run, index, &zombie)) return false;
            *total += zombie.mHealth;
        }
        return updating > 0;
    };
    float before = 0.0f, after = 0.0f;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        tHarnessZombie zombie;
        for (updating = 0; updating < 4 && AskZombie(run, updating, &zombie);) ++updating;
        found = totalHealth(&before);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string contact = std::string("[PHYS] Thrown ") + c.mProp + " meets zombie ";
    bool met = found && SendUntilLogged(run, c.mCommand, contact);
    bool read = false;
    if (c.mHurts) {
        read = met && SendUntil(run, c.mCommand, [&]() { return totalHealth(&after) && after < before; });
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        read = met && totalHealth(&after);
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(met && read) << output;
    // The prop's first contact (the zombie named by its record index).
    const size_t at = output.find(contact);
    const size_t colon = output.find(':', at);
    EXPECT_EQ(output.substr(colon, output.find('\n', at) - colon), c.mContact);
    EXPECT_FLOAT_EQ(before, 100.0f * static_cast<float>(updating));
    // The taking-damage event carries the new health in a packed form, to within a tenth.
    if (c.mHurts)
        EXPECT_LE(after, before - 25.0f + 0.1f);
    else
        EXPECT_FLOAT_EQ(after, before) << "the crate deals no thrown damage";
}

INSTANTIATE_TEST_SUITE_P(
    Props, ThrownPropTest,
    ::testing::Values(tThrowCase{"throwprop 32769 0\n", "loose_crate", ": thrown damage 0.0, by the local player 1", false},
                      tThrowCase{"throwprop SampleBarrel 0\n", "MenuBarrel", ": thrown damage 25.0, by the local player 1",
                                 true}),
    [](const ::testing::TestParamInfo<tThrowCase>& info) { return std::string(info.param.mHurts ? "barrel" : "crate"); });

// The sample crate thrown at a sample zombie is tracked from its throw; once it has lain at rest for
// half a second the tracker lets it go, with nothing else left tracked.
TEST_F(ProcessTest, AThrownSampleCrateIsTrackedUntilItComesToRest) {
    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const bool met = ok && SendUntilLogged(run, "throwprop 32769 0\n", "[PHYS] Thrown loose_crate meets zombie ");
    const bool released = met && run.AwaitLog("[PROPS] Tracked prop loose_crate released after ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(met) << output;
    ASSERT_TRUE(released) << output;
    const size_t at = output.find("[PROPS] Tracked prop loose_crate released after ");
    float seconds = 0.0f;
    int32_t left = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + at, "[PROPS] Tracked prop loose_crate released after %f s, %d still tracked",
                          &seconds, &left),
              2)
        << output;
    EXPECT_GE(seconds, 0.5f) << "at rest half a second at least";
    EXPECT_EQ(left, 0);
}

// The sample level's updating zombies live their ordinary cycle: read through "getactivezombieinfo"
// (the full state number), they idle and, once an idle loop has played, wander.
TEST_F(ProcessTest, TheSampleLevelsZombiesIdleAndWander) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    bool idled = false, wandered = false;
    std::string seen;
    for (int32_t asks = 0; ok && asks < 120 && !(idled && wandered); ++asks) {
        tHarnessZombie zombie;
        for (int32_t index = 0; index < 4 && AskZombie(run, index, &zombie); ++index) {
            idled = idled || zombie.mFullState == 0;         // IDLE
            wandered = wandered || zombie.mFullState == 12;  // WANDER
            seen += std::to_string(zombie.mFullState) + ',';
        }
        seen += ' ';
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(idled) << seen;
    EXPECT_TRUE(wandered) << seen;
}

// Meat made beside an updating sample zombie joins the zombie events manager's attraction list with
// the meat's values, and the zombie takes it as a target; thrown at the zombie it stays listed and
// drawing. Then the running level's population snapshot goes out through the AI manager's sectioned
// stream and comes back with the same pools.
TEST_F(ProcessTest, ThrownMeatDrawsASampleZombieAndThePopulationSnapshotRoundTrips) {
    cHarnessRun run(*this, 1000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char spawn[160];
    std::snprintf(spawn, sizeof(spawn), "spawnprop HunkOfMeat %f %f %f\n", zombie.mX + 1.0f, zombie.mY + 1.0f,
                  zombie.mZ);
    const std::string listed =
        "[AI] Zombie attraction: HunkOfMeat listed 1, kind 1, radius squared 56.25, maximum 3, drawing ";
    ok = found && run.Send(spawn) && SendUntilLogged(run, "getzombieattraction HunkOfMeat\n", listed);
    ok = ok && SendUntilLogged(run, "throwprop HunkOfMeat 0\n", "[PHYS] Thrown HunkOfMeat meets zombie ");
    ok = ok && run.Send("getzombieattraction HunkOfMeat\n") && run.AwaitLog(listed, 2);
    const std::string snapshot = "[AI] Zombie population snapshot: ";
    ok = ok && run.Send("zombiesnapshot\n") && run.AwaitLog(snapshot);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const size_t drawing = output.rfind(listed);
    EXPECT_GE(std::atoi(output.c_str() + drawing + listed.size()), 1) << output;
    const size_t at = output.find(snapshot);
    const std::string line = output.substr(at, output.find('\n', at) - at);
    EXPECT_NE(line.find(" written 1, read "), std::string::npos) << output;
    EXPECT_NE(line.find(" back 1, "), std::string::npos) << output;
    EXPECT_NE(line.find(", same 1"), std::string::npos) << line;
}

// The local player takes the sample van's driver's seat and the van is sent at an updating zombie:
// its body's contact with the zombie reaches the vehicle rule, and the zombie loses health. The sample
// van's model has no chassis box, so its body is the prop's own: the driving model has nothing to drive.
TEST_F(ProcessTest, TheSampleVanDrivenIntoASampleZombieHurtsIt) {
    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const float before = zombie.mHealth;
    const bool hit =
        found && SendUntilLogged(run, "drivevehicle SampleVan 0\n", "[PHYS] First zombie contact with MenuVan");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The camera follows the van once the player drives it, and the updating zombies are listed anew
    // around the view: the hurt zombie is the one of them with the least health.
    bool read = false;
    float least = before;
    tHarnessZombie after;
    for (int32_t index = 0; hit && index < 8 && AskZombie(run, index, &after); ++index) {
        read = true;
        least = std::min(least, after.mHealth);
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    EXPECT_TRUE(hit && read) << output;
    // A vehicle's blow is at least its item's base damage of 57.
    EXPECT_FLOAT_EQ(before, 100.0f);
    EXPECT_LE(least, before - 57.0f) << output;
}

// The scene runs the player zombie meter in each frame of its full update, the main-menu scene too, and
// its player interface in each frame the scene's objects update.
TEST_F(ProcessTest, TheRunningSceneUpdatesThePlayerZombieMeterInEachOfItsFrames) {
    std::string output;
    // The main-menu level's load comes before the scene's full update; on a busy machine it takes
    // several times the frames it takes on an idle one.
    ASSERT_EQ(RunGame("", "--headless --frames=900", &output), 0) << output;
    const char* summary = "[AI] Player zombie meter: ";
    const size_t at = output.find(summary);
    ASSERT_NE(at, std::string::npos) << output;
    int32_t updates = -1;
    uint32_t frames = 0;
    ASSERT_EQ(
        std::sscanf(output.c_str() + at + std::strlen(summary), "%d updates in %u scene frames", &updates, &frames), 2)
        << output.substr(at, 80);
    EXPECT_GT(updates, 0) << "the level was not loaded in time";
    EXPECT_EQ(static_cast<uint32_t>(updates), frames);
    // The scene's player interface, its second object, reads the pads in the front end's update of the
    // scene's objects, which runs before the game scene's own update.
    const size_t input = output.find("Player interface: updated ");
    ASSERT_NE(input, std::string::npos) << output;
    int32_t inputUpdates = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + input, "Player interface: updated %d times", &inputUpdates), 1);
    EXPECT_GT(inputUpdates, 0);
    EXPECT_LE(inputUpdates, 900);
}

// Entering the front end puts the camera director on the main-menu camera; the scene's ragdoll factory
// reads the nine sample ragdolls through the file stream reader; and a grapple of the local player,
// started through the interpreter, takes a button sequence whose step sends the HUD its first record:
// waiting (phase 1) in the stick phase (step 0) with all ten presses to go. The player's move stick,
// thrown from side to side ("playerstick"), completes the stick phase, and the combination's first
// button, tapped ("tapaction"), is taken as correct (phase 2, step 1).
TEST_F(ProcessTest, TheFrontEndTakesTheMainMenuCameraRagdollsComeThroughTheReaderAndAGrappleReachesItsButtonStep) {
    cHarnessRun run(*this, 2400);
    const std::string camera = "[CAMERA] Camera director: mode 28 \"MainMenuCam\", previous mode ";
    const std::string ragdolls = "[PHYSICS] Ragdoll factory: 9 of 9 files read through the file stream reader, ";
    const std::string record = "[AI] Grapple button record: ";
    bool ok = run.AwaitLog(camera) && run.AwaitLog(ragdolls);
    ok = ok && run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
         run.Send("connect\n");
    // The spawned zombies join the updating list in the frames after their spawn, and the escape
    // starts with the grapple's first step: each is asked until it is there.
    const bool grappled = ok && SendUntilLogged(run, "grappleplayer 0\n", "[ACTOR] Player grappled: state ");
    const bool started =
        grappled && SendUntilLogged(run, "startgrapplesequence 3\n", "[AI] Grapple sequence started: kind 3, ");
    const bool shown = started && run.AwaitLog(record);
    int32_t phase = -1, group = -1, combination = -1, step = -1, presses = -1;
    const std::string first = run.Log();
    const size_t at = first.find(record);
    const bool read = shown && std::sscanf(first.c_str() + at + record.size(),
                                           "phase %d, group %d, combination %d, step %d, presses %d", &phase, &group,
                                           &combination, &step, &presses) == 5;
    // Each throw of the stick against its last direction is one press; ten inside the phase's 2.0 s.
    const std::string held = "[PlayerAI] Player 0 move stick held at ";
    const std::string awaiting = ", step 1, presses 0";
    bool thrown = read;
    for (int32_t throws = 0; thrown && throws < 40 && run.Log().find(awaiting) == std::string::npos; ++throws)
        thrown =
            run.Send(throws % 2 ? "playerstick 0 -1 0 1\n" : "playerstick 0 1 0 1\n") && run.AwaitLog(held, throws + 1);
    const bool waiting = read && run.Log().find(awaiting) != std::string::npos;
    // The first buttons of the two-button combinations 5 to 10.
    const int32_t firstButtons[] = {48, 48, 48, 46, 46, 49};
    const std::string correct = "phase 2, group 4, combination " + std::to_string(combination) + ", step 1";
    const bool pressed =
        waiting && combination >= 5 && combination <= 10 && run.Send("playerstick 0 0 0 0\n") &&
        SendUntilLogged(run, "tapaction 0 " + std::to_string(firstButtons[combination - 5]) + " 1\n", correct);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(output.find("Ragdoll file "), std::string::npos) << output;
    ASSERT_TRUE(grappled) << output;
    ASSERT_TRUE(started) << output;
    ASSERT_TRUE(shown) << output;
    ASSERT_TRUE(read) << output.substr(output.find(record), 120);
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(group, 4);
    EXPECT_GE(combination, 5) << "a kind-3 sequence takes a two-button combination";
    EXPECT_LE(combination, 10);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(presses, 10);
    ASSERT_TRUE(waiting) << output.substr(output.find(record));
    // The stick phase ends (phase 2 of step 0), then the first button is awaited with the same
    // combination (phase 1 of step 1).
    const std::string combined = "group 4, combination " + std::to_string(combination);
    EXPECT_NE(output.find("phase 2, " + combined + ", step 0"), std::string::npos)
        << output.substr(output.find(record));
    EXPECT_NE(output.find("phase 1, " + combined + awaiting), std::string::npos) << output.substr(output.find(record));
    EXPECT_TRUE(pressed) << output.substr(output.find(record));
}

// The main menu's level load resolves its zombie sets, tuning and pre-posed idles from the sample data:
// five sets (two of zombies, the soldiers', the mercenary's and the looter's), the menu's own tuning and
// the four distinct idles of their animation sets.
TEST_F(ProcessTest, TheSampleLevelLoadsItsZombieSetsTuningAndIdles) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=600", &output), 0) << output;
    const char* summary = "[AI] Zombie sets: ";
    const size_t at = output.find(summary);
    ASSERT_NE(at, std::string::npos) << output;
    int32_t sets = -1, idles = -1;
    char tuning[64] = {};
    ASSERT_EQ(std::sscanf(output.c_str() + at + std::strlen(summary), "%d sets, level tuning %63[^,], %d pre-posed",
                          &sets, tuning, &idles),
              3)
        << output.substr(at, 100);
    EXPECT_EQ(sets, 5);
    EXPECT_STREQ(tuning, "SampleMenuZombieTuning");
    EXPECT_EQ(idles, 4);
}

// The main menu's level chooses its zombie sets by its load set and the game time, reads the four sets
// its spawns make from the sample zombie archive before its load goes on, and spawns its zombies of them.
TEST_F(ProcessTest, TheMainMenuLevelReadsItsZombieSetsFromTheSampleArchiveBeforeItsLoadGoesOn) {
    bool found = false;
    const std::string output = RunUntilLogged(LEVEL_ZOMBIES_LINE, &found);
    ASSERT_TRUE(found) << output;
    const std::vector<std::string> ordered = {
        "Loading zombie set for level MAIN_MENU and game time ",
        "found entry SampleAllDay (0, 86400)",
        "cZombieRenderer::FlushZombieSetLoading():\tzombie_fat\tzombie_skinny\tlooter\tmercenary",
        "Before loading zombies: ",
        "Zombie set 0 (\"zombie_fat\") loaded, ",
        "Zombie set 23 (\"mercenary\") loaded, ",
        "Zombie renderer initialized. Left in zombie heap ",
        "Zombie renderer: loading complete, ",
        "[LOAD] <Remaining cLevel::LevelLoadStep1>",
        LEVEL_ZOMBIES_LINE,
    };
    size_t at = 0;
    for (const std::string& line : ordered) {
        const size_t next = output.find(line, at);
        ASSERT_NE(next, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = next;
    }
    for (const char* set : {"Zombie set 2 (\"zombie_skinny\") loaded", "Zombie set 22 (\"looter\") loaded",
                            "Zombie Vocal Manager: Setting Talent to Default: looter.",
                            "Zombie Vocal Manager: Setting Talent to Default: mercenary."})
        EXPECT_NE(output.find(set), std::string::npos) << set << "\n" << output;
    EXPECT_EQ(output.find("deferring a zombie set"), std::string::npos) << output;
    EXPECT_EQ(output.find("is not loaded: "), std::string::npos) << output;
}

// The main view's draw runs the zombie pass: the sample zombies in view are ranked by their screen size
// and drawn through their sets' detail-level models, the six far ones at level 2; one moved up close
// to the camera comes to level 1 and, within the shadow radius, casts into a cascade.
TEST_F(ProcessTest, TheMainViewDrawsTheSampleZombiesThroughTheirSetsDetailLevelsAndTheNearOneCastsAShadow) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const std::string far = "Zombie renderer: main view LOD1 0, LOD2 6, LOD3 0 of 6 listed\n";
    const bool drawnFar = ok && run.AwaitLog(far);
    // The first updating zombie is moved in front of the camera until the pass draws it near.
    const std::string near = "Zombie renderer: main view LOD1 1, LOD2 5, LOD3 0 of 6 listed\n";
    const std::string casting = "Zombie render pass: Zombies Rendered CSM";
    bool moved = false;
    for (int32_t asks = 0; drawnFar && asks < 200 && !moved; ++asks) {
        if (!run.Send("setactivezombiepos 0 0.3 0.023 0.5\n")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string log = run.Log();
        moved = log.find(near) != std::string::npos && log.find(casting) != std::string::npos;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(drawnFar) << output;
    EXPECT_TRUE(moved) << output;
    // The pass starts once the sets are in, and draws every listed zombie with its set's model.
    const size_t initialized = output.find("Zombie renderer initialized. Left in zombie heap ");
    ASSERT_NE(initialized, std::string::npos) << output;
    EXPECT_LT(initialized, output.find(far)) << output;
    EXPECT_NE(output.find("Zombie renderer: 6 zombies drawn\n"), std::string::npos) << output;
    // Some cascade counts the near zombie alone; the room's two stand within the shadow radius too, so
    // a cascade counts at most those three; the far ones, beyond 35 units, cast none.
    const size_t line = output.rfind(casting);
    ASSERT_NE(line, std::string::npos) << output;
    const std::string counts = output.substr(line, output.find('\n', line) - line);
    bool alone = false;
    int32_t most = 0;
    for (size_t at = counts.find("CSM"); at != std::string::npos; at = counts.find("CSM", at + 1)) {
        const int32_t casters = std::atoi(counts.c_str() + at + std::strlen("CSM0 "));
        alone = alone || casters == 1;
        most = std::max(most, casters);
    }
    EXPECT_TRUE(alone) << counts;
    EXPECT_LE(most, 3) << counts;
}

// The sample level's far zombies go out through their level's bulk renderer: the six at level 2 in
// one skinned-instance draw a frame, which the frame dump shows as one bulk block of that level; the
// sprite sheet is made beside the levels' renderers.
TEST_F(ProcessTest, TheSampleZombiesGoOutInOneBulkBlockOfTheirLevelInsteadOfOneDrawAZombie) {
    cHarnessRun run(*this, 900);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const std::string batched = "Zombie renderer: main view batched LOD1 0, LOD2 6, LOD3 0 (";
    ok = ok && run.AwaitLog(batched);
    const std::string folder = mFolder.File("dump");
    std::filesystem::create_directories(folder);
    std::string replies;
    const bool dumped = ok && AwaitNamedReply(run, "dumpframe " + folder + "\n", "framedump", &replies) &&
                        run.AwaitLog("Dump complete.");
    std::string dump;
    if (dumped) {
        std::stringstream text;
        text << std::ifstream(folder + "/renderframedump_000.txt").rdbuf();
        dump = text.str();
    }
    // The bulk blocks of the frame by their level: the marker's argument is 1 | level << 8.
    int32_t levelTwoBlocks = 0, otherZombieBlocks = 0;
    for (size_t at = dump.find("START_BULK_RENDERING"); at != std::string::npos;
         at = dump.find("START_BULK_RENDERING", at + 1)) {
        const std::string line = dump.substr(at, dump.find('\n', at) - at);
        const size_t space = line.rfind(' ');
        const unsigned long argument = std::strtoul(line.c_str() + space + 1, nullptr, 16);
        if (argument == 0x201ul) ++levelTwoBlocks;
        if (argument == 0x101ul || argument == 0x301ul) ++otherZombieBlocks;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(dumped) << replies << output;
    EXPECT_NE(output.find("Zombie renderer: 6 zombies drawn\n"), std::string::npos) << output;
    EXPECT_EQ(levelTwoBlocks, 1) << dump.substr(0, 4000);
    // The room's two, within the shadow radius, cast in one block; the far ones cast none.
    EXPECT_EQ(otherZombieBlocks, 1) << "the far zombies cast no shadow and no level but 2 draws";
    // The sets' sprite sheet is made with the renderer (four cells outside the arena); the selection
    // keeps every sample zombie a model, so no frame renders the sheet or draws a sprite.
    const size_t sheet =
        output.find("Zombie sprites: a sheet of 4 cells of 16 x 64 on render target 0, room for 650 sprites");
    EXPECT_NE(sheet, std::string::npos) << output;
    EXPECT_LT(sheet, output.find(batched)) << output;
    EXPECT_EQ(output.find("sprites drawn as one triangle list"), std::string::npos) << output;
}

// The sample level's zombie sets that the variations file names draw their batches through their own
// remaps: the textures with alternatives marked at each level, as many variations as the group gives.
TEST_F(ProcessTest, TheSampleLevelsZombieBatchesMarkTheTexturesTheVariationsFileNames) {
    cHarnessRun run(*this, 900);
    const bool drawn = run.AwaitLog("Zombie renderer: main view batched LOD1 ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(drawn) << output;
    const char* const lines[] = {
        "Zombie renderer: set 0 (\"zombie_fat\") level 1 draws 2 marked textures by 4 variations\n",
        "Zombie renderer: set 0 (\"zombie_fat\") level 2 draws 2 marked textures by 4 variations\n",
        "Zombie renderer: set 0 (\"zombie_fat\") level 3 draws 2 marked textures by 3 variations\n",
        "Zombie renderer: set 2 (\"zombie_skinny\") level 1 draws 1 marked textures by 4 variations\n",
        "Zombie renderer: set 2 (\"zombie_skinny\") level 3 draws 2 marked textures by 3 variations\n",
    };
    for (const char* line : lines) EXPECT_NE(output.find(line), std::string::npos) << line << output;
}

// The sample sets' alternatives load with the level's sets, after the variation map was made: each set
// takes them from its own texture set, and the level-2 batch of the sample zombies re-binds a marked
// slot to one of them for the east fat zombie, which the mission spawns with variation 2.
TEST_F(ProcessTest, TheSampleZombiesBatchDrawsAVariationsAlternativeTexture) {
    cHarnessRun run(*this, 900);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const std::string batched = "Zombie renderer: main view batched LOD1 0, LOD2 6, LOD3 0 (";
    ok = ok && run.AwaitLog(batched);
    // The counts are logged when they change: a dump whose frame came after another count line shows
    // other batches (a zombie walked to another level, or was drawn singly), and is taken again.
    std::string replies;
    std::string dump;
    bool dumped = false;
    for (int32_t attempt = 1; ok && !dumped && attempt <= 4; ++attempt) {
        const std::string folder = mFolder.File("dump" + std::to_string(attempt));
        std::filesystem::create_directories(folder);
        if (!AwaitNamedReply(run, "dumpframe " + folder + "\n", "framedump", &replies) ||
            !run.AwaitLog("Dump complete.", attempt))
            break;
        const std::string log = run.Log();
        size_t complete = std::string::npos;
        for (int32_t n = 0; n < attempt; ++n) complete = log.find("Dump complete.", complete + 1);
        const size_t counts = log.rfind("Zombie renderer: main view batched ", complete);
        if (counts == std::string::npos || log.compare(counts, batched.size(), batched) != 0) continue;
        std::stringstream text;
        text << std::ifstream(folder + "/renderframedump_000.txt").rdbuf();
        dump = text.str();
        dumped = true;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(dumped) << replies << output;
    // The handles the sets' level-1-and-2 groups took (levels 1 and 2 share one texture set).
    std::set<unsigned> alternatives;
    const std::string taken = "Zombie variations: set ";
    for (size_t at = output.find(taken); at != std::string::npos; at = output.find(taken, at + 1)) {
        const std::string line = output.substr(at, output.find('\n', at) - at);
        if (line.find(" level 1 takes ") == std::string::npos) continue;
        std::istringstream handles(line.substr(line.find("(textures") + std::strlen("(textures")));
        for (int32_t handle = 0; handles >> handle;)
            if (handle >= 0) alternatives.insert(static_cast<unsigned>(handle));
    }
    EXPECT_NE(output.find("Zombie variations: set 0 (\"zombie_fat\") level 1 takes 6 alternatives from "
                          "\"zombie_fat_2.tex\""),
              std::string::npos)
        << output;
    ASSERT_FALSE(alternatives.empty()) << output;
    // The textures bound in the level-2 bulk block (the marker's argument is 1 | level << 8).
    const size_t block = dump.find("START_BULK_RENDERING              (0x");
    std::set<unsigned> bound;
    for (size_t at = block; at != std::string::npos; at = dump.find("START_BULK_RENDERING", at + 1)) {
        const std::string line = dump.substr(at, dump.find('\n', at) - at);
        if (std::strtoul(line.c_str() + line.rfind(' ') + 1, nullptr, 16) != 0x201ul) continue;
        const size_t end = std::min(dump.find("\nLayer ", at), dump.size());
        const std::string texture = "SET_TEXTURE                       (0x0c) 0x";
        for (size_t t = dump.find(texture, at); t < end; t = dump.find(texture, t + 1))
            bound.insert(static_cast<unsigned>(std::strtoul(dump.c_str() + t + texture.size(), nullptr, 16) >> 8) &
                         0xFFFFu);
    }
    std::string boundText;
    for (unsigned handle : bound) boundText += " " + std::to_string(handle);
    bool alternativeBound = false;
    for (unsigned handle : bound) alternativeBound = alternativeBound || alternatives.count(handle) > 0;
    EXPECT_TRUE(alternativeBound) << "bound:" << boundText << "\n" << output;
}

// The sample level's zombie manager runs the per-frame update in its frames over the zombies of its
// spawn points; every zombie it updates holds an update info from the pool.
TEST_F(ProcessTest, TheSampleLevelRunsTheZombiesPerFrameUpdate) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=600", &output), 0) << output;
    const char* summary = "[AI] Zombie update: ";
    const size_t at = output.find(summary);
    ASSERT_NE(at, std::string::npos) << "the level was not loaded in time\n" << output;
    int32_t frames = -1, most = -1, without = -1, infos = -1, records = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + at + std::strlen(summary),
                          "%d frames, at most %d updating, %d updating without an update info, %d and %d", &frames,
                          &most, &without, &infos, &records),
              5)
        << output.substr(at, 120);
    EXPECT_GT(frames, 0);
    EXPECT_GT(most, 0) << "the zombies of the sample spawn points update";
    EXPECT_EQ(without, 0);
    // The updating zombies of the last frame hold their update infos, and no more are out.
    EXPECT_GT(infos, 0);
    EXPECT_LE(infos, most);
    EXPECT_GT(records, 0);
    // The stepping's passes ran; the sample's few zombies make each too small to be worth a hand-off (a
    // pass of fewer than eight items never is, and no pass has more items than zombies), so the main
    // thread ran them.
    const char* stepping = "[AI] Zombie stepping: ";
    const size_t steppingAt = output.find(stepping);
    ASSERT_NE(steppingAt, std::string::npos) << output;
    int32_t threaded = -1, onMain = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + steppingAt + std::strlen(stepping),
                          "%d passes on the job threads, %d on the main thread", &threaded, &onMain),
              2)
        << output.substr(steppingAt, 100);
    EXPECT_GT(threaded + onMain, 0) << output.substr(steppingAt, 100);
    constexpr int32_t FEWEST_HANDED_OFF = 8;
    if (most < FEWEST_HANDED_OFF) {
        EXPECT_EQ(threaded, 0) << output.substr(steppingAt, 100);
    }
}

int32_t gAsyncLoadUpdates = 0;
void CountAsyncLoadUpdates(const char* name) {
    if (std::strcmp(name, "UpdateAsyncLoadManager") == 0) ++gAsyncLoadUpdates;
}

// The render assets' loader moves on in every frame of the main loop, not only while the game waits.
TEST_F(ProcessTest, TheAsyncLoadManagerRunsEveryFrame) {
    tAssertHook savedHandler = gAssertHandler;
    gAsyncLoadUpdates = 0;
    gServiceCallHook = CountAsyncLoadUpdates;
    window::SelectDriver(window::eDriver::Headless);
    window::SetCloseAfterFrames(6);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    gServiceCallHook = nullptr;
    gAssertHandler = savedHandler;
    EXPECT_GE(gAsyncLoadUpdates, 6);
    // The process would end here; the tests after this one in the same process expect no game object.
    cGame::Destroy();
    ResetConfiguration();
}

// The options are told on request, and nothing of the game starts.
TEST_F(ProcessTest, HelpPrintsTheOptionsAndExits) {
    std::string output;
    EXPECT_EQ(RunGame("", "--help", &output), 0) << output;
    for (const char* option :
         {"--headless", "--graphics=gl|null", "EGL", "--audio=sdl|null", "--frames=N", "--harness-port=N", "--level-frame=DIR", "--help"})
        EXPECT_NE(output.find(option), std::string::npos) << option << "\n" << output;
    EXPECT_EQ(output.find("WinMain"), std::string::npos) << output;
    EXPECT_EQ(output.find("Graphics device"), std::string::npos) << output;
}

// The main menu's load over the sample data, on either device, makes no memory-lifetime report: what the
// platform's services and the graphics driver allocate on their own threads is theirs, not a block of
// the game's regions freed while another region is current. The level behind the main menu places its
// zones' bodies and streams its props in within about 70 frames; 400 frames on the null device and 200 on
// the software rasteriser leave room for a busy machine, where every drawn frame of the rasteriser (the
// sky, the environment map's faces and the mirror's reflection among them) is slow. One whole load a
// test, each with the longest limit.
class MainMenuLoadTest : public ProcessTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainMenuLoadTest, TheMainMenuLoadOverTheSampleDataMakesNoMemoryNannyReport) {
    testsupport::SetTestSeconds(testsupport::MAX_TEST_SECONDS);
    std::string output;
    ASSERT_EQ(RunGame("env GALLIUM_DRIVER=llvmpipe", GetParam(), &output), 0) << output;
    if (output.find("OpenGL could not start") != std::string::npos) return;
    EXPECT_NE(output.find("[LOAD] zone 2: 2 static bodies"), std::string::npos) << "no zone was placed\n" << output;
    EXPECT_NE(output.find("cZone: barrel_01 of zone 2 streamed in"), std::string::npos)
        << "the props did not stream in\n"
        << output;
    ExpectNoAssertionReported(output);
}

INSTANTIATE_TEST_SUITE_P(Devices, MainMenuLoadTest,
                         ::testing::Values("--headless --frames=400", "--headless --graphics=gl --frames=200"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "null" : "gl");
                         });

// ---- The level frame ----
//
// The game's own run over the sample data with --level-frame: the hour fixed, a fixed clock step, the
// zones' objects read and made as they are asked for, the wait for the main-menu level's load and idle
// streaming, 60 frames more, the last kept. The null device's frame dump of it is hashed and compared
// exactly: its handles and command references follow the frames alone. The GL device's 320 x 180
// read-back is compared with the stored reference TGA: every pixel within a few levels on the renderer it
// was pinned on, and most of them on any other. The stored values live in levelframe/ beside this
// file; GM_REWRITE_LEVEL_FRAME=1 rewrites them and prints what changed; CI never sets it. A change that
// alters this frame updates them in the same change and says why.

const char* const LEVEL_FRAME_REWRITE = "GM_REWRITE_LEVEL_FRAME";
const std::string LEVEL_FRAME_DIR = GM_LEVEL_FRAME_DIR;
const std::string LEVEL_FRAME_TGA = LEVEL_FRAME_DIR + "/levelframe.tga";
const std::string LEVEL_FRAME_DUMP = LEVEL_FRAME_DIR + "/levelframe-dump.txt";
const pinnedframe::cStoredValues LEVEL_FRAME_VALUES(
    LEVEL_FRAME_DIR + "/levelframe.txt",
    std::string("The main-menu level's frame as pinned by source/pc/core/tests/processstartup_test.cpp; "
                "rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "level frame");
// A pixel differs when any channel is more than this away. On the pinned renderer none may: what the
// loading frames leave on the GPU (the exposure adapts over many frames) moves the whole picture by a few
// levels with how busy the machine was. On any other renderer at most this share of them may.
constexpr int32_t LEVEL_FRAME_CHANNEL_TOLERANCE = 8;
constexpr double LEVEL_FRAME_MAX_DIFFERING_SHARE = 0.01;
// What the frame has to show under any renderer: lit pixels (a channel above this) over most of it.
constexpr int32_t LIT_CHANNEL = 24;
constexpr double MIN_LIT_SHARE = 0.5;

// The run's kept frame: its dump, and where the device reads back its picture and renderer.
struct tLevelFrameRun {
    std::vector<uint8_t> mDump;
    std::vector<uint32_t> mPixels;
    std::string mRenderer;
    std::string mFolder;  // where the run kept it
};

// The gameplay view's frame, pinned the same way.
const std::string LEVEL_FRAME_PLAY_TGA = LEVEL_FRAME_DIR + "/levelframe-play.tga";
const pinnedframe::cStoredValues LEVEL_FRAME_PLAY_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-play.txt",
    std::string("The gameplay view's frame as pinned by source/pc/core/tests/processstartup_test.cpp; "
                "rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "gameplay frame");


double LitShare(const std::vector<uint32_t>& pixels) {
    size_t lit = 0;
    for (uint32_t pixel : pixels)
        if (((pixel >> 16) & 0xFFu) > LIT_CHANNEL || ((pixel >> 8) & 0xFFu) > LIT_CHANNEL ||
            (pixel & 0xFFu) > LIT_CHANNEL)
            ++lit;
    return pixels.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(pixels.size());
}

// The sky over the room's walls: the share of the picture's rows first..last (below the statistics
// text) whose pixels are lit and bluer than red.
constexpr int32_t SKY_ROWS[2] = {30, 45};
constexpr double MIN_SKY_SHARE = 0.8;
double SkyShare(const std::vector<uint32_t>& pixels) {
    size_t sky = 0, seen = 0;
    for (int32_t y = SKY_ROWS[0]; y < SKY_ROWS[1]; ++y)
        for (int32_t x = 0; x < LEVEL_FRAME_WIDTH; ++x) {
            const size_t i = static_cast<size_t>(y) * LEVEL_FRAME_WIDTH + x;
            if (i >= pixels.size()) continue;
            const uint32_t red = (pixels[i] >> 16) & 0xFFu, blue = pixels[i] & 0xFFu;
            ++seen;
            if (blue > red && blue > 2 * LIT_CHANNEL) ++sky;
        }
    return seen == 0 ? 0.0 : static_cast<double>(sky) / static_cast<double>(seen);
}

// Figures standing against the room's back wall: runs of at least FIGURE_COLUMNS neighbouring columns
// each holding FIGURE_PIXELS pixels of the kind asked for in the rows between the wall's top and the
// floor. The wall's colour is the one most of those rows' pixels have.
constexpr int32_t WALL_ROWS[2] = {70, 106};
constexpr int32_t FIGURE_CHANNEL = 200, FIGURE_PIXELS = 6, FIGURE_COLUMNS = 3;
// A solid body is lit (a channel above LIT_CHANNEL) and darker than the wall behind it by this much in
// every channel: the sample sets' bodies are lit from textures far darker than the wall's, and a body
// added over the wall would be at least as bright as the wall in every channel. The room's wood, and
// the mirror's picture of it, are brown: red above green by at least BROWN_RED; the bodies are not.
constexpr int32_t SOLID_MARGIN = 12, BROWN_RED = 8;
enum class eFigure { Pale, Solid };

uint32_t WallColour(const std::vector<uint32_t>& pixels) {
    std::map<uint32_t, int32_t> counts;
    for (int32_t y = WALL_ROWS[0]; y < WALL_ROWS[1]; ++y)
        for (int32_t x = 0; x < LEVEL_FRAME_WIDTH; ++x)
            ++counts[pixels[static_cast<size_t>(y) * LEVEL_FRAME_WIDTH + x] & 0xFFFFFFu];
    uint32_t wall = 0;
    int32_t most = 0;
    for (const auto& [colour, count] : counts) {
        if (count <= most) continue;
        most = count;
        wall = colour;
    }
    return wall;
}

int32_t FiguresAgainstTheWall(const std::vector<uint32_t>& pixels, eFigure kind) {
    if (pixels.size() != static_cast<size_t>(LEVEL_FRAME_WIDTH) * LEVEL_FRAME_HEIGHT) return 0;
    const uint32_t wall = WallColour(pixels);
    const auto channel = [](uint32_t pixel, int32_t shift) { return static_cast<int32_t>((pixel >> shift) & 0xFFu); };
    const auto counts = [&](uint32_t pixel) {
        const int32_t red = channel(pixel, 16), green = channel(pixel, 8), blue = channel(pixel, 0);
        if (kind == eFigure::Pale) return red > FIGURE_CHANNEL && green > FIGURE_CHANNEL;
        const bool lit = red > LIT_CHANNEL || green > LIT_CHANNEL || blue > LIT_CHANNEL;
        const bool darker = red + SOLID_MARGIN <= channel(wall, 16) && green + SOLID_MARGIN <= channel(wall, 8) &&
                            blue + SOLID_MARGIN <= channel(wall, 0);
        return lit && darker && red < green + BROWN_RED;
    };
    int32_t figures = 0, run = 0;
    for (int32_t x = 0; x <= LEVEL_FRAME_WIDTH; ++x) {
        int32_t matching = 0;
        for (int32_t y = WALL_ROWS[0]; x < LEVEL_FRAME_WIDTH && y < WALL_ROWS[1]; ++y)
            if (counts(pixels[static_cast<size_t>(y) * LEVEL_FRAME_WIDTH + x])) ++matching;
        if (matching >= FIGURE_PIXELS) {
            ++run;
        } else {
            if (run >= FIGURE_COLUMNS) ++figures;
            run = 0;
        }
    }
    return figures;
}

// The GL read-back against its stored picture: every pixel within the tolerance on the renderer it was
// pinned on, most of them on any other; rewritten instead when asked.
void ExpectPinnedPicture(const tLevelFrameRun& run, const std::string& tga, const pinnedframe::cStoredValues& stored) {
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        stored.Rewrite("gl-renderer", run.mRenderer);
        const std::vector<uint32_t> before =
            pinnedframe::ReadTgaPicture(tga, LEVEL_FRAME_WIDTH, LEVEL_FRAME_HEIGHT);
        std::filesystem::copy_file(run.mFolder + "/levelframe.tga", tga,
                                   std::filesystem::copy_options::overwrite_existing);
        if (before.empty())
            std::printf("level frame: %s written\n", tga.c_str());
        else
            std::printf("level frame: %s rewritten; %lld pixels differ by more than %d from the one before\n",
                        tga.c_str(),
                        static_cast<long long>(
                            pinnedframe::CountDifferingPixels(before, run.mPixels, LEVEL_FRAME_CHANNEL_TOLERANCE)),
                        LEVEL_FRAME_CHANNEL_TOLERANCE);
        return;
    }
    const pinnedframe::tValues values = stored.Read();
    const std::vector<uint32_t> reference =
        pinnedframe::ReadTgaPicture(tga, LEVEL_FRAME_WIDTH, LEVEL_FRAME_HEIGHT);
    ASSERT_FALSE(reference.empty()) << tga << " is missing or not a 320 x 180 32-bit TGA";
    if (values.count("gl-renderer") == 1 && values.at("gl-renderer") == run.mRenderer) {
        EXPECT_EQ(pinnedframe::CountDifferingPixels(run.mPixels, reference, LEVEL_FRAME_CHANNEL_TOLERANCE), 0)
            << "the level frame drawn on " << run.mRenderer << " changed; if the change is meant, run with "
            << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
        return;
    }
    const int64_t differing = pinnedframe::CountDifferingPixels(run.mPixels, reference, LEVEL_FRAME_CHANNEL_TOLERANCE);
    EXPECT_LE(static_cast<double>(differing), LEVEL_FRAME_MAX_DIFFERING_SHARE * LEVEL_FRAME_WIDTH * LEVEL_FRAME_HEIGHT)
        << differing << " pixels differ by more than " << LEVEL_FRAME_CHANNEL_TOLERANCE
        << " from the reference drawn on " << (values.count("gl-renderer") ? values.at("gl-renderer") : "?")
        << " (here: " << run.mRenderer << ")";
}

class LevelFrameTest : public ProcessTest {
protected:
    // The game run (behind the prefix) with the arguments and the level frame kept in the test's folder;
    // false, with the output as the failure, when no frame was kept.
    bool RunLevelFrame(const std::string& prefix, const std::string& arguments, tLevelFrameRun* run,
                       std::string* output) {
        const std::string folder = mFolder.File("levelframe");
        std::filesystem::create_directories(folder);
        const int status = RunGame(prefix, arguments + " --level-frame=\"" + folder + "\"", output);
        if (status != 0) return false;
        // What it waited for, said before the kept frame: the level, or play.
        const bool play = arguments.find("--level-frame-play") != std::string::npos;
        if (output->find(play ? "Level frame: in play after "
                              : "Level frame: the main-menu level is in and streaming is idle after ") ==
                std::string::npos ||
            output->find("Level frame: frame ") == std::string::npos)
            return false;
        run->mFolder = folder;
        run->mDump = pinnedframe::ReadBytes(folder + "/renderframedump_000.txt");
        run->mPixels = pinnedframe::ReadTgaPicture(folder + "/levelframe.tga", LEVEL_FRAME_WIDTH, LEVEL_FRAME_HEIGHT);
        std::getline(std::ifstream(folder + "/levelframe.txt"), run->mRenderer);
        return !run->mDump.empty();
    }
    // A menu screen's frame over the sample data: the commands reach it, the lines show in order before the
    // frame is kept, and the dump is pinned under the key.
    void PinMenuFrame(const std::string& commands, std::vector<std::string> order, const char* key, const char* what) {
        tLevelFrameRun run;
        std::string output;
        ASSERT_TRUE(RunLevelFrame("", "--headless --graphics=null --level-frame-settle=1" + commands, &run, &output))
            << output;
        order.push_back("Level frame: the main-menu level is in and streaming is idle after ");
        order.push_back("Level frame: frame ");
        size_t at = 0;
        for (const std::string& line : order) {
            const size_t found = output.find(line, at);
            ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
            at = found;
        }
        const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
        if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
            LEVEL_FRAME_VALUES.Rewrite(key, hash);
            return;
        }
        const pinnedframe::tValues values = LEVEL_FRAME_VALUES.Read();
        ASSERT_EQ(values.count(key), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
        EXPECT_EQ(hash, values.at(key)) << what << "'s dump changed; if the change is meant, run with "
                                        << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
    }
    static bool GlMissing(const std::string& output) {
        const char* ci = std::getenv("CI");
        return output.find("OpenGL could not start") != std::string::npos && !(ci && std::strcmp(ci, "true") == 0);
    }
};

// The same run gives the same dump whatever else loads the machine; it holds the main view's room in
// the hdr target, and the post chain's passes up to the back buffer.
TEST_F(LevelFrameTest, TheNullDevicesFrameDumpIsPinned) {
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", "--headless --graphics=null", &run, &output)) << output;
    // The front end's first screen is up before the frame settles, and is drawn over the level.
    const size_t shown = output.find("[FE] Screen set 4 shows PressStart (layout pressstart.txt)");
    EXPECT_NE(shown, std::string::npos) << output;
    EXPECT_LT(shown, output.find("Level frame: the main-menu level is in and streaming is idle after ")) << output;
    const std::string text(run.mDump.begin(), run.mDump.end());
    EXPECT_NE(text.find("RenderTarget 57 (hdr) : "), std::string::npos) << "the main view drew nothing";
    EXPECT_EQ(text.find("RenderTarget 57 (hdr) : 0 sort nodes"), std::string::npos);
    EXPECT_NE(text.find("RenderTarget 84 (Default) : "), std::string::npos) << "no pass reached the back buffer";
    // The room's standing props cast into the nearest shadow cascade.
    EXPECT_NE(text.find("RenderTarget 1 (Cascaded Shadow Map 0) : "), std::string::npos) << "no shadow pass";
    // The sky and the sun sort behind the room in the main view's pass; the mirror draws its reflection.
    const size_t hdr = text.find("RenderTarget 57 (hdr) : ");
    EXPECT_NE(text.find("Sort key 0x07fffffd", hdr), std::string::npos) << "no sky in the main view";
    EXPECT_NE(text.find("Sort key 0x07fffffe", hdr), std::string::npos) << "no sun in the main view";
    EXPECT_NE(text.find("RenderTarget 20 "), std::string::npos) << "no mirror reflection";
    // The glass case's translucent group blends over the room in the main view's pass.
    const std::string mainView = text.substr(hdr, text.find("\nRenderTarget ", hdr) - hdr);
    EXPECT_NE(mainView.find("(0x1c) 0x02f190 0x00000073"), std::string::npos) << "no glass case in the main view";
    EXPECT_EQ(text.find("RenderTarget 1 (Cascaded Shadow Map 0) : 0 sort nodes"), std::string::npos);
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    const std::vector<uint8_t> stored = pinnedframe::ReadBytes(LEVEL_FRAME_DUMP);
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_VALUES.Rewrite("null-dump-crc", hash);
        const std::string difference = pinnedframe::FirstDifference(stored, run.mDump);
        if (!difference.empty()) std::printf("level frame: the dump's first change is at %s\n", difference.c_str());
        pinnedframe::WriteBytes(LEVEL_FRAME_DUMP, run.mDump);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc"))
        << "the level frame's dump changed (against " << LEVEL_FRAME_DUMP << ", "
        << pinnedframe::FirstDifference(stored, run.mDump) << "); if the change is meant, run with "
        << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

// The level frame's commands go to the test interpreter one after another, each once the level and the
// front end are at rest: the press moves the focus, the navigation shows the title screen, and the frame
// is kept only after both.
TEST_F(LevelFrameTest, ItsCommandsRunInOrderEachOnceTheFrontEndIsAtRest) {
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("",
                              "--headless --graphics=null --level-frame-settle=1"
                              " \"--level-frame-command=ButtonPress COMMAND_FRONTEND_DOWN\""
                              " \"--level-frame-command=frames 3\""
                              " \"--level-frame-command=navigate TitleScreen\"",
                              &run, &output))
        << output;
    const std::vector<std::string> order = {
        "[FE] Screen set 4 shows PressStart (layout pressstart.txt)",
        "Level frame: settled after ",
        "[FE] Screen PressStart: focus moves from block 1 to block 2",
        "; 3 frames before the next\n",
        "command \"navigate TitleScreen\"",
        "[FE] Shows screen TitleScreen (layout titlescreen.txt)",
        "Level frame: the main-menu level is in and streaming is idle after ",
        "Level frame: frame "};
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    // The wait is the level frame's own line: the interpreter never sees it.
    EXPECT_EQ(output.find("command \"frames 3\""), std::string::npos) << output;
    std::string refused;
    EXPECT_EQ(RunGameUnchecked("", "--headless --level-frame-command=navigate", &refused), 2) << refused;
    EXPECT_NE(refused.find("--level-frame-command needs --level-frame=DIR"), std::string::npos) << refused;
    // A wait of no frames, of more than the limit or of no count is refused with the option.
    const std::string folder = mFolder.File("levelframe");
    for (const char* wait : {"frames 0", "frames 1201", "frames x", "frames ", "frames 10x"}) {
        EXPECT_EQ(RunGameUnchecked("", "--headless --level-frame=\"" + folder + "\" \"--level-frame-command=" + wait + "\"",
                                   &refused),
                  2)
            << wait << "\n" << refused;
        EXPECT_NE(refused.find("a wait \"frames N\" a count from 1 to 1200"), std::string::npos) << refused;
    }
}

TEST_F(LevelFrameTest, TheGlDevicesReadBackIsPinned) {
    tLevelFrameRun run;
    std::string output;
    const bool kept = RunLevelFrame("env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl", &run, &output);
    if (GlMissing(output)) GTEST_SKIP() << "no OpenGL context here; the level frame on GL is not checked";
    ASSERT_TRUE(kept) << output;
    ASSERT_EQ(run.mPixels.size(), static_cast<size_t>(LEVEL_FRAME_WIDTH) * LEVEL_FRAME_HEIGHT) << output;
    ASSERT_FALSE(run.mRenderer.empty());
    EXPECT_GE(LitShare(run.mPixels), MIN_LIT_SHARE) << "the level is not drawn lit";
    EXPECT_GE(SkyShare(run.mPixels), MIN_SKY_SHARE) << "no sky over the walls";
    // The two zombies the level's mission brings into the room stand in the camera's view, solid and lit
    // as the room lights them: the wall does not show through them, and none is drawn pale.
    EXPECT_GE(FiguresAgainstTheWall(run.mPixels, eFigure::Solid), 2) << "no solid zombie stands in view";
    EXPECT_EQ(FiguresAgainstTheWall(run.mPixels, eFigure::Pale), 0) << "a zombie is drawn over-bright";
    ExpectPinnedPicture(run, LEVEL_FRAME_TGA, LEVEL_FRAME_VALUES);
}

// The gameplay view's frame: the story game started from the main menu through the front end's way in
// ("changeflow cFEToGameFlow"), the gameplay camera behind the hero with the room's zombies in front of
// him, drawn solid, with the statistics display's line of the in-game set's first screen, and pinned as
// the main menu's frame is.
TEST_F(LevelFrameTest, TheGameplayViewsGlReadBackIsPinned) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    const bool kept =
        RunLevelFrame("env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl --level-frame-play", &run, &output);
    if (GlMissing(output)) GTEST_SKIP() << "no OpenGL context here; the level frame on GL is not checked";
    ASSERT_TRUE(kept) << output;
    ASSERT_EQ(run.mPixels.size(), static_cast<size_t>(LEVEL_FRAME_WIDTH) * LEVEL_FRAME_HEIGHT) << output;
    EXPECT_NE(output.find("[CAMERA] Camera director: mode 1 entered"), std::string::npos) << output;
    EXPECT_LT(output.find("[FE] Screen info: IGOverlay (20)"), output.find("Level frame: frame ")) << output;
    EXPECT_GE(LitShare(run.mPixels), MIN_LIT_SHARE) << "the level is not drawn lit";
    EXPECT_EQ(FiguresAgainstTheWall(run.mPixels, eFigure::Pale), 0) << "a zombie is drawn over-bright";
    ExpectPinnedPicture(run, LEVEL_FRAME_PLAY_TGA, LEVEL_FRAME_PLAY_VALUES);
}

// The same way into play on the null device: the in-game set's first screen is up, the loading screen
// gone and the statistics display's screen line drawn when the frame is kept; its dump is pinned.
TEST_F(LevelFrameTest, TheInGameSetsFirstScreenIsKeptAfterTheWayIntoPlay) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", "--headless --graphics=null --level-frame-play", &run, &output)) << output;
    const char* const order[] = {"Level frame: the main-menu level is in after ",
                                 "[FE] Screen set 5 (FEToGame)\n",
                                 "[FE] Screen set 6 (Loading)\n",
                                 "[FE] Screen set 7 (InGame)\n",
                                 "[FE] Screen set 7 shows IGOverlay (layout igoverlay.txt)",
                                 "[FE] LoadingDeactivate\n",
                                 "Level frame: in play after ",
                                 "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    // The screen line names the in-game overlay, and no overlay is over it.
    const size_t info = output.rfind("[FE] Screen info: ", output.find("Level frame: frame "));
    ASSERT_NE(info, std::string::npos) << output;
    const std::string line = "[FE] Screen info: IGOverlay (20)\n";
    EXPECT_EQ(output.compare(info, line.size(), line), 0) << output.substr(info, 60);
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_PLAY_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_PLAY_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the in-game frame's dump changed; if the change is meant, run with "
                                                << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

// The way into play, then the game's event 22 raised by the test interpreter once play is at rest: the
// in-game overlay is the screen, its HUD drawn over the gameplay view, and the message HUD shows the
// scoop message when the frame is kept (of the two level-up messages the level's first mission queues,
// the first shows while the info bar runs the level-up's line before play is at rest, the second after
// the event, until the command that follows). The null device's dump and the GL read-back are pinned.
const char* const MESSAGE_FRAME_COMMANDS = " \"--level-frame-command=GameEvent 22\""
                                           " \"--level-frame-command=gethudmessage\"";
const std::string LEVEL_FRAME_MESSAGE_TGA = LEVEL_FRAME_DIR + "/levelframe-message.tga";
const pinnedframe::cStoredValues LEVEL_FRAME_MESSAGE_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-message.txt",
    std::string("The play frame with a HUD message as pinned by source/pc/core/tests/processstartup_test.cpp; "
                "rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "message frame");

// The overlay is the screen and the scoop message the last the message HUD showed before the kept frame.
void ExpectTheScoopMessageInTheFrame(const std::string& output) {
    const char* const order[] = {"[FE] Screen set 7 shows IGOverlay (layout igoverlay.txt)",
                                 "Level frame: in play after ", "command \"GameEvent 22\"",
                                 "[HUD] Message of kind 0 for HudScoopCue: text 3107",
                                 "Level frame: in play after ", "frames more\n",
                                 "[FE] hud_messages shows kind 0 for HudScoopCue: \"Scoop!\"", "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    const size_t kept = output.find("Level frame: frame ");
    EXPECT_EQ(output.rfind("[FE] hud_messages shows ", kept), output.rfind("[FE] hud_messages shows kind 0 for HudScoopCue", kept));
    const size_t info = output.rfind("[FE] Screen info: ", kept);
    ASSERT_NE(info, std::string::npos) << output;
    EXPECT_EQ(output.compare(info, 33, "[FE] Screen info: IGOverlay (20)\n"), 0) << output.substr(info, 60);
}

TEST_F(LevelFrameTest, TheInGameOverlayKeepsAGameEventsMessageInThePlayFrame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", std::string("--headless --graphics=null --level-frame-play") + MESSAGE_FRAME_COMMANDS,
                              &run, &output))
        << output;
    ExpectTheScoopMessageInTheFrame(output);
    // The level-up's line ran on the info bar, closed by its own line, before play came to rest.
    const size_t line = output.find("[FE] hud_infobar line of kind 2: ");
    const size_t closing = output.find("[FE] hud_infobar line of kind 5: text 2130 ", line);
    const size_t done = output.find("[FE] hud_infobar ticker done\n", closing);
    EXPECT_NE(line, std::string::npos) << output;
    EXPECT_NE(closing, std::string::npos) << output;
    EXPECT_LT(done, output.find("command \"GameEvent 22\"")) << output;
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_MESSAGE_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_MESSAGE_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the message frame's dump changed; if the change is meant, run with "
                                                << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

// The way into play, then a zombie's hit on the player, a drink effect and the sample plank taken into
// the hand, raised by the test interpreter once play is at rest: the player status HUD's pips drop one
// after the other, the effect shows in its first slot and the inventory HUD shows the plank when the
// frame is kept. The null device's dump is pinned.
const char* const HUD_FRAME_COMMANDS = " \"--level-frame-command=hurtplayer 0 250\""
                                       " \"--level-frame-command=giveeffect 1\""
                                       " \"--level-frame-command=spawnprop SamplePlank\""
                                       " \"--level-frame-command=giveitem SamplePlank\"";
const pinnedframe::cStoredValues LEVEL_FRAME_HUD_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-hud.txt",
    std::string("The play frame with the player status and inventory HUDs after a hit, a drink and a plank "
                "taken into the hand as pinned by "
                "source/pc/core/tests/processstartup_test.cpp; rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "player status frame");

TEST_F(LevelFrameTest, TheHudsKeepTheHitsPipsTheDrinkAndTheHeldPlankInThePlayFrame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", std::string("--headless --graphics=null --level-frame-play") + HUD_FRAME_COMMANDS,
                              &run, &output))
        << output;
    const char* const order[] = {"[FE] hud_player: 4 of 4 pips", "command \"hurtplayer 0 250\"",
                                 "[FE] hud_player: pip 3 decreases", "[FE] hud_player: pip 2 decreases",
                                 "[FE] hud_player: effect 1 \"Quick feet\" in slot 0, ",
                                 "[FE] hud_inventory: hand \"HUD_icon_plank\" 100%", "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    EXPECT_EQ(output.find("[FE] hud_player: pip 1 decreases"), std::string::npos) << output;
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_HUD_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_HUD_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the player status frame's dump changed; if the change is meant, "
                                                << "run with " << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

// Where the overlays HUD's log first names the markers over a thing (from a point of the log on);
// npos when it does not.
size_t MarkerLineWith(const std::string& log, size_t from, const std::string& name) {
    const std::string head = "[FE] hud_overlays: ";
    for (size_t line = log.find(head, from); line != std::string::npos; line = log.find(head, line + 1)) {
        const std::string text = log.substr(line, log.find('\n', line) - line);
        if (text.find(" markers over ") != std::string::npos && text.find(name) != std::string::npos) return line;
    }
    return std::string::npos;
}

// The way into play, then the sample vending machine made player 0's target and a sample plank spawned
// before the camera, raised by the test interpreter once play is at rest: the kept frame holds the
// overlays HUD's prompt with the machine's price and a marker over the plank. The null device's dump is
// pinned.
const char* const OVERLAYS_FRAME_COMMANDS = " \"--level-frame-command=settarget 0 SampleVendingMachine\""
                                            " \"--level-frame-command=spawnprop SamplePlank\"";
const pinnedframe::cStoredValues LEVEL_FRAME_OVERLAYS_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-overlays.txt",
    std::string("The play frame with the overlays HUD's prompt at the sample vending machine and a marker over "
                "a plank as pinned by source/pc/core/tests/processstartup_test.cpp; rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "overlays frame");

TEST_F(LevelFrameTest, TheOverlaysHudKeepsThePromptAndTheMarkerInThePlayFrame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", std::string("--headless --graphics=null --level-frame-play") + OVERLAYS_FRAME_COMMANDS,
                              &run, &output))
        << output;
    const size_t target = output.find("command \"settarget 0 SampleVendingMachine\"");
    ASSERT_NE(target, std::string::npos) << output;
    const size_t prompt = output.find("[FE] hud_overlays: prompt \"Use  \" price \"$50\"", target);
    ASSERT_NE(prompt, std::string::npos) << output;
    const size_t marker = MarkerLineWith(output, target, "SamplePlank");
    ASSERT_NE(marker, std::string::npos) << output;
    EXPECT_LT(marker, output.find("Level frame: frame ", marker)) << output;
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_OVERLAYS_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_OVERLAYS_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the overlays frame's dump changed; if the change is meant, "
                                                << "run with " << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

// The reticle's log names the crosshair's spread ("... spread N") from a point of the log on: the first
// spread above 0 there, or -1 for none.
int32_t FirstCrosshairSpread(const std::string& log, size_t from) {
    const std::string head = "[FE] hud_reticle: reticle_crosshair spread ";
    for (size_t line = log.find(head, from); line != std::string::npos; line = log.find(head, line + 1)) {
        const int32_t spread = std::atoi(log.c_str() + line + head.size());
        if (spread > 0) return spread;
    }
    return -1;
}

// The way into play, then the sample pistol taken into the hand, aimed and fired once, raised by the
// test interpreter once play is at rest, the frame kept the frame after the shot: the reticle's
// crosshair stands with its arms spread by the shot's lost accuracy and the radar shows the local
// player's blip. The null device's dump is pinned.
const char* const RETICLE_FRAME_COMMANDS = " \"--level-frame-command=spawnprop SamplePistol\""
                                           " \"--level-frame-command=giveitem SamplePistol\""
                                           " \"--level-frame-command=weaponaim 1\""
                                           " \"--level-frame-command=noteshot\"";
const pinnedframe::cStoredValues LEVEL_FRAME_RETICLE_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-reticle.txt",
    std::string("The play frame with the reticle's spread crosshair after a shot of the sample pistol and the "
                "radar's player blip as pinned by source/pc/core/tests/processstartup_test.cpp; rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "reticle frame");

TEST_F(LevelFrameTest, TheReticlesSpreadCrosshairAndTheRadarsPlayerBlipAreKeptInThePlayFrame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("",
                              std::string("--headless --graphics=null --level-frame-play --level-frame-settle=1") +
                                  RETICLE_FRAME_COMMANDS,
                              &run, &output))
        << output;
    const size_t radar = output.find("[FE] hud_radar: 0 object blips, 1 player blips");
    ASSERT_NE(radar, std::string::npos) << output;
    const size_t aimed = output.find("command \"weaponaim 1\"");
    ASSERT_NE(aimed, std::string::npos) << output;
    const size_t steady = output.find("[FE] hud_reticle: reticle_crosshair spread 0", aimed);
    ASSERT_NE(steady, std::string::npos) << output;
    const size_t shot = output.find("command \"noteshot\"", steady);
    ASSERT_NE(shot, std::string::npos) << output;
    const size_t kept = output.find("Level frame: frame ", shot);
    ASSERT_NE(kept, std::string::npos) << output;
    // The shot took the pistol from 0.9 to 0.3: the arms open to 5 of their 8 frames, or 4 a frame on.
    const int32_t spread = FirstCrosshairSpread(output.substr(0, kept), shot);
    EXPECT_GE(spread, 4) << output;
    EXPECT_LE(spread, 5) << output;
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_RETICLE_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_RETICLE_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the reticle frame's dump changed; if the change is meant, "
                                                << "run with " << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

// The way into play, then the sample survivor spawned ahead of the player once play is at rest: the kept
// frame holds its health plate over its head. The null device's dump is pinned.
const char* const NPC_PLATE_FRAME_COMMANDS = " \"--level-frame-command=spawnnpc 1 SampleSurvivor\""
                                             " \"--level-frame-command=frames 10\"";
const pinnedframe::cStoredValues LEVEL_FRAME_NPC_PLATE_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-npcplate.txt",
    std::string("The play frame with the sample survivor's health plate as pinned by "
                "source/pc/core/tests/processstartup_test.cpp; rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "health plate frame");

TEST_F(LevelFrameTest, TheSpawnedSurvivorsHealthPlateIsKeptInThePlayFrame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", std::string("--headless --graphics=null --level-frame-play") + NPC_PLATE_FRAME_COMMANDS,
                              &run, &output))
        << output;
    const size_t spawned = output.find("command \"spawnnpc 1 SampleSurvivor\"");
    ASSERT_NE(spawned, std::string::npos) << output;
    // The plate is the survivor's registry entry's, after the mission's own survivor.
    const size_t plate = output.find(" shows Sample Survivor at 100\n", spawned);
    ASSERT_NE(plate, std::string::npos) << output;
    const size_t line = output.rfind("[FE] hud_npc NPC plate ", plate);
    ASSERT_NE(line, std::string::npos) << output;
    const std::string hides = output.substr(line, plate - line) + " hides";
    const size_t kept = output.find("Level frame: frame ", plate);
    ASSERT_NE(kept, std::string::npos) << output;
    EXPECT_EQ(output.find(hides, plate), std::string::npos) << output;
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_NPC_PLATE_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_NPC_PLATE_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the health plate frame's dump changed; if the change is meant, "
                                                << "run with " << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

TEST_F(LevelFrameTest, TheInGameOverlaysMessageFramesGlReadBackIsPinned) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    const bool kept = RunLevelFrame("env GALLIUM_DRIVER=llvmpipe",
                                    std::string("--headless --graphics=gl --level-frame-play") + MESSAGE_FRAME_COMMANDS,
                                    &run, &output);
    if (GlMissing(output)) GTEST_SKIP() << "no OpenGL context here; the message frame on GL is not checked";
    ASSERT_TRUE(kept) << output;
    ASSERT_EQ(run.mPixels.size(), static_cast<size_t>(LEVEL_FRAME_WIDTH) * LEVEL_FRAME_HEIGHT) << output;
    ExpectTheScoopMessageInTheFrame(output);
    EXPECT_GE(LitShare(run.mPixels), MIN_LIT_SHARE) << "the level is not drawn lit";
    ExpectPinnedPicture(run, LEVEL_FRAME_MESSAGE_TGA, LEVEL_FRAME_MESSAGE_VALUES);
}

// In play, the watch the game's event 14 raises stands over the game in the kept frame, its face's layer
// drawn with it: its null-device dump is pinned, and is not the plain in-game frame's.
TEST_F(LevelFrameTest, TheOpenWatchIsKeptOverTheGame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("",
                              "--headless --graphics=null --level-frame-play"
                              " \"--level-frame-command=GameEvent 14\"",
                              &run, &output))
        << output;
    const char* const order[] = {"[FE] Screen set 7 shows IGOverlay (layout igoverlay.txt)",
                                 "Level frame: in play after ", "command \"GameEvent 14\"", "[FE] hud_watch opened",
                                 "[FE] Render layer 5: watch_face into viewport 22", "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found + 1;
    }
    EXPECT_EQ(output.substr(0, at).find("[FE] hud_watch cue HudWatchExit"), std::string::npos)
        << "the watch is still up when the frame is kept";
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_PLAY_VALUES.Rewrite("watch-null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_PLAY_VALUES.Read();
    ASSERT_EQ(values.count("watch-null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_NE(hash, values.at("null-dump-crc")) << "the watch added nothing to the in-game frame";
    EXPECT_EQ(hash, values.at("watch-null-dump-crc"))
        << "the open watch's frame changed; if the change is meant, run with " << LEVEL_FRAME_REWRITE
        << "=1 and say why in the change";
}

// In play, the time skip the in-game overlay shows for the game's event 152 (raised by the test
// interpreter once play is at rest) stands over the HUD in the kept frame: its null-device dump is pinned,
// and is not the plain in-game frame's.
TEST_F(LevelFrameTest, TheTimeSkipDialogIsKeptOverTheInGameOverlay) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("",
                              "--headless --graphics=null --level-frame-play"
                              " \"--level-frame-command=GameEvent 152\"",
                              &run, &output))
        << output;
    const char* const order[] = {"[FE] Screen set 7 shows IGOverlay (layout igoverlay.txt)",
                                 "Level frame: in play after ", "command \"GameEvent 152\"",
                                 "[FE] Dialog DlgSkipTime shown (priority 0, layout 11)", "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found + 1;
    }
    EXPECT_EQ(output.find("[FE] Dialog DlgSkipTime closed"), std::string::npos) << output;
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_PLAY_VALUES.Rewrite("skiptime-null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_PLAY_VALUES.Read();
    ASSERT_EQ(values.count("skiptime-null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_NE(hash, values.at("null-dump-crc")) << "the dialog added nothing to the in-game frame";
    EXPECT_EQ(hash, values.at("skiptime-null-dump-crc"))
        << "the time skip's frame changed; if the change is meant, run with " << LEVEL_FRAME_REWRITE
        << "=1 and say why in the change";
}

// The sample table's screen after its first scroll: four presses step the focus over the disabled row
// to the fifth grid row, the window moves down one row, and the frame is kept after it; its dump is pinned.
TEST_F(LevelFrameTest, TheSampleTablesScreenIsKeptAfterItsWindowScrollsByOneRow) {
    tLevelFrameRun run;
    std::string output;
    std::string arguments = "--headless --graphics=null --level-frame-settle=1 \"--level-frame-command=navigate SampleTable\"";
    for (int press = 0; press < 4; ++press) arguments += " \"--level-frame-command=ButtonPress COMMAND_FRONTEND_DOWN\"";
    ASSERT_TRUE(RunLevelFrame("", arguments, &run, &output)) << output;
    const char* const order[] = {"[FE] Shows screen SampleTable (layout sampletable.txt)", ": first visible row 1\n",
                                 "Level frame: the main-menu level is in and streaming is idle after ",
                                 "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    EXPECT_EQ(output.find(": first visible row 2\n"), std::string::npos) << "the window moved more than one row";
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_VALUES.Rewrite("table-null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_VALUES.Read();
    ASSERT_EQ(values.count("table-null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("table-null-dump-crc"))
        << "the table screen's dump changed; if the change is meant, run with " << LEVEL_FRAME_REWRITE
        << "=1 and say why in the change";
}

// With "ForceCustomZombieFaceDecal" on, the GL level frame shows the face decal on the heads of the two
// zombies in view: against the same frame without it, some pixels change, and no more than the heads'.
TEST_F(LevelFrameTest, TheForcedFaceDecalShowsOnTheZombiesHeadsInTheGlFrame) {
    tLevelFrameRun plain;
    std::string output;
    const bool kept = RunLevelFrame("env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl", &plain, &output);
    if (GlMissing(output)) GTEST_SKIP() << "no OpenGL context here; the level frame on GL is not checked";
    ASSERT_TRUE(kept) << output;
    UseOwnGameFolder("ForceCustomZombieFaceDecal = true\n");
    tLevelFrameRun faced;
    ASSERT_TRUE(RunLevelFrame("env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl", &faced, &output)) << output;
    EXPECT_NE(output.find("[DECAL] layers: a head layer drawn with the face decal of type 6"), std::string::npos)
        << output;
    ASSERT_EQ(faced.mPixels.size(), plain.mPixels.size());
    const int64_t differing =
        pinnedframe::CountDifferingPixels(faced.mPixels, plain.mPixels, LEVEL_FRAME_CHANNEL_TOLERANCE);
    EXPECT_GT(differing, 0) << "the face decal shows on a head";
    EXPECT_LE(static_cast<double>(differing), LEVEL_FRAME_MAX_DIFFERING_SHARE * LEVEL_FRAME_WIDTH * LEVEL_FRAME_HEIGHT)
        << "no more than the heads change";
}

// In a real window on a virtual display, as the run command starts it under a display, the game shows
// the main-menu level: the kept frame is lit over most of the picture.
TEST_F(LevelFrameTest, TheWindowOnAVirtualDisplayShowsTheLitLevel) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "scripts/setup installs xvfb";
    tLevelFrameRun run;
    std::string output;
    const std::string environment = std::string("env GALLIUM_DRIVER=llvmpipe LSAN_OPTIONS=suppressions=") +
                                    GM_DISPLAY_LEAK_SUPPRESSIONS + " xvfb-run -a";
    ASSERT_TRUE(RunLevelFrame(environment, "", &run, &output)) << output;
    EXPECT_EQ(output.find(", offscreen\n"), std::string::npos) << "frames go to the window\n" << output;
    ASSERT_EQ(run.mPixels.size(), static_cast<size_t>(LEVEL_FRAME_WIDTH) * LEVEL_FRAME_HEIGHT) << output;
    EXPECT_GE(LitShare(run.mPixels), MIN_LIT_SHARE) << "the window shows no lit level";
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// ---- The sample arena ----
//
// The sample arena (ARENA_STADIUM) started as the main-menu level through "main_menu_level": the level's
// first load step makes the sprite crowd on render targets 5 and 6, the stand ("__tapes_stand") takes
// its two sheets, and from the first frame the crowd draws to the level frame's end both sheets are
// drawn in every render frame: the kept frame's dump holds both targets' passes.
const char* const ARENA_SETTINGS = "main_menu_level = LEVEL_ARENA_STADIUM\n";

// The one figure-sheet line's numbers: cells, seat cells and model draws.
bool CrowdCellsDrawn(const std::string& output, int32_t* cells, int32_t* seats, int32_t* draws) {
    const size_t at = output.find("Sprite crowd: ");
    for (size_t line = at; line != std::string::npos; line = output.find("Sprite crowd: ", line + 1))
        if (std::sscanf(output.c_str() + line,
                        "Sprite crowd: %d figure cells and %d seat cells drawn with %d model draws", cells, seats,
                        draws) == 3)
            return true;
    return false;
}

TEST_F(LevelFrameTest, TheSampleArenaMakesTheSpriteCrowdAndDrawsBothSheetsEveryFrame) {
    UseOwnGameFolder(ARENA_SETTINGS);
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", "--headless --graphics=null", &run, &output)) << output;
    // Made in the first load step, after the level's assets (the crowd archive among them).
    const size_t step = output.find("[LOAD] <Dummy>");
    const size_t made = output.find("Sprite crowd: sheets on render targets 5 and 6 (textures ");
    const size_t stepDone = output.find("[LOAD] <Beginning of cLevel::LevelLoadStep1>");
    ASSERT_NE(made, std::string::npos) << output;
    EXPECT_LT(step, made);
    EXPECT_LT(made, stepDone);
    int32_t figureSheet = -1, seatSheet = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + made, "Sprite crowd: sheets on render targets 5 and 6 (textures %d and %d)",
                          &figureSheet, &seatSheet),
              2);
    EXPECT_NE(output.find(", 4 figures of 3 bones and a seat\n", made), std::string::npos) << output;
    EXPECT_EQ(output.find("the crowd's skeleton or its start animation is missing"), std::string::npos);
    EXPECT_EQ(output.find("is not a model archive"), std::string::npos) << "a crowd model loaded empty";
    EXPECT_NE(output.find("Sprite crowd: __tapes_stand samples the sheets (2 meshes bound)\n"), std::string::npos)
        << output;
    int32_t cells = 0, seats = 0, draws = 0;
    ASSERT_TRUE(CrowdCellsDrawn(output, &cells, &seats, &draws)) << output;
    EXPECT_EQ(cells, 32);
    EXPECT_EQ(seats, 8);
    EXPECT_EQ(draws, 72) << "each figure cell draws its figure and the seat, each seat cell the seat";
    // Every render frame from the first draw of the sheets to the level's end drew them once.
    const size_t drawn = output.find("Sprite crowd: sheets drawn in ");
    ASSERT_NE(drawn, std::string::npos) << output;
    unsigned frames = 0, first = 0, last = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + drawn, "Sprite crowd: sheets drawn in %u frames, render frames %u to %u",
                          &frames, &first, &last),
              3);
    EXPECT_GE(frames, static_cast<unsigned>(LEVEL_FRAME_SETTLE_FRAMES));
    EXPECT_EQ(frames, last - first + 1);
    // The kept frame: a pass of each of the 32 figure cells (the figure and its seat) and the 8 seat cells.
    const std::string text(run.mDump.begin(), run.mDump.end());
    struct tSheet {
        const char* mPass;
        int32_t mCells;
    };
    for (const tSheet& sheet : {tSheet{"\nRenderTarget 5 (sprite_crowd) : ", 32},
                                tSheet{"\nRenderTarget 6 (sprite_crowd_empty_seat) : ", 8}}) {
        int32_t passes = 0;
        for (size_t at = text.find(sheet.mPass); at != std::string::npos; at = text.find(sheet.mPass, at + 1)) {
            ++passes;
            EXPECT_GT(std::atoi(text.c_str() + at + std::strlen(sheet.mPass)), 0) << sheet.mPass;
        }
        EXPECT_EQ(passes, sheet.mCells) << sheet.mPass;
    }
    // The stand draws with both sheets on its diffuse sampler (nothing else samples them).
    const std::string mainView = text.substr(std::min(text.find("\nRenderTarget 57 (hdr) : "), text.size()));
    for (int32_t sheet : {figureSheet, seatSheet}) {
        char command[64];
        std::snprintf(command, sizeof(command), "SET_TEXTURE                       (0x0c) 0x%06x\n",
                      static_cast<unsigned>(sheet) << 8);
        EXPECT_NE(mainView.find(command), std::string::npos) << "the stand does not sample texture " << sheet;
    }
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// On the GL device the crowd's figure sheet is read back at the kept frame: each of the 32 cells holds a
// figure drawn inside it (lit pixels over a good part of the cell, none on its edge, most of it still the
// clear, transparent black). Lit pixels are judged by the red channel, which every figure's clothes and
// the seat carry. The sheets are drawn from the level's first frame and follow no exposure, so the
// frame after the level is in is kept: each of the arena's frames costs about a second on software GL
// (the cells' anisotropic sampling), and the default 60 would hold the run for a minute.
TEST_F(LevelFrameTest, TheSampleArenasGlReadBackShowsAFigureInEachSheetCell) {
    UseOwnGameFolder(ARENA_SETTINGS);
    tLevelFrameRun run;
    std::string output;
    const bool kept = RunLevelFrame("env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl --level-frame-settle=1",
                                    &run, &output);
    if (GlMissing(output)) GTEST_SKIP() << "no OpenGL context here; the crowd's sheet on GL is not checked";
    ASSERT_TRUE(kept) << output;
    EXPECT_NE(output.find("streaming is idle after "), std::string::npos);
    EXPECT_NE(output.find("; 1 frames more\n"), std::string::npos) << output;
    constexpr int32_t WIDTH = 1024, HEIGHT = 512, CELL = 128, EDGE = 2, LIT_RED = 16;
    const std::vector<uint32_t> sheet =
        pinnedframe::ReadTgaPicture(mFolder.File("levelframe/crowdsheet.tga"), WIDTH, HEIGHT);
    ASSERT_EQ(sheet.size(), static_cast<size_t>(WIDTH) * HEIGHT) << output;
    for (int32_t row = 0; row < HEIGHT / CELL; ++row)
        for (int32_t column = 0; column < WIDTH / CELL; ++column) {
            int32_t lit = 0, onEdge = 0, clear = 0;
            for (int32_t y = 0; y < CELL; ++y)
                for (int32_t x = 0; x < CELL; ++x) {
                    const uint32_t pixel = sheet[static_cast<size_t>(row * CELL + y) * WIDTH + column * CELL + x];
                    if (pixel == 0u) ++clear;
                    if (static_cast<int32_t>((pixel >> 16) & 0xFFu) <= LIT_RED) continue;
                    ++lit;
                    if (x < EDGE || y < EDGE || x >= CELL - EDGE || y >= CELL - EDGE) ++onEdge;
                }
            EXPECT_GE(lit, CELL * CELL / 80) << "no figure in cell (" << row << ", " << column << ")";
            EXPECT_LE(lit, CELL * CELL / 2) << "cell (" << row << ", " << column << ") is drawn over";
            EXPECT_EQ(onEdge, 0) << "the figure of cell (" << row << ", " << column << ") runs past it";
            EXPECT_GE(clear, CELL * CELL / 2) << "cell (" << row << ", " << column << ") is not see-through";
        }
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// ---- The casino machines' faces on their props ----
//
// In play the hero is put in the yard before the level's slot machine, the sample giant blackjack
// machine's display spawned beside it and its deal button out of view: the button is pressed and the slot
// machine played ("settarget", "useslotmachine"), and the frame is kept with the round mid-way (dealt, not
// settled) and the slot machine's reels at rest, before the prop closes its screen. A second run keeps
// the sample giant roulette's display at its result, its bet and start buttons out of view: the betting
// opened, a bet placed, the wheel spun and its ball come to rest. Each machine's screen layer draws into
// its target (the giant screen's 21, the first slot screen's 23), and the machines' live screens sample
// it in the main view under "gSelfIllumTexture". The null device's dumps are pinned. (The GL read-back
// of these runs is not: the first mission's two level-up messages hold every command back for three
// seconds of play, and the 700 and more frames on the software rasteriser take most of a test's limit.)
const char* const MACHINE_FRAME_COMMANDS = " \"--level-frame-command=setplayerpos 0 22 0 9\""
                                           " \"--level-frame-command=spawnprop SampleGiantBlackjack 24.2 0 16\""
                                           " \"--level-frame-command=spawnprop SampleGiantBlackjackDeal 21 6 30\""
                                           " \"--level-frame-command=frames 10\""
                                           " \"--level-frame-command=settarget 0 SampleGiantBlackjackDeal\""
                                           " \"--level-frame-command=useslotmachine 0\""
                                           " \"--level-frame-command=settarget 0 SampleSlotMachine\""
                                           " \"--level-frame-command=useslotmachine 0\""
                                           // The reels rest about a second after the play, the screen goes
                                           // after the prop's 1.3 s spin: the frame is kept between.
                                           " \"--level-frame-command=frames 10\"";
// The wheel turns fast for ten seconds of the screen's clock and then slows for about 85 frames.
const char* const ROULETTE_FRAME_COMMANDS = " \"--level-frame-command=setplayerpos 0 22 0 9\""
                                            " \"--level-frame-command=spawnprop SampleGiantRoulette 21 0 16\""
                                            " \"--level-frame-command=spawnprop SampleGiantRouletteBet 21 6 30\""
                                            " \"--level-frame-command=spawnprop SampleGiantRouletteSpin 23 6 30\""
                                            " \"--level-frame-command=frames 10\""
                                            " \"--level-frame-command=settarget 0 SampleGiantRouletteSpin\""
                                            " \"--level-frame-command=useslotmachine 0\""
                                            " \"--level-frame-command=settarget 0 SampleGiantRouletteBet\""
                                            " \"--level-frame-command=useslotmachine 0\""
                                            " \"--level-frame-command=settarget 0 SampleGiantRouletteSpin\""
                                            " \"--level-frame-command=useslotmachine 0\""
                                            " \"--level-frame-command=frames 700\"";
const pinnedframe::cStoredValues LEVEL_FRAME_MACHINES_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-machines.txt",
    std::string("The play frames with the casino machines' screens on their props as pinned by "
                "source/pc/core/tests/processstartup_test.cpp; rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "machine frame");

// The lines in their order before the kept frame, and none of the lines that must not come before it.
void ExpectInOrderBeforeTheKeptFrame(const std::string& output, std::initializer_list<const char*> order,
                                     std::initializer_list<const char*> absent) {
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    const size_t kept = output.find("Level frame: frame ");
    ASSERT_NE(kept, std::string::npos) << output;
    for (const char* line : absent) EXPECT_GT(output.find(line), kept) << "\"" << line << "\" before the kept frame";
}

// The kept dump: a pass of each screen target, and in the main view as many draws of a live screen's
// sampler, each under a pushed texture node.
void ExpectTheMachineScreensInTheDump(const std::vector<uint8_t>& dump, std::initializer_list<const char*> targets) {
    const std::string text(dump.begin(), dump.end());
    for (const char* target : targets) EXPECT_NE(text.find(target), std::string::npos) << target << " drew nothing";
    const size_t hdr = text.find("RenderTarget 57 (hdr) : ");
    ASSERT_NE(hdr, std::string::npos);
    const std::string mainView = text.substr(hdr, text.find("\nRenderTarget ", hdr) - hdr);
    char sampler[96];
    std::snprintf(sampler, sizeof(sampler), "SET_DYNAMIC_TEXTURE               (0x30) 0x000000 0x%08x\n",
                  HashTextCrc("gSelfIllumTexture"));
    int32_t screens = 0;
    for (size_t at = mainView.find(sampler); at != std::string::npos; at = mainView.find(sampler, at + 1)) {
        ++screens;
        // The node's commands before its jump into the strip's list name the node the prop pushed.
        const size_t node = mainView.rfind("SET_DYNAMIC_TEXTURE_STACK_NODE    (0x31) ", at);
        ASSERT_NE(node, std::string::npos);
        EXPECT_NE(mainView.compare(node + 41, 8, "0xffffff"), 0) << "a live screen drawn with no texture pushed";
    }
    EXPECT_EQ(screens, static_cast<int32_t>(targets.size())) << "one live screen drawn for each machine";
}

TEST_F(LevelFrameTest, TheCasinoMachinesScreensShowOnTheirPropsMidRoundAndAtRest) {
    tLevelFrameRun run;
    std::string output;
    // One frame after the last wait: the money pop-ups of the two plays hold each command back until they
    // fade, and the slot machine's screen does not outlast the usual sixty frames more.
    ASSERT_TRUE(RunLevelFrame("",
                              std::string("--headless --graphics=null --level-frame-play --level-frame-settle=1") +
                                  MACHINE_FRAME_COMMANDS,
                              &run, &output))
        << output;
    ExpectInOrderBeforeTheKeptFrame(
        output,
        {"Level frame: in play after ", "[FE] Loaded layout em_huge_SampleGiantBlackjackDeal.txt (",
         "[FE] Giant blackjack: dealt for 100, player ", "[FE] Slot machine screen of 3 reels: spin begins, win ",
         "[FE] Slot machine screen of 3 reels: reels at rest"},
        {"[FE] Giant blackjack: result ", "[FE] Destroyed screen slot_machine "});
    ExpectTheMachineScreensInTheDump(run.mDump, {"\nRenderTarget 21 (OffscreenFE) : ", "\nRenderTarget 23 "});
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_MACHINES_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_MACHINES_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the machines' frame's dump changed; if the change is meant, run "
                                                << "with " << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

TEST_F(LevelFrameTest, TheGiantRoulettesScreenShowsOnItsPropAtItsResult) {
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", std::string("--headless --graphics=null --level-frame-play") + ROULETTE_FRAME_COMMANDS,
                              &run, &output))
        << output;
    ExpectInOrderBeforeTheKeptFrame(output,
                                    {"Level frame: in play after ", "[Money] -500 awarded for reason 0: ",
                                     "[FE] Giant roulette: the wheel spins with 1 bets",
                                     "[FE] Giant roulette: pocket ", "Level frame: in play after "},
                                    {});
    ExpectTheMachineScreensInTheDump(run.mDump, {"\nRenderTarget 21 (OffscreenFE) : "});
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_MACHINES_VALUES.Rewrite("roulette-null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_MACHINES_VALUES.Read();
    ASSERT_EQ(values.count("roulette-null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("roulette-null-dump-crc"))
        << "the roulette's frame's dump changed; if the change is meant, run with " << LEVEL_FRAME_REWRITE
        << "=1 and say why in the change";
}

// A device the platform layer does not have, or a level the table does not, is refused by its option,
// before anything starts.
TEST_F(ProcessTest, AnUnknownGraphicsOrAudioDeviceOrLevelIsRefused) {
    const struct {
        const char* mOption;
        const char* mMessage;
    } cases[] = {{"--graphics=direct3d", "--graphics needs gl or null, not \"direct3d\""},
                 {"--audio=coreaudio", "--audio needs sdl or null, not \"coreaudio\""},
                 {"--level=ARENA_MINIGAMES", "--level needs a level's full name (LEVEL_MAIN_MENU ...), not \"ARENA_MINIGAMES\""},
                 {"--level=LEVEL_NONE", "--level needs a level's full name (LEVEL_MAIN_MENU ...), not \"LEVEL_NONE\""}};
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunGame("", std::string("--headless ") + c.mOption + " --frames=3", &output), 2) << output;
        EXPECT_NE(output.find(c.mMessage), std::string::npos) << output;
    }
}

// Headless, the null device is the output: the back end lists it and builds the down-mix of its stereo
// output while the audio manager starts, before the front end, and the run ends through its shutdown.
TEST_F(ProcessTest, AHeadlessRunStartsTheOutputChainOnTheNullDevice) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=3", &output), 0) << output;
    const size_t manager = output.find("WinMain: audio manager");
    const size_t enumeration = output.find("XAudio2 Device Enumeration Details");
    const size_t device = output.find("DeviceIndex = 0");
    const size_t rate = output.find("SampleRate = 48000Hz");
    const size_t downMix = output.find("6-to-2 DownMix Channel Created.");
    const size_t frontEnd = output.find("WinMain: front end");
    ASSERT_NE(frontEnd, std::string::npos) << output;
    EXPECT_LT(manager, enumeration) << output;
    EXPECT_LT(enumeration, device) << output;
    EXPECT_LT(device, rate) << output;
    EXPECT_LT(rate, downMix) << output;
    EXPECT_LT(downMix, frontEnd) << output;
    EXPECT_EQ(output.find("audio: SDL audio cannot start"), std::string::npos) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// The SDL output chosen on a headless run plays through SDL's disk driver, which writes the mix to its file.
TEST_F(ProcessTest, TheSdlOutputPlaysThroughTheDiskDriver) {
    const std::string file = mFolder.File("sdlaudio.raw");
    std::string output;
    ASSERT_EQ(RunGame("env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=\"" + file + "\"", "--headless --audio=sdl --frames=3",
                      &output),
              0)
        << output;
    EXPECT_NE(output.find("6-to-2 DownMix Channel Created."), std::string::npos) << output;
    EXPECT_EQ(output.find("audio: SDL audio cannot start"), std::string::npos) << output;
    std::error_code error;
    EXPECT_GT(std::filesystem::file_size(file, error), 0u) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

// An option the game does not know is named with the usage, and nothing of the game starts: a misspelt
// frame count must not leave a headless run going for ever.
TEST_F(ProcessTest, AnUnknownOptionIsRefusedWithTheUsage) {
    for (const char* unknown : {"--frame=3", "-headless", "--Frames=3", "level"}) {
        std::string output;
        EXPECT_EQ(RunGame("", std::string("--headless ") + unknown, &output), 2) << unknown << "\n" << output;
        EXPECT_NE(output.find(std::string("unknown option \"") + unknown + "\""), std::string::npos) << output;
        EXPECT_NE(output.find("Usage: gravemarch2 [options]"), std::string::npos) << output;
        EXPECT_EQ(output.find("WinMain"), std::string::npos) << output;
    }
}

// The level frame needs the folder it keeps the frame in, one that exists (a run that could keep
// nothing must not end as if it had), and a settle count it can draw; the settle count alone changes
// nothing and is refused too.
TEST_F(ProcessTest, ALevelFrameWithoutAFolderIsRefused) {
    std::string output;
    EXPECT_EQ(RunGame("", "--headless --level-frame=", &output), 2) << output;
    EXPECT_NE(output.find("--level-frame needs a folder"), std::string::npos) << output;
    EXPECT_EQ(output.find("WinMain"), std::string::npos) << output;
    const std::string missing = mFolder.File("no-such-folder");
    EXPECT_EQ(RunGame("", "--headless --frames=3 --level-frame=\"" + missing + "\"", &output), 2) << output;
    EXPECT_NE(output.find("--level-frame needs a folder that exists, not \"" + missing + "\""), std::string::npos)
        << output;
    EXPECT_EQ(output.find("WinMain"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(RunGame("", "--headless --level-frame-settle=5", &output), 2) << output;
    EXPECT_NE(output.find("--level-frame-settle needs --level-frame=DIR"), std::string::npos) << output;
    EXPECT_EQ(RunGame("", "--headless --level-frame-play", &output), 2) << output;
    EXPECT_NE(output.find("--level-frame-play needs --level-frame=DIR"), std::string::npos) << output;
    EXPECT_EQ(output.find("WinMain"), std::string::npos) << output;
    for (const char* count : {"0", "61", "-1", "x", ""}) {
        EXPECT_EQ(RunGame("", std::string("--headless --level-frame-settle=") + count, &output), 2) << count;
        EXPECT_NE(output.find(std::string("--level-frame-settle needs a whole number from 1 to 60, not \"") + count +
                              "\""),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("WinMain"), std::string::npos) << output;
    }
}

// The local player set down a few metres from an updating sample zombie is its target and seen: the
// zombie chases (full state 1) and walks towards the player, who stands still; the chase does not end
// short of the player, and within reach the zombie attacks (full state 4).
TEST_F(ProcessTest, ASampleZombieChasesThePlayerNearItAndAttacksWithinReach) {
    cHarnessRun run(*this, 1000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie start;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &start);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const COORD3 player(start.mX + 4.0f, start.mY, start.mZ);
    const auto place = [&](const COORD3& at) {
        char line[160];
        std::snprintf(line, sizeof(line), "setplayerpos 0 %f %f %f\n", at.x, at.y, at.z);
        return run.Send(line);
    };
    ok = found && place(player);
    bool chased = false, attacked = false, nearer = false;
    std::string seen;
    // Asked until the attack or the end of the run (a busy machine runs fewer frames per ask).
    for (int32_t asks = 0; ok && asks < 400 && !attacked; ++asks) {
        tHarnessZombie now;
        if (!AskZombie(run, 0, &now)) break;
        const float dx = player.x - now.mX, dz = player.z - now.mZ;
        const float length = std::sqrt(dx * dx + dz * dz);
        char step[48];
        std::snprintf(step, sizeof(step), "%d@%.2f ", now.mFullState, length);
        seen += step;
        attacked = now.mFullState == 4;          // ATTACK
        chased = chased || now.mFullState == 1;  // CHASE
        nearer = nearer || (now.mFullState == 1 && length < 3.7f);
        if (!attacked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(chased) << seen;
    EXPECT_TRUE(nearer) << "the chasing zombie walks towards its target: " << seen;
    EXPECT_TRUE(attacked) << seen;
}

// ---- Two copies of the game on a loopback co-op session ----

// One copy of a two-copy run: its own runtime folder (the single-instance lock), documents folder,
// log file and harness port; the game runs on its own thread. The game's own process id is written to a
// file before it starts, so that a test can end that copy, and only that one, with a signal.
class cCoopGame {
public:
    cCoopGame(const testsupport::cTempFolder& folder, const std::string& name, int32_t frames,
              const std::string& options = "", const std::string& executable = GM_GAME_EXECUTABLE)
        : mFile(folder.File(name + ".txt")), mPidFile(folder.File(name + ".pid")) {
        const std::string runtime = folder.File(name);
        std::filesystem::create_directories(runtime);
        std::filesystem::remove(mPidFile);
        const std::string command = "XDG_RUNTIME_DIR=\"" + runtime + "\" XDG_DOCUMENTS_DIR=\"" + runtime +
                                    "/Documents\" timeout -k 5 " + std::to_string(testsupport::ChildSeconds()) +
                                    " sh -c 'echo $$ >\"" + mPidFile + "\" && exec \"" + executable +
                                    "\" --headless --frames=" + std::to_string(frames) + " --harness-port=0 " +
                                    options + "' >\"" + mFile + "\" 2>&1";
        mGame = std::thread([this, command] {
            const int status = std::system(command.c_str());
            mStatus = (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;
            mEnded = true;
        });
    }
    // Sends the signal to this copy's own process while it runs; false once it has ended.
    bool Signal(int number) const {
        long pid = 0;
        std::ifstream(mPidFile) >> pid;
        return pid > 0 && !mEnded && kill(static_cast<pid_t>(pid), number) == 0;
    }
    ~cCoopGame() { Finish(); }
    std::string Log() const {
        std::stringstream now;
        now << std::ifstream(mFile).rdbuf();
        return now.str();
    }
    bool AwaitLog(const std::string& text) const {
        for (int32_t tries = 0; tries < 600; ++tries) {
            const std::string log = Log();
            if (log.find(text) != std::string::npos) return true;
            if (log.find("Shutdown: begin shutdown") != std::string::npos) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool Connect() {
        if (mPort == 0) mPort = ListeningPort(*this);
        if (mPort == 0) return false;
        mHarness = sockets::CreateSocket(sockets::eSocketKind::Stream);
        return sockets::ConnectWithTimeout(mHarness, {sockets::ADDRESS_LOOPBACK, mPort}, 5000) == 0;
    }
    bool Send(const std::string& line) const {
        return sockets::SendAll(mHarness, line.data(), line.size(), 5000) == static_cast<int32_t>(line.size());
    }
    // Sends the command and answers the values of its "named:" reply; false on an error reply.
    bool Ask(const std::string& command, const std::string& named, std::string* values) {
        if (!Send(command + "\n")) return false;
        const std::string key = named + ":";
        for (int32_t tries = 0; tries < 200; ++tries) {
            const size_t at = mReplies.rfind(key);
            const size_t end = at != std::string::npos ? mReplies.find('\n', at) : std::string::npos;
            if (end != std::string::npos) {
                *values = mReplies.substr(at + key.size(), end - at - key.size());
                mReplies.clear();
                return true;
            }
            if (mReplies.find("error:") != std::string::npos) {
                mReplies.clear();
                return false;
            }
            char buffer[256];
            const int32_t got = sockets::Receive(mHarness, buffer, sizeof(buffer));
            if (got > 0)
                mReplies.append(buffer, static_cast<size_t>(got));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    int Finish() {
        if (mHarness >= 0) sockets::Close(mHarness);
        mHarness = -1;
        if (mGame.joinable()) mGame.join();
        return mStatus;
    }

private:
    std::string mFile;
    std::string mPidFile;
    std::string mReplies;
    uint16_t mPort = 0;
    int32_t mHarness = -1;
    int mStatus = -1;
    std::atomic<bool> mEnded{false};
    std::thread mGame;
};

// An updating zombie as "getactivezombieinfo" tells it: where it stands and who decides it.
struct tCoopZombie {
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f;
    int32_t mOwner = -1;
};

bool AskCoopZombie(cCoopGame& game, tCoopZombie* zombie, int32_t index = 0) {
    std::string values;
    int32_t state = 0, fullState = 0;
    float health = 0.0f;
    return game.Ask("getactivezombieinfo " + std::to_string(index), "zombieinfo", &values) &&
           std::sscanf(values.c_str(), "%f,%f,%f,%d,%f,%d,%d", &zombie->mX, &zombie->mY, &zombie->mZ, &state, &health,
                       &fullState, &zombie->mOwner) == 7;
}

float FlatDistance(const tCoopZombie& a, float x, float z) { return std::hypot(a.mX - x, a.mZ - z); }

// A zombie the host decides that both copies update at the same place: its index in each copy's
// updating list (the lists need not agree: each copy activates its zombies on its own frames).
bool FindSharedZombie(cCoopGame& host, cCoopGame& client, int32_t index[2], tCoopZombie found[2]) {
    constexpr int32_t LOOKED_AT = 8;
    tCoopZombie clients[LOOKED_AT];
    int32_t known = 0;
    while (known < LOOKED_AT && AskCoopZombie(client, &clients[known], known)) ++known;
    for (int32_t h = 0; h < LOOKED_AT && AskCoopZombie(host, &found[0], h); ++h) {
        if (found[0].mOwner != 0) continue;
        for (int32_t c = 0; c < known; ++c)
            if (clients[c].mOwner == 0 && FlatDistance(clients[c], found[0].mX, found[0].mZ) < 0.5f) {
                index[0] = h;
                index[1] = c;
                found[1] = clients[c];
                return true;
            }
    }
    return false;
}

// Both copies enter play and join on the loopback session, user 0 hosting; each one's "port,address".
bool JoinCoopPair(cCoopGame* games[2], std::string ports[2]) {
    bool ok = true;
    for (int32_t n = 0; n < 2; ++n)
        ok = ok && games[n]->AwaitLog(LEVEL_ZOMBIES_LINE) && games[n]->AwaitLog(LEVEL_RESTART_LINE) &&
             games[n]->Connect() && games[n]->Send("connect\nchangeflow cGameplayFlow\n") &&
             games[n]->AwaitLog("[FLOW] Entering GameplayFlow");
    for (int32_t user = 0; ok && user < 2; ++user)
        ok = games[user]->Ask("coopopen " + std::to_string(user), "coopport", &ports[user]);
    return ok && games[0]->Send("coopjoin " + ports[1] + "\n") && games[1]->Send("coopjoin " + ports[0] + "\n") &&
           games[0]->AwaitLog("joined the peer") && games[1]->AwaitLog("joined the peer");
}

// Two copies of the game load the sample level, enter play and join on a loopback session, user 0
// hosting: the zombie both update first is decided by the host, whose snapshots go out through the
// session and move the client's copy to where the host has put it.
void ExpectTwoCopiesAgreeOnTheHostsZombie(const testsupport::cTempFolder& folder, const std::string& executable,
                                          bool lossy = false, const std::string& clientExecutable = "") {
    // Under loss the handshake is repeated and a lost snapshot waits for the next: more frames.
    const int32_t FRAMES = lossy ? 1500 : 1000;
    // Each copy on its own instance address, as copies on one machine run.
    cCoopGame host(folder, "host", FRAMES, "--instance-address=127.0.0.2", executable);
    cCoopGame client(folder, "client", FRAMES, "--instance-address=127.0.0.3",
                     clientExecutable.empty() ? executable : clientExecutable);
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    // The connection is open and the client moved onto the host's accepted port before the host's
    // zombie moves: a snapshot made before that is never sent.
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("header.IsRebind");
    // Each copy reads its role from the game's own queries.
    std::string roles[2];
    for (int32_t n = 0; ok && !lossy && n < 2; ++n) ok = games[n]->Ask("onlinequery", "onlinequery", &roles[n]);
    tCoopZombie before[2];
    int32_t index[2] = {0, 0};
    if (lossy) {
        // A lost snapshot leaves the client's copy on the last one until the next, sent 16 frames later:
        // the two copies may activate their zombies on different frames, so the one they share is found.
        ok = ok && FindSharedZombie(host, client, index, before);
    } else {
        for (int32_t n = 0; ok && n < 2; ++n) ok = AskCoopZombie(*games[n], &before[n]);
    }
    // The host puts it 2.5 back on both ground axes: a glide on the client, never a jump.
    tCoopZombie now[2];
    bool followed = false;
    {
        const float toX = before[0].mX - 2.5f, toZ = before[0].mZ - 2.5f;
        char move[128];
        std::snprintf(move, sizeof(move), "setactivezombiepos %d %f %f %f\n", index[0], toX, before[0].mY, toZ);
        ok = ok && host.Send(move);
        for (int32_t asks = 0; ok && asks < 100 && !followed; ++asks) {
            ok = AskCoopZombie(host, &now[0], index[0]) && AskCoopZombie(client, &now[1], index[1]);
            followed = ok && FlatDistance(now[1], now[0].mX, now[0].mZ) < 0.75f &&
                       FlatDistance(now[1], before[1].mX, before[1].mZ) > 1.5f;
            if (!followed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_EQ(host.Finish(), 0) << hostLog;
    ASSERT_EQ(client.Finish(), 0) << clientLog;
    ASSERT_TRUE(ok) << hostLog << clientLog;
    if (!lossy) {
        EXPECT_EQ(roles[0], "host=1,coop=1,fully=1,players=2");
        EXPECT_EQ(roles[1], "host=0,coop=1,fully=1,players=2");
    }
    {
        EXPECT_LT(FlatDistance(before[1], before[0].mX, before[0].mZ), 0.5f)
            << "the copies update another zombie first";
        EXPECT_TRUE(followed) << now[0].mX << "," << now[0].mZ << " " << now[1].mX << "," << now[1].mZ;
        EXPECT_EQ(now[0].mOwner, 0);
        EXPECT_EQ(now[1].mOwner, 0) << "the client takes the host's zombie as the host's";
    }
    // The host sent every unit and heard none; the client heard them all from its peer alone.
    int32_t counts[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
    for (int32_t user = 0; user < 2; ++user) {
        const std::string log = games[user]->Log();
        const std::string line = "Loopback session: user " + std::to_string(user) + " sent ";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(std::sscanf(log.c_str() + at + line.size(), "%d units, received %d, refused %d", &counts[user][0],
                              &counts[user][1], &counts[user][2]),
                  3);
    }
    EXPECT_GT(counts[0][0], 0);
    if (!lossy) {
        EXPECT_EQ(counts[0][1], 0);
        EXPECT_EQ(counts[1][0], 0) << "the client decides none of the host's zombies";
    }
    EXPECT_GT(counts[1][1], 0);
    EXPECT_EQ(counts[1][2], 0);
    // At the end each copy tells its connection's statistics: a measured round trip below 100 ms, the
    // sent rate and the target, then the rates, the targets and the smoothed bandwidth.
    for (int32_t user = 0; user < 2; ++user) {
        const std::string log = games[user]->Log();
        const std::string line = "Loopback session: user " + std::to_string(user) + " statistics ";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        float roundTrip = -1.0f, rate = -1.0f, target = -1.0f;
        ASSERT_EQ(std::sscanf(log.c_str() + at + line.size(), "%f,%f, %f", &roundTrip, &rate, &target), 3) << log;
        // Each copy's simulator draws from its own seed, so their losses do not fall together.
        EXPECT_GT(roundTrip, 0.0f) << "no probe was answered: " << user;
        EXPECT_LT(roundTrip, 100.0f) << user;
        EXPECT_GT(rate, 0.0f) << user;
        EXPECT_GE(target, 40.0f) << user;
        EXPECT_NE(log.find(line + "(2)", at), std::string::npos) << log;
    }
    EXPECT_NE(client.Log().find("Loopback session: user 1 heard the peer's greeting"), std::string::npos);
    // Both copies run the front-end synchroniser (its busy tell reaches the online side) and raise no notice.
    for (int32_t user = 0; user < 2; ++user) {
        const std::string log = games[user]->Log();
        EXPECT_NE(log.find("[FESYNC] Local side "), std::string::npos) << log;
        EXPECT_EQ(log.find("[FESYNC] RaiseDialog"), std::string::npos) << log;
    }
    // The client's arrival reaches the host's front end as the online object's join request: the host
    // shows the data exchange and closes it as the joined game starts; the client hears no request.
    const std::string hostFront = host.Log();
    const size_t request = hostFront.find("EVENT_TYPE_P2P_SIGNAL_READY");
    const size_t shown = hostFront.find("[FESYNC] Exchanging game data\n", request);
    EXPECT_NE(request, std::string::npos) << hostFront;
    EXPECT_NE(shown, std::string::npos) << hostFront;
    EXPECT_NE(hostFront.find("[FESYNC] Game data exchanged\n", shown), std::string::npos) << hostFront;
    EXPECT_EQ(client.Log().find("[FESYNC] Exchanging game data"), std::string::npos);
    // The units went over a connection of the reliable layer: the host's handshake, the client's rebind.
    const std::string hostEnd = host.Log(), clientEnd = client.Log();
    EXPECT_NE(hostEnd.find("cEndPoint: Listen -> Syn Recvd"), std::string::npos) << hostEnd;
    EXPECT_NE(hostEnd.find("cEndPoint: Syn Recvd -> Open"), std::string::npos) << hostEnd;
    EXPECT_NE(clientEnd.find("cEndPoint: Syn Sent -> Open"), std::string::npos) << clientEnd;
    EXPECT_NE(clientEnd.find("header.IsRebind"), std::string::npos) << clientEnd;
    EXPECT_EQ(clientEnd.find("-> Error"), std::string::npos) << clientEnd;
    // Under the simulator each copy lost about a fifth of what it sent and of what reached it.
    for (int32_t user = 0; lossy && user < 2; ++user) {
        const std::string log = games[user]->Log();
        const std::string line = "Loopback session: user " + std::to_string(user) + "'s network simulator kept ";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        unsigned kept[2] = {}, decided[2] = {};
        ASSERT_EQ(std::sscanf(log.c_str() + at + line.size(), "%u of %u sends and %u of %u receives", &kept[0],
                              &decided[0], &kept[1], &decided[1]),
                  4);
        for (int32_t way = 0; way < 2; ++way) {
            ASSERT_GT(decided[way], 20u) << log;
            const double lost = 1.0 - static_cast<double>(kept[way]) / decided[way];
            EXPECT_GT(lost, 0.1) << user << " " << way;
            EXPECT_LT(lost, 0.3) << user << " " << way;
        }
    }
}

TEST_F(ProcessTest, TwoCopiesOnALoopbackSessionAgreeOnTheHostsZombieAndTheClientFollowsIt) {
    ExpectTwoCopiesAgreeOnTheHostsZombie(mFolder, GM_GAME_EXECUTABLE);
}

// The same over the network simulator of both copies' sockets, which drops a fifth of the datagrams
// each sends and each receives: the handshake and the rebind complete, neither side's connection
// fails, and the client's copy of the host's zombie still follows it, each lost snapshot superseded
// by the host's next one. The client runs from a folder of its own with another random seed, as two
// machines seed their random numbers apart: with one seed the two simulators draw the same numbers,
// and about one run in eight lost every probe of a side or its answer.
TEST_F(ProcessTest, TwoCopiesOnALoopbackSessionKeepTheirConnectionWithAFifthOfTheDatagramsLost) {
    const std::string settings =
        "online_enable_net_sim = true\nonline_net_sim_lost_type = 1\nonline_net_sim_lost_rate = 20\n";
    UseOwnGameFolder(settings);
    const std::string client = MakeGameFolder("game-client", settings, 1237);
    ExpectTwoCopiesAgreeOnTheHostsZombie(mFolder, mExecutable, true, client);
}

// Reads a position reply ("playerinfo" or "proppos": x, y, z).
bool AskCoopPosition(cCoopGame& game, const std::string& command, const std::string& name, float xyz[3]) {
    std::string values;
    return game.Ask(command, name, &values) && std::sscanf(values.c_str(), "%f,%f,%f", &xyz[0], &xyz[1], &xyz[2]) == 3;
}

// Over the connection the host's player and a dynamic prop the host moves ("setplayerpos", "setproppos")
// come to stand at the host's place on the client, and the client's tally shows the host's events,
// player states, prop states and zombie states taken, none dropped. Both copies start on the third
// day's mission, the story before it completed: missions are not shared over a session, and a story
// mission only one copy started (which one did depended on timing) brought the host's story zombies
// and characters to a client that had none.
TEST_F(ProcessTest, TwoCopiesOnALoopbackSessionCarryTheHostsPlayerAndPropToTheClient) {
    constexpr int32_t FRAMES = 1500;
    constexpr int32_t CRATE_INSTANCE = 0x8001;
    UseOwnGameFolder("DefaultMission = SampleLaterMission\n");
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2", mExecutable);
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3", mExecutable);
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("header.IsRebind");
    float player[3] = {}, prop[3] = {}, seen[3] = {};
    ok = ok && AskCoopPosition(host, "getplayerinfo 0", "playerinfo", player) &&
         AskCoopPosition(host, "getproppos " + std::to_string(CRATE_INSTANCE), "proppos", prop);
    const float playerTo[3] = {player[0] + 2.0f, player[1], player[2] + 2.0f};
    const float propTo[3] = {prop[0] + 1.5f, prop[1] + 0.5f, prop[2] - 1.5f};
    char line[160];
    std::snprintf(line, sizeof(line), "setplayerpos 0 %f %f %f\n", playerTo[0], playerTo[1], playerTo[2]);
    ok = ok && host.Send(line);
    const auto near = [](const float a[3], const float b[3], float within) {
        return std::hypot(a[0] - b[0], a[2] - b[2]) < within;
    };
    bool playerFollowed = false, propFollowed = false;
    for (int32_t asks = 0; ok && asks < 400 && !playerFollowed; ++asks) {
        ok = AskCoopPosition(client, "getplayerinfo 0", "playerinfo", seen);
        playerFollowed = ok && near(seen, playerTo, 0.5f);
        if (!playerFollowed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    float hostProp[3] = {};
    std::snprintf(line, sizeof(line), "setproppos %d %f %f %f\n", CRATE_INSTANCE, propTo[0], propTo[1], propTo[2]);
    ok = ok && host.Send(line);
    for (int32_t asks = 0; ok && asks < 400 && !propFollowed; ++asks) {
        ok = AskCoopPosition(host, "getproppos " + std::to_string(CRATE_INSTANCE), "proppos", hostProp) &&
             AskCoopPosition(client, "getproppos " + std::to_string(CRATE_INSTANCE), "proppos", seen);
        propFollowed = ok && near(seen, hostProp, 0.5f) && !near(seen, prop, 0.5f);
        if (!propFollowed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_EQ(host.Finish(), 0) << hostLog;
    ASSERT_EQ(client.Finish(), 0) << clientLog;
    ASSERT_TRUE(ok) << hostLog << clientLog;
    EXPECT_TRUE(playerFollowed) << seen[0] << "," << seen[2] << " for " << playerTo[0] << "," << playerTo[2];
    EXPECT_TRUE(propFollowed) << seen[0] << "," << seen[2] << " for " << hostProp[0] << "," << hostProp[2];
    const std::string tally = "Loopback session: user 1 stored ";
    const size_t at = client.Log().find(tally);
    ASSERT_NE(at, std::string::npos) << client.Log();
    int32_t stored = -1, events = -1, players = -1, props = -1, zombies = -1, dropped = -1;
    ASSERT_EQ(std::sscanf(client.Log().c_str() + at + tally.size(),
                          "%d units of every kind; took events %d, players %d, props %d, zombies %d; dropped %d",
                          &stored, &events, &players, &props, &zombies, &dropped),
              6);
    EXPECT_GT(players, 0);
    EXPECT_GT(props, 0);
    EXPECT_GT(zombies, 0);
    EXPECT_EQ(dropped, 0) << client.Log();
    EXPECT_GT(events, 0) << "the host's broadcast events reach the client's game";
    ExpectNoAssertionReported(hostLog);
    ExpectNoAssertionReported(clientLog);
}

// The client's own player, moved by the harness on the client, stands at the client's place on the
// host: the client's player states reach the host, which takes them for the player the client drives.
TEST_F(ProcessTest, TwoCopiesOnALoopbackSessionCarryTheClientsPlayerToTheHost) {
    constexpr int32_t FRAMES = 1500;
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2");
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3");
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("header.IsRebind");
    float player[3] = {}, seen[3] = {};
    ok = ok && AskCoopPosition(client, "getplayerinfo 1", "playerinfo", player);
    const float playerTo[3] = {player[0] - 2.0f, player[1], player[2] + 2.0f};
    char line[160];
    std::snprintf(line, sizeof(line), "setplayerpos 1 %f %f %f\n", playerTo[0], playerTo[1], playerTo[2]);
    ok = ok && client.Send(line);
    bool followed = false;
    for (int32_t asks = 0; ok && asks < 100 && !followed; ++asks) {
        ok = AskCoopPosition(host, "getplayerinfo 1", "playerinfo", seen);
        followed = ok && std::hypot(seen[0] - playerTo[0], seen[2] - playerTo[2]) < 0.5f;
        if (!followed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_EQ(host.Finish(), 0) << hostLog;
    ASSERT_EQ(client.Finish(), 0) << clientLog;
    ASSERT_TRUE(ok) << hostLog << clientLog;
    EXPECT_TRUE(followed) << seen[0] << "," << seen[2] << " for " << playerTo[0] << "," << playerTo[2];
    const std::string tally = "Loopback session: user 0 stored ";
    const size_t at = host.Log().find(tally);
    ASSERT_NE(at, std::string::npos) << host.Log();
    int32_t stored = -1, events = -1, players = -1, props = -1, zombies = -1, dropped = -1;
    ASSERT_EQ(std::sscanf(host.Log().c_str() + at + tally.size(),
                          "%d units of every kind; took events %d, players %d, props %d, zombies %d; dropped %d",
                          &stored, &events, &players, &props, &zombies, &dropped),
              6);
    EXPECT_GT(players, 0) << host.Log() << "\n=====CLIENT\n" << client.Log();
    ExpectNoAssertionReported(hostLog);
    ExpectNoAssertionReported(clientLog);
}

// The client turns hostile ("coopforeign"): through its own open connection it sends the host a player
// state for the host's own player, a prop state for an instance that is no dynamic prop and a zombie
// record, none of which it may send. The host drops each at its dispatch with one line, its player
// stays where the host put it, and the session goes on: the host's player moved afterwards is followed
// on the client.
TEST_F(ProcessTest, AHostDropsTheUnitsAHostileClientMayNotSendAndKeepsItsSession) {
    constexpr int32_t FRAMES = 1500;
    constexpr int32_t NO_DYNAMIC_PROP = 0x7FF0;
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2");
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3");
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("header.IsRebind");
    float before[3] = {}, after[3] = {}, seen[3] = {};
    ok = ok && AskCoopPosition(host, "getplayerinfo 0", "playerinfo", before);
    // Unreliable units the client's endpoint holds back for its bandwidth are discarded at the frame's
    // end, as a peer's would be: the hostile peer sends again until the host has seen each kind.
    const std::string playerDrop = "UnPackDataFromRecv player unit for actor 0 from slot 1 dropped\n";
    const std::string zombieDrop = "CacheZombieDeadReckonInfoFromNetwork Failed";
    bool playerSeen = false, zombieSeen = false;
    std::string reply;
    for (int32_t rounds = 0; ok && rounds < 100 && !(playerSeen && zombieSeen); ++rounds) {
        for (const std::string& foreign :
             {std::string("player 0"), "prop " + std::to_string(NO_DYNAMIC_PROP), std::string("zombie 0")})
            ok = ok && client.Ask("coopforeign " + foreign, "coopforeign", &reply);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string log = host.Log();
        playerSeen = log.find(playerDrop) != std::string::npos;
        zombieSeen = log.find(zombieDrop) != std::string::npos;
    }
    ok = ok && AskCoopPosition(host, "getplayerinfo 0", "playerinfo", after);
    const bool stayed = ok && std::hypot(after[0] - before[0], after[2] - before[2]) < 0.5f;
    const float playerTo[3] = {before[0] + 2.0f, before[1], before[2] - 2.0f};
    char line[160];
    std::snprintf(line, sizeof(line), "setplayerpos 0 %f %f %f\n", playerTo[0], playerTo[1], playerTo[2]);
    ok = ok && host.Send(line);
    bool followed = false;
    for (int32_t asks = 0; ok && asks < 100 && !followed; ++asks) {
        ok = AskCoopPosition(client, "getplayerinfo 0", "playerinfo", seen);
        followed = ok && std::hypot(seen[0] - playerTo[0], seen[2] - playerTo[2]) < 0.5f;
        if (!followed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_EQ(host.Finish(), 0) << hostLog;
    ASSERT_EQ(client.Finish(), 0) << clientLog;
    ASSERT_TRUE(ok) << hostLog << clientLog;
    EXPECT_TRUE(stayed) << after[0] << "," << after[2] << " for " << before[0] << "," << before[2];
    EXPECT_TRUE(followed) << seen[0] << "," << seen[2] << " for " << playerTo[0] << "," << playerTo[2];
    const std::string endLog = host.Log();
    const auto count = [&endLog](const std::string& text) {
        size_t found = 0;
        for (size_t at = endLog.find(text); at != std::string::npos; at = endLog.find(text, at + 1)) ++found;
        return found;
    };
    EXPECT_TRUE(playerSeen && zombieSeen) << endLog;
    const std::string tally = "Loopback session: user 0 stored ";
    const size_t at = endLog.find(tally);
    ASSERT_NE(at, std::string::npos) << endLog;
    int32_t stored = -1, events = -1, players = -1, props = -1, zombies = -1, dropped = -1;
    ASSERT_EQ(std::sscanf(endLog.c_str() + at + tally.size(),
                          "%d units of every kind; took events %d, players %d, props %d, zombies %d; dropped %d",
                          &stored, &events, &players, &props, &zombies, &dropped),
              6);
    // Each drop is counted, and each player and zombie drop has its one line.
    EXPECT_GE(dropped, static_cast<int32_t>(count(playerDrop) + count(zombieDrop)) + 1) << endLog;
    EXPECT_GE(count(playerDrop), 1u);
    EXPECT_GE(count(zombieDrop), 1u);
    EXPECT_GE(props, 1);
    EXPECT_GE(zombies, 1);
    EXPECT_EQ(endLog.find("-> Error"), std::string::npos) << endLog;
    EXPECT_EQ(clientLog.find("-> Error"), std::string::npos) << clientLog;
    ExpectNoAssertionReported(hostLog);
    ExpectNoAssertionReported(clientLog);
}

// The client leaves the session through the harness ("coopclose"): within one heartbeat expiry the
// host's connection raises its error event and goes to Error, and the host goes on alone, answering and
// running its frames to its own end.
TEST_F(ProcessTest, AClientLeavesTheSessionAndTheHostCarriesOnAloneAfterItsConnectionsError) {
    constexpr int32_t FRAMES = 6000;
    constexpr double EXPIRY_SECONDS = 4.7, LATE_SECONDS = 3.0;
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2");
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3");
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("header.IsRebind");
    const auto left = std::chrono::steady_clock::now();
    ok = ok && client.Send("coopclose\n") && client.AwaitLog("Loopback session: user 1 sent ");
    const bool lost = ok && host.AwaitLog("Loopback session: user 0 lost its connection to the peer");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - left).count();
    tCoopZombie zombie;
    const bool answers = lost && AskCoopZombie(host, &zombie);
    const bool hostStopped = host.Signal(SIGTERM), clientStopped = client.Signal(SIGTERM);
    const int hostStatus = host.Finish(), clientStatus = client.Finish();
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_TRUE(ok) << hostLog << clientLog;
    ASSERT_TRUE(lost) << "the host never lost the connection the client left\n" << hostLog;
    EXPECT_LE(seconds, EXPIRY_SECONDS + LATE_SECONDS) << "the host saw the leave " << seconds << " s after it";
    // The connection itself went to Error (its change is logged once), behind its endpoint's.
    const auto linesWith = [](const std::string& log, const std::string& first, const std::string& second) {
        size_t found = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.find(first) != std::string::npos && line.find(second) != std::string::npos) ++found;
        return found;
    };
    EXPECT_EQ(linesWith(hostLog, "[connectiongameclient] ", " -> Error"), 1u) << hostLog;
    EXPECT_EQ(linesWith(hostLog, "cEndPoint: Open -> Error", ""), 1u) << hostLog;
    EXPECT_TRUE(answers) << hostLog;
    EXPECT_TRUE(hostStopped) << "the host ended before its quit signal\n" << hostLog;
    EXPECT_TRUE(clientStopped) << clientLog;
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_EQ(clientStatus, 0) << clientLog;
    ExpectNoAssertionReported(hostLog);
    ExpectNoAssertionReported(clientLog);
}

// The client's player quits the online game ("onlinequit", as the front end's quit does): the client
// announces it with HostBoot, the host answers with its own quit and takes its side down, the client
// loses the link, completes its announced quit and finishes; both copies log the quit machine's
// decisions in order and play on alone.
TEST_F(ProcessTest, AClientsQuitEndsTheSessionOnBothCopiesThroughTheQuitMachine) {
    constexpr int32_t FRAMES = 6000;
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2");
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3");
    cCoopGame* games[] = {&host, &client};
    std::string ports[2], state;
    bool ok = JoinCoopPair(games, ports);
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("header.IsRebind");
    ok = ok && client.Ask("onlinequit", "onlinequit", &state);
    const bool ended = ok && host.AwaitLog("Finalizing quiting") && client.AwaitLog("Finalizing quiting");
    tCoopZombie zombie[2];
    const bool playOn = ended && AskCoopZombie(host, &zombie[0]) && AskCoopZombie(client, &zombie[1]);
    const bool hostStopped = host.Signal(SIGTERM), clientStopped = client.Signal(SIGTERM);
    const int hostStatus = host.Finish(), clientStatus = client.Finish();
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_TRUE(ok) << hostLog << clientLog;
    EXPECT_EQ(state, "2") << "the client quit from matching peer to peer";
    ASSERT_TRUE(ended) << hostLog << clientLog;
    EXPECT_TRUE(playOn) << hostLog << clientLog;
    const auto inOrder = [](const std::string& log, const std::vector<std::string>& lines) {
        size_t at = 0;
        for (const std::string& line : lines) {
            at = log.find(line, at);
            if (at == std::string::npos) return line;
            at += line.size();
        }
        return std::string();
    };
    EXPECT_EQ(inOrder(clientLog, {"Calling QuitP2P...\n", "The current state is: matching p2p \n",
                                  "The logout reason is: CLIENT_QUIT \n", "Reason CLIENT_QUIT is stored\n",
                                  "[FESYNC] Quit announced, reason 7", "user 1 lost its connection to the peer",
                                  "Calling QuitP2P...\n", "The logout reason is: DISCONNECTION \n",
                                  "Reason DISCONNECTION is neglected.\n", "Loopback session: user 1 sent ",
                                  "The current state is: quiting p2p \n", "The logout reason is: FINALIZE \n",
                                  "Finalizing quiting\n", "[FESYNC] Lobby table cleared"}),
              "")
        << clientLog;
    EXPECT_EQ(inOrder(hostLog, {"CacheQuitData QuitOnlineDataCache_logout_reason 15    data_logout_reason: 8\n",
                                "Calling QuitP2P...\n", "The current state is: matching p2p \n",
                                "The logout reason is: RESPOND_TO_CLIENT_QUIT \n",
                                "Reason RESPOND_TO_CLIENT_QUIT is stored\n", "Loopback session: user 0 sent ",
                                "cP2PClient: leaving the network game", "The logout reason is: FINALIZE \n",
                                "Finalizing quiting\n", "[FESYNC] Lobby table cleared"}),
              "")
        << hostLog;
    EXPECT_EQ(hostLog.find("HostBoot CLIENT_QUIT from user 1 on the host: ignored"), std::string::npos) << "the host took the client's boot\n" << hostLog;
    EXPECT_EQ(clientLog.find("cP2PClient: leaving the network game"), std::string::npos)
        << "a co-op client leaves when its quit finishes\n" << clientLog;
    EXPECT_TRUE(hostStopped) << hostLog;
    EXPECT_TRUE(clientStopped) << clientLog;
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_EQ(clientStatus, 0) << clientLog;
    ExpectNoAssertionReported(hostLog);
    ExpectNoAssertionReported(clientLog);
}

// One broadcast event the host raises ("partygoto": player 0 sends the party to a point) travels as a
// reliable unit to the client, whose game takes it exactly once, over simulators that drop a fifth of
// the datagrams each way: a lost unit or a lost acknowledgement has it sent again.
TEST_F(ProcessTest, ABroadcastEventTheHostRaisesArrivesOnTheClientExactlyOnce) {
    constexpr int32_t FRAMES = 6000;
    const std::string settings =
        "online_enable_net_sim = true\nonline_net_sim_lost_type = 1\nonline_net_sim_lost_rate = 20\n";
    UseOwnGameFolder(settings);
    const std::string clientExecutable = MakeGameFolder("game-client", settings, 1237);
    const std::string arrived = "About to broadcast incoming network event: SetNPCLogic";
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2", mExecutable);
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3", clientExecutable);
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("header.IsRebind");
    const bool before = ok && client.Log().find(arrived) == std::string::npos;
    ok = ok && host.Send("partygoto 3 0 4\n") && client.AwaitLog(arrived);
    // Long enough for any repeat of its datagram to have come and gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    const bool hostStopped = host.Signal(SIGTERM), clientStopped = client.Signal(SIGTERM);
    const int hostStatus = host.Finish(), clientStatus = client.Finish();
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_TRUE(ok) << hostLog << clientLog;
    EXPECT_TRUE(before) << clientLog;
    size_t times = 0;
    for (size_t at = clientLog.find(arrived); at != std::string::npos; at = clientLog.find(arrived, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << clientLog;
    EXPECT_TRUE(hostStopped && clientStopped);
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_EQ(clientStatus, 0) << clientLog;
    ExpectNoAssertionReported(hostLog);
    ExpectNoAssertionReported(clientLog);
}

// The host copy is ended early by a quit signal and its side of the connection falls silent: within one
// heartbeat expiry of its end the client's endpoint logs the expiry and goes to Error, the client goes
// on running its frames and answering, and it ends through its own shutdown with status 0.
TEST_F(ProcessTest, TheClientOfAHostEndedEarlyExpiresItsHeartbeatWithinTheExpiryAndEndsNormally) {
    // Only a bound: each copy is ended by a signal as soon as the test has what it waits for.
    constexpr int32_t FRAMES = 6000;
    // The normal heartbeat expiry; a busy machine runs the client's frames late, never early.
    constexpr double EXPIRY_SECONDS = 4.7, LATE_SECONDS = 3.0;
    const std::string expiredLine = "heart beat EXPIRED!!!!";
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2");
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3");
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    // Open on both sides, and the client hears the host on the port it was accepted onto.
    ok = ok && host.AwaitLog("cEndPoint: Syn Recvd -> Open") && client.AwaitLog("cEndPoint: Syn Sent -> Open") &&
         client.AwaitLog("header.IsRebind");
    const bool aliveBefore = ok && client.Log().find(expiredLine) == std::string::npos;
    const auto signalled = std::chrono::steady_clock::now();
    ok = ok && host.Signal(SIGTERM);
    const bool expired = ok && client.AwaitLog(expiredLine);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    ok = expired && client.AwaitLog("cEndPoint: Open -> Error") &&
         client.AwaitLog("Loopback session: user 1 lost its connection to the peer");
    // The copy that lost its peer still runs its frames and answers the harness.
    tCoopZombie zombie;
    const bool answers = ok && AskCoopZombie(client, &zombie);
    const bool stopped = client.Signal(SIGTERM);
    const int hostStatus = host.Finish(), clientStatus = client.Finish();
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ExpectNoAssertionReported(hostLog);
    ExpectNoAssertionReported(clientLog);
    ASSERT_EQ(hostStatus, 0) << hostLog;
    ASSERT_TRUE(aliveBefore) << hostLog << clientLog;
    ASSERT_TRUE(expired) << "the client never logged the expiry\n" << clientLog;
    EXPECT_GE(seconds, EXPIRY_SECONDS / 2) << "the client gave up on a host that was heard moments before";
    EXPECT_LE(seconds, EXPIRY_SECONDS + LATE_SECONDS) << "the expiry came " << seconds << " s after the host's end";
    EXPECT_TRUE(ok) << clientLog;
    EXPECT_TRUE(answers) << clientLog;
    EXPECT_TRUE(stopped) << "the client ended before its quit signal\n" << clientLog;
    ASSERT_EQ(clientStatus, 0) << clientLog;
    EXPECT_EQ(ShutdownStepsIn(hostLog), SHUTDOWN_STEPS) << hostLog;
    EXPECT_EQ(ShutdownStepsIn(clientLog), SHUTDOWN_STEPS) << clientLog;
    // One expiry, one change to Error of the endpoint and one of its connection, and the host itself
    // never lost its connection before its end.
    const auto count = [](const std::string& log, const std::string& text) {
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count(clientLog, expiredLine), 1u) << clientLog;
    EXPECT_EQ(count(clientLog, "-> Error"), 2u) << clientLog;
    EXPECT_EQ(count(clientLog, "cEndPoint: Open -> Error"), 1u) << clientLog;
    EXPECT_EQ(count(clientLog, "[connectiongameclient] initialized -> Error"), 1u) << clientLog;
    EXPECT_EQ(hostLog.find("-> Error"), std::string::npos) << hostLog;
    EXPECT_NE(clientLog.find("Loopback session: user 1 sent "), std::string::npos) << clientLog;
    // What the client sent to the gone host's port until the expiry never made its own receive fail.
    EXPECT_EQ(clientLog.find("RecvDataFrom failed"), std::string::npos) << clientLog;
}

// A datagram of the co-op transport as a peer might send it: a header with no flag and the units'
// bytes behind it, the header's own numbers as given.
std::vector<uint8_t> CoopDatagram(const std::vector<uint8_t>& units, uint8_t acks = 0) {
    const size_t size = 14 + static_cast<size_t>(acks) + (acks & 1u) + units.size();
    std::vector<uint8_t> bytes = {static_cast<uint8_t>((size - 2) & 0xFF), static_cast<uint8_t>((size - 2) >> 8), 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, acks};
    bytes.resize(size - units.size(), 0);
    bytes.insert(bytes.end(), units.begin(), units.end());
    return bytes;
}

// A third socket on the machine sends the client a datagram too large for the reliable layer, an empty
// one and five that lie: a header counting 21 acknowledgements, a unit whose size runs past the
// datagram, a unit of kind 7, an event whose length byte disagrees with its size and a zombie record cut
// short; a fourth on the host's own address sends a SYN, an RST, a rebind naming its own port and an
// acknowledgement, then replays them as a burst; a fifth on a foreign address sends a rebind. The
// client's layer (or, for a rebind from the host's address, its endpoint) drops each, logged with its
// sender and size; its connection stays open, and it goes on following the host's zombie to a clean end.
// A sixth, on the host's own address, floods the host's listening port with more SYNs than the endpoint
// pool holds: the host's listener refuses each, logged, before any endpoint is taken for it.
TEST_F(ProcessTest, AClientDropsOversizedEmptyAndLyingDatagramsAndKeepsFollowingTheHost) {
    constexpr int32_t FRAMES = 1000;
    // The two share an online folder, where each publishes its identity under its instance address.
    const std::string online = " --online-folder=\"" + mFolder.File("online") + "\"";
    cCoopGame host(mFolder, "host", FRAMES, "--instance-address=127.0.0.2" + online);
    cCoopGame client(mFolder, "client", FRAMES, "--instance-address=127.0.0.3" + online);
    cCoopGame* games[] = {&host, &client};
    std::string ports[2];
    bool ok = JoinCoopPair(games, ports);
    const int32_t clientPort = std::atoi(ports[1].c_str());
    const int32_t stranger = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    ok = ok && clientPort > 0 && stranger >= 0 && sockets::Bind(stranger, {0x7F000004u, 0}) == 0;
    sockets::tSocketAddress strangerAddress{};
    ok = ok && sockets::GetLocalAddress(stranger, &strangerAddress) == 0;
    const std::string strangerName = "127.0.0.4:" + std::to_string(strangerAddress.mPort);
    const std::vector<uint8_t> oversized(1400, 0x42);
    const sockets::tSocketAddress to{0x7F000003u, static_cast<uint16_t>(clientPort)};
    ok = ok && sockets::SendTo(stranger, oversized.data(), oversized.size(), to) == 1400 &&
         sockets::SendTo(stranger, oversized.data(), 0, to) == 0;
    // Each lie and the line its reader logs.
    std::vector<uint8_t> record(18, 0);
    std::vector<uint8_t> past = {0x00, 0x04, 0x00, 0x30, 0xA9, 0xA9}, seven = {0x00, 0x07, 0x00, 0x12, 0xA9, 0xA9};
    past.insert(past.end(), record.begin(), record.end());
    seven.insert(seven.end(), record.begin(), record.end());
    const std::vector<uint8_t> event = {0x01, 0x00, 0x00, 0x0B, 0xA9, 0xA9, 0x01, 0x00, 0x25,
                                        0x04, 0x00, 0x00, 0x00, 0x01, 0xAA, 0xBB, 0xCC};
    std::vector<uint8_t> cut = {0x00, 0x04, 0x00, 0x11, 0xA9, 0xA9};
    cut.insert(cut.end(), record.begin(), record.end() - 1);
    // Each lie, which the sender rule drops before its header or units are read.
    const std::vector<uint8_t> lies[] = {CoopDatagram(std::vector<uint8_t>(22, 1), 21), CoopDatagram(past),
                                         CoopDatagram(seven), CoopDatagram(event), CoopDatagram(cut)};
    for (const auto& lie : lies)
        ok = ok && sockets::SendTo(stranger, lie.data(), lie.size(), to) == static_cast<int32_t>(lie.size());
    if (stranger >= 0) sockets::Close(stranger);
    // A third socket on the host's own address: a SYN, an RST, a rebind naming its own port and an
    // acknowledgement with numbers, each a well-formed datagram the client's connection must not take.
    // The numbers are fixed: the test learns none of the host's (the endpoints' lines at the level they
    // run at name none, the initial number is random, and no datagram of the connection reaches a third
    // socket), and the sender rule drops them before it looks at any number.
    const int32_t forger = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    ok = ok && forger >= 0 && sockets::Bind(forger, {0x7F000002u, 0}) == 0;
    sockets::tSocketAddress forgerAddress{};
    ok = ok && sockets::GetLocalAddress(forger, &forgerAddress) == 0;
    const uint16_t forgerPort = forgerAddress.mPort;
    const auto control = [](uint8_t flags, uint16_t seq, uint16_t ack, uint16_t port, bool syn) {
        std::vector<uint8_t> bytes = {0, 0, flags, 0, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq),
                                      static_cast<uint8_t>(ack >> 8), static_cast<uint8_t>(ack),
                                      static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), 0xFF, 0xFF, 0, 0};
        if (syn) bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
        bytes[0] = static_cast<uint8_t>(bytes.size() - 2);
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> forged = {
        control(0x01, 1, 0, 0, true), control(0x04, 2, 0, 0, false), control(0x22, 3, 0, forgerPort, false),
        control(0x02, 4, 5, 0, false)};
    // Sent, then replayed as a burst, as old datagrams of the connection would be.
    for (int32_t round = 0; round < 2; ++round)
        for (const auto& datagram : forged)
            ok = ok &&
                 sockets::SendTo(forger, datagram.data(), datagram.size(), to) == static_cast<int32_t>(datagram.size());
    if (forger >= 0) sockets::Close(forger);
    // A rebind for the client's connection from a foreign address, naming that address's own port.
    const int32_t foreign = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    ok = ok && foreign >= 0 && sockets::Bind(foreign, {0x7F000005u, 0}) == 0;
    sockets::tSocketAddress foreignAddress{};
    ok = ok && sockets::GetLocalAddress(foreign, &foreignAddress) == 0;
    const std::vector<uint8_t> foreignRebind = control(0x22, 5, 0, foreignAddress.mPort, false);
    ok = ok && sockets::SendTo(foreign, foreignRebind.data(), foreignRebind.size(), to) ==
                   static_cast<int32_t>(foreignRebind.size());
    if (foreign >= 0) sockets::Close(foreign);
    const std::string foreignName = "127.0.0.5:" + std::to_string(foreignAddress.mPort);
    // The SYN flood at the port the host listens on, each with its own number and a non-zero peer id:
    // one more than the online object's pool of four endpoints.
    constexpr int32_t POOLED_ENDPOINTS = 4;
    const int32_t hostPort = std::atoi(ports[0].c_str());
    const int32_t flooder = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    ok = ok && hostPort > 0 && flooder >= 0 && sockets::Bind(flooder, {0x7F000002u, 0}) == 0;
    sockets::tSocketAddress flooderAddress{};
    ok = ok && sockets::GetLocalAddress(flooder, &flooderAddress) == 0;
    const sockets::tSocketAddress toHost{0x7F000002u, static_cast<uint16_t>(hostPort)};
    const std::vector<uint8_t> flood = control(0x01, 0, 0, 0, true);
    for (int32_t n = 0; n <= POOLED_ENDPOINTS; ++n) {
        std::vector<uint8_t> syn = flood;
        syn[5] = static_cast<uint8_t>(n + 1);
        syn.back() = static_cast<uint8_t>(0x10 + n);
        ok = ok && sockets::SendTo(flooder, syn.data(), syn.size(), toHost) == static_cast<int32_t>(syn.size());
    }
    if (flooder >= 0) sockets::Close(flooder);
    const std::string floodLine =
        "ignored " + std::to_string(flood.size()) + " bytes from 127.0.0.2:" + std::to_string(flooderAddress.mPort) + "\n";
    const std::string forgedLine = " bytes from 127.0.0.2:" + std::to_string(forgerPort) + "\n";
    const auto ignoredLine = [](size_t size, const std::string& from) {
        return "ignored " + std::to_string(size) + " bytes from " + from + "\n";
    };
    ok = ok && client.AwaitLog("RecvDataFrom dropped a datagram larger than its 1264 bytes from " + strangerName);
    ok = ok && client.AwaitLog("an empty or oversized datagram from " + strangerName + " was dropped");
    for (const auto& lie : lies) ok = ok && client.AwaitLog(ignoredLine(lie.size(), strangerName));
    ok = ok && client.AwaitLog(ignoredLine(forged.back().size(), "127.0.0.2:" + std::to_string(forgerPort)));
    ok = ok && client.AwaitLog(ignoredLine(foreignRebind.size(), foreignName));
    ok = ok && host.AwaitLog(floodLine);
    tCoopZombie before[2];
    for (int32_t n = 0; ok && n < 2; ++n) ok = AskCoopZombie(*games[n], &before[n]);
    const float toX = before[0].mX - 2.5f, toZ = before[0].mZ - 2.5f;
    char move[128];
    std::snprintf(move, sizeof(move), "setactivezombiepos 0 %f %f %f\n", toX, before[0].mY, toZ);
    ok = ok && host.Send(move);
    tCoopZombie now[2];
    bool followed = false;
    for (int32_t asks = 0; ok && asks < 100 && !followed; ++asks) {
        ok = AskCoopZombie(host, &now[0]) && AskCoopZombie(client, &now[1]);
        followed = ok && FlatDistance(now[1], now[0].mX, now[0].mZ) < 0.75f &&
                   FlatDistance(now[1], before[1].mX, before[1].mZ) > 1.5f;
        if (!followed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_EQ(host.Finish(), 0) << hostLog;
    ASSERT_EQ(client.Finish(), 0) << clientLog;
    ASSERT_TRUE(ok) << hostLog << clientLog;
    EXPECT_TRUE(followed) << now[0].mX << "," << now[0].mZ << " " << now[1].mX << "," << now[1].mZ;
    // The session's tally is written at the shutdown.
    const std::string endLog = client.Log();
    EXPECT_EQ(endLog.find("RecvDataFrom failed"), std::string::npos) << endLog;
    const std::string line = "Loopback session: user 1 sent ";
    const size_t at = endLog.find(line);
    ASSERT_NE(at, std::string::npos) << endLog;
    int32_t sent = -1, received = -1, refused = -1;
    ASSERT_EQ(std::sscanf(endLog.c_str() + at + line.size(), "%d units, received %d, refused %d", &sent, &received,
                          &refused),
              3);
    EXPECT_GT(received, 0);
    EXPECT_EQ(refused, 16)
        << "the oversized, the empty, the five lying, the four forged twice over and the foreign rebind";
    // The layer drops a forged datagram by its sender; a rebind from the host's own address that comes
    // before the host's real one is let through to the endpoint, whose rebind rule drops it in turn.
    size_t forgedDrops = 0;
    const std::string endpointDrop =
        "a datagram from 127.0.0.2:" + std::to_string(forgerPort) + " is not the peer's, dropped\n";
    for (const std::string& drop : {forgedLine, endpointDrop})
        for (size_t at2 = endLog.find(drop); at2 != std::string::npos; at2 = endLog.find(drop, at2 + 1)) ++forgedDrops;
    EXPECT_EQ(forgedDrops, 2 * forged.size()) << endLog;
    EXPECT_EQ(endLog.find("-> Close Wait"), std::string::npos) << endLog;
    EXPECT_EQ(endLog.find("-> Error"), std::string::npos) << endLog;
    // Every SYN of the flood was refused with its line, the host's pool lent out only what the session
    // took, and the host never fell back to listening or a handshake for a stranger.
    const std::string hostEnd = host.Log();
    size_t floodDrops = 0;
    for (size_t at2 = hostEnd.find(floodLine); at2 != std::string::npos; at2 = hostEnd.find(floodLine, at2 + 1))
        ++floodDrops;
    EXPECT_EQ(floodDrops, static_cast<size_t>(POOLED_ENDPOINTS + 1)) << hostEnd;
    EXPECT_NE(hostEnd.find("Loopback session: user 0 holds 1 of the 4 pooled endpoints\n"), std::string::npos)
        << hostEnd;
    EXPECT_EQ(hostEnd.find("the endpoint pool is empty"), std::string::npos) << hostEnd;
    EXPECT_EQ(hostEnd.find("-> Error"), std::string::npos) << hostEnd;
    for (const char* record : {"online/identity-127.0.0.2.rec", "online/identity-127.0.0.3.rec"})
        EXPECT_TRUE(std::filesystem::exists(mFolder.File(record))) << record;
}

// ---- The zombie special states in the running game ----
// A sample zombie asked for HANGING through the interpreter, as a prop that hangs a zombie asks, stays
// hanging (the state has no way out of its own); asked then for REACHUP with no blocked path above it,
// its own handler sends it on at once.
TEST_F(ProcessTest, ASampleZombieStaysHangingWhenAskedAndLeavesAReachUpWithNothingAbove) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string seen;
    auto state = [&run, &seen]() {
        tHarnessZombie asked;
        const int32_t value = AskZombie(run, 0, &asked) ? asked.mFullState : -1;
        seen += std::to_string(value) + ',';
        return value;
    };
    const bool hung = found && SendUntil(run, "setzombiestate 0 14\n", [&state]() { return state() == 14; });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool held = hung && state() == 14;
    const bool left = held && SendUntil(run, "setzombiestate 0 53\n", [&state]() {
                          const int32_t value = state();
                          return value >= 0 && value != 14 && value != 53;
                      });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    EXPECT_TRUE(hung) << seen;
    EXPECT_TRUE(held) << seen;
    EXPECT_TRUE(left) << seen;
}
// ---- end of the zombie special states in the running game ----

// ---- The zombie kill tally in the running game ----
// Sends the command and reads the three numbers of its "zombiekills" reply.
template <typename tRun>
bool AskKillTally(const tRun& run, int32_t tally[3]) {
    std::string replies;
    const char* values = AwaitNamedReply(run, "getzombiekills\n", "zombiekills", &replies);
    return values != nullptr && std::sscanf(values, "%d,%d,%d", &tally[0], &tally[1], &tally[2]) == 3;
}

// The two active sample zombies killed through the interpreter each count once in the local player's
// tally; with the count set to 48 first, the second kill is the 50th and awards its milestone.
TEST_F(ProcessTest, SampleZombieKillsCountInTheKillTallyAndTheFiftiethAwardsItsMilestone) {
    cHarnessRun run(*this, 600);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 1, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int32_t before[3] = {-1, -1, -1}, afterFirst[3] = {-1, -1, -1}, now[3] = {-1, -1, -1};
    const bool readBefore = found && run.Send("setzombiekills 48\n") && AskKillTally(run, before);
    // One kill at a time: the next is sent once the tally has heard of the last.
    auto kill = [&](int32_t index, int32_t expected) {
        if (!run.Send("killzombie " + std::to_string(index) + "\n")) return false;
        for (int32_t waits = 0; waits < 30; ++waits) {
            if (AskKillTally(run, now) && now[0] == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    const bool first = readBefore && kill(0, 49);
    std::copy(now, now + 3, afterFirst);
    const bool second = first && kill(1, 50);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found && readBefore) << output;
    EXPECT_EQ(before[0], 48) << output;
    EXPECT_TRUE(first) << now[0] << output;
    EXPECT_TRUE(second) << now[0] << output;
    EXPECT_EQ(now[1], before[1]) << "the sample zombies are no gas zombies";
    EXPECT_EQ(afterFirst[2], before[2]) << "the 49th kill reaches no milestone and carries no points";
    EXPECT_EQ(now[2], before[2] + 500) << "the 50th kill awards 500 points";
}
// ---- end of the zombie kill tally in the running game ----

// ---- A zombie's fire in the running game ----
// A sample zombie set on fire through the test interpreter goes through the timed-effect event and its
// handler: it chars as it burns, the fire kills it, and once the fire is out its flames have stopped.
// Where the level's particles have no flame to start, the fire's certain kill is what kills. Another
// zombie frozen the same way freezes solid; electrified then, it drains in its late step until its
// killing hit, which ends the hold.
TEST_F(ProcessTest, SampleZombiesSetOnFireFrozenOrElectrifiedBurnOutFreezeSolidOrDie) {
    cHarnessRun run(*this, 1000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string replies;
    // The named reply's values, empty when it did not come.
    auto ask = [&run, &replies](const std::string& command, const char* name) {
        const char* values = AwaitNamedReply(run, command, name, &replies, "zombie not found");
        return std::string(values != nullptr ? values : "");
    };
    int32_t record = -1, frozenRecord = -1, electrifiedRecord = -1, active = 0;
    const bool lit = found && std::sscanf(ask("setzombieonfire 0 3\n", "zombieonfire").c_str(), "%d", &record) == 1;
    const bool freezing = lit &&
                          std::sscanf(ask("freezezombie 1 20\n", "zombiefrozen").c_str(), "%d", &frozenRecord) == 1 &&
                          frozenRecord != record;
    constexpr int32_t FROZEN_SOLID = 2;  // the freeze state of a zombie frozen solid
    struct tFire {
        int32_t mBurning = 0, mFlames = 0, mChar = 0, mState = -1, mFreeze = 4, mElectrified = 0;
        float mHealth = 0.0f;
    };
    auto askFire = [&ask](int32_t zombieRecord, tFire* fire) {
        return std::sscanf(ask("getzombiefire " + std::to_string(zombieRecord) + "\n", "zombiefire").c_str(),
                           "%d,%d,%d,%f,%d,%d,%d", &fire->mBurning, &fire->mFlames, &fire->mChar, &fire->mHealth,
                           &fire->mState, &fire->mFreeze, &fire->mElectrified) == 7;
    };
    bool died = false, out = false, frozen = false, electrifying = false, shocked = false;
    int32_t charred = 0;
    // Asked until the effects have run their course; the run's frames bound it, not the clock.
    while (lit && run.Running() && !(out && (shocked || !freezing))) {
        tFire fire;
        if (!out && askFire(record, &fire)) {
            charred = std::max(charred, fire.mChar);
            died = died || fire.mHealth <= 0.0f;
            out = died && charred > 0 && fire.mBurning == 0 && fire.mFlames == 0;
        }
        if (freezing && !frozen && askFire(frozenRecord, &fire)) frozen = fire.mFreeze == FROZEN_SOLID;
        // The level updates two zombies: the frozen one is electrified once it is solid.
        if (frozen && !electrifying) {
            electrifying = std::sscanf(ask("electrifyzombie 1\n", "zombieelectrified").c_str(), "%d,%d",
                                       &electrifiedRecord, &active) == 2 &&
                           active == 1 && electrifiedRecord == frozenRecord;
        } else if (electrifying && !shocked && askFire(electrifiedRecord, &fire)) {
            shocked = fire.mHealth <= 0.0f && fire.mElectrified == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(lit) << output;
    EXPECT_GT(charred, 0) << output;
    EXPECT_TRUE(died) << output;
    EXPECT_TRUE(out) << output;
    EXPECT_TRUE(freezing) << output;
    EXPECT_TRUE(frozen) << output;
    EXPECT_TRUE(electrifying) << output;
    EXPECT_TRUE(shocked) << output;
}

}  // namespace

// A grabbing blob's hit through the interpreter ("blobhit", the game's blob-hit event of blob type 23)
// starts the blob game for player 0, whose on-foot logic holds it in the struggle (row 9) while the game
// runs; without a wiggle the game fails at its end and the player stands again.
TEST_F(ProcessTest, AGrabbingBlobPutsPlayerZeroIntoTheBlobGameAndItsStruggleUntilTheGameEnds) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle, row 34;";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("blobhit 0\n") && run.AwaitLog("[BUTTONGAME] blob wiggle: start, player 0");
    const std::string struggling = "[PlayerAI] Player 0 command: logic 7, goal idle, row 9;";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", struggling);
    ok = ok && run.AwaitLog("[BUTTONGAME] blob wiggle: failed, player 0");
    const size_t ended = run.Log().find("[BUTTONGAME] blob wiggle: failed, player 0");
    ok = ok && SendUntil(run, "getplayercommand 0\n", [&run, &standing, ended]() {
             return ended != std::string::npos && run.Log().find(standing, ended) != std::string::npos;
         });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
}

// The scene's fireworks game started for player 0 through the interpreter ("divafireworks", as the Diva
// battle starts it) with a speed of 0 takes the start speed instead, runs its ten notes in the scene's
// update and, with no button pressed, misses all six button notes and is lost.
TEST_F(ProcessTest, TheFireworksGameRunsItsNotesInTheRunningGameAndIsLostWithoutAPress) {
    cHarnessRun run(*this, 1800);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7");
    ok = ok && run.Send("divafireworks 0 0\n") &&
         run.AwaitLog("[BUTTONGAME] diva fireworks: speed 0 refused, taking 1.9") &&
         run.AwaitLog("[BUTTONGAME] diva fireworks: start, player 0, speed 1.90");
    ok = ok && run.AwaitLog("[BUTTONGAME] diva fireworks: lost, player 0, hits 0, fails 6");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
}

// The move stick held forward through the harness's input ("playerstick", the player interface's own
// stick) drives player 0: the on-foot logic runs it, and its main animation controller leaves the state
// it stood in for the one the run goal asks for.
TEST_F(ProcessTest, TheMoveStickTakesPlayerZerosMainControllerIntoTheRun) {
    cHarnessRun run(*this, 1500);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle, row 34;";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    auto mainState = [&run](int32_t* state) {
        const std::string line = "[PlayerAI] Player 0 main state ";
        std::string log = run.Log();
        int32_t asked = 1;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++asked;
        if (!run.Send("getplayeranimstate 0\n") || !run.AwaitLog(line, asked)) return false;
        log = run.Log();
        return std::sscanf(log.c_str() + log.rfind(line) + line.size(), "%d", state) == 1;
    };
    int32_t stood = -1, ran = -1;
    ok = ok && mainState(&stood) && run.Send("playerstick 0 0 1 1\n");
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7, goal run, row 32;");
    for (int32_t asks = 0; ok && asks < 100 && (ran == -1 || ran == stood); ++asks) ok = mainState(&ran);
    ok = ok && run.Send("playerstick 0 0 0 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(ran, stood) << "the main controller stayed in the standing state\n" << output;
}

// The local player's frame belongs to the on-foot logic: with nothing pressed it stands (the chain's
// last row); with the move stick held to the right through the interpreter ("playerstick") it walks
// (row 32), the command heading where the stick points and its direction never more than one frame's
// turn limit (dt x 9.948377 at most) away from the actor's heading, or the stick's own when it turns on
// the spot; the actor then turns to face where it walks.
TEST_F(ProcessTest, TheOnFootLogicWalksTheLocalPlayerWithinTheTurnLimit) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle, row 34;";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("playerstick 0 1 0 1\n");
    const std::string walking = "[PlayerAI] Player 0 command: logic 7, goal run, row 32;";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", walking);
    const std::string log = run.Log();
    const size_t first = log.find(standing);
    const size_t at = log.find(walking);
    float walkHeading = 0.0f, direction = 0.0f, speed = 0.0f, actorHeading = 0.0f, standingHeading = 0.0f;
    const char* format = " walk heading %f, direction %f, speed %f; actor heading %f";
    float unused[3] = {};
    const bool parsed =
        first != std::string::npos && at != std::string::npos &&
        std::sscanf(log.c_str() + first + standing.size(), format, &unused[0], &unused[1], &unused[2],
                    &standingHeading) == 4 &&
        std::sscanf(log.c_str() + at + walking.size(), format, &walkHeading, &direction, &speed, &actorHeading) == 4;
    auto wrap = [](float a) { return std::remainder(a, 6.2831853f); };
    // Later frames: the actor comes round to the walk heading.
    bool turned = false;
    for (int32_t asks = 0; ok && parsed && !turned && asks < 30; ++asks) {
        ok = run.Send("getplayercommand 0\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const size_t last = run.Log().rfind("; actor heading ");
        float now = 0.0f;
        if (last != std::string::npos && std::sscanf(run.Log().c_str() + last, "; actor heading %f", &now) == 1)
            turned = std::fabs(wrap(now - walkHeading)) < 0.05f;
    }
    ok = ok && run.Send("playerstick 0 0 0 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && parsed) << output;
    EXPECT_GT(speed, 0.25f) << output;
    EXPECT_GT(std::fabs(wrap(walkHeading - standingHeading)), 0.5f) << "the stick points away from the facing" << output;
    const float step = 9.948377f / 30.0f;
    const bool limited = std::fabs(wrap(direction - actorHeading)) <= step + 0.05f;
    const bool onTheSpot = std::fabs(wrap(direction - walkHeading)) < 1e-3f;
    EXPECT_TRUE(limited || onTheSpot) << output;
    EXPECT_TRUE(turned) << output;
}

// The move stick held forward runs player 0 by its animation's root motion: the run state's animation
// carries the pelvis forward, so the player covers two metres and more; let go, the main controller goes
// back to the casual idle (62) and the player stands where it stopped.
TEST_F(ProcessTest, TheMoveStickRunsPlayerZeroTwoMetresByRootMotionAndLettingGoStopsHim) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    const auto where = [&run](float* x, float* z) {
        std::string replies;
        const char* values = AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies);
        float y = 0.0f;
        return values != nullptr && std::sscanf(values, "%f,%f,%f", x, &y, z) == 3;
    };
    float x0 = 0.0f, z0 = 0.0f, x = 0.0f, z = 0.0f;
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7, goal idle, row 34;");
    ok = ok && where(&x0, &z0) && run.Send("playerstick 0 0 1 1\n");
    float covered = 0.0f;
    for (int32_t asks = 0; ok && asks < 200 && covered < 2.0f; ++asks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ok = where(&x, &z);
        covered = std::hypot(x - x0, z - z0);
    }
    ok = ok && run.Send("playerstick 0 0 0 0\n");
    ok = ok && SendUntilLogged(run, "getplayeranimstate 0\n", "[PlayerAI] Player 0 main state 62, desired 62");
    float x1 = 0.0f, z1 = 0.0f, x2 = 0.0f, z2 = 0.0f;
    ok = ok && where(&x1, &z1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ok = ok && where(&x2, &z2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_GE(covered, 2.0f) << "the run carried the player only " << covered << " m\n" << output;
    EXPECT_GT(z - z0, 1.5f) << "the stick points along +z\n" << output;
    EXPECT_LT(std::hypot(x2 - x1, z2 - z1), 0.05f) << "the player runs on after the stick is let go\n" << output;
}

// "placedecal 37" at the local player's feet lays a coffee stain on the sample floor through the AV
// manager's decal along a ray; the player's footsteps on it take the coffee, and running off it lays
// prints under the lower foot, at most ten, each lighter than the last.
TEST_F(ProcessTest, ACoffeeStainOnTheSampleFloorLeavesFadingFootprints) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7, goal idle, row 34;");
    std::string replies;
    const char* values = ok ? AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies) : nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ok = values != nullptr && std::sscanf(values, "%f,%f,%f", &x, &y, &z) == 3;
    char place[128];
    std::snprintf(place, sizeof(place), "placedecal 37 %f %f %f\n", x, y, z);
    ok = ok && run.Send(place) && run.AwaitLog("[DECAL] placedecal 37 at ");
    ok = ok && run.AwaitLog("[DECAL] player 0 stepped into decal type 37\n");
    ok = ok && run.Send("playerstick 0 0 1 1\n") && run.AwaitLog("[DECAL] footprint of player 0: ", 3);
    ok = ok && run.Send("playerstick 0 0 0 0\n");
    // The stain and its prints drawn in the main view: the frame dump's decal draws (indexed triangles
    // over the whole 8192-vertex stream) are the batches the decal list logged, index counts and all.
    const std::string folder = mFolder.File("dump");
    std::filesystem::create_directories(folder);
    const bool dumped = ok && run.AwaitLog("[DECAL] main view: ") &&
                        AwaitNamedReply(run, "dumpframe " + folder + "\n", "framedump", &replies) &&
                        run.AwaitLog("Dump complete.");
    std::string dump;
    if (dumped) {
        std::stringstream text;
        text << std::ifstream(folder + "/renderframedump_000.txt").rdbuf();
        dump = text.str();
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(dumped) << replies << output;
    std::vector<int> drawn;
    for (size_t at = dump.find("CMD_DRAW_INDEXED"); at != std::string::npos; at = dump.find("CMD_DRAW_INDEXED", at + 1)) {
        unsigned primitive = 0, base = 0, low = 0, vertices = 0, first = 0, count = 0;
        const size_t words = dump.find(") 0x", at);
        if (words != std::string::npos && std::sscanf(dump.c_str() + words + 2, "0x%x 0x%x 0x%x 0x%x 0x%x 0x%x",
                                                      &primitive, &base, &low, &vertices, &first, &count) == 6 &&
            primitive == 3 && vertices == 8192u)
            drawn.push_back(static_cast<int>(count));
    }
    // Every logged batch list of the run, as its index counts, with whether it holds the stain and a print.
    std::vector<std::vector<int>> logged;
    bool stainAndPrints = false;
    const std::string mainView = "[DECAL] main view: ";
    for (size_t at = output.find(mainView); at != std::string::npos; at = output.find(mainView, at + 1)) {
        const std::string line = output.substr(at, output.find('\n', at) - at);
        std::vector<int> counts;
        for (size_t type = line.find(" type "); type != std::string::npos; type = line.find(" type ", type + 1)) {
            int kind = -1, indices = 0;
            if (std::sscanf(line.c_str() + type, " type %d %d", &kind, &indices) == 2) counts.push_back(indices);
        }
        stainAndPrints = stainAndPrints || (line.find("Decal type 37 ") != std::string::npos &&
                                            line.find("Decal type 40 ") != std::string::npos);
        logged.push_back(counts);
    }
    EXPECT_TRUE(stainAndPrints) << output;
    ASSERT_GE(drawn.size(), 2u) << "the stain and at least one print\n" << dump.substr(0, 4000);
    EXPECT_NE(std::find(logged.begin(), logged.end(), drawn), logged.end()) << "the dump's decal draws are a logged batch list";
    const char* placed = "[DECAL] placedecal 37 at ";
    const size_t line = output.find(placed);
    ASSERT_NE(line, std::string::npos) << output;
    int slot = -1, decals = -1, perFrame = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find("): slot ", line),
                          "): slot %d, %d world decals, Decals per Frame %d", &slot, &decals, &perFrame),
              3)
        << output.substr(line, 160);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(decals, 1);
    EXPECT_EQ(perFrame, 1);
    // The prints after the last step into the stain: full coffee alpha (0.7) first, a tenth less each.
    const std::string stepped = "[DECAL] player 0 stepped into decal type 37\n";
    const std::string print = "[DECAL] footprint of player 0: type 40, alpha ";
    std::vector<float> alphas;
    std::vector<int> slots;
    std::vector<int> feet;
    for (size_t at = output.find(print, output.rfind(stepped)); at != std::string::npos;
         at = output.find(print, at + 1)) {
        float alpha = 0.0f;
        int made = -1, foot = -1;
        ASSERT_EQ(std::sscanf(output.c_str() + at + print.size(), "%f, slot %d, foot %d", &alpha, &made, &foot), 3);
        alphas.push_back(alpha);
        slots.push_back(made);
        feet.push_back(foot);
    }
    ASSERT_GE(alphas.size(), 3u) << output;
    EXPECT_LE(alphas.size(), 10u) << output;
    for (size_t n = 0; n < alphas.size(); ++n) {
        EXPECT_NEAR(alphas[n], 0.7f * static_cast<float>(10 - n) / 10.0f, 1e-4f) << n;
        EXPECT_GE(slots[n], 0) << "print " << n << " found no floor\n" << output;
        // The lower of the two feet stepped: the left (1) or the right (2).
        EXPECT_TRUE(feet[n] == 1 || feet[n] == 2) << "print " << n << "\n" << output;
    }
}

// The draw tags the skinned decal layers draw with: in texture space, over the surface.
constexpr unsigned TEXTURE_SPACE_LAYER_TAG = 4, SURFACE_LAYER_TAG = 5;

// The strips of a frame dump that select the lit skinned program's pass at run time under a node context
// of that draw tag.
int CountLitSkinnedDrawsTagged(const std::string& dump, unsigned drawTag) {
    char lit[16];
    std::snprintf(lit, sizeof(lit), "0x%08x", renderdata::SampleShaderId(renderdata::LIT_SKINNED_STRIP_SHADER));
    constexpr unsigned TAG_BITS = 0xFu;
    int draws = 0;
    unsigned tag = 0;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        unsigned context = 0;
        const size_t at = line.find("SET_SHADER_CONTEXT ");
        if (at != std::string::npos && std::sscanf(line.c_str() + line.find(") ", at) + 2, "%x", &context) == 1)
            tag = context & TAG_BITS;
        if (tag == drawTag && line.find("SET_SHADER_RUNTIME_PASS ") != std::string::npos &&
            line.find(lit) != std::string::npos)
            ++draws;
    }
    return draws;
}

// A drop of vomit (type 21) crossing a sample zombie's body is taken as a projection onto its skin, not
// a world decal: it is rendered into the layer targets of the zombie's slot (27 + 7 x render-target slot
// + layer) through the lit skinned program's texture-space pass, and the zombie is drawn through its
// layers' surface pass at full alpha.
TEST_F(ProcessTest, AVomitDropAcrossASampleZombieIsBakedIntoItsLayersAndDrawnOverItsBody) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    tHarnessZombie zombie;
    for (int32_t asks = 0; ok && asks < 100 && !AskZombie(run, 0, &zombie); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char drop[160];
    std::snprintf(drop, sizeof(drop), "particledecalhit 21 %f %f %f %f %f %f 0.1\n", zombie.mX - 1.5f,
                  zombie.mY + 1.0f, zombie.mZ, zombie.mX + 1.5f, zombie.mY + 1.0f, zombie.mZ);
    // The frame the drop is handed over in is dumped: the bake is drawn in it.
    const std::string folder = mFolder.File("dump");
    std::filesystem::create_directories(folder);
    ok = ok && zombie.mHealth > 0.0f && run.Send(drop + std::string("dumpframe ") + folder + "\n") &&
         run.AwaitLog("[DECAL] particledecalhit 21: queued");
    const std::string rendered = "[DECAL] layers: slot ";
    const std::string drawn = "drawn over its model's surface: ";
    ok = ok && run.AwaitLog(rendered) && run.AwaitLog(drawn) && run.AwaitLog("Dump complete.");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    std::stringstream text;
    text << std::ifstream(folder + "/renderframedump_000.txt").rdbuf();
    const std::string dump = text.str();
    std::set<int> targets;
    for (size_t at = output.find(rendered); at != std::string::npos; at = output.find(rendered, at + 1)) {
        int slot = -1, layer = -1, target = -1, projections = 0;
        if (std::sscanf(output.c_str() + at + rendered.size(), "%d layer %d rendered into target %d: %d projections",
                        &slot, &layer, &target, &projections) != 4)
            continue;
        EXPECT_EQ(slot, 0) << "the first stained model takes the first slot";
        EXPECT_TRUE(target == 27 + layer || target == 34 + layer) << target;
        EXPECT_EQ(projections, 1);
        targets.insert(target);
    }
    EXPECT_EQ(targets.size(), 7u) << "a zombie has every layer\n" << output;
    // Each layer target holds the frame's draws: the clear, the projection in texture space.
    for (const int target : targets) {
        const std::string named = "RenderTarget " + std::to_string(target) + " ";
        const size_t at = dump.find(named);
        ASSERT_NE(at, std::string::npos) << named << "\n" << dump.substr(0, 2000);
        int nodes = 0;
        EXPECT_EQ(std::sscanf(dump.c_str() + dump.find(" : ", at) + 3, "%d sort nodes", &nodes), 1);
        EXPECT_GE(nodes, 1) << named;
    }
    int layers = 0;
    float alpha = 0.0f;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(drawn) + drawn.size(), "%d layers at alpha %f", &layers, &alpha),
              2);
    EXPECT_EQ(layers, 7);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    EXPECT_GT(CountLitSkinnedDrawsTagged(dump, TEXTURE_SPACE_LAYER_TAG), 0) << "the bake's texture-space pass";
    EXPECT_GT(CountLitSkinnedDrawsTagged(dump, SURFACE_LAYER_TAG), 0) << "the layers' surface pass";
}

// With "ForceCustomZombieFaceDecal" on, the near sample zombies in the main view draw through the
// skinned decal layers: an empty slot whose head layer shows the world texture of the face decal type
// (forced to 6 by the settings reader), found in the decals' shared texture set. The frame dump shows the
// head drawn with the surface layer pass's draw tag and the lit skinned program choosing its pass by it.
TEST_F(ProcessTest, TheForcedFaceDecalPutsAStainOnTheNearZombiesHeadLayers) {
    UseOwnGameFolder("ForceCustomZombieFaceDecal = true\n");
    cHarnessRun run(*this, 900);
    const std::string face = "[DECAL] layers: a head layer drawn with the face decal of type ";
    const std::string folder = mFolder.File("dump");
    std::filesystem::create_directories(folder);
    const bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog(face) &&
                    run.Connect() && run.Send("connect\ndumpframe " + folder + "\n") && run.AwaitLog("Dump complete.");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    std::stringstream text;
    text << std::ifstream(folder + "/renderframedump_000.txt").rdbuf();
    EXPECT_GT(CountLitSkinnedDrawsTagged(text.str(), SURFACE_LAYER_TAG), 0)
        << "a head drawn through the lit skinned program's surface layer pass";
    int type = -1, texture = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(face) + face.size(), "%d (texture %d)", &type, &texture), 2);
    EXPECT_EQ(type, 6);
    EXPECT_GE(texture, 0) << "the face decal's world texture is in the shared set";
    EXPECT_NE(output.find("[DECAL] decal textures looked up in shared texture set "), std::string::npos) << output;
}

// Player 0's casual idle swings the right arm at chest height through its attack window: walked a step
// and let go, the player goes back to the idle, and a sample zombie kept at its front right (the harness
// puts it there as the frames go) is struck by the hand, takes the blow's damage, plays its reaction to
// the end and goes on.
TEST_F(ProcessTest, ThePlayersIdleBlowStrikesASampleZombieAtItsFrontRight) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const auto where = [&run](float* x, float* y, float* z) {
        std::string replies;
        const char* values = AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies);
        return values != nullptr && std::sscanf(values, "%f,%f,%f", x, y, z) == 3;
    };
    tHarnessZombie zombie;
    for (int32_t asks = 0; ok && asks < 100 && !AskZombie(run, 0, &zombie); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const float before = zombie.mHealth;
    // The stick points along +z, so the player faces +z when it stops; the zombie goes where the hand
    // passes at the middle of the window, and is put back there as the frames go. On a busy machine the
    // harness may lag the short window: another step gives the idle again. The hand meets the zombie's
    // standing body or one of its body parts.
    const char* reacts = " takes damage: reaction ";
    const auto hit = [&run]() {
        const std::string log = run.Log();
        return log.find("[COMBAT] Limb swing strikes zombie ") != std::string::npos ||
               log.find("[COMBAT] Swing strikes the body of zombie ") != std::string::npos;
    };
    int32_t steps = 0;
    for (; ok && steps < 6 && !hit(); ++steps) {
        float x0 = 0.0f, y = 0.0f, z0 = 0.0f, x = 0.0f, z = 0.0f;
        ok = where(&x0, &y, &z0) && run.Send("playerstick 0 0 1 0.4\n");
        bool released = false;
        for (int32_t asks = 0, after = 0; ok && asks < 300 && after < 40 && !hit(); ++asks) {
            ok = where(&x, &y, &z);
            if (ok && !released && z - z0 > 0.3f) ok = released = run.Send("playerstick 0 0 0 0\n");
            if (released) ++after;
            char line[128];
            std::snprintf(line, sizeof(line), "setactivezombiepos 0 %f %f %f\n", x - 0.6f, y, z + 0.8f);
            ok = ok && run.Send(line);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ok = ok && run.Send("playerstick 0 0 0 0\n");
    }
    const bool read = ok && AskZombie(run, 0, &zombie);
    const float after = zombie.mHealth;
    // Its reaction plays to its end, and the zombie goes on from taking damage (state 5).
    constexpr int32_t TAKING_DAMAGE = 5;
    bool recovered = false;
    for (int32_t asks = 0; read && asks < 100 && !recovered; ++asks) {
        tHarnessZombie now;
        recovered = AskZombie(run, 0, &now) && now.mFullState != TAKING_DAMAGE;
        if (!recovered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && read) << output;
    ASSERT_TRUE(hit()) << "no swing reached the zombie in " << steps << " steps\n" << output;
    const size_t at = output.find(reacts);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_FLOAT_EQ(before, 100.0f);
    EXPECT_LT(after, before) << "the struck zombie kept its health";
    EXPECT_TRUE(recovered) << "the zombie stays in its reaction\n" << output;
}

// A sample zombie left to itself with the player three metres in front of it notices him, chases
// (state 1) and closes to attack (state 4): the zombie's own perception and states in the game's frame.
// Its swing's attack window reaches the player standing in its reach, and the blow takes health.
TEST_F(ProcessTest, ASampleZombieNoticesThePlayerInFrontOfItChasesAndAttacksAndItsBlowHurtsHim) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    tHarnessZombie zombie;
    for (int32_t asks = 0; ok && asks < 100 && !AskZombie(run, 0, &zombie); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ok = ok && zombie.mFullState >= 0;
    char line[128];
    std::snprintf(line, sizeof(line), "setplayerpos 0 %f %f %f\n", zombie.mX - 3.0f, zombie.mY, zombie.mZ);
    ok = ok && run.Send(line);
    constexpr int32_t CHASE = 1, ATTACK = 4;
    bool chased = false, attacked = false;
    float closest = 1e9f;
    for (int32_t asks = 0; ok && asks < 400 && !attacked; ++asks) {
        tHarnessZombie now;
        if (AskZombie(run, 0, &now)) {
            chased = chased || now.mFullState == CHASE;
            attacked = now.mFullState == ATTACK;
            closest = std::min(closest, std::hypot(now.mX - (zombie.mX - 3.0f), now.mZ - zombie.mZ));
        }
        if (!attacked) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string reached = "[COMBAT] A zombie's attack reaches player 0";
    const std::string blow = "[AI] A zombie's blow takes actor 0 from health ";
    const bool struck = attacked && run.AwaitLog(reached) && run.AwaitLog(blow);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(chased) << output;
    EXPECT_TRUE(attacked) << output;
    EXPECT_LT(closest, 1.5f);
    ASSERT_TRUE(struck) << output;
    float before = 0.0f, after = 0.0f;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(blow) + blow.size(), "%f to %f", &before, &after), 2) << output;
    EXPECT_GT(before, 0.0f);
    EXPECT_LT(after, before) << output;
}

// ---- The players' inventories in the running sample level ----

// Whether the running game has a prop of that name, asked through "giveitem" with a player index
// no game has: the interpreter names the prop that is missing before the player, and changes nothing.
template <typename tRun>
bool HasProp(const tRun& run, const std::string& name) {
    std::string replies;
    const char* values = AwaitNamedReply(run, "giveitem " + name + " 9\n", "error", &replies);
    return values != nullptr && std::strncmp(values, "player not found", 16) == 0;
}

// Takes the running game from the main menu into play as the title menu's start does ("changeflow
// cFEToGameFlow"): the level behind the menu stays, and the in-game overlay is the screen, so the player
// can use what play offers (a booth asks for its start only from the overlay).
template <typename tRun>
bool EnterPlayFromTheMainMenu(const tRun& run) {
    return run.AwaitLog("[FLOW] Entering FEFlow") && run.Send("changeflow cFEToGameFlow\n") &&
           run.AwaitLog("[FE] Screen set 7 shows IGOverlay") && run.AwaitLog("[FLOW] Entering GameplayFlow");
}

// Asks for a prop by name until the running game has it (up to 100 asks, 50 ms apart).
template <typename tRun>
bool AwaitProp(const tRun& run, const std::string& name) {
    for (int32_t asks = 0; asks < 100; ++asks) {
        if (HasProp(run, name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits for the sample idle, played once as the level starts, to spawn its traffic cone and a frame
// later let go of whatever the hands hold: two rounds through the interpreter, each at least a frame,
// after the cone stands. False when the cone never stands or the interpreter stops answering.
template <typename tRun>
bool AwaitSampleIdleRelease(const tRun& run, const std::string& empty) {
    bool ok = AwaitProp(run, "SampleTrafficCone");
    for (int32_t round = 1; ok && round <= 2; ++round)
        ok = SendUntil(run, "getinventory\n", [&run, &empty, round]() {
            const std::string log = run.Log();
            size_t seen = 0;
            for (size_t at = log.find(empty); at != std::string::npos; at = log.find(empty, at + 1)) ++seen;
            return seen >= static_cast<size_t>(round);
        });
    return ok;
}

// Spawns a sample item once the sample idle has let go of the hands, and gives it to player 0: true when
// the inventory names it.
template <typename tRun>
bool SpawnAndHoldSampleItem(const tRun& run, const std::string& empty, const std::string& name) {
    return AwaitSampleIdleRelease(run, empty) && run.Send("spawnprop " + name + "\n") && AwaitProp(run, name) &&
           SendUntilLogged(run, "giveitem " + name + "\ngetinventory\n", "items " + name);
}

// Where the crate the plank's swing meets stands from the player, who faces +z.
constexpr float CRATE_X = 0.5f, CRATE_Z = 1.1f;
// The inventory line of player 0 with empty hands.
const char* const EMPTY_HANDS_LINE = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";

// Spawns the sample plank once the sample idle has let go of the hands' props; false when it never
// stands or the interpreter stops answering.
template <typename tRun>
bool SpawnSamplePlank(const tRun& run) {
    return AwaitSampleIdleRelease(run, EMPTY_HANDS_LINE) && run.Send("spawnprop SamplePlank\n") &&
           AwaitProp(run, "SamplePlank");
}

// Player 0's position through the interpreter.
template <typename tRun>
bool PlayerPosition(const tRun& run, float* x, float* y, float* z) {
    std::string replies;
    const char* values = AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies);
    return values != nullptr && std::sscanf(values, "%f,%f,%f", x, y, z) == 3;
}

// Player 0 put down away from the floor's edge, so that a zombie beside him stands on the floor too, and
// stepped 0.3 m along +z by the move stick, so that he faces +z; where he stopped. False when the
// interpreter stops answering.
template <typename tRun>
bool StepPlayerToFacePlusZ(const tRun& run, float* x, float* y, float* z) {
    float x0 = 0.0f, z0 = 0.0f;
    char line[160];
    bool ok = PlayerPosition(run, &x0, y, &z0);
    std::snprintf(line, sizeof(line), "setplayerpos 0 1.5 %f 0.5\n", *y);
    ok = ok && run.Send(line) && PlayerPosition(run, &x0, y, &z0) && run.Send("playerstick 0 0 1 0.4\n");
    *z = z0;
    for (int32_t asks = 0; ok && asks < 300 && *z - z0 <= 0.3f; ++asks) ok = PlayerPosition(run, x, y, z);
    return ok && run.Send("playerstick 0 0 0 0\n") && PlayerPosition(run, x, y, z);
}

// One step of swinging the sample plank on the quick attack: the plank is given again while the hands
// are empty (the sample idle lets go of what they hold), and the attack is held for 30 steps of 40 and
// let go for the rest, so that a swing that missed ends and the next one starts.
template <typename tRun>
bool PlankSwingStep(const tRun& run, int32_t step, int32_t* gives) {
    std::string replies;
    if (AwaitNamedReply(run, "getinventory\n", "inventory", &replies) == nullptr) return false;
    const std::string log = run.Log();
    const size_t held = log.rfind("items SamplePlank");
    if ((held == std::string::npos || held < log.rfind(EMPTY_HANDS_LINE)) && *gives < 50) {
        ++*gives;
        if (!run.Send("giveitem SamplePlank\n")) return false;
    }
    return run.Send(step % 40 < 30 ? "playerbutton 0 4 1\n" : "playerbutton 0 4 0\n");
}

// Player 0, holding the sample plank ("giveitem"), holds its quick attack down ("playerbutton"): the
// plank's action plays the attack sequence, whose window sweeps it from its start and from the walk and
// run cycle, and reaches the sample zombie at the player's front right, which the swing hands to the
// plank's own zombie hit. The player first steps along +z over the sample floor so that it faces +z.
TEST_F(ProcessTest, AHeldSamplePlankSwungOnTheQuickAttackReachesASampleZombie) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const bool plank = ok && SpawnSamplePlank(run);
    tHarnessZombie zombie;
    for (int32_t asks = 0; ok && asks < 100 && !AskZombie(run, 0, &zombie); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ok = ok && plank && StepPlayerToFacePlusZ(run, &x, &y, &z);
    char line[160];
    const std::string reach = "[COMBAT] Weapon swing of SamplePlank reaches zombie ";
    const auto reached = [&run, &reach]() { return run.Log().find(reach) != std::string::npos; };
    int32_t gives = 0;
    for (int32_t step = 0; ok && step < 400 && !reached(); ++step) {
        ok = PlankSwingStep(run, step, &gives) && PlayerPosition(run, &x, &y, &z);
        std::snprintf(line, sizeof(line), "setactivezombiepos 0 %f %f %f\n", x - 0.6f, y, z + 0.8f);
        ok = ok && run.Send(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ok = ok && run.Send("playerbutton 0 4 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(reached()) << "no swing of the plank reached the zombie after " << gives << " gives\n" << output;
    EXPECT_NE(output.find("[COMBAT] Weapon swing of SamplePlank over "), std::string::npos) << output;
    EXPECT_NE(output.find("[PlayerAI] Player 0 action 4 held\n"), std::string::npos) << output;
}

// The prop pass of a plain run draws the main-menu level's dynamic props in the main view (the sample
// door stands in the menu camera's view); the sample plank, spawned and given to player 0, is drawn by it
// in the player's hands as well, and the shutdown report counts it among the props drawn held. The pass
// also runs in every shadow cascade, where the props cast as the static ones do.
TEST_F(ProcessTest, ThePropPassDrawsTheLevelsPropsAndThePlankInThePlayersHands) {
    cHarnessRun run(*this, 3000);
    const std::string door = "[PROPS] Prop pass: MenuDoor (SampleDoor) drawn in the main view at ";
    const std::string held = "[PROPS] Prop pass: SamplePlank (SamplePlank) drawn in the main view at ";
    bool ok = run.AwaitLog(door) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    ok = ok && SpawnSamplePlank(run) &&
         SendUntilLogged(run, "giveitem SamplePlank\ngetinventory\n", "items SamplePlank");
    const bool drawnHeld = ok && run.AwaitLog(", held by player 0\n") && run.Log().find(held) != std::string::npos;
    // It was spawned at the menu camera; held, it is drawn where the hands hold it: as far from the camera
    // (at (0, 1.7, -8)) as the player is, give or take an arm's length.
    const std::string distanceLine = "[PROPS] Distance to SamplePlank: ";
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ok = ok && PlayerPosition(run, &x, &y, &z) && SendUntilLogged(run, "getpropdistance SamplePlank\n", distanceLine);
    const float player = std::sqrt(x * x + (y - 1.7f) * (y - 1.7f) + (z + 8.0f) * (z + 8.0f)) + 0.35f;
    const std::string log = run.Log();
    const size_t distanceAt = log.rfind(distanceLine);
    const float distance =
        distanceAt != std::string::npos ? std::strtof(log.c_str() + distanceAt + distanceLine.size(), nullptr) : 0.0f;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(drawnHeld) << "the held plank was not drawn\n" << output;
    EXPECT_NEAR(distance, player, 1.5f) << "the held plank is not in the player's hands";
    const size_t report = output.find("\nProp pass: ", output.find("Shutdown: begin shutdown"));
    int32_t drawn = 0, passes = 0, heldDrawn = 0, shadowDrawn = 0, shadowPasses = 0;
    ASSERT_NE(report, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + report + 1,
                          "Prop pass: %d props drawn in %d main-view passes, %d of them held, at most %*d in one pass; "
                          "%d drawn in %d shadow-cascade passes",
                          &drawn, &passes, &heldDrawn, &shadowDrawn, &shadowPasses),
              5)
        << output.substr(report, 200);
    EXPECT_GT(passes, 0);
    EXPECT_GE(drawn, passes) << "the level's props stand in the main view's passes";
    EXPECT_GT(heldDrawn, 0);
    // The same pass runs in the cascades: the props near the camera cast into them.
    EXPECT_GT(shadowPasses, passes);
    EXPECT_GT(shadowDrawn, 0) << "no dynamic prop cast a shadow";
}

// With tutorials on ("disable_tutorials = false" in the run's own "user.ini"), player 0 takes the sample
// ball, an item of the pick-up kind ("spawnprop", "giveitem"): the tutorial manager queues the pick-up
// tutorial and opens its page through the negotiation; taken again, the tutorial is refused.
TEST_F(ProcessTest, TheSampleBallAsksForThePickUpTutorialOnceAndIsRefusedTheSecondTime) {
    UseOwnGameFolder("disable_tutorials = false\n");
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    bool ball = ok && AwaitSampleIdleRelease(run, EMPTY_HANDS_LINE) && run.Send("spawnprop Baseball\n");
    for (int32_t asks = 0; ball && asks < 100 && !(ball = HasProp(run, "Baseball")); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool opened = ball && run.Send("giveitem Baseball\n") &&
                        run.AwaitLog("[TUTORIAL] Page 4 requested through the negotiation\n");
    // Taken again once the hands are free: the tutorial has been queued already.
    const std::string refused = "[TUTORIAL] Tutorial 4 refused\n";
    bool again = false;
    for (int32_t asks = 0; opened && asks < 100 && !again; ++asks) {
        again = !run.Send("dropitem\ngiveitem Baseball\n") || run.Log().find(refused) != std::string::npos;
        if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ball) << output;
    ASSERT_TRUE(opened) << output;
    EXPECT_NE(output.find(refused), std::string::npos) << output;
    EXPECT_NE(output.find("[TUTORIAL] Tutorial 4 queued\n"), std::string::npos);
    size_t pages = 0;
    for (size_t at = output.find("[TUTORIAL] Page 4 requested"); at != std::string::npos;
         at = output.find("[TUTORIAL] Page 4 requested", at + 1))
        ++pages;
    EXPECT_EQ(pages, 1u) << output;
}

// Player 0 swings the held sample plank once beside a sample zombie at his front right and a sample
// crate ahead of him: the status records the window's samples, and the swing sweeps the plank between
// them, strikes the zombie once (its health falls) and notices the crate once, however many of the
// swing's frames meet them: the crate takes the blow's damage once and turns by where it was struck.
TEST_F(ProcessTest, OneSwingOfTheSamplePlankStrikesTheZombieBesideItOnceAndTheCrateOnce) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const bool plank = ok && SpawnSamplePlank(run);
    tHarnessZombie zombie;
    for (int32_t asks = 0; ok && asks < 100 && !AskZombie(run, 0, &zombie); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ok = ok && plank && StepPlayerToFacePlusZ(run, &x, &y, &z);
    char line[160];
    std::snprintf(line, sizeof(line), "spawnprop SampleCrate %f %f %f\n", x + CRATE_X, y, z + CRATE_Z);
    ok = ok && run.Send(line) && SendUntilLogged(run, "giveitem SamplePlank\ngetinventory\n", "items SamplePlank");
    const auto hold = [&]() {
        if (!PlayerPosition(run, &x, &y, &z)) return false;
        std::snprintf(line, sizeof(line), "setactivezombiepos 0 %f %f %f\n", x - 0.6f, y, z + 0.8f);
        return run.Send(line);
    };
    // One press: held until the swing's window has begun, then let go; the swing plays to its end.
    const std::string swept = "[COMBAT] Weapon swing of SamplePlank over ";
    ok = ok && hold() && run.Send("playerbutton 0 4 1\n");
    for (int32_t asks = 0; ok && asks < 200 && run.Log().find(swept) == std::string::npos; ++asks) {
        ok = hold();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ok = ok && run.Send("playerbutton 0 4 0\n");
    for (int32_t asks = 0; ok && asks < 60; ++asks) {
        ok = hold();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tHarnessZombie after;
    const bool read = ok && AskZombie(run, 0, &after);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && read) << output;
    const auto count = [&output](const std::string& text) {
        int32_t n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    };
    int32_t frames = 0;
    const size_t at = output.find(swept);
    ASSERT_NE(at, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + at + swept.size(), "%d", &frames), 1);
    EXPECT_GT(frames, 1) << output;
    EXPECT_GT(count(swept), 1) << "the window swept in one frame only\n" << output;
    EXPECT_EQ(count("[COMBAT] Weapon swing of SamplePlank strikes zombie "), 1) << output;
    EXPECT_LT(after.mHealth, zombie.mHealth) << output;
    EXPECT_EQ(count("[COMBAT] Attack notice: SampleCrate struck by SamplePlank"), 1) << output;
    // The blow's contact damage and its turn of the crate by where it struck.
    EXPECT_EQ(count("[COMBAT] SampleCrate takes "), 1) << output;
    EXPECT_EQ(count("[COMBAT] SampleCrate turns by the blow, spin "), 1) << output;
}

// The sample level's zombies, as many as the updating list can hold of them.
constexpr int32_t UPDATING_ZOMBIES_ASKED = 8;

// Player 0 walks by the move stick up to a sample zombie waiting two metres ahead at his front right
// and swings the held sample plank at it until it dies: each swing that lands strikes it through the
// plank's zombie hit and takes the plank's damage off its health, it reacts, and the kill counts in the
// local player's kill tally. A swing played to its end
// takes the player back to the idle, from which the held button swings again.
TEST_F(ProcessTest, ThePlayerWalksUpToASampleZombieAndSwingsThePlankUntilItDies) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const bool plank = ok && SpawnSamplePlank(run);
    tHarnessZombie zombie;
    for (int32_t asks = 0; ok && asks < 100 && !AskZombie(run, 0, &zombie); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int32_t killsBefore[3] = {-1, -1, -1}, kills[3] = {-1, -1, -1};
    float x0 = 0.0f, y = 0.0f, z0 = 0.0f, x = 0.0f, z = 0.0f;
    ok = ok && plank && AskKillTally(run, killsBefore) && PlayerPosition(run, &x0, &y, &z0);
    char line[160];
    std::snprintf(line, sizeof(line), "setplayerpos 0 1.5 %f -0.5\n", y);
    ok = ok && run.Send(line) && PlayerPosition(run, &x0, &y, &z0);
    const auto hold = [&run, &line](float zx, float zy, float zz) {
        std::snprintf(line, sizeof(line), "setactivezombiepos 0 %f %f %f\n", zx, zy, zz);
        return run.Send(line);
    };
    // The walk: the zombie waits where it stands until the player is near.
    ok = ok && hold(x0 - 0.6f, y, z0 + 2.0f) && run.Send("playerstick 0 0 1 0.4\n");
    for (int32_t asks = 0; ok && asks < 600 && z - z0 <= 1.2f; ++asks)
        ok = PlayerPosition(run, &x, &y, &z) && hold(x0 - 0.6f, y, z0 + 2.0f);
    const bool walked = ok && z - z0 > 1.2f;
    ok = ok && run.Send("playerstick 0 0 0 0\n");
    // The swings, the zombie kept at the player's front right while it lives.
    const float before = zombie.mHealth;
    float least = before;
    int32_t gives = 0, step = 0;
    bool killed = false;
    for (; ok && walked && step < 2000 && !killed; ++step) {
        ok = PlankSwingStep(run, step, &gives) && PlayerPosition(run, &x, &y, &z);
        tHarnessZombie now;
        if (ok && least > 0.0f && AskZombie(run, 0, &now)) {
            least = std::min(least, now.mHealth);
            if (now.mHealth > 0.0f) ok = hold(x - 0.6f, y, z + 0.8f);
        }
        killed = ok && step % 10 == 0 && AskKillTally(run, kills) && kills[0] > killsBefore[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The body may have moved down the updating list since the last look; only the killed zombie's
    // health is 0 or less, so the least among the updating zombies is its.
    for (int32_t index = 0; ok && killed && least > 0.0f && index < UPDATING_ZOMBIES_ASKED; ++index) {
        tHarnessZombie body;
        if (AskZombie(run, index, &body)) least = std::min(least, body.mHealth);
    }
    ok = ok && run.Send("playerbutton 0 4 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(walked) << "the player did not walk up to the zombie\n" << output;
    ASSERT_TRUE(killed) << "the zombie lives after " << step << " steps, its least health " << least << "\n"
                        << output;
    EXPECT_FLOAT_EQ(before, 100.0f);
    EXPECT_LE(least, 0.0f) << output;
    EXPECT_EQ(kills[0], killsBefore[0] + 1) << output;
    // 20 a blow, the plank's or the idle's hand (the casual idle swings it too): five blows that land,
    // the plank's among them, each with its reaction.
    const auto count = [&output](const std::string& text) {
        int32_t n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    };
    const int32_t plankBlows = count("[COMBAT] Weapon swing of SamplePlank strikes zombie ");
    EXPECT_GE(plankBlows, 1) << output;
    EXPECT_GE(plankBlows + count("[COMBAT] Limb swing strikes zombie "), 5) << output;
    EXPECT_GE(count(" takes damage: reaction "), 4) << output;
}

// Player 0 takes the sample barrel and then the loose crate through "PlayerAttachToObjectData": the
// crate takes the current slot and the barrel is stowed beside it. The crate cannot be stowed, so a
// cycle to the right drops it and takes the barrel out; the dropped barrel leaves the inventory.
// Read back through the interpreter's "getinventory". The sample idle, played once as the level
// starts, spawns a traffic cone and a frame later lets go of whatever the hands hold, so the player
// takes nothing before the cone stands.
TEST_F(ProcessTest, APlayerPicksUpSampleItemsCyclesAndDropsThem) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const std::string empty = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";
    const bool cone = ok && AwaitSampleIdleRelease(run, empty);
    ok = ok && cone;
    const bool barrel = ok && SendUntilLogged(run, "giveitem SampleBarrel\ngetinventory\n",
                                              "[INVENTORY] player 0: count 1, current 0, hidden 0, items MenuBarrel\n");
    const std::string both =
        "[INVENTORY] player 0: count 2, current 0, hidden 0, items loose_crate,MenuBarrel(stowed)\n";
    const bool crate = barrel && SendUntilLogged(run, "giveitem 32769\ngetinventory\n", both);
    const std::string cycled = "[INVENTORY] player 0: count 1, current 0, hidden 0, items MenuBarrel\n";
    const bool cycle = crate && SendUntil(run, "cycleitems right\ngetinventory\n", [&run, &cycled]() {
                           const std::string log = run.Log();
                           return log.find(cycled, log.find("items loose_crate,")) != std::string::npos;
                       });
    const bool dropped = cycle && SendUntil(run, "dropitem\ngetinventory\n", [&run, &empty]() {
                             const std::string log = run.Log();
                             return log.find(empty, log.find("items loose_crate,")) != std::string::npos;
                         });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(cone) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(barrel) << output;
    EXPECT_TRUE(crate) << output;
    EXPECT_TRUE(cycle) << output;
    EXPECT_TRUE(dropped) << output;
    // Both operations print their slot lines whatever the logging switch says.
    EXPECT_NE(output.find("tInventoryInfo::InsertItemAtIndex - Player = 0, Index = 0, Prop = MenuBarrel("),
              std::string::npos);
    EXPECT_NE(output.find("tInventoryInfo::RemoveItemAtIndex - Player = 0, Index = 0, Prop = loose_crate(32769), "
                          "Update Current = False\n"),
              std::string::npos);
    EXPECT_NE(output.find("tInventoryInfo >>> 1 - MenuBarrel("), std::string::npos);
}

// ---- The weapons' counted hits in the running sample level ----

// The local player takes an air horn made beside the sample zombies and strikes two of them with it
// through the interpreter, each burst of blows in one frame: the horn's hits reach its hit counters
// through the player's melee-hit notification. Nineteen blasts only make the first zombie flinch (a
// light reaction at every second blast); twenty take the second one's head, its whole health.
TEST_F(ProcessTest, AirHornBlastsOnSampleZombiesTakeAHeadOnlyAtTheCountersLimit) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie first, second;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &first) && AskZombie(run, 1, &second) && HasProp(run, "SampleTrafficCone");
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char spawn[160];
    std::snprintf(spawn, sizeof(spawn), "spawnprop AirHorn %f %f %f\n", first.mX + 1.0f, first.mY + 1.0f, first.mZ);
    ok = found && run.Send(spawn);
    bool horn = false;
    for (int32_t asks = 0; ok && asks < 100 && !horn; ++asks) {
        horn = HasProp(run, "AirHorn");
        if (!horn) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool held = horn && SendUntilLogged(run, "giveitem AirHorn\ngetinventory\n", "items AirHorn");
    auto strike = [&run](int32_t zombie, int32_t blasts, int32_t* record) {
        std::string replies;
        const char* values = AwaitNamedReply(run, "weaponhitzombie AirHorn " + std::to_string(zombie) + " " +
                                                      std::to_string(blasts) + "\n",
                                             "zombieweaponhit", &replies, "zombie not found");
        int32_t sent = 0;
        float health = 0.0f;
        return values != nullptr && std::sscanf(values, "%d,%d,%f", record, &sent, &health) == 3 && sent == blasts;
    };
    int32_t flinched = -1, beheaded = -1;
    const bool struck = held && strike(0, 19, &flinched) && strike(1, 20, &beheaded);
    auto health = [&run](int32_t record, float* out) {
        std::string replies;
        const char* values = AwaitNamedReply(run, "getzombiefire " + std::to_string(record) + "\n", "zombiefire",
                                             &replies, "zombie not found");
        int32_t burning = 0, flames = 0, charred = 0;
        return values != nullptr && std::sscanf(values, "%d,%d,%d,%f", &burning, &flames, &charred, out) == 4;
    };
    float flinchedHealth = -1.0f, beheadedHealth = 1.0f;
    bool dead = false;
    for (int32_t asks = 0; struck && asks < 30 && !dead; ++asks) {
        dead = health(beheaded, &beheadedHealth) && beheadedHealth <= 0.0f;
        if (!dead) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool alive = struck && health(flinched, &flinchedHealth);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && horn && held) << output;
    ASSERT_TRUE(struck) << output;
    EXPECT_TRUE(dead) << beheadedHealth << output;
    EXPECT_TRUE(alive) << output;
    // Nine light reactions of 0.001 each, and no head.
    EXPECT_GT(flinchedHealth, 0.0f) << output;
}

// The sample level's zombie manager made the level's edge detector in the physics world; with the
// local player set down beside an updating zombie as its target, the zombie's ledge probe goes through
// that edge detector, with the edge detector's debug lines switched on through the harness.
TEST_F(ProcessTest, ASampleZombiesLedgeProbeGoesThroughTheLevelsEdgeDetector) {
    cHarnessRun run(*this, 600);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nedgedetectordebug 1\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char place[160];
    std::snprintf(place, sizeof(place), "setplayerpos 0 %f %f %f\n", zombie.mX + 3.0f, zombie.mY, zombie.mZ);
    ok = found && run.Send(place);
    const std::string probes = "[AI] Zombie probes: ";
    int32_t ledgeProbes = 0;
    for (int32_t asks = 1; ok && asks <= 100 && ledgeProbes == 0; ++asks) {
        ok = run.Send("getzombieprobes\n") && run.AwaitLog(probes, asks);
        const std::string log = run.Log();
        const size_t at = log.rfind(probes);
        const size_t count = at != std::string::npos ? log.find(" debug drawn, ", at) : std::string::npos;
        if (ok && count != std::string::npos)
            std::sscanf(log.c_str() + count, " debug drawn, %d ledge probes", &ledgeProbes);
        if (ledgeProbes == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_GT(ledgeProbes, 0) << output;
}

// ---- The squad in the running game ----

// The headless run spawns a mercenary and a looter of the sample classes beside the first spawn point;
// both join the bulk actor AI manager's squad as they are made. The harness reads the squad through
// "getsquadinfo" over the frames: once the zombie selection updates them, the mercenary runs its own
// states (26 to 41) with its squad flags copied each frame: he idles at his post until he is aware of
// the local player, then raises his gun at him; the looter stands in its kind's states.
TEST_F(ProcessTest, TheSpawnedMercenaryJoinsTheSquadAndRunsItsStates) {
    cHarnessRun run(*this, 900);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    struct tSquad {
        int32_t mMercenaries = -1, mLooters = -1, mMerc = -1, mMercState = -1, mMercFlags = -1, mLooter = -1,
                mLooterState = -1, mLooterFlags = -1;
    } squad;
    std::vector<int32_t> mercStates;
    bool updating = false;
    auto seen = [&mercStates](int32_t state) {
        return std::find(mercStates.begin(), mercStates.end(), state) != mercStates.end();
    };
    for (int32_t asks = 0; ok && asks < 400 && (!seen(MERCSTATE_IDLE2AIM) || !updating); ++asks) {
        std::string replies;
        const char* values = AwaitNamedReply(run, "getsquadinfo\n", "squadinfo", &replies, "no squad");
        if (values != nullptr &&
            std::sscanf(values, "%d,%d,%d,%d,%d,%d,%d,%d", &squad.mMercenaries, &squad.mLooters, &squad.mMerc,
                        &squad.mMercState, &squad.mMercFlags, &squad.mLooter, &squad.mLooterState,
                        &squad.mLooterFlags) == 8) {
            mercStates.push_back(squad.mMercState);
            updating = updating || squad.mMercFlags >= 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find(LEVEL_ZOMBIES_LINE), std::string::npos);
    EXPECT_EQ(squad.mMercenaries, 1) << output;
    EXPECT_EQ(squad.mLooters, 1) << output;
    EXPECT_GE(squad.mMerc, 0);
    EXPECT_GE(squad.mLooter, 0);
    EXPECT_TRUE(updating) << "the mercenary never held an update info";
    ASSERT_FALSE(mercStates.empty());
    std::string sequence;
    int32_t last = ZOMBIESTATE_NONE;
    for (int32_t state : mercStates) {
        if (state == ZOMBIESTATE_NONE) continue;  // not yet updating
        if (state != last) sequence += std::to_string(state) + " ";
        last = state;
        EXPECT_GE(state, MERCSTATE_IDLE) << state;
        EXPECT_LE(state, MERCSTATE_DEAD) << state;
    }
    EXPECT_TRUE(seen(MERCSTATE_IDLE)) << sequence;
    EXPECT_TRUE(seen(MERCSTATE_IDLE2AIM)) << sequence;
    EXPECT_TRUE(squad.mLooterState == ZOMBIESTATE_NONE ||
                (squad.mLooterState >= LOOTERSTATE_IDLE && squad.mLooterState <= LOOTERSTATE_DEAD))
        << squad.mLooterState;
}

// ---- A looter in the running game ----
// The sample looter of the squad, nobody near, goes from idle to wander and back to idle on its own
// sample keys; its states are read through the test interpreter's squad reply over the frames.
TEST_F(ProcessTest, TheSampleLooterIdlesAndWandersInTheRunningGame) {
    cHarnessRun run(*this, 1200);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    // The looter's state: the seventh number of the reply, once the looter updates in its own states.
    auto askLooterState = [&run](int32_t* state) {
        std::string replies;
        const char* values = AwaitNamedReply(run, "getsquadinfo\n", "squadinfo", &replies, "no squad");
        int32_t numbers[8] = {};
        if (values == nullptr || std::sscanf(values, "%d,%d,%d,%d,%d,%d,%d,%d", &numbers[0], &numbers[1], &numbers[2],
                                             &numbers[3], &numbers[4], &numbers[5], &numbers[6], &numbers[7]) != 8)
            return false;
        *state = numbers[6];
        return numbers[1] == 1 && numbers[5] >= 0 && *state >= LOOTERSTATE_IDLE && *state <= LOOTERSTATE_DEAD;
    };
    std::vector<int32_t> states;
    auto seen = [&states](int32_t state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    for (int32_t asks = 0; ok && asks < 600 && !(seen(LOOTERSTATE_WANDER) && states.back() == LOOTERSTATE_IDLE);
         ++asks) {
        int32_t state = -1;
        if (askLooterState(&state) && (states.empty() || states.back() != state)) states.push_back(state);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string sequence;
    for (int32_t state : states) sequence += std::to_string(state) + " ";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_FALSE(states.empty()) << output;
    EXPECT_TRUE(seen(LOOTERSTATE_WANDER)) << sequence;
    EXPECT_EQ(states.back(), LOOTERSTATE_IDLE) << sequence;
}
// ---- end of a looter in the running game ----

// ---- The zombie debug text in the running game ----

// With "zombie_show_debug_info" switched on through the harness and the local player beside an
// updating zombie, the render pass writes that zombie's debug text block for a few frames without
// error.
TEST_F(ProcessTest, WithTheZombieDebugInfoOnTheRenderPassWritesTheZombiesDebugText) {
    cHarnessRun run(*this, 600);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nzombiedebug 1\n");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char place[160];
    std::snprintf(place, sizeof(place), "setplayerpos 0 %f %f %f\n", zombie.mX + 2.0f, zombie.mY, zombie.mZ);
    ok = found && run.Send(place);
    const std::string probes = "[AI] Zombie probes: ";
    int32_t texts = 0;
    for (int32_t asks = 1; ok && asks <= 100 && texts < 3; ++asks) {
        ok = run.Send("getzombieprobes\n") && run.AwaitLog(probes, asks);
        const std::string log = run.Log();
        const size_t at = log.rfind(probes);
        const size_t count = at != std::string::npos ? log.find(" ledge probes, ", at) : std::string::npos;
        if (ok && count != std::string::npos) std::sscanf(log.c_str() + count, " ledge probes, %d debug texts", &texts);
        if (texts < 3) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_GE(texts, 3) << output;
}

// ---- Props on zombies in the running game ----
// A sample prop put onto a sample zombie takes a link in the scene's registry of props on zombies and a
// place in the zombie's list. Let go through the release event, both go, and a second release finds
// nothing more to free. Put on again and then destroyed, the prop's link goes as it leaves the world,
// and the zombie's list forgets it.
TEST_F(ProcessTest, APropAttachedToASampleZombieLeavesNoLinkOnceReleasedOrDestroyed) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    tHarnessZombie zombie;
    bool found = false, cone = false;
    for (int32_t asks = 0; ok && asks < 100 && !(found && cone); ++asks) {
        found = found || AskZombie(run, 0, &zombie);
        cone = cone || HasProp(run, "SampleTrafficCone");
        if (!(found && cone)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    struct tProps {
        int32_t mLinks = -1, mAttached = -1, mId = -1;
    };
    std::string replies;
    auto ask = [&run, &replies](const std::string& command, tProps* props) {
        const char* values = AwaitNamedReply(run, command, "zombieprops", &replies, "zombie not found");
        return values != nullptr &&
               std::sscanf(values, "%d,%d,%d", &props->mLinks, &props->mAttached, &props->mId) == 3;
    };
    // Asks until the zombie's links and list are back where they started.
    auto settles = [&ask](const tProps& start) {
        tProps now;
        for (int32_t asks = 0; asks < 50; ++asks) {
            if (ask("getzombieprops 0\n", &now) && now.mLinks == start.mLinks && now.mAttached == start.mAttached)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    tProps before, attached, again, twice;
    const bool asked = ok && found && cone && ask("getzombieprops 0\n", &before);
    const bool on = asked && ask("attachzombieprop 0 SampleTrafficCone\n", &attached) &&
                    attached.mLinks == before.mLinks + 1 && attached.mAttached == before.mAttached + 1 &&
                    attached.mId != -1;
    const bool released = on && ask("releasezombieprop 0 SampleTrafficCone\n", &twice) && settles(before);
    const bool once = released && ask("releasezombieprop 0 SampleTrafficCone\n", &twice) && settles(before) &&
                      twice.mLinks <= before.mLinks;
    const bool onAgain = once && ask("attachzombieprop 0 SampleTrafficCone\n", &again) &&
                         again.mLinks == before.mLinks + 1;
    const bool gone = onAgain && run.Send("destroyprop " + std::to_string(again.mId) + "\n") && settles(before);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(cone) << output;
    ASSERT_TRUE(asked) << output;
    EXPECT_TRUE(on) << output;
    EXPECT_TRUE(released) << output;
    EXPECT_TRUE(once) << output;
    EXPECT_TRUE(onAgain) << output;
    EXPECT_TRUE(gone) << output;
}

// The local player's pick-up row: the sample barrel is made the player's interaction target (as the
// target finder would announce it) and the pick-up action is held through the
// interpreter ("settarget", "pressaction"); the on-foot chain's pick-up row then takes the frame,
// turning the player to the barrel or picking it up (read back through "getplayercommand").
TEST_F(ProcessTest, TheLocalPlayerPicksUpATargetedPropThroughTheOnFootChain) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool barrel = false;
    for (int32_t asks = 0; ok && asks < 100 && !barrel; ++asks) {
        barrel = HasProp(run, "SampleBarrel");
        if (!barrel) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Once the level is ready and the logics drive the players (the level start clears the target).
    ok = ok && barrel && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("settarget 0 SampleBarrel\npressaction 0 6\n");
    bool row = false;
    for (int32_t asks = 0; ok && asks < 40 && !row; ++asks) {
        ok = run.Send("getplayercommand 0\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string log = run.Log();
        row = log.find("goal pickup, row 30;") != std::string::npos || log.find("goal spin, row 30;") != std::string::npos;
    }
    ok = ok && run.Send("pressaction 0 6 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(barrel) << output;
    EXPECT_TRUE(ok) << output;
    EXPECT_TRUE(row) << output;
    EXPECT_NE(output.find("[PlayerAI] Player 0 targets "), std::string::npos) << output;
}

// The camera director in the running sample: the main menu runs mode 28 with "MainMenuCam"
// ("getcamera" answers the camera and the director's mode). Player 0, put at the sample door and using it
// ("settarget", "pressaction"), makes the director cut the main view to its fixed camera (mode 41),
// looking level along the door's way through, and, once the cut has been held, go back to the default
// mode and its follow camera.
TEST_F(ProcessTest, TheDirectorRunsTheMainMenuModeAndADoorUseCutsToTheFixedCameraAndBack) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    std::string replies;
    std::vector<float> menu;
    std::string menuName;
    ok = ok && run.AskValues(ok, replies, "getcamera\n", "camera:", menu, &menuName);
    // Once the level is ready and the logics drive the players.
    ok = ok && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("setplayerpos 0 8 0 10.5\nsettarget 0 SampleDoor\npressaction 0 3\n");
    const bool cut = ok && run.AwaitLog("[CAMERA] Camera director: mode 41 entered from 28");
    ok = ok && run.Send("pressaction 0 3 0\n");
    std::vector<float> fixed;
    std::string fixedName;
    ok = ok && cut && run.AskValues(ok, replies, "getcamera\n", "camera:", fixed, &fixedName);
    const bool back = ok && run.AwaitLog("[CAMERA] Camera director: mode 1 entered from 41, camera OverShoulderCam");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_NE(menuName.find("MainMenuCam,28"), std::string::npos) << menuName;
    ASSERT_TRUE(cut) << output;
    EXPECT_NE(fixedName.find(",41"), std::string::npos) << fixedName;
    // The shot looks level along the door's way through (the sample door stands square to the world).
    ASSERT_GE(fixed.size(), 6u) << fixedName;
    EXPECT_NEAR(fixed[4], 0.0f, 0.05f) << fixedName;
    EXPECT_TRUE(std::fabs(fixed[3]) < 0.05f || std::fabs(fixed[5]) < 0.05f) << fixedName;
    EXPECT_TRUE(back) << output;
}

// ---- A gun fired through the on-foot chain in the running sample level ----

// The sample pistol made in front of the camera and handed to player 0 through the interpreter
// ("giveitem") is held; with its fire action held down ("playerbutton") the gun row takes the frame,
// writes the shoot command and sends the shot, which it stamps on the gun ("getgun"). Between shots
// (four a second) and once the action is let go the player stands. The sample casual idle, which
// plays again after the shot, lets go of the gun. The shot goes out as "GunShotFired"; the gun stores it
// and its next update starts the bullet, which flies along the gun's aim into a sample zombie set there
// and is collected as one hit; each bullet takes one round from the clip and one use of the gun's
// durability.
TEST_F(ProcessTest, APlayerHoldingTheSamplePistolFiresItThroughTheOnFootChain) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    // The gun comes once the sample idle has let go of what the hands hold.
    const std::string empty = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";
    const bool cone = ok && AwaitSampleIdleRelease(run, empty);
    ok = ok && cone && run.Send("spawnprop SamplePistol\n");
    bool pistol = false;
    for (int32_t asks = 0; ok && asks < 100 && !pistol; ++asks) {
        pistol = HasProp(run, "SamplePistol");
        if (!pistol) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string holding = "gun SamplePistol shot 0.000";
    const bool held = ok && pistol && SendUntilLogged(run, "giveitem SamplePistol\ngetplayercommand 0\n", holding);
    const std::string gunLine = "[PlayerAI] Gun SamplePistol: ammunition ";
    // The gun's aim while it is held, and a sample zombie four metres along it.
    struct tGun {
        int32_t mAmmunition = -1, mShots = -1;
        float mLastShot = 0.0f, mDurability = -1.0f;
        COORD3 mMuzzle{0.0f, 0.0f, 0.0f}, mAim{0.0f, 0.0f, 0.0f}, mAt{0.0f, 0.0f, 0.0f}, mHolder{0.0f, 0.0f, 0.0f};
    };
    auto readGun = [&run, &gunLine](tGun* gun) {
        const std::string log = run.Log();
        const size_t at = log.rfind(gunLine);
        return at != std::string::npos &&
               std::sscanf(log.c_str() + at + gunLine.size(),
                           "%d, last shot %f, shots %d, muzzle %f %f %f, aim %f %f %f, durability %f, at %f %f %f, "
                           "holder %f %f %f",
                           &gun->mAmmunition, &gun->mLastShot, &gun->mShots, &gun->mMuzzle.x, &gun->mMuzzle.y,
                           &gun->mMuzzle.z, &gun->mAim.x, &gun->mAim.y, &gun->mAim.z, &gun->mDurability, &gun->mAt.x,
                           &gun->mAt.y, &gun->mAt.z, &gun->mHolder.x, &gun->mHolder.y, &gun->mHolder.z) == 16;
    };
    tGun aimed;
    const bool aiming = held && SendUntil(run, "getgun SamplePistol\n", [&readGun, &aimed]() {
                            return readGun(&aimed) && aimed.mAim.x * aimed.mAim.x + aimed.mAim.z * aimed.mAim.z > 0.5f;
                        });
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; aiming && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const COORD3 spot = aimed.mMuzzle + aimed.mAim * 4.0f;
    char place[128];
    // On the ground its holder stands on.
    std::snprintf(place, sizeof(place), "setactivezombiepos 0 %.3f %.3f %.3f\n", spot.x, aimed.mHolder.y, spot.z);
    const bool placed = found && run.Send(place);
    float lastShot = 0.0f;
    const bool fired = placed && run.Send("playerbutton 0 29 1\n") &&
                       SendUntil(run, "getgun SamplePistol\n", [&run, &gunLine, &lastShot]() {
                           const std::string log = run.Log();
                           const size_t at = log.rfind(gunLine);
                           int ammunition = 0;
                           return at != std::string::npos &&
                                  std::sscanf(log.c_str() + at + gunLine.size(), "%d, last shot %f", &ammunition,
                                              &lastShot) == 2 &&
                                  lastShot > 0.0f;
                       });
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle, row 34;";
    const bool stood = fired && run.Send("playerbutton 0 29 0\n") &&
                       SendUntil(run, "getplayercommand 0\n", [&run, &standing, &gunLine]() {
                           const std::string log = run.Log();
                           return log.find(standing, log.rfind(gunLine)) != std::string::npos;
                       });
    const std::string started = "[WEAPONS] Gun shot: a bullet started with ";
    const std::string collected = "[WEAPONS] Damage collector: zombie ";
    const bool flew = fired && run.AwaitLog(started);
    const bool landed = flew && run.AwaitLog(collected);
    tGun after;
    const bool counted = landed && SendUntil(run, "getgun SamplePistol\n", [&readGun, &after]() {
                             return readGun(&after) && after.mShots > 0;
                         });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(cone && pistol) << output;
    EXPECT_TRUE(held) << output;
    EXPECT_TRUE(aiming && placed) << output;
    // The held pistol sits in its holder's hand, and its shot starts from its muzzle there at the hand's
    // height rather than five feet above the holder.
    const float reach = std::hypot(aimed.mAt.x - aimed.mHolder.x, aimed.mAt.z - aimed.mHolder.z);
    EXPECT_LT(reach, 1.0f) << output;
    EXPECT_GT(aimed.mAt.y - aimed.mHolder.y, 0.3f) << output;
    EXPECT_LT(aimed.mAt.y - aimed.mHolder.y, 2.0f) << output;
    EXPECT_NEAR(aimed.mMuzzle.y, aimed.mAt.y, 0.3f) << output;
    EXPECT_GT(std::fabs(aimed.mMuzzle.y - aimed.mHolder.y - 1.5240185f), 0.01f) << output;
    EXPECT_TRUE(fired) << output;
    EXPECT_TRUE(stood) << output;
    EXPECT_NE(output.find("[PlayerAI] Player 0 action 29 held\n"), std::string::npos) << output;
    EXPECT_TRUE(flew) << output;
    EXPECT_TRUE(landed) << output;
    ASSERT_TRUE(counted) << output;
    EXPECT_EQ(after.mAmmunition, 12 - after.mShots) << output;
    // Each of the player's shots wore the gun by one use.
    EXPECT_GT(aimed.mDurability, 0.0f) << output;
    EXPECT_FLOAT_EQ(aimed.mDurability - after.mDurability, static_cast<float>(after.mShots)) << output;
    // The first bullet struck the zombie (a hit at the start), and no bullet is collected twice.
    int32_t hits = -1;
    EXPECT_EQ(std::sscanf(output.c_str() + output.find(started) + started.size(), "%d", &hits), 1) << output;
    EXPECT_GE(hits, 1) << output;
    size_t count = 0;
    for (size_t at = output.find(collected); at != std::string::npos; at = output.find(collected, at + 1)) ++count;
    EXPECT_GE(count, 1u) << output;
    EXPECT_LE(count, static_cast<size_t>(after.mShots)) << output;
}

// ---- The weapon aim and a bullet in the running sample level ----

// The sample pistol made in front of the camera and handed to player 0 ("giveitem") becomes the aim's
// firearm; with the aim asked for ("weaponaim") a shot's loss of accuracy ("noteshot") comes back by the
// pistol's rate once a frame, and no further than its best. A bullet of the pool fired from the pistol at
// a sample zombie ("shootzombie") takes the zombie as its first hit, lands a moment later, and the
// damage collector applies its damage as one hit.
TEST_F(ProcessTest, TheSamplePistolsAimRecoversEachFrameAndItsBulletIsCollectedOnce) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const std::string empty = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";
    const bool cone = ok && AwaitSampleIdleRelease(run, empty);
    ok = ok && cone && run.Send("spawnprop SamplePistol\n");
    bool pistol = false;
    for (int32_t asks = 0; ok && asks < 100 && !pistol; ++asks) {
        pistol = HasProp(run, "SamplePistol");
        if (!pistol) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool held = ok && pistol && SendUntilLogged(run, "giveitem SamplePistol\ngetinventory\n", "items SamplePistol");
    struct tAim {
        float mAccuracy = -1.0f, mBest = -1.0f, mRate = -1.0f;
        int32_t mAiming = -1, mFrame = -1;
        char mWeapon[64] = {};
    };
    auto ask = [&run](tAim* aim) {
        std::string replies;
        const char* values = AwaitNamedReply(run, "getweaponaim\n", "weaponaim", &replies);
        return values != nullptr && std::sscanf(values, "%f,%f,%f,%d,%d,%63s", &aim->mAccuracy, &aim->mBest,
                                                &aim->mRate, &aim->mAiming, &aim->mFrame, aim->mWeapon) == 6;
    };
    tAim aim;
    bool aiming = held && run.Send("weaponaim 1\n");
    for (int32_t asks = 0; aiming && asks < 100 && !(aim.mAiming == 1 && std::strcmp(aim.mWeapon, "SamplePistol") == 0);
         ++asks)
        aiming = ask(&aim);
    aiming = aiming && aim.mAiming == 1;
    // One shot takes the pistol from its best 0.9 down to its worst 0.3; then it recovers 0.1 an update,
    // back to its best in six.
    const bool shot = aiming && SendUntilLogged(run, "noteshot\n", "[WEAPONS] Shot noted: accuracy 0.300");
    const bool sixUpdates = shot && run.AwaitLog("[WEAPONS] Aim back to its best 0.900 after 6 updates\n");
    tAim first, later;
    bool recovered = shot && ask(&first);
    bool steady = recovered;
    for (int32_t asks = 0; recovered && asks < 100 && later.mAccuracy < first.mBest - 1e-4f; ++asks) {
        tAim before = later.mFrame < 0 ? first : later;
        recovered = ask(&later);
        const int32_t frames = later.mFrame - before.mFrame;
        const float expected = std::fmin(before.mAccuracy + before.mRate * static_cast<float>(frames), before.mBest);
        if (recovered && std::fabs(later.mAccuracy - expected) > 1e-3f) steady = false;
    }
    recovered = recovered && later.mAccuracy >= first.mBest - 1e-4f && later.mAccuracy <= first.mBest + 1e-4f;
    // The bullet at the first updating sample zombie.
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; held && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string replies;
    const char* fired = found ? AwaitNamedReply(run, "shootzombie SamplePistol 0\n", "bullet", &replies, "shot not made")
                              : nullptr;
    int32_t record = -1, hits = -1, result = -1;
    float flight = -1.0f;
    const bool started = fired != nullptr && std::sscanf(fired, "%d,%d,%d,%f", &record, &hits, &result, &flight) == 4;
    const std::string collected = "[WEAPONS] Damage collector: zombie " + std::to_string(record) + " takes 15.000";
    const bool landed = started && result == 4 && run.AwaitLog(collected);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(cone && pistol && held) << output;
    EXPECT_TRUE(aiming) << output;
    EXPECT_FLOAT_EQ(first.mBest, 0.9f) << output;
    EXPECT_FLOAT_EQ(first.mRate, 0.1f) << output;
    EXPECT_TRUE(shot) << output;
    EXPECT_TRUE(sixUpdates) << output;
    EXPECT_TRUE(recovered) << later.mAccuracy << output;
    EXPECT_TRUE(steady) << output;
    ASSERT_TRUE(started) << output;
    EXPECT_EQ(result, 4) << "the zombie is the bullet's first hit\n" << output;
    EXPECT_GT(flight, 0.0f) << output;
    EXPECT_TRUE(landed) << output;
    // One bullet, one collected hit.
    size_t count = 0;
    for (size_t at = output.find(collected); at != std::string::npos; at = output.find(collected, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << output;
}

// A bullet of the sample pistol at a sample zombie ("shootzombie") lands through the game's hit path:
// the zombie's hit plays the sample blood at the impact, its drops fall as blobs of the blood stain, and
// where they land on the sample floor the decal pass draws blood in the main view.
TEST_F(ProcessTest, ABulletsBloodOnASampleZombieLeavesStainsTheDecalPassDraws) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n") && run.Send("spawnprop SamplePistol\n");
    bool pistol = false;
    for (int32_t asks = 0; ok && asks < 100 && !pistol; ++asks) {
        pistol = HasProp(run, "SamplePistol");
        if (!pistol) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool held = pistol && SendUntilLogged(run, "giveitem SamplePistol\ngetinventory\n", "items SamplePistol");
    tHarnessZombie zombie;
    bool found = false;
    for (int32_t asks = 0; held && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &zombie);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string replies;
    const bool fired =
        found && AwaitNamedReply(run, "shootzombie SamplePistol 0\n", "bullet", &replies, "shot not made") != nullptr;
    const bool drawn = fired && run.AwaitLog("[DECAL] main view: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && pistol && held && found) << output;
    ASSERT_TRUE(fired) << replies << output;
    ASSERT_TRUE(drawn) << output;
    // Nothing but the blood drew before the shot; the stains are the medium or heavy blood.
    const size_t shot = output.find("[WEAPONS] Bullet at zombie: ");
    const size_t pass = output.find("[DECAL] main view: ");
    EXPECT_LT(shot, pass) << output;
    int32_t decals = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + pass, "[DECAL] main view: %d decals", &decals), 1) << output;
    EXPECT_GE(decals, 1);
    const std::string line = output.substr(pass, output.find('\n', pass) - pass);
    EXPECT_TRUE(line.find(" type 1 ") != std::string::npos || line.find(" type 2 ") != std::string::npos) << line;
}

// ---- Severed limbs in the running sample level ----

// A sample zombie's left arm torn off through the interpreter ("severzombie", the severing the handler
// services carry out for a hit or a grapple): the arm becomes a second zombie record in a left-arm
// ragdoll that separates from the body on its first frame (the zombie loses the arm, the piece shows
// only it) and falls onto the sample floor. Read back through "getzombielimbs".
template <typename tRun>
bool ConnectToUpdatingZombie(tRun& run, tHarnessZombie* zombie) {
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    for (int32_t asks = 0; ok && asks < 100; ++asks) {
        if (AskZombie(run, 0, zombie)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST_F(ProcessTest, ASeveredArmFallsAsAPartialRagdollOntoTheSampleFloor) {
    cHarnessRun run(*this, 900);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    std::string replies;
    int32_t record = -1, piece = -1;
    const char* severed = found ? AwaitNamedReply(run, "severzombie 0 1\n", "zombiesevered", &replies) : nullptr;
    const bool made = severed != nullptr && std::sscanf(severed, "%d,%d", &record, &piece) == 2 && piece >= 0;
    struct tLimbs {
        int32_t mRemoved = -1;
        unsigned long long mMask = 0;
        int32_t mKind = -1;
        int32_t mRagdollState = -1;
        float mHeight = 0.0f;
        int32_t mState = -1;
        int32_t mLinked = -1;
    };
    auto ask = [&run](int32_t index, tLimbs* limbs) {
        std::string answer;
        const char* values = AwaitNamedReply(run, "getzombielimbs " + std::to_string(index) + "\n", "zombielimbs",
                                             &answer, "zombie not found");
        return values != nullptr &&
               std::sscanf(values, "%d,%llx,%d,%d,%f,%d,%d", &limbs->mRemoved, &limbs->mMask, &limbs->mKind,
                           &limbs->mRagdollState, &limbs->mHeight, &limbs->mState, &limbs->mLinked) == 7;
    };
    // The body loses the arm once the piece has run a frame; the piece falls until it lies low.
    tLimbs body, arm, first;
    bool separated = false, armRead = false, fell = false;
    float highest = -1e9f;
    for (int32_t asks = 0; made && asks < 150 && !(separated && fell); ++asks) {
        separated = ask(record, &body) && (body.mRemoved & 0x2) != 0;
        if (ask(piece, &arm)) {
            if (!armRead) first = arm;
            armRead = true;
            highest = std::max(highest, arm.mHeight);
            fell = arm.mHeight < 0.5f && highest > arm.mHeight + 0.3f;
        }
        if (!(separated && fell)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(made) << replies << output;
    EXPECT_NE(output.find("severed limb row 1: a flying piece"), std::string::npos) << output;
    ASSERT_TRUE(armRead) << output;
    // The piece took a left-arm ragdoll (kind 1) from the pool.
    EXPECT_EQ(first.mKind, 1) << output;
    EXPECT_TRUE(separated) << body.mRemoved << output;
    EXPECT_NE(body.mMask & 0x10ull, 0ull) << "the arm hidden on the body";
    EXPECT_EQ(arm.mMask & 0x10ull, 0ull) << "the piece shows the arm";
    EXPECT_NE(arm.mMask & 0x100ull, 0ull) << "and not the head";
    EXPECT_EQ(arm.mLinked, -1) << "the link is spent";
    EXPECT_TRUE(fell) << highest << " " << arm.mHeight << output;
}

// An arm and a leg of a sample zombie burst off by a limb explosion as a blast's damage sends it
// ("explodezombielimbs"): the combat side throws each off as a flying piece of the sample data's limb
// props.
TEST_F(ProcessTest, ALimbExplosionThrowsASampleZombiesArmAndLegOffAsFlyingPieces) {
    cHarnessRun run(*this, 900);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    std::string replies;
    int32_t record = -1;
    const char* exploded =
        found ? AwaitNamedReply(run, "explodezombielimbs 0 10\n", "zombielimbsexploded", &replies) : nullptr;
    const bool sent = exploded != nullptr && std::sscanf(exploded, "%d", &record) == 1;
    const std::string prefix = "[COMBAT] Zombie " + std::to_string(record) + " loses limb ";
    const bool arm = sent && run.AwaitLog(prefix + "1: a flying explodable_arm\n");
    const bool leg = arm && run.AwaitLog(prefix + "3: a flying explodable_leg\n");
    const bool pieces = leg && HasProp(run, "explodable_arm") && HasProp(run, "explodable_leg");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(sent) << replies << output;
    EXPECT_TRUE(arm && leg) << output;
    EXPECT_TRUE(pieces) << output;
    // Only the limbs of the mask go.
    EXPECT_EQ(output.find(prefix + "0:"), std::string::npos) << output;
    EXPECT_EQ(output.find(prefix + "2:"), std::string::npos) << output;
}

// A freezing spray's particle (kind 55) that meets a sample zombie ("particlehitzombie") reaches the
// combat manager's particle hits and takes the zombie towards frost a step at each hit; a kind that no
// table row names (4) leaves it as it was.
TEST_F(ProcessTest, AFreezingSprayTakesASampleZombieTowardsFrostAStepAtEachParticle) {
    cHarnessRun run(*this, 900);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    std::string replies;
    float levels[3] = {-1.0f, -1.0f, -1.0f};
    int32_t records[3] = {-1, -1, -1};
    const char* commands[3] = {"particlehitzombie 0 4\n", "particlehitzombie 0 55\n", "particlehitzombie 0 56\n"};
    bool answered = found;
    for (int32_t n = 0; n < 3 && answered; ++n) {
        const char* reply = AwaitNamedReply(run, commands[n], "particlehit", &replies);
        answered = reply != nullptr && std::sscanf(reply, "%d,%f", &records[n], &levels[n]) == 2;
    }
    const bool logged = answered && run.AwaitLog("[COMBAT] A freezing spray takes zombie ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(answered) << replies << output;
    EXPECT_TRUE(logged) << output;
    EXPECT_FLOAT_EQ(levels[0], 0.0f) << replies;
    EXPECT_FLOAT_EQ(levels[1], 0.2f) << replies;
    // The updating list is made again each frame: the third particle may meet another zombie.
    EXPECT_FLOAT_EQ(levels[2], records[2] == records[1] ? 0.3f : 0.2f) << replies;
}

// A bullet of the sample cleaver pistol, whose every limb's chance is 1, at a sample zombie's body
// ("shootzombie") cuts off the limb nearest where it strikes: the damage collector takes the limb into
// the zombie's one hit of the frame, and the game goes on to its own end.
TEST_F(ProcessTest, ABulletOfAGunThatSeversCutsTheLimbItStrikesOffASampleZombie) {
    cHarnessRun run(*this, 900);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    const bool made =
        found && run.Send("spawnprop SampleCleaverPistol\n") && AwaitProp(run, "SampleCleaverPistol");
    std::string replies;
    const char* fired =
        made ? AwaitNamedReply(run, "shootzombie SampleCleaverPistol 0\n", "bullet", &replies, "shot not made")
             : nullptr;
    int32_t record = -1, hits = -1, result = -1;
    float flight = -1.0f;
    const bool started = fired != nullptr && std::sscanf(fired, "%d,%d,%d,%f", &record, &hits, &result, &flight) == 4;
    const std::string cut = "off zombie " + std::to_string(record) + "\n";
    const bool severed = started && result == 4 && run.AwaitLog(cut);
    const bool collected =
        severed && run.AwaitLog("[WEAPONS] Damage collector: zombie " + std::to_string(record) + " takes ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found && made) << output;
    ASSERT_TRUE(started) << output;
    EXPECT_EQ(result, 4) << "the zombie is the bullet's first hit\n" << output;
    EXPECT_TRUE(severed) << output;
    EXPECT_NE(output.find("[WEAPONS] Damage collector: a bullet cuts limb "), std::string::npos) << output;
    EXPECT_TRUE(collected) << output;
}

// ---- Themes in the running sample level ----

// The sample data's two themes load with the level. The default outfit's briefs put the first one on,
// and the game's hit processing reads from it the quarter of a blow it spares the player; the second
// names no clothing, so it stays off. Read back through the interpreter's "getthemes".
TEST_F(ProcessTest, TheDefaultOutfitWearsTheSampleThemeAndHitsReadItsBonus) {
    cHarnessRun run(*this, 600);
    const bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const std::string worn =
        "[THEMES] loaded SampleBriefsTheme|SampleUnwornTheme; worn SampleBriefsTheme; damage spared 0.250\n";
    const bool read = ok && SendUntilLogged(run, "getthemes\n", worn);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(read) << output;
}

// ---- The survivors' persistent records in the running sample level ----

// The sample data's survivors with a notebook page (the two of our own, then the story's) have their
// persistent records from the start, built from their definitions: never changed (state -1) and never
// met. Read back through the interpreter's "getsurvivorrecord".
TEST_F(ProcessTest, TheSampleSurvivorsHaveTheirPersistentRecords) {
    cHarnessRun run(*this, 600);
    const bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const bool first =
        ok && SendUntilLogged(run, "getsurvivorrecord SampleSurvivor\n",
                              "[SAFEHOUSE] SampleSurvivor: record 0 of 3, name id 60001, state -1, met 0, first met 0\n");
    const bool second =
        ok && SendUntilLogged(run, "getsurvivorrecord SampleSurvivorTwo\n",
                              "[SAFEHOUSE] SampleSurvivorTwo: record 1 of 3, name id 60002, state -1, met 0, first met 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(first) << output;
    EXPECT_TRUE(second) << output;
}

// ---- The NPC party in the running sample level ----

// The sample survivor spawned by the interpreter joins the party through the party event's add
// (prejoined, its activity untouched), becomes a full member by its join request for player 0, and
// then takes player 0's go-to command: activity 2 ("GotoPoint"). Read back through "getparty".
TEST_F(ProcessTest, TheSampleSurvivorJoinsThePartyAndTakesTheGoToCommand) {
    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 0 SampleSurvivor 1 0.5 5\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    const bool added = ok && SendUntilLogged(run, "partyevent 2 SampleSurvivor\ngetparty\n",
                                             "[PARTY] party:1,SampleSurvivor,1,0\n");
    const bool joined = added && SendUntilLogged(run, "partyevent 1 SampleSurvivor\ngetparty\n",
                                                 "[PARTY] party:1,SampleSurvivor,0,0\n");
    const bool sent =
        joined && SendUntilLogged(run, "partygoto 3 0 5\ngetparty\n", "[PARTY] party:1,SampleSurvivor,0,2\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(added) << output;
    EXPECT_TRUE(joined) << output;
    EXPECT_TRUE(sent) << output;
}

// ---- The vehicle logic in the running sample level ----

// Player 0 with the sample van as its interaction target ("settarget") and the use action pressed
// ("pressaction") gets in through the vehicle logic: the logic sends the enter, the game's handler
// seats the player and asks for the get-in animation, and the vehicle logic (id 5) then plays that
// request as the player's command. The sample state graph has no get-in animation, so the request
// stays and the ride that follows it is not reached here.
TEST_F(ProcessTest, TheLocalPlayerGetsIntoTheSampleVanThroughTheVehicleLogic) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool van = false;
    for (int32_t asks = 0; ok && asks < 100 && !van; ++asks) {
        van = HasProp(run, "SampleVan");
        if (!van) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Once the level is ready and the logics drive the players (the level start clears the target).
    ok = ok && van && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("settarget 0 SampleVan\npressaction 0 6\n");
    const std::string enter = "[PlayerAI] Player 0 vehicle MenuVan: action ";
    const bool sent = ok && SendUntilLogged(run, "getplayercommand 0\n", enter);
    ok = sent && run.Send("pressaction 0 6 0\n");
    const std::string getIn = "[PlayerAI] Player 0 command: logic 5, goal script,";
    const bool seated = ok && SendUntil(run, "getplayercommand 0\n", [&run, &enter, &getIn]() {
        const std::string log = run.Log();
        return log.find(getIn, log.find(enter)) != std::string::npos;
    });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(van) << output;
    EXPECT_TRUE(sent) << output;
    // A clear seat path gets in by the door (0); a blocked one takes the seat at once (5).
    const bool entered = output.find(enter + "0, line 416") != std::string::npos ||
                         output.find(enter + "5, line 395") != std::string::npos;
    EXPECT_TRUE(entered) << output;
    EXPECT_TRUE(seated) << output;
}

// The pushable logic in the running sample level: the sample cart is put a metre ahead of player 0,
// made its interaction target and the use action held ("setproppos", "settarget", "pressaction"); the
// on-foot pre-step records the grab, and the pushable logic (id 17), asked before the on-foot logic,
// takes the frame with the push command ("getplayercommand"). The fall logic is asked every frame
// beside it ("getplayerlogics").
TEST_F(ProcessTest, ThePushableLogicGrabsTheSampleCartAndTheFallLogicIsAskedBesideIt) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool cart = false;
    for (int32_t asks = 0; ok && asks < 100 && !cart; ++asks) {
        cart = HasProp(run, "SampleCart");
        if (!cart) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && cart && run.AwaitLog("[PlayerAI] Logic pass: ");
    bool grabbed = false;
    for (int32_t tries = 0; ok && tries < 5 && !grabbed; ++tries) {
        ok = run.Send("setplayerpos 0 23 6 22\nsettarget 0 SampleCart\npressaction 0 6\n");
        for (int32_t asks = 0; ok && asks < 10 && !grabbed; ++asks) {
            ok = run.Send("getplayercommand 0\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            grabbed = run.Log().find("[PlayerAI] Player 0 command: logic 17, goal pushable,") != std::string::npos;
        }
        ok = ok && run.Send("pressaction 0 6 0\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string asked = "[PlayerAI] Logics asked: fall ";
    ok = ok && SendUntilLogged(run, "getplayerlogics\n", asked);
    int32_t fall = 0, pushable = 0;
    if (ok) {
        const std::string log = run.Log();
        const size_t at = log.rfind(asked);
        ok = std::sscanf(log.c_str() + at, "[PlayerAI] Logics asked: fall %d, pushable %d", &fall, &pushable) == 2;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(cart) << output;
    EXPECT_TRUE(ok) << output;
    EXPECT_TRUE(grabbed) << output;
    EXPECT_GT(fall, 0) << output;
    EXPECT_GT(pushable, 0) << output;
}

// ---- Clothing at the level start in the running game ----

// The game reads the sample outfit table and clothing database at the back end's entry; START LEVEL's
// clothing step puts the profile's stored parts (the defaults of a new profile) on the local player
// through "PlayerPutOnClothing", part by part. Read back through "getclothing": the manager's seven
// parts of slot 0 (facewear none), the actor's record, the riding boots' shoe type and the default
// outfit worn.
TEST_F(ProcessTest, TheLevelStartPutsTheDefaultOutfitOnTheLocalPlayer) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog("[CLOTHING] Level start: the stored outfit on player slot 0") && run.Connect() &&
              run.Send("connect\n");
    const std::string worn =
        "[CLOTHING] Player 0 slot 0: parts headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,"
        "feet_Default_Riding_Boots_under; record base,naked,,default,Banana_Hammock,default,"
        "Default_Riding_Boots_under; shoe type 40; outfits worn ";
    const bool dressed = ok && SendUntilLogged(run, "getclothing 0\n", worn);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(dressed) << output;
    EXPECT_NE(output.find("cClothingManager: 156 outfits from data/datafile/outfits.csv"), std::string::npos) << output;
    EXPECT_NE(output.find("feet_Default_Riding_Boots_under  CLOTHING_PART_FEET"), std::string::npos) << output;
    // The player's block holds the slot tree's heaps, one player slot offline.
    EXPECT_NE(output.find("cClothingManager: model slots built for 1 player slots"), std::string::npos) << output;
    // Each part went on through its own event, in part order.
    const size_t chest = output.find("[CLOTHING] Player slot 0 puts on chest_default");
    const size_t feet = output.find("[CLOTHING] Player slot 0 puts on feet_Default_Riding_Boots_under");
    EXPECT_NE(chest, std::string::npos) << output;
    EXPECT_NE(feet, std::string::npos) << output;
    EXPECT_LT(chest, feet) << output;
    // The parts' models and texture sets came from the clothing archive through the zone loader.
    const size_t loaded = output.find("[CLOTHING] Player slot 0 loads chest_default into ");
    ASSERT_NE(loaded, std::string::npos) << output;
    EXPECT_EQ(output.compare(output.find(" from ", loaded), 45, " from data/models/clothing/chest_default.big\n"), 0)
        << output;
    EXPECT_LT(loaded, chest) << output;
    EXPECT_NE(output.find("[CLOTHING] Player slot 0 loads feet_Default_Riding_Boots_under into CLOTHING_PART_FEET"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Couldn't find"), std::string::npos) << output;
    // The default outfit (0) is the first the player wears.
    const size_t at = output.find(worn);
    int32_t count = 0, first = -1;
    ASSERT_NE(at, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + at + worn.size(), "%d, first %d", &count, &first), 2) << output;
    EXPECT_GE(count, 1);
    EXPECT_EQ(first, 0);
}

// ---- A cut zombie in the running sample level ----

// A sample zombie sliced through the interpreter ("slicezombie", a blade's plane across its chest over
// the cut model's pose) keeps a clip record with cut planes; the zombie renderer then draws it patched,
// and the frame dump asked for through the interpreter ("dumpframe") shows the clip planes on its
// parts' nodes, the capping stencil and the cut surfaces' quads drawn with the cut-surface shader.
TEST_F(ProcessTest, ASlicedSampleZombieDrawsWithClipPlanesAndCutSurfaces) {
    cHarnessRun run(*this, 900);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    std::string replies;
    int32_t handle = -1, cut = 0;
    const char* sliced = found ? AwaitNamedReply(run, "slicezombie 0 1.42\n", "zombiesliced", &replies) : nullptr;
    const bool made = sliced != nullptr && std::sscanf(sliced, "%d,%d", &handle, &cut) == 2 && handle >= 0;
    const std::string patchedLine = "Zombie renderer: a cut zombie drawn patched, 6 planes, ";
    const bool patched = made && run.AwaitLog(patchedLine);
    int32_t surfaces = -1;
    unsigned long long hidden = 0;
    if (patched) {
        const std::string log = run.Log();
        std::sscanf(log.c_str() + log.find(patchedLine) + patchedLine.size(), "%d cut surfaces, parts %llx hidden",
                    &surfaces, &hidden);
    }
    const std::string folder = mFolder.File("dump");
    std::filesystem::create_directories(folder);
    const bool dumped = patched && AwaitNamedReply(run, "dumpframe " + folder + "\n", "framedump", &replies) &&
                        run.AwaitLog("Dump complete.");
    std::string dump;
    if (dumped) {
        std::stringstream text;
        text << std::ifstream(folder + "/renderframedump_000.txt").rdbuf();
        dump = text.str();
    }
    auto occurrences = [&dump](const std::string& text) {
        int32_t found = 0;
        for (size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at + 1)) ++found;
        return found;
    };
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(made) << replies << output;
    EXPECT_GE(cut, 2) << "the chest's plane crosses the torso and an arm";
    EXPECT_NE(output.find("Zombie renderer: cut zombies drawn patched with \"data/models/characters/zombie_cut.big\" "
                          "(29 bones, 6 parts)"),
              std::string::npos)
        << output;
    ASSERT_TRUE(patched) << output;
    EXPECT_EQ(surfaces, cut) << "one cut surface a cut segment, every segment shown";
    EXPECT_EQ(hidden & 0xC0ull, 0xC0ull) << "the legs lie wholly below the plane: hidden";
    ASSERT_TRUE(dumped) << output;
    EXPECT_GE(occurrences("SET_USER_CLIP_PLANE "), cut) << dump.substr(0, 4000);
    EXPECT_GE(occurrences("SET_USER_CLIP_PLANES_ENABLED"), cut);
    EXPECT_GE(occurrences("CMD_SET_STENCIL"), 2 * cut) << "the caps and the surfaces' tests";
}

// ---- The interaction target and the player's health in the running sample level ----

// The target finder is the scene's first player-interface object: it searches for the local player
// every frame once the player has an interface slot ("gettarget" counts its searches), and what it
// announces is the player's use target. A
// sample zombie's hit on the player ("hurtplayer", as its attack sends it) goes through the hit's
// handler to the health manager, which stamps the time of the last zombie hit.
TEST_F(ProcessTest, TheTargetFinderSearchesEveryFrameAndAZombieHitReachesTheHealthManager) {
    cHarnessRun run(*this, 900);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    struct tTarget {
        unsigned mSearches = 0;
        int32_t mCandidates = -1;
        int32_t mTarget = -2;
        int32_t mUseTarget = -3;
    };
    std::string replies;
    auto ask = [&](tTarget* target) {
        const char* values = AwaitNamedReply(run, "gettarget\n", "target", &replies, "no target finder");
        return values != nullptr && std::sscanf(values, "%u,%d,%d,%d", &target->mSearches, &target->mCandidates,
                                                &target->mTarget, &target->mUseTarget) == 4;
    };
    tTarget first, later;
    // A run with no pad signed in gives the player no interface slot: the released stick signs it in.
    const bool asked = found && run.Send("playerstick 0 0 0 0\n") && ask(&first);
    bool searched = false;
    for (int32_t asks = 0; asked && asks < 50 && !searched; ++asks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        searched = ask(&later) && later.mSearches > first.mSearches;
    }
    float health = -1.0f, stamp = -1.0f;
    int32_t dead = -1;
    const char* hurt = found ? AwaitNamedReply(run, "hurtplayer 0 5\n", "playerhurt", &replies) : nullptr;
    const bool hit = hurt != nullptr && std::sscanf(hurt, "%f,%f,%d", &health, &stamp, &dead) == 3;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(asked) << replies << output;
    EXPECT_TRUE(searched) << first.mSearches << " " << later.mSearches << output;
    EXPECT_GE(later.mCandidates, 0);
    EXPECT_EQ(later.mTarget, later.mUseTarget) << "the player AI keeps what the finder announced";
    ASSERT_TRUE(hit) << replies << output;
    EXPECT_GE(stamp, 0.0f) << "the health manager stamped the zombie's hit";
    EXPECT_EQ(dead, 0);
    EXPECT_GT(health, 0.0f);
}

// ---- The player AI's event handling in the running sample level ----

// Player 0 takes the loose sample crate; a sample zombie's blow, resolved as any zombie hit is,
// reaches the player AI through the hurt notification, which lets the crate go (a pick-up candidate
// such as the sample barrel would stay in the hands), so the inventory is empty again. Then the player AI's save
// records (the rides of players 0 and 1) go out through a memory stream and come back with the load flag: the player,
// on foot, keeps its place and waits on no ride.
TEST_F(ProcessTest, AZombieBlowMakesThePlayerDropTheLooseCrateAndTheRideRecordsRoundTrip) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const std::string empty = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";
    ok = ok && AwaitSampleIdleRelease(run, empty);
    const bool barrel = ok && SendUntilLogged(run, "giveitem 32769\ngetinventory\n", "items loose_crate\n");
    const std::string hurt = "[PlayerAI] Player 0 hurt by a zombie lets go of loose_crate";
    const bool dropped = barrel && SendUntilLogged(run, "zombie-damages-player\n", hurt) &&
                         SendUntil(run, "getinventory\n", [&run, &empty, &hurt]() {
                             const std::string log = run.Log();
                             return log.find(empty, log.find(hurt)) != std::string::npos;
                         });
    const std::string saved = "[AI] Player save: ";
    const bool roundTrip = dropped && run.Send("playersave\n") && run.AwaitLog(saved);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(barrel) << output;
    EXPECT_TRUE(dropped) << output;
    ASSERT_TRUE(roundTrip) << output;
    // Two records of 296 bytes each: place, heading, component value, ride name, texture, value, the
    // 256-byte state block, holder and seat.
    EXPECT_NE(output.find("[AI] Player save: 592 bytes written 1, read 592 bytes back 1, player 0 kept its place 1, "
                          "re-seat state -1\n"),
              std::string::npos)
        << output;
}

// Player 0 takes a sample firework; its explosion, sent as an exploding explosive sends it, reaches
// the player AI's weapon break through the handler services' prop-expired step.
TEST_F(ProcessTest, AHeldSampleFireworkThatExplodesBreaksThroughThePlayerAI) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const std::string empty = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";
    const bool held = ok && SpawnAndHoldSampleItem(run, empty, "SampleFirework");
    const bool broke =
        held && SendUntilLogged(run, "explodeprop SampleFirework\n", "[PlayerAI] Player 0's SampleFirework breaks");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(held) << output;
    EXPECT_TRUE(broke) << output;
}

// The sample player holding the sample launcher fires it as an attack that triggers the weapon does: the
// shot goes out as "LaunchProjectile", whose handler launches the queued sample firework, which flies from
// the launcher, and the launcher queues the next under the id the event named.
TEST_F(ProcessTest, TheSamplePlayerFiresTheSampleLauncherAndItsQueuedFireworkFlies) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const std::string empty = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";
    const bool held = ok && SpawnAndHoldSampleItem(run, empty, "SampleLauncher");
    const std::string state = "[WEAPONS] Launcher SampleLauncher: ";
    auto readState = [&run, &state](int32_t* left, int32_t* queued, int32_t* ready) {
        const std::string log = run.Log();
        const size_t at = log.rfind(state);
        return at != std::string::npos && std::sscanf(log.c_str() + at + state.size(), "%d left, queued %d, ready %d",
                                                      left, queued, ready) == 3;
    };
    int32_t left = -1, queued = -1, ready = 0;
    const bool loaded = held && SendUntil(run, "getlauncher SampleLauncher\n", [&]() {
                            return readState(&left, &queued, &ready) && ready == 1;
                        });
    const std::string launched = "[WEAPONS] Launcher SampleLauncher launched SampleFirework-";
    const bool fired = loaded && run.Send("triggerweapon 0\n") && run.AwaitLog(launched);
    int32_t projectile = -1, remaining = -1, next = -2;
    COORD3 from, point, at;
    const std::string& log = run.Log();
    // The launch point and the launcher's place as the last state before the shot gave them.
    const size_t before = fired ? log.rfind(state, log.find(launched)) : std::string::npos;
    const size_t pointAt = before != std::string::npos ? log.find("launch point ", before) : std::string::npos;
    const bool placedPoint = pointAt != std::string::npos &&
                             std::sscanf(log.c_str() + pointAt, "launch point %f %f %f, at %f %f %f", &point.x,
                                         &point.y, &point.z, &at.x, &at.y, &at.z) == 6;
    const bool parsed = fired && std::sscanf(log.c_str() + log.find(launched) + launched.size(),
                                             "%d, %d left, next id %d, from %f %f %f", &projectile, &remaining, &next,
                                             &from.x, &from.y, &from.z) == 6;
    // The firework leaves the launcher: its distance from the camera changes while it flies.
    const std::string distance = "[PROPS] Distance to " + std::to_string(projectile) + ": ";
    auto readDistance = [&run, &distance](float* value) {
        const std::string text = run.Log();
        const size_t at = text.rfind(distance);
        return at != std::string::npos && std::sscanf(text.c_str() + at + distance.size(), "%f", value) == 1;
    };
    float start = 0.0f;
    const std::string ask = "getpropdistance " + std::to_string(projectile) + "\n";
    const bool placed = parsed && SendUntil(run, ask, [&]() { return readDistance(&start); });
    float later = start;
    const bool flew = placed && SendUntil(run, ask, [&]() { return readDistance(&later) && std::fabs(later - start) > 0.25f; });
    const bool requeued = parsed && SendUntil(run, "getlauncher SampleLauncher\n", [&]() {
                              return readState(&left, &queued, &ready) && left == 1 && queued == next;
                          });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && held) << output;
    EXPECT_TRUE(loaded) << output;
    ASSERT_TRUE(fired && parsed) << output;
    EXPECT_NE(output.find("is a SampleLauncher(SampleLauncher)"), std::string::npos) << "the launch event's handler";
    EXPECT_EQ(remaining, 1) << output;
    EXPECT_GE(next, 0) << "two remained, so the event names the next projectile";
    EXPECT_TRUE(placed && flew) << output;
    EXPECT_TRUE(requeued) << output;
    // The firework leaves from the launcher model's launch point, not from the launcher's own place.
    ASSERT_TRUE(placedPoint) << output;
    EXPECT_LT((from - point).Length(), 0.05f) << output;
    EXPECT_GT((point - at).Length(), 0.1f) << output;
}

// A sample firework set off beside a sample zombie and a sample crate explodes on its next update:
// one explosion goes out through the AI manager, the crate takes the blast's damage once, the level
// is told of the blast with the firework's radius and the zombie takes the explosion's hit, which
// takes health off it.
TEST_F(ProcessTest, ASampleFireworkExplodingBesideASampleZombieAndACrateHurtsBothOnce) {
    cHarnessRun run(*this, 1500);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    tHarnessZombie zombie;
    for (int32_t asks = 0; ok && asks < 100 && !AskZombie(run, 0, &zombie); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char line[160];
    std::snprintf(line, sizeof(line), "spawnprop SampleFirework %f %f %f\n", zombie.mX + 1.0f, zombie.mY + 0.3f,
                  zombie.mZ);
    ok = ok && run.Send(line);
    std::snprintf(line, sizeof(line), "spawnprop SampleCrate %f %f %f\n", zombie.mX + 2.0f, zombie.mY + 0.3f,
                  zombie.mZ);
    ok = ok && run.Send(line);
    bool made = false;
    for (int32_t asks = 0; ok && asks < 100 && !made; ++asks) {
        made = HasProp(run, "SampleFirework") && HasProp(run, "SampleCrate");
        if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The zombie is held where it stood while the firework goes off.
    std::snprintf(line, sizeof(line), "setactivezombiepos 0 %f %f %f\n", zombie.mX, zombie.mY, zombie.mZ);
    const bool exploded = made && run.Send(line) &&
                          SendUntilLogged(run, std::string(line) + "explodeprop SampleFirework\n",
                                          "Explosion affected ");
    // The hit reaches the zombie through its damage event, a frame or so after the explosion. The
    // updating list is made again each frame, so the zombie is found by where it was held.
    tHarnessZombie after;
    bool hurt = false;
    for (int32_t asks = 0; exploded && asks < 100 && !hurt; ++asks) {
        for (int32_t index = 0; index < 8 && !hurt; ++index) {
            if (!AskZombie(run, index, &after)) break;
            const float dx = after.mX - zombie.mX, dz = after.mZ - zombie.mZ;
            hurt = dx * dx + dz * dz < 4.0f && after.mHealth < zombie.mHealth;
        }
        if (!hurt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && made) << output;
    ASSERT_TRUE(exploded) << output;
    const auto count = [&output](const std::string& text) {
        int32_t n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("[COMBAT] SampleFirework explodes\n"), 1) << output;
    EXPECT_EQ(count("Explosion affected "), 1) << output;
    EXPECT_EQ(count("Explosion affected 0 zombies"), 0) << output;
    EXPECT_EQ(count("[ENV] SampleCrate takes "), 1) << output;
    EXPECT_EQ(count("cLevel: an explosion of radius 6.00 at "), 1) << output;
    EXPECT_TRUE(hurt) << after.mHealth << " of " << zombie.mHealth << "\n" << output;
}

// ---- Clothing sounds and the co-op piece in the running game ----
// The level start's parts load into their slots with the chest's cloth sound and the local player's
// shoe sound. An outfit asked for through the interpreter ("applyoutfit") whose pieces the sample
// archive lacks puts the default parts on anew: they replace those held, whose sounds go with them.
// The sample clothing archive also holds the co-op default's chest for player slot 1 of a network game.
TEST_F(ProcessTest, ClothingPartsCarryTheirSoundsAndTheCoopChestIsInTheSampleArchive) {
    const std::filesystem::path clothing =
        std::filesystem::path(GM_GAME_EXECUTABLE).parent_path() / "data" / "models" / "clothing.big";
    std::ifstream file(clothing, std::ios::binary);
    const std::string packed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(packed.empty()) << clothing;
    // The archive's table names its entries.
    EXPECT_NE(packed.find("chest_coop_default.big"), std::string::npos);
    EXPECT_NE(packed.find("chest_coop_default.tex"), std::string::npos);

    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog("[CLOTHING] Player slot 0 posts ShoeLoad") && run.Connect() && run.Send("connect\n");
    const bool unloaded = ok && SendUntilLogged(run, "applyoutfit 0 1\n", "[CLOTHING] Player slot 0 posts ShoeUnload");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(unloaded) << output;
    // The chest's sound follows its load, the shoes' their load; both name the sample database's types.
    const size_t chest = output.find("[CLOTHING] Player slot 0 puts on chest_default");
    const size_t foley = output.find("[CLOTHING] Player slot 0 posts FoleyLoad (ClothFoleyType 0x");
    const size_t feet = output.find("[CLOTHING] Player slot 0 puts on feet_Default_Riding_Boots_under");
    const size_t shoe = output.find("[CLOTHING] Player slot 0 posts ShoeLoad (ShoeType 0x");
    ASSERT_NE(foley, std::string::npos) << output;
    ASSERT_NE(shoe, std::string::npos) << output;
    EXPECT_LT(chest, foley) << output;
    EXPECT_LT(feet, shoe) << output;
    char type[16];
    std::snprintf(type, sizeof(type), "0x%08x)", HashName("cloth_light"));
    EXPECT_EQ(output.compare(output.find("0x", foley), 11, type), 0) << output;
    std::snprintf(type, sizeof(type), "0x%08x)", HashName("boots"));
    EXPECT_EQ(output.compare(output.find("0x", shoe), 11, type), 0) << output;
    // A replaced chest is heard going before the new one comes.
    const size_t gone = output.find("[CLOTHING] Player slot 0 posts FoleyUnload", foley);
    ASSERT_NE(gone, std::string::npos) << output;
    EXPECT_NE(output.find("[CLOTHING] Player slot 0 posts FoleyLoad", gone), std::string::npos) << output;
}

// ---- The clothing manager's steps in the running sample level ----

// The looter capture's mission step through the interpreter ("lootercapture"): the local player goes
// to the sample level's "LooterTeleport" locator, outfit 2 goes on part by part with the change
// animation (its missing pieces fall back to the defaults), and his health is set. A capture sent
// before the level has registered its locators leaves him where he is: the command is sent again.
TEST_F(ProcessTest, TheLooterCaptureMovesTheLocalPlayerToItsLocatorAndPutsOutfitTwoOn) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog("[CLOTHING] Level start: the stored outfit on player slot 0") && run.Connect() &&
              run.Send("connect\n");
    const std::string capturedLine = "[CLOTHING] Looter capture: player slot 0 at (18.00, ";
    const bool captured = ok && SendUntilLogged(run, "lootercapture\n", capturedLine);
    // The naked head is a sample piece: it loads after the capture.
    const bool changed = captured && run.AwaitLog("[CLOTHING] Player slot 0 puts on head_naked", 2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(captured) << output;
    EXPECT_TRUE(changed) << output;
    const size_t at = output.find(capturedLine);
    float y = 0.0f, z = 0.0f, health = 0.0f;
    int32_t outfit = -1, dropped = -1;
    ASSERT_EQ(
        std::sscanf(output.c_str() + at + capturedLine.size(),
                    "%f, %f), requested outfit %d, %d items dropped, health %f", &y, &z, &outfit, &dropped, &health),
        5)
        << output;
    EXPECT_FLOAT_EQ(z, 10.0f);
    EXPECT_EQ(outfit, 2);
    EXPECT_EQ(dropped, 0);
    // 600 asked; the progress record holds a local player's health to his health blocks.
    EXPECT_GT(health, 0.0f);
}

// The clothing statistics walk switched on through the interpreter ("clothingwalk") wears the outfits
// in turn on player slot 0 and writes a line per outfit beside the heap dumps: the default outfit's
// line counts the bytes of its loaded pieces, none for the facewear it has not.
TEST_F(ProcessTest, TheClothingStatisticsWalkWritesALinePerOutfitWorn) {
    const std::filesystem::path file =
        std::filesystem::path(GM_GAME_EXECUTABLE).parent_path() / "memdumps" / "clothing_stats.csv";
    std::filesystem::remove(file);
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog("[CLOTHING] Level start: the stored outfit on player slot 0") && run.Connect() &&
              run.Send("connect\n");
    const bool walked =
        ok && run.Send("clothingwalk\n") && run.AwaitLog("[CLOTHING] Statistics walk: pass 0 wears outfit 2");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(walked) << output;
    std::ifstream stats(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stats, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << output;
    EXPECT_EQ(lines[0],
              "outfit name,CLOTHING_PART_HEADWEAR,CLOTHING_PART_HEAD,CLOTHING_PART_FACEWEAR,CLOTHING_PART_CHEST,"
              "CLOTHING_PART_HANDS,CLOTHING_PART_LEGS,CLOTHING_PART_FEET,");
    unsigned long long bytes[7] = {};
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "OUTFIT_DEFAULT,%llu,%llu,%llu,%llu,%llu,%llu,%llu,", &bytes[0], &bytes[1],
                          &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6]),
              7)
        << lines[1];
    for (int32_t part = 0; part < 7; ++part) {
        if (part == 2)
            EXPECT_EQ(bytes[part], 0u) << lines[1];
        else
            EXPECT_GT(bytes[part], 0u) << part << ": " << lines[1];
    }
    EXPECT_EQ(lines[2].rfind("OUTFIT_COWBOY,", 0), 0u) << lines[2];
}

// The fireball costume (outfit 6) put on through the interpreter ("applyoutfit"): its sample parts load
// from the clothing archive, and the completed load arms the player slot's fireball.
TEST_F(ProcessTest, TheFireballCostumeArmsThePlayersFireballOnceItsPartsHaveLoaded) {
    // The six costume pieces load one after another; the run ends once they have (the frames only bound it).
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog("[CLOTHING] Level start: the stored outfit on player slot 0") && run.Connect() &&
              run.Send("connect\n");
    const std::string armed = "[CLOTHING] Player slot 0 wears the fireball costume: Fireball armed, 99999 shots";
    // Asked once the level's streaming has started: the level's load cancels the loads queued before it.
    // The level restart puts the stored outfit on again; the costume is asked for once that is on and the
    // level is ready (pieces asked for while the level start still waits for its location are not read).
    const std::string boots = "[CLOTHING] Player slot 0 puts on feet_Default_Riding_Boots_under";
    const bool worn = ok && run.AwaitLog(boots) && run.AwaitLog("[LOAD] Item placements: ") &&
                      run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog(boots, 2) &&
                      run.AwaitLog("[MISSION] Players placed at the start marker") && run.Send("applyoutfit 0 6\n") &&
                      run.AwaitLog(armed);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(worn) << output;
    const size_t feet = output.find("[CLOTHING] Player slot 0 loads feet_vosk into ");
    EXPECT_NE(feet, std::string::npos) << output;
    EXPECT_LT(feet, output.find(armed)) << output;
    EXPECT_EQ(output.find("Couldn't find"), std::string::npos) << output;
}

// Every part the level start puts on the local player makes the progress record's clothing-change
// call with 0 (it holds -1 until a first change).
TEST_F(ProcessTest, TheLevelStartsPutOnMakesTheProgressRecordsClothingChangeCall) {
    cHarnessRun run(*this, 700);
    bool ok = run.AwaitLog("[CLOTHING] Player slot 0 puts on feet_Default_Riding_Boots_under") && run.Connect() &&
              run.Send("connect\n");
    const bool changed = ok && SendUntilLogged(run, "getclothing 0\n", "; clothing change 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(changed) << output;
    EXPECT_EQ(output.find("; clothing change -1\n"), std::string::npos) << output;
}

// A sample zombie's hit that takes all the local player's health ("hurtplayer" with more damage than
// the player has) goes through the hit's handler: the health runs out, the health manager sets the
// dead byte, and the player's death record keeps the body type of the zombie that hit.
TEST_F(ProcessTest, AFatalZombieHitKeepsTheZombiesBodyTypeInThePlayersDeathRecord) {
    cHarnessRun run(*this, 700);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    std::string replies;
    float health = 1.0f, stamp = -1.0f;
    int32_t dead = -1, deathType = -2, zombieType = -3;
    const char* hurt = found ? AwaitNamedReply(run, "hurtplayer 0 100000\n", "playerhurt", &replies) : nullptr;
    const bool hit = hurt != nullptr && std::sscanf(hurt, "%f,%f,%d,%d,%d", &health, &stamp, &dead, &deathType,
                                                    &zombieType) == 5;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(hit) << replies << output;
    EXPECT_LE(health, 0.0f);
    EXPECT_EQ(dead, 1);
    EXPECT_GE(zombieType, 0);
    EXPECT_EQ(deathType, zombieType);
}

// ---- The environment's release handling in the running sample level ----

// Player 0 takes the loose sample crate; the looter capture's mission step ("lootercapture") drops
// what his inventory holds, and each drop reaches the environment manager's release handling: the
// crate is let go and released, by the player, for the time the step gives.
TEST_F(ProcessTest, ALooterCaptureDropReachesTheEnvironmentsReleaseHandling) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const std::string empty = "[INVENTORY] player 0: count 0, current 0, hidden 0, items \n";
    ok = ok && AwaitSampleIdleRelease(run, empty);
    const bool taken = ok && SendUntilLogged(run, "giveitem 32769\ngetinventory\n", "items loose_crate\n");
    const std::string released = "[ENV] loose_crate released by an actor for 0.00 s (flags 0, 0)\n";
    const bool dropped = taken && SendUntilLogged(run, "lootercapture\n", released);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(taken) << output;
    ASSERT_TRUE(dropped) << output;
    // The release comes from the capture's drops, before it reports them.
    const size_t at = output.find(released);
    const size_t capture = output.find("[CLOTHING] Looter capture: player slot 0 at (", at);
    ASSERT_NE(capture, std::string::npos) << output;
    int32_t count = 0;
    const size_t items = output.find("items dropped", capture);
    ASSERT_NE(items, std::string::npos) << output;
    const size_t comma = output.rfind(", ", items);
    ASSERT_EQ(std::sscanf(output.c_str() + comma + 2, "%d items dropped", &count), 1) << output;
    EXPECT_GE(count, 1) << output;
}

// ---- The player's quick menu in the running sample level ----

// Player 0 holds the quick menu's action and its X button ("playerbutton"); the menu stays shut until
// its switches come on ("quickiemenu"), then its first page's X spawns a zombie of the selected set
// through the zombie manager in front of the camera.
TEST_F(ProcessTest, TheQuickMenuHeldOpenSpawnsAZombieOnceItsSwitchesAreOn) {
    cHarnessRun run(*this, 1500);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nplayerbutton 0 91 1\nplayerbutton 0 80 1\n");
    ok = ok && run.AwaitLog("[PlayerAI] Player 0 action 80 held");
    // Frames run with the buttons held and the switches off.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string spawned = "[DebugMenu] Zombie of set 0 spawned in front of the camera at ";
    const bool spawn = ok && run.Send("quickiemenu 1\n") && run.AwaitLog(spawned);
    const bool shut = spawn && run.Send("playerbutton 0 80 0\nplayerbutton 0 91 0\nquickiemenu 0\n") &&
                      run.AwaitLog("[PlayerAI] Quick menu switches off");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(spawn) << output;
    EXPECT_TRUE(shut) << output;
    // Nothing spawned while the switches were off, though the buttons were held.
    const size_t on = output.find("[PlayerAI] Quick menu switches on");
    ASSERT_NE(on, std::string::npos) << output;
    EXPECT_GT(output.find(spawned), on) << output;
    EXPECT_NE(output.find("[PlayerAI] Player 0 action 91 held"), std::string::npos) << output;
}

// ---- The views' camera logic evaluators in the running sample level ----

// Once the level's physics world is ready the scene gives every view's camera logic evaluator its three
// phantoms ("getcamera"). The logic cameras track the local player until the debug menu's look-at names
// an NPC ("cameralookat next", the sample survivor), and the player again once it is set back to him.
TEST_F(ProcessTest, EveryViewsLogicEvaluatorHasThreePhantomsAndTracksTheDebugLookAt) {
    cHarnessRun run(*this, 1500);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    const std::string evaluators = "[CAMERA] Logic evaluators: views 18, phantoms per view 3 to 3, target ";
    ok = ok && run.Send("connect\ngetcamera\n") && run.AwaitLog(evaluators + "player 0, look-at slot -2\n");
    const bool npc = ok && run.Send("cameralookat next\ngetcamera\n") && run.AwaitLog(evaluators + "npc ");
    const bool player = npc && run.Send("cameralookat player\ngetcamera\n") &&
                        run.AwaitLog(evaluators + "player 0, look-at slot -1\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(npc) << output;
    EXPECT_TRUE(player) << output;
}

// ---- A minigame in the running sample level ----

// "startminigame 10" starts the stick-it minigame in the running game as the game show's start would:
// the harness hears it start and finish, and the game's own frame runs its flow (begun, intro and play,
// time up after the short duration the settings give, finished) and clears the zombies once time is up
// (stick-it's extra second of time up lets the clearing begin before the finish). A word that names no
// minigame is refused.
TEST_F(ProcessTest, AStartedMinigameRunsItsFlowInTheGamesFrame) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 1\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool refused = ok && AwaitNamedReply(run, "startminigame 11\n", "error", &replies) != nullptr;
    const bool started = refused && AwaitNamedReply(run, "startminigame 10\n", "minigame_started", &replies) != nullptr;
    const bool startedTen = started && replies.find("minigame_started:10") != std::string::npos;
    const bool finished = started && AwaitMinigameFinished(run, &replies);
    const bool cleared = finished && run.AwaitLog("[Minigame] 10 clearing zombies");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(refused) << replies;
    ASSERT_TRUE(startedTen) << replies << output;
    EXPECT_TRUE(finished) << replies << output;
    EXPECT_TRUE(cleared) << output;
    // One line per state, in the flow's order.
    size_t at = 0;
    for (const char* line : {"[Minigame] 10 begun", "[Minigame] 10 intro and play", "[Minigame] 10 time up",
                             "[Minigame] 10 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found;
    }
    EXPECT_GT(output.find("[Minigame] 10 clearing zombies"), output.find("[Minigame] 10 time up")) << output;
}

// "startminigame 9" starts the pike minigame in the running game: it finds the sample arena's nine
// drop points and ten launchers, its intro fires two launchers, a launched zombie above seven metres
// announces a drop, time up closes that drop point and, nobody having planted a pike there, its verdict
// drops the zombie; the game runs through its end-of-game sync and finish, leaving the zombies be.
TEST_F(ProcessTest, ThePikeMinigameLaunchesDropsAndJudgesThroughItsEndOfGameSync) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 3\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 9\n", "minigame_started", &replies) != nullptr;
    const bool finished = started && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 9 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_NE(replies.find("minigame_started:9"), std::string::npos) << replies;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 9 begun", "[Pike] set up: 9 drop points, 10 launchers", "[Pike] launcher ",
                             "[Pike] drop scheduled at ", "[Minigame] 9 time up",
                             "AddPendingSync - source/Common/ai/minigamemanager/minigamepike", "[Pike] verdict at ",
                             "[Pike] nobody at ",
                             "RemovePendingSync - source/Common/ai/minigamemanager/minigamepike",
                             "[Minigame] 9 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found;
    }
    EXPECT_EQ(output.find("[Minigame] 9 clearing zombies"), std::string::npos);
    EXPECT_EQ(output.find("[Pike] no pike item to give"), std::string::npos) << output;
}

// A lone player planting the pike at the announced drop point (set down there, the quick attack
// pressed) joins it with the starting score; nobody contests it, so no button is read, and at time up
// the player wins its catch for 1000 points.
TEST_F(ProcessTest, ThePikesLonePlayerAtADropPointCatchesItsZombieForAThousand) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 4\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 9\n", "minigame_started", &replies) != nullptr;
    const std::string scheduled = "[Pike] drop scheduled at ";
    bool placed = started && run.AwaitLog(scheduled);
    int32_t dropPoint = -1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (placed) {
        const std::string log = run.Log();
        placed = std::sscanf(log.c_str() + log.find(scheduled) + scheduled.size(), "%d (%f, %f, %f)", &dropPoint, &x, &y,
                             &z) == 4;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "setplayerpos 0 %f %f %f\nplayerbutton 0 4 1\n", x, y, z);
    const std::string joined = "[Pike] player 0 joins " + std::to_string(dropPoint) + " with 10";
    const bool joins = placed && run.Send(line) && run.AwaitLog(joined);
    ok = joins && run.Send("playerbutton 0 4 0\n");
    const bool finished = ok && AwaitMinigameFinished(run, &replies);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(placed) << output;
    ASSERT_TRUE(joins) << output;
    EXPECT_TRUE(finished) << replies << output;
    size_t at = 0;
    const std::string verdict = "[Pike] verdict at " + std::to_string(dropPoint) + ": player 0 of 1";
    for (const std::string& text : {joined, std::string("[Minigame] 9 time up"), verdict,
                                    std::string("[Pike] player 0 catches: 1000 points"), std::string("[Minigame] 9 finished")}) {
        const size_t found = output.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << "\n" << output;
        at = found;
    }
}

// "startminigame 0" starts the shooting gallery in the running game: it finds the sample level's sixteen
// target placements (the level has no doors, hooks or cages, so its stations open and close at once),
// the host opens two stations with their hanging zombies at the start and a third a second later (a
// two-second game divides its schedule by a second), and the game runs through time up to its finish.
TEST_F(ProcessTest, TheShootingGalleryOpensItsStationsOverTheClockAndFinishes) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 2\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 0\n", "minigame_started", &replies) != nullptr;
    const bool finished = started && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 0 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_NE(replies.find("minigame_started:0"), std::string::npos) << replies;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 0 begun", "[Gallery] set up: 16 placements, 0 doors, 0 hooks, 0 cages",
                             "[Minigame] 0 intro and play", "[Gallery] station ", "[Gallery] station ",
                             "[Gallery] station ", "[Minigame] 0 time up", "[Minigame] 0 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
    // The opened stations made their hanging zombies (the sample level's sets hold body types 0 and 2 but
    // not 15, whose stations stay empty and say so).
    const std::regex made(R"(\[Gallery\] station \d+ opens, zombie \d+\n)");
    EXPECT_TRUE(std::regex_search(output, made)) << output;
    const auto count = [&output](const std::string& text) {
        int32_t n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(", zombie -1\n"), count("[Gallery] no zombie of body type 15 made\n")) << output;
    EXPECT_EQ(output.find("[Minigame] 0 clearing zombies"), std::string::npos);
}

// "startminigame 0" with the sample plank in the level: a blow of the local player's on each of the level's
// zombies in turn ("weaponhitzombie") reaches a presented one, which the host scores for its station's
// points; the game runs through time up to its finish.
TEST_F(ProcessTest, TheShootingGalleryScoresAHitOnAPresentedZombieAndFinishes) {
    // Sixteen seconds of play: on a loaded machine the presented zombies are among the updating ones for
    // only part of the time, and eight seconds once passed without a blow reaching one.
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 16\n");
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\nspawnprop SamplePlank 20 1 24\n");
    ok = ok && AwaitProp(run, "SamplePlank");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 0\n", "minigame_started", &replies) != nullptr;
    const bool opened = started && run.AwaitLog("[Gallery] station ");
    // A station shows its zombie for five seconds of the game's time: a round of blows at every updating
    // zombie (the level's own come first, how many update depends on the machine's pace) goes out once a
    // second until one scores, the game's time is up or the run ends. Blows closer together would keep
    // a zombie in the damage of the one before. The replies are kept as they come.
    std::string blows;
    for (int32_t zombie = 0; zombie < 16; ++zombie) blows += "weaponhitzombie SamplePlank " + std::to_string(zombie) + "\n";
    const std::string shoots = "[Gallery] player 0 shoots station ";
    bool scored = false;
    while (opened && !scored && run.Running() && run.Log().find("[Minigame] 0 time up") == std::string::npos) {
        if (!run.Send(blows)) break;
        for (int32_t waits = 0; waits < 10 && !scored; ++waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            char drained[4096];
            for (int32_t got; (got = run.Receive(drained, sizeof(drained))) > 0;)
                replies.append(drained, static_cast<size_t>(got));
            scored = run.Log().find(shoots) != std::string::npos;
        }
    }
    scored = scored || run.Log().find(shoots) != std::string::npos;
    const bool finished = scored && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 0 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(scored) << output;
    EXPECT_TRUE(done) << replies << output;
    const std::regex shot(R"(\[Gallery\] player 0 shoots station \d+: (400|2000) points\n)");
    EXPECT_TRUE(std::regex_search(output, shot)) << output;
}

// "startminigame 0" in the sample's minigame arena: the gallery finds its sixteen stations whole (their
// placements, doors, hooks and cages), gives the local player his red ball launcher, and opens stations
// whose doors swing open and shut again before the game's finish.
TEST_F(ProcessTest, TheShootingGalleryInTheArenaOpensWholeStationsAndFinishes) {
    UseOwnGameFolder("main_menu_level = LEVEL_ARENA_MINIGAMES\noverride_minigame_duration = true\nminigame_duration = 5\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[PlayerAI] Level ready: ") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 0\n", "minigame_started", &replies) != nullptr;
    // Sixty-four station props make the arena's frames slower.
    const bool finished = started && (AwaitMinigameFinished(run, &replies) || AwaitMinigameFinished(run, &replies));
    const bool done = finished && run.AwaitLog("[Minigame] 0 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    ExpectInOrder(output, {"[Minigame] 0 begun", "[Gallery] set up: 16 placements, 16 doors, 16 hooks, 16 cages",
                           "[Gallery] station ", "[Gallery] station ", "[Minigame] 0 time up", "[Minigame] 0 finished"});
    EXPECT_EQ(output.find("[Gallery] no launcher to give"), std::string::npos) << output;
}

// "startminigame 4" starts the hat trick in the running game: it asks for its warehouse's zombies (the
// sample level has no warehouse to stock), finds the sample level's two buttons (the level has no cage or dispensers), lifts the cage at play and runs
// through time up, its clearing of the arena's zombies and its finish; nothing is tagged, so no kill
// sequence runs.
TEST_F(ProcessTest, TheHatTrickFindsItsButtonsLiftsTheCageAndFinishes) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 1\n");
    cHarnessRun run(*this, 3000);
    std::string replies;
    const bool done = PlayMinigame(run, 4, &replies);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(done) << replies << output;
    ExpectInOrder(output, {"[Minigame] 4 begun", "[Minigame] no zombie warehouse \"Headache_warehouse\" to stock",
                           "[HatTrick] set up: cage missing, 0 dispensers, 2 buttons", "[HatTrick] the cage lifts",
                           "[Minigame] 4 intro and play", "[Minigame] 4 time up", "[Minigame] 4 clearing zombies",
                           "[Minigame] 4 finished"});
    EXPECT_EQ(output.find("[HatTrick] kill "), std::string::npos) << output;
}

// "startminigame 3" starts the hamstro ball in the running game: it finds the sample arena's eleven
// bouncers, puts the local player in the red ball and names him the first carrier; every bouncer raises
// its zombie, and the red ball, dropped onto the first bouncer, makes the carrier score each time the
// bouncer is ready: it fires, throws the zombie riding it and a second later raises the next one. The
// sample's zombie sets hold two of the three body types a bouncer's zombie is drawn from, so a raise may
// come up empty: eight seconds give the cycle many draws to find a zombie to throw. The game runs
// through time up to its finish.
TEST_F(ProcessTest, TheHamstroBallsCarrierScoresOnABouncerThatFiresThrowsAndRaisesItsZombie) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 8\n");
    cHarnessRun run(*this, 3000);
    std::string replies;
    // The view stands far from the arena here, beyond the prop pass's reach of the balls: once the game
    // has started it is put over the first bouncer.
    const bool done = PlayMinigame(run, 3, &replies, "setfixedcamera 32 12 68 32 6 76\nsetcamera StationaryCam\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(done) << replies << output;
    ExpectInOrder(output, {"[Minigame] 3 begun", "[HamstroBall] player 0 enters HamsterBall_Red",
                           "[HamstroBall] carrier 0 (was 4, announcements left 2)",
                           "[HamstroBall] set up: 11 bouncers, first carrier 0", "[HamstroBall] bouncer 0 raises zombie ",
                           "[HamstroBall] player 0 scores 500", "[HamstroBall] bouncer 0 hit by carrier 0",
                           "[HamstroBall] bouncer 0 fires", "[HamstroBall] bouncer 0 throws zombie ",
                           "[HamstroBall] bouncer 0 raises ", "[Minigame] 3 time up", "[Minigame] 3 finished"});
    // The bouncer's next raise after its throw makes a zombie, unless the body type drawn is the
    // minigames' female protester, whose set the sample's main-menu level does not load: that one
    // refusal says so on the line before. Any other refusal fails.
    const size_t thrown = output.find("[HamstroBall] bouncer 0 throws zombie ");
    const size_t raised = output.find("[HamstroBall] bouncer 0 raises ", thrown);
    ASSERT_NE(raised, std::string::npos) << output;
    if (output.compare(raised, 38, "[HamstroBall] bouncer 0 raises zombie ") != 0) {
        const std::string unloaded = "[HamstroBall] no zombie of body type 15 made\n";
        EXPECT_EQ(output.rfind(unloaded, raised), raised - unloaded.size()) << output;
    }
}

// "startminigame 7" starts the tank minigame in the running game: it finds the sample level's four
// statues, twelve droppers and four tanks (its warehouse is not in the sample), the host opens two
// statues at the intro, sends a dropper down a second into play, away from the players, and makes its
// group of nine, the red and blue tanks, placed touching, bounce apart, and the game runs through time up
// to its finish with the local player in his tank.
TEST_F(ProcessTest, TheTankMinigameOpensTwoStatuesDropsAGroupAndFinishes) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 2\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 7\n", "minigame_started", &replies) != nullptr;
    const bool startedSeven = started && replies.find("minigame_started:7") != std::string::npos;
    const bool finished = started && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 7 finished");
    // The local player rides the red tank, which stands at (70, 1, 52).
    const char* values = done ? AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies) : nullptr;
    float x = 1e9f, y = 1e9f, z = 1e9f;
    const bool placed = values != nullptr && std::sscanf(values, "%f,%f,%f", &x, &y, &z) == 3;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_TRUE(startedSeven) << replies;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 7 begun", "[Tank] set up: 4 statues, 12 droppers, 4 tanks", "[Tank] statue ",
                             "[Tank] statue ", "[Minigame] 7 intro and play", "[Tank] dropper ",
                             "sets down a group of 9", "[Minigame] 7 time up", "[Minigame] 7 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
    // The two statues the intro opened are two different ones.
    const std::regex opens(R"(\[Tank\] statue (\d) opens)");
    std::vector<std::string> opened;
    for (std::sregex_iterator it(output.begin(), output.end(), opens), end; it != end && opened.size() < 2; ++it)
        opened.push_back((*it)[1]);
    ASSERT_EQ(opened.size(), 2u) << output;
    EXPECT_NE(opened[0], opened[1]) << output;
    EXPECT_NE(output.find("[Tank] tanks 0 and 1 bounce\n"), std::string::npos) << output;
    ASSERT_TRUE(placed) << replies;
    EXPECT_NEAR(x, 70.0f, 3.0f) << replies;
    EXPECT_NEAR(z, 52.0f, 3.0f) << replies;
}

// "startminigame 6" starts the bounty hunter in the running game: it finds the sample level's pit and its
// six spawn points (the level has no barriers, jackpot or sniper item), the host's first wave walks from
// the spawn points, whose zombies stand in the pit, so the host announces their arrival, and the game
// runs through time up to its finish.
TEST_F(ProcessTest, TheBountyHuntersWaveReachesThePitAndTheGameFinishes) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 2\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 6\n", "minigame_started", &replies) != nullptr;
    const bool finished = started && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 6 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 6 begun", "[BountyHunter] set up: pit found, 6 spawn points, 0 barriers, jackpot missing",
                             "[Minigame] 6 intro and play", "[BountyHunter] wave of ", "[BountyHunter] zombie ",
                             "[Minigame] 6 time up", "[Minigame] 6 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\[BountyHunter\] zombie \d+ reached the pit for 100\n)"))) << output;
}

// "startminigame 2" starts the elkhorn in the running game: it finds the sample level's four drop areas and
// its one dropper; the local player's moose head press ("minigamebutton 2") slams the dropper down, its
// crush runs, its wait asks for the first batch, which comes into the local player's pen, and the dropper
// lifts back to rest before the game finishes.
TEST_F(ProcessTest, TheElkhornsButtonCyclesTheDropperAndBringsABatchIntoTheLocalPen) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 3\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 2\n", "minigame_started", &replies) != nullptr;
    const bool refused = started && AwaitNamedReply(run, "minigamebutton 3\n", "error", &replies) != nullptr;
    const bool pressed = refused && AwaitNamedReply(run, "minigamebutton 2\n", "minigame_button", &replies) != nullptr;
    const bool finished = pressed && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 2 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_TRUE(refused) << replies;
    ASSERT_TRUE(pressed) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 2 begun", "[Elkhorn] set up: 4 drop areas, 1 droppers, 0 scales",
                             "[Elkhorn] dropper 1 slams down", "[Elkhorn] dropper 1 crushes ", "[Elkhorn] batch of ",
                             "[Elkhorn] dropper 1 back at rest", "[Minigame] 2 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\[Elkhorn\] batch of [1-9]\d* for player 0 in the local pen\n)")))
        << output;
}

// "startminigame 1" plays the lawnmower a few seconds in the running game: it finds the sample lawn's
// 36 droppers, four gates and four bikes (the sample has no warehouse for its population), the local
// player boards his bike, the four pens open and the game runs through time up to its finish.
TEST_F(ProcessTest, TheLawnmowerOpensItsPensAndFinishes) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 2\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 1\n", "minigame_started", &replies) != nullptr;
    const bool finished = started && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 1 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 1 begun", "[Minigame] no zombie warehouse \"Lawnmower_Warehouse\" to stock",
                             "[Lawnmower] set up: 36 droppers, 4 gates, 4 bikes", "[Minigame] 1 intro and play",
                             "[Lawnmower] pen 1 opens", "[Minigame] 1 time up", "[Minigame] 1 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
    for (const char* pen : {"[Lawnmower] pen 2 opens", "[Lawnmower] pen 3 opens", "[Lawnmower] pen 4 opens"})
        EXPECT_NE(output.find(pen), std::string::npos) << pen;
    EXPECT_EQ(output.find("[Lawnmower] the bonus round starts"), std::string::npos) << "no midgame in two seconds";
}

// "startminigame 5" starts the bike tutorial as its story mission would, in the manager's bike tutorial
// mode: the droppers run from the start, so the host lowers one far from the players and every machine's
// group comes down there; the computer drivers of players 1 to 3 write the scene's vehicle input table,
// and the tutorial runs to its finish.
TEST_F(ProcessTest, TheBikeTutorialsDriversSteerAndItsDroppersSetDownGroups) {
    UseOwnGameFolder("override_minigame_duration = true\nminigame_duration = 3\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 5\n", "minigame_started", &replies) != nullptr;
    const bool finished = started && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 5 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 5 begun", "[Lawnmower] set up: 36 droppers, 4 gates, 4 bikes",
                             "[Lawnmower] the bonus round starts", "[Lawnmower] dropper ", "[Minigame] 5 time up",
                             "[Minigame] 5 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
    EXPECT_EQ(output.find("no zombie warehouse \"Lawnmower_Warehouse\""), std::string::npos) << "the tutorial has no population";
    const std::regex group(R"(\[Lawnmower\] dropper \d+ sets down [1-9] zombies)");
    EXPECT_TRUE(std::regex_search(output, group)) << output;
    const std::regex driver(R"(\[BikeTutorial\] driver [123]: steer -?\d\.\d\d, throttle 1\.00, brake 0\.\d0)");
    EXPECT_TRUE(std::regex_search(output, driver)) << output;
}

// The sample's minigame arena (ARENA_MINIGAMES, started as the main-menu level through
// "main_menu_level") loads its zone; the game show's next round with the stick-it minigame sets the
// arena up for that minigame's level: the four players go to their places and the zone mask is the
// minigame's, and the AI manager's reset follows with no complaint about the level.
TEST_F(ProcessTest, TheMinigameArenaLoadsAndTheNextRoundSetsItUpForItsMinigame) {
    UseOwnGameFolder("main_menu_level = LEVEL_ARENA_MINIGAMES\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[PlayerAI] Level ready: ") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const bool refused = ok && AwaitNamedReply(run, "nextarenaround 11\n", "error", &replies) != nullptr;
    const bool setUp = refused && run.Send("nextarenaround 10\n") &&
                       run.AwaitLog("[Minigame] Arena set up for level 21 (minigame 10), zone mask ffff2200\n");
    const char* values = setUp ? AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies) : nullptr;
    float x = 1e9f, y = 1e9f, z = 1e9f;
    const bool placed = values != nullptr && std::sscanf(values, "%f,%f,%f", &x, &y, &z) == 3;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(refused) << replies;
    EXPECT_NE(output.find("cZone: __tapes_stand of zone 0 streamed in"), std::string::npos) << output;
    ASSERT_TRUE(setUp) << output;
    ASSERT_TRUE(placed) << replies;
    // Player 0's place is the arena's origin; the frames after it may let him settle a little.
    EXPECT_NEAR(x, 0.0f, 0.5f);
    EXPECT_NEAR(z, 0.0f, 0.5f);
    EXPECT_EQ(output.find("How come you are not in LEVEL_ARENA_MINIGAMES"), std::string::npos) << output;
}

// The full-load level, chosen on the command line with no setting ("--level=LEVEL_ARENA_MINIGAMES"): the
// minigame arena's renderer takes the arena's room for 6500 sprites, the level's start stocks its two
// crowd yards ahead of the camera with 300 and 4060 zombies, and the frames that follow fill the zombie manager's
// budgets: 145 updating (the zombie at the update threshold itself stays out), 496 rendered, and the
// rest of the crowd in view drawn as sprites, which the level's population (4396 zombies) caps.
TEST_F(ProcessTest, TheFullLoadLevelFillsTheUpdatingRenderingAndSpriteBudgets) {
    cHarnessRun run(*this, 20000, cHarnessRun::eEnd::AtFinish, "", "--level=LEVEL_ARENA_MINIGAMES");
    const bool stocked = run.AwaitLog("(Created 4060 zombies)\n");
    const bool drawn = stocked && run.AwaitLog(" sprites drawn as one triangle list of ");
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    const std::string& output = run.Output();
    ASSERT_TRUE(drawn) << output;
    EXPECT_NE(output.find("Zombie sprites: a sheet of 7 cells of 16 x 64 on render target 0, room for 6500 sprites"),
              std::string::npos)
        << output;
    const char* const SUMMARY = "[AI] Zombie crowd: at most ";
    const size_t at = output.find(SUMMARY);
    ASSERT_NE(at, std::string::npos) << output;
    int32_t updating = 0, rendered = 0, sprites = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + at + std::strlen(SUMMARY), "%d updating, %d rendered and %d sprites",
                          &updating, &rendered, &sprites),
              3)
        << output;
    EXPECT_EQ(updating, 145);
    EXPECT_EQ(rendered, 496);
    EXPECT_GE(sprites, 3600) << "the crowd yard lies in the camera's view";
    EXPECT_LE(sprites, 4366 - 496);
}

// Sends a command on the first updating zombie until its "zombieprops" reply comes: the level's zombies
// join the updating list in the frames after their spawn.
template <typename tRun>
bool AwaitZombieCommand(const tRun& run, const std::string& command, std::string* replies) {
    for (int32_t asks = 0; asks < 50; ++asks) {
        if (AwaitNamedReply(run, command, "zombieprops", replies, "zombie not found") != nullptr) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A sample dart stuck in a sample zombie ("stickzombieprop") pays its rule's 40 prestige points when the
// zombie is struck with the sample plank, once for the blow, and the progress record holds them.
TEST_F(ProcessTest, ADartStuckInASampleZombiePaysItsPrestigeWhenTheZombieIsStruck) {
    cHarnessRun run(*this, 900);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    tHarnessZombie first;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &first);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char spawn[160];
    std::snprintf(spawn, sizeof(spawn), "spawnprop SamplePlank %f %f %f\nspawnprop SampleDart %f %f %f\n",
                  first.mX + 1.0f, first.mY + 1.0f, first.mZ, first.mX - 1.0f, first.mY + 1.0f, first.mZ);
    bool props = found && run.Send(spawn);
    for (int32_t asks = 0; found && asks < 100 && !(props = HasProp(run, "SamplePlank") && HasProp(run, "SampleDart"));
         ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string replies;
    const bool stuck = props && AwaitZombieCommand(run, "stickzombieprop 0 SampleDart\n", &replies);
    const std::string paid = "[PRESTIGE] SampleDart pays 40 prestige points for the kill\n";
    const bool struck =
        stuck && AwaitNamedReply(run, "weaponhitzombie SamplePlank 0\n", "zombieweaponhit", &replies, "zombie not found");
    const bool logged = struck && run.AwaitLog(paid);
    const char* values = logged ? AwaitNamedReply(run, "getprestige\n", "prestige", &replies) : nullptr;
    int32_t level = -1, points = -1, total = -1, bars = -1;
    const bool read = values != nullptr && std::sscanf(values, "%d,%d,%d,%d", &level, &points, &total, &bars) == 4;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(stuck) << replies << output;
    ASSERT_TRUE(struck) << replies << output;
    ASSERT_TRUE(logged) << output;
    ASSERT_TRUE(read) << replies;
    EXPECT_GE(points, 40);
    EXPECT_EQ(output.find(paid), output.rfind(paid)) << "one payment for the one blow\n" << output;
}

// A sample spike stuck in a sample zombie ("stickzombieprop") bleeds it each frame it stays: the zombie's
// health runs down until the spike's last blow kills it.
TEST_F(ProcessTest, ASpikeStuckInASampleZombieBleedsItToDeath) {
    cHarnessRun run(*this, 900);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    tHarnessZombie first;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &first);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char spawn[96];
    std::snprintf(spawn, sizeof(spawn), "spawnprop SampleSpike %f %f %f\n", first.mX - 1.0f, first.mY + 1.0f, first.mZ);
    bool spike = found && first.mHealth > 0.0f && run.Send(spawn);
    for (int32_t asks = 0; found && asks < 100 && !(spike = HasProp(run, "SampleSpike")); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string replies;
    const bool stuck = spike && AwaitZombieCommand(run, "stickzombieprop 0 SampleSpike 10\n", &replies);
    // Health falls while the spike stays; at none the zombie is dead.
    std::vector<float> health;
    tHarnessZombie now;
    for (int32_t asks = 0; stuck && asks < 100; ++asks) {
        if (AskZombie(run, 0, &now)) {
            health.push_back(now.mHealth);
            if (now.mHealth <= 0.0f) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(stuck) << replies << output;
    ASSERT_GE(health.size(), 2u) << output;
    EXPECT_LT(health.front(), first.mHealth) << output;
    for (size_t i = 1; i < health.size(); ++i) EXPECT_LE(health[i], health[i - 1]) << i;
    EXPECT_LE(health.back(), 0.0f) << output;
}

// The sample spike thrown at a sample zombie ("throwprop") strikes it in flight and sticks where it
// struck: the zombie then carries it.
TEST_F(ProcessTest, AThrownSampleSpikeSticksInTheSampleZombieItStrikes) {
    cHarnessRun run(*this, 900);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    tHarnessZombie first;
    bool found = false;
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &first);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char spawn[96];
    std::snprintf(spawn, sizeof(spawn), "spawnprop SampleSpike %f %f %f\n", first.mX - 2.0f, first.mY + 1.0f, first.mZ);
    bool spike = found && run.Send(spawn);
    for (int32_t asks = 0; spike && asks < 100 && !HasProp(run, "SampleSpike"); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Thrown at the first zombie, the spike may meet another on its way: whichever it strikes takes it.
    const std::string sticks = "[COMBAT] SampleSpike sticks in zombie ";
    const bool stuck = spike && SendUntilLogged(run, "throwprop SampleSpike 0\n", sticks);
    std::string replies, all;
    int32_t carriers = 0;
    for (int32_t index = 0; stuck && index < 8; ++index) {
        const std::string ask = "getzombieprops " + std::to_string(index) + " SampleSpike\n";
        const char* reply = AwaitNamedReply(run, ask, "zombieprops", &replies, "zombie not found");
        all += replies;
        int32_t links = 0, attached = 0, id = -1;
        if (reply == nullptr) break;
        const size_t at = replies.find("zombieprops:");
        if (at != std::string::npos &&
            std::sscanf(replies.c_str() + at, "zombieprops:%d,%d,%d", &links, &attached, &id) == 3 && attached >= 1)
            ++carriers;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(stuck) << output;
    EXPECT_EQ(carriers, 1) << all;
}

// "startminigame 8" in the sample's minigame arena: the wheelbarrow finds its four gates and its scoring
// area and puts the local player on his cart; one of the arena's zombies is moved onto the cart and takes
// a seat of the local player's red one ("setactivezombiepos", "seatzombie"), so the pusher's load arms his batch, which burns the
// zombie in the scoring area for the local player's points; the gates swing open and the game runs to
// its finish.
TEST_F(ProcessTest, TheWheelbarrowBurnsTheLoadOfThePlayersCartInTheScoringAreaAndFinishes) {
    UseOwnGameFolder("main_menu_level = LEVEL_ARENA_MINIGAMES\noverride_minigame_duration = true\nminigame_duration = 8\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[PlayerAI] Level ready: ") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 8\n", "minigame_started", &replies) != nullptr;
    const bool seated = started && run.AwaitLog("[Wheelbarrow] set up: ") &&
                        AwaitZombieCommand(run, "setactivezombiepos 0 1 0 2\nseatzombie 0 wheelbarrow_Red\n", &replies);
    const bool burned = seated && run.AwaitLog("[Wheelbarrow] player 0's batch burned 1 zombies");
    const bool finished = burned && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 8 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(seated) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 8 begun", "[Wheelbarrow] set up: 4 gates, scoring area found, the local player on his wheelbarrow",
                             "[Wheelbarrow] player 0's batch armed with 1 zombies", "[Wheelbarrow] player 0's batch burned 1 zombies",
                             "[Minigame] 8 lead: player 0 with 200", "[Minigame] 8 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
    EXPECT_NE(output.find("[Wheelbarrow] the gates are open"), std::string::npos) << output;
}

// "startminigame 10" in the sample's minigame arena: stick-it finds its cage and lifts it at play; a
// crate (the red gate of the wheelbarrow's block) sticks on one of the arena's zombies as the local player's throw ("stickzombieprop"), takes his
// colour and scores a plain stick's 400; the game runs to its finish.
TEST_F(ProcessTest, StickItLiftsTheCageScoresAStuckPropAndFinishes) {
    UseOwnGameFolder("main_menu_level = LEVEL_ARENA_MINIGAMES\noverride_minigame_duration = true\nminigame_duration = 8\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[PlayerAI] Level ready: ") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 10\n", "minigame_started", &replies) != nullptr;
    const bool stuck = started && run.AwaitLog("[StickIt] the cage lifts") &&
                       AwaitZombieCommand(run, "stickzombieprop 0 gate_Red\n", &replies);
    const bool scored = stuck && run.AwaitLog("[StickIt] player 0's prop stuck for 400 points");
    const bool finished = scored && AwaitMinigameFinished(run, &replies);
    const bool done = finished && run.AwaitLog("[Minigame] 10 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(stuck) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    size_t at = 0;
    for (const char* line : {"[Minigame] 10 begun", "[StickIt] set up: cage found", "[StickIt] the cage lifts",
                             "[StickIt] player 0's prop stuck for 400 points", "[Minigame] 10 lead: player 0 with 400",
                             "[Minigame] 10 finished"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << output;
        at = found + 1;
    }
}

// "startminigame 4" in the sample's minigame arena: the hat trick finds its cage, its four dispensers and
// its two buttons; the local player takes a hat remover from a dispenser ("usedispenser"), and a second
// one is refused until he throws the first; a crate sticks on one of the arena's zombies as the local
// player's throw ("stickzombieprop") and tags it; the arena button's press ("minigamebutton 4") starts the
// kill sequence for one tag's 200 points, which activates the tagged zombie; the game runs to its finish.
TEST_F(ProcessTest, TheHatTrickTagsAZombieAndItsButtonKillsTheTaggedInTurn) {
    UseOwnGameFolder("main_menu_level = LEVEL_ARENA_MINIGAMES\noverride_minigame_duration = true\nminigame_duration = 4\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[PlayerAI] Level ready: ") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "startminigame 4\n", "minigame_started", &replies) != nullptr;
    const bool lifted = started && run.AwaitLog("[HatTrick] the cage lifts");
    const char* first =
        lifted ? AwaitNamedReply(run, "usedispenser 0 RCBucketDrillDispenser1\n", "dispensed", &replies) : nullptr;
    // The bucket makes nothing of its own; the one remover is the hat trick's.
    const bool none = first != nullptr && std::strncmp(first, "0", 1) == 0;
    const bool taken = none && run.AwaitLog("[HatTrick] player 0 takes a hat remover") &&
                       AwaitNamedReply(run, "usedispenser 0 RCBucketDrillDispenser2\n", "dispensed", &replies);
    const bool tagged = taken && AwaitZombieCommand(run, "stickzombieprop 0 gate_Blue\n", &replies) &&
                        run.AwaitLog(": 1 tags\n");
    const bool pressed = tagged && AwaitNamedReply(run, "minigamebutton 4\n", "minigame_button", &replies) != nullptr;
    const bool killed = pressed && run.AwaitLog("[HatTrick] kill 0: zombie ");
    // The clearing of the warehouse's hundred zombies after time up takes its frames.
    const bool finished = killed && (AwaitMinigameFinished(run, &replies) || AwaitMinigameFinished(run, &replies));
    const bool done = finished && run.AwaitLog("[Minigame] 4 finished");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(taken) << replies << output;
    ASSERT_TRUE(tagged) << replies << output;
    EXPECT_TRUE(done) << replies << output;
    const auto count = [&output](const std::string& text) {
        int32_t n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("[HatTrick] player 0 takes a hat remover"), 1) << output;
    ExpectInOrder(output, {"[Minigame] 4 begun", "[HatTrick] set up: cage found, 4 dispensers, 2 buttons",
                           "[HatTrick] the cage lifts", "[HatTrick] player 0 takes a hat remover", ": 1 tags\n", "1 tags for 200 points\n",
                           "[HatTrick] kill 0: zombie ", "[HatTrick] the kill sequence ends", "[Minigame] 4 finished"});
}

// ---- The boss battles in the running game ----

// The hotel's level (SOUTH_PLAZA) started as the main-menu level, with the test interpreter's
// "setparam BossBattle <name>" sent before the level is ready: at world ready the battle manager starts
// the named battle when the level is its own, else drops the start. The run answers "getbattle" and
// then where player 0 stands.
struct tBattleRun {
    bool mSentBeforeReady = false;
    bool mLevelReady = false;
    std::string mBattle;  // the "getbattle" reply
    std::string mReplies;
    // Player 0's place once the battle is ready.
    bool mPlaced = false;
    float mPlayerX = 0.0f, mPlayerY = 0.0f, mPlayerZ = 0.0f;
};

template <typename tRun>
tBattleRun RunBossBattle(tRun& run, const char* name, const char* awaited, const char* alsoSent = "") {
    tBattleRun result;
    if (!run.AwaitLog("Test harness: listening on") || !run.Connect()) return result;
    // The level's load steps come first; a world already ready would make this case prove nothing.
    result.mSentBeforeReady = run.Log().find("[PlayerAI] Level ready: ") == std::string::npos &&
                              run.Send(std::string("connect\nsetparam BossBattle ") + name + "\n" + alsoSent);
    result.mLevelReady = result.mSentBeforeReady && run.AwaitLog("[PlayerAI] Level ready: ") && run.AwaitLog(awaited);
    const char* reply =
        result.mLevelReady ? AwaitNamedReply(run, "getbattle\n", "battle", &result.mReplies) : nullptr;
    if (reply != nullptr) result.mBattle.assign(reply, std::strcspn(reply, "\n"));
    result.mPlaced = reply != nullptr && PlayerPosition(run, &result.mPlayerX, &result.mPlayerY, &result.mPlayerZ);
    return result;
}

// The named battle started before the level is ready with the broadcast log on, and the awaited line
// logged; early says whether the start went out before the level was ready.
template <typename tRun>
bool StartLoggedBattle(tRun& run, const std::string& name, const std::string& awaited, bool* early) {
    const bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    *early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    return *early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle " + name + "\n") &&
           run.AwaitLog(awaited);
}

// The named boss's state info polled until it shows his kind, then his command logged.
template <typename tRun>
bool AwaitBossCommand(tRun& run, const std::string& name, int32_t kind) {
    const bool stated = SendUntilLogged(run, "getbossstate " + name + "\n",
                                        "[BOSS] " + name + " state info: kind " + std::to_string(kind) + ", state ");
    return stated && run.Send("getnpccommand " + name + "\n") && run.AwaitLog("[ACTOR] NPC " + name + " command: ");
}

// The named boss's state info polled until a line of it shows him out of Idle (state 0).
template <typename tRun>
bool SendUntilOutOfIdle(tRun& run, const std::string& name, const std::string& stateLine) {
    const auto leftIdle = [&run, &stateLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            if (log.compare(at + stateLine.size(), 2, "0,") != 0) return true;
        return false;
    };
    return SendUntil(run, "getbossstate " + name + "\n", leftIdle);
}

// The named NPC's logged command is the boss logic's (logic 30, the boss goal).
void ExpectBossGoal(const std::string& output, const std::string& name) {
    const std::string commandLine = "[ACTOR] NPC " + name + " command: ";
    const size_t command = output.find(commandLine);
    ASSERT_NE(command, std::string::npos) << output;
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
}

TEST_F(ProcessTest, TheInterpretersBossBattleStartsAtWorldReadyLoadsItsFileAndRuns) {
    UseOwnGameFolder("main_menu_level = LEVEL_SOUTH_PLAZA\n");
    cHarnessRun run(*this, 3000);
    // With its positions and path displays on, the path led to (6, 0, 2) over the level's sample mesh.
    const tBattleRun battle =
        RunBossBattle(run, "Hotel", "[BATTLE] Battle 7 ready", "battledebug positions 1\nbattledebug path 1 6 2\n");
    const bool pathShown = battle.mPlaced && run.AwaitLog("[BATTLE] Battle 7 path display: ");
    // With no world enemy to fight it is won at once: the half-speed end, then its one result.
    const bool complete = battle.mPlaced && run.AwaitLog("[BATTLE] Battle 7 complete: status 0, player 0");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(battle.mLevelReady) << output;
    const size_t pending = output.find("[BATTLE] Pending start of battle 7 (Hotel) at world ready");
    const size_t started = output.find("[BATTLE] Battle 7 (Hotel) started, for a test");
    const size_t loaded = output.find("[BATTLE] Battle 7 data loaded from data/datafile/battles/battle_hotel.txt");
    const size_t ready = output.find("[BATTLE] Battle 7 ready");
    ASSERT_NE(pending, std::string::npos) << output;
    EXPECT_LT(output.find("[PlayerAI] Level ready: "), pending) << "at world ready";
    EXPECT_LT(pending, started);
    EXPECT_LT(started, loaded);
    EXPECT_LT(loaded, ready);
    EXPECT_EQ(output.find("battle_hotel.txt cannot"), std::string::npos) << output;
    // Running and ready, in its file's frame: the origin node at (2, 0, 3) turned a quarter, and start
    // 0, written at (1, 0, 0) in that frame, at (2, 0, 2) in the world, where the test start put player 0.
    int32_t index = -1, state = -1, isReady = -1, outcome = -1, enemies = -1;
    float elapsed = 0.0f, originX = 0.0f, originZ = 0.0f, heading = 0.0f, startX = 0.0f, startZ = 0.0f;
    ASSERT_EQ(std::sscanf(battle.mBattle.c_str(), "%d,%d,%d,%d,%f,%f,%f,%f,%f,%f,%d", &index, &state, &isReady, &outcome,
                          &elapsed, &originX, &originZ, &heading, &startX, &startZ, &enemies),
              11)
        << battle.mReplies;
    EXPECT_EQ(index, 7);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(isReady, 1);
    EXPECT_NEAR(originX, 2.0f, 1e-3f);
    EXPECT_NEAR(originZ, 3.0f, 1e-3f);
    EXPECT_NEAR(heading, 1.5708f, 1e-3f);
    EXPECT_NEAR(startX, 2.0f, 1e-2f);
    EXPECT_NEAR(startZ, 2.0f, 1e-2f);
    ASSERT_TRUE(battle.mPlaced) << output;
    EXPECT_NEAR(battle.mPlayerX, 2.0f, 0.5f) << output;
    EXPECT_NEAR(battle.mPlayerZ, 2.0f, 0.5f) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 7 placed player 0 at 2.00, 0.00, 2.00"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 7 test weapon BaseballBat requested"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 7 spawned 0 of 0 world enemies"), std::string::npos) << output;
    // The positions display: the player in the world and, a quarter turn back about the origin, at
    // start 0's (1, 0, 0) in the battle's frame, its heading less the frame's.
    float global[4] = {}, local[4] = {};
    const size_t globalAt = output.find("[BATTLE] Positions: PLAYER POS (global) ");
    const size_t localAt = output.find("[BATTLE] Positions: PLAYER POS (battle) ");
    ASSERT_NE(globalAt, std::string::npos) << output;
    ASSERT_NE(localAt, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + globalAt, "[BATTLE] Positions: PLAYER POS (global) %f, %f, %f, %f",
                          &global[0], &global[1], &global[2], &global[3]),
              4);
    ASSERT_EQ(std::sscanf(output.c_str() + localAt, "[BATTLE] Positions: PLAYER POS (battle) %f, %f, %f, %f", &local[0],
                          &local[1], &local[2], &local[3]),
              4);
    EXPECT_NEAR(local[0], 1.0f, 0.5f);
    EXPECT_NEAR(local[2], 0.0f, 0.5f);
    EXPECT_NEAR(local[0], 3.0f - global[2], 1e-2f) << "turned about the origin (2, 3)";
    EXPECT_NEAR(local[2], global[0] - 2.0f, 1e-2f);
    EXPECT_NEAR(local[3], global[3] - 1.5708f, 1e-3f);
    // The path display: a path of mesh points from the player to the target, lifted off the mesh.
    ASSERT_TRUE(pathShown) << output;
    bool pathFound = false;
    const std::regex pathLine(
        R"(\[BATTLE\] Battle 7 path display: (\d+) points to ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\n)");
    for (std::sregex_iterator it(output.begin(), output.end(), pathLine), end; it != end; ++it) {
        const int32_t points = std::stoi((*it)[1]);
        if (points < 2 || points > 20) continue;
        pathFound = true;
        EXPECT_NEAR(std::stof((*it)[2]), 6.0f, 1e-2f) << it->str();
        EXPECT_GT(std::stof((*it)[3]), 0.0f) << it->str();
        EXPECT_NEAR(std::stof((*it)[4]), 2.0f, 1e-2f) << it->str();
    }
    EXPECT_TRUE(pathFound) << output;
    ASSERT_TRUE(complete) << output;
    EXPECT_LT(output.find("[BATTLE] Battle 7 result: outcome 0, status 0, player 0"),
              output.find("[BATTLE] Battle 7 complete: status 0, player 0"));
    EXPECT_NE(output.find("[BATTLE] Battle 7 (Hotel) ended"), std::string::npos) << output;
}

TEST_F(ProcessTest, AnInterpretersBossBattleOfAnotherLevelIsDroppedAtWorldReady) {
    UseOwnGameFolder("main_menu_level = LEVEL_SOUTH_PLAZA\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle = RunBossBattle(run, "Grell", "[BATTLE] Pending start of battle 2 dropped");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(battle.mLevelReady) << output;
    EXPECT_EQ(battle.mBattle, "none") << battle.mReplies;
    EXPECT_EQ(output.find("[BATTLE] Battle 2 (Grell) started"), std::string::npos) << output;
}

// The diva battle started for a test on the diva's level ("setparam BossBattle Diva"), with the
// broadcast log on: the sample diva spawned into it is driven by her boss logic (id 30, the boss goal),
// whose first frame sends BossStateChange to enter Idle, which the handler applies ("getbossstate").
TEST_F(ProcessTest, TheSampleDivaInHerBattleEntersIdleThroughHerLogicsStateChange) {
    UseOwnGameFolder("main_menu_level = LEVEL_FOOD_BARN\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Diva\n") &&
         run.AwaitLog("[BATTLE] Battle 4 ready");
    ok = ok && run.Send("spawnnpc 1 SampleDiva 32 6 24\n") && run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleDiva");
    const std::string idle = "[BOSS] SampleDiva state info: kind 18, state 0,";
    ok = ok && SendUntilLogged(run, "getbossstate SampleDiva\n", idle);
    const std::string commandLine = "[ACTOR] NPC SampleDiva command: ";
    ok = ok && run.Send("getnpccommand SampleDiva\n") && run.AwaitLog(commandLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    // The status reset's own event goes first; the logic's names its source.
    const size_t sent = output.find("OUT: BossStateChange (Normal): npcaibosslogic");
    const size_t reset = output.find("OUT: BossStateChange (Local-only): npcstatusinfo");
    ASSERT_NE(sent, std::string::npos) << output;
    EXPECT_LT(reset, sent);
    EXPECT_LT(sent, output.find(idle));
}

// The hangman battle started for a test on its level ("setparam BossBattle Hangman"): its file's start
// node replaces its own far-off start for player 0, it makes its noose at its first registration, and
// the sample hangman spawned into it, in control state 2 from his NPC AI, is registered as its boss of
// kind 5, which readies the battle with its weapon props missing; he lives, so it runs on unwon.
TEST_F(ProcessTest, TheHangmanBattleMakesItsNooseRegistersTheSampleHangmanAndBecomesReady) {
    UseOwnGameFolder("main_menu_level = LEVEL_SOUTH_PLAZA\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam BossBattle Hangman\n") &&
         run.AwaitLog("[BATTLE] Battle 5 noose made: ");
    ok = ok && run.Send("spawnnpc 1 boss_hangman 2 0 3\n") &&
         run.AwaitLog("[BATTLE] Battle 5 boss 0 registered: boss_hangman, kind ");
    const bool readied = ok && run.AwaitLog("[BATTLE] Battle 5 ready");
    std::string replies;
    const char* reply = readied ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(readied) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 5 data loaded from data/datafile/battles/battle_hangman.txt"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[BATTLE] Battle 5 placed player 0 at 3.00, 0.00, 3.00"), std::string::npos) << output;
    const std::string made = "[BATTLE] Battle 5 noose made: 6 ropes, ground -7.40, ";
    ASSERT_NE(output.find(made), std::string::npos) << output;
    int32_t segmentModels = 0;
    EXPECT_EQ(std::sscanf(output.c_str() + output.find(made) + made.size(), "%d segment models", &segmentModels), 1);
    EXPECT_GT(segmentModels, 0) << "one instance of the level's segment model per link\n" << output;
    EXPECT_EQ(output.find("battle_hangman.txt cannot"), std::string::npos) << output;
    const bool kindAtOnce =
        output.find("[BATTLE] Battle 5 boss 0 registered: boss_hangman, kind 5") != std::string::npos;
    EXPECT_TRUE(kindAtOnce || output.find("[BATTLE] Battle 5 boss 0 is kind 5") != std::string::npos) << output;
    int32_t index = -1, state = -1, isReady = -1;
    ASSERT_EQ(std::sscanf(battle.c_str(), "%d,%d,%d", &index, &state, &isReady), 3) << replies;
    EXPECT_EQ(index, 5);
    EXPECT_EQ(state, 1) << "running";
    EXPECT_EQ(isReady, 1);
    EXPECT_EQ(output.find("[BATTLE] Battle 5 result:"), std::string::npos) << output;
}

// The three train battles, each started for a test on its level ("setparam BossBattle <name>"): the
// platform, which places no world enemies, is cleared at once; the chase carries its five cars on the
// animated set piece, which plays the train's clip from the bank our tools wrote, and its host sends the
// train's speed; the board registers its five tunnels and scrolls them at the tunnel speed.
struct tTrainBattleCase {
    const char* mName;
    const char* mLevel;
    int32_t mIndex;
    const char* mFile;
    const char* mShown;  // what shows the battle at work
};

class TrainBattleTest : public ProcessTest, public ::testing::WithParamInterface<tTrainBattleCase> {};

TEST_P(TrainBattleTest, TheTrainBattleStartsOnItsLevelAndRuns) {
    const tTrainBattleCase& c = GetParam();
    UseOwnGameFolder(std::string("main_menu_level = ") + c.mLevel + "\n");
    cHarnessRun run(*this, 3000);
    const std::string ready = "[BATTLE] Battle " + std::to_string(c.mIndex) + " ready";
    const tBattleRun battle = RunBossBattle(run, c.mName, ready.c_str());
    const bool shown = battle.mLevelReady && run.AwaitLog(c.mShown);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(battle.mLevelReady) << output;
    const std::string prefix = "[BATTLE] Battle " + std::to_string(c.mIndex);
    EXPECT_NE(output.find(prefix + " (" + c.mName + ") started, for a test"), std::string::npos) << output;
    EXPECT_NE(output.find(prefix + " data loaded from data/datafile/battles/" + c.mFile), std::string::npos) << output;
    EXPECT_EQ(output.find(std::string(c.mFile) + " cannot"), std::string::npos) << output;
    ASSERT_TRUE(shown) << c.mShown << "\n" << output;
    if (c.mIndex == 17) {
        // Nothing to fight: won at once, its result with no delay.
        EXPECT_NE(output.find(prefix + " result: outcome 0, status 0, player 0"), std::string::npos) << output;
        return;
    }
    int32_t index = -1, state = -1, isReady = -1, outcome = -1;
    ASSERT_EQ(std::sscanf(battle.mBattle.c_str(), "%d,%d,%d,%d", &index, &state, &isReady, &outcome), 4)
        << battle.mReplies;
    EXPECT_EQ(index, c.mIndex);
    EXPECT_EQ(state, 1) << "running";
    EXPECT_EQ(outcome, 2) << "undecided";
    if (c.mIndex == 18) {
        // The clip's length came from the bank, the cars ride it, and the speed went out at its rate.
        EXPECT_NE(output.find(prefix + " train: 5 cars on the set piece, subway_traincar01~prop.anm bound, length "
                                       "20.00"),
                  std::string::npos)
            << output;
        float speed = 0.0f, target = 0.0f, time = 0.0f;
        int32_t mode = -1;
        const size_t at = output.find(prefix + " train speed: ");
        ASSERT_NE(at, std::string::npos) << output;
        ASSERT_EQ(std::sscanf(output.c_str() + at + prefix.size(), " train speed: mode %d, speed %f, target %f, time %f",
                              &mode, &speed, &target, &time),
                  4)
            << output;
        EXPECT_GT(speed, 0.0f);
        EXPECT_GT(time, 1.2f) << "the set piece's time moved on from the start time";
        return;
    }
    // The tunnels moved at the tunnel speed from the start.
    float from = 0.0f, to = 0.0f, seconds = 0.0f;
    const size_t start = output.find(prefix + " tunnel 1 scrolls from x ");
    const size_t later = output.find(prefix + " tunnel 1 at x ");
    ASSERT_NE(start, std::string::npos) << output;
    ASSERT_NE(later, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + start + prefix.size(), " tunnel 1 scrolls from x %f", &from), 1);
    ASSERT_EQ(std::sscanf(output.c_str() + later + prefix.size(), " tunnel 1 at x %f after %f s", &to, &seconds), 2);
    EXPECT_FLOAT_EQ(from, -300.0f);
    EXPECT_NEAR(to - from, 31.3f * seconds, 0.5f) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Battles, TrainBattleTest,
    ::testing::Values(tTrainBattleCase{"Train Platform", "LEVEL_UNDERGROUND", 17, "battle_traina.txt",
                                       "[BATTLE] Battle 17 result: outcome 0"},
                      tTrainBattleCase{"Train Chase", "LEVEL_UNDERGROUND", 18, "battle_trainb.txt",
                                       "[BATTLE] Battle 18 train speed: "},
                      tTrainBattleCase{"Train Battle", "LEVEL_BOSSBATTLE_TRAIN", 19, "battle_trainc.txt",
                                       "[BATTLE] Battle 19 tunnel 1 at x "}),
    [](const ::testing::TestParamInfo<tTrainBattleCase>& info) { return std::to_string(info.param.mIndex); });

// In the same battle, once ready and the sample idle has let go of the hands, player 0 takes a sample
// nailed plank ("spawnprop", "giveitem"), and the hangman's grapple hit on him ("npchitplayer", type 4)
// deals nothing and sends the disarm, which the game performs: the effect at the plank, the plank out
// of his hand.
TEST_F(ProcessTest, TheHangmansGrappleHitDisarmsThePlayerOfHisPlank) {
    UseOwnGameFolder("main_menu_level = LEVEL_SOUTH_PLAZA\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Hangman\n") &&
         run.AwaitLog("[BATTLE] Battle 5 noose made: ");
    ok = ok && run.Send("spawnnpc 1 boss_hangman 2 0 3\n") && run.AwaitLog("[BATTLE] Battle 5 ready");
    ok = ok && SpawnAndHoldSampleItem(run, EMPTY_HANDS_LINE, "SampleNailedPlank");
    const std::string hit = "[ACTOR] NPC boss_hangman hit the player: ";
    ok = ok && run.Send("npchitplayer boss_hangman 4 20\n") && run.AwaitLog(hit);
    const std::string disarmed = "[BATTLE] Battle 5 disarmed actor 0 of SampleNailedPlank, effect 43";
    const bool performed = ok && run.AwaitLog(disarmed);
    const bool emptied = performed && SendUntil(run, "getinventory\n", [&run, &disarmed]() {
        const std::string log = run.Log();
        return log.find(EMPTY_HANDS_LINE, log.find(disarmed)) != std::string::npos;
    });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(performed) << output;
    EXPECT_TRUE(emptied) << "the plank left the hand\n" << output;
    EXPECT_NE(output.find(hit + "type 4, damage 0.0, reaction 0"), std::string::npos) << output;
    EXPECT_LT(output.find("OUT: HangmanDisarm"), output.find(disarmed)) << output;
}

// The Grell battle started for a test on its level ("setparam BossBattle Grell"): the sample Grell its
// file places is registered, and the host makes the eighteen zombies of his arena, each posed by the
// pose event the host sends once the zombie updates.
TEST_F(ProcessTest, TheGrellBattleMakesAndPosesTheEighteenZombiesOfItsArena) {
    UseOwnGameFolder("main_menu_level = LEVEL_UNDERGROUND\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle = RunBossBattle(run, "Grell", "[BATTLE] Battle 2 posed zombies created: ");
    // No sample ground lies under the arena, so the creating send's spawn finder puts the eighteen in
    // its fallback row (along +x from the origin, 2 m apart, on z 0; x 16 to 50 on today's sample); a
    // zombie takes the update info that its pose waits for only within the zombie manager's near
    // distance (10 m) of a player or in view. Player 0 walks the row, standing by each part in turn.
    const std::string allPosed = "[BATTLE] Battle 2 posed zombies: all 18 posed";
    const bool posed =
        battle.mLevelReady &&
        SendInTurnUntil(run,
                        {"setplayerpos 0 15 0 1\n", "setplayerpos 0 30 0 1\n", "setplayerpos 0 45 0 1\n",
                         "setplayerpos 0 60 0 1\n"},
                        [&run, &allPosed]() { return run.Log().find(allPosed) != std::string::npos; });
    std::string replies;
    const char* zombies = battle.mLevelReady ? AwaitNamedReply(run, "getnumactivezombies\n", "numactivezombies", &replies)
                                             : nullptr;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(battle.mLevelReady) << output;
    EXPECT_TRUE(posed) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 2 boss 0 registered: boss_grell, kind "), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 2 posed zombies created: 18 of 18 missing"), std::string::npos) << output;
    EXPECT_EQ(output.find("battle_grell.txt cannot"), std::string::npos) << output;
    ASSERT_NE(zombies, nullptr) << replies;
    int32_t index = -1, state = -1;
    ASSERT_EQ(std::sscanf(battle.mBattle.c_str(), "%d,%d", &index, &state), 2) << battle.mReplies;
    EXPECT_EQ(index, 2);
    EXPECT_EQ(state, 1) << "running";
}

// The magicians' battle started for a test on its level: both magicians its file places are
// registered, and the two show doors it places are opened by the battle's step.
TEST_F(ProcessTest, TheMagiciansBattleRegistersBothMagiciansAndOpensItsShowDoors) {
    UseOwnGameFolder("main_menu_level = LEVEL_MAREMONT_CASINO\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle = RunBossBattle(run, "Magicians", "[BATTLE] Battle 8 ready");
    // The file places both, each in an NPC slot of its own.
    const bool chaser =
        battle.mLevelReady && run.AwaitLog("[BATTLE] Battle 8 boss 1 registered: boss_magician2, kind ");
    const bool opened = chaser && run.AwaitLog("[BATTLE] Battle 8 show door ShowDoor1: state 4") &&
                        run.AwaitLog("[BATTLE] Battle 8 show door ShowDoor3: state 3");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(battle.mLevelReady) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 8 magician nodes: 3 chaser, 1 bomber"), std::string::npos) << output;
    EXPECT_TRUE(chaser) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 8 boss 0 registered: boss_magician1, kind "), std::string::npos) << output;
    // Closed, each is opened at once and marked open: the first to its positive side, the other to its
    // negative side.
    EXPECT_TRUE(opened) << output;
    EXPECT_EQ(output.find("battle_highrollers.txt cannot"), std::string::npos) << output;
}

// The magicians' battle started for a test on its level: the bomber its file places is driven by his
// own logic (the boss goal of logic 30), which holds him in Idle through the battle's start delay and
// then takes him out of it by his desires, each change a BossStateChange from the logic; the launcher
// the file places is the battle's first weapon, handed to him by the host.
TEST_F(ProcessTest, TheSampleBomberLeavesIdleByHisDesiresInTheMagiciansBattle) {
    UseOwnGameFolder("main_menu_level = LEVEL_MAREMONT_CASINO\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle =
        RunBossBattle(run, "Magicians", "[BATTLE] Battle 8 ready", "setparam online_enable_logging true\n");
    const std::string stateLine = "[BOSS] boss_magician1 state info: kind 6, state ";
    const auto leftIdle = [&run, &stateLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            // -1 is his state before his first logic frame.
            if (log.compare(at + stateLine.size(), 2, "0,") != 0 && log.compare(at + stateLine.size(), 2, "-1") != 0)
                return true;
        return false;
    };
    const bool fought = battle.mLevelReady && SendUntil(run, "getbossstate boss_magician1\n", leftIdle);
    const std::string commandLine = "[ACTOR] NPC boss_magician1 command: ";
    const bool commanded = fought && run.Send("getnpccommand boss_magician1\n") && run.AwaitLog(commandLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(battle.mLevelReady) << output;
    ASSERT_TRUE(fought) << "the bomber's desires took him out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    size_t first = output.find(stateLine);
    while (first != std::string::npos && output.compare(first + stateLine.size(), 2, "-1") == 0)
        first = output.find(stateLine, first + 1);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.compare(first + stateLine.size(), 2, "0,"), 0) << "Idle through the start delay\n" << output;
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
    EXPECT_NE(output.find("OUT: PlayerAttachToObjectData (Normal): battleinterface"), std::string::npos)
        << "the launcher handed to him\n"
        << output;
}

// The KC Overtime battle started for a test on its level ("setparam BossBattle KC Overtime"): the sample
// KC its file places finishes registering once his cinematic skeleton is in, so do the two hostages it
// places, his four launchers are
// found, the screens' movies do not open (no decoder), and his hang timer falls from 300 s, the HUD record
// posted with its share of twice that; with KC alive the battle is still running, not won. Player 0
// standing in the crank's trigger volume and pressing use takes the crank.
TEST_F(ProcessTest, TheKCOvertimeBattleRunsItsHangTimerOnItsLevel) {
    UseOwnGameFolder("main_menu_level = LEVEL_KCOT_BATTLE\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle = RunBossBattle(run, "KC Overtime", "[BATTLE] Battle 16 hang timer 298 s, HUD (AV 71) 49");
    // Player 0 stands in the crank's trigger, where the battle found it, and presses use: the use step
    // hands him to the battle, which starts the crank game.
    const std::string found = "[BATTLE] Battle 16 crank trigger KCCrankGameTrigger found at (";
    const std::string log = run.Log();
    const size_t at = log.find(found);
    float trigger[3] = {};
    bool cranked = battle.mPlaced && at != std::string::npos &&
                   std::sscanf(log.c_str() + at + found.size(), "%f, %f, %f", &trigger[0], &trigger[1], &trigger[2]) == 3;
    char place[96];
    std::snprintf(place, sizeof(place), "setplayerpos 0 %f %f %f\n", trigger[0], trigger[1], trigger[2]);
    // Held, the use button is down on the first frame the finder has made the trigger his use volume.
    cranked = cranked && run.Send(std::string(place) + "playerbutton 0 6 1\n") &&
              run.AwaitLog("[BATTLE] Battle 16 crank taken by player 0") && run.Send("playerbutton 0 6 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(cranked) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(battle.mLevelReady) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 hang timer 299 s, HUD (AV 71) 49"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 boss 0 registered: boss_kc, kind "), std::string::npos) << output;
    EXPECT_NE(output.find("[LOAD] Skeleton \"cineplayer\" loaded asynchronously"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 boss 0 is kind 17"), std::string::npos) << output;
    // The hostages in their slots, posed on the rope.
    EXPECT_NE(output.find("[BATTLE] Battle 16 boss 1 registered: cast_mirel"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 boss 2 registered: cast_ravede"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 screen movie data/movies/battle/kc_women_lowered.bik does not open"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 hang timer started: 300.0 s"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 fireworks: 4 launchers"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 crank trigger KCCrankGameTrigger found"), std::string::npos) << output;
    EXPECT_EQ(output.find("battle_kc.txt cannot"), std::string::npos) << output;
    EXPECT_EQ(output.find("[BATTLE] Battle 16 result:"), std::string::npos) << "KC is alive\n" << output;
    int32_t index = -1, state = -1;
    ASSERT_EQ(std::sscanf(battle.mBattle.c_str(), "%d,%d", &index, &state), 2) << battle.mReplies;
    EXPECT_EQ(index, 16);
    EXPECT_EQ(state, 1) << "running";
}

// The gunship battle started for a test on its level ("setparam BossBattle Vodevida Gunship"): it loads
// its file and its bank, takes the gunship its file places as weapon 0 and the sample Vodevida spawned
// into it as its boss, and once ready flies the gunship on its orbit, 243.843 m out from the orbit's
// centre and 67.057 m above it, ten degrees a second; "getbattle" finds the battle running.
TEST_F(ProcessTest, TheGunshipBattleRegistersVodevidaAndFliesItsGunshipOnItsOrbit) {
    UseOwnGameFolder("main_menu_level = LEVEL_ROOFTOP_ZOVUZIR\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam BossBattle Vodevida Gunship\n") &&
         run.AwaitLog("[BATTLE] Battle 15 gunship registered: VodevidaGunship");
    ok = ok && run.Send("spawnnpc 1 cast_vodevida_boss 2 0 5\n") && run.AwaitLog("[BATTLE] Battle 15 ready");
    const std::string orbit = "[BATTLE] Battle 15 gunship at ";
    ok = ok && run.AwaitLog(orbit, 2);
    std::string replies;
    const char* reply = ok ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    const size_t loaded = output.find("[BATTLE] Battle 15 data loaded from data/datafile/battles/battle_gunship.txt");
    ASSERT_NE(loaded, std::string::npos) << output;
    EXPECT_LT(loaded, output.find("[BATTLE] Battle 15 gunship registered: VodevidaGunship"));
    EXPECT_NE(output.find("[BATTLE] Battle 15 bank data/anim/battle/vodevida.big loaded"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 15 placed player 0 at 3.00, 0.00, 3.00"), std::string::npos) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 15 boss 0 registered: cast_vodevida_boss"), std::string::npos) << output;
    EXPECT_EQ(output.find("battle_gunship.txt cannot"), std::string::npos) << output;
    int32_t index = -1, state = -1, isReady = -1;
    ASSERT_EQ(std::sscanf(battle.c_str(), "%d,%d,%d", &index, &state, &isReady), 3) << replies;
    EXPECT_EQ(index, 15);
    EXPECT_EQ(state, 1) << "running";
    EXPECT_EQ(isReady, 1);
    EXPECT_EQ(output.find("[BATTLE] Battle 15 result:"), std::string::npos) << "Vodevida is alive\n" << output;
    // The first two lines of the orbit, a second apart: both on the circle, the angle ten degrees on.
    float at[2][4] = {};
    size_t from = 0;
    for (auto& line : at) {
        from = output.find(orbit, from);
        ASSERT_NE(from, std::string::npos) << output;
        ASSERT_EQ(std::sscanf(output.c_str() + from + orbit.size(), "%f, %f, %f, orbit angle %f", &line[0], &line[1],
                              &line[2], &line[3]),
                  4)
            << output.substr(from, 96);
        from += orbit.size();
        EXPECT_NEAR(std::hypot(line[0] - 134.0f, line[2] + 212.0f), 243.843f, 0.05f);
        EXPECT_NEAR(line[1] - 50.0f, 67.057f, 0.01f);
    }
    EXPECT_NE(at[0][0], at[1][0]) << "moving";
    EXPECT_NEAR(at[1][3] - at[0][3], 10.0f * 3.14159265f / 180.0f, 0.02f) << "ten degrees a second";
}

// The boss debug display in the running gunship battle: nothing is drawn of Vodevida's logic until
// "show_boss_target_info" and "show_boss_clearout_range" are set through "setparam"; then the battle,
// offline, draws the logic's pass: the score texts of the candidates and the clearout circle round him.
TEST_F(ProcessTest, TheGunshipBattleDrawsTheBossDebugDisplayBehindItsSettings) {
    UseOwnGameFolder("main_menu_level = LEVEL_ROOFTOP_ZOVUZIR\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    ok = ok && run.Send("connect\nsetparam BossBattle Vodevida Gunship\n") &&
         run.AwaitLog("[BATTLE] Battle 15 gunship registered: VodevidaGunship");
    ok = ok && run.Send("spawnnpc 1 cast_vodevida_boss 2 0 5\n") && run.AwaitLog("[BATTLE] Battle 15 ready");
    const std::string orbit = "[BATTLE] Battle 15 gunship at ";
    ok = ok && run.AwaitLog(orbit, 2);
    const std::string drawn = "[BOSS] Boss kind 14 debug display: ";
    const bool quiet = ok && run.Log().find(drawn) == std::string::npos;
    ok = ok && run.Send("setparam show_boss_target_info true\nsetparam show_boss_clearout_range true\n") &&
         run.AwaitLog(drawn);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(quiet) << "drawn before the settings were on\n" << output;
    int32_t texts = -1, lines = -1;
    const size_t at = output.find(drawn);
    ASSERT_EQ(std::sscanf(output.c_str() + at + drawn.size(), "%d texts, %d lines", &texts, &lines), 2)
        << output.substr(at, 96);
    // The fine clearout circle is twelve lines; each candidate shown is seven texts, the circle's label one.
    EXPECT_EQ(lines, 12) << output.substr(at, 96);
    EXPECT_GE(texts, 7 + 1) << output.substr(at, 96);
    EXPECT_EQ((texts - 1) % 7, 0) << output.substr(at, 96);
    EXPECT_EQ(output.find("[BATTLE] Battle 15 result:"), std::string::npos) << output;
}

// The helicopter battle started for a test on its level ("setparam BossBattle Helicopter"): it loads its
// file and its bank, makes its cable of the sample boss file's 24 segments (25 points), takes the
// helicopter, minigun and crane parts its file places (the getaway helicopter with its vehicle) and the
// sample gunner spawned into it as its boss; "getbattle" finds the battle running.
TEST_F(ProcessTest, TheHelicopterBattleMakesItsCableAndTakesItsGunnerHelicopterAndCrane) {
    UseOwnGameFolder("main_menu_level = LEVEL_ROOFTOP_HOTEL\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam BossBattle Helicopter\n") &&
         run.AwaitLog("[BATTLE] Battle 6 cable made: 25 points over 6.00");
    ok = ok && run.Send("spawnnpc 1 boss_helicopter 2 -100 5\n") &&
         run.AwaitLog("[BATTLE] Battle 6 boss 0 registered: boss_helicopter, kind 2") &&
         run.AwaitLog("[BATTLE] Battle 6 ready");
    // Once ready the cable hangs from the helicopter's hook and the crane's alarm light is made, off.
    const std::string hangs = "[BATTLE] Battle 6 cable hangs from ";
    const std::string alarm = "[BATTLE] Battle 6 crane alarm off: light kind 297 id ";
    ok = ok && run.AwaitLog(hangs) && run.AwaitLog(alarm);
    std::string replies;
    const char* reply = ok ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 6 data loaded from data/datafile/battles/battle_helicopter.txt"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[BATTLE] Battle 6 bank data/anim/battle/helicopter.big loaded"), std::string::npos)
        << output;
    for (const char* weapon : {"0 registered: GetawayHelicopter\n", "1 registered: HelicopterMiniGun\n",
                               "2 registered: crane_arm\n", "3 registered: crane_swivel\n"})
        EXPECT_NE(output.find(std::string("[BATTLE] Battle 6 weapon ") + weapon), std::string::npos) << weapon << output;
    int32_t index = -1, state = -1, isReady = -1;
    ASSERT_EQ(std::sscanf(battle.c_str(), "%d,%d,%d", &index, &state, &isReady), 3) << replies;
    EXPECT_EQ(index, 6);
    EXPECT_EQ(state, 1) << "running";
    EXPECT_EQ(isReady, 1);
    // The helicopter has its body now: a "physics created" weapon no longer keeps the battle waiting.
    EXPECT_EQ(output.find("boss weapon(0 - GetawayHelicopter) isn't created completely", output.find(hangs)),
              std::string::npos)
        << output;
    // The helicopter, placed 6 m over the roof, holds the cable's first point under its hook; the roof's
    // top (100 m down) keeps every point above it.
    float hook[3] = {}, lowest[3] = {};
    int32_t points = 0;
    const size_t hung = output.find(hangs);
    ASSERT_EQ(std::sscanf(output.c_str() + hung + hangs.size(), "%f, %f, %f: %d points, lowest at %f, %f, %f", &hook[0],
                          &hook[1], &hook[2], &points, &lowest[0], &lowest[1], &lowest[2]),
              7)
        << output.substr(hung, 160);
    EXPECT_EQ(points, 25);
    EXPECT_GT(hook[1], -100.0f);
    EXPECT_LE(lowest[1], hook[1]);
    EXPECT_GE(lowest[1], -100.0f - 1e-3f) << "above the roof";
    int32_t light = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(alarm) + alarm.size(), "%d", &light), 1);
    EXPECT_GE(light, 0) << "the level's light manager made the alarm light";
}

// Outside any battle the same diva only idles at the battle gate: her logic writes the boss goal's
// idle request and sends no state change, so she has no state.
TEST_F(ProcessTest, TheSampleDivaOutsideABattleIdlesAtTheGateWithoutAState) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nsetparam online_enable_logging true\nspawnnpc 1 SampleDiva 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleDiva") && run.AwaitLog(" (SampleDiva), skeleton slot ");
    const std::string commandLine = "[ACTOR] NPC SampleDiva command: logic 30, goal bossgoal";
    ok = ok && SendUntilLogged(run, "getnpccommand SampleDiva\n", commandLine);
    ok = ok && run.Send("getbossstate SampleDiva\n") && run.AwaitLog("[BOSS] SampleDiva state info: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("[BOSS] SampleDiva state info: kind 18, state -1,"), std::string::npos) << output;
    for (size_t at = output.find("OUT: BossStateChange"); at != std::string::npos;
         at = output.find("OUT: BossStateChange", at + 1)) {
        const std::string line = output.substr(at, output.find('\n', at) - at);
        EXPECT_EQ(line.find("npcaibosslogic"), std::string::npos) << line;
    }
}

// The Bastien battle started for a test on his level ("setparam BossBattle Bastien"), with the
// broadcast log on: the sample chef spawned in range of player 0's start is registered in its first
// boss slot, driven by his boss logic (id 30, the boss goal), passive for his start time, and then
// rates his states: his state changes go out from the logic, his throw creates its prop, and his
// mover chooses a locodef of his definition file ("getbossstate").
TEST_F(ProcessTest, TheSampleChefInHisBattleArbitratesHisStatesAndThrows) {
    UseOwnGameFolder("main_menu_level = LEVEL_FOOD_BARN\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Bastien\n") &&
         run.AwaitLog("[BATTLE] Battle 0 ready");
    ok = ok && run.Send("spawnnpc 1 boss_chef -6 0 7\n") &&
         run.AwaitLog("[BATTLE] Battle 0 boss 0 registered: boss_chef");
    const std::string thrown = "OUT: PropCreationRequest (Normal): npcaibossstateinfo";
    ok = ok && run.AwaitLog(thrown);
    const std::string commandLine = "[ACTOR] NPC boss_chef command: ";
    ok = ok && run.Send("getnpccommand boss_chef\n") && run.AwaitLog(commandLine);
    const std::string locomotion = "[BOSS] boss_chef locomotion: locodef ";
    ok = ok && run.Send("getbossstate boss_chef\n") && run.AwaitLog(locomotion);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    EXPECT_NE(output.find("[BOSS] boss_chef state info: kind 0, state "), std::string::npos) << output;
    // Idle first, then a state of his own arbitration, each from the logic; the throw's prop after them.
    const size_t first = output.find("OUT: BossStateChange (Normal): npcaibosslogic");
    ASSERT_NE(first, std::string::npos) << output;
    const size_t second = output.find("OUT: BossStateChange (Normal): npcaibosslogic", first + 1);
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_LT(second, output.find(thrown)) << output;
    // The throw: ThrowProp entered through the event, the wind-up's cue, then one of his throw props.
    EXPECT_LT(output.find("mNewState=25", second), output.find(thrown)) << output;
    EXPECT_NE(output.find("mAudioString=RerodiRange"), std::string::npos) << output;
    EXPECT_NE(output.find("ItemDef=BastienThrow", output.find(thrown)), std::string::npos) << output;
    int32_t locodef = -1, id = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(locomotion), "[BOSS] boss_chef locomotion: locodef %d, id %d",
                          &locodef, &id),
              2)
        << output;
    EXPECT_GE(locodef, 0);
    EXPECT_GE(id, 0) << "a definition of the chef's file";
}

// The Bastien battle, offline, draws his logic's debug pass: with no setting on, the chef's own
// picture only, the four edges of the sample kitchen (its type-4 nodes) and no text.
TEST_F(ProcessTest, TheBastienBattleDrawsTheChefsKitchen) {
    UseOwnGameFolder("main_menu_level = LEVEL_FOOD_BARN\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    ok = ok && run.Send("connect\nsetparam BossBattle Bastien\n") && run.AwaitLog("[BATTLE] Battle 0 ready");
    const std::string drawn = "[BOSS] Boss kind 0 debug display: ";
    ok = ok && run.Send("spawnnpc 1 boss_chef -6 0 7\n") && run.AwaitLog(drawn);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const size_t at = output.find(drawn);
    EXPECT_EQ(output.compare(at + drawn.size(), 17, "0 texts, 4 lines\n"), 0) << output.substr(at, 96);
}

// The tundra battle started for a test on its level ("setparam BossBattle Tundra"): the sample tiger
// spawned beside player 0's start is registered in its first boss slot and the battle, offline, lays
// out one HunkOfMeat for it, which joins the tiger's food; "getbattle" finds the battle running,
// neither won nor slowing. The tiger's own logic drives it (the boss goal of logic 30): it holds in Idle
// for its start delay, then its score table takes it out of Idle, each change a BossStateChange.
TEST_F(ProcessTest, TheTundraBattleRegistersTheSampleTigerAndLaysOutItsMeatOnce) {
    UseOwnGameFolder("main_menu_level = LEVEL_ZOVUZIR_CASINO\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Tundra\n") &&
         run.AwaitLog("[BATTLE] Battle 14 ready");
    ok = ok && run.Send("spawnnpc 1 boss_tundra_t1 32 6 24\n") &&
         run.AwaitLog("[BATTLE] Battle 14 boss 0 registered: boss_tundra_t1") &&
         run.AwaitLog("[BATTLE] Battle 14 meat requested: id ");
    const std::string stateLine = "[BOSS] boss_tundra_t1 state info: kind 3, state ";
    const bool fought = ok && SendUntilOutOfIdle(run, "boss_tundra_t1", stateLine);
    const std::string commandLine = "[ACTOR] NPC boss_tundra_t1 command: ";
    const bool commanded = fought && run.Send("getnpccommand boss_tundra_t1\n") && run.AwaitLog(commandLine);
    std::string replies;
    const char* reply = ok ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : std::string();
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 14 data loaded from data/datafile/battles/battle_tundra.txt"),
              std::string::npos)
        << output;
    const std::string meat = "[BATTLE] Battle 14 meat requested: id ";
    const size_t made = output.find(meat);
    int32_t id = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + made + meat.size(), "%d", &id), 1) << output;
    EXPECT_GE(id, 0) << "the meat's item is in the sample data";
    EXPECT_EQ(output.find(meat, made + 1), std::string::npos) << "made once";
    int32_t index = -1, state = -1, isReady = -1, outcome = -1;
    ASSERT_EQ(std::sscanf(battle.c_str(), "%d,%d,%d,%d", &index, &state, &isReady, &outcome), 4) << replies;
    EXPECT_EQ(index, 14);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(outcome, 2) << "undecided while the tiger stands untamed";
    EXPECT_NE(output.find("[BATTLE] Battle 14 food " + std::to_string(id) + " laid out for the tiger (1 listed)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("OUT: PropCreationRequest"), std::string::npos) << output;
    ASSERT_TRUE(fought) << "the tiger's score table took it out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    // The first answer is Idle, held through the start delay; a later one is the tiger's chosen state.
    const size_t first = output.find(stateLine);
    EXPECT_EQ(output.compare(first + stateLine.size(), 2, "0,"), 0) << output;
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
}

// The ultimate fan's battle started for a test on its level ("setparam BossBattle Ultimate Fan"): the
// motorbike its file places is registered and the battle waits for the fan; the sample fan spawned
// into it is registered as its boss, the host seats him on the bike as the battle becomes ready, and
// its first step places the bike with him riding it; "getbattle" finds it running and ready. His logic
// then rides: his owed opening taunt takes him out of Idle through BossStateChange, and his command is
// the boss logic's.
TEST_F(ProcessTest, TheUltimateFanBattleSeatsTheFanOnHisBike) {
    UseOwnGameFolder("main_menu_level = LEVEL_GLIMMER_EXTERIOR\n");
    cHarnessRun run(*this, 3000);
    bool early = false;
    bool ok = StartLoggedBattle(run, "Ultimate Fan", "[BATTLE] Battle 21 bike registered: UltimateFanBike", &early);
    ok = ok && run.Send("spawnnpc 1 boss_ultimatefan 6 0 6\n") && run.AwaitLog("[BATTLE] Battle 21 ready") &&
         run.AwaitLog("[BATTLE] Battle 21 bike placed at ");
    const std::string stateLine = "[BOSS] boss_ultimatefan state info: kind 19, state ";
    const bool rode = ok && SendUntilOutOfIdle(run, "boss_ultimatefan", stateLine);
    const std::string commandLine = "[ACTOR] NPC boss_ultimatefan command: ";
    const bool commanded = rode && run.Send("getnpccommand boss_ultimatefan\n") && run.AwaitLog(commandLine);
    std::string replies;
    const char* reply = ok ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 21 data loaded from data/datafile/battles/battle_ultimatefan.txt"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[BATTLE] Battle 21 boss 0 registered: boss_ultimatefan, kind "), std::string::npos)
        << output;
    EXPECT_NE(output.find("[BATTLE] Battle 21 boss boards the bike in seat 0"), std::string::npos) << output;
    EXPECT_NE(output.find(", ridden by boss_ultimatefan"), std::string::npos) << output;
    EXPECT_EQ(output.find("battle_ultimatefan.txt cannot"), std::string::npos) << output;
    int32_t index = -1, state = -1, isReady = -1, outcome = -1;
    ASSERT_EQ(std::sscanf(battle.c_str(), "%d,%d,%d,%d", &index, &state, &isReady, &outcome), 4) << replies;
    EXPECT_EQ(index, 21);
    EXPECT_EQ(state, 1) << "running";
    EXPECT_EQ(isReady, 1);
    EXPECT_EQ(outcome, 2) << "undecided while the fan rides";
    EXPECT_EQ(output.find("[BOSS] \""), std::string::npos) << "his definition file reads whole\n" << output;
    ASSERT_TRUE(rode) << "his table took him out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
    // His arena read once from the battle: the home, side and outer paths, his taunt node, the main
    // arena's outline and one forbidden area of four points.
    const std::string arena =
        "[BOSS] Ultimate fan arena: 3 paths, home path 0, 1 fan nodes, zone points 0 0 0 4, "
        "forbidden points 4 0 0 0\n";
    const size_t read = output.find(arena);
    EXPECT_NE(read, std::string::npos) << output;
    EXPECT_EQ(output.find("[BOSS] Ultimate fan arena: ", read + 1), std::string::npos) << output;
}

// The militia battle started for a test on its first level ("setparam BossBattle Militia"): the visit
// admits the front row only (spawn bytes 1100), so of the four men its battle file places the back row
// is kept out; the battle is made ready once both front-row men are registered, and "getbattle" finds
// it running and undecided, the back row never having come.
TEST_F(ProcessTest, TheMilitiaBattleAdmitsOnlyItsFrontRowOnItsFirstVisit) {
    UseOwnGameFolder("main_menu_level = LEVEL_GLIMMER_EXTERIOR\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam BossBattle Militia\n") &&
         run.AwaitLog("[BATTLE] Battle 10 visit to level index 0: spawn 1100") &&
         run.AwaitLog("[BATTLE] Battle 10 ready");
    std::string replies;
    const char* reply = ok ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : std::string();
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 10 data loaded from data/datafile/battles/battle_militia.txt"),
              std::string::npos)
        << output;
    for (const char* line : {"[BATTLE] Battle 10 keeps boss_militiamen1 out: not due",
                             "[BATTLE] Battle 10 keeps boss_militiamen2 out: not due"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    const size_t ready = output.find("[BATTLE] Battle 10 ready");
    for (const char* line : {"[BATTLE] Battle 10 boss 0 registered: boss_militiamen3",
                             "[BATTLE] Battle 10 boss 1 registered: boss_militiamen4"})
        EXPECT_LT(output.find(line), ready) << line << "\n" << output;
    EXPECT_EQ(output.find("[BATTLE] Battle 10 boss 2 registered"), std::string::npos) << output;
    int32_t index = -1, state = -1, isReady = -1, outcome = -1;
    ASSERT_EQ(std::sscanf(battle.c_str(), "%d,%d,%d,%d", &index, &state, &isReady, &outcome), 4) << replies;
    EXPECT_EQ(index, 10);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(outcome, 2) << "undecided while the back row has never come";
}

// A smaller battle started for a test on its level ("setparam BossBattle <name>"): its file's sample
// bosses and weapons are placed, each boss named ("<slot> registered: <name>") is registered before the
// battle is made ready, and "getbattle" finds it running. The reply, or nothing; the run's output is
// kept.
class SmallBattleProcessTest : public ProcessTest {
protected:
    std::string RunSmallBattle(const char* level, const char* name, int32_t index,
                               const std::vector<std::string>& registered) {
        UseOwnGameFolder(std::string("main_menu_level = ") + level + "\n");
        cHarnessRun run(*this, 3000);
        const std::string prefix = "[BATTLE] Battle " + std::to_string(index) + " ";
        bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
        ok = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos &&
             run.Send(std::string("connect\nsetparam BossBattle ") + name + "\n") && run.AwaitLog(prefix + "ready");
        std::string replies;
        const char* reply = ok ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
        const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : std::string();
        const bool finished = run.Finish() == 0;
        mOutput = run.Output();
        if (!finished) return std::string();
        const size_t ready = mOutput.find(prefix + "ready");
        for (const std::string& line : registered)
            if (mOutput.find(prefix + "boss " + line) >= ready) return std::string();
        return battle;
    }
    std::string mOutput;
};

// The Deviant in his chapel level: the deviant and the survivor he courts in their slots, and his
// chainsaw, before the battle is ready; running and undecided.
TEST_F(SmallBattleProcessTest, TheDeviantBattleRegistersTheDeviantAndHisSurvivor) {
    const std::string battle = RunSmallBattle("LEVEL_GLIMMER_EXTERIOR", "Deviant", 3,
                                              {"0 registered: boss_sexdeviant", "1 registered: srv_danni"});
    EXPECT_EQ(battle.compare(0, 5, "3,1,1"), 0) << battle << "\n" << mOutput;
}

// The Protester in his casino with his shard knife; running.
TEST_F(SmallBattleProcessTest, TheProtesterBattleRegistersTheProtester) {
    const std::string battle =
        RunSmallBattle("LEVEL_CORVANE_CASINO", "Protester", 13, {"0 registered: boss_protester"});
    EXPECT_EQ(battle.compare(0, 6, "13,1,1"), 0) << battle << "\n" << mOutput;
}

// The protester battle started for a test on its level ("setparam BossBattle Protester"), with the
// broadcast log on: the sample protester its file places lands on the casino's floor ("getnpcpos") and
// is driven by his own logic (the boss goal of logic 30). He enters Idle and, past the battle's first 2
// seconds, rates his candidates with player 0 as his target, 12 m off: beyond his taunting band, his
// first state of his own is a chase (3), not the hiding of a boss fallen out of his area; each change is
// a BossStateChange from the logic.
TEST_F(ProcessTest, TheSampleProtesterInHisBattleRatesHisCandidates) {
    UseOwnGameFolder("main_menu_level = LEVEL_CORVANE_CASINO\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Protester\n") &&
         run.AwaitLog("[BATTLE] Battle 13 ready");
    // A state of his own: neither none (-1, before his first frame) nor Idle.
    const std::string stateLine = "[BOSS] boss_protester state info: kind 4, state ";
    const auto leftIdle = [&run, &stateLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            if (log.compare(at + stateLine.size(), 2, "0,") != 0 && log.compare(at + stateLine.size(), 2, "-1") != 0)
                return true;
        return false;
    };
    const bool rated = ok && SendUntil(run, "getbossstate boss_protester\n", leftIdle);
    const std::string commandLine = "[ACTOR] NPC boss_protester command: ";
    const bool commanded = rated && run.Send("getnpccommand boss_protester\n") && run.AwaitLog(commandLine);
    const std::string at = "[ACTOR] NPC boss_protester at ";
    const bool placed = commanded && run.Send("getnpcpos boss_protester\n") && run.AwaitLog(at);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(placed) << output;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t support = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(at) + at.size(), "%f %f %f support %d", &x, &y, &z, &support), 4)
        << output;
    EXPECT_EQ(support, 2) << "he stands on the casino's floor\n" << output;
    EXPECT_NEAR(y, 0.0f, 0.5f) << output;
    // His first state of his own, by the read-out and by the logic's event.
    size_t own = output.find(stateLine);
    while (own != std::string::npos && (output.compare(own + stateLine.size(), 2, "0,") == 0 ||
                                        output.compare(own + stateLine.size(), 2, "-1") == 0))
        own = output.find(stateLine, own + 1);
    ASSERT_NE(own, std::string::npos) << output;
    EXPECT_EQ(output.compare(own + stateLine.size(), 2, "3,"), 0) << "a chase first\n" << output;
    // The logic's state events name no human (his target's events do); past Idle's, the first is the chase.
    const std::string change = "OUT: BossStateChange (Normal): npcaibosslogic", stateEvent = "Actr=255 mNewState=";
    std::string chosen;
    for (size_t event = output.find(change); event != std::string::npos && chosen.empty();
         event = output.find(change, event + 1)) {
        const size_t line = output.find('\n', event) + 1, end = output.find('\n', line);
        const size_t value = output.find(stateEvent, line);
        if (value == std::string::npos || value > end) continue;
        const std::string state = output.substr(value + stateEvent.size(), 2);
        if (state != "0 ") chosen = state;
    }
    EXPECT_EQ(chosen, "3 ") << output;
    EXPECT_NE(output.find("[BATTLE] Battle 13 data loaded from data/datafile/battles/battle_protester.txt"),
              std::string::npos)
        << output;
    EXPECT_LT(output.find("[BATTLE] Battle 13 boss 0 registered: boss_protester"),
              output.find("[BATTLE] Battle 13 ready"))
        << output;
    ASSERT_TRUE(rated) << "his ratings took him out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    // Idle entered first, then a state of his own rating, each from the logic.
    const size_t first = output.find("OUT: BossStateChange (Normal): npcaibosslogic");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic", first + 1), std::string::npos) << output;
}

// The deviant battle started for a test on its level ("setparam BossBattle Deviant"), with the broadcast
// log on: the sample deviant is driven by his own logic (the boss goal of logic 30) with his partner in
// the battle's second slot and his chainsaw as its first weapon. He enters Idle and then rates his
// states: player 0 stands in his arena's zone 1, farther than his approach range, so his first state of
// his own is a charge (22); each change is a BossStateChange from the logic.
TEST_F(ProcessTest, TheSampleDeviantInHisBattleChargesAtThePlayer) {
    UseOwnGameFolder("main_menu_level = LEVEL_GLIMMER_EXTERIOR\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Deviant\n") &&
         run.AwaitLog("[BATTLE] Battle 3 ready");
    const std::string stateLine = "[BOSS] boss_sexdeviant state info: kind 9, state ";
    const auto leftIdle = [&run, &stateLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            if (log.compare(at + stateLine.size(), 2, "0,") != 0 && log.compare(at + stateLine.size(), 2, "-1") != 0)
                return true;
        return false;
    };
    const bool rated = ok && SendUntil(run, "getbossstate boss_sexdeviant\n", leftIdle);
    const std::string commandLine = "[ACTOR] NPC boss_sexdeviant command: ";
    const bool commanded = rated && run.Send("getnpccommand boss_sexdeviant\n") && run.AwaitLog(commandLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(rated) << "his ratings took him out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    EXPECT_LT(output.find("[BATTLE] Battle 3 boss 1 registered: srv_danni"), output.find("[BATTLE] Battle 3 ready"))
        << output;
    // Idle entered first, then his first state of his own, each from the logic (his target's events
    // name a human): the charge.
    const std::string change = "OUT: BossStateChange (Normal): npcaibosslogic", stateEvent = "Actr=255 mNewState=";
    const size_t first = output.find(change);
    ASSERT_NE(first, std::string::npos) << output;
    std::string chosen;
    for (size_t event = first; event != std::string::npos && chosen.empty(); event = output.find(change, event + 1)) {
        const size_t line = output.find('\n', event) + 1, end = output.find('\n', line);
        const size_t value = output.find(stateEvent, line);
        if (value == std::string::npos || value > end) continue;
        const std::string state = output.substr(value + stateEvent.size(), 3);
        if (state != "0 m") chosen = state;
    }
    EXPECT_EQ(chosen, "22 ") << "a charge first\n" << output;
}

// The Postman at Crown Point with his shotgun and his preloaded, hidden mail bomb; running.
TEST_F(SmallBattleProcessTest, ThePostmanBattleRegistersThePostman) {
    const std::string battle = RunSmallBattle("LEVEL_CROWN_POINT", "Postman", 12, {"0 registered: boss_postman"});
    EXPECT_EQ(battle.compare(0, 6, "12,1,1"), 0) << battle << "\n" << mOutput;
}

// The Twins in their casino: both twins, their katanas and paintings; running and undecided.
TEST_F(SmallBattleProcessTest, TheTwinsBattleRegistersBothTwins) {
    const std::string battle = RunSmallBattle("LEVEL_ZOVUZIR_CASINO", "Twins", 20,
                                              {"0 registered: boss_twinsilver", "1 registered: boss_twingold"});
    EXPECT_EQ(battle.compare(0, 6, "20,1,1"), 0) << battle << "\n" << mOutput;
}

// The twins battle started for a test on its level ("setparam BossBattle Twins"), with the broadcast log
// on: both twins its file places are driven by their one logic (the boss goal of logic 30), each entering
// Idle and then, on his first rated frame, the taunt (11) that each twin plays once a battle before
// anything else; each change is a BossStateChange from the logic.
TEST_F(ProcessTest, TheSampleTwinsInTheirBattleTauntFirst) {
    UseOwnGameFolder("main_menu_level = LEVEL_ZOVUZIR_CASINO\n");
    cHarnessRun run(*this, 3000);
    bool early = false;
    bool ok = StartLoggedBattle(run, "Twins", "[BATTLE] Battle 20 ready", &early);
    const auto stateLine = [](const char* twin, int32_t kind) {
        return std::string("[BOSS] ") + twin + " state info: kind " + std::to_string(kind) + ", state ";
    };
    const auto leftIdle = [&run](const std::string& line) {
        return [&run, line]() {
            const std::string& log = run.Log();
            for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
                if (log.compare(at + line.size(), 2, "0,") != 0 && log.compare(at + line.size(), 2, "-1") != 0)
                    return true;
            return false;
        };
    };
    const std::string silver = stateLine("boss_twinsilver", 12), gold = stateLine("boss_twingold", 13);
    const bool rated = ok && SendUntil(run, "getbossstate boss_twinsilver\n", leftIdle(silver)) &&
                       SendUntil(run, "getbossstate boss_twingold\n", leftIdle(gold));
    const std::string silverCommand = "[ACTOR] NPC boss_twinsilver command: ";
    const std::string goldCommand = "[ACTOR] NPC boss_twingold command: ";
    const bool commanded = rated && run.Send("getnpccommand boss_twinsilver\ngetnpccommand boss_twingold\n") &&
                           run.AwaitLog(silverCommand) && run.AwaitLog(goldCommand);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(rated) << "their ratings took both out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    EXPECT_NE(output.find("[BOSS] Boss definitions: "), std::string::npos) << output;
    for (const std::string* line : {&silver, &gold}) {
        size_t own = output.find(*line);
        while (own != std::string::npos && (output.compare(own + line->size(), 2, "0,") == 0 ||
                                            output.compare(own + line->size(), 2, "-1") == 0))
            own = output.find(*line, own + 1);
        ASSERT_NE(own, std::string::npos) << *line << "\n" << output;
        EXPECT_EQ(output.compare(own + line->size(), 3, "11,"), 0) << "a taunt first\n" << *line << "\n" << output;
    }
    for (const std::string* line : {&silverCommand, &goldCommand})
        EXPECT_EQ(output.compare(output.find(*line) + line->size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    // Each twin's Idle, then his taunt: at least four changes from the logic.
    const std::string change = "OUT: BossStateChange (Normal): npcaibosslogic";
    int32_t changes = 0;
    for (size_t at = output.find(change); at != std::string::npos; at = output.find(change, at + 1)) ++changes;
    EXPECT_GE(changes, 4) << output;
}

// The Army in the prologue: the three gunners with their helicopters, miniguns and gunship; running and
// undecided, its goal node found far from the start, and each gunner handed the three route nodes.
TEST_F(SmallBattleProcessTest, TheArmyBattleRegistersItsThreeGunners) {
    const std::string battle =
        RunSmallBattle("LEVEL_PROLOGUE", "Army", 1,
                       {"0 registered: boss_army_helicopter_1", "1 registered: boss_army_helicopter_2",
                        "2 registered: boss_army_helicopter_3"});
    EXPECT_EQ(battle.compare(0, 5, "1,1,1"), 0) << battle << "\n" << mOutput;
    const size_t ready = mOutput.find("[BATTLE] Battle 1 ready");
    for (const char* line : {"[BATTLE] Battle 1 goal node 5", "[BATTLE] Battle 1 gunner 0: 3 route nodes",
                             "[BATTLE] Battle 1 gunner 2: 3 route nodes"})
        EXPECT_LT(mOutput.find(line), ready) << line << "\n" << mOutput;
    EXPECT_EQ(mOutput.find("[BATTLE] Battle 1 goal node reached"), std::string::npos) << mOutput;
}

// The Pharmacy at Crown Point: its file's four zone nodes fill its two volume pairs; it places no world
// enemies, so once ready it is won at once. The pairs stand where the looters look for them: each zone
// is moved from the battle's frame (origin at 2,0,3, unturned) into the world, its circle or its four
// corners with its height band, before the pair is built; the aisles fill pair 0, the back room pair 1.
TEST_F(SmallBattleProcessTest, ThePharmacyBattleIsReadyAndWonWithoutWorldEnemies) {
    const std::string battle = RunSmallBattle("LEVEL_CROWN_POINT", "Pharmacy", 11, {});
    EXPECT_EQ(battle.compare(0, 6, "11,1,1"), 0) << battle << "\n" << mOutput;
    EXPECT_NE(mOutput.find("[BATTLE] Battle 11 data loaded from data/datafile/battles/battle_pharmacy.txt"),
              std::string::npos)
        << mOutput;
    for (const char* line : {
             "[BATTLE] Battle 11 volume pair 0: 2 zones",
             "[BATTLE] Battle 11 volume pair 1: 2 zones",
             "[BATTLE] Battle 11 volume pair 0 zone 0: circle at (2.00, 9.00) radius 3.00, height 0.00..4.00",
             "[BATTLE] Battle 11 volume pair 0 zone 1: corners (-4.00, 11.00) (0.00, 11.00) (0.00, 15.00) "
             "(-4.00, 15.00), height 0.00..4.00",
             "[BATTLE] Battle 11 volume pair 1 zone 0: circle at (6.00, 17.00) radius 2.00, height 0.00..4.00",
             "[BATTLE] Battle 11 volume pair 1 zone 1: corners (8.00, 11.00) (12.00, 11.00) (12.00, 15.00) "
             "(8.00, 15.00), height 0.00..4.00",
         })
        EXPECT_NE(mOutput.find(line), std::string::npos) << line << "\n" << mOutput;
}

// ---- The automated player in the running sample level ----

// "auto_vardo start" through the harness hands the hero to the automated player, and "setstate 3"
// makes it the explorer: the local player's command comes from logic 3, a run along the path
// scheduler's track ten metres ahead, and the headless run ends cleanly at the end of its frames.
TEST_F(ProcessTest, TheAutomatedPlayerPlaysTheSampleLevelHeadlessToTheEndOfItsFrames) {
    // The run plays on to its last frame: frames enough for the checks on a busy machine.
    cHarnessRun run(*this, 3000, cHarnessRun::eEnd::AfterFrames);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr;
    const bool refused = started && AwaitNamedReply(run, "auto_vardo setstate x\n", "error", &replies) != nullptr;
    const bool exploring = refused && run.Send("auto_vardo setstate 3\n") &&
                           run.AwaitLog("AutoVardo: playing in mode 3 (EXPLORER)");
    const bool running =
        exploring && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 3, goal run,");
    // The automated player plays the local hero only: the other slots, not joined, run no logic.
    const bool others =
        running && SendUntilLogged(run, "getplayercommand 1\n", "[PlayerAI] Player 1 command: logic 0,");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << replies << output;
    ASSERT_TRUE(started) << replies << output;
    EXPECT_TRUE(refused) << replies;
    ASSERT_TRUE(exploring) << output;
    EXPECT_TRUE(running) << output;
    EXPECT_TRUE(others) << output;
}

// The explorer's walk over the sample level asks the path request scheduler for its path: the first
// plan is searched over the sample mesh and has more than one point, and the scheduler's budget line
// counts the expansions its frame made.
TEST_F(ProcessTest, TheAutomatedPlayersWalkGetsASearchedPlanOverTheSampleMesh) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr;
    const bool exploring = started && run.Send("auto_vardo setstate 3\n") &&
                           run.AwaitLog("AutoVardo: playing in mode 3 (EXPLORER)");
    // The first plan of the local player's kind of agent: the sample's chasers plan their own.
    const std::string own = " for a kind 3 agent";
    const bool planned = exploring && run.AwaitLog(own);
    const bool budget = planned && run.AwaitLog("[PATH] Scheduler budget: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(exploring) << replies << output;
    ASSERT_TRUE(planned && budget) << output;
    const size_t at = output.rfind("[PATH] Planned ", output.find(own));
    int32_t points = 0, expansions = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + at, "[PATH] Planned %d points over %d expansions", &points, &expansions), 2)
        << output;
    EXPECT_GT(points, 1);
    EXPECT_GT(expansions, 0);
    const size_t line = output.find("[PATH] Scheduler budget: ");
    int32_t priority = -1, normal = -1, made = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + line, "[PATH] Scheduler budget: %d priority and %d normal of 20 expansions, %d made",
                          &priority, &normal, &made),
              3)
        << output;
    EXPECT_EQ(priority + normal, 20);
    EXPECT_GT(made, 0);
    EXPECT_LE(made, 20);
}

// The sample's looter and mercenary chase the local player over the sample mesh: the first plan of
// a zombie's agent (kind 2) is searched by the path request scheduler over the sample mesh, ends at
// the player, and stays in the zombie's track ("getzombieprobes" counts the tracks the scheduler
// filled).
TEST_F(ProcessTest, ASampleChaserOfThePlayerGetsASearchedPlanThroughTheScheduler) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const std::string zombie = " for a kind 2 agent";
    const bool planned = ok && run.AwaitLog(zombie);
    const std::string probes = "[AI] Zombie probes: ";
    int32_t searched = 0;
    for (int32_t asks = 1; planned && ok && asks <= 100 && searched == 0; ++asks) {
        ok = run.Send("getzombieprobes\n") && run.AwaitLog(probes, asks);
        const std::string log = run.Log();
        const size_t at = log.rfind(probes);
        const size_t texts = at != std::string::npos ? log.find(" debug texts, ", at) : std::string::npos;
        if (ok && texts != std::string::npos) std::sscanf(log.c_str() + texts, " debug texts, %d searched tracks", &searched);
        if (searched == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string replies;
    const char* player = ok && planned ? AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies) : nullptr;
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    const bool placed = player != nullptr && std::sscanf(player, "%f,%f,%f", &px, &py, &pz) == 3;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(planned) << output;
    ASSERT_TRUE(ok && placed) << replies << output;
    EXPECT_GT(searched, 0) << output;
    const size_t at = output.rfind("[PATH] Planned ", output.find(zombie));
    int32_t points = 0, expansions = 0;
    float gx = 0.0f, gy = 0.0f, gz = 0.0f;
    ASSERT_EQ(std::sscanf(output.c_str() + at,
                          "[PATH] Planned %d points over %d expansions from (%*f, %*f, %*f) to (%f, %f, %f)", &points,
                          &expansions, &gx, &gy, &gz),
              5)
        << output;
    EXPECT_GT(points, 1);
    EXPECT_GT(expansions, 1);
    EXPECT_LT(std::hypot(gx - px, gz - pz), 1.0f) << "the chase's goal is the player";
}

// ---- The recovery logic in the running sample level ----

// A sample zombie's blow that throws the player off its feet ("hurtplayer" with attack type 11) leaves
// a pending knock-down, which the recovery logic plays through the shared on-foot step ahead of the
// on-foot logic and then keeps going while the player is down: the player's command comes from the
// recovery logic (id 15) as the hit reaction.
TEST_F(ProcessTest, AKnockDownBlowPutsThePlayerUnderTheRecoveryLogic) {
    cHarnessRun run(*this, 1500);
    tHarnessZombie zombie;
    const bool found = ConnectToUpdatingZombie(run, &zombie);
    const std::string standing = "[PlayerAI] Player 0 command: logic 7,";
    const bool onFoot = found && SendUntilLogged(run, "getplayercommand 0\n", standing);
    std::string replies;
    const char* hurt = onFoot ? AwaitNamedReply(run, "hurtplayer 0 5 11\n", "playerhurt", &replies) : nullptr;
    const std::string recovering = "[PlayerAI] Player 0 command: logic 15, goal hitreaction";
    const bool recovered = hurt != nullptr && SendUntilLogged(run, "getplayercommand 0\n", recovering);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(found) << output;
    ASSERT_TRUE(onFoot) << output;
    ASSERT_NE(hurt, nullptr) << replies << output;
    EXPECT_TRUE(recovered) << output;
}

// ---- The poker table in the running sample level ----

// The three survivors of the sample poker table spawned beside it ("spawnnpc"), the sample's players
// near it (the table seats no one while a present player stands further off) and player 0 on the
// ground beside it with it as the interaction target and the use action held ("setplayerpos",
// "settarget", "pressaction"): the table takes the buy-in and seats the player, the host opens the
// table and sets it up with the survivors as its computer opponents, and the table game deals a hand
// and plays it through to its showdown and its end, every step announced as "PokerAction" (kind 1 the
// dealer, 2 the new hand, 12 the hole cards, 16 the decisions, 10 the betting steps, 3 the showdown,
// 4 the end of the hand), and the host's win-percentage estimate is shown once a hand sees its flop.
// Each survivor's seat keeps its character's model and size offset, and the seated survivors are asked
// for the states of their reactions. With the survivors' stacks emptied after the first hand
// ("setpokerchips"), the next hands bust and eliminate them, the player is left alone and wins the
// game, and its end (kind 23) pays the player the high rollers' prize of 1,000,000 on top of the buy-in.
TEST_F(ProcessTest, TheHostDealsAHandAtTheSamplePokerTableAndPlaysItThrough) {
    cHarnessRun run(*this, 12000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool table = false;
    for (int32_t asks = 0; ok && asks < 100 && !table; ++asks) {
        table = HasProp(run, "pokertable_survivor");
        if (!table) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && table && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("spawnnpc 1 srv_nevada 30 0.5 28\nspawnnpc 1 srv_jessica 32 0.5 29\n"
                        "spawnnpc 1 srv_jacob 34 0.5 28\nsetplayerpos 0 31 0 24\nsetplayerpos 1 33 0 23\n"
                        "setplayerpos 2 34 0 24\nsetplayerpos 3 35 0 25\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle,";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 pokertable_survivor\npressaction 0 3\n");
    const bool opened = ok && run.AwaitLog("[Poker] Table pokertable_survivor opened in mode 0");
    ok = opened && run.Send("pressaction 0 3 0\n");
    const bool setUp = ok && run.AwaitLog("[Poker] Table set up: 1, 4 seats");
    const bool paid = setUp && run.AwaitLog("[Money] -500 awarded for reason 0: ");
    const bool dealt = setUp && run.AwaitLog("[Poker] PokerAction 12 announced in phase 1");
    const bool shown = dealt && run.AwaitLog("[Poker] PokerAction 3 announced in phase 9");
    // The showdown's results go out for the clients' odd chips, and its winner plays a big win.
    const bool results = shown && run.AwaitLog("[Poker] PokerAction 18 announced in phase 9");
    const bool reaction = results && run.AwaitLog(" in state 553, camera ");
    const bool ended = reaction && run.AwaitLog("[Poker] PokerAction 4 announced in phase 10");
    // A hand that goes past the deal has the host's estimate of each seat's share shown.
    const bool estimated = ended && run.AwaitLog("[Poker] PokerWinPercent shown for ");
    // The survivors bust with no chips left: knocked out, eliminated, and the player wins the prize.
    std::string replies;
    bool emptied = estimated;
    for (int32_t seat = 1; emptied && seat <= 3; ++seat)
        emptied = AwaitNamedReply(run, "setpokerchips " + std::to_string(seat) + " 0\n", "pokerchips", &replies,
                                  "error:") != nullptr;
    const bool knockedOut = emptied && run.AwaitLog(" in state 539, camera ");
    const bool over = knockedOut && run.AwaitLog("[Poker] PokerAction 23 announced in phase 11");
    const bool prize = over && run.AwaitLog("[Money] 1000000 awarded for reason 1: ");
    // The player leaves: the table's leave action, and the world restored as it was.
    const bool left = prize && AwaitNamedReply(run, "leavepoker\n", "pokerleft", &replies, "error:") != nullptr;
    const bool restored = left && run.AwaitLog("[Poker] Left the table in mode 0: the world restored");
    const bool unloaded = restored && run.AwaitLog("[Poker] Animation bank data/anim/battle/poker.big unloaded");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(table) << output;
    EXPECT_TRUE(opened) << output;
    EXPECT_TRUE(setUp) << output;
    // The player stood up at the host's exit of the sample level.
    EXPECT_NE(output.find("[Poker] The local player leaves the table by PokerHostExit"), std::string::npos) << output;
    EXPECT_EQ(output.find("[Poker] No locator PokerHostExit"), std::string::npos) << output;
    EXPECT_TRUE(dealt) << output;
    EXPECT_TRUE(shown) << output;
    EXPECT_TRUE(results) << output;
    EXPECT_TRUE(reaction) << output;
    EXPECT_TRUE(ended) << output;
    EXPECT_TRUE(estimated) << output;
    EXPECT_TRUE(paid) << output;
    EXPECT_TRUE(emptied) << replies << output;
    EXPECT_TRUE(knockedOut) << output;
    EXPECT_TRUE(over) << output;
    EXPECT_TRUE(prize) << output;
    EXPECT_TRUE(left) << replies << output;
    EXPECT_TRUE(restored) << output;
    EXPECT_TRUE(unloaded) << output;
    // START POKER brought the table's animations in.
    EXPECT_NE(output.find("[Poker] Animation bank data/anim/battle/poker.big loaded in slot "), std::string::npos)
        << output;
    // The opponents are seated and the player with them placed at the table's four seats.
    EXPECT_NE(output.find("[Poker] 4 seat actors placed, seat "), std::string::npos) << output;
    // The seats keep their survivors' models and size offsets.
    EXPECT_NE(output.find("[Poker] Seat 1: model srv_nevada, size offset 0.04"), std::string::npos) << output;
    EXPECT_NE(output.find("[Poker] Seat 2: model srv_jessica, size offset 0.02"), std::string::npos) << output;
    EXPECT_NE(output.find("[Poker] Seat 3: model srv_jacob, size offset 0.06"), std::string::npos) << output;
    // A survivor's decision is played on its seated actor, which takes up the action state, and a
    // knocked-out survivor plays its own knock-out reaction.
    EXPECT_NE(output.find("asked for state 535 with reaction "), std::string::npos) << output;
    EXPECT_NE(output.find("asked for state 539 with reaction 35"), std::string::npos) << output;
    // The hand's steps in their order: the dealer, the new hand, the cards, the decisions, the showdown.
    const size_t dealer = output.find("[Poker] PokerAction 1 announced");
    const size_t hand = output.find("[Poker] PokerAction 2 announced in phase 0");
    const size_t cards = output.find("[Poker] PokerAction 12 announced in phase 1");
    const size_t decision = output.find("[Poker] PokerAction 16 announced in phase 2");
    const size_t showdown = output.find("[Poker] PokerAction 3 announced in phase 9");
    EXPECT_LT(dealer, hand) << output;
    EXPECT_LT(hand, cards) << output;
    EXPECT_LT(cards, decision) << output;
    EXPECT_LT(decision, showdown) << output;
    // Each decision is presented: its seat's reaction goes out as an animation request.
    EXPECT_LT(decision, output.find("[Poker] PokerAction 17 announced in phase 2")) << output;
    EXPECT_EQ(output.find("refused as a desync"), std::string::npos) << output;
}

// ---- The money booth in the running sample level ----

// Player 0 on the ground beside the sample money booth, with it as the interaction target, asks to
// play it ("setplayerpos", "settarget", "usebooth", as the on-foot logic asks once the player faces
// the booth, which the sample's idle never lets it do): the booth asks the host, the host grants
// it, the price is taken from the player's money and the economy AI starts the booth's microgame of
// kind 2, whose goal plays the money booth's row of states for the booth's stage; once the game is
// over ("finishmicrogame", as its own rules end it) and the booth's animation lets the player out
// ("microgameevent ... ExitGame"), the booth ends the player's use and the economy AI posts
// "ShowMissionHud". The booth's start puts the camera director in the money booth's mode 25, from the
// gameplay camera of play.
TEST_F(ProcessTest, TheSampleMoneyBoothStartsItsMicrogameForAPriceAndItsEndBringsBackTheMissionHud) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && EnterPlayFromTheMainMenu(run);
    bool booth = false;
    for (int32_t asks = 0; ok && asks < 100 && !booth; ++asks) {
        booth = HasProp(run, "SampleMoneyBooth");
        if (!booth) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && booth && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("setplayerpos 0 8 0 4\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle,";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleMoneyBooth\nusebooth 0\n");
    const bool started = ok && run.AwaitLog("[Economy] Microgame 2 started at MenuMoneyBooth");
    const bool playing = started && run.AwaitLog("[Microgame] Player 0 plays kind 2 stage 0: state 444");
    // The camera director takes the booth's camera for the local player's microgame.
    const bool camera =
        started && run.AwaitLog("[CAMERA] Camera director: mode 25 entered from 1, camera moneybooth_camera under "
                                "camera mode 21");
    ok = playing;
    std::string replies;
    const bool finished = ok && AwaitNamedReply(run, "finishmicrogame 2\n", "microgame_finished", &replies) != nullptr;
    const bool left = finished && run.Send("microgameevent 2 ExitGame\n") &&
                      run.AwaitLog("[Economy] Microgame 2 left: ShowMissionHud posted");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(booth) << output;
    EXPECT_TRUE(started) << output;
    EXPECT_TRUE(playing) << output;
    EXPECT_TRUE(camera) << output;
    EXPECT_TRUE(finished) << replies << output;
    EXPECT_TRUE(left) << output;
    // Granted and paid for once, before the game starts; never the empty kind's row.
    const size_t charge = output.find("[Money] -100 awarded for reason 0: ");
    ASSERT_NE(charge, std::string::npos) << output;
    EXPECT_EQ(output.find("[Money] -100 awarded", charge + 1), std::string::npos) << output;
    EXPECT_LT(charge, output.find("[Economy] Microgame 2 started")) << output;
    EXPECT_EQ(output.find("plays kind 0 "), std::string::npos) << output;
}

// The money booth's HUD in the overlay: once the booth's game starts, the overlay's microgame place goes
// to the booth's "MGMoneyBooth" HUD, which takes the booth's count-down; when the booth's game ends,
// its hide takes the HUD away although the booth has cleared its game by then.
TEST_F(ProcessTest, TheSampleMoneyBoothShowsItsHudInTheOverlayWhileItsGameRuns) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && EnterPlayFromTheMainMenu(run);
    bool booth = false;
    for (int32_t asks = 0; ok && asks < 100 && !booth; ++asks) {
        booth = HasProp(run, "SampleMoneyBooth");
        if (!booth) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && booth && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("setplayerpos 0 35 0 14\n");
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7, goal idle,");
    ok = ok && run.Send("settarget 0 SampleMoneyBooth\nusebooth 0\n");
    const bool shown = ok && run.AwaitLog("[FE] IGOverlay microgame HUD shown") &&
                       run.AwaitLog("[FE] Microgame HUD 94 shown");
    const bool counting = shown && run.AwaitLog("[FE] Microgame HUD 94 count-down ");
    // The booth's game runs to its own end, which hides the HUD before the player is let out.
    const bool finished = counting && run.AwaitLog("[MoneyBooth] MenuMoneyBooth: count-down over, 9 s of play") &&
                          run.Send("tapaction 0 50 85\n") && run.AwaitLog(" presses pay ");
    const bool gone = finished && run.AwaitLog("[FE] IGOverlay microgame HUD hidden") &&
                      run.Send("microgameevent 2 ExitGame\n") &&
                      run.AwaitLog("[Economy] Microgame 2 left: ShowMissionHud posted");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(shown) << output;
    EXPECT_TRUE(counting) << output;
    EXPECT_TRUE(finished) << output;
    EXPECT_TRUE(gone) << output;
    // The HUD is made once for the booth's game, though the booth names it with each of its events.
    const size_t first = output.find("[FE] Microgame HUD 94 shown");
    EXPECT_EQ(output.find("[FE] Microgame HUD 94 shown", first + 1), std::string::npos) << output;
}

// ---- The giant blackjack machine in the running sample level ----

// The sample giant blackjack machine's display and deal button spawned in the level ("spawnprop");
// player 0 presses the deal button ("settarget", "useslotmachine", as the on-foot logic does once the
// player faces it, which the sample's idle never lets it do): the button's price is taken, the
// machine's screen opens from the button's layout and deals, its card animations run to their ends in
// the running screen, and pressing the same button again (a stand while the round runs) settles the
// round, which pays on this machine once when it pays at all.
TEST_F(ProcessTest, TheSampleGiantBlackjackMachineDealsForItsPriceAndPaysItsRoundOnce) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("spawnprop SampleGiantBlackjack 20 6 12\n") && AwaitProp(run, "SampleGiantBlackjack");
    ok = ok && run.Send("spawnprop SampleGiantBlackjackDeal 21 6 12\n") && AwaitProp(run, "SampleGiantBlackjackDeal");
    ok = ok && run.Send("settarget 0 SampleGiantBlackjackDeal\n");
    // The parts join the machine's bank on their first update with a model: the press is repeated until
    // the machine takes it.
    const std::string dealtLine = "[FE] Giant blackjack: dealt for 100, player ";
    const bool dealt = ok && SendUntilLogged(run, "useslotmachine 0\n", dealtLine);
    const std::string resultLine = "[FE] Giant blackjack: result ";
    const bool settled = dealt && SendUntilLogged(run, "useslotmachine 0\n", resultLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(dealt) << output;
    EXPECT_TRUE(settled) << output;
    EXPECT_NE(output.find("[FE] Loaded layout em_huge_SampleGiantBlackjackDeal.txt ("), std::string::npos) << output;
    const size_t charge = output.find("[Money] -100 awarded for reason 0: ");
    ASSERT_NE(charge, std::string::npos) << output;
    EXPECT_LT(charge, output.find(dealtLine)) << "the press pays before the deal";
    const size_t result = output.find(resultLine);
    ASSERT_NE(result, std::string::npos) << output;
    int32_t code = -1, bet = 0, payout = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + result, "[FE] Giant blackjack: result %d of a bet of %d pays %d", &code,
                          &bet, &payout),
              3)
        << output;
    EXPECT_EQ(bet, 100);
    EXPECT_EQ(payout, code * bet / 2) << "result x bet / 2";
    if (payout > 0) {
        const std::string paid = "[Money] " + std::to_string(payout) + " awarded for reason 0: ";
        const size_t at = output.find(paid, result);
        EXPECT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find(paid, at + 1), std::string::npos) << "paid once: " << output;
    }
}

// The sample giant video poker machine's display and draw button spawned in the level: the first press
// deals five cards for the button's price, the second (free: it stakes nothing) draws and settles the
// hand, which pays multiplier x bet on this machine once when it pays at all.
TEST_F(ProcessTest, TheSampleGiantVideoPokerMachineDealsDrawsAndPaysItsHandOnce) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("spawnprop SampleGiantVideoPoker 20 6 12\n") && AwaitProp(run, "SampleGiantVideoPoker");
    ok = ok && run.Send("spawnprop SampleGiantVideoPokerDraw 21 6 12\n") &&
         AwaitProp(run, "SampleGiantVideoPokerDraw");
    ok = ok && run.Send("settarget 0 SampleGiantVideoPokerDraw\n");
    const std::string dealtLine = "[FE] Giant video poker: dealt for 100, state 1";
    const bool dealt = ok && SendUntilLogged(run, "useslotmachine 0\n", dealtLine);
    const std::string drewLine = "[FE] Giant video poker: drew for ";
    const bool drew = dealt && SendUntilLogged(run, "useslotmachine 0\n", drewLine);
    const std::string resultLine = "[FE] Giant video poker: category ";
    const bool settled = drew && run.AwaitLog(resultLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(dealt) << output;
    EXPECT_TRUE(drew) << output;
    EXPECT_TRUE(settled) << output;
    EXPECT_NE(output.find("[FE] Loaded layout em_huge_SampleGiantVideoPokerDraw.txt ("), std::string::npos) << output;
    const size_t charge = output.find("[Money] -100 awarded for reason 0: ");
    ASSERT_NE(charge, std::string::npos) << output;
    EXPECT_LT(charge, output.find(dealtLine)) << "the press pays before the deal";
    const size_t result = output.find(resultLine);
    ASSERT_NE(result, std::string::npos) << output;
    int32_t category = -1, bet = 0, payout = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + result, "[FE] Giant video poker: category %d of a bet of %d pays %d",
                          &category, &bet, &payout),
              3)
        << output;
    EXPECT_EQ(bet, 100);
    EXPECT_EQ(output.find(resultLine, result + 1), std::string::npos) << "settled once: " << output;
    // The draw of the cards not held places no stake: the hand costs the deal's price alone.
    EXPECT_EQ(output.find("[Money] -100 awarded", charge + 1), std::string::npos) << "charged once: " << output;
    if (payout > 0) {
        const std::string paid = "[Money] " + std::to_string(payout) + " awarded for reason 0: ";
        const size_t at = output.find(paid, result);
        EXPECT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find(paid, at + 1), std::string::npos) << "paid once: " << output;
    }
}

// The sample giant slots' display, bet and spin buttons spawned in the level: the bet button stakes its
// price, the spin button spins the three reels, which turn in the running screen to the spin's symbols,
// and the spin pays multiplier x bet to the spinner once when it pays at all.
TEST_F(ProcessTest, TheSampleGiantSlotsSpinTheirReelsForTheBetAndPayTheSpinnerOnce) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && run.AwaitLog("[PlayerAI] Logic pass: ");
    for (const char* part : {"SampleGiantSlots", "SampleGiantSlotsBet", "SampleGiantSlotsSpin"})
        ok = ok && run.Send(std::string("spawnprop ") + part + " 20 6 12\n") && AwaitProp(run, part);
    ok = ok && run.Send("settarget 0 SampleGiantSlotsBet\n");
    const bool bet = ok && SendUntilLogged(run, "useslotmachine 0\n", "[Money] -100 awarded for reason 0: ");
    const std::string resultLine = "[FE] Giant slots: symbols ";
    const bool spun = bet && run.Send("settarget 0 SampleGiantSlotsSpin\n") &&
                      SendUntilLogged(run, "useslotmachine 0\n", resultLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(bet) << output;
    ASSERT_TRUE(spun) << output;
    EXPECT_NE(output.find("[FE] Loaded layout em_huge_SampleGiantSlotsBet.txt ("), std::string::npos) << output;
    const size_t result = output.find(resultLine);
    int32_t symbols[3] = {}, multiplier = -1, stake = 0, payout = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + result,
                          "[FE] Giant slots: symbols %d %d %d, multiplier %d of a bet of %d pays %d", &symbols[0],
                          &symbols[1], &symbols[2], &multiplier, &stake, &payout),
              6)
        << output;
    EXPECT_EQ(stake, 100);
    EXPECT_EQ(payout, multiplier * stake);
    // The spin itself stakes nothing: the one charge is the bet's.
    const size_t charge = output.find("[Money] -100 awarded for reason 0: ");
    EXPECT_EQ(output.find("[Money] -100 awarded", charge + 1), std::string::npos) << output;
    EXPECT_EQ(output.find(resultLine, result + 1), std::string::npos) << "one result: " << output;
    if (payout > 0) {
        const std::string paid = "[Money] " + std::to_string(payout) + " awarded for reason 0: ";
        const size_t at = output.find(paid, result);
        EXPECT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find(paid, at + 1), std::string::npos) << "paid once: " << output;
    }
}

// The sample giant roulette machine's display, bet and start buttons spawned in the level: the start
// button opens the betting, the bet button places a single bet of 500 for its price, the start button
// then spins the wheel, whose ball comes to rest in the running screen on a pocket; the bet settles once
// and pays what the rules give for that pocket.
TEST_F(ProcessTest, TheSampleGiantRouletteTakesABetSpinsItsWheelAndSettlesOnce) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && run.AwaitLog("[PlayerAI] Logic pass: ");
    for (const char* part : {"SampleGiantRoulette", "SampleGiantRouletteBet", "SampleGiantRouletteSpin"})
        ok = ok && run.Send(std::string("spawnprop ") + part + " 20 6 12\n") && AwaitProp(run, part);
    // The start button opens the betting, the bet button bets, the start button (now the spin) spins.
    ok = ok && run.Send("settarget 0 SampleGiantRouletteSpin\n");
    const bool open =
        ok && SendUntilLogged(run, "useslotmachine 0\n", "[FE] Loaded layout em_huge_SampleGiantRouletteSpin.txt (");
    const bool bet = open && run.Send("settarget 0 SampleGiantRouletteBet\n") &&
                     SendUntilLogged(run, "useslotmachine 0\n", "[Money] -500 awarded for reason 0: ");
    const bool spun = bet && run.Send("settarget 0 SampleGiantRouletteSpin\n") &&
                      SendUntilLogged(run, "useslotmachine 0\n", "[FE] Giant roulette: the wheel spins with 1 bets");
    const std::string resultLine = "[FE] Giant roulette: pocket ";
    const bool settled = spun && run.AwaitLog(resultLine) && run.AwaitLog("[FE] Casino stream GambRoulette");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(open) << output;
    ASSERT_TRUE(bet) << output;
    ASSERT_TRUE(spun) << output;
    ASSERT_TRUE(settled) << output;
    const size_t result = output.find(resultLine);
    int32_t pocket = -1, bets = 0, payout = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + result, "[FE] Giant roulette: pocket %d, %d bets, pays %d", &pocket, &bets,
                          &payout),
              3)
        << output;
    EXPECT_GE(pocket, 0);
    EXPECT_LT(pocket, 38);
    EXPECT_EQ(bets, 1);
    // The first category's first target: a win pays the bet times the type's multiplier, a loss nothing.
    EXPECT_EQ(payout, casinorules::RouletteWinnings(pocket, 1, 0, 500)) << output;
    EXPECT_EQ(output.find(resultLine, result + 1), std::string::npos) << "settled once: " << output;
    const size_t charge = output.find("[Money] -500 awarded for reason 0: ");
    EXPECT_EQ(output.find("[Money] -500 awarded", charge + 1), std::string::npos) << "the spin is free: " << output;
    if (payout > 0) {
        const std::string paid = "[Money] " + std::to_string(payout) + " awarded for reason 0: ";
        const size_t at = output.find(paid, result);
        EXPECT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find(paid, at + 1), std::string::npos) << "paid once: " << output;
    }
}

// Player 0 plays the level's sample slot machine ("settarget", "useslotmachine"): the prop takes its
// price, decides the spin and opens its screen from the machine's layout, whose class the screen table
// gives it; the prop's "BeginSpin" starts the three reels, each turn of a reel's looping spin animation
// sends its "EndSpin", and the reels come to rest on the prop's outcome before the prop closes the screen.
TEST_F(ProcessTest, TheSampleSlotMachinesScreenTurnsItsReelsToThePropsOutcome) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && AwaitProp(run, "SampleSlotMachine") && run.Send("settarget 0 SampleSlotMachine\n");
    const std::string begins = "[FE] Slot machine screen of 3 reels: spin begins, win ";
    const bool began = ok && SendUntilLogged(run, "useslotmachine 0\n", begins);
    const bool rest = began && run.AwaitLog("[FE] Slot machine screen of 3 reels: reels at rest");
    const bool closed = rest && run.AwaitLog("[FE] Destroyed screen slot_machine ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(began) << output;
    EXPECT_TRUE(rest) << output;
    EXPECT_TRUE(closed) << output;
    EXPECT_NE(output.find("[FE] Loaded layout em_slot_SampleSlotMachine.txt ("), std::string::npos) << output;
    const size_t charge = output.find("[Money] -100 awarded for reason 0: ");
    ASSERT_NE(charge, std::string::npos) << output;
    // The rest comes before the screen goes: the reels stop within the prop's spin.
    EXPECT_LT(output.find("reels at rest"), output.find("[FE] Destroyed screen slot_machine ")) << output;
}

// Player 0 plays the sample money booth through: after its three-second count-down the mash button is
// tapped ("tapaction", one frame down and one up each, as a pad's button mashed) and the booth pays the
// presses counted in its nine seconds by its table, with its prestige once the payout reaches 700;
// the booth's animation lets the player out ("microgameevent ... ExitGame"). The player then uses the
// sample giant wheel: this machine draws the spin and shares it, the wheel turns frame by frame from
// the shared values and stops on one of its segments, and the booth lets the player go.
TEST_F(ProcessTest, TheSampleMoneyBoothPaysThePressesAndTheSampleGiantWheelStopsOnASegment) {
    cHarnessRun run(*this, 4500);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && EnterPlayFromTheMainMenu(run);
    bool booths = false;
    for (int32_t asks = 0; ok && asks < 100 && !booths; ++asks) {
        booths = HasProp(run, "SampleMoneyBooth") && HasProp(run, "SampleGiantWheel");
        if (!booths) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && booths && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("setplayerpos 0 8 0 4\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle,";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleMoneyBooth\nusebooth 0\n");
    const bool counting = ok && run.AwaitLog("[MoneyBooth] MenuMoneyBooth: count-down of 3 s");
    const bool playing = counting && run.AwaitLog("[MoneyBooth] MenuMoneyBooth: count-down over, 9 s of play");
    ok = playing && run.Send("tapaction 0 50 85\n");
    const bool paid = ok && run.AwaitLog(" presses pay ");
    ok = paid && run.Send("microgameevent 2 ExitGame\n") && run.AwaitLog("[Economy] Microgame 2 left: ShowMissionHud posted");
    // The giant wheel next.
    ok = ok && run.Send("setplayerpos 0 38 0 14\n");
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleGiantWheel\nusebooth 0\n");
    const bool spun = ok && run.AwaitLog("[GiantWheel] GiantWheel spun: top speed ");
    const bool stopped = spun && run.AwaitLog("[GiantWheel] GiantWheel stopped on segment ");
    const bool released = stopped && run.AwaitLog("[Economy] Microgame 9 left: ShowMissionHud posted");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(booths) << output;
    EXPECT_TRUE(counting) << output;
    EXPECT_TRUE(playing) << output;
    EXPECT_TRUE(paid) << output;
    EXPECT_TRUE(spun) << output;
    EXPECT_TRUE(stopped) << output;
    EXPECT_TRUE(released) << output;
    // The payout follows the presses counted, whatever the machine's frame rate let in; the booth
    // counts none before its count-down is over.
    int presses = -1, money = -1;
    const size_t pay = output.find(" presses pay ");
    ASSERT_NE(pay, std::string::npos) << output;
    const size_t line = output.rfind("MenuMoneyBooth: ", pay);
    ASSERT_NE(line, std::string::npos);
    ASSERT_EQ(std::sscanf(output.c_str() + line, "MenuMoneyBooth: %d presses pay %d", &presses, &money), 2) << output;
    RecordProperty("money_booth_presses", presses);
    EXPECT_GT(presses, 0) << output;
    EXPECT_LE(presses, 85) << output;
    EXPECT_EQ(money, MoneyBoothPayout(presses)) << output;
    EXPECT_LT(output.find("count-down over"), pay) << output;
    EXPECT_NE(output.find("[Money] " + std::to_string(money) + " awarded"), std::string::npos) << output;
    const bool prestige = output.find("[MoneyBooth] MenuMoneyBooth: 250 prestige points, once this game") !=
                          std::string::npos;
    EXPECT_EQ(prestige, money >= 700) << output;
    // The wheel's spin comes from this machine's draw, and it stops where its values take it.
    int segment = -1;
    const size_t stop = output.find("[GiantWheel] GiantWheel stopped on segment ");
    ASSERT_NE(stop, std::string::npos);
    ASSERT_EQ(std::sscanf(output.c_str() + stop, "[GiantWheel] GiantWheel stopped on segment %d", &segment), 1);
    RecordProperty("giant_wheel_segment", segment);
    EXPECT_GE(segment, 0);
    EXPECT_LT(segment, 10);
    EXPECT_LT(output.find("[GiantWheel] GiantWheel spun"), stop) << output;
}

// Player 0 plays the sample golf booth: the booth's animations are stood in for by their events
// ("microgameevent 3 ..."), the swings by taps of the mash button. The embedded screen hears each shot
// in order ("SwingingOn", "SwingingOff", "PrintOutShot") and the score after the third ("ButtonOff").
// Then the sample mechanical bull: after its count-down each prompt's button is tapped as it is
// shown; the log shows every prompt, every press the bull judged, and the ride's result. Then the
// sample gyroscope: the rider climbs into its ball and, pushing nothing, loses the first direction.
// Last the sample money toss: the save's first toss pays its points once the throw is over.
TEST_F(ProcessTest, TheSampleGolfBoothBullGyroscopeAndMoneyTossPlayTheirRulesInTheRunningGame) {
    cHarnessRun run(*this, 5500);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && EnterPlayFromTheMainMenu(run);
    bool booths = false;
    for (int32_t asks = 0; ok && asks < 100 && !booths; ++asks) {
        booths = HasProp(run, "SampleGolfBooth") && HasProp(run, "SampleMechanicalBull");
        if (!booths) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && booths && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("setplayerpos 0 44 0 14\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle,";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleGolfBooth\nusebooth 0\n");
    const bool started = ok && run.AwaitLog("[GolfBooth] MenuGolfBooth: three shots at level ");
    // The booth's start reads its pack's layout through the factory into a tree.
    ok = started && run.Send("microgameevent 3 LoadEmbeddedScreen\n") &&
         run.AwaitLog("[FE] Loaded layout mgem_golfbooth.txt (3 widgets)\n") &&
         run.AwaitLog("[FE] Screen MGEMGolfBooth: SetMeter 0");
    // The screen is drawn in the booth's render layer 21, its viewport logged on its first draw.
    const std::string layer = "[FE] Render layer 21: MGEMGolfBooth into viewport ";
    const bool drawn = ok && run.AwaitLog(layer);
    const std::string screen = "[FE] Screen MGEMGolfBooth: ";
    // A one-frame tap can fall on a frame the booth's update does not read (a busy machine's frames are
    // few and long): each press is sent again until the screen shows it.
    const auto shown = [&run](const std::string& text, int32_t times) {
        const std::string log = run.Log();
        int32_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count >= times;
    };
    for (int32_t shot = 1; ok && shot <= 3; ++shot) {
        ok = SendUntil(run, "tapaction 0 50 1\n", [&]() { return shown(screen + "SwingingOn 0", shot); });
        ok = ok && SendUntil(run, "tapaction 0 50 1\n", [&]() { return shown(screen + "SwingingOff ", shot); });
        ok = ok && run.Send("microgameevent 3 TriggerGolfAnim\nmicrogameevent 3 swingcomplete\n") &&
             run.AwaitLog(screen + "PrintOutShot ", shot);
        if (ok && shot < 3) ok = run.Send("microgameevent 3 StartGame\n");
    }
    const bool scored =
        ok && run.AwaitLog(screen + "ButtonOff 0") && run.AwaitLog("[GolfBooth] MenuGolfBooth: grades ");
    // Its end destroys the screen once the draw thread is done: the four resident layouts, the front
    // end flow's PressStart screen and the overlay's empty microgame HUD are left.
    const bool left = scored && run.Send("microgameevent 3 GameComplete\n") &&
                      run.AwaitLog("[FE] Destroyed screen MGEMGolfBooth (6 live)\n") &&
                      run.AwaitLog("[Economy] Microgame 3 left: ShowMissionHud posted");
    // The mechanical bull next.
    ok = left && run.Send("setplayerpos 0 46 0 20\n") && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleMechanicalBull\nusebooth 0\n");
    const bool riding = ok && run.AwaitLog("[MechanicalBull] MenuMechanicalBull: the ride starts");
    // The buttons' actions in the bull's order: A, B, X, Y.
    const int32_t actions[4] = {48, 49, 46, 47};
    int32_t prompts = 0;
    for (int32_t prompt = 1; riding && prompt <= 10; ++prompt) {
        // The bull's lines so far are its start, the ride's start and one a prompt: the next one is the
        // next prompt or the ride's result.
        if (!run.AwaitLog("[MechanicalBull] ", 2 + prompt)) break;
        const std::string shown = "[MechanicalBull] Prompt " + std::to_string(prompt) + ": button ";
        const std::string log = run.Log();
        const size_t at = log.find(shown);
        if (at == std::string::npos) break;
        ++prompts;
        const int32_t button = log[at + shown.size()] - '0';
        if (button >= 0 && button < 4) run.Send("tapaction 0 " + std::to_string(actions[button]) + " 1\n");
    }
    // Its start, the ride's start, then the result.
    const bool result = riding && run.AwaitLog("[MechanicalBull] MenuMechanicalBull: ", 3);
    const bool ended = result && run.Send("microgameevent 1 EndGame\n") &&
                       run.AwaitLog("[Economy] Microgame 1 left: ShowMissionHud posted");
    // The gyroscope last: the rider climbs into the sample ball and, with the stick left alone, the
    // first direction's checking span loses the ride; the cage's animation end lets the rider out.
    ok = ended && run.Send("setplayerpos 0 47 0 14\n") && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleGyroscope\nusebooth 0\n");
    const bool inBall =
        ok && run.AwaitLog("[Gyroscope] Level ") && run.AwaitLog("[Gyroscope] The rider is in the ball");
    const bool spun = inBall && run.AwaitLog("[Gyroscope] Lost after 0 directions");
    const bool out = spun && run.Send("microgameevent 7 AnimEnd\n") &&
                     run.AwaitLog("[Economy] Microgame 7 left: ShowMissionHud posted");
    // The money toss: the first toss of the save pays 50 points once its throw is over.
    ok = out && run.Send("setplayerpos 0 50 0 14\n") && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleMoneyToss\nusebooth 0\n");
    const bool tossed = ok && run.AwaitLog("[MoneyToss] Toss 1: 50 prestige points") &&
                        run.Send("microgameevent 8 EndOfThrow\n") &&
                        run.AwaitLog("[Economy] Microgame 8 left: ShowMissionHud posted");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(booths) << output;
    EXPECT_TRUE(started) << output;
    EXPECT_TRUE(drawn) << output;
    // Once, with the layers' 45 degree projection (0.5625 of 1/tan(pi/8) across, 1/tan(pi/8) up).
    const size_t drawnAt = output.find(layer);
    ASSERT_NE(drawnAt, std::string::npos) << output;
    EXPECT_EQ(output.find(layer, drawnAt + 1), std::string::npos) << output;
    int32_t viewport = 0;
    float across = 0.0f, up = 0.0f, depth = 0.0f, offset = 0.0f;
    ASSERT_EQ(std::sscanf(output.c_str() + drawnAt + layer.size(), "%d, projection %f %f %f %f", &viewport, &across,
                          &up, &depth, &offset),
              5)
        << output.substr(drawnAt, 200);
    RecordProperty("golf_layer_viewport", viewport);
    EXPECT_NEAR(up, 2.4142f, 1e-3f);
    EXPECT_NEAR(across, 0.5625f * 2.4142f, 1e-3f);
    EXPECT_NEAR(depth, 1.0000334f, 1e-6f);
    EXPECT_NEAR(offset, -0.10000333f, 1e-6f);
    EXPECT_TRUE(scored) << output;
    EXPECT_TRUE(left) << output;
    EXPECT_TRUE(riding) << output;
    EXPECT_GE(prompts, 1) << output;
    EXPECT_TRUE(result) << output;
    EXPECT_TRUE(ended) << output;
    EXPECT_TRUE(inBall) << output;
    EXPECT_TRUE(spun) << output;
    EXPECT_TRUE(out) << output;
    EXPECT_TRUE(tossed) << output;
    const bool won = output.find("[MechanicalBull] MenuMechanicalBull: won with ") != std::string::npos;
    EXPECT_NE(won, output.find("[MechanicalBull] MenuMechanicalBull: thrown off after ") != std::string::npos)
        << output;
    // The screen's messages of the three shots come in their order, the score after them.
    size_t from = output.find(screen + "SetMeter 0");
    for (const char* message : {"SwingingOn", "SwingingOff", "PrintOutShot", "SwingingOn", "SwingingOff",
                                "PrintOutShot", "SwingingOn", "SwingingOff", "PrintOutShot", "ButtonOff"}) {
        ASSERT_NE(from, std::string::npos) << message << "\n" << output;
        from = output.find(screen + message, from);
    }
    ASSERT_NE(from, std::string::npos) << output;
    EXPECT_NE(output.find("[FE] Unloading bigfile data/frontend/golfbooth.big ("), std::string::npos) << output;
    // The right button is tapped at each prompt: every press the bull judged in time was right.
    EXPECT_EQ(output.find("correct:false"), std::string::npos) << output;
    EXPECT_LT(output.find("[MechanicalBull] MenuMechanicalBull: the ride starts"),
              output.find("[MechanicalBull] Prompt 1: button "))
        << output;
}

// The sample standee: the camera goes to the standee view on its animation's event, the player's
// reward pays the first visit of "Standee" and the game ends after it. Then the sample fitness bike:
// pedalling at the top rate long enough pays the bike's award, and the dismount button ends the ride.
TEST_F(ProcessTest, TheSampleStandeeAndFitnessBikePayTheirAwardsInTheRunningGame) {
    cHarnessRun run(*this, 5500);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n") && EnterPlayFromTheMainMenu(run);
    bool booths = false;
    for (int32_t asks = 0; ok && asks < 100 && !booths; ++asks) {
        booths = HasProp(run, "Standee");
        if (!booths) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && booths && run.AwaitLog("[PlayerAI] Logic pass: ");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle,";
    ok = ok && run.Send("setplayerpos 0 53 0 14\n") && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 Standee\nusebooth 0\n") && run.AwaitLog("[Economy] Microgame 11 started at ");
    const bool camera = ok && run.Send("microgameevent 11 change_camera\n") && run.AwaitLog("[Standee] Camera mode 38");
    const bool paid = camera && run.AwaitLog("[CLOTHING] The standee Standee awards 1000 prestige points");
    const bool left = paid && run.AwaitLog("[Economy] Microgame 11 left: ");
    ok = left && run.Send("setplayerpos 0 56 0 14\n") && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 fitness_bike_01\nusebooth 0\n") &&
         run.AwaitLog("[Economy] Microgame 12 started at ") && run.Send("microgameevent 12 mount_anim_end\n");
    // The pedal mashed, one frame down and one up: far more than three presses a second.
    const bool pedalled = ok && run.Send("tapaction 0 75 1000\n") &&
                          run.AwaitLog("[FitnessBike] fitness_bike_01 awards 1000 prestige points");
    const bool dismounted = pedalled &&
                            SendUntilLogged(run, "tapaction 0 76 1\n", "[FitnessBike] fitness_bike_01 dismounts") &&
                            run.Send("microgameevent 12 dismount_anim_end\n") &&
                            run.AwaitLog("[Economy] Microgame 12 left: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(booths) << output;
    EXPECT_TRUE(camera) << output;
    EXPECT_TRUE(paid) << output;
    EXPECT_TRUE(left) << output;
    EXPECT_TRUE(pedalled) << output;
    EXPECT_TRUE(dismounted) << output;
    EXPECT_LT(output.find("[CLOTHING] The standee Standee awards"), output.find("[Economy] Microgame 11 left: "))
        << output;
}

// ---- The combo station logic in the running sample level ----

// Player 0 on the ground beside the sample workbench, with it as the interaction target and the use
// action held ("setplayerpos", "settarget", "pressaction"): the combo station logic (id 8), asked before
// the on-foot logic, takes the player's frame and turns the player to the bench before anything else
// (read back through "getplayercommand"). The sample's casual idle lies in the state set whose actors
// the shared turn step always turns, so the run goes no further than the turn; the reservation and the
// combining that follow it are the unit tests'.
TEST_F(ProcessTest, TheComboStationLogicTakesThePlayersFrameAtTheSampleWorkbench) {
    cHarnessRun run(*this, 1500);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool bench = false;
    for (int32_t asks = 0; ok && asks < 100 && !bench; ++asks) {
        bench = HasProp(run, "SampleWorkbench");
        if (!bench) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && bench && run.AwaitLog("[PlayerAI] Logic pass: ");
    // On the ground first: a falling player may use no station.
    ok = ok && run.Send("setplayerpos 0 26 0 26\n");
    const std::string standing = "[PlayerAI] Player 0 command: logic 7, goal idle,";
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", standing);
    ok = ok && run.Send("settarget 0 SampleWorkbench\npressaction 0 3\n");
    const std::string turning = "[PlayerAI] Player 0 command: logic 8, goal spin,";
    const bool station = ok && SendUntilLogged(run, "getplayercommand 0\n", turning);
    ok = ok && run.Send("pressaction 0 3 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(bench) << output;
    EXPECT_TRUE(ok) << output;
    EXPECT_TRUE(station) << output;
    EXPECT_LT(output.find(standing), output.find(turning)) << output;
    EXPECT_NE(output.find("[PlayerAI] Player 0 targets MenuWorkbench"), std::string::npos) << output;
}

// ---- The interaction prompt in the running sample level ----

// With the sample van made player 0's interaction target ("settarget"), the prompt step of the player
// AI's frame shows the enter text from the string table, at value 1 with both flags clear (read back
// through "getprompt"); the sample vending machine then shows the use text with its name put in (the
// sample items carry no display name, so the name is the table's blank).
TEST_F(ProcessTest, ThePromptShowsTheEnterTextForTheTargetedSampleVan) {
    cHarnessRun run(*this, 1500);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool van = false;
    for (int32_t asks = 0; ok && asks < 100 && !van; ++asks) {
        van = HasProp(run, "SampleVan");
        if (!van) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Once the level is ready and the logics drive the players (the level start clears the target).
    ok = ok && van && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("settarget 0 SampleVan\n");
    const std::string prompt = "[PlayerAI] Prompt: \"Enter vehicle\", value 1.00, too far 0, grappled 0\n";
    const bool shown = ok && SendUntilLogged(run, "getprompt\n", prompt);
    ok = shown && run.Send("settarget 0 SampleVendingMachine\n");
    const std::string use = "[PlayerAI] Prompt: \"Use  \", value 1.00, too far 0, grappled 0\n";
    const bool used = ok && SendUntilLogged(run, "getprompt\n", use);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(van) << output;
    EXPECT_TRUE(shown) << output;
    EXPECT_TRUE(used) << output;
}

// A sample zombie kept in front of the automated zombie killer (mode 2) is struck bare-handed: the
// local player's command comes from logic 3 as an attack goal, one frame in each 0.55 s at most.
TEST_F(ProcessTest, TheAutomatedZombieKillerStrikesASampleZombie) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr;
    const bool killing = started && run.Send("auto_vardo setstate 2\n") &&
                         run.AwaitLog("AutoVardo: playing in mode 2 (ZOMBIE KILLER)");
    bool attacked = false;
    for (int32_t asks = 0; killing && asks < 300 && !attacked; ++asks) {
        // A sample zombie is kept within reach, in front of the player.
        if (asks % 10 == 0 && !run.Send("setactivezombiepos 0 0.3 0.023 0.5\n")) break;
        if (!run.Send("getplayercommand 0\n")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The attack command lasts one frame, which a poll can miss on a busy machine; the attack frame
        // of the swing it starts, or the blow landing on the zombie, after the mode switch shows it too.
        const std::string log = run.Log();
        const size_t switched = log.find("AutoVardo: playing in mode 2 (ZOMBIE KILLER)");
        attacked = log.find("[PlayerAI] Player 0 command: logic 3, goal attack,") != std::string::npos ||
                   (switched != std::string::npos &&
                    (log.find(" takes damage: ", switched) != std::string::npos ||
                     log.find("[COMBAT] Attack frame of a player: ", switched) != std::string::npos));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(killing) << output;
    EXPECT_TRUE(attacked) << output;
}

// ---- The automated game-show player in the running sample level ----

// The sample level has no arena minigame: with "enable_kxr_soak_test" off the game-show player's own
// update never runs; once the switch is on ("setparam") it runs every frame of the player AI's update,
// seeing no minigame (11), and the player's frame stays the on-foot logic's (the game-show player is
// asked first only while a game-show minigame is current). Read back through "getplayerlogics".
TEST_F(ProcessTest, TheGameShowPlayersUpdateRunsInTheSampleLevelOnceItsSwitchIsOn) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[PlayerAI] Logic pass: ") && run.Connect() && run.Send("connect\n");
    const std::string off = "[PlayerAI] Game-show player: updates 0, minigame 11\n";
    const bool idle = ok && SendUntilLogged(run, "getplayerlogics\n", off);
    ok = idle && run.Send("setparam enable_kxr_soak_test true\n");
    // The last count the log shows, -1 before any.
    auto lastUpdates = [&run](int32_t* minigame) {
        const std::string log = run.Log();
        const std::string label = "[PlayerAI] Game-show player: updates ";
        const size_t at = log.rfind(label);
        int32_t updates = -1;
        if (at == std::string::npos ||
            std::sscanf(log.c_str() + at + label.size(), "%d, minigame %d", &updates, minigame) != 2)
            return -1;
        return updates;
    };
    int32_t minigame = -1;
    const bool updating = ok && SendUntil(run, "getplayerlogics\n", [&]() { return lastUpdates(&minigame) > 0; });
    const bool onFoot = updating && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7,");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(idle) << output;
    ASSERT_TRUE(updating) << output;
    EXPECT_EQ(minigame, 11) << output;
    EXPECT_TRUE(onFoot) << output;
}

// In the sample level the automated player starts as the mission master (mode 4, the default), whose
// walk is the mission follower's point: the sample keeps no mission, so the follower gives none and
// the hero stands (logic 3, goal idle), also after "set_mission" names a mission the mission manager
// does not keep. The explorer (mode 3) runs, and back in mode 4 the follower stands the hero again.
// The sample file's missions of module 0 are made with the game scene; within a few frames the one that
// starts at once starts, and its start trigger's plain action and then that action's two actions are
// performed in order; the automated player's "set_mission" finds it among the manager's missions.
TEST_F(ProcessTest, TheSampleMissionStartsAndPerformsItsActionsInOrder) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[MISSION] Missions loaded: 19 missions of module 0 from 20 definitions") &&
              run.AwaitLog("[EXECUTE] SampleFirstStepB\n") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const bool named =
        ok && AwaitNamedReply(run, "auto_vardo set_mission SampleFirstMission\n", "auto_vardo", &replies) != nullptr &&
        run.AwaitLog("AutoVardo: set_mission SampleFirstMission: the mission manager's mission");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    EXPECT_TRUE(named) << replies << output;
    const size_t started = output.find("[MISSION] Mission SampleFirstMission started");
    const size_t steps = output.find("[EXECUTE] SampleFirstSteps\n");
    const size_t first = output.find("[EXECUTE] SampleFirstStepA\n");
    const size_t second = output.find("[EXECUTE] SampleFirstStepB\n");
    ASSERT_NE(started, std::string::npos) << output;
    EXPECT_LT(started, steps) << output;
    EXPECT_LT(steps, first) << output;
    EXPECT_LT(first, second) << output;
    EXPECT_EQ(output.find("[EXECUTE] SampleFirstStepA\n", first + 1), std::string::npos) << "performed once";
    EXPECT_EQ(output.find("Mission SampleLaterMission started"), std::string::npos) << "the third day's waits";
}

// The sample survivor's mission, called by its event, spawns the survivor by the camera's room and
// gives it its conversation; its scripted action walks it to the point beside it, and on arrival the
// action's step is performed, once, after the spawn.
TEST_F(ProcessTest, TheSampleMissionSpawnsTheSurvivorAndWalksItToItsPoint) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[MISSION] Mission SampleSurvivorMission started") && run.Connect() &&
              run.Send("connect\nmissionevent SampleSurvivorCall\n") &&
              run.AwaitLog("[EXECUTE] SampleSurvivorArrived\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    const size_t spawned = output.find("[MISSION] SpawnNPC SampleSurvivorSpawn: SampleSurvivor spawned at 0.00 1.00 4.00\n");
    const size_t walk = output.find("[EXECUTE] SampleSurvivorWalk\n");
    const size_t reached = output.find("[MISSION] SampleSurvivor reached the goto point of SampleSurvivorWalk\n");
    const size_t arrived = output.find("[EXECUTE] SampleSurvivorArrived\n");
    ASSERT_NE(spawned, std::string::npos) << output;
    EXPECT_LT(spawned, walk) << output;
    EXPECT_LT(walk, reached) << output;
    EXPECT_LT(reached, arrived) << output;
    EXPECT_EQ(output.find("[EXECUTE] SampleSurvivorArrived\n", arrived + 1), std::string::npos) << "once";
    // The spawn runs its children without its conversation.
    EXPECT_EQ(output.find("[EXECUTE] SampleSurvivorLine\n"), std::string::npos) << output;
}

// The player talks to the sample survivor once its mission has brought it in: the host runs the
// conversation node the survivor has reached, and its two lines play with their subtitles in order
// before the conversation ends.
TEST_F(ProcessTest, TalkingToTheSampleSurvivorPlaysItsTwoLinesInOrder) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[MISSION] Mission SampleSurvivorMission started") && run.Connect() &&
              run.Send("connect\nmissionevent SampleSurvivorCall\n") &&
              run.AwaitLog("[MISSION] SpawnNPC SampleSurvivorSpawn: SampleSurvivor spawned") &&
              run.Send("talknpc SampleSurvivor\n") && run.AwaitLog("[DIALOGUE] Conversation SampleSurvivorLine ended\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    const size_t talks = output.find("[DIALOGUE] Player 0 talks: SampleSurvivorLine\n");
    const size_t played = output.find("[EXECUTE] SampleSurvivorLine\n");
    const size_t first = output.find("[DIALOGUE] Subtitle 81901,");
    const size_t second = output.find("[DIALOGUE] Subtitle 81902,");
    const size_t ended = output.find("[DIALOGUE] Conversation SampleSurvivorLine ended\n");
    ASSERT_NE(talks, std::string::npos) << output;
    EXPECT_NE(output.find("[DIALOGUE] Talk to SampleSurvivor sent: 1\n"), std::string::npos) << output;
    EXPECT_LT(talks, played) << output;
    EXPECT_LT(played, first) << output;
    EXPECT_LT(first, second) << output;
    EXPECT_LT(second, ended) << output;
    EXPECT_EQ(output.find("[DIALOGUE] Subtitle 81901,", first + 1), std::string::npos) << "each line once";
}

// The sample survivor mission's radio call, put on the radio by its event, rings on the high level
// once the radio has been quiet for five seconds.
TEST_F(ProcessTest, TheSampleMissionsRadioCallRings) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[MISSION] Mission SampleSurvivorMission started") && run.Connect() &&
              run.Send("connect\nmissionevent SampleRadioCall\n") &&
              run.AwaitLog("[RADIO] Call SampleRadioCall rings on level 2\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok) << output;
    const size_t queued = output.find("[RADIO] Call SampleRadioCall queued on level 2\n");
    ASSERT_NE(queued, std::string::npos) << output;
    EXPECT_LT(queued, output.find("[RADIO] Call SampleRadioCall rings on level 2\n")) << output;
}

// The sample's guide mission (type 15, no story mission running) points the arrow at its goal on the
// room's floor: the goal is in this level, the path finder finds its way over the level's mesh (its
// grid turns, so the arrow aims along the way rather than completing) and the arrow shows, drawn in the
// main view, each draw adding its node to the frame, on the null device and on the GL device.
class GuideArrowProcessTest : public ProcessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GuideArrowProcessTest, TheSampleGuideMissionShowsTheArrowDrawnInTheMainView) {
    const bool gl = GetParam();
    cHarnessRun run(*this, 900, cHarnessRun::eEnd::AtFinish, gl ? "env GALLIUM_DRIVER=llvmpipe" : "",
                    gl ? "--graphics=gl" : "");
    bool ok = run.AwaitLog("[MISSION] Mission SampleGuideMission started") && run.AwaitLog(LEVEL_ZOMBIES_LINE) &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    std::string replies;
    std::string reply;
    static constexpr const char* SHOWN = "GAS_LEVELGOAL_VALID,1,guide arrow is visible,";
    // The arrow settles within a few frames of the mission's start; each reply is one frame's answer.
    for (int32_t tries = 0; ok && tries < 40; ++tries) {
        const char* values = AwaitNamedReply(run, "getguidearrow\n", "guidearrow", &replies);
        if (values == nullptr) break;
        reply.assign(values, std::strcspn(values, "\n"));
        if (reply.rfind(SHOWN, 0) == 0 && reply.find(",0,") == std::string::npos) break;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const char* ci = std::getenv("CI");
    if (gl && output.find("OpenGL could not start") != std::string::npos && !(ci && std::strcmp(ci, "true") == 0))
        GTEST_SKIP() << "no OpenGL context here; the guide arrow's GL draw is not tested";
    ASSERT_EQ(reply.rfind(SHOWN, 0), 0u) << reply << "\n" << output;
    int32_t draws = 0, nodes = 0;
    ASSERT_EQ(std::sscanf(reply.c_str() + reply.rfind("visible,") + 8, "%d,%d", &draws, &nodes), 2) << reply;
    EXPECT_GT(draws, 0) << reply;
    EXPECT_EQ(nodes, draws) << "one node a draw: " << reply;
}

INSTANTIATE_TEST_SUITE_P(Devices, GuideArrowProcessTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Gl" : "Null"; });

// The sample's first mission waits for nothing: it starts, succeeds in its first update and ends,
// while the watch mission stays active until its end a day later. The test interpreter was told of
// every start and stop and answers "getmissions" with them. Saved into a slot of a save payload (the
// AI save order through the game data), forgotten and read back, every mission keeps its state.
TEST_F(ProcessTest, TheSampleMissionStartsAndSucceedsAndASaveKeepsTheMissionsStates) {
    cHarnessRun run(*this, 20000);
    const bool ended =
        run.AwaitLog("[MISSION] Mission SampleFirstMission ended in state 2") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const char* reported = ended ? AwaitNamedReply(run, "getmissions\n", "missions", &replies) : nullptr;
    const std::string missions = reported != nullptr ? std::string(reported, std::strcspn(reported, "\n")) : "";
    const bool saved = ended && run.Send("missionsave\n") && run.AwaitLog("[MISSION] Save of slot 0:");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ended) << output;
    const size_t started = output.find("[MISSION] Mission SampleFirstMission started");
    const size_t succeeded = output.find("[MISSION] Mission SampleFirstMission succeeded");
    const size_t stopped = output.find("[MISSION] Mission SampleFirstMission ended in state 2");
    ASSERT_NE(started, std::string::npos) << output;
    EXPECT_LT(started, succeeded) << output;
    EXPECT_LT(succeeded, stopped) << output;
    EXPECT_EQ(output.find("SampleFirstMission already"), std::string::npos) << "one result";
    EXPECT_NE(output.find("[MISSION] Mission SampleWatchMission started"), std::string::npos) << output;
    EXPECT_EQ(output.find("Mission SampleWatchMission ended"), std::string::npos) << output;
    for (const char* report : {"mission_started:SampleFirstMission", "mission_stopped:SampleFirstMission:1",
                               "mission_started:SampleWatchMission"})
        EXPECT_NE(missions.find(report), std::string::npos) << report << "\n" << replies;
    EXPECT_EQ(missions.find("mission_stopped:SampleWatchMission"), std::string::npos) << replies;
    ASSERT_TRUE(saved) << output;
    EXPECT_NE(output.find("[MISSION] Save of slot 0: written 1, read back 1, states kept 1: "
                          "SampleMenuMission 2, SampleFirstMission 2, SampleWatchMission 1, SampleLaterMission 0, "
                          "SampleReachMission 1, SampleEventMission 1"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Mission SampleWatchMission started", output.find("[MISSION] Save of slot 0:")),
              std::string::npos)
        << "the active mission is not started again after the load";
}

// The sample's first mission pays its prestige reward when it succeeds: the progress record reaches
// the second level on the way, which the log shows before the reward, and the harness reads the level
// and the points back.
TEST_F(ProcessTest, TheSampleMissionsSuccessPaysItsPrestigeRewardAndLevelsThePlayerUp) {
    cHarnessRun run(*this, 20000);
    const bool paid =
        run.AwaitLog("[PRESTIGE] Mission reward of 20000 prestige points") && run.Connect() && run.Send("connect\n");
    std::string replies;
    const char* values = paid ? AwaitNamedReply(run, "getprestige\n", "prestige", &replies) : nullptr;
    int32_t level = -1, points = -1, total = -1, bars = -1;
    const bool read = values != nullptr && std::sscanf(values, "%d,%d,%d,%d", &level, &points, &total, &bars) == 4;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(paid) << output;
    ASSERT_TRUE(read) << replies;
    const size_t levelUp = output.find("[PRESTIGE] Level 2 reached at 20000 prestige points");
    ASSERT_NE(levelUp, std::string::npos) << output;
    EXPECT_LT(levelUp, output.find("[PRESTIGE] Mission reward of 20000 prestige points: 20000 now, level 2")) << output;
    EXPECT_EQ(output.find("[PRESTIGE] Level 3"), std::string::npos) << "20000 points reach the second level only";
    EXPECT_EQ(level, 2);
    EXPECT_GE(points, 20000);
    EXPECT_GE(total, points);
    EXPECT_GE(bars, 4);
}

// The sample's watch mission, once the main-menu level is ready, makes its trigger volume in the
// environment manager; the player, put south of it and walked north with the move stick
// ("playerstick"), walks in and the trigger fires once and runs its step on its own. The mission's timer
// fires twice, a second apart, and then no more.
TEST_F(ProcessTest, TheSampleMissionsTriggerVolumeFiresOnceWhenThePlayerWalksInAndItsTimerTwice) {
    cHarnessRun run(*this, 20000);
    const std::string fired = "[MISSION] Trigger SampleWatchVolume fired for player 0";
    bool ok = run.AwaitLog("[EXECUTE] SampleWatchVolume\n") && run.AwaitLog(LEVEL_ZOMBIES_LINE) &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\nsetplayerpos 0 20 0 9\n") &&
              run.AwaitLog("[MISSION] Timer SampleWatchTimer fired (2 of 2)");
    ok = ok && run.Send("playerstick 0 0 1 1\n") && run.AwaitLog(fired) && run.AwaitLog("[EXECUTE] SampleVolumeStep\n");
    // On through the volume and out of its far side: no second firing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ok = ok && run.Send("playerstick 0 0 0 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const auto count = [&output](const std::string& text) {
        int32_t found = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count(fired), 1) << output;
    EXPECT_EQ(count("[EXECUTE] SampleVolumeStep\n"), 1) << output;
    EXPECT_EQ(count("[EXECUTE] SampleTimerStep\n"), 2) << output;
    EXPECT_EQ(count("[MISSION] Timer SampleWatchTimer fired"), 2) << output;
    EXPECT_LT(output.find("[EXECUTE] SampleWatchVolume\n"), output.find(fired)) << "made before it fired";
    EXPECT_LT(output.find("[PlayerAI] Player 0 move stick held at 0.00 1.00"), output.find(fired))
        << "the walk, not the placing, took the player in";
    EXPECT_EQ(output.find("NOT inside a cMissionOnLevelReady"), std::string::npos) << output;
}

// The sample's objective missions: the event mission succeeds when the test interpreter sends its
// mission event, through the one mission-event path; the reach mission succeeds once the automated
// player, told to follow it ("auto_vardo set_mission") and put on the room's floor short of the
// waypoint, has walked there. The interpreter hears both stop as succeeded.
TEST_F(ProcessTest, TheSampleObjectiveMissionsSucceedByAnEventAndByTheFollowersWalk) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog("[MISSION] Mission SampleReachMission started") && run.AwaitLog(LEVEL_ZOMBIES_LINE) &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const bool signalled = ok && run.Send("missionevent SampleObjectiveSignal\n") &&
                           run.AwaitLog("[MISSION] Event SampleObjectiveSignal sent: taken 1") &&
                           run.AwaitLog("[MISSION] Mission SampleEventMission ended in state 2");
    std::string replies;
    // Put on the room's floor seven metres short of the waypoint, away from the zombies outside, before
    // the follower takes the mission: its path is planned from where the player stands then (placed
    // after, on a busy machine the plan could start from the old place and never get there).
    const bool following =
        signalled && run.Send("setplayerpos 0 6 0 -7\n") &&
        AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr &&
        AwaitNamedReply(run, "auto_vardo set_mission SampleReachMission\n", "auto_vardo", &replies) != nullptr &&
        run.AwaitLog("AutoVardo: set_mission SampleReachMission: the mission manager's mission");
    const bool reached = following && run.AwaitLog("[MISSION] Mission SampleReachMission ended in state 2");
    const char* reported = reached ? AwaitNamedReply(run, "getmissions\n", "missions", &replies) : nullptr;
    const std::string missions = reported != nullptr ? std::string(reported, std::strcspn(reported, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(signalled) << output;
    ASSERT_TRUE(following) << replies << output;
    ASSERT_TRUE(reached) << output;
    const size_t event = output.find("[MISSION] Objective SampleEventSignal of SampleEventMission succeeded");
    // Taken and handled within the send, its step run as it succeeds.
    EXPECT_LT(event, output.find("[MISSION] Event SampleObjectiveSignal sent")) << output;
    EXPECT_LT(event, output.find("[EXECUTE] SampleEventStep\n")) << output;
    const size_t named = output.find("AutoVardo: set_mission SampleReachMission");
    const size_t there = output.find("[MISSION] Objective SampleReachFloor of SampleReachMission succeeded");
    EXPECT_LT(named, there) << "reached by the walk, after the follower took the mission";
    EXPECT_LT(there, output.find("[MISSION] Mission SampleReachMission succeeded")) << output;
    EXPECT_NE(output.find("[EXECUTE] SampleReachStep\n"), std::string::npos) << output;
    for (const char* report : {"mission_stopped:SampleEventMission:1", "mission_stopped:SampleReachMission:1"})
        EXPECT_NE(missions.find(report), std::string::npos) << report << "\n" << replies;
}

// The sample story's steps, in the order its log gives them; the name says which is missing.
const char* const SAMPLE_STORY_STEPS[] = {
    "[MISSION] Mission StoryFindSurvivor started (type 1)",               // mission taken
    "[MISSION] SpawnNPC StorySurvivorSpawn: StorySurvivor spawned at 1.00 0.00 5.00",
    "[MISSION] Trigger StorySurvivorMeeting fired for player 0",          // walked up to him
    "[DIALOGUE] Conversation StorySurvivorAsks ended",                    // his plea
    "[MISSION] Objective StorySurvivorJoins of StoryFindSurvivor succeeded",  // survivor joined
    "[MISSION] Mission StoryFindSurvivor succeeded",
    "[MISSION] Mission TheFacts succeeded",
    "[MISSION] Mission StoryShelter started (type 1)",
    "[MISSION] Trigger StoryShelterDoor fired for player 0",             // at the safe house's door
    "[MISSION] Players placed at the start marker Start",                // in the safe house
    "[MISSION] Objective StorySurvivorRescued of StoryShelter succeeded",  // survivor delivered
    "Rescue Sequence is done",
    "[MISSION] Trigger StoryShelterWayBack fired for player 0",          // walked to the way back
    "[MISSION] Mission StoryShelter succeeded",                          // back on the first level
    "[MISSION] Mission StoryChefBattle started (type 1)",
    "[MISSION] Trigger StoryChefBattleVolume fired for player 0",   // in his volume
    "[BATTLE] Battle 0 (Bastien) started, by a mission",             // battle started
    "[BATTLE] Battle 0 boss 0 registered: boss_chef, kind 0",
    "[BATTLE] Battle 0 ready",
    "[MISSION] StoryChefIntro: cinematic sample_chef_intro",         // his intro
    "[BATTLE] Battle 0 complete: status 0, player 0",                // boss beaten
    "[MISSION] Objective StoryChefBeaten of StoryChefBattle succeeded",
    "[MISSION] Mission Overtime started (type 2)",
    "[MISSION] Mission Overtime succeeded",
};

// How often the part is in the text.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The first of the steps that is missing from the output, or at its place out of order; none: empty.
std::string MissingStoryStep(const std::string& output) {
    size_t at = 0;
    for (const char* step : SAMPLE_STORY_STEPS) {
        const size_t found = output.find(step, at);
        if (found == std::string::npos) return step;
        at = found;
    }
    return std::string();
}

// The sample story's chain without the automated player: once the story clock has moved ("setgameclock
// 60"; outside the story game the clock stands and the story waits) its first story mission brings the
// survivor in at its objective's waypoint and the guide arrow takes the mission's goal; the player put
// beside him walks into his plea, he joins the party, and the story missions after him follow in order:
// put at the safe house's door the player takes him there, its start delivers him (his record rescued,
// the party empty), and once the way back has opened the player put there comes back; put in the chef's
// volume the player opens his battle, which the chef's death wins, and the last story mission succeeds.
TEST_F(ProcessTest, TheSampleStorysSurvivorJoinsAndTheStoryMissionsFollowInOrder) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    const bool early = ok && run.Log().find("Mission StoryFindSurvivor started") == std::string::npos;
    const bool started = early && run.Send("setgameclock 60\n") &&
                         run.AwaitLog("[MISSION] SpawnNPC StorySurvivorSpawn: StorySurvivor spawned");
    // The arrow leaves its invalid state once it has the story mission's goal.
    const size_t spawned = started ? run.Log().find("StorySurvivor spawned at") : std::string::npos;
    const auto guided = [&run, spawned] {
        const std::string log = run.Log();
        return log.find("[GUIDE] Guide arrow: GAS_LEVELGOAL_VALID", spawned) != std::string::npos ||
               log.find("[GUIDE] Guide arrow: GAS_PATH_COMPLETE", spawned) != std::string::npos;
    };
    const bool arrow = started && SendUntil(run, "getguidearrow\n", guided);
    std::string replies;
    const bool met = arrow && run.Send("setplayerpos 0 1 0 3\n") && run.AwaitLog("[MISSION] Mission StoryShelter started");
    const char* party = met ? AwaitNamedReply(run, "getparty\n", "party", &replies) : nullptr;
    const std::string joined = party != nullptr ? std::string(party, std::strcspn(party, "\n")) : "";
    // At the door the level changes with him in the party; the safe house's start delivers him, and
    // the way back opens once his rescue sequence is over.
    const bool delivered =
        met && run.Send("setplayerpos 0 6 0 -4\n") &&
        run.AwaitLog("[MISSION] Objective StorySurvivorRescued of StoryShelter succeeded") &&
        SendUntilLogged(run, "getsurvivorrecord StorySurvivor\n", "[SAFEHOUSE] StorySurvivor: record 2 of 3, name id ") &&
        run.AwaitLog("[MISSION] Timer StoryShelterRescueOver fired");
    const char* left = delivered ? AwaitNamedReply(run, "getparty\n", "party", &replies) : nullptr;
    const std::string emptied = left != nullptr ? std::string(left, std::strcspn(left, "\n")) : "";
    const bool back = delivered && run.Send("setplayerpos 0 -6 0 -4\n") &&
                      run.AwaitLog("[MISSION] Mission StoryChefBattle started");
    // Put in the chef's volume, the player opens his battle; the chef killed, the battle is won.
    const bool fought = back && run.AwaitLog("[MISSION] SpawnNPC StoryChefSpawn: boss_chef spawned") &&
                        run.Send("setplayerpos 0 -1 0 5\n") && run.AwaitLog("[BATTLE] Battle 0 ready") &&
                        run.Send("killnpc boss_chef\n") && run.AwaitLog("[MISSION] Mission Overtime succeeded");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the story waits for its clock\n" << output;
    ASSERT_TRUE(arrow) << "the guide arrow follows the story mission\n" << output;
    EXPECT_EQ(MissingStoryStep(output), "") << output;
    EXPECT_EQ(joined.compare(0, 16, "1,StorySurvivor,"), 0) << replies;
    ASSERT_TRUE(delivered) << output;
    // Taken in by the safe house: rescued (state 5), and no longer in the party.
    EXPECT_NE(output.find("[SAFEHOUSE] StorySurvivor: record 2 of 3, name id 60003, state 5,"), std::string::npos)
        << output;
    EXPECT_EQ(emptied, "0") << replies;
    ASSERT_TRUE(fought) << output;
}

// The sample story played by the automated player alone. Taken into play and, once the story's first
// mission has started with the clock, handed the hero, with no command after: the mission follower
// walks to the survivor the first story mission points to, he pleads and joins the party; standing by
// him the hero is in the chef's volume, which opens his battle; the automated player, which fights zombies only, wins
// a battle that has run for 3 s by its nudge. The story missions after him succeed, and the story clock
// chooses and starts its ending, that of a succeeded "Overtime", within the run's frames. A step that
// does not come is named. The step of the story not in the sample yet (the booth) is not asked for. The
// reach the run tells at shutdown counts what its log shows, the survivor's delivery among it.
TEST_F(ProcessTest, TheAutomatedPlayerPlaysTheSampleStoryToItsEnding) {
    cHarnessRun run(*this, 20000);
    std::string replies;
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\nchangeflow cGameplayFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog(SAMPLE_STORY_STEPS[0]) &&
              AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr;
    const bool ended = ok && run.AwaitLog("[CLOCK] Ending 5 starts: cinematic 067_kc_boss_death");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << replies << output;
    EXPECT_EQ(MissingStoryStep(output), "") << output;
    ASSERT_TRUE(ended) << "missing step: the ending\n" << output;
    EXPECT_LT(output.find("[MISSION] Mission Overtime succeeded"), output.find("[CLOCK] Ending 5 chosen at day 0 "))
        << output;
    // Walked there: no command put the player by him.
    EXPECT_EQ(output.find("setplayerpos"), std::string::npos) << output;
    // The run's reach, told once at shutdown, counts what the log shows: every mission started and
    // succeeded, the chef's battle won, the survivor delivered, and the distant crowd's sprites drawn.
    const size_t reach = output.find("\nReach: ");
    ASSERT_NE(reach, std::string::npos) << output;
    EXPECT_EQ(output.find("\nReach: ", reach + 1), std::string::npos) << "told once\n" << output;
    int started = -1, completed = -1, won = -1, delivered = -1;
    long long sprites = -1, decals = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + reach + 1,
                          "Reach: %d missions started, %d completed, %d battles won, %d NPCs delivered; %lld sprites "
                          "and %lld decals drawn",
                          &started, &completed, &won, &delivered, &sprites, &decals),
              6)
        << output.substr(reach, 200);
    int startedLines = 0, succeededLines = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[MISSION] Mission ", 0) != 0) continue;
        startedLines += line.find(" started (type ") != std::string::npos ? 1 : 0;
        succeededLines += line.size() > 10 && line.compare(line.size() - 10, 10, " succeeded") == 0 ? 1 : 0;
    }
    EXPECT_EQ(started, startedLines);
    EXPECT_EQ(completed, succeededLines);
    EXPECT_EQ(won, static_cast<int>(Occurrences(output, "[BATTLE] Battle 0 complete: status 0,")));
    EXPECT_EQ(delivered, 1) << "the survivor is delivered to the safe house\n" << output.substr(reach, 200);
    EXPECT_GT(sprites, 0) << "the distant crowd is drawn as sprites";
    // The run's pace, told at its end beside the frame count: the frames' own work, mean and worst.
    const size_t pace = output.find("Main loop: quit after ");
    unsigned frames = 0;
    double meanMs = -1.0, worstMs = -1.0;
    ASSERT_NE(pace, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + pace,
                          "Main loop: quit after %u frames, %lf ms of work a frame on average, %lf ms at most", &frames,
                          &meanMs, &worstMs),
              3)
        << output.substr(pace, 120);
    EXPECT_GT(meanMs, 0.0);
    EXPECT_GE(worstMs, meanMs);
}

// The story clock as the harness reads it: days, hour, minute, second, whole seconds, the scene's
// seconds and the debug text.
struct tHarnessClock {
    int32_t mDays = -1, mHours = -1, mMinutes = -1, mSeconds = -1, mWhole = -1;
    float mSceneSeconds = -1.0f;
    std::string mDebugText;
};

template <typename tRun>
bool AskClock(const tRun& run, tHarnessClock* clock) {
    std::string replies;
    const char* values = AwaitNamedReply(run, "getgameclock\n", "gameclock", &replies);
    int used = 0;
    if (values == nullptr || std::sscanf(values, "%d,%d,%d,%d,%d,%f,%n", &clock->mDays, &clock->mHours,
                                         &clock->mMinutes, &clock->mSeconds, &clock->mWhole, &clock->mSceneSeconds,
                                         &used) != 6)
        return false;
    clock->mDebugText = std::string(values + used, std::strcspn(values + used, "\n"));
    return true;
}

// In the gameplay flow the story clock runs at 12 game seconds for every second of the scene's clock:
// read twice through the harness, it has moved on by twelve times the scene seconds between (within the
// whole second it keeps back), and its debug text shows the day from 1 and the time, logged once a
// game minute. Saved with the AI save order and read back over a new game's clock, it keeps its time.
TEST_F(ProcessTest, TheStoryClockRunsAtTwelveGameSecondsASecondInPlayAndASaveKeepsIt) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\ngameclockdebug 1\nchangeflow cGameplayFlow\n") &&
              run.AwaitLog("[FLOW] Entering GameplayFlow");
    // The first reading once the clock has begun to run (the flow's own loads hold the managers back).
    tHarnessClock first, second;
    for (int32_t asks = 0; ok && asks < 400 && first.mWhole <= 0; ++asks) {
        ok = AskClock(run, &first);
        if (first.mWhole <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && first.mWhole > 0 && run.AwaitLog("[CLOCK] Game Day 1 00:01:") && AskClock(run, &second);
    const bool saved = ok && run.Send("clocksave\n") && run.AwaitLog("[CLOCK] Save of slot 0:");
    tHarnessClock restored;
    ok = ok && saved && AskClock(run, &restored);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const float scene = second.mSceneSeconds - first.mSceneSeconds;
    const int32_t game = second.mWhole - first.mWhole;
    EXPECT_GE(game, 60 - first.mWhole) << output;
    EXPECT_NEAR(static_cast<float>(game), 12.0f * scene, 12.0f) << first.mWhole << " " << second.mWhole;
    EXPECT_EQ(second.mDays, 0);
    EXPECT_EQ(second.mDebugText.substr(0, 11), "Game Day 1 ") << second.mDebugText;
    const size_t line = output.find("[CLOCK] Save of slot 0: written 1, read back 1, clock kept 1: Game Day 1 ");
    EXPECT_NE(line, std::string::npos) << output;
    EXPECT_GE(restored.mWhole, second.mWhole) << "the clock came back from the save, not from day 0";
}

// The HUD's queue shows no story time at the start of the first six game hours; with the story clock set
// seven hours on ("setgameclock"), entering play makes a level ready whose story-time message (kind 9,
// string 3112 read from the table, the seconds until the story's end) the harness reads back as the last
// one queued. The queue hears the game's audio-visual hub: event 22 then queues the scoop message with
// its text 3107 and its cue "HudScoopCue".
TEST_F(ProcessTest, ALevelStartSevenGameHoursOnPushesTheStoryTimeMessage) {
    cHarnessRun run(*this, 20000);
    std::string replies;
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const char* early = ok ? AwaitNamedReply(run, "gethudmessage\n", "hudmessage", &replies) : nullptr;
    const std::string before = early != nullptr ? std::string(early, std::strcspn(early, "\n")) : "";
    ok = ok && AwaitNamedReply(run, "setgameclock 25200\n", "gameclockset", &replies) != nullptr &&
         run.Send("changeflow cGameplayFlow\n") && run.AwaitLog("[HUD] Message of kind 9 for HudTimeDisplay");
    // The game's own events (the player tracker's points and level-ups) queue messages too, so the last one
    // the harness reads back may already be a later one: it is checked to be whole; the two messages are
    // read from the queue's own lines.
    const char* values = ok ? AwaitNamedReply(run, "gethudmessage\n", "hudmessage", &replies) : nullptr;
    const std::string last = values != nullptr ? std::string(values, std::strcspn(values, "\n")) : "";
    ok = ok && run.Send("GameEvent 22\n") && run.AwaitLog("[HUD] Message of kind 0 for HudScoopCue: text 3107");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_EQ(before, "none") << "the first level start comes before six game hours";
    ASSERT_TRUE(ok) << replies << output;
    int32_t kind = -1, text = -1, value = -1;
    EXPECT_EQ(std::sscanf(last.c_str(), "%d,%d,%d,", &kind, &text, &value), 3) << last;
    EXPECT_EQ(std::count(last.begin(), last.end(), ','), 5) << last;
    const size_t story = output.find("[HUD] Message of kind 9 for HudTimeDisplay: ");
    ASSERT_NE(story, std::string::npos) << output;
    int32_t seconds = -1;
    char storyText[64] = {};
    EXPECT_EQ(std::sscanf(output.c_str() + story, "[HUD] Message of kind 9 for HudTimeDisplay: text %d \"%63[^\"]\", second text \"\", %d seconds",
                          &text, storyText, &seconds),
              3)
        << output.substr(story, 120);
    EXPECT_EQ(text, 3112);
    EXPECT_STREQ(storyText, "Story time");
    EXPECT_GT(seconds, 0);
    EXPECT_NE(output.find("[HUD] Message of kind 0 for HudScoopCue: text 3107 \"Scoop!\", second text \"\", -1 seconds"), std::string::npos)
        << output;
}

// The front end's way into play ("changeflow cFEToGameFlow") brings up the in-game overlay as the current
// screen with the message HUD in its place; its entry cue is posted once. The game's event 22 reaches
// the screen as the scoop message, text 3107 read from the table, with its cue; with the story clock set
// seven hours on after play's first level start, the harness's restart starts the level again and its
// story time (text 3112) shows as the HUD's slate, and the harness still reads the last message queued. The shutdown stops the phone's ring, then the HUD's cue.
TEST_F(ProcessTest, TheInGameOverlayHoldsTheMessageHudThatShowsTheGamesMessages) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    cHarnessRun run(*this, 30000);
    std::string replies;
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] Screen info: IGOverlay (20)") && run.Send("GameEvent 22\n") &&
              run.AwaitLog("[FE] hud_messages shows kind 0 for HudScoopCue: \"Scoop!\"") &&
              run.AwaitLog(LEVEL_READY_LINE);
    const std::string beforeRestart = run.Log();
    // The clock moves only once play's first level start is over, so the story time is the restart's.
    ok = ok && AwaitNamedReply(run, "setgameclock 25200\n", "gameclockset", &replies) != nullptr &&
         run.Send("restart\n") && run.AwaitLog(LEVEL_READY_LINE, 2) &&
         run.AwaitLog("[FE] hud_messages shows kind 9 for HudTimeDisplay: \"Story time\"");
    const char* values = ok ? AwaitNamedReply(run, "gethudmessage\n", "hudmessage", &replies) : nullptr;
    const std::string last = values != nullptr ? std::string(values, std::strcspn(values, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << replies << output;
    const auto count = [](const std::string& text, const std::string& line) {
        int32_t found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count(beforeRestart, "[FE] IGOverlay cue InGameHudEnter\n"), 1) << beforeRestart;
    EXPECT_LT(output.find("[FE] Screen set 7 shows IGOverlay"), output.find("[FE] hud_messages shows kind 0 for HudScoopCue"));
    EXPECT_EQ(std::count(last.begin(), last.end(), ','), 5) << last;
    // The shutdown's two cues, in that order, are the overlay's last.
    const size_t ring = output.rfind("[FE] IGOverlay cue CelPhoneRingStop\n");
    ASSERT_NE(ring, std::string::npos) << output;
    EXPECT_EQ(output.find("[FE] IGOverlay cue ", ring + 1), output.find("[FE] IGOverlay cue InGameHudExit\n", ring)) << output;
    EXPECT_NE(output.find("[FE] IGOverlay cue InGameHudExit\n", ring), std::string::npos) << output;
}

// In play the game's event 14 raises the watch over the game: the watch is the current screen, so its face's
// layer draws (only while screen 54 is current), and the face shows the story clock "setgameclock" set, 2 pm of the first day, with the month 09. A cinematic
// starting closes the watch through its close request: the overlay is current again and the watch's exit
// cue is posted, and the sample cinematic's title card shows on the cinematic HUD in the overlay.
TEST_F(ProcessTest, TheWatchOpensOverTheGameWithTheClockOnItsFaceAndACinematicClosesIt) {
    UseOwnGameFolder("display_fe_screen_info = true\nskip_cinematics = false\n");
    cHarnessRun run(*this, 30000);
    std::string replies;
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] Screen info: IGOverlay (20)") && run.AwaitLog(LEVEL_READY_LINE);
    ok = ok && AwaitNamedReply(run, "setgameclock 50400\n", "gameclockset", &replies) != nullptr &&
         run.Send("GameEvent 14\n") && run.AwaitLog("[FE] hud_watch opened\n") &&
         run.AwaitLog("[FE] Shows screen hud_watch (layout hud_watch.txt)\n") &&
         run.AwaitLog("[FE] Render layer 5: watch_face into viewport 22") && run.AwaitLog("[FE] watch_face shows 09/");
    const size_t opened = run.Log().size();
    ok = ok && run.Send("playcinematic sample_card\n") && run.AwaitLog("[FE] hud_watch closes to the game\n") &&
         run.AwaitLog("[FE] hud_watch cue HudWatchExit\n") &&
         run.AwaitLog("[FE] Shows screen IGOverlay (layout igoverlay.txt)\n", 2) &&
         run.AwaitLog("[FE] hud_cinematic title card 1: \"Day one at the mall\"\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << replies << output;
    const size_t face = output.find("[FE] watch_face shows 09/");
    ASSERT_NE(face, std::string::npos) << output;
    const std::string shown = output.substr(face, output.find('\n', face) - face);
    EXPECT_NE(shown.find(" 2:0"), std::string::npos) << shown;
    EXPECT_NE(shown.find("PM"), std::string::npos) << shown;
    EXPECT_LT(output.find("[FE] hud_watch cue HudWatchEnter\n"), face);
    EXPECT_LT(output.find("[CONTROLLER] Controller state is now 32\n"), face) << "the watch has the pads";
    EXPECT_LT(opened, output.find("[FE] hud_watch cue HudWatchExit\n")) << "the watch stays until the cinematic";
}

// In play the player status HUD sits in the overlay's place with the player's pips: a zombie's hit
// ("hurtplayer") takes health away and the lost pips play their decrease one after the other, the last
// first; a drink effect given as eaten food ("giveeffect 1") shows in the HUD's first slot with its name
// and the seconds "geteffects" reads back; the sample plank taken into the hand ("spawnprop", "giveitem")
// shows its picture and durability on the inventory HUD, which showed empty hands before.
TEST_F(ProcessTest, ThePlayerStatusHudShowsTheHitsPipsAndTheDrinkEffect) {
    cHarnessRun run(*this, 30000);
    std::string replies;
    tHarnessZombie zombie;
    bool ok = ConnectToUpdatingZombie(run, &zombie) && run.AwaitLog("[FLOW] Entering FEFlow") &&
              run.Send("changeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] hud_player: ");
    const std::string atEnter = run.Log();
    const size_t enter = atEnter.rfind("[FE] hud_player: ");
    int32_t shown = -1, blocks = -1;
    if (enter != std::string::npos) std::sscanf(atEnter.c_str() + enter, "[FE] hud_player: %d of %d pips", &shown, &blocks);
    const char* hurt = ok && blocks >= 3 ? AwaitNamedReply(run, "hurtplayer 0 250\n", "playerhurt", &replies) : nullptr;
    const float health = hurt != nullptr ? std::strtof(hurt, nullptr) : -1.0f;
    const int32_t expected = static_cast<int32_t>(std::ceil(health / 100.0f));
    for (int32_t pip = shown - 1; ok && hurt != nullptr && pip >= expected; --pip)
        ok = run.AwaitLog("[FE] hud_player: pip " + std::to_string(pip) + " decreases");
    const char* given = ok ? AwaitNamedReply(run, "giveeffect 1\n", "wait", &replies) : nullptr;
    ok = given != nullptr && std::strncmp(given, "effect_given", 12) == 0 &&
         run.AwaitLog("[FE] hud_player: effect 1 \"Quick feet\" in slot 0, ");
    const char* effects = ok ? AwaitNamedReply(run, "geteffects\n", "effects", &replies) : nullptr;
    const std::string slots = effects != nullptr ? std::string(effects, std::strcspn(effects, "\n")) : "";
    // The plank taken into the hand shows its picture and its durability on the inventory HUD.
    const bool held = ok && run.Send("spawnprop SamplePlank\n") && AwaitProp(run, "SamplePlank") &&
                      SendUntilLogged(run, "giveitem SamplePlank\ngetinventory\n", "items SamplePlank") &&
                      run.AwaitLog("[FE] hud_inventory: hand \"HUD_icon_plank\" 100%");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && hurt != nullptr) << health << " " << replies << output;
    EXPECT_TRUE(held) << output;
    EXPECT_NE(output.find("[FE] hud_inventory: hand \"\" -"), std::string::npos) << "empty hands first";
    EXPECT_EQ(shown, blocks) << "a full player shows every block";
    EXPECT_LT(expected, shown) << health;
    // The pips went one by one, the highest first, and no pip below the new health.
    EXPECT_EQ(output.find("[FE] hud_player: pip " + std::to_string(expected - 1) + " decreases"), std::string::npos);
    EXPECT_LT(output.find("[FE] hud_player: pip " + std::to_string(shown - 1) + " decreases"),
              output.find("[FE] hud_player: pip " + std::to_string(expected) + " decreases"));
    // The slot's seconds as the HUD showed them lie at or above what the harness read a moment later.
    int32_t type = -1;
    float seconds = -1.0f;
    ASSERT_EQ(std::sscanf(slots.c_str(), "%d:%f", &type, &seconds), 2) << slots;
    EXPECT_EQ(type, 1);
    const size_t line = output.find("[FE] hud_player: effect 1 \"Quick feet\" in slot 0, ");
    int32_t left = -1;
    std::sscanf(output.c_str() + line, "[FE] hud_player: effect 1 \"Quick feet\" in slot 0, %d seconds left", &left);
    EXPECT_GE(static_cast<float>(left) + 1.0f, seconds);
    EXPECT_GT(left, 0);
}

// In play, the sample vending machine (the menu level's "MenuVendingMachine") made player 0's
// interaction target ("settarget") shows the
// overlays HUD's prompt with the use text the player AI's prompt record holds (read back through
// "getprompt") and the machine's price; a sample plank spawned before the camera lies near the player,
// so the prop pass's proximity tracker lists it and a marker stands over it.
TEST_F(ProcessTest, TheOverlaysHudShowsThePromptForTheTargetAndAMarkerOverANearbyItem) {
    cHarnessRun run(*this, 30000);
    std::string replies;
    tHarnessZombie zombie;
    bool ok = ConnectToUpdatingZombie(run, &zombie) && run.AwaitLog("[FLOW] Entering FEFlow") &&
              run.Send("changeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] hud_overlays: 0 markers") && AwaitProp(run, "SampleVendingMachine");
    const bool targeted = ok && run.Send("settarget 0 SampleVendingMachine\n") &&
                          run.AwaitLog("[PlayerAI] Player 0 targets MenuVendingMachine");
    const std::string use = "[PlayerAI] Prompt: \"Use  \", value 1.00, too far 0, grappled 0\n";
    const bool prompted = targeted && SendUntilLogged(run, "getprompt\n", use) &&
                          run.AwaitLog("[FE] hud_overlays: prompt \"Use  \" price \"$50\"");
    // A marker over the plank, whatever else the sample level has near.
    bool marked = prompted && run.Send("spawnprop SamplePlank\n") && AwaitProp(run, "SamplePlank");
    bool seen = false;
    for (int32_t waits = 0; marked && !seen && waits < 200; ++waits) {
        seen = MarkerLineWith(run.Log(), 0, "SamplePlank") != std::string::npos;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    marked = marked && seen;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(targeted) << output;
    EXPECT_TRUE(prompted) << output;
    EXPECT_TRUE(marked) << output;
    // The prompt came after the target was set, not before.
    EXPECT_LT(output.find("[PlayerAI] Player 0 targets MenuVendingMachine"),
              output.find("[FE] hud_overlays: prompt \"Use  \" price \"$50\""));
}

// In play, the sample pistol in player 0's hand ("giveitem") aimed with ("weaponaim 1") shows the
// reticle's crosshair with its arms closed at the pistol's best accuracy; a shot ("noteshot") spreads
// them by the accuracy it lost and they close again as the aim recovers; the aim's end hides the
// reticle. The radar shows the local player's blip, and offline no other.
TEST_F(ProcessTest, TheSamplePistolsAimShowsTheReticlesSpreadAndTheRadarShowsThePlayer) {
    cHarnessRun run(*this, 30000);
    tHarnessZombie zombie;
    bool ok = ConnectToUpdatingZombie(run, &zombie) && run.AwaitLog("[FLOW] Entering FEFlow") &&
              run.Send("changeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] hud_radar: 0 object blips, 1 player blips") && run.AwaitLog("[FE] hud_reticle: hidden") &&
              // The pistol is handed over once the level's loading screen has gone: on a slow run a prop
              // spawned before its end does not stay in the hand.
              run.AwaitLog("[FE] Loading state 4 -> 0", 2);
    const bool held = ok && run.Send("spawnprop SamplePistol\n") && AwaitProp(run, "SamplePistol") &&
                      SendUntilLogged(run, "giveitem SamplePistol\ngetinventory\n", "items SamplePistol");
    const bool aimed = held && run.Send("weaponaim 1\n") &&
                       run.AwaitLog("[FE] hud_reticle: reticle_crosshair spread 0");
    const size_t before = run.Log().size();
    const bool shot = aimed && SendUntilLogged(run, "noteshot\n", "[WEAPONS] Shot noted: accuracy 0.300") &&
                      run.AwaitLog("[WEAPONS] Aim back to its best 0.900 after 6 updates\n");
    const bool closed = shot && run.AwaitLog("[FE] hud_reticle: reticle_crosshair spread 0", 2);
    const bool hidden = closed && run.Send("weaponaim 0\n") && run.AwaitLog("[FE] hud_reticle: hidden", 2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(held) << output;
    EXPECT_TRUE(aimed) << output;
    ASSERT_TRUE(shot) << output;
    // The shot took the pistol from 0.9 to 0.3: the arms opened to 5 of their 8 frames, or 4 a frame on.
    const int32_t spread = FirstCrosshairSpread(output, output.find("[WEAPONS] Shot noted: accuracy 0.300", before));
    EXPECT_GE(spread, 4) << output;
    EXPECT_LE(spread, 5) << output;
    EXPECT_TRUE(closed) << output;
    EXPECT_TRUE(hidden) << output;
    // Offline the radar shows the local player alone, never the unused player actors.
    EXPECT_EQ(output.find("[FE] hud_radar: 0 object blips, 2 player blips"), std::string::npos) << output;
}

// The achievement check waits while the platform's service refuses awards (its timer runs on past two
// seconds with nothing granted); scripted open ("scriptachievements") with the kill count at 500, the
// next check grants the kill chain's first step, achievement 1, and no other of the chain.
TEST_F(ProcessTest, TheAchievementCheckWaitsForThePlatformThenGrantsTheKillChainsFirstStep) {
    cHarnessRun run(*this, 3000);
    std::string replies;
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\nsetzombiekills 500\n");
    auto ask = [&](const char* command, float* timer, std::string* granted) {
        const char* values = AwaitNamedReply(run, command, "achievements", &replies);
        if (values == nullptr) return false;
        const std::string line(values, std::strcspn(values, "\n"));
        *timer = std::strtof(line.c_str(), nullptr);
        const size_t comma = line.find(',');
        *granted = comma == std::string::npos ? "" : line.substr(comma) + ",";
        return true;
    };
    float timer = 0.0f;
    std::string granted;
    bool waited = false;
    for (int32_t asks = 0; ok && asks < 200 && !waited; ++asks) {
        ok = ask("scriptachievements closed\n", &timer, &granted);
        waited = ok && timer >= 2.0f;
        if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string whileClosed = granted;
    bool awarded = false;
    for (int32_t asks = 0; waited && asks < 200 && !awarded; ++asks) {
        ok = ask("scriptachievements open\n", &timer, &granted);
        awarded = ok && granted.find(",1,") != std::string::npos;
        if (!awarded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(waited) << replies << output;
    EXPECT_EQ(whileClosed, "") << "nothing is granted while the platform refuses";
    ASSERT_TRUE(awarded) << replies << output;
    for (const char* other : {",2,", ",3,", ",4,"}) EXPECT_EQ(granted.find(other), std::string::npos) << granted;
}

// In play the sample survivor spawned ahead of the player ("spawnnpc") gets its health plate, logged once
// with its full health; the player's blow ("hitnpc") drops the plate's green part at once while its red
// part holds half a second and then falls fifty a second after it; led by the player ("leadnpc") it is a
// party member whose plate stays while the player is put in the yard, away from it.
TEST_F(ProcessTest, ASpawnedSurvivorsHealthPlateShowsDrainsAfterABlowAndStaysWhenLed) {
    cHarnessRun run(*this, 30000);
    const std::string shows = " shows Sample Survivor at 100\n";
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog(LEVEL_READY_LINE) && run.Send("spawnnpc 1 SampleSurvivor\n") && run.AwaitLog(shows);
    // The plate is the survivor's registry entry's, after the mission's own survivor.
    int plate = -1;
    if (ok) {
        const std::string log = run.Log();
        const size_t line = log.rfind("[FE] hud_npc NPC plate ", log.find(shows));
        ok = line != std::string::npos && std::sscanf(log.c_str() + line, "[FE] hud_npc NPC plate %d", &plate) == 1;
    }
    const std::string name = "[FE] hud_npc plate " + std::to_string(plate);
    const std::string reached = name + " red reaches 50 after ";
    ok = ok && run.Send("hitnpc SampleSurvivor 75\n") && run.AwaitLog(name + " falls to 50, red holds at 100\n") &&
         run.AwaitLog(reached);
    ok = ok && run.Send("leadnpc SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor follows player");
    const size_t led = run.Log().size();
    ok = ok && run.Send("setplayerpos 0 22 0 9\n");
    // A few frames' worth of asks, each answered after a frame.
    for (int32_t ask = 1; ok && ask <= 5; ++ask) {
        ok = run.Send("getnpcpos SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor at ", ask);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string log = run.Log();
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(log.find(shows), log.rfind(shows)) << "the plate is logged once while it stays\n" << log;
    float after = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find(reached) + reached.size(), "%f", &after), 1) << log;
    // Half a second held, then fifty a second for the fifty lost.
    EXPECT_GE(after, 1.45f) << log;
    EXPECT_LT(after, 2.5f) << log;
    EXPECT_EQ(log.find("[FE] hud_npc NPC plate " + std::to_string(plate) + " hides", led), std::string::npos) << log;
}

// A sample survivor in the player's party struck by the local player ("hitnpc", the game's actor-hit
// event) takes its morale hit: it turns to the player (command 4 written on its command record) and
// its record gathers hurt and anger; a blow of no damage changes nothing. A go-to order then reaches
// it as a party cue.
TEST_F(ProcessTest, ASampleSurvivorStruckByThePlayerTurnsToHimAndGathersHurtAndAnger) {
    cHarnessRun run(*this, 900);
    const std::string turned = "[MORALE] SampleSurvivor takes command 4\n";
    const std::string morale = "[ACTOR] NPC SampleSurvivor morale: ";
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\nspawnnpc 1 SampleSurvivor 0 1 4\n") &&
              run.AwaitLog("CharacterManager: FinishActorRegistration() on actor ") &&
              run.Send("leadnpc SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor follows player");
    ok = ok && run.Send("hitnpc SampleSurvivor 0\nhitnpc SampleSurvivor 10\n") && run.AwaitLog(turned) &&
         run.Send("getnpcstatus SampleSurvivor\n") && run.AwaitLog(morale);
    // The player's go-to order is a party cue: the member nearest him acknowledges it (command 3).
    ok = ok && run.Send("partygoto 0 0 0\n") && run.AwaitLog("[MORALE] SampleSurvivor takes command 3\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(output.find(turned), output.rfind(turned)) << "the blow of no damage sends nothing\n" << output;
    float hurt = 0.0f;
    float anger = 0.0f;
    int hits = 0;
    int active = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(morale) + morale.size(), "hurt %f, anger %f, hits %d, active %d",
                          &hurt, &anger, &hits, &active),
              4)
        << output;
    EXPECT_EQ(hits, 1) << output;
    EXPECT_EQ(active, 1) << output;
    // A blow of 10 on its 150 health: hurt 0.073, anger 0.019 (halved with a zombie within 9).
    EXPECT_GT(hurt, 0.03f) << output;
    EXPECT_LT(hurt, 0.09f) << output;
    EXPECT_GT(anger, 0.005f) << output;
    EXPECT_LT(anger, 0.025f) << output;
}

// The sample level's start has the casino state clear its machines' rounds, and the economy values,
// made at start-up with the save's ECONOMY sub-stream, go out with slot 0 and come back over a new
// game's table: a value set through the harness, the key count, the purchases and the first visit.
TEST_F(ProcessTest, TheSampleLevelResetsTheCasinoAndASaveSlotCarriesTheEconomyValues) {
    cHarnessRun run(*this, 20000);
    const bool ready = run.AwaitLog("[CASINO] Casino state reset") && run.Connect() && run.Send("connect\n");
    const bool saved =
        ready && run.Send("economysave SampleSaveCheck 4321\n") && run.AwaitLog("[ECONOMY] Save of slot 0:");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(saved) << output;
    const size_t made =
        output.find("[ECONOMY] Economy values made: 50 keys, saved in the ECONOMY sub-stream (409 bytes)");
    const size_t reset = output.find("[CASINO] Casino state reset: blackjack and video poker rounds cleared");
    const size_t read = output.find("[ECONOMY] Economy values read: ");
    const size_t kept =
        output.find("[ECONOMY] Save of slot 0: written 1, read back 1, values kept 1: SampleSaveCheck 4321, ");
    EXPECT_NE(made, std::string::npos) << output;
    EXPECT_LT(made, reset) << output;
    EXPECT_LT(reset, read) << output;
    EXPECT_LT(read, kept) << output;
    EXPECT_EQ(output.find("nothing read"), std::string::npos) << output;
}

TEST_F(ProcessTest, TheAutomatedMissionMasterStandsWithoutAMissionInTheSampleLevel) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr;
    const bool master = started && run.AwaitLog("AutoVardo: playing in mode 4 (PRI MISSION MASTER)");
    const std::string standing = "[PlayerAI] Player 0 command: logic 3, goal idle,";
    const auto count = [&run](const std::string& text) {
        const std::string log = run.Log();
        int32_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
        return found;
    };
    const bool stood = master && SendUntilLogged(run, "getplayercommand 0\n", standing);
    const bool named =
        stood && AwaitNamedReply(run, "auto_vardo set_mission M_NotInTheSample\n", "auto_vardo", &replies) != nullptr;
    const int32_t before = named ? count(standing) : 0;
    const bool stillStood = named && SendUntil(run, "getplayercommand 0\n", [&] { return count(standing) > before; });
    const bool exploring =
        stillStood && run.Send("auto_vardo setstate 3\n") && run.AwaitLog("AutoVardo: playing in mode 3 (EXPLORER)") &&
        SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 3, goal run,");
    const int32_t ran = exploring ? count(standing) : 0;
    const bool back = exploring && run.Send("auto_vardo setstate 4\n") &&
                      run.AwaitLog("AutoVardo: playing in mode 4 (PRI MISSION MASTER)", 2) &&
                      SendUntil(run, "getplayercommand 0\n", [&] { return count(standing) > ran; });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(master) << output;
    EXPECT_TRUE(stood) << output;
    EXPECT_TRUE(named) << replies << output;
    EXPECT_TRUE(stillStood) << output;
    EXPECT_TRUE(exploring) << output;
    EXPECT_TRUE(back) << output;
}

// "auto_vardo setstate 6" starts the vehicle test on the sample level: the names the sample items lack
// are skipped with their log lines, the sample security cart (index 3) is spawned beside the hero
// through a prop spawn request, found near once it is in the world, and boarded: the enter event goes
// out and the game's handler seats the hero in it.
TEST_F(ProcessTest, TheAutomatedVehicleTestSpawnsAndBoardsTheSampleSecurityCart) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr;
    const bool testing =
        started && run.Send("auto_vardo setstate 6\n") && run.AwaitLog("AutoVardo: playing in mode 6 (");
    const bool skipped =
        testing && run.AwaitLog("AutoVardo: No item definition for vehicle 2 'ChopperBikeSingle', skipping it.");
    const bool spawned = skipped && run.AwaitLog("AutoVardo: Spawning vehicle 3 'SecurityCart'.");
    const bool boarded = spawned && run.AwaitLog("AutoVardo: Getting into 'SecurityCart'.");
    const bool seated =
        boarded && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 5,");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(testing) << output;
    EXPECT_TRUE(skipped) << output;
    EXPECT_TRUE(spawned) << output;
    EXPECT_TRUE(boarded) << output;
    EXPECT_TRUE(seated) << output;
    // One cart: it stays near, so no second is spawned while it stands there.
    EXPECT_EQ(output.find("AutoVardo: Spawning vehicle 4 "), std::string::npos) << output;
}

// The automated co-op player (mode 5) walks the item table's weapons over the sample items: the
// weapons the sample lacks give no spawn and the cycle moves on, until the sample's HunkOfMeat (the
// first weapon it has) is spawned above the hero and attached to it.
TEST_F(ProcessTest, TheAutomatedCoopPlayerSpawnsAndAttachesTheSampleWeapons) {
    cHarnessRun run(*this, 4000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    std::string replies;
    const bool started = ok && AwaitNamedReply(run, "auto_vardo start\n", "auto_vardo", &replies) != nullptr;
    const bool testing = started && run.Send("auto_vardo setstate 5\n") &&
                         run.AwaitLog("AutoVardo: playing in mode 5 (COOP PLAYER <");
    const bool attached = testing && run.AwaitLog("AutoVardo: Attaching 'HunkOfMeat' to Vardo.");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(started) << replies << output;
    ASSERT_TRUE(testing) << output;
    EXPECT_TRUE(attached) << output;
    EXPECT_EQ(output.find("Attaching 'BaseballBat'"), std::string::npos) << "the sample has no bat";
}

// A zombie's bite on the player is answered by the AV manager with a built bite sound: an audio event
// that is a message, whose fields take records of the message field pool, so the pool's high-water
// mark rises above its value before the bite.
TEST_F(ProcessTest, TheBiteSoundTheAVManagerBuildsIsAMessageHoldingFields) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    ASSERT_TRUE(ok) << run.Log();
    std::string replies;
    std::vector<float> values;
    std::string text;
    auto fieldMark = [&](int32_t* mark) {
        if (!run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &text)) return false;
        const size_t at = text.find("(*gMessageFieldPool)=");
        int32_t used = 0, capacity = 0;
        return at != std::string::npos &&
               std::sscanf(text.c_str() + at, "(*gMessageFieldPool)=%d/%d/%d", &used, &capacity, mark) == 3;
    };
    int32_t before = 0;
    ASSERT_TRUE(fieldMark(&before)) << text;
    ASSERT_TRUE(SendUntilLogged(run, "zombie-damages-player\n", "[AI] Hit processing: zombie ")) << run.Log();
    int32_t after = 0;
    ASSERT_TRUE(fieldMark(&after)) << text;
    EXPECT_GT(after, before) << text;
    EXPECT_EQ(run.Finish(), 0);
}

// ---- Hits and weapon banks in the running sample level ----

// A sample zombie's blow on the local player is the zombie-attack record (hit type 0, hit direction
// 0.5); a plank's blow on a sample zombie reaches hit processing with the bone group the game's attack
// world finds; the sample pistol taken by the player streams its weapon bank into a row of player 0.
TEST_F(ProcessTest, TheHitRecordTheAttackWorldAndTheWeaponBankRowsReachTheRunningGame) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\n");
    const std::string bite = "[AI] Hit processing: zombie ";
    const bool bitten = ok && SendUntilLogged(run, "zombie-damages-player\n", bite);
    // The blow fells the player, whose death gives the camera director its gameplay camera; the main
    // menu's camera is put back, so that the zombies around its view keep updating.
    ok = ok && bitten && run.Send("setcamera MainMenuCam 22\n");
    tHarnessZombie first;
    bool found = false;
    for (int32_t asks = 0; bitten && asks < 100 && !found; ++asks) {
        found = AskZombie(run, 0, &first);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char spawn[160];
    std::snprintf(spawn, sizeof(spawn), "spawnprop SamplePlank %f %f %f\nspawnprop SamplePistol %f %f %f\n",
                  first.mX + 1.0f, first.mY + 1.0f, first.mZ, first.mX - 1.0f, first.mY + 1.0f, first.mZ);
    bool props = found && run.Send(spawn);
    for (int32_t asks = 0;
         found && asks < 100 && !(props = HasProp(run, "SamplePlank") && HasProp(run, "SamplePistol")); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string replies;
    const char* values =
        props ? AwaitNamedReply(run, "weaponhitzombie SamplePlank 0\n", "zombieweaponhit", &replies, "zombie not found")
              : nullptr;
    int32_t record = -1, sent = 0, type = -1, bone = -1;
    float health = 0.0f, damage = -1.0f;
    const bool struck = values != nullptr &&
                        std::sscanf(values, "%d,%d,%f,%d,%d,%f", &record, &sent, &health, &type, &bone, &damage) == 6;
    const bool held = struck && SendUntilLogged(run, "giveitem SamplePistol\ngetinventory\n", "items SamplePistol");
    bool complete = false;
    std::string bank;
    for (int32_t asks = 0; held && asks < 50 && !complete; ++asks) {
        const char* row =
            AwaitNamedReply(run, "getweaponanimbank data/anim/weapon/samplepistol.big\n", "weaponanimbank", &replies);
        bank = row != nullptr ? row : "";
        bank.erase(bank.find_last_not_of("\r\n") + 1);
        complete = bank.find(",Complete,") != std::string::npos;
        if (!complete) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(bitten) << output;
    EXPECT_NE(output.find("attack type 0, "), std::string::npos) << output;
    EXPECT_NE(output.find("hit direction 0.50\n"), std::string::npos) << output;
    ASSERT_TRUE(struck) << replies << output;
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(type, 2) << "a blow from an object on a zombie keeps its type";
    const int32_t groups[] = {1, 3, 4, 7, 11, 12, 13, 14, 15, 17, 18, 23, 24};
    EXPECT_NE(std::find(std::begin(groups), std::end(groups), bone), std::end(groups)) << bone;
    ASSERT_TRUE(held) << output;
    EXPECT_TRUE(complete) << bank << "\n" << output;
    // The row the bank search finds is the one that holds it.
    const int32_t row = std::atoi(bank.c_str());
    EXPECT_EQ(bank, std::to_string(row) + ",Complete," + std::to_string(row)) << output;
    EXPECT_GE(row, 0);
    EXPECT_LT(row, 14);
}

// The sample level's navigation mesh loads with the level, without an error. The sample survivor
// spawned beside the local player on the mesh stands on a polyhedron of it, and its interaction scan
// sees the player through the clear-line test's mesh walk ("getnpcnearby").
TEST_F(ProcessTest, TheSampleLevelsMeshLoadsAndTheSurvivorSeesThePlayerOverIt) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("Rebuild navmesh index took:") && run.AwaitLog("[LOAD] Item placements: ") &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    // The player on the mesh's cell 76 and the survivor 1.6 m away on cell 77, both on the ground.
    ok = ok && run.Send("connect\nsetplayerpos 0 3.9 0 5\nspawnnpc 1 SampleSurvivor 5.5 0.5 5\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && run.Send("holdnpc SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor holds still");
    const std::string seen = "[ACTOR] NPC SampleSurvivor sees player 0: 1; stands on polyhedron 77\n";
    bool sees = false;
    for (int32_t tries = 0; ok && !sees && tries < 50; ++tries) {
        ok = run.Send("getnpcnearby SampleSurvivor\n") &&
             run.AwaitLog("[ACTOR] NPC SampleSurvivor sees player ", tries + 1);
        sees = run.Log().find(seen) != std::string::npos;
        if (!sees) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && sees) << output;
    EXPECT_EQ(output.find("[cNavMesh::LoadFrom]"), std::string::npos) << output;
}

// The sample survivor spawned on the sample mesh beyond its follow distance from the local player and
// led by the player ("leadnpc") asks for a path and runs towards the player: its survivor logic writes
// the run goal with a heading towards the player ("getnpccommand"), its goal block runs it
// ("getnpcgoal"), its target selection looked in its own frame of ten ("getnpcstatus"), and the sample
// state graph's survivor run carries it by its root towards the player ("getnpcpos" twice).
TEST_F(ProcessTest, TheLedSampleSurvivorRunsTowardsThePlayerAlongItsPath) {
    // Frames enough for its turn on a busy machine; the run ends when the checks are done.
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Rebuild navmesh index took:") && run.AwaitLog("[LOAD] Item placements: ") &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    // Both on the zone's ground over the mesh, 8 m apart (it follows from 6 m on).
    ok = ok && run.Send("connect\nsetplayerpos 0 9 0 5\nspawnnpc 0 SampleSurvivor 1 0.5 5\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && run.Send("leadnpc SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor follows player 0");
    const std::string running = "[ACTOR] NPC SampleSurvivor command: logic 24, goal run; its block asks for run";
    bool runs = false;
    for (int32_t tries = 0; ok && !runs; ++tries) {
        ok = run.Send("getnpccommand SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor command: ", tries + 1);
        runs = run.Log().find(running) != std::string::npos;
        if (!runs) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool goal = false;
    for (int32_t tries = 0; ok && !goal; ++tries) {
        ok = run.Send("getnpcgoal SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor runs goal ", tries + 1);
        goal = run.Log().find("[ACTOR] NPC SampleSurvivor runs goal run\n") != std::string::npos;
        if (!goal) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // It faces along its path, towards the player (+x: a heading of pi/2), once its turn is made.
    bool facing = false;
    for (int32_t tries = 0; ok && !facing; ++tries) {
        ok = run.Send("getnpcheading SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor heading ", tries + 1);
        const size_t at = run.Log().rfind("[ACTOR] NPC SampleSurvivor heading ");
        float heading = 0.0f;
        facing = at != std::string::npos &&
                 std::sscanf(run.Log().c_str() + at, "[ACTOR] NPC SampleSurvivor heading %f", &heading) == 1 &&
                 std::fabs(heading - 1.5707964f) < 0.2f;
        if (!facing) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Running, it covers ground towards the player: nearer on a later look than on the first.
    float first = 0.0f;
    ok = ok && SurvivorX(run, 1, &first);
    bool nearer = false;
    for (int32_t tries = 2; ok && !nearer; ++tries) {
        float x = 0.0f;
        ok = SurvivorX(run, tries, &x);
        nearer = ok && x > first + 0.5f;
        if (!nearer) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ok = ok && run.Send("getnpcstatus SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor target: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && runs && goal && facing && nearer) << output;
    EXPECT_NE(output.find("[ACTOR] NPC SampleSurvivor target: zombie 0, actor 0, looked in frame 0 of slot 0\n"),
              std::string::npos)
        << output;
}

// The sample survivor spawned high above the safety floor, away from the sample level, falls: the
// fall logic (22) writes its command while it is in the air ("getnpccommand"). It comes down on the
// safety floor, the landing is reported to telemetry with its name and position, and standing there
// with nothing to do it is the survivor logic's (24) again.
TEST_F(ProcessTest, TheSampleSurvivorSpawnedHighFallsByTheFallLogicAndItsLandingIsReported) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Rebuild navmesh index took:") && run.AwaitLog("[LOAD] Item placements: ") &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 0 SampleSurvivor 300 -60 300\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    const std::string falling = "[ACTOR] NPC SampleSurvivor command: logic 22, goal fall";
    bool fell = false;
    for (int32_t tries = 0; ok && !fell; ++tries) {
        ok = run.Send("getnpccommand SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor command: ", tries + 1);
        fell = run.Log().find(falling) != std::string::npos;
        if (!fell) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The floor's top lies at -100: the survivor lands on it at 300, 300. The step it lands in may carry
    // it a little into the floor before the contact holds it, the more so on a slow machine's longer
    // frames, so its height is read within a metre of the top.
    const std::string report = "[TELEMETRY] Safety floor: SampleSurvivor 300.00 ";
    bool landed = ok && fell && run.AwaitLog(report);
    if (landed) {
        const size_t at = run.Log().find(report);
        float y = 0.0f, z = 0.0f;
        landed = std::sscanf(run.Log().c_str() + at + report.size(), "%f %f", &y, &z) == 2 &&
                 std::fabs(y + 100.0f) < 1.0f && std::fabs(z - 300.0f) < 0.01f;
    }
    const bool idle = landed && SendUntilLogged(run, "getnpccommand SampleSurvivor\n",
                                                "[ACTOR] NPC SampleSurvivor command: logic 24, goal idle");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && fell) << output;
    EXPECT_TRUE(landed) << output;
    EXPECT_TRUE(idle) << output;
    EXPECT_EQ(output.find("[TELEMETRY] Safety floor: "), output.rfind("[TELEMETRY] Safety floor: ")) << "one landing";
}

// The sample survivor spawned high above the safety floor, away from the level, joins the party and
// follows the player ("leadnpc"): once it lands on the floor it is put back at the local player's
// position ("getnpcpos").
TEST_F(ProcessTest, AFollowingSampleSurvivorLandingOnTheSafetyFloorRejoinsThePlayer) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nsetplayerpos 0 9 0 5\nspawnnpc 0 SampleSurvivor 300 400 300\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    const bool joined =
        ok && run.Send("leadnpc SampleSurvivor\n") && run.AwaitLog("[ACTOR] NPC SampleSurvivor follows player 0");
    // Moved first, then reported where it now stands.
    const bool landed = joined && run.AwaitLog("[TELEMETRY] Safety floor: SampleSurvivor 9.00 0.");
    const bool back = landed && SendUntilLogged(run, "getnpcpos SampleSurvivor\n", "[ACTOR] NPC SampleSurvivor at 9.");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && joined) << output;
    EXPECT_TRUE(landed) << output;
    EXPECT_TRUE(back) << output;
}

// The sample heavy, a bystander with no survivor behaviour, stands on the sample floor with nothing to
// do: no logic before it claims it, and the default logic (20) idles it ("getnpccommand").
TEST_F(ProcessTest, TheSampleBystanderWithNothingToDoIsIdledByTheDefaultLogic) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nspawnnpc 1 SampleHeavy 1 1 4\n") &&
         run.AwaitLog(" spawned SampleHeavy: ");
    const bool idle =
        ok && SendUntilLogged(run, "getnpccommand SampleHeavy\n", "[ACTOR] NPC SampleHeavy command: logic 20, goal idle");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && idle) << output;
}

// The sample survivor told to stand at its own spot on the sample mesh ("setnpcspot") runs there by
// its run's root motion, and allows for the settle that ends the run: its root-motion cache measured
// the settle animation (state 731) of the sample state graph on the survivor's root rig as 0.6 on
// ("getnpcstatus"), so it stops within 1.6 of the spot rather than 1.0.
TEST_F(ProcessTest, TheSampleSurvivorSentToItsSpotRunsThereAllowingForItsSettle) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Rebuild navmesh index took:") && run.AwaitLog("[LOAD] Item placements: ") &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect();
    ok = ok && run.Send("connect\nsetplayerpos 0 9 0 5\nspawnnpc 0 SampleSurvivor 1 0.5 5\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && run.Send("setnpcspot SampleSurvivor 8 0 5\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor stands at its spot 8.00 0.00 5.00");
    float first = 0.0f;
    ok = ok && SurvivorX(run, 1, &first);
    const std::string settled = "[ACTOR] NPC SampleSurvivor activity 2, settle offset ";
    COORD3 settle(0.0f, 0.0f, 0.0f);
    bool measured = false;
    for (int32_t tries = 1; ok && !measured; ++tries) {
        ok = run.Send("getnpcstatus SampleSurvivor\n") && run.AwaitLog(settled, tries);
        const size_t at = run.Log().rfind(settled);
        measured =
            ok && at != std::string::npos &&
            std::sscanf(run.Log().c_str() + at + settled.size(), "%f %f %f", &settle.x, &settle.y, &settle.z) == 3 &&
            settle.Length() > 0.0f;
        if (!measured) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // It runs towards its spot and stops short of it by no more than the arrival and the settle.
    bool there = false;
    float x = first;
    for (int32_t tries = 2; ok && !there; ++tries) {
        ok = SurvivorX(run, tries, &x);
        there = ok && x > 8.0f - 1.0f - settle.Length() - 0.3f;
        if (!there) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(ok && measured && there) << output;
    EXPECT_NEAR(settle.x, 0.0f, 1e-3f) << output;
    EXPECT_NEAR(settle.y, 0.0f, 1e-3f) << output;
    EXPECT_NEAR(settle.z, 0.6f, 0.01f) << output;
    EXPECT_GT(x, first + 1.0f) << output;
}

namespace {

// "moviestate": the front-end entry's state and end reason, then each back-end slot's state and texture.
struct tHarnessMovies {
    int32_t mFrontState = -1, mEndReason = -1;
    int32_t mSlotState[5] = {-1, -1, -1, -1, -1};
    int32_t mSlotTexture[5] = {};
};

template <typename tRun>
bool AskMovies(const tRun& run, const std::string& before, tHarnessMovies* movies) {
    std::string replies;
    const char* values = AwaitNamedReply(run, before + "moviestate\n", "moviestate", &replies);
    if (values == nullptr) return false;
    int32_t* slots = movies->mSlotState;
    int32_t* textures = movies->mSlotTexture;
    return std::sscanf(values, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &movies->mFrontState, &movies->mEndReason,
                       &slots[0], &textures[0], &slots[1], &textures[1], &slots[2], &textures[2], &slots[3],
                       &textures[3], &slots[4], &textures[4]) == 12;
}

}  // namespace

// The sample data's raw movies play in the running game through the test interpreter: a full-screen one
// through the video event's road loads, plays and leaves the queue empty with its end reason, a missing one
// plays the placeholder; one played
// into a texture as the AV manager plays its screens runs on render target 51's slot to its end and,
// stopped, leaves no texture.
TEST_F(ProcessTest, TheSampleMoviesPlayFullScreenAndIntoATextureToTheirEnds) {
    cHarnessRun run(*this, 20000);
    // The front-end movie's memory region covers its whole playback: the level's own loads and frees
    // (the hour's colour cubes, faded into the stage's last) are over before it starts.
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) &&
              run.AwaitLog("[CUBES] Loading cc_03.qzt into slot 3 ") && run.Connect() && run.Send("connect\n");
    tHarnessMovies movies;
    // Queued and asked in the same frame: the entry is still loading.
    ok = ok && AskMovies(run, "playmovie sample_intro.bik frontend\n", &movies);
    EXPECT_EQ(movies.mFrontState, 1);
    bool sawPlaying = false;
    for (int32_t asks = 0; ok && asks < 500 && movies.mFrontState != 0; ++asks) {
        ok = AskMovies(run, "", &movies);
        sawPlaying = sawPlaying || movies.mFrontState == 2;
    }
    EXPECT_TRUE(sawPlaying);
    EXPECT_EQ(movies.mFrontState, 0);
    EXPECT_GE(movies.mEndReason, 2);
    // A movie the sample does not have plays the placeholder to its end, leaving no movie memory behind
    // (the memory nanny's report would be an assertion of the run).
    ok = ok && AskMovies(run, "playmovie nothing.bik frontend\n", &movies);
    EXPECT_EQ(movies.mFrontState, 1);
    for (int32_t asks = 0; ok && asks < 500 && movies.mFrontState != 0; ++asks) ok = AskMovies(run, "", &movies);
    EXPECT_EQ(movies.mFrontState, 0);

    std::string replies;
    const char* id = ok ? AwaitNamedReply(run, "playmovie sample_screen.bik\n", "movieid", &replies) : nullptr;
    ok = id != nullptr;
    EXPECT_EQ(ok ? std::atoi(id) : -1, 0) << "the first slot, on target 51";
    bool sawTexturePlaying = false;
    for (int32_t asks = 0; ok && asks < 500 && movies.mSlotState[0] != 2; ++asks) {
        ok = AskMovies(run, "", &movies);
        sawTexturePlaying = sawTexturePlaying || (movies.mSlotState[0] == 1 && movies.mSlotTexture[0] != -1);
    }
    EXPECT_TRUE(sawTexturePlaying);
    EXPECT_EQ(movies.mSlotState[0], 2);
    EXPECT_NE(movies.mSlotTexture[0], -1);
    ok = ok && AwaitNamedReply(run, "stopmovie 0\n", "moviestopped", &replies) != nullptr;
    ok = ok && AskMovies(run, "", &movies);
    EXPECT_EQ(movies.mSlotState[0], 3);
    EXPECT_EQ(movies.mSlotTexture[0], -1);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(output.find("*** BINK MOVIE failed to start"), std::string::npos) << output;
}

// The program opens on the press-start screen. Left alone past a short attract time-out, the title logo
// leaves and the attract movie plays on the front-end entry to its end, after which the normal view comes
// back; the start button then claims the controller, the profile loads ("Bootup_Done") and the title menu
// shows.
TEST_F(ProcessTest, PressStartPlaysTheAttractMovieWhenLeftAloneAndItsStartButtonLoadsTheProfileIntoTheTitleMenu) {
    UseOwnGameFolder("soak_test_timeout_in_seconds = 2\n");
    cHarnessRun run(*this, 20000);
    ASSERT_TRUE(run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)")) << run.Log();
    ASSERT_TRUE(run.AwaitLog("[FE] Press start: the attract movie starts")) << run.Log();
    ASSERT_TRUE(run.Connect() && run.Send("connect\n")) << run.Log();
    tHarnessMovies movies;
    bool ok = AskMovies(run, "", &movies);
    bool sawPlaying = movies.mFrontState == 2;
    for (int32_t asks = 0; ok && asks < 500 && movies.mFrontState != 0; ++asks) {
        ok = AskMovies(run, "", &movies);
        sawPlaying = sawPlaying || movies.mFrontState == 2;
    }
    EXPECT_TRUE(sawPlaying) << "the attract movie does not play";
    EXPECT_EQ(movies.mFrontState, 0);
    ASSERT_TRUE(run.AwaitLog("[FE] Press start: the attract movie ended")) << run.Log();
    EXPECT_EQ(run.Log().find("[FE] Shows screen TitleScreen"), std::string::npos) << "the screen stays without start";

    ASSERT_TRUE(run.Send("ButtonPress COMMAND_FRONTEND_START_BUTTON\n"));
    ASSERT_TRUE(run.AwaitLog("[FE] Shows screen TitleScreen (layout titlescreen.txt)")) << run.Log();
    const std::string log = run.Log();
    const size_t claimed = log.find("[FE] Press start: controller ");
    const size_t loaded = log.find("[SAVE] Bootup_Done");
    ASSERT_NE(claimed, std::string::npos) << log;
    ASSERT_NE(loaded, std::string::npos) << log;
    EXPECT_LT(claimed, loaded) << log;
    EXPECT_LT(loaded, log.find("[FE] Shows screen TitleScreen (layout titlescreen.txt)")) << log;
    EXPECT_EQ(run.Finish(), 0) << run.Log();
}

// The free camera flies the main view over the sample level. Switched on ("debugcamera free 1"), the
// manual camera takes the main view from where it was; a held debug-camera command ("debugcamera
// MOVEFORWARDBACK -1") moves the eye along the look, and "getcamera" reads it. Switched off, the players
// stand half a metre in front of where it was ("getplayerinfo 0") and the main menu's own camera takes the
// view back at once, at its fixed pose.
TEST_F(ProcessTest, TheFreeCameraFliesTheMainViewAndHandsItBackToThePlayers) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    std::string replies;
    // The values of the next reply of that name, read as numbers (the camera's name stays in the text).
    auto ask = [&](const std::string& line, const std::string& named, std::vector<float>& values,
                   std::string* text = nullptr) { return run.AskValues(ok, replies, line, named, values, text); };
    std::vector<float> start, moved, held, after, player;
    std::string name;
    ok = ok && run.Send("debugcamera free 1\n") && run.AwaitLog("[CAMERA] Free camera on");
    ok = ok && ask("getcamera\n", "camera:", start, &name) && start.size() == 12;
    EXPECT_NE(name.find("manual"), std::string::npos) << name;
    ok = ok && run.Send("debugcamera MOVEFORWARDBACK -1\n") &&
         run.AwaitLog("[CAMERA] Debug camera command MOVEFORWARDBACK held at -1.00");
    // The eye moves forward along the look as frames pass; the harness asks until it has gone a metre.
    float travelled = 0.0f;
    for (int32_t asks = 0; ok && asks < 400 && travelled < 1.0f; ++asks) {
        ok = ask("getcamera\n", "camera:", moved) && moved.size() == 12;
        if (ok) travelled = (moved[0] - start[0]) * start[3] + (moved[1] - start[1]) * start[4] +
                            (moved[2] - start[2]) * start[5];
    }
    ok = ok && run.Send("debugcamera MOVEFORWARDBACK 0\n") &&
         run.AwaitLog("[CAMERA] Debug camera command MOVEFORWARDBACK held at 0.00");
    ok = ok && ask("getcamera\n", "camera:", held) && held.size() == 12;
    ok = ok && run.Send("debugcamera free 0\n") && run.AwaitLog("[CAMERA] Free camera off");
    ok = ok && ask("getcamera\n", "camera:", after) && after.size() == 12;
    ok = ok && ask("getplayerinfo 0\n", "playerinfo:", player) && player.size() == 3;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_GE(travelled, 1.0f) << output;
    // Off again, the main menu's camera lands on its pose (where the free camera started from), and the
    // players stand before where the free camera was.
    for (int32_t i = 0; i < 10; ++i) EXPECT_NEAR(after[i], start[i], 1e-3f) << i;
    EXPECT_GT(std::fabs(after[2] - held[2]) + std::fabs(after[0] - held[0]), 0.5f) << output;
    EXPECT_NEAR(player[0], held[0] + 0.5f * held[3], 0.05f) << output;
    EXPECT_NEAR(player[2], held[2] + 0.5f * held[5], 0.05f) << output;
    EXPECT_NE(output.find("[CAMERA] The players stand at the free camera"), std::string::npos) << output;
    EXPECT_NE(output.find("[CAMERA] Cameras loaded: 28 classes"), std::string::npos) << output;
}

// The sample camera file gives the main menu its camera: the director's mode 28 sets "MainMenuCam", a
// standard camera at the pose the sample level is built around ("getcamera"). Set on the main view
// ("setcamera OverShoulderCam"), the over-shoulder camera settles on its boom from player 0's head, above
// the floor and looking at the head, and hands its boom to the weapon aim on every evaluation.
TEST_F(ProcessTest, TheMainMenuCameraHoldsItsPoseAndTheOverShoulderBoomFollowsPlayerZero) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    std::string replies;
    auto ask = [&](const std::string& line, const std::string& named, std::vector<float>& values,
                   std::string* text = nullptr) { return run.AskValues(ok, replies, line, named, values, text); };
    std::vector<float> menu, eye, previous, player;
    std::string menuName, eyeName;
    ok = ok && ask("getcamera\n", "camera:", menu, &menuName) && menu.size() == 12;
    ok = ok && ask("getplayerinfo 0\n", "playerinfo:", player) && player.size() == 3;
    ok = ok && run.Send("setcamera OverShoulderCam\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to OverShoulderCam under camera mode 1: found");
    // The boom damps in from where the view was: the harness asks until the eye is still.
    bool settled = false;
    for (int32_t asks = 0; ok && asks < 400 && !settled; ++asks) {
        previous = eye;
        ok = ask("getcamera\n", "camera:", eye, &eyeName) && eye.size() == 12;
        settled = ok && eyeName.find("OverShoulderCam") != std::string::npos && previous.size() == 12 &&
                  std::fabs(eye[0] - previous[0]) + std::fabs(eye[1] - previous[1]) + std::fabs(eye[2] - previous[2]) <
                      1e-3f;
    }
    // A boom that settles at once has been evaluated only a few times: a few more asks, each a frame or
    // more of evaluations, before the hand-offs are counted.
    for (int32_t asks = 0; ok && settled && asks < 8; ++asks) {
        std::vector<float> still;
        ok = ask("getcamera\n", "camera:", still) && still.size() == 12;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(menuName.find("MainMenuCam,28"), std::string::npos) << menuName;
    const float pose[10] = {0.0f, 1.7f, -8.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 45.0f};
    for (int32_t i = 0; i < 10; ++i) EXPECT_NEAR(menu[i], pose[i], 1e-3f) << i << " " << menuName;
    ASSERT_TRUE(settled) << output;
    // On the boom: above the floor the player stands on, no further from the head than the sample's
    // pole length (3.5 m), and looking back at the head.
    const COORD3 at(eye[0], eye[1], eye[2]);
    const COORD3 feet(player[0], player[1], player[2]);
    EXPECT_GT(at.y, feet.y + 0.2f) << output;
    const COORD3 toPlayer = feet + COORD3(0.0f, 1.0f, 0.0f) - at;
    EXPECT_GT(toPlayer.Length(), 1.0f) << output;
    EXPECT_LT(toPlayer.Length(), 4.5f) << output;
    EXPECT_GT(Dot(COORD3(eye[3], eye[4], eye[5]), toPlayer) / toPlayer.Length(), 0.9f) << output;
    // The weapon aim took the boom: the last boom line counts hand-offs.
    const size_t line = output.rfind("[CAMERA] Main view boom: ");
    ASSERT_NE(line, std::string::npos) << output;
    const size_t handoffs = output.find("aim hand-offs ", line);
    ASSERT_NE(handoffs, std::string::npos) << output;
    EXPECT_GT(std::atoi(output.c_str() + handoffs + 14), 10) << output.substr(line, 200);
}


// The sample camera file's logic cameras run on the main view (viewport 14) through its camera logic
// evaluator. "setcamera ThirdPersonCam" runs the third-person composite, its eleven members tracking
// player 0: turned behind the player ("setcameraheading"), "getcamera" reads the eye behind and above
// the player, within the pole's reach of its pivot, and the eye follows as "playerstick 0" walks the
// player away from it. "setcamera StationaryCam" puts the
// view at the main view's fixed eye ("setfixedcamera"), looking at the fixed target; "setcamera WatchCam"
// with the sample traffic cone as the watched prop frames the cone from the watch camera's offset.
TEST_F(ProcessTest, TheLogicCamerasTrackPlayerZeroHoldTheFixedEyeAndFrameAWatchedProp) {
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    std::string replies;
    auto ask = [&](const std::string& line, const std::string& named, std::vector<float>& values,
                   std::string* text = nullptr) { return run.AskValues(ok, replies, line, named, values, text); };
    // The eye once two asks a few frames apart agree.
    auto settle = [&](const char* name, std::vector<float>& eye) {
        std::vector<float> previous;
        std::string text;
        for (int32_t asks = 0; ok && asks < 400; ++asks) {
            previous = eye;
            ok = ask("getcamera\n", "camera:", eye, &text) && eye.size() == 12;
            if (ok && text.find(name) != std::string::npos && previous.size() == 12 &&
                std::fabs(eye[0] - previous[0]) + std::fabs(eye[1] - previous[1]) + std::fabs(eye[2] - previous[2]) <
                    1e-3f)
                return true;
        }
        return false;
    };
    std::vector<float> player, eye, moved, fixed, watch;
    ok = ok && ask("getplayerinfo 0\n", "playerinfo:", player) && player.size() == 3;
    // Behind the player, who faces +z, and a little above it, as the director would turn the camera.
    ok = ok && run.Send("setcamera ThirdPersonCam\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to ThirdPersonCam under camera mode 1: found") &&
         run.Send("setcameraheading 3.1416 0.3\n") && run.AwaitLog("[CAMERA] Main view camera turned to heading 3.142");
    const bool third = settle("ThirdPersonCam", eye);
    const std::string thirdLine = "[CAMERA] Main view logic camera ThirdPersonCam: members 11";
    const bool thirdLogged = run.Log().find(thirdLine) != std::string::npos;
    // The player walks away along its stick, ahead of the camera, and the camera goes with it.
    ok = ok && run.Send("playerstick 0 0 1 1\n");
    bool follows = false;
    for (int32_t asks = 0; ok && asks < 300 && !follows; ++asks) {
        ok = ask("getcamera\n", "camera:", moved) && moved.size() == 12;
        follows = ok && moved[2] - eye[2] > 0.3f;
    }
    ok = ok && run.Send("playerstick 0 0 0 0\n");

    ok = ok && run.Send("setfixedcamera 1 2.5 -4 0 1 6\n") && run.Send("setcamera StationaryCam\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to StationaryCam under camera mode 1: found");
    const bool stationary = settle("StationaryCam", fixed);

    bool cone = false;
    for (int32_t asks = 0; ok && asks < 200 && !cone; ++asks) {
        cone = HasProp(run, "SampleTrafficCone");
        if (!cone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && cone && run.Send("setcamera WatchCam 1 SampleTrafficCone\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to WatchCam under camera mode 1: found");
    const bool watched = settle("WatchCam", watch);

    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(third) << output;
    EXPECT_TRUE(thirdLogged) << output;
    // Behind and above the player, no farther from its pivot than the pole, looking at it.
    const COORD3 at(eye[0], eye[1], eye[2]), feet(player[0], player[1], player[2]);
    EXPECT_GT(at.y, feet.y + 0.5f) << output;
    EXPECT_LT(at.z, feet.z - 1.0f) << output;
    const COORD3 toPlayer = feet + COORD3(0.0f, 1.0f, 0.0f) - at;
    EXPECT_GT(toPlayer.Length(), 1.0f) << output;
    EXPECT_LT(toPlayer.Length(), 5.0f) << output;
    EXPECT_GT(Dot(COORD3(eye[3], eye[4], eye[5]), toPlayer) / toPlayer.Length(), 0.8f) << output;
    EXPECT_TRUE(follows) << output;

    ASSERT_TRUE(stationary) << output;
    const float fixedEye[3] = {1.0f, 2.5f, -4.0f};
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(fixed[i], fixedEye[i], 1e-3f) << i << output;
    COORD3 toTarget = COORD3(0.0f, 1.0f, 6.0f) - COORD3(1.0f, 2.5f, -4.0f);
    toTarget.Normalize();
    EXPECT_GT(Dot(COORD3(fixed[3], fixed[4], fixed[5]), toTarget), 0.999f) << output;

    ASSERT_TRUE(watched) << output;
    const size_t line = output.rfind("[CAMERA] Main view logic camera WatchCam: members 3");
    ASSERT_NE(line, std::string::npos) << output;
    const size_t named = output.find("watched SampleTrafficCone at ", line);
    ASSERT_NE(named, std::string::npos) << output.substr(line, 300);
    COORD3 prop;
    ASSERT_EQ(std::sscanf(output.c_str() + named + 29, "%f,%f,%f", &prop.x, &prop.y, &prop.z), 3);
    // The watch camera's offset (0, 2, 1) in the cone's frame: sqrt(5) from it, looking at it.
    const COORD3 view(watch[0], watch[1], watch[2]);
    COORD3 toProp = prop - view;
    EXPECT_NEAR(toProp.Length(), std::sqrt(5.0f), 0.05f) << output;
    toProp.Normalize();
    EXPECT_GT(Dot(COORD3(watch[3], watch[4], watch[5]), toProp), 0.99f) << output;
}

// ---- The title cinematic ----

// The title cinematic's camera and stage tracks, from its own animation archive, take the main view
// (viewport 14) over: "getcamera" reads the eye moving along the camera track over the menu level, with
// the track's field of view. Leaving the front end ends the cinematic, and the first frame after it is a
// cut: the view is off the track at once, and two reads in a row agree.
TEST_F(ProcessTest, TheTitleCinematicsCameraTrackMovesTheMainViewAndItsEndCuts) {
    UseOwnGameFolder("disable_mainmenu_scene = false\nskip_cinematics = false\n");
    cHarnessRun run(*this, 6000);
    bool ok = run.AwaitLog("[CINEMATIC] Animation archive data/anim/cinematic/001_z_approach.big mounted\n") &&
              run.AwaitLog("[CINEMATIC] 001_z_approach begins playing\n") && run.Connect() && run.Send("connect\n");
    std::string replies;
    auto ask = [&](const std::string& line, const std::string& named, std::vector<float>& values) {
        return run.AskValues(ok, replies, line, named, values);
    };
    // The track: x 0, the eye from (2.6, -12) down and on to (1.8, -6) over 20 seconds, 45 degrees.
    auto onTrack = [](const std::vector<float>& eye) {
        return std::fabs(eye[0]) < 1e-3f && eye[1] <= 2.601f && eye[1] >= 1.799f && eye[2] >= -12.001f &&
               eye[2] <= -5.999f && std::fabs(eye[2] - (-12.0f + 7.5f * (2.6f - eye[1]))) < 0.01f;
    };
    std::vector<float> first, eye;
    ok = ok && ask("getcamera\n", "camera:", first) && first.size() == 12;
    bool moved = false;
    for (int32_t asks = 0; ok && asks < 400 && !moved; ++asks) {
        ok = ask("getcamera\n", "camera:", eye) && eye.size() == 12;
        moved = ok && eye[2] > first[2] + 0.05f;
    }
    const std::vector<float> during = eye;
    ok = ok && run.Send("changeflow cGameplayFlow\n") &&
         run.AwaitLog("[CINEMATIC] The end of 001_z_approach is announced\n");
    std::vector<float> after, again;
    ok = ok && ask("getcamera\n", "camera:", after) && after.size() == 12 && ask("getcamera\n", "camera:", again) &&
         again.size() == 12;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(moved) << output;
    EXPECT_TRUE(onTrack(first)) << first[0] << "," << first[1] << "," << first[2];
    EXPECT_TRUE(onTrack(during)) << during[0] << "," << during[1] << "," << during[2];
    EXPECT_NEAR(during[9], 45.0f, 0.05f);
    EXPECT_GT(during[5], 0.99f) << "looking along +z";
    EXPECT_LT(during[4], 0.0f) << "and a little down";
    EXPECT_FALSE(onTrack(after)) << after[0] << "," << after[1] << "," << after[2] << "\n" << output;
    for (int32_t i = 0; i < 10; ++i) EXPECT_NEAR(after[i], again[i], 1e-3f) << i << " a cut, no blend";
    EXPECT_NE(output.find("[CINEMATIC] Animation archive data/anim/default.big given back\n"), std::string::npos);
}

// With cinematics on, the front end's entry plays the title cinematic: START CINEMATIC starts it from the
// permanent archive and begins it once the world is ready, and its events start as its time reaches
// them; "getcinematic" reads it through the harness. Leaving the front end ends it, gives the world back
// and announces the end, in that order.
TEST_F(ProcessTest, TheFrontEndPlaysTheTitleCinematicAndLeavingItEndsIt) {
    UseOwnGameFolder("disable_mainmenu_scene = false\nskip_cinematics = false\nshow_cinematic_info = true\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Starting exclusive Cinematic:  ...\\artwork\\cinematics\\001_z_approach.txt\n") &&
              run.AwaitLog("[CINEMATIC] 001_z_approach begins playing\n") &&
              run.AwaitLog("[CINEMATIC] Event FadeIn starts at ") && run.AwaitLog("[CINEMATIC] Event Vignette starts at ");
    ok = ok && run.Connect() && run.Send("connect\ngetcinematic\n");
    std::string replies;
    for (int32_t tries = 0; ok && tries < 500 && replies.find("cinematic:") == std::string::npos; ++tries) {
        char buffer[512];
        const int32_t got = run.Receive(buffer, sizeof(buffer));
        if (got > 0)
            replies.append(buffer, static_cast<size_t>(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool read = replies.find("cinematic:001_z_approach,exclusive,") != std::string::npos;
    const bool ended = ok && run.Send("changeflow cGameplayFlow\n") &&
                       run.AwaitLog("[CINEMATIC] 001_z_approach ends at ") &&
                       run.AwaitLog("[CINEMATIC] The world is given back after 001_z_approach\n") &&
                       run.AwaitLog("[CINEMATIC] The end of 001_z_approach is announced\n") &&
                       run.AwaitLog("[FLOW] Entering GameplayFlow");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(read) << replies;
    // The missions hear of the end and let go of what they held for it.
    EXPECT_NE(output.find("[MISSION] Cinematic 001_z_approach ended: the missions' holds are released",
                          output.find("[CINEMATIC] The end of 001_z_approach is announced\n")),
              std::string::npos)
        << output;
    EXPECT_TRUE(ended) << output;
    EXPECT_LT(output.find("[CINEMATIC] 001_z_approach ends at "),
              output.find("[CINEMATIC] The end of 001_z_approach is announced\n"));
}

// The thrown crate's fly sound is a request of the engine: a Play of "SampleCrateFly" in "SampleCrate"
// with its position, velocity and sub-mix, whose answer (a refusal while sound effects cannot play)
// makes the audio manager forget it; the request pool is empty again afterwards. Disabled: the fly sound
// starts only for a prop an AI manager watches, and nothing in the game marks a thrown prop watched yet.
TEST_F(ProcessTest, DISABLED_TheThrownCratesFlySoundIsARequestOfTheEngine) {
    static const std::string PLAY = "[AUDIO] Play SampleCrateFly of SampleCrate: ReqID = ";
    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    const bool played = ok && SendUntilLogged(run, "throwprop 32769 0\n", PLAY);
    const bool forgotten = played && run.AwaitLog(": SampleCrateFly is forgotten\n");
    std::string replies, text;
    std::vector<float> values;
    const bool asked = forgotten && run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &text);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(played) << output;
    int32_t id = -1;
    float p[3] = {}, v[3] = {};
    char subMix[16] = {};
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(PLAY),
                          "[AUDIO] Play SampleCrateFly of SampleCrate: ReqID = %d, Position (%f, %f, %f), "
                          "Velocity (%f, %f, %f), SubMixPostfix %15s",
                          &id, &p[0], &p[1], &p[2], &v[0], &v[1], &v[2], subMix),
              8)
        << output;
    EXPECT_GE(id, 0);
    EXPECT_GT(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0.0f) << "posted as the crate flies";
    EXPECT_TRUE(std::string(subMix) == "Player" || std::string(subMix) == "Default" ||
                std::string(subMix) == "Zombie")
        << subMix;
    ASSERT_TRUE(forgotten) << output;
    EXPECT_NE(output.find("[AUDIO] ReqID = " + std::to_string(id) + " failed ("), std::string::npos) << output;
    ASSERT_TRUE(asked) << output;
    EXPECT_NE(text.find("mAudioRequestPool=0/128/"), std::string::npos) << text;
}

// The sample cinematic's stream is followed by the engine's request tracker from its start until its
// request ends, and the request pool is empty again afterwards.
TEST_F(ProcessTest, TheSampleCinematicsStreamIsFollowedByTheEnginesTracker) {
    UseOwnGameFolder("disable_mainmenu_scene = false\nskip_cinematics = false\n");
    cHarnessRun run(*this, 12000);
    bool ok = run.AwaitLog("[CINEMATIC] 001_z_approach begins playing\n") && run.Connect() &&
              run.Send("connect\nchangeflow cGameplayFlow\n") &&
              run.AwaitLog("[CINEMATIC] The end of 001_z_approach is announced\n") &&
              // In play once the in-game set shows: a cinematic asked for while the level still loads is not played.
              run.AwaitLog("[FE] Screen set 7 shows IGOverlay");
    static const std::string STOPPED = "cAudioRequestTracker: Stopped tracking ReqID = ";
    const std::string earlier = run.Log();
    const size_t before = earlier.size();
    int32_t stoppedBefore = 0;
    for (size_t at = earlier.find(STOPPED); at != std::string::npos; at = earlier.find(STOPPED, at + 1)) ++stoppedBefore;
    std::string replies, text;
    std::vector<float> values;
    // The cinematic's time read from its start until it has run half a second past the stream's readiness.
    static const std::string WAITED = "cAudioRequestTracker - WAIT_FOR_READY complete.  ReqID = ";
    ok = ok && run.Send("playcinematic sample_card\n");
    for (int32_t asks = 0; ok && asks < 2000; ++asks) {
        ok = run.AskValues(ok, replies, "getcinematic\n", "cinematic:", values) && values.size() == 10;
        if (ok && values[2] > 0.5f && run.Log().find(WAITED, before) != std::string::npos) break;
    }
    ok = ok && run.AwaitLog("[CINEMATIC] Stream sample_card from cinematics.big, flags 0\n");
    ok = ok && run.AwaitLog(STOPPED, stoppedBefore + 1);
    ok = ok && run.AwaitLog("[CINEMATIC] Front-end event CinematicTitleCardEnd_variation1 12\n");
    ok = ok && run.AskValues(true, replies, "audiopools\n", "audiopools:", values, &text);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const std::string log = run.Log().substr(before);
    const size_t started = log.find("cAudioRequestTracker: Started tracking ReqID = ");
    ASSERT_NE(started, std::string::npos) << log;
    int32_t id = -1;
    ASSERT_EQ(std::sscanf(log.c_str() + started, "cAudioRequestTracker: Started tracking ReqID = %d", &id), 1);
    EXPECT_NE(log.find("cAudioRequestTracker: Stopped tracking ReqID = " + std::to_string(id), started),
              std::string::npos)
        << log;
    // The soundtrack is a real stream of the sample data: it becomes ready paused, the tracker sees it
    // and lets it play; it is read from the cinematics archive and given back at its end.
    const size_t ready = log.find("cAudioStreamEx::Update - Voice Ready : ReqID = " + std::to_string(id) + "\n");
    const size_t waited = log.find("cAudioRequestTracker - WAIT_FOR_READY complete.  ReqID = " + std::to_string(id) + "\n");
    EXPECT_NE(log.find("cAudioStreamEx::QueueNextAsset: Opening Asset = cinematics.big:sample_card.pcm, ReqID = " +
                       std::to_string(id)),
              std::string::npos)
        << log;
    ASSERT_NE(ready, std::string::npos) << log;
    ASSERT_NE(waited, std::string::npos) << log;
    EXPECT_LT(ready, waited) << log;
    EXPECT_NE(log.find("cAudioStreamManager: Stream 0 Released - ReqID = " + std::to_string(id)), std::string::npos) << log;
    EXPECT_EQ(log.find("Stream starvation"), std::string::npos) << log;
    EXPECT_NE(text.find("mAudioRequestPool=0/128/"), std::string::npos) << text;
    EXPECT_NE(text.find("cAudioStreamEx::mSegPool=0/64/"), std::string::npos) << text;
    // The clock follows the stream: every read of the card's time before the stream is ready is 0, and
    // from then on it only moves forward, past half a second.
    // The frame whose time reaches the audio event asks for the stream: its read is one frame of the
    // counter.
    static const std::string READ = "[CINEMATIC] Current cinematic: sample_card,shared,";
    const size_t asked = log.find("[CINEMATIC] Stream sample_card from cinematics.big, flags 0\n");
    ASSERT_LT(asked, waited) << log;
    int32_t readsBefore = 0, readsAfter = 0, readsOfTheAsk = 0;
    float last = 0.0f;
    bool held = true, forward = true;
    for (size_t at = log.find(READ); at != std::string::npos; at = log.find(READ, at + 1)) {
        const float time = std::strtof(log.c_str() + at + READ.size(), nullptr);
        if (at < waited) {
            ++readsBefore;
            if (at > asked && readsOfTheAsk++ == 0)
                held = held && time < 0.05f;
            else
                held = held && time == 0.0f;
        } else {
            ++readsAfter;
            forward = forward && time >= last;
            last = time;
        }
    }
    EXPECT_GE(readsBefore, 1) << log;
    EXPECT_TRUE(held) << log;
    EXPECT_GE(readsAfter, 2) << log;
    EXPECT_TRUE(forward) << log;
    EXPECT_GT(last, 0.5f) << log;
}

// Played through the harness over running gameplay, the sample cinematic carries a copy of the sample
// crate on its prop rig's first slot ("getproprig"), fades the picture to black and back ("getcinematic"
// reads the vignette's radius and alpha) and sends its title card's event to the front end. A point light
// and the effects archive's sparks ride the same bone ("getproprigfx"), a knock plays where the crate is, and for their windows the first
// zone's barrel is hidden and its crate fades ("getzoneinstance"), both given back after.
TEST_F(ProcessTest, TheSampleCinematicCarriesACrateFadesToBlackAndBackAndSendsItsTitleCard) {
    UseOwnGameFolder("disable_mainmenu_scene = false\nskip_cinematics = false\n");
    // The card starts with a wait for the level's streaming, whose loads take many more of the fast waiting
    // frames on a busy machine: the budget only bounds a run that never gets there.
    cHarnessRun run(*this, 12000);
    bool ok = run.AwaitLog("[CINEMATIC] 001_z_approach begins playing\n") && run.Connect() &&
              run.Send("connect\nchangeflow cGameplayFlow\n") &&
              run.AwaitLog("[CINEMATIC] The end of 001_z_approach is announced\n");
    std::string replies;
    std::vector<float> before, values;
    ok = ok && run.AskValues(ok, replies, "getcinematic\n", "cinematic:", before) && before.size() == 10;
    ok = ok && run.Send("playcinematic sample_card\n") &&
         run.AwaitLog("Starting non-exclusive Cinematic:  ...\\artwork\\cinematics\\sample_card.txt\n");
    bool black = false, back = false;
    // The crate's copy on the rig's first slot, at its first and its latest read.
    std::vector<float> rig;
    std::string rigText;
    float firstX = -1.0f, lastX = -1.0f;
    std::vector<float> fx;
    float firstLightX = -1.0f, lastLightX = -1.0f, firstSparksX = -1.0f, lastSparksX = -1.0f;
    std::vector<float> barrel, crate;
    bool barrelHidden = false;
    float lowestCrateAlpha = 2.0f;
    for (int32_t asks = 0; ok && asks < 600 && !back; ++asks) {
        ok = run.AskValues(ok, replies, "getcinematic\n", "cinematic:", values) && values.size() == 10;
        if (!ok) break;
        // The darkest frame read depends on the frames' lengths: a loaded machine's longer frames can
        // step past the fade's last hundredth.
        if (values[8] == 0.0f && values[9] > 0.95f) black = true;
        if (black && std::fabs(values[8] - before[8]) < 1e-3f && std::fabs(values[9] - before[9]) < 1e-3f)
            back = true;
        ok = run.AskValues(ok, replies, "getproprig 0\n", "proprig:", rig, &rigText);
        if (ok && rig.size() == 4 && rigText.rfind("SampleCrate_01,", 0) == 0) {
            if (firstX < 0.0f) firstX = rig[1];
            lastX = rig[1];
        }
        // The light and the sparks on the same bone.
        ok = ok && run.AskValues(ok, replies, "getproprigfx\n", "proprigfx:", fx) && fx.size() == 8;
        if (ok && fx[0] >= 0.0f) {
            if (firstLightX < 0.0f) firstLightX = fx[1];
            lastLightX = fx[1];
        }
        if (ok && fx[4] == 1.0f) {
            if (firstSparksX < 0.0f) firstSparksX = fx[5];
            lastSparksX = fx[5];
        }
        // The first zone's barrel hidden and its crate faded for their windows.
        ok = ok && run.AskValues(ok, replies, "getzoneinstance barrel_01\n", "zoneinstance:", barrel) &&
             barrel.size() == 4;
        ok = ok && run.AskValues(ok, replies, "getzoneinstance crate_01\n", "zoneinstance:", crate) &&
             crate.size() == 4;
        if (ok && barrel[2] == 1.0f) barrelHidden = true;
        if (ok && crate[3] >= 0.0f && crate[3] < lowestCrateAlpha) lowestCrateAlpha = crate[3];
    }
    ok = ok && run.AwaitLog("[CINEMATIC] Front-end event CinematicTitleCardEnd_variation1 12\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(black) << "the picture reaches black";
    EXPECT_TRUE(back) << "and comes back to the vignette it had";
    // The copy rides the rig's bone along x (from 0 to 2 over the track), at the bone's height and depth.
    EXPECT_GE(firstX, 0.0f) << output;
    EXPECT_GT(lastX, firstX + 0.5f) << output;
    EXPECT_LE(lastX, 2.001f);
    EXPECT_NE(output.find("[CINEMATIC] Prop track sample_card~prop01 plays on row 0 of the prop rig\n"),
              std::string::npos)
        << output;
    EXPECT_LT(output.find("[CINEMATIC] Front-end event CinematicTitleCardStart_variation1 12\n"),
              output.find("[CINEMATIC] Front-end event CinematicTitleCardEnd_variation1 12\n"));
    // The point light and the sparks follow the bone as the crate does.
    EXPECT_GE(firstLightX, 0.0f) << output;
    EXPECT_GT(lastLightX, firstLightX + 0.5f) << output;
    EXPECT_GE(firstSparksX, 0.0f) << output;
    EXPECT_GT(lastSparksX, firstSparksX + 0.5f) << output;
    // The barrel is shown again and the crate opaque once their windows are over.
    EXPECT_TRUE(barrelHidden) << output;
    EXPECT_EQ(barrel.size() == 4 ? barrel[2] : -1.0f, 0.0f) << output;
    EXPECT_LT(lowestCrateAlpha, 0.9f) << output;
    EXPECT_EQ(crate.size() == 4 ? crate[3] : -1.0f, 1.0f) << output;
    // The knock plays from the sound's archive where the crate is.
    EXPECT_NE(output.find("[CINEMATIC] Sound crate_knock.sfx of sample.big at "), std::string::npos) << output;
}

// The title cinematic's exclusive start saves the main menu's lighting and its end gives it back. While
// it plays, its lighting events light the shots: "getcinematic" reads the dusk hour of its time-of-day
// event, the key light its lighting event overrides and the fog its fog event moves. Leaving the front
// end resumes the world at the saved hour, and the menu's own hour is logged again. The menu's fan and
// stage lamp are hidden while it plays and shown after it ("getpropdistance").
TEST_F(ProcessTest, TheTitleCinematicLightsItsShotsAndItsEndGivesTheLightingBack) {
    UseOwnGameFolder("disable_mainmenu_scene = false\nskip_cinematics = false\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("[CINEMATIC] World saved for 001_z_approach: hour ") &&
              run.AwaitLog("[CINEMATIC] 001_z_approach begins playing\n") && run.Connect() && run.Send("connect\n");
    std::string replies;
    std::vector<float> during, after;
    // A read once the cinematic's time has moved on, so the fog is on its way.
    for (int32_t asks = 0; ok && asks < 200; ++asks) {
        ok = run.AskValues(ok, replies, "getcinematic\n", "cinematic:", during) && during.size() == 10;
        if (ok && during[2] > 0.2f) break;
    }
    // The menu's fan (a moving prop) and stage lamp (hideable for cinematics) are hidden while it plays.
    ok = ok && run.Send("getpropdistance SampleMenuFan\ngetpropdistance SampleStageLamp\n") &&
         run.AwaitLog("[PROPS] Distance to SampleStageLamp: ");
    const std::string whilePlaying = run.Log();
    ok = ok && run.Send("changeflow cGameplayFlow\n") && run.AwaitLog("[CINEMATIC] The world resumes: hour ") &&
         run.AwaitLog("[CINEMATIC] The end of 001_z_approach is announced\n");
    ok = ok && run.AskValues(ok, replies, "getcinematic\n", "cinematic:", after) && after.size() == 10;
    ok = ok && run.Send("getpropdistance SampleMenuFan\ngetpropdistance SampleStageLamp\n") &&
         run.AwaitLog("[PROPS] Distance to SampleStageLamp: ", 2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_GT(during[2], 0.2f) << output;
    EXPECT_GE(during[4], 18.0f) << "the dusk hour";
    EXPECT_LE(during[4], 20.0f);
    EXPECT_EQ(during[5], 1.0f) << "the key light is the lighting event's";
    EXPECT_LT(during[6], 40.0f) << "the fog closes in";
    EXPECT_GT(during[6], 20.0f);
    EXPECT_EQ(after[5], 0.0f) << "the override ends with the cinematic";
    const auto hourOf = [&](const char* line) {
        const size_t at = output.find(line);
        return at == std::string::npos ? -1.0f : std::strtof(output.c_str() + at + std::strlen(line), nullptr);
    };
    const float saved = hourOf("[CINEMATIC] World saved for 001_z_approach: hour ");
    const float resumed = hourOf("[CINEMATIC] The world resumes: hour ");
    EXPECT_GE(saved, 0.0f) << output;
    EXPECT_EQ(saved, resumed);
    EXPECT_LT(output.find("[LIGHTING] 18:00\n"), output.find("[CINEMATIC] The world resumes: hour "));
    char menuHour[32];
    std::snprintf(menuHour, sizeof(menuHour), "[LIGHTING] %02d:00\n", static_cast<int32_t>(saved));
    EXPECT_NE(output.find(menuHour, output.find("[CINEMATIC] The world resumes: hour ")), std::string::npos)
        << output;
    // Each prop's line during the cinematic, then after it: hidden, then shown.
    const auto propLine = [](const std::string& log, const char* name, size_t from) {
        const std::string head = std::string("[PROPS] Distance to ") + name + ": ";
        const size_t at = log.find(head, from);
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    const size_t resumedAt = output.find("[CINEMATIC] The world resumes: hour ");
    for (const char* name : {"SampleMenuFan", "SampleStageLamp"}) {
        EXPECT_NE(propLine(whilePlaying, name, 0).find(", hidden"), std::string::npos) << name << whilePlaying;
        const std::string shown = propLine(output, name, resumedAt);
        EXPECT_FALSE(shown.empty()) << name << output;
        EXPECT_EQ(shown.find(", hidden"), std::string::npos) << shown;
    }
}

// The attached cameras and the weapon placement on the sample level, player 0 their subject:
// "setcamera FirstPersonCam" puts the eye 0.4 m in front of the player at head height (1.2192 m),
// looking along the player's facing; "setcamera PosterCam", with the sample traffic cone as the poster
// the player frames ("setposterobject"), puts the eye 2.3 m from the nearer fixed spot, raised and moved
// by the shot's offset. Holding the sample plank, the range camera's placement takes the plank's entry
// of "WeaponOverrideCam"; and a zombie's grapple of player 0 ("grappleplayer") puts the director in
// its grapple mode, the grapple camera player choosing the grapple kind's camera and playing its camera
// animation.
TEST_F(ProcessTest, TheAttachedCamerasFramePlayerZeroTheHeldPlankPlacesTheRangeCameraAndAGrappleTakesModeFour) {
    cHarnessRun run(*this, 6000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    std::string replies;
    auto ask = [&](const std::string& line, const std::string& named, std::vector<float>& values,
                   std::string* text = nullptr) { return run.AskValues(ok, replies, line, named, values, text); };
    auto settle = [&](const char* name, std::vector<float>& eye) {
        std::vector<float> previous;
        std::string text;
        for (int32_t asks = 0; ok && asks < 400; ++asks) {
            previous = eye;
            ok = ask("getcamera\n", "camera:", eye, &text) && eye.size() == 12;
            if (ok && text.find(name) != std::string::npos && previous.size() == 12 &&
                std::fabs(eye[0] - previous[0]) + std::fabs(eye[1] - previous[1]) + std::fabs(eye[2] - previous[2]) <
                    1e-4f)
                return true;
        }
        return false;
    };
    std::vector<float> player, first, poster, grapple;
    std::string grappleCamera;
    ok = ok && ask("getplayerinfo 0\n", "playerinfo:", player) && player.size() == 3;
    ok = ok && run.Send("setcamera FirstPersonCam\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to FirstPersonCam under camera mode 1: found");
    // The player may still be settling onto the floor: the eye counts once the feet stayed put across
    // its reading.
    bool firstSettled = false;
    for (int32_t tries = 0; ok && tries < 20 && !firstSettled; ++tries) {
        const std::vector<float> before = player;
        firstSettled = settle("FirstPersonCam", first);
        ok = ok && ask("getplayerinfo 0\n", "playerinfo:", player) && player.size() == 3;
        firstSettled = firstSettled && ok && std::fabs(player[0] - before[0]) + std::fabs(player[1] - before[1]) +
                                                     std::fabs(player[2] - before[2]) <
                                                 1e-4f;
    }

    ok = ok && AwaitSampleIdleRelease(run, EMPTY_HANDS_LINE);
    ok = ok && run.Send("setposterobject 0 SampleTrafficCone\n") &&
         run.AwaitLog("[CAMERA] Poster object of player 0: SampleTrafficCone") && run.Send("setcamera PosterCam\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to PosterCam under camera mode 1: found");
    // The cone may still be moving: the eye keeps its distance from the spot whatever the direction.
    bool posterSettled = false;
    for (int32_t asks = 0, seen = 0; ok && asks < 400 && !posterSettled; ++asks) {
        std::string text;
        ok = ask("getcamera\n", "camera:", poster, &text) && poster.size() == 12;
        seen += ok && text.find("PosterCam") != std::string::npos ? 1 : 0;
        posterSettled = seen >= 3;
    }

    const std::string placed = "[CAMERA] Placement from WeaponOverrideCam entry 50";
    ok = ok && run.Send("spawnprop SamplePlank\n");
    bool plank = false;
    for (int32_t asks = 0; ok && asks < 100 && !(plank = HasProp(run, "SamplePlank")); ++asks)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ok = ok && plank && run.Send("setcamera RangeModeCam\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to RangeModeCam under camera mode 1: found");
    const bool table = ok && SendUntilLogged(run, "giveitem SamplePlank\n", placed);

    // The grapple (state 10, kind 2) takes the kind's camera, which sways with the sample bank's camera
    // animation.
    const std::string chosen = "[CAMERA] Grapple camera GrappleCam2 for grapple kind 2, animated";
    const bool grappled = ok && SendUntilLogged(run, "grappleplayer 0\n", "[ACTOR] Player grappled: state ");
    const bool framed = grappled && run.AwaitLog(chosen);
    ok = ok && framed && ask("getcamera\n", "camera:", grapple, &grappleCamera) && grapple.size() == 12;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(firstSettled) << output;
    // In front of the head along the facing, looking the same way, level.
    const COORD3 feet(player[0], player[1], player[2]);
    const COORD3 eye(first[0], first[1], first[2]);
    EXPECT_NEAR(eye.y, feet.y + 1.2192f, 1e-3f) << output;
    COORD3 ahead(eye.x - feet.x, 0.0f, eye.z - feet.z);
    EXPECT_NEAR(ahead.Length(), 0.4f, 1e-3f) << output;
    ahead.Normalize();
    // The eye follows the head, which the idle pose sways a millimetre or so off the feet's line: the
    // look is along the facing within that.
    EXPECT_NEAR(first[3], ahead.x, 5e-3f) << output;
    EXPECT_NEAR(first[4], 0.0f, 1e-3f) << output;
    EXPECT_NEAR(first[5], ahead.z, 5e-3f) << output;

    ASSERT_TRUE(posterSettled) << output;
    // The player stands near the origin, strictly nearer to spot B (336.4, 2, -2.7) than to A.
    const COORD3 spot = COORD3(336.4f, 2.0f, -2.7f) + COORD3(-1.0f, 3.4f, 0.0f);
    EXPECT_NEAR((COORD3(poster[0], poster[1], poster[2]) - spot).Length(), 2.3f, 1e-2f) << output;

    EXPECT_TRUE(table) << output;
    ASSERT_TRUE(grappled) << output;
    ASSERT_TRUE(framed) << output;
    EXPECT_NE(grappleCamera.find("GrappleCam"), std::string::npos) << grappleCamera;
    // The fields end with the director's mode.
    ASSERT_GE(grappleCamera.size(), 3u);
    EXPECT_EQ(grappleCamera.substr(grappleCamera.size() - 3), ",4,") << grappleCamera;
}

// The level's start is a level change: the missions' steps run before its load and as it is ready,
// then the player goes to the start marker and the area tracking finds him on the sample floor.
TEST_F(ProcessTest, TheMainMenuLevelsStartRunsTheLevelChangeStepsPlacesThePlayerAtItsStartMarkerAndTellsItsArea) {
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=120", &output), 0) << output;
    EXPECT_EQ(output.find("No spawn position for the level have been found"), std::string::npos) << output;
    const size_t changing =
        output.find("[MISSION] Level about to change: zombie level state reset, radio quiet, AV event 92");
    ASSERT_NE(changing, std::string::npos) << output;
    const size_t ready = output.find(
        "[MISSION] Level ready: radio allowed, zombies within 5 of the player removed, guide arrow recalculates",
        changing);
    ASSERT_NE(ready, std::string::npos) << output;
    const size_t placed = output.find("[MISSION] Players placed at the start marker Start (0.00, 0.00, 0.00)", ready);
    ASSERT_NE(placed, std::string::npos) << output;
    EXPECT_NE(output.find("Actor added at index 0 is at (0.00, 0.00, 0.00)"), std::string::npos) << output;
    // The player starts on MenuFloor, the sample's area 7.
    EXPECT_NE(output.find("[MISSION] Area entered 7 (1)", placed), std::string::npos) << output;
}

// A mission's level load ("missionevent LevelChangeCall" runs its cMissionLoadLevel) takes the running
// main-menu level down and loads it again. The level's memory goes with it: no view, volume or registry
// may read it afterwards, which the sanitizer build would stop at, and the change reports no assertion:
// nothing freed from another memory region, no permanent allocation while unloading, nothing of the old
// level left when a region ends, and no actor drawn without the scene lighting of a loaded world. The run
// gets through the second level start, frames past it, and its own shutdown.
TEST_F(ProcessTest, AMissionsLevelLoadLeavesNothingReadingTheOldLevelsMemory) {
    UseOwnGameFolder("");
    namespace fs = std::filesystem;
    const fs::path data = fs::path(mExecutable).parent_path() / "data";
    // The game folder's own copy of the data, so that a loose mission file can stand in for the archive's.
    fs::remove(data);
    fs::copy(fs::path(GM_GAME_EXECUTABLE).parent_path() / "data", data, fs::copy_options::recursive);
    std::ofstream(data / "datafile" / "missions.txt") << "cMissionDefinition LevelChangeMission\n{\n"
                                                         "    Module = 0 MissionType = 8 StartTime = 0\n"
                                                         "    Duration = 86400 WaitUntilEnd = \"true\"\n"
                                                         "    cMissionOnEvent LevelChangeCall\n    {\n"
                                                         "        EventString = \"LevelChangeCall\"\n"
                                                         "        OnlyExecuteOnce = \"true\"\n"
                                                         "        cMissionLoadLevel LevelChangeStep { Level = "
                                                         "\"MAIN_MENU\" LevelSpawnPoint = \"Start\" }\n"
                                                         "    }\n}\n";
    std::string output;
    std::atomic<bool> ended{false};
    int status = -1;
    const std::string pidFile = mFolder.File("game.pid");
    std::thread game([&] {
        status = RunGameUnchecked("", "--headless --frames=20000 --harness-port=0", &output, pidFile);
        ended = true;
    });
    const std::string file = mFolder.File("game.txt");
    auto log = [&] {
        std::stringstream now;
        now << std::ifstream(file).rdbuf();
        return now.str();
    };
    auto await = [&](const std::string& text, int32_t n) {
        for (;;) {
            const bool over = ended;
            const std::string now = log();
            int32_t found = 0;
            for (size_t at = now.find(text); at != std::string::npos; at = now.find(text, at + 1)) ++found;
            if (found >= n) return true;
            if (over || now.find("Shutdown: begin shutdown") != std::string::npos) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    static constexpr const char* LISTENING = "Test harness: listening on 127.0.0.1:";
    bool ok = await(LISTENING, 1) && await("[MISSION] Mission LevelChangeMission started", 1);
    const std::string started = log();
    const unsigned long port =
        ok ? std::strtoul(started.c_str() + started.find(LISTENING) + std::strlen(LISTENING), nullptr, 10) : 0;
    const int32_t harness = sockets::CreateSocket(sockets::eSocketKind::Stream);
    ok = ok && port > 0 && port <= 65535 &&
         sockets::ConnectWithTimeout(harness, {sockets::ADDRESS_LOOPBACK, static_cast<uint16_t>(port)}, 5000) == 0;
    const std::string line = "connect\nmissionevent LevelChangeCall\n";
    ok = ok && sockets::SendAll(harness, line.data(), line.size(), 5000) == static_cast<int32_t>(line.size());
    const bool changed = ok && await("[MISSION] Level about to change", 2);
    const bool ready = changed && await("[MISSION] Level ready: ", 2);
    // Frames after the new start: the area tracking finds the player on the sample floor again.
    const bool onwards = ready && await("[MISSION] Area entered 7 (1)", 2);
    sockets::Close(harness);
    long pid = 0;
    std::ifstream(pidFile) >> pid;
    if (pid > 0 && !ended) kill(static_cast<pid_t>(pid), SIGTERM);
    game.join();
    fs::remove_all(data);
    EXPECT_TRUE(changed) << output;
    EXPECT_TRUE(ready) << output;
    EXPECT_TRUE(onwards) << output;
    ExpectNoAssertionReported(output);
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ShutdownStepsIn(output), SHUTDOWN_STEPS) << output;
}

TEST_F(ProcessTest, ADebugJumpStartsTheNamedMissionWithTheEarlierOnesOfTheModuleCompleted) {
    UseOwnGameFolder("DefaultMission = SampleLaterMission\n");
    std::string output;
    ASSERT_EQ(RunGame("", "--headless --frames=150", &output), 0) << output;
    // The third day's mission: level target 259200 x 35 / (4 x 86400) = 26, the player raised past it.
    const size_t jump = output.find("[MISSION] Debug jump to SampleLaterMission (StartTime 259200, level target 26, "
                                    "player level 27)");
    ASSERT_NE(jump, std::string::npos) << output;
    for (const char* earlier : {"SampleFirstMission", "SampleWatchMission", "SampleReachMission", "SampleEventMission"}) {
        const size_t done = output.find(std::string("[MISSION] Mission ") + earlier + " succeeded");
        EXPECT_LT(done, jump) << earlier << "\n" << output;
    }
    EXPECT_NE(output.find("[MISSION] Mission SampleLaterMission started (type 3)", jump), std::string::npos) << output;
}

// Player 0 takes the sample medicine ("spawnprop", "giveitem"): the missions learn its id and use the
// bottle up at their next store update, so the game has it no more.
TEST_F(ProcessTest, TheSampleMedicineAPlayerTakesIsLearnedAndUsedUp) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const bool bottle = ok && AwaitSampleIdleRelease(run, EMPTY_HANDS_LINE) && run.Send("spawnprop SampleQuellix\n") &&
                        AwaitProp(run, "SampleQuellix");
    const bool taken = bottle && run.Send("giveitem SampleQuellix\n") &&
                       run.AwaitLog("[MISSION] Player took item 85001: it is used up at the next store update\n");
    bool gone = false;
    for (int32_t asks = 0; taken && asks < 100 && !gone; ++asks) {
        gone = !HasProp(run, "SampleQuellix");
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(bottle) << output;
    ASSERT_TRUE(taken) << output;
    EXPECT_TRUE(gone) << output;
}

// The Grell battle started for a test on its level ("setparam BossBattle Grell"), with the broadcast
// log on: the sample Grell its file places is driven by his own logic (id 30, the boss goal). Its first
// frame enters Idle through the logic's BossStateChange, and his logic takes up the machine gun laid by
// him (PlayerAttachToObjectData sent by his logic), which the state info read-out shows as kind 1.
TEST_F(ProcessTest, TheSampleGrellRunsHisOwnLogicAndTakesUpHisMachineGun) {
    UseOwnGameFolder("main_menu_level = LEVEL_UNDERGROUND\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Grell\n") &&
         run.AwaitLog("[BATTLE] Battle 2 boss 0 registered: boss_grell");
    const std::string attach = "OUT: PlayerAttachToObjectData (Normal): npcaigrelllogic";
    ok = ok && run.AwaitLog(attach);
    const std::string idle = "[BOSS] boss_grell state info: kind 1, state 0,";
    ok = ok && SendUntilLogged(run, "getbossstate boss_grell\n", idle);
    const std::string commandLine = "[ACTOR] NPC boss_grell command: ";
    ok = ok && run.Send("getnpccommand boss_grell\n") && run.AwaitLog(commandLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    // Idle is entered by the logic's own event, before the read-out shows it.
    const size_t sent = output.find("OUT: BossStateChange (Normal): npcaibosslogic");
    ASSERT_NE(sent, std::string::npos) << output;
    EXPECT_LT(sent, output.find(idle)) << output;
}

// ---- Survivors riding with their leader in the running game ----

// A survivor following the local player boards the sample van with him. The player gets in through his
// vehicle logic ("settarget", "pressaction"); the sample survivor, spawned three metres from the van and
// led by him ("leadnpc"), asks its vehicle logic (id 21) for a seat, and the van gives it the seat beside
// the driver ("getnpcvehicle") and plays its get-in ("getnpccommand": the queued get-in as a script
// goal). The sample graph has no get-in animation yet, so the ride itself is not reached here.
TEST_F(ProcessTest, TheSampleSurvivorBoardsTheSampleVanItsLeaderDrivesThroughTheVehicleLogic) {
    cHarnessRun run(*this, 1200);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool van = false;
    for (int32_t asks = 0; ok && asks < 100 && !van; ++asks) {
        van = HasProp(run, "SampleVan");
        if (!van) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && van && run.AwaitLog("[PlayerAI] Logic pass: ");
    // An NPC the level does not have gets an answer too.
    std::string replies;
    const char* unknown = ok ? AwaitNamedReply(run, "getnpcvehicle Nobody\n", "error", &replies) : nullptr;
    const std::string unknownError = unknown != nullptr ? std::string(unknown, std::strcspn(unknown, "\n")) : "";
    // The menu camera stands beyond the prop pass's reach of the van: the view is put beside it.
    ok = ok && run.Send("setfixedcamera 26 8 8 26 6 16\nsetcamera StationaryCam\n") &&
         run.AwaitLog("[CAMERA] Main view camera set to StationaryCam under camera mode 1: found");
    ok = ok && run.Send("spawnnpc 1 SampleSurvivor 29 6 16\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor") && run.Send("leadnpc SampleSurvivor\n") &&
         run.AwaitLog("[ACTOR] NPC SampleSurvivor follows player");
    ok = ok && run.Send("settarget 0 SampleVan\npressaction 0 6\n");
    const bool entered = ok && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 vehicle MenuVan: action ");
    ok = entered && run.Send("pressaction 0 6 0\n");
    const std::string board = "[NPCAI] NPC SampleSurvivor vehicle MenuVan: action 0, line 136\n";
    const bool asked = ok && SendUntilLogged(run, "getnpccommand SampleSurvivor\n", board);
    const std::string seat = "[ACTOR] NPC SampleSurvivor vehicle: MenuVan, seat 1, seat state 1\n";
    const bool seated = asked && SendUntilLogged(run, "getnpcvehicle SampleSurvivor\n", seat);
    const std::string getIn = "[ACTOR] NPC SampleSurvivor command: logic 27, goal script;";
    const bool gettingIn = seated && SendUntil(run, "getnpccommand SampleSurvivor\n", [&run, &getIn, &seat]() {
        const std::string log = run.Log();
        return log.find(getIn, log.find(seat)) != std::string::npos;
    });
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(van) << output;
    EXPECT_TRUE(entered) << output;
    EXPECT_TRUE(asked) << output;
    EXPECT_TRUE(seated) << output;
    EXPECT_EQ(unknownError, "npc not found") << replies;
    EXPECT_TRUE(gettingIn) << output;
    // It asked for no seat once it had one: the boarding requests stop when the van has seated it.
    const size_t firstSeat = output.find(seat);
    ASSERT_NE(firstSeat, std::string::npos) << output;
    EXPECT_EQ(output.find(board, firstSeat + seat.size()), std::string::npos) << output;
}

// ---- The prop pass and the vehicle weapon in the running sample level ----

// The frame's prop pass wakes the sample crate put beside the camera and counts it among the props it
// updates ("getdynamicprops" reads the pass's count and the crate's active flag); moved 40 m away it
// sleeps.
TEST_F(ProcessTest, ThePropPassWakesTheCrateBesideTheViewAndLetsItSleepFarAway) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    ok = ok && AwaitProp(run, "SampleVan") && run.AwaitLog("[PlayerAI] Logic pass: ");
    std::string replies;
    std::vector<float> eye;
    ok = ok && run.AskValues(ok, replies, "getcamera\n", "camera:", eye) && eye.size() >= 3;
    constexpr int32_t CRATE = 0x8001;
    // Asks until the crate's flag reads as wanted; the pass's count of that frame comes with it.
    auto await = [&](int32_t wanted, std::vector<float>& values) {
        for (int32_t asks = 0; ok && asks < 100; ++asks) {
            if (!run.AskValues(ok, replies, "getdynamicprops " + std::to_string(CRATE) + "\n", "dynamicprops:", values))
                return false;
            if (values.size() >= 2 && static_cast<int32_t>(values[1]) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    char line[128];
    std::vector<float> near, far;
    if (ok) std::snprintf(line, sizeof(line), "setproppos %d %f %f %f\n", CRATE, eye[0] + 2.0f, eye[1], eye[2] + 2.0f);
    const bool woke = ok && run.Send(line) && await(1, near);
    if (ok) std::snprintf(line, sizeof(line), "setproppos %d %f %f %f\n", CRATE, eye[0] + 40.0f, 0.5f, eye[2]);
    const bool slept = woke && run.Send(line) && await(0, far);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(woke) << output;
    EXPECT_GE(near[0], 1.0f) << "the crate is among the props the pass updates";
    EXPECT_TRUE(slept) << output;
}

// The sample crate (instance 0x8001) put on the van's door side ("setproppos") blocks the seat path,
// so player 0 takes the seat at once (5) instead of getting in by the door; seated, his vehicle logic
// tries the van's weapon every frame, and the sample van carries no weapon item: riding it fires
// nothing (said once a run).
TEST_F(ProcessTest, TheLocalPlayerTakesTheBlockedSampleVanSeatAtOnceAndRidingItFiresNothing) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    ok = ok && AwaitProp(run, "SampleVan") && run.AwaitLog("[PlayerAI] Logic pass: ");
    // The van stands at (26, 6, 16) unturned; its door side's seat point is 1.68 m along its right.
    ok = ok && run.Send("setproppos 32769 27.68 6.7 16\nsettarget 0 SampleVan\npressaction 0 6\n");
    const std::string enter = "[PlayerAI] Player 0 vehicle MenuVan: action ";
    const bool sent = ok && SendUntilLogged(run, "getplayercommand 0\n", enter);
    ok = sent && run.Send("pressaction 0 6 0\n");
    const bool fired = ok && run.AwaitLog("[WEAPONS] Vehicle MenuVan has no weapon: riding it fires nothing\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(sent) << output;
    EXPECT_NE(output.find(enter + "5, line 395"), std::string::npos) << output;
    EXPECT_TRUE(fired) << output;
}

// The sample gift mission's event, once the sample idle has let go of the hands: its player-state
// switch gives the local player the sample plank, which the inventory then names; its raised dialog
// shows the key-item message, and its call goes on the radio's high level and rings there.
TEST_F(ProcessTest, TheSampleGiftMissionGivesTheLocalPlayerItsItem) {
    cHarnessRun run(*this, 3000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const bool free = ok && AwaitSampleIdleRelease(run, EMPTY_HANDS_LINE);
    const bool given = free && run.Send("missionevent SamplePlayerGift\n") &&
                       run.AwaitLog("[MISSION] SampleGiftPlank: player 0 is given SamplePlank\n");
    const bool held = given && SendUntilLogged(run, "getinventory\n", "items SamplePlank");
    const bool rings = held && run.AwaitLog("[RADIO] Call SampleGiftCall rings on level 2\n");
    // The harness's view of the radio: a call rang, on the high level, with the gift's call in front.
    std::string replies, radio;
    std::vector<float> values;
    const bool asked = rings && run.AskValues(true, replies, "getradio\n", "radio:", values, &radio);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(free) << output;
    EXPECT_TRUE(given) << output;
    EXPECT_TRUE(held) << output;
    EXPECT_NE(output.find("[MISSION] SampleGiftNotice: key item message 85014\n"), std::string::npos) << output;
    EXPECT_TRUE(rings) << output;
    ASSERT_TRUE(asked) << output;
    ASSERT_EQ(values.size(), 3u) << radio;
    EXPECT_GE(values[0], 1.0f) << radio;
    EXPECT_EQ(values[1], 2.0f) << radio;
    EXPECT_NE(radio.find("SampleGiftCall"), std::string::npos) << radio;
    const size_t queued = output.find("[RADIO] Call SampleGiftCall queued on level 2\n");
    EXPECT_LT(queued, output.find("[RADIO] Call SampleGiftCall rings on level 2\n")) << output;
}

// The sample plank given to player 0 hangs on him: it reads as an actor's prop and keeps its
// collision. Dropped, it hangs on no one and both marks are gone.
TEST_F(ProcessTest, AGivenSamplePlankHangsOnThePlayerUntilDropped) {
    cHarnessRun run(*this, 2000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    ok = ok && SpawnAndHoldSampleItem(run, EMPTY_HANDS_LINE, "SamplePlank");
    const auto parent = [&run]() {
        std::string replies;
        const char* values = AwaitNamedReply(run, "getpropparent SamplePlank\n", "propparent", &replies);
        return values != nullptr ? std::string(values, std::strcspn(values, "\r\n")) : std::string("none");
    };
    const std::string held = ok ? parent() : "none";
    ok = ok && run.Send("dropitem\n");
    std::string dropped = "none";
    for (int32_t asks = 0; ok && asks < 100 && dropped != "-1,0,0"; ++asks) {
        dropped = parent();
        if (dropped != "-1,0,0") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(held, "0,1,1") << output;
    EXPECT_EQ(dropped, "-1,0,0") << output;
}

// An effect given to the local player sits in its first slot and counts down with the frames; a save
// of the game (the AI save order through the game data) ends it and starts it again as restored, in
// the slot it was saved from.
TEST_F(ProcessTest, ALocalPlayersTimedEffectCountsDownAndComesBackFromASave) {
    cHarnessRun run(*this, 2000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const auto slots = [&run]() {
        std::string replies;
        const char* values = AwaitNamedReply(run, "geteffects\n", "effects", &replies);
        return values != nullptr ? std::string(values, std::strcspn(values, "\r\n")) : std::string();
    };
    // The first slot's type and time, -1 and 0 when the reply did not come.
    const auto first = [](const std::string& reply, float* seconds) {
        int32_t type = -1;
        *seconds = 0.0f;
        if (std::sscanf(reply.c_str(), "%d:%f", &type, seconds) != 2) type = -1;
        return type;
    };
    ok = ok && run.Send("giveeffect 5\n") && run.AwaitLog("[EFFECTS] Effect 5 given to the local player: 1");
    float given = 0.0f, later = 0.0f, restored = 0.0f;
    const int32_t givenType = ok ? first(slots(), &given) : -1;
    int32_t laterType = -1;
    // Each ask waits on the game's reply; the run's frame budget alone ends a count that never drops
    // (then the replies stop and the type reads -1).
    while (ok) {
        laterType = first(slots(), &later);
        if (laterType != 5 || later < given) break;
    }
    const bool saved = ok && run.Send("missionsave\n") && run.AwaitLog("[MISSION] Save of slot 0:");
    const std::string after = saved ? slots() : std::string();
    const int32_t restoredType = first(after, &restored);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && saved) << output;
    EXPECT_EQ(givenType, 5) << output;
    EXPECT_LE(given, 60.0f);
    EXPECT_GT(given, 0.0f);
    EXPECT_EQ(laterType, 5);
    EXPECT_LT(later, given) << "the effect counts down";
    const size_t ended = output.find("[EFFECTS] Effect 5 of player 0 ended");
    const size_t back = output.find("[EFFECTS] Effect 5 of player 0 restored");
    ASSERT_NE(back, std::string::npos) << output;
    EXPECT_LT(ended, back) << "what ran ends before the saved effect comes back";
    EXPECT_EQ(restoredType, 5) << after;
    EXPECT_GT(restored, 0.0f) << after;
    EXPECT_LE(restored, later) << after;
    EXPECT_NE(after.find(",-1:"), std::string::npos) << "the other slots stay free: " << after;
}

// The diva battle started for a test on her level ("setparam BossBattle Diva"): its first registration
// hangs her wire and finds the stage's effect nodes in its file, its set-up schedules the local player's
// fireworks games, the diva spawned under her battle's name is registered as its boss of kind 18, and
// the wire goes on stepping while the battle runs undecided.
TEST_F(ProcessTest, TheDivaBattleHangsItsWireFindsItsStageAndRegistersTheDiva) {
    UseOwnGameFolder("main_menu_level = LEVEL_FOOD_BARN\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle = RunBossBattle(run, "Diva", "[BATTLE] Battle 4 ready");
    bool ok = battle.mLevelReady && run.Send("spawnnpc 1 boss_diva 32 6 24\n") &&
              run.AwaitLog("[BATTLE] Battle 4 boss 0 registered: boss_diva, kind 18");
    const bool stepping = ok && run.AwaitLog("[BATTLE] Battle 4 wire step 61: ");
    std::string replies;
    const char* reply = stepping ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string state = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(stepping) << output;
    const size_t made = output.find("[BATTLE] Battle 4 wire made: 36 points over 3.50");
    ASSERT_NE(made, std::string::npos) << output;
    EXPECT_LT(made, output.find("[BATTLE] Battle 4 ready"));
    for (const char* nodes : {"type 0: 2", "type 1: 2", "type 2: 2", "type 4: 2", "type 5: 4"})
        EXPECT_NE(output.find(std::string("[BATTLE] Battle 4 stage nodes of ") + nodes), std::string::npos)
            << nodes << "\n"
            << output;
    EXPECT_NE(output.find("[BATTLE] Battle 4 diva games scheduled from 8.0 s, every 20.5 s"), std::string::npos)
        << output;
    int32_t index = -1, running = -1, isReady = -1;
    ASSERT_EQ(std::sscanf(state.c_str(), "%d,%d,%d", &index, &running, &isReady), 3) << replies;
    EXPECT_EQ(index, 4);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(isReady, 1);
    EXPECT_EQ(output.find("[BATTLE] Battle 4 result:"), std::string::npos) << output;
}

// The mascot battle started for a test on its level ("setparam BossBattle Mascot"): it takes the seven
// weapons its file places, the mascot spawned under its battle's name is registered as its boss of kind
// 8, and from then on the battle tests its flame's zone every frame for players to burn.
TEST_F(ProcessTest, TheMascotBattleRegistersTheMascotAndTestsItsFlameEveryFrame) {
    UseOwnGameFolder("main_menu_level = LEVEL_CRESTFIELD\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle = RunBossBattle(run, "Mascot", "[BATTLE] Battle 9 ready");
    bool ok = battle.mLevelReady && run.Send("spawnnpc 1 boss_mascot 8 0 8\n") &&
              run.AwaitLog("[BATTLE] Battle 9 boss 0 registered: boss_mascot, kind 8");
    const bool tested = ok && run.AwaitLog("[BATTLE] Battle 9 flame zone test 31: ");
    // The mascot's logic reads its arena from the battle's file once; with the player on the lower
    // floor it takes up the low loop.
    const std::string arena = "[BOSS] Mascot arena: floor node found, 3 patrols, 1 grottos, 1 climbs, "
                              "2 better positions, 0 jump-up, 1 jump-down\n";
    const std::string patrol = "[BOSS] Mascot patrol 0 taken at point ";
    const bool walked = tested && run.AwaitLog(arena) && run.AwaitLog(patrol);
    std::string replies;
    const char* reply = tested ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string state = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(tested) << output;
    ASSERT_TRUE(walked) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 9 data loaded from data/datafile/battles/battle_mascot.txt"),
              std::string::npos)
        << output;
    EXPECT_LT(output.find("[BATTLE] Battle 9 boss 0 registered: boss_mascot"),
              output.find("[BATTLE] Battle 9 flame zone test 1: "));
    // The seven weapons its file places, each under its own index.
    for (const char* weapon :
         {"0 registered: MascotFlameThrowerLeft\n", "1 registered: MascotFlameThrowerRight\n",
          "2 registered: MascotMaskWeapon\n", "3 registered: MascotMurderballLauncher\n",
          "4 registered: MascotMaskOnPlayer\n", "5 registered: MascotSpitballGunPreload\n",
          "6 registered: MascotWaterGunPreload\n"})
        EXPECT_NE(output.find(std::string("[BATTLE] Battle 9 weapon ") + weapon), std::string::npos) << weapon << output;
    int32_t index = -1, running = -1, isReady = -1;
    ASSERT_EQ(std::sscanf(state.c_str(), "%d,%d,%d", &index, &running, &isReady), 3) << replies;
    EXPECT_EQ(index, 9);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(isReady, 1);
    EXPECT_NE(output.find(arena), std::string::npos) << output;
    EXPECT_EQ(output.find(arena), output.rfind("[BOSS] Mascot arena: ")) << output;
    EXPECT_NE(output.find(patrol), std::string::npos) << output;
}

// The mascot battle started for a test with the broadcast log on: the mascot spawned into it is driven
// by its own logic (id 30, the boss goal), which announces its states through BossStateChange.
TEST_F(ProcessTest, TheSampleMascotRunsItsOwnLogicInItsBattle) {
    UseOwnGameFolder("main_menu_level = LEVEL_CRESTFIELD\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle =
        RunBossBattle(run, "Mascot", "[BATTLE] Battle 9 ready", "setparam online_enable_logging true\n");
    bool ok = battle.mLevelReady && run.Send("spawnnpc 1 boss_mascot 8 0 8\n") &&
              run.AwaitLog("[BATTLE] Battle 9 boss 0 registered: boss_mascot, kind 8");
    const std::string commandLine = "[ACTOR] NPC boss_mascot command: logic 30, goal bossgoal";
    ok = ok && SendUntilLogged(run, "getnpccommand boss_mascot\n", commandLine);
    ok = ok && run.AwaitLog("OUT: BossStateChange (Normal): npcaibosslogic");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
}

// The helicopter battle started for a test on its level ("setparam BossBattle Helicopter"), with the
// broadcast log on: the sample gunner spawned into it is driven by the helicopter's own logic (id 30,
// the boss goal); its first frame enters Idle through the logic's BossStateChange, and the helicopter
// announces its first move as BossBattleAction from the logic.
TEST_F(ProcessTest, TheSampleHelicopterRunsItsOwnLogicAndAnnouncesItsMoves) {
    UseOwnGameFolder("main_menu_level = LEVEL_ROOFTOP_HOTEL\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Helicopter\n") &&
         run.AwaitLog("[BATTLE] Battle 6 cable made: ");
    ok = ok && run.Send("spawnnpc 1 boss_helicopter 2 -100 5\n") && run.AwaitLog("[BATTLE] Battle 6 ready");
    const std::string move = "OUT: BossBattleAction (Normal): npcaihelicopterlogic";
    ok = ok && run.AwaitLog("[BOSS] Helicopter bound: its battle opens in the winch") && run.AwaitLog(move);
    // The sample bank has the move's clip: the battle plays it rather than dropping it.
    ok = ok && run.AwaitLog("[BATTLE] Battle 6 helicopter placed at ");
    const std::string commandLine = "[ACTOR] NPC boss_helicopter command: logic 30, goal bossgoal";
    ok = ok && SendUntilLogged(run, "getnpccommand boss_helicopter\n", commandLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
    EXPECT_EQ(output.find("names no animation"), std::string::npos) << output;
    // The played move keeps the helicopter busy: it is not announced again every frame.
    size_t announced = 0;
    for (size_t at = output.find(move); at != std::string::npos; at = output.find(move, at + 1)) ++announced;
    EXPECT_LE(announced, 4u) << output;
}

// The army battle started for a test on its level ("setparam BossBattle Army"), with the broadcast log
// on: the first sample gunner its file places is driven by the army's logic (id 30, the boss goal),
// which enters Idle through its BossStateChange and, in its own idle step, asks for the gunner's
// animation.
TEST_F(ProcessTest, TheSampleArmyGunnerRunsTheArmysLogic) {
    UseOwnGameFolder("main_menu_level = LEVEL_PROLOGUE\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Army\n") &&
         run.AwaitLog("[BATTLE] Battle 1 ready");
    const std::string commandLine = "[ACTOR] NPC boss_army_helicopter_1 command: logic 30, goal bossgoal";
    ok = ok && SendUntilLogged(run, "getnpccommand boss_army_helicopter_1\n", commandLine);
    ok = ok && run.AwaitLog("OUT: BossStateChange (Normal): npcaibosslogic");
    // The army's own step: the gunner asks for his gunner animation (state 20), which no other boss
    // logic asks for from its idle.
    ok = ok && SendUntilLogged(run, "getnpccommand boss_army_helicopter_1\n", ", anim state 20\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
}

// Player 0 in the sample level: a heading of 7 radians is stored wrapped (7 - 2pi) with the body heading
// turned by the same change, both within -pi..pi, and the main controller steps every frame. (The
// player's own logic faces him again afterwards, so the heading is set and read back in one send: the
// harness runs both lines in the same frame.)
TEST_F(ProcessTest, APlayersHeadingIsKeptWrappedWithItsBodyAndItsControllersStepEachFrame) {
    cHarnessRun run(*this, 2000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    const auto heading = [&run](const std::string& command, float* h, float* body, int32_t* updates) {
        std::string replies;
        const char* values = AwaitNamedReply(run, command, "playerheading", &replies);
        return values != nullptr && std::sscanf(values, "%f,%f,%d", h, body, updates) == 3;
    };
    float h0 = 0.0f, body0 = 0.0f, h1 = 0.0f, body1 = 0.0f, h2 = 0.0f, body2 = 0.0f;
    int32_t updates0 = 0, updates1 = 0, updates2 = 0;
    ok = ok && heading("getplayerheading 0\n", &h0, &body0, &updates0);
    ok = ok && heading("setplayerheading 0 7.0\ngetplayerheading 0\n", &h1, &body1, &updates1);
    // Asked again until a frame has run: the run's own end bounds the wait, not the wall clock.
    bool stepped = false;
    while (ok && !stepped && run.Log().find("Shutdown: begin shutdown") == std::string::npos) {
        if (!heading("getplayerheading 0\n", &h2, &body2, &updates2)) break;
        stepped = updates2 > updates1;
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const auto wrap = [](float a) { return std::remainder(a, 6.2831855f); };
    EXPECT_NEAR(h1, 7.0f - 6.2831855f, 0.05f) << h0 << " " << body0 << " " << h1 << " " << body1;
    // The body kept its offset from the heading through the turn.
    EXPECT_NEAR(wrap((body1 - h1) - (body0 - h0)), 0.0f, 0.05f) << body0 << " " << body1;
    for (float angle : {h0, body0, h1, body1, h2, body2}) {
        EXPECT_GE(angle, -3.1416f);
        EXPECT_LE(angle, 3.1416f);
    }
    EXPECT_GE(updates1, updates0);
    EXPECT_TRUE(stepped) << "the main controller stood while the game ran: " << updates1 << " " << updates2;
}

// The hangman battle started for a test on its level ("setparam BossBattle Hangman") with the sample
// hangman six metres from player 0's start: the battle made its noose at its first registration, and his
// own logic drives him (the boss goal of logic 30). He holds in Idle through the battle's first five
// seconds, then his transition test takes him on, each change a BossStateChange; inside his noose range
// he winds up, and his twirl's rope link goes out as a HangmanNooseAction; the rope in use is drawn as
// instances of the level's segment model, in the main view and in each shadow cascade.
TEST_F(ProcessTest, TheSampleHangmanRunsHisOwnGraphInHisBattle) {
    UseOwnGameFolder("main_menu_level = LEVEL_SOUTH_PLAZA\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Hangman\n") &&
         run.AwaitLog("[BATTLE] Battle 5 noose made: ");
    ok = ok && run.Send("spawnnpc 1 boss_hangman 3 0 9\n") && run.AwaitLog("[BATTLE] Battle 5 ready");
    const std::string stateLine = "[BOSS] boss_hangman state info: kind 5, state ";
    const auto leftIdle = [&run, &stateLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            // -1 is his state before his first logic frame.
            if (log.compare(at + stateLine.size(), 2, "0,") != 0 && log.compare(at + stateLine.size(), 2, "-1") != 0)
                return true;
        return false;
    };
    const bool fought = ok && SendUntil(run, "getbossstate boss_hangman\n", leftIdle);
    const std::string commandLine = "[ACTOR] NPC boss_hangman command: ";
    const bool commanded = fought && run.Send("getnpccommand boss_hangman\n") && run.AwaitLog(commandLine);
    const bool roped = commanded && SendUntilLogged(run, "getbossstate boss_hangman\n", "OUT: HangmanNooseAction");
    // In use, the rope shows: its segments draw as models of the level's segment model.
    const std::string drawnLine = "[BATTLE] Battle 5 noose drawn: ";
    const bool drawn = roped && SendUntilLogged(run, "getbossstate boss_hangman\n", drawnLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("[BATTLE] Battle 5 noose made: 6 ropes, ground -7.40"), std::string::npos) << output;
    ASSERT_TRUE(fought) << "his transition test took him out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    size_t first = output.find(stateLine);
    while (first != std::string::npos && output.compare(first + stateLine.size(), 2, "-1") == 0)
        first = output.find(stateLine, first + 1);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.compare(first + stateLine.size(), 2, "0,"), 0) << "Idle through the grace\n" << output;
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
    // Out of melee reach and inside his noose range he winds up, and his twirl links the rope.
    EXPECT_TRUE(roped) << "his windup sent no rope action\n" << output;
    ASSERT_TRUE(drawn) << "the rope in use drew no segment\n" << output;
    int32_t models = 0, shadows = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(drawnLine) + drawnLine.size(),
                          "%d segment models, %d shadow passes", &models, &shadows),
              2)
        << output;
    EXPECT_GT(models, 0);
    EXPECT_GE(shadows, 0);
    EXPECT_EQ(output.find("dbAssert"), std::string::npos) << output;
    // His file is read with the others, none refused.
    const std::string definitions = "[BOSS] Boss definitions: ";
    const size_t read = output.find(definitions);
    ASSERT_NE(read, std::string::npos) << output;
    const std::string counts = output.substr(read, output.find('\n', read) - read);
    EXPECT_NE(counts.find(" files read, 0 refused"), std::string::npos) << counts;
}

// The sample gift mission's crate event: its spawn action makes a sample crate under the action's own
// name, and on the frame the crate is ready its two commands run: the crate takes the mission mark in
// its state bits, and the sample door opens to its negative side (state 3, or opening towards it, 5).
TEST_F(ProcessTest, TheSampleCrateDropSpawnsANamedCrateWhoseReadyFrameMarksItAndOpensTheSampleDoor) {
    cHarnessRun run(*this, 2000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    ok = ok && run.AwaitLog("[MISSION] Mission SampleGiftMission started") && run.Send("missionevent SampleCrateDrop\n") &&
         run.AwaitLog("[MISSION] SampleMissionCrate: spawns SampleCrate as 0x");
    const bool ready = ok && run.AwaitLog("[MISSION] SampleMissionCrate: its prop is ready; the children run\n");
    const bool opened = ready && run.AwaitLog("[MISSION] SampleDoorOpen: door MenuDoor command 9 sets state 3");
    std::string replies;
    const auto values = [&run, &replies](const char* name) {
        const char* reply = AwaitNamedReply(run, (std::string("getnamedprop ") + name + "\n").c_str(), "namedprop",
                                            &replies);
        return reply != nullptr ? std::string(reply, std::strcspn(reply, "\r\n")) : std::string("none");
    };
    const std::string crate = opened ? values("SampleMissionCrate") : "none";
    const std::string door = opened ? values("MenuDoor") : "none";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(ready) << output;
    EXPECT_TRUE(opened) << output;
    const size_t mark = output.find("[MISSION] SampleMissionCrateMark: command 26 to SampleMissionCrate\n");
    EXPECT_LT(output.find("[MISSION] SampleMissionCrate: its prop is ready"), mark) << output;
    char item[64] = {};
    int32_t stateBits = 0, doorState = -2;
    ASSERT_EQ(std::sscanf(crate.c_str(), "%63[^,],%d,%d", item, &stateBits, &doorState), 3) << replies;
    EXPECT_STREQ(item, "SampleCrate");
    EXPECT_NE(stateBits & 0x40, 0) << crate;
    EXPECT_EQ(doorState, -1) << "the crate is no door";
    ASSERT_EQ(std::sscanf(door.c_str(), "%63[^,],%d,%d", item, &stateBits, &doorState), 3) << replies;
    EXPECT_STREQ(item, "SampleDoor");
    EXPECT_TRUE(doorState == 3 || doorState == 5) << door;
}

// The watch mission's event "SampleZombieActions" runs its zombie factory in the running game: the
// sample warehouse is stocked from the first pool with the three fat and two skinny zombies it asks
// for, every one at a free point of the warehouse's floor, between the factory's start and end lines.
TEST_F(ProcessTest, TheSampleZombieFactoryStocksTheSampleWarehouse) {
    cHarnessRun run(*this, 3000);
    const bool ready = run.AwaitLog("[MISSION] Mission SampleWatchMission started") && run.Connect() &&
                       run.Send("connect\n");
    const bool stocked = ready && run.Send("missionevent SampleZombieActions\n") &&
                         run.AwaitLog("(Created 5 zombies)\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ready) << output;
    ASSERT_TRUE(stocked) << output;
    ExpectInOrder(output, {"[EXECUTE] SampleZombieFactory\n", "START: cMissionZombieFactory::CreateZombiesCallback()",
                           "StockWithZombies type 0 mCount 3\n", "StockWithZombies type 2 mCount 2\n",
                           "END: cMissionZombieFactory::CreateZombiesCallback()"});
    EXPECT_EQ(output.find("Couldn't find a valid zombie spawn position"), std::string::npos) << output;
    EXPECT_EQ(output.find("Failed to find warehouse"), std::string::npos) << output;
}

// ---- The scene's replay of the running sample level ----

// The scene records every frame: player 0 walking on the sample level (his stick held forward,
// "playerstick") leaves two recorded frames in a row apart, and his replay reader shows him half-way
// between them ("getreplay": the newest such pair, shown at 0, 1 and 0.5).
TEST_F(ProcessTest, TheRecordedSampleLevelPlaysTheWalkingPlayerBackBetweenTwoRecordedFrames) {
    cHarnessRun run(*this, 1000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    ok = ok && run.Send("playerstick 0 0 1 1\n");
    std::string replies;
    float v[9] = {};
    bool found = false;
    // Asked until the walk has been recorded (a busy machine runs fewer frames per ask).
    for (int32_t asks = 0; ok && asks < 100 && !found; ++asks) {
        const char* reply = AwaitNamedReply(run, "getreplay 0 0.01\n", "replay", &replies, "no replay frames");
        found = reply != nullptr && std::sscanf(reply, "%f,%f,%f,%f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4],
                                                &v[5], &v[6], &v[7], &v[8]) == 9;
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && run.Send("playerstick 0 0 0 0\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(found) << replies;
    const COORD3 earlier(v[0], v[1], v[2]), later(v[3], v[4], v[5]);
    EXPECT_GE((later - earlier).Length(), 0.01f) << replies;
    for (int32_t axis = 0; axis < 3; ++axis) {
        EXPECT_GE(v[6 + axis], std::min(v[axis], v[3 + axis]) - 1e-4f) << axis << " " << replies;
        EXPECT_LE(v[6 + axis], std::max(v[axis], v[3 + axis]) + 1e-4f) << axis << " " << replies;
        EXPECT_NEAR(v[6 + axis], 0.5f * (v[axis] + v[3 + axis]), 1e-3f) << axis << " " << replies;
    }
}

// The sample Vodevida in the gunship battle ("setparam BossBattle Vodevida Gunship"), with the
// broadcast log on: his own logic takes him (logic 30, the boss goal), latches ready once the battle
// runs, and his first frame's BossStateChange comes from the boss logic.
TEST_F(ProcessTest, TheSampleVodevidaRunsHisOwnLogicInTheGunshipBattle) {
    UseOwnGameFolder("main_menu_level = LEVEL_ROOFTOP_ZOVUZIR\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Vodevida Gunship\n") &&
         run.AwaitLog("[BATTLE] Battle 15 gunship registered: VodevidaGunship");
    ok = ok && run.Send("spawnnpc 1 cast_vodevida_boss 2 0 5\n") && run.AwaitLog("[BATTLE] Battle 15 ready");
    ok = ok && run.AwaitLog("[BOSS] Vodevida ready at ");
    const std::string stateLine = "[BOSS] cast_vodevida_boss state info: kind 14, state ";
    ok = ok && SendUntilLogged(run, "getbossstate cast_vodevida_boss\n", stateLine);
    const std::string commandLine = "[ACTOR] NPC cast_vodevida_boss command: ";
    ok = ok && run.Send("getnpccommand cast_vodevida_boss\n") && run.AwaitLog(commandLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    // His logic's own state change for him, NPC 1 (his target's events name a human), in the frame that
    // made him ready.
    const std::string readyLine = "[BOSS] Vodevida ready at ";
    const size_t ready = output.find(readyLine) + readyLine.size();
    const std::string readyTime = " mTime=" + output.substr(ready, output.find(' ', ready) - ready) + " ";
    const std::string change = "OUT: BossStateChange (Normal): npcaibosslogic",
                      stateEvent = "NPC=1 Actr=255 mNewState=";
    bool sent = false;
    for (size_t event = output.find(change); event != std::string::npos && !sent;
         event = output.find(change, event + 1)) {
        const size_t line = output.find('\n', event) + 1, end = output.find('\n', line);
        const std::string record = output.substr(line, end - line);
        sent = record.find(stateEvent) != std::string::npos && record.find(readyTime) != std::string::npos;
    }
    EXPECT_TRUE(sent) << "his own state change as he became ready (at" << readyTime << ")\n" << output;
    EXPECT_EQ(output.find("[BATTLE] Battle 15 result:"), std::string::npos) << "Vodevida is alive\n" << output;
}

// ---- The sample mission's presentation ----

// The sample gift mission's event "SamplePresentation" starts its effect, whose handle the particle
// manager still runs, posts the fade down (113) and then the slow fade up (116) in that order, and
// takes the player to the sample spawn point MenuSpawnEast (12, 0, 28) of the main-menu layout.
TEST_F(ProcessTest, TheSampleMissionsPresentationPlaysItsEffectAndFadesAndTeleportsThePlayer) {
    cHarnessRun run(*this, 900);
    bool ok = run.AwaitLog("[MISSION] Mission SampleGiftMission started") && run.AwaitLog(LEVEL_ZOMBIES_LINE) &&
              run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\nmissionevent SamplePresentation\n") &&
              run.AwaitLog("[MISSION] SamplePresentationTeleport: player 0 teleported to ");
    std::string replies;
    const char* effect = ok ? AwaitNamedReply(run, "getmissioneffect SamplePresentationEffect\n", "missioneffect",
                                              &replies)
                            : nullptr;
    const std::string effectReply = effect != nullptr ? std::string(effect, std::strcspn(effect, "\n")) : "";
    const char* values = ok ? AwaitNamedReply(run, "getplayerinfo 0\n", "playerinfo", &replies) : nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const bool placed = values != nullptr && std::sscanf(values, "%f,%f,%f", &x, &y, &z) == 3;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(effectReply.find(",alive"), std::string::npos) << effectReply << "\n" << replies;
    ASSERT_TRUE(placed) << replies;
    EXPECT_LT(std::hypot(x - 12.0f, z - 28.0f), 2.0f) << x << " " << z << "\n" << output;
    ExpectInOrder(output, {"[EXECUTE] SamplePresentationEffect\n",
                           "[MISSION] SamplePresentationEffect: effect 5 started as ",
                           "[MISSION] SamplePresentationFadeDown: fade down, AV event 113\n",
                           "[MISSION] SamplePresentationFadeUp: fade up, AV event 116\n",
                           "[MISSION] SamplePresentationTeleport: player 0 teleported to "});
}

// With "online_display_event_metrics" on from the run's own "user.ini", the broadcast manager keeps its
// event statistics: the sample level's start sends its game-state sync points and the players' clothing,
// each counted by its type ("geteventstats 107", with every type sent), the types adding up to the
// totals; the sample survivor spawned beside it, which the player does not control, counts as seen by
// the camera every frame and is fully seen after 50 frames ("getnpcregistry").
TEST_F(ProcessTest, TheSampleLevelsEventsAreCountedByTypeAndASpawnedSurvivorIsFullySeen) {
    UseOwnGameFolder("online_display_event_metrics = true\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\ngeteventstats 107\n");
    const std::string statistics = "[BROADCAST] Event statistics: sent ";
    ok = ok && run.AwaitLog(statistics) && run.Send("spawnnpc 1 SampleSurvivor 32 6 24\n") &&
         run.AwaitLog("[ACTOR] NPC slot 0 spawned SampleSurvivor");
    // Asked again until 50 frames have run; a run that ends first answers no more.
    bool seen = false;
    for (int32_t tries = 0; ok && !seen; ++tries) {
        ok = run.Send("getnpcregistry SampleSurvivor\n") && run.AwaitLog("[NPC] Registry: count ", tries + 1);
        seen = run.Log().find("SampleSurvivor at entry 0, seen meter 1.00") != std::string::npos;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok && seen) << output;
    const size_t at = output.find(statistics);
    const std::string line = output.substr(at, output.find('\n', at) - at);
    int32_t sent = 0, sentBytes = 0, received = 0, receivedBytes = 0, type = 0, typeSent = 0, typeReceived = 0;
    int32_t read = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "[BROADCAST] Event statistics: sent %d (%d bytes), received %d (%d bytes); type %d sent %d, "
                          "received %d; sent by type%n",
                          &sent, &sentBytes, &received, &receivedBytes, &type, &typeSent, &typeReceived, &read),
              7)
        << line;
    EXPECT_EQ(type, 107);
    EXPECT_GE(typeSent, 1) << line;
    EXPECT_GT(sentBytes, sent) << line;
    EXPECT_EQ(received, 0) << "no peer: " << line;
    int32_t listed = 0, sum = 0, each = 0, count = 0, used = 0;
    for (const char* cursor = line.c_str() + read; std::sscanf(cursor, " %d:%d%n", &each, &count, &used) == 2;
         cursor += used) {
        sum += count;
        if (each == 107) { EXPECT_EQ(count, typeSent); }
        ++listed;
    }
    EXPECT_GE(listed, 2) << line;
    EXPECT_EQ(sum, sent) << line;
}

// The magicians' battle started for a test on its level ("setparam BossBattle Magicians"), with the
// broadcast log on: the sample chaser its file places is driven by his own logic (the boss goal of
// logic 30). Past the battle's first 2 seconds he weighs his desires with player 0 as his target, a few
// metres off and untouched for longer than "player_contact_timer": his first state of his own is a chase
// (3), and each change is a BossStateChange from the logic. His file's four scoring nodes are his.
TEST_F(ProcessTest, TheSampleChaserInTheMagiciansBattleChasesAnUntouchedPlayer) {
    UseOwnGameFolder("main_menu_level = LEVEL_MAREMONT_CASINO\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    const bool early = ok && run.Log().find("[PlayerAI] Level ready: ") == std::string::npos;
    ok = early && run.Send("connect\nsetparam online_enable_logging true\nsetparam BossBattle Magicians\n") &&
         run.AwaitLog("[BATTLE] Battle 8 ready");
    const std::string stateLine = "[BOSS] boss_magician2 state info: kind 7, state ";
    const auto leftIdle = [&run, &stateLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            if (log.compare(at + stateLine.size(), 2, "0,") != 0 && log.compare(at + stateLine.size(), 2, "-1") != 0)
                return true;
        return false;
    };
    const bool desired = ok && SendUntil(run, "getbossstate boss_magician2\n", leftIdle);
    const std::string commandLine = "[ACTOR] NPC boss_magician2 command: ";
    const bool commanded = desired && run.Send("getnpccommand boss_magician2\n") && run.AwaitLog(commandLine);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(desired) << "his desires took him out of Idle\n" << output;
    ASSERT_TRUE(commanded) << output;
    size_t own = output.find(stateLine);
    while (own != std::string::npos && (output.compare(own + stateLine.size(), 2, "0,") == 0 ||
                                        output.compare(own + stateLine.size(), 2, "-1") == 0))
        own = output.find(stateLine, own + 1);
    ASSERT_NE(own, std::string::npos) << output;
    EXPECT_EQ(output.compare(own + stateLine.size(), 2, "3,"), 0) << "a chase first\n" << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    const std::string change = "OUT: BossStateChange (Normal): npcaibosslogic", stateEvent = "mNewState=3 ";
    bool chaseSent = false;
    for (size_t event = output.find(change); event != std::string::npos && !chaseSent;
         event = output.find(change, event + 1)) {
        const size_t line = output.find('\n', event) + 1, end = output.find('\n', line);
        const size_t value = output.find(stateEvent, line);
        chaseSent = value != std::string::npos && value < end;
    }
    EXPECT_TRUE(chaseSent) << "the chase went out from the logic\n" << output;
    EXPECT_EQ(output.find("boss_magician2.txt\": "), std::string::npos) << "his file read without error\n" << output;
}

// A one-second exclusive cinematic without an animation archive of its own ("playcinematic
// sample_pause") over the militia battle, whose two front-row men and the player are posed from the
// default bank: the bank is read back into its slot at once, the actors let go of it first and bind to
// it again, nothing is given back at the end, and the game runs on to its own shutdown (no pose reads a
// freed bank, which the sanitizer would stop).
TEST_F(ProcessTest, AnExclusiveCinematicWithoutAnArchiveKeepsTheDefaultBankTheActorsArePosedFrom) {
    UseOwnGameFolder("main_menu_level = LEVEL_GLIMMER_EXTERIOR\nskip_cinematics = false\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    ok = ok && run.Send("connect\nsetparam BossBattle Militia\n") && run.AwaitLog("[BATTLE] Battle 10 ready") &&
         run.AwaitLog("[ACTOR] Actors drawn in the main view: player 0 NPC slot 0 NPC slot 1");
    ok = ok && run.Send("playcinematic sample_pause\n") &&
         run.AwaitLog("[CINEMATIC] The end of sample_pause is announced");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_NE(output.find("Starting exclusive Cinematic:  ...\\artwork\\cinematics\\sample_pause.txt"),
              std::string::npos)
        << output;
    const size_t kept = output.find("[CINEMATIC] Animation archive data/anim/default.big kept");
    EXPECT_NE(kept, std::string::npos) << output;
    EXPECT_EQ(output.find("[CINEMATIC] Animation archive data/anim/default.big kept", kept + 1), std::string::npos);
    EXPECT_EQ(output.find("data/anim/default.big given back"), std::string::npos) << output;
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
}

// The militia battle's second visit: once its front-row men are in the world, slot 0's man is killed
// ("killnpc") and a one-second exclusive cinematic ("playcinematic sample_pause") suspends the battle;
// resumed, the visit admits slot 1's man and slot 2's (his partner beaten) and keeps slot 3's out
// (spawn bytes 0110, his partner still up). While the level streams in again after the cinematic the
// battle steps on and registers its men, and "getbattle" finds it running and ready.
TEST_F(ProcessTest, TheMilitiaBattleResumedAfterAnExclusiveCinematicAdmitsTheBeatenMansPartner) {
    UseOwnGameFolder("main_menu_level = LEVEL_GLIMMER_EXTERIOR\nskip_cinematics = false\n");
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect();
    ok = ok && run.Send("connect\nsetparam BossBattle Militia\n") && run.AwaitLog("[BATTLE] Battle 10 ready") &&
         run.AwaitLog("[ACTOR] Actors drawn in the main view: player 0 NPC slot 0 NPC slot 1");
    ok = ok && run.Send("killnpc boss_militiamen3\n") && run.AwaitLog("[ACTOR] NPC boss_militiamen3 killed");
    ok = ok && run.Send("playcinematic sample_pause\n") &&
         run.AwaitLog("[CINEMATIC] The end of sample_pause is announced");
    const std::string visit = "[BATTLE] Battle 10 visit to level index 0: spawn 0110";
    ok = ok && run.AwaitLog(visit) && run.AwaitLog("[BATTLE] Battle 10 ready", 2);
    std::string replies;
    const char* reply = ok ? AwaitNamedReply(run, "getbattle\n", "battle", &replies) : nullptr;
    const std::string battle = reply != nullptr ? std::string(reply, std::strcspn(reply, "\n")) : std::string();
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const size_t suspended = output.find("[BATTLE] Battle 10 (Militia) suspended");
    const size_t second = output.find(visit);
    ASSERT_NE(suspended, std::string::npos) << output;
    EXPECT_LT(suspended, second) << output;
    const size_t ready = output.find("[BATTLE] Battle 10 ready", second);
    ASSERT_NE(ready, std::string::npos) << output;
    for (const char* line : {"[BATTLE] Battle 10 keeps boss_militiamen3 out: not due",
                             "[BATTLE] Battle 10 keeps boss_militiamen2 out: not due"})
        EXPECT_NE(output.find(line, second), std::string::npos) << line << "\n" << output;
    const size_t registered = output.find("[BATTLE] Battle 10 boss 2 registered: boss_militiamen1", second);
    EXPECT_LT(registered, ready) << "slot 2's man is due and waited for\n" << output;
    EXPECT_EQ(output.find("[BATTLE] Battle 10 boss 3 registered"), std::string::npos) << output;
    int32_t index = -1, state = -1, isReady = -1, outcome = -1;
    ASSERT_EQ(std::sscanf(battle.c_str(), "%d,%d,%d,%d", &index, &state, &isReady, &outcome), 4) << replies;
    EXPECT_EQ(index, 10);
    EXPECT_EQ(state, 1) << "running";
    EXPECT_EQ(isReady, 1);
    EXPECT_EQ(outcome, 2) << "undecided: slot 3's man has never come";
}

// The militia battle on its first level with the broadcast log on, and the sample thug spawned into it
// (he reads only the running battle): the front-row men are driven by their own logic (logic 30, the
// boss goal) whose first frame's BossStateChange comes from the boss logic, each finds his numbered
// rifle among the battle file's props, made through PropCreationRequest, and takes it.
TEST_F(ProcessTest, TheMilitiaMenRunTheirOwnLogicAndTakeTheirRifles) {
    UseOwnGameFolder("main_menu_level = LEVEL_GLIMMER_EXTERIOR\n");
    cHarnessRun run(*this, 3000);
    bool early = false;
    bool ok = StartLoggedBattle(run, "Militia", "[BATTLE] Battle 10 ready", &early);
    ok = ok && run.Send("spawnnpc 1 SampleThug 0 0 -5\n") && run.AwaitLog("spawned SampleThug");
    const char* const names[2] = {"boss_militiamen3", "SampleThug"};
    const int32_t kinds[2] = {11, 16};
    for (int32_t i = 0; i < 2 && ok; ++i) ok = AwaitBossCommand(run, names[i], kinds[i]);
    ok = ok && run.AwaitLog("OUT: PlayerAttachToObjectData (Normal): npcaimilitialogic");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    for (const char* name : names) ASSERT_NO_FATAL_FAILURE(ExpectBossGoal(output, name));
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
    EXPECT_NE(output.find("OUT: PropCreationRequest"), std::string::npos) << output;
}

// The postman battle at Crown Point with the broadcast log on: the postman its file places is driven by
// his own logic (logic 30, the boss goal), whose first frame's BossStateChange comes from the boss logic,
// and which then plays his own states' animations.
TEST_F(ProcessTest, ThePostmanRunsHisOwnLogic) {
    UseOwnGameFolder("main_menu_level = LEVEL_CROWN_POINT\n");
    cHarnessRun run(*this, 3000);
    bool early = false;
    bool ok = StartLoggedBattle(run, "Postman", "[BATTLE] Battle 12 ready", &early);
    ok = ok && AwaitBossCommand(run, "boss_postman", 10);
    const std::string commandLine = "[ACTOR] NPC boss_postman command: ";
    // His own logic: once his battle's nodes and shotgun are found he asks for the animations of his
    // own states (555 to 565), which no other boss logic asks for.
    const auto ownAnimation = [&run, &commandLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(commandLine); at != std::string::npos; at = log.find(commandLine, at + 1)) {
            const size_t end = log.find('\n', at);
            const size_t anim = log.rfind(", anim state ", end);
            if (anim == std::string::npos || anim < at) continue;
            const int32_t state = std::atoi(log.c_str() + anim + 13);
            if (state >= 555 && state <= 565) return true;
        }
        return false;
    };
    ok = ok && SendUntil(run, "getnpccommand boss_postman\n", ownAnimation);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
}

// The sample train gunner spawned into the train chase ("setparam BossBattle Train Chase") with the
// broadcast log on, and the sample thug beside him, since the thug reads only the running battle: each
// is driven by his own boss logic (logic 30, the boss goal) whose first frame's BossStateChange comes
// from the boss logic; the gunner is taken from where he was spawned to his post on the train. The chase
// holds the gun its file places and is ready with it, although the view stands far from the gun.
TEST_F(ProcessTest, TheSampleTrainGunnerRidesTheChasesTrainAndTheThugRunsHisOwnLogic) {
    UseOwnGameFolder("main_menu_level = LEVEL_UNDERGROUND\n");
    cHarnessRun run(*this, 3000);
    bool early = false;
    bool ok = StartLoggedBattle(run, "Train Chase", "[BATTLE] Battle 18 ready", &early);
    ok = ok && run.Send("spawnnpc 1 SampleTrainGunner 0 0 5\nspawnnpc 1 SampleThug 0 0 -5\n") &&
         run.AwaitLog("spawned SampleThug");
    const char* const names[2] = {"SampleTrainGunner", "SampleThug"};
    const int32_t kinds[2] = {15, 16};
    for (int32_t i = 0; i < 2 && ok; ++i) ok = AwaitBossCommand(run, names[i], kinds[i]);
    std::string replies;
    const char* reply = ok ? AwaitNamedReply(run, "getnpcpos SampleTrainGunner\n", "npcpos", &replies) : nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const bool placed = reply != nullptr && std::sscanf(reply, "%f %f %f", &x, &y, &z) == 3;
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(early) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    for (const char* name : names) ASSERT_NO_FATAL_FAILURE(ExpectBossGoal(output, name));
    EXPECT_NE(output.find("OUT: BossStateChange (Normal): npcaibosslogic"), std::string::npos) << output;
    const size_t gun = output.find("[BATTLE] Battle 18 weapon 5 registered: ThugGun");
    ASSERT_NE(gun, std::string::npos) << output;
    EXPECT_LT(gun, output.find("[BATTLE] Battle 18 ready")) << output;
    ASSERT_TRUE(placed) << replies;
    EXPECT_GT(std::hypot(x - 0.0f, z - 5.0f), 5.0f) << "still where he was spawned: " << replies;
}

// The KC Overtime battle with the broadcast log on: the sample KC its file places ("boss_kc") is
// registered as its boss 0 and driven by his own boss logic (logic 30, the boss goal), which finds his
// stage in the battle's file (its stand, return, retreat, winch and spare nodes, its area and no-throw
// zones); each of his changes of state is a BossStateChange from the boss logic.
TEST_F(ProcessTest, TheSampleKCRunsHisOwnLogicOnTheKCOvertimeStage) {
    UseOwnGameFolder("main_menu_level = LEVEL_KCOT_BATTLE\n");
    cHarnessRun run(*this, 3000);
    const tBattleRun battle =
        RunBossBattle(run, "KC Overtime", "[BATTLE] Battle 16 ready", "setparam online_enable_logging true\n");
    bool ok = battle.mLevelReady && run.AwaitLog("[BATTLE] Battle 16 boss 0 registered: boss_kc, kind ");
    // His logic has run: it read his stage and announced a state.
    ok = ok && run.AwaitLog("[BOSS] KC's stage: ") && run.AwaitLog("OUT: BossStateChange (Normal): npcaibosslogic");
    const std::string stateLine = "[BOSS] boss_kc state info: kind 17, state ";
    const auto stated = [&run, &stateLine]() {
        const std::string& log = run.Log();
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            // -1 is his state before his first logic frame.
            if (log.compare(at + stateLine.size(), 2, "-1") != 0) return true;
        return false;
    };
    ok = ok && SendUntil(run, "getbossstate boss_kc\n", stated);
    const std::string commandLine = "[ACTOR] NPC boss_kc command: ";
    ok = ok && run.Send("getnpccommand boss_kc\n") && run.AwaitLog(commandLine);
    // Handed his gun drawn he shoots first; with the player on the floor below his stage he stows it
    // on his holster's event and leaves Shoot (27) for his other states.
    const auto leftIn = [&stateLine](const std::string& log) {
        for (size_t at = log.find(stateLine); at != std::string::npos; at = log.find(stateLine, at + 1))
            if (log.compare(at + stateLine.size(), 2, "-1") != 0 && log.compare(at + stateLine.size(), 3, "27,") != 0)
                return at;
        return std::string::npos;
    };
    const auto leftShoot = [&run, &leftIn]() { return leftIn(run.Log()) != std::string::npos; };
    const bool left = ok && SendUntil(run, "getbossstate boss_kc\n", leftShoot);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(battle.mSentBeforeReady) << "the level was ready before the start was sent\n" << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(left) << "he never left Shoot\n" << output;
    // His Shoot, then the gun hidden (attach value 9, packed as 18) before he is seen out of it.
    const std::string stow = "ActionAndState=18 Actr=0 NPC=1 DProp=";
    const size_t shot = output.find("Actr=0 NPC=1 Actr=255 mNewState=27 ");
    const size_t leftAt = leftIn(output);
    ASSERT_NE(shot, std::string::npos) << output;
    ASSERT_NE(leftAt, std::string::npos) << output;
    EXPECT_LT(output.find(stow, shot), leftAt) << "no stow between Shoot and his next state\n" << output;
    const size_t command = output.find(commandLine);
    EXPECT_EQ(output.compare(command + commandLine.size(), 25, "logic 30, goal bossgoal; "), 0) << output;
    EXPECT_NE(output.find("[BOSS] KC's stage: 2 stand, 2 return, 1 retreat, 1 winch and 1 spare nodes, 1 area and 1 "
                          "no-throw zones"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[BATTLE] Battle 16 boss 0 is kind 17"), std::string::npos) << output;
}

// A save in the running game through the game state manager's save step fills the save dialog's slot
// summary from the story state: once the sample's first mission (a story mission with a title) has
// succeeded, the summary shows its title as the last finished story mission's, on the story's first day.
TEST_F(ProcessTest, ASaveFillsTheSlotSummaryWithTheSampleMissionsTitle) {
    cHarnessRun run(*this, 20000);
    const bool ended =
        run.AwaitLog("[MISSION] Mission SampleFirstMission ended in state 2") && run.Connect() && run.Send("connect\n");
    const bool saved = ended && run.Send("savegame\n") && run.AwaitLog("[SAVE] Save of slot 0:");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(saved) << output;
    EXPECT_NE(output.find("[SAVE] Save of slot 0: written 1, summary filled 1, title 40001, plain 1, from mission 0, "
                          "detail 0, day 1 "),
              std::string::npos)
        << output;
}

// In play the save and load wrapper saves the game through the save device ("saveload 4") into the save
// folder, its slot header carrying the summary the game state manager's save step fills ("savegame"
// reports the same); "saveload 7" loads it back through the post-load states to the in-game set. A copy
// whose options record was damaged is refused with the failed load's dialog and the options in memory
// stay as they were.
TEST_F(ProcessTest, TheWrapperSavesTheGameToTheSaveFolderAndLoadsItBackButRefusesADamagedCopy) {
    cHarnessRun run(*this, 30000);
    std::string replies;
    bool ok = run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog(LEVEL_READY_LINE) && run.AwaitLog("[MISSION] Mission SampleMenuMission ended in state 2");
    // The wrapper's save, then the save step alone for the story state of the same moment.
    const char* saved = ok ? AwaitNamedReply(run, "saveload 4\n", "saveload", &replies, "error:") : nullptr;
    ok = saved != nullptr && std::strncmp(saved, "SaveDone", 8) == 0 && run.Send("savegame\n") &&
         run.AwaitLog("[SAVE] Save of slot 0:");
    std::string sent = replies;
    // The save file the wrapper wrote, wherever the user's folder put it.
    std::filesystem::path file;
    const std::filesystem::path documents = mFolder.File("Documents");
    if (ok && std::filesystem::exists(documents))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(documents))
            if (entry.path().filename() == "gravemarch2.sav") file = entry.path();
    const char* loaded = ok && !file.empty() ? AwaitNamedReply(run, "saveload 7\n", "saveload", &replies, "error:") : nullptr;
    ok = loaded != nullptr && std::strncmp(loaded, "Full_Load_Done", 14) == 0 && run.Send("saveload options\n") &&
         run.AwaitLog("[SAVE] Options: ");
    sent += replies;
    // The damaged copy: the music level's byte, right after the checksum's protected copy and the version.
    if (ok) {
        std::vector<char> bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t protectedSize = bytes.size() > 303004 ? (bytes.size() - 303004) / 2 : 0;
        ok = protectedSize > 0;
        if (ok) {
            bytes[protectedSize + 4] = char(11);
            std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
    ok = ok && run.Send("saveload 7\n") && run.AwaitLog("[SAVE] Operation 7 failed\n") &&
         run.Send("saveload options\n") && run.AwaitLog("[SAVE] Options: ", 2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << file << "\n" << sent << "\n" << output;
    // The header of the written slot is the summary the save step filled.
    const size_t summary = output.find("[SAVE] Save of slot 0: written 1, summary filled 1, title ");
    const size_t header = output.find("[SAVE] Slot 0 header: filled 1, title ");
    ASSERT_NE(summary, std::string::npos) << output;
    ASSERT_NE(header, std::string::npos) << output;
    const auto tail = [&output](size_t line) {
        const size_t title = output.find("title ", line);
        return output.substr(title, output.find('\n', title) - title);
    };
    const std::string fromSummary = tail(summary);
    const std::string fromHeader = tail(header);
    EXPECT_EQ(fromHeader, fromSummary) << output;
    // The load ran to the in-game set and reported its end once; the damaged copy reported none.
    const size_t done = output.find("[SAVE] Full_Load_Done\n");
    EXPECT_EQ(output.find("[SAVE] Full_Load_Done\n", done + 1), std::string::npos) << output;
    EXPECT_LT(output.find("[SAVE] Operation 7 starts"), done) << output;
    // The options in memory after the good load and after the damaged one.
    const size_t first = output.find("[SAVE] Options: ");
    const size_t second = output.rfind("[SAVE] Options: ");
    ASSERT_NE(first, second) << output;
    EXPECT_EQ(output.substr(first, output.find('\n', first) - first),
              output.substr(second, output.find('\n', second) - second))
        << output;
}

// The sample crowd's event brings more zombies into the camera's view than its tuning lets update; a
// zombie moved 130 m ahead of the camera is then the farthest, stops updating and, beyond the far
// distance, is left by the selection as a sprite: the frame renders the sprite sheet's target and draws
// one triangle list of six vertices a sprite into the main view.
TEST_F(ProcessTest, AFarZombieThatNoLongerUpdatesIsDrawnAsASpriteFromTheSheet) {
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) &&
              run.AwaitLog("[MISSION] Mission SampleWatchMission started") && run.Connect() && run.Send("connect\n");
    ok = ok && run.Send("missionevent SampleFarCrowd\n") && run.AwaitLog("[EXECUTE] SampleCrowdJ\n");
    std::string replies;
    std::vector<float> camera;
    ok = ok && run.AskValues(ok, replies, "getcamera\n", "camera:", camera) && camera.size() >= 6;
    const float flat = ok ? std::sqrt(camera[3] * camera[3] + camera[5] * camera[5]) : 0.0f;
    ok = ok && flat > 0.0f;
    const std::string drawn = "Zombie sprites: 1 sprites drawn as one triangle list of 6 vertices";
    bool sprite = false;
    if (ok) {
        char move[128];
        std::snprintf(move, sizeof(move), "setactivezombiepos 0 %f 0 %f\n", camera[0] + camera[3] / flat * 130.0f,
                      camera[2] + camera[5] / flat * 130.0f);
        // Moved once: the moved zombie leaves the updating list, whose first entry is another zombie then.
        sprite = run.Send(move) && run.AwaitLog(drawn);
    }
    const std::string folder = mFolder.File("dump");
    std::filesystem::create_directories(folder);
    const bool dumped = sprite && AwaitNamedReply(run, "dumpframe " + folder + "\n", "framedump", &replies) &&
                        run.AwaitLog("Dump complete.");
    std::string dump;
    if (dumped) {
        std::stringstream text;
        text << std::ifstream(folder + "/renderframedump_000.txt").rdbuf();
        dump = text.str();
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(sprite) << output;
    ASSERT_TRUE(dumped) << replies << output;
    const std::string sheetLine = "Zombie sprites: a sheet of 4 cells of 16 x 64 on render target 0, room for 650 sprites, texture ";
    const size_t sheetAt = output.find(sheetLine);
    ASSERT_NE(sheetAt, std::string::npos) << output;
    const unsigned long sheet = std::strtoul(output.c_str() + sheetAt + sheetLine.size(), nullptr, 10);
    // The sheet's target holds the cells' model draws; the main view's target one triangle list of six
    // vertices a sprite, textured from the sheet.
    int32_t cellDraws = 0;
    std::vector<unsigned> spriteLists;
    bool inSheet = false, inMain = false;
    unsigned long texture = ~0ul;
    std::stringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("RenderTarget ", 0) == 0) {
            inSheet = line.rfind("RenderTarget 0 ", 0) == 0;
            inMain = line.rfind("RenderTarget 57 (hdr) ", 0) == 0;
        }
        if (line.rfind("Layer ", 0) == 0) texture = ~0ul;
        const size_t word = line.find(") 0x");
        if (word == std::string::npos) continue;
        unsigned long first = std::strtoul(line.c_str() + word + 2, nullptr, 16);
        if (line.find("SET_TEXTURE ") != std::string::npos && (first & 0xFFul) == 0) texture = first >> 8;
        if (inSheet && line.find("CMD_DRAW_INDEXED") != std::string::npos) ++cellDraws;
        unsigned start = 0, vertices = 0;
        if (inMain && line.find("CMD_DRAW ") != std::string::npos && first == 3 && texture == sheet &&
            std::sscanf(line.c_str() + word + 2, "0x%*x 0x%x 0x%x", &start, &vertices) == 2)
            spriteLists.push_back(vertices);
    }
    EXPECT_GE(cellDraws, 1) << dump.substr(0, 4000);
    ASSERT_EQ(spriteLists.size(), 1u) << dump;
    EXPECT_GE(spriteLists[0], 6u);
    EXPECT_EQ(spriteLists[0] % 6u, 0u);
}

// The story's distant crowd, with no command after the story starts: as the story clock runs, the yard
// more than the far distance ahead of the hero fills with a dozen zombies and the story holds the
// updates to the fewest a mission asks for. More zombies stand in the camera's view than update, so the
// farthest stop updating and the frame draws them as sprites from the sheet, one triangle list of six
// vertices a sprite.
TEST_F(ProcessTest, TheStorysDistantCrowdIsDrawnAsSpritesOnceTheUpdatesAreHeldLow) {
    cHarnessRun run(*this, 3000);
    const bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
                    run.Send("connect\nchangeflow cGameplayFlow\n") &&
                    run.AwaitLog("[MISSION] Mission StoryDistantCrowd started") && run.AwaitLog("(Created 12 zombies)");
    const std::string drawn = " sprites drawn as one triangle list of ";
    const bool sprites = ok && run.AwaitLog(drawn);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_TRUE(sprites) << output;
    const size_t line = output.rfind("Zombie sprites: ", output.find(drawn));
    int32_t count = 0, vertices = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + line, "Zombie sprites: %d sprites drawn as one triangle list of %d vertices",
                          &count, &vertices),
              2)
        << output;
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 12) << "only the crowd is far enough";
    EXPECT_EQ(vertices, 6 * count);
    // The zombie manager's own account: the updates held to the mission's fewest, the rest sprites.
    const size_t summary = output.find("[AI] Zombie crowd: at most ");
    ASSERT_NE(summary, std::string::npos) << output;
    int32_t updating = 0, rendered = 0, most = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + summary, "[AI] Zombie crowd: at most %d updating, %d rendered and %d sprites",
                          &updating, &rendered, &most),
              3)
        << output;
    EXPECT_LE(updating, 10);
    EXPECT_GE(most, count);
}

// The running game's progress record through a save slot's character section: as this machine plays
// offline its persistent skills come back in their save order, the others go, and an empty outfit name
// comes back as its part's default (the third part's default is empty).
TEST_F(ProcessTest, ASaveSlotsCharacterSectionKeepsThePersistentSkillsInOrderAndFillsEmptyOutfitNames) {
    cHarnessRun run(*this, 20000);
    const bool ready = run.AwaitLog("[CASINO] Casino state reset") && run.Connect() && run.Send("connect\n");
    const bool saved =
        ready && run.Send("progresssave\n") && run.AwaitLog("[TRACKER] Progress save of the character section:");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(saved) << output;
    EXPECT_NE(output.find("[TRACKER] Progress save of the character section: written 1, read back 1, skills 85019 "
                          "85023, outfit part 2 \"\", part 3 \"default\""),
              std::string::npos)
        << output;
}

// The survivors seated at the sample poker table are written by the poker logic (25) in the table's
// scripted idle, state 536, while the game runs ("getnpccommand"); once the player leaves and the
// table lets them go, another logic takes them again.
TEST_F(ProcessTest, SurvivorsSeatedAtTheSamplePokerTableAreDrivenByThePokerLogicUntilTheTableIsLeft) {
    cHarnessRun run(*this, 12000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool table = false;
    for (int32_t asks = 0; ok && asks < 100 && !table; ++asks) {
        table = HasProp(run, "pokertable_survivor");
        if (!table) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && table && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("spawnnpc 1 srv_nevada 30 0.5 28\nspawnnpc 1 srv_jessica 32 0.5 29\n"
                        "spawnnpc 1 srv_jacob 34 0.5 28\nsetplayerpos 0 31 0 24\nsetplayerpos 1 33 0 23\n"
                        "setplayerpos 2 34 0 24\nsetplayerpos 3 35 0 25\n");
    ok = ok && SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7, goal idle,");
    ok = ok && run.Send("settarget 0 pokertable_survivor\npressaction 0 3\n") &&
         run.AwaitLog("[Poker] Table pokertable_survivor opened in mode 0") && run.Send("pressaction 0 3 0\n");
    const bool setUp = ok && run.AwaitLog("[Poker] Table set up: 1, 4 seats");
    const std::string seated = "[ACTOR] NPC srv_nevada command: logic 25, goal script;";
    const bool poker = setUp && SendUntilLogged(run, "getnpccommand srv_nevada\n", seated);
    const bool idle = poker && SendUntil(run, "getnpccommand srv_nevada\n", [&run, &seated]() {
                          const std::string log = run.Log();
                          for (size_t at = log.find(seated); at != std::string::npos; at = log.find(seated, at + 1)) {
                              const size_t end = log.find('\n', at);
                              if (log.compare(end - 11, 11, ", state 536") == 0) return true;
                          }
                          return false;
                      });
    std::string replies;
    const bool left = idle && AwaitNamedReply(run, "leavepoker\n", "pokerleft", &replies, "error:") != nullptr &&
                      run.AwaitLog("[Poker] Left the table in mode 0: the world restored");
    const size_t leftAt = run.Log().size();
    const std::string asked = "[ACTOR] NPC srv_nevada command: logic ";
    auto released = [&run, leftAt, &asked]() {
        // The frame that saw the leave may still have been the poker logic's.
        const std::string log = run.Log();
        for (size_t at = log.find(asked, leftAt); at != std::string::npos; at = log.find(asked, at + 1))
            if (log.compare(at + asked.size(), 3, "25,") != 0) return true;
        return false;
    };
    const bool freed = left && SendUntil(run, "getnpccommand srv_nevada\n", released);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(table) << output;
    EXPECT_TRUE(setUp) << output;
    EXPECT_TRUE(poker) << output;
    EXPECT_TRUE(idle) << output;
    EXPECT_TRUE(left) << replies << output;
    EXPECT_TRUE(freed) << output;
}

// The level start raises the level restart once, when the level has loaded (its zombies and placements
// are in) and before the missions' level-start passes and the level-ready step: the casino's machines
// start afresh once in a run that starts one level, and no assertion (a permanent block made once the
// restart has withdrawn them among them) is reported.
TEST_F(ProcessTest, TheLevelStartRestartsTheLevelOnceBeforeItsMissionsStart) {
    const std::string ready = "[PlayerAI] Level ready: ";
    const std::string missions = "[MISSION] Mission SampleMenuMission started";
    cHarnessRun run(*this, 20000);
    const bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog(ready) &&
                    run.AwaitLog(missions);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    size_t resets = 0;
    for (size_t at = output.find(LEVEL_RESTART_LINE); at != std::string::npos;
         at = output.find(LEVEL_RESTART_LINE, at + 1))
        ++resets;
    EXPECT_EQ(resets, 1u) << output;
    const size_t restart = output.find(LEVEL_RESTART_LINE);
    EXPECT_LT(output.find(LEVEL_ZOMBIES_LINE), restart);
    EXPECT_LT(output.find("[LOAD] Item placements: "), restart);
    EXPECT_GT(output.find(missions), restart);
    EXPECT_GT(output.find(ready), restart);
}

// The Corvane casino's bulk-drawn slot machines take their files from their item definitions: the
// sample "slot_barnyard_bonanza" names the crate's model and has its merged archive under its name, so
// the level loads that type from the archive with its row's capacity and texture set; a type without an
// item definition ("slot_cash_diet") has nothing to load and its props draw on their own.
TEST_F(ProcessTest, TheCasinosBulkSlotMachineLoadsFromItsMergedArchive) {
    UseOwnGameFolder("main_menu_level = LEVEL_CORVANE_CASINO\n");
    cHarnessRun run(*this, 3000);
    const bool ok = run.AwaitLog("Test harness: listening on") && run.Connect() && run.Send("connect\n") &&
                    run.AwaitLog("[PlayerAI] Level ready: ") &&
                    run.Send("getbulktype slot_barnyard_bonanza\ngetbulktype slot_cash_diet\n") &&
                    run.AwaitLog("[LEVEL] bulk type slot_cash_diet: ");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_EQ(output.find("Couldn't find required file"), std::string::npos) << output;
    EXPECT_EQ(output.find("Wrong file is stored in the merged big file"), std::string::npos) << output;
    const std::string slot = "[LEVEL] bulk type slot_barnyard_bonanza: ";
    int32_t type = -1, capacity = 0, textures = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(slot) + slot.size(), "%d,%d,%d", &type, &capacity, &textures),
              3)
        << output;
    EXPECT_GE(type, 0) << output;
    EXPECT_EQ(capacity, 60) << output;
    EXPECT_EQ(textures, 1) << output;
    EXPECT_NE(output.find("[LEVEL] bulk type slot_cash_diet: -1,0,0"), std::string::npos) << output;
}

// Headless, the GL device draws at the size "rendersettings.ini" names, even one that is none of the
// stand-in display modes: the back buffer and the targets that follow its size (the half-size depth of
// field among them) take it, and no pass runs at the largest stand-in mode's size.
TEST_F(ProcessTest, HeadlessGlDrawsAtTheRenderSettingsSize) {
    const std::filesystem::path saves = std::filesystem::path(mFolder.File("Documents")) / "My Games" / "Gravemarch 2";
    std::filesystem::create_directories(saves);
    std::ofstream(saves / "rendersettings.ini") << "// Render Settings\nRenderWidth = 640\nRenderHeight = 360\n";
    std::string output;
    ASSERT_EQ(RunGame("env GALLIUM_DRIVER=llvmpipe", "--headless --graphics=gl --frames=3", &output), 0) << output;
    const char* ci = std::getenv("CI");
    if (output.find("OpenGL could not start") != std::string::npos && !(ci && std::strcmp(ci, "true") == 0))
        GTEST_SKIP() << "no OpenGL context here; the headless GL size is not tested";
    EXPECT_NE(output.find(" frames at 640x360: "), std::string::npos) << output;
    EXPECT_NE(output.find(": back buffer 640x360"), std::string::npos) << output;
    EXPECT_NE(output.find(" 320x180 format "), std::string::npos) << output;
    EXPECT_EQ(output.find("1920x1080"), std::string::npos) << output;
    EXPECT_EQ(output.find("Requested resolution is"), std::string::npos) << output;
}

// Every dynamic prop the main-menu level makes streams its model and texture set through the level's
// streaming under a streamed prop definition: the crate's definition names the crate's files, the prop
// pass's score is its priority, and its streamed visuals are its look. A prop beyond its streaming
// distance is streamed out by the unloader (its look goes, its body stays) and waits in the streaming
// loader's list to come back. The crate's alternate look moves it to a new definition with the variant
// as its value, which its damage and its join record read, and the new texture set reaches it.
TEST_F(ProcessTest, TheMainMenusDynamicPropsStreamAsDefinitionsAndTheFarOnesStreamOut) {
    cHarnessRun run(*this, 20000);
    const std::string in = "[STREAM] Streamed prop 0x40000003 (MenuCrate) in: model ";
    const std::string out = ") out\n";
    bool ok = run.AwaitLog("Test harness: listening on") && run.Connect() && run.Send("connect\n") && run.AwaitLog(in) &&
              run.AwaitLog(out);
    // The first prop that went out, by its name in the line; a name several props share (the zones'
    // loose crates) would find another of them, so it is passed over.
    std::string far;
    const std::string log = ok ? run.Log() : std::string();
    const auto sharedName = [&](const std::string& name) {
        const std::string tag = "(" + name + ") in:";
        const size_t first = log.find(tag);
        return first != std::string::npos && log.find(tag, first + 1) != std::string::npos;
    };
    std::istringstream lines(log);
    for (std::string line; far.empty() && std::getline(lines, line);) {
        const size_t open = line.find('(');
        if (line.rfind("[STREAM] Streamed prop 0x", 0) == 0 && line.size() > 5 &&
            line.compare(line.size() - 5, 5, ") out") == 0 && open != std::string::npos &&
            !sharedName(line.substr(open + 1, line.size() - 5 - open - 1)))
            far = line.substr(open + 1, line.size() - 5 - open - 1);
    }
    std::string replies, crateText, farText, movedText;
    std::vector<float> crate, gone, queued, moved;
    ok = ok && !far.empty() &&
         run.AskValues(ok, replies, "getstreamedprop MenuCrate\n", "streamedprop:", crate, &crateText) &&
         run.AskValues(ok, replies, "getstreamedprop " + far + "\n", "streamedprop:", gone, &farText) &&
         run.AskValues(ok, replies, "loadalternatetexture MenuCrate 1\n", "alternatetexture:", queued) &&
         run.AwaitLog("(MenuCrate) takes texture set ") &&
         run.AskValues(ok, replies, "getstreamedprop MenuCrate\n", "streamedprop:", moved, &movedText);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_EQ(crate.size(), 10u) << crateText;
    ASSERT_EQ(gone.size(), 10u) << farText;
    ASSERT_EQ(moved.size(), 10u) << movedText;
    // The crate: the first definition after the zones' three loose crates, its sub type 0, wanted, its
    // model, texture set and instance in.
    // (The values travel as floats, too coarse for the definition's low bits: its text is read.)
    EXPECT_EQ(crateText.rfind(std::to_string(0x40000003) + ",", 0), 0u) << crateText;
    EXPECT_EQ(crate[1], 0.0f) << crateText;
    EXPECT_EQ(crate[2], 0.0f) << crateText;
    EXPECT_GE(crate[3], 0.0f) << crateText;
    EXPECT_EQ(crate[4], 1.0f) << crateText;
    EXPECT_EQ(crate[5], 1.0f) << crateText;
    EXPECT_EQ(crate[6], 1.0f) << crateText;
    EXPECT_NE(crateText.find(",data/models/environment/props/crate,data/models/environment/props/crate,"),
              std::string::npos)
        << crateText;
    // The far prop: still a definition, below the wanted priorities, without its look, waiting to
    // stream in again.
    EXPECT_GE(static_cast<int64_t>(gone[0]), 0x40000000) << farText;
    EXPECT_LT(gone[3], 0.0f) << farText;
    EXPECT_EQ(gone[4], 0.0f) << farText;
    EXPECT_EQ(gone[5], 0.0f) << farText;
    EXPECT_EQ(gone[6], 0.0f) << farText;
    EXPECT_EQ(gone[7], 1.0f) << farText;
    // The alternate look: a new definition whose value is the variant, naming the cart's texture set,
    // which the crate now wears.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], 1.0f);
    EXPECT_GE(static_cast<int64_t>(moved[0]), 0x40000000) << movedText;
    EXPECT_NE(static_cast<int64_t>(moved[0]), 0x40000003) << movedText;
    EXPECT_EQ(moved[1], 1.0f) << movedText;
    EXPECT_EQ(moved[2], 1.0f) << movedText;
    EXPECT_EQ(moved[5], 1.0f) << movedText;
    EXPECT_NE(movedText.find(",data/models/environment/props/crate,data/models/environment/props/cart,"),
              std::string::npos)
        << movedText;
    EXPECT_EQ(output.find("Merged file ("), std::string::npos) << output;
    EXPECT_EQ(output.find("so using MissingProp object"), std::string::npos) << output;
}

// ---- Play at the keyboard: real key and pointer events on a virtual X display ----

// W is the move stick's forward: held, the hero runs away from the camera along its view; let go, he
// stops; D turns him.
TEST_F(KeyboardPlayTest, WMovesTheHeroAlongTheViewLettingGoStopsHimAndDTurnsHim) {
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    std::string replies;
    COORD3 start, eye, look;
    ASSERT_TRUE(EnterPlay(run) && SettledPosition(run, replies, start) && Camera(run, replies, eye, look)) << run.Log();

    // Held until he has run a metre: a loaded machine only takes longer.
    ASSERT_TRUE(mDisplay->Send("keydown w"));
    COORD3 now = start;
    while (run.Running() && Flat(now, start) < 1.0f && Position(run, replies, now))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mDisplay->Send("keyup w"));
    ASSERT_GE(Flat(now, start), 1.0f) << run.Log();
    // Along the view: the run and the camera's look agree in the ground plane within 30 degrees.
    const float runHeading = std::atan2(now.x - start.x, now.z - start.z);
    EXPECT_LT(AngleBetween(runHeading, std::atan2(look.x, look.z)), 0.5236f)
        << "ran towards " << runHeading << ", looking towards " << std::atan2(look.x, look.z);
    COORD3 stopped;
    EXPECT_TRUE(SettledPosition(run, replies, stopped)) << "he keeps running once W is let go";

    float before = 0.0f, after = 0.0f;
    ASSERT_TRUE(Heading(run, replies, before));
    ASSERT_TRUE(mDisplay->Send("keydown d"));
    after = before;
    while (run.Running() && AngleBetween(after, before) < 0.5f && Heading(run, replies, after))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mDisplay->Send("keyup d"));
    EXPECT_GE(AngleBetween(after, before), 0.5f) << "D does not turn him";
    EXPECT_EQ(run.Finish(), 0);
}

// A player's way in by keys alone: the press-start screen at start-up, Return claims the keyboard and
// loads the profile into the title menu, Return on the story entry opens the save-slot screen with its
// three slots empty, and Return on the first starts a new game that reaches play.
TEST_F(KeyboardPlayTest, ReturnGoesFromPressStartThroughTheTitleMenuAndAnEmptySlotIntoPlay) {
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    // Return until the line shows; the screens swallow the keys of their first few frames.
    const auto returnUntil = [&](const std::string& line) {
        while (run.Running() && run.Log().find(line) == std::string::npos) {
            mDisplay->Tap("Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return run.Log().find(line) != std::string::npos;
    };
    const char* const gameSelect = "[FE] Shows screen GameSelect (layout gameselect.txt)";
    bool ok = run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)") &&
              run.AwaitLog(LEVEL_RESTART_LINE) && returnUntil("[FE] Press start: controller 4 claimed") &&
              run.AwaitLog("[FE] Shows screen TitleScreen (layout titlescreen.txt)") && returnUntil(gameSelect);
    for (const char* slot : {"slot 1 shows \"New Game\" / \"\"", "slot 2 shows \"New Game\" / \"\"",
                             "slot 3 shows \"New Game\" / \"\""})
        ok = ok && run.AwaitLog(std::string("[FE] Game select: ") + slot);
    ok = ok && returnUntil(std::string(NEW_GAME_LINE) + "0") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
         run.AwaitLog(LEVEL_READY_LINE);
    const std::string output = run.Log();
    EXPECT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    // In that order, and the title menu itself started nothing.
    const size_t claimed = output.find("[FE] Press start: controller 4 claimed");
    const size_t title = output.find("[FE] Shows screen TitleScreen (layout titlescreen.txt)", claimed);
    const size_t slots = output.find(gameSelect, title);
    const size_t started = output.find(NEW_GAME_LINE, slots);
    EXPECT_TRUE(title != std::string::npos && slots != std::string::npos && started != std::string::npos)
        << output;
    EXPECT_EQ(output.find("[FE] Title menu: story game started"), std::string::npos) << output;
}

// The mouse turns the gameplay camera round the hero, and the camera keeps behind him as he runs.
TEST_F(KeyboardPlayTest, TheMouseTurnsTheCameraWhichKeepsBehindTheHeroAsHeRuns) {
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    std::string replies;
    COORD3 start, eye, look;
    ASSERT_TRUE(EnterPlay(run) && SettledPosition(run, replies, start) && Camera(run, replies, eye, look)) << run.Log();
    // Behind him: he stands ahead of the eye along its view, a boom's length away.
    const auto behind = [](const COORD3& hero, const COORD3& from, const COORD3& view) {
        const float toHero = std::atan2(hero.x - from.x, hero.z - from.z);
        return AngleBetween(toHero, std::atan2(view.x, view.z)) < 0.5236f && Flat(hero, from) > 0.5f &&
               Flat(hero, from) < 8.0f;
    };
    EXPECT_TRUE(behind(start, eye, look)) << "eye " << eye.x << "," << eye.z << " hero " << start.x << "," << start.z;

    // Moved right a few pixels at a time, until the view has turned: a frame turns it by at most the
    // stick's turn rate however far the mouse went, and the virtual pointer stops at the screen's edge.
    // The camera is read after each move, and the game answers that at the start of a frame that takes
    // the move in: the moves go at the game's pace, however slowly a busy machine runs it.
    constexpr float TURNED = 0.1f;
    const float heading = std::atan2(look.x, look.z);
    COORD3 turnedEye = eye, turned = look;
    // Over the window (its top left corner is the screen's), with room to the right.
    ASSERT_TRUE(mDisplay->Send("mousemove 240 135"));
    for (int32_t moves = 0;
         moves < 500 && run.Running() && AngleBetween(std::atan2(turned.x, turned.z), heading) < TURNED; ++moves) {
        mDisplay->Send("mousemove_relative -- 2 0");
        if (!Camera(run, replies, turnedEye, turned)) break;
    }
    ASSERT_GE(AngleBetween(std::atan2(turned.x, turned.z), heading), TURNED) << "the mouse does not turn the camera";

    // He runs forward, away from the turned camera, and it follows him.
    ASSERT_TRUE(mDisplay->Send("keydown w"));
    COORD3 now = start;
    while (run.Running() && Flat(now, start) < 1.5f && Position(run, replies, now))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mDisplay->Send("keyup w"));
    COORD3 stopped, followEye, followLook;
    ASSERT_TRUE(SettledPosition(run, replies, stopped));
    // The camera catches up over frames of its own after he stops: read once it has come to rest too.
    ASSERT_TRUE(SettledCamera(run, replies, followEye, followLook)) << "the camera never comes to rest";
    EXPECT_GE(Flat(stopped, start), 1.5f);
    EXPECT_GE(Flat(followEye, turnedEye), 1.0f) << "the camera stayed where it was";
    EXPECT_TRUE(behind(stopped, followEye, followLook))
        << "eye " << followEye.x << "," << followEye.z << " hero " << stopped.x << "," << stopped.z;
    EXPECT_EQ(run.Finish(), 0);
}

// The attack key swings at the zombies: the nearest live one is put a pace ahead of him whenever it
// stands out of reach (the test interpreter; left alone it may wander off or stand aside), and J, over
// and over, is all he does. His bare-handed blows (limb swings after the first J) strike it, taking
// health from it, and one dies by his hand (his kill tally rises).
TEST_F(KeyboardPlayTest, TheAttackKeyHurtsAZombieInReachAndKillsIt) {
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    std::string replies;
    COORD3 hero;
    ASSERT_TRUE(EnterPlay(run) && SettledPosition(run, replies, hero)) << run.Log();
    // The nearest live zombie updating near the hero: its index and place.
    constexpr float NEAR = 50.0f;
    const auto nearest = [&](int32_t& index, COORD3& at) {
        std::vector<float> count, zombie;
        index = -1;
        if (!run.AskValues(true, replies, "getnumactivezombies\n", "numactivezombies:", count) || count.empty())
            return false;
        float best = NEAR;
        for (int32_t i = 0; i < static_cast<int32_t>(count[0]); ++i) {
            if (!run.AskValues(true, replies, "getactivezombieinfo " + std::to_string(i) + "\n", "zombieinfo:", zombie) ||
                zombie.size() < 5 || zombie[4] <= 0.0f)
                continue;
            const COORD3 here(zombie[0], zombie[1], zombie[2]);
            if (Flat(here, hero) < best) best = Flat(here, hero), index = i, at = here;
        }
        return index >= 0;
    };
    const auto kills = [&](float& tally) {
        std::vector<float> values;
        if (!run.AskValues(true, replies, "getzombiekills\n", "zombiekills:", values) || values.empty()) return false;
        tally = values[0];
        return true;
    };
    // A pace ahead of him: he punches where he faces.
    constexpr float PACE = 0.9f;
    constexpr float REACH = 1.5f;
    const auto keepOneInReach = [&] {
        int32_t index = -1;
        COORD3 at;
        float heading = 0.0f;
        if (!Position(run, replies, hero) || !nearest(index, at) || !Heading(run, replies, heading)) return false;
        if (Flat(at, hero) <= REACH) return true;
        const COORD3 ahead(hero.x + PACE * std::sin(heading), hero.y, hero.z + PACE * std::cos(heading));
        return run.Send("setactivezombiepos " + std::to_string(index) + " " + std::to_string(ahead.x) + " " +
                        std::to_string(ahead.y) + " " + std::to_string(ahead.z) + "\n");
    };
    float killsBefore = 0.0f, killsNow = 0.0f;
    ASSERT_TRUE(kills(killsBefore) && keepOneInReach()) << "no live zombie near the hero\n" << run.Log();
    killsNow = killsBefore;
    // What the game logs from here on came after play began and after the first J. A minute of presses
    // at most, so a failing run still ends within the test's time.
    const size_t firstPress = run.Log().size();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int32_t presses = 0; std::chrono::steady_clock::now() < until && run.Running() && killsNow <= killsBefore;
         ++presses) {
        mDisplay->Tap("j");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Read after every fourth blow: each read waits on the game's frames.
        if (presses % 4 == 3 && kills(killsNow) && killsNow <= killsBefore) keepOneInReach();
    }
    const std::string log = run.Log();
    // The hero's own blows: his limb swings and their strikes, with damage, come after the presses began.
    EXPECT_NE(log.find("[COMBAT] Limb swing of a player", firstPress), std::string::npos)
        << "no limb swing of the hero after J\n" << log;
    const std::string strike = "[COMBAT] Limb swing strikes zombie ";
    const size_t at = log.find(strike, firstPress);
    ASSERT_NE(at, std::string::npos) << "no blow of the hero struck a zombie after J\n" << log;
    int32_t zombie = -1;
    float damage = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + at + strike.size(), "%d: damage %f", &zombie, &damage), 2) << log.substr(at, 120);
    EXPECT_GT(damage, 0.0f) << log.substr(at, 120);
    EXPECT_GT(killsNow, killsBefore) << "no zombie died of the hero's blows\n" << log;
    EXPECT_EQ(run.Finish(), 0);
}

// The sample chef beaten in play by a person: the story is brought to his mission as the story test
// brings it (the test interpreter puts the hero at each step's place), and the hero, put in the chef's
// volume a pace from him, opens his battle; from then on only the attack key (J, over and over) fights
// him, once his own logic has taken him out of Idle into a state of his fight, the hero turned to
// face him now and then as a player would. The hero's blows take health from him, and his death wins
// the battle and the mission's kill-boss objective.
TEST_F(KeyboardPlayTest, TheAttackKeyAloneBeatsTheChefInHisBattle) {
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    ASSERT_TRUE(EnterPlay(run)) << run.Log();
    const bool story =
        run.Send("setgameclock 60\n") && run.AwaitLog("[MISSION] SpawnNPC StorySurvivorSpawn: StorySurvivor spawned") &&
        run.Send("setplayerpos 0 1 0 3\n") && run.AwaitLog("[MISSION] Mission StoryShelter started") &&
        run.Send("setplayerpos 0 6 0 -4\n") && run.AwaitLog("[MISSION] Timer StoryShelterRescueOver fired") &&
        run.Send("setplayerpos 0 -6 0 -4\n") && run.AwaitLog("[MISSION] SpawnNPC StoryChefSpawn: boss_chef spawned");
    ASSERT_TRUE(story) << run.Log();
    // The broadcast log shows his state changes.
    ASSERT_TRUE(run.Send("setparam online_enable_logging true\nsetplayerpos 0 -2.3 0 5\n") && run.AwaitLog("[BATTLE] Battle 0 ready")) << run.Log();
    std::string replies;
    // The punch goes where the hero faces when no stick is held.
    const auto faceTheChef = [&] {
        // Its place comes as three numbers parted by spaces.
        std::vector<float> values;
        std::string text;
        COORD3 hero, chef;
        if (!run.AskValues(true, replies, "getnpcpos boss_chef\n", "npcpos:", values, &text) ||
            std::sscanf(text.c_str(), "%f %f %f", &chef.x, &chef.y, &chef.z) != 3 || !Position(run, replies, hero))
            return false;
        return run.Send("setplayerheading 0 " + std::to_string(std::atan2(chef.x - hero.x, chef.z - hero.z)) + "\n");
    };
    ASSERT_TRUE(faceTheChef()) << run.Log();
    // He fights with his own logic: his arbitration takes him out of Idle (state 0) into a state of his
    // fight other than his death (state 1), announced by his state change. The blows wait for it, since
    // a few of them beat him.
    const std::string change = "Actr=255 mNewState=";
    const auto fought = [&change](const std::string& log) {
        for (size_t c = log.find(change); c != std::string::npos; c = log.find(change, c + 1)) {
            const int32_t state = std::atoi(log.c_str() + c + change.size());
            if (state == 1) return false;
            if (state != 0) return true;
        }
        return false;
    };
    while (run.Running() && !fought(run.Log())) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Each press held a fifth of a second, so that a slow frame still sees it down, and let go for
    // the punch to play out. Pressed until the battle is won, or until a dozen blows have landed
    // without beating him (his sample health is three blows); the run's own limit bounds a run where none
    // lands, however slowly a busy machine plays it.
    const std::string won = "[BATTLE] Battle 0 complete: status 0, player 0";
    const std::string blow = "[AI] Player 0's blow takes boss boss_chef from health ";
    constexpr int32_t BLOWS = 12;
    const auto landed = [&] {
        const std::string log = run.Log();
        int32_t count = 0;
        for (size_t c = log.find(blow); c != std::string::npos; c = log.find(blow, c + 1)) ++count;
        return count;
    };
    for (int32_t presses = 0; run.Running() && run.Log().find(won) == std::string::npos && landed() < BLOWS;
         ++presses) {
        mDisplay->Send("keydown j");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        mDisplay->Send("keyup j");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (presses % 4 == 3) faceTheChef();
    }
    const bool beaten = run.AwaitLog("[MISSION] Objective StoryChefBeaten of StoryChefBattle succeeded");
    EXPECT_EQ(run.Finish(), 0);
    const std::string& log = run.Output();
    ASSERT_TRUE(beaten) << "the chef was not beaten\n" << log;
    const size_t at = log.find(blow);
    ASSERT_NE(at, std::string::npos) << log;
    float before = 0.0f, after = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + at + blow.size(), "%f to %f", &before, &after), 2) << log.substr(at, 120);
    EXPECT_LT(after, before);
    EXPECT_TRUE(fought(log)) << "he never left Idle for his fight\n" << log;
}

// The sample money booth used by a person: in play entered by the keys, the hero, put before the
// booth's near face and turned to it (the test interpreter, as the chef's battle test puts him a pace
// from the chef), is offered it by the target finder alone: a prop candidate in front of him that
// becomes his use target, with no test command naming it. E (pressed until the booth takes it) enters
// it for its price, and once its count-down is over, M over and over fills its meter, and its end pays
// him for the presses.
TEST_F(KeyboardPlayTest, TheUseKeyEntersTheMoneyBoothAndItsButtonEarnsThePay) {
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    ASSERT_TRUE(EnterPlay(run) && AwaitProp(run, "SampleMoneyBooth")) << run.Log();
    std::string replies;
    // The sample places the booth, a crate a metre wide on its base, at 8,0,6 on the menu room's
    // floor: he stands just clear of its near face, within its use distance (0.914411) of its middle.
    const COORD3 booth(8.0f, 0.0f, 6.0f);
    ASSERT_TRUE(run.Send("setplayerpos 0 8 0 5.12\nsetplayerheading 0 0\n")) << run.Log();
    COORD3 hero;
    ASSERT_TRUE(SettledPosition(run, replies, hero)) << run.Log();
    EXPECT_LT(Flat(hero, booth), 0.914411f);
    // The finder's answer ("gettarget": searches, prop candidates, the finder's prop and the use
    // target, as instance ids): a prop candidate that became his use target.
    std::vector<float> target;
    bool offered = false;
    for (int32_t asks = 0; run.Running() && asks < 100 && !offered; ++asks) {
        offered = run.AskValues(true, replies, "gettarget\n", "target:", target) && target.size() >= 4 &&
                  target[1] >= 1.0f && target[2] >= 0.0f && target[3] == target[2];
        if (!offered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(offered) << "no prop candidate in front of the booth; the hero at " << hero.x << "," << hero.z << "\n"
                         << run.Log();
    // Each press held a fifth of a second for a slow frame, and let go for more than the half second
    // within which a second use is refused.
    const std::string started = "[Economy] Microgame 2 started at MenuMoneyBooth";
    for (int32_t presses = 0; run.Running() && presses < 10 && run.Log().find(started) == std::string::npos;
         ++presses) {
        mDisplay->Send("keydown e");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        mDisplay->Send("keyup e");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    ASSERT_NE(run.Log().find(started), std::string::npos) << "E did not start the booth\n" << run.Log();
    // M counts only once the count-down is over; then it is mashed until the booth ends its game.
    ASSERT_TRUE(run.AwaitLog("[MoneyBooth] MenuMoneyBooth: count-down over")) << run.Log();
    const auto over = [&] { return run.Log().find(" presses pay ") != std::string::npos; };
    while (run.Running() && !over()) {
        mDisplay->Send("keydown m");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        mDisplay->Send("keyup m");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool ended = over();
    EXPECT_EQ(run.Finish(), 0);
    const std::string& log = run.Output();
    ASSERT_TRUE(ended) << "the booth never ended its game\n" << log;
    const std::string paid = "[MoneyBooth] MenuMoneyBooth: ";
    const size_t line = log.rfind(paid, log.find(" presses pay "));
    ASSERT_NE(line, std::string::npos) << log;
    int32_t presses = 0, money = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + line + paid.size(), "%d presses pay %d", &presses, &money), 2)
        << log.substr(line, 120);
    EXPECT_GT(presses, 0) << "no press of M was counted";
    EXPECT_GT(money, 0);
    // The price taken as he entered, the pay awarded as the game ended.
    const size_t entered = log.find(started);
    const size_t price = log.find("[Money] -100 awarded for reason 0: ");
    ASSERT_NE(price, std::string::npos) << log;
    EXPECT_LT(price, entered);
    const size_t award = log.find("[Money] " + std::to_string(money) + " awarded", entered);
    EXPECT_NE(award, std::string::npos) << log.substr(entered);
    EXPECT_LT(award, line) << "paid as the game ended";
}

// A pad (SDL's own virtual pad) presses start: it plays through the keyboard's slot, its A starts the
// story game and its left stick runs the hero.
TEST_F(KeyboardPlayTest, APadClaimsTheControllerAndItsStickMovesTheHero) {
    const std::string padFile = mFolder.File("pad.txt");
    std::ofstream(padFile) << "";
    // Written whole and renamed, so that the game never reads half a state.
    const auto pad = [&](const std::string& lines) {
        std::ofstream(padFile + ".new") << lines;
        std::filesystem::rename(padFile + ".new", padFile);
    };
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment() + " GM_VIRTUAL_PAD=" + padFile, "",
                    false);
    ASSERT_TRUE(run.AwaitLog(LEVEL_RESTART_LINE)) << run.Log();
    if (run.Log().find("input: virtual pad attached") == std::string::npos)
        GTEST_SKIP() << "this SDL has no virtual pad";
    // Start, let go, until the press-start screen took it; then A until the title menu did.
    const auto pressUntil = [&](const char* button, const std::string& line) {
        while (run.Running() && run.Log().find(line) == std::string::npos) {
            pad(std::string("button ") + button + " 1\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            pad(std::string("button ") + button + " 0\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
        return run.Log().find(line) != std::string::npos;
    };
    ASSERT_TRUE(pressUntil("6", "[FE] Press start: controller 4 claimed (pressed on slot 0)")) << run.Log();
    ASSERT_TRUE(pressUntil("0", NEW_GAME_LINE)) << run.Log();
    ASSERT_TRUE(run.AwaitLog("[FLOW] Entering GameplayFlow") && run.Connect() && run.Send("connect\n"))
        << run.Log();
    std::string replies;
    COORD3 start, now;
    ASSERT_TRUE(SettledPosition(run, replies, start));
    pad("axis 1 -32767\n");  // the left stick pushed forward
    now = start;
    while (run.Running() && Flat(now, start) < 1.0f && Position(run, replies, now))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pad("axis 1 0\n");
    EXPECT_GE(Flat(now, start), 1.0f) << "the pad's stick does not move him";
    EXPECT_EQ(run.Finish(), 0);
}

// The front end's own way into play: the interpreter's change to the front-end-to-game flow makes the
// front end's screen set 5 the root, the front end's next update hands over to that flow, and it ends
// in the gameplay flow with the level behind the menu kept: its eight zombies alive and walking, the
// hero there, and the camera director on the gameplay camera. The run reports no assertion.
// The front end's screen sets follow the game from start-up: each set change is logged in order with
// the loading states it moves, and the test interpreter hears the sets with path files. The way into
// play ("changeflow cFEToGameFlow") goes through the loading set, shown at once, to the in-game set,
// whose first screen shows before the loading screen's deactivation.
TEST_F(ProcessTest, TheScreenSetsFollowTheGameFromStartUpIntoPlayThroughTheLoadingScreen) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)") &&
              run.AwaitLog("[FE] LoadingDeactivate\n") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") &&
              run.AwaitLog("[FE] Screen set 7 shows IGOverlay (layout igoverlay.txt)") &&
              run.AwaitLog("[FE] LoadingDeactivate\n", 2);
    // The interpreter's wait for the flow ends with the in-game set.
    std::string replies;
    for (int32_t tries = 0; ok && tries < 500 && replies.find("flowchanged") == std::string::npos; ++tries) {
        char buffer[512];
        const int32_t got = run.Receive(buffer, sizeof(buffer));
        if (got > 0)
            replies.append(buffer, static_cast<size_t>(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    ASSERT_TRUE(ok) << run.Output();
    EXPECT_NE(replies.find("flowchanged"), std::string::npos) << replies;
    const std::string& output = run.Output();
    const char* const order[] = {
        "[FE] Screen set 1 (Startup)\n", "[FE] Loading state 0 -> 1\n",
        "[FE] Shows screen Startup (layout startup.txt)", "[FE] Screen set 2 (LegalScreen)\n",
        "[FE] Screen set 6 (Loading)\n", "[FE] Loading state 1 -> 3\n", "[FE] Screen set 4 (FrontEnd)\n",
        "[FE] Screen set 4 shows PressStart (layout pressstart.txt)", "[FE] LoadingDeactivate\n",
        "[FE] Loading state 4 -> 0\n",
        // the way into play
        "[FE] Screen set 5 (FEToGame)\n", "[FE] Screen set 6 (Loading)\n", "[FE] LoadingActivate (shown at once)\n",
        "[FE] Loading state 0 -> 3\n", "[FE] Screen set 7 (InGame)\n", "[FE] Loading state 3 -> 4\n",
        "[FE] Screen set 7 shows IGOverlay (layout igoverlay.txt)", "[FE] LoadingDeactivate\n",
        "[FE] Loading state 4 -> 0\n"};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found + 1;
    }
    // The in-game set is the one the flows reach play with.
    EXPECT_LT(output.find("[FE] Screen set 7 (InGame)"), output.find("[FLOW] Entering GameplayFlow")) << output;
    EXPECT_EQ(output.find("showed no screen"), std::string::npos) << output;
}

// The front-end synchroniser made at start-up tells the online side each frame whether this machine is
// busy: on the way into play it is busy while the loading screen shows and no longer once it has gone,
// each change logged once by the online stand-in, with no notice raised.
TEST_F(ProcessTest, TheSynchroniserTellsTheOnlineSideItIsBusyWhileTheLoadingScreenShows) {
    const std::string BUSY = "[FESYNC] Local side busy\n", IDLE = "[FESYNC] Local side not busy\n";
    const std::string SHOWN = "[FE] Loading state 0 -> 3\n", GONE = "[FE] Loading state 4 -> 0\n";
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)") &&
              run.AwaitLog("[FE] LoadingDeactivate\n") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog(GONE, 2) && run.AwaitLog(LEVEL_READY_LINE);
    // The tell after the loading screen has gone.
    for (int32_t tries = 0; ok && tries < 200; ++tries) {
        const std::string log = run.Log();
        const size_t gone = log.rfind(GONE);
        if (gone != std::string::npos && log.find(IDLE, gone) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    ASSERT_TRUE(ok) << run.Output();
    const std::string& output = run.Output();
    const size_t shown = output.find(SHOWN);
    ASSERT_NE(shown, std::string::npos) << output;
    const size_t gone = output.find(GONE, shown);
    ASSERT_NE(gone, std::string::npos) << output;
    // Busy was told before the loading screen went and not taken back while it showed.
    const size_t busy = output.rfind(BUSY, gone);
    ASSERT_NE(busy, std::string::npos) << output;
    const size_t idleBefore = output.rfind(IDLE, gone);
    EXPECT_TRUE(idleBefore == std::string::npos || (idleBefore < busy && idleBefore < shown)) << output;
    EXPECT_NE(output.find(IDLE, gone), std::string::npos) << output;
    // Each change once: the tells alternate.
    std::string last;
    for (size_t at = output.find("[FESYNC] Local side "); at != std::string::npos;
         at = output.find("[FESYNC] Local side ", at + 1)) {
        const std::string told = output.substr(at, output.find('\n', at) - at);
        EXPECT_NE(told, last) << output;
        last = told;
    }
    EXPECT_EQ(output.find("[FESYNC] RaiseDialog"), std::string::npos) << output;
}

// In play ("changeflow cFEToGameFlow") the in-game overlay hears the game's event 152 raised by the test
// interpreter and shows the time skip (its sound cue once), and the interpreter hears it was made; event 8
// without a signed-in user (the online stand-in has none) asks for the sign-in notice, which waits behind
// the time skip at the same priority until back ("B") cancels the time skip and its close has run, then
// shows its message, string 32041.
TEST_F(ProcessTest, TheOverlaysEventsShowTheTimeSkipAndTheSignInNoticeWaitsForItsClose) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)") &&
              run.AwaitLog("[FE] LoadingDeactivate\n") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") &&
              run.AwaitLog("[FE] Screen set 7 shows IGOverlay (layout igoverlay.txt)") &&
              run.Send("GameEvent 152\nGameEvent 8\n") &&
              run.AwaitLog("[FE] Dialog DlgSkipTime shown (priority 0, layout 11)");
    std::string replies;
    for (int32_t tries = 0;
         ok && tries < 500 && replies.find("dialog_created_DlgSaveLoadAutoDlgNotSignIn") == std::string::npos;
         ++tries) {
        char buffer[512];
        const int32_t got = run.Receive(buffer, sizeof(buffer));
        if (got > 0)
            replies.append(buffer, static_cast<size_t>(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const char* const message =
        "[FE] Dialog DlgSaveLoadAutoDlgNotSignIn says \"You are not signed in: the game will not be saved "
        "automatically\"";
    ok = ok && run.Send("ButtonPress COMMAND_FRONTEND_B_BUTTON\n") && run.AwaitLog(message);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << replies << output;
    EXPECT_NE(replies.find("dialog_created_DlgSkipTime"), std::string::npos) << replies;
    char answered[64];
    std::snprintf(answered, sizeof(answered), "[FE] Dialog DlgSkipTime answered %08x", HashName("Cancel"));
    const char* const order[] = {"[FE] Sound FEDialogShow\n",        "[FE] Dialog DlgSkipTime shown",
                                 "[FE] Sound FEDialogHide\n",        answered,
                                 "[FE] Dialog DlgSkipTime closed\n", "[FE] Dialog DlgSaveLoadAutoDlgNotSignIn says",
                                 "[FE] Sound FEDialogShow\n",        "[FE] Dialog DlgSaveLoadAutoDlgNotSignIn shown"};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found + 1;
    }
    // One show cue for each dialog shown: none for the one while it waited.
    int32_t cues = 0;
    for (size_t cue = output.find("[FE] Sound FEDialogShow\n"); cue != std::string::npos;
         cue = output.find("[FE] Sound FEDialogShow\n", cue + 1))
        ++cues;
    EXPECT_EQ(cues, 2) << output;
}

TEST_F(ProcessTest, TheFrontEndsWayIntoPlayEndsInTheGameplayFlowWithTheLevelsZombiesWalking) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow");
    std::string replies, cameraText;
    std::vector<float> camera, hero, zombies;
    ok = ok && run.AskValues(ok, replies, "getcamera\n", "camera:", camera, &cameraText);
    ok = ok && run.AskValues(ok, replies, "getplayerinfo 0\n", "playerinfo:", hero);
    // The first updating zombie's place as the frames go: a zombie that leaves the list answers "zombie
    // not found", and the next one read starts the watch again.
    auto ask = [&](float* x, float* z) { return FirstZombieAt(run, replies, x, z); };
    bool watching = false, walked = false;
    float firstX = 0.0f, firstZ = 0.0f;
    for (int32_t asks = 0; ok && asks < 100 && !walked; ++asks) {
        float x = 0.0f, z = 0.0f;
        if (!ask(&x, &z)) {
            watching = false;
        } else if (!watching) {
            watching = true;
            firstX = x;
            firstZ = z;
        } else {
            walked = std::fabs(x - firstX) + std::fabs(z - firstZ) > 0.05f;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Counted once a zombie has walked: on the first frame of the flow the active list can still be empty
    // (a busy machine lets the interpreter answer before the population's first update).
    ok = ok && run.AskValues(ok, replies, "getnumactivezombies\n", "numactivezombies:", zombies) && !zombies.empty();
    const std::string log = run.Log();
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    ASSERT_TRUE(ok) << run.Output();
    const std::string& output = run.Output();
    // The way went through the front end's flows in their order, once.
    const size_t feExit = output.find("[FLOW] Exiting FEFlow");
    const size_t director = output.find("[FLOW] The camera director is on OverShoulderCam for play");
    const size_t play = output.find("[FLOW] Entering GameplayFlow");
    ASSERT_NE(feExit, std::string::npos);
    EXPECT_LT(feExit, director);
    EXPECT_LT(director, play);
    EXPECT_NE(cameraText.find(",OverShoulderCam,"), std::string::npos) << cameraText;
    EXPECT_EQ(hero.size(), 3u);
    // The level was kept: its zombies were made once and are in play.
    size_t made = 0;
    for (size_t at = output.find(LEVEL_ZOMBIES_LINE); at != std::string::npos;
         at = output.find(LEVEL_ZOMBIES_LINE, at + 1))
        ++made;
    EXPECT_EQ(made, 1u);
    EXPECT_GT(zombies[0], 0.0f);
    EXPECT_TRUE(walked) << log;
}

// The way back from play to the title screen: the game scene is reset for the front end while the
// level's memory region is still the current one. The players keep the proxies they were made with
// before the first level, and the zombie models the reset lets go of hand their copies back through
// records of the heap's top end, so the run reports no assertion.
TEST_F(ProcessTest, TheWayBackFromPlayToTheTitleScreenReportsNoAssertion) {
    cHarnessRun run(*this, 20000);
    const bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
                    run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
                    run.Send("changeflow cLoadFEFlow\n") && run.AwaitLog("[FLOW] Exiting GameplayFlow") &&
                    run.AwaitLog("[FLOW] Entering FEFlow", 2);
    EXPECT_EQ(run.Finish(), 0);
    EXPECT_TRUE(ok) << run.Output();
}

// The harness's restart in play: the level played is shut down, the world restarts, and the level starts
// again: the harness hears "restarted", the level's zombies are made again and walk, and the run reports
// no assertion and no block of the played level left alive at its memory region's end.
TEST_F(ProcessTest, TheHarnessRestartStartsTheLevelAgainWithItsZombiesWalking) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.Send("restart\n");
    std::string replies;
    for (int32_t tries = 0; ok && tries < 3000 && replies.find("restarted") == std::string::npos; ++tries) {
        char buffer[512];
        const int32_t got = run.Receive(buffer, sizeof(buffer));
        if (got > 0)
            replies.append(buffer, static_cast<size_t>(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool restarted = replies.find("restarted") != std::string::npos;
    ok = ok && restarted && run.AwaitLog(LEVEL_ZOMBIES_LINE, 2);
    replies.clear();
    bool watching = false, walked = false;
    float firstX = 0.0f, firstZ = 0.0f;
    for (int32_t asks = 0; ok && asks < 100 && !walked; ++asks) {
        float x = 0.0f, z = 0.0f;
        if (!FirstZombieAt(run, replies, &x, &z)) {
            watching = false;
        } else if (!watching) {
            watching = true;
            firstX = x;
            firstZ = z;
        } else {
            walked = std::fabs(x - firstX) + std::fabs(z - firstZ) > 0.05f;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    const std::string& output = run.Output();
    EXPECT_TRUE(restarted) << output;
    ASSERT_TRUE(ok) << output;
    EXPECT_TRUE(walked) << output;
    // The level was shut down once, between its two starts, and nothing of it outlived its region.
    EXPECT_EQ(output.find("is ending and all of its allocations have not been freed"), std::string::npos) << output;
    EXPECT_EQ(output.find("[Memory Nanny]"), std::string::npos) << output;
}

// ---- Bodies meet on the sample level ----

// The hero's health after the last zombie blow the run logged; the start value before any.
float HealthAfterLastBlow(const std::string& log, float start) {
    static const std::string blow = "[AI] A zombie's blow takes actor 0 from health ";
    const size_t at = log.rfind(blow);
    float before = 0.0f, after = start;
    if (at != std::string::npos && std::sscanf(log.c_str() + at + blow.size(), "%f to %f", &before, &after) != 2)
        return start;
    return after;
}

// The sample level's zombies chase the hero by themselves (nothing here moves anyone; the interpreter
// only reads where they stand). One that reaches him stops at his body: while he lives, the distance
// between its centre and his stays above the two character proxies' radii, less a small tolerance, and
// it strikes him from there. (A dead hero's proxy no longer meets zombies.)
TEST_F(ProcessTest, ASampleZombieThatReachesTheHeroStopsAtHisBodyAndStrikesHimFromThere) {
    cHarnessRun run(*this, 6000);
    bool ok =
        run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() && run.Send("connect\n");
    constexpr float BODIES = ACTOR_PROXY_RADIUS + ZOMBIE_PROXY_RADIUS;
    constexpr float TOLERANCE = 0.05f;
    constexpr float REACHED = 1.0f;       // within a zombie's attack range of the hero
    constexpr int32_t WATCHED_ROUNDS = 40;  // rounds of asks after he is first reached
    constexpr int32_t ZOMBIES = 12;
    const std::string strike = "[COMBAT] A zombie's attack reaches player 0";
    int32_t reachedAt = -1, rounds = 0, strikesAtReach = 0, strikesWatched = 0;
    float closest = 1e9f;
    std::string seen;
    auto count = [](const std::string& log, const std::string& text) {
        int32_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    for (; ok && run.Running() && rounds < 4000 && (reachedAt < 0 || rounds - reachedAt < WATCHED_ROUNDS); ++rounds) {
        const std::string log = run.Log();
        if (HealthAfterLastBlow(log, 1.0f) <= 0.0f) break;
        if (reachedAt >= 0) strikesWatched = count(log, strike) - strikesAtReach;
        float px = 0.0f, py = 0.0f, pz = 0.0f;
        if (!PlayerPosition(run, &px, &py, &pz)) break;
        for (int32_t n = 0; n < ZOMBIES; ++n) {
            tHarnessZombie zombie;
            if (!AskZombie(run, n, &zombie)) break;
            const float d = std::hypot(zombie.mX - px, zombie.mZ - pz);
            if (d >= REACHED) continue;
            if (reachedAt < 0) {
                reachedAt = rounds;
                strikesAtReach = count(log, strike);
            }
            closest = std::min(closest, d);
            char step[48];
            std::snprintf(step, sizeof(step), "%d:%d@%.2f ", n, zombie.mFullState, d);
            seen += step;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    ASSERT_GE(reachedAt, 0) << "no zombie reached the hero";
    EXPECT_GE(rounds - reachedAt, WATCHED_ROUNDS) << "he was not watched long enough: " << seen;
    EXPECT_GT(closest, BODIES - TOLERANCE) << "a zombie stood inside the hero: " << seen;
    EXPECT_GT(strikesWatched, 0) << "the zombie that reached him strikes him from his body: " << seen;
}

// What "getgrounding" tells of one zombie or prop: its kind, name, bottom and the drop under it.
struct tGrounding {
    std::string mKind, mName;
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f, mDrop = -1.0f;
};

// Sends "getgrounding" and reads its lines up to "grounding_end"; false when the answer does not come.
template <typename tRun>
bool AskGrounding(const tRun& run, std::vector<tGrounding>* out) {
    out->clear();
    std::string replies;
    if (!run.Send("getgrounding\n")) return false;
    for (int32_t tries = 0; tries < 500 && replies.find("grounding_end:") == std::string::npos; ++tries) {
        char buffer[4096];
        const int32_t got = run.Receive(buffer, sizeof(buffer));
        if (got > 0)
            replies.append(buffer, static_cast<size_t>(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const size_t end = replies.find("grounding_end:");
    if (end == std::string::npos || replies.find('\n', end) == std::string::npos) return false;
    std::stringstream lines(replies.substr(0, end));
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("grounding:");
        if (at == std::string::npos) continue;
        std::stringstream fields(line.substr(at + std::strlen("grounding:")));
        tGrounding each;
        std::string x, y, z, drop;
        if (std::getline(fields, each.mKind, ',') && std::getline(fields, each.mName, ',') &&
            std::getline(fields, x, ',') && std::getline(fields, y, ',') && std::getline(fields, z, ',') &&
            std::getline(fields, drop, ',')) {
            each.mX = std::strtof(x.c_str(), nullptr);
            each.mY = std::strtof(y.c_str(), nullptr);
            each.mZ = std::strtof(z.c_str(), nullptr);
            each.mDrop = std::strtof(drop.c_str(), nullptr);
            out->push_back(each);
        }
    }
    return true;
}

// The sample level's zombies and props come to stand on the ground it gives them: read through
// "getgrounding" once the props dropped into the level have landed, each stands within a few centimetres
// of what lies under it, and nothing hangs in the air or has fallen out of the world (the lawn's gates,
// bikes and first droppers among them, which stand in front of the first zone's box).
TEST_F(ProcessTest, TheSampleLevelsZombiesAndPropsStandOnItsGround) {
    constexpr float ZOMBIE_DROP = 0.05f, PROP_DROP = 0.1f;
    const auto grounded = [&](const tGrounding& each) {
        return each.mDrop >= 0.0f && each.mDrop <= (each.mKind == "zombie" ? ZOMBIE_DROP : PROP_DROP);
    };
    cHarnessRun run(*this, 3000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    // Asked again while dropped props still fall or bounce; a run that ends first answers no more.
    std::vector<tGrounding> standing;
    bool settled = false;
    while (ok && !settled && run.Running()) {
        ok = AskGrounding(run, &standing);
        settled = ok && !standing.empty() && std::all_of(standing.begin(), standing.end(), grounded);
        if (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_FALSE(standing.empty()) << output;
    int32_t zombies = 0;
    std::set<std::string> props;
    for (const tGrounding& each : standing) {
        EXPECT_TRUE(grounded(each)) << each.mKind << " " << each.mName << " at " << each.mX << " " << each.mY << " "
                                    << each.mZ << ": " << each.mDrop << " m above what is under it";
        if (each.mKind == "zombie") ++zombies;
        if (each.mKind == "prop") props.insert(each.mName);
    }
    EXPECT_EQ(zombies, 8);
    for (const char* name : {"MenuCrate", "MenuVan", "HamsterBall_Red", "gate1", "ChainsawBike4", "zombiedropper12",
                             "preload_flower", "loose_crate"})
        EXPECT_EQ(props.count(name), 1u) << name;
    EXPECT_TRUE(settled);
}

// ---- The front end's start-up, string tables and movie ----

// The front end comes up in its order at the start-up step "front end": its three heaps, the resident
// pack in slot 0 (archive and texture set); then the flows load their packs into the next slots.
TEST_F(ProcessTest, TheFrontEndStartsInOrderAndTheFlowsLoadTheirPacksIntoSlots) {
    bool found = false;
    const std::string output = RunUntilLogged("[FE] Loading texture set mainmenu.tex (2)\n", &found);
    ASSERT_TRUE(found) << output;
    const char* const order[] = {"WinMain: front end\n",
                                 "[FE] FE Structures Heap: 2744320 bytes",
                                 "[FE] FE Assets Heap: 7997440 bytes",
                                 "[FE] FE MG Assets Heap: 204800 bytes",
                                 "[FE] Loading bigfile fecmn.big (0)\n",
                                 "[FE] Loading texture set fecmn.tex (0)\n",
                                 "WinMain: game start-up\n",
                                 "[FE] Loading bigfile startup.big (1)\n",
                                 "[FE] Loading texture set startup.tex (1)\n",
                                 "[FE] Loading bigfile mainmenu.big (2)\n"};
    size_t last = 0;
    for (const char* line : order) {
        const size_t at = output.find(line, last);
        EXPECT_NE(at, std::string::npos) << line << "\n" << output;
        if (at != std::string::npos) last = at;
    }
    // The sample's fonts and packs are all there.
    EXPECT_EQ(output.find("[FE] Font "), std::string::npos) << output;
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
}

// The screen manager reads the four resident layouts from the sample packs into trees when the front
// end starts, in order; once the front end is set up they attach and their shapes and bitmaps make their
// quads (the loading layout's fifteen: shapes, bitmaps, the meters' bar, track and icons and the flip
// book's two; the black underlay's three; one panel in each dialog), and the
// shutdown destroys them, with every one of those quads, once the draw thread has finished.
TEST_F(ProcessTest, TheResidentLayoutsLoadAtStartUpAndGoAfterTheDrawThreadHasFinished) {
    bool found = false;
    const std::string output = RunUntilLogged("[FE] Loaded layout dlg_remote_ready.txt (5 widgets)\n", &found);
    ASSERT_TRUE(found) << output;
    const char* const order[] = {"WinMain: front end\n",
                                 "[FE] Loaded layout loading.txt (19 widgets)\n",
                                 "[FE] Loaded layout black.txt (5 widgets)\n",
                                 "[FE] Loaded layout dlg_on_call.txt (6 widgets)\n",
                                 // its "Ref" to the panel's own layout, read inside it
                                 "[FE] Loaded layout dlg_remote_panel.txt (3 widgets)\n",
                                 "[FE] Loaded layout dlg_remote_ready.txt (5 widgets)\n",
                                 "WinMain: game start-up\n",
                                 "[FE] Resident layouts made 20 quads\n",
                                 "Shutdown: draws finished\n",
                                 "Shutdown: front end destroyed\n",
                                 "[FE] Destroyed screen Loading (3 live)\n",
                                 "[FE] Destroyed screen DlgRemoteReady (0 live)\n",
                                 "[FE] Resident layouts released 20 quads\n",
                                 "Shutdown: render object\n"};
    size_t last = 0;
    for (const char* line : order) {
        const size_t at = output.find(line, last);
        EXPECT_NE(at, std::string::npos) << line << "\n" << output;
        if (at != std::string::npos) last = at;
    }
    EXPECT_EQ(output.find("could not be read"), std::string::npos) << output;
}

// The loading screen's tip is laid out when the resident layouts attach: with "arialblk18" at the headless
// display's height (1920 x 1080 snaps to 1080) it takes three lines, in English and, with
// "display_language = fr", in French; in Korean the Korean face, loaded at 720 and scaled, takes its place
// and the sample face's narrow characters fit one line.
TEST_F(ProcessTest, TheLoadingTipIsLaidOutInTheLanguagesFontInEnglishFrenchAndKorean) {
    const struct {
        const char* mSettings;
        const char* mLine;
    } cases[] = {
        {"", "[FE] Loading tip: 3 lines at font height 1080, first word \"Tip:\"\n"},
        {"display_language = fr\n", "[FE] Loading tip: 3 lines at font height 1080, first word \"Astuce\"\n"},
        {"display_language = ko\n",
         "[FE] Loading tip: 1 lines at font height 720, first word \"\xEC\xA2\x80\xEB\xB9\x84\xEB\x8A\x94\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLine);
        if (c.mSettings[0] != '\0') UseOwnGameFolder(c.mSettings);
        // The wait reads the run's log file: the last run's must not answer for this one.
        std::filesystem::remove(mFolder.File("game.txt"));
        bool found = false;
        const std::string output = RunUntilLogged("[FE] Loading tip: ", &found);
        ASSERT_TRUE(found) << output;
        EXPECT_NE(output.find(c.mLine), std::string::npos) << c.mLine << output;
        EXPECT_EQ(Occurrences(output, "[FE] Loading tip: "), 1u) << output;
    }
}

// With "display_language = fr" the French table answers: the sample van's prompt reads in French.
TEST_F(ProcessTest, TheFrenchTableAnswersThePromptUnderTheFrenchDisplayLanguage) {
    UseOwnGameFolder("display_language = fr\n");
    cHarnessRun run(*this, 1500);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool van = false;
    for (int32_t asks = 0; ok && asks < 100 && !van; ++asks) {
        van = HasProp(run, "SampleVan");
        if (!van) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && van && run.AwaitLog("[PlayerAI] Logic pass: ") && run.Send("settarget 0 SampleVan\n");
    const std::string prompt =
        "[PlayerAI] Prompt: \"Monter dans le v\xc3\xa9hicule\", value 1.00, too far 0, grappled 0\n";
    const bool shown = ok && SendUntilLogged(run, "getprompt\n", prompt);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(shown) << output;
}

// A front-end movie tells the screens it started and stopped, once each, and leaves the queue empty. As
// for the movies' own test, it plays once the level's loads and frees are over.
TEST_F(ProcessTest, AFrontEndMovieSendsMovieStartedThenMovieStopped) {
    cHarnessRun run(*this, 20000);
    bool ok = run.AwaitLog(LEVEL_ZOMBIES_LINE) && run.AwaitLog(LEVEL_RESTART_LINE) &&
              run.AwaitLog("[CUBES] Loading cc_03.qzt into slot 3 ") && run.Connect() && run.Send("connect\n");
    ok = ok && run.Send("playmovie sample_intro.bik frontend\n");
    const bool started = ok && run.AwaitLog("[FE] Front-end event MovieStarted\n");
    const bool stopped = started && run.AwaitLog("[FE] Front-end event MovieStopped\n");
    tHarnessMovies movies;
    const bool asked = stopped && AskMovies(run, "", &movies);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    EXPECT_TRUE(stopped) << output;
    EXPECT_TRUE(asked) << output;
    EXPECT_EQ(movies.mFrontState, 0);
    EXPECT_EQ(Occurrences(output, "[FE] Front-end event MovieStarted\n"), 1u) << output;
    EXPECT_EQ(Occurrences(output, "[FE] Front-end event MovieStopped\n"), 1u) << output;
    EXPECT_LT(output.find("MovieStarted"), output.find("MovieStopped")) << output;
}

// In play the synchroniser tells the online side this machine is busy while the save and load wrapper
// saves the game, and no longer once the save is done.
TEST_F(ProcessTest, TheSynchroniserTellsTheOnlineSideItIsBusyWhileTheWrapperSaves) {
    const std::string BUSY = "[FESYNC] Local side busy\n", IDLE = "[FESYNC] Local side not busy\n";
    const std::string STARTS = "[SAVE] Operation 4 starts", DONE = "[SAVE] SaveDone\n";
    cHarnessRun run(*this, 30000);
    const auto idleAfter = [&](const std::string& mark) {
        for (int32_t tries = 0; tries < 200; ++tries) {
            const std::string log = run.Log();
            const size_t at = log.rfind(mark);
            if (at != std::string::npos && log.find(IDLE, at) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    std::string replies;
    bool ok = run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FE] Loading state 4 -> 0\n") &&
              run.AwaitLog(LEVEL_READY_LINE) && idleAfter("[FE] Loading state 4 -> 0\n");
    const char* saved = ok ? AwaitNamedReply(run, "saveload 4\n", "saveload", &replies, "error:") : nullptr;
    ok = saved != nullptr && std::strncmp(saved, "SaveDone", 8) == 0 && idleAfter(DONE);
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    ASSERT_TRUE(ok) << run.Output() << replies;
    const std::string& output = run.Output();
    const size_t starts = output.find(STARTS);
    ASSERT_NE(starts, std::string::npos) << output;
    const size_t done = output.find(DONE, starts);
    ASSERT_NE(done, std::string::npos) << output;
    // Idle before the save, busy while it runs, idle again after it.
    const size_t busy = output.find(BUSY, starts);
    EXPECT_LT(busy, done) << output;
    EXPECT_LT(output.rfind(IDLE, starts), starts) << output;
    EXPECT_EQ(output.find(IDLE, starts), output.find(IDLE, done)) << "not idle again before the save is done\n"
                                                                  << output;
    EXPECT_EQ(output.find("[FESYNC] RaiseDialog"), std::string::npos) << output;
}

// The sample pistol aimed and fired by the keys: handed to the hero in play ("giveitem", as the
// reticle's own test hands it over), Q, the weapon view's key, turns the aim on and the reticle's
// crosshair stands with its arms closed; R, held until the gun has fired, opens the arms by the shot's
// lost accuracy; Q again ends the aim and hides the reticle.
TEST_F(KeyboardPlayTest, QAimsTheSamplePistolAndRFiresItOpeningTheReticlesSpread) {
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    ASSERT_TRUE(EnterPlay(run)) << run.Log();
    const bool held = run.Send("spawnprop SamplePistol\n") && AwaitProp(run, "SamplePistol") &&
                      SendUntilLogged(run, "giveitem SamplePistol\ngetinventory\n", "items SamplePistol");
    ASSERT_TRUE(held) << run.Log();
    // Waits a while for the text past a point of the log; npos when it never comes.
    const auto awaitFrom = [&run](const std::string& text, size_t from) {
        for (int32_t waits = 0; waits < 100 && run.Running(); ++waits) {
            const size_t at = run.Log().find(text, from);
            if (at != std::string::npos) return at;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return run.Log().find(text, from);
    };
    // Q tapped until the game answers a press (a tap may fall between the frames that poll it); the
    // next press is sent only once that answer is in, so no press undoes the one before it.
    const std::string asked = "[WEAPONS] Aim asked: ";
    const auto toggle = [&](char expected) {
        for (int32_t taps = 0; taps < 10 && run.Running(); ++taps) {
            const size_t from = run.Log().size();
            mDisplay->Tap("q");
            const size_t at = awaitFrom(asked, from);
            if (at != std::string::npos) return run.Log()[at + asked.size()] == expected;
        }
        return false;
    };
    const size_t beforeAim = run.Log().size();
    const bool aimed = toggle('1') && awaitFrom("[FE] hud_reticle: reticle_crosshair spread 0", beforeAim) !=
                                          std::string::npos;
    ASSERT_TRUE(aimed) << "Q did not aim the pistol\n" << run.Log();
    const size_t beforeShot = run.Log().size();
    ASSERT_TRUE(mDisplay->Send("keydown r"));
    int32_t spread = -1;
    for (int32_t waits = 0; waits < 400 && run.Running() && spread < 0; ++waits) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        spread = FirstCrosshairSpread(run.Log(), beforeShot);
    }
    EXPECT_TRUE(mDisplay->Send("keyup r"));
    const size_t beforeEnd = run.Log().size();
    const bool ended = toggle('0') && awaitFrom("[FE] hud_reticle: hidden", beforeEnd) != std::string::npos;
    EXPECT_EQ(run.Finish(), 0);
    const std::string& log = run.Output();
    // The pistol's shot takes it from 0.9 to 0.3: the arms open to 5 of their 8 frames, or 4 a frame on.
    EXPECT_GE(spread, 4) << "R did not fire the pistol\n" << log;
    EXPECT_LE(spread, 5) << log;
    // The spread opened by the pistol's own shot: its bullet flew.
    EXPECT_NE(log.find("[WEAPONS] Gun shot: a bullet started", beforeShot), std::string::npos) << log;
    EXPECT_TRUE(ended) << "Q again did not end the aim\n" << log;
}

// In play the combo room key's event stops the world under its pop-up; the player closing the game while it
// shows tears the pop-up down through its layout's row, after the world was stopped under its name.
TEST_F(ProcessTest, TheComboRoomKeyPopUpsTeardownRunsWhenThePlayerClosesTheGameOverIt) {
    cHarnessRun run(*this, 30000);
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] Shows screen IGOverlay (layout igoverlay.txt)\n") && run.AwaitLog(LEVEL_READY_LINE);
    // The screen's name keeps the layout name's first 15 characters.
    ok = ok && run.Send("GameEvent 124\n") &&
         run.AwaitLog("[FE] Shows screen hud_comboroomke (layout hud_comboroomkey.txt)\n");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const size_t suspended = output.find("SUSPEND VIEWPORTS called by ComboRoomKeyHud");
    const size_t shown = output.find("[FE] Shows screen hud_comboroomke ");
    const size_t torn = output.find("[FE] hud_comboroomkey torn down\n");
    ASSERT_NE(suspended, std::string::npos) << output;
    ASSERT_NE(torn, std::string::npos) << output;
    EXPECT_LT(suspended, shown);
    EXPECT_LT(shown, torn);
    EXPECT_EQ(Occurrences(output, "[FE] hud_comboroomkey torn down\n"), 1u) << output;
}

// What the poker table screen reads of the sample survivors' table once the player sits down at it: the
// player's seat holds the chips the buy-in bought, and a seat past the table answers no chips and seat
// 0's player rather than reading outside it.
TEST_F(ProcessTest, TheSamplePokerTableAnswersTheScreensSeatQueriesAndHoldsASeatPastItToTheTable) {
    cHarnessRun run(*this, 12000);
    bool ok = run.AwaitLog("[LOAD] Item placements: ") && run.AwaitLog(LEVEL_RESTART_LINE) && run.Connect() &&
              run.Send("connect\n");
    bool table = false;
    for (int32_t asks = 0; ok && asks < 100 && !table; ++asks) {
        table = HasProp(run, "pokertable_survivor");
        if (!table) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ok = ok && table && run.AwaitLog("[PlayerAI] Logic pass: ");
    ok = ok && run.Send("setplayerpos 0 31 0 24\nsetplayerpos 1 33 0 23\nsetplayerpos 2 34 0 24\n"
                        "setplayerpos 3 35 0 25\n") &&
         SendUntilLogged(run, "getplayercommand 0\n", "[PlayerAI] Player 0 command: logic 7, goal idle,");
    ok = ok && run.Send("settarget 0 pokertable_survivor\npressaction 0 3\n") &&
         run.AwaitLog("[Poker] Table pokertable_survivor opened in mode 0") && run.Send("pressaction 0 3 0\n");
    const bool setUp = ok && run.AwaitLog("[Poker] Table set up: 1, ");
    std::string replies;
    const char* seat0 = setUp ? AwaitNamedReply(run, "pokertable 0\n", "pokertable", &replies, "error:") : nullptr;
    const std::string first = seat0 != nullptr ? std::string(seat0, std::strcspn(seat0, "\n")) : "";
    const char* seat9 = seat0 != nullptr ? AwaitNamedReply(run, "pokertable 9\n", "pokertable", &replies, "error:")
                                         : nullptr;
    const std::string past = seat9 != nullptr ? std::string(seat9, std::strcspn(seat9, "\n")) : "";
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(setUp) << output;
    ASSERT_FALSE(first.empty()) << replies << output;
    ASSERT_FALSE(past.empty()) << replies << output;
    // "<hands>:<chips>:<player>": seat 0's player with chips; past the table no chips and seat 0's player.
    const size_t hands = first.find(':'), chips = first.find(':', hands + 1);
    ASSERT_NE(chips, std::string::npos) << first;
    const std::string seatChips = first.substr(hands + 1, chips - hands - 1);
    EXPECT_NE(seatChips, "0") << first;
    EXPECT_FALSE(seatChips.empty()) << first;
    // A hand may be dealt between the two asks: only the seat's fields are compared.
    const size_t pastHands = past.find(':');
    EXPECT_EQ(past.substr(pastHands + 1), "0:" + first.substr(chips + 1)) << first << " / " << past;
}

// ---- The pause menu over play ----

// In play ("changeflow cFEToGameFlow") the overlay's "ShowPauseMenu" opens the pause menu over the
// suspended game: its cue, the pads in the front end, the game's input paused and the viewports held
// under "PauseMenu", screen 32 current. Start asks to resume through the menu negotiation (operation 6,
// kind 5), and the menu only closes when the game side answers it, back to the overlay.
TEST_F(ProcessTest, ThePauseMenuOpensOverTheSuspendedGameAndResumesThroughTheNegotiation) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    cHarnessRun run(*this, 30000);
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] Screen info: IGOverlay (20)") && run.AwaitLog(LEVEL_READY_LINE) &&
              run.Send("CustomAction ShowPauseMenu\n") && run.AwaitLog("[FE] IGPause entered in mode 6\n") &&
              run.AwaitLog("[FE] Screen info: IGPause (32)");
    const size_t opened = run.Log().size();
    ok = ok && run.Send("ButtonPress COMMAND_FRONTEND_START_BUTTON\n") &&
         run.AwaitLog("[FE] IGPause asks to resume\n") && run.AwaitLog("[FE] The pause ends: IGPause closes\n") &&
         run.AwaitLog("[FE] IGPause closed\n") && run.AwaitLog("[FE] Screen info: IGOverlay (20)", 2);
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const char* const order[] = {"SUSPEND VIEWPORTS called by PauseMenu",
                                 "[CONTROLLER] Controller state is now 4\n",
                                 "[FE] In-game menu cue PauseMenuActivate\n",
                                 "[FE] IGPause entered in mode 6\n",
                                 "[FE] IGPause asks to resume\n",
                                 "[FE] negotiation operation 6 kind 5 asked for player 0\n",
                                 "[FE] The pause ends: IGPause closes\n",
                                 "[CONTROLLER] Controller state is now 1\n",
                                 "[FE] IGPause closed\n",
                                 "RESUME VIEWPORTS called by PauseMenu"};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    EXPECT_LE(opened, output.find("[FE] IGPause asks to resume\n")) << "the menu stays until it is asked to go";
    // The menu's layout and its sub-screens' flow come from the sample's in-game pack.
    EXPECT_NE(output.find("[FE] Shows screen IGPause (layout igpause.txt)"), std::string::npos) << output;
    EXPECT_EQ(output.find("flow path_pause.txt could not be read"), std::string::npos) << output;
}

// The way into play, then the pause menu opened by the test interpreter once play is at rest: the kept
// frame shows the menu's entries over the suspended game. The null device's dump is pinned.
const char* const PAUSE_FRAME_COMMANDS = " \"--level-frame-command=CustomAction ShowPauseMenu\"";
const pinnedframe::cStoredValues LEVEL_FRAME_PAUSE_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-pause.txt",
    std::string("The play frame with the pause menu over the suspended game as pinned by "
                "source/pc/core/tests/processstartup_test.cpp; rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "pause menu frame");

TEST_F(LevelFrameTest, ThePauseMenuStandsOverTheSuspendedGameInThePlayFrame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", std::string("--headless --graphics=null --level-frame-play") + PAUSE_FRAME_COMMANDS,
                              &run, &output))
        << output;
    const char* const order[] = {"command \"CustomAction ShowPauseMenu\"", "[FE] IGPause entered in mode 6\n",
                                 "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    const size_t kept = output.find("Level frame: frame ");
    const size_t info = output.rfind("[FE] Screen info: ", kept);
    ASSERT_NE(info, std::string::npos) << output;
    EXPECT_EQ(output.compare(info, 31, "[FE] Screen info: IGPause (32)\n"), 0) << output.substr(info, 60);
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_PAUSE_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_PAUSE_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the pause menu frame's dump changed; if the change is meant, "
                                                << "run with " << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}

// In play the game's event 6 (the player down) takes the overlay to game over with {1, 2}: the menu
// enters in its animated mode with its cue and screen 34 current, and lets the world show behind the
// animation by resuming the suspension it took.
TEST_F(ProcessTest, GameOverComesFromThePlayerDownEventWithTheWorldBehindItsAnimation) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    cHarnessRun run(*this, 30000);
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] Screen info: IGOverlay (20)") && run.AwaitLog(LEVEL_READY_LINE) &&
              run.Send("GameEvent 6\n") && run.AwaitLog("[FE] cFEIGAutoSave entered in mode 2\n") &&
              run.AwaitLog("[FE] Screen info: IGGameOver (34)");
    const std::string& output = run.Output();
    ASSERT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const char* const order[] = {"[CONTROLLER] Controller state is now 4\n", "SUSPEND VIEWPORTS called by cFEIGAutoSave",
                                 "[FE] In-game menu cue GameOverMenuActivate\n", "RESUME VIEWPORTS called by cFEIGAutoSave",
                                 "[FE] cFEIGAutoSave entered in mode 2\n",
                                 "[FE] Shows screen IGGameOver (layout iggameover.txt)"};
    size_t at = output.find("[FE] Screen info: IGOverlay (20)");
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
}

// The way into play, then game over raised by the test interpreter once play is at rest: the kept frame
// shows the game-over screen. The null device's dump is pinned.
const char* const GAME_OVER_FRAME_COMMANDS = " \"--level-frame-command=GameEvent 6\"";
const pinnedframe::cStoredValues LEVEL_FRAME_GAME_OVER_VALUES(
    LEVEL_FRAME_DIR + "/levelframe-gameover.txt",
    std::string("The play frame with the game-over screen as pinned by "
                "source/pc/core/tests/processstartup_test.cpp; rewritten with ") +
        LEVEL_FRAME_REWRITE + "=1.",
    "game-over frame");

TEST_F(LevelFrameTest, TheGameOverScreenStandsInThePlayFrame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    tLevelFrameRun run;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("", std::string("--headless --graphics=null --level-frame-play") + GAME_OVER_FRAME_COMMANDS,
                              &run, &output))
        << output;
    const char* const order[] = {"command \"GameEvent 6\"", "[FE] cFEIGAutoSave entered in mode 2\n",
                                 "Level frame: frame "};
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" is missing or out of order\n" << output;
        at = found;
    }
    const size_t kept = output.find("Level frame: frame ");
    const size_t info = output.rfind("[FE] Screen info: ", kept);
    ASSERT_NE(info, std::string::npos) << output;
    EXPECT_EQ(output.compare(info, 34, "[FE] Screen info: IGGameOver (34)\n"), 0) << output.substr(info, 60);
    const std::string hash = pinnedframe::Hex(HashDataCrc(run.mDump.data(), run.mDump.size()));
    if (pinnedframe::Rewriting(LEVEL_FRAME_REWRITE)) {
        LEVEL_FRAME_GAME_OVER_VALUES.Rewrite("null-dump-crc", hash);
        return;
    }
    const pinnedframe::tValues values = LEVEL_FRAME_GAME_OVER_VALUES.Read();
    ASSERT_EQ(values.count("null-dump-crc"), 1u) << "no stored hash: run with " << LEVEL_FRAME_REWRITE << "=1";
    EXPECT_EQ(hash, values.at("null-dump-crc")) << "the game-over frame's dump changed; if the change is meant, "
                                                << "run with " << LEVEL_FRAME_REWRITE << "=1 and say why in the change";
}


// The save-slot screen over the sample data, the way a player reaches it: from the title screen it shows
// three empty slots; the accept key on the first slot starts a new game into play; saving there fills
// slot 1's summary, and back at the title screen a second visit shows that slot's day and time.
TEST_F(ProcessTest, TheGameSelectStartsANewGameFromAnEmptySlotAndShowsTheSavedSlotOnTheNextVisit) {
    cHarnessRun run(*this, 30000);
    const char* const shown = "[FE] Shows screen GameSelect (layout gameselect.txt)";
    bool ok = run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)") && run.Connect() &&
              run.Send("connect\nnavigate TitleScreen\n") &&
              run.AwaitLog("[FE] Shows screen TitleScreen (layout titlescreen.txt)") &&
              run.Send("navigate GameSelect\n") && run.AwaitLog(shown) && run.AwaitLog("[FE] Game select: mode 0");
    for (const char* slot : {"slot 1 shows \"New Game\" / \"\"", "slot 2 shows \"New Game\" / \"\"",
                             "slot 3 shows \"New Game\" / \"\""})
        ok = ok && run.AwaitLog(std::string("[FE] Game select: ") + slot);
    ok = ok && run.Send("ButtonPress COMMAND_FRONTEND_A_BUTTON\n") &&
         run.AwaitLog("[FE] Game select: a new game starts from slot 0") &&
         run.AwaitLog("[FLOW] Entering GameplayFlow") && run.AwaitLog(LEVEL_READY_LINE) && run.Send("savegame\n") &&
         run.AwaitLog("[SAVE] Save of slot 0:") && run.Send("changeflow cLoadFEFlow\n") &&
         run.AwaitLog("[FLOW] Entering FEFlow", 2) &&
         run.AwaitLog("[FE] Screen set 4 shows PressStart (layout pressstart.txt)", 2) &&
         run.Send("navigate TitleScreen\n") &&
         run.AwaitLog("[FE] Shows screen TitleScreen (layout titlescreen.txt)", 2) &&
         run.Send("navigate GameSelect\n") && run.AwaitLog(shown, 2) &&
         run.AwaitLog("[FE] Game select: slot 1 shows \"Day 1 ");
    const std::string output = run.Log();
    EXPECT_EQ(run.Finish(), 0) << output;
    ASSERT_TRUE(ok) << output;
    const size_t second = output.find("[FE] Game select: slot 1 shows \"Day 1 ");
    ASSERT_NE(second, std::string::npos) << output;
    const std::string line = output.substr(second, output.find('\n', second) - second);
    EXPECT_TRUE(line.find(" AM\"") != std::string::npos || line.find(" PM\"") != std::string::npos) << line;
}

// The title screen reached from press-start over the sample data, its story entries shown.
TEST_F(LevelFrameTest, TheTitleScreenIsKeptWithItsMenu) {
    PinMenuFrame(" \"--level-frame-command=navigate TitleScreen\"",
                 {"[FE] Shows screen TitleScreen (layout titlescreen.txt)"}, "titlescreen-null-dump-crc",
                 "the title screen");
}

// The save-slot screen reached from the title screen over the sample data, its three slots empty.
TEST_F(LevelFrameTest, TheGameSelectScreenIsKeptWithItsThreeSlots) {
    PinMenuFrame(" \"--level-frame-command=navigate TitleScreen\" \"--level-frame-command=navigate GameSelect\"",
                 {"[FE] Game select: slot 3 shows ", "[FE] Shows screen GameSelect (layout gameselect.txt)"},
                 "gameselect-null-dump-crc", "the save-slot screen");
}

// The save-slot screen over a save the game made itself: a first run starts a story game and saves it
// through the save and load wrapper into the test's save folder; the pinned run loads that profile by the
// start button and its first slot shows the saved day and time. Both runs step the level frame's clock, so
// the saved time is the same every run.
TEST_F(LevelFrameTest, TheGameSelectScreenIsKeptWithOneResumableSlot) {
    tLevelFrameRun saved;
    std::string output;
    ASSERT_TRUE(RunLevelFrame("",
                              "--headless --graphics=null --level-frame-play --level-frame-settle=1"
                              " \"--level-frame-command=saveload 4\" \"--level-frame-command=frames 1\"",
                              &saved, &output))
        << output;
    ASSERT_NE(output.find("[SAVE] SaveDone\n"), std::string::npos) << output;
    // The pinned run keeps its own frame dump, not the first run's.
    std::filesystem::remove_all(mFolder.File("levelframe"));
    PinMenuFrame(" \"--level-frame-command=ButtonPress COMMAND_FRONTEND_START_BUTTON\""
                 " \"--level-frame-command=navigate GameSelect\"",
                 {"[SAVE] Bootup_Done", "[FE] Shows screen TitleScreen (layout titlescreen.txt)",
                  "[FE] Game select: slot 1 shows \"Day 1 ", "[FE] Game select: slot 2 shows \"New Game\" / \"\"",
                  "[FE] Game select: slot 3 shows \"New Game\" / \"\"",
                  "[FE] Shows screen GameSelect (layout gameselect.txt)"},
                 "gameselect-saved-null-dump-crc", "the save-slot screen with a saved slot");
}
