// The economy values: lookups, the medicine's price by purchases, the clear of a new game, and the
// 409-byte record through the guarded stream and a whole save slot, damaged records changing nothing.
#include "source/common/economy/economyvalues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Fixture around the single table that cEconomyValues::Create returns, together with the two
// pieces of state that live outside the object: the gQuellixPurchaseCount global and the static
// first-visit flag. The helpers turn the table into record bytes and let a test read or damage one
// word at a known offset.
class EconomyValuesTest : public ::testing::Test {
protected:
    // Clear zeroes the purchase count but leaves the first-visit flag alone, so the flag needs its
    // own reset here.
    void SetUp() override {
        mValues = cEconomyValues::Create();
        mValues->Clear();
        cEconomyValues::SetPawnShopFirstVisit(true);
    }
    // The purchase count and the flag outlive the destroyed table, so both are put back or the
    // next test would start from this one's values.
    void TearDown() override {
        cEconomyValues::Destroy();
        gQuellixPurchaseCount = 0;
        cEconomyValues::SetPawnShopFirstVisit(true);
    }
    // The buffer is exactly RECORD_SIZE bytes, so the position check proves the writer filled it
    // to the end. The checks are EXPECT, not ASSERT, because a fatal gtest assertion cannot be
    // used in a function that returns a value.
    std::vector<uint8_t> Record() {
        std::vector<uint8_t> bytes(cEconomyValues::RECORD_SIZE);
        cGuardedStream stream = cGuardedStream::Writing(bytes.data(), bytes.size());
        EXPECT_TRUE(mValues->Serialize(stream, cGameData::MODE_WRITE));
        EXPECT_EQ(stream.GetPosition(), bytes.size());
        return bytes;
    }
    // Bytes are widened to unsigned before shifting, since a top byte of 0x80 or more shifted by
    // 24 would not fit a signed int. The caller must leave four readable bytes from the offset.
    static int32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
        return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                       uint32_t(bytes[at + 3]) << 24);
    }
    // The inverse of Word. Going through uint32_t gives negative values their two's complement
    // bytes, so -1 is stored as four 0xFF bytes.
    static void PutWord(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
        for (int32_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
    }
    cEconomyValues* mValues = nullptr;
};

TEST_F(EconomyValuesTest, LooksUpKeysPricesTheMedicineAndClearsForANewGame) {
    EXPECT_EQ(mValues->GetValue(HashName("Katana")), 0);
    // Indexed by purchases already made: the price is read before each purchase is counted. The
    // fifth price, 200000, is the ceiling.
    const int32_t prices[] = {25000, 50000, 75000, 100000, 200000, 200000, 200000};
    for (int32_t purchases = 0; purchases < 7; ++purchases) {
        EXPECT_EQ(mValues->GetValue(HashName("Quellix")), prices[purchases]) << purchases;
        CountQuellixPurchase();
    }
    // Seven purchases were counted, yet the counter stops at 4, the index of the highest price.
    EXPECT_EQ(gQuellixPurchaseCount, 4);
    EXPECT_TRUE(mValues->SetValue(HashName("Quellix"), 7));
    EXPECT_EQ(mValues->GetValue(HashName("Quellix")), 200000) << "the stored value does not price it";

    // The medicine's key already holds the first slot, so keys 100 to 148 fill the other 49. Key
    // 100 therefore lands in the second slot, which the stale entry check at the end relies on.
    for (uint32_t key = 100; mValues->GetKeyCount() < cEconomyValues::MAX_KEYS; ++key)
        ASSERT_TRUE(mValues->SetValue(key, int32_t(key)));
    EXPECT_FALSE(mValues->SetValue(HashName("Fifty-first"), 1));
    EXPECT_EQ(mValues->GetKeyCount(), cEconomyValues::MAX_KEYS);
    EXPECT_EQ(mValues->GetValue(HashName("Fifty-first")), 0);
    EXPECT_TRUE(mValues->SetValue(120, -3)) << "a held key is replaced even when full";
    EXPECT_EQ(mValues->GetValue(120), -3);

    cEconomyValues::SetPawnShopFirstVisit(false);
    mValues->Clear();
    EXPECT_EQ(mValues->GetKeyCount(), 0);
    EXPECT_EQ(gQuellixPurchaseCount, 0);
    EXPECT_EQ(mValues->GetValue(120), 0) << "stale entries are not found";
    EXPECT_FALSE(cEconomyValues::IsPawnShopFirstVisit()) << "the clear leaves the first visit";
    EXPECT_TRUE(mValues->SetValue(HashName("Katana"), 900));
    const std::vector<uint8_t> record = Record();
    EXPECT_EQ(Word(record, 4), int32_t(HashName("Katana"))) << "the next key goes into the first slot";
    EXPECT_EQ(Word(record, 12), 100) << "the second slot keeps its stale entry";
}

