// The inventory's save record and co-op snapshot: the written order, pinned bytes of two full
// inventories, the refusals of malformed input and the props a read creates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using gametest::cGameWorld;
constexpr uint32_t RECORD = cInventoryManager::SLOT_RECORD_SIZE;
// A player's block is a four-byte count followed by all twelve slot records, filled or not. Its
// size therefore does not depend on how many items are held, and player 1 starts at a fixed
// offset.
constexpr size_t PLAYER_BYTES = 4 + cInventoryManager::NUM_SLOTS * RECORD;

class InventorySaveTest : public ::testing::Test {
protected:
    // The item manager is installed as the global instance before the inventory is set up. No
    // definitions are added to it, which the test of skipped items relies on.
    void SetUp() override {
        cItemManager::SetInstance(&mItems);
        mInventory = mWorld.Scene().GetAIManager()->GetInventoryManager();
        ASSERT_NE(mInventory, nullptr);
        mInventory->Init();
        mInventory->OnLevelRestart();
    }
    // The global pointer is cleared before the fixture's own item manager is destroyed, so it
    // never points at a dead object.
    void TearDown() override { cItemManager::SetInstance(nullptr); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cGameActor* Player(int32_t index) { return mWorld.Scene().GetPlayer(index); }
    cDynamicProp* Make(const std::string& name) {
        cDynamicProp* prop = mWorld.MakeProp(name.c_str());
        EXPECT_NE(prop, nullptr) << name;
        return prop;
    }
    tInventoryInfo& Fill(int32_t player, const std::string& letters, int32_t current) {
        tInventoryInfo& record = *mInventory->GetInventoryInfo(Player(player));
        for (size_t i = 0; i < letters.size(); ++i) {
            cDynamicProp* prop = Make(std::string(1, letters[i]));
            // Both values follow from the slot index, which makes each record distinguishable in
            // the bytes: slot 4 gets durability 14 and uses 2.
            prop->mDurability = 10.0f + static_cast<float>(i);
            prop->mUses = 0.5f * static_cast<float>(i);
            EXPECT_TRUE(record.InsertItemAtIndex(static_cast<int32_t>(i), prop));
        }
        record.mCurrent = current;
        return record;
    }
    // The owner is kept aside and written back, so the slots are emptied while the record stays
    // tied to its player.
    void Clear(int32_t player) {
        tInventoryInfo& record = *mInventory->GetRecord(player);
        const tActorHandle owner = record.mOwner;
        record.Clear();
        record.mOwner = owner;
    }
    // The buffer has eight spare bytes, so a record that grows slightly shows up as a wrong
    // cursor. The 0xEE filling keeps bytes that were never written from passing as zeros. The
    // result is cut to the cursor before it is returned.
    std::vector<uint8_t> Save() {
        std::vector<uint8_t> bytes(2 * PLAYER_BYTES + 8, 0xEE);
        cSaveStream stream = cSaveStream::Writing(bytes.data(), bytes.size());
        uint32_t cursor = 0;
        EXPECT_TRUE(mInventory->Serialise(&stream, &cursor, 0));
        EXPECT_EQ(cursor, 2 * PLAYER_BYTES);
        bytes.resize(cursor);
        return bytes;
    }
    // The bytes are taken by value, so the caller's copy can be used again for another load or
    // another damaged variant.
    bool Load(std::vector<uint8_t> bytes, uint32_t flags) {
        cSaveStream stream = cSaveStream::Reading(bytes.data(), bytes.size());
        uint32_t cursor = 0;
        return mInventory->Serialise(&stream, &cursor, flags);
    }
    // The first letter of each record's name, '.' for an empty record.
    static std::string Order(const std::vector<uint8_t>& bytes, size_t player) {
        std::string out;
        for (uint32_t i = 0; i < cInventoryManager::NUM_SLOTS; ++i) {
            // Skips the blocks of earlier players, then this player's count, then i records. A
            // zero first byte marks an empty slot.
            const uint8_t* record = bytes.data() + player * PLAYER_BYTES + 4 + i * RECORD;
            out += record[0] != 0 ? static_cast<char>(record[cInventoryManager::RECORD_NAME_OFFSET]) : '.';
        }
        return out;
    }

    cGameWorld mWorld;
    cItemManager mItems;
    cInventoryManager* mInventory = nullptr;
};

TEST_F(InventorySaveTest, TheCurrentItemIsWrittenLast) {
    // Writing starts one slot below current and goes down, wrapping from 0 to 11, until current is
    // reached. For "PQRS" with current 2 the slots are 1, 0, 11 down to 4, 3 and 2, which gives Q,
    // P, eight empty records, S and R.
    struct tCase {
        const char* mLetters;
        int32_t mCurrent;
        const char* mOrder;
    } const cases[] = {
        {"PQRS", 2, "QP........SR"},
        {"PQRS", 0, "........SRQP"},
        {"PQRS", 3, "RQP........S"},
        {"", 0, "............"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mLetters);
        // Without this the new letters would be pushed in front of the previous row's items.
        Clear(0);
        Fill(0, c.mLetters, c.mCurrent);
        const std::vector<uint8_t> bytes = Save();
        EXPECT_EQ(bytes[0], std::strlen(c.mLetters));
        EXPECT_EQ(Order(bytes, 0), c.mOrder);
        EXPECT_EQ(Order(bytes, 1), "............");
    }
}

TEST_F(InventorySaveTest, TwoFullInventoriesRoundTripInPinnedBytes) {
    Fill(0, "ABCDEFGHIJKL", 5);
    // With current 0 the writing starts at slot 11, so this inventory comes out exactly reversed,
    // from X to M.
    Fill(1, "MNOPQRSTUVWX", 0);
    const std::vector<uint8_t> bytes = Save();
    // The first record of player 0 is slot 4 (E): its name, durability 14 and uses 2 at their offsets.
    const uint8_t* e = bytes.data() + 4;
    // Four bytes mark the slot as filled, and the name with its ending zero begins at offset 4.
    const uint8_t head[] = {1, 0, 0, 0, 'E', 0};
    EXPECT_EQ(std::memcmp(e, head, sizeof(head)), 0);
    const uint8_t durability[] = {0x00, 0x00, 0x60, 0x41};  // 14.0f
    const uint8_t uses[] = {0x00, 0x00, 0x00, 0x40};        // 2.0f
    // The name field takes 64 bytes after the four-byte marker, which puts the durability at 4 +
    // 64 = 68.
    EXPECT_EQ(std::memcmp(e + 68, durability, 4), 0);
    EXPECT_EQ(std::memcmp(e + 76, uses, 4), 0);
    // A 32-bit FNV-1a hash over both inventories; the multiplication wraps on purpose. Moving a
    // field or changing its width alters the sum, so a deliberate change of the format needs a new
    // pinned value here, and old saves have to be considered with it.
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
    EXPECT_EQ(hash, 3574210189u) << "pinned bytes moved: " << hash;
    EXPECT_EQ(Order(bytes, 0), "EDCBALKJIHGF");
    EXPECT_EQ(Order(bytes, 1), "XWVUTSRQPONM");

    // Read back without the apply flag: the stream is consumed and checked, nothing is made.
    const int32_t free = Environment().GetFreePropSlots();
    // Flags of 0 leave out the apply flag, so the count of free prop slots must be the same before
    // and after.
    EXPECT_TRUE(Load(bytes, 0));
    EXPECT_EQ(Environment().GetFreePropSlots(), free);
}

TEST_F(InventorySaveTest, AGameModeRecordLeavesTheLevelsPropsToTheLevel) {
    // The level-transition snapshot is written as the old level ends and read into the next one,
    // which makes its own props: the old level's must not travel in it, or they would be made a
    // second time under ids the new level hands out again.
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    // The old level is a real one: a record of no level (id 0) does not read back.
    ASSERT_TRUE(ai.GetLevel()->SetLevel(LEVEL_MAIN_MENU, 1, -1, -1, 0));
    // The counting stream runs the same serialising code without a buffer, which gives the size to
    // allocate. The position after the real write is compared with it, so counting and writing
    // cannot drift apart unnoticed.
    auto recordSize = [&ai]() {
        cGuardedStream counter = cGuardedStream::Counting();
        EXPECT_TRUE(ai.SerialiseGameModeRecord(counter, cGameData::MODE_WRITE));
        return counter.GetPosition();
    };
    const size_t size = recordSize();
    // A lower bound, because the record may hold more than the inventories; the exact size is only
    // compared with itself.
    EXPECT_GE(size, 2 * PLAYER_BYTES) << "the two players' inventories travel";
    Make("Crate");
    Make("Barrel");
    EXPECT_EQ(recordSize(), size) << "the level's props do not";
    std::vector<uint8_t> bytes(size, 0xEE);
    cGuardedStream writer = cGuardedStream::Writing(bytes.data(), bytes.size());
    ASSERT_TRUE(ai.SerialiseGameModeRecord(writer, cGameData::MODE_WRITE));
    EXPECT_EQ(writer.GetPosition(), size);
    // Taken after Crate and Barrel exist, so any prop made by the read would lower the number.
    const int32_t free = Environment().GetFreePropSlots();
    constexpr uint32_t RESTORE = 0xC0000;  // the snapshot's read at the next level's start
    cGuardedStream reader = cGuardedStream::Reading(bytes.data(), bytes.size());
    EXPECT_TRUE(ai.SerialiseGameModeRecord(reader, RESTORE));
    EXPECT_EQ(reader.GetPosition(), size);
    EXPECT_EQ(Environment().GetFreePropSlots(), free) << "nothing is made twice";
}

TEST_F(InventorySaveTest, MalformedRecordsFailTheReadBeforeAnythingIsMade) {
    Fill(0, "PQ", 1);
    // Current is slot 1, so the first record written is slot 0 with P. The offsets below therefore
    // damage a filled record and not an empty one.
    const std::vector<uint8_t> good = Save();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        const char* mWhat;
        size_t mOffset;
        std::vector<uint8_t> mBytes;
    };
    // The floats are copied as raw bytes so that they can be laid over the saved data like the
    // other patches.
    std::vector<uint8_t> nanBytes(4), infBytes(4);
    std::memcpy(nanBytes.data(), &nan, 4);
    std::memcpy(infBytes.data(), &inf, 4);
    // A count of 13 is the first one beyond the twelve slots. The name case fills all 64 bytes
    // with letters, leaving no room for the ending zero.
    const tCase cases[] = {
        {"count 13", 0, {13, 0, 0, 0}},
        {"count far out", 0, {0xff, 0xff, 0xff, 0x7f}},
        {"name without end", 4 + cInventoryManager::RECORD_NAME_OFFSET, std::vector<uint8_t>(64, 'Z')},
        {"durability not finite", 4 + 68, nanBytes},
        {"uses not finite", 4 + 76, infBytes},
    };
    const int32_t free = Environment().GetFreePropSlots();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Each row starts from the intact record, so a failure is due to that row's damage alone.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.mOffset, c.mBytes.data(), c.mBytes.size());
        EXPECT_FALSE(Load(bytes, cInventoryManager::LOAD_APPLY_FLAG));
        EXPECT_EQ(Environment().GetFreePropSlots(), free);
    }
    // A hundred bytes end inside player 0's block, long before the twelve records are complete.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
    EXPECT_FALSE(Load(cut, cInventoryManager::LOAD_APPLY_FLAG));
}

