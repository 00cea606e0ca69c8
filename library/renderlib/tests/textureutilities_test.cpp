/*
 * Checks how texels are encoded, measured, copied, replaced, cleared and written to TGA, from
 * single DXT1 blocks up to whole textures on a device. Encoder and TGA tests call plain functions
 * on byte arrays and compare with values worked out by hand. Null-device tests create textures
 * from images built in memory, run an operation of the render object and compare the bytes the
 * device holds; where an operation must refuse, the bytes are compared before and after. Clears to
 * a colour are queued and take effect with a frame. The GL tests repeat converting copies and
 * clears and read the texels back once uploads or the frame have finished.
 */
#include "library/renderlib/common/textureutilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/qztimage.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/blockformats.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"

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

// An encoded block taken apart: two 5:6:5 end points and sixteen two-bit palette indices, with
// texel 0 in the lowest bits.
struct tEncoded {
    uint16_t mColour0, mColour1;
    uint32_t mIndices;
};
tEncoded Encode(const std::vector<uint8_t>& block) {
    uint8_t out[8];
    EncodeDxt1Block(block.data(), out);
    // The bytes are joined low byte first, whatever the byte order of the host. The last one is
    // widened before its shift, because a byte of 128 or more moved up by 24 would overflow an
    // int.
    return {static_cast<uint16_t>(out[0] | out[1] << 8), static_cast<uint16_t>(out[2] | out[3] << 8),
            static_cast<uint32_t>(out[4] | out[5] << 8 | out[6] << 16 | static_cast<uint32_t>(out[7]) << 24)};
}

TEST(TextureUtilities, BitsPerPixelByFormatCode) {
    // Here -1 means that a code has no fixed texel size, including values outside the range of
    // codes such as 255 and -1. Code 8 is DXT1, where 8 bytes for 16 texels make 4 bits each.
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
    // 0xF0 >> 3 = 30, 0x80 >> 2 = 32 and 0x20 >> 3 = 4, packed red first. The box of a single
    // colour has no extent, so its inset is 0 and both end points stay on the colour.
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
    // Texels 0 to 7 are white and take index 0, which leaves the low sixteen bits clear. The eight
    // black ones take index 1, the bit pair 01 repeated, 0x5555 in the upper half.
    EXPECT_EQ(e.mIndices, 0x55550000u);
}

// Rows of 0, 85, 170, 255: the palette is (247, 243, 247), (8, 12, 8), two thirds (167, 166, 167) and
// one third (87, 89, 87); by least absolute difference the texels take 1, 3, 2, 0.
TEST(Dxt1Encoder, TexelsTakeTheNearestPaletteColour) {
    int32_t grey[16];
    const int32_t row[4] = {0, 85, 170, 255};
    for (int32_t i = 0; i < 16; ++i) grey[i] = row[i & 3];
    // One row of indices 1, 3, 2, 0 packs to 1 + (3 << 2) + (2 << 4) + 0 = 45 = 0x2D, and the four
    // equal rows give that byte four times.
    EXPECT_EQ(Encode(GreyBlock(grey)).mIndices, 0x2D2D2D2Du);
}

TEST(Dxt1Encoder, ImageIsEncodedBlockRowByBlockRowAndEdgesRepeat) {
    // 8 x 4: the left block red, the right block blue.
    std::vector<uint8_t> image(8 * 4 * 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint8_t* texel = &image[(y * 8 + x) * 4];
            // Byte 2 of a texel is red and byte 0 blue, so the left four columns become red and
            // the right four blue.
            texel[x < 4 ? 2 : 0] = 255;
            texel[3] = 255;
        }
    uint8_t blocks[16];
    EncodeDxt1(image.data(), 8, 4, blocks);
    EXPECT_EQ(blocks[0] | blocks[1] << 8, 0xF800);
    // The second block begins at byte 8, directly after the first. Each block has one colour and
    // so no inset: full blue packs to 31 = 0x001F, full red to 31 << 11 = 0xF800.
    EXPECT_EQ(blocks[8] | blocks[9] << 8, 0x001F);

    // 2 x 2 of four greys: the block repeats the last column and row.
    const uint8_t small[16] = {0, 0, 0, 255, 255, 255, 255, 255, 85, 85, 85, 255, 170, 170, 170, 255};
    uint8_t smallBlock[8];
    EncodeDxt1(small, 2, 2, smallBlock);
    // Texel (x, y) comes from (min(x, 1), min(y, 1)) of the small image: (3, 0) repeats the 255 of
    // column 1, and (2, 3) the 170 of the last corner.
    const int32_t grey[16] = {0, 255, 255, 255, 85, 170, 170, 170, 85, 170, 170, 170, 85, 170, 170, 170};
    uint8_t expected[8];
    EncodeDxt1Block(GreyBlock(grey).data(), expected);
    EXPECT_EQ(std::memcmp(smallBlock, expected, 8), 0);
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected image.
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
        // In the descriptor byte 0x20 says that rows run from the top, and the low four bits count
        // the alpha bits: 0 for 24-bit pixels, 8 for 32-bit ones, hence 0x28.
        uint8_t mBits, mDescriptor;
        // An Abgr pixel 1, 2, 3, 4 has alpha 1, blue 2, green 3 and red 4, so it is stored as 2,
        // 3, 4, 1. For Rgba just the first and third byte change places.
        std::vector<uint8_t> mStored;
    } cases[] = {
        {eTgaPixelOrder::Bgr, {1, 2, 3, 4, 5, 6}, 24, 0x20, {1, 2, 3, 4, 5, 6}},
        {eTgaPixelOrder::Bgra, {1, 2, 3, 4, 5, 6, 7, 8}, 32, 0x28, {1, 2, 3, 4, 5, 6, 7, 8}},
        {eTgaPixelOrder::Rgba, {1, 2, 3, 4, 5, 6, 7, 8}, 32, 0x28, {3, 2, 1, 4, 7, 6, 5, 8}},
        {eTgaPixelOrder::Abgr, {1, 2, 3, 4, 5, 6, 7, 8}, 32, 0x28, {2, 3, 4, 1, 6, 7, 8, 5}},
    };
    for (const auto& c : cases) {
        // The pitch keeps its default here, and the rows are then taken to follow each other
        // without padding.
        tTgaImageDescription description;
        description.mWidth = 2;
        description.mHeight = 1;
        description.mOrder = c.mOrder;
        description.mPixels = c.mGiven.data();
        std::vector<uint8_t> image;
        ASSERT_TRUE(WriteTgaImage(&image, description));
        // The 18 header bytes: type 2 is uncompressed true colour, the width stands at bytes 12
        // and 13, the height at 14 and 15, then the bits per pixel and the descriptor. There is no
        // identification text or colour map between header and pixels.
        std::vector<uint8_t> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, c.mBits, c.mDescriptor};
        expected.insert(expected.end(), c.mStored.begin(), c.mStored.end());
        EXPECT_EQ(image, expected) << static_cast<int>(c.mOrder);
    }
}

