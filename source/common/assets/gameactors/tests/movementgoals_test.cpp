// The idle, movement and turning goals: the states they ask for by their parameters, what the actor
// holds and carries and the status info, the forced variants, the turn and strafe choices, and the
// survivors' idles and runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/goals/backupgoal.h"
#include "source/common/assets/gameactors/goals/chargegoal.h"
#include "source/common/assets/gameactors/goals/dodgegoal.h"
#include "source/common/assets/gameactors/goals/fallgoal.h"
#include "source/common/assets/gameactors/goals/idlegoal.h"
#include "source/common/assets/gameactors/goals/jumpgoal.h"
#include "source/common/assets/gameactors/goals/laddergoal.h"
#include "source/common/assets/gameactors/goals/pivotgoal.h"
#include "source/common/assets/gameactors/goals/rungoal.h"
#include "source/common/assets/gameactors/goals/spingoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;
// With this event active in landing state 162, the idle goal picks a state from 652 to 654 instead
// of the plain idle.
constexpr uint32_t LANDING_EVENT = 0x28966427u;

template <class tBase>
using tRecorder = tMainStateRecorder<tBase>;

class tTestScene : public cScene {
public:
    void SetFrameTime(float seconds) { mFrameTime = seconds; }
};

// Is the current level for as long as it lives. The destructor sets the instance to null and does
// not bring back an earlier level, so two of these must not overlap.
class tTestLevel : public cLevel {
public:
    explicit tTestLevel(int32_t id) {
        // EXPECT is used because the ASSERT macros contain a return and do not compile in a
        // constructor.
        EXPECT_TRUE(SetLevel(id, 0, 0, 0, 0));
        SetInstance(this);
    }
    ~tTestLevel() override { SetInstance(nullptr); }
};

// Replaces the whole event list, so an empty list leaves the actor with no active events.
void SetEvents(cGameActor& actor, std::initializer_list<uint32_t> hashes) {
    actor.mActiveAnimEventCount = 0;
    for (uint32_t hash : hashes) actor.mActiveAnimEvents[actor.mActiveAnimEventCount++] = hash;
}

// A unit vector on the ground plane: heading 0 points along +z and a quarter turn along +x. For an
// actor at heading 0, Direction(1.0f) is therefore an angle of 1 radian.
COORD3 Direction(float heading) { return COORD3(std::sin(heading), 0.0f, std::cos(heading)); }

// Holds one player and one NPC, both built without a scene, plus the item that turns the NPC into
// a survivor. Tests that depend on frame time build their own player on a tTestScene. Status
// fields persist between the rows of a test, so the loops set again whatever a row depends on.
class MovementGoals : public ::testing::Test {
protected:
    using tPlayer = tRecorder<cPlayerActor>;
    using tNPC = tRecorder<cNPCActor>;

    cHumanStatusInfo& Status() { return mPlayer.GetStatusInfo(); }
    // The player in a state with the events given, nothing asked for yet.
    void Put(cGameActor& actor, int32_t state, std::initializer_list<uint32_t> events = {}) {
        // The recorders are cleared last, so that nothing recorded while the actor is being placed
        // can pass for a request of the goal under test.
        PutInAnimState(actor, state);
        SetEvents(actor, events);
        // Clear belongs to the recorder template and not to cGameActor, hence the casts; an actor
        // of neither type is just placed.
        if (auto* player = dynamic_cast<tPlayer*>(&actor)) player->Clear();
        if (auto* npc = dynamic_cast<tNPC*>(&actor)) npc->Clear();
    }
    void Carry(cGameActor& carrier, cGameActor* carried) {
        // A null actor empties the handle, which the loops need to undo the carrying of an earlier
        // row.
        carrier.GetStatusInfo().mCarriedActor = carried != nullptr ? tActorHandle::Of(carried) : tActorHandle{};
    }
    // The NPC as a survivor of that name.
    void MakeSurvivor(const char* name) {
        // The same item is renamed on a second call, so the NPC is one survivor at a time.
        mSurvivor.SetName(name, static_cast<int32_t>(std::strlen(name)));
        mNPC.SetCharacterDefinition(&mSurvivor);
        // A test that wants another skeleton kind has to set it after this call.
        mNPC.mSkeletonKind = 7;
    }
    // Reads the state the main controller is heading for, which is where the forced idle and run
    // tests look instead of in the recorder.
    int32_t MainDesired(cGameActor& actor) { return actor.GetAnimController(MAIN)->mDesiredState; }

    tPlayer mPlayer{nullptr, 0, 0};
    tNPC mNPC{nullptr, 112, 48, 2, 32, 28};
    cSurvivorItem mSurvivor;
};

