// Texture utilities: format sizes, the DXT1 encoder and the TGA writer, and the render object's
// operations on whole textures (sizes, copies with DXT1 conversion, replacing images, clears, blends).
#include "library/renderlib/common/textureutilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/renderlib/common/qztimage.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "platform/graphics/blockformats.h"
#include "platform/graphics/graphics.h"

int32_t GetFormatBitsPerPixel(int32_t format) {
    switch (format) {
        case 0:
        case 18:
        case 20:
        case 25:
        case 26: return 32;
        case 1:
        case 24: return 24;
        case 2:
        case 3:
        case 4:
        case 17: return 16;
        case 5:
        case 7:
        case 9:
        case 10:
        case 33: return 8;
        case 8: return 4;
        case 16:
        case 19:
        case 21: return 64;
        case 22: return 128;
        default: return -1;
    }
}

namespace {

constexpr int32_t BLUE = 0, GREEN = 1, RED = 2;

// Division by 3 as the encoder has always done it: multiplication by 0x55555556, keeping the high word.
// Exact for every sum of two 8-bit channels.
uint32_t DivideByThree(uint32_t value) {
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * 0x55555556u) >> 32);
}

uint16_t Pack565(const int32_t colour[3]) {
    return static_cast<uint16_t>(((colour[RED] >> 3) << 11) | ((colour[GREEN] >> 2) << 5) | (colour[BLUE] >> 3));
}

// The packed colour widened back to 8 bits a channel by repeating its high bits.
void Expand565(uint16_t packed, int32_t colour[3]) {
    const int32_t red = (packed >> 11) & 0x1F, green = (packed >> 5) & 0x3F, blue = packed & 0x1F;
    colour[RED] = (red << 3) | (red >> 2);
    colour[GREEN] = (green << 2) | (green >> 4);
    colour[BLUE] = (blue << 3) | (blue >> 2);
}

}  // namespace

void EncodeDxt1Block(const uint8_t block[64], uint8_t out[8]) {
    // The bounding box of the colours, inset by a sixteenth of its size on each side so that a few
    // outlying texels do not stretch the end points.
    int32_t minimum[3] = {255, 255, 255}, maximum[3] = {0, 0, 0};
    for (int32_t texel = 0; texel < 16; ++texel) {
        for (int32_t channel = 0; channel < 3; ++channel) {
            const int32_t value = block[texel * 4 + channel];
            if (value < minimum[channel]) minimum[channel] = value;
            if (value > maximum[channel]) maximum[channel] = value;
        }
    }
    for (int32_t channel = 0; channel < 3; ++channel) {
        const int32_t inset = (maximum[channel] - minimum[channel]) >> 4;
        minimum[channel] = minimum[channel] + inset > 255 ? 255 : minimum[channel] + inset;
        maximum[channel] = maximum[channel] - inset < 0 ? 0 : maximum[channel] - inset;
    }
    const uint16_t colour0 = Pack565(maximum), colour1 = Pack565(minimum);

    int32_t palette[4][3];
    Expand565(colour0, palette[0]);
    Expand565(colour1, palette[1]);
    for (int32_t channel = 0; channel < 3; ++channel) {
        const uint32_t c0 = static_cast<uint32_t>(palette[0][channel]), c1 = static_cast<uint32_t>(palette[1][channel]);
        palette[2][channel] = static_cast<int32_t>(DivideByThree(2 * c0 + c1));
        palette[3][channel] = static_cast<int32_t>(DivideByThree(c0 + 2 * c1));
    }

    // Each texel takes the palette colour nearest by the sum of absolute channel differences; on a tie
    // the lower index. Texel 0 is in the lowest two bits.
    uint32_t indices = 0;
    for (int32_t texel = 0; texel < 16; ++texel) {
        int32_t best = 0, bestDistance = 0x7FFFFFFF;
        for (int32_t index = 0; index < 4; ++index) {
            int32_t distance = 0;
            for (int32_t channel = 0; channel < 3; ++channel)
                distance += std::abs(block[texel * 4 + channel] - palette[index][channel]);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = index;
            }
        }
        indices |= static_cast<uint32_t>(best) << (2 * texel);
    }

    out[0] = static_cast<uint8_t>(colour0);
    out[1] = static_cast<uint8_t>(colour0 >> 8);
    out[2] = static_cast<uint8_t>(colour1);
    out[3] = static_cast<uint8_t>(colour1 >> 8);
    for (int32_t i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void EncodeDxt1(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination) {
    if (width <= 0 || height <= 0) return;
    const int32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (int32_t blockRow = 0; blockRow < blocksHigh; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < blocksWide; ++blockColumn) {
            uint8_t block[64];
            for (int32_t row = 0; row < 4; ++row) {
                int32_t y = blockRow * 4 + row;
                if (y >= height) y = height - 1;
                for (int32_t column = 0; column < 4; ++column) {
                    int32_t x = blockColumn * 4 + column;
                    if (x >= width) x = width - 1;
                    const uint8_t* texel = source + (static_cast<int64_t>(y) * width + x) * 4;
                    for (int32_t byte = 0; byte < 4; ++byte) block[(row * 4 + column) * 4 + byte] = texel[byte];
                }
            }
            EncodeDxt1Block(block, destination);
            destination += 8;
        }
    }
}

