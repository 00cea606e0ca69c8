#include "source/common/ai/battlemanager/battlebastien.h"

cBattleBastien::cBattleBastien(const tBattleRecord& record) : cBattleInterface(record) {}
