// Which processor a thread runs on: for work that should not share one with the thread it helps.
#pragma once

#include <cstdint>

namespace kernel {

// The processor the calling thread runs on just now (-1 when unknown); threads may move at any time.
int32_t GetCurrentProcessorNumber();

}  // namespace kernel
