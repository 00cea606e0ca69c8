// The boss battle's placements: what they spawn on the host and on a client, the events that carry
// the props and NPCs, the ground search of the standing bosses, the spawned game objects and the
// trigger volumes' shapes, and what the unload gives back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/renderlib/common/frustum.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using testfamily::cFamilyFixture;

// Items with a texture variant and a load distance; the NPC kind answers the NPC query.
template <typename tBase>
class cTestItem : public tBase {
public:
    float GetLoadDistance() const override { return 25.0f; }
    int32_t GetTextureSubType() const override { return 3; }
};

class cTestPropItem : public cTestItem<cBaseItem> {
public:
    static constexpr uint32_t TYPE = HashName("cTestPropItem");
    uint32_t GetType() const override { return TYPE; }
};

class cTestNPCItem : public cTestItem<cNPCItem> {
public:
    static constexpr uint32_t TYPE = HashName("cTestNPCItem");
    uint32_t GetType() const override { return TYPE; }
    // The placements read no skeleton.
    bool Finalise() override { return true; }
};

const tAssetClass BATTLE_TEST_ITEMS[] = {
    {"cTestPropItem", &CreateAssetObject<cTestPropItem>},
    {"cTestNPCItem", &CreateAssetObject<cTestNPCItem>},
};

struct tSent {
    int32_t mType;
    std::string mName;
    COORD3 mPosition;
    int32_t mValue;  // the NPC's spawn kind, or the prop's flags
    int32_t mInstanceId;
    int32_t mTextureSubType;
    float mLoadDistance;
    int32_t mPropState;
    int32_t mCategory;
};

std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}

void RecordSent(cScene* scene, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cSpawnNPCBroadcastEvent::TYPE) {
        const auto& spawn = static_cast<const cSpawnNPCBroadcastEvent&>(event);
        // An NPC's record keeps its slot where a prop's keeps its instance id.
        Sent().push_back(
            {spawn.TYPE, spawn.mName, spawn.mPosition, spawn.mDefaultBehaviour, spawn.mIndexToUse, 0, 0.0f, 0, 0});
    } else if (event.mBroadcastType == cPropCreationRequestBroadcastEvent::TYPE) {
        // What every machine makes the prop from: the request rebuilt from its bytes.
        uint8_t bytes[512] = {};
        cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
        const_cast<cBroadcastEvent&>(event).WriteHeader(scene, writer);
        ASSERT_FALSE(writer.HasOverrun());
        tBroadcastMessage envelope;
        envelope.Init(event.mBroadcastType, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        envelope.SetLength(writer.GetPosition());
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        cBroadcastEvent* rebuilt = RebuildBroadcastEvent(scene, envelope, bytes, writer.GetPosition(), storage,
                                                         sizeof(storage));
        ASSERT_NE(rebuilt, nullptr);
        const auto& prop = static_cast<const cPropCreationRequestBroadcastEvent&>(*rebuilt);
        const uint32_t propFlags = prop.mParams.mFlags & (cBattleAssetManager::PROP_FLAG_NOT_INTERACTABLE | cBattleAssetManager::PROP_FLAG_DISPENSER);
        Sent().push_back({prop.TYPE, prop.mParams.mName.GetText(), prop.mParams.mPosition,
                          static_cast<int32_t>(propFlags), prop.mParams.mInstanceId, prop.mSubType,
                          prop.mVisibleDistance, prop.mPropState, prop.mBreakableSpawnCategory});
        DestroyBroadcastEventInPlace(rebuilt);
    }
}

// The world has ground only where x is at least 2.5, so a boss at x = 0 finds it 3 units out.
class cGroundedBattle : public cBattleAssetManager {
public:
    using cBattleAssetManager::cBattleAssetManager;

protected:
    bool IsOnGround(const COORD3& point) const override { return point.x >= 2.5f; }
};

class BattlePlacementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sent().clear();
        cItemManager::SetInstance(&mItems);
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        ASSERT_TRUE(Parse(mItems, R"(
            cTestPropItem Crate { }
            cTestNPCItem boss_postman { }
            cTestNPCItem Survivor { })"));
    }
    void TearDown() override {
        mBattle.Unload();
        mItems.DeleteAll();
        cItemManager::SetInstance(nullptr);
        SetOnlineSessionState(true, nullptr);
    }
    static bool Parse(cProtoAssetFactory& factory, const std::string& text) {
        const char* cursor = text.c_str();
        return factory.ParseFile(text.c_str(), &cursor, nullptr, 0, "battle.txt");
    }
    // The placements come from text; a file that is not there leaves the forest as parsed.
    void Load(const std::string& text) {
        ASSERT_TRUE(Parse(mBattle, text));
        mBattle.Load("data/datafile/battles/absent.txt", nullptr, false);
        ASSERT_TRUE(mBattle.IsLoaded());
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }

    cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    cItemManager mItems{BATTLE_TEST_ITEMS, 2};
    cGroundedBattle mBattle{&mWorld.Scene()};
};

constexpr char PLACEMENTS[] = R"(
    cItemPlacement CrateA { ItemName = "Crate" Location = "1,0,2" NonInteractableProp = "true" PropState = 2 }
    cItemPlacement Ghost { ItemName = "NoSuchItem" }
    cItemPlacement CrateB { ItemName = "Crate" IsDispenser = "true" TextureSubType = 1 SpawnPropFromCategory = 7 }
    cItemPlacement Postman { ItemName = "boss_postman" Location = "0,5,0" }
    cItemPlacement Helper { ItemName = "Survivor" Location = "-1,0,-1" }
    cWaypoint Door { Location = "4,0,4" }
    cBossNode Perch { Boss = "boss_postman" Location = "9,9,9" }
    cPatrolPath Round { Boss = "boss_postman" NumPoints = 2 Point0 = "0,0,0" Point1 = "4,0,0" }
    cMarkedZone Pen { Boss = "boss_postman" Point0 = "0,0,0" Point1 = "4,0,0" Point2 = "4,0,4" Point3 = "0,0,4" }
    cTriggerVolume Exit { Location = "7,0,7" }
)";

