// A resident sample's data, its buffer and its plays on hardware voices.
#include "library/audiolib/xaudio2/hwaudiosample.h"

#include <cstring>
#include <new>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/xaudio2/hwformat.h"
#include "library/systemlib/common/memory.h"

namespace {
// Plays one wave file's data, held in a single heap block, on the hardware voices of any number of
// asset instances. CreateSourceBuffer must succeed first, since Play refuses a buffer without
// data. Play submits the data and counts the play; Update and Stop give the voice back and end in
// EndPlay, which takes the play off the count. That count guards the block: while it is above zero
// SwapBufferMem only parks a replacement, and EndPlay installs it when the count returns to zero.
// XWMA data goes through SubmitXWMA, the other formats as one buffer.
constexpr uint32_t FOURCC_DATA = MakeFourCC('d', 'a', 't', 'a');
constexpr uint32_t FOURCC_SMPL = MakeFourCC('s', 'm', 'p', 'l');
// The first loop's start and end in a "smpl" chunk, and the least size that holds them.
constexpr uint32_t SMPL_LOOP_START = 44;
constexpr uint32_t SMPL_LOOP_END = 48;
// The end field takes the four bytes at 48 to 51, so 52 bytes are enough to read both loop fields.
constexpr uint32_t SMPL_MIN_BYTES = 52;
// XWMA's derived values and XMA2's fields in the format block, by their offsets in the whole block.
constexpr uint32_t XWMA_PACKET_COUNT_AT = 20;
constexpr uint32_t XWMA_RATE_RATIO_AT = 24;
constexpr uint32_t XMA2_SAMPLES_ENCODED_AT = 24;
constexpr uint32_t XMA2_PLAY_LENGTH_AT = 36;
constexpr uint32_t XMA2_LOOP_COUNT_AT = 48;
// A pointer with all bits set marks data that must be neither played nor freed: CheckBuffer
// rejects it and ReleaseData skips the delete.
uint8_t* const INVALID_DATA = reinterpret_cast<uint8_t*>(~static_cast<uintptr_t>(0));

bool IsXwma(uint16_t tag) { return tag == audio::FORMAT_WMA2 || tag == audio::FORMAT_WMA3; }

// Builds the value byte by byte, lowest byte first, so the address needs no alignment and the
// host's byte order does not matter. The bytes 10 27 00 00 (hex) give 10000.
uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

// True from 0x80000000 upwards. CheckBuffer uses it to treat sizes and positions with the top bit
// set as garbage.
bool Negative(uint32_t value) { return static_cast<int32_t>(value) < 0; }

// Takes a negative count when the last play ends. Without an engine the statistics are simply not
// kept.
void AddSampleUsage(int32_t bytes) {
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->AddUsage(bytes);
}
}  // namespace

// ReleaseData leaves null pointers behind, so a sample released earlier can still be destroyed.
cHWAudioSample::~cHWAudioSample() { ReleaseData(); }

// The offset counts from the start of the whole format block, while mExtra begins after its
// BASE_BYTES. It must therefore be at least BASE_BYTES, or the unsigned subtraction wraps. The
// copy goes through memcpy because the field may lie unaligned in the byte array.
void cHWAudioSample::WriteExtra32(uint32_t offset, uint32_t value) {
    const uint32_t at = offset - static_cast<uint32_t>(audio::tWaveFormat::BASE_BYTES);
    std::memcpy(&mHeader.mExtra[at], &value, sizeof(value));
}

uint32_t cHWAudioSample::ReadExtra32(uint32_t offset) const {
    const uint32_t at = offset - static_cast<uint32_t>(audio::tWaveFormat::BASE_BYTES);
    uint32_t value = 0;
    std::memcpy(&value, &mHeader.mExtra[at], sizeof(value));
    return value;
}

// This and the rate ratio hold derived values only after CreateSourceBuffer has succeeded for an
// XWMA file; for other formats the same bytes belong to whatever the format block carries there.
uint32_t cHWAudioSample::GetXwmaPacketCount() const { return ReadExtra32(XWMA_PACKET_COUNT_AT); }
uint32_t cHWAudioSample::GetXwmaRateRatio() const { return ReadExtra32(XWMA_RATE_RATIO_AT); }

