// The prop, weapon and upper-body goals: the state each plays by its parameters, the status info and
// what the actor holds, the move power of the melee moves, the special moves of the one outfit, the
// zombie grab's stand-off and the aim limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/goals/propgoals.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Runs goal objects directly against a recording player or NPC and compares the animation states
// they ask for with tables of expected numbers. A typical row sets the status info, the goal's
// parameters and the controllers' current states, clears the recorder where a stale value could
// mislead, calls Update, then reads back what was requested or forced. The order matters, because
// Update decides from whatever state stands at that moment. The move power and two function hooks
// live outside the fixtures, so the tests that change them put them back for the tests that
// follow.
constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;
constexpr int32_t UPPER = cGameActor::UPPER_BODY_ANIM_CONTROLLER;

// An actor that notes what its main and upper-body controllers were asked for.
template <class tBase>
class tLayerRecorder : public tMainStateRecorder<tBase> {
public:
    using tMainStateRecorder<tBase>::tMainStateRecorder;
    // Notes the upper-body state and still forwards the call, so the base recorder keeps its
    // main-body record and its own handling of the request. Dropping the forward would leave
    // mRequested stale for tests that read it.
    void RequestAnimState(int32_t state, int32_t controller) override {
        if (controller == UPPER) mUpperRequested = state;
        tMainStateRecorder<tBase>::RequestAnimState(state, controller);
    }
    // Kept apart from requests because several tests assert which of the two ways a state was set,
    // not just its number.
    void ForceAnimState(int32_t state, int32_t controller) override {
        if (controller == UPPER) mUpperForced = state;
        tMainStateRecorder<tBase>::ForceAnimState(state, controller);
    }
    // Back to -1, meaning nothing asked for. Needed between rows that share one actor: a forced
    // state left from an earlier row would win in Played and hide the new request.
    void ClearAll() {
        this->Clear();
        mUpperRequested = mUpperForced = -1;
    }
    // A forced state takes precedence over a requested one; -1 comes back only when neither was
    // recorded. Tests that care which way it was set check mForced as well.
    int32_t Played() const { return this->mForced != -1 ? this->mForced : this->mRequested; }
    int32_t mUpperRequested = -1;
    int32_t mUpperForced = -1;
};
using tPlayer = tLayerRecorder<cPlayerActor>;
using tNPC = tLayerRecorder<cNPCActor>;

// Replaces the actor's active events rather than adding to them, so an empty list leaves none. A
// hash of 0 is stored and counted like any other; the tables use it for a row whose event matches
// no hold. The caller keeps the list within the actor's array.
void SetEvents(cGameActor& actor, std::initializer_list<uint32_t> hashes) {
    actor.mActiveAnimEventCount = 0;
    for (uint32_t hash : hashes) actor.mActiveAnimEvents[actor.mActiveAnimEventCount++] = hash;
}

// Writes the controller's fields directly, so no request reaches the recorder. Differing values
// describe a layer still on its way: current 855 with desired 857 is in one state and heading for
// another.
void PutUpper(cGameActor& actor, int32_t current, int32_t desired) {
    cAnimStateController* upper = actor.GetAnimController(UPPER);
    upper->mCurrentState = current;
    upper->mDesiredState = desired;
}

// A state graph in which the casual idle leads straight to every melee move: each move can start.
class PropGoalsMovePower : public cAnimationManagerTest {
protected:
    // Builds the graph as text: state 62 gets one transitioner per move, such as to386 with Dest
    // 386, and each move then gets an empty state. The base set-up runs first and the base
    // tear-down last, around the change of the move power.
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        std::string graph = "cGenericAnimState 62 {\n";
        for (int32_t move : {386, 188, 461, 387, 630, 375, 152, 28})
            graph += "  cGenericTransitioner to" + std::to_string(move) + " { Dest = \"" + std::to_string(move) + "\" }\n";
        graph += "}\n";
        // The empty bodies give the moves no way out, so an actor standing in 387 has no route to
        // 630. The second row of kind 16 depends on that.
        for (int32_t move : {386, 188, 461, 387, 630, 375, 152, 28}) graph += "cGenericAnimState " + std::to_string(move) + " {\n}\n";
        std::string log;
        ASSERT_TRUE(LoadGraph(graph, &log)) << log;
        propgoals::SetMovePower(propgoals::INITIAL_MOVE_POWER);
    }
    void TearDown() override {
        propgoals::SetMovePower(propgoals::INITIAL_MOVE_POWER);
        cAnimationManagerTest::TearDown();
    }
};

