// The minigame manager and the shared minigame flow in a started game scene with nothing faked but a
// recording minigame: the lookups and categories, the start and join rules, the game show's draw, the
// pending syncs and their time-out, the ready bits, the ranking and lead, the host's clock with its
// beep, the points batched for the network, the join state, the hit hook and two machines that agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/minigamemanager/tests/recordingminigame.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/levelnames.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/flow/flow.h"
#include "source/common/storage/gamedata.h"

namespace {

using minigametest::cRecordingMiniGame;

// Filled by RecordAssert and read by index in the tests. It is a global because the handler is a
// plain function with nowhere else to write.
std::vector<std::string> gAsserts;
void RecordAssert(const char* expression, const char*, int) { gAsserts.push_back(expression); }

// While one of these is in scope, a failed assertion in the game code is noted as its expression
// text and the code runs on, so a test can check both the text and what happened afterwards.
// Construction empties gAsserts, so the list holds only what was raised since the latest recorder
// was made.
class cAssertRecorder {
public:
    cAssertRecorder() : mSaved(gAssertHandler) {
        gAsserts.clear();
        gAssertHandler = RecordAssert;
    }
    ~cAssertRecorder() { gAssertHandler = mSaved; }

private:
    tAssertHook mSaved;
};

// The members build the world before the constructor body runs, so the game data is created after
// the world. On the way out the destructor body runs first, then mRecording goes, then mWorld,
// because members are destroyed in reverse order of declaration. Keep mRecording declared after
// mWorld.
class MinigameFlow : public ::testing::Test {
protected:
    MinigameFlow() {
        // Has to be read before Create, since afterwards the instance exists either way. It
        // decides whether the destructor destroys the game data or leaves it to whoever made it
        // earlier.
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    }
    ~MinigameFlow() override {
        // The manager is given raw pointers to recordings, so all types are set back to null here,
        // while the manager still exists and before mRecording is destroyed.
        for (int32_t type = 0; type < cMiniGameManager::NUM_MINIGAME_TYPES; ++type) mMiniGames->SetMiniGame(type, nullptr);
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    // The recording minigame stands in for the type and starts playing.
    cRecordingMiniGame& Playing(int32_t type) {
        // The returned reference lasts until the next call of Playing, which replaces the object
        // that mRecording owns.
        mRecording = std::make_unique<cRecordingMiniGame>(&mWorld.Scene(), type, 1);
        // The order matters: the recording must be in place before StartMiniGame, which brings it
        // to STATE_BEGUN, and StartPlay then takes it to STATE_RUNNING. The manager ignores a
        // start while another minigame is current, so a test that calls Playing twice needs an
        // OnLevelReset in between.
        mMiniGames->SetMiniGame(type, mRecording.get());
        mMiniGames->StartMiniGame(type);
        mRecording->StartPlay();
        return *mRecording;
    }
    // The record lives in the game data singleton rather than in the world, so it can hold rows
    // from earlier use. Tests that depend on its contents call ClearEvents first.
    static cGameModeGameShow& GameShow() { return *cGameData::Instance()->GetGameModeManager()->GetGameModeGameShow(); }

    // Declared ahead of mWorld so that its initialiser runs first and captures the controller
    // state as it was before the world was built. The destructor puts that value back.
    uint32_t mControllerState = cController::GetState();
    bool mOwnGameData = false;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    std::unique_ptr<cRecordingMiniGame> mRecording;
};

TEST_F(MinigameFlow, TypesLevelsAndCategoriesFollowTheTable) {
    struct tCase {
        int32_t mType;
        int32_t mLevel;
        int32_t mCategory;
        bool mInGameShow;
    };
    // Each row gives type, level, category and game show membership. Category does not decide
    // membership: types 5 and 8 are both in category 5, yet only 5 belongs to the game show. Type
    // 11, which stands for no minigame, and the invalid -1 both fall back to level 83 and category
    // 5.
    const tCase cases[] = {{0, 20, 1, true},  {1, 9, 3, true},   {2, 11, 1, true},  {3, 19, 0, true},
                           {4, 10, 2, true},  {5, 7, 5, true},   {6, 8, 1, true},   {7, 23, 0, true},
                           {8, 22, 5, false}, {9, 13, 2, true},  {10, 21, 2, true}, {11, 83, 5, false},
                           {-1, 83, 5, false}};
    for (const tCase& c : cases) {
        EXPECT_EQ(cMiniGameManager::GetMiniGameLevel(c.mType), c.mLevel) << c.mType;
        EXPECT_EQ(cMiniGameManager::GetMiniGameCategory(c.mType), c.mCategory) << c.mType;
        EXPECT_EQ(cMiniGameManager::IsGameShowMiniGame(c.mType), c.mInGameShow) << c.mType;
        // The reverse lookups are limited to the real types 0 to 10. Rows 11 and -1 share level
        // 83, so that level could not lead back to both of them.
        if (c.mType >= 0 && c.mType <= 10) {
            EXPECT_EQ(cMiniGameManager::FindMiniGameOfLevel(c.mLevel), c.mType);
            EXPECT_EQ(mMiniGames->GetMiniGameByType(c.mType)->GetType(), c.mType);
            EXPECT_EQ(mMiniGames->GetMiniGameByType(c.mType)->GetCategory(), c.mCategory);
        }
    }
    // Counted from the table above: category 0 has types 3 and 7, category 1 has 0, 2 and 6,
    // category 2 has 4, 9 and 10, category 3 has only 1, category 4 is empty and category 5 has 5
    // and 8. Type 11 is not counted although its lookup also answers 5.
    const int32_t counts[cMiniGameManager::NUM_CATEGORIES] = {2, 3, 3, 1, 0, 2};
    for (int32_t category = 0; category < cMiniGameManager::NUM_CATEGORIES; ++category)
        EXPECT_EQ(mMiniGames->GetCategoryCount(category), counts[category]) << category;
    // The arena stands for the level chosen in it.
    cMinigamesAssetManager& arena = *mWorld.Scene().GetMinigamesAssetManager();
    arena.SetChosenArenaLevel(LEVEL_MADHATTER);
    EXPECT_EQ(mMiniGames->GetMiniGameForLevel(LEVEL_ARENA_MINIGAMES), 4);
    arena.SetChosenArenaLevel(LEVEL_NONE);
    EXPECT_EQ(mMiniGames->GetMiniGameForLevel(LEVEL_ARENA_MINIGAMES), 11);
    // The least forms carry their splash screens and titles.
    EXPECT_EQ(mMiniGames->GetMiniGameByType(5)->GetSplashScreen(), HashName("GSBikeTutorial"));
    EXPECT_EQ(mMiniGames->GetMiniGameByType(5)->GetIntroMovieName(), std::string("gsintro_three.bik"));
    EXPECT_EQ(mMiniGames->GetMiniGameByType(7)->GetTitleStringId(), 13048);
}

TEST_F(MinigameFlow, TheBaseStopGoesIdleAndHasTheZombieListsRebuiltOnTheNextFrame) {
    cZombieManager* zombies = mWorld.Scene().GetZombieManager();
    ASSERT_NE(zombies, nullptr);
    cRecordingMiniGame& game = Playing(7);
    ASSERT_EQ(game.GetState(), cMiniGameInterface::STATE_RUNNING);
    // Without this check the pending refresh seen after Stop could be one left over from the start
    // of the minigame.
    ASSERT_FALSE(zombies->IsRefreshPending());
    game.Stop();
    EXPECT_EQ(game.GetState(), cMiniGameInterface::STATE_IDLE);
    EXPECT_TRUE(zombies->IsRefreshPending());
    // Stop only marks the refresh as pending; the zombie manager's next Update carries it out and
    // clears the mark.
    zombies->Update(1.0f / 30.0f);
    EXPECT_FALSE(zombies->IsRefreshPending());
    // The base defaults every arena minigame starts from.
    cMiniGameInterface& base = game;
    // The qualified name switches off virtual dispatch, so this reads the base class's own movie
    // name even if the recording minigame overrides it.
    EXPECT_STREQ(base.cMiniGameInterface::GetIntroMovieName(), "gsintro_one.bik");
    EXPECT_FLOAT_EQ(base.GetBehaviourTuning(), 1.0f);
}

TEST_F(MinigameFlow, OneMinigameStartsAtATimeAndTheLevelResetEndsIt) {
    mMiniGames->StartMiniGame(7);
    ASSERT_EQ(mMiniGames->GetCurrentMiniGame(), 7);
    EXPECT_EQ(mMiniGames->GetMiniGameByType(7)->GetState(), cMiniGameInterface::STATE_BEGUN);
    // A start while type 7 is current is dropped without a trace: 7 stays current and 3 is never
    // begun. Nothing is queued either, as 3 has to be started again after the reset.
    mMiniGames->StartMiniGame(3);
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 7);
    EXPECT_EQ(mMiniGames->GetMiniGameByType(3)->GetState(), cMiniGameInterface::STATE_IDLE);
    mMiniGames->OnLevelReset();
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 11);
    EXPECT_EQ(mMiniGames->GetMiniGameByType(7)->GetState(), cMiniGameInterface::STATE_IDLE);
    mMiniGames->StartMiniGame(3);
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 3);
    EXPECT_EQ(mMiniGames->GetMiniGameByType(3)->GetState(), cMiniGameInterface::STATE_BEGUN);
    // Clears the current minigame before the invalid types are tried. Otherwise the starts below
    // would be refused for being second, not for their type.
    mMiniGames->OnLevelReset();
    // 11 is the none type, 12 lies past it and -1 lies below the range. Each must leave the
    // manager with no current minigame.
    for (int32_t type : {11, 12, -1}) {
        mMiniGames->StartMiniGame(type);
        EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 11) << type;
    }
}

