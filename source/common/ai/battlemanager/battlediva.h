// The battle of the players against the diva and her minigames. Its own rules grow here; until then it runs on the battle interface's
// defaults: it is started, loads its file, waits for its registered bosses and ends with them.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleDiva : public cBattleInterface {
public:
    explicit cBattleDiva(const tBattleRecord& record);
};
