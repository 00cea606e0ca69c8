// The battle interface and the battle manager on a game scene: the table of 22, the default outcome,
// the run from start through readiness and the half-speed end to one result, suspension and resumption,
// the pending test start, the world-replacing cinematic and the 113-byte record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/proppass.h"
#include "source/common/ai/gameservices/triggervolumeservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/render/renderview.h"

namespace {

constexpr int32_t HOTEL = cBattleManager::BATTLE_HOTEL;

// An NPC definition of a name, for the bosses the tests spawn.
class cBossCharacter : public cNPCItem {
public:
    explicit cBossCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
    }
};
constexpr int32_t HOTEL_LEVEL = 42;

// A battle whose outcome the test decides, counting its operations.
class cScriptedBattle : public cBattleInterface {
public:
    cScriptedBattle(cScene* scene, int32_t index, int32_t level)
        : cBattleInterface(tBattleRecord{scene, "Scripted", index, level, "data/datafile/battles/battle_none.txt"}) {}
    int32_t GetPlayersOutcome() override { return mOutcome; }
    void OnReady() override { ++mReadies; }
    void OnEnd() override { ++mEnds; }
    void OnSuspend() override { ++mSuspends; }
    void PostUpdateBattle(float) override { ++mPostUpdates; }
    void OnBossGrappleStart(tAIWord player, tAIWord boss) override { Heard("grapple start", player, boss); }
    void OnKCTimeLeft(cGameActor* actor, int32_t left) override {
        Heard("kc time", reinterpret_cast<tAIWord>(actor), left);
    }
    void OnTriggerVolumeEntered(tAIWord actor, tAIWord volume) override { Heard("volume", actor, volume); }
    void OnTriggerVolume(tAIWord actor, tAIWord volume) override { Heard("trigger step", actor, volume); }
    void OnBossDamagedNPC(cGameActor* attacker, cGameActor*, cProp*, int32_t hitType, float, const COORD3*) override {
        Heard("boss hit npc", reinterpret_cast<tAIWord>(attacker), hitType);
    }
    void Heard(const char* what, tAIWord a, tAIWord b) {
        mHeard.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    std::vector<std::string> mHeard;
    int32_t mOutcome = OUTCOME_UNDECIDED;
    int32_t mPostUpdates = 0;
    int32_t mReadies = 0;
    int32_t mEnds = 0;
    int32_t mSuspends = 0;
};

class BattleManagerTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        gTimeScale = 1.0f;
        SetLevel(HOTEL_LEVEL);
    }
    void TearDown() override {
        for (int32_t i = 0; i < cBattleManager::NUM_BATTLE_SLOTS; ++i)
            if (Battles().mBattles[i] == &mScripted) Battles().mBattles[i] = mReplaced;
        gTimeScale = 1.0f;
        gCustomTestBossTest = 0;
        gCustomTestBossNotMissionStarted = 0;
        gCustomTestBossBattle = -1;
        testsupport::cAssertRecorder::Clear();
    }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    void SetLevel(int32_t level) { mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(level, 0, 0, 0, 0); }
    // Puts the scripted battle in the hotel's place.
    cScriptedBattle& Scripted() {
        mReplaced = Battles().mBattles[HOTEL];
        Battles().mBattles[HOTEL] = &mScripted;
        return mScripted;
    }
    // An AI-controlled NPC of the definition in the slot, as a boss is; null when it cannot spawn.
    cNPCActor* SpawnBoss(cNPCItem& definition, int32_t slot) {
        tSpawnNPCRequest request;
        request.mCharacter = &definition;
        request.mRequestedSlot = slot;
        cNPCActor* boss = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        if (boss != nullptr) boss->mControlState = 2;
        return boss;
    }
    // One frame of the scene clock and the battle manager.
    void Frame(float dt) {
        mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
        Battles().Update(dt);
    }
    template <typename F>
    std::string Logged(F&& run) {
        testing::internal::CaptureStdout();
        run();
        return testing::internal::GetCapturedStdout();
    }
    static int32_t Count(const std::string& text, const std::string& what) {
        int32_t found = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
        return found;
    }

    gametest::cGameWorld mWorld;
    cScriptedBattle mScripted{&mWorld.Scene(), HOTEL, HOTEL_LEVEL};
    cBattleInterface* mReplaced = nullptr;
};

