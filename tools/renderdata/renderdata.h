// renderdata: writes the render formats our game reads, from native descriptions: here .qzt texture
// images (two-dimensional and cube maps with mip chains, every format family) and texture sets. Tests
// and fuzz seeds build their fixtures with it, and the command line writes the render sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/renderlib/common/qztimage.h"

namespace renderdata {

using tBytes = std::vector<uint8_t>;

// Texture format codes of the .qzt header that the writer has names for.
enum : uint8_t {
    QZT_A8R8G8B8 = 0,
    QZT_R8G8B8 = 1,
    QZT_A4R4G4B4 = 2,
    QZT_R5G6B5 = 3,
    QZT_A1R5G5B5 = 4,
    QZT_P8 = 5,
    QZT_L8 = 7,
    QZT_DXT1 = 8,
    QZT_DXT3 = 9,
    QZT_DXT5 = 10,
    QZT_A16B16G16R16 = 16,
    QZT_R16F = 17,
    QZT_G16R16F = 18,
    QZT_A16B16G16R16F = 19,
    QZT_R32F = 20,
    QZT_A32B32G32R32F = 22,
    QZT_Z16 = 23,
    QZT_Z24 = 24,
    QZT_Z24S8 = 25,
    QZT_LUVW = 31,
    QZT_LUVW2 = 32,
    QZT_A8 = 33,
};

// A .qzt image as stored. Surfaces are level by level, largest first; a cube map has its six faces of
// a level together, in face order 0 to 5. The fields after mSurfaces are there so tests can write
// images the reader must refuse; left alone they give a well-formed file.
struct tQztFile {
    uint8_t mFormat = QZT_A8R8G8B8;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
    bool mCube = false;
    uint32_t mKey = 0;
    float mRangeConstants[7] = {};  // written for format 31 only
    std::vector<tBytes> mSurfaces;

    int32_t mBitsPerTexel = -1;  // -1: the format's own (0 for block and unsized formats)
    int32_t mSurfaceCount = -1;  // -1: the number of surfaces
    uint8_t mSignature[3] = {0, 1, 1};
    uint8_t mExtraFlags = 0;       // header flag bits besides the cube bit (the reader ignores them)
    bool mNoSurfaceTable = false;  // the table offset says none
};

// The .qzt file of the image: header, surface table, then each surface's texels 16-byte aligned.
tBytes QztBytes(const tQztFile& image);
bool WriteQztFile(const std::string& path, const tQztFile& image);

// Formats whose texels are stored in 4 x 4 blocks, and the bytes of a block (0 for the others).
bool IsBlockFormat(uint8_t format);
int32_t BlockBytes(uint8_t format);
// Bits a texel takes in the header's bits-per-texel byte: the format's size, 0 for block formats
// and for the formats without one.
int32_t HeaderBitsPerTexel(uint8_t format);
// Levels of a full mip chain down to 1 x 1.
int32_t FullMipCount(int32_t width, int32_t height);
// The bytes of level `level` of a width x height texture: rows of blocks (at least one block each way)
// for block formats, else max(1, width >> level) x max(1, height >> level) texels. 0 when the format
// has no size.
uint32_t LevelBytes(uint8_t format, int32_t width, int32_t height, int32_t level);

// Colour images are given as 32-bit 0xAARRGGBB texels, row by row.
using tPixels = std::vector<uint32_t>;
// The texels of one level in the format's stored layout. Formats without a colour conversion (P8,
// depth) store the low bits of each texel.
tBytes EncodeLevel(uint8_t format, int32_t width, int32_t height, const tPixels& argb);
// The next mip level: each texel the rounded average of the up to 2 x 2 texels it covers.
tPixels HalveImage(int32_t width, int32_t height, const tPixels& argb, int32_t* newWidth, int32_t* newHeight);

// A two-dimensional texture from level 0's texels, with `levels` mip levels (0: the full chain).
tQztFile MakeTexture(uint8_t format, int32_t width, int32_t height, const tPixels& argb, int32_t levels = 1);
// A cube map from six faces of edge x edge texels (face order 0 to 5), with `levels` levels (0: full).
tQztFile MakeCubeTexture(uint8_t format, int32_t edge, const tPixels faces[6], int32_t levels = 1);
// Every texel the same colour.
tPixels SolidPixels(int32_t width, int32_t height, uint32_t argb);

// A texture set: an archive of .qzt images, entries in the given order.
struct tNamedImage {
    std::string mName;  // the entry name: the texture's name (an extension is allowed)
    tBytes mBytes;
};
bool MakeTextureSetImage(const std::vector<tNamedImage>& entries, tBytes* image);
bool WriteTextureSet(const std::string& path, const std::vector<tNamedImage>& entries);

// The render sample data under <root>/data/ (see the definition for the files).
bool WriteSampleData(const std::string& root);
// The sample "COMMON_TEXTURE.tex" texture set of a zone, as an archive image.
bool MakeCommonTextureSet(tBytes* image);

// The command line; 0 on success, 1 on a failure, 2 on a usage error.
int Run(int argc, char** argv);

}  // namespace renderdata