// A running timer or an active timed state turns idle 62 into 309, and the phone idle 64 into 310.
// Carrying outranks both: with carrying, phone and timer all set the result is 63. A landing has
// its own trio: 652 plain, 654 on the phone and 653 while carrying.
TEST_F(MovementGoals, TheIdleStateFollowsCarryingPhoneInjuryAndLanding) {
    struct tCase {
        bool mCarrying, mPhone, mTimer, mTimed, mLanding;
        int32_t mExpected;
    } cases[] = {
        {false, false, false, false, false, 62}, {false, false, true, false, false, 309},
        {false, false, false, true, false, 309}, {false, true, false, false, false, 64},
        {false, true, true, false, false, 310},  {true, true, true, false, false, 63},
        {false, false, false, false, true, 652}, {false, true, false, false, true, 654},
        {true, false, false, false, true, 653},
    };
    cIdleGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        Carry(mPlayer, c.mCarrying ? &mNPC : nullptr);
        Status().mOnPhone = c.mPhone;
        Status().mStatusTimer.mRunning = c.mTimer;
        Status().mTimedState.mActive = c.mTimed;
        if (c.mLanding)
            Put(mPlayer, 162, {LANDING_EVENT});
        else
            Put(mPlayer, 871);
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mExpected) << c.mCarrying << c.mPhone << c.mTimer << c.mTimed << c.mLanding;
        // All of these idles are requests; forcing is left to the force-idle byte tested below.
        EXPECT_EQ(mPlayer.mForced, -1);
    }
    // A landing state without its event keeps the plain idle.
    Carry(mPlayer, nullptr);
    // Phone, timer and timed state are put back by hand because the rows above wrote to the shared
    // status.
    Status().mOnPhone = false;
    Status().mStatusTimer.mRunning = Status().mTimedState.mActive = false;
    Put(mPlayer, 162);
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 62);
}

// The phone decides which member of a pair is wanted: 654 without the phone goes to 652, and 652
// with it goes to 654. State 871 has no such partner, so it ends in the ordinary idle, 62 or 64
// with the phone.
TEST_F(MovementGoals, AForcedIdleKeepsTheStepToIdleMemberThatMatchesThePhone) {
    struct tCase {
        bool mPhone;
        int32_t mCurrent, mExpected;
    } cases[] = {{false, 654, 652}, {true, 652, 654}, {true, 874, 875}, {false, 750, 748},
                 {false, 873, 872}, {false, 871, 62}, {true, 871, 64}};
    cIdleGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        Status().mOnPhone = c.mPhone;
        // The three status bytes start at the opposite of what is expected afterwards, so a goal
        // that left one alone would fail the row.
        Status().mForceIdle = true;
        Status().mForcedStateSet = false;
        Status().mForcedStateCompanion = true;
        Put(mPlayer, c.mCurrent);
        // The goal leaves mForce on after taking the status byte, so it is switched off to make
        // the next row prove the handover again.
        goal.mParams.mForce = false;
        goal.Update();
        EXPECT_EQ(MainDesired(mPlayer), c.mExpected) << c.mCurrent;
        EXPECT_TRUE(goal.mParams.mForce) << "the status's force-idle byte becomes the goal's";
        EXPECT_FALSE(Status().mForceIdle);
        EXPECT_TRUE(Status().mForcedStateSet);
        EXPECT_FALSE(Status().mForcedStateCompanion);
    }
}

// One goal steps down through its rules. With bump and interact both set, bump wins and forces 60;
// with bump off, the interact request 314 shows. Parameters stay set between updates, so a rule
// must be switched off before a weaker one can be seen.
TEST_F(MovementGoals, TheIdleRulesBeforeTheIdleStateWinInOrder) {
    cIdleGoal goal(&mPlayer);
    Put(mPlayer, 871);
    goal.mParams.mBump = true;
    goal.mParams.mInteract = true;
    goal.Update();
    EXPECT_EQ(mPlayer.mForced, 60);
    goal.mParams.mBump = false;
    Put(mPlayer, 871);
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 314);
    // Holding a zombie: the hold idle, or the casual idle on release.
    goal.mParams.mInteract = false;
    Put(mPlayer, 878);
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 305);
    goal.mParams.mHoldRelease = true;
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 62);
    // The hold-reset byte does not outlive the held zombie.
    goal.mParams.mHoldRelease = false;
    // State 871 is not a hold state, so the byte is dropped while the ordinary idle is still
    // requested in the same update.
    Status().mHoldReset = true;
    Put(mPlayer, 871);
    goal.Update();
    EXPECT_FALSE(Status().mHoldReset);
    EXPECT_EQ(mPlayer.mRequested, 62);
    // A weapon lost without a transition to its state is forced; a zombie skeleton idles as a zombie.
    goal.mParams.mWeaponLost = true;
    goal.Update();
    EXPECT_EQ(mPlayer.mForced, 881);
    // mWeaponLost is still set at this point, and the zombie skeleton requests 889 all the same.
    // It also takes mHeading, although this test does not set mSetHeading.
    mPlayer.mSkeletonKind = 1;
    goal.mParams.mHeading = 1.0f;
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 889);
    EXPECT_NEAR(mPlayer.GetHeading(), 1.0f, 1e-5f);
}

// The same parameters are tried from two states. From 871 the player stays at the origin, because
// the idle is not reached yet; from 62 the position, last position and heading are all written.
TEST_F(MovementGoals, IdlePlacesTheActorOnlyInTheIdleState) {
    cIdleGoal goal(&mPlayer);
    goal.mParams.mSetPosition = goal.mParams.mSetLastPosition = goal.mParams.mSetHeading = true;
    goal.mParams.mPosition = COORD3(3.0f, 0.5f, -2.0f);
    goal.mParams.mHeading = 0.75f;
    Put(mPlayer, 871);
    goal.Update();
    EXPECT_EQ(mPlayer.GetPosition(), COORD3(0.0f, 0.0f, 0.0f));
    Put(mPlayer, 62);
    goal.Update();
    EXPECT_EQ(mPlayer.GetPosition(), goal.mParams.mPosition);
    EXPECT_EQ(Status().mLastPosition, goal.mParams.mPosition);
    EXPECT_NEAR(mPlayer.GetHeading(), 0.75f, 1e-5f);
}

