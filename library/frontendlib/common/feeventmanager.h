// The front end's event manager: once a frame it reads the sixteen controller slots in the screens'
// visiting order and hands each newly pressed front-end action to the screen manager (select and back
// swapped on the first eight slots when the setting asks), watches for a controller in use that goes
// away (the controller-disconnected screen shows until a controller confirms), and reports the game
// window's focus lost and regained. The platform's controllers are reached through its hooks.
#pragma once

#include <cstdint>

class cFEScreenManagerBase;

// What the event manager reads of the platform: each may be left null (a slot then has no device).
struct tFEInputHooks {
    int32_t (*mDeviceKind)(int32_t slot) = nullptr;
    int32_t (*mRedirect)(int32_t slot) = nullptr;
    // 1 while connected.
    int32_t (*mConnectionState)(int32_t slot) = nullptr;
    bool (*mIsDeviceActive)(int32_t slot) = nullptr;
    // The action newly pressed on the slot this frame.
    bool (*mPressed)(int32_t action, int32_t slot) = nullptr;
    // The PC controls' icons are shown (no controller-disconnected screen then).
    bool (*mPcIcons)() = nullptr;
    // The devices looked for again (a pad went, or came back).
    void (*mRefreshDevices)() = nullptr;
    // The front-end sound player around each dispatched action: the action as its last input, then
    // its play-once state reset.
    void (*mBeginInput)(int32_t action) = nullptr;
    void (*mEndInput)() = nullptr;
    // Whether the setting swaps select with back.
    bool (*mSwapButtons)() = nullptr;
};

// The game window's focus as the platform layer sets and clears it, made on first use.
struct tFEWindowFocusState {
    bool mLostFocus = false;
};
tFEWindowFocusState& GetWindowFocusState();

// Called with the slot when a keyboard-and-pointer device confirms on the controller-disconnected
// screen; the game installs it.
extern void (*gControllerDisabledCallback)(int32_t slot);

class cFEEventManager {
public:
    static constexpr int32_t NUM_SLOTS = 16;
    static constexpr int32_t NO_SLOT = 16;
    static constexpr int32_t FIRST_ACTION = 18;
    static constexpr int32_t LAST_ACTION = 66;
    static constexpr int32_t SELECT = 18;
    static constexpr int32_t SECONDARY = 19;
    static constexpr int32_t BACK = 20;
    static constexpr int32_t TERTIARY = 21;
    static constexpr int32_t KEYBOARD_MOUSE_KIND = 4;

    explicit cFEEventManager(cFEScreenManagerBase* screenManager);

    static void SetHooks(const tFEInputHooks& hooks);
    static const tFEInputHooks& GetHooks();

    void Update();
    // The connected mask taken from the devices now.
    void RecomputeConnectedMask();
    // Bits 8 to 15 of the connected mask cleared.
    void ClearSecondaryMask() { mConnectedMask &= 0xFFu; }
    // The first slot in visiting order whose device went while in use; a slot of 8 to 15 counts only
    // when the screen manager accepts its input. NO_SLOT when none.
    int32_t FirstDisconnectedSlot() const;
    // An action of the front end given as if pressed on the slot (the test interpreter's presses):
    // the same swap, sound player and dispatch as a pad's. False when nothing took it.
    bool Dispatch(int32_t action, int32_t slot);

    uint32_t GetConnectedMask() const { return mConnectedMask; }
    void SetConnectedMask(uint32_t mask) { mConnectedMask = mask; }
    int32_t GetActiveController() const { return mActiveController; }
    void SetActiveController(int32_t slot) { mActiveController = slot; }
    bool IsDisconnected(int32_t slot) const { return slot >= 0 && slot < NUM_SLOTS && mDisconnected[slot]; }
    bool IsWaitingForController() const { return mWaiting; }
    void ClearInputState() {
        for (uint32_t& word : mInputState) word = 0;
    }

    // The screens' visiting order: slot of the index-th visit.
    static int32_t SlotAt(int32_t index);
    static bool IsDirectional(int32_t action);

private:
    uint32_t FreshMask() const;

    cFEScreenManagerBase* mScreenManager;
    uint32_t mConnectedMask = 0;
    bool mDisconnected[NUM_SLOTS] = {};
    int32_t mActiveController = NO_SLOT;
    bool mFocusLossReported = false;
    bool mWaiting = false;
    uint32_t mInputState[4] = {};
};