namespace {

constexpr size_t TGA_HEADER_BYTES = 18;
constexpr int32_t TGA_MAX_EDGE = 65535;

}  // namespace

bool WriteTgaImage(std::vector<uint8_t>* out, const tTgaImageDescription& description) {
    const int32_t width = description.mWidth, height = description.mHeight;
    if (!out || !description.mPixels || width < 1 || height < 1 || width > TGA_MAX_EDGE || height > TGA_MAX_EDGE)
        return false;
    const bool alpha = description.mOrder != eTgaPixelOrder::Bgr;
    const int64_t pixelBytes = alpha ? 4 : 3;
    const int64_t rowBytes = pixelBytes * width;
    const int64_t pitch = description.mPitch == 0 ? rowBytes : description.mPitch;
    if (pitch < rowBytes || static_cast<int64_t>(TGA_HEADER_BYTES) + rowBytes * height > int64_t{UINT32_MAX})
        return false;
    out->assign(TGA_HEADER_BYTES, 0);
    uint8_t* header = out->data();
    header[2] = 2;  // uncompressed true colour; no identification field, no colour map, origin 0, 0
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = alpha ? 32 : 24;
    header[17] = alpha ? 0x28 : 0x20;  // rows from the top; eight alpha bits
    out->resize(TGA_HEADER_BYTES + static_cast<size_t>(rowBytes * height));
    uint8_t* written = out->data() + TGA_HEADER_BYTES;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = description.mPixels + pitch * y;
        for (int32_t x = 0; x < width; ++x, written += pixelBytes) {
            const uint8_t* pixel = row + pixelBytes * x;
            switch (description.mOrder) {
                case eTgaPixelOrder::Bgr:
                case eTgaPixelOrder::Bgra:
                    for (int64_t byte = 0; byte < pixelBytes; ++byte) written[byte] = pixel[byte];
                    break;
                case eTgaPixelOrder::Rgba:
                    written[0] = pixel[2];
                    written[1] = pixel[1];
                    written[2] = pixel[0];
                    written[3] = pixel[3];
                    break;
                case eTgaPixelOrder::Abgr:
                    written[0] = pixel[1];
                    written[1] = pixel[2];
                    written[2] = pixel[3];
                    written[3] = pixel[0];
                    break;
            }
        }
    }
    return true;
}

bool WriteTgaFile(const char* path, const tTgaImageDescription& description) {
    std::vector<uint8_t> image;
    if (!path || !WriteTgaImage(&image, description)) return false;
    return WriteWholeFile(path, image.data(), static_cast<uint32_t>(image.size()), "wb");
}

// ---- The render object's operations on whole textures ----

namespace {

constexpr int32_t FORMAT_A8R8G8B8 = 0;
constexpr int32_t FORMAT_DXT1 = 8;
constexpr int32_t FORMAT_P8 = 5;

// A handle outside the table names record 0, as everywhere.
int32_t ClampTextureHandle(const cTextureManager& manager, int32_t handle) {
    return manager.GetRecord(handle) != nullptr ? handle : 0;
}

// The record a utility works on; null when it is not in use.
tTexture* UtilityTexture(cSubmitRender& render, int32_t handle) {
    cTextureManager* manager = render.GetTextureManager();
    if (manager == nullptr) return nullptr;
    tTexture* texture = manager->GetRecord(ClampTextureHandle(*manager, handle));
    return texture != nullptr && texture->GetRefCount() > 0 ? texture : nullptr;
}

// A two-dimensional texture with a device object, and the device: what every lock-and-write needs.
tTexture* LockableTexture(cSubmitRender& render, int32_t handle, const char* operation) {
    tTexture* texture = UtilityTexture(render, handle);
    if (texture == nullptr || render.GetDevice() == nullptr || texture->mHWTexture.mDeviceTexture == 0 ||
        texture->mHWTexture.mCube) {
        dbPrintf("%s: texture %d is not a two-dimensional texture with a device object\n", operation, handle);
        return nullptr;
    }
    return texture;
}

// The destination of a write: a handle outside the table would name the missing texture every
// other texture falls back to, so the write is refused instead.
bool InTable(cSubmitRender& render, int32_t handle, const char* operation) {
    cTextureManager* manager = render.GetTextureManager();
    if (manager != nullptr && manager->GetRecord(handle) != nullptr) return true;
    dbPrintf("%s: texture %d is not in the texture table; nothing is written\n", operation, handle);
    return false;
}

// The two sides of a texel-by-texel write: both lockable A8R8G8B8 textures, distinct, the destination in
// the table. False (logged) when the write is refused.
bool ArgbPair(cSubmitRender& render, int32_t destination, int32_t source, const char* operation, const tTexture** to,
              const tTexture** from) {
    if (!InTable(render, destination, operation)) return false;
    *to = LockableTexture(render, destination, operation);
    *from = LockableTexture(render, source, operation);
    if (*to == nullptr || *from == nullptr || *to == *from) return false;
    if ((*from)->mHWTexture.mFormat != FORMAT_A8R8G8B8 || (*to)->mHWTexture.mFormat != FORMAT_A8R8G8B8) {
        dbPrintf("%s: textures %d and %d are not both A8R8G8B8\n", operation, destination, source);
        return false;
    }
    return true;
}

// One level of a texture locked for the life of the scope, with what it holds: rows of row bytes,
// each pitch bytes apart. Null bits when the lock was refused or the pitch is shorter than a row.
class cLockedLevel {
public:
    cLockedLevel(graphics::cDevice& device, const tTexture& texture, uint32_t level, uint32_t flags)
        : mDevice(device), mObject(texture.mHWTexture.mDeviceTexture), mLevel(level) {
        const int32_t format = TextureFormatToD3DFormat(texture.mHWTexture.mFormat);
        mWidth = graphics::GetLevelSize(static_cast<uint32_t>(std::max(texture.mHWTexture.mWidth, 1)), level);
        mHeight = graphics::GetLevelSize(static_cast<uint32_t>(std::max(texture.mHWTexture.mHeight, 1)), level);
        mRowBytes = graphics::GetRowBytes(format, mWidth);
        mRows = graphics::GetStoredRows(format, mHeight);
        int32_t pitch = 0;
        mBits = static_cast<uint8_t*>(device.LockTexture(mObject, level, flags, &pitch));
        mPitch = pitch > 0 ? static_cast<uint32_t>(pitch) : 0;
        mLocked = mBits != nullptr;
        if (mLocked && (mRowBytes == 0 || mPitch < mRowBytes)) mBits = nullptr;
    }
    ~cLockedLevel() {
        if (mLocked) mDevice.UnlockTexture(mObject, mLevel);
    }
    cLockedLevel(const cLockedLevel&) = delete;
    cLockedLevel& operator=(const cLockedLevel&) = delete;

