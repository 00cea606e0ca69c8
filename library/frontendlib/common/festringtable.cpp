// The front end's string tables and the formatting of their texts.
#include "library/frontendlib/common/festringtable.h"

#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/festringformat.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

// Holds the texts of one language in numbered tables and finds them by id. Slot 0 takes the table
// of the default folder; the slots above it are filled and emptied by the two download callbacks,
// which work on the active set. A slot is reserved, then loaded and checked, and RebuildIndex
// merges the loaded tables into one hash index that Find reads, with a binary search of each table
// when there is no index. The functions at the end format texts and numbers and derive display
// times. The order of these codes is the numbering of the languages.
constexpr const char* LANGUAGE_CODES[cFEStringTable::NUM_LANGUAGES] = {"en", "fr", "it", "es", "id", "lg", "ja", "ko"};
constexpr uint32_t TABLE_ALIGNMENT = 16;

// The newest living set, and the head of a chain linked through mPrevious. The static lookups ask
// this set alone.
cFEStringTable* gActive = nullptr;

// Copies the bytes out rather than casting the pointer, so the address need not be aligned.
uint32_t ReadWord(const uint8_t* bytes) {
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return gDataFileByteOrderSwapped ? __builtin_bswap32(word) : word;
}

int32_t IdAt(const uint8_t* image, int32_t index) {
    return static_cast<int32_t>(ReadWord(image + 4 + 4 * static_cast<size_t>(index)));
}

// An image is a count, then all ids, then all offsets, in words of 4 bytes. With a count of 2 the
// ids are at 4 and 8 and the offsets at 12 and 16. Offsets are measured from the start of the
// image.
uint32_t OffsetAt(const uint8_t* image, int32_t count, int32_t index) {
    return ReadWord(image + 4 + 4 * static_cast<size_t>(count) + 4 * static_cast<size_t>(index));
}

}  // namespace

// An unknown language becomes 0 and a negative heap becomes 0. The set makes itself active before
// it registers the callbacks, because those work on gActive and do nothing while it is null. A
// missing or refused table leaves the set usable but empty.
cFEStringTable::cFEStringTable(int32_t language, int32_t heap)
    : mLanguage(language >= 0 && language < NUM_LANGUAGES ? language : 0), mHeap(heap >= 0 ? heap : 0) {
    mPrevious = gActive;
    gActive = this;
    if (ReserveTable(0, DEFAULT_FOLDER)) LoadTable(0, DEFAULT_FOLDER);
    if (cDLCManager* content = GetDLCManager())
        content->RegisterMetadataFile(DOWNLOADED_TABLE_FILE, &OnDownloadedTablesFound, &OnDownloadedTablesRemoved);
}

cFEStringTable::~cFEStringTable() {
    UnloadAll();
    // Out of the chain of sets, wherever this one is in it.
    for (cFEStringTable** link = &gActive; *link != nullptr; link = &(*link)->mPrevious) {
        // link is the address of the pointer that leads to the current set, either gActive or a
        // newer set's mPrevious. One store thus unhooks the set at the head or in the middle, and
        // the others keep their order.
        if (*link != this) continue;
        *link = mPrevious;
        break;
    }
}

const char* cFEStringTable::GetLanguageCode(int32_t language) {
    return LANGUAGE_CODES[language >= 0 && language < NUM_LANGUAGES ? language : 0];
}

void cFEStringTable::GetTableFileName(const char* folder, char* out, size_t outSize) const {
    // Language 1 gives "str_fr.qzs" inside the folder.
    std::snprintf(out, outSize, "%s/str_%s%s", folder != nullptr && folder[0] != '\0' ? folder : DEFAULT_FOLDER,
                  GetLanguageCode(mLanguage), ".qzs");
}

// Allocates the slot's block from the file's length before anything is read. A reserved slot has
// an image and mReserved set but a count of 0, so lookups pass it over. A slot that already has an
// image is refused, and its table stays.
bool cFEStringTable::ReserveTable(int32_t index, const char* folder) {
    if (index < 0 || index >= NUM_TABLES) return false;
    tTable& table = mTables[index];
    if (table.mImage != nullptr) return false;
    char path[320];
    GetTableFileName(folder, path, sizeof(path));
    const uint32_t length = cFileSystem::GetFileLength(path, true);
    if (length == 0 || length == UINT32_MAX) return false;
    table.mImage = static_cast<uint8_t*>(operator new[](length, MAP_FE, mHeap, MEM_PERM, TABLE_ALIGNMENT));
    if (table.mImage == nullptr) return false;
    table.mReserved = length;
    table.mSize = 0;
    table.mCount = 0;
    return true;
}

