// The passes of a shader definition: the "VS" and "PS" blocks that name a vertex and a pixel shader
// definition file with defines and compiler options, and the pass body around them (skinning, alpha
// source, render context, and for a Z pass an inline vertex shader definition).
#pragma once

#include <cstdint>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/shaderlib/common/vertexshaderdefinition.h"

class cByteStreamReader;
class cByteStreamWriter;

constexpr int32_t MAX_PASS_INSTANCES = 26;

enum ShaderSkinningType : int32_t {
    SHADERSKINNING_NONE,
    SHADERSKINNING_FOURBONE,
    SHADERSKINNING_CPU,
};

// The render contexts a pass may be drawn in; the index is the low four bits of the shader id bits.
constexpr int32_t RENDER_CONTEXT_COUNT = 8;
extern const char* const gShaderRenderContextNames[RENDER_CONTEXT_COUNT];

// The define lists a "PassInstances" block gathers for the pass being parsed.
struct tShaderPassInstances {
    int32_t mCount = 0;
    cShaderDefineList mInstances[MAX_PASS_INSTANCES];
};

class cVertexShaderPass {
public:
    // After "VS": the rest of that line is skipped, then the entries up to "}".
    bool Parse(const char** cursor);
    // The file tag, compiler options tag, define count and the defines.
    uint32_t Hash(uint32_t seed) const;
    void Write(cByteStreamWriter& stream) const;  // with the first of its three further words
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const { return 12 + mDefines.GetBinarySize(); }

    uint32_t mDefinitionFile = 0;
    cShaderDefineList mDefines;
    uint32_t mCompilerOptions = 0;
    const cVertexShaderDefinition* mDefinition = nullptr;  // resolved by the builder
    uint32_t mExtra[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t mName = 0;
};

class cPixelShaderPass {
public:
    // After "PS": empties the instances, skips the rest of the line, then the entries up to "}".
    bool Parse(const char** cursor, tShaderPassInstances& instances);
    // The UV channel counts per sampler type from the resolved pixel shader definition.
    bool ComputeUVChannelAggregates();
    uint32_t Hash(uint32_t seed) const;
    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const { return 12 + mDefines.GetBinarySize(); }

    uint32_t mDefinitionFile = 0;
    cShaderDefineList mDefines;
    uint32_t mCompilerOptions = 0;
    uint32_t mExtra = 0xFFFFFFFFu;
    const cPixelShaderDefinition* mDefinition = nullptr;  // resolved by the builder
    int32_t mUVChannelCounts[SHADERSAMPLER_COUNT] = {};
    bool mUVAggregatesValid = false;
};

class cShaderPassBase {
public:
    cShaderPassBase();

    bool IsVelocityPass() const;
    // ORs in the bit of every shader id word that a define name of the pixel shader pass holds.
    void SetDefineFlags();

    cPixelShaderPass mPixelShaderPass;
    uint32_t mAlphaSourceMask = 0;
    int32_t mSkinningType = SHADERSKINNING_NONE;
    uint8_t mZPass = 0;
    uint8_t mDepthRelevant = 0;
    uint32_t mRenderContextHash;
    uint32_t mShaderIdBits = 0;
};

class cShaderPass : public cShaderPassBase {
public:
    // ComputeCrcBits over the vertex shader pass block, then the pixel shader pass block.
    uint32_t Hash(uint32_t seed) const;
    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;

    cVertexShaderPass mVertexShaderPass;
};

class cShaderZPass : public cShaderPassBase {
public:
    cShaderZPass() { mZPass = 1; }

    cVertexShaderDefinition mVertexShaderDefinition;
};

// A pass body after "Pass" or "ZPass": exactly one of pass and zPass is given.
bool ParseShaderPassBody(const char** cursor, cShaderPass* pass, cShaderZPass* zPass, tShaderPassInstances& instances);
