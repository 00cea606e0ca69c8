// KC's charge, grab and grapple on the running KC battle with the player as his target: the order of
// the charge's steps, the wall probe against a scripted ray, the blocked grabs, the slam heading's
// costs, the paired actions as the events boss and victim are sent, the grapple and winch minigames'
// results and the winch kicks; and the grab itself followed on the game scene.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlekc.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/assignments/npcaikclogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using Logic = cNPCAIKCLogic;
using Data = cNPCAIKCStateData;
using cTestKC = bosslogictest::tBossLogicProbe<cNPCAIKCLogic>;
constexpr float NOW = 100.0f;
constexpr float HALF_TURN = Logic::PI;

// The events sent, in order: their type, the actor named first and, for actions, the request.
struct tSent {
    int32_t mType = 0;
    const cGameActor* mActor = nullptr;
    int32_t mState = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mFlags = 0;
    float mTime = 0.0f;
    bool mFlag = false;
};
std::vector<tSent>* gSent = nullptr;
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (gSent == nullptr) return;
    tSent sent;
    sent.mType = event.mBroadcastType;
    if (const auto* action = dynamic_cast<const cActorScriptInfoBroadcastEvent*>(&event)) {
        sent.mActor = action->mActor;
        sent.mState = action->mAnimState;
        sent.mPosition = action->mPosition;
        sent.mHeading = action->mHeading;
        sent.mFlags = action->mFlags;
    } else if (const auto* kc = dynamic_cast<const cKCBroadcastEvent*>(&event)) {
        sent.mActor = kc->mAction == 0 ? kc->mActor : kc->mTimedActor;
        sent.mState = kc->mAction == 0 ? kc->mMiniGameState : kc->mTimedMiniGameState;
        sent.mFlags = kc->mAction;
        sent.mTime = kc->mTimeLeft;
        sent.mFlag = kc->mFlag;
    } else if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event)) {
        sent.mActor = attach->mActor;
        sent.mState = attach->mState;
    } else if (const auto* group = dynamic_cast<const cActorActorCollisionGroupBroadcastEvent*>(&event)) {
        sent.mActor = group->mActor;
        sent.mTime = group->mDuration;
    }
    gSent->push_back(sent);
}

// The scripted world: one answer for every ray, and the rays asked.
struct tRayAnswer {
    bool mHit = false;
    cPhysicsObject* mBody = nullptr;
    float mFraction = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
};
tRayAnswer gAnswer;
std::vector<std::pair<COORD3, COORD3>> gRays;
bool ScriptedRay(cPhysicsObject*, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    gRays.emplace_back(from, to);
    if (!gAnswer.mHit) return false;
    hit->mObject = gAnswer.mBody;
    hit->mFraction = gAnswer.mFraction;
    hit->mNormal = gAnswer.mNormal;
    return true;
}

// The AV hub's events with payload: id and the first two values.
struct cAVRecorder : cAVListener {
    void OnAVEvent(const tAVEvent* event) override {
        if (const tAVEventData* data = event->GetData())
            mSeen.push_back({event->mId, data->mValues[0], data->mValues[1]});
    }
    std::vector<std::array<int32_t, 3>> mSeen;
};

