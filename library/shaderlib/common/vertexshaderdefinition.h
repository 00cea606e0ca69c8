// Vertex and pixel shader definitions: the source file of a shader program, the constants it reads
// (with editor hints for tweakable ones), the samplers of a pixel shader, the vertex streams of a
// vertex shader and the defines they add, with a small preprocessor over those defines.
#pragma once

#include <cstdint>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/shaderlib/common/shadervalueparser.h"
#include "library/shaderlib/common/vertexstreamdefinition.h"

class cByteStreamReader;
class cByteStreamWriter;

enum ShaderSamplerType : int32_t {
    SHADERSAMPLER_COLOUR,
    SHADERSAMPLER_NORMAL,
    SHADERSAMPLER_SPECULAR,
    SHADERSAMPLER_REFLECTIONMASK,
    SHADERSAMPLER_SSS,
    SHADERSAMPLER_ENVIRONMENT,
    SHADERSAMPLER_SELFILLUM,
    SHADERSAMPLER_SELFILLUMMASK,
    SHADERSAMPLER_LIGHT,
    SHADERSAMPLER_REFLECTION,
    SHADERSAMPLER_SHADOW,
    SHADERSAMPLER_PARALLAX,
    SHADERSAMPLER_JUMBOTRON,
    SHADERSAMPLER_SCREENTRON,
    SHADERSAMPLER_NGLOWERDELTA,
    SHADERSAMPLER_NGLOWERABSDOT,
    SHADERSAMPLER_ENVLIGHT,
    SHADERSAMPLER_PS2HUESATURATION,
    SHADERSAMPLER_PS2LUMINANCE,
    SHADERSAMPLER_DYNAMICSSS,
    SHADERSAMPLER_MIRRORMASK,
    SHADERSAMPLER_MIRROR,
    SHADERSAMPLER_DEPTH,
    SHADERSAMPLER_DISPLACEMENT,
    SHADERSAMPLER_ATTENUATEDSHADOW,
    SHADERSAMPLER_COUNT,  // none
};

enum ShaderTweakableUIType : int32_t {
    SHADERUI_DEFAULT,
    SHADERUI_COLOURALPHA,
    SHADERUI_COLOUR,
    SHADERUI_LIGHT,
    SHADERUI_NORMALIZEDDIRECTION,
    SHADERUI_HDRCOLOURALPHA,
    SHADERUI_HDRCOLOUR,
    SHADERUI_NONE,
};

constexpr int32_t MAX_VERTEX_SHADER_CONSTANTS = 32;
constexpr int32_t MAX_PIXEL_SHADER_CONSTANTS = 80;
constexpr int32_t MAX_TEXTURE_SAMPLERS = 16;
constexpr int32_t MAX_SHADER_VERTEX_STREAMS = 4;

struct cShaderConstantTweakableParameters {
    int32_t mUIType = SHADERUI_NONE;
    // Up to four 32-bit values each: float bits for a float constant, integers for an int, 1 or 0 for
    // a bool.
    uint32_t mMinimum[4] = {};
    uint32_t mDefault[4] = {};
    uint32_t mMaximum[4] = {};
    char mUIName[32] = {};

    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;
};

struct tShaderConstantDefinition {
    int32_t mType = SHADERCONSTANTTYPE_NONE;
    int32_t mOrdinal = 0;
    int32_t mArraySize = 0;
    uint32_t mName = 0;
    // The constant owns its tweakable block; a copy has its own.
    bool mHasTweakables = false;
    cShaderConstantTweakableParameters mTweakables;
    uint8_t mShared = 0;
    uint8_t mTweakable = 0;
    uint8_t mFunctional = 0;
    int32_t mFirstRegister = -1;

    void Clear() { *this = tShaderConstantDefinition(); }
    void SetName(const char* text) { mName = ShaderLibAddString(text); }
    const char* GetName() const { return ShaderLibGetString(mName); }
    // Chains over the name tag, type, ordinal and array size.
    uint32_t Hash(uint32_t seed) const;

    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;
};

