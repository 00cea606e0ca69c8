// The render debug variables with their defaults, and the reader of their "name = value" text.
#include "library/renderlib/common/renderdebugvariables.h"

#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

// Defines the debug variables from the shared list and fills them from text. Loading a file hands
// its text to the parser, which takes one line at a time, finds the variable by name and lets an
// overload chosen by the variable's type read the value. All of these steps move one cursor
// forward through the text. Parsing does not reset first, so variables the text leaves out keep
// their present values.
#define GM_RENDER_DEBUG_DEFINE(name, type, value) GM_RENDER_DEBUG_TYPE_##type name = value;
GM_RENDER_DEBUG_VARIABLES(GM_RENDER_DEBUG_DEFINE)
#undef GM_RENDER_DEBUG_DEFINE

namespace {

// The shared variables need overloads of their own, because a cRelaxedAtomic cannot bind to a
// plain reference; the assignment there is a relaxed store.
void ReadInto(const char** cursor, bool& variable) { variable = ReadRenderDebugBool(cursor); }
void ReadInto(const char** cursor, int32_t& variable) { variable = ReadRenderDebugInt(cursor); }
void ReadInto(const char** cursor, float& variable) { variable = ReadRenderDebugFloat(cursor); }
void ReadInto(const char** cursor, cRelaxedAtomic<bool>& variable) { variable = ReadRenderDebugBool(cursor); }
void ReadInto(const char** cursor, cRelaxedAtomic<int32_t>& variable) { variable = ReadRenderDebugInt(cursor); }

// One line: the name, blanks, one character (the '='), the value, then on to the next line.
const char* ParseLine(const char* cursor) {
    const char* name;
    int32_t length;
    cursor = NextToken(cursor, &name, &length);
    if (length == 0) return cursor;
    cursor = SkipWhitespace(cursor);
    // Steps over one character whatever it is, but never over the terminator. For "gFinalGamma =
    // 2.2" the value reader then starts at " 2.2".
    if (*cursor != '\0') ++cursor;
#define GM_RENDER_DEBUG_READ(variable, type, value)   \
    if (CompareToken(name, length, #variable) == 0) { \
        ReadInto(&cursor, variable);                  \
    } else
    // The list expands to one long if / else-if chain; the closing braces are the body of its last
    // else, taken when no name matches.
    GM_RENDER_DEBUG_VARIABLES(GM_RENDER_DEBUG_READ) {}
#undef GM_RENDER_DEBUG_READ
    // Whatever follows the value on its line is dropped, and leading blanks of the next line are
    // skipped.
    return SkipWhitespace(SkipToEndOfLine(cursor));
}

}  // namespace

void ResetRenderDebugVariables() {
#define GM_RENDER_DEBUG_RESET(name, type, value) name = value;
    GM_RENDER_DEBUG_VARIABLES(GM_RENDER_DEBUG_RESET)
#undef GM_RENDER_DEBUG_RESET
}

void ParseRenderDebugVariables(const char* text) {
    if (text == nullptr) {
        ResetRenderDebugVariables();
        return;
    }
    const char* cursor = text;
    while (*cursor != '\0') {
        // Lines apply in order, so a name given twice ends with the later value.
        const char* next = ParseLine(cursor);
        if (next == cursor) break;  // nothing left but what the token reader skips
        cursor = next;
    }
}

void LoadRenderDebugVariables(const char* path) {
    char* text = path ? cFileSystem::LoadTextFile(path, MAP_TEMP, 0, MEM_TEMP, 4) : nullptr;
    if (text == nullptr) {
        ResetRenderDebugVariables();
        return;
    }
    ParseRenderDebugVariables(text);
    // The text buffer belongs to this function; the variables hold values, not pointers into it,
    // so it can go once parsing ends.
    operator delete[](text);
}

bool ReadRenderDebugBool(const char** cursor) {
    const char* token;
    int32_t length;
    *cursor = NextToken(*cursor, &token, &length);
    // The length is tested first, so an empty token is false and its text is not read. "true" and
    // "10" are true; "True", "yes" and "0" are false.
    return length > 0 && (token[0] == 't' || token[0] == '1');
}

int32_t ReadRenderDebugInt(const char** cursor) { return ParseIntAdvance(cursor); }

float ReadRenderDebugFloat(const char** cursor) { return ParseFloatAdvance(cursor); }

void ReadRenderDebugCOORD3(const char** cursor, COORD3* out) {
    // Separate statements fix the reading order, since each call moves the cursor on to the next
    // component.
    out->x = ParseFloatAdvance(cursor);
    out->y = ParseFloatAdvance(cursor);
    out->z = ParseFloatAdvance(cursor);
}

void ReadRenderDebugCOORD4(const char** cursor, COORD4* out) {
    out->x = ParseFloatAdvance(cursor);
    out->y = ParseFloatAdvance(cursor);
    out->z = ParseFloatAdvance(cursor);
    out->w = ParseFloatAdvance(cursor);
}
