// The actor's goal blocks (layout, accessors, requests, switching, exits, resetting and forgetting),
// the animation goal's send test, the goal sync's reset and the gift table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "source/common/assets/gameactors/actorcomponents.h"

namespace {

// Every goal the dispatch finds writes what runs on it into one shared log.
class cRecordingGoal : public cGoal {
public:
    void Reset() override { Note("reset"); }
    void Enter() override { Note("enter"); }
    void Exit() override { Note("exit"); }
    bool Update() override {
        Note("update");
        return mUpdateAnswer;
    }
    // The object pointer is ignored, so a test can pass the address of anything. What counts is
    // that the call came and what the goal answers.
    bool ForgetObject(const void*) override {
        Note("forget");
        return mForgetAnswer;
    }
    // Dereferences mLog without a check, so a recording goal must be wired to a log before
    // anything runs on it. The block constructor below does that.
    void Note(const char* what) { mLog->push_back(mName + ":" + what); }

    std::string mName;
    std::vector<std::string>* mLog = nullptr;
    // Both answers start false, so a true result from UpdateGoals or OnPropDestroyed comes from a
    // flag the test set or from the block's own logic.
    bool mUpdateAnswer = false;
    bool mForgetAnswer = false;
};

// A real block whose id lookup answers recording goals where the block has an object.
template <typename tBlock>
class cRecordingBlock : public tBlock {
public:
    // Names the goals by their numeric ids, so a log entry such as "16:enter" reads as id and
    // call. The goals keep the address of this block's own log. A copied block would still write
    // into the log of the one it was copied from, so the tests build each block in place.
    cRecordingBlock() : tBlock(nullptr) {
        for (int32_t goal = 0; goal < NUM_ACTOR_GOALS; ++goal) {
            mGoals[goal].mName = std::to_string(goal);
            mGoals[goal].mLog = &mLog;
        }
    }
    cGoal* GetGoal(int32_t goal) const override {
        // The qualified call asks the real block and not this override, which would recurse. A
        // null answer is passed on, so the recording block lacks the same goals as the real one,
        // and the array is indexed only for ids that have an object.
        if (tBlock::GetGoal(goal) == nullptr) return nullptr;
        // The lookup is const but hands out a goal that can be changed, so the constness of the
        // array element has to be cast away.
        return const_cast<cRecordingGoal*>(&mGoals[goal]);
    }

