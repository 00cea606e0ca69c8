// The prop tracker: props the game keeps track of.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cPropTracker : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
