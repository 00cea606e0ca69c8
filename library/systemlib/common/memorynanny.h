// The memory nanny: named regions tag every block with the lifetime it belongs to, and the nanny
// reports blocks freed in another region, blocks alive when their region ends, and budget overruns.
// It checks only while gFinal is off; its bookkeeping runs always.
#pragma once

#include <cstdint>

constexpr int32_t MAX_NANNY_REGIONS = 64;
constexpr int32_t MAX_NANNY_REGION_DEPTH = 16;

class cMemoryNanny {
public:
    static void Init();   // called by cMemSystem::InitPrimaryHeap
    static void Reset();  // clears everything (cMemSystem::ResetAll)
    // The process's exit path: checks off, and region ends do nothing from then on.
    static void BeginShutdown();

    // Returns the region index, or -1 when all 64 are taken.
    static int32_t RegisterRegion(const char* name, bool tolerant);
    // The index of the region registered under the name, or -1.
    static int32_t FindRegion(const char* name);
    static void EnterGlobalRegion(int32_t region);
    static void EnterRegion(int32_t region, int32_t heap);
    static void EndGlobalRegion(int32_t region);
    static void EndRegion(int32_t region, int32_t heap);

    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    static void SetHeapUnchecked(int32_t heap, bool unchecked);
    static void AllowOutsideRegions(int32_t heap, bool allow);
    static void SetPermanentAllowed(int32_t heap, bool allow);

    static void SetRegionBudget(int32_t region, uint32_t bytes);
    static uint32_t GetRegionBudget(int32_t region);
    static uint32_t GetRegionAllocated(int32_t region);
    static const char* GetRegionName(int32_t region);  // "INVALID" for none
    static void SetPoolBudget(int32_t pool, int32_t heap, uint32_t bytes);
    static uint32_t GetPoolBudget(int32_t pool, int32_t heap);
    static uint32_t GetPoolUsage(int32_t pool, int32_t heap);

    static int32_t GetCurrentRegion(int32_t heap);  // -1 when none
    // The same for the allocator, which holds the memory lock already.
    static int32_t GetCurrentRegionLocked(int32_t heap);

    // The allocator's hooks, called under the memory lock.
    static uint32_t CheckAllocation(int32_t heap, uint32_t mode, int32_t pool, uint32_t size);
    static void CheckFree(int32_t heap, uint32_t modeBits, int32_t pool, uint32_t size, int32_t region,
                          uint32_t nestLevel);
};
