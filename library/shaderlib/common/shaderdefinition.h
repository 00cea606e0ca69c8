// A shader definition: for each platform the passes of a shader grouped into techniques, its Z
// passes, the shader id the archives name it by, and the aggregate counts the builder derives.
// Parsed from "ZQT_SHADER" texts and kept in a binary form by the shader builder.
#pragma once

#include <cstdint>

#include "library/shaderlib/common/pixelshaderpass.h"

class cByteStreamReader;
class cByteStreamWriter;

enum ShaderPlatform : int32_t {
    SHADERPLATFORM_XBOX360,
    SHADERPLATFORM_PC,
    SHADERPLATFORM_PS3,
    SHADERPLATFORM_COUNT,
};

constexpr int32_t MAX_SHADER_PASSES = 120;
constexpr int32_t MAX_SHADER_ZPASSES = 8;
constexpr int32_t MAX_SHADER_TECHNIQUES = 8;
constexpr int32_t MAX_TECHNIQUE_PASSES = 64;
constexpr int32_t SHADER_NAME_LENGTH = 48;

struct tShaderTechnique {
    tShaderTechnique();
    void Clear();

    char mName[64];
    int32_t mPassIndices[MAX_TECHNIQUE_PASSES];
    int32_t mPassCount;
};

struct tShaderPlatformPasses {
    int32_t mLoaded = 0;  // 1 when read from a binary stream
    cShaderPass mPasses[MAX_SHADER_PASSES];
    cShaderZPass mZPasses[MAX_SHADER_ZPASSES];
    int32_t mPassCount = 0;
    int32_t mSecondCount = 0;
    int32_t mThirdCount = 0;
    int32_t mZPassCount = 0;
};

class cShaderDefinition {
public:
    cShaderDefinition();
    ~cShaderDefinition();
    cShaderDefinition(const cShaderDefinition& other);
    cShaderDefinition& operator=(const cShaderDefinition& other);

    void SetName(const char* name);
    const char* GetName() const { return mName; }

    // Loads the file through the file system's text loader, parses it and frees the text.
    bool ParseFile(const char* path);
    // The first line is never read; then "ZQT_SHADER" bodies.
    bool ParseText(const char* text);
    // With exactly two arguments, a body from the cursor given as the second.
    bool ParseBody(int32_t argumentCount, const char*** arguments);

    uint32_t ComputeShaderId(int32_t platform, bool recompute);
    bool ComputeAggregates();
    // The interpolator slot of a sampler type's first UV channel; -1 for a type without one.
    int32_t GetUVChannelSlot(int32_t samplerType, int32_t base) const;

    const tShaderPlatformPasses* GetPlatformPasses(int32_t platform) const;
    const cShaderPass* GetPass(int32_t platform, int32_t index) const;
    cShaderPass* GetPass(int32_t platform, int32_t index);
    const cShaderZPass* GetZPass(int32_t platform, int32_t index) const;
    int32_t GetNumPasses(int32_t platform) const;  // pass count and second count
    int32_t GetNumZPasses(int32_t platform) const;
    int32_t GetNumTechniques() const { return mTechniqueCount; }
    const tShaderTechnique& GetTechnique(int32_t index) const { return mTechniques[index]; }
    uint32_t GetLegacyBindingHash() const { return mLegacyBindingHash; }
    const char* GetLegacyTag() const { return mLegacyTag; }
    bool AreAggregatesValid() const { return mAggregatesValid; }
    int32_t GetUVChannelCount(int32_t samplerType) const { return mUVChannelCounts[samplerType]; }
    int32_t GetUVChannelTotal() const { return mUVChannelTotal; }
    int32_t GetVertexSourceMaximum(int32_t source) const { return mVertexSourceMaxima[source]; }
    bool IsSamplerUsed(int32_t samplerType, int32_t count) const { return mSamplerUsed[samplerType][count] != 0; }

    void Write(cByteStreamWriter& stream) const;
    // Counts are checked against the capacities before anything is stored.
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;

private:
    bool ParseShaderBody(const char** cursor);
    bool ParsePlatformBlock(const char** cursor, int32_t platform);
    bool AppendToTechnique(int32_t passIndex);
    bool ExpandInstances(tShaderPlatformPasses& passes, tShaderPassInstances& instances);
    void FreePlatforms();

    char mName[SHADER_NAME_LENGTH];
    char mLegacyTag[SHADER_NAME_LENGTH];
    tShaderPlatformPasses* mPlatformPasses[SHADERPLATFORM_COUNT] = {};
    uint32_t mShaderIds[SHADERPLATFORM_COUNT];
    tShaderTechnique mTechniques[MAX_SHADER_TECHNIQUES];
    int32_t mTechniqueCount = 0;
    uint32_t mLegacyBindingHash = 0xFFFFFFFFu;
    bool mAggregatesValid = false;
    int32_t mUVChannelCounts[SHADERSAMPLER_COUNT] = {};
    int32_t mUVChannelTotal = 0;
    int32_t mVertexSourceMaxima[VERTEXSOURCE_COUNT] = {};
    uint8_t mSamplerUsed[SHADERSAMPLER_COUNT][4] = {};
};

// The shader builder's records by key: found by key, by name (with or without case) and by legacy
// tag, each answering the record's index or -1.
class cShaderDefinitionTable {
public:
    explicit cShaderDefinitionTable(int32_t capacity);
    ~cShaderDefinitionTable();
    cShaderDefinitionTable(const cShaderDefinitionTable&) = delete;
    cShaderDefinitionTable& operator=(const cShaderDefinitionTable&) = delete;

    // A new, empty record stored with the key; -1 when the table is full.
    int32_t Insert(uint32_t key);
    int32_t GetCount() const { return mCount; }
    cShaderDefinition* Get(int32_t index) {
        return (index >= 0 && index < mCount) ? mEntries[index].mDefinition : nullptr;
    }
    int32_t FindByKey(uint32_t key) const;
    int32_t FindByName(const char* name, bool matchCase) const;
    int32_t FindByLegacyTag(const char* tag) const;
    // For each record whose selection flag is set, "0x%08X : %s\r\n" with its shader id for the
    // platform (computed when needed; -1 is left out) and its name. False once the buffer is full.
    bool ListShaderIds(char* buffer, int32_t size, const uint8_t* selected, int32_t platform);

private:
    struct tEntry {
        uint32_t mKey;
        cShaderDefinition* mDefinition;
    };
    tEntry* mEntries = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

constexpr int32_t MAX_STATIC_SHADERS = 1024;

// The names of the shaders a build always makes, one per line of a text file.
class cStaticShaderList {
public:
    bool Load(const char* path);
    bool Parse(const char* text);
    int32_t GetCount() const { return mCount; }
    const char* GetName(int32_t index) const { return (index >= 0 && index < mCount) ? mNames[index] : nullptr; }

private:
    char mNames[MAX_STATIC_SHADERS][SHADER_NAME_LENGTH] = {};
    int32_t mCount = 0;
};