    uint8_t* Row(uint32_t row) const { return mBits + static_cast<size_t>(row) * mPitch; }
    uint8_t* Texel(uint32_t x, uint32_t y) const { return Row(y) + 4 * static_cast<size_t>(x); }

    uint8_t* mBits = nullptr;
    uint32_t mPitch = 0;
    uint32_t mRowBytes = 0;
    uint32_t mRows = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;

private:
    graphics::cDevice& mDevice;
    graphics::tObject mObject;
    uint32_t mLevel;
    bool mLocked = false;
};

// Visits each texel of `read`, moved by (x, y), that lands inside `write`, with the texel it lands on: the
// blend, the keyed copy and the recolour clip to their destination alike.
template <typename Visit>
void ForEachClippedTexel(const cLockedLevel& read, const cLockedLevel& write, int32_t x, int32_t y, Visit visit) {
    for (uint32_t row = 0; row < read.mHeight; ++row) {
        const int64_t ty = static_cast<int64_t>(y) + row;
        if (ty < 0 || ty >= write.mHeight) continue;
        for (uint32_t column = 0; column < read.mWidth; ++column) {
            const int64_t tx = static_cast<int64_t>(x) + column;
            if (tx < 0 || tx >= write.mWidth) continue;
            visit(read.Texel(column, row), write.Texel(static_cast<uint32_t>(tx), static_cast<uint32_t>(ty)));
        }
    }
}

uint32_t GetDeviceLevels(graphics::cDevice& device, const tTexture& texture) {
    return device.GetLevelCount(texture.mHWTexture.mDeviceTexture);
}

// A colour component as an 8-bit value: 0 at 0 or below, 255 at 1 or above, else rounded.
uint32_t ColourByte(float component) {
    if (!(component > 0.0f)) return 0;
    if (component >= 1.0f) return 255;
    return static_cast<uint32_t>(component * 255.0f + 0.5f);
}

// (r, g, b, a) as a packed A8R8G8B8 word, each channel rounded (render target clears truncate).
uint32_t PackRoundedColour(const COORD4& colour) {
    return ColourByte(colour.w) << 24 | ColourByte(colour.x) << 16 | ColourByte(colour.y) << 8 | ColourByte(colour.z);
}

uint32_t ReadTexel(const uint8_t* texel) {
    return static_cast<uint32_t>(texel[0]) | static_cast<uint32_t>(texel[1]) << 8 |
           static_cast<uint32_t>(texel[2]) << 16 | static_cast<uint32_t>(texel[3]) << 24;
}

// Level 0 converted between A8R8G8B8 and DXT1, block by block, each side addressed by its own pitch.
void ConvertLevel(const cLockedLevel& from, const cLockedLevel& to, bool encode, uint32_t width, uint32_t height) {
    const uint32_t blocksWide = width / 4, blocksHigh = height / 4;
    for (uint32_t blockRow = 0; blockRow < blocksHigh; ++blockRow) {
        for (uint32_t blockColumn = 0; blockColumn < blocksWide; ++blockColumn) {
            if (encode) {
                uint8_t block[64];
                for (uint32_t row = 0; row < 4; ++row)
                    std::memcpy(block + 16 * row, from.Texel(4 * blockColumn, 4 * blockRow + row), 16);
                EncodeDxt1Block(block, to.Row(blockRow) + 8 * static_cast<size_t>(blockColumn));
                continue;
            }
            uint8_t rgba[64];
            graphics::DecodeBlockTexels(graphics::D3DFMT_DXT1, 4, 4,
                                        from.Row(blockRow) + 8 * static_cast<size_t>(blockColumn), 8, rgba);
            for (uint32_t texel = 0; texel < 16; ++texel) {
                uint8_t* out = to.Texel(4 * blockColumn + texel % 4, 4 * blockRow + texel / 4);
                out[0] = rgba[4 * texel + 2];
                out[1] = rgba[4 * texel + 1];
                out[2] = rgba[4 * texel + 0];
                out[3] = rgba[4 * texel + 3];
            }
        }
    }
}

// The image block of a whole file, from the render texture heap, 128-byte aligned; null when it
// cannot be read.
void* LoadImageFile(const char* path, eMemAnalysisPool pool, uint32_t* size) {
    *size = 0;
    if (path == nullptr) return nullptr;
    void* block = cFileSystem::LoadFile(path, pool, cMemSystem::GetResourceHeap(RENDER_TEXTURE_HEAP_STACK),
                                        cMemSystem::GetResourceHeapMode(RENDER_TEXTURE_HEAP_STACK), 128, size);
    if (block == nullptr) dbPrintf("The texture image %s could not be read\n", path);
    return block;
}

// Hue, saturation and lightness of an 8-bit colour, each 0 .. 1, and back.
void ToHsl(const uint8_t* bgr, float hsl[3]) {
    const float red = bgr[2] / 255.0f, green = bgr[1] / 255.0f, blue = bgr[0] / 255.0f;
    const float high = std::max({red, green, blue}), low = std::min({red, green, blue});
    hsl[0] = hsl[1] = 0.0f;
    hsl[2] = (high + low) / 2.0f;
    const float range = high - low;
    if (range <= 0.0f) return;
    hsl[1] = hsl[2] > 0.5f ? range / (2.0f - high - low) : range / (high + low);
    float hue = high == red     ? (green - blue) / range + (green < blue ? 6.0f : 0.0f)
                : high == green ? (blue - red) / range + 2.0f
                                : (red - green) / range + 4.0f;
    hsl[0] = hue / 6.0f;
}

float HueChannel(float p, float q, float t) {
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

void FromHsl(const float hsl[3], uint8_t bgr[3]) {
    float red = hsl[2], green = hsl[2], blue = hsl[2];
    if (hsl[1] > 0.0f) {
        const float q = hsl[2] < 0.5f ? hsl[2] * (1.0f + hsl[1]) : hsl[2] + hsl[1] - hsl[2] * hsl[1];
        const float p = 2.0f * hsl[2] - q;
        red = HueChannel(p, q, hsl[0] + 1.0f / 3.0f);
        green = HueChannel(p, q, hsl[0]);
        blue = HueChannel(p, q, hsl[0] - 1.0f / 3.0f);
    }
    bgr[0] = static_cast<uint8_t>(ColourByte(blue));
    bgr[1] = static_cast<uint8_t>(ColourByte(green));
    bgr[2] = static_cast<uint8_t>(ColourByte(red));
}

// Clears the main thread asks for, run by the draw side at its next frame. The device object is kept
// beside the handle so that a texture released and made again meanwhile is not cleared.
struct tQueuedTextureClear {
    int32_t mTexture = -1;
    graphics::tObject mObject = 0;
    uint32_t mColour = 0;
    float mDepth = 1.0f;
    uint32_t mStencil = 0;
    bool mCube = false;
};
cSpinLock gTextureClearLock;
tQueuedTextureClear gTextureClears[cSubmitRender::MAX_QUEUED_TEXTURE_CLEARS];
int32_t gTextureClearCount = 0;
// The clears handed to the draw side at the frame hand-over, with all it needs of the texture: the draw
// side never reads the texture records, which the main thread changes while the draw side runs.
tQueuedTextureClear gDrawTextureClears[cSubmitRender::MAX_QUEUED_TEXTURE_CLEARS];
int32_t gDrawTextureClearCount = 0;

}  // namespace

void DropQueuedTextureClears() {
    cSpinLockHold hold(gTextureClearLock);
    gTextureClearCount = 0;
    gDrawTextureClearCount = 0;
}

void cSubmitRender::GetTextureSize(int32_t texture, int32_t level, int32_t* width, int32_t* height, int32_t* format) {
    const tTexture* record = UtilityTexture(*this, texture);
    if (record == nullptr) return;
    const tHWTexture& hardware = record->mHWTexture;
    int32_t levelWidth = hardware.mWidth, levelHeight = hardware.mHeight;
    graphics::cDevice* device = GetDevice();
    if (level > 0 && device != nullptr) {
        graphics::tSurfaceDesc description;
        const graphics::tObject object = hardware.mSurface != 0 ? hardware.mSurface : hardware.mDeviceTexture;
        // A surface has one level: its own description is the size.
        const uint32_t described = hardware.mSurface != 0 ? 0u : static_cast<uint32_t>(level);
        if (object != 0 && device->GetLevelDesc(object, described, description) == graphics::D3D_OK) {
            levelWidth = static_cast<int32_t>(description.mWidth);
            levelHeight = static_cast<int32_t>(description.mHeight);
        }
    }
    if (width != nullptr) *width = levelWidth;
    if (height != nullptr) *height = levelHeight;
    if (format != nullptr) *format = hardware.mFormat;
}

int64_t cSubmitRender::GetTextureMemorySize(int32_t texture) {
    const tTexture* record = UtilityTexture(*this, texture);
    if (record == nullptr) return 0;
    const int32_t bits = GetFormatBitsPerPixel(record->mHWTexture.mFormat);
    if (bits <= 0) return 0;
    const int64_t bytes = static_cast<int64_t>(bits) * std::max(record->mHWTexture.mWidth, 0) *
                          std::max(record->mHWTexture.mHeight, 0) / 8;
    // A mip chain adds a third.
    return record->mMipCount == 1 ? bytes : bytes * 3 / 2;
}

bool cSubmitRender::CopyTexture(int32_t destination, int32_t source) {
    if (!InTable(*this, destination, "CopyTexture")) return false;
    tTexture* to = LockableTexture(*this, destination, "CopyTexture");
    tTexture* from = LockableTexture(*this, source, "CopyTexture");
    if (to == nullptr || from == nullptr) return false;
    graphics::cDevice& device = *GetDevice();
    const tHWTexture& target = to->mHWTexture;
    const tHWTexture& origin = from->mHWTexture;
    // The copy sizes come from the source: the destination must hold all of it.
    if (to == from || target.mWidth != origin.mWidth || target.mHeight != origin.mHeight) {
        dbPrintf("CopyTexture: texture %d (%d x %d) cannot take texture %d (%d x %d)\n", destination, target.mWidth,
                 target.mHeight, source, origin.mWidth, origin.mHeight);
        return false;
    }
    if (target.mFormat == origin.mFormat) {
        const uint32_t levels = GetDeviceLevels(device, *from);
        if (GetDeviceLevels(device, *to) < levels) {
            dbPrintf("CopyTexture: texture %d has fewer levels than texture %d\n", destination, source);
            return false;
        }
        bool copied = true;
        for (uint32_t level = 0; level < levels; ++level) {
            cLockedLevel read(device, *from, level, graphics::D3DLOCK_READONLY);
            cLockedLevel write(device, *to, level, 0);
            if (read.mBits == nullptr || write.mBits == nullptr) {
                copied = false;
                continue;
            }
            for (uint32_t row = 0; row < read.mRows; ++row) std::memcpy(write.Row(row), read.Row(row), read.mRowBytes);
        }
        if (!copied) dbPrintf("CopyTexture: a level of texture %d or %d could not be locked\n", destination, source);
        return copied;
    }
    // Only 32-bit colour and DXT1 convert into each other, and only in whole blocks.
    const bool encode = origin.mFormat == FORMAT_A8R8G8B8 && target.mFormat == FORMAT_DXT1;
    const bool decode = origin.mFormat == FORMAT_DXT1 && target.mFormat == FORMAT_A8R8G8B8;
    if ((!encode && !decode) || origin.mWidth % 4 != 0 || origin.mHeight % 4 != 0) {
        dbPrintf("CopyTexture: format %d (%d x %d) does not convert into format %d\n", origin.mFormat, origin.mWidth,
                 origin.mHeight, target.mFormat);
        return false;
    }
    cLockedLevel read(device, *from, 0, graphics::D3DLOCK_READONLY);
    cLockedLevel write(device, *to, 0, (target.mUsage & graphics::D3DUSAGE_DYNAMIC) ? graphics::D3DLOCK_DISCARD : 0);
    if (read.mBits == nullptr || write.mBits == nullptr) {
        dbPrintf("CopyTexture: texture %d or %d could not be locked\n", destination, source);
        return false;
    }
    ConvertLevel(read, write, encode, static_cast<uint32_t>(origin.mWidth), static_cast<uint32_t>(origin.mHeight));
    return true;
}

void cSubmitRender::ReplaceTextureFromImage(int32_t texture, const void* image, size_t size, eMemAnalysisPool pool,
                                            uint32_t category) {
    if (!InTable(*this, texture, "ReplaceTextureFromImage")) return;
    char name[32];
    std::snprintf(name, sizeof(name), "temp%d", texture);
    // A refused image gives the missing texture, which is then what is copied in.
    int32_t temporary = CreateTextureFromFile(image, size, name, pool, category, 1);
    CopyTexture(texture, temporary);
    // The temporary lives on for the frame, but by name a second picture in that frame would find it and
    // copy the old one again.
    if (temporary != GetMissingTexture()) GetTextureManager()->ForgetName(temporary);
    ReleaseTexture(&temporary, 1);
}

bool cSubmitRender::ReplaceTextureImage(int32_t texture, const void* image, size_t size, eMemAnalysisPool pool,
                                        uint32_t, int64_t* oldSize, int64_t* newSize) {
    if (!InTable(*this, texture, "ReplaceTextureImage")) return false;
    tTexture* record = UtilityTexture(*this, texture);
    if (record == nullptr) return false;
    // Every offset and size is checked before the device texture goes: a refusal leaves it drawable.
    tQztImage read;
    const char* reason = nullptr;
    if (!ReadQztImage(image, size, &read, &reason)) {
        dbPrintf("ReplaceTextureImage: the image for texture %d is refused: %s\n", texture, reason);
        return false;
    }
    // Palettes and the formats the device has no match for would leave the texture with no object.
    if (read.mFormat == FORMAT_P8 || TextureFormatToD3DFormat(read.mFormat) == 0) {
        dbPrintf("ReplaceTextureImage: the image for texture %d has format %d, which the device cannot make\n", texture,
                 read.mFormat);
        return false;
    }
    if (oldSize != nullptr) *oldSize = GetTextureMemorySize(texture);
    // A recorded frame may still draw the device texture.
    cDrawRender::WaitForAllDrawsFinished();
    const int32_t handle = ClampTextureHandle(*GetTextureManager(), texture);
    ReleaseDeviceTextureObjects(record->mHWTexture);
    // The old image's range constants would be found before the new image's.
    GetTextureRangeConstants().Remove(handle);
    const bool made = CreateDeviceTexture(handle, read, pool, 0);
    if (newSize != nullptr) *newSize = GetTextureMemorySize(handle);
    return made;
}

bool cSubmitRender::RecreateTextureResources(int32_t texture) {
    tTexture* record = UtilityTexture(*this, texture);
    if (record == nullptr) return false;
    // Objects still held would be lost behind the new ones.
    ReleaseDeviceTextureObjects(record->mHWTexture);
    return CreateDeviceTextureResources(record->mHWTexture, record->mName);
}

graphics::tObject cSubmitRender::GetDeviceTexture(int32_t texture) {
    const tTexture* record = UtilityTexture(*this, texture);
    return record != nullptr ? record->mHWTexture.mDeviceTexture : 0;
}

int32_t cSubmitRender::GetTextureLevelCount(int32_t texture) {
    const tTexture* record = UtilityTexture(*this, texture);
    graphics::cDevice* device = GetDevice();
    if (record == nullptr || device == nullptr || record->mHWTexture.mDeviceTexture == 0) return 0;
    return static_cast<int32_t>(GetDeviceLevels(*device, *record));
}

void cSubmitRender::ClearTexture(int32_t texture) {
    if (!InTable(*this, texture, "ClearTexture")) return;
    const tTexture* record = LockableTexture(*this, texture, "ClearTexture");
    if (record == nullptr) return;
    cLockedLevel level(*GetDevice(), *record, 0, 0);
    if (level.mBits == nullptr) return;
    // Block formats count rows of blocks, at least one.
    std::memset(level.mBits, 0, static_cast<size_t>(level.mPitch) * std::max(level.mRows, 1u));
}

bool cSubmitRender::CopyTextureRect(int32_t destination, const graphics::tRect& destinationRect, int32_t source,
                                    const graphics::tRect& sourceRect) {
    if (!InTable(*this, destination, "CopyTextureRect")) return false;
    const tTexture* to = LockableTexture(*this, destination, "CopyTextureRect");
    const tTexture* from = LockableTexture(*this, source, "CopyTextureRect");
    if (to == nullptr || from == nullptr || to == from) return false;
    if (to->mHWTexture.mFormat != from->mHWTexture.mFormat) return CopyTexture(destination, source);
    const int32_t format = TextureFormatToD3DFormat(from->mHWTexture.mFormat);
    const int32_t step = IsQztBlockFormat(from->mHWTexture.mFormat) ? 4 : 1;
    auto fits = [step](const graphics::tRect& rect, const tHWTexture& hardware) {
        return rect.mLeft >= 0 && rect.mTop >= 0 && rect.mLeft < rect.mRight && rect.mTop < rect.mBottom &&
               rect.mRight <= hardware.mWidth && rect.mBottom <= hardware.mHeight && rect.mLeft % step == 0 &&
               rect.mTop % step == 0 && rect.mRight % step == 0 && rect.mBottom % step == 0;
    };
    if (!fits(destinationRect, to->mHWTexture) || !fits(sourceRect, from->mHWTexture)) {
        dbPrintf("CopyTextureRect: a rectangle lies outside texture %d or %d\n", destination, source);
        return false;
    }
    graphics::cDevice& device = *GetDevice();
    cLockedLevel read(device, *from, 0, graphics::D3DLOCK_READONLY);
    cLockedLevel write(device, *to, 0, 0);
    if (read.mBits == nullptr || write.mBits == nullptr) return false;
    // As much of the source rectangle as the destination rectangle holds.
    const int32_t width =
        std::min(sourceRect.mRight - sourceRect.mLeft, destinationRect.mRight - destinationRect.mLeft);
    const int32_t height =
        std::min(sourceRect.mBottom - sourceRect.mTop, destinationRect.mBottom - destinationRect.mTop);
    const uint32_t rowBytes = graphics::GetRowBytes(format, static_cast<uint32_t>(width));
    const uint32_t readOffset = graphics::GetRowBytes(format, static_cast<uint32_t>(sourceRect.mLeft));
    const uint32_t writeOffset = graphics::GetRowBytes(format, static_cast<uint32_t>(destinationRect.mLeft));
    for (int32_t row = 0; row < height / step; ++row)
        std::memcpy(write.Row(static_cast<uint32_t>(destinationRect.mTop / step + row)) + writeOffset,
                    read.Row(static_cast<uint32_t>(sourceRect.mTop / step + row)) + readOffset, rowBytes);
    return true;
}

void cSubmitRender::BlendTexture(int32_t destination, int32_t source) {
    const tTexture* to = nullptr;
    const tTexture* from = nullptr;
    if (!ArgbPair(*this, destination, source, "BlendTexture", &to, &from)) return;
    graphics::cDevice& device = *GetDevice();
    const uint32_t levels = std::min(GetDeviceLevels(device, *from), GetDeviceLevels(device, *to));
    for (uint32_t level = 0; level < levels; ++level) {
        cLockedLevel read(device, *from, level, graphics::D3DLOCK_READONLY);
        cLockedLevel write(device, *to, level, 0);
        if (read.mBits == nullptr || write.mBits == nullptr) continue;
        ForEachClippedTexel(read, write, 0, 0, [](const uint8_t* over, uint8_t* under) {
            const uint32_t alpha = over[3];
            for (int32_t channel = 0; channel < 3; ++channel)
                under[channel] = static_cast<uint8_t>((over[channel] * alpha + under[channel] * (255 - alpha)) / 255);
            under[3] = static_cast<uint8_t>(alpha);
        });
    }
}

void cSubmitRender::FilterTexture(int32_t texture) {
    graphics::cDevice* device = GetDevice();
    const graphics::tObject object = GetDeviceTexture(texture);
    if (device != nullptr && object != 0) device->D3DXFilterTexture(object, 0, graphics::D3DX_DEFAULT);
}

void cSubmitRender::CopyTextureKeyed(int32_t destination, int32_t source, const COORD4& key, int32_t x, int32_t y) {
    const tTexture* to = nullptr;
    const tTexture* from = nullptr;
    if (!ArgbPair(*this, destination, source, "CopyTextureKeyed", &to, &from)) return;
    const uint32_t keyColour = PackRoundedColour(key);
    graphics::cDevice& device = *GetDevice();
    const uint32_t levels = std::min(GetDeviceLevels(device, *from), GetDeviceLevels(device, *to));
    for (uint32_t level = 0; level < levels; ++level) {
        cLockedLevel read(device, *from, level, graphics::D3DLOCK_READONLY);
        cLockedLevel write(device, *to, level, 0);
        if (read.mBits == nullptr || write.mBits == nullptr) continue;
        ForEachClippedTexel(read, write, x, y, [keyColour](const uint8_t* texel, uint8_t* out) {
            if (ReadTexel(texel) != keyColour) std::memcpy(out, texel, 4);
        });
    }
}

void cSubmitRender::ReplaceTextureFromFile(int32_t texture, const char* path, eMemAnalysisPool pool,
                                           uint32_t category) {
    uint32_t size = 0;
    void* block = LoadImageFile(path, pool, &size);
    if (block == nullptr) return;
    ReplaceTextureFromImage(texture, block, size, pool, category);
    cMemSystem::FreeAnyAddress(block);
}

bool cSubmitRender::ReplaceTextureImageFromFile(int32_t texture, const char* path, eMemAnalysisPool pool,
                                                uint32_t category, int64_t* oldSize, int64_t* newSize) {
    uint32_t size = 0;
    void* block = LoadImageFile(path, pool, &size);
    if (block == nullptr) return false;
    // The device texture has its texels once made: the image is not needed after.
    const bool replaced = ReplaceTextureImage(texture, block, size, pool, category, oldSize, newSize);
    cMemSystem::FreeAnyAddress(block);
    return replaced;
}

int32_t cSubmitRender::ReplaceTextureSetFromArchive(const char* path, int32_t textureSet, eMemAnalysisPool pool,
                                                    uint32_t category) {
    cBigFile archive;
    if (path == nullptr || !archive.Load(path, pool, cMemSystem::GetResourceHeap(RENDER_TEXTURE_HEAP_STACK),
                                         cMemSystem::GetResourceHeapMode(RENDER_TEXTURE_HEAP_STACK))) {
        dbPrintf("ReplaceTextureSetFromArchive: %s could not be opened\n", path != nullptr ? path : "");
        return textureSet;
    }
    // Entries past the set's textures have nothing to go into.
    const int32_t count = std::min(archive.GetNumFiles(), GetTextureSetTextureCount(textureSet));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t texture = GetTextureSetTexture(textureSet, i);
        uint32_t size = 0;
        void* data = archive.GetFileData(i, &size);
        if (data != nullptr && size > 0 && texture != -1) ReplaceTextureFromImage(texture, data, size, pool, category);
        if (data != nullptr && archive.IsFileDataCopied(i)) delete[] static_cast<uint8_t*>(data);
    }
    archive.Release();
    return textureSet;
}

