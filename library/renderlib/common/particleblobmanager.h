// Particle blobs and effect data streams: the streams that hold where each effect instance went frame
// by frame, so that particles born earlier keep to the emitter's path, and the few particles that
// are also followed on the CPU so that game code can test them against the world.
#pragma once

#include <cstdint>

struct tParticleEffectInstance;

constexpr int32_t NUM_EFFECT_DATA_STREAMS = 128;

struct tEffectDataStream {
    int32_t mVertexBuffer = -1;
    int32_t mCapacity = 0;  // frames
    int32_t mFramesNeeded = 0;
    float mStartOffset = 0.0f;
    const tParticleEffectInstance* mOwner = nullptr;
    uint8_t mBusy = 0;
};

// The smallest free stream that holds a duration's frames, taken for the owner: its index. When none
// fits the result is 0 without the stream being taken: the owner then writes into stream 0 unowned.
int32_t AllocateEffectDataStream(const tParticleEffectInstance* owner, float seconds, float startOffset);
// Gives the instance's stream back when the instance owns it; in any case the instance's restart time
// goes back to its start time and it holds no stream.
void ReleaseEffectDataStream(tParticleEffectInstance& instance);
// Every stream free.
void ResetEffectDataStreams();
const tEffectDataStream& GetEffectDataStream(int32_t index);
int32_t GetEffectDataStreamsInUse();
int32_t GetEffectDataStreamsHighWater();

// The blobs of one scene.
class cParticleBlobManager {
public:
    explicit cParticleBlobManager(int32_t capacity);
    cParticleBlobManager(const cParticleBlobManager&) = delete;
    cParticleBlobManager& operator=(const cParticleBlobManager&) = delete;

    int32_t GetCapacity() const { return mCapacity; }
    // All blobs free, none published.
    void Reset();
    void Update(float time);
    void Draw();
    float GetLastUpdateTime() const { return mLastUpdateTime; }
    int32_t GetItemCount() const { return mItemCount; }

private:
    int32_t mCapacity;
    int32_t mItemCount = 0;
    float mLastUpdateTime = 0.0f;
};
