// The render data writer: .qzt images written little-endian field by field, texture sets through the
// game's own archive writer, and the render sample data.
#include "tools/renderdata/renderdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "library/renderlib/common/qztimage.h"
#include "library/renderlib/common/textureutilities.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/filesystem.h"
#include "platform/graphics/graphics.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata_local.h"

namespace fs = std::filesystem;

namespace renderdata {

namespace {

// Overwrites two bytes that must already exist, low byte first. Bits above the sixteenth are
// dropped.
void PutU16(tBytes& bytes, size_t offset, uint32_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
void AppendU16(tBytes& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}
// Adding 15 and clearing the low four bits rounds up to a multiple of 16: 24 becomes 32, while 32
// stays 32.
size_t Align16(size_t value) { return (value + 15) & ~static_cast<size_t>(15); }

// IEEE half precision, rounded to nearest even; infinities and NaN pass through, tiny values flush
// through the subnormal range.
uint16_t FloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x7FFFFFu;
    // A NaN's payload is reduced to one set bit. Simply shifting the mantissa could leave it zero,
    // which would turn the NaN into an infinity.
    if (exponent == 0xFF) return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0));
    // Moves the exponent from a bias of 127 to one of 15. For 1.0f, 127 becomes 15 and the result
    // is 0x3C00.
    int32_t halfExponent = exponent - 127 + 15;
    if (halfExponent >= 0x1F) return static_cast<uint16_t>(sign | 0x7C00u);
    if (halfExponent <= 0) {
        // Such a value is below 2^-25, less than half the smallest subnormal, so it rounds to a
        // zero that keeps its sign.
        if (halfExponent < -10) return static_cast<uint16_t>(sign);
        // Subnormal halves have no implied leading one, so it is made explicit before the shift.
        // For 2^-15 halfExponent is 0, the shift is 14, and 0x800000 becomes 0x200.
        mantissa |= 0x800000u;
        const int32_t shift = 14 - halfExponent;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1), halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1))) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(halfExponent) << 10) | (mantissa >> 13);
    // These are the thirteen bits the shift dropped, and 0x1000 is exactly half a step. 65520 is
    // such a tie above the odd 0x7BFF, so it rounds up to 0x7C00, infinity.
    const uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1))) ++half;  // may carry into the exponent: still right
    return static_cast<uint16_t>(sign | half);
}

// Split fills this by position, so the order of the members must stay alpha, red, green, blue.
struct tChannels {
    uint32_t a, r, g, b;
};
tChannels Split(uint32_t argb) { return {argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}; }
float Unit(uint32_t channel) { return static_cast<float>(channel) / 255.0f; }

// The texel of (x, y), repeating the last column and row past the edge.
uint32_t TexelAt(const tPixels& argb, int32_t width, int32_t height, int32_t x, int32_t y) {
    // Only the upper edge is limited, so x and y must not be negative, and the image needs at
    // least one texel.
    if (x >= width) x = width - 1;
    if (y >= height) y = height - 1;
    return argb[static_cast<size_t>(y) * width + x];
}