// The 22 battles stand at their indices from construction, idle, with their files named from their
// stems; the four without a bank stem have none; names find them, and nothing outside the table.
TEST_F(BattleManagerTest, TheTableHoldsTheTwentyTwoBattlesAtTheirIndicesWithTheirFiles) {
    struct tCase {
        int32_t mIndex;
        const char* mName;
        int32_t mLevel;
        const char* mBattleFile;
        const char* mBank;
    } cases[] = {
        {0, "Bastien", 28, "data/datafile/battles/battle_bastien.txt", "data/anim/battle/bastien.big"},
        {5, "Hangman", 42, "data/datafile/battles/battle_hangman.txt", "data/anim/battle/hangman.big"},
        {7, "Hotel", 42, "data/datafile/battles/battle_hotel.txt", ""},
        {8, "Magicians", 6, "data/datafile/battles/battle_highrollers.txt", "data/anim/battle/highrollers.big"},
        {11, "Pharmacy", 39, "data/datafile/battles/battle_pharmacy.txt", ""},
        {15, "Vodevida Gunship", 38, "data/datafile/battles/battle_gunship.txt", "data/anim/battle/vodevida.big"},
        {17, "Train Platform", 46, "data/datafile/battles/battle_traina.txt", ""},
        {18, "Train Chase", 46, "data/datafile/battles/battle_trainb.txt", "data/anim/battle/kc_train_b.big"},
        {19, "Train Battle", 27, "data/datafile/battles/battle_trainc.txt", ""},
        {21, "Ultimate Fan", 29, "data/datafile/battles/battle_ultimatefan.txt", "data/anim/battle/ultimatefan.big"},
    };
    for (int32_t i = 0; i < cBattleManager::NUM_BATTLE_SLOTS; ++i) {
        const cBattleInterface* battle = Battles().GetBattle(i);
        ASSERT_NE(battle, nullptr) << i;
        EXPECT_EQ(battle->mIndex, i);
        EXPECT_EQ(battle->mState, cBattleInterface::STATE_IDLE);
        EXPECT_EQ(battle->mEndTime, -1.0f);
        EXPECT_EQ(battle->mBosses[3].mBossKind, tBattleBossSlot::KIND_NONE);
        EXPECT_EQ(Battles().FindBattleByName(battle->GetBattleName()), i);
    }
    for (const tCase& c : cases) {
        const cBattleInterface* battle = Battles().GetBattle(c.mIndex);
        EXPECT_STREQ(battle->GetBattleName(), c.mName);
        EXPECT_EQ(battle->mLevelId, c.mLevel) << c.mName;
        EXPECT_STREQ(battle->mBattleFile, c.mBattleFile);
        EXPECT_STREQ(battle->mAnimBank, c.mBank);
    }
    EXPECT_STREQ(Battles().GetBattle(2)->mPathFile, "data/datafile/battles/path_grell.txt");
    EXPECT_EQ(Battles().GetBattle(22), nullptr);
    EXPECT_EQ(Battles().GetBattle(-1), nullptr);
    EXPECT_EQ(Battles().FindBattleByName("Train"), -1);
    EXPECT_EQ(Battles().GetActiveBattle(), nullptr);
    tHitInfo hit{};
    EXPECT_FALSE(Battles().ProcessHit(hit)) << "no battle runs";
}

// Won once at least one slot holds an actor and no slot is alive; a stored health of 0 is alive, a
// negative one is not; a slot of no boss kind never holds the battle; a battle without a registered
// actor never wins; nothing is decided before the bosses are ready.
TEST_F(BattleManagerTest, TheDefaultOutcomeIsWonOnlyWhenEverySlotWithABossIsDown) {
    gametest::cTestActor boss(mWorld);
    boss.GetStatusInfo().SetHealth(50.0f);
    struct tCase {
        const char* mWhat;
        bool mReady;
        bool mActor;
        int32_t mKind;
        float mHealth;
        bool mDead;
        int32_t mOutcome;
    } cases[] = {
        {"not ready", false, true, 3, -1.0f, true, 2},
        {"no actor registered", true, false, 3, -1.0f, true, 2},
        {"alive", true, true, 3, 10.0f, false, 2},
        {"stored health exactly 0", true, true, 3, 0.0f, false, 2},
        {"stored health negative", true, true, 3, -0.5f, false, 0},
        {"dead byte", true, true, 3, 10.0f, true, 0},
        {"no boss kind", true, true, tBattleBossSlot::KIND_NONE, 10.0f, false, 0},
    };
    for (const tCase& c : cases) {
        cBattleInterface battle(&mWorld.Scene());
        battle.mReady = c.mReady;
        battle.mBosses[1].mUsed = true;
        battle.mBosses[1].mBossKind = c.mKind;
        battle.mBosses[1].mHealth = c.mHealth;
        battle.mBosses[1].mDead = c.mDead;
        if (c.mActor) battle.mBosses[1].mActor = tActorHandle::Of(&boss);
        EXPECT_EQ(battle.GetPlayersOutcome(), c.mOutcome) << c.mWhat;
    }
    // A boss despawned since (its actor's generation moved on) is no actor.
    cBattleInterface battle(&mWorld.Scene());
    battle.mReady = true;
    battle.mBosses[0] = {true, tActorHandle::Of(&boss), 3, -1.0f};
    ++boss.mGeneration;
    EXPECT_EQ(battle.GetBossActor(0), nullptr);
    EXPECT_EQ(battle.GetPlayersOutcome(), 2);
    EXPECT_EQ(battle.GetBossActor(4), nullptr);
    EXPECT_EQ(battle.GetBossActor(-1), nullptr);
}

// A used slot without its boss keeps the battle waiting, logged only with the waiting logs on and
// logging not silenced; an empty slot does not hold it; the battle's own registration check does.
TEST_F(BattleManagerTest, TheBossesReadinessWaitsOnEveryUsedSlotAndLogsOnlyWhenAsked) {
    struct tCase {
        uint8_t mLoadLog;
        uint8_t mFinal;
        const char* mText;
    } cases[] = {{1, 0, "WAITING: boss actor(2) is NULL!\n"}, {0, 0, ""}, {1, 1, ""}};
    const uint8_t final = gFinal;
    for (const tCase& c : cases) {
        cBattleInterface battle(&mWorld.Scene());
        battle.mBosses[2].mUsed = true;
        gLoadLog = c.mLoadLog;
        gFinal = c.mFinal;
        const std::string log = Logged([&] { EXPECT_FALSE(battle.CheckBossesReady()); });
        EXPECT_EQ(log, c.mText);
    }
    gLoadLog = 0;
    gFinal = final;
    gametest::cTestActor boss(mWorld);
    cBattleInterface battle(&mWorld.Scene());
    EXPECT_TRUE(battle.CheckBossesReady()) << "no boss to wait for";
    battle.mBosses[0] = {true, tActorHandle::Of(&boss), 3};
    EXPECT_TRUE(battle.CheckBossesReady()) << "its boss is loaded everywhere offline";
}

