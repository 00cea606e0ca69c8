// The SDL device through SDL's disk driver: a short tone played through the graph lands in the file
// the driver writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace {

using namespace audio;

TEST(SdlDevice, PlaysAToneIntoTheDiskDriversFile) {
    // The process id keeps test processes running at the same time from writing to one file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("gm_sdl_disk_" + std::to_string(getpid()) + ".raw");
    std::filesystem::remove(path);
    // Both variables must be set before the engine is created, since SDL reads them when it opens
    // its audio driver and device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    cEngine* engine = nullptr;
    std::string reason;
    ASSERT_EQ(CreateSdlEngine(&engine, &reason), AUDIO_OK) << reason;
    uint32_t count = 0;
    ASSERT_EQ(engine->GetDeviceCount(&count), AUDIO_OK);
    ASSERT_GE(count, 1u);
    tDeviceDetails details;
    ASSERT_EQ(engine->GetDeviceDetails(0, &details), AUDIO_OK);
    EXPECT_TRUE(details.mRole & DEVICE_ROLE_DEFAULT_GAME);
    cMasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 48000, 0, 0, nullptr, 0), AUDIO_OK);
    tWaveFormat format;
    format.mFormatTag = FORMAT_PCM;
    format.mChannels = 1;
    format.mSamplesPerSec = 48000;
    format.mBitsPerSample = 16;
    // One channel of 16 bits makes 2 bytes per frame.
    format.mBlockAlign = 2;
    std::vector<uint8_t> tone(2 * 9600);
    for (size_t i = 0; i < 9600; ++i) {
        // 9600 samples at 48000 Hz last 0.2 s. The amplitude 16384 is half of the 16-bit full
        // scale of 32768, which is where the expected peak of 0.5 comes from.
        const int16_t s = static_cast<int16_t>(std::lround(16384.0 * std::sin(2.0 * 3.14159265 * 1000.0 * i / 48000.0)));
        // The samples are stored low byte first.
        tone[i * 2] = static_cast<uint8_t>(s & 0xFF);
        tone[i * 2 + 1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF);
    }
    cSourceVoice* voice = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&voice, format, 0, 2.0f, nullptr, nullptr, 0, nullptr, 0), AUDIO_OK);
    tBuffer buffer;
    // The buffer only points at the tone's bytes; the vector lives until the end of the test, past
    // the engine's release.
    buffer.mAudioData = tone.data();
    buffer.mAudioBytes = static_cast<uint32_t>(tone.size());
    ASSERT_EQ(voice->SubmitSourceBuffer(buffer), AUDIO_OK);
    voice->Start();
    // The driver writes at the device's pace: wait (bounded) for twice the tone's 0.2 s to be in the file.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while (std::chrono::steady_clock::now() < limit &&
           std::filesystem::file_size(path, error) < 2 * 9600u * 2 * 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine->Release();
    // Clearing the variables keeps later tests in this process off the disk driver.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_GE(bytes.size(), 9600u * 2 * 4);
    float peak = 0.0f;
    size_t crossings = 0;
    float last = 0.0f;
    // A frame is two 4-byte floats, left then right. Only the left is measured, and a partial
    // frame at the end is skipped.
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        float left = 0.0f;
        std::memcpy(&left, bytes.data() + i, 4);
        peak = std::max(peak, std::fabs(left));
        // A sign change counts only with a step above 0.01, so jitter around silence is ignored.
        // The tone moves by about 0.5 * sin(7.5 degrees) = 0.065 per sample near zero, well above
        // that, and crosses twice in each of its 200 periods.
        if ((left > 0.0f) != (last > 0.0f) && std::fabs(left - last) > 0.01f) ++crossings;
        last = left;
    }
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    // 0.2 s of 1 kHz: about 400 crossings.
    EXPECT_NEAR(static_cast<double>(crossings), 400.0, 20.0);
}

}  // namespace