// A Pistol with durability 20 is aimed by requesting 291, but from state 301 the goal requests 62
// and forces 291 on top. At durability 0 the Pistol falls back to idle 62, and the
// PitchForkShotgun gets 62 at either durability.
TEST_F(MovementGoals, AReadyWeaponAimsExceptWithThePitchForkShotgun) {
    cEnvironmentManager props{nullptr};
    struct tCase {
        const char* mItem;
        float mDurability;
        int32_t mCurrent;
        int32_t mRequested, mForced;
    } cases[] = {{"Pistol", 20.0f, 871, 291, -1},
                 {"Pistol", 20.0f, 301, 62, 291},
                 {"Pistol", 0.0f, 871, 62, -1},
                 {"PitchForkShotgun", 20.0f, 871, 62, -1},
                 {"PitchForkShotgun", 0.0f, 301, 62, -1}};
    cIdleGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        cPhysicsItem item;
        item.SetNameHash(HashName(c.mItem));
        cDynamicProp* prop = testsupport::MakeNamedProp(props, c.mItem, COORD3(0, 0, 0));
        prop->SetItemDefinition(&item);
        prop->mDurability = c.mDurability;
        testsupport::cTestGameObject behaviour(prop);
        prop->SetExtension(&behaviour);
        // The slots are emptied first, so the prop placed in the right hand is the one held object
        // the goal can find.
        for (tPropHandle& slot : Status().mHoldSlots) slot.Clear();
        Status().SetHeldObjectByBone(prop, BONE_RIGHT_HAND_PROP);
        // The ready time is the same for all rows, which leaves item, durability and current state
        // to decide the outcome.
        Status().mReadyWeaponTime = 1.0f;
        Put(mPlayer, c.mCurrent);
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mRequested) << c.mItem << " " << c.mCurrent;
        EXPECT_EQ(mPlayer.mForced, c.mForced) << c.mItem << " " << c.mCurrent;
        // The behaviour object is local to this pass, while the prop was made in the manager
        // declared outside the loop, so the link is cut before the behaviour is destroyed.
        prop->SetExtension(nullptr);
        // The player lives in the fixture and outlasts the manager, so no slot may keep naming one
        // of its props.
        for (tPropHandle& slot : Status().mHoldSlots) slot.Clear();
    }
}

// Speed 0.5 walks with 871 and 0.86 already runs with 636. Push changes nothing at 0.5 unless the
// player carries someone, but at 0.9 it gives 650, or 657 on the phone. Carrying with push gives
// 651 at both speeds, phone or not.
TEST_F(MovementGoals, TheRunStateFollowsSpeedCarryingPhoneAndPush) {
    struct tCase {
        float mSpeed;
        bool mCarrying, mPhone, mPush;
        int32_t mExpected;
    } cases[] = {{0.5f, false, false, false, 871}, {0.5f, false, true, false, 877}, {0.5f, true, false, false, 656},
                 {0.5f, true, false, true, 651},   {0.5f, false, false, true, 871}, {0.86f, false, false, false, 636},
                 {0.9f, false, false, true, 650},  {0.9f, false, true, true, 657},  {0.9f, true, true, true, 651}};
    cRunGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        Carry(mPlayer, c.mCarrying ? &mNPC : nullptr);
        Status().mOnPhone = c.mPhone;
        goal.mParams.mSpeed = c.mSpeed;
        goal.mParams.mPush = c.mPush;
        // The direction is straight ahead and the player is already in 636, which keeps the start
        // and turn states of the next test out of these results.
        goal.mParams.mDirection = Direction(0.0f);
        Put(mPlayer, 636);
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mExpected) << c.mSpeed << c.mCarrying << c.mPhone << c.mPush;
    }
}

// From idle 62 an angle of 1.0 starts with a turn: 467, 469 on the phone or 468 while carrying. At
// 0.3 the start is straight and depends on speed, 302 at 0.5 and 298 at 0.9. A player already in
// 636 needs a larger angle: 2.0 keeps running, 2.5 turns.
TEST_F(MovementGoals, StartingAndTurningByTheAngleToTheDirection) {
    struct tCase {
        int32_t mCurrent;
        float mAngle, mSpeed;
        bool mCarrying, mPhone;
        int32_t mCarriedKind;
        int32_t mExpected;
        bool mStarted, mTurning;
    } cases[] = {
        {62, 1.0f, 0.5f, false, false, 0, 467, true, false},
        {62, 0.3f, 0.5f, false, false, 0, 302, false, false},
        {62, 0.3f, 0.9f, false, false, 0, 298, false, false},
        {62, 0.3f, 0.5f, false, true, 0, 303, false, false},
        {62, 0.3f, 0.9f, false, true, 0, 300, false, false},
        {62, 0.3f, 0.5f, true, false, 0, 299, false, false},
        {62, 1.0f, 0.9f, false, true, 0, 469, true, false},
        {62, 1.0f, 0.5f, true, false, 3, 468, true, false},
        // A carried survivor of behaviour kind 1 or 2 never lets the carrier pivot.
        {62, 1.0f, 0.5f, true, false, 1, 656, false, false},
        {62, 1.0f, 0.9f, true, false, 2, 656, false, false},
        {636, 2.5f, 0.9f, false, false, 0, 467, false, true},
        {636, 2.0f, 0.9f, false, false, 0, 636, false, false},
    };
    cRunGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        Carry(mPlayer, c.mCarrying ? &mNPC : nullptr);
        // Written for each row, including those that carry nobody, so a kind from an earlier row
        // cannot block a pivot.
        SurvivorStatusOf(&mNPC).mBehaviourKind = c.mCarriedKind;
        Status().mOnPhone = c.mPhone;
        mPlayer.SetHeading(0.0f);
        goal.mParams.mSpeed = c.mSpeed;
        goal.mParams.mDirection = Direction(c.mAngle);
        Put(mPlayer, c.mCurrent);
        // No row uses this heading as its angle, so an untouched field can be told from one that
        // was written.
        constexpr float UNSET = -9.0f;
        Status().mDesiredHeading = UNSET;
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mExpected) << c.mCurrent << " " << c.mAngle << " " << c.mCarriedKind;
        EXPECT_EQ(goal.mTurnStarted, c.mStarted) << c.mCurrent << " " << c.mAngle;
        EXPECT_EQ(goal.mTurning, c.mTurning) << c.mCurrent << " " << c.mAngle;
        // A turn state turns the actor to the direction asked for (its warper reads the desired heading).
        EXPECT_FLOAT_EQ(Status().mDesiredHeading, c.mStarted || c.mTurning ? c.mAngle : UNSET)
            << c.mCurrent << " " << c.mAngle;
        // The angle is stored here in all rows, unlike the desired heading, which changes just for
        // the two turning outcomes.
        EXPECT_NEAR(Status().mTurnHeadingA, c.mAngle, 1e-5f);
        EXPECT_TRUE(std::isfinite(mPlayer.GetHeading()));
    }
}

