// The process layer: the frame limiter and main loop against a counter the test drives, the window
// procedure's handling of the messages the game treats specially, and the save folder.
#include "source/pc/core/winmain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"
#include "platform/kernel/kernel.h"
#include "platform/sockets/sockets.h"
#include "platform/window/window.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cineaudiosync.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/harnesschannel.h"

namespace {

// The performance counter runs at 10 MHz: 1/120 s lies between 83333 and 83334 ticks.
std::atomic<int64_t> gCounter{0};
std::atomic<int64_t> gCounterStep{0};
int64_t FakeCounter() { return gCounter.fetch_add(gCounterStep.load()) + gCounterStep.load(); }
// The main loop's sleeps move the driven counter on to where they end, and are kept in order.
std::vector<tTicks> gSleeps;
void FakeSleep(tTicks until) {
    gSleeps.push_back(until);
    if (gCounter.load() < until) gCounter = until;
}

class FakeCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCounter = 0;
        gCounterStep = 0;
        gSleeps.clear();
        kernel::SetPerformanceCounterSource(FakeCounter);
        SetMainLoopSleep(FakeSleep);
        InitTimer();
    }
    void TearDown() override {
        SetMainLoopSleep(nullptr);
        kernel::SetPerformanceCounterSource(nullptr);
        InitTimer();
    }
};

TEST_F(FakeCounterTest, FrameIsDueFromOneHundredTwentiethOfASecondIncludingEquality) {
    struct tCase {
        float mSeconds;
        bool mDue;
    };
    const tCase bySeconds[] = {{0.0f, false},        {0.008f, false}, {0.0083333f, false},
                               {0.008333334f, true}, {0.0084f, true}, {1.0f, true}};
    for (const tCase& entry : bySeconds)
        EXPECT_EQ(cFrameLimiter::IsFrameDueAfter(entry.mSeconds), entry.mDue) << entry.mSeconds;

    struct tTickCase {
        tTicks mLast;
        tTicks mNow;
        bool mDue;
    };
    const tTickCase byTicks[] = {{0, 83333, false},
                                 {0, 83334, true},
                                 {1000000, 1083333, false},
                                 {1000000, 1083334, true},
                                 {1000000, 1000000, false}};
    for (const tTickCase& entry : byTicks) {
        cFrameLimiter limiter;
        limiter.FrameStarted(entry.mLast);
        EXPECT_EQ(limiter.IsFrameDue(entry.mNow), entry.mDue) << entry.mLast << " " << entry.mNow;
    }
}

// The sleep ends at a counter value, the spin before the frame is due, never after it: a pass from there
// on spins, and the frame is due on exactly the tick where the seconds reach 1/120.
TEST_F(FakeCounterTest, IdleSleepEndsTheSpinBeforeTheFrameIsDue) {
    EXPECT_EQ(cFrameLimiter::IntervalTicks(), 83334);
    const tTicks spin = SecondsToTicks(FRAME_SPIN_SECONDS);
    EXPECT_GT(spin, 0);
    EXPECT_LT(spin, 83334 / 8);
    struct tCase {
        tTicks mLast;
        tTicks mNow;
        bool mSleeps;
    };
    const tCase cases[] = {
        {1000000, 1000000, true},         {1000000, 1000001, true},  {1000000, 1083334 - spin - 1, true},
        {1000000, 1083334 - spin, false}, {1000000, 1083333, false}, {1000000, 1083334, false}};
    for (const tCase& entry : cases) {
        cFrameLimiter limiter;
        limiter.FrameStarted(entry.mLast);
        EXPECT_EQ(limiter.FrameDueAt(), entry.mLast + 83334);
        EXPECT_EQ(limiter.WakeAt(), entry.mLast + 83334 - spin);
        EXPECT_EQ(limiter.ShouldSleep(entry.mNow), entry.mSleeps) << entry.mNow;
        EXPECT_FALSE(limiter.IsFrameDue(limiter.WakeAt()));
        EXPECT_FALSE(limiter.IsFrameDue(limiter.FrameDueAt() - 1));
        EXPECT_TRUE(limiter.IsFrameDue(limiter.FrameDueAt()));
    }
}

