// The NPC actions on fixture NPCs: names to codes, the spawner registry and the destroy's restore, the
// state changes, the scripted walk's arrival and the zombification switch.
#include "source/common/ai/missionmanager/missionnpcactions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::Executed;
using missiontest::LoadInto;
using missiontest::cSurvivor;

// Each test starts with one live NPC in slot 0, spawned from the character "srv", so NPCName =
// "srv" in a script reaches mNPC. Missions, the party, the registry and the status fields belong
// to this one world, so a test that loops over rows must put back by hand whatever the next row
// depends on.
class MissionNPCActions : public testing::Test {
protected:
    // The fatal assertion at the end matters: when it fails, googletest skips the test body, which
    // is why the tests use mNPC without checking it again.
    void SetUp() override {
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
        tSpawnNPCRequest request;
        request.mCharacter = &mCharacter;
        request.mRequestedSlot = 0;
        mNPC = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mNPC, nullptr);
    }
    // The missions are cleared before the mission objects are deleted.
    // gMissionActionExecutionLevel is a global that outlives the world, so it goes back to 0 here
    // or the next test would start at the level this one left.
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    // The cast is unchecked and relies on the member registered under AI_MEMBER_NPC_AI being a
    // cNPCAI.
    cNPCAI& NPCAI() { return *static_cast<cNPCAI*>(mWorld.Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_AI)); }
    cNPCStatusInfo& Status() { return *mNPC->GetNPCStatusInfo(); }
    // Looks through the tree of every loaded mission and returns the first object whose name hash
    // and exact TYPE both match, so an object of another TYPE with the same name is passed over.
    // It returns null when nothing matches; most callers dereference the result at once, so the
    // name must be in the loaded script.
    template <typename T>
    T* Find(const char* name) {
        for (int32_t m = 0; m < Missions().GetMissionCount(); ++m) {
            const cAssetFactoryObject* root = Missions().GetMissionDefinition(m);
            // Definitions are handed out as const, but the tests write flags such as mDone and
            // mReached on the live action, hence the const_cast.
            for (cAssetFactoryObject* at = const_cast<cAssetFactoryObject*>(root); at != nullptr; at = NextInTree(at, root))
                if (at->GetNameHash() == HashName(name) && at->GetType() == T::TYPE) return static_cast<T*>(at);
        }
        return nullptr;
    }
    // Runs the start trigger of the mission of that name, for player 0; the actions performed.
    std::vector<std::string> Run(const char* mission) {
        // The actions performed are read back from what they print, so the capture has to start
        // before the trigger and end right after it. Googletest allows one stdout capture at a
        // time, so Run must not be called inside another capture.
        testing::internal::CaptureStdout();
        Missions().FindMission(mission)->RunTriggers(0, HashName("cMissionOnEnter"));
        return Executed(testing::internal::GetCapturedStdout());
    }

    // Members are built in this order and destroyed in reverse: the factory scope is in place
    // before the world is built and stays until after the world is gone.
    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cSurvivor mCharacter{"srv"};
    cNPCActor* mNPC = nullptr;
};

// No trigger runs here: the codes are already in the actions once the script is loaded, so a bad
// name shows up as a fallback code and not as a failed load.
TEST_F(MissionNPCActions, BehaviourAndStateNamesBecomeCodes) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Names { cMissionOnEnter NamesStart {
  cMissionSpawnNPC Follows { DefaultBehaviour = "Follow" }
  cMissionSpawnNPC Boss { DefaultBehaviour = "BossBattle" }
  cMissionSpawnNPC Lower { DefaultBehaviour = "follow" }
  cMissionSpawnNPC Unknown { DefaultBehaviour = "Dance" }
  cMissionSpawnNPC Unnamed { }
  cMissionSetNPCScriptedAction Excited { ScriptedActionName = "mirelEXCITED" }
  cMissionSetNPCScriptedAction NoState { ScriptedActionName = "NoSuchState" }
  cMissionSetNPCScriptedAction Empty { }
  cMissionChangeNPCState NoBehaviour { Behaviour = "idle" } } }
)");
    // Behaviour names are matched with their case: "Follow" gives 1, while "follow" falls back to
    // 14 just like an unknown name or no name at all.
    const std::pair<const char*, int32_t> behaviours[] = {
        {"Follows", 1}, {"Boss", 25}, {"Lower", 14}, {"Unknown", 14}, {"Unnamed", 14}};
    for (const auto& [name, code] : behaviours) EXPECT_EQ(Find<cMissionSpawnNPC>(name)->mDefaultBehaviour, code) << name;
    // State names ignore case, unlike behaviour names: "mirelEXCITED" still finds 320. An unknown
    // state and an absent one both give 891.
    EXPECT_EQ(Find<cMissionSetNPCScriptedAction>("Excited")->mScriptedState, 320);
    EXPECT_EQ(Find<cMissionSetNPCScriptedAction>("NoState")->mScriptedState, 891);
    EXPECT_EQ(Find<cMissionSetNPCScriptedAction>("Empty")->mScriptedState, 891);
    // A change action falls back to -1 and not to the spawn's 14. That keeps "no behaviour named"
    // apart from a real code, so the change can leave the NPC's activity alone.
    EXPECT_EQ(Find<cMissionChangeNPCState>("NoBehaviour")->mBehaviour, -1);
}

// Two spawns of one NPC: the older is refused once the newer has run; the newer's destroy puts the NPC
// back where the older left it, with its behaviour.
constexpr const char* TWO_SPAWNS = R"(
cMissionDefinition Older { cMissionOnEnter OlderStart { cMissionSpawnNPC OlderSpawn { NPCName = "srv"
  UseRotationAndLocationIfSpawned = "true" SpawnPoint = "1,0,1" Rotation = 0.5 DefaultBehaviour = "Wander" } } }
cMissionDefinition Newer { cMissionOnEnter NewerStart { cMissionSpawnNPC NewerSpawn { NPCName = "srv"
  UseRotationAndLocationIfSpawned = "true" SpawnPoint = "5,0,5" Rotation = 1.5 DefaultBehaviour = "Hide" } }
  cMissionOnEnd NewerEnd { cMissionDestroyNPC NewerGone { NPCName = "srv" } } }
)";