void ExpectNear(const COORD3& got, const COORD3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// KC at the origin facing +z inside a stage area of radius 20, a no-throw circle at (6, 0, 6), the
// winch node at (4, 0, 0) facing +x; the player 3 m ahead of him is his target.
class KCChargeTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gKCBossTuning;
        gKCBossTuning = tKCBossTuning{};
        gKCBossTuning.mMinHeight = -10.0f;  // the stage stands at 0 here
        cScene& scene = mWorld.Scene();
        mBattle =
            static_cast<cBattleKC*>(scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleManager::BATTLE_KC));
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), R"(
            cMarkedZone Stage { Boss = "boss_kc" Type = 0 Point0 = "0,0,0" CircleRadius = 20 Height = 5 }
            cMarkedZone Pit { Boss = "boss_kc" Type = 1 Point0 = "6,0,6" CircleRadius = 1 Height = 5 }
            cBossNode Spare { Boss = "boss_kc" Type = 2 Location = "9,0,9" }
            cBossNode Winch { Boss = "boss_kc" Type = 7 Location = "4,0,0" Rotation = "0,1.5707964,0" }
        )",
                                         "battle_kc.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBoss = bosslogictest::SpawnNPC(scene, mCharacter, 0);
        ASSERT_NE(mBoss, nullptr);
        mBattle->RegisterBosses();
        bosslogictest::Place(mBoss, {0.0f, 0.0f, 0.0f});
        bosslogictest::Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 3.0f});
        mLogic.SetKind(Logic::KIND);
        mLogic.SetClock(bosslogictest::SetSceneNow(scene, NOW));
        tActorCommand command;
        mLogic.Execute(mBoss, &command);
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        bosslogictest::Place(mPlayer, {0.0f, 0.0f, 3.0f});
        ASSERT_NE(Block(), nullptr);
        ASSERT_EQ(mLogic.GetAreaZoneCount(), 1);
        ASSERT_EQ(mLogic.GetNoThrowZoneCount(), 1);
        ASSERT_EQ(mLogic.NodeCount(Logic::NODE_WINCH), 1);
        gAnswer = tRayAnswer();
        gRays.clear();
        SetBossRayCast(ScriptedRay);
        gSent = &mSent;
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        gSent = nullptr;
        SetBossRayCast(nullptr);
        gKCBossTuning = mSavedTuning;
        mBattle->mState = cBattleInterface::STATE_IDLE;
        mBattle->UnloadBattleData();
    }
    Data* Block() { return mLogic.Block(); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    void Enter(int32_t state, bool first) { bosslogictest::Enter(mBoss, state, NOW, NOW, first); }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    // A static wall that faces KC 0.5 m behind the player (z = 3.5 with the probe from z = 3).
    void Wall() { gAnswer = {true, &mStatic, 0.5f / 0.75f, COORD3(0.0f, 0.0f, -1.0f)}; }
    // One active animation event on KC (0: none).
    void Event(uint32_t hash) {
        mBoss->mActiveAnimEvents[0] = hash;
        mBoss->mActiveAnimEventCount = hash != 0 ? 1 : 0;
    }
    void Mark(bool on) {
        mBoss->GetStatusInfo().mButtonMinigame.mKCGame = on;
        mPlayer->GetStatusInfo().mButtonMinigame.mKCGame = on;
    }
    std::vector<tSent> Of(int32_t type) const {
        std::vector<tSent> out;
        for (const tSent& s : mSent)
            if (s.mType == type) out.push_back(s);
        return out;
    }
    // The animation states asked of the actor through actions, in order.
    std::vector<int32_t> ActionsOf(const cGameActor* actor) const {
        std::vector<int32_t> out;
        for (const tSent& s : Of(cActorScriptInfoBroadcastEvent::TYPE))
            if (s.mActor == actor) out.push_back(s.mState);
        return out;
    }

    testfamily::cFamilyFixture mFamily;
    bosslogictest::cBossCharacter mCharacter{"boss_kc", Logic::KIND};
    gametest::cGameWorld mWorld;
    cTestKC mLogic{&mWorld.Scene()};
    cBattleKC* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    tActorCommand mCommand;
    std::vector<tSent> mSent;
    cPhysicsObject mStatic{1, 0, 0};
    cPhysicsObject mProp{2, 0, 0};
    tKCBossTuning mSavedTuning;
};

}  // namespace

// Candidates in order -2.8, 2.8, 1.2, -0.3, 0.0, 0.4, -1.2, 1.6, -1.6, 3.1, 2.4.
TEST(KCSlamHeading, TheCheapestCandidateWinsAndTheEarlierOnEqualCost) {
    struct tCase {
        const char* mWhat;
        float mToWall, mCharge, mNormal;
        bool mWithNormal;
        float mWant;
    } const cases[] = {
        {"everything straight ahead", 0.0f, 0.0f, HALF_TURN, true, 0.0f},
        {"0.0 and 0.4 cost 0.4 each: the earlier", 0.0f, 0.4f, 0.0f, false, 0.0f},
        {"the wall's face pulls towards 1.2", 0.4f, 0.0f, 1.2f - HALF_TURN, true, 0.4f},
        {"the same without the normal ties to the earlier", 0.4f, 0.0f, 1.2f - HALF_TURN, false, 0.0f},
        {"differences wrap across the half turn", 3.0f, -3.0f, 0.0f, false, 3.1f},
        {"far left", -1.6f, -1.5f, -1.6f - HALF_TURN, true, -1.6f},
    };
    for (const tCase& c : cases)
        EXPECT_FLOAT_EQ(Logic::ChooseSlamHeading(c.mToWall, c.mCharge, c.mNormal, c.mWithNormal), c.mWant) << c.mWhat;
}

