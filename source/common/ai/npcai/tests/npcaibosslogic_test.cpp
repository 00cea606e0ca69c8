// The boss logic base driven frame by frame on a game scene with a boss NPC of the diva's kind and the
// diva battle running: the battle gate, the first state, the three-change cut, the idle without a
// target, the target switch, the scores, the candidate conditions and the damage accounting.
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/allocationcount.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/timedentrylist.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using gametest::cNamed;

constexpr int32_t DIVA = 18;
constexpr int32_t DIVA_BATTLE = 4;

// A base logic whose states follow a table: RunState of state s answers mNext[s] (s itself when the
// table has no row), optionally raising the event itself first.
class cScriptedBossLogic : public cNPCAIBossLogic {
public:
    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor*, tActorCommand*) override {
        ++mRuns;
        const int32_t next = state < static_cast<int32_t>(mNext.size()) ? mNext[static_cast<size_t>(state)] : state;
        if (mRaiseItself && next != state) RaiseStateChange(next, nullptr, __LINE__);
        return next;
    }
    void OnStateChange(int32_t from, int32_t to) override { mChanges.push_back({from, to}); }
    void OnTargetChanged(cGameActor* from, cGameActor* to) override {
        ++mTargetChanges;
        (void)from;
        (void)to;
    }
    void Hold(cGameActor* target, float chosen, float now) {
        mTarget = target;
        mTargetTime = chosen;
        mClock = now;
    }
    float Clock() const { return mClock; }

    std::vector<int32_t> mNext;
    bool mRaiseItself = false;
    int32_t mRuns = 0;
    int32_t mTargetChanges = 0;
    std::vector<std::pair<int32_t, int32_t>> mChanges;
};

// Sight as the test says it is.
class cSightWorld : public cBossMoverWorld {
public:
    float GetSceneTime(const cGameActor&) override { return 0.0f; }
    void SetProbeBox(std::shared_ptr<cPhysicsPhantomObject>&, const COORD3&, const COORD3&) override {}
    bool CastProbe(cPhysicsPhantomObject*, const COORD3&, const COORD3&, bool, tBossProbeHit*) override {
        return false;
    }
    void FindBossPath(cGameActor&, const COORD3&, const COORD3&, const tPathRequest&, tPathRecord&) override {}
    bool SnapToNavMesh(cGameActor&, COORD3&, float, uint8_t) override { return false; }
    bool IsClearLineBetween(cGameActor&, const COORD3&, const COORD3&, int32_t, float) override { return mClear; }
    cGameActor* GetSlotActor(cGameActor&, int32_t) override { return nullptr; }
    bool mClear = true;
};

class BossLogic : public ::testing::Test {
protected:
    void SetUp() override {
        mLogic = std::make_unique<cScriptedBossLogic>(&Scene());
        mBoss = SpawnNPC(0, cNPCItem::NPC_TYPE_BOSS_RERODIPATH, DIVA, "SampleBoss");
        ASSERT_NE(mBoss, nullptr);
        mBoss->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        mLogic->SetKind(DIVA);
        // Only the players a case places take part.
        for (int32_t index = 0; index < 4; ++index) Scene().GetActorManager()->GetPlayer(index)->SetInactive(true);
        SetNow(10.0f);
        SetBossMoverWorld(&mSight);
    }
    void TearDown() override { SetBossMoverWorld(nullptr); }

