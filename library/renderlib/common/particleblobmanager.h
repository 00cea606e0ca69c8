// Particle blobs and effect data streams: the streams that hold where each effect instance went frame
// by frame, so that particles born earlier keep to the emitter's path, and the few particles that
// are also followed on the CPU so that game code can test them against the world.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cParticleEffect;
class cParticleEmitter;
struct tParticleEffectInstance;

// ---- Effect data streams ----

constexpr int32_t NUM_EFFECT_DATA_STREAMS = 128;
// One motion element; a stream of c frames holds 2 x (c + 1) of them.
constexpr int32_t EFFECT_DATA_STREAM_ELEMENT_BYTES = 48;
inline constexpr const char* EFFECT_DATA_STREAM_NAME = "Emitter motion data";

struct tEffectDataStream {
    int32_t mVertexBuffer = -1;
    int32_t mCapacity = 0;  // frames
    int32_t mFramesNeeded = 0;
    float mStartOffset = 0.0f;
    const tParticleEffectInstance* mOwner = nullptr;
    uint8_t mBusy = 0;
};

// The frames the entry holds by its index: 600 for 0 and 1, 300 for 2 to 11, 150 for 12 to 27, 60 after;
// 0 outside the table.
int32_t GetEffectDataStreamCapacity(int32_t index);
// The elements of the vertex buffer of a stream of that capacity.
constexpr int32_t GetEffectDataStreamElementCount(int32_t capacity) { return 2 * (capacity + 1); }

// One reference per effect definition: the first makes the table with its 128 vertex buffers (made as soon
// as a render object exists), the last releases every instance's stream and the buffers.
void AddEffectDataStreamTableReference();
void ReleaseEffectDataStreamTableReference();
int32_t GetEffectDataStreamTableReferences();

// The smallest free stream that holds the duration's frames, taken for the owner: its index. When no
// stream is long enough, or every one long enough is busy, the result is -1 (INVALID_HANDLE): the owner
// records no history and draws as not moving (logged once per definition). Sharing stream 0 unowned would
// write past its end or mix two instances' paths.
int32_t AllocateEffectDataStream(const tParticleEffectInstance* owner, float seconds, float startOffset);
// Gives the instance's stream back when the instance owns it; in any case the instance's restart time
// goes back to its start time and it holds no stream.
void ReleaseEffectDataStream(tParticleEffectInstance& instance);
// Every stream free and none counted in use.
void ResetEffectDataStreams();
// A busy stream of exactly the duration's frames whose owner does not loop and whose newest burst ended,
// with the stream's start offset, before `time`: taken over for the new owner. The index and the previous
// owner are written; false when none qualifies.
bool TakeOverEffectDataStream(const tParticleEffectInstance* owner, float time, float seconds, float startOffset,
                              int32_t* index, const tParticleEffectInstance** previousOwner);
// The entry; for an index outside the table (-1: no stream) an empty one: no buffer, capacity 0, not busy.
const tEffectDataStream& GetEffectDataStream(int32_t index);
// The stream's vertex buffer, -1 for none or an index outside the table.
int32_t GetEffectDataStreamVertexBuffer(int32_t index);
int32_t GetEffectDataStreamsInUse();
int32_t GetEffectDataStreamsHighWater();
// Debug text: one line per busy stream and the count in use.
void DrawEffectDataStreamReport();

// ---- Particle blobs ----

// What an instance's update hands over when it spawns a blob.
struct tParticleBlobSpawn {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mLastFrameMotion{0.0f, 0.0f, 0.0f};  // position change per 1/30 s
    COORD3 mAxis2{0.0f, 0.0f, 1.0f};
    COORD3 mAxis1{0.0f, 1.0f, 0.0f};
    float mSpawnTime = 0.0f;
    float mBlobParam = 0.0f;
    int32_t mUserValue = 0;
    int32_t mInstanceHandle = -1;
    int32_t mBurst = 0;  // ring index of the burst in its instance
};

struct tParticleBlob {
    const cParticleEmitter* mEmitter = nullptr;
    tParticleBlobSpawn mSpawn;
    float mGrowthRate = 0.0f;
    // The spawn position at first; after each update with a new time, the position it reached.
    COORD3 mPreviousPosition{0.0f, 0.0f, 0.0f};
    tParticleBlob* mNext = nullptr;
};

// One blob as game code sees it after an update.
struct tParticleBlobItem {
    const cParticleEmitter* mEmitter = nullptr;
    COORD3 mPreviousPosition{0.0f, 0.0f, 0.0f};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    float mProgress = 0.0f;
    int32_t mNode = -1;  // what Remove takes
    const tParticleBlobSpawn* mSpawn = nullptr;
    COORD3 mBoxMinimum{0.0f, 0.0f, 0.0f};
    COORD3 mBoxMaximum{0.0f, 0.0f, 0.0f};
};

// The blobs of one scene.
class cParticleBlobManager {
public:
    static constexpr int32_t SPHERE_VERTICES = 760;
    static constexpr const char* SPHERE_NAME = "Particle Blob Render Sphere";
    static constexpr uint32_t DRAW_SORT_KEY = 0xFFFFFF2;

    explicit cParticleBlobManager(int32_t capacity);
    ~cParticleBlobManager();
    cParticleBlobManager(const cParticleBlobManager&) = delete;
    cParticleBlobManager& operator=(const cParticleBlobManager&) = delete;

    int32_t GetCapacity() const { return mCapacity; }
    // A blob of the emitter at the head of the active list; false (nothing spawned) when none is free.
    bool Spawn(const cParticleEmitter& emitter, const tParticleBlobSpawn& spawn);
    // The items published by the last update.
    const tParticleBlobItem* GetItems(int32_t* count) const;
    // The blob of that node back to the free list, its burst's life reset; nothing for a node not active.
    void Remove(int32_t node);
    // All blobs free, none published.
    void Reset();
    void Update(float time);
    void Draw();
    float GetLastUpdateTime() const { return mLastUpdateTime; }
    int32_t GetItemCount() const { return mItemCount; }
    int32_t GetActiveCount() const;
    int32_t GetSphereVertexBuffer() const { return mSphereVertexBuffer; }

private:
    // Moves the blob the link points at from the active list to the free list.
    void Unlink(tParticleBlob** link);

    int32_t mCapacity;
    tParticleBlob* mNodes = nullptr;
    tParticleBlob* mFree = nullptr;
    tParticleBlob* mActive = nullptr;
    tParticleBlobItem* mItems = nullptr;
    int32_t mItemCount = 0;
    float mLastUpdateTime = 0.0f;
    int32_t mSphereVertexBuffer = -1;
    uint32_t mSphereBufferSerial = 0;  // of the vertex buffer manager that made the sphere
    uint32_t mDiffuseColourHash = 0;
};

// The blobs of the newest burst of a live instance whose motion has been recorded, for each emitter with
// a blob type: called by the definition's instance update before it stores the instance's update time.
void SpawnParticleBlobs(cParticleBlobManager& blobs, const cParticleEffect& definition,
                        const tParticleEffectInstance& instance, float time);
