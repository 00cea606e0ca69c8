// The effect data stream table and the blob manager.
#include "library/renderlib/common/particleblobmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/particleemitter.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

tEffectDataStream gEffectDataStreams[NUM_EFFECT_DATA_STREAMS];
int32_t gEffectDataStreamsInUse = 0;
int32_t gEffectDataStreamsHighWater = 0;
int32_t gEffectDataStreamTableReferences = 0;

tEffectDataStream& Stream(int32_t index) {
    tEffectDataStream& stream = gEffectDataStreams[index];
    if (stream.mCapacity == 0) stream.mCapacity = GetEffectDataStreamCapacity(index);
    return stream;
}

void ClearStream(tEffectDataStream& stream) {
    stream.mBusy = 0;
    stream.mOwner = nullptr;
    stream.mFramesNeeded = 0;
    stream.mStartOffset = 0.0f;
}

int32_t StreamBytes(int32_t index) {
    return GetEffectDataStreamElementCount(GetEffectDataStreamCapacity(index)) * EFFECT_DATA_STREAM_ELEMENT_BYTES;
}

// The serial of the manager that made the table's handles: a render object made after another hands the
// same handles to other buffers, and an entry that kept one could share the buffer another entry was
// just given.
uint32_t gEffectDataStreamBufferSerial = 0;

// Whether the handle still names this entry's buffer in the current render object.
bool IsStreamBuffer(int32_t index) {
    const int32_t handle = gEffectDataStreams[index].mVertexBuffer;
    if (handle == -1 || GetParticleRenderGeneration() != gEffectDataStreamBufferSerial ||
        gEffectDataStreamBufferSerial == 0)
        return false;
    cVertexBufferManager* buffers = cSubmitRender::Instance().GetVertexBufferManager();
    if (!buffers->IsValid(handle)) return false;
    const tVertexBufferRecord& record = buffers->GetObject(handle);
    return record.mCount * record.mElementSize == StreamBytes(index) &&
           std::strcmp(record.mName, EFFECT_DATA_STREAM_NAME) == 0;
}

// The buffers of the table in the render object that exists; those of one that is gone are forgotten.
void CreateStreamBuffers() {
    const uint32_t serial = GetParticleRenderGeneration();
    if (serial != gEffectDataStreamBufferSerial || serial == 0) {
        for (tEffectDataStream& stream : gEffectDataStreams) stream.mVertexBuffer = -1;
        gEffectDataStreamBufferSerial = serial;
    }
    if (serial == 0) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) {
        if (IsStreamBuffer(index)) continue;
        Stream(index).mVertexBuffer = submit.CreateVertexBufferForDeclaration(
            GetEffectDataStreamElementCount(GetEffectDataStreamCapacity(index)), EFFECT_DATA_STREAM_ELEMENT_BYTES,
            MAP_RENDER_PARTICLES, EFFECT_DATA_STREAM_NAME, 0);
    }
}

void ReleaseStreamBuffers() {
    for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) {
        tEffectDataStream& stream = gEffectDataStreams[index];
        if (IsStreamBuffer(index)) cSubmitRender::Instance().ReleaseVertexBuffer(&stream.mVertexBuffer);
        stream.mVertexBuffer = -1;
    }
}

// Once per definition, whichever the reason: a life longer than every stream, or every stream long enough
// taken (there are 12 of 300 frames or more and 2 of 600).
void LogNoStream(const tParticleEffectInstance* owner, float seconds, int32_t frames, bool tooLong) {
    cParticleEffect* definition = owner != nullptr ? owner->mDefinition : nullptr;
    if (definition != nullptr && definition->mEffectDataStreamTooShortLogged) return;
    if (definition != nullptr) definition->mEffectDataStreamTooShortLogged = true;
    dbPrintf(
        "Particle effect \"%s\" lives %.1fs: %s effect data stream holds %d frames; it draws without its "
        "motion history\n",
        definition != nullptr ? definition->mName : "", static_cast<double>(seconds), tooLong ? "no" : "no free",
        frames);
}

// The entry an index outside the table reads: no buffer, no frames, not busy.
const tEffectDataStream NO_EFFECT_DATA_STREAM;

}  // namespace