// Kinds 5, 8 and 7 share state 375 and differ by power (5, 75, 40) and kick stage (1, 2, 0). For
// kind 0 the status decides: plainly it plays 386 at power 45, on the phone it plays 375 like kind
// 7, and while carrying it plays 28.
TEST_F(PropGoalsMovePower, EachAttackKindPlaysItsMoveAndSetsItsPowerOnlyWhenTheMoveStarts) {
    struct tCase {
        int32_t mKind, mCurrent;
        bool mCarrying, mPhone;
        int32_t mExpected;
        float mPower;
        int32_t mKickStage;
    } cases[] = {
        {0, 62, false, false, 386, 45.0f, -1},   {3, 62, false, false, 188, 150.0f, -1},
        {10, 62, false, false, 188, 150.0f, -1}, {13, 62, false, false, 188, 150.0f, -1},
        {9, 62, false, false, 461, 0.0f, -1},    {16, 62, false, false, 387, 10.0f, -1},
        {16, 387, false, false, 630, 20.0f, -1}, {5, 62, false, false, 375, 5.0f, 1},
        {8, 62, false, false, 375, 75.0f, 2},    {11, 62, false, false, 152, 50.0f, 3},
        {7, 62, false, false, 375, 40.0f, 0},    {0, 62, false, true, 375, 40.0f, 0},
        {0, 62, true, false, 28, 20.0f, -1},
    };
    // Declared outside the loop because the status info of a row's player refers to it through a
    // handle; it has to outlive those players.
    tNPC carried{nullptr, 112, 48, 2, 32, 28};
    for (const tCase& c : cases) {
        // A new player for each row, so no status from an earlier attack leaks in. The move power
        // is not part of the player and is therefore set again below.
        tPlayer player(nullptr, 0, 0);
        cHumanStatusInfo& status = player.GetStatusInfo();
        status.mAttackKind = c.mKind;
        // Starts at -1 so that a row expecting -1 shows the goal left the stage alone, while rows
        // expecting 0 to 3 show it was written.
        status.mKickStage = -1;
        status.mOnPhone = c.mPhone;
        status.mCarriedActor = c.mCarrying ? tActorHandle::Of(&carried) : tActorHandle{};
        PutInAnimState(player, c.mCurrent);
        // A known starting power makes an untouched value visible: kind 16 from 62 changes it to
        // 10, but from 387 the move 630 is requested without a route and the power remains 20.
        propgoals::SetMovePower(20.0f);
        cAttackGoal goal(&player);
        goal.Reset();
        goal.Update();
        EXPECT_EQ(player.mRequested, c.mExpected) << "kind " << c.mKind;
        // Out of the hook there is no route in this graph: the power stays.
        EXPECT_FLOAT_EQ(propgoals::GetMovePower(), c.mPower) << "kind " << c.mKind;
        EXPECT_EQ(status.mKickStage, c.mKickStage) << "kind " << c.mKind;
    }
}

// Shares a scene, a player and an NPC among the goal tests, and saves the static outfit hook
// around each test because a replaced hook would otherwise stay in force for later ones.
class PropGoals : public ::testing::Test {
protected:
    void SetUp() override {
        mWears = cHumanStatusInfo::sWearsOutfit;
        mPlayer.mControllerIndex = 0;
    }
    void TearDown() override { cHumanStatusInfo::sWearsOutfit = mWears; }
    cPlayerInterface& Buttons() { return *mWorld.Scene().GetPlayerInterface(); }
    // The action written into the player's slot as the automated players write it, every other one up.
    void Press(int32_t action) {
        // Writes every action, not only the chosen one, so a button held in an earlier row is
        // released. An action of -1 matches no index and leaves them all up. The pressed action
        // gets the scene's current time, the others the cleared time.
        for (int32_t a = 0; a < cPlayerInterface::NUM_ACTIONS; ++a) {
            Buttons().SetActionState(mPlayer.mControllerIndex, a, a == action);
            Buttons().SetActionTime(mPlayer.mControllerIndex, a,
                                    a == action ? mWorld.Scene().GetElapsedSeconds() : cPlayerInterface::CLEARED_PRESS_TIME);
        }
    }

