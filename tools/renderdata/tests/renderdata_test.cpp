#include "tools/renderdata/renderdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using namespace renderdata;

uint32_t U32(const tBytes& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
uint32_t U16(const tBytes& bytes, size_t offset) { return bytes[offset] | bytes[offset + 1] << 8; }

tBytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return tBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The surface's bytes as a reader finds them through the table.
tBytes Surface(const tBytes& file, int32_t index) {
    const size_t entry = U32(file, 16) + 16 * static_cast<size_t>(index);
    const uint32_t offset = U32(file, entry), size = U32(file, entry + 4);
    if (offset == QZT_NONE) return {};
    return tBytes(file.begin() + offset, file.begin() + offset + size);
}

TEST(QztWriter, HeaderTableAndSurfacesAreWhereTheReaderLooks) {
    tQztFile image = MakeTexture(QZT_A8R8G8B8, 4, 2, SolidPixels(4, 2, 0x80112233u), 0);
    image.mKey = 0xCAFEF00Du;
    const tBytes file = QztBytes(image);
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file[1], 1);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 0);
    EXPECT_EQ(U16(file, 4), 4u);
    EXPECT_EQ(U16(file, 6), 2u);
    EXPECT_EQ(file[8], QZT_A8R8G8B8);
    EXPECT_EQ(file[10], 3);  // 4 x 2, 2 x 1, 1 x 1
    EXPECT_EQ(file[11], 32);
    EXPECT_EQ(U32(file, 12), 0xCAFEF00Du);
    EXPECT_EQ(U32(file, 20), QZT_NONE);
    const uint32_t table = U32(file, 16);
    EXPECT_GE(table, QZT_HEADER_BYTES);
    const uint32_t sizes[3] = {32, 8, 4};
    for (int32_t i = 0; i < 3; ++i) {
        const size_t entry = table + 16 * static_cast<size_t>(i);
        EXPECT_EQ(U32(file, entry + 4), sizes[i]);
        EXPECT_EQ(U32(file, entry + 8), QZT_NONE);
        EXPECT_LE(U32(file, entry) + sizes[i], file.size());
        const tBytes surface = Surface(file, i);
        for (size_t texel = 0; texel < surface.size(); texel += 4)
            EXPECT_EQ(U32(surface, texel), 0x80112233u);  // blue, green, red, alpha in memory
    }
}

TEST(QztWriter, RangeFormatCarriesItsSevenFloatsAndCubeFacesGoLevelByLevel) {
    tQztFile range = MakeTexture(QZT_LUVW, 8, 8, SolidPixels(8, 8, 0xFFFFFFFFu));
    for (int32_t i = 0; i < 7; ++i) range.mRangeConstants[i] = static_cast<float>(i) + 0.5f;
    const tBytes file = QztBytes(range);
    EXPECT_GE(U32(file, 16), QZT_RANGE_HEADER_BYTES);
    for (int32_t i = 0; i < 7; ++i) {
        float value;
        const uint32_t bits = U32(file, 24 + 4 * static_cast<size_t>(i));
        std::memcpy(&value, &bits, sizeof(value));
        EXPECT_EQ(value, static_cast<float>(i) + 0.5f);
    }
    EXPECT_EQ(Surface(file, 0).size(), 4u * 16u);

    tPixels faces[6];
    for (int32_t face = 0; face < 6; ++face) faces[face] = SolidPixels(4, 4, 0xFF000000u | static_cast<uint32_t>(face));
    const tBytes cube = QztBytes(MakeCubeTexture(QZT_A8R8G8B8, 4, faces, 2));
    EXPECT_EQ(cube[3], QZT_FLAG_CUBE);
    ASSERT_EQ(cube[10], 12);
    for (int32_t surface = 0; surface < 12; ++surface) {
        const tBytes texels = Surface(cube, surface);
        ASSERT_EQ(texels.size(), surface < 6 ? 64u : 16u);
        EXPECT_EQ(texels[0], surface % 6);
    }
}

TEST(QztWriter, BrokenFixturesKeepTheRestWellFormed) {
    tQztFile image = MakeTexture(QZT_DXT1, 8, 8, SolidPixels(8, 8, 0xFF00FF00u));
    image.mSignature[2] = 2;
    image.mSurfaceCount = 9;
    image.mBitsPerTexel = 7;
    image.mNoSurfaceTable = true;
    const tBytes file = QztBytes(image);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[10], 9);
    EXPECT_EQ(file[11], 7);
    EXPECT_EQ(U32(file, 16), QZT_NONE);
}

