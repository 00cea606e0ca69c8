// A battle's file in its own frame: the origin and the players' starts, every position turned into
// the world once, the searches over the loaded lists, and the world enemies spawned on the host and
// handed to a co-op client.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battlepharmacy.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr float HALF_TURN = 1.5707964f;  // a quarter turn, as the origin node's heading

void ExpectNear(const COORD3& got, const COORD3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    const char* cursor = text.c_str();
    return factory.ParseFile(text.c_str(), &cursor, nullptr, 0, "battle.txt");
}

// The battle's file parsed into the scene's battle asset manager and loaded by a battle of no table
// row: a file that is not there leaves the parsed objects to spawn.
class BattleDataTest : public testing::Test {
protected:
    void TearDown() override { mBattle.UnloadBattleData(); }
    cBattleAssetManager& Assets() { return *mWorld.Scene().GetBattleAssetManager(); }
    void Load(const std::string& text) {
        ASSERT_TRUE(Parse(Assets(), text));
        mBattle.LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle.mDataLoaded);
    }
    template <typename tEntry>
    tEntry* Entry(int32_t list, int32_t i) {
        return static_cast<tEntry*>(Assets().GetList(list).mObjects[i]);
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    cBattleInterface mBattle{tBattleRecord{&mWorld.Scene(), "Data", 7, 42}};
};

// A file in a frame turned a quarter and moved to (10, 0, 20): five starts (the fifth overwrites the
// fourth), every node, second point and cached position, the three points and the extra point of a
// path each turned once, the zone's corners, the volume and the waypoint.
TEST_F(BattleDataTest, AFileInATurnedFrameLandsInWorldCoordinatesOnce) {
    Load(R"(
        cBossNode Origin { Boss = "boss_postman" Type = 8 Location = "10,0,20" Rotation = "0,1.5707964,0" }
        cBossNode S0 { Type = 9 Location = "1,0,0" }
        cBossNode S1 { Type = 9 Location = "2,0,0" }
        cBossNode S2 { Type = 9 Location = "3,0,0" }
        cBossNode S3 { Type = 9 Location = "4,0,0" }
        cBossNode S4 { Type = 9 Location = "0,0,5" Rotation = "0,0.5,0" }
        cBossNode Perch { Type = 2 Location = "0,3,1" TargetLocation = "1,0,1" Rotation = "0,0.25,0" }
        cPatrolPath Round { Boss = "boss_postman" NumPoints = 3 Point0 = "1,0,0" Point1 = "0,0,1" Point2 = "1,0,1" ActivatePoint = "2,0,0" }
        cMarkedZone Pen { Boss = "boss_postman" Point0 = "0,0,0" Point1 = "1,0,0" Point2 = "1,0,1" Point3 = "0,0,1" }
        cTriggerVolume Exit { Location = "0,0,2" }
        cWaypoint Door { Location = "3,0,3" }
    )");
    const COORD3 origin(10.0f, 0.0f, 20.0f);
    ExpectNear(mBattle.mOrigin, origin, "origin");
    EXPECT_FLOAT_EQ(mBattle.mHeading, HALF_TURN);
    // A quarter turn takes local x to world -z and local z to world x.
    struct tStart {
        int32_t mSlot;
        COORD3 mWorld;
        float mHeading;
    } starts[] = {{0, {10.0f, 0.0f, 19.0f}, HALF_TURN},
                  {1, {10.0f, 0.0f, 18.0f}, HALF_TURN},
                  {2, {10.0f, 0.0f, 17.0f}, HALF_TURN},
                  {3, {15.0f, 0.0f, 20.0f}, HALF_TURN + 0.5f}};
    for (const tStart& start : starts) {
        ExpectNear(mBattle.mPlayerStartPos[start.mSlot], start.mWorld, "start");
        EXPECT_NEAR(mBattle.mPlayerStartHeading[start.mSlot], start.mHeading, 1e-5f) << start.mSlot;
    }
    const cLevelBossNode* perch = Entry<cLevelBossNode>(cBattleAssetManager::SPAWNED_BOSS_NODES, 6);
    ExpectNear(perch->mObject->mLocation, {11.0f, 3.0f, 20.0f}, "node");
    ExpectNear(perch->mPosition, {11.0f, 3.0f, 20.0f}, "cached");
    ExpectNear(perch->mObject->mTargetLocation, {11.0f, 0.0f, 19.0f}, "second point");
    EXPECT_NEAR(perch->mObject->mRotation.y, 0.25f + HALF_TURN, 1e-5f);
    const cPatrolPath* path = Entry<cLevelPatrolPath>(cBattleAssetManager::SPAWNED_PATROL_PATHS, 0)->mObject;
    ExpectNear(path->mPoints[0], {10.0f, 0.0f, 19.0f}, "path 0");
    ExpectNear(path->mPoints[1], {11.0f, 0.0f, 20.0f}, "path 1");
    ExpectNear(path->mPoints[2], {11.0f, 0.0f, 19.0f}, "path 2");
    ExpectNear(path->mActivatePoint, {10.0f, 0.0f, 18.0f}, "the extra point, turned once for the three");
    const cMarkedZone* zone = Entry<cLevelMarkedZone>(cBattleAssetManager::SPAWNED_MARKED_ZONES, 0)->mObject;
    ExpectNear(zone->mPoints[1], {10.0f, 0.0f, 19.0f}, "corner");
    ExpectNear(zone->mPoints[3], {11.0f, 0.0f, 20.0f}, "corner");
    ExpectNear(Entry<cTriggerVolumeProp>(cBattleAssetManager::SPAWNED_TRIGGER_VOLUMES, 0)->mPosition,
               {12.0f, 0.0f, 20.0f}, "volume");
    const cLevelWaypoint* door = Entry<cLevelWaypoint>(cBattleAssetManager::SPAWNED_WAYPOINTS, 0);
    ExpectNear(door->mPosition, {13.0f, 0.0f, 17.0f}, "waypoint");
    ExpectNear(door->mWaypoint->mLocation, {13.0f, 0.0f, 17.0f}, "waypoint");
    ASSERT_NE(mBattle.mAreaPhantom, nullptr) << "the area's phantom comes with the data";
    mBattle.UnloadBattleData();
    EXPECT_EQ(mBattle.mAreaPhantom, nullptr);
    // Mission-started, the lists stay loaded: taken up again they are not turned a second time, and
    // the frame comes back.
    mBattle.Reset();
    mBattle.LoadBattleData("data/datafile/battles/absent.txt");
    ExpectNear(perch->mObject->mLocation, {11.0f, 3.0f, 20.0f}, "node, once");
    ExpectNear(mBattle.mOrigin, origin, "origin again");
    EXPECT_FLOAT_EQ(mBattle.mHeading, HALF_TURN);
    ExpectNear(mBattle.mPlayerStartPos[0], {10.0f, 0.0f, 19.0f}, "start, once");
}

