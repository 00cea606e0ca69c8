// The protester's logic on a scripted protester battle: the protester in its first boss slot, the
// battle area (-30..30 on both axes), seven position nodes and two hiding places parsed into the
// battle's lists, and the player as his target. The score table from each state, the holds of the
// battle's first seconds and of "disable", the dodge variants, the charge that stops or grabs and the
// target given back as it ends, the hidden protester's jump-out test and an empty look-out slot.
#include "source/common/ai/npcai/assignments/npcaiprotesterlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleprotester.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::Anim;
using bosslogictest::AnimAt;
using bosslogictest::Main;
using bosslogictest::Place;

using Logic = cNPCAIProtesterLogic;
using Data = cNPCAIProtesterStateData;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t CHASE = Logic::STATE_CHASE;
constexpr int32_t DODGE = Logic::STATE_DODGE;
constexpr int32_t RELENT = Logic::STATE_RELENT;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t RETREAT = Logic::STATE_RETREAT;
constexpr int32_t TAUNT = Logic::STATE_TAUNT;
constexpr int32_t CLEAROUT = Logic::STATE_CLEAROUT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t CHARGE = Logic::STATE_CHARGE;
constexpr int32_t DEBUG = Logic::STATE_DEBUG;
constexpr float NOW = 100.0f;

class cTestProtester : public bosslogictest::tBossLogicProbe<cNPCAIProtesterLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    void SetFlameThreat(float at) { mLastFlameThreatTime = at; }
};

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_protester.txt");
}