bool cSubmitRender::ClearTextureToColour(int32_t texture, const COORD4& colour, float depth, uint32_t stencil) {
    if (!InTable(*this, texture, "ClearTextureToColour")) return false;
    const tTexture* record = UtilityTexture(*this, texture);
    if (record == nullptr || record->mHWTexture.mDeviceTexture == 0) return false;
    cSpinLockHold hold(gTextureClearLock);
    if (gTextureClearCount >= MAX_QUEUED_TEXTURE_CLEARS) {
        dbPrintf("ClearTextureToColour: %d clears are queued already; texture %d is not cleared\n",
                 MAX_QUEUED_TEXTURE_CLEARS, texture);
        return false;
    }
    tQueuedTextureClear& clear = gTextureClears[gTextureClearCount++];
    clear.mTexture = texture;
    clear.mObject = record->mHWTexture.mDeviceTexture;
    clear.mColour = PackRoundedColour(colour);
    clear.mDepth = depth;
    clear.mStencil = stencil;
    return true;
}

void cSubmitRender::HandOverQueuedTextureClears() {
    cSpinLockHold hold(gTextureClearLock);
    int32_t kept = 0;
    for (int32_t i = 0; i < gTextureClearCount; ++i) {
        const tQueuedTextureClear& clear = gTextureClears[i];
        // A texture released or given another object since the clear was asked for is not cleared.
        const tTexture* record = UtilityTexture(*this, clear.mTexture);
        if (record == nullptr || record->mHWTexture.mDeviceTexture != clear.mObject) continue;
        // A draw side that has not run since the last hand-over keeps its clears; the rest wait a frame.
        if (gDrawTextureClearCount >= MAX_QUEUED_TEXTURE_CLEARS) {
            gTextureClears[kept++] = clear;
            continue;
        }
        tQueuedTextureClear& handed = gDrawTextureClears[gDrawTextureClearCount++];
        handed = clear;
        handed.mCube = record->mHWTexture.mCube;
    }
    gTextureClearCount = kept;
}