TEST_F(InventorySaveTest, SavedItemsWithoutADefinitionAreSkippedAndReportTheShortfall) {
    Fill(0, "PQ", 1);  // the item manager knows neither
    const std::vector<uint8_t> bytes = Save();
    // The record is emptied and the free slots are counted afterwards, so the comparison covers
    // only what the load does.
    Clear(0);
    const int32_t free = Environment().GetFreePropSlots();
    EXPECT_FALSE(Load(bytes, cInventoryManager::LOAD_APPLY_FLAG));
    EXPECT_EQ(Environment().GetFreePropSlots(), free);
    // Without the apply flag nothing is asked to be made, so nothing falls short.
    EXPECT_TRUE(Load(bytes, 0));
}

TEST_F(InventorySaveTest, SnapshotCountsOutsideTheirRangeFailWithNothingSent) {
    // The snapshot begins with the item count, followed by a second number whose accepted range
    // excludes 2. The count of all ones would be -1 as a signed value, so checking only an upper
    // limit on a signed number would let it through. The last row has a valid count and fails on
    // the second number alone.
    struct tCase {
        uint32_t mCount;
        uint32_t mVehicle;
    } const cases[] = {{13, 0}, {0xffffffffu, 0}, {0, 2}};
    for (const tCase& c : cases) {
        std::vector<uint8_t> bytes(16, 0);
        std::memcpy(bytes.data(), &c.mCount, 4);
        std::memcpy(bytes.data() + 4, &c.mVehicle, 4);
        cSaveStream stream = cSaveStream::Reading(bytes.data(), bytes.size());
        uint32_t cursor = 0;
        EXPECT_FALSE(mInventory->SyncNetworkState(stream, cursor)) << c.mCount << " " << c.mVehicle;
    }
    // Our own writer's snapshot reads back whole.
    Fill(0, "PQR", 1);
    std::vector<uint8_t> bytes(4096, 0);
    cSaveStream writer = cSaveStream::Writing(bytes.data(), bytes.size());
    uint32_t cursor = 0;
    ASSERT_TRUE(mInventory->SyncNetworkState(writer, cursor));
    EXPECT_EQ(bytes[0], 3);
    // Cut to what was written, so the reader has no spare bytes to fall back on and both cursors
    // must end at the same place.
    bytes.resize(cursor);
    cSaveStream reader = cSaveStream::Reading(bytes.data(), bytes.size());
    uint32_t readCursor = 0;
    EXPECT_TRUE(mInventory->SyncNetworkState(reader, readCursor));
    EXPECT_EQ(readCursor, cursor);
    bytes.back() ^= 0xff;  // a record cut short or refused fails the read
    bytes.resize(bytes.size() - 3);
    // The buffer now ends three bytes before the written end, so the last part of the snapshot
    // cannot be read in full.
    cSaveStream shortReader = cSaveStream::Reading(bytes.data(), bytes.size());
    readCursor = 0;
    EXPECT_FALSE(mInventory->SyncNetworkState(shortReader, readCursor));
}