// Fills a slot that ReserveTable prepared. A failure clears the slot and frees its block, so
// another try has to reserve again. The index is not touched here: the caller runs RebuildIndex,
// once for however many slots it loads.
bool cFEStringTable::LoadSlot(int32_t index, const char* folder) {
    if (index < 0 || index >= NUM_TABLES || mTables[index].mImage == nullptr || mTables[index].mReserved == 0)
        return false;
    tTable& table = mTables[index];
    char path[320];
    GetTableFileName(folder, path, sizeof(path));
    uint32_t size = 0;
    // The file is read into a temporary block and copied, so the permanent block is the one
    // reserved earlier.
    void* file = cFileSystem::LoadFile(path, MAP_TEMP, mHeap, MEM_TEMP, TABLE_ALIGNMENT, &size);
    // The file must still be the one reserved for.
    const bool read = file != nullptr && size == table.mReserved;
    if (read) std::memcpy(table.mImage, file, size);
    delete[] static_cast<uint8_t*>(file);
    const int32_t count = read ? CheckImage(table.mImage, size) : -1;
    if (count < 0) {
        dbLog("[FE] String table %s refused: %s\n", path, read ? "not a table" : "not read whole");
        ClearSlot(index);
        return false;
    }
    table.mSize = size;
    table.mCount = count;
    // Ends the reservation; a second LoadSlot on this slot is refused until it is cleared and
    // reserved again.
    table.mReserved = 0;
    return true;
}

bool cFEStringTable::LoadTable(int32_t index, const char* folder) {
    const bool loaded = LoadSlot(index, folder);
    // A failed load needs no rebuild: a reserved slot had a count of 0, so the index holds nothing
    // from it.
    if (loaded) RebuildIndex();
    return loaded;
}

bool cFEStringTable::InstallImage(int32_t index, void* image, uint32_t size) {
    if (index < 0 || index >= NUM_TABLES) return false;
    // The check comes before ClearSlot, so a refused image leaves the slot's present table in use.
    // From here on the image is owned here: a refused one is deleted at once, an accepted one when
    // its slot is cleared, so it must come from an array new.
    const int32_t count = CheckImage(image, size);
    if (count < 0) {
        delete[] static_cast<uint8_t*>(image);
        return false;
    }
    ClearSlot(index);
    mTables[index].mImage = static_cast<uint8_t*>(image);
    mTables[index].mSize = size;
    mTables[index].mCount = count;
    RebuildIndex();
    return true;
}

// Index entries of a loaded table still lead into the freed image after this. RebuildIndex has to
// follow before the next Find.
void cFEStringTable::ClearSlot(int32_t index) {
    delete[] mTables[index].mImage;
    mTables[index] = tTable{};
}

void cFEStringTable::UnloadTable(int32_t index) {
    if (index < 0 || index >= NUM_TABLES) return;
    ClearSlot(index);
    RebuildIndex();
}

void cFEStringTable::UnloadAll() {
    for (int32_t i = 0; i < NUM_TABLES; ++i) ClearSlot(i);
    RebuildIndex();
}

int32_t cFEStringTable::GetTableCount(int32_t index) const {
    return index >= 0 && index < NUM_TABLES ? mTables[index].mCount : 0;
}

// Answers the number of texts, or -1 for an image the lookups could not read within its bounds.
// FindInTable and RebuildIndex do no checks of their own and rely on this one.
int32_t cFEStringTable::CheckImage(const void* image, uint32_t size) {
    if (image == nullptr || size < 4) return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    const int32_t count = static_cast<int32_t>(ReadWord(bytes));
    // Computed in 64 bits, since a count of 0x20000000 times 8 would wrap to 0 in 32 bits and
    // pass.
    if (count < 0 || 4 + 8 * static_cast<uint64_t>(count) > size) return -1;
    if (count == 0) return 0;
    // Every text ends at or before the last zero byte of the image: an offset below it is terminated.
    const void* lastZero = memrchr(bytes, 0, size);
    if (lastZero == nullptr) return -1;
    const uint64_t lastZeroAt = static_cast<const uint8_t*>(lastZero) - bytes;
    for (int32_t i = 0; i < count; ++i) {
        // The binary search needs ascending ids, compared as signed numbers. Equal neighbours are
        // allowed.
        if (i > 0 && IdAt(bytes, i - 1) > IdAt(bytes, i)) return -1;
        if (OffsetAt(bytes, count, i) > lastZeroAt) return -1;
    }
    return count;
}

