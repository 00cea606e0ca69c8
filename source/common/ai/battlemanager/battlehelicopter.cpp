#include "source/common/ai/battlemanager/battlehelicopter.h"

cBattleHelicopter::cBattleHelicopter(const tBattleRecord& record) : cBattleInterface(record) {}