TEST_F(FakeCounterTest, FirstFrameRunsAtOnceBecauseTheLastFrameCounterStartsAtZero) {
    cFrameLimiter limiter;
    EXPECT_EQ(limiter.GetLastFrame(), 0);
    EXPECT_TRUE(limiter.IsFrameDue(tTicks{83334}));
    limiter.FrameStarted(83334);
    EXPECT_FALSE(limiter.IsFrameDue(tTicks{83334 + 83333}));
}

class GameWindowTest : public FakeCounterTest {
protected:
    void SetUp() override {
        FakeCounterTest::SetUp();
        ResetConfiguration();
        // A whole run earlier in the same test process may leave its game behind; each test counts
        // its own frames.
        cGame::Destroy();
        window::SelectDriver(window::eDriver::Headless);
        window::SetCloseAfterFrames(0);
        CreateGameWindow(u"Gravemarch II", 640, 480, 0);
        ASSERT_NE(gMainWindow, nullptr);
    }
    void TearDown() override {
        window::SetCloseAfterFrames(0);
        window::Shutdown();
        window::UnregisterWindowClasses();
        gMainWindow = nullptr;
        gWindowHasFocus = 1;
        cGame::Destroy();
        ResetConfiguration();
        FakeCounterTest::TearDown();
    }
    static void DrainMessages() {
        window::tMessage message;
        while (window::PeekMessage(&message, true)) {
        }
    }
};

TEST_F(GameWindowTest, MainLoopRunsFramesUntilTheCloseAfterFramesEndsItThroughQuit) {
    struct tCase {
        int64_t mStep;  // ticks per counter read
        uint32_t mFrames;
    };
    // Every read a full interval apart, and reads half an interval apart (idle passes in between).
    const tCase cases[] = {{83334, 3}, {41667, 4}, {1, 2}};
    for (const tCase& entry : cases) {
        cGame::Destroy();
        cGame::Create();
        gCounter = 0;
        gCounterStep = entry.mStep;
        InitTimer();
        window::Shutdown();
        window::SelectDriver(window::eDriver::Headless);
        CreateGameWindow(u"Gravemarch II", 640, 480, 0);
        ASSERT_NE(gMainWindow, nullptr);
        window::SetCloseAfterFrames(entry.mFrames);
        gSleeps.clear();
        RunMainLoop("");
        EXPECT_EQ(cGame::Instance()->GetFrameCount(), entry.mFrames) << entry.mStep;
        // A counter read a tick apart: one sleep after each frame (and before the first) to the spin
        // before the next, the rest spun, so that every frame still starts on the first read it is due.
        if (entry.mStep == 1) {
            ASSERT_EQ(gSleeps.size(), entry.mFrames);
            const tTicks spin = SecondsToTicks(FRAME_SPIN_SECONDS);
            EXPECT_EQ(gSleeps[0], 83334 - spin);
            for (size_t i = 1; i < gSleeps.size(); ++i) EXPECT_EQ(gSleeps[i] - gSleeps[i - 1], 83334) << i;
            EXPECT_LT(gCounter.load(), entry.mFrames * 83334 + 100);
        }
        EXPECT_EQ(gMainWindow, nullptr);  // closed, then destroyed
        window::SetCloseAfterFrames(0);
    }
}

// Key presses pile up in the message queue while a level plays; the queue outlives the level, so the
// memory it grows then must not be the level's (the level's end would report it as a leak).
TEST_F(GameWindowTest, MessagesQueuedDuringALevelLeaveNothingInTheLevelsMemory) {
    memtest::cScopedPrimaryHeap heap(1 << 20);
    cMemoryNanny::Init();
    const int32_t level = cMemoryNanny::RegisterRegion("Level", false);
    testsupport::cAssertRecorder::Clear();
    // The report is caught from before the level begins, so that the catching is not the level's.
    ::testing::internal::CaptureStdout();
    cMemoryNanny::EnterGlobalRegion(level);
    // Enough messages to need several more blocks of the queue than it started with.
    for (int32_t i = 0; i < 300; ++i) window::PostMessage(gMainWindow, window::MSG_KEYDOWN, 'J', 0);
    DrainMessages();
    cMemoryNanny::EndGlobalRegion(level);
    const std::string report = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(report.find("[Memory Nanny]"), std::string::npos) << report;
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    cMemoryNanny::Reset();
}

