// The front end's localised string tables.
#include "library/frontendlib/common/festringtable.h"

#include "library/systemlib/common/debug.h"

namespace {

// The texts the game shows while the front end's table files are not read: the interaction prompt's
// and the combo station's. English, one "%s" where a name goes in.
constexpr tFEStringEntry BUILT_IN_TABLE[] = {
    {12617, "Combine"},
    {12627, "Enter vehicle"},
    {12628, "Ride along"},
    {12629, "Vehicle tipped over"},
    {12631, "Use %s"},
    {12633, "Climb in"},
    {12635, "Grab"},
    {50409, "Talk"},
    {50455, "Needs a key"},
    {50506, "Talk"},
    {50549, "Ask about %s"},
    {50604, "Dismiss"},
    {50606, "Hand over"},
    {50615, "Tell to wait"},
    {50616, "Tell to follow"},
    {50750, "Give the Quellix"},
    {50795, "Place item"},
    {55137, "Revive partner"},
    {55138, "Help partner up"},
};
constexpr int32_t BUILT_IN_COUNT = static_cast<int32_t>(sizeof(BUILT_IN_TABLE) / sizeof(BUILT_IN_TABLE[0]));

const tFEStringEntry* gTable = BUILT_IN_TABLE;
int32_t gCount = BUILT_IN_COUNT;

}  // namespace

const char* cFEStringTable::GetString(int32_t id) {
    if (id == 0) return NO_TEXT;
    // Binary search over the ascending ids.
    int32_t low = 0;
    int32_t high = gCount - 1;
    while (high >= low) {
        const int32_t middle = low + (high - low) / 2;
        if (gTable[middle].mId < id)
            low = middle + 1;
        else if (gTable[middle].mId == id)
            return gTable[middle].mText;
        else
            high = middle - 1;
    }
    return NO_TEXT;
}

bool cFEStringTable::SetTable(const tFEStringEntry* entries, int32_t count) {
    if (entries == nullptr) {
        gTable = BUILT_IN_TABLE;
        gCount = BUILT_IN_COUNT;
        return true;
    }
    bool valid = count >= 0;
    for (int32_t i = 0; valid && i < count; ++i)
        valid = entries[i].mText != nullptr && (i == 0 || entries[i - 1].mId < entries[i].mId);
    if (!valid) {
        dbLog("[FEStringTable] Table of %d strings refused: ids not ascending or a text missing\n", count);
        return false;
    }
    gTable = entries;
    gCount = count;
    return true;
}

const tFEStringEntry* cFEStringTable::GetBuiltInTable(int32_t* count) {
    if (count != nullptr) *count = BUILT_IN_COUNT;
    return BUILT_IN_TABLE;
}

size_t SubstituteName(char* out, size_t outSize, const char* text, const char* name) {
    if (out == nullptr || outSize == 0) return 0;
    size_t length = 0;
    bool substituted = false;
    auto put = [&](char c) {
        if (length + 1 >= outSize) return false;
        out[length++] = c;
        return true;
    };
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (!substituted && c[0] == '%' && c[1] == 's') {
            substituted = true;
            ++c;
            bool fits = true;
            for (const char* n = name != nullptr ? name : ""; fits && *n != '\0'; ++n) fits = put(*n);
            if (!fits) break;
            continue;
        }
        if (!put(*c)) break;
    }
    out[length] = '\0';
    return length;
}

const char* GetDisplayNameText(int32_t displayNameId) { return cFEStringTable::GetString(displayNameId); }
