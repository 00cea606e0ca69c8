// The bomber's logic on the magicians' battle: the bomber in its first boss slot and the chaser in its
// second, an arena square (-30..30) of the chaser's nodes, the bomber's return node, his launcher as
// the battle's first weapon and the player as his target. The desire table from each state with its
// ties, the battle's gates, the melee burst's lock, the knock-down window, the shot's spread and reach,
// the damage window's cap and the shared memory, the state changes' clean-up, and a launcher, chaser
// and striker that go away mid-state.
#include "source/common/ai/npcai/assignments/npcaibomberlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlehighrollers.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::Anim;
using bosslogictest::Main;
using bosslogictest::Place;
using Logic = cNPCAIBomberLogic;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t BETTER = Logic::STATE_GET_BETTER_POSITION;
constexpr int32_t TAUNT = Logic::STATE_TAUNT;
constexpr int32_t CLEAROUT = Logic::STATE_CLEAROUT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t CHARGE = Logic::STATE_MELEE_SPECIAL;
constexpr int32_t SHOOT = Logic::STATE_SHOOT;
constexpr int32_t VULNERABLE = Logic::STATE_VULNERABLE;
constexpr int32_t DEBUG = Logic::STATE_DEBUG;
constexpr float NOW = 100.0f;
constexpr float HALF_TURN = 3.14159265f;
constexpr int32_t DOWN_ANIM = 376;  // a knocked-down state

class cTestBomber : public bosslogictest::tBossLogicProbe<cNPCAIBomberLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    // The player is his target whatever the base's scores say of the chaser beside him.
    cGameActor* ChooseTarget() override { return mPlayer; }
    cGameActor* mPlayer = nullptr;
    void SetZone(int32_t zone, float changedAt) {
        mTargetZone = zone;
        mZoneChangeTime = changedAt;
    }
};

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_highrollers.txt");
}

