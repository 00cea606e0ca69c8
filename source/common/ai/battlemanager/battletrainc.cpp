#include "source/common/ai/battlemanager/battletrainc.h"

cBattleTrainC::cBattleTrainC(const tBattleRecord& record) : cBattleInterface(record) {}
