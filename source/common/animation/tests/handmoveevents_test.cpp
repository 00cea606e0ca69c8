// The hand, movement, boss and game-flow events: the throw solver and the boss rules on the host and
// on a client, the hand and face layer states, per-actor state of events two actors play at once,
// turning within limits, scaling, durability and the fire pit's bundles.
#include <gtest/gtest.h>

#include <cmath>

#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/events/bossevents.h"
#include "source/common/animation/events/gameflowevents.h"
#include "source/common/animation/events/handevents.h"
#include "source/common/animation/events/movementevents.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/eventtestworld.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using eventtest::cEventWorld;
using eventtest::Sent;

constexpr float DEGREE = 0.017453292f;

class HandMoveEvents : public cEventWorld {
protected:
    void SetUp() override {
        cEventWorld::SetUp();
        mEnvironment = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mProp = testsupport::MakeNamedProp(*mEnvironment, "Plank", COORD3(1.0f, 0.0f, 2.0f));
        mSecondProp = testsupport::MakeNamedProp(*mEnvironment, "Plank", COORD3(3.0f, 0.0f, 2.0f));
    }
    void TearDown() override {
        for (cGameActor* actor : {&mLocal, &mRemote})
            for (tPropHandle& slot : actor->GetStatusInfo().mHoldSlots) slot.Clear();
        SetOnlineSessionState(true, nullptr);
        mEnvironment.reset();
        cEventWorld::TearDown();
    }
    void Hold(cGameActor& actor, cDynamicProp* prop) {
        actor.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    }
    std::unique_ptr<cEnvironmentManager> mEnvironment;
    cDynamicProp* mProp = nullptr;
    cDynamicProp* mSecondProp = nullptr;
};

TEST(ThrowSolver, AimsReachableTargetsAndRefusesTheRest) {
    COORD3 velocity(7.0f, 7.0f, 7.0f);
    // 45 degrees over ten metres on flat ground: speed sqrt(98).
    ASSERT_TRUE(ComputeThrowAngle(COORD3(0.0f, 0.0f, 0.0f), 0.7853982f, COORD3(10.0f, 0.0f, 0.0f), &velocity));
    EXPECT_NEAR(velocity.x, 7.0f, 1e-3f);
    EXPECT_NEAR(velocity.y, 7.0f, 1e-3f);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-5f);
    // A negative extra angle is clamped to a flat throw, which cannot reach a target on the ground.
    const COORD3 kept = velocity;
    EXPECT_FALSE(ComputeThrowAngle(COORD3(0.0f, 0.0f, 0.0f), -1.0f, COORD3(10.0f, 0.0f, 0.0f), &velocity));
    // Straight overhead there is no direction to aim along; neither answer touches the output.
    EXPECT_FALSE(ComputeThrowAngle(COORD3(0.0f, 0.0f, 0.0f), 0.3f, COORD3(0.0f, 5.0f, 0.0f), &velocity));
    EXPECT_EQ(velocity.x, kept.x);
    EXPECT_EQ(velocity.y, kept.y);
    // An angle past the limit is clamped to it: nearly straight up, and still finite.
    ASSERT_TRUE(ComputeThrowAngle(COORD3(0.0f, 0.0f, 0.0f), 3.0f, COORD3(0.0f, 0.0f, 4.0f), &velocity));
    EXPECT_NEAR(std::atan2(velocity.y, velocity.z), 1.553343f, 1e-4f);
}

