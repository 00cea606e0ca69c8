// The cinematic manager: the events' windows, starting, restarting and refusing, the end by duration,
// loops, skips and stops, the exclusive start and end, and the queries the game reads.
#include "source/common/cinematic/cinematicmanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicobjectmanager.h"
#include "source/common/core/config.h"

namespace {

// The counter the exclusive clock reads: the fixture's frames move it by their frame time.
int64_t gFakeCounter = 0;
// SetUp installs this as the kernel's performance counter source, so the counter stands still
// until a test advances it and no result depends on how fast the machine runs.
int64_t FakeCounter() { return gFakeCounter; }
// Turns seconds into ticks at the kernel's own frequency. The cast drops any part of a tick, so
// many small steps can fall slightly short of their sum; the time checks allow 1e-4 for such
// error.
void AdvanceFakeCounter(double seconds) {
    gFakeCounter += static_cast<int64_t>(seconds * static_cast<double>(kernel::GetPerformanceFrequency()));
}

// An event that writes its calls into a shared log: "S" start, "U<fraction>" update, "E" end.
class cLoggingEvent : public cCineEvent {
public:
    // Sets the window directly instead of reading it from a file. The log is borrowed, not owned,
    // so the string must outlive the event, and several events may share one log to show their
    // relative order.
    cLoggingEvent(std::string* log, float time, float duration) : mLog(log) {
        mTime = time;
        mDuration = duration;
    }
    // The letter and its space are two characters, as in OnEnd; the 300-event test counts ends by
    // the length of the log.
    void OnStart() override { *mLog += "S "; }
    void Update(float fraction) override {
        char text[16];
        // Two decimals hide float rounding, so the expected strings can be compared exactly. A
        // fraction from 0 to 1 takes six characters and the terminator, well inside the 16, and
        // snprintf would cut a longer one rather than overrun.
        std::snprintf(text, sizeof(text), "U%.2f ", fraction);
        *mLog += text;
    }
    void OnEnd() override { *mLog += "E "; }

private:
    std::string* mLog;
};

TEST(CineEventWindow, EachEventStartsUpdatesAndEndsByItsWindow) {
    struct tCase {
        const char* mName;
        float mTime, mDuration;
        // These are successive cinematic times, not frame lengths. The first serves just as the
        // previous time of the first frame, so five entries make four frames.
        std::vector<float> mFrames;
        const char* mExpected;
    };
    // The fraction comes from the previous time, held at 0 before the window. In "span" the frame
    // from 0.3 to 0.6 logs U0.30, and the one from 0.9 to 1.2 still logs U0.90 because it began
    // inside; the frame from 1.2 to 1.5 logs the end. In "between" the frame from 0.8 to 1.2 began
    // before 0.9, so it logs U0.00.
    const tCase cases[] = {
        // Duration 0: the one frame that reaches its time, fraction 1, and the end the next frame.
        {"instant", 1.0f, 0.0f, {0.0f, 0.4f, 0.8f, 1.2f, 1.6f}, "S U1.00 E "},
        // A window between two frame times: one frame, fraction 0 (taken before the window).
        {"between", 0.9f, 0.2f, {0.0f, 0.8f, 1.2f, 1.6f}, "S U0.00 E "},
        // Taken at the previous time: the first update 0, the last below 1.
        {"span", 0.0f, 1.0f, {0.0f, 0.3f, 0.6f, 0.9f, 1.2f, 1.5f}, "S U0.00 U0.30 U0.60 U0.90 E "},
        // Never reached.
        {"later", 5.0f, 1.0f, {0.0f, 1.0f, 2.0f}, ""},
    };
    for (const tCase& c : cases) {
        std::string log;
        cLoggingEvent event(&log, c.mTime, c.mDuration);
        cCineEvent* events[] = {&event};
        // One list must live through all frames of a case: it remembers which events the last
        // frame drove, and an event that was there but is no longer collected gets its OnEnd.
        tCineActiveEventList list;
        for (size_t i = 1; i < c.mFrames.size(); ++i) {
            // Collect picks the events for the step from the previous time to the current one,
            // then Drive makes the calls. Both take the same array, because the list holds indices
            // into it and not pointers.
            list.Collect(events, 1, c.mFrames[i - 1], c.mFrames[i]);
            list.Drive(events);
        }
        EXPECT_EQ(log, c.mExpected) << c.mName;
    }
}

TEST(CineEventWindow, StartsComeBeforeUpdatesAndEndsInTimeOrderAndOnly300AreDriven) {
    std::string log;
    std::vector<std::unique_ptr<cLoggingEvent>> events;
    std::vector<cCineEvent*> pointers;
    // One event more than the list can hold, all with the same window, so the limit alone decides
    // which is left out. The unique_ptrs own the events and keep their addresses fixed while the
    // vector grows; the second vector is the plain pointer array the list works on.
    for (int32_t i = 0; i < 301; ++i) {
        events.push_back(std::make_unique<cLoggingEvent>(&log, 0.0f, 1.0f));
        pointers.push_back(events.back().get());
    }
    tCineActiveEventList list;
    list.Collect(pointers.data(), 301, 0.0f, 0.1f);
    EXPECT_EQ(list.mCount, tCineActiveEventList::MAX_ACTIVE_EVENTS);
    // Slots hold event indices, filled from the front: the last slot has index 299, and the event
    // at index 300 is the one dropped.
    EXPECT_EQ(list.mEvents[299], 299);
    list.Drive(pointers.data());
    // Two separate loops, because all the starts must come before the first update; a driver that
    // started and updated event by event would give "S U0.00 S U0.00". The fraction is 0 since the
    // previous time is 0.
    std::string expected;
    for (int32_t i = 0; i < 300; ++i) expected += "S ";
    for (int32_t i = 0; i < 300; ++i) expected += "U0.00 ";
    EXPECT_EQ(log, expected);
    // Emptied so that the length below measures the ends alone: 300 times "E " is 600 characters.
    // The dropped event never started, so it adds no end.
    log.clear();
    list.EndAll(pointers.data());
    EXPECT_EQ(list.mPreviousCount, 0);
    EXPECT_EQ(log.size(), 300u * 2u) << "every event of last frame ends";
}

// ---- The manager over cinematic files ----

class CinematicManagerTest : public ::testing::Test {
protected:
    // The order matters. The working directory changes first because the archive path is relative,
    // the threads are up before the file system is made, and the archive is complete on disk
    // before the manager that reads it is constructed.
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/cinematics");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cGameObjectFactory::CreateInstance();
        // The tests and the manager write to the global config, for example skip_cinematics and
        // use_nth_uniform, so a full copy is kept and TearDown puts it back for the next test.
        mSavedConfig = gConfig;
        // Entry i here names the text at i below. The count 7 is also written in the construction
        // call and in the loop, so a new file means changing both arrays and both counts.
        const char* names[] = {"shared.txt",    "short.txt",           "looping.txt",
                               "exclusive.txt", "fixed.txt",           "002_vardo_green.txt",
                               "vardo_plain.txt"};
        // In "shared" event a covers 0 to 3 and b covers 1 to 2, so both are active at 1.5.
        // "short" has no Duration, and "exclusive" leaves out Exclusive because that is true by
        // default.
        const std::string texts[] = {
            "cCinematic cinematic { Duration = 4 Exclusive = \"false\"\n"
            "  cCineVignette a { Time = 0 Duration = 3 }\n  cCineScreenTint b { Time = 1 Duration = 1 } }\n",
            "cCinematic cinematic { Exclusive = \"false\" }\n",
            "cCinematic cinematic { Duration = 1 Exclusive = \"false\" Loop = \"true\" }\n",
            "cCinematic cinematic { Duration = 2 cCineVignette a { Time = 0.5 } }\n",
            "cCinematic cinematic { Duration = 2 Exclusive = \"false\" IsStreamingWorldFixed = \"true\"\n"
            "  StreamingWorldFixedPos = 1x2x3 }\n",
            // A wardrobe cinematic and another, each with a track of the player.
            "cCinematic cinematic { Duration = 1 Exclusive = \"false\" cCineAnim p { AnimationName = \"w~vardo\" } }\n",
            "cCinematic cinematic { Duration = 1 Exclusive = \"false\" cCineAnim p { AnimationName = \"w~vardo\" } }\n",
        };
        tBigFileConstruction* construction = BeginBigFileConstruction("data/cinematics/permanent.big", 7, names);
        ASSERT_NE(construction, nullptr);
        for (int i = 0; i < 7; ++i)
            ASSERT_TRUE(AddDataToBigFile(construction, names[i], static_cast<int32_t>(texts[i].size()),
                                         texts[i].data(), 4, 0));
        ASSERT_TRUE(EndBigFileConstruction(construction, nullptr));
        // The counter is a global and keeps its value between tests, so it is set back here. The
        // source is installed before the manager exists, so the manager's construction cannot read
        // the real clock.
        gFakeCounter = 1000;
        kernel::SetPerformanceCounterSource(FakeCounter);
        mCinematics = new cCinematicManager(nullptr, nullptr);
        // Events reach the manager through this global pointer. TearDown clears it before the
        // delete so that it never points at a destroyed manager.
        SetEventCinematicManager(mCinematics);
        // The audio manager is a shared instance that outlives a test. Posts left by an earlier
        // one would show up in Posted(), which is compared as a whole list.
        cAudioManager::Instance().ClearNamedPosts();
    }
    // Undoes SetUp roughly in reverse. It also runs when an ASSERT in SetUp failed, in which case
    // mCinematics may still be null, and deleting null does nothing.
    void TearDown() override {
        SetEventCinematicManager(nullptr);
        delete mCinematics;
        kernel::SetPerformanceCounterSource(nullptr);
        gConfig = mSavedConfig;
        cGameObjectFactory::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        // The process must leave the temporary folder here, since mFolder is destroyed after
        // TearDown and some platforms cannot delete a directory that is still the current one.
        std::filesystem::current_path(mSavedFolder);
    }
    // Moves the counter before the update, so that a cinematic timed by the counter and one timed
    // by dt both see this frame's time within it. With the default step, 15 frames are 1.5
    // seconds.
    void Frames(int32_t count, float dt = 0.1f) {
        for (int32_t i = 0; i < count; ++i) {
            AdvanceFakeCounter(dt);
            mCinematics->Update(dt);
        }
    }
    // Copies the names in the order they were posted, so a test can check the sequence of starts
    // and stops and not just their number.
    static std::vector<std::string> Posted() {
        std::vector<std::string> kinds;
        for (int32_t i = 0; i < cAudioManager::Instance().GetNamedPostCount(); ++i)
            kinds.push_back(cAudioManager::Instance().GetNamedPost(i)->mName);
        return kinds;
    }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    decltype(gConfig) mSavedConfig;
    cCinematicManager* mCinematics = nullptr;
};

