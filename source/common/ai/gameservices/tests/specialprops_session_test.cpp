// The special props over two machines of a session, in started game scenes with nothing faked: the
// event a peer sends acts on the same real prop alike on both machines, and an event from a peer that
// may not send it changes neither.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "library/physicslib/common/physicslib.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"

namespace {

using gametest::cTwoSceneSession;
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

// Each machine's layout holds the door's placement, as the level's layout file gives it.
constexpr const char* DOOR_LAYOUT = "cDoorPlacement Door { ItemName = \"Door\" Location = \"0,0,4\" }\n";

class SpecialPropsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mDoor = testsupport::MakeItem<cDoorItem>("Door");
        mItems.AddTopLevel(mDoor.get());
        cItemManager::SetInstance(&mItems);
        mSession = std::make_unique<cTwoSceneSession>();
        mClient.SetReady(true);
        SetActiveSessionClient(&mClient);
        for (int32_t machine : {HOST, CLIENT}) {
            cLayoutObjectManager* layout = mSession->Scene(machine).GetLayoutObjectManager();
            ASSERT_NE(layout, nullptr);
            const char* cursor = DOOR_LAYOUT;
            ASSERT_TRUE(layout->ParseFile(DOOR_LAYOUT, &cursor, nullptr, 0, "door layout"));
        }
    }
    void TearDown() override {
        SetActiveSessionClient(nullptr);
        for (int32_t machine : {HOST, CLIENT}) {
            mSession->As(machine, [&] {
                Environment(machine).DestroyAllObjects();
                if (cLayoutObjectManager* layout = mSession->Scene(machine).GetLayoutObjectManager()) layout->Clear();
            });
        }
        mSession.reset();
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cEnvironmentManager& Environment(int32_t machine) {
        return *mSession->Scene(machine).GetAIManager()->GetEnvironmentManager();
    }
    cDynamicProp* Prop(int32_t machine, int32_t id) { return Environment(machine).GetDynamicPropByInstanceId(id); }
    cDoor* DoorOn(int32_t machine, int32_t id) {
        cDynamicProp* prop = Prop(machine, id);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? extension->AsDoor() : nullptr;
    }
    // The host spawns the door, which both machines make under one id and set up from their placement.
    int32_t SpawnDoor() {
        int32_t id = -1;
        mSession->As(HOST, [&] {
            tPropSpawnRequest request;
            request.Set("Door", COORD3(0.0f, 0.0f, 4.0f), tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
            id = Environment(HOST).RequestSpawnProp(request, __FILE__, __LINE__);
        });
        mSession->Pump();
        for (int32_t machine : {HOST, CLIENT}) {
            cDoor* door = DoorOn(machine, id);
            if (door == nullptr) return -1;
            mSession->As(machine, [&] {
                Prop(machine, id)->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
                door->Setup();
            });
        }
        return id;
    }

    bool mOwnFactory = false;
    std::unique_ptr<cDoorItem> mDoor;
    testsupport::cBorrowedItems mItems;
    std::unique_ptr<cTwoSceneSession> mSession;
    cP2PClient mClient;
};

TEST_F(SpecialPropsSessionTest, ADoorOpensAlikeOnBothMachinesOnlyAsTheHostDecides) {
    struct tCase {
        const char* mWhat;
        int32_t mSender;
        int32_t mNextState;
        bool mOpens;
    };
    const tCase cases[] = {
        {"the host opens it", HOST, 5, true},
        {"the host opens it to the other side", HOST, 6, true},
        {"a client may not open it", CLIENT, 5, false},
        {"a client may not open it to the other side", CLIENT, 6, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const int32_t id = SpawnDoor();
        ASSERT_NE(id, -1);
        for (int32_t machine : {HOST, CLIENT}) ASSERT_EQ(DoorOn(machine, id)->GetState(), cDoor::STATE_CLOSED);

        cDoorInteractionBroadcastEvent interaction;
        cGameActor* user = mSession->Scene(c.mSender).GetPlayer(cTwoSceneSession::UserOf(c.mSender));
        ASSERT_NE(user, nullptr);
        interaction.Set(user, Prop(c.mSender, id), c.mNextState, 0.0f);
        mSession->Send(c.mSender, interaction);
        mSession->Pump();

        for (int32_t machine : {HOST, CLIENT}) {
            SCOPED_TRACE(machine);
            const int32_t state = DoorOn(machine, id)->GetState();
            const bool opening = state == cDoor::STATE_OPENING_NEGATIVE || state == cDoor::STATE_OPENING_POSITIVE;
            EXPECT_EQ(opening, c.mOpens) << state;
        }
        EXPECT_EQ(DoorOn(HOST, id)->GetState(), DoorOn(CLIENT, id)->GetState());
        for (int32_t machine : {HOST, CLIENT})
            mSession->As(machine, [&] { Environment(machine).DestroyAllObjects(); });
        mSession->Pump();
    }
}

}  // namespace
