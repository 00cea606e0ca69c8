// The front end's screen manager as the game core reads it: whether the loading screen is up.
#pragma once

class cFEScreenManager {
public:
    // The loading state is 1 or 3 while the loading screen is up.
    static bool IsLoadingShown() { return mLoadingState == 1 || mLoadingState == 3; }
    static void SetLoadingState(int state) { mLoadingState = state; }
    static int GetLoadingState() { return mLoadingState; }

private:
    static inline int mLoadingState = 0;
};
