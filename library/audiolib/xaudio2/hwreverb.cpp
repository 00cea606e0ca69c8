// The reverb submixes' settings.
#include "library/audiolib/xaudio2/hwreverb.h"

#include "library/audiolib/xaudio2/hwoutput.h"

// Each setter hands a complete parameter block to effect 0 of a voice and turns the graph's answer
// into 1 or 0, the I3DL2 one after widening its settings on the stack.
int32_t HWSetReverbParams(audio::cVoice* voice, const tI3DL2Reverb* settings) {
    if (voice == nullptr || settings == nullptr) return 0;
    audio::tReverbParameters full;
    // The dry sound reaches the output by the voices' direct sends, so the reverb returns only wet
    // signal.
    full.mWetDryMix = 100.0f;
    full.mRoom = settings->mRoom;
    full.mRoomHF = settings->mRoomHF;
    full.mRoomRolloffFactor = settings->mRoomRolloffFactor;
    full.mDecayTime = settings->mDecayTime;
    full.mDecayHFRatio = settings->mDecayHFRatio;
    full.mReflections = settings->mReflections;
    full.mReflectionsDelay = settings->mReflectionsDelay;
    full.mReverb = settings->mReverb;
    full.mReverbDelay = settings->mReverbDelay;
    full.mDiffusion = settings->mDiffusion;
    full.mDensity = settings->mDensity;
    full.mHFReference = settings->mHFReference;
    return voice->SetEffectParameters(0, &full, sizeof(full)) == audio::AUDIO_OK ? 1 : 0;
}

int32_t HWSetReverbParamsFull(audio::cVoice* voice, const audio::tReverbParameters* settings) {
    // A missing voice counts as success here, unlike in HWSetReverbParams.
    if (voice == nullptr) return 1;
    if (settings == nullptr) return 0;
    return voice->SetEffectParameters(0, settings, sizeof(*settings)) == audio::AUDIO_OK ? 1 : 0;
}

int32_t HWSetMainReverb(const tI3DL2Reverb& settings) { return HWSetReverbParams(HWGetSubmixVoice(0), &settings); }
