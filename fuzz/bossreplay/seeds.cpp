// Writes the seed corpus of the boss replay fuzz target with the state info's own writer: two
// written frames as two streams, one frame over itself unchanged, and a frame beside a stream
// without boss data.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/bossreplay/bossreplayframe.h"
#include "source/common/core/config.h"

namespace {

bool WriteSeed(const std::filesystem::path& folder, const char* name, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen((folder / name).string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    gConfig.enable_boss_replay = 1;
    constexpr uint8_t DIVA = 18, VODEVIDA = 14;
    const std::vector<uint8_t> frame = bossreplayfuzz::WriteFrame(DIVA);
    std::vector<uint8_t> twoStreams = {DIVA, 0};
    twoStreams.insert(twoStreams.end(), frame.begin(), frame.end());
    twoStreams.insert(twoStreams.end(), frame.begin(), frame.end());
    std::vector<uint8_t> unchanged = {VODEVIDA, 1};
    unchanged.resize(2 + 16, 0);
    std::vector<uint8_t> oneSided = {DIVA, 0};
    oneSided.insert(oneSided.end(), frame.begin(), frame.end());
    oneSided.insert(oneSided.end(), frame.size(), 0);
    const bool ok = WriteSeed(folder, "two_frames", twoStreams) && WriteSeed(folder, "frame_unchanged", unchanged) &&
                    WriteSeed(folder, "one_sided", oneSided);
    return ok ? 0 : 1;
}
