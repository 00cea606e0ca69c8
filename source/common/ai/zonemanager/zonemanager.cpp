// The zone manager's streaming message list.
#include "source/common/ai/zonemanager/zonemanager.h"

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
