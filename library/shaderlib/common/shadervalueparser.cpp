// The value parser over the installed valid-source list.
#include "library/shaderlib/common/shadervalueparser.h"

#include <cstring>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"

namespace {

// One accepted source name, with the number of components it supplies when the text gives it no
// swizzle.
struct tValidSource {
    char mName[64];
    int32_t mComponents;
};

// Owned by this file and replaced as a whole by each install. An index into it is what a parsed
// selection stores as its source, so selections are only meaningful against the list they were
// parsed with.
tValidSource* gValidSources = nullptr;
int32_t gValidSourceCount = 0;

// Names are tried in this order and the first match wins, so the longer "TS_BinormalSign" stands
// before "TS_Binormal".
const char* const VERTEX_SOURCE_NAMES[VERTEXSOURCE_COUNT] = {
    "Position",        "Normal",      "Colour",      "Texcoord",     "TS_Tangent", "TS_Normal",
    "TS_BinormalSign", "TS_Binormal", "BlendWeight", "BlendIndices", "Index",
};
// Runs parallel to the names above: "Colour" without a swizzle yields 4 components,
// "TS_BinormalSign" yields 1.
const int32_t VERTEX_SOURCE_COMPONENTS[VERTEXSOURCE_COUNT] = {3, 3, 4, 3, 3, 3, 1, 3, 4, 4, 1};

// Indexed directly by the constant type, so a type must be known to be float or int before it is
// used here.
const char* const TYPE_WORDS[2] = {"float", "int"};

// x, y, z, w or r, g, b, a in either case; -1 for any other character.
int32_t SwizzleComponent(char c) {
    // Both letter sets share the same indices, so a mixed swizzle such as "xg" is accepted as 0,
    // 1.
    switch (c) {
        case 'x':
        case 'X':
        case 'r':
        case 'R': return 0;
        case 'y':
        case 'Y':
        case 'g':
        case 'G': return 1;
        case 'z':
        case 'Z':
        case 'b':
        case 'B': return 2;
        case 'w':
        case 'W':
        case 'a':
        case 'A': return 3;
        default: return -1;
    }
}

void LogValidSources(const char* at) {
    if (gFinal) return;
    dbPrintf("Asked for a valid token, but didn't find one.\nValid tokens are: ");
    for (int32_t i = 0; i < gValidSourceCount; ++i) dbPrintf(i == 0 ? "%s" : ", %s", gValidSources[i].mName);
    const char* start = nullptr;
    int32_t length = 0;
    NextToken(at, &start, &length);
    dbPrintf("\n\tFound '%.*s' instead\n", static_cast<int>(length), start != nullptr ? start : "");
}

}  // namespace

// Only the selections return to their defaults; type, ordinal and array size keep their values.
void tShaderValue::Reset() {
    for (tShaderValueSelection& selection : mSelections) selection = tShaderValueSelection();
}

bool InstallValidShaderSources(int32_t count, const char* const* names, const int32_t* componentCounts) {
    // The old list goes first, so a refused install leaves no valid sources at all.
    ReleaseValidShaderSources();
    if (count <= 0 || names == nullptr || componentCounts == nullptr) return false;
    gValidSources = new (MAP_MISC, 0, MEM_PERM) tValidSource[count];
    if (gValidSources == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) {
        SafeStrCopy(gValidSources[i].mName, names[i], sizeof(gValidSources[i].mName));
        gValidSources[i].mComponents = componentCounts[i];
    }
    gValidSourceCount = count;
    return true;
}

void ReleaseValidShaderSources() {
    delete[] gValidSources;
    gValidSources = nullptr;
    gValidSourceCount = 0;
}

void InstallVertexShaderSources() {
    InstallValidShaderSources(VERTEXSOURCE_COUNT, VERTEX_SOURCE_NAMES, VERTEX_SOURCE_COMPONENTS);
}

int32_t FindValidShaderSource(const char** cursor) {
    for (int32_t i = 0; i < gValidSourceCount; ++i) {
        // An empty name is passed over because matching it would consume no text. The cursor moves
        // only on a match.
        if (gValidSources[i].mName[0] != '\0' && StartsWithWord(*cursor, gValidSources[i].mName, false)) {
            *cursor += strlen(gValidSources[i].mName);
            return i;
        }
    }
    return -1;
}

