// The casino state; saved, reset and updated by the AI manager but not one of its listeners.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cCasinoState : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
