// The clothing database's reader and its open-addressing table.
#include "source/common/ai/clothingmanager/clothingdatabase.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/clothingmanager/clothingmodelslots.h"

namespace {

// A prefix's position is its part number, so the order must not change. "head_" cannot match a
// "headwear_" name, because the underscore differs from the w.
constexpr const char* PART_PREFIXES[] = {"headwear_", "head_", "facewear_", "chest_", "hands_", "leg_", "feet_"};
constexpr int32_t NO_PART = 13;

bool IsCellStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '"' || c == '-' ||
           c == '.' || c == '_';
}

// The next line of [p, end): its text without the line end; p moves past it.
bool NextLine(const char*& p, const char* end, const char** line, const char** lineEnd) {
    // A NUL ends the text even before end is reached, so a length that includes the terminator
    // adds no extra line.
    if (p >= end || *p == '\0') return false;
    *line = p;
    while (p < end && *p != '\n' && *p != '\0') ++p;
    *lineEnd = p;
    // Only a newline is stepped over. At a NUL p stays put, and the next call stops there.
    if (p < end && *p == '\n') ++p;
    if (*lineEnd > *line && (*lineEnd)[-1] == '\r') --*lineEnd;
    return true;
}

// Counts all lines after the header, blank or nameless ones too, so the result is an upper limit
// for the entries the table must hold.
int32_t CountDataLines(const char* text, uint32_t length) {
    const char* p = text;
    const char* line;
    const char* lineEnd;
    int32_t lines = 0;
    while (NextLine(p, text + length, &line, &lineEnd)) ++lines;
    return lines > 1 ? lines - 1 : 0;
}

// One data line: name, fifteen coverage cells, the type name. False for a line without a name.
bool ReadLine(const char* line, const char* lineEnd, tClothingDatabaseEntry* entry) {
    // Cell 0 is the name, 1 to 15 the coverage and 16 the type.
    constexpr int32_t CELLS = 2 + cClothingDatabase::NUM_COVERAGE_COLUMNS;
    const char* cells[CELLS] = {};
    int32_t lengths[CELLS] = {};
    const char* p = line;
    for (int32_t c = 0; c < CELLS; ++c) {
        const char* start = p;
        while (p < lineEnd && *p != ',') ++p;
        // Only a cell that starts like a value is read; anything else counts as empty.
        if (p > start && IsCellStart(*start)) {
            // Cells point into the file's text and have no terminator, so each one needs its
            // length beside it.
            cells[c] = start;
            lengths[c] = static_cast<int32_t>(p - start);
        }
        // A short line is accepted: the cells it lacks stay null and count as empty.
        if (p >= lineEnd) break;
        ++p;
    }
    if (cells[0] == nullptr) return false;
    *entry = tClothingDatabaseEntry{};
    entry->mNameHash = HashName(cells[0], lengths[0]);
    for (int32_t i = 0; i < cClothingDatabase::NUM_COVERAGE_COLUMNS; ++i) {
        const char* cell = cells[1 + i];
        if (cell == nullptr) continue;
        // An "X" in column 2 sets bits 18 and 2, giving 0x40004; any other value read there sets
        // bit 18 alone.
        entry->mCoverage |= 1u << (16 + i);
        if (cell[0] == 'X' || cell[0] == 'x') entry->mCoverage |= 1u << i;
    }
    entry->mTypeHash = cells[CELLS - 1] != nullptr ? HashName(cells[CELLS - 1], lengths[CELLS - 1]) : 0;
    entry->mPart = static_cast<uint16_t>(cClothingDatabase::GetPartOfName(cells[0], lengths[0]));
    // Needs mPart from the line above; the mask passes on the fifteen "X" bits and drops the
    // filled bits.
    entry->mModelSlot = static_cast<uint16_t>(ResolveClothingModelSlot(entry->mPart, entry->mCoverage & 0x7fff));
    entry->mUsed = true;
    // Held at 0 for names of 32 characters or more, since printf takes a negative width as left
    // alignment and would still print spaces.
    const int32_t pad = lengths[0] < 32 ? 32 - lengths[0] : 0;
    dbLog("%.*s %*s%s\n", lengths[0], cells[0], pad, "", GetClothingModelSlotInfo(entry->mModelSlot).mName);
    return true;
}

}  // namespace

cClothingDatabase::~cClothingDatabase() { Clear(); }

