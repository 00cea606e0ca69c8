// Writes the seed corpus of the navigation mesh fuzz target with our mesh writer: the sample level's
// grid, a strip, masked and blocked cells, quoted numbers, and overlapping polyhedra.
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/navmeshwrite/navmeshwrite.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_navmesh_seeds");
    if (folder.empty()) return 2;
    using namespace navmeshwrite;
    int written = 0;
    const auto keep = [&](bool ok) { written += ok ? 1 : 0; };
    keep(WriteSampleMesh(folder));
    tMesh strip;
    AddGrid(strip, 0.0f, 0.0f, 0.0f, 1.0f, 20, 1);
    keep(WriteMesh(folder + "/strip.txt", strip));
    tMesh masked;
    AddGrid(masked, 0.0f, 0.0f, 0.0f, 2.0f, 3, 1, 5);
    AddPolygon(masked, {{6, 0, 0}, {8, 0, 0}, {8, 3, 2}, {6, 3, 2}}, 0x81);
    masked.mPolygons.back().mQuotedNumbers = true;
    keep(WriteMesh(folder + "/masked.txt", masked));
    tMesh stacked;
    for (int32_t i = 0; i < 70; ++i) AddPolygon(stacked, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
    keep(WriteMesh(folder + "/stacked.txt", stacked));
    return written == 4 ? 0 : 1;
}
