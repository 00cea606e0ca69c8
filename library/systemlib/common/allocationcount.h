// How many allocations the game's allocator has served since the start, counted on every path (the
// standard heap and the game's heaps), so that code meant to allocate nothing per frame can be
// checked by a count rather than by time.
#pragma once

#include <cstdint>

uint64_t GetAllocationCount();