// The bomber at the origin facing +z in the running magicians' battle, the player 5 ahead of him facing
// him, the chaser 10 to his side.
class BomberLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedOne = gMagicianOneBossTuning;
        mSavedTwo = gMagicianTwoBossTuning;
        mSavedZone = gMagicianZoneBossTuning;
        // The circles of zone one far away: the arena is the only zone here.
        gMagicianZoneBossTuning.mZone1Center = gMagicianZoneBossTuning.mZone1aCenter = COORD3(500.0f, 0.0f, 500.0f);
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleHighRollers*>(
            scene.GetAIManager()->GetBattleManager()->GetBattle(cNPCAIMagicianLogic::BATTLE_MAGICIANS));
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode A0 { Boss = "boss_magician2" Type = 4 Location = "-30,0,-30" }
            cBossNode A1 { Boss = "boss_magician2" Type = 4 Location = "30,0,-30" }
            cBossNode A2 { Boss = "boss_magician2" Type = 4 Location = "30,0,30" }
            cBossNode A3 { Boss = "boss_magician2" Type = 4 Location = "-30,0,30" }
            cBossNode Back { Boss = "boss_magician1" Type = 2 Location = "0,0,-20" }
        )"));
        mBattle->PrepareData();
        ASSERT_NE(mBattle->mBomberNode[0], nullptr);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBattle->mDataLoaded = true;
        mBoss = Spawn(mBomberItem, 0);
        mChaser = Spawn(mChaserItem, 1);
        ASSERT_NE(mBoss, nullptr);
        ASSERT_NE(mChaser, nullptr);
        mLauncherItem = testsupport::MakeItem<cProjectileLauncherItem>("HighBomberWeapon");
        cDynamicProp* weapon = mWorld.MakeProp("HighBomberWeapon", mLauncherItem.get());
        ASSERT_NE(weapon, nullptr);
        weapon->mTransform->mFlag2 |= cBattleInterface::WEAPON_CREATED_BITS;
        mBattle->RegisterBosses();
        ASSERT_EQ(mBattle->GetBossActor(0), mBoss);
        ASSERT_EQ(mBattle->GetBossActor(1), mChaser);
        ASSERT_EQ(mBattle->GetWeapon(0), weapon);
        ASSERT_NE(mLogic.GetLauncher(), nullptr);
        mPlayer = mWorld.ActivePlayer(0);
        Place(mPlayer, {0.0f, 0.0f, 5.0f}, HALF_TURN);
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        Place(mChaser, {10.0f, 0.0f, 0.0f});
        for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[Logic::KIND][state].mKind = Logic::KIND;
            BossStateDefTable[Logic::KIND][state].mState = state;
        }
        tBossStateDef& shoot = BossStateDefTable[Logic::KIND][SHOOT];
        shoot.mMinDist = 4.0f;
        shoot.mMaxDist = 20.0f;
        mLogic.SetKind(Logic::KIND);
        mLogic.mPlayer = mPlayer;
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        ASSERT_EQ(mLogic.GetTarget(), mPlayer);
        ASSERT_NE(Block(), nullptr);
        ASSERT_TRUE(Block()->mInitialised);
    }
    void TearDown() override {
        gMagicianOneBossTuning = mSavedOne;
        gMagicianTwoBossTuning = mSavedTwo;
        gMagicianZoneBossTuning = mSavedZone;
        cNPCAIMagicianLogic::sMemory = tMagicianMemory();
        ResetBossDefinitionsForTest();
        mBattle->mState = cBattleInterface::STATE_IDLE;
        mBattle->UnloadBattleData();
    }
    cNPCActor* Spawn(cNPCItem& item, int32_t slot) {
        cNPCActor* boss = bosslogictest::SpawnNPC(mWorld.Scene(), item, slot);
        if (boss != nullptr) boss->mControlState = 2;
        return boss;
    }
    void SetNow(float now) {
        const float clock = bosslogictest::SetSceneNow(mWorld.Scene(), now);
        mLogic.SetClock(clock);
        Info().mClock = clock;
    }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    cBomberBossData* Block() { return mLogic.Block(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    void Enter(int32_t state, float enteredAt = NOW) { bosslogictest::Enter(mBoss, state, enteredAt, NOW); }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    void SeenFor(float seconds) {
        Target().mVisible.mFalseTime = NOW - seconds;
        Target().mVisible.mTrueTime = NOW;
    }
    void OutOfSightFor(float seconds) {
        Target().mVisible.mTrueTime = NOW - seconds;
        Target().mVisible.mFalseTime = NOW;
    }
    // A hit the player landed on him, that long ago, from that far.
    void HitFrom(float distance, float ago = 1.0f, float damage = 10.0f) {
        Target().mFirstList.Add(NOW - ago, damage, 1, distance);
    }
    void ClearHits() {
        for (tBossTargetCandidate& candidate : Info().mCandidates) {
            for (tTimedEntryList::tEntry& entry : candidate.mFirstList.mEntries) tTimedEntryList::InitEntry(entry);
            candidate.mFirstList.Init();
        }
    }

    testfamily::cFamilyFixture mFamily;
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mBomberItem{"boss_magician1", cNPCAIMagicianLogic::KIND_BOMBER};
    bosslogictest::cBossCharacter mChaserItem{"boss_magician2", cNPCAIMagicianLogic::KIND_CHASER};
    std::unique_ptr<cProjectileLauncherItem> mLauncherItem;
    tMagicianOneBossTuning mSavedOne;
    tMagicianTwoBossTuning mSavedTwo;
    tMagicianZoneBossTuning mSavedZone;
    cBattleHighRollers* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cNPCActor* mChaser = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestBomber mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// Each desire from the current state. Idle starts at 1 and a later state wins only when strictly
// stronger, so Dead's 13 holds against Debug's 12, and Debug's 12 takes over from Vulnerable's 11.
TEST_F(BomberLogicTest, TheDesireTableChoosesFromTheCurrentState) {
    struct tCase {
        const char* mName;
        int32_t mState;
        float mDistance;
        float mSeen;       // seconds the target has been in sight; -1 out of sight
        bool mFacingAway;  // the bomber turned from the player
        bool mDead;
        float mPending;  // the pending hit's value; -1 none
        bool mTargetDown;
        bool mDebug;
        int32_t mFarHits;    // hits from beyond the clearout range a second ago
        int32_t mCloseHits;  // hits from within it
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"nothing wanted: Get Better Position 2 over Idle's 1", IDLE, 25, 2, false, false, -1, false, false, 0, 0,
         BETTER},
        {"looking on: Get Better Position holds", BETTER, 25, 2, false, false, -1, false, false, 0, 0, BETTER},
        {"in melee reach, seen: Melee 4", IDLE, 1.5f, 2, false, false, -1, false, false, 0, 0, MELEE},
        {"in melee reach, not seen: no Melee", IDLE, 1.5f, -1, false, false, -1, false, false, 0, 0, BETTER},
        {"in the charge band, seen this frame: the charge's 3", IDLE, 3, 2, false, false, -1, false, false, 0, 0,
         CHARGE},
        {"in the charge band, not seen this frame: no charge", IDLE, 3, -1, false, false, -1, false, false, 0, 0,
         BETTER},
        {"in the shot band: Shoot 6", IDLE, 8, 2, false, false, -1, false, false, 0, 0, SHOOT},
        {"seen only a moment: no Shoot", IDLE, 8, 0.5f, false, false, -1, false, false, 0, 0, BETTER},
        {"shot at from afar, seen a moment: Shoot", IDLE, 8, 0.5f, false, false, -1, false, false, 1, 0, SHOOT},
        {"a hit pending: React To Hit 9", IDLE, 8, 2, false, false, 20, false, false, 0, 0, HIT},
        {"a hit in his Clearout: Clearout 5 holds", CLEAROUT, 2, 2, false, false, 20, false, false, 0, 0, CLEAROUT},
        {"hit close by: Clearout 5 over Melee 4", IDLE, 1.5f, 2, false, false, -1, false, false, 0, 1, CLEAROUT},
        {"a sneak blow of 150 from behind: Vulnerable 11", IDLE, 5, 2, true, false, 150, false, false, 0, 0,
         VULNERABLE},
        {"a sneak blow of 149: React To Hit 9", IDLE, 5, 2, true, false, 149, false, false, 0, 0, HIT},
        {"a blow of 150 he saw coming: React To Hit 9", IDLE, 5, 2, false, false, 150, false, false, 0, 0, HIT},
        {"the debug task over Vulnerable's 11: Debug 12", IDLE, 5, 2, true, false, 150, false, true, 0, 0, DEBUG},
        {"dead: Dead 13 over Debug's 12", IDLE, 5, 2, false, true, -1, false, true, 0, 0, DEAD},
        {"the target down, nobody struck: no Taunt, no Shoot", IDLE, 8, 2, false, false, -1, true, false, 0, 0, BETTER},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        for (float& left : Info().mExitTimes) left = -1.0f;
        // Get Better Position left just now and held back by its delay, so it wants only what the
        // table says of it.
        BossStateDefTable[Logic::KIND][BETTER].mMinDelay = 0.0f;
        Place(mPlayer, {0.0f, 0.0f, c.mDistance}, HALF_TURN);
        Place(mBoss, {0.0f, 0.0f, 0.0f}, c.mFacingAway ? HALF_TURN : 0.0f);
        Anim(mPlayer, c.mTargetDown ? DOWN_ANIM : 0);
        mBoss->GetStatusInfo().mDead = c.mDead;
        mBoss->GetStatusInfo().mPendingHit = c.mPending >= 0.0f;
        mBoss->GetStatusInfo().mRequestedReactionValue = c.mPending;
        gMagicianTwoBossTuning.mUseDebugTask = c.mDebug;
        if (c.mSeen >= 0.0f)
            SeenFor(c.mSeen);
        else
            OutOfSightFor(2.0f);
        Block()->mOutOfSightTime = c.mSeen >= 0.0f ? 0.0f : 2.0f;
        ClearHits();
        for (int32_t i = 0; i < c.mFarHits; ++i) HitFrom(6.0f);
        for (int32_t i = 0; i < c.mCloseHits; ++i) HitFrom(1.0f);
        mLogic.SetZone(cNPCAIMagicianLogic::ZONE_ARENA, NOW - 10.0f);
        EXPECT_EQ(mLogic.ChooseState(c.mState), c.mWinner);
    }
}

// The charge needs the target seen this frame and faced within 20 degrees; the shot is closed to him
// by the chaser standing close in front.
TEST_F(BomberLogicTest, TheChargeNeedsSightAndFacingAndTheChaserBlocksTheShot) {
    Enter(IDLE);
    for (float& left : Info().mExitTimes) left = -1.0f;
    SeenFor(2.0f);
    Block()->mOutOfSightTime = 0.0f;
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_ARENA, NOW - 10.0f);
    Place(mPlayer, {0.0f, 0.0f, 3.0f}, HALF_TURN);
    EXPECT_EQ(mLogic.DesireMeleeSpecial(IDLE), 3);
    mBoss->SetHeading(0.5235988f);  // 30 degrees off
    EXPECT_EQ(mLogic.DesireMeleeSpecial(IDLE), 0);
    mBoss->SetHeading(0.0f);
    Place(mPlayer, {0.0f, 0.0f, 8.0f}, HALF_TURN);
    EXPECT_EQ(mLogic.DesireShoot(IDLE), 6);
    Place(mChaser, {0.0f, 0.0f, 3.0f});
    EXPECT_EQ(mLogic.DesireShoot(IDLE), 0) << "the chaser stands in the line of fire";
    Place(mChaser, {0.0f, 0.0f, -3.0f});
    EXPECT_EQ(mLogic.DesireShoot(IDLE), 6) << "behind him";
}

