// The asset manager's bank loads by category.
#include "source/common/assets/assetmanager.h"

#include "library/systemlib/common/stringname.h"

bool cAssetManager::LoadAnimationBank(const char* name, int32_t category) {
    if (name == nullptr || category < 0 || category >= BANK_CATEGORY_COUNT) return false;
    SafeStrCopy(mLastBanks[category], name, PATH_LENGTH);
    ++mBankCounts[category];
    return true;
}

void cAssetManager::UnloadAnimationBankGroup(int32_t category) {
    if (category < 0 || category >= BANK_CATEGORY_COUNT) return;
    mBankCounts[category] = 0;
    mLastBanks[category][0] = '\0';
}

void cAssetManager::ResetBanks() {
    for (int32_t i = 0; i < BANK_CATEGORY_COUNT; ++i) UnloadAnimationBankGroup(i);
}