struct tTextureSamplerDefinition {
    int32_t mType = SHADERSAMPLER_COUNT;
    int32_t mTypeIndex = -1;
    int32_t mMinFilter = 3;
    int32_t mMagFilter = 3;
    int32_t mMipFilter = 3;
    int32_t mAddress[3] = {7, 7, 7};
    int32_t mUVChannelType = SHADERSAMPLER_COUNT;
    int32_t mUVChannelIndex = 0;
    int32_t mDimension = 4;
    int32_t mCompressibility = 0;  // 0 NONE, 1 LUVW, 2 none
    int32_t mSlot = -1;
    char mName[64] = {};
    uint8_t mDynamic = 0;

    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;
};

// The constants of a definition, with the capacity of its kind; the array is made at the first
// constant block.
class cShaderConstantArray {
public:
    explicit cShaderConstantArray(int32_t capacity) : mCapacity(capacity) {}
    ~cShaderConstantArray();
    cShaderConstantArray(const cShaderConstantArray& other);
    cShaderConstantArray& operator=(const cShaderConstantArray& other);

    bool Create();  // the array, once; false when it cannot be made
    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    const tShaderConstantDefinition& Get(int32_t index) const { return mConstants[index]; }
    tShaderConstantDefinition& Get(int32_t index) { return mConstants[index]; }
    tShaderConstantDefinition* Add();  // a cleared constant; null when full
    void Clear() { mCount = 0; }

    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;
    uint32_t Hash(uint32_t crc) const;  // the count, then each constant's tag, type, ordinal, array size

private:
    int32_t mCapacity;
    int32_t mCount = 0;
    tShaderConstantDefinition* mConstants = nullptr;
};

class cVertexShaderDefinition {
public:
    cVertexShaderDefinition() = default;
    ~cVertexShaderDefinition();
    cVertexShaderDefinition(const cVertexShaderDefinition& other);
    cVertexShaderDefinition& operator=(const cVertexShaderDefinition& other);

    // Loads the file through the file system's text loader, keeps the path and parses it.
    bool Load(const char* path, const cShaderDefineList& inherited);
    bool ParseText(const char* text, const cShaderDefineList& inherited);
    // The inline definition of a Z pass's "VS" block: only SourceFile and Variables.
    bool ParseZPass(const char** cursor);
    // A copy of the source file text and constants of another definition, without its legacy
    // binding; of its streams the first slot, or the first two with reduce.
    void CopyReduced(const cVertexShaderDefinition& source, bool reduce);

    const cShaderDefineList& GetDefines() const { return mDefines; }
    const char* GetSourceFile() const { return mSourceFile; }
    const cShaderConstantArray& GetConstants() const { return mConstants; }
    bool IsInstanced() const { return mInstanced != 0; }
    const cVertexStreamDefinition* GetStream(int32_t slot) const {
        return (slot >= 0 && slot < MAX_SHADER_VERTEX_STREAMS) ? mStreams[slot] : nullptr;
    }
    int32_t GetNumStreams() const { return mNumStreams; }
    uint32_t GetLegacyBindingHash() const { return mLegacyBindingHash; }
    int32_t GetSourceMaximum(int32_t source) const { return mSourceMaxima[source]; }
    // How many elements of the stream take the source; a slot above 3 asserts and gives 0.
    int32_t GetStreamUseCount(int32_t source, int32_t slot) const;
    int32_t GetElementTotal() const;
    uint32_t ComputeHash() const;

    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;

private:
    friend class cShaderDefinitionParser;
    void FreeStreams();
    bool HandleKeyword(int32_t keyword, const char** cursor, const cShaderDefineList& inherited);
    bool ParseStreams(const char** cursor);

    cShaderDefineList mDefines;
    char mSourceFile[128] = {};
    cShaderConstantArray mConstants{MAX_VERTEX_SHADER_CONSTANTS};
    uint8_t mInstanced = 0;
    cVertexStreamDefinition* mStreams[MAX_SHADER_VERTEX_STREAMS] = {};
    int32_t mNumStreams = 0;
    uint32_t mLegacyBindingHash = 0;
    char mPath[512] = {};
    int32_t mSourceMaxima[VERTEXSOURCE_COUNT] = {};
};