// Without a target or a running battle, or with "disable", he only stands in Idle; before
// "battle_start_delay" seconds of the battle he turns in place towards the target.
TEST_F(BomberLogicTest, TheBattlesGatesHoldHimIdle) {
    Enter(SHOOT);
    gMagicianOneBossTuning.mDisable = true;
    EXPECT_EQ(Run(SHOOT), IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STANCE);
    gMagicianOneBossTuning.mDisable = false;
    mBattle->mState = cBattleInterface::STATE_IDLE;
    EXPECT_EQ(Run(SHOOT), IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STANCE);
    mBattle->mState = cBattleInterface::STATE_RUNNING;
    mBattle->mElapsed = 1.5f;
    Place(mPlayer, {4.0f, 0.0f, 0.0f});
    EXPECT_EQ(Run(SHOOT), IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STANCE);
    cBossMover* mover = mLogic.GetBoundMover();
    ASSERT_NE(mover, nullptr);
    EXPECT_NEAR(mover->mTargetHeading, HALF_TURN / 2.0f, 1e-5f) << "towards the target";
    EXPECT_FLOAT_EQ(mover->mTarget.x, 0.0f) << "where he stands";
    mBattle->mElapsed = NOW;
    EXPECT_EQ(Run(SHOOT), SHOOT) << "rated and run again";
}

