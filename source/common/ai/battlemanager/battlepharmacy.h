// The pharmacy battle: a fight against the world enemies its file places. Its other rules grow here.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattlePharmacy : public cWorldEnemyBattle {
public:
    explicit cBattlePharmacy(const tBattleRecord& record);
};
