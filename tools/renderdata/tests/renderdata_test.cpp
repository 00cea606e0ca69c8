/*
 * Checks what the renderdata writers produce by building small images, sample files and models,
 * then reading them back. Some tests pick bytes at fixed offsets with the little-endian helpers,
 * others go through the render library's own readers and loaders, so writer and reader have to
 * agree on one layout. Tests of sample data let WriteSampleData fill a temporary folder of their
 * own and open the files from there. Where a device texture or a model is needed, the test makes a
 * null render object and checks it before it uses cSubmitRender. Size, count and null checks are
 * mostly assertions, because later lines index or dereference what they guard.
 */
#include "tools/renderdata/renderdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/particleeffectfile.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using namespace renderdata;

// Puts the value together byte by byte, lowest first, so the result is the same on any host: 0D F0
// FE CA gives 0xCAFEF00D. The last byte is cast before its shift because a byte promotes to int,
// and 0x80 << 24 does not fit there. The offset is not checked, so four bytes must follow it.
uint32_t U32(const tBytes& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
// Returns 32 bits so that it compares with unsigned literals without a change of sign.
uint32_t U16(const tBytes& bytes, size_t offset) { return bytes[offset] | bytes[offset + 1] << 8; }

// A file that can't be opened gives an empty vector, not an error, so a missing file shows up in
// the caller's size or content checks. Binary mode keeps the bytes from newline translation.
tBytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return tBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The surface's bytes as a reader finds them through the table.
tBytes Surface(const tBytes& file, int32_t index) {
    // The word at byte 16 says where the table starts. Its entries are 16 bytes, the data offset
    // first and the size after it, so surface 2 has its entry 32 bytes into the table. The index
    // must lie inside the table.
    const size_t entry = U32(file, 16) + 16 * static_cast<size_t>(index);
    const uint32_t offset = U32(file, entry), size = U32(file, entry + 4);
    // An entry without data has to be caught before the copy, since its offset is a marker and no
    // position in the file.
    if (offset == QZT_NONE) return {};
    return tBytes(file.begin() + offset, file.begin() + offset + size);
}

TEST(QztWriter, HeaderTableAndSurfacesAreWhereTheReaderLooks) {
    // The last argument is the number of levels, and 0 asks for the chain down to 1 x 1.
    tQztFile image = MakeTexture(QZT_A8R8G8B8, 4, 2, SolidPixels(4, 2, 0x80112233u), 0);
    // Four different bytes, so a key written in the wrong byte order would not compare equal.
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
    // Four bytes a texel: 4 x 2 x 4 = 32, 2 x 1 x 4 = 8 and 1 x 1 x 4 = 4.
    const uint32_t sizes[3] = {32, 8, 4};
    for (int32_t i = 0; i < 3; ++i) {
        const size_t entry = table + 16 * static_cast<size_t>(i);
        EXPECT_EQ(U32(file, entry + 4), sizes[i]);
        EXPECT_EQ(U32(file, entry + 8), QZT_NONE);
        EXPECT_LE(U32(file, entry) + sizes[i], file.size());
        const tBytes surface = Surface(file, i);
        // Averaging equal texels gives the same texel again, (4 x 0x80 + 2) / 4 = 0x80, so the
        // smaller levels are held to the colour of the first.
        for (size_t texel = 0; texel < surface.size(); texel += 4)
            EXPECT_EQ(U32(surface, texel), 0x80112233u);  // blue, green, red, alpha in memory
    }
}

TEST(QztWriter, RangeFormatCarriesItsSevenFloatsAndCubeFacesGoLevelByLevel) {
    tQztFile range = MakeTexture(QZT_LUVW, 8, 8, SolidPixels(8, 8, 0xFFFFFFFFu));
    // Halves such as 0.5 and 6.5 have exact float values, which is why the check below can ask for
    // equality.
    for (int32_t i = 0; i < 7; ++i) range.mRangeConstants[i] = static_cast<float>(i) + 0.5f;
    const tBytes file = QztBytes(range);
    // The seven floats fill bytes 24 to 51, so with this format the table has to start further
    // back than the plain header requires.
    EXPECT_GE(U32(file, 16), QZT_RANGE_HEADER_BYTES);
    for (int32_t i = 0; i < 7; ++i) {
        float value;
        const uint32_t bits = U32(file, 24 + 4 * static_cast<size_t>(i));
        // Copies the bits into a float, as a conversion of the integer would change the value.
        std::memcpy(&value, &bits, sizeof(value));
        EXPECT_EQ(value, static_cast<float>(i) + 0.5f);
    }
    EXPECT_EQ(Surface(file, 0).size(), 4u * 16u);

    tPixels faces[6];
    // The face number sits in the blue byte, the first one in memory, and halving a solid face
    // keeps it. The first byte of a surface therefore tells which face it came from.
    for (int32_t face = 0; face < 6; ++face) faces[face] = SolidPixels(4, 4, 0xFF000000u | static_cast<uint32_t>(face));
    const tBytes cube = QztBytes(MakeCubeTexture(QZT_A8R8G8B8, 4, faces, 2));
    EXPECT_EQ(cube[3], QZT_FLAG_CUBE);
    ASSERT_EQ(cube[10], 12);
    for (int32_t surface = 0; surface < 12; ++surface) {
        const tBytes texels = Surface(cube, surface);
        // The six faces of 4 x 4 come first at 64 bytes, then the six of 2 x 2 at 16. Surface 7 is
        // thus face 1 of the second level, and 7 % 6 = 1.
        ASSERT_EQ(texels.size(), surface < 6 ? 64u : 16u);
        EXPECT_EQ(texels[0], surface % 6);
    }
}

// Values set on the image reach the header as they are, even where they contradict the pixels,
// such as 9 surfaces for an 8 x 8 picture. A file that is wrong in one chosen place can so be
// built from a good one. Without a surface table the offset at byte 16 holds the marker, and
// Surface must not be used on such a file.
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

// Every format family the writer makes, 2D with a full chain and cube, passes the reader's checks, and
// the reader finds each surface's bytes where they were written.
TEST(QztWriter, TheReaderTakesEveryFamilyItWrites) {
    // QZT_P8 and QZT_Z16 are not in this list; the texel layout test below covers what they encode
    // to.
    const uint8_t formats[] = {
        QZT_A8R8G8B8, QZT_R8G8B8, QZT_A4R4G4B4,      QZT_R5G6B5,        QZT_A1R5G5B5, QZT_L8,           QZT_A8,
        QZT_DXT1,     QZT_DXT3,   QZT_DXT5,          QZT_LUVW,          QZT_LUVW2,    QZT_A16B16G16R16, QZT_R16F,
        QZT_G16R16F,  QZT_R32F,   QZT_A32B32G32R32F, QZT_A16B16G16R16F, QZT_Z24,      QZT_Z24S8};
    tPixels pixels(16 * 8);
    // The 128 texels all differ, so bytes from a wrong row or level do not match by chance.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x01030507u);
    tPixels faces[6];
    // The six faces are alike here, so this test can't tell one face from another. The cube with
    // numbered faces above does that.
    for (tPixels& face : faces) face = tPixels(pixels.begin(), pixels.begin() + 64);
    for (uint8_t format : formats) {
        for (const tQztFile& file : {MakeTexture(format, 16, 8, pixels, 0), MakeCubeTexture(format, 8, faces, 0)}) {
            const tBytes bytes = QztBytes(file);
            tQztImage read;
            const char* reason = nullptr;
            // The reason is read only when the check fails. The format goes out as int because a
            // uint8_t would print as a character.
            ASSERT_TRUE(ReadQztImage(bytes.data(), bytes.size(), &read, &reason))
                << "format " << int(format) << (file.mCube ? " cube: " : ": ") << reason;
            ASSERT_EQ(read.mSurfaceCount, static_cast<int32_t>(file.mSurfaces.size()));
            // The flat picture has 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1, five levels. The cube
            // has sides 8, 4, 2 and 1, four levels of six faces.
            EXPECT_EQ(file.mSurfaces.size(), file.mCube ? 6u * 4u : 5u);
            for (int32_t n = 0; n < read.mSurfaceCount; ++n) {
                const tQztSurface surface = read.GetSurface(n);
                // A cube's surfaces go level by level, so surface 13 belongs to level 13 / 6 = 2.
                const int32_t level = file.mCube ? n / 6 : n;
                // The expected size comes from the library's own level layout and not from the
                // writer, so the two calculations are held against each other.
                EXPECT_EQ(surface.mSize,
                          GetQztLevelCopy(format, file.mWidth, file.mHeight, read.mBitsPerTexel, level).GetBytes());
                EXPECT_EQ(tBytes(surface.mData, surface.mData + surface.mSize), file.mSurfaces[n]);
            }
        }
    }
    // The longer side sets the length of the chain: 256 halves eight times until it is 1, which
    // makes nine levels.
    EXPECT_EQ(FullMipCount(256, 128), 9);
    EXPECT_EQ(FullMipCount(1, 1), 1);
}

// One texel of 0x80FF4000 (alpha 0x80, red 0xFF, green 0x40, blue 0) in each stored layout.
TEST(QztWriter, TexelLayoutOfEveryFamily) {
    // The texel has a different value in each channel, so a swapped channel changes the bytes.
    // Narrow formats drop low bits: 0x40 becomes 0x40 >> 2 = 16 in six bits and 0x40 >> 3 = 8 in
    // five. The 16-bit integer format repeats the byte, 0x40 to 0x4040, and stores red first.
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
        {QZT_Z24, {0x00, 0x40, 0xFF}},
        {QZT_Z16, {}},  // no texel size
    };
    // A format without a texel size gives an empty level, so the empty list in the last row is an
    // expected result like the others.
    for (const auto& c : cases)
        EXPECT_EQ(EncodeLevel(c.mFormat, 1, 1, {0x80FF4000u}), c.mBytes) << "format " << int(c.mFormat);
    // Four half floats, red first: 0x3C00 is 1.0, 0x3404 is 0.25 x (1 + 4 / 1024) = 0.25098, and
    // 0x3804 is twice that.
    const tBytes wide = EncodeLevel(QZT_A16B16G16R16F, 1, 1, {0x80FF4000u});
    EXPECT_EQ(wide, (tBytes{0x00, 0x3C, 0x04, 0x34, 0x00, 0x00, 0x04, 0x38}));  // 128 / 255 -> 0x3804
}