// Three melee starts each within 2 s of the last lock Melee for 2 s after the third; a start 2 s or
// more after the last begins a new burst.
TEST_F(BomberLogicTest, AThirdMeleeStartLocksMeleeForTwoSeconds) {
    struct tCase {
        float mAt;
        int32_t mCount;
        float mLockedUntil;
    } const cases[] = {
        {NOW, 1, -1e20f},
        {NOW + 1.0f, 2, -1e20f},
        {NOW + 1.5f, 3, NOW + 3.5f},
        {NOW + 4.0f, 1, -1e20f},
    };
    Place(mPlayer, {0.0f, 0.0f, 1.5f}, HALF_TURN);
    SeenFor(2.0f);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mAt);
        SetNow(c.mAt);
        Enter(MELEE, c.mAt);
        Info().mStateChanged = true;
        Run(MELEE);
        EXPECT_EQ(Block()->mMeleeCount, c.mCount);
        EXPECT_FLOAT_EQ(Block()->mLastMeleeTime, c.mAt);
        EXPECT_FLOAT_EQ(Block()->mMeleeLockedUntil, c.mLockedUntil);
    }
    SetNow(NOW + 1.6f);
    Block()->mMeleeLockedUntil = NOW + 3.5f;
    Enter(IDLE);
    EXPECT_EQ(mLogic.DesireMelee(IDLE), 0) << "locked";
    SetNow(NOW + 3.5f);
    EXPECT_EQ(mLogic.DesireMelee(IDLE), 4) << "the lock has run out";
}

