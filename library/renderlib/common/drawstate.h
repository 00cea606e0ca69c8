// The fixed-function output state as the commands carry it. The draw state is two packed words: A
// (blending, depth write, colour writes, culling, alpha to coverage; it fits a command argument) and B
// (depth and alpha compare, alpha reference). The stencil state, cDrawState, is three packed words (the
// two-sided test and operations, the reference values and masks). The render object's base stencil
// state and the draw side's default are instances of it.
#pragma once

#include <cstdint>

// ---- Value codes, as the words hold them ----
enum : uint32_t {
    BLEND_MODE_ADD = 0,
    BLEND_MODE_SUBTRACT = 1,
    BLEND_MODE_REVERSE_SUBTRACT = 2,
    BLEND_MODE_MIN = 3,
    BLEND_MODE_MAX = 4,
    BLEND_MODE_ADD_2 = 5,
    BLEND_MODE_OFF = 6,
    NUM_BLEND_MODES = 7,
};
enum : uint32_t {
    BLEND_FACTOR_ZERO = 0,
    BLEND_FACTOR_ONE = 1,
    BLEND_FACTOR_SOURCE_ALPHA = 2,
    BLEND_FACTOR_INVERSE_SOURCE_ALPHA = 3,
    BLEND_FACTOR_DESTINATION_ALPHA = 4,
    BLEND_FACTOR_INVERSE_DESTINATION_ALPHA = 5,
    BLEND_FACTOR_SOURCE_COLOUR = 6,
    BLEND_FACTOR_INVERSE_SOURCE_COLOUR = 7,
    BLEND_FACTOR_DESTINATION_COLOUR = 8,
    BLEND_FACTOR_INVERSE_DESTINATION_COLOUR = 9,
    BLEND_FACTOR_CONSTANT = 10,
    BLEND_FACTOR_INVERSE_CONSTANT = 11,
    NUM_BLEND_FACTORS = 12,
};
enum : uint32_t {
    COMPARE_NEVER = 0,
    COMPARE_LESS = 1,
    COMPARE_EQUAL = 2,
    COMPARE_LESS_EQUAL = 3,
    COMPARE_GREATER = 4,
    COMPARE_NOT_EQUAL = 5,
    COMPARE_GREATER_EQUAL = 6,
    COMPARE_ALWAYS = 7,
    NUM_COMPARE_FUNCTIONS = 8,
};
enum : uint32_t { CULL_NONE = 0, CULL_CLOCKWISE = 1, CULL_COUNTER_CLOCKWISE = 2, NUM_CULL_MODES = 3 };
enum : uint32_t {
    STENCIL_KEEP = 0,
    STENCIL_ZERO = 1,
    STENCIL_REPLACE = 2,
    STENCIL_INCREMENT_SATURATED = 3,
    STENCIL_DECREMENT_SATURATED = 4,
    STENCIL_INVERT = 5,
    STENCIL_INCREMENT = 6,
    STENCIL_DECREMENT = 7,
};

// ---- Word A ----
constexpr uint32_t DRAW_STATE_NONE = 1u << 20;  // in an override slot: no override (unset: 0xFFFFFF)
constexpr uint32_t DrawStateBlendMode(uint32_t a) { return a & 7u; }
constexpr uint32_t DrawStateSourceBlend(uint32_t a) { return (a >> 3) & 0xFu; }
constexpr uint32_t DrawStateDestinationBlend(uint32_t a) { return (a >> 7) & 0xFu; }
constexpr bool DrawStateDepthWrite(uint32_t a) { return ((a >> 11) & 1u) != 0; }
constexpr uint32_t DrawStateColourWrites(uint32_t a) { return (a >> 12) & 0xFu; }
constexpr uint32_t DrawStateCullMode(uint32_t a) { return (a >> 16) & 3u; }
constexpr uint32_t DrawStateAlphaToCoverage(uint32_t a) { return (a >> 18) & 3u; }
constexpr bool DrawStateIsNone(uint32_t a) { return (a & DRAW_STATE_NONE) != 0; }
constexpr uint32_t MakeDrawStateA(uint32_t blendMode, uint32_t sourceBlend, uint32_t destinationBlend, bool depthWrite,
                                  uint32_t colourWrites, uint32_t cullMode, uint32_t alphaToCoverage = 0) {
    return (blendMode & 7u) | (sourceBlend & 0xFu) << 3 | (destinationBlend & 0xFu) << 7 |
           (depthWrite ? 1u : 0u) << 11 | (colourWrites & 0xFu) << 12 | (cullMode & 3u) << 16 |
           (alphaToCoverage & 3u) << 18;
}
constexpr uint32_t WithDrawStateCullMode(uint32_t a, uint32_t cullMode) {
    return (a & ~(3u << 16)) | (cullMode & 3u) << 16;
}

