#include "source/common/ai/battlemanager/battletwins.h"

cBattleTwins::cBattleTwins(const tBattleRecord& record) : cBattleInterface(record) {}
