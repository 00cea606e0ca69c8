// The postman logic's rules as case tables: the shot delay chain, the node cost, the dodge sides, the
// bomb timer (a band of no width gives the short-end timer), the reload count, the single shot and the
// scores.
#include "source/common/ai/npcai/assignments/npcaipostmanlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battlepostman.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using Logic = cNPCAIPostmanLogic;

// The rows leave the later conditions switched on while an earlier one holds, so they prove the
// order as well as the values. The first has the target down, ShootClearout and a running timer as
// well, yet gives 0.7. With a timer at 1.5 the delay is 1.5 + 0.7 = 2.2. A timer of -1 counts as
// not running, and the near bound is exclusive: 15.9 gives 0.1, 16.0 gives 0.3.
TEST(PostmanRules, TheShotDelayTakesTheFirstRuleThatHolds) {
    using In = Logic::tShotDelayInputs;
    struct tCase {
        const char* mName;
        In mIn;
        float mDelay;
    };
    const tCase cases[] = {
        {"after a shot, before all else", {true, true, true, 5.0f, 1.0f}, 0.7f},
        {"the target down", {false, true, true, 5.0f, 1.0f}, 2.0f},
        {"in ShootClearout", {false, false, true, 5.0f, 1.0f}, 0.2f},
        {"a bomb's timer running: its rest + 0.7", {false, false, false, 1.5f, 1.0f}, 2.2f},
        {"near: under 16 squared", {false, false, false, 0.0f, 15.9f}, 0.1f},
        {"else", {false, false, false, -1.0f, 16.0f}, 0.3f},
    };
    for (const tCase& c : cases) EXPECT_NEAR(Logic::ShotDelay(c.mIn), c.mDelay, 1e-5f) << c.mName;
}

// Boss at the origin, target 10 along +z.
TEST(PostmanRules, TheNodeCostPrefersNearNodesBehindHimFacingTheTarget) {
    // The rows fit a sum of three terms: 12 times the distance from boss to node less 15, not
    // below 0; 5 times B, the degrees the node's heading is off the target; and 10 times F, the
    // degrees the node is off the direction straight away from the target. Facing away at 2 behind
    // gives 9 + 5 * 180 = 909; 2 ahead gives 9 + 10 * 180 = 1809.
    const COORD3 boss(0.0f, 0.0f, 0.0f), target(0.0f, 0.0f, 10.0f);
    struct tCase {
        const char* mName;
        COORD3 mNode;
        float mHeading;
        float mCost;
    };
    const tCase cases[] = {
        // 1 behind, facing the target: 12 - 15 clamps to 0, B 0, F 0.
        {"one behind, facing", {0.0f, 0.0f, -1.0f}, 0.0f, 0.0f},
        // 2 behind: 24 - 15.
        {"two behind, facing", {0.0f, 0.0f, -2.0f}, 0.0f, 9.0f},
        // Facing away from the target: B 180.
        {"two behind, facing away", {0.0f, 0.0f, -2.0f}, 3.1415927f, 9.0f + 900.0f},
        // Between him and the target: F 180.
        {"two ahead, facing", {0.0f, 0.0f, 2.0f}, 0.0f, 9.0f + 1800.0f},
    };
    // The tolerance is wider than in the other tables because small errors in the angles are
    // multiplied by 5 and 10.
    for (const tCase& c : cases)
        EXPECT_NEAR(Logic::NodeCost(boss, c.mNode, c.mHeading, target), c.mCost, 0.05f) << c.mName;
}

