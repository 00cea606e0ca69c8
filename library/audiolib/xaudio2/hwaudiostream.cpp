// A stream's format, header tables, voice and packet submissions.
#include "library/audiolib/xaudio2/hwaudiostream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/xaudio2/hwformat.h"
#include "library/systemlib/common/memory.h"

namespace {
// Feeds a streamed wave file to one hardware voice, packet by packet. The format comes from
// HWSetFormat's hint or from ExtractHeader and must be there before HWBindVoice; HWQueuePlayback
// takes the voice, HWPlay starts it and SubmitPacket fills its queue. mQueuedBuffers follows that
// queue: SubmitPacket raises it, and HWUpdate lowers it and sets mBufferFreed, the request for
// another packet. Failed submissions are counted too, so the stream drains instead of hanging.
// Stop releases the voice and clears the format, tables and counters.
constexpr uint32_t FOURCC_DATA = MakeFourCC('d', 'a', 't', 'a');
constexpr uint32_t FOURCC_SMPL = MakeFourCC('s', 'm', 'p', 'l');
// "dpds" holds XWMA's decoded bytes up to the end of each packet, "seek" XMA2's samples up to the
// end of each block. Both are running totals, so the code below subtracts to get the share of one
// packet.
constexpr uint32_t FOURCC_DPDS = MakeFourCC('d', 'p', 'd', 's');
constexpr uint32_t FOURCC_SEEK = MakeFourCC('s', 'e', 'e', 'k');
// The first loop's start and end in a "smpl" chunk, and the least size that holds them.
constexpr uint32_t SMPL_LOOP_START = 44;
constexpr uint32_t SMPL_LOOP_END = 48;
constexpr uint32_t SMPL_MIN_BYTES = 52;
// XMA2's fields in the format block, by their offsets in the whole block.
constexpr uint32_t XMA2_BYTES_PER_BLOCK_AT = 28;
constexpr uint32_t XMA2_LOOP_BEGIN_AT = 40;
constexpr uint32_t XMA2_LOOP_LENGTH_AT = 44;

bool IsXwma(uint16_t tag) { return tag == audio::FORMAT_WMA2 || tag == audio::FORMAT_WMA3; }

uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

// The offset of the "data" chunk's contents in a packet that holds only the file's beginning: the
// chunk's header must lie in the packet, its contents may run past it. 0 when there is none.
uint32_t FindDataOffset(const uint8_t* data, uint32_t size, uint64_t* declared) {
    // Skips the 12 bytes of "RIFF", size and "WAVE". The offset is 64 bits wide so that a huge
    // chunk length ends the loop instead of wrapping back into the packet.
    uint64_t offset = 12;
    while (offset + 8 <= size) {
        const uint32_t id = ReadU32(data + offset);
        const uint32_t length = ReadU32(data + offset + 4);
        if (id == FOURCC_DATA) {
            *declared = length;
            // With a 16 byte format chunk at 12, the data chunk's header is at 12 + 8 + 16 = 36
            // and its contents at 44.
            return static_cast<uint32_t>(offset + 8);
        }
        offset += 8 + static_cast<uint64_t>(length);
    }
    return 0;
}

template <typename T>
T* NewArray(uint32_t count, uint32_t mode) {
    // An empty array and a failed allocation both come back as null, so callers need one test.
    return count > 0 ? new (MAP_AUDIO, GetAudioHeap(), mode) T[count] : nullptr;
}
}  // namespace

void tStreamPacket::Clear() {
    // Borrowed data stays with its owner; only a packet that owns its bytes frees them before the
    // reset.
    if (mOwnsData) delete[] mData;
    *this = tStreamPacket();
}

// Frees the tables only. The voice is given back by Stop, which has to come first.
cHWAudioStream::~cHWAudioStream() { FreeTables(); }

// Meaningful only while mFormat is XMA2. The offset counts from the start of the format block and
// must be at least BASE_BYTES.
uint32_t cHWAudioStream::Xma2Field(uint32_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, &mFormat.mExtra[offset - audio::tWaveFormat::BASE_BYTES], sizeof(value));
    return value;
}

// The number of bytes a packet must be a multiple of, unless it is the last of the file;
// SubmitPacket enforces it.
uint32_t cHWAudioStream::ReadUnit() const {
    return mFormat.mFormatTag == audio::FORMAT_XMA2 ? Xma2Field(XMA2_BYTES_PER_BLOCK_AT) : mFormat.mBlockAlign;
}

