// The mission objects, their execution on host and client, the definition, and the mission manager's
// lists, waiting list, start queue and store update.
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionpropactions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/serializeguard.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using testsupport::cAssertRecorder;

using missiontest::cFactoryScope;
using missiontest::Executed;
using missiontest::LoadInto;

// The list is a function static, so it outlives a test and is shared by the whole binary; SetUp
// empties it so that each fixture test starts from no sizes.
std::vector<int32_t>& BulkSizes() {
    static std::vector<int32_t> sizes;
    return sizes;
}
// Holds the handler that RecordBulk stands in for. It must be filled before RecordBulk is
// installed, because RecordBulk calls it without a null check.
cBroadcastManager::tHandler gBulkHandler = nullptr;
// Notes how many records a bulk carries and then passes the same event on, so the actions still
// execute while the sizes are observed. The downcast relies on this handler being set for
// cBulkMissionActionExecuteBroadcastEvent::TYPE and no other type.
void RecordBulk(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    BulkSizes().push_back(static_cast<cBulkMissionActionExecuteBroadcastEvent*>(event)->mNumData);
    gBulkHandler(owner, envelope, event);
}

// Gives each test one offline world with its own mission manager. State kept outside the world
// (recorded asserts, bulk sizes, the action batch, the execution level) is reset by hand in SetUp
// and TearDown, or it would leak into the next test.
class MissionObjects : public testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        BulkSizes().clear();
    }
    void TearDown() override {
        // Missions go before the mission objects: clearing resets the mission pointer inside each
        // definition the manager made a mission for, so the definitions must still exist at this
        // point.
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        // The batch and the execution level are not members of the world. A test that stops
        // between EnterExecution and LeaveExecution would otherwise leave the level raised, and
        // the next test's actions would be held back instead of run.
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    // Looks an object up by the name given in the loaded text. Most tests dereference the result
    // directly, so the name has to occur in the text passed to LoadInto.
    cMissionAction* Object(const char* name) {
        return cMissionAction::AsAction(mWorld.Scene().GetMissionObjectManager()->FindByName(name, nullptr));
    }
    cTimeManager& Clock() { return *mWorld.Scene().GetAIManager()->GetTimeManager(); }

    // Declared before mWorld on purpose: members are built in order and destroyed in reverse, so
    // the factory scope is in place before the world exists and stays until the world is gone.
    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
};

// ---- The class table and the common properties ----

TEST_F(MissionObjects, EveryClassOfTheTableIsMadeAnswersItsOwnNameAndRegistersTheCommonPropertiesInItsOrder) {
    // The index 77 used below is the last entry of a table of 78, so a class added to the table
    // means changing the count and the last name together.
    ASSERT_EQ(MISSION_CLASS_COUNT, 78);
    EXPECT_STREQ(MISSION_CLASSES[0].mName, "cMissionDefinition");
    EXPECT_STREQ(MISSION_CLASSES[77].mName, "cMissionSurvivorZombification");
    const char* const common[] = {"IgnoreAction", "REMOVE_BEFORE_SHIP", "SkipInCoop"};
    for (const tAssetClass& entry : MISSION_CLASSES) {
        ASSERT_NE(entry.mCreator, nullptr) << entry.mName;
        cAssetFactoryObject* object = entry.mCreator();
        ASSERT_NE(object, nullptr) << entry.mName;
        // An object's type is the hash of its class name, so a creator placed in the wrong row of
        // the table shows up here.
        EXPECT_EQ(object->GetType(), HashName(entry.mName)) << entry.mName;
        // Registration fills a property table that GetAssetProperty then reads by index, so the
        // checks below must follow it for the same object. With the kill-zombies objective the
        // common three sit at indices 3 to 5, with the pawn-shop item at 2 to 4, and otherwise at
        // 0 to 2.
        ASSERT_GE(RegisterObjectProperties(object), 3) << entry.mName;
        // The zombie-count objective registers its own three before the common ones, the pawn-shop
        // price its own two.
        const int32_t first = object->GetType() == cMissionObjectiveKillZombies::TYPE ? 3
                              : object->GetType() == cMissionPawnShopAddItem::TYPE    ? 2
                                                                                      : 0;
        // Property names are compared by their case-insensitive hash, unlike the class names
        // above, which use HashName.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(GetAssetProperty(first + i)->mNameHash, HashNameNoCase(common[i])) << entry.mName << " " << i;
        cProtoAssetFactory::DestroyTree(object);
    }
}

