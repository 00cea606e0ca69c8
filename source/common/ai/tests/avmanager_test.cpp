// The AV manager: the hub's dispatch through a changing listener list, the flash ramp, the timers,
// the zombie effects file, the movie textures, the saved survivors and the camera director it owns.
#include "source/common/ai/avmanager/avmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/avmanager/sequencer.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/render/renderview.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "library/movielib/common/binkmovieplayer.h"
#include "library/movielib/testing/movietesting.h"
#include "source/common/render/backendmoviemanager.h"

namespace {

using gametest::cGameWorld;

// One list for all listeners, so a test can compare the order of calls across them and not only
// what each one heard.
std::vector<std::string> gHeard;

// Records what it hears; on one chosen event it changes the list.
class cRecordingListener : public cAVListener {
public:
    cRecordingListener(const char* name, cAVManager& hub) : mName(name), mHub(hub) {}
    // The event is written down before the listener list is changed, so the call that makes the
    // change is itself in the record. The change happens inside the hub's own dispatch, which is
    // the situation the tests below are after.
    void OnAVEvent(const tAVEvent* event) override {
        gHeard.push_back(mName + std::to_string(event->mId));
        // The id tells which event type is behind the pointer, so the cast is made after the id
        // has matched.
        if (const auto* subtitle =
                event->mId == tAVSubtitleEvent::ID ? static_cast<const tAVSubtitleEvent*>(event) : nullptr) {
            mLastClear = subtitle->mClear;
            mLastKind = subtitle->mKind;
        }
        if (event->mId == mRemoveSelfOn) mHub.RemoveListener(this);
        if (event->mId == mAddOn && mToAdd != nullptr) mHub.AddListener(mToAdd);
    }