    // Must be declared before the actors: members are built in this order, and both actors take
    // the world's scene in their initialisers. Destruction runs the other way, so the scene
    // outlives them.
    gametest::cGameWorld mWorld;
    tPlayer mPlayer{&mWorld.Scene(), 0, 0};
    tNPC mNPC{&mWorld.Scene(), 112, 48, 2, 32, 28};
    bool (*mWears)(const cGameActor*, int32_t) = nullptr;
};

// Action 56 depends on the current state: it swaps 222 and 223, but from 62 it falls through to
// the ordinary attack 386 and records nothing. Without the outfit, actions 55 and 57 fall through
// the same way.
TEST_F(PropGoals, TheSpecialMovesNeedTheOutfit) {
    struct tCase {
        bool mOutfit;
        int32_t mAction, mCurrent, mExpected, mRecorded;
    } cases[] = {
        {true, 55, 62, 222, 55},  {true, 56, 222, 223, 56}, {true, 56, 223, 222, 56}, {true, 57, 62, 128, 57},
        {true, 58, 62, 290, 58},  {true, 56, 62, 386, -1},  {false, 57, 62, 386, -1}, {false, 55, 62, 386, -1},
        {true, -1, 62, 386, -1},
    };
    cAttackGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        // Static because the hook is a plain function pointer: a lambda with captures could not
        // convert to it, while a static local can be read without capturing. It is initialised
        // once and then assigned for every row.
        static bool sOutfit = false;
        sOutfit = c.mOutfit;
        cHumanStatusInfo::sWearsOutfit = [](const cGameActor*, int32_t outfit) { return sOutfit && outfit == 6; };
        // Cleared per row, since the player is shared; otherwise a fall-through row would still
        // show the action recorded by the row before.
        mPlayer.GetStatusInfo().mSpecialMoveAction = -1;
        mPlayer.GetStatusInfo().mAttackKind = 0;
        PutInAnimState(mPlayer, c.mCurrent);
        Press(c.mAction);
        mPlayer.ClearAll();
        goal.Reset();
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mExpected) << "action " << c.mAction << " outfit " << c.mOutfit;
        EXPECT_EQ(mPlayer.GetStatusInfo().mSpecialMoveAction, c.mRecorded);
    }
}

TEST_F(PropGoals, TheAttackGoalsOwnStepsComeFirst) {
    cHumanStatusInfo& status = mPlayer.GetStatusInfo();
    cAttackGoal goal(&mPlayer);
    // A given state with its heading.
    goal.Reset();
    // An explicit state is played as given, with no attack kind consulted, and the heading is
    // applied because mSetHeading is raised.
    goal.mParams.mState = 600;
    goal.mParams.mSetHeading = true;
    goal.mParams.mHeading = 1.0f;
    goal.Update();
    EXPECT_EQ(mPlayer.mRequested, 600);
    EXPECT_FLOAT_EQ(mPlayer.GetHeading(), 1.0f);
    // The cancel: the grab's miss out of the grab, else the heavy miss; the byte is taken.
    for (const auto& [current, expected] : {std::pair{188, 189}, std::pair{62, 252}}) {
        // The cancel flag is raised again on each pass because Update consumes it. From 188 the
        // result is 189, from any other state tried here, 62, it is 252.
        goal.Reset();
        status.mAttackCancel = true;
        PutInAnimState(mPlayer, current);
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, expected);
        EXPECT_FALSE(status.mAttackCancel);
    }
    // A move record: requested, or forced while the swing record is active and not held by its event.
    cAttackGoal::tMove move;
    // The goal keeps only a pointer to this record, so it has to live as long as the goal uses it.
    move.mState = 630;
    // Forcing takes three conditions together: an active swing, the second follow-up flag, and no
    // hold event. The rows remove them one at a time, and each removal turns the force into a
    // plain request for the same 630.
    struct tCase {
        bool mActive, mFollow;
        uint32_t mEvent;
        bool mForced;
    } cases[] = {{false, false, 0, false}, {true, false, 0, false}, {true, true, 0, true},
                 {true, true, cAttackGoal::EVENT_SWING_HOLD, false}};
    for (const tCase& c : cases) {
        goal.Reset();
        goal.mParams.mMove = &move;
        status.mSwingActive = c.mActive;
        status.mSwingFollowUp[1] = c.mFollow;
        SetEvents(mPlayer, {c.mEvent});
        PutInAnimState(mPlayer, 62);
        mPlayer.ClearAll();
        goal.Update();
        EXPECT_EQ(mPlayer.Played(), 630);
        EXPECT_EQ(mPlayer.mForced != -1, c.mForced) << c.mActive << c.mFollow << c.mEvent;
    }
    // Removes the hold event left by the last row, so the charge steps start without one.
    SetEvents(mPlayer, {});
    // The sixth loop of the charge clears the attack record; any other state counts nothing.
    status.mAttackRecord.mIndex = 4;
    // One loop short of the limit, with a record index other than -1 so that its clearing can be
    // seen.
    status.mComboCount = 5;
    PutInAnimState(mPlayer, 25);
    cAnimStateController* main = mPlayer.GetAnimController(MAIN);
    ASSERT_NE(main->GetCurrentWorkspace(), nullptr);
    // A previous time later than the current one, 0.9 before 0.1, means the animation wrapped
    // round. That counts one loop, takes the combo from 5 to 6 and clears the attack record.
    main->GetCurrentWorkspace()->mPreviousTime = 0.9f;
    main->GetCurrentWorkspace()->mTime = 0.1f;
    goal.Update();
    EXPECT_EQ(status.mComboCount, 6);
    EXPECT_EQ(status.mAttackRecord.mIndex, -1);
    EXPECT_FLOAT_EQ(status.mAttackRecord.mTime, -1.0f);
    PutInAnimState(mPlayer, 62);
    goal.Update();
    EXPECT_EQ(status.mComboCount, 0);
}

