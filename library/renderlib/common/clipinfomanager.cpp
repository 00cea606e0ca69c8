// The table of clip records of cut bodies.
#include "library/renderlib/common/clipinfomanager.h"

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

cClipInfoManager::cClipInfoManager() : cClipInfoManager(GetRefTableCapacity(eRefTable::ClipInfos)) {}

cClipInfoManager::cClipInfoManager(int32_t capacity)
    : cRefManager<tClipInfoRecord>(capacity, GetRefTableInfo(eRefTable::ClipInfos).mPool,
                                   GetRefTableInfo(eRefTable::ClipInfos).mName) {}

int32_t cClipInfoManager::TakeRecord() {
    const int32_t handle = AllocateHandle();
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

int32_t cClipInfoManager::FindOwner(const void* owner) const {
    if (owner == nullptr) return -1;
    return FindFirst([owner](const tClipInfoRecord& record) { return record.mOwner == owner; });
}

void cClipInfoManager::ReleaseOwner(const void* owner) {
    // The table holds one reference per record; each pass gives one record back.
    for (int32_t handle = FindOwner(owner); handle >= 0; handle = FindOwner(owner)) {
        while (Release(handle) != 0) {
        }
    }
}
