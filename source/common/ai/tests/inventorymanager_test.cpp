// The players' inventories: the slot examples with the kept current slot, the refused inserts and
// their logs, capacity, cycling targets, stowing and the removal of a destroyed prop.
#include "source/common/ai/inventorymanager/inventorymanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using gametest::cNamed;

// gtest builds a new fixture object for each test, so every test starts with its own world, props
// and inventories. The helpers translate between letter strings and slot contents, so a row can
// state its start as "PQR" and its outcome as "PNQR".
class InventoryTest : public ::testing::Test {
protected:
    // ASSERT_NE leaves SetUp at once and gtest then skips the test body, so no test runs with a
    // null manager. Init comes before OnLevelRestart, the same order in which the table tests
    // reset the records between their rows.
    void SetUp() override {
        mInventory = mWorld.Scene().GetAIManager()->GetInventoryManager();
        ASSERT_NE(mInventory, nullptr);
        mInventory->Init();
        mInventory->OnLevelRestart();
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cGameActor* Player(int32_t index) { return mWorld.Scene().GetPlayer(index); }
    // An ASSERT cannot be used in a function that returns a value, so a failed creation is only
    // recorded here and the null still reaches the caller.
    cDynamicProp* Make(const char* name) {
        cDynamicProp* prop = mWorld.MakeProp(name);
        EXPECT_NE(prop, nullptr) << name;
        return prop;
    }
    // Props named by letter, made once each.
    cDynamicProp* Letter(char letter) {
        // Looking the letter up first makes equal letters mean the same prop: "PQP" puts one prop
        // into slots 0 and 2. The list is not told when a prop is destroyed, so a letter must not
        // be asked for again after its prop has gone.
        for (auto& [name, prop] : mLetters)
            if (name == letter) return prop;
        const char text[2] = {letter, 0};
        mLetters.emplace_back(letter, Make(text));
        return mLetters.back().second;
    }
    // The record of player 0 filled with the letters in order, current as given.
    tInventoryInfo& Fill(const std::string& letters, int32_t current) {
        // The record must be empty beforehand, since inserting at 0, 1, 2 would push older items
        // up instead of replacing them. Going upwards matters too, because an index above the
        // count is refused. Current is written last, so the requested value stands whatever the
        // inserts did to it.
        tInventoryInfo& record = *mInventory->GetInventoryInfo(Player(0));
        for (size_t i = 0; i < letters.size(); ++i)
            EXPECT_TRUE(record.InsertItemAtIndex(static_cast<int32_t>(i), Letter(letters[i])));
        record.mCurrent = current;
        return record;
    }
    // An empty slot below the count, or a prop with no name, becomes '.', so a hole shows up in
    // the comparison instead of silently shortening the string.
    std::string Letters(const tInventoryInfo& record) {
        std::string out;
        for (int32_t i = 0; i < record.mCount; ++i) {
            const cDynamicProp* item = record.GetItem(i);
            out += item != nullptr && item->GetName() != nullptr ? item->GetName()[0] : '.';
        }
        return out;
    }

    cGameWorld mWorld;
    cInventoryManager* mInventory = nullptr;
    std::vector<std::pair<char, cDynamicProp*>> mLetters;
};

TEST_F(InventoryTest, SlotExamplesKeepTheCurrentSlotOnTheHeldItem) {
    // The removals settle the current slot differently. From "PQR" with Q current at 1, removal by
    // prop leaves current at 1, now R, while removal everywhere moves it back to 0, onto P. With R
    // current at 2, removal by prop goes to 0 but removal with a null prop goes to 1.
    enum eOp { PICK_UP, REMOVE_BY_PROP, REMOVE_NONE, REMOVE_EVERYWHERE };
    struct tCase {
        const char* mStart;
        int32_t mCurrent;
        eOp mOp;
        char mProp;
        const char* mResult;
        // A pickup goes into the current slot and pushes the rest up: "PQR" with current 1 becomes
        // "PNQR", and current 1 now names N. In the "PQP" row both copies of P must go, leaving
        // "Q" with current 0.
        int32_t mResultCurrent;
    } const cases[] = {
        {"PQR", 1, PICK_UP, 'N', "PNQR", 1},
        {"", 0, PICK_UP, 'N', "N", 0},
        {"PQR", 2, REMOVE_BY_PROP, 'R', "PQ", 0},  // the current last item by prop
        {"PQR", 1, REMOVE_BY_PROP, 'R', "PQ", 1},  // a last item that is not current leaves current
        {"PQR", 2, REMOVE_BY_PROP, 'P', "QR", 1},  // a slot below current moves it down
        {"PQR", 0, REMOVE_BY_PROP, 'Q', "PR", 0},
        {"PQR", 1, REMOVE_BY_PROP, 'Q', "PR", 1},  // the current item, not the last: current stays
        {"PQR", 2, REMOVE_NONE, 0, "PQ", 1},       // the current last slot by none moves back
        {"PQR", 0, REMOVE_NONE, 0, "QR", 0},
        {"PQP", 2, REMOVE_EVERYWHERE, 'P', "Q", 0},
        {"PQR", 0, REMOVE_EVERYWHERE, 'R', "PQ", 0},  // a slot above current leaves it
        {"PQR", 2, REMOVE_EVERYWHERE, 'Q', "PR", 1},
        {"PQR", 1, REMOVE_EVERYWHERE, 'Q', "PR", 0},
    };
    // The records are reset for each row while the lettered props are reused, so what a row starts
    // with depends only on its own string and current slot.
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mStart) + " current " + std::to_string(c.mCurrent));
        mInventory->Init();
        mInventory->OnLevelRestart();
        tInventoryInfo& record = Fill(c.mStart, c.mCurrent);
        cDynamicProp* prop = c.mProp != 0 ? Letter(c.mProp) : nullptr;
        // This has to be read before the operation, because a pickup puts the new prop into the
        // current slot. It is null for the row that starts empty, and the stowing check is then
        // skipped.
        cDynamicProp* oldCurrent = record.GetCurrentItem();
        switch (c.mOp) {
            case PICK_UP: mInventory->AddPickedUpProp(Player(0), prop); break;
            case REMOVE_BY_PROP: mInventory->RemoveProp(Player(0), prop); break;
            case REMOVE_NONE: mInventory->RemoveProp(Player(0), nullptr); break;
            case REMOVE_EVERYWHERE: mInventory->RemovePropEverywhere(prop); break;
        }
        EXPECT_EQ(Letters(record), c.mResult);
        EXPECT_EQ(record.mCurrent, c.mResultCurrent);
        if (c.mOp == PICK_UP && oldCurrent != nullptr) {
            EXPECT_NE(oldCurrent->IsHidden(), 0) << "the old current item is stowed";
            EXPECT_EQ(prop->IsHidden(), 0);
        }
    }
}