// The bound is strict: at aim 0.8 a speed of -1.0 still gives 765. Where the table has an aim at
// both speeds, the slower state is 8 lower, as 769 and 761 at aim 0. With the aim inactive, speed
// 0.5 gives 759 and 0.9 gives 767, the states listed for aim 1.57.
TEST_F(MovementGoals, StrafesByAimSectorAndWalkOnlyBelowMinusOne) {
    struct tCase {
        float mAim, mSpeed;
        bool mAimActive;
        int32_t mExpected;
    } cases[] = {
        {0.0f, 0.5f, true, 769},   {0.0f, -1.5f, true, 761},  {0.8f, 0.5f, true, 765},   {0.8f, -1.0f, true, 765},
        {1.57f, 0.5f, true, 767},  {1.57f, -2.0f, true, 759}, {2.3f, 0.5f, true, 764},   {3.0f, 0.5f, true, 768},
        {-3.0f, -2.0f, true, 760}, {-2.3f, 0.5f, true, 762},  {-2.3f, -2.0f, true, 754}, {-1.57f, -1.5f, true, 758},
        {-0.8f, 0.5f, true, 763},  {-0.8f, -1.5f, true, 755}, {2.0f, 0.5f, false, 759},  {2.0f, 0.9f, false, 767},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cRunGoal::StrafeState(c.mAim, c.mSpeed, c.mAimActive), c.mExpected) << c.mAim << " " << c.mSpeed;

    // Without a ready weapon the run stores the aim heading; with one it strafes.
    cRunGoal goal(&mPlayer);
    // At 0.9 the strafe expected below is 767, the same as the inactive-aim row of that speed.
    goal.mParams.mSpeed = 0.9f;
    goal.mParams.mDirection = Direction(0.4f);
    Put(mPlayer, 636);
    goal.Update();
    EXPECT_NEAR(Status().mAimHeading, 0.4f, 1e-5f);
    // The parameters stay as they are, so the ready time alone switches the goal from running to
    // strafing.
    Status().mReadyWeaponTime = 1.0f;
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 767);
}

// The phone selects within a pair: 298 becomes 300 with it and 300 becomes 298 without it. State
// 871 is in no pair, so the usual choice by speed applies, 871 or 877 at 0.5.
TEST_F(MovementGoals, AForcedRunJumpsToTheMemberOfItsPairAndResetBringsBackTheBlock) {
    struct tCase {
        bool mPhone;
        int32_t mCurrent, mExpected;
    } cases[] = {{true, 298, 300}, {false, 300, 298}, {true, 302, 303}, {false, 750, 748},
                 {true, 872, 873}, {false, 871, 871}, {true, 871, 877}};
    cRunGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        Status().mOnPhone = c.mPhone;
        // Cleared for each row, so the check after the update proves that this row set it.
        Status().mForcedStateSet = false;
        goal.mParams.mForce = true;
        goal.mParams.mSpeed = 0.5f;
        Put(mPlayer, c.mCurrent);
        goal.Update();
        EXPECT_EQ(MainDesired(mPlayer), c.mExpected) << c.mCurrent;
        EXPECT_TRUE(Status().mForcedStateSet);
    }
    // Reset returns the parameters to their defaults, which drops both the force flag and the
    // speed left by the loop.
    goal.Reset();
    EXPECT_EQ(goal.mParams.mState, 450);
    EXPECT_FALSE(goal.mParams.mForce);
    EXPECT_EQ(goal.mParams.mSpeed, 0.0f);
}