// One text covers the odd inputs together: negative times, both spellings of no level, a property
// line no class knows, a prerequisite that does not exist, and a definition of another module.
TEST_F(MissionObjects, TheDefinitionReadsItsPropertiesClampsItsTimesAndConvertsItsLevelNames) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Clamped { StartTime = -5 Duration = -1 LevelRequiredToStartName = \"NONE\"\n"
             "  CantFailOnLevel = \"LEVEL_NONE\" MissionType = 2 ShowInHUD = \"TRUE\" SkipInCoop = \"truex\"\n"
             "  UnknownLine = 7 PrerequisiteMission = \"NoSuchMission\" }\n"
             "cMissionDefinition Leveled { LevelRequiredToStartName = \"main_menu\" StartTime = 2147483000\n"
             "  Duration = 2000 MissionComplete_PP = 1000 MissionIsScoopRequest = \"true\" MissionType = 3 }\n"
             "cMissionDefinition Unknown { LevelRequiredToStartName = \"nowhere\" }\n"
             "cMissionDefinition OtherModule { Module = 1 cMissionOnEnter Kept { } }\n");
    // Four definitions are loaded but only three missions result, because OtherModule belongs to
    // module 1. The missions keep the order of the text, so index 0 is Clamped, 1 is Leveled and 2
    // is Unknown.
    ASSERT_EQ(Missions().GetMissionCount(), 3);
    const cMissionDefinition& clamped = *Missions().GetMission(0)->mDefinition;
    EXPECT_EQ(clamped.mStartTime, 0);
    // The deadline is start time plus duration, with each negative value raised to 0 first: -5 and
    // -1 give 0 + 0 = 0, not -6.
    EXPECT_EQ(clamped.GetDeadline(), 0);
    EXPECT_EQ(clamped.mLevelRequiredToStart, 0);
    EXPECT_EQ(clamped.mCantFailOnLevel, 0);
    EXPECT_TRUE(clamped.mShowInHUD) << "true in any case";
    EXPECT_FALSE(clamped.mSkipInCoop) << "only four characters are true";
    EXPECT_TRUE(clamped.IsStoryMission());
    EXPECT_EQ(clamped.mPrerequisiteMission, nullptr) << "a name of no loaded mission links none";
    const cMissionDefinition& leveled = *Missions().GetMission(1)->mDefinition;
    EXPECT_EQ(leveled.mLevelRequiredToStart, GetLevelIdFromName("main_menu"));
    // Level 0 means any level, so comparing with GetLevelIdFromName alone would also pass if the
    // name were unknown; this check rules that out.
    EXPECT_NE(leveled.mLevelRequiredToStart, 0);
    // 2147483000 + 2000 is 2147485000, beyond the largest int32_t. The sum must be held at
    // 2147483647, since a wrapped value would be a negative deadline that has long passed.
    EXPECT_EQ(leveled.GetDeadline(), 2147483647) << "the deadline saturates";
    EXPECT_FALSE(leveled.IsStoryMission());
    // The fraction is added on top of the base reward only when the first argument is true: 1000 +
    // 0.5 * 1000 = 1500, against the plain 1000 in the next call.
    EXPECT_EQ(leveled.GetReward(true, 0.5f), 1500);
    EXPECT_EQ(leveled.GetReward(false, 0.5f), 1000);
    EXPECT_EQ(Missions().GetMission(2)->mDefinition->mLevelRequiredToStart, 0) << "an unknown level is any level";
    EXPECT_NE(Object("Kept"), nullptr) << "another module's objects stay in the forest";
    EXPECT_EQ(Missions().FindMission("OtherModule"), nullptr);
    const struct {
        int32_t mType;
        bool mStory;
    } types[] = {{1, true}, {2, true}, {14, true}, {0, false}, {3, false}, {5, false}, {12, false}, {13, false}};
    // Of the types listed, only 1, 2 and 14 count as story types; the neighbours 0, 3, 12 and 13
    // are there to catch a range check put in place of the exact values.
    for (const auto& c : types) EXPECT_EQ(cMissionDefinition::IsStoryType(c.mType), c.mStory) << c.mType;
    cMissionDefinition noReward;
    noReward.mMissionIsScoopRequest = true;
    // Without a base reward the fraction has nothing to multiply, so even a scoop request pays 0.
    EXPECT_EQ(noReward.GetReward(true, 0.5f), 0);
}

// ---- Execution ----

