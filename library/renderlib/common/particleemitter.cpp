// Particle drawing. Nothing is simulated per particle on the CPU: each emitter's values become permanent
// constant sets at load, each instance records where it went once a frame, and each emitter draws every
// live burst of every instance with one instanced draw whose constants describe the burst.
#include "library/renderlib/common/particleemitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particleeffectfile.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

using namespace particlefile;

// A constant's number is its position here: GetParticleConstantHash hashes entry i for constant i.
// Moving or inserting a name without the same change to the constants' numbers sends values to a
// different shader constant.
const char* const PARTICLE_CONSTANT_NAMES[NUM_PARTICLE_CONSTANTS] = {
    "gParticleTimeIntervals",
    "gParticleBirthParams",
    "gParticleBirthColour",
    "gParticleColours",
    "gParticleSizes",
    "gParticleRotations",
    "gParticleFrames",
    "gParticleUpVector",
    "gParticleRightVector",
    "gParticleEmitter",
    "gParticleInitialVelocity",
    "gParticleAcceleration",
    "gParticleEmitterDirection",
    "gParticleEmitterUpVector",
    "gParticleVelocityFudgeMin",
    "gParticleVelocityFudgeMax",
    "gParticleTextureLayout",
    "gParticleMisc",
    "gParticleMisc2",
    "gParticleMisc3",
    "gParticleSizeCalcParams",
    "gParticleEmitterInitialVelocity",
    "gParticleEmitterAcceleration",
    "gParticleEmitterShapeData",
    "gParticleEmitterRingData",
    "gParticle3DRotations",
    "gParticleRotateBothDirections",
    "gParticleRotationScaleRange",
    "gParticleInstanceSH",
    "gParticleKeyLight",
};

// While this is null, instances keep the white ambient colour and the zero key light direction
// that ResetInstanceFrameState leaves behind.
tParticleLightingHook ParticleLightingHook = nullptr;
int32_t ParticleSceneTexture = -1;
// At -1 the shadow stage is left as it was, unlike the scene texture, which is bound whatever its
// value.
int32_t ParticleShadowTexture = -1;
// The height of the next debug line. Each emitter draw that prints moves it down by 0.015, so from
// 0.255 the third line lands at 0.285.
float gParticleDebugTextLine = 0.255f;

