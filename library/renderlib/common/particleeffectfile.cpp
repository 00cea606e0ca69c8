// The particle effect record reader: each record is checked whole against its entry (emitter count, shape
// types, every float finite) before a definition is touched, then copied into emitters whose cached values
// and constants stand in for the parameter blocks, which go after the load.
#include "library/renderlib/common/particleeffectfile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particleemitter.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

using namespace particlefile;

// While this is true, FreeParameters leaves the parameter blocks in place, which the editing
// methods need after a load. It also selects the memory pool for new blocks in ReplaceEmitters.
bool gKeepParticleParameters = false;
// Points at a definition without owning it. ComputeDerivedValues sets it when a life is strictly
// longer, so a tie keeps the earlier one, and the destructor clears it.
const cParticleEffect* gLongestLivedParticleEffect = nullptr;

namespace {

constexpr const char* DEFAULT_EFFECT_NAME = "default_effect_name";
// Byte offset of the record count in the scene header entry; the header must hold four bytes from
// here, so at least 16 in all.
constexpr uint32_t SCENE_HEADER_RECORD_COUNT = 12;
using modelarchive::SCENE_DESCRIPTION_BYTES;
using modelarchive::SCENE_NAME_BYTES;
constexpr uint32_t SCENE_PARTICLE_EFFECT = modelarchive::SCENE_PARTICLE_EFFECT;
// Distance from the centre of a square to its corner, for a half side of 1.
constexpr float SQRT_TWO = 1.4142135f;
// Key times beyond an hour are taken as a damaged record: frame counts are derived from them as integers,
// and an hour of particles is far past any effect.
constexpr float MAX_KEY_TIME = 3600.0f;
// Values beyond a billion are taken as a damaged record too: the constants are differences and products of
// them, which must stay finite.
constexpr float MAX_VALUE = 1e9f;
// The bounds of an effect whose travel overflows (a damping factor above 1 over a long life): everything.
constexpr float BOUNDS_LIMIT = 1e20f;
// The samples of a particle's flight the bounds take, and the margin that covers a peak between two.
constexpr int32_t BOUNDS_TIME_STEPS = 64;
constexpr float BOUNDS_SAMPLE_MARGIN = 1.02f;

// Effects drawn without the scene's lighting.
constexpr const char* UNLIT_EFFECTS[] = {
    "bullettrail_wpn_bs_1",     "bullettrail_wpn_bs_2_unq",  "bullettrail_wpn_bs_3_unq",
    "bullettrail_wpn_bs_4_unq", "tracer_exp_bm_4_unq",       "tracerfire_wpn_c_1",
    "fwburstdmg_env_bs_2",      "powerguitarblast_wpn_bs_2", "powerguitargrnd_wpn_c_1",
};

// The float fields of the parameter block: (offset, count).
constexpr uint32_t PARAMETER_FLOATS[][2] = {
    {PARAM_OFFSET, 3},
    {PARAM_INITIAL_VELOCITY, 3},
    {PARAM_VELOCITY_VARIATION_MIN, 3},
    {PARAM_VELOCITY_VARIATION_MAX, 3},
    {PARAM_DAMPING, 1},
    {PARAM_ACCELERATION, 3},
    {PARAM_KEY_TIMES, 5},
    {PARAM_BIRTH_COLOUR, 20},
    {PARAM_ROTATION_KEYS, 15},
    {PARAM_SIZE_KEYS, 5},
    {PARAM_FRAME_KEYS, 5},
    {PARAM_EMITTER_INITIAL_VELOCITY, 3},
    {PARAM_EMITTER_ACCELERATION, 3},
    {PARAM_ROTATION_SCALE_RANGE, 3},
    {PARAM_EMITTER_DAMPING, 1},
    {PARAM_BLOB_RADIUS_MIN, 1},
    {PARAM_BLOB_RADIUS_MAX, 1},
    {PARAM_INITIAL_VELOCITY_W, 1},
    {PARAM_MISC3_X, 1},
    {PARAM_MISC2_Z, 1},
};

// Puts the word together byte by byte, lowest byte first, so neither the alignment of the record
// nor the byte order of the machine matters. The bytes 1, 2, 0, 0 give 513.
uint32_t Word(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
int32_t Int(const uint8_t* bytes) { return static_cast<int32_t>(Word(bytes)); }
// Reinterprets the bits and converts nothing, so a damaged record can yield NaN or infinity here;
// CheckEmitterRecord looks for those before the values are used.
float Float(const uint8_t* bytes) { return std::bit_cast<float>(Word(bytes)); }
// The inverse of Word: the same lowest-first order, so a value written into a block reads back
// unchanged.
void PutWord(uint8_t* bytes, uint32_t word) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}
void PutFloat(uint8_t* bytes, float value) { PutWord(bytes, std::bit_cast<uint32_t>(value)); }
COORD3 Coord3(const uint8_t* bytes) { return {Float(bytes), Float(bytes + 4), Float(bytes + 8)}; }
COORD4 Coord4(const uint8_t* bytes) { return {Float(bytes), Float(bytes + 4), Float(bytes + 8), Float(bytes + 12)}; }
// Five keys become four steps; the first key travels separately in the constants. Sizes 1, 0, 2.4,
// 0.8, 0.4 give -1, 2.4, -1.6, -0.4.
COORD4 Deltas(const float (&keys)[NUM_KEYS]) {
    return {keys[1] - keys[0], keys[2] - keys[1], keys[3] - keys[2], keys[4] - keys[3]};
}
COORD3 Min(const COORD3& a, const COORD3& b) {
    COORD3 out;
    return ComponentMin(out, a, b);
}
COORD3 Max(const COORD3& a, const COORD3& b) {
    COORD3 out;
    return ComponentMax(out, a, b);
}
// Works on a copy, so the caller's vector keeps its length.
COORD3 Normalised(COORD3 v) {
    v.Normalize();
    return v;
}

// Finite and within MAX_VALUE.
bool FiniteFloats(const uint8_t* bytes, uint32_t count) {
    // The test is written as "not within" because a comparison with NaN is false: this form
    // refuses NaN, while a plain "greater than" would let it pass.
    for (uint32_t i = 0; i < count; ++i)
        if (!(std::fabs(Float(bytes + 4 * i)) <= MAX_VALUE)) return false;
    return true;
}

// Why the emitter record at `record` (with `room` bytes left in the entry) cannot be read, or null; its
// whole size goes to `bytes`.
const char* CheckEmitterRecord(const uint8_t* record, uint64_t room, uint64_t* bytes) {
    // This comes first because the shape type read next lies inside the parameter block.
    if (room < EMITTER_PARAMETER_BYTES + TEXTURE_NAME_BYTES)
        return "does not hold its parameter block and texture name";
    const int32_t shapeBytes = ShapeDataBytes(Int(record + PARAM_SHAPE));
    // The -1 must be caught before the cast to an unsigned 64-bit size below, where it would
    // become a huge number.
    if (shapeBytes < 0) return "has an unknown shape type";
    *bytes = EMITTER_PARAMETER_BYTES + TEXTURE_NAME_BYTES + static_cast<uint64_t>(shapeBytes);
    if (room < *bytes) return "does not hold its shape data";
    for (const auto& field : PARAMETER_FLOATS)
        if (!FiniteFloats(record + field[0], field[1])) return "has a value that is not finite or beyond a billion";
    // Key times are also in PARAMETER_FLOATS, so NaN has been refused already and a plain
    // comparison is enough for this tighter limit.
    for (int32_t key = 0; key < NUM_KEYS; ++key)
        if (std::fabs(Float(record + PARAM_KEY_TIMES + 4 * key)) > MAX_KEY_TIME) return "has a key time beyond an hour";
    // Shape data consists of floats alone, hence a quarter of its bytes; a point has none and
    // passes.
    if (!FiniteFloats(record + EMITTER_PARAMETER_BYTES + TEXTURE_NAME_BYTES, static_cast<uint32_t>(shapeBytes) / 4))
        return "has shape data that is not finite or beyond a billion";
    return nullptr;
}

// The bytes of one archive entry, freed with it when the archive handed out a copy.
class cEntryBytes {
public:
    // When the archive has no such entry, mData stays null and the object tests as false.
    cEntryBytes(cBigFile& archive, const char* name) {
        int32_t index = -1;
        if (!archive.FindFile(name, &index)) return;
        mCopied = archive.IsFileDataCopied(index);
        mData = static_cast<const uint8_t*>(archive.GetFileData(index, &mSize));
    }
    ~cEntryBytes() {
        // Bytes that were not copied still belong to the archive and must not be freed here.
        if (mCopied) delete[] const_cast<uint8_t*>(mData);
    }
    // A copy would free the same buffer a second time.
    cEntryBytes(const cEntryBytes&) = delete;
    cEntryBytes& operator=(const cEntryBytes&) = delete;
    explicit operator bool() const { return mData != nullptr; }
    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;

private:
    bool mCopied = false;
};

}  // namespace