// Few long streams and many short ones: most effects live a couple of seconds.
int32_t GetEffectDataStreamCapacity(int32_t index) {
    if (index < 0 || index >= NUM_EFFECT_DATA_STREAMS) return 0;
    if (index < 2) return 600;
    if (index < 12) return 300;
    if (index < 28) return 150;
    return 60;
}

void AddEffectDataStreamTableReference() {
    if (gEffectDataStreamTableReferences++ > 0) return;
    for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) ClearStream(Stream(index));
    gEffectDataStreamsInUse = 0;
    CreateStreamBuffers();
}

void ReleaseEffectDataStreamTableReference() {
    if (gEffectDataStreamTableReferences <= 0) return;
    if (--gEffectDataStreamTableReferences > 0) return;
    tParticleEffectInstance* pool = GetParticleEffectInstancePool();
    for (int32_t slot = 0; slot < NUM_PARTICLE_EFFECT_INSTANCES; ++slot)
        if (pool[slot].mEffectDataStream != -1) ReleaseEffectDataStream(pool[slot]);
    ResetEffectDataStreams();
    ReleaseStreamBuffers();
}

int32_t GetEffectDataStreamTableReferences() { return gEffectDataStreamTableReferences; }

int32_t AllocateEffectDataStream(const tParticleEffectInstance* owner, float seconds, float startOffset) {
    const int32_t frames = static_cast<int32_t>(std::ceil(seconds * PARTICLE_FRAMES_PER_SECOND));
    const int32_t fit = static_cast<int32_t>(seconds * PARTICLE_FRAMES_PER_SECOND);
    // A render object made after the first definition gets its buffers now.
    if (gEffectDataStreamTableReferences > 0) CreateStreamBuffers();
    // From the top down, so that the smallest stream that fits is taken.
    for (int32_t index = NUM_EFFECT_DATA_STREAMS - 1; index >= 0; --index) {
        tEffectDataStream& stream = Stream(index);
        if (stream.mBusy || stream.mCapacity < fit) continue;
        stream.mBusy = 1;
        stream.mOwner = owner;
        stream.mFramesNeeded = frames;
        stream.mStartOffset = startOffset;
        ++gEffectDataStreamsInUse;
        gEffectDataStreamsHighWater = std::max(gEffectDataStreamsHighWater, gEffectDataStreamsInUse);
        return index;
    }
    // A life longer than the longest stream, or every stream long enough busy: sharing stream 0 unowned
    // would write past its end or mix two instances' paths.
    LogNoStream(owner, seconds, frames, fit > GetEffectDataStreamCapacity(0));
    return -1;
}

void ReleaseEffectDataStream(tParticleEffectInstance& instance) {
    const int32_t index = instance.mEffectDataStream;
    if (index >= 0 && index < NUM_EFFECT_DATA_STREAMS) {
        tEffectDataStream& stream = Stream(index);
        // Only the owner frees a stream.
        if (stream.mBusy && stream.mOwner == &instance) {
            ClearStream(stream);
            --gEffectDataStreamsInUse;
        }
    }
    instance.mRestartTime = instance.mStartTime;
    instance.mEffectDataStream = -1;
}

void ResetEffectDataStreams() {
    for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) ClearStream(Stream(index));
    gEffectDataStreamsInUse = 0;
}

bool TakeOverEffectDataStream(const tParticleEffectInstance* owner, float time, float seconds, float startOffset,
                              int32_t* index, const tParticleEffectInstance** previousOwner) {
    const int32_t frames = static_cast<int32_t>(std::ceil(seconds * PARTICLE_FRAMES_PER_SECOND));
    for (int32_t entry = NUM_EFFECT_DATA_STREAMS - 1; entry >= 0; --entry) {
        tEffectDataStream& stream = Stream(entry);
        const tParticleEffectInstance* old = stream.mOwner;
        if (!stream.mBusy || stream.mFramesNeeded != frames || old == nullptr || old->IsLooping()) continue;
        if (!(old->mBurstEndTime[old->GetNewestBurst()] + stream.mStartOffset < time)) continue;
        stream.mStartOffset = startOffset;
        stream.mOwner = owner;
        stream.mFramesNeeded = frames;
        if (index != nullptr) *index = entry;
        if (previousOwner != nullptr) *previousOwner = old;
        return true;
    }
    return false;
}

