// Textures: the .qzt reader's checks, the texture manager's sharing, overrides and releases, and the
// render object's creation and level uploads on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/qztimage.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using renderdata::tQztFile;
using testsupport::cAssertRecorder;

// Serialises a one-colour texture to image bytes. A level count of 0 asks for the whole chain down
// to 1x1: 256x128 then gives nine levels, 16x8 five.
tBytes Solid(uint8_t format, int32_t width, int32_t height, int32_t levels = 1, uint32_t argb = 0xFF336699u) {
    return renderdata::QztBytes(
        renderdata::MakeTexture(format, width, height, renderdata::SolidPixels(width, height, argb), levels));
}

// Overwrites four bytes, lowest byte first, so 0xFFFFFFF0 is stored as F0 FF FF FF. The offset is
// not checked: offset + 4 must not exceed the size of the buffer.
void PutWord(tBytes& bytes, size_t offset, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
// Reads back what PutWord writes. The top byte is widened to unsigned before the shift, because a
// byte of 0x80 or more moved up by 24 would reach the sign bit of an int.
uint32_t Word(const tBytes& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// ---- The format table and the reader ----

TEST(QztFormatTest, CodesWithoutADeviceFormatMapToNone) {
    // A result of 0 stands for "no device format". The reader test below relies on it: it patches
    // in code 6 from this list and expects a refusal.
    for (int32_t code : {6, 11, 12, 13, 14, 15, 21, 26, 27, 28, 29, 30, 34, 35, 200})
        EXPECT_EQ(TextureFormatToD3DFormat(code), 0) << code;
    // Two codes share one device format, so the mapping can't be turned round to get the code back
    // from the device format.
    EXPECT_EQ(TextureFormatToD3DFormat(31), graphics::D3DFMT_DXT5);
    EXPECT_EQ(TextureFormatToD3DFormat(32), graphics::D3DFMT_DXT5);
    EXPECT_EQ(TextureFormatToD3DFormat(0), graphics::D3DFMT_A8R8G8B8);
    EXPECT_EQ(TextureFormatToD3DFormat(1), graphics::D3DFMT_X8R8G8B8);
    EXPECT_STREQ(GetTextureFormatName(19), "A16B16G16R16F");
    // Names and device formats are separate tables: 34 has a name although it maps to no device
    // format, while 35 has neither.
    EXPECT_STREQ(GetTextureFormatName(34), "G8B8");
    EXPECT_STREQ(GetTextureFormatName(35), "?");
}

// Checks how many rows a level copy takes and how many bytes each row has. Block formats count in
// 4x4 blocks rounded up, texel formats in texels, and a side that would shrink to zero counts as
// one.
TEST(QztFormatTest, LevelCopiesOfBlockAndTexelFormats) {
    struct tCase {
        int32_t mFormat, mWidth, mHeight, mBits, mLevel;
        uint32_t mRows, mRowBytes;
    };
    // Format 8 at 256x128 has 128 / 4 = 32 rows of 64 blocks at 8 bytes, so 512 bytes; format 10
    // has 16-byte blocks, so 1024. Level 1 of 12x12 is 6x6, which rounds up to 2x2 blocks: two
    // rows of 16 bytes. Level 2 of 8x2 at 16 bits is 2 texels wide and its height is held at 1,
    // giving one row of 4 bytes.
    const tCase cases[] = {
        {8, 256, 128, 0, 0, 32, 512}, {8, 256, 128, 0, 5, 1, 16},      {8, 256, 128, 0, 6, 1, 8},
        {8, 256, 128, 0, 8, 1, 8},    {10, 256, 128, 0, 0, 32, 1024},  {31, 16, 16, 0, 3, 1, 16},
        {8, 12, 12, 0, 1, 2, 16},     {0, 256, 128, 32, 0, 128, 1024}, {0, 256, 128, 32, 8, 1, 4},
        {3, 8, 2, 16, 2, 1, 4},
    };
    for (const tCase& c : cases) {
        const tQztLevelCopy copy = GetQztLevelCopy(c.mFormat, c.mWidth, c.mHeight, c.mBits, c.mLevel);
        EXPECT_EQ(copy.mRows, c.mRows) << c.mFormat << " level " << c.mLevel;
        EXPECT_EQ(copy.mRowBytes, c.mRowBytes) << c.mFormat << " level " << c.mLevel;
    }
}

TEST(QztReaderTest, ReadsTwoDimensionalAndCubeImages) {
    // Halving 256 down to 1 takes eight steps, hence the nine levels expected below, numbered 0 to
    // 8.
    const tBytes chain = Solid(renderdata::QZT_DXT1, 256, 128, 0);
    tQztImage image;
    const char* reason = nullptr;
    ASSERT_TRUE(ReadQztImage(chain.data(), chain.size(), &image, &reason)) << reason;
    EXPECT_EQ(image.mWidth, 256);
    EXPECT_EQ(image.mHeight, 128);
    EXPECT_EQ(image.mMipCount, 9);
    EXPECT_FALSE(image.mCube);
    ASSERT_NE(image.GetSurface(0).mData, nullptr);
    // Asking for the surface just past the last level gives a null data pointer, so a caller can
    // probe an index without knowing the count.
    EXPECT_EQ(image.GetSurface(9).mData, nullptr);

    renderdata::tPixels faces[6];
    // The face number goes into the lowest colour byte, which makes the six faces differ from each
    // other.
    for (int32_t f = 0; f < 6; ++f) faces[f] = renderdata::SolidPixels(8, 8, 0xFF000000u | f);
    const tBytes cube = renderdata::QztBytes(renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, 8, faces, 2));
    ASSERT_TRUE(ReadQztImage(cube.data(), cube.size(), &image, &reason)) << reason;
    EXPECT_TRUE(image.mCube);
    // Surfaces count faces times levels, 6 * 2 here, whereas mMipCount stays the number of levels
    // per face.
    EXPECT_EQ(image.mSurfaceCount, 12);
    EXPECT_EQ(image.mMipCount, 2);
    // The same cube in the half-float format is also asked for with two levels, but it reads back
    // with one.
    const tBytes halfCube =
        renderdata::QztBytes(renderdata::MakeCubeTexture(renderdata::QZT_A16B16G16R16F, 8, faces, 2));
    ASSERT_TRUE(ReadQztImage(halfCube.data(), halfCube.size(), &image, &reason)) << reason;
    EXPECT_EQ(image.mMipCount, 1);
}

// Each case damages one property of an otherwise good image, so a refusal can be put down to that
// property. The cases cover the header, the surface table, the sizes, the format, the cube rules
// and the range constants.
TEST(QztReaderTest, RefusesMalformedImages) {
    // The base image has five levels (16, 8, 4, 2, 1 wide) and 32-bit texels; the patches below
    // are chosen against these numbers.
    const tBytes good = Solid(renderdata::QZT_A8R8G8B8, 16, 8, 0);
    // The header word at byte 16 holds the offset of the surface table. Reading it here lets the
    // later patches hit table entries without a fixed table position.
    const size_t table = Word(good, 16);
    struct tCase {
        const char* mWhat;
        tBytes mBytes;
    };
    std::vector<tCase> cases;
    // Copies the good bytes before changing them, so the cases don't pile up on one another and
    // their order doesn't matter.
    auto patched = [&](const char* what, auto change) {
        tBytes bytes = good;
        change(bytes);
        cases.push_back({what, bytes});
    };
    patched("header cut short", [](tBytes& b) { b.resize(20); });
    patched("zero width", [](tBytes& b) { b[4] = b[5] = 0; });
    // Byte 11 holds the bits per texel. The value has to agree with the format, which needs 32
    // here, not 16.
    patched("bits per texel", [](tBytes& b) { b[11] = 16; });
    patched("no surfaces", [](tBytes& b) { b[10] = 0; });
    // Byte 10 holds the level count; 6 is one more than a 16x8 image can have, the smallest count
    // that must be refused.
    patched("more levels than the size", [](tBytes& b) { b[10] = 6; });
    // The table now starts inside the file but with only 8 bytes left, too few for five entries
    // that each hold at least an offset and a size.
    patched("table outside", [](tBytes& b) { PutWord(b, 16, static_cast<uint32_t>(b.size() - 8)); });
    patched("no table", [](tBytes& b) { PutWord(b, 16, QZT_NONE); });
    // The first table word is the first surface's offset. Added to the 512-byte size in 32 bits,
    // 0xFFFFFFF0 would wrap round to 0x1F0, which lies inside the file, so a bounds check on such
    // a sum would let it through.
    patched("surface outside", [&](tBytes& b) { PutWord(b, table, 0xFFFFFFF0u); });
    patched("surface without data", [&](tBytes& b) { PutWord(b, table + 16, QZT_NONE); });
    // The word after the offset is the surface's size. Level 0 needs 16 * 8 * 4 = 512 bytes, so
    // 511 is the closest size that must be refused.
    patched("surface too small", [&](tBytes& b) { PutWord(b, table + 4, 16 * 8 * 4 - 1); });
    patched("unsupported format", [](tBytes& b) { b[8] = 6; });
    // The flag is added to the 16x8 image, whose sides differ, while a cube needs square faces.
    patched("cube not square", [](tBytes& b) { b[3] |= QZT_FLAG_CUBE; });
    {
        tQztFile file = renderdata::MakeTexture(renderdata::QZT_LUVW, 8, 8, renderdata::SolidPixels(8, 8, 0), 1);
        tBytes bytes = renderdata::QztBytes(file);
        // The range constants belong to this format's file, so cutting the bytes to 40 must be
        // caught before the reader takes seven floats from them.
        bytes.resize(40);
        cases.push_back({"range constants cut short", bytes});
    }
    {
        renderdata::tPixels faces[6];
        for (auto& face : faces) face = renderdata::SolidPixels(4, 4, 0);
        tQztFile cube = renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, 4, faces, 1);
        // The count is changed on the structure before it is serialised, so the header announces
        // five surfaces for a cube that needs a multiple of six.
        cube.mSurfaceCount = 5;
        cases.push_back({"cube surfaces not six", renderdata::QztBytes(cube)});
    }
    tQztImage image;
    const char* reason = nullptr;
    // The unpatched image has to be accepted first; if it were refused, every case below would
    // pass without proving anything.
    ASSERT_TRUE(ReadQztImage(good.data(), good.size(), &image, &reason)) << reason;
    for (const tCase& c : cases) {
        EXPECT_FALSE(ReadQztImage(c.mBytes.data(), c.mBytes.size(), &image, &reason)) << c.mWhat;
        EXPECT_NE(reason, nullptr) << c.mWhat;
    }
}

