// Writes the seed corpus of the .qzf fuzz target: the sample font, a font whose codes share low bytes,
// one without kerning and two the loader refuses, written by our font writer.
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

bool Save(const std::string& folder, const std::string& name, const std::vector<renderdata::tNamedImage>& entries) {
    renderdata::tBytes image;
    if (!renderdata::MakeTextureSetImage(entries, &image)) return false;
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_qzf_seeds");
    if (folder.empty()) return 2;
    const renderdata::tFontFile sample = renderdata::MakeSampleFont();
    bool ok = Save(folder, "sample.qzf", renderdata::FontEntries(sample));
    renderdata::tFontFile shared = sample;
    shared.mGlyphs = {{0x41, 0.0f, 0.0f, 0.1f, 0.1f, 6, 0, 0},
                      {0x141, 0.1f, 0.0f, 0.2f, 0.1f, 6, 1, -1},
                      {0x2041, 0.2f, 0.0f, 0.3f, 0.1f, 6, 0, 0},
                      {0x42, 0.3f, 0.0f, 0.4f, 0.1f, 6, 0, 0}};
    shared.mKerning = {{0x41, 0x42, -2}, {0x141, 0x41, 3}, {0x2041, 0x2041, 1}};
    ok = Save(folder, "shared_low_bytes.qzf", renderdata::FontEntries(shared)) && ok;
    renderdata::tFontFile plain = sample;
    plain.mKerning.clear();
    ok = Save(folder, "no_kerning.qzf", renderdata::FontEntries(plain)) && ok;
    std::vector<renderdata::tNamedImage> entries = renderdata::FontEntries(sample);
    entries[1].mBytes = {200, 0, 0, 0, 0, 0, 0, 0};  // more glyphs than the data holds
    ok = Save(folder, "short_glyph_data.qzf", entries) && ok;
    entries = renderdata::FontEntries(sample);
    entries.erase(entries.begin());  // no texture
    ok = Save(folder, "no_texture.qzf", entries) && ok;
    return ok ? 0 : 1;
}
