#include "source/common/ai/battlemanager/battledeviant.h"

cBattleDeviant::cBattleDeviant(const tBattleRecord& record) : cBattleInterface(record) {}