// The steps build on one another: the older spawn registers, the newer registers after it, the
// older is tried again and refused, and the newer's destroy makes the older the latest once more.
// Position tells which spawn was applied last, (1,0,1) or (5,0,5).
TEST_F(MissionNPCActions, TheRegistryRefusesAnOlderSpawnAndTheDestroyRestoresIt) {
    LoadInto(mWorld.Scene(), TWO_SPAWNS);
    Run("Older");
    // The NPC is already in the level, so the spawn moves it instead of creating it;
    // UseRotationAndLocationIfSpawned in the script asks for that.
    EXPECT_EQ(mNPC->GetPosition(), COORD3(1.0f, 0.0f, 1.0f));
    Run("Newer");
    EXPECT_EQ(mNPC->GetPosition(), COORD3(5.0f, 0.0f, 5.0f));
    // 10 is the code of "Hide", the newer spawn's behaviour.
    EXPECT_EQ(Status().mSurvivor.mActivity, 10);
    Run("Older");
    EXPECT_EQ(mNPC->GetPosition(), COORD3(5.0f, 0.0f, 5.0f)) << "refused: the newer stands";
    // Run fires cMissionOnEnter, so the end trigger is raised directly; the capture just keeps the
    // action log out of the test output.
    testing::internal::CaptureStdout();
    Missions().FindMission("Newer")->RunTriggers(0, HashName("cMissionOnEnd"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mNPC->GetPosition(), COORD3(1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(mNPC->GetHeading(), 0.5f);
    // 24 is the code of "Wander". The activity was 10 before the destroy, so this value must come
    // from the older spawn's own properties.
    EXPECT_EQ(Status().mSurvivor.mActivity, 24);
    // The NPC's own spot moves back along with its position; if it kept (5,0,5), the NPC would
    // stand in one place and belong to another.
    EXPECT_EQ(Status().mOwnSpot, COORD3(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(mNPC->IsActive()) << "restored, not removed";
}

// The restore also hands the NPC the older spawn's prop: spawned at its point and attached to it.
std::vector<cPlayerAttachToObjectDataBroadcastEvent>& Attaches() {
    // The broadcast handler is a plain function with no object to write to, so the events go into
    // one static list. It lasts for the whole run of the program, so a test has to clear it before
    // it listens.
    static std::vector<cPlayerAttachToObjectDataBroadcastEvent> attaches;
    return attaches;
}
void KeepAttach(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    // The event is copied so that it can be examined after the broadcast is over. The pointers
    // inside the copy still refer to the live actor and prop.
    Attaches().push_back(*static_cast<cPlayerAttachToObjectDataBroadcastEvent*>(event));
}

// The older spawn gets a prop and the newer does not, so an attachment seen during the destroy can
// come from nothing but the older spawn's properties being applied again.
TEST_F(MissionNPCActions, TheDestroysRestoreHandsTheNPCTheOlderSpawnsProp) {
    cItemManager items;
    constexpr const char* ITEMS = "cFoodItem TestLantern { FoodType = 1 }\n";
    const char* cursor = ITEMS;
    ASSERT_TRUE(items.ParseFile(ITEMS, &cursor, nullptr, 0, "items.txt"));
    // The global instance points at a local object, so it must be set back to null before this
    // test returns.
    cItemManager::SetInstance(&items);
    std::string text = TWO_SPAWNS;
    // The text goes in just before DefaultBehaviour = "Wander", which appears in the older spawn
    // alone, so the newer spawn stays without a prop.
    text.replace(text.find("DefaultBehaviour = \"Wander\""), 0, "WithProp = \"TestLantern\" ");
    LoadInto(mWorld.Scene(), text.c_str());
    Run("Older");
    Run("Newer");
    cBroadcastManager& broadcasts = *mWorld.Scene().GetAIManager()->GetBroadcastManager();
    const auto saved = broadcasts.GetHandler(cPlayerAttachToObjectDataBroadcastEvent::TYPE);
    // The handler is swapped after both spawns have run. The older spawn's first hand-over of the
    // prop is therefore not recorded, and the single event expected below belongs to the restore.
    broadcasts.SetHandler(cPlayerAttachToObjectDataBroadcastEvent::TYPE, KeepAttach);
    Attaches().clear();
    testing::internal::CaptureStdout();
    Missions().FindMission("Newer")->RunTriggers(0, HashName("cMissionOnEnd"));
    testing::internal::GetCapturedStdout();
    broadcasts.SetHandler(cPlayerAttachToObjectDataBroadcastEvent::TYPE, saved);
    cItemManager::SetInstance(nullptr);
    EXPECT_EQ(mNPC->GetPosition(), COORD3(1.0f, 0.0f, 1.0f));
    ASSERT_EQ(Attaches().size(), 1u);
    const cPlayerAttachToObjectDataBroadcastEvent& attach = Attaches()[0];
    EXPECT_EQ(attach.mActor, mNPC);
    ASSERT_NE(attach.mProp, nullptr);
    ASSERT_NE(attach.mProp->mItemDef, nullptr);
    EXPECT_STREQ(attach.mProp->mItemDef->GetName(), "TestLantern");
    EXPECT_EQ(attach.mState, 0);
}

// Calls the registry directly, with the level passed by hand, so that gaps and a full table can be
// set up without running any mission.
TEST_F(MissionNPCActions, AFullRegistryStillAllowsTheSpawn) {
    LoadInto(mWorld.Scene(), TWO_SPAWNS);
    cMissionAction* older = Find<cMissionSpawnNPC>("OlderSpawn");
    cMissionAction* newer = Find<cMissionSpawnNPC>("NewerSpawn");
    cMissionManager& missions = Missions();
    EXPECT_TRUE(missions.RegisterSpawnAction(older, 3));
    EXPECT_TRUE(missions.RegisterSpawnAction(newer, 3));
    // The older action is already in the table, but an entry for the same NPC and level stands
    // after it, so it is refused. The newer action, being the last entry, may register again on
    // the next line.
    EXPECT_FALSE(missions.RegisterSpawnAction(older, 3));
    EXPECT_TRUE(missions.RegisterSpawnAction(newer, 3));
    EXPECT_EQ(missions.FindLatestSpawnAction(HashName("srv"), 3), newer);
    EXPECT_EQ(missions.FindLatestSpawnAction(HashName("srv"), 4), nullptr) << "another level's";
    missions.UnregisterSpawnAction(newer);
    // With the newer entry gone the older one is the latest again, which is what a destroy needs
    // to find the spawn to go back to.
    EXPECT_EQ(missions.FindLatestSpawnAction(HashName("srv"), 3), older);
    // A loaded registry with a gap before its entry: the entry is still found, and no copy is added.
    for (auto& entry : missions.mSpawners) entry = {};
    // Slots 0 and 1 stay empty. A search that stopped at the first empty slot would miss this
    // entry, and an insert into the first empty slot would put a later spawn before an earlier
    // one.
    missions.mSpawners[2] = {newer, 3};
    EXPECT_TRUE(missions.RegisterSpawnAction(older, 3));
    EXPECT_EQ(missions.mSpawners[3].mAction, older) << "after the last entry, not in the gap";
    // Registering the same action twice reuses slot 3, so slot 4 must stay empty.
    EXPECT_TRUE(missions.RegisterSpawnAction(older, 3));
    EXPECT_EQ(missions.mSpawners[4].mAction, nullptr) << "kept once";
    // The newer action sits in slot 2 and the older in slot 3 now. Order in the table decides what
    // counts as later, not the names or the order of loading.
    EXPECT_FALSE(missions.RegisterSpawnAction(newer, 3)) << "a later spawn of the same NPC stands after it";
    // Every slot holds the older action, so there is no room left for another.
    for (auto& entry : missions.mSpawners) entry = {older, 3};
    EXPECT_TRUE(missions.RegisterSpawnAction(newer, 3)) << "full: allowed, not kept";
    // The newer spawn was allowed but left no entry, so the lookup still answers with the older
    // one and a destroy could not find the newer.
    EXPECT_EQ(missions.FindLatestSpawnAction(HashName("srv"), 3), older);
}

// Each row a change action's properties and what the NPC holds after it.
TEST_F(MissionNPCActions, StateChangesApplyOnlyWhatTheyName) {
    // The second and third rows show that "Follow" does not displace activity 21, though "Flee"
    // does. When a script sets both damage properties, vulnerable wins.
    struct tCase {
        const char* mProperties;
        int32_t mActivityBefore;
        int32_t mActivity;
        bool mVulnerable;
        bool mGrappleProof;
    } cases[] = {
        {"", 14, 14, true, false},
        {"Behaviour = \"Flee\"", 14, 9, true, false},
        {"Behaviour = \"Follow\"", 21, 21, true, false},
        {"Behaviour = \"Flee\"", 21, 9, true, false},
        {"SurvivorInvulnerableToDamage = \"true\"", 14, 14, false, false},
        {"SurvivorInvulnerableToDamage = \"true\" SurvivorVULNERABLEToDamage = \"true\"", 14, 14, true, false},
        {"InvulnerableToGrapples = \"true\"", 14, 14, true, true},
    };
    // All rows share one NPC. Activity, mVulnerable and mAttacksDisabled are set again for each
    // row, but mInvulnerableToGrapples is not, so a row placed after the last one would start with
    // whatever that row left.
    for (const tCase& c : cases) {
        const std::string text = std::string("cMissionDefinition Change { cMissionOnEnter ChangeStart { "
                                             "cMissionChangeNPCState Changes { NPCName = \"srv\" ") +
                                 c.mProperties + " } } }\n";
        LoadInto(mWorld.Scene(), text.c_str());
        Status().mSurvivor.mActivity = c.mActivityBefore;
        Status().mVulnerable = true;
        tNPCMissionLogic* logic = NPCAI().GetMissionLogic(mNPC);
        ASSERT_NE(logic, nullptr);
        // Set to true before each row and expected to be false afterwards, even for the row with
        // no properties: running a change action turns attacks back on whatever it names.
        logic->mAttacksDisabled = true;
        Run("Change");
        EXPECT_EQ(Status().mSurvivor.mActivity, c.mActivity) << c.mProperties;
        EXPECT_EQ(Status().mVulnerable, c.mVulnerable) << c.mProperties;
        EXPECT_EQ(Status().mInvulnerableToGrapples, c.mGrappleProof) << c.mProperties;
        EXPECT_FALSE(logic->mAttacksDisabled) << c.mProperties;
    }
}

// The walk ends within 0.05 of the point (0.04 counts); farther the nudge points on by 0.05. Once
// there, the children run.
TEST_F(MissionNPCActions, TheScriptedWalkArrivesWithinItsToleranceAndRunsItsChildren) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Walk { cMissionOnEnter WalkStart { cMissionSetNPCScriptedAction Walks { NPCName = "srv"
  GotoPoint = "4,0,0" SnapToState = "false" cMissionAction There { } } } }
)");
    auto* walk = Find<cMissionSetNPCScriptedAction>("Walks");
    mNPC->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    // Just the walk itself is performed now. Its child There is held back until the arrival, which
    // the NPC's mission logic reports through the action pointer stored below.
    EXPECT_EQ(Run("Walk"), (std::vector<std::string>{"Walks"}));
    EXPECT_EQ(Status().mSurvivor.mActivity, NPC_BEHAVIOUR_GOTO_POINT);
    EXPECT_STREQ(Status().mScriptedActionName, "Walks");
    tNPCMissionLogic* logic = NPCAI().GetMissionLogic(mNPC);
    EXPECT_EQ(logic->mScriptedAction, walk);
    EXPECT_EQ(logic->mGotoPoint, COORD3(4.0f, 0.0f, 0.0f));

    // 4.00 - 3.94 = 0.06, just outside the tolerance, so the walk goes on. The remaining way runs
    // along x, so the nudge is (0.05, 0, 0): a fixed length and not the distance left.
    mNPC->SetPosition(COORD3(3.94f, 0.0f, 0.0f));
    EXPECT_FALSE(walk->OnArrival(&mWorld.Scene(), mNPC, COORD3(4.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(logic->mSteeringNudge.x, 0.05f, 1e-6f);
    EXPECT_NEAR(logic->mSteeringNudge.z, 0.0f, 1e-6f);
    // Arrival at a point other than the action's own GotoPoint must not end the walk.
    EXPECT_FALSE(walk->OnArrival(&mWorld.Scene(), mNPC, COORD3(3.0f, 0.0f, 0.0f))) << "another point";
    // 4.00 - 3.96 = 0.04, inside the tolerance.
    mNPC->SetPosition(COORD3(3.96f, 0.0f, 0.0f));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(walk->OnArrival(&mWorld.Scene(), mNPC, COORD3(4.0f, 0.0f, 0.0f)));
    EXPECT_EQ(Executed(testing::internal::GetCapturedStdout()), (std::vector<std::string>{"There"}));
    EXPECT_TRUE(walk->mReached);
    // The action's name is taken off the NPC on arrival, so the status no longer reports a
    // scripted action in progress.
    EXPECT_STREQ(Status().mScriptedActionName, "");
}

// While the poker table is in use, a spawn raises nothing for a local player who rides something; on
// foot, or with the table free, it spawns.
TEST_F(MissionNPCActions, ASpawnWaitsForNoRiderAtThePokerTable) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition S { cMissionOnEnter SStart { cMissionSpawnNPC Spawns { NPCName = "srv"
  UseRotationAndLocationIfSpawned = "true" SpawnPoint = "3,0,3" } } }
)");
    // The rule concerns the local user's player, so the index comes from GetLocalUserPlayer and is
    // not assumed to be 0.
    cGameActor* player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    // Of the three combinations, a table in use together with a ridden prop is the one that holds
    // the spawn back; either condition alone does not.
    const struct {
        bool mTableInUse;
        bool mRides;
        bool mSpawned;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        gPokerTableInUse = c.mTableInUse;
        // What is ridden does not matter for this rule, so the NPC serves as a convenient actor
        // that is not null.
        player->GetStatusInfo().mRiddenProp = c.mRides ? mNPC : nullptr;
        mNPC->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // Takes out the entry an earlier row left, so each row meets the registry without this
        // spawn in it.
        Missions().UnregisterSpawnAction(Find<cMissionSpawnNPC>("Spawns"));
        const std::vector<std::string> ran = Run("S");
        // A spawn held back prints nothing, so the list of performed actions is empty, and the NPC
        // is still at the origin where the row put it.
        EXPECT_EQ(!ran.empty(), c.mSpawned) << c.mTableInUse << c.mRides;
        EXPECT_EQ(mNPC->GetPosition() == COORD3(3.0f, 0.0f, 3.0f), c.mSpawned) << c.mTableInUse << c.mRides;
    }
    // The poker flag is a global and would carry over into later tests.
    gPokerTableInUse = false;
    player->GetStatusInfo().mRiddenProp = nullptr;
}

// A survivor whose record says it is dead is not spawned, unless it comes riding the player's bike.
TEST_F(MissionNPCActions, ADeadSurvivorsRecordRefusesItsSpawnUnlessItRidesTheBike) {
    const tAssetClass survivorClass[] = {{"cSurvivorItem", &CreateAssetObject<cSurvivorItem>}};
    cItemManager characters{survivorClass, 1};
    cSurvivorItem* survivor = AsItem<cSurvivorItem>(characters.Create("srv", "cSurvivorItem"));
    ASSERT_NE(survivor, nullptr);
    survivor->mShowUpInNoteBook = true;
    survivor->mDisplayName = 1;
    cSafeHouseManager& safeHouse = *mWorld.Scene().GetAIManager()->GetSafeHouseManager();
    // The records are built from the characters, so the survivor's fields are filled in first. The
    // record is then looked up by "srv", the same name the spawn actions use.
    safeHouse.BuildRecords(&characters);
    cNPCPersistentInfo* record = safeHouse.FindPersistentInfo("srv");
    ASSERT_NE(record, nullptr);
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Walks { cMissionOnEnter WStart { cMissionSpawnNPC OnFoot { NPCName = "srv"
  UseRotationAndLocationIfSpawned = "true" SpawnPoint = "3,0,3" } } }
cMissionDefinition Rides { cMissionOnEnter RStart { cMissionSpawnNPC OnBike { NPCName = "srv"
  UseRotationAndLocationIfSpawned = "true" SpawnPoint = "6,0,6" OnVardosBike = "true" } } }
)");
    // mAt is the expected place after the run. Each row starts with the NPC at the origin, so the
    // origin means the spawn was refused.
    const struct {
        int32_t mState;
        const char* mMission;
        COORD3 mAt;
    } cases[] = {
        {cNPCPersistentInfo::STATE_DEAD, "Walks", COORD3(0.0f, 0.0f, 0.0f)},
        {cNPCPersistentInfo::STATE_NEVER_CHANGED, "Walks", COORD3(3.0f, 0.0f, 3.0f)},
        {cNPCPersistentInfo::STATE_DEAD, "Rides", COORD3(6.0f, 0.0f, 6.0f)},
    };
    for (const auto& c : cases) {
        record->mState = c.mState;
        mNPC->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // Both spawns name the same NPC, so an entry left by one could get the other refused for
        // the wrong reason. Each row therefore clears the waiting list and the registry of both,
        // whichever one it runs.
        for (const char* spawn : {"OnFoot", "OnBike"}) {
            Missions().RemovePendingAction(Find<cMissionSpawnNPC>(spawn));
            Missions().UnregisterSpawnAction(Find<cMissionSpawnNPC>(spawn));
        }
        Run(c.mMission);
        EXPECT_EQ(mNPC->GetPosition(), c.mAt) << c.mMission << " in state " << c.mState;
    }
}

// A spawn waits for its NPC; one that rides the bike waits as well for the local player to ride, then
// rides the player. Its children run once, without its conversation.
TEST_F(MissionNPCActions, ABikeRidersSpawnWaitsForThePlayerToRide) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Bike { cMissionOnEnter BStart { cMissionSpawnNPC OnBike { NPCName = "srv" OnVardosBike = "true"
  cMissionDialogue BikeTalk { }
  cMissionAction Seated { } } } }
)");
    cGameActor* player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    // The spawn is performed but its children are not: it goes on the pending list and is looked
    // at again at each update.
    EXPECT_EQ(Run("Bike"), (std::vector<std::string>{"OnBike"}));
    // Advances the pending actions by 0.1 and returns what they performed during that step alone.
    auto update = [&] {
        testing::internal::CaptureStdout();
        Missions().UpdatePendingActions(0.1f);
        return Executed(testing::internal::GetCapturedStdout());
    };
    EXPECT_TRUE(update().empty()) << "the player is on foot";
    EXPECT_EQ(Missions().GetPendingAction(0), Find<cMissionSpawnNPC>("OnBike"));
    player->GetStatusInfo().mRiddenProp = mNPC;
    // Seated runs but BikeTalk does not, though it comes first among the children: for a bike
    // rider the conversation is skipped and the remaining children still run.
    EXPECT_EQ(update(), (std::vector<std::string>{"Seated"}));
    EXPECT_EQ(mNPC->GetStatusInfo().mRiddenProp, player);
    // The finished spawn has left the pending list, so a further update cannot run its children a
    // second time.
    EXPECT_EQ(Missions().GetPendingAction(0), nullptr);
    EXPECT_TRUE(update().empty()) << "once";
    // The player and the NPC now ride each other, so both links are cut before the world is torn
    // down.
    player->GetStatusInfo().mRiddenProp = nullptr;
    mNPC->GetStatusInfo().mRiddenProp = nullptr;
}

// The excited scene of "TheFacts" sets its two characters in their places and raises nothing; with the
// mission not active the action is raised as any other.
TEST_F(MissionNPCActions, TheExcitedStateOfTheFactsPlacesItsTwoCharactersOnly) {
    cSurvivor ravedeCharacter{"cast_ravede"};
    tSpawnNPCRequest request;
    request.mCharacter = &ravedeCharacter;
    // Slot 0 is taken by the fixture's NPC.
    request.mRequestedSlot = 1;
    cNPCActor* ravede = mWorld.Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(ravede, nullptr);
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition TheFacts { }
cMissionDefinition Scene { cMissionOnEnter SceneStart { cMissionSetNPCScriptedAction Excited { NPCName = "srv"
  ScriptedActionName = "MirelExcited" cMissionAction AfterExcited { } } } }
)");
    // TheFacts has no triggers of its own; the scene looks only at whether it is active, so the
    // flag is set by hand.
    cMission* facts = Missions().FindMission("TheFacts");
    facts->mActive = true;
    // Nothing is logged, so neither the action nor its child AfterExcited was performed, yet both
    // characters have moved.
    EXPECT_TRUE(Run("Scene").empty());
    // The places are fixed in the code and not read from the script, which names neither a point
    // nor the second character.
    EXPECT_EQ(mNPC->GetPosition(), COORD3(-10.591f, -1.2f, 9.361f));
    EXPECT_EQ(ravede->GetPosition(), COORD3(-10.599f, -1.166f, 9.076f));
    EXPECT_FLOAT_EQ(mNPC->GetHeading(), 1.5f);
    EXPECT_FLOAT_EQ(ravede->GetHeading(), 1.5f);
    facts->mActive = false;
    // The done flag is cleared so that the first run cannot be what decides the second.
    Find<cMissionSetNPCScriptedAction>("Excited")->mDone = false;
    EXPECT_EQ(Run("Scene"), (std::vector<std::string>{"Excited"}));
    // ravedeCharacter is a local of this test and the NPC was spawned from it, so the NPC has to
    // go before the character does.
    mWorld.Scene().GetActorManager()->DespawnNPC(ravede, 0);
}

