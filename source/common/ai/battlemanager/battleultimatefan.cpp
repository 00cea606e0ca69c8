#include "source/common/ai/battlemanager/battleultimatefan.h"

cBattleUltimateFan::cBattleUltimateFan(const tBattleRecord& record) : cBattleInterface(record) {}