TEST_F(KCChargeTest, TheWallProbeLooksBehindTheTargetForAStaticFaceTurnedAgainstIt) {
    struct tCase {
        const char* mWhat;
        tRayAnswer mAnswer;
        bool mFound;
    } const cases[] = {
        {"a static face against the ray", {true, &mStatic, 0.5f, {0.0f, 0.0f, -1.0f}}, true},
        {"nothing there", {false, nullptr, 0.0f, {}}, false},
        {"a prop's face", {true, &mProp, 0.5f, {0.0f, 0.0f, -1.0f}}, false},
        {"a face turned along the ray", {true, &mStatic, 0.5f, {0.0f, 0.0f, 1.0f}}, false},
        {"a face edge-on", {true, &mStatic, 0.5f, {1.0f, 0.0f, 0.0f}}, false},
    };
    bosslogictest::Place(mPlayer, {3.0f, 1.0f, 4.0f});
    for (const tCase& c : cases) {
        gAnswer = c.mAnswer;
        gRays.clear();
        COORD3 point(-9.0f, -9.0f, -9.0f), normal;
        EXPECT_EQ(mLogic.ProbeWall(mBoss, &point, &normal), c.mFound) << c.mWhat;
        ASSERT_EQ(gRays.size(), 1u);
        // From the target raised 0.3, along the flat boss-to-target direction (0.6, 0, 0.8), 0.75 long.
        ExpectNear(gRays[0].first, {3.0f, 1.3f, 4.0f}, c.mWhat);
        ExpectNear(gRays[0].second, {3.45f, 1.3f, 4.6f}, c.mWhat);
        if (c.mFound) ExpectNear(point, {3.225f, 1.3f, 4.3f}, "half way along");
    }
    // A target on the boss's own spot gives a ray of no length, and no fault.
    bosslogictest::Place(mPlayer, {0.0f, 0.0f, 0.0f});
    gRays.clear();
    gAnswer = {};
    EXPECT_FALSE(mLogic.ProbeWall(mBoss, nullptr, nullptr));
    ASSERT_EQ(gRays.size(), 1u);
    ExpectNear(gRays[0].second, gRays[0].first, "no length");
}

TEST_F(KCChargeTest, AGrabIsBlockedOutsideTheAreaHighAboveOrInANoThrowZone) {
    struct tCase {
        const char* mWhat;
        COORD3 mAt;
        bool mBlocked;
    } const cases[] = {
        {"on the stage in front of him", {0.0f, 0.0f, 3.0f}, false}, {"one metre above", {0.0f, 1.0f, 3.0f}, false},
        {"more than a metre above", {0.0f, 1.01f, 3.0f}, true},      {"off the stage", {0.0f, 0.0f, 25.0f}, true},
        {"in the no-throw zone", {6.0f, 0.0f, 6.5f}, true},
    };
    for (const tCase& c : cases) {
        bosslogictest::Place(mPlayer, c.mAt);
        EXPECT_EQ(mLogic.IsGrabBlocked(mBoss), c.mBlocked) << c.mWhat;
    }
    // A blocked grab ends the charge in Idle with the cooldown restarted.
    Enter(Logic::STATE_CHARGE, false);
    Block()->mGrabHit = true;
    Block()->mTimers[Data::T_CHARGE_COOLDOWN].mElapsed = 5.0f;
    EXPECT_EQ(Run(Logic::STATE_CHARGE), Logic::STATE_IDLE);
    EXPECT_FALSE(Block()->mGrabHit);
    EXPECT_FLOAT_EQ(Block()->mTimers[Data::T_CHARGE_COOLDOWN].mElapsed, 0.0f);
}

// One frame of a running charge with the target 3 m ahead: which step answers first.
TEST_F(KCChargeTest, TheChargeStepsAnswerInTheirOrder) {
    const float stunnable = gKCBossTuning.mChargeTimeWhenStunnable;
    const float stoppable = gKCBossTuning.mChargeTimeWhenStoppable;
    const float length = gKCBossTuning.mChargeTime;
    struct tCase {
        const char* mWhat;
        bool mMooseHead, mGrabHit, mWall, mWaiting;
        float mRun;
        float mTargetZ;
        int32_t mNext;
        bool mWallStun, mCooldownRestarted;
    } const cases[] = {
        {"a moose-head hit comes before the grab", true, true, false, false, 0.2f, 3.0f, Logic::STATE_REACT_TO_HIT,
         false, true},
        {"a grab hit on the stage throws", false, true, true, false, 0.2f, 3.0f, Logic::STATE_THROW_PLAYER, false,
         false},
        {"a wall after the stun time stuns", false, false, true, false, stunnable, 3.0f, Logic::STATE_REACT_TO_HIT,
         true, true},
        {"a wall before it ends the charge at once", false, false, true, false, stunnable - 0.1f, 3.0f,
         Logic::STATE_IDLE, false, true},
        {"a target run away from", false, false, false, false, stoppable, 3.2f, Logic::STATE_IDLE, false, true},
        {"a near target after the whole run", false, false, false, false, length, 3.0f, Logic::STATE_IDLE, false, true},
        {"a near target while the run lasts", false, false, false, false, length - 0.1f, 3.0f, Logic::STATE_CHARGE,
         false, false},
        {"still turning to face, far away", false, false, false, true, length, 3.2f, Logic::STATE_CHARGE, false, false},
    };
    for (const tCase& c : cases) {
        Enter(Logic::STATE_CHARGE, false);
        bosslogictest::Place(mPlayer, {0.0f, 0.0f, c.mTargetZ});
        gAnswer = {};
        if (c.mWall) Wall();
        Data& block = *Block();
        block.mMooseHeadHit = c.mMooseHead;
        block.mGrabHit = c.mGrabHit;
        block.mChargeWallFound = false;
        block.mChargeWallSeen = false;
        block.mChargeWaiting = c.mWaiting;
        block.mChargeFacing = c.mWaiting;
        block.mWallStun = false;
        block.mTimers[Data::T_CHARGE_RUN] = tBossTimer();
        block.mTimers[Data::T_CHARGE_RUN].mElapsed = c.mRun;
        block.mTimers[Data::T_CHARGE_RUN].mLimit = length;
        block.mTimers[Data::T_CHARGE_COOLDOWN].mElapsed = 5.0f;
        EXPECT_EQ(Run(Logic::STATE_CHARGE), c.mNext) << c.mWhat;
        EXPECT_EQ(block.mWallStun, c.mWallStun) << c.mWhat;
        EXPECT_EQ(block.mTimers[Data::T_CHARGE_COOLDOWN].mElapsed == 0.0f, c.mCooldownRestarted) << c.mWhat;
        EXPECT_FALSE(block.mGrabHit) << c.mWhat;
        block.mMooseHeadHit = false;
    }
}