    cScene& Scene() { return mWorld.Scene(); }
    // The scene's clock and its seconds move together, as the scene's update keeps them.
    void SetNow(float seconds) {
        Scene().SetClock(SecondsToTicks(seconds));
        Scene().SetElapsedSeconds(TicksToSeconds(Scene().GetClock()));
    }
    cBattleInterface& Battle() { return *Scene().GetAIManager()->GetBattleManager()->GetBattle(DIVA_BATTLE); }
    void RunBattle(bool loaded, bool ready) {
        Battle().mState = cBattleInterface::STATE_RUNNING;
        Battle().mDataLoaded = loaded;
        Battle().mReady = ready;
    }
    cNPCActor* SpawnNPC(int32_t slot, int32_t npcType, int32_t bossKind, const char* name) {
        auto* character = new cNamed<cNPCItem>(name);
        character->mNPCType = npcType;
        character->mBossType = bossKind;
        mCharacters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        return Scene().GetActorManager()->SpawnNPC(request);
    }
    cNPCAIBossStateInfo& Info() { return mBoss->GetNPCStatusInfo()->mBossStateInfo; }
    bool Frame(float dt = 1.0f / 30.0f) {
        SetNow(Scene().GetElapsedSeconds() + dt);
        mCommand.Reset();
        return mLogic->Execute(mBoss, &mCommand);
    }
    cPlayerActor* Player(int32_t index, const COORD3& at) {
        cPlayerActor* player = mWorld.ActivePlayer(index);
        player->SetAnimFrame(at, 0.0f);
        return player;
    }

    std::vector<std::unique_ptr<cNPCItem>> mCharacters;
    cGameWorld mWorld;
    cSightWorld mSight;
    std::unique_ptr<cScriptedBossLogic> mLogic;
    cNPCActor* mBoss = nullptr;
    tActorCommand mCommand;
};

}  // namespace

// Outside a running, loaded and ready battle, or for a disabled boss: one idle (or dead) request and
// true, and nothing of the state or target is touched.
TEST_F(BossLogic, TheBattleGateIdlesTheBossAndAnswersTrue) {
    struct tCase {
        const char* mName;
        bool mRunning, mLoaded, mReady, mInactive, mDead;
        int32_t mAnim;
        bool mStartAtTime;
    };
    const tCase cases[] = {
        {"no battle runs", false, false, false, false, false, 72, false},
        {"the battle has not loaded", true, false, true, false, false, 72, false},
        {"its bosses are not ready", true, true, false, false, false, 72, false},
        {"the boss is disabled", true, true, true, true, false, 72, false},
        // Without an animation controller the resume value is 1, so the fall resumes from it.
        {"a dead boss outside the battle", false, false, false, false, true, 71, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Battle().mState = c.mRunning ? cBattleInterface::STATE_RUNNING : cBattleInterface::STATE_IDLE;
        Battle().mDataLoaded = c.mLoaded;
        Battle().mReady = c.mReady;
        mBoss->SetInactive(c.mInactive);
        mBoss->GetStatusInfo().mDead = c.mDead;
        const int32_t events = Info().mEventsApplied;
        EXPECT_TRUE(Frame());
        EXPECT_EQ(mCommand.mType, GOAL_BOSSGOAL);
        EXPECT_EQ(mCommand.mBoss.mState, c.mAnim);
        EXPECT_EQ(mCommand.mBoss.mStartAtTime, c.mStartAtTime);
        EXPECT_EQ(Info().mEventsApplied, events);
        EXPECT_EQ(Info().GetCurrentStateId(), -1);
        EXPECT_EQ(mLogic->mRuns, 0);
    }
    mBoss->SetInactive(false);
    mBoss->GetStatusInfo().mDead = false;
}

// The first frame enters Idle through the event before any target is chosen; without a valid target
// yet the state machine rests and the boss idles with its kind's animation. The next frame runs it.
TEST_F(BossLogic, TheFirstFrameEntersIdleThroughTheEventAndTheNextRunsTheStates) {
    RunBattle(true, true);
    cPlayerActor* player = Player(0, COORD3(3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Info().GetCurrentStateId(), 0);
    EXPECT_EQ(Info().mTargeting.mTarget.Get(), player) << "the switch went through the event too";
    EXPECT_EQ(mLogic->mRuns, 0);
    EXPECT_EQ(mCommand.mBoss.mState, 111) << "the diva's idle";
    EXPECT_EQ(GetBossMover(mBoss), &Info().mMover);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(mLogic->mRuns, 1);
    EXPECT_EQ(mLogic->GetTarget(), player);
    EXPECT_EQ(mCommand.mBoss.mState, 72) << "the default command, which the states may overwrite";
}

// A chain 0 -> 1 -> 2 -> 3 -> 4 stops at 3: three changes, three events, no fourth RunState. A class
// that raised the event itself is not announced twice.
TEST_F(BossLogic, AChainOfStatesIsCutAfterThreeChangesAndEachIsAnnouncedOnce) {
    RunBattle(true, true);
    Player(0, COORD3(3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Frame());
    for (bool itself : {false, true}) {
        SCOPED_TRACE(itself ? "the class raised the events" : "the base raised the events");
        ApplyBossStateChange(mBoss, nullptr, 0, 0.0f, false, Scene().GetElapsedSeconds());
        mLogic->mNext = {1, 2, 3, 4};
        mLogic->mRaiseItself = itself;
        mLogic->mRuns = 0;
        mLogic->mChanges.clear();
        const int32_t events = Info().mEventsApplied;
        ASSERT_TRUE(Frame());
        EXPECT_EQ(mLogic->mRuns, 3);
        EXPECT_EQ(mLogic->mChanges, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}, {2, 3}}));
        EXPECT_EQ(Info().mEventsApplied - events, 3);
        EXPECT_EQ(Info().GetCurrentStateId(), 3);
    }
}

