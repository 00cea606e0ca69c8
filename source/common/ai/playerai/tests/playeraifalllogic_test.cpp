// The player's fall logic over a player actor at height 0: the three ledge steps as a table over filled
// ledge records, what the logic does around them (the jump press, the hold kinds, the freefall attack
// states), the air catch's probe window and the three air attacks with their damage.
#include "source/common/ai/playerai/playeraifalllogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr float PI = 3.14159265f;

// Makes Step callable from the tests and answers the logic's questions about input, skills, held
// props and melee moves from plain fields. A test sets up a frame by assigning those fields, then
// calls the real Execute or a single ledge step.
class cTestFall : public cPlayerAIFallLogic {
public:
    using cPlayerAIFallLogic::cPlayerAIFallLogic;
    using cPlayerAIFallLogic::Step;
    bool mJumping = false;
    bool mFell = false;
    bool mForbids = false;
    bool mMelee = false;
    std::set<int32_t> mPressed;
    float mHeld = 0.0f;
    float mPressTime = 0.0f;
    float mReleaseTime = 0.0f;
    std::set<std::string> mSkills{"skill_elbowdrop", "skill_dbldropkick", "skill_jumpkick"};
    // Ids passed to ClearActionTime, in call order and with repeats kept, so a test can check both
    // which presses were spent and in what sequence.
    std::vector<int32_t> mCleared;

    // Replaces the whole fall step and leaves the command alone, so with mFell true the frame is
    // kept without this step writing a goal.
    bool FallStep(cGameActor*, tActorCommand*) override { return mFell; }

protected:
    bool IsJumping(const cGameActor&) override { return mJumping; }
    bool IsAutomatedPlayerOn() const override { return false; }
    bool IsActionPressed(const cGameActor&, int32_t action) override { return mPressed.count(action) != 0; }
    float GetActionHeldTime(const cGameActor&, int32_t) override { return mHeld; }
    float GetActionPressTime(const cGameActor&, int32_t) override { return mPressTime; }
    float GetActionReleaseTime(const cGameActor&, int32_t) override { return mReleaseTime; }
    void ClearActionTime(const cGameActor&, int32_t action) override { mCleared.push_back(action); }
    bool HasSkill(const char* skill) override { return mSkills.count(skill) != 0; }
    bool HeldPropForbidsAirAttack(const cGameActor&) override { return mForbids; }
    bool HandleMeleeMove(cGameActor&, tActorCommand&) override { return mMelee; }
};

class FallLogic : public ::testing::Test {
protected:
    FallLogic() {
        mPlayer = mWorld.Scene().GetActorManager()->GetPlayer(0);
        mPlayer->ResetForPlayer(0);
        mPlayer->SetInactive(false);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        Status().SetHealth(100.0f);
        // The air attacks write their damage into this global, so its value is kept here and put
        // back by the destructor. Otherwise the 100 or 60 of one case would carry into tests that
        // run later in the same process.
        mSavedDamage = gUnarmedMoveDamage;
    }
    ~FallLogic() override { gUnarmedMoveDamage = mSavedDamage; }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    // A ledge straight ahead of an actor facing +z: the edge heading points back at the actor.
    void Ledge(float distance, float height, float highClearance, bool hang = false, float depth = 0.0f,
               float lowClearance = 1.0f) {
        tLedgeProbeRecord& ledge = Status().mLedgeProbe;
        // Assigning a fresh record first drops the fields of the previous case, so whatever this
        // helper does not set is at its default for each ledge.
        ledge = tLedgeProbeRecord{};
        ledge.mFound = ledge.mTopFace = true;
        ledge.mHang = hang;
        ledge.mDistance = distance;
        ledge.mEdgeHeight = height;
        ledge.mHighClearance = highClearance;
        ledge.mLowClearance = lowClearance;
        ledge.mEdgeHeading = PI;
        ledge.mDepth = depth;
        Status().mLedgeFound = true;
    }

    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cTestFall mLogic{&mWorld.Scene(), 6};
    float mSavedDamage = 0.0f;
};

