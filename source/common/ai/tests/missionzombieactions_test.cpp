// The zombie actions on fixture worlds: type names, spawns and their targets, crates, the factory on one
// machine and on two, removal, the spawn percentage and the mission's tuning.
#include "source/common/ai/missionmanager/missionzombieactions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::LoadInto;

bool gProbeOverlaps = false;
bool ProbeAnswer(const COORD3&) { return gProbeOverlaps; }
bool gCameraSees = false;
bool CameraAnswer(const COORD3&, float) { return gCameraSees; }

// The in-use zombies of a manager, in index order.
struct tMade {
    int32_t mIndex;
    int32_t mPool;
    int32_t mBodyType;
    COORD3 mPosition;
};
std::vector<tMade> InUse(const cZombieManager& zombies) {
    std::vector<tMade> made;
    for (int32_t i = 0; i < zombies.GetZombieCapacity(); ++i) {
        const cZombieInfo* zombie = zombies.GetZombieInfo(i);
        if (zombie != nullptr && zombie->IsInUse())
            made.push_back({i, zombies.GetPoolOfZombie(i), zombie->mBodyType, zombie->GetPosition()});
    }
    return made;
}

// The fixture's ground for the spawn finder: flat at y = 0 everywhere, nothing standing on it.
bool FlatGroundDownRay(const COORD3& from, const COORD3& to, float* fraction) {
    if (from.y < 0.0f || to.y > 0.0f) return false;
    *fraction = from.y / (from.y - to.y);
    return true;
}
bool NothingOverlaps(const COORD3&, const COORD3&) { return false; }
bool FlatGroundRay(const COORD3& from, const COORD3& to) { return from.y >= 0.0f && to.y <= 0.0f; }

int32_t CountOf(const std::string& text, const std::string& what) {
    int32_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class MissionZombieActions : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::PrepareZombiePools(Zombies()));
        Zombies().GetSpawnPlacer().SetWorld({FlatGroundDownRay, {NothingOverlaps, FlatGroundRay}});
        SetZombieSpawnProbe(&ProbeAnswer);
        cMissionSpawnZombieCrate::SetCameraSphereTest(&CameraAnswer);
        gProbeOverlaps = gCameraSees = false;
    }
    void TearDown() override {
        SetZombieSpawnProbe(nullptr);
        cMissionSpawnZombieCrate::SetCameraSphereTest(nullptr);
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        mWorld.Scene().GetLayoutObjectManager()->DeleteAll();
        Zombies().UnloadLevel();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }
    cScene& Scene() { return mWorld.Scene(); }
    template <typename T>
    T* Find(const char* name) {
        cAssetFactoryObject* object = Scene().GetMissionObjectManager()->FindByName(name, nullptr);
        return object != nullptr && object->GetType() == T::TYPE ? static_cast<T*>(object) : nullptr;
    }
    // Runs the start trigger of the mission, for player 0; what it logged.
    std::string Start(const char* mission) {
        testing::internal::CaptureStdout();
        Missions().FindMission(mission)->RunTriggers(0, HashName("cMissionOnEnter"));
        return testing::internal::GetCapturedStdout();
    }
    void ParseLayout(const char* text) {
        const char* cursor = text;
        testing::internal::CaptureStdout();
        const bool parsed = Scene().GetLayoutObjectManager()->ParseFile(text, &cursor, nullptr, 0, "layout.txt");
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(parsed);
    }

    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
};

// Names are matched exactly: a capitalised name is none and keeps type 0, like an unknown one.
TEST_F(MissionZombieActions, ZombieTypeNamesBecomeTypesAndOthersKeepTypeZero) {
    LoadInto(Scene(), R"(
cMissionDefinition Names { cMissionOnEnter NamesStart {
  cMissionSpawnZombie Fat { ZombieType = "zombie_fat" }
  cMissionSpawnZombie Capital { ZombieType = "ZOMBIE_SKINNY" }
  cMissionSpawnZombie Skinny { ZombieType = "zombie_skinny" }
  cMissionSpawnZombie Merc { ZombieType = "mercenary" }
  cMissionSpawnZombie Cop { ZombieType = "pro_zombie_cop" }
  cMissionSpawnZombie Unknown { ZombieType = "no_such_zombie" }
  cMissionZombieFactory Factory { Type0 = "zombie_cop" Type1 = "Zombie_Cop" Type7 = "looter" }
  cMissionZombieFactory Plain { }
} })");
    const struct {
        const char* mName;
        int32_t mType;
    } cases[] = {{"Fat", 0}, {"Capital", 0}, {"Skinny", 2}, {"Merc", 23}, {"Cop", 31}, {"Unknown", 0}};
    for (const auto& c : cases) {
        const cMissionSpawnZombie* spawn = Find<cMissionSpawnZombie>(c.mName);
        ASSERT_NE(spawn, nullptr) << c.mName;
        EXPECT_EQ(spawn->mZombieType, c.mType) << c.mName;
    }
    const cMissionZombieFactory* factory = Find<cMissionZombieFactory>("Factory");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->mTypes[0], 9);
    EXPECT_EQ(factory->mTypes[1], 0);
    EXPECT_EQ(factory->mTypes[7], 22);
    // The kind names are shared while a block is read: the next factory starts from none.
    EXPECT_EQ(Find<cMissionZombieFactory>("Plain")->mTypes[7], 0);
}