TEST_F(MissionObjects, ARunPerformsItsActionsInSiblingOrderAfterItHasReturnedSkippingIgnoredAndDoneOnes) {
    // The tree mixes the two reasons for skipping. An ignored action takes its children with it,
    // so Below must not appear either, while a done one is passed over and its later siblings
    // still run.
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Run { cMissionOnEnter Start { cMissionAction Root {\n"
             "  cMissionAction First { } cMissionAction Ignored { IgnoreAction = \"true\" cMissionAction Below { } }\n"
             "  cMissionAction Done { } cMissionAction Second { } cMissionAction Third { } } } }\n");
    cMission* mission = Missions().FindMission("Run");
    ASSERT_NE(mission, nullptr);
    Object("Done")->mDone = true;
    testing::internal::CaptureStdout();
    // Raising the execution level by hand stands for being inside a run: TryExecute then only
    // collects the actions, and they are performed when the level drops back in LeaveExecution.
    cMissionAction::EnterExecution();
    Object("Root")->TryExecute(&mWorld.Scene(), mission, 0);
    EXPECT_TRUE(Executed(testing::internal::GetCapturedStdout()).empty()) << "nothing runs inside the run";
    testing::internal::CaptureStdout();
    // Leaving the outermost level sends out what was collected. The output is captured anew here,
    // so the names read below can come only from this step.
    cMissionAction::LeaveExecution(&mWorld.Scene());
    EXPECT_EQ(Executed(testing::internal::GetCapturedStdout()),
              (std::vector<std::string>{"Root", "First", "Second", "Third"}));
    // Enter and Leave have to balance; a level left above 0 would keep later runs from performing
    // anything.
    EXPECT_EQ(gMissionActionExecutionLevel, 0);
}

// A bulk event holds at most 25 records, so 30 actions split into 25 and a remainder of 5. The
// order has to survive the split, which is why the first and last names are checked as well as the
// count.
TEST_F(MissionObjects, ThirtyRecordsOfOneRunTravelAsABulkOf25AndABulkOf5) {
    std::string text = "cMissionDefinition Many { cMissionOnEnter Start {";
    for (int32_t i = 0; i < 30; ++i) text += " cMissionAction A" + std::to_string(i) + " { }";
    text += " } }\n";
    LoadInto(mWorld.Scene(), text.c_str());
    cBroadcastManager& broadcasts = *mWorld.Scene().GetAIManager()->GetBroadcastManager();
    // The current handler is saved before it is replaced, because RecordBulk forwards to it as
    // soon as the first bulk arrives.
    gBulkHandler = broadcasts.GetHandler(cBulkMissionActionExecuteBroadcastEvent::TYPE);
    broadcasts.SetHandler(cBulkMissionActionExecuteBroadcastEvent::TYPE, RecordBulk);
    testing::internal::CaptureStdout();
    Missions().FindMission("Many")->RunTriggers(0, cMissionOnEnter::TYPE);
    const std::vector<std::string> executed = Executed(testing::internal::GetCapturedStdout());
    // Put back before the first check: a failing ASSERT returns from the test at once and would
    // skip a restore placed further down.
    broadcasts.SetHandler(cBulkMissionActionExecuteBroadcastEvent::TYPE, gBulkHandler);
    EXPECT_EQ(BulkSizes(), (std::vector<int32_t>{25, 5}));
    ASSERT_EQ(executed.size(), 30u);
    EXPECT_EQ(executed.front(), "A0");
    EXPECT_EQ(executed.back(), "A29");
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The fixture's world has no second machine, so SkipInCoop has no effect and Solo runs. The
// two-machine test further down holds the opposite case, where its action Skipped must be missing
// from both logs.
TEST_F(MissionObjects, AnActionSkippedInCoopRunsOfflineOnly) {
    LoadInto(mWorld.Scene(), "cMissionDefinition Coop { cMissionOnEnter Start { cMissionAction Solo { SkipInCoop = \"true\" } } }\n");
    testing::internal::CaptureStdout();
    Missions().FindMission("Coop")->RunTriggers(0, cMissionOnEnter::TYPE);
    EXPECT_EQ(Executed(testing::internal::GetCapturedStdout()), (std::vector<std::string>{"Solo"}));
}

// The manager lets go only of what it made: a mission kept for someone else (and its definition) is
// not touched, since its owner may have freed it already.
TEST_F(MissionObjects, ClearingTheMissionsTouchesOnlyTheMissionsTheManagerMade) {
    // These objects live on the stack, so ClearMissions has to be called within the test. Left to
    // TearDown, it would write to the mission pointer of a definition that is already out of
    // scope.
    cMissionDefinition made, keptDefinition;
    cMission kept;
    kept.mDefinition = &keptDefinition;
    keptDefinition.mMission = &kept;
    // AddMission makes a mission for the definition and owns it, while RegisterMission only lists
    // a mission that exists already. That difference decides what clearing may touch.
    ASSERT_NE(Missions().AddMission(&made), nullptr);
    ASSERT_TRUE(Missions().RegisterMission(&kept));
    Missions().ClearMissions();
    EXPECT_EQ(Missions().GetMissionCount(), 0);
    EXPECT_EQ(made.mMission, nullptr) << "the manager's own mission is gone from its definition";
    EXPECT_EQ(keptDefinition.mMission, &kept) << "a kept mission is its owner's";
    EXPECT_EQ(kept.mDefinition, &keptDefinition);
}

TEST_F(MissionObjects, AResetClearsTheSwitchesThePlayerStateActionsLeave) {
    cMissionManager& missions = Missions();
    // All the switches are first moved off their cleared values, since a Reset that did nothing
    // would otherwise pass.
    missions.mFrontEndSyncFlag = missions.mLevelStartFlag = missions.mVariantSwapDisabled = true;
    std::snprintf(missions.mPendingMissionName, sizeof(missions.mPendingMissionName), "%s", "Case1-1");
    missions.Reset();
    EXPECT_FALSE(missions.mFrontEndSyncFlag);
    EXPECT_FALSE(missions.mLevelStartFlag);
    EXPECT_FALSE(missions.mVariantSwapDisabled);
    EXPECT_STREQ(missions.mPendingMissionName, "");
}

// Walks the table of 64 slots through its whole life: filled, refused when full, updated, cleared
// by class, and reused.
TEST_F(MissionObjects, ThePendingTableStoresUpdatesCountsAndClearsByClass) {
    // The item spawn's update does nothing yet, so the table keeps what it is given (a timer takes
    // itself out once it has no firing time left).
    LoadInto(mWorld.Scene(), "cMissionDefinition P { cMissionAction Plain { } cMissionSpawnItem Timer { } }\n");
    cMissionAction* plain = Object("Plain");
    cMissionAction* timer = Object("Timer");
    EXPECT_EQ(Missions().AddPendingAction(plain), 0);
    EXPECT_EQ(Missions().AddPendingAction(timer), 1);
    // The same timer is added 63 times and gets a slot of its own each time; the table does not
    // look for duplicates.
    for (int32_t i = 2; i < cMissionManager::MAX_PENDING_ACTIONS; ++i) EXPECT_EQ(Missions().AddPendingAction(timer), i);
    testing::internal::CaptureStdout();
    // A refused action is reported by returning MAX_PENDING_ACTIONS, one past the last valid slot,
    // so a caller has to compare the result with it before using it as an index.
    EXPECT_EQ(Missions().AddPendingAction(plain), cMissionManager::MAX_PENDING_ACTIONS);
    EXPECT_EQ(Missions().AddPendingAction(plain), cMissionManager::MAX_PENDING_ACTIONS);
    const std::string log = testing::internal::GetCapturedStdout();
    // Equal first and last positions mean the message occurs at most once, and the next check that
    // it occurs at all. Two refused adds therefore log a single line.
    EXPECT_EQ(log.find("pending-action table is full"), log.rfind("pending-action table is full")) << log;
    EXPECT_NE(log.find("pending-action table is full"), std::string::npos) << log;
    Missions().UpdatePendingActions(0.1f);
    EXPECT_EQ(Missions().GetPendingActionCount(), 64);
    // Removes the 63 timers in slots 1 to 63 and leaves Plain in slot 0. The count is read after
    // another update, while the highest count stays at 64 because it records the peak.
    Missions().RemovePendingActionsOfType(cMissionSpawnItem::TYPE);
    Missions().UpdatePendingActions(0.1f);
    EXPECT_EQ(Missions().GetPendingActionCount(), 1);
    EXPECT_EQ(Missions().GetHighestPendingActionCount(), 64);
    // Frees slot 0, and the next add returns 0: a new action takes the lowest free slot rather
    // than going behind the last one used.
    Missions().RemovePendingAction(plain);
    EXPECT_EQ(Missions().AddPendingAction(timer), 0);
}

// The level start waits while a spawn of an item or an NPC is pending; other pending actions do not
// hold it, and once the missions have started (the flag set) the level start is past.
TEST_F(MissionObjects, TheLevelIsReadyForItsMissionsOnceNoSpawnIsPendingAndTheMissionsHaveNotStarted) {
    LoadInto(mWorld.Scene(), "cMissionDefinition R { cMissionAction Plain { } cMissionSpawnItem Item { } "
                             "cMissionSpawnNPC Npc { } }\n");
    // Set by hand so that the pending table alone decides the answers until the flag is raised at
    // the end.
    Missions().mMissionObjectsBusy = 0;
    EXPECT_TRUE(Missions().IsLevelReadyForMissions());
    Missions().AddPendingAction(Object("Plain"));
    EXPECT_TRUE(Missions().IsLevelReadyForMissions());
    // Plain stays pending throughout, so each pass shows that the one spawn blocks the level start
    // and that removing it is enough to release it.
    for (const char* spawn : {"Item", "Npc"}) {
        Missions().AddPendingAction(Object(spawn));
        EXPECT_FALSE(Missions().IsLevelReadyForMissions()) << spawn;
        Missions().RemovePendingAction(Object(spawn));
        EXPECT_TRUE(Missions().IsLevelReadyForMissions()) << spawn;
    }
    Missions().mMissionObjectsBusy = 1;
    EXPECT_FALSE(Missions().IsLevelReadyForMissions());
}

using missiontest::cMemoryStream;

// The state goes through one Serialise method for both directions. A save is followed by a read
// without the apply flag, a read with it, and a read from a stream that is too short.
TEST_F(MissionObjects, AMissionsStateIsSavedAndReplacesTheMissionsOnlyWithTheApplyFlag) {
    LoadInto(mWorld.Scene(), "cMissionDefinition Saved { cMissionOnEnter Start { cMissionAction Once { } } }\n");
    cMission& mission = *Missions().FindMission("Saved");
    mission.mState = cMission::STATE_SUCCEEDED;
    mission.mStartTime = 4000;
    mission.mFlags = cMission::FLAG_ANNOUNCED;
    Object("Once")->mDone = true;
    cMemoryStream stream;
    uint32_t cursor = 0;
    ASSERT_TRUE(mission.Serialise(&stream, &cursor, 0));
    // That makes 12 bytes in all, the last two being one done flag each for Start and Once.
    // Objects added to the text would lengthen the stream by their flags.
    EXPECT_EQ(stream.mBytes.size(), 4u + 4u + 1u + 1u + 2u) << "two objects' done flags follow";
    // Every saved value is overwritten with a different one, so the checks below can tell a read
    // that was applied from one that was not.
    mission.mState = cMission::STATE_RUNNING;
    mission.mStartTime = 10;
    mission.mFlags = 0;
    Object("Once")->mDone = false;
    stream.mReading = true;
    // The cursor belongs to the caller and moves on with each pass, so it has to go back to 0
    // before the same bytes can be read again.
    cursor = 0;
    ASSERT_TRUE(mission.Serialise(&stream, &cursor, 0));
    EXPECT_EQ(mission.mState, cMission::STATE_RUNNING) << "read but not applied";
    EXPECT_EQ(mission.mStartTime, 10);
    cursor = 0;
    ASSERT_TRUE(mission.Serialise(&stream, &cursor, cMission::SERIALISE_APPLY));
    EXPECT_EQ(mission.mState, cMission::STATE_SUCCEEDED);
    EXPECT_EQ(mission.mStartTime, 4000);
    EXPECT_EQ(mission.mFlags, cMission::FLAG_ANNOUNCED);
    EXPECT_TRUE(Object("Once")->mDone);
    // Nine of the twelve bytes remain, so the read runs out before the done flags.
    stream.mBytes.resize(9);
    cursor = 0;
    EXPECT_FALSE(mission.Serialise(&stream, &cursor, cMission::SERIALISE_APPLY)) << "a short stream fails";
}

// ---- The manager ----

TEST(MissionManagerLists, SortedInsertionKeepsTheStorysOrder) {
    cMissionDefinition definitions[8];
    cMission missions[8];
    const struct {
        int32_t mType;
        int32_t mDeadline;
    } kinds[8] = {{3, 500}, {1, 0}, {12, 0}, {5, 0}, {4, 300}, {11, 0}, {3, 300}, {2, 0}};
    for (int32_t i = 0; i < 8; ++i) {
        // The start time keeps its default, so the duration by itself is the deadline the list
        // compares.
        definitions[i].mDuration = kinds[i].mDeadline;
        missions[i].mDefinition = &definitions[i];
        missions[i].mKind = kinds[i].mType;
        missions[i].mNumber = i;
    }
    tSortedMissionList list;
    for (int32_t i = 0; i < 6; ++i) ASSERT_TRUE(list.InsertSorted(&missions[i], false));
    // 12 and 11 at the front, then story 1, then 5; a survivor mission without the tie flag goes after
    // the last one of an earlier deadline, else at the end.
    const int32_t expected[] = {2, 5, 1, 3, 0, 4};
    // The result is not ordered by deadline throughout: mission 4 (300) stands behind mission 0
    // (500), because at its insertion no survivor mission had an earlier deadline and it went to
    // the end. Mission 5, of type 11, came last and still lands behind the type 12 one at the
    // front.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(list.mEntries[i]->mNumber, expected[i]) << i;
    // Equal deadlines: with the tie flag before the first later one, without it after the last earlier.
    tSortedMissionList ties = list;
    // Works on a copy of the list. With the tie flag, mission 6 (300) goes before the first later
    // deadline, which is mission 0 (500) at index 4.
    ASSERT_TRUE(ties.InsertSorted(&missions[6], true));
    EXPECT_EQ(ties.mEntries[4]->mNumber, 6);
    // Without the flag the search is for the last strictly earlier deadline. Mission 4 has the
    // same 300 and does not count, so mission 6 goes to the end, index 6.
    ASSERT_TRUE(list.InsertSorted(&missions[6], false));
    EXPECT_EQ(list.mEntries[6]->mNumber, 6);
    // The eighth mission is turned into a survivor mission due at 400 for this case only. The last
    // earlier deadline is mission 6 (300) at index 6, so it lands at index 7.
    definitions[7].mDuration = 400;
    missions[7].mKind = 3;
    tSortedMissionList later = list;
    ASSERT_TRUE(later.InsertSorted(&missions[7], false));
    EXPECT_EQ(later.mEntries[7]->mNumber, 7) << "after the last earlier deadline (300)";
    missions[7].mKind = 2;
    // Lowering the limit to the current 7 entries makes the list full without needing more
    // missions.
    list.mLimit = list.mCount;
    EXPECT_FALSE(list.InsertSorted(&missions[7], false)) << "a full list takes none";
    // The refused insertion does not raise the peak, and the eighth entry above went into a copy,
    // so 7 is right for this list.
    EXPECT_EQ(list.mHighestCount, 7);
    EXPECT_TRUE(list.Remove(&missions[1]));
    EXPECT_EQ(list.mCount, 6);
    EXPECT_FALSE(list.Contains(&missions[1]));
}

TEST_F(MissionObjects, TheManagerKeepsAtMost344MissionsAndTheLevelFlagsStartAtEveryZone) {
    // Exactly as many definitions as the manager has room for. All 344 are kept even though the
    // recorded assertion fires near the end, as its condition stops holding before the table is
    // full.
    cMissionDefinition definitions[cMissionManager::MAX_MISSIONS];
    for (cMissionDefinition& definition : definitions) Missions().AddMission(&definition);
    EXPECT_EQ(Missions().GetMissionCount(), 344);
    EXPECT_TRUE(cAssertRecorder::Saw("mNumberOfMissions < (MAX_MISSIONS-1)"));
    // The definitions are locals, so their missions must be cleared while they still exist. The
    // recorder is then emptied because the assertion was expected.
    Missions().ClearMissions();
    cAssertRecorder::Clear();
    for (int32_t level : {0, 1, 40, 82}) EXPECT_EQ(Missions().GetLevelFlags(level), -1) << level;
}

// The settings have a fixed precedence: E3 demo, then prologue, then epilogue, and module 0 when
// none is set. The rows leave the lower settings on, so a changed order of the checks gives a
// different module.
TEST_F(MissionObjects, TheModuleComesFromTheExperienceSettings) {
    const struct {
        bool mE3, mPrologue, mEpilogue;
        int32_t mModule;
    } cases[] = {{true, true, true, 3}, {false, true, true, 1}, {false, false, true, 2}, {false, false, false, 0}};
    for (const auto& c : cases) {
        // gConfig is global and outlives the test. The last row sets all three to false, so it
        // should stay last if rows are added.
        gConfig.enable_e3_demo_experience = c.mE3;
        gConfig.enable_prolog_experience = c.mPrologue;
        gConfig.enable_epilog_experience = c.mEpilogue;
        EXPECT_EQ(cMissionManager::ChooseModule(), c.mModule);
    }
}

// Times are in seconds and the window is 4 * 3600 = 14400. Near at 14340 falls inside it by a
// minute, while Far at 18000 is five hours away.
TEST_F(MissionObjects, TheWaitingListHoldsMissionsOfTheNextFourHoursAndRemovedOnesFail) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Far { StartTime = 18000 }\n"
             "cMissionDefinition Near { StartTime = 14340 }\n"
             "cMissionDefinition Removed { REMOVE_BEFORE_SHIP = \"true\" }\n");
    Clock().SetClock(0, 0, 0, 0);
    Missions().UpdateStartQueue();
    ASSERT_EQ(Missions().GetWaitingCount(), 1);
    EXPECT_EQ(Missions().GetWaiting(0)->mName.GetText(), std::string("Near"));
    // A mission marked for removal is failed by the queue update itself, so it never takes a place
    // in the waiting list.
    EXPECT_EQ(Missions().FindMission("Removed")->mState, cMission::STATE_FAILED);
    // An hour later the recheck rebuilds the list: four hours ahead is not within it.
    Clock().SetClock(0, 1, 0, 0);
    Missions().UpdateStartQueue();
    // At one o'clock the time is 3600, and Far is 18000 - 3600 = 14400 seconds away. That is
    // exactly four hours, and the window excludes its end, so Near is still the only one waiting.
    EXPECT_EQ(Missions().GetWaitingCount(), 1);
    EXPECT_EQ(Missions().GetStartQueueCount(), 0);
}

TEST_F(MissionObjects, AStartableMissionStartsNextFrameAndRunsItsStartTriggersAndEndsOnlyOnceFinished) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Now { MissionType = 8 WaitUntilEnd = \"true\" Duration = 36000 cMissionOnEnter Start "
             "{ cMissionAction Hello { } }\n"
             "  cMissionOnEnd End { cMissionAction NotNow { } } }\n");
    Clock().SetClock(0, 0, 0, 0);
    testing::internal::CaptureStdout();
    // The first update only moves the mission from waiting to the start queue; the second one
    // sends the start. Both run under the same capture, so a trigger fired too early or twice
    // would show in the log.
    Missions().UpdateStore(0.1f);
    EXPECT_EQ(Missions().GetStartQueueCount(), 1);
    Missions().UpdateStore(0.1f);
    const std::string log = testing::internal::GetCapturedStdout();
    cMission* mission = Missions().FindMission("Now");
    EXPECT_EQ(mission->mState, cMission::STATE_RUNNING);
    EXPECT_TRUE(mission->mActive);
    EXPECT_TRUE(Missions().GetActiveList().Contains(mission));
    // NotNow hangs under the end trigger, so its absence shows that starting runs only the
    // cMissionOnEnter triggers.
    EXPECT_EQ(Executed(log), (std::vector<std::string>{"Hello"}));
    Missions().UpdateStore(0.1f);
    EXPECT_TRUE(Missions().GetActiveList().Contains(mission)) << "not finished";
    // Succeed changes the state but does not take the mission off the active list; the following
    // update does that. This is why the checks come after another UpdateStore.
    mission->Succeed(cMission::PLAYER_NONE, false, false);
    Missions().UpdateStore(0.1f);
    EXPECT_FALSE(Missions().GetActiveList().Contains(mission));
    EXPECT_FALSE(mission->mActive);
    EXPECT_EQ(Missions().GetWaitingCount(), 0) << "a finished mission never waits again";
}

