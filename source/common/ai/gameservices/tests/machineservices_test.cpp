// The game's answers to the vending machines and the slot machines, in a started game scene with
// nothing faked: a vending machine sells the local player an item, which comes out of the machine as
// that player's prop; a slot machine spins for the player who pays, and its claim falls when its spin
// has paid out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Builds machine props from item definitions in a live scene, drives their extensions, and
// compares stock, claims, seats and the health and money they see with the player data tracker. A
// test makes a definition with Own, turns it into a prop with Make, then calls the extension
// directly or steps it with RunFor. The tracker, the game data, the object factory and the item
// manager are process-wide state, so SetUp notes what it found and TearDown puts it back. Props
// are destroyed first, while the scene and the definitions they were made of still exist.
class MachineServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Whether the factory and the game data already existed is noted before either is created.
        // TearDown destroys just what this fixture made, so an instance set up elsewhere survives
        // the test.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mOwnGameData = cGameData::Instance() == nullptr;
        if (mOwnGameData) cGameData::Create();
        ASSERT_NE(Tracker(), nullptr);
        mSavedMoney = Tracker()->mMoney;
        mSavedHealth = Tracker()->mHealth;
        mWorld = std::make_unique<gametest::cGameWorld>();
        // Written after the world is built, so the tests start from 500 and 100 whatever building
        // the scene did to the tracker.
        Tracker()->mMoney = 500;
        Tracker()->mHealth = 100.0f;
        mSavedItems = cItemManager::Instance();
    }
    void TearDown() override {
        // Environment() goes through mWorld, so the props have to be destroyed before the world is
        // reset.
        for (cDynamicProp* prop : mProps) Environment()->DestroyPropByPointer(prop);
        mWorld.reset();
        // A test may have installed mItems, which dies with the fixture; the global pointer must
        // stop referring to it before then.
        cItemManager::SetInstance(mSavedItems);
        Tracker()->mMoney = mSavedMoney;
        Tracker()->mHealth = mSavedHealth;
        if (mOwnGameData) cGameData::Destroy();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    // Null when there is no game data. SetUp asserts on that once, and the later uses dereference
    // the result without a check.
    static cPlayerDataTracker* Tracker() {
        cGameData* data = cGameData::Instance();
        return data != nullptr ? data->GetTracker() : nullptr;
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }
    // Returns null when the environment creates nothing, so callers assert on the result. A
    // created prop is recorded for TearDown and marked ready by hand, with its position written to
    // the live transform as well as to the parameters.
    cDynamicProp* Make(const cBaseItem& item, const COORD3& at) {
        tDynamicPropParams params;
        params.mItem = &item;
        params.mName = item.GetName();
        params.mPosition = at;
        // The events name the machine by its instance id.
        params.mInstanceId = Environment()->AllocateInstanceId(0, Environment()->PeekNextInstanceId(0));
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        mProps.push_back(prop);
        prop->mTransform->mPosition = at;
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        return prop;
    }
    // A definition that outlives the props made of it.
    template <typename T>
    T* Own(const char* name) {
        // Moving the unique_ptr into mOwned does not move the item itself, so the raw pointer
        // stays good even when the vector grows.
        std::unique_ptr<T> item = testsupport::MakeItem<T>(name);
        T* raw = item.get();
        mOwned.push_back(std::move(item));
        return raw;
    }
    // Steps the scene clock and the one machine together at 30 frames a second, the clock first,
    // so the machine sees the new time during its update. No other prop is updated: 0.7 seconds is
    // about 21 updates of this machine and nothing else.
    void RunFor(cDynamicPropExtension& machine, float seconds) {
        constexpr float FRAME = 1.0f / 30.0f;
        for (float t = 0.0f; t < seconds; t += FRAME) {
            Scene().SetElapsedSeconds(Scene().GetElapsedSeconds() + FRAME);
            machine.Update(FRAME);
        }
    }

    bool mOwnFactory = false;
    bool mOwnGameData = false;
    int32_t mSavedMoney = 0;
    float mSavedHealth = 0.0f;
    cItemManager* mSavedItems = nullptr;
    // What the machines hand out, known to the item manager by name while the test runs.
    std::unique_ptr<cPortableItem> mCan = testsupport::MakeItem<cPortableItem>("SodaCan");
    testsupport::cBorrowedItems mItems;
    // Declared ahead of mWorld, so reverse destruction also releases the definitions after the
    // world.
    std::vector<std::unique_ptr<cBaseItem>> mOwned;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    // Plain pointers to props the environment manager destroys; TearDown hands each one back to
    // it.
    std::vector<cDynamicProp*> mProps;
};

