// A mission's life: the start test, the host's update, success and failure with their once-only rule,
// the deadline, on one machine and on two; the mission manager's save record and sync block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::cMemoryStream;
using missiontest::Executed;
using missiontest::LoadInto;
using testsupport::cAssertRecorder;

// Mission times in these tests are whole seconds, so "36000 - 3 * HOUR" is 25200, the moment three
// hours before a deadline of 36000.
constexpr int32_t HOUR = 3600;

// Every test gets its own factory, scene and mission manager. A test loads a mission text with
// LoadInto, chooses the level, then either writes mission fields directly or calls the mission
// methods, and compares the states that result. LoadInto does not choose a level, so a test whose
// outcome depends on it must call SetLevel itself.
class MissionLife : public testing::Test {
protected:
    // The recorder is shared by the whole test program, so an assertion recorded by an earlier
    // test could otherwise satisfy a Saw() check in this one.
    void SetUp() override { cAssertRecorder::Clear(); }
    // Runs before the members are destroyed, so the scene still exists. The missions go before the
    // parsed objects they were added from, the same order LoadInto uses.
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        // The action batch and the execution level belong to no scene. They outlive mWorld and
        // would carry over into the next test if they were not reset here.
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    // The name must belong to the text loaded last, because LoadInto clears the missions before
    // it. The tests that load in a loop therefore look their mission up again after each load.
    cMission& Mission(const char* name) {
        cMission* mission = Missions().FindMission(name);
        EXPECT_NE(mission, nullptr) << name;
        return *mission;
    }
    // Searches the scene's parsed objects, not one mission's tree, and narrows the result in two
    // steps, first to an action and then to an objective.
    cMissionObjective* Objective(const char* name) {
        return cMissionObjective::Of(
            cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName(name, nullptr)));
    }
    void SetLevel(int32_t level) { mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(level, 0, 0, 0, 0); }
    // Loads the text and returns what the run of the block logged.
    template <typename F>
    std::string Logged(F&& run) {
        // Google Test allows one stdout capture at a time, so the block passed in must not call
        // Logged or start a capture itself. Where a test ignores the returned text, the call only
        // keeps the game's log out of the test output.
        testing::internal::CaptureStdout();
        run();
        return testing::internal::GetCapturedStdout();
    }

    // Declared before mWorld on purpose: members are built in this order and destroyed in reverse,
    // so the factory exists before the scene is made and until after it is gone.
    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
};

// ---- The start test ----

TEST_F(MissionLife, TheStartTestHoldsItsCaseTable) {
    // The required level is written as its short name from the level table, so the text and the
    // numeric level given to SetLevel speak of the same place.
    const char* other = LEVEL_SHORT_NAMES[LEVEL_CROWN_POINT];
    const std::string requireOther = std::string(" LevelRequiredToStartName = \"") + other + "\"";
    // Each row gives the mission's properties, the surroundings of the test, the expected answer
    // and the state left behind. A refusal normally leaves state 0; only the last row, 101 seconds
    // into a duration of 100, ends in the failed state. The rows with 1740 and 1860 seconds (29
    // and 31 minutes) enclose the survivor missions' limit without testing 30 minutes exactly.
    const struct tCase {
        const char* mWhat;
        std::string mProperties;
        int32_t mLevel;
        // Handed to CanStart as the number already counted. With 7 here and 2 of its own the total
        // is 9 and the start is refused; 6 and 2 make 8, which is still allowed.
        int32_t mSurvivors;  // party and starting survivor missions
        // Written into the mission's mSurvivorCount after the load, since the row's text does not
        // set it.
        int32_t mOwnSurvivors;
        int32_t mNow;
        bool mStarts;
        int32_t mStateAfter;
    } cases[] = {
        {"before its start time", " StartTime = 3600 Duration = 36000", LEVEL_SOUTH_PLAZA, 0, 0, 3599, false, 0},
        {"at its start time", " StartTime = 3600 Duration = 36000", LEVEL_SOUTH_PLAZA, 0, 0, 3600, true, 0},
        {"another level is required", requireOther + " Duration = 36000", LEVEL_SOUTH_PLAZA, 0, 0, 0, false, 0},
        {"its level is the current one", requireOther + " Duration = 36000", LEVEL_CROWN_POINT, 0, 0, 0, true, 0},
        {"an explicit start ignores the level", requireOther + " ExplicitStart = \"true\" Duration = 36000",
         LEVEL_SOUTH_PLAZA, 0, 0, 0, true, 0},
        {"no mission starts in the safe house", " Duration = 36000", LEVEL_SAFEHOUSE, 0, 0, 0, false, 0},
        {"5 + 2 + 2 survivors exceed 8", " MissionType = 3 Duration = 36000", LEVEL_SOUTH_PLAZA, 7, 2, 0, false, 0},
        {"6 + 2 survivors fit", " MissionType = 3 Duration = 36000", LEVEL_SOUTH_PLAZA, 6, 2, 0, true, 0},
        {"a survivor mission with 29 minutes left", " MissionType = 4 Duration = 1740", LEVEL_SOUTH_PLAZA, 0, 0, 0,
         false, 0},
        {"a survivor mission with 31 minutes left", " MissionType = 4 Duration = 1860", LEVEL_SOUTH_PLAZA, 0, 0, 0,
         true, 0},
        {"another type with 29 minutes left", " MissionType = 8 Duration = 1740", LEVEL_SOUTH_PLAZA, 0, 0, 0, true, 0},
        {"a passed deadline fails it", " StartTime = 0 Duration = 100", LEVEL_SOUTH_PLAZA, 0, 0, 101, false, 3},
    };
    for (const tCase& c : cases) {
        // The row's properties follow the default type, so a row that names its own MissionType
        // relies on the later value winning: "MissionType = 8 MissionType = 3" must load as 3.
        const std::string text = "cMissionDefinition Tested { MissionType = 8" + c.mProperties + " }\n";
        LoadInto(mWorld.Scene(), text.c_str());
        SetLevel(c.mLevel);
        cMission& mission = Mission("Tested");
        mission.mSurvivorCount = c.mOwnSurvivors;
        // Cleared after the load and the level change, so that a set flag below can only come from
        // CanStart.
        Missions().mDirty = false;
        // CanStart is more than a question: on a mission whose deadline has passed it also sets
        // the failed state.
        EXPECT_EQ(mission.CanStart(Missions(), c.mSurvivors, c.mNow), c.mStarts) << c.mWhat;
        EXPECT_EQ(mission.mState, c.mStateAfter) << c.mWhat;
        // The manager is expected to be dirty exactly when the call changed the mission's state. A
        // plain refusal must not mark it.
        EXPECT_EQ(Missions().mDirty, c.mStateAfter == MISSION_STATE_FAILED) << c.mWhat;
    }
}

