// The draw-state fields' defaults and the names the frame dump gives their codes.
#include "library/renderlib/common/drawstate.h"

// Repairs out-of-range codes in the two packed draw-state words and turns single codes into
// printable text. The name functions share one bounds-checked lookup, so they also accept codes
// that have not been repaired. The four constants are all default-constructed and so compare
// equal.
const cDrawState gBaseDrawStateDefault;
const cDrawState gDefaultStencilState;
const cDrawState gDefaultDrawState2;
const cDrawState gDefaultDrawState3;

// Both pointers must be valid, as they are read and written unconditionally. Example: A = 0xF80F
// holds blend mode 7, becomes 0xF80E, and the result is true.
bool SanitiseDrawState(uint32_t* a, uint32_t* b) {
    uint32_t wordA = *a;
    uint32_t wordB = *b;
    if (DrawStateBlendMode(wordA) >= NUM_BLEND_MODES) wordA = (wordA & ~7u) | BLEND_MODE_OFF;
    // The field is cleared first because OR alone cannot remove the bad code's bits; codes 12 to
    // 15 fit the four bits but name no factor.
    if (DrawStateSourceBlend(wordA) >= NUM_BLEND_FACTORS) wordA = (wordA & ~(0xFu << 3)) | BLEND_FACTOR_ONE << 3;
    if (DrawStateDestinationBlend(wordA) >= NUM_BLEND_FACTORS) wordA = (wordA & ~(0xFu << 7)) | BLEND_FACTOR_ZERO << 7;
    if (DrawStateCullMode(wordA) >= NUM_CULL_MODES) wordA = WithDrawStateCullMode(wordA, CULL_NONE);
    // The replacement is less-or-equal, not the less of DEFAULT_DRAW_STATE_B: 0x79 becomes 0x73.
    if (DrawStateDepthCompare(wordB) >= NUM_COMPARE_FUNCTIONS) wordB = (wordB & ~0xFu) | COMPARE_LESS_EQUAL;
    if (DrawStateAlphaCompare(wordB) >= NUM_COMPARE_FUNCTIONS) wordB = (wordB & ~(0xFu << 4)) | COMPARE_ALWAYS << 4;
    // Must be worked out before the stores below, which would make both comparisons equal.
    const bool replaced = wordA != *a || wordB != *b;
    *a = wordA;
    *b = wordB;
    return replaced;
}

namespace {
template <uint32_t N>
const char* NameOf(const char* const (&names)[N], uint32_t code) {
    // N comes from the array itself, so adding a name widens the accepted range; a negative code
    // converted to unsigned also fails the test.
    return code < N ? names[code] : "INVALID";
}
}  // namespace

const char* GetBlendModeName(uint32_t mode) {
    static const char* const NAMES[] = {"BLENDOP_ADD", "BLENDOP_SUB", "BLENDOP_REVSUB", "BLENDOP_HARDALPHA",
                                        "BLENDOP_MIN", "BLENDOP_MAX", "BLENDOP_OFF"};
    return NameOf(NAMES, mode);
}

const char* GetBlendFactorName(uint32_t factor) {
    static const char* const NAMES[] = {"BLENDPARM_ZERO", "BLENDPARM_ONE",   "BLENDPARM_As",    "BLENDPARM_INVAs",
                                        "BLENDPARM_Ad",   "BLENDPARM_INVAd", "BLENDPARM_Cs",    "BLENDPARM_INVCs",
                                        "BLENDPARM_Cd",   "BLENDPARM_INVCd", "BLENDPARM_CONST", "BLENDPARM_INVCONST"};
    return NameOf(NAMES, factor);
}

const char* GetCompareName(uint32_t compare) {
    static const char* const NAMES[] = {"CMPFUNC_NEVER",        "CMPFUNC_LESS",    "CMPFUNC_EQUAL",
                                        "CMPFUNC_LESSEQUAL",    "CMPFUNC_GREATER", "CMPFUNC_NOTEQUAL",
                                        "CMPFUNC_GREATEREQUAL", "CMPFUNC_ALWAYS"};
    return NameOf(NAMES, compare);
}

const char* GetAlphaToCoverageName(uint32_t mode) {
    static const char* const NAMES[] = {"ALPHATOCOVERAGE_OFF", "ALPHATOCOVERAGE_SOLID", "ALPHATOCOVERAGE_DITHERED"};
    // The two-bit field can hold 3, which prints as INVALID.
    return NameOf(NAMES, mode);
}

const char* GetCullModeName(uint32_t mode) {
    static const char* const NAMES[] = {"CULL_NONE", "CULL_CW", "CULL_CCW"};
    return NameOf(NAMES, mode);
}
