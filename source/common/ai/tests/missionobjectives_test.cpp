// The mission objectives: the thirteen kinds' case tables, the report through the MissionTrigger
// handler, the offers the mission hands on, the guide positions, the saved flags and two machines.
#include "source/common/ai/missionmanager/missionobjectives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::cMemoryStream;
using missiontest::Executed;
using missiontest::LoadInto;

// A battle of a name, for the kill-boss objective's lookups.
class cNamedBattle : public cBattleInterface {
public:
    cNamedBattle(cScene* scene, const char* name) : cBattleInterface(tBattleRecord{scene, name}) {}
};

class MissionObjectives : public testing::Test {
protected:
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        mOwnData = cGameData::Instance() == nullptr;
        if (mOwnData) cGameData::Create();
        SetLevel(LEVEL_MAIN_MENU);
        for (int32_t p = 0; p < 4; ++p)
            if (cPlayerActor* player = mWorld.Scene().GetPlayer(p)) player->SetPosition(COORD3(100.0f, 0.0f, 100.0f));
        mWorld.ActivePlayer(0);
    }
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
        cGameData::Instance()->GetTracker()->mPrestigePoints = 0;
        if (mOwnData) cGameData::Destroy();
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cMission& Mission(const char* name = "M") {
        cMission* mission = Missions().FindMission(name);
        EXPECT_NE(mission, nullptr) << name;
        return *mission;
    }
    template <typename T = cMissionObjective>
    T& Objective(const char* name) {
        auto* object = mWorld.Scene().GetMissionObjectManager()->FindByName(name, nullptr);
        EXPECT_NE(object, nullptr) << name;
        return *static_cast<T*>(object);
    }
    void SetLevel(int32_t level) { mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(level, 0, 0, 0, 0); }
    template <typename F>
    std::string Logged(F&& run) {
        testing::internal::CaptureStdout();
        run();
        return testing::internal::GetCapturedStdout();
    }
    // One mission "M" whose objective block holds the objective text, started.
    void Start(const std::string& objectives, const std::string& prerequisites = "") {
        const std::string text = "cMissionDefinition M { MissionType = 8 Duration = 36000\n"
                                 "  cMissionObjective Goals { " +
                                 objectives + " }\n" +
                                 (prerequisites.empty() ? "" : "  cMissionPrereq Needs { " + prerequisites + " }\n") +
                                 "}\n";
        LoadInto(mWorld.Scene(), text.c_str());
        Logged([&] { Missions().StartMission(&Mission()); });
    }
    // The mission's update at that clock time: its objectives report and the handler applies.
    std::vector<std::string> Update(int32_t now = 0) {
        return Executed(Logged([&] { Mission().Update(0.1f, now); }));
    }
    cPlayerActor& Player(int32_t p) { return *mWorld.Scene().GetPlayer(p); }

    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    bool mOwnData = false;
};

// ---- The report ----

// The host's update sends the success; the handler sets the flag on this machine and the objective's
// children ran once in the test. A reported success is not sent again, and with every objective done
// the mission succeeds on its next update.
TEST_F(MissionObjectives, ASuccessTravelsThroughTheHandlerAndTheMissionThenSucceeds) {
    Start("cMissionObjectiveBeAtLocation Here { MissionWaypoint = \"MAIN_MENU,10,0,10\" RadiusFromWaypoint = 3\n"
          "  cMissionAction HereStep { } }");
    auto& here = Objective("Here");
    EXPECT_EQ(here.mArea, LEVEL_MAIN_MENU);
    EXPECT_TRUE(Update().empty());
    EXPECT_FALSE(here.IsSucceeded());
    Player(0).SetPosition(COORD3(11.0f, 0.0f, 11.0f));
    std::string log;
    const std::vector<std::string> ran = Executed(log = Logged([&] { Mission().Update(0.1f, 0); }));
    EXPECT_EQ(ran, (std::vector<std::string>{"HereStep"}));
    EXPECT_TRUE(here.IsSucceeded());
    EXPECT_NE(log.find("[MISSION] Objective Here of M succeeded for player 0"), std::string::npos) << log;
    Logged([&] { Mission().Update(0.1f, 0); });
    EXPECT_EQ(Mission().mState, MISSION_STATE_SUCCEEDED);
}

