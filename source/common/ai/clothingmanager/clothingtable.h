// The outfit table: the 191 outfits by index, each with the seven part suffixes (and their hashes)
// that wearing it asks for; "NONE" where an outfit does not care about a part.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"

// A clothing suffix becomes a model file name and travels as event text (32 bytes), a save field (36)
// and a status record (48): wherever one is read it is at most 31 characters of letters, digits, '_'
// and '-'. The text is given with its length (it need not be terminated there).
constexpr int32_t MAX_CLOTHING_SUFFIX_LENGTH = 31;
bool IsValidClothingSuffix(const char* text, int32_t length);
inline bool IsValidClothingSuffix(const char* text) {
    int32_t length = 0;
    while (text != nullptr && text[length] != '\0' && length <= MAX_CLOTHING_SUFFIX_LENGTH) ++length;
    return text != nullptr && IsValidClothingSuffix(text, length);
}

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
    static constexpr int32_t NUM_DLC_OUTFITS = NUM_OUTFITS - FIRST_DLC_OUTFIT;
    static constexpr uint8_t SOURCE_BASE = 0;
    static constexpr uint8_t SOURCE_PACKAGE = 1;

    // Reads an outfit file: "#" starts a comment line; columns by commas (blanks around a token
    // ignored): the outfit name, a column that is ignored, the seven part suffixes. A name outside the
    // table, an outfit already defined and a suffix that breaks the name rule skip the line; a line
    // without a name or with an empty part ends the file. Returns the outfits it defined.
    int32_t ParseOutfits(const char* text, uint32_t length, uint8_t source);
    // The downloadable outfit name takes the next free slot (159 onward): its index, or -1 when the
    // slots are full or the name is empty or too long for a slot.
    int32_t RegisterDlcOutfit(const char* name);
    int32_t GetDlcOutfitCount() const { return mDlcCount; }
    // Every downloadable slot back to "DLC not loaded" and its entry to all "NONE".
    void ResetDlcOutfits();
    // The name by index with the registered downloadable names; null outside the table.
    const char* GetName(int32_t index) const;
    // The index of the whole name among the names, registered downloadable ones included; -1 when absent.
    int32_t Find(const char* name, int32_t length) const;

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
    int32_t mDlcCount = 0;
    cStringName mDlcNames[NUM_DLC_OUTFITS];
    tOutfitEntry mEntries[NUM_OUTFITS];
};