// Knocked down with "knockdown duration" 0 he lies on the first frame and gets up on the second; the
// getting up ends in Idle once its animation is done.
TEST_F(BomberLogicTest, AKnockdownOfNoDurationGetsUpOnTheSecondFrame) {
    Enter(VULNERABLE);
    Info().mStateChanged = true;
    Block()->mDamageInWindow = 4.0f;
    EXPECT_EQ(Run(VULNERABLE), VULNERABLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LYING);
    EXPECT_EQ(mCommand.mBoss.mTarget, mPlayer);
    EXPECT_FLOAT_EQ(Block()->mDamageInWindow, 0.0f) << "the damage window starts again";
    SetNow(NOW + 0.033f);
    EXPECT_EQ(Run(VULNERABLE), VULNERABLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_GETTING_UP);
    // Lying with a knock-down of 3 s, he is still down after 2.
    gMagicianOneBossTuning.mKnockdownDuration = 3.0f;
    SetNow(NOW + 2.0f);
    EXPECT_EQ(Run(VULNERABLE), VULNERABLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LYING);
    // Heading for the getting up, he holds the state at 11, and at 8 once the mortal event plays.
    Anim(mBoss, Logic::ANIM_GETTING_UP);
    EXPECT_EQ(mLogic.DesireVulnerable(VULNERABLE), 11);
    mBoss->mActiveAnimEvents[0] = Logic::EVENT_MORTAL;
    mBoss->mActiveAnimEventCount = 1;
    EXPECT_EQ(mLogic.DesireVulnerable(VULNERABLE), 8);
    mBoss->mActiveAnimEventCount = 0;
}

// The shot: a draw r of the stream 0 puts the aim point 0.06 |d| x (2r - 1) to the side of the line
// to the remembered target; its reach along the aim is max(|v| - 6, 0) x f + 6, f = (shots + 1) /
// ("shot_count" - 1). The launcher is filled up as the volley starts.
TEST_F(BomberLogicTest, TheShotSpreadsByTheDrawAndReachesByItsCount) {
    struct tReach {
        int32_t mShots, mCount;
        bool mFastAtGone;
        float mDistance, mReach;
    } const reaches[] = {
        {0, 6, false, 16.0f, 8.0f},   // f 0.2: 10 x 0.2 + 6
        {4, 6, false, 16.0f, 16.0f},  // f 1
        {0, 2, false, 3.0f, 6.0f},    // nearer than 6: 6
        {0, 6, true, 16.0f, 14.1f},   // f 0.2 x 0.3 + 0.75 = 0.81
        {1, 1, false, 16.0f, 26.0f},  // a count below 2 taken as 2: f 2
    };
    for (const tReach& r : reaches) {
        const float f = Logic::ShotReachFactor(r.mShots, r.mCount, r.mFastAtGone);
        EXPECT_NEAR(Logic::ShotReach(r.mDistance, f), r.mReach, 1e-4f) << r.mShots << " of " << r.mCount;
    }
    const COORD3 left = Logic::ShotAimPoint(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 10.0f), 0.0f);
    const COORD3 right = Logic::ShotAimPoint(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 10.0f), 1.0f);
    EXPECT_NEAR(left.x, 0.6f, 1e-5f);
    EXPECT_NEAR(right.x, -0.6f, 1e-5f);
    EXPECT_NEAR(left.z, 10.0f, 1e-5f);

    cProjectileLauncher* launcher = mLogic.GetLauncher();
    launcher->mQueue.Init(nullptr, "", 4, -1);
    launcher->SetAmmunition(0);
    Place(mPlayer, {0.0f, 0.0f, 10.0f}, HALF_TURN);
    SeenFor(2.0f);
    Enter(SHOOT);
    Info().mStateChanged = true;
    SeedRand(0, 1234u);
    const float r = static_cast<float>(Rand(0) % 10000u) * 0.0001f;
    SeedRand(0, 1234u);
    EXPECT_EQ(Run(SHOOT), SHOOT);
    EXPECT_EQ(launcher->GetAmmunition(), 4) << "filled up";
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_SHOT);
    const COORD3 aim = Logic::ShotAimPoint(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 10.0f), r);
    EXPECT_NEAR(Block()->mAimPoint.x, aim.x, 1e-5f);
    EXPECT_NEAR(Block()->mAimPoint.z, aim.z, 1e-5f);
    const float distance = aim.Length();
    const float reach = Logic::ShotReach(distance, 1.0f / 5.0f);
    const COORD3 offset = mBoss->GetStatusInfo().mAimDirection;
    EXPECT_NEAR(offset.Length(), reach, 1e-4f);
    EXPECT_NEAR(offset.x / reach, aim.x / distance, 1e-5f);
    EXPECT_NEAR(mBoss->GetHeading(), std::atan2(aim.x, aim.z), 1e-5f);
}

