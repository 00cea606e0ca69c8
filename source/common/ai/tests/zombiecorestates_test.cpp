// The core cycle of an ordinary zombie headless: a fake world answers the state rules' questions, and
// the real handler tables run idle, wander, chase and attack through the driver. Tables give the
// expected states, keys and blends.
#include <gtest/gtest.h>

#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Radians per degree, pi / 180, so tables can give angles in degrees.
constexpr float DEG = 0.017453293f;

// Answers the rules from scripted values and records what they asked for.
class cFakeStateServices : public cZombieStateServices {
public:
    // mRandom is the fraction of the range: 0 gives the low end and 0.5 the middle, so a timer
    // drawn from a range becomes a fixed number.
    float RandomFloat(float range) override { return range * mRandom; }
    bool IsLowFrequencyPick(const cZombieInfo&, int32_t) override { return mPicked; }
    bool IsZombieCalm() override { return mCalm; }
    // When it returns false the caller's state is left untouched. When it returns true the answer
    // may still be ZOMBIESTATE_NONE, which tells the zombie to keep what it is doing.
    bool FollowRemoteState(cZombieInfo&, cScene*, int32_t* state) override {
        if (!mFollow) return false;
        *state = mRemoteState;
        return true;
    }
    int32_t GetStateSyncClass(const cZombieInfo&, int32_t) override { return 2; }
    void StartShoveReaction(cZombieInfo&) override { mCalls.push_back("shove"); }
    // By default the scripted view is returned with the actor's real position, so a test moves the
    // actor and sets the other properties by hand. With mGameActorView set, the game's own reading
    // answers instead, null included.
    bool DescribeActor(const cZombieInfo& zombie, const void* actor, tZombieActorView* view) override {
        if (mGameActorView) return cZombieStateServices::DescribeActor(zombie, actor, view);
        if (actor == nullptr) return false;
        *view = mActor;
        // Set after the copy, which would otherwise overwrite it with the scripted record's value.
        view->mValid = true;
        // The cast back from void is sound because Make stores the target as a cGameActor pointer.
        // Storing the derived pointer without that conversion could give a different address.
        view->mPosition = static_cast<const cGameActor*>(actor)->GetPosition();
        return true;
    }
    bool CanAttackActor(const cZombieInfo&, const void*, float) override { return mCanAttack; }
    // Keeps a net count: entering an attack adds 1, and leaving it has to bring the count back to
    // 0.
    void AddAttacker(const void*, int32_t delta) override { mAttackers += delta; }
    // Writes collision kind, attack type and damage as one string, with the damage cut to a whole
    // number, so 40.0 reads "40". The zombie itself is not hurt.
    void ProcessHit(cZombieInfo&, tHitInfo& hit) override {
        mCalls.push_back("hit " + std::to_string(hit.mCollisionKind) + " " + std::to_string(hit.mAttackType) + " " +
                         std::to_string(static_cast<int32_t>(hit.mDamage)));
    }
    const void* FindNPC(const cScene*, const char* name) override { return mNpc ? name : nullptr; }
    void PlayNPCLine(const void*, const char* line) override { mCalls.push_back(line); }
    bool CinematicForbidsAttacks(const cZombieInfo&) override { return false; }
    bool IsNight(const cScene*) override { return mNight; }

    float mRandom = 0.0f;
    bool mGameActorView = false;  // the game's own reading of the actor
    bool mPicked = true;
    bool mCalm = false;
    bool mFollow = false;
    // The default means that the remote side has no state to offer.
    int32_t mRemoteState = ZOMBIESTATE_NONE;
    bool mCanAttack = false;
    bool mNpc = false;
    bool mNight = false;
    int32_t mAttackers = 0;
    // Everything about the actor except validity and position, which DescribeActor fills in on
    // each call.
    tZombieActorView mActor;
    // Shoves, hits and spoken lines in one list, in order, so comparing the whole list also shows
    // that nothing else was asked for.
    std::vector<std::string> mCalls;
};

// Holds one world, one target actor and one animation record, which each zombie made by Make
// shares. Many tests spawn the same slot again for each case, so Make resets what an earlier case
// may have left.
class ZombieCoreStatesTest : public ::testing::Test {
public:
    // The actor needs the scene, so mWorld must stay declared before mActor.
    ZombieCoreStatesTest() : mActor(&mWorld.Scene()) {
        SetZombieStateServices(&mServices);
        // A length of 1 s makes the slot's time equal to the played fraction: 0.5 is halfway and
        // 1.0 is the end.
        mAnimation.mDuration = 1.0f;
        mAnimInfo.mSlots[0].mResource = &mAnimation;
        mActor.SetPosition(COORD3(0.0f, 0.0f, 5.0f));
    }
    ~ZombieCoreStatesTest() override {
        // The zombies borrow the fixture's one body. The pointers are taken back before the
        // members are destroyed, so no zombie in the world holds on to it during teardown.
        for (int32_t i = 0; i < zombietest::NUM_ZOMBIES; ++i) mWorld.Zombie(i).mPhysicsProxy = nullptr;
        SetZombieStateServices(nullptr);
    }
    // Shared by all zombies of a test and owned by none of them.
    tZombiePhysicsEntry mBody;

