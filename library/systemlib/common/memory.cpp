// The allocation forms, served from the standard heap until the game's heaps take over.
#include "library/systemlib/common/memory.h"

#include <cstring>

namespace {

void* AllocateFromStandardHeap(size_t size, uint32_t alignment) noexcept {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(size, std::nothrow);
    return ::operator new(size, std::align_val_t(alignment), std::nothrow);
}

void* AllocateArrayFromStandardHeap(size_t size, uint32_t alignment) noexcept {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new[](size, std::nothrow);
    return ::operator new[](size, std::align_val_t(alignment), std::nothrow);
}

}  // namespace

void* operator new(size_t size, eMemAnalysisPool, int32_t, uint32_t) noexcept {
    return AllocateFromStandardHeap(size, 4);
}
void* operator new(size_t size, eMemAnalysisPool, int32_t, uint32_t, uint32_t alignment) noexcept {
    return AllocateFromStandardHeap(size, alignment);
}
void* operator new[](size_t size, eMemAnalysisPool, int32_t, uint32_t) noexcept {
    return AllocateArrayFromStandardHeap(size, 4);
}
void* operator new[](size_t size, eMemAnalysisPool, int32_t, uint32_t, uint32_t alignment) noexcept {
    return AllocateArrayFromStandardHeap(size, alignment);
}
void operator delete(void* pointer, eMemAnalysisPool, int32_t, uint32_t) noexcept { ::operator delete(pointer); }
void operator delete(void* pointer, eMemAnalysisPool, int32_t, uint32_t, uint32_t) noexcept {
    ::operator delete(pointer);
}
void operator delete[](void* pointer, eMemAnalysisPool, int32_t, uint32_t) noexcept { ::operator delete[](pointer); }
void operator delete[](void* pointer, eMemAnalysisPool, int32_t, uint32_t, uint32_t) noexcept {
    ::operator delete[](pointer);
}

void MemCopy(void* destination, const void* source, size_t size) {
    if (size) std::memcpy(destination, source, size);
}

void MemSet(void* destination, size_t size, int value) {
    if (size) std::memset(destination, value, size);
}
