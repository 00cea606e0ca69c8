#include "source/common/ai/battlemanager/battletrainb.h"

cBattleTrainB::cBattleTrainB(const tBattleRecord& record) : cBattleInterface(record) {}