TEST_F(GameWindowTest, SystemKeysOtherThanAltF4DoNotReachTheSystemMenu) {
    struct tCase {
        uint32_t mMessage;
        uint64_t mWParam;
        bool mClosePosted;
    };
    const tCase cases[] = {
        {window::MSG_SYSKEYDOWN, window::KEY_MENU, false},
        {window::MSG_SYSKEYDOWN, window::KEY_F10, false},
        {window::MSG_SYSKEYDOWN, 'A', false},
        {window::MSG_SYSCHAR, window::KEY_SPACE, false},
        {window::MSG_SYSKEYDOWN, window::KEY_F4, true},
    };
    for (const tCase& entry : cases) {
        DrainMessages();
        EXPECT_EQ(GameWindowProc(gMainWindow, entry.mMessage, entry.mWParam, 0), 0);
        window::tMessage message;
        bool posted = window::PeekMessage(&message, true);
        EXPECT_EQ(posted && message.mMessage == window::MSG_CLOSE, entry.mClosePosted) << entry.mWParam;
    }
}

TEST_F(GameWindowTest, CloseAndDestroyBothPostQuitAndTheLoopEndsOnTheFirst) {
    DrainMessages();
    window::PostMessage(gMainWindow, window::MSG_CLOSE, 0, 0);
    cGame::Create();
    RunMainLoop("");
    EXPECT_EQ(gMainWindow, nullptr);
    EXPECT_EQ(cGame::Instance()->GetFrameCount(), 0u);
    window::tMessage message;
    EXPECT_FALSE(window::PeekMessage(&message, true));  // the second quit was the same one
}

TEST_F(GameWindowTest, LostFocusSuspendsViewportsOnlyWhenTheKeyAsksForIt) {
    cGame::Create();
    cGame& game = *cGame::Instance();

    GameWindowProc(gMainWindow, window::MSG_ACTIVATE, 0, 0);
    EXPECT_EQ(gWindowHasFocus, 0);
    EXPECT_EQ(game.GetSuspendCount(), 0);
    GameWindowProc(gMainWindow, window::MSG_ACTIVATE, 1, 0);
    EXPECT_EQ(gWindowHasFocus, 1);

    gConfig.suspend_on_lost_focus = 1;
    game.SuspendAllViewports("DebugMenu");
    GameWindowProc(gMainWindow, window::MSG_ACTIVATE, 0, 0);
    GameWindowProc(gMainWindow, window::MSG_ACTIVATE, 0, 0);
    ASSERT_EQ(game.GetSuspendCount(), 3);
    EXPECT_STREQ(game.GetSuspendName(2), "LOST_FOCUS");
    GameWindowProc(gMainWindow, window::MSG_ACTIVATE, 1, 0);
    EXPECT_EQ(game.GetSuspendCount(), 2);  // one push taken back: still suspended
    GameWindowProc(gMainWindow, window::MSG_ACTIVATE, 2, 0);
    ASSERT_EQ(game.GetSuspendCount(), 1);
    EXPECT_STREQ(game.GetSuspendName(0), "DebugMenu");
}

TEST(FrameCountOptionTest, AcceptsWholeNumbersFromOneToOneBillionOnly) {
    struct tCase {
        const char* mText;
        bool mAccepted;
        uint32_t mFrames;
    };
    const tCase cases[] = {{"1", true, 1},
                           {"240", true, 240},
                           {"1000000000", true, 1000000000},
                           {"1000000001", false, 0},
                           {"99999999999999999999", false, 0},
                           {"0", false, 0},
                           {"", false, 0},
                           {"-5", false, 0},
                           {"12x", false, 0},
                           {" 7", false, 0}};
    for (const tCase& entry : cases) {
        uint32_t frames = 0;
        EXPECT_EQ(ParseFrameCountOption(entry.mText, &frames), entry.mAccepted) << entry.mText;
        EXPECT_EQ(frames, entry.mFrames) << entry.mText;
    }
    uint32_t frames = 0;
    EXPECT_FALSE(ParseFrameCountOption(nullptr, &frames));
}

TEST(HarnessPortOptionTest, AcceptsPortsFrom0To65535Only) {
    struct tCase {
        const char* mText;
        bool mAccepted;
        uint16_t mPort;
    };
    const tCase cases[] = {{"1", true, 1},    {"4000", true, 4000},     {"65535", true, 65535}, {"65536", false, 0},
                           {"0", true, 0},    {"", false, 0},           {"-1", false, 0},       {"80x", false, 0},
                           {" 80", false, 0}, {"99999999999", false, 0}};
    for (const tCase& entry : cases) {
        uint16_t port = 0;
        EXPECT_EQ(ParseHarnessPortOption(entry.mText, &port), entry.mAccepted) << entry.mText;
        EXPECT_EQ(port, entry.mPort) << entry.mText;
    }
    uint16_t port = 0;
    EXPECT_FALSE(ParseHarnessPortOption(nullptr, &port));
}