namespace {

constexpr float FRAMES = PARTICLE_FRAMES_PER_SECOND;
// Sort keys: farther instances get smaller keys and draw first; bit 27 marks a back-to-front key.
constexpr float SORT_KEY_RANGE = 134217712.0f;
// The range above is 16 below this bit, so for depths from 0 to 1 the distance part cannot reach
// it, and setting the bit loses nothing of the distance.
constexpr uint32_t TRANSLUCENT_SORT_KEY = 0x8000000u;
constexpr float SORT_KEY_CROSS_HALF_SIZE = 0.045720555f;
// The texture state the scene textures are bound with.
constexpr int32_t SCENE_TEXTURE_STATE = 1;
// The system texture white particles are drawn with (fully opaque).
constexpr int32_t DEBUG_PARTICLE_TEXTURE = 2;
// Draws start at a row below PARTICLE_RANDOM_ROWS, so with two copies even the last start row has
// a full set of rows after it before the buffer ends.
constexpr int32_t NUM_RANDOM_STREAM_ROWS = 2 * PARTICLE_RANDOM_ROWS;

// Shared by every emitter. The handles may outlive the render object they came from, so they are
// checked by name before they are reused or released.
tParticleStreams gStreams;
int32_t gDefinitionReferences = 0;
// Passes the blend state from DrawParticleEffectInstances to cParticleEmitter::Draw, which has no
// parameter for it; whoever calls Draw has to set it first.
tParticleDrawState gCurrentDrawState{DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B};

// What white particles are drawn with, referred to by the permanent sets while the switch is on.
const COORD4 DEBUG_BIRTH_COLOUR{1.0f, 1.0f, 1.0f, 0.5f};
// Four entries, because the set that refers to them binds the colours with a count of 4.
const COORD4 DEBUG_COLOURS[4] = {};

// A part of a frame counts as a whole one: 0.5 s gives 15 frames, 0.51 s is 15.3 and gives 16.
int32_t CeilFrames(float seconds) { return static_cast<int32_t>(std::ceil(seconds * FRAMES)); }
// The 0.001 makes up for float rounding just under a frame boundary: 2.9995 frames become 3, not
// 2. The cast cuts towards zero, so negative times can give negative indices, which Modulo then
// folds back.
int64_t FrameIndex(float seconds) { return static_cast<int64_t>(seconds * FRAMES + 0.001f); }
// The remainder in [0, modulus) whatever the sign; modulus at least 1.
int64_t Modulo(int64_t value, int64_t modulus) {
    // The C++ remainder takes the sign of the dividend: -3 % 8 is -3, which becomes 5 here. A
    // negative result would otherwise be used as a row offset into a stream.
    const int64_t remainder = value % modulus;
    return remainder < 0 ? remainder + modulus : remainder;
}

// Takes a vector from the instance's own axes to world directions. The position is not added, so
// it suits offsets as well as directions.
COORD3 Rotated(const tParticleEffectInstance& instance, const COORD3& v) {
    return instance.mAxes[0] * v.x + instance.mAxes[1] * v.y + instance.mAxes[2] * v.z;
}

// The common path of both public setters. Outside a BeginSet and EndSet pair, or without a render
// object, the call has no effect and the caller is not told.
void SetConstantOnStack(int32_t constant, const COORD4* values, int32_t count, bool copy) {
    if (constant < 0 || constant >= NUM_PARTICLE_CONSTANTS || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    if (stack == nullptr || names == nullptr || !stack->IsBuilding()) return;
    // A full builder drops the constant: only the copy form says nothing, so room is checked first.
    if (stack->GetSetUnderConstruction().mCount >= cShaderConstantSetStack::MAX_PAIRS) return;
    const uint32_t hash = GetParticleConstantHash(constant);
    const int32_t index = names->GetConstantIndex(hash);
    // The copy form serves values that live on the caller's stack, such as the per-burst constants
    // in Draw. The other form hands over the pointer itself, so the values must stay in place as
    // long as the set is used.
    if (copy)
        stack->SetConstantCopy(hash, index, count, values);
    else
        stack->SetConstant(hash, index, count, values);
}

// Null both without a render object and when the object has no stack, so callers need a single
// check.
cShaderConstantSetStack* SubmitStack() {
    return RenderObjectExists() ? cSubmitRender::Instance().GetShaderConstantSetStack() : nullptr;
}

// Whether the handle still names a live buffer of that name (vertex or index buffer manager).
template <typename Manager>
bool BufferNamed(Manager* buffers, int32_t handle, const char* name) {
    if (buffers == nullptr || handle < 0) return false;
    const auto* record = buffers->GetRecord(handle);
    // The name alone is not enough: a record whose reference count has dropped to zero counts as
    // gone, and its stream is made again.
    return record != nullptr && record->GetRefCount() > 0 && std::strcmp(record->mName, name) == 0;
}

int32_t MakeIndexStream(cSubmitRender& render) {
    const int32_t handle = render.CreateIndexBuffer(4, 4, MAP_RENDER_PARTICLES, PARTICLE_INDEX_STREAM_NAME);
    if (handle == -1) return -1;
    if (auto* indices = static_cast<uint32_t*>(render.LockIndexBuffer(handle))) {
        for (uint32_t i = 0; i < 4; ++i) indices[i] = i;
        render.UnlockIndexBuffer(handle);
    }
    return handle;
}

// The corners are in strip order: with indices 0 to 3 the triangles 0-1-2 and 1-2-3 together cover
// the unit square. Another order would fold the quad.
int32_t MakeUVStream(cSubmitRender& render) {
    const int32_t handle =
        render.CreateVertexBufferForDeclaration(4, 2 * sizeof(float), MAP_RENDER_PARTICLES, PARTICLE_UV_STREAM_NAME, 0);
    if (handle == -1) return -1;
    if (auto* uv = static_cast<float*>(render.LockVertexBuffer(handle, 0, 0, 0))) {
        const float corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(uv, corners, sizeof(corners));
        render.UnlockVertexBuffer(handle);
    }
    return handle;
}

int32_t MakeRandomStream(cSubmitRender& render) {
    const int32_t handle =
        render.CreateVertexBufferForDeclaration(NUM_RANDOM_STREAM_ROWS, PARTICLE_RANDOM_ROW_FLOATS * sizeof(float),
                                                MAP_RENDER_PARTICLES, PARTICLE_RANDOM_STREAM_NAME, 0);
    if (handle == -1) return -1;
    auto* rows = static_cast<float*>(render.LockVertexBuffer(handle, 0, 0, 0));
    if (rows == nullptr) return handle;
    for (int32_t i = 0; i < PARTICLE_RANDOM_ROWS; ++i) {
        float* row = rows + static_cast<size_t>(i) * PARTICLE_RANDOM_ROW_FLOATS;
        // Maps the source's 0 to 1 onto -100 to 100: a draw of 0.75 gives 50. The next two columns
        // go to -1 to 1, where 0.75 gives 0.5, and the three after them stay in 0 to 1.
        row[0] = ParticleRandom01() * 200.0f - 100.0f;
        row[1] = ParticleRandom01() * 2.0f - 1.0f;
        row[2] = ParticleRandom01() * 2.0f - 1.0f;
        for (int32_t k = 3; k < 6; ++k) row[k] = ParticleRandom01();
        row[6] = static_cast<float>(i);
    }
    // The second half repeats the first, each row with its own index.
    for (int32_t i = PARTICLE_RANDOM_ROWS; i < NUM_RANDOM_STREAM_ROWS; ++i) {
        float* row = rows + static_cast<size_t>(i) * PARTICLE_RANDOM_ROW_FLOATS;
        // Copies six of the row's floats and leaves out the seventh, the row index, which differs
        // between the halves. A draw that runs over the end of the first half thus goes on with
        // the values of row 0.
        std::memcpy(row, row - static_cast<size_t>(PARTICLE_RANDOM_ROWS) * PARTICLE_RANDOM_ROW_FLOATS,
                    6 * sizeof(float));
        row[6] = static_cast<float>(i);
    }
    render.UnlockVertexBuffer(handle);
    return handle;
}

// The instance's clip plane in clip space for this frame's layer: the plane transformed by the inverse
// transpose of projection x view. False when that product cannot be inverted (the plane is then off).
bool BuildClipSpacePlane(tParticleEffectInstance& instance, cSubmitRender& render) {
    // Already worked out for an earlier emitter of this definition. ResetInstanceFrameState clears
    // the pointer after the draw, so a plane made for one view is not used with the next.
    if (instance.mClipPlaneClipSpace != nullptr) return true;
    const MATRIX44* projection = render.GetProjectionMatrix();
    const MATRIX44* view = render.GetViewMatrix();
    if (projection == nullptr || view == nullptr) return false;
    MATRIX44 product;
    MATRIX44::Multiply(*projection, *view, product);
    // The result is used as the determinant: zero means there is no inverse. The inversion and the
    // transpose are both needed because a plane transformed this way keeps its dot product with
    // points transformed by the matrix itself, so the same points stay on the same side.
    if (product.Invert() == 0.0f) return false;
    product.TransposeInPlace();
    COORD4* copy = render.AllocateCOORD4s(1);
    if (copy == nullptr) return false;
    const COORD4 plane = product.TransformCOORD4(
        COORD4(instance.mClipPlane[0], instance.mClipPlane[1], instance.mClipPlane[2], instance.mClipPlane[3]));
    // A nearly singular product inverts to huge or infinite values: no plane rather than a NaN one.
    if (!std::isfinite(plane.x) || !std::isfinite(plane.y) || !std::isfinite(plane.z) || !std::isfinite(plane.w))
        return false;
    *copy = plane;
    // Stored only after the finite check, so a failed attempt leaves the pointer null and the next
    // emitter tries again.
    instance.mClipPlaneClipSpace = copy;
    return true;
}

}  // namespace

// An index outside the table gives 0 instead of reading past its end.
uint32_t GetParticleConstantHash(int32_t constant) {
    struct tHashes {
        uint32_t mValues[NUM_PARTICLE_CONSTANTS];
        tHashes() {
            for (int32_t i = 0; i < NUM_PARTICLE_CONSTANTS; ++i) mValues[i] = HashTextCrc(PARTICLE_CONSTANT_NAMES[i]);
        }
    };
    // Built on the first call and kept, so the names are hashed once and not for every constant of
    // every draw.
    static const tHashes hashes;
    return constant >= 0 && constant < NUM_PARTICLE_CONSTANTS ? hashes.mValues[constant] : 0;
}

// For values that may go out of scope right after the call.
void SetParticleConstant(int32_t constant, const COORD4* values, int32_t count) {
    SetConstantOnStack(constant, values, count, true);
}

// For values that outlast the set, as the emitter's own constants and the debug colours do.
// Passing the address of a local here would leave the set pointing at a dead stack frame.
void SetParticleConstantReference(int32_t constant, const COORD4* values, int32_t count) {
    SetConstantOnStack(constant, values, count, false);
}

// ---- Streams ----

const tParticleStreams& EnsureParticleStreams() {
    // Without a render object nothing can be checked or made, so the handles are returned as they
    // stand. Otherwise the three streams are checked one by one, and only one that is gone is made
    // again; a creation that failed with -1 is retried at the next call.
    if (!RenderObjectExists()) return gStreams;
    cSubmitRender& render = cSubmitRender::Instance();
    // A handle of a render object made since may name another buffer: the name tells.
    if (!BufferNamed(render.GetIndexBufferManager(), gStreams.mIndexStream, PARTICLE_INDEX_STREAM_NAME))
        gStreams.mIndexStream = MakeIndexStream(render);
    if (!BufferNamed(render.GetVertexBufferManager(), gStreams.mUVStream, PARTICLE_UV_STREAM_NAME))
        gStreams.mUVStream = MakeUVStream(render);
    if (!BufferNamed(render.GetVertexBufferManager(), gStreams.mRandomStream, PARTICLE_RANDOM_STREAM_NAME))
        gStreams.mRandomStream = MakeRandomStream(render);
    return gStreams;
}

// Gives the handles unchecked: they may be unset or belong to an earlier render object. Drawing
// goes through EnsureParticleStreams instead.
const tParticleStreams& GetParticleStreams() { return gStreams; }

// A buffer is released only if the handle still names it; after a change of render object the same
// number could be somebody else's buffer. The handles are forgotten in either case, so the next
// draw or first reference makes new ones.
void ReleaseParticleStreams() {
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        if (BufferNamed(render.GetIndexBufferManager(), gStreams.mIndexStream, PARTICLE_INDEX_STREAM_NAME))
            render.ReleaseIndexBuffer(&gStreams.mIndexStream);
        if (BufferNamed(render.GetVertexBufferManager(), gStreams.mUVStream, PARTICLE_UV_STREAM_NAME))
            render.ReleaseVertexBuffer(&gStreams.mUVStream);
        if (BufferNamed(render.GetVertexBufferManager(), gStreams.mRandomStream, PARTICLE_RANDOM_STREAM_NAME))
            render.ReleaseVertexBuffer(&gStreams.mRandomStream);
    }
    gStreams = tParticleStreams{};
}

