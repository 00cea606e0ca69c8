// The table of clip records of cut bodies.
#include "library/renderlib/common/clipinfomanager.h"

#include "library/systemlib/common/memory.h"

// Wipes only the entries, count, mode and owner. The stencil frame and the released mark keep
// their values, so a record taken from the table gets those reset by Allocate.
void tClipInfoRecord::Clear() {
    for (tClipInfoEntry& entry : mEntries) entry = tClipInfoEntry();
    mCount = 0;
    mMode = 0;
    mOwner = nullptr;
}

void tClipInfoRecord::CopyFrom(const tClipInfoRecord& other) {
    if (&other == this) return;
    for (int32_t n = 0; n < NUM_ENTRIES; ++n) mEntries[n] = other.mEntries[n];
    mCount = other.mCount;
    mMode = other.mMode;
    mOwner = other.mOwner;
}

namespace {
// Signed distance of a point from the plane through an entry's point with its normal.
float PlaneDistance(const COORD3& point, const tClipInfoEntry& plane) {
    return Dot(point - plane.mPlanePoint, plane.mPlaneNormal);
}
}  // namespace

bool MergeClipInfo(tClipInfoRecord& record, const tClipInfoRecord& other) {
    // Entry counts outside 0..6 are read as their nearest bound: the entries are six.
    const auto bounded = [](int32_t count) {
        return count < 0 ? 0 : (count > tClipInfoRecord::NUM_ENTRIES ? tClipInfoRecord::NUM_ENTRIES : count);
    };
    const int32_t mine = bounded(record.mCount);
    const int32_t theirs = bounded(other.mCount);
    // Walks only the other record's entries in use; entries of this record beyond that count stay
    // as they are.
    for (int32_t i = 0; i < theirs; ++i) {
        tClipInfoEntry& entry = record.mEntries[i];
        const tClipInfoEntry& incoming = other.mEntries[i];
        const int32_t key = entry.mPlaneAttachedBone;
        const int32_t otherKey = incoming.mPlaneAttachedBone;
        // Beyond the record's own count an incoming entry is taken whatever its key. Within it, a
        // negative incoming key never replaces an entry whose key is in use.
        if (i >= mine || (otherKey >= 0 && (key < 0 || key != otherKey))) {
            entry = incoming;
        } else if (key == otherKey &&
                   PlaneDistance(entry.mPlanePoint, incoming) < PlaneDistance(incoming.mPlanePoint, entry)) {
            // With equal keys and both normals (1,0,0), an entry point at x=0 and an incoming
            // point at x=1 give -1 and 1, so the incoming entry is taken. With equal distances the
            // entry stays.
            entry = incoming;
        }
    }
    record.mCount = mine > theirs ? mine : theirs;
    record.mMode |= other.mMode;
    return true;
}

cClipInfoManager::cClipInfoManager() : cClipInfoManager(GetRefTableCapacity(eRefTable::ClipInfos)) {}

cClipInfoManager::cClipInfoManager(int32_t capacity, tRecordInitialiser initialiser)
    : cRefManager<tClipInfoRecord>(capacity, GetRefTableInfo(eRefTable::ClipInfos).mPool,
                                   GetRefTableInfo(eRefTable::ClipInfos).mName) {
    if (GetCapacity() > 0)
        mDelayed = new (GetRefTableInfo(eRefTable::ClipInfos).mPool, 0, MEM_PERM, 16)
            tDelayedRelease[static_cast<size_t>(GetCapacity())];
    // The initialiser runs after Clear so that its values survive the construction. A later
    // TakeRecord clears the entries, count, mode and owner again.
    for (int32_t n = 0; n < GetCapacity(); ++n) {
        tClipInfoRecord* record = GetRecord(n);
        record->Clear();
        if (initialiser != nullptr) initialiser(*record);
    }
}

cClipInfoManager::~cClipInfoManager() { delete[] mDelayed; }

// The entries and the mode still hold what the handle's last user left; a caller that will not
// fill them itself needs TakeRecord.
int32_t cClipInfoManager::Allocate() {
    const int32_t handle = AllocateHandle();
    if (handle < 0) return -1;
    tClipInfoRecord* record = GetRecord(handle);
    record->mCount = 0;
    record->mStencilFrame = -1;
    record->mOwner = nullptr;
    record->mReleased = 0;
    return handle;
}

