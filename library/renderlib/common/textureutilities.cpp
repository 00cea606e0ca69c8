// Texel-level texture utilities: format sizes, the DXT1 encoder and the TGA writer.
#include "library/renderlib/common/textureutilities.h"

#include <cstdlib>

#include "library/systemlib/common/filesystem.h"

int32_t GetFormatBitsPerPixel(int32_t format) {
    switch (format) {
        case 0:
        case 18:
        case 20:
        case 25:
        case 26: return 32;
        case 1:
        case 24: return 24;
        case 2:
        case 3:
        case 4:
        case 17: return 16;
        case 5:
        case 7:
        case 9:
        case 10:
        case 33: return 8;
        case 8: return 4;
        case 16:
        case 19:
        case 21: return 64;
        case 22: return 128;
        default: return -1;
    }
}

namespace {

constexpr int32_t BLUE = 0, GREEN = 1, RED = 2;

// Division by 3 as the encoder has always done it: multiplication by 0x55555556, keeping the high word.
// Exact for every sum of two 8-bit channels.
uint32_t DivideByThree(uint32_t value) {
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * 0x55555556u) >> 32);
}

uint16_t Pack565(const int32_t colour[3]) {
    return static_cast<uint16_t>(((colour[RED] >> 3) << 11) | ((colour[GREEN] >> 2) << 5) | (colour[BLUE] >> 3));
}

// The packed colour widened back to 8 bits a channel by repeating its high bits.
void Expand565(uint16_t packed, int32_t colour[3]) {
    const int32_t red = (packed >> 11) & 0x1F, green = (packed >> 5) & 0x3F, blue = packed & 0x1F;
    colour[RED] = (red << 3) | (red >> 2);
    colour[GREEN] = (green << 2) | (green >> 4);
    colour[BLUE] = (blue << 3) | (blue >> 2);
}

}  // namespace

void EncodeDxt1Block(const uint8_t block[64], uint8_t out[8]) {
    // The bounding box of the colours, inset by a sixteenth of its size on each side so that a few
    // outlying texels do not stretch the end points.
    int32_t minimum[3] = {255, 255, 255}, maximum[3] = {0, 0, 0};
    for (int32_t texel = 0; texel < 16; ++texel) {
        for (int32_t channel = 0; channel < 3; ++channel) {
            const int32_t value = block[texel * 4 + channel];
            if (value < minimum[channel]) minimum[channel] = value;
            if (value > maximum[channel]) maximum[channel] = value;
        }
    }
    for (int32_t channel = 0; channel < 3; ++channel) {
        const int32_t inset = (maximum[channel] - minimum[channel]) >> 4;
        minimum[channel] = minimum[channel] + inset > 255 ? 255 : minimum[channel] + inset;
        maximum[channel] = maximum[channel] - inset < 0 ? 0 : maximum[channel] - inset;
    }
    const uint16_t colour0 = Pack565(maximum), colour1 = Pack565(minimum);

    int32_t palette[4][3];
    Expand565(colour0, palette[0]);
    Expand565(colour1, palette[1]);
    for (int32_t channel = 0; channel < 3; ++channel) {
        const uint32_t c0 = static_cast<uint32_t>(palette[0][channel]), c1 = static_cast<uint32_t>(palette[1][channel]);
        palette[2][channel] = static_cast<int32_t>(DivideByThree(2 * c0 + c1));
        palette[3][channel] = static_cast<int32_t>(DivideByThree(c0 + 2 * c1));
    }

    // Each texel takes the palette colour nearest by the sum of absolute channel differences; on a tie
    // the lower index. Texel 0 is in the lowest two bits.
    uint32_t indices = 0;
    for (int32_t texel = 0; texel < 16; ++texel) {
        int32_t best = 0, bestDistance = 0x7FFFFFFF;
        for (int32_t index = 0; index < 4; ++index) {
            int32_t distance = 0;
            for (int32_t channel = 0; channel < 3; ++channel)
                distance += std::abs(block[texel * 4 + channel] - palette[index][channel]);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = index;
            }
        }
        indices |= static_cast<uint32_t>(best) << (2 * texel);
    }

    out[0] = static_cast<uint8_t>(colour0);
    out[1] = static_cast<uint8_t>(colour0 >> 8);
    out[2] = static_cast<uint8_t>(colour1);
    out[3] = static_cast<uint8_t>(colour1 >> 8);
    for (int32_t i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void EncodeDxt1(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination) {
    if (width <= 0 || height <= 0) return;
    const int32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (int32_t blockRow = 0; blockRow < blocksHigh; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < blocksWide; ++blockColumn) {
            uint8_t block[64];
            for (int32_t row = 0; row < 4; ++row) {
                int32_t y = blockRow * 4 + row;
                if (y >= height) y = height - 1;
                for (int32_t column = 0; column < 4; ++column) {
                    int32_t x = blockColumn * 4 + column;
                    if (x >= width) x = width - 1;
                    const uint8_t* texel = source + (static_cast<int64_t>(y) * width + x) * 4;
                    for (int32_t byte = 0; byte < 4; ++byte) block[(row * 4 + column) * 4 + byte] = texel[byte];
                }
            }
            EncodeDxt1Block(block, destination);
            destination += 8;
        }
    }
}

