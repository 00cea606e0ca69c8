// The .qzt image reader: every offset and size is checked in 64 bits against the image before the
// texture code sees it, so that creation and uploads never read outside the image.
#include "library/renderlib/common/qztimage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/textureutilities.h"
#include "platform/graphics/graphics.h"

namespace {

// Assembles the value least significant byte first, so the result doesn't depend on the host's
// byte order and `bytes` needs no alignment. Each byte is widened to unsigned before its shift; a
// top byte of 0x80 or more would otherwise be shifted into the sign bit of an int.
uint32_t ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t ReadHalf(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// Bytes a 4 x 4 block has; 0 for formats that are not block-compressed.
int32_t GetBlockBytes(int32_t format) {
    switch (format) {
        case 8: return 8;  // DXT1
        case 9:
        case 10:
        case 31:
        case 32: return 16;  // DXT3, DXT5 and the two DXT5 variants
        default: return 0;
    }
}

// Returns false in every case, so a failed check can store its reason and leave ReadQztImage in
// one statement. Only the pointer is kept, which is why callers pass string literals.
bool Refuse(const char** reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

}  // namespace

// Returns a pointer into the caller's image, not a copy, so that memory must outlive the result.
// Only the index is tested here; table and surface bounds rest on the checks ReadQztImage made. An
// empty surface stands for a bad index or an entry without data.
tQztSurface tQztImage::GetSurface(int32_t n) const {
    if (mImage == nullptr || n < 0 || n >= mSurfaceCount) return {};
    const uint8_t* entry = mImage + mSurfaceTableOffset + static_cast<size_t>(n) * QZT_SURFACE_ENTRY_BYTES;
    const uint32_t offset = ReadWord(entry);
    if (offset == QZT_NONE) return {};
    return tQztSurface{mImage + offset, ReadWord(entry + 4)};
}

bool HasQztSignature(const void* image, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    return bytes != nullptr && size >= 3 && bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 1;
}

bool IsQztBlockFormat(int32_t format) { return GetBlockBytes(format) != 0; }

// Gives the rows to copy and the bytes in each. Block formats count rows of blocks: a 10 x 6 DXT1
// image at level 0 has (6 + 3) / 4 = 2 rows of (10 + 3) / 4 = 3 blocks, 24 bytes each. Bad
// arguments give an empty copy, which ReadQztImage refuses.
tQztLevelCopy GetQztLevelCopy(int32_t format, int32_t width, int32_t height, int32_t bitsPerTexel, int32_t level) {
    if (width < 1 || height < 1 || level < 0 || level > 31) return {};
    const uint32_t levelWidth = graphics::GetLevelSize(static_cast<uint32_t>(width), static_cast<uint32_t>(level));
    const uint32_t levelHeight = graphics::GetLevelSize(static_cast<uint32_t>(height), static_cast<uint32_t>(level));
    if (const int32_t blockBytes = GetBlockBytes(format)) {
        // Levels smaller than a block still hold one block row of one block.
        return tQztLevelCopy{(levelHeight + 3) / 4, (levelWidth + 3) / 4 * static_cast<uint32_t>(blockBytes)};
    }
    if (bitsPerTexel <= 0) return {};
    // Multiplied in 64 bits and then clamped, so an oversized row stays huge instead of wrapping
    // to a small size that would pass a bounds check.
    const uint64_t rowBytes = static_cast<uint64_t>(levelWidth) * static_cast<uint32_t>(bitsPerTexel) / 8;
    return tQztLevelCopy{levelHeight, static_cast<uint32_t>(std::min<uint64_t>(rowBytes, UINT32_MAX))};
}

// Fills a local and copies it out only after the last check, so a refusal leaves `out` untouched.
// Both `out` and `reason` may be null. The result refers to `image` without owning it.
bool ReadQztImage(const void* image, size_t size, tQztImage* out, const char** reason) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!HasQztSignature(image, size)) return Refuse(reason, "bad signature");
    if (size < QZT_HEADER_BYTES) return Refuse(reason, "header cut short");
    tQztImage read;
    read.mImage = bytes;
    read.mImageSize = size;
    read.mCube = (bytes[3] & QZT_FLAG_CUBE) != 0;
    read.mWidth = ReadHalf(bytes + 4);
    read.mHeight = ReadHalf(bytes + 6);
    read.mFormat = bytes[8];
    read.mSurfaceCount = bytes[10];
    read.mBitsPerTexel = bytes[11];
    read.mKey = ReadWord(bytes + 12);
    read.mSurfaceTableOffset = ReadWord(bytes + 16);