    std::string mName;
    cAVManager& mHub;
    int32_t mRemoveSelfOn = -1;
    int32_t mAddOn = -1;
    cAVListener* mToAdd = nullptr;
    bool mLastClear = false;
    int32_t mLastKind = -1;
};

class AVManager : public ::testing::Test {
protected:
    void SetUp() override { gHeard.clear(); }
    // The flash intensity is a global shared by the whole test program; full brightness is put
    // back for whichever test runs next.
    void TearDown() override { gFlashIntensity = 1.0f; }
    // Declared before the listeners, which keep a reference to it.
    cAVManager mHub{nullptr};
    cRecordingListener mA{"A", mHub};
    cRecordingListener mB{"B", mHub};
    cRecordingListener mC{"C", mHub};
};

// B leaves while event 5 is being sent, and C does not hear that event at all. The next one goes
// to A and C, so the list itself stayed whole.
TEST_F(AVManager, AListenerLeavingMidDispatchEndsItAndTheNextEventReachesTheRest) {
    mHub.PostEvent(1);  // nobody listens
    EXPECT_TRUE(gHeard.empty());
    for (cAVListener* listener : {&mA, &mB, &mC}) mHub.AddListener(listener);
    mB.mRemoveSelfOn = 5;
    mHub.PostEvent(5);
    mHub.PostEvent(6);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A5", "B5", "A6", "C6"}));
}

// Adding has the same effect as removing: A adds C on event 7, and B, though already listed,
// misses that event. From event 8 on all three hear it, the new one last.
TEST_F(AVManager, AListenerAddedMidDispatchEndsItAndHearsTheNextEventLast) {
    mHub.AddListener(&mA);
    mHub.AddListener(&mB);
    mA.mAddOn = 7;
    mA.mToAdd = &mC;
    mHub.PostEvent(7);
    mHub.PostEvent(8);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A7", "A8", "B8", "C8"}));
}

// Each notification posts event 109, hence two of them in the record, but the audio manager must
// be linked once. A second link would make event 128 count two sounds instead of one.
TEST_F(AVManager, AtLevelReadyTheAudioManagerJoinsOnceAndLeavesWithItsHub) {
    cAudioManager& audio = cAudioManager::Instance();
    mHub.AddListener(&mA);
    mHub.OnNotify143();
    mHub.OnNotify143();  // a second hold must not link the listener twice
    EXPECT_EQ(audio.GetAVHub(), &mHub);
    // The audio manager is one object for the whole program and other tests may have added to its
    // count, so the checks are made against the value found here.
    const int32_t before = audio.GetHudSoundCount();
    mHub.PostEvent(128);
    EXPECT_EQ(audio.GetHudSoundCount(), before + 1);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A109", "A109", "A128"}));
    {
        // The inner scope ends this hub's life while the audio manager is linked to it. Its going
        // must reset the audio manager's hub pointer, which would otherwise be left dangling. The
        // old hub no longer reaches the audio manager after the takeover.
        cAVManager next(nullptr);
        next.OnNotify143();  // the next scene's hub takes the listener over
        mHub.PostEvent(128);
        EXPECT_EQ(audio.GetHudSoundCount(), before + 1);
        next.PostEvent(128);
        EXPECT_EQ(audio.GetHudSoundCount(), before + 2);
    }
    EXPECT_EQ(audio.GetAVHub(), nullptr);
}

// The absent listener is tried on an empty list and on a filled one, then the head of the list is
// removed to show that the rest is still reached.
TEST_F(AVManager, RemovingAnAbsentListenerChangesNothing) {
    mHub.RemoveListener(&mC);  // empty list
    mHub.AddListener(&mA);
    mHub.AddListener(&mB);
    mHub.RemoveListener(&mC);
    mHub.PostEvent(2);
    mHub.RemoveListener(&mA);
    mHub.PostEvent(3);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A2", "B2", "B3"}));
}

TEST_F(AVManager, InitPostsEventThreeAndTheAudioManagerPlaysTheTickerSounds) {
    mHub.AddListener(&mA);
    mHub.AddListener(&cAudioManager::Instance().GetAVListener());
    mHub.Init();
    // Taken after Init, so a sound caused by event 3 would not be counted below.
    const int32_t before = cAudioManager::Instance().GetHudSoundCount();
    mHub.PostEvent(128);
    EXPECT_STREQ(cAudioManager::Instance().GetLastHudSound(), "TickerActivate");
    mHub.PostEvent(130);
    EXPECT_STREQ(cAudioManager::Instance().GetLastHudSound(), "TickerDeactivate");
    mHub.PostEvent(129);
    // Three events but two sounds: 129 reaches the listener and plays nothing.
    EXPECT_EQ(cAudioManager::Instance().GetHudSoundCount(), before + 2);
    // The listener belongs to the program-wide audio manager and outlives this hub, so it must not
    // stay linked when the fixture is destroyed.
    mHub.RemoveListener(&cAudioManager::Instance().GetAVListener());
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A3", "A128", "A130", "A129"}));
}

// The ramp goes by frames and not by time: updates of zero seconds still move it. It averages
// about 0.005 a frame up to a half, then about 0.02 a frame up to full.
TEST_F(AVManager, TheFlashRecoversInAHundredFramesToHalfAndTwentyFiveMoreToFull) {
    gFlashIntensity = 0.001f;
    int32_t frames = 0;
    // The cap on frames ends the loop with a failed check should the ramp ever stand still.
    while (gFlashIntensity < 0.5f && frames < 1000) {
        mHub.Update(0.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 100);
    int32_t more = 0;
    while (gFlashIntensity < 1.0f && more < 1000) {
        mHub.Update(0.0f);
        ++more;
    }
    EXPECT_EQ(more, 25);
    EXPECT_EQ(gFlashIntensity, 1.0f);
    // A value below the floor of 0.001 is lifted to it in a single frame, and the ramp goes on
    // from there in later ones.
    gFlashIntensity = -3.0f;
    mHub.Update(0.0f);
    EXPECT_EQ(gFlashIntensity, 0.001f);
}

TEST_F(AVManager, TheSequencerAdvancesAtLeastAMillisecondAndTheSubtitleClearsAfterItsTime) {
    mHub.GetSequencer()->Start(0);
    // A frame of zero length counts as a millisecond for a running script, so its time still moves
    // forward.
    mHub.Update(0.0f);
    EXPECT_FLOAT_EQ(mHub.GetSequencer()->GetTotalTime(), 0.001f);
    EXPECT_FLOAT_EQ(mHub.GetSequencer()->GetTimeAtStep(), 0.001f);
    // After the reset there is no script running, and even half a second adds nothing.
    mHub.GetSequencer()->Reset();
    mHub.Update(0.5f);
    EXPECT_EQ(mHub.GetSequencer()->GetTotalTime(), 0.0f);  // idle

    mHub.AddListener(&mA);
    mHub.SetSubtitleTimer(1.06f);
    int32_t frames = 0;
    // The listener joined just before, so the first thing it hears is the clearing event 93, which
    // ends the loop.
    while (gHeard.empty() && frames < 100) {
        mHub.Update(1.0f / 30.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 32);  // 31 frames are 1.033 s, 32 are 1.067 s
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A93"}));
    EXPECT_TRUE(mA.mLastClear);
    EXPECT_EQ(mA.mLastKind, 4);
    EXPECT_EQ(mHub.GetSubtitleTimer(), 0.0f);
}

TEST_F(AVManager, TheZombieEffectsFileIsReadKeyByKeyFromOneCursor) {
    const std::string good =
        "EFFECT_CONDITION_SWIPE_AT_PLAYER = \"12\"\n"
        "EFFECT_CONDITION_FINISHING_SWIPE_AT_PLAYER=\"13\"\r\n"
        "EFFECT_CONDITION_SWIPE_AT_SURVIVOR =  \"14\"\n"
        "EFFECT_CONDITION_ZOMBIE_FOLLOW_THROUGH = \"15\"\n";
    const struct {
        std::string mText;
        int32_t mIds[4];
    } cases[] = {
        {good, {12, 13, 14, 15}},
        // The first token uses up the first key; the next keys meet "5" and the keys a line late.
        {"BOGUS = \"5\"\n" + good.substr(good.find('\n') + 1), {-1, -1, -1, -1}},
        {"EFFECT_CONDITION_SWIPE_AT_PLAYER = 12\nEFFECT_CONDITION_FINISHING_SWIPE_AT_PLAYER = \"x\"\n",
         {-1, -1, -1, -1}},
        {"EFFECT_CONDITION_SWIPE_AT_PLAYER \"3\"", {-1, -1, -1, -1}},
        {"", {-1, -1, -1, -1}},
    };
    // The good text varies the spacing round the equals sign and the line ends, and all four ids
    // are read. A value without quotes, a quoted value that is no number, a missing equals sign
    // and an empty text each give -1.
    for (const auto& c : cases) {
        // Filled with 7 beforehand so that a -1 must have been written by the parser; an entry it
        // skipped would still show 7.
        int32_t ids[cAVManager::NUM_ZOMBIE_EFFECTS] = {7, 7, 7, 7};
        cAVManager::ParseZombieEffects(c.mText.c_str(), ids);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ids[i], c.mIds[i]) << c.mText << " key " << i;
    }
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(mHub.GetZombieEffectId(i), -1);  // no data file here
}

// An id past the 32-bit limit (or below -1) is refused with the file and the key and leaves the
// effect off; it never turns into another, negative id.
TEST_F(AVManager, ZombieEffectIdsOutsideTheirRangeAreRefusedByKey) {
    // The first refused value is one above the int32_t limit, where a wrapped conversion would
    // give a large negative id. 9999999999 does not fit 32 bits even unsigned.
    const struct {
        const char* mId;
        int32_t mKept;
    } cases[] = {
        {"2147483647", 2147483647}, {"0", 0},           {"-1", -1}, {"2147483648", -1},
        {"3000000000", -1},         {"9999999999", -1}, {"-2", -1},
    };
    for (const auto& c : cases) {
        // The second key is valid in every case: a refused id must not stop the reading or shift
        // the keys after it.
        const std::string text = std::string("EFFECT_CONDITION_SWIPE_AT_PLAYER = \"") + c.mId +
                                 "\"\nEFFECT_CONDITION_FINISHING_SWIPE_AT_PLAYER = \"13\"\n";
        int32_t ids[cAVManager::NUM_ZOMBIE_EFFECTS] = {7, 7, 7, 7};
        // The refusal is reported on standard output. The capture is ended in each round by
        // fetching the text, as a new one cannot begin while another is open.
        testing::internal::CaptureStdout();
        cAVManager::ParseZombieEffects(text.c_str(), ids);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ids[0], c.mKept) << c.mId;
        EXPECT_EQ(ids[1], 13) << c.mId;
        const bool refused =
            log.find(std::string("data/datafile/zombie_effects.txt gives effect id ") + c.mId +
                     " for \"EFFECT_CONDITION_SWIPE_AT_PLAYER\", outside 0 to 2147483647") != std::string::npos;
        // A written -1 and a refused id leave the same value behind, so the message is what tells
        // them apart: it is expected when the result is -1 but the file did not say -1.
        EXPECT_EQ(refused, c.mKept == -1 && std::string(c.mId) != "-1") << c.mId << " logged " << log;
    }
}

TEST_F(AVManager, AMovieTextureOpensFromTheMoviesFolderAndAssertsWithoutATexture) {
    movietesting::cMovieStage stage;
    // A fatal assertion inside Begin returns from Begin alone; the macro carries the stop on to
    // this test.
    ASSERT_NO_FATAL_FAILURE(stage.Begin());
    // The file is registered with its folder, while the hub is given the bare name below and has
    // to add the folder itself.
    stage.Movie("data/movies/scoreboard.bik", 3);
    // Created after the stage and so destroyed before it. The hub is not handed this manager, yet
    // the movie it starts is found here.
    cBackendMovieManager movies(51, 55);
    testsupport::cAssertRecorder::Clear();
    const int32_t movie = mHub.StartMovieTexture("scoreboard.bik", "Bink_1", true);
    ASSERT_NE(movie, cBackendMovieManager::NO_MOVIE);
    EXPECT_EQ(movies.GetMovieState(movie), cBackendMovieManager::STATE_PLAYING);
    ASSERT_NE(movies.GetPlayer(movie), nullptr);
    EXPECT_TRUE(movies.GetPlayer(movie)->IsLooping());
    int32_t width = 0, height = 0, format = 0;
    stage.Render()->GetTextureSize(movies.GetMovieTexture(movie), 0, &width, &height, &format);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 256);
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
    // Marks the movie as the scoreboard's, so that stopping it by its id must also make the hub
    // forget it. Otherwise the hub would keep the id of a stopped movie.
    mHub.SetScoreboardMovie(movie);
    mHub.StopMovieTexture(movie, "Bink_1");
    EXPECT_EQ(mHub.GetScoreboardMovie(), -1);
    EXPECT_EQ(movies.GetMovieState(movie), cBackendMovieManager::STATE_STOPPED);

