// The MS ADPCM block decoder against sox (a test-time package of scripts/setup): sox encodes a tone,
// and our decode of its blocks equals sox's own decode sample for sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace {

using namespace audio;

// Checks the ADPCM decoder in two ways: against sox on a generated signal, and against hand-built
// blocks and formats that must be refused or clamped. For the first, WritePcm makes a WAV file,
// sox encodes it and decodes it again, and Chunk finds the format and the data in both results
// through the little-endian readers. The format read from the file goes through GetAdpcmLayout,
// whose layout then drives DecodeAdpcmBlock one block at a time. The readers do no bounds checks,
// so the offsets passed in must lie inside the file.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The chunk's offset and size in a RIFF file, or false.
bool Chunk(const std::vector<uint8_t>& file, const char* id, size_t* offset, size_t* size) {
    // Chunks start at byte 12, after the RIFF tag, the size and the WAVE tag.
    for (size_t at = 12; at + 8 <= file.size();) {
        const size_t length = U32(file, at + 4);
        if (std::memcmp(file.data() + at, id, 4) == 0 && at + 8 + length <= file.size()) {
            *offset = at + 8;
            *size = length;
            return true;
        }
        // RIFF pads chunks to even sizes without counting the pad byte: a length of 5 moves on by
        // 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return false;
}

// A file that cannot be opened gives an empty vector, in which Chunk finds nothing.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a 44-byte header and then interleaved 16-bit samples at 22050 Hz. Mono with 11111 frames
// gives 22222 data bytes.
void WritePcm(const std::filesystem::path& path, uint16_t channels, uint32_t frames) {
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&out](uint16_t v) { out.push_back(static_cast<uint8_t>(v)), out.push_back(static_cast<uint8_t>(v >> 8)); };
    const uint32_t data = frames * channels * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(channels);
    u32(22050);
    u32(22050 * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // A sweep with a loud burst: every step size and the clamping are exercised.
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < channels; ++c) {
            const double t = i / 22050.0;
            // The frequency climbs from 200 Hz to about 3200 Hz over 11111 frames. Adding c shifts
            // the second channel by one radian, so swapped channels would show up as differences.
            // The first 300 of every 5000 frames are at full scale.
            double v = std::sin(2.0 * 3.14159265 * (200.0 + 3000.0 * t) * t + c) * (i % 5000 < 300 ? 1.0 : 0.3);
            u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0))));
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

TEST(AdpcmDecoder, DecodesLikeTheReferenceDecoderBitForBit) {
    ASSERT_EQ(std::system("sox --version > /dev/null 2>&1"), 0) << "sox is needed (scripts/setup installs it)";
    // The process id keeps runs at the same time out of each other's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("gm_adpcm_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const uint16_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const auto source = folder / "source.wav", encoded = folder / "encoded.wav", decoded = folder / "decoded.wav";
        // A frame count that leaves a short last block.
        WritePcm(source, channels, 11111);
        const std::string encode = "sox '" + source.string() + "' -e ms-adpcm '" + encoded.string() + "'";
        const std::string decode = "sox '" + encoded.string() + "' -e signed-integer -b 16 '" + decoded.string() + "'";
        ASSERT_EQ(std::system(encode.c_str()), 0);
        ASSERT_EQ(std::system(decode.c_str()), 0);
        const std::vector<uint8_t> adpcm = ReadFile(encoded), reference = ReadFile(decoded);
        size_t fmt = 0, fmtSize = 0, data = 0, dataSize = 0, refData = 0, refSize = 0;
        ASSERT_TRUE(Chunk(adpcm, "fmt ", &fmt, &fmtSize));
        ASSERT_TRUE(Chunk(adpcm, "data", &data, &dataSize));
        ASSERT_TRUE(Chunk(reference, "data", &refData, &refSize));
        tWaveFormat format;
        format.mFormatTag = U16(adpcm, fmt);
        format.mChannels = U16(adpcm, fmt + 2);
        format.mSamplesPerSec = U32(adpcm, fmt + 4);
        format.mBlockAlign = U16(adpcm, fmt + 12);
        format.mBitsPerSample = U16(adpcm, fmt + 14);
        format.mExtraSize = U16(adpcm, fmt + 16);
        // The extra size comes from the file, so it is checked before the copy relies on it.
        ASSERT_LE(format.mExtraSize, tWaveFormat::EXTRA_BYTES);
        std::memcpy(format.mExtra, adpcm.data() + fmt + 18, format.mExtraSize);
        tAdpcmLayout layout;
        ASSERT_TRUE(GetAdpcmLayout(format, &layout));
        std::vector<int16_t> ours;
        // mSamplesPerBlock counts samples per channel, hence the factor for stereo.
        std::vector<int16_t> block(static_cast<size_t>(layout.mSamplesPerBlock) * channels);
        for (size_t at = 0; at < dataSize; at += layout.mBlockAlign) {
            // The last block may be shorter than mBlockAlign; passing its real size keeps the
            // decoder inside the data chunk.
            const size_t bytes = std::min<size_t>(layout.mBlockAlign, dataSize - at);
            const uint32_t frames = DecodeAdpcmBlock(layout, adpcm.data() + data + at, bytes, block.data(),
                                                     static_cast<uint32_t>(layout.mSamplesPerBlock));
            ours.insert(ours.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(frames) * channels);
        }
        EXPECT_EQ(AdpcmFrameCount(layout, dataSize), ours.size() / channels);
        // Our decode may run longer than sox's, and the comparison covers sox's length. The second
        // check makes sure that length reaches the 11111 source frames, since an empty reference
        // would match anything.
        ASSERT_GE(ours.size() * 2, refSize);
        ASSERT_GE(refSize, 11111u * channels * 2);
        size_t differences = 0;
        for (size_t i = 0; i < refSize / 2; ++i) differences += ours[i] != static_cast<int16_t>(U16(reference, refData + i * 2));
        EXPECT_EQ(differences, 0u);
    }
    std::filesystem::remove_all(folder);
}

