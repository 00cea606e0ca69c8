// The hardware half of a stream on the null device: formats from hints, the header of a file's first
// packet (loops of PCM, ADPCM and XMA2, the XWMA and XMA2 tables, malformed headers), packets submitted
// by read unit with their flags, play regions and packet tables, the count of queued buffers, and the
// vendor formats refused at binding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/xaudio2/hwaudiostream.h"
#include "library/audiolib/xaudio2/hwformat.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "platform/audio/audio.h"

namespace {

// Stores the low byte first, the order of RIFF fields, so 0x0102 becomes the bytes 02 01. Bits
// above the sixteenth are dropped.
std::string U16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// The size field counts the body alone, without the eight bytes of id and size, and no pad byte
// follows an odd body. The bodies built in these tests have even lengths.
std::string Chunk(const char* id, const std::string& body) { return std::string(id, 4) + U32(static_cast<uint32_t>(body.size())) + body; }
// The size counts the four form bytes and the chunks, but not the eight bytes in front. With a
// DataStart at the end it covers the bytes held, not the larger number that chunk declares.
std::string Riff(const std::string& chunks, const char* form = "WAVE") {
    return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + std::string(form, 4) + chunks;
}
// The extra size is written even when it is 0, so a PCM body is 18 bytes long, an ADPCM one 18 +
// 32 = 50 and an XMA2 one 18 + 34 = 52.
std::string Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t align, const std::string& extra = "") {
    return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits) +
                             U16(static_cast<uint32_t>(extra.size())) + extra);
}
// A sampler chunk with one loop between the frames (or samples) given.
std::string Smpl(uint32_t start, uint32_t end) {
    // Nine words make the fixed part, the eighth being the loop count of 1. The six words of the
    // loop follow, with its start and end in third and fourth place, so the body is 15 words or 60
    // bytes. A further loop needs both a higher count and six more words.
    std::string body;
    for (uint32_t word : {0u, 0u, 22675u, 60u, 0u, 0u, 0u, 1u, 0u}) body += U32(word);
    for (uint32_t word : {0u, 0u, start, end, 0u, 0u}) body += U32(word);
    return Chunk("smpl", body);
}
// The start of a "data" chunk that declares more than the packet holds, as a file's first packet does.
std::string DataStart(uint32_t declared, uint32_t held) { return "data" + U32(declared) + std::string(held, '\x11'); }
// Samples per block, the number of pairs, then seven pairs of signed 16-bit coefficients: 4 + 7 *
// 4 = 32 bytes. The cast keeps the two's complement bits, so -256 is stored as 0xFF00.
std::string AdpcmExtra(uint32_t samplesPerBlock) {
    std::string extra = U16(samplesPerBlock) + U16(7);
    const int16_t pairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto& pair : pairs) extra += U16(static_cast<uint16_t>(pair[0])) + U16(static_cast<uint16_t>(pair[1]));
    return extra;
}
// XMA2: 2048 bytes a block, three blocks of 4096 samples; the loop from sample 100 over 5000 samples.
std::string Xma2Fmt() {
    // The fields must add up to 34 bytes, with the loop start at offset 22 and its length at
    // offset 26. The totals have to agree with each other and with Xma2Seek: 3 blocks of 4096
    // samples are the 12288 samples given here.
    const std::string extra = U16(1) + U32(3) + U32(12288) + U32(2048) + U32(0) + U32(12288) + U32(100) + U32(5000) +
                              std::string{'\xFF', '\x04'} + U16(3);
    return Fmt(audio::FORMAT_XMA2, 2, 48000, 16, 4, extra);
}
// Each entry is the running sample count at the end of a block, so the last equals the format's
// 12288 samples. Sample 5100, where the loop ends, lies between the first and second entries and
// so in the second block.
std::string Xma2Seek() { return Chunk("seek", U32(4096) + U32(8192) + U32(12288)); }
// XWMA with a block align of 10 and a packet table of four entries.
std::string XwmaFile() {
    // The table holds running totals, one entry for each block of 10 bytes, so its four entries
    // match the 40 bytes of data. The form must be XWMA instead of WAVE.
    return Riff(Fmt(audio::FORMAT_WMA2, 2, 44100, 16, 10) + Chunk("dpds", U32(100) + U32(200) + U32(300) + U32(400)) +
                    DataStart(40, 40),
                "XWMA");
}

