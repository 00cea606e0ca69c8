#include "source/common/ai/battlemanager/battlemilitia.h"

cBattleMilitia::cBattleMilitia(const tBattleRecord& record) : cBattleInterface(record) {}