// With the zombie at the origin facing +z, an actor at z = 2 is in front and one at z = -2 behind.
// Kind 3 simply flips the sign of 0.9715; kinds 10 and 13 use separate offsets for each side, and
// for 13 both have a positive z.
TEST_F(PropGoals, TheZombieGrabStandsInFrontOrAtTheMirroredOffset) {
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    zombie.GetPriorityCalcInfo()->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    zombie.mHeading = 0.0f;  // faces +z
    struct tCase {
        int32_t mKind;
        float mActorZ;
        COORD3 mOffset;
    } cases[] = {
        {3, 2.0f, {0.0f, 0.0f, 0.9715f}},      {3, -2.0f, {0.0f, 0.0f, -0.9715f}},
        {10, 2.0f, {0.1162f, 0.0f, 0.8792f}},  {10, -2.0f, {-0.1962f, 0.0f, -1.1425f}},
        {13, 2.0f, {0.0492f, 0.0f, 1.6211f}},  {13, -2.0f, {-0.0019f, 0.0f, 1.4816f}},
    };
    cHumanStatusInfo& status = mPlayer.GetStatusInfo();
    cAttackGoal goal(&mPlayer);
    for (const tCase& c : cases) {
        status.mAttackKind = c.mKind;
        // Emptied so that the later check proves Update stored the zombie in this row.
        status.mGrabZombie = nullptr;
        mPlayer.SetAnimFrame(COORD3(0.0f, 0.0f, c.mActorZ), 0.0f);
        goal.Reset();
        goal.mParams.mTargetZombie = &zombie;
        goal.Update();
        EXPECT_EQ(mPlayer.mRequested, 188);
        EXPECT_EQ(status.mGrabZombie, &zombie);
        EXPECT_NEAR(status.mGrabOffset.x, c.mOffset.x, 1e-6f) << c.mKind << " at " << c.mActorZ;
        EXPECT_NEAR(status.mGrabOffset.z, c.mOffset.z, 1e-6f) << c.mKind << " at " << c.mActorZ;
        // Compared by magnitude because pi and -pi are the same heading. In front, the actor looks
        // back along -z at the zombie; behind, it faces the same way as the zombie, heading 0.
        EXPECT_NEAR(std::fabs(status.mGrabHeading), c.mActorZ > 0.0f ? 3.14159265f : 0.0f, 1e-5f);
    }
    // A zombie without a valid record sets the no-target byte.
    zombie.TakeOutOfPlay();
    // The goal still targets the same zombie from the last row, so only its leaving play can raise
    // this flag.
    status.mGrabNoTarget = false;
    goal.Update();
    EXPECT_TRUE(status.mGrabNoTarget);
}