// Carrying, or being carried upright, gives 641, even with a fall record set in the carrying row.
// Upright alone gives 770, requested without a record and forced with one. Otherwise kinds 1, 2
// and 5 give 161, 160 and 158, and kind 3 gives 640 from idle. Landing depends on the current
// fall: 160 requests 159, while 158 forces 318.
TEST_F(MovementGoals, TheFallStateByKindBytesAndLinks) {
    struct tCase {
        int32_t mKind;
        bool mCarrying, mCarried, mUpright, mStop, mVault, mLanded, mRecord;
        int32_t mCurrent;
        int32_t mRequested, mForced;
    } cases[] = {
        {3, true, false, true, false, false, false, true, 62, 641, -1},
        {3, false, true, true, false, false, false, false, 62, 641, -1},
        {3, false, false, true, false, false, false, false, 62, 770, -1},
        {3, false, false, true, false, false, false, true, 62, -1, 770},
        {3, false, false, false, false, false, false, false, 316, 317, -1},
        {3, false, false, false, false, false, false, false, 62, 640, -1},
        {1, false, false, false, false, false, false, false, 62, 161, -1},
        {2, false, false, false, false, false, false, false, 62, 160, -1},
        {5, false, false, false, false, false, false, false, 62, 158, -1},
        {3, false, false, false, true, false, false, false, 62, 69, -1},
        {3, false, false, false, false, true, false, false, 62, 746, -1},
        {3, false, false, false, false, false, true, false, 160, 159, -1},
        {3, false, false, false, false, false, false, false, 160, 160, -1},
        {3, false, false, false, false, false, true, false, 158, -1, 318},
    };
    cFallGoal goal(&mPlayer);
    cNPCActor carrier(nullptr, 112, 48, 2, 32, 28);
    for (const tCase& c : cases) {
        // Parameters not listed in the table go back to their defaults, so a row starts from
        // nothing but its own values.
        goal.Reset();
        goal.mParams.mFallKind = c.mKind;
        goal.mParams.mUpright = c.mUpright;
        goal.mParams.mStop = c.mStop;
        goal.mParams.mVault = c.mVault;
        goal.mParams.mLanded = c.mLanded;
        Carry(mPlayer, c.mCarrying ? &mNPC : nullptr);
        // Being carried is expressed through the partner handle, the reverse of the carrier's own
        // mCarriedActor.
        Status().mPartner = c.mCarried ? tActorHandle::Of(&carrier) : tActorHandle{};
        Status().mFallRecordSet = c.mRecord;
        Put(mPlayer, c.mCurrent);
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mRequested) << c.mKind << " " << c.mCurrent;
        EXPECT_EQ(mPlayer.mForced, c.mForced) << c.mKind << " " << c.mCurrent;
        if (c.mForced == 770) {
            EXPECT_FALSE(Status().mFallRecordSet) << "taking the fall record clears it";
        }
    }
    // The carrier is local to this test and the player is not, so the handle is emptied while the
    // carrier still exists.
    Status().mPartner.Clear();
}

// Enter must wipe the stale 9.0 and take the actor's height, 4.5, as the start height. Update then
// adds the frame time: 0.25 twice makes 0.5.
TEST_F(MovementGoals, TheFallKeepsItsStartHeightAndCountsTheFrameTime) {
    tTestScene scene;
    scene.SetFrameTime(0.25f);
    tPlayer player(&scene, 0, 0);
    player.SetAnimFrame(COORD3(1.0f, 4.5f, 2.0f), 0.0f);
    cFallGoal goal(&player);
    goal.mParams.mFallTime = 9.0f;
    goal.Enter();
    EXPECT_EQ(goal.mParams.mFallTime, 0.0f);
    EXPECT_NEAR(goal.mParams.mStartHeight, 4.5f, 1e-5f);
    goal.Update();
    goal.Update();
    EXPECT_NEAR(goal.mParams.mFallTime, 0.5f, 1e-5f);
}

// From dodge state 123 the jump waits until the workspace time reaches 0.95: 0.949 requests
// nothing and 0.95 requests 316. The second half keeps the target heading at 1.0 and changes the
// state, to show when turning is allowed.
TEST_F(MovementGoals, TheJumpWaitsForTheDodgeAndTurnsOnlyOutsideTurnsAndIdles) {
    cJumpGoal goal(&mPlayer);
    cAnimStateController& main = *mPlayer.GetAnimController(MAIN);
    cAnimStateWorkspace* workspace = main.GetCurrentWorkspace();
    ASSERT_NE(workspace, nullptr);
    struct tCase {
        float mTime;
        bool mRequests;
    } cases[] = {{0.5f, false}, {0.949f, false}, {0.95f, true}, {1.0f, true}};
    for (const tCase& c : cases) {
        Put(mPlayer, 123);
        // Written after Put, so that placing the state cannot overwrite the time under test.
        workspace->mTime = c.mTime;
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mRequests ? 316 : -1) << c.mTime;
    }
    workspace->mTime = 0.0f;
    // With hold set the request is 639 instead of 316.
    goal.mParams.mHold = true;
    goal.mParams.mTurn = true;
    goal.mParams.mDirection = Direction(1.0f);
    mPlayer.SetHeading(0.0f);
    Put(mPlayer, 467);
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 639);
    EXPECT_NEAR(mPlayer.GetHeading(), 0.0f, 1e-5f) << "no turn while pivoting";
    // The heading is still 0 from the pivot check, so reaching 1.0 is the work of this one update.
    Put(mPlayer, 69, {0x8c5ab4abu});
    goal.Update();
    EXPECT_NEAR(mPlayer.GetHeading(), 1.0f, 1e-5f) << "a climb turns while its event plays";
}

