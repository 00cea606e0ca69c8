// The front end's localised string tables.
#include "library/frontendlib/common/festringtable.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"

namespace {

// The texts the game shows while the front end's table files are not read: the interaction prompt's,
// the combo station's and the microgames' results. English, one "%s" where a name goes in and one
// "%d" where a number does.
constexpr tFEStringEntry BUILT_IN_TABLE[] = {
    {5652, "Better luck next time"},
    {5653, "You won $%d"},
    {5654, "You lose"},
    {5655, "Prize already won"},
    {12617, "Combine"},
    {12627, "Enter vehicle"},
    {12628, "Ride along"},
    {12629, "Vehicle tipped over"},
    {12631, "Use %s"},
    {12633, "Climb in"},
    {12635, "Grab"},
    {12961, "You win"},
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

namespace {

// The text with its first marker (a "%" and one of the letters) replaced by the value.
size_t Substitute(char* out, size_t outSize, const char* text, const char* markers, const char* name) {
    if (out == nullptr || outSize == 0) return 0;
    size_t length = 0;
    bool substituted = false;
    auto put = [&](char c) {
        if (length + 1 >= outSize) return false;
        out[length++] = c;
        return true;
    };
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (!substituted && c[0] == '%' && c[1] != '\0' && std::strchr(markers, c[1]) != nullptr) {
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

}  // namespace

size_t SubstituteName(char* out, size_t outSize, const char* text, const char* name) {
    return Substitute(out, outSize, text, "s", name);
}

size_t SubstituteNumber(char* out, size_t outSize, const char* text, int32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(number));
    return Substitute(out, outSize, text, "ds", digits);
}

const char* GetDisplayNameText(int32_t displayNameId) { return cFEStringTable::GetString(displayNameId); }