// The table maps a texture handle to two four-component records by hashing with probing. The
// handles 5, 133 and 261 are 128 apart and collide, which forces the later ones into other slots.
TEST(TextureRangeConstantsTest, ProbesPastTakenSlotsAndFindsAfterRemoval) {
    cTextureRangeConstants table;
    const float values[7] = {1, 2, 3, 4, 5, 6, 7};
    table.Add(values, 5);
    table.Add(values, 133);  // same home slot
    table.Add(values, 261);
    table.Remove(133);
    // 261 was placed beyond 133, so the slot emptied by the removal must not end the search before
    // 261 is reached.
    ASSERT_NE(table.Find(261), -1);
    // Seven values fill two vectors of four: the seventh lands in z of the second one, and the
    // spare w is set to zero.
    EXPECT_EQ(table.GetRecord(table.Find(261))[1].z, 7.0f);
    EXPECT_EQ(table.GetRecord(table.Find(261))[1].w, 0.0f);
    EXPECT_EQ(table.Find(133), -1);
    EXPECT_EQ(table.GetCount(), 2);
    // Two records are present and 200 more are offered, which is more than the table holds. The
    // surplus is dropped: the count stops at the number of slots.
    for (int32_t handle = 0; handle < 200; ++handle) table.Add(values, 1000 + handle);
    EXPECT_EQ(table.GetCount(), cTextureRangeConstants::NUM_SLOTS);
}