// The reported pair of each outcome offline: won credits player 0 (player 1 only in a connected co-op
// game), a client's win credits player 1, a loss reports status 1.
TEST_F(BattleManagerTest, TheReportedPairOfEachOutcome) {
    cBattleInterface battle(&mWorld.Scene());
    battle.mPlayerScore[1] = 5;
    struct tCase {
        int32_t mOutcome, mStatus, mPlayer;
    } cases[] = {{0, 0, 0}, {3, 0, 1}, {1, 1, 0}};
    for (const tCase& c : cases) {
        int32_t status = -1, player = -1;
        battle.GetReportedResult(c.mOutcome, &status, &player);
        EXPECT_EQ(status, c.mStatus) << c.mOutcome;
        EXPECT_EQ(player, c.mPlayer) << c.mOutcome;
    }
}

// Started, the battle loads its data, is ready at its first frame (no boss to wait for), and once its
// outcome is decided slows the game to half speed, reports one result after its end delay and ends;
// the clock's speed comes back and the completion is raised once although a second result arrives.
TEST_F(BattleManagerTest, AStartedBattleRunsToItsHalfSpeedEndAndOneResult) {
    cScriptedBattle& battle = Scripted();
    Battles().StartBattle(HOTEL, 1);
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_RUNNING);
    EXPECT_TRUE(battle.mDataLoaded);
    EXPECT_TRUE(Battles().IsBattleRegistered(&battle));
    EXPECT_FALSE(battle.mReady);
    EXPECT_EQ(Battles().GetActiveBattle(), &battle);
    Frame(0.1f);
    EXPECT_TRUE(battle.mReady);
    EXPECT_EQ(battle.mReadies, 1);
    Battles().Render(0);
    EXPECT_EQ(battle.mPostUpdates, 1) << "the running battle's late step";
    Frame(0.1f);
    EXPECT_EQ(gTimeScale, 1.0f) << "undecided";
    battle.mOutcome = cBattleInterface::OUTCOME_WON;
    Frame(0.1f);
    EXPECT_EQ(gTimeScale, 0.5f);
    EXPECT_NEAR(battle.mEndTime, mWorld.Scene().GetElapsedSeconds(), 1e-4f) << "action 11 with delta 0";
    EXPECT_TRUE(battle.IsEnding());
    tHitInfo late{};
    battle.ProcessHit(late);
    EXPECT_TRUE(late.mHandled) << "a hit while ending is ignored";
    Frame(1.0f);
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_RUNNING) << "within the end delay";
    const std::string log = Logged([&] { Frame(1.5f); });
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_ENDED);
    EXPECT_EQ(battle.mEnds, 1);
    EXPECT_EQ(gTimeScale, 1.0f) << "the end gives the clock its speed back";
    EXPECT_FALSE(battle.mDataLoaded);
    Battles().Render(0);
    EXPECT_EQ(battle.mPostUpdates, 1) << "an ended battle takes no late step";
    EXPECT_EQ(Count(log, "[BATTLE] Battle 7 complete: status 0, player 0"), 1) << log;
    // The other machine's result for the same end is dropped.
    const std::string again = Logged([&] { battle.BroadcastBattleAction(0, 0); });
    EXPECT_NE(again.find("[BATTLE] Battle 7 result (status 0) for a battle not running; dropped"), std::string::npos)
        << again;
    EXPECT_EQ(Count(again, "complete"), 0);
}

// A start while another battle runs is logged, asserted and ends the other first; starting the running
// battle again changes nothing.
TEST_F(BattleManagerTest, AStartWhileAnotherRunsEndsTheOtherFirst) {
    cScriptedBattle& battle = Scripted();
    Battles().StartBattle(HOTEL, 1);
    Frame(0.1f);
    Battles().StartBattle(HOTEL, 1);
    EXPECT_TRUE(battle.mReady) << "the running battle is not started again";
    const std::string log = Logged([&] { Battles().StartBattle(cBattleManager::BATTLE_HANGMAN, 1); });
    EXPECT_NE(log.find("current battle [7] should be ended before the next battle [5] is allowed to begin."),
              std::string::npos)
        << log;
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("false"));
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_ENDED);
    EXPECT_EQ(Battles().GetActiveBattle(), Battles().GetBattle(cBattleManager::BATTLE_HANGMAN));
    EXPECT_TRUE(Battles().EndBattleByIndex(cBattleManager::BATTLE_HANGMAN));
    EXPECT_FALSE(Battles().EndBattleByIndex(cBattleManager::BATTLE_HANGMAN)) << "an ended battle stays ended";
}

