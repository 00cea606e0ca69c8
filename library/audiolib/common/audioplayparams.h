// The play parameters of a voice, as far as the mixer's channels set them: the six output gains with
// their blend weight, the LFE level, the reverb send with its changed flag, and the filter slots.
#pragma once

#include <cstdint>

enum : uint32_t {
    AUDIO_PLAY_CHANGED_REVERB_SEND = 0x8,
};

// Filter types of a filter slot.
enum : int32_t {
    AUDIO_FILTER_OPEN = 0,
    AUDIO_FILTER_LOW_PASS = 1,
    AUDIO_FILTER_HIGH_PASS = 2,
};

class cAudioPlayParams {
public:
    // Front left, front right, centre, LFE, surround left, surround right.
    static constexpr int32_t OUTPUT_COUNT = 6;
    static constexpr int32_t FILTER_SLOTS = 2;
    // A reverb send closer than this to the one set counts as unchanged.
    static constexpr float REVERB_SEND_TOLERANCE = 0.000230232f;

    struct tFilter {
        int32_t mType = AUDIO_FILTER_OPEN;
        float mFrequency = 0.0f;
        float mValue = 0.0f;
        bool mSet = false;
    };

    void SetSpeakerGains(const float (&gains)[OUTPUT_COUNT], float blend) {
        for (int32_t i = 0; i < OUTPUT_COUNT; ++i) mSpeakerGains[i] = gains[i];
        mSpeakerBlend = blend;
        mHasSpeakerGains = true;
    }
    void SetFilter(int32_t slot, int32_t type, float frequency, float value) {
        if (slot < 0 || slot >= FILTER_SLOTS) return;
        mFilters[slot].mType = type;
        mFilters[slot].mFrequency = frequency;
        mFilters[slot].mValue = value;
        mFilters[slot].mSet = true;
    }

    float mSpeakerGains[OUTPUT_COUNT] = {};
    float mSpeakerBlend = 0.0f;
    bool mHasSpeakerGains = false;
    float mLfeLevel = 0.0f;
    int32_t mSurroundMode = 0;
    float mReverbSend = 0.0f;
    uint32_t mChangedFlags = 0;
    tFilter mFilters[FILTER_SLOTS];
};
