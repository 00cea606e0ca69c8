// The economy values table: prices and rewards by key hash, made by engine start-up and saved with the
// world. The medicine "Quellix" is priced by how many of it were bought.
#pragma once

#include <cstdint>

class cEconomyValues {
public:
    static constexpr int32_t MAX_KEYS = 50;
    static constexpr int32_t NUM_QUELLIX_PRICES = 5;
    static constexpr const char* QUELLIX_NAME = "Quellix";

    static cEconomyValues* Create();
    static void Destroy();

    // The value under the key, 0 when absent; for "Quellix" the price of the next purchase.
    int32_t GetValue(uint32_t keyHash) const;
    // Replaces the key's value, or adds the key while fewer than MAX_KEYS are held; false when full.
    bool SetValue(uint32_t keyHash, int32_t value);
    void Clear() { mNumKeys = 0; }
    // The looter minigame's value: the player's looter logic sets it to 1.0 as the minigame finishes,
    // and the looter minigame (minigames and casino games) reads it once built.
    float GetLooterMinigameValue() const { return mLooterMinigameValue; }
    void SetLooterMinigameValue(float value) { mLooterMinigameValue = value; }

private:
    struct tEntry {
        uint32_t mKey;
        int32_t mValue;
    };
    tEntry mEntries[MAX_KEYS] = {};
    int32_t mNumKeys = 0;
    float mLooterMinigameValue = 0.0f;
};

cEconomyValues* GetEconomyValues();

// Pawn shop purchases of "Quellix": 0 to NUM_QUELLIX_PRICES - 1, raised by one a purchase and held there.
inline int32_t gQuellixPurchaseCount = 0;
void CountQuellixPurchase();
