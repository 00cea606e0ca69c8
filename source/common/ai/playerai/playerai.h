// The player AI: the players' assignments, their pre-physics and idle steps.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cPlayerAI : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
    // The player actions' step before the physics, after the AI manager's actor rules.
    virtual void PrePhysicsUpdate(float) {}
};