// Offsets are written in degrees and converted at the call. A negative offset looks at the second
// side's room and a positive one at the first; room of 3 is enough and room of 1 is not. Distance
// is consulted last, when no side was found: 90 degrees gives SIDE_NONE at 8 and SIDE_TOO_CLOSE at
// 4.9, whereas -30 with room still gives SIDE_RIGHT at a distance of 1.
TEST(PostmanRules, TheDodgeSideRulesInOrder) {
    const float deg = 0.017453292f;
    struct tCase {
        const char* mName;
        float mOffsetDegrees, mFirst, mSecond, mDistance;
        int32_t mSide;
    };
    const tCase cases[] = {
        {"-30 with room on the second side", -30, 0, 3, 8, Logic::SIDE_RIGHT},
        {"-30 without it", -30, 3, 1, 8, Logic::SIDE_NONE},
        {"+30 with room on the first", 30, 3, 0, 8, Logic::SIDE_LEFT},
        {"0 with room on both: the first wins", 0, 3, 3, 8, Logic::SIDE_LEFT},
        {"150 with room on the first", 150, 3, 0, 8, Logic::SIDE_LEFT},
        {"-150 with room on the second", -150, 0, 3, 8, Logic::SIDE_RIGHT},
        {"90: no rule", 90, 3, 3, 8, Logic::SIDE_NONE},
        {"90 within 5: too close", 90, 3, 3, 4.9f, Logic::SIDE_TOO_CLOSE},
        {"a side found is kept near", -30, 0, 3, 1, Logic::SIDE_RIGHT},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(Logic::DodgeSide(c.mOffsetDegrees * deg, c.mFirst, c.mSecond, c.mDistance), c.mSide) << c.mName;
}

// The timer runs linearly from 1.4 at the near end of the band to 3.4 at the far end and is
// clamped outside it. For 7 in a band of 2 to 12 the share is 5 / 10, so 1.4 + 0.5 * 2 = 2.4.
TEST(PostmanRules, TheBombTimerAndThrowDistance) {
    struct tCase {
        const char* mName;
        float mDistance, mMin, mMax, mTimer;
    };
    const tCase cases[] = {
        {"the short end", 2.0f, 2.0f, 12.0f, 1.4f},     {"below the band", 0.5f, 2.0f, 12.0f, 1.4f},
        {"half way", 7.0f, 2.0f, 12.0f, 2.4f},          {"the long end and beyond", 20.0f, 2.0f, 12.0f, 3.4f},
        {"a band of no width", 7.0f, 5.0f, 5.0f, 1.4f}, {"a reversed band", 7.0f, 9.0f, 5.0f, 1.4f},
    };
    for (const tCase& c : cases) {
        const float timer = Logic::BombTimer(c.mDistance, c.mMin, c.mMax);
        // A band of no width would make the share a division by zero, so the result is first
        // checked to be a number at all. Such a band, like a reversed one, must give the short
        // end.
        EXPECT_TRUE(std::isfinite(timer)) << c.mName;
        EXPECT_NEAR(timer, c.mTimer, 1e-4f) << c.mName;
    }
    // The bomb is aimed 3.048037 short of the target. From 2 away that would be negative, so the
    // lower limit of 1.524019 takes over.
    EXPECT_NEAR(Logic::ThrowDistance(10.0f), 10.0f - 3.048037f, 1e-4f);
    EXPECT_NEAR(Logic::ThrowDistance(2.0f), 1.524019f, 1e-5f) << "never short of the shortest throw";
}

TEST(PostmanRules, ReloadsByTheCountAndBurstsUnlessSingleShotsAreAllowed) {
    // The tuning is a global that other tests read. The checks below are EXPECT, not ASSERT, so a
    // failure cannot skip the line that puts it back.
    const tPostmanBossTuning saved = gPostmanBossTuning;
    struct tCase {
        int32_t mUsed, mPerRound;
        bool mDue;
    };
    // A reload falls due when the count reaches six times the second number: with 2 per round, 11
    // is one short and 12 is due.
    const tCase reloads[] = {{5, 1, false}, {6, 1, true}, {11, 2, false}, {12, 2, true}};
    for (const tCase& c : reloads) EXPECT_EQ(Logic::IsReloadDue(c.mUsed, c.mPerRound), c.mDue) << c.mUsed;
    // Near and with five used, this input would pass both single-shot rules tested below. It still
    // gives a burst because mAllowSingleShot is off, so the check has to come before the flag is
    // set.
    EXPECT_EQ(Logic::ShotVariant(1.0f, 5, 1), 0) << "bursts only";
    gPostmanBossTuning.mAllowSingleShot = true;
    // The near bound is exclusive: 63 gives a single shot even with nothing used, while 64 goes by
    // the rounds left. There 3 used still allows a burst and 4 used does not.
    EXPECT_EQ(Logic::ShotVariant(63.0f, 0, 1), 1) << "near";
    EXPECT_EQ(Logic::ShotVariant(64.0f, 3, 1), 0) << "far, a burst left";
    EXPECT_EQ(Logic::ShotVariant(64.0f, 4, 1), 1) << "far, short of a burst";
    gPostmanBossTuning = saved;
}

// Arbitrate returns the state with the highest score, and the numbers in the row names are the
// scores that decide. A hit while moving out of reach has Dodge 10 over GetBetterPosition 8; with
// the dodge blocked, the 8 wins again. The two clearout states share the score 11, and
// mClearoutBand decides which of them applies.
TEST(PostmanRules, TheScoresNeverIdleByChoice) {
    using In = Logic::tScoreInputs;
    // Builds a row from the default inputs plus the named changes, so a row shows just what
    // matters to it. The defaults themselves count: the Melee row leaves mSinceDown alone and
    // wins, the next sets it to 2 and loses the melee.
    const auto with = [](auto change) {
        In in;
        change(in);
        return in;
    };
    struct tCase {
        const char* mName;
        In mIn;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"out of reach: GetBetterPosition 8", with([](In&) {}), Logic::STATE_GET_BETTER_POSITION},
        {"in reach, not at his node: GetBetterPosition 2 over Idle 1", with([](In& i) { i.mInReach = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"in reach at his node: Shoot 4", with([](In& i) { i.mInReach = i.mAtNodeFacing = true; }), Logic::STATE_SHOOT},
        {"out of reach at his node: GetBetterPosition 8 over Shoot", with([](In& i) { i.mAtNodeFacing = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"close: Melee 6", with([](In& i) { i.mInReach = true, i.mWithinAttack = true; }), Logic::STATE_MELEE},
        {"close but the target got up under 3 s ago",
         with([](In& i) { i.mInReach = true, i.mWithinAttack = true, i.mSinceDown = 2.0f; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"hit while moving: Dodge 10", with([](In& i) { i.mLocoCycle = i.mRecentHit = true; }), Logic::STATE_DODGE},
        {"hit, too close to dodge", with([](In& i) { i.mLocoCycle = i.mRecentHit = i.mDodgeBlocked = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"a clearout in the band: Clearout 11", with([](In& i) { i.mClearoutCalled = i.mClearoutBand = true; }),
         Logic::STATE_CLEAROUT},
        {"a clearout out of the band: ShootClearout 11", with([](In& i) { i.mClearoutCalled = true; }),
         Logic::STATE_SHOOT_CLEAROUT},
        {"a pending hit in GetBetterPosition: no reaction",
         with([](In& i) { i.mState = Logic::STATE_GET_BETTER_POSITION, i.mPendingHit = true, i.mInReach = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"a pending hit of kind 9 there: ReactToHit 9",
         with([](In& i) { i.mState = Logic::STATE_GET_BETTER_POSITION, i.mPendingHit = true, i.mReactionKind = 9; }),
         Logic::STATE_REACT_TO_HIT},
        {"getting up blocks Melee and Reload",
         with([](In& i) { i.mInReach = i.mBlocked = i.mWithinAttack = i.mReloadDue = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"a reload due: Reload 5", with([](In& i) { i.mInReach = i.mReloadDue = true; }), Logic::STATE_RELOAD},
        {"a recent burst hit: Taunt 7", with([](In& i) { i.mInReach = i.mTauntRecent = i.mTauntBand = true; }),
         Logic::STATE_TAUNT},
        {"dead: 12", with([](In& i) { i.mDead = true; }), Logic::STATE_DEAD},
    };
    for (const tCase& c : cases) EXPECT_EQ(Logic::Arbitrate(c.mIn), c.mWinner) << c.mName;
}

// The postman of a running postman battle: three shooting nodes, two retreat nodes, the arena, his
// shotgun, and a loaded mail bomb in his pool; the player behind him, in reach.
class PostmanLogicTest : public testing::Test {
protected:
    void SetUp() override {
        // Saved ahead of the first assertion because GoogleTest runs TearDown even after a fatal
        // failure in SetUp, and TearDown writes this copy back.
        mSavedTuning = gPostmanBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle =
            static_cast<cBattlePostman*>(scene.GetAIManager()->GetBattleManager()->GetBattle(cBattlePostman::INDEX));
        ASSERT_NE(mBattle, nullptr);
        // Type 4 marks the arena's corners, type 1 the shooting nodes and type 6 the retreat
        // nodes. The shooting nodes are numbered in the order given here, which the node test
        // relies on: S0 is node 0, S1 node 1 and S2 node 2.
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode A0 { Boss = "boss_postman" Type = 4 Location = "-20,0,-20" }
            cBossNode A1 { Boss = "boss_postman" Type = 4 Location = "20,0,-20" }
            cBossNode A2 { Boss = "boss_postman" Type = 4 Location = "20,0,20" }
            cBossNode A3 { Boss = "boss_postman" Type = 4 Location = "-20,0,20" }
            cBossNode S0 { Boss = "boss_postman" Type = 1 Location = "0,0,-1" Rotation = "0,0,0" }
            cBossNode S1 { Boss = "boss_postman" Type = 1 Location = "0,0,10" Rotation = "0,3.14,0" }
            cBossNode S2 { Boss = "boss_postman" Type = 1 Location = "0,0,-2" Rotation = "0,0,0" }
            cBossNode R0 { Boss = "boss_postman" Type = 6 Location = "5,0,5" }
            cBossNode R1 { Boss = "boss_postman" Type = 6 Location = "-5,0,5" }
        )",
                                         "battle_postman.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        // State and readiness are set by hand, so the battle counts as running without being
        // played through its start.
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        ASSERT_NE(mWorld.MakeProp("PostmanShotgun"), nullptr);
        mBomb = mWorld.MakeProp("PostmanMailbomb");
        ASSERT_NE(mBomb, nullptr);
        mBomb->mTransform->mFlag2 |= 0xF;
        mBoss = bosslogictest::SpawnNPC(scene, mItem, 0);
        ASSERT_NE(mBoss, nullptr);
        // Called once the shotgun prop and the boss both exist; the assertion after it requires
        // the battle to know the shotgun by then.
        mBattle->RegisterBosses();
        ASSERT_NE(mBattle->GetWeapon(cBattlePostman::WEAPON_SHOTGUN), nullptr);
        bosslogictest::Place(mBoss, {0.0f, 0.0f, 0.0f});
        bosslogictest::Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, -6.0f});
        bosslogictest::NameStates(Logic::KIND);
        // These limits sit in a global table, which TearDown resets. The distances 2 and 12 are
        // the same band as in the bomb timer cases.
        BossStateDefTable[Logic::KIND][Logic::STATE_GET_BETTER_POSITION].mMaxAngle = 0.5f;
        BossStateDefTable[Logic::KIND][Logic::STATE_GET_BETTER_POSITION].mMinDist = 2.0f;
        BossStateDefTable[Logic::KIND][Logic::STATE_GET_BETTER_POSITION].mMaxDist = 12.0f;
        mLogic.SetKind(Logic::KIND);
        SetNow(10.0f);
        tActorCommand command;
        // The first Execute makes the logic's block ready, which the tests need because they call
        // parts of the logic directly. The kind and the clock are set before it.
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        ASSERT_TRUE(mLogic.Block()->mReady);
        // The pool is filled by hand with one existing bomb. Equal created and wanted counts leave
        // none still to be made.
        tBossThrowDescription& pool = bosslogictest::Info(mBoss).mLogicRecords.mThrow;
        pool.mPropIds[0] = mBomb->GetInstanceId();
        pool.mPropsCreated = pool.mPropsToCreate = 1;
    }
    // The tuning and the state definitions are globals and would otherwise carry over into later
    // tests. The battle is unloaded here while mWorld, which holds it, is still alive.
    void TearDown() override {
        gPostmanBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    // Moves the scene's time and passes the result on to the logic's clock, so that the two agree.
    void SetNow(float now) { mLogic.SetClock(bosslogictest::SetSceneNow(mWorld.Scene(), now)); }

    testfamily::cFamilyFixture mFamily;
    // Declared before mLogic, whose initialiser takes the scene from it.
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mItem{"boss_postman", Logic::KIND};
    tPostmanBossTuning mSavedTuning;
    cBattlePostman* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cDynamicProp* mBomb = nullptr;
    bosslogictest::tBossLogicProbe<Logic> mLogic{&mWorld.Scene()};
};

// The next node is the cheapest other than node 0 and the current one. The player stands 6 behind him:
// node 1, 10 ahead of him and facing back, lies beyond him from the target; node 2 lies towards it.
TEST_F(PostmanLogicTest, TheNextNodeIsTheCheapestButNeverNodeZero) {
    ASSERT_EQ(mLogic.GetShootingNodeCount(), 3);
    ASSERT_TRUE(mLogic.BindBoss(mBoss));
    mLogic.Block()->mNodeIndex = 0;
    // With the weights from the cost table, node 1 costs about 12 * 10 - 15 = 105, as it lies
    // straight away from the player and faces him. Node 2 costs 9 + 900 + 1800 = 2709, as it lies
    // towards him and faces the other way.
    mLogic.ChooseNextShootingNode();
    EXPECT_EQ(mLogic.Block()->mNodeIndex, 1) << "node 0 would cost least, but is never chosen";
    // With node 1 now the current one, nodes 0 and 2 remain, at about 2700 and 2709. Cost alone
    // would pick node 0, so this call is the one that shows it being barred.
    mLogic.ChooseNextShootingNode();
    EXPECT_EQ(mLogic.Block()->mNodeIndex, 2) << "the current one is passed over";
}

// With the default warning time, the warning comes on the first frame a throw is possible after the
// entry frame, and the throw (variant 1, its target and timer in the pool) on the next.
TEST_F(PostmanLogicTest, TheMailBombIsWarnedThenThrownOnTheNextFrame) {
    cNPCAIBossStateInfo& info = bosslogictest::Info(mBoss);
    ASSERT_TRUE(mLogic.BindBoss(mBoss));
    // The clock stands at 10, so the start delay is measured from 9 seconds back.
    mLogic.Block()->mStartTime = 1.0f;  // past his start delay
    bosslogictest::Enter(mBoss, Logic::STATE_GET_BETTER_POSITION, 10.0f, 10.0f, true);
    tActorCommand command;
    const float dt = 1.0f / 30.0f;
    std::vector<int32_t> variants;
    std::vector<bool> warned;
    // Frame 0 is the entry frame and gives no warning, frame 1 warns, frame 2 throws. The flag and
    // the variant are stored per frame so that the order can be checked afterwards.
    for (int32_t frame = 0; frame < 3; ++frame) {
        mLogic.Update(mBoss, dt);
        command.Reset();
        EXPECT_EQ(mLogic.RunState(Logic::STATE_GET_BETTER_POSITION, mBoss, &command), Logic::STATE_GET_BETTER_POSITION);
        // RunState is called directly here, so the test clears the entry mark itself; left set,
        // the later frames would look like entry frames too.
        info.mStateChanged = false;
        variants.push_back(info.mChosenVariant);
        warned.push_back(mLogic.Block()->mWarned);
    }
    EXPECT_EQ(warned, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(variants[2], 1) << "the throw";
    EXPECT_NE(variants[1], 1);
    const cBossLogic& records = info.mLogicRecords;
    // 6 away less 3.048 short of the target, along -z.
    EXPECT_NEAR(records.mThrow.mTarget.z, -(6.0f - 3.048037f), 1e-3f);
    // The two bounds are the ends of the bomb timer's range, widened a little for rounding. The
    // exact delay is left to the rule table above.
    EXPECT_GT(records.mMailBombDelay, 1.4f - 1e-4f);
    EXPECT_LT(records.mMailBombDelay, 3.4f + 1e-4f);
}

// Six rounds make a reload due although the shotgun's own counter starts over with its clip of six.
TEST_F(PostmanLogicTest, SixRoundsMakeAReloadDueWhateverTheClip) {
    ASSERT_TRUE(mLogic.BindBoss(mBoss));
    cDynamicProp* shotgun = mLogic.Block()->mShotgun.Get();
    ASSERT_NE(shotgun, nullptr);
    // Puts the shotgun in his hand; the assertion after it confirms that it now counts as the held
    // object before shots are noted.
    mBoss->GetStatusInfo().SetHeldObjectByBone(shotgun, BONE_RIGHT_HAND_PROP);
    ASSERT_EQ(mBoss->GetStatusInfo().GetHeldObject(), shotgun);
    for (int32_t round = 0; round < 5; ++round) mLogic.NoteShot();
    EXPECT_FALSE(mLogic.GatherScoreInputs().mReloadDue) << "five rounds";
    mLogic.NoteShot();
    // The inputs are gathered again after the sixth shot because the struct is a snapshot. The
    // same snapshot is then scored, which ties the count to the 5 that Reload has in the score
    // table.
    const Logic::tScoreInputs in = mLogic.GatherScoreInputs();
    EXPECT_TRUE(in.mReloadDue) << "six rounds";
    EXPECT_EQ(Logic::Score(Logic::STATE_RELOAD, in), 5);
}

}  // namespace
