/*
 * Hands the battle record to the world-enemy base and adds nothing.
 */
#include "source/common/ai/battlemanager/battletraina.h"

cBattleTrainA::cBattleTrainA(const tBattleRecord& record) : cWorldEnemyBattle(record) {}