int32_t cClipInfoManager::TakeRecord() {
    const int32_t handle = Allocate();
    if (handle < 0) return -1;
    GetRecord(handle)->Clear();
    return handle;
}

bool cClipInfoManager::SetRecord(int32_t handle, const tClipInfoRecord& record) {
    if (!IsValid(handle)) return false;
    GetRecord(handle)->CopyFrom(record);
    return true;
}

const tClipInfoRecord* cClipInfoManager::FindRecord(int32_t handle) const {
    return IsValid(handle) ? GetRecord(handle) : nullptr;
}

tClipInfoRecord* cClipInfoManager::FindRecord(int32_t handle) { return IsValid(handle) ? GetRecord(handle) : nullptr; }

int32_t cClipInfoManager::FindByOwner(const void* owner) const {
    // Null is the owner word of every unowned record, so searching for it would find one of those.
    if (owner == nullptr) return -1;
    const int32_t handle = FindFirst([owner](const tClipInfoRecord& record) { return record.mOwner == owner; });
    return handle >= 0 && GetRecord(handle)->mReleased == 0 ? handle : -1;
}

int32_t cClipInfoManager::GetOwners(const void** owners, int32_t capacity) const {
    int32_t count = 0;
    for (int32_t position = 0; position < GetCount() && count < capacity && owners != nullptr; ++position) {
        const tClipInfoRecord* record = GetRecord(GetHandleAt(position));
        if (record->mOwner != nullptr && record->mReleased == 0) owners[count++] = record->mOwner;
    }
    return count;
}

int32_t cClipInfoManager::ReleaseLater(int32_t handle, int32_t frames) {
    if (!IsValid(handle)) return 0;
    if (frames <= 0) return Release(handle);
    tClipInfoRecord* record = GetRecord(handle);
    // The list holds one entry per record: a record queued twice would give two references back and
    // could run the list past its end.
    if (record->mReleased == 0 && mDelayed != nullptr && mDelayedCount < GetCapacity()) {
        record->mReleased = 1;
        record->mOwner = nullptr;
        mDelayed[mDelayedCount++] = tDelayedRelease{frames, handle};
    }
    // The reference is still held here; the value returned is the count once Update has given it
    // back. A record already marked gets the same answer.
    return record->GetRefCount() - 1;
}

void cClipInfoManager::ReleaseAllLater() {
    // A delay of 1 queues and does not release, so no record leaves the table during the walk and
    // the positions do not shift.
    for (int32_t position = 0; position < GetCount(); ++position) {
        const int32_t handle = GetHandleAt(position);
        if (GetRecord(handle)->mReleased == 0) ReleaseLater(handle, 1);
    }
}

void cClipInfoManager::ReleaseOwner(const void* owner) {
    if (owner == nullptr) return;
    const int32_t handle = FindFirst([owner](const tClipInfoRecord& record) { return record.mOwner == owner; });
    if (handle < 0) return;
    tClipInfoRecord* record = GetRecord(handle);
    // A marked record's reference belongs to the delayed list, and releasing it here too would
    // give it back twice.
    if (record->mReleased != 0) {
        record->mOwner = nullptr;
        return;
    }
    // The owner goes with the reference, so a record still held elsewhere no longer names it.
    record->mOwner = nullptr;
    Release(handle);
}

void cClipInfoManager::Update() {
    for (int32_t i = 0; i < mDelayedCount;) {
        tDelayedRelease& pair = mDelayed[i];
        // A record queued with 1 frame goes back in the next Update, one queued with 3 in the
        // third. The index moves on only when the pair stays in the list.
        if (--pair.mFrames > 0) {
            ++i;
            continue;
        }
        if (tClipInfoRecord* record = GetRecord(pair.mHandle)) {
            // The mark falls before the release, so a record that others still hold can be queued
            // again.
            record->mReleased = 0;
            // The count can already be zero when the reference was given back directly during the
            // wait.
            if (record->GetRefCount() > 0) Release(pair.mHandle);
        }
        // The last pair moves in and is counted down in this same pass.
        pair = mDelayed[--mDelayedCount];
    }
}

void cClipInfoManager::Reset() {
    // The list is emptied along with the marks: a pair left over would make a later Update release
    // a handle that has since been taken by someone else.
    mDelayedCount = 0;
    for (int32_t n = 0; n < GetCapacity(); ++n) GetRecord(n)->mReleased = 0;
    ReleaseAll();
}