TEST(QztWriter, BlockFormatsCarryAlphaBeforeTheColourBlock) {
    // Alpha 0xFF in the first two rows, 0x11 in the last two.
    tPixels pixels(16);
    // Red is the same everywhere and only alpha changes, so the colour half of the blocks below
    // has one expected value.
    for (int32_t i = 0; i < 16; ++i) pixels[i] = (i < 8 ? 0xFF000000u : 0x11000000u) | 0x00FF0000u;
    // A 4 x 4 picture is one block. This one is the measure for the other two formats, whose last
    // eight bytes must equal it.
    const tBytes dxt1 = EncodeLevel(QZT_DXT1, 4, 4, pixels);
    ASSERT_EQ(dxt1.size(), 8u);

    const tBytes dxt3 = EncodeLevel(QZT_DXT3, 4, 4, pixels);
    ASSERT_EQ(dxt3.size(), 16u);
    // Four bits of alpha a texel, two texels a byte, two bytes a row: 0xFF becomes F and 0x11
    // becomes 1. Both are multiples of 17, so nothing is rounded.
    EXPECT_EQ(tBytes(dxt3.begin(), dxt3.begin() + 8), (tBytes{0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(tBytes(dxt3.begin() + 8, dxt3.end()), dxt1);

    const tBytes dxt5 = EncodeLevel(QZT_DXT5, 4, 4, pixels);
    ASSERT_EQ(dxt5.size(), 16u);
    // The two end values come first, the larger one leading. Both alphas in the picture are end
    // values, so the indices are only 0 and 1. Eight 3-bit ones set bits 0, 3, 6 and so on up to
    // 21 of the last three bytes, which read 0x49, 0x92, 0x24.
    EXPECT_EQ(dxt5[0], 0xFF);
    EXPECT_EQ(dxt5[1], 0x11);
    // Texels 0..7 index 0, texels 8..15 index 1: bits 24 .. 47 hold eight 3-bit ones.
    EXPECT_EQ(tBytes(dxt5.begin() + 2, dxt5.begin() + 8), (tBytes{0x00, 0x00, 0x00, 0x49, 0x92, 0x24}));
    EXPECT_EQ(tBytes(dxt5.begin() + 8, dxt5.end()), dxt1);
}

TEST(QztWriter, MipLevelsAverageTheTexelsTheyCover) {
    int32_t w = 0, h = 0;
    // The channels are averaged separately and alpha does not weigh the colour. The clear texel
    // counts in full, so blue is 510 / 4, rounded to 0x80; weighted by alpha it would be 510 / 3 =
    // 170.
    const tPixels half = HalveImage(2, 2, {0xFF000000u, 0xFF0000FFu, 0x00000000u, 0xFF0000FFu}, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(half, (tPixels{0xBF000080u}));  // alpha (3 x 255 + 2) / 4, blue (2 x 255 + 2) / 4
    // A side of 1 stays 1 and only the other is halved, so two texels make one here: 0x10 and 0x20
    // give 0x18, 0x30 and 0x50 give 0x40.
    const tPixels column = HalveImage(1, 4, {0x10u, 0x20u, 0x30u, 0x50u}, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(column, (tPixels{0x18u, 0x40u}));
}

TEST(TextureSetWriter, EntriesAreQztImagesInOrder) {
    const tBytes first = QztBytes(MakeTexture(QZT_A8R8G8B8, 2, 2, SolidPixels(2, 2, 0xFFFFFFFFu)));
    const tBytes second = QztBytes(MakeTexture(QZT_DXT1, 4, 4, SolidPixels(4, 4, 0xFF000000u)));
    tBytes image;
    // One name has an extension and one has none, and both must come back as they were given.
    ASSERT_TRUE(MakeTextureSetImage({{"first", first}, {"second.qzt", second}}, &image));
    cBigFile set(image.data(), image.size(), false);
    ASSERT_EQ(set.GetNumFiles(), 2);
    const tBytes* expected[2] = {&first, &second};
    const char* names[2] = {"first", "second.qzt"};
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(set.GetFileName(i), names[i]);
        const tBigFileInfo info = set.GetFileInfo(i);
        // The size has to match before the next lines cut a range of that length out of the image.
        ASSERT_EQ(info.mUncompressedSize, expected[i]->size());
        // The data offset counts from the start of the image and the bytes are stored as they are,
        // so the entry can be compared directly with the texture that went in.
        EXPECT_EQ(tBytes(image.begin() + info.mDataOffset, image.begin() + info.mDataOffset + info.mUncompressedSize),
                  *expected[i]);
    }

    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteTextureSet(folder.File("sets/pair.tex"), {{"first", first}, {"second.qzt", second}}));
    // The file must equal the image made in memory byte for byte, so the same entries must give
    // the same bytes on both ways.
    EXPECT_EQ(ReadAll(folder.File("sets/pair.tex")), image);
}

// Entries are found by index, so leaving the empty one out would move "t2" to index 1. It keeps
// its name and index, with a stored size of 0.
TEST(TextureSetWriter, AnEmptyEntryKeepsItsPlaceWithSizeZero) {
    const tBytes texture = QztBytes(MakeTexture(QZT_A8R8G8B8, 1, 1, {0xFF000000u}));
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteTextureSet(folder.File("gap.tex"), {{"t0", texture}, {"t1", {}}, {"t2", texture}}));
    const tBytes image = ReadAll(folder.File("gap.tex"));
    cBigFile set(image.data(), image.size(), false);
    ASSERT_EQ(set.GetNumFiles(), 3);
    const uint32_t sizes[3] = {static_cast<uint32_t>(texture.size()), 0, static_cast<uint32_t>(texture.size())};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(set.GetFileName(i), ("t" + std::to_string(i)).c_str());
        EXPECT_EQ(set.GetFileInfo(i).mStoredSize, sizes[i]);
    }
    uint32_t size = 1;
    // The entry exists but has no bytes, and asking for its data gives null. Code that walks a set
    // has to expect this.
    EXPECT_EQ(set.GetFileData(1, &size), nullptr);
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
        // A missing file reads as empty and stops here, before the fixed offsets below are used.
        ASSERT_GE(file.size(), QZT_HEADER_BYTES) << f.mName;
        EXPECT_EQ(file[2], 1) << f.mName;
        EXPECT_EQ(file[8], f.mFormat) << f.mName;
    }
    // Byte 3 of the first texel is its alpha: half of full strength is stored as 128 and full
    // strength as 255.
    EXPECT_EQ(Surface(ReadAll(folder.File("data/system/trans50.qzt")), 0)[3], 128);
    EXPECT_EQ(Surface(ReadAll(folder.File("data/system/trans100.qzt")), 0)[3], 255);

    tBytes common;
    ASSERT_TRUE(MakeCommonTextureSet(&common));
    // The set on disk and the one made in memory go through the same checks.
    for (const tBytes& bytes : {ReadAll(folder.File("data/system/firstframe.tex")), common}) {
        cBigFile set(bytes.data(), bytes.size(), false);
        ASSERT_EQ(set.GetNumFiles(), 2);
        // Byte 1 of a texture image is part of its signature and is 1, so this shows that both
        // entries start with a texture at the offset given.
        for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(bytes[set.GetFileInfo(i).mDataOffset + 1], 1);
    }
}

