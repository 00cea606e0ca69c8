// Writes the seed corpus of the texture-set fuzz target: set archives of our texture writer's images
// (one, several, a cube map, an empty set), each under the four load modes of the first byte.
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

renderdata::tBytes Image(uint8_t format, int32_t side, int32_t levels) {
    return renderdata::QztBytes(
        renderdata::MakeTexture(format, side, side, renderdata::SolidPixels(side, side, 0xFF306090u), levels));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_textureset_seeds");
    if (folder.empty()) return 2;
    renderdata::tPixels faces[6];
    for (auto& face : faces) face = renderdata::SolidPixels(4, 4, 0xFF102030u);
    const std::vector<std::vector<renderdata::tNamedImage>> sets = {
        {{"wall_diffuse.qzt", Image(renderdata::QZT_A8R8G8B8, 8, 0)}},
        {{"a.qzt", Image(renderdata::QZT_DXT1, 16, 0)},
         {"b.qzt", Image(renderdata::QZT_DXT5, 8, 2)},
         {"c.qzt", Image(renderdata::QZT_A8R8G8B8, 4, 1)}},
        {{"sky.qzt", renderdata::QztBytes(renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, 4, faces, 1))}},
    };
    bool ok = true;
    int32_t n = 0;
    for (const auto& entries : sets) {
        renderdata::tBytes image;
        ok = renderdata::MakeTextureSetImage(entries, &image) && ok;
        for (uint8_t mode = 0; mode < 4; ++mode)
            ok = fuzzsupport::WriteSeed(folder + "/set" + std::to_string(n) + "_" + std::to_string(mode), mode,
                                        image.data(), image.size()) &&
                 ok;
        ++n;
    }
    return ok ? 0 : 1;
}