void cSubmitRender::RunQueuedTextureClears() {
    tQueuedTextureClear clears[MAX_QUEUED_TEXTURE_CLEARS];
    int32_t count = 0;
    {
        cSpinLockHold hold(gTextureClearLock);
        count = gDrawTextureClearCount;
        std::copy(gDrawTextureClears, gDrawTextureClears + count, clears);
        gDrawTextureClearCount = 0;
    }
    graphics::cDevice* device = GetDevice();
    if (count == 0 || device == nullptr) return;
    const graphics::tObject kept = device->GetRenderTarget(0);
    for (int32_t i = 0; i < count; ++i) {
        const tQueuedTextureClear& clear = clears[i];
        const uint32_t faces = clear.mCube ? graphics::NUM_CUBE_FACES : 1;
        for (uint32_t face = 0; face < faces; ++face) {
            const graphics::tObject surface = clear.mCube ? device->GetCubeMapSurface(clear.mObject, face, 0)
                                                          : device->GetSurfaceLevel(clear.mObject, 0);
            if (surface == 0) continue;
            if (device->SetRenderTarget(0, surface) == graphics::D3D_OK)
                device->Clear(graphics::D3DCLEAR_TARGET, clear.mColour, clear.mDepth, clear.mStencil);
            device->Release(surface);
        }
    }
    if (kept != 0) {
        device->SetRenderTarget(0, kept);
        device->Release(kept);
    }
}