// Each row a scripted action's properties and the queued action it leaves the NPC: state, loop value,
// snap and heading flags (bits 1 and 2 of the request) and heading. The NPC stands at the origin
// facing 0.25, the player one unit along x.
TEST_F(MissionNPCActions, TheScriptedActionFillsTheQueuedActionAsItsPropertiesSay) {
    constexpr float QUARTER_TURN = 1.5707964f;
    // 891 with an unset heading is the empty queue. ReactionAnim = 5 puts 704 in place of the
    // named state's 320, while ReactionAnim = 18 empties the queue. Orientation is given in
    // degrees and queued in radians: 90 becomes 1.5707964. With SetOrientation the heading comes
    // from the player instead, and along x that is the same quarter turn.
    const struct {
        const char* mProperties;
        int32_t mState;
        int32_t mLoops;
        uint8_t mSnaps;
        uint8_t mTurns;
        float mHeading;
    } cases[] = {
        {"ScriptedActionName = \"MirelExcited\" IsLooping = \"true\"", 320, 1, 1, 0, 0.25f},
        {"ScriptedActionName = \"MirelExcited\" SnapToState = \"false\"", 320, 0, 0, 0, 0.25f},
        {"SnapToState = \"false\"", 891, 0, 0, 0, cAnimRequest::UNSET},
        {"ScriptedActionName = \"MirelExcited\" UseOrientation = \"true\" Orientation = 90", 320, 0, 1, 1,
         QUARTER_TURN},
        {"ScriptedActionName = \"MirelExcited\" SetOrientation = \"true\" UseOrientation = \"true\"", 320, 0, 1, 1,
         QUARTER_TURN},
        {"ScriptedActionName = \"MirelExcited\" ReactionAnim = 5", 704, 0, 1, 0, 0.25f},
        {"ScriptedActionName = \"MirelExcited\" ReactionAnim = 18", 891, 0, 0, 0, cAnimRequest::UNSET},
    };
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    for (const auto& c : cases) {
        const std::string text = std::string("cMissionDefinition Script { cMissionOnEnter ScriptStart { "
                                             "cMissionSetNPCScriptedAction Scripts { NPCName = \"srv\" ") +
                                 c.mProperties + " } } }\n";
        LoadInto(mWorld.Scene(), text.c_str());
        mNPC->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mNPC->SetHeading(0.25f);
        // Every row begins with state 77 queued, and all but the ReactionAnim = 18 row clear it at
        // once. That row keeps it, so ending at 891 proves that the action emptied the queue and
        // did not merely leave an empty one alone.
        Status().SetAnimRequest(77, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        if (std::string(c.mProperties).find("ReactionAnim = 18") == std::string::npos) Status().ClearAnimRequest();
        // The counter keeps growing over the rows, so the difference is compared and not the
        // total.
        const int32_t reactions = Status().mSurvivor.mReactionsPosted;
        Run("Script");
        const cAnimRequest& queued = Status().mAnimRequest;
        EXPECT_EQ(queued.mState, c.mState) << c.mProperties;
        EXPECT_EQ(queued.mValue, c.mLoops) << c.mProperties;
        // The snap flag is mFlags[0] and the heading flag is mFlags[2].
        EXPECT_EQ(queued.mFlags[0], c.mSnaps) << c.mProperties;
        EXPECT_EQ(queued.mFlags[2], c.mTurns) << c.mProperties;
        EXPECT_NEAR(queued.mHeading, c.mHeading, 1e-5f) << c.mProperties;
        // A reaction is posted once for each row that names ReactionAnim, including 18, which
        // leaves nothing in the queue.
        const bool reacts = std::string(c.mProperties).find("ReactionAnim") != std::string::npos;
        EXPECT_EQ(Status().mSurvivor.mReactionsPosted - reactions, reacts ? 1 : 0) << c.mProperties;
    }
}

// A dead NPC takes no scripted action; once the walk has been reached, an execute-once action only runs
// its children.
TEST_F(MissionNPCActions, TheScriptedActionSkipsTheDeadAndRunsOnlyItsChildrenOnceReached) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Walk { cMissionOnEnter WalkStart { cMissionSetNPCScriptedAction Walks { NPCName = "srv"
  ExecuteOnce = "true" GotoPoint = "4,0,0" cMissionAction There { } } } }
)");
    auto* walk = Find<cMissionSetNPCScriptedAction>("Walks");
    Status().mDead = true;
    // The action still counts as performed for a dead NPC, but it starts no walk and its child
    // does not run.
    EXPECT_EQ(Run("Walk"), (std::vector<std::string>{"Walks"}));
    EXPECT_NE(Status().mSurvivor.mActivity, NPC_BEHAVIOUR_GOTO_POINT) << "the dead stay";
    Status().mDead = false;
    // This is an execute-once action that has already run, so mDone is cleared to let it through
    // again. mReached is set by hand in place of an actual arrival.
    walk->mDone = false;
    walk->mReached = true;
    // There runs in the same trigger this time, because with the walk already reached there is no
    // arrival to wait for.
    EXPECT_EQ(Run("Walk"), (std::vector<std::string>{"Walks", "There"}));
    EXPECT_NE(Status().mSurvivor.mActivity, NPC_BEHAVIOUR_GOTO_POINT) << "no second walk";
}

