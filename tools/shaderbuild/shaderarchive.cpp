// The shader archive writer: each record kind in its stored layout, and the seven archives.
#include "tools/shaderbuild/shaderarchive.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/hash.h"
#include "platform/graphics/shaderprogram.h"

namespace fs = std::filesystem;

namespace shaderbuild {

// Turns the builder's in-memory shader records into their stored bytes and packs them into seven
// archives. Each record function fills its own cRecordWriter field by field and gives the bytes up
// with Take, so the order of the calls is the stored format and must change together with the
// reader. The vertex and pixel definitions both end in the block made by DescriptorBlockBytes. The
// resulting byte vectors travel as named entries to WriteShaderArchives, which adds the particle
// table and passes one list at a time to WriteShaderArchive.
void cRecordWriter::U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void cRecordWriter::U32(uint32_t value) {
    // Shifting out the low byte first fixes the stored order whatever the host's is: 0x12345678
    // becomes 78 56 34 12.
    for (int32_t i = 0; i < 4; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
}

void cRecordWriter::F32(float value) {
    uint32_t bits;
    // Copying the bits keeps the exact float pattern, so 1.0 is stored as the word 0x3F800000.
    std::memcpy(&bits, &value, sizeof(bits));
    U32(bits);
}

// The length is that of the text alone, and no padding follows. Callers add Pad themselves:
// "abcde" takes 4 + 5 bytes, then 3 zeros.
void cRecordWriter::Text(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    mBytes.insert(mBytes.end(), text.begin(), text.end());
}

// Alignment counts from the start of this record, so a block built separately keeps its padding
// only when it is appended at a multiple of 4.
void cRecordWriter::Pad() {
    while (mBytes.size() % 4 != 0) U8(0);
}

void cRecordWriter::Value(const tShaderValue& value, uint32_t registerType, uint32_t componentCount,
                          uint32_t registerCount) {
    // Words beyond the end of mWords read as 0, so the stored size depends on the type and counts
    // alone, never on how many words were given.
    auto word = [&](size_t index) { return index < value.mWords.size() ? value.mWords[index] : 0u; };
    if (registerType == graphics::SHADER_REGISTER_FLOAT || registerType == graphics::SHADER_REGISTER_INTEGER) {
        // An array takes whole four-word registers: 3 components in 1 register give 3 words, in 2
        // registers 8. The 64-bit product cannot wrap for a large register count.
        const uint64_t count = registerCount <= 1 ? componentCount : static_cast<uint64_t>(registerCount) * 4;
        for (uint64_t i = 0; i < count; ++i) U32(word(i));
    } else if (registerType == graphics::SHADER_REGISTER_BOOLEAN) {
        const uint64_t count = registerCount <= 1 ? 1 : registerCount;
        // Only the low byte of each word is kept. Five booleans take 5 bytes and then 3 of
        // padding.
        for (uint64_t i = 0; i < count; ++i) U8(static_cast<uint8_t>(word(i)));
        Pad();
    }
}

tBytes CompiledShaderDefinitionBytes(const tCompiledShaderDefinition& definition) {
    cRecordWriter w;
    w.U32(definition.mId);
    w.U32(definition.mValue);
    w.U32(static_cast<uint32_t>(definition.mPasses.size()));
    for (const tCompiledShaderPass& pass : definition.mPasses) {
        w.U32(pass.mKey);
        w.U32(pass.mCode);
        w.U32(pass.mVertexShaderDefinitionHash);
        w.U32(static_cast<uint32_t>(pass.mVertexFileNames.size()));
        for (uint32_t name : pass.mVertexFileNames) w.U32(name);
        w.U32(pass.mPixelShaderDefinitionHash);
        w.U32(static_cast<uint32_t>(pass.mPixelFileNames.size()));
        for (uint32_t name : pass.mPixelFileNames) w.U32(name);
    }
    // The name comes after the passes, and its padding brings the runtime pass count back to a
    // multiple of 4.
    w.Text(definition.mName);
    w.Pad();
    w.U32(static_cast<uint32_t>(definition.mRuntimePasses.size()));
    for (const tRuntimePass& pass : definition.mRuntimePasses) {
        w.Text(pass.mName);
        w.Pad();
        w.U32(static_cast<uint32_t>(pass.mValues.size()));
        for (uint32_t value : pass.mValues) w.U32(value);
    }
    return w.Take();
}

tBytes DescriptorBlockBytes(const tDescriptorBlock& block) {
    cRecordWriter w;
    w.U32(block.mProgramHash);
    w.U32(static_cast<uint32_t>(block.mDescriptors.size()));
    for (const tConstantDescriptor& descriptor : block.mDescriptors) {
        w.Text(descriptor.mName);
        w.Pad();
        w.U32(descriptor.mNameHash);
        w.U32(descriptor.mFirstRegister);
        w.U32(descriptor.mRegisterType);
        w.U32(descriptor.mComponentCount);
        w.U32(descriptor.mRegisterCount);
        // The two flag bytes share one word, so Pad adds two zeros after them.
        w.U8(descriptor.mUsed);
        w.U8(descriptor.mTweakable ? 1 : 0);
        w.Pad();
        // The flag byte above is what tells a reader that a parameter follows; nothing is stored
        // in its place when it is 0.
        if (descriptor.mTweakable) {
            const tTweakableParameter& tweakable = descriptor.mTweakableParameter;
            w.U32(tweakable.mKind);
            // The three values carry no size of their own: they are encoded by the descriptor's
            // type and counts, which therefore have to come first.
            for (const tShaderValue* value : {&tweakable.mDefault, &tweakable.mMinimum, &tweakable.mMaximum}) {
                w.Value(*value, descriptor.mRegisterType, descriptor.mComponentCount, descriptor.mRegisterCount);
            }
            w.Text(tweakable.mName);
            w.Pad();
        }
    }
    w.U32(block.mTrailingValue);
    return w.Take();
}

tBytes CompiledVertexShaderDefinitionBytes(const tCompiledVertexShaderDefinition& definition) {
    cRecordWriter w;
    // The count includes the end marker. With 4 bytes of count and 8 for each element, the
    // descriptor block starts at a multiple of 4 and its own padding stays valid.
    w.U32(static_cast<uint32_t>(definition.mElements.size()));
    for (const tVertexElement& element : definition.mElements) {
        w.U16(element.mStream);
        w.U16(element.mOffset);
        w.U8(element.mType);
        w.U8(element.mMethod);
        w.U8(element.mUsage);
        w.U8(element.mUsageIndex);
    }
    w.Bytes(DescriptorBlockBytes(definition.mDescriptorBlock));
    return w.Take();
}

tBytes CompiledPixelShaderDefinitionBytes(const tCompiledPixelShaderDefinition& definition) {
    return DescriptorBlockBytes(definition.mDescriptorBlock);
}

tBytes BoundConstantSetBytes(const tBoundConstantSet& set) {
    cRecordWriter w;
    w.Text(set.mName);
    w.Pad();
    // These three words are a fixed part of the layout, so no count precedes them.
    for (uint32_t value : set.mValues) w.U32(value);
    w.U32(static_cast<uint32_t>(set.mPairs.size()));
    for (const tBoundConstantPair& pair : set.mPairs) {
        w.U32(pair.mStage);
        w.U32(pair.mRegisterType);
        w.U32(pair.mComponentCount);
        w.U32(pair.mRegisterCount);
        w.U32(pair.mSkippedWord);
        w.U32(pair.mNameHash);
        w.Value(pair.mValue, pair.mRegisterType, pair.mComponentCount, pair.mRegisterCount);
    }
    return w.Take();
}

tBytes ShaderStringListBytes(const std::vector<std::string>& strings) {
    cRecordWriter w;
    w.U32(static_cast<uint32_t>(strings.size()));
    for (const std::string& text : strings) {
        w.Text(text);
        // The terminator is not in the stored length. "abc" takes 4 + 3 + 1 = 8 bytes; "abcd"
        // takes 4 + 4 + 1 and 3 of padding, 12.
        w.U8(0);
        w.Pad();
    }
    return w.Take();
}

tBytes ParticleShaderTableBytes(const std::vector<tParticleShaderPassRecord>& records) {
    cRecordWriter w;
    // An empty table still yields these 4 bytes, so it passes the check for empty entries in
    // WriteShaderArchive.
    w.U32(static_cast<uint32_t>(records.size()));
    for (const tParticleShaderPassRecord& record : records) {
        w.U32(record.mVertexShaderDefinitionHash);
        w.U32(record.mPixelShaderDefinitionHash);
        w.U32(record.mFeatureFlags);
    }
    return w.Take();
}

tBytes ShaderProgramBytes(uint32_t stage, const std::string& text) {
    cRecordWriter w;
    w.U32(graphics::SHADER_PROGRAM_MAGIC);
    w.U32(stage);
    // This is the same hash over the same text that AddProgram uses for the entry's name, so name
    // and header agree.
    w.U32(HashDataCrc(text.data(), text.size()));
    w.U32(static_cast<uint32_t>(text.size()));
    w.Bytes(tBytes(text.begin(), text.end()));
    return w.Take();
}

std::string HashEntryName(uint32_t hash) {
    char name[16];
    // Leading zeros keep the names at eight lower-case digits: 0x2A becomes "0000002a".
    std::snprintf(name, sizeof(name), "%08x", hash);
    return name;
}

// The order has to match the kinds table in WriteShaderArchives, which pairs the two by index.
const char* const gShaderArchiveNames[7] = {
    "data/shaders/gravemarch-sd.big", "data/shaders/gravemarch-vd.big", "data/shaders/gravemarch-pd.big",
    "data/shaders/gravemarch-vs.big", "data/shaders/gravemarch-ps.big", "data/shaders/gravemarch-sc.big",
    "data/shaders/gravemarch-ss.big",
};

bool WriteShaderArchive(const std::string& path, const std::vector<tArchiveEntry>& entries) {
    if (entries.empty()) {
        std::fprintf(stderr, "shaderbuild: %s would hold no entries\n", path.c_str());
        return false;
    }
    // The pointers borrow the entries' own strings, which stay unchanged until the function
    // returns.
    std::vector<const char*> names;
    for (const tArchiveEntry& entry : entries) {
        // All entries are checked before construction begins, so a refused list creates no
        // archive.
        if (entry.mBytes.empty()) {
            std::fprintf(stderr, "shaderbuild: entry %s of %s is empty\n", entry.mName.c_str(), path.c_str());
            return false;
        }
        names.push_back(entry.mName.c_str());
    }
    tBigFileConstruction* construction =
        BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(entries.size()), names.data());
    if (construction == nullptr) {
        std::fprintf(stderr, "shaderbuild: cannot create %s\n", path.c_str());
        return false;
    }
    bool ok = true;
    for (const tArchiveEntry& entry : entries) {
        // After one failed entry the rest are skipped, since ok is tested first.
        ok = ok && AddDataToBigFile(construction, entry.mName.c_str(), static_cast<int32_t>(entry.mBytes.size()),
                                    entry.mBytes.data(), 16, 0);
    }
    // The call stands before "&& ok" so that the construction is ended even when adding an entry
    // failed.
    ok = EndBigFileConstruction(construction, nullptr) && ok;
    if (!ok) std::fprintf(stderr, "shaderbuild: writing %s failed\n", path.c_str());
    return ok;
}

bool WriteShaderArchives(const std::string& gameFolder, const tShaderArchiveSet& archives) {
    std::error_code error;
    fs::create_directories(fs::path(gameFolder) / "data/shaders", error);
    // The set is const, so the table entry is appended to a copy of the pixel programs.
    std::vector<tArchiveEntry> pixelShaders = archives.mPixelShaders;
    pixelShaders.push_back({PARTICLE_SHADER_TABLE_NAME, ParticleShaderTableBytes(archives.mParticleShaderTable)});
    const std::vector<tArchiveEntry>* const kinds[7] = {
        &archives.mDefinitions, &archives.mVertexDefinitions, &archives.mPixelDefinitions, &archives.mVertexShaders,
        &pixelShaders,          &archives.mBoundConstantSets, &archives.mStringList,
    };
    for (int32_t i = 0; i < 7; ++i) {
        // Archives written before a failure stay in the folder.
        if (!WriteShaderArchive((fs::path(gameFolder) / gShaderArchiveNames[i]).string(), *kinds[i])) return false;
    }
    return true;
}

}  // namespace shaderbuild