// Packs the fields through the hint's own setters. The sample width has the top bit to itself: set
// it means 16 bits, and clear it leaves the hint at 8.
uint32_t PcmHint(uint32_t channels, uint32_t rate, uint32_t align, bool sixteen) {
    tHWFormatHint hint;
    hint.SetKind(HWFORMAT_PCM);
    hint.SetChannels(channels);
    hint.SetSampleRate(rate);
    hint.SetBlockAlign(align);
    if (sixteen) hint.mBits |= 0x80000000u;
    return hint.mBits;
}

// Runs each test against a freshly started null engine. The device choice, the script and the slot
// table belong to the process, so whatever a test changes there has to be undone in TearDown or it
// reaches the next test.
class HWStreams : public ::testing::Test {
protected:
    // The device is chosen before Restart, which starts the engine on it. The request id of 7 is
    // what the expected log lines end with.
    void SetUp() override {
        audio::SelectDevice(audio::eDeviceChoice::Null);
        Restart(false);
        mInstance.mReqID = 7;
    }
    // The stream gives up its voice while the engine still runs; the engine is shut down after
    // that and the remaining slots are released. Script and device choice go back to their
    // defaults last, once nothing uses them.
    void TearDown() override {
        mStream.Stop(mInstance);
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
    }
    // The script has to be set before HWInitialize, since the engine is created there. Recorded
    // calls and log lines of the start are thrown away so that tests count only their own. A
    // failed assertion here ends just this function; when SetUp made the call, gtest then skips
    // the test body.
    void Restart(bool vendorFormats) {
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::tNullDeviceScript script;
        script.mAllowVendorFormats = vendorFormats;
        audio::SetNullDeviceScript(script);
        HWInitialize(nullptr, tHWStartupSettings());
        ASSERT_NE(HWGetEngine(), nullptr);
        audio::GetNullEngine()->ClearCalls();
        mScope.Log().Clear();
    }
    // Returns the offset of the audio data within the packet, or 0 when there is none to give. The
    // three outputs may be null.
    int32_t Extract(const std::string& packet, int32_t* unit, int32_t* start, int32_t* end) {
        return mStream.ExtractHeader(reinterpret_cast<const uint8_t*>(packet.data()), static_cast<uint32_t>(packet.size()),
                                     unit, start, end);
    }
    // A voice of the stream's format, playing: bound by the stream, or straight on the slot for the
    // vendor formats the stream refuses.
    void StartVoice(bool direct = false) {
        // The stream must already have a valid format, from a hint or a header, or binding creates
        // no source voice. The direct way also needs Restart(true) first, so that the null device
        // takes the vendor format.
        mInstance.mVoice = mStream.HWQueuePlayback(nullptr);
        ASSERT_NE(mInstance.mVoice, HW_NO_VOICE);
        if (direct)
            cHWMixer::GetVoice(mInstance.mVoice)->BindData(cAudioPlayParams(), mStream.GetFormat(), HW_STREAM_PRIORITY);
        else
            mStream.HWBindVoice(mInstance, cAudioPlayParams());
        ASSERT_NE(cHWMixer::GetVoice(mInstance.mVoice)->GetSourceVoice(), nullptr);
        mStream.HWPlay(mInstance, cAudioPlayParams());
    }
    // The bytes come from the fixture's buffer, which is zero-filled and grows to the largest size
    // asked for. Their content does not matter to these tests, which look at sizes, flags and
    // tables.
    tStreamPacket Packet(uint32_t size, bool lastOfFile = false, bool endOfStream = false) {
        if (mData.size() < size) mData.resize(size, 0);
        tStreamPacket packet;
        packet.mData = mData.data();
        packet.mSize = size;
        packet.mLastOfFile = lastOfFile;
        packet.mEndOfStream = endOfStream;
        return packet;
    }
    // Clears the recorded calls after copying them, so each call returns what was submitted since
    // the one before.
    std::vector<audio::tSubmission> TakeSubmissions() {
        std::vector<audio::tSubmission> submissions;
        audio::GetNullEngine()->GetSubmissions(&submissions);
        audio::GetNullEngine()->ClearCalls();
        return submissions;
    }