TEST_F(InventoryTest, AFullRecordOrAGapRefusesTheInsertAndBothOperationsLogEverySlot) {
    tInventoryInfo& record = *mInventory->GetInventoryInfo(Player(0));
    // Thirteen props for twelve slots: the last one exists only to be refused.
    cDynamicProp* props[13];
    for (int32_t i = 0; i < 13; ++i) props[i] = Make(("Item" + std::to_string(i)).c_str());
    // An index equal to the count appends, but index 1 in an empty record would leave slot 0 as a
    // gap.
    EXPECT_FALSE(record.InsertItemAtIndex(1, props[0])) << "above the count";
    EXPECT_EQ(record.mCount, 0);
    for (int32_t i = 0; i < 12; ++i) ASSERT_TRUE(record.InsertItemAtIndex(i, props[i]));
    // The capture encloses just the refused insert, so the text checked further down can only come
    // from that call: a refusal is logged as well.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(record.InsertItemAtIndex(3, props[12]));
    const std::string refused = testing::internal::GetCapturedStdout();
    EXPECT_EQ(record.mCount, 12);
    EXPECT_EQ(record.GetItem(3), props[3]) << "nothing was overwritten";
    EXPECT_EQ(record.Find(props[12]), -1);

    testing::internal::CaptureStdout();
    record.RemoveItemAtIndex(11, true);
    const std::string removed = testing::internal::GetCapturedStdout();
    const std::string head = "tInventoryInfo::RemoveItemAtIndex - Player = 0, Index = 11, Prop = Item11(" +
                             std::to_string(props[11]->GetInstanceId()) + "), Update Current = True\n";
    // rfind with position 0 can match only at the very start, so this is a "starts with" check on
    // the log.
    EXPECT_EQ(removed.rfind(head, 0), 0u) << removed;
    // Slot 11 held Item11 until this call, so the NULL line shows that the listing is taken after
    // the removal. An empty slot is printed with the id -1.
    EXPECT_NE(removed.find("tInventoryInfo >>> 11 - NULL(-1)\n"), std::string::npos);
    EXPECT_NE(removed.find("tInventoryInfo >>> 0 - Item0(" + std::to_string(props[0]->GetInstanceId()) + ")\n"),
              std::string::npos);
    EXPECT_NE(refused.find("tInventoryInfo::InsertItemAtIndex - Player = 0, Index = 3, Prop = Item12("),
              std::string::npos);

    // A handle kept past its prop's destruction reads as an empty slot.
    const tPropHandle stale = record.mSlots[0].mItem;
    // The handle was copied first because destroying the prop also takes it out of the record,
    // which moves Item1 from slot 1 down to slot 0.
    Environment().DestroyProp(props[0]->GetSlot());
    EXPECT_EQ(record.Find(props[1]), 0) << "the destroyed prop left the record";
    record.mSlots[0].mItem = stale;
    EXPECT_EQ(record.GetItem(0), nullptr);
}

