// Control maps: per controller slot, each of the game's actions bound to one or two inputs of the
// slot's device with a trigger mode each, read from the map text files, and evaluated on the device.
#pragma once

#include <cstdint>

#include "source/common/core/controlmapdata.h"

class cInputDevice;

enum eControlAction : int32_t {
#define GM_CONTROL_ACTION_ENUM(name, mask) name,
    GM_CONTROL_ACTIONS(GM_CONTROL_ACTION_ENUM)
#undef GM_CONTROL_ACTION_ENUM
        NUM_CONTROL_ACTIONS
};
static_assert(NUM_CONTROL_ACTIONS == 305, "the game has 305 actions");

// X(enumerator, keyword): trigger modes in keyword match order.
#define GM_TRIGGER_MODES(X)                                                                                           \
    X(TRIGGER_HELD, "held")                                                                                           \
    X(TRIGGER_PRESSED, "pressed")                                                                                     \
    X(TRIGGER_RELEASED, "released")                                                                                   \
    X(TRIGGER_REPEAT, "repeat") X(TRIGGER_ACCELREPEAT, "accelrepeat") X(TRIGGER_TAP1, "tap1") X(TRIGGER_TAP2, "tap2") \
        X(TRIGGER_QUICKTIMEDRELEASE, "quicktimedrelease") X(TRIGGER_NONE, "none")

enum eTriggerMode : int32_t {
#define GM_TRIGGER_MODE_ENUM(enumerator, keyword) enumerator,
    GM_TRIGGER_MODES(GM_TRIGGER_MODE_ENUM)
#undef GM_TRIGGER_MODE_ENUM
        NUM_TRIGGER_MODES
};

#define GM_COMBINATIONS(X) X(COMBINE_NONE, "none") X(COMBINE_AND, "and") X(COMBINE_NOT, "not") X(COMBINE_OR, "or")

enum eCombination : int32_t {
#define GM_COMBINATION_ENUM(enumerator, keyword) enumerator,
    GM_COMBINATIONS(GM_COMBINATION_ENUM)
#undef GM_COMBINATION_ENUM
        NUM_COMBINATIONS
};

// A quick-timed release is a release after fewer than this many updates held.
constexpr int32_t QUICK_TIMED_RELEASE_LIMIT = 20;
// Words this long or longer match nothing.
constexpr int32_t MAX_CONTROL_WORD_LENGTH = 64;

struct tControlMapEntry {
    bool mValid = false;
    int32_t mInput1 = 0;
    int32_t mMode1 = 0;
    int32_t mInput2 = 0;
    int32_t mMode2 = 0;
    int32_t mCombination = COMBINE_NONE;
};

using tActionMaskQuery = uint32_t (*)(int32_t action);
using tActionNameQuery = const char* (*)(int32_t action);

struct tControlMap {
    tControlMapEntry* mEntries = nullptr;
    int32_t mCount = 0;
    tActionNameQuery mNameQuery = nullptr;

    // The valid entry of an action, else null.
    const tControlMapEntry* Find(int32_t action) const;
    // Stores the six words of record index (valid flag, input, mode, input, mode, combination); an index
    // outside the table changes nothing.
    void SetEntry(int32_t index, int32_t valid, int32_t input1, int32_t mode1, int32_t input2, int32_t mode2,
                  int32_t combination);
};

// The game's action table queries, handed to cController::Init.
uint32_t GetControlActionMask(int32_t action);     // 0 outside the table
const char* GetControlActionName(int32_t action);  // "" outside the table

// The input-name table.
constexpr int32_t NUM_CONTROL_INPUT_NAMES = 105;
const char* GetControlInputName(int32_t index);
int32_t GetControlInputCode(int32_t index);

// The reader's lookups of a word of the given length, without regard to case and matching a table name that
// begins with the word; a length of 0 or of MAX_CONTROL_WORD_LENGTH and more gives -1.
int32_t FindTriggerMode(const char* text, int32_t length);    // eTriggerMode, or -1
int32_t FindCombination(const char* text, int32_t length);    // eCombination, or -1
int32_t FindControlInputCode(const char* text, int32_t length);  // the input's code, or -1
// Action names must match in length as well.
int32_t FindControlAction(const tControlMap& map, const char* text, int32_t length);

// Map text, zero-terminated: entries "ACTION( INPUT1, MODE1, INPUT2, MODE2, COMBINATION)". A line that
// does not resolve is logged and skipped; a closing other than ")" ends the text. Returns the number of
// lines bound.
int32_t ReadControlMap(tControlMap& map, const char* text);

bool EvaluateControlInput(const cInputDevice& device, int32_t code, int32_t mode);
bool EvaluateControlEntry(const cInputDevice& device, const tControlMapEntry& entry);
float ReadControlEntryValue(const cInputDevice& device, const tControlMapEntry& entry);
