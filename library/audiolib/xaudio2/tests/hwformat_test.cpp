// Wave parsing, the format hint, the ".msf" header, file kinds and the extension tables, over wave data
// the tests build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/xaudio2/hwformat.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"

namespace {

// Builds a RIFF file from a form and a list of chunks kept in order. Tests change the form or the
// chunks and call Bytes again. The sizes always fit the content, so malformed files are made by
// cutting the result or by writing the bytes by hand.
struct tWave {
    std::string mForm = "WAVE";
    std::vector<std::pair<std::string, std::string>> mChunks;
    std::string Bytes() const {
        std::string body = mForm;
        // No pad byte is added after an odd chunk, which matches the way the parser walks from one
        // chunk to the next.
        for (const auto& chunk : mChunks) body += chunk.first + U32(static_cast<uint32_t>(chunk.second.size())) + chunk.second;
        return "RIFF" + U32(static_cast<uint32_t>(body.size())) + body;
    }
    static std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
    static std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }
};

// Returns the chunk's body without id and size. With withSize false it stops after the 16 basic
// bytes and ignores the extra bytes; otherwise it is 18 bytes plus the extra.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign, std::string extra = "",
                bool withSize = true) {
    std::string fmt = tWave::U16(tag) + tWave::U16(channels) + tWave::U32(rate) + tWave::U32(rate * blockAlign) +
                      tWave::U16(blockAlign) + tWave::U16(bits);
    if (withSize) fmt += tWave::U16(static_cast<uint16_t>(extra.size())) + extra;
    return fmt;
}

std::string PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    tWave wave;
    // The block align follows from channels and bits, 2 * 16 / 8 = 4 for 16-bit stereo. Zero
    // channels or zero bits are passed on as they are and give an align of 0.
    wave.mChunks = {{"fmt ", Fmt(1, channels, rate, bits, static_cast<uint16_t>(channels * bits / 8))}, {"data", data}};
    return wave.Bytes();
}

// The ADPCM extra bytes: samples per block, then the pairs.
std::string AdpcmExtra(uint16_t pairs) {
    // 500 samples fit the 256-byte mono blocks used below: 7 header bytes hold two samples and the
    // other 249 bytes two each, 2 + 498. Each pair is one 32-bit word, 256 and then 0, so seven
    // pairs make 32 extra bytes.
    std::string extra = tWave::U16(500) + tWave::U16(pairs);
    for (uint16_t i = 0; i < pairs; ++i) extra += tWave::U32(256);
    return extra;
}

// XMA2's 34 extra bytes with its loop begin and length.
std::string Xma2Extra(uint32_t loopBegin, uint32_t loopLength) {
    // All other fields stay zero. The offsets 22 and 26 count from the start of the extra bytes,
    // not of the chunk.
    std::string extra(34, '\0');
    std::memcpy(&extra[22], tWave::U32(loopBegin).data(), 4);
    std::memcpy(&extra[26], tWave::U32(loopLength).data(), 4);
    return extra;
}

// Returns the accepted format tag, or 0 when the chunk is refused.
uint16_t Parse(const std::string& bytes, audio::tWaveFormat* format = nullptr) {
    return ParseWaveFormat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), format);
}

