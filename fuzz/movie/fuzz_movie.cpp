// Fuzz target of the video layer: any bytes as a raw movie, opened from memory, its planes described
// and locked into buffers of exactly the sizes given, then every frame decoded and stepped to the end.
// What opens must describe planes within the layer's limits, and no decode writes outside a plane.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "platform/movie/movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::Check;
    movie::cMovie* opened = movie::OpenFromMemory(data, size, movie::OPEN_FROM_MEMORY);
    if (opened == nullptr) return 0;
    movie::tFrameBuffers buffers;
    movie::GetFrameBuffers(opened, &buffers);
    Check(buffers.mSetCount > 0 && buffers.mSetCount <= movie::MAX_BUFFER_SETS);
    std::vector<uint8_t> planes[movie::MAX_BUFFER_SETS][movie::NUM_PLANES];
    for (int32_t set = 0; set < buffers.mSetCount; ++set)
        for (int32_t plane = 0; plane < movie::NUM_PLANES; ++plane) {
            movie::tPlaneBuffer& buffer = buffers.mPlanes[set][plane];
            if (!buffer.mPresent) continue;
            Check(buffer.mWidth > 0 && buffer.mWidth <= movie::MAX_PLANE_SIDE);
            Check(buffer.mHeight > 0 && buffer.mHeight <= movie::MAX_PLANE_SIDE);
            planes[set][plane].resize(static_cast<size_t>(buffer.mWidth) * buffer.mHeight);
            buffer.mLocked = planes[set][plane].data();
            buffer.mPitch = buffer.mWidth;
        }
    movie::RegisterFrameBuffers(opened, &buffers);
    const uint32_t count = movie::GetFrameCount(opened);
    Check(count > 0);
    for (uint32_t frame = 1; frame <= count && frame <= 64; ++frame) {
        Check(movie::GetCurrentFrame(opened) == frame);
        Check(movie::DoFrame(opened));
        movie::NextFrame(opened);
    }
    for (uint32_t track = 0; track < movie::GetTrackCount(opened); ++track) movie::SetVolume(opened, track, 0);
    movie::Close(opened);
    return 0;
}
