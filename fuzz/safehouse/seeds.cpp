// Writes the seed corpus of the safe house fuzz target with the manager's own writers: the save
// record, its co-op form and the first-met flags, with a few records changed.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/safehouse/safehousefixture.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_safehouse_seeds");
    if (folder.empty()) return 2;
    fuzzsupport::QuietStart();
    cSafeHouseManager& manager = safehousefuzz::Manager();
    manager.GetPersistentInfo(0)->mState = cNPCPersistentInfo::STATE_RESCUED;
    manager.GetPersistentInfo(0)->MarkMet();
    cNPCPersistentInfo::SetName(manager.GetPersistentInfo(1)->mDestinationName, "GoToPoint_Upstairs");
    int written = 0;
    for (int32_t reader = 0; reader < safehousefuzz::NUM_READERS; ++reader) {
        const std::vector<uint8_t> bytes = safehousefuzz::Written(manager, reader);
        written += fuzzsupport::WriteSeed(folder + "/record" + std::to_string(reader), static_cast<uint8_t>(reader),
                                          bytes.data(), bytes.size());
    }
    std::printf("%d seeds written\n", written);
    return written == safehousefuzz::NUM_READERS ? 0 : 1;
}
