// The game's memory system: up to 128 heaps carved into headed blocks, and the allocation interface
// through which every allocation names its size, memory analysis pool, heap and mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "library/systemlib/common/debug.h"

// Memory analysis pools, in the order of the pool name table.
// clang-format off
#define GM_MEMORY_POOLS(X) \
    X(MAP_DEBUGMENU) \
    X(MAP_FE) \
    X(MAP_FE_TEXTURE) \
    X(MAP_RENDER) \
    X(MAP_RENDER_CODE_RELATED) \
    X(MAP_RENDER_FONT) \
    X(MAP_RENDER_DEBUG) \
    X(MAP_RENDER_MISC_GEO) \
    X(MAP_RENDER_MISC_TEX) \
    X(MAP_RENDER_MOVIE) \
    X(MAP_RENDER_PARTICLES) \
    X(MAP_RENDER_PARTICLES_TEX) \
    X(MAP_RENDER_SHADERS) \
    X(MAP_RENDER_SYSTEM_TEX) \
    X(MAP_RENDER_TARGET) \
    X(MAP_RENDER_ZOMBIES) \
    X(MAP_RENDER_STATIC_GEO) \
    X(MAP_RENDER_DYNAMIC_PROP) \
    X(MAP_RENDER_BULKRENDERER) \
    X(MAP_AI) \
    X(MAP_REPLAY) \
    X(MAP_ANIMATION_CORE) \
    X(MAP_ANIMATION_DATA) \
    X(MAP_ANIMATION_STATEGRAPH) \
    X(MAP_DATABASE) \
    X(MAP_MISC) \
    X(MAP_AUDIO) \
    X(MAP_NETWORK) \
    X(MAP_NIS) \
    X(MAP_SCRIPTING) \
    X(MAP_CINEMATIC) \
    X(MAP_PHYSICS) \
    X(MAP_SYSTEM) \
    X(MAP_RESERVE) \
    X(MAP_FREE) \
    X(MAP_UNKNOWN) \
    X(MAP_TEMP)
// clang-format on

enum eMemAnalysisPool : int32_t {
#define GM_POOL_ENUM(name) name,
    GM_MEMORY_POOLS(GM_POOL_ENUM)
#undef GM_POOL_ENUM
        MAP_COUNT
};
static_assert(MAP_COUNT == 37, "the game has 37 memory analysis pools");

// The pool names, indexed by pool.
extern const char* const gMemAnalysisPoolNames[MAP_COUNT];

// Allocation modes: a bit set.
enum : uint32_t {
    MEM_TEMP = 0x1,
    MEM_PERM = 0x2,
    MEM_PROTO = 0x4,
    MEM_TOOL = 0x8,
    MEM_SMALL_BLOCK = 0x10,
    MEM_NO_SMALL_BLOCK = 0x20,
};

constexpr int32_t MAX_HEAPS = 128;
constexpr uint32_t MEM_BLOCK_HEADER_SIZE = 32;
constexpr uint32_t MEM_BLOCK_OVERHEAD = 36;  // the header and the back word before the data

// A tracking word for a block's user word: type in the top 4 bits, index in the low 28.
constexpr uint32_t MASK_MEMOBJTRACKING_TYPE = 15;
constexpr int32_t MASK_MEMOBJTRACKING_INDEX = 0x0FFFFFFF;
inline uint32_t MAKE_MEMOBJTRACKING(uint32_t type, int32_t index) {
    // clang-format off
    dbAssert(index < 0 || ( type <= MASK_MEMOBJTRACKING_TYPE && index <= MASK_MEMOBJTRACKING_INDEX && "Parameters for MAKE_MEMOBJTRACKING are out of range!"));
    // clang-format on
    return (type << 28) | (static_cast<uint32_t>(index) & static_cast<uint32_t>(MASK_MEMOBJTRACKING_INDEX));
}

// The 32-byte header in front of every block, used or free. The list links are 32-bit offsets from
// the heap's base and the data address is kept as its distance from the header, so the header keeps
// the game's size on a 64-bit build. The 4 bytes before the data hold the same distance.
class cMemBlock {
public:
    static constexpr uint32_t NO_BLOCK = 0xFFFFFFFFu;