// Only the step from 0 to 1 makes the streams. Each call needs its matching release, or the
// buffers stay after the last definition is gone.
void AddParticleDefinitionReference() {
    if (gDefinitionReferences++ == 0) EnsureParticleStreams();
}

void ReleaseParticleDefinitionReference() {
    // A release without a reference is ignored, so the count cannot go below zero and make the
    // next first reference miss the step from 0.
    if (gDefinitionReferences > 0 && --gDefinitionReferences == 0) ReleaseParticleStreams();
}

// Tells one render object from the next by its vertex buffer manager's serial. Emitters store it
// when they build their sets and compare it at each draw, since set handles from another render
// object mean nothing to the present one.
uint32_t GetParticleRenderGeneration() {
    if (!RenderObjectExists()) return 0;
    const cVertexBufferManager* buffers = cSubmitRender::Instance().GetVertexBufferManager();
    return buffers != nullptr ? buffers->GetSerial() : 0;
}

// ---- Draw states ----

tParticleDrawState GetParticleBlendDrawState(int32_t blendMode) {
    switch (blendMode) {
        case 0: return {0x0000F190u, 0x00000073u};
        case 1: return {0x0000F090u, 0x00000073u};
        case 2: return {0x0000F092u, 0x00000073u};
        // Unknown modes land here and not on mode 0: the first word is the same but the second
        // differs.
        default: return {0x0000F190u, 0x00000077u};
    }
}

tParticleDrawState GetCurrentParticleDrawState() { return gCurrentDrawState; }
void SetCurrentParticleDrawState(const tParticleDrawState& state) { gCurrentDrawState = state; }

