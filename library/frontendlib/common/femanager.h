// The front-end manager: the root object of the front end, made once at start-up from five words (the
// renderer's parameter for front-end quads, the three front-end heaps and the flags whose lowest byte
// swaps the confirm and cancel buttons); every front-end object is allocated with its heap and mode.
// Beside it, the message queue as the game side fills it: game notices (kind 7 messages with a notice
// id) that the screens take on their next update.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/systemlib/common/math.h"

struct tFENavParams;

// A command the front end runs some frames later: send a named event (0), navigate (1), focus a dialog's
// button (2) or give a dialog its result (3); an empty record is of type 4.
struct tFEDelayedCommand {
    static constexpr int32_t NAME_LENGTH = 15;
    enum eType : int32_t { SEND_EVENT = 0, NAVIGATE = 1, FOCUS_DIALOG_BUTTON = 2, DIALOG_RESULT = 3, EMPTY = 4 };
    int32_t mType = EMPTY;
    int32_t mSpare = 7;
    uint32_t mTarget = 0;
    int32_t mValue = 0;
    int32_t mControllerOrSecondValue = 16;
    int32_t mDelay = 30;
    int32_t mButtonIndex = 0;
    char mNames[2][NAME_LENGTH] = {"invalid", "invalid"};
};
static_assert(sizeof(tFEDelayedCommand) <= 60);

// The ring of delayed commands: the oldest runs when the countdown reaches 0, which then waits the
// command's own delay for the next. A full queue drops what is pushed.
class cFEDelayedCommandQueue {
public:
    static constexpr int32_t MAX_CAPACITY = 30;
    explicit cFEDelayedCommandQueue(int32_t capacity);
    // False when the queue is full: the command is dropped.
    bool Push(const tFEDelayedCommand& command);
    // One frame: the countdown, and the command it lets out into out. False when none runs.
    bool Step(tFEDelayedCommand* out);
    int32_t GetCount() const { return mCount; }
    const tFEDelayedCommand& GetLastCommand() const { return mLast; }

private:
    tFEDelayedCommand mCommands[MAX_CAPACITY];
    int32_t mCapacity;
    int32_t mCount = 0;
    int32_t mRead = 0;
    int32_t mWrite = 0;
    int32_t mCountdown = 1;
    tFEDelayedCommand mLast;
};

struct tFEStartupWords {
    int32_t mDrawParameter = 6;
    int32_t mHeap = 0;
    int32_t mAssetsHeap = 0;
    int32_t mMiniGameAssetsHeap = 0;
    int32_t mFlags = 0;
};

class cFEManager {
public:
    // Allocates the manager on the heap the words name (permanent) and keeps it in the global; the one
    // there is when called again; null when the allocation fails.
    static cFEManager* Create(const tFEStartupWords& words);
    static cFEManager* Instance();
    static void Destroy();