    // A locally owned zombie at the origin facing +z, in the state, with an animation record and the
    // actor as its current target.
    cZombieInfo& Make(int32_t state, int32_t bodyType = 0, int32_t index = 1) {
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.mAnimInfo = &mAnimInfo;
        // The slot may have been used by the previous case, so the finished flag and the active
        // events are cleared here.
        zombie.mAnimSlotFinished = false;
        zombie.mActiveAnimEventCount = 0;
        zombie.mBehaviourItem = &mBehaviour;
        zombie.mAnimSetItem = &mAnimSet;
        zombie.mPhysicsProxy = &mBody;  // a body without a kit proxy: the states that ragdoll touch its filter
        // Both states are written directly, so no enter handler runs: the zombie is simply in the
        // state. To see a state entered, a test changes the desired state and calls Run.
        zombie.GetPriorityCalcInfo()->SetState(state);
        zombie.mDesiredState = static_cast<int8_t>(state);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        // The cast fixes the pointer type before it is stored without a type; DescribeActor relies
        // on it when it casts back.
        info.mTargets[0] = tZombieTarget(tZombieTarget::KIND_ACTOR, static_cast<cGameActor*>(&mActor), 25.0f);
        info.mNumTargets = 1;
        info.mCurrentTarget = 0;
        info.mReachable = true;
        return zombie;
    }
    // Sets the shared record, so it affects all zombies made here. The time is read against the 1
    // s duration.
    void Finish(bool finished) { mAnimInfo.mSlots[0].mTime = finished ? 1.0f : 0.5f; }
    // One frame of the driver: the state's update runs and a requested change can be carried out
    // in the same call.
    void Run(cZombieInfo& zombie) { zombie.UpdateStateMachine(&mWorld.Scene()); }

    // The zombies' target: a player actor on the world's scene.
    class cTargetActor : public cPlayerActor {
    public:
        // Switched to active at once, so the actor can serve as a target without further setup.
        explicit cTargetActor(cScene* scene) : cPlayerActor(scene, 0, 0) { SetInactive(false); }
    };
    zombietest::cZombieTestWorld mWorld;
    cTargetActor mActor;
    cFakeStateServices mServices;
    tAnimation mAnimation;
    tZombieAnimInfo mAnimInfo;
    cZombieBehaviourItem mBehaviour;
    cZombieAnimSetItem mAnimSet;
};

// The factor does not rise with the index: 37 gives 0.8845, 29 gives 1.1485, and both 0 and 40
// give exactly 1. Index 7 with 1.1155 is used again by the next test.
TEST(ZombieSpeedFactorTest, TheIndexGivesTheFactor) {
    const struct {
        int32_t mIndex;
        float mFactor;
    } cases[] = {{37, 0.8845f}, {40, 1.0f}, {29, 1.1485f}, {0, 1.0f}, {15, 0.9175f}, {7, 1.1155f}};
    for (const auto& c : cases) EXPECT_NEAR(GetZombieSpeedFactor(c.mIndex), c.mFactor, 1e-5f) << c.mIndex;
}

// Enters each state through the driver, then calls its exit handler through the table. Calling it
// directly keeps the enter handler of a following state from setting the factor again.
TEST_F(ZombieCoreStatesTest, EnteringIdleAndWanderSetsTheirTimersAndTheSpeedFactorAndLeavingResetsIt) {
    // The middle of each range: idle adds 35 to its base of 20, and wander adds 17.5 to its base
    // of 5.
    mServices.mRandom = 0.5f;
    const struct {
        int32_t mState;
        float mTimer;
    } cases[] = {{ZOMBIESTATE_IDLE, 20.0f + 35.0f}, {ZOMBIESTATE_WANDER, 5.0f + 17.5f}};
    for (const auto& c : cases) {
        // Slot 7 is chosen for its speed factor of 1.1155; a slot with factor 1 could not show
        // that leaving resets it.
        cZombieInfo& zombie = Make(ZOMBIESTATE_NONE, 0, 7);
        zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_NONE);
        // The desired state now differs from the current one, which is what makes the driver enter
        // it.
        zombie.mDesiredState = static_cast<int8_t>(c.mState);
        Run(zombie);
        EXPECT_EQ(zombie.GetState(), c.mState);
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mCountdown, c.mTimer) << c.mState;
        EXPECT_NEAR(zombie.GetUpdateInfo()->mSpeedFactor, 1.1155f, 1e-5f);
        ZombieStateExitTable[c.mState](&zombie, &mWorld.Scene());
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mSpeedFactor, 1.0f);
    }
}

