// Particle effect definitions as particle files (.qzp) and the scene entries of model archives hold them:
// the effect record and its emitters (a 400-byte parameter block, a texture name and shape data each), read
// once with every count and size checked against the entry, and the values derived at load that the effect
// manager, the emitter drawing and the blobs read afterwards.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBigFile;
class cParticleBlobManager;
struct tParticleEffectInstance;
class cParticleEffect;
struct tParticleCameraView;

// Sizes and field offsets of the effect record and the emitter parameter block (little-endian).
namespace particlefile {
constexpr uint32_t EFFECT_NAME_OFFSET = 4;
constexpr int32_t EFFECT_NAME_BYTES = 128;
constexpr uint32_t EFFECT_EMITTER_COUNT = 132;
constexpr uint32_t EFFECT_RETRIGGER_MIN = 136;
constexpr uint32_t EFFECT_RETRIGGER_MAX = 140;
constexpr uint32_t EFFECT_BURST_CUT = 144;
constexpr uint32_t EFFECT_PRIORITY = 148;
constexpr uint32_t EFFECT_HEADER_BYTES = 152;  // the first emitter record starts here

constexpr uint32_t EMITTER_PARAMETER_BYTES = 400;
constexpr int32_t TEXTURE_NAME_BYTES = 40;
constexpr uint32_t BOX_SHAPE_BYTES = 24;
constexpr uint32_t LINE_SHAPE_BYTES = 24;
constexpr uint32_t RING_SHAPE_BYTES = 20;
constexpr int32_t NUM_KEYS = 5;

// Offsets within the parameter block.
enum : uint32_t {
    PARAM_OFFSET = 0,                      // f32 x3
    PARAM_BLEND_MODE = 12,                 // i32
    PARAM_INITIAL_VELOCITY = 16,           // f32 x3
    PARAM_EMISSION_LENGTH = 28,            // i32, frames
    PARAM_PARTICLES_PER_FRAME = 32,        // i32
    PARAM_VELOCITY_VARIATION_MIN = 36,     // f32 x3
    PARAM_SHAPE = 48,                      // i32
    PARAM_VELOCITY_VARIATION_MAX = 52,     // f32 x3
    PARAM_DAMPING = 64,                    // f32
    PARAM_ACCELERATION = 68,               // f32 x3
    PARAM_KEY_TIMES = 80,                  // f32 x5: emission start ... emission end
    PARAM_BIRTH_COLOUR = 100,              // f32 x4, then colour keys 1 to 4 (f32 x4 each)
    PARAM_ROTATION_KEYS = 180,             // f32 x3 x5
    PARAM_SIZE_KEYS = 240,                 // f32 x5
    PARAM_FRAME_KEYS = 260,                // f32 x5, counted from 1 in the file
    PARAM_ATLAS_COLUMNS = 280,             // i32
    PARAM_ATLAS_ROWS = 284,                // i32
    PARAM_EMITTER_INITIAL_VELOCITY = 288,  // f32 x3
    PARAM_ROTATE_BOTH_DIRECTIONS = 300,    // i32 x3
    PARAM_EMITTER_ACCELERATION = 312,      // f32 x3
    PARAM_ROTATION_SCALE_RANGE = 324,      // f32 x3
    PARAM_EMITTER_DAMPING = 336,           // f32
    PARAM_ORIENTED_A = 340,                // i32
    PARAM_ORIENTED_B = 344,                // i32
    PARAM_VARIANT_FLAG = 348,              // i32
    PARAM_BLOB_TYPE = 352,                 // i32, low 8 bits signed
    PARAM_BLOB_SPAWN_INTERVAL = 356,       // i32, low 16 bits
    PARAM_BLOB_RADIUS_MIN = 360,           // f32
    PARAM_BLOB_RADIUS_MAX = 364,           // f32
    PARAM_BLOB_SPAWN_DELAY = 368,          // i32, low 8 bits signed
    PARAM_INITIAL_VELOCITY_W = 372,        // f32
    PARAM_NO_FRAME_ANIMATION = 376,        // i32
    PARAM_3D_ROTATION = 380,               // i32
    PARAM_MISC3_X = 384,                   // f32
    PARAM_MISC2_Z = 388,                   // f32
    PARAM_ATTACHMENT_MODE = 392,           // i32
    PARAM_BLOB_LIFE = 396,                 // i32
};

enum : int32_t {
    SHAPE_POINT = 0,
    SHAPE_BOX = 1,
    SHAPE_LINE = 2,
    SHAPE_RING = 3,
};

// The shape data bytes that follow an emitter's texture name; -1 for a shape type the file cannot hold.
int32_t ShapeDataBytes(int32_t shape);
// The parameter block a new emitter starts from (tools).
void DefaultEmitterParameters(uint8_t (&block)[EMITTER_PARAMETER_BYTES]);
}  // namespace particlefile

