// The animated set piece of the boss battles; updated by the AI manager but not one of its listeners.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cAnimatedSetPiece : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