// Two starts: the third and fourth are copies of the first. No origin: local is world. No start: the
// starts keep what the battle preset.
TEST_F(BattleDataTest, FewStartsAreCopiedAndAMissingOriginLeavesLocalAsWorld) {
    mBattle.mPlayerStartPos[0] = COORD3(7.0f, 0.0f, 7.0f);
    Load(R"(
        cBossNode S0 { Boss = "boss_postman" Type = 9 Location = "1,0,2" }
        cBossNode S1 { Type = 9 Location = "3,0,4" }
    )");
    ExpectNear(mBattle.mPlayerStartPos[1], {3.0f, 0.0f, 4.0f}, "second");
    ExpectNear(mBattle.mPlayerStartPos[2], {1.0f, 0.0f, 2.0f}, "copy");
    ExpectNear(mBattle.mPlayerStartPos[3], {1.0f, 0.0f, 2.0f}, "copy");
    mBattle.UnloadBattleData();
    Assets().Unload();
    cBattleInterface preset(&mWorld.Scene());
    preset.mPlayerStartPos[0] = COORD3(7.0f, 0.0f, 7.0f);
    ASSERT_TRUE(Parse(Assets(), R"(cBossNode N { Boss = "boss_postman" Type = 2 Location = "1,0,2" })"));
    preset.LoadBattleData("data/datafile/battles/absent.txt");
    ExpectNear(preset.mPlayerStartPos[0], {7.0f, 0.0f, 7.0f}, "preset start");
    preset.UnloadBattleData();
}

// Back and forth through the frame is the same point, whatever the heading.
TEST_F(BattleDataTest, WorldToLocalUndoesLocalToWorld) {
    const COORD3 point(3.5f, -2.0f, 11.25f);
    for (float heading : {0.0f, 0.3f, HALF_TURN, 3.1415927f, -2.2f, 7.0f}) {
        mBattle.mOrigin = COORD3(-4.0f, 1.0f, 9.0f);
        mBattle.mHeading = heading;
        ExpectNear(mBattle.WorldToLocal(mBattle.LocalToWorld(point)), point, "round trip");
    }
}

