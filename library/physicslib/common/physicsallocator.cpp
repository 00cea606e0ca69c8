// The physics heap's allocator with its one-way fall-back to the primary heap.
#include "library/physicslib/common/physicsallocator.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

namespace {
// One flag serves every cPhysicsAllocator: when one runs dry, the others stop using their heaps
// too.
bool gPhysicsHeapExhausted = false;
constexpr uint32_t MEM_SHORT_LIVED = 1;
}  // namespace

bool IsPhysicsHeapExhausted() { return gPhysicsHeapExhausted; }
// Only the flag is cleared: the counts stay, and the next BlockAlloc tries the physics heap again.
void ResetPhysicsHeapExhausted() { gPhysicsHeapExhausted = false; }

// Call this before any block is handed out: BlockFree subtracts from the unsigned count that is
// zeroed here.
void cPhysicsAllocator::Init(int32_t heap) {
    mAlignment = ALIGNMENT;
    m_currentUsed = 0;
    m_peakUsed = 0;
    mHeap = heap;
}

void* cPhysicsAllocator::BlockAlloc(uint32_t size) {
    if (!gPhysicsHeapExhausted) {
        // The request must fit one free block at this alignment, so a fragmented heap can fail
        // with enough bytes free in total. A heap number of 0 or less goes straight to the
        // fall-back.
        if (mHeap > 0 && cMemSystem::GetLargestFree(mHeap, static_cast<uint32_t>(mAlignment)) >= size) {
            m_currentUsed += size;
            if (m_currentUsed > m_peakUsed) m_peakUsed = m_currentUsed;
            void* block = cMemSystem::Allocate(size, MEM_PERM, mHeap, MAP_PHYSICS, nullptr, nullptr, 0,
                                               static_cast<uint32_t>(mAlignment));
            if (block) return block;
            // The heap said it had room and then had none: take the count back and fall back.
            m_currentUsed -= size;
        }
        // Set before the report and the assert, so a BlockAlloc reached from either goes to the
        // primary heap instead of coming back here. It also keeps both to once per exhaustion.
        gPhysicsHeapExhausted = true;
        WritePhysicsAllocationReport(mHeap, PHYSICS_ASSERT_DUMP);
        dbAssertFailed(
            "Physics heap out of memory: please send havok_assert_dump.txt and physics_mem_dump.txt to "
            "the physics programmer",
            __FILE__, __LINE__);
    }
    return operator new(size, MAP_PHYSICS, 0, MEM_SHORT_LIVED, static_cast<uint32_t>(mAlignment));
}

// The size must be the one given to BlockAlloc, or m_currentUsed drifts.
void cPhysicsAllocator::BlockFree(void* block, uint32_t size) {
    // Blocks the primary heap served after the fall-back were never counted.
    if (block && mHeap > 0 && cMemSystem::IsInHeap(mHeap, block)) m_currentUsed -= size;
    cMemSystem::FreeAnyAddress(block);
}

namespace {

// An address as the report prints it: a fixed number of hex digits (a library %p would add its own "0x").
std::string FormatAddress(const void* address) {
    char text[32];
    // Two digits a byte: 16 for an 8-byte pointer, padded with zeros so the report's columns line
    // up.
    std::snprintf(text, sizeof(text), "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(address));
    return text;
}

// The attribute lets the compiler check the arguments against the format string.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // Text past 511 characters is cut, and a formatting error, which gives a negative length, adds
    // nothing.
    if (length > 0) out += line;
}

struct tTypeTotal {
    const char* mName;
    uint64_t mSize = 0;
    int32_t mCount = 0;
};

}  // namespace

void WritePhysicsAllocationReport(int32_t heap, const char* fileName) {
    if (gFinal || heap <= 0 || !fileName) return;
    constexpr int32_t MAX_BLOCKS = 1 << 16;
    std::vector<cMemBlock*> used(MAX_BLOCKS), freeBlocks(MAX_BLOCKS);
    // Shrinking to the number returned drops the unfilled null entries, which the loops below
    // would otherwise dereference.
    used.resize(static_cast<size_t>(cMemSystem::GetUsedBlocks(heap, used.data(), MAX_BLOCKS)));
    freeBlocks.resize(static_cast<size_t>(cMemSystem::GetFreeBlocks(heap, freeBlocks.data(), MAX_BLOCKS)));
    // The order matters: write picks its type by index, and the totals skip entry 0.
    tTypeTotal totals[] = {{"Free"}, {"Data"}, {"String"}};
    std::string report;
    const auto write = [&](const cMemBlock* block, bool allocated) {
        const uint8_t* data = block->GetUserData();
        // Allocated blocks count the bytes asked for, free ones their whole extent.
        const uint32_t size = allocated ? block->GetRequestedSize() : block->GetTotalBlockSize();
        tTypeTotal* type = &totals[allocated ? 1 : 0];
        std::string text;
        // A block whose bytes from 16 on read as a name is taken for a string.
        if (allocated && size > 16) {
            uint32_t end = 16;
            while (end < size && data[end] != 0 && (std::isalnum(data[end]) || data[end] == '_')) ++end;
            // At least four characters are needed: a 24-byte block with "bone" and a zero at 16
            // stops at 20 and is a String, while "leg" leaves it Data.
            if (end - 16 > 3) {
                type = &totals[2];
                text.assign(reinterpret_cast<const char*>(data + 16), end - 16);
            }
        }
        type->mSize += size;
        ++type->mCount;
        // An allocated block is listed by its user data address, a free one by the address of the
        // block itself.
        Append(report, "[0x%s]: 0x%08x %-32s %s\n",
               FormatAddress(allocated ? static_cast<const void*>(data) : static_cast<const void*>(block)).c_str(),
               size, type->mName, text.c_str());
    };
    for (const cMemBlock* block : used) write(block, true);
    for (const cMemBlock* block : freeBlocks) write(block, false);
    uint64_t totalSize = 0;
    int64_t totalCount = 0;
    report += "\nSize\n";
    for (const tTypeTotal& type : totals) {
        Append(report, "%s: %d\n", type.mName, static_cast<int>(type.mSize));
        // Free space is left out: with Free 4096, Data 300 and String 100 the total is 400.
        if (&type != &totals[0]) totalSize += type.mSize;
    }
    Append(report, "Total Size: %d\n", static_cast<int>(totalSize));
    report += "\nCount\n";
    for (const tTypeTotal& type : totals) {
        Append(report, "%s: %d\n", type.mName, type.mCount);
        if (&type != &totals[0]) totalCount += type.mCount;
    }
    Append(report, "Total Allocations: %d\n", static_cast<int>(totalCount));
    WriteWholeFile(fileName, report.data(), static_cast<uint32_t>(report.size()));
}
