// The audio-visual reaction manager: sounds, rumble, camera work and notices for game events.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cAVManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
