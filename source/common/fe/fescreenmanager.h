// The front end's screen manager: the game's manager over the library's base. It loads the resident
// layouts when it is made (the loading screen, the black underlay, the on-call and remote-ready
// dialogs), runs the loading screen's states, does each screen set's start-up work and shows the
// first node of its path file, draws the render layers, and answers the base's operations that need
// the game.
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

    // The set's path files: the global one into the secondary flow, the set's own shown from its first
    // node in place of the screens there were; a set without one shows no screen.
    void LoadScreenSetPaths(int32_t screenSet);

    // The game's screen manager, the one the front end made; null without a front end.
    static cFEScreenManager* Get() { return static_cast<cFEScreenManager*>(Instance()); }

    // The black underlay drawn under every screen. A change is ignored while it is locked, unless the
    // call locks (forces) it too, and when it is already in that state; showing it with the lock keeps
    // it until a forced hide. Each change is logged.
    void SetBlackUnderlay(bool visible, bool lock);
    bool IsBlackUnderlayVisible() const { return mBlackUnderlayVisible; }
    bool IsBlackUnderlayLocked() const { return mBlackUnderlayLocked; }

    // ---- Loading screen ----
    // The states of the loading screen (the base's mLoadingState): none, a start-up layout in its place,
    // fading in, shown, going away while the deactivation countdown runs.
    enum eLoadingState : int32_t {
        LOADING_NONE = 0,
        LOADING_STARTUP = 1,
        LOADING_FADING_IN = 2,
        LOADING_SHOWN = 3,
        LOADING_LEAVING = 4
    };
    static constexpr int32_t DEACTIVATE_FRAMES = 5;
    static constexpr int32_t LOADING_VIEWPORT = 14;
    static constexpr int32_t LOADING_MESSAGE_LENGTH = 256;
    // The loading screen comes up for the value's kind ("LevelChange", "FlowChange", ...), fading in or
    // shown at once; each call nests one top overlay, and the first hides the screens below and
    // suspends the vibration.
    void ActivateLoading(uint32_t value, bool fade);
    // The end of a load: one nesting goes; the last starts the deactivation countdown. True for that one.
    bool BeginLoading();
    // The loading screen's own animation has ended: a fade-in is shown from then on.
    void OnLoadingAnimationEnded();
    int32_t GetLoadingState() const { return mLoadingState; }
    // Any state but none; blocking while a start-up layout or the loading screen is shown.
    bool IsLoadingActive() const { return mLoadingState != LOADING_NONE; }
    bool IsLoadingBlocking() override { return mLoadingState == LOADING_STARTUP || mLoadingState == LOADING_SHOWN; }
    // The message the loading screen shows: a lower priority than the one kept is ignored, an equal or
    // higher one replaces it (its text cut to 255 characters when longer).
    void SetLoadingMessage(int32_t priority, const char* text, int32_t value0, int32_t value1);
    void ClearLoadingMessage();
    const char* GetLoadingMessage() const { return mLoadingMessage; }
    int32_t GetLoadingMessagePriority() const { return mLoadingMessagePriority; }
    // Value 0 or 1 kept with the message; 0 for another index.
    int32_t GetLoadingValue(int32_t index) const;
    void RestartLoadingIfShown() override;
    void FinishRestartedLoading() override;
    // The loading layout shown or hidden with its tips, then told to restart its tip timer.
    void ResetTipTimer(bool tipsVisible);

    // ---- Watch face ----
    static constexpr const char* WATCH_FACE_LAYOUT = "watch_face.txt";
    static constexpr int32_t WATCH_FACE_VIEWPORT = 22;
    static constexpr uint32_t WATCH_FACE_MODE = 2;
    // The watch face, made once in the watch's viewport and kept in the watch layer; it draws only while
    // the watch is the current screen. A layout that cannot be made leaves it absent.
    void EnsureWatchFace();
    const cFEScreen* GetWatchFace() const { return mWatchFace; }

    // ---- Notices ----
    // The remote player's ready notice, its text from string 35 with the other player's name.
    void ShowRemoteReady();
    void HideRemoteReady();
    bool IsRemoteReadyShown() const;
    const char* GetRemoteReadyText() const { return mRemoteReadyText; }

    // ---- Input ----
    static constexpr int32_t FRIENDS_KEY = 42;
    static constexpr int32_t FRIENDS_KEY_FRAMES = 20;
    // The friends key: taken only in play, with a profile controller, the base controller state and no
    // manual camera; held for more than 20 frames it asks the synchroniser for the friends list.
    bool HandleGlobalInput(int32_t inputCode, int32_t controller) override;
    // Back, select and start: the inputs that interrupt a front-end movie.
    static constexpr int32_t INPUT_BACK = 20;
    static constexpr int32_t INPUT_SELECT = 35;
    static constexpr int32_t INPUT_START = 65;
    // While a front-end movie that may be interrupted plays, back, select and start raise the video
    // action and every input is taken.
    bool HandleInput(int32_t inputCode, int32_t controller) override;

    // A named event offered down the screen list to each custom screen (target 0); true when one took
    // it.
    bool OfferNamedEvent(uint32_t name, int32_t parameter);

    // ---- Render layers ----
    // Every layer the base holds is drawn: the embedded booth screens and the machines' faces live past
    // the first six.
    static constexpr int32_t WATCH_LAYER = 5;
    static constexpr int32_t WATCH_SCREEN = 54;
    // The projection the layers' screens are drawn with: a 45 degree vertical field of view over the
    // 16:9 front end.
    static MATRIX44 GetLayerProjection();

    // The loading countdown, the black underlay and the friends key are updated first, then the base.
    void Update(float timeStep, bool runEvents) override;
    // The black underlay, then the render layers, then the base's screens.
    void Render(const MATRIX44& matrix) override;

    // The base's operations that need the game.
    bool AcceptsControllerInput(int32_t controller) override;
    void OnInputLinksParsed(const char*) override {}
    void OnInputLinkFired(const char*) override {}
    // The set's start-up work and its path files, for the set cFESystem holds.
    void OnScreenSetChanged() override;
    void SuspendViewports(const char* name) override;
    void ResumeViewports(const char* name) override;
    void HideOnlineNotices() override;
    void ResumeRumble() override;
    cFEScreen* CreateScreen(const char* layout) override;
    void DestroyScreen(cFEScreen* screen) override;
    void CloseDialog(uint32_t key) override { DeleteOverlaysNamed(key); }
    void OnScreenShown(cFEScreen* screen) override;
    void ShowLoadingScreen() override;
    void OnLoadingDone() override;

