// The battle link file's reader.
#include "source/common/ai/pathfinding/nodelinks.h"

#include <cctype>
#include <cstdlib>

#include "library/systemlib/common/debug.h"

int32_t ReadNodeLinkPairs(const char* text, int32_t itemCount, tNodeLinkSink sink, void* context) {
    const char* at = text != nullptr ? text : "";
    // A number the item table cannot hold stands out as out of range, however long it is written.
    auto next = [&](long long& value) {
        while (*at != '\0' && !std::isdigit(static_cast<unsigned char>(*at)) && *at != '-') ++at;
        if (*at == '\0') return false;
        char* end = nullptr;
        value = std::strtoll(at, &end, 10);
        if (end == at) {
            ++at;
            value = -1;
        } else {
            at = end;
        }
        return true;
    };
    int32_t handed = 0;
    long long a = 0, b = 0;
    while (next(a) && next(b)) {
        if (a < 0 || b < 0 || a >= itemCount || b >= itemCount || a == b) {
            dbLog("[cPathFinder::ReadNodeLinks] pair %lld %lld skipped: the battle has %d nodes\n", a, b, itemCount);
            continue;
        }
        if (sink != nullptr) sink(context, static_cast<int32_t>(a), static_cast<int32_t>(b));
        ++handed;
    }
    return handed;
}