// ---- Format helpers and powers ----

int32_t particlefile::ShapeDataBytes(int32_t shape) {
    // A point has 0 bytes of shape data, so an unknown type needs the separate answer -1.
    switch (shape) {
        case SHAPE_POINT: return 0;
        case SHAPE_BOX: return BOX_SHAPE_BYTES;
        case SHAPE_LINE: return LINE_SHAPE_BYTES;
        case SHAPE_RING: return RING_SHAPE_BYTES;
        default: return -1;
    }
}

// Fills a block with a usable emitter. Everything not set below stays 0 from the memset, among
// them the offset, the accelerations and the shape type word.
void particlefile::DefaultEmitterParameters(uint8_t (&block)[EMITTER_PARAMETER_BYTES]) {
    std::memset(block, 0, sizeof(block));
    // Writes consecutive floats: three values given at an offset land at that offset, 4 and 8
    // bytes on.
    auto put = [&block](uint32_t offset, std::initializer_list<float> values) {
        for (float value : values) {
            PutFloat(block + offset, value);
            offset += 4;
        }
    };
    auto putInt = [&block](uint32_t offset, int32_t value) { PutWord(block + offset, static_cast<uint32_t>(value)); };
    putInt(PARAM_EMISSION_LENGTH, 1);
    putInt(PARAM_PARTICLES_PER_FRAME, 10);
    put(PARAM_VELOCITY_VARIATION_MIN, {1.0f, 1.0f, 1.0f});
    put(PARAM_VELOCITY_VARIATION_MAX, {1.0f, 1.0f, 1.0f});
    put(PARAM_DAMPING, {0.85f});
    // The first and last of these become the emission start and end in CacheValues, here 0 and 7
    // seconds.
    put(PARAM_KEY_TIMES, {0.0f, 1.5f, 3.5f, 4.0f, 7.0f});
    // Five keys of four channels each, key after key, in the layout CacheValues reads with a step
    // of 16 bytes.
    put(PARAM_BIRTH_COLOUR, {1.0f, 0.2f, 0.3f, 1.0f, 1.0f, 0.2f, 0.3f, 1.0f, 0.0f, 0.2f,
                             1.0f, 1.0f, 0.0f, 1.0f, 0.3f, 0.5f, 0.7f, 0.7f, 0.3f, 0.0f});
    constexpr float PI = 3.14159265f;
    // A rotation key takes 12 bytes, one float per axis. Offsets 24, 36 and 48 are therefore the
    // first axis of keys 2, 3 and 4; keys 0 and 1 stay at 0.
    put(PARAM_ROTATION_KEYS + 24, {PI});
    put(PARAM_ROTATION_KEYS + 36, {2.0f * PI});
    put(PARAM_ROTATION_KEYS + 48, {4.0f * PI});
    put(PARAM_ROTATION_SCALE_RANGE, {0.55f, 0.55f, 0.55f});
    put(PARAM_SIZE_KEYS, {1.0f, 0.0f, 2.4f, 0.8f, 0.4f});
    putInt(PARAM_ATLAS_COLUMNS, 1);
    putInt(PARAM_ATLAS_ROWS, 1);
    put(PARAM_EMITTER_DAMPING, {1.0f});
    // With -1, CacheValues does not replace a spawn interval of 0 by its default.
    putInt(PARAM_BLOB_TYPE, -1);
    putInt(PARAM_BLOB_SPAWN_INTERVAL, 3);
    put(PARAM_BLOB_RADIUS_MAX, {10.0f});
    put(PARAM_MISC3_X, {1.0f});
    put(PARAM_MISC2_Z, {1.0f});
}

float ParticleLog(float value) {
    // The Pade form divides by value + 1: a damping of 0 or less means no damping.
    if (!(value > 0.0f)) return 0.0f;
    // The logarithm of value is twice the inverse hyperbolic tangent of c, approximated below by a
    // ratio of polynomials. For 0.85, c is about -0.0811 and the result about -0.1625; for 1 it is
    // 0. The result flattens out near plus or minus 3.67 for extreme values.
    const float c = (value - 1.0f) / (value + 1.0f);
    const float c2 = c * c;
    return 2.0f * c * (15.0f - 4.0f * c2) / (15.0f - 9.0f * c2);
}

// Sums the power series up to the ninth power, making each term from the one before. It is close
// for values near 0, and 0 itself gives exactly 1.
float ParticleExp(float value) {
    float sum = 1.0f;
    float term = 1.0f;
    for (int32_t n = 1; n <= 9; ++n) {
        term *= value / static_cast<float>(n);
        sum += term;
    }
    return sum;
}

// Raises through logarithm and exponential: 0.85 to the power 2 becomes the exponential of about
// -0.325, or 0.7225. A base of 0 or less has the logarithm 0 here, so the result is 1.
float ParticlePow(float base, float exponent) { return ParticleExp(exponent * ParticleLog(base)); }

// ---- Emitters ----

cParticleEmitter::~cParticleEmitter() {
    // The emitter owns its block. MoveFrom clears the pointer in its source, so a moved block is
    // not freed twice.
    delete[] mParameters;
    ReleaseTexture();
    ReleaseConstantSets();
}

void cParticleEmitter::ReleaseTexture() {
    // The draw thread may still sample the texture in the frames in flight.
    if (mTexture >= 0 && RenderObjectExists()) cSubmitRender::Instance().QueueTextureRelease(mTexture, 2);
    // Cleared even when no render object exists to take the release, and so a second call does
    // nothing.
    mTexture = -1;
}