// A block's alpha: the texels' alpha in order.
void BlockAlpha(const tPixels& argb, int32_t width, int32_t height, int32_t bx, int32_t by, uint8_t alpha[16]) {
    // The low two bits of i are the column and the next two the row, so texel 6 is column 2 of row
    // 1. In an image 6 wide, block 1 covers columns 4 to 7, and the last two repeat column 5.
    for (int32_t i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(TexelAt(argb, width, height, bx * 4 + (i & 3), by * 4 + (i >> 2)) >> 24);
}

// The eight-value alpha block: end points the largest and smallest alpha, each texel the nearest of
// the eight, three bits a texel from texel 0 in the lowest bits.
void EncodeAlphaBlock(const uint8_t alpha[16], uint8_t out[8]) {
    int32_t high = 0, low = 255;
    for (int32_t i = 0; i < 16; ++i) {
        if (alpha[i] > high) high = alpha[i];
        if (alpha[i] < low) low = alpha[i];
    }
    int32_t palette[8] = {high, low};
    // Entries 2 to 7 step from high towards low. With 240 and 30 they are 210, 180, 150, 120, 90
    // and 60.
    for (int32_t i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * high + i * low) / 7;
    uint64_t indices = 0;
    // With equal end points every index stays 0, which selects the first end point. That matters
    // because a decoder reads the higher indices by another rule when the first end point is not
    // the larger.
    if (high != low) {
        for (int32_t texel = 0; texel < 16; ++texel) {
            int32_t best = 0;
            for (int32_t index = 1; index < 8; ++index)
                if (std::abs(alpha[texel] - palette[index]) < std::abs(alpha[texel] - palette[best])) best = index;
            // Sixteen indices of three bits take 48 bits, which is why a 64-bit value gathers them
            // before the six bytes are written.
            indices |= static_cast<uint64_t>(best) << (3 * texel);
        }
    }
    out[0] = static_cast<uint8_t>(high);
    out[1] = static_cast<uint8_t>(low);
    for (int32_t i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

tBytes EncodeBlocks(uint8_t format, int32_t width, int32_t height, const tPixels& argb) {
    // The colour part is the DXT1 encoding of the whole image, block by block.
    tBytes texels(static_cast<size_t>(width) * height * 4);
    // Each texel is laid out as blue, green, red, alpha, whatever the host's byte order. The loop
    // runs over argb's size, so that must equal width times height, which EncodeLevel checks
    // first.
    for (size_t i = 0; i < argb.size(); ++i)
        for (int32_t byte = 0; byte < 4; ++byte) texels[i * 4 + byte] = static_cast<uint8_t>(argb[i] >> (8 * byte));
    // Partial blocks count as whole ones: a width of 5 takes two blocks. DXT1 needs 8 bytes for
    // each block, the other formats 16, with alpha in the first half and the colour block in the
    // second.
    const int32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    tBytes colour(static_cast<size_t>(blocksWide) * blocksHigh * 8);
    EncodeDxt1(texels.data(), width, height, colour.data());
    if (format == QZT_DXT1) return colour;

    tBytes blocks(static_cast<size_t>(blocksWide) * blocksHigh * 16);
    for (int32_t by = 0; by < blocksHigh; ++by) {
        for (int32_t bx = 0; bx < blocksWide; ++bx) {
            const size_t block = static_cast<size_t>(by) * blocksWide + bx;
            uint8_t* out = &blocks[block * 16];
            uint8_t alpha[16];
            BlockAlpha(argb, width, height, bx, by, alpha);
            // The low four bits of each alpha are cut off, not rounded: 0xAB and 0xCD pack into
            // 0xCA.
            if (format == QZT_DXT3) {
                // Four bits a texel, texel 0 in the low half of the first byte.
                for (int32_t i = 0; i < 8; ++i)
                    out[i] = static_cast<uint8_t>((alpha[2 * i] >> 4) | (alpha[2 * i + 1] & 0xF0));
            } else {
                EncodeAlphaBlock(alpha, out);
            }
            std::memcpy(out + 8, &colour[block * 8], 8);
        }
    }
    return blocks;
}

// One texel of a format that is not block-compressed, appended in its stored layout.
void AppendTexel(uint8_t format, uint32_t argb, int32_t bytesPerTexel, tBytes& out) {
    const tChannels c = Split(argb);
    // The packed integer formats keep each channel's top bits and drop the rest. The float formats
    // store the channel divided by 255, so full intensity is 1.0.
    switch (format) {
        case QZT_A8R8G8B8: AppendU32(out, argb); return;
        case QZT_R8G8B8:
            out.push_back(static_cast<uint8_t>(c.b));
            out.push_back(static_cast<uint8_t>(c.g));
            out.push_back(static_cast<uint8_t>(c.r));
            return;
        case QZT_A4R4G4B4:
            // The colour 0x80FF4020 becomes 0x8F42, stored low byte first.
            AppendU16(out, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
            return;
        case QZT_R5G6B5: AppendU16(out, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); return;
        case QZT_A1R5G5B5:
            AppendU16(out, ((c.a >> 7) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
            return;
        // The weights add up to 256 and 128 rounds the shift, so white stays 255 and pure red
        // gives 77.
        case QZT_L8: out.push_back(static_cast<uint8_t>((77 * c.r + 150 * c.g + 29 * c.b + 128) >> 8)); return;
        case QZT_A8: out.push_back(static_cast<uint8_t>(c.a)); return;
        case QZT_A16B16G16R16:
            // Multiplying by 257 repeats the byte in both halves, so 255 reaches the full 65535
            // and 0x80 becomes 0x8080.
            for (uint32_t channel : {c.r, c.g, c.b, c.a}) AppendU16(out, channel * 257);
            return;
        case QZT_R16F: AppendU16(out, FloatToHalf(Unit(c.r))); return;
        case QZT_G16R16F:
            AppendU16(out, FloatToHalf(Unit(c.r)));
            AppendU16(out, FloatToHalf(Unit(c.g)));
            return;
        case QZT_A16B16G16R16F:
            for (uint32_t channel : {c.r, c.g, c.b, c.a}) AppendU16(out, FloatToHalf(Unit(channel)));
            return;
        case QZT_R32F: AppendF32(out, Unit(c.r)); return;
        case QZT_A32B32G32R32F:
            for (uint32_t channel : {c.r, c.g, c.b, c.a}) AppendF32(out, Unit(channel));
            return;
        default:
            for (int32_t i = 0; i < bytesPerTexel; ++i) out.push_back(static_cast<uint8_t>(argb >> (8 * i)));
            return;
    }
}

}  // namespace

// Sizes below 1 are raised to 1, so an empty image is counted as a 1 by 1 one.
int32_t FullMipCount(int32_t width, int32_t height) {
    return static_cast<int32_t>(graphics::GetFullChainLevels(static_cast<uint32_t>(std::max(width, 1)),
                                                             static_cast<uint32_t>(std::max(height, 1))));
}

tBytes EncodeLevel(uint8_t format, int32_t width, int32_t height, const tPixels& argb) {
    // The encoders index texels without checking, so a bad size or a mismatched pixel count ends
    // here with an empty level. QztBytes later writes that as a surface with no data.
    if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * height) return {};
    if (IsQztBlockFormat(format)) return EncodeBlocks(format, width, height, argb);
    // A format whose size is unknown, or under one byte a texel, comes out as 0 and also gives an
    // empty level.
    const int32_t bytesPerTexel = std::max(0, GetFormatBitsPerPixel(format)) / 8;
    tBytes out;
    if (bytesPerTexel == 0) return out;
    out.reserve(argb.size() * bytesPerTexel);
    for (uint32_t texel : argb) AppendTexel(format, texel, bytesPerTexel, out);
    return out;
}

// Averages 2 by 2 texels. A side of 1 stays 1 and is read in single steps, and the last column or
// row of an odd side is not read: 5 wide becomes 2, from columns 0 to 3. The pixels must fill
// width times height, and the new size is stored last.
tPixels HalveImage(int32_t width, int32_t height, const tPixels& argb, int32_t* newWidth, int32_t* newHeight) {
    const int32_t w = std::max(1, width / 2), h = std::max(1, height / 2);
    const int32_t stepX = width > 1 ? 2 : 1, stepY = height > 1 ? 2 : 1;
    tPixels out(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t sums[4] = {};
            for (int32_t dy = 0; dy < stepY; ++dy)
                for (int32_t dx = 0; dx < stepX; ++dx) {
                    const uint32_t texel = argb[static_cast<size_t>(y * stepY + dy) * width + x * stepX + dx];
                    for (int32_t channel = 0; channel < 4; ++channel) sums[channel] += (texel >> (8 * channel)) & 0xFF;
                }
            const uint32_t count = static_cast<uint32_t>(stepX * stepY);
            uint32_t texel = 0;
            // Channels are averaged apart so none carries into its neighbour. Adding half the
            // count rounds to nearest: a sum of 10 over 4 texels gives 3.
            for (int32_t channel = 0; channel < 4; ++channel)
                texel |= ((sums[channel] + count / 2) / count) << (8 * channel);
            out[static_cast<size_t>(y) * w + x] = texel;
        }
    }
    *newWidth = w;
    *newHeight = h;
    return out;
}

// A negative side counts as 0 and gives an empty image.
tPixels SolidPixels(int32_t width, int32_t height, uint32_t argb) {
    return tPixels(static_cast<size_t>(std::max(0, width)) * std::max(0, height), argb);
}

namespace {
// The mip chain of one face, levels largest first.
std::vector<tBytes> MipChain(uint8_t format, int32_t width, int32_t height, const tPixels& argb, int32_t levels) {
    std::vector<tBytes> chain;
    tPixels level = argb;
    int32_t w = width, h = height;
    for (int32_t i = 0; i < levels; ++i) {
        // Each level is halved from the unencoded one before it, so compression loss does not
        // build up. Once 1 by 1 is reached, further levels repeat that size.
        if (i > 0) level = HalveImage(w, h, level, &w, &h);
        chain.push_back(EncodeLevel(format, w, h, level));
    }
    return chain;
}
}  // namespace

// Zero or fewer levels asks for the full chain. The sizes are stored in 16 bits, so larger ones do
// not fit the header.
tQztFile MakeTexture(uint8_t format, int32_t width, int32_t height, const tPixels& argb, int32_t levels) {
    tQztFile image;
    image.mFormat = format;
    image.mWidth = static_cast<uint16_t>(width);
    image.mHeight = static_cast<uint16_t>(height);
    image.mSurfaces = MipChain(format, width, height, argb, levels > 0 ? levels : FullMipCount(width, height));
    return image;
}

tQztFile MakeCubeTexture(uint8_t format, int32_t edge, const tPixels faces[6], int32_t levels) {
    tQztFile image;
    image.mFormat = format;
    image.mWidth = image.mHeight = static_cast<uint16_t>(edge);
    image.mCube = true;
    const int32_t count = levels > 0 ? levels : FullMipCount(edge, edge);
    std::vector<tBytes> chains[6];
    for (int32_t face = 0; face < 6; ++face) chains[face] = MipChain(format, edge, edge, faces[face], count);
    // The chains are built face by face but stored level by level, so a surface's index is level *
    // 6 + face: face 2 of level 1 is surface 8. The chains are emptied by the move.
    for (int32_t level = 0; level < count; ++level)
        for (int32_t face = 0; face < 6; ++face) image.mSurfaces.push_back(std::move(chains[face][level]));
    return image;
}

// The header is padded to 16 bytes, then come the surface table and the data. The table is
// reserved first and its entries filled in as each surface finds its place, with offsets counted
// from the start of the image.
tBytes QztBytes(const tQztFile& image) {
    const size_t headerSize = image.mFormat == QZT_LUVW ? QZT_RANGE_HEADER_BYTES : QZT_HEADER_BYTES;
    const size_t tableOffset = Align16(headerSize);
    const size_t surfaces = image.mSurfaces.size();
    tBytes bytes(tableOffset + surfaces * QZT_SURFACE_ENTRY_BYTES, 0);
    bytes[0] = image.mSignature[0];
    bytes[1] = image.mSignature[1];
    bytes[2] = image.mSignature[2];
    bytes[3] = static_cast<uint8_t>(image.mExtraFlags | (image.mCube ? QZT_FLAG_CUBE : 0));
    PutU16(bytes, 4, image.mWidth);
    PutU16(bytes, 6, image.mHeight);
    bytes[8] = image.mFormat;
    // A negative override means the value is derived, here from the number of surfaces. One of
    // zero or more is written instead, cut to a byte, without changing what follows.
    bytes[10] = static_cast<uint8_t>(image.mSurfaceCount >= 0 ? image.mSurfaceCount : static_cast<int32_t>(surfaces));
    bytes[11] = static_cast<uint8_t>(image.mBitsPerTexel >= 0 ? image.mBitsPerTexel
                                                              : std::max(0, GetFormatBitsPerPixel(image.mFormat)));
    PutU32(bytes, 12, image.mKey);
    // Only the header's pointer is withheld. The table and the surfaces are still written.
    PutU32(bytes, 16, image.mNoSurfaceTable ? QZT_NONE : static_cast<uint32_t>(tableOffset));
    PutU32(bytes, 20, QZT_NONE);
    if (image.mFormat == QZT_LUVW) {
        for (int32_t i = 0; i < QZT_RANGE_CONSTANTS; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &image.mRangeConstants[i], sizeof(bits));
            PutU32(bytes, 24 + 4 * i, bits);
        }
    }
    for (size_t i = 0; i < surfaces; ++i) {
        const tBytes& surface = image.mSurfaces[i];
        const size_t entry = tableOffset + i * QZT_SURFACE_ENTRY_BYTES;
        uint32_t offset = QZT_NONE;
        if (!surface.empty()) {
            // Padding goes before each surface with data: one of 8 bytes at 64 ends at 72, and the
            // next starts at 80. The bytes may move in memory as they grow, so entries are reached
            // by offset.
            bytes.resize(Align16(bytes.size()), 0);
            offset = static_cast<uint32_t>(bytes.size());
            bytes.insert(bytes.end(), surface.begin(), surface.end());
        }
        PutU32(bytes, entry, offset);
        PutU32(bytes, entry + 4, static_cast<uint32_t>(surface.size()));
        PutU32(bytes, entry + 8, QZT_NONE);
    }
    return bytes;
}

// A failure to create the folders is not reported here, since the write that follows gives the
// result. A bare file name has no parent, and nothing is created.
bool WriteBytes(const std::string& path, const tBytes& bytes) {
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);
    return WriteWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool WriteQztFile(const std::string& path, const tQztFile& image) { return WriteBytes(path, QztBytes(image)); }

// The archive writer takes no empty entries, while a set keeps the place of one (its texture is -1):
// an empty image is written as one placeholder byte and its entry's sizes set to 0 afterwards.
bool MakeTextureSetImage(const std::vector<tNamedImage>& images, tBytes* image) {
    std::vector<bigpack::tEntry> entries;
    for (const tNamedImage& named : images)
        entries.push_back({named.mName, named.mBytes.empty() ? tBytes(1, 0) : named.mBytes});
    if (!bigpack::MakeArchiveImage(entries, image)) return false;
    // Entry i is found by position alone, so the archive must keep the order of images. Only the
    // two sizes are cleared, and the placeholder byte stays in the data.
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i].mBytes.empty()) continue;
        const size_t entry = BIG_FILE_HEADER_SIZE + i * BIG_FILE_ENTRY_SIZE_VERSION_2;
        PutU32(*image, entry + 8, 0);   // stored size
        PutU32(*image, entry + 12, 0);  // uncompressed size
    }
    return true;
}

bool WriteModelFile(const std::string& path, const tModelFile& model) {
    tBytes image;
    return MakeModelImage(model, &image) && WriteBytes(path, image);
}

bool WriteTextureSet(const std::string& path, const std::vector<tNamedImage>& entries) {
    tBytes image;
    return MakeTextureSetImage(entries, &image) && WriteBytes(path, image);
}

}  // namespace renderdata
