// The front end's localised string tables: texts by string id, for names, prompts and lines the game
// shows. The front end's table files are not read yet: the lookups read one table of id and text
// pairs, the built-in table of the texts the game shows today, or one that a test installs.
#pragma once

#include <cstddef>
#include <cstdint>

// One string of a table: its id and its text.
struct tFEStringEntry {
    int32_t mId = 0;
    const char* mText = nullptr;
};

class cFEStringTable {
public:
    // The text of an id that no table holds, and of the id 0 (no text).
    static constexpr const char* NO_TEXT = " ";
    // The text shown for a name that has no string.
    static constexpr const char* MISSING_NAME = "Missing Name";

    // The text of the string id: the installed table's, " " for 0 or an id it does not hold.
    static const char* GetString(int32_t id);
    // The table the lookups read from now on: ids strictly ascending, every text set. A table that is
    // not is refused (logged) and the one in use stays. Null restores the built-in table. The entries
    // must outlive their use.
    static bool SetTable(const tFEStringEntry* entries, int32_t count);
    static const tFEStringEntry* GetBuiltInTable(int32_t* count);
};

// The text with its first "%s" replaced by the name, into out (at most outSize - 1 characters, always
// terminated; what does not fit is cut). Texts are data: nothing else in them is a format, so a second
// "%s", a "%d" or a "%n" is copied as it stands. Answers the length written.
size_t SubstituteName(char* out, size_t outSize, const char* text, const char* name);
// The same with a number: the first "%d" or "%s" becomes its decimal digits; every other "%" sequence
// is copied as it stands.
size_t SubstituteNumber(char* out, size_t outSize, const char* text, int32_t number);

// The string-table text of an object's display-name id (" " for none).
const char* GetDisplayNameText(int32_t displayNameId);
