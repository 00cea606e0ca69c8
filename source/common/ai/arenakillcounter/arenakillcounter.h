// The arena kill counter: kills in the arena.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cArenaKillCounter : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