// The links must have their results (outside a cinematic), and every objective of the prerequisite
// block must have succeeded.
TEST_F(MissionLife, TheStartWaitsForItsLinksAndItsPrerequisiteObjectives) {
    // After has one link of each kind, and Gated has no link but two objectives in its
    // prerequisite block, so the two kinds of condition are tested apart from each other.
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Before { Duration = 36000 }\ncMissionDefinition Lost { Duration = 36000 }\n"
             "cMissionDefinition After { Duration = 36000 PrerequisiteMission = \"Before\"\n"
             "  FailPrerequisiteMission = \"Lost\" }\n"
             "cMissionDefinition Gated { Duration = 36000 cMissionPrereq Needs {\n"
             "  cMissionObjectiveEvent First { } cMissionObjectiveEvent Second { } } }\n");
    // No mission starts in the safe house, so a playable level is chosen here; from then on only
    // the links and objectives can hold a start back.
    SetLevel(LEVEL_SOUTH_PLAZA);
    cMission& after = Mission("After");
    // At first both links are open. The steps below change one state at a time, so each later
    // refusal has a single cause.
    EXPECT_FALSE(after.CanStart(Missions(), 0, 0));
    Mission("Before").mState = MISSION_STATE_SUCCEEDED;
    EXPECT_FALSE(after.CanStart(Missions(), 0, 0)) << "the fail link has not failed";
    // A success is a result too, but the wrong one: the fail link asks for a failed mission, not
    // merely a finished one.
    Mission("Lost").mState = MISSION_STATE_SUCCEEDED;
    EXPECT_FALSE(after.CanStart(Missions(), 0, 0)) << "the fail link succeeded";
    Mission("Lost").mState = MISSION_STATE_FAILED;
    EXPECT_TRUE(after.CanStart(Missions(), 0, 0));
    cMission& gated = Mission("Gated");
    // Loading alone puts a mission with a prerequisite block on this list; it does not have to be
    // started or updated.
    EXPECT_TRUE(Missions().GetPrerequisiteList().Contains(&gated));
    EXPECT_FALSE(gated.CanStart(Missions(), 0, 0));
    // The flag is set directly, in place of the event that would complete the objective. CanStart
    // looks at the objectives when it is called, so nothing has to be told about the change.
    Objective("First")->mDone = true;
    EXPECT_FALSE(gated.CanStart(Missions(), 0, 0));
    Objective("Second")->mDone = true;
    EXPECT_TRUE(gated.CanStart(Missions(), 0, 0));
}

// ---- The update ----

TEST_F(MissionLife, TheUpdateDecidesAsItsCaseTableSays) {
    // Every mission here lasts 36000 seconds, and each row allows one Update at time mNow. With
    // nothing to wait for it succeeds at once; with WaitUntilEnd it succeeds only when 36000 is
    // reached; with an objective still open, passing the deadline is a failure instead. A fail
    // request wins both over waiting and over open objectives.
    const struct tCase {
        const char* mWhat;
        const char* mProperties;
        bool mWithObjectives;
        // The three objective flags take effect only in rows with mWithObjectives; in the others
        // the objectives do not exist in the text.
        bool mFirstDone, mSecondDone, mSecondFailed, mFailRequest;
        int32_t mNow;
        int32_t mStateAfter;
    } cases[] = {
        {"nothing to wait for", "", false, false, false, false, false, 0, MISSION_STATE_SUCCEEDED},
        {"waits for its end", " WaitUntilEnd = \"true\"", false, false, false, false, false, 0, MISSION_STATE_ACTIVE},
        {"its end has come", " WaitUntilEnd = \"true\"", false, false, false, false, false, 36000,
         MISSION_STATE_SUCCEEDED},
        {"a fail request while it waits", " WaitUntilEnd = \"true\"", false, false, false, false, true, 0,
         MISSION_STATE_FAILED},
        {"every objective succeeded", "", true, true, true, false, false, 0, MISSION_STATE_SUCCEEDED},
        {"one objective open", "", true, true, false, false, false, 0, MISSION_STATE_ACTIVE},
        {"one objective failed", "", true, true, false, true, false, 0, MISSION_STATE_FAILED},
        {"an objective open past the deadline", "", true, false, false, false, false, 36001, MISSION_STATE_FAILED},
        {"an objective open and a fail request", "", true, false, true, false, true, 0, MISSION_STATE_FAILED},
    };
    for (const tCase& c : cases) {
        std::string text = std::string("cMissionDefinition Tested { MissionType = 8 Duration = 36000") + c.mProperties;
        if (c.mWithObjectives)
            text += " cMissionObjective Goals { cMissionObjectiveEvent First { } cMissionObjectiveEvent Second { } }";
        text += " }\n";
        LoadInto(mWorld.Scene(), text.c_str());
        SetLevel(LEVEL_SOUTH_PLAZA);
        cMission& mission = Mission("Tested");
        // Started through the manager, and checked to be active before going on, so that the
        // result below is the decision of the single Update and not of the start.
        Logged([&] { Missions().StartMission(&mission); });
        ASSERT_EQ(mission.mState, MISSION_STATE_ACTIVE) << c.mWhat;
        // Set between the start and the Update, so that this Update is the first to see them.
        // First has no failed column: one failed objective is enough to fail the mission even
        // though the other has succeeded.
        if (c.mWithObjectives) {
            Objective("First")->mDone = c.mFirstDone;
            Objective("Second")->mDone = c.mSecondDone;
            Objective("Second")->mFailed = c.mSecondFailed;
        }
        // Only a request: the bit is added to the other flags, and the state stays active until
        // Update acts on it.
        if (c.mFailRequest) mission.mFlags |= cMission::FLAG_FAIL_REQUEST;
        // The time is passed in, so a row can stand past the deadline without moving the scene's
        // clock.
        Logged([&] { mission.Update(0.1f, c.mNow); });
        EXPECT_EQ(mission.mState, c.mStateAfter) << c.mWhat;
    }
}