void cHWAudioStream::HWSetFormat(uint32_t bits) {
    // Zero means no hint and leaves the format as it is. The unsupported kinds below do the same
    // after a warning, while a hint without channels or a rate clears the format.
    if (bits == 0) return;
    const tHWFormatHint hint{bits};
    switch (hint.GetKind()) {
        case HWFORMAT_XWMA:
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING,
                        "cHWAudioStream::HWSetFormat - Attempting setup format hint for XWMA which is not supported");
            return;
        case HWFORMAT_ADPCM:
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING,
                        "cHWAudioStream::HWSetFormat - Attempting setup format hint for ADPCM which is not supported!");
            return;
        case HWFORMAT_COMPRESSED:
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING, "cHWAudioStream::HWSetFormat - Unsupported format!");
            return;
        default: break;
    }
    // The hint comes from data: without channels or a rate it describes nothing that can play.
    if (hint.GetChannels() == 0 || hint.GetSampleRate() == 0) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                    "cHWAudioStream::HWSetFormat - Format hint 0x%08X has no channels or no sample rate!", bits);
        mFormat = audio::tWaveFormat();
        return;
    }
    audio::tWaveFormat format;
    format.mFormatTag = audio::FORMAT_PCM;
    format.mChannels = static_cast<uint16_t>(hint.GetChannels());
    format.mSamplesPerSec = hint.GetSampleRate();
    format.mAvgBytesPerSec = hint.GetAvgBytesPerSec();
    format.mBlockAlign = static_cast<uint16_t>(hint.GetBlockAlign());
    format.mBitsPerSample = 16;
    format.mExtraSize = 0;
    // Fills in what the hint left at 0. Two channels of 16 bits give a block align of 4, and 4 *
    // 48000 gives 192000 bytes per second. The align comes first because the byte rate is derived
    // from it.
    if (format.mBlockAlign == 0) format.mBlockAlign = static_cast<uint16_t>(format.mBitsPerSample / 8u * format.mChannels);
    if (format.mAvgBytesPerSec == 0) format.mAvgBytesPerSec = format.mBlockAlign * format.mSamplesPerSec;
    mFormat = format;
}

int32_t cHWAudioStream::HWGetChannelCount() {
    if (!HasValidFormat()) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cHWAudioStream::HWGetChannelCount - Invalid stream format!");
        return 0;
    }
    return mFormat.mChannels;
}

uint16_t cHWAudioStream::HWQueuePlayback(cAudioRequestState* /*request*/) {
    // The count belongs to the voice about to be taken, so it starts from nothing.
    mQueuedBuffers = 0;
    mVoiceId = cHWMixer::AllocateVoice(HW_STREAM_PRIORITY);
    return static_cast<uint16_t>(mVoiceId);
}

// Once the voice is found, a failure is passed on through HWVOICE_ERROR, which HWUpdate turns into
// freed buffers. With an invalid format the voice is left untouched.
void cHWAudioStream::HWBindVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params) {
    if (!HasValidFormat()) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cHWAudioStream::HWBindVoice - Invalid stream format!");
        return;
    }
    cHWVoice* voice = instance.mVoice != HW_NO_VOICE ? cHWMixer::GetVoice(instance.mVoice) : nullptr;
    if (voice == nullptr) return;
    const uint16_t tag = mFormat.mFormatTag;
    if (IsXwma(tag) || tag == audio::FORMAT_XMA2) {
        // The platform's mixer decodes neither: the stream ends as a voice in error rather than waiting.
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                    "cHWAudioStream::HWBindVoice - Stream format %d is not supported : ReqID = %d",
                    static_cast<int32_t>(tag), instance.GetReqID());
        voice->SetState(HWVOICE_ERROR);
        return;
    }
    voice->BindData(params, mFormat, HW_STREAM_PRIORITY);
    if (voice->GetSourceVoice() == nullptr) {
        // Binding gives the slot up when it fails; the stream still holds its id until it stops, so the
        // slot is kept in error (only the audio thread takes slots) and the stream reports it finished.
        voice->SetState(HWVOICE_ERROR);
        return;
    }
    voice->ApplyParams(&params);
}

// Submits nothing itself: the voice plays what SubmitPacket has queued. The parameters go in
// before the start, so the first sound already has them.
void cHWAudioStream::HWPlay(cAudioAssetInstance& instance, const cAudioPlayParams& params) {
    if (!HasValidFormat()) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cHWAudioStream::HWPlay - Invalid stream format!");
        return;
    }
    cHWVoice* voice = instance.mVoice != HW_NO_VOICE ? cHWMixer::GetVoice(instance.mVoice) : nullptr;
    if (voice == nullptr) return;
    voice->ApplyParams(&params);
    voice->Start(this, 0);
}

