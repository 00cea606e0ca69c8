// What the audio library's tests, benches and fuzz targets build their cases from: a mixer of a master
// channel and its "SFX" child, and a child asset that plays nothing, registered through the store's
// creator table. Header only, so that a fuzz target or a bench takes it without the test support library.
#pragma once

#include <cstdint>
#include <string>

#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessagekinds.h"

// Little-endian words, as the wave files the stream and sample cases build hold them.
inline void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// "Master" with one child, "SFX", as cAudioMixer::LoadText reads it.
inline constexpr char TWO_CHANNEL_MIXER_TEXT[] = R"(cAudioMixer Mixer
{
    cAudioMixerChannel Master
    {
        decode_name = "Master"
        cAudioMixerChannel SFX
        {
            decode_name = "SFX"
        }
    }
}
)";

// A sample that plays nothing: its instances, taken from the store's instance pool, wait when made, play
// when resumed and stop at once. It counts the instances it makes and sums the volume of their updates,
// as a voice would take them; its channel count is the case's.
class cSilentChildAsset : public cAudioAsset {
public:
    void Release() override { delete this; }
    int32_t GetKind() const override { return AUDIO_ASSET_SAMPLE; }
    cAudioAssetInstance* CreateInstance(cAudioRequestState*) override {
        cAudioAssetInstance* instance = TakeAssetInstance(this);
        if (instance != nullptr) instance->mState = AUDIO_INSTANCE_WAITING;
        ++mMade;
        return instance;
    }
    bool IsReady() override { return true; }
    void ReleaseInstance(cAudioAssetInstance* instance) override { GiveBackAssetInstance(instance); }
    int32_t GetChannelCountFloat(int32_t, float* count) override {
        *count = static_cast<float>(mChannels);
        return AudioResult::SUCCESS;
    }
    int32_t GetChannelCount(int32_t, int32_t* count) override {
        *count = mChannels;
        return AudioResult::SUCCESS;
    }
    void ResumeInstance(cAudioAssetInstance* instance) override { instance->mState = AUDIO_INSTANCE_PLAYING; }
    void PauseInstance(cAudioAssetInstance*) override {}
    void StopInstance(cAudioAssetInstance* instance, bool) override { instance->mState = AUDIO_INSTANCE_IDLE; }
    void AdvanceInstance(cAudioAssetInstance*, int32_t) override {}
    void UpdateInstance(cAudioAssetInstance* instance, float) override { mVolumeSum += instance->mPlayParams.mVolume; }

    int32_t mChannels = 1;
    int32_t mMade = 0;
    float mVolumeSum = 0.0f;

    // The one the creator made last.
    static inline cSilentChildAsset* sLastMade = nullptr;
};

// The store's creator of a silent child (or of a kind of one a case derives).
template <class tChild = cSilentChildAsset>
int32_t CreateSilentChild(const tAudioAssetSource&, cAudioAsset** asset) {
    tChild* child = new tChild;
    cSilentChildAsset::sLastMade = child;
    *asset = child;
    return AudioResult::SUCCESS;
}