// Calls the can-leave handlers directly and checks what they write on the zombie and the
// transition. The change of state itself does not take place.
TEST_F(ZombieCoreStatesTest, TheCanLeaveHandlersSetTheTabledBlends) {
    // Four different values, so each expected blend points to one field of the item. The other
    // blends in the table, 0.3, 0.5, 0.85 and 0, are set by the handlers and not by the item.
    mAnimSet.mIdleToChaseBlendTime = 0.11f;
    mAnimSet.mIdleToWanderBlendTime = 0.12f;
    mAnimSet.mChaseToIdleBlendTime = 0.13f;
    mAnimSet.mWanderToIdleBlendTime = 0.14f;
    const struct {
        int32_t mFrom, mTo;
        bool mOnFire;
        float mBlend;
        bool mRootAlign;
    } cases[] = {
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_CHASE, false, 0.11f, true},
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_WANDER, false, 0.12f, false},
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_ATTACK, false, 0.3f, true},
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_BLOCKED, false, 0.0f, false},
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_DEAD, false, 0.0f, false},
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_CHASE, true, 0.5f, true},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_IDLE, false, 0.13f, true},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_WANDER, false, 0.3f, false},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_ATTACK, false, 0.3f, true},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_BLOCKED, false, 0.85f, false},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_BLOCKED, true, 0.85f, false},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_RAGDOLL, false, 0.0f, false},
        {ZOMBIESTATE_WANDER, ZOMBIESTATE_IDLE, false, 0.14f, true},
        {ZOMBIESTATE_WANDER, ZOMBIESTATE_CHASE, false, 0.3f, false},
        {ZOMBIESTATE_WANDER, ZOMBIESTATE_ATTACK, false, 0.3f, true},
        {ZOMBIESTATE_WANDER, ZOMBIESTATE_SLIPPING, true, 0.5f, false},
    };
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(c.mFrom);
        // Burning replaces the idle-to-chase blend of 0.11 with 0.5, but leaves chase-to-blocked
        // at 0.85.
        zombie.GetUpdateInfo()->mOnFire = c.mOnFire;
        tZombieTransition transition;
        // Starts at the opposite value, so a 0 afterwards must have been written by the handler.
        transition.mCutAnimation = 1;
        EXPECT_TRUE(ZombieStateCanLeaveTable[c.mFrom](c.mTo, &zombie, &transition, &mWorld.Scene()));
        const std::string name = std::string(GetZombieStateShortName(c.mFrom)) + "->" + GetZombieStateShortName(c.mTo);
        EXPECT_EQ(transition.mFilled, 1) << name;
        EXPECT_EQ(transition.mCutAnimation, 0) << name;
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mBlendTime, c.mBlend) << name;
        EXPECT_EQ(zombie.GetUpdateInfo()->mRootAlign, c.mRootAlign) << name;
    }
}

// Requests are made one after another on the same zombie, so each check depends on the one before:
// the flag is set, cleared, set for the local player and cleared again.
TEST_F(ZombieCoreStatesTest, RequestStateIsRefusedWhileFrozenAndKeepsAChaserOfTheLocalPlayerUpdating) {
    cZombieInfo& zombie = Make(ZOMBIESTATE_IDLE);
    tZombiePriorityCalcInfo& calc = *zombie.GetPriorityCalcInfo();
    // The third argument asks for the flag directly. The next request leaves it out, which clears
    // the flag again.
    RequestState(&zombie, ZOMBIESTATE_WANDER, true);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_WANDER);
    EXPECT_TRUE(calc.Has(tZombiePriorityCalcInfo::KEEP_UPDATING));
    RequestState(&zombie, ZOMBIESTATE_IDLE);
    EXPECT_FALSE(calc.Has(tZombiePriorityCalcInfo::KEEP_UPDATING));
    mServices.mActor.mLocalPlayer = true;
    // Here the flag comes from the target: a chase after the local player sets it without being
    // asked.
    RequestState(&zombie, ZOMBIESTATE_CHASE);
    EXPECT_TRUE(calc.Has(tZombiePriorityCalcInfo::KEEP_UPDATING));
    // The request below is the same as before, but a local player in a grab no longer keeps the
    // chaser updating.
    mServices.mActor.mBeingGrabbed = true;
    RequestState(&zombie, ZOMBIESTATE_CHASE);
    EXPECT_FALSE(calc.Has(tZombiePriorityCalcInfo::KEEP_UPDATING));
    zombie.GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
    // The frozen state and the target level are set together, then the attack request is dropped
    // and the desired state stays at the last one accepted, CHASE.
    zombie.GetUpdateInfo()->mTargetFreezeLevel = 1.0f;
    RequestState(&zombie, ZOMBIESTATE_ATTACK);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_CHASE);
}

