// The game's answers to a door, in started game scenes with nothing faked: a player's use opens the
// door through its events and it swings open; the level and the players' indices; on two machines a
// client's use opens the door the same way on both, and an opening a client may not decide is
// refused everywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr const char* DOOR_NAME = "ShopDoor";
constexpr float FRAME = 1.0f / 30.0f;

// The door's placement in the scene's own layout, as the level's layout file would give it.
void PlaceDoor(cScene& scene, int32_t keyItem = 0) {
    cLayoutObjectManager* layout = scene.GetLayoutObjectManager();
    ASSERT_NE(layout, nullptr);
    auto* placement = static_cast<cDoorPlacement*>(layout->Create(DOOR_NAME, "cDoorPlacement"));
    ASSERT_NE(placement, nullptr);
    placement->mInitialState = cDoor::STATE_CLOSED;
    placement->mMovementStyle = cDoor::STYLE_SWING;
    placement->mKeyItem = keyItem;
}

cDoor* MakeDoor(cScene& scene, const cDoorItem& item, int32_t instanceId) {
    cEnvironmentManager* environment = scene.GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mName = DOOR_NAME;
    params.mItem = &item;
    params.mInstanceId = instanceId;
    cDynamicProp* prop = environment->CreateDynamicProp(params);
    if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    return prop->GetExtension()->AsDoor();
}

bool IsOpening(int32_t state) {
    return state == cDoor::STATE_OPENING_NEGATIVE || state == cDoor::STATE_OPENING_POSITIVE;
}

bool IsOpen(int32_t state) { return state == cDoor::STATE_OPEN_NEGATIVE || state == cDoor::STATE_OPEN_POSITIVE; }

class DoorServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mItem = testsupport::MakeItem<cDoorItem>("door_wood");
        mItem->mSpeedFactor = 1.0f;
    }
    void TearDown() override {
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    bool mOwnFactory = false;
    std::unique_ptr<cDoorItem> mItem;
};

TEST_F(DoorServicesTest, APlayersUseOpensTheDoorThroughItsEventsAndItSwingsOpen) {
    gametest::cGameWorld world;
    PlaceDoor(world.Scene());
    // The events name the door by its instance id.
    cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
    cDoor* door =
        MakeDoor(world.Scene(), *mItem, environment->AllocateInstanceId(0, environment->PeekNextInstanceId(0)));
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetSetupStage(), 3) << "the door found its placement in the layout";
    door->Update(cDoor::USE_INTERVAL + 0.1f);
    cGameActor* player = world.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);

    // The request (kind 9) and the host's answer (kind 5) both run through the broadcast manager.
    door->Use(player);
    EXPECT_TRUE(IsOpening(door->GetState())) << door->GetState();
    const float closed = door->GetAngle();
    for (int32_t frame = 0; frame < 200 && !IsOpen(door->GetState()); ++frame) door->Update(FRAME);
    EXPECT_TRUE(IsOpen(door->GetState())) << door->GetState();
    EXPECT_NEAR(std::fabs(door->GetAngle() - closed), 1.5707964f, 1e-3f) << "a quarter turn";

    // What the game answers the door about its level and its users.
    cDoorServices& services = GetDoorServices();
    EXPECT_EQ(services.GetCurrentLevel(&world.Scene()), -1) << "no level is loaded";
    EXPECT_EQ(services.GetPlayerIndex(world.Scene().GetPlayer(2)), 2);
    EXPECT_EQ(services.GetPlayerIndex(nullptr), 0);
    environment->DestroyPropByPointer(door->GetOwner());
}

// A door that needs a key item opens to the player only once the player's data holds that key.
TEST_F(DoorServicesTest, ALockedDoorsKeyItemIsThePlayersOnceThePlayerDataHoldsIt) {
    constexpr int32_t KEY = 85042;
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const cPlayerDataTracker::tSkillSlot saved = tracker->mSkillSlots[0];
    tracker->mSkillSlots[0] = {0, 0};
    {
        gametest::cGameWorld world;
        PlaceDoor(world.Scene(), KEY);
        cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
        cDoor* door =
            MakeDoor(world.Scene(), *mItem, environment->AllocateInstanceId(0, environment->PeekNextInstanceId(0)));
        ASSERT_NE(door, nullptr);
        ASSERT_EQ(door->GetSetupStage(), 3);
        EXPECT_FALSE(door->ArePrerequisitesMet()) << "without the key";
        tracker->mSkillSlots[0] = {KEY, 0};
        EXPECT_TRUE(door->ArePrerequisitesMet()) << "with the key";
        environment->DestroyPropByPointer(door->GetOwner());
    }
    tracker->mSkillSlots[0] = saved;
    if (ownGameData) cGameData::Destroy();
}

