// The chef's logic on a scripted Bastien battle: the chef in its first boss slot, its kitchen and
// retreat nodes parsed into the battle's lists and the player as his target. The arbitration with its
// ties, the throw's draw and set-up, the retreat node, the block's window, the steered pan and the
// battle props, the start hold, the heal scale, the charge's draw and the grapple's end.
#include "source/common/ai/npcai/assignments/npcaibastienlogic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlebastien.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/interface/kcminigameinterface.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::AnimAt;
using bosslogictest::Main;
using bosslogictest::Place;

using Logic = cNPCAIBastienLogic;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t RETREAT = Logic::STATE_RETREAT;
constexpr int32_t CLEAROUT = Logic::STATE_CLEAROUT;
constexpr int32_t BLOCK = Logic::STATE_MELEE_BLOCK;
constexpr int32_t CHARGE = Logic::STATE_CHARGE;
constexpr int32_t THROW = Logic::STATE_THROW_PROP;
constexpr int32_t DEBUG = Logic::STATE_DEBUG;
constexpr float NOW = 100.0f;

// The logic with the animation states it copies from the boss each frame set by the test.
class cTestBastien : public cNPCAIBastienLogic {
public:
    using cNPCAIBastienLogic::cNPCAIBastienLogic;
    void SetAnim(int32_t current, int32_t desired) {
        mAnimState = current;
        mDesiredAnimState = desired;
    }
};

std::vector<int32_t>* gSent = nullptr;
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (gSent != nullptr) gSent->push_back(event.mBroadcastType);
}

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_bastien.txt");
}