TEST(InstanceAddressOptionTest, AcceptsOnlyTheCopiesLoopbackRange) {
    struct tCase {
        const char* mText;
        bool mAccepted;
        uint32_t mAddress;
    };
    const tCase cases[] = {{"127.0.0.2", true, 0x7F000002u}, {"127.0.0.5", true, 0x7F000005u},
                           {"127.0.0.1", false, 0},          {"127.0.0.6", false, 0},
                           {"10.0.0.2", false, 0},           {"localhost", false, 0},
                           {"", false, 0},                   {"127.0.0.3 ", false, 0}};
    for (const tCase& entry : cases) {
        uint32_t address = 0;
        EXPECT_EQ(ParseInstanceAddressOption(entry.mText, &address), entry.mAccepted) << entry.mText;
        EXPECT_EQ(address, entry.mAddress) << entry.mText;
    }
    uint32_t address = 0;
    EXPECT_FALSE(ParseInstanceAddressOption(nullptr, &address));
}

TEST(HarnessChannelStartUp, ClosedByDefaultAndPolledByEachFrameWhenAPortIsSet) {
    const uint8_t savedNoBreak = gAssertNoBreak;
    GetCustomTestManager().ResetForTest();
    SetHarnessPort(0);
    EXPECT_FALSE(StartHarnessChannel());
    EXPECT_FALSE(IsHarnessChannelOpen());

    // Port 0 takes any free port, which the channel then answers.
    SetHarnessAnyPort();
    ASSERT_TRUE(StartHarnessChannel());
    const uint16_t port = GetHarnessChannelPort();
    EXPECT_NE(port, 0);
    const int32_t harness = sockets::CreateSocket(sockets::eSocketKind::Stream);
    ASSERT_EQ(sockets::ConnectWithTimeout(harness, {sockets::ADDRESS_LOOPBACK, port}, 5000), 0);
    const std::string line = "connect\n";
    ASSERT_EQ(sockets::SendAll(harness, line.data(), line.size(), 5000), static_cast<int32_t>(line.size()));
    // Bounded by frames, not time: each frame polls the channel once.
    std::string received;
    for (int32_t frame = 0; frame < 100000 && received.find('\n') == std::string::npos; ++frame) {
        RunFrame();
        char buffer[128];
        const int32_t length = sockets::Receive(harness, buffer, sizeof(buffer));
        if (length > 0) received.append(buffer, static_cast<size_t>(length));
    }
    EXPECT_EQ(received, "wait:ready\n");
    sockets::Close(harness);
    StopHarnessChannel();
    EXPECT_FALSE(IsHarnessChannelOpen());
    SetHarnessPort(0);
    GetCustomTestManager().ResetForTest();
    gAssertNoBreak = savedNoBreak;
}

TEST_F(GameWindowTest, ConsoleSessionChangesSetTheMasterVolumeUnlessNotATeamPlayer) {
    struct tCase {
        uint8_t mNotATeamPlayer;
        uint64_t mChange;
        float mVolumeBefore;
        float mVolumeAfter;
    };
    const tCase cases[] = {
        {0, 2, 1.0f, 0.0f}, {0, 1, 0.0f, 1.0f}, {1, 2, 1.0f, 1.0f}, {1, 1, 0.0f, 0.0f}, {0, 5, 0.5f, 0.5f}};
    for (const tCase& entry : cases) {
        gConfig.not_a_team_player = entry.mNotATeamPlayer;
        SetMasterVolume(entry.mVolumeBefore);
        GameWindowProc(gMainWindow, window::MSG_SESSION_CHANGE, entry.mChange, 0);
        EXPECT_EQ(GetMasterVolume(), entry.mVolumeAfter) << int(entry.mNotATeamPlayer) << " " << entry.mChange;
    }
    SetMasterVolume(1.0f);
}

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        mHadDocuments = documents != nullptr;
        if (documents) mSavedDocuments = documents;
    }
    void TearDown() override {
        if (mHadDocuments) {
            setenv("XDG_DOCUMENTS_DIR", mSavedDocuments.c_str(), 1);
        } else {
            unsetenv("XDG_DOCUMENTS_DIR");
        }
    }
    testsupport::cTempFolder mFolder;
    bool mHadDocuments = false;
    std::string mSavedDocuments;
};

