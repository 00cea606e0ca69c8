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
    float mRangeConstants[QZT_RANGE_CONSTANTS] = {};  // written for format 31 only
    std::vector<tBytes> mSurfaces;

    int32_t mBitsPerTexel = -1;  // -1: the format's own (0 for the formats without one)
    int32_t mSurfaceCount = -1;  // -1: the number of surfaces
    uint8_t mSignature[3] = {0, 1, 1};
    uint8_t mExtraFlags = 0;       // header flag bits besides the cube bit (the reader ignores them)
    bool mNoSurfaceTable = false;  // the table offset says none
};

// The .qzt file of the image: header, surface table, then each surface's texels 16-byte aligned.
tBytes QztBytes(const tQztFile& image);
bool WriteQztFile(const std::string& path, const tQztFile& image);

// Levels of a full mip chain down to 1 x 1.
int32_t FullMipCount(int32_t width, int32_t height);

// Colour images are given as 32-bit 0xAARRGGBB texels, row by row.
using tPixels = std::vector<uint32_t>;
// The texels of one level in the format's stored layout, each texel the format's bits per pixel.
// Formats without a colour conversion (P8, depth) store the low bits of each texel; formats without a
// texel size give no bytes.
tBytes EncodeLevel(uint8_t format, int32_t width, int32_t height, const tPixels& argb);
// The next mip level: each texel the rounded average of the up to 2 x 2 texels it covers.
tPixels HalveImage(int32_t width, int32_t height, const tPixels& argb, int32_t* newWidth, int32_t* newHeight);

// A two-dimensional texture from level 0's texels, with `levels` mip levels (0: the full chain).
tQztFile MakeTexture(uint8_t format, int32_t width, int32_t height, const tPixels& argb, int32_t levels = 1);
// A cube map from six faces of edge x edge texels (face order 0 to 5), with `levels` levels (0: full).
tQztFile MakeCubeTexture(uint8_t format, int32_t edge, const tPixels faces[6], int32_t levels = 1);
// Every texel the same colour.
tPixels SolidPixels(int32_t width, int32_t height, uint32_t argb);

// A texture set: an archive of .qzt images, entries in the given order. An entry without bytes is
// kept as an entry of size 0 (the set's texture there is none).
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

// ---- .qzf fonts ----
namespace renderdata {

// A font archive as stored: the "_TEXTURE_" image, the glyph records (28 bytes each, sorted by the
// low byte of the code) and the kerning pairs (12 bytes each, sorted by first then second code).
struct tFontGlyphRecord {
    uint32_t mCode = 0;
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
    int32_t mAdvance = 0;
    int16_t mXOffset = 0, mYOffset = 0;
};
struct tFontKerningRecord {
    uint32_t mFirst = 0, mSecond = 0;
    int32_t mAdjustment = 0;
};
struct tFontFile {
    tBytes mTexture;  // a .qzt image
    std::vector<tFontGlyphRecord> mGlyphs;
    std::vector<tFontKerningRecord> mKerning;
};

// The archive's entries in the order "_TEXTURE_", "_FONTHEADER_", "_FONTDATA_", "_KERNINGHEADER_",
// "_KERNINGDATA_" (the last only with kerning pairs). Each header is the count and a zero word.
std::vector<tNamedImage> FontEntries(const tFontFile& font);
bool MakeFontImage(const tFontFile& font, tBytes* image);
bool WriteFontFile(const std::string& path, const tFontFile& font);

// The sample font drawn for this game: codes 32 to 126 in 5 x 7 texel shapes, each in a box of 6 x 8
// texels of a 128 x 128 A8R8G8B8 texture (white, the shape in alpha), advance 6; one kerning pair
// ("A", "V") of -1.
constexpr int32_t SAMPLE_FONT_TEXTURE_SIZE = 128;
constexpr int32_t SAMPLE_FONT_CELL_WIDTH = 8;
constexpr int32_t SAMPLE_FONT_CELL_HEIGHT = 10;
constexpr int32_t SAMPLE_FONT_BOX_WIDTH = 6;
constexpr int32_t SAMPLE_FONT_BOX_HEIGHT = 8;
constexpr int32_t SAMPLE_FONT_ADVANCE = 6;
tFontFile MakeSampleFont();
// The texel rows of a code's shape (bit 4 the leftmost of 5 columns); null outside 32 to 126.
const uint8_t* GetSampleGlyphRows(uint32_t code);

}  // namespace renderdata