// The handler takes an outcome only for an objective of the named mission's blocks (the host's check
// is the two machines' test's).
TEST_F(MissionObjectives, TheHandlerTakesOutcomesOnlyForTheMissionsOwnObjectives) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition M { Duration = 36000 cMissionObjective Goals { cMissionObjectiveEvent Mine { } }\n"
             "  cMissionOnEnter Enter { cMissionAction NotAnObjective { } } }\n"
             "cMissionDefinition Other { Duration = 36000 cMissionObjective OtherGoals {\n"
             "  cMissionObjectiveEvent Theirs { } } }\n");
    const auto send = [&](int32_t kind, cMissionAction& objective) {
        cMissionTriggerBroadcastEvent event;
        if (kind == 9)
            event.SetObjective(0, &Mission(), &objective);
        else
            event.SetObjectiveKind10(0, &Mission(), &objective);
        return Logged([&] { mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__); });
    };
    send(9, Objective("Theirs"));
    EXPECT_FALSE(Objective("Theirs").IsSucceeded()) << "another mission's objective";
    EXPECT_NE(send(9, Objective<cMissionAction>("NotAnObjective")).find("names no objective of mission M"),
              std::string::npos);
    EXPECT_FALSE(Objective<cMissionAction>("NotAnObjective").mDone);
    send(10, Objective("Mine"));
    EXPECT_TRUE(Objective("Mine").HasFailed());
    EXPECT_FALSE(Objective("Mine").IsSucceeded());
}

// ---- The kinds ----

TEST_F(MissionObjectives, BeAtLocationHoldsItsCaseTable) {
    const struct tCase {
        const char* mWhat;
        float mRadius;
        COORD3 mAt;
        int32_t mLevel;
        bool mInactive;
        bool mSucceeds;
    } cases[] = {
        {"radius 0 on the very point", 0.0f, COORD3(10.0f, 0.0f, 10.0f), LEVEL_MAIN_MENU, false, false},
        {"inside", 3.0f, COORD3(12.0f, 0.0f, 10.0f), LEVEL_MAIN_MENU, false, true},
        {"on the edge", 3.0f, COORD3(13.0f, 0.0f, 10.0f), LEVEL_MAIN_MENU, false, false},
        {"above it counts in three dimensions", 3.0f, COORD3(10.0f, 4.0f, 10.0f), LEVEL_MAIN_MENU, false, false},
        {"another level", 3.0f, COORD3(10.0f, 0.0f, 10.0f), LEVEL_CROWN_POINT, false, false},
        {"an inactive player", 3.0f, COORD3(10.0f, 0.0f, 10.0f), LEVEL_MAIN_MENU, true, false},
    };
    for (const tCase& c : cases) {
        Start("cMissionObjectiveBeAtLocation Here { MissionWaypoint = \"MAIN_MENU,10,0,10\" RadiusFromWaypoint = " +
              std::to_string(c.mRadius) + " }");
        SetLevel(c.mLevel);
        Player(0).SetPosition(c.mAt);
        Player(0).SetInactive(c.mInactive);
        EXPECT_EQ(Objective("Here").CheckSucceeded(&Mission()), c.mSucceeds) << c.mWhat;
        Player(0).SetInactive(false);
        SetLevel(LEVEL_MAIN_MENU);
    }
}