// From the idle the spin asks for a pivot, 467 or 469 on the phone. When a pivot is ruled out it
// turns by rate times frame time: 1.0 * 0.5 is half a radian per update.
TEST_F(MovementGoals, TheSpinPivotsOrTurnsAtItsRate) {
    tTestScene scene;
    scene.SetFrameTime(0.5f);
    tPlayer player(&scene, 0, 0);
    cNPCActor carried(nullptr, 112, 48, 2, 32, 28);
    cSpinGoal goal(&player);
    goal.mParams.mTargetHeading = 2.0f;
    goal.mParams.mTurnRate = 1.0f;

    PutInAnimState(player, 62);
    goal.Update();
    EXPECT_EQ(player.mRequested, 467) << "a pivot from the idle";
    player.GetStatusInfo().mOnPhone = true;
    goal.Update();
    EXPECT_EQ(player.mRequested, 469);
    player.GetStatusInfo().mOnPhone = false;

    // A carried survivor of behaviour kind 1 keeps the spin to its turn rate.
    SurvivorStatusOf(&carried).mBehaviourKind = 1;
    player.GetStatusInfo().mCarriedActor = tActorHandle::Of(&carried);
    // The turn needs a known start. The fourth update reaches the target 2.0 and the fifth stays
    // there, so the last step must not overshoot.
    player.SetHeading(0.0f);
    for (float expected : {0.5f, 1.0f, 1.5f, 2.0f, 2.0f}) {
        goal.Update();
        EXPECT_EQ(player.mRequested, 63);
        EXPECT_NEAR(player.GetHeading(), expected, 1e-4f);
    }
    EXPECT_NEAR(player.GetStatusInfo().mTurnHeadingA, 2.0f, 1e-6f);
    // The force-idle byte forces the idle and is taken.
    player.GetStatusInfo().mForceIdle = true;
    // The survivor is still carried, so the forced idle is the carrying one, 63, and not 62.
    goal.Update();
    EXPECT_EQ(player.mForced, 63);
    EXPECT_FALSE(player.GetStatusInfo().mForceIdle);
}

// The call 725 starts from 677, 725, 675 and 704; from 62 or 730 the survivor is first sent to its
// idle 677. In levels 18 and 40 even 677 stays in the idle.
TEST_F(MovementGoals, ASurvivorsPreJoinCallStartsOnlyFromItsStatesOutsideTheSafehouses) {
    MakeSurvivor("srv_test");
    ASSERT_TRUE(mNPC.IsSurvivorNPC());
    tSurvivorStatus& s = SurvivorStatusOf(&mNPC);
    // The slot number and its entry belong together: the call needs the entry of the survivor's
    // own slot to be set.
    s.mMissionSlot = 2;
    s.mMissionSlotEntries[2] = true;
    struct tCase {
        int32_t mCurrent, mLevel, mExpected;
    } cases[] = {{677, 1, 725}, {725, 1, 725}, {675, 1, 725},  {704, 1, 725},
                 {62, 1, 677},  {730, 1, 677}, {677, 18, 677}, {677, 40, 677}};
    cNPCIdleGoal goal(&mNPC);
    for (const tCase& c : cases) {
        // One level per row; it is destroyed at the end of the pass, before the next one registers
        // itself.
        tTestLevel level(c.mLevel);
        // Zero makes the call due. It is written for each row because an update may change the
        // timer.
        s.mMissionTimer = 0.0f;
        Put(mNPC, c.mCurrent);
        goal.Update();
        EXPECT_EQ(mNPC.mRequested, c.mExpected) << c.mCurrent << " in level " << c.mLevel;
    }
    // The immediate byte forces the call once; a timer below 0 restarts within the intervals.
    tTestLevel level(1);
    s.mImmediatePreJoin = true;
    // The two values are the lower and upper bound for the restarted timer, which is why the
    // result is checked as a range and not as one number.
    s.mPreJoinInterval[0] = 5.0f;
    s.mPreJoinInterval[1] = 6.0f;
    s.mMissionTimer = -1.0f;
    Put(mNPC, 677);
    goal.Update();
    EXPECT_EQ(mNPC.mForced, 725);
    EXPECT_FALSE(s.mImmediatePreJoin);
    EXPECT_GE(s.mMissionTimer, 5.0f);
    EXPECT_LE(s.mMissionTimer, 6.0f);
}

// Both survivors request the call 725, but srv_europa alone takes over the heading parameter:
// starting from 0 it stores 1.0 and has 1.0 left to turn. The other keeps 0 in both fields.
TEST_F(MovementGoals, OnlyOneSurvivorKeepsFacingTheHeadingWhileItsCallIsDue) {
    tSurvivorStatus& s = SurvivorStatusOf(&mNPC);
    s.mMissionSlot = 0;
    s.mMissionSlotEntries[0] = true;
    cNPCIdleGoal goal(&mNPC);
    goal.mParams.mSetHeading = true;
    goal.mParams.mHeading = 1.0f;
    for (const char* name : {"srv_other", "srv_europa"}) {
        MakeSurvivor(name);
        mNPC.mSkeletonKind = 0;  // kind 7 never smooths its heading
        tTestLevel level(1);
        // Both names use the same NPC, so heading, turn fields and timer are set back on each
        // pass; otherwise the second name would start from the results of the first.
        mNPC.SetHeading(0.0f);
        // The second heading word already at the target: no pivot in place holds the smoothing back.
        mNPC.GetStatusInfo().mTurnHeadingA = 0.0f;
        mNPC.GetStatusInfo().mTurnHeadingB = 1.0f;
        s.mTurnRemaining = 0.0f;
        s.mMissionTimer = 0.0f;
        Put(mNPC, 677);
        goal.Update();
        const bool europa = std::strcmp(name, "srv_europa") == 0;
        EXPECT_NEAR(mNPC.GetStatusInfo().mTurnHeadingA, europa ? 1.0f : 0.0f, 1e-5f) << name;
        EXPECT_NEAR(s.mTurnRemaining, europa ? 1.0f : 0.0f, 1e-5f) << name;
        EXPECT_EQ(mNPC.mRequested, 725) << name;
    }
}