// The chef at the origin facing +z, the player ahead of him, in the running Bastien battle whose
// kitchen is the square (-4..4, 2..10) and whose retreat nodes stand at 6, 12 and 30 ahead and aside.
class BastienLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gChefBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleBastien*>(scene.GetAIManager()->GetBattleManager()->GetBattle(0));
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode K0 { Boss = "boss_chef" Type = 4 Location = "-4,0,2" }
            cBossNode K1 { Boss = "boss_chef" Type = 4 Location = "4,0,2" }
            cBossNode K2 { Boss = "boss_chef" Type = 4 Location = "4,0,10" }
            cBossNode K3 { Boss = "boss_chef" Type = 4 Location = "-4,0,10" }
            cBossNode Near { Boss = "boss_chef" Type = 6 Location = "-6,0,0" }
            cBossNode Mid { Boss = "boss_chef" Type = 6 Location = "12,0,0" }
            cBossNode Far { Boss = "boss_chef" Type = 6 Location = "0,0,-30" }
        )"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        mBattle->mElapsed = NOW;
        mChef.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mChef.mBossType = Logic::KIND;
        tSpawnNPCRequest request;
        request.mCharacter = &mChef;
        request.mRequestedSlot = 0;
        mBoss = scene.GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mBoss, nullptr);
        mBattle->RegisterBosses();
        ASSERT_EQ(mBattle->GetBossActor(0), mBoss);
        ASSERT_EQ(mBattle->mBosses[0].mBossKind, Logic::KIND) << "his own kind, though the AI control shows later";
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 10.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mLogic.SetKind(Logic::KIND);
        scene.SetClock(SecondsToTicks(NOW));
        scene.SetElapsedSeconds(TicksToSeconds(scene.GetClock()));
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        // The player the chef turned on: the scene's local player.
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_TRUE(mPlayer->IsPlayer());
        Place(mPlayer, {0.0f, 0.0f, 10.0f});
        ASSERT_NE(Block(), nullptr);
        ASSERT_EQ(Block()->mReady, 1);
        ASSERT_EQ(Block()->mKitchenCount, 4);
        gSent = &mSent;
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override {
        gSent = nullptr;
        gChefBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    cNPCAIBastienStateData* Block() { return mLogic.Block(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    // The player at that distance ahead, as his candidate record keeps it.
    void PlaceTarget(float distance) {
        Place(mPlayer, {0.0f, 0.0f, distance});
        Target().mDistanceSq = distance * distance;
        Target().mRelativeAngle = 0.0f;
    }
    void Hits(int32_t count, float distance, float damage = 10.0f) {
        for (int32_t i = 0; i < count; ++i) Target().mFirstList.Add(NOW - 1.0f, damage, 1, distance);
    }
    void Enter(int32_t state, float enteredAt = NOW) { bosslogictest::Enter(mBoss, state, enteredAt, NOW); }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    gametest::cNamed<cNPCItem> mChef{"boss_chef"};
    tChefBossTuning mSavedTuning;
    cBattleBastien* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestBastien mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
    std::vector<int32_t> mSent;
};

}  // namespace

// Twelve priorities from the current state: a later state wins only with a strictly greater one, so
// ThrowProp's 12 beats MeleeBlock's 12 and Idle's 13 for a dead target beats Dead's 13.
TEST_F(BastienLogicTest, TheArbitrationKeepsItsOrderAndItsTies) {
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mAnim;  // the boss's current and requested animation
        float mDistance;
        int32_t mFarHits, mCloseHits;
        bool mBossDead, mTargetDead, mTargetDown, mPendingHit, mDebug;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"a dead target: Idle 13 before Dead 13", DEAD, 8, 10, 0, 0, true, true, false, false, false, IDLE},
        {"a dead boss: Dead 13", IDLE, 10, 10, 0, 0, true, false, false, false, false, DEAD},
        {"the debug switch: Debug 14 over Dead 13", IDLE, 10, 10, 0, 0, true, false, false, false, true, DEBUG},
        {"winding up under fire: ThrowProp 12 before MeleeBlock 12", THROW, 12, 10, 3, 0, false, false, false, false,
         false, THROW},
        {"blocking under fire: MeleeBlock 12 holds", BLOCK, 3, 10, 3, 0, false, false, false, false, false, BLOCK},
        {"crowded within reach: Clearout 9", IDLE, 10, 1.5f, 0, 3, false, false, false, false, false, CLEAROUT},
        {"a pending hit: ReactToHit 8", IDLE, 10, 30, 0, 0, false, false, false, true, false, HIT},
        {"crowded, a hit goes unanswered", IDLE, 10, 1.5f, 0, 3, false, false, false, true, false, CLEAROUT},
        {"a downed target close by: Charge 10", IDLE, 10, 3, 0, 0, false, false, true, false, false, CHARGE},
        {"a downed target far off: Retreat 3", IDLE, 10, 30, 0, 0, false, false, true, false, false, RETREAT},
        {"a target in reach, in sight, in the kitchen: Melee 6", IDLE, 10, 3, 0, 0, false, false, false, false, false,
         Logic::STATE_MELEE},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        for (tTimedEntryList::tEntry& entry : Target().mFirstList.mEntries) tTimedEntryList::InitEntry(entry);
        Enter(c.mState);
        mLogic.SetAnim(c.mAnim, c.mAnim);
        PlaceTarget(c.mDistance);
        Hits(c.mFarHits, 10.0f);
        Hits(c.mCloseHits, 1.0f);
        mBoss->GetStatusInfo().mDead = c.mBossDead;
        mBoss->GetStatusInfo().mPendingHit = c.mPendingHit;
        mPlayer->GetStatusInfo().mDead = c.mTargetDead;
        Target().mDown = tBossConditionClock();
        if (c.mTargetDown) Target().mDown.SetTrueFromNow(NOW);
        Target().mVisible.SetTrueFromNow(NOW - 2.0f);
        gChefBossTuning.mChefEnableDebug = c.mDebug;
        EXPECT_EQ(mLogic.ArbitrateState(c.mState), c.mWinner);
    }
}

