// The game-show event HUD over the sample's tank layout and a scripted world: the start held until
// every machine is there, the countdown before play, the clock and its announcer cues, the rows and
// their rank moves, the AV events of the minigame, the pause and the hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/gameshowscreens.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/screen/custom/gs/fegscommon.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"
#include "source/common/fe/tests/samplelayouts.h"
#include "library/frontendlib/common/widget/fetext.h"

namespace {

class cHudMiniGame : public cMiniGameInterface {
public:
    explicit cHudMiniGame(int32_t type) : cMiniGameInterface(nullptr, type, 5) { mState = STATE_BEGUN; }
    uint32_t GetSplashScreen() const override { return HashName("GSTank"); }
    int32_t GetTitleStringId() const override { return 0; }
    // Counting the calls, and not just switching the state, lets a test tell a start made once
    // from one made twice.
    void StartPlay() override {
        ++mPlays;
        mState = STATE_RUNNING;
    }
    void PrepareIntro() override { ++mPrepares; }
    bool IsReadyForIntro() const override { return mReady; }
    void Setup() override {}
    void Cleanup() override {}
    void UpdateIntro() override {}
    void UpdatePlay() override {}
    void Render(int32_t) override {}
    // Scores are given in player order, from player 0 up. RankScores then derives the ranking from
    // them, so a test never writes an order by hand. A shorter list leaves the later scores as
    // they were, and a list must not be longer than mScores.
    void Rank(std::initializer_list<int32_t> scores) {
        int32_t i = 0;
        for (int32_t score : scores) mScores[i++] = score;
        RankScores(mScores, mRanking);
    }
    int32_t mPlays = 0;
    int32_t mPrepares = 0;
    bool mReady = false;
};

// Records what the HUD asks, one line a call.
class cHudWorld : public cFEGSWorld {
public:
    cMiniGameInterface* GetLevelMiniGame() override { return mMiniGame; }
    bool IsGameShowFlow() override { return true; }
    int32_t GetGameShowEventIndex() override { return 1; }
    int32_t GetGameShowEventCount() override { return 4; }
    void AddPendingSync() override { Note("pending +1"); }
    void RemovePendingSync() override { Note("pending -1"); }
    void PlaySound(const char* name) override { Note(std::string("sound ") + name); }
    // Calls that leave no line, such as this one, CancelSyncPoint and the AV listener pair, stay
    // invisible to the tests that compare the whole call list.
    bool GoToScreen(uint32_t) override { return true; }
    // Keeps the callback and does not run it, so the HUD stays held until the test completes the
    // sync point itself. A later broadcast replaces the stored pair, which is what lets a test
    // open the screen several times.
    bool BroadcastSyncPoint(int32_t syncPoint, tSyncCallback callback, void* context) override {
        Note("sync point " + std::to_string(syncPoint));
        mCallback = callback;
        mContext = context;
        return true;
    }
    void CancelSyncPoint(int32_t) override {}
    bool ShowDialog(uint32_t key, cFEEventHandler*) override {
        Note(key == fedialogkeys::HASH_DLG_GS_PAUSE ? "dialog pause" : "dialog other");
        return true;
    }
    void AddAVListener(cAVListener*) override {}
    void RemoveAVListener(cAVListener*) override {}
    void PostAVEvent(int32_t id) override { Note("av " + std::to_string(id)); }
    void NotifyMiniGameReady() override { Note("ready"); }
    bool IsMissionMatch() override { return mMission; }
    // Builds one line from the event and its variables in the order given, for example "post
    // MinigameGameStart minigameGameType=7". The order of the variables is therefore part of what
    // the tests check.
    void PostAudio(const char* name, const tGSAudioVariable* variables, int32_t count) override {
        std::string line = std::string("post ") + name;
        for (int32_t i = 0; i < count; ++i) line += " " + std::string(variables[i].mName) + "=" + std::to_string(variables[i].mValue);
        Note(line);
    }
    void SetGlobalAudioParam(const char*, float) override {}
    void SetControllerState(uint32_t state) override { Note("controller " + std::to_string(state)); }
    void SetCameraPlayMode(int32_t type) override { Note("camera play " + std::to_string(type)); }
    void SetCameraResultsMode() override { Note("camera results"); }
    void PlayMiniGameStart() override { Note("minigame start"); }
    // The target arrives as a hash, so it is compared with the names the tests expect. A different
    // target is logged as "other", which makes a wrong destination fail the count.
    bool RequestNavigation(cFEScreen*, uint32_t target, int32_t a, int32_t b) override {
        Note(std::string("navigate ") +
             (target == HashName("IGPause")              ? "IGPause"
              : target == HashName("CinematicHud")       ? "CinematicHud"
              : target == HashName("GSChallengeResults") ? "GSChallengeResults"
                                                         : "other") +
             " " + std::to_string(a) + " " + std::to_string(b));
        return true;
    }
    // A hash outside these four names leaves no line, so a wrong mission event shows up as a
    // missing one.
    void SendEventToMissions(uint32_t hash) override {
        for (const char* name : {"KxrDone_Place_0", "KxrDone_Place_1", "KxrDone_Place_2", "KxrDone_Place_3"})
            if (hash == HashName(name)) Note(std::string("mission ") + name);
    }
    int32_t GetGameShowRank(int32_t) override { return mRank; }
    void BroadcastNegotiation(int32_t player) override { Note("negotiate " + std::to_string(player)); }

