// Vertex and pixel shader definition texts: keyword loops, constant and texture blocks, tweakable
// blocks, the preprocessor, hashes, the LUVW variant and the binary forms.
#include "library/shaderlib/common/vertexshaderdefinition.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"

namespace {

// The position of a word is its token number, and the vertex parser switches on those numbers: 3
// is "SourceFile", 6 is "Streams", 8 is "Defines". A number equal to the count stands for no
// match. Inserting or moving a word means changing the cases in HandleKeyword and the comparisons
// in ParseText and ParseZPass.
const char* const VERTEX_KEYWORDS[] = {"ZQT_VERTEX_SHADER", "{",       "}",         "SourceFile", "Variables",
                                       "LegacyBinding",     "Streams", "Instanced", "Defines"};
constexpr int32_t VERTEX_KEYWORD_COUNT = 9;
// The numbers agree with the vertex table up to 5 and then part: here 6 is "Textures" and 7 is
// "Defines", so a case label can't be carried from one parser to the other.
const char* const PIXEL_KEYWORDS[] = {"ZQT_PIXEL_SHADER", "{",        "}",      "SourceFile", "Variables",
                                      "LegacyBinding",    "Textures", "Defines"};
constexpr int32_t PIXEL_KEYWORD_COUNT = 8;
// ParseTweakables relies on "Min", "Max" and "Default" being neighbours at 4, 5 and 6, because it
// subtracts 4 to pick its context text.
const char* const TWEAKABLE_KEYWORDS[] = {"{", "}", "UIName", "UIType", "Min", "Max", "Default"};
constexpr int32_t TWEAKABLE_KEYWORD_COUNT = 7;
// "Dynamic" at 11 is the one keyword here that takes no value; ParseSampler tests for that number
// before it looks for a separator.
const char* const SAMPLER_KEYWORDS[] = {"{",        "}",        "Type",     "MinFilter", "MagFilter",       "MipFilter",
                                        "AddressU", "AddressV", "AddressW", "UVChannel", "Compressibility", "Dynamic"};
constexpr int32_t SAMPLER_KEYWORD_COUNT = 12;

const char* const VERTEX_NO_MATCH = "cVertexShaderDefinition::GetNextToken - no match @ %.20s";
const char* const PIXEL_NO_MATCH = "cPixelShaderDefinition::GetNextToken - no match @ %.20s";
const char* const TWEAKABLE_NO_MATCH = "cShaderConstantTweakableParameters::GetNextToken - no match @ %.20s";

// The order follows ShaderConstantType, so a matched index is stored directly as the type, and
// ReadTweakableValue goes the other way, from type to word.
const char* const CONSTANT_TYPE_WORDS[] = {"float", "int", "bool"};
// The index of the matched word is stored as the UI type and written to the binary form, so
// reordering the words changes what already written data means.
const char* const UI_TYPE_WORDS[] = {"Default",        "ColourAlpha", "Colour", "Light", "NormalizedDirection",
                                     "HDRColourAlpha", "HDRColour"};
// Samplers store these indices too. For filters, address modes and dimensions, a word that isn't
// in the table is stored as the table's length: 3, 7 and 4.
const char* const FILTER_WORDS[] = {"Point", "Linear", "Anisotropic"};
const char* const ADDRESS_WORDS[] = {"Wrap",   "Mirror",          "Clamp", "MirrorOnce", "MirrorOnceBorderHalf",
                                     "Border", "MirrorOnceBorder"};
const char* const DIMENSION_WORDS[] = {"1D", "2D", "3D", "CUBE"};
const char* const COMPRESSIBILITY_WORDS[] = {"NONE", "LUVW"};
// The explicit size ties the table to the sampler enumeration. Should the enumeration grow without
// a new word here, the last entries would be null pointers that reach the matcher and the print
// loop.
const char* const SAMPLER_TYPE_WORDS[SHADERSAMPLER_COUNT] = {
    "Colour",        "Normal",        "Specular",     "ReflectionMask",   "SSS",          "Environment", "SelfIllum",
    "SelfIllumMask", "Light",         "Reflection",   "Shadow",           "Parallax",     "Jumbotron",   "Screentron",
    "NGlowerDelta",  "NGlowerAbsDot", "EnvLight",     "PS2HueSaturation", "PS2Luminance", "DynamicSSS",  "MirrorMask",
    "Mirror",        "Depth",         "Displacement", "AttenuatedShadow"};

// The length comes from the array's type, so passing a plain pointer fails to compile instead of
// giving a wrong count.
template <typename T, int N>
constexpr int32_t Count(T (&)[N]) {
    return N;
}

// Digits count as a start too, so a constant's name may begin with one. A ";" or a bracket fails
// the test and ends the statement.
bool IsWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// A sign or a point may open a number, as in "-1" or ".5". The terminator of an empty token fails
// the test, which is how ReadNumbers notices that there is nothing left to read.
bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// Copying the bytes keeps the exact bit pattern without reading a float through an integer
// pointer, which the language doesn't allow. 1.0f becomes 0x3F800000.
uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Writes four words as sixteen bytes, lowest byte first whatever the machine's own order. Byte i
// comes from word i / 4, shifted down by 8 * (i % 4), so 0x3F800000 goes out as 00 00 80 3F.
void WriteWords16(cByteStreamWriter& stream, const uint32_t* words) {
    uint8_t bytes[16];
    for (int32_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    stream.WriteBytes(bytes, 16);
}

// The inverse of WriteWords16. It reports nothing itself; the tweakable record that calls it
// checks the stream for an error after its last field.
void ReadWords16(cByteStreamReader& stream, uint32_t* words) {
    uint8_t bytes[16];
    stream.ReadBytes(bytes, 16);
    // The top byte is widened to unsigned before its shift. As a plain int, a value of 0x80 or
    // more shifted by 24 would run into the sign bit.
    for (int32_t i = 0; i < 4; ++i)
        words[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                   (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
}

// The preprocessor's state during one definition parse: the defines it tests and the depth of the
// "#if" parts being kept.
struct tPreprocessor {
    // A pointer and not a copy, so when a "Defines" block replaces the list during a pixel shader
    // parse, later "#if" lines test the new contents.
    const cShaderDefineList* mDefines;
    // Raised when a part is kept and lowered at its "#endif". A skipped part never touches it,
    // because SkipToMatchingEndif consumes that "#endif" itself.
    int32_t mDepth = 0;
};

// From the cursor, line by line, past the "#endif" that closes the part being skipped.
bool SkipToMatchingEndif(const char** cursor) {
    const char* p = *cursor;
    // Starts at 1 for the "#if" already read. A nested "#if" takes it to 2, the inner "#endif"
    // back to 1 and the outer one to 0, which ends the loop after that line.
    int32_t count = 1;
    while (count > 0) {
        p = SkipWhitespace(p);
        if (*p == '\0') {
            LogError(0, "Encountered the end of the text while seeking a matched #endif.");
            *cursor = p;
            return false;
        }
        // A command counts only as the first thing on its line, with its word directly after the
        // "#". Other lines are passed over unread, so skipped content needn't be valid.
        if (*p == '#') {
            if (StartsWithWord(p + 1, "if", false)) {
                ++count;
            } else if (StartsWithWord(p + 1, "endif", false)) {
                --count;
            } else {
                // There are just two commands here, so "#else" or "#elif" inside a skipped part
                // fails the parse instead of being ignored.
                LogError(0, "Encountered unexpected preprocessor command while seeking a matched #endif.");
                *cursor = p;
                return false;
            }
        }
        // This runs for the closing "#endif" as well, so the caller resumes after that whole line.
        p = SkipRestOfLine(p);
    }
    *cursor = p;
    return true;
}

// After a "#": "#if [!] defined(NAME)", "#if [!] NAME <op> number" and "#endif".
bool HandlePreprocessor(const char** cursor, tPreprocessor& state) {
    cShaderParseContext context("Handle preprocessor command.");
    const char* p = *cursor;
    // The caller has already stepped over the "#", so the cursor stands on the command word.
    if (StartsWithWord(p, "if", false)) {
        p = SkipWhitespace(p + 2);
        const bool negate = *p == '!';
        if (negate) p = SkipWhitespace(p + 1);
        bool test = false;
        if (StartsWithWord(p, "defined", false)) {
            p = SkipWhitespace(p + 7);
            if (*p != '(') {
                LogError(0, "Expected '(' after \"#if defined\".");
                *cursor = p;
                return false;
            }
            p = SkipWhitespace(p + 1);
            const char* start = nullptr;
            int32_t length = 0;
            p = SkipWhitespace(NextToken(p, &start, &length));
            if (*p != ')') {
                LogError(0, "Expected ')' to close \"#if defined\" clause.");
                *cursor = p;
                return false;
            }
            p = SkipWhitespace(p + 1);
            // Being present in the list is enough; the define's value plays no part in this form.
            test = state.mDefines->FindByName(start, length) >= 0;
        } else {
            const char* start = nullptr;
            int32_t length = 0;
            p = SkipWhitespace(NextToken(p, &start, &length));
            const int32_t index = state.mDefines->FindByName(start, length);
            // A comparison needs a value, so an unknown name is an error here, while the "defined"
            // form treats it as false.
            if (index < 0) {
                LogError(0, "Encountered a non-#if defined style preprocessor command, but the token was unknown.");
                *cursor = p;
                return false;
            }
            const char op = *p;
            if (op != '<' && op != '=' && op != '>') {
                LogError(0, "Encountered unsupported comparison operator \"%c\".", op);
                *cursor = p;
                return false;
            }
            // The define's value compares as an integer with the number after the operator.
            ++p;
            const int32_t number = ParseIntAdvance(&p);
            const char* valueText = ShaderLibGetString(state.mDefines->Get(index).mValue);
            // A define whose value has no text counts as 0. With QUALITY defined as "2", the line
            // "#if QUALITY > 1" compares 2 with 1 and keeps the part; "#if ! QUALITY > 1" skips
            // it.
            const int32_t value = valueText != nullptr ? ParseIntAdvance(&valueText) : 0;
            test = op == '<' ? value < number : (op == '=' ? value == number : value > number);
            p = SkipRestOfLine(p);
        }
        // The inequality acts as an exclusive or: the part is kept when the test holds without "!"
        // or fails with it.
        if (test != negate) {
            // The kept content isn't read here. Control returns to the block loop, which parses
            // the items as usual until it meets the "#endif" and calls back in.
            ++state.mDepth;
            *cursor = p;
            return true;
        }
        *cursor = p;
        return SkipToMatchingEndif(cursor);
    }
    if (StartsWithWord(p, "endif", false)) {
        // At depth 0 no part is open, so this "#endif" has nothing to close. Without the test the
        // depth would turn negative and later commands would be judged against it.
        if (state.mDepth == 0) {
            LogError(0, "Encountered unmatched #endif.\n");
            *cursor = p;
            return false;
        }
        --state.mDepth;
        *cursor = SkipRestOfLine(p + 5);
        return true;
    }
    return true;  // any other word is read as ordinary content
}

// Reads count numbers of a float or int tweakable value into words; the number read.
int32_t ReadNumbers(const char** cursor, int32_t type, int32_t count, uint32_t* words) {
    const char* p = *cursor;
    int32_t read = 0;
    // The cap of 4 guards the caller's word array. The count comes from a digit in the text and
    // could be as high as 9, while a tweakable value holds four words.
    for (int32_t i = 0; i < count && read < 4; ++i) {
        char token[64];
        const char* before = p;
        ReadTokenText(&p, token, sizeof(token));
        // Puts the cursor back before the token, so a word that isn't a number is left for the
        // caller, and the short count tells it that something was missing.
        if (!IsNumberStart(token[0])) {
            p = before;
            break;
        }
        const char* number = token;
        // Both types share one word array: "0.5" read as a float is stored as 0x3F000000, "5" read
        // as an int as plain 5. Whoever reads the words back must know the type.
        words[read++] = type == SHADERCONSTANTTYPE_FLOAT ? FloatBits(ParseFloatAdvance(&number))
                                                         : static_cast<uint32_t>(ParseIntAdvance(&number));
        // A separator is needed between numbers but not after the last one. If one is missing the
        // loop ends early, and ReadTweakableValue reports the difference.
        if (i + 1 < count && !SkipSeparator(&p)) break;
    }
    *cursor = p;
    return read;
}

// Accepts either the constructor form, "float3(1, 0, 0)", or one bare number, which suits
// constants of ordinal 1. The number of values read must equal the ordinal, and each value lands
// in one word.
bool ReadTweakableValue(const char** cursor, int32_t type, int32_t ordinal, uint32_t* words) {
    const char* p = SkipWhitespace(*cursor);
    int32_t read = 0;
    if (type == SHADERCONSTANTTYPE_FLOAT || type == SHADERCONSTANTTYPE_INT) {
        const char* word = CONSTANT_TYPE_WORDS[type];
        if (StartsWithWord(p, word, false)) {
            p += strlen(word);
            const int32_t digit = ReadDigit(&p);
            // A type word without a digit, as in "float(1)", is taken to hold one value.
            const int32_t count = digit >= 0 ? digit : 1;
            if (!SkipSeparator(&p)) {
                *cursor = p;
                LogError(0, "Expected %d values, but only parsed %d.", ordinal, 0);
                return false;
            }
            read = ReadNumbers(&p, type, count, words);
            p = SkipWhitespace(p);
            if (*p != '\0') ++p;  // the ")"
        } else {
            read = ReadNumbers(&p, type, 1, words);
        }
    } else if (type == SHADERCONSTANTTYPE_BOOL) {
        // A boolean value is the word true or false, kept as 1 or 0.
        if (StartsWithWord(p, "true", false)) {
            words[0] = 1;
            p += 4;
            read = 1;
        } else if (StartsWithWord(p, "false", false)) {
            words[0] = 0;
            p += 5;
            read = 1;
        }
    } else {
        LogError(0, "Unhandled type (%d).", type);
        *cursor = p;
        return false;
    }
    *cursor = p;
    // "float2(1, 2)" for a constant of ordinal 3 fails here with 2 read. The words were filled
    // along the way, so after a failure their contents are not a usable value. A boolean that is
    // neither true nor false arrives with 0 read and fails the same way.
    if (read != ordinal) {
        LogError(0, "Expected %d values, but only parsed %d.", ordinal, read);
        return false;
    }
    return true;
}

// Reads the braced block that follows a tweakable constant's name. The constant's type and ordinal
// must already be set, because the three value keywords are read by them. The block is marked as
// present before any checks, so the mark stays after a failure.
bool ParseTweakables(const char** cursor, tShaderConstantDefinition& constant) {
    const char* p = *cursor;
    cShaderConstantTweakableParameters& block = constant.mTweakables;
    block = cShaderConstantTweakableParameters();
    constant.mHasTweakables = true;
    if (GetNextKeyword(&p, TWEAKABLE_KEYWORDS, TWEAKABLE_KEYWORD_COUNT, TWEAKABLE_NO_MATCH) != 0) {
        LogError(0, "Expected '{' to open block, but didn't find it.");
        *cursor = p;
        return false;
    }
    // Holds until a "UIType" entry replaces it; a block without that entry keeps it.
    block.mUIType = SHADERUI_NONE;
    bool ok = true;
    for (;;) {
        const int32_t keyword = GetNextKeyword(&p, TWEAKABLE_KEYWORDS, TWEAKABLE_KEYWORD_COUNT, TWEAKABLE_NO_MATCH);
        if (keyword == 1) break;
        // The opening brace was taken above, so a second one is as wrong here as a word outside
        // the table.
        if (keyword == 0 || keyword == TWEAKABLE_KEYWORD_COUNT) {
            LogError(0, "Unhandled token (%d).", keyword);
            ok = false;
            break;
        }
        p = SkipWhitespace(p);
        if (*p != '=') {
            LogError(0, "Expected '=' after token, but didn't find it.");
            ok = false;
            break;
        }
        p = SkipWhitespace(p + 1);
        if (keyword == 2) {
            if (*p != '"') {
                LogError(0, "Expected opening quotes after name token, but didn't find it.");
                ok = false;
                break;
            }
            // The first quote after the opening one closes the name. There is no escape for a
            // quote, and the name may run across a line end.
            const char* close = strchr(p + 1, '"');
            if (close == nullptr) {
                LogError(0, "Expected closing quotes after name token, but didn't find it.");
                p += strlen(p);
                ok = false;
                break;
            }
            // The length leaves out both quotes. For "Glow", the closing quote is 5 characters
            // after the opening one, which gives 4.
            ShaderCopyText(block.mUIName, sizeof(block.mUIName), p + 1, static_cast<int32_t>(close - p - 1));
            p = close + 1;
        } else if (keyword == 3) {
            const int32_t type = MatchWord(&p, UI_TYPE_WORDS, Count(UI_TYPE_WORDS), false);
            if (type < 0) {
                LogError(0, "Unhandled UI Type.");
                ok = false;
                break;
            }
            block.mUIType = type;
        } else {
            static const char* const CONTEXTS[3] = {"Parsing minimum value", "Parsing maximum value",
                                                    "Parsing default value"};
            // By now the keyword can only be 4, 5 or 6, so the last choice is "Default" and the
            // subtraction below stays within the three context texts.
            uint32_t* words = keyword == 4 ? block.mMinimum : (keyword == 5 ? block.mMaximum : block.mDefault);
            cShaderParseContext context("%s", CONTEXTS[keyword - 4]);
            if (!ReadTweakableValue(&p, constant.mType, constant.mOrdinal, words)) {
                ok = false;
                break;
            }
        }
        p = SkipWhitespace(p);
    }
    *cursor = p;
    return ok;
}

// One constant statement: modifiers, a type word with its ordinal, a name, an optional array size
// and either ";" or, for a tweakable constant, its tweakable block.
bool ParseConstant(const char** cursor, tShaderConstantDefinition& constant) {
    cShaderParseContext context("Parsing shader constant");
    constant.Clear();
    const char* p = *cursor;
    // The statement is bounded by its line: the loop stops here even if nothing closed it, and the
    // checks at the end report what is missing. A tweakable block may still run past it, as it is
    // read in one step and ends the loop.
    const char* end = SkipToEndOfLine(p);
    bool ok = true;
    bool named = false;
    while (ok && p < end) {
        p = SkipWhitespace(p);
        if (p >= end) break;
        // A comment takes up the rest of its line, so the statement continues on the next line and
        // needs a new end.
        if (p[0] == '/' && p[1] == '/') {
            p = SkipRestOfLine(p);
            end = SkipToEndOfLine(p);
        } else if (StartsWithWord(p, "shared", false)) {
            // Shared and tweakable exclude each other in either order, so each branch tests for
            // the modifier that came before it.
            if (constant.mTweakable) {
                LogError(0, "Shared variables cannot be tweaked.");
                ok = false;
                break;
            }
            constant.mShared = 1;
            p = SkipWhitespace(p + 6);
        } else if (StartsWithWord(p, "tweakable", false)) {
            // Shared and functional may stand together; tweakable goes with neither. The message
            // names the modifier that was found.
            if (constant.mShared || constant.mFunctional) {
                LogError(0, constant.mShared ? "Shared variables cannot be tweaked."
                                             : "Functional variables cannot be tweaked.");
                ok = false;
                break;
            }
            constant.mTweakable = 1;
            p = SkipWhitespace(p + 9);
        } else if (StartsWithWord(p, "functional", false)) {
            if (constant.mTweakable) {
                LogError(0, "Functional variables cannot be tweaked.");
                ok = false;
                break;
            }
            constant.mFunctional = 1;
            p = SkipWhitespace(p + 10);
        } else if (const int32_t type = MatchWord(&p, CONSTANT_TYPE_WORDS, 3, false); type >= 0) {
            constant.mType = type;
            // "float Scale" has a blank after the type word and gets ordinal 1. "float4 Colour"
            // leaves the "4" to be read as the ordinal below.
            if (IsBlank(*p)) {
                constant.mOrdinal = 1;
            } else {
                char token[16];
                ReadTokenText(&p, token, sizeof(token));
                int32_t ordinal = 0;
                // The bound stops the sum from overflowing: the last step starts from at most
                // 99999, so the result is at most 999999. A suffix that starts with something
                // other than a digit leaves 0, which is reported as a missing ordinal.
                for (const char* digit = token; *digit >= '0' && *digit <= '9' && ordinal < 100000; ++digit)
                    ordinal = ordinal * 10 + (*digit - '0');
                constant.mOrdinal = ordinal;
            }
            p = SkipWhitespace(p);
        } else {
            // A name begins with a letter, a digit or "_"; anything else ends the statement unnamed.
            if (!IsWordStart(*p)) break;
            char name[32];
            ReadTokenText(&p, name, sizeof(name));
            constant.SetName(name);
            named = true;
            p = SkipWhitespace(p);
            if (*p != '[') {
                // A constant that isn't an array has size 1, which keeps 0 free to mean that no
                // usable size was read.
                constant.mArraySize = 1;
            } else {
                if (constant.mTweakable) {
                    LogError(0, "Array variables cannot be tweaked.  Use explicit variables instead.");
                    ok = false;
                    break;
                }
                p = SkipWhitespace(p + 1);
                char size[16];
                ReadTokenText(&p, size, sizeof(size));
                // The number reader moves the pointer it is given, and an array can't be moved, so
                // it gets a pointer of its own.
                const char* sizeText = size;
                constant.mArraySize = ParseIntAdvance(&sizeText);
                p = SkipWhitespace(p);
                if (*p != ']') {
                    LogError(0, "Expected ']' to close array, but didn't find it.");
                    ok = false;
                    break;
                }
                ++p;
            }
            p = SkipWhitespace(p);
            // For a tweakable constant the block takes the place of the ";", so no semicolon is
            // asked for after its closing brace.
            if (constant.mTweakable) {
                cShaderParseContext tweakables("Parsing tweakables for variable %s", name);
                ok = ParseTweakables(&p, constant);
                p = SkipWhitespace(p);
            } else if (*p != ';') {
                LogError(0, "Expected ';' to close constant, but didn't find it.");
                ok = false;
            } else {
                p = SkipWhitespace(p + 1);
            }
            break;  // the statement is complete
        }
    }
    *cursor = p;
    // A false here already has its message in the log. The checks below catch statements that
    // simply ended early: "float4;" stops at the ";" with a type and an ordinal but without a
    // name.
    if (!ok) return false;
    if (constant.mType == SHADERCONSTANTTYPE_NONE) {
        LogError(0, "No type was found.");
        return false;
    }
    if (!named) {
        LogError(0, "No name was found.");
        return false;
    }
    if (constant.mOrdinal == 0) {
        LogError(0, "No ordinal was found.");
        return false;
    }
    if (constant.mArraySize == 0) {
        LogError(0, "No array size was found.");
        return false;
    }
    return true;
}

// A braced block of items, with preprocessor commands between them: "{", items until "}" or the end
// of the text, and the "}". The item parser reads one item at the cursor.
template <typename ItemParser>
bool ParsePreprocessedBlock(const char** cursor, tPreprocessor& state, ItemParser&& parseItem) {
    const char* p = SkipBlanksAndComments(*cursor);
    if (*p != '{') {
        LogError(0, "Expected '{' after token, but didn't find it.");
        *cursor = p;
        return false;
    }
    // From here the loop alternates between commands and items, and both advance the same cursor.
    // Each "#" is stepped over before its command is handled.
    ++p;
    bool ok = true;
    for (;;) {
        p = SkipBlanksAndComments(p);
        if (*p == '}' || *p == '\0') break;
        if (*p == '#') {
            ++p;
            ok = HandlePreprocessor(&p, state);
        } else {
            ok = parseItem(&p);
        }
        if (!ok) break;
    }
    // The closing brace is consumed on success. After a failure the cursor stays where the trouble
    // was found.
    if (ok && *p == '}') ++p;
    *cursor = p;
    return ok;
}

bool ParseConstantBlock(const char** cursor, cShaderConstantArray& constants, tPreprocessor& state) {
    // Create keeps an array that already exists along with its count, so a second "Variables"
    // block adds to the first.
    constants.Create();
    return ParsePreprocessedBlock(cursor, state, [&](const char** p) {
        const int32_t index = constants.GetCount();
        // The entry counts from this moment, so a constant that fails to parse remains in the
        // array as its last entry. The array is fit for use only when the block succeeds.
        tShaderConstantDefinition* constant = constants.Add();
        if (constant == nullptr) {
            LogError(0, "Encountered too many shader constants (maximum is %d).", constants.GetCapacity());
            return false;
        }
        cShaderParseContext context("Parsing constant index %d", index);
        return ParseConstant(p, *constant);
    });
}

void PrintSamplerTypes() {
    // The list of words is help for whoever writes the texts, so it is left out when gFinal is
    // set.
    if (gFinal) return;
    dbPrintf("Valid options are: ");
    for (int32_t i = 0; i < SHADERSAMPLER_COUNT; ++i) dbPrintf(i == 0 ? "%s" : ", %s", SAMPLER_TYPE_WORDS[i]);
    dbPrintf("\n");
}

// Reads one sampler: the word "sampler" with an optional dimension, a name, and settings up to a
// closing brace. Some unknown setting words are stored as out-of-table values and others fail the
// parse, so the cases below differ in how strict they are.
bool ParseSampler(const char** cursor, tTextureSamplerDefinition& sampler) {
    const char* p = SkipBlanksAndComments(*cursor);
    // Steps over seven characters without comparing them, stopping early at the end of the text so
    // that it can't run past it. "sampler2D" leaves "2D" for the dimension match.
    for (int32_t i = 0; i < 7 && *p != '\0'; ++i) ++p;  // "sampler"
    if (IsBlank(*p)) {
        // A bare "sampler" gets 1, the index of "2D" in DIMENSION_WORDS.
        sampler.mDimension = 1;
    } else {
        const int32_t dimension = MatchWord(&p, DIMENSION_WORDS, Count(DIMENSION_WORDS), false);
        // 4 is one past the last dimension word. An unknown suffix is recorded that way and
        // parsing goes on.
        sampler.mDimension = dimension >= 0 ? dimension : 4;
    }
    p = SkipWhitespace(p);
    ReadTokenText(&p, sampler.mName, sizeof(sampler.mName));
    // The opening of the settings has to be consumed before the loop, which treats a "{" it meets
    // as an error.
    if (!SkipSeparator(&p)) {
        LogError(0, "Unrecognized texture sampler token");
        *cursor = p;
        return false;
    }
    bool ok = true;
    for (;;) {
        const int32_t keyword =
            GetNextKeyword(&p, SAMPLER_KEYWORDS, SAMPLER_KEYWORD_COUNT, "Unrecognized texture sampler token");
        if (keyword == 1) break;
        if (keyword == SAMPLER_KEYWORD_COUNT) {
            ok = false;
            break;
        }
        if (keyword == 0) {
            dbLog("Encountered an unexpected texture sampler token (%d).\n", keyword);
            ok = false;
            break;
        }
        if (keyword != 11 && !SkipSeparator(&p)) {
            LogError(0, "Unrecognized texture sampler token");
            ok = false;
            break;
        }
        switch (keyword) {
            case 2: {
                const int32_t type = MatchWord(&p, SAMPLER_TYPE_WORDS, SHADERSAMPLER_COUNT, true);
                if (type < 0) {
                    char token[64];
                    ReadTokenText(&p, token, sizeof(token));
                    dbLog("ERROR: Encountered unexpected texture sampler token type \"%s\".\n", token);
                    PrintSamplerTypes();
                    ok = false;
                    break;
                }
                sampler.mType = type;
                const int32_t digit = ReadDigit(&p);
                // The digit after the type is optional. Without one the index keeps the value the
                // sampler was reset to.
                if (digit >= 0) sampler.mTypeIndex = digit;
                break;
            }
            case 3:
            case 4:
            case 5: {
                const int32_t filter = MatchWord(&p, FILTER_WORDS, Count(FILTER_WORDS), false);
                int32_t& field =
                    keyword == 3 ? sampler.mMinFilter : (keyword == 4 ? sampler.mMagFilter : sampler.mMipFilter);
                // The three filter keywords share this code, with the reference choosing the
                // field. An unknown filter becomes 3, one past the last word, and doesn't fail the
                // parse.
                field = filter >= 0 ? filter : 3;
                break;
            }
            case 6:
            case 7:
            case 8: {
                // Every address keyword writes the first field.
                const int32_t mode = MatchWord(&p, ADDRESS_WORDS, Count(ADDRESS_WORDS), false);
                // 7 is one past the last address word and marks an unknown mode. If a sampler has
                // several address keywords, the last one read decides.
                sampler.mAddress[0] = mode >= 0 ? mode : 7;
                break;
            }
            case 9: {
                const int32_t type = MatchWord(&p, SAMPLER_TYPE_WORDS, SHADERSAMPLER_COUNT, true);
                if (type < 0) {
                    char token[64];
                    ReadTokenText(&p, token, sizeof(token));
                    LogError(0, "Encountered unexpected sampler type \"%s\" when parsing the UV channel token.", token);
                    ok = false;
                    break;
                }
                sampler.mUVChannelType = type;
                const int32_t digit = ReadDigit(&p);
                sampler.mUVChannelIndex = digit >= 0 ? digit : 0;
                break;
            }
            case 10: {
                // Set before the match, so a failed match leaves 2, which is neither "NONE" (0)
                // nor "LUVW" (1). AddLUVWVariant looks for exactly 1.
                sampler.mCompressibility = 2;
                const int32_t value = MatchWord(&p, COMPRESSIBILITY_WORDS, 2, false);
                if (value < 0) {
                    char token[64];
                    ReadTokenText(&p, token, sizeof(token));
                    dbLog("ERROR: Encountered unexpected texture sampler compressibility token \"%s\".\n", token);
                    ok = false;
                    break;
                }
                sampler.mCompressibility = value;
                break;
            }
            // Only "Dynamic" reaches the default: both braces and the no-match number have been
            // dealt with above.
            default: sampler.mDynamic = 1; break;
        }
        // A break inside the switch leaves only the switch, so the flag has to be tested again to
        // leave the loop.
        if (!ok) break;
    }
    *cursor = ok ? SkipBlanksAndComments(p) : p;
    return ok;
}

bool ParseTextureBlock(const char** cursor, tTextureSamplerDefinition* samplers, int32_t* count, tPreprocessor& state) {
    return ParsePreprocessedBlock(cursor, state, [&](const char** p) {
        if (*count >= MAX_TEXTURE_SAMPLERS) {
            LogError(0, "Encountered too many texture samplers (maximum is %d).", MAX_TEXTURE_SAMPLERS);
            return false;
        }
        tTextureSamplerDefinition& sampler = samplers[*count];
        sampler = tTextureSamplerDefinition();
        // The slot is the sampler's position in the array. The count belongs to the definition and
        // not to the block, so a second "Textures" block continues the numbering.
        sampler.mSlot = *count;
        // Counted before it is parsed, so a sampler that fails stays in the count, as with
        // constants.
        ++*count;
        return ParseSampler(p, sampler);
    });
}

// "Defines": the inherited defines, then the block's entries, an entry of a name already there
// overwriting it.
bool RebuildDefines(const char** cursor, cShaderDefineList& defines, const cShaderDefineList& inherited) {
    // The work is done on a copy, so a failed read leaves the definition's list untouched. Because
    // the copy starts from the inherited defines, a second "Defines" block replaces the first
    // one's entries instead of adding to them.
    cShaderDefineList rebuilt = inherited;
    if (!SkipSeparator(cursor)) return false;
    if (!ReadDefineList(cursor, rebuilt, true)) return false;
    defines = rebuilt;
    return true;
}

}  // namespace

// Reads back the number that AddLUVWVariant puts into its define: "ENABLE_LUVW_2" gives 2, the
// prefix being 12 characters long. The first define with the prefix decides the result, even if
// what follows isn't a digit, in which case it is -1.
int32_t GetLUVWChannel(const cShaderDefineList& defines) {
    for (int32_t i = 0; i < defines.GetCount(); ++i) {
        const char* name = ShaderLibGetString(defines.Get(i).mName);
        if (name != nullptr && strncmp(name, "ENABLE_LUVW_", 12) == 0) {
            const char* digits = name + 12;
            return (*digits >= '0' && *digits <= '9') ? ParseIntAdvance(&digits) : -1;
        }
    }
    return -1;
}

// ---- records ----

void cShaderConstantTweakableParameters::Write(cByteStreamWriter& stream) const {
    // The binary order is minimum, default, maximum, and Read must follow it exactly because the
    // stream carries no field names. A change here also belongs in Read and GetBinarySize.
    stream.WriteS32(mUIType);
    WriteWords16(stream, mMinimum);
    WriteWords16(stream, mDefault);
    WriteWords16(stream, mMaximum);
    WriteShaderText(stream, mUIName);
}

bool cShaderConstantTweakableParameters::Read(cByteStreamReader& stream) {
    mUIType = stream.ReadS32();
    ReadWords16(stream, mMinimum);
    ReadWords16(stream, mDefault);
    ReadWords16(stream, mMaximum);
    return ReadShaderText(stream, mUIName, sizeof(mUIName)) && !stream.HasError();
}

// 4 bytes for the UI type and 48 for the three arrays of four words, plus the name.
int32_t cShaderConstantTweakableParameters::GetBinarySize() const { return 4 + 48 + ShaderTextBinarySize(mUIName); }

uint32_t tShaderConstantDefinition::Hash(uint32_t seed) const {
    // The hash covers name, type, ordinal and array size. The modifiers, the tweakable block and
    // the first register are left out, so changing only those gives the same hash.
    uint32_t crc = ShaderHashWord(seed, mName);
    crc = ShaderHashWord(crc, static_cast<uint32_t>(mType));
    crc = ShaderHashWord(crc, static_cast<uint32_t>(mOrdinal));
    return ShaderHashWord(crc, static_cast<uint32_t>(mArraySize));
}

void tShaderConstantDefinition::Write(cByteStreamWriter& stream) const {
    stream.WriteU8(mShared);
    stream.WriteU8(mTweakable);
    stream.WriteU8(mFunctional);
    stream.WriteS32(mType);
    stream.WriteS32(mOrdinal);
    stream.WriteS32(mArraySize);
    stream.WriteU32(mName);
    // The flag tells Read whether a tweakable record follows; without it the next bytes couldn't
    // be interpreted.
    stream.WriteU8(mHasTweakables ? 1 : 0);
    if (mHasTweakables) mTweakables.Write(stream);
    stream.WriteS32(mFirstRegister);
}

bool tShaderConstantDefinition::Read(cByteStreamReader& stream) {
    // Clearing first means that a record without tweakables doesn't keep those of an earlier use
    // of the object.
    Clear();
    mShared = stream.ReadU8();
    mTweakable = stream.ReadU8();
    mFunctional = stream.ReadU8();
    mType = stream.ReadS32();
    mOrdinal = stream.ReadS32();
    mArraySize = stream.ReadS32();
    mName = stream.ReadU32();
    mHasTweakables = stream.ReadU8() != 0;
    if (mHasTweakables && !mTweakables.Read(stream)) return false;
    mFirstRegister = stream.ReadS32();
    return !stream.HasError();
}

int32_t tShaderConstantDefinition::GetBinarySize() const {
    // 3 modifier bytes, 16 for type, ordinal, array size and name, 1 for the tweakable flag, the
    // optional block, and 4 for the first register.
    return 3 + 16 + 1 + (mHasTweakables ? mTweakables.GetBinarySize() : 0) + 4;
}

void tTextureSamplerDefinition::Write(cByteStreamWriter& stream) const {
    stream.WriteS32(mType);
    stream.WriteS32(mMinFilter);
    stream.WriteS32(mMagFilter);
    stream.WriteS32(mMipFilter);
    for (int32_t mode : mAddress) stream.WriteS32(mode);
    stream.WriteS32(mUVChannelType);
    stream.WriteS32(mUVChannelIndex);
    stream.WriteS32(mDimension);
    stream.WriteS32(mCompressibility);
    stream.WriteS32(mSlot);
    stream.WriteU8(mDynamic);
    WriteShaderText(stream, mName);
}

bool tTextureSamplerDefinition::Read(cByteStreamReader& stream) {
    *this = tTextureSamplerDefinition();
    mType = stream.ReadS32();
    mMinFilter = stream.ReadS32();
    mMagFilter = stream.ReadS32();
    mMipFilter = stream.ReadS32();
    for (int32_t& mode : mAddress) mode = stream.ReadS32();
    mUVChannelType = stream.ReadS32();
    mUVChannelIndex = stream.ReadS32();
    mDimension = stream.ReadS32();
    mCompressibility = stream.ReadS32();
    mSlot = stream.ReadS32();
    mDynamic = stream.ReadU8();
    return ReadShaderText(stream, mName, sizeof(mName)) && !stream.HasError();
}

// Twelve words: the type and three filters, three address modes, and the five fields from the UV
// channel type to the slot. The single byte is the dynamic flag.
int32_t tTextureSamplerDefinition::GetBinarySize() const { return 4 * 12 + 1 + ShaderTextBinarySize(mName); }

cShaderConstantArray::~cShaderConstantArray() { delete[] mConstants; }

// Takes over the other array's capacity before assigning, so nothing is cut off. Plain assignment
// keeps the target's own capacity.
cShaderConstantArray::cShaderConstantArray(const cShaderConstantArray& other) : mCapacity(other.mCapacity) {
    *this = other;
}

cShaderConstantArray& cShaderConstantArray::operator=(const cShaderConstantArray& other) {
    if (this == &other) return *this;
    mCount = 0;
    if (other.mConstants != nullptr && Create()) {
        // The target isn't enlarged: assigning 20 constants to an array with room for 16 keeps the
        // first 16. An array allocated earlier is reused.
        const int32_t count = other.mCount < mCapacity ? other.mCount : mCapacity;
        for (int32_t i = 0; i < count; ++i) mConstants[i] = other.mConstants[i];
        mCount = count;
    }
    return *this;
}

bool cShaderConstantArray::Create() {
    // Allocated on first need and then kept at full capacity, so pointers returned by Add stay
    // valid while the array object lives and later constants are added.
    if (mConstants == nullptr) mConstants = new (MAP_RENDER_SHADERS, 0, MEM_PERM) tShaderConstantDefinition[mCapacity];
    return mConstants != nullptr;
}

tShaderConstantDefinition* cShaderConstantArray::Add() {
    // Null means either a full array or a failed allocation.
    if (mCount >= mCapacity || !Create()) return nullptr;
    tShaderConstantDefinition* constant = &mConstants[mCount++];
    // Needed because a slot may hold an old constant: Read and assignment set the count back
    // without clearing the entries.
    constant->Clear();
    return constant;
}

void cShaderConstantArray::Write(cByteStreamWriter& stream) const {
    stream.WriteS32(mCount);
    for (int32_t i = 0; i < mCount; ++i) mConstants[i].Write(stream);
}

bool cShaderConstantArray::Read(cByteStreamReader& stream) {
    mCount = 0;
    int32_t count = 0;
    if (!ReadShaderCount(stream, mCapacity, "shader constants", &count)) return false;
    if (count > 0 && !Create()) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!mConstants[i].Read(stream)) return false;
        // The count follows each completed constant, so a read that fails in the middle leaves an
        // array of whole entries.
        mCount = i + 1;
    }
    return true;
}

int32_t cShaderConstantArray::GetBinarySize() const {
    int32_t size = 4;
    for (int32_t i = 0; i < mCount; ++i) size += mConstants[i].GetBinarySize();
    return size;
}

uint32_t cShaderConstantArray::Hash(uint32_t crc) const {
    // Hashing the count first separates an empty array from no array at all, and fixes where the
    // constants end and the caller's next data begins.
    crc = ShaderHashWord(crc, static_cast<uint32_t>(mCount));
    for (int32_t i = 0; i < mCount; ++i) crc = mConstants[i].Hash(crc);
    return crc;
}

// ---- vertex shader definition ----

cVertexShaderDefinition::~cVertexShaderDefinition() { FreeStreams(); }

cVertexShaderDefinition::cVertexShaderDefinition(const cVertexShaderDefinition& other) { *this = other; }

cVertexShaderDefinition& cVertexShaderDefinition::operator=(const cVertexShaderDefinition& other) {
    if (this == &other) return *this;
    // The definition owns its streams, so the old ones go before the new copies are made. Each
    // copy keeps its slot, and an empty slot stays empty.
    FreeStreams();
    mDefines = other.mDefines;
    memcpy(mSourceFile, other.mSourceFile, sizeof(mSourceFile));
    mConstants = other.mConstants;
    mInstanced = other.mInstanced;
    for (int32_t i = 0; i < MAX_SHADER_VERTEX_STREAMS; ++i)
        if (other.mStreams[i] != nullptr)
            mStreams[i] = new (MAP_RENDER_SHADERS, 0, MEM_PERM) cVertexStreamDefinition(*other.mStreams[i]);
    mNumStreams = other.mNumStreams;
    mLegacyBindingHash = other.mLegacyBindingHash;
    memcpy(mPath, other.mPath, sizeof(mPath));
    memcpy(mSourceMaxima, other.mSourceMaxima, sizeof(mSourceMaxima));
    return *this;
}

void cVertexShaderDefinition::FreeStreams() {
    // Iterates by reference, so that the member itself is set to null. With a copy of the pointer
    // the destructor would later delete the stream again.
    for (cVertexStreamDefinition*& stream : mStreams) {
        delete stream;
        stream = nullptr;
    }
    mNumStreams = 0;
}

bool cVertexShaderDefinition::Load(const char* path, const cShaderDefineList& inherited) {
    // The path is recorded before loading and stays set if that fails. It is also part of
    // ComputeHash, so the same text loaded from another path hashes differently.
    SafeStrCopy(mPath, path, sizeof(mPath));
    char* text = LoadShaderDefinitionText(path);
    if (text == nullptr) return false;
    const bool ok = ParseText(text, inherited);
    FreeShaderDefinitionText(text);
    return ok;
}

bool cVertexShaderDefinition::ParseStreams(const char** cursor) {
    const char* p = SkipWhitespace(*cursor);
    // Reports the token found in place of the expected one. It reads through a pointer of its own,
    // so the caller's cursor stops at the offending token and not after it.
    auto expected = [&](const char* what) {
        char found[32];
        const char* at = p;
        ReadTokenText(&at, found, sizeof(found));
        dbLog("ERROR: When parsing vertex shader definition, expected \"%s\" but got \"%s\".\n", what, found);
        *cursor = p;
        return false;
    };
    if (*p != '{') return expected("{");
    ++p;
    for (;;) {
        p = SkipWhitespace(p);
        if (*p == '}') break;  // left for the definition's keyword loop
        if (!StartsWithWord(p, "Stream", false)) return expected("Stream");
        p = SkipWhitespace(p + 6);
        const int32_t digit = ReadDigit(&p);
        // "Stream" without a digit means stream 0.
        const int32_t slot = digit >= 0 ? digit : 0;
        if (slot >= MAX_SHADER_VERTEX_STREAMS) {
            dbLog("ERROR: Found vertex stream outside of valid range (%d, max is %d).\n", slot,
                  MAX_SHADER_VERTEX_STREAMS);
            *cursor = p;
            return false;
        }
        // A slot may be filled once per definition. Overwriting it would lose the earlier stream,
        // which nothing else points to.
        if (mStreams[slot] != nullptr) {
            dbLog("ERROR: Encountered stream %d twice.\n", slot);
            *cursor = p;
            return false;
        }
        mStreams[slot] = new (MAP_RENDER_SHADERS, 0, MEM_PERM) cVertexStreamDefinition();
        if (mStreams[slot] == nullptr) {
            *cursor = p;
            return false;
        }
        ++mNumStreams;
        if (!mStreams[slot]->Parse(&p)) {
            *cursor = p;
            return false;
        }
        // Each source keeps the largest value seen in any stream parsed so far, so stream order
        // doesn't matter: maxima of 1 and 3 leave 3.
        for (int32_t source = 0; source < VERTEXSOURCE_COUNT; ++source)
            if (mSourceMaxima[source] < mStreams[slot]->GetSourceMaximum(source))
                mSourceMaxima[source] = mStreams[slot]->GetSourceMaximum(source);
    }
    *cursor = p;
    return true;
}

bool cVertexShaderDefinition::HandleKeyword(int32_t keyword, const char** cursor, const cShaderDefineList& inherited) {
    // The state is new for each keyword, so the "#if" depth starts at 0 in each block. It tests
    // the defines as they stand now, so a "Defines" block affects only the "Variables" blocks
    // written after it.
    tPreprocessor state{&mDefines};
    switch (keyword) {
        case 3:
            if (!SkipSeparator(cursor)) return false;
            ReadTokenText(cursor, mSourceFile, sizeof(mSourceFile));
            return true;
        case 4: return ParseConstantBlock(cursor, mConstants, state);
        case 5: {
            if (!SkipSeparator(cursor)) return false;
            const char* start = nullptr;
            int32_t length = 0;
            *cursor = NextToken(*cursor, &start, &length);
            // Only the hash of the binding name is kept here, while the pixel definition also
            // stores the text.
            mLegacyBindingHash = HashDataCrc(start, static_cast<size_t>(length));
            return true;
        }
        case 6: return ParseStreams(cursor);
        case 7:
            if (!SkipSeparator(cursor)) return false;
            if (StartsWithWord(*cursor, "true", false)) {
                mInstanced = 1;
                *cursor += 4;
            } else if (StartsWithWord(*cursor, "false", false)) {
                mInstanced = 0;
                *cursor += 5;
            } else {
                dbLog(
                    "WARNING: Encountered unexpected value for \"Instanced\" stream definition.  Defaulting to "
                    "false...\n");
                // An unknown value counts as false and the parse succeeds. The rest of the line is
                // skipped so that the value isn't taken for a keyword.
                mInstanced = 0;
                *cursor = SkipToEndOfLine(*cursor);
            }
            return true;
        case 8: return RebuildDefines(cursor, mDefines, inherited);
        // A second header word lands here, for example. ParseText drops the braces before calling,
        // and ParseZPass sends only 3 and 4.
        default: LogError(0, "Token is valid, but it was unexpected at this level."); return false;
    }
}

bool cVertexShaderDefinition::ParseText(const char* text, const cShaderDefineList& inherited) {
    if (text == nullptr) return false;
    const char* p = text;
    // The first token should be the header word. The result isn't examined; the call serves to
    // move past it.
    GetNextKeyword(&p, VERTEX_KEYWORDS, VERTEX_KEYWORD_COUNT, VERTEX_NO_MATCH);
    p = SkipWhitespace(p);
    // Done before the loop, so that "#if" lines have the inherited defines to test even when the
    // text has no "Defines" block. A list that was filled beforehand is kept.
    if (mDefines.GetCount() == 0) mDefines = inherited;
    bool ok = true;
    while (ok && *p != '\0') {
        const int32_t keyword = GetNextKeyword(&p, VERTEX_KEYWORDS, VERTEX_KEYWORD_COUNT, VERTEX_NO_MATCH);
        // Braces are passed over without being balanced. This is also how the "}" that
        // ParseStreams leaves behind gets consumed.
        if (keyword == 1 || keyword == 2) continue;
        if (keyword == VERTEX_KEYWORD_COUNT) break;
        ok = HandleKeyword(keyword, &p, inherited) && ok;
    }
    if (mDefines.GetCount() == 0) mDefines = inherited;
    // Sorting comes last because a "Defines" block can replace the whole list during the loop.
    mDefines.SortByKey();
    return ok;
}

// Reads a nested block that holds just "SourceFile" and "Variables", handing both to the same
// handler as a full definition. It expects the "{" straight away, with no header word.
bool cVertexShaderDefinition::ParseZPass(const char** cursor) {
    const char* p = SkipWhitespace(*cursor);
    if (GetNextKeyword(&p, VERTEX_KEYWORDS, VERTEX_KEYWORD_COUNT, VERTEX_NO_MATCH) != 1) {
        LogError(0, "Expected '{' to open block, but didn't find it.");
        *cursor = p;
        return false;
    }
    // The two keywords allowed here don't use inherited defines, so an empty list satisfies the
    // handler.
    const cShaderDefineList none;
    bool ok = true;
    for (;;) {
        const int32_t keyword = GetNextKeyword(&p, VERTEX_KEYWORDS, VERTEX_KEYWORD_COUNT, VERTEX_NO_MATCH);
        if (keyword == 2) break;
        if (keyword == 3 || keyword == 4) {
            if (!HandleKeyword(keyword, &p, none)) {
                ok = false;
                break;
            }
            continue;
        }
        if (keyword >= 5) {
            char text[64];
            // A known keyword has already been consumed, so its text comes from the table. An
            // unknown one is read ahead from the cursor without moving it.
            if (keyword < VERTEX_KEYWORD_COUNT) {
                SafeStrCopy(text, VERTEX_KEYWORDS[keyword], sizeof(text));
            } else {
                const char* at = p;
                ReadTokenText(&at, text, sizeof(text));
            }
            LogError(0, "Z passes only process a subset of vertex definition tokens.  \"%s\" isn't on the list.", text);
        }
        ok = false;
        break;
    }
    *cursor = p;
    return ok;
}

void cVertexShaderDefinition::CopyReduced(const cVertexShaderDefinition& source, bool reduce) {
    // Takes the source file, the constants and the leading streams; the defines, path, instancing
    // flag and source maxima of this object stay as they were. The source must be another object,
    // because this one's streams are freed before the source's are copied.
    memcpy(mSourceFile, source.mSourceFile, sizeof(mSourceFile));
    mConstants = source.mConstants;
    // The binding of the source isn't carried over. This value stands in its place.
    mLegacyBindingHash = 0xFFFFFFFFu;
    // The stream count always describes streams that exist: the first one, or the first two.
    FreeStreams();
    const int32_t limit = reduce ? 2 : 1;
    for (int32_t slot = 0; slot < limit; ++slot) {
        // A missing stream is passed over and later ones keep their slots. If only stream 1 exists
        // and two are allowed, it is copied to slot 1 and the count is 1.
        if (source.mStreams[slot] == nullptr) continue;
        mStreams[slot] = new (MAP_RENDER_SHADERS, 0, MEM_PERM) cVertexStreamDefinition(*source.mStreams[slot]);
        if (mStreams[slot] != nullptr) ++mNumStreams;
    }
}

int32_t cVertexShaderDefinition::GetStreamUseCount(int32_t source, int32_t slot) const {
    if (slot < 0 || slot >= MAX_SHADER_VERTEX_STREAMS) {
        // The assertion reports a bad slot where assertions are active; the return keeps the array
        // from being indexed out of range where they aren't.
        dbAssert(slot >= 0 && slot < MAX_SHADER_VERTEX_STREAMS && "stream_index < MAX_SHADER_VERTEX_STREAMS");
        return 0;
    }
    return mStreams[slot] != nullptr ? mStreams[slot]->CountSourceUses(source) : 0;
}

int32_t cVertexShaderDefinition::GetElementTotal() const {
    int32_t total = 0;
    for (const cVertexStreamDefinition* stream : mStreams)
        if (stream != nullptr) total += stream->GetNumElements();
    return total;
}

uint32_t cVertexShaderDefinition::ComputeHash() const {
    // Files, constants, defines and stream elements are chained, each result seeding the next, so
    // the order is part of the hash. The instancing flag and the legacy binding hash don't take
    // part.
    uint32_t crc = ShaderHashBytes(0, mSourceFile, strlen(mSourceFile));
    crc = mConstants.Hash(crc);
    crc = mDefines.Hash(crc, true);
    crc = ShaderHashBytes(crc, mPath, strlen(mPath));
    for (const cVertexStreamDefinition* stream : mStreams) {
        if (stream == nullptr) continue;
        for (int32_t i = 0; i < stream->GetNumElements(); ++i) {
            // The element is hashed through its fixed-size record and not its memory, which keeps
            // any padding between fields out of the result.
            uint8_t record[VERTEX_STREAM_ELEMENT_RECORD_SIZE];
            stream->GetElement(i).GetRecordBytes(record);
            crc = ShaderHashBytes(crc, record, sizeof(record));
        }
    }
    return crc;
}

void cVertexShaderDefinition::Write(cByteStreamWriter& stream) const {
    WriteShaderText(stream, mSourceFile);
    mConstants.Write(stream);
    stream.WriteU8(mInstanced);
    stream.WriteS32(mNumStreams);
    for (const cVertexStreamDefinition* vertexStream : mStreams)
        if (vertexStream != nullptr) vertexStream->Write(stream);
    stream.WriteU32(mLegacyBindingHash);
    mDefines.Write(stream);
    WriteShaderText(stream, mPath);
    for (int32_t maximum : mSourceMaxima) stream.WriteS32(maximum);
}

bool cVertexShaderDefinition::Read(cByteStreamReader& stream) {
    // Reading replaces the streams, so the old ones are freed first; otherwise the loop below
    // would overwrite owning pointers.
    FreeStreams();
    if (!ReadShaderText(stream, mSourceFile, sizeof(mSourceFile))) return false;
    if (!mConstants.Read(stream)) return false;
    mInstanced = stream.ReadU8();
    int32_t count = 0;
    if (!ReadShaderCount(stream, MAX_SHADER_VERTEX_STREAMS, "vertex streams", &count)) return false;
    for (int32_t slot = 0; slot < count; ++slot) {
        mStreams[slot] = new (MAP_RENDER_SHADERS, 0, MEM_PERM) cVertexStreamDefinition();
        if (mStreams[slot] == nullptr) return false;
        // Updated as soon as the stream exists, before its contents are read, so the count agrees
        // with the allocated slots if the read fails.
        mNumStreams = slot + 1;
        if (!mStreams[slot]->Read(stream)) return false;
    }
    mLegacyBindingHash = stream.ReadU32();
    if (!mDefines.Read(stream)) return false;
    if (!ReadShaderText(stream, mPath, sizeof(mPath))) return false;
    for (int32_t& maximum : mSourceMaxima) maximum = stream.ReadS32();
    return !stream.HasError();
}

int32_t cVertexShaderDefinition::GetBinarySize() const {
    // The 1 and 4 stand for the instancing flag and the stream count. The further 4 below is the
    // legacy binding hash, and the source maxima end the form with one word for each vertex
    // source.
    int32_t size = ShaderTextBinarySize(mSourceFile) + mConstants.GetBinarySize() + 1 + 4;
    for (const cVertexStreamDefinition* stream : mStreams)
        if (stream != nullptr) size += stream->GetBinarySize();
    return size + 4 + mDefines.GetBinarySize() + ShaderTextBinarySize(mPath) + 4 * VERTEXSOURCE_COUNT;
}

// ---- pixel shader definition ----

bool cPixelShaderDefinition::Load(const char* path, const cShaderDefineList& inherited) {
    // Names are kept as handles into the shader library's strings, so later code hashes and writes
    // one word instead of the text.
    mName = ShaderLibAddString(path);
    char* text = LoadShaderDefinitionText(path);
    if (text == nullptr) return false;
    const bool ok = ParseText(text, inherited);
    FreeShaderDefinitionText(text);
    return ok;
}

bool cPixelShaderDefinition::ParseText(const char* text, const cShaderDefineList& inherited) {
    if (text == nullptr) return false;
    const char* p = text;
    GetNextKeyword(&p, PIXEL_KEYWORDS, PIXEL_KEYWORD_COUNT, PIXEL_NO_MATCH);
    p = SkipWhitespace(p);
    if (mDefines.GetCount() == 0) mDefines = inherited;
    // One state serves the whole text, so the "#if" depth carries over from one block to the next,
    // unlike in the vertex definition.
    tPreprocessor state{&mDefines};
    bool ok = true;
    while (ok && *p != '\0') {
        const int32_t keyword = GetNextKeyword(&p, PIXEL_KEYWORDS, PIXEL_KEYWORD_COUNT, PIXEL_NO_MATCH);
        if (keyword == 1 || keyword == 2) continue;
        if (keyword == PIXEL_KEYWORD_COUNT) {
            // An unknown word fails a pixel definition and is logged itself. In the vertex
            // definition it ends the loop without changing the result.
            char token[127];
            ReadTokenText(&p, token, sizeof(token));
            LogError(0, "%s", token);
            ok = false;
            break;
        }
        cShaderParseContext context("Parsing token \"%s\"", PIXEL_KEYWORDS[keyword]);
        // Shared by the "SourceFile" and "LegacyBinding" cases. It captures the cursor by
        // reference, so on success p stands on the value.
        auto equals = [&]() {
            p = SkipWhitespace(p);
            if (*p != '=') {
                LogError(0, "Expected '=' after token, but didn't find it.");
                return false;
            }
            p = SkipWhitespace(p + 1);
            return true;
        };
        switch (keyword) {
            case 3: {
                if (!(ok = equals())) break;
                char file[128];
                ReadTokenText(&p, file, sizeof(file));
                mSourceFile = ShaderLibAddString(file);
                break;
            }
            case 4: ok = ParseConstantBlock(&p, mConstants, state); break;
            case 5:
                if (!(ok = equals())) break;
                // The text is stored beside its hash because AddLUVWVariant appends a suffix to it
                // and has to hash the longer name.
                ReadTokenText(&p, mLegacyBinding, sizeof(mLegacyBinding));
                mLegacyBindingHash = HashTextCrc(mLegacyBinding);
                break;
            case 6: ok = ParseTextureBlock(&p, mSamplers, &mNumSamplers, state); break;
            case 7: ok = RebuildDefines(&p, mDefines, inherited); break;
            default:
                LogError(0, "Token is valid, but it was unexpected at this level.");
                ok = false;
                break;
        }
    }
    mDefines.SortByKey();
    return ok;
}

// Splits one sampler into an "_LUVW1" and "_LUVW2" pair, adds the two constants and the define
// that go with it, and returns the variant's number. It changes the definition in place and
// returns -1 for a bad index or lack of room.
int32_t cPixelShaderDefinition::AddLUVWVariant(int32_t samplerIndex) {
    if (samplerIndex < 0 || samplerIndex >= mNumSamplers) return -1;
    // The number counts compressible samplers up to and including the chosen one. With samplers
    // LUVW, NONE, LUVW and index 2 it becomes 2, giving "ENABLE_LUVW_2" and the binding suffix
    // "_LUVW2".
    int32_t k = 0;
    for (int32_t i = 0; i <= samplerIndex; ++i)
        if (mSamplers[i].mCompressibility == 1) ++k;
    // Refused whole, before anything changes, when a part of the variant has no room.
    const size_t bindingLength = strlen(mLegacyBinding);
    // Needed are one sampler, two constants, one define and 6 more characters in the binding name.
    // Keeping the number to one digit is what makes "_LUVW" plus the number exactly 6; the
    // comparison with the buffer size leaves space for the terminator.
    if (mNumSamplers >= MAX_TEXTURE_SAMPLERS || mConstants.GetCount() + 2 > mConstants.GetCapacity() ||
        mDefines.GetCount() >= MAX_SHADER_DEFINES || k > 9 || bindingLength + 6 >= sizeof(mLegacyBinding)) {
        LogError(0, "No room for the LUVW variant of sampler %d.", samplerIndex);
        return -1;
    }

    tTextureSamplerDefinition& original = mSamplers[samplerIndex];
    constexpr int32_t SUFFIX_LENGTH = 6;
    // Shortens the name to 57 characters when needed, so that with the suffix it has at most 63. A
    // name of 60 loses 3 characters; one of 57 stays whole.
    if (strlen(original.mName) + SUFFIX_LENGTH > 63) {
        original.mName[63 - SUFFIX_LENGTH] = '\0';
        dbLog("Warning: Texture sampler name truncated to \"%s\" to make room for LUVW suffix.\n", original.mName);
    }
    // Copied after the shortening and before either suffix is added, so both names share the same
    // base and all other settings.
    tTextureSamplerDefinition copy = original;
    strcat(original.mName, "_LUVW1");
    strcat(copy.mName, "_LUVW2");
    // Keeps the rule that a sampler's slot equals its position in the array. The original stays in
    // its own slot.
    copy.mSlot = mNumSamplers;
    mSamplers[mNumSamplers++] = copy;

    static const char* const CONSTANT_NAMES[2] = {"gLumRangeLow_High_MinLumPlusRes", "gResidualRangeLowMidHigh"};
    for (const char* name : CONSTANT_NAMES) {
        // Room for both constants was checked above, before the samplers were changed.
        tShaderConstantDefinition* constant = mConstants.Add();
        constant->mType = SHADERCONSTANTTYPE_FLOAT;
        constant->mOrdinal = 3;
        constant->mArraySize = 1;
        constant->mFunctional = 1;
        constant->SetName(name);
    }
    char defineName[24];
    snprintf(defineName, sizeof(defineName), "ENABLE_LUVW_%d", k);
    tShaderDefine define;
    define.mName = ShaderLibAddString(defineName);
    define.mValue = ShaderLibAddString("1");
    mDefines.Append(define);
    // Written at the old end of the text, using the length taken earlier. The hash has to follow,
    // since it must describe the extended name.
    snprintf(mLegacyBinding + bindingLength, sizeof(mLegacyBinding) - bindingLength, "_LUVW%d", k);
    mLegacyBindingHash = HashTextCrc(mLegacyBinding);
    return k;
}

uint32_t cPixelShaderDefinition::ComputeHash() const {
    // The source file and the name enter as their handles, where the vertex definition hashes the
    // characters themselves.
    uint32_t crc = ShaderHashWord(0, mSourceFile);
    crc = mConstants.Hash(crc);
    crc = mDefines.Hash(crc, true);
    crc = ShaderHashWord(crc, mName);
    for (int32_t i = 0; i < mNumSamplers; ++i) {
        const tTextureSamplerDefinition& sampler = mSamplers[i];
        char index[16];
        snprintf(index, sizeof(index), "%d", sampler.mUVChannelIndex);
        // The index is hashed as decimal text, with no more than its first two characters: 7 adds
        // "7", and 123 adds "12".
        crc = ShaderHashBytes(crc, index, strlen(index) > 2 ? 2 : strlen(index));
        crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mMagFilter));
        crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mMinFilter));
        crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mMipFilter));
        // The first address mode goes in three times, in line with ParseSampler, which stores it
        // for all three keywords. The number and order of these steps decide the result, so
        // altering them changes the hash of each definition with samplers.
        for (int32_t j = 0; j < 3; ++j) crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mAddress[0]));
        crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mDimension));
        crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mCompressibility));
        crc = ShaderHashBytes(crc, &sampler.mDynamic, 1);
        crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mType));
        crc = ShaderHashWord(crc, static_cast<uint32_t>(sampler.mUVChannelType));
        crc = ShaderHashBytes(crc, sampler.mName, strlen(sampler.mName));
    }
    return crc;
}

