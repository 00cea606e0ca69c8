// Grell's logic on a scripted Grell battle: Grell in its first boss slot, its cover, reload and patrol
// nodes parsed into the battle's lists and the player as his target. The zone bands in the battle's
// frame, the interrupt order, the transition tests, zombie mode over handles, the cover draws, the
// reload point, the point events, the magazine and the secure-point draws.
#include "source/common/ai/npcai/assignments/npcaigrelllogic.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegrell.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::Anim;
using bosslogictest::AnimAt;
using bosslogictest::Main;
using bosslogictest::Place;

using Logic = cNPCAIGrellLogic;
using Data = cNPCAIGrellStateData;
constexpr float NOW = 100.0f;
constexpr int32_t NONE = -99;

// The logic with its draws scripted: each draw takes the next value given, 0 once they run out.
class cTestGrell : public cNPCAIGrellLogic {
public:
    using cNPCAIGrellLogic::cNPCAIGrellLogic;
    std::deque<float> mDraws;
    int32_t mDrawCount = 0;
    void DropTarget() { mTarget = nullptr; }

protected:
    float Draw(float range) override {
        ++mDrawCount;
        if (mDraws.empty()) return 0.0f;
        const float value = mDraws.front();
        mDraws.pop_front();
        return value * range;
    }
};

std::vector<int32_t>* gSent = nullptr;
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (gSent != nullptr) gSent->push_back(event.mBroadcastType);
}

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_grell.txt");
}

// Grell at the origin facing +z in the running Grell battle, the player 10 ahead. Cover nodes on
// two sides (sub ids 0 and 1), three reload points and two patrol points, one beyond the top band.
class GrellLogicTest : public testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        cScene& scene = mWorld.Scene();
        mBattle =
            static_cast<cBattleInterface*>(scene.GetAIManager()->GetBattleManager()->GetBattle(Logic::BATTLE_INDEX));
        ASSERT_NE(mBattle, nullptr);
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode CoverA { Boss = "boss_grell" Type = 1 SubID = 0 Location = "-5,0,2" IsRetreatNode = "true" }
            cBossNode CoverB { Boss = "boss_grell" Type = 1 SubID = 1 Location = "5,0,2" IsRetreatNode = "true" }
            cBossNode CoverC { Boss = "boss_grell" Type = 1 SubID = 1 Location = "6,0,3" }
            cBossNode ReloadNear { Boss = "boss_grell" Type = 2 Location = "0,0,3" }
            cBossNode ReloadMid { Boss = "boss_grell" Type = 2 Location = "-8,0,0" }
            cBossNode ReloadFar { Boss = "boss_grell" Type = 2 Location = "20,0,0" }
            cBossNode PatrolTop { Boss = "boss_grell" Type = 6 Location = "0,0,30" }
            cBossNode Patrol { Boss = "boss_grell" Type = 6 Location = "0,0,-6" IsMadShootNode = "true" }
        )"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        mBattle->mElapsed = NOW;
        mGrell.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mGrell.mBossType = Logic::KIND;
        tSpawnNPCRequest request;
        request.mCharacter = &mGrell;
        request.mRequestedSlot = 0;
        mBoss = scene.GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mBoss, nullptr);
        mBattle->RegisterBosses();
        ASSERT_EQ(mBattle->GetBossActor(0), mBoss);
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 10.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mLogic.SetKind(Logic::KIND);
        scene.SetClock(SecondsToTicks(NOW));
        scene.SetElapsedSeconds(TicksToSeconds(scene.GetClock()));
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Block(), nullptr);
        ASSERT_EQ(Block()->mCounts[Logic::LIST_COVER], 3);
        ASSERT_EQ(Block()->mCounts[Logic::LIST_RELOAD], 3);
        ASSERT_EQ(Block()->mCounts[Logic::LIST_PATROL], 2);
        ASSERT_NE(Main(mBoss), nullptr);
        ASSERT_NE(Main(mPlayer), nullptr);
        Fresh();
        gSent = &mSent;
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override {
        gSent = nullptr;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    // The animation current and at its end, or just begun.
    bool WasSent(int32_t type) const {
        for (int32_t t : mSent)
            if (t == type) return true;
        return false;
    }
    // The boss and target as they stand after the set-up, with every stopwatch run out and a
    // gun, grenades and the enemy in sight.
    void Fresh() {
        Data& block = *Block();
        for (tBossTimer& t : block.mTimers) t.mElapsed = t.mLimit = 0.0f;
        for (tBossTimer* t : {&block.mSecure, &block.mGrenadeCooldown, &block.mCover, &block.mReload})
            t->mElapsed = t->mLimit = 0.0f;
        block.mEnemySeen = true;
        block.mZombieAttack = false;
        block.mGrapplePhase = 0;
        block.mGunInHand = true;
        block.mHandGunReady = true;
        block.mShots = 0;
        block.mActionCount = 0;
        block.mTargetZone = 2;
        block.mBossZone = 2;
        for (bool& e : block.mPointEvents) e = false;
        Info().mLogicRecords.mThrow.mPropsCreated = Logic::GRENADES;
        Anim(mBoss, Logic::ANIM_AIM);
        Anim(mPlayer, Logic::ANIM_AIM);
        mBoss->GetStatusInfo().mPendingHit = false;
        mBoss->GetStatusInfo().mHealth = 400.0f;
        Place(mPlayer, {0.0f, 0.0f, 10.0f});
    }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Data* Block() { return mLogic.Block(); }
    void Enter(int32_t state) {
        ApplyBossStateChange(mBoss, nullptr, state, NOW, false, NOW);
        Info().mCurrentEnterTime = NOW;
        Info().mStateChanged = false;
    }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    const char* NodeName(int32_t index) {
        const cBossNode* node = BattleNodeAt(&mWorld.Scene(), index);
        return node != nullptr ? node->GetName() : "none";
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    gametest::cNamed<cNPCItem> mGrell{"boss_grell"};
    cBattleInterface* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestGrell mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
    std::vector<int32_t> mSent;
};

}  // namespace