TEST_F(InventorySaveTest, CombinableItemsAreMarkedOnlyWithTheHintSkill) {
    // Recipe: A + B makes C; D is an ingredient of D + E.
    const int32_t savedCount = gComboRecipeTable.mCount;
    const tComboRecipe saved0 = gComboRecipeTable.mRecipes[0], saved1 = gComboRecipeTable.mRecipes[1];
    gComboRecipeTable.mRecipes[0] = {HashName("C"), HashName("A"), HashName("B"), {}, {}};
    gComboRecipeTable.mRecipes[1] = {HashName("F"), HashName("D"), HashName("E"), {}, {}};
    gComboRecipeTable.mCount = 2;
    tInventoryInfo& record = Fill(0, "ABDX", 0);
    // The hashes are set by hand so that the held props match the ingredient hashes in the
    // recipes.
    for (int32_t i = 0; i < 4; ++i) record.GetItem(i)->mItemDefHash = HashName(std::string(1, "ABDX"[i]).c_str());
    // Game data is created only if none exists, and only then destroyed again at the end, so an
    // instance set up elsewhere stays alive.
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cGameData* data = cGameData::Instance();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetTracker(), nullptr);
    cPlayerDataTracker& tracker = *data->GetTracker();
    const uint8_t savedFlag = tracker.mSpecialSkillFlag;
    // With A in hand, A and B get 2 because both parts of a recipe are held. D gets 1, as its
    // partner E is absent, and X gets 0 because no recipe uses it. With the hands empty A and B
    // drop to 1. In each row the record's state equals its highest mark.
    struct tCase {
        bool mSkill;
        bool mHidden;
        int32_t mMarks[4];
        int32_t mState;
    } const cases[] = {
        {false, false, {0, 0, 0, 0}, 0},
        {true, false, {2, 2, 1, 0}, 2},
        {true, true, {1, 1, 1, 0}, 1},
    };
    for (const tCase& c : cases) {
        tracker.mSpecialSkillFlag = c.mSkill ? 1 : 0;
        record.mHidden = c.mHidden;
        mInventory->UpdateComboMarks(record);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(record.mSlots[i].mComboMark, c.mMarks[i]) << c.mSkill << c.mHidden << i;
        EXPECT_EQ(record.mComboState, c.mState);
    }
    // The checks in the loop are EXPECTs, which do not leave the function, so a wrong mark still
    // lets the shared values be restored.
    tracker.mSpecialSkillFlag = savedFlag;
    record.mHidden = false;
    gComboRecipeTable.mRecipes[0] = saved0;
    gComboRecipeTable.mRecipes[1] = saved1;
    gComboRecipeTable.mCount = savedCount;
    if (ownData) cGameData::Destroy();
}

}  // namespace