    // Declared first, so it is constructed before the stream and destroyed after it.
    cAudioMessagingScope mScope;
    cHWAudioStream mStream;
    cAudioAssetInstance mInstance;
    std::vector<uint8_t> mData;
};

TEST_F(HWStreams, AFormatHintSetsOnlyAPcmFormatAndBitsPerSampleAreSixteen) {
    struct tCase {
        const char* mName;
        uint32_t mHint;
        uint16_t mChannels;  // 0: no valid format afterwards
        uint32_t mRate;
        uint16_t mAlign;
        uint32_t mAverage;
        const char* mLog;
    };
    tHWFormatHint xwma;
    xwma.SetKind(HWFORMAT_XWMA);
    tHWFormatHint adpcm;
    adpcm.SetKind(HWFORMAT_ADPCM);
    tHWFormatHint compressed;
    compressed.SetKind(HWFORMAT_COMPRESSED);
    // The average is the rate times the block align: 48000 * 4 = 192000. A block align of 0 is
    // replaced by channels times two bytes, giving 4 and 32000 * 4 = 128000. The row with 8 bits
    // keeps its align of 1, yet the format still reads 16 bits per sample.
    const tCase cases[] = {
        {"8 bits per sample", PcmHint(1, 22050, 1, false), 1, 22050, 1, 22050, nullptr},
        {"16 bits stereo", PcmHint(2, 48000, 4, true), 2, 48000, 4, 192000, nullptr},
        {"block align 0", PcmHint(2, 32000, 0, true), 2, 32000, 4, 128000, nullptr},
        {"no channels", PcmHint(0, 32000, 4, true), 0, 0, 0, 0,
         "cHWAudioStream::HWSetFormat - Format hint 0x%08X has no channels or no sample rate!"},
        {"no rate", PcmHint(2, 0, 4, true), 0, 0, 0, 0,
         "cHWAudioStream::HWSetFormat - Format hint 0x%08X has no channels or no sample rate!"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Without this the format of an earlier row would remain, and the rows that expect no
        // valid format would fail.
        mStream.ResetBuffers();
        mScope.Log().Clear();
        mStream.HWSetFormat(c.mHint);
        const audio::tWaveFormat& format = mStream.GetFormat();
        EXPECT_EQ(mStream.HasValidFormat(), c.mChannels != 0);
        if (c.mChannels != 0) {
            EXPECT_EQ(format.mFormatTag, audio::FORMAT_PCM);
            EXPECT_EQ(format.mChannels, c.mChannels);
            EXPECT_EQ(format.mSamplesPerSec, c.mRate);
            EXPECT_EQ(format.mBitsPerSample, 16);
            EXPECT_EQ(format.mBlockAlign, c.mAlign);
            EXPECT_EQ(format.mAvgBytesPerSec, c.mAverage);
            EXPECT_EQ(format.mExtraSize, 0);
            EXPECT_EQ(mStream.HWGetChannelCount(), c.mChannels);
            EXPECT_TRUE(mScope.Log().Lines().empty());
        } else {
            char line[160];
            // The table's message is itself the format string, with one place for the hint. A
            // rejected row therefore needs a message that is not null.
            std::snprintf(line, sizeof(line), c.mLog, c.mHint);
            EXPECT_EQ(mScope.Log().LevelOf(line), AUDIOLOG_ERROR);
        }
    }
    // The other kinds (and a zero hint) warn and leave the format as it was.
    mStream.HWSetFormat(PcmHint(2, 48000, 4, true));
    mScope.Log().Clear();
    const struct {
        uint32_t mHint;
        const char* mWarning;
    } others[] = {
        {xwma.mBits, "cHWAudioStream::HWSetFormat - Attempting setup format hint for XWMA which is not supported"},
        {adpcm.mBits, "cHWAudioStream::HWSetFormat - Attempting setup format hint for ADPCM which is not supported!"},
        {compressed.mBits, "cHWAudioStream::HWSetFormat - Unsupported format!"},
        {0u, nullptr},
    };
    for (const auto& other : others) {
        mStream.HWSetFormat(other.mHint);
        EXPECT_EQ(mStream.GetFormat().mChannels, 2);
        EXPECT_EQ(mStream.GetFormat().mSamplesPerSec, 48000u);
        if (other.mWarning != nullptr) {
            EXPECT_EQ(mScope.Log().LevelOf(other.mWarning), AUDIOLOG_WARNING) << other.mWarning;
        }
    }
    // Four hints but three lines: each unsupported kind logs one warning, and the zero hint logs
    // nothing.
    EXPECT_EQ(mScope.Log().Lines().size(), 3u);
}

TEST_F(HWStreams, WithoutAValidFormatNothingBindsOrPlays) {
    // Claiming a slot needs no format, so this succeeds and the slot is held at the stream
    // priority. The format is checked later, by each call that depends on it, and each logs an
    // error under its own name.
    mInstance.mVoice = mStream.HWQueuePlayback(nullptr);
    ASSERT_NE(mInstance.mVoice, HW_NO_VOICE);
    EXPECT_EQ(cHWMixer::GetVoice(mInstance.mVoice)->GetPriority(), HW_STREAM_PRIORITY);
    EXPECT_EQ(mStream.HWGetChannelCount(), 0);
    mStream.HWBindVoice(mInstance, cAudioPlayParams());
    mStream.HWPlay(mInstance, cAudioPlayParams());
    for (const char* line : {"cHWAudioStream::HWGetChannelCount - Invalid stream format!",
                             "cHWAudioStream::HWBindVoice - Invalid stream format!",
                             "cHWAudioStream::HWPlay - Invalid stream format!"})
        EXPECT_EQ(mScope.Log().LevelOf(line), AUDIOLOG_ERROR) << line;
    EXPECT_EQ(cHWMixer::GetVoice(mInstance.mVoice)->GetSourceVoice(), nullptr);
    // The stop gives the slot back.
    mStream.Stop(mInstance);
    // Stop leaves the slot id in the instance, which is why the slot can still be looked up here.
    // The id is cleared afterwards so that the stop in TearDown finds no voice.
    EXPECT_EQ(cHWMixer::GetVoice(mInstance.mVoice)->GetState(), HWVOICE_FREE);
    mInstance.mVoice = HW_NO_VOICE;
}

TEST_F(HWStreams, TheFirstPacketGivesTheFormatReadUnitLoopPointsAndDataOffset) {
    const std::string pcm = Fmt(audio::FORMAT_PCM, 2, 48000, 16, 4);
    const std::string adpcm = Fmt(audio::FORMAT_ADPCM, 1, 22050, 4, 1024, AdpcmExtra(512));
    struct tCase {
        const char* mName;
        std::string mPacket;
        uint16_t mTag;  // 0: no valid format afterwards
        int32_t mUnit;
        int32_t mStart;
        int32_t mEnd;
        const char* mLog;  // the line logged, if any
    };
    const std::string xwma = XwmaFile();
    // Loop points become byte offsets. PCM multiplies frames by the block align: 1000 * 4 = 4000.
    // ADPCM widens to whole blocks of 512 samples and 1024 bytes: sample 700 is in the second
    // block, which starts at 1024, and 1535 is in the third, which ends at 3072. XMA2 runs from
    // the first block to the end of the second, 2 * 2048 = 4096. The largest loop must be
    // multiplied in more than 32 bits, or 0xF0000000 * 4 would wrap to an offset that looks
    // smaller.
    const tCase cases[] = {
        {"PCM frames 1000 to 2000", Riff(pcm + Smpl(1000, 2000) + DataStart(48000, 64)), audio::FORMAT_PCM, 4, 4000, 8000, nullptr},
        {"PCM without a loop", Riff(pcm + DataStart(48000, 64)), audio::FORMAT_PCM, 4, -1, -1, nullptr},
        {"ADPCM samples 700 to 1535", Riff(adpcm + Smpl(700, 1535) + DataStart(8192, 64)), audio::FORMAT_ADPCM, 1024, 1024, 3072, nullptr},
        {"XMA2 loop from the first block", Riff(Xma2Fmt() + Xma2Seek() + DataStart(6144, 64)), audio::FORMAT_XMA2, 2048, 0, 4096, nullptr},
        {"XWMA", xwma, audio::FORMAT_WMA2, 10, -1, -1, nullptr},
        {"a loop past the data", Riff(pcm + Smpl(1000, 20000) + DataStart(48000, 64)), audio::FORMAT_PCM, 4, -1, -1,
         "Warning: cHWAudioStream::ExtractHeader - Loop 4000 to 80000 outside the data dropped."},
        {"a loop that ends before it starts", Riff(pcm + Smpl(2000, 1000) + DataStart(48000, 64)), audio::FORMAT_PCM, 4, -1, -1,
         "Warning: cHWAudioStream::ExtractHeader - Loop 8000 to 4000 outside the data dropped."},
        {"a loop too far for an offset", Riff(pcm + Smpl(0xF0000000u, 0xFFFFFFFFu) + DataStart(0xFFFFFFFFu, 64)),
         audio::FORMAT_PCM, 4, -1, -1,
         "Warning: cHWAudioStream::ExtractHeader - Loop 16106127360 to 17179869180 outside the data dropped."},
        {"ADPCM of 0 samples a block", Riff(Fmt(audio::FORMAT_ADPCM, 1, 22050, 4, 1024, AdpcmExtra(0)) + DataStart(8192, 64)),
         0, 0, -1, -1,
         "cHWAudioStream::ExtractHeader - Invalid stream format! Tag = 2, Channels = 1, SampleRate = 22050, ReadUnit = 1024"},
        {"PCM of block align 0", Riff(Fmt(audio::FORMAT_PCM, 2, 48000, 16, 0) + DataStart(4800, 64)), 0, 0, -1, -1,
         "cHWAudioStream::ExtractHeader - Invalid stream format! Tag = 1, Channels = 2, SampleRate = 48000, ReadUnit = 0"},
        {"PCM without channels", Riff(Fmt(audio::FORMAT_PCM, 0, 48000, 16, 4) + DataStart(4800, 64)), 0, 0, -1, -1,
         "cHWAudioStream::ExtractHeader - Invalid stream format! Tag = 1, Channels = 0, SampleRate = 48000, ReadUnit = 4"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mStream.ResetBuffers();
        mScope.Log().Clear();
        // No row expects -5, so the checks below also prove that all three outputs are written
        // when the header is refused.
        int32_t unit = -5, start = -5, end = -5;
        const int32_t offset = Extract(c.mPacket, &unit, &start, &end);
        EXPECT_EQ(mStream.GetFormat().mFormatTag, c.mTag);
        EXPECT_EQ(unit, c.mUnit);
        EXPECT_EQ(start, c.mStart);
        EXPECT_EQ(end, c.mEnd);
        const size_t data = c.mPacket.find("data");
        // The data starts after the chunk's four id bytes and four size bytes, hence the 8. A
        // refused format gives offset 0.
        EXPECT_EQ(offset, c.mTag != 0 ? static_cast<int32_t>(data + 8) : 0);
        if (c.mLog != nullptr) {
            // A level of 0 stands for a line that was not logged. The level itself is left open
            // because the rows mix warnings about loops with errors about formats.
            EXPECT_NE(mScope.Log().LevelOf(c.mLog), 0) << c.mLog;
        } else {
            EXPECT_TRUE(mScope.Log().Lines().empty());
        }
    }
    // The tables: the XMA2 seek table, the XWMA packet table.
    mStream.ResetBuffers();
    Extract(Riff(Xma2Fmt() + Xma2Seek() + DataStart(6144, 64)), nullptr, nullptr, nullptr);
    EXPECT_EQ(mStream.GetSeekTableEntries(), 3u);
    // There is no reset between the two headers, so the second one has to drop the seek table of
    // the first by itself.
    Extract(xwma, nullptr, nullptr, nullptr);
    EXPECT_EQ(mStream.GetSeekTableEntries(), 0u);  // a stitched file brings its own tables
    EXPECT_EQ(mStream.GetPacketTableEntries(), 4u);
}

TEST_F(HWStreams, AHeaderlessFileKeepsTheHintsFormatAndAPacketWithoutADataChunkHeaderHasOffsetZero) {
    mStream.HWSetFormat(PcmHint(2, 48000, 4, true));
    int32_t unit = 0, start = 0, end = 0;
    // No RIFF header is found in these bytes, so the format from the hint stands and its block
    // align of 4 is the read unit.
    EXPECT_EQ(Extract(std::string(4096, '\x23'), &unit, &start, &end), 0);
    EXPECT_EQ(unit, 4);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(mStream.GetFormat().mFormatTag, audio::FORMAT_PCM);
    EXPECT_EQ(mStream.HWGetChannelCount(), 2);
    // A header whose "data" chunk header is cut by the packet's end.
    const std::string cut = Riff(Fmt(audio::FORMAT_PCM, 1, 48000, 16, 2)) + "dat";
    EXPECT_EQ(Extract(cut, &unit, &start, &end), 0);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(mStream.ExtractHeader(nullptr, 0, &unit, &start, &end), 0);
    EXPECT_EQ(unit, 2);
}

TEST_F(HWStreams, PacketsGoToTheVoiceInWholeReadUnitsUnlessLastOfTheirFile) {
    mStream.HWSetFormat(PcmHint(2, 48000, 4, true));
    StartVoice();
    struct tCase {
        const char* mName;
        uint32_t mSize;
        bool mLast;
        bool mEnd;
        bool mSubmitted;
    };
    // The read unit is 4 bytes, so 4098 leaves two over. Such a packet passes only as the last of
    // its file, and then with all 4098 bytes. The end-of-stream flag on the buffer comes from
    // mEndOfStream alone, not from mLastOfFile.
    const tCase cases[] = {
        {"whole units", 4096, false, false, true},
        {"a part unit", 4098, false, false, false},
        {"a part unit last of its file", 4098, true, false, true},
        {"end of stream", 4096, true, true, true},
    };
    int32_t queued = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mScope.Log().Clear();
        const tStreamPacket packet = Packet(c.mSize, c.mLast, c.mEnd);
        const int32_t result = mStream.SubmitPacket(mInstance, &packet);
        const std::vector<audio::tSubmission> submissions = TakeSubmissions();
        if (c.mSubmitted) {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(submissions.size(), 1u);
            EXPECT_EQ(submissions[0].mBuffer.mAudioBytes, c.mSize);
            EXPECT_EQ(submissions[0].mBuffer.mFlags, c.mEnd ? audio::END_OF_STREAM : 0u);
            EXPECT_EQ(submissions[0].mBuffer.mPlayBegin, 0u);
            EXPECT_EQ(submissions[0].mBuffer.mLoopCount, 0u);
            ++queued;
        } else {
            EXPECT_EQ(result, HW_STREAM_NOT_SUBMITTED);
            EXPECT_TRUE(submissions.empty());
            EXPECT_EQ(mScope.Log().LevelOf(
                          "Warning: cHWAudioStream::SubmitPacket - Packet of 4098 bytes is not whole blocks of 4 : ReqID = 7"),
                      AUDIOLOG_WARNING);
        }
        // The count runs on over the rows, and a refused packet must leave it alone.
        EXPECT_EQ(mStream.HWGetPacketCount(), queued);
    }
    // Nothing without data, a size or a voice.
    tStreamPacket empty;
    EXPECT_EQ(mStream.SubmitPacket(mInstance, &empty), HW_STREAM_NOT_SUBMITTED);
    EXPECT_EQ(mStream.SubmitPacket(mInstance, nullptr), HW_STREAM_NOT_SUBMITTED);
    EXPECT_EQ(mStream.HWGetPacketCount(), queued);
}

// The voice plays its buffers out: each update takes one off the count and reports a freed buffer.
TEST_F(HWStreams, TheQueuedCountFollowsTheVoiceOneBufferAPass) {
    mStream.HWSetFormat(PcmHint(2, 48000, 4, true));
    StartVoice();
    // Each packet is 64 bytes, or 16 frames of 4 bytes, which makes the 48 frames queued in total.
    for (int32_t i = 0; i < 3; ++i) {
        const tStreamPacket packet = Packet(64);
        mStream.SubmitPacket(mInstance, &packet);
    }
    EXPECT_EQ(mStream.HWGetPacketCount(), 3);
    // No pass has run yet, so this update finds no finished buffer: the count stays at 3 and
    // nothing is reported freed.
    EXPECT_EQ(mStream.HWUpdate(mInstance, cAudioPlayParams()), mInstance.mVoice);
    EXPECT_EQ(mStream.HWGetPacketCount(), 3);
    EXPECT_FALSE(mStream.WasBufferFreed());
    audio::GetNullEngine()->RunPass(480);  // far more than the 48 frames queued
    // All three buffers ended in the one pass, yet an update accounts for a single buffer, so
    // three updates are needed to reach 0. The one after the loop shows that the count does not go
    // below it.
    for (int32_t expected = 2; expected >= 0; --expected) {
        mStream.HWUpdate(mInstance, cAudioPlayParams());
        EXPECT_EQ(mStream.HWGetPacketCount(), expected);
        EXPECT_TRUE(mStream.WasBufferFreed());
    }
    mStream.HWUpdate(mInstance, cAudioPlayParams());
    EXPECT_EQ(mStream.HWGetPacketCount(), 0);
    cAudioAssetInstance none;
    EXPECT_EQ(mStream.HWUpdate(none, cAudioPlayParams()), HW_NO_VOICE);
}

TEST_F(HWStreams, XwmaPacketsCarryTheirPartOfThePacketTableUntilItIsUsedUp) {
    Restart(true);
    const std::string file = XwmaFile();
    Extract(file, nullptr, nullptr, nullptr);
    StartVoice(true);
    for (int32_t i = 0; i < 2; ++i) {
        const tStreamPacket packet = Packet(20);
        EXPECT_EQ(mStream.SubmitPacket(mInstance, &packet), 0);
    }
    const std::vector<audio::tSubmission> submissions = TakeSubmissions();
    ASSERT_EQ(submissions.size(), 2u);
    // Each buffer's entries count from its own start.
    EXPECT_EQ(submissions[0].mPacketTable, (std::vector<uint32_t>{100, 200}));
    EXPECT_EQ(submissions[1].mPacketTable, (std::vector<uint32_t>{100, 200}));
    EXPECT_EQ(mStream.GetXwmaSubmissions(), 2);
    // Used up: nothing more goes to the voice, and each try reports a freed buffer.
    for (int32_t i = 0; i < 2; ++i) {
        const tStreamPacket packet = Packet(20);
        EXPECT_EQ(mStream.SubmitPacket(mInstance, &packet), HW_STREAM_NOT_SUBMITTED);
        EXPECT_TRUE(mStream.WasBufferFreed());
    }
    EXPECT_TRUE(TakeSubmissions().empty());
    EXPECT_EQ(mStream.GetXwmaSubmissions(), 2);
    // Two submitted and two refused: a try after the table is used up still counts as a packet,
    // unlike one refused for its size. No update has run to take any off.
    EXPECT_EQ(mStream.HWGetPacketCount(), 4);
}

// A packet longer than the table has entries left takes only what is left.
TEST_F(HWStreams, AnXwmaPacketNeverReadsPastItsTable) {
    Restart(true);
    Extract(XwmaFile(), nullptr, nullptr, nullptr);
    StartVoice(true);
    const tStreamPacket packet = Packet(100);  // ten packets against a table of four
    // 100 bytes are whole blocks of 10, so the size check passes and the length of the table alone
    // sets the limit.
    EXPECT_EQ(mStream.SubmitPacket(mInstance, &packet), 0);
    const std::vector<audio::tSubmission> submissions = TakeSubmissions();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].mPacketTable, (std::vector<uint32_t>{100, 200, 300, 400}));
}

