// The content gate: a member of the AI manager that holds only its owning scene; not a listener.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cContentGate : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
