// The shared render resource routines.
#include "library/renderlib/common/renderresourceutilities.h"

// Two stateless helpers, one scaling its argument in place: 2500000 becomes 2.5 with "MB", while a
// NaN count stays "B".
const char* FormatByteUnit(float* bytes) {
    if (!(*bytes > 1000.0f)) return "B";
    *bytes /= 1000.0f;
    if (!(*bytes > 1000.0f)) return "KB";
    *bytes /= 1000.0f;
    return "MB";
}

void SplitWordFlags(uint32_t value, bool* first, bool* second) {
    *first = value > 0xFFFFu;
    *second = value != 0;
}