    // A missing file gives no movie and a recorded assertion, and the test goes on after it.
    EXPECT_EQ(mHub.StartMovieTexture("missing.bik", "Bink_1", true), cBackendMovieManager::NO_MOVIE);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("false && \"ERROR: Why is this movie not producing a texture?\""));
}

class cTestSurvivor : public cAssetFactoryObject {
public:
    uint32_t GetType() const override { return 1; }
};
cTestSurvivor gSurvivors[2];
// Turns a saved name hash back into the survivor it belongs to, and answers null for a hash no
// survivor has now.
const cAssetFactoryObject* ResolveSurvivor(uint32_t id) {
    for (cTestSurvivor& survivor : gSurvivors) {
        if (survivor.GetNameHash() == id) return &survivor;
    }
    return nullptr;
}

TEST_F(AVManager, ZombifiedSurvivorsRoundTripAndADamagedCountIsRefused) {
    gSurvivors[0].SetNameHash(0x1111);
    gSurvivors[1].SetNameHash(0x2222);
    mHub.SetSurvivorResolver(ResolveSurvivor);
    // Records 1 and 3 are filled and 0 and 2 left free, to show that gaps are not saved: on
    // loading, the two come back in records 0 and 1, in the same order.
    mHub.GetPendingRecord(1).mSurvivor = &gSurvivors[1];
    mHub.GetPendingRecord(1).mZombieBodyType = 12;
    mHub.GetPendingRecord(1).mHealth = 70;
    mHub.GetPendingRecord(3).mSurvivor = &gSurvivors[0];
    uint8_t buffer[64] = {};
    // One method both saves and loads; the stream's last argument decides which, false for writing
    // and true for reading.
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    ASSERT_TRUE(mHub.SaveZombifiedSurvivors(&writer, &position));
    // A count of 4 bytes, then 12 for each used record: 28 for two.
    EXPECT_EQ(position, 4u + 2u * 12u);

    cAVManager restored(nullptr);
    restored.SetSurvivorResolver(ResolveSurvivor);
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    position = 0;
    ASSERT_TRUE(restored.SaveZombifiedSurvivors(&reader, &position));
    EXPECT_EQ(restored.GetPendingRecord(0).mSurvivor, &gSurvivors[1]);
    EXPECT_EQ(restored.GetPendingRecord(0).mZombieBodyType, 12);
    EXPECT_EQ(restored.GetPendingRecord(0).mHealth, 70);
    EXPECT_EQ(restored.GetPendingRecord(1).mSurvivor, &gSurvivors[0]);

    // An id that names no survivor leaves its record free; a count above four is a damaged save.
    gSurvivors[0].SetNameHash(0x3333);
    cAVManager partial(nullptr);
    partial.SetSurvivorResolver(ResolveSurvivor);
    cAIMemoryStream again(buffer, sizeof(buffer), true);
    position = 0;
    ASSERT_TRUE(partial.SaveZombifiedSurvivors(&again, &position));
    EXPECT_EQ(partial.GetPendingRecord(1).mSurvivor, nullptr);
    EXPECT_EQ(partial.GetPendingRecord(1).mZombieBodyType, -1);

    // A count of five, one more than the four records there are.
    uint8_t damaged[64] = {5, 0, 0, 0};
    cAIMemoryStream bad(damaged, sizeof(damaged), true);
    position = 0;
    EXPECT_FALSE(partial.SaveZombifiedSurvivors(&bad, &position));
    // The refusal comes before any record is changed, so the survivor from the earlier load is
    // still in place.
    EXPECT_EQ(partial.GetPendingRecord(0).mSurvivor, &gSurvivors[1]);
}