// The game's events reach the running battle through the AI manager's fan-out with their arguments,
// and no battle hears them while none runs.
TEST_F(BattleManagerTest, TheGamesEventsReachOnlyTheRunningBattle) {
    cScriptedBattle& battle = Scripted();
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    cGameTriggerVolumeServices volumes;
    cGameActor* actor = reinterpret_cast<cGameActor*>(tAIWord{0x40});
    struct tCase {
        std::function<void()> mRaise;
        const char* mHeard;
    };
    const tCase cases[] = {
        {[&] { ai.OnBossGrappleStart(3, 9); }, "grapple start 3 9"},
        {[&] { ai.OnKCTimeLeft(actor, 12); }, "kc time 64 12"},
        {[&] { ai.OnTriggerVolumeEntered(5, 7); }, "volume 5 7"},
        {[&] { ai.OnBossDamagedNPC(actor, nullptr, nullptr, 16, 2.0f, nullptr); }, "boss hit npc 64 16"},
        // A trigger volume's hand-over (its action 29) gives the running battle's trigger step the actor.
        {[&] { volumes.HandToBattleTrigger(actor); }, "trigger step 64 0"},
    };
    for (const tCase& c : cases) {
        battle.mHeard.clear();
        c.mRaise();
        EXPECT_TRUE(battle.mHeard.empty()) << c.mHeard << ": heard while idle";
    }
    Battles().StartBattle(HOTEL, 1);
    for (const tCase& c : cases) {
        battle.mHeard.clear();
        c.mRaise();
        EXPECT_EQ(battle.mHeard, std::vector<std::string>{c.mHeard});
    }
    EXPECT_TRUE(Battles().EndBattleByIndex(HOTEL));
    battle.mHeard.clear();
    ai.OnBossGrappleStart(3, 9);
    EXPECT_TRUE(battle.mHeard.empty()) << "an ended battle hears nothing";
}

// The world unloading suspends the running battle with its bosses' health kept; it resumes only once
// its level is current again, and a battle whose outcome was decided ends on its next frame. A
// cinematic that does not replace the world leaves the battle alone; one that does suspends it.
TEST_F(BattleManagerTest, SuspendedBattlesKeepTheirBossesAndResumeInTheirLevel) {
    gametest::cTestActor boss(mWorld);
    boss.GetStatusInfo().SetHealth(40.0f);
    cScriptedBattle& battle = Scripted();
    Battles().StartBattle(HOTEL, 1);
    battle.mBosses[0] = {true, tActorHandle::Of(&boss), 3};
    Frame(0.1f);
    Battles().OnProfileReset();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED);
    EXPECT_EQ(battle.mSuspends, 1);
    EXPECT_EQ(battle.mBosses[0].mHealth, 40.0f);
    EXPECT_EQ(battle.GetBossActor(0), nullptr);
    EXPECT_FALSE(battle.mReady);
    EXPECT_FALSE(battle.mDataLoaded);
    SetLevel(46);
    Battles().OnWorldReady();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED) << "not its level";
    SetLevel(HOTEL_LEVEL);
    Battles().OnWorldReady();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_RUNNING);
    EXPECT_TRUE(battle.mDataLoaded);

    cCinematic shared;
    shared.mExclusive = false;
    Battles().OnCinematicStart(&shared);
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_RUNNING);
    cCinematic replacing;
    Battles().OnCinematicStart(&replacing);
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED);
    battle.mOutcome = cBattleInterface::OUTCOME_LOST;
    mWorld.Scene().SetElapsedSeconds(10.0f);  // later than the end delay: the end time is no "not ending"
    Battles().OnCinematicEnd(&replacing);
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_RUNNING);
    EXPECT_NEAR(battle.mEndTime, battle.Now() - battle.GetEndDelay(), 1e-4f) << "decided already: ends next frame";
    battle.mReady = true;  // its boss, despawned here, would otherwise hold it
    const std::string log = Logged([&] { Frame(0.01f); });
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_ENDED) << log;
    EXPECT_NE(log.find("[BATTLE] Battle 7 complete: status 1, player 0"), std::string::npos) << log;
}

// A decided battle resumed ends on its next frame however early in the scene's time it resumes: its end
// time lies a delay back, below 0 when the scene is younger than the delay, and is still an end time.
TEST_F(BattleManagerTest, ADecidedBattleResumedEarlyEndsOnItsNextFrame) {
    cScriptedBattle& battle = Scripted();
    for (const float elapsed : {10.0f, 1.5f, 1.0f, 0.0f}) {
        mWorld.Scene().SetElapsedSeconds(5.0f);
        Battles().StartBattle(HOTEL, 1);
        Frame(0.1f);
        cCinematic replacing;
        Battles().OnCinematicStart(&replacing);
        ASSERT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED) << elapsed;
        battle.mOutcome = cBattleInterface::OUTCOME_LOST;
        mWorld.Scene().SetElapsedSeconds(elapsed);
        Battles().OnCinematicEnd(&replacing);
        ASSERT_EQ(battle.mState, cBattleInterface::STATE_RUNNING) << elapsed;
        EXPECT_TRUE(battle.IsEnding()) << elapsed;
        battle.mReady = true;
        const std::string log = Logged([&] { Frame(0.01f); });
        EXPECT_EQ(battle.mState, cBattleInterface::STATE_ENDED) << elapsed << "\n" << log;
        battle.mOutcome = cBattleInterface::OUTCOME_UNDECIDED;
        Battles().EndBattleByIndex(HOTEL);
    }
}