// ---- Word B ----
constexpr uint32_t DrawStateDepthCompare(uint32_t b) { return b & 0xFu; }
constexpr uint32_t DrawStateAlphaCompare(uint32_t b) { return (b >> 4) & 0xFu; }
constexpr uint32_t DrawStateAlphaReference(uint32_t b) { return (b >> 8) & 0xFFu; }
constexpr uint32_t MakeDrawStateB(uint32_t depthCompare, uint32_t alphaCompare, uint32_t alphaReference) {
    return (depthCompare & 0xFu) | (alphaCompare & 0xFu) << 4 | (alphaReference & 0xFFu) << 8;
}

// The device's default: blending off, one and zero, depth write on, all colour channels, no culling;
// depth less, no alpha test.
constexpr uint32_t DEFAULT_DRAW_STATE_A = 0xF80Eu;
constexpr uint32_t DEFAULT_DRAW_STATE_B = 0x71u;
// Debug lines and screen overlays: the default without depth write, depth compare always.
constexpr uint32_t OVERLAY_DRAW_STATE_A = 0xF00Eu;
constexpr uint32_t OVERLAY_DRAW_STATE_B = 0x77u;
static_assert(MakeDrawStateA(BLEND_MODE_OFF, BLEND_FACTOR_ONE, BLEND_FACTOR_ZERO, true, 0xF, CULL_NONE) ==
              DEFAULT_DRAW_STATE_A);
static_assert(MakeDrawStateB(COMPARE_LESS, COMPARE_ALWAYS, 0) == DEFAULT_DRAW_STATE_B);
static_assert(MakeDrawStateA(BLEND_MODE_OFF, BLEND_FACTOR_ONE, BLEND_FACTOR_ZERO, false, 0xF, CULL_NONE) ==
              OVERLAY_DRAW_STATE_A);
static_assert(MakeDrawStateB(COMPARE_ALWAYS, COMPARE_ALWAYS, 0) == OVERLAY_DRAW_STATE_B);

// Draw-state words come from material and particle data, so a field may hold a code no table has:
// such a field reads as its default (blending off, source one, destination zero, depth compare less or
// equal, alpha compare always, no culling). True when a field was replaced.
bool SanitiseDrawState(uint32_t* a, uint32_t* b);

// ---- The names the frame dump prints ("INVALID" outside the tables) ----
const char* GetBlendModeName(uint32_t mode);
const char* GetBlendFactorName(uint32_t factor);
const char* GetCompareName(uint32_t compare);
const char* GetAlphaToCoverageName(uint32_t mode);
const char* GetCullModeName(uint32_t mode);

class cDrawState {
public:
    static constexpr uint32_t COMPARE_ALWAYS = ::COMPARE_ALWAYS;
    static constexpr uint32_t OPERATION_KEEP = STENCIL_KEEP;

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
    constexpr bool IsTwoSided() const { return (mWords[0] & 2u) != 0; }
    constexpr uint32_t GetFail() const { return (mWords[0] >> 2) & 7u; }
    constexpr uint32_t GetDepthFail() const { return (mWords[0] >> 5) & 7u; }
    constexpr uint32_t GetPass() const { return (mWords[0] >> 8) & 7u; }
    constexpr uint32_t GetCompare() const { return (mWords[0] >> 11) & 0xFu; }
    constexpr uint32_t GetCounterClockwiseFail() const { return (mWords[0] >> 15) & 7u; }
    constexpr uint32_t GetCounterClockwiseDepthFail() const { return (mWords[0] >> 18) & 7u; }
    constexpr uint32_t GetCounterClockwisePass() const { return (mWords[0] >> 21) & 7u; }
    constexpr uint32_t GetCounterClockwiseCompare() const { return (mWords[1] >> 1) & 0xFu; }
    constexpr uint32_t GetReference() const { return (mWords[1] >> 5) & 0xFFu; }
    constexpr uint32_t GetReadMask() const { return (mWords[1] >> 13) & 0xFFu; }
    constexpr uint32_t GetWriteMask() const { return (mWords[1] >> 21) & 0xFFu; }
    constexpr uint32_t GetBackReference() const { return mWords[2] & 0xFFu; }

    constexpr bool operator==(const cDrawState& other) const {
        return mWords[0] == other.mWords[0] && mWords[1] == other.mWords[1] && mWords[2] == other.mWords[2];
    }

    uint32_t mWords[3];
};

// The four instances built with the default at start-up: the render object's base stencil state
// default, the draw side's default stencil state (a node that resets its stencil applies it) and two more.
extern const cDrawState gBaseDrawStateDefault;
extern const cDrawState gDefaultStencilState;
extern const cDrawState gDefaultDrawState2;
extern const cDrawState gDefaultDrawState3;