// Compares the device's queue with the stream's own count and reports finished buffers through
// mBufferFreed. The id comes back unchanged in every case, so a stream is not ended here.
uint16_t cHWAudioStream::HWUpdate(cAudioAssetInstance& instance, const cAudioPlayParams& params) {
    const uint16_t id = instance.mVoice;
    if (id == HW_NO_VOICE) return id;
    cHWVoice* voice = cHWMixer::GetVoice(id);
    if (voice == nullptr) return id;
    const HWVoiceState state = voice->GetState();
    if (audio::cSourceVoice* source = voice->GetSourceVoice()) {
        audio::tVoiceState voiceState;
        source->GetState(&voiceState);
        // Clamped because the comparison with mQueuedBuffers is signed.
        const int32_t queued = static_cast<int32_t>(std::min<uint32_t>(voiceState.mBuffersQueued, 0x7FFFFFFF));
        // With a count of 3 and one buffer left on the device, this pass goes to 2 and the next to
        // 1, each raising the flag.
        if (queued < mQueuedBuffers) {
            // One a pass: each pass lets the streaming half read one more packet.
            mBufferFreed = 1;
            --mQueuedBuffers;
        } else if (queued > mQueuedBuffers) {
            // The device holds more than was counted, so its number is taken over; otherwise the
            // end of the extra buffers would go unnoticed.
            mQueuedBuffers = queued;
        }
    }
    if (state == HWVOICE_PLAYING) {
        voice->ApplyParams(&params);
    } else if (state == HWVOICE_ERROR) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cHWAudioStream::HWUpdate - Voice Finished : ReqID = %d",
                    instance.GetReqID());
        // A voice in error may have no source voice to ask, so the count is run down here by one a
        // pass and the stream can finish.
        mBufferFreed = 1;
        if (mQueuedBuffers > 0) --mQueuedBuffers;
    }
    return id;
}

// Finds the first block whose running total exceeds the sample. With totals 1000, 2000, 3000,
// sample 999 is in block 0, 1000 in block 1, and 3000 gives -1. Without a table the count is 0 and
// the answer is -1.
int32_t cHWAudioStream::BlockOfSample(uint64_t sample) const {
    for (uint32_t i = 0; i < mSeekTableCount; ++i)
        if (mSeekTable[i] > sample) return static_cast<int32_t>(i);
    return -1;
}