// Heading and pitch are saved as two floats, which fill the 8 bytes. With 6 bytes the second one
// is cut short, and the load has to report failure.
TEST_F(AVManager, TheCameraViewIsSavedAndRestored) {
    mHub.GetCameraDirector()->SetHeadingPitch(1.25f, -0.5f);
    uint8_t buffer[8] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    ASSERT_TRUE(mHub.Serialise(&writer, &position, 0));
    cAVManager restored(nullptr);
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    position = 0;
    ASSERT_TRUE(restored.Serialise(&reader, &position, 0));
    EXPECT_EQ(restored.GetCameraDirector()->GetHeading(), 1.25f);
    EXPECT_EQ(restored.GetCameraDirector()->GetPitch(), -0.5f);
    cAIMemoryStream shortStream(buffer, 6, true);
    position = 0;
    EXPECT_FALSE(restored.Serialise(&shortStream, &position, 0));
}

// The front end's entry runs the director's main-menu mode at once: its frame handled mode 28, which it
// keeps as the mode handled; entered again, nothing changes.
TEST_F(AVManager, EnteringTheFrontEndRunsTheMainMenuModeAtOnce) {
    cCameraDirector& director = *mHub.GetCameraDirector();
    // Another mode and a running script are set first, so that both the change of mode and the
    // sequencer's return to idle can be seen.
    director.SetMode(cCameraDirector::MODE_MINIGAME);
    mHub.GetSequencer()->Start(cSequencer::SCRIPT_JUMBOTRON_COUNTDOWN);
    mHub.OnNotify220();
    EXPECT_EQ(director.GetMode(), 28);
    EXPECT_EQ(director.GetPreviousMode(), 28);
    EXPECT_EQ(director.GetModeTime(), 0.0f);
    EXPECT_EQ(mHub.GetSequencer()->GetState(), cSequencer::STATE_IDLE);
    mHub.EnterMainMenuCamera();
    EXPECT_EQ(director.GetMode(), 28);
    EXPECT_EQ(director.GetPreviousMode(), 28);
}

