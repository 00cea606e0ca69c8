// The audio engine's state. No output voice exists yet, so the volume is only kept.
#include "library/audiolib/common/audioengine.h"

namespace {
bool gAudioEngineRunning = false;
float gMasterVolume = 1.0f;
}  // namespace

void cAudioEngine::SetState(bool running) { gAudioEngineRunning = running; }

bool cAudioEngine::GetState() { return gAudioEngineRunning; }

void SetMasterVolume(float volume) { gMasterVolume = volume; }

float GetMasterVolume() { return gMasterVolume; }