// The band of a point is read in the battle's own frame; its bounds belong to the band below. Without
// the Grell battle running there is no frame to read it in, and every point is band 0.
TEST_F(GrellLogicTest, TheZoneBandIsReadInTheBattleFrameAndIsZeroWithoutTheBattle) {
    mBattle->mOrigin = COORD3(0.0f, 0.0f, 100.0f);
    const struct {
        float mLocalZ;
        int32_t mBand;
    } cases[] = {{40.0f, 3}, {19.01f, 3}, {19.0f, 2}, {0.0f, 2}, {-19.0f, 1}, {-40.9f, 1}, {-41.0f, 0}, {-90.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLocalZ);
        EXPECT_EQ(mLogic.GetZoneBand(COORD3(3.0f, 0.0f, 100.0f + c.mLocalZ)), c.mBand);
    }
    mBattle->mState = cBattleInterface::STATE_IDLE;
    EXPECT_EQ(mLogic.GetZoneBand(COORD3(0.0f, 0.0f, 140.0f)), 0);
}

// The interrupts in their order: the first that holds decides, and a roll or a reload animation holds
// the runner in its own state.
TEST_F(GrellLogicTest, TheInterruptsFireInTheirOrder) {
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mBossAnim;
        float mHealth;
        bool mPendingHit;
        int32_t mGrapple;
        bool mForcedPoint;
        float mTargetDistance;
        int32_t mTargetAnim;
        int32_t mResult;  // NONE: no interrupt
    };
    const tCase cases[] = {
        {"a roll holds the state, dead or not", Logic::STATE_COVER, 123, 0.0f, true, 1, true, 1.0f, 37,
         Logic::STATE_COVER},
        {"no health: Dead before a hit", Logic::STATE_COVER, 37, 0.0f, true, 1, true, 1.0f, 37, Logic::STATE_DEAD},
        {"a hit before the grapple", Logic::STATE_COVER, 37, 400.0f, true, 1, true, 1.0f, 37,
         Logic::STATE_REACT_TO_HIT},
        {"the grapple before the reload hold", Logic::STATE_COVER, 40, 400.0f, false, 1, true, 1.0f, 37,
         Logic::STATE_SCRIPTED},
        {"reloading holds the state", Logic::STATE_COVER, 40, 400.0f, false, 0, true, 1.0f, 37, Logic::STATE_COVER},
        {"a forced point event before melee", Logic::STATE_COVER, 37, 400.0f, false, 0, true, 1.0f, 37,
         Logic::STATE_RUN_TO_POINT},
        {"melee within reach", Logic::STATE_COVER, 37, 400.0f, false, 0, false, 1.5f, 37, Logic::STATE_MELEE},
        {"a knocked-down target in range: Charge", Logic::STATE_COVER, 37, 400.0f, false, 0, false, 3.0f, 249,
         Logic::STATE_CHARGE},
        {"a standing target in range: Chase", Logic::STATE_COVER, 37, 400.0f, false, 0, false, 4.5f, 37,
         Logic::STATE_CHASE},
        {"out of range: nothing", Logic::STATE_COVER, 37, 400.0f, false, 0, false, 6.0f, 37, NONE},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        Enter(c.mState);
        Anim(mBoss, c.mBossAnim);
        Anim(mPlayer, c.mTargetAnim);
        mBoss->GetStatusInfo().mHealth = c.mHealth;
        mBoss->GetStatusInfo().mPendingHit = c.mPendingHit;
        Block()->mGrapplePhase = c.mGrapple;
        Block()->mForcedPoint = c.mForcedPoint;
        Block()->mPointEvents[0] = c.mForcedPoint;
        Place(mPlayer, {0.0f, 0.0f, c.mTargetDistance});
        int32_t state = c.mState;
        const bool fired = mLogic.CheckInterrupts(mBoss, &state);
        EXPECT_EQ(fired, c.mResult != NONE);
        if (c.mResult != NONE) {
            EXPECT_EQ(state, c.mResult);
        }
    }
}