// A story mission past its deadline breaks the story even on its protected level; any other type is
// protected there.
TEST_F(MissionLife, APassedDeadlineBreaksTheStoryButSpareOtherTypesOnTheirProtectedLevel) {
    // Three combinations matter: a story mission (type 2) on the protected level, another type on
    // that level, and the other type elsewhere. In the last one the deadline counts, yet the story
    // stays intact because the mission is not part of it.
    const char* protectedLevel = LEVEL_SHORT_NAMES[LEVEL_CROWN_POINT];
    const struct {
        int32_t mType;
        int32_t mLevel;
        bool mPassed;
        bool mStoryIntactAfter;
    } cases[] = {
        {2, LEVEL_CROWN_POINT, true, false}, {3, LEVEL_CROWN_POINT, false, true}, {3, LEVEL_SOUTH_PLAZA, true, true}};
    for (const auto& c : cases) {
        const std::string text = "cMissionDefinition Tested { MissionType = " + std::to_string(c.mType) +
                                 " Duration = 3600 CantFailOnLevel = \"" + protectedLevel + "\" }\n";
        LoadInto(mWorld.Scene(), text.c_str());
        SetLevel(c.mLevel);
        // The first row breaks the story and the next two expect it intact, so both values are put
        // back for each row.
        Missions().SetStoryIntact(true);
        Missions().mStoryNote = 0;
        cMission& mission = Mission("Tested");
        // The limit itself counts as passed: with a duration of 3600, second 3599 is still in time
        // and 3600 is not.
        EXPECT_FALSE(mission.IsDeadlinePassed(3599));
        // For a story mission this call has side effects: it clears the intact flag and sets
        // mStoryNote to 1. A caller cannot treat it as a mere query.
        EXPECT_EQ(mission.IsDeadlinePassed(3600), c.mPassed) << c.mType << " " << c.mLevel;
        EXPECT_EQ(Missions().IsStoryIntact(), c.mStoryIntactAfter) << c.mType;
        EXPECT_EQ(Missions().mStoryNote, c.mStoryIntactAfter ? 0 : 1) << c.mType;
    }
}

TEST_F(MissionLife, TheTimeBarAndAMissingObjectivesPosition) {
    LoadInto(mWorld.Scene(), "cMissionDefinition Tested { StartTime = 0 Duration = 36000 }\n");
    cMission& mission = Mission("Tested");
    EXPECT_FLOAT_EQ(mission.GetTimeLeftFraction(0), 1.0f) << "inactive";
    mission.mState = MISSION_STATE_ACTIVE;
    // Three hours left fill half the bar, so a full bar stands for six hours. Seven hours left
    // would be more than a full bar and are held at 1, and a time past the deadline is held at 0.
    EXPECT_FLOAT_EQ(mission.GetTimeLeftFraction(36000 - 3 * HOUR), 0.5f);
    EXPECT_FLOAT_EQ(mission.GetTimeLeftFraction(36000 - 7 * HOUR), 1.0f);
    EXPECT_FLOAT_EQ(mission.GetTimeLeftFraction(36001), 0.0f);
    // Counts one hour more than is left: 2 hours become 3, and 3 of 6 is again 0.5.
    EXPECT_FLOAT_EQ(mission.GetTimeLeftFractionPlusHour(36000 - 2 * HOUR), 0.5f);
    // The seconds are not held at 0 as the bar is: 36000 - 36010 gives -10.
    EXPECT_EQ(mission.GetSecondsRemaining(36010), -10);
    mission.mState = MISSION_STATE_SUCCEEDED;
    // At the same time 0 an inactive mission showed a full bar; a finished one shows an empty bar
    // whatever time is left.
    EXPECT_FLOAT_EQ(mission.GetTimeLeftFraction(0), 0.0f);
    // Start values that differ from the expected ones, so the checks prove that the call wrote
    // both outputs even though the mission has no objectives.
    COORD3 position{1.0f, 1.0f, 1.0f};
    int32_t area = 0;
    mission.GetObjectivePosition(2, position, area);
    EXPECT_EQ(area, 83);
    EXPECT_FLOAT_EQ(position.x, 0.0f);
}

// ---- Success and failure ----

// The end and result triggers and the reward run once: a second result, of either kind, changes
// nothing and runs nothing.
TEST_F(MissionLife, AResultRunsItsTriggersAndRewardOnceAndASecondResultChangesNothing) {
    // Won carries triggers for both results, so a wrong choice shows up as WonFailStep in the log.
    // The names of the steps are what Executed collects, which makes the order in which the
    // triggers ran visible.
    const char* text =
        "cMissionDefinition Won { MissionType = 2 Duration = 36000 MissionComplete_PP = 50\n"
        "  cMissionOnEnd WonEnd { cMissionAction WonEndStep { } }\n"
        "  cMissionOnSuccess WonSuccess { cMissionAction WonSuccessStep { } }\n"
        "  cMissionOnFail WonFail { cMissionAction WonFailStep { } } }\n"
        "cMissionDefinition Lost { MissionType = 8 Duration = 36000\n"
        "  cMissionOnEnd LostEnd { cMissionAction LostEndStep { } }\n"
        "  cMissionOnFail LostFail { cMissionAction LostFailStep { } } }\n"
        "cMissionDefinition Scoop { MissionType = 8 Duration = 36000 MissionComplete_PP = 100\n"
        "  MissionIsScoopRequest = \"true\" }\n"
        "cMissionDefinition Quiet { MissionType = 8 Duration = 36000\n"
        "  cMissionOnSuccess QuietSuccess { cMissionAction QuietStep { } } }\n";
    LoadInto(mWorld.Scene(), text);
    cPrestigePointsManager& points = *mWorld.Scene().GetAIManager()->GetPrestigePointsManager();
    // Points are compared as differences from this value, so the test does not depend on the
    // player starting at 0.
    const int32_t before = points.GetMissionPoints(0);
    cMission& won = Mission("Won");
    // The end trigger comes before the trigger of the result. The first argument is the player who
    // is paid, and the last one makes the result silent.
    EXPECT_EQ(Executed(Logged([&] { won.Succeed(0, false, false); })),
              (std::vector<std::string>{"WonEndStep", "WonSuccessStep"}));
    EXPECT_EQ(won.mState, MISSION_STATE_SUCCEEDED);
    EXPECT_EQ(Missions().GetLastFinishedStoryMission(), &won);
    EXPECT_EQ(points.GetMissionPoints(0), before + 50);
    // Tries both kinds of second result on a mission that has succeeded. They may log a message,
    // but must run no step, change no state and pay no points.
    const std::string again = Logged([&] {
        won.Succeed(0, false, false);
        won.Fail(0, false, false);
    });
    EXPECT_TRUE(Executed(again).empty()) << again;
    EXPECT_NE(again.find("already succeeded"), std::string::npos) << again;
    EXPECT_EQ(won.mState, MISSION_STATE_SUCCEEDED);
    EXPECT_EQ(points.GetMissionPoints(0), before + 50);
    cMission& lost = Mission("Lost");
    EXPECT_EQ(Executed(Logged([&] { lost.Fail(0, false, false); })),
              (std::vector<std::string>{"LostEndStep", "LostFailStep"}));
    // Lost has no success trigger, but a success that was wrongly accepted would run its end
    // trigger a second time, and the log would show LostEndStep.
    EXPECT_TRUE(Executed(Logged([&] { lost.Succeed(0, false, false); })).empty());
    EXPECT_EQ(lost.mState, MISSION_STATE_FAILED);
    EXPECT_EQ(Missions().GetLastFinishedStoryMission(), &won) << "only story missions are kept";
    // A scoop request pays (1 + the scaled scoop attribute) times its points to a player who has it.
    cPlayerAttributes& attributes = *mWorld.Scene().GetPlayerAttributes(1);
    const int32_t savedLevel = attributes.GetLevel(21);
    attributes.SetLevel(21, 2);
    // Computed in double and then cut to a whole number, so a fraction of a point is dropped.
    const int32_t expected = static_cast<int32_t>(100.0 * (1.0 + attributes.GetScaledAttribute(21)));
    const int32_t second = points.GetMissionPoints(1);
    Logged([&] { Mission("Scoop").Succeed(1, false, false); });
    EXPECT_EQ(points.GetMissionPoints(1), second + expected);
    // Makes sure the attribute really adds something at this level. If it scaled to 0, the check
    // above would also pass for a plain payment of 100.
    EXPECT_GT(expected, 100);
    attributes.SetLevel(21, savedLevel);
    cMission& quiet = Mission("Quiet");
    // Silent means without triggers, not without effect: the mission still takes its new state.
    EXPECT_TRUE(Executed(Logged([&] { quiet.Succeed(0, false, true); })).empty()) << "a silent success runs nothing";
    EXPECT_EQ(quiet.mState, MISSION_STATE_SUCCEEDED);
}

