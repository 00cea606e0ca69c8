// The program's replacement of the global operator new and delete in every form. Plain new takes the
// primary heap while it exists and the standard heap otherwise; delete routes by address, so a block
// goes back to wherever it came from. Linked into every binary that links the system library.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {

// Plain new never returns null: running on after a failed allocation would construct on null.
void* AllocateOrDie(size_t size, size_t alignment) {
    void* block = cMemSystem::AllocateForNew(size, alignment);
    if (!block) {
        dbPrintf("operator new: out of memory allocating %llu bytes\n", static_cast<unsigned long long>(size));
        std::abort();
    }
    return block;
}

}  // namespace

void* operator new(size_t size) { return AllocateOrDie(size, 16); }
void* operator new[](size_t size) { return AllocateOrDie(size, 16); }
void* operator new(size_t size, std::align_val_t alignment) { return AllocateOrDie(size, size_t(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateOrDie(size, size_t(alignment)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return cMemSystem::AllocateForNew(size, 16); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return cMemSystem::AllocateForNew(size, 16); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return cMemSystem::AllocateForNew(size, size_t(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return cMemSystem::AllocateForNew(size, size_t(alignment));
}

void operator delete(void* pointer) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete[](void* pointer) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete(void* pointer, size_t) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete[](void* pointer, size_t) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { cMemSystem::FreeAnyAddress(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    cMemSystem::FreeAnyAddress(pointer);
}
