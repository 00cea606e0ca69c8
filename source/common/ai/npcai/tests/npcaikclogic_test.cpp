// KC's logic on a scripted KC battle: KC in its first boss slot on a stage at height 12.5, the gun as
// the battle's weapon, a square area (x and z -10..10), a no-throw circle, two stand nodes, four
// return nodes on the z axis, a retreat node, a winch node and a spare node parsed into the battle's
// lists, and the player as his target. The seventeen rows with their ties, the target-away wait, the
// return's node, the melee and relent variants, the mover's order, the score of a player held in a
// minigame, the firework side, and the stage data that is missing.
#include "source/common/ai/npcai/assignments/npcaikclogic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <string>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/battlemanager/battlekc.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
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

using bosslogictest::AnimAt;
using bosslogictest::Place;

using Logic = cNPCAIKCLogic;
using Data = cNPCAIKCStateData;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t CHASE = Logic::STATE_CHASE;
constexpr int32_t RELENT = Logic::STATE_RELENT;
constexpr int32_t RETREAT = Logic::STATE_RETREAT;
constexpr int32_t RETURN = Logic::STATE_RETURN;
constexpr int32_t TAUNT = Logic::STATE_TAUNT;
constexpr int32_t CLEAROUT = Logic::STATE_CLEAROUT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t CHARGE = Logic::STATE_CHARGE;
constexpr int32_t THROW = Logic::STATE_THROW_PLAYER;
constexpr int32_t SHOOT = Logic::STATE_SHOOT;
constexpr int32_t WINDUP = Logic::STATE_WINDUP;
constexpr int32_t MINIGAME = Logic::STATE_MINIGAME;
constexpr int32_t SCRIPTED = Logic::STATE_SCRIPTED;
constexpr int32_t VULNERABLE = Logic::STATE_VULNERABLE;
constexpr int32_t INTERACTION = Logic::STATE_INTERACTION;
constexpr float NOW = 100.0f;
constexpr float STAGE = 12.5f;

class cTestKC : public bosslogictest::tBossLogicProbe<cNPCAIKCLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    void DropStandNodes() { mStandNodeCount = 0; }
    void DropReturnNodes() { mReturnNodeCount = 0; }
    void DropWinchNodes() { mWinchNodeCount = 0; }
};

std::string Node(const char* name, int32_t type, float x, float z, float yaw = 0.0f) {
    return std::string("cBossNode ") + name + " { Boss = \"boss_kc\" Type = " + std::to_string(type) +
           " Location = \"" + std::to_string(x) + ",12.5," + std::to_string(z) + "\" Rotation = \"0," +
           std::to_string(yaw) + ",0\" }\n";
}

