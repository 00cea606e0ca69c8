// The zone manager's timed entries.
#include "source/common/ai/zonemanager/zonetimedentries.h"

// The index is the caller's handle for Stop. Reaching the end time does not free a slot: mActive
// stays set until Stop clears it.
int32_t cZoneTimedEntryList::Start(float startTime, float endTime, const cPhysicsObject* physicsObject) {
    for (int32_t i = 0; i < MAX_ENTRIES; ++i) {
        if (mEntries[i].mActive) continue;
        mEntries[i] = {true, endTime};
        mRecords[i] = {startTime, physicsObject};
        return i;
    }
    return -1;
}

void cZoneTimedEntryList::Stop(int32_t index) {
    if (index < 0 || index >= MAX_ENTRIES) return;
    mEntries[index].mActive = false;
    // The record must not keep pointing at a body that may go.
    mRecords[index].mPhysicsObject = nullptr;
}

int32_t cZoneTimedEntryList::StopEntriesFor(const cPhysicsObject* physicsObject, float now) {
    if (physicsObject == nullptr) return 0;
    int32_t stopped = 0;
    for (int32_t i = 0; i < MAX_ENTRIES; ++i) {
        // Both ends count: an entry from 2.0 to 5.0 is stopped at 2.0 and at 5.0, but not at 5.5.
        if (!mEntries[i].mActive || mEntries[i].mEndTime < now || mRecords[i].mStartTime > now) continue;
        if (mRecords[i].mPhysicsObject != physicsObject) continue;
        Stop(i);
        ++stopped;
    }
    return stopped;
}