// The common start of WANDER: what stops the update, and what it asks for.
TEST_F(ZombieCoreStatesTest, TheCommonStartStopsForCalmHitsRemoteStatesAndTrips) {
    // One reason to stop per case, with the desired state left behind and the one service call
    // expected.
    struct tCase {
        const char* mName;
        // A plain function pointer, so the setup lambdas capture nothing and get the services and
        // the zombie as arguments.
        void (*mSetUp)(cFakeStateServices&, cZombieInfo&);
        int32_t mDesired;
        // Null means that no call at all may be recorded.
        const char* mCall;
    };
    // Two kinds of outcome: calm, a pending hit and a remote state change the desired state, while
    // a trip, a lost limb and zero health leave it at WANDER and go through a service call.
    const tCase cases[] = {
        {"calm", [](cFakeStateServices& s, cZombieInfo&) { s.mCalm = true; }, ZOMBIESTATE_IDLE, nullptr},
        {"pending hit", [](cFakeStateServices&, cZombieInfo& z) { z.GetUpdateInfo()->mMoveRequest.mPendingHit = true; },
         ZOMBIESTATE_TAKINGDAMAGE, nullptr},
        {"remote attack",
         [](cFakeStateServices& s, cZombieInfo& z) {
             // Owned by another machine, so the state offered by FollowRemoteState is taken over.
             z.SetOwner(2);
             s.mFollow = true;
             s.mRemoteState = ZOMBIESTATE_ATTACK;
         },
         ZOMBIESTATE_ATTACK, nullptr},
        {"remote nothing",
         [](cFakeStateServices& s, cZombieInfo& z) {
             // The remote state stays at NONE, so the zombie goes on wandering even though the
             // call reported success.
             z.SetOwner(2);
             s.mFollow = true;
         },
         ZOMBIESTATE_WANDER, nullptr},
        {"trip", [](cFakeStateServices&, cZombieInfo& z) { z.GetUpdateInfo()->mProbeStatus |= tZombieUpdateInfo::PROBE_TRIP; },
         ZOMBIESTATE_WANDER, "shove"},
        {"head off",
         [](cFakeStateServices&, cZombieInfo& z) {
             z.mRemovedLimbs = cZombieInfo::REMOVED_HEAD;
             // The hit takes the whole remaining health, so 40 must reappear as the last number of
             // the call. The lost leg costs 0.
             z.mHealth = 40.0f;
         },
         ZOMBIESTATE_WANDER, "hit 7 69 40"},
        {"leg off", [](cFakeStateServices&, cZombieInfo& z) { z.mRemovedLimbs = 0x10; }, ZOMBIESTATE_WANDER, "hit 7 10 0"},
        {"no health", [](cFakeStateServices&, cZombieInfo& z) { z.mHealth = 0.0f; }, ZOMBIESTATE_WANDER, "hit 13 50 0"},
    };
    for (const tCase& c : cases) {
        // Assigning a new object resets the script and the log, while the registered pointer stays
        // good because the address is the same.
        mServices = cFakeStateServices();
        // Turns off the occasional checks behind IsLowFrequencyPick, which could otherwise ask for
        // a state of their own.
        mServices.mPicked = false;
        cZombieInfo& zombie = Make(ZOMBIESTATE_WANDER);
        c.mSetUp(mServices, zombie);
        // The update is called without the driver, so the request can be read from the desired
        // state before anything acts on it.
        ZombieWanderUpdate(&zombie, &mWorld.Scene());
        EXPECT_EQ(zombie.GetDesiredState(), c.mDesired) << c.mName;
        EXPECT_EQ(mServices.mCalls, c.mCall ? std::vector<std::string>{c.mCall} : std::vector<std::string>{}) << c.mName;
        // A trip is used up by the frame that handles it; left set, it would start a new shove on
        // the next one.
        EXPECT_EQ(zombie.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_TRIP, 0) << c.mName;
    }
}

// The limit lies between 4 and 6 degrees and is tested with its sign: 6 clears the countdown, -6
// does not. A zombie owned elsewhere is left alone whatever the turn.
TEST_F(ZombieCoreStatesTest, ATurnPastTheSentFacingClearsTheSendCountdownOnlyOneWay) {
    const struct {
        float mTurnDegrees;
        bool mLocal;
        bool mCleared;
    } cases[] = {{6.0f, true, true}, {-6.0f, true, false}, {4.0f, true, false}, {6.0f, false, false}};
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_WANDER);
        if (!c.mLocal) zombie.SetOwner(2);
        tZombieDeadReckonInfo& network = *zombie.GetDeadReckonInfo();
        // All bits of the countdown are set first, so a cleared field can be told from one that
        // was never running.
        network.mFlags |= tZombieDeadReckonInfo::SEND_COUNTDOWN_MASK;
        zombie.GetUpdateInfo()->mSentFacing = 1.0f;
        // 6 degrees are about 0.105 rad, so the facing goes from 1.0 to about 1.105.
        zombie.GetUpdateInfo()->mFacing = 1.0f + c.mTurnDegrees * DEG;
        MarkTurnForResend(&zombie);
        EXPECT_EQ((network.mFlags & tZombieDeadReckonInfo::SEND_COUNTDOWN_MASK) == 0, c.mCleared) << c.mTurnDegrees;
    }
}