TEST_F(InventoryTest, CapacityIsClampedToTheRecordAndRemoteActorsHaveNoFreeSlot) {
    // With the override off the number is ignored and the capacity is 4, even for 9. With it on,
    // zero and negative numbers also give 4, 7 and 12 are taken as they are, and 40 is cut to the
    // record's twelve slots.
    struct tCase {
        bool mOverride;
        int32_t mNumber;
        int32_t mCapacity;
    } const cases[] = {{false, 9, 4}, {true, 0, 4}, {true, -3, 4}, {true, 7, 7}, {true, 12, 12}, {true, 40, 12}};
    for (const tCase& c : cases) {
        gConfig.override_player_inventory_slots = c.mOverride;
        gConfig.number_of_player_inventory_slots = c.mNumber;
        EXPECT_EQ(mInventory->GetCapacity(), c.mCapacity) << c.mOverride << " " << c.mNumber;
    }
    // A capacity of two with one item held leaves one slot free. The same record is then refused
    // once its player is not locally controlled, so that refusal cannot come from a full
    // inventory.
    gConfig.override_player_inventory_slots = true;
    gConfig.number_of_player_inventory_slots = 2;
    Fill("P", 0);
    EXPECT_TRUE(mInventory->HasFreeSlot(Player(0)));
    EXPECT_EQ(mInventory->GetFreeSlotCount(Player(0)), 1);
    Player(0)->mNotLocallyControlled = true;
    EXPECT_FALSE(mInventory->HasFreeSlot(Player(0)));
    Player(0)->mNotLocallyControlled = false;
    EXPECT_EQ(mInventory->GetInventoryInfo(Player(1))->mCount, 0);
    EXPECT_EQ(mInventory->GetInventoryInfo(mWorld.Scene().GetNPC(0)), nullptr) << "an NPC has no record";
}