// KC at the origin of the stage facing +z; the player 2 ahead.
class KCLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gKCBossTuning;
        cScene& scene = mWorld.Scene();
        // The battle manager places the KC battle at its index.
        mBattle = dynamic_cast<cBattleKC*>(scene.GetAIManager()->GetBattleManager()->GetBattle(Logic::BATTLE_INDEX));
        ASSERT_NE(mBattle, nullptr);
        const std::string text =
            std::string(R"(
            cMarkedZone KCArea { Boss = "boss_kc" Type = 0 Height = 5 Point0 = "-10,12.3,-10" Point1 = "10,12.3,-10" Point2 = "10,12.3,10" Point3 = "-10,12.3,10" }
            cMarkedZone KCNoThrow { Boss = "boss_kc" Type = 1 Height = 5 Point0 = "8,12.3,8" CircleRadius = 1 }
        )") + Node("StandA", 1, -6.0f, 0.0f) +
            Node("StandB", 1, 6.0f, 0.0f) + Node("ReturnA", 3, 0.0f, -5.0f) + Node("ReturnB", 3, 0.0f, -3.0f) +
            Node("ReturnC", 3, 0.0f, 8.0f) + Node("ReturnD", 3, 0.0f, -20.0f) + Node("Retreat", 6, 0.0f, -9.0f, 3.0f) +
            Node("Winch", 7, -9.0f, 9.0f, 1.5f) + Node("Spare", 2, 9.0f, -9.0f);
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), text, "battle_kc.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBoss = bosslogictest::SpawnNPC(scene, mKC, 0);
        ASSERT_NE(mBoss, nullptr);
        mBattle->mBosses[cBattleKC::SLOT_KC] = {true, tActorHandle::Of(mBoss), Logic::KIND};
        mGun = mWorld.MakeProp("KCGun");
        ASSERT_NE(mGun, nullptr);
        ASSERT_NE(mGun->mTransform, nullptr);
        Stow(true);
        mBattle->mWeapons[cBattleKC::WEAPON_GUN] = tPropHandle::Of(mGun);
        Place(mWorld.ActivePlayer(0), {0.0f, STAGE, 2.0f});
        for (int32_t i = 1; i < 4; ++i)
            if (cGameActor* other = scene.GetPlayer(i)) Place(other, {100.0f * static_cast<float>(i), 0.0f, 500.0f});
        Place(mBoss, {0.0f, STAGE, 0.0f});
        bosslogictest::NameStates(Logic::KIND);
        mBoss->GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
        mLogic.SetKind(Logic::KIND);
        cBattleKC::InitBossRecord(mBoss, true);
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Block(), nullptr);
        ASSERT_NE(mLogic.AreaZone(), nullptr);
        ASSERT_EQ(mLogic.GetNoThrowZoneCount(), 1);
        ASSERT_EQ(mLogic.NodeCount(Logic::NODE_RETURN), 4);
        ASSERT_EQ(Block()->mGun.Get(), mGun);
    }
    void TearDown() override {
        gKCBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    void SetNow(float now) { mLogic.SetClock(bosslogictest::SetSceneNow(mWorld.Scene(), now)); }
    void Stow(bool hidden) {
        if (hidden)
            mGun->mTransform->mFlag2 |= cDynamicProp::FLAG2_HIDDEN;
        else
            mGun->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_HIDDEN;
    }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Data* Block() { return mLogic.Block(); }
    void Enter(int32_t state, bool first = false) { bosslogictest::Enter(mBoss, state, NOW, NOW, first); }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    void AtCrank(cGameActor* actor, bool on) { actor->GetStatusInfo().mButtonMinigame.mAtCrank = on; }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mKC{"boss_kc", Logic::KIND};
    tKCBossTuning mSavedTuning;
    cBattleKC* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cDynamicProp* mGun = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestKC mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// Each row from the current state; the list starts with Idle at 1 and a later row takes the choice
// only with a strictly greater priority, so the earlier of two equal rows keeps it.
TEST_F(KCLogicTest, TheSeventeenRowsChooseFromTheCurrentStateAndEarlierRowsWinTies) {
    struct tCase {
        const char* mName;
        int32_t mState;
        bool mGunDrawn;
        float mBossHeight;
        bool mGrabRequest, mRetreatRequest, mTargetAtCrank, mKickWaitOver, mDead, mQueued;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"nothing wanted: Chase 2 over Idle 1", IDLE, false, STAGE, false, false, false, false, false, false, CHASE},
        {"inside Shoot, stowed: 11 still, its runner leaves", SHOOT, false, STAGE, false, false, false, false, false,
         false, SHOOT},
        {"dead: Dead 19 over a drawn gun", SHOOT, true, STAGE, false, false, false, false, true, false, DEAD},
        {"a drawn gun: Shoot 18 over Charge 18", CHARGE, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"over Retreat 18", RETREAT, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"over Return 18", RETURN, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"over Clearout 18", CLEAROUT, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"over Minigame 18", MINIGAME, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"over Scripted 18", SCRIPTED, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"over ThrowPlayer 18", THROW, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"over ReactToHit 18", HIT, true, STAGE, false, false, false, false, false, false, SHOOT},
        {"inside Shoot it is 11: a grab request's 17 wins", SHOOT, true, STAGE, true, false, false, false, false, false,
         THROW},
        {"inside Shoot it is 11: Return's 15 wins", SHOOT, true, 12.0f, false, false, false, false, false, false, RETURN},
        {"inside Shoot, drawn and nothing higher: stays", SHOOT, true, STAGE, false, false, false, false, false, false,
         SHOOT},
        {"the kick wait over: never Windup by priority", IDLE, false, STAGE, false, false, false, true, false, false,
         CHASE},
        {"in Windup: 11 holds over Chase", WINDUP, false, STAGE, false, false, false, false, false, false, WINDUP},
        {"in Windup with the target at the crank: 0, left", WINDUP, false, STAGE, false, false, true, false, false, false,
         MELEE},
        {"below the stage: Return 15 at once", MELEE, false, 12.0f, false, false, false, false, false, false, RETURN},
        {"at min_height exactly: not above, Return", IDLE, false, 12.1f, false, false, false, false, false, false, RETURN},
        {"just above min_height: no Return", IDLE, false, 12.2f, false, false, false, false, false, false, CHASE},
        {"below the stage while retreating: Retreat 18 holds", RETREAT, false, 12.0f, false, false, false, false, false,
         false, RETREAT},
        {"a retreat request: Retreat 16 over Return 15", IDLE, false, 12.0f, false, true, false, false, false, false,
         RETREAT},
        {"a grab request: ThrowPlayer 17 over Retreat 16", IDLE, false, STAGE, true, true, false, false, false, false,
         THROW},
        {"a queued hit: ReactToHit 13 over Melee 11", MELEE, false, STAGE, false, false, false, false, false, true, HIT},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        Data* block = Block();
        block->mTargetInArea = true;
        block->mClearPath = block->mShootWanted = false;
        block->mGrabRequest = c.mGrabRequest;
        block->mRetreatRequest = c.mRetreatRequest;
        block->Timer(Data::T_KICK_WINCH).mElapsed = c.mKickWaitOver ? 100.0f : 0.0f;
        block->Restart(Data::T_TAUNT_COOLDOWN, 3.0f);
        Stow(!c.mGunDrawn);
        // Out of melee reach, inside the charge band (no clear path) and nearer than the taunt's range.
        Place(mBoss, {0.0f, c.mBossHeight, 0.0f});
        Place(mPlayer, {0.0f, c.mBossHeight, 4.0f});
        AtCrank(mPlayer, c.mTargetAtCrank);
        mBoss->GetStatusInfo().mDead = c.mDead;
        mBoss->GetStatusInfo().mPendingHit = c.mQueued;
        EXPECT_EQ(mLogic.ArbitrateState(c.mState), c.mWinner);
    }
}