// The first frame sets the charge up; once settled in the run the timer starts and the heading steers
// towards the target at the starting rate.
TEST_F(KCChargeTest, TheChargeFacesThenRunsAndSteersAtItsRate) {
    Block()->mBossWasInArea = 1;
    Enter(Logic::STATE_CHARGE, true);
    EXPECT_EQ(Run(Logic::STATE_CHARGE), Logic::STATE_CHARGE);
    EXPECT_TRUE(Block()->mChargeWaiting);
    EXPECT_EQ(Block()->mAreaMarkAtCharge, 1);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_CHARGE_TELEGRAPH) << "already facing the target";
    Info().mStateChanged = false;
    bosslogictest::Anim(mBoss, Logic::ANIM_CHARGE_TELEGRAPH);
    Run(Logic::STATE_CHARGE);
    EXPECT_FALSE(Block()->mChargeFacing);
    Run(Logic::STATE_CHARGE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_CHARGE);
    EXPECT_FLOAT_EQ(Block()->mChargeHeading, 0.0f);
    bosslogictest::Anim(mBoss, Logic::ANIM_CHARGE);
    bosslogictest::Place(mPlayer, {3.0f, 0.0f, 0.0f});  // now a quarter turn to the right
    mWorld.Scene().cSceneBase::Update(0.1f);
    EXPECT_EQ(Run(Logic::STATE_CHARGE), Logic::STATE_CHARGE);
    EXPECT_FALSE(Block()->mChargeWaiting);
    EXPECT_FLOAT_EQ(Block()->mTimers[Data::T_CHARGE_RUN].mLimit, gKCBossTuning.mChargeTime);
    EXPECT_NEAR(Block()->mChargeHeading, 0.1f * gKCBossTuning.mChargeStartAdjustmentPerSecond, 1e-5f);
    EXPECT_NEAR(mCommand.mBoss.mHeading, Block()->mChargeHeading, 1e-6f);
}

TEST_F(KCChargeTest, AWallStunEndsInTheVulnerableChargeStun) {
    Enter(Logic::STATE_CHARGE, false);
    Wall();
    Block()->mChargeWaiting = false;
    Block()->mChargeFacing = false;
    Block()->mTimers[Data::T_CHARGE_RUN] = {};
    Block()->mTimers[Data::T_CHARGE_RUN].mElapsed = gKCBossTuning.mChargeTimeWhenStunnable;
    Block()->mTimers[Data::T_CHARGE_RUN].mLimit = gKCBossTuning.mChargeTime;
    ASSERT_EQ(Run(Logic::STATE_CHARGE), Logic::STATE_REACT_TO_HIT);
    Enter(Logic::STATE_REACT_TO_HIT, true);
    ASSERT_EQ(Run(Logic::STATE_REACT_TO_HIT), Logic::STATE_VULNERABLE);
    Enter(Logic::STATE_VULNERABLE, true);
    EXPECT_EQ(Run(Logic::STATE_VULNERABLE), Logic::STATE_VULNERABLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_CHARGE_STUN);
}

