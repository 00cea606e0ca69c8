#include "source/common/ai/battlemanager/battlepharmacy.h"

cBattlePharmacy::cBattlePharmacy(const tBattleRecord& record) : cWorldEnemyBattle(record) {}