// The shape data of an emitter; only the member of its shape type is meaningful.
struct tParticleBoxShape {
    COORD3 mMinimum = {0.0f, 0.0f, 0.0f};
    COORD3 mMaximum = {3.0f, 0.0f, 3.0f};
};
struct tParticleLineShape {
    COORD3 mEndA = {0.0f, 0.0f, 0.0f};
    COORD3 mEndB = {4.0f, 0.0f, 0.0f};
};
struct tParticleRingShape {
    float mInnerRadius = 1.0f;
    float mOuterRadius = 3.0f;
    COORD3 mAxis = {0.0f, 1.0f, 0.0f};
};

// The values of an emitter's permanent shader constants, worked out at load from its parameter block so
// that the block can go; the constant sets are built from (and refer to) these. Fields that the emitter's
// kind does not use are zero.
struct tParticleEmitterConstants {
    // First set.
    COORD4 mInitialVelocity;   // gParticleInitialVelocity
    COORD4 mBirthParams;       // gParticleBirthParams
    COORD4 mTimeIntervals;     // gParticleTimeIntervals
    COORD4 mFrames;            // gParticleFrames
    COORD4 mSizes;             // gParticleSizes
    COORD4 mAcceleration;      // gParticleAcceleration
    COORD4 mVelocityFudgeMin;  // gParticleVelocityFudgeMin
    COORD4 mVelocityFudgeMax;  // gParticleVelocityFudgeMax
    // Second set.
    COORD4 mTextureLayout;           // gParticleTextureLayout (z from the definition's particle life)
    COORD4 mMisc2;                   // gParticleMisc2
    COORD4 mMisc3;                   // gParticleMisc3
    COORD4 mBirthColour;             // gParticleBirthColour
    COORD4 mColours[4];              // gParticleColours: R, G, B and A deltas over the five colour keys
    COORD4 mEmitterInitialVelocity;  // gParticleEmitterInitialVelocity (emitters with emitter motion)
    COORD4 mEmitterAcceleration;     // gParticleEmitterAcceleration (emitters with emitter motion)
    COORD4 mEmitterShapeData;        // gParticleEmitterShapeData (box and line, without emitter motion)
    COORD4 mEmitterRingData[2];      // gParticleEmitterRingData (ring, without emitter motion)
    COORD4 mRotations;               // gParticleRotations: x deltas, or with 3D rotation rotation key 0
    // Third set (3D rotation only).
    COORD4 m3DRotations[3];        // gParticle3DRotations: x, y and z deltas
    COORD4 mRotateBothDirections;  // gParticleRotateBothDirections
    COORD4 mRotationScaleRange;    // gParticleRotationScaleRange
};

// One emitter of a definition (`mEmitters`): cached values of its parameter block.
class cParticleEmitter {
public:
    static constexpr int32_t NUM_CONSTANT_SETS = 3;

    cParticleEmitter() = default;
    ~cParticleEmitter();
    cParticleEmitter(const cParticleEmitter&) = delete;
    cParticleEmitter& operator=(const cParticleEmitter&) = delete;

    // Takes over another emitter's values and texture reference (the other keeps none). The constant sets
    // of both refer to the other's constants, which stay behind: both are released and left at -1, and the
    // owner builds the moved emitter's sets afresh.
    void MoveFrom(cParticleEmitter& other);

    // The shape data of the emitter's shape type, or null for another type.
    const tParticleBoxShape* GetBox() const { return mShapeType == particlefile::SHAPE_BOX ? &mBox : nullptr; }
    const tParticleLineShape* GetLine() const { return mShapeType == particlefile::SHAPE_LINE ? &mLine : nullptr; }
    const tParticleRingShape* GetRing() const { return mShapeType == particlefile::SHAPE_RING ? &mRing : nullptr; }
    uint16_t GetCachedBlobSpawnRate() const { return mBlobSpawnInterval; }
    // The parameter block while it is kept (editing tools), else null.
    const uint8_t* GetParameters() const { return mParameters; }