// The positions display: each object's world line, then its line in the battle's frame (through
// WorldToLocal, the heading less the frame's); a boss slot without an actor writes nothing.
TEST_F(BattleDataTest, ThePositionsDisplayWritesEachObjectInWorldAndInTheBattlesFrame) {
    mBattle.mOrigin = COORD3(10.0f, 0.0f, 20.0f);
    mBattle.mHeading = HALF_TURN;
    cGameActor* player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    player->SetPosition(COORD3(10.0f, 1.0f, 19.0f));
    player->SetHeading(2.0f);
    gametest::cTestActor boss(mWorld);
    boss.SetPosition(COORD3(11.0f, 0.0f, 21.0f));
    mBattle.mBosses[0] = {true, tActorHandle::Of(&boss), 3};
    char lines[8][96];
    const int32_t count = mBattle.FormatPositionLines(lines, 8);
    std::string text;
    for (int32_t i = 0; i < count; ++i) text += std::string(lines[i]) + "\n";
    EXPECT_NE(text.find("PLAYER POS (global) 10.00, 1.00, 19.00, 2.0000\n"
                        "PLAYER POS (battle) 1.00, 1.00, 0.00, 0.4292\n"), std::string::npos) << text;
    EXPECT_NE(text.find("BOSS 0 (global) 11.00, 0.00, 21.00, 0.0000\n"
                        "BOSS 0 (battle) -1.00, 0.00, 1.00, -1.5708\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("BOSS 1"), std::string::npos) << text;
    EXPECT_EQ(mBattle.FormatPositionLines(lines, 1), 0) << "no room for a pair";
}

// The searches: kind key and type in list order, up to max; max 0 writes nothing; the band keeps both
// of its ends; paths by key; zones by key, and by key and type.
TEST_F(BattleDataTest, TheSearchesMatchTheirKeysInListOrder) {
    Load(R"(
        cBossNode A { Boss = "boss_postman" Type = 4 Location = "1,0,0" }
        cBossNode B { Boss = "boss_grell" Type = 4 Location = "2,0,0" }
        cBossNode C { Boss = "boss_postman" Type = 4 Location = "3,0,0" }
        cBossNode D { Boss = "boss_postman" Type = 5 Location = "4,0,0" }
        cBossNode E { Boss = "boss_postman" Type = 4 Location = "5,0,0" }
        cPatrolPath P { Boss = "boss_postman" NumPoints = 1 Point0 = "0,0,0" }
        cPatrolPath Q { Boss = "boss_grell" NumPoints = 1 Point0 = "0,0,0" }
        cMarkedZone Z { Boss = "boss_postman" Type = 1 }
        cMarkedZone Y { Boss = "boss_postman" Type = 2 }
    )");
    const int32_t postman = FindBossKind("boss_postman");
    cLevelBossNode* nodes[4];
    cLevelBossNode* const untouched = reinterpret_cast<cLevelBossNode*>(&mBattle);
    nodes[0] = untouched;
    EXPECT_EQ(mBattle.FindNodes(postman, 4, nodes, 0), 0);
    EXPECT_EQ(nodes[0], untouched) << "max 0 writes nothing";
    struct tCase {
        int32_t mMax;
        float mMin, mMaxDistance;
        bool mBand;
        int32_t mCount;
        const char* mNames;
    } cases[] = {{4, 0, 0, false, 3, "ACE"}, {2, 0, 0, false, 2, "AC"}, {4, 3.0f, 5.0f, true, 2, "CE"},
                 {4, 1.0f, 3.0f, true, 2, "AC"}, {4, 3.5f, 4.5f, true, 0, ""}};
    for (const tCase& c : cases) {
        const int32_t count = c.mBand ? mBattle.FindNodesInBand(postman, 4, nodes, c.mMax, COORD3(), c.mMin, c.mMaxDistance)
                                      : mBattle.FindNodes(postman, 4, nodes, c.mMax);
        std::string names;
        for (int32_t i = 0; i < count; ++i) names += nodes[i]->mObject->GetName();
        EXPECT_EQ(count, c.mCount) << c.mNames;
        EXPECT_EQ(names, c.mNames);
    }
    cLevelPatrolPath* paths[2];
    EXPECT_EQ(mBattle.FindPatrolPaths(postman, paths, 2), 1);
    EXPECT_STREQ(paths[0]->mObject->GetName(), "P");
    cLevelMarkedZone* zones[2];
    EXPECT_EQ(mBattle.FindZones(postman, zones, 2), 2);
    EXPECT_EQ(mBattle.FindZonesOfType(postman, 2, zones, 2), 1);
    EXPECT_STREQ(zones[0]->mObject->GetName(), "Y");
}

// Sub-types 0 to 4 choose types 22, 23, 26, 25 and 24; any other 255.
TEST(BattleWorldEnemyTypes, SubTypesChooseTheirZombieTypes) {
    const int32_t types[][2] = {{0, 22}, {1, 23}, {2, 26}, {3, 25}, {4, 24}, {7, 255}, {-1, 255}};
    for (const auto& type : types) EXPECT_EQ(cBattleInterface::WorldEnemyZombieType(type[0]), type[1]) << type[0];
}

// Offline the host spawns the first twelve world-enemy nodes' zombies in order; a failed creation
// takes no entry; the outcome is won once every one is down, at once without any, never before ready.
TEST_F(BattleDataTest, OfflineTheWorldEnemiesSpawnPackedAndDecideTheOutcome) {
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    zombies.SetBodyTypeLoaded(23, false);
    std::string text = R"(cBossNode W0 { Boss = "boss_postman" Type = 5 SubID = 0 Location = "1,0,1" })";
    for (int32_t i = 1; i < 14; ++i)
        text += " cBossNode W" + std::to_string(i) + " { Type = 5 SubID = " + std::to_string(i % 5) + " }";
    Load(text);
    mBattle.SpawnWorldEnemies();
    // Fourteen nodes: the first twelve are tried, and the three of sub-type 1 (type 23) fail.
    EXPECT_EQ(mBattle.CountWorldEnemies(), 9);
    ASSERT_NE(mBattle.GetWorldEnemy(0), nullptr);
    EXPECT_EQ(mBattle.GetWorldEnemy(0)->mBodyType, 22);
    EXPECT_EQ(mBattle.GetWorldEnemy(1)->mBodyType, 26) << "the failed second left no gap";
    EXPECT_FALSE(mBattle.mLoadWorldEnemyCoop) << "offline nothing waits";
    EXPECT_EQ(mBattle.GetWorldEnemiesOutcome(), cBattleInterface::OUTCOME_UNDECIDED) << "not ready";
    mBattle.mReady = true;
    EXPECT_EQ(mBattle.GetWorldEnemiesOutcome(), cBattleInterface::OUTCOME_UNDECIDED);
    for (int32_t i = 0; i < 9; ++i) mBattle.GetWorldEnemy(i)->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
    EXPECT_EQ(mBattle.GetWorldEnemiesOutcome(), cBattleInterface::OUTCOME_WON);
    for (tZombieHandle& enemy : mBattle.mWorldEnemies) enemy.Clear();
    EXPECT_EQ(mBattle.GetWorldEnemiesOutcome(), cBattleInterface::OUTCOME_WON) << "none is won at once";
}

// Two machines over loopback: the host spawns five, the client asks with action 2, the host answers
// with action 3 and both stop waiting; with the second creation failing the client still gets four.
// A client's own request is refused on the host side of a client and an answer from a non-host user
// is dropped.
TEST(BattleWorldEnemyExchange, TheClientGetsEverySpawnedEnemyFromTheHost) {
    for (bool secondFails : {false, true}) {
        testfamily::cFamilyFixture family;
        gametest::cTwoSceneSession session;
        cBattleInterface* battles[2] = {};
        for (int32_t machine : {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT}) {
            session.As(machine, [&] {
                cScene& scene = session.Scene(machine);
                cZombieManager& zombies = *scene.GetZombieManager();
                ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
                if (secondFails) zombies.SetBodyTypeLoaded(23, false);
                ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), R"(
                    cBossNode W0 { Boss = "boss_postman" Type = 5 SubID = 0 Location = "1,0,1" }
                    cBossNode W1 { Type = 5 SubID = 1 Location = "2,0,1" }
                    cBossNode W2 { Type = 5 SubID = 2 Location = "3,0,1" }
                    cBossNode W3 { Type = 5 SubID = 3 Location = "4,0,1" }
                    cBossNode W4 { Type = 5 SubID = 4 Location = "5,0,1" }
                )"));
                battles[machine] = scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleManager::BATTLE_HOTEL);
                battles[machine]->LoadBattleData("data/datafile/battles/absent.txt");
            });
        }
        cBattleInterface& host = *battles[gametest::cTwoSceneSession::HOST];
        cBattleInterface& client = *battles[gametest::cTwoSceneSession::CLIENT];
        session.As(gametest::cTwoSceneSession::HOST, [&] { host.SpawnWorldEnemies(); });
        session.Pump();
        EXPECT_TRUE(host.mLoadWorldEnemyCoop) << "the host waits for the client's request";
        const int32_t expected = secondFails ? 4 : 5;
        EXPECT_EQ(host.CountWorldEnemies(), expected);
        session.As(gametest::cTwoSceneSession::CLIENT, [&] { client.SpawnWorldEnemies(); });
        EXPECT_TRUE(client.mLoadWorldEnemyCoop);
        EXPECT_EQ(client.CountWorldEnemies(), 0) << "a client spawns nothing itself";
        session.Pump();
        EXPECT_FALSE(host.mLoadWorldEnemyCoop);
        EXPECT_FALSE(client.mLoadWorldEnemyCoop);
        ASSERT_EQ(client.CountWorldEnemies(), expected) << secondFails;
        for (int32_t i = 0; i < expected; ++i)
            EXPECT_EQ(client.GetWorldEnemy(i)->GetZombieIndex(), host.GetWorldEnemy(i)->GetZombieIndex()) << i;
        // An answer the client sends (no host) changes nothing on the host.
        cBossBattleActionBroadcastEvent forged;
        const int32_t none[1] = {0};
        forged.SetEnemies(cBattleManager::BATTLE_HOTEL, none, 1);
        session.Send(gametest::cTwoSceneSession::CLIENT, forged);
        session.Pump();
        EXPECT_EQ(host.CountWorldEnemies(), expected);
        for (int32_t machine : {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT})
            session.As(machine, [&] { battles[machine]->UnloadBattleData(); });
    }
}

