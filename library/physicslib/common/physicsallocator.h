// The allocator the physics kit draws on: blocks come from the physics heap, counted, and from the
// primary heap once the physics heap has run dry.
#pragma once

#include <cstddef>
#include <cstdint>

class cPhysicsAllocator {
public:
    static constexpr int32_t ALIGNMENT = 16;

    void Init(int32_t heap);
    void* BlockAlloc(uint32_t size);
    void BlockFree(void* block, uint32_t size);

    int32_t mAlignment = ALIGNMENT;
    uint32_t m_currentUsed = 0;
    uint32_t m_peakUsed = 0;
    int32_t mHeap = -1;
};

// Set the first time the physics heap cannot serve a block; every later block comes from the primary heap.
bool IsPhysicsHeapExhausted();
void ResetPhysicsHeapExhausted();

// The allocation report of a heap: every block, free or allocated, as "[0x%p]: 0x%08x %-32s %s\n" lines
// typed "Free", "Data" or "String", then sizes and counts by type; totals leave "Free" out. Nothing
// while logging is silenced or when the file cannot be written.
void WritePhysicsAllocationReport(int32_t heap, const char* fileName);
constexpr const char* PHYSICS_ASSERT_DUMP = "havok_assert_dump.txt";
constexpr const char* PHYSICS_MEMORY_DUMP = "physics_mem_dump.txt";
