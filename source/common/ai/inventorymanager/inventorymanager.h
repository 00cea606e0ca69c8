// The inventory manager: what the players carry.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cInventoryManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
