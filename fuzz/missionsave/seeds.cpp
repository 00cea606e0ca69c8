// Writes the seed corpus of the mission save fuzz target with the manager's own writers: the save
// record and the sync block of the fixture's three missions, and the clock's record in its two forms.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/missionsave/missionfixture.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_missionsave_seeds");
    if (folder.empty()) return 2;
    fuzzsupport::QuietStart();
    missionfuzz::tWorld& world = missionfuzz::World();
    missionfuzz::Arrange(world);
    int written = 0;
    for (int32_t reader = 0; reader < missionfuzz::NUM_READERS; ++reader) {
        const std::vector<uint8_t> bytes = missionfuzz::Written(world, reader);
        written += fuzzsupport::WriteSeed(folder + "/record" + std::to_string(reader), static_cast<uint8_t>(reader),
                                          bytes.data(), bytes.size());
    }
    std::printf("%d seeds written\n", written);
    return written == missionfuzz::NUM_READERS ? 0 : 1;
}