// The accepted tags and what is copied of each; every malformed chunk is refused, never read past.
TEST(WaveFormat, AcceptedTagsAndRefusedChunks) {
    cAudioMessagingScope scope;
    std::string extensibleSub(22, '\0');
    // The extra bytes of an extensible format hold two bytes of sample width and four of channel
    // mask before the sub-format, whose first byte is therefore at 6.
    extensibleSub[6] = 1;  // sub-format PCM
    std::string extensibleAdpcm(22, '\0');
    extensibleAdpcm[6] = 2;
    // An extensible PCM chunk is reported under the plain tag 1, while ADPCM is taken only under
    // its own tag. The ADPCM row cut to 30 bytes has 12 of the 32 extra bytes it declares, enough
    // for two of its seven pairs. The warning is for tags that are not supported; chunks that are
    // too short or inconsistent are refused without one.
    const struct tCase {
        const char* mName;
        std::string mFmt;
        uint16_t mTag;
        bool mWarned;
    } cases[] = {
        {"PCM, 16 bytes", Fmt(1, 2, 48000, 16, 4, "", false), 1, false},
        {"14 bytes", Fmt(1, 2, 48000, 16, 4, "", false).substr(0, 14), 0, false},
        {"ADPCM", Fmt(2, 1, 22050, 4, 256, AdpcmExtra(7)), 2, false},
        {"ADPCM without its pairs", Fmt(2, 1, 22050, 4, 256, AdpcmExtra(7)).substr(0, 30), 0, false},
        {"ADPCM of 8 pairs", Fmt(2, 1, 22050, 4, 256, AdpcmExtra(8)), 0, false},
        {"WMA2", Fmt(353, 2, 44100, 16, 2048), 353, false},
        {"WMA3", Fmt(354, 2, 44100, 16, 2048), 354, false},
        {"XMA2", Fmt(358, 2, 48000, 16, 4, Xma2Extra(10, 20)), 358, false},
        {"XMA2 short", Fmt(358, 2, 48000, 16, 4, "abcd"), 0, false},
        {"extensible PCM", Fmt(0xFFFE, 2, 48000, 16, 4, extensibleSub), 1, false},
        {"extensible ADPCM", Fmt(0xFFFE, 2, 48000, 16, 4, extensibleAdpcm), 0, true},
        {"another tag", Fmt(85, 2, 48000, 16, 4), 0, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        scope.Log().Clear();
        tWave wave;
        wave.mChunks = {{"fmt ", c.mFmt}, {"data", std::string(16, '\0')}};
        audio::tWaveFormat format;
        EXPECT_EQ(Parse(wave.Bytes(), &format), c.mTag);
        EXPECT_EQ(scope.Log().CountOf("Warning: Unsupported WAVE format."), c.mWarned ? 1 : 0);
        if (c.mTag != 0) {
            EXPECT_EQ(format.mFormatTag, c.mTag);
        }
    }
    // What the chunk does not hold stays zero: a 16-byte PCM chunk has no extra bytes.
    tWave pcm;
    pcm.mChunks = {{"fmt ", Fmt(1, 2, 48000, 16, 4, "", false)}, {"data", std::string(64, '\x7F')}};
    audio::tWaveFormat format;
    ASSERT_EQ(Parse(pcm.Bytes(), &format), 1);
    // Copying 18 bytes instead of the 16 present would take the "da" of the next chunk's id as the
    // extra size, 0x6164.
    EXPECT_EQ(format.mExtraSize, 0);
    EXPECT_EQ(format.mChannels, 2);
    EXPECT_EQ(format.mSamplesPerSec, 48000u);
    // An ADPCM format parsed here is one the mixer can play.
    tWave adpcm;
    adpcm.mChunks = {{"fmt ", Fmt(2, 1, 22050, 4, 256, AdpcmExtra(7))}};
    ASSERT_EQ(Parse(adpcm.Bytes(), &format), 2);
    EXPECT_TRUE(audio::GetAdpcmLayout(format, nullptr));

    // XMA2 parses as a wave format but is not usable as a sample, so the check returns -1 and logs
    // an error. For the PCM file it returns the length of the whole buffer, not of the data chunk.
    const std::string xma = [] {
        tWave w;
        w.mChunks = {{"fmt ", Fmt(358, 2, 48000, 16, 4, Xma2Extra(0, 0))}};
        return w.Bytes();
    }();
    scope.Log().Clear();
    EXPECT_EQ(CheckSampleFormat(reinterpret_cast<const uint8_t*>(xma.data()), xma.size()), -1);
    EXPECT_EQ(scope.Log().LevelOf("Error: Sample format unsupported"), 1);
    const std::string plain = pcm.Bytes();
    EXPECT_EQ(CheckSampleFormat(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()),
              static_cast<int32_t>(plain.size()));
}

// The chunk walk: sizes from the file are checked before they are used; an odd size is not rounded up.
TEST(WaveFormat, TheChunkWalkStaysInsideItsBuffer) {
    // The size is written back on failure too, and is then 0 unless the search itself changed it.
    auto find = [](const std::string& bytes, const char* id, uint32_t* size = nullptr) {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        const bool found = FindWaveChunk(MakeFourCC(id[0], id[1], id[2], id[3]), &data, &length,
                                         reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (size) *size = length;
        return found;
    };
    tWave wave;
    wave.mChunks = {{"junk", "abcd"}, {"data", "12345678"}};
    uint32_t size = 0;
    EXPECT_TRUE(find(wave.Bytes(), "data", &size));
    EXPECT_EQ(size, 8u);
    wave.mForm = "XWMA";
    EXPECT_TRUE(find(wave.Bytes(), "data"));
    wave.mForm = "AVI ";
    EXPECT_FALSE(find(wave.Bytes(), "data"));
    // An odd chunk misplaces the walk: a writer's pad byte is taken for the next chunk's first byte.
    const std::string odd = std::string("RIFF") + tWave::U32(31) + "WAVE" + "junk" + tWave::U32(3) + "abc" +
                            std::string(1, '\0') + "data" + tWave::U32(8) + "12345678";
    // After the three bytes the walk reads a zero byte and "dat" as the id, then the last "a" and
    // three bytes of the real size as the length: 0x861, or 2145 bytes, far past the end.
    EXPECT_FALSE(find(odd, "data"));
    // A chunk that runs past the end, or a size that would wrap a 32-bit offset, finds nothing.
    wave.mForm = "WAVE";
    const std::string whole = wave.Bytes();
    // The chunk declares eight bytes and six are left. It counts as not found; the shorter rest is
    // not handed out.
    EXPECT_FALSE(find(whole.substr(0, whole.size() - 2), "data"));
    // In 32 bits the body's offset 20 plus 0xFFFFFFF8 wraps to 12, the start of this same chunk,
    // and the walk would never end.
    const std::string wrap = "RIFF" + tWave::U32(100) + "WAVE" + "junk" + tWave::U32(0xFFFFFFF8u) + std::string(16, 'x');
    EXPECT_FALSE(find(wrap, "data"));
    // The length is given because the literal contains zero bytes. It is a valid header with no
    // chunk after it.
    EXPECT_FALSE(find(std::string("RIFF\4\0\0\0WAVE", 12), "data"));
}

TEST(WaveFormat, PcmInfoAndDecodingToFloats) {
    // Six bytes, again with their length because of the leading zero, make three stereo frames. At
    // 8000 frames of two bytes the rate is 16000 bytes a second.
    const std::string stereo8 = PcmWave(2, 8000, 8, std::string("\x00\xFF\x80\x80\xC0\x40", 6));
    tHWPcmInfo info;
    ASSERT_TRUE(GetPcmInfo(reinterpret_cast<const uint8_t*>(stereo8.data()), stereo8.size(), &info));
    EXPECT_EQ(info.mChannels, 2u);
    EXPECT_EQ(info.mFrameCount, 3u);
    EXPECT_FLOAT_EQ(info.mDuration, 3.0f / 8000.0f);
    EXPECT_FLOAT_EQ(info.mBytesPerSecond, 16000.0f);
    std::vector<float> values;
    // 8-bit samples are unsigned: 128 is silence.
    ASSERT_TRUE(DecodePcmToFloat(reinterpret_cast<const uint8_t*>(stereo8.data()), stereo8.size(), &values, 2));
    // Each byte becomes (value - 128) / 128: 0xFF gives 127/128, 0xC0 gives 64/128 = 0.5 and 0x40
    // gives -0.5.
    const std::vector<float> samples = {-1.0f, 127.0f / 128.0f, 0.0f, 0.0f, 0.5f, -0.5f};
    EXPECT_EQ(values, samples);
    ASSERT_TRUE(DecodePcmToFloat(reinterpret_cast<const uint8_t*>(stereo8.data()), stereo8.size(), &values, 1));
    // Asked for one channel, each frame is the mean of its two samples: (-1 + 127/128) / 2 =
    // -1/256. The vector is reused, so the exact comparison also shows that old values are
    // replaced and not added to.
    const std::vector<float> frames = {-1.0f / 256.0f, 0.0f, 0.0f};
    EXPECT_EQ(values, frames);
    const std::string mono16 = PcmWave(1, 48000, 16, tWave::U16(0x4000) + tWave::U16(0xC000));
    ASSERT_TRUE(DecodePcmToFloat(reinterpret_cast<const uint8_t*>(mono16.data()), mono16.size(), &values, 1));
    // 16-bit samples are signed and divided by 32768: 0x4000 is 16384 and 0xC000 is -16384.
    EXPECT_EQ(values, (std::vector<float>{0.5f, -0.5f}));
    float quarter = 0.25f;
    std::string bits(4, '\0');
    std::memcpy(&bits[0], &quarter, 4);
    // 32-bit data is read as floats. Asking for two channels of a mono file still yields one value
    // a frame, whereas the same file asked for as one channel is refused.
    const std::string float32 = PcmWave(1, 48000, 32, bits);
    ASSERT_TRUE(DecodePcmToFloat(reinterpret_cast<const uint8_t*>(float32.data()), float32.size(), &values, 2));
    EXPECT_EQ(values, (std::vector<float>{0.25f}));
    EXPECT_FALSE(DecodePcmToFloat(reinterpret_cast<const uint8_t*>(float32.data()), float32.size(), &values, 1));
    // Zero channels, rate or bits would divide by zero.
    for (const std::string& bad : {PcmWave(0, 48000, 16, "abcd"), PcmWave(1, 0, 16, "abcd"), PcmWave(1, 48000, 0, "abcd")})
        EXPECT_FALSE(GetPcmInfo(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &info));
}

TEST(WaveFormat, TheMsfHeader) {
    // Unlike RIFF fields, the words are stored with the high byte first. The four id bytes and
    // fifteen words make 64 bytes, and word n lies at offset 4 * n, so word 15 is read back at 60.
    std::string header = "MSF2";
    for (uint32_t word = 1; word <= 15; ++word) {
        const uint32_t value = word == 1 ? 5u : word == 5 ? 0x10u : word * 1000u;
        header += std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                              static_cast<char>(value)};
    }
    uint8_t decoded[MSF_HEADER_BYTES];
    ASSERT_TRUE(DecodeMsfHeader(reinterpret_cast<const uint8_t*>(header.data()), header.size(), decoded));
    EXPECT_EQ(MsfHeaderWord(decoded, 4), 5u);
    EXPECT_EQ(MsfHeaderWord(decoded, 8), 2000u);
    EXPECT_EQ(MsfHeaderWord(decoded, 20), 0x10u);
    EXPECT_EQ(MsfHeaderWord(decoded, 60), 15000u);
    // Offset 64 is just past the last word and reads as 0. A header one byte too short is refused
    // as a whole.
    EXPECT_EQ(MsfHeaderWord(decoded, 64), 0u);
    EXPECT_FALSE(DecodeMsfHeader(reinterpret_cast<const uint8_t*>(header.data()), 63, decoded));
    // The fourth byte belongs to the id that is checked, so another digit there is refused.
    std::string old = header;
    old[3] = '1';
    EXPECT_FALSE(DecodeMsfHeader(reinterpret_cast<const uint8_t*>(old.data()), old.size(), decoded));
}

TEST(FormatHint, FieldsAndDerivedValues) {
    tHWFormatHint xwma;
    xwma.SetKind(HWFORMAT_XWMA);
    // Writes two packed fields directly, 8 from bit 23 up and 1 from bit 29. Setting the block
    // align afterwards must leave the average rate next to it as it was.
    xwma.mBits |= (8u << 23) | (1u << 29);
    EXPECT_EQ(xwma.GetAvgBytesPerSec(), 24000u);
    EXPECT_EQ(xwma.GetBlockAlign(), 2048u);
    xwma.SetBlockAlign(4096);
    EXPECT_EQ(xwma.GetBlockAlign(), 4096u);
    EXPECT_EQ(xwma.GetAvgBytesPerSec(), 24000u);
    tHWFormatHint pcm;
    pcm.SetChannels(2);
    pcm.SetSampleRate(44100);
    pcm.SetBlockAlign(4);
    pcm.mBits |= 0x80000000u;
    // The kind was never set, so a hint that starts at zero reads as PCM. For the same reason the
    // kind alone cannot tell an empty hint from a PCM one; the channels or the rate are needed.
    // The average is 44100 * 4 = 176400.
    EXPECT_EQ(pcm.GetKind(), HWFORMAT_PCM);
    EXPECT_EQ(pcm.GetChannels(), 2u);
    EXPECT_EQ(pcm.GetSampleRate(), 44100u);
    EXPECT_EQ(pcm.GetAvgBytesPerSec(), 176400u);
    EXPECT_EQ(pcm.GetBitsPerSample(), 16u);
    const struct {
        int32_t mCode;
        uint32_t mChannels, mRate, mKind;
    } codes[] = {{0, 0, 0, 0}, {1, 1, 48000, 1}, {2, 2, 48000, 1}, {3, 4, 0, 1}, {4, 6, 0, 1},
                 {5, 1, 48000, 0}, {6, 2, 48000, 0}, {7, 4, 48000, 0}, {8, 0, 0, 0}};
    // Codes 0 and 8 lie outside the table and give an empty hint. Codes 3 and 4 have channels but
    // a rate of 0, so a caller cannot count on a rate from every known code.
    for (const auto& c : codes) {
        SCOPED_TRACE(c.mCode);
        EXPECT_EQ(ChannelsForFormatCode(c.mCode), c.mChannels);
        EXPECT_EQ(SampleRateForFormatCode(c.mCode), c.mRate);
        const tHWFormatHint hint = FormatHintForCode(c.mCode);
        EXPECT_EQ(hint.GetKind(), c.mKind);
        EXPECT_EQ(hint.GetChannels(), c.mChannels);
        EXPECT_EQ(hint.GetSampleRate(), c.mRate);
    }
    const uint16_t tags[8] = {0, 1, 1, 1, 2, 2, 1, 354};
    const uint16_t channels[8] = {0, 1, 2, 4, 1, 2, 6, 2};
    for (int32_t i = 0; i < 8; ++i) {
        const audio::tWaveFormat* format = GetFixedWaveFormat(i);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->mFormatTag, tags[i]) << i;
        EXPECT_EQ(format->mChannels, channels[i]) << i;
        if (tags[i] == 1 || tags[i] == 2) {
            // 96000 is 48000 samples of two bytes for one channel. The empty entry 0 and the entry
            // with tag 354 are left out of this check.
            EXPECT_EQ(format->mAvgBytesPerSec, 96000u * channels[i]) << i;
        }
        if (tags[i] == 2) {
            EXPECT_TRUE(audio::GetAdpcmLayout(*format, nullptr)) << i;
        }
    }
    EXPECT_EQ(GetFixedWaveFormat(8), nullptr);
}

