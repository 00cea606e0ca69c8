// Control maps: the action and input tables, the map-file reader and the evaluation of an entry on a
// device. Map files come from outside: every scan stops at the terminator and words are never copied,
// so no line can run past the text or a buffer.
#include "source/common/core/controlmap.h"

#include <cstddef>

#include "library/systemlib/common/debug.h"
#include "source/common/core/inputdevice.h"

namespace {

// Turns control map text into table entries and evaluates those entries on a device. The action,
// input, mode and combination tables are expanded from macro lists, and a row's position doubles
// as its number. ReadControlMap has cMapReader split the text into words, looks each one up and
// stores the result in the map under the action's index. Later EvaluateControlEntry tests one or
// two inputs of an entry against the device's channel states, while ReadControlEntryValue fetches
// an analog value. A map needs its entry array and name query before any text is read into it.
struct tActionRecord {
    const char* mName;
    uint32_t mMask;
};

// GetControlActionMask and GetControlActionName index this by action number, so the row order is
// the numbering.
constexpr tActionRecord ACTIONS[] = {
#define GM_CONTROL_ACTION_RECORD(name, mask) {#name, mask},
    GM_CONTROL_ACTIONS(GM_CONTROL_ACTION_RECORD)
#undef GM_CONTROL_ACTION_RECORD
};
static_assert(sizeof(ACTIONS) / sizeof(ACTIONS[0]) == NUM_CONTROL_ACTIONS);

struct tInputRecord {
    const char* mName;
    int32_t mCode;
};

// FindControlInputCode takes the first name that begins with the word, so where one name is the
// start of another, the order of rows decides which is found.
constexpr tInputRecord INPUTS[] = {
#define GM_CONTROL_INPUT_RECORD(enumerator, name, code) {name, code},
    GM_CONTROL_INPUTS(GM_CONTROL_INPUT_RECORD)
#undef GM_CONTROL_INPUT_RECORD
};
static_assert(sizeof(INPUTS) / sizeof(INPUTS[0]) == NUM_CONTROL_INPUT_NAMES);

// A keyword's position is stored in the entry as its mode and later compared with the TRIGGER_
// values, so the order here must agree with them.
constexpr const char* MODE_KEYWORDS[] = {
#define GM_TRIGGER_MODE_KEYWORD(enumerator, keyword) keyword,
    GM_TRIGGER_MODES(GM_TRIGGER_MODE_KEYWORD)
#undef GM_TRIGGER_MODE_KEYWORD
};

// The position is stored as the combination and compared with the COMBINE_ values, under the same
// rule of order.
constexpr const char* COMBINATION_KEYWORDS[] = {
#define GM_COMBINATION_KEYWORD(enumerator, keyword) keyword,
    GM_COMBINATIONS(GM_COMBINATION_KEYWORD)
#undef GM_COMBINATION_KEYWORD
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A word of the map text: where it starts, how long it is, and the character that ended it.
struct tWord {
    // Points into the caller's text and is not terminated there, so it must be used together with
    // mLength and only while the text exists.
    const char* mStart = nullptr;
    int32_t mLength = 0;
    // ReadControlMap checks this on the last word to see that the entry was closed.
    char mEnd = '\0';
};

// Whether name begins with the first length characters of text (and ends there when whole), without
// regard to case; the name's terminator counts as a character, so a shorter name never matches.
bool WordMatches(const char* text, int32_t length, const char* name, bool whole) {
    if (!text || length <= 0 || length >= MAX_CONTROL_WORD_LENGTH || !name) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (name[i] == '\0' || FoldCase(name[i]) != FoldCase(text[i])) return false;
    }
    // The loop has shown that the name has at least length characters, so reading name[length]
    // stays within it. The word "he" fits the name "held" only when whole is false.
    return !whole || name[length] == '\0';
}

// Returns the position of the first keyword that begins with the word, so abbreviations work: with
// the keywords "and" and "any", the word "an" would give 0.
template <size_t N>
int32_t FindKeyword(const char* text, int32_t length, const char* const (&keywords)[N]) {
    if (length <= 0 || length >= MAX_CONTROL_WORD_LENGTH) return -1;
    for (size_t i = 0; i < N; ++i)
        if (WordMatches(text, length, keywords[i], false)) return static_cast<int32_t>(i);
    return -1;
}

// A forward-only cursor over text it does not own. At the terminator it stays put, and further
// reads return words of length 0.
class cMapReader {
public:
    explicit cMapReader(const char* text) : mCursor(text) {}

