// Writes the seed corpus of the zombie snapshot target with the synchroniser's own writer: the sender
// byte and a zombie data unit, with and without a target, for both users.
#include <cstdio>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/onlineai/zombiesync.h"
#include "source/common/ai/zombieinfo.h"

namespace {

bool WriteSeed(const std::string& path, int32_t sender, const uint8_t* unit, int32_t length) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const uint8_t head = static_cast<uint8_t>(sender);
    bool written = length > 0 && std::fwrite(&head, 1, 1, file) == 1 &&
                   std::fwrite(unit, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    std::fclose(file);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_zombiesnapshot_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    int32_t seed = 0;
    for (int32_t sender : {0, 1}) {
        for (int32_t kind : {0, 2, 3}) {
            tZombieDeadReckonSnapshot snapshot;
            snapshot.mAnimation = 0x1B13E121;
            snapshot.mHeading = 0.75f;
            snapshot.mPosition = COORD3(3.0f, 0.5f, -7.25f);
            snapshot.mPacked =
                static_cast<uint32_t>(kind == 0 ? 0 : 1) |
                (static_cast<uint32_t>(sender) << tZombieDeadReckonSnapshot::OWNER_SHIFT) |
                (static_cast<uint32_t>(kind) << tZombieDeadReckonSnapshot::TARGET_KIND_SHIFT) |
                (7u << tZombieDeadReckonSnapshot::TARGET_ID_SHIFT) |
                // User 0 claims with kind I, user 1 with none.
                (static_cast<uint32_t>(sender == 0 ? 2 : 0) << tZombieDeadReckonSnapshot::OWNERSHIP_KIND_SHIFT);
            uint8_t unit[MAX_ZOMBIE_DEAD_RECKON_UNIT];
            const int32_t length = WriteZombieDeadReckonUnit(seed, snapshot, unit, sizeof(unit));
            ok = WriteSeed(folder + "/seed" + std::to_string(seed) + ".bin", sender, unit, length) && ok;
            ++seed;
        }
    }
    return ok ? 0 : 1;
}