// The target out of the area for T0's whole limit: "fireworkmode_cooldown_time" from the battle's
// set-up, one second once he has been back inside. High up, he is shot at instead.
TEST_F(KCLogicTest, InteractionWaitsTheFireworkCooldownFirstAndASecondOnceTheTargetWasBackInside) {
    Enter(IDLE);
    cBattleKC::InitBossRecord(mBoss, true);
    Block()->Restart(Data::T_TAUNT_COOLDOWN, 3.0f);
    Place(mPlayer, {20.0f, STAGE, 0.0f});
    mLogic.Update(mBoss, 7.5f);
    EXPECT_FALSE(Block()->mInteractionWanted) << "7.5 of 8 s";
    mLogic.Update(mBoss, 0.5f);
    EXPECT_TRUE(Block()->mInteractionWanted);
    EXPECT_EQ(mLogic.ArbitrateState(IDLE), INTERACTION);
    Place(mPlayer, {0.0f, STAGE, 2.0f});
    mLogic.Update(mBoss, 0.1f);
    EXPECT_FALSE(Block()->mInteractionWanted);
    EXPECT_EQ(Block()->Timer(Data::T_TARGET_AWAY).mLimit, 1.0f);
    Place(mPlayer, {20.0f, STAGE, 0.0f});
    mLogic.Update(mBoss, 0.5f);
    EXPECT_FALSE(Block()->mInteractionWanted);
    mLogic.Update(mBoss, 0.5f);
    EXPECT_TRUE(Block()->mInteractionWanted);
    // At "player_max_height" he is high up: no interaction, and shooting is wanted.
    Place(mPlayer, {20.0f, 13.65f, 0.0f});
    mLogic.Update(mBoss, 0.5f);
    EXPECT_FALSE(Block()->mInteractionWanted);
    EXPECT_TRUE(Block()->mShootWanted);
}

