// Writes the curve store fuzz target's seeds: the two sample curve files of our audio data writer (the
// second one curve over the store's capacity) and a few blocks that fail the store's checks.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/audiodata/audiodata.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_audiocurves_seeds");
    if (folder.empty()) return 2;
    bool ok = fuzzsupport::WriteTextSeed(folder / "curves.txt", audiodata::CurveText()) &&
              fuzzsupport::WriteTextSeed(folder / "fullcurves.txt", audiodata::FullCurveText());
    ok = fuzzsupport::WriteTextSeed(
             folder / "refused.txt",
             "{\nName Up\nPointCount 2\nPoint 0 0\nPoint 0 1\n}\n{\nName Out\nPointCount 1\nPoint 2 0.5\n}\n"
             "{\nPointCount 3\nPoint 0 0\n}\n{\nName Open\nPointCount 1\n") &&
         ok;
    return ok ? 0 : 1;
}