// The events of one type the scope's broadcasts carry, kept instead of handled.
template <typename E>
class cHeardEvents {
public:
    // The current handler is saved in the initialiser list, before the body replaces it. While the
    // object lives the normal handler does not run, so the event has no effect beyond being
    // recorded. The list is cleared because it is shared by all objects of the same E.
    explicit cHeardEvents(cScene& scene)
        : mBroadcasts(*scene.GetAIManager()->GetBroadcastManager()), mSaved(mBroadcasts.GetHandler(E::TYPE)) {
        Heard().clear();
        mBroadcasts.SetHandler(E::TYPE, Keep);
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
    ~cHeardEvents() { mBroadcasts.SetHandler(E::TYPE, mSaved); }
    static std::vector<E>& Heard() {
        // One list per event type, static because the handler has no object to write to. Two
        // objects for the same E alive at once would therefore share it, and the second would
        // clear what the first had heard.
        static std::vector<E> heard;
        return heard;
    }

private:
    // The cast holds because this function is installed under E::TYPE and no other type.
    static void Keep(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
        Heard().push_back(*static_cast<E*>(event));
    }
    // Must stay declared before mSaved, whose initialiser and type both use it.
    cBroadcastManager& mBroadcasts;
    // Takes the handler's type from GetHandler's return type; the call inside decltype is not
    // executed.
    decltype(mBroadcasts.GetHandler(0)) mSaved;
};

// The record's nature and the health are written when named; leaving the party detaches the NPC from
// its leader by an AttachToNPC of kind 1, clears the leader and the NPC's own party state.
TEST_F(MissionNPCActions, AStateChangeWritesNatureAndHealthAndTakesTheNPCOutOfTheParty) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Change { cMissionOnEnter ChangeStart { cMissionChangeNPCState Changes { NPCName = "srv"
  Nature = 3 Health = 40 SurvivorLeavesTheParty = "true" } } }
cMissionDefinition Keep { cMissionOnEnter KeepStart { cMissionChangeNPCState Keeps { NPCName = "srv" } } }
)");
    cNPCPersistentInfo record;
    record.mNatureIndex = 1;
    // The character borrows a pointer to a local record, so it is set back to null before the
    // record goes out of scope.
    mCharacter.mPersistentInfo = &record;
    Status().SetHealth(90.0f);
    cGameActor* leader = mWorld.Scene().GetPlayer(0);
    cNPCPartyManager& party = *mWorld.Scene().GetAIManager()->GetNPCPartyManager();
    // The NPC must be in the party with a follow target first, otherwise the checks after the
    // change would hold without anything having happened.
    ASSERT_TRUE(party.AddMember(mNPC));
    Status().mSurvivor.mFollowTarget = leader;
    {
        cHeardEvents<cAttachToNPCBroadcastEvent> detaches(mWorld.Scene());
        // The change that names nothing runs first, while nature, health and party still have
        // their starting values, so any default it wrote by mistake would show.
        Run("Keep");
        EXPECT_EQ(record.mNatureIndex, 1);
        EXPECT_FLOAT_EQ(Status().GetHealth(), 90.0f);
        EXPECT_TRUE(party.IsMember(mNPC));
        EXPECT_TRUE(detaches.Heard().empty());
        Run("Change");
        ASSERT_EQ(detaches.Heard().size(), 1u);
        EXPECT_EQ(detaches.Heard()[0].mAction, 1);
        // The leader is the event's first actor and the leaving NPC the second; swapping them
        // would detach the wrong one.
        EXPECT_EQ(detaches.Heard()[0].mActor, leader);
        EXPECT_EQ(detaches.Heard()[0].mSecondActor, mNPC);
    }
    mCharacter.mPersistentInfo = nullptr;
    EXPECT_EQ(record.mNatureIndex, 3);
    EXPECT_FLOAT_EQ(Status().GetHealth(), 40.0f);
    EXPECT_FALSE(party.IsMember(mNPC));
    EXPECT_FALSE(Status().mPartyMember) << "the NPC knows it left";
    EXPECT_EQ(Status().mSurvivor.mPartyState, 0);
    EXPECT_EQ(Status().mSurvivor.mFollowTarget, nullptr);
}

