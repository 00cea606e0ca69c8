// The level's streaming components: their scripted state and the stream rate meter's arithmetic.
#include "source/common/ai/zonemanager/streamingworld.h"

bool cStreamingLoader::HasPassWork(int32_t pass, bool) {
    if (pass < 1 || pass > NUM_PASSES) return false;
    int32_t& work = mPassWork[pass - 1];
    if (work <= 0) return false;
    --work;
    return true;
}

void cStreamingLoader::DropWork(bool) {
    for (int32_t& work : mPassWork) work = 0;
    ++mDrops;
}

void cStreamingLoader::Update(bool) { ++mUpdates; }

void cStreamingLoader::Reset() {
    for (int32_t& work : mPassWork) work = 0;
    ++mResets;
}

void cZoneUnloader::Reset() {
    mOutOfMemoryLevel = 0;
    mPending = 0;
    ++mResets;
}

void cStreamingWorldTextureManager::Reset() {
    mPendingTextures = 0;
    mPendingLods = 0;
    ++mResets;
}

void cStreamRateMeter::Update(double now) {
    if (mLastSampleTime < 0.0) {
        mLastSampleTime = now;
        mCounted = 0;
        return;
    }
    const double elapsed = now - mLastSampleTime;
    if (elapsed < SAMPLE_SECONDS) return;
    mSamples[mNext] = static_cast<float>(static_cast<double>(mCounted) * 100.0 / elapsed);
    mNext = (mNext + 1) % NUM_SAMPLES;
    if (mSampleCount < NUM_SAMPLES) ++mSampleCount;
    float sum = 0.0f;
    for (int32_t i = 0; i < mSampleCount; ++i) sum += mSamples[i];
    mAverage = sum / static_cast<float>(mSampleCount);
    mCounted = 0;
    mLastSampleTime = now;
}