// The draw takes the first weapon whose running sum reaches the number, again while it repeats the
// last, five draws at most; nothing to draw gives the pan, and pressure forces it.
TEST_F(BastienLogicTest, TheThrowChoiceDrawsByWeightAndForcesThePanUnderPressure) {
    struct tCase {
        const char* mName;
        float mWeights[5];  // pan, dishes, spread, two knives, multi
        int32_t mPrevious;
        int32_t mFarHits;
        int32_t mWeapon;
    };
    const tCase cases[] = {
        {"no weights: the pan", {0, 0, 0, 0, 0}, 5, 0, Logic::WEAPON_PAN},
        {"negative weights count as none", {-5, 0, 0, 0, -1}, 5, 0, Logic::WEAPON_PAN},
        {"dishes only", {0, 1, 0, 0, 0}, 5, 0, Logic::WEAPON_DISHES},
        {"a negative pan weight takes no share", {-4, 0, 1, 0, 0}, 5, 0, Logic::WEAPON_DISH_SPREAD},
        {"multiple knives only", {0, 0, 0, 0, 2}, 5, 0, Logic::WEAPON_MULTI_KNIVES},
        {"a repeat stands on the fifth draw", {0, 0, 0, 1, 0}, Logic::WEAPON_TWO_KNIVES, 0, Logic::WEAPON_TWO_KNIVES},
        {"three distant hits in range force the pan", {0, 1, 0, 0, 0}, 5, 3, Logic::WEAPON_PAN},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        for (tTimedEntryList::tEntry& entry : Target().mFirstList.mEntries) tTimedEntryList::InitEntry(entry);
        PlaceTarget(10.0f);
        Hits(c.mFarHits, 10.0f);
        float* weights[] = {&gChefBossTuning.mChanceForPan, &gChefBossTuning.mChanceForDishes,
                            &gChefBossTuning.mChanceForDishSpread, &gChefBossTuning.mChanceForTwoKnives,
                            &gChefBossTuning.mChanceForMultiKnives};
        for (int32_t i = 0; i < 5; ++i) *weights[i] = c.mWeights[i];
        Block()->mThrowWeapon = c.mPrevious;
        mLogic.ChooseThrowWeapon();
        EXPECT_EQ(Block()->mThrowWeapon, c.mWeapon);
        EXPECT_EQ(Info().mChosenVariant, c.mWeapon);
    }
}

// The set-up by weapon; only knives inside the close range fly flat.
TEST_F(BastienLogicTest, TheThrowSetUpFillsTheRecordByWeapon) {
    const tChefBossTuning& chef = gChefBossTuning;
    struct tCase {
        int32_t mWeapon;
        float mDistance;
        int32_t mProps;
        const char* mItem;
        float mPitch;
        bool mArc;
    };
    const tCase cases[] = {
        {Logic::WEAPON_PAN, 5, 1, "BastienThrowPan", chef.mPanThrowPitch, true},
        {Logic::WEAPON_DISHES, 5, 5, "BastienThrowDishes", chef.mDishesThrowPitch, true},
        {Logic::WEAPON_DISH_SPREAD, 12, 5, "BastienThrowDishes", chef.mDishesThrowPitch, true},
        {Logic::WEAPON_TWO_KNIVES, 5, 2, "BastienThrowButcherKnife", 0.0f, false},
        {Logic::WEAPON_TWO_KNIVES, 12, 2, "BastienThrowButcherKnife", chef.mButcherknifeThrowPitch, true},
        {Logic::WEAPON_MULTI_KNIVES, 7.9f, 6, "BastienThrowButcherKnife", 0.0f, false},
    };
    const tBossThrowDescription& record = Info().mLogicRecords.mThrow;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWeapon * 100 + static_cast<int32_t>(c.mDistance));
        PlaceTarget(c.mDistance);
        Block()->mThrowWeapon = c.mWeapon;
        mLogic.SetUpThrow();
        EXPECT_EQ(record.mPropsToCreate, c.mProps);
        EXPECT_STREQ(record.mItemName.GetText(), c.mItem);
        EXPECT_FLOAT_EQ(record.mPitch, c.mPitch);
        EXPECT_EQ(record.mArc, c.mArc);
        EXPECT_EQ(record.mHoldBone, 22);
        EXPECT_TRUE(record.mSpin);
        EXPECT_FALSE(record.mSetFlag4000) << "created hidden";
        EXPECT_FLOAT_EQ(record.mWeaponValue, 1.0f);
        EXPECT_EQ(record.mPropsCreated, 0);
        EXPECT_EQ(Info().mChosenVariant, c.mWeapon);
    }
}