// ---- The render object's textures on the null device ----

class TextureTest : public ::testing::Test {
protected:
    // The heap is pushed before the system textures are loaded, so that what they allocate through
    // the texture heap stack comes from the test's own heap. The checks come first, since the
    // later steps use both the render object and the heap index.
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        ASSERT_GT(mHeap.Index(), 0);
        cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mHeap.Index(), MEM_PERM);
        mRender.LoadSystemTextures();
    }
    void TearDown() override {
        // Work left in the queue, such as a deferred upload and the free of its buffer, is run
        // while the test heap still exists and is still on the stack. The pop then balances the
        // push in SetUp.
        GetGPUAssetCreationHelper().ProcessQueue();
        cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
        cAssertRecorder::Clear();
    }
    // Returns the new handle with a reference for the caller. Handle 0 is the missing texture, so
    // the tests take a result above 0 as success and exactly 0 as the fallback after a failure.
    int32_t Create(const tBytes& bytes, const char* name, uint32_t category = 0, uint32_t flags = 0) {
        return mRender.CreateTextureFromFile(bytes.data(), bytes.size(), name, MAP_RENDER, category, flags);
    }
    int32_t Count(int32_t handle) { return mRender.GetTextureManager()->GetObject(handle).GetRefCount(); }
    graphics::cNullDevice& Device() { return mObject.Device(); }
    // Runs one empty frame. Releases that were given a delay are counted down by frames, so the
    // tests call this to make them due.
    void Frame() {
        mRender.BeginFrame(0.016f);
        mRender.EndFrame();
    }
    // Looks through to the device object the texture uses at this moment, which an override or a
    // swap changes. The handle must be live, because the pointer is followed without a check.
    graphics::tObject Object(int32_t handle) { return mRender.GetTexture(handle)->mHWTexture.mDeviceTexture; }

    // Members are destroyed in reverse order, so declaring the heap first keeps it alive until the
    // render object is gone. The reference to the singleton is likewise bound only after mObject
    // has been constructed.
    testsupport::cTestHeap mHeap{1u << 20, "texture test heap"};
    rendertesting::cNullRenderObject mObject;
    cSubmitRender& mRender = cSubmitRender::Instance();
};

TEST_F(TextureTest, BuiltInMissingTextureIsHandleZeroAndSystemTexturesFollowInOrder) {
    // No "data/system" here: the built-in missing texture stands in, and every system texture is it.
    EXPECT_EQ(mRender.GetMissingTexture(), 0);
    ASSERT_NE(mRender.GetTexture(0), nullptr);
    EXPECT_EQ(mRender.GetTexture(0)->mHWTexture.mWidth, 8);
    EXPECT_NE(Object(0), 0u);
    for (int32_t i = 0; i < cSubmitRender::NUM_SYSTEM_TEXTURES; ++i) EXPECT_EQ(mRender.GetSystemTexture(i), 0);
    // Each system slot holds its own reference to the shared fallback, so the count equals the
    // number of slots and releasing them all frees handle 0.
    EXPECT_EQ(Count(0), cSubmitRender::NUM_SYSTEM_TEXTURES);
    mRender.ReleaseSystemTextures();
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_EQ(mRender.GetTexture(0), nullptr);
}

TEST_F(TextureTest, BadSignatureGivesTheMissingTextureWithoutAnything) {
    tBytes bytes = Solid(renderdata::QZT_A8R8G8B8, 4, 4);
    // Byte 2 belongs to the signature. With it wrong the data isn't taken for an image at all,
    // which is why nothing is logged, unlike the malformed image in the next test.
    bytes[2] = 2;
    const int32_t before = Count(0);
    const int32_t used = mRender.GetTextureManager()->GetCount();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Create(bytes, "bad"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The fallback is handed out with a reference of its own, so a caller can release what it got
    // without knowing that the load failed.
    EXPECT_EQ(Count(0), before + 1);
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), used);
}

TEST_F(TextureTest, MalformedImageIsLoggedAndGivesTheMissingTexture) {
    tBytes bytes = Solid(renderdata::QZT_A8R8G8B8, 4, 4);
    // Claims nine levels for a 4x4 image, which can have three at most. The signature is still
    // good, so the reader refuses the image with a logged reason.
    bytes[10] = 9;
    const int32_t used = mRender.GetTextureManager()->GetCount();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Create(bytes, "broken"), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Texture broken refused"), std::string::npos);
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), used);
}

