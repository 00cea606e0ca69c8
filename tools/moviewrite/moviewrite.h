// Raw-frame movies for tests: every plane of frame f filled with one byte, by default the plane's own
// byte for that frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/movie/movie.h"

namespace moviewrite {

// The byte plane p of frame f (1-based) is filled with.
inline uint8_t PlaneByte(uint32_t frame, int32_t plane) { return static_cast<uint8_t>(frame * 16 + plane); }

// The byte plane p of frame f is filled with, for movies of known picture values.
using tPlaneFill = std::function<uint8_t(uint32_t frame, int32_t plane)>;

std::vector<uint8_t> RawMovie(const movie::tRawHeader& header, const tPlaneFill& fill = PlaneByte);
bool WriteRawMovie(const std::string& path, const movie::tRawHeader& header, const tPlaneFill& fill = PlaneByte);

}  // namespace moviewrite