// Prestige points, time passing and zombies in a sphere.
TEST_F(MissionObjectives, PointsTimeAndZombieCountsHoldTheirCaseTables) {
    cPlayerDataTracker& tracker = *cGameData::Instance()->GetTracker();
    Start("cMissionObjectivePP Points { PP_ToGet = 500 }");
    tracker.mPrestigePoints = 499;
    EXPECT_FALSE(Objective("Points").CheckSucceeded(&Mission()));
    tracker.mPrestigePoints = 500;
    EXPECT_TRUE(Objective("Points").CheckSucceeded(&Mission()));

    const struct tTime {
        const char* mProperties;
        float mDuration;
    } times[] = {
        {"", 36000.0f},  // none: the definition's Duration at the first test
        {"LoiterTimeSecsRealTime = 10", 120.0f},
        {"LoiterTimeSecsRealTime = 10 LoiterTimeSecsGameTime = 30", 30.0f},
        {"LoiterTimeMinsRealTime = 1 LoiterTimeSecsGameTime = 30", 720.0f},
        {"LoiterTimeSecsRealTime = 10 LoiterTimeMinsRealTime = 1 LoiterTimeMinsGameTime = 2", 120.0f},
        {"LoiterTimeMinsGameTime = 2 LoiterTimeMinsRealTime = 0", 120.0f},
    };
    for (const tTime& t : times) {
        Start(std::string("cMissionObjectiveOnTime Later { ") + t.mProperties + " }");
        auto& later = Objective<cMissionObjectiveOnTime>("Later");
        Mission().mStartTime = 1000;
        cTimeManager& clock = *mWorld.Scene().GetAIManager()->GetTimeManager();
        clock.SetTime(1000 + static_cast<int32_t>(t.mDuration) - 1);
        EXPECT_FALSE(later.CheckSucceeded(&Mission())) << t.mProperties;
        EXPECT_FLOAT_EQ(later.mDuration, t.mDuration) << t.mProperties;
        clock.SetTime(1000 + static_cast<int32_t>(t.mDuration));
        EXPECT_TRUE(later.CheckSucceeded(&Mission())) << t.mProperties;
    }

    // No zombie stands inside: kept down to 0 succeeds at once, brought to 1 waits.
    const struct tZombies {
        const char* mProperties;
        int32_t mLevel;
        bool mSucceeds;
    } zombies[] = {
        {"ZombiesToHave = 0", LEVEL_MAIN_MENU, true},
        {"ZombiesToHave = 0", LEVEL_CROWN_POINT, false},
        {"ZombiesToHave = 1 BringThem = \"true\"", LEVEL_MAIN_MENU, false},
        {"ZombiesToHave = 0 BringThem = \"true\"", LEVEL_MAIN_MENU, true},
    };
    for (const tZombies& z : zombies) {
        Start(std::string("cMissionObjectiveKillZombies Clear { MissionWaypoint = \"MAIN_MENU,5,0,5\" Radius = 4 ") +
              z.mProperties + " cMissionAction ClearStep { } }");
        SetLevel(z.mLevel);
        bool succeeded = false;
        const std::vector<std::string> ran =
            Executed(Logged([&] { succeeded = Objective("Clear").CheckSucceeded(&Mission()); }));
        EXPECT_EQ(succeeded, z.mSucceeds) << z.mProperties;
        EXPECT_EQ(ran.size(), z.mSucceeds ? 1u : 0u) << "its children run as it succeeds";
        SetLevel(LEVEL_MAIN_MENU);
    }
}