// The render object takes every system texture the sample data has, in the start-up order, with its
// size, format and whole mip chain, and makes a device texture of each.
TEST(RenderSampleData, TheRenderObjectCreatesEverySystemTexture) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    // Declared ahead of the render interface and kept until the end of the test, since the
    // textures below are made through that interface.
    rendertesting::cNullRenderObject object;
    ASSERT_TRUE(object.IsCreated());
    cSubmitRender& render = cSubmitRender::Instance();
    const struct {
        const char* mName;
        int32_t mSize, mFormat, mLevels;
    } files[] = {{"missing", 64, QZT_DXT1, 7},    {"trans100", 8, QZT_A8R8G8B8, 4}, {"trans50", 8, QZT_A8R8G8B8, 4},
                 {"trans25", 8, QZT_A8R8G8B8, 4}, {"trans12", 8, QZT_A8R8G8B8, 4},  {"trans0", 8, QZT_A8R8G8B8, 4},
                 {"bullseye", 64, QZT_DXT5, 7}};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(files)); ++i) {
        const tBytes bytes = ReadAll(folder.File(std::string("data/system/") + files[i].mName + ".qzt"));
        const int32_t handle =
            render.CreateTextureFromFile(bytes.data(), bytes.size(), files[i].mName, MAP_RENDER_SYSTEM_TEX, 0, 0);
        // Handles are given out from 0 in the order of creation, so the order of the list above is
        // part of the check: moving a row changes the handle of each row it passes.
        EXPECT_EQ(handle, i) << files[i].mName;
        const tTexture* texture = render.GetTexture(handle);
        ASSERT_NE(texture, nullptr) << files[i].mName;
        EXPECT_STREQ(texture->mName, files[i].mName);
        EXPECT_EQ(texture->mHWTexture.mWidth, files[i].mSize);
        EXPECT_EQ(texture->mHWTexture.mHeight, files[i].mSize);
        EXPECT_EQ(texture->mHWTexture.mFormat, files[i].mFormat);
        EXPECT_EQ(texture->mMipCount, files[i].mLevels);
        EXPECT_NE(texture->mHWTexture.mDeviceTexture, 0u);
    }
}