TEST_F(InventoryTest, CycleTargetsWrapAndEmptyHandsTakeTheCurrentItemOut) {
    // In mFrom, -1 means that nothing is in the hands; in mTo it means there is nothing to switch
    // to. Three items with current 2 go right to slot 0. With the hands empty and current 1, right
    // takes out slot 1 itself, while left goes to slot 0. A single item already in hand has no
    // other target, so the result is 0 and -1.
    struct tCase {
        int32_t mCount;
        int32_t mCurrent;
        bool mHidden;
        int32_t mRequest;
        int32_t mFrom;
        int32_t mTo;
    } const cases[] = {
        {3, 2, false, tInventoryInfo::CYCLE_RIGHT, 2, 0},    {3, 0, false, tInventoryInfo::CYCLE_LEFT, 0, 2},
        {3, 1, true, tInventoryInfo::CYCLE_RIGHT, -1, 1},    {3, 1, true, tInventoryInfo::CYCLE_LEFT, -1, 0},
        {1, 0, true, tInventoryInfo::CYCLE_LEFT, -1, 0},     {1, 0, false, tInventoryInfo::CYCLE_RIGHT, 0, -1},
        {12, 11, false, tInventoryInfo::CYCLE_RIGHT, 11, 0}, {3, 1, false, tInventoryInfo::CYCLE_RESELECT, -1, 1},
    };
    for (const tCase& c : cases) {
        mInventory->Init();
        mInventory->OnLevelRestart();
        tInventoryInfo& record = Fill(std::string("ABCDEFGHIJKL").substr(0, c.mCount), c.mCurrent);
        record.mHidden = c.mHidden;
        // 99 is neither a slot nor the -1 marker, so an output that CycleTarget leaves unwritten
        // fails the comparison.
        int32_t from = 99, to = 99;
        record.CycleTarget(c.mRequest, &from, &to);
        EXPECT_EQ(from, c.mFrom) << c.mCount << " " << c.mCurrent << " " << c.mRequest;
        EXPECT_EQ(to, c.mTo) << c.mCount << " " << c.mCurrent << " " << c.mRequest;
    }
    // With no items at all the neighbour search has to end with -1 instead of wrapping round for
    // ever.
    tInventoryInfo empty;
    EXPECT_EQ(empty.NextOccupiedSlot(0), -1);
    EXPECT_EQ(empty.PrevOccupiedSlot(0), -1);
}

TEST_F(InventoryTest, ASelectionStowsTheOldItemAndAReselectRequestSendsTheCurrentItem) {
    tInventoryInfo& record = Fill("PQR", 0);
    // The call names the player by index, then the new slot, then the instance id of P, which is
    // the item in hand before the selection.
    mInventory->SelectSlot(0, 2, Letter('P')->GetInstanceId());
    EXPECT_EQ(record.mCurrent, 2);
    EXPECT_NE(Letter('P')->IsHidden(), 0);
    EXPECT_EQ(Player(0)->GetStatusInfo().mInventory.mSwapTo.Get(), Letter('R'));

    // A cycle event about an item already in another player's inventory is a desync.
    mInventory->OnLevelRestart();
    // The restart alone keeps player 0's selection: current is still expected to be 2 after the
    // event has been turned down.
    tInventoryInfo& other = *mInventory->GetInventoryInfo(Player(1));
    ASSERT_TRUE(other.InsertItemAtIndex(0, Make("Other")));
    // The check compares a difference, so reports counted earlier do not disturb it.
    const int32_t reports = GetDesyncReportCount();
    mInventory->OnCycleItems(Player(0), other.GetItem(0));
    EXPECT_EQ(GetDesyncReportCount(), reports + 1);
    EXPECT_EQ(record.mCurrent, 2);

    // Stowing empties the hands; the inventory sync takes the sent count and clamps current.
    mInventory->StowCurrentItem(Player(0));
    EXPECT_TRUE(record.mHidden);
    EXPECT_NE(Letter('R')->IsHidden(), 0);
    // The remaining eleven entries are null, and with a count of one they must not matter.
    cDynamicProp* sent[12] = {Letter('Q')};
    // Current was 2, but only slot 0 is filled after the sync, so it has to come down to 0.
    mInventory->ApplyInventorySync(0, sent, 1);
    EXPECT_EQ(record.mCount, 1);
    EXPECT_EQ(record.mCurrent, 0);
    EXPECT_EQ(record.GetItem(0), Letter('Q'));
    // The array has twelve entries, so a count of 13 must be turned down before the entries are
    // read, or the read would run past its end.
    mInventory->ApplyInventorySync(0, sent, 13);
    EXPECT_EQ(record.mCount, 1) << "a count above twelve changes nothing";
}