// A door whose prerequisite mission has not succeeded stays shut to the player; an open-only door the
// player opened is remembered by the missions, and the door made again from its placement in this level
// starts open.
TEST_F(DoorServicesTest, ThePrerequisiteMissionMustHaveSucceededAndTheMissionsRememberTheDoor) {
    gametest::cGameWorld world;
    missiontest::LoadInto(world.Scene(), "cMissionDefinition DoorKey { Duration = 36000 }\n");
    cMissionManager* missions = world.Scene().GetAIManager()->GetMissionManager();
    PlaceDoor(world.Scene());
    auto* placement =
        static_cast<cDoorPlacement*>(world.Scene().GetLayoutObjectManager()->FindByName(DOOR_NAME, nullptr));
    ASSERT_NE(placement, nullptr);
    placement->mPrerequisiteMission.Set("DoorKey");
    placement->mOpenOnly = true;
    cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
    cDoor* door =
        MakeDoor(world.Scene(), *mItem, environment->AllocateInstanceId(0, environment->PeekNextInstanceId(0)));
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetSetupStage(), 3);
    EXPECT_FALSE(door->ArePrerequisitesMet()) << "the mission has not succeeded";
    missions->FindMission("DoorKey")->mState = MISSION_STATE_SUCCEEDED;
    EXPECT_TRUE(door->ArePrerequisitesMet());
    EXPECT_EQ(missions->GetRememberedDoorState(HashName(DOOR_NAME)), -1);
    door->Update(cDoor::USE_INTERVAL + 0.1f);
    door->Use(world.Scene().GetPlayer(0));
    for (int32_t frame = 0; frame < 200 && !IsOpen(door->GetState()); ++frame) door->Update(FRAME);
    ASSERT_TRUE(IsOpen(door->GetState())) << door->GetState();
    const int32_t open = door->GetState();
    EXPECT_EQ(missions->GetRememberedDoorState(HashName(DOOR_NAME)), open);
    environment->DestroyPropByPointer(door->GetOwner());
    placement->mInitialState = cDoor::STATE_CLOSED;
    cDoor* again =
        MakeDoor(world.Scene(), *mItem, environment->AllocateInstanceId(0, environment->PeekNextInstanceId(0)));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(placement->mInitialState, open) << "made again, the door's placement takes the remembered state";
    for (int32_t frame = 0; frame < 10 && again->GetState() != open; ++frame) again->Update(FRAME);
    EXPECT_EQ(again->GetState(), open) << "and the door goes to it";
    // A saved story read back sets a door standing in this level to its remembered state at once.
    missiontest::cMemoryStream stream;
    uint32_t cursor = 0;
    ASSERT_TRUE(missions->Serialise(&stream, &cursor, 0));
    again->GoToState(cDoor::STATE_CLOSING);
    for (int32_t frame = 0; frame < 200 && again->GetState() != cDoor::STATE_CLOSED; ++frame) again->Update(FRAME);
    ASSERT_EQ(again->GetState(), cDoor::STATE_CLOSED);
    stream.mReading = true;
    cursor = 0;
    ASSERT_TRUE(missions->Serialise(&stream, &cursor, cMission::SERIALISE_APPLY));
    for (int32_t frame = 0; frame < 10 && again->GetState() != open; ++frame) again->Update(FRAME);
    EXPECT_EQ(again->GetState(), open);
    environment->DestroyPropByPointer(again->GetOwner());
    missions->ClearMissions();
    world.Scene().GetMissionObjectManager()->DeleteAll();
}

