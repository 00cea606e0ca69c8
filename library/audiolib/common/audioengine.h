// The audio engine: running state and the output's master volume.
#pragma once

#include <cstdint>

class cAudioEngine {
public:
    static void SetState(bool running);
    static bool GetState();
};

void SetMasterVolume(float volume);
float GetMasterVolume();

// An asset object's audio parameter record, in field order.
struct tAudioParameterRecord {
    int32_t mPriority = 0;
    int32_t mMaxInstances = 0;
    float mVolume = 0.0f;
    float mRange = 0.0f;
    float mPitch = 0.0f;
    int32_t mFadeInMs = 0;
    float mPitchVariance = 0.0f;
    int32_t mFadeOutMs = 0;
    float mVolumeVariance = 0.0f;
    float mSendA = 0.0f;
    float mSendB = 0.0f;
    float mCutoff = 0.0f;
};
// Clamps each field to its limits, in field order.
void ClampAudioParameterRecord(tAudioParameterRecord& record);
