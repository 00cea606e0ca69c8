// The clip records of cut bodies: a blade's plane through a skinned body, one plane entry per body
// segment, by which the renderer clips the segments the plane crosses and caps the holes. The records
// live in one handle table of the render library; a body keeps only its handle. A record given back
// while a frame in flight may still draw it waits a few frames in the delayed release list.
#pragma once

#include <cstdint>

#include "library/renderlib/common/refmanagertable.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/refmanager.h"

// One body segment's plane: the bone the cut was found on (-1: the segment is not cut), the plane's
// point (the cut surface's centre) and normal in that bone's space, the cut's edge direction (the
// surface's up hint), the bone the plane is attached to (its key; negative: the plane is not in use)
// and the width of the cut's edge (the surface's size).
struct tClipInfoEntry {
    int32_t mCutBone = -1;
    COORD3 mPlanePoint{0.0f, 0.0f, 0.0f};
    COORD3 mPlaneNormal{0.0f, 0.0f, 0.0f};
    COORD3 mEdgeDirection{0.0f, 0.0f, 0.0f};
    int32_t mPlaneAttachedBone = -1;
    float mCutWidth = 0.0f;
};

struct tClipInfoRecord : cRefCounted {
    static constexpr int32_t NUM_ENTRIES = 6;
    tClipInfoEntry mEntries[NUM_ENTRIES];
    int32_t mCount = 0;
    uint32_t mMode = 0;  // the flags word: merged clip records OR theirs
    const void* mOwner = nullptr;  // the body the record cuts
    // The capping stencil value of each plane, valid for the frame number beside them (-1: none yet,
    // so the first draw of a frame hands out new values).
    int32_t mStencilValues[NUM_ENTRIES] = {};
    int32_t mStencilFrame = -1;
    uint8_t mReleased = 0;  // waiting in the delayed release list

    // Every entry uncut, the count, mode and owner words cleared.
    void Clear();
    // The entries and the words of the other record; the reference count, the stencil values and the
    // released mark stay this record's (they belong to the table and the renderer, not to the cut).
    void CopyFrom(const tClipInfoRecord& other);
};

// Merges the other record's entries into the record: an entry the record lacks, or one keyed
// differently, is taken; of two entries with the same key the one lying deeper behind the other's plane
// is kept. The count becomes the larger, the flags are ORed. Always true.
bool MergeClipInfo(tClipInfoRecord& record, const tClipInfoRecord& other);

// The table of clip records (the "cClipInfoManager" row of the handle tables, 80 records).
class cClipInfoManager : public cRefManager<tClipInfoRecord> {
public:
    static constexpr const char* FULL_MESSAGE = "Increase max number of clip info handles!";
    // What the body code does to each record when the table is built.
    using tRecordInitialiser = void (*)(tClipInfoRecord& record);

    cClipInfoManager();
    explicit cClipInfoManager(int32_t capacity, tRecordInitialiser initialiser = nullptr);
    ~cClipInfoManager() override;

    // A new record's handle (one reference): no entries in use, stencil frame -1, no owner, not
    // released. -1 when every record is held (nothing written then).
    int32_t Allocate();
    // The same, also clearing the entries: what the body code takes a record with.
    int32_t TakeRecord();
    // Copies the record into the handle's; false for a handle not in use.
    bool SetRecord(int32_t handle, const tClipInfoRecord& record);
    // The record of a handle in use; null otherwise.
    const tClipInfoRecord* FindRecord(int32_t handle) const;
    tClipInfoRecord* FindRecord(int32_t handle);
    // The first record in use with that owner that is not released; -1 when none.
    int32_t FindByOwner(const void* owner) const;
    int32_t FindOwner(const void* owner) const { return FindByOwner(owner); }
    // The owners of the records in use that have one and are not released, in table order, at most
    // capacity of them; the count.
    int32_t GetOwners(const void** owners, int32_t capacity) const;
    // Frames of 0 or less give the reference back now (the new count). Otherwise the record is marked
    // released, loses its owner and waits that many Updates; the count less one is returned. A record
    // already marked is not queued again.
    int32_t ReleaseLater(int32_t handle, int32_t frames);
    // Every record in use and not released waits one frame.
    void ReleaseAllLater();
    // The owner's record goes back now when it is not marked released; a marked one only loses its
    // owner.
    void ReleaseOwner(const void* owner);
    // Once a frame: the waiting records count down; at 0 their reference goes back.
    void Update();
    int32_t GetDelayedCount() const { return mDelayedCount; }
    // A level's end: every record back, the delayed list empty.
    void Reset();

private:
    struct tDelayedRelease {
        int32_t mFrames = 0;
        int32_t mHandle = -1;
    };
    tDelayedRelease* mDelayed = nullptr;  // one entry per record
    int32_t mDelayedCount = 0;
};
