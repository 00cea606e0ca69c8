// The zombie state machine: the sharing of the four handler tables, the desired state and the driver's
// rules on a 16-record fake world with recording handlers.
#include "source/common/ai/zombiestatemachine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

using testsupport::cAssertRecorder;
using zombietest::cZombieTestWorld;
using tTexts = std::vector<std::string>;

// Each state's entries as the game's table gives them: "own", "none", "allows", "refuses", "standard",
// or the number of the state whose own entry it shares.
struct tSharingRow {
    // The columns stand in the order of these fields. "allows", "refuses" and "standard" occur in
    // the can-leave column alone, and "none" in the other three.
    const char* mEnter;
    const char* mUpdate;
    const char* mExit;
    const char* mCanLeave;
};
// The row's place is the state's number; the numbers in the comments are only a reading aid. A
// number in a cell names the owner of the handler: the update of 37 is "30", so both rows must
// hold the same function. A state added without a row here would leave null pointers, from which
// CheckColumn cannot build a string.
const tSharingRow SHARING[ZOMBIESTATE_MAX] = {
    /* 0 */ {"own", "own", "own", "own"},
    /* 1 */ {"own", "own", "own", "own"},
    /* 2 */ {"own", "own", "own", "own"},
    /* 3 */ {"own", "none", "own", "allows"},
    /* 4 */ {"own", "own", "own", "own"},
    /* 5 */ {"own", "own", "own", "own"},
    /* 6 */ {"own", "own", "own", "own"},
    /* 7 */ {"own", "own", "none", "standard"},
    /* 8 */ {"own", "own", "none", "standard"},
    /* 9 */ {"none", "none", "none", "refuses"},
    /* 10 */ {"own", "own", "0", "standard"},
    /* 11 */ {"own", "own", "own", "standard"},
    /* 12 */ {"own", "own", "0", "own"},
    /* 13 */ {"own", "own", "0", "standard"},
    /* 14 */ {"own", "own", "none", "standard"},
    /* 15 */ {"own", "own", "none", "standard"},
    /* 16 */ {"own", "own", "none", "standard"},
    /* 17 */ {"own", "own", "0", "standard"},
    /* 18 */ {"own", "own", "0", "own"},
    /* 19 */ {"own", "own", "none", "standard"},
    /* 20 */ {"own", "own", "none", "standard"},
    /* 21 */ {"own", "own", "none", "standard"},
    /* 22 */ {"own", "own", "own", "standard"},
    /* 23 */ {"none", "own", "none", "standard"},
    /* 24 */ {"own", "own", "none", "standard"},
    /* 25 */ {"own", "own", "none", "standard"},
    /* 26 */ {"own", "own", "none", "allows"},
    /* 27 */ {"own", "own", "none", "allows"},
    /* 28 */ {"own", "own", "own", "own"},
    /* 29 */ {"own", "own", "none", "allows"},
    /* 30 */ {"own", "own", "none", "allows"},
    /* 31 */ {"own", "own", "none", "allows"},
    /* 32 */ {"own", "own", "none", "allows"},
    /* 33 */ {"own", "own", "none", "allows"},
    /* 34 */ {"own", "own", "none", "allows"},
    /* 35 */ {"own", "own", "none", "allows"},
    /* 36 */ {"own", "own", "none", "allows"},
    /* 37 */ {"own", "30", "none", "allows"},
    /* 38 */ {"own", "30", "none", "allows"},
    /* 39 */ {"own", "own", "none", "allows"},
    /* 40 */ {"own", "own", "own", "allows"},
    /* 41 */ {"own", "own", "6", "6"},
    /* 42 */ {"own", "own", "none", "allows"},
    /* 43 */ {"own", "own", "none", "allows"},
    /* 44 */ {"own", "own", "none", "allows"},
    /* 45 */ {"own", "own", "28", "own"},
    /* 46 */ {"own", "own", "none", "allows"},
    /* 47 */ {"own", "own", "none", "allows"},
    /* 48 */ {"own", "own", "none", "allows"},
    /* 49 */ {"own", "own", "none", "allows"},
    /* 50 */ {"own", "own", "none", "allows"},
    /* 51 */ {"own", "own", "none", "allows"},
    /* 52 */ {"41", "41", "6", "6"},
    /* 53 */ {"own", "own", "none", "standard"},
    /* 54 */ {"own", "own", "own", "allows"},
    /* 55 */ {"own", "own", "own", "own"},
};