// Two missions paying near the 32-bit limit: each player's sum stops at the limit instead of wrapping
// below 0, as the progress record's points do.
TEST_F(MissionLife, MissionPointsNearTheLimitSaturateTheSum) {
    // Each reward fits in 32 bits, but together they are 4000000000, above the limit of
    // 2147483647. A sum that wrapped would come out as -294967296.
    const char* text =
        "cMissionDefinition RichOne { MissionType = 8 Duration = 36000 MissionComplete_PP = 2000000000 }\n"
        "cMissionDefinition RichTwo { MissionType = 8 Duration = 36000 MissionComplete_PP = 2000000000 }\n";
    LoadInto(mWorld.Scene(), text);
    cPrestigePointsManager& points = *mWorld.Scene().GetAIManager()->GetPrestigePointsManager();
    const int32_t before = points.GetMissionPoints(2);
    Logged([&] { Mission("RichOne").Succeed(2, false, false); });
    Logged([&] { Mission("RichTwo").Succeed(2, false, false); });
    EXPECT_EQ(points.GetMissionPoints(2), INT32_MAX) << "from " << before;
}

TEST_F(MissionLife, AFailedParentFailsItsUnfinishedChildrenOnly) {
    // Three children in three different states and one mission without a parent, so both what the
    // failure reaches and what it leaves alone can be seen.
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Parent { Duration = 36000 }\n"
             "cMissionDefinition Waiting { Duration = 36000 ParentMission = \"Parent\" }\n"
             "cMissionDefinition Running { Duration = 36000 ParentMission = \"Parent\" }\n"
             "cMissionDefinition Done { Duration = 36000 ParentMission = \"Parent\" }\n"
             "cMissionDefinition Stranger { Duration = 36000 }\n");
    Mission("Running").mState = MISSION_STATE_ACTIVE;
    Mission("Done").mState = MISSION_STATE_SUCCEEDED;
    // Parent was never started: a failure does not need an active mission. The children are failed
    // within this call, without an Update in between, and Done keeps its success because a result
    // is final.
    Logged([&] { Mission("Parent").Fail(0, false, false); });
    EXPECT_EQ(Mission("Waiting").mState, MISSION_STATE_FAILED);
    EXPECT_EQ(Mission("Running").mState, MISSION_STATE_FAILED);
    EXPECT_EQ(Mission("Done").mState, MISSION_STATE_SUCCEEDED);
    EXPECT_EQ(Mission("Stranger").mState, MISSION_STATE_INACTIVE);
}

// A failed rescue, loud or silent, dooms the survivors it was to bring in that may still appear; one the
// safe house knows is dead is left alone.
TEST_F(MissionLife, AFailedRescueDoomsItsSurvivorsStillAtLarge) {
    // The two rescues have different start times and durations, so the deadline stored with each
    // doomed survivor shows which mission it came from.
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Rescue { MissionType = 3 StartTime = 7200 Duration = 36000\n"
             "  cMissionObjective RescueObjectives { cMissionObjectiveNPCJoin JoinLost { NPCName = \"srv_lost\" }\n"
             "    cMissionObjectiveNPCJoin JoinDead { NPCName = \"srv_dead\" } } }\n"
             "cMissionDefinition Quiet { MissionType = 4 StartTime = 3600 Duration = 3600\n"
             "  cMissionObjective QuietObjectives { cMissionObjectiveNPCJoin JoinQuiet { NPCName = \"srv_quiet\" } } }\n");
    // A small item manager that knows only the survivor class. Only srv_dead is created in it, so
    // the safe house has no record of the other two from here, and they must be doomed all the
    // same.
    const tAssetClass survivorClass[] = {{"cSurvivorItem", &CreateAssetObject<cSurvivorItem>}};
    cItemManager characters{survivorClass, 1};
    cSurvivorItem* dead = AsItem<cSurvivorItem>(characters.Create("srv_dead", "cSurvivorItem"));
    ASSERT_NE(dead, nullptr);
    dead->mShowUpInNoteBook = true;
    dead->mDisplayName = 1;
    cSafeHouseManager& safeHouse = *mWorld.Scene().GetAIManager()->GetSafeHouseManager();
    safeHouse.BuildRecords(&characters);
    // Needs the records built just before, as the survivor is found by the hash of its name. The
    // assert stops the test if there is no such record, since the check on the third entry would
    // then prove nothing.
    ASSERT_TRUE(safeHouse.SetSurvivorState(HashName("srv_dead"), cNPCPersistentInfo::STATE_DEAD));
    Logged([&] {
        Mission("Rescue").Fail(0, false, false);
        Mission("Quiet").Fail(0, false, true);
    });
    const cNPCPartyManager& party = *mWorld.Scene().GetAIManager()->GetNPCPartyManager();
    // Entries are filled in the order of the failures. Each deadline is the mission's start time
    // plus its duration: 43200 for the loud failure and 7200 for the silent one.
    EXPECT_STREQ(party.GetDoomed(0).mName, "srv_lost");
    EXPECT_EQ(party.GetDoomed(0).mDeadline, 7200 + 36000);
    EXPECT_STREQ(party.GetDoomed(1).mName, "srv_quiet");
    EXPECT_EQ(party.GetDoomed(1).mDeadline, 3600 + 3600);
    EXPECT_STREQ(party.GetDoomed(2).mName, "") << "the dead survivor is not doomed again";
}

// ---- Two machines ----