// A survivor's new nature is its own from the change on: its chosen nature item follows the record.
TEST_F(MissionNPCActions, AStateChangesNatureIsTakenUpByTheSurvivorAtOnce) {
    // The index is not a position in the item list: two natures are loaded, yet index 3 has to
    // select Nature_Scared, the second of them.
    cItemManager items;
    constexpr const char* ITEMS = "cSurvivorNatureItem Nature_Confused { }\ncSurvivorNatureItem Nature_Scared { }\n";
    const char* cursor = ITEMS;
    ASSERT_TRUE(items.ParseFile(ITEMS, &cursor, nullptr, 0, "items.txt"));
    cItemManager::SetInstance(&items);
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Scare { cMissionOnEnter ScareStart { cMissionChangeNPCState Scares { NPCName = "srv" Nature = 3 } } }
)");
    cNPCPersistentInfo record;
    record.mNatureIndex = 1;
    mCharacter.mPersistentInfo = &record;
    // Chooses the first nature before the change. Without it GetNature could pick the new one on
    // first use, and the test would miss a survivor that keeps its earlier choice.
    mCharacter.SelectNature(1);
    const cSurvivorNatureItem* confused = mCharacter.GetNature();
    ASSERT_NE(confused, nullptr);
    Run("Scare");
    const cSurvivorNatureItem* now = mCharacter.GetNature();
    // Both borrowed pointers are released before the checks, so a fatal failure further down
    // cannot leave them pointing at dead locals.
    mCharacter.mPersistentInfo = nullptr;
    cItemManager::SetInstance(nullptr);
    EXPECT_EQ(record.mNatureIndex, 3);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, confused);
    EXPECT_EQ(now->GetNameHash(), HashName("Nature_Scared"));
}