// The cast back to uint8_t matches the array new in CreateSourceBuffer, so a block handed to
// SwapBufferMem must be allocated as a uint8_t array too. Null is allowed and does nothing.
void cHWAudioSample::FreeData(void* block) { delete[] static_cast<uint8_t*>(block); }

// Works in the order format, data chunk, allocation, loop points or XWMA values. mAudioData is set
// only after the copy, so a first build that fails on the way leaves a null pointer and Play
// starts nothing.
bool cHWAudioSample::CreateSourceBuffer(const void* data, uint32_t size, int32_t heap, const char* assetName,
                                        int32_t trackingIndex) {
    (void)assetName;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mHeader = audio::tWaveFormat();
    // Null data takes the same path as an unknown format: tag 0, logged, false.
    const uint16_t tag = bytes != nullptr ? ParseWaveFormat(bytes, size, &mHeader) : 0;
    if (tag == 0) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Data format unsupported.");
        return false;
    }
    // Voices may be reading the present block, so it is not replaced here; ReleaseData has to
    // clear it before another build.
    if (mSourceBuffer.mAudioData != nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Attempted to recreate sample buffer.\n");
        return false;
    }
    const uint8_t* waveData = nullptr;
    uint32_t waveSize = 0;
    // waveData points into the caller's file image, which is why the bytes are copied further
    // down.
    if (!FindWaveChunk(FOURCC_DATA, &waveData, &waveSize, bytes, size)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Missing data chunk in sample buffer.\n");
        return false;
    }
    mSourceBuffer = tHWSourceBuffer();
    mSourceBuffer.mFlags = audio::END_OF_STREAM;
    mSourceBuffer.mAudioBytes = waveSize;
    uint32_t mode = 0;
    // The format decides the allocation mode. XMA2 is turned down without a log line, unknown tags
    // with one.
    switch (tag) {
        case audio::FORMAT_PCM: mode = MEM_PERM; break;
        case audio::FORMAT_ADPCM:
        case audio::FORMAT_WMA2:
        case audio::FORMAT_WMA3: mode = MEM_PERM | MEM_PROTO; break;
        case audio::FORMAT_XMA2: return false;
        default:
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Unsupported data to source buffer parsing.\n");
            return false;
    }
    if (IsXwma(tag) && (mHeader.mBlockAlign == 0 || mHeader.mAvgBytesPerSec == 0)) {
        // Both divide the derived values: such a block describes no playable data.
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                    "Error: WMA sample has a block align of %u and %u average bytes per second.\n",
                    static_cast<uint32_t>(mHeader.mBlockAlign), mHeader.mAvgBytesPerSec);
        return false;
    }
    // A data chunk that exists but is empty counts as missing, so a built sample has at least one
    // byte.
    if (waveSize == 0) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Missing data chunk in sample buffer.\n");
        return false;
    }
    // An index of -1 means untracked and gives a user word of 0.
    const uint32_t userWord = trackingIndex != -1 ? MAKE_MEMOBJTRACKING(MEMOBJ_TYPE_SAMPLE, trackingIndex) : 0;
    // A negative heap number selects the audio heap.
    const int32_t target = heap >= 0 ? heap : GetAudioHeap();
    uint8_t* copy = new (MAP_AUDIO, target, mode, 4u, userWord) uint8_t[waveSize];
    if (copy == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: No memory for a sample of %u bytes.\n", waveSize);
        return false;
    }
    std::memcpy(copy, waveData, waveSize);
    mSourceBuffer.mAudioData = copy;
    mTrackingIndex = trackingIndex;
    mDumpedInvalid = false;
    if (tag == audio::FORMAT_PCM || tag == audio::FORMAT_ADPCM) {
        const uint8_t* smpl = nullptr;
        uint32_t smplSize = 0;
        // Without a large enough "smpl" chunk the loop begin and length stay 0 from the reset
        // above.
        if (FindWaveChunk(FOURCC_SMPL, &smpl, &smplSize, bytes, size) && smplSize >= SMPL_MIN_BYTES) {
            const uint32_t start = ReadU32(smpl + SMPL_LOOP_START);
            const uint32_t end = ReadU32(smpl + SMPL_LOOP_END);
            mSourceBuffer.mLoopBegin = start;
            // The end in the file is the last sample of the loop, hence the + 1: start 100 and end
            // 199 give a length of 100. An end at or before the start gives 0.
            mSourceBuffer.mLoopLength = start < end ? end - start + 1 : 0;
        }
        return true;
    }
    // 64-bit arithmetic keeps four times the rate from overflowing. 48000 samples and 24000 bytes
    // per second give 192000 / 24000 = 8; fractions are dropped. SubmitXWMA multiplies by this
    // ratio to size a decoded packet.
    const uint64_t ratio = (4ull * mHeader.mSamplesPerSec) / mHeader.mAvgBytesPerSec;
    // Counts whole packets only: 10000 bytes with a block align of 4096 give 2.
    WriteExtra32(XWMA_PACKET_COUNT_AT, waveSize / mHeader.mBlockAlign);
    WriteExtra32(XWMA_RATE_RATIO_AT, static_cast<uint32_t>(ratio));
    return true;
}

