// The front-end synchroniser as the game side reads it: the wait display shown while a load runs,
// and the close of the loading display once the game is ready.
#pragma once

#include "source/common/fe/fescreenmanager.h"

class cFESynchronizer {
public:
    static bool IsWaitDisplayShown() { return mWaitDisplayShown; }
    static void ShowWaitDisplay() { mWaitDisplayShown = true; }
    // The wait display and the loading screen go.
    static void CloseLoadingDisplay() {
        mWaitDisplayShown = false;
        if (cFEScreenManager::IsLoadingShown()) cFEScreenManager::SetLoadingState(0);
    }

private:
    static inline bool mWaitDisplayShown = false;
};