TEST(TgaWriter, RowsComeFromTheTopAtTheirPitchAndSizesAreLittleEndian) {
    // 300 x 2 pixels, rows 1300 bytes apart: the padding is not written.
    std::vector<uint8_t> pixels(1300 * 2, 0xEE);
    // Only the first byte of a pixel is set; the others keep 0xEE. The cast wraps at 256, which
    // does no harm as pixel 7 is the one compared.
    for (int32_t x = 0; x < 300; ++x) {
        pixels[x * 4] = static_cast<uint8_t>(x);
        pixels[1300 + x * 4] = static_cast<uint8_t>(255 - x);
    }
    tTgaImageDescription description;
    description.mWidth = 300;
    description.mHeight = 2;
    // 300 pixels of 4 bytes fill 1200 bytes, so 100 bytes of padding follow each row. The pixel
    // order is left at its default, which the checks below show to be four bytes with the first
    // one unmoved.
    description.mPitch = 1300;
    description.mPixels = pixels.data();
    std::vector<uint8_t> image;
    ASSERT_TRUE(WriteTgaImage(&image, description));
    ASSERT_EQ(image.size(), 18u + 300u * 2u * 4u);
    // 300 is 0x012C, stored as 0x2C and then 0x01. A width above 255 is needed to see both bytes
    // in use.
    EXPECT_EQ(image[12] | image[13] << 8, 300);
    EXPECT_EQ(image[14] | image[15] << 8, 2);
    EXPECT_EQ(image[18 + 4 * 7], 7);
    // The second row starts 1200 bytes after the first in the file, not 1300, so the padding has
    // been dropped.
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
    // Sizes have to be 1 to 65535, as the header keeps 16 bits for each. The last case has a pitch
    // of 7 where two pixels need 8 bytes. The checks must precede any read of pixels, because the
    // array holds a single pixel.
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
        // The 9 put in beforehand shows that a refusal leaves the output vector as it was, neither
        // cleared nor partly filled.
        std::vector<uint8_t> image = {9};
        EXPECT_FALSE(WriteTgaImage(&image, description)) << c.mWidth << " x " << c.mHeight;
        EXPECT_EQ(image, std::vector<uint8_t>{9});
        EXPECT_FALSE(WriteTgaFile(path.c_str(), description));
        // A refused image must not leave an empty file behind, so the checks come before the file
        // is created.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(WriteTgaImage(nullptr, tTgaImageDescription{}));
}

// ---- The render object's texture utilities on the null device (tight CPU copies of every level) ----

namespace {

using renderdata::tBytes;
using testsupport::cAssertRecorder;

// A texel pattern that differs in every texel and level: blocks cannot all encode alike.
renderdata::tPixels Pattern(int32_t width, int32_t height, uint32_t seed) {
    renderdata::tPixels pixels(static_cast<size_t>(width) * height);
    // The product wraps in 32 bits. As the multiplier is odd, different indices below 2^24 give
    // different low 24 bits, so no two texels of the small images here are alike. Alpha is always
    // 255.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | ((seed + static_cast<uint32_t>(i) * 2654435761u) & 0xFFFFFFu);
    return pixels;
}

// A level count of 0 asks for the whole chain down to 1 x 1: a 16 x 8 image then has 5 levels, 16
// x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
tBytes Image(uint8_t format, int32_t width, int32_t height, const renderdata::tPixels& pixels, int32_t levels = 1) {
    return renderdata::QztBytes(renderdata::MakeTexture(format, width, height, pixels, levels));
}

tBytes Solid(uint8_t format, int32_t width, int32_t height, uint32_t argb, int32_t levels = 1) {
    return Image(format, width, height, renderdata::SolidPixels(width, height, argb), levels);
}

// One DXT1 level of raw blocks, as a 4 x 4 texture.
tBytes Dxt1Block(const uint8_t block[8]) {
    // The block goes in as it is, without passing the encoder, so a test can choose the order of
    // the end points and every index itself.
    renderdata::tQztFile file;
    file.mFormat = renderdata::QZT_DXT1;
    file.mWidth = 4;
    file.mHeight = 4;
    file.mSurfaces = {tBytes(block, block + 8)};
    return renderdata::QztBytes(file);
}

// Reads a tight 32-bit level, stored as blue, green, red, alpha, into an A8R8G8B8 word. Texel (3,
// 3) of a level 4 wide is at byte (3 * 4 + 3) * 4 = 60. Rows with padding would give wrong texels.
uint32_t TexelAt(const tBytes& level, int32_t width, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return level[at] | level[at + 1] << 8 | level[at + 2] << 16 | static_cast<uint32_t>(level[at + 3]) << 24;
}

// Runs the texture operations against the null device and reads its copies of the levels back as
// bytes. Textures are made on a heap of the fixture's own, pushed for the length of a test.
class TextureUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        ASSERT_GT(mHeap.Index(), 0);
        // Pushed before the system textures are loaded, so that they come from the test heap too.
        // TearDown pops it again.
        cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mHeap.Index(), MEM_PERM);
        mRender.LoadSystemTextures();
    }
    void TearDown() override {
        // Queued work is finished while the heap is still pushed and the render object still
        // exists.
        GetGPUAssetCreationHelper().ProcessQueue();
        cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
        cAssertRecorder::Clear();
    }
    // The bytes are the contents of an image file; the name is the texture's and not a path.
    int32_t Create(const tBytes& bytes, const char* name) {
        return mRender.CreateTextureFromFile(bytes.data(), bytes.size(), name, MAP_RENDER, 0, 0);
    }
    graphics::cNullDevice& Device() { return mObject.Device(); }
    graphics::tObject Object(int32_t handle) { return mRender.GetDeviceTexture(handle); }
    // Looks the device object up anew on every call, so after a replacement it reads the new
    // object under the same handle.
    tBytes Level(int32_t handle, uint32_t level = 0) { return Device().GetLevelBytes(Object(handle), 0, level); }
    void Frame() {
        mRender.BeginFrame(0.016f);
        mRender.EndFrame();
    }

    // Members are destroyed in reverse order, so the heap outlasts the render object declared
    // after it.
    testsupport::cTestHeap mHeap{1u << 21, "texture utilities test heap"};
    rendertesting::cNullRenderObject mObject;
    cSubmitRender& mRender = cSubmitRender::Instance();
};

TEST_F(TextureUtilitiesTest, MemorySizeAndLevelSizes) {
    const int32_t chain = Create(Solid(renderdata::QZT_A8R8G8B8, 256, 256, 0xFF102030u, 9), "chain");
    const int32_t single = Create(Solid(renderdata::QZT_A8R8G8B8, 256, 256, 0xFF102030u, 1), "single");
    const int32_t blocks = Create(Solid(renderdata::QZT_DXT1, 256, 256, 0xFF102030u, 9), "blocks");
    // A chain counts as one and a half times its first level: 262144 * 3 / 2 = 393216. That is an
    // estimate above the true sum of the nine levels, which is 349524 bytes.
    EXPECT_EQ(mRender.GetTextureMemorySize(chain), 393216);
    EXPECT_EQ(mRender.GetTextureMemorySize(single), 262144);
    // At 4 bits a texel the first DXT1 level has 32768 bytes, and the chain counts as 49152.
    EXPECT_EQ(mRender.GetTextureMemorySize(blocks), 256 * 256 / 2 * 3 / 2);
    // A handle outside the table names record 0: the 8 x 8 built-in missing texture of one level.
    EXPECT_EQ(mRender.GetTextureMemorySize(100000), 8 * 8 * 4);
    // A format without a fixed texel size has no size rather than a negative one.
    mRender.GetTexture(single)->mHWTexture.mFormat = 6;
    EXPECT_EQ(mRender.GetTextureMemorySize(single), 0);
    // Sizes the 32-bit arithmetic would overflow.
    tTexture& huge = *mRender.GetTexture(single);
    // Changes the record alone, not the device's texture, so no memory of this size is needed.
    // Format 22 has 16 bytes a texel.
    huge.mHWTexture.mFormat = 22;
    huge.mHWTexture.mWidth = huge.mHWTexture.mHeight = 32768;
    // 32768 * 32768 * 16 is 2^34, beyond 32 bits, so the product has to be formed in 64 bits. A
    // single level gets no extra half.
    EXPECT_EQ(mRender.GetTextureMemorySize(single), int64_t{32768} * 32768 * 16);

    int32_t width = 0, height = 0, format = -1;
    // Level 3 halves the side three times: 256 >> 3 = 32. The format returned is the image's own
    // code, 0 for A8R8G8B8 and 8 for DXT1.
    mRender.GetTextureSize(chain, 3, &width, &height, &format);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(format, 0);
    mRender.GetTextureSize(blocks, 0, &width, &height, &format);
    EXPECT_EQ(format, 8);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(mRender.GetTextureLevelCount(chain), 9);
    EXPECT_EQ(mRender.GetTextureLevelCount(single), 1);
}

