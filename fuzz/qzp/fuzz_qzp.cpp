// Fuzz target of the particle effect reader: the first byte chooses whether the rest is a particle file
// (an archive whose type-13 scene records name effect records) or one effect record as a model's
// type-13 entry holds it, loaded into a fresh definition and again over one already loaded; its second
// bit keeps the parameter blocks, as the editing tools do, and then edits what loaded with the input's
// last bytes. Whatever loads must hold only what the reader checked, with finite constants and bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "library/renderlib/common/particleeffectfile.h"
#include "library/systemlib/common/bigfile.h"

namespace {

using fuzzsupport::Check;

bool Finite(const COORD4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
bool Finite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckConstants(const tParticleEmitterConstants& c) {
    // The constants are plain COORD4 values, one after the other.
    static_assert(sizeof(tParticleEmitterConstants) % sizeof(COORD4) == 0);
    const COORD4* values = reinterpret_cast<const COORD4*>(&c);
    for (size_t i = 0; i < sizeof(c) / sizeof(COORD4); ++i) Check(Finite(values[i]));
}

void CheckDefinition(const cParticleEffect& definition, bool kept) {
    Check(std::memchr(definition.mName, 0, cParticleEffect::NAME_LENGTH) != nullptr);
    Check(definition.mNumEmitters >= 0 && (definition.mNumEmitters == 0) == (definition.mEmitters == nullptr));
    int32_t burstLength = 0;
    for (int32_t i = 0; i < definition.mNumEmitters; ++i) {
        const cParticleEmitter& emitter = definition.mEmitters[i];
        Check(emitter.mOwner == &definition);
        Check(emitter.mShapeType <= particlefile::SHAPE_RING && emitter.mBlendMode <= 3);
        Check(std::memchr(emitter.mTextureName, 0, particlefile::TEXTURE_NAME_BYTES) != nullptr);
        Check((emitter.mParameters != nullptr) == kept && emitter.mTexture == -1);
        Check(emitter.mEmissionEnd <= definition.mParticleLife);
        Check(emitter.mConstantSets[0] == -1 && emitter.mConstantSets[1] == -1 && emitter.mConstantSets[2] == -1);
        CheckConstants(emitter.mConstants);
        burstLength = emitter.mEmissionLength > burstLength ? emitter.mEmissionLength : burstLength;
    }
    Check(burstLength == definition.mBurstLength);
    Check(std::isfinite(definition.mParticleLife) && std::isfinite(definition.mLatestStart));
    if (definition.mNumEmitters > 0) {
        Check(Finite(definition.mBoundsMin) && Finite(definition.mBoundsMax));
        Check(definition.mBoundsMin.x <= definition.mBoundsMax.x &&
              definition.mBoundsMin.y <= definition.mBoundsMax.y && definition.mBoundsMin.z <= definition.mBoundsMax.z);
    }
}

// The editing calls of the tools, their arguments from the input's last bytes; each is checked after.
void EditDefinition(cParticleEffect& definition, const uint8_t* data, size_t size) {
    if (size < 8) return;
    const uint8_t* arguments = data + size - 8;
    int32_t word;
    std::memcpy(&word, arguments + 4, sizeof(word));
    float seconds;
    std::memcpy(&seconds, arguments + 4, sizeof(seconds));
    const int32_t count = definition.mNumEmitters + 1;  // one past the end is refused
    const int32_t first = arguments[0] % count, second = arguments[1] % count;
    const bool inside = first < definition.mNumEmitters && second < definition.mNumEmitters;
    Check(definition.SwapEmitters(first, second) == inside);
    CheckDefinition(definition, true);
    switch (arguments[2] % 3) {
        case 0: definition.SetEmitterEndTime(first, seconds); break;
        case 1: definition.SetEmitterEmissionLength(first, word); break;
        default: definition.SpreadFrameKeys(first, static_cast<int16_t>(word)); break;
    }
    CheckDefinition(definition, true);
    if (first < definition.mNumEmitters) Check(definition.FindEmitterIndex(&definition.mEmitters[first]) == first);
}

// The first byte's modes, and its bit that keeps the parameter blocks.
enum : uint8_t { AS_PARTICLE_FILE = 0, AS_EFFECT_RECORD = 1, KEEP_PARAMETERS = 2 };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        fuzzsupport::QuietStart();
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t mode = data[0] & 1;
    const bool kept = (data[0] & KEEP_PARAMETERS) != 0;
    gKeepParticleParameters = kept;
    uint8_t* bytes = new uint8_t[size];
    std::memcpy(bytes, data + 1, size - 1);
    if (mode == AS_PARTICLE_FILE) {
        cBigFile archive;
        if (archive.SetBuffer("fuzz.qzp", bytes, size - 1, false, false)) {
            int32_t count = -1;
            cParticleEffect* table = LoadParticleEffects(archive, &count);
            Check((table == nullptr) == (count == 0));
            for (int32_t i = 0; i < count; ++i) {
                // A refused or missing record leaves a fresh definition, which has no blocks.
                CheckDefinition(table[i], kept && table[i].mNumEmitters > 0);
                if (kept && table[i].mNumEmitters > 0) EditDefinition(table[i], bytes, size - 1);
            }
            DestroyParticleEffects(table);
        }
    } else {
        cParticleEffect definition;
        if (!definition.Load(bytes, size - 1, "fuzz")) Check(definition.mNumEmitters == 0);
        CheckDefinition(definition, kept && definition.mNumEmitters > 0);
        // A second load over what the first left replaces its emitters in place (reusing kept blocks).
        definition.Load(bytes, size - 1, "fuzz");
        CheckDefinition(definition, kept && definition.mNumEmitters > 0);
        if (kept) EditDefinition(definition, bytes, size - 1);
    }
    gKeepParticleParameters = false;
    Check(std::memcmp(bytes, data + 1, size - 1) == 0);
    delete[] bytes;
    return 0;
}
