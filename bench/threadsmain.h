// The main of a benchmark program whose measured code needs the system library's threads (its names,
// heaps and logs look up the calling thread).
#pragma once

#include <benchmark/benchmark.h>

#include "library/systemlib/common/thread.h"

inline int RunBenchmarksWithThreads(int argc, char** argv) {
    InitThreads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownThreads();
    return 0;
}