TEST_F(TextureTest, LoadsShareByBaseNameAndCategory) {
    // Threads are started before the asynchronous file system, and at the end the file system is
    // shut down before the threads.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    // Two files in different folders with the same base name: sharing goes by the base name and
    // the category, not by the path.
    for (const char* path : {"a/b/wall.qzt", "c/wall.qzt"}) {
        std::filesystem::create_directories(std::filesystem::path(folder.File(path)).parent_path());
        ASSERT_TRUE(renderdata::WriteQztFile(
            folder.File(path),
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 1))));
    }
    const int32_t first = mRender.LoadTexture(folder.File("a/b/wall.qzt").c_str(), MAP_RENDER, 7, 0);
    ASSERT_GT(first, 0);
    EXPECT_STREQ(mRender.GetTexture(first)->mName, "wall");
    // The second path is never turned into a texture of its own; the existing handle comes back
    // with one more reference.
    EXPECT_EQ(mRender.LoadTexture(folder.File("c/wall.qzt").c_str(), MAP_RENDER, 7, 0), first);
    EXPECT_EQ(Count(first), 2);
    const int32_t other = mRender.LoadTexture(folder.File("c/wall.qzt").c_str(), MAP_RENDER, 8, 0);
    EXPECT_NE(other, first);
    EXPECT_GT(other, 0);
    // The mask selects which category bits are compared. All bits set demands exactly category 8,
    // and so tells apart the two textures named "wall".
    EXPECT_EQ(mRender.FindTexture("wall", 0xFFFFFFFFu, 8), other);
    // Not there at all: the missing texture.
    EXPECT_EQ(mRender.LoadTexture(folder.File("nothing.qzt").c_str(), MAP_RENDER, 7, 0), 0);

    // Not a loose file: the entry of that file name in the streamed-assets archive.
    tBytes archive;
    ASSERT_TRUE(renderdata::MakeTextureSetImage({{"floor.qzt", Solid(renderdata::QZT_DXT1, 8, 8)}}, &archive));
    std::ofstream(folder.File("streamed.big"), std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    cBigFile streamed;
    ASSERT_TRUE(streamed.Load(folder.File("streamed.big").c_str(), MAP_RENDER, mHeap.Index(), MEM_PERM));
    mRender.SetStreamedAssetsArchive(&streamed);
    // Only the file name is looked up in the archive: the folders in this path exist neither on
    // disk nor in the entry "floor.qzt".
    const int32_t floor = mRender.LoadTexture("data/levels/floor.qzt", MAP_RENDER, 0, 0);
    // The render object only points at the local archive, so the pointer is cleared before the
    // archive goes out of scope, and before an assertion can leave the test early.
    mRender.SetStreamedAssetsArchive(nullptr);
    ASSERT_GT(floor, 0);
    EXPECT_EQ(mRender.GetTexture(floor)->mHWTexture.mFormat, 8);
    // The handle first appears twice because two loads returned it, each with its own reference.
    for (int32_t handle : {first, first, other, floor}) mRender.GetTextureManager()->ReleaseTexture(handle, true);
    cFileSystem::Shutdown();
    ShutdownThreads();
}

TEST_F(TextureTest, NamesAreCutBeforeTheyAreHashedAndCompared) {
    const std::string longName(60, 'n');
    const int32_t handle = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), longName.c_str());
    ASSERT_GT(handle, 0);
    // The name field holds 48 bytes with the terminator, so 47 of the 60 characters survive.
    EXPECT_EQ(std::strlen(mRender.GetTexture(handle)->mName), 47u);
    EXPECT_EQ(mRender.FindTexture(longName.substr(0, 47).c_str(), 0xFFFFFFFFu, 0), handle);
    // The searched name is cut in the same way before hashing, so 61 characters that agree in the
    // first 47 still find the texture. Hashing the full text would miss it.
    EXPECT_EQ(mRender.FindTexture((longName + "x").c_str(), 0xFFFFFFFFu, 0), handle);
    EXPECT_EQ(mRender.FindTexture("n", 0xFFFFFFFFu, 0), -1);
    // The base name stops at the first dot after the last separator.
    char name[48];
    // Both kinds of slash count as separators. The dot in the folder "x.y" is ignored, and
    // "tex.big.qzt" ends at its first dot, not its last.
    cSubmitRender::GetFileBaseName("data\\levels/x.y/tex.big.qzt", name, sizeof(name));
    EXPECT_STREQ(name, "tex");
}