// Calls the test directly and changes one condition per case against the first row, the plain
// chase at 5 m ahead.
TEST_F(ZombieCoreStatesTest, TheChaseTestWeighsDistanceFacingAndTheZombiesOwnState) {
    struct tCase {
        const char* mName;
        COORD3 mActorAt;
        float mFacingAngle;
        void (*mSetUp)(cFakeStateServices&, cZombieInfo&);
        bool mChase;
    };
    // For the cases that distance and facing decide alone.
    auto none = [](cFakeStateServices&, cZombieInfo&) {};
    // Sight is 10 m. At 15 m ahead the actor is refused, and at 15 m behind it is accepted with a
    // facing angle of 90 but not with 180. At 0.5 m it is too near, whatever the facing.
    const tCase cases[] = {
        {"ahead in sight", COORD3(0.0f, 0.0f, 5.0f), 90.0f, none, true},
        {"ahead beyond sight", COORD3(0.0f, 0.0f, 15.0f), 90.0f, none, false},
        {"behind beyond sight", COORD3(0.0f, 0.0f, -15.0f), 90.0f, none, true},
        {"behind, wide facing", COORD3(0.0f, 0.0f, -15.0f), 180.0f, none, false},
        {"too near", COORD3(0.0f, 0.0f, 0.5f), 90.0f, none, false},
        {"on fire", COORD3(0.0f, 0.0f, 5.0f), 90.0f,
         [](cFakeStateServices&, cZombieInfo& z) { z.GetUpdateInfo()->mOnFire = true; }, false},
        {"unreachable", COORD3(0.0f, 0.0f, 5.0f), 90.0f,
         [](cFakeStateServices&, cZombieInfo& z) { z.GetUpdateInfo()->mReachable = false; }, false},
        {"dead actor", COORD3(0.0f, 0.0f, 5.0f), 90.0f, [](cFakeStateServices& s, cZombieInfo&) { s.mActor.mDead = true; },
         false},
        {"hidden actor", COORD3(0.0f, 0.0f, 5.0f), 90.0f,
         [](cFakeStateServices& s, cZombieInfo&) { s.mActor.mHidden = true; }, false},
        {"full of pursuers", COORD3(0.0f, 0.0f, 5.0f), 90.0f,
         [](cFakeStateServices& s, cZombieInfo&) { s.mActor.mAcceptsPursuer = false; }, false},
        {"gas zombie ignores pursuers", COORD3(0.0f, 0.0f, 5.0f), 90.0f,
         [](cFakeStateServices& s, cZombieInfo& z) {
             // Refusing pursuers stops an ordinary zombie, as the row above shows; the body type
             // set next is what lifts the rule.
             s.mActor.mAcceptsPursuer = false;
             z.mBodyType = BODYTYPE_GAS_ZOMBIE;
         },
         true},
    };
    for (const tCase& c : cases) {
        mServices = cFakeStateServices();
        // Written for each case because the behaviour item belongs to the fixture and keeps the
        // last value.
        mBehaviour.mCanAttackFacingAngle = c.mFacingAngle;
        mBehaviour.mAwareOfActorToPursueLOSDistance = 10.0f;
        mActor.SetPosition(c.mActorAt);
        cZombieInfo& zombie = Make(ZOMBIESTATE_IDLE);
        c.mSetUp(mServices, zombie);
        EXPECT_EQ(ShouldChaseTarget(&zombie, zombie.GetUpdateInfo()->GetCurrentTarget(), &mWorld.Scene(), false), c.mChase)
            << c.mName;
    }
}

// The contact radius of a player target is its radius (0.35) + 0.77 = 1.12 m, whatever the actor's
// size or scale: nearer than that the chase test fails and a chase ending its walk there stops (IDLE,
// or BLOCKED after 2.75 s of chasing); farther the walk goes on until the attack test takes over.
TEST_F(ZombieCoreStatesTest, ThePlayersContactRadiusEndsTheChaseJustOutsideItsReach) {
    // 1.1 and 1.14 m lie on either side of the 1.12 m radius. Rows that repeat a distance at scale
    // 2 must give the same result as at scale 1.
    const struct {
        float mDistance;
        float mScale;
        bool mChase;
        int32_t mAfterWalk;  // the state after a finished chase walk
    } cases[] = {
        {0.5f, 1.0f, false, ZOMBIESTATE_IDLE}, {1.1f, 1.0f, false, ZOMBIESTATE_IDLE},
        {1.1f, 2.0f, false, ZOMBIESTATE_IDLE}, {1.14f, 1.0f, true, ZOMBIESTATE_CHASE},
        {1.6f, 1.0f, true, ZOMBIESTATE_CHASE}, {1.6f, 2.0f, true, ZOMBIESTATE_CHASE},
        {9.0f, 1.0f, true, ZOMBIESTATE_CHASE},
    };
    for (const auto& c : cases) {
        mServices = cFakeStateServices();
        // The radius has to come from the game's own reading of the player; the scripted view
        // would return whatever the test had put into it.
        mServices.mGameActorView = true;
        mBehaviour.mCanAttackFacingAngle = 180.0f;
        mBehaviour.mAwareOfActorToPursueLOSDistance = 10.0f;
        mActor.SetScale(COORD3(c.mScale, c.mScale, c.mScale));
        mActor.SetPosition(COORD3(0.0f, 0.0f, c.mDistance));
        cZombieInfo& zombie = Make(ZOMBIESTATE_CHASE);
        // Checked before the frame below, since running the driver may change the state that the
        // question is about.
        EXPECT_EQ(ShouldChaseTarget(&zombie, zombie.GetUpdateInfo()->GetCurrentTarget(), &mWorld.Scene(), true),
                  c.mChase)
            << c.mDistance << " scale " << c.mScale;
        // The chase decides where to go next when its walk ends, so the walk is put at its end.
        Finish(true);
        Run(zombie);
        EXPECT_EQ(zombie.GetState(), c.mAfterWalk) << c.mDistance << " scale " << c.mScale;
    }
    mActor.SetScale(COORD3(1.0f, 1.0f, 1.0f));
}

