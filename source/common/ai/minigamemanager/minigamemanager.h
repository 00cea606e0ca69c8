// The minigame manager: the running minigame.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cMiniGameManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
