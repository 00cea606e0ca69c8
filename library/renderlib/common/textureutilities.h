// Texture utilities of the render object that work on texel bytes alone: the bits a texel of each
// format code takes, and the real-time DXT1 encoder that converting copies and our data tools share.
#pragma once

#include <cstdint>

// Bits per texel of a texture format code; -1 for the codes that have no fixed size.
int32_t GetFormatBitsPerPixel(int32_t format);

// Encodes one 4 x 4 block of 32-bit colour into 8 bytes of DXT1. The block is four rows of four texels,
// each texel four bytes in A8R8G8B8 memory order (blue, green, red, alpha).
void EncodeDxt1Block(const uint8_t block[64], uint8_t out[8]);

// Encodes a width x height image of 32-bit colour (rows of width x 4 bytes) into rows of DXT1 blocks:
// (height + 3) / 4 rows of (width + 3) / 4 blocks, each 8 bytes, written one after the other. Blocks
// that reach past the image's edge repeat its last column and row, so no texel outside is read.
void EncodeDxt1(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination);
