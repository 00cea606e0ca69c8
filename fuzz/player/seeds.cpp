// Writes the seed corpus of the player fuzz target with our own record writer: player snapshots of a
// fresh record and of filled ones, for each of the four player indices, behind reader byte 0.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/assets/gameactors/actorgoals.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_player_seeds");
    if (folder.empty()) return 2;
    std::vector<tAnimGoalRecord> records(3);
    records[1].mPosition = COORD3(3.0f, 1.0f, -2.0f);
    records[1].mHeading = 1.0f;
    records[1].mVelocity = COORD3(0.5f, 0.0f, 1.0f);
    records[1].mGoalWord = 300 | (4u << 10);
    records[1].mSecondGoalWord = 12;
    records[2] = records[1];
    records[2].mTarget = tAnimGoalTarget{2, tAnimGoalTarget::KIND_ACTOR, 1};
    records[2].mGoalWord = tAnimGoalRecord::NO_ANIM_STATE;
    int written = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].ComputePresence();
        uint8_t raw[tAnimGoalRecord::WIRE_SIZE];
        records[i].Write(raw);
        for (int32_t player = 0; player < 4; ++player) {
            std::vector<uint8_t> seed = {0, static_cast<uint8_t>(cOnlineAI::ANIM_GOAL_SENDER_PLAYER),
                                         static_cast<uint8_t>(player)};
            seed.insert(seed.end(), raw, raw + sizeof(raw));
            written += WriteFile(folder + "/snapshot" + std::to_string(i) + "_" + std::to_string(player), seed);
        }
    }
    std::printf("%d seeds written\n", written);
    return written == 12 ? 0 : 1;
}
