// The poker game manager: the poker tables.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cPokerGameManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