void cParticleEmitter::ReleaseConstantSets() {
    for (int32_t& handle : mConstantSets) {
        // Released through the stack: a frame in flight may still draw with the set.
        // Those of a render object that has gone are forgotten: the handle may name another set now.
        if (handle >= 0 && RenderObjectExists() && mConstantSetGeneration == GetParticleRenderGeneration())
            if (cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack())
                stack->ReleaseSet(handle);
        // Marks the slot empty whether or not it was released, so calling this again before the
        // sets are rebuilt does nothing.
        handle = -1;
    }
}

// Takes over the other's values, block and texture and frees what this emitter held. `other` must
// be a different emitter, because the block is freed before the other's pointer is read. Neither
// has constant sets afterwards, so the caller has to build them again.
void cParticleEmitter::MoveFrom(cParticleEmitter& other) {
    delete[] mParameters;
    ReleaseTexture();
    // The sets of both point at the other's constants, which do not move with the values.
    ReleaseConstantSets();
    other.ReleaseConstantSets();
    mEmissionLength = other.mEmissionLength;
    mParticlesPerFrame = other.mParticlesPerFrame;
    mBlobSpawnInterval = other.mBlobSpawnInterval;
    mBlobType = other.mBlobType;
    mBlobSpawnDelay = other.mBlobSpawnDelay;
    mBlendMode = other.mBlendMode;
    mShapeType = other.mShapeType;
    mEmissionStart = other.mEmissionStart;
    mEmissionEnd = other.mEmissionEnd;
    mPreRoll = other.mPreRoll;
    mOffset = other.mOffset;
    mAttachmentMode = other.mAttachmentMode;
    mOrientedA = other.mOrientedA;
    mOrientedB = other.mOrientedB;
    m3DRotation = other.m3DRotation;
    mVariantFlag = other.mVariantFlag;
    mAttached = other.mAttached;
    mBlobLife = other.mBlobLife;
    mHasEmitterMotion = other.mHasEmitterMotion;
    mShapeModifierRefusedLogged = other.mShapeModifierRefusedLogged;
    mBlobRadiusMinimum = other.mBlobRadiusMinimum;
    mBlobRadiusMaximum = other.mBlobRadiusMaximum;
    mMaximumSize = other.mMaximumSize;
    mConstants = other.mConstants;
    // The owner moves along too; ReplaceEmitters sets it again for the whole new array.
    mOwner = other.mOwner;
    mParameters = other.mParameters;
    mBox = other.mBox;
    mLine = other.mLine;
    mRing = other.mRing;
    mTexture = other.mTexture;
    std::memcpy(mTextureName, other.mTextureName, sizeof(mTextureName));
    // The block and the texture have one owner each: without these two lines the other's
    // destructor would free what this emitter now uses.
    other.mParameters = nullptr;
    other.mTexture = -1;
}