TEST_F(SaveFolderTest, SaveFolderIsTheDeepestFolderThatCouldBeMade) {
    std::string documents = mFolder.File("Documents");
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    EXPECT_EQ(CreateSaveFolder(), 0u);
    EXPECT_EQ(std::string(gSaveFolderPath), documents + "\\My Games\\Gravemarch 2\\");
    EXPECT_TRUE(std::ifstream(documents + "/My Games/Gravemarch 2/.").good() ||
                std::filesystem::is_directory(documents + "/My Games/Gravemarch 2"));
    // A second run finds both folders there already.
    EXPECT_EQ(CreateSaveFolder(), 0u);
    EXPECT_EQ(std::string(gSaveFolderPath), documents + "\\My Games\\Gravemarch 2\\");
}

// A part of the path that exists as a file ends the descent as a folder that cannot be made does: the
// save folder is the last real folder, or "saves/" when the documents folder itself is a file.
TEST_F(SaveFolderTest, PartThatIsAFileEndsTheDescentAtTheLastFolder) {
    const std::string documents = mFolder.File("Documents");
    const struct {
        const char* mFile;  // made as a file under the temporary folder
        std::string mSaveFolder;
    } cases[] = {
        {"Documents", "saves/"},
        {"Documents/My Games", documents},
        {"Documents/My Games/Gravemarch 2", documents + "\\My Games\\"},
    };
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    for (const auto& c : cases) {
        std::filesystem::remove_all(documents);
        const std::filesystem::path file = mFolder.File(c.mFile);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        EXPECT_NE(CreateSaveFolder(), 0u) << c.mFile;
        EXPECT_EQ(std::string(gSaveFolderPath), c.mSaveFolder) << c.mFile;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the file is left as it was";
    }
}

TEST_F(SaveFolderTest, PathsThatWouldNotFitFallBackToTheRelativeSavesFolder) {
    struct tCase {
        size_t mLength;  // of the documents path
    };
    // Too long for the documents path itself, and long enough only for the documents path.
    const tCase cases[] = {{400}, {250}};
    for (const tCase& entry : cases) {
        std::string documents = mFolder.Path() + "/";
        while (documents.size() < entry.mLength) documents += 'd';
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        CreateSaveFolder();
        EXPECT_STREQ(gSaveFolderPath, "saves/") << entry.mLength;
    }
}

}  // namespace

// The audio engine is set running only over an audio manager that started: one that could not start
// (its heap, its engine or its thread) leaves the engine stopped, and the game runs without sound.
TEST(AudioStartUp, TheEngineRunsOnlyOverAManagerThatStarted) {
    // The threads the engine's start-up needs; the engine makes its pools itself.
    tAudioTestPools pools;
    pools.mMake = false;
    cAudioMessagingScope scope(pools);
    const tConfig saved = gConfig;
    gConfig.not_a_team_player = 0;
    cAudioEngine::SetState(false);
    ASSERT_FALSE(cAudioManager::Instance().IsInitialised());
    StartAudioEngine();
    EXPECT_FALSE(cAudioEngine::GetState()) << "no engine runs without its manager";
    // Audio off is read once, at start-up.
    gConfig.not_a_team_player = 1;
    EXPECT_TRUE(StartAudio(cAudioManager::HEAP_SIZE));
    EXPECT_FALSE(cAudioManager::Instance().IsAudioEnabled());
    StartAudioEngine();
    EXPECT_FALSE(cAudioEngine::GetState()) << "not a team player";
    cAudioManager::Instance().Shutdown();
    gConfig.not_a_team_player = 0;
    EXPECT_TRUE(StartAudio(cAudioManager::HEAP_SIZE));
    EXPECT_TRUE(cAudioManager::Instance().IsAudioEnabled());
    StartAudioEngine();
    EXPECT_TRUE(cAudioEngine::GetState());
    // The state is the statistics switch: the audio thread takes it once, for the team player only.
    ASSERT_NE(cAudioEngine::Instance(), nullptr);
    cAudioEngine::Instance()->WaitForQueue(0.0f);
    EXPECT_EQ(scope.Log().CountOf("Audio Stats enabled."), 1);
    cAudioManager::Instance().Shutdown();
    cAudioEngine::SetState(false);
    gConfig = saved;
}