// Accepts bare sources or a typed aggregate. For float and ordinal 3, "float3(Position.xy,
// Colour.a)" gathers two selections from the first source and one from the second, then needs the
// ")". An array size other than 1 fails with the cursor untouched; every later exit, failed or
// not, stores the position reached.
bool ParseShaderValue(tShaderValue& value, int32_t type, int32_t ordinal, int32_t arraySize, const char** cursor) {
    cShaderParseContext context("Parsing shader value for type %d, ordinal %d, array_size %d", type, ordinal,
                                arraySize);
    value.mType = type;
    value.mOrdinal = ordinal;
    value.mArraySize = arraySize;
    dbAssert(SHADERCONSTANTTYPE_BOOL != type && "Boolean types not yet supported.");
    if (arraySize != 1) {
        LogError(0, "Arrays are not supported yet by this parser.");
        return false;
    }
    const char* p = *cursor;
    if (type != SHADERCONSTANTTYPE_FLOAT && type != SHADERCONSTANTTYPE_INT) {
        char token[64];
        ReadTokenText(&p, token, sizeof(token));
        LogError(0, "Type \"%s\" unsupported by this parser.", token);
        *cursor = p;
        return false;
    }

    p = SkipWhitespace(p);
    const bool aggregate = StartsWithWord(p, TYPE_WORDS[type], false);
    if (aggregate) {
        p += strlen(TYPE_WORDS[type]);
        const int32_t digit = ReadDigit(&p);
        // A type word without a digit counts as one component, so "float(" fits only ordinal 1.
        const int32_t stated = digit >= 0 ? digit : 1;
        if (stated != ordinal) {
            LogError(0, "Specified ordinal %d does not match requested type (%d).", stated, ordinal);
            *cursor = p;
            return false;
        }
        p = SkipWhitespace(p);
        if (*p != '(') {
            LogError(0, "Expected open parenthesis to start aggregate parse, but found \"%c\" instead.", *p);
            *cursor = p;
            return false;
        }
        ++p;
    }

    int32_t gathered = 0;
    bool ok = true;
    auto add = [&](int32_t source, int32_t sourceIndex, int32_t component) {
        if (gathered >= MAX_SHADER_VALUE_SELECTIONS) {
            LogError(0, "Too many swizzled elements passed to value parser.");
            return false;
        }
        value.mSelections[gathered].mSource = source;
        value.mSelections[gathered].mSourceIndex = sourceIndex;
        value.mSelections[gathered].mComponent = component;
        ++gathered;
        return true;
    };
    // The count is tested only between sources, so one source can overshoot: "Position" for
    // ordinal 2 gathers 3, which the check after the loop rejects.
    while (ok && gathered < ordinal) {
        p = SkipWhitespace(p);
        // The comma is optional, so sources separated only by whitespace parse too.
        if (*p == ',') p = SkipWhitespace(p + 1);
        const int32_t source = FindValidShaderSource(&p);
        if (source < 0) {
            LogValidSources(p);
            ok = false;
            break;
        }
        // "Texcoord1.xy" selects source index 1; without a digit the index stays 0.
        int32_t sourceIndex = 0;
        if (*p != '.') {
            const int32_t digit = ReadDigit(&p);
            if (digit >= 0) sourceIndex = digit;
        }
        if (*p == '.') {
            ++p;
            // The swizzle ends at the first character that is not a component letter, which is
            // left for the next step.
            for (int32_t component = SwizzleComponent(*p); component >= 0; component = SwizzleComponent(*p)) {
                ++p;  // a fifth letter is skipped with its report
                if (!add(source, sourceIndex, component)) {
                    ok = false;
                    break;
                }
            }
        } else {
            for (int32_t component = 0; ok && component < gValidSources[source].mComponents; ++component)
                ok = add(source, sourceIndex, component);
        }
    }
    if (ok && gathered != ordinal) {
        LogError(0, "Expected %d elements, but got %d.", ordinal, gathered);
        ok = false;
    }
    // Without the type word no ")" is consumed, and whatever follows the last source is left to
    // the caller.
    if (ok && aggregate) {
        p = SkipWhitespace(p);
        if (*p != ')') {
            LogError(0, "Expected close parenthesis to end aggregate parse, but found \"%c\" instead.", *p);
            ok = false;
        } else {
            ++p;
        }
    }
    *cursor = p;
    return ok;
}