    // Caches the values of the parameter block (already copied into mParameters) and the shape data.
    void CacheValues();
    // Releases the parameter block unless the keep-parameters switch is on.
    void FreeParameters();
    // Queues the release of the texture reference (the render object's deferred list) and forgets it.
    void ReleaseTexture();
    // Queues the release of the permanent constant sets (the render object's constant set stack) and
    // forgets them.
    void ReleaseConstantSets();
    // The permanent constant sets afresh from the cached values (nothing while no render object exists).
    void BuildConstantSets();
    bool HasConstantSets() const { return mConstantSets[0] != -1 || mConstantSets[1] != -1 || mConstantSets[2] != -1; }

    // ---- Drawing (particleemitter.cpp) ----
    // Whether the instance's motion history places this emitter's particles: it is moving, holds a stream
    // of its own, and the emitter is not attached.
    bool IsMoving(const tParticleEffectInstance& instance) const;
    int32_t GetVariantBits(bool moving) const;
    // One burst of an instance: the stream time, the time since the burst started, the emission window's
    // length, the burst's random seed and the particles' life.
    void Draw(const tParticleEffectInstance& instance, float streamTime, float sinceStart, float window, int32_t seed,
              float life) const;

    int32_t mConstantSets[NUM_CONSTANT_SETS] = {-1, -1, -1};  // permanent constant set handles
    uint32_t mConstantSetGeneration = 0;                      // the render object they were made in
    uint16_t mEmissionLength = 0;                             // frames
    uint16_t mParticlesPerFrame = 0;
    uint16_t mBlobSpawnInterval = 0;  // frames; 5 when the file gives 0 with a blob type
    int8_t mBlobType = -1;            // -1 none
    int8_t mBlobSpawnDelay = 0;       // frames
    uint8_t mBlendMode = 0;
    uint8_t mShapeType = particlefile::SHAPE_POINT;
    float mEmissionStart = 0.0f;  // seconds: key time 0 clamped at 0
    float mEmissionEnd = 0.0f;    // seconds: key time 4
    float mPreRoll = 0.0f;        // seconds: max(0, -key time 0)
    COORD3 mOffset;
    int32_t mAttachmentMode = 0;  // 1: needs no motion history; non-zero: drawn as not moving
    bool mOrientedA = false;
    bool mOrientedB = false;
    bool m3DRotation = false;
    bool mVariantFlag = false;
    bool mAttached = false;  // attachment mode non-zero
    bool mBlobLife = false;
    bool mHasEmitterMotion = false;            // a non-zero emitter initial velocity or acceleration component
    bool mShapeModifierRefusedLogged = false;  // a shape modifier on a shape other than a box was logged
    float mBlobRadiusMinimum = 1e-6f;
    float mBlobRadiusMaximum = 0.0f;
    float mMaximumSize = 0.0f;      // the largest size key by magnitude
    float mVelocityDamping = 0.0f;  // as the file gives it: blobs damp by it, and not at all when it is not above 0
    tParticleEmitterConstants mConstants;

    cParticleEffect* mOwner = nullptr;
    uint8_t* mParameters = nullptr;  // EMITTER_PARAMETER_BYTES while loading (or while kept)
    tParticleBoxShape mBox;
    tParticleLineShape mLine;
    tParticleRingShape mRing;
    int32_t mTexture = -1;  // resolved from the texture name; -1 until then
    char mTextureName[particlefile::TEXTURE_NAME_BYTES] = {};
};

// Called when a burst of an instance starts, with the instance's position and the definition's user data.
using tParticleStartCallback = void (*)(const COORD3& position, int32_t userData);

// One particle effect definition.
class cParticleEffect {
public:
    static constexpr int32_t NAME_LENGTH = particlefile::EFFECT_NAME_BYTES;

    cParticleEffect();
    ~cParticleEffect();
    cParticleEffect(const cParticleEffect&) = delete;
    cParticleEffect& operator=(const cParticleEffect&) = delete;

    // Loads the definition from one effect record. A record that does not hold what it declares is refused
    // with a logged error and leaves the definition as it was (for a fresh one: "default_effect_name", no
    // emitters). `source` names the file in the log.
    bool Load(const uint8_t* record, uint64_t size, const char* source);