// A critical hardware error the device raises reaches the audio manager's handler on its next frame: the
// line with the code (the short line for code 0), and the cinematics leave the audio clock.
TEST(AudioStartUp, ACriticalHardwareErrorIsLoggedAndTakesTheCinematicsOffTheAudioClock) {
    tAudioTestPools pools;
    pools.mMake = false;
    cAudioMessagingScope scope(pools);
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::SetNullDeviceScript(audio::tNullDeviceScript());
    ASSERT_TRUE(StartAudio(cAudioManager::HEAP_SIZE));
    struct tCase {
        int32_t mCode;
        const char* mLine;
    };
    const tCase cases[] = {
        {static_cast<int32_t>(0x88960004u), "Critical Audio Hardware Error: 0x88960004 (-2003435516)\n"},
        {0, "Critical Audio Hardware Error.\n"}};
    for (const tCase& c : cases) {
        gCineAudioSyncTuning = tCineAudioSyncTuning();
        ASSERT_NE(audio::GetNullEngine(), nullptr);
        audio::GetNullEngine()->RaiseCriticalError(c.mCode);
        testing::internal::CaptureStdout();
        cAudioManager::Instance().Update(0.0f);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.mLine), std::string::npos) << out;
        EXPECT_EQ(gCineAudioSyncTuning.mMode, 0) << c.mCode;
        EXPECT_FALSE(gCineAudioSyncTuning.mStartStream) << c.mCode;
    }
    cAudioManager::Instance().Shutdown();
    gCineAudioSyncTuning = tCineAudioSyncTuning();
    audio::ResetNullDeviceScript();
    audio::SelectDevice(audio::eDeviceChoice::Automatic);
}

// The direct sounds of the game's objects post their requests: the Play of the asset in its bank (any bank
// for none) with its position, velocity, sub-mix and the manager's handler as listener, the Modifies of
// motion and of pitch and volume, the Stop; a finished or failed notice makes the manager forget the sound.
std::vector<cAudioMessage> gDirectPosts;
void KeepDirectPost(const cAudioMessage& message, int32_t) { gDirectPosts.push_back(message); }

