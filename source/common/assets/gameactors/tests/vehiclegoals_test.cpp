// The vehicle, ride and boss goals: the bike and seat rules by what the vehicle answers, the pushable's
// filter word, the rollable's states and heading ease, the cannon seat, the plant pike and the one-shot
// boss goal.
#include <gtest/gtest.h>

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/goals/vehiclegoals.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t UPPER = cGameActor::UPPER_BODY_ANIM_CONTROLLER;

// The base depends on the template argument, so its members have to be reached through this-> and
// its constructors brought in by the using line.
template <class tBase>
class tRecorder : public tMainStateRecorder<tBase> {
public:
    using tMainStateRecorder<tBase>::tMainStateRecorder;
    // A forced state is reported ahead of a requested one, and -1 means that neither was played.
    // The result does not tell which of the two it was, so the tests check mForced separately.
    int32_t Played() const { return this->mForced != -1 ? this->mForced : this->mRequested; }
};

// What the vehicle answers, set by each case.
struct tVehicleAnswers {
    // The table rows fill these by designated initialisers, which must follow the order of
    // declaration. A field that a row leaves out keeps the default given here.
    int32_t mDriveMode = 0;
    bool mReversing = false;
    bool mMoving = false;
    bool mStopped = false;
    float mSpeed = 0.0f;
    int32_t mKind = 0;
    bool mLeaning = false;
    bool mBikeCheck = false;
    // The defaults describe an upright vehicle, so a row tilts it by setting just mUp or mSide.
    float mUp = 1.0f;
    float mSide = 0.0f;
    uint32_t mName = 0;
};
// The replacement queries are plain functions that cannot capture anything, so their answers have
// to live at namespace scope.
tVehicleAnswers gAnswers;
// Points at one of the fixture's actors and owns nothing. The bike test sets it again for each
// row.
const cGameActor* gDriver = nullptr;

// Counts the calls to UpdateCollisionFilter and does nothing else in them, which lets a test tell
// a refilter from a mask that was merely left as it was.
class cFilterProxy : public cActorProxyObject {
public:
    cFilterProxy() : cActorProxyObject(0, 0, 0) {}
    void UpdateCollisionFilter(bool) override { ++mRefilters; }
    int32_t mRefilters = 0;
};