// Tests the shared buffer description before a voice gets it. Play calls this before it sets the
// new loop count, so the loop fields tested are those left by the build or the previous play.
bool cHWAudioSample::CheckBuffer(const cAudioAssetInstance& instance) {
    const tHWSourceBuffer& b = mSourceBuffer;
    const bool badData = b.mAudioData == nullptr || b.mAudioData == INVALID_DATA;
    const bool badFlags = b.mFlags == 0xFFFFFFFFu;
    const bool bad = badData || badFlags || Negative(b.mAudioBytes) || Negative(b.mPlayBegin) ||
                     Negative(b.mPlayLength) || Negative(b.mLoopBegin) || Negative(b.mLoopLength) ||
                     Negative(b.mLoopCount);
    if (!bad) return true;
    // Later failures return false silently, which keeps a sample triggered again and again from
    // flooding the log. A new build or ReleaseData arms the dump again.
    if (mDumpedInvalid) return false;
    mDumpedInvalid = true;
    // Without an asset the hash is logged as -1, which the second number shows as 0xFFFFFFFF.
    const int32_t hash = instance.mAsset != nullptr ? GetLoggedAssetHash() : -1;
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "[AUDIO][QV-32274] Asset Hash = %d (0x%X)", hash,
                static_cast<uint32_t>(hash));
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                "[AUDIO][QV-32274] Selected mHeader dump: SamplesEncoded=%d PlayLength=%d\n",
                static_cast<int32_t>(ReadExtra32(XMA2_SAMPLES_ENCODED_AT)),
                static_cast<int32_t>(ReadExtra32(XMA2_PLAY_LENGTH_AT)));
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                "[AUDIO][QV-32274] Selected cHWAudioSample dump: mSwapedMemAdd=0x%X mPlayRefCount=%d\n",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mSwapedMemAdd)), static_cast<int32_t>(mPlayRefCount));
    // Pointers are logged as their low 32 bits to fit %X.
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                "[AUDIO][QV-32274] mSourceBuffer dump: Flags=0x%X AudioBytes=0x%X pAudioData=0x%X PlayBegin=%d "
                "PlayLength=%d LoopBegin=%d LoopLength=%d LoopCount=%d pContext=0x%X\n",
                b.mFlags, b.mAudioBytes, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b.mAudioData)),
                static_cast<int32_t>(b.mPlayBegin), static_cast<int32_t>(b.mPlayLength),
                static_cast<int32_t>(b.mLoopBegin), static_cast<int32_t>(b.mLoopLength),
                static_cast<int32_t>(b.mLoopCount), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b.mContext)));
    // Pairs each test with its log text. A test added to the condition above needs an entry here
    // as well, or its failure is dumped without a reason.
    const struct {
        bool mInvalid;
        const char* mText;
    } fields[] = {
        {badData, "mSourceBuffer.pAudioData invalid\n"},      {badFlags, "mSourceBuffer.Flags invalid\n"},
        {Negative(b.mAudioBytes), "mSourceBuffer.AudioBytes invalid\n"},
        {Negative(b.mPlayBegin), "mSourceBuffer.PlayBegin invalid\n"},
        {Negative(b.mPlayLength), "mSourceBuffer.PlayLength invalid\n"},
        {Negative(b.mLoopBegin), "mSourceBuffer.LoopBegin invalid\n"},
        {Negative(b.mLoopLength), "mSourceBuffer.LoopLength invalid\n"},
        {Negative(b.mLoopCount), "mSourceBuffer.LoopCount invalid\n"},
    };
    for (const auto& field : fields)
        if (field.mInvalid) AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "%s", field.mText);
    return false;
}

