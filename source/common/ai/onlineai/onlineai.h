// The online AI: the session's share of gameplay.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cEnvironmentManager;

class cOnlineAI : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // The props' share of the session's synchronisation, run once a frame after the physics step.
    virtual void SyncEnvironment(cEnvironmentManager& environment) { (void)environment; }
};
