// The train platform battle: a fight against the world enemies its file places, ended at once when
// they are down.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleTrainA : public cWorldEnemyBattle {
public:
    explicit cBattleTrainA(const tBattleRecord& record);
    float GetEndDelay() override { return 0.0f; }
};
