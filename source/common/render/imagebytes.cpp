// Image byte writers; sizes are worked out in 64 bits so that no image size wraps.
#include "source/common/render/imagebytes.h"

#include "library/systemlib/common/bytestream.h"

namespace {
constexpr uint64_t IMAGE_HEADER_BYTES = 20;
}  // namespace

void WritePixelBytes(int32_t form, cByteStreamWriter& writer, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    if (form != IMAGE_FORM_RGB && form != IMAGE_FORM_RGBA) return;
    writer.WriteU8(c2);
    writer.WriteU8(c1);
    writer.WriteU8(c0);
    if (form == IMAGE_FORM_RGBA) writer.WriteU8(c3);
}

uint64_t GetImageByteSize(int32_t form, int32_t width, int32_t height) {
    if ((form != IMAGE_FORM_RGB && form != IMAGE_FORM_RGBA) || width < 0 || height < 0) return 0;
    const uint64_t bytesPerPixel = form == IMAGE_FORM_RGB ? 3 : 4;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel + IMAGE_HEADER_BYTES;
}
