// The pushable logic over a player pushing a cart whose item gives its turn, push and pull rates: the
// steer, push, pull and hold steps and the rider that blocks them as cases, the grab requests and their
// time limits, the release, and the survivor steps: Mirel's wait and leading a follower.
#include "source/common/ai/playerai/playeraipushablelogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Item rates are in degrees per tick while the command is compared in radians, so each non-zero
// expected turn below is rate times steer times K.
constexpr float K = cPlayerAIPushableLogic::DEGREES_TO_RADIANS;

// At file scope the list outlives a fixture, so the constructor empties it. Within one test it
// only grows, and a size check therefore counts the events of all the frames run so far.
std::vector<std::pair<int32_t, int32_t>> gSent;  // (event type, line)

// Stands in for the game around the logic: the base class's Execute runs as it is, but its
// questions about input, time, partners and NPCs are answered from the fields below or by
// constants. A test sets the fields, runs a frame and reads the command, the status and gSent.
class cTestPushable : public cPlayerAIPushableLogic {
public:
    using cPlayerAIPushableLogic::cPlayerAIPushableLogic;
    // A press stays here until the logic consumes it, so finding it still in the set after a frame
    // shows that the logic did not take it.
    std::set<int32_t> mPressed;
    std::vector<int32_t> mReset;
    float mNow = 10.0f;
    float mSteer = 0.0f;
    bool mPush = false;
    bool mPull = false;
    bool mGo[2] = {false, false};
    cGameActor* mMirel = nullptr;
    bool mMirelLoaded = true;
    bool mFollower = false;
    bool mArena = false;

protected:
    // The answer is read before the erase, so the consuming call itself still sees the press and
    // only later calls miss it. A call without consume leaves the press for the next reader.
    bool IsActionPressed(const cGameActor&, int32_t action, bool consume) override {
        const bool pressed = mPressed.count(action) != 0;
        if (pressed && consume) mPressed.erase(action);
        return pressed;
    }
    // Only records the reset and leaves mPressed alone, so a reset cannot be mistaken for a
    // consumed press.
    void ResetAction(const cGameActor&, int32_t action) override { mReset.push_back(action); }
    float Now() const override { return mNow; }
    float GetSteer(int32_t) override { return mSteer; }
    bool GetPushByte(int32_t) override { return mPush; }
    bool GetPullByte(int32_t) override { return mPull; }
    bool GetGoByte(int32_t, bool first) override { return mGo[first ? 0 : 1]; }
    int32_t GetPendingNPCRequest(const cGameActor&) override { return 0; }
    bool IsMinigameArena() override { return mArena; }
    bool CanUseInventory(cGameActor&) override { return true; }
    bool HasInventoryRoom(cGameActor&) override { return true; }
    bool IsAnyPartnerOnPhone(const cGameActor&) const override { return false; }
    // Any name but MIREL finds nobody, and a null mMirel plays the level without her.
    cGameActor* FindNPCByName(const char* name) override { return std::string(name) == MIREL ? mMirel : nullptr; }
    bool IsCharacterKnown(const cGameActor&) override { return true; }
    bool IsLoadedByAllPlayers(const cGameActor&) override { return mMirelLoaded; }
    bool HasFollowRecord(const cGameActor&) override { return false; }
    bool IsFollowerOf(const cGameActor&, const cGameActor&) override { return mFollower; }
    cTriggerVolumeProp* ResolveTriggerVolume(int32_t) override { return nullptr; }
    // Events end here and are not delivered, so nothing a receiver would do happens in these
    // tests. A change that should follow from an event has to be made by the test itself.
    void Send(cGameActor&, cBroadcastEvent& event, int32_t line) override {
        gSent.emplace_back(event.mBroadcastType, line);
    }
};