// Returns without counting a play when there is no voice, the buffer fails its check or binding
// leaves no source voice. Such an instance keeps mPlayCounted as it was, so EndPlay does not take
// off a play that was not added.
void cHWAudioSample::Play(cAudioAssetInstance& instance, const cAudioPlayParams& params) {
    const uint16_t id = instance.mVoice;
    cHWVoice* voice = id != HW_NO_VOICE ? cHWMixer::GetVoice(id) : nullptr;
    if (voice == nullptr) return;
    // A paused instance was bound, filled and counted by its first Play, so only the voice is
    // started; going further would submit the data and count it twice.
    if (instance.mState == AUDIO_INSTANCE_PAUSED) {
        voice->Start(this, 0);
        return;
    }
    // A buffer without data (or with fields out of range) is never given to a voice.
    if (!CheckBuffer(instance)) return;
    const int32_t loops = params.mLoopCount;
    // Any loop count but 0, negative ones included, binds with the looping priority.
    voice->BindData(params, mHeader, loops != 0 ? LOOPING_PRIORITY : ONE_SHOT_PRIORITY);
    voice->ApplyParams(&params);
    if (loops != 0) {
        // Counts from 1 to MAX_LOOP_COUNT are kept. Anything else that is not 0, such as -1 or
        // MAX_LOOP_COUNT + 1, loops until stopped.
        mSourceBuffer.mLoopCount = loops >= 1 && loops <= static_cast<int32_t>(audio::MAX_LOOP_COUNT)
                                       ? static_cast<uint32_t>(loops)
                                       : audio::LOOP_INFINITE;
        if (IsXwma(mHeader.mFormatTag)) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: WMA format does not support looping.\n");
            mSourceBuffer.mLoopCount = mSourceBuffer.mLoopLength = mSourceBuffer.mLoopBegin = 0;
        } else if (mHeader.mFormatTag == audio::FORMAT_XMA2) {
            mHeader.mExtra[XMA2_LOOP_COUNT_AT - audio::tWaveFormat::BASE_BYTES] =
                static_cast<uint8_t>(mSourceBuffer.mLoopCount);
        }
    } else {
        mSourceBuffer.mLoopCount = mSourceBuffer.mLoopLength = mSourceBuffer.mLoopBegin = 0;
    }
    mSourceBuffer.mContext = &instance;
    audio::cSourceVoice* source = voice->GetSourceVoice();
    if (source == nullptr) return;
    if (IsXwma(mHeader.mFormatTag)) {
        SubmitXWMA(source);
    } else {
        // The description is copied for this play, but the data pointer is the shared block. It
        // has to stay in place while the voice reads it, which is what the play count ensures.
        audio::tBuffer buffer;
        buffer.mFlags = mSourceBuffer.mFlags;
        buffer.mAudioData = mSourceBuffer.mAudioData;
        buffer.mAudioBytes = mSourceBuffer.mAudioBytes;
        buffer.mPlayBegin = mSourceBuffer.mPlayBegin;
        buffer.mPlayLength = mSourceBuffer.mPlayLength;
        buffer.mLoopBegin = mSourceBuffer.mLoopBegin;
        buffer.mLoopLength = mSourceBuffer.mLoopLength;
        buffer.mLoopCount = mSourceBuffer.mLoopCount;
        buffer.mContext = &instance;
        source->SubmitSourceBuffer(buffer);
    }
    voice->Start(this, 0);
    // Tested before the increment, so the usage is added only when the count goes from 0 to 1:
    // three overlapping plays of a 50000 byte sample add 50000 once.
    if (mPlayRefCount == 0 && mSourceBuffer.mAudioData != nullptr && IsTracked())
        AddSampleUsage(static_cast<int32_t>(mSourceBuffer.mAudioBytes));
    ++mPlayRefCount;
    // Lets EndPlay take this play off exactly once, whether Update or Stop gets there first.
    instance.mPlayCounted = true;
}