    explicit cFEManager(const tFEStartupWords& words);
    const tFEStartupWords& GetStartupWords() const { return mWords; }
    // The four slots the game's front end hands over: its screen manager, screen factory, sound player
    // and record pool; the manager then registers its budget regions.
    void Attach(void* screenManager, void* screenFactory, void* soundPlayer, void* recordPool);
    void* GetScreenManager() const { return mScreenManager; }
    void* GetRecordPool() const { return mRecordPool; }
    cFEDialogManager& GetDialogManager() { return mDialogManager; }
    const cFEDialogManager& GetDialogManager() const { return mDialogManager; }
    // The dialogs closed by key and owner: with the exit animation, or at once.
    bool CloseDialog(uint32_t key, const cFEEventHandler* owner) { return mDialogManager.CloseDialog(key, owner); }
    bool CloseDialogByKey(uint32_t key, const cFEEventHandler* owner) {
        return mDialogManager.CloseDialogNow(key, owner);
    }
    const int32_t* GetBudgetRegions() const { return mBudgetRegions; }
    // The front end's screens as the manager's update drives them: their update and the events and
    // navigations the delayed commands send; none until the game's screen manager sets them.
    struct tScreenHooks {
        void (*mUpdate)(float timeStep, bool runEvents) = nullptr;
        void (*mNavigate)(uint32_t target) = nullptr;
    };
    void SetScreenHooks(const tScreenHooks& hooks) { mScreenHooks = hooks; }
    void SetCommandQueue(cFEDelayedCommandQueue* queue) { mCommandQueue = queue; }
    cFEDelayedCommandQueue* GetCommandQueue() const { return mCommandQueue; }
    // The frame: the screens (with their events), the dialogs, then the delayed commands.
    void Update(float timeStep);
    float GetTimeStep() const { return mTimeStep; }
    // The frame's time as the game measured it, kept past the update: the clock of "UseRealTime"
    // animations, which a screen's own step (0 while it is held) does not stop.
    float GetRealFrameTime() const { return mRealFrameTime; }
    void SetTimeValue(float value) { mTimeValue = value; }
    float GetTimeValue() const { return mTimeValue; }
    int32_t GetHeap() const { return mWords.mHeap; }
    // The node the next flow that loads starts on (its name hash; 0 for the flow's first node).
    void SetNavigationTarget(uint32_t nodeName) { mNavigationTarget = nodeName; }
    uint32_t GetNavigationTarget() const { return mNavigationTarget; }
    // The viewport the front end draws into; -1 stores the renderer's current default viewport.
    void SetViewport(int32_t index);
    int32_t GetViewport() const;
    uint32_t GetAllocationMode() const { return mAllocationMode; }
    bool GetSwapButtons() const { return (mWords.mFlags & 0xff) != 0; }
    // The front end's camera (the widgets project through it) and the display's aspect. Its vertical axis
    // runs down the screen as the layouts' Y does, so that a root screen's corner at Y -0.5 is its
    // top-left one and the pictures' first rows are at their tops.
    static const MATRIX44& DefaultCameraMatrix() {
        static const MATRIX44 camera = [] {
            MATRIX44 m = MATRIX44::MakePerspective(45.0f, 1.7777778f, 0.1f, 100.0f);
            m.At(1, 1) = -m.At(1, 1);
            return m;
        }();
        return camera;
    }
    const MATRIX44& GetCameraMatrix() const { return mCamera; }
    void SetCameraMatrix(const MATRIX44& camera) { mCamera = camera; }
    // The game's view of the frame being drawn: world points (markers, prompts, the aim) are projected
    // through it onto the screen. Without one the front end's own camera serves.
    void SetWorldCamera(const MATRIX44& viewProjection) {
        mWorldCamera = viewProjection;
        mHasWorldCamera = true;
    }
    void ClearWorldCamera() { mHasWorldCamera = false; }
    const MATRIX44& GetWorldCamera() const { return mHasWorldCamera ? mWorldCamera : mCamera; }
    float GetDisplayAspect() const { return mDisplayAspect; }
    void SetDisplayAspect(float aspect) { mDisplayAspect = aspect; }
    // The two heaps the front end's movies are opened with; movie boxes queue their movie once it is set.
    void SetMoviePair(int32_t heapA, int32_t heapB) {
        mMovieHeaps[0] = heapA;
        mMovieHeaps[1] = heapB;
        mHasMoviePair = true;
    }
    bool HasMoviePair() const { return mHasMoviePair; }
    int32_t GetMovieHeap(int32_t index) const { return mMovieHeaps[index != 0 ? 1 : 0]; }

    static constexpr int32_t MESSAGE_QUEUE_CAPACITY = 32;
    static constexpr int32_t MESSAGE_KIND_NOTICE = 7;
    struct tMessage {
        int32_t mKind;
        int32_t mNotice;
    };

    // False when the queue is full; the message is then lost.
    static bool PostMessage(int32_t kind, int32_t notice) {
        if (mCount >= MESSAGE_QUEUE_CAPACITY) return false;
        mQueue[mCount++] = {kind, notice};
        return true;
    }
    static bool PostNotice(int32_t notice) { return PostMessage(MESSAGE_KIND_NOTICE, notice); }
    static int32_t GetMessageCount() { return mCount; }
    static const tMessage& GetMessage(int32_t index) { return mQueue[index < 0 || index >= mCount ? 0 : index]; }
    static void ClearMessages() { mCount = 0; }

    // The screen id of the active front-end screen, NO_SCREEN for none; the screens set it as they
    // open and close. The locker room's screen (layout "OnLockerRoom") is 74.
    static constexpr int32_t NO_SCREEN = -1;
    static constexpr int32_t IN_GAME_OVERLAY_SCREEN = 20;  // "IGOverlay"
    static constexpr int32_t LOCKER_ROOM_SCREEN = 74;
    static int32_t GetCurrentScreenId() { return mCurrentScreen; }
    static void SetCurrentScreenId(int32_t id) { mCurrentScreen = id; }
    // The event manager's 16-byte events (kind 3 is an animation's custom action: the action hash,
    // its argument and a zero word), taken by the screens like the messages. False when full.
    static constexpr int32_t EVENT_QUEUE_CAPACITY = 32;
    static constexpr int32_t EVENT_KIND_CUSTOM_ACTION = 3;
    struct tEvent {
        int32_t mKind;
        uint32_t mHash;
        int32_t mArg;
        int32_t mReserved;
    };
    static_assert(sizeof(tEvent) == 16);
    static bool SendEvent(const tEvent& event) {
        if (mEventCount >= EVENT_QUEUE_CAPACITY) return false;
        mEvents[mEventCount++] = event;
        ++mEventsSent;
        return true;
    }
    static int32_t GetEventCount() { return mEventCount; }
    static const tEvent& GetEvent(int32_t index) { return mEvents[index < 0 || index >= mEventCount ? 0 : index]; }
    static void ClearEvents() { mEventCount = 0; }

