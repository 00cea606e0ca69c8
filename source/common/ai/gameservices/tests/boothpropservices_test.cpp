// The props a player buys from or plays at, in started game scenes with nothing faked: a refused sale
// at the pawn shop display tells the AV manager; the poker table's range check reads the players that
// are present; over the loopback session a peer's purchase dispenses the item on both machines (one
// that names another machine's player as the buyer on neither), and a booth the host confirms takes
// its player on both machines while a confirm from a peer is refused.
#include <gtest/gtest.h>

#include "source/common/ai/environmentmanager/propcontrolword.h"

#include <cstring>
#include <memory>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using gametest::cTwoSceneSession;
using testsupport::MakeItem;
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

class cAVRecorder : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override { mIds.push_back(event->mId); }
    std::vector<int32_t> mIds;
};

// The items the booths stand for and hand out, listed by the item manager.
class cBoothItems {
public:
    cBoothItems() {
        mCrate = MakeItem<cPortableItem>("Crate");
        mCrate->mDurability = 10.0f;
        mDisplay = MakeItem<cPawnShopDisplayItem>("PawnShopDisplay");
        std::strncpy(mDisplay->mItemToSpawn, "Crate", cPawnShopDisplayItem::ITEM_TO_SPAWN_SIZE - 1);
        mBooth = MakeItem<cMicroGameItem>("MicroGameBooth");
        mBooth->mMicroGameType = 3;
        for (cBaseItem* item : {static_cast<cBaseItem*>(mCrate.get()), static_cast<cBaseItem*>(mDisplay.get()),
                                static_cast<cBaseItem*>(mBooth.get())})
            mItems.AddTopLevel(item);
        cItemManager::SetInstance(&mItems);
    }
    ~cBoothItems() { cItemManager::SetInstance(nullptr); }
    std::unique_ptr<cPortableItem> mCrate;
    std::unique_ptr<cPawnShopDisplayItem> mDisplay;
    std::unique_ptr<cMicroGameItem> mBooth;
    testsupport::cBorrowedItems mItems;
};

class BoothPropServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
    }
    void TearDown() override {
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    static cEnvironmentManager& Environment(cScene& scene) { return *scene.GetAIManager()->GetEnvironmentManager(); }
    template <typename T>
    static T* ObjectOf(cDynamicProp* prop) {
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? static_cast<T*>(extension->AnswerQuery(T::TYPE_ID)) : nullptr;
    }

    bool mOwnFactory = false;
    cBoothItems mItems;
};

TEST_F(BoothPropServicesTest, ARefusedSaleAtThePawnShopDisplayPostsItsDenyEventToTheAVManager) {
    gametest::cGameWorld world;
    tDynamicPropParams params;
    params.mItem = mItems.mDisplay.get();
    params.mName = "PawnShopDisplay";
    cDynamicProp* prop = Environment(world.Scene()).CreateDynamicProp(params);
    cPawnShopDisplay* display = ObjectOf<cPawnShopDisplay>(prop);
    ASSERT_NE(display, nullptr);
    cAVManager* av = world.Scene().GetAIManager()->GetAVManager();
    ASSERT_NE(av, nullptr);
    cAVRecorder recorder;
    av->AddListener(&recorder);
    // No player data tracker gives the buyer health or money yet, so every sale is refused.
    display->TryBuy(world.Scene().GetPlayer(0));
    av->RemoveListener(&recorder);
    EXPECT_EQ(recorder.mIds, std::vector<int32_t>{cPawnShopDisplay::DENY_AV_EVENT});
    EXPECT_EQ(display->GetDispenseTime(), 0.0f) << "nothing is dispensed for a refused sale";
    Environment(world.Scene()).DestroyPropByPointer(prop);
}

