// Fuzz target of the string table reader: any bytes as a table image, read in both byte orders. A refused
// image must leave the slot empty; an accepted one must answer every id it holds with a text inside the
// image, the ids of the image's neighbours with nothing or a text inside it, each the text a binary search
// of the image finds, and its texts must format through the numbered markers and the typed formatter
// within their outputs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

namespace {

using fuzzsupport::Check;

bool Inside(const char* text, const uint8_t* image, size_t size) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(text);
    return at >= image && at < image + size && std::memchr(at, 0, image + size - at) != nullptr;
}

uint32_t Word(const uint8_t* data, size_t at) {
    uint32_t word = 0;
    std::memcpy(&word, data + at, 4);
    return gDataFileByteOrderSwapped ? __builtin_bswap32(word) : word;
}

// The text a binary search of the image's ids finds for the id, or null.
const char* Search(const uint8_t* image, int32_t count, int32_t id) {
    int32_t low = 0;
    int32_t high = count - 1;
    while (high >= low) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t middleId = static_cast<int32_t>(Word(image, 4 + 4 * static_cast<size_t>(middle)));
        if (middleId < id)
            low = middle + 1;
        else if (middleId == id)
            return reinterpret_cast<const char*>(image) + Word(image, 4 + 4 * (static_cast<size_t>(count) + middle));
        else
            high = middle - 1;
    }
    return nullptr;
}

void Run(cFEStringTable& set, const uint8_t* data, size_t size) {
    uint8_t* block = static_cast<uint8_t*>(operator new[](size > 0 ? size : 1, MAP_FE, 0, MEM_PERM, 16));
    if (block == nullptr) return;
    if (size > 0) std::memcpy(block, data, size);
    const uint32_t size32 = static_cast<uint32_t>(size);
    const int32_t expected = cFEStringTable::CheckImage(block, size32);
    const bool installed = set.InstallImage(0, block, size32);
    Check(installed == (expected >= 0));
    if (!installed) {
        Check(set.GetTableCount(0) == 0);
        Check(std::strcmp(cFEStringTable::GetString(1), " ") == 0);
        return;
    }
    const int32_t count = set.GetTableCount(0);
    Check(count == expected);
    char out[64];
    for (int32_t i = 0; i < count && i < 256; ++i) {
        const int32_t id = static_cast<int32_t>(Word(block, 4 + 4 * static_cast<size_t>(i)));
        // The neighbours wrap at the ends of the id range (the table may hold either extreme).
        const uint32_t raw = static_cast<uint32_t>(id);
        for (int32_t probe : {id, static_cast<int32_t>(raw - 1u), static_cast<int32_t>(raw + 1u)}) {
            const char* text = cFEStringTable::GetString(probe);
            Check(text != nullptr);
            Check(probe == 0 || std::strcmp(text, " ") == 0 || Inside(text, block, size));
            const char* searched = probe != 0 ? Search(block, count, probe) : nullptr;
            // The missing text is compared by its characters: a literal need not have one address.
            Check(searched != nullptr ? text == searched : std::strcmp(text, cFEStringTable::NO_TEXT) == 0);
        }
        if (id == 0) continue;
        const size_t marked = cFEStringTable::FormatString(out, sizeof(out), id, {"a", "bb", nullptr});
        Check(marked < sizeof(out) && out[marked] == '\0');
        const size_t typed = FormatText(out, sizeof(out), cFEStringTable::GetString(id),
                                        {int32_t(-7), "text", 2.5, uint32_t(9), "more"});
        Check(typed < sizeof(out) && out[typed] == '\0');
    }
    set.UnloadTable(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    static cFEStringTable set(0);
    for (bool swapped : {false, true}) {
        gDataFileByteOrderSwapped = swapped;
        Run(set, data, size);
    }
    gDataFileByteOrderSwapped = false;
    return 0;
}