// Nobody to fight: the boss is forced into Idle (its class told, the event sent once), holds where it
// stands and idles; the states do not run.
TEST_F(BossLogic, WithoutAValidTargetTheBossIsForcedIntoIdleAndHolds) {
    RunBattle(true, true);
    Player(0, COORD3(3.0f, 0.0f, 0.0f))->SetInactive(true);
    ASSERT_TRUE(Frame());
    ApplyBossStateChange(mBoss, nullptr, 5, 0.0f, false, Scene().GetElapsedSeconds());
    mLogic->mChanges.clear();
    mBoss->SetAnimFrame(COORD3(1.0f, 0.0f, 2.0f), 0.5f);
    const int32_t events = Info().mEventsApplied;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(mLogic->mRuns, 0);
    EXPECT_EQ(mLogic->mChanges, (std::vector<std::pair<int32_t, int32_t>>{{5, 0}}));
    EXPECT_EQ(Info().GetCurrentStateId(), 0);
    EXPECT_EQ(Info().mEventsApplied - events, 1);
    EXPECT_EQ(mCommand.mBoss.mState, 111);
    EXPECT_FLOAT_EQ(Info().mMover.mTarget.x, 1.0f);
    EXPECT_FLOAT_EQ(Info().mMover.mTarget.z, 2.0f);
    EXPECT_FLOAT_EQ(Info().mMover.mTargetHeading, 0.5f);
    // Already idle: no further event.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Info().mEventsApplied - events, 1);
}

// The switch: the best candidate replaces a target held over a second; a younger one is kept; ties go
// to the lower slot; a proposal of nobody never raises a change.
TEST_F(BossLogic, TheTargetSwitchesOnlyToSomebodyAndOnlyWhenItShould) {
    RunBattle(true, true);
    cPlayerActor* first = Player(0, COORD3(50.0f, 0.0f, 0.0f));
    cPlayerActor* second = Player(1, COORD3(2.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Info().mTargeting.mTarget.Get(), second) << "the nearer scores more";
    EXPECT_EQ(mLogic->mTargetChanges, 1);
    // Equal places: the lower slot goes first, but a target younger than a second is kept.
    first->SetAnimFrame(COORD3(-2.0f, 0.0f, 0.0f), 0.0f);
    Info().mCandidates[0].mBattleZoneScore = Info().mCandidates[1].mBattleZoneScore = 5;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Info().mTargeting.mTarget.Get(), second);
    Frame(1.5f);
    EXPECT_EQ(Info().mTargeting.mTarget.Get(), first) << "held over a second: the lower slot of a tie";
    EXPECT_EQ(mLogic->mTargetChanges, 2);
    // Nobody scores and the main player is none: the target stays, no event.
    first->SetInactive(true);
    second->SetInactive(true);
    Scene().SetLocalUserPlayer(9);
    const int32_t events = Info().mEventsApplied;
    Frame(2.0f);
    EXPECT_EQ(Info().mTargeting.mTarget.Get(), first);
    EXPECT_EQ(Info().mEventsApplied, events) << "already idle, and no switch to nobody";
    Scene().SetLocalUserPlayer(0);
}

