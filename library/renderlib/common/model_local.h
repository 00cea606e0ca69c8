// What the model sources share among themselves.
#pragma once

#include <cstdint>

#include "library/renderlib/common/factorypools.h"
#include "library/systemlib/common/memory.h"

namespace modelinternal {
// The small arrays come from the render library's pools once they are made; before that (tools and
// tests that never start the library) from the heap, as bytes, the way the pools' free routines free
// a heap block.
void** TakePointerArray(ePointerArray kind, int32_t count, eMemAnalysisPool pool);
void* TakeDrawInfoArray(int32_t count, eMemAnalysisPool pool);
}  // namespace modelinternal
