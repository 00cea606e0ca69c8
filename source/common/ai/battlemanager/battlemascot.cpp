#include "source/common/ai/battlemanager/battlemascot.h"

cBattleMascot::cBattleMascot(const tBattleRecord& record) : cBattleInterface(record) {}
