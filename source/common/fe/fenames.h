// The front end's names: at run time layouts, widgets, named events, dialogs and table columns are told
// apart by the HashName of their text, never by the text. The names are fixed by the compiler, one set
// a header (fedialogkeys.h, feeventnames.h, fescreennames.h, and the library's own felibrarynames.h),
// each set an X-macro written once from which its constants and its ordered table are made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/hash.h"

// One entry of a set's table: the text and its hash. The text is kept for the logs and the test
// interpreter, which give a hash back as a name.
struct tFEName {
    const char* mText;
    uint32_t mHash;
};

// Makes a set's constants and table entries from its X-macro rows (constant, text).
#define GM_FE_NAME_CONSTANT(name, text) inline constexpr uint32_t name = HashName(text);
#define GM_FE_NAME_ENTRY(name, text) tFEName{text, name},

// The index of the first entry of the table with the hash; the table's size when none has it. A table's
// index carries a meaning (a text section, a keyboard character, an outfit), so the size is the answer
// "none" (the text sections' 5, no key of the 40).
template <size_t N>
constexpr int32_t FindFEName(const tFEName (&table)[N], uint32_t hash) {
    for (size_t i = 0; i < N; ++i)
        if (table[i].mHash == hash) return static_cast<int32_t>(i);
    return static_cast<int32_t>(N);
}

// The text of the first entry with the hash, null for none.
template <size_t N>
constexpr const char* FindFENameText(const tFEName (&table)[N], uint32_t hash) {
    const int32_t index = FindFEName(table, hash);
    return index < static_cast<int32_t>(N) ? table[index].mText : nullptr;
}
