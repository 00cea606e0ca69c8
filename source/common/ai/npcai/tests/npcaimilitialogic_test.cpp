// The militia logic: its rules as case tables (weapon names, tracker weights, the shot test and the
// arc, the zombie shot cycle, the rounds left, the scores), the reposition search on a scripted world,
// and two men of a running militia battle: readiness, the man without a node, and the reposition on
// damage moving the man hurt rather than the one bound last.
#include "source/common/ai/npcai/assignments/npcaimilitialogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battlemilitia.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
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

using Logic = cNPCAIMilitiaLogic;
using Data = cNPCAIMilitiaStateData;
using bosslogictest::Place;

TEST(MilitiaRules, WeaponNamesByMemberAndMode) {
    struct tCase {
        int32_t mMember;
        bool mClose;
        const char* mRifle;
        const char* mBlade;
    };
    const tCase cases[] = {
        {0, false, "MilitiaSniperRifle1", "MilitiaMachete"},    {1, false, "MilitiaSniperRifle2", "MilitiaBowieKnife"},
        {2, false, "MilitiaSniperRifle3", "MilitiaBowieKnife"}, {3, false, "MilitiaSniperRifle4", "MilitiaMachete"},
        {0, true, "MilitiaSniperRifle", "MilitiaMachete"},      {2, true, "MilitiaSniperRifle", "MilitiaBowieKnife"},
    };
    for (const tCase& c : cases) {
        char rifle[64];
        Logic::RifleName(c.mMember, c.mClose, rifle, sizeof(rifle));
        EXPECT_STREQ(rifle, c.mRifle) << c.mMember << c.mClose;
        EXPECT_STREQ(Logic::BladeName(c.mMember), c.mBlade) << c.mMember;
    }
}

TEST(MilitiaRules, TrackerWeightsRidingFirstThenClearoutThenMode) {
    const tMilitiaBossTuning saved = gMilitiaBossTuning;
    struct tCase {
        bool mRiding, mClearout, mClose;
        float mWeight;
    };
    const tCase cases[] = {{true, true, true, 0.55f},
                           {false, true, false, 0.3f},
                           {false, false, true, 0.13f},
                           {false, false, false, 0.35f}};
    for (const tCase& c : cases) EXPECT_FLOAT_EQ(Logic::TrackerWeight(c.mRiding, c.mClearout, c.mClose), c.mWeight);
    gMilitiaBossTuning.mShotVehicleLag = 3.0f;
    EXPECT_FLOAT_EQ(Logic::TrackerWeight(true, false, false), 1.0f) << "clamped to 0..1";
    gMilitiaBossTuning = saved;
}