// A teleport door of this level sends each player to its own position set of the named spawn point;
// a name the layout does not have moves nobody.
TEST_F(DoorServicesTest, ATeleportInTheLevelMovesEachPlayerToItsSetOfTheSpawnPoint) {
    gametest::cGameWorld world;
    cLayoutObjectManager* layout = world.Scene().GetLayoutObjectManager();
    ASSERT_NE(layout, nullptr);
    auto* point = static_cast<cSpawnPoint*>(layout->Create("Backroom", "cSpawnPoint"));
    ASSERT_NE(point, nullptr);
    point->mLocation[0] = COORD3(5.0f, 1.0f, 7.0f);
    point->mRotation[0] = 90.0f;
    point->mLocation[1] = COORD3(6.0f, 1.0f, 7.0f);
    cGameActor* first = world.Scene().GetPlayer(0);
    cGameActor* second = world.Scene().GetPlayer(1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    cDoorServices& services = GetDoorServices();
    services.TeleportInLevel(first, "Backroom");
    services.TeleportInLevel(second, "Backroom");
    EXPECT_NEAR((first->GetPosition() - COORD3(5.0f, 1.0f, 7.0f)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(first->GetHeading(), 1.5707964f, 1e-4f);
    EXPECT_NEAR((second->GetPosition() - COORD3(6.0f, 1.0f, 7.0f)).Length(), 0.0f, 1e-4f);
    services.TeleportInLevel(first, "Attic");
    EXPECT_NEAR((first->GetPosition() - COORD3(5.0f, 1.0f, 7.0f)).Length(), 0.0f, 1e-4f);
}

TEST_F(DoorServicesTest, AClientsUseOpensTheDoorAlikeOnBothMachinesAndAnOpeningItMayNotDecideIsRefused) {
    gametest::cTwoSceneSession session;
    using gametest::cTwoSceneSession;
    cDoor* door[2] = {};
    const int32_t raw =
        session.Scene(cTwoSceneSession::HOST).GetAIManager()->GetEnvironmentManager()->PeekNextInstanceId(0);
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            PlaceDoor(scene);
            const int32_t id = scene.GetAIManager()->GetEnvironmentManager()->AllocateInstanceId(0, raw);
            door[machine] = MakeDoor(scene, *mItem, id);
        });
        ASSERT_NE(door[machine], nullptr);
        ASSERT_EQ(door[machine]->GetSetupStage(), 3);
        door[machine]->Update(cDoor::USE_INTERVAL + 0.1f);
    }
    ASSERT_EQ(door[0]->GetOwner()->GetInstanceId(), door[1]->GetOwner()->GetInstanceId());

    // An opening (kind 5) is the host's to decide: the client's is dropped on both machines.
    cDoorInteractionBroadcastEvent opening;
    opening.Set(session.Scene(cTwoSceneSession::CLIENT).GetPlayer(1), door[cTwoSceneSession::CLIENT]->GetOwner(),
                cDoor::KIND_OPEN, 0.0f);
    session.Send(cTwoSceneSession::CLIENT, opening);
    session.Pump();
    for (cDoor* each : door) EXPECT_EQ(each->GetState(), cDoor::STATE_CLOSED);

    // The client's player asks; the host decides, and both doors open the same way.
    session.As(cTwoSceneSession::CLIENT,
               [&] { door[cTwoSceneSession::CLIENT]->Use(session.Scene(cTwoSceneSession::CLIENT).GetPlayer(1)); });
    EXPECT_EQ(door[cTwoSceneSession::CLIENT]->GetState(), cDoor::STATE_CLOSED) << "until the host answers";
    session.Pump();
    EXPECT_TRUE(IsOpening(door[0]->GetState())) << door[0]->GetState();
    EXPECT_EQ(door[0]->GetState(), door[1]->GetState());
    EXPECT_EQ(door[0]->GetDirection(), door[1]->GetDirection());
    // Each frame both machines run and what they send arrives, as over a network.
    for (int32_t frame = 0; frame < 200 && !IsOpen(door[1]->GetState()); ++frame) {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
            session.As(machine, [&] { door[machine]->Update(FRAME); });
        session.Pump();
    }
    EXPECT_TRUE(IsOpen(door[0]->GetState())) << door[0]->GetState();
    EXPECT_EQ(door[0]->GetState(), door[1]->GetState());
    EXPECT_FLOAT_EQ(door[0]->GetAngle(), door[1]->GetAngle());

    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetEnvironmentManager()->DestroyPropByPointer(
                door[machine]->GetOwner());
        });
}

}  // namespace
