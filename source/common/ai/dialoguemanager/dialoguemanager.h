// The dialogue manager: the spoken lines of the missions.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cDialogueManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
