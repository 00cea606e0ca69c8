// The logic base's shared steps: the jump on action 0, the queued script, and the vehicle exit, hit and
// entry checks.
#include <gtest/gtest.h>

#include "source/common/ai/commonai/tests/ailogicfixture.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/core/config.h"

namespace {

using logictest::LogicFixture;
using logictest::PutInState;
using logictest::Sent;
using logictest::SetEvents;

// The shared steps under test; the logic's own step writes nothing.
class cSharedStepsLogic : public cAILogic {
public:
    using cAILogic::cAILogic;
    bool Execute(cGameActor*, tActorCommand*) override { return false; }
};

// Adds the scene's player interface to the base fixture, so a test can press action 0 and then
// look at what the step under test did with the press.
class AILogicSteps : public LogicFixture {
protected:
    void SetUp() override {
        // The base has to run first: it builds mWorld and finds mPlayer, and the lines below use
        // both.
        LogicFixture::SetUp();
        mButtons = mWorld->Scene().GetPlayerInterface();
        ASSERT_NE(mButtons, nullptr);
        // Press writes by index while Pressed asks through the actor, so the two meet only when
        // the player's controller index is 0.
        mPlayer->mControllerIndex = 0;
    }
    void Press() { mButtons->SetActionTime(0, 0, 1.0f); }
    // Read after the step under test, this tells whether the step used up the press or left it for
    // a later call.
    bool Pressed() const { return mButtons->IsActionPressed(mPlayer, 0, false); }