TEST(BossEventRules, FanLineUpAndWarpTurnStayFiniteAtEveryEdge) {
    const COORD3 release(0.0f, 0.0f, 0.0f);
    const COORD3 target(0.0f, 0.0f, 10.0f);
    const float expected[] = {-20.0f, -10.0f, 0.0f, 10.0f, 20.0f};
    for (int32_t fan = 0; fan < 5; ++fan) {
        const COORD3 aimed = cBossThrowEvent::FanTarget(release, target, fan);
        EXPECT_NEAR(std::atan2(aimed.x, aimed.z), expected[fan] * DEGREE, 1e-5f) << fan;
        EXPECT_NEAR(std::sqrt(aimed.x * aimed.x + aimed.z * aimed.z), 10.0f, 1e-4f) << fan;
    }
    struct tCase {
        float mT, mTime, mDuration, mLength, mProgress;
    } cases[] = {
        {0.5f, 10.0f, 20.0f, 40.0f, 0.5f},  // (0.5 - 0.25) / 0.5
        {0.1f, 10.0f, 20.0f, 40.0f, 0.0f},  // before the window
        {0.9f, 10.0f, 20.0f, 40.0f, 1.0f},  // after it
        {0.5f, 10.0f, 0.0f, 40.0f, 1.0f},   // a window of no length
        {0.5f, 10.0f, 20.0f, 0.0f, 1.0f},   // a layer of no length
    };
    for (const tCase& c : cases)
        EXPECT_FLOAT_EQ(LineUpProgress(c.mT, c.mTime, c.mDuration, c.mLength), c.mProgress) << c.mT << " " << c.mDuration;
    cCustomMascotEvent mascot;
    mascot.mDuration = 0.0f;
    EXPECT_FLOAT_EQ(mascot.WarpTurnStep(1.0f), 1.0f);
    mascot.mDuration = 30.0f;
    EXPECT_NEAR(mascot.WarpTurnStep(1.0f), 1.0f / 30.0f * 0.033333335f, 1e-9f);
    cBattleInterface battle(nullptr);
    EXPECT_EQ(GetPartnerActor(&battle, -1), nullptr);
    EXPECT_EQ(GetPartnerActor(&battle, cBattleInterface::NUM_PARTNERS), nullptr);
    EXPECT_EQ(GetPartnerActor(nullptr, 0), nullptr);
}

