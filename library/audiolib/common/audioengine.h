// The audio engine: running state and the output's master volume.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiopresets.h"

class cAudioEngine {
public:
    static void SetState(bool running);
    static bool GetState();
};

void SetMasterVolume(float volume);
float GetMasterVolume();

// Keeps an asset object's audio parameter record (its reverb preset) within the limits of its
// fields, in field order.
void ClampAudioParameterRecord(tI3DL2Reverb& record);
