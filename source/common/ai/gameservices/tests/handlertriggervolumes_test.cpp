// The trigger-volume events acting on real volumes through the game's handler services, in a started
// game scene with nothing faked: a volume made by its event tells its kind, an action a volume sent
// runs on the volume, and over two machines the volume an event names is each machine's own.
#include "source/common/ai/gameservices/handlerservices.h"

#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/eventreferences.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/flow/gamestatemanager.h"

namespace {

class HandlerTriggerVolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        Environment()->ClearWorldObjects();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }
    cHandlerServices& Services() { return Scene().GetAIManager()->GetHandlerServices(); }
    void Send(cBroadcastEvent& event) {
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        mWorld->Broadcasts().Broadcast(event, __FILE__, __LINE__);
    }
    // A circle volume made by its event, as a peer's or a mission's would be.
    cTriggerVolumeProp* Create(const char* name, uint32_t flags) {
        cTriggerVolumeCreationBroadcastEvent creation;
        creation.Set(name, 1, COORD3(0.0f, 0.0f, 0.0f), 3.0f, 1.0f, flags);
        Send(creation);
        return Environment()->FindTriggerVolume(name);
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
};

TEST_F(HandlerTriggerVolumesTest, AVolumesKindIsItsDefinitionsActionType) {
    // A zombie spawn volume is of kind 17; a plain volume has none.
    cTriggerVolumeProp* spawn = Create("SpawnVolume", cTriggerVolumeCreationBroadcastEvent::FLAG_ZOMBIE);
    cTriggerVolumeProp* plain = Create("PlainVolume", 0);
    ASSERT_NE(spawn, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Services().GetTriggerVolumeItemKind(spawn), tTriggerVolumeSetup::KIND_ZOMBIE_SPAWN);
    EXPECT_EQ(Services().GetTriggerVolumeItemKind(plain), 0);
    EXPECT_EQ(Services().GetTriggerVolumeItemKind(nullptr), 0);
}

TEST_F(HandlerTriggerVolumesTest, AVolumesActionEventRunsTheAcceptedActionOnTheVolume) {
    cTriggerVolumeProp* volume = Create("DoorToStreet", 0);
    ASSERT_NE(volume, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(volume->mEnteredSent);

    // Only action 0 runs; the level-change action marks the volume as entered, once.
    cTriggerVolumeActionBroadcastEvent other;
    other.SetKind1(volume, false, false);
    Send(other);
    EXPECT_FALSE(volume->mEnteredSent);
    cTriggerVolumeActionBroadcastEvent action;
    action.Set(player, volume, cTriggerVolumeProp::ACCEPT_LEVEL_CHANGE);
    Send(action);
    EXPECT_TRUE(volume->mEnteredSent);
}

// A refused level switch gives the volume back its level change: the next acceptance asks again.
TEST_F(HandlerTriggerVolumesTest, ARefusedLevelSwitchLetsItsVolumeAskAgain) {
    cTriggerVolumeProp* volume = Create("DoorToMall", 0);
    ASSERT_NE(volume, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cTriggerVolumeActionBroadcastEvent action;
    action.Set(player, volume, cTriggerVolumeProp::ACCEPT_LEVEL_CHANGE);
    Send(action);
    ASSERT_TRUE(volume->mEnteredSent);

    // The game-state manager the game hands the services, as the flows would.
    GamestateMan gameState;
    cHandlerServices& services = Services();
    if (services.mGameState == nullptr) services.mGameState = &gameState;
    constexpr int32_t REFUSE = 3;
    tLevelSwitchInfo record;
    record.mLevel = 2;
    record.mSpawnPoint = "Gate";
    record.mTriggerVolume = volume;
    cNegotiateOperationBroadcastEvent refusal;
    refusal.SetRequest(Scene().GetLocalUserPlayer(), REFUSE, &record, false);
    Send(refusal);
    EXPECT_FALSE(volume->mEnteredSent);
    Send(action);
    EXPECT_TRUE(volume->mEnteredSent) << "asked again";
    if (services.mGameState == &gameState) services.mGameState = nullptr;
}

// A volume the host makes is made on both machines; a peer's action event names it by its slot, and
// each machine runs it on its own volume. A volume's name that no machine holds names none.
TEST(HandlerTriggerVolumesNetworkTest, APeersActionRunsOnEachMachinesOwnVolume) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        gametest::cTwoSceneSession session;
        const int32_t machines[] = {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT};
        auto volumeOf = [&](int32_t machine) {
            return session.Scene(machine).GetAIManager()->GetEnvironmentManager()->FindTriggerVolume("Gate");
        };
        cTriggerVolumeCreationBroadcastEvent creation;
        creation.Set("Gate", 1, COORD3(0.0f, 0.0f, 0.0f), 3.0f, 1.0f, 0);
        session.Send(gametest::cTwoSceneSession::HOST, creation);
        session.Pump();
        for (int32_t machine : machines) ASSERT_NE(volumeOf(machine), nullptr) << machine;

        const int32_t client = gametest::cTwoSceneSession::CLIENT;
        cTriggerVolumeActionBroadcastEvent action;
        action.Set(session.Scene(client).GetPlayer(1), volumeOf(client), cTriggerVolumeProp::ACCEPT_LEVEL_CHANGE);
        session.Send(client, action);
        session.Pump();
        for (int32_t machine : machines) EXPECT_TRUE(volumeOf(machine)->mEnteredSent) << machine;

        cGameEventReferences references(&session.Scene(client));
        EXPECT_EQ(references.FindTriggerVolumeByName("NoSuchVolume"), nullptr);
        EXPECT_EQ(references.GetTriggerVolume(cEnvironmentManager::MAX_TRIGGER_VOLUMES - 1), nullptr);
        for (int32_t machine : machines)
            session.As(machine, [&] { session.Scene(machine).GetAIManager()->GetEnvironmentManager()->ClearWorldObjects(); });
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

}  // namespace