// The survivors: a life kept from the first update and lost at the death; a join, with or without the
// rescue record; a death suppressed program-wide fails no join.
TEST_F(MissionObjectives, SurvivorLivesAndNPCJoinFollowTheirSurvivor) {
    Start("cMissionObjectiveSurvivorLives Kept { Name = \"srv_a\" }\n"
          "cMissionObjectiveSurvivorLives Doomed { Name = \"srv_a\" KillSurvivor = \"true\" }\n"
          "cMissionObjectiveNPCJoin Joins { NPCName = \"srv_a\" }\n"
          "cMissionObjectiveNPCJoin Rescued { NPCName = \"srv_b\" ANDRESCUED = \"true\" }\n"
          "cMissionObjectiveEvent Open { EventString = \"Never\" }");
    auto& kept = Objective("Kept");
    auto& doomed = Objective("Doomed");
    auto& joins = Objective("Joins");
    auto& rescued = Objective("Rescued");
    EXPECT_TRUE(kept.CheckSucceeded(&Mission()));
    EXPECT_FALSE(doomed.CheckSucceeded(&Mission()));
    EXPECT_FALSE(joins.CheckSucceeded(&Mission()));
    Mission().OnNPCJoined(HashName("srv_b"));
    EXPECT_FALSE(joins.CheckSucceeded(&Mission())) << "another survivor";
    Mission().OnNPCJoined(HashName("srv_a"));
    EXPECT_TRUE(joins.CheckSucceeded(&Mission()));
    EXPECT_FALSE(rescued.CheckSucceeded(&Mission())) << "joined is not rescued";
    // The survivor's persistent record, built from its notebook definition, says it was rescued.
    const tAssetClass survivorClass[] = {{"cSurvivorItem", &CreateAssetObject<cSurvivorItem>}};
    cItemManager characters{survivorClass, 1};
    cSurvivorItem* survivor = AsItem<cSurvivorItem>(characters.Create("srv_b", "cSurvivorItem"));
    ASSERT_NE(survivor, nullptr);
    survivor->mShowUpInNoteBook = true;
    survivor->mDisplayName = 1;
    cSafeHouseManager* safeHouse = mWorld.Scene().GetAIManager()->GetSafeHouseManager();
    safeHouse->BuildRecords(&characters);
    ASSERT_TRUE(safeHouse->SetSurvivorState(HashName("srv_b"), cMissionObjectiveNPCJoin::RECORD_RESCUED));
    EXPECT_TRUE(rescued.CheckSucceeded(&Mission()));

    cMissionObjectiveNPCJoin::sSurvivorDeathSuppressed = true;
    Mission().OnNPCDied(HashName("srv_a"));
    cMissionObjectiveNPCJoin::sSurvivorDeathSuppressed = false;
    EXPECT_FALSE(joins.CheckFailed(&Mission())) << "suppressed";
    EXPECT_TRUE(kept.CheckFailed(&Mission()));
    EXPECT_TRUE(doomed.CheckSucceeded(&Mission()));
    EXPECT_FALSE(doomed.CheckFailed(&Mission()));
    Mission().OnNPCDied(HashName("srv_a"));
    EXPECT_TRUE(joins.CheckFailed(&Mission()));
    // A life kept and then lost: reported succeeded first, then failed; the mission fails as one
    // objective is still open (with all succeeded it would succeed, failures notwithstanding).
    Update();
    EXPECT_TRUE(kept.IsSucceeded());
    EXPECT_TRUE(kept.HasFailed());
    Update();
    EXPECT_EQ(Mission().mState, MISSION_STATE_FAILED);
}

// Another mission's state, as the four flags ask; the case-flow switch never fails.
TEST_F(MissionObjectives, MissionStatusHoldsItsCaseTable) {
    const struct tCase {
        const char* mFlags;
        int32_t mWatchedState;
        bool mSucceeds, mFails;
    } cases[] = {
        {"Started = \"true\"", MISSION_STATE_INACTIVE, false, false},
        {"Started = \"true\"", MISSION_STATE_ACTIVE, true, false},
        {"Started = \"true\"", MISSION_STATE_FAILED, false, true},
        {"Success = \"true\"", MISSION_STATE_SUCCEEDED, true, false},
        {"Failed = \"true\"", MISSION_STATE_FAILED, true, true},
        {"Failed = \"true\"", MISSION_STATE_SUCCEEDED, false, true},
        {"Failed = \"true\" DontFailOnCaseFlowFailure = \"true\"", MISSION_STATE_SUCCEEDED, false, false},
        {"Started = \"true\" DontFailOnCaseFlowFailure = \"true\"", MISSION_STATE_FAILED, false, false},
    };
    for (const tCase& c : cases) {
        const std::string text = std::string("cMissionDefinition M { Duration = 36000 cMissionObjective Goals {\n"
                                             "  cMissionObjectiveMissionStatus Watch { MissionName = \"W\" ") +
                                 c.mFlags + " } } }\ncMissionDefinition W { Duration = 36000 }\n";
        LoadInto(mWorld.Scene(), text.c_str());
        Mission("W").mState = c.mWatchedState;
        EXPECT_EQ(Objective("Watch").CheckSucceeded(&Mission()), c.mSucceeds) << c.mFlags << " " << c.mWatchedState;
        EXPECT_EQ(Objective("Watch").CheckFailed(&Mission()), c.mFails) << c.mFlags << " " << c.mWatchedState;
    }
    LoadInto(mWorld.Scene(),
             "cMissionDefinition M { Duration = 36000 cMissionObjective Goals {\n"
             "  cMissionObjectiveMissionStatus Watch { MissionName = \"Nobody\" Started = \"true\" } } }\n");
    EXPECT_FALSE(Objective("Watch").CheckSucceeded(&Mission())) << "a name that names no mission";
}