TEST_F(MissionObjects, AfterAMissedStoryDeadlineStoryMissionsFailAtOnceAndOthersStillStart) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Story { MissionType = 2 }\n"
             "cMissionDefinition Side { MissionType = 3 WaitUntilEnd = \"true\" Duration = 36000 }\n");
    // Stands for a story deadline missed earlier. Type 2 is a story type and type 3 is not, so
    // only the first mission is affected.
    Missions().SetStoryIntact(false);
    Clock().SetClock(0, 0, 0, 0);
    Missions().UpdateStore(0.1f);
    // Two updates are needed for Side, one to queue it and one to start it.
    Missions().UpdateStore(0.1f);
    EXPECT_EQ(Missions().FindMission("Story")->mState, cMission::STATE_FAILED);
    EXPECT_FALSE(Missions().FindMission("Story")->mActive);
    EXPECT_EQ(Missions().FindMission("Side")->mState, cMission::STATE_RUNNING);
}

TEST_F(MissionObjects, TwoSurvivorMissionsBeyondTheRoomOfEightStartOneAfterTheOther) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition S1 { MissionType = 3 WaitUntilEnd = \"true\" Duration = 36000 }\n"
             "cMissionDefinition S2 { MissionType = 4 WaitUntilEnd = \"true\" Duration = 36000 }\n");
    // The counts are set directly because the definitions contain no survivors. 5 + 4 = 9 is one
    // more than the room of eight, while either mission alone fits.
    Missions().FindMission("S1")->mSurvivorCount = 5;
    Missions().FindMission("S2")->mSurvivorCount = 4;
    Clock().SetClock(0, 0, 0, 0);
    Missions().UpdateStore(0.1f);
    // The room is already checked when missions are queued: S1 takes 5 of the 8, so S2 stays in
    // the waiting list instead of joining the queue.
    EXPECT_EQ(Missions().GetStartQueueCount(), 1);
    EXPECT_EQ(Missions().GetWaitingCount(), 1);
    Missions().UpdateStore(0.1f);
    EXPECT_EQ(Missions().FindMission("S1")->mState, cMission::STATE_RUNNING);
    EXPECT_EQ(Missions().FindMission("S2")->mState, cMission::STATE_WAITING);
    EXPECT_EQ(Missions().GetStartQueueCount(), 0) << "the first one's survivors leave no room";
}