TEST_F(BoothPropServicesTest, ThePokerTablesRangeCheckCountsThePlayersThatArePresent) {
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    cGameActor* players[MAX_USER_PLAYERS] = {};
    bool dormant[MAX_USER_PLAYERS] = {};
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        players[i] = scene.GetPlayer(i);
        ASSERT_NE(players[i], nullptr);
        dormant[i] = players[i]->mDormant;
        players[i]->mDormant = i != 0;
    }
    const COORD3 table(10.0f, 0.0f, 0.0f);
    struct tCase {
        COORD3 mFirst;   // player 0
        bool mSecondIn;  // player 1 present
        COORD3 mSecond;
        bool mWithin;
    };
    const tCase cases[] = {
        {COORD3(12.0f, 0.0f, 0.0f), false, COORD3(), true},
        {COORD3(20.5f, 0.0f, 0.0f), false, COORD3(), false},
        {COORD3(12.0f, 0.0f, 0.0f), true, COORD3(10.0f, 0.0f, 9.0f), true},
        {COORD3(12.0f, 0.0f, 0.0f), true, COORD3(10.0f, 0.0f, 10.5f), false},
    };
    cPokerTableSeatServices& services = GetPokerTableSeatServices();
    for (const tCase& c : cases) {
        players[0]->SetPosition(c.mFirst);
        players[1]->mDormant = !c.mSecondIn;
        players[1]->SetPosition(c.mSecond);
        EXPECT_EQ(services.ArePlayersWithinRange(table, 10.0f), c.mWithin)
            << "player 0 at x " << c.mFirst.x << ", player 1 " << (c.mSecondIn ? "present" : "absent");
    }
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) players[i]->mDormant = dormant[i];
}

// Both machines of a session, each with the props the host spawned.
class BoothLoopbackTest : public BoothPropServicesTest {
protected:
    void SetUp() override {
        BoothPropServicesTest::SetUp();
        mSession = std::make_unique<cTwoSceneSession>();
        // Each machine makes its own props under its user's ids, as joining the session sets it.
        for (int32_t machine : {HOST, CLIENT})
            Environment(mSession->Scene(machine)).SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
        mClient.SetReady(true);
        SetActiveSessionClient(&mClient);
    }
    void TearDown() override {
        SetActiveSessionClient(nullptr);
        for (int32_t machine : {HOST, CLIENT})
            mSession->As(machine, [&] { Environment(mSession->Scene(machine)).DestroyAllObjects(); });
        mSession.reset();
        BoothPropServicesTest::TearDown();
    }
    cDynamicProp* Prop(int32_t machine, int32_t id) {
        return Environment(mSession->Scene(machine)).GetDynamicPropByInstanceId(id);
    }
    // The host spawns a prop of the item; answers its instance id once both machines have it.
    int32_t SpawnOnBoth(const char* item, const COORD3& at) {
        int32_t id = -1;
        mSession->As(HOST, [&] {
            tPropSpawnRequest request;
            request.Set(item, at, tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
            id = Environment(mSession->Scene(HOST)).RequestSpawnProp(request, __FILE__, __LINE__);
        });
        mSession->Pump();
        return Prop(HOST, id) != nullptr && Prop(CLIENT, id) != nullptr ? id : -1;
    }
    // A frame of the machine's scene at the time, the prop's own update after it; then what it sent
    // reaches the other machine.
    void Frame(int32_t machine, float seconds, cDynamicPropExtension& object) {
        mSession->As(machine, [&] {
            cScene& scene = mSession->Scene(machine);
            scene.SetClock(SecondsToTicks(seconds));
            scene.SetElapsedSeconds(seconds);
            scene.Update(1.0f / 30.0f);
            object.Update(1.0f / 30.0f);
        });
        mSession->Pump();
    }

    std::unique_ptr<cTwoSceneSession> mSession;
    cP2PClient mClient;
};

TEST_F(BoothLoopbackTest, APeersPurchaseAtThePawnShopDisplayDispensesTheItemOnBothMachines) {
    const int32_t id = SpawnOnBoth("PawnShopDisplay", COORD3(4.0f, 0.0f, 0.0f));
    ASSERT_NE(id, -1);
    cPawnShopDisplay* displays[2] = {ObjectOf<cPawnShopDisplay>(Prop(HOST, id)),
                                     ObjectOf<cPawnShopDisplay>(Prop(CLIENT, id))};
    ASSERT_NE(displays[HOST], nullptr);
    ASSERT_NE(displays[CLIENT], nullptr);

    // The peer's player buys: its machine names itself and the id its next prop will have.
    const int32_t buyer = cTwoSceneSession::UserOf(CLIENT);
    int32_t item = -1;
    mSession->As(CLIENT, [&] {
        cScene& scene = mSession->Scene(CLIENT);
        const int32_t raw = Environment(scene).PeekNextInstanceId(buyer);
        item = MakePropInstanceId(buyer, raw);
        cPawnShopDisplayActivateBroadcastEvent purchase;
        purchase.Set(scene.GetPlayer(buyer), Prop(CLIENT, id), buyer, raw);
        mSession->Broadcasts(CLIENT).Broadcast(purchase, __FILE__, __LINE__);
    });
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(displays[machine]->GetBuyer(), buyer) << "machine " << machine;
        EXPECT_GT(displays[machine]->GetDispenseTime(), 0.0f) << "machine " << machine;
    }
    EXPECT_EQ(Prop(HOST, item), nullptr);