void cPixelShaderDefinition::Write(cByteStreamWriter& stream) const {
    stream.WriteU32(mSourceFile);
    mConstants.Write(stream);
    stream.WriteS32(mNumSamplers);
    for (int32_t i = 0; i < mNumSamplers; ++i) mSamplers[i].Write(stream);
    // Of the legacy binding only the hash is written. The text isn't part of the binary form,
    // which is why Read empties it.
    stream.WriteU32(mLegacyBindingHash);
    stream.WriteU32(mExtra);
    mDefines.Write(stream);
    stream.WriteU32(mName);
}

bool cPixelShaderDefinition::Read(cByteStreamReader& stream) {
    mNumSamplers = 0;
    mLegacyBinding[0] = '\0';
    mSourceFile = stream.ReadU32();
    if (!mConstants.Read(stream)) return false;
    int32_t count = 0;
    if (!ReadShaderCount(stream, MAX_TEXTURE_SAMPLERS, "texture samplers", &count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!mSamplers[i].Read(stream)) return false;
        // As with constants, only samplers that were read completely are counted.
        mNumSamplers = i + 1;
    }
    mLegacyBindingHash = stream.ReadU32();
    mExtra = stream.ReadU32();
    if (!mDefines.Read(stream)) return false;
    mName = stream.ReadU32();
    return !stream.HasError();
}