// An upper layer in 450 is the empty one, and the attack, idle and shoot goals force their state
// onto it but request it over any other. Shoot picks 861 only with the main body in 759 and an aim
// of 0.5; at 0.9, or in 62, it picks 858. The clear goal leaves a layer alone while it is heading
// for 857, unless told to force.
TEST_F(PropGoals, UpperBodyStatesAreForcedOnAnEmptyLayer) {
    struct tCase {
        int32_t mGoal;  // 0 ub_attack, 1 ub_idle, 2 ub_shoot, 3 clearupperbody
        int32_t mUpper, mUpperDesired, mMain;
        float mAim;
        bool mForce;
        int32_t mRequested, mForced;
    } cases[] = {
        {0, 450, 450, 62, 1.0f, false, -1, 857},  {0, 855, 855, 62, 1.0f, false, 857, -1},
        {1, 450, 450, 62, 1.0f, false, -1, 855},  {1, 857, 857, 62, 1.0f, false, 855, -1},
        {2, 855, 855, 62, 1.0f, false, 858, -1},  {2, 855, 855, 759, 0.5f, false, 861, -1},
        {2, 855, 855, 62, 0.5f, false, 858, -1},  {2, 855, 855, 759, 0.9f, false, 858, -1},
        {2, 450, 450, 759, 0.5f, false, -1, 861}, {2, 855, 855, 62, 1.0f, true, -1, 858},
        {3, 855, 855, 62, 1.0f, false, 450, -1},  {3, 855, 857, 62, 1.0f, false, -1, -1},
        {3, 855, 450, 62, 1.0f, false, 450, -1},  {3, 855, 857, 62, 1.0f, true, -1, 450},
    };
    // Static for the same reason as the outfit flag: the replaced hook is a lambda without
    // captures. The old hook is saved first and put back at the end, as it is shared by all shoot
    // goals.
    static float sAim = 1.0f;
    const auto aimInput = cUpperBodyShootGoal::sAimInput;
    cUpperBodyShootGoal::sAimInput = [](const cGameActor&) { return sAim; };
    cUpperBodyAttackGoal attack(&mPlayer);
    cUpperBodyIdleGoal idle(&mPlayer);
    cUpperBodyShootGoal shoot(&mPlayer);
    cClearUpperBodyGoal clear(&mPlayer);
    // The order must match the goal numbers in the table, which index this array.
    cGoal* goals[] = {&attack, &idle, &shoot, &clear};
    for (const tCase& c : cases) {
        sAim = c.mAim;
        shoot.mParams.mForce = c.mForce;
        clear.mParams.mForce = c.mForce;
        PutUpper(mPlayer, c.mUpper, c.mUpperDesired);
        PutInAnimState(mPlayer, c.mMain);
        mPlayer.ClearAll();
        goals[c.mGoal]->Update();
        EXPECT_EQ(mPlayer.mUpperRequested, c.mRequested) << "goal " << c.mGoal << " layer " << c.mUpper;
        EXPECT_EQ(mPlayer.mUpperForced, c.mForced) << "goal " << c.mGoal << " layer " << c.mUpper;
    }
    cUpperBodyShootGoal::sAimInput = aimInput;
}

