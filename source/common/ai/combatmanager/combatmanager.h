// The combat manager: hits, attack kinds and victims.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cCombatManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
