// Props on the two machines of a co-op session, joined by the loopback mesh and the real event codec:
// one prop under one id on both, damage applied alike on both from either side, one event per
// request, a repeated event caught as a desync and not applied twice, and the owner's motion
// reaching the other machine's prop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/dynamicpropnetstate.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using namespace handlertest;

// The scene's own creation path, as the game has it.
class cCreatingServices : public cRecordingHandlerServices {
public:
    cDynamicProp* CreateItem(cScene* scene, const cPropCreationRequestBroadcastEvent& request) override {
        return cHandlerServices::CreateItem(scene, request);
    }
};

// The references of a world whose item table holds one crate.
class cCrateReferences : public cWorldReferences {
public:
    cCrateReferences(cScene* scene, cBaseItem* crate) : cWorldReferences(scene), mCrate(crate) {}
    cBaseItem* FindItemDefinition(const char* name) override {
        return std::string(name) == "Crate" ? mCrate : nullptr;
    }
    const char* GetItemDefinitionName(const cBaseItem* item) override { return item == mCrate ? "Crate" : ""; }
    cBaseItem* mCrate;
};

// The online AI's send as a queue of units, delivered by the test to the other machine.
class cQueuedPropSends : public cPropNetServices {
public:
    bool SendPropState(const uint8_t* bytes, int32_t length, int32_t, int32_t) override {
        mUnits.emplace_back(bytes, bytes + length);
        return true;
    }
    std::vector<std::vector<uint8_t>> mUnits;
};

class PropSync : public cHandlerWorld {
protected:
    void SetUp() override {
        cHandlerWorld::SetUp();
        mCrate.mDurability = 100.0f;
        CreateEverywhere("Crate", mProps);
        for (int32_t machine : {HOST, CLIENT}) {
            mProps[machine]->SetItemDefinition(&mCrate);
            mProps[machine]->mDurability = 100.0f;
        }
    }
    bool Damage(int32_t machine, float amount) {
        bool sent = false;
        mSession.As(machine, [&] { sent = mProps[machine]->ApplyDamage(amount, nullptr); });
        return sent;
    }

    cPhysicsItem mCrate;
    cDynamicProp* mProps[2] = {};
};

TEST_F(PropSync, DamageFromEitherMachineLeavesBothAlike) {
    ASSERT_EQ(mProps[HOST]->GetInstanceId(), mProps[CLIENT]->GetInstanceId());
    ASSERT_TRUE(Damage(HOST, 60.0f));
    EXPECT_EQ(mSession.SentBy(HOST), 1) << "one event per request";
    EXPECT_EQ(mSession.Pump(), 1);
    EXPECT_FLOAT_EQ(mProps[HOST]->mDurability, 40.0f);
    EXPECT_FLOAT_EQ(mProps[CLIENT]->mDurability, 40.0f);

    ASSERT_TRUE(Damage(CLIENT, 60.0f));
    mSession.Pump();
    EXPECT_FLOAT_EQ(mProps[HOST]->mDurability, 0.0f);
    EXPECT_FLOAT_EQ(mProps[CLIENT]->mDurability, 0.0f);
    // Destroyed on both: neither sends a third event.
    EXPECT_FALSE(Damage(HOST, 60.0f));
    EXPECT_FALSE(Damage(CLIENT, 60.0f));
    EXPECT_EQ(mSession.InFlight(), 0u);
}

TEST_F(PropSync, ARepeatedDamageEventIsADesyncAndIsNotAppliedTwice) {
    const int32_t reports = GetDesyncReportCount();
    ASSERT_TRUE(Damage(HOST, 10.0f));
    mSession.RepeatFirstInFlight();
    EXPECT_EQ(mSession.Pump(), 2);
    EXPECT_FLOAT_EQ(mProps[HOST]->mDurability, 90.0f);
    EXPECT_FLOAT_EQ(mProps[CLIENT]->mDurability, 90.0f);
    EXPECT_EQ(GetDesyncReportCount(), reports + 1);
}

TEST_F(PropSync, TheOwnersMotionReachesTheOtherMachine) {
    cQueuedPropSends sends;
    SetPropNetServices(&sends);
    cP2PClient client;
    client.SetReady(true);
    SetActiveSessionClient(&client);
    // The host's player holds the prop: its claim makes it the owner on both machines.
    for (int32_t machine : {HOST, CLIENT}) SetRenderLayerBits(*mProps[machine]->mControl, 0, 2, false);

    tPropSendTracking record;
    record.mForce = true;
    mSession.As(HOST, [&] {
        mProps[HOST]->SetPosition(COORD3(2.0f, 0.0f, 7.0f));
        EXPECT_TRUE(mProps[HOST]->FillNetUpdate(record, false));
    });
    ASSERT_EQ(sends.mUnits.size(), 1u);
    const std::vector<uint8_t>& unit = sends.mUnits[0];
    mSession.As(CLIENT, [&] {
        // The unit speaks for player 0: only the host's connection may carry it.
        EXPECT_FALSE(ReceivePropNetUnit(Environment(CLIENT), unit.data(), static_cast<int32_t>(unit.size()),
                                        cTwoSceneSession::UserOf(CLIENT)));
        ASSERT_TRUE(ReceivePropNetUnit(Environment(CLIENT), unit.data(), static_cast<int32_t>(unit.size()),
                                       cTwoSceneSession::UserOf(HOST)));
        mProps[CLIENT]->SendNetState(false);
    });
    // 7.3 m away: snapped onto the owner's state.
    EXPECT_FLOAT_EQ(mProps[CLIENT]->mTransform->mPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(mProps[CLIENT]->mTransform->mPosition.z, 7.0f);
    EXPECT_EQ(GetPropReceivedSequence(*mProps[CLIENT]->mControl), GetPropSendSequence(*mProps[HOST]->mControl));
    SetActiveSessionClient(nullptr);
    SetPropNetServices(nullptr);
}

}  // namespace

