// Writes the seed corpus of the crowd replay target with the crowd's own replay writer: two frames of
// the same animations, and two across a change of animation.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/core/replay.h"
#include "source/common/render/spritecrowd.h"

namespace {

constexpr uint64_t CROWD_ID = 1u << 5;

// The crowd's 80 bytes of one frame, as its writer puts them into a record.
bool FrameBytes(cSpriteCrowd& crowd, std::vector<uint8_t>* bytes) {
    cReplayPacket packet;
    if (!packet.Create(1024) || !packet.BeginRecord(CROWD_ID)) return false;
    crowd.WriteReplay(packet, REPLAY_REASON_FRAME);
    packet.EndRecord();
    const uint8_t* at = packet.GetData() + REPLAY_HEADER_SIZE;
    bytes->insert(bytes->end(), at, at + cSpriteCrowd::REPLAY_BYTES);
    return true;
}

bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_crowdreplay_seeds");
    if (folder.empty()) return 1;
    cSpriteCrowd crowd(nullptr, tSpriteCrowdAssets());
    bool ok = true;
    const int32_t later[2] = {2, 3};
    for (int32_t seed = 0; seed < 2; ++seed) {
        std::vector<uint8_t> bytes;
        for (int32_t figure = 0; figure < cSpriteCrowd::NUM_FIGURES; ++figure)
            crowd.SetFigureState(figure, 2, 2, 0.1f * static_cast<float>(figure));
        ok = FrameBytes(crowd, &bytes) && ok;
        for (int32_t figure = 0; figure < cSpriteCrowd::NUM_FIGURES; ++figure)
            crowd.SetFigureState(figure, later[seed], 7, 0.2f + 0.1f * static_cast<float>(figure));
        ok = FrameBytes(crowd, &bytes) && ok;
        ok = WriteSeed(folder + "/frames_" + std::to_string(seed), bytes) && ok;
    }
    return ok ? 0 : 1;
}