// Loads 72 missions that could all start at once, two more than the active list takes, so the
// limit is reached within one start.
TEST_F(MissionObjects, NoStartIsSentWhileTheActiveListIsFull) {
    std::string text;
    for (int32_t i = 0; i < 72; ++i)
        text += "cMissionDefinition M" + std::to_string(i) +
                " { MissionType = 8 WaitUntilEnd = \"true\" Duration = 36000 }\n";
    LoadInto(mWorld.Scene(), text.c_str());
    Clock().SetClock(0, 0, 0, 0);
    testing::internal::CaptureStdout();
    // One update queues, the next starts, and the third gives the two left over a chance to start
    // wrongly.
    for (int32_t frame = 0; frame < 3; ++frame) Missions().UpdateStore(0.1f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Missions().GetActiveList().mCount, cMissionManager::ACTIVE_LIMIT);
    int32_t running = 0;
    // The comparison adds 1 for a running mission and 0 for any other. Counting over all missions,
    // not over the active list, finds one that runs without being listed.
    for (int32_t i = 0; i < Missions().GetMissionCount(); ++i)
        running += Missions().GetMission(i)->mState == cMission::STATE_RUNNING;
    EXPECT_EQ(running, cMissionManager::ACTIVE_LIMIT) << "the others wait, none is active unlisted";
    // The two left over may be in either list, so only their sum is fixed: 72 - 70 = 2.
    EXPECT_EQ(Missions().GetWaitingCount() + Missions().GetStartQueueCount(), 2);
}

