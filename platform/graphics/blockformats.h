// Decoding of the block-compressed texture formats, for a GL driver that cannot take them compressed:
// the device then uploads the decoded texels instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace graphics {

// Decodes a level of DXT1, DXT3 or DXT5 blocks (rows of 4 x 4 blocks, as stored) into width x height
// texels of 8-bit red, green, blue and alpha, rows in stored order. A DXT1 block whose first colour is
// not above its second has three colours, and its index 3 is transparent black; DXT3 and DXT5 colour
// blocks always have four. Without enough bytes (or for another format) the texels are transparent
// black and the answer is false.
bool DecodeBlockTexels(int32_t format, uint32_t width, uint32_t height, const uint8_t* blocks, size_t size,
                       uint8_t* rgba);

}  // namespace graphics
