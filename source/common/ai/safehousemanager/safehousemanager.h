// The safe house manager: the rescued survivors.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cSafeHouseManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