// Turns the parameter block into the cached fields and shader constants, and leaves everything
// unchanged when there is no block. It reads mBox, mLine and mRing, so those must be set before
// the call. ComputeDerivedValues has to follow, as it fills in the frame count and rebuilds the
// constant sets.
void cParticleEmitter::CacheValues() {
    const uint8_t* p = mParameters;
    if (p == nullptr) return;
    float keyTimes[NUM_KEYS], sizes[NUM_KEYS], frames[NUM_KEYS], rotations[3][NUM_KEYS], colours[4][NUM_KEYS];
    for (int32_t k = 0; k < NUM_KEYS; ++k) {
        keyTimes[k] = Float(p + PARAM_KEY_TIMES + 4 * k);
        sizes[k] = Float(p + PARAM_SIZE_KEYS + 4 * k);
        frames[k] = Float(p + PARAM_FRAME_KEYS + 4 * k);
        // Rotations are stored key by key with three axes each, colours likewise with four
        // channels. The arrays turn this round to one row per axis or channel, the shape Deltas
        // takes.
        for (int32_t axis = 0; axis < 3; ++axis)
            rotations[axis][k] = Float(p + PARAM_ROTATION_KEYS + 12 * k + 4 * axis);
        for (int32_t channel = 0; channel < 4; ++channel)
            colours[channel][k] = Float(p + PARAM_BIRTH_COLOUR + 16 * k + 4 * channel);
    }
    mOffset = Coord3(p + PARAM_OFFSET);
    // Modes past 2 all draw alike; they are kept as 3 so that the 8-bit field cannot alias one to 0 to 2.
    const int32_t blendMode = Int(p + PARAM_BLEND_MODE);
    mBlendMode = static_cast<uint8_t>(blendMode >= 0 && blendMode <= 2 ? blendMode : 3);
    mEmissionLength = static_cast<uint16_t>(Word(p + PARAM_EMISSION_LENGTH));
    mParticlesPerFrame = static_cast<uint16_t>(Word(p + PARAM_PARTICLES_PER_FRAME));
    mShapeType = static_cast<uint8_t>(Word(p + PARAM_SHAPE));
    // A negative first key time is split into a start of 0 and a pre-roll: -0.5 gives start 0 and
    // pre-roll 0.5, while 0.5 gives start 0.5 and pre-roll 0. Start minus pre-roll gives the key
    // back.
    mEmissionStart = std::max(keyTimes[0], 0.0f);
    mEmissionEnd = keyTimes[4];
    mPreRoll = std::max(0.0f, -keyTimes[0]);
    mOrientedA = Int(p + PARAM_ORIENTED_A) != 0;
    mOrientedB = Int(p + PARAM_ORIENTED_B) != 0;
    mVariantFlag = Int(p + PARAM_VARIANT_FLAG) != 0;
    m3DRotation = Int(p + PARAM_3D_ROTATION) != 0;
    mAttachmentMode = Int(p + PARAM_ATTACHMENT_MODE);
    mAttached = mAttachmentMode != 0;
    mBlobLife = Int(p + PARAM_BLOB_LIFE) != 0;
    mBlobType = static_cast<int8_t>(Word(p + PARAM_BLOB_TYPE));
    mBlobSpawnInterval = static_cast<uint16_t>(Word(p + PARAM_BLOB_SPAWN_INTERVAL));
    // An interval of 0 is replaced when the emitter has a blob type; with the type -1 it may stay
    // 0.
    if (mBlobSpawnInterval == 0 && mBlobType != -1) mBlobSpawnInterval = 5;
    mBlobSpawnDelay = static_cast<int8_t>(Word(p + PARAM_BLOB_SPAWN_DELAY));
    // Keeps the smaller radius above zero whatever the block holds.
    mBlobRadiusMinimum = std::max(Float(p + PARAM_BLOB_RADIUS_MIN), 1e-6f);
    mBlobRadiusMaximum = Float(p + PARAM_BLOB_RADIUS_MAX);
    mVelocityDamping = Float(p + PARAM_DAMPING);
    const COORD3 emitterVelocity = Coord3(p + PARAM_EMITTER_INITIAL_VELOCITY);
    const COORD3 emitterAcceleration = Coord3(p + PARAM_EMITTER_ACCELERATION);
    mHasEmitterMotion = emitterVelocity != COORD3() || emitterAcceleration != COORD3();
    // A quad of a negative size spans as far as one of the positive size.
    mMaximumSize = 0.0f;
    for (float size : sizes) mMaximumSize = std::max(mMaximumSize, std::fabs(size));

    // Column and row counts below 1 are read as 1, so lastFrame stays positive.
    const float columns = static_cast<float>(std::max(Int(p + PARAM_ATLAS_COLUMNS), 1));
    const float rows = static_cast<float>(std::max(Int(p + PARAM_ATLAS_ROWS), 1));
    // Just short of the cell count, so that the whole part still names an existing cell: 4 columns
    // by 2 rows give 7.999, whose whole part is the last cell, 7.
    const float lastFrame = columns * rows - 0.001f;
    // Capped before the differences are taken, so the sum of the steps cannot lead past the last
    // cell. The keys in the block stay uncapped.
    for (float& frame : frames) frame = std::min(frame, lastFrame);
    const bool noFrameAnimation = Int(p + PARAM_NO_FRAME_ANIMATION) != 0;
    // A particles-per-frame of 0 emits nothing; its reciprocals are 0 rather than a division by zero.
    const float perFrame = static_cast<float>(mParticlesPerFrame);
    const float inverseRate = mParticlesPerFrame > 0 ? 1.0f / perFrame : 0.0f;
    // One flag per axis, in three consecutive integers, becomes a factor of -1 or 1.
    const float both[3] = {Int(p + PARAM_ROTATE_BOTH_DIRECTIONS) != 0 ? -1.0f : 1.0f,
                           Int(p + PARAM_ROTATE_BOTH_DIRECTIONS + 4) != 0 ? -1.0f : 1.0f,
                           Int(p + PARAM_ROTATE_BOTH_DIRECTIONS + 8) != 0 ? -1.0f : 1.0f};
    const COORD3 scaleRange = Coord3(p + PARAM_ROTATION_SCALE_RANGE);

    tParticleEmitterConstants& c = mConstants;
    // Starts from cleared constants, since the branches below fill in just some of them and values
    // of an earlier shape or rotation mode would otherwise remain. This also clears
    // mTextureLayout.z until ComputeDerivedValues sets it.
    c = tParticleEmitterConstants{};
    c.mInitialVelocity = COORD4(Coord3(p + PARAM_INITIAL_VELOCITY), Float(p + PARAM_INITIAL_VELOCITY_W));
    // The starting values that go with the steps: size, first rotation axis and frame, each from
    // key 0.
    c.mBirthParams = {sizes[0], rotations[0][0], frames[0], both[0]};
    // The first interval counts from the clamped start, not from key 0: keys of -0.5 and 1.5 give
    // 1.5 rather than 2, and the pre-roll is passed on its own in mMisc3.
    c.mTimeIntervals = {keyTimes[1] - mEmissionStart, keyTimes[2] - keyTimes[1], keyTimes[3] - keyTimes[2],
                        keyTimes[4] - keyTimes[3]};
    // Zero steps hold a particle on its first frame for its whole life.
    c.mFrames = noFrameAnimation ? COORD4() : Deltas(frames);
    c.mSizes = Deltas(sizes);
    c.mAcceleration = COORD4(Coord3(p + PARAM_ACCELERATION), scaleRange.x);
    // The w component holds the logarithm of the damping, so the power of a time is a single
    // exponential of time times w. LargestDampedTravel and ComputeBounds read it from here.
    c.mVelocityFudgeMin = COORD4(Coord3(p + PARAM_VELOCITY_VARIATION_MIN), ParticleLog(Float(p + PARAM_DAMPING)));
    c.mVelocityFudgeMax = COORD4(Coord3(p + PARAM_VELOCITY_VARIATION_MAX), perFrame);
    c.mTextureLayout = {columns, rows, 0.0f, inverseRate};
    // The last component is the time between two particles at 30 frames a second: 10 particles per
    // frame give 1/300 second.
    c.mMisc2 = {noFrameAnimation ? 1.0f : 0.0f, lastFrame, Float(p + PARAM_MISC2_Z), (1.0f / 30.0f) * inverseRate};
    c.mMisc3 = {Float(p + PARAM_MISC3_X), blendMode == 0 ? 1.0f : 0.0f, mPreRoll, 0.0f};
    c.mBirthColour = Coord4(p + PARAM_BIRTH_COLOUR);
    for (int32_t channel = 0; channel < 4; ++channel) c.mColours[channel] = Deltas(colours[channel]);
    // Motion comes before shape: an emitter with motion of its own gets no shape constants, even
    // if its shape is a box, line or ring.
    if (mHasEmitterMotion) {
        c.mEmitterInitialVelocity = COORD4(emitterVelocity, ParticleLog(Float(p + PARAM_EMITTER_DAMPING)));
        c.mEmitterAcceleration = COORD4(emitterAcceleration, 0.0f);
    } else if (mShapeType == SHAPE_BOX) {
        c.mEmitterShapeData = COORD4(mBox.mMaximum - mBox.mMinimum, 0.0f);
    } else if (mShapeType == SHAPE_LINE) {
        // The vector from end B to end A; the box above likewise passes its extent and not its
        // corners.
        c.mEmitterShapeData = COORD4(mLine.mEndA - mLine.mEndB, 0.0f);
    } else if (mShapeType == SHAPE_RING) {
        const COORD3& axis = mRing.mAxis;
        // Builds a second vector that is not parallel to the axis by adding 1 to a component other
        // than one known to be nonzero. The two cross products then span the ring's plane. An axis
        // of (0, 0, 1) gives h = (1, 0, 1), e1 = (0, 1, 0) and e2 = (1, 0, 0).
        COORD3 h = axis;
        if (axis.x != 0.0f)
            h.y += 1.0f;
        else if (axis.y != 0.0f)
            h.z += 1.0f;
        else
            h.x += 1.0f;
        const COORD3 e1 = Normalised(Cross(axis, h));
        const COORD3 e2 = Normalised(Cross(e1, axis));
        // The w components carry the inner radius and the width of the ring: radii of 2 and 5 are
        // stored as 2 and 3.
        c.mEmitterRingData[0] = COORD4(e1, mRing.mInnerRadius);
        c.mEmitterRingData[1] = COORD4(e2, mRing.mOuterRadius - mRing.mInnerRadius);
    }
    // mRotations has two meanings. For a flat rotation it holds the four steps of the first axis,
    // whose starting angle is in mBirthParams.
    if (!m3DRotation) {
        c.mRotations = Deltas(rotations[0]);
    } else {
        // For a 3D rotation the steps of each axis go to m3DRotations, and mRotations below holds
        // the three starting angles instead.
        for (int32_t axis = 0; axis < 3; ++axis) c.m3DRotations[axis] = Deltas(rotations[axis]);
        c.mRotateBothDirections = {both[0], both[1], both[2], 0.0f};
        c.mRotationScaleRange = COORD4(scaleRange, 1.0f);
        c.mRotations = {rotations[0][0], rotations[1][0], rotations[2][0], 0.0f};
    }
}

// Once the block is gone, CacheValues does nothing and the editing methods that write to the block
// return false.
void cParticleEmitter::FreeParameters() {
    if (gKeepParticleParameters) return;
    delete[] mParameters;
    mParameters = nullptr;
}

// ---- Definitions ----

