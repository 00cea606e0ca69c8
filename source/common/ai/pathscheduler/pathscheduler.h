// The path scheduler: the queued path searches.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cPathScheduler : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
