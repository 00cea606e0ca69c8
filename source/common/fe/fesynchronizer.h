// The front-end synchroniser as the game side reads it: the wait display shown while a load runs,
// and the close of the loading display once the game is ready.
#pragma once

#include "source/common/fe/fescreenmanager.h"

class cFESynchronizer {
public:
    // It listens to the online system from Attach to Detach; what it hears comes with the online
    // sessions' front end.
    void Attach() { mAttached = true; }
    void Detach() { mAttached = false; }
    bool IsAttached() const { return mAttached; }
    // Its frame: its dialogs and the quit timer come with the online sessions' front end.
    void Update(float) {}

    static bool IsWaitDisplayShown() { return mWaitDisplayShown; }
    static void ShowWaitDisplay() { mWaitDisplayShown = true; }
    // The wait display and the loading screen go.
    static void CloseLoadingDisplay() {
        mWaitDisplayShown = false;
        if (cFEScreenManager::IsLoadingShown()) cFEScreenManager::SetLoadingState(0);
    }

private:
    bool mAttached = false;
    static inline bool mWaitDisplayShown = false;
};