class PushableLogic : public ::testing::Test {
protected:
    PushableLogic() {
        mPlayer = mWorld.ActivePlayer(0);
        mOther = mWorld.ActivePlayer(1);
        Status().SetHealth(100.0f);
        PutInAnimState(mPlayer, 1);
        mItem = testsupport::MakeItem<cPushableItem>("DrinkCart");
        mItem->mPushableType = 1;
        // The three rates differ so that the resulting turn tells which one was used: at half
        // steer they give 1, 0.75 and 0.5 degrees.
        mItem->mMaxStandingTurnRateDegreesPerTick = 2.0f;
        mItem->mMaxChargingTurnRateDegreesPerTick = 1.5f;
        mItem->mMaxReversingTurnRateDegreesPerTick = 1.0f;
        mProp = testsupport::MakeNamedProp(Environment(), "DrinkCart", COORD3(0.0f, 0.0f, 1.0f));
        mProp->mItemDef = mItem.get();
        // The links are raw pointers in both directions: the prop must exist before its pushable,
        // and the fixture owns the pushable and the item while the world owns the prop.
        mPushable = std::make_unique<cPushable>(mProp);
        mProp->SetExtension(mPushable.get());
        mPushable->SetItemDefinition(mItem.get());
        gSent.clear();
    }
    // This body runs before the members are destroyed. The prop lives in mWorld, which goes last,
    // so its extension pointer is cleared while the pushable still exists.
    ~PushableLogic() override { mProp->SetExtension(nullptr); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    // Sets only the player's side of the attachment, the handle in his status; the pushable itself
    // is not told.
    void Pushing(bool on) {
        if (on)
            Status().mAttachedPushable = tPropHandle::Of(mProp);
        else
            Status().mAttachedPushable.Clear();
    }
    // Runs one frame for player 0. The expected value is whether the logic takes the frame; when
    // it does not, the returned command says nothing of use, so callers ignore it.
    tActorCommand Run(bool expected = true) {
        tActorCommand command;
        EXPECT_EQ(mLogic.Execute(mPlayer, &command), expected);
        return command;
    }

    // Declared first so that it is built before mLogic, which needs the scene, and destroyed after
    // everything that points into it.
    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cPlayerActor* mOther = nullptr;
    std::unique_ptr<cPushableItem> mItem;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cPushable> mPushable;
    cTestPushable mLogic{&mWorld.Scene(), 17};
};

// Each case: the owner slot's input, the pushable's mode and rider; the push command it gives.
TEST_F(PushableLogic, SteeringPushingPullingAndTurningFollowTheInput) {
    // mMode is written to the item and mFirstGoByte to the pushable, the rest of the input to the
    // logic. mAngle is compared with the command's mPushSpeed, which carries the signed turn
    // despite its name.
    struct tCase {
        const char* mName;
        float mSteer;
        bool mPush, mPull;
        bool mGoFirst, mGoSecond;
        int32_t mMode;
        bool mFirstGoByte;
        bool mRiderBlocks;
        int32_t mState;
        float mAngle;
    };
    // The sign follows the steer and the rate follows the step: steer -0.5 while pulling gives
    // -1.0 * 0.5, half a degree to the left, in state 609. In mode 2 the go byte must match
    // mUsesFirstGoByte; with the wrong one held, the row falls back to the standing turn 611 at
    // 2.0 degrees.
    const tCase cases[] = {
        {"a right steer turns right", 0.5f, false, false, false, false, 0, false, false, 611, 2.0f * 0.5f * K},
        {"a left steer turns left", -0.5f, false, false, false, false, 0, false, false, 612, -2.0f * 0.5f * K},
        {"no steer holds the grab", 0.0f, false, false, false, false, 0, false, false, 602, 0.0f},
        {"pushing at the charging rate", 0.5f, true, false, false, false, 0, false, false, 606, 1.5f * 0.5f * K},
        {"pulling at the reversing rate", -0.5f, false, true, false, false, 0, false, false, 609, -1.0f * 0.5f * K},
        {"mode 2 steers on the first go byte", 0.5f, false, false, true, false, 2, true, false, 595, 1.5f * 0.5f * K},
        {"mode 2 reads only its own go byte", 0.5f, false, false, true, false, 2, false, false, 611, 2.0f * 0.5f * K},
        {"mode 2 on the second go byte", -1.0f, false, false, false, true, 2, false, false, 595, -1.5f * K},
        {"a rider in 666 blocks the push and the turn", 0.5f, true, false, false, false, 0, false, true, 602, 0.0f},
    };
    Pushing(true);
    for (const tCase& c : cases) {
        // Every input is written again for each row, so no row inherits a button or mode from the
        // one before.
        mLogic.mSteer = c.mSteer;
        mLogic.mPush = c.mPush;
        mLogic.mPull = c.mPull;
        mLogic.mGo[0] = c.mGoFirst;
        mLogic.mGo[1] = c.mGoSecond;
        mItem->mAlternateMode = c.mMode;
        mPushable->mUsesFirstGoByte = c.mFirstGoByte;
        // A rider blocks through his animation state, so the state and the seat are set together.
        // The row holds push and half steer and still expects the plain hold, 602 with no turn.
        PutInAnimState(mOther, c.mRiderBlocks ? 666 : 1);
        mPushable->SetPassenger(c.mRiderBlocks ? mOther : nullptr);
        const tActorCommand command = Run();
        EXPECT_EQ(command.mType, GOAL_PUSHABLE) << c.mName;
        EXPECT_EQ(command.mPushable.mState, c.mState) << c.mName;
        EXPECT_FLOAT_EQ(command.mPushable.mPushSpeed, c.mAngle) << c.mName;
        EXPECT_FALSE(command.mPushable.mForce) << c.mName;
    }
    // The last row leaves the other player seated, so the seat is emptied before teardown.
    mPushable->SetPassenger(nullptr);
}

// In the arena the held boost runs the running wheelbarrow's boost while its meter allows one; once
// the meter will not, the push byte and the boost are cleared and the other rows take the frame.
TEST_F(PushableLogic, TheArenaBoostRunsWhileTheWheelbarrowsMeterAllowsIt) {
    cMiniGameManager* minigames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    // The wheelbarrow world and the attack setting are global and outlive the test. Both are saved
    // before the minigame starts and put back at the end.
    cWheelbarrowWorld* world = GetWheelbarrowWorld();
    SetWheelbarrowWorld(nullptr);
    const uint8_t attack = gConfig.zombie_attack_disabled;
    minigames->StartMiniGame(cMiniGameWheelbarrow::TYPE);
    auto* wheelbarrow = dynamic_cast<cMiniGameWheelbarrow*>(minigames->GetMiniGameByType(cMiniGameWheelbarrow::TYPE));
    ASSERT_NE(wheelbarrow, nullptr);
    mLogic.mArena = true;
    Pushing(true);
    // The second row follows a boosting frame, so it also proves that a low meter switches the
    // running boost off, not merely that none starts.
    const struct {
        float meter;
        bool held;
        bool boosts;
    } cases[] = {{1.0f, true, true}, {0.2f, true, false}, {1.0f, false, false}};
    for (const auto& c : cases) {
        wheelbarrow->mBoostMeter = c.meter;
        // Presses are only added, never removed here. The unheld last row, with a full meter,
        // counts on the earlier frames having consumed theirs.
        if (c.held) mLogic.mPressed.insert(cPlayerAIPushableLogic::ACTION_ARENA_PUSH);
        const tActorCommand command = Run();
        // The command's state, the pushable's flag and the minigame's boost must agree in each
        // row; one left on alone would fail here.
        EXPECT_EQ(command.mPushable.mState == cPlayerAIPushableLogic::STATE_ARENA, c.boosts) << c.meter << c.held;
        EXPECT_EQ(mPushable->mArenaPush, c.boosts) << c.meter << c.held;
        EXPECT_EQ(wheelbarrow->IsBoosting(), c.boosts) << c.meter << c.held;
        if (c.boosts) { EXPECT_FLOAT_EQ(wheelbarrow->GetBoostDelay(), 1.0f); }
    }
    // The reset comes before the saved values are restored, so nothing it writes can override
    // them.
    minigames->OnLevelReset();
    gConfig.zombie_attack_disabled = attack;
    SetWheelbarrowWorld(world);
}

TEST_F(PushableLogic, GrabRequestsLastTheirTimeAndTheReleaseLetsGo) {
    Pushing(true);
    // The regrab byte: the holding grab with the flag, once.
    Status().mRegrab = true;
    // The regrab gives the same state 602 as a plain hold; only mForce tells them apart, and the
    // cleared byte keeps the next frame from forcing again.
    tActorCommand command = Run();
    EXPECT_EQ(command.mPushable.mState, 602);
    EXPECT_TRUE(command.mPushable.mForce);
    EXPECT_FALSE(Status().mRegrab);

    // The mode-1 grab lives 0.7 s.
    mItem->mAlternateMode = 1;
    // With the clock at 10.0 the stamps are 9.5 and 9.2. The first is inside the limit and stays
    // set after its frame, giving 601; the second is dropped and the frame falls through to the
    // hold, 602.
    for (float age : {0.5f, 0.8f}) {
        Status().mModeOneGrab.mSet = true;
        Status().mModeOneGrab.mTime = mLogic.mNow - age;
        command = Run();
        EXPECT_EQ(command.mPushable.mState, age < 0.7f ? 601 : 602) << age;
        EXPECT_EQ(Status().mModeOneGrab.mSet, age < 0.7f) << age;
    }
    mItem->mAlternateMode = 0;

    // The use press lets go: state 62, the grab request gone, action 6 reset.
    Status().mGrab.mSet = true;
    mLogic.mPressed = {cPlayerAIPushableLogic::ACTION_USE};
    command = Run();
    EXPECT_EQ(command.mPushable.mState, 62);
    EXPECT_FALSE(Status().mGrab.mSet);
    // The whole list is compared, so this also shows that none of the earlier frames in this test
    // reset an action.
    EXPECT_EQ(mLogic.mReset, std::vector<int32_t>{cPlayerAIPushableLogic::ACTION_USE});

    // Grabbing a cart in front: 598 (flag set outside the 53 set) from a walk, 602 from an idle state,
    // nothing once the request is older than 1 s.
    Pushing(false);
    // With nothing attached, the cart to grab is found through the use target.
    Status().mUseTarget = mProp;
    struct tCase {
        int32_t mState;
        float mAge;
        bool mTaken;
        int32_t mExpected;
        bool mFlag;
    };
    // States 1 and 53 both start the grab with 598, but 53 leaves mForce off. The last row's stamp
    // is 8.5 at time 10.0, past the one second, so the frame is refused and the request cleared.
    for (const tCase& c : {tCase{1, 0.5f, true, 598, true}, tCase{62, 0.5f, true, 602, false},
                           tCase{53, 0.5f, true, 598, false}, tCase{1, 1.5f, false, 0, false}}) {
        PutInAnimState(mPlayer, c.mState);
        Status().mGrab.mSet = true;
        Status().mGrab.mTime = mLogic.mNow - c.mAge;
        command = Run(c.mTaken);
        if (c.mTaken) {
            EXPECT_EQ(command.mPushable.mState, c.mExpected) << c.mState;
            EXPECT_EQ(command.mPushable.mForce, c.mFlag) << c.mState;
        } else {
            EXPECT_FALSE(Status().mGrab.mSet) << "an old request is dropped";
        }
    }
}

TEST_F(PushableLogic, GrabbingWhileCarryingPutsThePropDownFirst) {
    cDynamicProp* sofa = testsupport::MakeNamedProp(Environment(), "Sofa", COORD3(0.0f, 0.0f, 0.5f));
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(sofa);
    Status().mUseTarget = mProp;
    Status().mGrab.mSet = true;
    // At 0.9 s the request is nearly spent. Moving its stamp to the present gives the grab a full
    // second again after the put-down.
    Status().mGrab.mTime = mLogic.mNow - 0.9f;
    Status().mCarrying = true;
    tActorCommand command = Run();
    EXPECT_EQ(command.mType, GOAL_PUTDOWN);
    // The command aims at the carried sofa, not at the cart that is the use target.
    EXPECT_EQ(command.mPutDown.mTarget, sofa);
    EXPECT_TRUE(command.mPutDown.mByte);
    EXPECT_TRUE(Status().mDropForGrab);
    EXPECT_FLOAT_EQ(Status().mGrab.mTime, mLogic.mNow) << "the put-down restarts the request";
    // A one-handed prop stays in hand: the grab tells the prop's attachment first.
    Status().mCarrying = false;
    command = Run();
    EXPECT_EQ(command.mType, GOAL_PUSHABLE);
    // One event after two frames also proves that the put-down frame sent none.
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0], std::make_pair(cPrepForPlayerPropAttachmentBroadcastEvent::TYPE,
                                       cPlayerAIPushableLogic::LINE_PREP_FOR_ATTACHMENT));
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
}

