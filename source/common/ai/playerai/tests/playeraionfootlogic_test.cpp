// The on-foot logic over a player actor whose state sets answer from the state a case puts it in: the
// chain's order as (pressed actions, current state, expected command) cases, the permission byte, the
// turn limit's table, and the zombie-near scan over an updating list the test fills.
#include "source/common/ai/playerai/playeraionfootlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
constexpr float PI = 3.14159265f;

std::vector<std::pair<int32_t, int32_t>> gSent;  // (event type, line)

void RecordSend(const cGameActor&, cBroadcastEvent& event, const char*, int32_t line) {
    gSent.emplace_back(event.mBroadcastType, line);
}

// The logic with the world in the test's hands: pressed and held actions, the two targets, the clock,
// the weapon mode flag and the zombie list.
class cTestOnFoot : public cPlayerAIOnFootLogic {
public:
    using cPlayerAIOnFootLogic::cPlayerAIOnFootLogic;
    std::set<int32_t> mPressed;
    std::set<int32_t> mHeld;
    std::vector<int32_t> mCleared;
    bool mHasTargetB = false;
    COORD3 mTargetB{0.0f, 0.0f, 1.0f};
    float mWeightB = 1.0f;
    float mNow = 10.0f;
    float mDt = 1.0f / 30.0f;
    bool mWeaponMode = false;
    cZombieManager mZombies;

protected:
    bool IsActionPressed(const cGameActor&, int32_t action, bool consume) override {
        const bool pressed = mPressed.count(action) != 0;
        if (pressed && consume) mPressed.erase(action);
        return pressed;
    }
    bool IsActionHeld(const cGameActor&, int32_t action) override { return mHeld.count(action) != 0; }
    bool GetTargetA(const cGameActor&, COORD3&, float&) override { return false; }
    bool GetTargetB(const cGameActor&, COORD3& offset, float& weight) override {
        if (!mHasTargetB) return false;
        offset = mTargetB;
        weight = mWeightB;
        return true;
    }
    float GetSlotValueA(const cGameActor&) override { return 0.0f; }
    void ClearActionTime(const cGameActor&, int32_t action) override { mCleared.push_back(action); }
    float Now() const override { return mNow; }
    float FrameStep() const override { return mDt; }
    bool IsWeaponModeSet() const override { return mWeaponMode; }
    bool IsWeaponAimActive() const override { return false; }
    const cZombieManager* Zombies() const override { return &mZombies; }
};

class OnFootLogic : public ::testing::Test {
protected:
    OnFootLogic() {
        mPlayer = mWorld.Scene().GetActorManager()->GetPlayer(0);
        mPlayer->ResetForPlayer(0);
        mPlayer->SetInactive(false);
        Status().SetHealth(100.0f);
        mLogic.Reset();
        mLogic.SetSender(RecordSend);
        gSent.clear();
    }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    void Facial(int32_t state) { mPlayer->GetAnimController(cGameActor::FACIAL_ANIM_CONTROLLER)->mCurrentState = state; }
    tActorCommand Run() {
        tActorCommand command;
        EXPECT_TRUE(mLogic.Execute(mPlayer, &command));
        return command;
    }

    cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cTestOnFoot mLogic{&mWorld.Scene(), 7};
};