    // ---- The screens the game asks for ----
    // The root screen of that name ("GSBikeTutorial") through the screen manager's navigation: its node
    // of the loaded path files is shown. The last name asked for is kept and the requests counted. False
    // when no manager or no node of that name shows it.
    static constexpr int32_t SCREEN_NAME_LENGTH = 32;
    static bool GoToScreen(const char* name);
    // The same by the root screen name's hash, with the navigation's parameters (none for null); the
    // name kept is then empty.
    static bool GoToScreen(uint32_t nameHash, const tFENavParams* params);
    static const char* GetRequestedScreen() { return mScreenName; }
    static int32_t GetScreenRequestCount() { return mScreenRequests; }
    // The title screen shows the registered-trademark title, which chooses the second title cinematic.
    static void SetRegisteredTrademarkTitle(bool on) { mRegisteredTrademarkTitle = on; }
    static bool IsRegisteredTrademarkTitle() { return mRegisteredTrademarkTitle; }
    // A cinematic starts: the front end hears of it, its current screen asked.
    static void NotifyCinematicStart() { ++mCinematicStarts; }
    static int32_t GetCinematicStartCount() { return mCinematicStarts; }
    // A player whose front end holds a screen of its own takes no case-file screen.
    static constexpr int32_t NUM_PLAYERS = 4;
    static void SetPlayerBlocked(int32_t player, bool blocked) {
        if (player >= 0 && player < NUM_PLAYERS) mPlayerBlocked[player] = blocked;
    }
    static bool IsPlayerBlocked(int32_t player) {
        return player >= 0 && player < NUM_PLAYERS && mPlayerBlocked[player];
    }

    // ---- The HUD requests the missions make, kept until the in-game screens take them ----
    // The slate message in its colour: the last one asked for (text id 0: none).
    static void ShowColouredSlate(int32_t textId, int32_t colour) {
        mSlateText = textId;
        mSlateColour = colour;
    }
    static int32_t GetSlateText() { return mSlateText; }
    static int32_t GetSlateColour() { return mSlateColour; }
    // The player panel's refresh, counted.
    static void RefreshPlayerPanel() { ++mPanelRefreshes; }

private:
    void RunCommand(const tFEDelayedCommand& command);

    tFEStartupWords mWords;
    uint32_t mAllocationMode = 6;
    void* mScreenManager = nullptr;
    void* mScreenFactory = nullptr;
    void* mSoundPlayer = nullptr;
    void* mRecordPool = nullptr;
    cFEDialogManager mDialogManager;
    cFEDelayedCommandQueue* mCommandQueue = nullptr;
    tScreenHooks mScreenHooks;
    int32_t mBudgetRegions[3] = {-1, -1, -1};
    float mTimeStep = 0.0f;
    float mRealFrameTime = 0.0f;
    float mTimeValue = 0.0f;
    MATRIX44 mCamera = DefaultCameraMatrix();
    MATRIX44 mWorldCamera;
    bool mHasWorldCamera = false;
    float mDisplayAspect = 1.7777778f;
    uint32_t mNavigationTarget = 0;
    int32_t mViewport = -1;
    int32_t mMovieHeaps[2] = {};
    bool mHasMoviePair = false;

    static inline char mScreenName[SCREEN_NAME_LENGTH] = {};
    static inline int32_t mScreenRequests = 0;
    static inline bool mRegisteredTrademarkTitle = false;
    static inline int32_t mCinematicStarts = 0;
    static inline bool mPlayerBlocked[NUM_PLAYERS] = {};
    static inline int32_t mSlateText = 0;
    static inline int32_t mSlateColour = 0;
    static inline int32_t mPanelRefreshes = 0;
    static inline tMessage mQueue[MESSAGE_QUEUE_CAPACITY];
    static inline int32_t mCount = 0;
    static inline int32_t mCurrentScreen = NO_SCREEN;
    static inline tEvent mEvents[EVENT_QUEUE_CAPACITY];
    static inline int32_t mEventCount = 0;
    static inline int64_t mEventsSent = 0;
};
