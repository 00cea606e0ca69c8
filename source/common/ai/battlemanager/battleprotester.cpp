#include "source/common/ai/battlemanager/battleprotester.h"

cBattleProtester::cBattleProtester(const tBattleRecord& record) : cBattleInterface(record) {}
