// The outfit table: the 191 outfits by index, each with the seven part suffixes (and their hashes)
// that wearing it asks for; "NONE" where an outfit does not care about a part.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"

struct tOutfitEntry {
    static constexpr int32_t NUM_PARTS = 7;
    tOutfitEntry();
    uint32_t mPartHashes[NUM_PARTS];
    cStringName mParts[NUM_PARTS];
    uint8_t mReserved = 0;
    uint8_t mDefined = 0;
    uint8_t mSource = 0;  // 0 the base game, 1 a downloadable package
};

class cClothingTable {
public:
    static constexpr int32_t NUM_OUTFITS = 191;
    // Outfits from here on are named after the downloadable outfits as they register.
    static constexpr int32_t FIRST_DLC_OUTFIT = 159;

    // Entries 0 to 190; null above or below.
    const tOutfitEntry* GetEntry(int32_t index) const;
    tOutfitEntry* GetEntry(int32_t index);
    // The outfit's name by index; null outside the table.
    static const char* GetOutfitName(int32_t index);
    // The index of the name among the outfit names (compared as text), -1 when absent.
    static int32_t FindByName(const char* name);
    int32_t GetCount() const { return mCount; }

private:
    int32_t mCount = 0;
    tOutfitEntry mEntries[NUM_OUTFITS];
};
