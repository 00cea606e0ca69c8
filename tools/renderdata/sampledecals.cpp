// The decal textures of the sample effects texture set: every world and screen texture the decal types
// name, once each. Stains and splats are soft white discs (their colour comes from the decal's colour
// constants); prints are narrow soles, so a trail of them reads as steps.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "source/common/render/decalmanager.h"
#include "tools/renderdata/renderdata.h"

namespace renderdata {

namespace {

constexpr int32_t SIDE = 32;

bool IsPrint(const std::string& name) { return name.find("print") != std::string::npos; }

// White with the alpha of a disc (a stain) or of a sole (a print) falling off to the rim.
tPixels DecalPixels(bool print) {
    tPixels pixels(static_cast<size_t>(SIDE * SIDE));
    for (int32_t y = 0; y < SIDE; ++y)
        for (int32_t x = 0; x < SIDE; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / SIDE * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / SIDE * 2.0f - 1.0f;
            if (print) u *= 2.5f;
            const float r = std::sqrt(u * u + v * v);
            const float a = r >= 1.0f ? 0.0f : (r <= 0.6f ? 1.0f : (1.0f - r) / 0.4f);
            pixels[static_cast<size_t>(y * SIDE + x)] = static_cast<uint32_t>(a * 255.0f + 0.5f) << 24 | 0xFFFFFFu;
        }
    return pixels;
}

}  // namespace

std::vector<tNamedImage> SampleDecalTextures() {
    std::set<std::string> names;
#define DECAL_TEXTURE_NAMES(name, family, group, lifetime, world, screen, effect) \
    names.insert(world);                                                          \
    names.insert(screen);
    DECAL_TYPE_TABLE(DECAL_TEXTURE_NAMES)
#undef DECAL_TEXTURE_NAMES
    names.erase("");
    std::vector<tNamedImage> images;
    for (const std::string& name : names)
        images.push_back({name, QztBytes(MakeTexture(QZT_A8R8G8B8, SIDE, SIDE, DecalPixels(IsPrint(name)), 0))});
    return images;
}

}  // namespace renderdata