const tEffectDataStream& GetEffectDataStream(int32_t index) {
    return index >= 0 && index < NUM_EFFECT_DATA_STREAMS ? Stream(index) : NO_EFFECT_DATA_STREAM;
}

int32_t GetEffectDataStreamVertexBuffer(int32_t index) {
    return index >= 0 && index < NUM_EFFECT_DATA_STREAMS ? gEffectDataStreams[index].mVertexBuffer : -1;
}

int32_t GetEffectDataStreamsInUse() { return gEffectDataStreamsInUse; }
int32_t GetEffectDataStreamsHighWater() { return gEffectDataStreamsHighWater; }

void DrawEffectDataStreamReport() {
    static const float TEXT_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    constexpr int32_t LINES_PER_COLUMN = 45;
    char line[96];
    int32_t printed = 0;
    for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) {
        const tEffectDataStream& stream = Stream(index);
        if (!stream.mBusy) continue;
        std::snprintf(line, sizeof(line), "   %.1fs effect using %.1fs stream\n",
                      static_cast<double>(static_cast<float>(stream.mFramesNeeded) / PARTICLE_FRAMES_PER_SECOND),
                      static_cast<double>(static_cast<float>(stream.mCapacity) / PARTICLE_FRAMES_PER_SECOND));
        const int32_t row = printed % LINES_PER_COLUMN;
        const float x = printed < LINES_PER_COLUMN ? 0.04f : 0.17f;
        cDebugRender::DrawScreenText(x, 0.285f + 0.015f * static_cast<float>(row), TEXT_COLOUR, 1.0f, line);
        ++printed;
    }
    std::snprintf(line, sizeof(line), "%d active particle effect data streams", gEffectDataStreamsInUse);
    cDebugRender::DrawScreenText(0.04f, 0.27f, TEXT_COLOUR, 1.0f, line);
}

// ---- Particle blobs ----

namespace {

// Alpha blending (add, source alpha, inverse source alpha), depth write, all colour channels, depth less
// or equal, no alpha test; culled clockwise.
constexpr uint32_t BLOB_DRAW_STATE_A = 0xF990u | (1u << 16);
constexpr uint32_t BLOB_DRAW_STATE_B = 0x73u;
constexpr float BLOB_ALPHA = 0.25f;
// The debug colours of the blob types; a type outside the table, -1 among them, draws white.
constexpr float BLOB_TYPE_COLOURS[][3] = {
    {1.0f, 0.2f, 0.2f}, {0.2f, 1.0f, 0.2f}, {0.2f, 0.4f, 1.0f}, {1.0f, 1.0f, 0.2f},
    {0.2f, 1.0f, 1.0f}, {1.0f, 0.2f, 1.0f}, {1.0f, 0.6f, 0.1f}, {0.6f, 0.3f, 1.0f},
};
constexpr int32_t NUM_BLOB_TYPE_COLOURS =
    static_cast<int32_t>(sizeof(BLOB_TYPE_COLOURS) / sizeof(BLOB_TYPE_COLOURS[0]));

COORD4 BlobColour(int32_t blobType) {
    if (blobType < 0 || blobType >= NUM_BLOB_TYPE_COLOURS) return COORD4(1.0f, 1.0f, 1.0f, BLOB_ALPHA);
    const float* colour = BLOB_TYPE_COLOURS[blobType];
    return COORD4(colour[0], colour[1], colour[2], BLOB_ALPHA);
}

// The live instance of a handle, else null.
tParticleEffectInstance* InstanceOf(int32_t handle) {
    if (!cParticleEffectManager::IsHandleValid(handle)) return nullptr;
    return cParticleEffectManager::GetInstanceOfSlot(cParticleEffectManager::GetSlot(handle));
}

// A vector of the emitter's frame in the frame of the instance's axes (axis 1 up, axis 2 forward).
COORD3 TurnByAxes(const COORD3& v, const COORD3& axis2, const COORD3& axis1) {
    const COORD3 axis0 = Cross(axis1, axis2);
    return axis0 * v.x + axis1 * v.y + axis2 * v.z;
}

float Component(const COORD4& v, int32_t i) {
    switch (i) {
        case 0: return v.x;
        case 1: return v.y;
        case 2: return v.z;
        default: return v.w;
    }
}

// The radius at an age: the size keys along the emitter's four time intervals, and the growth.
float BlobRadius(const cParticleEmitter& emitter, float age, float growthRate) {
    const tParticleEmitterConstants& c = emitter.mConstants;
    float radius = c.mBirthParams.x;
    float before = 0.0f;
    for (int32_t k = 0; k < 4; ++k) {
        const float interval = Component(c.mTimeIntervals, k);
        // An empty interval has passed once its start is reached.
        const float fraction =
            interval > 0.0f ? ClampF((age - before) / interval, 0.0f, 1.0f) : (age >= before ? 1.0f : 0.0f);
        radius += Component(c.mSizes, k) * fraction;
        before += interval;
    }
    radius += age * growthRate;
    return ClampF(radius, emitter.mBlobRadiusMinimum, emitter.mBlobRadiusMaximum);
}

}  // namespace