private:
    static constexpr int32_t DIALOG_DRAW_ORDER = 550;
    static constexpr const char* STARTUP_LAYOUT = "startup.txt";
    static constexpr const char* INTRO_LAYOUT = "intro.txt";
    static constexpr uint32_t FRONT_END_CONTROLLER_STATE = 4;
    static constexpr uint32_t GAMEPLAY_CONTROLLER_STATE = 1;
    static constexpr int32_t FRIENDS_EVENT_KIND = 6;
    static constexpr int32_t REMOTE_READY_STRING = 35;

    void SetLoadingState(int32_t state);
    // A named event {3, name, value} to the loading layout's own screen, when it has one.
    void SendToLoadingLayout(uint32_t name, int32_t value);
    void ShowLoadingNow();

    cFEScreen* mResident[NUM_RESIDENT] = {};
    cFEScreen* mWatchFace = nullptr;
    bool mWatchFaceTried = false;
    bool mBlackUnderlayVisible = false;
    bool mBlackUnderlayLocked = false;
    int32_t mDrawCounter = 0;
    bool mResidentInitialised = false;
    int32_t mShownSet = NO_SCREEN_SET;
    bool mFirstOfSet = false;
    int32_t mLoadingMessagePriority = 0;
    char mLoadingMessage[LOADING_MESSAGE_LENGTH] = {};
    int32_t mLoadingValues[2] = {};
    int32_t mDeactivateCountdown = 0;
    bool mRestartLoading = false;
    cFEScreen* mIntroOverlay = nullptr;
    // The fade-in's end comes from the loading layout's own screen, which the in-game screens bring;
    // until then the fade ends on the next update.
    bool mFadeEndPending = false;
    bool mFriendsKeyThisFrame = false;
    int32_t mFriendsKeyFrames = 0;
    // The screen each layer last named in the log: a layer's screen and viewport are logged once.
    const cFEScreen* mLoggedLayerScreens[NUM_LAYERS] = {};
    static constexpr int32_t REMOTE_READY_TEXT_LENGTH = 128;
    char mRemoteReadyText[REMOTE_READY_TEXT_LENGTH] = {};
};