// Rows of blocks (at least one each way) for block formats, texels for the others.
TEST(QztWriter, LevelSizes) {
    const struct {
        uint8_t mFormat;
        int32_t mWidth, mHeight, mLevel;
        uint32_t mBytes;
    } cases[] = {
        {QZT_DXT1, 256, 128, 0, 32 * 512},
        {QZT_DXT1, 256, 128, 5, 16},
        {QZT_DXT1, 256, 128, 7, 8},
        {QZT_DXT1, 256, 128, 8, 8},
        {QZT_DXT5, 256, 128, 5, 32},
        {QZT_DXT3, 16, 16, 0, 256},
        {QZT_A8R8G8B8, 16, 8, 1, 128},
        {QZT_R8G8B8, 4, 4, 0, 48},
        {QZT_R5G6B5, 4, 4, 2, 2},
        {QZT_A8, 4, 4, 0, 16},
        {QZT_A32B32G32R32F, 2, 2, 0, 64},
        {QZT_A16B16G16R16F, 1, 1, 0, 8},
        {QZT_Z16, 4, 4, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelBytes(c.mFormat, c.mWidth, c.mHeight, c.mLevel), c.mBytes)
            << "format " << int(c.mFormat) << " level " << c.mLevel;
    EXPECT_EQ(FullMipCount(256, 128), 9);
    EXPECT_EQ(FullMipCount(1, 1), 1);
    const tQztFile image = MakeTexture(QZT_DXT1, 256, 128, SolidPixels(256, 128, 0xFFFFFFFFu), 0);
    ASSERT_EQ(image.mSurfaces.size(), 9u);
    for (int32_t level = 0; level < 9; ++level)
        EXPECT_EQ(image.mSurfaces[level].size(), LevelBytes(QZT_DXT1, 256, 128, level));
}

// One texel of 0x80FF4000 (alpha 0x80, red 0xFF, green 0x40, blue 0) in each stored layout.
TEST(QztWriter, TexelLayoutOfEveryFamily) {
    const struct {
        uint8_t mFormat;
        tBytes mBytes;
    } cases[] = {
        {QZT_A8R8G8B8, {0x00, 0x40, 0xFF, 0x80}},
        {QZT_R8G8B8, {0x00, 0x40, 0xFF}},
        {QZT_A4R4G4B4, {0x40, 0x8F}},  // 0x8F40
        {QZT_R5G6B5, {0x00, 0xFA}},    // 31 << 11 | 16 << 5
        {QZT_A1R5G5B5, {0x00, 0xFD}},  // 1 << 15 | 31 << 10 | 8 << 5
        {QZT_L8, {0x72}},              // (77 x 255 + 150 x 64 + 128) >> 8
        {QZT_A8, {0x80}},
        {QZT_P8, {0x00}},
        {QZT_A16B16G16R16, {0xFF, 0xFF, 0x40, 0x40, 0x00, 0x00, 0x80, 0x80}},
        {QZT_R16F, {0x00, 0x3C}},                 // 1.0
        {QZT_G16R16F, {0x00, 0x3C, 0x04, 0x34}},  // 1.0, 64 / 255 = 0.25098 -> 0x3404
        {QZT_R32F, {0x00, 0x00, 0x80, 0x3F}},
        {QZT_Z24S8, {0x00, 0x40, 0xFF, 0x80}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeLevel(c.mFormat, 1, 1, {0x80FF4000u}), c.mBytes) << "format " << int(c.mFormat);
    const tBytes wide = EncodeLevel(QZT_A16B16G16R16F, 1, 1, {0x80FF4000u});
    EXPECT_EQ(wide, (tBytes{0x00, 0x3C, 0x04, 0x34, 0x00, 0x00, 0x04, 0x38}));  // 128 / 255 -> 0x3804
}

TEST(QztWriter, BlockFormatsCarryAlphaBeforeTheColourBlock) {
    // Alpha 0xFF in the first two rows, 0x11 in the last two.
    tPixels pixels(16);
    for (int32_t i = 0; i < 16; ++i) pixels[i] = (i < 8 ? 0xFF000000u : 0x11000000u) | 0x00FF0000u;
    const tBytes dxt1 = EncodeLevel(QZT_DXT1, 4, 4, pixels);
    ASSERT_EQ(dxt1.size(), 8u);

    const tBytes dxt3 = EncodeLevel(QZT_DXT3, 4, 4, pixels);
    ASSERT_EQ(dxt3.size(), 16u);
    EXPECT_EQ(tBytes(dxt3.begin(), dxt3.begin() + 8), (tBytes{0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(tBytes(dxt3.begin() + 8, dxt3.end()), dxt1);

    const tBytes dxt5 = EncodeLevel(QZT_DXT5, 4, 4, pixels);
    ASSERT_EQ(dxt5.size(), 16u);
    EXPECT_EQ(dxt5[0], 0xFF);
    EXPECT_EQ(dxt5[1], 0x11);
    // Texels 0..7 index 0, texels 8..15 index 1: bits 24 .. 47 hold eight 3-bit ones.
    EXPECT_EQ(tBytes(dxt5.begin() + 2, dxt5.begin() + 8), (tBytes{0x00, 0x00, 0x00, 0x49, 0x92, 0x24}));
    EXPECT_EQ(tBytes(dxt5.begin() + 8, dxt5.end()), dxt1);
}

TEST(QztWriter, MipLevelsAverageTheTexelsTheyCover) {
    int32_t w = 0, h = 0;
    const tPixels half = HalveImage(2, 2, {0xFF000000u, 0xFF0000FFu, 0x00000000u, 0xFF0000FFu}, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(half, (tPixels{0xBF000080u}));  // alpha (3 x 255 + 2) / 4, blue (2 x 255 + 2) / 4
    const tPixels column = HalveImage(1, 4, {0x10u, 0x20u, 0x30u, 0x50u}, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(column, (tPixels{0x18u, 0x40u}));
}

TEST(TextureSetWriter, EntriesAreQztImagesInOrder) {
    const tBytes first = QztBytes(MakeTexture(QZT_A8R8G8B8, 2, 2, SolidPixels(2, 2, 0xFFFFFFFFu)));
    const tBytes second = QztBytes(MakeTexture(QZT_DXT1, 4, 4, SolidPixels(4, 4, 0xFF000000u)));
    tBytes image;
    ASSERT_TRUE(MakeTextureSetImage({{"first", first}, {"second.qzt", second}}, &image));
    cBigFile set(image.data(), image.size(), false);
    ASSERT_EQ(set.GetNumFiles(), 2);
    const tBytes* expected[2] = {&first, &second};
    const char* names[2] = {"first", "second.qzt"};
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(set.GetFileName(i), names[i]);
        const tBigFileInfo info = set.GetFileInfo(i);
        ASSERT_EQ(info.mUncompressedSize, expected[i]->size());
        EXPECT_EQ(tBytes(image.begin() + info.mDataOffset, image.begin() + info.mDataOffset + info.mUncompressedSize),
                  *expected[i]);
    }

    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteTextureSet(folder.File("sets/pair.tex"), {{"first", first}, {"second.qzt", second}}));
    EXPECT_EQ(ReadAll(folder.File("sets/pair.tex")), image);
}

TEST(RenderSampleData, WritesTheSystemTexturesAndSets) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    const struct {
        const char* mName;
        uint8_t mFormat;
    } files[] = {{"missing.qzt", QZT_DXT1},     {"trans0.qzt", QZT_A8R8G8B8},  {"trans12.qzt", QZT_A8R8G8B8},
                 {"trans25.qzt", QZT_A8R8G8B8}, {"trans50.qzt", QZT_A8R8G8B8}, {"trans100.qzt", QZT_A8R8G8B8},
                 {"bullseye.qzt", QZT_DXT5}};
    for (const auto& f : files) {
        const tBytes file = ReadAll(folder.File(std::string("data/system/") + f.mName));
        ASSERT_GE(file.size(), QZT_HEADER_BYTES) << f.mName;
        EXPECT_EQ(file[2], 1) << f.mName;
        EXPECT_EQ(file[8], f.mFormat) << f.mName;
    }
    EXPECT_EQ(Surface(ReadAll(folder.File("data/system/trans50.qzt")), 0)[3], 128);
    EXPECT_EQ(Surface(ReadAll(folder.File("data/system/trans100.qzt")), 0)[3], 255);

    tBytes common;
    ASSERT_TRUE(MakeCommonTextureSet(&common));
    for (const tBytes& bytes : {ReadAll(folder.File("data/system/firstframe.tex")), common}) {
        cBigFile set(bytes.data(), bytes.size(), false);
        ASSERT_EQ(set.GetNumFiles(), 2);
        for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(bytes[set.GetFileInfo(i).mDataOffset + 1], 1);
    }
}

}  // namespace
