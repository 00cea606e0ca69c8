#include "source/common/ai/battlemanager/battletundra.h"

cBattleTundra::cBattleTundra(const tBattleRecord& record) : cBattleInterface(record) {}
