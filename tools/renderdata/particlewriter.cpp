// renderdata: the particle file writer (.qzp: a scene description of type-13 records, each naming the
// entry that holds its effect record) and the sample effects.
#include <cstring>

#include "library/renderlib/common/particleeffectfile.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/renderdata/renderdata_local.h"

namespace renderdata {

using namespace particlefile;

namespace {

// Width given to AppendText for the name in a scene record. A 32-bit type follows the name, so
// records built from effects and those from mSceneRecords share one layout.
constexpr size_t SCENE_NAME_BYTES = 32;
constexpr uint32_t SCENE_PARTICLE_EFFECT = 13;

}  // namespace

// A new emitter starts from the full default block, so code that builds an effect sets only the
// parameters that differ. The texture name and the shape floats are kept outside this block.
tParticleEmitterFile::tParticleEmitterFile() : mParameters(EMITTER_PARAMETER_BYTES, 0) {
    uint8_t block[EMITTER_PARAMETER_BYTES];
    DefaultEmitterParameters(block);
    std::memcpy(mParameters.data(), block, EMITTER_PARAMETER_BYTES);
}

// Negative values keep their two's complement bits, so -1 is stored as 0xFFFFFFFF.
void tParticleEmitterFile::SetInt(uint32_t offset, int32_t value) {
    PutU32(mParameters, offset, static_cast<uint32_t>(value));
}

// Stores the values one after another in 4-byte steps: three values at offset 16 fill 16, 20 and
// 24. The list length is not compared with the parameter's size, so a caller must pass no more
// values than the parameter holds or the next one is overwritten.
void tParticleEmitterFile::SetFloats(uint32_t offset, std::initializer_list<float> values) {
    for (float value : values) {
        uint32_t bits;
        // Copying the bytes gives the float's bit pattern without converting its value: 1.0f
        // becomes 0x3F800000.
        std::memcpy(&bits, &value, sizeof(bits));
        PutU32(mParameters, offset, bits);
        offset += 4;
    }
}

// The shape code goes into the parameter block and the floats into mShapeData, replacing earlier
// ones. ParticleEffectRecord later takes the number of floats from the code, so the two should be
// set together here.
void tParticleEmitterFile::SetShape(int32_t shape, std::initializer_list<float> data) {
    SetInt(PARAM_SHAPE, shape);
    mShapeData.assign(data);
}

// Lays out four zero bytes, the effect's own fields and then the emitters back to back. An emitter
// is its parameter block, its texture name and its shape floats. No length is written for it, so
// where the next emitter starts depends on how many floats this one's shape takes.
tBytes ParticleEffectRecord(const tParticleEffectFile& effect) {
    tBytes bytes(4, 0);
    AppendText(bytes, effect.mName, EFFECT_NAME_BYTES);
    // -1 means count the emitters. Another value is written as given, while the loop below still
    // writes all of mEmitters, so the stored count can be made to differ from the contents.
    AppendU32(bytes, static_cast<uint32_t>(effect.mEmitterCount != -1 ? effect.mEmitterCount
                                                                     : static_cast<int32_t>(effect.mEmitters.size())));
    AppendU32(bytes, static_cast<uint32_t>(effect.mRetriggerDelayMin));
    AppendU32(bytes, static_cast<uint32_t>(effect.mRetriggerDelayMax));
    AppendU32(bytes, static_cast<uint32_t>(effect.mBurstCut));
    AppendU32(bytes, static_cast<uint32_t>(effect.mPriority));
    for (const tParticleEmitterFile& emitter : effect.mEmitters) {
        bytes.insert(bytes.end(), emitter.mParameters.begin(), emitter.mParameters.end());
        AppendText(bytes, emitter.mTextureName, TEXTURE_NAME_BYTES);
        // The shape is read back from the block, low byte first, so it is the value really being
        // written, however it was set. Each byte is widened to unsigned before its shift, which
        // keeps a top byte of 0x80 or more out of a sign bit.
        const uint32_t shape = static_cast<uint32_t>(emitter.mParameters[PARAM_SHAPE]) |
                               static_cast<uint32_t>(emitter.mParameters[PARAM_SHAPE + 1]) << 8 |
                               static_cast<uint32_t>(emitter.mParameters[PARAM_SHAPE + 2]) << 16 |
                               static_cast<uint32_t>(emitter.mParameters[PARAM_SHAPE + 3]) << 24;
        const int32_t shapeBytes = ShapeDataBytes(static_cast<int32_t>(shape));
        // A count of zero or more in mShapeDataFloats wins. Otherwise the shape's byte size
        // decides: 24 bytes give 6 floats, and a size of zero or less gives none.
        const int32_t floats = emitter.mShapeDataFloats >= 0 ? emitter.mShapeDataFloats
                               : shapeBytes > 0              ? shapeBytes / 4
                                                             : 0;
        // The count, not mShapeData, fixes the length. With a count of 6, four given values are
        // followed by two zeros, and of eight given values the last two are left out.
        for (int32_t i = 0; i < floats; ++i)
            AppendF32(bytes, static_cast<size_t>(i) < emitter.mShapeData.size() ? emitter.mShapeData[i] : 0.0f);
    }
    return bytes;
}

// Collects the entries in the order header, description, effects, then lets mEntries replace or
// add to them, and packs what is not empty. The result is that of the archive writer.
bool MakeParticleFileImage(const tParticleFile& file, tBytes* image) {
    std::vector<bigpack::tEntry> entries;
    tBytes scene;
    int32_t records = 0;
    for (const tParticleEffectFile& effect : file.mEffects) {
        AppendText(scene, effect.mName, SCENE_NAME_BYTES);
        AppendU32(scene, SCENE_PARTICLE_EFFECT);
        ++records;
    }
    // These records follow the effects' own and are included in the count, but no entry is made
    // for them. A record can therefore name an entry that comes from mEntries, or none at all.
    for (const auto& [name, type] : file.mSceneRecords) {
        AppendText(scene, name, SCENE_NAME_BYTES);
        AppendU32(scene, type);
        ++records;
    }
    // The count lands at offset 12, after twelve zero bytes, and a zero word follows it. Two
    // effects and one extra record give 3.
    tBytes header(12, 0);
    AppendU32(header, static_cast<uint32_t>(records));
    AppendU32(header, 0);
    entries.push_back({"SceneHeader", header, 0});
    if (!scene.empty()) entries.push_back({"SceneDescription", scene, 0});
    for (const tParticleEffectFile& effect : file.mEffects)
        entries.push_back({effect.mName, ParticleEffectRecord(effect), 0});
    // An entry with the name of an existing one takes over its bytes and keeps its place in the
    // order. The inner loop does not stop at the first match, so two effects sharing a name are
    // both replaced.
    for (const tNamedImage& entry : file.mEntries) {
        bool replaced = false;
        for (bigpack::tEntry& existing : entries)
            if (existing.mName == entry.mName) {
                existing.mBytes = entry.mBytes;
                replaced = true;
            }
        if (!replaced) entries.push_back({entry.mName, entry.mBytes, 0});
    }
    // Empty entries are dropped only after the replacements, so an empty image in mEntries removes
    // a built entry of that name. The scene records and their count stay as they were.
    std::vector<bigpack::tEntry> kept;
    for (const bigpack::tEntry& entry : entries)
        if (!entry.mBytes.empty()) kept.push_back(entry);
    return bigpack::MakeArchiveImage(kept, image);
}

// Nothing is written when the image cannot be built, because the second call is then skipped.
bool WriteParticleFile(const std::string& path, const tParticleFile& file) {
    tBytes image;
    return MakeParticleFileImage(file, &image) && WriteBytes(path, image);
}

const char* const SAMPLE_PARTICLE_FILE_PATH = "data/particles/sample.qzp";

// Each emitter is copied into its effect and each effect into the file, so every setting has to be
// made before the push_back that stores it.
tParticleFile SampleParticleFile() {
    tParticleFile file;

    // What an unknown effect name plays: a small white puff from a point.
    tParticleEffectFile missing;
    missing.mName = "missing_effect";
    tParticleEmitterFile puff;
    puff.mTextureName = "missing";
    puff.SetInt(PARAM_EMISSION_LENGTH, 10);
    puff.SetInt(PARAM_PARTICLES_PER_FRAME, 4);
    puff.SetFloats(PARAM_INITIAL_VELOCITY, {0.0f, 1.0f, 0.0f});
    puff.SetFloats(PARAM_VELOCITY_VARIATION_MIN, {-0.5f, 0.0f, -0.5f});
    puff.SetFloats(PARAM_VELOCITY_VARIATION_MAX, {0.5f, 0.5f, 0.5f});
    puff.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.2f, 0.5f, 0.8f, 1.0f});
    puff.SetFloats(PARAM_SIZE_KEYS, {0.1f, 0.3f, 0.4f, 0.4f, 0.2f});
    // Five groups of four, as many as there are key times. The first three values stay at 1.0
    // while the fourth falls through 1.0, 0.8, 0.6, 0.3 and 0.0.
    puff.SetFloats(PARAM_BIRTH_COLOUR, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f, 1.0f, 1.0f,
                                        1.0f, 0.6f, 1.0f, 1.0f, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f, 0.0f});
    puff.SetInt(PARAM_ATTACHMENT_MODE, 1);
    missing.mEmitters.push_back(puff);
    file.mEffects.push_back(missing);

    // Sparks from a box, additive, leaving blobs of the electricity stain, which draws nothing; repeats every 15 to 45 frames while looping.
    tParticleEffectFile sparks;
    sparks.mName = "sample_sparks_box";
    sparks.mRetriggerDelayMin = 15;
    sparks.mRetriggerDelayMax = 45;
    sparks.mPriority = 2;
    tParticleEmitterFile box;
    box.mTextureName = "data/system/bullseye.qzt";  // not a system texture: loaded by its path
    box.SetInt(PARAM_BLEND_MODE, 1);
    box.SetShape(SHAPE_BOX, {-0.5f, 0.0f, -0.5f, 0.5f, 0.2f, 0.5f});
    box.SetInt(PARAM_EMISSION_LENGTH, 6);
    box.SetInt(PARAM_PARTICLES_PER_FRAME, 20);
    box.SetFloats(PARAM_INITIAL_VELOCITY, {0.0f, 3.0f, 0.0f});
    box.SetFloats(PARAM_VELOCITY_VARIATION_MIN, {-2.0f, -1.0f, -2.0f});
    box.SetFloats(PARAM_VELOCITY_VARIATION_MAX, {2.0f, 2.0f, 2.0f});
    box.SetFloats(PARAM_ACCELERATION, {0.0f, -9.8f, 0.0f});
    box.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.1f, 0.3f, 0.5f, 0.7f});
    box.SetFloats(PARAM_SIZE_KEYS, {0.05f, 0.05f, 0.04f, 0.03f, 0.0f});
    box.SetInt(PARAM_ATLAS_COLUMNS, 2);
    box.SetInt(PARAM_ATLAS_ROWS, 2);
    // The keys run from 1 to 4, matching the four cells of the 2 by 2 atlas, and the last two keys
    // hold the same cell.
    box.SetFloats(PARAM_FRAME_KEYS, {1.0f, 2.0f, 3.0f, 4.0f, 4.0f});
    box.SetInt(PARAM_BLOB_TYPE, SAMPLE_SPARK_BLOB_TYPE);
    box.SetInt(PARAM_BLOB_SPAWN_INTERVAL, 0);
    box.SetFloats(PARAM_BLOB_RADIUS_MIN, {0.1f});
    box.SetFloats(PARAM_BLOB_RADIUS_MAX, {0.3f});
    box.SetInt(PARAM_ATTACHMENT_MODE, 1);
    sparks.mEmitters.push_back(box);
    file.mEffects.push_back(sparks);

    // A smoke ring turning with its instance, its particles rotating in three dimensions.
    tParticleEffectFile ring;
    ring.mName = "sample_smoke_ring";
    ring.mBurstCut = 1;
    tParticleEmitterFile smoke;
    smoke.mTextureName = "trans50";
    smoke.SetShape(SHAPE_RING, {0.5f, 1.5f, 0.0f, 1.0f, 0.0f});
    smoke.SetInt(PARAM_EMISSION_LENGTH, 30);
    smoke.SetInt(PARAM_PARTICLES_PER_FRAME, 8);
    smoke.SetFloats(PARAM_INITIAL_VELOCITY, {0.0f, 0.5f, 0.0f});
    // Time zero lies midway between the first two keys, -0.5 and 0.5, where the other samples
    // start their keys at zero.
    smoke.SetFloats(PARAM_KEY_TIMES, {-0.5f, 0.5f, 1.0f, 1.5f, 2.0f});
    smoke.SetInt(PARAM_ORIENTED_A, 1);
    smoke.SetInt(PARAM_3D_ROTATION, 1);
    // Addresses the second 32-bit word of this parameter, four bytes in. The first word keeps its
    // default.
    smoke.SetInt(PARAM_ROTATE_BOTH_DIRECTIONS + 4, 1);
    smoke.SetInt(PARAM_ATTACHMENT_MODE, 1);
    ring.mEmitters.push_back(smoke);
    file.mEffects.push_back(ring);

    // A trail along a line whose emitter drifts and slows, recording the instance's motion.
    tParticleEffectFile trail;
    trail.mName = "sample_trail_line";
    tParticleEmitterFile line;
    line.mTextureName = "trans100";
    line.SetShape(SHAPE_LINE, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f});
    line.SetInt(PARAM_EMISSION_LENGTH, 20);
    line.SetInt(PARAM_PARTICLES_PER_FRAME, 5);
    line.SetFloats(PARAM_EMITTER_INITIAL_VELOCITY, {1.0f, 0.0f, 0.0f});
    line.SetFloats(PARAM_EMITTER_DAMPING, {0.9f});
    line.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f});
    line.SetInt(PARAM_NO_FRAME_ANIMATION, 1);
    trail.mEmitters.push_back(line);
    file.mEffects.push_back(trail);
    return file;
}

