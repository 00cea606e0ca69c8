// Particle drawing: the named shader constants the particle shaders read, the three vertex streams every
// particle draw shares, the hooks through which scene rendering lights particles and hands them its
// textures, and the draw states of the blend modes. The emitters and definitions that use them are in
// particleeffectfile.h.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tParticleEffectInstance;

// The particle shader constants, in the order of their names (PARTICLE_CONSTANT_NAMES).
enum eParticleConstant : int32_t {
    PARTICLE_TIME_INTERVALS,
    PARTICLE_BIRTH_PARAMS,
    PARTICLE_BIRTH_COLOUR,
    PARTICLE_COLOURS,
    PARTICLE_SIZES,
    PARTICLE_ROTATIONS,
    PARTICLE_FRAMES,
    PARTICLE_UP_VECTOR,
    PARTICLE_RIGHT_VECTOR,
    PARTICLE_EMITTER,
    PARTICLE_INITIAL_VELOCITY,
    PARTICLE_ACCELERATION,
    PARTICLE_EMITTER_DIRECTION,
    PARTICLE_EMITTER_UP_VECTOR,
    PARTICLE_VELOCITY_FUDGE_MIN,
    PARTICLE_VELOCITY_FUDGE_MAX,
    PARTICLE_TEXTURE_LAYOUT,
    PARTICLE_MISC,
    PARTICLE_MISC2,
    PARTICLE_MISC3,
    PARTICLE_SIZE_CALC_PARAMS,
    PARTICLE_EMITTER_INITIAL_VELOCITY,
    PARTICLE_EMITTER_ACCELERATION,
    PARTICLE_EMITTER_SHAPE_DATA,
    PARTICLE_EMITTER_RING_DATA,
    PARTICLE_3D_ROTATIONS,
    PARTICLE_ROTATE_BOTH_DIRECTIONS,
    PARTICLE_ROTATION_SCALE_RANGE,
    PARTICLE_INSTANCE_SH,
    PARTICLE_KEY_LIGHT,
    NUM_PARTICLE_CONSTANTS
};
extern const char* const PARTICLE_CONSTANT_NAMES[NUM_PARTICLE_CONSTANTS];
// The name's hash (HashTextCrc), as the shader constant registry knows it.
uint32_t GetParticleConstantHash(int32_t constant);

// Into the set being built on the submit stack: a copy of the values in the frame's constant memory, or
// (the reference form, for the permanent sets whose values live in the emitter) the values themselves.
// A full set builder drops the constant silently; without a render object nothing happens.
void SetParticleConstant(int32_t constant, const COORD4* values, int32_t count = 1);
void SetParticleConstantReference(int32_t constant, const COORD4* values, int32_t count = 1);

// Where constant sets of particles are begun.
inline constexpr const char* PARTICLE_EMITTER_SOURCE = "library/renderlib/common/particleemitter";

// ---- Shared vertex streams ----
inline constexpr const char* PARTICLE_INDEX_STREAM_NAME = "particle_index_stream";
inline constexpr const char* PARTICLE_UV_STREAM_NAME = "Particle UV stream";
inline constexpr const char* PARTICLE_RANDOM_STREAM_NAME = "Particle random number stream";
// Rows of the random stream a draw may start at; the stream holds twice as many, so that a draw reads up
// to this many consecutive rows from any start without wrapping.
constexpr int32_t PARTICLE_RANDOM_ROWS = 4096;
constexpr int32_t PARTICLE_RANDOM_ROW_FLOATS = 7;
// The most particles one draw carries.
constexpr int32_t MAX_PARTICLES_PER_DRAW = 4096;

struct tParticleStreams {
    int32_t mIndexStream = -1;
    int32_t mUVStream = -1;
    int32_t mRandomStream = -1;
};
// The streams, made with the first definition while a render object exists (or at the first draw that
// finds them missing); all -1 when they could not be made.
const tParticleStreams& EnsureParticleStreams();
const tParticleStreams& GetParticleStreams();
void ReleaseParticleStreams();
// Every definition constructed counts in; the last one destroyed releases the streams.
void AddParticleDefinitionReference();
void ReleaseParticleDefinitionReference();
// The render object's generation (its vertex buffer manager's serial), 0 without one: set handles made
// under one render object mean nothing in the next.
uint32_t GetParticleRenderGeneration();

// ---- Scene rendering's hooks ----
// Called once a frame per lit instance with the draw's time; writes the ambient colour and the key
// light (the instance may keep what it found for the next call). Unset, particles keep (1, 1, 1) and
// (0, 0, 0).
using tParticleLightingHook = void (*)(tParticleEffectInstance& instance, float value, COORD3& ambientColour,
                                       COORD3& keyLightDirection);
extern tParticleLightingHook ParticleLightingHook;
// The texture scene rendering publishes for particle draws (texture stage 1); -1 when it has none.
extern int32_t ParticleSceneTexture;
// The 1 x 1 particle shadow texel scene rendering wrote this frame (texture stage 3); -1 when it has none.
extern int32_t ParticleShadowTexture;

// ---- Draw states ----
// The draw-state pair of a blend mode: 0 alpha blending, 1 additive, 2 reverse subtract, any other alpha
// blending with the depth test always passing; none writes depth, culls or tests alpha.
struct tParticleDrawState {
    uint32_t mWordA = 0;
    uint32_t mWordB = 0;
};
tParticleDrawState GetParticleBlendDrawState(int32_t blendMode);
// The pair of the emitter being drawn; the default draw state until the first emitter draws.
tParticleDrawState GetCurrentParticleDrawState();
void SetCurrentParticleDrawState(const tParticleDrawState& state);

// Shader variant bits of a particle draw.
enum : int32_t {
    PARTICLE_VARIANT_MOVING = 1,
    PARTICLE_VARIANT_ORIENTED_A = 2,
    PARTICLE_VARIANT_FLAG = 4,
    PARTICLE_VARIANT_EMITTER_MOTION = 8,
    PARTICLE_VARIANT_3D_ROTATION = 16,
    PARTICLE_VARIANT_LINE = 32,
    PARTICLE_VARIANT_BOX = 64,
    PARTICLE_VARIANT_RING = 128,
    PARTICLE_VARIANT_ORIENTED_B = 256,
};

// One instanced draw of particles: nothing for a count of 0 or less or for variant bits the particle
// shader pass table has no pass for. The random stream starts at row `randomOffset` and the motion
// stream (-1: none) at row `frameBase`; one motion row serves `particlesPerFrame` particles.
void DrawParticles(int32_t count, int32_t particlesPerFrame, const tParticleDrawState& drawState, int32_t randomOffset,
                   int32_t motionVertexBuffer, int32_t frameBase, int32_t variantBits);

// Steps of a definition's draw after the motion recording: the scene textures, then per emitter and live
// instance the sort key, the instance sets, the clip plane and every live burst; then the instances'
// frame state is reset. `keyLightW` is the key light's w for the definition.
class cParticleEffect;
void DrawParticleEffectInstances(cParticleEffect& definition, float time, float keyLightW);

// Where the next debug text line of the particle draw goes (reset to 0.255 at each draw).
extern float gParticleDebugTextLine;

// Flips the white-particles switch and rebuilds the permanent constant sets of every definition of both
// particle effect managers, which hold the switch's colours.
void ToggleDrawDebugParticles();