TEST_F(TextureTest, UploadsEveryLevelAndFaceOnTheDevice) {
    const tQztFile file =
        renderdata::MakeTexture(renderdata::QZT_DXT1, 256, 128, renderdata::SolidPixels(256, 128, 0xFF00FF00u), 0);
    const tBytes bytes = renderdata::QztBytes(file);
    // Empties the call log, so the lock count below covers this one creation: one lock for each of
    // the nine levels.
    Device().TakeCalls();
    const int32_t handle = Create(bytes, "dxt");
    ASSERT_GT(handle, 0);
    const tTexture& texture = *mRender.GetTexture(handle);
    EXPECT_EQ(texture.mMipCount, 9);
    EXPECT_EQ(texture.mHWTexture.mPool, graphics::D3DPOOL_MANAGED);
    int32_t locks = 0;
    for (const graphics::tCall& call : Device().GetCalls()) locks += call.mCall == graphics::eCall::LockTexture;
    EXPECT_EQ(locks, 9);
    // These levels stand for the largest, one of a single block row (8x4), and the 1x1 end of the
    // chain, which still takes a whole 8-byte block.
    for (int32_t level : {0, 5, 8}) {
        const tBytes stored = Device().GetLevelBytes(Object(handle), 0, static_cast<uint32_t>(level));
        const tBytes& surface = file.mSurfaces[static_cast<size_t>(level)];
        ASSERT_GE(stored.size(), surface.size()) << level;
        EXPECT_EQ(0, std::memcmp(stored.data(), surface.data(), surface.size())) << level;
    }

    renderdata::tPixels faces[6];
    for (int32_t f = 0; f < 6; ++f) faces[f] = renderdata::SolidPixels(8, 8, 0xFF000010u + f);
    const tQztFile cubeFile = renderdata::MakeCubeTexture(renderdata::QZT_A8R8G8B8, 8, faces, 2);
    const int32_t cube = Create(renderdata::QztBytes(cubeFile), "cube");
    ASSERT_GT(cube, 0);
    EXPECT_EQ(mRender.GetTexture(cube)->mMipCount, 2);
    // The file stores all six faces of a level before the next level, so face 2 of level 1 is
    // surface 1 * 6 + 2 = 8. Swapping the two loops' roles in that index would put pictures on the
    // wrong faces.
    for (uint32_t level = 0; level < 2; ++level)
        for (uint32_t face = 0; face < 6; ++face)
            EXPECT_EQ(Device().GetLevelBytes(Object(cube), face, level), cubeFile.mSurfaces[level * 6 + face])
                << face << "/" << level;
}

TEST_F(TextureTest, ThreeByteTexelsBecomeTheDevicesFourByteTexels) {
    const tQztFile file = renderdata::MakeTexture(renderdata::QZT_R8G8B8, 2, 1, {0xFF112233u, 0xFF445566u});
    const int32_t handle = Create(renderdata::QztBytes(file), "rgb");
    ASSERT_GT(handle, 0);
    const tBytes stored = Device().GetLevelBytes(Object(handle), 0, 0);
    ASSERT_EQ(stored.size(), 8u);
    // The texels 112233 and 445566 are stored lowest byte first, so blue leads. The source has no
    // room for alpha, so the upload adds 0xFF as the fourth byte and six bytes become eight.
    EXPECT_EQ(stored, (tBytes{0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0xFF}));
}

TEST_F(TextureTest, DeviceFailureReleasesTheRecordAndGivesTheMissingTexture) {
    const int32_t used = mRender.GetTextureManager()->GetCount();
    // Makes the next device creation fail, after the image itself has passed the reader. The
    // record taken for it must be given back and its name must no longer be found.
    Device().ScriptCreationFailures(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "fails"), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("   4 x    4  fails  "), std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw("ERROR: Couldn't create texture."));
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), used);
    // A category mask of 0 compares no bits, so this search would find the name in any category.
    EXPECT_EQ(mRender.FindTexture("fails", 0, 0), -1);
    // P8 has no device texture either.
    testing::internal::CaptureStdout();
    // This fails without a scripted failure, because the format itself can't be created on the
    // device.
    tQztFile palette = renderdata::MakeTexture(renderdata::QZT_P8, 4, 4, renderdata::SolidPixels(4, 4, 1));
    EXPECT_EQ(Create(renderdata::QztBytes(palette), "palette"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mRender.FindTexture("palette", 0, 0), -1);
}

TEST_F(TextureTest, DeferredUploadWaitsForTheQueue) {
    const tBytes bytes = Solid(renderdata::QZT_A8R8G8B8, 4, 4, 1, 0xFFABCDEFu);
    // The buffer comes from the test heap rather than from a tBytes, because the deferred path
    // queues a free of it after the upload. The test therefore must not free it or touch it
    // afterwards.
    auto* block = static_cast<uint8_t*>(cMemSystem::Allocate(bytes.size(), MEM_PERM, mHeap.Index(), MAP_RENDER));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, bytes.data(), bytes.size());
    const int32_t handle =
        mRender.CreateTextureFromBuffer(block, bytes.size(), "later", MAP_RENDER, 0, TEXTURE_FLAG_DEFERRED);
    ASSERT_GT(handle, 0);
    // The device texture exists at once but its 4 * 4 * 4 = 64 bytes are still zero; only running
    // the queue fills them.
    EXPECT_EQ(Device().GetLevelBytes(Object(handle), 0, 0), tBytes(64, 0));
    EXPECT_EQ(GetGPUAssetCreationHelper().GetQueuedCount(), 2);  // the upload, then the free
    GetGPUAssetCreationHelper().ProcessQueue();
    const tBytes stored = Device().GetLevelBytes(Object(handle), 0, 0);
    EXPECT_EQ(Word(stored, 0), 0xFFABCDEFu);
}

