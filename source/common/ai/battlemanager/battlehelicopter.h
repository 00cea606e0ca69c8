// The battle of the players against the helicopter and its crane. Its own rules grow here; until then it runs on the battle interface's
// defaults: it is started, loads its file, waits for its registered bosses and ends with them.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleHelicopter : public cBattleInterface {
public:
    explicit cBattleHelicopter(const tBattleRecord& record);
};