cParticleBlobManager::cParticleBlobManager(int32_t capacity) : mCapacity(capacity > 0 ? capacity : 0) {
    if (mCapacity > 0) {
        mNodes = new (MAP_RENDER, 0, MEM_PERM) tParticleBlob[mCapacity];
        mItems = new (MAP_RENDER, 0, MEM_PERM) tParticleBlobItem[mCapacity];
        if (mNodes == nullptr || mItems == nullptr) {
            delete[] mNodes;
            delete[] mItems;
            mNodes = nullptr;
            mItems = nullptr;
            mCapacity = 0;
        }
    }
    Reset();
    mDiffuseColourHash = HashTextCrc("gDiffuseColour");
    if (RenderObjectExists()) {
        mSphereVertexBuffer = cSubmitRender::Instance().CreateDebugSphereBuffer(SPHERE_NAME, 1.0f);
        mSphereBufferSerial = GetParticleRenderGeneration();
    }
}

cParticleBlobManager::~cParticleBlobManager() {
    // A render object made since has given the sphere's handle to a buffer of its own.
    if (mSphereVertexBuffer != -1 && GetParticleRenderGeneration() == mSphereBufferSerial && mSphereBufferSerial != 0)
        cSubmitRender::Instance().ReleaseVertexBuffer(&mSphereVertexBuffer);
    delete[] mNodes;
    delete[] mItems;
}

bool cParticleBlobManager::Spawn(const cParticleEmitter& emitter, const tParticleBlobSpawn& spawn) {
    tParticleBlob* node = mFree;
    if (node == nullptr) return false;
    mFree = node->mNext;
    node->mNext = mActive;
    mActive = node;
    node->mEmitter = &emitter;
    node->mSpawn = spawn;
    const COORD4& variation = emitter.mConstants.mVelocityFudgeMax;
    node->mGrowthRate = 0.5f * std::max(variation.x, std::max(variation.y, variation.z));
    node->mPreviousPosition = spawn.mPosition;
    return true;
}

const tParticleBlobItem* cParticleBlobManager::GetItems(int32_t* count) const {
    if (count != nullptr) *count = mItemCount;
    return mItems;
}

void cParticleBlobManager::Unlink(tParticleBlob** link) {
    tParticleBlob* const blob = *link;
    *link = blob->mNext;
    blob->mNext = mFree;
    mFree = blob;
}

void cParticleBlobManager::Remove(int32_t node) {
    if (node < 0 || node >= mCapacity) return;
    tParticleBlob* const target = &mNodes[node];
    for (tParticleBlob** link = &mActive; *link != nullptr; link = &(*link)->mNext) {
        if (*link != target) continue;
        if (tParticleEffectInstance* instance = InstanceOf(target->mSpawn.mInstanceHandle)) {
            const int32_t burst = target->mSpawn.mBurst;
            if (burst >= 0 && burst < MAX_PARTICLE_BURSTS) instance->mBurstLifeReset[burst] = 1;
        }
        Unlink(link);
        return;
    }
}

void cParticleBlobManager::Reset() {
    mActive = nullptr;
    mFree = nullptr;
    // Node 0 first, so that blobs take the nodes in order.
    for (int32_t i = mCapacity - 1; i >= 0; --i) {
        mNodes[i].mNext = mFree;
        mFree = &mNodes[i];
    }
    mItemCount = 0;
}

int32_t cParticleBlobManager::GetActiveCount() const {
    int32_t count = 0;
    for (const tParticleBlob* node = mActive; node != nullptr; node = node->mNext) ++count;
    return count;
}