// The scene and the AV manager must hand out the same director. With two of them, a mode set
// through one would not move the camera of the other.
TEST(AVManagerInScene, TheSceneReachesTheOneCameraDirectorTheAVManagerOwns) {
    cGameWorld world;
    cAVManager* av = world.Scene().GetAIManager()->GetAVManager();
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(world.Scene().GetCameraDirector(), av->GetCameraDirector());
    // Its update runs the gameplay mode's handler, which sets the follow camera on the main view.
    av->Update(0.1f);
    const cCameraManager* manager = world.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraManager();
    EXPECT_STREQ(manager->GetCameraName(), "OverShoulderCam");
    EXPECT_EQ(manager->GetCameraMode(), 1);
}


// ---- The game-show scripts ----

std::vector<int32_t> gWinnersSent;

void RecordWinner(cScene*, const cBroadcastEvent& event) {
    // The observer sees every broadcast that is sent, so the type is checked before the cast.
    if (event.mBroadcastType != cHamstroBallActionBroadcastEvent::TYPE) return;
    gWinnersSent.push_back(static_cast<const cHamstroBallActionBroadcastEvent&>(event).mWinnerPlayerId);
}

// Records which minigame the script asks to reset, in place of the reset itself.
class cMinigameObjectServices : public cHandlerServices {
public:
    void ResetMinigameObjects(int32_t minigame) override { mReset.push_back(minigame); }
    std::vector<int32_t> mReset;
};