TEST_F(CinematicManagerTest, ANonExclusiveCinematicPlaysItsEventsAndEndsByItsDuration) {
    // A name the archive does not hold makes the start fail and leaves nothing current; it also
    // posts no sound, as the list at the end of the test shows.
    EXPECT_FALSE(mCinematics->StartCinematic(0, "missing"));
    EXPECT_EQ(mCinematics->GetCurrentCinematic(), nullptr);
    ASSERT_TRUE(mCinematics->StartCinematic(0, "shared"));
    EXPECT_FALSE(mCinematics->IsExclusiveCinematicPlaying());
    EXPECT_TRUE(mCinematics->IsCinematicPlaying("shared"));
    EXPECT_FALSE(mCinematics->IsCinematicPlaying("Shared")) << "names compare by hash";
    Frames(15);
    EXPECT_NEAR(mCinematics->GetCinematicTime(), 1.5f, 1e-4f);
    EXPECT_EQ(mCinematics->GetActiveEvents().mPreviousCount, 2);
    // A request for the one playing starts it again from 0.
    ASSERT_TRUE(mCinematics->StartCinematic(0, "shared"));
    EXPECT_EQ(mCinematics->GetCinematicTime(), 0.0f);
    // After the restart 39 frames reach 3.9 of the 4 seconds, and two more reach 4.1. The test
    // avoids checking at exactly 40 frames, where summed float steps may land on either side of 4.
    Frames(39);
    ASSERT_NE(mCinematics->GetCurrentCinematic(), nullptr);
    Frames(2);
    EXPECT_EQ(mCinematics->GetCurrentCinematic(), nullptr);
    EXPECT_EQ(mCinematics->GetCinematicTime(), 0.0f);
    EXPECT_STREQ(mCinematics->GetPreviousName(), "shared");
    EXPECT_EQ(mCinematics->GetEndedCinematic(), nullptr) << "a non-exclusive end is announced at once";
    EXPECT_EQ(mCinematics->GetObjectManager()->GetRoot(), nullptr) << "the family is cleared at the end";
    // The restart accounts for the middle pair: the first run is stopped before the second one
    // starts, so a restart is heard as a stop followed by a start.
    EXPECT_EQ(Posted(), (std::vector<std::string>{"CinematicStart", "CinematicStop", "CinematicStart",
                                                   "CinematicStop"}));
}

