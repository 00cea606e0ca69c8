// The player health manager: the players' health and its changes.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cPlayerHealthManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