    void Note(const std::string& line) { mCalls.push_back(line); }
    // Matches the whole line, variables included. CountPrefix is for an event whose variables
    // don't matter or must not appear at all.
    int32_t Count(const std::string& line) const {
        int32_t count = 0;
        for (const std::string& call : mCalls) count += call == line;
        return count;
    }
    int32_t CountPrefix(const std::string& prefix) const {
        int32_t count = 0;
        for (const std::string& call : mCalls) count += call.compare(0, prefix.size(), prefix) == 0;
        return count;
    }

    std::vector<std::string> mCalls;
    cMiniGameInterface* mMiniGame = nullptr;
    bool mMission = false;
    int32_t mRank = 0;
    tSyncCallback mCallback = nullptr;
    void* mContext = nullptr;
};

tFEEventRecord Named(const char* name) {
    tFEEventRecord event;
    event.mNameHash = HashName(name);
    return event;
}

// Puts the player in value 0 and the amount in value 1, the layout the HUD's points and lead
// events are tested with. Events without an amount pass 0.
tAVEventData AVEvent(int32_t id, int32_t player, int32_t value) {
    tAVEventData event(id);
    event.mValues[0] = player;
    event.mValues[1] = value;
    return event;
}

// Opens the real screen from the sample layout, with the world and the minigame replaced by the
// recorders above. Both are members, so they outlive the screens opened in a test, and a test that
// loops over cases has to reset what the previous case changed.
class FEGSCommonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the layout can't be installed the test body is skipped, but TearDown still runs. It
        // copes, because mScreen and mManager are still null then.
        ASSERT_TRUE(samplelayouts::Install({"gstank.txt"}));
        cFEGSWorld::Set(&mWorld);
        mWorld.mMiniGame = &mGame;
        mManager = new cFEScreenManager(0);
    }
    void TearDown() override {
        // The screen goes first, while its manager, the world and the layout are still there for
        // whatever it does on unloading.
        Close();
        delete mManager;
        cFEGSWorld::Set(nullptr);
        samplelayouts::Remove();
    }
    // Uses EXPECT and a null return because ASSERT can't be used in a function that returns a
    // value. Callers check the result with ASSERT_NE before going on.
    cFEGSCommon* Open() {
        mScreen = mManager->CreateScreen("gstank.txt");
        EXPECT_NE(mScreen, nullptr);
        if (mScreen == nullptr) return nullptr;
        EXPECT_EQ(mScreen->GetScreenId(), 92);
        mManager->AddScreen(mScreen, nullptr);
        return static_cast<cFEGSCommon*>(mScreen->GetCustomScreen());
    }
    // Clearing mScreen makes a second call harmless. Tests that close the screen themselves rely
    // on this, since TearDown closes it again.
    void Close() {
        if (mScreen != nullptr) mManager->UnloadScreen(mScreen);
        mScreen = nullptr;
    }
    // Through the sync point, AV event 53 and the countdown into play.
    void Start(cFEGSCommon* hud) {
        // Needs a HUD that was held on opening, otherwise there is no callback to run. The order
        // matters: the AV event brings the HUD to the prepared state, the update starts the
        // countdown once the minigame is ready, and the end of the countdown starts play.
        mWorld.mCallback(cFEGSCommon::SYNC_POINT, mWorld.mContext);
        tAVEvent prepare(cFEGSCommon::AV_EVENT_PREPARE);
        hud->OnAVEvent(&prepare);
        mGame.mReady = true;
        hud->Update();
        hud->HandleEvent(Named("EndCountdown"), 0);
    }
    // A missing widget reads as empty text, so a comparison fails with a message instead of
    // crashing. The cast is unchecked: pass text widgets only.
    const char* Text(const cFEWidget* widget) const {
        return widget != nullptr ? static_cast<const cFEText*>(widget)->GetText() : "";
    }
    static bool Shown(const cFEWidget* widget) { return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE); }

    cHudWorld mWorld;
    // Type 7 comes back in the expected lines as "camera play 7" and "minigameGameType=7".
    cHudMiniGame mGame{7};
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
};

}  // namespace