void cSubmitRender::RecolourTexture(int32_t destination, int32_t source, const COORD3& shift, int32_t x, int32_t y,
                                    float strength) {
    const tTexture* to = nullptr;
    const tTexture* from = nullptr;
    if (!ArgbPair(*this, destination, source, "RecolourTexture", &to, &from)) return;
    graphics::cDevice& device = *GetDevice();
    cLockedLevel read(device, *from, 0, graphics::D3DLOCK_READONLY);
    cLockedLevel write(device, *to, 0, 0);
    if (read.mBits == nullptr || write.mBits == nullptr) return;
    const bool shifted = shift.x != 0.0f || shift.y != 0.0f || shift.z != 0.0f;
    ForEachClippedTexel(read, write, x, y, [&](const uint8_t* texel, uint8_t* out) {
        // A weight past 255 would wrap the blend's channels.
        const float scaled = texel[3] * strength;
        const int32_t weight = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<int32_t>(scaled);
        if (weight == 0) return;
        uint8_t colour[3] = {texel[0], texel[1], texel[2]};
        if (shifted) {
            float hsl[3];
            ToHsl(texel, hsl);
            hsl[0] = hsl[0] + shift.x;
            hsl[0] -= std::floor(hsl[0]);
            hsl[1] = std::clamp(hsl[1] + shift.y, 0.0f, 1.0f);
            hsl[2] = std::clamp(hsl[2] + shift.z, 0.0f, 1.0f);
            FromHsl(hsl, colour);
        }
        for (int32_t channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>((colour[channel] * weight + out[channel] * (255 - weight)) / 255);
        out[3] = 255;
    });
}