// Nearest of the band behind the target (within 1.3659099 of his heading) and farther than 3.5; none
// such: the farthest of the band; a target held at the crank: the first.
TEST_F(KCLogicTest, TheReturnNodeLiesBehindTheTargetFarEnoughElseTheFarthest) {
    struct tCase {
        const char* mName;
        float mTargetZ, mTargetHeading;
        bool mAtCrank;
        float mNodeZ;
    };
    const tCase cases[] = {
        {"behind at 5, the one at 3 too near", 0.0f, 0.0f, false, -5.0f},
        {"facing -z: the one ahead of the stage is behind", 0.0f, 3.14159265f, false, 8.0f},
        {"the only one behind is too near: the farthest", -19.0f, 0.0f, false, 8.0f},
        {"at the crank: the first", -19.0f, 0.0f, true, -5.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Place(mPlayer, {0.0f, STAGE, c.mTargetZ}, c.mTargetHeading);
        AtCrank(mPlayer, c.mAtCrank);
        const cBossNode* node = mLogic.ChooseReturnNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->mLocation.z, c.mNodeZ);
    }
}

// Hidden out of the world for "return_time", then the leap on at the return node with its yaw; with no
// return node at all he comes back where he left the stage.
TEST_F(KCLogicTest, ReturnHidesThenLeapsOnAtItsNodeOrWhereHeLeftWithoutOne) {
    Place(mPlayer, {0.0f, STAGE, 0.0f});
    for (bool nodes : {true, false}) {
        SCOPED_TRACE(nodes ? "return nodes" : "none");
        if (!nodes) mLogic.DropReturnNodes();
        const COORD3 left(3.0f, STAGE, 4.0f);
        Place(mBoss, left, 0.5f);
        Enter(RETURN, true);
        EXPECT_EQ(Run(RETURN), RETURN);
        EXPECT_EQ(mBoss->GetPosition().y, -100.0f);
        EXPECT_TRUE(mBoss->GetNPCStatusInfo()->mBossReturnFlags[0]);
        EXPECT_EQ(Block()->Timer(Data::T_RETURN_HIDING).mLimit, 4.25f);
        Info().mStateChanged = false;
        Block()->Timer(Data::T_RETURN_HIDING).mElapsed = 4.25f;
        EXPECT_EQ(Run(RETURN), RETURN);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LEAP_ON);
        EXPECT_TRUE(mCommand.mBoss.mSetPosition);
        EXPECT_TRUE(mCommand.mBoss.mForce);
        EXPECT_EQ(mCommand.mBoss.mPosition.x, nodes ? 0.0f : left.x);
        EXPECT_EQ(mCommand.mBoss.mPosition.z, nodes ? -5.0f : left.z);
        mLogic.OnStateChange(RETURN, IDLE);
        EXPECT_FALSE(mBoss->GetNPCStatusInfo()->mBossReturnFlags[0]);
    }
}