// The host decides; both machines apply the starts, the results and a failed parent's children in the
// same order and keep equal states. A result the client sends is not applied.
TEST(MissionLifeTwoMachines, BothMachinesKeepEqualStatesThroughStartSuccessFailureAndAFailedParent) {
    // Made before the session, so that it is destroyed after both scenes.
    cFactoryScope factory;
    gametest::cTwoSceneSession session;
    // Quick has nothing to wait for and succeeds early. Parent and Child wait for their end and
    // stay active, and Later, which starts at 7200, is still inactive when its parent fails.
    const char* text =
        "cMissionDefinition Quick { MissionType = 8 Duration = 36000 }\n"
        "cMissionDefinition Parent { MissionType = 8 Duration = 36000 WaitUntilEnd = \"true\" }\n"
        "cMissionDefinition Child { MissionType = 8 Duration = 36000 WaitUntilEnd = \"true\"\n"
        "  ParentMission = \"Parent\" }\n"
        "cMissionDefinition Later { MissionType = 8 StartTime = 7200 Duration = 36000 ParentMission = \"Parent\" }\n";
    // Each machine parses the text into its own scene, so the same mission is a different object
    // on each side and has to be looked up by name.
    for (int32_t machine : {0, 1}) session.As(machine, [&] { LoadInto(session.Scene(machine), text); });
    const auto missions = [&session](int32_t machine) {
        return session.Scene(machine).GetAIManager()->GetMissionManager();
    };
    // The host updates first and the delivery comes last, so what the host sends in a frame can
    // reach the client within that frame.
    const auto frame = [&](int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            session.As(0, [&] { missions(0)->UpdateStore(0.1f); });
            session.As(1, [&] {
                missions(1)->UpdateStore(0.1f);
                session.Pump();
            });
        }
    };
    // Compares the two machines with each other only. The checks on the host's states are what
    // show that those equal states are also the right ones.
    const auto expectEqual = [&](const char* when) {
        for (const char* name : {"Quick", "Parent", "Child", "Later"})
            EXPECT_EQ(missions(1)->FindMission(name)->mState, missions(0)->FindMission(name)->mState)
                << name << " " << when;
    };
    // This capture stays open until the parent has failed, so nothing in between may start another
    // one.
    testing::internal::CaptureStdout();
    frame(4);
    EXPECT_EQ(missions(0)->FindMission("Quick")->mState, MISSION_STATE_SUCCEEDED);
    EXPECT_EQ(missions(0)->FindMission("Parent")->mState, MISSION_STATE_ACTIVE);
    EXPECT_EQ(missions(0)->FindMission("Child")->mState, MISSION_STATE_ACTIVE);
    expectEqual("after the starts and the first success");
    // A client's result is the host's decision: dropped on both machines.
    cMissionTriggerBroadcastEvent fromClient;
    // Filled in while the client is the current machine and with the client's own mission object,
    // as a client that took the decision itself would do it.
    session.As(1, [&] { fromClient.SetMission(1, 4, missions(1)->FindMission("Parent"), 0, 0); });
    session.Send(gametest::cTwoSceneSession::CLIENT, fromClient);
    session.Pump();
    EXPECT_EQ(missions(0)->FindMission("Parent")->mState, MISSION_STATE_ACTIVE);
    // The request is placed on the host alone. The client can reach the failed state only through
    // what the host sends it.
    session.As(0, [&] { missions(0)->FindMission("Parent")->mFlags |= cMission::FLAG_FAIL_REQUEST; });
    frame(3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(missions(0)->FindMission("Parent")->mState, MISSION_STATE_FAILED);
    EXPECT_EQ(missions(0)->FindMission("Child")->mState, MISSION_STATE_FAILED);
    EXPECT_EQ(missions(0)->FindMission("Later")->mState, MISSION_STATE_FAILED) << "an inactive child fails too";
    expectEqual("after the parent failed");
    // This test has no fixture to tidy up after it, so each machine drops its missions and then
    // their objects while the session still exists.
    for (int32_t machine : {0, 1}) {
        session.As(machine, [&] {
            missions(machine)->ClearMissions();
            session.Scene(machine).GetMissionObjectManager()->DeleteAll();
        });
    }
}

// ---- The save record ----

class MissionSave : public MissionLife {
protected:
    // Three missions: one succeeded, one active (announced), one failed; a story pointer, door
    // records, two radio calls and the story's bytes.
    void LoadThree() {
        // The trees differ in size on purpose: Won holds three objects (the trigger and its two
        // steps), Going none and Gone one. The size test counts one done flag for each of them.
        LoadInto(mWorld.Scene(),
                 "cMissionDefinition Won { MissionType = 2 Duration = 36000 cMissionOnEnter WonStart {\n"
                 "  cMissionAction WonStep { } cMissionPhoneCall WonCall { } } }\n"
                 "cMissionDefinition Going { MissionType = 1 Duration = 36000 WaitUntilEnd = \"true\" }\n"
                 "cMissionDefinition Gone { MissionType = 8 Duration = 36000 cMissionPrereq GoneNeeds { } }\n");
        // Has to come before RememberDoorState, which files a door under the current level.
        SetLevel(LEVEL_SOUTH_PLAZA);
        // Going is started properly so that it enters the active and announced lists. The other
        // two only have their state written.
        Logged([&] { Missions().StartMission(&Mission("Going")); });
        Mission("Won").mState = MISSION_STATE_SUCCEEDED;
        Mission("Won").mStartTime = 1234;
        Mission("Gone").mState = MISSION_STATE_FAILED;
        cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName("WonStep", nullptr))->mDone =
            true;
        // The values from here on differ from what a reset manager holds, so a field the reader
        // forgot cannot pass unnoticed.
        Missions().SetCurrentStoryMission(&Mission("Going"));
        Missions().SetLastFinishedStoryMission(&Mission("Won"));
        Missions().RememberDoorState(HashName("NorthDoor"), 4);
        Missions().SetLevelFlags(5, 0x30);
        Missions().mStoryBytes[0] = 7;
        Missions().mSentEventIndex = 3;
        SafeStrCopy(Missions().mStartLocationName, "PlazaGate", cMissionManager::START_LOCATION_LENGTH);
        cMissionManager::tRadioCall call;
        call.mMission = &Mission("Won");
        call.mCall = Missions().FindPhoneCall("WonCall", "Won");
        call.mState = 2;
        ASSERT_NE(call.mCall, nullptr);
        ASSERT_TRUE(Missions().PushRadioCall(1, call));
        // The second call has neither mission nor phone call, which shows that an entry without
        // pointers counts as one and survives the trip.
        call.mCall = nullptr;
        call.mMission = nullptr;
        call.mState = 1;
        ASSERT_TRUE(Missions().PushRadioCall(1, call));
    }
    // The stream appends when it writes and does not look at the cursor, so comparing the two
    // catches a cursor that fell out of step with the bytes.
    cMemoryStream Write(uint32_t flags = 0) {
        cMemoryStream stream;
        uint32_t cursor = 0;
        EXPECT_TRUE(Missions().Serialise(&stream, &cursor, flags));
        EXPECT_EQ(cursor, stream.mBytes.size());
        return stream;
    }
    // Reads from the beginning and reports where the reader stopped, also after a failure. The
    // stream is switched back to writing afterwards, so a later Read has to go through here again.
    bool Read(cMemoryStream& stream, uint32_t flags, uint32_t* end = nullptr) {
        stream.mReading = true;
        uint32_t cursor = 0;
        const bool ok = Missions().Serialise(&stream, &cursor, flags);
        if (end != nullptr) *end = cursor;
        stream.mReading = false;
        return ok;
    }
    // Forgets the story the way a new game does.
    void Forget() {
        // Resetting alone is not relied on for everything the tests check: start times and the
        // done flag of WonStep are cleared by hand. The missions themselves stay loaded, because
        // the record is read back into them.
        Missions().Reset();
        Missions().ResetStory();
        for (int32_t i = 0; i < Missions().GetMissionCount(); ++i) Missions().GetMission(i)->mStartTime = 0;
        cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName("WonStep", nullptr))->mDone =
            false;
    }
    // Puts the lowest byte first, so the bytes 79 35 00 00 give 0x3579. Each byte is widened
    // before it is shifted, which keeps the top byte out of the sign bit of an int.
    static uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
};