// Each pair as the two actions and the follow-ups it sends: the charge heading 0.5, the throw heading
// 1.0 and the winch heading -1.0; KC at (1, 0, 2), the player at (0, 0, 3).
TEST_F(KCChargeTest, ThePairedActionsSendTheStatesPlacesFlagsAndFollowUpsAsTabled) {
    constexpr int32_t GROUP = cActorActorCollisionGroupBroadcastEvent::TYPE;
    constexpr int32_t PARTNER = cActorAnimPartnerBroadcastEvent::TYPE;
    constexpr int32_t CLEAR = 77;
    constexpr int32_t AUDIO = 154;
    struct tCase {
        int32_t mPair;
        bool mFacingApart;
        int32_t mBoss, mVictim;
        float mHeading;
        float mOffset;  // -1: the victim stays
        int32_t mFlags;
        std::vector<int32_t> mAfter;
    } const cases[] = {
        {Logic::PAIR_HOLD, false, 336, 483, 0.5f, 1.15f, 26, {GROUP}},
        {Logic::PAIR_SLAM, false, 337, 484, 1.0f, 0.8f, 8, {GROUP, PARTNER}},
        {Logic::PAIR_GRAPPLE, false, 350, 503, 1.0f, -1.0f, 10, {GROUP, PARTNER}},
        {Logic::PAIR_GRAPPLE_LOST, false, 353, 506, 1.0f, -1.0f, 10, {CLEAR}},
        {Logic::PAIR_GRAPPLE_WON, false, 351, 504, 1.0f, -1.0f, 8, {CLEAR}},
        {Logic::PAIR_GRAPPLE_DRAW, false, 352, 505, 1.0f, 0.5f, 10, {CLEAR}},
        {Logic::PAIR_WINCH_THROW, false, 372, 533, -1.0f, -1.0f, 26, {GROUP, PARTNER}},
        {Logic::PAIR_WINCH_THROW, true, 371, 532, -1.0f, -1.0f, 26, {GROUP, PARTNER}},
        {Logic::PAIR_WINCH_GRAPPLE, false, 369, 530, -1.0f, -1.0f, 24, {PARTNER}},
        {Logic::PAIR_WINCH_WON, false, 370, 531, -1.0f, 0.3f, 10, {CLEAR}},
        {Logic::PAIR_WINCH_LOST_OR_DRAWN, false, 373, 534, -1.0f, 0.3f, 10, {CLEAR}},
    };
    const COORD3 kc(1.0f, 0.0f, 2.0f), player(0.0f, 0.0f, 3.0f);
    for (const tCase& c : cases) {
        const std::string what = "pair " + std::to_string(c.mPair) + (c.mFacingApart ? " facing apart" : "");
        bosslogictest::Place(mBoss, kc);
        bosslogictest::Place(mPlayer, player);
        Block()->mChargeHeading = 0.5f;
        Block()->mThrowHeading = 1.0f;
        Block()->mWinchHeading = -1.0f;
        Block()->mFlag = c.mFacingApart;
        // Each pair from scratch: no partner unless one is to be cleared, no group, no request.
        const bool clears = c.mAfter[0] == CLEAR;
        mBoss->GetStatusInfo().mAnimPartner = clears ? tActorHandle::Of(mPlayer) : tActorHandle();
        mBoss->GetStatusInfo().mCollisionGroupEnd = 0.0f;
        mBoss->GetStatusInfo().mAnimRequest.mState = tActorCommand::NO_ANIM_STATE;
        mPlayer->GetStatusInfo().mAnimRequest.mState = tActorCommand::NO_ANIM_STATE;
        mSent.clear();
        mLogic.StartPairedAction(c.mPair, mBoss, mPlayer);
        const std::vector<tSent> actions = Of(cActorScriptInfoBroadcastEvent::TYPE);
        ASSERT_EQ(actions.size(), 2u) << what;
        EXPECT_EQ(actions[0].mActor, mBoss) << what;
        EXPECT_EQ(actions[0].mState, c.mBoss) << what;
        ExpectNear(actions[0].mPosition, kc, what + " boss in place");
        EXPECT_NEAR(actions[0].mHeading, c.mHeading, 1e-5f) << what;
        EXPECT_EQ(actions[1].mActor, mPlayer) << what;
        EXPECT_EQ(actions[1].mState, c.mVictim) << what;
        const COORD3 victimAt =
            c.mOffset < 0.0f ? player
                             : kc + COORD3(c.mOffset * std::sin(c.mHeading), 0.0f, c.mOffset * std::cos(c.mHeading));
        ExpectNear(actions[1].mPosition, victimAt, what + " victim");
        EXPECT_NEAR(std::cos(actions[1].mHeading - c.mHeading), -1.0f, 1e-5f) << what << " the victim faces back";
        for (const tSent& a : actions) EXPECT_EQ(a.mFlags & ~BOSS_ACTION_FLAG, c.mFlags) << what;
        std::vector<int32_t> after;
        for (const tSent& s : mSent)
            if (s.mType == GROUP || s.mType == PARTNER || s.mType == CLEAR) after.push_back(s.mType);
        EXPECT_EQ(after, c.mAfter) << what;
        for (const tSent& s : Of(GROUP)) EXPECT_LT(s.mTime, 0.0f) << what << " a group without end";
        EXPECT_EQ(Of(AUDIO).size(), c.mPair == Logic::PAIR_GRAPPLE_WON ? 1u : 0u) << what;
    }
}