// The .qzf entries in order, their headers and records little-endian, and the sample's shapes where its
// records say they are: "A" of the sample font in its box, nothing outside its 5 x 7 shape.
TEST(FontWriter, EntriesRecordsAndSampleShapesAreWhereTheLoaderLooks) {
    const tFontFile font = MakeSampleFont();
    tBytes image;
    ASSERT_TRUE(MakeFontImage(font, &image));
    cBigFile archive(image.data(), image.size(), false);
    ASSERT_EQ(archive.GetNumFiles(), 5);
    const char* names[5] = {"_TEXTURE_", "_FONTHEADER_", "_FONTDATA_", "_KERNINGHEADER_", "_KERNINGDATA_"};
    // Holds image and archive by reference, so it may only be called before image is filled again
    // further down.
    auto entry = [&](int32_t i) {
        const tBigFileInfo info = archive.GetFileInfo(i);
        return tBytes(image.begin() + info.mDataOffset, image.begin() + info.mDataOffset + info.mUncompressedSize);
    };
    for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(archive.GetFileName(i), names[i]);
    // The count comes first as a little-endian word: 95 glyphs, the characters 32 to 126.
    EXPECT_EQ(entry(1), (tBytes{95, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(entry(3), (tBytes{1, 0, 0, 0, 0, 0, 0, 0}));
    // One pair: two characters as 32-bit words, then the adjustment as a signed word, where four
    // bytes of 0xFF are -1.
    EXPECT_EQ(entry(4), (tBytes{'A', 0, 0, 0, 'V', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    const tBytes glyphs = entry(2);
    ASSERT_EQ(glyphs.size(), 95u * 28u);
    // Records are 28 bytes and start with the space, so "A" is record 65 - 32 = 33 and starts at
    // byte 924.
    const size_t a = ('A' - 32) * 28;
    EXPECT_EQ(U32(glyphs, a), static_cast<uint32_t>('A'));
    // The box is stored as fractions of the texture, with left at byte 4 of the record and top at
    // byte 8.
    float left = 0.0f, top = 0.0f;
    std::memcpy(&left, glyphs.data() + a + 4, 4);
    std::memcpy(&top, glyphs.data() + a + 8, 4);
    EXPECT_EQ(U32(glyphs, a + 20), static_cast<uint32_t>(SAMPLE_FONT_ADVANCE));
    EXPECT_EQ(U32(glyphs, a + 24), 0u);  // both offsets

    const tBytes texture = entry(0);
    EXPECT_EQ(texture, font.mTexture);
    const tBytes texels = Surface(texture, 0);
    ASSERT_EQ(texels.size(), 128u * 128u * 4u);
    // The texture is 128 wide and high. Dividing by a power of two is exact, so 8 / 128 = 0.0625
    // comes back as 8 and the cast cuts nothing off.
    const int32_t x0 = static_cast<int32_t>(left * 128.0f), y0 = static_cast<int32_t>(top * 128.0f);
    EXPECT_EQ(x0, 8);
    EXPECT_EQ(y0, 20);
    const uint8_t* rows = GetSampleGlyphRows('A');
    for (int32_t y = 0; y < SAMPLE_FONT_CELL_HEIGHT; ++y)
        for (int32_t x = 0; x < SAMPLE_FONT_CELL_WIDTH; ++x) {
            // A row's five texels are its low five bits, with 0x10 the leftmost, so x = 2 tests
            // 0x04. The test of y stands first so that rows is not read past its seven entries.
            // The rest of the cell must be clear, or a neighbour would show at the glyph's edge.
            const bool set = y < 7 && x < 5 && (rows[y] & (0x10 >> x)) != 0;
            // Four bytes a texel with alpha last, hence the factor 4 and the + 3.
            EXPECT_EQ(texels[((y0 + y) * 128 + x0 + x) * 4 + 3], set ? 255 : 0) << x << "," << y;
        }
    // 31 and 127 are the characters just outside the range 32 to 126, and they have no shape.
    EXPECT_EQ(GetSampleGlyphRows(31), nullptr);
    EXPECT_EQ(GetSampleGlyphRows(127), nullptr);

    // Without pairs there is no kerning data entry.
    tFontFile plain = font;
    plain.mKerning.clear();
    ASSERT_TRUE(MakeFontImage(plain, &image));
    EXPECT_EQ(cBigFile(image.data(), image.size(), false).GetNumFiles(), 4);
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    // The image was overwritten by the font without pairs, so the full one has to be made again
    // before it is compared with the file.
    ASSERT_TRUE(MakeFontImage(font, &image));
    EXPECT_EQ(ReadAll(folder.File("data/system/arial.qzf")), image);
}

}  // namespace

namespace {

TEST(AnimationWriter, HeaderTableAndMasksAreWhereTheReaderLooks) {
    tAnimationFile file;
    file.mSkeletonKey = 0xA1B2C3D4u;
    file.mFrameRate = 20.0f;
    file.mNumFrames = 3;
    tAnimKeyFile first{0, {0.0f, 0.0f, 0.0f, 1.0f}}, last{2, {0.0f, 0.0f, 0.0f, 1.0f}};
    // The tracks are given with the rotation first, so the order checked below comes from the
    // writer and not from this list. The translation has a key on each of the three frames, the
    // rotation only on the first and the last.
    file.mTracks = {{4, ANIM_TRACK_ROTATION, {first, last}}, {9, ANIM_TRACK_RAW_TRANSLATION, {first, {1, {}}, last}}};
    tBytes bytes;
    ASSERT_TRUE(MakeAnimation(file, &bytes));
    EXPECT_EQ(U32(bytes, 0), 0xA1B2C3D4u);
    float duration;
    // The duration was left unset, so it is worked out from the frames: (3 - 1) / 20 = 0.1.
    std::memcpy(&duration, &bytes[4], 4);
    EXPECT_FLOAT_EQ(duration, 0.1f) << "(F - 1) / rate when not given";
    // The table starts at byte 20 with two bytes an entry, the joint and then the type. Two tracks
    // and the end entry take bytes 20 to 25, so the masks start at 26.
    EXPECT_EQ(U16(bytes, 12), 22u + 2 * 2) << "the masks follow the table and its end entry";
    EXPECT_EQ(U16(bytes, 16), 3u);
    EXPECT_EQ(U16(bytes, 18), 2u);
    // Tracks in type order: the translation first; the end entry's type is no track type.
    EXPECT_EQ(bytes[20], 9);
    EXPECT_EQ(bytes[21], ANIM_TRACK_RAW_TRANSLATION);
    EXPECT_EQ(bytes[23], ANIM_TRACK_ROTATION);
    EXPECT_LT(GetAnimTrackOrder(bytes[25]), 0);
    // Masks: frame 0 both, frame 1 the translation, frame 2 both.
    EXPECT_EQ(bytes[26], 3);
    // The bits follow the order of the table, the lowest for its first track. Frame 1 has a key
    // for the translation only, the first track, so its mask is 1 and not 2.
    EXPECT_EQ(bytes[27], 1);
    EXPECT_EQ(bytes[28], 3);
    // Keys that do not start at 0, do not rise or do not end at the last frame are refused.
    for (std::vector<tAnimKeyFile> keys :
         {std::vector<tAnimKeyFile>{{1, {}}, last}, {first, {2, {}}, last}, {first, {1, {}}}}) {
        // Starts from the good file and changes the keys of one track, so a refusal can only come
        // from those keys. The three lists start at frame 1, hold frame 2 twice, and end at frame
        // 1 of 0 to 2.
        tAnimationFile broken = file;
        broken.mTracks[0].mKeys = keys;
        EXPECT_FALSE(MakeAnimation(broken, &bytes));
    }
}

TEST(RenderSampleData, TheZombieBankHoldsTheWalkOfTheSampleCharacter) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    const tBytes bank = ReadAll(folder.File(SAMPLE_ZOMBIE_BANK_PATH));
    cBigFile archive(bank.data(), bank.size(), false);
    uint32_t size = 0;
    // A bank is an archive of archives: the bank holds one per channel, and the channel holds the
    // animations. The lookup also sets size, which opening the inner archive needs.
    const uint8_t* channel = static_cast<const uint8_t*>(archive.GetFileDataByName("fullbody.big", &size));
    ASSERT_NE(channel, nullptr);
    cBigFile fullBody(channel, size, false);
    // From here size is the length of the animation, which the read below depends on.
    const uint8_t* walk = static_cast<const uint8_t*>(fullBody.GetFileDataByName("walk", &size));
    ASSERT_NE(walk, nullptr);
    tAnimation animation;
    ASSERT_TRUE(tAnimation::Read(walk, size, &animation));
    EXPECT_EQ(animation.mSkeletonKey, SAMPLE_CHARACTER_SKELETON_KEY);
    // 31 frames span 30 steps, so one second means 30 frames a second.
    EXPECT_EQ(animation.mNumFrames, 31u);
    EXPECT_FLOAT_EQ(animation.mDuration, 1.0f);
    // It fits the skeleton the sample character's description gives.
    const tBytes descriptionBytes = SampleCharacterChannelInfo();
    tAnimChannelInfo description;
    ASSERT_TRUE(
        tAnimChannelInfo::Read(descriptionBytes.data(), static_cast<uint32_t>(descriptionBytes.size()), &description));
    // Values and tracks may use the full amount the description gives, but the joint is an index
    // and has to stay below the node count.
    EXPECT_LE(animation.mValueBytes, description.mValueSize);
    EXPECT_LE(animation.mNumTracks, description.mNumTracks);
    EXPECT_LT(animation.mHighestJoint, static_cast<int32_t>(SampleCharacter().mNodes.size()));
}

// The pistol's weapon bank is also the bank found by its name: it keeps its aim animation beside the
// hold that every sample weapon's bank has.
TEST(RenderSampleData, ThePistolsBankHoldsItsAimAndItsHold) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    const tBytes bank = ReadAll(folder.File(SAMPLE_PISTOL_BANK_PATH));
    cBigFile archive(bank.data(), bank.size(), false);
    uint32_t size = 0;
    const uint8_t* channel = static_cast<const uint8_t*>(archive.GetFileDataByName("fullbody.big", &size));
    ASSERT_NE(channel, nullptr);
    // Both names are looked up in the full-body channel, so an animation moved to another channel
    // of the bank would not be found here.
    cBigFile fullBody(channel, size, false);
    for (const char* name : {"SamplePistolAim_Anim.anm", "SamplePistol_hold"})
        EXPECT_NE(fullBody.GetFileDataByName(name, &size), nullptr) << name;
}

TEST(RenderSampleData, ThePokerBankHoldsTheSeatedAnimations) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    const tBytes bank = ReadAll(folder.File(SAMPLE_POKER_BANK_PATH));
    cBigFile archive(bank.data(), bank.size(), false);
    uint32_t size = 0;
    const uint8_t* channel = static_cast<const uint8_t*>(archive.GetFileDataByName("fullbody.big", &size));
    ASSERT_NE(channel, nullptr);
    cBigFile fullBody(channel, size, false);
    // The names come from the list shared with the sample data's header, so a name added there
    // must also get an animation in the bank.
    for (const char* name : SAMPLE_POKER_ANIMATIONS) EXPECT_NE(fullBody.GetFileDataByName(name, &size), nullptr) << name;
}

TEST(RenderSampleData, TheParticleFileAndTheEffectsArchiveLoadEveryEffectWithTheMissingEffectFirst) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    const tParticleFile sample = SampleParticleFile();
    // The effects archive, a model the game loads at start, carries the same records among its meshes,
    // and after them the blood the hits on zombies play, whose blobs leave the blood stain.
    std::vector<tParticleEffectFile> archived = sample.mEffects;
    // Appended behind the others, so the indices of the sample effects are the same in both files
    // and the blood effects start at sample.mEffects.size().
    for (const tParticleEffectFile& blood : SampleBloodEffects()) archived.push_back(blood);
    ASSERT_EQ(archived.size(), sample.mEffects.size() + std::size(SAMPLE_BLOOD_EFFECT_NAMES));
    for (const char* path : {SAMPLE_PARTICLE_FILE_PATH, "data/models/effects.big"}) {
        SCOPED_TRACE(path);
        const std::vector<tParticleEffectFile>& expected =
            std::string(path) == SAMPLE_PARTICLE_FILE_PATH ? sample.mEffects : archived;
        tBytes image = ReadAll(folder.File(path));
        cBigFile archive;
        ASSERT_TRUE(archive.SetBuffer(path, image.data(), image.size(), false, false));
        int32_t count = 0;
        cParticleEffect* effects = LoadParticleEffects(archive, &count);
        ASSERT_NE(effects, nullptr);
        // Makes the two lengths equal, which the loops below rely on when they index both lists
        // with one counter.
        ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
        EXPECT_STREQ(effects[0].mName, "missing_effect");
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(effects[i].mName, expected[i].mName);
            EXPECT_EQ(effects[i].mNumEmitters, static_cast<int32_t>(expected[i].mEmitters.size()));
            // An effect whose particles have no life or whose burst has no length would load but
            // show nothing.
            EXPECT_GT(effects[i].mParticleLife, 0.0f);
            EXPECT_GT(effects[i].mBurstLength, 0);
        }
        // For the particle file count equals the starting index, so this loop runs only for the
        // effects archive.
        for (int32_t i = static_cast<int32_t>(sample.mEffects.size()); i < count; ++i) {
            EXPECT_EQ(effects[i].mEmitters[0].mBlobType, SAMPLE_BLOOD_BLOB_TYPE) << effects[i].mName;
            EXPECT_GT(effects[i].mEmitters[0].mBlobRadiusMaximum, 0.0f) << effects[i].mName;
        }
        // Point, box, ring and line emitters, in that order.
        const uint8_t shapes[] = {particlefile::SHAPE_POINT, particlefile::SHAPE_BOX, particlefile::SHAPE_RING,
                                  particlefile::SHAPE_LINE};
        for (int32_t i = 0; i < 4 && i < count; ++i) EXPECT_EQ(effects[i].mEmitters[0].mShapeType, shapes[i]);
        // The loaded array belongs to the caller and is given back in each round, before the next
        // file is loaded.
        DestroyParticleEffects(effects);
    }
    // Every texture an emitter names is in the sample data: one of the system textures the render object
    // loads at start, found by its name, or another file, loaded by its path.
    const std::vector<std::string> systemTextures = {"missing", "trans100", "trans50", "trans25", "trans12", "trans0"};
    for (const tParticleEffectFile& effect : archived)
        for (const tParticleEmitterFile& emitter : effect.mEmitters) {
            const std::string& name = emitter.mTextureName;
            // A slash tells a path from a name: paths must exist in the written folder, names must
            // be in the list above.
            if (name.find('/') != std::string::npos)
                EXPECT_TRUE(std::filesystem::exists(folder.File(name))) << name << " of " << effect.mName;
            else
                EXPECT_NE(std::find(systemTextures.begin(), systemTextures.end(), name), systemTextures.end())
                    << name << " of " << effect.mName;
        }
}

}  // namespace