int32_t cPixelShaderDefinition::GetBinarySize() const {
    int32_t size = 4 + mConstants.GetBinarySize() + 4;
    for (int32_t i = 0; i < mNumSamplers; ++i) size += mSamplers[i].GetBinarySize();
    // The 8 covers the legacy binding hash and mExtra, the last 4 the name.
    return size + 8 + mDefines.GetBinarySize() + 4;
}

uint32_t ComputeShaderValueHash(const uint32_t* words, int32_t type, int32_t ordinal, int32_t arraySize,
                                uint32_t seed) {
    // Without values the seed comes back unchanged, and so it does for a type other than float,
    // int or bool, so calls can be chained without a check.
    if (words == nullptr) return seed;
    if (type == SHADERCONSTANTTYPE_FLOAT || type == SHADERCONSTANTTYPE_INT) {
        // Array elements take four words each whatever the ordinal, so a float3 array of 2 hashes
        // 8 words, while a single float3 hashes 3. The caller's buffer must be that long.
        const int32_t count = arraySize > 1 ? 4 * arraySize : ordinal;
        for (int32_t i = 0; i < count; ++i) seed = ShaderHashWord(seed, words[i]);
        return seed;
    }
    if (type == SHADERCONSTANTTYPE_BOOL) {
        const int32_t count = arraySize > 1 ? arraySize : 1;
        for (int32_t i = 0; i < count; ++i) {
            // Any nonzero word counts as true and adds the byte 1, so two encodings of true hash
            // alike. The ordinal plays no part for booleans.
            const uint8_t byte = words[i] != 0 ? 1 : 0;
            seed = ShaderHashBytes(seed, &byte, 1);
        }
    }
    return seed;
}