// The grenade throw's test: within 8 to 35 of the target point (no upper limit in the top band), not by
// the no-throw point, with the enemy in sight and a grenade in hand; every test fails without a target.
TEST_F(GrellLogicTest, TheThrowTestKeepsItsBandsAndEveryTestFailsWithoutATarget) {
    struct tCase {
        const char* mName;
        COORD3 mTarget;
        int32_t mZone;
        bool mSeen;
        int32_t mGrenades;
        bool mHolds;
    } const cases[] = {
        {"too near", {0.0f, 0.0f, 7.9f}, 2, true, 6, false},
        {"at 8", {0.0f, 0.0f, 8.0f}, 2, true, 6, true},
        {"at 35", {0.0f, 0.0f, 35.0f}, 2, true, 6, true},
        {"beyond 35", {0.0f, 0.0f, 36.0f}, 2, true, 6, false},
        {"beyond 35 in the top band", {0.0f, 0.0f, 36.0f}, 3, true, 6, true},
        {"by the no-throw point", {Logic::NO_THROW_X + 1.0f, 0.0f, Logic::NO_THROW_Z}, 3, true, 6, false},
        {"the enemy unseen", {0.0f, 0.0f, 10.0f}, 2, false, 6, false},
        {"no grenade in hand", {0.0f, 0.0f, 10.0f}, 2, true, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        Place(mPlayer, c.mTarget);
        Block()->mTargetZone = c.mZone;
        Block()->mEnemySeen = c.mSeen;
        Info().mLogicRecords.mThrow.mPropsCreated = c.mGrenades;
        int32_t state = NONE;
        EXPECT_EQ(mLogic.TryThrowGrenade(mBoss, &state), c.mHolds);
        EXPECT_EQ(state, c.mHolds ? Logic::STATE_THROW_PROP : NONE);
    }
    // Every test fails without a target, in range of all of them.
    Fresh();
    Place(mPlayer, {0.0f, 0.0f, 1.0f});
    Anim(mPlayer, Logic::TARGET_KNOCKED_DOWN);
    Block()->mScriptedCount = 1;
    mBoss->GetStatusInfo().mPendingHit = true;
    cTestGrell& logic = mLogic;
    logic.DropTarget();
    int32_t state = NONE;
    EXPECT_FALSE(logic.TryScripted(mBoss, &state));
    EXPECT_FALSE(logic.TryMelee(mBoss, &state));
    EXPECT_FALSE(logic.TryChase(mBoss, &state));
    EXPECT_FALSE(logic.TryCharge(mBoss, &state));
    EXPECT_FALSE(logic.TryThrowGrenade(mBoss, &state));
    EXPECT_FALSE(logic.TryStomp(mBoss));
    EXPECT_FALSE(logic.TryReactToHit(mBoss, &state));
    EXPECT_FALSE(logic.TryShoot(mBoss, &state));
    EXPECT_FALSE(logic.TryRunToPoint(mBoss, &state));
    EXPECT_FALSE(logic.TryGetBetterPosition(mBoss, &state));
    EXPECT_FALSE(logic.TryCoverShoot(mBoss, &state));
    EXPECT_EQ(state, NONE);
}

// Zombie mode: the nearest live zombie he perceives is held by handle. Unseen, a zombie within 7 turns
// him on it; the enemy in sight, only one nearer than the target and within 4 while the target stands
// beyond 4.75. A record freed and taken again for another zombie is never his chosen one.
TEST_F(GrellLogicTest, ZombieModeHoldsItsZombieByHandleAndLetsAReusedRecordGo) {
    testsupport::cLoneZombie near, far;
    near.StorePosition(COORD3(0.0f, 0.0f, 3.0f));
    far.StorePosition(COORD3(0.0f, 0.0f, 6.5f));
    cPerceptionList& list = mBoss->GetNPCStatusInfo()->GetPerceptionList();
    const struct {
        const char* mName;
        bool mSeen;
        float mTargetDistance;
        int32_t mTargetZone;
        bool mNearInList;
        bool mAttack;
        bool mMode;
    } cases[] = {
        {"unseen, a zombie within 7", false, 10.0f, 2, true, true, true},
        {"unseen, the nearest at 6.5", false, 10.0f, 2, false, true, true},
        {"seen, the zombie within 4 and nearer than the target", true, 10.0f, 2, true, true, true},
        {"seen, the zombie beyond 4", true, 10.0f, 2, false, false, false},
        {"seen, the target within 4.75", true, 4.5f, 2, true, false, false},
        {"the target in the top band", false, 10.0f, 3, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        list.Clear();
        if (c.mNearInList) list.AddZombie(&near, 9.0f, 1.0f, near.GetPosition());
        list.AddZombie(&far, 42.0f, 1.0f, far.GetPosition());
        Block()->mZombie.Clear();
        Block()->mEnemySeen = c.mSeen;
        Block()->mTargetZone = c.mTargetZone;
        Place(mPlayer, {0.0f, 0.0f, c.mTargetDistance});
        mLogic.UpdateZombieMode(mBoss);
        EXPECT_EQ(Block()->mZombieAttack, c.mAttack);
        EXPECT_EQ(mLogic.IsZombieMode(), c.mMode);
        EXPECT_EQ(mLogic.GetChosenZombie(), c.mNearInList ? &near : &far);
    }
    // In zombie mode he moves at the zombie's feet and aims higher; steady once a frame has passed.
    Fresh();
    list.Clear();
    list.AddZombie(&near, 9.0f, 1.0f, near.GetPosition());
    Block()->mEnemySeen = false;
    mLogic.UpdateZombieMode(mBoss);
    mLogic.UpdateZombieMode(mBoss);
    ASSERT_TRUE(mLogic.IsZombieMode());
    EXPECT_TRUE(mLogic.IsZombieModeSteady());
    EXPECT_EQ(mLogic.GetTargetPoint(), near.GetPosition());
    EXPECT_GT(mLogic.GetAimPoint().y, near.GetPosition().y);
    // The record goes back to the pool and is made again: not the zombie he chose.
    near.MarkFree();
    near.TakeInUse(0, 0);
    EXPECT_EQ(mLogic.GetChosenZombie(), nullptr);
    EXPECT_FALSE(mLogic.IsZombieModeSteady());
    EXPECT_EQ(mLogic.GetTargetPoint(), Logic::FALLBACK_POINT);
    EXPECT_EQ(mLogic.GetAimPoint(), Logic::FALLBACK_POINT);
    // The next frame chooses again, and the list's entry for the old zombie is gone too.
    mLogic.UpdateZombieMode(mBoss);
    EXPECT_EQ(mLogic.GetChosenZombie(), nullptr);
    EXPECT_FALSE(Block()->mZombieAttack);
}

// The cover draw: with a current cover node, a usable node on the other side; without one, a node
// outside the top band; at most 50 draws, the last drawn kept. An empty list draws nothing.
TEST_F(GrellLogicTest, TheCoverDrawTakesTheOtherSideAndGivesUpAfterFiftyDraws) {
    const int32_t coverA = Block()->mNodes[Logic::LIST_COVER][0];
    ASSERT_STREQ(NodeName(coverA), "CoverA");
    const struct {
        const char* mName;
        int32_t mCurrent;  // index in the cover list, -1 none
        std::deque<float> mDraws;
        const char* mChosen;
        int32_t mDrawsTaken;
    } cases[] = {
        {"from A: B is usable and across", 0, {0.0f, 0.4f}, "CoverB", 2},
        {"from A: C is across but not usable", 0, {0.7f, 0.7f, 0.4f}, "CoverB", 3},
        {"from B: A is across", 1, {0.4f, 0.0f}, "CoverA", 2},
        {"no current node: the first outside the top band", -1, {0.7f}, "CoverC", 1},
        {"from C: A lies across", 2, {}, "CoverA", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Block()->mCoverNode = c.mCurrent >= 0 ? Block()->mNodes[Logic::LIST_COVER][c.mCurrent] : -1;
        Block()->mNewDestination = false;
        mLogic.mDraws = c.mDraws;
        mLogic.mDrawCount = 0;
        const int32_t chosen = mLogic.ChooseCoverNode(mBoss);
        EXPECT_STREQ(NodeName(chosen), c.mChosen);
        EXPECT_EQ(Block()->mDestinationNode, chosen);
        EXPECT_TRUE(Block()->mNewDestination);
        EXPECT_EQ(mLogic.mDrawCount, c.mDrawsTaken);
    }
    // Only unusable draws: fifty, and the last one is kept.
    Block()->mCoverNode = Block()->mNodes[Logic::LIST_COVER][0];
    mLogic.mDraws = std::deque<float>(60, 0.7f);
    mLogic.mDrawCount = 0;
    EXPECT_STREQ(NodeName(mLogic.ChooseCoverNode(mBoss)), "CoverC");
    EXPECT_EQ(mLogic.mDrawCount, Logic::MAX_DRAWS);
    // A list of one node gives that node; an empty or ungathered list gives none and no destination.
    Block()->mCoverNode = -1;
    Block()->mCounts[Logic::LIST_COVER] = 1;
    mLogic.mDraws = std::deque<float>(60, 0.9f);
    EXPECT_STREQ(NodeName(mLogic.ChooseCoverNode(mBoss)), "CoverA");
    for (int32_t count : {0, Data::NOT_GATHERED}) {
        SCOPED_TRACE(count);
        Block()->mCounts[Logic::LIST_COVER] = count;
        Block()->mDestinationNode = -1;
        Block()->mNewDestination = false;
        mLogic.mDrawCount = 0;
        EXPECT_EQ(mLogic.ChooseCoverNode(mBoss), -1);
        EXPECT_EQ(mLogic.mDrawCount, 0);
        EXPECT_EQ(Block()->mDestinationNode, -1);
        EXPECT_FALSE(Block()->mNewDestination);
    }
}

// Eight actions send the next point event to the nearest reload point farther than 6 from the aim
// point; a target in zone 2 or 3 ends an unforced event with no new point. Without any reload point
// the reload refuses at once, as a refused path does.
TEST_F(GrellLogicTest, PointEventsSendHimToReloadOrOnAndANoReloadPointIsARefusedPath) {
    const struct {
        const char* mName;
        int32_t mActions;
        int32_t mTargetZone;
        bool mForced;
        int32_t mState;  // NONE: no new point
    } cases[] = {
        {"target in zone 2, unforced", 8, 2, false, NONE},
        {"target in zone 3, unforced", 8, 3, false, NONE},
        {"target in zone 1 after eight actions", 8, 1, false, Logic::STATE_RELOAD},
        {"forced, after seven actions", 7, 2, true, Logic::STATE_RUN_TO_POINT},
        {"forced, after eight actions", 8, 3, true, Logic::STATE_RELOAD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        Block()->mActionCount = c.mActions;
        Block()->mTargetZone = c.mTargetZone;
        Block()->mForcedPoint = c.mForced;
        Block()->mPointEvents[1] = true;
        Block()->mPointActionPending = true;
        Block()->mRefreshedAim = COORD3(0.0f, 0.0f, 1.0f);
        int32_t state = NONE;
        EXPECT_EQ(mLogic.CheckPointEvents(mBoss, &state), c.mState != NONE);
        EXPECT_EQ(state, c.mState);
        EXPECT_FALSE(Block()->mPointEvents[1]) << "the event is taken";
        if (c.mState == NONE) {
            EXPECT_FALSE(Block()->mPointActionPending);
        }
        if (c.mState == Logic::STATE_RELOAD) {
            EXPECT_EQ(Block()->mReloadPoint, COORD3(-8.0f, 0.0f, 0.0f));
        }
    }
    // The reload point: the nearest beyond 6 of the refreshed aim point.
    const struct {
        COORD3 mAim;
        COORD3 mPoint;
    } points[] = {{{0.0f, 0.0f, 1.0f}, {-8.0f, 0.0f, 0.0f}}, {{-8.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 3.0f}}};
    for (const auto& p : points) {
        Block()->mRefreshedAim = p.mAim;
        EXPECT_TRUE(mLogic.FindReloadPoint(mBoss));
        EXPECT_EQ(Block()->mReloadPoint, p.mPoint);
    }
    // Every reload point near the aim point: none, and Reload gives up for the default state.
    Block()->mCounts[Logic::LIST_RELOAD] = 1;
    Block()->mRefreshedAim = COORD3(0.0f, 0.0f, 4.0f);
    EXPECT_FALSE(mLogic.FindReloadPoint(mBoss));
    EXPECT_EQ(Block()->mReloadPoint, BOSS_INVALID_POSITION);
    Enter(Logic::STATE_RELOAD);
    Info().mStateChanged = true;
    Info().mDefaultState = Logic::STATE_COVER;
    EXPECT_EQ(Run(Logic::STATE_RELOAD), Logic::STATE_COVER);
}

// At an action point with the hand gun ready the draw decides: below 0.2 mad shooting (one more
// action), below 0.5 and 0.9 the interactions, else the secure cue and the default state. At a taunt
// point a draw below 0.55 taunts.
TEST_F(GrellLogicTest, TheSecurePointDrawsChooseTheAction) {
    const int32_t patrol = Block()->mNodes[Logic::LIST_PATROL][1];
    ASSERT_STREQ(NodeName(patrol), "Patrol");
    const struct {
        float mDraw;
        int32_t mState;
        int32_t mActions;
    } cases[] = {{0.1f, Logic::STATE_SHOOT_MADLY, 1},
                 {0.3f, Logic::STATE_INTERACTION, 0},
                 {0.8f, Logic::STATE_INTERACTION, 0},
                 {0.95f, Logic::STATE_COVER, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mDraw);
        Fresh();
        Block()->mEnemySeen = false;
        Block()->mCurrentNode = patrol;
        Block()->mPointActionPending = false;
        Place(mBoss, {0.0f, 0.0f, -6.0f});
        Place(mPlayer, {0.0f, 0.0f, 30.0f});
        Enter(Logic::STATE_RUN_TO_POINT);
        Info().mDefaultState = Logic::STATE_RUN_TO_POINT;
        mLogic.mDraws = {c.mDraw};
        EXPECT_EQ(Run(Logic::STATE_RUN_TO_POINT), c.mState);
        EXPECT_EQ(Block()->mActionCount, c.mActions);
        EXPECT_EQ(Info().mDefaultState, Logic::STATE_COVER) << "at the point the default state is Cover";
    }
    Place(mBoss, {0.0f, 0.0f, 0.0f});
}

// The magazine refilled after mad shooting keeps the shots fired spent and never counts below empty.
TEST_F(GrellLogicTest, ConsumingShotsNeverLeavesLessThanAnEmptyMagazine) {
    const struct {
        int32_t mShotCount;
        int32_t mShots;
        bool mOut;
    } cases[] = {{0, 0, false}, {3, 3, false}, {8, 8, true}, {12, 8, true}, {-2, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mShotCount);
        Fresh();
        Block()->mReloadPending = true;
        Block()->mShotCount = c.mShotCount;
        mLogic.ConsumeShots();
        EXPECT_EQ(Block()->mShots, c.mShots);
        EXPECT_EQ(mLogic.IsOutOfAmmo(), c.mOut);
        EXPECT_FALSE(Block()->mReloadPending);
    }
}

// The grapple: a target Charge posed is grabbed from within reach (one more action). When the grab
// ends with a clear heading and the player facing him, he takes the hold after a tenth of a second:
// the paired animations, the throw told to his battle (BossBattleAction) and his machine gun hidden.
// A target that cannot be held (not facing him) makes him play the grab's cue and end at phase 0.
TEST_F(GrellLogicTest, TheGrabOfAPosedTargetTakesTheHoldOrEndsWithTheGrabsCue) {
    const int32_t battleAction = cBossBattleActionBroadcastEvent::TYPE;
    for (bool facing : {true, false}) {
        SCOPED_TRACE(facing ? "the player faces him" : "the player looks away");
        Fresh();
        Block()->mGrabMade = false;
        Place(mPlayer, {0.0f, 0.0f, 1.0f});
        mPlayer->SetHeading(facing ? 3.1415927f : 0.0f);
        Anim(mPlayer, Logic::TARGET_POSED);
        Enter(Logic::STATE_MELEE);
        Info().mDefaultState = Logic::STATE_COVER;
        ASSERT_EQ(Run(Logic::STATE_MELEE), Logic::STATE_SCRIPTED);
        EXPECT_TRUE(Block()->mGrabMade);
        EXPECT_EQ(Block()->mActionCount, 1);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_GRAB);
        EXPECT_EQ(Info().mHeldActor.Get(), mPlayer);
        // The grab plays out.
        Enter(Logic::STATE_SCRIPTED);
        Info().mStateChanged = true;
        AnimAt(mBoss, Logic::ANIM_GRAB, 0.2f);
        EXPECT_EQ(Run(Logic::STATE_SCRIPTED), Logic::STATE_SCRIPTED);
        EXPECT_EQ(Block()->mGrapplePhase, 1);
        Info().mStateChanged = false;
        AnimAt(mBoss, Logic::ANIM_GRAB, 1.0f);
        cAudioManager::Instance().ClearPostedEvents();
        mSent.clear();
        const int32_t state = Run(Logic::STATE_SCRIPTED);
        bool cue = false;
        for (int32_t i = 0; i < cAudioManager::Instance().GetPostedEventCount(); ++i)
            cue = cue || std::string(cAudioManager::Instance().GetPostedEvent(i)->GetName()) == "RerodiVardoHealthLoss";
        if (!facing) {
            EXPECT_TRUE(cue);
            EXPECT_EQ(Block()->mGrapplePhase, 0);
            EXPECT_NE(state, Logic::STATE_SCRIPTED);
            continue;
        }
        EXPECT_FALSE(cue);
        ASSERT_EQ(state, Logic::STATE_SCRIPTED);
        ASSERT_EQ(Block()->mGrapplePhase, 2);
        // The hold starts only once a tenth of a second has passed.
        EXPECT_EQ(Run(Logic::STATE_SCRIPTED), Logic::STATE_SCRIPTED);
        EXPECT_EQ(Block()->mGrapplePhase, 2);
        EXPECT_FALSE(WasSent(battleAction));
        Block()->mGrappleStart -= 0.2f;
        EXPECT_EQ(Run(Logic::STATE_SCRIPTED), Logic::STATE_SCRIPTED);
        EXPECT_EQ(Block()->mGrapplePhase, 3);
        EXPECT_TRUE(WasSent(battleAction));
        EXPECT_TRUE(Block()->mScriptedDone);
        // Leaving the grapple gives the target its control back.
        mLogic.OnStateChange(Logic::STATE_SCRIPTED, Logic::STATE_COVER);
        EXPECT_EQ(Block()->mGrapplePhase, 0);
        EXPECT_EQ(Info().mHeldActor.Get(), nullptr);
        EXPECT_FALSE(Block()->mGrabMade);
    }
    cAudioManager::Instance().ClearPostedEvents();
}

// Charge poses a downed target once, as its knock-down nears its end, and gives up for Cover when
// the target stands up again or out of reach.
TEST_F(GrellLogicTest, ChargePosesTheDownedTargetOnceAndLeavesForCoverWhenItRises) {
    const struct {
        const char* mName;
        int32_t mTargetAnim;
        float mTime;
        float mDistance;
        int32_t mState;
        bool mPosed;
    } cases[] = {
        {"knocked down, early", Logic::TARGET_KNOCKED_DOWN, 0.5f, 3.0f, Logic::STATE_CHARGE, false},
        {"knocked down, near its end", Logic::TARGET_KNOCKED_DOWN, 0.95f, 3.0f, Logic::STATE_CHARGE, true},
        {"standing again", Logic::ANIM_AIM, 0.5f, 3.0f, Logic::STATE_COVER, false},
        {"knocked down beyond 4.75", Logic::TARGET_KNOCKED_DOWN, 0.95f, 5.0f, Logic::STATE_COVER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        Place(mPlayer, {0.0f, 0.0f, c.mDistance});
        AnimAt(mPlayer, c.mTargetAnim, c.mTime);
        Enter(Logic::STATE_CHARGE);
        Info().mStateChanged = true;
        Info().mDefaultState = Logic::STATE_COVER;
        mSent.clear();
        EXPECT_EQ(Run(Logic::STATE_CHARGE), c.mState);
        EXPECT_EQ(mLogic.IsTargetPosed(), c.mPosed);
    }
    // Posed once only: the next frame asks nothing more of the target.
    Info().mStateChanged = false;
    Fresh();
    Place(mPlayer, {0.0f, 0.0f, 3.0f});
    AnimAt(mPlayer, Logic::TARGET_KNOCKED_DOWN, 0.95f);
    Enter(Logic::STATE_CHARGE);
    Info().mStateChanged = true;
    Run(Logic::STATE_CHARGE);
    ASSERT_TRUE(mLogic.IsTargetPosed());
    Info().mStateChanged = false;
    mSent.clear();
    EXPECT_EQ(Run(Logic::STATE_CHARGE), Logic::STATE_CHARGE);
    EXPECT_TRUE(mSent.empty());
    // The pose is this Grell's: a fresh block (another Grell on the same shared logic) has posed no one.
    Block()->Reset();
    EXPECT_FALSE(mLogic.IsTargetPosed());
}

// A zombie with two others standing within 1.5811 of it on the ground is a cluster; one is not, nor
// is any while stopwatch 5 runs.
TEST_F(GrellLogicTest, AZombieClusterNeedsTwoOthersCloseBy) {
    testsupport::cLoneZombie first, second, third;
    cPerceptionList& list = mBoss->GetNPCStatusInfo()->GetPerceptionList();
    const struct {
        const char* mName;
        COORD3 mThird;
        float mClusterWait;
        bool mCluster;
    } cases[] = {
        {"two within reach, one high above", {0.0f, 9.0f, 6.5f}, 0.0f, true},
        {"the third too far", {0.0f, 0.0f, 7.7f}, 0.0f, false},
        {"stopwatch 5 running", {0.0f, 0.0f, 6.5f}, 4.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        first.StorePosition(COORD3(0.0f, 0.0f, 5.0f));
        second.StorePosition(COORD3(1.0f, 0.0f, 5.0f));
        third.StorePosition(c.mThird);
        list.Clear();
        list.AddZombie(&first, 25.0f, 1.0f, first.GetPosition());
        list.AddZombie(&second, 26.0f, 1.0f, second.GetPosition());
        list.AddZombie(&third, 42.0f, 1.0f, third.GetPosition());
        Block()->mTimers[Logic::SW_CLUSTER].mLimit = c.mClusterWait;
        EXPECT_EQ(mLogic.IsZombieCluster(&first), c.mCluster);
    }
    list.Clear();
}

// A blow he deals a player sounds on the body at the contact point only when it is a bare-handed
// melee blow (type 7, no weapon) struck in Melee while his battle runs.
TEST_F(GrellLogicTest, HisBareHandedMeleeBlowSoundsOnTheBodyOnlyInHisBattle) {
    int weaponProp = 0;
    const COORD3 contact(0.5f, 1.2f, 1.0f);
    const struct {
        const char* mName;
        int32_t mState;
        int32_t mHitType;
        bool mWeapon;
        bool mBattleRuns;
        bool mSounds;
    } cases[] = {
        {"a bare-handed blow in Melee", Logic::STATE_MELEE, 7, false, true, true},
        {"another hit type", Logic::STATE_MELEE, 3, false, true, false},
        {"with a weapon prop", Logic::STATE_MELEE, 7, true, true, false},
        {"outside Melee", Logic::STATE_COVER, 7, false, true, false},
        {"his battle not running", Logic::STATE_MELEE, 7, false, false, false},
    };
    cAudioManager& audio = cAudioManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        Enter(c.mState);
        mBattle->mState = c.mBattleRuns ? cBattleInterface::STATE_RUNNING : cBattleInterface::STATE_IDLE;
        audio.ClearPostedEvents();
        mLogic.OnPlayerKnockedA(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(mPlayer),
                                c.mWeapon ? reinterpret_cast<tAIWord>(&weaponProp) : 0, c.mHitType, 0,
                                reinterpret_cast<tAIWord>(&contact));
        const cAudioEvent* sound = nullptr;
        for (int32_t i = 0; i < audio.GetPostedEventCount(); ++i)
            if (std::string(audio.GetPostedEvent(i)->GetName()) == "GrellGunHitBody") sound = audio.GetPostedEvent(i);
        EXPECT_EQ(sound != nullptr, c.mSounds);
    }
    mBattle->mState = cBattleInterface::STATE_RUNNING;
    audio.ClearPostedEvents();
}

// Shooting: a crowd round the zombie he shoots at earns it a grenade; a line of fire blocked for a
// second earns the target one, or, with the grenade not ready, a pause and the default state; else
// the burst fires.
TEST_F(GrellLogicTest, ShootThrowsAtACrowdOrALongBlockedLineAndElseFires) {
    testsupport::cLoneZombie zombies[3];
    cPerceptionList& list = mBoss->GetNPCStatusInfo()->GetPerceptionList();
    const struct {
        const char* mName;
        int32_t mZombies;      // 0: the player is the aim
        float mBlockedLimit;   // stopwatch 16: 0 has run out
        float mCooldownLimit;  // the grenade cooldown: 0 has run out
        int32_t mState;
        int32_t mAnim;  // NONE: not checked
    } cases[] = {
        {"the line blocked a second", 0, 0.0f, 0.0f, Logic::STATE_THROW_PROP, NONE},
        {"the line blocked, the grenade cooling", 0, 0.0f, 5.0f, Logic::STATE_COVER, NONE},
        {"the line fresh", 0, 1.0f, 0.0f, Logic::STATE_SHOOT, Logic::ANIM_FIRE},
        {"a crowd round the zombie", 3, 1.0f, 0.0f, Logic::STATE_THROW_PROP, NONE},
        {"a zombie alone", 1, 1.0f, 0.0f, Logic::STATE_SHOOT, Logic::ANIM_FIRE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        list.Clear();
        for (int32_t i = 0; i < c.mZombies; ++i) {
            zombies[i].StorePosition(COORD3(0.5f * i, 0.0f, 9.0f));
            list.AddZombie(&zombies[i], 81.0f, 1.0f, zombies[i].GetPosition());
        }
        Block()->mZombie = c.mZombies > 0 ? tZombieHandle::Of(&zombies[0]) : tZombieHandle();
        Block()->mZombieAttack = c.mZombies > 0;
        Block()->mTimers[Logic::SW_AIM_BLOCKED].mLimit = c.mBlockedLimit;
        Block()->mGrenadeCooldown.mLimit = c.mCooldownLimit;
        Block()->mTimers[Logic::SW_HIT_RECOVERY].mLimit = 0.0f;
        Enter(Logic::STATE_SHOOT);
        Info().mDefaultState = Logic::STATE_COVER;
        EXPECT_EQ(Run(Logic::STATE_SHOOT), c.mState);
        if (c.mAnim != NONE) {
            EXPECT_EQ(mCommand.mBoss.mState, c.mAnim);
        }
        if (c.mState == Logic::STATE_COVER) {
            EXPECT_EQ(Block()->mTimers[Logic::SW_SHOOT_PAUSE].mLimit, 1.0f);
        }
    }
    list.Clear();
}