// Money the pusher walks over is picked up on the way: the event goes out and the hold still takes the
// frame; carried money (state 2) is left alone.
TEST_F(PushableLogic, MoneyTouchedWhilePushingIsTakenWithoutStoppingThePush) {
    auto cash = testsupport::MakeItem<cMoneyItem>("Cash");
    cDynamicProp* money = testsupport::MakeNamedProp(Environment(), "Cash", COORD3(0.0f, 0.0f, 0.5f));
    money->mItemDef = cash.get();
    Pushing(true);
    Status().mUseTarget = money;
    tActorCommand command = Run();
    EXPECT_EQ(command.mPushable.mState, 602);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0], std::make_pair(cPlayerGainsMoneyBroadcastEvent::TYPE, cPlayerAIPushableLogic::LINE_MONEY));
    // The recorded event changed nothing on the prop, so the test marks the money as carried by
    // hand. The count staying at one shows that the second frame sent no further event.
    money->mState = 2;
    Run();
    EXPECT_EQ(gSent.size(), 1u);
    // The item is a local that dies with this test body, while the prop stays in the world until
    // the fixture is destroyed, so the pointer is cleared first.
    money->mItemDef = nullptr;
}

TEST_F(PushableLogic, MirelsCallWaitsOnlyWhileSheIsThereAndNotLoaded) {
    // Without her in the level the call lapses rather than holding the player for good.
    Status().mMirelCall = true;
    Run(false);
    EXPECT_FALSE(Status().mMirelCall);
    // There but not loaded everywhere: the player stands and waits.
    mLogic.mMirel = mOther;
    mLogic.mMirelLoaded = false;
    Status().mMirelCall = true;
    tActorCommand command = Run();
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_TRUE(Status().mMirelCall);
    EXPECT_TRUE(gSent.empty());
    // Loaded: she is attached and the call ends.
    mLogic.mMirelLoaded = true;
    // The call is still set from the waiting frame, so only the loaded answer has changed. Both
    // frames give an idle goal; the kneel and the event mark the attach.
    command = Run();
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_TRUE(command.mIdle.mKneel);
    EXPECT_FALSE(Status().mMirelCall);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0], std::make_pair(cAttachToNPCBroadcastEvent::TYPE, cPlayerAIPushableLogic::LINE_MIREL_ATTACH));
}