TEST_F(BossLogic, ShouldSwitchTargetFollowsHoldTimeAndTheCurrentTargetsFight) {
    RunBattle(true, true);
    cPlayerActor* current = Player(0, COORD3(3.0f, 0.0f, 0.0f));
    cPlayerActor* other = Player(1, COORD3(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Frame());
    struct tCase {
        const char* mName;
        cGameActor* mCurrent;
        cGameActor* mCandidate;
        float mHeld;
        bool mDead;
        bool mSwitch;
    };
    const tCase cases[] = {
        {"the same target", current, current, 5.0f, false, false},
        {"no current target", nullptr, other, 0.0f, false, true},
        {"held over the minimum", current, other, 1.01f, false, true},
        {"held exactly the minimum", current, other, 1.0f, false, false},
        {"a young target that is dead", current, other, 0.2f, true, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mLogic->Hold(c.mCurrent, 10.0f, 10.0f + c.mHeld);
        current->GetStatusInfo().mDead = c.mDead;
        EXPECT_EQ(mLogic->ShouldSwitchTarget(c.mCandidate), c.mSwitch);
    }
    current->GetStatusInfo().mDead = false;
}

// The default score with the fixed tuning, for a player near the boss with its random term fixed.
TEST_F(BossLogic, TheDefaultScoreOfPlayersNPCsAndTheBoss) {
    RunBattle(true, true);
    cPlayerActor* player = Player(0, COORD3(3.0f, 0.0f, 0.0f));
    cNPCActor* npc = SpawnNPC(1, cNPCItem::NPC_TYPE_NON_INTERACTIVE, 25, "Bystander");
    ASSERT_NE(npc, nullptr);
    npc->SetAnimFrame(COORD3(0.0f, 0.0f, 3.0f), 0.0f);
    ASSERT_TRUE(Frame());
    tBossTargetCandidate& p = Info().mCandidates[0];
    struct tCase {
        const char* mName;
        float mDistanceSq;
        bool mVisible, mDown;
        int32_t mScore, mProximity;
    };
    // random 4 + 1 + visibility 8 + proximity
    const tCase cases[] = {
        {"just inside 4 units", 15.99f, true, false, 4 + 1 + 8 + 40, 40},
        {"at 4 units", 16.0f, true, false, 4 + 1 + 8 + 30, 30},
        {"unseen at 30 units", 900.0f, false, false, 4 + 1 + 20, 20},
        {"at 60 units", 3600.0f, false, false, 4 + 1, 0},
        {"down", 1.0f, true, true, 1, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        p.mDistanceSq = c.mDistanceSq;
        p.mVisible = tBossConditionClock();
        p.mVisible.Update(c.mVisible, 1.0f);
        p.mDown = tBossConditionClock();
        p.mDown.Update(c.mDown, 1.0f);
        p.mBattleZoneScore = 4;
        mLogic->Hold(player, mLogic->Clock(), mLogic->Clock());
        mLogic->ScoreTarget(p);
        EXPECT_EQ(p.mScore, c.mScore);
        if (!c.mDown) { EXPECT_EQ(p.mDistanceScore, c.mProximity); }
        if (!c.mDown) { EXPECT_EQ(p.mBattleZoneScore, 4) << "kept while the target is young"; }
    }
    // Out of reach the random term is gone and a player scores its bare 1.
    p.mDown = tBossConditionClock();
    p.mInArea = tBossConditionClock();
    p.mDistanceSq = 3600.0f;
    mLogic->ScoreTarget(p);
    EXPECT_EQ(p.mBattleZoneScore, 0);
    EXPECT_EQ(p.mScore, 1);
    // Another NPC scores only its damage term; with none, 0. The boss itself is no target.
    mLogic->ScoreTarget(Info().mCandidates[5]);
    EXPECT_EQ(Info().mCandidates[5].mScore, 0);
    mLogic->ScoreCandidates();
    EXPECT_EQ(Info().mCandidates[4].mScore, -1);
}

// The damage term: all of the recent damage (rate 1) just dealt gives 30 x 3; the dominant attacker
// also takes the recent-hit bonus.
TEST_F(BossLogic, DamageDoneToTheBossDominatesTheScore) {
    RunBattle(true, true);
    // The first is the target from the start whatever its random term: it stands far nearer.
    cPlayerActor* player = Player(0, COORD3(3.0f, 0.0f, 0.0f));
    cPlayerActor* other = Player(1, COORD3(45.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Frame());
    mLogic->OnWeaponHitObjectB(player, mBoss, nullptr, 3, 100.0f, nullptr);
    mLogic->OnWeaponHitObjectB(other, mBoss, nullptr, 3, 10.0f, nullptr);
    ASSERT_TRUE(Frame());
    const tBossTargetCandidate& p = Info().mCandidates[0];
    EXPECT_EQ(p.mVsBossScore, 30 * 2) << "int(30 x 1) x int(3 x (8 - 1/30) / 8)";
    EXPECT_EQ(p.mVsBossExcessiveScore, 10) << "ten times the second's share";
    EXPECT_EQ(Info().mCandidates[1].mVsBossExcessiveScore, 0);
    EXPECT_EQ(Info().mTargeting.mTarget.Get(), player);
}

// Hits resolved by peers: amounts that are no finite, non-negative number never reach the lists, the
// rankings or the scores; an unknown hit kind is kept as none.
TEST_F(BossLogic, DamageThatIsNoNumberNeverReachesTheRankings) {
    RunBattle(true, true);
    cPlayerActor* player = Player(0, COORD3(3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Frame());
    for (float amount : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f})
        mLogic->OnWeaponHitObjectB(player, mBoss, nullptr, 3, amount, nullptr);
    const tTimedEntryList& hits = Info().mCandidates[0].mFirstList;
    EXPECT_EQ(hits.mNextIndex, 0);
    EXPECT_EQ(hits.mTotal, 0.0f);
    mLogic->OnWeaponHitObjectB(player, mBoss, nullptr, 87, 5.0f, nullptr);
    EXPECT_EQ(hits.mEntries[0].mKind, tTimedEntryList::NO_KIND);
    ASSERT_TRUE(Frame());
    for (const tBossRankEntry& entry : Info().mDamageReceivedRanking) EXPECT_TRUE(std::isfinite(entry.mValue));
    EXPECT_EQ(Info().mDamageReceivedRanking[0].mIndex, 0);
    EXPECT_FLOAT_EQ(Info().mDamageReceivedRanking[0].mValue, 5.0f);
}

// The logs: the boss's hits on a player and the hits on the boss; the 21st overwrites entry 0 while
// the total keeps growing; a logic of another kind hears nothing; a hit from inside the clearout range
// engages the attacker (answering whether it was engaged already).
TEST_F(BossLogic, TheHitLogsAndTheEngagementFromAHit) {
    RunBattle(true, true);
    cPlayerActor* player = Player(0, COORD3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    for (int32_t i = 0; i < 21; ++i)
        mLogic->OnPlayerKnockedA(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(player), 0, 2,
                                 static_cast<tAIWord>(std::bit_cast<uint32_t>(static_cast<float>(i + 1))), 0);
    const tTimedEntryList& dealt = Info().mCandidates[0].mSecondList;
    EXPECT_FLOAT_EQ(dealt.mEntries[0].mAmount, 21.0f);
    EXPECT_FLOAT_EQ(dealt.mTotal, 231.0f);
    EXPECT_EQ(dealt.mNextIndex, 1);
    EXPECT_FLOAT_EQ(dealt.mEntries[0].mDistance, 1.0f);
    ASSERT_TRUE(Info().mCandidates[0].mInClearoutRange.IsTrue());
    EXPECT_FALSE(mLogic->AccumulateDamage(player, mBoss, 1, 2.0f));
    EXPECT_TRUE(Info().mCandidates[0].mEngaged.IsTrue());
    EXPECT_TRUE(mLogic->AccumulateDamage(player, mBoss, 1, 2.0f));
    mLogic->SetKind(3);
    const float total = Info().mCandidates[0].mFirstList.mTotal;
    mLogic->OnBossHitByNPC(player, mBoss, nullptr, 1, 7.0f, nullptr);
    EXPECT_FLOAT_EQ(Info().mCandidates[0].mFirstList.mTotal, total) << "not its boss";
    mLogic->SetKind(DIVA);
}

// The conditions each frame: distance and bearing, strict clearout range, the engagement holding for
// half a second out of range, a disabled actor's record left as it was.
TEST_F(BossLogic, TheCandidatesConditionsFollowTheirRules) {
    RunBattle(true, true);
    cPlayerActor* player = Player(0, COORD3(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    tBossTargetCandidate& p = Info().mCandidates[0];
    EXPECT_FLOAT_EQ(p.mDistanceSq, 1.0f);
    EXPECT_NEAR(p.mRelativeAngle, 0.0f, 1e-5f);
    mLogic->AccumulateDamage(player, mBoss, 1, 1.0f);
    struct tStep {
        COORD3 mAt;
        float mDt;
        bool mInRange, mEngaged;
    };
    const float edge = std::sqrt(Info().mTuning.mClearoutRangeSquared);
    const tStep steps[] = {
        {{0.0f, 0.0f, edge}, 0.1f, false, true},   // the range is strict
        {{0.0f, 0.0f, 3.0f}, 0.3f, false, true},   // out for 0.3 s
        {{0.0f, 0.0f, 3.0f}, 0.3f, false, false},  // out for 0.6 s: gone
        {{0.0f, 0.0f, 1.0f}, 0.1f, true, false},   // back in range: only a hit engages again
    };
    for (const tStep& s : steps) {
        player->SetAnimFrame(s.mAt, 0.0f);
        ASSERT_TRUE(Frame(s.mDt));
        EXPECT_EQ(p.mInClearoutRange.IsTrue(), s.mInRange) << s.mAt.z;
        EXPECT_EQ(p.mEngaged.IsTrue(), s.mEngaged) << s.mAt.z;
    }
    // Behind and to the left: a bearing of about -3/4 pi, within minus pi to pi.
    player->SetAnimFrame(COORD3(-2.0f, 0.0f, -2.0f), 0.0f);
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(p.mRelativeAngle, -2.3561945f, 1e-4f);
    const tBossConditionClock visible = p.mVisible;
    player->SetInactive(true);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(p.mIdentity, tBossTargetCandidate::NO_IDENTITY);
    EXPECT_FLOAT_EQ(p.mDistanceSq, 1e20f);
    EXPECT_EQ(p.mVisible.mTrueTime, visible.mTrueTime);
    EXPECT_EQ(p.mVisible.mFalseTime, visible.mFalseTime);
}

TEST_F(BossLogic, TheIdleAnimationOfEachKind) {
    const int32_t expected[] = {10,  37,  72,  712, 588, 237, 266, 281, 411, 95, 560, 426, 840,
                                840, 785, 822, 365, 329, 111, 864, 72,  72,  20,  20,  20, 72};
    for (int32_t kind = 0; kind <= 25; ++kind)
        EXPECT_EQ(cNPCAIBossLogic::IdleAnimStateOfKind(kind), expected[kind]) << kind;
    EXPECT_EQ(cNPCAIBossLogic::IdleAnimStateOfKind(-1), 72);
    EXPECT_EQ(mLogic->GetIdleAnimState(nullptr), 72);
}

TEST_F(BossLogic, AFrameOfARunningBossAllocatesNothing) {
    RunBattle(true, true);
    Player(0, COORD3(3.0f, 0.0f, 0.0f));
    Player(1, COORD3(-3.0f, 0.0f, 0.0f));
    mLogic->mNext = {1, 0};
    mLogic->mChanges.reserve(16);  // the test's own record of the changes
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    const uint64_t before = GetAllocationCount();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(GetAllocationCount() - before, 0u);
}

// The level-ready notice reaches every boss logic once, through the AI manager's list.
TEST_F(BossLogic, TheLevelReadyNoticeReachesEachLogicOnce) {
    cAIManager& ai = *Scene().GetAIManager();
    auto* npcAI = static_cast<cNPCAI*>(ai.GetMember(AI_MEMBER_NPC_AI));
    std::vector<int32_t> before;
    for (int32_t kind = 0; kind < cNPCAI::NUM_LOGIC_LISTENERS; ++kind)
        before.push_back(npcAI->GetBossLogic(kind)->GetLevelReadyCount());
    ai.OnNotify143();
    for (int32_t kind = 0; kind < cNPCAI::NUM_LOGIC_LISTENERS; ++kind)
        EXPECT_EQ(npcAI->GetBossLogic(kind)->GetLevelReadyCount(), before[static_cast<size_t>(kind)] + 1) << kind;
}

// Both ends of a range are in; an empty entry (time -1) never matches; the kinds count apart.
TEST(TimedEntryList, RangesAreInclusiveAndEmptyEntriesNeverMatch) {
    tTimedEntryList list;
    for (tTimedEntryList::tEntry& entry : list.mEntries) tTimedEntryList::InitEntry(entry);
    list.Add(1.0f, 2.0f, 4, 0.5f);
    list.Add(2.0f, 3.0f, 5, 1.5f);
    list.Add(3.0f, 4.0f, 4, 2.5f);
    EXPECT_FLOAT_EQ(list.SumInRange(1.0f, 3.0f, 0.5f, 2.5f), 9.0f);
    EXPECT_EQ(list.CountInRange(1.0f, 2.0f, -1.0f, 1e20f), 2);
    EXPECT_EQ(list.CountInRange(-1.0f, -1.0f, -1.0f, 1e20f), 0) << "empty entries";
    EXPECT_EQ(list.CountOfKind(0.0f, 5.0f, 4), 2);
    EXPECT_FLOAT_EQ(list.SumInRange(1.5f, 2.5f, 2.0f, 3.0f), 0.0f);
}

// The NPC AI drives the diva's own logic in her battle, and the hits on her reach that logic through
// the AI manager's list: a player's blow lands in the player's candidate log.
TEST_F(BossLogic, TheNPCAIDrivesTheKindsLogicAndTheHitsReachItThroughTheList) {
    RunBattle(true, true);
    cPlayerActor* player = Player(0, COORD3(3.0f, 0.0f, 0.0f));
    cAIManager& ai = *Scene().GetAIManager();
    auto* npcAI = static_cast<cNPCAI*>(ai.GetMember(AI_MEMBER_NPC_AI));
    npcAI->OnCharacterRegistered(mBoss);
    cNPCAIBossLogic* diva = npcAI->GetBossLogic(DIVA);
    ASSERT_EQ(diva->GetKind(), DIVA);
    npcAI->Update(1.0f / 30.0f);
    EXPECT_EQ(npcAI->GetCommandLogicId(0), 30);
    EXPECT_EQ(diva->GetBoundBoss(), mBoss);
    EXPECT_EQ(Info().GetCurrentStateId(), 0);
    ai.OnWeaponHitObjectB(player, mBoss, nullptr, 3, 12.0f, nullptr);
    EXPECT_FLOAT_EQ(Info().mCandidates[0].mFirstList.mTotal, 12.0f);
}