enum eStep { FROM_FALL, CLIMB, HANG };

// Each case fills the record and the actor's state and asks one step: whether it takes the ledge and
// with which flag. States: 157 falls, 316 is the first jump, 891 is none.
TEST_F(FallLogic, LedgeStepsTakeOnlyLedgesInsideTheirWindows) {
    struct tCase {
        const char* mName;
        eStep mStep;
        int32_t mState;
        bool mJumping;
        bool mCarrying;
        bool mReduced;
        // The order here is distance, height, high clearance, depth, low clearance, with the hang
        // flag after them, while Ledge takes the hang flag before the depth. The call in the loop
        // reorders them.
        float mDistance, mHeight, mHigh, mDepth, mLow;
        bool mHangFlag;
        bool mTaken;
        // A refused ledge leaves the three outcomes false.
        bool mReach = false, mFallGrab = false, mHang = false;
    };
    // Several rows differ from a neighbour in one input, so the answer can be put down to it. At
    // distance 0.5 and height 1.0 a high clearance of 0.8 is taken and 0.7 refused, until mReduced
    // is set and 0.7 is taken too. A 1.9 climb passes from state 316 and fails with the same
    // numbers once mJumping is true.
    const tCase cases[] = {
        {"a falling actor grabs a ledge at hand height", FROM_FALL, 157, false, false, false, 0.5f, 1.0f, 0.8f, 0, 1,
         false, true, true, true, false},
        {"0.7 away is out of a fall's reach", FROM_FALL, 157, false, false, false, 0.7f, 1.0f, 0.8f, 0, 1, false,
         false},
        {"0.7 away is climbed from a jump state", CLIMB, 316, false, false, false, 0.7f, 1.6f, 0.8f, 0, 1, false, true,
         true, false, false},
        {"the climb needs a jump state", CLIMB, 891, false, false, false, 0.7f, 1.6f, 0.8f, 0, 1, false, false},
        {"a 1.9 climb is too high while jumping", CLIMB, 316, true, false, false, 0.5f, 1.9f, 0.8f, 0, 1, false, false},
        {"a 1.9 climb without the jump", CLIMB, 316, false, false, false, 0.5f, 1.9f, 0.8f, 0, 1, false, true, true,
         false, false},
        {"a 1.3 grab is too high while jumping", FROM_FALL, 157, true, false, false, 0.5f, 1.3f, 0.8f, 0, 1, false,
         false},
        {"below 0.35 is no grab", FROM_FALL, 157, false, false, false, 0.5f, 0.3f, 0.8f, 0, 1, false, false},
        {"a clearance of 0.7 is too low", FROM_FALL, 157, false, false, false, 0.5f, 1.0f, 0.7f, 0, 1, false, false},
        {"the reduced clearance takes 0.7", FROM_FALL, 157, false, false, true, 0.5f, 1.0f, 0.7f, 0, 1, false, true,
         true, true, false},
        {"not falling, not jumping: no grab", FROM_FALL, 891, false, false, false, 0.5f, 1.0f, 0.8f, 0, 1, false,
         false},
        {"a hang at 0.95", HANG, 157, false, false, false, 0.5f, 0.95f, 1.0f, 0, 1, true, true, false, false, true},
        {"a depth of 0.2 lifts 0.95 to 1.05, out of the window", HANG, 157, false, false, false, 0.5f, 0.95f, 1.0f,
         0.2f, 1, true, false},
        {"the hang needs the record's hang flag", HANG, 157, false, false, false, 0.5f, 0.95f, 1.0f, 0, 1, false,
         false},
        {"the hang's high clearance above 1.1", HANG, 157, false, false, false, 0.5f, 0.95f, 1.2f, 0, 1, true, false},
        {"carrying, the low clearance has no low bound", HANG, 157, false, true, false, 0.5f, 0.95f, 2.0f, 0, 0.2f,
         true, true, false, false, true},
        {"carrying, a low clearance above 1.1", HANG, 157, false, true, false, 0.5f, 0.95f, 1.0f, 0, 1.2f, true, false},
    };
    for (const tCase& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        Ledge(c.mDistance, c.mHeight, c.mHigh, c.mHangFlag, c.mDepth, c.mLow);
        mLogic.mJumping = c.mJumping;
        Status().mCarrying = c.mCarrying;
        Status().mReducedLedgeClearance = c.mReduced;
        tActorCommand command;
        const bool taken = c.mStep == FROM_FALL ? mLogic.TryLedgeGrabFromFall(mPlayer, &command)
                           : c.mStep == CLIMB   ? mLogic.TryLedgeClimbUp(mPlayer, &command)
                                                : mLogic.TryLedgeHang(mPlayer, &command);
        ASSERT_EQ(taken, c.mTaken) << c.mName;
        if (!taken) {
            EXPECT_EQ(command.mType, GOAL_NONE) << c.mName;
            continue;
        }
        EXPECT_EQ(command.mType, GOAL_FALL) << c.mName;
        EXPECT_FALSE(command.mFall.mLanded) << c.mName;
        // The three bytes tell the steps apart: a fall grab sets mStop and mThirdByte, a climb
        // sets mStop alone, and a hang sets mUpright alone.
        EXPECT_EQ(command.mFall.mStop, c.mReach) << c.mName;
        EXPECT_EQ(command.mFall.mThirdByte, c.mFallGrab) << c.mName;
        EXPECT_EQ(command.mFall.mUpright, c.mHang) << c.mName;
    }
}