TEST_F(TextureUtilitiesTest, SameFormatCopyIsByteForByteAtEveryLevel) {
    // These formats take 4, 32 and 16 bits a texel, so the length of a row is worked out
    // differently for each.
    for (uint8_t format : {renderdata::QZT_DXT1, renderdata::QZT_A8R8G8B8, renderdata::QZT_R5G6B5}) {
        const int32_t source = Create(Image(format, 16, 8, Pattern(16, 8, format), 0), "copy source");
        const int32_t destination = Create(Solid(format, 16, 8, 0xFF000000u, 0), "copy destination");
        ASSERT_EQ(mRender.GetTextureLevelCount(source), 5);
        EXPECT_TRUE(mRender.CopyTexture(destination, source));
        // Levels below a block's height too (2 x 1 and 1 x 1 DXT1 levels still hold one block).
        for (uint32_t level = 0; level < 5; ++level)
            EXPECT_EQ(Level(destination, level), Level(source, level)) << int{format} << " level " << level;
        // The release takes a pointer to the handle, hence the copies of the two constants. It
        // happens at once because the next format uses the same names, and a texture still there
        // could be found by its name.
        int32_t a = source, b = destination;
        mRender.ReleaseTexture(&a, 0);
        mRender.ReleaseTexture(&b, 0);
    }
}

TEST_F(TextureUtilitiesTest, ConvertingCopiesEncodeAndDecodeDxt1) {
    const renderdata::tPixels pixels = Pattern(8, 8, 7);
    const int32_t colour = Create(Image(renderdata::QZT_A8R8G8B8, 8, 8, pixels), "colour");
    const int32_t compressed = Create(Solid(renderdata::QZT_DXT1, 8, 8, 0xFFFFFFFFu), "compressed");
    const int32_t decoded = Create(Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0u), "decoded");
    const tBytes source = Level(colour);
    // 8 x 8 texels are four blocks of 8 bytes each.
    tBytes expected(32);
    // Encoding the level's own bytes with the function tested above gives the reference: the copy
    // has to match it bit for bit, not just look similar.
    EncodeDxt1(source.data(), 8, 8, expected.data());
    ASSERT_TRUE(mRender.CopyTexture(compressed, colour));
    EXPECT_EQ(Level(compressed), expected);

    // Decoding gives each texel its block's palette colour, with full alpha.
    ASSERT_TRUE(mRender.CopyTexture(decoded, compressed));
    const tBytes back = Level(decoded);
    uint8_t rgba[64 * 4];
    // The device's decoder serves as an independent reference for the render object's decoding.
    ASSERT_TRUE(graphics::DecodeBlockTexels(graphics::D3DFMT_DXT1, 8, 8, expected.data(), expected.size(), rgba));
    for (int32_t texel = 0; texel < 64; ++texel) {
        // The decoder gives red first, whereas a level stores blue first, so the word is put
        // together by channel. Texel number 10 is at x 2, y 1.
        const uint32_t want = 0xFF000000u | rgba[4 * texel] << 16 | rgba[4 * texel + 1] << 8 | rgba[4 * texel + 2];
        EXPECT_EQ(TexelAt(back, 8, texel % 8, texel / 8), want) << texel;
    }

    // Colours that 5:6:5 holds exactly survive the round trip.
    const int32_t exact = Create(Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0xFF84C710u), "exact");
    // Red 0x84 = 132 becomes 132 >> 3 = 16 and comes back as 16 * 8 + 4 = 132. Green 0xC7 becomes
    // 49 and comes back as 49 * 4 + 3 = 199, blue 0x10 becomes 2 and comes back as 16.
    ASSERT_TRUE(mRender.CopyTexture(compressed, exact));
    ASSERT_TRUE(mRender.CopyTexture(decoded, compressed));
    EXPECT_EQ(Level(decoded), Level(exact));

    // The 32-bit side is addressed by its locked pitch: padded rows give the same blocks.
    Device().ScriptPitch(64);
    // Eight texels fill 32 bytes, so a pitch of 64 leaves 32 bytes after each row. Code that took
    // the rows as tight would encode that padding as texels.
    ASSERT_TRUE(mRender.CopyTexture(compressed, colour));
    Device().ScriptPitch(0);
    EXPECT_EQ(Level(compressed), expected);
}