// 3 of the 345 slots hold missions, 342 are 17 empty bytes each; the radio queues are 16 entries of
// 132 bytes; 100 door records of 12; the guards at both ends.
TEST_F(MissionSave, TheRecordHasItsSizesAndGuards) {
    LoadThree();
    const cMemoryStream stream = Write();
    const std::vector<uint8_t>& bytes = stream.mBytes;
    // Each mission: 10 bytes and one done flag per object of its tree.
    const size_t missions = (1 + 10 + 3) + (1 + 10) + (1 + 10 + 1);
    // The three missions take 14 + 11 + 12 = 37 bytes and the empty slots 342 * 17 = 5814. With
    // the fixed fields, the two radio queues of 2116 bytes and the door table, the whole record is
    // 11960 bytes.
    const size_t expected = 4 + 4 + missions + 342 * 17 + 4 + 4 + 36 + 332 + 5 + 256 + 4 + 4 + 2 * (4 + 16 * 132) + 4 +
                            4 + 100 * 12 + 12 + 4;
    // An assert and not an expectation, because the checks below index into the bytes at places
    // derived from this size.
    ASSERT_EQ(bytes.size(), expected);
    EXPECT_EQ(WordAt(bytes, 0), 0x3579u);
    EXPECT_EQ(WordAt(bytes, 4), 3u);
    EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 0x9753u);
    const size_t emptySlot = 8 + missions;
    for (size_t i = 0; i < 17; ++i) EXPECT_EQ(bytes[emptySlot + i], 0) << i;
    // Comes to 6504, the start of the first of the two queues. Queue 1 of the manager's interface
    // is the one found here.
    const size_t radio = 8 + missions + 342 * 17 + 4 + 4 + 36 + 332 + 5 + 256 + 4 + 4;
    EXPECT_EQ(WordAt(bytes, radio), 2u) << "two entries, then fourteen empty ones";
    // An entry holds names and not pointers: 64 bytes for the mission, 64 for the call and 4 for
    // the state, 132 in all.
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[radio + 4]), "Won");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[radio + 4 + 64]), "WonCall");
    EXPECT_EQ(WordAt(bytes, radio + 4 + 128), 2u);
    // The third entry begins with a zero byte, an empty mission name, because only two calls were
    // pushed.
    EXPECT_EQ(bytes[radio + 4 + 2 * 132], 0);
    const size_t doors = radio + 2 * (4 + 16 * 132) + 4;
    EXPECT_EQ(WordAt(bytes, doors), 100u);
    // One door was remembered, so the entry with index 7 has not been used. An entry is three
    // words with the level first and the state last, and an unused one holds state 13, not 0.
    const size_t seventh = doors + 4 + 7 * 12;
    EXPECT_EQ(WordAt(bytes, seventh), 0u);
    EXPECT_EQ(WordAt(bytes, seventh + 4), 0u);
    EXPECT_EQ(WordAt(bytes, seventh + 8), 13u) << "an empty door entry";
}

// Written with missions in every state and read back with the apply flag, the manager is as it was:
// states, start times, objects' done flags, the lists, the story pointers, doors and radio calls.
TEST_F(MissionSave, AWrittenRecordReadsBackToTheSameManagerState) {
    LoadThree();
    cMemoryStream stream = Write();
    Forget();
    // Shows that Forget really cleared the manager, so the checks after the read cannot succeed on
    // leftovers.
    ASSERT_EQ(Mission("Going").mState, MISSION_STATE_INACTIVE);
    uint32_t end = 0;
    ASSERT_TRUE(Read(stream, cMission::SERIALISE_APPLY, &end));
    EXPECT_EQ(end, stream.mBytes.size());
    EXPECT_EQ(Mission("Won").mState, MISSION_STATE_SUCCEEDED);
    EXPECT_EQ(Mission("Won").mStartTime, 1234);
    EXPECT_EQ(Mission("Going").mState, MISSION_STATE_ACTIVE);
    EXPECT_EQ(Mission("Gone").mState, MISSION_STATE_FAILED);
    EXPECT_TRUE(
        cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName("WonStep", nullptr))->mDone);
    EXPECT_TRUE(Missions().GetActiveList().Contains(&Mission("Going")));
    EXPECT_TRUE(Missions().GetAnnouncedList().Contains(&Mission("Going")));
    // Gone has a prerequisite block, which puts a mission on this list while it waits to start. As
    // it comes back failed, it must not wait there.
    EXPECT_FALSE(Missions().GetPrerequisiteList().Contains(&Mission("Gone"))) << "finished";
    EXPECT_EQ(Missions().GetCurrentStoryMission(), &Mission("Going"));
    EXPECT_EQ(Missions().GetLastFinishedStoryMission(), &Mission("Won"));
    EXPECT_EQ(Missions().GetRememberedDoorState(HashName("NorthDoor")), 4);
    EXPECT_EQ(Missions().GetDoorRecordState(7), 13) << "an empty entry comes back as written";
    EXPECT_EQ(Missions().GetDoorRecordId(7), 0);
    EXPECT_EQ(Missions().GetLevelFlags(5), 0x30);
    EXPECT_EQ(Missions().mStoryBytes[0], 7);
    EXPECT_EQ(Missions().mSentEventIndex, 3);
    EXPECT_STREQ(Missions().mStartLocationName, "PlazaGate");
    ASSERT_EQ(Missions().GetRadioCallCount(1), 2);
    EXPECT_EQ(Missions().GetRadioCall(1, 0).mMission, &Mission("Won"));
    // Compared with a new lookup, since the record keeps only the names and the reader has to find
    // the objects again.
    EXPECT_EQ(Missions().GetRadioCall(1, 0).mCall, Missions().FindPhoneCall("WonCall", "Won"));
    EXPECT_EQ(Missions().GetRadioCall(1, 0).mState, 2);
    EXPECT_EQ(Missions().GetRadioCall(1, 1).mMission, nullptr);
    // Covers the fields that have no check of their own: a value lost or altered by the read would
    // change the second record.
    EXPECT_EQ(Write().mBytes, stream.mBytes) << "written again, the same bytes";
}