    uint32_t GetTotalBlockSize() const { return mSize; }
    uint32_t GetRequestedSize() const { return mRequestedSize; }
    void SetInfo(int32_t pool, int32_t region, uint32_t nestLevel, uint32_t mode);
    void GetInfo(int32_t* pool, int32_t* region, uint32_t* nestLevel, uint32_t* mode) const;
    // The allocation's name, file and line are not kept.
    void GetDebugInfo(const char** name, const char** file, int32_t* line) const;

    bool IsUsed() const { return mMark[0] == 'U' && mMark[1] == 'S'; }
    bool IsFree() const { return mMark[0] == 'F' && mMark[1] == 'R'; }
    int32_t GetHeap() const { return mHeap; }
    int32_t GetPool() const { return mPool; }
    int32_t GetRegion() const { return mRegion; }
    uint32_t GetNestLevel() const { return mNestAndMode & 0x0F; }
    uint32_t GetMode() const { return mNestAndMode >> 4; }
    uint32_t GetOffset() const { return mOffset; }
    uint32_t GetUserWord() const { return mUserWord; }
    uint8_t* GetUserData() const { return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(this)) + mUserData; }

    char mMark[2];         // "US" used, "FR" free
    uint8_t mHeap;         // heap index
    int8_t mRegion;        // nanny region, -1 none
    uint8_t mNestAndMode;  // low 4 bits nest level, high 4 bits the mode's low 4 bits
    int8_t mPool;          // memory analysis pool, MAP_FREE in free blocks
    uint16_t mOffset;      // bytes from the header to the data
    uint32_t mSize;        // the whole block
    uint32_t mRequestedSize;
    uint32_t mNext;      // offset of the next block in the same list from the heap base, NO_BLOCK at the end
    uint32_t mPrevious;  // likewise the previous block
    uint32_t mUserWord;
    uint32_t mUserData;  // distance from the header to the data
};
static_assert(sizeof(cMemBlock) == MEM_BLOCK_HEADER_SIZE, "the block header keeps the game's 32 bytes");

class cSmlBlkManager;
class cStringName;

class cMemSystem {
public:
    static void InitPrimaryHeap(void* base, size_t size);
    // Returns the heap index, or 0 when the table is full (the caller's allocations then go to heap 0).
    static int32_t RegisterHeap(void* base, size_t size, const char* name, int32_t parent);
    static void UnregisterHeap(int32_t heap);
    static void ResetAll();

    static void* Allocate(size_t size, uint32_t mode, int32_t heap, int32_t pool, const char* name = nullptr,
                          const char* file = nullptr, int32_t line = 0, uint32_t alignment = 4, uint32_t userWord = 0);
    static void Free(void* address);

    static uint32_t GetTotalFree(int32_t heap);
    // The sum of the whole sizes of the heap's allocated blocks, in 64 bits.
    static uint64_t GetTotalUsed(int32_t heap);
    static uint32_t GetLargestFree(int32_t heap, uint32_t alignment);
    static bool IsHeapFragmented(int32_t heap);
    static bool HasRoomFor(int32_t heap, size_t size);
    static cMemBlock* GetLargestFreeBlock(int32_t heap, uint32_t* size);
    static uint32_t GetWorstTotalFree(int32_t heap);
    static uint32_t GetWorstLargestFree(int32_t heap);
    static uint32_t GetPoolTotal(int32_t pool);
    static int32_t GetNumPools() { return MAP_COUNT; }
    static bool IsInHeap(int32_t heap, const void* address);
    static bool GetStatusText(char* text);

