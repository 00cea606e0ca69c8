// The numbered tests of the action tree's conditions and of the conversation's condition nodes, their
// effects, and the walk from node to node.
#include "source/common/ai/missionmanager/missionconditions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::Executed;
using missiontest::LoadInto;

// Two missions to test against: Won has succeeded, Running is active.
constexpr const char* MISSIONS = R"(
cMissionDefinition Won { }
cMissionDefinition Running { }
cMissionDefinition Idle { }
)";

// Every test gets a new world and a tracker of its own, separate from the one in cGameData.
// Conditions reach that tracker through Context(), but dialogue nodes read it through their own
// mTracker pointer, so a test that walks or applies nodes has to set that pointer first.
class MissionConditions : public testing::Test {
protected:
    void SetUp() override {
        // The level set here is what codes 13 and 14 are compared with: MAIN_MENU holds for 13 and
        // fails for 14.
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
        // The money tests are measured against this wallet: dialogue code 10 holds for "500" and
        // fails for "501", so the amount asked may equal the amount held.
        mTracker.mMoney = 500;
        // Dialogue code 15 depends on this skill, and 42 is the one the tables ask for by number.
        // Changing either breaks the expected columns.
        mTracker.AddSkill(85001, true);
        mTracker.AddSkill(42, true);
    }
    // The nodes that point at mTracker are deleted here, while the tracker still exists, because
    // members are destroyed only after TearDown. The execution level is a global and would
    // otherwise carry over into the next test.
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    // States are written straight into the missions, with no trigger run, so loading executes no
    // action. A name the text does not define is passed over, which lets the same helper load
    // trees that have neither Won nor Running. Other missions keep the state they were loaded
    // with.
    void LoadMissions(const char* text) {
        LoadInto(mWorld.Scene(), text);
        if (cMission* won = Missions().FindMission("Won")) won->mState = MISSION_STATE_SUCCEEDED;
        if (cMission* running = Missions().FindMission("Running")) {
            running->mState = MISSION_STATE_ACTIVE;
            running->mActive = true;
        }
    }
    // Fills in the scene and the tracker only. Codes that ask about a player's hands, inventory or
    // surroundings need mActor as well, which the test sets on its copy.
    tMissionTestContext Context() {
        tMissionTestContext context;
        context.mScene = &mWorld.Scene();
        context.mTracker = &mTracker;
        return context;
    }
    // Returns what the callable printed, which is how a test learns which actions ran. Google Test
    // allows one stdout capture at a time, so the callable must not start another. The captured
    // text does not reach the console, hence the log streamed into some of the expectations.
    template <typename F>
    std::string Logged(F&& run) {
        testing::internal::CaptureStdout();
        run();
        return testing::internal::GetCapturedStdout();
    }

    // Declared ahead of the world, so it is constructed before it and destroyed after it.
    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cPlayerDataTracker mTracker;
};

// One row of a condition table. Both the action conditions and the dialogue conditions use it; the
// latter take a second parameter, which the table test passes as empty text.
struct tCase {
    int32_t mCode;
    const char* mParameter;
    bool mExpected;
};

// Each code with a case that holds and one that does not; missing things are false except where the
// test asks for absence (codes 5, 10 and 14).
TEST_F(MissionConditions, ConditionCodesHoldAsTheirTableSays) {
    LoadMissions(MISSIONS);
    // Only this event is recorded as sent, so code 11 holds for "Heard" and fails for "Unheard".
    Missions().NoteSentEvent(HashName("Heard"));
    // The last match: player 1 ahead of player 0, who came second.
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cGameModeGameShow& show = *cGameData::Instance()->GetGameModeManager()->GetGameModeGameShow();
    // A full copy, because the lines below overwrite results that other users of the shared
    // instance may still read.
    const cGameModeGameShow saved = show;
    // With the current event at 1, the last finished one is at index 0. Player 0 has 5 there and
    // player 1 has 10, so one player is ahead and player 0 is second: code 4 holds for "2" and
    // fails for "1".
    show.mCurrentEvent = 1;
    show.mEvents[0] = {};
    show.mEvents[0].mFirstValues[0] = 5;
    show.mEvents[0].mFirstValues[1] = 10;
    // Several codes come in opposite pairs. Codes 0 and 1 ask about the same skill list, so 42,
    // which is held, passes 0 and fails 1, and 43 does the reverse; 13 and 14 do the same for the
    // level. The rows for 16 and -1 expect false even for Won, which codes 6 and 8 accept.
    const tCase cases[] = {
        {0, "42", true},        {0, "43", false},      {0, "0", false},         {1, "43", true},
        {1, "42", false},       {2, "Crowbar", false}, {3, "Idle", true},       {3, "Running", false},
        {3, "Nobody", false},   {4, "2", true},        {4, "1", false},         {4, "", false},
        {5, "NoSuchProp", true}, {6, "Won", true},
        {6, "Running", false},  {7, "Won", false},     {8, "Won", true},        {8, "Idle", false},
        {9, "Running", true},   {9, "Idle", false},    {10, "Crowbar", true},   {11, "Heard", true},
        {11, "Unheard", false}, {12, "", false},       {13, "MAIN_MENU", true}, {13, "CROWN_POINT", false},
        {14, "CROWN_POINT", true}, {14, "MAIN_MENU", false}, {15, "Idle", true}, {15, "Won", false},
        {15, "Nobody", false},  {16, "Won", false},    {-1, "Won", false},
    };
    // EXPECT rather than ASSERT: an ASSERT would leave the function at the first wrong row and
    // skip the restore below.
    for (const tCase& c : cases)
        EXPECT_EQ(TestMissionCondition(Context(), c.mCode, c.mParameter), c.mExpected)
            << "code " << c.mCode << " " << c.mParameter;
    // The restore comes before Destroy because show is a reference into the game data and must not
    // be written once that is gone.
    show = saved;
    if (ownData) cGameData::Destroy();
}