// Each case: what is pressed or held, the state and what the memory and status hold; the row that
// takes the frame and the command it writes.
TEST_F(OnFootLogic, TheChainTakesTheFirstRowThatAnswers) {
    struct tCase {
        const char* mName;
        std::set<int32_t> mPressed;
        std::set<int32_t> mHeld;
        int32_t mState;
        float mHealth;
        bool mDowned;
        bool mGrappleRelease;
        int32_t mTurnValue;
        bool mTargetB;
        bool mWeaponMode;
        int32_t mExpectedRow;
        int32_t mExpectedGoal;
    };
    const tCase cases[] = {
        {"nothing pressed stands", {}, {}, 891, 100.0f, false, false, 0, false, false, 34, GOAL_IDLE},
        {"dead whatever is pressed", {28, 0, 14}, {79}, 891, 0.0f, false, false, 0, true, false, 7, GOAL_DEAD},
        {"downed call", {80}, {}, 891, 0.0f, true, false, 0, false, false, 6, GOAL_DEAD},
        {"downed without a call", {}, {}, 891, 0.0f, true, false, 0, false, false, 7, GOAL_DEAD},
        {"grapple release before death", {}, {}, 891, 0.0f, false, true, 0, false, false, 2, GOAL_IDLE},
        {"grapple release refused in 881", {}, {}, 881, 100.0f, false, true, 0, false, false, 34, GOAL_IDLE},
        {"struggle in a grapple", {}, {81}, 305, 100.0f, false, false, 0, true, false, 9, GOAL_IDLE},
        {"struggle needs a grapple state", {}, {81}, 891, 100.0f, false, false, 0, false, false, 34, GOAL_IDLE},
        {"turn value before the dodge", {28}, {}, 891, 100.0f, false, false, 3, false, false, 10, GOAL_HOLDZOMBIE},
        {"dodge before walking", {28}, {}, 891, 100.0f, false, false, 0, true, false, 23, GOAL_DODGE},
        {"dodge refused in weapon mode", {28}, {}, 891, 100.0f, false, false, 0, false, true, 34, GOAL_IDLE},
        {"walking", {}, {}, 891, 100.0f, false, false, 0, true, false, 32, GOAL_RUN},
        {"no walking in weapon mode", {}, {}, 891, 100.0f, false, false, 0, true, true, 34, GOAL_IDLE},
    };
    for (const tCase& c : cases) {
        mLogic.Reset();
        mLogic.mPressed = c.mPressed;
        mLogic.mHeld = c.mHeld;
        mLogic.mHasTargetB = c.mTargetB;
        mLogic.mWeaponMode = c.mWeaponMode;
        PutInAnimState(mPlayer, c.mState);
        Status().SetHealth(c.mHealth);
        Status().mDowned = c.mDowned;
        mLogic.Memory(*mPlayer).mGrappleReleaseRequest = c.mGrappleRelease;
        mLogic.Memory(*mPlayer).mTurnValue = c.mTurnValue;
        const tActorCommand command = Run();
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer), c.mExpectedRow) << c.mName;
        EXPECT_EQ(command.mType, c.mExpectedGoal) << c.mName;
        EXPECT_FALSE(mLogic.Memory(*mPlayer).mGrappleReleaseRequest) << c.mName << ": the request is used up";
    }
}

TEST_F(OnFootLogic, TheStandCopiesTheHoldByteAndTheDownedCallIsBroadcast) {
    mLogic.Memory(*mPlayer).mHold = true;
    PutInAnimState(mPlayer, 298);  // outside the idle set, so the chain runs
    tActorCommand command = Run();
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 34);
    EXPECT_TRUE(command.mIdle.mKneel);
    // With the hold byte in an idle state the chain is skipped.
    PutInAnimState(mPlayer, 891);
    mLogic.mPressed = {28};
    command = Run();
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 0);
    EXPECT_EQ(command.mType, GOAL_IDLE);

    // Every struggle press while downed raises the call, one press a frame.
    mLogic.Memory(*mPlayer).mHold = false;
    Status().SetHealth(0.0f);
    Status().mDowned = true;
    mLogic.mPressed = {79, 82};
    Run();
    Run();
    Run();
    ASSERT_EQ(gSent.size(), 2u);
    for (const auto& sent : gSent) {
        EXPECT_EQ(sent.first, cAudioOnVardoBroadcastEvent::TYPE);
        EXPECT_EQ(sent.second, cPlayerAIOnFootLogic::LINE_DOWNED_CALL);
    }
}