cParticleEffect::cParticleEffect() {
    // This name stays until a Load succeeds, so a definition whose record was refused can be told
    // by it.
    SafeStrCopy(mName, DEFAULT_EFFECT_NAME, NAME_LENGTH);
    // Each definition holds one reference of both kinds for as long as it lives; the destructor
    // gives both back.
    AddEffectDataStreamTableReference();
    AddParticleDefinitionReference();
}

cParticleEffect::~cParticleEffect() {
    ReleaseEffectDataStreamTableReference();
    // The global would otherwise point at freed memory. It stays null until some definition
    // computes its derived values again.
    if (gLongestLivedParticleEffect == this) gLongestLivedParticleEffect = nullptr;
    // Runs the emitters' destructors, which release textures, constant sets and remaining blocks,
    // before the last reference is given back.
    delete[] mEmitters;
    ReleaseParticleDefinitionReference();
}

// Needed whenever the emitters' constants have changed or the emitters have moved to another place
// in memory, because the sets point at those constants.
void cParticleEffect::RebuildConstantSets() {
    for (int32_t i = 0; i < mNumEmitters; ++i) mEmitters[i].BuildConstantSets();
}

// Changes the number of emitters, moving over as many old ones as fit and dropping the rest. On
// false the definition is unchanged. A count of 0 leaves no array. The moved emitters have no
// constant sets until the caller rebuilds them.
bool cParticleEffect::ReplaceEmitters(int32_t count, bool withParameters) {
    cParticleEmitter* emitters = nullptr;
    if (count > 0) {
        emitters = new (MAP_RENDER_PARTICLES, 0, MEM_PERM) cParticleEmitter[count];
        if (emitters == nullptr) return false;
    }
    const int32_t kept = std::min(count, mNumEmitters);
    // Every block is had before an old emitter moves, so that running out of memory leaves the definition
    // whole; an old emitter's kept block is reused.
    const eMemAnalysisPool pool = gKeepParticleParameters ? MAP_RENDER : MAP_RENDER_PARTICLES;
    for (int32_t i = 0; withParameters && i < count; ++i) {
        // Going from 3 emitters with blocks to 5 allocates blocks for places 3 and 4 alone.
        if (i < kept && mEmitters[i].mParameters != nullptr) continue;
        emitters[i].mParameters = new (pool, 0, MEM_PERM) uint8_t[EMITTER_PARAMETER_BYTES];
        if (emitters[i].mParameters == nullptr) {
            // The destructors also free the blocks handed out so far.
            delete[] emitters;
            return false;
        }
    }
    for (int32_t i = 0; i < kept; ++i) {
        // MoveFrom frees the block of its target, so the new one is set aside first. It goes back
        // if the old emitter had none; if the old one had a block, no new one was allocated and
        // nothing is lost.
        uint8_t* block = emitters[i].mParameters;
        emitters[i].mParameters = nullptr;
        emitters[i].MoveFrom(mEmitters[i]);
        if (emitters[i].mParameters == nullptr) emitters[i].mParameters = block;
    }
    // Covers the added emitters as well, which no move has given an owner.
    for (int32_t i = 0; i < count; ++i) emitters[i].mOwner = this;
    // By now the kept emitters have handed over their blocks and textures, so this releases just
    // those of the emitters that were dropped.
    delete[] mEmitters;
    mEmitters = emitters;
    mNumEmitters = count;
    return true;
}

// Reads a record in two passes: the first checks every emitter, the second copies. Any return of
// false comes before the definition's own values change. The record's bytes are copied, so the
// caller may free them afterwards.
bool cParticleEffect::Load(const uint8_t* record, uint64_t size, const char* source) {
    if (source == nullptr) source = "particles";
    if (record == nullptr || size < EFFECT_HEADER_BYTES) {
        dbPrintf("Particle file %s: an effect record of %llu bytes is shorter than its header\n", source,
                 static_cast<unsigned long long>(size));
        return false;
    }
    char name[NAME_LENGTH];
    // The name in the record may fill its field without a closing zero, so the last byte is set
    // here instead of being read.
    std::memcpy(name, record + EFFECT_NAME_OFFSET, NAME_LENGTH - 1);
    name[NAME_LENGTH - 1] = '\0';
    // The count is compared below with the number of smallest possible emitters the record could
    // hold, so an absurd count is refused before any memory is requested.
    const int32_t count = Int(record + EFFECT_EMITTER_COUNT);
    // The whole record is walked before anything is kept: a bad emitter leaves the definition as it was.
    if (count < 0 ||
        static_cast<uint64_t>(count) > (size - EFFECT_HEADER_BYTES) / (EMITTER_PARAMETER_BYTES + TEXTURE_NAME_BYTES)) {
        dbPrintf("Particle file %s: effect %s declares %d emitters, more than its record holds\n", source, name, count);
        return false;
    }
    uint64_t offset = EFFECT_HEADER_BYTES;
    for (int32_t i = 0; i < count; ++i) {
        uint64_t bytes = 0;
        // The fault text is the end of the sentence printed below, after the effect's name.
        if (const char* fault = CheckEmitterRecord(record + offset, size - offset, &bytes)) {
            dbPrintf("Particle file %s: emitter %d of effect %s %s\n", source, i, name, fault);
            return false;
        }
        // The check guarantees that bytes is no more than what is left, so offset never passes
        // size and the unsigned subtraction above cannot wrap.
        offset += bytes;
    }
    // The last step that can fail. It gives every emitter a block, which the copying below relies
    // on.
    if (!ReplaceEmitters(count, true)) {
        dbPrintf("Particle file %s: no memory for the %d emitters of effect %s\n", source, count, name);
        return false;
    }

    std::memcpy(mName, name, NAME_LENGTH);
    // Set anew on each load, since a reload may bring another name. The match is exact, including
    // case.
    mLit = true;
    for (const char* unlit : UNLIT_EFFECTS)
        if (std::strcmp(mName, unlit) == 0) mLit = false;
    mRetriggerDelayMin = Int(record + EFFECT_RETRIGGER_MIN);
    mRetriggerDelayMax = Int(record + EFFECT_RETRIGGER_MAX);
    mBurstCut = Int(record + EFFECT_BURST_CUT) != 0;
    mPriority = static_cast<int8_t>(Word(record + EFFECT_PRIORITY));

    offset = EFFECT_HEADER_BYTES;
    for (int32_t i = 0; i < count; ++i) {
        cParticleEmitter& emitter = mEmitters[i];
        const uint8_t* bytes = record + offset;
        // The whole block is copied first; the frame keys are then corrected inside the copy, so
        // the archive's bytes are not changed.
        std::memcpy(emitter.mParameters, bytes, EMITTER_PARAMETER_BYTES);
        // A reloaded emitter names its texture afresh.
        emitter.ReleaseTexture();
        // The file counts texture frames from 1.
        for (int32_t k = 0; k < NUM_KEYS; ++k) {
            uint8_t* key = emitter.mParameters + PARAM_FRAME_KEYS + 4 * k;
            // Frame 5 becomes 4 and frame 1 becomes 0; a 0 in the file stays 0 instead of turning
            // negative.
            PutFloat(key, std::max(Float(key) - 1.0f, 0.0f));
        }
        std::memcpy(emitter.mTextureName, bytes + EMITTER_PARAMETER_BYTES, TEXTURE_NAME_BYTES - 1);
        emitter.mTextureName[TEXTURE_NAME_BYTES - 1] = '\0';
        const uint8_t* shape = bytes + EMITTER_PARAMETER_BYTES + TEXTURE_NAME_BYTES;
        const int32_t shapeType = Int(bytes + PARAM_SHAPE);
        // Clears all three shapes, so a reload with another shape type leaves no data of the old
        // one.
        emitter.mBox = {};
        emitter.mLine = {};
        emitter.mRing = {};
        if (shapeType == SHAPE_BOX) emitter.mBox = {Coord3(shape), Coord3(shape + 12)};
        if (shapeType == SHAPE_LINE) emitter.mLine = {Coord3(shape), Coord3(shape + 12)};
        // A ring is stored as inner radius, outer radius and axis, in this order.
        if (shapeType == SHAPE_RING) emitter.mRing = {Float(shape), Float(shape + 4), Coord3(shape + 8)};
        // Must come after the shape data, as the box, line and ring constants are computed from
        // it.
        emitter.CacheValues();
        // Moves on by the same amount as the first pass. The shape size cannot be negative here,
        // because unknown types were refused there.
        offset += EMITTER_PARAMETER_BYTES + TEXTURE_NAME_BYTES + static_cast<uint64_t>(ShapeDataBytes(shapeType));
    }
    // Waits for the whole loop, since the particle life is the longest over all emitters and each
    // of them needs it.
    ComputeDerivedValues();
    for (int32_t i = 0; i < mNumEmitters; ++i) mEmitters[i].FreeParameters();
    return true;
}

