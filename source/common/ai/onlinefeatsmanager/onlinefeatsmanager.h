// The online feats manager: the players' feats.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cOnlineFeatsManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