TEST_F(MinigameFlow, OnlyTheBikeTutorialCanBeJoinedAndAnotherJoinIsRefused) {
    cAssertRecorder asserts;
    cRecordingMiniGame tank(&mWorld.Scene(), 7, 0);
    cRecordingMiniGame bike(&mWorld.Scene(), 5, 5);
    mMiniGames->SetMiniGame(7, &tank);
    mMiniGames->SetMiniGame(5, &bike);
    // The refusal comes from the manager, before the minigame is asked: the recording counts no
    // JoinInProgress, and type 7 does not become current.
    mMiniGames->JoinMiniGame(7, 10.0f, nullptr);
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 11);
    EXPECT_EQ(tank.Count("JoinInProgress"), 0);
    ASSERT_EQ(gAsserts.size(), 1u);
    EXPECT_NE(gAsserts[0].find("no other mini games currently support join in progress"), std::string::npos);
    mMiniGames->JoinMiniGame(5, 10.0f, nullptr);
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 5);
    EXPECT_EQ(bike.Count("JoinInProgress"), 1);
    // A join the bike tutorial refuses (more time left than it has) leaves none current.
    mMiniGames->OnLevelReset();
    // Takes the recording out, as it accepted the join above. The refusal must come from the bike
    // tutorial the manager has itself.
    mMiniGames->SetMiniGame(5, nullptr);
    mMiniGames->JoinMiniGame(5, 1000.0f, nullptr);
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 11);
}

TEST_F(MinigameFlow, TheGameShowDrawsOnePerCategoryAndNeverThePreviousShowsPick) {
    // A fixed seed makes the forty draws the same on each run, so a failure can be repeated.
    cMiniGameManager::SeedGameShowDraw(12345);
    // Slots 0 to 3 draw from categories 0 to 3, so these lists repeat the category table. Types 5
    // and 8, in category 5, are never drawn.
    const std::vector<int32_t> members[4] = {{3, 7}, {0, 2, 6}, {4, 9, 10}, {1}};
    // 11 is no real pick, so the first show has nothing to avoid.
    int32_t previous[4] = {11, 11, 11, 11};
    for (int32_t show = 0; show < 40; ++show) {
        // Each call replaces the previous show's four events rather than adding to them, which is
        // why the count is still 4 on the fortieth pass.
        mMiniGames->ChooseGameShowMiniGames();
        const cGameModeGameShow& record = GameShow();
        ASSERT_EQ(record.mEventCount, 4);
        for (int32_t slot = 0; slot < 4; ++slot) {
            const int32_t type = record.mEventTypes[slot];
            EXPECT_NE(std::find(members[slot].begin(), members[slot].end(), type), members[slot].end()) << slot;
            // Slot 3 can only draw type 1 and has to repeat it in each show, so the rule against
            // repeats is checked only where there is a choice.
            if (members[slot].size() > 1) { EXPECT_NE(type, previous[slot]) << show << " " << slot; }
            previous[slot] = type;
        }
    }
    EXPECT_EQ(previous[3], 1);
}

TEST_F(MinigameFlow, PendingSyncsCountDownToZeroAndTimeOutAfterTwentySixSeconds) {
    mMiniGames->AddPendingSync();
    mMiniGames->AddPendingSync();
    // Two syncs are added and three removed: the extra removal must leave the count at 0 and not
    // take it to -1, where a later AddPendingSync would bring it only to 0.
    for (int32_t i = 0; i < 3; ++i) mMiniGames->RemovePendingSync();
    EXPECT_EQ(mMiniGames->GetPendingSyncs(), 0);
    EXPECT_EQ(mMiniGames->GetPendingSyncTime(), 0.0f);

    // Init sets the wait to -1, so 25 updates of one second bring it to 24 with the sync still
    // pending. The 26th brings it to 25 and the sync is dropped. The time-out leaves the wait at
    // 0, not at -1.
    mMiniGames->Init();
    mMiniGames->AddPendingSync();
    for (int32_t second = 1; second <= 25; ++second) mMiniGames->Update(1.0f);
    EXPECT_EQ(mMiniGames->GetPendingSyncs(), 1) << "the wait starts at -1 after a reset";
    mMiniGames->Update(1.0f);
    EXPECT_EQ(mMiniGames->GetPendingSyncs(), 0);
    EXPECT_EQ(mMiniGames->GetPendingSyncTime(), 0.0f);
}

