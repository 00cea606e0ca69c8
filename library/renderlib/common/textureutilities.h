// Texture utilities of the render object that work on texel bytes alone: the bits a texel of each
// format code takes, the real-time DXT1 encoder that converting copies and our data tools share, and
// the writer of uncompressed true-colour TGA images. The operations on whole textures by handle are
// the render object's (cSubmitRender) and live beside these.
#pragma once

#include <cstdint>
#include <vector>

// Bits per texel of a texture format code; -1 for the codes that have no fixed size.
int32_t GetFormatBitsPerPixel(int32_t format);

// Encodes one 4 x 4 block of 32-bit colour into 8 bytes of DXT1. The block is four rows of four texels,
// each texel four bytes in A8R8G8B8 memory order (blue, green, red, alpha).
void EncodeDxt1Block(const uint8_t block[64], uint8_t out[8]);

// Encodes a width x height image of 32-bit colour (rows of width x 4 bytes) into rows of DXT1 blocks:
// (height + 3) / 4 rows of (width + 3) / 4 blocks, each 8 bytes, written one after the other. Blocks
// that reach past the image's edge repeat its last column and row, so no texel outside is read.
void EncodeDxt1(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination);

// The byte order of the pixels handed to the TGA writer. A TGA stores blue, green, red (and alpha).
enum class eTgaPixelOrder : uint8_t {
    Bgr,   // three bytes, no alpha: written as they are, 24 bits per pixel
    Bgra,  // four bytes: written as they are (A8R8G8B8 in memory)
    Rgba,  // four bytes with the first and the third swapped
    Abgr,  // four bytes rotated by one: alpha first (a 0xRRGGBBAA word in memory)
};

// A pixel array: rows from the top, each pitch bytes apart (0: packed rows).
struct tTgaImageDescription {
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mPitch = 0;
    eTgaPixelOrder mOrder = eTgaPixelOrder::Bgra;
    const uint8_t* mPixels = nullptr;
};

// The image as an uncompressed true-colour TGA: the 18-byte header (type 2, top-left origin, 24 bits with
// descriptor 0x20 or 32 bits with descriptor 0x28), then the pixels row by row from the top. False, with
// nothing written, for no pixels or a size outside 1 .. 65535 (or a pitch shorter than a row).
bool WriteTgaImage(std::vector<uint8_t>* out, const tTgaImageDescription& description);
// The same image built in memory and written whole ("wb"); false when it cannot be made or written.
bool WriteTgaFile(const char* path, const tTgaImageDescription& description);

// Forgets the texture clears queued for the draw side (a render object made afresh).
void DropQueuedTextureClears();
