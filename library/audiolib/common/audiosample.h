// The sample as a store asset: a resident wave file in a bank, from the pool the configuration sizes
// ("MaxSamples"). Each request that plays it gets an instance with a hardware voice of its own; the
// back end's half plays, updates and stops it there.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiopool.h"
#include "library/audiolib/xaudio2/hwaudiosample.h"

struct tAudioAssetSource;

class cAudioSample : public cHWAudioSample, public cAudioAsset, public cAudioVoicePlayer {
public:
    // The store's reserve beside a sample's data in its bank's heap.
    static constexpr uint32_t HEAP_RESERVE = 1144;
    using tPool = cAudioPool<cAudioSample, false>;

    static tPool& GetPool();
    static bool CreatePool(int32_t count, int32_t heap);
    static void DestroyPool();
    // The store's creator of wave files: the size the format needs checked against the bank heap's
    // largest free block, a record of the pool, the data built in the heap.
    static int32_t Create(const tAudioAssetSource& source, cAudioAsset** asset);

    void Release() override;
    int32_t GetKind() const override { return AUDIO_ASSET_SAMPLE; }
    // An instance with a voice of its own, waiting, counted on the request's category; none (logged)
    // without a voice.
    cAudioAssetInstance* CreateInstance(cAudioRequestState* request) override;
    bool IsReady() override { return true; }
    void ReleaseInstance(cAudioAssetInstance* instance) override;
    int32_t GetChannelCountFloat(int32_t selector, float* count) override;
    int32_t GetChannelCount(int32_t selector, int32_t* count) override;
    void ResumeInstance(cAudioAssetInstance* instance) override;
    void PauseInstance(cAudioAssetInstance* instance) override;
    void StopInstance(cAudioAssetInstance* instance, bool graceful) override;
    void AdvanceInstance(cAudioAssetInstance*, int32_t) override {}
    void UpdateInstance(cAudioAssetInstance* instance, float time) override;

    // The back end's drivers of an instance.
    void PlayVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params) override;
    void StopVoice(cAudioAssetInstance& instance) override;
    uint16_t UpdateVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params, int32_t& state) override;

    // The memory tracking serial it was loaded with (-1 without).
    int32_t GetAssetIndex() const { return mAssetIndex; }

protected:
    int32_t GetLoggedAssetHash() const override { return GetAssetHash(); }

private:
    int32_t mAssetIndex = -1;
};
