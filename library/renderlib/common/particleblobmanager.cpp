// The effect data stream table and the blob manager.
#include "library/renderlib/common/particleblobmanager.h"

#include <cmath>

#include "library/renderlib/common/particleeffectmanager.h"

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

}  // namespace

// Few long streams and many short ones: most effects live a couple of seconds.
int32_t GetEffectDataStreamCapacity(int32_t index) {
    if (index < 0 || index >= NUM_EFFECT_DATA_STREAMS) return 0;
    if (index < 2) return 600;
    if (index < 12) return 300;
    if (index < 28) return 150;
    return 60;
}

void AddEffectDataStreamTableReference() { ++gEffectDataStreamTableReferences; }

void ReleaseEffectDataStreamTableReference() {
    if (gEffectDataStreamTableReferences > 0) --gEffectDataStreamTableReferences;
}

int32_t GetEffectDataStreamTableReferences() { return gEffectDataStreamTableReferences; }

int32_t AllocateEffectDataStream(const tParticleEffectInstance* owner, float seconds, float startOffset) {
    const int32_t frames = static_cast<int32_t>(std::ceil(seconds * PARTICLE_FRAMES_PER_SECOND));
    const int32_t fit = static_cast<int32_t>(seconds * PARTICLE_FRAMES_PER_SECOND);
    // From the top down, so that the smallest stream that fits is taken.
    for (int32_t index = NUM_EFFECT_DATA_STREAMS - 1; index >= 0; --index) {
        tEffectDataStream& stream = Stream(index);
        if (stream.mBusy || stream.mCapacity < fit) continue;
        stream.mBusy = 1;
        stream.mOwner = owner;
        stream.mFramesNeeded = frames;
        stream.mStartOffset = startOffset;
        ++gEffectDataStreamsInUse;
        if (gEffectDataStreamsInUse > gEffectDataStreamsHighWater)
            gEffectDataStreamsHighWater = gEffectDataStreamsInUse;
        return index;
    }
    return -1;
}

void ReleaseEffectDataStream(tParticleEffectInstance& instance) {
    const int32_t index = instance.mEffectDataStream;
    if (index >= 0 && index < NUM_EFFECT_DATA_STREAMS) {
        tEffectDataStream& stream = Stream(index);
        // Only the owner frees a stream.
        if (stream.mBusy && stream.mOwner == &instance) {
            stream.mBusy = 0;
            stream.mOwner = nullptr;
            stream.mFramesNeeded = 0;
            stream.mStartOffset = 0.0f;
            --gEffectDataStreamsInUse;
        }
    }
    instance.mRestartTime = instance.mStartTime;
    instance.mEffectDataStream = -1;
}

void ResetEffectDataStreams() {
    for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) {
        tEffectDataStream& stream = Stream(index);
        stream.mBusy = 0;
        stream.mOwner = nullptr;
        stream.mFramesNeeded = 0;
        stream.mStartOffset = 0.0f;
    }
    gEffectDataStreamsInUse = 0;
}

bool TakeOverEffectDataStream(const tParticleEffectInstance*, float, float, float, int32_t* index,
                              const tParticleEffectInstance** previousOwner) {
    if (index != nullptr) *index = -1;
    if (previousOwner != nullptr) *previousOwner = nullptr;
    return false;
}

const tEffectDataStream& GetEffectDataStream(int32_t index) {
    return Stream(index >= 0 && index < NUM_EFFECT_DATA_STREAMS ? index : 0);
}

int32_t GetEffectDataStreamVertexBuffer(int32_t index) {
    return index >= 0 && index < NUM_EFFECT_DATA_STREAMS ? gEffectDataStreams[index].mVertexBuffer : -1;
}

int32_t GetEffectDataStreamsInUse() { return gEffectDataStreamsInUse; }
int32_t GetEffectDataStreamsHighWater() { return gEffectDataStreamsHighWater; }

void DrawEffectDataStreamReport() {}

cParticleBlobManager::cParticleBlobManager(int32_t capacity) : mCapacity(capacity > 0 ? capacity : 0) {}

cParticleBlobManager::~cParticleBlobManager() = default;

bool cParticleBlobManager::Spawn(const cParticleEmitter&, const tParticleBlobSpawn&) { return false; }

const tParticleBlobItem* cParticleBlobManager::GetItems(int32_t* count) const {
    if (count != nullptr) *count = mItemCount;
    return mItems;
}

void cParticleBlobManager::Remove(int32_t) {}

void cParticleBlobManager::Reset() { mItemCount = 0; }

void cParticleBlobManager::Update(float time) { mLastUpdateTime = time; }

void cParticleBlobManager::Draw() {}

int32_t cParticleBlobManager::GetActiveCount() const { return 0; }

void SpawnParticleBlobs(cParticleBlobManager&, const cParticleEffect&, const tParticleEffectInstance&, float) {}
