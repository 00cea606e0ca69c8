// The zombie attraction list: the objects whose noise draws zombies, each with its reach and weight.
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

bool cZombieAttractionList::AddActor(const void* object, float radiusSq, int32_t priority, bool flag) {
    if (object == nullptr) return false;
    tEntry* entry = const_cast<tEntry*>(Find(object));
    if (entry == nullptr) {
        if (mCount >= MAX_ENTRIES) return false;
        entry = &mEntries[mCount++];
    }
    *entry = tEntry{object, radiusSq, priority, flag};
    return true;
}

bool cZombieAttractionList::ReleaseTrackedProp(const void* object) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i].mObject != object) continue;
        // The order is kept: later entries move up.
        for (int32_t j = i + 1; j < mCount; ++j) mEntries[j - 1] = mEntries[j];
        mEntries[--mCount] = tEntry();
        return true;
    }
    return false;
}

const cZombieAttractionList::tEntry* cZombieAttractionList::Find(const void* object) const {
    if (object == nullptr) return nullptr;
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mObject == object) return &mEntries[i];
    return nullptr;
}
