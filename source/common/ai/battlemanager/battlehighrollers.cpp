#include "source/common/ai/battlemanager/battlehighrollers.h"

cBattleHighRollers::cBattleHighRollers(const tBattleRecord& record) : cBattleInterface(record) {}