    static cMemBlock* GetBlockHeader(const void* address);
    static uint32_t GetRequestedSize(const void* address);
    static void* AdvanceUserData(void* address, uint32_t count);
    static void SwapUserWords(void* first, void* second);
    static int32_t GetUsedBlocks(int32_t heap, cMemBlock** blocks, int32_t capacity);
    // The heap's free blocks, up to capacity; returns how many were stored.
    static int32_t GetFreeBlocks(int32_t heap, cMemBlock** blocks, int32_t capacity);
    static void SetHeapMinAlignment(int32_t heap, uint32_t alignment);
    static void SetBestFit(int32_t heap, bool bestFit, uint32_t sizeValue);
    static void SetSplitBySize(int32_t heap, bool splitBySize);
    static const char* GetHeapName(int32_t heap);
    static uint32_t GetHeapSize(int32_t heap);
    static int32_t GetHeapParent(int32_t heap);

    static void Lock();
    static void Unlock();

    // The mode override stack: three overrides at most above the empty slot 0.
    static int32_t PushModeOverride(uint32_t mode);
    static void PopModeOverride();
    static uint32_t GetModeOverride();

    // Seven resource heap stacks of eight entries; entry 0 is the kind's default.
    static constexpr int32_t NUM_RESOURCE_HEAP_KINDS = 7;
    static constexpr int32_t RESOURCE_HEAP_DEPTH = 8;
    static void PushResourceHeap(int32_t kind, int32_t heap, uint32_t mode);
    static void PopResourceHeap(int32_t kind);
    static int32_t GetResourceHeap(int32_t kind);
    static uint32_t GetResourceHeapMode(int32_t kind);

    // The worst-free tracking switch ("track_memory_conditions"), off until engine start-up sets it.
    static void SetTrackMemoryConditions(bool track);

    static cSmlBlkManager* GetSmallBlockManager(int32_t heap);
    static bool CheckSmallBlockRanges();

    // Statistics and dumps.
    static void PrintHeapStats();
    static bool CheckHeap(int32_t heap);  // false when a list holds a block with the wrong mark
    static void DumpHeap(int32_t heap);
    static void WriteMem(int32_t heap, const char* fileName);
    // The heap's per-pool totals as texts (the pool name, the total in "%d"), all 37 pools or only those
    // holding memory; returns the number of entries written to each array.
    static int32_t GetPoolTotals(int32_t heap, cStringName* names, cStringName* values, bool onlyNonEmpty);

    // What the replaced global operator new and delete call: plain new uses heap 0 while it exists,
    // the standard heap otherwise; delete routes by address.
    static void* AllocateForNew(size_t size, size_t alignment);
    static void FreeAnyAddress(void* address);
    // True for an address inside a registered heap or a small-block manager's range.
    static bool OwnsAddress(const void* address);
    // Once the latest former primary heap's memory has gone back to the standard heap, its range no
    // longer marks addresses to ignore.
    static void ForgetPrimaryHeap();
};

// The pool-aware allocation forms. New forms align to at least 16 bytes (objects hold 8-byte pointers).
// A null result skips construction, so these are noexcept. Heap 0 before the primary heap exists (and
// after ResetAll) is served from the standard heap, as plain new is.
void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;
void* operator new(size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                   uint32_t userWord) noexcept;
void* operator new(size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode, const char* file,
                   int32_t line) noexcept;
void* operator new(size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode, const char* file,
                   int32_t line, uint32_t alignment) noexcept;
void* operator new(size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode, const char* file,
                   int32_t line, uint32_t alignment, uint32_t userWord) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                     uint32_t userWord) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line, uint32_t alignment) noexcept;
void* operator new[](size_t size, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line, uint32_t alignment, uint32_t userWord) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                     uint32_t userWord) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line, uint32_t alignment) noexcept;
void operator delete(void* pointer, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                     const char* file, int32_t line, uint32_t alignment, uint32_t userWord) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                       uint32_t userWord) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                       const char* file, int32_t line) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                       const char* file, int32_t line, uint32_t alignment) noexcept;
void operator delete[](void* pointer, eMemAnalysisPool pool, const char* name, int32_t heap, uint32_t mode,
                       const char* file, int32_t line, uint32_t alignment, uint32_t userWord) noexcept;

// Raw-memory helpers the whole program uses. MemSet takes the size before the value.
void MemCopy(void* destination, const void* source, size_t size);
void MemSet(void* destination, size_t size, int value);
constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
