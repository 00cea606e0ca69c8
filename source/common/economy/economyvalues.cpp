// The economy table; it holds no values until the minigames and the level fill it.
#include "source/common/economy/economyvalues.h"

#include <new>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {
cEconomyValues* gEconomyValues = nullptr;

constexpr int32_t QUELLIX_PRICES[cEconomyValues::NUM_QUELLIX_PRICES] = {25000, 50000, 75000, 100000, 200000};
}  // namespace

cEconomyValues* cEconomyValues::Create() {
    if (!gEconomyValues) gEconomyValues = new (MAP_MISC, 0, MEM_PERM) cEconomyValues;
    return gEconomyValues;
}

void cEconomyValues::Destroy() {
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

void CountQuellixPurchase() {
    if (gQuellixPurchaseCount < cEconomyValues::NUM_QUELLIX_PRICES - 1) ++gQuellixPurchaseCount;
}