// Only a wardrobe cinematic's player track overrides the patch table with the third uniform.
TEST_F(CinematicManagerTest, AWardrobeCinematicsPlayerTrackDressesThePlayerInTheDefaults) {
    struct tCase {
        const char* mName;
        int32_t mOverride;
        int32_t mUniform;
    };
    // Both files hold the same text, so the name alone decides the result: "vardo_plain" leaves 0
    // and 0, while "002_vardo_green" gives 1 and 3.
    for (const tCase& c : {tCase{"vardo_plain", 0, 0}, tCase{"002_vardo_green", 1, 3}}) {
        // Cleared on each pass, because the start writes these fields and a value from one case
        // would otherwise hide a missing write in the next.
        gConfig.override_player_patch_table = 0;
        gConfig.use_nth_uniform = 0;
        ASSERT_TRUE(mCinematics->StartCinematic(0, c.mName)) << c.mName;
        // True for both names, which shows that the player's track was recognised in the plain
        // file too and that the unchanged config there is not caused by a track that failed to
        // load.
        EXPECT_TRUE(mCinematics->UsesPlayerBank()) << c.mName;
        EXPECT_EQ(gConfig.override_player_patch_table, c.mOverride) << c.mName;
        EXPECT_EQ(gConfig.use_nth_uniform, c.mUniform) << c.mName;
        mCinematics->StopCinematic();
    }
}