void DrawParticles(int32_t count, int32_t particlesPerFrame, const tParticleDrawState& drawState, int32_t randomOffset,
                   int32_t motionVertexBuffer, int32_t frameBase, int32_t variantBits) {
    if (count <= 0 || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    const tParticleShaderPass& pass = render.GetParticleShaderPass(variantBits);
    // Without a shader pass for this combination of variant bits the draw is left out, before a
    // stream is touched or a declaration acquired.
    if (pass.mDefinitionId == -1 || pass.mPass < 0) return;
    const tParticleStreams& streams = EnsureParticleStreams();
    // Paired with the release at the end; a return added in between would have to release it too.
    int32_t declaration = render.AcquireVertexDeclaration(static_cast<uint32_t>(pass.mDefinitionId), pass.mPass);
    render.SetVertexDeclaration(declaration);
    render.SetIndexBuffer(streams.mIndexStream);
    render.SetStreamSource(0, streams.mUVStream);
    render.SetStreamSource(1, streams.mRandomStream);
    render.SetStreamSource(2, motionVertexBuffer);
    render.SetStreamSource(3, -1);
    // The quad's four corners per particle; one random row per particle from the offset, one motion row
    // per frame's worth of particles from the frame base.
    const int32_t offsets[4] = {0, randomOffset, motionVertexBuffer != -1 ? frameBase : 0, 0};
    // With 3 particles per frame and frame base 5, particles 0 to 2 read motion row 5 and
    // particles 3 to 5 row 6. The lower limit of 1 keeps an emitter with a zero rate from asking
    // for a step of 0.
    const int32_t frequencies[3] = {1, std::max(particlesPerFrame, 1), 0};
    render.DrawInstancedIndexedPrimitives(PRIM_TRIANGLE_STRIP, offsets, frequencies, 4, 4,
                                          std::min(count, MAX_PARTICLES_PER_DRAW), drawState.mWordA, drawState.mWordB,
                                          pass.mDefinitionId, pass.mPass, 0);
    // Other draws set their own streams; the instance streams go so that none inherits them.
    render.SetStreamSource(1, -1);
    render.SetStreamSource(2, -1);
    render.ReleaseVertexDeclaration(&declaration);
}

// ---- Emitters ----

void cParticleEmitter::BuildConstantSets() {
    // The old sets go first so that a rebuild does not leak them. Without a stack the emitter is
    // then left with no sets, and the next draw of its definition tries again.
    ReleaseConstantSets();
    cShaderConstantSetStack* stack = SubmitStack();
    if (stack == nullptr) return;
    mConstantSetGeneration = GetParticleRenderGeneration();
    const tParticleEmitterConstants& c = mConstants;
    const bool white = gDrawDebugParticles;

    // Up to three sets: motion and timing, then look and emitter shape, then the rotation in three
    // dimensions. They hold references into this emitter's mConstants, so those must stay at the
    // same address while the sets are in use.
    stack->BeginSet(PARTICLE_EMITTER_SOURCE, __LINE__);
    SetParticleConstantReference(PARTICLE_INITIAL_VELOCITY, &c.mInitialVelocity);
    SetParticleConstantReference(PARTICLE_BIRTH_PARAMS, &c.mBirthParams);
    SetParticleConstantReference(PARTICLE_TIME_INTERVALS, &c.mTimeIntervals);
    SetParticleConstantReference(PARTICLE_FRAMES, &c.mFrames);
    SetParticleConstantReference(PARTICLE_SIZES, &c.mSizes);
    SetParticleConstantReference(PARTICLE_ACCELERATION, &c.mAcceleration);
    SetParticleConstantReference(PARTICLE_VELOCITY_FUDGE_MIN, &c.mVelocityFudgeMin);
    SetParticleConstantReference(PARTICLE_VELOCITY_FUDGE_MAX, &c.mVelocityFudgeMax);
    mConstantSets[0] = stack->EndSet();

    stack->BeginSet(PARTICLE_EMITTER_SOURCE, __LINE__);
    SetParticleConstantReference(PARTICLE_TEXTURE_LAYOUT, &c.mTextureLayout);
    SetParticleConstantReference(PARTICLE_MISC2, &c.mMisc2);
    SetParticleConstantReference(PARTICLE_MISC3, &c.mMisc3);
    SetParticleConstantReference(PARTICLE_BIRTH_COLOUR, white ? &DEBUG_BIRTH_COLOUR : &c.mBirthColour);
    SetParticleConstantReference(PARTICLE_COLOURS, white ? DEBUG_COLOURS : c.mColours, 4);
    // Emitter motion comes before shape: a box emitter that moves gets the velocity pair and not
    // its box data.
    if (mHasEmitterMotion) {
        SetParticleConstantReference(PARTICLE_EMITTER_INITIAL_VELOCITY, &c.mEmitterInitialVelocity);
        SetParticleConstantReference(PARTICLE_EMITTER_ACCELERATION, &c.mEmitterAcceleration);
    } else if (mShapeType == SHAPE_BOX || mShapeType == SHAPE_LINE) {
        SetParticleConstantReference(PARTICLE_EMITTER_SHAPE_DATA, &c.mEmitterShapeData);
    } else if (mShapeType == SHAPE_RING) {
        SetParticleConstantReference(PARTICLE_EMITTER_RING_DATA, c.mEmitterRingData, 2);
    }
    // The plain rotations go in exactly one set: here in the second, or in the third with the 3D
    // constants. The early return leaves that third set unbuilt.
    if (!m3DRotation) {
        SetParticleConstantReference(PARTICLE_ROTATIONS, &c.mRotations);
        mConstantSets[1] = stack->EndSet();
        return;
    }
    mConstantSets[1] = stack->EndSet();

    stack->BeginSet(PARTICLE_EMITTER_SOURCE, __LINE__);
    SetParticleConstantReference(PARTICLE_3D_ROTATIONS, c.m3DRotations, 3);
    SetParticleConstantReference(PARTICLE_ROTATE_BOTH_DIRECTIONS, &c.mRotateBothDirections);
    SetParticleConstantReference(PARTICLE_ROTATION_SCALE_RANGE, &c.mRotationScaleRange);
    SetParticleConstantReference(PARTICLE_ROTATIONS, &c.mRotations);
    mConstantSets[2] = stack->EndSet();
}

// Decides between two ways of placing particles: from the recorded motion stream, or from the
// instance's present position. Draw uses the one answer for the constants, the stream and the
// shader variant, which have to agree.
bool cParticleEmitter::IsMoving(const tParticleEffectInstance& instance) const {
    // Without a stream buffer of its own the instance has no history to follow: it draws as standing.
    return instance.mMotionFramesRemaining > 0 && mAttachmentMode == 0 &&
           GetEffectDataStreamVertexBuffer(instance.mEffectDataStream) != -1;
}

// The bits choose the shader pass in DrawParticles. At most one of the three shape bits can be
// set, as they come from one field; the others combine freely.
int32_t cParticleEmitter::GetVariantBits(bool moving) const {
    int32_t bits = 0;
    if (moving) bits |= PARTICLE_VARIANT_MOVING;
    if (mOrientedA) bits |= PARTICLE_VARIANT_ORIENTED_A;
    if (mVariantFlag) bits |= PARTICLE_VARIANT_FLAG;
    if (mHasEmitterMotion) bits |= PARTICLE_VARIANT_EMITTER_MOTION;
    if (m3DRotation) bits |= PARTICLE_VARIANT_3D_ROTATION;
    if (mShapeType == SHAPE_LINE) bits |= PARTICLE_VARIANT_LINE;
    if (mShapeType == SHAPE_BOX) bits |= PARTICLE_VARIANT_BOX;
    if (mShapeType == SHAPE_RING) bits |= PARTICLE_VARIANT_RING;
    if (mOrientedB) bits |= PARTICLE_VARIANT_ORIENTED_B;
    return bits;
}

// Draws one burst of one instance. The times are seconds since that burst's start, except
// streamTime, which runs on the instance's own clock and finds rows in the motion history. The
// caller must have set the draw state and pushed the emitter and instance sets.
void cParticleEmitter::Draw(const tParticleEffectInstance& instance, float streamTime, float sinceStart, float window,
                            int32_t seed, float life) const {
    const float e = sinceStart, s = mEmissionStart, n = mEmissionEnd, g = window;
    if (e <= s) return;
    // The stretch of emission that still has particles, in seconds. With emission from 0 to 2 and
    // a window of 1: at 0.5 it is 0.5, at 1.5 it is held at 1, at 2.5 it has shrunk to 0.5, and at
    // 3 it is 0 and the burst is not drawn.
    const float h = e <= n ? std::min(e - s, g) : std::min((n - s) - (e - std::min(e, s + g)), g);
    if (h <= 0.0f) return;
    cShaderConstantSetStack* stack = SubmitStack();
    if (stack == nullptr) return;
    const bool moving = IsMoving(instance);

    stack->BeginSet(PARTICLE_EMITTER_SOURCE, __LINE__);
    // Counted in 64 bits: a long-running burst's particle index grows without end before the modulo.
    const int64_t firstParticle = e > n ? FrameIndex(e - n) * static_cast<int64_t>(mParticlesPerFrame) : 0;
    // After emission ends the offset grows as fast as the count shrinks, so the remaining
    // particles keep their random rows. With 4 particles a frame, emission from 0 to 2 and a
    // window of 1, time 2 draws 120 from the seed on, and time 2.5 draws 60 from the seed plus 60.
    const int32_t randomOffset = static_cast<int32_t>(Modulo(int64_t{seed} + firstParticle, PARTICLE_RANDOM_ROWS));
    // The history is recorded over the definition's particle life (a blob-life burst may live longer or
    // shorter), so it is read back modulo the same length; a modulus, at least one frame.
    const int64_t historyFrames = std::max<int64_t>(CeilFrames(mOwner != nullptr ? mOwner->mParticleLife : life), 1);
    const int64_t endFrames = CeilFrames(n);
    // The stream clock's frame at which this burst began to emit: now, less the burst's age, plus
    // the emission start.
    const int64_t streamFrame = FrameIndex(streamTime - e + s);
    // While emitting, the base stays on the row of the first emission frame. Afterwards it moves
    // on with time: with stream frame 0, emission end 2 s, a history of 30 frames and an age of
    // 2.5 s, it is 0 + 75 + 30 - 60 + 1 = 46, so row 16.
    const int32_t frameBase =
        static_cast<int32_t>(e > n ? Modulo(streamFrame + FrameIndex(e) + historyFrames - endFrames + 1, historyFrames)
                                   : Modulo(streamFrame, historyFrames));
    // Stops growing at the end of emission. For emission from 0 to 2 and both clocks at 2.5, this
    // is 2 and the last component of the constant is 0.5.
    const float emitted = std::min(e - s, n - s);
    const COORD4 misc(emitted, static_cast<float>(randomOffset), static_cast<float>(frameBase), streamTime - emitted);
    SetParticleConstant(PARTICLE_MISC, &misc);

    COORD3 origin(0.0f, 0.0f, 0.0f);
    // The scale applies to the corner here and to the size in PushInstanceSets, and the two must
    // match: a box from -2 to 2 at scale 0.5 starts at -1 with size 2, so it still ends at 1.
    // Other shapes than box and line start at the offset itself.
    if (mShapeType == SHAPE_BOX) {
        origin = mBox.mMinimum;
        if (instance.mEmitterShapeModifier.mEnabled) {
            const float* scale = instance.mEmitterShapeModifier.mScale;
            origin = COORD3(origin.x * scale[0], origin.y * scale[1], origin.z * scale[2]);
        }
    } else if (mShapeType == SHAPE_LINE) {
        origin = mLine.mEndB;
    }
    COORD3 offset = mOffset;
    // Only oriented emitters follow the instance's axes; for the rest the offset stays aligned to
    // the world however the instance is turned. A moving instance sends the offset unrotated along
    // with its axes.
    if (mOrientedA || mOrientedB) {
        const COORD4 direction(instance.mAxes[2], 0.0f), up(instance.mAxes[1], 0.0f);
        SetParticleConstant(PARTICLE_EMITTER_DIRECTION, &direction);
        SetParticleConstant(PARTICLE_EMITTER_UP_VECTOR, &up);
        if (!moving) {
            offset = Rotated(instance, offset);
            origin = Rotated(instance, origin);
        }
    }
    // A moving instance's history supplies its position.
    const COORD3 position = moving ? offset + origin : instance.mPosition + offset + origin;
    const COORD4 emitter(position, life);
    SetParticleConstant(PARTICLE_EMITTER, &emitter);

    // Clamped before the cast: a long emission of many particles a frame exceeds what an int holds, and
    // a draw carries at most MAX_PARTICLES_PER_DRAW anyway.
    const int32_t count = static_cast<int32_t>(std::min(static_cast<float>(mParticlesPerFrame) * h * FRAMES + 0.001f,
                                                        static_cast<float>(MAX_PARTICLES_PER_DRAW)));
    if (gDrawParticleInfo) {
        char line[192];
        std::snprintf(line, sizeof(line), "Effect \"%s\" emitter: %d particles", mOwner ? mOwner->mName : "", count);
        static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        cDebugRender::DrawScreenText(0.04f, gParticleDebugTextLine, WHITE, 1.0f, line);
        gParticleDebugTextLine += 0.015f;
    }

    const int32_t set = stack->EndSet();
    // No set, no draw: without these constants the particles would be placed with those of another
    // burst.
    if (set == -1) return;
    stack->Push(set, SCSID_PARTICLES);
    // With -1 DrawParticles also sets the motion offset to 0, so the frame base has no effect on a
    // standing instance's streams.
    const int32_t stream = moving ? GetEffectDataStreamVertexBuffer(instance.mEffectDataStream) : -1;
    DrawParticles(count, mParticlesPerFrame, GetCurrentParticleDrawState(), randomOffset, stream, frameBase,
                  GetVariantBits(moving));
    // The set describes this one burst, so it is released as soon as it is popped.
    stack->ReleaseSet(stack->Pop(SCSID_PARTICLES));
}

// ---- Definitions ----

namespace {

// The instance's lighting and shape-modifier sets, built on the first emitter that draws it this frame
// and pushed for every emitter; whether a modifier set was pushed goes to `modifier`.
void PushInstanceSets(tParticleEffectInstance& instance, float time, float keyLightW, cShaderConstantSetStack& stack,
                      cParticleEmitter& emitter, bool& modifier) {
    // The flag limits the hook to one call per instance and frame, however many emitters the
    // definition has. It is set even without a hook.
    if (!(instance.mFlags & tParticleEffectInstance::FLAG_LIGHTING_FETCHED)) {
        if (ParticleLightingHook != nullptr)
            ParticleLightingHook(instance, time, instance.mAmbientColour, instance.mKeyLightDirection);
        instance.mFlags |= tParticleEffectInstance::FLAG_LIGHTING_FETCHED;
    }
    // Kept from one emitter to the next and released only by ResetInstanceFrameState.
    if (instance.mLightingShaderConstantSetHandle == -1) {
        const bool white = gDrawDebugParticles;
        const COORD4 ambient = white ? COORD4(1.0f, 1.0f, 1.0f, 1.0f) : COORD4(instance.mAmbientColour, 1.0f);
        const COORD4 key = white ? COORD4(0.0f, 0.0f, 0.0f, keyLightW) : COORD4(instance.mKeyLightDirection, keyLightW);
        stack.BeginSet(PARTICLE_EMITTER_SOURCE, __LINE__);
        SetParticleConstant(PARTICLE_INSTANCE_SH, &ambient);
        SetParticleConstant(PARTICLE_KEY_LIGHT, &key);
        instance.mLightingShaderConstantSetHandle = stack.EndSet();
    }
    // Pushed before the modifier set under the same id, so PopInstanceSets has to take them off in
    // the opposite order. A set that could not be made is not pushed, and the pop makes the same
    // test.
    if (instance.mLightingShaderConstantSetHandle != -1)
        stack.Push(instance.mLightingShaderConstantSetHandle, SCSID_EMITTER_INSTANCE_SPECIFIC);

    // Cleared before the early returns below, so that the caller does not pop a set that was not
    // pushed.
    modifier = false;
    tEmitterShapeModifier& shape = instance.mEmitterShapeModifier;
    if (!shape.mEnabled) return;
    if (shape.mShaderConstantSetHandle == -1) {
        if (emitter.mShapeType != SHAPE_BOX) {
            // Once per emitter: the refusal repeats every frame for every instance.
            if (!emitter.mShapeModifierRefusedLogged)
                dbPrintf("ERROR : We support Particle Emitter Shape Modifier only for AABB!\n");
            emitter.mShapeModifierRefusedLogged = true;
            return;
        }
        // The emitter's own box size scaled per axis: a box 4 wide at scale 0.5 is sent as 2.
        const COORD3 size = emitter.mBox.mMaximum - emitter.mBox.mMinimum;
        const COORD4 scaled(size.x * shape.mScale[0], size.y * shape.mScale[1], size.z * shape.mScale[2], 0.0f);
        stack.BeginSet(PARTICLE_EMITTER_SOURCE, __LINE__);
        SetParticleConstant(PARTICLE_EMITTER_SHAPE_DATA, &scaled);
        shape.mShaderConstantSetHandle = stack.EndSet();
    }
    if (shape.mShaderConstantSetHandle != -1) {
        stack.Push(shape.mShaderConstantSetHandle, SCSID_EMITTER_INSTANCE_SPECIFIC);
        modifier = true;
    }
}

void PopInstanceSets(tParticleEffectInstance& instance, cShaderConstantSetStack& stack, bool modifier) {
    if (modifier) {
        const int32_t handle = stack.Pop(SCSID_EMITTER_INSTANCE_SPECIFIC);
        if (instance.mEmitterShapeModifier.mShaderConstantSetHandle != handle)
            dbAssertFailed("mEmitterShapeModifier.mShaderConstantSetHandle == handle", __FILE__, __LINE__);
        // Made from this emitter's box: the next emitter makes its own (or is refused for its shape).
        stack.ReleaseSet(handle);
        instance.mEmitterShapeModifier.mShaderConstantSetHandle = -1;
    }
    // Popped but not released: the next emitter of the definition pushes the same lighting set
    // again.
    if (instance.mLightingShaderConstantSetHandle != -1) {
        const int32_t handle = stack.Pop(SCSID_EMITTER_INSTANCE_SPECIFIC);
        if (instance.mLightingShaderConstantSetHandle != handle)
            dbAssertFailed("mLightingShaderConstantSetHandle == handle", __FILE__, __LINE__);
    }
}

// The frame's per-instance state goes once the definition has drawn.
void ResetInstanceFrameState(tParticleEffectInstance& instance, cShaderConstantSetStack* stack) {
    // Without a stack the handles are only forgotten. The release must wait until every emitter
    // has drawn, because they share the lighting set.
    if (stack != nullptr) {
        if (instance.mLightingShaderConstantSetHandle != -1)
            stack->ReleaseSet(instance.mLightingShaderConstantSetHandle);
        if (instance.mEmitterShapeModifier.mShaderConstantSetHandle != -1)
            stack->ReleaseSet(instance.mEmitterShapeModifier.mShaderConstantSetHandle);
    }
    instance.mLightingShaderConstantSetHandle = -1;
    instance.mEmitterShapeModifier.mShaderConstantSetHandle = -1;
    instance.mAmbientColour = COORD3(1.0f, 1.0f, 1.0f);
    instance.mKeyLightDirection = COORD3(0.0f, 0.0f, 0.0f);
    // Lets the lighting hook run again at the next draw.
    instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_LIGHTING_FETCHED);
    instance.mClipPlaneClipSpace = nullptr;
}

// The instance's world box for an emitter: the definition's bounds about the instance position and the
// emitter offset, its far corner pulled towards the near one by the shape modifier.
bool IsInstanceInView(const cParticleEffect& definition, const cParticleEmitter& emitter,
                      const tParticleEffectInstance& instance, cSubmitRender& render) {
    // The instance's present position says little about particles left along its path, so a moving
    // instance with a history is drawn without a test. The next line does the same where turning
    // or emitter motion can carry particles out of the unrotated box.
    if (instance.mMotionFramesRemaining > 0 && definition.mNeedsMotionHistory) return true;
    if (definition.mHasOrientedEmitter || emitter.mHasEmitterMotion) return true;
    COORD3 corners[2];
    definition.GetWorldBounds(instance.mPosition + emitter.mOffset, corners[0], corners[1]);
    if (instance.mEmitterShapeModifier.mEnabled) {
        const float* scale = instance.mEmitterShapeModifier.mScale;
        const COORD3 span = corners[1] - corners[0];
        corners[1] = corners[0] + COORD3(span.x * scale[0], span.y * scale[1], span.z * scale[2]);
    }
    const cFrustum* frustum = render.GetFrustum();
    // Without a frustum nothing is culled.
    return frustum == nullptr || !frustum->IsBoxCulled(corners);
}

// At depth 0 the distance part is 134217712 and the key 268435440; at 0.5 they are 67108856 and
// 201326584; at 1 the key is just the marker bit, 134217728.
uint32_t InstanceSortKey(cSubmitRender& render, const COORD3& position) {
    const float depth = render.GetViewDepth(position);
    return static_cast<uint32_t>(static_cast<int32_t>(SORT_KEY_RANGE - depth * SORT_KEY_RANGE)) | TRANSLUCENT_SORT_KEY;
}

void DrawSortKeyDebug(const COORD3& position, uint32_t key) {
    cDebugRender* debug = GetDebugRender();
    if (debug == nullptr) return;
    // With both switches on, the crosses win and the values are not written.
    if (gDrawSortKeyLocations) {
        static const float RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        debug->DrawCross(position, SORT_KEY_CROSS_HALF_SIZE, RED, 0.01f, 0);
    } else if (gDrawSortKeyValues) {
        char text[16];
        std::snprintf(text, sizeof(text), "%u", key);
        debug->DrawText3D(text, position.x, position.y, position.z, 1.0f, 1.0f, 1.0f, 1.0f, nullptr);
    }
}

}  // namespace