// From the origin, aim heading 0 (+z): distance under 75, within half a degree, pitch above the
// member's lowest.
TEST(MilitiaRules, TheShotTest) {
    struct tCase {
        const char* mName;
        COORD3 mPoint;
        int32_t mMember;
        bool mPasses;
    };
    const float tenDegrees = std::tan(0.1745329f);
    const tCase cases[] = {
        {"straight ahead", {0.0f, 0.0f, 10.0f}, 1, true},
        {"74.9 away", {0.0f, 0.0f, 74.9f}, 1, true},
        {"75 away is too far", {0.0f, 0.0f, 75.0f}, 1, false},
        {"0.4 degrees off", {10.0f * std::tan(0.00698f), 0.0f, 10.0f}, 1, true},
        {"0.6 degrees off", {10.0f * std::tan(0.01047f), 0.0f, 10.0f}, 1, false},
        {"30 degrees down, a back-row man", {0.0f, -5.7735f, 10.0f}, 1, true},
        {"30 degrees down, the leader", {0.0f, -5.7735f, 10.0f}, 0, false},
        {"10 degrees down, the leader", {0.0f, -10.0f * tenDegrees, 10.0f}, 0, true},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(Logic::PassesShotTest(COORD3(0.0f, 0.0f, 0.0f), c.mPoint, 0.0f, c.mMember, 75.0f), c.mPasses)
            << c.mName;
}

TEST(MilitiaRules, TheAimHeadingIsClampedIntoTheNodeArc) {
    struct tCase {
        float mHeading, mNode, mStart, mEnd, mClamped;
    };
    const tCase cases[] = {
        {0.2f, 0.0f, -0.5f, 0.5f, 0.2f}, {1.0f, 0.0f, -0.5f, 0.5f, 0.5f},   {-1.0f, 0.0f, -0.5f, 0.5f, -0.5f},
        {3.0f, 2.8f, -0.1f, 0.1f, 2.9f}, {-3.0f, 3.0f, -0.5f, 0.5f, -3.0f},  // across pi, inside the arc
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(Logic::ClampIntoArc(c.mHeading, c.mNode, c.mStart, c.mEnd), c.mClamped, 1e-4f) << c.mHeading;
}

TEST(MilitiaRules, ZombieShotsCycleAndRoundsLeft) {
    int32_t count = 0;
    std::vector<int32_t> cycle;
    for (int32_t i = 0; i < 6; ++i) cycle.push_back(count = Logic::NextZombieShotCount(count, 2));
    EXPECT_EQ(cycle, (std::vector<int32_t>{1, 2, 0, 1, 2, 0}));
    struct tCase {
        int32_t mCapacity, mUsed, mPerRound;
        bool mPending;
        int32_t mRounds;
    };
    const tCase cases[] = {
        {5, 0, 1, false, 5}, {5, 4, 1, true, 0}, {6, 1, 2, false, 3}, {5, 7, 1, false, 0}, {5, 0, 0, false, 0}};
    for (const tCase& c : cases)
        EXPECT_EQ(Logic::RoundsLeft(c.mCapacity, c.mUsed, c.mPerRound, c.mPending), c.mRounds)
            << c.mCapacity << "/" << c.mUsed << "/" << c.mPerRound;
}

// Each row changes the neutral inputs (sniping, nothing pending) and names the winner.
TEST(MilitiaRules, TheScoresPickTheEarlierOfEqualBests) {
    using In = Logic::tScoreInputs;
    struct tCase {
        const char* mName;
        In mIn;
        int32_t mWinner;
    };
    const auto with = [](auto change) {
        In in;
        in.mAnim = 426;
        change(in);
        return in;
    };
    const tCase cases[] = {
        {"idle animation 72 keeps Idle 12 against Dead 12", with([](In& i) { i.mAnim = 72, i.mDead = true; }),
         Logic::STATE_IDLE},
        {"dead otherwise", with([](In& i) { i.mDead = true; }), Logic::STATE_DEAD},
        {"a sniper walks to his node: Relent 2", with([](In&) {}), Logic::STATE_RELENT},
        {"a sniper at his node shoots", with([](In& i) { i.mAtNodeFacing = true; }), Logic::STATE_SHOOT},
        {"a sniper never melees", with([](In& i) { i.mMeleeReady = true; }), Logic::STATE_RELENT},
        {"a sniper never clears out",
         with([](In& i) { i.mDownLongAgo = i.mClearoutChance = i.mClearoutDamage = true; }), Logic::STATE_RELENT},
        {"a sniper under one hit: ShootClearout 10",
         with([](In& i) { i.mDownLongAgo = i.mShootClearoutDamage = true; }), Logic::STATE_SHOOT_CLEAROUT},
        {"a sniper never grabs",
         with([](In& i) { i.mState = Logic::STATE_MELEE, i.mAttackCount = 9, i.mGrabHeight = true; }),
         Logic::STATE_RELENT},
        {"close: Melee 5", with([](In& i) { i.mSniping = false, i.mMeleeReady = true; }), Logic::STATE_MELEE},
        {"close, after the swings: MeleeSpecial 8", with([](In& i) {
             i.mSniping = false, i.mState = Logic::STATE_MELEE, i.mAttackCount = 2, i.mGrabHeight = true;
         }),
         Logic::STATE_MELEE_SPECIAL},
        {"close never ShootClearout",
         with([](In& i) { i.mSniping = false, i.mDownLongAgo = i.mShootClearoutDamage = true; }), Logic::STATE_RELENT},
        {"close over the limits: Clearout 10",
         with([](In& i) { i.mSniping = false, i.mDownLongAgo = i.mClearoutChance = i.mClearoutDamage = true; }),
         Logic::STATE_CLEAROUT},
        {"a pending hit: ReactToHit 9 over Clearout's missing chance",
         with([](In& i) { i.mSniping = false, i.mPendingHit = true; }), Logic::STATE_REACT_TO_HIT},
        {"no ReactToHit in Relent", with([](In& i) { i.mState = Logic::STATE_RELENT, i.mPendingHit = true; }),
         Logic::STATE_RELENT},
        {"the wrong weapon in hand: SwapWeapons 11 over ReactToHit",
         with([](In& i) { i.mPendingHit = true, i.mHoldsWanted = false; }), Logic::STATE_SWAP_WEAPONS},
        {"an empty rifle in hand: Reload 4", with([](In& i) { i.mNoRounds = i.mHoldsRifle = i.mAtNodeFacing = true; }),
         Logic::STATE_RELOAD},
        {"a recent taunt hit in the band: Taunt 6", with([](In& i) { i.mTauntRecent = i.mTauntBand = true; }),
         Logic::STATE_TAUNT},
        {"hidden too long: no Shoot", with([](In& i) { i.mAtNodeFacing = i.mHiddenPastShootMax = true; }),
         Logic::STATE_RELENT},
        {"firing in Shoot: 7",
         with([](In& i) { i.mState = Logic::STATE_SHOOT, i.mAnim = 429, i.mTauntRecent = i.mTauntBand = true; }),
         Logic::STATE_SHOOT},
        {"close, moving in Relent: 7 over Melee 5",
         with([](In& i) { i.mSniping = false, i.mState = Logic::STATE_RELENT, i.mMeleeReady = true; }),
         Logic::STATE_RELENT},
    };
    for (const tCase& c : cases) EXPECT_EQ(Logic::Arbitrate(c.mIn), c.mWinner) << c.mName;
}

// The ground lies at 0 except where the script says; lines are clear unless blocked; the mover takes
// only the candidates it is told to.
class cScriptedProbes : public Logic::tRepositionProbes {
public:
    float GroundHeight(const COORD3& point) override {
        mProbed.push_back(point);
        return mGround;
    }
    bool IsClear(const COORD3& from, const COORD3& to) override {
        mLineFrom = from;
        (void)to;
        return mClear;
    }
    bool Accept(const COORD3& candidate) override {
        ++mAsked;
        return mAsked > mRefusals;
        (void)candidate;
    }
    float mGround = 0.0f;
    bool mClear = true;
    int32_t mRefusals = 0;
    int32_t mAsked = 0;
    COORD3 mLineFrom;
    std::vector<COORD3> mProbed;
};

// Boss 20 along +z from the stored target at the origin: the first candidate is 15 along +z, 6 up;
// then +30 and -30 degrees, and so on through the 63.
TEST(MilitiaReposition, CandidatesRunThroughRadiiAndTurnsInOrder) {
    const COORD3 target(0.0f, 0.0f, 0.0f), boss(0.0f, 0.0f, 20.0f);
    cScriptedProbes probes;
    probes.mGround = 100.0f;  // no ground near the boss: every candidate dropped
    int32_t tried = 0;
    const COORD3 goal =
        Logic::SearchReposition(target, boss, COORD3(1.0f, 0.0f, 1.0f), BOSS_INVALID_POSITION, probes, &tried);
    EXPECT_EQ(tried, 63);
    ASSERT_EQ(probes.mProbed.size(), 63u);
    EXPECT_FLOAT_EQ(goal.x, 1.0f) << "none accepted: the target's position";
    struct tCase {
        int32_t mIndex;
        float mRadius, mDegrees;
    };
    const tCase cases[] = {{0, 15, 0},   {1, 15, 30},  {2, 15, -30},  {3, 15, 45}, {4, 15, -45}, {5, 15, 90},
                           {6, 15, -90}, {7, 15, 135}, {8, 15, -135}, {9, 12, 0},  {62, 2, -135}};
    for (const tCase& c : cases) {
        const COORD3& p = probes.mProbed[static_cast<size_t>(c.mIndex)];
        const float a = c.mDegrees * 0.017453292f;
        EXPECT_NEAR(p.x, c.mRadius * std::sin(a), 1e-3f) << c.mIndex;
        EXPECT_NEAR(p.z, c.mRadius * std::cos(a), 1e-3f) << c.mIndex;
        EXPECT_FLOAT_EQ(p.y, 6.0f) << c.mIndex;
    }
}

TEST(MilitiaReposition, TheRulesDropCandidatesUntilTheMoverAccepts) {
    const COORD3 target(0.0f, 0.0f, 0.0f), boss(0.0f, 0.5f, 20.0f), targetAt(0.0f, 0.0f, 0.0f);
    struct tCase {
        const char* mName;
        float mGround;
        bool mClear;
        int32_t mRefusals;
        COORD3 mGoal;
        int32_t mTried;
        float mY;  // the goal's height, 1e20 for the fallback
    };
    const tCase cases[] = {
        {"ground within 0.6096 of the boss: the first, a foot above it", 0.0f, true, 0, BOSS_INVALID_POSITION, 1,
         0.3048f},
        {"ground too low", -0.2f, true, 0, BOSS_INVALID_POSITION, 63, 1e20f},
        {"no clear line from the target", 0.0f, false, 0, BOSS_INVALID_POSITION, 63, 1e20f},
        {"the mover refuses two", 0.0f, true, 2, BOSS_INVALID_POSITION, 3, 0.3048f},
        {"within 3 of the current goal: the next one", 0.0f, true, 0, COORD3(0.0f, 0.0f, 14.0f), 2, 0.3048f},
    };
    for (const tCase& c : cases) {
        cScriptedProbes probes;
        probes.mGround = c.mGround;
        probes.mClear = c.mClear;
        probes.mRefusals = c.mRefusals;
        int32_t tried = 0;
        const COORD3 goal = Logic::SearchReposition(target, boss, targetAt, c.mGoal, probes, &tried);
        EXPECT_EQ(tried, c.mTried) << c.mName;
        if (c.mY < 1e19f)
            EXPECT_NEAR(goal.y, c.mY, 1e-4f) << c.mName;
        else
            EXPECT_FLOAT_EQ(goal.z, targetAt.z) << c.mName;
        if (c.mY < 1e19f) { EXPECT_FLOAT_EQ(probes.mLineFrom.y, 1.4f) << "the line starts 1.4 above the target"; }
    }
}

// Two men of the running militia battle on its first level: two shooting nodes with arcs, two drop
// nodes, the rifles and blades as loaded props.
class MilitiaLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gMilitiaBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle =
            static_cast<cBattleMilitia*>(scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleMilitia::INDEX));
        ASSERT_NE(mBattle, nullptr);
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode S0 { Boss = "boss_militia" Type = 0 Location = "0,0,0" Rotation = "-0.5,0,0.5" }
            cBossNode S1 { Boss = "boss_militia" Type = 0 Location = "10,0,0" Rotation = "-0.5,0,0.5" }
            cBossNode D0 { Boss = "boss_militia" Type = 5 Location = "0,0,2" }
            cBossNode D1 { Boss = "boss_militia" Type = 5 Location = "10,0,2" }
        )",
                                         "battle_militia.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        mBattle->mLevelIndex = 0;
        for (const char* name : {"MilitiaSniperRifle1", "MilitiaSniperRifle2", "MilitiaSniperRifle3", "MilitiaMachete",
                                 "MilitiaBowieKnife"}) {
            cDynamicProp* prop = mWorld.MakeProp(name);
            ASSERT_NE(prop, nullptr);
            ASSERT_NE(prop->mTransform, nullptr);
            prop->mTransform->mFlag2 |= Logic::LOADED_BITS;
        }
        for (int32_t i = 0; i < 3; ++i) {
            mMen[i] = bosslogictest::SpawnNPC(scene, mItems[i], i);
            ASSERT_NE(mMen[i], nullptr);
            Place(mMen[i], {10.0f * static_cast<float>(i), 0.0f, 0.0f});
            BlockOf(mMen[i])->mSlotIndex = i;
        }
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 30.0f});
        bosslogictest::NameStates(Logic::KIND);
        mLogic.SetKind(Logic::KIND);
        mLogic.SetClock(bosslogictest::SetSceneNow(scene, 50.0f));
    }
    void TearDown() override {
        gMilitiaBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    static Data* BlockOf(cNPCActor* man) {
        return static_cast<Data*>(man->GetNPCStatusInfo()->mBossStateInfo.GetKindBlock(Logic::KIND));
    }
    void Frame(cNPCActor* man) {
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(man, &command));
        mCommand = command;
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mItems[3] = {
        {"boss_militiamen3", Logic::KIND}, {"boss_militiamen4", Logic::KIND}, {"boss_militiamen1", Logic::KIND}};
    tMilitiaBossTuning mSavedTuning;
    cBattleMilitia* mBattle = nullptr;
    cNPCActor* mMen[3] = {};
    bosslogictest::tBossLogicProbe<Logic> mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

// Each man finds the nodes and his own rifle (the sniper's numbered one, and the leader's machete),
// is latched ready, and waits in Idle until his start time. The third man has no node of his own: he
// keeps none, and aims straight ahead where he stands.
TEST_F(MilitiaLogicTest, MenGetReadyAndAManWithoutANodeHoldsStill) {
    for (cNPCActor* man : mMen) Frame(man);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Data* block = BlockOf(mMen[i]);
        EXPECT_TRUE(block->mReady);
        ASSERT_NE(block->mRifle.Get(), nullptr);
        char name[64];
        Logic::RifleName(i, false, name, sizeof(name));
        EXPECT_STREQ(block->mRifle.Get()->GetName(), name);
        EXPECT_EQ(block->mBlade.Get() != nullptr, i == 0) << "only the leader takes his blade when sniping";
        EXPECT_EQ(block->mNode >= 0, i < 2);
    }
    EXPECT_EQ(mLogic.GetShootingNodeCount(), 2);
    // The third man, started and facing 1 radian: his aim is straight ahead and he stays where he is.
    cNPCActor* third = mMen[2];
    BlockOf(third)->mStartTime = 1.0f;
    third->SetHeading(1.0f);
    Frame(third);
    EXPECT_NEAR(third->GetHeading(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(third->GetPosition().x, 20.0f);
    ASSERT_TRUE(mLogic.BindBoss(third));
    EXPECT_NEAR(mLogic.ClampedAimHeading(COORD3(-50.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);
    EXPECT_FALSE(mLogic.IsAtNodeFacingAim());
    // The second, pinned on his node, is turned into its arc.
    mMen[1]->SetHeading(2.0f);
    BlockOf(mMen[1])->mStartTime = 1.0f;
    Frame(mMen[1]);
    EXPECT_LE(std::fabs(mMen[1]->GetHeading()), 0.5f + 1e-4f);
    EXPECT_EQ(mMen[1]->GetNPCStatusInfo()->mBossStateInfo.mSecondVariant, 2) << "pinned";
}

// A man who has stood at his node and takes 200 damage within two seconds is sent off again: the man
// hurt, though the logic last ran another.
TEST_F(MilitiaLogicTest, TheRepositionOnDamageMovesTheManHurt) {
    for (cNPCActor* man : mMen) Frame(man);
    Data* hurt = BlockOf(mMen[1]);
    Data* bound = BlockOf(mMen[0]);
    hurt->mArrivalTime = 49.0f;
    bound->mArrivalTime = 49.0f;
    hurt->mRepositionGoal = bound->mRepositionGoal = BOSS_INVALID_POSITION;
    Frame(mMen[0]);
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    mLogic.OnBossHitByNPC(player, mMen[1], nullptr, 1, 250.0f, nullptr);
    EXPECT_FLOAT_EQ(hurt->mArrivalTime, -1.0f);
    EXPECT_FLOAT_EQ(hurt->mRepositionGoal.x, 10.0f) << "a sniper's goal is his node";
    EXPECT_FLOAT_EQ(bound->mArrivalTime, 49.0f);
    EXPECT_EQ(mLogic.GetBoundBoss(), mMen[0]) << "the frame's man stays bound";
    // Under the limits nothing moves.
    hurt->mArrivalTime = 49.0f;
    hurt->mDamage = tDamageHistory();
    mLogic.OnBossHitByNPC(player, mMen[1], nullptr, 1, 10.0f, nullptr);
    EXPECT_FLOAT_EQ(hurt->mArrivalTime, 49.0f);
}

// A type 4 hit by any man stamps that man's own taunt time and gives the victim reaction 7, whoever the
// logic ran last; another hit type or a hit outside the battle does nothing.
TEST_F(MilitiaLogicTest, ATauntHitStampsTheStrikerAndTheVictimReacts) {
    for (cNPCActor* man : mMen) Frame(man);
    mMen[0]->mControlState = 2;
    ASSERT_TRUE(mMen[0]->IsPlayerControlState2());
    cNPCActor* victim = mMen[1];
    Frame(mMen[2]);
    BlockOf(mMen[0])->mTime = -1.0f;
    BlockOf(mMen[2])->mTime = -1.0f;
    victim->GetStatusInfo().mRequestedReaction = -1;
    mLogic.OnBossDamagedNPC(mMen[0], victim, nullptr, 7, 5.0f, nullptr);
    EXPECT_EQ(victim->GetStatusInfo().mRequestedReaction, -1) << "type 7 is no taunt hit";
    mLogic.OnBossDamagedNPC(mMen[0], victim, nullptr, 4, 5.0f, nullptr);
    EXPECT_EQ(victim->GetStatusInfo().mRequestedReaction, 7);
    EXPECT_FLOAT_EQ(BlockOf(mMen[0])->mTime, 50.0f);
    EXPECT_FLOAT_EQ(BlockOf(mMen[2])->mTime, -1.0f) << "the man bound last is not the striker";
    mBattle->mState = cBattleInterface::STATE_IDLE;
    BlockOf(mMen[0])->mTime = -1.0f;
    mLogic.OnBossDamagedNPC(mMen[0], victim, nullptr, 4, 5.0f, nullptr);
    EXPECT_FLOAT_EQ(BlockOf(mMen[0])->mTime, -1.0f) << "only while the militia battle runs";
}

// Reloading plays faster by "reload_speed_warp", through the speed the time warper reads, and back to
// the normal speed after.
TEST_F(MilitiaLogicTest, AReloadPlaysAtTheReloadSpeed) {
    for (cNPCActor* man : mMen) Frame(man);
    cNPCActor* man = mMen[1];
    ASSERT_TRUE(mLogic.BindBoss(man));
    bosslogictest::Enter(man, Logic::STATE_RELOAD, 50.0f, 50.0f, true);
    mLogic.SetAnim(Logic::ANIM_RELOAD);
    mLogic.Update(man, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(man->GetStatusInfo().mWarp.mAnimationSpeedFactor, gMilitiaBossTuning.mReloadSpeedWarp);
    bosslogictest::Enter(man, Logic::STATE_SHOOT, 50.0f, 50.0f, true);
    mLogic.SetAnim(Logic::ANIM_SHOOT_READY);
    mLogic.Update(man, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(man->GetStatusInfo().mWarp.mAnimationSpeedFactor, 1.0f);
}

// A sniper readied without a blade finds his own once the phase puts him in close combat, and until
// then Melee does not make a missing blade the weapon he wants.
TEST_F(MilitiaLogicTest, CloseCombatFindsTheBladeASniperLacked) {
    for (cNPCActor* man : mMen) Frame(man);
    cNPCActor* man = mMen[1];
    Data* block = BlockOf(man);
    ASSERT_EQ(block->mBlade.Get(), nullptr);
    ASSERT_TRUE(mLogic.BindBoss(man));
    block->mWanted = block->mRifle;
    bosslogictest::Enter(man, Logic::STATE_MELEE, 50.0f, 50.0f, true);
    mLogic.Update(man, 1.0f / 30.0f);
    EXPECT_EQ(block->mWanted.Get(), block->mRifle.Get()) << "sniping, no blade: the rifle stays wanted";
    mBattle->mLevelIndex = 1;
    mLogic.Update(man, 1.0f / 30.0f);
    ASSERT_NE(block->mBlade.Get(), nullptr);
    EXPECT_STREQ(block->mBlade.Get()->GetName(), "MilitiaBowieKnife");
    EXPECT_EQ(block->mWanted.Get(), block->mBlade.Get());
}

}  // namespace