// A binary search with one loop for each byte order; both halve the range alike, so they give the
// same answer. Among equal ids it is the one the halving meets first: in {7, 7, 9} the middle is
// place 1, the second 7.
const char* cFEStringTable::FindInTable(const tTable& table, int32_t id) const {
    if (!gDataFileByteOrderSwapped) {
        // The words in the processor's order, read in place.
        const uint8_t* ids = table.mImage + 4;
        auto word = [](const uint8_t* at) {
            int32_t value;
            std::memcpy(&value, at, sizeof(value));
            return value;
        };
        int32_t low = 0;
        int32_t high = table.mCount - 1;
        while (high >= low) {
            const int32_t middle = low + (high - low) / 2;
            const int32_t middleId = word(ids + 4 * static_cast<size_t>(middle));
            if (middleId < id)
                low = middle + 1;
            else if (middleId == id)
                return reinterpret_cast<const char*>(
                    table.mImage + static_cast<uint32_t>(word(ids + 4 * (static_cast<size_t>(table.mCount) + middle))));
            else
                high = middle - 1;
        }
        return nullptr;
    }
    int32_t low = 0;
    int32_t high = table.mCount - 1;
    while (high >= low) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t middleId = IdAt(table.mImage, middle);
        if (middleId < id)
            low = middle + 1;
        else if (middleId == id)
            return reinterpret_cast<const char*>(table.mImage + OffsetAt(table.mImage, table.mCount, middle));
        else
            high = middle - 1;
    }
    return nullptr;
}

// Must run after each change to the loaded tables. The old index goes first, so an early return
// leaves mIndex null, and Find then searches the tables themselves: slower, with the same answers.
void cFEStringTable::RebuildIndex() {
    delete[] reinterpret_cast<uint8_t*>(mIndex);
    mIndex = nullptr;
    mIndexMask = 0;
    uint64_t total = 0;
    for (const tTable& table : mTables) {
        // An offset must fit above the table's number.
        if (table.mCount > 0 && table.mSize > (UINT32_MAX >> INDEX_TABLE_BITS)) return;
        total += table.mCount > 0 ? static_cast<uint64_t>(table.mCount) : 0;
    }
    if (total == 0) return;
    // At most half the places taken, so that a probe meets a free place soon.
    uint32_t bits = 4;
    while ((uint64_t{1} << bits) < 2 * total) ++bits;
    // For 100 texts bits ends at 8, the first power of two that reaches 200. That makes 256
    // places, and a shift of 24 keeps the top 8 bits of the 32-bit product as the place.
    const size_t capacity = size_t{1} << bits;
    void* block = operator new[](capacity * sizeof(tIndexEntry), MAP_FE, mHeap, MEM_PERM, TABLE_ALIGNMENT);
    if (block == nullptr) {
        dbLog("[FE] String tables of %llu texts are searched: no memory for their index\n",
              static_cast<unsigned long long>(total));
        return;
    }
    // An mId of 0 marks a free place, which is why id 0 is neither stored nor looked up.
    std::memset(block, 0, capacity * sizeof(tIndexEntry));
    mIndex = static_cast<tIndexEntry*>(block);
    mIndexMask = static_cast<uint32_t>(capacity - 1);
    mIndexShift = 32 - bits;
    static_assert(NUM_TABLES <= (1 << INDEX_TABLE_BITS));
    // Tables go in by ascending number and a stored id is not replaced, so the lowest table wins,
    // as in the table-by-table search of Find.
    for (int32_t number = 0; number < NUM_TABLES; ++number) {
        const tTable& table = mTables[number];
        for (int32_t i = 0; i < table.mCount; ++i) {
            const int32_t id = IdAt(table.mImage, i);
            // Ids are ascending: the first of equal ids stands for them all.
            if (id == 0 || (i > 0 && IdAt(table.mImage, i - 1) == id)) continue;
            uint32_t place = (static_cast<uint32_t>(id) * 0x9E3779B1u) >> mIndexShift;
            while (mIndex[place].mId != 0 && mIndex[place].mId != id) place = (place + 1) & mIndexMask;
            // An earlier table holds the id already.
            if (mIndex[place].mId == id) continue;
            // Of equal ids the search's own answer is the one it gives.
            const uint32_t offset =
                i + 1 < table.mCount && IdAt(table.mImage, i + 1) == id
                    ? static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(FindInTable(table, id)) - table.mImage)
                    : OffsetAt(table.mImage, table.mCount, i);
            // The table's number sits in the low INDEX_TABLE_BITS bits and the offset above them.
            // CheckImage keeps offsets below mSize, and the size test at the top keeps mSize small
            // enough that the shift loses no bits.
            mIndex[place] = tIndexEntry{id, offset << INDEX_TABLE_BITS | static_cast<uint32_t>(number)};
        }
    }
}