// A defecting NPC asks the host to take it from the party, unless it is near death or its record says
// it is gone.
TEST_F(MissionNPCActions, ADefectIsAskedOnlyOfAHealthyNPCThatIsStillAbout) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Defect { cMissionOnEnter DefectStart { cMissionSetNPCScriptedAction Defects { NPCName = "srv"
  SnapToState = "false" Defect = "true" } } }
)");
    cNPCPersistentInfo record;
    mCharacter.mPersistentInfo = &record;
    // A tenth of full health still counts as healthy and 0.09 does not. The last two rows have
    // full health, so their refusal comes from the record's state alone.
    const struct {
        float mHealthFraction;
        int32_t mState;
        bool mAsked;
    } cases[] = {
        {1.0f, cNPCPersistentInfo::STATE_NEVER_CHANGED, true},
        {0.1f, cNPCPersistentInfo::STATE_AT_LARGE, true},
        {0.09f, cNPCPersistentInfo::STATE_NEVER_CHANGED, false},
        {1.0f, cNPCPersistentInfo::STATE_DEAD, false},
        {1.0f, cNPCPersistentInfo::STATE_REMOVED, false},
    };
    for (const auto& c : cases) {
        // A status without a maximum falls back to 1, so that the fraction still gives a usable
        // health value.
        const float maximum = Status().mMaxHealth > 0.0f ? Status().mMaxHealth : 1.0f;
        Status().SetHealth(maximum * c.mHealthFraction);
        record.mState = c.mState;
        Find<cMissionSetNPCScriptedAction>("Defects")->mDone = false;
        // Made anew for each row, so the list starts empty and the handler is back in place before
        // the next one.
        cHeardEvents<cNPCPartyBroadcastEvent> asked(mWorld.Scene());
        Run("Defect");
        // Fatal on purpose, since the lines below index the first event.
        ASSERT_EQ(asked.Heard().size(), c.mAsked ? 1u : 0u) << c.mHealthFraction << " " << c.mState;
        if (c.mAsked) {
            EXPECT_EQ(asked.Heard()[0].mActors[0], mNPC);
            EXPECT_STREQ(asked.Heard()[0].mNPCName, "srv");
        }
    }
    mCharacter.mPersistentInfo = nullptr;
}

