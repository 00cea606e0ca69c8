// Writes the seed corpus of the NPC party fuzz target with the manager's own writers: the save record
// and the co-op record of a party with members left behind and a doomed survivor.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/npcparty/npcpartyfixture.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_npcparty_seeds");
    if (folder.empty()) return 2;
    fuzzsupport::QuietStart();
    cNPCPartyManager& party = npcpartyfuzz::Manager();
    party.AddDoomedSurvivor("SampleSurvivor", 90000);
    int written = 0;
    for (int32_t reader = 0; reader < npcpartyfuzz::NUM_READERS; ++reader) {
        const std::vector<uint8_t> bytes = npcpartyfuzz::Written(party, reader);
        written += fuzzsupport::WriteSeed(folder + "/record" + std::to_string(reader), static_cast<uint8_t>(reader),
                                          bytes.data(), bytes.size());
    }
    std::printf("%d seeds written\n", written);
    return written == npcpartyfuzz::NUM_READERS ? 0 : 1;
}