    // Reads the next word, ended by whitespace or by its delimiter, then moves on to the next
    // whitespace: past the delimiter and anything glued to it.
    tWord ReadWord(char delimiter) {
        SkipSpaceAndComments();
        tWord word;
        word.mStart = mCursor;
        // Quotes let a word contain spaces or its delimiter; an unclosed quote runs to the end of
        // the text.
        if (*mCursor == '"') {
            word.mStart = ++mCursor;
            while (*mCursor != '\0' && *mCursor != '"') ++mCursor;
            word.mLength = static_cast<int32_t>(mCursor - word.mStart);
            if (*mCursor == '"') ++mCursor;
        } else {
            while (*mCursor != '\0' && !IsSpace(*mCursor) && *mCursor != delimiter) ++mCursor;
            word.mLength = static_cast<int32_t>(mCursor - word.mStart);
        }
        // Noted before the cursor moves on. In "Jump( A, " the first word is "Jump" with '(' as
        // its end, and the cursor stops at the space before A. A delimiter must therefore follow
        // its word directly and have whitespace after it: in "Jump(A, " the A would be skipped.
        word.mEnd = *mCursor;
        while (*mCursor != '\0' && !IsSpace(*mCursor)) ++mCursor;
        return word;
    }

    int32_t GetLine() const { return mLine; }

private:
    void SkipSpaceAndComments() {
        for (;;) {
            while (IsSpace(*mCursor)) {
                // Newlines are counted as whitespace is skipped, so after a plain word GetLine
                // gives the line that word stands on.
                if (*mCursor == '\n') ++mLine;
                ++mCursor;
            }
            // The second character is read only when the first is a slash, so the look-ahead
            // cannot pass the terminator. The newline that ends a comment is left for the loop
            // above to count.
            if (mCursor[0] != '/' || mCursor[1] != '/') return;
            while (*mCursor != '\0' && *mCursor != '\n') ++mCursor;
        }
    }

    const char* mCursor;
    int32_t mLine = 1;
};

void LogBadWord(int32_t line, const char* what, const tWord& word) {
    // The word has no terminator of its own, so the printed length is given explicitly; a longer
    // word is cut and marked with dots.
    const int32_t shown = word.mLength < MAX_CONTROL_WORD_LENGTH ? word.mLength : MAX_CONTROL_WORD_LENGTH;
    dbLog("[CONTROLLER] Control map line %d: unknown %s \"%.*s%s\", line skipped\n", line, what, shown, word.mStart,
          word.mLength > shown ? "..." : "");
}

}  // namespace

// Null covers an unbound action as well as an index out of range, so callers need a single test.
const tControlMapEntry* tControlMap::Find(int32_t action) const {
    if (!mEntries || action < 0 || action >= mCount) return nullptr;
    return mEntries[action].mValid ? &mEntries[action] : nullptr;
}

// Replaces the whole entry. Codes and modes are stored unchecked; an unknown mode simply evaluates
// to false later. A valid of 0 hides the entry from Find.
void tControlMap::SetEntry(int32_t index, int32_t valid, int32_t input1, int32_t mode1, int32_t input2, int32_t mode2,
                           int32_t combination) {
    if (!mEntries || index < 0 || index >= mCount) return;
    tControlMapEntry& entry = mEntries[index];
    entry.mValid = valid != 0;
    entry.mInput1 = input1;
    entry.mMode1 = mode1;
    entry.mInput2 = input2;
    entry.mMode2 = mode2;
    entry.mCombination = combination;
}

int32_t FindTriggerMode(const char* text, int32_t length) { return FindKeyword(text, length, MODE_KEYWORDS); }

int32_t FindCombination(const char* text, int32_t length) { return FindKeyword(text, length, COMBINATION_KEYWORDS); }

int32_t FindControlInputCode(const char* text, int32_t length) {
    if (length <= 0 || length >= MAX_CONTROL_WORD_LENGTH) return -1;
    for (const tInputRecord& input : INPUTS)
        if (WordMatches(text, length, input.mName, false)) return input.mCode;
    return -1;
}

// Actions must match in full, unlike inputs and keywords, so a name that begins another cannot be
// bound by mistake. The names come from the map's query, not from the table above.
int32_t FindControlAction(const tControlMap& map, const char* text, int32_t length) {
    if (!map.mNameQuery || length <= 0 || length >= MAX_CONTROL_WORD_LENGTH) return -1;
    for (int32_t i = 0; i < map.mCount; ++i)
        if (WordMatches(text, length, map.mNameQuery(i), true)) return i;
    return -1;
}

// An unknown action gets 0, which shares no bit with any controller state.
uint32_t GetControlActionMask(int32_t action) {
    if (action < 0 || action >= NUM_CONTROL_ACTIONS) return 0;
    return ACTIONS[action].mMask;
}

const char* GetControlActionName(int32_t action) {
    if (action < 0 || action >= NUM_CONTROL_ACTIONS) return "";
    return ACTIONS[action].mName;
}

const char* GetControlInputName(int32_t index) {
    if (index < 0 || index >= NUM_CONTROL_INPUT_NAMES) return "";
    return INPUTS[index].mName;
}

int32_t GetControlInputCode(int32_t index) {
    if (index < 0 || index >= NUM_CONTROL_INPUT_NAMES) return -1;
    return INPUTS[index].mCode;
}