void cShaderTweakableParameterList::SetName(const char* name) {
    SafeStrCopy(mName, name, sizeof(mName));
}

bool cShaderTweakableParameterList::AddStage(const cShaderConstantArray& constants, int32_t stage,
                                             uint32_t stageValue) {
    // The stage doubles as the index into mWords, so only the two known stages may store their
    // value.
    if (stage == SHADERSTAGE_VERTEX || stage == SHADERSTAGE_PIXEL) mWords[stage] = stageValue;
    for (int32_t i = 0; i < constants.GetCount(); ++i) {
        const tShaderConstantDefinition& constant = constants.Get(i);
        if (!constant.mHasTweakables) continue;
        // When the list is full the call fails, but entries added so far, including those of an
        // earlier stage, remain.
        if (mCount >= MAX_TWEAKABLE_PARAMETERS) {
            LogError(0, "Too many tweakable parameters (maximum is %d).", MAX_TWEAKABLE_PARAMETERS);
            return false;
        }
        tShaderTweakableParameter& entry = mEntries[mCount++];
        entry.mName = constant.mName;
        // The entry gets its own copy of the default, so ReadDefaults can replace it without
        // touching the shader definition.
        memcpy(entry.mValue, constant.mTweakables.mDefault, sizeof(entry.mValue));
        entry.mStage = stage;
        entry.mType = constant.mType;
        entry.mOrdinal = constant.mOrdinal;
        entry.mArraySize = constant.mArraySize;
        entry.mFirstRegister = constant.mFirstRegister;
    }
    return true;
}