// A fresh variant on every entry, never the last one, never the hurrah against a target within
// "melee_hurrah_min_range"; against a target held at the crank always "melee_crashingdown_enum".
TEST_F(KCLogicTest, MeleeVariantsNeverRepeatAvoidTheNearHurrahAndCrashDownOnAHeldTarget) {
    const int32_t hurrah = gKCBossTuning.mMeleeHurrahEnum;
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 60; ++i) {
        const bool near = i % 2 == 0;
        Place(mPlayer, {0.0f, STAGE, near ? 1.0f : 2.0f});
        const int32_t last = i % 5;
        Block()->mMeleeVariant = last;
        Enter(MELEE, true);
        Run(MELEE);
        const int32_t variant = Block()->mMeleeVariant;
        EXPECT_NE(variant, last);
        if (near) {
            EXPECT_NE(variant, hurrah);
        }
        EXPECT_GE(variant, 0);
        EXPECT_LE(variant, 4);
        EXPECT_EQ(Info().mChosenVariant, variant);
        seen.insert(variant);
    }
    EXPECT_GE(seen.size(), 3u);
    AtCrank(mPlayer, true);
    Block()->mMeleeVariant = gKCBossTuning.mMeleeCrashingdownEnum;
    Enter(MELEE, true);
    Run(MELEE);
    EXPECT_EQ(Block()->mMeleeVariant, gKCBossTuning.mMeleeCrashingdownEnum) << "even repeated";
}

// The knockdown taunt is chosen once as Relent begins; the action variant is drawn every frame.
TEST_F(KCLogicTest, RelentChoosesItsTauntOnEntryAndAVariantEveryFrame) {
    gKCBossTuning.mChanceToKnockdownTaunt = 1.0f;
    Enter(RELENT, true);
    EXPECT_EQ(Run(RELENT), RELENT);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_KNOCKDOWN_TAUNT);
    gKCBossTuning.mChanceToKnockdownTaunt = 0.0f;
    Info().mStateChanged = false;
    std::set<int32_t> variants;
    for (int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(Run(RELENT), RELENT);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_KNOCKDOWN_TAUNT);
        variants.insert(Info().mChosenVariant);
    }
    EXPECT_EQ(variants, (std::set<int32_t>{0, 1}));
}

TEST_F(KCLogicTest, EveryMoveSetsTheMoverAlikeAndPassesThroughOutsideIdle) {
    for (int32_t state : {IDLE, CHASE}) {
        SCOPED_TRACE(state);
        Enter(state);
        mLogic.MoveTo({1.0f, STAGE, 2.0f}, 0.3f);
        const cBossMover& mover = Info().mMover;
        EXPECT_EQ(mover.mApproachMode, state == IDLE ? 0 : 1);
        EXPECT_EQ(mover.mMoveSpeed, 1.0f);
        EXPECT_FLOAT_EQ(mover.mTurnSpeed, 0.5235988f);
        EXPECT_EQ(mover.mHeading, 0.3f);
        EXPECT_EQ(mover.mTargetHeading, 0.3f);
        EXPECT_FLOAT_EQ(mover.mArrivalDistance, 1.4f);
        EXPECT_FLOAT_EQ(mover.mStopTurnAngle, 2.3561945f);
        EXPECT_FLOAT_EQ(mover.mPivotAngle, 0.34906587f);
        EXPECT_FLOAT_EQ(mover.mCornerFactor, 0.2f);
        EXPECT_FLOAT_EQ(mover.mLookAheadDistance, 2.0f);
    }
}

TEST_F(KCLogicTest, APlayerHeldInABossMinigameScoresTenThousand) {
    tBossTargetCandidate* candidate = Info().FindCandidate(mPlayer);
    ASSERT_NE(candidate, nullptr);
    mLogic.ScoreTarget(*candidate);
    EXPECT_NE(candidate->mScore, 10000);
    AtCrank(mPlayer, true);
    mLogic.ScoreTarget(*candidate);
    EXPECT_EQ(candidate->mScore, 10000);
}