// A file's kind by its extension, its header from the side files first; the base is the path up to its
// first '.', so a dotted folder name cuts it there.
TEST(FileKinds, FormatHintsByExtensionAndSideFiles) {
    cAudioMessagingScope scope;
    std::string msf = "MSF2";
    // The words follow the id, so the first is at offset 4. The expected result takes its two
    // channels from offset 8, the rate of 44100 from 16, and the loop of 100 and 200 from 24 and
    // 28.
    const uint32_t words[15] = {4, 2, 0, 44100, 0x10, 100, 200, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const uint32_t value : words)
        msf += std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    tWave xma;
    xma.mChunks = {{"fmt ", Fmt(358, 2, 48000, 16, 4, Xma2Extra(300, 400))}};
    tWave wma;
    wma.mChunks = {{"fmt ", Fmt(353, 1, 32000, 16, 2048)}};
    // Loose files in a folder of the test's own, read through the file system.
    files::SetSectorSize(512);
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    const std::string root = folder.Path() + "/snd/";
    // The base path ends at the first '.' of the whole path, so a dot in the temporary folder's
    // name would keep every side file from being found.
    ASSERT_EQ(root.find('.'), std::string::npos);
    // Where a side file exists, its header differs from the one in the file itself, which shows
    // the one that was read. For au.dio/d.wav the base is "au", so au_savehdr.wav decides: 4
    // channels at 16000, not 2 at 44100. The file a.PCM is never written; a_sox.wav answers for
    // it.
    const std::pair<const char*, std::string> written[] = {
        {"a_sox.wav", PcmWave(2, 22050, 16, "abcd")},
        {"b_savehdr.xma", xma.Bytes()},
        {"b.xma", PcmWave(1, 8000, 8, "ab")},
        {"c.wav", PcmWave(1, 11025, 16, "ab")},
        {"au_savehdr.wav", PcmWave(4, 16000, 16, "abcdefgh")},
        {"au.dio/d.wav", PcmWave(2, 44100, 16, "abcd")},
        {"e.xwma", wma.Bytes()},
        {"f.xwma", PcmWave(1, 8000, 16, "ab")},
        {"g.msf", msf},
    };
    for (const auto& file : written) {
        const std::filesystem::path path = root + file.first;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the content is on disk
        // before the next step.
        std::ofstream(path, std::ios::binary) << file.second;
    }
    // f.xwma holds PCM, which does not fit its extension: the call still returns 0, but the hint
    // stays empty. The return value alone thus does not promise a usable format. An unknown
    // extension, no extension or no file returns -1.
    const struct tCase {
        const char* mPath;
        int32_t mResult;
        uint32_t mKind, mChannels, mRate, mLoopStart, mLoopLength;
    } cases[] = {
        {"a.PCM", 0, HWFORMAT_PCM, 2, 22050, 0, 0},
        {"b.xma", 0, HWFORMAT_COMPRESSED, 2, 48000, 300, 400},
        {"c.wav", 0, HWFORMAT_PCM, 1, 11025, 0, 0},
        {"au.dio/d.wav", 0, HWFORMAT_PCM, 4, 16000, 0, 0},
        {"e.xwma", 0, HWFORMAT_XWMA, 1, 32000, 0, 0},
        {"f.xwma", 0, 0, 0, 0, 0, 0},
        {"g.msf", 0, HWFORMAT_COMPRESSED, 2, 44100, 100, 200},
        {"h.dspi", -1, 0, 0, 0, 0, 0},
        {"h.qzd", -1, 0, 0, 0, 0, 0},
        {"missing.wav", -1, 0, 0, 0, 0, 0},
        {"c.ogg", -1, 0, 0, 0, 0, 0},
        {"noextension", -1, 0, 0, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mPath);
        tHWFileFormat result;
        // A stale value the call has to clear, even when it fails, since the failing rows expect
        // 0.
        result.mLoopStart = 77;
        EXPECT_EQ(GetFileFormatHint((root + c.mPath).c_str(), &result), c.mResult);
        EXPECT_EQ(result.mFormatHint.GetKind(), c.mKind);
        EXPECT_EQ(result.mFormatHint.GetChannels(), c.mChannels);
        EXPECT_EQ(result.mFormatHint.GetSampleRate(), c.mRate);
        EXPECT_EQ(result.mLoopStart, c.mLoopStart);
        EXPECT_EQ(result.mLoopLength, c.mLoopLength);
    }
    tHWPcmInfo info;
    EXPECT_TRUE(ReadPcmInfoFromFile((root + "c.wav").c_str(), &info));
    EXPECT_EQ(info.mSampleRate, 11025u);
    std::vector<float> values;
    EXPECT_TRUE(DecodePcmFileToFloat((root + "c.wav").c_str(), &values, 2));
    // The two data bytes are one 16-bit mono frame, and asking for two channels does not double
    // it.
    EXPECT_EQ(values.size(), 1u);
    cFileSystem::Shutdown();
    files::SetSectorSize(0);
}