// A block shorter than its header, a predictor past the coefficients or a layout that cannot hold its
// samples decodes nothing.
TEST(AdpcmDecoder, MalformedBlocksAndLayoutsDecodeNothing) {
    tWaveFormat format;
    format.mFormatTag = FORMAT_ADPCM;
    format.mChannels = 1;
    format.mSamplesPerSec = 22050;
    format.mBlockAlign = 16;
    format.mBitsPerSample = 4;
    format.mExtraSize = 8;
    format.mExtra[0] = 20;  // (16 - 7) * 2 + 2
    format.mExtra[2] = 1;
    // The coefficients are little-endian 16-bit values from byte 4 on: bytes 0 and 1 make 256, and
    // the second one stays 0.
    format.mExtra[5] = 1;
    tAdpcmLayout layout;
    ASSERT_TRUE(GetAdpcmLayout(format, &layout));
    std::vector<uint8_t> block(16, 0);
    int16_t out[40];
    // A mono block header takes 7 bytes, so 6 bytes decode to nothing.
    EXPECT_EQ(DecodeAdpcmBlock(layout, block.data(), 6, out, 40), 0u);
    EXPECT_EQ(DecodeAdpcmBlock(layout, block.data(), 16, out, 40), 20u);
    // A cut block yields what its bytes hold: (10 - 7) * 2 + 2 = 8 samples.
    EXPECT_EQ(DecodeAdpcmBlock(layout, block.data(), 10, out, 40), 8u);
    // The first byte picks the coefficient pair. The format has one pair, so 0 is the sole valid
    // index.
    block[0] = 1;
    EXPECT_EQ(DecodeAdpcmBlock(layout, block.data(), 16, out, 40), 0u);
    // A hostile block whose steps grow every nibble, under extreme coefficients, stays within 32 bits
    // (the sanitizer build checks the arithmetic) and its samples within 16.
    tWaveFormat steep = format;
    steep.mBlockAlign = 256;
    // A block of 256 bytes holds (256 - 7) * 2 + 2 = 500 samples, a count that needs both bytes.
    steep.mExtra[0] = static_cast<uint8_t>(500 & 0xFF);
    steep.mExtra[1] = static_cast<uint8_t>(500 >> 8);
    steep.mExtra[4] = 0x00;
    steep.mExtra[5] = 0x80;  // -32768
    steep.mExtra[6] = 0x00;
    steep.mExtra[7] = 0x80;
    tAdpcmLayout steepLayout;
    ASSERT_TRUE(GetAdpcmLayout(steep, &steepLayout));
    // Both nibbles of 0x88 are 8, which reads as -8 and triples the step at each sample.
    std::vector<uint8_t> hostile(256, 0x88);
    hostile[0] = 0;
    hostile[1] = 0xFF;  // delta 32767
    hostile[2] = 0x7F;
    hostile[3] = hostile[5] = 0x00;
    hostile[4] = hostile[6] = 0x80;  // both samples -32768
    std::vector<int16_t> steepOut(500);
    EXPECT_EQ(DecodeAdpcmBlock(steepLayout, hostile.data(), hostile.size(), steepOut.data(), 500), 500u);
    // The first two outputs come from the header and are left out. For the third, the prediction
    // is 2 * 32768 * 32768 / 256 = 8388608; adding -8 * 32767 leaves it far above the range, so it
    // clamps to 32767.
    EXPECT_TRUE(std::all_of(steepOut.begin() + 2, steepOut.end(), [](int16_t v) { return v == 32767 || v == -32768; }));
    tWaveFormat wrong = format;
    wrong.mExtra[0] = 21;  // more samples than the block holds
    EXPECT_FALSE(GetAdpcmLayout(wrong, nullptr));
    // Starting again from the valid format leaves one defect in each case, so a refusal can have
    // no other cause.
    wrong = format;
    wrong.mExtra[2] = 8;  // more coefficient pairs than the format has
    EXPECT_FALSE(GetAdpcmLayout(wrong, nullptr));
    wrong = format;
    wrong.mExtraSize = 4;  // the pair itself missing
    EXPECT_FALSE(GetAdpcmLayout(wrong, nullptr));
    wrong = format;
    wrong.mChannels = 3;
    EXPECT_FALSE(GetAdpcmLayout(wrong, nullptr));
}

}  // namespace