// A start trigger's spawns make their zombies from pool 0 where the point is free, with the creation
// flags of their switches (a survivor to zombify that does not exist leaves the ordinary spawn); a
// taken point or a type outside the table makes none. The level start makes them first, and counts them.
TEST_F(MissionZombieActions, SpawnsMakeTheirZombiesWhereThePointIsFree) {
    LoadInto(Scene(), R"(
cMissionDefinition Spawns { cMissionOnEnter SpawnsStart {
  cMissionSpawnZombie Two { SpawnPoint = "4,0,4" ZombieType = "zombie_skinny" NumberOfZombies = 2 GasZombie = "true" QueenInfected = "true" }
  cMissionSpawnZombie One { SpawnPoint = "8,0,4" ZombieType = "zombie_fat" SpawnDeadZombie = "true" SpawnCorpseMunchers = "true"
    SpawnZombifiedSurvivor = "true" SurvivorToZombify = "NoSuchSurvivor" }
} })");
    EXPECT_EQ(Find<cMissionSpawnZombie>("Two")->GetCreationFlags(), 2u | 4u);
    EXPECT_EQ(Find<cMissionSpawnZombie>("One")->GetCreationFlags(), 8u | 1024u);
    // The level start makes them before the mission starts; the start then raises nothing for them.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Missions().RunStartZombieSpawns(&Scene()), 3);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_NE(line.find("[AI] Level zombies: 3 alive after 3 creations from 2 mission spawns"), std::string::npos)
        << line;
    EXPECT_EQ(Start("Spawns").find("[EXECUTE]"), std::string::npos);
    std::vector<tMade> made = InUse(Zombies());
    ASSERT_EQ(made.size(), 3u);
    int32_t skinny = 0;
    for (const tMade& m : made) {
        EXPECT_EQ(m.mPool, 0);
        if (m.mBodyType == 2) ++skinny;
    }
    EXPECT_EQ(skinny, 2);
    // A later start performs them.
    Start("Spawns");
    EXPECT_EQ(InUse(Zombies()).size(), 6u);

    gProbeOverlaps = true;
    Start("Spawns");
    EXPECT_EQ(InUse(Zombies()).size(), 6u) << "the points are taken";
    gProbeOverlaps = false;
    for (int32_t outside : {-1, 32, 40}) {
        Find<cMissionSpawnZombie>("One")->mZombieType = outside;
        Find<cMissionSpawnZombie>("Two")->mZombieType = outside;
        Start("Spawns");
        EXPECT_EQ(InUse(Zombies()).size(), 6u) << outside;
    }
}

