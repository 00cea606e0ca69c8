#include "source/common/ai/battlemanager/battlegrell.h"

cBattleGrell::cBattleGrell(const tBattleRecord& record) : cBattleInterface(record) {}
