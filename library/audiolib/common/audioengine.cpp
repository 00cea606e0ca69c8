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

void ClampAudioParameterRecord(tI3DL2Reverb& record) {
    auto clamp = [](auto& value, auto low, auto high) { value = std::min(std::max(value, low), high); };
    // Levels are in hundredths of a decibel: silence is -10000, and only the reflections and the late
    // reverb may rise above the room's level.
    clamp(record.mRoom, -10000, 0);
    clamp(record.mRoomHF, -10000, 0);
    clamp(record.mRoomRolloffFactor, 0.0f, 10.0f);
    clamp(record.mDecayTime, 0.1f, 20.0f);
    clamp(record.mDecayHFRatio, 0.1f, 2.0f);
    clamp(record.mReflections, -10000, 1000);
    clamp(record.mReflectionsDelay, 0.0f, 0.3f);
    clamp(record.mReverb, -10000, 2000);
    clamp(record.mReverbDelay, 0.0f, 0.1f);
    clamp(record.mDiffusion, 0.0f, 100.0f);
    clamp(record.mDensity, 0.0f, 100.0f);
    clamp(record.mHFReference, 20.0f, 20000.0f);
}