void cClothingDatabase::Clear() {
    delete[] mEntries;
    mEntries = nullptr;
    mSize = 0;
    mCount = 0;
}

int32_t cClothingDatabase::GetPartOfName(const char* fullName, int32_t length) {
    if (fullName == nullptr) return NO_PART;
    for (int32_t part = 0; part < 7; ++part) {
        const int32_t prefixLength = static_cast<int32_t>(std::strlen(PART_PREFIXES[part]));
        if (length >= prefixLength && std::strncmp(fullName, PART_PREFIXES[part], size_t(prefixLength)) == 0)
            return part;
    }
    return NO_PART;
}

bool cClothingDatabase::Parse(const char* text, uint32_t length) { return Rebuild(text, length, false); }

bool cClothingDatabase::Append(const char* text, uint32_t length) { return Rebuild(text, length, true); }

// Needs a table with at least one entry, as the index is taken modulo the size. A collision moves
// on to the next slot and wraps: with 63 entries, a taken slot 62 leads to slot 0.
void cClothingDatabase::Insert(const tClothingDatabaseEntry& entry) {
    // An unsigned index and probing bounded by the size: no negative slot, no endless walk.
    const uint32_t size = static_cast<uint32_t>(mSize);
    for (uint32_t probe = 0, index = entry.mNameHash % size; probe < size; ++probe, index = (index + 1) % size) {
        tClothingDatabaseEntry& slot = mEntries[index];
        if (slot.mUsed && slot.mNameHash != entry.mNameHash) continue;
        // A name listed again keeps its first line.
        if (slot.mUsed) return;
        slot = entry;
        ++mCount;
        return;
    }
}

// Builds a new table and fills it from the old one (for Append) and then from the text. The old
// table is detached first, so after a failed allocation the database is empty.
bool cClothingDatabase::Rebuild(const char* text, uint32_t length, bool keep) {
    const int32_t lines = text != nullptr ? CountDataLines(text, length) : 0;
    tClothingDatabaseEntry* old = mEntries;
    const int32_t oldSize = mSize;
    const int32_t kept = keep ? mCount : 0;
    mEntries = nullptr;
    mSize = 0;
    mCount = 0;
    if (lines + kept == 0) {
        delete[] old;
        return true;
    }
    // Adding 10 lines to 4 kept entries gives 2 * 14 + 61 = 89 slots. At most 14 are used, so
    // probes stay short and a lookup meets an empty slot.
    const int32_t size = 2 * (lines + kept) + SPARE_ENTRIES;
    mEntries = new (MAP_AI, 0, MEM_PERM) tClothingDatabaseEntry[size];
    if (mEntries == nullptr) {
        dbLog("cClothingDatabase: no memory for %d entries\n", size);
        delete[] old;
        return false;
    }
    mSize = size;
    // Slots depend on the table size, so old entries are inserted afresh instead of copied across.
    // They go in before the new lines, so a name already known keeps its old entry.
    if (keep)
        for (int32_t i = 0; i < oldSize; ++i)
            if (old[i].mUsed) Insert(old[i]);
    delete[] old;
    // The text may be null here when there are just kept entries, so this return comes before any
    // pointer is formed from it.
    if (lines == 0) return true;
    const char* p = text;
    const char* line;
    const char* lineEnd;
    NextLine(p, text + length, &line, &lineEnd);  // the header
    while (NextLine(p, text + length, &line, &lineEnd)) {
        tClothingDatabaseEntry entry;
        if (ReadLine(line, lineEnd, &entry)) Insert(entry);
    }
    return true;
}

const tClothingDatabaseEntry* cClothingDatabase::FindHash(uint32_t nameHash) const {
    // An empty database has no table, and the modulo below would divide by zero.
    if (mSize == 0) return nullptr;
    const uint32_t size = static_cast<uint32_t>(mSize);
    for (uint32_t probe = 0, index = nameHash % size; probe < size; ++probe, index = (index + 1) % size) {
        const tClothingDatabaseEntry& slot = mEntries[index];
        // Insert would have used this free slot for the name, and entries are not removed one by
        // one, so the search can end here.
        if (!slot.mUsed) return nullptr;
        if (slot.mNameHash == nameHash) return &slot;
    }
    return nullptr;
}

const tClothingDatabaseEntry* cClothingDatabase::Find(const char* fullName) const {
    return fullName != nullptr ? FindHash(HashName(fullName)) : nullptr;
}