void cParticleBlobManager::Update(float time) {
    mItemCount = 0;
    tParticleBlob** link = &mActive;
    while (*link != nullptr) {
        tParticleBlob& blob = **link;
        const cParticleEmitter& emitter = *blob.mEmitter;
        const tParticleBlobSpawn& spawn = blob.mSpawn;
        const float age = time - spawn.mSpawnTime;
        const float window = emitter.mEmissionEnd - emitter.mEmissionStart;
        tParticleEffectInstance* instance = InstanceOf(spawn.mInstanceHandle);
        if (age >= window || instance == nullptr) {
            Unlink(link);
            continue;
        }
        link = &blob.mNext;
        if (!(age > 0.0f)) continue;

        const tParticleEmitterConstants& c = emitter.mConstants;
        const float radius = BlobRadius(emitter, age, blob.mGrowthRate);
        const COORD3 base = emitter.mAttachmentMode != 0 ? instance->mPosition : spawn.mPosition;
        // A damping factor not above 0 stops the initial motion at once rather than feeding its logarithm.
        const float damping = emitter.mVelocityDamping > 0.0f ? ParticleExp(age * c.mVelocityFudgeMin.w) : 0.0f;
        COORD3 velocity(c.mInitialVelocity.x, c.mInitialVelocity.y, c.mInitialVelocity.z);
        COORD3 offset = emitter.mOffset;
        if (emitter.mOrientedA) {
            velocity = TurnByAxes(velocity, spawn.mAxis2, spawn.mAxis1);
            offset = TurnByAxes(offset, spawn.mAxis2, spawn.mAxis1);
        }
        const COORD3 acceleration(c.mAcceleration.x, c.mAcceleration.y, c.mAcceleration.z);
        const float inherited = c.mInitialVelocity.w;
        const COORD3 position =
            base + offset + acceleration * (age * age * 0.5f) +
            (velocity + spawn.mLastFrameMotion * (inherited * PARTICLE_FRAMES_PER_SECOND)) * (damping * age);

        tParticleBlobItem& item = mItems[mItemCount++];
        item.mEmitter = &emitter;
        item.mPreviousPosition = blob.mPreviousPosition;
        item.mPosition = position;
        item.mRadius = radius;
        item.mProgress = spawn.mBlobParam + (1.0f - spawn.mBlobParam) * age / window;
        item.mNode = static_cast<int32_t>(&blob - mNodes);
        item.mSpawn = &blob.mSpawn;
        const COORD3 grow(radius, radius, radius);
        COORD3 low, high;
        item.mBoxMinimum = ComponentMin(low, blob.mPreviousPosition, position) - grow;
        item.mBoxMaximum = ComponentMax(high, blob.mPreviousPosition, position) + grow;

        const int32_t burst = spawn.mBurst;
        if (burst >= 0 && burst < MAX_PARTICLE_BURSTS) {
            if (instance->mBurstLifeReset[burst]) {
                instance->mBurstLifeReset[burst] = 0;
                instance->mBurstLife[burst] = age;
            } else {
                instance->mBurstLife[burst] = std::max(instance->mBurstLife[burst], age);
            }
        }
        if (time != mLastUpdateTime) blob.mPreviousPosition = position;
    }
    mLastUpdateTime = time;
}

void cParticleBlobManager::Draw() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    // Blobs are a debug view of the main pass only.
    if (render.GetPassStateByte(0) != 0) return;
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    if (stack == nullptr || names == nullptr || mSphereVertexBuffer == -1) return;
    if (GetParticleRenderGeneration() != mSphereBufferSerial) return;  // the sphere was another render object's
    if (!render.PushLayer()) return;
    render.GetLayerStackTop().mSortKey = DRAW_SORT_KEY;
    const uint32_t shader = cDebugRender::GetLineShader();
    for (int32_t i = 0; i < mItemCount; ++i) {
        const tParticleBlobItem& item = mItems[i];
        render.GetLayerStackTop().mLayer = render.GetConfiguredNumber(5);
        const COORD4 colour = BlobColour(item.mEmitter != nullptr ? item.mEmitter->mBlobType : -1);
        stack->BeginSet("library/renderlib/common/particleblobmanager", __LINE__);
        stack->SetConstantCopy(mDiffuseColourHash, names->GetConstantIndex(mDiffuseColourHash), 1, &colour);
        const int32_t set = stack->EndSet();
        if (set != -1) stack->Push(set, SCSID_BLOB);
        MATRIX44 world = MATRIX44::MakeScale(COORD3(item.mRadius, item.mRadius, item.mRadius));
        world.SetTranslation(item.mPosition);
        // The sphere is written as joined strips; drawn as a list its vertices would not form a sphere.
        cGFX::DrawVertexBuffer(mSphereVertexBuffer, PRIM_TRIANGLE_STRIP, 0, SPHERE_VERTICES, world, shader, 0,
                               BLOB_DRAW_STATE_A, BLOB_DRAW_STATE_B);
        if (set != -1) {
            stack->Pop(SCSID_BLOB);
            stack->ReleaseSet(set);
        }
    }
    render.PopLayer();
}

