// The zone manager's timed entries: effects on the static world that run from a start time to an
// end time and may refer to a physics body, which must stop them before it goes.
#pragma once

#include <cstdint>

class cPhysicsObject;

class cZoneTimedEntryList {
public:
    static constexpr int32_t MAX_ENTRIES = 32;
    struct tEntry {
        bool mActive = false;
        float mEndTime = 0.0f;
    };
    struct tRecord {
        float mStartTime = 0.0f;
        const cPhysicsObject* mPhysicsObject = nullptr;
    };

    // The index of the entry taken, -1 when every entry runs.
    int32_t Start(float startTime, float endTime, const cPhysicsObject* physicsObject);
    // Ends the entry; an index outside the list does nothing.
    void Stop(int32_t index);
    // Stops every running entry that refers to the body and is in its time at now (start not after,
    // end not before); the number stopped.
    int32_t StopEntriesFor(const cPhysicsObject* physicsObject, float now);
    const tEntry& GetEntry(int32_t index) const { return mEntries[index]; }
    const tRecord& GetRecord(int32_t index) const { return mRecords[index]; }

private:
    tEntry mEntries[MAX_ENTRIES];
    tRecord mRecords[MAX_ENTRIES];
};