class Sequencer : public ::testing::Test {
protected:
    // The stage has to be up before any movie starts. The records of winners, assertions and
    // sounds are kept outside the fixture, so they are emptied here or an earlier test's would be
    // counted.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(mStage.Begin());
        gWinnersSent.clear();
        testsupport::cAssertRecorder::Clear();
        cAudioManager::Instance().ClearNamedPosts();
        mWorld.Broadcasts().SetSendObserver(RecordWinner);
        Ai().SetHandlerServices(&mServices);
        av = Ai().GetAVManager();
        sequencer = av->GetSequencer();
        camera = av->GetCameraDirector();
    }
    // The services object is destroyed before the world that points at it, and the observer is a
    // free function for these tests, so both are taken off while everything still exists.
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        Ai().SetHandlerServices(nullptr);
    }
    cAIManager& Ai() { return *mWorld.Scene().GetAIManager(); }
    cCameraManager& Manager() { return *mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraManager(); }
    // The names posted since the fixture began, oldest first.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        const cAudioManager& audio = cAudioManager::Instance();
        for (int32_t i = 0; audio.GetNamedPost(i) != nullptr; ++i) names.emplace_back(audio.GetNamedPost(i)->mName);
        return names;
    }
    cBackendMovieManager& Movies() { return *GetBackendMovieManager(); }
    // A short movie of the game show's folder; the clock moves on until the game's movies are through.
    void Movie(const char* name, uint32_t frames = 3) { mStage.Movie(std::string("data/movies/") + name, frames); }
    // Eight frames of 100 ms, 0.8 s in all, to bring the short test movies to their end. Looping
    // ones simply go on.
    void PlayMoviesOut() {
        for (int32_t frame = 0; frame < 8; ++frame) {
            mStage.Render()->BeginFrame(0.1f);
            mStage.Render()->EndFrame();
            mStage.Advance(100);
        }
    }
    // Torn down after the game world, whose movies release their textures first.
    movietesting::cMovieStage mStage;
    cGameWorld mWorld;
    cMinigameObjectServices mServices;
    // Borrowed from the world's AI manager, which outlives their use here.
    cAVManager* av = nullptr;
    cSequencer* sequencer = nullptr;
    cCameraDirector* camera = nullptr;
};

// The script's second step waits for the winner's movie. With the file missing there is nothing to
// wait for, so a single update of zero seconds goes through two steps and stops at the timed one.
TEST_F(Sequencer, WithNoColourMovieTheWinnerScriptRunsItsFirstTwoStepsAtOnceThenWaitsOnTheClock) {
    Movie("kxr_scoreboard_1.bik");
    Ai().GetMiniGameManager()->SetHamstroBallWinner(4);  // counts as red
    sequencer->Start(cSequencer::SCRIPT_RANDOMIZER_WINNER);
    sequencer->Update(0.0f);
    EXPECT_EQ(sequencer->GetCurrentStep(), 2);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"MinigamePlayerRandomizerRed", "MinigamePlayerRandomizerWinner"}));
    // The cut list: the named camera and the next of its series, under camera mode 4.
    ASSERT_EQ(Manager().GetSequenceCount(), 2);
    EXPECT_STREQ(Manager().GetSequenceName(0), "hamstroball_random_sequence_3");
    EXPECT_STREQ(Manager().GetSequenceName(1), "hamstroball_random_sequence_4");
    EXPECT_EQ(Manager().GetCameraMode(), 4);
    // The scoreboard restarted, looping, from its file.
    ASSERT_NE(av->GetScoreboardMovie(), -1);
    EXPECT_EQ(Movies().GetMovieState(av->GetScoreboardMovie()), cBackendMovieManager::STATE_PLAYING);
    EXPECT_TRUE(Movies().GetPlayer(av->GetScoreboardMovie())->IsLooping());
    testsupport::cAssertRecorder::Take();  // the missing colour movie's

    // Quarters of a second add up exactly in floating point, so the limit can be met to the point:
    // 0.75 is not enough and 0.25 more is.
    sequencer->Update(0.75f);  // the step timer began again at the second step
    EXPECT_EQ(sequencer->GetCurrentStep(), 2);
    EXPECT_TRUE(gWinnersSent.empty());
    sequencer->Update(0.25f);  // exactly 1.0 s
    EXPECT_EQ(sequencer->GetCurrentStep(), 3);
    // The winner was set to 4, but what is sent is 0, the red player.
    EXPECT_EQ(gWinnersSent, (std::vector<int32_t>{0}));
    // The first two posts were the names checked above, so the one for this step is at index 2.
    const cAudioManager::tNamedPost* colour = cAudioManager::Instance().GetNamedPost(2);
    ASSERT_NE(colour, nullptr);
    EXPECT_STREQ(colour->mName, "MinigameColorActive");
    EXPECT_STREQ(colour->mVariable, "minigameHamstroballPlayerActive");
    EXPECT_EQ(colour->mValue, 0);

    // A mode the script does not end with, so that the camera's change at the end can be seen.
    camera->SetMode(9);
    sequencer->Update(1.75f);
    EXPECT_EQ(sequencer->GetState(), cSequencer::SCRIPT_RANDOMIZER_WINNER);
    sequencer->Update(0.25f);  // 2.0 s: the end
    EXPECT_EQ(sequencer->GetState(), cSequencer::STATE_IDLE);
    EXPECT_EQ(sequencer->GetCurrentStep(), 0);
    EXPECT_EQ(sequencer->GetTotalTime(), 0.0f);
    // The camera reset took the default mode before the script's mode 3.
    EXPECT_EQ(camera->GetMode(), 3);
    EXPECT_EQ(camera->GetPreviousMode(), 1);
    // The winner goes out twice, at the third step and again at the end of the script.
    EXPECT_EQ(gWinnersSent, (std::vector<int32_t>{0, 0}));
}