// The level start makes only the open start spawns of missions still waiting to start: a mission that
// ran, succeeded or failed made its zombies when it started, and an ignored or done spawn, or an
// ignored start trigger, makes none here as at a start.
TEST_F(MissionZombieActions, TheLevelStartMakesOnlyTheOpenSpawnsOfWaitingMissions) {
    LoadInto(Scene(), R"(
cMissionDefinition Waiting { cMissionOnEnter WaitingStart {
  cMissionSpawnZombie Open { SpawnPoint = "4,0,4" }
  cMissionSpawnZombie Ignored { SpawnPoint = "5,0,4" IgnoreAction = "true" }
  cMissionSpawnZombie Spent { SpawnPoint = "6,0,4" }
  cMissionSpawnZombie Offline { SpawnPoint = "7,0,4" SkipInCoop = "true" }
} }
cMissionDefinition Hidden { cMissionOnEnter HiddenStart { IgnoreAction = "true" cMissionSpawnZombie Behind { SpawnPoint = "8,0,4" } } }
cMissionDefinition Running { cMissionOnEnter RunningStart { cMissionSpawnZombie Ran { SpawnPoint = "9,0,4" } } }
cMissionDefinition Won { cMissionOnEnter WonStart { cMissionSpawnZombie Wins { SpawnPoint = "10,0,4" } } }
cMissionDefinition Lost { cMissionOnEnter LostStart { cMissionSpawnZombie Loses { SpawnPoint = "11,0,4" } } })");
    Find<cMissionSpawnZombie>("Spent")->mDone = true;
    const struct {
        const char* mMission;
        int32_t mState;
    } ended[] = {{"Running", cMission::STATE_RUNNING},
                 {"Won", cMission::STATE_SUCCEEDED},
                 {"Lost", cMission::STATE_FAILED}};
    for (const auto& e : ended) Missions().FindMission(e.mMission)->mState = e.mState;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Missions().RunStartZombieSpawns(&Scene()), 2) << "Open, and Offline while not connected";
    testing::internal::GetCapturedStdout();
    std::vector<tMade> made = InUse(Zombies());
    EXPECT_EQ(made.size(), 2u);
    for (const char* name : {"Open", "Offline"}) EXPECT_TRUE(Find<cMissionSpawnZombie>(name)->mMadeAtLevelStart);
    for (const char* name : {"Ignored", "Spent", "Behind", "Ran", "Wins", "Loses"})
        EXPECT_FALSE(Find<cMissionSpawnZombie>(name)->mMadeAtLevelStart) << name;
}

// The level start stocks the warehouses of the waiting missions' start factories too, once: the start
// then raises nothing for them, and a later start stocks again. A mission that needs another level
// cannot start here, so neither its spawns nor its factories make zombies at the level start.
TEST_F(MissionZombieActions, TheLevelStartStocksStartFactoriesAndLeavesMissionsOfOtherLevels) {
    ParseLayout(R"(cZombieWarehouse Yard { cLineSegment YardFloor { } })");
    LoadInto(Scene(), R"(
cMissionDefinition Here { cMissionOnEnter HereStart {
  cMissionZombieFactory Stocker { ZombieWarehouseName = "Yard" Type0 = "zombie_skinny" Amount0 = 4 }
} }
cMissionDefinition Elsewhere { LevelRequiredToStartName = "FOOD_BARN" cMissionOnEnter ElsewhereStart {
  cMissionSpawnZombie Away { SpawnPoint = "4,0,4" }
  cMissionZombieFactory AwayStock { ZombieWarehouseName = "Yard" Type0 = "zombie_fat" Amount0 = 2 }
} })");
    ASSERT_NE(Missions().GetCurrentLevelId(), LEVEL_FOOD_BARN);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Missions().RunStartZombieSpawns(&Scene()), 4);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_NE(line.find("[AI] Level zombies: 4 alive after 4 creations from 1 mission spawns"), std::string::npos)
        << line;
    for (const tMade& m : InUse(Zombies())) EXPECT_EQ(m.mBodyType, 2) << "made by Elsewhere";
    EXPECT_TRUE(Find<cMissionZombieFactory>("Stocker")->mMadeAtLevelStart);
    EXPECT_FALSE(Find<cMissionZombieFactory>("AwayStock")->mMadeAtLevelStart);
    EXPECT_FALSE(Find<cMissionSpawnZombie>("Away")->mMadeAtLevelStart);
    Start("Here");
    EXPECT_EQ(InUse(Zombies()).size(), 4u) << "the start stocks nothing the level start stocked";
    Start("Here");
    EXPECT_EQ(InUse(Zombies()).size(), 8u);
}