// Layout behind the offsets: a 4-byte key count, 50 slots of key and value at 8 bytes each, the
// purchase count at 404 and the flag byte at 408, so 4 + 400 + 4 + 1 = 409.
TEST_F(EconomyValuesTest, TheRecordIs409LittleEndianBytesAndRoundTripsEverySlot) {
    for (uint32_t key = 1; key <= 50; ++key) ASSERT_TRUE(mValues->SetValue(key * 1000u, int32_t(key) * -7));
    gQuellixPurchaseCount = 3;
    cEconomyValues::SetPawnShopFirstVisit(false);
    const std::vector<uint8_t> record = Record();
    ASSERT_EQ(record.size(), 409u);
    EXPECT_EQ(Word(record, 0), 50);
    // Slot 49 starts at 4 + 49 * 8 = 396 and holds the last key set, 50 * 1000, with its value 50
    // * -7 four bytes later.
    EXPECT_EQ(Word(record, 4 + 49 * 8), 50000);
    EXPECT_EQ(Word(record, 8 + 49 * 8), -350);
    EXPECT_EQ(Word(record, 404), 3);
    EXPECT_EQ(record[408], 0);
    cGuardedStream counting = cGuardedStream::Counting();
    EXPECT_TRUE(mValues->Serialize(counting, cGameData::MODE_WRITE));
    EXPECT_EQ(counting.GetPosition(), 409u);
    std::vector<uint8_t> small(408);
    cGuardedStream tooSmall = cGuardedStream::Writing(small.data(), small.size());
    EXPECT_FALSE(mValues->Serialize(tooSmall, cGameData::MODE_WRITE)) << "a failed write is reported";

    // The live state is made to differ from the record first, so a read that succeeded without
    // applying anything would fail the checks below.
    mValues->Clear();
    mValues->SetValue(1, 1);
    cEconomyValues::SetPawnShopFirstVisit(true);
    cGuardedStream reader = cGuardedStream::Reading(record.data(), record.size());
    ASSERT_TRUE(mValues->Serialize(reader, cGameData::MODE_READ));
    EXPECT_EQ(mValues->GetKeyCount(), 50);
    for (uint32_t key = 1; key <= 50; ++key) EXPECT_EQ(mValues->GetValue(key * 1000u), int32_t(key) * -7) << key;
    EXPECT_EQ(gQuellixPurchaseCount, 3);
    EXPECT_FALSE(cEconomyValues::IsPawnShopFirstVisit());
    EXPECT_EQ(Record(), record);
}

// Key 77 is set once, before the loop, and must survive each rejected read in turn; the table is
// not rebuilt between cases.
TEST_F(EconomyValuesTest, ADamagedRecordIsReadIntoNothing) {
    mValues->SetValue(77, 5);
    const std::vector<uint8_t> good = Record();
    struct tCase {
        size_t mAt;
        int32_t mWord;  // -1000: cut the record short by a byte instead
        bool mByte;
        const char* mWhat;
    };
    // The upper limits are missed by one: 51 keys against 50 slots, 5 purchases against a counter
    // that stops at 4, and 2 for a flag that is 0 or 1.
    const tCase cases[] = {{0, 51, false, "51 keys"},      {0, -1, false, "a negative count"},
                           {404, 5, false, "5 purchases"}, {404, -1, false, "negative purchases"},
                           {408, 2, true, "a flag of 2"},  {0, -1000, false, "a short record"}};
    for (const tCase& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.mWord == -1000)
            bad.pop_back();
        else if (c.mByte)
            bad[c.mAt] = uint8_t(c.mWord);
        else
            PutWord(bad, c.mAt, c.mWord);
        // Without this, a reader that copied entries before finding the fault would write back the
        // same key 77 and value 5, and the test could not tell.
        for (size_t i = 4; i < 4 + 8 && i < bad.size(); ++i) bad[i] ^= 0x5A;  // the first entry changes too
        // The good record was taken with a count of 0, so a count still at 2 after the read shows
        // that the stored one was not applied.
        gQuellixPurchaseCount = 2;
        cEconomyValues::SetPawnShopFirstVisit(true);
        cGuardedStream reader = cGuardedStream::Reading(bad.data(), bad.size());
        EXPECT_FALSE(mValues->Serialize(reader, cGameData::MODE_READ)) << c.mWhat;
        EXPECT_EQ(mValues->GetKeyCount(), 1) << c.mWhat;
        EXPECT_EQ(mValues->GetValue(77), 5) << c.mWhat;
        EXPECT_EQ(gQuellixPurchaseCount, 2) << c.mWhat;
        EXPECT_TRUE(cEconomyValues::IsPawnShopFirstVisit()) << c.mWhat;
    }
}