// Splits the data into buffers of up to 128 packets. With a block align of 4096 a chunk is 524288
// bytes, so 1179648 bytes make 2 full chunks and a rest of 131072 bytes, or 32 packets.
void cHWAudioSample::SubmitXWMA(audio::cSourceVoice* voice) {
    const uint32_t align = mHeader.mBlockAlign;
    if (align == 0) return;
    uint32_t packets = XWMA_PACKETS_PER_CHUNK;
    // Keeps a chunk within 0x80000000 bytes, so packets * align cannot overflow. An align of 4096
    // would allow 524288 packets, so 128 stands.
    if (0x80000000u / align <= XWMA_PACKETS_PER_CHUNK) packets = 0x80000000u / align;
    const uint32_t chunk = packets * align;
    const uint32_t bytes = mSourceBuffer.mAudioBytes;
    uint32_t full = bytes / chunk;
    const uint32_t rest = bytes % chunk;
    // 63 full chunks and one buffer for the rest make 64, the most XAudio2 queues on a source
    // voice.
    if (full > XWMA_MAX_FULL_CHUNKS) full = XWMA_MAX_FULL_CHUNKS;
    // Allocated at the full 128 entries whatever this play needs, and kept for later plays until
    // ReleaseData.
    if (mPacketTable == nullptr) {
        mPacketTable = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) uint32_t[XWMA_PACKETS_PER_CHUNK];
        if (mPacketTable == nullptr) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: No memory for a WMA packet table.\n");
            return;
        }
    }
    // The decoded bytes of one packet. 2 channels, an align of 2048, a ratio of 8 and 16 bits give
    // 2 * 2048 * 8 * 2 = 65536, so the table runs 65536, 131072, 196608 and so on. The values
    // depend only on the header, so a second play that rewrites the table while the first still
    // runs stores the same numbers.
    const uint64_t step = static_cast<uint64_t>(mHeader.mChannels) * align * GetXwmaRateRatio() *
                          (mHeader.mBitsPerSample / 8u);
    for (uint32_t i = 0; i < packets; ++i) {
        const uint64_t entry = (i + 1ull) * step;
        // Clamps instead of wrapping, because a running total must not fall from one packet to the
        // next.
        mPacketTable[i] = entry > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(entry);
    }
    audio::tBufferWma table;
    table.mDecodedPacketCumulativeBytes = mPacketTable;
    for (uint32_t k = 0; k < full; ++k) {
        audio::tBuffer buffer;
        buffer.mAudioBytes = chunk;
        buffer.mAudioData = mSourceBuffer.mAudioData + static_cast<size_t>(k) * chunk;
        table.mPacketCount = packets;
        voice->SubmitSourceBuffer(buffer, &table);
    }
    if (rest > 0) {
        audio::tBuffer buffer;
        buffer.mFlags = audio::END_OF_STREAM;
        buffer.mAudioBytes = rest;
        buffer.mAudioData = mSourceBuffer.mAudioData + static_cast<size_t>(full) * chunk;
        // The rest uses the first entries of the same table, 131072 / 4096 = 32 in the example
        // above.
        table.mPacketCount = rest / align;
        voice->SubmitSourceBuffer(buffer, &table);
    } else {
        // The data ended on a chunk boundary, so no buffer carried END_OF_STREAM; this tells the
        // voice that nothing continues the last chunk.
        voice->Discontinuity();
    }
}