TEST_F(MinigameFlow, BothReadyBitsStartTheArenaOnce) {
    mMiniGames->SetReadyBits(cMiniGameManager::FE_READY_TO_GO);
    mMiniGames->Update(0.1f);
    EXPECT_EQ(mMiniGames->GetReadyBits(), cMiniGameManager::FE_READY_TO_GO) << "one bit waits for the other";
    // SetReadyBits adds to the bits already held: the front end's bit from the first call must
    // still be there for the pair to be complete. The next Update then clears both, so a further
    // Update finds nothing to start.
    mMiniGames->SetReadyBits(cMiniGameManager::AI_READY_TO_GO);
    mMiniGames->Update(0.1f);
    EXPECT_EQ(mMiniGames->GetReadyBits(), 0u);
}

TEST_F(MinigameFlow, RankingKeepsTheLowerIndexAheadOnEqualScores) {
    struct tCase {
        int32_t mScores[4];
        int32_t mRanking[4];
    };
    // mRanking lists the players from first place to last; it is not the place of each player. For
    // {5, 9, 9, 0}, players 1 and 2 tie at 9 and the lower index goes first, then player 0 with 5
    // and player 3 with 0, giving {1, 2, 0, 3}. Negative scores rank below 0 in the same way.
    const tCase cases[] = {{{5, 9, 9, 0}, {1, 2, 0, 3}},
                           {{0, 0, 0, 0}, {0, 1, 2, 3}},
                           {{1, 2, 3, 4}, {3, 2, 1, 0}},
                           {{-5, 0, -5, 7}, {3, 1, 0, 2}}};
    for (const tCase& c : cases) {
        int32_t ranking[4];
        cMiniGameInterface::RankScores(c.mScores, ranking);
        for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(ranking[p], c.mRanking[p]) << c.mScores[0] << " " << p;
    }
}

TEST_F(MinigameFlow, TheLeadIsAnnouncedOnlyForAStrictlyHigherScore) {
    cRecordingMiniGame& game = Playing(4);
    // mTotal is the player's new total, not an increment. An mLeader of 4, one past the last
    // player, means nobody leads.
    struct tStep {
        int32_t mPlayer;
        int32_t mTotal;
        int32_t mLeader;
    };
    // No lead before a score above 0; a tie does not take the lead; a higher score does.
    const tStep steps[] = {{2, 0, 4}, {2, 3, 2}, {1, 3, 2}, {1, 4, 1}, {3, 4, 1}, {0, 9, 0}};
    // Traced: player 2 at 0 leads nobody, at 3 he leads. Player 1 draws level at 3 and changes
    // nothing, then leads with 4. Player 3 draws level at 4 and changes nothing. Player 0 leads
    // with 9.
    for (const tStep& step : steps) {
        cMinigamePointsChangeBroadcastEvent points;
        points.Set(step.mPlayer, step.mTotal, 1);
        game.OnPointsChange(points);
        EXPECT_EQ(game.mLeader, step.mLeader) << step.mPlayer << " " << step.mTotal;
        EXPECT_EQ(game.GetScore(step.mPlayer), step.mTotal);
    }
    // A points record naming no player changes nothing.
    for (int32_t player : {4, -1, 1000}) {
        // The total of 99 would beat the leader's 9 if any of these records were taken, so a
        // missing range check would show in the leader or the scores.
        cMinigamePointsChangeBroadcastEvent points;
        points.Set(player, 99, 1);
        game.OnPointsChange(points);
    }
    EXPECT_EQ(game.GetScore(0), 9);
    // Reads with a player out of range are answered too: the score is 0 and the slot is 4, which
    // is no real slot. A valid player's slot is his place in the ranking, so the leading player 0
    // has slot 0.
    EXPECT_EQ(game.GetScore(4), 0);
    EXPECT_EQ(game.GetPlayerSlot(0), 0);
    EXPECT_EQ(game.GetPlayerSlot(4), 4);
}

TEST_F(MinigameFlow, TheClockDecidesMidgameTimeUpAndFinishWithTheBeepInTheLastTenSeconds) {
    cRecordingMiniGame& game = Playing(4);
    // The extra time is the gap between time up and finish: with the limit at 90 s, the finish
    // falls at 96 s.
    game.mExtraTime = 6.0f;
    // The beep counter is static, so an earlier minigame could leave it part way and shift the
    // first beep. It starts here from a known value.
    cMiniGameInterface::SetBeepCounter(0);
    cAudioManager& audio = cAudioManager::Instance();
    struct tMark {
        float mAt;
        int32_t mState;
        int32_t mMidgames;
    };
    std::vector<float> beeps;
    float midgameAt = -1.0f, timeUpAt = -1.0f, finishAt = -1.0f;
    // Frames of a 30-per-second clock, long enough for the finish.
    const float step = 1.0f / 30.0f;
    // The timer the pushables and logics ask about is the match clock itself.
    EXPECT_FALSE(game.IsTimerRunning());
    // The timer does not count as running until the first Update after StartPlay, hence one frame
    // ahead of the loop.
    mMiniGames->Update(step);
    EXPECT_TRUE(game.IsTimerRunning());
    // The bound is 3000 frames, or 100 s, which leaves room for the finish at 96 s and still ends
    // the loop if the finish never comes.
    for (int32_t frame = 0; frame < 30 * 100 && game.GetState() != cMiniGameInterface::STATE_FINISHED; ++frame) {
        // Posts would pile up across frames, so they are cleared before each update; a beep found
        // afterwards belongs to this frame.
        audio.ClearNamedPosts();
        mMiniGames->Update(step);
        // The marks start at -1 and are set only while negative, so each keeps the clock of the
        // first frame on which its call was seen.
        if (midgameAt < 0.0f && game.Count("OnMidgame") > 0) midgameAt = game.mClock;
        if (timeUpAt < 0.0f && game.Count("TimeUp") > 0) timeUpAt = game.mClock;
        if (game.GetState() == cMiniGameInterface::STATE_FINISHED) finishAt = game.mClock;
        for (int32_t i = 0; i < audio.GetNamedPostCount(); ++i)
            if (std::strcmp(audio.GetNamedPost(i)->mName, "TimerBeep") == 0) beeps.push_back(game.mClock);
    }
    EXPECT_NEAR(midgameAt, 60.0f, 0.05f);
    // Together with the next check this pins time up to the first frame or so past the limit:
    // strictly after 90 s, and within 0.05 s, which is one and a half frames.
    EXPECT_GT(timeUpAt, 90.0f);
    EXPECT_NEAR(timeUpAt, 90.0f, 0.05f);
    EXPECT_GT(finishAt, 96.0f);
    EXPECT_NEAR(finishAt, 96.0f, 0.05f);
    EXPECT_EQ(game.Count("OnMidgame"), 1);
    EXPECT_EQ(game.Count("TimeUp"), 1);
    EXPECT_EQ(game.Count("Cleanup"), 1);
    // Every 30 frames from 80 s, every 10 frames in the last 5 s, none after the time limit.
    ASSERT_FALSE(beeps.empty());
    EXPECT_NEAR(beeps.front(), 80.0f, 0.05f);
    EXPECT_LE(beeps.back(), 90.0f);
    int32_t slow = 0, fast = 0;
    for (size_t i = 1; i < beeps.size(); ++i) {
        // The clock is a running sum of float steps, so a gap is rounded to whole frames before it
        // is compared.
        const int32_t frames = static_cast<int32_t>(std::lround((beeps[i] - beeps[i - 1]) / step));
        // A slow gap is judged by its later beep and a fast gap by its earlier one, so the gap
        // that crosses 85 s, where the rate changes, counts as neither. Between 80 s and 85 s
        // about five slow gaps fit; four are asked for, because the last beep may land just past
        // 85.
        if (beeps[i] <= 85.0f) slow += frames == 30 ? 1 : 0;
        if (beeps[i - 1] >= 85.05f) fast += frames == 10 ? 1 : 0;
    }
    EXPECT_GE(slow, 4);
    EXPECT_GE(fast, 4);
    EXPECT_EQ(gConfig.zombie_attack_disabled, 0) << "the switches come back at the finish";
}