// With no earlier spawn to go back to, the destroy removes the NPC by one DestroyNPC event and forgets
// its conversation and its walk.
TEST_F(MissionNPCActions, ADestroyWithNoEarlierSpawnRemovesTheNPC) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Only { cMissionOnEnter OnlyStart { cMissionSpawnNPC OnlySpawn { NPCName = "srv"
    cMissionDialogue OnlyTalk { } }
  cMissionSetNPCScriptedAction OnlyWalk { NPCName = "srv" GotoPoint = "4,0,0" SnapToState = "false" } }
  cMissionOnEnd OnlyEnd { cMissionDestroyNPC OnlyGone { NPCName = "srv" } } }
)");
    Missions().FindMission("Only")->mActive = true;
    Run("Only");
    // The conversation and the walk must be there before the destroy, or finding them null at the
    // end would prove nothing.
    ASSERT_NE(Status().mMissionDialogue, nullptr);
    ASSERT_NE(NPCAI().GetMissionLogic(mNPC)->mScriptedAction, nullptr);
    // The DestroyNPC event is recorded and not carried out, so mNPC can still be examined, and the
    // cleared conversation and walk are the work of the destroy action itself.
    cHeardEvents<cDestroyNPCBroadcastEvent> destroys(mWorld.Scene());
    testing::internal::CaptureStdout();
    Missions().FindMission("Only")->RunTriggers(0, HashName("cMissionOnEnd"));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(destroys.Heard().size(), 1u);
    EXPECT_EQ(destroys.Heard()[0].mAction, 0);
    ASSERT_EQ(destroys.Heard()[0].mNumNPCs, 1);
    EXPECT_EQ(destroys.Heard()[0].mNPCs[0], mNPC);
    EXPECT_EQ(Status().mMissionDialogue, nullptr);
    EXPECT_EQ(NPCAI().GetMissionLogic(mNPC)->mScriptedAction, nullptr);
}

// Event 1 sets the block and event 2 lifts it. Event 3 runs while the block is on, so a version
// that treated every other value as "allow" would fail.
TEST_F(MissionNPCActions, TheZombificationSwitchFollowsItsEvent) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Z { cMissionOnEnter ZStart { cMissionSurvivorZombification Block { NPCCustomEvent = 1 } } }
cMissionDefinition A { cMissionOnEnter AStart { cMissionSurvivorZombification Allow { NPCCustomEvent = 2 } } }
cMissionDefinition O { cMissionOnEnter OStart { cMissionSurvivorZombification Other { NPCCustomEvent = 3 } } }
)");
    Run("Z");
    EXPECT_TRUE(Missions().mSurvivorZombificationBlocked);
    Run("O");
    EXPECT_TRUE(Missions().mSurvivorZombificationBlocked);
    Run("A");
    EXPECT_FALSE(Missions().mSurvivorZombificationBlocked);
}

// FollowsNobody comes after Follows in the script, so an action that ignored the name would
// replace "Lantern" with "Rope" in the record.
TEST_F(MissionNPCActions, FollowItemAndKillReachTheNamedNPCOnly) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition K { cMissionOnEnter KStart { cMissionKillNPC Kills { NPCName = "srv" }
  cMissionKillNPC Nobody { NPCName = "none" }
  cMissionSetNPCFollowItem Follows { NPCName = "srv" ItemName = "Lantern" FollowDistanceMeters = 2.5 }
  cMissionSetNPCFollowItem FollowsNobody { NPCName = "none" ItemName = "Rope" } } }
)");
    cNPCPersistentInfo record;
    mCharacter.mPersistentInfo = &record;
    Status().SetHealth(50.0f);
    Run("K");
    mCharacter.mPersistentInfo = nullptr;
    EXPECT_LE(Status().GetHealth(), 0.0f);
    EXPECT_STREQ(record.mFollowItemName, "Lantern");
    EXPECT_FLOAT_EQ(record.mFollowDistance, 2.5f);
}

// Records each AV event as its id and its first object, so a test can compare the whole list at
// once. An event without data is kept with a null object.
class cHeardAV : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override {
        const tAVEventData* data = event->GetData();
        mHeard.push_back({event->mId, data != nullptr ? data->mObjects[0] : nullptr});
    }
    std::vector<std::pair<int32_t, const void*>> mHeard;
};