// First end point not above the second: DXT1's three-colour block, index 2 the mean, 3 transparent black.
TEST_F(TextureUtilitiesTest, ThreeColourBlocksDecodeAsDxt1Defines) {
    // Read low byte first the end points are 0x001F and 0xF800, and the first being smaller
    // selects the three-colour form. 0xE4 is 11 10 01 00 in bits, so from the left the texels of
    // every row take 0, 1, 2 and 3.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};  // blue, red; indices 0,1,2,3
    const int32_t compressed = Create(Dxt1Block(block), "three colours");
    // Filled with a value that occurs nowhere in the result, so that the transparent black of
    // index 3 must have been written and cannot be what was there before.
    const int32_t decoded = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0x12345678u), "decoded three");
    ASSERT_TRUE(mRender.CopyTexture(decoded, compressed));
    const tBytes texels = Level(decoded);
    EXPECT_EQ(TexelAt(texels, 4, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(TexelAt(texels, 4, 1, 0), 0xFFFF0000u);
    // The mean of 0 and 255 is rounded down to 127 = 0x7F in both red and blue.
    EXPECT_EQ(TexelAt(texels, 4, 2, 0), 0xFF7F007Fu);
    EXPECT_EQ(TexelAt(texels, 4, 3, 0), 0x00000000u);
}

TEST_F(TextureUtilitiesTest, CopiesThatWouldNotFitAreRefusedAndWriteNothing) {
    // Two levels, 8 x 8 and 4 x 4. The source called more levels has a full chain of four and so
    // two that base has no place for.
    const int32_t base = Create(Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0xFF112233u, 2), "base");
    struct tCase {
        const char* mWhat;
        tBytes mSource;
    };
    renderdata::tPixels faces[6];
    for (auto& face : faces) face = renderdata::SolidPixels(8, 8, 0xFF445566u);
    const tCase cases[] = {
        {"larger source", Solid(renderdata::QZT_A8R8G8B8, 16, 8, 0xFF445566u)},
        {"smaller source", Solid(renderdata::QZT_A8R8G8B8, 8, 4, 0xFF445566u)},
        {"more levels", Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0xFF445566u, 0)},
        {"no conversion", Solid(renderdata::QZT_R5G6B5, 8, 8, 0xFF445566u)},
        {"not a colour to DXT1 pair", Solid(renderdata::QZT_DXT5, 8, 8, 0xFF445566u)},
        {"cube", renderdata::QztBytes(renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, 8, faces))},
    };
    const tBytes before = Level(base);
    for (const tCase& c : cases) {
        int32_t source = Create(c.mSource, c.mWhat);
        // Handle 0 is the missing texture, itself 8 x 8 A8R8G8B8. Had an image failed to load, the
        // copy would be tried from that texture and the case would prove nothing.
        ASSERT_GT(source, 0) << c.mWhat;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(mRender.CopyTexture(base, source)) << c.mWhat;
        // Each refusal has to be reported; the wording is left open.
        EXPECT_NE(testing::internal::GetCapturedStdout(), "") << c.mWhat;
        EXPECT_EQ(Level(base), before) << c.mWhat;
        mRender.ReleaseTexture(&source, 0);
    }
    // A conversion needs whole blocks.
    const int32_t odd = Create(Solid(renderdata::QZT_A8R8G8B8, 6, 6, 0xFF445566u), "odd");
    const int32_t oddBlocks = Create(Solid(renderdata::QZT_DXT1, 6, 6, 0xFF000000u), "odd blocks");
    const tBytes blocks = Level(oddBlocks);
    testing::internal::CaptureStdout();
    // Format pair and sizes are right here; the refusal comes from 6 not being a multiple of the
    // block side of 4.
    EXPECT_FALSE(mRender.CopyTexture(oddBlocks, odd));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Level(oddBlocks), blocks);
    // A texture is refused as its own source as well.
    EXPECT_FALSE(mRender.CopyTexture(base, base));
}

TEST_F(TextureUtilitiesTest, RectangleCopiesTakeWholeRowsOfEachFormat) {
    // R5G6B5: two bytes a texel, so a row of the rectangle is twice its width in bytes.
    const int32_t source = Create(Image(renderdata::QZT_R5G6B5, 8, 8, Pattern(8, 8, 11)), "rect source");
    const int32_t destination = Create(Solid(renderdata::QZT_R5G6B5, 8, 8, 0u), "rect destination");
    // Rectangles are left, top, right, bottom. The source rectangle sets the size, 4 x 2 texels,
    // and the larger destination rectangle gives the corner (0, 4); the rest of it stays
    // untouched.
    ASSERT_TRUE(mRender.CopyTextureRect(destination, {0, 4, 8, 8}, source, {2, 1, 6, 3}));
    const tBytes from = Level(source), to = Level(destination);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x < 4 && y >= 4 && y < 6;
            const size_t at = static_cast<size_t>(y * 8 + x) * 2;
            // Destination (0, 4) reads source (2, 1), byte ((4 - 4 + 1) * 8 + 0 + 2) * 2 = 20.
            // Above the rectangle the value can be negative and turn into a huge size_t, which is
            // why it is used as an index only where inside holds.
            const size_t was = static_cast<size_t>((y - 4 + 1) * 8 + x + 2) * 2;
            EXPECT_EQ(to[at], inside ? from[was] : 0) << x << ", " << y;
            EXPECT_EQ(to[at + 1], inside ? from[was + 1] : 0) << x << ", " << y;
        }
    // DXT1 on whole blocks: the right block column of the source into the left of the destination.
    const int32_t blocks = Create(Image(renderdata::QZT_DXT1, 8, 8, Pattern(8, 8, 5)), "rect blocks");
    const int32_t blockTarget = Create(Solid(renderdata::QZT_DXT1, 8, 8, 0u), "rect block target");
    ASSERT_TRUE(mRender.CopyTextureRect(blockTarget, {0, 0, 4, 8}, blocks, {4, 0, 8, 8}));
    const tBytes fromBlocks = Level(blocks), toBlocks = Level(blockTarget);
    // An 8 x 8 DXT1 level holds its blocks at bytes 0, 8, 16 and 24, row by row. The right column
    // of the source is at 8 and 24, and the left column of the destination at 0 and 16.
    EXPECT_TRUE(std::equal(toBlocks.begin(), toBlocks.begin() + 8, fromBlocks.begin() + 8));
    EXPECT_TRUE(std::equal(toBlocks.begin() + 16, toBlocks.begin() + 24, fromBlocks.begin() + 24));

    // Outside the texture, empty, or not on whole blocks: refused, nothing written.
    const struct {
        // In turn, the cases reach past the right and bottom edge, start left of the texture, have
        // no width, and start at x 2, inside a block.
        graphics::tRect mTo, mFrom;
        int32_t mDestination, mSource;
    } refused[] = {
        {{0, 0, 4, 4}, {6, 6, 10, 10}, destination, source},
        {{-1, 0, 3, 4}, {0, 0, 4, 4}, destination, source},
        {{0, 0, 0, 4}, {0, 0, 4, 4}, destination, source},
        {{0, 0, 4, 4}, {2, 0, 6, 4}, blockTarget, blocks},
    };
    for (const auto& c : refused) {
        const tBytes before = Level(c.mDestination);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(mRender.CopyTextureRect(c.mDestination, c.mTo, c.mSource, c.mFrom));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Level(c.mDestination), before);
    }
}

