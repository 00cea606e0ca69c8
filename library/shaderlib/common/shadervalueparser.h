// The shader value parser: a value written as selections of components of named sources ("Position.xyz",
// "float4(Position.xyz, Colour.w)"), read against the list of valid sources installed before parsing.
#pragma once

#include <cstdint>

enum ShaderConstantType : int32_t {
    SHADERCONSTANTTYPE_FLOAT = 0,
    SHADERCONSTANTTYPE_INT = 1,
    SHADERCONSTANTTYPE_BOOL = 2,
    SHADERCONSTANTTYPE_NONE = 3,
};

constexpr int32_t MAX_SHADER_VALUE_SELECTIONS = 4;

// One component of one source; -1 in every field when unused.
struct tShaderValueSelection {
    int32_t mSource = -1;
    int32_t mSourceIndex = -1;
    int32_t mComponent = -1;
};

struct tShaderValue {
    int32_t mType = SHADERCONSTANTTYPE_NONE;
    int32_t mOrdinal = 0;
    int32_t mArraySize = 0;
    tShaderValueSelection mSelections[MAX_SHADER_VALUE_SELECTIONS];

    void Reset();  // every selection field back to -1
};

// The vertex sources a mesh supplies, in the order of the valid-source list they install.
enum ShaderVertexSource : int32_t {
    VERTEXSOURCE_POSITION,
    VERTEXSOURCE_NORMAL,
    VERTEXSOURCE_COLOUR,
    VERTEXSOURCE_TEXCOORD,
    VERTEXSOURCE_TS_TANGENT,
    VERTEXSOURCE_TS_NORMAL,
    VERTEXSOURCE_TS_BINORMALSIGN,
    VERTEXSOURCE_TS_BINORMAL,
    VERTEXSOURCE_BLENDWEIGHT,
    VERTEXSOURCE_BLENDINDICES,
    VERTEXSOURCE_INDEX,
    VERTEXSOURCE_COUNT,
};

// Replaces the installed list with copies of the names (at most 63 characters each).
bool InstallValidShaderSources(int32_t count, const char* const* names, const int32_t* componentCounts);
void ReleaseValidShaderSources();
// Installs the eleven vertex sources.
void InstallVertexShaderSources();
// The first installed name that begins the text (ignoring case), the cursor moving past it; -1 without.
int32_t FindValidShaderSource(const char** cursor);

// Reads a value of the type with ordinal components into the record; true on success.
bool ParseShaderValue(tShaderValue& value, int32_t type, int32_t ordinal, int32_t arraySize, const char** cursor);