namespace {

constexpr size_t TGA_HEADER_BYTES = 18;
constexpr int32_t TGA_MAX_EDGE = 65535;

}  // namespace

bool WriteTgaImage(std::vector<uint8_t>* out, const tTgaImageDescription& description) {
    const int32_t width = description.mWidth, height = description.mHeight;
    if (!out || !description.mPixels || width < 1 || height < 1 || width > TGA_MAX_EDGE || height > TGA_MAX_EDGE)
        return false;
    const bool alpha = description.mOrder != eTgaPixelOrder::Bgr;
    const int64_t pixelBytes = alpha ? 4 : 3;
    const int64_t rowBytes = pixelBytes * width;
    const int64_t pitch = description.mPitch == 0 ? rowBytes : description.mPitch;
    if (pitch < rowBytes || static_cast<int64_t>(TGA_HEADER_BYTES) + rowBytes * height > int64_t{UINT32_MAX})
        return false;
    out->assign(TGA_HEADER_BYTES, 0);
    uint8_t* header = out->data();
    header[2] = 2;  // uncompressed true colour; no identification field, no colour map, origin 0, 0
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = alpha ? 32 : 24;
    header[17] = alpha ? 0x28 : 0x20;  // rows from the top; eight alpha bits
    out->resize(TGA_HEADER_BYTES + static_cast<size_t>(rowBytes * height));
    uint8_t* written = out->data() + TGA_HEADER_BYTES;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = description.mPixels + pitch * y;
        for (int32_t x = 0; x < width; ++x, written += pixelBytes) {
            const uint8_t* pixel = row + pixelBytes * x;
            switch (description.mOrder) {
                case eTgaPixelOrder::Bgr:
                case eTgaPixelOrder::Bgra:
                    for (int64_t byte = 0; byte < pixelBytes; ++byte) written[byte] = pixel[byte];
                    break;
                case eTgaPixelOrder::Rgba:
                    written[0] = pixel[2];
                    written[1] = pixel[1];
                    written[2] = pixel[0];
                    written[3] = pixel[3];
                    break;
                case eTgaPixelOrder::Abgr:
                    written[0] = pixel[1];
                    written[1] = pixel[2];
                    written[2] = pixel[3];
                    written[3] = pixel[0];
                    break;
            }
        }
    }
    return true;
}

bool WriteTgaFile(const char* path, const tTgaImageDescription& description) {
    std::vector<uint8_t> image;
    if (!path || !WriteTgaImage(&image, description)) return false;
    return WriteWholeFile(path, image.data(), static_cast<uint32_t>(image.size()), "wb");
}