TEST_F(TextureUtilitiesTest, ReplaceTextureImageChecksTheWholeImageFirst) {
    const int32_t texture = Create(Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0xFF112233u), "replaced");
    const graphics::tObject object = Object(texture);
    const tBytes before = Level(texture);
    // A value no size can have, so that a refused call which wrote its results would be noticed.
    int64_t oldSize = -1, newSize = -1;

    tBytes unsigned_ = Solid(renderdata::QZT_DXT1, 16, 16, 0xFF00FF00u, 0);
    // Alters one of the bytes at the start of the file, so the image is not recognised.
    unsigned_[2] = 2;
    tBytes tableOutside = Solid(renderdata::QZT_DXT1, 16, 16, 0xFF00FF00u, 0);
    // Bytes 16 and 17 become 0xF0 and 0xFF, which moves the table far outside an image whose
    // surfaces take under 200 bytes.
    tableOutside[16] = 0xF0;
    tableOutside[17] = 0xFF;
    const tBytes whole = Solid(renderdata::QZT_DXT1, 16, 16, 0xFF00FF00u, 0);
    // Only the last four bytes are missing, so the header and the larger levels are whole. A check
    // that stopped at the first level would accept this image.
    const tBytes cut(whole.begin(), whole.end() - 4);
    // Whole images in formats the device cannot make: a palette, and a code with no device format.
    tBytes palette = Solid(renderdata::QZT_L8, 8, 8, 0xFF808080u);
    // Byte 8 is the format code. Code 5 has 8 bits a texel like L8, and code 26 has 32 like
    // A8R8G8B8, so the sizes still agree and only the format is left as a reason to refuse.
    palette[8] = 5;
    tBytes noDeviceFormat = Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0xFF808080u);
    noDeviceFormat[8] = 26;
    const tBytes* refusedImages[] = {&unsigned_, &tableOutside, &cut, &palette, &noDeviceFormat};
    for (const tBytes* refused : refusedImages) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(
            mRender.ReplaceTextureImage(texture, refused->data(), refused->size(), MAP_RENDER, 0, &oldSize, &newSize));
        testing::internal::GetCapturedStdout();
        // A refusal must come before the old device object is released: the handle still has the
        // same live object with the same bytes.
        EXPECT_EQ(Object(texture), object);
        EXPECT_TRUE(Device().IsLive(object));
        EXPECT_EQ(Level(texture), before);
        EXPECT_EQ(oldSize, -1);
    }

    const tBytes image = Solid(renderdata::QZT_DXT1, 16, 16, 0xFF00FF00u, 0);
    ASSERT_TRUE(mRender.ReplaceTextureImage(texture, image.data(), image.size(), MAP_RENDER, 0, &oldSize, &newSize));
    // The old size is the single 8 x 8 level, 256 bytes. The new one is 16 * 16 / 2 = 128 bytes
    // for the first level, counted one and a half times for the chain, 192.
    EXPECT_EQ(oldSize, 8 * 8 * 4);
    EXPECT_EQ(newSize, 16 * 16 / 2 * 3 / 2);
    // The handle and the name stay, while the device object behind them is exchanged and the old
    // one released.
    EXPECT_FALSE(Device().IsLive(object));
    int32_t width = 0, height = 0, format = -1;
    mRender.GetTextureSize(texture, 0, &width, &height, &format);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(format, 8);
    EXPECT_EQ(mRender.GetTextureLevelCount(texture), 5);
    tQztImage read;
    ASSERT_TRUE(ReadQztImage(image.data(), image.size(), &read, nullptr));
    const tQztSurface surface = read.GetSurface(0);
    EXPECT_EQ(Level(texture), tBytes(surface.mData, surface.mData + 16 * 16 / 2));
    EXPECT_STREQ(mRender.GetTexture(texture)->mName, "replaced");

    // A residual texture's range constants are the new image's, once.
    cTextureRangeConstants& ranges = mRender.GetTextureRangeConstants();
    // Two rounds on one texture: in the second the record of the first has to be replaced. If it
    // stayed, the count would be 2 or Find could still give 2.0.
    for (float first : {2.0f, 3.0f}) {
        renderdata::tQztFile luvw =
            renderdata::MakeTexture(renderdata::QZT_LUVW, 4, 4, renderdata::SolidPixels(4, 4, 0xFF808080u));
        luvw.mRangeConstants[0] = first;
        const tBytes ranged = renderdata::QztBytes(luvw);
        ASSERT_TRUE(
            mRender.ReplaceTextureImage(texture, ranged.data(), ranged.size(), MAP_RENDER, 0, nullptr, nullptr));
        // Stops before the next statement would use -1 as a record index.
        ASSERT_NE(ranges.Find(texture), -1);
        EXPECT_EQ(ranges.GetRecord(ranges.Find(texture))[0].x, first);
    }
    EXPECT_EQ(ranges.GetCount(), 1);
    ASSERT_TRUE(mRender.ReplaceTextureImage(texture, image.data(), image.size(), MAP_RENDER, 0, nullptr, nullptr));
    // A replacement in a format without range constants has to remove the record, or the old
    // constants would go on applying to the handle.
    EXPECT_EQ(ranges.Find(texture), -1);
}

TEST_F(TextureUtilitiesTest, ReplaceFromImageCopiesThroughATemporaryTexture) {
    const int32_t texture = Create(Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0xFF112233u), "picture");
    // The count before any temporary texture exists; the later checks are relative to it.
    const int32_t used = mRender.GetTextureManager()->GetCount();
    const tBytes image = Image(renderdata::QZT_A8R8G8B8, 8, 8, Pattern(8, 8, 3));
    mRender.ReplaceTextureFromImage(texture, image.data(), image.size(), MAP_RENDER, 0);
    tQztImage read;
    ASSERT_TRUE(ReadQztImage(image.data(), image.size(), &read, nullptr));
    EXPECT_EQ(Level(texture), tBytes(read.GetSurface(0).mData, read.GetSurface(0).mData + 8 * 8 * 4));
    // The temporary texture goes a frame later, but its name at once: a second picture in the same frame
    // is not the first one found again.
    char name[16];
    // Sixteen characters are just enough: four for temp, up to eleven for a 32-bit number with its
    // sign, and the terminator.
    std::snprintf(name, sizeof(name), "temp%d", texture);
    EXPECT_EQ(mRender.FindTexture(name, 0, 0), -1);
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), used + 1);
    const tBytes second = Image(renderdata::QZT_A8R8G8B8, 8, 8, Pattern(8, 8, 5));
    mRender.ReplaceTextureFromImage(texture, second.data(), second.size(), MAP_RENDER, 0);
    ASSERT_TRUE(ReadQztImage(second.data(), second.size(), &read, nullptr));
    EXPECT_EQ(Level(texture), tBytes(read.GetSurface(0).mData, read.GetSurface(0).mData + 8 * 8 * 4));
    // Both temporary textures are still alive here, each waiting for its delayed release.
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), used + 2);
    // Runs the delayed releases, after which the count is back at its start.
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), used);

    // A refused image gives the missing texture (8 x 8 A8R8G8B8 here), which is copied in.
    tBytes bad = image;
    // One wrong byte at the start of the file is enough to have the image refused.
    bad[0] = 7;
    mRender.ReplaceTextureFromImage(texture, bad.data(), bad.size(), MAP_RENDER, 0);
    // The copy works only because this texture has the missing texture's size and format; one of
    // another size would be refused by the copy and keep its picture.
    EXPECT_EQ(Level(texture), Level(mRender.GetMissingTexture()));
}

TEST_F(TextureUtilitiesTest, ResetRecreatesDefaultPoolTexturesAndRecreationReleasesTheOld) {
    // The two textures are of the two kinds that matter on a device reset: a render target in the
    // default pool, which does not survive it, and a texture from a file, which does.
    const int32_t target = mRender.CreateRenderTarget(32, 16, 0, 0, 0, 0);
    const int32_t file = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF112233u), "managed");
    ASSERT_NE(Object(target), 0u);
    const graphics::tObject managed = Object(file);
    cTextureManager::OnDeviceLost(true, mRender.GetTextureManager());
    // The handle and its record remain, with 0 as device object, until the reset below makes a new
    // object from the record.
    EXPECT_EQ(Object(target), 0u);
    cTextureManager::OnDeviceReset(mRender.GetTextureManager());
    ASSERT_NE(Object(target), 0u);
    // The managed texture must keep the very same object, not an equal new one.
    EXPECT_EQ(Object(file), managed);
    graphics::tSurfaceDesc description;
    ASSERT_EQ(Device().GetLevelDesc(Object(target), 0, description), graphics::D3D_OK);
    EXPECT_EQ(description.mWidth, 32u);
    EXPECT_EQ(description.mPool, graphics::D3DPOOL_DEFAULT);

    const graphics::tObject old = Object(target);
    // Recreation without a lost device has an old object still to deal with; it has to be released
    // here, or nothing would refer to it any more.
    ASSERT_TRUE(mRender.RecreateTextureResources(target));
    EXPECT_FALSE(Device().IsLive(old));
    EXPECT_TRUE(Device().IsLive(Object(target)));
}