TEST_F(CinematicManagerTest, EndsLoopsAndSkipsFollowTheCinematicsFlags) {
    ASSERT_TRUE(mCinematics->StartCinematic(0, "short"));
    Frames(1);
    EXPECT_EQ(mCinematics->GetCurrentCinematic(), nullptr) << "Duration 0 ends on the first update";
    ASSERT_TRUE(mCinematics->StartCinematic(0, "looping"));
    // Five seconds of a one-second cinematic. It is still current because it loops, and its time
    // has wrapped to below the duration instead of growing to 5; an explicit stop is needed to end
    // it.
    Frames(50);
    ASSERT_TRUE(mCinematics->IsCinematicPlaying("looping"));
    EXPECT_LT(mCinematics->GetCinematicTime(), 1.0f);
    mCinematics->StopCinematic();
    EXPECT_EQ(mCinematics->GetCurrentCinematic(), nullptr);
    // A skip ends every active event and keeps the share played.
    ASSERT_TRUE(mCinematics->StartCinematic(0, "shared"));
    // Ten frames play 1.0 of the 4 seconds, hence the 0.25 below. The fraction is read after the
    // skip, so it has to survive the clearing of the current cinematic.
    Frames(10);
    mCinematics->SkipCinematic();
    EXPECT_EQ(mCinematics->GetCurrentCinematic(), nullptr);
    EXPECT_EQ(mCinematics->GetActiveEvents().mPreviousCount, 0);
    EXPECT_NEAR(mCinematics->GetPlayedFraction(), 0.25f, 1e-4f);
    EXPECT_FALSE(mCinematics->GetSkipFlag());
}