void SpawnParticleBlobs(cParticleBlobManager& blobs, const cParticleEffect& definition,
                        const tParticleEffectInstance& instance, float time) {
    if (instance.mBurstCount <= 0) return;
    const int32_t burst = instance.GetNewestBurst();
    const float burstStart = instance.mBurstStartTime[burst];
    const int32_t slot = static_cast<int32_t>(&instance - GetParticleEffectInstancePool());
    const int32_t handle = cParticleEffectManager::MakeHandle(slot);
    for (int32_t e = 0; e < definition.mNumEmitters; ++e) {
        const cParticleEmitter& emitter = definition.mEmitters[e];
        if (emitter.mBlobType == -1) continue;
        if (emitter.GetCachedBlobSpawnRate() < 1) {
            // A spawn interval of 0 would divide by zero: the emitter spawns no blobs.
            dbAssertFailed("mEmitters[emitter].GetCachedBlobSpawnRate() > 0", __FILE__, __LINE__);
            continue;
        }
        float burstEnd = instance.mBurstEndTime[burst];
        if (instance.mFlags & tParticleEffectInstance::FLAG_FINITE_BURST)
            burstEnd = std::min(burstEnd,
                                burstStart + static_cast<float>(emitter.mEmissionLength) / PARTICLE_FRAMES_PER_SECOND);
        const double windowFrames =
            std::ceil(static_cast<double>((burstEnd - burstStart) * PARTICLE_FRAMES_PER_SECOND) + 0.001);
        const float start = emitter.mEmissionStart + burstStart;
        const int64_t current = static_cast<int64_t>((time - start) * PARTICLE_FRAMES_PER_SECOND + 0.001f);
        if (current < 0) continue;
        const int64_t first = std::max<int64_t>(
            static_cast<int64_t>((instance.mLastUpdateTime - start) * PARTICLE_FRAMES_PER_SECOND + 0.001f) + 1, 0);
        const int64_t delay = emitter.mBlobSpawnDelay;
        const int64_t interval = emitter.GetCachedBlobSpawnRate();
        // Frames before the burst's first hold no particle to follow, and frames past its window none either.
        const int64_t last = std::min<int64_t>(current - delay, static_cast<int64_t>(std::min(windowFrames, 1e15)) - 1);
        // Only the multiples of the interval spawn: a long gap between updates costs one step per blob, and
        // a full manager ends the frame.
        const int64_t lowest = std::max<int64_t>(first - delay, 0);
        for (int64_t i = (lowest + interval - 1) / interval * interval; i <= last; i += interval) {
            tParticleBlobSpawn spawn;
            COORD3 offset = emitter.mOffset;
            if (emitter.mOrientedA) offset = TurnByAxes(offset, instance.mAxes[2], instance.mAxes[1]);
            spawn.mPosition = instance.mPreviousPosition + offset;
            spawn.mLastFrameMotion = instance.mLastFrameMotion;
            spawn.mAxis2 = instance.mAxes[2];
            spawn.mAxis1 = instance.mAxes[1];
            spawn.mSpawnTime = burstStart + emitter.mEmissionStart + static_cast<float>(i) / PARTICLE_FRAMES_PER_SECOND;
            spawn.mBlobParam = instance.mBlobParam;
            spawn.mUserValue = instance.mUserValue;
            spawn.mInstanceHandle = handle;
            spawn.mBurst = burst;
            // No free node: the rest of this frame's blobs would find none either.
            if (!blobs.Spawn(emitter, spawn)) return;
        }
    }
}
