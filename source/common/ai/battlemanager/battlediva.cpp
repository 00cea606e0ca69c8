#include "source/common/ai/battlemanager/battlediva.h"

cBattleDiva::cBattleDiva(const tBattleRecord& record) : cBattleInterface(record) {}
