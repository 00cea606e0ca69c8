// The zombie events manager: the zombie invasions and their timing.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cZombieEventsManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