TEST_F(FEGSCommonTest, TheStartWaitsForEveryMachineAndPlayStartsOnlyAfterTheCountdown) {
    cFEGSCommon* hud = Open();
    ASSERT_NE(hud, nullptr);
    // The whole list is compared, so the order counts too: the controller state and the pending
    // sync come before the broadcast.
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"controller 4", "pending +1", "sync point 8",
                                                       "sound MinigameHudEnter"}));
    ASSERT_NE(mWorld.mCallback, nullptr);
    mWorld.mCalls.clear();
    mWorld.mCallback(cFEGSCommon::SYNC_POINT, mWorld.mContext);
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"pending -1", "ready", "av 53"}));
    // A second completion of the same sync point changes nothing.
    mWorld.mCallback(cFEGSCommon::SYNC_POINT, mWorld.mContext);
    // The calls were not cleared in between, so a count of 1 covers both completions.
    EXPECT_EQ(mWorld.Count("pending -1"), 1);

    // The world only records "av 53" and delivers nothing, so the test has to hand the event to
    // the HUD.
    tAVEvent prepare(cFEGSCommon::AV_EVENT_PREPARE);
    hud->OnAVEvent(&prepare);
    EXPECT_EQ(hud->GetState(), cFEGSCommon::STATE_PREPARED);
    EXPECT_EQ(mGame.mPrepares, 1);
    // Not ready to count down: the HUD waits.
    EXPECT_TRUE(hud->Update());
    EXPECT_EQ(hud->GetState(), cFEGSCommon::STATE_PREPARED);
    mGame.mReady = true;
    EXPECT_TRUE(hud->Update());
    EXPECT_EQ(hud->GetState(), cFEGSCommon::STATE_COUNTDOWN);
    EXPECT_EQ(mWorld.Count("camera play 7"), 1);
    EXPECT_EQ(mGame.mPlays, 0);
    // Further updates must not start play by themselves; the EndCountdown event does that.
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(hud->Update());
    EXPECT_EQ(mGame.mPlays, 0);
    mWorld.mCalls.clear();
    EXPECT_TRUE(hud->HandleEvent(Named("EndCountdown"), 0));
    EXPECT_EQ(mGame.mPlays, 1);
    EXPECT_EQ(hud->GetState(), cFEGSCommon::STATE_IDLE);
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"controller 1", "minigame start",
                                                       "post MinigameGameStart minigameGameType=7"}));
}

