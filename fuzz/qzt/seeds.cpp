// Writes the seed corpus of the .qzt fuzz target with our texture writer: two-dimensional images with
// mip chains in each format family, cube maps, the residual-range format, and a few images the reader
// must refuse.
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tQztFile;

// Serialises the image once more beside the write, so a seed counts as saved only when the file
// was written and the writer gave at least one byte.
bool Save(const std::string& folder, const std::string& name, const tQztFile& file) {
    const renderdata::tBytes bytes = renderdata::QztBytes(file);
    return renderdata::WriteQztFile(folder + "/" + name, file) && !bytes.empty();
}

// Fills an image with opaque pixels that depend only on their index, so each run gives the same
// seeds. The low 24 bits are bits 8 to 31 of the product: index 0 gives 0xFF000000, index 1 gives
// 0xFF9E3779.
renderdata::tPixels Pattern(int32_t width, int32_t height) {
    renderdata::tPixels pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_qzt_seeds");
    if (folder.empty()) return 2;
    bool ok = true;
    const uint8_t formats[] = {renderdata::QZT_A8R8G8B8, renderdata::QZT_R8G8B8,        renderdata::QZT_A4R4G4B4,
                               renderdata::QZT_R5G6B5,   renderdata::QZT_A1R5G5B5,      renderdata::QZT_L8,
                               renderdata::QZT_DXT1,     renderdata::QZT_DXT3,          renderdata::QZT_DXT5,
                               renderdata::QZT_R16F,     renderdata::QZT_A16B16G16R16F, renderdata::QZT_R32F,
                               renderdata::QZT_A8,       renderdata::QZT_LUVW2};
    // Save stands before "&& ok" here and below, so one failed seed does not keep the later ones
    // from being written.
    for (uint8_t format : formats)
        ok = Save(folder, "format" + std::to_string(format) + ".qzt",
                  renderdata::MakeTexture(format, 16, 8, Pattern(16, 8), 0)) &&
             ok;
    tQztFile luvw = renderdata::MakeTexture(renderdata::QZT_LUVW, 8, 8, Pattern(8, 8), 0);
    // The seven constants run from 0 to 1.5 in steps of 0.25, all different.
    for (int32_t i = 0; i < 7; ++i) luvw.mRangeConstants[i] = 0.25f * i;
    ok = Save(folder, "luvw.qzt", luvw) && ok;
    renderdata::tPixels faces[6];
    for (auto& face : faces) face = Pattern(8, 8);
    ok = Save(folder, "cube.qzt", renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, 8, faces, 0)) && ok;
    ok = Save(folder, "cube_dxt5.qzt", renderdata::MakeCubeTexture(renderdata::QZT_DXT5, 8, faces, 2)) && ok;
    ok = Save(folder, "cube_half.qzt", renderdata::MakeCubeTexture(renderdata::QZT_A16B16G16R16F, 4, faces, 1)) && ok;
    tQztFile refused = renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, Pattern(4, 4));
    // A 4x4 image has at most three levels (4, 2, 1), so this count cannot fit it.
    refused.mSurfaceCount = 7;
    ok = Save(folder, "too_many_levels.qzt", refused) && ok;
    refused = renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, Pattern(4, 4));
    refused.mNoSurfaceTable = true;
    ok = Save(folder, "no_table.qzt", refused) && ok;
    // 1 means at least one seed failed; 2, above, that there was no folder.
    return ok ? 0 : 1;
}
