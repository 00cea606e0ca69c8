/*
 * Builds the hotel battle by handing its record to cWorldEnemyBattle.
 */
#include "source/common/ai/battlemanager/battlehotel.h"

cBattleHotel::cBattleHotel(const tBattleRecord& record) : cWorldEnemyBattle(record) {}