// Each entry has the form action( input, mode, input, mode, combination). The return value counts
// accepted lines, so an action bound twice counts twice and keeps the later binding.
int32_t ReadControlMap(tControlMap& map, const char* text) {
    if (!text || !map.mEntries || !map.mNameQuery) return 0;
    cMapReader reader(text);
    int32_t bound = 0;
    for (;;) {
        const tWord action = reader.ReadWord('(');
        if (action.mLength == 0) break;  // the end of the text
        // Taken right after the action word, so messages name the line where the entry starts even
        // if it spans several.
        const int32_t line = reader.GetLine();
        // All five words are read before any is judged, which leaves the reader at the next entry
        // when a name turns out to be unknown.
        const tWord input1 = reader.ReadWord(',');
        const tWord mode1 = reader.ReadWord(',');
        const tWord input2 = reader.ReadWord(',');
        const tWord mode2 = reader.ReadWord(',');
        const tWord combination = reader.ReadWord(')');
        // Without the closing bracket the words may already belong to the next entry, so there is
        // no reliable place to resume and reading stops. Entries bound so far are kept.
        if (combination.mEnd != ')') {
            dbLog("[CONTROLLER] Control map line %d: entry not closed by \")\", the rest of the map is ignored\n",
                  line);
            break;
        }

        const int32_t actionIndex = FindControlAction(map, action.mStart, action.mLength);
        const int32_t code1 = FindControlInputCode(input1.mStart, input1.mLength);
        const int32_t modeIndex1 = FindTriggerMode(mode1.mStart, mode1.mLength);
        const int32_t code2 = FindControlInputCode(input2.mStart, input2.mLength);
        const int32_t modeIndex2 = FindTriggerMode(mode2.mStart, mode2.mLength);
        const int32_t combinationIndex = FindCombination(combination.mStart, combination.mLength);
        if (actionIndex < 0) {
            LogBadWord(line, "action", action);
        } else if (code1 < 0) {
            LogBadWord(line, "input", input1);
        } else if (modeIndex1 < 0) {
            LogBadWord(line, "mode", mode1);
        } else if (code2 < 0) {
            LogBadWord(line, "input", input2);
        } else if (modeIndex2 < 0) {
            LogBadWord(line, "mode", mode2);
        } else if (combinationIndex < 0) {
            LogBadWord(line, "combination", combination);
        } else {
            map.SetEntry(actionIndex, 1, code1, modeIndex1, code2, modeIndex2, combinationIndex);
            ++bound;
        }
    }
    return bound;
}

bool EvaluateControlInput(const cInputDevice& device, int32_t code, int32_t mode) {
    tInputChannelState state;
    // A device without this channel answers false in every mode.
    if (!device.GetChannelState(code, &state)) return false;
    switch (mode) {
        case TRIGGER_HELD: return state.mDown;
        case TRIGGER_PRESSED: return state.mPressed;
        case TRIGGER_RELEASED: return state.mReleased;
        case TRIGGER_REPEAT: return state.mRepeat;
        case TRIGGER_ACCELREPEAT: return state.mAccelRepeat;
        // The count must match exactly while mTapWindow is -1, so a count of 2 satisfies
        // TRIGGER_TAP2 but not TRIGGER_TAP1.
        case TRIGGER_TAP1: return state.mTapWindow == -1 && state.mTapCount == 1;
        case TRIGGER_TAP2: return state.mTapWindow == -1 && state.mTapCount == 2;
        case TRIGGER_QUICKTIMEDRELEASE:
            return state.mReleased && state.mFramesInPreviousState < QUICK_TIMED_RELEASE_LIMIT;
        default: return false;
    }
}

bool EvaluateControlEntry(const cInputDevice& device, const tControlMapEntry& entry) {
    const bool first = EvaluateControlInput(device, entry.mInput1, entry.mMode1);
    // The second input is not evaluated at all for a single-input entry.
    if (entry.mCombination == COMBINE_NONE) return first;
    const bool second = EvaluateControlInput(device, entry.mInput2, entry.mMode2);
    switch (entry.mCombination) {
        case COMBINE_AND: return first && second;
        // Fires on the first input only while the second is false, as for a key that must not act
        // together with a modifier.
        case COMBINE_NOT: return first && !second;
        case COMBINE_OR: return first || second;
        default: return first;
    }
}

float ReadControlEntryValue(const cInputDevice& device, const tControlMapEntry& entry) {
    float value = 0.0f;
    device.GetValue(entry.mInput1, &value);
    // The second input counts only under COMBINE_OR and only when the first is exactly 0: 0 and
    // -0.5 give -0.5, while 0.1 and -0.5 give 0.1. Trigger modes play no part in the value.
    if (value == 0.0f && entry.mCombination == COMBINE_OR) device.GetValue(entry.mInput2, &value);
    return value;
}