// Overrides the values collected by AddStage with those of a "Defaults" block, so the stages have
// to be added first. A name that isn't in the list is ignored, while a malformed value for a known
// one fails.
bool cShaderTweakableParameterList::ReadDefaults(const char** cursor) {
    const char* p = SkipBlanksAndComments(*cursor);
    if (!StartsWithWord(p, "Defaults", false)) {
        LogError(0, "Expected \"Defaults\" to open a defaults block.");
        *cursor = p;
        return false;
    }
    // Anything after the word "Defaults" on its own line is dropped; the block's opening is looked
    // for after that.
    p = SkipRestOfLine(p + 8);
    if (!SkipSeparator(&p)) {
        *cursor = p;
        return false;
    }
    for (;;) {
        p = SkipBlanksAndComments(p);
        if (*p == '}') {
            *cursor = p + 1;
            return true;
        }
        if (*p == '\0') {
            LogError(0, "The text ends inside a defaults block.");
            *cursor = p;
            return false;
        }
        const char* start = nullptr;
        int32_t length = 0;
        p = SkipWhitespace(NextToken(p, &start, &length));
        // Entries store the name as a hash, so the word in the text is hashed before the search
        // and no strings are compared.
        const uint32_t name = HashDataCrc(start, static_cast<size_t>(length));
        int32_t index = -1;
        // The search stops at the first match. If both stages have a constant of the same name,
        // the entry added first receives the value.
        for (int32_t i = 0; i < mCount && index < 0; ++i)
            if (mEntries[i].mName == name) index = i;
        // A line with an unknown name or without "=" is skipped to its end, so a block may mention
        // constants that these shaders don't have.
        if (index < 0 || *p != '=') {
            p = SkipToEndOfLine(p);
            continue;
        }
        p = SkipWhitespace(p + 1);
        tShaderTweakableParameter& entry = mEntries[index];
        // The type and ordinal recorded from the constant decide how the text is read. Values
        // replaced before a failure stay replaced.
        if (!ReadTweakableValue(&p, entry.mType, entry.mOrdinal, entry.mValue)) {
            *cursor = p;
            return false;
        }
    }
}
