// The special props over two machines of a session, in started game scenes with nothing faked: the
// event a peer sends acts on the same real prop alike on both machines, and an event from a peer that
// may not send it changes neither.
#include <gtest/gtest.h>

#include <memory>

#include "library/physicslib/common/physicslib.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"

namespace {

using gametest::cTwoSceneSession;
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

class SpecialPropsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mCannon = testsupport::MakeItem<cCannonItem>("Cannon");
        mCannon->mPropType = 1;
        mItems.AddTopLevel(mCannon.get());
        cItemManager::SetInstance(&mItems);
        mSession = std::make_unique<cTwoSceneSession>();
        mClient.SetReady(true);
        SetActiveSessionClient(&mClient);
    }
    void TearDown() override {
        SetActiveSessionClient(nullptr);
        for (int32_t machine : {HOST, CLIENT})
            mSession->As(machine, [&] { Environment(machine).DestroyAllObjects(); });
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
    cCannon* CannonOn(int32_t machine, int32_t id) {
        cDynamicProp* prop = Prop(machine, id);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? extension->AsCannon() : nullptr;
    }
    // The host spawns the prop, which both machines make under one id.
    int32_t Spawn(const char* item) {
        int32_t id = -1;
        mSession->As(HOST, [&] {
            tPropSpawnRequest request;
            request.Set(item, COORD3(0.0f, 0.0f, 4.0f), tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
            id = Environment(HOST).RequestSpawnProp(request, __FILE__, __LINE__);
        });
        mSession->Pump();
        return Prop(HOST, id) != nullptr && Prop(CLIENT, id) != nullptr ? id : -1;
    }

    bool mOwnFactory = false;
    std::unique_ptr<cCannonItem> mCannon;
    testsupport::cBorrowedItems mItems;
    std::unique_ptr<cTwoSceneSession> mSession;
    cP2PClient mClient;
};

// The cannon a player holds switches on its player's word alone.
TEST_F(SpecialPropsSessionTest, ACannonSwitchesAlikeOnBothMachinesOnlyAtItsOwningPlayersWord) {
    struct tCase {
        const char* mWhat;
        int32_t mOwner;
        int32_t mSender;
        bool mSwitches;
    };
    const tCase cases[] = {
        {"the client owns it and switches it", cTwoSceneSession::UserOf(CLIENT), CLIENT, true},
        {"the host owns it and switches it", cTwoSceneSession::UserOf(HOST), HOST, true},
        {"the host may not switch the client's", cTwoSceneSession::UserOf(CLIENT), HOST, false},
        {"the client may not switch the host's", cTwoSceneSession::UserOf(HOST), CLIENT, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const int32_t id = Spawn("Cannon");
        ASSERT_NE(id, -1);
        for (int32_t machine : {HOST, CLIENT}) {
            cCannon* cannon = CannonOn(machine, id);
            ASSERT_NE(cannon, nullptr);
            cannon->SetOwner(c.mOwner);
            ASSERT_TRUE(cannon->IsActive()) << "a cannon starts switched on";
        }

        cDynamicPropBitfieldBroadcastEvent setActive(64);
        setActive.Set(Prop(c.mSender, id), false);
        mSession->Send(c.mSender, setActive);
        mSession->Pump();

        for (int32_t machine : {HOST, CLIENT}) {
            SCOPED_TRACE(machine);
            EXPECT_EQ(CannonOn(machine, id)->IsActive(), !c.mSwitches);
        }
        for (int32_t machine : {HOST, CLIENT})
            mSession->As(machine, [&] { Environment(machine).DestroyAllObjects(); });
        mSession->Pump();
    }
}

}  // namespace
