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
uint8_t gPawnShopFirstVisit = 1;

constexpr int32_t QUELLIX_PRICES[cEconomyValues::NUM_QUELLIX_PRICES] = {25000, 50000, 75000, 100000, 200000};

bool SerializeEconomyValues(cGuardedStream& stream, uint32_t mode) {
    // Without the table there is nothing to carry, and the save's other sections still go through.
    return gEconomyValues == nullptr || gEconomyValues->Serialize(stream, mode);
}
}  // namespace

cEconomyValues* cEconomyValues::Create() {
    if (!gEconomyValues) {
        gEconomyValues = new (MAP_MISC, 0, MEM_PERM) cEconomyValues;
        cGameData::SetSubStream(cGameData::eSubStream::ECONOMY, SerializeEconomyValues);
        dbLog("[ECONOMY] Economy values made: %d keys, saved in the ECONOMY sub-stream (%d bytes)\n", MAX_KEYS,
              RECORD_SIZE);
    }
    return gEconomyValues;
}

void cEconomyValues::Destroy() {
    cGameData::SetSubStream(cGameData::eSubStream::ECONOMY, nullptr);
    delete gEconomyValues;
    gEconomyValues = nullptr;
}

cEconomyValues* GetEconomyValues() { return gEconomyValues; }

int32_t cEconomyValues::GetValue(uint32_t keyHash) const {
    if (keyHash == HashName(QUELLIX_NAME)) {
        int32_t count = gQuellixPurchaseCount;
        if (count < 0) count = 0;
        if (count >= NUM_QUELLIX_PRICES) count = NUM_QUELLIX_PRICES - 1;
        return QUELLIX_PRICES[count];
    }
    for (int32_t i = 0; i < mNumKeys; ++i)
        if (mEntries[i].mKey == keyHash) return mEntries[i].mValue;
    return 0;
}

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

bool cEconomyValues::Serialize(cGuardedStream& stream, uint32_t) {
    // A read goes into a copy first, so that a short or damaged record changes nothing.
    int32_t count = mNumKeys;
    tEntry entries[MAX_KEYS];
    for (int32_t i = 0; i < MAX_KEYS; ++i) entries[i] = mEntries[i];
    int32_t purchases = gQuellixPurchaseCount;
    uint8_t firstVisit = gPawnShopFirstVisit;
    bool carried = stream.Value(count);
    for (int32_t i = 0; carried && i < MAX_KEYS; ++i)
        carried = stream.Value(entries[i].mKey) && stream.Value(entries[i].mValue);
    carried = carried && stream.Value(purchases) && stream.Value(firstVisit);
    if (!stream.IsReading()) return carried;
    if (!carried) {
        dbLog("[ECONOMY] Economy values: the saved record is short, nothing read\n");
        return false;
    }
    if (count < 0 || count > MAX_KEYS || purchases < 0 || purchases >= NUM_QUELLIX_PRICES || firstVisit > 1) {
        dbLog("[ECONOMY] Economy values: the saved record holds %d keys, %d purchases and flag %d, nothing read\n",
              count, purchases, firstVisit);
        return false;
    }
    mNumKeys = count;
    for (int32_t i = 0; i < MAX_KEYS; ++i) mEntries[i] = entries[i];
    gQuellixPurchaseCount = purchases;
    gPawnShopFirstVisit = firstVisit;
    dbLog("[ECONOMY] Economy values read: %d keys, %d Quellix purchases, first visit %d\n", count, purchases,
          firstVisit);
    return true;
}

bool cEconomyValues::IsPawnShopFirstVisit() { return gPawnShopFirstVisit != 0; }
void cEconomyValues::SetPawnShopFirstVisit(bool firstVisit) { gPawnShopFirstVisit = firstVisit ? 1 : 0; }

void CountQuellixPurchase() {
    if (gQuellixPurchaseCount < cEconomyValues::NUM_QUELLIX_PRICES - 1) ++gQuellixPurchaseCount;
}