TEST_F(TextureUtilitiesTest, LockAndWriteOperations) {
    const int32_t texture = Create(Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0xFF112233u, 2), "cleared");
    // Kept to show that the clear does not run on into the 4 x 4 level.
    const tBytes second = Level(texture, 1);
    mRender.ClearTexture(texture);
    // All four channels become 0, alpha included, so the result is transparent black.
    EXPECT_EQ(Level(texture), tBytes(8 * 8 * 4, 0));
    EXPECT_EQ(Level(texture, 1), second);  // level 0 only

    // Blend by the source alpha: 0x80 of white over black.
    const int32_t under = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF000000u), "under");
    const int32_t over = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0x80FFFFFFu), "over");
    mRender.BlendTexture(under, over);
    // White weighed by 0x80 of 0xFF over black gives 0x80 in each colour channel. The alpha stored
    // is 0x80 as well, not the 0xFF the destination had.
    EXPECT_EQ(TexelAt(Level(under), 4, 3, 3), 0x80808080u);

    mRender.FilterTexture(texture);
    // The filtering is left to the device library, so the test counts the call and does not look
    // at texels.
    EXPECT_EQ(Device().CountCalls(graphics::eCall::D3DXFilterTexture), 1);
}

TEST_F(TextureUtilitiesTest, KeyedCopyAndRecolourAreClippedToTheDestination) {
    renderdata::tPixels pixels = renderdata::SolidPixels(4, 4, 0xFFFF0000u);
    pixels[5] = 0xFF00FF00u;  // the key: (x 1, y 1)
    const int32_t source = Create(Image(renderdata::QZT_A8R8G8B8, 4, 4, pixels), "keyed source");
    const int32_t destination = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF000000u), "keyed destination");
    // Three columns and a row of the source reach past the destination on each side.
    mRender.CopyTextureKeyed(destination, source, COORD4(0.0f, 1.0f, 0.0f, 1.0f), 3, -1);
    tBytes texels = Level(destination);
    // An offset of (3, -1) puts source (x, y) at (x + 3, y - 1). Column 0 lands in column 3 and
    // the others fall outside; row 1 lands in row 0 and row 3 in row 2, so destination row 3 gets
    // nothing.
    EXPECT_EQ(TexelAt(texels, 4, 3, 0), 0xFFFF0000u);  // source (0, 1)
    EXPECT_EQ(TexelAt(texels, 4, 3, 2), 0xFFFF0000u);
    EXPECT_EQ(TexelAt(texels, 4, 3, 3), 0xFF000000u);  // below the source
    EXPECT_EQ(TexelAt(texels, 4, 2, 0), 0xFF000000u);
    // Without an offset the key texel lies inside, and the black already at (1, 1) has to stay, as
    // a key texel writes nothing, not even transparency.
    mRender.CopyTextureKeyed(destination, source, COORD4(0.0f, 1.0f, 0.0f, 1.0f), 0, 0);
    texels = Level(destination);
    EXPECT_EQ(TexelAt(texels, 4, 1, 1), 0xFF000000u);  // the key colour is skipped
    EXPECT_EQ(TexelAt(texels, 4, 2, 1), 0xFFFF0000u);
    mRender.CopyTextureKeyed(destination, source, COORD4(), 100000, -100000);  // wholly outside: nothing

    // Recolour: a third of a turn of hue takes red to green; half strength weighs 127.
    const int32_t canvas = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF000000u), "canvas");
    // An offset of (-2, 2) takes source (2, 0) to (0, 2). Destination (2, 2) would need source
    // column 4, which does not exist, and row 1 lies above the shifted source, so both stay black.
    mRender.RecolourTexture(canvas, source, COORD3(1.0f / 3.0f, 0.0f, 0.0f), -2, 2, 1.0f);
    texels = Level(canvas);
    EXPECT_EQ(TexelAt(texels, 4, 0, 2), 0xFF00FF00u);
    EXPECT_EQ(TexelAt(texels, 4, 2, 2), 0xFF000000u);
    EXPECT_EQ(TexelAt(texels, 4, 0, 1), 0xFF000000u);
    // 0.5 * 255 is cut to 127, and 255 * 127 / 255 = 127 = 0x7F of red over black. Texel (3, 0)
    // was out of reach of the call before and so was still black.
    mRender.RecolourTexture(canvas, source, COORD3(), 0, 0, 0.5f);
    EXPECT_EQ(TexelAt(Level(canvas), 4, 3, 0), 0xFF7F0000u);
    // Strength past 1 weighs 255 at most instead of wrapping the channels.
    mRender.RecolourTexture(canvas, source, COORD3(), 0, 0, 4.0f);
    EXPECT_EQ(TexelAt(Level(canvas), 4, 3, 0), 0xFFFF0000u);
}

TEST_F(TextureUtilitiesTest, ClearToColourRunsOnTheDrawSideAtTheNextFrame) {
    const int32_t target = mRender.CreateRenderTarget(16, 16, 0, 0, 0, 0);
    int32_t released = mRender.CreateRenderTarget(16, 16, 0, 0, 0, 0);
    const graphics::tObject object = Object(target);
    // The components are red, green, blue, alpha, held to 0 to 1: 1.0 gives 0xFF, 0.5 gives 0x80,
    // -1.0 gives 0 and 2.0 gives 0xFF, as a word 0xFFFF8000.
    ASSERT_TRUE(mRender.ClearTextureToColour(target, COORD4(1.0f, 0.5f, -1.0f, 2.0f), 1.0f, 0));
    ASSERT_TRUE(mRender.ClearTextureToColour(released, COORD4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0));
    // Released between the request and the frame: its clear has to be dropped, since it would
    // otherwise go to an object that is gone.
    mRender.ReleaseTexture(&released, 0);
    EXPECT_EQ(Device().CountCalls(graphics::eCall::Clear), 0);  // not before the draw side's frame
    // Forgets the calls made so far, so the list taken after the frame holds only that frame's.
    Device().TakeCalls();
    Frame();
    const std::vector<graphics::tCall> calls = Device().TakeCalls();
    std::vector<graphics::tCall> clears;
    graphics::tObject surface = 0;
    for (const graphics::tCall& call : calls) {
        // The surface taken from the target's own texture object is the one that must be bound
        // when the clear happens.
        if (call.mCall == graphics::eCall::GetSurfaceLevel && call.mArguments[0] == object) surface = call.mObject;
        if (call.mCall == graphics::eCall::Clear && call.mArguments[1] == 0xFFFF8000u) clears.push_back(call);
        // White is the colour asked for the released target. It is collected as well, so a clear
        // that was not dropped would make the count 2.
        if (call.mCall == graphics::eCall::Clear && call.mArguments[1] == 0xFFFFFFFFu) clears.push_back(call);
    }
    ASSERT_NE(surface, 0u);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].mArguments[0], graphics::D3DCLEAR_TARGET);
    // Render target 0 is the texture's level for the clear and what it was afterwards.
    graphics::tObject before = 0;
    bool seenClear = false;
    graphics::tObject after = 0;
    for (const graphics::tCall& call : calls) {
        if (call.mCall == graphics::eCall::Clear && call.mArguments[1] == 0xFFFF8000u) seenClear = true;
        if (call.mCall != graphics::eCall::SetRenderTarget || call.mArguments[0] != 0) continue;
        // Up to the clear the latest binding of target 0 counts, as that is where the clear goes;
        // afterwards the first one counts, as that is what gets put back.
        if (!seenClear)
            before = call.mObject;
        else if (after == 0)
            after = call.mObject;
    }
    EXPECT_EQ(before, surface);
    // The target must not stay bound, or the drawing that follows would go into the cleared
    // texture.
    EXPECT_NE(after, surface);
    EXPECT_NE(after, 0u);
    // Nothing is left queued.
    Frame();
    // The frame may clear other things in other colours, so only the colour asked for above counts
    // as a leftover.
    for (const graphics::tCall& call : Device().TakeCalls())
        EXPECT_FALSE(call.mCall == graphics::eCall::Clear && call.mArguments[1] == 0xFFFF8000u);
}