TEST_F(InventoryTest, StowedItemsFollowTheirOwnerAndADestroyedPropLeavesEveryInventory) {
    tInventoryInfo& record = Fill("PQ", 0);
    // P is current and not hidden, so it counts as held; Q is in the record but not in the hands,
    // and is the one that has to move to the player's position.
    Player(0)->SetPosition(COORD3(5.0f, 1.0f, -2.0f));
    mInventory->KeepItemsWithOwner();
    EXPECT_FLOAT_EQ(Letter('Q')->mTransform->mPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(Letter('Q')->mTransform->mPosition.z, -2.0f);
    EXPECT_NE(Letter('P')->mTransform->mPosition.x, 5.0f) << "the held item stays in the hands";
    Environment().DestroyProp(Letter('Q')->GetSlot());
    EXPECT_EQ(record.mCount, 1);
    EXPECT_EQ(Letters(record), "P");
}

TEST_F(InventoryTest, TheWalkieTalkieAndIgnoredReleasesStayOutAndChangesLieHalfASecondApart) {
    cNamed<cPortableItem> walkie("VardoWalkieTalkie");
    cNamed<cPortableItem> keepsake("Keepsake");
    // With this value ReleaseItem leaves the item in the record, while RemoveItem still takes it
    // out. The two calls further down show that difference on the same prop.
    keepsake.mInventoryInteractionType = 2;
    tDynamicPropParams params;
    params.mItem = &walkie;
    // The parameters are reused for the second prop, so the id is allocated afresh for each one.
    params.mInstanceId = Environment().AllocateLocalInstanceId();
    cDynamicProp* phone = Environment().CreateDynamicProp(params);
    params.mItem = &keepsake;
    params.mInstanceId = Environment().AllocateLocalInstanceId();
    cDynamicProp* kept = Environment().CreateDynamicProp(params);
    ASSERT_TRUE(phone && kept);
    tInventoryInfo& record = *mInventory->GetInventoryInfo(Player(0));
    mInventory->AddPickedUpProp(Player(0), phone);
    EXPECT_EQ(record.mCount, 0) << "the walkie-talkie never enters";
    mInventory->AddPickedUpProp(Player(0), kept);
    ASSERT_EQ(record.mCount, 1);
    mInventory->ReleaseItem(Player(0), kept);
    EXPECT_EQ(record.mCount, 1) << "its pickup record keeps it when released";
    mInventory->RemoveItem(Player(0), kept);
    EXPECT_EQ(record.mCount, 0);

    // Each change stamps the status; the next one waits until half a second has passed.
    cScene& scene = mWorld.Scene();
    scene.SetElapsedSeconds(10.0f);
    // The stamp is at 10.0 seconds: 10.49 is still too early, while 10.5 is accepted, so the limit
    // itself belongs to the allowed side.
    Player(0)->GetStatusInfo().mInventory.mLastItemChange = 10.0f;
    EXPECT_FALSE(mInventory->CanUseInventory(Player(0)));
    scene.SetElapsedSeconds(10.49f);
    EXPECT_FALSE(mInventory->CanUseInventory(Player(0)));
    scene.SetElapsedSeconds(10.5f);
    EXPECT_TRUE(mInventory->CanUseInventory(Player(0)));
    // The waiting time is already over here, so only the lock can cause the refusal.
    mInventory->mLocked = true;
    EXPECT_FALSE(mInventory->CanUseInventory(Player(0))) << "the lock forbids it";
}

}  // namespace
