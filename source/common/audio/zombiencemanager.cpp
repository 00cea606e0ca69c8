/*
 * Keeps the burning zombies as a packed array in no fixed order, where the first mOnFireCount
 * entries are the live ones: registering appends after a duplicate check, and forgetting fills the
 * gap with the last entry.
 */
#include "source/common/audio/zombiencemanager.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"

bool cZombienceManager::RegisterOnFireZombie(int32_t zombieIndex) {
    if (IsOnFire(zombieIndex)) return true;
    if (mOnFireCount >= MAX_ON_FIRE_ZOMBIES) {
        dbLog("ZombienceMgr: Out of on fire zombie slot.\n");
        return false;
    }
    mOnFire[mOnFireCount++] = zombieIndex;
    return true;
}

void cZombienceManager::ForgetOnFireZombie(int32_t zombieIndex) {
    for (int32_t n = 0; n < mOnFireCount; ++n) {
        if (mOnFire[n] != zombieIndex) continue;
        // With 7, 9, 12 listed, forgetting 7 leaves 12, 9. One removal is enough, because
        // registering never lists an index twice.
        mOnFire[n] = mOnFire[--mOnFireCount];
        return;
    }
}

bool cZombienceManager::IsOnFire(int32_t zombieIndex) const {
    for (int32_t n = 0; n < mOnFireCount; ++n)
        if (mOnFire[n] == zombieIndex) return true;
    return false;
}

void cZombienceManager::SetState(int32_t state, bool applyNow) {
    dbLog("ZombianceManager State: Current=%d New=%d\n", mState, state);
    mState = state;
    (void)applyNow;  // neutral until game audio
}

void cZombienceManager::SlotBankName(int32_t slot, char* name, int32_t size) {
    if (name != nullptr && size > 0) std::snprintf(name, static_cast<size_t>(size), "zombiance%d.%s", slot, "big");
}
