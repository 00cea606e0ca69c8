// Writes the audio bank fuzz target's seeds: the sample data's banks and stream archives.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/audiodata/audiodata.h"

// Builds the sample data in a staging tree inside the target folder, copies the entries of its
// data/audio directory flat beside that tree, then deletes the tree so that just the copied seeds
// stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_audiobank_seeds <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path staging = folder / "staging";
    if (!audiodata::WriteSample(staging.string())) return 1;
    std::error_code error;
    // Overwriting lets a second run refresh a folder that already holds seeds.
    for (const auto& entry : std::filesystem::directory_iterator(staging / "data" / "audio"))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::remove_all(staging, error);
    return 0;
}