// The protester at the origin facing +z in the running protester battle; the player 5 ahead of him.
class ProtesterLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gProtesterBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleProtester*>(
            scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleProtester::INDEX));
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode A0 { Boss = "boss_protester" Type = 4 Location = "-30,0,-30" }
            cBossNode A1 { Boss = "boss_protester" Type = 4 Location = "30,0,-30" }
            cBossNode A2 { Boss = "boss_protester" Type = 4 Location = "30,0,30" }
            cBossNode A3 { Boss = "boss_protester" Type = 4 Location = "-30,0,30" }
            cBossNode P0 { Boss = "boss_protester" Type = 1 Location = "-10,0,-10" }
            cBossNode P1 { Boss = "boss_protester" Type = 1 Location = "10,0,-10" }
            cBossNode P2 { Boss = "boss_protester" Type = 1 Location = "10,0,10" }
            cBossNode P3 { Boss = "boss_protester" Type = 1 Location = "-10,0,10" }
            cBossNode P4 { Boss = "boss_protester" Type = 1 Location = "0,0,-20" }
            cBossNode P5 { Boss = "boss_protester" Type = 1 Location = "0,0,20" }
            cBossNode P6 { Boss = "boss_protester" Type = 1 Location = "20,0,0" }
            cBossNode H0 { Boss = "boss_protester" Type = 5 Location = "-25,0,-25" Rotation = "0,0.5,0" }
            cBossNode H1 { Boss = "boss_protester" Type = 5 Location = "25,0,25" Rotation = "0,-1.5,0" }
        )"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        mBattle->mElapsed = NOW;
        mProtester.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mProtester.mBossType = Logic::KIND;
        tSpawnNPCRequest request;
        request.mCharacter = &mProtester;
        request.mRequestedSlot = 0;
        mBoss = scene.GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mBoss, nullptr);
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 5.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[Logic::KIND][state].mKind = Logic::KIND;
            BossStateDefTable[Logic::KIND][state].mState = state;
        }
        mLogic.SetKind(Logic::KIND);
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Block(), nullptr);
        ASSERT_EQ(Block()->mNodeCounts[Data::POSITION_NODES], 7);
        ASSERT_EQ(Block()->mNodeCounts[Data::HIDING_NODES], 2);
        ASSERT_EQ(Block()->mNodeCounts[Data::AREA_NODES], 4);
    }
    void TearDown() override {
        gProtesterBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    void SetNow(float now) { mLogic.SetClock(bosslogictest::SetSceneNow(mWorld.Scene(), now)); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Data* Block() { return mLogic.Block(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    void Enter(int32_t state, float enteredAt = NOW) { bosslogictest::Enter(mBoss, state, enteredAt, NOW); }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    // The player in sight since the seconds ago.
    void SeenFor(float seconds) {
        Target().mVisible.mFalseTime = NOW - seconds;
        Target().mVisible.mTrueTime = NOW;
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    gametest::cNamed<cNPCItem> mProtester{"boss_protester"};
    tProtesterBossTuning mSavedTuning;
    cBattleProtester* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestProtester mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// Each rating from the current state; a later candidate wins only with a strictly greater priority,
// so Idle's 15 for a target out of the fight holds against Relent, Taunt and Debug at 15.
TEST_F(ProtesterLogicTest, TheScoreTableChoosesFromTheCurrentState) {
    struct tCase {
        const char* mName;
        int32_t mState;
        float mDistance;
        float mSeen;  // seconds the target has been in sight, -1 out of sight
        bool mTargetDead, mBossDead, mDebugTask, mShotAt;
        int32_t mRelentPhase;
        float mFlameThreatAgo;  // -1 never
        int32_t mDesiredAnim;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"a target out of the fight: Idle 15", IDLE, 5, 1, true, false, false, false, 0, -1, 588, IDLE},
        {"hiding from it: Idle 15 over Relent 15", RELENT, 5, 1, true, false, false, false, 3, -1, 588, IDLE},
        {"the debug task: Idle 15 over Debug 15", IDLE, 5, 1, true, false, true, false, 0, -1, 588, IDLE},
        {"dead: Dead 16 over Idle 15", RELENT, 5, 1, true, true, false, false, 3, -1, 588, DEAD},
        {"hidden from a live target: Relent 15", RELENT, 5, 1, false, false, false, false, 3, -1, 588, RELENT},
        {"in reach and seen: Melee 6 over Chase 2", IDLE, 2, 1, false, false, false, false, 0, -1, 588, MELEE},
        {"in reach, not seen long: Chase 2", IDLE, 2, 0.1f, false, false, false, false, 0, -1, 588, CHASE},
        {"shot at, beyond 0.6 of the reach: Charge 8, no Melee", IDLE, 2, 1, false, false, false, true, 0, -1, 588,
         CHARGE},
        {"a flamethrower a second ago: Retreat 12", IDLE, 5, 1, false, false, false, false, 0, 1, 588, RETREAT},
        {"past the retreat time: no Retreat", IDLE, 3, 0.1f, false, false, false, false, 0, 2.5f, 588, CHASE},
        {"charging on: Charge 15", CHARGE, 3, 1, false, false, false, false, 0, -1, 587, CHARGE},
        {"a charge stopping: 11 loses to Clearout 14", CHARGE, 2, 2, false, false, false, false, 0, -1, 577, CLEAROUT},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        for (float& left : Info().mExitTimes) left = -1.0f;  // no state left before
        Place(mPlayer, {0.0f, 0.0f, c.mDistance}, PI);
        mPlayer->GetStatusInfo().mDead = c.mTargetDead;
        mBoss->GetStatusInfo().mDead = c.mBossDead;
        mBoss->GetStatusInfo().mPendingHit = false;
        gProtesterBossTuning.mProtesterDebugTask = c.mDebugTask;
        if (c.mSeen >= 0.0f)
            SeenFor(c.mSeen);
        else
            Target().mVisible.Update(false, NOW);
        Block()->mHitsTaken = tDamageHistory();
        if (c.mShotAt) Block()->mHitsTaken.Add(10.0f, 10.0f);
        Block()->mRelentPhase = c.mRelentPhase;
        mLogic.SetFlameThreat(c.mFlameThreatAgo < 0.0f ? -1.0f : NOW - c.mFlameThreatAgo);
        mLogic.SetAnim(c.mDesiredAnim);
        // Crowded: three hits from within the swing reach make Clearout wanted wherever it is rated.
        for (tBossTargetCandidate& candidate : Info().mCandidates) candidate.mFirstList.Init();
        if (c.mDesiredAnim == 577)
            for (int32_t i = 0; i < 3; ++i) Target().mFirstList.Add(NOW, 10.0f, 0, 1.0f);
        EXPECT_EQ(mLogic.ArbitrateState(c.mState), c.mWinner);
    }
}

// The battle's first 2 seconds, and "disable", hold him in place facing the target, in Idle whatever
// the ratings would say.
TEST_F(ProtesterLogicTest, TheBattlesFirstSecondsAndDisableHoldHimIdle) {
    Place(mPlayer, {3.0f, 0.0f, 0.0f});
    SeenFor(1.0f);
    mBattle->mElapsed = 1.5f;
    Enter(CHASE);
    EXPECT_EQ(Run(CHASE), IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LOCOMOTION);
    EXPECT_NEAR(mCommand.mBoss.mHeading, PI / 2.0f, 1e-5f) << "towards the target";
    mBattle->mElapsed = NOW;
    gProtesterBossTuning.mDisable = true;
    EXPECT_EQ(Run(CHASE), IDLE);
    gProtesterBossTuning.mDisable = false;
    EXPECT_NE(Run(CHASE), IDLE) << "rated again";
}

// The sidestep variant is 1 exactly when the swings reached "protester_melee_limit", and the count
// restarts; below it, 2 or 3. The variant is the frame's mode word while the sidestep plays.
TEST_F(ProtesterLogicTest, TheDodgeVariantFollowsTheMeleeCount) {
    for (int32_t count : {0, 2, 3, 5}) {
        SCOPED_TRACE(count);
        Block()->mMeleeCount = count;
        Enter(DODGE);
        Info().mStateChanged = true;
        mLogic.SetAnim(Logic::ANIM_LOCOMOTION);
        EXPECT_EQ(Run(DODGE), DODGE);
        if (count >= 3) {
            EXPECT_EQ(Block()->mDodgeVariant, 1);
            EXPECT_EQ(Block()->mMeleeCount, 0);
        } else {
            EXPECT_TRUE(Block()->mDodgeVariant == 2 || Block()->mDodgeVariant == 3) << Block()->mDodgeVariant;
            EXPECT_EQ(Block()->mMeleeCount, count);
        }
        EXPECT_EQ(Info().mChosenVariant, Block()->mDodgeVariant);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_SIDESTEP);
    }
}

// A charge whose run ends on a target neither hit nor reeling stops: the stop animation, result 4, half
// a second of standing and no Relent bonus after it; one that grabbed gives Relent 11 for 3 seconds.
TEST_F(ProtesterLogicTest, AChargeThatMissesStopsWithoutARelentBonus) {
    Place(mPlayer, {0.0f, 0.0f, 3.0f}, PI);
    Enter(CHARGE);
    Info().mStateChanged = true;
    EXPECT_EQ(Run(CHARGE), CHARGE);
    Info().mStateChanged = false;
    EXPECT_EQ(Block()->mChargePhase, 1);
    EXPECT_FALSE(Block()->mChargeVariant) << "neither shot at nor fresh from a retreat";
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_CHARGE_RUN);
    EXPECT_TRUE(mCommand.mBoss.mForce) << "the first frame";

    AnimAt(mBoss, Logic::ANIM_CHARGE_RUN, 1.0f);
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_EQ(Block()->mChargePhase, 4) << "the run ended on an untouched target";
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_CHARGE_STOP);
    AnimAt(mBoss, Logic::ANIM_CHARGE_STOP, 1.0f);
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_EQ(Block()->mChargePhase, 6);
    EXPECT_EQ(Block()->mChargeResult, 4);
    SetNow(NOW + 0.6f);
    EXPECT_EQ(Run(CHARGE), IDLE) << "after half a second of standing";

    Enter(IDLE);
    mBattle->mElapsed = NOW;
    SetNow(NOW + 1.0f);
    EXPECT_EQ(mLogic.RateRelent(), 0) << "a stop gives no Relent bonus";
    Block()->mChargeResult = 5;
    EXPECT_EQ(mLogic.RateRelent(), 11) << "a grab does";
    SetNow(NOW + 3.5f);
    EXPECT_EQ(mLogic.RateRelent(), 0) << "for 3 seconds";
}

// The second set's run ending on a reeling target grabs it; leaving Charge while it is still held
// gives it the release animation 583 at the place it stood as the grab began, heading turned by pi.
TEST_F(ProtesterLogicTest, LeavingChargeReleasesAHeldTargetWhereTheGrabBegan) {
    Place(mPlayer, {1.0f, 0.0f, 2.0f}, 0.5f);
    Enter(CHARGE);
    Block()->mChargeVariant = true;
    Block()->mChargePhase = 2;
    Block()->mFacingEachOther = true;
    Anim(mPlayer, 286);  // a hit reaction
    EXPECT_EQ(Run(CHARGE), CHARGE);
    ASSERT_EQ(Block()->mChargePhase, 5);
    EXPECT_EQ(Block()->mChargeResult, 5);

    Place(mPlayer, {4.0f, 0.0f, 4.0f}, 2.0f);
    Anim(mPlayer, Logic::ANIM_TARGET_GRABBED_FACING);
    mLogic.OnStateChange(CHARGE, IDLE);
    const cAnimRequest& request = mPlayer->GetStatusInfo().mAnimRequest;
    EXPECT_EQ(request.mState, Logic::ANIM_TARGET_RELEASED_FACING);
    EXPECT_FLOAT_EQ(request.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(request.mPosition.z, 2.0f);
    EXPECT_NEAR(request.mHeading, 0.5f - PI, 1e-5f);
}

// Hidden, he comes out beside a target in the area that stands near his nearest hiding place: the
// squared distance is held against "protester_charge_range" itself, so at the default 4.5 a target 3
// away waits out "protester_stall_wait" and one 2 away brings him out at once.
TEST_F(ProtesterLogicTest, TheHiddenProtesterComesOutBesideANearTarget) {
    struct tCase {
        const char* mName;
        float mDistance;
        float mHidden;
        bool mMoves;
    };
    const tCase cases[] = {
        {"3 away after 3 s: waits", 3.0f, 3.0f, false},
        {"3 away past the stall wait: comes out", 3.0f, 6.5f, true},
        {"2 away after 3 s: comes out", 2.0f, 3.0f, true},
        {"2 away within the first 2 s: waits", 2.0f, 1.5f, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(RELENT);
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        Block()->mRelentPhase = 3;
        Block()->mRelentPhaseTime = NOW - c.mHidden;
        Block()->mJumped = false;
        Place(mPlayer, {25.0f - c.mDistance, 0.0f, 25.0f});
        Anim(mBoss, Logic::ANIM_LOCOMOTION);
        EXPECT_EQ(Run(RELENT), RELENT);
        EXPECT_EQ(Block()->mJumped, c.mMoves);
        if (c.mMoves) {
            EXPECT_FLOAT_EQ(Block()->mHideHeading, -1.5f) << "the heading of the place beside the target";
        }
    }
}

// With fewer position nodes than the tables name, an empty slot stands for the target's position: an
// ambush from near node 0 goes to node 1 and, its look-out node 4 missing, looks at the target.
TEST_F(ProtesterLogicTest, AnEmptyLookOutSlotLeavesHimFacingTheTarget) {
    Block()->mNodeCounts[Data::POSITION_NODES] = 2;
    Place(mPlayer, {-9.0f, 0.0f, -9.0f});
    Place(mBoss, {0.0f, 0.0f, 0.0f});
    Enter(Logic::STATE_GET_BETTER_POSITION);
    Info().mStateChanged = true;
    Run(Logic::STATE_GET_BETTER_POSITION);
    const cBossMover& mover = Info().mMover;
    EXPECT_FLOAT_EQ(Block()->mPositionGoal.x, 10.0f) << "node 1, the ambush destination from node 0";
    EXPECT_FLOAT_EQ(Block()->mPositionGoal.z, -10.0f);
    EXPECT_FLOAT_EQ(mover.mTarget.x, 10.0f);
    EXPECT_NEAR(mover.mTargetHeading, std::atan2(-9.0f, -9.0f), 1e-5f) << "towards the target";
}
