// The seconds since a point of the steady clock, which the render benchmarks time their halves with.
#pragma once

#include <chrono>

inline double Seconds(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}