// Impact restarts 121 from 121 or 122 and plays 880 from 62. Stun kind 1 forces 520, kind 4
// requests 507, kind 0 returns to 62, and kind 2 while already in 520 asks for nothing, shown as
// -1.
TEST_F(PropGoals, TheSmallGoalsPlayTheirStates) {
    struct tCase {
        const char* mName;
        cGoal* mGoal;
        int32_t mCurrent, mStun;
        int32_t mExpected;
        bool mForced;
    };
    cWeaponImpactGoal impact(&mPlayer);
    cButtonPressGoal button(&mPlayer);
    cLooterStunGoal stun(&mPlayer);
    cPickupGoal pickup(&mPlayer);
    cPutDownGoal putdown(&mPlayer);
    cConsumeGoal consume(&mPlayer);
    tCase cases[] = {
        {"impact", &impact, 62, 0, 880, false},  {"impact", &impact, 121, 0, 121, false},
        {"impact", &impact, 122, 0, 121, false}, {"button", &button, 62, 0, 312, false},
        {"stun", &stun, 62, 1, 520, true},       {"stun", &stun, 520, 2, -1, false},
        {"stun", &stun, 62, 4, 507, false},      {"stun", &stun, 62, 0, 62, false},
        {"pickup", &pickup, 62, 0, 458, false},  {"putdown", &putdown, 62, 0, 613, false},
        {"consume", &consume, 62, 0, 136, false},
    };
    for (const tCase& c : cases) {
        mPlayer.GetStatusInfo().mStunKind = c.mStun;
        PutInAnimState(mPlayer, c.mCurrent);
        mPlayer.ClearAll();
        c.mGoal->Update();
        EXPECT_EQ(mPlayer.Played(), c.mExpected) << c.mName << " in " << c.mCurrent;
        EXPECT_EQ(mPlayer.mForced != -1, c.mForced) << c.mName;
    }
    // The pick-up and put-down are the player's only; their direction becomes the heading word.
    cPickupGoal npcPickup(&mNPC);
    // Headings are measured from +z towards +x, so the direction (1, 0, 0) becomes pi / 2. The NPC
    // gets this heading although it plays no pick-up state.
    npcPickup.mParams.mDirection = COORD3(1.0f, 0.0f, 0.0f);
    npcPickup.Enter();
    mNPC.ClearAll();
    npcPickup.Update();
    EXPECT_EQ(mNPC.Played(), -1);
    EXPECT_NEAR(mNPC.GetStatusInfo().mTurnHeadingA, 3.14159265f / 2.0f, 1e-6f);
    // Consuming on the upper body keeps the legs idle; the alternative reads a magazine.
    consume.mParams.mUpperBody = true;
    // With the layer at 450, state 136 is forced on the upper body while the main body is asked
    // for 62.
    PutUpper(mPlayer, 450, 450);
    mPlayer.ClearAll();
    consume.Update();
    EXPECT_EQ(mPlayer.mRequested, 62);
    EXPECT_EQ(mPlayer.mUpperForced, 136);
    consume.mParams = {false, true};
    // The recorder is not cleared first, so the 62 from the previous update has to be replaced by
    // a new request for this check to pass.
    consume.Update();
    EXPECT_EQ(mPlayer.mRequested, 615);
}

