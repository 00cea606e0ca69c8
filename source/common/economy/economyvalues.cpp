// The economy table; it holds no values until the minigames and the level fill it.
#include "source/common/economy/economyvalues.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"

namespace {
cEconomyValues* gEconomyValues = nullptr;
// Kept outside the table, so neither Clear nor Destroy touches it; only the setter and an applied
// record do.
uint8_t gPawnShopFirstVisit = 1;

// Indexed by the purchases already made: the first costs 25000, the fifth and all later ones
// 200000.
constexpr int32_t QUELLIX_PRICES[cEconomyValues::NUM_QUELLIX_PRICES] = {25000, 50000, 75000, 100000, 200000};

bool SerializeEconomyValues(cGuardedStream& stream, uint32_t mode) {
    // Without the table there is nothing to carry, and the save's other sections still go through.
    return gEconomyValues == nullptr || gEconomyValues->SerializeStaged(stream, mode);
}

// Second half of a load: SerializeStaged holds the record, and this applies or drops it once the
// outcome is known.
void CommitEconomyValues(bool apply) {
    if (gEconomyValues != nullptr) gEconomyValues->CommitStaged(apply);
}
}  // namespace

// Further calls return the existing table and register nothing again.
cEconomyValues* cEconomyValues::Create() {
    if (!gEconomyValues) {
        gEconomyValues = new (MAP_MISC, 0, MEM_PERM) cEconomyValues;
        cGameData::SetSubStream(cGameData::eSubStream::ECONOMY, SerializeEconomyValues);
        cGameData::SetSubStreamCommit(cGameData::eSubStream::ECONOMY, CommitEconomyValues);
        dbLog("[ECONOMY] Economy values made: %d keys, saved in the ECONOMY sub-stream (%d bytes)\n", MAX_KEYS,
              RECORD_SIZE);
    }
    return gEconomyValues;
}

void cEconomyValues::Destroy() {
    // The callbacks come out before the table is deleted, because they test the pointer, which
    // stays non-null until the last line. Without a table this does no harm, as deleting null does
    // nothing.
    cGameData::SetSubStream(cGameData::eSubStream::ECONOMY, nullptr);
    cGameData::SetSubStreamCommit(cGameData::eSubStream::ECONOMY, nullptr);
    delete gEconomyValues;
    gEconomyValues = nullptr;
}

cEconomyValues* GetEconomyValues() { return gEconomyValues; }

int32_t cEconomyValues::GetValue(uint32_t keyHash) const {
    // Checked before the table, so an entry stored under this name is never returned. With two
    // purchases the answer is 75000.
    if (keyHash == HashName(QUELLIX_NAME)) {
        int32_t count = gQuellixPurchaseCount;
        // The count is a global that other code can write, so it is limited here before it is used
        // as an index.
        if (count < 0) count = 0;
        if (count >= NUM_QUELLIX_PRICES) count = NUM_QUELLIX_PRICES - 1;
        return QUELLIX_PRICES[count];
    }
    for (int32_t i = 0; i < mNumKeys; ++i)
        if (mEntries[i].mKey == keyHash) return mEntries[i].mValue;
    return 0;
}

// A key already held can be changed even when the table is full; only a 51st key is refused.
bool cEconomyValues::SetValue(uint32_t keyHash, int32_t value) {
    for (int32_t i = 0; i < mNumKeys; ++i) {
        if (mEntries[i].mKey != keyHash) continue;
        mEntries[i].mValue = value;
        return true;
    }
    if (mNumKeys >= MAX_KEYS) return false;
    mEntries[mNumKeys++] = {keyHash, value};
    return true;
}

void cEconomyValues::Clear() {
    mNumKeys = 0;
    gQuellixPurchaseCount = 0;
}

cEconomyValues::tRecord cEconomyValues::Current() const {
    tRecord record;
    record.mCount = mNumKeys;
    // All fifty entries are copied, used or not, because the record has a fixed size: 4 + 400 + 4
    // + 1 = 409 bytes.
    for (int32_t i = 0; i < MAX_KEYS; ++i) record.mEntries[i] = mEntries[i];
    record.mPurchases = gQuellixPurchaseCount;
    record.mFirstVisit = gPawnShopFirstVisit;
    return record;
}

// One routine serves both directions, so the order of these calls is the layout of the save. The
// first failing value stops the rest.
bool cEconomyValues::Carry(cGuardedStream& stream, tRecord& record) {
    bool carried = stream.Value(record.mCount);
    for (int32_t i = 0; carried && i < MAX_KEYS; ++i)
        carried = stream.Value(record.mEntries[i].mKey) && stream.Value(record.mEntries[i].mValue);
    carried = carried && stream.Value(record.mPurchases) && stream.Value(record.mFirstVisit);
    if (!stream.IsReading()) return carried;
    if (!carried) {
        dbLog("[ECONOMY] Economy values: the saved record is short, nothing read\n");
        return false;
    }
    // A count above 50 would send the key searches past the array. The flag is unsigned, so only
    // its upper limit needs a test.
    if (record.mCount < 0 || record.mCount > MAX_KEYS || record.mPurchases < 0 ||
        record.mPurchases >= NUM_QUELLIX_PRICES || record.mFirstVisit > 1) {
        dbLog("[ECONOMY] Economy values: the saved record holds %d keys, %d purchases and flag %d, nothing read\n",
              record.mCount, record.mPurchases, record.mFirstVisit);
        return false;
    }
    return true;
}

// Checks nothing itself; it relies on Carry having accepted the record.
void cEconomyValues::Apply(const tRecord& record) {
    mNumKeys = record.mCount;
    for (int32_t i = 0; i < MAX_KEYS; ++i) mEntries[i] = record.mEntries[i];
    gQuellixPurchaseCount = record.mPurchases;
    gPawnShopFirstVisit = record.mFirstVisit;
    dbLog("[ECONOMY] Economy values read: %d keys, %d Quellix purchases, first visit %d\n", record.mCount,
          record.mPurchases, record.mFirstVisit);
}

bool cEconomyValues::Serialize(cGuardedStream& stream, uint32_t) {
    // A read goes into a copy first, so that a short or damaged record changes nothing.
    tRecord record = Current();
    if (!Carry(stream, record)) return false;
    if (stream.IsReading()) Apply(record);
    return true;
}

bool cEconomyValues::SerializeStaged(cGuardedStream& stream, uint32_t mode) {
    if (!stream.IsReading()) return Serialize(stream, mode);
    // An earlier held record is dropped first, so a failed read cannot leave it behind to be
    // committed.
    mHasStaged = false;
    tRecord record = Current();
    if (!Carry(stream, record)) return false;
    mStaged = record;
    mHasStaged = true;
    return true;
}

void cEconomyValues::CommitStaged(bool apply) {
    if (mHasStaged && apply) Apply(mStaged);
    // Cleared whether applied or dropped, so a second commit does nothing.
    mHasStaged = false;
}

bool cEconomyValues::IsPawnShopFirstVisit() { return gPawnShopFirstVisit != 0; }
void cEconomyValues::SetPawnShopFirstVisit(bool firstVisit) { gPawnShopFirstVisit = firstVisit ? 1 : 0; }

void CountQuellixPurchase() {
    // Stops at 4, the highest count that Carry accepts when the save is read back.
    if (gQuellixPurchaseCount < cEconomyValues::NUM_QUELLIX_PRICES - 1) ++gQuellixPurchaseCount;
}