// The interpreter's pending start: dropped (flags cleared, index kept) when the battle's level is not
// current; started as a test start in its level.
TEST_F(BattleManagerTest, ThePendingStartRunsAtWorldReadyOnlyInTheBattlesLevel) {
    SetLevel(46);
    gCustomTestBossTest = 1;
    gCustomTestBossNotMissionStarted = 1;
    gCustomTestBossBattle = cBattleManager::BATTLE_HANGMAN;
    Battles().OnWorldReady();
    EXPECT_EQ(Battles().GetActiveBattle(), nullptr);
    EXPECT_EQ(gCustomTestBossTest, 0);
    EXPECT_EQ(gCustomTestBossNotMissionStarted, 0);
    EXPECT_EQ(gCustomTestBossBattle, cBattleManager::BATTLE_HANGMAN);
    SetLevel(HOTEL_LEVEL);
    gCustomTestBossTest = 1;
    gCustomTestBossBattle = 99;
    Battles().OnWorldReady();
    EXPECT_EQ(Battles().GetActiveBattle(), nullptr) << "an index outside the table is none";
    gCustomTestBossTest = 1;
    gCustomTestBossNotMissionStarted = 1;
    gCustomTestBossBattle = HOTEL;
    Battles().OnWorldReady();
    cBattleInterface* hotel = Battles().GetActiveBattle();
    ASSERT_EQ(hotel, Battles().GetBattle(HOTEL));
    EXPECT_FALSE(hotel->mMissionStarted);
    Battles().EndBattleByIndex(HOTEL);
}

// The record: 113 bytes in their order, little-endian; read back whole. A malformed record fails and
// changes nothing; with the apply flag a battle read as running that was not comes back suspended and
// resumes at once in its level; an ended battle stays ended.
TEST_F(BattleManagerTest, TheBattleRecordRoundTripsAndAMalformedOneIsRefused) {
    cBattleInterface written(tBattleRecord{&mWorld.Scene(), "Record", HOTEL, HOTEL_LEVEL});
    written.mState = cBattleInterface::STATE_RUNNING;
    written.mBosses[2] = {true, {}, 4, 12.5f, COORD3(1.0f, 2.0f, 3.0f), 0.25f, false, true};
    written.mMissionStarted = false;
    uint8_t bytes[cBattleInterface::RECORD_SIZE + 8] = {};
    cAIMemoryStream out(bytes, sizeof(bytes), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(written.Serialise(&out, &cursor, 0));
    ASSERT_EQ(cursor, static_cast<uint32_t>(cBattleInterface::RECORD_SIZE));
    const uint8_t head[] = {1, 0, 0, 0, 0, 25, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof(head)), 0) << "state, then slot 0's used byte and kind";
    const uint32_t slot2 = 4 + 2 * 27;
    const uint8_t slot[] = {1, 4, 0, 0, 0, 0x00, 0x00, 0x48, 0x41, 0};
    EXPECT_EQ(std::memcmp(bytes + slot2, slot, sizeof(slot)), 0) << "used, kind 4, health 12.5, dead";
    EXPECT_EQ(bytes[slot2 + 26], 1) << "extra";
    EXPECT_EQ(bytes[cBattleInterface::RECORD_SIZE - 1], 0) << "mission-started last";

    // Read without the apply flag: checked and skipped.
    cBattleInterface skipped(tBattleRecord{&mWorld.Scene(), "Record", HOTEL, HOTEL_LEVEL});
    cAIMemoryStream in(bytes, sizeof(bytes), true);
    cursor = 0;
    EXPECT_TRUE(skipped.Serialise(&in, &cursor, 0));
    EXPECT_EQ(skipped.mState, cBattleInterface::STATE_IDLE);
    EXPECT_FALSE(skipped.mBosses[2].mUsed);

    // Applied: the slot comes back and the running battle resumes in its level.
    cBattleInterface& applied = Scripted();
    cursor = 0;
    cAIMemoryStream again(bytes, sizeof(bytes), true);
    EXPECT_TRUE(applied.Serialise(&again, &cursor, cBattleInterface::APPLY_FLAG));
    EXPECT_EQ(applied.mState, cBattleInterface::STATE_RUNNING);
    EXPECT_EQ(applied.mBosses[2].mBossKind, 4);
    EXPECT_EQ(applied.mBosses[2].mHealth, 12.5f);
    EXPECT_EQ(applied.mBosses[2].mPosition.z, 3.0f);
    EXPECT_TRUE(applied.mBosses[2].mExtra);
    EXPECT_FALSE(applied.mMissionStarted);

    struct tBad {
        const char* mWhat;
        uint32_t mAt;
        uint8_t mByte;
    } bads[] = {{"state 7", 0, 7}, {"kind 26", 5, 26}, {"used 2", 4, 2}, {"health NaN", 12, 0xFF}};
    for (const tBad& bad : bads) {
        uint8_t broken[sizeof(bytes)];
        std::memcpy(broken, bytes, sizeof(bytes));
        broken[bad.mAt] = bad.mByte;
        if (bad.mAt == 12) broken[11] = 0xFF, broken[10] = 0xFF, broken[9] = 0xFF;
        cBattleInterface reader(tBattleRecord{&mWorld.Scene(), "Record", 3, 29});
        cAIMemoryStream stream(broken, sizeof(broken), true);
        cursor = 0;
        const std::string log = Logged([&] { EXPECT_FALSE(reader.Serialise(&stream, &cursor, cBattleInterface::APPLY_FLAG)) << bad.mWhat; });
        EXPECT_NE(log.find("malformed"), std::string::npos) << bad.mWhat;
        EXPECT_EQ(reader.mState, cBattleInterface::STATE_IDLE) << bad.mWhat;
        EXPECT_FALSE(reader.mBosses[0].mUsed) << bad.mWhat;
    }
    // A cut record fails at its first missing field.
    cBattleInterface cut(&mWorld.Scene());
    cAIMemoryStream shorter(bytes, 50, true);
    cursor = 0;
    EXPECT_FALSE(cut.Serialise(&shorter, &cursor, cBattleInterface::APPLY_FLAG));
    // An ended battle stays ended whatever the record says.
    cBattleInterface ended(&mWorld.Scene());
    ended.mState = cBattleInterface::STATE_ENDED;
    cAIMemoryStream third(bytes, sizeof(bytes), true);
    cursor = 0;
    EXPECT_TRUE(ended.Serialise(&third, &cursor, cBattleInterface::APPLY_FLAG));
    EXPECT_EQ(ended.mState, cBattleInterface::STATE_ENDED);
    applied.End();
}