// Without a voice neither the state nor the count is touched. Otherwise the caller gets the same
// id while the play goes on.
uint16_t cHWAudioSample::Update(cAudioAssetInstance& instance, const cAudioPlayParams& params, int32_t& state) {
    const uint16_t id = instance.mVoice;
    if (id == HW_NO_VOICE) return id;
    cHWVoice* voice = cHWMixer::GetVoice(id);
    audio::cSourceVoice* source = voice != nullptr ? voice->GetSourceVoice() : nullptr;
    // A play also ends when its curve has run out or its voice has lost the source voice; the
    // format tests below then do not run.
    bool finished = params.mPastCurveEnd == 1 || source == nullptr;
    if (!finished) {
        const uint16_t tag = mHeader.mFormatTag;
        if (IsXwma(tag)) {
            audio::tVoiceState voiceState;
            source->GetState(&voiceState);
            // XWMA may have been submitted as several buffers, so one finished buffer proves
            // nothing and the queue must be empty. PCM and ADPCM use a single buffer, whose end is
            // the end of the play.
            finished = voiceState.mBuffersQueued == 0;
        } else if (tag == audio::FORMAT_PCM || tag == audio::FORMAT_ADPCM) {
            finished = voice->GetBuffersDone() == 1;
        } else {
            finished = true;
        }
    }
    if (!finished) {
        voice->ApplyParams(&params);
        return id;
    }
    // The voice goes back before EndPlay, which may free the data the voice was reading. Stop
    // keeps the same order.
    cHWMixer::ReleaseVoice(id);
    state = AUDIO_INSTANCE_FINISHED;
    EndPlay(instance);
    return HW_NO_VOICE;
}

void cHWAudioSample::Stop(cAudioAssetInstance& instance) {
    const uint16_t id = instance.mVoice;
    if (id == HW_NO_VOICE) return;
    cHWMixer::ReleaseVoice(id);
    // Whatever the instance's state (playing, paused, fading), a play it counted ends here.
    EndPlay(instance);
}

// Clearing the flag first makes a second call for the same play do nothing.
void cHWAudioSample::EndPlay(cAudioAssetInstance& instance) {
    if (!instance.mPlayCounted) return;
    instance.mPlayCounted = false;
    if (mPlayRefCount > 0) --mPlayRefCount;
    if (mPlayRefCount != 0) return;
    // Takes off what Play added at the first play. SwapBufferMem leaves mAudioBytes alone, so both
    // amounts match.
    if (mSourceBuffer.mAudioData != nullptr && IsTracked())
        AddSampleUsage(-static_cast<int32_t>(mSourceBuffer.mAudioBytes));
    if (mSwapedMemAdd != nullptr) {
        // The block that came during the play takes the data's place now that nothing reads it.
        FreeData(mSourceBuffer.mAudioData);
        mSourceBuffer.mAudioData = static_cast<uint8_t*>(mSwapedMemAdd);
        mSwapedMemAdd = nullptr;
    }
}

// Takes ownership of the block in every case, so the caller must not free it. The size is not
// passed: mAudioBytes stays, and the block must hold that many bytes in the same format.
void cHWAudioSample::SwapBufferMem(void* block) {
    if (block == nullptr) return;
    if (mSourceBuffer.mAudioData == nullptr) {
        FreeData(block);
        return;
    }
    if (mPlayRefCount > 0) {
        // A newer block replaces one still waiting. No voice was given the waiting one, so it can
        // be freed during a play.
        FreeData(mSwapedMemAdd);
        mSwapedMemAdd = block;
        return;
    }
    FreeData(mSourceBuffer.mAudioData);
    mSourceBuffer.mAudioData = static_cast<uint8_t*>(block);
}

// Frees the data whatever the count says, so the voices must have been released first. The format
// block is kept.
void cHWAudioSample::ReleaseData() {
    if (mSourceBuffer.mAudioData != INVALID_DATA) FreeData(mSourceBuffer.mAudioData);
    FreeData(mSwapedMemAdd);
    mSwapedMemAdd = nullptr;
    delete[] mPacketTable;
    mPacketTable = nullptr;
    mSourceBuffer = tHWSourceBuffer();
    // An instance that ends its play after this finds a count of 0 and no data, so EndPlay only
    // clears its flag.
    mPlayRefCount = 0;
    mTrackingIndex = -1;
    mDumpedInvalid = false;
}
