// Writes the sound-effect fuzz target's seeds: every sound-effect entry of the sample banks (both text
// forms), as our audio data writer makes them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "tools/audiodata/audiodata.h"

// Stages the sample banks inside the target folder, then copies out their sound-effect entries one
// file each. Returns 2 on wrong usage, 1 when staging fails or no entry was found.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_sfx_seeds <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path staging = folder / "staging";
    if (!audiodata::WriteSample(staging.string())) return 1;
    int32_t written = 0;
    for (const char* bank : {"fx_main.big", "SampleCrate.big"}) {
        std::ifstream in(staging / "data" / "audio" / bank, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cBigFile archive(image.data(), image.size(), false);
        for (int32_t i = 0; i < archive.GetNumFiles(); ++i) {
            const std::string name = archive.GetFileName(i);
            // The length test comes first: for "a.b", size() - 4 would wrap and compare would
            // throw.
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".sfx") != 0) continue;
            uint32_t size = 0;
            const void* data = archive.GetFileData(i, &size);
            if (data == nullptr) continue;
            // No path byte goes in front, since the target registers its whole input as the entry.
            std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(data), size);
            ++written;
        }
    }
    // With an error code, a failed removal doesn't throw.
    std::error_code error;
    std::filesystem::remove_all(staging, error);
    return written > 0 ? 0 : 1;
}