TEST_F(MachineServicesTest, AVendingMachineSellsTheLocalPlayerAnItemThatComesOutAsThatPlayersProp) {
    cVendingMachineItem* soda = Own<cVendingMachineItem>("Soda");
    soda->mCost = 50;
    soda->mMaxToDispense = 2;
    soda->mDispensedItem.Set("SodaCan");
    // The machine knows its goods by the name "SodaCan" alone, so the definition must be
    // registered, and this manager installed, before the sale looks it up.
    mItems.AddTopLevel(mCan.get());
    cItemManager::SetInstance(&mItems);
    const COORD3 at(3.0f, 0.0f, 4.0f);
    cDynamicProp* prop = Make(*soda, at);
    ASSERT_NE(prop, nullptr);
    cVendingMachine* machine = prop->GetExtension() != nullptr ? prop->GetExtension()->AsVendingMachine() : nullptr;
    ASSERT_NE(machine, nullptr);
    // The stock is read after a zero-length update, when it equals the definition's limit of 2.
    // The two purchases below then take it to 1 and to 0.
    machine->Update(0.0f);
    ASSERT_EQ(machine->GetStock(), 2);

    // The sale runs through the machine activation event; the item follows half a second later.
    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    machine->Use(player);
    EXPECT_EQ(machine->GetStock(), 1);
    EXPECT_GT(machine->GetDispenseTime(), 0.0f) << "the local buyer waits for its item";
    EXPECT_EQ(Environment()->FindPropByNameString("SodaCan"), nullptr);
    // Runs past the half-second wait with 0.2 seconds to spare, so frame rounding cannot leave the
    // item still inside the machine.
    RunFor(*machine, 0.7f);
    cDynamicProp* item = Environment()->FindPropByNameString("SodaCan");
    ASSERT_NE(item, nullptr) << "the machine gave its item";
    // The machine created this prop, not Make, so it has to be added by hand to be destroyed in
    // TearDown.
    mProps.push_back(item);
    ASSERT_NE(item->mControl, nullptr);
    EXPECT_EQ(GetControlMark(*item->mControl, Scene().GetLocalUserPlayer()), 2u) << "the buyer's claim";
    // One control word holds both answers: the claim mark read for the buyer above, and the owner
    // bits, which equal the buyer's player index.
    EXPECT_EQ(*item->mControl & CONTROL_OWNER_BITS, static_cast<uint32_t>(Scene().GetLocalUserPlayer()));
    const COORD3 out = item->mTransform->mPosition;
    EXPECT_NEAR(out.x, at.x, 0.5f) << "launched from the machine";
    EXPECT_NEAR(out.z, at.z, 0.5f);
    EXPECT_GT(item->mSettleTime, 0.0f);

    // Another player's purchase is not this machine's local sale: the stock falls, nothing waits.
    machine->OnMachineActivate(Scene().GetPlayer(1));
    EXPECT_EQ(machine->GetStock(), 0);
    EXPECT_EQ(machine->GetDispenseTime(), 0.0f);
}