    // Two seconds on, the buyer's machine hands the item out and both machines make it.
    const float due = displays[CLIENT]->GetDispenseTime() + 0.1f;
    Frame(HOST, due, *displays[HOST]);
    EXPECT_EQ(Prop(HOST, item), nullptr) << "only the buyer's machine dispenses";
    Frame(CLIENT, due, *displays[CLIENT]);
    cDynamicProp* made[2] = {Prop(HOST, item), Prop(CLIENT, item)};
    ASSERT_NE(made[HOST], nullptr);
    ASSERT_NE(made[CLIENT], nullptr);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(made[machine]->mItemDef, mItems.mCrate.get()) << "machine " << machine;
        EXPECT_GT(made[machine]->mTransform->mPosition.y, 0.0f) << "above the display, machine " << machine;
    }
}

TEST_F(BoothLoopbackTest, APurchaseThatNamesAnotherMachinesPlayerAsTheBuyerIsRefusedOnBothMachines) {
    const int32_t id = SpawnOnBoth("PawnShopDisplay", COORD3(4.0f, 0.0f, 0.0f));
    ASSERT_NE(id, -1);
    // The peer names the host's player, who would pay and be handed the item.
    const int32_t other = cTwoSceneSession::UserOf(HOST);
    mSession->As(CLIENT, [&] {
        cScene& scene = mSession->Scene(CLIENT);
        cPawnShopDisplayActivateBroadcastEvent purchase;
        purchase.Set(scene.GetPlayer(other), Prop(CLIENT, id), other, Environment(scene).PeekNextInstanceId(other));
        mSession->Broadcasts(CLIENT).Broadcast(purchase, __FILE__, __LINE__);
    });
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        const cPawnShopDisplay* display = ObjectOf<cPawnShopDisplay>(Prop(machine, id));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetBuyer(), cPawnShopDisplay::NO_BUYER) << "machine " << machine;
        EXPECT_EQ(display->GetDispenseTime(), 0.0f) << "machine " << machine;
    }
}

TEST_F(BoothLoopbackTest, ABoothTheHostConfirmsTakesItsPlayerOnBothMachinesAndAPeersConfirmIsRefused) {
    const int32_t first = SpawnOnBoth("MicroGameBooth", COORD3(0.0f, 0.0f, 6.0f));
    const int32_t second = SpawnOnBoth("MicroGameBooth", COORD3(3.0f, 0.0f, 6.0f));
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    const auto booth = [&](int32_t machine, int32_t id) { return ObjectOf<cMicroGame>(Prop(machine, id)); };
    ASSERT_NE(booth(HOST, first), nullptr);
    ASSERT_NE(booth(CLIENT, first), nullptr);

    // The host grants the peer's player the first booth.
    const int32_t player = cTwoSceneSession::UserOf(CLIENT);
    mSession->As(HOST, [&] {
        cMicrogameActivateConfirmBroadcastEvent confirm(mSession->Scene(HOST).GetPlayer(player), Prop(HOST, first));
        mSession->Broadcasts(HOST).Broadcast(confirm, __FILE__, __LINE__);
    });
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) EXPECT_EQ(booth(machine, first)->GetUser(), player) << machine;
    // The granted player holds the claim 2 on the booth on both machines, and so owns it.
    for (int32_t machine : {HOST, CLIENT}) {
        const cDynamicProp* prop = Prop(machine, first);
        ASSERT_NE(prop->mControl, nullptr);
        EXPECT_EQ(GetControlMark(*prop->mControl, player), 2u) << machine;
        EXPECT_EQ(static_cast<int32_t>(*prop->mControl & CONTROL_OWNER_BITS), player) << machine;
    }

    // A peer may not grant: its confirm for the second booth changes it on neither machine.
    mSession->As(CLIENT, [&] {
        cMicrogameActivateConfirmBroadcastEvent confirm(mSession->Scene(CLIENT).GetPlayer(0), Prop(CLIENT, second));
        mSession->Broadcasts(CLIENT).Broadcast(confirm, __FILE__, __LINE__);
    });
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) EXPECT_TRUE(booth(machine, second)->IsFree()) << machine;
}

}  // namespace