// 1 right, 2 left: left first for each player and strictly nearer to win.
TEST(KCLogicFireworks, TheSideNearestAnEngagedPlayerWinsLeftAndEarlierPlayersOnTies) {
    const COORD3 left(10.0f, 0.0f, 0.0f), right(-10.0f, 0.0f, 0.0f);
    struct tCase {
        const char* mName;
        int32_t mCount;
        COORD3 mPlayers[2];
        int32_t mSide;
    };
    const tCase cases[] = {
        {"no player: left", 0, {}, 2},
        {"half way: left", 1, {COORD3(0.0f, 0.0f, 5.0f)}, 2},
        {"nearer the right", 1, {COORD3(-6.0f, 0.0f, 0.0f)}, 1},
        {"a tie across players: the earlier's left", 2, {COORD3(5.0f, 0.0f, 0.0f), COORD3(-5.0f, 0.0f, 0.0f)}, 2},
        {"the later player strictly nearer the right", 2, {COORD3(5.0f, 0.0f, 0.0f), COORD3(-7.0f, 0.0f, 0.0f)}, 1},
        {"height does not count", 1, {COORD3(-6.0f, 50.0f, 0.0f)}, 1},
    };
    for (const tCase& c : cases) EXPECT_EQ(Logic::ChooseFireworkSide(left, right, c.mPlayers, c.mCount), c.mSide) << c.mName;
}

// A stage without stand nodes holds him where he stands; without a winch node the kick wait over
// leaves him in Idle and Windup gives Idle; with one the wait over takes Idle to Windup.
TEST_F(KCLogicTest, MissingStandAndWinchNodesLeaveHimInIdle) {
    const int32_t stand = mLogic.ChooseStandNode();
    ASSERT_NE(BattleNodeAt(&mWorld.Scene(), stand), nullptr);
    EXPECT_EQ(BattleNodeAt(&mWorld.Scene(), stand)->mLocation.x, -6.0f) << "nearest the nearer launch point";
    mLogic.DropStandNodes();
    EXPECT_EQ(mLogic.ChooseStandNode(), -1);
    Place(mBoss, {2.0f, STAGE, 3.0f});
    mLogic.Update(mBoss, 0.0f);
    Enter(IDLE, true);
    EXPECT_EQ(Run(IDLE), IDLE);
    EXPECT_EQ(Info().mMover.mTarget.x, 2.0f);
    EXPECT_EQ(Info().mMover.mTarget.z, 3.0f);
    Block()->Timer(Data::T_KICK_WINCH).mElapsed = 100.0f;
    EXPECT_EQ(Run(IDLE), WINDUP);
    mLogic.DropWinchNodes();
    EXPECT_EQ(Run(IDLE), IDLE);
    Enter(WINDUP, true);
    EXPECT_EQ(Run(WINDUP), IDLE);
}

// The grapple's end names KC and its phase: 3 to 5 are kept as his result, any other is not.
TEST_F(KCLogicTest, TheGrapplesEndKeepsItsResultForKCOnly) {
    mLogic.OnKCPairStarted(mPlayer, mBoss);
    EXPECT_EQ(Block()->mMinigameResult, 0);
    mLogic.OnKCPairEnded(mPlayer, mBoss, 5);
    EXPECT_EQ(Block()->mMinigameResult, 5);
    mLogic.OnKCPairEnded(mPlayer, mBoss, 7);
    EXPECT_EQ(Block()->mMinigameResult, 5);
    mLogic.OnKCPairEnded(mBoss, mPlayer, 3);
    EXPECT_EQ(Block()->mMinigameResult, 5) << "the player is no KC";
}