// The grab on the game scene: what the player holds is hidden and he is kept by handle, the hold puts
// him in front of KC at his height, and with no wall found KC stays where he is when the hold runs out
// and slams.
TEST_F(KCChargeTest, TheGrabHoldsThePlayerAndWithoutAWallSlamsInPlace) {
    bosslogictest::Place(mBoss, {0.0f, 0.0f, 0.0f});
    bosslogictest::Place(mPlayer, {0.0f, 0.4f, 2.0f});
    cDynamicProp* bottle = mWorld.MakeProp("Bottle");
    ASSERT_NE(bottle, nullptr);
    mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(bottle);
    Block()->mChargeHeading = 0.0f;
    Block()->mWallPoint = COORD3(-50.0f, 0.0f, -50.0f);  // stale, from some earlier grab
    Enter(Logic::STATE_THROW_PLAYER, true);
    EXPECT_EQ(Run(Logic::STATE_THROW_PLAYER), Logic::STATE_THROW_PLAYER);
    EXPECT_FALSE(Block()->mWinchGrab);
    const std::vector<tSent> attach = Of(cPlayerAttachToObjectDataBroadcastEvent::TYPE);
    // Hidden first; the victim's action then lets go of it as every scripted action does.
    ASSERT_FALSE(attach.empty());
    EXPECT_EQ(attach[0].mActor, mPlayer);
    EXPECT_EQ(attach[0].mState, Logic::ATTACH_HIDE);
    EXPECT_EQ(Block()->mGrabbedActor.Get(), mPlayer);
    EXPECT_FLOAT_EQ(mPlayer->GetPosition().y, 0.0f) << "moved to KC's height";
    EXPECT_EQ(ActionsOf(mBoss), std::vector<int32_t>{Logic::ANIM_GRAB_RUN});
    EXPECT_EQ(ActionsOf(mPlayer), std::vector<int32_t>{Logic::ANIM_PLAYER_GRAB_RUN});
    EXPECT_EQ(mPlayer->GetStatusInfo().mAnimRequest.mState, Logic::ANIM_PLAYER_GRAB_RUN)
        << "the scene's handler applied the victim's action";
    EXPECT_FLOAT_EQ(Block()->mTimers[Data::T_GRAB_HOLD].mLimit, gKCBossTuning.mMaxChargeGrabTime);
    // The hold runs out without a wall behind the player.
    Info().mStateChanged = false;
    bosslogictest::Anim(mBoss, Logic::ANIM_GRAB_RUN);
    mBoss->GetStatusInfo().mAnimRequest.mState = tActorCommand::NO_ANIM_STATE;
    Block()->mTimers[Data::T_GRAB_HOLD].mElapsed = gKCBossTuning.mMaxChargeGrabTime;
    mSent.clear();
    EXPECT_EQ(Run(Logic::STATE_THROW_PLAYER), Logic::STATE_THROW_PLAYER);
    EXPECT_EQ(ActionsOf(mBoss), std::vector<int32_t>{Logic::ANIM_GRAB_SMASH});
    ExpectNear(mBoss->GetPosition(), {0.0f, 0.0f, 0.0f}, "KC stays in place");
    // The slam heading takes the held player's direction for the wall's: straight ahead.
    EXPECT_FLOAT_EQ(Block()->mThrowHeading, 0.0f);
    EXPECT_NEAR(std::cos(mPlayer->GetHeading()), -1.0f, 1e-5f) << "the player faces KC";
    // The slam played out: the grapple follows, and it does not move KC to the stale point either.
    bosslogictest::AnimAt(mBoss, Logic::ANIM_GRAB_SMASH, 1.0f);
    EXPECT_EQ(Run(Logic::STATE_THROW_PLAYER), Logic::STATE_MINIGAME);
    Enter(Logic::STATE_MINIGAME, true);
    mSent.clear();
    Run(Logic::STATE_MINIGAME);
    ExpectNear(mBoss->GetPosition(), {0.0f, 0.0f, 0.0f}, "the grapple in place too");
    const std::vector<tSent> kc = Of(cKCBroadcastEvent::TYPE);
    ASSERT_EQ(kc.size(), 1u);
    EXPECT_EQ(kc[0].mActor, mBoss);
    EXPECT_EQ(kc[0].mState, Logic::KC_PAIR_START);
    EXPECT_TRUE(kc[0].mFlag);
}

// With a wall found the slam places KC 2.3 m back from the wall point along the throw heading.
TEST_F(KCChargeTest, AWallFoundPlacesTheSlamAndTheGrappleAtIt) {
    Wall();
    Block()->mChargeHeading = 0.0f;
    Enter(Logic::STATE_THROW_PLAYER, true);
    Run(Logic::STATE_THROW_PLAYER);
    EXPECT_TRUE(Block()->mGrabWallFound);
    ExpectNear(Block()->mWallPoint, {0.0f, 0.3f, 3.5f}, "the probe's hit");
    ExpectNear(Block()->mWallNormal, {0.0f, 0.0f, -1.0f}, "flat");
    EXPECT_FLOAT_EQ(Block()->mThrowHeading, 0.0f);
    ExpectNear(mBoss->GetPosition(), {0.0f, 0.0f, 3.5f - 2.3f}, "slam");
    bosslogictest::AnimAt(mBoss, Logic::ANIM_GRAB_SMASH, 1.0f);
    ASSERT_EQ(Run(Logic::STATE_THROW_PLAYER), Logic::STATE_MINIGAME);
    Enter(Logic::STATE_MINIGAME, true);
    Run(Logic::STATE_MINIGAME);
    ExpectNear(mBoss->GetPosition(), {0.0f, 0.0f, 3.5f - 1.1f}, "grapple");
}

