// The online AI: the session's share of gameplay.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cEnvironmentManager;

class cOnlineAI : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // The props' share of the session's synchronisation, run once a frame after the physics step.
    virtual void SyncEnvironment(cEnvironmentManager& environment) { (void)environment; }
    // One step of the online layer, taken between props while a long join stream is read so that
    // the session keeps its heartbeats. The session layer has no step of its own yet: only counted.
    virtual void Pump() { ++mPumps; }
    int32_t GetPumpCount() const { return mPumps; }

private:
    int32_t mPumps = 0;
};
