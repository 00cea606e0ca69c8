// The battle of the train chase. Its own rules grow here; until then it runs on the battle interface's
// defaults: it is started, loads its file, waits for its registered bosses and ends with them.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleTrainB : public cBattleInterface {
public:
    explicit cBattleTrainB(const tBattleRecord& record);
};
