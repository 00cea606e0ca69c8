// The theme manager: the level's themes.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cThemeManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