// The hang point of each step for a ledge ahead of an actor facing +z: the hang heading faces the wall
// (edge heading pi + pi wraps to 0), the offset runs ahead by reach - distance, the fall grab 0.12 to
// the side, each at its own height.
TEST_F(FallLogic, LedgeStepsPlaceTheHangFromTheRecord) {
    struct tCase {
        eStep mStep;
        int32_t mState;
        float mDistance, mHeight, mDepth;
        COORD3 mOffset;
    };
    // Expected offsets are written as limit minus measured value, so the source of each number
    // stays visible. In the first row the height gives 1.0 - 1.2 = -0.2 and the distance 0.5 - 0.3
    // = 0.2. In the first hang row half the depth is added to the edge, 0.7 + 0.1 = 0.8, and the
    // offset goes down by that height.
    const tCase cases[] = {
        {FROM_FALL, 157, 0.3f, 1.2f, 0.0f, {-0.12f, 1.0f - 1.2f, 0.5f - 0.3f}},
        {FROM_FALL, 158, 0.1f, 1.2f, 0.0f, {-0.12f, 1.0f - 1.2f, 0.3f - 0.1f}},  // 158 to 161 reach 0.3
        {CLIMB, 316, 0.2f, 1.7f, 0.0f, {0.0f, 1.5f - 1.7f, 0.5f - 0.2f}},
        {HANG, 157, 0.4f, 0.7f, 0.2f, {0.0f, -0.8f, 0.6f - 0.4f}},   // the depth lifts the edge to 0.8
        {HANG, 158, 0.1f, 0.3f, 0.0f, {0.0f, -0.3f, 0.25f - 0.1f}},  // the window starts at 0.25 there
    };
    for (const tCase& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        Ledge(c.mDistance, c.mHeight, 1.0f, true, c.mDepth);
        Status().ClearAnimRequest();
        // A request is planted so that the check at the end of the loop has something to see
        // cleared. With no request pending it would pass whatever the step did.
        Status().SetAnimRequest(300, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
        tActorCommand command;
        const bool taken = c.mStep == FROM_FALL ? mLogic.TryLedgeGrabFromFall(mPlayer, &command)
                           : c.mStep == CLIMB   ? mLogic.TryLedgeClimbUp(mPlayer, &command)
                                                : mLogic.TryLedgeHang(mPlayer, &command);
        ASSERT_TRUE(taken) << c.mStep << " " << c.mState;
        EXPECT_NEAR(Status().mHangHeading, 0.0f, 1e-5f);
        EXPECT_NEAR(Status().mHangOffset.x, c.mOffset.x, 1e-5f) << c.mStep << " " << c.mState;
        EXPECT_NEAR(Status().mHangOffset.y, c.mOffset.y, 1e-5f) << c.mStep << " " << c.mState;
        EXPECT_NEAR(Status().mHangOffset.z, c.mOffset.z, 1e-5f) << c.mStep << " " << c.mState;
        EXPECT_FALSE(Status().HasAnimRequest()) << "the pending request is cleared";
    }
    // A turned ledge turns the hang with it: edge heading pi/2 hangs facing -pi/2, ahead along -x.
    PutInAnimState(mPlayer, 157);
    Ledge(0.3f, 1.2f, 1.0f);
    // Set after Ledge, which writes PI into this field. The hang heading becomes pi/2 + pi =
    // 3pi/2, wrapped to -pi/2.
    Status().mLedgeProbe.mEdgeHeading = 0.5f * PI;
    tActorCommand command;
    ASSERT_TRUE(mLogic.TryLedgeGrabFromFall(mPlayer, &command));
    EXPECT_NEAR(Status().mHangHeading, -0.5f * PI, 1e-5f);
    // Turned by -pi/2, the 0.5 - 0.3 = 0.2 ahead moves from +z to -x, and the 0.12 to the side
    // moves from -x to -z.
    EXPECT_NEAR(Status().mHangOffset.x, -0.2f, 1e-5f);
    EXPECT_NEAR(Status().mHangOffset.z, -0.12f, 1e-5f);
}

TEST_F(FallLogic, SharedRefusalsKeepEveryStepOff) {
    // One refusal per pass: 0 is the control flag, 1 the animation state, 2 the ledge grab switch.
    // The ledge itself lies inside the windows of the grab and the hang, so a refusal of those two
    // is down to the condition under test.
    for (int32_t refusal = 0; refusal < 3; ++refusal) {
        PutInAnimState(mPlayer, 157);
        Ledge(0.5f, 0.95f, 1.0f, true);
        // Assigned from a comparison, so the next pass switches the previous refusal off again.
        // mLedgeGrabOff works the same way, and the state is put back to 157 at the top of the
        // loop.
        mPlayer->mNotLocallyControlled = refusal == 0;
        if (refusal == 1) PutInAnimState(mPlayer, 725);  // a special-input state
        Status().mLedgeGrabOff = refusal == 2;
        tActorCommand command;
        EXPECT_FALSE(mLogic.TryLedgeGrabFromFall(mPlayer, &command)) << refusal;
        EXPECT_FALSE(mLogic.TryLedgeHang(mPlayer, &command)) << refusal;
        if (refusal != 2) { EXPECT_FALSE(mLogic.TryLedgeClimbUp(mPlayer, &command)) << refusal; }
    }
    mPlayer->mNotLocallyControlled = false;
}

TEST_F(FallLogic, ExecuteGrabsFirstCancelsTheJumpAndKeepsTheFreefallAttackStates) {
    PutInAnimState(mPlayer, 157);
    Ledge(0.5f, 1.0f, 0.8f);
    tActorCommand command;
    // Starts at 0 so that the 1 expected below must come from Execute.
    command.mPermission = 0;
    ASSERT_TRUE(mLogic.Execute(mPlayer, &command));
    EXPECT_EQ(command.mType, GOAL_FALL);
    EXPECT_TRUE(command.mFall.mThirdByte);
    EXPECT_EQ(command.mPermission, 1);
    EXPECT_EQ(mLogic.mCleared, std::vector<int32_t>{0}) << "the buffered jump is spent";

    // Hold kinds 2, 7, 9, 11, 14 and 15 with the hold byte keep the logic out; kind 3 does not.
    for (int32_t kind : {2, 7, 9, 11, 14, 15, 3}) {
        Status().mHoldByte = true;
        Status().mHoldKind = kind;
        tActorCommand held;
        // Kind 3 is the control: with the same hold byte, state and ledge it still grabs, so the
        // refusals come from the kind and not from holding as such.
        EXPECT_EQ(mLogic.Execute(mPlayer, &held), kind == 3) << kind;
    }
    Status().mHoldByte = false;
    // A requested skill move leaves the ledge alone: nothing else takes the frame in 157.
    Status().mRequestedMoveId = 5;
    tActorCommand skill;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &skill));
    // Back to the no-move value, so that the refusal in 686 can't come from the requested move.
    // The ledge is still the one grabbed at the start.
    Status().mRequestedMoveId = cHumanStatusInfo::NO_SKILL_MOVE;
    PutInAnimState(mPlayer, 686);
    tActorCommand blocked;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &blocked));

    // No ledge: in 158 and 160 the logic keeps the frame with the continue flag; elsewhere it declines.
    Status().mLedgeProbe = tLedgeProbeRecord{};
    for (int32_t state : {158, 160, 157}) {
        PutInAnimState(mPlayer, state);
        tActorCommand air;
        const bool took = mLogic.Execute(mPlayer, &air);
        EXPECT_EQ(took, state != 157) << state;
        // mLanded is the mark of this path: the ledge steps take the frame with it false, while
        // here it is true.
        if (took) { EXPECT_TRUE(air.mFall.mLanded) << state; }
    }
}

