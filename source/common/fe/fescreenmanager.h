// The front end's screen manager as the game core reads it: whether the loading screen is up.
#pragma once

class cFEScreenManager {
public:
    // The loading state is 1 or 3 while the loading screen is up.
    static bool IsLoadingShown() { return mLoadingState == 1 || mLoadingState == 3; }
    static void SetLoadingState(int state) { mLoadingState = state; }
    static int GetLoadingState() { return mLoadingState; }
    // The loading screen's switch begins: the state starts over.
    static void BeginLoading() { SetLoadingState(0); }

private:
    static inline int mLoadingState = 0;
};
