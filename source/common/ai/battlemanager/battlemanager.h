// The battle manager: the boss battles.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cBattleManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