TEST_F(MinigameFlow, ThePausedClockHoldsAndTheDurationSettingSetsTheLimit) {
    // Set before Playing, because the limit is already expected to be 12 s once the minigame has
    // started.
    gConfig.override_minigame_duration = 1;
    gConfig.minigame_duration = 12;
    cRecordingMiniGame& game = Playing(2);
    EXPECT_EQ(game.mTimeLimit, 12.0f);
    gConfig.pause_minigame_timer = 1;
    // Ten updates of half a second pass while paused and the clock stays at 0. After the pause one
    // update brings it to 0.5, so the 5 s that were held back are not made up.
    for (int32_t frame = 0; frame < 10; ++frame) mMiniGames->Update(0.5f);
    EXPECT_EQ(game.mClock, 0.0f);
    gConfig.pause_minigame_timer = 0;
    mMiniGames->Update(0.5f);
    EXPECT_EQ(game.mClock, 0.5f);
}

TEST_F(MinigameFlow, DisplaySlotsSwapOnlyForAPlayerIndexSetting) {
    cRecordingMiniGame& game = Playing(0);
    struct tCase {
        int32_t mSetting;
        int32_t mSlots[4];
    };
    // A setting of 1 to 3 swaps that player with player 0: setting 2 gives {2, 1, 0, 3}. Setting 0
    // swaps him with himself, and 4, -2 and 99 name no player and leave the order alone. The
    // setting is read on each call, so it may change while the minigame runs.
    const tCase cases[] = {{0, {0, 1, 2, 3}}, {2, {2, 1, 0, 3}}, {3, {3, 1, 2, 0}}, {4, {0, 1, 2, 3}},
                           {-2, {0, 1, 2, 3}}, {99, {0, 1, 2, 3}}};
    for (const tCase& c : cases) {
        gConfig.use_nth_uniform = c.mSetting;
        for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(game.GetDisplaySlot(p), c.mSlots[p]) << c.mSetting << " " << p;
    }
    // Slots 0 and 1 have their colour indices crossed, the other two keep their own. A slot out of
    // range gets the index of slot 0, which is 1.
    const int32_t colours[] = {1, 0, 2, 3};
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(game.GetColourIndex(slot), colours[slot]);
    EXPECT_EQ(game.GetColourIndex(7), 1);
    EXPECT_EQ(game.GetColourIndex(-1), 1);
}

TEST_F(MinigameFlow, AHitGoesToTheRunningMinigameWithoutDamageToAnActor) {
    tHitInfo hit;
    hit.mDamage = 25.0f;
    // With no minigame running the hit is declined: the call returns false and the damage stays at
    // 25, so the caller can still apply it.
    EXPECT_FALSE(mMiniGames->OnHit(hit)) << "no minigame runs";
    EXPECT_EQ(hit.mDamage, 25.0f);
    cRecordingMiniGame& game = Playing(6);
    cPlayerActor* victim = mWorld.ActivePlayer(0);
    hit.mVictim = victim;
    hit.mReaction = tHitInfo::NO_HIT_TYPE;
    EXPECT_TRUE(mMiniGames->OnHit(hit));
    // A hit that the minigame takes comes back with its damage set to 0, which keeps the victim in
    // the record from being hurt by it.
    EXPECT_EQ(hit.mDamage, 0.0f);
    EXPECT_EQ(hit.mReaction, tHitInfo::NO_HIT_TYPE) << "the minigame keeps the no-reaction type";
    EXPECT_EQ(game.Count("OnHit"), 1);
}

TEST_F(MinigameFlow, TheGameShowTotalsCountAtMostFourRowsForPlayersZeroToThree) {
    cGameModeGameShow& show = GameShow();
    show.ClearEvents();
    // The order fills the rows, so row 2 holds type 4. The slot checks further down rely on it.
    for (int32_t type : {3, 0, 4, 1}) show.AddEvent(type);
    for (int32_t row = 0; row < 4; ++row) {
        show.mEvents[row].mFirstValues[2] = 10 * (row + 1);
        show.mEvents[row].mSecondValues[2] = row;
    }
    // The sum takes in both values of each row: 100 from the first values and 6 from the second,
    // 106 for player 2. A player outside 0 to 3 sums to 0 instead of reading past the row's
    // arrays.
    EXPECT_EQ(cMiniGameManager::SumPlayerStat(2), 10 + 20 + 30 + 40 + 0 + 1 + 2 + 3);
    for (int32_t player : {4, -1, 100}) EXPECT_EQ(cMiniGameManager::SumPlayerStat(player), 0) << player;
    // The current slot decides the addressed minigame, and a slot or type the record does not hold none.
    show.mCurrentEvent = 2;
    EXPECT_EQ(mMiniGames->GetCurrentMiniGameObject(), mMiniGames->GetMiniGameByType(4));
    // Four rows exist, so slot 4 is one past the end and must address no minigame.
    show.mCurrentEvent = 4;
    EXPECT_EQ(mMiniGames->GetCurrentMiniGameObject(), nullptr);
    show.mCurrentEvent = 1;
    // Here the slot is valid but its type is not, so the type needs a range check of its own.
    show.mEvents[1].mType = 40;
    EXPECT_EQ(mMiniGames->GetCurrentMiniGameObject(), nullptr);
    // The tutorial mode goes ahead of the record: type 5 is addressed although the current row
    // still holds the invalid type 40.
    mMiniGames->SetBikeTutorialMode(true);
    EXPECT_EQ(mMiniGames->GetCurrentMiniGameObject(), mMiniGames->GetMiniGameByType(5));
}

