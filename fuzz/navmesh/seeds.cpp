// Writes the seed corpus of the navigation mesh fuzz target, each seed behind its reader byte: with
// our mesh writer the sample level's grid, a strip, masked and blocked cells, quoted numbers and
// overlapping polyhedra (byte 0); the path finder tests' battle link files (odd bytes, the battle's
// node count times two plus one).
#include <fstream>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/navmeshwrite/navmeshwrite.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_navmesh_seeds");
    if (folder.empty()) return 2;
    using namespace navmeshwrite;
    int written = 0;
    const auto keep = [&](bool ok) { written += ok ? 1 : 0; };
    // A mesh seed is the reader byte and the mesh file's text.
    const auto mesh = [&](const std::string& name, const tMesh& m) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << '\0' << MeshText(m);
        return static_cast<bool>(out);
    };
    const auto links = [&](const std::string& name, int32_t items, const std::string& text) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << static_cast<char>(items * 2 + 1) << text;
        return static_cast<bool>(out);
    };
    keep(mesh(SAMPLE_FILE_NAME, MakeSampleMesh()));
    keep(links("links_three.txt", 3, "0 1\n1 1\n2 7\n-1 0\n99999999999999999999 1\n1 2 2"));
    keep(links("links_chain.txt", 8, "0 1 1 2 2 3 3 4 4 5 5 6 6 7\n"));
    tMesh strip;
    AddGrid(strip, 0.0f, 0.0f, 0.0f, 1.0f, 20, 1);
    keep(mesh("strip.txt", strip));
    tMesh masked;
    AddGrid(masked, 0.0f, 0.0f, 0.0f, 2.0f, 3, 1, 5);
    AddPolygon(masked, {{6, 0, 0}, {8, 0, 0}, {8, 3, 2}, {6, 3, 2}}, 0x81);
    masked.mPolygons.back().mQuotedNumbers = true;
    keep(mesh("masked.txt", masked));
    tMesh stacked;
    for (int32_t i = 0; i < 70; ++i) AddPolygon(stacked, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
    keep(mesh("stacked.txt", stacked));
    return written == 6 ? 0 : 1;
}