// The manager serialises all 22 in order: 22 records (the gunship's with its destruction record after
// it), and a failing one stops the rest.
TEST_F(BattleManagerTest, TheManagerSavesTheTwentyTwoRecordsInOrder) {
    cAICountingStream counting;
    uint32_t cursor = 0;
    EXPECT_TRUE(Battles().Serialise(&counting, &cursor, 0));
    // The train chase adds its animation time and speed to its record, the militia its four spawn
    // bytes; the gunship battle its own.
    EXPECT_EQ(counting.mTotal, 22u * cBattleInterface::RECORD_SIZE + 791u + 4u);
    uint8_t bytes[5 * cBattleInterface::RECORD_SIZE] = {};
    cAIMemoryStream small(bytes, sizeof(bytes), false);
    cursor = 0;
    EXPECT_FALSE(Battles().Serialise(&small, &cursor, 0));
    EXPECT_EQ(cursor, 5u * cBattleInterface::RECORD_SIZE) << "stopped at the sixth";
}

// An object that hits a boss deals nothing while no interval and amount are named, and the hit is
// ignored; a player's damage to an AI-controlled boss scores.
TEST_F(BattleManagerTest, AnObjectHitOnABossDealsNothingAndAPlayersBlowScores) {
    gametest::cTestActor player(mWorld);
    gametest::cTestActor boss(mWorld);
    boss.mRole = ROLE_NPC;
    boss.mControlState = 2;
    cBattleInterface battle(&mWorld.Scene());
    const auto objectHit = [&] {
        tHitInfo hit{};
        hit.mVictim = &boss;
        hit.mSecondAttacker = &player;
        hit.mDamage = 30.0f;
        battle.ScaleHitDamage(hit);
        return hit;
    };
    const tHitInfo hit = objectHit();
    EXPECT_EQ(hit.mDamage, 0.0f);
    EXPECT_TRUE(hit.mHandled);
    battle.mBosses[0] = {true, tActorHandle::Of(&boss), 3};  // the interval is kept per boss slot
    battle.mDamageTuning.mObjectHitAmount = 5.0f;
    battle.mDamageTuning.mObjectHitInterval = 1.0f;
    boss.GetStatusInfo().SetHealth(50.0f);
    mWorld.Scene().SetElapsedSeconds(10.0f);
    const tHitInfo once = objectHit();
    EXPECT_EQ(once.mDamage, 5.0f);
    EXPECT_FALSE(once.mHandled);
    const tHitInfo soon = objectHit();
    EXPECT_EQ(soon.mDamage, 0.0f) << "within the interval";
    EXPECT_TRUE(soon.mHandled);
    battle.OnActorDamaged(&player, &boss);
    battle.OnActorDamaged(&player, &player);
    EXPECT_EQ(battle.mPlayerScore[player.GetPlayerIndex()], 1);
    // The running battle hears of it through the manager; none running, nothing scores.
    Battles().OnActorKilled(&player, nullptr, &boss);
    cScriptedBattle& running = Scripted();
    Battles().StartBattle(HOTEL, 1);
    Battles().OnActorKilled(&player, nullptr, &boss);
    Battles().OnActorKilled(nullptr, nullptr, &boss);
    EXPECT_EQ(running.mPlayerScore[player.GetPlayerIndex()], 1);
    Battles().EndBattleByIndex(HOTEL);
}

// A world enemy of types 22 to 26 struck by a player scores for that player; other zombies do not.
TEST_F(BattleManagerTest, APlayersBlowOnAWorldEnemyScores) {
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    gametest::cTestActor player(mWorld);
    cZombieInfo* enemy = testsupport::MakePoolZombie(zombies, &mWorld.Scene(), COORD3(), 24, false);
    cZombieInfo* other = testsupport::MakePoolZombie(zombies, &mWorld.Scene(), COORD3(), 3, false);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(other, nullptr);
    cScriptedBattle& running = Scripted();
    Battles().StartBattle(HOTEL, 1);
    running.mWorldEnemies[0] = tZombieHandle::Of(enemy);
    running.mWorldEnemies[1] = tZombieHandle::Of(other);
    Battles().OnNotify61(&player, nullptr, nullptr, enemy, 0);
    Battles().OnNotify61(&player, nullptr, nullptr, other, 0);
    Battles().OnNotify61(nullptr, nullptr, nullptr, enemy, 0);
    EXPECT_EQ(running.mPlayerScore[player.GetPlayerIndex()], 1);
    Battles().EndBattleByIndex(HOTEL);
}