// Without the apply flag the reader reads the whole record and changes nothing.
TEST_F(MissionSave, ARecordReadWithoutTheApplyFlagIsSkippedWhole) {
    LoadThree();
    cMemoryStream stream = Write();
    Forget();
    uint32_t end = 0;
    ASSERT_TRUE(Read(stream, 0, &end));
    // The cursor still has to reach the end, so that a caller can go on with whatever follows the
    // record in the same stream.
    EXPECT_EQ(end, stream.mBytes.size());
    EXPECT_EQ(Mission("Won").mState, MISSION_STATE_INACTIVE);
    EXPECT_EQ(Missions().GetActiveList().mCount, 0);
    EXPECT_EQ(Missions().GetCurrentStoryMission(), nullptr);
    // The answer for a door that is not remembered on the current level.
    EXPECT_EQ(Missions().GetRememberedDoorState(HashName("NorthDoor")), -1);
}

// A record that fails any check applies nothing: the guards, the mission count, the values the reader
// validates, a cut record.
TEST_F(MissionSave, ABrokenRecordAppliesNothing) {
    LoadThree();
    const cMemoryStream good = Write();
    const size_t missions = (1 + 10 + 3) + (1 + 10) + (1 + 10 + 1);
    const size_t radio = 8 + missions + 342 * 17 + 4 + 4 + 36 + 332 + 5 + 256 + 4 + 4;
    const size_t doors = radio + 2 * (4 + 16 * 132) + 4;
    // Each row damages one field of a good record. The row with the end guard asks the most of the
    // reader: everything before it is valid and has been read by then, so nothing may be applied
    // until the last word is checked.
    const struct {
        const char* mWhat;
        size_t mAt;
        uint32_t mWord;  // written little-endian at mAt, mWords times; a cut record for a word of 0xFFFFFFFF
        const char* mAssertion;
        // One row writes nine words, 36 bytes of 0x41, which fill the start location's field to
        // its last byte and leave no room for a terminator.
        int32_t mWords = 1;
    } cases[] = {
        {"the start guard", 0, 0x3578, "start_sentinal == 0x3579"},
        {"the end guard", good.mBytes.size() - 4, 0x9752, "end_sentinal == 0x9753"},
        {"the mission count", 4, 4, nullptr},
        {"a mission state of 7", 8 + 1, 7, nullptr},
        {"a story index past the missions", 8 + missions + 342 * 17, 3, nullptr},
        {"a radio count of 16", radio, 16, nullptr},
        {"a radio entry state of 5", radio + 4 + 128, 5, nullptr},
        {"a playing radio level of 4", doors - 4, 4, nullptr},
        {"101 door records", doors, 101, nullptr},
        {"a door level of 84", doors + 4, 84, nullptr},
        {"an unterminated start location", 8 + missions + 342 * 17 + 8, 0x41414141, nullptr, 9},
        {"a cut record", good.mBytes.size() - 7, 0xFFFFFFFF, nullptr},
    };
    for (const auto& c : cases) {
        cMemoryStream bad = good;
        // The word serves as a marker here and is not written. Cutting 7 bytes removes the end
        // guard and 3 bytes of the field before it, so the stream refuses a block that would run
        // past its end.
        if (c.mWord == 0xFFFFFFFF) {
            bad.mBytes.resize(c.mAt);
        } else {
            // Writes the lowest byte first and starts again every four bytes: 0x3578 becomes 78 35
            // 00 00.
            for (int32_t i = 0; i < 4 * c.mWords; ++i) bad.mBytes[c.mAt + i] = uint8_t(c.mWord >> (8 * (i % 4)));
        }
        // Each row starts from a cleared manager and an empty recorder, so neither a state nor an
        // assertion from the row before can decide its checks.
        Forget();
        cAssertRecorder::Clear();
        Logged([&] { EXPECT_FALSE(Read(bad, cMission::SERIALISE_APPLY)) << c.mWhat; });
        // Three samples from different parts of the record: a mission's state, a list that follows
        // from the states, and a radio queue.
        EXPECT_EQ(Mission("Won").mState, MISSION_STATE_INACTIVE) << c.mWhat;
        EXPECT_EQ(Missions().GetActiveList().mCount, 0) << c.mWhat;
        EXPECT_EQ(Missions().GetRadioCallCount(1), 0) << c.mWhat;
        if (c.mAssertion != nullptr) {
            EXPECT_TRUE(cAssertRecorder::Saw(c.mAssertion)) << c.mWhat;
        }
    }
    // The assertions provoked above were wanted, so they are not left behind in the recorder.
    cAssertRecorder::Clear();
}

// ---- The sync block ----

