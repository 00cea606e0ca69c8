// The NPC manager: the registered NPCs.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cNPCManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