// One column of the table: every "own" entry is a function no other state has unless it shares it;
// shared entries are the named state's; the common handlers are the common functions.
template <typename tHandler>
void CheckColumn(const char* column, const tHandler* table, const char* tSharingRow::*entry, tHandler none,
                 tHandler allows = nullptr, tHandler refuses = nullptr, tHandler standard = nullptr) {
    // The entry argument is a pointer to member that picks the column, so one loop serves four
    // tables with different handler types. The states are walked in number order and compared with
    // SHARING row by row.
    for (int32_t state = 0; state < ZOMBIESTATE_MAX; ++state) {
        SCOPED_TRACE(std::string(column) + " of " + GetZombieStateName(state));
        const std::string kind = SHARING[state].*entry;
        // Empty slots are not allowed: a state with nothing to do holds a common handler such as
        // NoEnter. The assertion ends the column at the first null, and the checks below rely on
        // that.
        ASSERT_NE(table[state], nullptr);
        if (kind == "none") {
            EXPECT_EQ(table[state], none);
        } else if (kind == "allows") {
            EXPECT_EQ(table[state], allows);
        } else if (kind == "refuses") {
            EXPECT_EQ(table[state], refuses);
        } else if (kind == "standard") {
            EXPECT_EQ(table[state], standard);
        } else if (kind == "own") {
            // A column without allows, refuses or standard handlers passes null for them. Those
            // comparisons hold trivially, because the entry was just found not to be null.
            for (tHandler common : {none, allows, refuses, standard}) EXPECT_NE(table[state], common);
            // Only the states that name this one as their sharer (or that it shares with) hold it.
            for (int32_t other = 0; other < ZOMBIESTATE_MAX; ++other) {
                if (other == state) continue;
                const std::string otherKind = SHARING[other].*entry;
                // Rows that name this state as their source are left out, since they must be equal
                // and are checked from their own side. For the update of 30 those are 37 and 38;
                // each other row must hold a different function. This catches two states wired to
                // one handler by accident.
                const bool sharer = otherKind == std::to_string(state);
                if (!sharer) {
                    EXPECT_NE(table[other], table[state]) << GetZombieStateName(other);
                }
            }
        } else {
            // Whatever is none of the five words must be a number. A misspelt word makes std::stoi
            // throw and fails the test.
            EXPECT_EQ(table[state], table[std::stoi(kind)]) << "shared with " << kind;
        }
    }
}

TEST(ZombieStateMachine, HandlerSharingHoldsAsTable) {
    // The handler type is written out because the can-leave call passes nullptr for the missing
    // "none" handler, and the type could not be deduced from that.
    CheckColumn<tZombieStateEnter>("enter", ZombieStateEnterTable, &tSharingRow::mEnter, NoEnter);
    CheckColumn<tZombieStateUpdate>("update", ZombieStateUpdateTable, &tSharingRow::mUpdate, NoUpdate);
    CheckColumn<tZombieStateExit>("exit", ZombieStateExitTable, &tSharingRow::mExit, NoExit);
    CheckColumn<tZombieStateCanLeave>("can-leave", ZombieStateCanLeaveTable, &tSharingRow::mCanLeave, nullptr,
                                      AllowsCanLeave, RefusesCanLeave, StandardCanLeave);
    // The exit of idle serves five more states; the dead states of the other kinds leave as zombies do.
    for (int32_t state : {10, 12, 13, 17, 18}) EXPECT_EQ(ZombieStateExitTable[state], ZombieIdleExit) << state;
    EXPECT_EQ(ZombieStateEnterTable[41], MercLooterDeadEnter);
    EXPECT_EQ(ZombieStateUpdateTable[52], MercLooterDeadUpdate);
    // The handler struct has to point at these very arrays, so that what was checked above is what
    // the driver gets.
    EXPECT_EQ(gZombieStateHandlers.mEnter, ZombieStateEnterTable);
    EXPECT_EQ(gZombieStateHandlers.mCanLeave, ZombieStateCanLeaveTable);
}

