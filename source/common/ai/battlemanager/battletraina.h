// The train platform battle: a fight against the world enemies its file places. Its other rules grow here.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleTrainA : public cWorldEnemyBattle {
public:
    explicit cBattleTrainA(const tBattleRecord& record);
};