TEST_F(CinematicManagerTest, RequestsDuringAnExclusiveOneArePausedOrSkippedAreRefused) {
    ASSERT_TRUE(mCinematics->StartCinematic(2, "exclusive"));
    EXPECT_TRUE(mCinematics->IsExclusiveCinematicPlaying());
    // The save leaves the load state at 1 and the controller in its cinematic state; with nothing to
    // stream the first test is ready (offline the level is on every machine at once).
    EXPECT_EQ(mCinematics->GetLoadState(), 1);
    EXPECT_EQ(mCinematics->GetControllerState(), 16);
    EXPECT_EQ(mCinematics->GetSavedNPCCount(), 0);
    EXPECT_FALSE(mCinematics->GetWorldSnapshot().IsHeld()) << "no snapshot outside the gameplay flows";
    // This is more than a query: it moves the load state on from 1 to 0 when nothing is left to
    // stream. The state has to be checked before and after it in this order.
    EXPECT_TRUE(mCinematics->IsReadyToPlay());
    EXPECT_EQ(mCinematics->GetLoadState(), 0);
    EXPECT_EQ(mCinematics->GetPlayerIndex(), 2);
    Frames(5);
    EXPECT_EQ(mCinematics->GetCinematicTime(), 0.0f) << "its time waits for the world";
    // Playback time counts from here. The counter already moved half a second in the frames
    // before, yet five more frames give 0.5 and not 1.0.
    mCinematics->BeginExclusivePlayback();
    Frames(5);
    EXPECT_NEAR(mCinematics->GetCinematicTime(), 0.5f, 1e-4f);
    testing::internal::CaptureStdout();
    // The refused request still returns true, so the return value does not tell a caller that its
    // own cinematic started; IsCinematicPlaying does. Stdout is captured around this call alone,
    // to read the two messages it prints.
    EXPECT_TRUE(mCinematics->StartCinematic(0, "shared"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Cinematic currently playing:  ...\\artwork\\cinematics\\exclusive.txt\n"), std::string::npos);
    EXPECT_NE(log.find("Keep playing existing cinematic exclusive. Ignore request to start cinematic shared\n"),
              std::string::npos);
    EXPECT_TRUE(mCinematics->IsCinematicPlaying("exclusive"));
    // Past its duration it stays current until SHUTDOWN CINEMATIC stops it.
    Frames(20);
    EXPECT_TRUE(mCinematics->IsCinematicPlaying("exclusive"));
    mCinematics->StopCinematic();
    ASSERT_NE(mCinematics->GetEndedCinematic(), nullptr);
    EXPECT_TRUE(mCinematics->GetEndedCinematic()->mExclusive);
    EXPECT_STREQ(mCinematics->GetEndedCinematic()->GetPlayedName(), "exclusive");
    EXPECT_EQ(mCinematics->GetEndedCinematic()->GetEventCount(), 0) << "the ended copy holds no events";
    // The end waits: streaming done, the sync point goes out and (offline) returns at once, so the
    // world resumes and the restore is ready the frame after.
    EXPECT_EQ(mCinematics->GetLoadState(), 1);
    EXPECT_TRUE(mCinematics->IsWorldSaved());
    // The first call returns false but moves the end forward: it takes the load state to 0 and
    // lets the world resume. The second call, below, is the one that reports ready, so callers
    // have to poll it frame by frame.
    EXPECT_FALSE(mCinematics->IsRestoreReady());
    EXPECT_EQ(mCinematics->GetLoadState(), 0);
    EXPECT_FALSE(mCinematics->IsWorldSaved()) << "resumed by the sync point's callback";
    EXPECT_EQ(mCinematics->GetControllerState(), 1);
    EXPECT_TRUE(mCinematics->IsRestoreReady());
    // The restore stays in progress until NotifyCinematicEnd, which also drops the ended copy.
    // Pointers from GetEndedCinematic must not be used after that call.
    mCinematics->RestoreWorld();
    EXPECT_TRUE(mCinematics->IsRestoring());
    mCinematics->NotifyCinematicEnd();
    EXPECT_FALSE(mCinematics->IsRestoring());
    EXPECT_EQ(mCinematics->GetEndedCinematic(), nullptr);

    // Paused, a request only resumes.
    ASSERT_TRUE(mCinematics->StartCinematic(0, "shared"));
    // Three frames give 0.3. The three paused ones add nothing, or the time checked below would be
    // 0.6.
    Frames(3);
    mCinematics->SetPaused(true);
    Frames(3);
    // Returns true although "looping" is not started: the call lifts the pause and "shared"
    // carries on from where it stood.
    EXPECT_TRUE(mCinematics->StartCinematic(0, "looping"));
    EXPECT_FALSE(mCinematics->IsPaused());
    EXPECT_TRUE(mCinematics->IsCinematicPlaying("shared"));
    EXPECT_NEAR(mCinematics->GetCinematicTime(), 0.3f, 1e-4f);
    // "skip_cinematics" still stops the one playing and starts nothing.
    gConfig.skip_cinematics = 1;
    EXPECT_FALSE(mCinematics->StartCinematic(0, "looping"));
    EXPECT_EQ(mCinematics->GetCurrentCinematic(), nullptr);
}

TEST_F(CinematicManagerTest, NamedZombiesStreamingPositionAndThePlayer) {
    // Records 1 to 14 fill the name table, 15 is one too many, and 19 is a second record offered
    // under a hash already taken. The table keeps the first record of a hash.
    cZombieRecordArray records(20);
    auto zombie = [&records](int32_t n) { return &records[n]; };
    // The records are put in use before they are registered, because a lookup gives none for a
    // record that is free.
    for (int32_t i = 0; i < 20; ++i) records.TakeInUse(i);
    for (uint32_t i = 1; i <= 14; ++i) mCinematics->RegisterNamedZombie(zombie(static_cast<int32_t>(i)), i);
    mCinematics->RegisterNamedZombie(zombie(19), 3);
    EXPECT_EQ(mCinematics->FindNamedZombie(3), zombie(3)) << "a hash already there is not added again";
    mCinematics->RegisterNamedZombie(zombie(15), 15);
    EXPECT_EQ(mCinematics->GetNamedZombieCount(), 14);
    EXPECT_EQ(mCinematics->FindNamedZombie(15), nullptr) << "a fifteenth name is not kept";
    EXPECT_EQ(mCinematics->FindNamedZombie(14), zombie(14)) << "the fourteen keep their names";
    EXPECT_EQ(mCinematics->FindNamedZombie(77), nullptr);
    // A named zombie freed since is found as none.
    zombie(5)->MarkFree();
    EXPECT_EQ(mCinematics->FindNamedZombie(5), nullptr);

    ASSERT_TRUE(mCinematics->StartCinematic(0, "fixed"));
    EXPECT_EQ(mCinematics->GetNamedZombieCount(), 0) << "every start empties the table";
    // The checks below walk through the choice of position. The fixed one wins while its flag is
    // set, this camera start is used when neither flag is set, and mStreamingWorldOn asks for the
    // game's camera instead. The flags are changed on the live cinematic, so no restart is needed
    // between the steps.
    mCinematics->SetCameraStartPosition(COORD3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(mCinematics->GetStreamingPosition(), COORD3(1.0f, 2.0f, 3.0f));
    mCinematics->GetCurrentCinematic()->mIsStreamingWorldFixed = false;
    EXPECT_EQ(mCinematics->GetStreamingPosition(), COORD3(7.0f, 8.0f, 9.0f));
    mCinematics->GetCurrentCinematic()->mStreamingWorldOn = true;
    EXPECT_EQ(mCinematics->GetStreamingPosition(), COORD3(0.0f, 0.0f, 0.0f)) << "no game: no camera view";
    mCinematics->SetCinematicPlayer(3);
    EXPECT_EQ(mCinematics->GetPlayerIndex(), 3);
    // An index of 4 is ignored and the previous player stays; 3 was accepted just before.
    mCinematics->SetCinematicPlayer(4);
    EXPECT_EQ(mCinematics->GetPlayerIndex(), 3);
    mCinematics->Reset();
    EXPECT_EQ(mCinematics->GetCurrentCinematic(), nullptr);
    EXPECT_EQ(mCinematics->GetPlayerIndex(), cCinematicManager::NO_PLAYER);
}

// ---- The world snapshot ----

// A stand-in for the gameplay managers: a few words, and ways to misbehave on each pass.
struct tFakeManagers {
    // Four 32-bit words, the 16 bytes that a good snapshot is expected to measure.
    uint32_t mWords[4] = {1, 2, 3, 4};
    uint64_t mExtraCountBytes = 0;  // the counting pass claims this much more
    int32_t mExtraReadWords = 0;    // the read asks for more than was written
    // Looked at in the writing pass alone, so the counting pass succeeds first and the failure
    // comes once the size is known.
    bool mFailWrite = false;
};

// One function serves all three passes, counting, writing and reading, so the field order cannot
// differ between them. The state arrives as an untyped context pointer, which must really be a
// tFakeManagers.
bool SerialiseFake(void* context, cSerializeStream* stream, uint32_t* position) {
    auto& managers = *static_cast<tFakeManagers*>(context);
    // A stream that is not reading and has the largest possible capacity marks the counting pass.
    // No data is stored there, so a null source is passed for the claimed bytes.
    if (!stream->IsReading() && stream->GetCapacity() == UINT64_MAX) {
        uint64_t extra = managers.mExtraCountBytes;
        while (extra > 0) {
            // A block length is 32 bits wide while the claim is 64, so it goes out in pieces of at
            // most 0x40000000 bytes. A claim of 0x40000001 becomes one full piece and one of a
            // single byte.
            const uint32_t part = extra > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(extra);
            stream->SerializeBlock(*position, nullptr, part, 0);
            extra -= part;
        }
    } else if (!stream->IsReading() && managers.mFailWrite) {
        return false;
    }
    // Taken by reference, since the reading pass writes into the same words that the writing pass
    // copies out.
    for (uint32_t& word : managers.mWords)
        if (!SerializeWord(*stream, *position, word)) return false;
    // Runs after the four real words, so a restore that fails here has already put those back.
    // That is why "read past end" expects 1 to 4 although Restore returns false.
    for (int32_t i = 0; stream->IsReading() && i < managers.mExtraReadWords; ++i) {
        uint32_t extra = 0xfeedu;
        if (!SerializeWord(*stream, *position, extra)) return false;
    }
    return true;
}

TEST(CineWorldSnapshot, TheManagersComeBackAsTheyWereAndABadSnapshotFailsSafely) {
    struct tCase {
        const char* mName;
        tFakeManagers mManagers;
        bool mTaken, mRestored;
        uint32_t mWordsAfter[4];
    };
    tFakeManagers tooBig;
    tooBig.mExtraCountBytes = cCineWorldSnapshot::MAX_BYTES + 1;
    tFakeManagers readsPast;
    readsPast.mExtraReadWords = 1;
    tFakeManagers writeFails;
    writeFails.mFailWrite = true;
    const tCase cases[] = {
        {"round trip", tFakeManagers{}, true, true, {1, 2, 3, 4}},
        // The buffer cannot be had: no snapshot, the restore skips, the disturbed state stays.
        {"too big", tooBig, false, false, {9, 9, 9, 9}},
        // A read past the end fails that restore and copies nothing beyond the buffer.
        {"read past end", readsPast, true, false, {1, 2, 3, 4}},
        {"write fails", writeFails, false, false, {9, 9, 9, 9}},
    };
    for (const tCase& c : cases) {
        // A working copy, because the case is const and both the disturbance and the restore write
        // to the managers.
        tFakeManagers managers = c.mManagers;
        cCineWorldSnapshot snapshot;
        EXPECT_EQ(snapshot.Take(SerialiseFake, &managers), c.mTaken) << c.mName;
        EXPECT_EQ(snapshot.IsHeld(), c.mTaken) << c.mName;
        if (c.mTaken) {
            EXPECT_EQ(snapshot.GetSize(), 16u) << c.mName;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(snapshot.GetBytes()) % 128, 0u) << c.mName;
        }
        // A value unlike any of the originals, so a word that still reads 9 was not restored.
        for (uint32_t& word : managers.mWords) word = 9;  // the cinematic disturbs them
        // Also called when Take failed. With nothing held it must return false and leave the words
        // alone. The snapshot is given up whether the restore succeeds or fails partway.
        EXPECT_EQ(snapshot.Restore(SerialiseFake, &managers), c.mRestored) << c.mName;
        EXPECT_FALSE(snapshot.IsHeld()) << c.mName << ": freed after the restore";
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(managers.mWords[i], c.mWordsAfter[i]) << c.mName << " word " << i;
    }
}

// The render record an exclusive start saves holds what the lighting events write and nothing else:
// the restore gives those back and leaves the rest of the lighting as the lighting manager made it.
TEST(CineSavedRender, TheRestoreGivesBackWhatTheLightingEventsWriteAndOnlyThat) {
    cLightingSettings lighting;
    lighting.mFogStart = 30.0f;
    lighting.mSkyColor1 = COORD4(0.1f, 0.2f, 0.3f, 1.0f);
    lighting.mTintColour = COORD3(0.5f, 0.5f, 0.5f);
    // The control value: it is changed after the save like the others, but it is not part of the
    // saved record, so the restore must leave it at 3.
    lighting.mSunScale = 1.0f;
    tCineShadowSettings shadow;
    shadow.mSliceOverlap = 0.25f;
    tVignetteSettings vignette;
    vignette.mRadius = 0.8f;
    tCineSavedRender saved;
    // Save has to copy the values, since the same three objects are overwritten below before they
    // are passed back to Restore.
    saved.Save(lighting, shadow, vignette);

    // The cinematic moves them all, and the lighting manager a value no event writes.
    lighting.mFogStart = 5.0f;
    lighting.mSkyColor1 = COORD4(1.0f, 0.0f, 0.0f, 1.0f);
    lighting.mTintColour = COORD3(1.0f, 0.0f, 0.0f);
    lighting.mSunScale = 3.0f;
    shadow = tCineShadowSettings{true, 1.0f, 0.9f, 2.0f, 0.5f, 0.1f};
    vignette = tVignetteSettings{0.0f, 0.0f, COORD4(0.0f, 0.0f, 0.0f, 1.0f)};
    saved.Restore(lighting, shadow, vignette);

    EXPECT_EQ(lighting.mFogStart, 30.0f);
    EXPECT_EQ(lighting.mSkyColor1, COORD4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(lighting.mTintColour, COORD3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(lighting.mSunScale, 3.0f) << "not the events' to give back";
    EXPECT_FALSE(shadow.mOverride);
    EXPECT_EQ(shadow.mSliceOverlap, 0.25f);
    EXPECT_EQ(vignette.mRadius, 0.8f);
    // The test never sets this itself before the save, so 1 is the default of the settings; the
    // whole-object assignment above changed it to 0.
    EXPECT_EQ(vignette.mPower, 1.0f);
}

}  // namespace

