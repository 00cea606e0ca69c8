#include "source/common/ai/battlemanager/battlegunship.h"

cBattleGunship::cBattleGunship(const tBattleRecord& record) : cBattleInterface(record) {}