TEST_F(FallLogic, TheAirCatchNeedsTheProbeWindowInTheRunningJump) {
    struct tCase {
        float mS, mA, mB, mC;
        bool mCaught;
    };
    // A catch takes s above 0.95, b - a above 0.45 and b - c above -0.1. The three refused rows
    // each sit on one limit while the other two conditions hold, so the comparisons are strict.
    const tCase cases[] = {
        {0.96f, 0.0f, 0.5f, 0.55f, true},   // b - c = -0.05
        {0.95f, 0.0f, 0.5f, 0.5f, false},   // s not above 0.95
        {0.96f, 0.05f, 0.5f, 0.5f, false},  // b - a = 0.45, not above
        {0.96f, 0.0f, 0.5f, 0.6f, false},   // b - c = -0.1, not above
    };
    for (const tCase& c : cases) {
        PutInAnimState(mPlayer, 640);
        Status().mProbeStrength = c.mS;
        Status().mProbeHeights[0] = c.mA;
        Status().mProbeHeights[1] = c.mB;
        Status().mProbeHeights[2] = c.mC;
        Status().mAirAttackAllowed = true;
        Status().mCatch[0] = Status().mCatch[1] = false;
        tActorCommand command;
        ASSERT_EQ(mLogic.HandleAirCatch(*mPlayer, command), c.mCaught) << c.mS << " " << c.mA << " " << c.mC;
        EXPECT_EQ(Status().mCatch[0], c.mCaught);
        EXPECT_EQ(Status().mAirAttackAllowed, !c.mCaught);
    }
    // Outside 640 the probe is not read; the air-move byte catches anywhere and sets only the second
    // catch byte, with its companion.
    PutInAnimState(mPlayer, 157);
    Status().mCatch[0] = Status().mCatch[1] = false;
    tActorCommand command;
    EXPECT_FALSE(mLogic.HandleAirCatch(*mPlayer, command));
    // The probe values are still those of the last refused row, so the catch that follows comes
    // from the air-move byte.
    Status().mAirMove = Status().mAirMoveCompanion = true;
    EXPECT_TRUE(mLogic.HandleAirCatch(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_FALL);
    EXPECT_FALSE(Status().mCatch[0]);
    EXPECT_TRUE(Status().mCatch[1]);
}

TEST_F(FallLogic, AirAttacksNeedTheFallStepTheWindowAndTheirSkill) {
    // The open window is an event in slot 0 together with a count of 1. The count decides how many
    // slots are in use, which is why zeroing it further down closes the window with the event
    // still in place.
    mPlayer->mActiveAnimEvents[0] = cPlayerAIFallLogic::EVENT_AIR_ATTACK_WINDOW;
    mPlayer->mActiveAnimEventCount = 1;
    struct tCase {
        const char* mName;
        std::set<int32_t> mPressed;
        float mHeld;
        float mPressTime, mReleaseTime;
        std::set<std::string> mSkills;
        int32_t mKind;  // -1: none
        float mDamage;
    };
    const std::set<std::string> all{"skill_elbowdrop", "skill_dbldropkick", "skill_jumpkick"};
    // The tap is judged by release minus press: 1.5 - 1.0 = 0.5 s counts, 1.8 - 1.0 = 0.8 s does
    // not. The known skills also decide which input gives the jump kick: the tap on 76 in the row
    // with the dropkick learned, the press of 84 in the row without it.
    const tCase cases[] = {
        {"elbow drop", {70, 80}, 0.0f, 0, 0, all, 1, 100.0f},
        {"elbow drop unlearned", {70, 80}, 0.0f, 0, 0, {"skill_jumpkick"}, -1, 20.0f},
        {"double dropkick held 0.3 s", {72}, 0.3f, 0, 0, all, 2, 100.0f},
        {"held 0.5 s is too long", {72}, 0.5f, 0, 0, all, -1, 20.0f},
        {"jump kick tapped with the dropkick learned", {76}, 0.0f, 1.0f, 1.5f, all, 0, 60.0f},
        {"a tap released after 0.8 s", {76}, 0.0f, 1.0f, 1.8f, all, -1, 20.0f},
        {"jump kick on the windowed press without the dropkick", {84}, 0.0f, 0, 0, {"skill_jumpkick"}, 0, 60.0f},
    };
    for (const tCase& c : cases) {
        gUnarmedMoveDamage = 20.0f;
        // With no ledge set up, Execute declines in 157 unless the fall step takes the frame, so
        // each row turns that step on.
        mLogic.mFell = true;
        mLogic.mPressed = c.mPressed;
        mLogic.mHeld = c.mHeld;
        mLogic.mPressTime = c.mPressTime;
        mLogic.mReleaseTime = c.mReleaseTime;
        mLogic.mSkills = c.mSkills;
        mLogic.mCleared.clear();
        PutInAnimState(mPlayer, 157);
        Status().mAirAttackAllowed = true;
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mPlayer, &command)) << c.mName << ": the fall step keeps the frame";
        // The goal type is checked before the kind, because the jump kick is kind 0 and a kind of
        // 0 alone would not prove that an attack started.
        EXPECT_EQ(command.mType == GOAL_FALL ? command.mFall.mFallKind : -1, c.mKind == -1 ? -1 : c.mKind) << c.mName;
        EXPECT_FLOAT_EQ(gUnarmedMoveDamage, c.mDamage) << c.mName;
        // Both buffered presses are spent, 59 before 60, also in the rows where no attack starts.
        EXPECT_EQ(mLogic.mCleared, (std::vector<int32_t>{59, 60})) << c.mName;
    }
    // Without the window event no attack starts; a prop that forbids air attacks stops before the
    // buffered presses are spent.
    mLogic.mSkills = all;
    mLogic.mPressed = {70, 80};
    mPlayer->mActiveAnimEventCount = 0;
    tActorCommand none;
    EXPECT_FALSE(mLogic.HandleAirAttack(*mPlayer, none));
    mPlayer->mActiveAnimEventCount = 1;
    cDynamicProp* prop = testsupport::MakeNamedProp(*mWorld.Scene().GetAIManager()->GetEnvironmentManager(), "Pan",
                                                    COORD3(0.0f, 0.0f, 0.0f));
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    mLogic.mForbids = true;
    mLogic.mCleared.clear();
    EXPECT_FALSE(mLogic.HandleAirAttack(*mPlayer, none));
    EXPECT_TRUE(mLogic.mCleared.empty());
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    mPlayer->mActiveAnimEventCount = 0;
}

}  // namespace