// Frames of the driver with the game's handler tables: the state after each.
TEST_F(ZombieCoreStatesTest, TheCoreCycleRunsThroughTheDriver) {
    // One frame per case: a start state, a change to the world or the zombie, and the state that
    // must follow.
    struct tCase {
        const char* mName;
        int32_t mStart;
        int32_t mBodyType;
        // Gets the whole fixture, because cases also move the actor and the animation, not just
        // the services and the zombie.
        void (*mSetUp)(ZombieCoreStatesTest&, cZombieInfo&);
        int32_t mState;
        uint32_t mKey;  // the animation last played (0: not checked)
    };
    // Rows are best read in pairs: the same setup with one more condition, such as no owner, a
    // running cool-down or a frozen body, must keep the attack from starting.
    const tCase cases[] = {
        {"idle hears its target and chases", ZOMBIESTATE_IDLE, 0,
         [](ZombieCoreStatesTest&, cZombieInfo& z) { z.GetUpdateInfo()->mProbeStatus = tZombieUpdateInfo::PROBE_HEARD; },
         ZOMBIESTATE_CHASE, 0x704D3F8F},
        {"idle without news keeps idling", ZOMBIESTATE_IDLE, 0, [](ZombieCoreStatesTest&, cZombieInfo&) {},
         ZOMBIESTATE_IDLE, 0},
        {"idle ends and wanders to its point", ZOMBIESTATE_IDLE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             // The actor is put 30 m away so that the end of idling leads to the wander point and
             // not to a chase.
             t.mActor.SetPosition(COORD3(0.0f, 0.0f, 30.0f));
             z.GetUpdateInfo()->mHasWanderTarget = true;
             t.Finish(true);
         },
         ZOMBIESTATE_WANDER, 0},
        {"idle in reach attacks", ZOMBIESTATE_IDLE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo&) { t.mServices.mCanAttack = true; }, ZOMBIESTATE_ATTACK, 0x6CCEF107},
        {"idle owned by nobody does not attack", ZOMBIESTATE_IDLE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             t.mServices.mCanAttack = true;
             // The attack is possible, but a zombie without an owner may not begin it.
             z.SetOwner(tZombieDeadReckonInfo::OWNER_NONE);
         },
         ZOMBIESTATE_IDLE, 0},
        {"cooling down idles on", ZOMBIESTATE_IDLE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             t.mServices.mCanAttack = true;
             // Any time left on the cool-down holds the attack back, though the actor is in reach.
             z.GetUpdateInfo()->mAttackCooldown = 2.0f;
         },
         ZOMBIESTATE_IDLE, 0},
        {"wander ends without a point and idles", ZOMBIESTATE_WANDER, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             t.mActor.SetPosition(COORD3(0.0f, 0.0f, 30.0f));
             // The end of the wander is signalled by the zombie's own flag here, while the shared
             // record stays at half its length.
             z.mAnimSlotFinished = true;
         },
         ZOMBIESTATE_IDLE, 0x1B13E121},
        {"wander in reach attacks", ZOMBIESTATE_WANDER, 1,
         [](ZombieCoreStatesTest& t, cZombieInfo&) { t.mServices.mCanAttack = true; }, ZOMBIESTATE_ATTACK, 0xFB6276AB},
        {"chase in reach attacks", ZOMBIESTATE_CHASE, 21,
         [](ZombieCoreStatesTest& t, cZombieInfo&) { t.mServices.mCanAttack = true; }, ZOMBIESTATE_ATTACK, 0xFB6276AB},
        {"chase of a high BodyType attacks as BodyType 2", ZOMBIESTATE_CHASE, 33,
         [](ZombieCoreStatesTest& t, cZombieInfo&) { t.mServices.mCanAttack = true; }, ZOMBIESTATE_ATTACK, 0x6CCEF107},
        {"frozen chase stays", ZOMBIESTATE_CHASE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             t.mServices.mCanAttack = true;
             z.GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
             // Frozen as in the request test, so the attack that is in reach is not taken up.
             z.GetUpdateInfo()->mTargetFreezeLevel = 1.0f;
         },
         ZOMBIESTATE_CHASE, 0},
        {"gas zombie within 1 m idles", ZOMBIESTATE_CHASE, BODYTYPE_GAS_ZOMBIE,
         [](ZombieCoreStatesTest& t, cZombieInfo&) { t.mActor.SetPosition(COORD3(0.0f, 0.0f, 0.9f)); }, ZOMBIESTATE_IDLE,
         0},
        {"chase without a target wanders at the end", ZOMBIESTATE_CHASE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             // No current target, although the target list still has its entry: at the end of the
             // walk the chase turns into wandering, not idling.
             z.GetUpdateInfo()->mCurrentTarget = -1;
             t.Finish(true);
         },
         ZOMBIESTATE_WANDER, 0},
        {"chase that lost its quarry idles", ZOMBIESTATE_CHASE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo&) {
             // The target is still current but no longer worth chasing, which leads to idling.
             // This is the counterpart of the row above.
             t.mServices.mActor.mDead = true;
             t.Finish(true);
         },
         ZOMBIESTATE_IDLE, 0x1B13E121},
        {"chase stuck in place is blocked", ZOMBIESTATE_CHASE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             // Above the 2.75 s after which a chase that ends its walk counts as blocked.
             z.GetUpdateInfo()->mChaseTime = 3.0f;
             // BLOCKED decides in the same frame (the fake animation stays finished): a far actor
             // busy with a grapple keeps it there.
             t.mServices.mActor.mGrapplingZombie = true;
             t.Finish(true);
         },
         ZOMBIESTATE_BLOCKED, 0},
        {"a remote chaser follows the snapshot's attack", ZOMBIESTATE_CHASE, 0,
         [](ZombieCoreStatesTest& t, cZombieInfo& z) {
             z.SetOwner(2);
             // The state comes from the remote side alone: mCanAttack stays false, so the zombie's
             // own rules would not have started an attack.
             t.mServices.mFollow = true;
             t.mServices.mRemoteState = ZOMBIESTATE_ATTACK;
         },
         ZOMBIESTATE_ATTACK, 0},
    };
    for (const tCase& c : cases) {
        mServices = cFakeStateServices();
        // Cases move the shared actor and finish the shared animation, so both go back to their
        // defaults before the next zombie is made.
        mActor.SetPosition(COORD3(0.0f, 0.0f, 5.0f));
        Finish(false);
        cZombieInfo& zombie = Make(c.mStart, c.mBodyType);
        // Comes after Make, which would overwrite the fields the setup changes.
        c.mSetUp(*this, zombie);
        Run(zombie);
        EXPECT_EQ(zombie.GetState(), c.mState) << c.mName;
        if (c.mKey != 0) {
            EXPECT_EQ(zombie.GetUpdateInfo()->mCurrentAnimation, c.mKey) << c.mName;
        }
    }
}