// The cap of the damage window: the part of a hit that fits under "max_damage" is stored and added;
// the shared memory takes the hit whole, engaging the bomber only from within "engage_proximity".
TEST_F(BomberLogicTest, TheDamageWindowCapsWhatItKeepsAndTheMemoryTakesTheWholeHit) {
    struct tCase {
        float mMaxDamage, mCap, mInWindow, mDamage, mAllowed;
    } const cases[] = {
        {5.0f, 5.0f, 0.0f, 3.0f, 3.0f},
        {5.0f, 5.0f, 3.0f, 4.0f, 2.0f},
        {5.0f, 5.0f, 5.0f, 4.0f, 0.0f},
        // A cap not above 0 starts the window again at "max_damage": the new cap, or none below 0.
        {5.0f, 0.0f, 9.0f, 7.0f, 5.0f},
        {-1.0f, -1.0f, 50.0f, 7.0f, 7.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mDamage);
        gMagicianOneBossTuning.mMaxDamage = c.mMaxDamage;
        Block()->mDamageCap = c.mCap;
        Block()->mDamageInWindow = c.mInWindow;
        mLogic.OnWeaponHitObjectB(mPlayer, mBoss, nullptr, 1, c.mDamage, nullptr);
        EXPECT_FLOAT_EQ(Block()->mAllowedDamage, c.mAllowed);
        const float before = c.mCap > 0.0f ? c.mInWindow : 0.0f;
        EXPECT_FLOAT_EQ(Block()->mDamageInWindow, before + c.mAllowed);
    }
    gMagicianOneBossTuning.mMaxDamage = 5.0f;
    // The player 5 away is not close: nobody engaged; the whole last hit is in the player's log.
    EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mEngagedMagician.Get(), nullptr);
    EXPECT_EQ(Target().mFirstList.CountInRange(NOW - 1.0f, NOW, 0.0f, 100.0f), 5);
    EXPECT_FLOAT_EQ(Target().mFirstList.mLastTime, NOW);
    Place(mPlayer, {0.0f, 0.0f, 2.0f}, HALF_TURN);
    ClearHits();
    Block()->mDamageCap = 5.0f;
    Block()->mDamageInWindow = 5.0f;
    mLogic.OnWeaponHitObjectB(mPlayer, mBoss, nullptr, 1, 30.0f, nullptr);
    EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mEngagedMagician.Get(), mBoss);
    EXPECT_FLOAT_EQ(cNPCAIMagicianLogic::sMemory.mEngageTime, NOW);
    EXPECT_FLOAT_EQ(cNPCAIMagicianLogic::sMemory.mEngageChangeTime, NOW);
    EXPECT_FLOAT_EQ(Target().mFirstList.SumInRange(NOW, NOW, 0.0f, 100.0f), 30.0f) << "the whole hit is logged";
    // A hit on the chaser is not his; outside the battle nothing is taken.
    Block()->mDamageInWindow = 0.0f;
    mLogic.OnWeaponHitObjectB(mPlayer, mChaser, nullptr, 1, 3.0f, nullptr);
    EXPECT_FLOAT_EQ(Block()->mDamageInWindow, 0.0f);
    mBattle->mState = cBattleInterface::STATE_IDLE;
    mLogic.OnWeaponHitObjectB(mPlayer, mBoss, nullptr, 1, 3.0f, nullptr);
    EXPECT_FLOAT_EQ(Block()->mDamageInWindow, 0.0f);
}

