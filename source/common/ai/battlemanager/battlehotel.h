// The hotel battle: a fight against the world enemies its file places, ended at full speed.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleHotel : public cWorldEnemyBattle {
public:
    explicit cBattleHotel(const tBattleRecord& record);
    float GetEndTimeScale() override { return 1.0f; }
};
