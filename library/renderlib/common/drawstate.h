// The stencil state as the commands carry it: three packed words (two-sided test and operations, the
// reference values and masks). The render object's base stencil state and the draw side's default are
// instances of it.
#pragma once

#include <cstdint>

class cDrawState {
public:
    // Compare codes and stencil operation codes as the words hold them.
    static constexpr uint32_t COMPARE_ALWAYS = 7;
    static constexpr uint32_t OPERATION_KEEP = 0;

    // Stencil off, operations keep, compare always, reference 0, masks 255, for both faces and the back words.
    constexpr cDrawState()
        : cDrawState(0, OPERATION_KEEP, OPERATION_KEEP, OPERATION_KEEP, COMPARE_ALWAYS, 0, 255, 255, 0, OPERATION_KEEP,
                     OPERATION_KEEP, OPERATION_KEEP, COMPARE_ALWAYS, 0, 255, 255) {}
    // Each value goes to its field; values wider than their field are cut to it.
    constexpr cDrawState(uint32_t enable, uint32_t fail, uint32_t depthFail, uint32_t pass, uint32_t compare,
                         uint32_t reference, uint32_t readMask, uint32_t writeMask, uint32_t twoSided, uint32_t ccwFail,
                         uint32_t ccwDepthFail, uint32_t ccwPass, uint32_t ccwCompare, uint32_t backReference,
                         uint32_t backReadMask, uint32_t backWriteMask)
        : mWords{(enable & 1u) | (twoSided & 1u) << 1 | (fail & 7u) << 2 | (depthFail & 7u) << 5 | (pass & 7u) << 8 |
                     (compare & 0xFu) << 11 | (ccwFail & 7u) << 15 | (ccwDepthFail & 7u) << 18 | (ccwPass & 7u) << 21,
                 (ccwCompare & 0xFu) << 1 | (reference & 0xFFu) << 5 | (readMask & 0xFFu) << 13 |
                     (writeMask & 0xFFu) << 21,
                 (backReference & 0xFFu) | (backReadMask & 0xFFu) << 8 | (backWriteMask & 0xFFu) << 16} {}
    constexpr cDrawState(uint32_t word0, uint32_t word1, uint32_t word2) : mWords{word0, word1, word2} {}

    constexpr bool IsEnabled() const { return (mWords[0] & 1u) != 0; }
    constexpr bool operator==(const cDrawState& other) const {
        return mWords[0] == other.mWords[0] && mWords[1] == other.mWords[1] && mWords[2] == other.mWords[2];
    }

    uint32_t mWords[3];
};