// A player's blow on KC as the attacker's state, KC's opening and the weapon make it: a stun or a kick
// in the opening, a freefall attack anywhere, a moose head swung in a charge or a sequence; the moose
// head during his charge throws the player back (reaction 7). The damage counts towards his retreat.
TEST_F(KCLogicTest, APlayersBlowIsAStunKickFreefallOrMooseHeadHitByItsMakeUp) {
    cDynamicProp* horn = mWorld.MakeProp("KCElkHorn");
    cDynamicProp* plank = mWorld.MakeProp("SamplePlank");
    ASSERT_NE(horn, nullptr);
    ASSERT_NE(plank, nullptr);
    struct tCase {
        const char* mName;
        int32_t mAttackerAnim;
        bool mOpening;
        cDynamicProp* mWeapon;
        int32_t mBossAnim;
        bool mStun, mKick, mFreefall, mMoose, mThrownBack;
    };
    const tCase cases[] = {
        {"unarmed in the opening: stun", 0, true, nullptr, Logic::ANIM_HIT, true, false, false, false, false},
        {"armed in the opening: no stun", 0, true, plank, Logic::ANIM_HIT, false, false, false, false, false},
        {"unarmed outside the opening: nothing", 0, false, nullptr, Logic::ANIM_HIT, false, false, false, false, false},
        {"a kick in the opening", Logic::ANIM_PLAYER_KICK, true, nullptr, Logic::ANIM_HIT, false, true, false, false,
         false},
        {"a freefall attack outside it", Logic::ANIM_PLAYER_FREEFALL_ATTACK, false, nullptr, Logic::ANIM_HIT, false,
         false, true, false, false},
        {"a moose head in a sequence", Logic::ANIM_PLAYER_ATTACK_SEQUENCE, false, horn, Logic::ANIM_HIT, false, false,
         false, true, false},
        {"a moose head during the charge: thrown back", Logic::ANIM_PLAYER_ATTACK_CHARGE_IDLE, false, horn,
         Logic::ANIM_CHARGE, false, false, false, true, true},
        {"another prop during the charge", Logic::ANIM_PLAYER_ATTACK_SEQUENCE, false, plank, Logic::ANIM_CHARGE, false,
         false, false, false, false},
    };
    float damage = 0.0f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        bosslogictest::Anim(mPlayer, c.mAttackerAnim);
        bosslogictest::Anim(mBoss, c.mBossAnim);
        mBoss->mActiveAnimEvents[0] = c.mOpening ? Logic::EVENT_OPENING : 0u;
        mBoss->mActiveAnimEventCount = 1;
        mPlayer->GetStatusInfo().mRequestedReaction = 0;
        mLogic.OnWeaponHitObjectB(mPlayer, mBoss, c.mWeapon, 1, 10.0f, nullptr);
        damage += 10.0f;
        EXPECT_EQ(Block()->mStunHit, c.mStun);
        EXPECT_EQ(Block()->mKickHit, c.mKick);
        EXPECT_EQ(Block()->mFreefallHit, c.mFreefall);
        EXPECT_EQ(Block()->mMooseHeadHit, c.mMoose);
        EXPECT_EQ(mPlayer->GetStatusInfo().mRequestedReaction == Logic::REACTION_THROWN_BACK, c.mThrownBack);
        EXPECT_EQ(Block()->mDamageTaken, damage);
    }
}