TEST_F(MissionObjects, MissionsAreFoundByNameHashAndTheirObjectsThroughTheEventReferences) {
    LoadInto(mWorld.Scene(), "cMissionDefinition Named { cMissionOnEnter Start { cMissionAction Step { } } }\n");
    // Events refer to missions and their objects by name hash, and this interface turns hashes
    // into pointers and back. The checks go both ways, so an error in one direction cannot hide
    // behind the other.
    cEventReferences* references = GetEventReferences(&mWorld.Scene());
    ASSERT_NE(references, nullptr);
    cMission* mission = Missions().FindMission("Named");
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(references->FindMissionByHash(HashName("Named")), mission);
    EXPECT_EQ(references->GetMissionHash(mission), HashName("Named"));
    EXPECT_STREQ(references->GetMissionName(mission), "Named");
    cMissionAction* step = references->FindMissionObjectByHash(HashName("Step"));
    ASSERT_EQ(step, Object("Step"));
    EXPECT_EQ(references->GetMissionObjectClass(step), cMissionAction::TYPE);
    EXPECT_EQ(references->FindMissionNode(mission, HashName("Step")), step);
    EXPECT_STREQ(references->GetMissionObjectName(step), "Step");
    // Goes from an object up to its mission, the reverse of the FindMissionNode lookup above.
    EXPECT_EQ(FindOwningMission(step), mission);
    EXPECT_EQ(references->FindMissionByHash(HashName("Nothing")), nullptr);
}