namespace {

TEST(AnimBankWriter, ChannelsGoUnderTheirNamesAndEmptyOnesAreLeftOut) {
    renderdata::tAnimBankFile bank;
    // Two channels are filled, the higher one first, and the others stay empty. Channel 1 goes
    // into the image as "root.big" and channel 4 as "hand.big".
    bank.mChannels[4] = {{"grip", {1, 2, 3, 4}}};
    bank.mChannels[1] = {{"turn", {5, 6, 7, 8}}, {"lean", {9, 10, 11, 12}}};
    tBytes image;
    ASSERT_TRUE(renderdata::MakeAnimBankImage(bank, &image));
    cBigFile archive(image.data(), image.size(), false);
    ASSERT_EQ(archive.GetNumFiles(), 2);
    int32_t index = -1;
    // Only the result of the search matters; index just receives a value the test does not use.
    EXPECT_TRUE(archive.FindFile("root.big", &index));
    EXPECT_TRUE(archive.FindFile("hand.big", &index));
    EXPECT_FALSE(archive.FindFile("fullbody.big", &index));
    uint32_t size = 0;
    const uint8_t* root = static_cast<const uint8_t*>(archive.GetFileDataByName("root.big", &size));
    ASSERT_NE(root, nullptr);
    // The channel's bytes are an archive of their own, opened with the size the lookup has just
    // set. The same variable then takes the size of "lean".
    cBigFile channel(root, size, false);
    ASSERT_EQ(channel.GetNumFiles(), 2);
    EXPECT_TRUE(channel.FindFile("turn", &index));
    const uint8_t* lean = static_cast<const uint8_t*>(channel.GetFileDataByName("lean", &size));
    ASSERT_NE(lean, nullptr);
    EXPECT_EQ(tBytes(lean, lean + size), tBytes({9, 10, 11, 12}));
}

}  // namespace