// The battle's result once the marks are gone: 3 the player won, 4 a draw, 5 KC won.
TEST_F(KCChargeTest, TheGrappleResultsLeadToVulnerableOrScripted) {
    struct tCase {
        int32_t mResult;
        int32_t mNext;
        int32_t mBossAnim;
        bool mWon, mLost;
    } const cases[] = {
        {3, Logic::STATE_VULNERABLE, Logic::ANIM_MINIGAME_WIN, false, true},
        {4, Logic::STATE_SCRIPTED, Logic::ANIM_MINIGAME_TIE, false, false},
        {5, Logic::STATE_SCRIPTED, Logic::ANIM_MINIGAME_LOSE, true, false},
    };
    for (const tCase& c : cases) {
        Block()->mWinchGrab = false;
        Block()->mGrappleWon = false;
        Enter(Logic::STATE_MINIGAME, true);
        Mark(true);
        EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_MINIGAME) << c.mResult;
        Info().mStateChanged = false;
        Mark(false);
        Block()->mMinigameResult = c.mResult;
        mBoss->GetStatusInfo().mAnimRequest.mState = tActorCommand::NO_ANIM_STATE;
        mSent.clear();
        EXPECT_EQ(Run(Logic::STATE_MINIGAME), c.mNext) << c.mResult;
        EXPECT_EQ(ActionsOf(mBoss), std::vector<int32_t>{c.mBossAnim}) << c.mResult;
        EXPECT_EQ(Block()->mMinigameResult, 0);
        EXPECT_EQ(Block()->mGrappleWon, c.mWon);
        EXPECT_EQ(Block()->mLostGrapple, c.mLost);
        EXPECT_FLOAT_EQ(Block()->mTimers[Data::T_CHARGE_COOLDOWN].mElapsed, 0.0f);
    }
    // Lost: Vulnerable plays the boss's minigame loss directly.
    Enter(Logic::STATE_VULNERABLE, true);
    Block()->mLostGrapple = true;
    Run(Logic::STATE_VULNERABLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_MINIGAME_WIN);
    // Won: once the scripted animation is over KC goes to the winch.
    Block()->mGrappleWon = true;
    Enter(Logic::STATE_SCRIPTED, false);
    mBoss->GetStatusInfo().mAnimRequest.mState = tActorCommand::NO_ANIM_STATE;
    EXPECT_EQ(Run(Logic::STATE_SCRIPTED), Logic::STATE_WINDUP);
}

// The battle marks KC and his victim when the grapple starts and clears the marks when it ends; the
// players' hits above the break damage end it as a draw.
TEST_F(KCChargeTest, TheGrappleBreaksOnlyAboveItsDamage) {
    Enter(Logic::STATE_MINIGAME, true);
    EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_MINIGAME);
    EXPECT_TRUE(mBoss->GetStatusInfo().mButtonMinigame.mKCGame);
    EXPECT_TRUE(mPlayer->GetStatusInfo().mButtonMinigame.mKCGame);
    Info().mStateChanged = false;
    mBoss->GetStatusInfo().mAnimRequest.mState = Logic::ANIM_MINIGAME;
    for (const float damage : {75.0f, 75.5f}) {
        Block()->mGrappleDamage = damage;
        mSent.clear();
        EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_MINIGAME) << damage;
        const std::vector<tSent> kc = Of(cKCBroadcastEvent::TYPE);
        if (damage <= gKCBossTuning.mDamageBeforeBreakGrapple) {
            EXPECT_TRUE(kc.empty()) << damage;
            EXPECT_TRUE(mBoss->GetStatusInfo().mButtonMinigame.mKCGame);
        } else {
            ASSERT_EQ(kc.size(), 1u) << damage;
            EXPECT_EQ(kc[0].mState, Logic::KC_PAIR_BREAK);
        }
    }
    EXPECT_FALSE(mBoss->GetStatusInfo().mButtonMinigame.mKCGame);
    EXPECT_FALSE(mPlayer->GetStatusInfo().mButtonMinigame.mKCGame);
    EXPECT_EQ(Block()->mMinigameResult, Logic::RESULT_DRAW);
    mSent.clear();
    EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_SCRIPTED);
    EXPECT_EQ(ActionsOf(mBoss), std::vector<int32_t>{Logic::ANIM_MINIGAME_TIE});
}

