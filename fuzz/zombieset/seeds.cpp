// Writes the seed corpus of the zombie set fuzz target: each sample set archive of our render data
// writer, behind the byte that names its set.
#include <cstring>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "source/common/assets/zombiebodytypes.h"
#include "tools/renderdata/renderdata.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_zombieset_seeds");
    if (folder.empty()) return 2;
    bool ok = true;
    for (const char* set : renderdata::SAMPLE_ZOMBIE_SETS) {
        uint8_t index = 0;
        for (int32_t n = 0; n < NUM_NAMED_BODY_TYPES; ++n)
            if (std::strcmp(ZOMBIE_BODY_TYPE_NAMES[n], set) == 0) index = static_cast<uint8_t>(n);
        renderdata::tBytes image;
        ok = renderdata::MakeSampleZombieSetImage(set, &image) &&
             fuzzsupport::WriteSeed(folder + "/" + set, index, image.data(), image.size()) && ok;
    }
    return ok ? 0 : 1;
}
