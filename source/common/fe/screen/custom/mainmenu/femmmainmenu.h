// The main menu's first two screens, press-start and the title menu, in the form play needs before the
// front end draws layouts: the press-start screen claims the controller that pressed start, and the
// title menu's start entry takes that controller into a story game. The screens' widgets, the attract
// movie, sign-in and the content scan come with the front end; until then the main-menu level stands
// for both screens and the screens read the claimed devices' front-end actions themselves.
#pragma once

#include <cstdint>

class cFEMMPressStart {
public:
    static constexpr int32_t SCREEN_ID = 13;  // layout "PressStart"
    static constexpr int32_t INPUT_LOCK_FRAMES = 5;
    // The screen's states: idle, the two content-scan waits, the corrupt-content dialog, the profile load.
    enum eState : int32_t { STATE_IDLE = 0, STATE_SCAN_FIRST = 1, STATE_SCAN_SECOND = 2, STATE_CORRUPT = 3, STATE_LOAD = 4 };

    void Init();
    // True while the screen stays.
    bool Update(float dt);
    // Accept, start and a pointer click advance with the slot that gave them; true when consumed.
    bool OnInput(int32_t code, int32_t slot);
    // The screen's named events; false for one it does not take.
    bool OnEvent(const char* name, int32_t value);

    int32_t GetState() const { return mState; }

private:
    void Advance(int32_t slot);
    void Proceed(int32_t slot);
    void GoToTitle();

    int32_t mState = STATE_IDLE;
    bool mSignInRequested = false;
    bool mContinuePending = false;
    bool mOnMainMenuLevel = false;
    int32_t mInputLockFrames = INPUT_LOCK_FRAMES;
};

class cFEMMMainMenu {
public:
    static constexpr int32_t SCREEN_ID = 14;  // layout "TitleScreen"
    static constexpr int32_t INPUT_LOCK_FRAMES = 5;
    // Back to press-start after this long without input.
    static constexpr float IDLE_SECONDS = 100.0f;
    static constexpr int32_t STORY_MODE = 0;
    static constexpr int32_t FE_TO_GAME_SCREEN_SET = 5;

    void Init();
    bool Update(float dt);
    // Input is swallowed for the first frames; any other input counts as activity, and accept, start or a
    // click fires the focused entry, which until the layouts exist is "StartGame".
    bool OnInput(int32_t code, int32_t slot);
    bool OnEvent(const char* name, int32_t controller);
    // A story game with the controller: it becomes the game's controller when its device is active.
    void StartGame(int32_t controller);

    bool IsStarted() const { return mStarted; }

private:
    int32_t mState = 4;
    float mIdleSeconds = 0.0f;
    int32_t mInputLockFrames = INPUT_LOCK_FRAMES;
    bool mOnMainMenuLevel = false;
    bool mStarted = false;
};

// The front end's input codes these screens take.
constexpr int32_t FE_INPUT_ACCEPT = 18;
constexpr int32_t FE_INPUT_START = 35;
constexpr int32_t FE_INPUT_POINTER_CLICK = 51;

// The two screens as the screen manager would hold them while the front-end screen set is current:
// press-start first, the title menu after its navigation. They read the devices' front-end actions
// through the control maps, whatever the controller state.
class cFEMainMenuScreens {
public:
    static void Update(float dt);
    // Back to press-start, uninitialised: the next front-end visit starts over.
    static void Reset();
    static void RequestNavigation(int32_t screenId) { mPendingScreen = screenId; }
    // The screen a navigation asked for, -1 for none.
    static int32_t GetPendingScreen() { return mPendingScreen; }
    // -1 while neither screen is up.
    static int32_t GetCurrentScreenId() { return mCurrentScreen; }

private:
    static void SwitchTo(int32_t screenId);
    static void FeedInput(int32_t screenId);

    static inline int32_t mCurrentScreen = -1;
    static inline int32_t mPendingScreen = -1;
    static inline int32_t mLastFlow = -1;
    static inline cFEMMPressStart mPressStart;
    static inline cFEMMMainMenu mMainMenu;
};
