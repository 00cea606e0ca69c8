// The reverb submixes' settings: the I3DL2 block with its wet/dry mix handed to effect 0 of a reverb
// voice (the graph's reverb takes I3DL2 settings themselves), and the main reverb, submix 0.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiopresets.h"
#include "platform/audio/audio.h"

// Wet/dry 100 and the twelve settings on effect 0 of the voice: 1 when set; 0 without a voice or
// settings, or when the voice refuses them (the reverb then stays as it was).
int32_t HWSetReverbParams(audio::cVoice* voice, const tI3DL2Reverb* settings);
// The full block as given: 1 without a voice, else whether the voice took it (1) or not (0).
int32_t HWSetReverbParamsFull(audio::cVoice* voice, const audio::tReverbParameters* settings);
// HWSetReverbParams on reverb submix 0.
int32_t HWSetMainReverb(const tI3DL2Reverb& settings);