// Zombies sent after a survivor become the events manager's forced targets; once its 64 records are
// taken the next pair is refused, logged once, and the zombie is still made.
TEST_F(MissionZombieActions, ASpawnsTargetsGoToTheForcedTargetsUntilTheyAreFull) {
    cZombieEventsManager* events = GetZombieEventsManager(&Scene());
    ASSERT_NE(events, nullptr);
    LoadInto(Scene(), R"(
cMissionDefinition Hunt { cMissionOnEnter HuntStart {
  cMissionSpawnZombie Hunters { SpawnPoint = "4,0,4" NumberOfZombies = 3 SurvivorToTargetName = "srv" }
} })");
    Start("Hunt");
    ASSERT_EQ(InUse(Zombies()).size(), 3u);
    ASSERT_EQ(events->GetForcedTargetCount(), 3);
    EXPECT_EQ(events->GetForcedTarget(0)->mActorReference, HashName("srv"));
    // A targeting zombie without the aggressive behaviour item takes health 100.
    EXPECT_FLOAT_EQ(events->GetForcedTarget(0)->mZombie->mHealth, 100.0f);
    while (events->GetForcedTargetCount() < cZombieEventsManager::MAX_FORCED_TARGETS - 1)
        ASSERT_TRUE(events->AddForcedTarget(events->GetForcedTarget(0)->mZombie, HashName("other")));
    const std::string log = Start("Hunt");
    EXPECT_EQ(InUse(Zombies()).size(), 6u) << "every zombie is made";
    EXPECT_EQ(events->GetForcedTargetCount(), cZombieEventsManager::MAX_FORCED_TARGETS);
    EXPECT_EQ(events->GetForcedTarget(63)->mActorReference, HashName("srv"));
    EXPECT_EQ(CountOf(log, "every forced-target record is taken"), 1) << log;
}

// The crate spawns on the frame its timer reaches the interval, on the host, while no player is near
// and the zombies are few, never where the camera sees, and each attempt draws a type the manager has.
TEST_F(MissionZombieActions, ACrateSpawnsOnlyWhenNobodyIsNearOrLooking) {
    ParseLayout(R"(cLineSegment CrateYard { })");
    LoadInto(Scene(), R"(
cMissionDefinition Crates { cMissionOnEnter CratesStart {
  cMissionSpawnZombieCrate Crate { ShapeName = "CrateYard" DisableIfVardoIsCloserThan = 5 StartWhenZombiesDropBelow = 3 TimeBetweenSpawns = 2 ZombiesPerSpawnTime = 2 }
  cMissionSpawnZombieCrate Lost { ShapeName = "NoSuchShape" TimeBetweenSpawns = 0 ZombiesPerSpawnTime = 5 }
} })");
    if (cGameActor* player = Scene().GetPlayer(0)) player->SetPosition(COORD3(50.0f, 0.0f, 50.0f));
    Start("Crates");
    auto* crate = Find<cMissionSpawnZombieCrate>("Crate");
    ASSERT_NE(crate->mShape, nullptr);
    EXPECT_EQ(Find<cMissionSpawnZombieCrate>("Lost")->mShape, nullptr);
    EXPECT_EQ(Missions().GetPendingActionCount(), 0) << "counted by the next update";
    Missions().UpdatePendingActions(1.0f);
    EXPECT_EQ(Missions().GetPendingActionCount(), 2) << "both stay pending";
    EXPECT_TRUE(InUse(Zombies()).empty()) << "the timer is short of 2 s; the lost crate never spawns";
    gCameraSees = true;
    Missions().UpdatePendingActions(1.0f);
    EXPECT_TRUE(InUse(Zombies()).empty()) << "the camera sees every point";
    EXPECT_EQ(crate->mTimer, 0.0f) << "the timer restarts whatever follows";
    gCameraSees = false;
    Missions().UpdatePendingActions(2.0f);
    std::vector<tMade> made = InUse(Zombies());
    ASSERT_EQ(made.size(), 2u);
    for (const tMade& m : made)
        EXPECT_TRUE(m.mBodyType >= 0 && m.mBodyType < cMissionSpawnZombieCrate::NUM_CRATE_TYPES) << m.mBodyType;
    Missions().UpdatePendingActions(2.0f);
    EXPECT_EQ(InUse(Zombies()).size(), 4u) << "two are fewer than three";
    Missions().UpdatePendingActions(2.0f);
    EXPECT_EQ(InUse(Zombies()).size(), 4u) << "four are not below three";
    // Raised again while pending, a crate keeps its one entry, so its timer runs at the frame's pace.
    Start("Crates");
    Missions().UpdatePendingActions(1.0f);
    EXPECT_EQ(Missions().GetPendingActionCount(), 2);
    EXPECT_FLOAT_EQ(crate->mTimer, 1.0f);
    // Nothing loaded: every attempt is skipped; a count of none makes no attempt.
    crate->mStartWhenZombiesDropBelow = 1000;
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) Zombies().SetBodyTypeLoaded(set, false);
    EXPECT_EQ(crate->SpawnRound(&Scene()), 0);
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) Zombies().SetBodyTypeLoaded(set, true);
    crate->mZombiesPerSpawnTime = 0;
    EXPECT_EQ(crate->SpawnRound(&Scene()), 0);
    crate->mZombiesPerSpawnTime = -4;
    EXPECT_EQ(crate->SpawnRound(&Scene()), 0);
    // A player within reach of the shape's centre stops the round.
    crate->mZombiesPerSpawnTime = 1;
    if (cGameActor* player = Scene().GetPlayer(0)) {
        player->SetPosition(COORD3(1.0f, 0.0f, 1.0f));
        Missions().UpdatePendingActions(2.0f);
        EXPECT_EQ(InUse(Zombies()).size(), 4u) << "a player is near";
    }
    // The prop command takes the crates away.
    Missions().RemovePendingActionsOfType(cMissionSpawnZombieCrate::TYPE);
    Missions().UpdatePendingActions(0.0f);
    EXPECT_EQ(Missions().GetPendingActionCount(), 0);
}