    cSharedStepsLogic mLogic{mContext};
    cPlayerInterface* mButtons = nullptr;
};

// Each row gives one press, state, event and movement mode, and expects one of three outcomes: a
// jump with the press kept, a refusal with the press kept, or a refusal that drops the press. The
// dropping rows are 69 outside its window, 746 and 648. State 316 needs both the release event and
// freedom: with RELEASE, mode 0 is refused and mode 2 jumps. State 224 jumps on the release event
// alone, with the mode still 0.
TEST_F(AILogicSteps, TheJumpIsRefusedOrWrittenByTheStatusThePressTheStatesAndTheFreedom) {
    static constexpr uint32_t WINDOW = cAILogic::EVENT_JUMP_WINDOW;
    static constexpr uint32_t RELEASE = cAILogic::EVENT_JUMP_RELEASE;
    struct tCase {
        const char* mWhat;
        bool mPressed;
        int32_t mState;
        uint32_t mEvent;
        int32_t mMovementMode;
        bool mJumps;
        // Compared only in rows that press; in the "not pressed" row it has no effect.
        bool mPressKept;
    };
    const tCase cases[] = {
        {"standing", true, 62, 0, 0, true, true},
        {"refused by the status", true, 376, 0, 0, false, true},
        {"not pressed", false, 62, 0, 0, false, false},
        {"69 outside its window", true, 69, 0, 0, false, false},
        {"69 in its window", true, 69, WINDOW, 0, true, true},
        {"746", true, 746, 0, 0, false, false},
        {"648", true, 648, 0, 0, false, false},
        {"316 held", true, 316, 0, 2, false, true},
        {"316 released but not free", true, 316, RELEASE, 0, false, true},
        {"316 released and free by its mode", true, 316, RELEASE, 2, true, true},
        {"a fall state held", true, 157, 0, 2, false, true},
        {"224 held", true, 224, 0, 0, false, true},
        {"224 released", true, 224, RELEASE, 0, true, true},
    };
    for (const tCase& c : cases) {
        // A written jump and some refusals leave the press in place, so it is taken back before
        // each row. Otherwise "not pressed" would start with the press kept by "refused by the
        // status".
        mButtons->ResetAction(mPlayer, 0);
        if (c.mPressed) Press();
        PutInState(*mPlayer, c.mState);
        // A row without an event passes 0, which still fills one active slot with the hash 0 and
        // does not empty the list.
        SetEvents(*mPlayer, {c.mEvent});
        cHumanStatusInfo& status = mPlayer->GetStatusInfo();
        status.mMovementMode = c.mMovementMode;
        // Raised before each call so both results can be seen: a written jump lowers it, a refusal
        // leaves it up.
        status.mInterfaceAction = true;
        tActorCommand command;
        EXPECT_EQ(mLogic.ExecuteInterfaceAction(mPlayer, &command), c.mJumps) << c.mWhat;
        EXPECT_EQ(command.mType, c.mJumps ? GOAL_JUMP : GOAL_NONE) << c.mWhat;
        EXPECT_EQ(status.mInterfaceAction, !c.mJumps) << c.mWhat;
        if (c.mPressed) {
            EXPECT_EQ(Pressed(), c.mPressKept) << c.mWhat;
        }
    }
}

// The limit is strict: a weight of 0.3 aims, while exactly 0.25 does not. The player stays in
// state 62 from the fixture, where a pressed jump is allowed, so the jump is written in all three
// cases and only its aim differs.
TEST_F(AILogicSteps, TheJumpAimsAtTheSecondTargetOnlyAboveAQuarterWeight) {
    const float point[3] = {1.0f, 2.0f, 3.0f};
    for (const auto& [weight, aimed] : {std::pair{0.3f, true}, std::pair{0.25f, false}, std::pair{0.0f, false}}) {
        Press();
        // The point is the same in each case, so only the weight can decide whether it reaches
        // mDirection. An unaimed jump leaves the direction at zero and both flags off.
        mButtons->SetTargetB(0, point, weight);
        tActorCommand command;
        ASSERT_TRUE(mLogic.ExecuteInterfaceAction(mPlayer, &command)) << weight;
        EXPECT_EQ(command.mJump.mHold, aimed) << weight;
        EXPECT_EQ(command.mJump.mTurn, aimed) << weight;
        EXPECT_EQ(command.mJump.mDirection, aimed ? COORD3(1.0f, 2.0f, 3.0f) : COORD3(0.0f, 0.0f, 0.0f)) << weight;
    }
}

// Each of the first four rows sets one flag bit and expects one goal field to follow: bit 1
// mRestart, bit 2 mUseHeading, bit 4 mExactEnd, bit 5 mClearRequest. The last row sets bits 3, 6
// and 9 together and expects none of the four.
TEST_F(AILogicSteps, TheQueuedRequestBecomesTheScriptGoalWithItsFourFlagsAndTheResetPosition) {
    cHumanStatusInfo& status = mNPC->GetStatusInfo();
    // With no request made yet, the step returns false and leaves the record without a goal.
    tActorCommand none;
    EXPECT_FALSE(mLogic.ExecuteQueuedAction(mNPC, &none));
    EXPECT_EQ(none.mType, GOAL_NONE);
    struct tCase {
        uint32_t mFlags;
        uint8_t mRestart, mUseHeading, mExactEnd, mClearRequest;
    };
    const tCase cases[] = {
        {1u << 1, 1, 0, 0, 0},
        {1u << 2, 0, 1, 0, 0},
        {1u << 4, 0, 0, 1, 0},
        {1u << 5, 0, 0, 0, 1},
        {(1u << 3) | (1u << 6) | (1u << 9), 0, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        // Only the address matters: the goal has to carry this same pointer, and the value behind
        // it is not checked.
        int32_t held = 0;
        // Bit 0 is added in each row, so the first row passes 3, and mEventByte is expected to be
        // 1 throughout. The position 4, 5, 6 is deliberately not zero, so the zero position
        // expected below shows that it is not copied into the goal.
        status.SetAnimRequest(300, mPlayer, &held, 5, 4.0f, 5.0f, 6.0f, 1.5f, c.mFlags | 1u);
        // The second state and value are not arguments of the call above, so they are written
        // after it. They come out as mEndState 301 and, turned into a float, mStartTime 12.0.
        status.mAnimRequest.mSecondState = 301;
        status.mAnimRequest.mSecondValue = 12;
        tActorCommand command;
        ASSERT_TRUE(mLogic.ExecuteQueuedAction(mNPC, &command)) << c.mFlags;
        const cScriptedGoal::tParams& script = command.mScripted;
        EXPECT_EQ(command.mType, GOAL_SCRIPT);
        EXPECT_EQ(script.mState, 300);
        EXPECT_EQ(script.mEndState, 301);
        EXPECT_EQ(script.mTargetActor.Get(), mPlayer);
        EXPECT_EQ(script.mHeldObject, &held);
        EXPECT_EQ(script.mWord, 5);
        EXPECT_EQ(script.mEventByte, 1);
        EXPECT_FLOAT_EQ(script.mHeading, 1.5f);
        EXPECT_FLOAT_EQ(script.mStartTime, 12.0f);
        EXPECT_EQ(script.mPosition, COORD3(0.0f, 0.0f, 0.0f)) << "the position stays as reset";
        EXPECT_EQ(script.mRestart, c.mRestart) << c.mFlags;
        EXPECT_EQ(script.mUseHeading, c.mUseHeading) << c.mFlags;
        EXPECT_EQ(script.mExactEnd, c.mExactEnd) << c.mFlags;
        EXPECT_EQ(script.mClearRequest, c.mClearRequest) << c.mFlags;
        // The actor's own copy fills a given record the same way.
        tActorCommand filled;
        mNPC->FillScriptCommand(&filled);
        EXPECT_EQ(filled.mType, GOAL_SCRIPT);
        EXPECT_EQ(filled.mScripted.mClearRequest, c.mClearRequest);
    }
    // A null record has to be accepted. There is no result to compare, so the check is that the
    // call returns.
    mNPC->FillScriptCommand(nullptr);
    status.ClearAnimRequest();
}

// In the prolog, only an actor without health gets a goal, GOAL_DEAD, and the forced exit stays.
// Outside it, a living actor in state 62 is ejected for the forced exits 1, 2 and 3, flying for 2
// and 3 but not for 1. State 380 writes nothing and keeps the forced exit, so a later call still
// finds it; state 173 or zero health writes nothing and sets it to 0.
TEST_F(AILogicSteps, LeavingAVehicleEjectsTheLivingAndTakesOutTheRest) {
    struct tCase {
        bool mProlog;
        float mHealth;
        int32_t mRide, mState;
        bool mResult;
        int32_t mType;
        bool mFly;
        int32_t mRideAfter;
    };
    const tCase cases[] = {
        {true, 0.0f, 2, 62, true, GOAL_DEAD, false, 2},      {true, 100.0f, 2, 62, false, GOAL_NONE, false, 2},
        {false, 100.0f, 0, 62, false, GOAL_NONE, false, 0},  {false, 100.0f, 2, 62, true, GOAL_EJECTED, true, 2},
        {false, 100.0f, 3, 62, true, GOAL_EJECTED, true, 3}, {false, 100.0f, 1, 62, true, GOAL_EJECTED, false, 1},
        {false, 100.0f, 2, 380, false, GOAL_NONE, false, 2}, {false, 100.0f, 2, 173, false, GOAL_NONE, false, 0},
        {false, 0.0f, 2, 62, false, GOAL_NONE, false, 0},
    };
    for (const tCase& c : cases) {
        // The setting is global and outlives the fixture's world, so it is put back to false after
        // the loop, or later tests would run with the last value.
        gConfig.enable_prolog_experience = c.mProlog;
        mNPC->GetStatusInfo().SetHealth(c.mHealth);
        mNPC->GetStatusInfo().mVehicleUse.mForcedExit = c.mRide;
        PutInState(*mNPC, c.mState);
        tActorCommand command;
        EXPECT_EQ(mLogic.CheckVehicleExit(mNPC, &command), c.mResult) << c.mRide << " in " << c.mState;
        EXPECT_EQ(command.mType, c.mType) << c.mRide << " in " << c.mState;
        // Compared in each row, so rows that write no ejection also expect the flag to be off.
        EXPECT_EQ(command.mEjected.mFly, c.mFly) << c.mRide << " in " << c.mState;
        EXPECT_EQ(mNPC->GetStatusInfo().mVehicleUse.mForcedExit, c.mRideAfter) << c.mRide << " in " << c.mState;
    }
    gConfig.enable_prolog_experience = false;
    mNPC->GetStatusInfo().mVehicleUse.mForcedExit = 0;
    // A rider sitting in its seat, getting in or riding, is not thrown out by its seat state.
    mNPC->GetStatusInfo().SetHealth(100.0f);
    // State 62 with health 100 is what got the actor ejected in the table. With the forced exit
    // now 0, only the seat state is left that could throw it out.
    PutInState(*mNPC, 62);
    for (int32_t seated : {1, 2}) {
        mNPC->GetController().mVehicleState = seated;
        tActorCommand command;
        EXPECT_FALSE(mLogic.CheckVehicleExit(mNPC, &command)) << seated;
        EXPECT_EQ(command.mType, GOAL_NONE) << seated;
    }
    mNPC->GetController().mVehicleState = 0;
}

// Kinds 11 and 14 return false and send nothing. Kind 2 returns true at both ages, but the clear
// is sent only when the hit is older than one second: at 1.5 it goes out, at exactly 1.0 it does
// not.
TEST_F(AILogicSteps, AHitWhileRidingGoesToTheVehicleOrIsClearedAfterASecond) {
    struct tCase {
        int32_t mKind;
        float mNow;
        bool mResult;
        bool mCleared;
    };
    const tCase cases[] = {
        {11, 5.0f, false, false},
        {14, 5.0f, false, false},
        {2, 1.5f, true, true},
        {2, 1.0f, true, false},
    };
    cHumanStatusInfo& status = mNPC->GetStatusInfo();
    for (const tCase& c : cases) {
        Sent().clear();
        // The hit is requested with the clock at 0 and checked with the clock at mNow, which makes
        // mNow the age of the hit.
        logictest::gNow = 0.0f;
        status.RequestReaction(c.mKind, 0.0f, 10.0f);
        logictest::gNow = c.mNow;
        // No record is passed, so in these rows the step must give its answer without writing a
        // goal.
        EXPECT_EQ(mLogic.CheckVehicleHit(mNPC, nullptr), c.mResult) << c.mKind << " at " << c.mNow;
        // Fatal on purpose: the lines below read the first entry, which exists only if the count
        // is right.
        ASSERT_EQ(Sent().size(), c.mCleared ? 1u : 0u) << c.mKind << " at " << c.mNow;
        if (c.mCleared) {
            EXPECT_EQ(Sent()[0].mType, BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT);
            EXPECT_EQ(Sent()[0].mActor, mNPC);
            EXPECT_EQ(Sent()[0].mFile, cAILogic::SOURCE_FILE);
            EXPECT_EQ(Sent()[0].mLine, cAILogic::LINE_VEHICLE_HIT_CLEAR);
        }
    }
}

// Only entry state 1 with a vehicle named boards. Boarding moves the state to 2, and the third row
// shows that 2 does not board again, so the goal is written once.
TEST_F(AILogicSteps, BoardingWritesTheVehicleGoalOnceTheEntryNamesAVehicle) {
    // The vehicle is only named here, never followed.
    alignas(16) static char vehicleStandIn[16];
    cVehicle* vehicle = reinterpret_cast<cVehicle*>(vehicleStandIn);
    struct tCase {
        int32_t mEntry;
        cVehicle* mVehicle;
        bool mBoards;
    };
    const tCase cases[] = {{1, vehicle, true}, {1, nullptr, false}, {2, vehicle, false}, {0, vehicle, false}};
    cHumanStatusInfo& status = mNPC->GetStatusInfo();
    for (const tCase& c : cases) {
        // Boarding changes the entry state, the timer and the queued request, so each row sets
        // them afresh.
        status.mVehicleEntryState = c.mEntry;
        status.mEntryVehicle = c.mVehicle;
        status.mVehicleEntryTimer = 3.0f;
        status.SetAnimRequest(300, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        tActorCommand command;
        EXPECT_EQ(mLogic.CheckVehicleEntry(mNPC, &command), c.mBoards) << c.mEntry;
        EXPECT_EQ(command.mType, c.mBoards ? GOAL_VEHICLE : GOAL_NONE) << c.mEntry;
        EXPECT_EQ(status.mVehicleEntryState, c.mBoards ? 2 : c.mEntry) << c.mEntry;
        // Boarding drops the queued script; a refused entry leaves it waiting.
        EXPECT_EQ(status.HasAnimRequest(), !c.mBoards) << c.mEntry;
        if (c.mBoards) {
            EXPECT_EQ(command.mVehicle.mVehicle, vehicle);
            EXPECT_TRUE(command.mVehicle.mForceEntry);
            EXPECT_FLOAT_EQ(status.mVehicleEntryTimer, 0.0f);
        }
    }
    status.mEntryVehicle = nullptr;
    status.mVehicleEntryState = 0;
    status.ClearAnimRequest();
}

}  // namespace