TEST_F(HWStreams, Xma2LoopPacketsPlayTheRegionOfTheLoop) {
    Restart(true);
    Extract(Riff(Xma2Fmt() + Xma2Seek() + DataStart(6144, 64)), nullptr, nullptr, nullptr);
    StartVoice(true);
    tStreamPacket begin = Packet(2048);
    begin.mLoopBegin = 1;
    // Its two blocks hold 8192 samples, so the play length of 5100 checked below can only come
    // from the loop's end.
    tStreamPacket end = Packet(4096);
    end.mLoopEnd = 1;
    EXPECT_EQ(mStream.SubmitPacket(mInstance, &begin), 0);
    EXPECT_EQ(mStream.SubmitPacket(mInstance, &end), 0);
    const std::vector<audio::tSubmission> submissions = TakeSubmissions();
    ASSERT_EQ(submissions.size(), 2u);
    // The loop begins at sample 100 of the first block (no samples before it).
    EXPECT_EQ(submissions[0].mBuffer.mPlayBegin, 100u);
    EXPECT_EQ(submissions[0].mBuffer.mPlayLength, 4096u - 100u);
    // It ends at sample 5100, in the second block: two blocks from the start of the first.
    EXPECT_EQ(submissions[1].mBuffer.mPlayBegin, 0u);
    EXPECT_EQ(submissions[1].mBuffer.mPlayLength, 5100u);
}