// The named event: taken once on the host, succeeded through the handler, and then no longer offered,
// so a second copy reaches the next objective and then the event trigger. The prerequisite block's
// Event objectives see only the prerequisite-only offer.
TEST_F(MissionObjectives, EventObjectivesTakeTheirEventOnceAndPassTheNextCopyOn) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition M { Duration = 36000 cMissionObjective Goals {\n"
             "  cMissionObjectiveEvent First { EventString = \"Ring\" cMissionAction FirstStep { } }\n"
             "  cMissionObjectiveEvent Second { EventString = \"Ring\" cMissionAction SecondStep { } } }\n"
             "  cMissionPrereq Needs { cMissionObjectiveEvent Early { EventString = \"Ring\" } }\n"
             "  cMissionOnEvent Heard { EventString = \"Ring\" cMissionAction HeardStep { } } }\n");
    cMission& mission = Mission();
    const auto offer = [&](bool prerequisiteOnly) {
        bool taken = false;
        std::vector<std::string> ran =
            Executed(Logged([&] { taken = mission.OfferEvent(HashName("Ring"), 0, prerequisiteOnly); }));
        if (!taken) ran.push_back("(not taken)");
        return ran;
    };
    EXPECT_EQ(offer(true), (std::vector<std::string>{})) << "the prerequisite's objective takes it";
    EXPECT_TRUE(Objective("Early").IsSucceeded());
    EXPECT_FALSE(Objective("First").IsSucceeded());
    EXPECT_EQ(offer(true), (std::vector<std::string>{"(not taken)"})) << "and no trigger hears a prerequisite offer";
    EXPECT_EQ(offer(false), (std::vector<std::string>{"FirstStep"}));
    EXPECT_EQ(Objective("First").mPlayer, 0);
    EXPECT_EQ(offer(false), (std::vector<std::string>{"SecondStep"}));
    EXPECT_EQ(offer(false), (std::vector<std::string>{"HeardStep", "(not taken)"}));
}

// The battle's end as the battle manager names it; the guide position of a running battle in its
// level; the stop ends the battle except the two kept ones.
TEST_F(MissionObjectives, KillBossFollowsItsBattle) {
    cBattleManager& battles = *mWorld.Scene().GetAIManager()->GetBattleManager();
    cNamedBattle boss(&mWorld.Scene(), "battle_boss"), kept(&mWorld.Scene(), "battle_kept");
    battles.mBattles[4] = &boss;
    battles.mBattles[cMissionObjectiveKillBoss::KEEP_BATTLE_B] = &kept;
    Start("cMissionObjectiveKillBoss Boss { BOSS_NAME = \"battle_boss\" MissionWaypoint = \"CROWN_POINT,1,2,3\"\n"
          "  cMissionAction BossStep { } }\n"
          "cMissionObjectiveKillBoss Kept { BOSS_NAME = \"battle_kept\" }");
    auto& objective = Objective<cMissionObjectiveKillBoss>("Boss");
    COORD3 at;
    int32_t level = 0;
    objective.GetWaypoint(at, level);
    EXPECT_EQ(level, LEVEL_CROWN_POINT);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    boss.mState = cBattleInterface::STATE_RUNNING;
    boss.mLevelId = LEVEL_MAIN_MENU;
    objective.GetWaypoint(at, level);
    EXPECT_EQ(level, LEVEL_MAIN_MENU) << "the running battle's level";
    EXPECT_FLOAT_EQ(at.y, 0.0f);

    std::vector<std::string> ran = Executed(Logged([&] { Mission().OnBattleEnded("battle_other", true, 1); }));
    EXPECT_TRUE(ran.empty());
    ran = Executed(Logged([&] { Mission().OnBattleEnded("battle_boss", true, 1); }));
    EXPECT_EQ(ran, (std::vector<std::string>{"BossStep"}));
    EXPECT_TRUE(objective.CheckSucceeded(&Mission()));
    EXPECT_FALSE(objective.CheckFailed(&Mission()));
    EXPECT_EQ(objective.mPlayer, 1);
    Mission().OnBattleEnded("battle_kept", false, 0);
    EXPECT_TRUE(Objective("Kept").CheckFailed(&Mission()));

    kept.mState = cBattleInterface::STATE_RUNNING;
    Mission().Stop();
    EXPECT_EQ(boss.mState, cBattleInterface::STATE_ENDED);
    EXPECT_EQ(kept.mState, cBattleInterface::STATE_RUNNING) << "the kept battle runs on";
    battles.mBattles[4] = battles.mBattles[cMissionObjectiveKillBoss::KEEP_BATTLE_B] = nullptr;
}