class cPixelShaderDefinition {
public:
    bool Load(const char* path, const cShaderDefineList& inherited);
    bool ParseText(const char* text, const cShaderDefineList& inherited);
    // Gives sampler s a second copy for the LUVW form of its texture; the LUVW digit, or -1 when the
    // samplers, the constants or the define list have no room or the digit would need two places.
    int32_t AddLUVWVariant(int32_t samplerIndex);

    const cShaderDefineList& GetDefines() const { return mDefines; }
    uint32_t GetSourceFile() const { return mSourceFile; }
    const cShaderConstantArray& GetConstants() const { return mConstants; }
    int32_t GetNumSamplers() const { return mNumSamplers; }
    const tTextureSamplerDefinition& GetSampler(int32_t index) const { return mSamplers[index]; }
    const char* GetLegacyBinding() const { return mLegacyBinding; }
    uint32_t GetLegacyBindingHash() const { return mLegacyBindingHash; }
    uint32_t ComputeHash() const;

    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;

private:
    friend class cShaderDefinitionParser;

    cShaderDefineList mDefines;
    uint32_t mSourceFile = 0;
    cShaderConstantArray mConstants{MAX_PIXEL_SHADER_CONSTANTS};
    int32_t mNumSamplers = 0;
    tTextureSamplerDefinition mSamplers[MAX_TEXTURE_SAMPLERS];
    char mLegacyBinding[128] = {};
    uint32_t mLegacyBindingHash = 0;
    uint32_t mExtra = 0xFFFFFFFFu;
    uint32_t mName = 0;
};

// ComputeCrcBits from the seed over a value's bytes: four per component of a float or int value
// (sixteen per element of an array, the elements' words given in order), one per bool value or
// element (given as words of 0 or 1). Any other type gives the seed.
uint32_t ComputeShaderValueHash(const uint32_t* words, int32_t type, int32_t ordinal, int32_t arraySize, uint32_t seed);

constexpr int32_t MAX_TWEAKABLE_PARAMETERS = MAX_VERTEX_SHADER_CONSTANTS + MAX_PIXEL_SHADER_CONSTANTS;

enum : int32_t {
    SHADERSTAGE_VERTEX = 1,
    SHADERSTAGE_PIXEL = 2,
};

struct tShaderTweakableParameter {
    uint32_t mName = 0;
    uint32_t mValue[4] = {};  // the tweakable default
    int32_t mStage = 0;
    int32_t mType = SHADERCONSTANTTYPE_NONE;
    int32_t mOrdinal = 0;
    int32_t mArraySize = 0;
    int32_t mFirstRegister = -1;
};

// The tweakable constants of a shader's stages with their values, for an editor to change.
class cShaderTweakableParameterList {
public:
    void SetName(const char* name);  // cut to 63 characters
    const char* GetName() const { return mName; }
    // An entry for every constant with a tweakable block; the stage's word takes stageValue. False,
    // with the entries that fit, when the list is full.
    bool AddStage(const cShaderConstantArray& constants, int32_t stage, uint32_t stageValue);
    // A block beginning with "Defaults": lines of a name, "=" and a value into the entry of that name
    // (lines naming no entry are passed over), up to "}".
    bool ReadDefaults(const char** cursor);

    int32_t GetCount() const { return mCount; }
    const tShaderTweakableParameter& Get(int32_t index) const { return mEntries[index]; }
    uint32_t GetWord(int32_t index) const { return mWords[index]; }

private:
    char mName[64] = {};
    int32_t mCount = 0;
    tShaderTweakableParameter mEntries[MAX_TWEAKABLE_PARAMETERS];
    uint32_t mWords[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// The LUVW digit of a define list: the digit after the first name beginning "ENABLE_LUVW_", or -1.
int32_t GetLUVWChannel(const cShaderDefineList& defines);