// A kill of a character that stands nowhere in the level marks its record: boss kind 7 is removed,
// any other kind dies once, with AV event 99 for the character.
TEST_F(MissionNPCActions, AKillOfAnAbsentCharacterMarksItsRecord) {
    // Neither character is spawned, so the kill finds no actor and has to go through the
    // character's item to its record.
    cItemManager items;
    constexpr const char* ITEMS = R"(
cNPCItem Chaser { BossType = 7 SkeletonSlotName = "SkeletonPlayer" CinematicSkeletonSlotName = "SkeletonCinematicPlayer" }
cSurvivorItem Absent { SkeletonSlotName = "SkeletonPlayer" CinematicSkeletonSlotName = "SkeletonCinematicPlayer" }
)";
    const char* cursor = ITEMS;
    ASSERT_TRUE(items.ParseFile(ITEMS, &cursor, nullptr, 0, "items.txt"));
    cItemManager::SetInstance(&items);
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition KillChaser { cMissionOnEnter KCStart { cMissionKillNPC KillsChaser { NPCName = "Chaser" } } }
cMissionDefinition KillAbsent { cMissionOnEnter KAStart { cMissionKillNPC KillsAbsent { NPCName = "Absent" } } }
cMissionDefinition KillNoItem { cMissionOnEnter KNStart { cMissionKillNPC KillsNoItem { NPCName = "NoSuchItem" } } }
)");
    cAVManager& av = *mWorld.Scene().GetAIManager()->GetAVManager();
    cHeardAV heard;
    av.AddListener(&heard);
    // The second and fourth rows start in the state the kill would set: the record stays as it is
    // and nothing is announced again.
    struct tCase {
        const char* mItem;
        const char* mMission;
        int32_t mBefore;
        int32_t mAfter;
        bool mAnnounced;
    } cases[] = {
        {"Chaser", "KillChaser", cNPCPersistentInfo::STATE_NEVER_CHANGED, cNPCPersistentInfo::STATE_REMOVED, false},
        {"Chaser", "KillChaser", cNPCPersistentInfo::STATE_REMOVED, cNPCPersistentInfo::STATE_REMOVED, false},
        {"Absent", "KillAbsent", cNPCPersistentInfo::STATE_AT_LARGE, cNPCPersistentInfo::STATE_DEAD, true},
        {"Absent", "KillAbsent", cNPCPersistentInfo::STATE_DEAD, cNPCPersistentInfo::STATE_DEAD, false},
    };
    for (const tCase& c : cases) {
        auto* character = AsItem<cNPCItem>(items.FindByName(c.mItem, nullptr));
        ASSERT_NE(character, nullptr) << c.mItem;
        // Each row has a record of its own, attached for the length of the run and detached before
        // it goes out of scope.
        cNPCPersistentInfo record;
        record.mState = c.mBefore;
        character->mPersistentInfo = &record;
        heard.mHeard.clear();
        Run(c.mMission);
        character->mPersistentInfo = nullptr;
        EXPECT_EQ(record.mState, c.mAfter) << c.mItem << " from " << c.mBefore;
        const std::vector<std::pair<int32_t, const void*>> announced = {{99, character}};
        EXPECT_EQ(heard.mHeard, c.mAnnounced ? announced : decltype(announced){}) << c.mItem << " from " << c.mBefore;
    }
    heard.mHeard.clear();
    // With neither an actor nor an item of that name there is no record to mark, and no event may
    // be sent.
    Run("KillNoItem");
    EXPECT_TRUE(heard.mHeard.empty());
    // The listener is a local, so it has to be taken off the manager before the test returns.
    av.RemoveListener(&heard);
    cItemManager::SetInstance(nullptr);
}

// The spawn of an absent NPC: one event with the slot, the point, the behaviour and the goto point;
// a name longer than the event's field is cut to 31 characters and terminated.
std::vector<cSpawnNPCBroadcastEvent>& Spawns() {
    // Static for the same reason as the list of attachments: the handler has no object to write
    // to. It is cleared before listening.
    static std::vector<cSpawnNPCBroadcastEvent> spawns;
    return spawns;
}
void KeepSpawn(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    Spawns().push_back(*static_cast<cSpawnNPCBroadcastEvent*>(event));
}

TEST_F(MissionNPCActions, AnAbsentNPCIsSpawnedByOneEventWithItsNameCut) {
    // 40 characters against a limit of 31, so nine must be dropped.
    const std::string name(40, 'n');
    const std::string text = "cMissionDefinition S { cMissionOnEnter SStart { cMissionSpawnNPC Spawns { NPCName = \"" +
                             name + "\" SpawnPoint = \"2,0,3\" Rotation = 1 DefaultBehaviour = \"Flee\" "
                                    "GotoPoint = \"4,0,4\" } } }\n";
    LoadInto(mWorld.Scene(), text.c_str());
    cBroadcastManager& broadcasts = *mWorld.Scene().GetAIManager()->GetBroadcastManager();
    const auto saved = broadcasts.GetHandler(cSpawnNPCBroadcastEvent::TYPE);
    // The event is recorded and not handled, so no NPC appears and the action is still waiting at
    // the end.
    broadcasts.SetHandler(cSpawnNPCBroadcastEvent::TYPE, KeepSpawn);
    Spawns().clear();
    Run("S");
    broadcasts.SetHandler(cSpawnNPCBroadcastEvent::TYPE, saved);
    ASSERT_EQ(Spawns().size(), 1u);
    const cSpawnNPCBroadcastEvent& spawn = Spawns()[0];
    // Reading the field as a C string stops at the terminator, so this one comparison checks both
    // the cut and the termination.
    EXPECT_EQ(std::string(spawn.mName), name.substr(0, 31));
    EXPECT_EQ(spawn.mIndexToUse, 1) << "the first free slot";
    EXPECT_EQ(spawn.mPosition, COORD3(2.0f, 0.0f, 3.0f));
    EXPECT_FLOAT_EQ(spawn.mHeading, 1.0f);
    // 9 is the code of "Flee".
    EXPECT_EQ(spawn.mDefaultBehaviour, 9);
    EXPECT_EQ(spawn.mGoToPoint, COORD3(4.0f, 0.0f, 4.0f));
    EXPECT_EQ(Missions().GetPendingAction(0), Find<cMissionSpawnNPC>("Spawns")) << "it waits for the NPC";
}

// The reached flag is saved after the done flag and before the children, and read back; a save cut
// short leaves the action as it was.
TEST(MissionNPCScriptedActionSave, TheReachedFlagStandsBetweenTheDoneFlagAndTheChildren) {
    // Uses a plain TEST: saving needs the action, its child and a stream, but no world and no
    // loaded mission.
    cMissionSetNPCScriptedAction walk;
    cMissionAction step;
    walk.AddChild(&step);
    walk.mDone = true;
    walk.mReached = true;
    missiontest::cMemoryStream stream;
    uint32_t cursor = 0;
    ASSERT_TRUE(walk.Serialise(&stream, &cursor, 0));
    // The child has not run, so its byte is 0 while both of the parent's are 1. The order is part
    // of the save format, and changing it would make existing saves read back wrongly.
    EXPECT_EQ(stream.mBytes, (std::vector<uint8_t>{1, 1, 0})) << "done, reached, the child's done";

    // Every byte differs from the flag it will overwrite: done goes from 1 to 0, reached from 0 to
    // 1 and the child's done from 0 to 1. A flag that was not read would keep its old value and
    // fail.
    stream.mBytes = {0, 1, 1};
    stream.mReading = true;
    // Serialise moves the cursor, so it goes back to the start before each new pass.
    cursor = 0;
    walk.mReached = false;
    ASSERT_TRUE(walk.Serialise(&stream, &cursor, 0));
    EXPECT_FALSE(walk.mDone);
    EXPECT_TRUE(walk.mReached);
    EXPECT_TRUE(step.mDone);

    // The byte for done is present and would turn the flag on, but the one for reached is not. The
    // done flag must stay false, so nothing may be written to the action until both have been
    // read.
    stream.mBytes = {1};
    cursor = 0;
    EXPECT_FALSE(walk.Serialise(&stream, &cursor, 0));
    EXPECT_FALSE(walk.mDone) << "nothing read from a short save";
    EXPECT_TRUE(walk.mReached);
    // A null stream is reported as a failure and not dereferenced.
    EXPECT_FALSE(walk.Serialise(nullptr, &cursor, 0));
}

}  // namespace
