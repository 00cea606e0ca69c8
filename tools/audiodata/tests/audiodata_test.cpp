// The audio data writer: its wave images, its archives and stream tables, and the sample data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/streamcache.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/audiodata/audiodata.h"

namespace {
// A file that cannot be opened comes back as an empty string, not as an error, so a missing
// archive shows up only in the checks made on its bytes.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(AudioDataTest, WaveImagesCarryTheirFormatHintsAndLoops) {
    struct tCase {
        std::string mWave;
        uint32_t mHint;
    };
    // The hint packs the format in bits 0-1, channels from bit 2, sample rate from bit 5, block
    // align in the 8 bits from 23, and bit 31 set for 16-bit PCM. Stereo 16-bit has a block align
    // of 2 * 2 = 4.
    const tCase cases[] = {
        {audiodata::WavePcm16(1, 10, 440.0f), 0u | (1u << 2) | (48000u << 5) | (2u << 23) | 0x80000000u},
        {audiodata::WavePcm16(2, 10, 440.0f), 0u | (2u << 2) | (48000u << 5) | (4u << 23) | 0x80000000u},
        {audiodata::WavePcm8(10, 440.0f), 0u | (1u << 2) | (48000u << 5) | (1u << 23)},
        {audiodata::WaveAdpcm(1, 2), 3u | (1u << 2) | (48000u << 5) | (0u << 23)},  // block align 256 keeps 8 bits: 0
    };
    for (const tCase& c : cases) EXPECT_EQ(audiodata::FormatHintOf(c.mWave), c.mHint);
    EXPECT_EQ(audiodata::FormatHintOf("not a wave"), 0u);
    uint32_t start = 0, end = 0;
    // Loop points go in as frames and come out as bytes: at 2 bytes a mono frame, 10 and 90 become
    // 20 and 180.
    audiodata::LoopOf(audiodata::WavePcm16Looped(100, 440.0f, 10, 90), &start, &end);
    EXPECT_EQ(start, 20u);
    EXPECT_EQ(end, 180u);
    // start and end still hold 20 and 180 here, so this also proves that a wave with no loop
    // overwrites both.
    audiodata::LoopOf(audiodata::WavePcm16(1, 100, 440.0f), &start, &end);
    EXPECT_EQ(start, audiodata::NO_LOOP);
    EXPECT_EQ(end, audiodata::NO_LOOP);
    EXPECT_EQ(audiodata::LegacySfx({"a.wav"}, "sfx"), "// written by audiodata\r\nSample a.wav\r\nCategory sfx\r\n");
    // rfind with position 0 can match only at the very start, so the result 0 means the text
    // begins with "//Version".
    EXPECT_EQ(audiodata::VersionedSfx("X", {"a.wav"}).rfind("//Version", 0), 0u);
}

TEST(AudioDataTest, TheSampleDataHoldsTheBanksAndTheStreamTables) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(audiodata::WriteSample(folder.Path()));
    const std::string audio = folder.Path() + "/data/audio/";
    for (const char* bank : {"fx_main.big", "SampleCrate.big", "music.big", "streamfx.big", "cinematics.big", "cache.big"}) {
        const std::string image = Read(audio + bank);
        cBigFile archive(image.data(), image.size(), false);
        EXPECT_GT(archive.GetNumFiles(), 0) << bank;
    }
    const std::string cache = Read(audio + "cache.big");
    cBigFile archive(cache.data(), cache.size(), false);
    int32_t index = -1;
    ASSERT_TRUE(archive.FindFile("music.$$$", &index));
    uint32_t size = 0;
    void* data = archive.GetFileData(index, &size);
    StreamCache table;
    ASSERT_TRUE(table.StreamCacheLoad(data, size, true));
    const tStreamCacheEntry* music = table.Find(HashName("SampleMusic.wav"));
    // Fatal, because the checks below dereference the entry.
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->mFormat[0], 4800u * 2u);
    EXPECT_EQ(music->mFormat[1], 43200u * 2u);
    EXPECT_EQ(music->mFormat[2] & 3u, 0u);
    // The table's data offset counts from the start of music.big itself, so the member's wave
    // header must sit exactly there.
    const std::string musicImage = Read(audio + "music.big");
    EXPECT_EQ(musicImage.compare(music->mDataOffset, 4, "RIFF"), 0);
}