// The vehicle queries are static function pointers shared by the whole program, so SetUp saves
// them and swaps in ones that read gAnswers, and TearDown puts all twelve back for whatever test
// runs next.
class VehicleGoals : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is matched to tSaved by position. Several entries have the same signature, so
        // two of them in the wrong order would still compile and would be restored to the wrong
        // query. The saving must also come before the first replacement below.
        mSaved = {tVehicleQueries::sDriveMode, tVehicleQueries::sReversing, tVehicleQueries::sReversingInput,
                  tVehicleQueries::sMoving,    tVehicleQueries::sStopped,   tVehicleQueries::sSpeed,
                  tVehicleQueries::sKind,      tVehicleQueries::sLeaning,   tVehicleQueries::sBikeCheck,
                  tVehicleQueries::sUpAndSide, tVehicleQueries::sName,     tVehicleQueries::sDriver};
        // Answers left by an earlier test are dropped here, so each test starts from the defaults.
        gAnswers = {};
        tVehicleQueries::sDriveMode = [](const cVehicle&) { return gAnswers.mDriveMode; };
        tVehicleQueries::sReversing = [](const cVehicle&) { return gAnswers.mReversing; };
        tVehicleQueries::sReversingInput = [](const cVehicle&) { return false; };
        tVehicleQueries::sMoving = [](const cVehicle&) { return gAnswers.mMoving; };
        tVehicleQueries::sStopped = [](const cVehicle&) { return gAnswers.mStopped; };
        tVehicleQueries::sSpeed = [](const cVehicle&) { return gAnswers.mSpeed; };
        tVehicleQueries::sKind = [](const cVehicle&) { return gAnswers.mKind; };
        tVehicleQueries::sLeaning = [](const cVehicle&) { return gAnswers.mLeaning; };
        tVehicleQueries::sBikeCheck = [](const cVehicle&) { return gAnswers.mBikeCheck; };
        tVehicleQueries::sUpAndSide = [](const cVehicle&, float& up, float& side) {
            up = gAnswers.mUp;
            side = gAnswers.mSide;
        };
        tVehicleQueries::sName = [](const cVehicle&) { return gAnswers.mName; };
        tVehicleQueries::sDriver = [](const cVehicle&) { return gDriver; };
        mProp = testsupport::MakeNamedProp(Environment(), "Bike", COORD3(0.0f, 0.0f, 0.0f));
        mVehicle = std::make_unique<cVehicle>(mProp);
        // The proxy belongs to the fixture; the player just gets a pointer to it.
        mPlayer.mProxy = &mProxy;
    }
    void TearDown() override {
        tVehicleQueries::sDriveMode = mSaved.mDriveMode;
        tVehicleQueries::sReversing = mSaved.mReversing;
        tVehicleQueries::sReversingInput = mSaved.mReversingInput;
        tVehicleQueries::sMoving = mSaved.mMoving;
        tVehicleQueries::sStopped = mSaved.mStopped;
        tVehicleQueries::sSpeed = mSaved.mSpeed;
        tVehicleQueries::sKind = mSaved.mKind;
        tVehicleQueries::sLeaning = mSaved.mLeaning;
        tVehicleQueries::sBikeCheck = mSaved.mBikeCheck;
        tVehicleQueries::sUpAndSide = mSaved.mUpAndSide;
        tVehicleQueries::sName = mSaved.mName;
        tVehicleQueries::sDriver = mSaved.mDriver;
        // Members are destroyed in reverse order, so mProxy goes before mPlayer. Dropping the
        // pointer here keeps the player from holding a dead proxy while it is destroyed.
        mPlayer.mProxy = nullptr;
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }

    struct tSaved {
        int32_t (*mDriveMode)(const cVehicle&);
        bool (*mReversing)(const cVehicle&);
        bool (*mReversingInput)(const cVehicle&);
        bool (*mMoving)(const cVehicle&);
        bool (*mStopped)(const cVehicle&);
        float (*mSpeed)(const cVehicle&);
        int32_t (*mKind)(const cVehicle&);
        bool (*mLeaning)(const cVehicle&);
        bool (*mBikeCheck)(const cVehicle&);
        void (*mUpAndSide)(const cVehicle&, float&, float&);
        uint32_t (*mName)(const cVehicle&);
        const cGameActor* (*mDriver)(const cVehicle&);
    } mSaved{};
    // The world is declared ahead of the actors because they are built with its scene, and so it
    // also outlives them.
    gametest::cGameWorld mWorld;
    tRecorder<cPlayerActor> mPlayer{&mWorld.Scene(), 0, 0};
    tRecorder<cPlayerActor> mOther{&mWorld.Scene(), 0, 1};
    tRecorder<cNPCActor> mNPC{&mWorld.Scene(), 112, 48, 2, 32, 28};
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cVehicle> mVehicle;
    cFilterProxy mProxy;
};