// A joining player takes over the pending actions (their state), the spawner registry, the sync byte
// and the watched props, which it watches through its own local events.
TEST_F(MissionSave, TheSyncBlockCarriesThePendingActionsSpawnersAndWatchedProps) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Host { Duration = 36000 cMissionTimer HostTimer { }\n"
             "  cMissionOnEnter HostStart { cMissionSpawnNPC HostSpawn { } cMissionAction HostPlain { } } }\n");
    cMissionAction* timer =
        cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName("HostTimer", nullptr));
    cMissionAction* spawn =
        cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName("HostSpawn", nullptr));
    cMissionAction* plain =
        cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName("HostPlain", nullptr));
    // The returned value is the slot. Slot 0 matters further down, where the first word of the
    // block is taken to be this action's hash.
    ASSERT_EQ(Missions().AddPendingAction(timer), 0);
    timer->mDone = true;
    // Index 3 and not 0, so the read has to put the entry back in its own place and not just in
    // the first free one.
    Missions().mSpawners[3].mAction = spawn;
    Missions().mSpawners[3].mLevel = LEVEL_SOUTH_PLAZA;
    Missions().mSyncByte = 9;
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mName = "Watched";
    params.mInstanceId = environment.NewPropInstanceId();
    cDynamicProp* prop = environment.CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(Missions().WatchProp(prop));
    cMemoryStream stream;
    uint32_t cursor = 0;
    // Written and later read with flags 0: unlike the record, the block on its own takes effect
    // without the apply flag.
    ASSERT_TRUE(Missions().SerialiseSync(&stream, &cursor, 0));
    // The timer's state is its done flag and its three words (next firing time, times fired, elapsed).
    EXPECT_EQ(cursor, 64 * 4 + 1 + 12 + 70 * 8 + 1 + 4 + 4u) << "one pending action with its state, one prop";
    // Undoes everything the block carries, so whatever is found after the read was put there by
    // it. The prop itself stays in the environment, because the block stores only 4 bytes to
    // identify it.
    Missions().RemovePendingAction(timer);
    timer->mDone = false;
    Missions().mSpawners[3] = cMissionManager::tSpawnerEntry();
    Missions().mSyncByte = 0;
    Missions().ForgetWatchedProp(prop);
    stream.mReading = true;
    cursor = 0;
    Logged([&] { EXPECT_TRUE(Missions().SerialiseSync(&stream, &cursor, 0)); });
    EXPECT_EQ(cursor, stream.mBytes.size());
    EXPECT_EQ(Missions().GetPendingAction(0), timer);
    EXPECT_TRUE(timer->mDone);
    EXPECT_EQ(Missions().mSpawners[3].mAction, spawn);
    EXPECT_EQ(Missions().mSpawners[3].mLevel, LEVEL_SOUTH_PLAZA);
    EXPECT_EQ(Missions().mSyncByte, 9);
    EXPECT_EQ(Missions().GetWatchedProp(0), prop) << "watched again through the local event";
    EXPECT_EQ(Missions().mKeepWatchedProps, 1);

    // A hash that names no pending class here: the bytes after it are another object's, the block fails.
    cMemoryStream wrong = stream;
    const uint32_t hash = plain->GetNameHash();
    // Overwrites the hash in slot 0, lowest byte first. The copy was taken while the stream was
    // reading, so it needs no switch of its own.
    for (int32_t i = 0; i < 4; ++i) wrong.mBytes[i] = uint8_t(hash >> (8 * i));
    cursor = 0;
    Logged([&] { EXPECT_FALSE(Missions().SerialiseSync(&wrong, &cursor, 0)); });
    // Six watched props are more than the five slots: asserted, and nothing more is read.
    cMemoryStream six = stream;
    // The offset of the prop count, 830: everything before it in the block, including the 13 bytes
    // of the timer's state.
    const size_t count = 64 * 4 + 1 + 12 + 70 * 8 + 1;
    // The count is stored lowest byte first and was 1, so changing this byte alone makes it 6.
    six.mBytes[count] = 6;
    cAssertRecorder::Clear();
    // The good read left 9 here. Cleared, it shows whether the failed read applied the 9 that the
    // block still carries.
    Missions().mSyncByte = 0;
    cursor = 0;
    Logged([&] { EXPECT_FALSE(Missions().SerialiseSync(&six, &cursor, 0)); });
    EXPECT_TRUE(cAssertRecorder::Saw("num_props_we_care_about <= MAX_PROPS_MISSIONS_CARE_ABOUT"));
    EXPECT_EQ(cursor, count + 4) << "no prop record is read after the count";
    EXPECT_EQ(Missions().mSyncByte, 0) << "nothing applied";
    cAssertRecorder::Clear();
    // Taken out of the pending slots before TearDown deletes the object it points to.
    Missions().RemovePendingAction(timer);
}

// The door memory keeps a door's state per level; the game's sectioned save for a joining player
// carries the sync block right after the record.
TEST_F(MissionSave, DoorsAreRememberedPerLevelAndTheJoinSectionCarriesTheSyncBlock) {
    LoadThree();
    // LoadThree stored this state while South Plaza was the current level, which still holds here.
    const int32_t before = Missions().GetRememberedDoorState(HashName("NorthDoor"));
    EXPECT_EQ(before, 4);
    Missions().RememberDoorState(HashName("NorthDoor"), 2);
    EXPECT_EQ(Missions().GetRememberedDoorState(HashName("NorthDoor")), 2) << "the same entry";
    SetLevel(LEVEL_CROWN_POINT);
    // The level is part of the key: the same door name finds nothing here, and the state stored
    // next must not replace the one on South Plaza.
    EXPECT_EQ(Missions().GetRememberedDoorState(HashName("NorthDoor")), -1) << "another level";
    Missions().RememberDoorState(HashName("NorthDoor"), 3);
    SetLevel(LEVEL_SOUTH_PLAZA);
    EXPECT_EQ(Missions().GetRememberedDoorState(HashName("NorthDoor")), 2);
    const size_t record = Write().mBytes.size();
    cMemoryStream join = Write(cMissionManager::SERIALISE_SYNC);
    // With no pending action and no watched prop the sync block is 821 bytes: an empty pending
    // slot still takes its 4 bytes but has no state after it, and the prop count is written even
    // when it is 0.
    EXPECT_EQ(join.mBytes.size(), record + 64 * 4 + 70 * 8 + 1 + 4);
    uint32_t end = 0;
    // The reader needs the sync flag as the writer did, since it decides whether the block is
    // looked for after the record; the apply flag is added for the record's sake.
    EXPECT_TRUE(Read(join, cMissionManager::SERIALISE_SYNC | cMission::SERIALISE_APPLY, &end));
    EXPECT_EQ(end, join.mBytes.size());
}

// The AI manager's first section, which a joining player reads, carries the record and the sync
// block: read back into the same scene it restores both.
TEST_F(MissionSave, TheAIManagersJoinSectionCarriesTheRecordAndTheSyncBlock) {
    LoadThree();
    // The sync byte travels in the sync block and not in the record, so its return shows that the
    // section holds both.
    Missions().mSyncByte = 5;
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    cMemoryStream stream;
    uint32_t cursor = 0;
    Logged([&] { EXPECT_TRUE(ai.SerialiseSections(&stream, &cursor, cAIManager::SECTION_1)); });
    Forget();
    // Forget is not relied on for the sync byte, so it is cleared separately.
    Missions().mSyncByte = 0;
    stream.mReading = true;
    cursor = 0;
    Logged([&] {
        // The section choice and the apply flag share one argument. The same section has to be
        // named as when writing, or the bytes would not match what is read.
        EXPECT_TRUE(ai.SerialiseSections(&stream, &cursor, cAIManager::SECTION_1 | cMission::SERIALISE_APPLY));
    });
    // A reader that skipped the sync block, or took too few bytes of it, would stop short of the
    // end.
    EXPECT_EQ(cursor, stream.mBytes.size());
    EXPECT_EQ(Mission("Won").mState, MISSION_STATE_SUCCEEDED);
    EXPECT_EQ(Mission("Going").mState, MISSION_STATE_ACTIVE);
    EXPECT_TRUE(Missions().GetActiveList().Contains(&Mission("Going")));
    EXPECT_EQ(Missions().mSyncByte, 5);
}

}  // namespace
