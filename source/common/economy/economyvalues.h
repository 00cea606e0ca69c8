// The economy values table: prices and rewards by key hash, made by engine start-up and saved with the
// world. The medicine "Quellix" is priced by how many of it were bought, and the pawn shop remembers
// whether its first visit is still to come.
#pragma once

#include <cstdint>

class cGuardedStream;

class cEconomyValues {
public:
    static constexpr int32_t MAX_KEYS = 50;
    static constexpr int32_t NUM_QUELLIX_PRICES = 5;
    // The save record: the count, all fifty entries, the purchase count and the first-visit flag.
    static constexpr int32_t RECORD_SIZE = 4 + MAX_KEYS * 8 + 4 + 1;
    static constexpr const char* QUELLIX_NAME = "Quellix";

    virtual ~cEconomyValues() = default;

    // Makes the table once and hands its record to the save's ECONOMY sub-stream.
    static cEconomyValues* Create();
    static void Destroy();

    // The value under the key, 0 when absent; for "Quellix" the price of the next purchase.
    int32_t GetValue(uint32_t keyHash) const;
    // Replaces the key's value, or adds the key while fewer than MAX_KEYS are held; false when full.
    bool SetValue(uint32_t keyHash, int32_t value);
    // A new game: no keys and no purchases. The entries stay as they were but are no longer found, and
    // the pawn shop's first visit is left as it is.
    void Clear();
    int32_t GetKeyCount() const { return mNumKeys; }
    // The record through the stream: written, counted or read. A read applies nothing unless the whole
    // record came through with the count within 0 to 50, the purchase count within 0 to 4 and the flag
    // 0 or 1; false on any failure, and the caller abandons the save or load.
    bool Serialize(cGuardedStream& stream, uint32_t mode);
    // The save's sub-stream: a read is held, not applied, until the whole section it rides in has been
    // read and checked; CommitStaged applies it (apply) or drops it. A write is Serialize's.
    bool SerializeStaged(cGuardedStream& stream, uint32_t mode);
    void CommitStaged(bool apply);
    // The looter minigame's value: the player's looter logic sets it to 1.0 as the minigame finishes,
    // and the looter minigame (minigames and casino games) reads it once built. It is not saved.
    float GetLooterMinigameValue() const { return mLooterMinigameValue; }
    void SetLooterMinigameValue(float value) { mLooterMinigameValue = value; }

    // The pawn shop plays its camera shot on its first sale only.
    static bool IsPawnShopFirstVisit();
    static void SetPawnShopFirstVisit(bool firstVisit);

private:
    struct tEntry {
        uint32_t mKey;
        int32_t mValue;
    };
    // The saved record as it travels.
    struct tRecord {
        int32_t mCount = 0;
        tEntry mEntries[MAX_KEYS] = {};
        int32_t mPurchases = 0;
        uint8_t mFirstVisit = 1;
    };
    tRecord Current() const;
    // Through the stream; a read is checked whole (false, and logged, when short or out of range).
    static bool Carry(cGuardedStream& stream, tRecord& record);
    void Apply(const tRecord& record);

    tEntry mEntries[MAX_KEYS] = {};
    int32_t mNumKeys = 0;
    tRecord mStaged;
    bool mHasStaged = false;
    float mLooterMinigameValue = 0.0f;
};

cEconomyValues* GetEconomyValues();

// Pawn shop purchases of "Quellix": 0 to NUM_QUELLIX_PRICES - 1, raised by one a purchase and held there.
inline int32_t gQuellixPurchaseCount = 0;
void CountQuellixPurchase();