// Each row places the player in mCurrent, runs one Update and compares what was played. The first
// row sets both another driver and a forced entry and expects 131 unforced, so the other driver
// wins. A forced entry gives 130, or 132 when reversing.
TEST_F(VehicleGoals, TheBikeRulesChooseTheRidersState) {
    struct tCase {
        const char* mName;
        tVehicleAnswers mAnswers;
        bool mOtherDriver, mForceEntry, mChild;
        // For kind 2 a lean of 0.5 gives 125 and one of 0.1 gives 124, and the vehicle's own
        // leaning answer gives 124 even at 0.5.
        float mLean;
        // An expected -1 means that the current state is left to run. The child rows show a dead
        // band: speed 1 gives 134, speed 10 gives 133 and speed 5 changes nothing, so a speed near
        // one limit does not flip the state back and forth.
        int32_t mCurrent, mExpected;
        bool mForced;
    } cases[] = {
        {"another driver", {}, true, true, false, 0.0f, 62, 131, false},
        {"force entry", {}, false, true, false, 0.0f, 62, 130, true},
        {"force entry reversing", {.mReversing = true}, false, true, false, 0.0f, 62, 132, true},
        {"motor bike lean", {.mKind = 2}, false, false, false, 0.5f, 130, 125, false},
        {"motor bike leaning alone", {.mKind = 2, .mLeaning = true}, false, false, false, 0.5f, 130, 124, false},
        {"motor bike still", {.mKind = 2}, false, false, false, 0.1f, 130, 124, false},
        {"chopper", {.mKind = 2, .mBikeCheck = true, .mName = HashName("ChopperBikeSingle")}, false, false, false, 0.5f, 130, 130, false},
        {"power slide", {.mReversing = true, .mMoving = true}, false, false, false, 0.2f, 130, 566, false},
        {"bike check", {.mBikeCheck = true}, false, false, false, 0.0f, 62, 130, false},
        {"kxr upright", {.mReversing = true, .mBikeCheck = true, .mName = HashName("KXRBike")}, false, false, false, 0.0f, 62, 132, false},
        {"kxr tilted", {.mReversing = true, .mBikeCheck = true, .mUp = 0.6f, .mName = HashName("KXRBike")}, false, false, false, 0.0f, 62, 130, false},
        {"kxr side", {.mReversing = true, .mBikeCheck = true, .mSide = 0.2f, .mName = HashName("KXRBike")}, false, false, false, 0.0f, 62, 130, false},
        {"donut ends", {}, false, false, false, 0.0f, 124, 130, false},
        {"slow drive", {.mSpeed = 1.0f}, false, false, false, 0.0f, 130, 130, false},
        {"idle speeds up", {.mSpeed = 10.0f}, false, false, false, 0.0f, 131, 130, false},
        {"idle stopped", {.mStopped = true}, false, false, false, 0.0f, 131, 130, false},
        {"idle slow", {.mSpeed = 1.0f}, false, false, false, 0.0f, 131, -1, false},
        {"child elsewhere", {}, false, false, true, 0.0f, 62, 133, true},
        {"child reverse", {.mDriveMode = 2}, false, false, true, 0.0f, 133, 135, false},
        {"child slow", {.mSpeed = 1.0f}, false, false, true, 0.0f, 133, 134, false},
        {"child fast", {.mSpeed = 10.0f}, false, false, true, 0.0f, 134, 133, false},
        {"child between", {.mSpeed = 5.0f}, false, false, true, 0.0f, 134, -1, false},
    };
    cVehicleGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        gAnswers = c.mAnswers;
        // One goal serves all rows, so it is reset first and the row's parameters are set after
        // that.
        goal.Reset();
        goal.mParams.mVehicle = mVehicle.get();
        goal.mParams.mForceEntry = c.mForceEntry;
        goal.mParams.mChild = c.mChild;
        goal.mLeanTime = 1.0f;
        gDriver = c.mOtherDriver ? static_cast<cGameActor*>(&mOther) : &mPlayer;
        mPlayer.GetStatusInfo().mWarp.mPose.mBikeLean.mLean = c.mLean;
        PutInAnimState(mPlayer, c.mCurrent);
        // The recorder is cleared after the player has been placed, so that only what Update plays
        // is counted.
        mPlayer.Clear();
        goal.Update();
        EXPECT_EQ(mPlayer.Played(), c.mExpected) << c.mName;
        EXPECT_EQ(mPlayer.mForced != -1, c.mForced) << c.mName;
    }
    // The seat rules of anyone else.
    for (const auto& [force, forced] : {std::pair{false, false}, std::pair{true, true}}) {
        // For an actor that is not the player both rounds play 664; the entry flag decides just
        // whether it is forced.
        cVehicleGoal seat(&mNPC);
        seat.Reset();
        seat.mParams.mVehicle = mVehicle.get();
        seat.mParams.mForceEntry = force;
        mNPC.Clear();
        seat.Update();
        EXPECT_EQ(mNPC.Played(), 664);
        EXPECT_EQ(mNPC.mForced != -1, forced);
    }
    // The vehicle goal forgets its vehicle with its prop.
    EXPECT_FALSE(goal.ForgetObject(&mPlayer));
    EXPECT_TRUE(goal.ForgetObject(mProp));
    EXPECT_EQ(goal.mParams.mVehicle, nullptr);
}

// States 606 and 595 share one filter word and 62 has another, which differs in the bit 0x10. The
// proxy is refiltered when the word changes: from 0 to the first word (1), unchanged for 595
// (still 1), to the second word for 62 (2), and unchanged when 62 repeats (still 2).
TEST_F(VehicleGoals, ThePushableSetsItsFilterOnlyWhenItDiffers) {
    mPlayer.GetStatusInfo().mAttachedPushable = tPropHandle::Of(mProp);
    struct tCase {
        int32_t mState;
        uint32_t mFilter;
        // A running total over the rows, not a count for each row.
        int32_t mRefilters;
    } cases[] = {{606, 0x131F9CBu, 1}, {595, 0x131F9CBu, 1}, {62, 0x131F9DBu, 2}, {62, 0x131F9DBu, 2}};
    cPushableGoal goal(&mPlayer);
    goal.Reset();
    goal.mParams.mState = 606;
    goal.mParams.mPushSpeed = 2.0f;
    // Zero matches neither filter word, so the first row has to cause a refilter.
    mProxy.mMask = 0;
    for (const tCase& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        goal.Update();
        EXPECT_EQ(mProxy.mMask, c.mFilter) << c.mState;
        EXPECT_EQ(mProxy.mRefilters, c.mRefilters) << c.mState;
        // The push speed is passed on in 606, the goal's own state. In 595 it is 0, although the
        // filter is the same.
        EXPECT_FLOAT_EQ(mPlayer.GetStatusInfo().mPushSpeed, c.mState == 606 ? 2.0f : 0.0f);
    }
    mPlayer.GetStatusInfo().mAttachedPushable = tPropHandle{};
}