TEST_F(HandMoveEvents, BossPropsChangeOnlyOnTheHostOrOfflineAndOnlyInTheirBattle) {
    cBattleManager* battles = mAI->GetBattleManager();
    ASSERT_NE(battles, nullptr);
    cBattleInterface mascotBattle(&mWorld.Scene());
    mascotBattle.mPartners[1] = tPropHandle::Of(mProp);
    battles->mBattles[cCustomMascotEvent::BATTLE] = &mascotBattle;
    cBossLogic logic(0);
    mLocal.GetStatusInfo().mBossLogic = &logic;
    cCustomMascotEvent toys;
    toys.mSpawnToy = true;
    cCustomMascotEvent spray;
    spray.mStartSprayRight = true;

    // Outside its battle the mascot's events do nothing at all.
    toys.OnActorGainFocus(&mLocal);
    EXPECT_EQ(logic.mToyCalls, 0);
    mascotBattle.mState = cBattleInterface::STATE_RUNNING;
    // On a client nothing changes either.
    SetOnlineSessionState(false, nullptr);
    toys.OnActorGainFocus(&mLocal);
    spray.OnActorGainFocus(&mLocal);
    EXPECT_TRUE(Sent().empty());
    // On the host, while the data defines no toy, its throw is logged and dropped: nothing is sent.
    SetOnlineSessionState(true, nullptr);
    toys.OnActorGainFocus(&mLocal);
    EXPECT_TRUE(Sent().empty());
    logic.mToyCalls = 0;
    // With the toy defined, five calls drop one on the first and the fourth, each creation naming
    // the toy's item definition so that every machine can make it.
    const std::unique_ptr<cUtilityItem> toyItem = testsupport::MakeItem<cUtilityItem>("DroppedToy");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(toyItem.get());
    cItemManager* savedItems = cItemManager::Instance();
    cItemManager::SetInstance(&items);
    // A failed assertion returns early: the borrowed manager must not outlive this test as the global.
    struct tRestoreItems {
        cItemManager* mSaved;
        ~tRestoreItems() { cItemManager::SetInstance(mSaved); }
    } restoreItems{savedItems};
    std::vector<int32_t> toyCalls;
    for (int32_t call = 0; call < 5; ++call) {
        toys.OnActorGainFocus(&mLocal);
        if (!Sent().empty()) {
            toyCalls.push_back(call);
            EXPECT_EQ(Sent()[0].mType, cCreateAndThrowPropBroadcastEvent::TYPE);
            EXPECT_EQ(Sent()[0].mItem, toyItem.get());
        }
        Sent().clear();
    }
    EXPECT_EQ(toyCalls, (std::vector<int32_t>{0, 3}));
    // The murderball leaves the launcher (the fourth partner) as a paint ball of its own definition.
    const std::unique_ptr<cUtilityItem> ballItem = testsupport::MakeItem<cUtilityItem>("MascotPaintBall");
    items.AddTopLevel(ballItem.get());
    mascotBattle.mPartners[3] = tPropHandle::Of(mSecondProp);
    cCustomMascotEvent shot;
    shot.mMurderBall = true;
    shot.OnActorGainFocus(&mLocal);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cCreateAndThrowPropBroadcastEvent::TYPE);
    EXPECT_EQ(Sent()[0].mItem, ballItem.get());
    Sent().clear();
    // Its sideways offset turns the aim 5 m to the side of a target 10 m ahead, both from the aim as it
    // was: level, the shot flies 1 sideways for every 2 ahead.
    const COORD3 muzzle = mSecondProp->GetWorldMatrix().TransformPoint(
        mSecondProp->GetNodeModelMatrix(cCustomMascotEvent::PAINT_BALL_NODE).GetTranslation());
    logic.mTargetPosition = muzzle + COORD3(0.0f, 0.0f, 10.0f);
    shot.mMurderBallHeadingDeltaMetres = 5.0f;
    shot.OnActorGainFocus(&mLocal);
    ASSERT_EQ(Sent().size(), 1u);
    ASSERT_GT(Sent()[0].mVelocity.z, 0.0f);
    EXPECT_NEAR(Sent()[0].mVelocity.x / Sent()[0].mVelocity.z, -0.5f, 1e-4f);
    EXPECT_NEAR(Sent()[0].mVelocity.y, 0.0f, 1e-4f);
    Sent().clear();
    cItemManager::SetInstance(savedItems);
    spray.OnActorGainFocus(&mLocal);
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cPropActionBroadcastEvent::TYPE}));
    // A boss driven by another machine is not this machine's to move.
    mRemote.GetStatusInfo().mBossLogic = &logic;
    spray.OnActorGainFocus(&mRemote);
    EXPECT_TRUE(Sent().empty());

    battles->mBattles[cCustomMascotEvent::BATTLE] = nullptr;
    mLocal.GetStatusInfo().mBossLogic = nullptr;
    mRemote.GetStatusInfo().mBossLogic = nullptr;
}