    cRecordingGoal mGoals[NUM_ACTOR_GOALS];
    std::vector<std::string> mLog;
};
using cRecordingPlayer = cRecordingBlock<cPlayerComponents>;
using cRecordingNPC = cRecordingBlock<cNPCComponents>;

using tLog = std::vector<std::string>;

TEST(ActorGoals, NamesRunFromNoneToRidePushable) {
    EXPECT_STREQ(GetActorGoalName(0), "none");
    EXPECT_STREQ(GetActorGoalName(GOAL_TERINT), "terint");
    EXPECT_STREQ(GetActorGoalName(40), "back up");
    EXPECT_STREQ(GetActorGoalName(51), "ridepushable");
    // One past the last id and below zero both give an empty string. EXPECT_STREQ tells that apart
    // from a null pointer, so callers can print the name unchecked.
    EXPECT_STREQ(GetActorGoalName(52), "");
    EXPECT_STREQ(GetActorGoalName(-1), "");
    // The read-out shows a placeholder for ids outside the table.
    EXPECT_STREQ(GetGoalDebugName(17), "dead");
    EXPECT_STREQ(GetGoalDebugName(52), "?");
    EXPECT_STREQ(GetGoalDebugName(-7), "?");
}

TEST(ActorGoals, SwitchingExitsEntersAndUpdates) {
    cRecordingPlayer block;
    // The ids are written straight into the block, so this test depends on UpdateGoals alone and
    // not on the request methods.
    block.mRequestedGoal = GOAL_THROW;
    block.mRequestedUpperBodyGoal = GOAL_UB_IDLE;
    // Only the upper-body idle answers true. In the second update below nothing changes and goal
    // 16 answers false, so the true result there must come from goal 34.
    block.mGoals[GOAL_UB_IDLE].mUpdateAnswer = true;
    EXPECT_TRUE(block.UpdateGoals());
    // The main goal runs before the upper-body one, and each is entered and updated within the
    // same call. Leaving id 0 logs no exit on either channel.
    EXPECT_EQ(block.mLog, (tLog{"16:enter", "16:update", "34:enter", "34:update"}));
    block.mLog.clear();
    EXPECT_TRUE(block.UpdateGoals());  // nothing changed: updates only
    EXPECT_EQ(block.mLog, (tLog{"16:update", "34:update"}));

    // Goal 4 exits the throw and runs nothing; an upper goal without an object answers its change.
    block.mLog.clear();
    block.mRequestedGoal = GOAL_TERINT;
    block.mRequestedUpperBodyGoal = GOAL_ATTACK;
    EXPECT_TRUE(block.UpdateGoals());
    // Goal 34 was left too but logs no exit, although its recording goal would have noted one.
    // Exits run for chosen goals only, as the next test lists for the main channel.
    EXPECT_EQ(block.mLog, (tLog{"16:exit"}));
    block.mLog.clear();
    // The requests still stand but now equal the current ids. With no change and no object to
    // update, neither channel has a reason to answer true.
    EXPECT_FALSE(block.UpdateGoals());
    EXPECT_TRUE(block.mLog.empty());
    EXPECT_EQ(block.mCurrentGoal, GOAL_TERINT);
}

TEST(ActorGoals, ChangesToIdleExitOnlyTheGoalsWithAnExit) {
    for (int32_t goal = 1; goal < NUM_ACTOR_GOALS; ++goal) {
        // Idle is skipped because going from idle to idle is no change and would enter nothing.
        // Upper-body ids belong to the other channel.
        if (goal == GOAL_IDLE || cActorComponents::IsUpperBodyGoal(goal)) continue;
        cRecordingPlayer block;
        // Setting both ids to the same value makes the block look as if the goal were already
        // running, without an enter. The idle request then replaces the requested id, and the
        // update sees a change from this goal to 1.
        block.mRequestedGoal = block.mCurrentGoal = goal;
        block.mCurrentUpperBodyGoal = GOAL_NONE;
        block.RequestGoalIdle({}, "test", __LINE__);
        block.mLog.clear();
        block.UpdateGoals();
        // The dead goal's exit ends a revived player's downed state.
        const bool exits = goal == 16 || goal == 17 || goal == 19 || goal == 23 || goal == 27;
        // The upper-body id stays at none, which runs goal 33. It did not change, so it is updated
        // and not entered.
        tLog expected = {"1:enter", "1:update", "33:update"};
        // The old goal must exit before the new one enters. For goal 16 the log is 16:exit,
        // 1:enter, 1:update, 33:update.
        if (exits) expected.insert(expected.begin(), std::to_string(goal) + ":exit");
        EXPECT_EQ(block.mLog, expected) << goal;
    }
}

TEST(ActorGoals, ReRequestsEnterOnceAndTheLastRequestOfAFrameWins) {
    cRecordingNPC block;
    block.RequestGoalRun({}, "test", __LINE__);
    block.UpdateGoals();
    block.mLog.clear();
    // The id requested equals the current one, so the update below finds no change and goal 2 is
    // not entered again.
    block.RequestGoalRun({}, "test", __LINE__);
    block.UpdateGoals();
    EXPECT_EQ(block.mLog, (tLog{"2:update", "33:update"}));
    block.mLog.clear();
    // A request just overwrites the id of its channel. Jump is replaced by fall, and shoot by the
    // upper-body idle, before any update, so the goals asked for first are neither entered nor
    // exited.
    block.RequestGoalJump({}, "test", __LINE__);
    block.RequestGoalFall({}, "test", __LINE__);
    block.RequestGoalUpperBodyShoot({}, "test", __LINE__);
    block.RequestGoalUpperBodyIdle({}, "test", __LINE__);
    EXPECT_EQ(block.mRequestedGoal, GOAL_FALL);
    EXPECT_EQ(block.mRequestedUpperBodyGoal, GOAL_UB_IDLE);
    block.UpdateGoals();
    EXPECT_EQ(block.mLog, (tLog{"7:enter", "7:update", "34:enter", "34:update"}));
}

TEST(ActorGoals, EachBlockDispatchesItsOwnIds) {
    struct tCase {
        int32_t mGoal;
        bool mPlayerRuns;
        bool mNPCRuns;
    };
    const tCase cases[] = {
        {GOAL_NONE, false, false},
        {GOAL_TERINT, false, false},
        {GOAL_PICKUP, true, false},
        {GOAL_SURVIVORATTACK, false, true},
        {GOAL_BOSSGOAL, false, true},
        {GOAL_BIKE_TRICK, false, false},
        {GOAL_UB_SHOOT, false, false},
        {GOAL_BACK_UP, false, true},
        {GOAL_BEING_CARRIED, false, true},
        {GOAL_EJECTED, true, true},
        {GOAL_SPIN, true, true},
        {GOAL_RIDEPUSHABLE, false, true},
        {52, false, false},
        {-3, false, false},
    };
    for (const tCase& c : cases) {
        // The expected entries use the id as text because the recording block names its goals that
        // way. Goal 33 follows in both logs, since the upper body stays at none.
        const tLog ran = {std::to_string(c.mGoal) + ":enter", std::to_string(c.mGoal) + ":update", "33:update"};
        const tLog idle = {"33:update"};
        cRecordingPlayer player;
        player.mRequestedGoal = c.mGoal;
        player.UpdateGoals();
        // A goal can have an object in the block and still be left out here. The player's goal 51
        // is such a case: the lookup finds it, yet the main dispatch runs nothing for it.
        EXPECT_EQ(player.mLog, c.mPlayerRuns ? ran : idle) << c.mGoal;
        cRecordingNPC npc;
        npc.mRequestedGoal = c.mGoal;
        npc.UpdateGoals();
        EXPECT_EQ(npc.mLog, c.mNPCRuns ? ran : idle) << c.mGoal;
    }
    // The player block still holds a "ridepushable" object, reached by its accessor.
    cPlayerComponents player(nullptr);
    EXPECT_NE(player.GetRidePushableGoal(), nullptr);
}

TEST(ActorGoals, UpperBodyNoneAndClearShareOneObjectButEnterOnTheChange) {
    cRecordingPlayer block;
    // All ids start at 0, so this first update sees no change and goal 33 is updated without an
    // enter.
    block.UpdateGoals();
    EXPECT_EQ(block.mLog, (tLog{"33:update"}));
    block.mLog.clear();
    block.RequestGoalClearUpperBody({}, "test", __LINE__);
    block.UpdateGoals();
    // The enter depends on the id changing, not on the object. None and clear are different ids
    // that both lead to goal 33, so it is entered again, and no exit is logged for it.
    EXPECT_EQ(block.mLog, (tLog{"33:enter", "33:update"}));
    // The NPC has no upper-body attack: the layer runs nothing and answers the change.
    cRecordingNPC npc;
    npc.RequestGoalUpperBodyAttack({}, "test", __LINE__);
    EXPECT_TRUE(npc.UpdateGoals());
    EXPECT_EQ(npc.mLog, (tLog{}));
}

TEST(ActorGoals, ResetRunsInTheBlocksOrderLeavesTheKeptGoalsAndClearsTheIds) {
    cRecordingPlayer player;
    // Nonzero ids on both channels make the clearing visible. The log below also shows that the
    // running goals are reset without being exited first.
    player.mRequestedGoal = player.mCurrentGoal = 5;
    player.mRequestedUpperBodyGoal = player.mCurrentUpperBodyGoal = 31;
    player.ResetGoals();
    // This is the order in which the goals lie in the player block, as the layout test further
    // down lists it, without the goals that keep their state: 36, 37, 32, 41, 38 and 43 to 48.
    // Moving a goal in the block means checking both lists.
    const tLog playerOrder = {"1:reset",  "17:reset", "2:reset",  "3:reset",  "5:reset",  "6:reset",  "7:reset",
                              "11:reset", "8:reset",  "10:reset", "51:reset", "13:reset", "14:reset", "16:reset",
                              "15:reset", "18:reset", "19:reset", "22:reset", "23:reset", "24:reset", "49:reset",
                              "25:reset", "26:reset", "27:reset", "28:reset", "29:reset", "31:reset", "30:reset",
                              "39:reset", "34:reset", "33:reset", "50:reset"};
    EXPECT_EQ(player.mLog, playerOrder);
    EXPECT_EQ(player.mRequestedGoal, 0);
    EXPECT_EQ(player.mCurrentGoal, 0);
    EXPECT_EQ(player.mRequestedUpperBodyGoal, 0);
    EXPECT_EQ(player.mCurrentUpperBodyGoal, 0);

    cRecordingNPC npc;
    npc.ResetGoals();
    // Again the block's own layout order, here without 9, 21, 20, 37, 42 and 47. The order differs
    // from the player's, so the two lists can't be shared.
    const tLog npcOrder = {"1:reset",  "2:reset",  "16:reset", "15:reset", "10:reset", "51:reset",
                           "11:reset", "19:reset", "7:reset",  "3:reset",  "17:reset", "18:reset",
                           "22:reset", "23:reset", "24:reset", "8:reset",  "31:reset", "30:reset",
                           "39:reset", "34:reset", "33:reset", "40:reset", "27:reset", "50:reset"};
    EXPECT_EQ(npc.mLog, npcOrder);
}

TEST(ActorGoals, APropGoingIsForgottenByFourGoalsAndTheVehicleAnswers) {
    cRecordingPlayer block;
    // The script goal answers true, yet the block still answers false below. Its answer must not
    // reach the caller.
    block.mGoals[GOAL_SCRIPT].mForgetAnswer = true;
    int prop = 0;
    EXPECT_FALSE(block.OnPropDestroyed(&prop));
    // All goal ids are 0 here, so the goals are told about the prop whether or not they are
    // running.
    EXPECT_EQ(block.mLog, (tLog{"19:forget", "5:forget", "6:forget", "10:forget"}));
    block.mGoals[GOAL_VEHICLE].mForgetAnswer = true;
    EXPECT_TRUE(block.OnPropDestroyed(&prop));
    cRecordingNPC npc;  // no pick-up or put-down goals
    npc.OnPropDestroyed(&prop);
    EXPECT_EQ(npc.mLog, (tLog{"19:forget", "10:forget"}));
}

TEST(ActorComponents, EachBlockAnswersOnlyItsOwnVariant) {
    cPlayerComponents player(nullptr);
    cNPCComponents npc(nullptr);
    // The questions go through references to the common base, as a caller would ask who doesn't
    // know which block it holds.
    cActorComponents& playerBlock = player;
    cActorComponents& npcBlock = npc;
    EXPECT_EQ(playerBlock.AsPlayerComponents(), &player);
    EXPECT_EQ(playerBlock.AsNPCComponents(), nullptr);
    EXPECT_EQ(npcBlock.AsNPCComponents(), &npc);
    EXPECT_EQ(npcBlock.AsPlayerComponents(), nullptr);
    // The constructor leaves every goal id at 0.
    for (const cActorComponents* block : {&playerBlock, &npcBlock}) {
        EXPECT_EQ(block->mRequestedGoal, 0);
        EXPECT_EQ(block->mCurrentGoal, 0);
        EXPECT_EQ(block->mRequestedUpperBodyGoal, 0);
        EXPECT_EQ(block->mCurrentUpperBodyGoal, 0);
    }
}

// The common accessors that answer null, per block.
std::vector<std::string> MissingAccessors(cActorComponents& block) {
    std::vector<std::string> missing;
// The accessor list expands this once for each common accessor, and #kind turns its name into the
// text that is reported. The second argument is unused here but must stay, because the list passes
// it.
#define GM_TEST_ACCESSOR(kind, goalClass) \
    if (block.Get##kind##Goal() == nullptr) missing.push_back(#kind);
    GM_COMMON_GOAL_ACCESSORS(GM_TEST_ACCESSOR)
#undef GM_TEST_ACCESSOR
    return missing;
}

TEST(ActorComponents, AccessorsAnswerNullForGoalsTheBlockLacks) {
    cPlayerComponents player(nullptr);
    cNPCComponents npc(nullptr);
    // The names come out in the order of the accessor list, so reordering that list breaks these
    // expectations even if no accessor changes its answer.
    EXPECT_EQ(MissingAccessors(player), (std::vector<std::string>{"BeingCarried"}));
    EXPECT_EQ(MissingAccessors(npc),
              (std::vector<std::string>{"Pickup", "PutDown", "Ladder", "Ledge", "Rideable", "Rollable", "Cannon",
                                        "HoldZombie", "BossMinigame", "ButtonPress", "LooterStun", "Microgame",
                                        "SlotMachine", "Pushable", "Ejected"}));
    // The NPC's "ejected" is reached only by the dispatch.
    EXPECT_NE(npc.GetGoal(GOAL_EJECTED), nullptr);
    // The added accessors differ between the blocks.
    EXPECT_EQ(player.GetWeaponImpactGoal(), player.GetGoal(GOAL_WEAPONIMPACT));
    EXPECT_EQ(player.GetPlantPikeGoal(), player.GetGoal(GOAL_PLANTPIKE));
    EXPECT_EQ(npc.GetSurvivorAttackGoal(), npc.GetGoal(GOAL_SURVIVORATTACK));
    EXPECT_EQ(npc.GetBossMeleeGoal(), npc.GetGoal(GOAL_BOSSMELEE));
    EXPECT_EQ(npc.GetBackUpGoal(), npc.GetGoal(GOAL_BACK_UP));
    // The lookup by id must answer null for the other block's goals as well, not just lack a named
    // accessor for them.
    EXPECT_EQ(player.GetGoal(GOAL_SURVIVORATTACK), nullptr);
    EXPECT_EQ(npc.GetGoal(GOAL_WEAPONIMPACT), nullptr);
    // The NPC's idle and run are the NPC kinds.
    EXPECT_NE(dynamic_cast<cNPCIdleGoal*>(npc.GetIdleGoal()), nullptr);
    EXPECT_NE(dynamic_cast<cNPCRunGoal*>(npc.GetRunGoal()), nullptr);
    EXPECT_EQ(dynamic_cast<cNPCIdleGoal*>(player.GetIdleGoal()), nullptr);
}

// The ids of the block's objects, sorted by where they lie in the block.
std::vector<int32_t> IdsInBlockOrder(const cActorComponents& block) {
    std::vector<std::pair<const void*, int32_t>> objects;
    for (int32_t goal = 0; goal < NUM_ACTOR_GOALS; ++goal)
        if (const cGoal* object = block.GetGoal(goal)) objects.emplace_back(object, goal);
    // The addresses are compared as integers, because the language gives no dependable order for
    // built-in comparison of pointers to unrelated objects.
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
        return reinterpret_cast<uintptr_t>(a.first) < reinterpret_cast<uintptr_t>(b.first);
    });
    std::vector<int32_t> ids;
    for (const auto& object : objects) ids.push_back(object.second);
    return ids;
}