// Every sample character rig loads as a model from its file under its row's name; the actor skeleton has
// each bone of the slot table at the kind's index and its parents before it; the other rigs' nodes are
// the actor skeleton's, by name.
TEST(RenderSampleData, TheSampleCharacterRigsLoadWithEveryBoneWhereTheSlotTablePutsIt) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteSampleData(folder.Path()));
    rendertesting::cNullRenderObject object;
    ASSERT_TRUE(object.IsCreated());
    cSubmitRender& render = cSubmitRender::Instance();
    // The path depends on kind and part. A kind without a row, such as 1 here, gives an empty path
    // and not an error.
    EXPECT_EQ(SampleCharacterPath(8, SAMPLE_PART_UPPER_BODY), "data/skeleton/longcloakupperbdy.big");
    EXPECT_EQ(SampleCharacterPath(1, SAMPLE_PART_FULL_BODY), "");
    EXPECT_EQ(SampleCinematicPath(0), "data/skeleton/cineplayer.big");
    EXPECT_EQ(SampleCinematicPath(1), "");
    for (int32_t kind : SAMPLE_CHARACTER_KINDS) {
        {
            // The cinematic row is the full-body rig again, in one file.
            const std::string path = SampleCinematicPath(kind);
            const tBytes bytes = ReadAll(folder.File(path));
            ASSERT_FALSE(bytes.empty()) << path;
            const cModel* cine =
                render.GetModel(render.CreateModel(bytes.data(), static_cast<uint32_t>(bytes.size()), path.c_str(), 0, 0));
            ASSERT_NE(cine, nullptr) << path;
            EXPECT_EQ(cine->GetNumNodes(), SampleCharacterBoneCount(kind)) << path;
        }
        // The full body must be the first part loaded. The other parts look their node names up in
        // it, and until it is loaded its pointer is null.
        const cModel* rigs[NUM_SAMPLE_CHARACTER_PARTS] = {};
        for (int32_t part = 0; part < NUM_SAMPLE_CHARACTER_PARTS; ++part) {
            const std::string path = SampleCharacterPath(kind, part);
            const tBytes bytes = ReadAll(folder.File(path));
            ASSERT_FALSE(bytes.empty()) << path;
            rigs[part] = render.GetModel(
                render.CreateModel(bytes.data(), static_cast<uint32_t>(bytes.size()), path.c_str(), 0, 0));
            ASSERT_NE(rigs[part], nullptr) << path;
            ASSERT_GT(rigs[part]->GetNumNodes(), 1) << path;
            // With parents ahead of their children, one pass in index order can place the nodes,
            // and the walk up the parents further down is sure to end.
            for (int32_t n = 0; n < rigs[part]->GetNumNodes(); ++n)
                EXPECT_LT(rigs[part]->GetNode(n)->mParent, n) << path << " node " << n;
            if (part == SAMPLE_PART_FULL_BODY) continue;
            for (int32_t n = 0; n < rigs[part]->GetNumNodes(); ++n) {
                const char* name = rigs[part]->GetNode(n)->mName;
                // The first 15 characters are the whole prefix, so nodes that begin with it are
                // let off: they belong to the upper body alone and have no counterpart in the full
                // body.
                if (std::strncmp(name, "upperbody_extra", 15) != 0) {
                    EXPECT_GE(rigs[SAMPLE_PART_FULL_BODY]->FindNode(name), 0) << path << " " << name;
                }
            }
        }
        const cModel& body = *rigs[SAMPLE_PART_FULL_BODY];
        EXPECT_EQ(body.GetNumNodes(), SampleCharacterBoneCount(kind));
        EXPECT_GE(body.GetNumNodes(), kind == 8 ? 112 : 98);
        for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot) {
            // A negative index means that this kind has no bone for the slot.
            const int32_t index = GetBoneSlotIndex(kind, slot);
            if (index < 0) continue;
            // The slots from BONE_UB_TRANSROOT to BONE_UB_LEFT_HAND_PROP index the upper-body rig
            // and the rest index the full body, so the limit depends on the slot. Checking against
            // the wrong rig could let an index past its end.
            ASSERT_LT(index, (slot >= BONE_UB_TRANSROOT && slot <= BONE_UB_LEFT_HAND_PROP)
                                 ? rigs[SAMPLE_PART_UPPER_BODY]->GetNumNodes()
                                 : body.GetNumNodes())
                << kind << " " << GetBoneName(slot);
        }
        // Named by the lower slot where two share an index, and standing: head above the feet, hands apart.
        EXPECT_STREQ(body.GetNode(GetBoneSlotIndex(kind, BONE_HEAD))->mName, "head");
        EXPECT_STREQ(body.GetNode(GetBoneSlotIndex(kind, BONE_LEFT_HAND))->mName, "left_hand");
        if (kind != 9) {  // kind 9's hand prop bone is its hand
            EXPECT_GE(rigs[SAMPLE_PART_HAND]->FindNode("right_hand_prop"), 0);
        }
        EXPECT_GE(rigs[SAMPLE_PART_FACE]->FindNode("head"), 0);
        // Adds up the bind heights from the bone to its root, which ends the walk with a negative
        // parent. Rotations are not applied, so the sum is the standing height only while the bind
        // pose does not turn these bones' offsets.
        const auto height = [&](int32_t slot) {
            float y = 0.0f;
            for (int32_t n = GetBoneSlotIndex(kind, slot); n >= 0; n = body.GetNode(n)->mParent)
                y += body.GetNode(n)->mBindTranslation.y;
            return y;
        };
        // The tolerance covers the rounding of adding several floats along the chain.
        EXPECT_NEAR(height(BONE_HEAD), 1.7f, 1e-4f) << kind;
        EXPECT_NEAR(height(BONE_LEFT_FOOT), 0.05f, 1e-4f) << kind;
    }
}