// Of the retreat nodes in the band, those far enough from the target; the nearest to the boss. The
// block holds its index, and a node list that has gone reads as no node.
TEST_F(BastienLogicTest, TheRetreatNodeIsTheNearestInTheBandAwayFromTheTarget) {
    struct tCase {
        const char* mName;
        COORD3 mTarget;
        float mMin, mMax;
        const char* mNode;  // null: none
    };
    const tCase cases[] = {
        {"the nearest in the band", {0, 0, 10}, 4, 60, "Near"},
        {"the target stands by the nearest", {-6, 0, 2}, 4, 60, "Mid"},
        {"a band that leaves out the near ones", {0, 0, 10}, 20, 60, "Far"},
        {"none in the band", {0, 0, 10}, 31, 60, nullptr},
        {"the one in the band too close to the target", {-6, 0, -5}, 4, 7, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Place(mPlayer, c.mTarget);
        const int32_t index = mLogic.FindRetreatNode(mBoss, c.mMin, c.mMax);
        if (c.mNode == nullptr) {
            EXPECT_EQ(index, BOSS_NO_ID);
            continue;
        }
        const cBossNode* node = mLogic.NodeAt(index);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetName(), c.mNode);
    }
    Place(mPlayer, {0, 0, 10});
    Enter(RETREAT);
    Info().mStateChanged = true;
    Run(RETREAT);
    const int32_t held = Block()->mNode;
    ASSERT_NE(mLogic.NodeAt(held), nullptr);
    EXPECT_STREQ(mLogic.NodeAt(held)->GetName(), "Near");
    EXPECT_FLOAT_EQ(Info().mMover.mTarget.x, -6.0f) << "walks to the node";
    mWorld.Scene().GetBattleAssetManager()->Unload();
    EXPECT_EQ(mLogic.NodeAt(held), nullptr) << "a node that has gone is none";
    Info().mStateChanged = false;
    Run(RETREAT);
    EXPECT_EQ(Block()->mNode, BOSS_NO_ID);
    EXPECT_FLOAT_EQ(Info().mMover.mTarget.x, 0.0f) << "no node: he holds where he stands";
}

// Past the block's time the chef stops blocking (and dodges) unless the target still threatens from
// afar: beyond 0.75 x "max_throw_range", outside the kitchen, with a recent hit from that far.
TEST_F(BastienLogicTest, TheBlockEndsUnlessAFarTargetStillThreatens) {
    BossStateDefTable[Logic::KIND][BLOCK].mMaxTime = 1.0f;
    struct tCase {
        const char* mName;
        float mEnteredAgo;
        float mDistance;
        int32_t mFarHits;
        int32_t mNext, mAnim;
    };
    const tCase cases[] = {
        {"within its time: blocking", 0.5f, 18, 0, BLOCK, Logic::ANIM_BLOCK},
        {"past its time, the target near: over", 2.0f, 10, 0, IDLE, -1},
        {"past its time, far and quiet: over", 2.0f, 18, 0, IDLE, -1},
        {"past its time, far and shooting: blocking on", 2.0f, 18, 1, BLOCK, Logic::ANIM_BLOCK},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        for (tTimedEntryList::tEntry& entry : Target().mFirstList.mEntries) tTimedEntryList::InitEntry(entry);
        Enter(BLOCK, NOW - c.mEnteredAgo);
        mLogic.SetAnim(Logic::ANIM_BLOCK, Logic::ANIM_BLOCK);
        PlaceTarget(c.mDistance);
        // 0.15 x 18 s back from now: the hit one second ago counts.
        Hits(c.mFarHits, 16.0f);
        Block()->mBulletWatch = tBossTimer();
        mCommand.Reset();
        EXPECT_EQ(mLogic.RunMeleeBlock(mBoss, &mCommand), c.mNext);
        if (c.mAnim >= 0) { EXPECT_EQ(mCommand.mBoss.mState, c.mAnim); }
        if (c.mEnteredAgo > 1.0f) {
            EXPECT_FLOAT_EQ(Block()->mBulletWatch.mLimit, gChefBossTuning.mTimeToIgnoreBullets) << "bullets ignored";
        }
    }
}