TEST_F(MissionObjects, AWatchedPropIsForgottenWhenItGoesAwayAndTheFiveSlotsFill) {
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    const auto make = [&environment] {
        tDynamicPropParams params;
        params.mName = "Watched";
        // All props share the name Watched, so a fresh instance id is what sets them apart.
        params.mInstanceId = environment.NewPropInstanceId();
        return environment.CreateDynamicProp(params);
    };
    cDynamicProp* prop = make();
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(Missions().WatchProp(prop));
    EXPECT_EQ(Missions().GetWatchedProp(0), prop);
    // Calls the notification directly; the prop itself is not destroyed, which is why it can be
    // watched again below.
    Missions().OnNotify46(prop);
    EXPECT_EQ(Missions().GetWatchedProp(0), nullptr) << "the object going away leaves the slot";
    ASSERT_TRUE(Missions().WatchProp(prop));
    // Starts at 1 because prop already holds one of the five slots; four more fill the rest and
    // the sixth prop is refused.
    for (int32_t i = 1; i < cMissionManager::NUM_WATCHED_PROPS; ++i) EXPECT_TRUE(Missions().WatchProp(make())) << i;
    EXPECT_FALSE(Missions().WatchProp(make())) << "all five are taken";
}

// ---- Two machines ----

// The host starts the mission and raises its actions; the client applies the start and performs the
// same actions in the same order when the host's bulks arrive, never raising any itself.
TEST(MissionTwoMachines, TheClientPerformsTheHostsActionsInTheSameOrder) {
    // Created before the session so that it is destroyed after it, the same order as in the
    // fixture.
    cFactoryScope factory;
    gametest::cTwoSceneSession session;
    const char* text =
        "cMissionDefinition Shared { MissionType = 8 WaitUntilEnd = \"true\" Duration = 36000 cMissionOnEnter Start { "
        "cMissionAction Steps {\n"
        "  cMissionAction StepA { } cMissionAction StepB { } } cMissionAction Skipped { SkipInCoop = \"true\" } } }\n";
    // Both machines load the same text, because each needs its own copy of the mission for the
    // broadcasts to refer to.
    for (int32_t machine : {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT})
        session.As(machine, [&] { LoadInto(session.Scene(machine), text); });
    cMissionManager* host = session.Scene(0).GetAIManager()->GetMissionManager();
    cMissionManager* client = session.Scene(1).GetAIManager()->GetMissionManager();
    std::string hostLog, clientLog;
    session.As(gametest::cTwoSceneSession::HOST, [&] {
        testing::internal::CaptureStdout();
        // Queues the mission and then starts it, as in the single-machine case. The host performs
        // its own actions here, before the client has received anything.
        host->UpdateStore(0.1f);
        host->UpdateStore(0.1f);
        hostLog = testing::internal::GetCapturedStdout();
    });
    session.As(gametest::cTwoSceneSession::CLIENT, [&] {
        testing::internal::CaptureStdout();
        // The same two updates that were enough on the host must leave the client waiting; only
        // the host's broadcast may start the mission there.
        client->UpdateStore(0.1f);
        client->UpdateStore(0.1f);
        EXPECT_EQ(client->FindMission("Shared")->mState, cMission::STATE_WAITING) << "a client starts none itself";
        // The broadcasts are delivered inside the capture, so the actions they trigger on the
        // client are printed into clientLog.
        session.Pump();
        clientLog = testing::internal::GetCapturedStdout();
    });
    // Skipped is missing because this is a coop session, and StepA and StepB follow their parent
    // as in a single-machine run.
    const std::vector<std::string> order = {"Steps", "StepA", "StepB"};
    EXPECT_EQ(Executed(hostLog), order) << hostLog;
    EXPECT_EQ(Executed(clientLog), order) << clientLog;
    EXPECT_EQ(client->FindMission("Shared")->mState, cMission::STATE_RUNNING);
    EXPECT_TRUE(client->GetActiveList().Contains(client->FindMission("Shared")));
    // There is no fixture to clean up here, so each machine clears its missions and then its
    // objects, in the order that TearDown uses.
    for (int32_t machine : {0, 1}) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetMissionManager()->ClearMissions();
            session.Scene(machine).GetMissionObjectManager()->DeleteAll();
        });
    }
}