TEST_F(TextureUtilitiesTest, ClearToColourWaitsForTheFrameHandOver) {
    const int32_t target = mRender.CreateRenderTarget(16, 16, 0, 0, 0, 0);
    // A clear passes three steps: it is queued here, handed over at the change of frame, and run
    // on the draw side. The test calls the last two by hand to see each one's effect alone.
    ASSERT_TRUE(mRender.ClearTextureToColour(target, COORD4(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0));
    Device().TakeCalls();
    // A draw side still on the frame before does not take a clear queued since.
    mRender.RunQueuedTextureClears();
    EXPECT_EQ(Device().CountCalls(graphics::eCall::Clear), 0);
    // Handed over, the draw side clears the object it was given without the texture records.
    mRender.HandOverQueuedTextureClears();
    mRender.RunQueuedTextureClears();
    EXPECT_EQ(Device().CountCalls(graphics::eCall::Clear), 1);
    // Running uses up what was handed over, so a second run without a new hand-over does nothing
    // and the count stays at 1.
    mRender.RunQueuedTextureClears();
    EXPECT_EQ(Device().CountCalls(graphics::eCall::Clear), 1);
    // A texture given another object before the hand-over is dropped there.
    ASSERT_TRUE(mRender.ClearTextureToColour(target, COORD4(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0));
    ASSERT_TRUE(mRender.RecreateTextureResources(target));
    mRender.HandOverQueuedTextureClears();
    // The hand-over compares the object noted at the request with the one the texture has now.
    // They differ after the recreation, so the clear is not passed on.
    mRender.RunQueuedTextureClears();
    EXPECT_EQ(Device().CountCalls(graphics::eCall::Clear), 1);
}

TEST_F(TextureUtilitiesTest, WritesToAHandleOutsideTheTableLeaveTheMissingTextureAlone) {
    // Reads through a handle outside the table end at the missing texture. A write taking the same
    // path would change the picture shown for every texture that is missing.
    const int32_t missing = mRender.GetMissingTexture();
    const graphics::tObject object = Object(missing);
    const tBytes before = Level(missing);
    const int32_t source = Create(Image(renderdata::QZT_A8R8G8B8, 8, 8, Pattern(8, 8, 5)), "outside source");
    const tBytes image = Image(renderdata::QZT_A8R8G8B8, 8, 8, Pattern(8, 8, 9));
    // Just below the table, the first handle past its end, and the lowest int32_t, which would
    // overflow if it were negated.
    const int32_t outside[] = {-1, mRender.GetTextureManager()->GetCapacity(), INT32_MIN};
    const graphics::tRect whole{0, 0, 8, 8};
    for (const int32_t handle : outside) {
        testing::internal::CaptureStdout();
        // The source is the missing texture's size: a copy would overwrite it.
        EXPECT_FALSE(mRender.CopyTexture(handle, source));
        EXPECT_FALSE(mRender.CopyTextureRect(handle, whole, source, whole));
        mRender.ClearTexture(handle);
        mRender.BlendTexture(handle, source);
        mRender.CopyTextureKeyed(handle, source, COORD4(), 0, 0);
        mRender.RecolourTexture(handle, source, COORD3(0.5f, 0.0f, 0.0f), 0, 0, 1.0f);
        mRender.ReplaceTextureFromImage(handle, image.data(), image.size(), MAP_RENDER, 0);
        EXPECT_FALSE(mRender.ReplaceTextureImage(handle, image.data(), image.size(), MAP_RENDER, 0, nullptr, nullptr));
        EXPECT_FALSE(mRender.ClearTextureToColour(handle, COORD4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0));
        const std::string log = testing::internal::GetCapturedStdout();
        // The colon directly after the name matters: without it the message of CopyTextureRect
        // would satisfy the search for CopyTexture too.
        for (const char* operation : {"CopyTexture", "CopyTextureRect", "RecolourTexture"})
            EXPECT_NE(log.find(std::string(operation) + ": texture " + std::to_string(handle) +
                               " is not in the texture table"),
                      std::string::npos)
                << operation << log;
        // Both the object and its bytes are compared, because a replacement would exchange the
        // object while a copy or clear would change the bytes.
        EXPECT_EQ(Object(missing), object) << handle;
        EXPECT_EQ(Level(missing), before) << handle;
        // Reads still name the missing texture.
        int32_t width = 0;
        mRender.GetTextureSize(handle, 0, &width, nullptr, nullptr);
        EXPECT_EQ(width, 8);
    }
    // A queued clear takes effect only with a frame, so one accepted for a wrong handle would show
    // up in the comparison after this.
    Frame();
    EXPECT_EQ(Level(missing), before);
}

TEST_F(TextureUtilitiesTest, FileFormsReadWholeFilesAndTheArchiveStopsAtTheSetsTextures) {
    // The file operations need the threads and the asynchronous file system. They are set up in
    // this order and taken down in the reverse one at the end of the test.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    const int32_t texture = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF112233u), "from file");
    const std::string picture = folder.File("picture.qzt");
    ASSERT_TRUE(renderdata::WriteQztFile(
        picture, renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF0000EEu))));
    mRender.ReplaceTextureFromFile(texture, picture.c_str(), MAP_RENDER, 0);
    EXPECT_EQ(TexelAt(Level(texture), 4, 2, 2), 0xFF0000EEu);
    const std::string larger = folder.File("larger.qzt");
    ASSERT_TRUE(renderdata::WriteQztFile(
        larger, renderdata::MakeTexture(renderdata::QZT_DXT1, 8, 8, renderdata::SolidPixels(8, 8, 0xFF00FF00u))));
    int64_t oldSize = 0, newSize = 0;
    EXPECT_TRUE(mRender.ReplaceTextureImageFromFile(texture, larger.c_str(), MAP_RENDER, 0, &oldSize, &newSize));
    // Before, 4 * 4 * 4 = 64 bytes of A8R8G8B8; afterwards 8 * 8 / 2 = 32 bytes of DXT1.
    EXPECT_EQ(oldSize, 64);
    EXPECT_EQ(newSize, 32);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        mRender.ReplaceTextureImageFromFile(texture, folder.File("none.qzt").c_str(), MAP_RENDER, 0, nullptr, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    // The missing file leaves the texture as the last successful replacement made it, format code
    // 8, DXT1.
    EXPECT_EQ(mRender.GetTexture(texture)->mHWTexture.mFormat, 8);

    tBytes setImage;
    ASSERT_TRUE(renderdata::MakeTextureSetImage({{"one", Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF000001u)},
                                                 {"two", Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF000002u)}},
                                                &setImage));
    // The set keeps using setImage, so the vector has to live until the set is released below.
    const int32_t set = mRender.LoadTextureSet(setImage.data(), setImage.size(), "pictures", MAP_RENDER, 0,
                                               cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
    ASSERT_NE(set, -1);
    ASSERT_EQ(mRender.GetTextureSetTextureCount(set), 2);
    const std::string path = folder.File("replacement.big");
    // Matched by position, not by name: the empty second entry leaves texture 1 alone, and the
    // third has no texture in a set of two and is passed over.
    ASSERT_TRUE(renderdata::WriteTextureSet(path, {{"one", Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF0000AAu)},
                                                   {"gap", {}},
                                                   {"three", Solid(renderdata::QZT_A8R8G8B8, 4, 4, 0xFF0000CCu)}}));
    const int32_t used = mRender.GetTextureManager()->GetCount();
    EXPECT_EQ(mRender.ReplaceTextureSetFromArchive(path.c_str(), set, MAP_RENDER, 0), set);
    EXPECT_EQ(TexelAt(Level(mRender.GetTextureSetTexture(set, 0)), 4, 0, 0), 0xFF0000AAu);
    EXPECT_EQ(TexelAt(Level(mRender.GetTextureSetTexture(set, 1)), 4, 0, 0), 0xFF000002u);
    cDrawRender::WaitForAllDrawsFinished();
    // The temporary textures of the replacement have gone and no texture was added for the third
    // entry.
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), used);
    testing::internal::CaptureStdout();
    // The set's handle comes back even when the archive cannot be opened, so the printed message
    // is what tells a failure.
    EXPECT_EQ(mRender.ReplaceTextureSetFromArchive(folder.File("absent.big").c_str(), set, MAP_RENDER, 0), set);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    mRender.ReleaseTextureSet(set);
    // Lets delayed releases run before the file system and the threads are shut down.
    cDrawRender::WaitForAllDrawsFinished();
    cFileSystem::Shutdown();
    ShutdownThreads();
}

}  // namespace