TEST(ZombieStateMachine, CommonCanLeaveHandlersAndTheDeadEnterOfMercenariesAndLooters) {
    tZombieTransition transition;
    // The two fields start with values other than zero, so the checks below prove that the handler
    // clears them and does not just find them empty.
    transition.mCutAnimation = 1;
    transition.mValue = 7;
    // The zombie and the scene are null here and for AllowsCanLeave below, so neither handler may
    // touch them.
    EXPECT_TRUE(StandardCanLeave(0, nullptr, &transition, nullptr));
    EXPECT_EQ(transition.mFilled, 1);
    EXPECT_EQ(transition.mCutAnimation, 0);
    EXPECT_EQ(transition.mValue, 0);
    tZombieTransition cleared;
    // 70 is no state, yet the handler allows it: judging the number is left to the driver. The
    // transition stays unfilled, unlike after StandardCanLeave.
    EXPECT_TRUE(AllowsCanLeave(70, nullptr, &cleared, nullptr));
    EXPECT_EQ(cleared.mFilled, 0);
    // State 9 refuses its own number as well, along with numbers outside the table.
    for (int32_t desired : {-1, 0, 9, 55, 57, 70})
        EXPECT_FALSE(ZombieStateCanLeaveTable[9](desired, nullptr, &cleared, nullptr));

    cZombieTestWorld world;
    // 41 and 52 are the dead states of mercenaries and looters and share one enter handler, so
    // both are tried with a body type of the right kind.
    for (int32_t state : {41, 52}) {
        cZombieInfo& zombie = world.Spawn(0, state == 41 ? 23 : 22);
        // The value only has to differ from 0, to show that entering resets the choice.
        zombie.SetDeathAnimChoice(-3);
        ZombieStateEnterTable[state](&zombie, &world.Scene(), &transition);
        EXPECT_EQ(zombie.GetDeathAnimChoice(), 0) << state;
    }
}

TEST(ZombieStateMachine, FirstRunEntersIdleWithoutAskingAndChangesGoThroughTheHandlers) {
    cZombieTestWorld world;
    cZombieManager& manager = *world.Scene().GetZombieManager();
    world.Spawn(3);
    // A new zombie has no state to leave, so the first run goes straight to the enter handler,
    // with no can-leave and no exit before it.
    world.Run(3);
    EXPECT_EQ(world.CallTexts(), (tTexts{"enter 0", "update 0", "snapshot 0"}));
    EXPECT_EQ(world.Zombie(3).GetState(), ZOMBIESTATE_IDLE);
    // The manager counts the zombies in each state. The driver has to move the count with each
    // change: here idle goes from 0 to 1, and below back to 0 while attack takes the 1.
    EXPECT_EQ(manager.GetLowFrequencyCount(ZOMBIESTATE_IDLE), 1);

    world.Calls().clear();
    // The call only records the wish. The change itself happens in the next run, in a fixed order:
    // ask, exit the old state, enter the new one, update it, write the snapshot.
    world.Zombie(3).SetDesiredState(ZOMBIESTATE_ATTACK, false);
    world.Run(3);
    EXPECT_EQ(world.CallTexts(), (tTexts{"canleave 0->4", "exit 0", "enter 4", "update 4", "snapshot 4"}));
    EXPECT_EQ(world.UpdateInfo(3).mPreviousState, ZOMBIESTATE_IDLE);
    EXPECT_EQ(manager.GetLowFrequencyCount(ZOMBIESTATE_IDLE), 0);
    EXPECT_EQ(manager.GetLowFrequencyCount(ZOMBIESTATE_ATTACK), 1);

    // With nothing asked, a frame runs only the update.
    world.Calls().clear();
    world.Run(3);
    EXPECT_EQ(world.CallTexts(), (tTexts{"update 4", "snapshot 4"}));
}

TEST(ZombieStateMachine, RefusingCanLeaveEndsTheFrameAndKeepsTheRequest) {
    cZombieTestWorld world;
    world.Spawn(0);
    world.Run(0);
    world.RefuseLeaving(ZOMBIESTATE_IDLE);
    world.Zombie(0).SetDesiredState(ZOMBIESTATE_CHASE, false);
    // Two frames show that the request outlives a refusal and is put again without another
    // SetDesiredState. A refused frame runs no update and writes no snapshot, and the previous
    // state is left as it was.
    for (int32_t frame = 0; frame < 2; ++frame) {
        world.Calls().clear();
        world.Run(0);
        EXPECT_EQ(world.CallTexts(), (tTexts{"canleave 0->1"})) << frame;
        EXPECT_EQ(world.Zombie(0).GetState(), ZOMBIESTATE_IDLE);
        EXPECT_EQ(world.Zombie(0).GetDesiredState(), ZOMBIESTATE_CHASE);
        EXPECT_EQ(world.UpdateInfo(0).mPreviousState, ZOMBIESTATE_IDLE);
    }
    world.RefuseLeaving(ZOMBIESTATE_IDLE, false);
    world.Calls().clear();
    // The wish from before the loop is still there, so it goes through as soon as the state lets
    // go.
    world.Run(0);
    EXPECT_EQ(world.CallTexts(), (tTexts{"canleave 0->1", "exit 0", "enter 1", "update 1", "snapshot 1"}));
}