TEST_F(Sequencer, AWinnerMoviePlayingHoldsTheSecondStepAndEachColourHasItsMovieAndSound) {
    Movie("gameshow/JT_Green.bik");
    Movie("kxr_scoreboard_1.bik");
    Ai().GetMiniGameManager()->SetHamstroBallWinner(2);
    sequencer->Start(cSequencer::SCRIPT_RANDOMIZER_WINNER);
    // Ten seconds are far more than the timed waits, yet the step holds: while the movie plays,
    // the clock is not asked.
    sequencer->Update(5.0f);
    sequencer->Update(5.0f);
    EXPECT_EQ(sequencer->GetCurrentStep(), 1);
    const int32_t winner = sequencer->GetWinnerMovie();
    ASSERT_NE(winner, -1);
    EXPECT_FALSE(Movies().GetPlayer(winner)->IsLooping());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"MinigamePlayerRandomizerGreen"}));
    PlayMoviesOut();
    EXPECT_EQ(Movies().GetMovieState(winner), cBackendMovieManager::STATE_FINISHED);
    sequencer->Update(5.0f);  // the movie's end, not the clock, moves it on
    EXPECT_EQ(sequencer->GetCurrentStep(), 2);
    // The one movie left is the scoreboard loop. The winner's was stopped before the loop started,
    // which is how the loop could get the same slot, so the old id now names the loop.
    EXPECT_EQ(Movies().GetActiveCount(), 1) << "the winner's movie stopped";
    // The loop restarted as no scoreboard played, in the slot the winner's movie left.
    EXPECT_EQ(av->GetScoreboardMovie(), winner);
    EXPECT_EQ(Movies().GetMovieState(av->GetScoreboardMovie()), cBackendMovieManager::STATE_PLAYING);
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
}

TEST_F(Sequencer, TheScoreboardLoopStartsOnceAndStoppingItTwiceAnswersZeroThenMinusOne) {
    struct tCase {
        bool mFilePresent;
        int32_t mFirstStop;
    } cases[] = {{false, -1}, {true, 0}};  // the file is made for the second
    for (const tCase& c : cases) {
        if (c.mFilePresent) Movie("kxr_scoreboard_1.bik");
        av->StartScoreboardMovie();
        const int32_t movie = av->GetScoreboardMovie();
        EXPECT_EQ(movie != cBackendMovieManager::NO_MOVIE, c.mFilePresent);
        // A second start finds the loop already running and keeps it; a new one would leave the
        // first playing with nobody holding its id.
        av->StartScoreboardMovie();
        EXPECT_EQ(av->GetScoreboardMovie(), movie) << "one loop at a time";
        if (c.mFilePresent) {
            EXPECT_EQ(Movies().GetMovieState(movie), cBackendMovieManager::STATE_PLAYING);
            EXPECT_TRUE(Movies().GetPlayer(movie)->IsLooping());
        }
        // 0 says that a loop was stopped, -1 that there was none. After the first stop the id is
        // forgotten, so the second gives -1 in both rounds.
        EXPECT_EQ(av->StopScoreboardMovie(), c.mFirstStop) << "present " << c.mFilePresent;
        EXPECT_EQ(av->StopScoreboardMovie(), -1);
        if (c.mFilePresent) EXPECT_EQ(Movies().GetMovieState(movie), cBackendMovieManager::STATE_STOPPED);
        testsupport::cAssertRecorder::Take();  // a missing file's
    }
}

