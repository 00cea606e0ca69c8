// The icon groups: adding, looking up and releasing them under the manager's mutex.
#include "source/common/ai/environmentmanager/icongroupmanager.h"

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"

namespace {

// The mutex held for a scope.
class cLockScope {
public:
    // Locks on construction and unlocks on destruction, so each early return in the methods below
    // still gives the mutex back. Copying is deleted because a second copy would unlock the same
    // mutex twice.
    explicit cLockScope(cMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~cLockScope() { mMutex.Unlock(); }
    cLockScope(const cLockScope&) = delete;
    cLockScope& operator=(const cLockScope&) = delete;

private:
    cMutex& mMutex;
};

}  // namespace

cIconGroupManager::cIconGroupManager(int32_t iconMapSize, int16_t capacity, int32_t heap)
    : cRefManager<tIconGroup>(capacity, MAP_RENDER, "cIconGroupManager", heap) {
    if (iconMapSize <= 0) return;
    mMapFromIconHandleToIconGroupHandle =
        new (MAP_RENDER, heap, MEM_PERM, 16) int32_t[static_cast<size_t>(iconMapSize)];
    if (mMapFromIconHandleToIconGroupHandle == nullptr) return;
    // The size is set only once the map exists. After a size of 0 or less, or a failed allocation,
    // it stays 0, so IsIconInRange rejects every handle and the null map is never indexed.
    mIconMapSize = iconMapSize;
    for (int32_t i = 0; i < mIconMapSize; ++i) mMapFromIconHandleToIconGroupHandle[i] = -1;
}

cIconGroupManager::~cIconGroupManager() { delete[] mMapFromIconHandleToIconGroupHandle; }

int32_t cIconGroupManager::AddIconGroup(const tIconGroupDesc& desc) {
    cLockScope lock(mMutex);
    // The count comes from archive data: more than a group holds is refused before anything is taken.
    if (desc.mIconCount < 0 || desc.mIconCount > tIconGroup::MAX_ICONS) {
        dbLog("cIconGroupManager: a group of %d icons refused\n", desc.mIconCount);
        return -1;
    }
    const int32_t group = AllocateHandle();
    if (group == -1) return -1;
    tIconGroup& record = *GetRecord(group);
    for (int32_t i = 0; i < tIconGroup::MAX_ICONS; ++i) record.mIcons[i] = desc.mIcons[i];
    record.mIconCount = desc.mIconCount;
    for (int32_t i = 0; i < record.mIconCount; ++i) {
        const int32_t icon = record.mIcons[i];
        if (!IsIconInRange(icon)) {
            // The handle stays in the record but gets no map entry. ReleaseIconGroup repeats the
            // range test, so it skips the same handle.
            dbAssert(0 && "icon_handle is out of range!");
            continue;
        }
        mMapFromIconHandleToIconGroupHandle[icon] = group;
    }
    return group;
}

int32_t cIconGroupManager::GetIconGroup(int32_t icon, bool addReference) {
    cLockScope lock(mMutex);
    if (!IsIconInRange(icon)) {
        dbAssert(0 && "icon_handle is out of range!");
        return -1;
    }
    const int32_t group = mMapFromIconHandleToIconGroupHandle[icon];
    // The lookup and the new reference share one lock, so a ReleaseIconGroup on another thread
    // cannot free the group between the two.
    if (addReference && group != -1) AddReference(group);
    return group;
}

int32_t cIconGroupManager::ReleaseIconGroup(int32_t group) {
    cLockScope lock(mMutex);
    if (group == -1) return 0;
    tIconGroup* record = GetRecord(group);
    // A number outside the table or a group that is already free holds nothing to release.
    if (record == nullptr || record->GetRefCount() <= 0) {
        dbLog("cIconGroupManager: release of free group %d ignored\n", group);
        return 0;
    }
    // A count of 1 means this call drops the last reference, so the icons are unmapped and their
    // textures released before Release gives up the record. With a count of 2 the block is skipped
    // and the icons stay mapped.
    if (record->GetRefCount() == 1) {
        for (int32_t i = 0; i < record->mIconCount; ++i) {
            const int32_t icon = record->mIcons[i];
            if (!IsIconInRange(icon)) continue;
            mMapFromIconHandleToIconGroupHandle[icon] = -1;
            // ReleaseTexture takes an address, so it gets a local copy and the record's own entry
            // cannot be changed through it.
            int32_t texture = icon;
            cSubmitRender::Instance().ReleaseTexture(&texture, RELEASE_DELAY_FRAMES);
        }
        record->mIconCount = 0;
    }
    return Release(group);
}
