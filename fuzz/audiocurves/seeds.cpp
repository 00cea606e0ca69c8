// Writes the curve store fuzz target's seeds: the sample "curves.txt" of our audio data writer and a
// few blocks that fail the store's checks.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/audiodata/audiodata.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_audiocurves_seeds <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = Write(folder / "curves.txt", audiodata::CurveText());
    ok = Write(folder / "refused.txt",
               "{\nName Up\nPointCount 2\nPoint 0 0\nPoint 0 1\n}\n{\nName Out\nPointCount 1\nPoint 2 0.5\n}\n"
               "{\nPointCount 3\nPoint 0 0\n}\n{\nName Open\nPointCount 1\n") &&
         ok;
    return ok ? 0 : 1;
}
