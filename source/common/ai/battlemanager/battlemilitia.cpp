#include "source/common/ai/battlemanager/battlemilitia.h"

#include <strings.h>

#include <cstring>

#include "source/common/assets/gameactors/gameactor.h"

const int32_t cBattleMilitia::LEVEL_IDS[NUM_LEVELS] = {29, 83, 35, 37, 33};
const char* const cBattleMilitia::BASE_NAMES[NUM_MILITIA] = {"boss_militiamen3", "boss_militiamen4",
                                                             "boss_militiamen1", "boss_militiamen2"};

cBattleMilitia::cBattleMilitia(const tBattleRecord& record) : cBattleInterface(record) {}

int32_t cBattleMilitia::LevelIndexOf(int32_t levelId) {
    for (int32_t i = 0; i < NUM_LEVELS; ++i)
        if (LEVEL_IDS[i] == levelId) return i;
    return NO_LEVEL;
}

bool cBattleMilitia::IsBeaten(int32_t slot) const {
    if (slot < 0 || slot >= NUM_MILITIA) return false;
    const tBattleBossSlot& man = mBosses[slot];
    const cGameActor* actor = man.mActor.Get();
    return (actor != nullptr && !actor->GetStatusInfo().IsAlive()) || man.mDead || man.mHealth <= 0.0f;
}

void cBattleMilitia::ComputeSpawnBytes(int32_t levelIndex, bool out[NUM_MILITIA]) const {
    bool any = false;
    for (int32_t k = 0; k < NUM_MILITIA; ++k) {
        out[k] = false;
        any = any || mBosses[k].mUsed;
    }
    if (!any) {
        out[0] = out[1] = true;
        return;
    }
    int32_t first = 0, last = -1;
    if (levelIndex == 0) {
        last = NUM_MILITIA - 1;
    } else if (levelIndex > 0 && levelIndex < NUM_LEVELS) {
        first = last = levelIndex - 1;
    }
    for (int32_t k = first; k <= last; ++k) {
        if (mBosses[k].mUsed && IsBeaten(k)) continue;
        out[k] = k < 2 || (mBosses[k - 2].mUsed && IsBeaten(k - 2));
    }
}

bool cBattleMilitia::ShouldSpawnBoss(const char* name) {
    ComputeSpawnBytes(LevelIndexOf(CurrentLevelId()), mSpawn);
    if (name == nullptr) return true;
    for (int32_t k = 0; k < NUM_MILITIA; ++k) {
        const size_t length = std::strlen(BASE_NAMES[k]);
        if (strncasecmp(name, BASE_NAMES[k], length) != 0) continue;
        if (name[length] == '\0' || strcasecmp(name + length, "_t1") == 0) return mSpawn[k];
    }
    return true;
}
