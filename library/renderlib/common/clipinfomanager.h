// The clip records of cut bodies: a blade's plane through a skinned body, one plane entry per body
// segment, by which the renderer clips the segments the plane crosses. The records live in one
// handle table of the render library; a body keeps only its handle.
#pragma once

#include <cstdint>

#include "library/renderlib/common/refmanagertable.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/refmanager.h"

// One body segment's plane: the bone the plane is expressed in (-1: the segment is not cut), the
// plane's point and normal in that bone's space, the cut's edge direction, the bone the plane was
// chosen from and the width of the cut's edge.
struct tClipInfoEntry {
    int32_t mCutBone = -1;
    COORD3 mPlanePoint{0.0f, 0.0f, 0.0f};
    COORD3 mPlaneNormal{0.0f, 0.0f, 0.0f};
    COORD3 mEdgeDirection{0.0f, 0.0f, 0.0f};
    int32_t mBone = -1;
    float mCutWidth = 0.0f;
};

struct tClipInfoRecord : cRefCounted {
    static constexpr int32_t NUM_ENTRIES = 6;
    tClipInfoEntry mEntries[NUM_ENTRIES];
    int32_t mCount = 0;
    uint32_t mMode = 0;
    const void* mOwner = nullptr;  // the body the record cuts

    // Every entry uncut, the count, mode and owner words cleared.
    void Clear();
    // The entries and the words of the other record; the reference count stays the table's.
    void CopyFrom(const tClipInfoRecord& other);
};

// The table of clip records (the "cClipInfoManager" row of the handle tables, 80 records).
class cClipInfoManager : public cRefManager<tClipInfoRecord> {
public:
    static constexpr const char* FULL_MESSAGE = "Increase max number of clip info handles!";

    cClipInfoManager();
    explicit cClipInfoManager(int32_t capacity);

    // A cleared record's handle; -1 when every record is held.
    int32_t TakeRecord();
    // Copies the record into the handle's; false for a handle not in use.
    bool SetRecord(int32_t handle, const tClipInfoRecord& record);
    // The record of a handle in use; null otherwise.
    const tClipInfoRecord* FindRecord(int32_t handle) const;
    // The first handle whose record cuts the owner; -1 when none does.
    int32_t FindOwner(const void* owner) const;
    // The owner's records go back.
    void ReleaseOwner(const void* owner);
    // A level's end: every record back.
    void Reset() { ReleaseAll(); }
    int32_t GetFreeCount() const { return GetCapacity() - GetCount(); }
};