TEST_F(MachineServicesTest, ASlotMachineSpinsForThePayingPlayerAndLetsItsClaimGoOnceItPaidOut) {
    cSlotMachineItem* bandit = Own<cSlotMachineItem>("OneArmedBandit");
    bandit->mCost = 100;
    bandit->mPayoutCount = 1;
    bandit->mPayoutAmount = 200;
    cDynamicProp* prop = Make(*bandit, COORD3(0.0f, 0.0f, 6.0f));
    ASSERT_NE(prop, nullptr);
    cSlotMachine* machine = prop->GetExtension() != nullptr ? prop->GetExtension()->AsSlotMachine() : nullptr;
    ASSERT_NE(machine, nullptr);
    machine->Update(0.0f);
    ASSERT_EQ(machine->GetPayoutsLeft(), 1);
    ASSERT_NE(prop->mControl, nullptr);

    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // The tracker holds 500 against a cost of 100, so money does not stand in the way of this
    // spin.
    machine->TryActivate(player);
    EXPECT_TRUE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE)) << "the activation event started the spin";
    EXPECT_EQ(GetControlMark(*prop->mControl, 0), 2u) << "the player claims the machine while it spins";
    machine->TryActivate(player);  // busy: no second spin

    RunFor(*machine, 1.5f);
    EXPECT_FALSE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE)) << "the spin ran its time";
    EXPECT_EQ(machine->GetPayoutsLeft(), 0);
    EXPECT_EQ(GetControlMark(*prop->mControl, 0), 0u) << "paid out, the claim falls";

    // Without health the player cannot play.
    Tracker()->mHealth = 0.0f;
    bandit->mPayoutCount = 0;
    machine->TryActivate(player);
    EXPECT_FALSE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE));
}

// The same booth and services are asked twice, with the tracker's health changed from 100 to 0 in
// between. Nothing is rebuilt, so an answer remembered from the first call would fail the second
// half.
TEST_F(MachineServicesTest, TheBoothsTheShopAndThePokerSeatSeeThePlayersHealth) {
    cMicroGameItem* booth = Own<cMicroGameItem>("MicroGameBooth");
    booth->mMicroGameType = 3;
    cDynamicProp* prop = Make(*booth, COORD3(0.0f, 0.0f, 8.0f));
    ASSERT_NE(prop, nullptr);
    cMicroGame* game = prop->GetExtension() != nullptr ? prop->GetExtension()->AsMicroGame() : nullptr;
    ASSERT_NE(game, nullptr);
    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);

    EXPECT_TRUE(game->CanStart(*player)) << "a healthy player may start the booth";
    EXPECT_EQ(GetPawnShopDisplayServices().GetPlayerHealth(), 100.0f);
    EXPECT_EQ(GetPokerTableSeatServices().GetPlayerHealth(), 100.0f);

    Tracker()->mHealth = 0.0f;
    EXPECT_FALSE(game->CanStart(*player)) << "a dead player may not";
    EXPECT_EQ(GetPawnShopDisplayServices().GetPlayerHealth(), 0.0f);
    EXPECT_EQ(GetPokerTableSeatServices().GetPlayerHealth(), 0.0f);
}

// The pawn shop weighs a price against the tracker's money.
TEST_F(MachineServicesTest, TheShopSeesTheTrackersMoney) {
    // Nothing, an ordinary sum and a million each come back unchanged, so the service neither caps
    // the amount nor keeps the one from the previous pass.
    for (int32_t money : {0, 750, 1000000}) {
        Tracker()->mMoney = money;
        EXPECT_EQ(GetPawnShopDisplayServices().GetPlayerMoney(), money);
    }
}

// The poker table's buy-in is weighed against the tracker's money, and an actor that already holds a
// seat (the table it sits at, or a minigame's) is not seated again.
TEST_F(MachineServicesTest, ThePokerSeatSeesTheTrackersMoneyAndASeatAlreadyHeld) {
    cPokerTableSeatServices& seats = GetPokerTableSeatServices();
    Tracker()->mMoney = 750;
    EXPECT_EQ(seats.GetPlayerMoney(), 750);
    Tracker()->mMoney = 0;
    EXPECT_EQ(seats.GetPlayerMoney(), 0);

    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(seats.HasEngagement(*player));
    // The booth definition serves here just to get a prop that the seat field can point at; its
    // extension is not used.
    cMicroGameItem* booth = Own<cMicroGameItem>("SeatTable");
    cDynamicProp* table = Make(*booth, COORD3(0.0f, 0.0f, 8.0f));
    ASSERT_NE(table, nullptr);
    player->GetStatusInfo().mSeat = reinterpret_cast<cSceneObject*>(static_cast<cProp*>(table));
    EXPECT_TRUE(seats.HasEngagement(*player));
    // Clearing the field shows that the answer follows it, and it also keeps the player from
    // pointing at the table once TearDown destroys it.
    player->GetStatusInfo().mSeat = nullptr;
    EXPECT_FALSE(seats.HasEngagement(*player));
}

}  // namespace