namespace {

class PropCreation : public cHandlerWorld {
protected:
    void SetUp() override {
        cHandlerWorld::SetUp();
        cItemManager::SetInstance(&mItems);
        mCrate.SetName("Crate", 5);
        for (int32_t machine : {HOST, CLIENT}) {
            mCrateReferences[machine] = std::make_unique<cCrateReferences>(&mSession.Scene(machine), &mCrate);
            mSession.Scene(machine).SetEventReferences(mCrateReferences[machine].get());
            mCreating[machine].mEnvironment = &Environment(machine);
            mCreating[machine].mLocalUser = cTwoSceneSession::UserOf(machine);
            mAI[machine]->SetHandlerServices(&mCreating[machine]);
        }
    }
    void TearDown() override {
        for (int32_t machine : {HOST, CLIENT}) mAI[machine]->SetHandlerServices(&mServices[machine]);
        cItemManager::SetInstance(nullptr);
        cHandlerWorld::TearDown();
    }
    cPropCreationRequestBroadcastEvent Request(int32_t id) {
        cPropCreationRequestBroadcastEvent request;
        cPropCreationParams params;
        params.mInstanceId = id;
        params.mPosition = COORD3(1.0f, 2.0f, 3.0f);
        params.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
        params.mItemDefinition = &mCrate;
        params.mName.Set("Crate", 5);
        request.SetFromParamsWithVelocity(params, COORD3(0.0f, 0.0f, 4.0f));
        request.mType = 4;
        return request;
    }
    int32_t CountCrates(int32_t machine) {
        int32_t count = 0;
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            const auto* prop = static_cast<const cDynamicProp*>(Environment(machine).GetPropInSlot(slot));
            count += prop != nullptr && prop->mItemDef == &mCrate ? 1 : 0;
        }
        return count;
    }

    cItemManager mItems;
    cPhysicsItem mCrate;
    std::unique_ptr<cCrateReferences> mCrateReferences[2];
    cCreatingServices mCreating[2];
};

TEST_F(PropCreation, ARequestMakesThePropUnderTheSendersIdOnBothMachines) {
    int32_t id = 0;
    mSession.As(CLIENT, [&] { id = Environment(CLIENT).AllocateLocalInstanceId(); });
    cPropCreationRequestBroadcastEvent request = Request(id);
    SendAndPump(CLIENT, request);
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        auto* prop = static_cast<cDynamicProp*>(Environment(machine).GetPropByInstanceId(id));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(CountCrates(machine), 1);
        EXPECT_FLOAT_EQ(prop->mTransform->mPosition.y, 2.0f);
    }
    // Heard twice, the request makes nothing more and is reported once.
    const int32_t desyncs = GetDesyncReportCount();
    cPropCreationRequestBroadcastEvent again = Request(id);
    Deliver(HOST, again);
    EXPECT_EQ(GetDesyncReportCount(), desyncs + 1);
    EXPECT_STREQ(GetLastDesyncText(), "HandleItemCreationRequestEx - prop w/ this ID already exists?!");
    EXPECT_EQ(CountCrates(HOST), 1);
}

TEST_F(PropCreation, APeerMayNotCreateUnderAnotherPlayersId) {
    // The client names the host's own owner in its request: the host refuses it.
    const int32_t forged = MakePropInstanceId(cTwoSceneSession::UserOf(HOST), 77);
    cPropCreationRequestBroadcastEvent request = Request(forged);
    SendAndPump(CLIENT, request);
    EXPECT_EQ(Environment(HOST).GetPropByInstanceId(forged), nullptr);
    EXPECT_EQ(Environment(HOST).GetNextRawInstanceId(cTwoSceneSession::UserOf(HOST)), 0) << "no id was claimed";
    // The shared owner is anyone's to name.
    const int32_t shared = MakePropInstanceId(PROP_SHARED_OWNER, 5);
    cPropCreationRequestBroadcastEvent sharedRequest = Request(shared);
    SendAndPump(CLIENT, sharedRequest);
    EXPECT_NE(Environment(HOST).GetPropByInstanceId(shared), nullptr);
}

}  // namespace