    // This format's header is longer: its constants follow the common header, so the size is
    // tested again before they are read.
    if (read.mFormat == 31) {
        if (size < QZT_RANGE_HEADER_BYTES) return Refuse(reason, "range constants cut short");
        for (int32_t i = 0; i < QZT_RANGE_CONSTANTS; ++i) {
            const uint32_t word = ReadWord(bytes + QZT_HEADER_BYTES + 4 * i);
            std::memcpy(&read.mRangeConstants[i], &word, sizeof(word));
            // They reach the shaders as constants.
            if (!std::isfinite(read.mRangeConstants[i])) return Refuse(reason, "range constant not finite");
        }
    }
    if (read.mWidth < 1 || read.mHeight < 1) return Refuse(reason, "empty size");
    const bool block = IsQztBlockFormat(read.mFormat);
    const int32_t formatBits = GetFormatBitsPerPixel(read.mFormat);
    if (!block && formatBits <= 0) return Refuse(reason, "format not supported");
    if (!block && read.mBitsPerTexel != formatBits) return Refuse(reason, "bits per texel differ from the format's");
    if (read.mSurfaceCount < 1) return Refuse(reason, "no surfaces");

    const int32_t chainLevels = static_cast<int32_t>(
        graphics::GetFullChainLevels(static_cast<uint32_t>(read.mWidth), static_cast<uint32_t>(read.mHeight)));
    int32_t usedSurfaces = read.mSurfaceCount;
    if (read.mCube) {
        if (read.mWidth != read.mHeight) return Refuse(reason, "cube map not square");
        if (read.mSurfaceCount % QZT_CUBE_FACES != 0) return Refuse(reason, "cube surfaces not a multiple of six");
        read.mMipCount = read.mSurfaceCount / QZT_CUBE_FACES;
        // A16B16G16R16F cube maps keep their first level only.
        if (read.mFormat == 19) read.mMipCount = 1;
        // The surface count itself stays as stored: with 18 surfaces in format 19, 6 are used, yet
        // the table must still hold 18 entries.
        usedSurfaces = read.mMipCount * QZT_CUBE_FACES;
    } else {
        read.mMipCount = read.mSurfaceCount;
    }
    if (read.mMipCount > chainLevels) return Refuse(reason, "more levels than the size has");

    if (read.mSurfaceTableOffset == QZT_NONE) return Refuse(reason, "no surface table");
    // Widened before adding, since an offset near the 32-bit limit would wrap and seem to lie
    // inside the image.
    const uint64_t tableEnd = static_cast<uint64_t>(read.mSurfaceTableOffset) +
                              static_cast<uint64_t>(read.mSurfaceCount) * QZT_SURFACE_ENTRY_BYTES;
    if (tableEnd > size) return Refuse(reason, "surface table outside the image");

    for (int32_t n = 0; n < read.mSurfaceCount; ++n) {
        const uint8_t* entry = bytes + read.mSurfaceTableOffset + static_cast<size_t>(n) * QZT_SURFACE_ENTRY_BYTES;
        const uint32_t offset = ReadWord(entry);
        const uint32_t surfaceSize = ReadWord(entry + 4);
        if (n >= usedSurfaces) continue;  // never uploaded
        if (offset == QZT_NONE) return Refuse(reason, "surface without data");
        if (static_cast<uint64_t>(offset) + surfaceSize > size) return Refuse(reason, "surface outside the image");
        // Cube surfaces are stored level by level, six faces each: surface 13 belongs to level 13
        // / 6 = 2.
        const int32_t level = read.mCube ? n / QZT_CUBE_FACES : n;
        const tQztLevelCopy copy = GetQztLevelCopy(read.mFormat, read.mWidth, read.mHeight, read.mBitsPerTexel, level);
        // A surface may be larger than its level needs, but not smaller.
        if (copy.GetBytes() == 0 || copy.GetBytes() > surfaceSize)
            return Refuse(reason, "level larger than its surface");
    }
    if (out) *out = read;
    if (reason) *reason = nullptr;
    return true;
}
