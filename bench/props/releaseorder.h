// The fixed pseudo-random release order the props benchmarks share, so that both ways of each
// measurement free their objects alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<int32_t> ShuffledOrder(size_t count, uint32_t seed) {
    std::vector<int32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<int32_t>(i);
    uint64_t state = seed;
    for (size_t i = count > 0 ? count - 1 : 0; i > 0; --i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::swap(order[i], order[(state >> 33) % (i + 1)]);
    }
    return order;
}