TEST_F(HandMoveEvents, HandAndFaceEventsReadTheirStatesAtLoad) {
    struct tCase {
        const char* mProperties;
        int32_t mState;
    } cases[] = {
        {"Relaxed = \"true\"\nStateName = \"H_Idle\"", cHandEvent::FIST_POSE_STATE},  // the name is not read
        {"StateName = \"h_idle\"", 216},                                                // without regard to case
        {"StateName = \"NoSuchHand\"", 891},
        {"Relaxed = \"true\"\nOverrideChooserValue = \"true\"\nStateName = \"H_Idle\"", 216},
    };
    for (const tCase& c : cases) {
        const cHandEvent* hand = LoadEvent<cHandEvent>(CLASS_cHandEvent, c.mProperties);
        ASSERT_NE(hand, nullptr) << c.mProperties;
        EXPECT_EQ(hand->mHandState, c.mState) << c.mProperties;
    }
    const cFacialEvent* face = LoadEvent<cFacialEvent>(CLASS_cFacialEvent, "StateName = \"NoSuchFace\"");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->mFaceState, 891);
    face->OnActorUpdate(&mLocal);
    EXPECT_EQ(mLocal.GetStatusInfo().mHandMove.mFaceOverride, 0);
    face->OnActorLoseFocus(&mLocal);
    EXPECT_EQ(mLocal.GetStatusInfo().mHandMove.mFaceOverride, 1);

    // An override with a chooser value sets it and the override state; lose focus lets go.
    cHandEvent overriding;
    overriding.mOverrideChooserValue = true;
    overriding.mChooserValue = 4;
    overriding.mSnapOut = true;
    overriding.OnActorUpdate(&mLocal);
    const tHandMoveEventStatus& hand = mLocal.GetStatusInfo().mHandMove;
    EXPECT_TRUE(hand.mHandOverride);
    EXPECT_EQ(hand.mChooserValue, 4);
    overriding.OnActorLoseFocus(&mLocal);
    EXPECT_FALSE(hand.mHandOverride);
    EXPECT_EQ(hand.mChooserValue, -1);
    EXPECT_TRUE(hand.mHandRelease);
    EXPECT_TRUE(hand.mHandReset);
}

TEST_F(HandMoveEvents, TwoActorsPlayingOneEventKeepTheirOwnState) {
    cWeaponEffectsEvent effects;
    Hold(mLocal, mProp);
    Hold(mRemote, mSecondProp);
    effects.OnActorGainFocus(&mLocal);
    effects.OnActorGainFocus(&mRemote);
    effects.OnActorLoseFocus(&mLocal);
    EXPECT_EQ(mLocal.GetStatusInfo().mHandMove.mWeaponEffectsProp.Get(), nullptr);
    EXPECT_EQ(mRemote.GetStatusInfo().mHandMove.mWeaponEffectsProp.Get(), mSecondProp);
    // A prop destroyed before lose focus is left alone.
    mEnvironment->DestroyPropByPointer(mSecondProp);
    effects.OnActorLoseFocus(&mRemote);
    EXPECT_EQ(mRemote.GetStatusInfo().mHandMove.mWeaponEffectsProp.Get(), nullptr);

    cComboAcceptEvent accept;
    mLocal.GetStatusInfo().mHandMove.mComboValue = 3;
    mRemote.GetStatusInfo().mHandMove.mComboValue = 5;
    for (cGameActor* actor : {&mLocal, &mRemote}) {
        actor->GetStatusInfo().mHandMove.mComboPrompt = true;
        accept.OnActorGainFocus(actor);
    }
    mRemote.GetStatusInfo().mHandMove.mComboValue = 6;  // a new combination came up meanwhile
    for (cGameActor* actor : {&mLocal, &mRemote}) accept.OnActorLoseFocus(actor);
    EXPECT_FALSE(mLocal.GetStatusInfo().mHandMove.mComboPrompt);
    EXPECT_TRUE(mRemote.GetStatusInfo().mHandMove.mComboPrompt);
}

