// The prestige points manager: the players' prestige.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cPrestigePointsManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