// The save path: the table rides the world section of every slot.
TEST_F(EconomyValuesTest, ASaveSlotCarriesTheValuesAndADamagedRecordFailsTheLoad) {
    cGameData::Create();
    cGameData& data = *cGameData::Instance();
    data.GetTracker()->ResetAll();
    mValues->SetValue(HashName("Katana"), 1234);
    mValues->SetValue(HashName("Chainsaw"), 5678);
    gQuellixPurchaseCount = 2;
    cEconomyValues::SetPawnShopFirstVisit(false);
    // The offset one past the last slot is the size of all the slots together, so slot 2 can be
    // written at its real place.
    std::vector<uint8_t> payload(cGameData::SlotOffset(cGameData::NUM_SLOTS));
    ASSERT_TRUE(data.WriteSlot(payload.data(), payload.size(), 2));

    mValues->Clear();
    cEconomyValues::SetPawnShopFirstVisit(true);
    ASSERT_TRUE(data.ReadSlot(payload.data(), payload.size(), 2));
    EXPECT_EQ(mValues->GetKeyCount(), 2);
    EXPECT_EQ(mValues->GetValue(HashName("Katana")), 1234);
    EXPECT_EQ(mValues->GetValue(HashName("Chainsaw")), 5678);
    EXPECT_EQ(gQuellixPurchaseCount, 2);
    EXPECT_FALSE(cEconomyValues::IsPawnShopFirstVisit());

    // The record closes the world section.
    const size_t record = size_t(cGameData::SlotOffset(2) + data.GetSlotCharacterSize(cGameData::MODE_WRITE) +
                                 data.GetSlotWorldSize(cGameData::MODE_WRITE) - cEconomyValues::RECORD_SIZE);
    // Confirms that the computed offset lands on the key count, 2 for the two weapons, before 60
    // is written over it. A wrong offset would damage some other field and the load could fail for
    // another reason.
    ASSERT_EQ(Word(payload, record), 2);
    PutWord(payload, record, 60);
    mValues->Clear();
    mValues->SetValue(9, 9);
    EXPECT_FALSE(data.ReadSlot(payload.data(), payload.size(), 2));
    EXPECT_EQ(mValues->GetKeyCount(), 1);
    EXPECT_EQ(mValues->GetValue(9), 9);
    // The slot stores 2 purchases and Clear left 0, so 0 here means the rejected load did not
    // touch the counter.
    EXPECT_EQ(gQuellixPurchaseCount, 0);
    cGameData::Destroy();
}

// The world section is checked whole before anything of it is applied: a good economy record behind a
// player record out of range stays unread, and so does one before a later failure.
TEST_F(EconomyValuesTest, AWorldSectionThatFailsAnywhereLeavesTheValuesAsTheyWere) {
    cGameData::Create();
    cGameData& data = *cGameData::Instance();
    cPlayerDataTracker& tracker = *data.GetTracker();
    struct tCase {
        const char* mWhat;
        void (*mSpoil)(cPlayerDataTracker&);
    } cases[] = {
        {"negative zombie kills", [](cPlayerDataTracker& t) { t.mRerodiKills[0] = -1; }},
        {"a beach ball counted twice", [](cPlayerDataTracker& t) { t.mBeachBallProgress[3] = 2; }},
    };
    for (const tCase& c : cases) {
        tracker.ResetAll();
        mValues->Clear();
        mValues->SetValue(HashName("Katana"), 1234);
        gQuellixPurchaseCount = 3;
        // Spoiled after the reset and before the write: WriteSlot stores the bad value and still
        // succeeds, so it is the read that has to refuse it.
        c.mSpoil(tracker);
        std::vector<uint8_t> payload(cGameData::SlotOffset(cGameData::NUM_SLOTS));
        ASSERT_TRUE(data.WriteSlot(payload.data(), payload.size(), 1)) << c.mWhat;
        // The tracker is made valid again before the read. The IsValid check at the end then shows
        // that the spoiled value did not come back from the slot.
        tracker.ResetAll();
        mValues->Clear();
        mValues->SetValue(9, 9);
        gQuellixPurchaseCount = 1;
        EXPECT_FALSE(data.ReadSlot(payload.data(), payload.size(), 1)) << c.mWhat;
        EXPECT_EQ(mValues->GetKeyCount(), 1) << c.mWhat;
        EXPECT_EQ(mValues->GetValue(9), 9) << c.mWhat;
        EXPECT_EQ(mValues->GetValue(HashName("Katana")), 0) << c.mWhat;
        EXPECT_EQ(gQuellixPurchaseCount, 1) << c.mWhat;
        EXPECT_TRUE(tracker.IsValid()) << c.mWhat;
    }
    // A whole, valid section is applied as before.
    tracker.ResetAll();
    mValues->Clear();
    mValues->SetValue(HashName("Katana"), 1234);
    std::vector<uint8_t> payload(cGameData::SlotOffset(cGameData::NUM_SLOTS));
    ASSERT_TRUE(data.WriteSlot(payload.data(), payload.size(), 1));
    // Emptying the table first means the 1234 found afterwards can only have come from the
    // payload.
    mValues->Clear();
    ASSERT_TRUE(data.ReadSlot(payload.data(), payload.size(), 1));
    EXPECT_EQ(mValues->GetValue(HashName("Katana")), 1234);
    cGameData::Destroy();
}

}  // namespace