TEST_F(HandMoveEvents, PropEventsActOnTheHeldPropAndSendOnlyFromTheDrivingMachine) {
    // Default times are not 0, so both are written.
    cPropAnimEvent anim;
    Hold(mLocal, mProp);
    anim.OnActorGainFocus(&mLocal);
    EXPECT_FLOAT_EQ(mProp->mAnimEndTime, -1.0f);
    EXPECT_FLOAT_EQ(mProp->mModelAnimStartTime, -1.0f);

    cIKEnableEvent ik;
    ik.mEnable[1] = ik.mEnable[2] = true;
    ik.OnActorUpdate(&mLocal);
    const uint8_t* bytes = mLocal.GetStatusInfo().mHandMove.mIKEnable;
    EXPECT_EQ((std::vector<int32_t>{bytes[0], bytes[1], bytes[2], bytes[3]}), (std::vector<int32_t>{0, 1, 1, 0}));
    ik.OnActorLoseFocus(&mLocal);
    EXPECT_EQ(bytes[1] + bytes[2], 0);

    // A requested spray starts (kind 2) for a local player; a remote actor sends nothing.
    cSprayEvent spray;
    mLocal.mRole = ROLE_PLAYER;
    mRemote.mRole = ROLE_PLAYER;
    Hold(mRemote, mSecondProp);
    for (cGameActor* actor : {&mRemote, &mLocal}) {
        actor->GetStatusInfo().mHandMove.mSprayRequested = 1;
        spray.OnActorUpdate(actor);
    }
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cPropActionBroadcastEvent::TYPE}));
    EXPECT_EQ(mLocal.GetStatusInfo().mHandMove.mSprayRequested, 0);

    // Carrying ends: the carried survivor is let go (kind 1) and the carry flag clears.
    cCarryEvent carry;
    cGameActor survivor(&mWorld.Scene());
    mLocal.GetStatusInfo().mCarriedActor = tActorHandle::Of(&survivor);
    mLocal.GetStatusInfo().mCarrying = true;
    carry.OnActorLoseFocus(&mLocal);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cAttachToNPCBroadcastEvent::TYPE);
    EXPECT_EQ(Sent()[0].mState, 1);
    EXPECT_FALSE(mLocal.GetStatusInfo().mCarrying);
    mLocal.GetStatusInfo().mCarriedActor.Clear();
}

TEST_F(HandMoveEvents, TurningKeepsItsLimits) {
    cCanTurnEvent turn;
    turn.mLimitRateOfTurn = true;
    turn.mRateOfTurn = 0.1f;
    cHumanStatusInfo& status = mLocal.GetStatusInfo();
    status.mHandMove.mMovementMode = tHandMoveEventStatus::MOVEMENT_AIM_HEADING;
    status.mAimHeading = 1.0f;
    mLocal.SetHeading(0.0f);
    for (int32_t update = 1; update <= 3; ++update) {
        turn.OnActorUpdate(&mLocal);
        EXPECT_NEAR(mLocal.GetHeading(), 0.1f * static_cast<float>(update), 1e-5f);
    }
    // A stick weighted 0.5 or less does not turn the actor.
    status.mHandMove.mMovementMode = 0;
    mLocal.mControllerIndex = 0;
    cPlayerInterface* input = mWorld.Scene().GetPlayerInterface();
    ASSERT_NE(input, nullptr);
    const float right[3] = {1.0f, 0.0f, 0.0f};
    input->SetTargetA(0, right, 0.5f);
    turn.mLimitRateOfTurn = false;
    const float before = mLocal.GetHeading();
    turn.OnActorUpdate(&mLocal);
    EXPECT_FLOAT_EQ(mLocal.GetHeading(), before);
    input->SetTargetA(0, right, 0.9f);
    turn.OnActorUpdate(&mLocal);
    EXPECT_NEAR(mLocal.GetHeading(), 1.5707964f, 1e-5f);
    // The limiter's step: frame time x 15 x rate from weight 0.86, else x 7.
    turn.mRateOfTurn = 1.0f;
    EXPECT_NEAR(turn.LimitActorTurn(0.0f, 3.0f, 0.86f, 0.01f), 0.15f, 1e-5f);
    EXPECT_NEAR(turn.LimitActorTurn(0.0f, 3.0f, 0.85f, 0.01f), 0.07f, 1e-5f);

    // A zombie within a degree of its target keeps its desired heading.
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    tZombieBodyPart body;
    zombie.mBodyPart = &body;
    zombie.SetHeading(0.5f);
    zombie.mDesiredHeading = 0.25f;
    body.mTargetHeading = 0.5f + 0.5f * DEGREE;
    turn.mLimitRateOfTurn = false;
    turn.OnZombieUpdate(&zombie);
    EXPECT_FLOAT_EQ(zombie.mDesiredHeading, 0.25f);
    body.mTargetHeading = 0.5f + 2.0f * DEGREE;
    turn.OnZombieUpdate(&zombie);
    EXPECT_FLOAT_EQ(zombie.mDesiredHeading, 0.5f + 2.0f * DEGREE);
    zombie.mBodyPart = nullptr;
}

