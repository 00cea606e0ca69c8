#include "source/common/ai/battlemanager/battlepharmacy.h"

#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"

const char* const cBattlePharmacy::DOOR_NAMES[NUM_DOORS] = {"RoysMart", "RoysMart1", "RoysMart2", "RoysMart3"};
const int32_t cBattlePharmacy::DOOR_COMMANDS[NUM_DOORS] = {7, 6, 6, 7};
const int32_t cBattlePharmacy::DOOR_OPEN_STATES[NUM_DOORS] = {4, 3, 3, 4};

cBattlePharmacy::cBattlePharmacy(const tBattleRecord& record) : cWorldEnemyBattle(record) {}

bool cBattlePharmacy::IsLeftAlone(const cDoor& door, int32_t row) {
    if (row < 0 || row >= NUM_DOORS || door.GetState() != DOOR_OPEN_STATES[row]) return false;
    const cDynamicProp* prop = door.GetOwner();
    if (prop == nullptr) return false;
    const bool broken = prop->mTransform != nullptr && (prop->mTransform->mFlag & PROP_FLAG_BROKEN) != 0;
    return broken || (prop->mSpawnBits & PROP_SPAWN_FORCED) != 0;
}

void cBattlePharmacy::UpdateBattle(float) {
    // The looters' mode stays 0 and the battle claims none of them: nothing sets either while it runs.
    for (int32_t i = 0; i < NUM_DOORS; ++i) {
        cDoor* door = FindBattleDoor(GetScene(), DOOR_NAMES[i]);
        if (door == nullptr || IsLeftAlone(*door, i)) continue;
        door->SetState(DOOR_COMMANDS[i]);
        door->SetState(cDoor::COMMAND_SET_OPEN_FLAG);
    }
}
