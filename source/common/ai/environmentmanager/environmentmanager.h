// The environment manager: the scene's props in their 2048 slots, and the debris they break into.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

// The live debris and the bursts of debris made since the last pause of more than 5 seconds.
struct tDebrisRecord {
    int32_t mLiveCount = 0;
    int32_t mBurstCount = 0;
    float mLastDebrisTime = 0.0f;
};

class cEnvironmentManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PROP_SLOTS = 2048;

    using cPlaceholderManager::cPlaceholderManager;

    tDebrisRecord& GetDebris() { return mDebris; }
    int32_t GetFreePropSlots() const { return mFreePropSlots; }
    void SetFreePropSlots(int32_t count) { mFreePropSlots = count; }

    // The breakable table takes the cells of "breakable.csv" one by one, in file order; only their
    // number is kept until the props that break read it.
    static void AddBreakableCell(const char*) { ++mBreakableCellCount; }
    static int32_t GetBreakableCellCount() { return mBreakableCellCount; }
    static void ClearBreakableTable() { mBreakableCellCount = 0; }

    // ---- The props of placements ----
    // A new instance id for a prop this machine creates.
    int32_t NewPropInstanceId() { return mNextPropInstanceId++; }
    // Removes the prop spawned for a placement.
    void RemovePlacementProp(const void* placement) {
        (void)placement;
        ++mRemovedPlacementProps;
    }
    // Links the spawned waypoints that name connections to the waypoints they name.
    void LinkSpawnedWaypoints(void* const* waypoints, int32_t count) {
        (void)waypoints;
        mLinkedWaypointCount = count;
    }
    int32_t GetRemovedPlacementProps() const { return mRemovedPlacementProps; }
    int32_t GetLinkedWaypointCount() const { return mLinkedWaypointCount; }

private:
    tDebrisRecord mDebris;
    int32_t mNextPropInstanceId = 0;
    int32_t mRemovedPlacementProps = 0;
    int32_t mLinkedWaypointCount = -1;
    int32_t mFreePropSlots = NUM_PROP_SLOTS;
    static inline int32_t mBreakableCellCount = 0;
};