TEST(FileKinds, AssetKindsAndExtensionTables) {
    const struct {
        const char* mPath;
        int32_t mKind;
    } kinds[] = {{"data/audio/x.big", 0}, {"X.SFX", 1}, {"a.ADW", 2}, {"a.wav", 2}, {"a.xwma", 2},
                 {"a.pcm", 3}, {"noextension", 3}, {"a.txt", 3}};
    for (const auto& k : kinds) EXPECT_EQ(GetAssetKind(k.mPath), k.mKind) << k.mPath;
    int32_t index = -1;
    EXPECT_TRUE(IsSampleExtension("WAV", &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(IsSampleExtension("pcm", &index));
    EXPECT_EQ(HWGetSampleExtensionCount(), 3);
    EXPECT_STREQ(GetSampleExtension(2), "xwma");
    EXPECT_EQ(GetSampleExtension(3), nullptr);
    const int32_t saved = HWGetSampleExtensionIndex();
    HWSetSampleExtensionIndex(1);
    // An index of -1 stands for the extension currently selected. The selection is shared, so it
    // is saved above and put back below.
    EXPECT_STREQ(GetSampleExtension(-1), "wav");
    HWSetSampleExtensionIndex(saved);
    EXPECT_STREQ(GetAssetExtension(0), "adw");
    // The asset table has its own order: index 1 is xwma here but wav among the sample extensions,
    // so an index from one must not be used with the other.
    EXPECT_STREQ(GetAssetExtension(1), "xwma");
    EXPECT_STREQ(GetAssetExtension(2), "pcm");
    EXPECT_EQ(GetAssetExtension(3), nullptr);
    EXPECT_EQ(GetAssetExtensionFlags(1), 5u);
    EXPECT_STREQ(GetDefaultAssetExtension(), "pcm");
}

}  // namespace
