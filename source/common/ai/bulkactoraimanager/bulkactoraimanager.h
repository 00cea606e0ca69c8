// The bulk-actor AI: mercenaries and looters. Its timer or its active flag keeps the scene updating
// behind a loading screen.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cBulkActorAIManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    bool IsBusy() const { return mTimer > 0.0f || mActive; }
    float mTimer = 0.0f;
    bool mActive = false;
};