TEST(ZombieStateMachine, AFrameRunsAtMostFivePassesOfFiveTransitions) {
    cZombieTestWorld world;
    world.Spawn(5);
    // Every enter asks for the next state, round a ring of 7: the driver never settles.
    const int32_t RING[] = {0, 1, 4, 12, 18, 53, 54};
    // Entering a state asks at once for the next in the ring, the last leading back to the first,
    // so only the driver's own limits end the frame.
    for (int32_t i = 0; i < 7; ++i) world.OnEnterAsk(RING[i], RING[(i + 1) % 7]);
    world.Run(5);
    // 5 passes of 5 transitions make 25 enters. The first of them enters idle from no state, which
    // is why the exits and the can-leave questions number 24.
    EXPECT_EQ(world.Count("enter"), 25);
    EXPECT_EQ(world.Count("update"), 5);
    EXPECT_EQ(world.Count("exit"), 24);
    EXPECT_EQ(world.Count("canleave"), 24);
    // Each pass's update runs in the state its fifth transition reached.
    const tTexts updates = world.CallTexts("update");
    // Five steps round a ring of seven end somewhere else each time. The first pass enters 0, 1,
    // 4, 12, 18 and updates 18; the second enters 53, 54, 0, 1, 4 and updates 4; the third, fourth
    // and fifth stop at 0, 53 and 12.
    EXPECT_EQ(updates, (tTexts{"update 18", "update 4", "update 0", "update 53", "update 12"}));
}

TEST(ZombieStateMachine, AnUpdateThatAsksForAStateStartsAnotherPass) {
    cZombieTestWorld settled;
    settled.Spawn(1);
    settled.OnUpdateAsk(ZOMBIESTATE_IDLE, ZOMBIESTATE_WANDER);
    // One run is enough for both states. The wish raised inside the update is seen before the
    // frame ends, so idle gets its snapshot and wander is entered, updated and written in the same
    // frame.
    settled.Run(1);
    EXPECT_EQ(settled.CallTexts(), (tTexts{"enter 0", "update 0", "snapshot 0", "canleave 0->12", "exit 0", "enter 12",
                                           "update 12", "snapshot 12"}));
}

TEST(ZombieStateMachine, DesiredNoneLeavesTheStateAndEntersNothing) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(7);
    world.Run(7);
    world.Calls().clear();
    // The recorder is static and shared by the tests. It is cleared here so that an earlier
    // assertion cannot satisfy the check, and again at the end so that this one does not linger.
    cAssertRecorder::Clear();
    testing::internal::CaptureStdout();
    // 57 lies outside the real states, so the call asserts and logs, but it still stores the
    // number. No state is thus a wish that can be fulfilled, not a rejected one.
    zombie.SetDesiredState(ZOMBIESTATE_NONE, false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cAssertRecorder::Saw("desired_state < ZOMBIESTATE_IDLE || desired_state >= ZOMBIESTATE_MAX"));
    EXPECT_NE(printed.find("Invalid desired state 57!"), std::string::npos) << printed;
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_NONE);
    world.Run(7);
    // The old state is asked and left as usual, but no enter or update follows, as there is no
    // handler to index with 57. The snapshot is still written.
    EXPECT_EQ(world.CallTexts(), (tTexts{"canleave 0->57", "exit 0", "snapshot 57"}));
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_NONE);
    EXPECT_EQ(world.UpdateInfo(7).mPreviousState, ZOMBIESTATE_IDLE);
    world.Calls().clear();
    // State and wish are now both 57, so the next frame asks nothing and writes only the snapshot.
    world.Run(7);
    EXPECT_EQ(world.CallTexts(), (tTexts{"snapshot 57"}));
    cAssertRecorder::Clear();
}