// One emitter is set up and copied into an effect for each name in SAMPLE_BLOOD_EFFECT_NAMES. The
// effects differ only in name, so a change to the spray reaches all of them.
std::vector<tParticleEffectFile> SampleBloodEffects() {
    // A short red spray that falls; two drops of each burst are followed as blobs of the medium blood
    // stain, which leave their stain where they land.
    tParticleEmitterFile spray;
    spray.mTextureName = "trans100";
    spray.SetInt(PARAM_EMISSION_LENGTH, 10);
    spray.SetInt(PARAM_PARTICLES_PER_FRAME, 6);
    spray.SetFloats(PARAM_INITIAL_VELOCITY, {0.0f, 1.0f, 0.0f});
    spray.SetFloats(PARAM_VELOCITY_VARIATION_MIN, {-1.0f, -0.5f, -1.0f});
    spray.SetFloats(PARAM_VELOCITY_VARIATION_MAX, {1.0f, 1.0f, 1.0f});
    spray.SetFloats(PARAM_ACCELERATION, {0.0f, -9.8f, 0.0f});
    spray.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.2f, 0.5f, 1.0f, 1.5f});
    spray.SetFloats(PARAM_SIZE_KEYS, {0.04f, 0.06f, 0.06f, 0.05f, 0.03f});
    // Red darkens from 0.6 to 0.3 over the five groups, while the fourth value holds 1.0 for two
    // keys and then drops through 0.9 and 0.6 to 0.0.
    spray.SetFloats(PARAM_BIRTH_COLOUR, {0.6f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f,
                                         0.0f, 0.9f, 0.35f, 0.0f, 0.0f, 0.6f, 0.3f, 0.0f, 0.0f, 0.0f});
    spray.SetInt(PARAM_BLOB_TYPE, SAMPLE_BLOOD_BLOB_TYPE);
    spray.SetInt(PARAM_BLOB_SPAWN_INTERVAL, 5);
    spray.SetFloats(PARAM_BLOB_RADIUS_MIN, {0.05f});
    spray.SetFloats(PARAM_BLOB_RADIUS_MAX, {0.15f});
    spray.SetInt(PARAM_ATTACHMENT_MODE, 1);
    std::vector<tParticleEffectFile> effects;
    for (const char* name : SAMPLE_BLOOD_EFFECT_NAMES) {
        tParticleEffectFile blood;
        blood.mName = name;
        blood.mEmitters.push_back(spray);
        effects.push_back(blood);
    }
    return effects;
}

}  // namespace renderdata