// Gathers the values that belong to the effect as a whole, then rebuilds constant sets and bounds.
// Call it after any CacheValues, which clears the frame count that is set here.
void cParticleEffect::ComputeDerivedValues() {
    mBurstLength = 0;
    // Starts from the first emitter and not from 0, as these times can be negative: when each
    // emitter has a pre-roll of 0.5 and more, the latest start stays below 0.
    mParticleLife = mNumEmitters > 0 ? mEmitters[0].mEmissionEnd : 0.0f;
    mLatestStart = mNumEmitters > 0 ? mEmitters[0].mEmissionStart - mEmitters[0].mPreRoll : 0.0f;
    mNeedsMotionHistory = mHasBlobLife = mHasEmitterMotion = mHasOrientedEmitter = false;
    for (int32_t i = 0; i < mNumEmitters; ++i) {
        const cParticleEmitter& emitter = mEmitters[i];
        mBurstLength = std::max<int32_t>(mBurstLength, emitter.mEmissionLength);
        mParticleLife = std::max(mParticleLife, emitter.mEmissionEnd);
        // Key time 0 as the file gives it (a pre-roll is a negative start).
        mLatestStart = std::max(mLatestStart, emitter.mEmissionStart - emitter.mPreRoll);
        // One emitter with an attachment mode other than 1 is enough to ask for the motion
        // history.
        mNeedsMotionHistory = mNeedsMotionHistory || emitter.mAttachmentMode != 1;
        mHasBlobLife = mHasBlobLife || emitter.mBlobLife;
        mHasEmitterMotion = mHasEmitterMotion || emitter.mHasEmitterMotion;
        mHasOrientedEmitter = mHasOrientedEmitter || emitter.mOrientedA || emitter.mOrientedB;
    }
    // A second loop, because the life is final only after the first one. A life of 2.5 seconds
    // gives 75 frames at 30 a second.
    for (int32_t i = 0; i < mNumEmitters; ++i)
        mEmitters[i].mConstants.mTextureLayout.z = std::ceil(mParticleLife * 30.0f);
    // Follows the loop above so that the sets are built from finished constants.
    RebuildConstantSets();
    if (gLongestLivedParticleEffect == nullptr || mParticleLife > gLongestLivedParticleEffect->mParticleLife)
        gLongestLivedParticleEffect = this;
    ComputeBounds();
}

namespace {

// The largest of t * k^t over a particle's flight [0, end], as the particle constants damp a velocity;
// `logDamping` is ln k as the constants hold it. For k < 1 the curve peaks at t = -1/ln k, which may fall
// between two samples of a long flight, so it is sampled too.
float LargestDampedTravel(float logDamping, float end) {
    // A flight of 0 seconds keeps this 0 and therefore adds no travel.
    float largest = 0.0f;
    for (int32_t step = 1; step <= BOUNDS_TIME_STEPS; ++step) {
        // Steps run from end/64 to end itself, so a curve that keeps growing, as with a damping
        // factor of 1 or more, is caught at its largest value.
        const float t = end * static_cast<float>(step) / BOUNDS_TIME_STEPS;
        largest = std::max(largest, t * ParticleExp(logDamping * t));
    }
    if (logDamping < 0.0f) {
        // With a damping of 0.85 the peak lies at about 6.15 seconds. A flight of 7 seconds takes
        // that time, a flight of 4 seconds takes its own end. At the peak the result is about
        // 2.26, or 2.31 with the margin.
        const float peak = std::min(end, -1.0f / logDamping);
        largest = std::max(largest, peak * ParticleExp(logDamping * peak));
    }
    return largest * BOUNDS_SAMPLE_MARGIN;
}

// Holds offsets from a starting point, summed over calls of AddTravel. The box serves emitters
// with a fixed direction, the length those that can turn.
struct tTravel {
    COORD3 mMinimum;
    COORD3 mMaximum;
    float mLength = 0.0f;  // the farthest the travel reaches in any direction
};

// Where a velocity range (velocity plus a variation per axis), damped, and an acceleration take a point
// over a flight of `end` seconds.
void AddTravel(tTravel& travel, const COORD3& lowVelocity, const COORD3& highVelocity, float logDamping,
               const COORD3& acceleration, float end) {
    const float reach = LargestDampedTravel(logDamping, end);
    // This distance grows with time, so its largest value is the one at the end of the flight.
    const COORD3 accelerated = acceleration * (0.5f * end * end);
    const COORD3 low = lowVelocity * reach, high = highVelocity * reach;
    // The zero vector is included because the particle also occupies its starting point:
    // displacements of 4 to 10 still give a minimum of 0. Velocity and acceleration are widened
    // separately, although their extremes may fall at different times, so the box can be too large
    // but is not narrowed by one cancelling the other.
    travel.mMinimum += Min(Min(low, high), COORD3()) + Min(accelerated, COORD3());
    travel.mMaximum += Max(Max(low, high), COORD3()) + Max(accelerated, COORD3());
    float fastest = 0.0f;
    // The greatest length within a box of velocities is found at one of its eight corners. Bits 1,
    // 2 and 4 of the counter choose the high value for x, y and z.
    for (int32_t corner = 0; corner < 8; ++corner) {
        const COORD3 v = {(corner & 1) ? highVelocity.x : lowVelocity.x, (corner & 2) ? highVelocity.y : lowVelocity.y,
                          (corner & 4) ? highVelocity.z : lowVelocity.z};
        fastest = std::max(fastest, v.Length());
    }
    // Adds the lengths as if both displacements pointed the same way, which is the farthest they
    // can reach together.
    travel.mLength += fastest * reach + accelerated.Length();
}

}  // namespace