// A thrown pan of this chef is held by its instance id and steered sideways towards the target; it
// stops once it has landed or gone.
TEST_F(BastienLogicTest, TheThrownPanIsSteeredByIdUntilItLandsOrGoes) {
    cDynamicProp* pan = mWorld.MakeProp("BastienThrowPan");
    ASSERT_NE(pan, nullptr);
    pan->mTransform->mFlag |= 0x1000000;  // in flight, not yet resolved
    pan->SetPosition({0.0f, 1.0f, 5.0f});
    Place(mPlayer, {3.0f, 0.0f, 10.0f});
    Block()->mThrowWeapon = Logic::WEAPON_DISHES;
    mLogic.OnPropThrown(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(pan));
    EXPECT_FALSE(Block()->mSteering) << "only a pan is steered";
    Block()->mThrowWeapon = Logic::WEAPON_PAN;
    mLogic.OnPropThrown(reinterpret_cast<tAIWord>(mPlayer), reinterpret_cast<tAIWord>(pan));
    EXPECT_FALSE(Block()->mSteering) << "only this chef's throw";
    mLogic.OnPropThrown(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(pan));
    ASSERT_TRUE(Block()->mSteering);
    EXPECT_EQ(Block()->mSteeredProp, pan->GetInstanceId());
    mLogic.SteerThrownPan(mBoss);
    EXPECT_TRUE(Block()->mSteering);
    struct tCase {
        const char* mName;
        COORD3 mTarget, mProp;
        COORD3 mVelocity;
    };
    // The boss at the origin; "throw_steer_speed" 4, times 4 within 4 of the target.
    const tCase cases[] = {
        {"the target to the right", {0, 0, 10}, {-1, 1, 5}, {4, 0, 0}},
        {"the target to the left", {0, 0, 10}, {1, 1, 5}, {-4, 0, 0}},
        {"close to the target: magnified", {0, 0, 10}, {-1, 1, 8}, {16, 0, 0}},
        {"a target along x", {10, 0, 0}, {5, 1, 1}, {0, 0, -4}},
    };
    for (const tCase& c : cases) {
        const COORD3 v = cNPCAIBastienLogic::PanSteerVelocity({0, 0, 0}, c.mTarget, c.mProp);
        EXPECT_NEAR(v.x, c.mVelocity.x, 1e-4f) << c.mName;
        EXPECT_NEAR(v.y, c.mVelocity.y, 1e-4f) << c.mName;
        EXPECT_NEAR(v.z, c.mVelocity.z, 1e-4f) << c.mName;
    }
    pan->mTransform->mFlag &= ~0x1000000u;
    mLogic.SteerThrownPan(mBoss);
    EXPECT_FALSE(Block()->mSteering) << "landed";
    EXPECT_EQ(Block()->mSteeredProp, BOSS_NO_ID);
    Block()->mSteering = true;
    Block()->mSteeredProp = 0x7FFF;  // no prop has this id
    mLogic.SteerThrownPan(mBoss);
    EXPECT_FALSE(Block()->mSteering) << "a prop that has gone is none";
}

// A battle prop's show or hide goes out only when it changes the prop.
TEST_F(BastienLogicTest, ABattlePropIsShownOrHiddenOnlyOnAChange) {
    cDynamicProp* pan = mWorld.MakeProp("BastienPan");
    ASSERT_NE(pan, nullptr);
    mBattle->RegisterBosses();
    ASSERT_EQ(mBattle->GetProp(Logic::PROP_PAN), pan);
    const int32_t attach = cPlayerAttachToObjectDataBroadcastEvent().mBroadcastType;
    mSent.clear();
    mLogic.SetPropAttached(Logic::PROP_PAN, true);
    EXPECT_TRUE(mSent.empty()) << "shown already";
    mLogic.SetPropAttached(Logic::PROP_PAN, false);
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0], attach);
    mLogic.SetPropAttached(Logic::PROP_KNIFE_LEFT, true);
    EXPECT_EQ(mSent.size(), 1u) << "no prop in the slot";
}

