// The economy AI: the casino microgames.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cEconomyAI : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
