// The hotel battle: a fight against the world enemies its file places. Its other rules grow here.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleHotel : public cWorldEnemyBattle {
public:
    explicit cBattleHotel(const tBattleRecord& record);
};