TEST_F(PropGoals, ThrowsSurvivorAttacksAndAimsChooseTheirStates) {
    cThrowGoal toss(&mPlayer);
    struct tThrowCase {
        bool mCatch;
        int32_t mKind;
        bool mReady;
        uint32_t mEvent;
        int32_t mCurrent, mExpected;
        bool mForced;
    } throws[] = {
        {true, -1, true, 0, 62, 62, false},   {false, 0, true, 0, 62, 810, false}, {false, 1, true, 0, 62, 807, false},
        {false, 2, true, 0, 62, 811, false},  {false, 3, true, 0, 62, 724, false}, {false, -1, true, 0, 62, 805, false},
        {false, -1, false, 0, 62, 805, true}, {false, -1, true, cThrowGoal::EVENT_THROW_HOLD, 62, 805, true},
        {false, -1, false, 0, 805, -1, false},
    };
    for (const tThrowCase& c : throws) {
        // Rows raise a kind flag and never lower one, so this Reset is what keeps the previous
        // row's kind from deciding the state.
        toss.Reset();
        toss.mParams.mCatch = c.mCatch;
        // A kind of -1 raises no flag, giving the default throw 805, and must not be used as an
        // index.
        if (c.mKind >= 0) toss.mParams.mKinds[c.mKind] = true;
        mPlayer.GetStatusInfo().mThrowReady = c.mReady;
        SetEvents(mPlayer, {c.mEvent});
        PutInAnimState(mPlayer, c.mCurrent);
        mPlayer.ClearAll();
        toss.Update();
        EXPECT_EQ(mPlayer.Played(), c.mExpected) << c.mKind << " ready " << c.mReady;
        // The throw is forced when it is not ready or its hold event is active, except when 805 is
        // already playing: then nothing is asked for.
        EXPECT_EQ(mPlayer.mForced != -1, c.mForced) << c.mKind << " ready " << c.mReady;
    }
    mPlayer.GetStatusInfo().mThrowReady = true;
    SetEvents(mPlayer, {});
    // Any non-zero value would do; it lets the check see that Exit clears the word.
    mPlayer.GetStatusInfo().mThrowWord = 3;
    toss.Exit();
    EXPECT_EQ(mPlayer.GetStatusInfo().mThrowWord, 0);

    // The survivor attack: nothing without a state; the run-to-idle ends in the idle unless held.
    cSurvivorAttackGoal attack(&mNPC);
    attack.Reset();
    mNPC.ClearAll();
    attack.Update();
    EXPECT_EQ(mNPC.Played(), -1);
    for (const auto& [event, expected] : {std::pair{0u, 677}, std::pair{cSurvivorAttackGoal::EVENT_RUN_TO_IDLE_HOLD, 731}}) {
        attack.Reset();
        attack.mParams.mState = 731;
        attack.mParams.mTargetActor = &mPlayer;
        SetEvents(mNPC, {event});
        attack.Update();
        EXPECT_EQ(mNPC.mRequested, expected);
        EXPECT_EQ(mNPC.GetNPCStatusInfo()->mSurvivor.mTarget.GetActor(), &mPlayer);
        EXPECT_EQ(mNPC.GetStatusInfo().mAimTargetKind, 0);
    }
    SetEvents(mNPC, {});

    // A player's aim: out of the limits it turns first; the aim state follows the ready byte.
    cShootGoal shoot(&mPlayer);
    // Without a gun the limits are about 0.785 either way, so 0.5 needs no turn while 1.0 and -1.0
    // do. In state 467 even 1.0 starts none. The ready flag alone chooses 291 or 293.
    struct tAimCase {
        float mAimHeading;
        bool mReady;
        int32_t mCurrent;
        bool mTurns;
        int32_t mAim;
    } aims[] = {{0.5f, true, 62, false, 291}, {0.5f, false, 62, false, 293}, {1.0f, true, 62, true, 291},
                {-1.0f, false, 62, true, 293}, {1.0f, true, 467, false, 291}};
    for (const tAimCase& c : aims) {
        shoot.Reset();
        shoot.mParams.mAimHeading = c.mAimHeading;
        mPlayer.SetHeading(0.0f);
        mPlayer.GetStatusInfo().mAimReady = c.mReady;
        // Zeroed so that a row without a turn reads back 0. The turn is judged by this field,
        // since the requested state ends as the aim state either way.
        mPlayer.GetStatusInfo().mTurnHeadingA = 0.0f;
        PutInAnimState(mPlayer, c.mCurrent);
        mPlayer.ClearAll();
        shoot.Update();
        EXPECT_EQ(mPlayer.mRequested, c.mAim) << c.mAimHeading;
        EXPECT_EQ(mPlayer.GetStatusInfo().mTurnHeadingA, c.mTurns ? c.mAimHeading : 0.0f) << c.mAimHeading;
    }
}

// The gun's limits are in degrees and push each side outwards: 10 degrees is 0.1745, giving a low
// of about -0.960, and 20 degrees is 0.3491, giving a high of about 1.134.
TEST_F(PropGoals, TheGunsOwnLimitsWidenTheQuarterTurn) {
    cFirearmItem gun;
    gun.mAimIKLeftAngleLimit = 10.0f;
    gun.mAimIKRightAngleLimit = 20.0f;
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Pistol", COORD3(0.0f, 0.0f, 0.0f));
    struct tCase {
        const cBaseItem* mItem;
        float mLow, mHigh;
    } cases[] = {{nullptr, -0.7853982f, 0.7853982f}, {&gun, -0.7853982f - 0.17453292f, 0.7853982f + 0.34906584f}};
    for (const tCase& c : cases) {
        prop->mItemDef = c.mItem;
        float low = 0.0f;
        float high = 0.0f;
        cShootGoal::AimLimits(prop, low, high);
        EXPECT_NEAR(low, c.mLow, 1e-6f);
        EXPECT_NEAR(high, c.mHigh, 1e-6f);
    }
    // The gun is local to this test while the prop belongs to the fixture's world, which is
    // destroyed later; the pointer must not outlast the gun.
    prop->mItemDef = nullptr;
}

}  // namespace