// ---- On the GL device: locks write the CPU copies the drawing thread uploads; clears wait for its frame ----

namespace {

// Runs the same operations on a real OpenGL device and reads the texels back from GL. Where no
// device can be made the tests are skipped, except under continuous integration, where that counts
// as a failure.
class TextureUtilitiesGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a called function only leaves that function; the macro makes it
        // end SetUp as well.
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        // The last argument of 0 keeps a value already in the environment, so a run can still
        // choose another driver. Both variables have to be set before the device is made, as Mesa
        // reads them while it starts up.
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        // Rasterise on the drawing thread: worker threads still running at exit raced the leak
        // checker's stop of the world, which then crashed after a passing test.
        setenv("LP_NUM_THREADS", "0", 0);
        // Has to come before InitDevice, which makes the device of the kind chosen here.
        graphics::SelectDevice(graphics::eDeviceChoice::Gl);
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        tDisplaySettings settings;
        settings.mWidth = 64;
        settings.mHeight = 64;
        mRender->SetDisplaySettings(settings);
        const bool made = mRender->InitDevice(64, 64, 0, 0, 0);
        // The cast gives null when the device is not the GL one, and that is then treated like
        // having no device at all.
        mDevice = made ? dynamic_cast<graphics::cGlDevice*>(mRender->GetDevice()) : nullptr;
        if (mDevice != nullptr) {
            ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
            mRender->LoadSystemTextures();
            return;
        }
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the texture utilities";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the texture utilities on GL are not checked";
    }
    // GoogleTest calls this after a skipped or failed SetUp too. The queue is emptied before the
    // render object it works for is destroyed, and the folder saved at the start goes back last.
    void TearDown() override {
        GetGPUAssetCreationHelper().ProcessQueue();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    int32_t Create(const tBytes& bytes, const char* name) {
        return mRender->CreateTextureFromFile(bytes.data(), bytes.size(), name, MAP_RENDER, 0, 0);
    }
    // Level 0 as GL holds it, as 8-bit A8R8G8B8 words.
    std::vector<uint32_t> Texels(int32_t texture) {
        std::vector<float> rgba;
        std::vector<uint32_t> texels;
        // A failed read gives an empty vector, which no expected list of texels equals.
        if (!mDevice->ReadTexels(mRender->GetDeviceTexture(texture), 0, 0, &rgba)) return texels;
        // Rounded and not cut off: 132 / 255 as a float, multiplied by 255 again, may come out
        // slightly below 132 and would be cut to 131.
        auto byte = [](float value) { return static_cast<uint32_t>(std::lround(value * 255.0f)); };
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            texels.push_back(byte(rgba[i + 3]) << 24 | byte(rgba[i]) << 16 | byte(rgba[i + 1]) << 8 |
                             byte(rgba[i + 2]));
        return texels;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{4u << 20, "texture utilities GL heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
    // Points to the device that mRender holds and is not deleted here; null as long as no GL
    // device has been made.
    graphics::cGlDevice* mDevice = nullptr;
};

TEST_F(TextureUtilitiesGlTest, ConvertedCopiesReachTheGlTextures) {
    // Four blocks of colours 5:6:5 holds exactly: encoding and decoding give them back.
    renderdata::tPixels pixels(8 * 8);
    const uint32_t colours[4] = {0xFF84C710u, 0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u};
    // (i % 8) / 4 picks the left or right block and i / 32 the upper or lower one. Texel 37 gives
    // 1 + 2 * 1 = 3, green. Blocks of one colour have equal end points, so the encoder loses
    // nothing.
    for (int32_t i = 0; i < 64; ++i) pixels[i] = colours[(i % 8) / 4 + 2 * (i / 32)];
    const int32_t colour = Create(Image(renderdata::QZT_A8R8G8B8, 8, 8, pixels), "gl colour");
    const int32_t compressed = Create(Solid(renderdata::QZT_DXT1, 8, 8, 0xFFFFFFFFu), "gl compressed");
    const int32_t decoded = Create(Solid(renderdata::QZT_A8R8G8B8, 8, 8, 0u), "gl decoded");
    ASSERT_TRUE(mRender->CopyTexture(compressed, colour));
    ASSERT_TRUE(mRender->CopyTexture(decoded, compressed));
    // The copies wrote CPU memory only. Without waiting for the uploads the read below could still
    // find the colours the textures were created with.
    mDevice->FinishUploads();
    // Here GL decodes the blocks itself, so the encoder's output is checked against a decoder
    // other than our own.
    EXPECT_EQ(Texels(compressed), std::vector<uint32_t>(pixels.begin(), pixels.end()));
    EXPECT_EQ(Texels(decoded), std::vector<uint32_t>(pixels.begin(), pixels.end()));
}

TEST_F(TextureUtilitiesGlTest, ClearToColourFillsTheTargetAtTheNextFrame) {
    const int32_t target = mRender->CreateRenderTarget(16, 16, 0, 0, 0, 0);
    ASSERT_NE(mRender->GetDeviceTexture(target), 0u);
    ASSERT_TRUE(mRender->ClearTextureToColour(target, COORD4(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0));
    // The clear waits for a frame, so one full frame has to pass between the request and the read.
    mRender->BeginFrame(1.0f / 60.0f);
    mRender->EndFrame();
    const std::vector<uint32_t> texels = Texels(target);
    // Needed before the loop: a failed read gives no texels, and a loop over none of them would
    // pass without checking anything.
    ASSERT_EQ(texels.size(), 16u * 16u);
    for (uint32_t texel : texels) EXPECT_EQ(texel, 0xFFFF8000u);
}

}  // namespace
