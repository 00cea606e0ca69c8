// The NPC party manager: the players' followers.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cNPCPartyManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