// The platform decodes neither vendor format: binding refuses it, and the voice then reads as finished.
TEST_F(HWStreams, VendorFormatsAreRefusedAtBindingAndTheStreamReportsItsVoiceFinished) {
    for (const std::string& file : {XwmaFile(), Riff(Xma2Fmt() + Xma2Seek() + DataStart(6144, 64))}) {
        // Gives back the slot of the round before; in the first round the instance has no voice
        // yet.
        mStream.Stop(mInstance);
        mScope.Log().Clear();
        // Parsing accepts both formats and keeps their tables. The refusal comes only when a voice
        // is to be bound.
        Extract(file, nullptr, nullptr, nullptr);
        const int32_t tag = mStream.GetFormat().mFormatTag;
        mInstance.mVoice = mStream.HWQueuePlayback(nullptr);
        mStream.HWBindVoice(mInstance, cAudioPlayParams());
        char line[120];
        std::snprintf(line, sizeof(line), "cHWAudioStream::HWBindVoice - Stream format %d is not supported : ReqID = 7", tag);
        EXPECT_EQ(mScope.Log().LevelOf(line), AUDIOLOG_ERROR) << line;
        cHWVoice* voice = cHWMixer::GetVoice(mInstance.mVoice);
        EXPECT_EQ(voice->GetSourceVoice(), nullptr);
        EXPECT_EQ(voice->GetState(), HWVOICE_ERROR);
        // The update still returns the slot id, although the voice never played. The caller learns
        // of the failure from the freed buffer and the log line instead.
        EXPECT_EQ(mStream.HWUpdate(mInstance, cAudioPlayParams()), mInstance.mVoice);
        EXPECT_EQ(mScope.Log().LevelOf("cHWAudioStream::HWUpdate - Voice Finished : ReqID = 7"), AUDIOLOG_INFO);
        EXPECT_TRUE(mStream.WasBufferFreed());
    }
    // The stop gives the slot back and forgets the tables.
    const uint16_t id = mInstance.mVoice;
    mStream.Stop(mInstance);
    EXPECT_EQ(cHWMixer::GetVoice(id)->GetState(), HWVOICE_FREE);
    EXPECT_FALSE(mStream.HasValidFormat());
    EXPECT_EQ(mStream.GetSeekTableEntries(), 0u);
    mInstance.mVoice = HW_NO_VOICE;
}

}  // namespace