// A start that does not come from the host is not applied.
TEST(MissionTwoMachines, AStartFromTheClientIsIgnored) {
    cFactoryScope factory;
    gametest::cTwoSceneSession session;
    const char* text = "cMissionDefinition Shared { MissionType = 8 }\n";
    for (int32_t machine : {0, 1}) session.As(machine, [&] { LoadInto(session.Scene(machine), text); });
    cMissionManager* host = session.Scene(0).GetAIManager()->GetMissionManager();
    cMissionManageBroadcastEvent manage;
    // The event is filled in on the client with the client's own mission, as a client sending a
    // start would have it.
    session.As(1, [&] { manage.mMission = session.Scene(1).GetAIManager()->GetMissionManager()->FindMission("Shared"); });
    manage.mAction = cMissionManager::MANAGE_START;
    testing::internal::CaptureStdout();
    session.Send(gametest::cTwoSceneSession::CLIENT, manage);
    session.Pump();
    testing::internal::GetCapturedStdout();
    // No UpdateStore is called on the host, so the client's event is the only thing that could
    // have moved the mission out of waiting.
    EXPECT_EQ(host->FindMission("Shared")->mState, cMission::STATE_WAITING);
    for (int32_t machine : {0, 1}) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetMissionManager()->ClearMissions();
            session.Scene(machine).GetMissionObjectManager()->DeleteAll();
        });
    }
}

}  // namespace
