// Pixel bytes of the two uncompressed image forms the game writes (screen captures): form 0 is three
// bytes a pixel, form 1 four, both in blue, green, red (, alpha) order.
#pragma once

#include <cstdint>

class cByteStreamWriter;

enum eImageForm : int32_t { IMAGE_FORM_RGB = 0, IMAGE_FORM_RGBA = 1 };

// Form 0 writes c2, c1, c0; form 1 writes c2, c1, c0, c3; any other form writes nothing.
void WritePixelBytes(int32_t form, cByteStreamWriter& writer, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3);
// The pixels' bytes plus the 20-byte header; 0 for another form or a negative size.
uint64_t GetImageByteSize(int32_t form, int32_t width, int32_t height);