// Encloses every emitter's starting points, grown by the particles' travel and the size of their
// quads. It takes velocities, damping and accelerations from the cached constants, so it needs no
// parameter block.
void cParticleEffect::ComputeBounds() {
    // Starts inside out, so that the first point replaces both corners.
    mBoundsMin = {1e20f, 1e20f, 1e20f};
    mBoundsMax = {-1e20f, -1e20f, -1e20f};
    for (int32_t i = 0; i < mNumEmitters; ++i) {
        const cParticleEmitter& emitter = mEmitters[i];
        // A quad may be turned, so its corner counts and not its side: a size of 2 reaches about
        // 2.83.
        const float reach = emitter.mMaximumSize * SQRT_TWO;
        // An end time below 0 counts as no flight.
        const float end = std::max(emitter.mEmissionEnd, 0.0f);
        // The points particles start from (for a ring, its bounding points: every ring point lies within
        // the largest radius of its centre).
        COORD3 points[8];
        int32_t numPoints = 0;
        float ringRadius = 0.0f;
        switch (emitter.mShapeType) {
            case SHAPE_BOX:
                // The bits of the counter pick minimum or maximum for each axis, which yields all
                // eight corners.
                for (int32_t corner = 0; corner < 8; ++corner)
                    points[numPoints++] =
                        emitter.mOffset + COORD3((corner & 1) ? emitter.mBox.mMaximum.x : emitter.mBox.mMinimum.x,
                                                 (corner & 2) ? emitter.mBox.mMaximum.y : emitter.mBox.mMinimum.y,
                                                 (corner & 4) ? emitter.mBox.mMaximum.z : emitter.mBox.mMinimum.z);
                break;
            case SHAPE_LINE:
                points[numPoints++] = emitter.mOffset + emitter.mLine.mEndA;
                points[numPoints++] = emitter.mOffset + emitter.mLine.mEndB;
                break;
            case SHAPE_RING: {
                // The absolute values keep a negative radius from shrinking the bounds, and either
                // radius may be the larger one.
                ringRadius = std::max(std::fabs(emitter.mRing.mInnerRadius), std::fabs(emitter.mRing.mOuterRadius));
                // Six points, one in each direction along the three axes, hold a ring of any tilt,
                // so its axis is not needed here.
                for (int32_t axis = 0; axis < 3; ++axis) {
                    COORD3 step;
                    (&step.x)[axis] = ringRadius;
                    points[numPoints++] = emitter.mOffset + step;
                    points[numPoints++] = emitter.mOffset - step;
                }
                break;
            }
            // A point emitter starts its particles at the offset alone.
            default: points[numPoints++] = emitter.mOffset; break;
        }
        // Particle velocities are the initial velocity plus the variation range; the emitter itself may move.
        tTravel travel;
        const tParticleEmitterConstants& c = emitter.mConstants;
        const COORD3 velocity = {c.mInitialVelocity.x, c.mInitialVelocity.y, c.mInitialVelocity.z};
        const COORD3 variationMin = {c.mVelocityFudgeMin.x, c.mVelocityFudgeMin.y, c.mVelocityFudgeMin.z};
        const COORD3 variationMax = {c.mVelocityFudgeMax.x, c.mVelocityFudgeMax.y, c.mVelocityFudgeMax.z};
        const COORD3 acceleration = {c.mAcceleration.x, c.mAcceleration.y, c.mAcceleration.z};
        // The w component of mVelocityFudgeMin is the logarithm of the damping, as stored by
        // CacheValues.
        AddTravel(travel, velocity + variationMin, velocity + variationMax, c.mVelocityFudgeMin.w, acceleration, end);
        if (emitter.mHasEmitterMotion) {
            const COORD3 emitterVelocity = {c.mEmitterInitialVelocity.x, c.mEmitterInitialVelocity.y,
                                            c.mEmitterInitialVelocity.z};
            const COORD3 emitterAcceleration = {c.mEmitterAcceleration.x, c.mEmitterAcceleration.y,
                                                c.mEmitterAcceleration.z};
            // The emitter's own velocity has no variation, so it is both the low and the high end
            // of the range.
            AddTravel(travel, emitterVelocity, emitterVelocity, c.mEmitterInitialVelocity.w, emitterAcceleration, end);
        }
        const COORD3 grow = {reach, reach, reach};
        if (emitter.mOrientedA || emitter.mOrientedB) {
            // An oriented emitter turns its points, velocities and accelerations with the instance: any
            // direction is possible, so the box holds the sphere they can reach.
            float farthest = emitter.mOffset.Length() + ringRadius;
            // For a ring the offset plus the radius already covers every point; the other shapes
            // are measured by their starting points.
            if (emitter.mShapeType != SHAPE_RING)
                for (int32_t n = 0; n < numPoints; ++n) farthest = std::max(farthest, points[n].Length());
            // Starting points up to 3 away, a travel of 4 and a quad reach of 1.4 give a radius of
            // 8.4 around the effect's origin.
            const float radius = farthest + travel.mLength + reach;
            mBoundsMin = Min(mBoundsMin, {-radius, -radius, -radius});
            mBoundsMax = Max(mBoundsMax, {radius, radius, radius});
            // The sphere already contains the travel, so the box for a fixed direction is skipped.
            continue;
        }
        for (int32_t n = 0; n < numPoints; ++n) {
            // The quad's reach extends the box outwards on both sides, after the travel has been
            // added.
            mBoundsMin = Min(mBoundsMin, points[n] + travel.mMinimum - grow);
            mBoundsMax = Max(mBoundsMax, points[n] + travel.mMaximum + grow);
        }
    }
    // A travel that overflowed reaches everywhere.
    if (mNumEmitters > 0) {
        // Corners past the limit are cut back to it. An effect without emitters skips this and
        // keeps its corners inside out, with the minimum above the maximum.
        mBoundsMin = Max(mBoundsMin, {-BOUNDS_LIMIT, -BOUNDS_LIMIT, -BOUNDS_LIMIT});
        mBoundsMax = Min(mBoundsMax, {BOUNDS_LIMIT, BOUNDS_LIMIT, BOUNDS_LIMIT});
    }
}

// Moves the bounds without turning them. That is enough, because an emitter that turns with the
// instance is already enclosed by a sphere.
void cParticleEffect::GetWorldBounds(const COORD3& position, COORD3& minimum, COORD3& maximum) const {
    minimum = mBoundsMin + position;
    maximum = mBoundsMax + position;
}

// ---- Editing ----

bool cParticleEffect::SetEmitterEndTime(int32_t emitter, float seconds) {
    // Editing needs the parameter block, which is still there after a load if
    // gKeepParticleParameters was set.
    if (emitter < 0 || emitter >= mNumEmitters || mEmitters[emitter].mParameters == nullptr) return false;
    // Refused before anything is written, so a bad time leaves the emitter as it was. NaN needs
    // the separate test because it would pass the comparison. The limit is the one a load applies.
    if (!std::isfinite(seconds) || std::fabs(seconds) > MAX_KEY_TIME) return false;
    // The fifth key, 16 bytes in, is the end of the emission window.
    PutFloat(mEmitters[emitter].mParameters + PARAM_KEY_TIMES + 16, seconds);
    mEmitters[emitter].CacheValues();
    // Has to follow CacheValues, which has just cleared the constants, and brings life, frame
    // count, sets and bounds up to date.
    ComputeDerivedValues();
    return true;
}