// Shooting wanted draws the gun, then shoots once facing the target; not wanted, a drawn gun is put
// away and a stowed one leaves for Idle. Drawing and stowing restart the taunt cooldown.
TEST_F(KCLogicTest, ShootDrawsShootsAndStowsTheGunByWhetherShootingIsWanted) {
    struct tCase {
        const char* mName;
        bool mWanted, mDrawn;
        int32_t mNext, mAnim;
        bool mTauntRestarted;
    };
    const tCase cases[] = {
        {"wanted, stowed: draw", true, false, SHOOT, Logic::ANIM_UNHOLSTER_GUN, true},
        {"wanted, drawn and facing: shoot", true, true, SHOOT, Logic::ANIM_SHOOT, false},
        {"not wanted, drawn: stow", false, true, SHOOT, Logic::ANIM_HOLSTER_GUN, true},
        {"not wanted, stowed: Idle", false, false, IDLE, tActorCommand::NO_ANIM_STATE, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(SHOOT, true);
        Stow(!c.mDrawn);
        Block()->mShootWanted = c.mWanted;
        Block()->Timer(Data::T_TAUNT_COOLDOWN).mElapsed = 2.0f;
        mCommand.mBoss.mState = tActorCommand::NO_ANIM_STATE;
        EXPECT_EQ(Run(SHOOT), c.mNext);
        if (c.mNext == SHOOT) {
            EXPECT_EQ(mCommand.mBoss.mState, c.mAnim);
        }
        EXPECT_EQ(Block()->Timer(Data::T_TAUNT_COOLDOWN).mElapsed == 0.0f, c.mTauntRestarted);
    }
}

// The retreat node is searched once, on entry: in the band from KC and farther than
// "retreatnode_min_dist_from_player" from the target; none such ends the retreat on its first pass.
// The entry clears the damage taken and the request.
TEST_F(KCLogicTest, RetreatTakesABandNodeClearOfTheTargetOrEndsAtOnce) {
    struct tCase {
        const char* mName;
        COORD3 mTarget;
        float mMaxSearch;
        int32_t mNext;
    };
    const tCase cases[] = {
        {"the node clear of the target", COORD3(0.0f, STAGE, 2.0f), 60.0f, RETREAT},
        {"the target on the node", COORD3(0.0f, STAGE, -9.2f), 60.0f, IDLE},
        {"the node beyond the band", COORD3(0.0f, STAGE, 2.0f), 5.0f, IDLE},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gKCBossTuning.mRetreatnodeMaxSearchDist = c.mMaxSearch;
        Place(mPlayer, c.mTarget);
        Block()->mDamageTaken = 600.0f;
        Block()->mRetreatRequest = true;
        Enter(RETREAT, true);
        EXPECT_EQ(Run(RETREAT), c.mNext);
        EXPECT_EQ(Block()->mDamageTaken, 0.0f);
        EXPECT_FALSE(Block()->mRetreatRequest);
    }
}

// KC's blow on a player: one held at the crank asks for the grab unless KC's blow was a flagged one;
// a charge blow (hit type 7) while he runs his charge marks the grab hit.
TEST_F(KCLogicTest, KCsBlowOnAHeldPlayerAsksForTheGrabAndHisChargeBlowMarksTheHit) {
    struct tCase {
        const char* mName;
        bool mAtCrank, mFlagged;
        int32_t mHitType, mBossAnim;
        bool mGrabRequest, mGrabHit;
    };
    const tCase cases[] = {
        {"a free player", false, false, 1, Logic::ANIM_MELEE, false, false},
        {"a player at the crank", true, false, 1, Logic::ANIM_MELEE, true, false},
        {"at the crank, a flagged blow", true, true, 1, Logic::ANIM_MELEE, false, false},
        {"the charge's blow while charging", false, false, Logic::HIT_TYPE_CHARGE, Logic::ANIM_CHARGE, false, true},
        {"the charge's blow type outside the run", false, false, Logic::HIT_TYPE_CHARGE, Logic::ANIM_MELEE, false,
         false},
    };
    const float damage = 5.0f;
    const auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        AtCrank(mPlayer, c.mAtCrank);
        bosslogictest::Anim(mBoss, c.mBossAnim);
        Block()->mBossFlaggedHit = c.mFlagged;
        Block()->mGrabRequest = Block()->mGrabHit = false;
        mLogic.OnPlayerKnockedA(word(mBoss), word(mPlayer), 0, static_cast<tAIWord>(c.mHitType),
                                static_cast<tAIWord>(std::bit_cast<uint32_t>(damage)), 0);
        EXPECT_EQ(Block()->mGrabRequest, c.mGrabRequest);
        EXPECT_EQ(Block()->mGrabHit, c.mGrabHit);
    }
}
