// The registry of props stuck on zombies.
#include "source/common/ai/zombiepropregistry.h"

int32_t cZombiePropRegistry::IndexOf(const cDynamicProp* prop) const {
    for (int32_t i = 0; prop != nullptr && i < mCount; ++i)
        if (mEntries[i].mProp == prop) return i;
    return -1;
}

bool cZombiePropRegistry::Add(cZombieInfo* zombie, cDynamicProp* prop) {
    if (zombie == nullptr || prop == nullptr) return false;
    const int32_t index = IndexOf(prop);
    if (index >= 0) {
        mEntries[index].mZombie = zombie;
        return true;
    }
    if (mCount >= MAX_ENTRIES) return false;
    mEntries[mCount++] = {prop, zombie};
    return true;
}

cZombieInfo* cZombiePropRegistry::Find(const cDynamicProp* prop) const {
    const int32_t index = IndexOf(prop);
    return index >= 0 ? mEntries[index].mZombie : nullptr;
}

bool cZombiePropRegistry::Remove(const cDynamicProp* prop) {
    const int32_t index = IndexOf(prop);
    if (index < 0) return false;
    mEntries[index] = mEntries[--mCount];
    mEntries[mCount] = tEntry();
    return true;
}

bool cZombiePropRegistry::RemovePair(const cZombieInfo* zombie, const cDynamicProp* prop) {
    return zombie != nullptr && Find(prop) == zombie && Remove(prop);
}
