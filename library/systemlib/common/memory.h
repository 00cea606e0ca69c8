// The game's allocation interface: every allocation names its size, memory analysis pool, heap and
// mode. Until the heaps exist, these forms take their memory from the standard heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Memory analysis pools, in the order of the pool name table.
#define GM_MEMORY_POOLS(X)                                                                                           \
    X(MAP_DEBUGMENU)                                                                                                 \
    X(MAP_FE) X(MAP_FE_TEXTURE) X(MAP_RENDER) X(MAP_RENDER_CODE_RELATED) X(MAP_RENDER_FONT) X(MAP_RENDER_DEBUG)      \
        X(MAP_RENDER_MISC_GEO) X(MAP_RENDER_MISC_TEX) X(MAP_RENDER_MOVIE) X(MAP_RENDER_PARTICLES)                    \
            X(MAP_RENDER_PARTICLES_TEX) X(MAP_RENDER_SHADERS) X(MAP_RENDER_SYSTEM_TEX) X(MAP_RENDER_TARGET)          \
                X(MAP_RENDER_ZOMBIES) X(MAP_RENDER_STATIC_GEO) X(MAP_RENDER_DYNAMIC_PROP) X(MAP_RENDER_BULKRENDERER) \
                    X(MAP_AI) X(MAP_REPLAY) X(MAP_ANIMATION_CORE) X(MAP_ANIMATION_DATA) X(MAP_ANIMATION_STATEGRAPH)  \
                        X(MAP_DATABASE) X(MAP_MISC) X(MAP_AUDIO) X(MAP_NETWORK) X(MAP_NIS) X(MAP_SCRIPTING)          \
                            X(MAP_CINEMATIC) X(MAP_PHYSICS) X(MAP_SYSTEM) X(MAP_RESERVE) X(MAP_FREE) X(MAP_UNKNOWN)  \
                                X(MAP_TEMP)

enum eMemAnalysisPool : int32_t {
#define GM_POOL_ENUM(name) name,
    GM_MEMORY_POOLS(GM_POOL_ENUM)
#undef GM_POOL_ENUM
        MAP_COUNT
};
static_assert(MAP_COUNT == 37, "the game has 37 memory analysis pools");

// Allocation modes: a bit set.
enum : uint32_t {
    MEM_TEMP = 0x1,
    MEM_PERM = 0x2,
    MEM_PROTO = 0x4,
    MEM_TOOL = 0x8,
    MEM_SMALL_BLOCK = 0x10,
    MEM_NO_SMALL_BLOCK = 0x20,
};

// The pool-aware allocation forms. A null result skips construction, so these are noexcept.
void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;

// Raw-memory helpers the whole program uses. MemSet takes the size before the value.
void MemCopy(void* destination, const void* source, size_t size);
void MemSet(void* destination, size_t size, int value);
constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
