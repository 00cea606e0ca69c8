#include "source/common/ai/battlemanager/battlearmy.h"

cBattleArmy::cBattleArmy(const tBattleRecord& record) : cBattleInterface(record) {}
