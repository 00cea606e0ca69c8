// The mission manager: the missions, their triggers and the finished levels.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cMissionManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
