// The player condition manager: the players' conditions.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cPlayerConditionManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
