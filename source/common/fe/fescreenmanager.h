// The front end's screen manager: the game's manager over the library's base. It loads the resident
// layouts when it is made (the loading screen, the black underlay, the on-call and remote-ready
// dialogs), shows the first node of a screen set's path file, answers the base's operations that need
// the game, and keeps whether the loading screen is up.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreenmanagerbase.h"

class cFEScreen;

class cFEScreenManager : public cFEScreenManagerBase {
public:
    enum eResident : int32_t { LOADING = 0, BLACK = 1, ON_CALL = 2, REMOTE_READY = 3, NUM_RESIDENT = 4 };
    static constexpr const char* RESIDENT_LAYOUTS[NUM_RESIDENT] = {"loading.txt", "black.txt", "dlg_on_call.txt",
                                                                   "dlg_remote_ready.txt"};
    static constexpr int32_t NO_SCREEN_SET = -1;

    // Loads the resident layouts into the heap; a layout that does not load stays null.
    explicit cFEScreenManager(int32_t heap);
    // Destroys the screens of its lists and the resident layouts; the draw thread must have finished
    // with them.
    ~cFEScreenManager() override;
    // Attaches the resident layouts once the front end is set up, so that their widgets make their quads:
    // the loading layout on the draw-order counter, the two dialogs from 550, the black underlay from 0.
    // Logs the dynamic renderer's quads they made.
    void InitResidentLayouts();
    cFEScreenManager(const cFEScreenManager&) = delete;
    cFEScreenManager& operator=(const cFEScreenManager&) = delete;
    cFEScreen* GetResidentLayout(int32_t which) const {
        return which >= 0 && which < NUM_RESIDENT ? mResident[which] : nullptr;
    }

    // The front end shows the screen set: its path file is loaded and its first node shown in place of
    // the screens there were. Nothing when the set is the one shown; a set without a path file shows
    // no screen.
    void ShowScreenSet(int32_t screenSet);

    // The game's screen manager, the one the front end made; null without a front end.
    static cFEScreenManager* Get() { return static_cast<cFEScreenManager*>(Instance()); }

    // The black underlay drawn under every screen. A change is ignored while it is locked, unless the
    // call locks (forces) it too, and when it is already in that state; showing it with the lock keeps
    // it until a forced hide. Each change is logged.
    void SetBlackUnderlay(bool visible, bool lock);
    bool IsBlackUnderlayVisible() const { return mBlackUnderlayVisible; }
    bool IsBlackUnderlayLocked() const { return mBlackUnderlayLocked; }

    // The black underlay is updated and drawn first, under the base's screens.
    void Update(float timeStep, bool runEvents) override;
    void Render(const MATRIX44& matrix) override;

    // The base's operations that need the game.
    bool AcceptsControllerInput(int32_t controller) override;
    void OnInputLinksParsed(const char*) override {}
    void OnInputLinkFired(const char*) override {}
    bool IsLoadingBlocking() override { return IsLoadingShown(); }
    bool HandleGlobalInput(int32_t, int32_t) override { return false; }
    void OnScreenSetChanged() override;
    void RestartLoadingIfShown() override {}
    void FinishRestartedLoading() override {}
    void SuspendViewports(const char* name) override;
    void ResumeViewports(const char* name) override;
    void HideOnlineNotices() override;
    void ResumeRumble() override {}
    cFEScreen* CreateScreen(const char* layout) override;
    void DestroyScreen(cFEScreen* screen) override;
    void CloseDialog(uint32_t key) override { DeleteOverlaysNamed(key); }
    void OnScreenShown(cFEScreen* screen) override;
    void ShowLoadingScreen() override;
    void OnLoadingDone() override;

    // The loading state is 1 or 3 while the loading screen is up; kept on the one manager, and beside
    // it for the callers that run without a front end.
    static bool IsLoadingShown() { return GetLoadingState() == 1 || GetLoadingState() == 3; }
    static void SetLoadingState(int state) {
        mStaticLoadingState = state;
        if (cFEScreenManagerBase* manager = Instance()) manager->mLoadingState = state;
    }
    static int GetLoadingState() {
        const cFEScreenManagerBase* manager = Instance();
        return manager != nullptr ? manager->mLoadingState : mStaticLoadingState;
    }
    // The loading screen's switch begins: the state starts over.
    static void BeginLoading() { SetLoadingState(0); }

private:
    static constexpr int32_t DIALOG_DRAW_ORDER = 550;

    cFEScreen* mResident[NUM_RESIDENT] = {};
    bool mBlackUnderlayVisible = false;
    bool mBlackUnderlayLocked = false;
    int32_t mDrawCounter = 0;
    bool mResidentInitialised = false;
    int32_t mShownSet = NO_SCREEN_SET;
    bool mFirstOfSet = false;
    static inline int mStaticLoadingState = 0;
};