// A crate's zombie gets creation flag 2 unless the draw of 0 to 99 exceeds the missions' spawn
// percentage: below every draw none gets it, at 99 and above all do.
TEST_F(MissionZombieActions, ACratesZombiesTakeFlagTwoUnlessTheDrawExceedsTheSpawnPercentage) {
    ParseLayout(R"(cLineSegment CrateYard { })");
    LoadInto(Scene(), R"(
cMissionDefinition Crates { cMissionOnEnter CratesStart {
  cMissionSpawnZombieCrate Crate { ShapeName = "CrateYard" ZombiesPerSpawnTime = 6 } } })");
    Start("Crates");
    auto* crate = Find<cMissionSpawnZombieCrate>("Crate");
    ASSERT_NE(crate->mShape, nullptr);
    static std::vector<uint32_t>* gFlags = nullptr;
    std::vector<uint32_t> flags;
    gFlags = &flags;
    mWorld.Broadcasts().SetSendObserver([](cScene*, const cBroadcastEvent& event) {
        if (event.mBroadcastType == cCreateZombieBroadcastEvent::TYPE)
            gFlags->push_back(static_cast<const cCreateZombieBroadcastEvent&>(event).mFlags &
                              cMissionSpawnZombieCrate::FLAG_GAS);
    });
    const struct {
        int32_t mPercentage;
        uint32_t mFlag;
    } cases[] = {{-1, 0u}, {99, cMissionSpawnZombieCrate::FLAG_GAS}, {250, cMissionSpawnZombieCrate::FLAG_GAS}};
    for (const auto& c : cases) {
        Zombies().ClearMissionSpawnPercentage();
        Zombies().AddMissionSpawnPercentage(c.mPercentage);
        flags.clear();
        EXPECT_EQ(crate->SpawnRound(&Scene()), 6) << c.mPercentage;
        ASSERT_EQ(flags.size(), 6u) << c.mPercentage;
        for (uint32_t flag : flags) EXPECT_EQ(flag, c.mFlag) << c.mPercentage;
        Zombies().DestroyZombiesInRadius(COORD3(0.0f, 0.0f, 0.0f), 1.0e6f, true);
        Zombies().ProcessDestroyRequests();
    }
    mWorld.Broadcasts().SetSendObserver(nullptr);
    Missions().RemovePendingActionsOfType(cMissionSpawnZombieCrate::TYPE);
}

