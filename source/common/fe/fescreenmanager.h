// The front end's screen manager: the resident layouts it loads when it is made (the loading screen,
// the black underlay, the on-call and remote-ready dialogs), and whether the loading screen is up.
#pragma once

#include <cstdint>

class cFEScreen;

class cFEScreenManager {
public:
    enum eResident : int32_t { LOADING = 0, BLACK = 1, ON_CALL = 2, REMOTE_READY = 3, NUM_RESIDENT = 4 };
    static constexpr const char* RESIDENT_LAYOUTS[NUM_RESIDENT] = {"loading.txt", "black.txt", "dlg_on_call.txt",
                                                                   "dlg_remote_ready.txt"};

    // Loads the resident layouts into the heap; a layout that does not load stays null.
    explicit cFEScreenManager(int32_t heap);
    // Destroys the resident layouts; the draw thread must have finished with them.
    ~cFEScreenManager();
    // Attaches the resident layouts once the front end is set up, so that their widgets make their quads:
    // the loading layout on the draw-order counter, the two dialogs from 550, the black underlay from 0.
    // Logs the dynamic renderer's quads they made.
    void InitResidentLayouts();
    cFEScreenManager(const cFEScreenManager&) = delete;
    cFEScreenManager& operator=(const cFEScreenManager&) = delete;
    cFEScreen* GetResidentLayout(int32_t which) const {
        return which >= 0 && which < NUM_RESIDENT ? mResident[which] : nullptr;
    }

    // The loading state is 1 or 3 while the loading screen is up.
    static bool IsLoadingShown() { return mLoadingState == 1 || mLoadingState == 3; }
    static void SetLoadingState(int state) { mLoadingState = state; }
    static int GetLoadingState() { return mLoadingState; }
    // The loading screen's switch begins: the state starts over.
    static void BeginLoading() { SetLoadingState(0); }

private:
    static constexpr int32_t DIALOG_DRAW_ORDER = 550;

    cFEScreen* mResident[NUM_RESIDENT] = {};
    int32_t mDrawCounter = 0;
    bool mResidentInitialised = false;
    static inline int mLoadingState = 0;
};