// Give: by possession alone without an NPC to give to; the Quellix by its key item without a prop.
// Bring: waiting for an event never looks at the place; else a held prop of the item within the
// radius. Destroyed: the item, its instance name and the trophy's spawn name.
TEST_F(MissionObjectives, ItemObjectivesHoldTheirCaseTables) {
    Start("cMissionObjectiveGiveItemToNPC Own { ITEM_NAME = \"Crate\" cMissionAction OwnStep { } }\n"
          "cMissionObjectiveGiveItemToNPC Quellix { ITEM_NAME = \"Quellix\" NPCName = \"srv_q\" }\n"
          "cMissionObjectiveBringItem Waits { Item = \"Crate\" EventToWaitFor = \"Delivered\" Radius = 100\n"
          "  MissionWaypoint = \"MAIN_MENU,0,0,0\" }\n"
          "cMissionObjectiveBringItem Carry { Item = \"Crate\" Radius = 2 MissionWaypoint = \"MAIN_MENU,10,0,10\" }\n"
          "cMissionObjectiveItemDestroyed Smashed { Item = \"Crate\" InstaceName = \"CrateA\" }\n"
          "cMissionObjectiveItemDestroyed Trophy { Item = \"ComedyTrophy\" InstaceName = \"TrophySpawn\" }");
    cMission& mission = Mission();
    EXPECT_FALSE(Objective("Own").CheckSucceeded(&mission));
    EXPECT_FALSE(Objective("Quellix").CheckSucceeded(&mission)) << "an NPC to give to: possession is not enough";
    mission.OnItemGiven(&Player(0), nullptr, nullptr, cMissionObjectiveGiveItemToNPC::QUELLIX_KEY_ITEM);
    EXPECT_FALSE(Objective("Quellix").CheckSucceeded(&mission)) << "no such NPC";

    // The held crate, first away from the destination.
    cDynamicProp* crate = mWorld.MakeProp("CrateA");
    ASSERT_NE(crate, nullptr);
    crate->mItemDefHash = HashName("Crate");
    ASSERT_TRUE(mWorld.Scene().GetAIManager()->GetInventoryManager()->GetRecord(0)->InsertItemAtIndex(0, crate));
    std::vector<std::string> ran;
    bool owned = false;
    ran = Executed(Logged([&] { owned = Objective("Own").CheckSucceeded(&mission); }));
    EXPECT_TRUE(owned) << "possession alone, without any giving";
    EXPECT_EQ(ran, (std::vector<std::string>{"OwnStep"}));
    crate->mTransform->mPosition = COORD3(20.0f, 0.0f, 10.0f);
    Player(0).GetStatusInfo().SetHeldObjectByBone(crate, crate->mAttachBone);
    EXPECT_FALSE(Objective("Carry").CheckSucceeded(&mission));
    crate->mTransform->mPosition = COORD3(11.0f, 0.0f, 10.0f);
    EXPECT_TRUE(Objective("Carry").CheckSucceeded(&mission));
    EXPECT_FALSE(Objective("Waits").CheckSucceeded(&mission)) << "the event mode never looks at the place";
    EXPECT_TRUE(mission.OfferEvent(HashName("Delivered"), 1, false));
    EXPECT_TRUE(Objective("Waits").CheckSucceeded(&mission));
    EXPECT_EQ(Objective("Waits").mPlayer, 1);

    cDynamicProp* other = mWorld.MakeProp("CrateB");
    other->mItemDefHash = HashName("Crate");
    mission.OnItemDestroyed(other);
    EXPECT_FALSE(Objective("Smashed").CheckSucceeded(&mission)) << "another instance";
    mission.OnItemDestroyed(crate);
    EXPECT_TRUE(Objective("Smashed").CheckSucceeded(&mission));
    cDynamicProp* trophy = mWorld.MakeProp("SomeTrophy");
    trophy->mItemDefHash = HashName("ComedyTrophy");
    mission.OnItemDestroyed(trophy);
    EXPECT_TRUE(Objective("Trophy").CheckSucceeded(&mission)) << "the trophy answers to its spawn's name";
}

