// The shared render resource routines.
#include "library/renderlib/common/renderresourceutilities.h"

#include <algorithm>
#include <utility>

COORD3& ComponentMin(COORD3& out, const COORD3& a, const COORD3& b) {
    out = COORD3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    return out;
}

COORD3& ComponentMax(COORD3& out, const COORD3& a, const COORD3& b) {
    out = COORD3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    return out;
}

void TransposeInPlace(MATRIX44& matrix) {
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(matrix.m[4 * row + column], matrix.m[4 * column + row]);
}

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