// The factory stocks the named warehouse from pool 0 only when it asks for fewer zombies than the pool
// has free, and logs its start and end; a missing warehouse is logged.
TEST_F(MissionZombieActions, TheFactoryStocksItsWarehouseWhenThePoolHasRoom) {
    ParseLayout(R"(cZombieWarehouse Yard { cLineSegment YardFloor { } })");
    LoadInto(Scene(), R"(
cMissionDefinition Stock { cMissionOnEnter StockStart {
  cMissionZombieFactory Factory { ZombieWarehouseName = "Yard" Type0 = "zombie_cop" Amount0 = 3 Type1 = "zombie_fat" Amount1 = 2 PercentQueen = 50 }
} }
cMissionDefinition Nowhere { cMissionOnEnter NowhereStart {
  cMissionZombieFactory Missing { ZombieWarehouseName = "NoSuchYard" Amount0 = 1 }
} })");
    auto* factory = Find<cMissionZombieFactory>("Factory");
    EXPECT_FLOAT_EQ(factory->mClumpDiameter, std::sqrt(50.0f * 0.03183099f)) << "queens widen the clump";
    std::string log = Start("Stock");
    std::vector<tMade> made = InUse(Zombies());
    ASSERT_EQ(made.size(), 5u) << log;
    int32_t cops = 0;
    for (const tMade& m : made) {
        EXPECT_EQ(m.mPool, 0);
        if (m.mBodyType == 9) ++cops;
    }
    EXPECT_EQ(cops, 3);
    EXPECT_NE(log.find("START: cMissionZombieFactory::CreateZombiesCallback() ai seed = "), std::string::npos) << log;
    EXPECT_NE(log.find("(Created 5 zombies)"), std::string::npos) << log;
    // Exactly as many as the pool has free: none.
    factory->mAmounts[0] = Zombies().GetPoolFreeCount(0) - factory->mAmounts[1];
    log = Start("Stock");
    EXPECT_EQ(InUse(Zombies()).size(), 5u);
    EXPECT_NE(log.find("(Created 0 zombies)"), std::string::npos) << log;
    log = Start("Nowhere");
    EXPECT_NE(log.find("Failed to find warehouse "), std::string::npos) << log;
}

// Removal takes the living zombies within the radius; the enemies only when asked, the dead never.
TEST_F(MissionZombieActions, RemovalTakesTheLivingZombiesWithinItsRadius) {
    LoadInto(Scene(), R"(
cMissionDefinition Clear { cMissionOnEnter ClearStart {
  cMissionSpawnZombie Near { SpawnPoint = "1,0,0" NumberOfZombies = 2 }
  cMissionSpawnZombie Merc { SpawnPoint = "0,0,1" ZombieType = "mercenary" }
  cMissionSpawnZombie Far { SpawnPoint = "30,0,0" }
} }
cMissionDefinition Sweep { cMissionOnEnter SweepStart { cMissionZombieRemoval Remove { Location = "0,0,0" Radius = 5 } } }
cMissionDefinition Purge { cMissionOnEnter PurgeStart { cMissionZombieRemoval Remove2 { Location = "0,0,0" Radius = 5 DestroyWorldEnemies = "true" } } })");
    Start("Clear");
    std::vector<tMade> made = InUse(Zombies());
    ASSERT_EQ(made.size(), 4u);
    cZombieInfo* dead = nullptr;
    for (const tMade& m : made)
        if (m.mBodyType == 0 && dead == nullptr && m.mPosition.Length() < 5.0f)
            dead = Zombies().GetZombieInfo(m.mIndex);
    ASSERT_NE(dead, nullptr);
    dead->SetHealth(0.0f);
    // Which zombies a removal asks to destroy, by index.
    const auto requested = [this](int32_t index) {
        for (int32_t n = 0; n < Zombies().GetDestroyRequestCount(); ++n)
            if (Zombies().GetDestroyRequest(n)->mIndex == index) return true;
        return false;
    };
    const auto expectRemoved = [&](bool enemies, const char* what) {
        for (const tMade& m : made) {
            const cZombieInfo* zombie = Zombies().GetZombieInfo(m.mIndex);
            const bool enemy = m.mBodyType == 23;
            const bool expected = m.mPosition.Length() < 5.0f && zombie != dead && (enemies || !enemy);
            EXPECT_EQ(requested(m.mIndex), expected) << what << " " << m.mIndex << " type " << m.mBodyType;
        }
    };
    Start("Sweep");
    expectRemoved(false, "the living near zombies; the dead and the enemy stay");
    Start("Purge");
    expectRemoved(true, "the enemy too");
}