TEST(ZombieStateMachine, BadDesiredStatesSelfCorrectToTheKindsDeadOrIdleState) {
    // One bad request: who asks, whether it is dead, the number asked for, the state it must end
    // in and the end of the log line.
    struct tCase {
        int32_t mBodyType;
        bool mDead;
        int32_t mAsked;
        int32_t mExpected;
        const char* mLogged;
    };
    // The body type picks the family and health picks dead or idle within it. Types 0 and 28 end
    // in zombie states, 23 and 26 in mercenary states and 22 in looter states. The wish is kept in
    // a signed byte: 70 and -5 fit and are logged as they are, while 256 and 300 do not and are
    // logged as -1.
    const tCase CASES[] = {
        {0, true, 70, ZOMBIESTATE_DEAD, "is 70\n"},
        {23, true, 70, MERCSTATE_DEAD, "is 70\n"},
        {22, true, 70, LOOTERSTATE_DEAD, "is 70\n"},
        {28, false, 70, ZOMBIESTATE_IDLE, "is 70\n"},
        {26, false, -5, MERCSTATE_IDLE, "is -5\n"},
        {22, false, 56 + 200, LOOTERSTATE_IDLE, "is -1\n"},
        // 300 does not fit the byte: it becomes -1, never the looter state 44 it would wrap to.
        {0, false, 300, ZOMBIESTATE_IDLE, "is -1\n"},
    };
    for (const tCase& c : CASES) {
        SCOPED_TRACE(c.mAsked);
        cZombieTestWorld world;
        cZombieInfo& zombie = world.Spawn(9, c.mBodyType);
        // The first run settles the zombie in a state, so that the bad request has something to
        // leave and can-leave is asked. The death comes after it for the same reason.
        world.Run(9);
        if (c.mDead) zombie.SetHealth(0.0f);
        world.Calls().clear();
        cAssertRecorder::Clear();
        zombie.SetDesiredState(c.mAsked, false);
        // The capture starts after SetDesiredState, which logs a complaint of its own, so the text
        // searched below comes from the run alone.
        testing::internal::CaptureStdout();
        world.Run(9);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(std::string("Bad error! -> Self correcting mDesiredState ") + c.mLogged),
                  std::string::npos)
            << printed;
        EXPECT_TRUE(cAssertRecorder::Saw("report"));
        EXPECT_EQ(zombie.GetState(), c.mExpected);
        // The wish is corrected along with the state. Were it left bad, the next frame would start
        // the correction over again.
        EXPECT_EQ(zombie.GetDesiredState(), c.mExpected);
        // The can-leave of the state left sees the bad number as it is; nothing indexes with it.
        ASSERT_FALSE(world.Calls().empty());
        EXPECT_EQ(world.Calls()[0].mWhat, "canleave");
        // A number that fits the byte arrives unchanged, so 70 is seen as 70; 300 arrives as -1.
        EXPECT_EQ(world.Calls()[0].mDesired, c.mAsked >= -128 && c.mAsked <= 127 ? c.mAsked : -1);
        // The last enter is looked at, as the corrected state is where the run must end.
        EXPECT_EQ(world.CallTexts("enter").back(), "enter " + std::to_string(c.mExpected));
        cAssertRecorder::Clear();
    }
}

TEST(ZombieStateMachine, FrozenZombiesTakeOnlyTakingDamageAndOwnerFourNeverAttacks) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(2);
    world.Run(2);
    // The zombie counts as frozen only with both the state and the level: 0.95 is enough, 0.9
    // below is not.
    world.UpdateInfo(2).mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
    world.UpdateInfo(2).mTargetFreezeLevel = 0.95f;
    ASSERT_TRUE(zombie.IsFrozen());
    // The second argument is true in these calls, yet the zombie does not keep updating: a frozen
    // zombie ignores the call as a whole, not just the state in it.
    for (int32_t state : {0, 1, 4, 6, 28, 45, 57}) {
        zombie.SetDesiredState(state, true);
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_IDLE) << state;
        EXPECT_FALSE(zombie.GetKeepUpdating()) << state;
    }
    zombie.SetDesiredState(ZOMBIESTATE_TAKINGDAMAGE, true);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_TAKINGDAMAGE);
    EXPECT_TRUE(zombie.GetKeepUpdating());
    // Freezing that has not reached its level yet does not hold the zombie.
    world.UpdateInfo(2).mTargetFreezeLevel = 0.9f;
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, false);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_CHASE);
    EXPECT_FALSE(zombie.GetKeepUpdating());

    // The wish before this was chase and the result is idle, so an attack by a zombie without an
    // owner is turned into idle and not merely ignored. The mercenary's melee further down shows
    // that the rule is for the zombie attack alone.
    zombie.SetOwner(tZombieDeadReckonInfo::OWNER_NONE);
    zombie.SetDesiredState(ZOMBIESTATE_ATTACK, false);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_IDLE);
    zombie.SetOwner(1);
    zombie.SetDesiredState(ZOMBIESTATE_ATTACK, false);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_ATTACK);
    zombie.SetOwner(tZombieDeadReckonInfo::OWNER_NONE);
    zombie.SetDesiredState(MERCSTATE_MELEE, false);
    EXPECT_EQ(zombie.GetDesiredState(), MERCSTATE_MELEE);
}

