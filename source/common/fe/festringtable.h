// The front end's localised string tables: texts by string id, for names and lines the game shows.
#pragma once

#include <cstdint>

class cFEStringTable {
public:
    // The text shown for a name that has no string.
    static constexpr const char* MISSING_NAME = "Missing Name";
    // The text of the string id. No table is loaded while the front end's string files are not read,
    // so every id answers "Missing Name" until then.
    static const char* GetString(int32_t id);
};
