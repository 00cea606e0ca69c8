// The back end's positional calculation: an emitter of a positional request and the acoustic world's
// listener handed to the platform's calculation, and its results turned into the request's play
// parameters (the level matrix with its no-panning and low-frequency rules, the reverb send, the
// Doppler factor, the distance attenuation, the volume scale and the direct and reverb filters), after
// the occlusion pass when the request or the emitter asks for it.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "platform/audio/positional.h"

class cSurroundEnvironmentManager;
struct tHWOcclusionState;

// Routing flags of the play parameters the calculation reads.
enum : uint16_t {
    HW_POSITIONAL_NO_PANNING = 0x01,
    HW_POSITIONAL_LOW_FREQUENCY = 0x08,
    HW_POSITIONAL_OCCLUSION = 0x20,
    HW_POSITIONAL_FLAT_VOLUME = 0x80,
};

// The curves of an emitter, in the order of its configuration.
enum : int32_t {
    HW_CURVE_VOLUME = 0,
    HW_CURVE_REVERB = 1,
    HW_CURVE_LOW_PASS_DIRECT = 2,
    HW_CURVE_LOW_PASS_REVERB = 3,
    HW_CURVE_LOW_FREQUENCY = 4,
};

// This platform always calculates positions itself.
inline int32_t HWHasPositionalCalc() { return 1; }

// The listener block in the calculation's frame (x negated).
void HWFillListener(audio::tPositionalListener& out, const cAudioListener& listener);
// The emitter in the calculation's frame: the diffracted position when the occlusion state says so,
// radii, channels and azimuths, the curve store's curves (none for a hash of -1 or a curve not found),
// the play parameters' Doppler scaler and a cone without effect.
void HWFillEmitter(audio::tPositionalEmitter& out, audio::tDistanceCurve (&curves)[cAudioEmitter::CURVES],
                   audio::tPositionalCone& cone, const cAudioEmitter& emitter, const cAudioPlayParams& params,
                   const tHWOcclusionState& state);
// The emitter's play parameters from its position and the world's listener; 0.
int32_t HWCalculatePositional(const cAudioEmitter& emitter, cSurroundEnvironmentManager& world,
                              cAudioPlayParams& params, tHWOcclusionState& state);
