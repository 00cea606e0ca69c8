// Writes the seed corpus of the animation goal record's fuzz target with our own record writer: a
// fresh record and filled ones, as bare records and as whole units for a player and an NPC.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/assets/gameactors/actorgoals.h"

namespace {

// True only when every byte was accepted; a short write still closes the file before returning
// false.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return written;
}

std::vector<uint8_t> Bytes(const tAnimGoalRecord& record) {
    uint8_t raw[tAnimGoalRecord::WIRE_SIZE];
    record.Write(raw);
    return std::vector<uint8_t>(raw, raw + sizeof(raw));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_animgoalrecord_seeds");
    if (folder.empty()) return 2;
    // The first record keeps its default values and serves as the fresh one.
    std::vector<tAnimGoalRecord> records(3);
    records[1].mPosition = COORD3(3.0f, 1.0f, -2.0f);
    records[1].mHeading = 1.0f;
    // 300 fits below bit 10, so the two parts stay apart and the word is 300 + 4096 = 4396.
    records[1].mGoalWord = 300 | (4u << 10);
    records[1].mTarget = tAnimGoalTarget{5, tAnimGoalTarget::KIND_ACTOR, 1};
    records[2] = records[1];
    // Still of unit length, since 0.64 + 0.36 = 1, but tilted off the vertical.
    records[2].mUp = COORD3(0.0f, 0.8f, 0.6f);
    records[2].mHasRerodipath = 1;
    records[2].mRerodipath.mPartners[0].mActive = 1;
    records[2].mTarget = tAnimGoalTarget{77, tAnimGoalTarget::KIND_ZOMBIE, 1};
    int written = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        // Comes after the last field is set and before Bytes writes the record, so it works on the
        // final values.
        records[i].ComputePresence();
        const std::vector<uint8_t> bare = Bytes(records[i]);
        written += WriteFile(folder + "/record" + std::to_string(i), bare);
        for (int32_t kind : {cOnlineAI::ANIM_GOAL_SENDER_PLAYER, cOnlineAI::ANIM_GOAL_SENDER_NPC}) {
            // A unit is the bare record behind two bytes: the sender kind first, then one left at
            // zero.
            std::vector<uint8_t> unit(bare.size() + 2, 0);
            unit[0] = static_cast<uint8_t>(kind);
            std::copy(bare.begin(), bare.end(), unit.begin() + 2);
            written += WriteFile(folder + "/unit" + std::to_string(i) + "_" + std::to_string(kind), unit);
        }
    }
    std::printf("%d seeds written\n", written);
    // Three records, each written once bare and twice as a unit, make nine files. Adding a record
    // or a kind changes this number.
    return written == 9 ? 0 : 1;
}
