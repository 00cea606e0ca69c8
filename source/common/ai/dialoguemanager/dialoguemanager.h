// The dialogue manager: the spoken lines of the missions.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cDialogueManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
    // Whether a line waits to be spoken.
    bool IsLineQueued() const { return mLineQueued; }
    bool mLineQueued = false;
};