TEST_F(TextureTest, SharingByKeyAndRangeConstants) {
    tQztFile keyed = renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 1));
    // The key is stored in the image. It finds an existing texture across categories, but only
    // when the flag asks for it.
    keyed.mKey = 0x1234;
    const int32_t first = Create(renderdata::QztBytes(keyed), "keyed", 1, 0);
    // Another category, but the same key with flag 8: shared.
    EXPECT_EQ(Create(renderdata::QztBytes(keyed), "keyed", 2, TEXTURE_FLAG_SHARE_BY_KEY), first);
    // Without the flag the category decides again, so the same bytes give a second texture.
    EXPECT_NE(Create(renderdata::QztBytes(keyed), "keyed", 2, 0), first);

    tQztFile luvw = renderdata::MakeTexture(renderdata::QZT_LUVW, 8, 8, renderdata::SolidPixels(8, 8, 0), 1);
    // The values run from 0.5 to 6.5, so the seventh, checked below in z of the second vector, is
    // 6.5.
    for (int32_t i = 0; i < 7; ++i) luvw.mRangeConstants[i] = 0.5f + i;
    int32_t ranged = Create(renderdata::QztBytes(luvw), "ranged");
    ASSERT_GT(ranged, 0);
    EXPECT_EQ(mRender.GetTexture(ranged)->mHWTexture.mFormat, 31);
    const cTextureRangeConstants& ranges = mRender.GetTextureRangeConstants();
    ASSERT_NE(ranges.Find(ranged), -1);
    EXPECT_EQ(ranges.GetRecord(ranges.Find(ranged))[1].z, 6.5f);
    // The release sets the caller's handle to -1, so a copy is needed to check that the ranges
    // left the table too. A record left behind would be applied to the next texture that gets this
    // handle.
    const int32_t released = ranged;
    EXPECT_EQ(mRender.ReleaseTexture(&ranged, 0), 0);
    EXPECT_EQ(ranged, -1);
    EXPECT_EQ(mRender.GetTextureRangeConstants().Find(released), -1);
    // A range that is not a number would reach the shaders: the image is refused.
    luvw.mRangeConstants[3] = std::nanf("");
    EXPECT_EQ(Create(renderdata::QztBytes(luvw), "unranged"), 0);
}

TEST_F(TextureTest, DeferredReleaseKeepsTheTextureForItsFrames) {
    int32_t handle = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "delayed");
    const int32_t kept = handle;
    const graphics::tObject object = Object(handle);
    // The caller loses its handle at once, while the texture stays for three frames: it is still
    // there after frames one and two and gone after the third.
    EXPECT_EQ(mRender.ReleaseTexture(&handle, 3), 0);
    EXPECT_EQ(handle, -1);
    for (int32_t frame = 0; frame < 2; ++frame) {
        Frame();
        EXPECT_NE(mRender.GetTexture(kept), nullptr) << frame;
    }
    Frame();
    EXPECT_EQ(mRender.GetTexture(kept), nullptr);
    EXPECT_FALSE(Device().IsLive(object));
    EXPECT_EQ(mRender.FindTexture("delayed", 0, 0), -1);
}

TEST_F(TextureTest, OverridesStopAtEightAndAReleaseRestoresFirst) {
    cTextureManager& manager = *mRender.GetTextureManager();
    int32_t handles[10];
    for (int32_t i = 0; i < 10; ++i)
        handles[i] = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), ("o" + std::to_string(i)).c_str());
    // Read before the overrides, since from then on Object gives the substitute's device object
    // for this handle.
    const graphics::tObject own0 = Object(handles[0]);
    for (int32_t i = 0; i < 8; ++i) manager.OverrideTexture(handles[i], handles[9]);
    EXPECT_EQ(manager.GetOverrideCount(), 8);
    const graphics::tObject own8 = Object(handles[8]);
    // The ninth override is ignored because eight are already active: the texture keeps its own
    // object.
    manager.OverrideTexture(handles[8], handles[9]);
    EXPECT_EQ(Object(handles[8]), own8);
    EXPECT_EQ(manager.GetDeviceTexture(handles[0]), Object(handles[9]));
    // The released texture's own object goes, not the substitute's.
    EXPECT_EQ(manager.ReleaseTexture(handles[0], true), 0);
    EXPECT_FALSE(Device().IsLive(own0));
    EXPECT_TRUE(Device().IsLive(Object(handles[9])));
    // The seven remaining overrides are undone together, so handles[1] has its own object again.
    manager.RestoreOverrides();
    EXPECT_EQ(manager.GetOverrideCount(), 0);
    EXPECT_NE(Object(handles[1]), Object(handles[9]));
}

TEST_F(TextureTest, ForgottenTexturesLoseTheirNamesNowAndTheirObjectsAFrameLater) {
    const int32_t handle = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "zone", 0x40);
    // A second reference shows that forgetting goes by category and doesn't wait for the reference
    // count to reach zero.
    mRender.AddTextureReference(handle);
    const graphics::tObject object = Object(handle);
    mRender.GetTextureManager()->ForgetTextures(0x40, 0x40);
    // The name goes first, so a new load can't share a texture that is about to disappear, while
    // the device object lives on until the next frame.
    EXPECT_EQ(mRender.FindTexture("zone", 0, 0), -1);
    EXPECT_TRUE(Device().IsLive(object));
    Frame();
    EXPECT_FALSE(Device().IsLive(object));
    EXPECT_FALSE(mRender.GetTextureManager()->IsValid(handle));
    // The system textures have category 0, which doesn't match bit 0x40, so the references to the
    // fallback are untouched.
    EXPECT_EQ(mRender.GetTexture(0)->GetRefCount(), cSubmitRender::NUM_SYSTEM_TEXTURES);
}

TEST_F(TextureTest, SwapExchangesContentsButNotUsageOrNames) {
    const int32_t a = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "a");
    const int32_t b = Create(Solid(renderdata::QZT_DXT1, 8, 8, 2), "b");
    // Gives the two sides different usage values, so the test can see that usage stays with its
    // handle while the device object and level count move.
    mRender.GetTexture(b)->mHWTexture.mUsage = 0x200;
    const graphics::tObject objectA = Object(a);
    const graphics::tObject objectB = Object(b);
    EXPECT_TRUE(mRender.SwapTextureContents(a, b));
    EXPECT_EQ(Object(a), objectB);
    EXPECT_EQ(Object(b), objectA);
    EXPECT_EQ(mRender.GetTexture(a)->mMipCount, 2);
    EXPECT_EQ(mRender.GetTexture(a)->mHWTexture.mUsage, 0u);
    EXPECT_EQ(mRender.GetTexture(b)->mHWTexture.mUsage, 0x200u);
    EXPECT_STREQ(mRender.GetTexture(a)->mName, "a");
}

