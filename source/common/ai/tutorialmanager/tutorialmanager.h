// The tutorial manager: the tutorial hints.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cTutorialManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
