// The item model slots: claims, reuse, replacement, attachment from streams and peers, and release.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetmanager.h"

namespace {

// Fixture that gives each test a fresh manager whose slot-use query answers from mInUse. A test
// makes a slot count as in use by inserting its key, without any game running behind it. Tests
// that loop over cases also call SetUp and TearDown themselves, so that no slot or record carries
// over from one case to the next.
class ItemModelSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        mAssets = cAssetManager::Create();
        mAssets->SetSlotUseQuery(
            [](void* context, int32_t player, int32_t slot) {
                // The lambda captures nothing; the fixture arrives through the context pointer
                // handed over with it. The set is read at the time of each query, so keys inserted
                // after SetUp count too. Slot numbers stay below 28, so keys of different players
                // cannot collide: player 1, slot 14 is 114.
                const auto* self = static_cast<const ItemModelSlotTest*>(context);
                return self->mInUse.count(player * 100 + slot) != 0;
            },
            this);
    }
    void TearDown() override { cAssetManager::Destroy(); }
    // Fills every slot of the player's range with its own name ("m<slot>"), each loaded and used once.
    void FillRange(int32_t player) {
        int32_t first = 0, count = 0;
        cAssetManager::GetCustomRowRange(player, first, count);
        for (int32_t slot = first; slot < first + count; ++slot) {
            // Relies on empty slots being taken in ascending order, so the slot returned equals
            // the loop counter.
            ASSERT_EQ(mAssets->AcquireSlot(player, Name(slot).c_str()), slot);
            // A fresh claim is still in the issuing state, and such a record is not replaceable;
            // marking it complete makes the slot a candidate for replacement.
            mAssets->SetSlotModelState(slot, cAssetManager::MODEL_RECORD_COMPLETE);
            mAssets->GetItemModelSlotForUse(slot)->mUseCount = 1;
        }
    }
    static std::string Name(int32_t slot) { return "m" + std::to_string(slot); }
    // The lookup is dereferenced unchecked, so the slot must lie inside the table, 0 to 27.
    const cAssetManager::tItemModelSlot& Slot(int32_t slot) const { return *mAssets->GetItemModelSlot(slot); }
    void SetUses(int32_t slot, int32_t uses) { mAssets->GetItemModelSlotForUse(slot)->mUseCount = uses; }

    cAssetManager* mAssets = nullptr;
    std::set<int32_t> mInUse;  // player * 100 + slot
};

TEST_F(ItemModelSlotTest, EachPlayerClaimsInItsOwnRangeAndAnyOtherValueInAll) {
    const struct {
        int32_t mPlayer, mFirst, mCount;
    } cases[] = {{0, 0, 14}, {1, 14, 14}, {2, 0, 28}, {-1, 0, 28}};
    for (const auto& c : cases) {
        // Starting from -5, a value no row expects, shows that both outputs are really written.
        int32_t first = -5, count = -5;
        cAssetManager::GetCustomRowRange(c.mPlayer, first, count);
        EXPECT_EQ(first, c.mFirst) << c.mPlayer;
        EXPECT_EQ(count, c.mCount) << c.mPlayer;
    }
    EXPECT_EQ(mAssets->AcquireSlot(0, "bat"), 0);
    EXPECT_EQ(mAssets->AcquireSlot(1, "bat"), 14);
    EXPECT_EQ(mAssets->AcquireSlot(0, "pipe"), 1);
    // "pipe" sits in slot 1. Player 1 searches only 14 to 27 and misses it, while the value 2
    // searches the whole table and finds it.
    EXPECT_EQ(mAssets->FindSlot(1, "pipe"), -1);
    EXPECT_EQ(mAssets->FindSlot(2, "pipe"), 1);
    EXPECT_EQ(mAssets->AcquireSlot(0, ""), -1);
    EXPECT_EQ(mAssets->AcquireSlot(0, nullptr), -1);
}