TEST_F(TextureTest, SwapTakesTheResidualRangeConstantsWithTheContents) {
    // Builds a residual texture whose seven ranges start at the given value, so the last one tells
    // which set a handle holds: 0.5 gives 6.5 and 10 gives 16.
    auto ranged = [&](const char* name, float first) {
        tQztFile luvw = renderdata::MakeTexture(renderdata::QZT_LUVW, 8, 8, renderdata::SolidPixels(8, 8, 0), 1);
        for (int32_t i = 0; i < 7; ++i) luvw.mRangeConstants[i] = first + i;
        return Create(renderdata::QztBytes(luvw), name);
    };
    // The residual range's third value: the first value + 6 (nothing when the handle has no ranges).
    const cTextureRangeConstants& ranges = mRender.GetTextureRangeConstants();
    auto lastRange = [&](int32_t handle) {
        const int32_t slot = ranges.Find(handle);
        // -1 can't be mistaken for a range here, since both sets consist of positive values.
        return slot == -1 ? -1.0f : ranges.GetRecord(slot)[1].z;
    };
    const int32_t plain = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "plain");
    const int32_t first = ranged("first", 0.5f);
    const int32_t second = ranged("second", 10.0f);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // One side ranged: the ranges go where the residual picture went.
    EXPECT_TRUE(mRender.SwapTextureContents(plain, first));
    EXPECT_EQ(mRender.GetTexture(plain)->mHWTexture.mFormat, 31);
    EXPECT_EQ(lastRange(plain), 6.5f);
    // The record is moved, not copied: the side that now shows the plain picture must not keep
    // ranges.
    EXPECT_EQ(lastRange(first), -1.0f);
    // Both ranged: exchanged.
    EXPECT_TRUE(mRender.SwapTextureContents(plain, second));
    EXPECT_EQ(lastRange(plain), 16.0f);
    EXPECT_EQ(lastRange(second), 6.5f);
    // Two residual textures still mean two records; the swaps neither duplicated nor lost one.
    EXPECT_EQ(ranges.GetCount(), 2);
    // The temporary's release, as streaming does it, takes the old ranges with it.
    int32_t released = second;
    EXPECT_EQ(mRender.ReleaseTexture(&released, 0), 0);
    EXPECT_EQ(lastRange(second), -1.0f);
    EXPECT_EQ(lastRange(plain), 16.0f);
}

TEST_F(TextureTest, BlendIsClippedToTheDestination) {
    const int32_t destination = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 1, 0xFF000000u), "destination");
    const int32_t source = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4, 1, 0xFFFFFFFFu), "source");
    // The mask's alpha sets the weight: 0x80 is about half, and the first texel is made fully
    // transparent.
    renderdata::tPixels maskPixels = renderdata::SolidPixels(4, 4, 0x80000000u);
    maskPixels[0] = 0;
    const int32_t mask =
        Create(renderdata::QztBytes(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, maskPixels)), "mask");
    // Three columns and rows of the mask reach past the destination's edge.
    mRender.BlendTextureRegion(destination, source, mask, 2, 2);
    const tBytes stored = Device().GetLevelBytes(Object(destination), 0, 0);
    // A row is 4 texels of 4 bytes, 16 in all, so texel (3, 2) starts at byte 44.
    auto texel = [&](int32_t x, int32_t y) { return Word(stored, static_cast<size_t>(16 * y + 4 * x)); };
    EXPECT_EQ(texel(2, 2), 0xFF000000u);  // mask texel 0 has no alpha
    // At offset (2, 2) the 4x4 mask covers columns and rows 2 to 5, of which only 2 and 3 exist.
    // White over black at weight 0x80 gives 0xFF * 0x80 / 0xFF = 0x80 per colour, with alpha still
    // full.
    EXPECT_EQ(texel(3, 2), 0xFF808080u);
    EXPECT_EQ(texel(3, 3), 0xFF808080u);
    EXPECT_EQ(texel(1, 1), 0xFF000000u);
    // Not three ARGB textures: nothing.
    const int32_t dxt = Create(Solid(renderdata::QZT_DXT1, 4, 4), "dxt");
    testing::internal::CaptureStdout();
    mRender.BlendTextureRegion(dxt, source, mask, 0, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("BlendTextureRegion"), std::string::npos);
}

TEST_F(TextureTest, ReferencesResolveFindOrLoadAndWarnOfMissingTextures) {
    const int32_t handle = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "spark", 3);
    tTextureReference found;
    std::strcpy(found.mName, "spark");
    mRender.ResolveTextureReference(found, "fire");
    EXPECT_EQ(found.mHandle, handle);
    // The reference is met by the texture already in memory, whatever its category, and takes a
    // reference of its own.
    EXPECT_EQ(Count(handle), 2);
    tTextureReference missing;
    std::strcpy(missing.mName, "data/particles/nothere.qzt");
    testing::internal::CaptureStdout();
    mRender.ResolveTextureReference(missing, "smoke");
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "WARNING: Missing texture data/particles/nothere.qzt, referenced by smoke\n"),
              std::string::npos);
    // An unresolved name still ends with a usable handle, the missing texture, and the warning
    // names both the texture and what referred to it.
    EXPECT_EQ(missing.mHandle, 0);
}