// The pharmacy's file's zone nodes of its key fill its two volume pairs by type (zones of another key
// or type are not taken), and each zone is drawn bright while the point is inside it.
TEST(BattlePharmacyZonesTest, TheZoneNodesFillTheVolumePairsAndDrawByThePlayer) {
    testfamily::cFamilyFixture family;
    gametest::cGameWorld world;
    ASSERT_TRUE(Parse(*world.Scene().GetBattleAssetManager(), R"(
        cBossNode Origin { Type = 8 Location = "0,0,0" }
        cMarkedZone AisleA { Boss = "boss_thug" Point0 = "0,0,0" CircleRadius = 2 Type = 0 Height = 3 }
        cMarkedZone AisleB { Boss = "boss_thug" Point0 = "10,0,0" Point1 = "12,0,0" Point2 = "12,0,2"
                             Point3 = "10,0,2" Type = 0 }
        cMarkedZone Back { Boss = "boss_thug" Point0 = "20,0,0" CircleRadius = 1 Type = 1 }
        cMarkedZone Other { Boss = "boss_postman" Point0 = "0,0,0" CircleRadius = 50 Type = 1 }
        cMarkedZone Stray { Boss = "boss_thug" Point0 = "0,0,0" CircleRadius = 50 Type = 2 }
    )"));
    cBattlePharmacy pharmacy(tBattleRecord{&world.Scene(), "Pharmacy", cBattlePharmacy::INDEX, 39});
    pharmacy.LoadBattleData("data/datafile/battles/absent.txt");
    ASSERT_TRUE(pharmacy.mDataLoaded);
    pharmacy.RegisterBosses();
    struct tCase {
        COORD3 mPoint;
        bool mInPair0, mInPair1;
    } cases[] = {{{1, 1, 0}, true, false}, {{11, 9, 1}, true, false}, {{20, 0, 0.5f}, false, true}, {{5, 0, 5}, false, false}};
    for (const tCase& c : cases) {
        EXPECT_EQ(pharmacy.mVolumePairs[0].Contains(c.mPoint), c.mInPair0) << c.mPoint.x;
        EXPECT_EQ(pharmacy.mVolumePairs[1].Contains(c.mPoint), c.mInPair1) << c.mPoint.x;
    }
    EXPECT_FALSE(pharmacy.mVolumePairs[1].mVolumes[1].mUsed) << "one zone of type 1";
    struct cColours : cZoneDebugDrawer {
        void DrawLine(const COORD3&, const COORD3&, uint32_t colour) override { mColours.push_back(colour); }
        void DrawText(const COORD3&, const char*, uint32_t) override {}
        std::vector<uint32_t> mColours;
    } drawer;
    EXPECT_EQ(pharmacy.DrawZones(COORD3(1, 1, 0), drawer), 3);
    ASSERT_FALSE(drawer.mColours.empty());
    EXPECT_EQ(drawer.mColours.front(), cBattlePharmacy::ZONE_INSIDE_COLOUR) << "the first aisle holds the point";
    EXPECT_EQ(drawer.mColours.back(), cBattlePharmacy::ZONE_OUTSIDE_COLOUR);
    pharmacy.UnloadBattleData();
}

}  // namespace