bool cParticleEffect::SetEmitterEmissionLength(int32_t emitter, int32_t frames) {
    if (emitter < 0 || emitter >= mNumEmitters || mEmitters[emitter].mParameters == nullptr) return false;
    // Written to the block and not to the cached field, because CacheValues reads the field from
    // the block again.
    PutWord(mEmitters[emitter].mParameters + PARAM_EMISSION_LENGTH, static_cast<uint32_t>(frames));
    mEmitters[emitter].CacheValues();
    ComputeDerivedValues();
    return true;
}

bool cParticleEffect::SwapEmitters(int32_t first, int32_t second) {
    if (first < 0 || first >= mNumEmitters || second < 0 || second >= mNumEmitters) return false;
    // Moving an emitter onto itself would free its own block, so equal places stop here and count
    // as success.
    if (first == second) return true;
    // Three moves pass blocks and textures round without copying them; the temporary ends up
    // owning neither and frees nothing of theirs.
    cParticleEmitter temporary;
    temporary.MoveFrom(mEmitters[first]);
    mEmitters[first].MoveFrom(mEmitters[second]);
    mEmitters[second].MoveFrom(temporary);
    // The moves left both without sets: theirs referred to constants that stayed behind.
    mEmitters[first].BuildConstantSets();
    mEmitters[second].BuildConstantSets();
    // The effect's derived values are maxima, flags and a common box over all emitters, so the
    // order does not affect them and they are not computed again.
    return true;
}

// Compares addresses and not contents: null or an emitter of another definition gives -1, and a
// pointer taken before the array was replaced no longer identifies its emitter.
int32_t cParticleEffect::FindEmitterIndex(const cParticleEmitter* emitter) const {
    for (int32_t i = 0; i < mNumEmitters; ++i)
        if (&mEmitters[i] == emitter) return i;
    return -1;
}

// Spreads n frames over the emission window in proportion to the key times. With times 0, 1.5,
// 3.5, 4, 7 and 8 frames, key 2 becomes 4, key 3 about 4.57 and the last key 8.
bool cParticleEffect::SpreadFrameKeys(int32_t emitter, int32_t frames) {
    if (emitter < 0 || emitter >= mNumEmitters || mEmitters[emitter].mParameters == nullptr) return false;
    uint8_t* p = mEmitters[emitter].mParameters;
    const float n = static_cast<float>(frames);
    const float first = Float(p + PARAM_KEY_TIMES), last = Float(p + PARAM_KEY_TIMES + 16);
    const float span = last - first;
    PutFloat(p + PARAM_FRAME_KEYS, 0.0f);
    for (int32_t k = 2; k < NUM_KEYS - 1; ++k) {
        const float time = Float(p + PARAM_KEY_TIMES + 4 * k);
        // A window of no length would divide by zero, so its keys take frame 0.
        const float spread = span != 0.0f ? n * (time - first) / span : 0.0f;
        // A key time outside the emission window (or a vanishing window) stays within the n frames.
        PutFloat(p + PARAM_FRAME_KEYS + 4 * k, std::clamp(spread, std::min(n, 0.0f), std::max(n, 0.0f)));
    }
    // The block keeps n itself; CacheValues then caps its own copy just below the number of atlas
    // cells.
    PutFloat(p + PARAM_FRAME_KEYS + 16, n);
    mEmitters[emitter].CacheValues();
    ComputeDerivedValues();
    return true;
}

// ---- Tables ----

cParticleEffect* CreateParticleEffects(int32_t count) {
    // A count of 0 or less gives null, the same answer as a lack of memory.
    if (count <= 0) return nullptr;
    return new (MAP_RENDER_PARTICLES, 0, MEM_PERM) cParticleEffect[count];
}

// Takes arrays from CreateParticleEffects and LoadParticleEffects; null is allowed.
void DestroyParticleEffects(cParticleEffect* definitions) { delete[] definitions; }

// Builds one definition for each particle effect record of the scene and returns the array, which
// the caller passes to DestroyParticleEffects. Null means that there are no effects or that the
// scene could not be read; the second case is printed.
cParticleEffect* LoadParticleEffects(cBigFile& archive, int32_t* count) {
    // Set first, so that each early return reports 0.
    if (count != nullptr) *count = 0;
    const char* source = archive.GetPath() != nullptr && archive.GetPath()[0] != '\0' ? archive.GetPath() : "particles";
    const cEntryBytes header(archive, "SceneHeader");
    const cEntryBytes scene(archive, "SceneDescription");
    // An archive without a scene description is an ordinary case and returns without a message.
    if (!scene) return nullptr;
    if (!header || header.mSize < SCENE_HEADER_RECORD_COUNT + 4) {
        dbPrintf("Particle file %s: no scene header gives the number of scene records\n", source);
        return nullptr;
    }
    const int32_t records = Int(header.mData + SCENE_HEADER_RECORD_COUNT);
    if (records <= 0) return nullptr;
    // Multiplied in 64 bits, so a large record count cannot wrap round and pass the test.
    if (static_cast<uint64_t>(records) * SCENE_DESCRIPTION_BYTES > scene.mSize) {
        dbPrintf("Particle file %s: the scene description does not hold its %d records\n", source, records);
        return nullptr;
    }
    // Counts first, by the type word behind each name, because the definitions are allocated as
    // one array.
    int32_t effects = 0;
    for (int32_t i = 0; i < records; ++i)
        if (Word(scene.mData + static_cast<uint64_t>(i) * SCENE_DESCRIPTION_BYTES + SCENE_NAME_BYTES) ==
            SCENE_PARTICLE_EFFECT)
            ++effects;
    if (effects == 0) return nullptr;
    cParticleEffect* definitions = CreateParticleEffects(effects);
    if (definitions == nullptr) {
        dbPrintf("Particle file %s: no memory for %d effect definitions\n", source, effects);
        return nullptr;
    }
    // Moves on for records whose entry was found, so those definitions stand together at the front
    // and skipped ones leave unused definitions at the end. It stays below effects, since this
    // loop selects by the same type word as the count.
    int32_t next = 0;
    for (int32_t i = 0; i < records; ++i) {
        const uint8_t* record = scene.mData + static_cast<uint64_t>(i) * SCENE_DESCRIPTION_BYTES;
        if (Word(record + SCENE_NAME_BYTES) != SCENE_PARTICLE_EFFECT) continue;
        // The name is used as a C string below, so its closing zero must lie within the field;
        // otherwise the lookup would read on into the rest of the record.
        if (std::memchr(record, 0, SCENE_NAME_BYTES) == nullptr) {
            dbPrintf("Particle file %s: scene record %d has no terminated name\n", source, i);
            continue;
        }
        // Lives for one turn of the loop; Load copies what it needs, so the bytes can go at the
        // end of it.
        const cEntryBytes entry(archive, reinterpret_cast<const char*>(record));
        if (!entry) {
            dbPrintf("Particle file %s: scene record %d names effect %s, which the archive does not hold\n", source, i,
                     reinterpret_cast<const char*>(record));
            continue;
        }
        // A refused record keeps its definition's default name.
        definitions[next++].Load(entry.mData, entry.mSize, source);
    }
    // Reports the whole array, including definitions that still carry the default name because
    // their record was skipped or refused.
    if (count != nullptr) *count = effects;
    return definitions;
}