TEST(ActorComponents, GoalsAreEmbeddedInTheTablesOrderWithTheirOwner) {
    // A made-up address that is never dereferenced here. It is not null, so a goal that failed to
    // store its owner would show. Constructing the blocks must therefore do no more than keep the
    // pointer.
    auto* actor = reinterpret_cast<cHumanActor*>(uintptr_t{0x1000});
    cPlayerComponents player(actor);
    cNPCComponents npc(actor);
    EXPECT_EQ(IdsInBlockOrder(player), (std::vector<int32_t>{1,  17, 2,  3,  5,  6,  7,  11, 8,  10, 51, 13, 14, 16, 15,
                                                             18, 19, 22, 23, 24, 49, 25, 26, 27, 28, 29, 36, 37, 31, 32,
                                                             30, 39, 41, 34, 33, 38, 43, 44, 45, 46, 47, 48, 50}));
    EXPECT_EQ(IdsInBlockOrder(npc), (std::vector<int32_t>{1,  2,  9,  16, 15, 10, 51, 11, 19, 7,  3,  21, 20, 17, 18,
                                                          22, 23, 24, 8,  31, 30, 39, 34, 33, 37, 40, 27, 42, 47, 50}));
    for (int32_t goal = 0; goal < NUM_ACTOR_GOALS; ++goal) {
        // One check serves both blocks. Ids without an object return early, as the two blocks lack
        // different goals.
        const auto check = [&](const cActorComponents& block) {
            const cGoal* object = block.GetGoal(goal);
            if (object == nullptr) return;
            EXPECT_EQ(object->GetActor(), actor) << goal;
            // Every object lies inside its block.
            EXPECT_GT(reinterpret_cast<uintptr_t>(object), reinterpret_cast<uintptr_t>(&block)) << goal;
        };
        check(player);
        check(npc);
    }
    EXPECT_EQ(player.GetActor(), actor);
}

