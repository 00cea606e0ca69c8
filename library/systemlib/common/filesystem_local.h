// Helpers shared by the file system's sources.
#pragma once

#include <cstdint>
#include <new>

// Gives back a block that a read allocated at the given alignment, in the form that matches how it
// was allocated.
inline void FreeReadBlock(void* block, uint32_t alignment) {
    if (!block) return;
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete[](block, std::align_val_t(alignment));
    else
        ::operator delete[](block);
}