TEST_F(BattlePlacementsTest, TheHostSpawnsEveryDefinedPlacementWithItsDetails) {
    Load(PLACEMENTS);
    ASSERT_EQ(Sent().size(), 4u);  // the undefined item spawns nothing, the rest go on
    const tSent& crateA = Sent()[0];
    EXPECT_EQ(crateA.mType, 17);
    EXPECT_EQ(crateA.mName, "CrateA");
    EXPECT_EQ(crateA.mPosition, COORD3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(crateA.mValue, 4);
    EXPECT_EQ(crateA.mTextureSubType, 3);  // -1 takes the item's own variant
    EXPECT_FLOAT_EQ(crateA.mLoadDistance, 25.0f);
    EXPECT_EQ(crateA.mPropState, 2);
    EXPECT_EQ(crateA.mCategory, -1);
    const tSent& crateB = Sent()[1];
    EXPECT_EQ(crateB.mValue, 8);
    EXPECT_EQ(crateB.mTextureSubType, 1);
    EXPECT_EQ(crateB.mCategory, 7);
    EXPECT_EQ(crateB.mInstanceId, crateA.mInstanceId + 1);
    // The postman stands on the first ground spot of the search, 3 units out at angle 0.
    EXPECT_EQ(Sent()[2].mType, 34);
    EXPECT_EQ(Sent()[2].mName, "boss_postman");
    EXPECT_EQ(Sent()[2].mPosition, COORD3(3.0f, 5.0f, 0.0f));
    EXPECT_EQ(Sent()[2].mValue, cBattleAssetManager::NPC_SPAWN_KIND);
    EXPECT_EQ(Sent()[3].mName, "Survivor");
    EXPECT_EQ(Sent()[3].mPosition, COORD3(-1.0f, 0.0f, -1.0f));
    // Neither NPC has spawned when the other is sent, yet each is sent for a slot of its own.
    EXPECT_EQ(Sent()[2].mInstanceId, 0);
    EXPECT_EQ(Sent()[3].mInstanceId, 1);
    EXPECT_EQ(Environment().GetLinkedWaypointCount(), 1);
}

TEST_F(BattlePlacementsTest, AClientSpawnsNoPlacementButStillMakesTheGameObjects) {
    SetOnlineSessionState(false, nullptr);
    Load(PLACEMENTS);
    EXPECT_TRUE(Sent().empty());
    struct tCase {
        int32_t mList;
        const char* mName;
        COORD3 mPosition;
    };
    const tCase cases[] = {
        {cBattleAssetManager::SPAWNED_WAYPOINTS, "Door", {4.0f, 0.0f, 4.0f}},
        {cBattleAssetManager::SPAWNED_BOSS_NODES, "Perch", {9.0f, 9.0f, 9.0f}},
        {cBattleAssetManager::SPAWNED_PATROL_PATHS, "Round", {2.0f, 0.0f, 0.0f}},  // the mean of its points
        {cBattleAssetManager::SPAWNED_MARKED_ZONES, "Pen", {2.0f, 0.0f, 2.0f}},    // the centre of its outline
    };
    for (const tCase& c : cases) {
        const tSpawnedList& list = mBattle.GetList(c.mList);
        ASSERT_EQ(list.mCount, 1) << c.mName;
        const cLevelGameObject* spawned = static_cast<const cLevelGameObject*>(list.mObjects[0]);
        EXPECT_STREQ(spawned->mName.GetText(), c.mName);
        EXPECT_EQ(spawned->mNameHash, HashName(c.mName));
        EXPECT_EQ(spawned->mPosition, c.mPosition) << c.mName;
    }
    ASSERT_EQ(mBattle.GetList(cBattleAssetManager::SPAWNED_TRIGGER_VOLUMES).mCount, 1);
}

// A player's trigger-volume index names the environment's volumes below 75 and the battle's spawned
// volumes from 75 on, in their file's order; an index past either list, or a battle index with no
// battle, names none.
TEST_F(BattlePlacementsTest, TheBattlesTriggerVolumesAreNumberedOnFromTheEnvironmentsSlots) {
    cTriggerVolume level;
    const int32_t levelIndex = Environment().RegisterTriggerVolume(&level, COORD3(0.0f, 0.0f, 0.0f), nullptr);
    ASSERT_GE(levelIndex, 0);
    Load(R"(
        cTriggerVolume First { Location = "1,0,1" }
        cTriggerVolume Second { Location = "2,0,2" })");
    const cTriggerVolumeProp* first = mBattle.FindSpawnedTriggerVolume("First");
    const cTriggerVolumeProp* second = mBattle.FindSpawnedTriggerVolume("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    constexpr int32_t FROM = cPlayerTargetFinder::NUM_USABLE_SLOTS;
    static_assert(FROM == cEnvironmentManager::MAX_TRIGGER_VOLUMES, "battle volumes follow the environment's");
    struct tCase {
        int32_t mIndex;
        bool mWithBattle;
        const cTriggerVolumeProp* mVolume;
    };
    const tCase cases[] = {
        {-1, true, nullptr},
        {levelIndex, true, Environment().GetTriggerVolume(levelIndex)},
        {levelIndex, false, Environment().GetTriggerVolume(levelIndex)},
        {FROM - 1, true, nullptr},
        {FROM, true, first},
        {FROM + 1, true, second},
        {FROM + 2, true, nullptr},
        {FROM, false, nullptr},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cPlayerTargetFinder::GetUsableVolume(&Environment(), c.mWithBattle ? &mBattle : nullptr, c.mIndex),
                  c.mVolume)
            << c.mIndex << (c.mWithBattle ? "" : " without a battle");
}

TEST_F(BattlePlacementsTest, ALinkedVolumeTakesTheCentreOnlyOfAShapeOfItsName) {
    ASSERT_TRUE(Parse(*mWorld.Scene().GetLayoutObjectManager(), R"(
        cCircle Ring { Center = "20,0,20" }
        cItemPlacement Statue { ItemName = "Crate" })"));
    Load(R"(
        cTriggerVolume Ring { Location = "1,0,1" LineSegment = "true" }
        cTriggerVolume Statue { Location = "2,0,2" LineSegment = "true" }
        cTriggerVolume Nothing { Location = "3,0,3" LineSegment = "true" }
        cTriggerVolume Loose { Location = "4,0,4" })");
    struct tCase {
        const char* mName;
        COORD3 mPosition;
        bool mSpawned;
    };
    const tCase cases[] = {
        {"Ring", {20.0f, 0.0f, 20.0f}, true},
        {"Statue", {2.0f, 0.0f, 2.0f}, true},  // a placement of that name is no shape
        {"Nothing", {3.0f, 0.0f, 3.0f}, true},
        {"Loose", {4.0f, 0.0f, 4.0f}, false},
    };
    for (const tCase& c : cases) {
        const cTriggerVolumeProp* volume = mBattle.FindSpawnedTriggerVolume(c.mName);
        ASSERT_NE(volume, nullptr) << c.mName;
        EXPECT_EQ(volume->mPosition, c.mPosition) << c.mName;
        EXPECT_EQ(volume->mSpawned, c.mSpawned) << c.mName;
    }
    EXPECT_EQ(mBattle.FindSpawnedTriggerVolume("ring"), nullptr);  // names match exactly
    // A frustum never set sees everything: the four volumes (this file places no boss node).
    const cFrustum everywhere;
    EXPECT_EQ(mBattle.DrawDebug(everywhere, true), 4);
    mBattle.SetTriggerVolumeState(5);
    EXPECT_EQ(mBattle.FindSpawnedTriggerVolume("Loose")->mState, 5);
    mWorld.Scene().GetLayoutObjectManager()->DeleteAll();
}

// A node without a Location stands at the invalid position, and the debug drawing passes it by.
TEST_F(BattlePlacementsTest, ANodeWithoutALocationIsSpawnedUnplacedAndNotDrawn) {
    SetOnlineSessionState(false, nullptr);
    Load(R"(
        cBossNode Perch { Boss = "boss_postman" Location = "9,9,9" }
        cBossNode Nowhere { })");
    const tSpawnedList& nodes = mBattle.GetList(cBattleAssetManager::SPAWNED_BOSS_NODES);
    ASSERT_EQ(nodes.mCount, 2);
    EXPECT_EQ(static_cast<const cLevelGameObject*>(nodes.mObjects[1])->mPosition, BOSS_INVALID_POSITION);
    const cFrustum everywhere;
    EXPECT_EQ(mBattle.DrawDebug(everywhere, true), 1);
}

TEST_F(BattlePlacementsTest, UnloadRemovesThePropsAndGivesEveryGameObjectBack) {
    const int32_t usedBefore = cGameObjectFactory::Instance()->GetTotalNumUsed();
    Load(PLACEMENTS);
    const int32_t definitions = 10;
    const int32_t gameObjects = 5;
    EXPECT_EQ(cGameObjectFactory::Instance()->GetTotalNumUsed(), usedBefore + definitions + gameObjects);
    const int32_t removedBefore = Environment().GetRemovedPlacementProps();
    mBattle.Unload();
    EXPECT_FALSE(mBattle.IsLoaded());
    // The two crates are removed; the undefined item has nothing to remove.
    EXPECT_EQ(Environment().GetRemovedPlacementProps(), removedBefore + 2);
    for (int32_t list = 0; list < cBattleAssetManager::SPAWNED_LIST_COUNT; ++list)
        EXPECT_EQ(mBattle.GetList(list).mCount, 0);
    EXPECT_EQ(cGameObjectFactory::Instance()->GetTotalNumUsed(), usedBefore);
    EXPECT_EQ(mBattle.GetRoot(), nullptr);
}

}  // namespace
