// The battle of the KC overtime battle. Its own rules grow here; until then it runs on the battle interface's
// defaults: it is started, loads its file, waits for its registered bosses and ends with them.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleKC : public cBattleInterface {
public:
    explicit cBattleKC(const tBattleRecord& record);
};