// Each spawn adjustment adds its rate, truncated, once: 12.7 and 7.9 make 19.
TEST_F(MissionZombieActions, SpawnAdjustmentsAddTheirTruncatedRatesOnce) {
    LoadInto(Scene(), R"(
cMissionDefinition Rates { cMissionOnEnter RatesStart {
  cMissionAdjustZombieSpawn First { ZombieType = "zombie_fat" Rate = 12.7 }
  cMissionAdjustZombieSpawn Second { Rate = 7.9 }
} })");
    EXPECT_EQ(Zombies().GetMissionSpawnPercentage(), 0);
    Start("Rates");
    EXPECT_EQ(Zombies().GetMissionSpawnPercentage(), 19);
    EXPECT_TRUE(Find<cMissionAdjustZombieSpawn>("First")->mDone);
    Start("Rates");
    EXPECT_EQ(Zombies().GetMissionSpawnPercentage(), 19) << "done actions do not run again";
    Find<cMissionAdjustZombieSpawn>("First")->Reset();
    Start("Rates");
    EXPECT_EQ(Zombies().GetMissionSpawnPercentage(), 31);
    Zombies().LoadLevel();
    EXPECT_EQ(Zombies().GetMissionSpawnPercentage(), 0) << "a level starts from none";
    // A rate that is no number adds nothing; one beyond any percentage adds its bound.
    const struct {
        float mRate;
        int32_t mAdded;
    } rates[] = {{NAN, 0},
                 {INFINITY, 0},
                 {-INFINITY, 0},
                 {1.0e20f, static_cast<int32_t>(cMissionAdjustZombieSpawn::MAX_RATE)},
                 {-1.0e20f, -static_cast<int32_t>(cMissionAdjustZombieSpawn::MAX_RATE)},
                 {-3.5f, -3}};
    for (const auto& r : rates) {
        Zombies().ClearMissionSpawnPercentage();
        cMissionAdjustZombieSpawn adjust;
        adjust.mRate = r.mRate;
        adjust.Execute(&Scene(), cMissionActionExecuteBroadcastEvent());
        EXPECT_EQ(Zombies().GetMissionSpawnPercentage(), r.mAdded) << r.mRate;
    }
}

// The tuning clamps what it reads; performing it points the zombie manager at it, so the updating
// number, the wandering share and the survivors' cap read its values; its removal gives the level's
// back and resets every registered survivor's cap to 15.
TEST_F(MissionZombieActions, TheMissionsTuningStandsInForTheLevelsUntilRemoved) {
    LoadInto(Scene(), R"(
cMissionDefinition Tune { cMissionOnEnter TuneStart {
  cMissionAdjustZombieTuning Tuning { WanderingZombies = 1.5 MaxAttractorsForSurvivor = 4 MaxNumUpdatingZombies = 70
    NumberOfAllowableZombiesChasingYouZone0 = 12 NumberOfAllowableZombiesChasingYouZone1 = -3 NumberOfAllowableZombiesChasingYouZone3 = 7 }
} }
cMissionDefinition Untune { cMissionOnEnter UntuneStart { cMissionAdjustZombieTuning Removal { RemoveMissionAdjustedTuning = "true" } } }
cMissionDefinition Low { cMissionOnEnter LowStart { cMissionAdjustZombieTuning Negative { WanderingZombies = -0.5 } } })");
    const auto* tuning = Find<cMissionAdjustZombieTuning>("Tuning");
    EXPECT_FLOAT_EQ(tuning->mWanderingZombies, 1.0f);
    EXPECT_FLOAT_EQ(Find<cMissionAdjustZombieTuning>("Negative")->mWanderingZombies, 0.0f);
    const int32_t chasing[] = {10, 0, 1, 7};
    const float zones[] = {10.0f, 25.0f, 45.0f, 60.0f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tuning->mAllowableChasingZombies[i], chasing[i]) << i;
        EXPECT_FLOAT_EQ(tuning->mZoneRadii[i], zones[i]) << i;
    }
    // Radii that are no number read as none; the others are held to 0..60.
    cMissionAdjustZombieTuning radii;
    const float read[] = {NAN, -5.0f, 1.0e9f, 30.0f};
    const float held[] = {0.0f, 0.0f, 60.0f, 30.0f};
    for (int32_t i = 0; i < 4; ++i) radii.mZoneRadii[i] = read[i];
    EXPECT_TRUE(radii.ParseSpecialProperty());
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(radii.mZoneRadii[i], held[i]) << read[i];
    cZombieAttractionList* attractors = GetZombieAttractionList(&Scene());
    ASSERT_NE(attractors, nullptr);
    const int32_t levelCap = attractors->GetSurvivorMaximum();
    cZombieManager::tSelectionInputs inputs;
    Zombies().GatherSelectionInputs(inputs);
    EXPECT_EQ(inputs.mMissionMaxUpdating, -1);

    Start("Tune");
    EXPECT_EQ(Zombies().GetMissionTuning(), tuning);
    Zombies().GatherSelectionInputs(inputs);
    EXPECT_EQ(inputs.mMissionMaxUpdating, 70);
    EXPECT_FLOAT_EQ(Zombies().GetWanderingZombies(), 1.0f);
    EXPECT_EQ(attractors->GetSurvivorMaximum(), 4);
    // A survivor registered now takes the mission's cap.
    missiontest::cSurvivor character("srv");
    tSpawnNPCRequest request;
    request.mCharacter = &character;
    request.mRequestedSlot = 0;
    cNPCActor* survivor = Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(survivor, nullptr);
    attractors->RemoveObject(survivor);
    ASSERT_TRUE(
        attractors->Add(survivor, cZombieAttractionList::SURVIVOR_RADIUS_SQ, attractors->GetSurvivorMaximum(), 0));
    EXPECT_EQ(attractors->Find(survivor)->mMaximum, 4);

    Start("Untune");
    EXPECT_EQ(Zombies().GetMissionTuning(), nullptr);
    Zombies().GatherSelectionInputs(inputs);
    EXPECT_EQ(inputs.mMissionMaxUpdating, -1);
    EXPECT_EQ(attractors->GetSurvivorMaximum(), levelCap);
    EXPECT_EQ(attractors->Find(survivor)->mMaximum, 15);
    attractors->RemoveObject(survivor);

    // Mission data that goes takes the pointer with it.
    Start("Tune");
    Missions().ClearMissions();
    EXPECT_EQ(Zombies().GetMissionTuning(), nullptr);
}

