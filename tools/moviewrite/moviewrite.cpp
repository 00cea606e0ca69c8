/*
 * Turns a movie header and a fill function into a raw movie image in memory, then writes that
 * image to a file in one go.
 */
#include "tools/moviewrite/moviewrite.h"

#include <fstream>

namespace moviewrite {

namespace {
// Lowest byte first, whatever the host's byte order: 30 becomes 1E 00 00 00.
void PutWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> RawMovie(const movie::tRawHeader& header, const tPlaneFill& fill) {
    std::vector<uint8_t> bytes(movie::RAW_SIGNATURE, movie::RAW_SIGNATURE + sizeof(movie::RAW_SIGNATURE));
    for (uint32_t word : {header.mWidth, header.mHeight, header.mFrameRate, header.mFrameRateDivisor,
                          header.mFrameCount, header.mTrackCount, header.mFlags})
        PutWord(bytes, word);
    // Halves round up, so an odd picture keeps its last column and row: 5 by 3 gives 3 by 2.
    const uint32_t halfWidth = (header.mWidth + 1) / 2, halfHeight = (header.mHeight + 1) / 2;
    for (uint32_t frame = 1; frame <= header.mFrameCount; ++frame)
        for (int32_t plane = 0; plane < movie::NUM_PLANES; ++plane) {
            // Without the alpha flag the plane takes no bytes at all, so a frame's size depends on
            // the flag.
            if (plane == movie::PLANE_ALPHA && (header.mFlags & movie::RAW_FLAG_ALPHA) == 0) continue;
            const bool full = plane == movie::PLANE_Y || plane == movie::PLANE_ALPHA;
            const size_t size = full ? static_cast<size_t>(header.mWidth) * header.mHeight
                                     : static_cast<size_t>(halfWidth) * halfHeight;
            // The fill is asked once a plane, not once a pixel.
            bytes.insert(bytes.end(), size, fill(frame, plane));
        }
    return bytes;
}

bool WriteRawMovie(const std::string& path, const movie::tRawHeader& header, const tPlaneFill& fill) {
    const std::vector<uint8_t> bytes = RawMovie(header, fill);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open also gives false, since the stream stays failed through the write.
    return static_cast<bool>(file);
}

}  // namespace moviewrite