// Leaving Get Better Position forgets the head's heading, leaving Clearout ends the battle's clearout
// call for him, and any change ends a fast volley.
TEST_F(BomberLogicTest, LeavingAStateClearsWhatItKept) {
    Block()->mHeadHeading = 0.5f;
    Block()->mFastShot = true;
    mBattle->mClearoutTime[cBattleHighRollers::BOMBER_SLOT] = 90.0f;
    mLogic.OnStateChange(SHOOT, IDLE);
    EXPECT_FALSE(Block()->mFastShot);
    EXPECT_FLOAT_EQ(Block()->mHeadHeading, 0.5f);
    EXPECT_FLOAT_EQ(mBattle->mClearoutTime[0], 90.0f);
    mLogic.OnStateChange(BETTER, IDLE);
    EXPECT_FLOAT_EQ(Block()->mHeadHeading, 1e20f);
    mLogic.OnStateChange(CLEAROUT, IDLE);
    EXPECT_FLOAT_EQ(mBattle->mClearoutTime[0], -1.0f);
    // A clearout the battle calls for, under "damage_time_limit" seconds old, is wanted at once.
    mBattle->mClearoutTime[0] = NOW - 2.0f;
    Enter(IDLE);
    EXPECT_EQ(mLogic.DesireClearout(IDLE), 5);
    mBattle->mClearoutTime[0] = NOW - 8.0f;
    EXPECT_EQ(mLogic.DesireClearout(IDLE), 0);
}

// The target gone from the arena for more than "zone_duration", he goes back to the battle's return
// node; without it (its node list unloaded) he faces the target where he stands.
TEST_F(BomberLogicTest, AGoneTargetSendsHimToTheReturnNodeWhileThereIsOne) {
    Place(mPlayer, {0.0f, 0.0f, 40.0f}, HALF_TURN);
    OutOfSightFor(3.0f);
    mLogic.UpdateTargetZone(mPlayer);
    EXPECT_EQ(mLogic.GetTargetZone(), cNPCAIMagicianLogic::ZONE_NONE);
    EXPECT_FALSE(mLogic.IsTargetGone()) << "only just left";
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_NONE, NOW - 2.5f);
    EXPECT_TRUE(mLogic.IsTargetGone());
    Enter(BETTER);
    EXPECT_EQ(Run(BETTER), BETTER);
    cBossMover* mover = mLogic.GetBoundMover();
    EXPECT_FLOAT_EQ(mover->mTarget.z, -20.0f) << "the return node";
    mWorld.Scene().GetBattleAssetManager()->Unload();
    EXPECT_EQ(Run(BETTER), BETTER);
    EXPECT_FLOAT_EQ(mover->mTarget.z, 0.0f) << "where he stands";
    EXPECT_NEAR(mover->mTargetHeading, 0.0f, 1e-5f) << "facing the target";
}

// The launcher, the chaser and the last striker are held by handle: gone mid-state, the volley starts
// without a refill and shoots no more, the line of fire is open and no taunt follows a strike.
TEST_F(BomberLogicTest, ALauncherChaserAndStrikerGoneMidStateReadAsNone) {
    SeenFor(2.0f);
    Place(mPlayer, {0.0f, 0.0f, 8.0f}, HALF_TURN);
    cNPCAIMagicianLogic::sMemory.mLastStriker = tActorHandle::Of(mChaser);
    cNPCAIMagicianLogic::sMemory.mLastStrikeTime = NOW - 1.0f;
    Anim(mPlayer, DOWN_ANIM);
    Enter(IDLE);
    EXPECT_EQ(mLogic.DesireTaunt(IDLE), 7) << "the target down just after a strike";
    Anim(mPlayer, 0);
    EXPECT_EQ(mLogic.DesireShoot(IDLE), 6);
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    ASSERT_TRUE(environment.DestroyPropByPointer(mBattle->GetWeapon(0)));
    environment.TrimDestroyList();
    ASSERT_TRUE(mWorld.Scene().GetActorManager()->DespawnNPC(mChaser, 0));
    EXPECT_EQ(mLogic.GetLauncher(), nullptr);
    EXPECT_EQ(mLogic.DesireShoot(IDLE), 0) << "no launcher, no shot";
    Enter(SHOOT);
    Info().mStateChanged = true;
    EXPECT_EQ(Run(SHOOT), SHOOT) << "the volley's first frame runs without a launcher";
    Anim(mPlayer, DOWN_ANIM);
    Enter(IDLE);
    EXPECT_EQ(mLogic.DesireTaunt(IDLE), 0) << "the striker has gone";
}