TEST(AudioStartUp, TheDirectSoundsPostTheirRequestsAndEndWithTheirNotices) {
    tAudioTestPools pools;
    pools.mMake = false;
    cAudioMessagingScope scope(pools);
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::SetNullDeviceScript(audio::tNullDeviceScript());
    ASSERT_TRUE(StartAudio(cAudioManager::HEAP_SIZE));
    cAudioManager& audio = cAudioManager::Instance();
    const int32_t listener = audio.GetEngineHandler().GetToken();
    // The start-up's bank requests go first: the case looks at the sounds' posts only.
    audio.ProcessAssetRequests();
    cAudioEngine::SetPostTap(KeepDirectPost);
    char text[tAudioStringRecord::TEXT_SIZE];
    auto fieldText = [&](const cAudioMessage& message, const char* name) {
        text[0] = '\0';
        return message.FindString(name, text) ? std::string(text) : std::string("-");
    };

    const int32_t fly = audio.StartSound("SampleCrateFly", "SampleCrate", COORD3(1.0f, 2.0f, 3.0f),
                                         COORD3(0.0f, -4.0f, 0.5f), cAudioManager::GetActorAudioRole(nullptr));
    ASSERT_GE(fly, 0);
    ASSERT_EQ(gDirectPosts.size(), 1u);
    const cAudioMessage& play = gDirectPosts[0];
    EXPECT_EQ(play.GetKind(), AUDIOMSG_PLAY);
    EXPECT_EQ(fieldText(play, "AssetName"), "SampleCrateFly");
    EXPECT_EQ(fieldText(play, "BigFileName"), "SampleCrate");
    EXPECT_EQ(fieldText(play, "SubMixPostfix"), "Zombie");
    EXPECT_EQ(play.GetCoord3("Position", COORD3()), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(play.GetCoord3("Velocity", COORD3()), COORD3(0.0f, -4.0f, 0.5f));
    EXPECT_EQ(play.GetInt("Listener", -1), listener);

    audio.SetSoundMotion(fly, COORD3(2.0f, 2.0f, 3.0f), COORD3(1.0f, 0.0f, 0.0f));
    audio.SetSoundPitchAndVolume(fly, 0.25f, -6.0f);
    ASSERT_EQ(gDirectPosts.size(), 3u);
    EXPECT_EQ(gDirectPosts[1].GetKind(), AUDIOMSG_MODIFY);
    EXPECT_EQ(gDirectPosts[1].GetInt("ReqID", -1), fly);
    EXPECT_EQ(gDirectPosts[1].GetCoord3("Position", COORD3()), COORD3(2.0f, 2.0f, 3.0f));
    EXPECT_EQ(gDirectPosts[1].GetCoord3("Velocity", COORD3()), COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(gDirectPosts[2].GetKind(), AUDIOMSG_MODIFY);
    EXPECT_EQ(gDirectPosts[2].GetInt("ReqID", -1), fly);
    EXPECT_EQ(gDirectPosts[2].GetFloat("Pitch", 0.0f), 0.25f);
    EXPECT_EQ(gDirectPosts[2].GetFloat("Volume", 0.0f), -6.0f);

    // A one-shot of no bank: played by name over every bank, forgotten on its failed notice.
    const int32_t once = audio.StartSound("GunshipBattleGroundBreak", "", COORD3(), COORD3(), "");
    ASSERT_EQ(gDirectPosts.size(), 4u);
    EXPECT_EQ(fieldText(gDirectPosts[3], "BigFileName"), "-");
    EXPECT_EQ(fieldText(gDirectPosts[3], "SubMixPostfix"), "-");
    EXPECT_GT(once, fly);
    ASSERT_NE(audio.GetSound(once), nullptr);
    cAudioMessage failed(AUDIOMSG_REQ_FAILED);
    failed.SetInt("ReqID", once);
    failed.SetInt("ErrorCode", -7);
    cAudioEngine::Instance()->PostToOwnDispatcher(failed, listener);
    testing::internal::CaptureStdout();
    audio.Update(0.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(audio.GetSound(once), nullptr);
    EXPECT_NE(audio.GetSound(fly), nullptr) << "another request's notice leaves it";
    if (!gFinal) {
        EXPECT_NE(out.find("failed (-7): GunshipBattleGroundBreak is forgotten"), std::string::npos) << out;
    }

    audio.StopRequest(fly);
    ASSERT_EQ(gDirectPosts.size(), 5u);
    EXPECT_EQ(gDirectPosts[4].GetKind(), AUDIOMSG_STOP);
    EXPECT_EQ(gDirectPosts[4].GetInt("ReqID", -1), fly);
    EXPECT_EQ(audio.GetSound(fly), nullptr);
    audio.SetSoundMotion(fly, COORD3(), COORD3());
    EXPECT_EQ(gDirectPosts.size(), 5u) << "a forgotten sound posts nothing";

    cAudioEngine::SetPostTap(nullptr);
    gDirectPosts.clear();
    audio.Shutdown();
    audio::ResetNullDeviceScript();
    audio::SelectDevice(audio::eDeviceChoice::Automatic);
}

// An engine that cannot start (here: no thread can be made) is reported, unless logging is silenced, and
// every later engine call of the game is a no-op: the game runs on without sound.
TEST(AudioStartUp, AStartUpThatFailsIsLoggedAndLeavesTheEngineAlone) {
    ASSERT_EQ(GetCurrentThreadIndex(), -1) << "the case needs the thread system down";
    const tConfig saved = gConfig;
    gConfig.not_a_team_player = 0;
    for (uint8_t final : {uint8_t{0}, uint8_t{1}}) {
        testing::internal::CaptureStdout();
        bool started = true;
        {
            testsupport::cFinalSwitch silenced(final);
            started = StartAudio(cAudioManager::HEAP_SIZE);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(started);
        const bool logged =
            out.find("Audio: the audio engine could not start; the game runs without sound\n") != std::string::npos;
        EXPECT_EQ(logged, final == 0) << out;
        EXPECT_EQ(cAudioEngine::Instance(), nullptr);
        StartAudioEngine();
        EXPECT_FALSE(cAudioEngine::GetState());
        cAudioManager::Instance().Update(0.0f);
        cAudioManager::Instance().Shutdown();
        EXPECT_FALSE(cAudioManager::Instance().IsInitialised());
    }
    gConfig = saved;
}