TEST_F(PushableLogic, TheUsePressLeadsAFollowerOnlyWithALinkedActor) {
    mLogic.mFollower = true;
    // No linked actor: the press is not taken, and nothing else answers.
    mLogic.mPressed = {cPlayerAIPushableLogic::ACTION_USE};
    // The press must survive the refused frame, so the link has to be checked before the press is
    // consumed.
    Run(false);
    EXPECT_EQ(mLogic.mPressed.count(cPlayerAIPushableLogic::ACTION_USE), 1u);
    Status().mLinkedActor = tActorHandle::Of(mOther);
    tActorCommand command = Run();
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_TRUE(Status().mLeading);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0], std::make_pair(cAttachToNPCBroadcastEvent::TYPE, cPlayerAIPushableLogic::LINE_LEAD));
    // A busy partner is not led; an inactive one is no linked actor at all.
    mOther->GetStatusInfo().mBusy = 1;
    mLogic.mPressed = {cPlayerAIPushableLogic::ACTION_USE};
    Run(false);
    // Busy is cleared again so that inactivity alone accounts for the null below. The handle in
    // the status is not touched by the test; the lookup turns the inactive actor away.
    mOther->GetStatusInfo().mBusy = 0;
    mOther->SetInactive(true);
    EXPECT_EQ(Status().GetLinkedActor(), nullptr);
}

}  // namespace