    // The derived values of the definition from its emitters: burst length, particle life, latest start,
    // the four flags and each emitter's constants; then the bounds.
    void ComputeDerivedValues();
    void ComputeBounds();
    // The definition's bounds moved to a position.
    void GetWorldBounds(const COORD3& position, COORD3& minimum, COORD3& maximum) const;

    // ---- Editing (tools, with the keep-parameters switch on) ----
    // False for an index outside the emitters or an emitter without its parameter block.
    bool SetEmitterEndTime(int32_t emitter, float seconds);
    bool SetEmitterEmissionLength(int32_t emitter, int32_t frames);
    bool SwapEmitters(int32_t first, int32_t second);
    int32_t FindEmitterIndex(const cParticleEmitter* emitter) const;  // -1 when not one of its emitters
    // Spreads n texture frames over the emitter's key times.
    bool SpreadFrameKeys(int32_t emitter, int32_t frames);

    char mName[NAME_LENGTH];
    int8_t mPriority = 0;
    int32_t mBurstLength = 0;        // frames: the largest emission length of the emitters
    int32_t mRetriggerDelayMin = 0;  // frames
    int32_t mRetriggerDelayMax = 0;  // frames; 0: the definition does not repeat
    bool mBurstCut = false;
    float mParticleLife = 0.0f;        // seconds: the largest emission end of the emitters
    float mLatestStart = 0.0f;         // seconds: the largest key time 0 of the emitters
    bool mNeedsMotionHistory = false;  // an emitter with an attachment mode other than 1
    bool mHasBlobLife = false;         // an emitter with the blob life flag
    bool mHasEmitterMotion = false;    // an emitter with emitter motion
    bool mHasOrientedEmitter = false;  // an emitter with oriented flag A or B
    COORD3 mBoundsMin;                 // relative to the effect's position
    COORD3 mBoundsMax;

    cParticleEmitter* mEmitters = nullptr;  // counted array (MAP_RENDER_PARTICLES)
    int32_t mNumEmitters = 0;

    // Instance bookkeeping of the effect manager.
    int32_t mFirstInstance = -1;
    int32_t mLiveCount = 0;
    int32_t mMaxLiveCount = 0;
    cParticleEffect* mNextActive = nullptr;
    uint8_t mInActiveList = 0;
    bool mDrawnInEveryPass = true;
    bool mLit = true;
    tParticleStartCallback mStartCallback = nullptr;
    int32_t mStartCallbackData = -1;
    // Set once an instance found no effect data stream long enough, so that it is logged once.
    bool mEffectDataStreamTooShortLogged = false;

    // Every emitter's permanent constant sets released and built again.
    void RebuildConstantSets();

    // ---- The effect manager's per-frame work on the definition's instances ----
    // One update; true while at least one instance is alive.
    bool UpdateInstances(float time, cParticleBlobManager* blobs);
    void Restart(int32_t slot, float time);
    void DrawInstances(float time, const tParticleCameraView& view, uint8_t replay);
    // The names of the live instances near the camera; labels counts those drawn this frame.
    void DrawDebugNames(const tParticleCameraView& view, int32_t& labels) const;

private:
    // A new emitter array of `count` (each with a parameter block when asked), the old emitters moved in up
    // to the smaller count; on failure the definition keeps its emitters.
    bool ReplaceEmitters(int32_t count, bool withParameters);
};

// A counted table of definitions (primary heap, permanent, MAP_RENDER_PARTICLES), each freshly constructed;
// null when count is not above 0 or the allocation fails.
cParticleEffect* CreateParticleEffects(int32_t count);
void DestroyParticleEffects(cParticleEffect* definitions);

// The definitions of an archive's type-13 scene records, in record order, in a new table: null when the
// archive has no scene description or no type-13 record (the caller keeps the table it has). A record
// whose entry is missing or refused uses no definition; the definitions left over keep their default name.
// `count` receives the table's size.
cParticleEffect* LoadParticleEffects(cBigFile& archive, int32_t* count);

// Whether emitters keep their parameter blocks after load (tools that edit definitions); off by default.
extern bool gKeepParticleParameters;
// The definition with the longest particle life loaded so far (null before any).
extern const cParticleEffect* gLongestLivedParticleEffect;

// The logarithm and power the particle constants and bounds use: ln by its Pade form, exp by its Taylor
// series to the ninth power. ParticleLog gives 0 for a value not above 0.
float ParticleLog(float value);
float ParticleExp(float value);
float ParticlePow(float base, float exponent);