// A boss registered by name takes its slot with its kind and health and gets the slot's phantom,
// made once; suspended, the slot keeps the boss's health and the phantom goes with the data.
TEST_F(BattleManagerTest, ARegisteredBossGetsItsSlotAndPhantom) {
    cBossCharacter definition("boss_test");
    definition.mBossType = 10;
    cNPCActor* boss = SpawnBoss(definition, 2);
    ASSERT_NE(boss, nullptr);
    boss->GetStatusInfo().SetHealth(80.0f);
    cScriptedBattle& battle = Scripted();
    Battles().StartBattle(HOTEL, 1);
    EXPECT_FALSE(battle.RegisterBoss("nobody", 0));
    EXPECT_FALSE(battle.mBosses[0].mUsed);
    ASSERT_TRUE(battle.RegisterBoss("boss_test", 1));
    EXPECT_EQ(battle.GetBossActor(1), boss);
    EXPECT_EQ(battle.mBosses[1].mBossKind, 10);
    EXPECT_EQ(battle.mBosses[1].mHealth, 80.0f);
    cPhysicsPhantomObject* phantom = battle.mBossPhantoms[1];
    ASSERT_NE(phantom, nullptr);
    battle.RegisterBoss("boss_test", 1);
    EXPECT_EQ(battle.mBossPhantoms[1], phantom) << "made once";
    EXPECT_NE(battle.mAreaPhantom, nullptr);
    Battles().OnProfileReset();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED);
    EXPECT_EQ(battle.mBossPhantoms[1], nullptr);
    EXPECT_EQ(battle.mAreaPhantom, nullptr);
    boss->GetStatusInfo().SetHealth(5.0f);
    Battles().OnWorldReady();
    battle.RegisterBoss("boss_test", 1);
    EXPECT_EQ(boss->GetStatusInfo().GetHealth(), 80.0f) << "back with the health it was suspended with";
    Battles().EndBattleByIndex(HOTEL);
}

// A weapon not yet fully created keeps the battle waiting, advanced a frame each time, and logs with
// the waiting logs on; once its five creation bits are set it holds nothing. A registered weapon is out
// of the players' interactions, usable by the bosses when grabbable, and keeps the fixed render class.
TEST_F(BattleManagerTest, ABossWeaponHoldsTheReadinessUntilItIsCreated) {
    cDynamicProp* bat = mWorld.MakeProp("BossBat");
    ASSERT_NE(bat, nullptr);
    bat->mTransform->mFlag |= cDynamicProp::FLAG_INTERACTIVE;
    bat->mTransform->mFlag2 = 0x7;
    cBattleInterface battle(&mWorld.Scene());
    battle.RegisterBossWeapon("BossBat", 10, true, false);
    battle.RegisterBossWeapon("BossBat", -1, true, false);
    EXPECT_TRUE(battle.CheckBossesReady()) << "slots outside the ten take nothing";
    battle.RegisterBossWeapon("BossBat", 3, true, true);
    ASSERT_EQ(battle.GetWeapon(3), bat);
    EXPECT_EQ(bat->mTransform->mFlag & cDynamicProp::FLAG_INTERACTIVE, 0u);
    EXPECT_NE(bat->mTransform->mFlag & cDynamicProp::FLAG_USABLE_BY_ACTORS, 0u);
    EXPECT_EQ(bat->mRenderClass, 4);
    EXPECT_TRUE(battle.mWeaponExtra[3]);
    gLoadLog = 1;
    const std::string log = Logged([&] { EXPECT_FALSE(battle.CheckBossesReady()); });
    gLoadLog = 0;
    EXPECT_NE(log.find("WAITING: boss weapon(3 - BossBat) isn't created completely (flag1=0x"), std::string::npos)
        << log;
    EXPECT_NE(log.find("flag2=0x7)"), std::string::npos) << log;
    bat->mTransform->mFlag2 |= cBattleInterface::WEAPON_CREATED_BITS;
    EXPECT_TRUE(battle.CheckBossesReady());
}

// The readiness test waits for a weapon's sound bank too, which loads only near the camera unless it is
// asked for: a weapon the battle holds is asked for wherever it stands, kept loaded at the fixed
// streaming priority, and let go when the battle ends.
TEST_F(BattleManagerTest, AHeldWeaponAsksForItsBanksAndStaysLoadedUntilTheBattleEnds) {
    cDynamicProp* gun = mWorld.MakeProp("BossGun");
    ASSERT_NE(gun, nullptr);
    cBattleInterface battle(&mWorld.Scene());
    battle.RegisterBossWeapon("BossGun", 5, false, false);
    ASSERT_EQ(battle.GetWeapon(5), gun);
    EXPECT_NE(gun->mAudioBankFlags & cDynamicProp::AUDIO_BANKS_REQUESTED, 0);
    tPropPassFrame frame;
    tDynamicPropTransform far = *gun->GetDynamicTransform();
    far.mPosition = COORD3(900.0f, 0.0f, 0.0f);
    EXPECT_EQ(ComputePropPassPriority(far, frame), tPropPass::FIXED_PRIORITY);
    battle.End();
    EXPECT_EQ(gun->mAudioBankFlags & cDynamicProp::AUDIO_BANKS_REQUESTED, 0);
}

// Ending a running battle lets each boss go of its target and each player a boss holds go of the
// boss: the hold is released with the minigame's release mode on every machine.
TEST_F(BattleManagerTest, EndingABattleReleasesTheBossesHolds) {
    cBossCharacter definition("boss_holder");
    cNPCActor* boss = SpawnBoss(definition, 1);
    ASSERT_NE(boss, nullptr);
    cPlayerActor* player = mWorld.ActivePlayer(0);
    ASSERT_NE(player, nullptr);
    player->GetStatusInfo().mButtonMinigame.mBossGame = true;
    player->GetStatusInfo().mButtonMinigame.mBoss = tActorHandle::Of(boss);
    boss->GetNPCStatusInfo()->mBossStateInfo.mTargeting.mTarget = tActorHandle::Of(player);
    std::vector<int32_t> released;
    static std::vector<int32_t>* sink = nullptr;
    sink = &released;
    mWorld.Broadcasts().SetSendObserver([](cScene*, const cBroadcastEvent& event) {
        if (event.mBroadcastType == cBossMinigameBroadcastEvent::TYPE)
            sink->push_back(static_cast<const cBossMinigameBroadcastEvent&>(event).mMiniGameState);
    });
    cScriptedBattle& battle = Scripted();
    Battles().StartBattle(HOTEL, 1);
    battle.mBosses[0] = {true, tActorHandle::Of(boss), 3};
    Battles().EndBattleByIndex(HOTEL);
    mWorld.Broadcasts().SetSendObserver(nullptr);
    EXPECT_EQ(released, std::vector<int32_t>{3});
    EXPECT_FALSE(player->GetStatusInfo().mButtonMinigame.mBossGame);
    EXPECT_EQ(boss->GetNPCStatusInfo()->mBossStateInfo.mTargeting.mTarget.Get(), nullptr);
    EXPECT_EQ(battle.mEnds, 1);
}

