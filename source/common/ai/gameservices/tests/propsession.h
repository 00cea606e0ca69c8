// Both machines of a co-op session over the loopback mesh, with the test's prop items registered and the
// session's client ready: what the two-machine prop tests share. Made in a test's SetUp and dropped in
// its TearDown; the items it registers belong to the test and must outlive it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "library/physicslib/common/physicslib.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace gametest {

class cPropSession {
public:
    static constexpr int32_t HOST = cTwoSceneSession::HOST;
    static constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

    struct tOptions {
        // A physics library of the session's own, for props that get bodies.
        bool mPhysics = false;
        // Each machine makes its props under its user's ids, as joining the session sets them.
        bool mUserPropIds = false;
    };

    explicit cPropSession(std::initializer_list<cBaseItem*> items) : cPropSession(items, tOptions{}) {}
    cPropSession(std::initializer_list<cBaseItem*> items, tOptions options) : mOptions(options) {
        if (mOptions.mPhysics) {
            EXPECT_TRUE(CreateLibPhysics(0x1100000));
        }
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        for (cBaseItem* item : items) mItems.AddTopLevel(item);
        cItemManager::SetInstance(&mItems);
        mSession = std::make_unique<cTwoSceneSession>();
        if (mOptions.mUserPropIds)
            for (int32_t machine : {HOST, CLIENT})
                Environment(machine).SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
        mClient.SetReady(true);
        SetActiveSessionClient(&mClient);
    }
    ~cPropSession() {
        SetActiveSessionClient(nullptr);
        for (int32_t machine : {HOST, CLIENT})
            mSession->As(machine, [&] { Environment(machine).DestroyAllObjects(); });
        mSession.reset();
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        if (mOptions.mPhysics) {
            DestroyLibPhysics();
            ResetPhysicsObjectIds();
        }
    }
    cPropSession(const cPropSession&) = delete;
    cPropSession& operator=(const cPropSession&) = delete;

    cTwoSceneSession& Session() { return *mSession; }
    cScene& Scene(int32_t machine) { return mSession->Scene(machine); }
    cEnvironmentManager& Environment(int32_t machine) {
        return *mSession->Scene(machine).GetAIManager()->GetEnvironmentManager();
    }
    cDynamicProp* Prop(int32_t machine, int32_t id) { return Environment(machine).GetDynamicPropByInstanceId(id); }
    // The host spawns a prop of the item; answers its instance id once both machines have it, else -1.
    int32_t SpawnOnBoth(const char* item, const COORD3& at) {
        int32_t id = -1;
        mSession->As(HOST, [&] {
            tPropSpawnRequest request;
            request.Set(item, at, tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
            id = Environment(HOST).RequestSpawnProp(request, __FILE__, __LINE__);
        });
        mSession->Pump();
        return Prop(HOST, id) != nullptr && Prop(CLIENT, id) != nullptr ? id : -1;
    }
    // One frame of the machine's scene, then whatever it sent reaches the other machine.
    void Frame(int32_t machine) {
        mSession->As(machine, [&] { mSession->Scene(machine).Update(1.0f / 30.0f); });
        mSession->Pump();
    }

private:
    tOptions mOptions;
    bool mOwnFactory = false;
    testsupport::cBorrowedItems mItems;
    std::unique_ptr<cTwoSceneSession> mSession;
    cP2PClient mClient;
};

// A fixture over one such session: the test's SetUp starts it with its items, the fixture drops it.
class cPropSessionTest : public ::testing::Test {
protected:
    static constexpr int32_t HOST = cTwoSceneSession::HOST;
    static constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

    void StartSession(std::initializer_list<cBaseItem*> items, cPropSession::tOptions options = cPropSession::tOptions{}) {
        mProps = std::make_unique<cPropSession>(items, options);
        mSession = &mProps->Session();
    }
    void TearDown() override {
        mSession = nullptr;
        mProps.reset();
    }
    cEnvironmentManager& Environment(int32_t machine) { return mProps->Environment(machine); }
    cDynamicProp* Prop(int32_t machine, int32_t id) { return mProps->Prop(machine, id); }
    int32_t SpawnOnBoth(const char* item, const COORD3& at) { return mProps->SpawnOnBoth(item, at); }
    void Frame(int32_t machine) { mProps->Frame(machine); }

    std::unique_ptr<cPropSession> mProps;
    cTwoSceneSession* mSession = nullptr;
};

}  // namespace gametest
