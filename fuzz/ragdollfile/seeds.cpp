// Writes the seed corpus of the ragdoll file fuzz target with the ragdoll writer: the nine zombie ragdolls.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "tools/ragdollwrite/ragdollwrite.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_ragdollfile_seeds");
    if (folder.empty()) return 2;
    int written = 0;
    for (int32_t kind = 0; kind < ragdollwrite::NUM_KINDS; ++kind) {
        const std::vector<uint8_t> bytes = physics::WriteRagdollFile(ragdollwrite::MakeZombieRagdoll(kind));
        std::ofstream out(folder + "/ragdoll_" + std::to_string(kind) + ".dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        written += out ? 1 : 0;
    }
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return written == ragdollwrite::NUM_KINDS ? 0 : 1;
}