// Without a survivor definition the goal plays its own state parameter, which gives 62 until it is
// changed and is forced when mForce is set.
TEST_F(MovementGoals, TheNPCIdleOfAnNPCThatIsNoSurvivorPlaysItsState) {
    cNPCIdleGoal goal(&mNPC);
    Put(mNPC, 871);
    goal.Update();
    EXPECT_EQ(mNPC.mRequested, 62);
    goal.mParams.mState = 241;
    goal.mParams.mForce = true;
    goal.Update();
    EXPECT_EQ(mNPC.mForced, 241);
    // A poker seat comes first.
    int seat = 0;
    // State 241 and mForce are still set, so the request for 536 shows that the seat is looked at
    // before them.
    SurvivorStatusOf(&mNPC).mPokerSeat = &seat;
    goal.Update();
    EXPECT_EQ(mNPC.mRequested, 536);
    EXPECT_EQ(SurvivorStatusOf(&mNPC).mPokerAction, 21);
    // The status holds the address of a local variable, so it is cleared before that variable goes
    // out of scope.
    SurvivorStatusOf(&mNPC).mPokerSeat = nullptr;
}

// A survivor runs with 730, or 726 when pushing. In 731 the hold event decides between running on
// with 730 and returning to 677. An angle of 2.5 turns the survivor round, with 637, or 638 when
// the right-foot event is active.
TEST_F(MovementGoals, ASurvivorRunsPushesThroughAndTurnsRound) {
    cNPCRunGoal goal(&mNPC);
    goal.mParams.mDirection = Direction(0.0f);
    Put(mNPC, 636);
    goal.Update();
    EXPECT_EQ(mNPC.mRequested, -1) << "an NPC without a survivor behaviour does nothing";
    MakeSurvivor("srv_test");
    struct tCase {
        int32_t mCurrent;
        bool mPush, mHoldEvent, mRightFoot;
        float mAngle;
        int32_t mExpected;
    } cases[] = {
        {636, false, false, false, 0.0f, 730}, {636, true, false, false, 0.0f, 726},
        {731, false, false, false, 0.0f, 677}, {731, false, true, false, 0.0f, 730},
        {636, false, false, false, 2.5f, 637}, {636, false, false, true, 2.5f, 638},
    };
    for (const tCase& c : cases) {
        mNPC.SetHeading(0.0f);
        goal.mParams.mPush = c.mPush;
        goal.mParams.mDirection = Direction(c.mAngle);
        // A row activates one event at most, and Put replaces the list, so no event carries over
        // to the next row.
        if (c.mHoldEvent) {
            Put(mNPC, c.mCurrent, {0xe66014adu});
        } else if (c.mRightFoot) {
            Put(mNPC, c.mCurrent, {0xa22817e0u});
        } else {
            Put(mNPC, c.mCurrent);
        }
        goal.Update();
        EXPECT_EQ(mNPC.mRequested, c.mExpected) << c.mCurrent << " " << c.mAngle;
    }
}

// A NaN heading, position, direction, speed, target or turn rate must not reach the actor, and
// neither must a negative rate. The idle row uses state 62 because that is where the idle goal
// would otherwise place the actor.
TEST_F(MovementGoals, ParametersThatAreNoNumbersLeaveTheActorWhereItIs) {
    const float nan = std::nanf("");
    tTestScene scene;
    scene.SetFrameTime(0.5f);
    tPlayer player(&scene, 0, 0);
    player.SetAnimFrame(COORD3(1.0f, 2.0f, 3.0f), 0.25f);
    // The heading is read back from the actor, so the exact comparison below does not depend on
    // how 0.25 is stored.
    const float heading = player.GetHeading();
    cIdleGoal idle(&player);
    idle.mParams.mSetHeading = idle.mParams.mSetPosition = true;
    idle.mParams.mHeading = nan;
    idle.mParams.mPosition = COORD3(nan, 0.0f, nan);
    cRunGoal run(&player);
    run.mParams.mDirection = COORD3(nan, 0.0f, nan);
    run.mParams.mSpeed = nan;
    cSpinGoal spin(&player);
    struct tCase {
        cGoal* mGoal;
        int32_t mState;
        float mTargetHeading, mTurnRate;
    } cases[] = {{&idle, 62, 0.0f, 0.0f},
                 {&run, 636, 0.0f, 0.0f},
                 {&spin, 450, nan, 1.0f},
                 {&spin, 450, 1.0f, nan},
                 {&spin, 450, 1.0f, -4.0f}};
    for (const tCase& c : cases) {
        // The two spin values are written for all rows, but they matter just where the spin goal
        // is the one updated.
        spin.mParams.mTargetHeading = c.mTargetHeading;
        spin.mParams.mTurnRate = c.mTurnRate;
        PutInAnimState(player, c.mState);
        c.mGoal->Update();
        // NaN equals nothing, itself included, so a NaN that slipped into the heading would fail
        // this comparison too.
        EXPECT_EQ(player.GetHeading(), heading) << c.mState;
        EXPECT_EQ(player.GetPosition(), COORD3(1.0f, 2.0f, 3.0f)) << c.mState;
    }
}

