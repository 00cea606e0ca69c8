// The morale manager: the survivors' morale.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cMoraleManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