TEST(ZombieStateMachine, ChasingTheLocalPlayerOnFootKeepsTheZombieUpdating) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(6);
    // The rule asks for the player of this machine's local user, so the target has to be that very
    // actor and not just some player.
    cPlayerActor* player = world.Scene().GetPlayer(world.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    tZombieUpdateInfo& update = world.UpdateInfo(6);
    update.mTargets[0].mKind = tZombieTarget::KIND_ACTOR;
    update.mTargets[0].mObject = static_cast<const cGameActor*>(player);
    // The list needs both the count and the current index; the target filled in above counts only
    // through them.
    update.mNumTargets = 1;
    update.mCurrentTarget = 0;
    // The argument is false, so the flag that comes back true was raised by the rule itself. The
    // same call with wander lowers it again.
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, false);
    EXPECT_TRUE(zombie.GetKeepUpdating());
    zombie.SetDesiredState(ZOMBIESTATE_WANDER, false);
    EXPECT_FALSE(zombie.GetKeepUpdating());
    // Not for a player in a vehicle or on a pushable, another target, or with no update info.
    player->GetStatusInfo().mRiddenPushable = player;
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, false);
    EXPECT_FALSE(zombie.GetKeepUpdating());
    player->GetStatusInfo().mRiddenPushable = nullptr;
    update.mTargets[0].mKind = tZombieTarget::KIND_PROP;
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, false);
    EXPECT_FALSE(zombie.GetKeepUpdating());
    update.mTargets[0].mKind = tZombieTarget::KIND_ACTOR;
    // Without an update record there is no target to look at, so the chase must be accepted
    // without reading one.
    zombie.mUpdateInfo = nullptr;
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, false);
    EXPECT_FALSE(zombie.GetKeepUpdating());
    zombie.mUpdateInfo = &update;
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, true);
    EXPECT_TRUE(zombie.GetKeepUpdating());
}

