// The clothing database: for every clothing part by its full name, the body regions it covers, the
// model slot it loads into and its foley or shoe type, read from "clothingdatabase.csv" files.
#pragma once

#include <cstdint>

struct tClothingDatabaseEntry {
    uint32_t mNameHash = 0;
    // Bit 16 + i: column i of the file is filled; bit i: it starts with "X".
    uint32_t mCoverage = 0;
    uint16_t mPart = 13;       // 0 to 6 from the name's prefix, 13 when none matches
    uint16_t mModelSlot = 13;  // the slot the part loads into
    uint32_t mTypeHash = 0;    // the last column: the chest's foley type, the feet's shoe type; 0 for none
    // Set for an entry in use: every hash value, -1 included, is a possible name.
    bool mUsed = false;
};

class cClothingDatabase {
public:
    static constexpr int32_t NUM_COVERAGE_COLUMNS = 15;
    static constexpr int32_t SPARE_ENTRIES = 61;

    cClothingDatabase() = default;
    ~cClothingDatabase();
    cClothingDatabase(const cClothingDatabase&) = delete;
    cClothingDatabase& operator=(const cClothingDatabase&) = delete;

    // Replaces the database by the file's lines (the first is a header): 2n + 61 entries for n data
    // lines; fewer than two lines give an empty database. False when the table cannot be allocated.
    bool Parse(const char* text, uint32_t length);
    // Adds a package's file: the table grows to hold the lines already read and the new ones.
    bool Append(const char* text, uint32_t length);
    void Clear();

    // The entry of the full part name, or null.
    const tClothingDatabaseEntry* Find(const char* fullName) const;
    const tClothingDatabaseEntry* FindHash(uint32_t nameHash) const;
    int32_t GetSize() const { return mSize; }
    int32_t GetCount() const { return mCount; }
    // The part a full name's prefix names: 0 to 6, 13 when none.
    static int32_t GetPartOfName(const char* fullName, int32_t length);

private:
    bool Rebuild(const char* text, uint32_t length, bool keep);
    void Insert(const tClothingDatabaseEntry& entry);

    tClothingDatabaseEntry* mEntries = nullptr;
    int32_t mSize = 0;
    int32_t mCount = 0;
};
