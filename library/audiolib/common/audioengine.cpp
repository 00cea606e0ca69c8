// The audio engine's state. No output voice exists yet, so the volume is only kept.
#include "library/audiolib/common/audioengine.h"

#include <algorithm>

namespace {
bool gAudioEngineRunning = false;
float gMasterVolume = 1.0f;
}  // namespace

void cAudioEngine::SetState(bool running) { gAudioEngineRunning = running; }

bool cAudioEngine::GetState() { return gAudioEngineRunning; }

void SetMasterVolume(float volume) { gMasterVolume = volume; }

float GetMasterVolume() { return gMasterVolume; }

void ClampAudioParameterRecord(tAudioParameterRecord& record) {
    auto clampFloat = [](float& value, float low, float high) { value = std::min(std::max(value, low), high); };
    auto clampInt = [](int32_t& value, int32_t low, int32_t high) { value = std::min(std::max(value, low), high); };
    // The two leading integers are a priority byte and an instance count.
    clampInt(record.mPriority, 0, 255);
    clampInt(record.mMaxInstances, 0, 255);
    clampFloat(record.mVolume, 0.0f, 10.0f);
    clampFloat(record.mRange, 0.1f, 20.0f);
    clampFloat(record.mPitch, 0.1f, 2.0f);
    clampInt(record.mFadeInMs, 0, 1000);
    clampFloat(record.mPitchVariance, 0.0f, 0.3f);
    clampInt(record.mFadeOutMs, 0, 2000);
    clampFloat(record.mVolumeVariance, 0.0f, 0.1f);
    clampFloat(record.mSendA, 0.0f, 100.0f);
    clampFloat(record.mSendB, 0.0f, 100.0f);
    clampFloat(record.mCutoff, 20.0f, 20000.0f);
}
