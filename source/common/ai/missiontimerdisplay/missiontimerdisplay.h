// The mission timer display: the missions' timers on screen.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cMissionTimerDisplay : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