TEST(ActorComponents, RequestsSetTheirChannelsIdEvenWithoutAnObject) {
    cPlayerComponents player(nullptr);
    player.RequestGoalBeingCarried({}, "test", __LINE__);  // no such goal on a player
    EXPECT_EQ(player.mRequestedGoal, GOAL_BEING_CARRIED);
    EXPECT_FALSE(player.IsAttacking());
    player.RequestGoalAttack({}, "test", __LINE__);
    // No update has run yet and the current goal is still none, so this answer follows the
    // requested id, not the running goal.
    EXPECT_TRUE(player.IsAttacking());
    player.RequestGoalUpperBodyAttack({}, "test", __LINE__);
    EXPECT_EQ(player.mRequestedUpperBodyGoal, GOAL_UB_ATTACK);
    // The upper-body request leaves the main channel's id alone, so both can be pending at once.
    EXPECT_EQ(player.mRequestedGoal, GOAL_ATTACK);
    EXPECT_EQ(player.mCurrentGoal, GOAL_NONE);  // takes effect at the next update
    player.UpdateGoals();
    EXPECT_EQ(player.mCurrentGoal, GOAL_ATTACK);
    EXPECT_EQ(player.mCurrentUpperBodyGoal, GOAL_UB_ATTACK);
}

TEST(AnimGoalRecord, SendsOnGoalMoveTurnOrSpeedChanges) {
    tAnimGoalRecord last;
    // Changes one field in a copy of the last record and compares the two, so a true answer can be
    // blamed on that field. The last record is captured by reference, which lets the heading set
    // further down take effect.
    const auto changed = [&last](auto change) {
        tAnimGoalRecord record = last;
        change(record);
        return record.HasChanged(last);
    };
    EXPECT_FALSE(changed([](tAnimGoalRecord&) {}));
    // Bit 18 of the goal word counts as a change and bit 19 does not, so the comparison has to
    // mask the word instead of comparing it whole.
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mGoalWord ^= 1u << 18; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mGoalWord ^= 1u << 19; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mGoalWordAfter = 1; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mSecondGoalWord ^= 1u; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mSecondGoalWordAfter = 7; }));
    // The limit itself counts: a move of 1.0 sends and 0.99 does not. Velocity works the same way
    // at 0.25.
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mPosition.x = 1.0f; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mPosition.x = 0.99f; }));
    // The turn limit lies between 0.17 and 0.18 radians, about ten degrees.
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mHeading = 0.18f; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mHeading = 0.17f; }));
    EXPECT_TRUE(changed([](tAnimGoalRecord& r) { r.mVelocity.z = 0.25f; }));
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mVelocity.z = 0.24f; }));
    // 3.1 to -3.1 is a turn of 0.083 across the half turn.
    last.mHeading = 3.1f;
    // Plain subtraction would give 6.2, far above the limit, and send for a tiny turn. The
    // difference must be wrapped into a half turn either way before it is compared.
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mHeading = -3.1f; }));
    // A whole turn more is no turn at all.
    EXPECT_FALSE(changed([](tAnimGoalRecord& r) { r.mHeading = 3.1f + 6.2831855f; }));
}