// The turn towards the target or the wander point is the zombie's heading too, not only its facing:
// the root motion carries the zombie along its heading.
TEST_F(ZombieCoreStatesTest, ChasingAndWanderingTurnTheHeadingTowardsWhereTheZombieGoes) {
    // The expected angle is held against both facing and heading; a turn that reached just the
    // facing would let the zombie walk in its old direction.
    struct tCase {
        const char* mName;
        int32_t mState;
        COORD3 mActor;
        float mHeading;
    };
    // Angle 0 faces +z, so a goal at +x is at 90 degrees and a goal at -x is at -90.
    const tCase cases[] = {
        {"a chaser turns to its quarry", ZOMBIESTATE_CHASE, COORD3(5.0f, 0.0f, 0.0f), 90.0f * DEG},
        {"a wanderer turns to its point", ZOMBIESTATE_WANDER, COORD3(0.0f, 0.0f, 30.0f), -90.0f * DEG},
    };
    for (const tCase& c : cases) {
        mServices = cFakeStateServices();
        mActor.SetPosition(c.mActor);
        Finish(false);
        cZombieInfo& zombie = Make(c.mState);
        zombie.SetHeading(0.0f);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        // Given to the chaser as well. It must turn to its quarry at +x and not to this point,
        // which lies the opposite way.
        info.mWanderTarget = COORD3(-4.0f, 0.0f, 0.0f);
        info.mHasWanderTarget = true;
        // A single frame brings the full 90 degrees, and the zombie stays in its state.
        Run(zombie);
        EXPECT_EQ(zombie.GetState(), c.mState) << c.mName;
        EXPECT_NEAR(info.mFacing, c.mHeading, 1e-4f) << c.mName;
        EXPECT_NEAR(zombie.GetHeading(), c.mHeading, 1e-4f) << c.mName;
    }
}