// Returns the offset of the data in the packet, or 0, and gives the read unit and the loop as byte
// offsets into the data, with -1 for no loop. Any of the three pointers may be null.
int32_t cHWAudioStream::ExtractHeader(const uint8_t* data, uint32_t size, int32_t* readUnit, int32_t* loopStart,
                                      int32_t* loopEnd) {
    int32_t unit = 0;
    int64_t start = -1;
    int64_t end = -1;
    // Captures by reference, so it reports the values as they stand at the return. Every return
    // goes through it, which keeps the outputs filled on failure too.
    const auto answer = [&](int32_t offset) {
        if (readUnit != nullptr) *readUnit = unit;
        if (loopStart != nullptr) *loopStart = static_cast<int32_t>(start);
        if (loopEnd != nullptr) *loopEnd = static_cast<int32_t>(end);
        return offset;
    };
    audio::tWaveFormat parsed;
    const uint16_t tag = data != nullptr ? ParseWaveFormat(data, size, &parsed) : 0;
    if (tag == 0) {
        // A headerless file plays with the format its hint set.
        unit = static_cast<int32_t>(std::min<uint32_t>(ReadUnit(), 0x7FFFFFFF));
        return answer(0);
    }
    // Read from the parsed block, because Xma2Field reads mFormat and that is replaced only after
    // the checks.
    const uint32_t bytesPerBlock = [&] {
        uint32_t value = 0;
        std::memcpy(&value, &parsed.mExtra[XMA2_BYTES_PER_BLOCK_AT - audio::tWaveFormat::BASE_BYTES], sizeof(value));
        return value;
    }();
    const uint32_t parsedUnit = tag == audio::FORMAT_XMA2 ? bytesPerBlock : parsed.mBlockAlign;
    // The first extra field of ADPCM, low byte first: F4 07 (hex) is 2036 samples per block. Other
    // formats do not use the value.
    const uint32_t samplesPerBlock = static_cast<uint32_t>(parsed.mExtra[0]) | (static_cast<uint32_t>(parsed.mExtra[1]) << 8);
    // The unit is handed out as a signed 32-bit number, hence the upper limit.
    if (parsed.mChannels == 0 || parsed.mSamplesPerSec == 0 || parsedUnit == 0 || parsedUnit > 0x7FFFFFFF ||
        (tag == audio::FORMAT_ADPCM && samplesPerBlock == 0)) {
        // Every later step divides or steps by these: such a header leaves the stream without a format.
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                    "cHWAudioStream::ExtractHeader - Invalid stream format! Tag = %d, Channels = %d, SampleRate = %u, "
                    "ReadUnit = %u",
                    static_cast<int32_t>(tag), static_cast<int32_t>(parsed.mChannels), parsed.mSamplesPerSec,
                    parsedUnit);
        FreeTables();
        mFormat = audio::tWaveFormat();
        return answer(0);
    }
    // A stitched file brings its own tables.
    FreeTables();
    // Must come before the XMA2 branch, whose Xma2Field calls read the new format.
    mFormat = parsed;
    unit = static_cast<int32_t>(parsedUnit);
    const uint8_t* chunk = nullptr;
    uint32_t length = 0;
    const uint64_t align = parsed.mBlockAlign;
    if (tag == audio::FORMAT_PCM || tag == audio::FORMAT_ADPCM) {
        if (FindWaveChunk(FOURCC_SMPL, &chunk, &length, data, size) && length >= SMPL_MIN_BYTES) {
            const uint64_t first = ReadU32(chunk + SMPL_LOOP_START);
            const uint64_t last = ReadU32(chunk + SMPL_LOOP_END);
            if (tag == audio::FORMAT_PCM) {
                // A PCM block is one frame, so frame 1000 at 4 bytes per frame lies at byte 4000.
                start = static_cast<int64_t>(align * first);
                end = static_cast<int64_t>(align * last);
            } else {
                // ADPCM can only be entered at a block, so positions go to block boundaries. With
                // 512 samples and 524 bytes per block, a start at 1200 is in block 2, byte 1048,
                // and a last sample of 5119 gives 5120 / 512 = 10 blocks, byte 5240.
                start = static_cast<int64_t>(first / samplesPerBlock * align);
                end = static_cast<int64_t>((last + 1) / samplesPerBlock * align);
            }
        }
    } else if (IsXwma(tag)) {
        mXwmaBlockAlign = parsed.mBlockAlign;
        if (FindWaveChunk(FOURCC_DPDS, &chunk, &length, data, size) && length >= 4) {
            // Drops a trailing partial entry: 10 bytes become 8, two entries.
            const uint32_t bytes = length & ~3u;
            mPacketTable = NewArray<uint32_t>(bytes / 4u, MEM_TEMP);
            for (uint8_t*& spare : mSpareBuffers) spare = NewArray<uint8_t>(mXwmaBlockAlign, MEM_TEMP);
            // If the allocation failed, mPacketTableBytes stays 0 from FreeTables and SubmitPacket
            // treats the table as used up at the first packet.
            if (mPacketTable != nullptr) {
                std::memcpy(mPacketTable, chunk, bytes);
                mPacketTableBytes = bytes;
            } else {
                AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cHWAudioStream::ExtractHeader - No memory for a packet table of %u bytes!", bytes);
            }
            // A new file's totals start from 0 again, so both the position and the subtracted base
            // go back.
            mPacketTablePosition = mPacketTableLast = 0;
        }
    } else if (tag == audio::FORMAT_XMA2) {
        if (FindWaveChunk(FOURCC_SEEK, &chunk, &length, data, size) && length >= 4) {
            mSeekTable = NewArray<uint32_t>(length / 4u, MEM_PERM);
            // Without memory the count stays 0, BlockOfSample finds nothing and the stream gets no
            // loop points.
            if (mSeekTable != nullptr) {
                std::memcpy(mSeekTable, chunk, (length / 4u) * 4u);
                mSeekTableCount = length / 4u;
            }
        }
        const uint64_t loopBegin = Xma2Field(XMA2_LOOP_BEGIN_AT);
        const uint64_t loopLength = Xma2Field(XMA2_LOOP_LENGTH_AT);
        const int32_t first = BlockOfSample(loopBegin);
        const int32_t last = BlockOfSample(loopBegin + loopLength);
        // Loop points widen to whole blocks: the start is the beginning of its block, the end is
        // just past the block holding the end sample. With 65536 bytes per block, blocks 2 and 5
        // give 131072 and 6 * 65536 = 393216.
        if (first >= 0) start = static_cast<int64_t>(static_cast<uint64_t>(bytesPerBlock) * static_cast<uint64_t>(first));
        if (last >= 0) end = static_cast<int64_t>(static_cast<uint64_t>(bytesPerBlock) * (1u + static_cast<uint64_t>(last)));
    }
    uint64_t declared = 0;
    const uint32_t offset = FindDataOffset(data, size, &declared);
    // Loop points come from the file: ones past the data (or past what an offset can say), or an end not
    // after the start, are dropped.
    if (start != -1 || end != -1) {
        // Uses the size the data chunk declares, since the packet may hold only its beginning.
        // Without a data chunk only the 32-bit range limits the loop.
        const int64_t limit = std::min<int64_t>(offset != 0 ? static_cast<int64_t>(declared) : INT32_MAX, INT32_MAX);
        const bool inside = start >= 0 && end >= 0 && start <= limit && end <= limit && end > start;
        if (!inside) {
            // A loop with one point missing is dropped without a warning.
            if (start >= 0 && end >= 0)
                AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING,
                            "Warning: cHWAudioStream::ExtractHeader - Loop %lld to %lld outside the data dropped.",
                            static_cast<long long>(start), static_cast<long long>(end));
            start = end = -1;
        }
    }
    return answer(static_cast<int32_t>(offset));
}

