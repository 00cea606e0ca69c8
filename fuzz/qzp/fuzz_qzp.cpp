// Fuzz target of the particle effect reader: the first byte chooses whether the rest is a particle file
// (an archive whose type-13 scene records name effect records) or one effect record as a model's
// type-13 entry holds it, loaded into a fresh definition and again over one already loaded. Whatever
// loads must hold only what the reader checked.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "library/renderlib/common/particleeffectfile.h"
#include "library/systemlib/common/bigfile.h"

namespace {

using fuzzsupport::Check;

void CheckDefinition(const cParticleEffect& definition) {
    Check(std::memchr(definition.mName, 0, cParticleEffect::NAME_LENGTH) != nullptr);
    Check(definition.mNumEmitters >= 0 && (definition.mNumEmitters == 0) == (definition.mEmitters == nullptr));
    int32_t burstLength = 0;
    for (int32_t i = 0; i < definition.mNumEmitters; ++i) {
        const cParticleEmitter& emitter = definition.mEmitters[i];
        Check(emitter.mOwner == &definition);
        Check(emitter.mShapeType <= particlefile::SHAPE_RING && emitter.mBlendMode <= 3);
        Check(std::memchr(emitter.mTextureName, 0, particlefile::TEXTURE_NAME_BYTES) != nullptr);
        Check(emitter.mParameters == nullptr && emitter.mTexture == -1);
        Check(emitter.mEmissionEnd <= definition.mParticleLife);
        burstLength = emitter.mEmissionLength > burstLength ? emitter.mEmissionLength : burstLength;
    }
    Check(burstLength == definition.mBurstLength);
}

// The first byte's modes.
enum : uint8_t { AS_PARTICLE_FILE = 0, AS_EFFECT_RECORD = 1 };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        fuzzsupport::QuietStart();
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t mode = data[0] & 1;
    uint8_t* bytes = new uint8_t[size];
    std::memcpy(bytes, data + 1, size - 1);
    if (mode == AS_PARTICLE_FILE) {
        cBigFile archive;
        if (archive.SetBuffer("fuzz.qzp", bytes, size - 1, false, false)) {
            int32_t count = -1;
            cParticleEffect* table = LoadParticleEffects(archive, &count);
            Check((table == nullptr) == (count == 0));
            for (int32_t i = 0; i < count; ++i) CheckDefinition(table[i]);
            DestroyParticleEffects(table);
        }
    } else {
        cParticleEffect definition;
        if (!definition.Load(bytes, size - 1, "fuzz")) Check(definition.mNumEmitters == 0);
        CheckDefinition(definition);
        // A second load over what the first left replaces its emitters in place.
        definition.Load(bytes, size - 1, "fuzz");
        CheckDefinition(definition);
    }
    Check(std::memcmp(bytes, data + 1, size - 1) == 0);
    delete[] bytes;
    return 0;
}