const char* cFEStringTable::Find(int32_t id) const {
    if (id == 0) return nullptr;
    if (mIndex != nullptr) {
        // The multiplier, shift and step must match those in RebuildIndex, or stored ids are
        // missed. The walk ends because at least half the places are free.
        for (uint32_t place = (static_cast<uint32_t>(id) * 0x9E3779B1u) >> mIndexShift;;
             place = (place + 1) & mIndexMask) {
            const tIndexEntry entry = mIndex[place];
            if (entry.mId == id)
                return reinterpret_cast<const char*>(mTables[entry.mText & ((1u << INDEX_TABLE_BITS) - 1)].mImage +
                                                     (entry.mText >> INDEX_TABLE_BITS));
            // An index is built from all loaded tables or not at all, so a free place settles that
            // no table has the id.
            if (entry.mId == 0) return nullptr;
        }
    }
    for (const tTable& table : mTables) {
        if (table.mCount <= 0) continue;
        if (const char* text = FindInTable(table, id)) return text;
    }
    return nullptr;
}

cFEStringTable* cFEStringTable::GetActive() { return gActive; }

// Id 0, an unknown id and the lack of an active set all give NO_TEXT. The older sets in the chain
// are not tried.
const char* cFEStringTable::GetString(int32_t id) {
    if (id == 0 || gActive == nullptr) return NO_TEXT;
    const char* text = gActive->Find(id);
    return text != nullptr ? text : NO_TEXT;
}

size_t cFEStringTable::FormatString(char* out, size_t outSize, int32_t id,
                                    std::initializer_list<const char*> substitutions) {
    return FormatMarkers(out, outSize, GetString(id), substitutions);
}

// Replaces "%1" to "%9" by position, so a translation may reorder them: "%2 beats %1" with {"A",
// "B"} gives "B beats A". The substitutions are copied as they are and not scanned for markers.
size_t cFEStringTable::FormatMarkers(char* out, size_t outSize, const char* text,
                                     std::initializer_list<const char*> substitutions) {
    const char* kept[MAX_SUBSTITUTIONS] = {};
    int32_t subCount = 0;
    for (const char* substitution : substitutions) {
        // A null ends the list, and the entries after it are ignored.
        if (substitution == nullptr) break;
        if (subCount >= MAX_SUBSTITUTIONS) {
            dbAssert(subCount < MAX_SUBSTITUTIONS);
            break;
        }
        kept[subCount++] = substitution;
    }
    if (out == nullptr || outSize == 0) return 0;
    size_t length = 0;
    const size_t limit = outSize - 1;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] >= '0' && c[1] <= '9') {
            const int32_t marker = c[1] - '0';
            // A marker is one digit, so "%12" is marker 1 followed by a "2". Marker 0 and markers
            // without a substitution vanish from the output, while a "%" before anything else is
            // copied.
            ++c;
            const char* substitution = marker >= 1 && marker <= subCount ? kept[marker - 1] : nullptr;
            if (substitution == nullptr) continue;
            const size_t substitutionLength = std::strlen(substitution);
            // A substitution goes in whole or the output ends before it, unlike in FormatText,
            // which cuts a value to the room left.
            if (substitutionLength > limit - length) break;
            std::memcpy(out + length, substitution, substitutionLength);
            length += substitutionLength;
            continue;
        }
        if (length >= limit) break;
        out[length++] = *c;
    }
    out[length] = '\0';
    return length;
}

void cFEStringTable::OnDownloadedTablesFound() {
    cDLCManager* content = GetDLCManager();
    tMetaDataLibraryEntry* entry = nullptr;
    if (gActive == nullptr || content == nullptr || !content->FindMetadataEntry(DOWNLOADED_TABLE_FILE, &entry) ||
        entry == nullptr)
        return;
    // Slot 0 is kept for the set's own table, so path i - 1 goes to slot i, and paths beyond the
    // last slot are left out.
    const int32_t count = entry->mCount < NUM_TABLES - 1 ? entry->mCount : NUM_TABLES - 1;
    for (int32_t i = 1; i <= count; ++i) {
        const char* folder = entry->mRootPath[i - 1];
        if (folder == nullptr) continue;
        // A slot that still has an image fails the reservation, so a repeated call loads only into
        // empty slots. LoadSlot is used instead of LoadTable to build the index once, after the
        // loop.
        if (gActive->ReserveTable(i, folder)) gActive->LoadSlot(i, folder);
    }
    gActive->RebuildIndex();
}