TEST_F(Sequencer, OnAClientTheWinnerIsNotBroadcast) {
    SetOnlineSessionState(false, nullptr);
    sequencer->Start(cSequencer::SCRIPT_RANDOMIZER_WINNER);
    // The first update passes the two opening steps, the second the wait of one second, and the
    // last two the wait of two seconds, so the script has ended by then.
    for (int32_t i = 0; i < 4; ++i) sequencer->Update(1.0f);
    // The host state is put back before the checks, so that a failing one cannot leave it changed
    // for later tests.
    SetOnlineSessionState(true, nullptr);
    EXPECT_EQ(sequencer->GetState(), cSequencer::STATE_IDLE);
    EXPECT_TRUE(gWinnersSent.empty());
}

TEST_F(Sequencer, TheCountdownPlaysItsMovieThenTurnsTheCameraAndWaitsTwiceHalfASecond) {
    Movie("gameshow/CountDownGo.bik");
    Movie("kxr_scoreboard_1.bik");
    // Started by hand, since the countdown is expected to stop a running loop and bring it back at
    // its end.
    av->SetScoreboardMovie(av->StartMovieTexture("kxr_scoreboard_1.bik", "Bink_1", true));
    sequencer->Start(cSequencer::SCRIPT_JUMBOTRON_COUNTDOWN);
    sequencer->Update(0.1f);
    EXPECT_EQ(av->GetScoreboardMovie(), -1);  // stopped for the countdown
    EXPECT_EQ(Movies().GetActiveCount(), 1) << "only the countdown plays";
    ASSERT_NE(sequencer->GetCountdownMovie(), -1);
    EXPECT_FALSE(Movies().GetPlayer(sequencer->GetCountdownMovie())->IsLooping());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Jumbotron321"}));
    ASSERT_EQ(Manager().GetSequenceCount(), 1);
    EXPECT_STREQ(Manager().GetSequenceName(0), "minigame_transition_2");
    EXPECT_EQ(Manager().GetCameraMode(), 4);
    EXPECT_EQ(sequencer->GetCurrentStep(), 1);

    // The turn of the camera waits for the movie to end, so the movie is played out before the
    // next update.
    PlayMoviesOut();
    sequencer->Update(0.1f);
    EXPECT_EQ(camera->GetMode(), 9);
    EXPECT_FLOAT_EQ(camera->GetHeading(), 9.38f);
    EXPECT_FLOAT_EQ(camera->GetPitch(), 0.43f);
    EXPECT_TRUE(Manager().IsSnapPending());

    // The wait is timed from the camera's turn: the 0.1 s of that update is not included, or this
    // 0.45 would already pass the half second. The next 0.05 completes it and the reset follows.
    sequencer->Update(0.45f);
    EXPECT_TRUE(mServices.mReset.empty());
    sequencer->Update(0.05f);
    EXPECT_EQ(mServices.mReset, (std::vector<int32_t>{5}));
    // The second half second ends the script, and the scoreboard loop comes back.
    sequencer->Update(0.5f);
    EXPECT_EQ(sequencer->GetState(), cSequencer::STATE_IDLE);
    ASSERT_NE(av->GetScoreboardMovie(), -1);
    EXPECT_EQ(Movies().GetMovieState(av->GetScoreboardMovie()), cBackendMovieManager::STATE_PLAYING);
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
}

TEST_F(Sequencer, AStartWhileAScriptRunsBeginsAgainAndInitGoesIdleLeavingMoviesPlaying) {
    Movie("gameshow/JT_Red.bik");
    Movie("gameshow/CountDownGo.bik");
    Movie("kxr_scoreboard_1.bik");
    sequencer->Start(cSequencer::SCRIPT_RANDOMIZER_WINNER);
    sequencer->Update(0.1f);
    const int32_t winnerMovie = sequencer->GetWinnerMovie();
    // Starting over drops the step and the timer of the script that was running, but does not stop
    // its movie, as the check on winnerMovie shows.
    sequencer->Start(cSequencer::SCRIPT_JUMBOTRON_COUNTDOWN);
    EXPECT_EQ(sequencer->GetCurrentStep(), 0);
    EXPECT_EQ(sequencer->GetStepTimer(), 0.0f);
    sequencer->Update(0.1f);
    EXPECT_EQ(sequencer->GetCurrentStep(), 1);
    EXPECT_EQ(Movies().GetMovieState(winnerMovie), cBackendMovieManager::STATE_PLAYING);
    // Init stops the script and not the pictures: the countdown's movie plays on although no step
    // is waiting for it any more.
    av->Init();
    EXPECT_EQ(sequencer->GetState(), cSequencer::STATE_IDLE);
    EXPECT_EQ(Movies().GetMovieState(sequencer->GetCountdownMovie()), cBackendMovieManager::STATE_PLAYING);
}

}  // namespace