TEST(ZombieStateMachine, OnlyLocalZombiesResetTheirCountdownAndStepTheirSnapshot) {
    cZombieTestWorld world;
    cZombieInfo& local = world.Spawn(10);
    cZombieInfo& remote = world.Spawn(11);
    remote.SetOwner(1);
    constexpr uint32_t COUNTDOWN = tZombieDeadReckonInfo::SEND_COUNTDOWN_MASK;
    // Both records get the same contents, so the owner is the one difference that can explain why
    // they come out unlike.
    for (cZombieInfo* zombie : {&local, &remote}) {
        tZombieDeadReckonInfo& record = *zombie->GetDeadReckonInfo();
        // The current-snapshot bit selects the second of the two snapshots: the remote zombie's
        // first one still has sequence 0 at the end, while its current one keeps 63.
        record.mFlags |= COUNTDOWN | tZombieDeadReckonInfo::CURRENT_SNAPSHOT;
        tZombieDeadReckonSnapshot& current = record.GetCurrentSnapshot();
        // Anything other than zero will do here; leftovers in the local snapshot would show that
        // it was not cleared before the writer got it.
        current.mAnimation = 0xABCD;
        current.mHeading = 1.5f;
        current.mPosition = COORD3(3.0f, 0.0f, 4.0f);
        current.SetSequence(63);
    }
    world.Run(10);
    // The local zombie's snapshot went to the writer cleared, its sequence stepped round from 63.
    EXPECT_EQ(world.CallTexts("snapshot"), (tTexts{"snapshot 0"}));
    EXPECT_EQ(world.Calls().back().mZombie, 10);
    // In a snapshot entry this field carries the sequence number: after 63 comes 0.
    EXPECT_EQ(world.Calls().back().mDesired, 0);
    world.Run(11);
    // The count stays at 1 from the local zombie's run, so the remote one has written nothing.
    EXPECT_EQ(world.Count("snapshot"), 1);
    EXPECT_EQ(world.LastSnapshot().mAnimation, 0u);
    EXPECT_EQ(world.LastSnapshot().mHeading, 0.0f);
    EXPECT_EQ(world.LastSnapshot().mPosition, COORD3(0.0f, 0.0f, 0.0f));
    // A cleared snapshot holds no state, which is not the same as zero: 0 is idle.
    EXPECT_EQ(world.LastSnapshot().GetState(), ZOMBIESTATE_NONE);
    EXPECT_EQ(local.GetDeadReckonInfo()->mFlags & COUNTDOWN, 0u);
    EXPECT_EQ(&local.GetDeadReckonInfo()->GetCurrentSnapshot(), &local.GetDeadReckonInfo()->mSnapshots[1]);
    // The remote one changed state too but left its network record alone.
    EXPECT_EQ(remote.GetState(), ZOMBIESTATE_IDLE);
    EXPECT_EQ(remote.GetDeadReckonInfo()->mFlags & COUNTDOWN, COUNTDOWN);
    const tZombieDeadReckonSnapshot& untouched = remote.GetDeadReckonInfo()->GetCurrentSnapshot();
    EXPECT_EQ(untouched.mAnimation, 0xABCDu);
    EXPECT_EQ(untouched.GetSequence(), 63);
    EXPECT_EQ(remote.GetDeadReckonInfo()->mSnapshots[0].GetSequence(), 0);

    // Another local player makes the other zombie the local one.
    world.SetLocalPlayer(1);
    world.Calls().clear();
    world.Run(11);
    EXPECT_EQ(world.CallTexts("snapshot"), (tTexts{"snapshot 0"}));
    EXPECT_EQ(world.Calls().back().mZombie, 11);
}

TEST(ZombieStateMachine, TheGameTablesRunOnEveryRecordAndKeepStatesInRange) {
    // The game's own tables, driven with every number a byte can carry: the state stays a real one or
    // no state, whatever is asked.
    cZombieTestWorld world;
    // The step of 7 spreads the 16 records over 16 different body types from 0 to 35. Record 6,
    // for example, gets 42 % 36 = 6.
    for (int32_t i = 0; i < zombietest::NUM_ZOMBIES; ++i) world.Spawn(i, (i * 7) % 36);
    // Quiet: most of these numbers are refused with an assertion and a log line each.
    const testsupport::cFinalSwitch quiet(1);
    // With i added, the numbers run from -140 to 155 and so pass both ends of the signed byte,
    // -128 and 127. The zombies are not made anew between requests, so each number meets whatever
    // state the earlier ones led to.
    for (int32_t asked = -140; asked <= 140; ++asked) {
        for (int32_t i = 0; i < zombietest::NUM_ZOMBIES; ++i) {
            cZombieInfo& zombie = world.Zombie(i);
            zombie.SetDesiredState(asked + i, (asked & 1) != 0);
            // The state machine is called directly and not through the recording world's Run, so
            // the game's own handlers do the work.
            zombie.UpdateStateMachine(&world.Scene());
            const int32_t state = zombie.GetState();
            // ZOMBIESTATE_MAX and ZOMBIESTATE_NONE are accepted beside the real states, as both
            // mean that no handler runs.
            EXPECT_TRUE(IsRealZombieState(state) || state == ZOMBIESTATE_MAX || state == ZOMBIESTATE_NONE) << state;
        }
    }
    // The pose state refuses to be left until it is asked for itself (a fresh zombie: the dead states
    // keep a dead one).
    cZombieInfo& posed = world.Spawn(0);
    posed.SetDesiredState(ZOMBIESTATE_POSE, false);
    posed.UpdateStateMachine(&world.Scene());
    ASSERT_EQ(posed.GetState(), ZOMBIESTATE_POSE);
    posed.SetDesiredState(ZOMBIESTATE_IDLE, false);
    posed.UpdateStateMachine(&world.Scene());
    EXPECT_EQ(posed.GetState(), ZOMBIESTATE_POSE);
    // The refused wish stays on record, as in the test with the recording handlers.
    EXPECT_EQ(posed.GetDesiredState(), ZOMBIESTATE_IDLE);
}

}  // namespace
