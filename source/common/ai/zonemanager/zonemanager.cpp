// The zone manager's streaming message list.
#include "source/common/ai/zonemanager/zonemanager.h"

#include <cstring>

#include "library/systemlib/common/debug.h"

void cZoneManager::PushLoadLogName(const char* text) {
    if (gFinal || text == nullptr || sLoadLogNameCount >= MAX_LOAD_LOG_NAMES) return;
    char* slot = sLoadLogNames[sLoadLogNameCount++];
    int32_t length = 0;
    for (; length < LOAD_LOG_NAME_SIZE - 1 && text[length] != '\0'; ++length) slot[length] = text[length];
    slot[length] = '\0';
}

void cZoneManager::ClearLoadLogNames() {
    for (int32_t i = 0; i < MAX_LOAD_LOG_NAMES; ++i) sLoadLogNames[i][0] = '\0';
    sLoadLogNameCount = 0;
}

const char* cZoneManager::GetLoadLogName(int32_t index) {
    return (index >= 0 && index < sLoadLogNameCount) ? sLoadLogNames[index] : "";
}

// ---- The zone manager's level side ----

bool cZoneManager::UpdateZones(int32_t, uint32_t zoneMask, uint32_t* appliedMask) {
    ++mZoneUpdates;
    if (mWorkUpdates > 0) {
        --mWorkUpdates;
        return true;
    }
    if (appliedMask != nullptr) *appliedMask = zoneMask;
    return false;
}

void cZoneManager::GetLevelBounds(float (&bounds)[6]) const {
    for (int32_t i = 0; i < 6; ++i) bounds[i] = mLevelBounds[i];
}

void cZoneManager::SetPendingZoneName(const char* name, int32_t value) {
    std::strncpy(mPendingZoneName, name != nullptr ? name : "", sizeof(mPendingZoneName) - 1);
    mPendingZoneName[sizeof(mPendingZoneName) - 1] = '\0';
    mPendingZoneValue = value;
}