// The sample bodies draw solid whatever the node before them left set: every drawn strip of the zombie
// sets' three detail levels, of the actors' body and of the cut zombie starts with the opaque draw
// state, and a shadow caster's block entry still sets the depth program and goes back to the list's
// geometry. Without a draw state of its own a crowd's bulk block drew with the sun's additive one.
TEST(RenderSampleData, TheSampleBodiesDrawSolidWhateverDrewBefore) {
    tModelFile rigs[NUM_SAMPLE_CHARACTER_PARTS];
    ASSERT_TRUE(SampleCharacterRigs(0, rigs));
    const std::pair<std::string, tModelFile> bodies[] = {
        {"zombie_fat level 1", SampleZombieSetModel("zombie_fat", 1)},
        {"zombie_fat level 2", SampleZombieSetModel("zombie_fat", 2)},
        {"zombie_skinny level 3", SampleZombieSetModel("zombie_skinny", 3)},
        {"actor body", rigs[SAMPLE_PART_FULL_BODY]},
        {"cut zombie", SampleCutZombie()},
    };
    for (const auto& [name, model] : bodies) {
        int32_t drawn = 0;
        for (const tModelMeshFile& mesh : model.mMeshes) {
            // Collision meshes are not drawn, so they need no draw state.
            if (mesh.mCollision) continue;
            for (const tModelStripFile& strip : mesh.mStrips) {
                // A strip without commands or without a material draws nothing. The ones that are
                // left are counted, so that a body whose strips are all skipped fails after the
                // loop instead of passing unchecked.
                if (strip.mCommands.empty() || strip.mMaterial < 0) continue;
                ++drawn;
                // The draw state takes two words, the command with its first half and then the
                // second half.
                ASSERT_GE(strip.mCommands.size(), 2u) << name;
                EXPECT_EQ(strip.mCommands[0], MakeCommand(SET_DRAW_STATE, DEFAULT_DRAW_STATE_A))
                    << name << " " << mesh.mName;
                EXPECT_EQ(strip.mCommands[1], DEFAULT_DRAW_STATE_B) << name << " " << mesh.mName;
                // A negative index means the strip has no block entry to check.
                if (strip.mBlockIndex < 0) continue;
                const size_t block = static_cast<size_t>(strip.mBlockIndex);
                // The entry takes three words: the shader command, its operand, and the jump back
                // at block + 2.
                ASSERT_LT(block + 2, strip.mCommands.size()) << name;
                EXPECT_EQ(CommandOpcode(strip.mCommands[block]), static_cast<uint32_t>(SET_SHADER)) << name;
                // The upper 24 bits are a signed distance in words, so the shift is made on a
                // signed value. A distance of -10 in an entry at word 12 leads to word 2. The
                // result is kept in 64 bits so that a target before the start shows as negative.
                const uint32_t back = strip.mCommands[block + 2];
                ASSERT_EQ(CommandOpcode(back), static_cast<uint32_t>(CMD_REF)) << name;
                // Relative to the block entry, where the draw side enters the list.
                const int64_t target = static_cast<int64_t>(block) + (static_cast<int32_t>(back) >> 8);
                ASSERT_GE(target, 0) << name;
                ASSERT_LT(target, static_cast<int64_t>(strip.mCommands.size())) << name;
                // The target has to be the vertex declaration. Landing past it would draw with
                // whatever geometry was set before.
                EXPECT_EQ(CommandOpcode(strip.mCommands[static_cast<size_t>(target)]),
                          static_cast<uint32_t>(SET_VERTEX_DECL))
                    << name << ": the depth pass draws the strip's geometry";
            }
        }
        EXPECT_GT(drawn, 0) << name;
    }
}