// Cuts the first or last packet of a loop, which hold whole blocks, down to the loop's exact
// samples. False leaves the buffer's play fields untouched.
bool cHWAudioStream::SetXMAPlayRegion(const tStreamPacket& packet, audio::tBuffer& buffer) const {
    const uint32_t bytesPerBlock = Xma2Field(XMA2_BYTES_PER_BLOCK_AT);
    if (mSeekTable == nullptr || bytesPerBlock == 0) return false;
    const int64_t n = packet.mSize / bytesPerBlock;
    const uint64_t loopBegin = Xma2Field(XMA2_LOOP_BEGIN_AT);
    // The total before block 0 is 0, so -1 is a valid argument. There is no upper check: callers
    // keep the index below mSeekTableCount.
    const auto cumulative = [&](int64_t block) -> uint64_t { return block < 0 ? 0 : mSeekTable[block]; };
    if (packet.mLoopBegin) {
        const int64_t i = BlockOfSample(loopBegin);
        // The packet's last block, i + n - 1, must have an entry too.
        if (i < 0 || n < 1 || i + n - 1 >= static_cast<int64_t>(mSeekTableCount)) return false;
        // With totals 1000, 2000, 3000, 4000, a loop begin of 1500 and a packet of 2 blocks, i is
        // 1: play begins 1500 - 1000 = 500 samples in, and 3000 - 1000 - 500 = 1500 remain.
        const uint64_t r = loopBegin - cumulative(i - 1);
        const uint64_t span = cumulative(i + n - 1) - cumulative(i - 1);
        buffer.mPlayBegin = static_cast<uint32_t>(r);
        buffer.mPlayLength = static_cast<uint32_t>(span > r ? span - r : 0);
        return true;
    }
    if (packet.mLoopEnd) {
        const uint64_t sample = loopBegin + Xma2Field(XMA2_LOOP_LENGTH_AT);
        const int64_t j = BlockOfSample(sample);
        // The packet ends with block j, so its n blocks must fit into blocks 0 to j. A j - n of -1
        // means that it starts at block 0.
        if (j < 0 || j - n < -1) return false;
        const uint64_t r = sample - cumulative(j - 1);
        const uint64_t total = cumulative(j - 1) + r;
        const uint64_t before = cumulative(j - n);
        buffer.mPlayBegin = 0;
        // With the same totals and a loop end at sample 3500, j is 3. Two blocks start at total
        // 2000, so 3500 - 2000 = 1500 samples are played.
        buffer.mPlayLength = static_cast<uint32_t>(total > before ? total - before : 0);
        return true;
    }
    return false;
}

