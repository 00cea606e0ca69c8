// The .qzt texture image: its header and surface table, read and checked once before anything is
// allocated, so that creation and uploads can trust every offset and size they are given.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t QZT_NONE = 0x80000000u;  // an offset word that points nowhere
constexpr size_t QZT_HEADER_BYTES = 24;
constexpr size_t QZT_RANGE_HEADER_BYTES = 52;  // format 31 carries seven range floats after the header
constexpr size_t QZT_SURFACE_ENTRY_BYTES = 16;
constexpr uint8_t QZT_FLAG_CUBE = 8;
constexpr int32_t QZT_RANGE_CONSTANTS = 7;
constexpr int32_t QZT_CUBE_FACES = 6;

// One surface of a checked image: its texel data inside the image.
struct tQztSurface {
    const uint8_t* mData = nullptr;  // null when the table says none
    uint32_t mSize = 0;
};

// A checked image. Offsets stay in the file's bytes; the accessors resolve them.
struct tQztImage {
    const uint8_t* mImage = nullptr;
    size_t mImageSize = 0;
    uint8_t mFlags = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFormat = 0;
    int32_t mSurfaceCount = 0;
    int32_t mBitsPerTexel = 0;
    uint32_t mKey = 0;
    uint32_t mSurfaceTableOffset = QZT_NONE;
    uint32_t mSecondBlockOffset = QZT_NONE;
    bool mCube = false;
    // Mip levels: the surface count, by six for a cube map; an A16B16G16R16F cube map keeps one.
    int32_t mMipCount = 0;
    float mRangeConstants[QZT_RANGE_CONSTANTS] = {};  // format 31 only

    // Surface n of the table (0 .. count - 1); a cube map's level l, face f is 6 l + f.
    tQztSurface GetSurface(int32_t n) const;
};

// Bytes 0, 1, 2 are 0, 1, 1 (size at least 3).
bool HasQztSignature(const void* image, size_t size);

// How one level of a two-dimensional texture is copied: rows of row bytes each. Block-compressed
// formats count rows of 4 x 4 blocks; small levels still copy one block row of at least one block.
struct tQztLevelCopy {
    uint32_t mRows = 0;
    uint32_t mRowBytes = 0;
    uint64_t GetBytes() const { return static_cast<uint64_t>(mRows) * mRowBytes; }
};
tQztLevelCopy GetQztLevelCopy(int32_t format, int32_t width, int32_t height, int32_t bitsPerTexel, int32_t level);
bool IsQztBlockFormat(int32_t format);

// Reads and checks the whole image: header size, signature, sizes of at least 1, the surface table and
// every surface inside the image, a two-dimensional surface count within the levels of the size, a
// cube map square with a multiple of six surfaces, bits per texel those of the format, and each level's
// copy within its surface. False with a reason (for the log) otherwise; nothing is written.
bool ReadQztImage(const void* image, size_t size, tQztImage* out, const char** reason);