// Goes emitter by emitter, then through the definition's instances, then through each one's
// bursts. Texture, blend state and permanent sets change once per emitter, while lighting and clip
// plane are made once per instance and reused by later emitters. That is why the reset of the
// instances comes last.
void DrawParticleEffectInstances(cParticleEffect& definition, float time, float keyLightW) {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    if (stack == nullptr) return;
    tParticleEffectInstance* pool = GetParticleEffectInstancePool();
    // The scene's textures stay for every draw of the definition.
    render.SetTexture(1, ParticleSceneTexture);
    render.SetTextureState(1, SCENE_TEXTURE_STATE);
    render.SetTexture(2, render.GetSceneStage2Texture());
    render.SetTextureState(2, SCENE_TEXTURE_STATE);
    if (ParticleShadowTexture != -1) {
        render.SetTexture(3, ParticleShadowTexture);
        render.SetTextureState(3, SCENE_TEXTURE_STATE);
    }

    for (int32_t e = 0; e < definition.mNumEmitters; ++e) {
        cParticleEmitter& emitter = definition.mEmitters[e];
        // Builds the sets at the first draw, and again when the render object they were made for
        // has been replaced.
        if (!emitter.HasConstantSets() || emitter.mConstantSetGeneration != GetParticleRenderGeneration())
            emitter.BuildConstantSets();
        SetCurrentParticleDrawState(GetParticleBlendDrawState(emitter.mBlendMode));
        render.SetTexture(0, gDrawDebugParticles ? render.GetSystemTexture(DEBUG_PARTICLE_TEXTURE) : emitter.mTexture);
        render.PushEmitterSets(emitter.mConstantSets);
        for (int32_t slot = definition.mFirstInstance; slot != -1; slot = pool[slot].mNextInstance) {
            tParticleEffectInstance& instance = pool[slot];
            // An instance without bursts has nothing to draw, though it may still be linked in the
            // list.
            if (instance.mBurstCount <= 0) continue;
            const uint32_t key = InstanceSortKey(render, instance.mPosition);
            // The layer carries this instance's sort key, so the instance is skipped if there is
            // none to be had. Past this point each path must reach PopLayer.
            if (!render.PushLayer()) continue;
            render.GetLayerStackTop().mSortKey = key;
            if (gDrawSortKeyLocations || gDrawSortKeyValues) DrawSortKeyDebug(instance.mPosition, key);
            // Only started instances draw, and only those the view may see.
            if (instance.mBurstEndTime[0] > 0.0f && IsInstanceInView(definition, emitter, instance, render)) {
                bool modifier = false;
                PushInstanceSets(instance, time, keyLightW, *stack, emitter, modifier);
                const bool clip = (instance.mSecondFlags & tParticleEffectInstance::SECOND_FLAG_CLIP_PLANE) &&
                                  BuildClipSpacePlane(instance, render);
                if (clip) render.SetUserClipPlane(0, &instance.mClipPlaneClipSpace->x);
                // Puts the time before a restart on whole frames, so the stream clock goes on from
                // a frame boundary. Started at 10, restarted at 12.01 and drawn at 12.51: 2.01 s
                // is 60.3 frames, rounded up to 61, so about 2.033 + 0.5 = 2.533.
                const float streamTime =
                    static_cast<float>(CeilFrames(instance.mRestartTime - instance.mStartTime)) / FRAMES +
                    (time - instance.mRestartTime);
                const int32_t newest = instance.GetNewestBurst();
                for (int32_t k = 0; k < instance.mBurstCount; ++k) {
                    // The ring is walked from its oldest burst: a start of 28 with 4 bursts visits
                    // 28, 29, 0 and 1.
                    const int32_t burst = (instance.mBurstStart + k) % MAX_PARTICLE_BURSTS;
                    const float start = instance.mBurstStartTime[burst];
                    const float life = emitter.mBlobLife ? instance.mBurstLife[burst] : definition.mParticleLife;
                    float end = instance.mBurstEndTime[burst];
                    // An emitter with a shorter emission than the burst ends it early for itself:
                    // a start of 5 and a length of 15 frames give an end of 5.5 at the latest.
                    if (instance.mFlags & tParticleEffectInstance::FLAG_FINITE_BURST)
                        end = std::min(end, start + static_cast<float>(emitter.mEmissionLength) / FRAMES);
                    if (time < start) continue;
                    // Particles outlast the burst's end by up to the emission end: with an end at
                    // 3 and an emission end of 2, drawing stops at 5. That is the moment the live
                    // stretch in Draw reaches zero.
                    if (time >= end && time - end >= emitter.mEmissionEnd) continue;
                    float window = end - start;
                    // Used to cut the window at the last burst's end: for a start of 0, emission
                    // from 0.5 to 4 and an end at 3, it becomes at most 2.5 seconds.
                    const float newestEnd = instance.mBurstEndTime[newest];
                    // A one-shot whose last burst was cut short stops every emitter that still emits.
                    if (definition.mBurstCut && !instance.IsLooping() && time >= newestEnd &&
                        newestEnd < start + emitter.mEmissionEnd)
                        window = std::min(window, newestEnd - start - emitter.mEmissionStart);
                    emitter.Draw(instance, streamTime, time - start, window, instance.mBurstSeed[burst], life);
                }
                if (clip) render.DisableUserClipPlane(0);
                // The instance sets come off before the layer and the emitter's sets do, the
                // reverse of the order they went on.
                PopInstanceSets(instance, *stack, modifier);
            }
            render.PopLayer();
        }
        // One pop for each set the emitter has, to balance PushEmitterSets; an unbuilt set is -1
        // and is not counted.
        for (int32_t i = 0; i < cSubmitRender::NUM_EMITTER_SETS; ++i)
            if (emitter.mConstantSets[i] != -1) stack->Pop(SCSID_EMITTER_PERMANENT_SHARED);
    }
    // Covers the whole list, including instances that were culled or had no bursts.
    for (int32_t slot = definition.mFirstInstance; slot != -1; slot = pool[slot].mNextInstance)
        ResetInstanceFrameState(pool[slot], stack);
}

void ToggleDrawDebugParticles() {
    // Flipped before the rebuild, because BuildConstantSets reads the switch to choose which
    // colours its sets refer to. The lighting sets need no rebuild here: they are made anew for
    // each frame and read the switch then.
    gDrawDebugParticles = !gDrawDebugParticles;
    for (cParticleEffectManager* manager :
         {&cParticleEffectManager::Instance(),
          cParticleEffectManager::GetManager(cParticleEffectManager::SCENE_MANAGER)}) {
        if (manager == nullptr) continue;
        for (int32_t i = 0; i < manager->GetDefinitionCount(); ++i) manager->GetDefinition(i)->RebuildConstantSets();
    }
}