// In a connected game both machines perform the factory from seeds 0 and 0 and create the same zombies,
// each in its own array.
TEST(MissionZombieFactorySession, BothMachinesCreateTheSameFactoryZombies) {
    cFactoryScope factory;
    gametest::cTwoSceneSession session;
    const char* layout =
        R"(cZombieWarehouse Yard { cLineSegment YardFloor { } cPolygonSmall Corner { NumVertex = 3 Vertex0 = "5,0,5" Vertex1 = "9,0,5" Vertex2 = "5,0,9" } })";
    for (int32_t machine : {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT}) {
        session.As(machine, [&] {
            ASSERT_TRUE(testsupport::PrepareZombiePools(*session.Scene(machine).GetZombieManager()));
            const char* cursor = layout;
            ASSERT_TRUE(
                session.Scene(machine).GetLayoutObjectManager()->ParseFile(layout, &cursor, nullptr, 0, "layout.txt"));
        });
    }
    missiontest::LoadOnBothMachines(session, R"(
cMissionDefinition Stock { cMissionOnEnter StockStart {
  cMissionZombieFactory Factory { ZombieWarehouseName = "Yard" Type0 = "zombie_cop" Amount0 = 6 Type1 = "zombie_bride" Amount1 = 5 PercentClump = 50 ClumpSize = 2 ClumpDiameter = 1 }
} })");
    SetZombieSpawnProbe(nullptr);
    testing::internal::CaptureStdout();
    session.As(gametest::cTwoSceneSession::HOST, [&] {
        SeedRand(0, 1234);
        session.Scene(0).GetAIManager()->GetMissionManager()->FindMission("Stock")->RunTriggers(
            0, HashName("cMissionOnEnter"));
    });
    session.As(gametest::cTwoSceneSession::CLIENT, [&] {
        SeedRand(0, 98765);
        session.Pump();
    });
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOf(log, "START: cMissionZombieFactory::CreateZombiesCallback() ai seed = 0, zombie seed = 0"), 2)
        << log;
    const std::vector<tMade> host = InUse(*session.Scene(0).GetZombieManager());
    const std::vector<tMade> client = InUse(*session.Scene(1).GetZombieManager());
    ASSERT_EQ(host.size(), 11u) << log;
    ASSERT_EQ(client.size(), host.size()) << log;
    for (size_t n = 0; n < host.size(); ++n) {
        EXPECT_EQ(client[n].mIndex, host[n].mIndex) << n;
        EXPECT_EQ(client[n].mBodyType, host[n].mBodyType) << n;
        EXPECT_FLOAT_EQ(client[n].mPosition.x, host[n].mPosition.x) << n;
        EXPECT_FLOAT_EQ(client[n].mPosition.z, host[n].mPosition.z) << n;
    }
    for (int32_t machine : {0, 1}) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetMissionManager()->ClearMissions();
            session.Scene(machine).GetMissionObjectManager()->DeleteAll();
            session.Scene(machine).GetLayoutObjectManager()->DeleteAll();
            session.Scene(machine).GetZombieManager()->UnloadLevel();
        });
    }
    gMissionActionExecutionLevel = 0;
}

}  // namespace
