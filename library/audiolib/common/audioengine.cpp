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
    auto clamp = [](auto& value, auto low, auto high) { value = std::min(std::max(value, low), high); };
    // The two leading integers are a priority byte and an instance count.
    clamp(record.mPriority, 0, 255);
    clamp(record.mMaxInstances, 0, 255);
    clamp(record.mVolume, 0.0f, 10.0f);
    clamp(record.mRange, 0.1f, 20.0f);
    clamp(record.mPitch, 0.1f, 2.0f);
    clamp(record.mFadeInMs, 0, 1000);
    clamp(record.mPitchVariance, 0.0f, 0.3f);
    clamp(record.mFadeOutMs, 0, 2000);
    clamp(record.mVolumeVariance, 0.0f, 0.1f);
    clamp(record.mSendA, 0.0f, 100.0f);
    clamp(record.mSendB, 0.0f, 100.0f);
    clamp(record.mCutoff, 20.0f, 20000.0f);
}