TEST_F(OnFootLogic, TheDodgeHeadingFollowsTheStance) {
    mPlayer->SetHeading(0.5f);
    const struct {
        int32_t mState;
        float mOffset;
    } cases[] = {{754, 0.75f * PI}, {762, 0.75f * PI}, {756, 0.25f * PI}, {765, -0.25f * PI}, {758, PI},
                 {768, 0.5f * PI},  {761, -0.5f * PI}, {755, -0.75f * PI}, {759, -0.75f * PI}};
    for (const auto& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        mLogic.mPressed = {28};
        const tActorCommand command = Run();
        ASSERT_EQ(command.mType, GOAL_DODGE) << c.mState;
        EXPECT_NEAR(WrapTurnAngle(command.mDodge.mHeading - (0.5f + c.mOffset)), 0.0f, 1e-5f) << c.mState;
        EXPECT_EQ(mLogic.Memory(*mPlayer).mSpecialMoveId, 28);
    }
    // Outside the stances the dodge goes where the stick points.
    PutInAnimState(mPlayer, 891);
    mLogic.mPressed = {28};
    mLogic.mHasTargetB = true;
    mLogic.mTargetB = COORD3{1.0f, 0.0f, 0.0f};
    EXPECT_NEAR(Run().mDodge.mHeading, 0.5f * PI, 1e-5f);
    // In weapon mode the press is dropped.
    mLogic.mWeaponMode = true;
    mLogic.mPressed = {28};
    Run();
    EXPECT_EQ(mLogic.mCleared, std::vector<int32_t>{28});
}

TEST_F(OnFootLogic, ThePermissionByteFallsForTheFacialAndZombieReactions) {
    const struct {
        int32_t mFacial;
        int32_t mState;
        uint8_t mExpected;
    } cases[] = {{891, 891, 1}, {858, 754, 0}, {861, 769, 0}, {858, 891, 1}, {856, 891, 0},
                 {859, 891, 0}, {860, 891, 0}, {857, 891, 0}};
    for (const auto& c : cases) {
        Facial(c.mFacial);
        PutInAnimState(mPlayer, c.mState);
        EXPECT_EQ(Run().mPermission, c.mExpected) << c.mFacial << " " << c.mState;
    }
}

