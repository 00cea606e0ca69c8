#include "source/common/ai/battlemanager/battlepostman.h"

cBattlePostman::cBattlePostman(const tBattleRecord& record) : cBattleInterface(record) {}