TEST_F(HandMoveEvents, ScalingReachesItsTargetAndSnapsOnLoseFocus) {
    cNPCActor npc(&mWorld.Scene(), 0, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(npc.GetNPCStatusInfo(), nullptr);
    npc.SetScale(COORD3(1.0f, 1.0f, 1.0f));
    cScaleSurvivorEvent scale;
    scale.mTargetScale = 2.5f;
    scale.mDuration = 1.0f;
    scale.OnActorGainFocus(&npc);
    for (int32_t update = 0; update < 30; ++update) scale.OnActorUpdate(&npc);
    EXPECT_NEAR(npc.GetNPCStatusInfo()->mScale.mCurrent, 2.5f, 1e-4f);
    scale.OnActorGainFocus(&npc);
    scale.OnActorUpdate(&npc);
    scale.OnActorLoseFocus(&npc);
    EXPECT_FLOAT_EQ(npc.GetNPCStatusInfo()->mScale.mCurrent, 2.5f);
    // No window: the target at once, nothing divided by zero.
    scale.mDuration = 0.0f;
    scale.mTargetScale = 0.5f;
    scale.OnActorGainFocus(&npc);
    scale.OnActorUpdate(&npc);
    EXPECT_FLOAT_EQ(npc.GetNPCStatusInfo()->mScale.mCurrent, 0.5f);
    // An actor without an NPC status info is left alone.
    scale.OnActorGainFocus(&mLocal);
}

TEST_F(HandMoveEvents, GameFlowEventsKeepDurabilityAndBundlesInRange) {
    cSetDurabilityEvent durability;
    durability.mSetDeltaDurability = -50.0f;
    Hold(mLocal, mProp);
    mProp->mDurability = 20.0f;
    durability.OnActorGainFocus(&mLocal);
    EXPECT_FLOAT_EQ(mProp->mDurability, 1.0f);
    cSetDurabilityEvent unlimited;
    unlimited.mSetUnlimitedDurability = true;
    unlimited.OnActorGainFocus(&mLocal);
    EXPECT_NE(mProp->mStateBits & cDynamicProp::STATE_NO_DAMAGE, 0);
    unlimited.OnActorLoseFocus(&mLocal);
    EXPECT_EQ(mProp->mStateBits & cDynamicProp::STATE_NO_DAMAGE, 0);

    EXPECT_EQ(cFirePitThrowMoneyEvent::CountBundles(1000.0f), 1);
    EXPECT_EQ(cFirePitThrowMoneyEvent::CountBundles(1000.5f), 2);
    EXPECT_EQ(cFirePitThrowMoneyEvent::CountBundles(10000.0f), 2);
    EXPECT_EQ(cFirePitThrowMoneyEvent::CountBundles(10000.5f), 3);
    // r = 16: no turn (5 - 16 % 11 = 0) and 16 % 5 - 2 + 14 = 13 upwards.
    const COORD3 v = cFirePitThrowMoneyEvent::BundleVelocity(COORD3(0.0f, 0.0f, 1.0f), 16);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 13.0f, 1e-5f);
    EXPECT_NEAR(v.z, 6.0f, 1e-5f);

    cMicroGameEvent* micro =
        LoadEvent<cMicroGameEvent>(CLASS_cMicroGameEvent, "CustomAction = \"Spin\"\nArg = 2\nMicroGameType = 7");
    ASSERT_NE(micro, nullptr);
    EXPECT_EQ(micro->mCustomActionHash, HashName("Spin"));
    micro->OnActorUpdate(&mLocal);
    micro->OnActorUpdate(&mLocal);
    micro->OnActorUpdate(&mRemote);
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{148, 148}));
}

}  // namespace