// The turn limit: its table, and the states that apply it.
TEST(OnFootTurnRate, TheLimitFollowsTheAlgorithm) {
    const float dt = 1.0f / 30.0f;
    const struct {
        const char* mName;
        float mDesired;
        float mScale;
        float mDt;
        bool mLimited;
        bool mCarrying;
        float mExpected;
    } cases[] = {
        {"1 rad at the cap", 1.0f, 1.0f, dt, true, false, 0.3316126f},
        {"0.5 rad below the cap", 0.5f, 1.0f, dt, true, false, 0.1192728f},
        {"turning left", -1.0f, 1.0f, dt, true, false, -0.3316126f},
        {"well past the cap", 3.0f, 1.0f, dt, true, false, 0.3316126f},
        {"half the scale", 1.0f, 0.5f, dt, true, false, 0.1658063f},
        {"within the limit", 0.01f, 1.0f, dt, true, false, 0.01f},
        {"no frame time", 1.0f, 1.0f, 0.0f, true, false, 1.0f},
        {"unlimited", 2.0f, 1.0f, dt, false, false, 2.0f},
        {"unlimited while carrying keeps the heading", 2.0f, 1.0f, dt, false, true, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LimitPlayerTurn(0.0f, c.mDesired, c.mScale, c.mDt, c.mLimited, c.mCarrying), c.mExpected, 2e-6f)
            << c.mName;
    // The error is wrapped: from 3 to -3 is a short turn upwards through pi, limited like any other.
    const float wrapped = LimitPlayerTurn(3.0f, -3.0f, 1.0f, dt, true, false);
    EXPECT_GT(wrapped, 3.0f);
    EXPECT_LT(wrapped, 3.0f + (2.0f * PI - 6.0f));
}

TEST_F(OnFootLogic, TheTurnLimitAppliesInTheTurnLimitedStates) {
    const struct {
        int32_t mState;
        bool mLimited;
    } cases[] = {{298, true}, {636, true}, {871, true}, {878, true}, {305, true}, {891, false}, {62, false}};
    for (const auto& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        const float heading = mLogic.PlayerTurnRate(*mPlayer, mPlayer->GetHeading() + 1.0f, 1.0f);
        EXPECT_NEAR(heading - mPlayer->GetHeading(), c.mLimited ? 0.3316126f : 1.0f, 1e-5f) << c.mState;
    }
    // Walking: a stick behind the actor with scale 1 turns on the spot with the raw offset; a stick
    // to the side is limited in a limited state.
    mLogic.mHasTargetB = true;
    mLogic.mTargetB = COORD3{0.0f, 0.0f, -1.0f};
    PutInAnimState(mPlayer, 298);
    tActorCommand command = Run();
    ASSERT_EQ(command.mType, GOAL_RUN);
    EXPECT_FLOAT_EQ(command.mRun.mDirection.z, -1.0f);
    mLogic.mTargetB = COORD3{1.0f, 0.0f, 0.0f};
    command = Run();
    EXPECT_NEAR(std::atan2(command.mRun.mDirection.x, command.mRun.mDirection.z), mPlayer->GetHeading() + 0.3316126f,
                1e-4f);
    EXPECT_NEAR(command.mRun.mHeading, 0.5f * PI, 1e-5f) << "the command keeps the desired heading";
}

// The scan: radius, height band, in front, the near time and the ignored kinds.
TEST_F(OnFootLogic, TheZombieScanPicksByItsRules) {
    mPlayer->SetHeading(0.0f);
    testsupport::cLoneZombie ahead, behind, high, far, looter, ungrabbable, dead;
    ahead.StorePosition(COORD3(0.2f, 0.0f, 0.5f));
    behind.StorePosition(COORD3(0.0f, 0.0f, -0.5f));
    high.StorePosition(COORD3(0.0f, 1.2f, 0.5f));
    far.StorePosition(COORD3(0.0f, 0.0f, 0.9f));
    looter.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    looter.mBodyType = 22;
    ungrabbable.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    ungrabbable.mCanBeGrabbed = false;
    dead.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    dead.mHealth = 0.0f;
    for (cZombieInfo* z : {&behind, &high, &far, &looter, &ungrabbable, &dead}) mLogic.mZombies.AddUpdatingZombie(z);
    tOnFootPlayerMemory& memory = mLogic.Memory(*mPlayer);
    memory.mNearTime = 1.0f;
    EXPECT_FALSE(mLogic.ScanZombiesAhead(*mPlayer, false)) << "none of these counts";
    mLogic.mZombies.AddUpdatingZombie(&ahead);
    // Below 0.4 s of near time the scan waits.
    memory.mNearTime = 0.0f;
    EXPECT_FALSE(mLogic.ScanZombiesAhead(*mPlayer, false));
    EXPECT_NEAR(memory.mNearTime, 1.0f / 30.0f, 1e-6f);
    memory.mNearTime = 0.5f;
    EXPECT_TRUE(mLogic.ScanZombiesAhead(*mPlayer, false));
    EXPECT_FLOAT_EQ(memory.mLastSeenTime, 10.0f);
    EXPECT_TRUE(memory.mSideFlags[0] != memory.mSideFlags[1]) << "one side";
    // 0.9 ahead is outside 0.85, inside the 1.3 of a player leading a survivor.
    mLogic.mZombies.ClearUpdatingZombies();
    mLogic.mZombies.AddUpdatingZombie(&far);
    EXPECT_FALSE(mLogic.ScanZombiesAhead(*mPlayer, false));
    Status().mCarriedActor = tActorHandle::Of(mPlayer);
    EXPECT_TRUE(mLogic.ScanZombiesAhead(*mPlayer, false));
    Status().mCarriedActor.Clear();

    // The reaction: in state 298 a zombie ahead writes the zombie-near command and holds the permission.
    mLogic.mZombies.ClearUpdatingZombies();
    mLogic.mZombies.AddUpdatingZombie(&ahead);
    PutInAnimState(mPlayer, 298);
    tActorCommand command = Run();
    EXPECT_EQ(command.mUpperBodyType, GOAL_UB_ATTACK);
    EXPECT_EQ(command.mPermission, 0);
    PutInAnimState(mPlayer, 891);
    command = Run();
    EXPECT_EQ(command.mUpperBodyType, GOAL_NONE);
    EXPECT_EQ(command.mPermission, 1);
}

}  // namespace