void cFEStringTable::OnDownloadedTablesRemoved() {
    if (gActive == nullptr) return;
    // Starts at 1, so the set's own table stays loaded.
    for (int32_t i = 1; i < NUM_TABLES; ++i) gActive->ClearSlot(i);
    gActive->RebuildIndex();
}

namespace {

// Builds the number from its lowest group upwards. 1234567 with "," first gives "567", then
// "234,567" with 1 left over, and at last "1,234,567". Grouping needs a value above 999, as the
// groups are cast to unsigned and the lowest is always padded.
template <typename tValue>
size_t FormatGroups(char* out, size_t outSize, tValue value, const char* separator, bool grouped) {
    if (out == nullptr || outSize == 0) return 0;
    const char* between = separator != nullptr ? separator : "";
    char text[96];
    if (!grouped) {
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    } else {
        // The lowest groups zero-padded, the separator in front of each, the highest group as it is.
        char built[96] = {};
        std::snprintf(built, sizeof(built), "%03u", static_cast<unsigned>(value % 1000));
        value = (value - value % 1000) / 1000;
        while (value > 999) {
            char next[96];
            // Written to a second buffer because snprintf must not read from the buffer it writes
            // to.
            std::snprintf(next, sizeof(next), "%03u%s%s", static_cast<unsigned>(value % 1000), between, built);
            SafeStrCopy(built, next, sizeof(built));
            value = (value - value % 1000) / 1000;
        }
        std::snprintf(text, sizeof(text), "%u%s%s", static_cast<unsigned>(value), between, built);
    }
    SafeStrCopy(out, text, outSize < sizeof(text) ? outSize : sizeof(text));
    return std::strlen(out);
}

}  // namespace

size_t FormatNumberWithSeparators(char* out, size_t outSize, int32_t value, const char* separator) {
    // The test also keeps negative numbers out of the grouping: -1234567 is written without
    // separators.
    return FormatGroups<int64_t>(out, outSize, value, separator, value > 999);
}

size_t FormatUnsignedWithSeparators(char* out, size_t outSize, uint32_t value, const char* separator) {
    // Grouping would turn 5 into "0,005", so values without a thousands group are written
    // directly.
    if (value <= 999) {
        if (out == nullptr || outSize == 0) return 0;
        std::snprintf(out, outSize, "%u", value);
        return std::strlen(out);
    }
    return FormatGroups<uint64_t>(out, outSize, value, separator, true);
}

// Only text is searched for conversions, so a "%" inside the name comes out as it is.
size_t SubstituteName(char* out, size_t outSize, const char* text, const char* name) {
    return FormatText(out, outSize, text, {tFEFormatArg(name)});
}

// Accepts a text written with either conversion, as FormatText by itself would leave "%s" unfilled
// for an integer. The longest number, "-2147483648", takes 11 characters and fits digits.
size_t SubstituteNumber(char* out, size_t outSize, const char* text, int32_t number) {
    // The first of "%d" and "%s" takes the number; a text takes its digits.
    if (FindFirstConversion(text, tFEFormatArg::eKind::INTEGER, tFEFormatArg::eKind::TEXT) == 2) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(number));
        return FormatText(out, outSize, text, {tFEFormatArg(static_cast<const char*>(digits))});
    }
    return FormatText(out, outSize, text, {tFEFormatArg(number)});
}

const char* GetDisplayNameText(int32_t displayNameId) { return cFEStringTable::GetString(displayNameId); }

float GetTextLengthDisplayTime(int32_t length) {
    // The division is between integers, so only full groups of six count: a length of 20 gives 3
    // groups and 2.35, and a length below 6 gives 1.
    return static_cast<float>((length > 0 ? length : 0) / 6) * 0.45f + 1.0f;
}

float GetTextDisplayTime(int32_t stringId) {
    const char* text = cFEStringTable::GetString(stringId);
    // strlen counts bytes, so a character stored in several bytes adds more than one to the
    // length.
    return GetTextLengthDisplayTime(text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0);
}