TEST_F(FEGSCommonTest, InsideAMissionAnEventUnderWayIsNotHeldAgain) {
    struct tCase {
        const char* mWhat;
        bool mMission;
        int32_t mState;
        bool mHeld;
    };
    // Outside a mission the start is held in both states tried. Inside one it is held only while
    // the event has just begun, because a running or timed-up event has already had its start.
    const tCase cases[] = {
        {"show, begun", false, cMiniGameInterface::STATE_BEGUN, true},
        {"show, running", false, cMiniGameInterface::STATE_RUNNING, true},
        {"mission, begun", true, cMiniGameInterface::STATE_BEGUN, true},
        {"mission, running", true, cMiniGameInterface::STATE_RUNNING, false},
        {"mission, time up", true, cMiniGameInterface::STATE_TIME_UP, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mWorld.mCalls.clear();
        mWorld.mMission = c.mMission;
        mGame.mState = c.mState;
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(mWorld.Count("sync point 8"), c.mHeld ? 1 : 0);
        // A HUD that isn't held goes straight to controller state 1, the one a held HUD reaches
        // after the countdown.
        EXPECT_EQ(mWorld.Count("controller 1"), c.mHeld ? 0 : 1);
        Close();
    }
}

TEST_F(FEGSCommonTest, TheClockAnnouncesEachSecondOnceAndTheTenSecondsAfterTheTenth) {
    mGame.mTimeLimit = 90.0f;
    cFEGSCommon* hud = Open();
    ASSERT_NE(hud, nullptr);
    Start(hud);
    const cFEWidget* timer = mScreen->FindChild(HashName("w_timer_text"));
    struct tStep {
        float mClock;
        const char* mText;
        std::vector<std::string> mPosts;
    };
    // Time left is 90 minus the clock, rounded up: 79.5 leaves 10.5 and shows 00:11, while 80.2
    // leaves 9.8 and shows 00:10. The ten-second cue comes with second 9, not 10. The jump from 8
    // to 0 announces just 0, without catching up on the seconds between, and past the limit the
    // text stays at 00:00.
    const tStep steps[] = {
        {0.0f, "01:30", {}},
        {0.5f, "01:30", {}},
        {79.5f, "00:11", {}},
        {80.2f, "00:10", {"post MGSecondsLeft10"}},
        {80.7f, "00:10", {}},
        {81.1f, "00:09", {"post MGSecondsLeft9", "post MinigameTenSecondsLeft"}},
        {81.5f, "00:09", {}},
        {82.5f, "00:08", {"post MGSecondsLeft8"}},
        {90.0f, "00:00", {"post MGSecondsLeft0"}},
        {91.0f, "00:00", {}},
    };
    // One HUD goes through all the steps, so their order matters: 80.7 is silent because 80.2 has
    // already announced second 10.
    for (const tStep& step : steps) {
        SCOPED_TRACE(step.mClock);
        mGame.mClock = step.mClock;
        mWorld.mCalls.clear();
        EXPECT_TRUE(hud->Update());
        EXPECT_STREQ(hud->GetTimerText(), step.mText);
        EXPECT_STREQ(Text(timer), step.mText);
        // Keeps the per-second cues and the ten-second cue, so other announcements due at the same
        // clock don't disturb the comparison.
        std::vector<std::string> posts;
        for (const std::string& call : mWorld.mCalls)
            if (call.compare(0, 7, "post MG") == 0 || call == "post MinigameTenSecondsLeft") posts.push_back(call);
        EXPECT_EQ(posts, step.mPosts);
    }
}

TEST_F(FEGSCommonTest, TheFirstTimedAnnouncementIsSkippedButCountedWhenTheLeaderHasNoPoints) {
    struct tCase {
        const char* mWhat;
        std::initializer_list<int32_t> mScores;
        const char* mFirst;  // null: skipped
    };
    // The leads here are 50, 800 and 5000 points, which give ranges 1, 2 and 0. The range is
    // therefore a category and doesn't grow with the lead. The player is the index of the highest
    // score.
    const tCase cases[] = {
        {"no points", {0, 0, 0, 0}, nullptr},
        {"close lead", {0, 150, 100, 0}, "post MinigameHasLead minigameGameType=7 minigamePlayer=1 minigameScoreRange=1"},
        {"clear lead", {900, 0, 100, 0}, "post MinigameHasLead minigameGameType=7 minigamePlayer=0 minigameScoreRange=2"},
        {"far ahead", {0, 0, 0, 5000}, "post MinigameHasLead minigameGameType=7 minigamePlayer=3 minigameScoreRange=0"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The previous case left the shared minigame running with its clock at 61, so both are set
        // back before the screen opens again.
        mGame.mState = cMiniGameInterface::STATE_BEGUN;
        mGame.mClock = 0.0f;
        mGame.Rank(c.mScores);
        cFEGSCommon* hud = Open();
        ASSERT_NE(hud, nullptr);
        Start(hud);
        // Settles the rows on the ranking made before opening, and the calls are cleared
        // afterwards, so the counts below start from the timed announcements.
        hud->HandleEvent(Named("UpdateWidgetRanks"), 0);
        mWorld.mCalls.clear();
        mGame.mClock = 9.5f;  // 81 s left
        hud->Update();
        // Counted in the case without points as well. Otherwise the skipped lead announcement
        // would still be due at the next mark, in place of the lightning round.
        EXPECT_EQ(hud->GetTimedAnnouncements(), 1);
        EXPECT_EQ(mWorld.CountPrefix("post MinigameHasLead"), c.mFirst != nullptr ? 1 : 0);
        if (c.mFirst != nullptr) {
            EXPECT_EQ(mWorld.Count(c.mFirst), 1);
        }
        mGame.mClock = 61.0f;  // 29 s left: the next one, whatever the points
        hud->Update();
        EXPECT_EQ(hud->GetTimedAnnouncements(), 2);
        EXPECT_EQ(mWorld.CountPrefix("post MinigameLightningRound"), 1);
        Close();
    }
}

TEST_F(FEGSCommonTest, RowsShowTheNewOrderOnlyAfterTheRankMoveEnds) {
    mGame.Rank({10, 0, 0, 0});
    cFEGSCommon* hud = Open();
    ASSERT_NE(hud, nullptr);
    Start(hud);
    hud->HandleEvent(Named("UpdateWidgetRanks"), 0);
    EXPECT_EQ(hud->GetRow(0).mShownScore, 10);
    EXPECT_TRUE(Shown(hud->GetRow(0).mHighlight));
    EXPECT_STREQ(Text(hud->GetRow(0).mScore), "10");
    // Player 2 overtakes: the move starts and the rows keep their scores until it ends.
    mGame.Rank({10, 0, 40, 0});
    hud->Update();
    EXPECT_TRUE(hud->IsRankAnimationRunning());
    // The shown player follows the new order as soon as the move starts, while the row's score
    // waits for the move to end.
    EXPECT_EQ(hud->GetShownPlayer(0), 2);
    EXPECT_EQ(hud->GetRow(0).mShownScore, 10);
    // A second change during the move restarts it from the newer order.
    mGame.Rank({10, 0, 40, 50});
    hud->Update();
    EXPECT_TRUE(hud->IsRankAnimationRunning());
    EXPECT_EQ(hud->GetShownPlayer(0), 3);
    EXPECT_EQ(hud->GetRow(0).mShownScore, 10);
    // Ends the move. Scores 10, 0, 40, 50 give the order 3, 2, 0, 1, so the rows read 50, 40, 10,
    // 0. The highlight follows player 0 down to row 2, and row 0 takes the colour of player 3.
    hud->HandleEvent(Named("UpdateWidgetRanks"), 0);
    EXPECT_FALSE(hud->IsRankAnimationRunning());
    EXPECT_EQ(hud->GetRow(0).mShownScore, 50);
    EXPECT_STREQ(Text(hud->GetRow(1).mScore), "40");
    EXPECT_FALSE(Shown(hud->GetRow(0).mHighlight));
    EXPECT_TRUE(Shown(hud->GetRow(2).mHighlight));
    EXPECT_TRUE(Shown(hud->GetRow(0).mColours[3]));
    EXPECT_FALSE(Shown(hud->GetRow(0).mColours[0]));
}

TEST_F(FEGSCommonTest, TheMinigamesAVEventsAreTakenOnlyForPlayersOfTheFourRows) {
    cFEGSCommon* hud = Open();
    ASSERT_NE(hud, nullptr);
    Start(hud);
    struct tCase {
        const char* mWhat;
        int32_t mId, mPlayer, mValue;
        float mClock;
        bool mMission;
        std::vector<std::string> mCalls;
        int32_t mPoints;
    };
    // The cases share one HUD, so the 120 points of the first must survive the rest. The
    // negotiation inside a mission comes last because it changes the HUD's state, which is checked
    // after the loop.
    const tCase cases[] = {
        {"the local player's points", 56, 0, 120, 30.0f, false, {"post MinigamePointGainHud"}, 120},
        {"another player's points", 56, 1, 300, 30.0f, false, {}, 120},
        {"a player past the rows", 56, 9, 300, 30.0f, false, {}, 120},
        {"a negative player", 56, -1, 300, 30.0f, false, {}, 120},
        {"a lead change mid-event", 57, 0, 0, 30.0f, false, {"post MinigameTakesLead minigameGameType=7 minigamePlayer=0"}, 120},
        {"a lead change in the last ten seconds", 57, 0, 0, 80.0f, false, {}, 120},
        {"a lead change too early", 57, 0, 0, -20.0f, false, {}, 120},
        {"the negotiation outside a mission", 4, 0, 0, 30.0f, false, {}, 120},
        {"the negotiation inside a mission", 4, 0, 0, 30.0f, true, {"negotiate 0"}, 120},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // No update runs before the event, so the lead change has to be judged by the minigame's
        // clock at that moment.
        mGame.mClock = c.mClock;
        mWorld.mMission = c.mMission;
        mWorld.mCalls.clear();
        const tAVEventData event = AVEvent(c.mId, c.mPlayer, c.mValue);
        hud->OnAVEvent(&event);
        EXPECT_EQ(mWorld.mCalls, c.mCalls);
        EXPECT_EQ(hud->GetPoints(), c.mPoints);
    }
    EXPECT_EQ(hud->GetState(), cFEGSCommon::STATE_NEGOTIATING);
    EXPECT_STREQ(Text(mScreen->FindChild(HashName("total_points"))), "120");
}

TEST_F(FEGSCommonTest, ThePauseAndTheHandOverGoWhereTheMissionFlagSays) {
    struct tCase {
        const char* mWhat;
        bool mMission;
        int32_t mRank;
        const char* mPause;
        const char* mFinish;
    };
    // The rank counts from 0, so rank 1 reports Place_1, and a rank of 7 is limited to the last
    // place, 3.
    const tCase cases[] = {
        {"show", false, 0, "dialog pause", "navigate GSChallengeResults 4 0"},
        {"mission, second", true, 1, "navigate IGPause 1 6", "mission KxrDone_Place_1"},
        {"mission, a rank past the four", true, 7, "navigate IGPause 1 6", "mission KxrDone_Place_3"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mWorld.mMission = false;
        mGame.mState = cMiniGameInterface::STATE_BEGUN;
        cFEGSCommon* hud = Open();
        ASSERT_NE(hud, nullptr);
        // Before play starts there is nothing to pause.
        EXPECT_FALSE(hud->HandleInput(cFEGSCommon::INPUT_START, 0));
        Start(hud);
        // The flag changes after the screen has opened and play has started, so the pause and the
        // hand-over must ask for its current value and not keep the one from opening.
        mWorld.mMission = c.mMission;
        mWorld.mRank = c.mRank;
        mWorld.mCalls.clear();
        // An input other than start is left unhandled, even during play.
        EXPECT_FALSE(hud->HandleInput(18, 0));
        EXPECT_TRUE(hud->HandleInput(cFEGSCommon::INPUT_START, 0));
        EXPECT_EQ(mWorld.Count(c.mPause), 1);
        // Time up, the result message ends and the results are ready: the hand-over.
        mGame.mState = cMiniGameInterface::STATE_FINISHED;
        mGame.mResultsLocked = 1;
        const tAVEventData timeUp = AVEvent(cFEGSCommon::AV_EVENT_TIME_UP, 0, 0);
        hud->OnAVEvent(&timeUp);
        // The test never moves the clock, so the zero comes from the time-up event and not from
        // the time left.
        EXPECT_STREQ(hud->GetTimerText(), "00:00");
        EXPECT_TRUE(hud->HandleEvent(Named("ResultMessageEnd"), 0));
        // False here, where updates during play return true: the HUD has handed over and is done.
        EXPECT_FALSE(hud->Update());
        EXPECT_EQ(mWorld.Count(c.mFinish), 1);
        EXPECT_EQ(mWorld.Count("camera results"), 1);
        Close();
    }
}

namespace {
// UpdateGameShowScreens gets by with a manager that has just OnMiniGameIntro, so a plain counter
// is enough.
struct tIntroCounter {
    int32_t mIntros = 0;
    void OnMiniGameIntro() { ++mIntros; }
};
}  // namespace

TEST_F(FEGSCommonTest, WhileTheDisplayIsOpenTheMinigamesStartIsItsOwn) {
    // Ready from the start, so readiness can't be the reason why nothing starts while the display
    // is open.
    mGame.mReady = true;
    tIntroCounter manager;
    ASSERT_NE(Open(), nullptr);
    // With the display open, neither the intro nor play may start from here: play belongs to the
    // end of the HUD's countdown, and a start here would come before it.
    UpdateGameShowScreens(manager, mGame);
    EXPECT_EQ(manager.mIntros, 0);
    EXPECT_EQ(mGame.mPlays, 0);
    // Without a display the started minigame still plays.
    Close();
    // The same call with the screen gone now does both, the intro and the start of play, once
    // each.
    UpdateGameShowScreens(manager, mGame);
    EXPECT_EQ(manager.mIntros, 1);
    EXPECT_EQ(mGame.mPlays, 1);
}
