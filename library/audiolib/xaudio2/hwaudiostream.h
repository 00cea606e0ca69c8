// The back end's half of a streamed playback: the stream's wave format (from the request's format hint
// or from each file's header), the loop points and the XWMA and XMA2 tables out of a file's first
// bytes, the hardware voice it binds and starts, each packet of wave data submitted as one buffer of
// that voice, and the count of buffers the voice still holds. It reads no files: every packet comes
// from the streaming half. PCM and ADPCM stream; XWMA and XMA2 tables are read, but such a stream is
// refused when its voice is bound (the platform's mixer has no decoder for them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "library/systemlib/common/thread.h"
#include "platform/audio/audio.h"

class cAudioAssetInstance;
class cAudioRequestState;

// One read packet of a stream, as the streaming half hands it over. A fresh or cleared packet has no
// data, size 0, handle -1 and every other byte 0.
struct tStreamPacket {
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    int32_t mFileHandle = -1;
    uint32_t mFileOffset = 0;
    uint32_t mWord = 0;
    uint32_t mSectorPadding = 0;  // recorded only
    uint8_t mBind = 0;            // the first packet of the stream
    uint8_t mHeader = 0;          // the first packet of a file
    uint8_t mEndOfStream = 0;
    uint8_t mLastOfFile = 0;
    uint8_t mLoopBegin = 0;
    uint8_t mLoopEnd = 0;
    uint8_t mDiscard = 0;
    uint8_t mOwnsData = 0;  // the data block is freed with the packet

    void Clear();
};

// What SubmitPacket answers when it gave the voice nothing.
constexpr int32_t HW_STREAM_NOT_SUBMITTED = -1;

class cHWAudioStream : public cHWVoiceOwner {
public:
    static constexpr int32_t SPARE_BUFFERS = 3;

    cHWAudioStream() : mLock("") {}
    ~cHWAudioStream() override;
    cHWAudioStream(const cHWAudioStream&) = delete;
    cHWAudioStream& operator=(const cHWAudioStream&) = delete;

    // Every finished buffer of the voice, on the mixer's processing thread.
    void OnVoiceBufferFinished(cHWVoice*, uint32_t, void*) override { BufferFinished(); }
    // Counted by the streaming half; nothing here.
    virtual void BufferFinished() {}

    // The format from a packed hint: only PCM hints set one (bits per sample always 16); a hint with no
    // channels or no rate leaves no valid format; a zero hint changes nothing.
    void HWSetFormat(uint32_t hint);
    // 0 (logged) without a valid format.
    int32_t HWGetChannelCount();
    // A voice at the stream priority (past the voice limit); HW_NO_VOICE when none is free.
    uint16_t HWQueuePlayback(cAudioRequestState* request);
    void HWBindVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params);
    void HWPlay(cAudioAssetInstance& instance, const cAudioPlayParams& params);
    // Follows the voice's queued buffers and state; the instance's voice (HW_NO_VOICE without one).
    uint16_t HWUpdate(cAudioAssetInstance& instance, const cAudioPlayParams& params);
    int32_t HWGetPacketCount() const { return mQueuedBuffers; }

    // The format, the read unit, the loop points (byte offsets from the start of the wave data, -1
    // none) and the tables of a file's first packet; the offset of the wave data in the packet (0 when
    // it has none). Without a format the hint's stays (a headerless file).
    int32_t ExtractHeader(const uint8_t* data, uint32_t size, int32_t* readUnit, int32_t* loopStart, int32_t* loopEnd);
    // The platform's result of the submission; HW_STREAM_NOT_SUBMITTED when nothing went to the voice.
    int32_t SubmitPacket(cAudioAssetInstance& instance, const tStreamPacket* packet);
    void Stop(cAudioAssetInstance& instance);
    void ResetBuffers();

    bool HasValidFormat() const { return mFormat.mFormatTag != 0; }
    const audio::tWaveFormat& GetFormat() const { return mFormat; }
    uint16_t GetVoiceId() const { return mVoiceId; }
    bool WasBufferFreed() const { return mBufferFreed != 0; }
    int32_t GetXwmaSubmissions() const { return mXwmaSubmissions; }
    uint32_t GetPacketTableEntries() const { return mPacketTableBytes / 4u; }
    uint32_t GetSeekTableEntries() const { return mSeekTableCount; }

protected:
    // A header the streaming half cannot use leaves the stream without a format.
    void ClearFormat() { mFormat = audio::tWaveFormat(); }

    cMutex mLock;

private:
    // The read unit: BytesPerBlock for XMA2, the block align otherwise.
    uint32_t ReadUnit() const;
    uint32_t Xma2Field(uint32_t offset) const;
    // The first block whose cumulative sample count exceeds the sample; -1 when none does.
    int32_t BlockOfSample(uint64_t sample) const;
    bool SetXMAPlayRegion(const tStreamPacket& packet, audio::tBuffer& buffer) const;
    void FreeTables();

    uint32_t mVoiceId = HW_NO_VOICE;
    uint8_t mBufferFreed = 0;
    int32_t mQueuedBuffers = 0;
    // XWMA: submissions, the block align, the spare buffers, the packet table (made relative to each
    // buffer as it is submitted) and the last cumulative value handed out.
    int32_t mXwmaSubmissions = 0;
    uint32_t mXwmaBlockAlign = 0;
    uint8_t* mSpareBuffers[SPARE_BUFFERS] = {};
    uint32_t* mPacketTable = nullptr;
    uint32_t mPacketTableBytes = 0;
    uint32_t mPacketTablePosition = 0;
    uint32_t mPacketTableLast = 0;
    audio::tWaveFormat mFormat;
    // XMA2: the cumulative sample count at the end of each block.
    uint32_t* mSeekTable = nullptr;
    uint32_t mSeekTableCount = 0;
};
