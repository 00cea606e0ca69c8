// The render sample data: the system textures the renderer loads at start-up, the target marker's
// picture, the texture set of the first drawn frame and the zones' common texture set, all drawn here
// from simple patterns.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/renderdata/renderdata.h"

namespace renderdata {

namespace {

tPixels Checker(int32_t size, int32_t square, uint32_t first, uint32_t second) {
    tPixels pixels(static_cast<size_t>(size) * size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) pixels[y * size + x] = ((x / square + y / square) & 1) ? second : first;
    return pixels;
}

// Red, green and blue growing across, down and along the diagonal.
tPixels Gradient(int32_t size) {
    tPixels pixels(static_cast<size_t>(size) * size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / (size - 1)),
                           g = static_cast<uint32_t>(y * 255 / (size - 1));
            const uint32_t b = static_cast<uint32_t>((x + y) * 255 / (2 * size - 2));
            pixels[y * size + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

// Red and white rings, transparent outside the outer ring.
tPixels Bullseye(int32_t size) {
    tPixels pixels(static_cast<size_t>(size) * size);
    const float centre = (static_cast<float>(size) - 1.0f) / 2.0f, ring = static_cast<float>(size) / 10.0f;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const float distance = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            const int32_t band = static_cast<int32_t>(distance / ring);
            uint32_t texel = (band & 1) ? 0xFFFFFFFFu : 0xFFD01010u;
            if (band >= 5) texel = 0x00000000u;
            pixels[y * size + x] = texel;
        }
    return pixels;
}

tNamedImage Named(const char* name, const tQztFile& image) { return {name, QztBytes(image)}; }

}  // namespace

bool MakeCommonTextureSet(tBytes* image) {
    const tQztFile floor = MakeTexture(QZT_DXT1, 64, 64, Checker(64, 16, 0xFF6E5A46u, 0xFF8C7860u), 0);
    tPixels wall = Gradient(64);
    for (size_t i = 0; i < wall.size(); ++i) wall[i] = (wall[i] & 0x00FFFFFFu) | ((i % 64 < 32 ? 0xFFu : 0x80u) << 24);
    const tQztFile wallImage = MakeTexture(QZT_DXT5, 64, 64, wall, 0);
    return MakeTextureSetImage({Named("zone_floor", floor), Named("zone_wall", wallImage)}, image);
}

// Under <root>/data/system/: "missing.qzt" (a magenta and black checker, DXT1), "trans0.qzt",
// "trans12.qzt", "trans25.qzt", "trans50.qzt" and "trans100.qzt" (white at that percentage of full
// opacity), "bullseye.qzt" (DXT5 rings) and "firstframe.tex", the texture set of the first drawn frame
// ("checker" and "gradient"). Every image has its full mip chain. "arial.qzf" is the sample font (one
// level), the system font of text drawing.
bool WriteSampleData(const std::string& root) {
    const std::string system = root + "/data/system/";
    if (!WriteQztFile(system + "missing.qzt",
                      MakeTexture(QZT_DXT1, 64, 64, Checker(64, 8, 0xFFFF00FFu, 0xFF000000u), 0)))
        return false;
    for (int32_t percent : {0, 12, 25, 50, 100}) {
        const uint32_t alpha = static_cast<uint32_t>((percent * 255 + 50) / 100);
        char name[32];
        std::snprintf(name, sizeof(name), "trans%d.qzt", percent);
        if (!WriteQztFile(system + name,
                          MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, (alpha << 24) | 0xFFFFFFu), 0)))
            return false;
    }
    if (!WriteQztFile(system + "bullseye.qzt", MakeTexture(QZT_DXT5, 64, 64, Bullseye(64), 0))) return false;
    const tQztFile checker = MakeTexture(QZT_A8R8G8B8, 64, 64, Checker(64, 8, 0xFFC0C0C0u, 0xFF404040u), 0);
    const tQztFile gradient = MakeTexture(QZT_DXT1, 64, 64, Gradient(64), 0);
    if (!WriteTextureSet(system + "firstframe.tex", {Named("checker", checker), Named("gradient", gradient)}))
        return false;
    return WriteFontFile(system + "arial.qzf", MakeSampleFont());
}

int Run(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr, "usage: renderdata sample <data root>\n");
        return 2;
    }
    if (!WriteSampleData(argv[2])) {
        std::fprintf(stderr, "renderdata: cannot write the render sample data under %s\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace renderdata
