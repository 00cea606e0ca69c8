// The players' inventories on both machines of a co-op session, through the real handlers and the
// loopback mesh: the host's pick-ups and cycles leave both records alike, a peer's cycle about
// another machine's player is answered with the owner's current item, and "InventorySync" replaces
// the slots on both with the sent count while a count out of range, sent or received, changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"

namespace {

using gametest::cTwoSceneSession;

class InventoryLoopbackTest : public gametest::cPropSessionTest {
protected:
    void SetUp() override {
        StartSession({mCrate.get()}, {.mUserPropIds = true});
        for (int32_t machine : {HOST, CLIENT}) {
            mSession->As(machine, [&] {
                cActorManager& actors = *mSession->Scene(machine).GetActorManager();
                for (int32_t index = 0; index < 2; ++index) {
                    cPlayerActor* player = actors.GetPlayer(index);
                    player->mIndex = index;
                    player->mRole = ROLE_PLAYER;
                    player->SetInactive(false);
                    if (index != cTwoSceneSession::UserOf(machine)) player->MarkRemote();
                }
                Inventory(machine).Init();
                Inventory(machine).OnLevelRestart();
            });
        }
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t id = SpawnOnBoth("Crate", COORD3(static_cast<float>(i), 0.0f, 2.0f));
            ASSERT_GE(id, 0);
            mIds.push_back(id);
        }
    }
    cInventoryManager& Inventory(int32_t machine) {
        return *mSession->Scene(machine).GetAIManager()->GetInventoryManager();
    }
    cGameActor* Player(int32_t machine, int32_t index) { return mSession->Scene(machine).GetPlayer(index); }
    // Player 0's record on the machine: the item ids in slot order, then the current slot.
    std::string Record(int32_t machine) {
        const tInventoryInfo* record = Inventory(machine).GetRecord(0);
        std::string out;
        for (int32_t i = 0; i < record->mCount; ++i) {
            const cDynamicProp* item = record->GetItem(i);
            out += std::to_string(item != nullptr ? item->GetInstanceId() : -1) + ",";
        }
        return out + " current " + std::to_string(record->mCurrent);
    }
    void Take(int32_t id) {
        mSession->As(HOST, [&] {
            cPlayerAttachToObjectDataBroadcastEvent take;
            take.Set(Player(HOST, 0), Prop(HOST, id), 2, true);
            mSession->Broadcasts(HOST).Broadcast(take, __FILE__, __LINE__);
        });
        mSession->Pump();
    }
    // The host sends player 0's record as the last two crates (or a count of its own) and an empty
    // second record.
    void Sync(int32_t count) {
        mSession->As(HOST, [&] {
            cInventorySyncBroadcastEvent sync;
            for (int32_t i = 0; i < 2; ++i) sync.AddItem(0, Prop(HOST, mIds[2 - i]));
            sync.mP1ItemCount = count;
            mSession->Broadcasts(HOST).Broadcast(sync, __FILE__, __LINE__);
        });
    }
    void Cycle(int32_t machine, int32_t id) {
        mSession->As(machine, [&] {
            cPlayerCycleItemsBroadcastEvent cycle;
            cycle.mActor = Player(machine, 0);
            cycle.mProp = Prop(machine, id);
            mSession->Broadcasts(machine).Broadcast(cycle, __FILE__, __LINE__);
        });
        mSession->Pump();
    }

    std::unique_ptr<cPortableItem> mCrate = testsupport::MakeItem<cPortableItem>("Crate");
    std::vector<int32_t> mIds;
};

TEST_F(InventoryLoopbackTest, BothMachinesKeepTheSameRecordThroughCyclesAndSyncs) {
    for (int32_t id : mIds) Take(id);
    const std::string taken = Record(HOST);
    EXPECT_EQ(Inventory(HOST).GetRecord(0)->mCount, 3) << taken;
    EXPECT_EQ(Record(CLIENT), taken);

    // The owner's machine cycles to the first crate: both follow.
    Cycle(HOST, mIds[0]);
    const tInventoryInfo& host = *Inventory(HOST).GetRecord(0);
    EXPECT_EQ(host.GetCurrentItem(), Prop(HOST, mIds[0])) << Record(HOST);
    EXPECT_EQ(Record(CLIENT), Record(HOST));

    // A peer's cycle about the host's player: the host answers with its own current item, so the
    // peer comes back to it.
    Cycle(CLIENT, mIds[2]);
    EXPECT_EQ(host.GetCurrentItem(), Prop(HOST, mIds[0])) << Record(HOST);
    EXPECT_EQ(Record(CLIENT), Record(HOST));

    struct tCase {
        const char* mWhat;
        int32_t mCount;
        int32_t mExpectedCount;
    } const cases[] = {
        {"two sent items replace the record", 2, 2},
        {"an empty record", 0, 0},
        {"the two items again", 2, 2},
        // Refused by the reader on both machines (the host reads its own event back too).
        {"a negative count is dropped", -1, 2},
    };
    for (const tCase& c : cases) {
        Sync(c.mCount);
        mSession->Pump();
        for (int32_t machine : {HOST, CLIENT}) {
            const tInventoryInfo& record = *Inventory(machine).GetRecord(0);
            EXPECT_EQ(record.mCount, c.mExpectedCount) << c.mWhat << ", machine " << machine;
            EXPECT_GE(record.mCurrent, 0) << c.mWhat;
            EXPECT_LE(record.mCurrent, record.mCount > 0 ? record.mCount - 1 : 0) << c.mWhat;
        }
        EXPECT_EQ(Record(CLIENT), Record(HOST)) << c.mWhat;
    }

    // A received record whose second count says thirteen is dropped whole by the client's reader.
    const std::string before = Record(CLIENT);
    Sync(0);
    std::vector<uint8_t>* wire = mSession->FirstInFlight();
    ASSERT_NE(wire, nullptr);
    ASSERT_GE(wire->size(), 2u);
    ASSERT_EQ(wire->back(), 0) << "the second count ends the record";
    wire->back() = 13;
    mSession->Pump();
    EXPECT_EQ(Record(CLIENT), before);
}

}  // namespace
