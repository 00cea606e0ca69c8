// The physics heap's allocator with its one-way fall-back to the primary heap.
#include "library/physicslib/common/physicsallocator.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {
bool gPhysicsHeapExhausted = false;
constexpr uint32_t MEM_SHORT_LIVED = 1;
}  // namespace

bool IsPhysicsHeapExhausted() { return gPhysicsHeapExhausted; }
void ResetPhysicsHeapExhausted() { gPhysicsHeapExhausted = false; }

void cPhysicsAllocator::Init(int32_t heap) {
    mAlignment = ALIGNMENT;
    m_currentUsed = 0;
    m_peakUsed = 0;
    mHeap = heap;
}

void* cPhysicsAllocator::BlockAlloc(uint32_t size) {
    if (!gPhysicsHeapExhausted) {
        if (mHeap > 0 && cMemSystem::GetLargestFree(mHeap, static_cast<uint32_t>(mAlignment)) >= size) {
            m_currentUsed += size;
            if (m_currentUsed > m_peakUsed) m_peakUsed = m_currentUsed;
            return cMemSystem::Allocate(size, MEM_PERM, mHeap, MAP_PHYSICS, nullptr, nullptr, 0,
                                        static_cast<uint32_t>(mAlignment));
        }
        gPhysicsHeapExhausted = true;
        dbAssertFailed("Physics heap out of memory: please send havok_assert_dump.txt and physics_mem_dump.txt to "
                       "the physics programmer",
                       __FILE__, __LINE__);
    }
    return operator new(size, MAP_PHYSICS, 0, MEM_SHORT_LIVED, static_cast<uint32_t>(mAlignment));
}

void cPhysicsAllocator::BlockFree(void* block, uint32_t size) {
    // Blocks the primary heap served after the fall-back were never counted.
    if (block && mHeap > 0 && cMemSystem::IsInHeap(mHeap, block)) m_currentUsed -= size;
    cMemSystem::FreeAnyAddress(block);
}
