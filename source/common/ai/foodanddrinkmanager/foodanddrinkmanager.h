// The food and drink manager: what the players eat and drink.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cFoodAndDrinkManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
