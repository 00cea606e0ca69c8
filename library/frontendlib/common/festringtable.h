// The front end's string tables: every text the player reads, by 32-bit string id, from up to seventeen
// table files of one language ("str_<code>.qzs"): table 0 the game's own, tables 1 to 16 from downloaded
// packages. A table is outside input: it is checked once as it loads and then read in place; one index of
// the loaded tables' ids, rebuilt whenever a table comes or goes, answers the lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class cFEStringTable {
public:
    static constexpr int32_t NUM_TABLES = 17;
    static constexpr int32_t NUM_LANGUAGES = 8;
    static constexpr int32_t MAX_SUBSTITUTIONS = 10;
    // The text of an id that no table holds, and of the id 0 (no text).
    static constexpr const char* NO_TEXT = " ";
    // The text shown for a name that has no string.
    static constexpr const char* MISSING_NAME = "Missing Name";
    // The text shown for a description that has no string.
    static constexpr const char* MISSING_DESCRIPTION = "Missing description";
    static constexpr const char* DEFAULT_FOLDER = "data/frontend";
    // The file a downloaded package carries its tables under (the language's own file is read).
    static constexpr const char* DOWNLOADED_TABLE_FILE = "str_en.qzs";

    // Clears the slots, loads table 0 from the default folder and registers the downloaded packages'
    // handler (when a content manager exists). Buffers come from the heap given. The newest table set
    // is the one GetString reads.
    explicit cFEStringTable(int32_t language, int32_t heap = 0);
    ~cFEStringTable();
    cFEStringTable(const cFEStringTable&) = delete;
    cFEStringTable& operator=(const cFEStringTable&) = delete;

    // The language code of an index ("en" for one outside 0..7).
    static const char* GetLanguageCode(int32_t language);
    // "%s/str_%s%s" of the folder (the default one for none), the language's code and ".qzs".
    void GetTableFileName(const char* folder, char* out, size_t outSize) const;

    // Prepares the slot for its file: false when the slot is outside 1..16 and 0, holds a buffer
    // already, or the file is missing or empty.
    bool ReserveTable(int32_t index, const char* folder);
    // Reads the file into the reserved buffer and checks it; a table that fails is refused (logged, the
    // slot empty again). False then, or when no buffer was reserved.
    bool LoadTable(int32_t index, const char* folder);
    // Checks an image the caller made with the game's array allocation and, when it is a table, takes it into
    // the slot (freeing what the slot held); a refused image is freed. False for a slot out of range.
    bool InstallImage(int32_t index, void* image, uint32_t size);
    void UnloadTable(int32_t index);
    void UnloadAll();

    int32_t GetLanguage() const { return mLanguage; }
    int32_t GetTableCount(int32_t index) const;
    // The text of the id in the tables in order; null when none holds it.
    const char* Find(int32_t id) const;

    // A table image that may be read in place: at least the count, the ids and offsets inside it, ids
    // ascending, every offset inside it and every text terminated before its end. The count when it is,
    // -1 when not. The words are read in the data files' byte order.
    static int32_t CheckImage(const void* image, uint32_t size);

    // The table set the game reads (the newest), or null.
    static cFEStringTable* GetActive();
    // The text of the id in the active set: " " for 0, for an id no table holds and without tables.
    static const char* GetString(int32_t id);
    // The text of the id with its markers %1 to %9 replaced by the substitutions (a null ends the list,
    // at most ten are kept), into out: an absent substitution and %0 leave nothing, any other "%" is
    // text. At most outSize - 1 characters, always terminated; the copy stops at the first character or
    // whole substitution that does not fit. Answers the length written.
    static size_t FormatString(char* out, size_t outSize, int32_t id, std::initializer_list<const char*> substitutions);
    // The same over a text the caller has.
    static size_t FormatMarkers(char* out, size_t outSize, const char* text,
                                std::initializer_list<const char*> substitutions);

private:
    struct tTable {
        uint8_t* mImage = nullptr;
        uint32_t mSize = 0;
        int32_t mCount = 0;
        uint32_t mReserved = 0;  // the reserved buffer's size, before the file is read
    };
    // An id's place in the index: the text's table in the low bits, its offset in the image above them.
    struct tIndexEntry {
        int32_t mId;  // 0: a free place (the id 0 is never looked up)
        uint32_t mText;
    };
    static constexpr uint32_t INDEX_TABLE_BITS = 5;
    const char* FindInTable(const tTable& table, int32_t id) const;
    // The index of every loaded table's ids, each giving the text the search of the tables in order
    // gives; none (the tables are searched) for no ids or no memory.
    void RebuildIndex();
    bool LoadSlot(int32_t index, const char* folder);
    void ClearSlot(int32_t index);
    // The downloaded packages' handlers: the packages that carry a table fill tables 1 to 16.
    static void OnDownloadedTablesFound();
    static void OnDownloadedTablesRemoved();

    tTable mTables[NUM_TABLES];
    tIndexEntry* mIndex = nullptr;
    uint32_t mIndexMask = 0;
    uint32_t mIndexShift = 0;
    int32_t mLanguage = 0;
    int32_t mHeap = 0;
    cFEStringTable* mPrevious = nullptr;
};

// The integer with the separator between groups of three digits ("1,234,567"); a value of 999 or less
// and every negative one without separators. Cut to outSize - 1 characters, always terminated.
size_t FormatNumberWithSeparators(char* out, size_t outSize, int32_t value, const char* separator);
size_t FormatUnsignedWithSeparators(char* out, size_t outSize, uint32_t value, const char* separator);

// The text with its first "%s" replaced by the name (the typed formatter with one text): every other
// "%" sequence is copied as it stands. Answers the length written.
size_t SubstituteName(char* out, size_t outSize, const char* text, const char* name);
// The same with a number: the first "%d" or "%s" takes its decimal digits.
size_t SubstituteNumber(char* out, size_t outSize, const char* text, int32_t number);

// The string-table text of an object's display-name id (" " for none).
const char* GetDisplayNameText(int32_t displayNameId);

// Seconds to show a text of that many characters: its whole sixths x 0.45, plus one second.
float GetTextLengthDisplayTime(int32_t length);
// The same for the text of a string id in the active tables.
float GetTextDisplayTime(int32_t stringId);