// Goals built without an actor must accept Enter and return false from Update. They are called
// through cGoal pointers, so the overrides of the concrete types are what runs.
TEST(MovementGoalsWithoutOwner, AGoalBuiltWithoutItsActorDoesNothing) {
    cIdleGoal idle;
    cNPCIdleGoal npcIdle;
    cRunGoal run;
    cNPCRunGoal npcRun;
    cJumpGoal jump;
    cFallGoal fall;
    cLadderGoal ladder;
    cDodgeGoal dodge;
    cPivotGoal pivot;
    cChargeGoal charge;
    cBackUpGoal backUp;
    cSpinGoal spin;
    for (cGoal* goal : std::initializer_list<cGoal*>{&idle, &npcIdle, &run, &npcRun, &jump, &fall, &ladder, &dodge,
                                                     &pivot, &charge, &backUp, &spin}) {
        goal->Enter();
        EXPECT_FALSE(goal->Update());
    }
    // These helpers can be called without going through Update, so they need their own answer for
    // a goal with no actor: nothing done, false, or an angle of 0.
    idle.UpdateHold();
    EXPECT_FALSE(npcIdle.IsPreJoinCallDue());
    EXPECT_EQ(run.AngleToDirection(), 0.0f);
}

// The player's dodge ignores the state 700 in its parameters and uses 123, requested or forced.
// The NPC's pivot does follow its parameter, 723, while the player's default pivot gives 61.
TEST_F(MovementGoals, TheSmallGoalsPlayTheirStates) {
    cDodgeGoal dodge(&mPlayer);
    dodge.mParams.mHeading = 0.5f;
    dodge.mParams.mState = 700;
    dodge.Update();
    EXPECT_EQ(mPlayer.mRequested, 123) << "a player dodges with its own state";
    EXPECT_NEAR(Status().mTurnHeadingA, 0.5f, 1e-6f);
    dodge.mParams.mForce = true;
    dodge.Update();
    EXPECT_EQ(mPlayer.mForced, 123);

    cPivotGoal pivot(&mPlayer);
    pivot.Update();
    EXPECT_EQ(mPlayer.mRequested, 61);
    cPivotGoal npcPivot(&mNPC);
    npcPivot.mParams.mState = 723;
    npcPivot.mParams.mDirection = Direction(-1.0f);
    npcPivot.Update();
    EXPECT_EQ(mNPC.mRequested, 723);
    EXPECT_NEAR(mNPC.GetStatusInfo().mTurnHeadingA, -1.0f, 1e-5f);

    cLadderGoal ladder(&mPlayer);
    ladder.mParams.mDirection = Direction(2.0f);
    ladder.Update();
    EXPECT_NEAR(mPlayer.GetHeading(), 2.0f, 1e-5f);

    cBackUpGoal backUp(&mNPC);
    // The pivot above left 723 in the recorder, so without this the check for -1 would fail.
    mNPC.Clear();
    backUp.Update();
    EXPECT_EQ(mNPC.mRequested, -1) << "891 plays nothing";
    backUp.mParams.mState = 40;
    backUp.Update();
    EXPECT_EQ(mNPC.mRequested, 40);
    cChargeGoal charge(&mPlayer);
    // The charge goal starts with the same 891 that plays nothing for the back-up goal, so a real
    // state has to be set first.
    EXPECT_EQ(charge.mParams.mState, 891);
    charge.mParams.mState = 25;
    charge.Update();
    EXPECT_EQ(mPlayer.mRequested, 25);
}

// A state graph that leads from the walk to the idle through the kick.
class MovementGoalsKick : public cAnimationManagerTest {
protected:
    // Writes one state of the graph as text. A destination below 0 leaves out the transition:
    // State(62, -1) is a state with no way out, and State(871, 375) leads on to 375.
    static std::string State(int32_t id, int32_t destination) {
        std::string text = "cGenericAnimState " + std::to_string(id) + " {\n";
        if (destination >= 0) text += "  cGenericTransitioner to { Dest = \"" + std::to_string(destination) + "\" }\n";
        return text + "}\n";
    }
};

TEST_F(MovementGoalsKick, AKickOnTheWayMakesTheGoalForceItsStateWithOneLogLine) {
    // From 871 the way to 62 leads through kick state 375, while 636 reaches 62 directly. That
    // gives one graph with both the forced and the plain case.
    ASSERT_TRUE(LoadGraph(State(871, 375) + State(375, 62) + State(62, -1) + State(636, 62)));
    // Confirms that the first step is the kick; otherwise the forced result below would prove
    // nothing.
    ASSERT_EQ(mManager->GetNextState(871, 62).mState, 375);
    struct tCase {
        uint8_t mFinal;
        const char* mLog;
    } cases[] = {{0, "transition_state == ANIMSTATE_KICK\n"}, {1, ""}};
    // The final switch affects just the log: at 0 the line is written, at 1 the output is empty,
    // and the state is forced in both rows.
    for (const tCase& c : cases) {
        tRecorder<cPlayerActor> player(nullptr, 0, 0);
        cIdleGoal idle(&player);
        cRunGoal run(&player);
        run.mParams.mDirection = Direction(0.0f);
        PutInAnimState(player, 871);
        testsupport::cFinalSwitch logging(c.mFinal);
        // Capturing starts right before the update, so the compared text holds nothing from the
        // setup.
        testing::internal::CaptureStdout();
        idle.Update();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(player.mRequested, 62);
        EXPECT_EQ(player.mForced, 62) << "forced whether or not the line is written";
        EXPECT_EQ(log, c.mLog);
        // No kick on the way: the idle is only asked for.
        player.Clear();
        // The recorder has just been cleared of the forced 62, so -1 here means that this update
        // forced nothing.
        PutInAnimState(player, 636);
        idle.Update();
        EXPECT_EQ(player.mForced, -1);
    }
}

}  // namespace