// Off the rollable, a player in 62 is forced into 631. Once there, the goal's speed gives 633 and
// the ball's speed alone gives 632. On top, 200 is kept while both speeds are 0, and either speed
// gives 202.
TEST_F(VehicleGoals, TheRollableAndTheCannonHoldTheirRiders) {
    // Static locals can be read by lambdas without a capture, which the function pointers below
    // require.
    static bool sOnTop = false;
    static float sBallSpeed = 0.0f;
    // These two hooks are not among those the fixture saves, so the test keeps the old values and
    // restores them itself.
    const auto onTop = cRollableGoal::sOnTop;
    const auto ballSpeed = cRollableGoal::sRollableSpeed;
    cRollableGoal::sOnTop = [](const cGameActor&, const cDynamicProp&) { return sOnTop; };
    cRollableGoal::sRollableSpeed = [](const cDynamicProp&) { return sBallSpeed; };
    struct tCase {
        bool mOnTop;
        float mGoalSpeed, mBallSpeed;
        int32_t mCurrent, mExpected;
        bool mForced;
    } cases[] = {
        {false, 0.0f, 0.0f, 62, 631, true},  {false, 0.0f, 0.0f, 631, 631, false},
        {false, 1.0f, 0.0f, 631, 633, false}, {false, 0.0f, 1.0f, 631, 632, false},
        {true, 0.0f, 0.0f, 200, 200, false},  {true, 0.0f, 1.0f, 200, 202, false},
        {true, 1.0f, 0.0f, 200, 202, false},
    };
    cRollableGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        sOnTop = c.mOnTop;
        sBallSpeed = c.mBallSpeed;
        goal.Reset();
        goal.mParams.mRollable = mProp;
        goal.mParams.mSpeed = c.mGoalSpeed;
        goal.mParams.mDirection = COORD3(1.0f, 0.0f, 0.0f);
        PutInAnimState(mPlayer, c.mCurrent);
        mPlayer.GetAnimController(UPPER)->mCurrentState = 450;
        // Each row starts from heading 0, so the turn measured below is that of a single frame.
        mPlayer.SetHeading(0.0f);
        mPlayer.Clear();
        goal.Update();
        EXPECT_EQ(mPlayer.Played(), c.mExpected) << c.mOnTop << " " << c.mGoalSpeed << " " << c.mBallSpeed;
        EXPECT_EQ(mPlayer.mForced != -1, c.mForced);
        if (c.mExpected == 633) {
            // The direction along +x is a quarter turn from heading 0, about 1.5708, so one frame
            // reaches about 0.314.
            EXPECT_NEAR(mPlayer.GetHeading(), 0.2f * 1.5707964f, 1e-5f) << "a fifth of the way a frame";
        }
    }
    COORD3 direction;
    float weight = 0.0f;
    // The goal still has the parameters of the last row, a speed of 1 along +x, and reports
    // movement with full weight.
    EXPECT_TRUE(goal.GetMovementInput(direction, weight));
    EXPECT_FLOAT_EQ(weight, 1.0f);
    cRollableGoal::sOnTop = onTop;
    cRollableGoal::sRollableSpeed = ballSpeed;

    // The cannon forces the seat and places its user a tenth along its forward axis.
    mProp->mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    cCannonGoal cannon(&mPlayer);
    cannon.Reset();
    cannon.mParams.mCannon = mProp;
    cannon.mParams.mHeading = 0.5f;
    cannon.Update();
    EXPECT_EQ(mPlayer.GetStatusInfo().mRequestedMainState, 685);
    // The forward axis is taken from the prop's own matrix and flattened by leaving y at zero, so
    // the expected offset follows the prop's orientation instead of assuming one.
    const COORD3 forward(mProp->GetWorldMatrix().m[2], 0.0f, mProp->GetWorldMatrix().m[10]);
    EXPECT_NEAR(mPlayer.GetPosition().x, mProp->GetWorldMatrix().GetTranslation().x + 0.1f * forward.x, 1e-5f);
    EXPECT_NEAR(mPlayer.GetPosition().z, mProp->GetWorldMatrix().GetTranslation().z + 0.1f * forward.z, 1e-5f);
    // A single Update brings the player to the cannon's heading, without the gradual ease of the
    // rollable.
    EXPECT_FLOAT_EQ(mPlayer.GetHeading(), 0.5f);
}