// Two machines over loopback: a battle started on both becomes ready on the host at once and on the
// client only once its session's world is there (its set-up running then, once); the decided end slows
// the game and each machine ends with one completion whichever result reaches it first; a client whose
// session drops ends its battle without a result.
TEST(BattleCoop, BothMachinesRunTheBattleToOneEndEach) {
    using gametest::cTwoSceneSession;
    testsupport::cAssertRecorder::Clear();
    gTimeScale = 1.0f;
    cTwoSceneSession session;
    cScriptedBattle* battles[2] = {};
    cBattleInterface* replaced[2] = {};
    cScriptedBattle host(&session.Scene(cTwoSceneSession::HOST), HOTEL, HOTEL_LEVEL);
    cScriptedBattle client(&session.Scene(cTwoSceneSession::CLIENT), HOTEL, HOTEL_LEVEL);
    battles[cTwoSceneSession::HOST] = &host;
    battles[cTwoSceneSession::CLIENT] = &client;
    const auto manager = [&](int32_t machine) { return session.Scene(machine).GetAIManager()->GetBattleManager(); };
    const auto frame = [&](int32_t machine, float dt) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            scene.SetElapsedSeconds(scene.GetElapsedSeconds() + dt);
            manager(machine)->Update(dt);
        });
        session.Pump();
    };
    SetActiveOnlineUser(tOnlineUser{true, false, 1});
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        replaced[machine] = manager(machine)->mBattles[HOTEL];
        manager(machine)->mBattles[HOTEL] = battles[machine];
        session.As(machine, [&] { manager(machine)->StartBattle(HOTEL, 1); });
    }
    frame(cTwoSceneSession::HOST, 0.1f);
    frame(cTwoSceneSession::CLIENT, 0.1f);
    EXPECT_TRUE(host.mReady);
    EXPECT_FALSE(client.mReady) << "the client's session world is not there yet";
    EXPECT_EQ(client.mReadies, 0);
    SetActiveOnlineUser(tOnlineUser{true, true, 1});
    frame(cTwoSceneSession::CLIENT, 0.1f);
    EXPECT_TRUE(client.mReady);
    EXPECT_EQ(client.mReadies, 1);
    host.mOutcome = cBattleInterface::OUTCOME_WON;
    client.mOutcome = cBattleInterface::OUTCOME_WON_ON_CLIENT;
    frame(cTwoSceneSession::HOST, 0.1f);
    frame(cTwoSceneSession::CLIENT, 0.1f);
    EXPECT_EQ(gTimeScale, 0.5f);
    EXPECT_TRUE(host.IsEnding());
    EXPECT_TRUE(client.IsEnding()) << "the host's end time reaches the client";
    testing::internal::CaptureStdout();
    for (int32_t i = 0; i < 3; ++i) {
        frame(cTwoSceneSession::HOST, 1.0f);
        frame(cTwoSceneSession::CLIENT, 1.0f);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(host.mState, cBattleInterface::STATE_ENDED);
    EXPECT_EQ(client.mState, cBattleInterface::STATE_ENDED);
    EXPECT_EQ(host.mEnds, 1);
    EXPECT_EQ(client.mEnds, 1);
    EXPECT_EQ(gTimeScale, 1.0f);
    // The first result to arrive ends the battle on each machine; whatever comes later is dropped.
    int32_t completions = 0;
    for (size_t at = log.find("Battle 7 complete"); at != std::string::npos; at = log.find("Battle 7 complete", at + 1))
        ++completions;
    EXPECT_EQ(completions, 2) << "one on each machine\n" << log;

    // The client's session drops: its battle ends, and no result is sent.
    client.mOutcome = cBattleInterface::OUTCOME_UNDECIDED;
    session.As(cTwoSceneSession::CLIENT, [&] { manager(cTwoSceneSession::CLIENT)->StartBattle(HOTEL, 1); });
    testing::internal::CaptureStdout();
    session.As(cTwoSceneSession::CLIENT, [&] {
        SetOnlineSessionState(false, nullptr);
        manager(cTwoSceneSession::CLIENT)->Update(0.1f);
    });
    session.Pump();
    const std::string lost = testing::internal::GetCapturedStdout();
    EXPECT_EQ(client.mState, cBattleInterface::STATE_ENDED);
    EXPECT_NE(lost.find("[BATTLE] Battle 7 ends: the session is gone"), std::string::npos) << lost;
    EXPECT_EQ(lost.find("result"), std::string::npos) << lost;
    SetActiveOnlineUser(tOnlineUser{});
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
        manager(machine)->mBattles[HOTEL] = replaced[machine];
    gTimeScale = 1.0f;
}

}  // namespace