TEST_F(MinigameFlow, ARestartMarksTheSlotCleansUpAndResetsTheArena) {
    cAssertRecorder asserts;
    GameShow().ClearEvents();
    GameShow().AddEvent(4);
    cRecordingMiniGame& game = Playing(4);
    EXPECT_EQ(GameShow().mEvents[0].mValue, 1) << "the begun minigame marks its slot started";
    // Gives the restart a batch to drop. Points scored before the restart must not reach the
    // network after it.
    game.mPendingPoints = 7;
    mMiniGames->RestartCurrentMiniGame();
    EXPECT_EQ(GameShow().mEvents[0].mValue, 3);
    EXPECT_EQ(game.GetState(), cMiniGameInterface::STATE_IDLE);
    EXPECT_EQ(game.mPendingPoints, 0);
    // Guards the two reads from the end of the list. The order they check matters: the old round
    // is cleaned up before the minigame is told of the restart.
    ASSERT_GE(game.mSteps.size(), 2u);
    EXPECT_EQ(game.mSteps[game.mSteps.size() - 2], "Cleanup");
    EXPECT_EQ(game.mSteps.back(), "OnRestart");
    EXPECT_TRUE(mMiniGames->IsRestarting());
    EXPECT_EQ(mMiniGames->GetReadyBits() & cMiniGameManager::FE_READY_TO_GO, cMiniGameManager::FE_READY_TO_GO);
    // Outside the arena the reset is skipped with the assertion.
    ASSERT_EQ(gAsserts.size(), 1u);
    EXPECT_EQ(gAsserts[0], "false && \"How come you are not in LEVEL_ARENA_MINIGAMES?\"");
    // The restart leaves the minigame current even though its state is back to idle, unlike
    // OnLevelReset, which clears it.
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), 4);
}

