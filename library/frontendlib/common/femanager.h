// The front-end manager: the root object of the front end, made once at start-up from five words (the
// renderer's parameter for front-end quads, the three front-end heaps and the flags whose lowest byte
// swaps the confirm and cancel buttons); every front-end object is allocated with its heap and mode.
// Beside it, the message queue as the game side fills it: game notices (kind 7 messages with a notice
// id) that the screens take on their next update.
#pragma once

#include <cstdint>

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
    int32_t GetHeap() const { return mWords.mHeap; }
    uint32_t GetAllocationMode() const { return mAllocationMode; }
    bool GetSwapButtons() const { return (mWords.mFlags & 0xff) != 0; }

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
    // Every event sent since the program started.
    static int64_t GetEventsSent() { return mEventsSent; }

    // ---- The screens the missions ask for, kept until the menus take them ----
    // The screen of that name ("GSBikeTutorial"); the last one asked for is kept.
    static constexpr int32_t SCREEN_NAME_LENGTH = 32;
    static void GoToScreen(const char* name) {
        int32_t i = 0;
        for (; name != nullptr && name[i] != '\0' && i < SCREEN_NAME_LENGTH - 1; ++i) mScreenName[i] = name[i];
        mScreenName[i] = '\0';
        ++mScreenRequests;
    }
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
    // The black background behind the HUD, on or off.
    static void SetBlackBackground(bool on) { mBlackBackground = on; }
    static bool IsBlackBackgroundOn() { return mBlackBackground; }
    // The slate message in its colour: the last one asked for (text id 0: none).
    static void ShowColouredSlate(int32_t textId, int32_t colour) {
        mSlateText = textId;
        mSlateColour = colour;
    }
    static int32_t GetSlateText() { return mSlateText; }
    static int32_t GetSlateColour() { return mSlateColour; }
    // The player panel's refresh, counted.
    static void RefreshPlayerPanel() { ++mPanelRefreshes; }
    static int32_t GetPanelRefreshCount() { return mPanelRefreshes; }

private:
    tFEStartupWords mWords;
    uint32_t mAllocationMode = 6;

    static inline char mScreenName[SCREEN_NAME_LENGTH] = {};
    static inline int32_t mScreenRequests = 0;
    static inline bool mRegisteredTrademarkTitle = false;
    static inline int32_t mCinematicStarts = 0;
    static inline bool mPlayerBlocked[NUM_PLAYERS] = {};
    static inline bool mBlackBackground = false;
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