// Every slot of player 0 is filled first, so a new name can only get in by replacing. With counts
// 4, 2, 3 and 5 for the rest, slot 1 goes; if slot 1 is in use or being issued, slot 2 with 3 goes
// instead. With 9999 in the first three, slot 3 with 5 is the first of the lowest left.
TEST_F(ItemModelSlotTest, AClaimReusesThenTakesAnEmptySlotThenReplacesTheLeastUsed) {
    // A case sets the use counts, marks slots in use or in states 1 and 2, then claims a new name.
    const struct {
        const char* mWhat;
        std::set<int32_t> mInUse;
        std::set<int32_t> mIssuing;
        int32_t mUses[3];  // slots 0, 1 and 2 (the rest keep 5)
        int32_t mExpected;
    } cases[] = {
        {"the smallest count wins", {}, {}, {4, 2, 3}, 1},
        {"the first of a tie wins", {}, {}, {2, 2, 3}, 0},
        {"a slot in use is skipped", {1}, {}, {4, 2, 3}, 2},
        {"a record being issued is skipped", {}, {1}, {4, 2, 3}, 2},
        {"counts of 9999 are never replaced", {}, {}, {9999, 9999, 9999}, 3},
        {"nothing replaceable answers -1", {0, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 13}, {1, 1, 1}, -1},
    };
    for (const auto& c : cases) {
        SetUp();
        FillRange(0);
        for (int32_t slot = 0; slot < 14; ++slot) SetUses(slot, slot < 3 ? c.mUses[slot] : 5);
        // Player 0 makes the key equal to the slot number, 0 * 100 + slot.
        for (int32_t slot : c.mInUse) mInUse.insert(slot);
        for (int32_t slot : c.mIssuing) mAssets->SetSlotModelState(slot, cAssetManager::MODEL_RECORD_ISSUED);
        // A name already held is reused whatever the counts, and changes none.
        EXPECT_EQ(mAssets->AcquireSlot(0, "m5"), 5) << c.mWhat;
        EXPECT_EQ(Slot(5).mUseCount, 5) << c.mWhat;
        const int32_t got = mAssets->AcquireSlot(0, "new");
        EXPECT_EQ(got, c.mExpected) << c.mWhat;
        if (got >= 0) {
            // The replaced slot must not inherit the old count, and its old name must no longer be
            // found.
            EXPECT_EQ(Slot(got).mUseCount, 0) << c.mWhat;
            EXPECT_STREQ(Slot(got).mRecord->mName, "new") << c.mWhat;
            EXPECT_EQ(Slot(got).mRecord->mState, cAssetManager::MODEL_RECORD_ISSUING) << c.mWhat;
            EXPECT_EQ(mAssets->FindSlot(0, Name(got).c_str()), -1) << c.mWhat;
        } else {
            // A refused claim leaves all 14 names where they were.
            for (int32_t slot = 0; slot < 14; ++slot) EXPECT_EQ(mAssets->FindSlot(0, Name(slot).c_str()), slot);
        }
        TearDown();
        // TearDown destroys only the manager; the set belongs to the fixture and would leak its
        // marks into the next case.
        mInUse.clear();
    }
    // The framework runs TearDown once more after the body, so a manager must exist again by then.
    SetUp();
}

// Slots that hold the same name point to one record. Its reference count is not the number of
// slots: three slots, 0, 14 and 20, share "bat" here and the count still reads 2.
TEST_F(ItemModelSlotTest, ARecordSharedByBothPlayersCountsTwoReferencesAtMost) {
    ASSERT_EQ(mAssets->AcquireSlot(0, "bat"), 0);
    ASSERT_EQ(mAssets->AcquireSlot(1, "bat"), 14);
    EXPECT_EQ(Slot(0).mRecord, Slot(14).mRecord);
    EXPECT_EQ(Slot(0).mRecord->mRefCount, 2);
    // A third slot naming the record (a stream attaching it to another slot) leaves the count at 2.
    mAssets->AttachSlotModel(20, "bat", 1);
    EXPECT_EQ(Slot(20).mRecord, Slot(0).mRecord);
    EXPECT_EQ(Slot(0).mRecord->mRefCount, 2);
}

TEST_F(ItemModelSlotTest, NamesKeepAtMost255CharactersAndAreTerminated) {
    const std::string longName(400, 'x');
    const int32_t slot = mAssets->AcquireSlot(0, longName.c_str());
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(std::string(Slot(slot).mRecord->mName), std::string(255, 'x'));
    // The trailing space is part of the state name.
    EXPECT_STREQ(cAssetManager::GetStateName(Slot(slot).mRecord->mState), "Issuing ");
}