TEST_F(MinigameFlow, TheJoinStateReadsOnlyARecordInRange) {
    // Builds the 24 bytes by hand, little-endian: the kind at 0, the bits of the float time at 4,
    // and four scores at 8, 12, 16 and 20. The scores count up from the one given, so a score of
    // -2 writes -2, -1, 0 and 1.
    auto record = [](int32_t kind, float left, int32_t score) {
        std::vector<uint8_t> bytes(24);
        auto put = [&bytes](int32_t at, uint32_t v) {
            for (int32_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
        };
        uint32_t time;
        std::memcpy(&time, &left, 4);
        put(0, static_cast<uint32_t>(kind));
        put(4, time);
        for (int32_t i = 0; i < 4; ++i) put(8 + 4 * i, static_cast<uint32_t>(score + i));
        return bytes;
    };
    struct tCase {
        int32_t mKind;
        float mLeft;
        int32_t mScore;
        bool mTaken;
    };
    const tCase cases[] = {{2, 30.0f, 0, true},
                           {2, 0.0f, 5, true},
                           {1, 30.0f, 0, false},
                           {2, -1.0f, 0, false},
                           {2, std::numeric_limits<float>::quiet_NaN(), 0, false},
                           {2, std::numeric_limits<float>::infinity(), 0, false},
                           {2, 30.0f, -2, false},
                           {2, cMiniGameManager::BIKE_TUTORIAL_MAX_TIME + 1.0f, 0, false}};
    // Only kind 2 with a finite time from 0 up to the maximum and no negative score is taken. NaN
    // has a case of its own because each ordered comparison with it is false, so a check written
    // as "less than 0 or above the maximum" would let it through.
    for (const tCase& c : cases) {
        const std::vector<uint8_t> bytes = record(c.mKind, c.mLeft, c.mScore);
        EXPECT_EQ(mMiniGames->ReadJoinState(bytes.data(), 24), c.mTaken) << c.mKind << " " << c.mLeft;
    }
    // One byte short of a full record is refused, whatever the bytes say.
    EXPECT_FALSE(mMiniGames->ReadJoinState(record(2, 1.0f, 0).data(), 23));
    // Written without the first tutorial, the state is its flag byte alone, and it reads back.
    uint8_t buffer[32] = {};
    // The last argument is false for a stream that writes and true for one that reads.
    // SerialiseJoinState serves both directions, and the cursor reports how many bytes were used.
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(mMiniGames->SerialiseJoinState(&writer, &cursor, 0));
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(buffer[0], 0);
    // A set flag announces a record after it. The 24 bytes are all there, but kind 7 is not
    // accepted, and that failure has to come out of SerialiseJoinState as false.
    buffer[0] = 1;
    const std::vector<uint8_t> bad = record(7, 1.0f, 0);
    std::memcpy(buffer + 1, bad.data(), 24);
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    cursor = 0;
    EXPECT_FALSE(mMiniGames->SerialiseJoinState(&reader, &cursor, 0));
}

// While the story's first tutorial mission runs, the join state carries the current minigame's record.
TEST_F(MinigameFlow, TheJoinStateCarriesTheMinigameOnlyWhileTheFirstTutorialMissionRuns) {
    // The minigame runs through the whole test, so the mission alone decides between the two
    // lengths below.
    Playing(5);
    cMissionManager& missions = *mWorld.Scene().GetAIManager()->GetMissionManager();
    cMissionDefinition tutorial;
    // 9 is the length of the name without its terminator. The hash is set separately and must
    // belong to the same name.
    tutorial.SetName("Tutorial1", 9);
    tutorial.SetNameHash(HashName("Tutorial1"));
    missions.mMissionObjectsBusy = 0;
    cMission* mission = missions.AddMission(&tutorial);
    ASSERT_NE(mission, nullptr);
    uint8_t buffer[64] = {};
    uint32_t cursor = 0;
    cAIMemoryStream idle(buffer, sizeof(buffer), false);
    ASSERT_TRUE(mMiniGames->SerialiseJoinState(&idle, &cursor, 0));
    EXPECT_EQ(cursor, 1u) << "the tutorial does not run yet";
    missions.StartMission(mission);
    ASSERT_TRUE(mission->mActive);
    // The cursor is a byte position and is not reset by a new stream, so it goes back to 0 before
    // each write.
    cursor = 0;
    cAIMemoryStream running(buffer, sizeof(buffer), false);
    ASSERT_TRUE(mMiniGames->SerialiseJoinState(&running, &cursor, 0));
    EXPECT_EQ(buffer[0], 1);
    // One flag byte and the 24-byte record.
    EXPECT_EQ(cursor, 25u);
    // The definition is a local whose address the manager was given, so the mission is ended and
    // cleared before the test returns.
    missions.EndMission(mission);
    missions.ClearMissions();
}

// Two machines of a session, with no game world of the fixture's beside them.
TEST(MinigameSession, PointsReachTheOtherMachineInOneBatchAndARefusedSenderChangesNothing) {
    // These tests do without the fixture, so they save and restore the controller state and the
    // game data by hand, both saved before the session is built.
    const uint32_t controllerState = cController::GetState();
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    gametest::cTwoSceneSession session;
    cMiniGameManager* managers[2];
    std::unique_ptr<cRecordingMiniGame> games[2];
    for (int32_t machine : {0, 1}) {
        // Work on behalf of a machine goes inside As with its index: 0 is the host and 1 the
        // client. Both get a recording of the same type, started and playing, so that points sent
        // by one find a running minigame on the other.
        session.As(machine, [&] {
            managers[machine] = session.Scene(machine).GetAIManager()->GetMiniGameManager();
            games[machine] = std::make_unique<cRecordingMiniGame>(&session.Scene(machine), 4, 2);
            managers[machine]->SetMiniGame(4, games[machine].get());
            managers[machine]->StartMiniGame(4);
            games[machine]->StartPlay();
        });
    }
    // The client scores twice half a second apart: it sees each at once, the host the sum once.
    session.As(1, [&] { games[1]->AddPointsToLocalPlayer(3); });
    // The client's local player is player 1. His own machine shows the points before anything has
    // been sent.
    EXPECT_EQ(games[1]->GetScore(1), 3);
    session.As(1, [&] { managers[1]->Update(0.5f); });
    session.As(1, [&] { games[1]->AddPointsToLocalPlayer(2); });
    EXPECT_EQ(games[1]->GetScore(1), 5);
    EXPECT_EQ(session.InFlight(), 0u) << "nothing goes out before the batch is a second old";
    // The batch's age counts from its first points and the second score does not restart it: 0.5 +
    // 0.4 is 0.9 s and nothing is sent, a further 0.2 makes 1.1 s and the batch goes out. Counted
    // from the second score it would be only 0.6 s old.
    session.As(1, [&] { managers[1]->Update(0.4f); });
    EXPECT_EQ(session.InFlight(), 0u);
    session.As(1, [&] { managers[1]->Update(0.2f); });
    ASSERT_EQ(session.InFlight(), 1u);
    session.Pump();
    // 3 and 2 arrive as one message of 5. The client's player now leads on the host, which moves
    // the host's own player 0 to slot 1.
    EXPECT_EQ(games[0]->GetScore(1), 5);
    EXPECT_EQ(games[0]->GetPlayerSlot(0), 1);
    EXPECT_EQ(games[1]->mPendingPoints, 0);

    // The client may not score for the host's player.
    cMinigamePointsChangeBroadcastEvent forged;
    forged.Set(0, 100, 100);
    // Sent over the network only, so the client's own scores stay out of it. The host must compare
    // the player named in the record with the machine it came from.
    forged.mRoutingMode = BROADCAST_NET_ONLY;
    session.Send(1, forged);
    session.Pump();
    EXPECT_EQ(games[0]->GetScore(0), 0);
    // The host decides the clock; the client follows its decisions.
    games[0]->mExtraTime = 0.0f;
    // With no extra time the finish may follow directly on time up, and five updates of one second
    // are enough for both. The client has already run 1.1 s that the host has not, so its clock is
    // ahead, yet it must count one time up and not one of its own as well.
    games[0]->mTimeLimit = 2.0f;
    games[1]->mTimeLimit = 2.0f;
    for (int32_t frame = 0; frame < 5; ++frame) {
        for (int32_t machine : {0, 1}) session.As(machine, [&] { managers[machine]->Update(1.0f); });
        session.Pump();
    }
    // Each machine heard the host's time up once and finished once; the client decided nothing.
    for (int32_t machine : {0, 1}) {
        EXPECT_EQ(games[machine]->Count("TimeUp"), 1) << machine;
        EXPECT_EQ(games[machine]->Count("Cleanup"), 1) << machine;
        EXPECT_EQ(games[machine]->GetState(), cMiniGameInterface::STATE_FINISHED) << machine;
    }
    // The managers are given null while the recordings still exist, since the arrays are destroyed
    // at the end of the test, before the session.
    for (int32_t machine : {0, 1}) session.As(machine, [&] { managers[machine]->SetMiniGame(4, nullptr); });
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

// A client's clock that runs ahead of the host's waits for the host's time up; once the client has lost
// its host (no connected session) it decides the clock itself, so its game still ends.
TEST(MinigameSession, TheClientFollowsTheHostsClockUntilItLosesTheHost) {
    const uint32_t controllerState = cController::GetState();
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    gametest::cTwoSceneSession session;
    cMiniGameManager* managers[2];
    std::unique_ptr<cRecordingMiniGame> games[2];
    for (int32_t machine : {0, 1}) {
        session.As(machine, [&] {
            managers[machine] = session.Scene(machine).GetAIManager()->GetMiniGameManager();
            games[machine] = std::make_unique<cRecordingMiniGame>(&session.Scene(machine), 4, 2);
            managers[machine]->SetMiniGame(4, games[machine].get());
            managers[machine]->StartMiniGame(4);
            games[machine]->StartPlay();
            games[machine]->mExtraTime = 0.0f;
            games[machine]->mTimeLimit = 2.0f;
        });
    }
    // Four seconds take the client well past its 2 s limit with no word from the host, and it
    // keeps running.
    for (int32_t frame = 0; frame < 4; ++frame) session.As(1, [&] { managers[1]->Update(1.0f); });
    EXPECT_EQ(games[1]->Count("TimeUp"), 0) << "the client decided the time up";
    EXPECT_EQ(games[1]->GetState(), cMiniGameInterface::STATE_RUNNING);
    // A single host update past the limit yields the time up alone. Even with no extra time the
    // finish is a separate decision, so the client hears the first and does not clean up yet.
    session.As(0, [&] { managers[0]->Update(3.0f); });
    session.Pump();
    EXPECT_EQ(games[1]->Count("TimeUp"), 1);
    EXPECT_EQ(games[1]->Count("Cleanup"), 0);
    // The host is gone: the client ends the game on its own clock.
    session.As(1, [&] {
        // With the session marked as not connected the client judges its own clock, which is
        // already past the limit and the extra time, so one update is enough to finish.
        SetOnlineSessionState(false, nullptr);
        managers[1]->Update(1.0f);
    });
    EXPECT_EQ(games[1]->Count("Cleanup"), 1);
    EXPECT_EQ(games[1]->GetState(), cMiniGameInterface::STATE_FINISHED);
    for (int32_t machine : {0, 1}) session.As(machine, [&] { managers[machine]->SetMiniGame(4, nullptr); });
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

TEST_F(MinigameFlow, TheClearingStartsOneSecondAfterTimeUpAndNeverInTheGallery) {
    // Type 0 is the gallery; type 3 stands for a minigame that does clear its zombies.
    for (int32_t type : {0, 3}) {
        cRecordingMiniGame& game = Playing(type);
        // Two seconds, longer than the delay itself, so a countdown that started before time up
        // would be noticed.
        for (int32_t step = 0; step < 20; ++step) game.UpdateFrame(0.1f);
        EXPECT_EQ(game.mZombieClearDelay, cMiniGameInterface::ZOMBIE_CLEAR_DELAY) << "idle while playing";
        game.TimeUp();
        // Nine steps make 0.9 s and the delay must not have run out; five more make 1.4 s and it
        // must have. Neither check sits on exactly 1 s, where the sum of the 0.1 steps could round
        // either way.
        for (int32_t step = 0; step < 9; ++step) game.UpdateFrame(0.1f);
        EXPECT_GT(game.mZombieClearDelay, 0.0f) << type;
        for (int32_t step = 0; step < 5; ++step) game.UpdateFrame(0.1f);
        if (type == 0)
            EXPECT_EQ(game.mZombieClearDelay, cMiniGameInterface::ZOMBIE_CLEAR_DELAY) << "the gallery never clears";
        else
            EXPECT_LE(game.mZombieClearDelay, 0.0f);
        // Ends the current minigame, as the next pass could not start its own otherwise.
        mMiniGames->OnLevelReset();
    }
}

// What the screens hear of the AV manager: the event and its first value.
class cAVRecorder : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override {
        // The listener gets the base type. An event that is not a tAVEventData has no values to
        // read, so the cast gives null and -1 is noted in place of the first value.
        const auto* data = dynamic_cast<const tAVEventData*>(event);
        mEvents.push_back({event->mId, data != nullptr ? data->mValues[0] : -1});
    }
    int32_t Count(int32_t id) const {
        return static_cast<int32_t>(std::count_if(mEvents.begin(), mEvents.end(), [id](const auto& e) { return e.first == id; }));
    }
    std::vector<std::pair<int32_t, int32_t>> mEvents;
};

TEST_F(MinigameFlow, BeginAndFinishMarkThePlayersAndTheScreensHearEachLeadAndTheEnd) {
    cPlayerActor* players[2] = {mWorld.ActivePlayer(0), mWorld.ActivePlayer(1)};
    cAVManager& av = *mWorld.Scene().GetAIManager()->GetAVManager();
    cAVRecorder screens;
    // Added before Playing, so events from the start of the minigame are heard as well. The
    // recorder is a local and must be removed again before the test ends.
    av.AddListener(&screens);
    cRecordingMiniGame& game = Playing(4);
    for (cPlayerActor* player : players) EXPECT_EQ(player->GetStatusInfo().mMinigameFlag, 1);
    // Player 1 takes the lead, player 0 only draws level, then overtakes him.
    const int32_t steps[][2] = {{1, 3}, {0, 3}, {0, 5}};
    // The three steps give two lead events, for player 1 and then for player 0. The equal score in
    // the middle gives none.
    for (const auto& step : steps) {
        cMinigamePointsChangeBroadcastEvent points;
        points.Set(step[0], step[1], 1);
        game.OnPointsChange(points);
    }
    std::vector<int32_t> leads;
    for (const auto& event : screens.mEvents)
        if (event.first == cAVManager::AV_EVENT_MINIGAME_LEAD) leads.push_back(event.second);
    EXPECT_EQ(leads, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(screens.Count(cAVManager::AV_EVENT_MINIGAME_NOTICE), 0);
    game.Finish();
    for (cPlayerActor* player : players) EXPECT_EQ(player->GetStatusInfo().mMinigameFlag, 0);
    // The end reaches the screens once, with the minigame already finished.
    EXPECT_EQ(screens.Count(cAVManager::AV_EVENT_MINIGAME_NOTICE), 1);
    av.RemoveListener(&screens);
}

// Keeps the few fields the test needs, copied while the event is being sent. For an event of
// another type the action stays -1, the prop null and the effect 0, so the reader can tell that
// they were not filled.
struct tSentEvent {
    int32_t mType;
    int32_t mAction;
    const cDynamicProp* mProp;
    int32_t mImpactEffect;
    COORD3 mAt;
};
std::vector<tSentEvent> gSent;
void NoteSent(cScene*, const cBroadcastEvent& event) {
    tSentEvent sent{event.mBroadcastType, -1, nullptr, 0, COORD3(0.0f, 0.0f, 0.0f)};
    // The type tag is compared before the static_cast, which checks nothing itself.
    if (event.mBroadcastType == cPropActionBroadcastEvent::TYPE) {
        const auto& action = static_cast<const cPropActionBroadcastEvent&>(event);
        sent.mAction = action.mAction;
        sent.mProp = action.mProp;
    } else if (event.mBroadcastType == cPlayHighLevelEffectsBroadcastEvent::TYPE) {
        const auto& effects = static_cast<const cPlayHighLevelEffectsBroadcastEvent&>(event);
        sent.mImpactEffect = broadcasthandlers::UnpackHighLevelEffects(effects.mPackedDataU64).mImpactEffect;
        sent.mAt = effects.mImpactPosition;
    }
    gSent.push_back(sent);
}

TEST_F(MinigameFlow, TheClearingPopsAWornFlowerInTheLeadersColourAndSparesTheArenasOwnZombies) {
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 10));
    // Installed as the zombies' state handlers, and a local, so the handlers are set back to null
    // at the end of the test.
    testsupport::tQuietZombieStates states;
    states.Install(zombies);
    // Makes a zombie from the shared pool that counts as active: it is marked updating and also
    // put on the updating list. The body type is set first, because the clearing goes by it. The
    // order of the calls is the order in the list.
    const auto updating = [&](int32_t bodyType, const COORD3& at) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mPosition = at;
        cZombieInfo* zombie = zombies.CreateZombie(request);
        zombie->mBodyType = bodyType;
        zombie->SetUpdating(true, &mWorld.Scene());
        zombies.AddUpdatingZombie(zombie);
        return zombie;
    };
    // The arena's own zombie comes first: the step's two kills must pass over it.
    cZombieInfo* spared = updating(5, COORD3(1.0f, 0.0f, 0.0f));
    cZombieInfo* wearer = updating(0, COORD3(4.0f, 0.0f, 2.0f));
    cDynamicProp* flower = mWorld.MakeProp("lwn_flower");
    ASSERT_NE(flower, nullptr);
    // Placed over the wearer but at height 1.8, while the wearer stands at 0. The height of the
    // pop then shows that it was taken from the flower and not from the zombie.
    flower->mTransform->mPosition = COORD3(4.0f, 1.8f, 2.0f);
    ASSERT_TRUE(wearer->AttachProp(flower));
    cRecordingMiniGame& game = Playing(1);
    // Player 1 leads and "use_nth_uniform" 1 shows him in slot 0: the first of the four pops.
    gConfig.use_nth_uniform = 1;
    cMinigamePointsChangeBroadcastEvent points;
    points.Set(1, 7, 7);
    game.OnPointsChange(points);
    game.TimeUp();
    // Emptied after the points and the time up, with the observer set only now, so the list holds
    // just what the clearing sends.
    gSent.clear();
    mWorld.Broadcasts().SetSendObserver(NoteSent);
    // Both waits are set to 0 so that one direct call does a clearing step without running the
    // clock.
    game.mZombieClearDelay = 0.0f;
    game.mZombieClearInterval = 0.0f;
    game.KillZombiesNearArena();
    mWorld.Broadcasts().SetSendObserver(nullptr);
    int32_t pops = 0;
    int32_t releases = 0;
    for (const tSentEvent& sent : gSent) {
        // High level effects events without an impact effect are passed over, because they are not
        // the flower's pop.
        if (sent.mType == cPlayHighLevelEffectsBroadcastEvent::TYPE && sent.mImpactEffect != 0) {
            ++pops;
            EXPECT_EQ(sent.mImpactEffect, 135);
            EXPECT_FLOAT_EQ(sent.mAt.y, 1.8f);
        }
        if (sent.mType == cPropActionBroadcastEvent::TYPE && sent.mProp == flower) {
            ++releases;
            EXPECT_EQ(sent.mAction, 0);
        }
    }
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(wearer->IsDead());
    EXPECT_FALSE(spared->IsDead());
    // The list is still needed to reach the zombies, so they are taken out of updating before it
    // is cleared. The handlers go last, before the local states object does.
    for (int32_t n = 0; n < zombies.GetUpdatingCount(); ++n) zombies.GetUpdatingZombie(n)->SetUpdating(false, &mWorld.Scene());
    zombies.ClearUpdatingZombies();
    zombies.SetStateHandlers(nullptr);
}

