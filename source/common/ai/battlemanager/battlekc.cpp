#include "source/common/ai/battlemanager/battlekc.h"

cBattleKC::cBattleKC(const tBattleRecord& record) : cBattleInterface(record) {}