TEST_F(MissionConditions, DialogueConditionCodesHoldAsTheirTableSays) {
    LoadMissions(MISSIONS);
    Missions().NoteSentEvent(HashName("Heard"));
    // These codes are numbered independently of the action conditions. Code 10 asks for money here
    // but for the absence of an item there, and a sent event is 18 here and 11 there. A code must
    // therefore never be carried from one table to the other.
    const tCase cases[] = {
        {0, "", false},           {10, "500", true},      {10, "501", false},     {14, "NoSuchProp", true},
        {15, "", true},           {18, "Heard", true},    {18, "Unheard", false}, {21, "42", true},
        {21, "0", false},         {21, "43", false},      {22, "Won", false},     {23, "Won", true},
        {23, "Running", false},   {17, "Nobody", false},  {20, "Nobody", false},  {1, "0", false},
        {26, "Won", false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(TestDialogueCondition(Context(), c.mCode, c.mParameter, ""), c.mExpected)
            << "code " << c.mCode << " " << c.mParameter;
    // The same call held in the table above. With only the skill taken away it must fail, which
    // shows that code 15 reads the skill and not its empty parameter.
    mTracker.RemoveSkill(85001);
    EXPECT_FALSE(TestDialogueCondition(Context(), 15, "", ""));
}

// The codes that read the world, each with a case that holds and one that does not: the NPCs and the
// party, the held prop, the inventory and the props of the level, the survivors' records and the
// missions.
TEST_F(MissionConditions, TheCodesReadTheNPCsPropsRecordsAndMissionsOfTheWorld) {
    LoadMissions(MISSIONS);
    // LoadMissions leaves Idle alone, so it is free to be the failed mission: dialogue code 22
    // holds for it and not for Won.
    Missions().FindMission("Idle")->mState = MISSION_STATE_FAILED;
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    // Two NPCs three apart, the first in the party.
    missiontest::cSurvivor firstCharacter{"npc_a"}, secondCharacter{"npc_b"};
    cNPCActor* npcs[2] = {};
    for (int32_t slot = 0; slot < 2; ++slot) {
        tSpawnNPCRequest request;
        request.mCharacter = slot == 0 ? &firstCharacter : &secondCharacter;
        request.mRequestedSlot = slot;
        npcs[slot] = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        ASSERT_NE(npcs[slot], nullptr);
        // Slot 0 stands at x = 0 and slot 1 at x = 3, which is close enough for dialogue code 3.
        npcs[slot]->SetPosition(COORD3(3.0f * static_cast<float>(slot), 0.0f, 0.0f));
    }
    // Dialogue code 1 compares health with its first parameter, and the limit is inclusive: 60
    // passes at 60 health, 61 does not.
    npcs[0]->GetStatusInfo().SetHealth(60.0f);
    // Only the first NPC joins, so code 20 holds for npc_a and fails for npc_b although both are
    // in the world.
    ASSERT_TRUE(ai.GetNPCPartyManager()->AddMember(npcs[0]));
    // Player 0 holds a crate and keeps a key in its current inventory slot.
    cEnvironmentManager& environment = *ai.GetEnvironmentManager();
    cInventoryManager& inventory = *ai.GetInventoryManager();
    // Done before any slot is filled, because the records are tied to their players here and
    // GetInventoryInfo below looks one up by its player.
    inventory.OnLevelRestart();
    // These locals own the items, and the props are given plain pointers to them. The items must
    // stay alive for as long as the props are asked about.
    auto crate = testsupport::MakeItem<cPhysicsItem>("Crate");
    auto key = testsupport::MakeItem<cKeyItem>("Key");
    // Each prop takes a newly allocated instance id, so the crate and the key can be told apart by
    // their handles.
    auto make = [&](cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mInstanceId = environment.AllocateLocalInstanceId();
        return environment.CreateDynamicProp(params);
    };
    cDynamicProp* crateProp = make(crate.get());
    cDynamicProp* keyProp = make(key.get());
    ASSERT_TRUE(crateProp != nullptr && keyProp != nullptr);
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    // The crate is only in the hand and the key only in the inventory. Keeping them apart shows
    // which place a code looks in: a code that searched both would fail one of its two rows.
    player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(crateProp);
    inventory.GetSlot(0, 0)->mItem = tPropHandle::Of(keyProp);
    inventory.GetInventoryInfo(player)->mCurrent = 0;

    tMissionTestContext context = Context();
    context.mActor = player;
    // Action code 2 finds the key in the inventory and ignores the crate in the hand; code 10 is
    // its opposite. Code 5 fails for the crate because such a prop now exists in the level,
    // whereas "NoSuchProp" passed it in the earlier table.
    const tCase conditions[] = {
        {2, "Key", true}, {2, "Crate", false}, {5, "Crate", false}, {10, "Key", false},
    };
    for (const tCase& c : conditions)
        EXPECT_EQ(TestMissionCondition(context, c.mCode, c.mParameter), c.mExpected)
            << "condition " << c.mCode << " " << c.mParameter;
    // Dialogue code 2 looks in the hand, unlike action code 2, and code 4 looks in the inventory.
    // Code 12 fails for the key because it is carried but not held. Code 3 depends on the order of
    // its names: the distance is the same both ways, yet only npc_a followed by npc_b holds.
    const struct {
        int32_t mCode;
        const char* mFirst;
        const char* mSecond;
        bool mExpected;
    } dialogues[] = {
        {1, "60", "npc_a", true},      {1, "61", "npc_a", false},     {1, "1", "nobody", false},
        {2, "Crate", "", true},        {2, "Key", "", false},         {7, "Crate", "", true},
        {12, "Key", "", false},        {3, "npc_a", "npc_b", true},   {3, "npc_b", "npc_a", false},
        {4, "Key", "", true},          {4, "Crate", "", false},       {14, "Crate", "", false},
        {20, "npc_a", "", true},       {20, "npc_b", "", false},      {22, "Idle", "", true},
        {22, "Won", "", false},
    };
    for (const auto& c : dialogues)
        EXPECT_EQ(TestDialogueCondition(context, c.mCode, c.mFirst, c.mSecond), c.mExpected)
            << "dialogue " << c.mCode << " " << c.mFirst << " " << c.mSecond;
    // Only the position changes, so the new result can come from nothing but the distance. The
    // limit lies somewhere between 3 and 10 units.
    npcs[1]->SetPosition(COORD3(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(TestDialogueCondition(context, 3, "npc_a", "npc_b")) << "ten apart";
    // Code 11: the crate hangs on the player as an attachment; an NPC with one is no player.
    const auto role = player->mRole;
    player->mRole = ROLE_PLAYER;  // as the game's player slots are
    tActorAttachments::tEntry& attached = player->GetStatusInfo().mAttachments.mEntries[0];
    // The crate is already in the player's hand at this point, so this shows that holding a prop
    // does not count as having it attached.
    EXPECT_FALSE(TestDialogueCondition(context, 11, "Crate", ""));
    attached.mProp = tPropHandle::Of(crateProp);
    attached.mKind = tActorAttachments::KIND_PROP;
    EXPECT_TRUE(TestDialogueCondition(context, 11, "Crate", ""));
    EXPECT_FALSE(TestDialogueCondition(context, 11, "Key", ""));
    tActorAttachments::tEntry& npcAttached = npcs[0]->GetStatusInfo().mAttachments.mEntries[0];
    // The NPC gets an identical entry, which leaves the role as the only difference between the
    // passing case and the failing one.
    npcAttached = attached;
    tMissionTestContext npcContext = context;
    npcContext.mActor = npcs[0];
    EXPECT_FALSE(TestDialogueCondition(npcContext, 11, "Crate", ""));
    // The entries refer to a prop whose item is a local of this test, so they are emptied before
    // that item goes away.
    attached = {};
    npcAttached = {};
    player->mRole = role;

    // A survivor's record: met, then each state of the three state codes.
    const tAssetClass survivorClass[] = {{"cSurvivorItem", &CreateAssetObject<cSurvivorItem>}};
    // A private item manager that knows a single class, which keeps the survivor records
    // independent of any loaded item files.
    cItemManager characters{survivorClass, 1};
    cSurvivorItem* survivor = AsItem<cSurvivorItem>(characters.Create("srv_rec", "cSurvivorItem"));
    ASSERT_NE(survivor, nullptr);
    // The item is filled in before BuildRecords runs, since the records are built from the
    // manager's items at that moment.
    survivor->mShowUpInNoteBook = true;
    survivor->mDisplayName = 1;
    cSafeHouseManager& safeHouse = *ai.GetSafeHouseManager();
    safeHouse.BuildRecords(&characters);
    cNPCPersistentInfo* record = safeHouse.FindPersistentInfo("srv_rec");
    ASSERT_NE(record, nullptr);
    // The record exists but its survivor has not been met. Being known to the safe house is not
    // enough for code 16.
    EXPECT_FALSE(TestDialogueCondition(context, 16, "srv_rec", ""));
    record->mMet = 1;
    EXPECT_TRUE(TestDialogueCondition(context, 16, "srv_rec", ""));
    const std::pair<int32_t, int32_t> states[] = {{17, cNPCPersistentInfo::STATE_DEAD},
                                                  {19, cNPCPersistentInfo::STATE_RESCUED},
                                                  {24, cNPCPersistentInfo::STATE_AT_LARGE}};
    // Each of the three states is tried against each of the three codes, nine checks in all, so a
    // code that also accepted a neighbouring state would be caught. With the state dead, for
    // example, 17 holds while 19 and 24 fail.
    for (const auto& [stateCode, state] : states) {
        record->mState = state;
        for (const auto& [code, unused] : states)
            EXPECT_EQ(TestDialogueCondition(context, code, "srv_rec", ""), code == stateCode)
                << "code " << code << " in state " << state;
    }
    EXPECT_FALSE(TestDialogueCondition(context, 17, "nobody", ""));

    // The handles are cleared and the party lets go of its member before the NPCs are despawned,
    // so neither the player nor the party keeps a reference to something already removed. The
    // NPCs' characters are locals too, so the despawn has to happen inside this test.
    player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    inventory.GetSlot(0, 0)->mItem.Clear();
    ai.GetNPCPartyManager()->RemoveMember(npcs[0], 0);
    for (cNPCActor* npc : npcs) mWorld.Scene().GetActorManager()->DespawnNPC(npc, 0);
}

// Code 8 holds once any slot of the actor's inventory holds a key item; another item is not one.
TEST_F(MissionConditions, TheKeyItemTestLooksThroughTheActorsInventory) {
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    cEnvironmentManager& environment = *ai.GetEnvironmentManager();
    cInventoryManager& inventory = *ai.GetInventoryManager();
    inventory.OnLevelRestart();  // the records take their players
    auto crate = testsupport::MakeItem<cPhysicsItem>("Crate");
    auto key = testsupport::MakeItem<cKeyItem>("Key");
    auto make = [&](cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mInstanceId = environment.AllocateLocalInstanceId();
        return environment.CreateDynamicProp(params);
    };
    cDynamicProp* crateProp = make(crate.get());
    cDynamicProp* keyProp = make(key.get());
    ASSERT_TRUE(crateProp != nullptr && keyProp != nullptr);
    tMissionTestContext context = Context();
    context.mActor = mWorld.Scene().GetPlayer(0);
    // The slots below are addressed by player index 0. If the actor had another index, the key
    // would be placed in an inventory that the condition does not search.
    ASSERT_EQ(context.mActor->GetStatusInfo().GetPlayerIndex(), 0);
    EXPECT_FALSE(TestDialogueCondition(context, 8, "", "")) << "empty";
    inventory.GetSlot(0, 0)->mItem = tPropHandle::Of(crateProp);
    EXPECT_FALSE(TestDialogueCondition(context, 8, "", "")) << "a crate";
    // The crate stays in slot 0 and slots 1 and 2 stay empty, so the search has to go past both a
    // wrong item and empty slots before it reaches the key.
    inventory.GetSlot(0, 3)->mItem = tPropHandle::Of(keyProp);
    EXPECT_TRUE(TestDialogueCondition(context, 8, "", "")) << "a key in a later slot";
    // The key is still in player 0's slot 3, so a search that ignored whose inventory it is would
    // wrongly hold.
    context.mActor = mWorld.Scene().GetPlayer(1);
    EXPECT_FALSE(TestDialogueCondition(context, 8, "", "")) << "another player's inventory";
    inventory.GetSlot(0, 0)->mItem.Clear();
    inventory.GetSlot(0, 3)->mItem.Clear();
}

// Code 9 holds while fewer than two living zombies stand strictly within 4.0 of the actor.
TEST_F(MissionConditions, TheZombiesNearTestCountsOnlyLivingZombiesStrictlyInside) {
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    const COORD3 at = player->GetPosition();
    tMissionTestContext context = Context();
    context.mActor = player;
    // True means that few zombies are near, not that one is: the condition holds for a count of 0
    // or 1 and fails from 2 upwards. It is evaluated again on every call, so it follows the moves
    // made below.
    auto near = [&] { return TestDialogueCondition(context, 9, "", ""); };
    EXPECT_TRUE(near()) << "no zombie";
    auto make = [&](float x) {
        return testsupport::MakePoolZombie(zombies, &mWorld.Scene(), at + COORD3(x, 0.0f, 0.0f), 0, false);
    };
    // At 3.9 the first zombie counts. At exactly 4.0 the second does not, because the comparison
    // is strict, so the count is 1 and the condition holds.
    cZombieInfo* first = make(3.9f);
    cZombieInfo* second = make(4.0f);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_TRUE(near()) << "one inside, one on the edge";
    // Moved to a distance of 1, the second zombie brings the count to 2.
    second->StorePosition(at + COORD3(0.0f, 0.0f, -1.0f));
    EXPECT_FALSE(near()) << "two inside";
    // It stays where it is and only its dead flag is set, which drops the count back to 1.
    second->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
    EXPECT_TRUE(near()) << "the dead one does not count";
    // Without an actor there is no place to measure from, and the answer is false even though a
    // count of zero would have passed.
    context.mActor = nullptr;
    EXPECT_FALSE(near()) << "no actor";
    zombies.ClearCreatedZombies();
}

// A condition whose test fails raises nothing and runs nothing; one that holds runs its children.
TEST_F(MissionConditions, AConditionRunsItsChildrenOnlyWhileItsTestHolds) {
    // LoadMissions makes Running active because of its name, while Guarded is not active yet. The
    // first guard therefore passes and the second fails, although both use condition 9.
    LoadMissions(R"(
cMissionDefinition Running { }
cMissionDefinition Guarded { cMissionOnEnter GuardedStart {
  cMissionCondition WhileRunning { Condition = 9 ConditionParamater = "Running" cMissionAction Ran { } }
  cMissionCondition WhileIdle { Condition = 9 ConditionParamater = "Guarded" cMissionAction NotRan { } } } }
)");
    const std::string log =
        Logged([&] { Missions().FindMission("Guarded")->RunTriggers(0, HashName("cMissionOnEnter")); });
    EXPECT_EQ(Executed(log), (std::vector<std::string>{"WhileRunning", "Ran"})) << log;
    // The failed guard is not retried once its test holds: only a new run looks again.
    cMission* guarded = Missions().FindMission("Guarded");
    // Setting mActive is all it takes for condition 9 to hold for this mission on the next run;
    // mState is not touched here.
    guarded->mActive = true;
    EXPECT_TRUE(Executed(Logged([&] { Missions().Update(0.1f); })).empty());
    // The new run also executes WhileRunning and Ran a second time: having run once does not stop
    // a condition or its children from running again.
    EXPECT_EQ(Executed(Logged([&] { guarded->RunTriggers(0, HashName("cMissionOnEnter")); })),
              (std::vector<std::string>{"WhileRunning", "Ran", "WhileIdle", "NotRan"}));
}

// The conversation below a spawn: a passed condition (code 0) leads to its next sibling; a test that
// fails leads into its children; a looping node leads back to its outermost condition.
constexpr const char* TREE = R"(
cMissionDefinition Talk { cMissionOnEnter TalkStart { cMissionSpawnNPC TalkSpawn { NPCName = "srv"
  cMissionDialogueCondition Passed { DialogueCondition = 0 }
  cMissionDialogueCondition Rich { DialogueCondition = 10 ConditionParameter1 = "1000"
    cMissionDialogueCondition Poor { DialogueCondition = 10 ConditionParameter1 = "2000"
      cMissionDialogue Loop { LoopThisNode = "true" } } }
  cMissionDialogue After { } } } }
)";

TEST_F(MissionConditions, TheNodeWalkStepsOverPassedNodesAndIntoFailedTests) {
    LoadMissions(TREE);
    cMissionManager& missions = Missions();
    // FindDialogueNode returns a plain action, and Of turns it into the node type that has the
    // walking methods.
    auto node = [&](const char* name) { return cMissionDialogueNode::Of(missions.FindDialogueNode(name)); };
    ASSERT_NE(node("Passed"), nullptr);
    // The walk evaluates money tests as it goes, so every node needs the tracker before the first
    // step is taken.
    for (const char* name : {"Passed", "Rich", "Poor", "Loop", "After"}) node(name)->mTracker = &mTracker;
    EXPECT_TRUE(node("Passed")->IsDone()) << "code 0 is passed from the start";
    EXPECT_EQ(node("Passed")->GetNextNode(nullptr), node("Rich"));
    EXPECT_EQ(StepOverPassedNodes(node("Passed"), missions.GetMissionObjectBound()), node("Rich"));
    // 500 in the wallet: Rich's test fails, so its first child; Poor's too, so the loop.
    EXPECT_EQ(node("Rich")->GetNextNode(nullptr), node("Poor"));
    EXPECT_EQ(node("Poor")->GetNextNode(nullptr), node("Loop"));
    // The nearest condition above Loop is Poor, but the conversation goes back to Rich, so every
    // test on the way down is asked again with the wallet as it is by then.
    EXPECT_EQ(node("Loop")->GetNextNode(nullptr), node("Rich")) << "the outermost condition above it";
    // After has neither children nor a later sibling, so a null next node marks the end of the
    // conversation.
    EXPECT_EQ(node("After")->GetNextNode(nullptr), nullptr);
    EXPECT_EQ(missions.FindDialogueNode("NoNode"), nullptr);
    // The mission's conversation for the NPC starts at its first node while the mission runs.
    EXPECT_EQ(missions.FindSpawnedNPCDialogue("Talk", "srv"), nullptr) << "not active";
    // The same query as before, now with the mission active. An inactive mission offers no
    // conversation even when the NPC's name matches.
    missions.FindMission("Talk")->mActive = true;
    EXPECT_EQ(missions.FindSpawnedNPCDialogue("Talk", "srv"), node("Passed"));
    EXPECT_EQ(missions.FindSpawnedNPCDialogue("Talk", "other"), nullptr);
    // Registered for the follower with its NPC and mission.
    ASSERT_GE(missions.GetDialogueCount(), 2);
    EXPECT_TRUE(missions.GetDialogue(0)->Names(HashName("srv")));
    EXPECT_EQ(missions.GetDialogue(0)->mOwner, missions.FindMission("Talk"));
}

// A loop node played restarts at its first line, and after its first play counts as spent where it
// stands last under a condition with no first line.
TEST_F(MissionConditions, ALoopingNodeRestartsAtItsFirstLineOnEveryPlay) {
    LoadMissions(TREE);
    auto* loop = cMissionDialogueNode::Of(Missions().FindDialogueNode("Loop"))->AsDialogue();
    loop->mTracker = &mTracker;
    // A looping node that has not been played still has something to say, so it is not spent yet.
    EXPECT_FALSE(loop->IsSpentLoopNode());
    // Two steps move the line away from 0; without them the reset done by Play could not be seen.
    loop->NextLine();
    loop->NextLine();
    loop->Play(nullptr);
    EXPECT_EQ(loop->mLine, 0);
    EXPECT_TRUE(loop->mRun);
    EXPECT_FALSE(loop->IsDone()) << "a looping node is never done";
    EXPECT_TRUE(loop->IsSpentLoopNode());
    EXPECT_TRUE(LeadsToSpentLoopNode(loop, Missions().GetMissionObjectBound()));
    EXPECT_FALSE(LeadsToSpentLoopNode(Missions().FindDialogueNode("After"), Missions().GetMissionObjectBound()));
    loop->mLine = 7;
    EXPECT_EQ(loop->GetReactionAnim(), -1);
    EXPECT_EQ(loop->GetDialogue(), 0);
}

// A player's talk reaches the host (a MissionTrigger of kind 1) only while the NPC's conversation has
// something left to say.
int gTalksHeard = 0;
// Stands in for the registered handler while the test runs. It is a plain function with no access
// to the fixture, so it counts in a global, which the test sets back to 0 before each case.
void HearTalk(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    if (static_cast<cMissionTriggerBroadcastEvent*>(event)->mAction == 1) ++gTalksHeard;
}

TEST_F(MissionConditions, ATalkIsSentOnlyWhileTheConversationHasSomethingToSay) {
    LoadMissions(TREE);
    missiontest::cSurvivor character{"srv"};
    tSpawnNPCRequest request;
    request.mCharacter = &character;
    request.mRequestedSlot = 0;
    cNPCActor* npc = mWorld.Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(npc, nullptr);
    auto* loop = cMissionDialogueNode::Of(Missions().FindDialogueNode("Loop"))->AsDialogue();
    loop->mTracker = &mTracker;
    // One play makes the loop node spent, which gives the test a conversation that exists but has
    // nothing left to say.
    loop->Play(nullptr);
    ASSERT_TRUE(loop->IsSpentLoopNode());
    cBroadcastManager& broadcasts = *mWorld.Scene().GetAIManager()->GetBroadcastManager();
    const auto saved = broadcasts.GetHandler(cMissionTriggerBroadcastEvent::TYPE);
    broadcasts.SetHandler(cMissionTriggerBroadcastEvent::TYPE, HearTalk);
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    // Three cases: no conversation, a spent one, and a node not yet played. Only the last may be
    // sent.
    const std::pair<cMissionAction*, bool> cases[] = {
        {nullptr, false}, {loop, false}, {Missions().FindDialogueNode("After"), true}};
    for (const auto& [node, sent] : cases) {
        npc->GetNPCStatusInfo()->mMissionDialogue = node;
        gTalksHeard = 0;
        // The return value and the event heard are checked separately, so claiming to have sent a
        // talk without raising the event would fail, and so would the reverse.
        EXPECT_EQ(SendStartTalking(&mWorld.Scene(), player, npc), sent) << (node != nullptr ? node->GetName() : "none");
        EXPECT_EQ(gTalksHeard, sent ? 1 : 0);
    }
    broadcasts.SetHandler(cMissionTriggerBroadcastEvent::TYPE, saved);
    // The node belongs to the mission tree, which is deleted in TearDown, so the NPC lets go of it
    // first.
    npc->GetNPCStatusInfo()->mMissionDialogue = nullptr;
    mWorld.Scene().GetActorManager()->DespawnNPC(npc, 0);
}

// A long run of passed conditions is walked in a loop: no stack grows with the tree.
TEST_F(MissionConditions, ALongChainOfPassedNodesIsWalkedWithoutRecursion) {
    std::string text = "cMissionDefinition Long { cMissionOnEnter LongStart { cMissionSpawnNPC LongSpawn {\n";
    // None of these conditions is given a code, and one without a code counts as passed, so the
    // walk must cross all 3000 siblings.
    for (int32_t n = 0; n < 3000; ++n) text += "cMissionDialogueCondition P" + std::to_string(n) + " { }\n";
    text += "cMissionDialogue End { } } } }\n";
    LoadMissions(text.c_str());
    cMissionAction* first = Missions().FindDialogueNode("P0");
    ASSERT_NE(first, nullptr);
    // End is a dialogue and not a passed condition, so the walk stops on it.
    EXPECT_EQ(StepOverPassedNodes(first, Missions().GetMissionObjectBound()), Missions().FindDialogueNode("End"));
}

TEST_F(MissionConditions, EffectsTakeMoneyNeverBelowZeroAndTheKeyItemOnce) {
    LoadMissions(R"(
cMissionDefinition Pay { cMissionOnEnter PayStart { cMissionSpawnNPC PaySpawn { NPCName = "srv"
  cMissionDialogueCondition Price { DialogueCondition = 10 ConditionParameter1 = "800" }
  cMissionDialogueCondition Key { DialogueCondition = 15 }
  cMissionDialogueCondition Again { DialogueCondition = 18 ConditionParameter1 = "Heard" mLooping = "true" } } } }
)");
    auto node = [&](const char* name) {
        auto* found = cMissionDialogueNode::Of(Missions().FindDialogueNode(name))->AsCondition();
        found->mTracker = &mTracker;
        return found;
    };
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    // ApplyEffects does not ask the condition again: the test for 800 would fail with 500 in the
    // wallet, yet the money is taken. 500 less 800 would be -300, and the result is held at 0.
    node("Price")->ApplyEffects(player);
    EXPECT_EQ(mTracker.mMoney, 0) << "500 held, 800 asked";
    EXPECT_TRUE(node("Price")->IsDone());
    node("Key")->ApplyEffects(player);
    EXPECT_FALSE(mTracker.HasSkill(85001));
    EXPECT_TRUE(node("Key")->IsDone());
    // This node's effects are applied like the others', but because it loops it does not stay
    // marked as done and can be used again.
    node("Again")->ApplyEffects(player);
    EXPECT_FALSE(node("Again")->IsDone()) << "a looping node is armed again";
}

// A hand-over node asks the local player's hand-over; code 12 also awards 2000 prestige points, once.
TEST_F(MissionConditions, AHandOverAsksTheHandOverAndCode12PaysItsAward) {
    LoadMissions(R"(
cMissionDefinition Give { cMissionOnEnter GiveStart { cMissionSpawnNPC GiveSpawn { NPCName = "srv"
  cMissionDialogueCondition HandOver { DialogueCondition = 7 ConditionParameter1 = "Crate" }
  cMissionDialogueCondition Reward { DialogueCondition = 12 ConditionParameter1 = "Crate" } } } }
)");
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    // The award goes to the tracker of the shared game data, not to the fixture's own mTracker, so
    // this is the one to watch.
    cPlayerDataTracker& game = *cGameData::Instance()->GetTracker();
    // The local user's player is looked up instead of assuming index 0, because the hand-over is
    // requested only for the player at this machine.
    cGameActor* player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    auto node = [&](const char* name) {
        return cMissionDialogueNode::Of(Missions().FindDialogueNode(name))->AsCondition();
    };
    // A shared instance may already hold points, so the award is checked as a difference and not
    // as a total.
    const int32_t before = game.mPrestigePoints;
    node("HandOver")->ApplyEffects(player);
    EXPECT_TRUE(node("HandOver")->IsDone());
    EXPECT_TRUE(player->GetStatusInfo().mHandOverRequest);
    EXPECT_EQ(game.mPrestigePoints, before) << "no award for code 7";
    // Cleared so that the check further down can only pass if the Reward node raises the request
    // itself.
    player->GetStatusInfo().mHandOverRequest = false;
    // Applied twice on purpose. The first call marks the node as done, and the second must then
    // pay nothing, leaving the difference at one award.
    node("Reward")->ApplyEffects(player);
    node("Reward")->ApplyEffects(player);
    EXPECT_EQ(game.mPrestigePoints - before, cMissionDialogueCondition::HAND_OVER_AWARD) << "once: done";
    EXPECT_TRUE(player->GetStatusInfo().mHandOverRequest);
    player->GetStatusInfo().mHandOverRequest = false;
    if (ownData) cGameData::Destroy();
}

TEST_F(MissionConditions, ANodeThatLoopsJoinsAndLeadsFailsItsParse) {
    cMissionObjectManager* objects = mWorld.Scene().GetMissionObjectManager();
    // Each of the three flags asks for something different to happen after the node, and setting
    // all of them together is what the parser reports.
    const char* text = "cMissionDialogue Bad { LoopThisNode = \"true\" JoinVardoAfter = \"true\" "
                       "LeadVardoAfter = \"true\" }\n";
    const char* cursor = text;
    bool parsed = true;
    const std::string log = Logged([&] { parsed = objects->ParseFile(text, &cursor, nullptr, 0, "missions.txt"); });
    // The message has to name the node from the text and the file name given to ParseFile, so that
    // a data author can find the entry.
    EXPECT_NE(log.find("Something has gone wrong parsing [Bad] in file missions.txt"), std::string::npos) << log;
    (void)parsed;
}

// With a random delay a node just offered waits 120 to 479 game seconds before it may start again.
TEST_F(MissionConditions, ARandomDelayNodeWaitsBeforeItStartsAgain) {
    LoadMissions("cMissionDefinition D { cMissionDialogue Delayed { RandomDelay = \"true\" } }\n");
    auto* node = cMissionDialogueNode::Of(Missions().FindDialogueNode("Delayed"))->AsDialogue();
    ASSERT_NE(node, nullptr);
    const int32_t now = Missions().GetGameSeconds();
    // One second in the past, so the delay has run out and the node may start.
    node->mNextAllowedStart = now - 1;
    // CanStart is more than a query: when it answers true it also draws the next allowed start.
    // With the clock at 1000, that falls between 1120 and 1479, so a second call straight
    // afterwards answers false.
    EXPECT_TRUE(node->CanStart());
    EXPECT_GE(node->mNextAllowedStart, now + 120);
    EXPECT_LE(node->mNextAllowedStart, now + 479);
    EXPECT_FALSE(node->CanStart());
}

// The node's line index and done flag travel with the mission; a line read outside the five reads
// as the first.
TEST_F(MissionConditions, ADialogueNodeKeepsItsLineThroughASave) {
    LoadMissions("cMissionDefinition D { cMissionDialogue Lines { } }\n");
    auto* node = cMissionDialogueNode::Of(Missions().FindDialogueNode("Lines"))->AsDialogue();
    node->mLine = 3;
    node->mDone = true;
    // One Serialise call both writes and reads, and the stream's mReading flag decides which. The
    // cursor has to be set back to 0 before each pass so that it begins at the start of the
    // record.
    missiontest::cMemoryStream stream;
    uint32_t cursor = 0;
    ASSERT_TRUE(node->Serialise(&stream, &cursor, 0));
    // Both values are wiped first, so the checks below can only pass if the stream brought them
    // back.
    node->mLine = 0;
    node->mDone = false;
    stream.mReading = true;
    cursor = 0;
    ASSERT_TRUE(node->Serialise(&stream, &cursor, 0));
    EXPECT_EQ(node->mLine, 3);
    EXPECT_TRUE(node->mDone);
    stream.mBytes[1] = 9;  // the line index's low byte
    cursor = 0;
    ASSERT_TRUE(node->Serialise(&stream, &cursor, 0));
    EXPECT_EQ(node->mLine, 0);
    // Three bytes are not enough for the whole record. Unlike a bad index, this is reported as a
    // failure.
    stream.mBytes.resize(3);
    cursor = 0;
    EXPECT_FALSE(node->Serialise(&stream, &cursor, 0)) << "a short record";
}

}  // namespace