// A returned record tells the caller to start the load, and null means there is nothing to load.
// Sender 0 may only fill slots 0 to 13 and sender 1 only 14 to 27, which is why slot 3 from sender
// 1 is refused.
TEST_F(ItemModelSlotTest, AttachingFromAStreamOrPeerIssuesOneLoadAndRefusesForeignSlots) {
    mAssets->SetLocalSlotPlayer(0);
    const struct {
        const char* mWhat;
        int32_t mSlot, mSender;
        int32_t mPresetState;  // -1: the slot starts empty; else it holds "bat" in that state
        bool mReturned;
        // -1 marks rows whose slot lies outside the table, where there is no count to read.
        int32_t mUsesAfter;
    } cases[] = {
        {"an empty slot gets a fresh record", 3, 0, -1, true, 0},
        {"a name still being claimed is returned", 3, 0, 1, true, 0},
        {"a name issued is not loaded twice", 3, 0, 2, false, 1},
        {"a name loaded is not loaded twice", 3, 0, 3, false, 1},
        {"the other player's slot is not counted", 17, 1, 3, false, 0},
        {"a slot outside the table is refused", 28, 0, -1, false, -1},
        {"a negative slot is refused", -1, 0, -1, false, -1},
        {"a slot outside the sender's range is refused", 3, 1, -1, false, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        mAssets->SetLocalSlotPlayer(0);
        if (c.mPresetState >= 0) {
            // This first attach only prepares the slot and leaves its count at 0. The call under
            // test is the second one: in state 2 or 3 it returns null and raises the count to 1,
            // but only for a slot of the local player, so slot 17 stays at 0.
            mAssets->AttachSlotModel(c.mSlot, "bat", c.mSender);
            mAssets->SetSlotModelState(c.mSlot, c.mPresetState);
        }
        const cAssetManager::tItemModelRecord* record = mAssets->AttachSlotModel(c.mSlot, "bat", c.mSender);
        EXPECT_EQ(record != nullptr, c.mReturned) << c.mWhat;
        if (c.mUsesAfter >= 0) {
            EXPECT_EQ(Slot(c.mSlot).mUseCount, c.mUsesAfter) << c.mWhat;
        }
        TearDown();
    }
    SetUp();
    // A slot holding another name gives its record back and takes the new one.
    ASSERT_NE(mAssets->AttachSlotModel(2, "bat", 0), nullptr);
    ASSERT_NE(mAssets->AttachSlotModel(2, "pipe", 0), nullptr);
    // Slot 2 was the only holder of "bat", so its record is gone from the lookup by name hash once
    // "pipe" takes over.
    EXPECT_EQ(mAssets->FindModelRecord(HashName("bat")), nullptr);
    EXPECT_STREQ(Slot(2).mRecord->mName, "pipe");
    EXPECT_EQ(Slot(2).mRecord->mRefCount, 1);
}

// Releasing by name takes one claim off and never goes below 0. The last claim is the exception:
// it stays at 1 while the query reports the slot in use, here under key 114 for local player 1.
TEST_F(ItemModelSlotTest, ReleaseKeepsTheLastClaimWhileTheLocalPlayerStillNeedsTheSlot) {
    const struct {
        const char* mWhat;
        int32_t mUses;
        bool mInUse;
        int32_t mUsesAfter;
    } cases[] = {
        {"a claim is dropped", 2, false, 1}, {"a claim is dropped while in use", 2, true, 1},
        {"the last claim goes", 1, false, 0}, {"the last claim stays while in use", 1, true, 1},
        {"no claim stays none", 0, false, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        mAssets->SetLocalSlotPlayer(1);
        ASSERT_EQ(mAssets->AcquireSlot(1, "bat"), 14);
        // Claiming leaves the count at 0, so the case's starting count is set by hand.
        SetUses(14, c.mUses);
        if (c.mInUse) mInUse.insert(100 + 14);
        mAssets->ReleaseSlotByName("bat");
        // A name no slot holds must change nothing, so the count checked below reflects the first
        // release alone.
        mAssets->ReleaseSlotByName("unknown");
        EXPECT_EQ(Slot(14).mUseCount, c.mUsesAfter) << c.mWhat;
        TearDown();
        mInUse.clear();
    }
    SetUp();
}

}  // namespace