// The pike goal asks for 464 at index -1 and for 463 at index 0.
TEST_F(VehicleGoals, PikesRidePushablesBossMeleeAndTheOneShotBossGoal) {
    cPlantPikeGoal pike(&mPlayer);
    pike.Reset();
    for (const auto& [index, expected] : {std::pair{-1, 464}, std::pair{0, 463}}) {
        pike.mParams.mPikeIndex = index;
        pike.Update();
        EXPECT_EQ(mPlayer.mRequested, expected);
    }
    cRidePushableGoal ride(&mNPC);
    // The flags are tried in order: the first gives 666 whatever the others say, the second 668,
    // and otherwise the state is 729. The third does not change the state, only whether 729 is
    // forced.
    struct tRide {
        bool mFirst, mSecond, mThird;
        int32_t mExpected;
        bool mForced;
    } rides[] = {{true, true, true, 666, true}, {false, true, true, 668, true}, {false, false, true, 729, true}, {false, false, false, 729, false}};
    for (const tRide& c : rides) {
        ride.mParams = {c.mFirst, c.mSecond, c.mThird};
        mNPC.Clear();
        ride.Update();
        EXPECT_EQ(mNPC.Played(), c.mExpected);
        EXPECT_EQ(mNPC.mForced != -1, c.mForced);
    }
    // Boss melee: the state, and the turn unless the event holds it.
    cBossMeleeGoal melee(&mNPC);
    // The 0u gives both pairs the same type, which the braced list needs for its element type to
    // be deduced.
    for (const auto& [event, turned] : {std::pair{0u, true}, std::pair{cBossMeleeGoal::EVENT_HOLD_TURN, false}}) {
        melee.Reset();
        melee.mParams.mState = 500;
        melee.mParams.mTurn = true;
        melee.mParams.mDirection = COORD3(1.0f, 0.0f, 0.0f);
        // Both rounds have one active event, so the value of the event alone decides whether the
        // turn is held.
        mNPC.mActiveAnimEventCount = 1;
        mNPC.mActiveAnimEvents[0] = event;
        mNPC.SetHeading(0.0f);
        melee.Update();
        EXPECT_EQ(mNPC.mRequested, 500);
        // With no hold the whole quarter turn towards +x is made in one Update.
        EXPECT_NEAR(mNPC.GetHeading(), turned ? 1.5707964f : 0.0f, 1e-5f);
    }
    // The hold event is taken away before the boss goal runs on the same actor.
    mNPC.mActiveAnimEventCount = 0;
    // The boss goal plays its state once; a frame without a new request does nothing.
    cNPCItem boss;
    // This type makes IsRerodipathNPC true, which is asserted before the goal is tried.
    boss.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    mNPC.SetCharacterDefinition(&boss);
    ASSERT_TRUE(mNPC.IsRerodipathNPC());
    cBossGoal goal(&mNPC);
    goal.Reset();
    goal.mParams.mState = 510;
    goal.mParams.mForce = true;
    mNPC.Clear();
    goal.Update();
    EXPECT_EQ(mNPC.mForced, 510);
    // The recorder is cleared but the parameters are not set again, so a second play could come
    // only from the goal repeating its old request.
    mNPC.Clear();
    goal.Update();
    EXPECT_EQ(mNPC.Played(), -1);
    // The proxy is attached just for Exit, which has to write its filter word to the mask.
    mNPC.mProxy = &mProxy;
    goal.Exit();
    EXPECT_EQ(mProxy.mMask, 0x31B9DBu);
    // Both pointers are dropped because the NPC outlives what they refer to: boss is local to this
    // test, and mProxy is destroyed before mNPC.
    mNPC.mProxy = nullptr;
    mNPC.SetCharacterDefinition(nullptr);
}

}  // namespace
