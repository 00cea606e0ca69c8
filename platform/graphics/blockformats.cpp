// Decodes DXT1, DXT3 and DXT5 blocks into 8-bit RGBA texels.
#include "platform/graphics/blockformats.h"

#include <cstring>

#include "platform/graphics/graphics.h"

namespace graphics {

namespace {

// A 5:6:5 colour widened to 8 bits a channel by repeating its top bits.
void Expand565(uint32_t colour, uint8_t out[4]) {
    const uint32_t red = (colour >> 11) & 31u, green = (colour >> 5) & 63u, blue = colour & 31u;
    out[0] = static_cast<uint8_t>((red << 3) | (red >> 2));
    out[1] = static_cast<uint8_t>((green << 2) | (green >> 4));
    out[2] = static_cast<uint8_t>((blue << 3) | (blue >> 2));
    out[3] = 255;
}

// The 16 texels of a colour block (texel i at row i / 4, column i % 4).
void DecodeColours(const uint8_t* block, bool threeColourMode, uint8_t texels[16][4]) {
    const uint32_t first = block[0] | (block[1] << 8u);
    const uint32_t second = block[2] | (block[3] << 8u);
    uint8_t palette[4][4];
    Expand565(first, palette[0]);
    Expand565(second, palette[1]);
    const bool fourColours = !threeColourMode || first > second;
    for (int channel = 0; channel < 3; ++channel) {
        const uint32_t a = palette[0][channel], b = palette[1][channel];
        palette[2][channel] = static_cast<uint8_t>(fourColours ? (2 * a + b) / 3 : (a + b) / 2);
        palette[3][channel] = static_cast<uint8_t>(fourColours ? (a + 2 * b) / 3 : 0);
    }
    palette[2][3] = 255;
    palette[3][3] = fourColours ? 255 : 0;
    const uint32_t indices = block[4] | (block[5] << 8u) | (block[6] << 16u) | (static_cast<uint32_t>(block[7]) << 24u);
    for (int texel = 0; texel < 16; ++texel) std::memcpy(texels[texel], palette[(indices >> (2 * texel)) & 3u], 4);
}

// DXT3: sixteen explicit 4-bit alphas, the first texel in the lowest bits.
void DecodeExplicitAlpha(const uint8_t* block, uint8_t texels[16][4]) {
    for (int texel = 0; texel < 16; ++texel) {
        const uint32_t alpha = (block[texel / 2] >> ((texel % 2) * 4)) & 15u;
        texels[texel][3] = static_cast<uint8_t>(alpha * 17);
    }
}

// DXT5: two end points and sixteen 3-bit indices. With the first above the second, six values lie
// between them; otherwise four, then 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t texels[16][4]) {
    const uint32_t first = block[0], second = block[1];
    uint8_t palette[8] = {static_cast<uint8_t>(first), static_cast<uint8_t>(second)};
    if (first > second) {
        for (uint32_t i = 1; i < 7; ++i) palette[i + 1] = static_cast<uint8_t>(((7 - i) * first + i * second) / 7);
    } else {
        for (uint32_t i = 1; i < 5; ++i) palette[i + 1] = static_cast<uint8_t>(((5 - i) * first + i * second) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
    uint64_t indices = 0;
    for (int byte = 0; byte < 6; ++byte) indices |= static_cast<uint64_t>(block[2 + byte]) << (8 * byte);
    for (int texel = 0; texel < 16; ++texel) texels[texel][3] = palette[(indices >> (3 * texel)) & 7u];
}

}  // namespace

bool DecodeBlockTexels(int32_t format, uint32_t width, uint32_t height, const uint8_t* blocks, size_t size,
                       uint8_t* rgba) {
    const size_t texelBytes = static_cast<size_t>(width) * height * 4;
    const bool known = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    const size_t across = (static_cast<size_t>(width) + 3) / 4, down = (static_cast<size_t>(height) + 3) / 4;
    if (!known || !blocks || size < across * down * blockBytes) {
        if (rgba) std::memset(rgba, 0, texelBytes);
        return false;
    }
    for (size_t row = 0; row < down; ++row) {
        for (size_t column = 0; column < across; ++column) {
            const uint8_t* block = blocks + (row * across + column) * blockBytes;
            uint8_t texels[16][4];
            if (format == D3DFMT_DXT1) {
                DecodeColours(block, true, texels);
            } else {
                DecodeColours(block + 8, false, texels);
                if (format == D3DFMT_DXT3)
                    DecodeExplicitAlpha(block, texels);
                else
                    DecodeInterpolatedAlpha(block, texels);
            }
            // A level narrower or shorter than a block keeps only the texels it has.
            for (size_t y = 0; y < 4 && row * 4 + y < height; ++y)
                for (size_t x = 0; x < 4 && column * 4 + x < width; ++x)
                    std::memcpy(rgba + ((row * 4 + y) * width + column * 4 + x) * 4, texels[y * 4 + x], 4);
        }
    }
    return true;
}

}  // namespace graphics
