// The back end's half of a resident sample: a private copy of a wave file's data in the format the
// voices play directly, its format block and its one buffer description (loops from the file's "smpl"
// chunk), and the play, update and stop of an asset instance on the hardware voice it holds. Every
// instance playing the sample shares the one copy; XWMA data goes to the voice in chunks of packets.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "platform/audio/audio.h"

class cAudioAssetInstance;

// The buffer description a voice is given: the device's buffer fields, the data owned by the sample.
struct tHWSourceBuffer {
    uint32_t mFlags = 0;
    uint32_t mAudioBytes = 0;
    uint8_t* mAudioData = nullptr;
    uint32_t mPlayBegin = 0;
    uint32_t mPlayLength = 0;
    uint32_t mLoopBegin = 0;
    uint32_t mLoopLength = 0;
    uint32_t mLoopCount = 0;
    cAudioAssetInstance* mContext = nullptr;
};

class cHWAudioSample : public cHWVoiceOwner {
public:
    static constexpr uint32_t XWMA_PACKETS_PER_CHUNK = 128;
    static constexpr uint32_t XWMA_MAX_FULL_CHUNKS = 63;
    static constexpr uint32_t MEMOBJ_TYPE_SAMPLE = 4;
    static constexpr int16_t ONE_SHOT_PRIORITY = 63;
    static constexpr int16_t LOOPING_PRIORITY = 255;  // binds past the voice limit

    cHWAudioSample() = default;
    ~cHWAudioSample() override;
    cHWAudioSample(const cHWAudioSample&) = delete;
    cHWAudioSample& operator=(const cHWAudioSample&) = delete;

    // A sample's buffers need nothing when they end: Update asks the voice.
    void OnVoiceBufferFinished(cHWVoice*, uint32_t, void*) override {}

    // The format block and the buffer from a wave file image, its data copied into the heap given;
    // false (logged) for an unsupported format, a second build or a file without data.
    bool CreateSourceBuffer(const void* data, uint32_t size, int32_t heap, const char* assetName,
                            int32_t trackingIndex);
    // Binds, fills and starts the instance's voice (starts it again for a paused instance).
    void Play(cAudioAssetInstance& instance, const cAudioPlayParams& params);
    // The instance's voice afterwards: HW_NO_VOICE once its buffer has played out (the voice given
    // back, `state` finished).
    uint16_t Update(cAudioAssetInstance& instance, const cAudioPlayParams& params, int32_t& state);
    // Gives the instance's voice back at once.
    void Stop(cAudioAssetInstance& instance);
    // The relocation of the data: a block that comes while nothing plays is installed at once, one that
    // comes during a play waits and is installed when the last play ends.
    void SwapBufferMem(void* block);
    void ReleaseData();

    int32_t GetChannels() const { return mHeader.mChannels; }
    const audio::tWaveFormat& GetHeader() const { return mHeader; }
    const tHWSourceBuffer& GetSourceBuffer() const { return mSourceBuffer; }
    uint16_t GetPlayRefCount() const { return mPlayRefCount; }
    const void* GetWaitingBlock() const { return mSwapedMemAdd; }
    // XWMA's derived values in the format block's extra space.
    uint32_t GetXwmaPacketCount() const;
    uint32_t GetXwmaRateRatio() const;

protected:
    // The asset hash the logs name.
    virtual int32_t GetLoggedAssetHash() const { return -1; }

private:
    void SubmitXWMA(audio::cSourceVoice* voice);
    // One play of the data has ended: the count and the statistics follow, a waiting block goes in.
    void EndPlay(cAudioAssetInstance& instance);
    bool IsTracked() const { return mTrackingIndex > 0 && (mTrackingIndex & 0x0FFFFFFF) != 0; }
    // False (the dumps logged once) for a buffer no voice may be given.
    bool CheckBuffer(const cAudioAssetInstance& instance);
    void FreeData(void* block);
    void WriteExtra32(uint32_t offset, uint32_t value);
    uint32_t ReadExtra32(uint32_t offset) const;

    audio::tWaveFormat mHeader;
    tHWSourceBuffer mSourceBuffer;
    void* mSwapedMemAdd = nullptr;
    uint16_t mPlayRefCount = 0;
    int32_t mTrackingIndex = -1;
    bool mDumpedInvalid = false;
    // One table serves every chunk (its entries count from each buffer's own start); made at the first
    // XWMA play, so the other samples carry none.
    uint32_t* mPacketTable = nullptr;
};
