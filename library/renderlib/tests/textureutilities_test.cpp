#include "library/renderlib/common/textureutilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"

namespace {

// A 4 x 4 block of grey texels (blue, green, red, alpha bytes), texel i of value grey[i].
std::vector<uint8_t> GreyBlock(const int32_t grey[16]) {
    std::vector<uint8_t> block(64);
    for (int32_t i = 0; i < 16; ++i) {
        block[i * 4 + 0] = block[i * 4 + 1] = block[i * 4 + 2] = static_cast<uint8_t>(grey[i]);
        block[i * 4 + 3] = 255;
    }
    return block;
}

struct tEncoded {
    uint16_t mColour0, mColour1;
    uint32_t mIndices;
};
tEncoded Encode(const std::vector<uint8_t>& block) {
    uint8_t out[8];
    EncodeDxt1Block(block.data(), out);
    return {static_cast<uint16_t>(out[0] | out[1] << 8), static_cast<uint16_t>(out[2] | out[3] << 8),
            static_cast<uint32_t>(out[4] | out[5] << 8 | out[6] << 16 | static_cast<uint32_t>(out[7]) << 24)};
}

TEST(TextureUtilities, BitsPerPixelByFormatCode) {
    const struct {
        int32_t mFormat, mBits;
    } cases[] = {{0, 32},  {18, 32}, {20, 32},  {25, 32}, {26, 32}, {1, 24},  {24, 24}, {2, 16},   {3, 16},
                 {4, 16},  {17, 16}, {5, 8},    {7, 8},   {9, 8},   {10, 8},  {33, 8},  {8, 4},    {16, 64},
                 {19, 64}, {21, 64}, {22, 128}, {6, -1},  {23, -1}, {31, -1}, {34, -1}, {255, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(GetFormatBitsPerPixel(c.mFormat), c.mBits) << "format " << c.mFormat;
}

TEST(Dxt1Encoder, OneColourGivesEqualEndPointsAndIndexZero) {
    std::vector<uint8_t> block(64);
    for (int32_t i = 0; i < 16; ++i) {
        block[i * 4 + 0] = 0x20;  // blue
        block[i * 4 + 1] = 0x80;  // green
        block[i * 4 + 2] = 0xF0;  // red
        block[i * 4 + 3] = 0xFF;
    }
    const tEncoded e = Encode(block);
    const uint16_t packed = (0xF0 >> 3) << 11 | (0x80 >> 2) << 5 | (0x20 >> 3);
    EXPECT_EQ(e.mColour0, packed);
    EXPECT_EQ(e.mColour1, packed);
    EXPECT_EQ(e.mIndices, 0u);
}

// Black and white: the box 0 .. 255 is inset by 255 >> 4 = 15 to 15 .. 240, packed (1, 3, 1) and
// (30, 60, 30); white texels take end point 0, black ones end point 1.
TEST(Dxt1Encoder, InsetEndPointsAndTexelZeroInTheLowestBits) {
    int32_t grey[16];
    for (int32_t i = 0; i < 16; ++i) grey[i] = i < 8 ? 255 : 0;
    const tEncoded e = Encode(GreyBlock(grey));
    EXPECT_EQ(e.mColour0, 30 << 11 | 60 << 5 | 30);
    EXPECT_EQ(e.mColour1, 1 << 11 | 3 << 5 | 1);
    EXPECT_EQ(e.mIndices, 0x55550000u);
}

// Rows of 0, 85, 170, 255: the palette is (247, 243, 247), (8, 12, 8), two thirds (167, 166, 167) and
// one third (87, 89, 87); by least absolute difference the texels take 1, 3, 2, 0.
TEST(Dxt1Encoder, TexelsTakeTheNearestPaletteColour) {
    int32_t grey[16];
    const int32_t row[4] = {0, 85, 170, 255};
    for (int32_t i = 0; i < 16; ++i) grey[i] = row[i & 3];
    EXPECT_EQ(Encode(GreyBlock(grey)).mIndices, 0x2D2D2D2Du);
}

TEST(Dxt1Encoder, ImageIsEncodedBlockRowByBlockRowAndEdgesRepeat) {
    // 8 x 4: the left block red, the right block blue.
    std::vector<uint8_t> image(8 * 4 * 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint8_t* texel = &image[(y * 8 + x) * 4];
            texel[x < 4 ? 2 : 0] = 255;
            texel[3] = 255;
        }
    uint8_t blocks[16];
    EncodeDxt1(image.data(), 8, 4, blocks);
    EXPECT_EQ(blocks[0] | blocks[1] << 8, 0xF800);
    EXPECT_EQ(blocks[8] | blocks[9] << 8, 0x001F);

    // 2 x 2 of four greys: the block repeats the last column and row.
    const uint8_t small[16] = {0, 0, 0, 255, 255, 255, 255, 255, 85, 85, 85, 255, 170, 170, 170, 255};
    uint8_t smallBlock[8];
    EncodeDxt1(small, 2, 2, smallBlock);
    const int32_t grey[16] = {0, 255, 255, 255, 85, 170, 170, 170, 85, 170, 170, 170, 85, 170, 170, 170};
    uint8_t expected[8];
    EncodeDxt1Block(GreyBlock(grey).data(), expected);
    EXPECT_EQ(std::memcmp(smallBlock, expected, 8), 0);
}

}  // namespace

namespace {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TgaWriter, HeaderAndPixelsForEachOrder) {
    // Two pixels of a 2 x 1 image, given in each order; the file holds blue, green, red (, alpha).
    const struct {
        eTgaPixelOrder mOrder;
        std::vector<uint8_t> mGiven;
        uint8_t mBits, mDescriptor;
        std::vector<uint8_t> mStored;
    } cases[] = {
        {eTgaPixelOrder::Bgr, {1, 2, 3, 4, 5, 6}, 24, 0x20, {1, 2, 3, 4, 5, 6}},
        {eTgaPixelOrder::Bgra, {1, 2, 3, 4, 5, 6, 7, 8}, 32, 0x28, {1, 2, 3, 4, 5, 6, 7, 8}},
        {eTgaPixelOrder::Rgba, {1, 2, 3, 4, 5, 6, 7, 8}, 32, 0x28, {3, 2, 1, 4, 7, 6, 5, 8}},
        {eTgaPixelOrder::Abgr, {1, 2, 3, 4, 5, 6, 7, 8}, 32, 0x28, {2, 3, 4, 1, 6, 7, 8, 5}},
    };
    for (const auto& c : cases) {
        tTgaImageDescription description;
        description.mWidth = 2;
        description.mHeight = 1;
        description.mOrder = c.mOrder;
        description.mPixels = c.mGiven.data();
        std::vector<uint8_t> image;
        ASSERT_TRUE(WriteTgaImage(&image, description));
        std::vector<uint8_t> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, c.mBits, c.mDescriptor};
        expected.insert(expected.end(), c.mStored.begin(), c.mStored.end());
        EXPECT_EQ(image, expected) << static_cast<int>(c.mOrder);
    }
}

TEST(TgaWriter, RowsComeFromTheTopAtTheirPitchAndSizesAreLittleEndian) {
    // 300 x 2 pixels, rows 1300 bytes apart: the padding is not written.
    std::vector<uint8_t> pixels(1300 * 2, 0xEE);
    for (int32_t x = 0; x < 300; ++x) {
        pixels[x * 4] = static_cast<uint8_t>(x);
        pixels[1300 + x * 4] = static_cast<uint8_t>(255 - x);
    }
    tTgaImageDescription description;
    description.mWidth = 300;
    description.mHeight = 2;
    description.mPitch = 1300;
    description.mPixels = pixels.data();
    std::vector<uint8_t> image;
    ASSERT_TRUE(WriteTgaImage(&image, description));
    ASSERT_EQ(image.size(), 18u + 300u * 2u * 4u);
    EXPECT_EQ(image[12] | image[13] << 8, 300);
    EXPECT_EQ(image[14] | image[15] << 8, 2);
    EXPECT_EQ(image[18 + 4 * 7], 7);
    EXPECT_EQ(image[18 + 1200 + 4 * 7], 255 - 7);
    EXPECT_EQ(image[18 + 1200 - 1], 0xEE);

    testsupport::cTempFolder folder;
    const std::string path = folder.File("frame.tga");
    ASSERT_TRUE(WriteTgaFile(path.c_str(), description));
    EXPECT_EQ(ReadFileBytes(path), image);
}

TEST(TgaWriter, RefusesWhatATgaCannotHoldAndWritesNothing) {
    const uint8_t pixel[4] = {};
    struct tCase {
        int32_t mWidth, mHeight, mPitch;
        const uint8_t* mPixels;
    };
    const tCase cases[] = {{0, 1, 0, pixel},  {1, 0, 0, pixel},   {65536, 1, 0, pixel}, {1, 65536, 0, pixel},
                           {-1, 1, 0, pixel}, {1, 1, 0, nullptr}, {2, 1, 7, pixel}};
    testsupport::cTempFolder folder;
    const std::string path = folder.File("refused.tga");
    for (const tCase& c : cases) {
        tTgaImageDescription description;
        description.mWidth = c.mWidth;
        description.mHeight = c.mHeight;
        description.mPitch = c.mPitch;
        description.mPixels = c.mPixels;
        std::vector<uint8_t> image = {9};
        EXPECT_FALSE(WriteTgaImage(&image, description)) << c.mWidth << " x " << c.mHeight;
        EXPECT_EQ(image, std::vector<uint8_t>{9});
        EXPECT_FALSE(WriteTgaFile(path.c_str(), description));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(WriteTgaImage(nullptr, tTgaImageDescription{}));
}