// The winch grab ends the player's winch game, throws from the right side, and the winch grapple's
// failed presses cost the clock.
TEST_F(KCChargeTest, TheWinchGrabThrowsAndItsFailedPressesCostTheClock) {
    cAVManager* av = mWorld.Scene().GetAIManager()->GetAVManager();
    ASSERT_NE(av, nullptr);
    cAVRecorder hub;
    av->AddListener(&hub);
    Block()->mGrabRequest = true;
    mBoss->SetHeading(0.0f);
    mPlayer->SetHeading(2.0f);  // facing apart: more than 1.9039956 from KC's heading
    Enter(Logic::STATE_THROW_PLAYER, true);
    EXPECT_EQ(Run(Logic::STATE_THROW_PLAYER), Logic::STATE_THROW_PLAYER);
    EXPECT_TRUE(Block()->mWinchGrab);
    EXPECT_TRUE(mBattle->mWinchGrab);
    const std::vector<tSent> kc = Of(cKCBroadcastEvent::TYPE);
    ASSERT_EQ(kc.size(), 1u);
    EXPECT_EQ(kc[0].mFlags, 1) << "the timed kind";
    EXPECT_EQ(kc[0].mActor, mPlayer);
    EXPECT_EQ(kc[0].mState, Logic::KC_WINCH_END);
    EXPECT_FLOAT_EQ(kc[0].mTime, -1.0f);
    av->RemoveListener(&hub);
    EXPECT_EQ(hub.mSeen, (std::vector<std::array<int32_t, 3>>{{67, 3, 0}})) << "the winch's entry, value 0";
    EXPECT_EQ(ActionsOf(mBoss), std::vector<int32_t>{Logic::ANIM_WINCH_START});
    Info().mStateChanged = false;
    bosslogictest::AnimAt(mBoss, Logic::ANIM_WINCH_START, 1.0f);
    EXPECT_EQ(Run(Logic::STATE_THROW_PLAYER), Logic::STATE_MINIGAME);
    // The winch grapple at its start position; each frame of the penalty event in a failed press.
    Enter(Logic::STATE_MINIGAME, true);
    Mark(true);
    EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_MINIGAME);
    ExpectNear(mBoss->GetPosition(), gKCBossTuning.mWinchMinigameStartPos, "start position");
    Info().mStateChanged = false;
    const float before = mBattle->mHangTime;
    bosslogictest::Anim(mBoss, Logic::ANIM_WINCH_FAIL_PRESS);
    Event(Logic::EVENT_CLOCK_PENALTY);
    Run(Logic::STATE_MINIGAME);
    EXPECT_FLOAT_EQ(mBattle->mHangTime, before + gKCBossTuning.mTimeLostPerFailPress);
    Event(0);
    // Won by KC: the winch grapple's loss for the player, then Scripted.
    Mark(false);
    Block()->mMinigameResult = Logic::RESULT_BOSS_WON;
    mSent.clear();
    EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_SCRIPTED);
    EXPECT_EQ(ActionsOf(mBoss), std::vector<int32_t>{Logic::ANIM_WINCH_LOSE});
    EXPECT_TRUE(Block()->mGrappleWon);
}

// At the winch: the arrival taunt, then every kick's event takes 20 s off and restarts the kick wait.
TEST_F(KCChargeTest, EachWinchKickTakesTimeOffTheClock) {
    Enter(Logic::STATE_WINDUP, true);
    Block()->mGrappleWon = true;
    EXPECT_EQ(Run(Logic::STATE_WINDUP), Logic::STATE_WINDUP);
    EXPECT_FALSE(Block()->mGrappleWon);
    EXPECT_TRUE(Block()->mWindupApproach);
    Info().mStateChanged = false;
    bosslogictest::Place(mBoss, {4.0f, 0.0f, 0.0f});
    bosslogictest::AnimAt(mBoss, Logic::ANIM_WINCH_TAUNT, 1.0f);
    EXPECT_EQ(Run(Logic::STATE_WINDUP), Logic::STATE_WINDUP);
    EXPECT_FALSE(Block()->mWindupApproach);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_KICK_WINCH);
    EXPECT_NEAR(mCommand.mBoss.mHeading, 1.5707964f, 1e-6f) << "the node's yaw";
    const float before = mBattle->mHangTime;
    bosslogictest::AnimAt(mBoss, Logic::ANIM_KICK_WINCH, 0.2f);
    Event(Logic::EVENT_CLOCK_PENALTY);
    Block()->mTimers[Data::T_KICK_WINCH].mElapsed = 3.0f;
    EXPECT_EQ(Run(Logic::STATE_WINDUP), Logic::STATE_WINDUP);
    EXPECT_FLOAT_EQ(mBattle->mHangTime, before + gKCBossTuning.mTimeLostPerKick);
    EXPECT_FLOAT_EQ(Block()->mTimers[Data::T_KICK_WINCH].mElapsed, 0.0f);
    Event(0);
    bosslogictest::AnimAt(mBoss, Logic::ANIM_KICK_WINCH, 1.0f);
    EXPECT_EQ(Run(Logic::STATE_WINDUP), Logic::STATE_IDLE) << "the kick loop played out";
}