// A session that plays the game show over the network, as the online session will say.
class cSessionMiniGameServices : public cMiniGameServices {
public:
    bool IsSessionMinigame() override { return true; }
    void EndMinigameDataTransfer() override { ++mTransfersEnded; }
    void GoToScreen(const char* screen) override { mScreens.push_back(screen); }
    int32_t mTransfersEnded = 0;
    std::vector<std::string> mScreens;
};

// Each machine's arena is ready in turn; both start the same minigame after their sync point, the
// client with the host's seeds in place of its own.
TEST(MinigameSession, BothMachinesStartTheArenasMinigameAfterTheSyncPointWithTheHostsSeeds) {
    const uint32_t controllerState = cController::GetState();
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    // The test puts its own flow in place of the current one. That flow lives in the block below,
    // so the saved pointer is put back once the block has ended.
    cFlow* savedFlow = cFlow::Instance();
    {
        // Declared ahead of the session, so it is destroyed after the session and its scenes.
        cFlow flow;
        cFlow::SetInstance(&flow);
        flow.SetFlow(cFlow::FLOW_GAME_SHOW);
        gametest::cTwoSceneSession session;
        constexpr int32_t TYPE = 4;
        cMiniGameManager* managers[2];
        cSessionMiniGameServices services[2];
        for (int32_t machine : {0, 1}) {
            session.As(machine, [&] {
                managers[machine] = session.Scene(machine).GetAIManager()->GetMiniGameManager();
                // The services are locals handed over by address; they are set back to null before
                // the block ends.
                managers[machine]->SetServices(&services[machine]);
                // The minigame follows from the level chosen in the arena, and both machines
                // choose the level of type 4.
                session.Scene(machine).GetMinigamesAssetManager()->SetChosenArenaLevel(cMiniGameManager::GetMiniGameLevel(TYPE));
            });
        }
        // The streams are seeded and read outside As, so the two machines of this one process
        // share them. The values saved after the host's start can therefore be compared directly
        // with what the client leaves behind.
        SeedRand(0, 11);
        SeedRand(4, 44);
        SeedRand(1, 111);
        session.As(0, [&] { managers[0]->LevelReady(); });
        // Where the host's streams stand once its minigame has drawn what its start draws.
        const uint32_t hostStreams[3] = {GetRandState(0), GetRandState(4), GetRandState(1)};
        // The host starts within its own LevelReady and does not wait for the client.
        EXPECT_EQ(managers[0]->GetCurrentMiniGame(), TYPE);
        session.Pump();
        EXPECT_EQ(managers[1]->GetCurrentMiniGame(), cMiniGameManager::MINIGAME_NONE) << "the host's sync point is its own";
        // The client's streams have moved on by the time its arena is ready.
        SeedRand(0, 22);
        SeedRand(4, 55);
        SeedRand(1, 222);
        session.As(1, [&] { managers[1]->LevelReady(); });
        // The states were saved after the host's draws, so a match shows two things: the client
        // took over the host's seeds, and its start then drew as often from each stream as the
        // host's did.
        EXPECT_EQ(GetRandState(0), hostStreams[0]);
        EXPECT_EQ(GetRandState(4), hostStreams[1]);
        EXPECT_EQ(GetRandState(1), hostStreams[2]);
        session.Pump();
        for (int32_t machine : {0, 1}) {
            EXPECT_EQ(managers[machine]->GetCurrentMiniGame(), TYPE) << machine;
            EXPECT_EQ(managers[machine]->GetMiniGameByType(TYPE)->GetState(), cMiniGameInterface::STATE_BEGUN) << machine;
            // The syncs of both machines are settled after the second pump; one left over would
            // have to wait for the time-out.
            EXPECT_EQ(managers[machine]->GetPendingSyncs(), 0) << machine;
            EXPECT_EQ(services[machine].mTransfersEnded, 1) << machine;
            EXPECT_EQ(services[machine].mScreens, (std::vector<std::string>{"GSWrapper"})) << machine;
        }
        for (int32_t machine : {0, 1}) session.As(machine, [&] { managers[machine]->SetServices(nullptr); });
    }
    cFlow::SetInstance(savedFlow);
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

}  // namespace