// The bring-item guide position: the item's waypoint until carried or the event came, then the
// destination; without an item waypoint, the item's prop where it lies, found again after it moved slots.
TEST_F(MissionObjectives, TheGuidePositionsFollowTheItemAndSkipSucceededAndHiddenObjectives) {
    Start("cMissionObjectiveBeAtLocation Hidden { MissionWaypoint = \"MAIN_MENU,1,0,1\" HideFromFE = \"true\" }\n"
          "cMissionObjectiveBringItem Marked { Item = \"Crate\" EventToWaitFor = \"Done\"\n"
          "  ItemWaypoint = \"CROWN_POINT,7,0,7\" MissionWaypoint = \"MAIN_MENU,2,0,2\" }\n"
          "cMissionObjectiveBringItem Loose { Item = \"Barrel\" MissionWaypoint = \"MAIN_MENU,3,0,3\" }");
    COORD3 at;
    int32_t level = 0;
    // The follower's first open objective is the block's, hidden or not.
    EXPECT_EQ(Mission().FirstOpenObjective(), &Objective("Hidden"));
    Mission().GetObjectivePosition(0, at, level);
    EXPECT_EQ(level, LEVEL_CROWN_POINT) << "the hidden one gives no position";
    EXPECT_FLOAT_EQ(at.x, 7.0f);
    Mission().OfferEvent(HashName("Done"), 0, false);
    Mission().GetObjectivePosition(0, at, level);
    EXPECT_FLOAT_EQ(at.x, 2.0f) << "the destination once the event came";
    Objective("Marked").SetSucceeded();
    Objective("Hidden").SetSucceeded();
    EXPECT_EQ(Mission().FirstOpenObjective(), &Objective("Loose"));
    Mission().GetObjectivePosition(0, at, level);
    EXPECT_EQ(level, MISSION_AREA_NONE) << "the barrel is nowhere yet";
    cDynamicProp* barrel = mWorld.MakeProp("BarrelA");
    barrel->mItemDefHash = HashName("Barrel");
    barrel->mTransform->mPosition = COORD3(9.0f, 0.0f, 4.0f);
    barrel->mTransform->mFlag2 |= cDynamicProp::FLAG2_IN_WORLD;
    Mission().GetObjectivePosition(0, at, level);
    EXPECT_EQ(level, LEVEL_MAIN_MENU);
    EXPECT_FLOAT_EQ(at.x, 9.0f);
    EXPECT_EQ(Objective<cMissionObjectiveBringItem>("Loose").mCachedSlot, barrel->GetSlot());
    Mission().GetObjectivePosition(1, at, level);
    EXPECT_EQ(level, MISSION_AREA_NONE) << "no second open, shown objective";
}