// The chef holds (locomotion, Idle) while the battle is younger than "chef_start_time" and no hit came
// in that window; one hit from any distance lets the arbitration run.
TEST_F(BastienLogicTest, TheStartHoldLastsUntilTheStartTimeOrAHit) {
    Enter(IDLE);
    PlaceTarget(30.0f);
    mBoss->GetStatusInfo().mPendingHit = true;
    mBattle->mElapsed = 1.0f;
    EXPECT_EQ(Run(IDLE), IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LOCOMOTION);
    Hits(1, 500.0f);
    EXPECT_EQ(Run(IDLE), HIT) << "a hit from afar releases him";
    gChefBossTuning.mChefDisable = true;
    EXPECT_EQ(Run(IDLE), IDLE) << "disabled";
}

// Outside a co-op game the heal scale is 1 while the target is in the kitchen, else 2.
TEST_F(BastienLogicTest, TheHealScaleFollowsTheTargetIntoTheKitchen) {
    const std::pair<COORD3, float> cases[] = {{{0, 0, 5}, 1.0f}, {{0, 0, 20}, 2.0f}, {{5, 0, 5}, 2.0f}};
    for (const auto& [at, scale] : cases) {
        Place(mPlayer, at);
        mLogic.Update(mBoss, 0.0f);
        EXPECT_FLOAT_EQ(mBoss->GetStatusInfo().mAnimEvents.mHealingFactor, scale) << at.x << "," << at.z;
    }
}

// A charge goes on only when its draw of 100 does not exceed "Chef Grapple Chance".
TEST_F(BastienLogicTest, AChargeRetreatsWhenItsDrawExceedsTheGrappleChance) {
    PlaceTarget(3.0f);
    Target().mDown.SetTrueFromNow(NOW);
    for (const auto& [chance, next] : {std::pair{100.0f, CHARGE}, std::pair{-1.0f, RETREAT}}) {
        gChefBossTuning.mChefGrappleChance = chance;
        Enter(CHARGE);
        Info().mStateChanged = true;
        EXPECT_EQ(Run(CHARGE), next) << chance;
    }
}

// The minigame's end reaches the chef's block through his battle; leaving the grapple while the game
// runs forces the button minigame to its finished state.
TEST_F(BastienLogicTest, TheGrapplesMinigameEndReachesTheBlockAndLeavingFinishesTheGame) {
    const tAIWord player = reinterpret_cast<tAIWord>(mPlayer);
    mBattle->OnBossGrappleEnd(player, reinterpret_cast<tAIWord>(mPlayer), 3);
    EXPECT_EQ(Block()->mGrapplePhase, 0) << "another boss's minigame";
    mBattle->OnBossGrappleEnd(player, reinterpret_cast<tAIWord>(mBoss), 7);
    EXPECT_EQ(Block()->mGrapplePhase, 0) << "no end mode";
    mBattle->OnBossGrappleEnd(player, reinterpret_cast<tAIWord>(mBoss), 4);
    EXPECT_EQ(Block()->mGrapplePhase, 4);
    cKCMinigameInterface* game = mWorld.Scene().GetKCMinigameInterface();
    ASSERT_NE(game, nullptr);
    game->mTimeLeft = 3.0f;
    game->mSecondFlag = true;
    Block()->mGrapplePhase = 1;
    mLogic.OnStateChange(Logic::STATE_SCRIPTED, IDLE);
    EXPECT_TRUE(game->mSuccess);
    EXPECT_FALSE(game->mSecondFlag);
    EXPECT_EQ(game->mTimeLeft, 0.0f);
}
