// The online AI: the session's share of gameplay.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cOnlineAI : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