// The flags come back from a save in the base's order, then the kind's; a reset keeps them.
TEST_F(MissionObjectives, TheFlagsComeBackFromASaveAndAResetKeepsThem) {
    Start("cMissionObjectiveKillBoss Boss { BOSS_NAME = \"b\" }\n"
          "cMissionObjectiveItemDestroyed Smashed { Item = \"Crate\" }");
    auto& boss = Objective<cMissionObjectiveKillBoss>("Boss");
    boss.SetSucceeded();
    boss.SetFailed();
    boss.mWon = true;
    Objective<cMissionObjectiveItemDestroyed>("Smashed").mDestroyed = true;
    boss.Reset();
    EXPECT_TRUE(boss.IsSucceeded());
    cMemoryStream stream;
    uint32_t cursor = 0;
    ASSERT_TRUE(Objective<cMissionAction>("Goals").Serialise(&stream, &cursor, 0));
    // The block's done byte; Boss: done, failed, succeeded, hidden, won, lost; Smashed: four and one.
    // The block is an objective too: its own three bytes close the record.
    EXPECT_EQ(stream.mBytes, (std::vector<uint8_t>{0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    Start("cMissionObjectiveKillBoss Boss { BOSS_NAME = \"b\" }\n"
          "cMissionObjectiveItemDestroyed Smashed { Item = \"Crate\" }");
    stream.mReading = true;
    cursor = 0;
    ASSERT_TRUE(Objective<cMissionAction>("Goals").Serialise(&stream, &cursor, cMission::SERIALISE_APPLY));
    EXPECT_TRUE(Objective("Boss").IsSucceeded());
    EXPECT_TRUE(Objective("Boss").HasFailed());
    EXPECT_TRUE(Objective<cMissionObjectiveKillBoss>("Boss").mWon);
    EXPECT_TRUE(Objective<cMissionObjectiveItemDestroyed>("Smashed").mDestroyed);
}

// ---- Two machines ----

// The host tests and reports; the client never does, and both machines end with equal flags.
TEST(MissionObjectivesTwoMachines, BothScenesKeepEqualObjectiveFlags) {
    cFactoryScope factory;
    gametest::cTwoSceneSession session;
    const char* text =
        "cMissionDefinition Shared { MissionType = 8 Duration = 36000 cMissionObjective Goals {\n"
        "  cMissionObjectiveBeAtLocation There { MissionWaypoint = \"MAIN_MENU,10,0,10\" RadiusFromWaypoint = 3 }\n"
        "  cMissionObjectiveEvent Signal { EventString = \"Go\" } } }\n";
    const auto missions = [&session](int32_t machine) {
        return session.Scene(machine).GetAIManager()->GetMissionManager();
    };
    const auto objective = [&session](int32_t machine, const char* name) {
        return cMissionObjective::Of(cMissionAction::AsAction(
            session.Scene(machine).GetMissionObjectManager()->FindByName(name, nullptr)));
    };
    missiontest::LoadOnBothMachines(session, text);
    const auto frames = [&session](int32_t count) { return missiontest::RunBothMachines(session, count); };
    const auto expectEqual = [&](const char* when) {
        for (const char* name : {"There", "Signal"}) {
            EXPECT_EQ(objective(0, name)->IsSucceeded(), objective(1, name)->IsSucceeded()) << name << " " << when;
            EXPECT_EQ(objective(0, name)->HasFailed(), objective(1, name)->HasFailed()) << name << " " << when;
        }
    };
    std::string log = frames(6);
    ASSERT_TRUE(missions(1)->GetActiveList().Contains(missions(1)->FindMission("Shared"))) << log;
    // The client's own player stands on the point: the client does not report, the host does not see
    // it there.
    session.As(1, [&] { session.Scene(1).GetPlayer(1)->SetPosition(COORD3(10.0f, 0.0f, 10.0f)); });
    log = frames(3);
    EXPECT_FALSE(objective(1, "There")->IsSucceeded()) << log;
    expectEqual("a client's player on the point");
    // A client's outcome is dropped on both machines.
    testing::internal::CaptureStdout();
    cMissionTriggerBroadcastEvent forged;
    session.As(1, [&] { forged.SetObjective(1, missions(1)->FindMission("Shared"), objective(1, "Signal")); });
    session.Send(1, forged);
    session.Pump();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(objective(0, "Signal")->IsSucceeded());
    EXPECT_FALSE(objective(1, "Signal")->IsSucceeded());
    // The event on the client is not taken there; on the host it is, and both machines apply it.
    session.As(1, [&] { missions(1)->SendEventToMissions(HashName("Go"), nullptr); });
    EXPECT_FALSE(objective(1, "Signal")->IsSucceeded());
    session.As(0, [&] { missions(0)->SendEventToMissions(HashName("Go"), nullptr); });
    frames(2);
    EXPECT_TRUE(objective(1, "Signal")->IsSucceeded()) << log;
    expectEqual("the event on the host");
    // The host's player reaches the point (and the host's scene holds the client's copy there too).
    session.As(0, [&] { session.Scene(0).GetPlayer(0)->SetPosition(COORD3(10.0f, 0.0f, 10.0f)); });
    log = frames(3);
    EXPECT_TRUE(objective(0, "There")->IsSucceeded()) << log;
    expectEqual("the host's player on the point");
    log = frames(6);
    EXPECT_EQ(missions(0)->FindMission("Shared")->mState, MISSION_STATE_SUCCEEDED) << log;
    EXPECT_EQ(missions(1)->FindMission("Shared")->mState, MISSION_STATE_SUCCEEDED) << log;
}

}  // namespace