// Queues the packet's memory without copying it here, so the packet has to keep its data until the
// voice has finished the buffer. A result of 0 is success.
int32_t cHWAudioStream::SubmitPacket(cAudioAssetInstance& instance, const tStreamPacket* packet) {
    // These early refusals change neither the count nor mBufferFreed.
    if (instance.mVoice == HW_NO_VOICE || packet == nullptr || packet->mData == nullptr || packet->mSize == 0)
        return HW_STREAM_NOT_SUBMITTED;
    cHWVoice* voice = cHWMixer::GetVoice(instance.mVoice);
    audio::cSourceVoice* source = voice != nullptr ? voice->GetSourceVoice() : nullptr;
    if (source == nullptr) return HW_STREAM_NOT_SUBMITTED;
    const uint32_t unit = ReadUnit();
    if (!packet->mLastOfFile && (unit == 0 || packet->mSize % unit != 0)) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING,
                    "Warning: cHWAudioStream::SubmitPacket - Packet of %u bytes is not whole blocks of %u : ReqID = %d",
                    packet->mSize, unit, instance.GetReqID());
        return HW_STREAM_NOT_SUBMITTED;
    }
    audio::tBuffer buffer;
    buffer.mAudioBytes = packet->mSize;
    buffer.mAudioData = packet->mData;
    buffer.mFlags = packet->mEndOfStream ? audio::END_OF_STREAM : 0u;
    int32_t result = HW_STREAM_NOT_SUBMITTED;
    const uint16_t tag = mFormat.mFormatTag;
    if (tag == audio::FORMAT_XMA2) {
        // The result is not needed: a packet outside the loop's ends is submitted with the buffer
        // as it is.
        SetXMAPlayRegion(*packet, buffer);
        result = source->SubmitSourceBuffer(buffer);
    } else if (IsXwma(tag)) {
        const uint32_t entries = mPacketTableBytes / 4u;
        if (mPacketTablePosition >= entries) {
            // The table is used up: nothing more plays, and the freed buffer lets the stream drain.
            mBufferFreed = 1;
            // Counted although nothing was queued, so HWUpdate finds the device behind the count
            // and works it off.
            ++mQueuedBuffers;
            return HW_STREAM_NOT_SUBMITTED;
        }
        const uint32_t wanted = mXwmaBlockAlign != 0 ? packet->mSize / mXwmaBlockAlign : 0;
        // Near the end of the table a packet gets only the entries that are left.
        const uint32_t n = std::min(wanted, entries - mPacketTablePosition);
        uint32_t* table = mPacketTable + mPacketTablePosition;
        uint32_t last = mPacketTableLast;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t value = table[k];
            // The device wants totals counted from this buffer's start. With entries 4096, 8192,
            // 12288, 16384 and two per packet, the second packet's become 4096 and 8192 after
            // subtracting 8192. The base must stay fixed during the loop, so the newest total is
            // kept in last. The table is changed in place, so an entry can be used only once;
            // going back needs the table read again by ExtractHeader.
            table[k] = value - mPacketTableLast;
            last = value;
        }
        mPacketTableLast = last;
        audio::tBufferWma wma;
        wma.mDecodedPacketCumulativeBytes = table;
        wma.mPacketCount = n;
        result = source->SubmitSourceBuffer(buffer, &wma);
        mPacketTablePosition += n;
        ++mXwmaSubmissions;
    } else {
        result = source->SubmitSourceBuffer(buffer);
    }
    // A refused buffer is counted like a queued one and raises the flag, so the stream moves on
    // and HWUpdate brings the count down.
    if (result != 0) mBufferFreed = 1;
    ++mQueuedBuffers;
    return result;
}

// The voice is released before ResetBuffers frees the tables, because queued XWMA buffers point
// into the packet table. instance.mVoice is left for the caller to clear.
void cHWAudioStream::Stop(cAudioAssetInstance& instance) {
    if (instance.mVoice != HW_NO_VOICE) cHWMixer::ReleaseVoice(instance.mVoice);
    mVoiceId = HW_NO_VOICE;
    ResetBuffers();
}

// Can be called repeatedly, as pointers and sizes are cleared. The table position and base are not
// reset here; ExtractHeader and ResetBuffers do that.
void cHWAudioStream::FreeTables() {
    delete[] mSeekTable;
    mSeekTable = nullptr;
    mSeekTableCount = 0;
    delete[] mPacketTable;
    mPacketTable = nullptr;
    mPacketTableBytes = 0;
    for (uint8_t*& spare : mSpareBuffers) {
        delete[] spare;
        spare = nullptr;
    }
}

void cHWAudioStream::ResetBuffers() {
    FreeTables();
    // With the format gone, the next playback needs a new hint or header before HWBindVoice
    // accepts it.
    mFormat = audio::tWaveFormat();
    mPacketTablePosition = mPacketTableLast = 0;
    mXwmaBlockAlign = 0;
    mXwmaSubmissions = 0;
    mQueuedBuffers = 0;
    mBufferFreed = 0;
}