TEST_F(TextureTest, ReportsListAndWriteTheTextures) {
    const int32_t handle = Create(Solid(renderdata::QZT_DXT5, 64, 32), "report");
    testing::internal::CaptureStdout();
    mRender.GetTextureManager()->PrintTexture(handle);
    char expected[128];
    std::snprintf(expected, sizeof(expected), "<%4d>    64 x   32  DXT5           report\n", handle);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

    testsupport::cTempFolder folder;
    std::filesystem::create_directories(folder.File("run/here"));
    std::filesystem::create_directories(folder.File("build/PC"));
    // The working folder belongs to the whole process. It is put back before the assertion, so a
    // failed write can't leave later tests running in a temporary folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.File("run/here"));
    const bool written = mRender.GetTextureManager()->WriteTextureFile("textures.csv");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(written);
    // The name as given, in the working folder; nothing two folders up.
    EXPECT_FALSE(std::filesystem::exists(folder.File("build/PC/textures.csv")));
    std::ifstream file(folder.File("run/here/textures.csv"));
    std::stringstream text;
    text << file.rdbuf();
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // text begins with the header row.
    EXPECT_EQ(text.str().rfind("Handle,Name,Width,Height,Format,Size,Address,Heap,Pool\n", 0), 0u);
    EXPECT_NE(text.str().find(std::to_string(handle) + ",report,64,32,DXT5,0,0x00000000,0,3\n"), std::string::npos);
}

TEST_F(TextureTest, SamplerTexturesBindOnceAndResidualOnesBringTheirRanges) {
    cShaderConstantNameRegistry& registry = *mRender.GetShaderConstantNameRegistry();
    const int32_t luminance = registry.GetConstantIndex(HashTextCrc(cTextureRangeConstants::LUMINANCE_RANGE_CONSTANT));
    // The table has to know the registry's constants before a residual texture is bound, or its
    // ranges would have nowhere to go.
    mRender.GetTextureRangeConstants().ResolveConstants(registry);
    tQztFile luvw = renderdata::MakeTexture(renderdata::QZT_LUVW, 8, 8, renderdata::SolidPixels(8, 8, 0), 1);
    for (int32_t i = 0; i < 7; ++i) luvw.mRangeConstants[i] = 0.5f + i;
    const int32_t ranged = Create(renderdata::QztBytes(luvw), "ranged");
    const int32_t plain = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "plain");
    cDrawRender& draw = static_cast<cDrawRender&>(mRender);
    Device().TakeCalls();
    draw.SetSamplerTexture(3, ranged);
    draw.SetSamplerTexture(3, ranged);
    // Binding the texture a sampler already has is filtered out, so two calls reach the device
    // once.
    EXPECT_EQ(Device().CountCalls(graphics::eCall::SetTexture), 1);
    ASSERT_NE(registry.GetCurrentValue(luminance), nullptr);
    // The luminance range is the first vector of the record; its w is the fourth value, 0.5 + 3 =
    // 3.5.
    EXPECT_EQ(registry.GetCurrentValue(luminance)->w, 3.5f);
    draw.SetSamplerTexture(3, plain);
    draw.SetSamplerTexture(3, -1);
    draw.SetSamplerTexture(3, -1);
    draw.SetSamplerTexture(99, plain);
    // The calls add up to the residual texture, the plain one and the unbinding by -1. The
    // repeated -1 changes nothing, and sampler 99 is out of range and ignored.
    EXPECT_EQ(Device().CountCalls(graphics::eCall::SetTexture), 3);
    registry.SetActiveNode(-1);
}

}  // namespace

namespace {

// A walk starts at -1, passes the last handle back in for the next match, and ends with -1.
TEST_F(TextureTest, WalksByCategoryAndReleasesByName) {
    cTextureManager& manager = *mRender.GetTextureManager();
    const int32_t a = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "walk_a", 0x11);
    const int32_t b = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "walk_b", 0x21);
    const int32_t c = Create(Solid(renderdata::QZT_A8R8G8B8, 4, 4), "walk_c", 0x12);
    std::vector<int32_t> walked;
    for (int32_t handle = manager.GetNextTexture(-1, 0x0F, 0x01); handle != -1;
         handle = manager.GetNextTexture(handle, 0x0F, 0x01))
        walked.push_back(handle);
    // With mask 0x0F the categories 0x11 and 0x21 both reduce to 0x01 and match, while 0x12
    // reduces to 0x02 and is passed over.
    EXPECT_EQ(walked, (std::vector<int32_t>{a, b}));
    // A mask of 0 matches every category, so -1 here means that no texture at all follows the last
    // one created.
    EXPECT_EQ(manager.GetNextTexture(c, 0, 0), -1);

    // The flag a deferred loader sets is cleared under the lock; a release by name waits a frame.
    mRender.GetTexture(c)->mHWTexture.mInternalFlag |= HWTEXTURE_FLAG_NOT_COMPLETED;
    mRender.ClearTextureNotCompleted(c);
    EXPECT_EQ(mRender.GetTexture(c)->mHWTexture.mInternalFlag, 0u);
    // The path is reduced to its base name "walk_c" before the search, and the mask 0xFF compares
    // the whole category 0x12.
    EXPECT_EQ(mRender.ReleaseTextureByName("data/walk_c.qzt", 0xFF, 0x12), 0);
    EXPECT_NE(mRender.GetTexture(c), nullptr);
    Frame();
    EXPECT_EQ(mRender.GetTexture(c), nullptr);
    // The release would have been reported had the not-completed flag still been set, so the quiet
    // log confirms that clearing it came first.
    EXPECT_FALSE(cAssertRecorder::Saw("We can't release this texture before it's completed"));
}

}  // namespace