TEST(AnimGoalSync, ResetKeepsTheLastSentBitAndTheHighBits) {
    tAnimGoalSync sync;
    // With all bits set, any bit that the reset clears shows up in the result.
    sync.mFlags = 0xFFFFFFFFu;
    sync.mSendTimer = 2.0f;
    sync.mSendRate = 0.5f;
    // The two changes touch different records and different fields, to show that the reset reaches
    // both records.
    sync.mRecords[1].mGoalWord = 5;
    sync.mRecords[0].mUp = COORD3(1.0f, 0.0f, 0.0f);
    sync.Reset();
    // What remains is bit 12 and bits 18 to 31. Bits 0 to 11 and 13 to 17 are cleared.
    EXPECT_EQ(sync.mFlags, 0xFFFC1000u);
    EXPECT_EQ(sync.mSendTimer, 0.0f);
    EXPECT_EQ(sync.mSendRate, 0.0f);
    EXPECT_EQ(sync.mRecords[1].mGoalWord, 891u);
    // The up vector goes back to pointing along y, not to zero.
    EXPECT_EQ(sync.mRecords[0].mUp, COORD3(0.0f, 1.0f, 0.0f));
}

TEST(Gifts, TwelveNamesAndAnyOtherNameIsNew) {
    // One byte per gift, indexed by what FindGiftItem answers. Zero means not given yet.
    uint8_t given[NUM_GIFT_ITEMS] = {};
    EXPECT_EQ(FindGiftItem("BeachBall"), 0);
    EXPECT_EQ(FindGiftItem("TunDra"), 11);
    // The lookup is case-sensitive, and -1 stands for a name that is not in the table.
    EXPECT_EQ(FindGiftItem("beachball"), -1);
    // The answer is used as an index without a check, which works only because this name is in the
    // table.
    given[FindGiftItem("Dolly")] = 1;
    EXPECT_FALSE(IsNewGift("Dolly", given));
    EXPECT_TRUE(IsNewGift("WaterGun", given));
    // A name outside the table has no byte to look up, so it counts as new however often it is
    // given. A null name is answered the same way.
    EXPECT_TRUE(IsNewGift("Frying Pan", given));
    EXPECT_TRUE(IsNewGift(nullptr, given));
}

}  // namespace