// A boss's hit on a player makes it the last striker (the base magicians' handler, which the chaser
// keeps; the bomber's own only logs it), and a boss's hit on a magician goes on to the battle, which
// remembers the attacker by the victim's slot; with the battle stopped neither is taken.
TEST_F(BomberLogicTest, TheMagiciansRememberTheLastStrikerAndHandBossHitsToTheirBattle) {
    const auto word = [](const void* pointer) { return reinterpret_cast<tAIWord>(pointer); };
    mLogic.OnPlayerKnockedA(word(mBoss), word(mPlayer), 0, 1, 0, 0);
    EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mLastStriker.Get(), nullptr) << "the bomber's own handler";
    mLogic.cNPCAIMagicianLogic::OnPlayerKnockedA(word(mChaser), word(mPlayer), 0, 1, 0, 0);
    EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mLastStriker.Get(), mChaser);
    EXPECT_FLOAT_EQ(cNPCAIMagicianLogic::sMemory.mLastStrikeTime, NOW);
    mLogic.OnBossHitByBoss(word(mChaser), word(mBoss), 0, 0, 0, 0);
    EXPECT_EQ(mBattle->mLastAttacker[cBattleHighRollers::BOMBER_SLOT].Get(), mChaser);
    mBattle->mLastAttacker[cBattleHighRollers::BOMBER_SLOT].Clear();
    mBattle->mState = cBattleInterface::STATE_IDLE;
    cNPCAIMagicianLogic::sMemory = tMagicianMemory();
    mLogic.cNPCAIMagicianLogic::OnPlayerKnockedA(word(mChaser), word(mPlayer), 0, 1, 0, 0);
    mLogic.OnBossHitByBoss(word(mChaser), word(mBoss), 0, 0, 0, 0);
    EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mLastStriker.Get(), nullptr);
    EXPECT_EQ(mBattle->mLastAttacker[cBattleHighRollers::BOMBER_SLOT].Get(), nullptr);
}

// The zone picture: both circles of 12 segments with a spoke from every third point, then the arena's
// edges, each bright while the target stands in it.
TEST_F(BomberLogicTest, TheZonePictureDrawsBothCirclesAndTheArena) {
    struct cRecordingDrawer : cZoneDebugDrawer {
        void DrawLine(const COORD3&, const COORD3&, uint32_t colour) override { mColours.push_back(colour); }
        void DrawText(const COORD3&, const char*, uint32_t) override {}
        std::vector<uint32_t> mColours;
    } drawer;
    mLogic.UpdateTargetZone(mPlayer);
    ASSERT_EQ(mLogic.GetTargetZone(), cNPCAIMagicianLogic::ZONE_ARENA);
    EXPECT_EQ(mLogic.DrawZoneDebug(drawer), 2 * (12 + 4) + 4);
    ASSERT_EQ(drawer.mColours.size(), 36u);
    EXPECT_EQ(drawer.mColours.front(), cNPCAIMagicianLogic::DEBUG_OUT_OF_ZONE_COLOUR);
    EXPECT_EQ(drawer.mColours.back(), cNPCAIMagicianLogic::DEBUG_IN_ZONE_COLOUR);
    mLogic.SetClock(0.0f);
    EXPECT_EQ(mLogic.DrawZoneDebug(drawer), 0) << "nothing before the logic's first frame";
}