// Follows one attack from its start through a refused and an accepted interruption, then a second
// zombie through a finished attack into its cool-down. The attacker count ties entering and
// leaving together.
TEST_F(ZombieCoreStatesTest, AnAttackCountsItsAttackerWaitsOutItsCommitAndCoolsDown) {
    mServices.mCanAttack = true;
    cZombieInfo& zombie = Make(ZOMBIESTATE_CHASE);
    Run(zombie);
    ASSERT_EQ(zombie.GetState(), ZOMBIESTATE_ATTACK);
    // Counted on entry. It must still be 1 while the attack is held by its commit, and 0 once the
    // state has been left.
    EXPECT_EQ(mServices.mAttackers, 1);
    EXPECT_EQ(zombie.GetUpdateInfo()->mAttackVictim.mKind, tZombieUpdateInfo::VICTIM_ACTOR);
    // While the blow is committed an IDLE request waits; RAGDOLL is taken at once.
    mAnimInfo.mSlots[0].mTime = 0.4f;
    // As long as this event is active the blow is committed and the can-leave handler refuses
    // ordinary requests.
    zombie.AddActiveAnimEvent(ZOMBIE_EVENT_ATTACK_COMMIT);
    RequestState(&zombie, ZOMBIESTATE_IDLE);
    Run(zombie);
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_ATTACK);
    EXPECT_EQ(mServices.mAttackers, 1);
    tZombieTransition transition;
    // Asks the handler directly with the same zombie: the commit blocks IDLE but not RAGDOLL, and
    // the accepted change does not cut the animation.
    EXPECT_FALSE(ZombieAttackCanLeave(ZOMBIESTATE_IDLE, &zombie, &transition, &mWorld.Scene()));
    EXPECT_TRUE(ZombieAttackCanLeave(ZOMBIESTATE_RAGDOLL, &zombie, &transition, &mWorld.Scene()));
    EXPECT_EQ(transition.mCutAnimation, 0);
    // With a ragdoll to lie in (without one the ragdoll state goes straight on to dead).
    zombie.StartRagdoll(0, 0, false);
    ASSERT_NE(zombie.GetRagdoll(), nullptr);
    RequestState(&zombie, ZOMBIESTATE_RAGDOLL);
    Run(zombie);
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_RAGDOLL);
    // Being torn out of the attack has to give the attacker's place back just as a normal end
    // would, and the victim is forgotten with it.
    EXPECT_EQ(mServices.mAttackers, 0);
    EXPECT_EQ(zombie.GetUpdateInfo()->mAttackVictim.mKind, tZombieUpdateInfo::VICTIM_NONE);
    // The ragdoll was started by hand, so it is given back before the second half of the test.
    zombie.ReleaseRagdoll();

    // A finished attack whose cool-down fires idles, and stays idle until the cool-down has run out.
    mBehaviour.mCoolDownChance = 1.0f;
    mBehaviour.mMinCoolDownTimeBetweenAttacks = 4.0f;
    mBehaviour.mMaxCoolDownTimeBetweenAttacks = 4.0f;
    // Another slot, so nothing left from the first zombie's attack plays a part.
    cZombieInfo& again = Make(ZOMBIESTATE_CHASE, 0, 2);
    Run(again);
    ASSERT_EQ(again.GetState(), ZOMBIESTATE_ATTACK);
    // No commit is active, so the finished animation is free to end the attack.
    again.mActiveAnimEventCount = 0;
    again.mAnimSlotFinished = true;
    Run(again);
    EXPECT_EQ(again.GetState(), ZOMBIESTATE_IDLE);
    EXPECT_FLOAT_EQ(again.GetUpdateInfo()->mAttackCooldown, 4.0f);
    // The actor is still in reach, so it is the running cool-down that keeps the zombie idle here.
    Run(again);
    EXPECT_EQ(again.GetState(), ZOMBIESTATE_IDLE);
}

// A grabbed actor in reach leads to the swipe, and the NPC found in the scene comments on it. Both
// conditions are set by hand.
TEST_F(ZombieCoreStatesTest, ASwipeNearTheInjuredNpcMakesHerSpeak) {
    mServices.mCanAttack = true;
    mServices.mNpc = true;
    mServices.mActor.mBeingGrabbed = true;  // a busy actor is only swiped at
    // 1.2 m away, just outside the player's contact radius of 1.12 m.
    mActor.SetPosition(COORD3(0.0f, 0.0f, 1.2f));
    cZombieInfo& zombie = Make(ZOMBIESTATE_WANDER, 1);
    Run(zombie);
    ASSERT_EQ(zombie.GetState(), ZOMBIESTATE_ATTACK);
    // The swipe table's key shows which kind of attack was chosen; the state alone would be the
    // same for a grapple.
    EXPECT_EQ(zombie.GetUpdateInfo()->mCurrentAnimation, ZombieSwipeAttackKeys[0][1]);
    // The list holds this one line, so it is spoken once and no hit has been dealt in the frame
    // that starts the swipe.
    EXPECT_EQ(mServices.mCalls, std::vector<std::string>{"ZaverudCareful"});
}

}  // namespace
