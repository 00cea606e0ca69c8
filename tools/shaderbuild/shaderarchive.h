// The shader archive writer: the stored layouts of the compiled shader records (definitions with their
// passes, vertex and pixel definitions with their constant descriptors, bound constant sets, the shader
// string list, the particle shader pass table and the GLSL program entries), written little-endian
// field by field, and the seven archives written with the game's own archive writer. The shader builder
// writes the sample archives with it; the loader's tests build their valid and broken fixtures with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/shaderprogram.h"

namespace shaderbuild {

using tBytes = std::vector<uint8_t>;

// Register types (graphics::SHADER_REGISTER_*) and stages (graphics::SHADER_PROGRAM_STAGE_*) are the
// platform header's, which the archive reader shares.

// A value in the stored encoding for register type t, component count n and register count r: t 0 or 1
// with r of 1 or less takes n words, with r of 2 or more r x 4 words; t 2 takes one byte (r of 1 or
// less) or r bytes, then pads. mWords holds the words (or one byte value per word for booleans); missing
// ones are written as 0, extra ones are left out. Any other t writes nothing.
struct tShaderValue {
    std::vector<uint32_t> mWords;
};

struct tTweakableParameter {
    uint32_t mKind = 0;
    tShaderValue mDefault;
    tShaderValue mMinimum;
    tShaderValue mMaximum;
    std::string mName;
};

struct tConstantDescriptor {
    std::string mName;
    uint32_t mNameHash = 0;  // identifies the constant; the builder gives the hash of the name
    uint32_t mFirstRegister = 0;
    uint32_t mRegisterType = graphics::SHADER_REGISTER_FLOAT;
    uint32_t mComponentCount = 4;
    uint32_t mRegisterCount = 1;
    uint8_t mUsed = 1;
    bool mTweakable = false;
    tTweakableParameter mTweakableParameter;  // written only when mTweakable
};

struct tDescriptorBlock {
    uint32_t mProgramHash = 0;
    std::vector<tConstantDescriptor> mDescriptors;
    uint32_t mTrailingValue = 0;
};

// A vertex element in the device's 8-byte form; a declaration ends with END_VERTEX_ELEMENT.
using tVertexElement = graphics::tVertexElement;
constexpr tVertexElement END_VERTEX_ELEMENT = graphics::D3DDECL_END;

struct tCompiledVertexShaderDefinition {
    std::vector<tVertexElement> mElements;  // the end marker included, as stored
    tDescriptorBlock mDescriptorBlock;
};

struct tCompiledPixelShaderDefinition {
    tDescriptorBlock mDescriptorBlock;
};

struct tCompiledShaderPass {
    uint32_t mKey = 0;
    uint32_t mCode = 0;  // the shader context the pass serves
    uint32_t mVertexShaderDefinitionHash = 0xFFFFFFFFu;
    std::vector<uint32_t> mVertexFileNames;  // stored as a count and words the game skips
    uint32_t mPixelShaderDefinitionHash = 0xFFFFFFFFu;
    std::vector<uint32_t> mPixelFileNames;
};

struct tRuntimePass {
    std::string mName;
    std::vector<uint32_t> mValues;
};

struct tCompiledShaderDefinition {
    uint32_t mId = 0;
    uint32_t mValue = 0;
    std::vector<tCompiledShaderPass> mPasses;
    std::string mName;
    std::vector<tRuntimePass> mRuntimePasses;
};

struct tBoundConstantPair {
    uint32_t mStage = graphics::SHADER_PROGRAM_STAGE_PIXEL;
    uint32_t mRegisterType = graphics::SHADER_REGISTER_FLOAT;
    uint32_t mComponentCount = 4;
    uint32_t mRegisterCount = 1;
    uint32_t mSkippedWord = 0;
    uint32_t mNameHash = 0;
    tShaderValue mValue;
};

struct tBoundConstantSet {
    std::string mName;
    uint32_t mValues[3] = {};
    std::vector<tBoundConstantPair> mPairs;
};

struct tParticleShaderPassRecord {
    uint32_t mVertexShaderDefinitionHash = 0;
    uint32_t mPixelShaderDefinitionHash = 0;
    uint32_t mFeatureFlags = 0;
};

// A little-endian record in the making; strings are a 32-bit length and the text (no terminator).
class cRecordWriter {
public:
    void U8(uint8_t value) { mBytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void F32(float value);
    void Text(const std::string& text);
    void Bytes(const tBytes& bytes) { mBytes.insert(mBytes.end(), bytes.begin(), bytes.end()); }
    void Pad();  // zeros up to the next multiple of 4
    // The value in its encoding for (t, n, r).
    void Value(const tShaderValue& value, uint32_t registerType, uint32_t componentCount, uint32_t registerCount);
    size_t Size() const { return mBytes.size(); }
    tBytes Take() { return std::move(mBytes); }

private:
    tBytes mBytes;
};

// The entry data of each record kind.
tBytes CompiledShaderDefinitionBytes(const tCompiledShaderDefinition& definition);
tBytes CompiledVertexShaderDefinitionBytes(const tCompiledVertexShaderDefinition& definition);
tBytes CompiledPixelShaderDefinitionBytes(const tCompiledPixelShaderDefinition& definition);
tBytes DescriptorBlockBytes(const tDescriptorBlock& block);
tBytes BoundConstantSetBytes(const tBoundConstantSet& set);
// The count, then each text with its terminator, padded: (length rounded down to 4) + 4 bytes a text.
tBytes ShaderStringListBytes(const std::vector<std::string>& strings);
tBytes ParticleShaderTableBytes(const std::vector<tParticleShaderPassRecord>& records);
// A program entry: the platform's program header (stage 1 vertex, 2 pixel; the program hash is
// HashDataCrc of the text) and the GLSL text.
tBytes ShaderProgramBytes(uint32_t stage, const std::string& text);

// Entries of the first six archives are named by the hexadecimal text of their hash.
std::string HashEntryName(uint32_t hash);

constexpr const char* PARTICLE_SHADER_TABLE_NAME = "particle_shader_table.bin";

struct tArchiveEntry {
    std::string mName;
    tBytes mBytes;
};

// The seven archives' entries. WriteShaderArchives puts the particle shader table (an empty one when
// none is given) last in "ps", so only the pixel programs go into mPixelShaders.
struct tShaderArchiveSet {
    std::vector<tArchiveEntry> mStringList;
    std::vector<tArchiveEntry> mDefinitions;
    std::vector<tArchiveEntry> mVertexDefinitions;
    std::vector<tArchiveEntry> mPixelDefinitions;
    std::vector<tArchiveEntry> mVertexShaders;
    std::vector<tArchiveEntry> mPixelShaders;
    std::vector<tArchiveEntry> mBoundConstantSets;
    std::vector<tParticleShaderPassRecord> mParticleShaderTable;
};

// The archive names under the game folder, in the game's naming order (sd, vd, pd, vs, ps, sc, ss).
extern const char* const gShaderArchiveNames[7];

// One archive from its entries, each on a 16-byte boundary. An archive holds at least one entry and no
// empty one (the archive writer's own rule): false, reported, otherwise.
bool WriteShaderArchive(const std::string& path, const std::vector<tArchiveEntry>& entries);
// The seven archives under the folder (their "data/shaders/" folder made); false on the first failure.
bool WriteShaderArchives(const std::string& gameFolder, const tShaderArchiveSet& archives);

}  // namespace shaderbuild
