// Raw-frame movies for tests: every plane of frame f filled with the plane's own byte for that frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/movie/movie.h"

namespace moviewrite {

// The byte plane p of frame f (1-based) is filled with.
inline uint8_t PlaneByte(uint32_t frame, int32_t plane) { return static_cast<uint8_t>(frame * 16 + plane); }

std::vector<uint8_t> RawMovie(const movie::tRawHeader& header);
bool WriteRawMovie(const std::string& path, const movie::tRawHeader& header);

}  // namespace moviewrite
