// The program-wide asset manager: shared skeletons, animation banks and models. Only the bank loads
// the definition managers ask for are here yet; each is recorded per bank category.
#pragma once

#include <cstdint>

class cAssetManager {
public:
    static constexpr int32_t BANK_CATEGORY_COUNT = 5;
    static constexpr int32_t BANK_CATEGORY_DOWNLOADED = 2;
    static constexpr int32_t BANK_CATEGORY_BATTLE = 3;
    static constexpr int32_t PATH_LENGTH = 256;

    // Loads a bank into a category; false for no name or a category outside the table.
    static bool LoadAnimationBank(const char* name, int32_t category);
    // Unloads every bank of a category.
    static void UnloadAnimationBankGroup(int32_t category);
    static int32_t GetBankCount(int32_t category) {
        return category >= 0 && category < BANK_CATEGORY_COUNT ? mBankCounts[category] : 0;
    }
    static const char* GetLastBank(int32_t category) {
        return category >= 0 && category < BANK_CATEGORY_COUNT ? mLastBanks[category] : "";
    }
    static void ResetBanks();

private:
    static inline int32_t mBankCounts[BANK_CATEGORY_COUNT] = {};
    static inline char mLastBanks[BANK_CATEGORY_COUNT][PATH_LENGTH] = {};
};