// The casino machines' model: the meshes go by the names the machines show and hide them by, the cabinet
// and the idle screen are lit through their materials, and the live screen's one sampler takes the texture
// pushed under the screen's sampler name (no material texture over it), drawn solid; its picture's top
// row is at the slab's top.
TEST(RenderSampleData, TheMachineModelsLiveScreenSamplesThePushedScreenTexture) {
    const tModelFile model = SampleMachine();
    // The command holds the hash of the sampler's name and not the text, so the same hash is
    // worked out here for the comparison.
    const uint32_t screen = HashTextCrc(SAMPLE_MACHINE_SCREEN_SAMPLER);
    std::vector<std::string> names;
    for (const tModelMeshFile& mesh : model.mMeshes) {
        // Noted before collision meshes are skipped, because the list at the end includes the
        // collision mesh.
        names.push_back(mesh.mName);
        if (mesh.mCollision) continue;
        ASSERT_EQ(mesh.mStrips.size(), 1u) << mesh.mName;
        const std::vector<uint32_t>& commands = mesh.mStrips[0].mCommands;
        int32_t dynamic = 0, textures = 0;
        // Steps over a command together with its operand words. Going word by word could take an
        // operand, such as the hash, for a command.
        for (size_t i = 0; i < commands.size(); i += 1 + GetCommandExtraWords(CommandOpcode(commands[i]))) {
            const uint32_t opcode = CommandOpcode(commands[i]);
            // Only sampler 0 counts, here and for the material texture below, as that is the one
            // the two could compete for.
            if (opcode == SET_DYNAMIC_TEXTURE && CommandArgument(commands[i]) == 0) {
                ASSERT_LT(i + 1, commands.size());
                EXPECT_EQ(commands[i + 1], screen) << mesh.mName;
                ++dynamic;
            }
            if (opcode == SET_TEXTURE && CommandSlot(commands[i]) == 0) ++textures;
        }
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(commands[0], MakeCommand(SET_DRAW_STATE, DEFAULT_DRAW_STATE_A)) << mesh.mName;
        const bool live = mesh.mName == "slot_screen_dynamicShape";
        // The live screen has the pushed texture and no material texture, and the other drawn
        // meshes have it the other way round. A material texture on the live screen would compete
        // with the pushed picture for the same sampler.
        EXPECT_EQ(dynamic, live ? 1 : 0) << mesh.mName;
        EXPECT_EQ(textures, live ? 0 : 1) << mesh.mName;
        if (!live) continue;
        // The second texture coordinate of the front face's corners: 0 at the top, 1 at the bottom.
        const tBytes& vertices = mesh.mVertexBuffers[0].mData;
        int32_t front = 0;
        // A vertex is 32 bytes: position at 0, normal at 12 and texture coordinates at 24. That
        // puts y at 4, the normal's z at 20 and the second coordinate at 28.
        for (size_t at = 0; at + 32 <= vertices.size(); at += 32) {
            float y = 0.0f, normal = 0.0f, v = 0.0f;
            std::memcpy(&y, &vertices[at + 4], 4);
            std::memcpy(&normal, &vertices[at + 20], 4);
            std::memcpy(&v, &vertices[at + 28], 4);
            // Only the front face points straight along z; the slab's other sides don't show the
            // picture.
            if (normal != 1.0f) continue;
            ++front;
            // The height 1.35 lies between the slab's lower and upper corners. Swapped coordinates
            // would show the picture upside down.
            EXPECT_EQ(v, y > 1.35f ? 0.0f : 1.0f) << "at byte " << at;
        }
        // Four corners make the face. Without this count the check above would also pass if no
        // vertex faced the front.
        EXPECT_EQ(front, 4);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"slot_machineShape", "slot_screen_staticShape",
                                               "slot_screen_dynamicShape", "slotmachine_collision"}));
}
