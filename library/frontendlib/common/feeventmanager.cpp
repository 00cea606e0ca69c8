// The event manager's frame: the pads' actions, the disconnected controller and the window's focus.
#include "library/frontendlib/common/feeventmanager.h"

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/felibrarynames.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

// Runs one frame of controller input at a time. Update polls the slots through gHooks, passes
// pressed actions to Dispatch, then compares the slots it found connected with mConnectedMask to
// notice a device that went. A lost controller puts the manager into mWaiting, where select is the
// one action read, until some slot confirms and the mask is taken anew. The window's focus is
// looked at last. The hooks and the focus state are shared by the whole program, not held per
// manager, and an unset hook is skipped or replaced by a default.
void (*gControllerDisabledCallback)(int32_t slot) = nullptr;

tFEWindowFocusState& GetWindowFocusState() {
    static tFEWindowFocusState state;
    return state;
}

namespace {

constexpr uint32_t CONTROLLER_DISCONNECTED = FE_CONTROLLER_DISCONNECTED;
constexpr uint32_t ONLINE_CONTROLLER_DIALOG = HashName("DlgOnline_Controller");
constexpr uint32_t GAME_LOST_FOCUS = HashName("GameLostFocus");
constexpr uint32_t GAME_GAINED_FOCUS = HashName("GameGainedFocus");
constexpr int32_t CONNECTED = 1;

tFEInputHooks gHooks;

// Without the hook the kind is 5, which differs from KEYBOARD_MOUSE_KIND, so the slot is handled
// as an ordinary controller's.
int32_t Kind(int32_t slot) { return gHooks.mDeviceKind != nullptr ? gHooks.mDeviceKind(slot) : 5; }
bool Connected(int32_t slot) {
    return gHooks.mConnectionState != nullptr && gHooks.mConnectionState(slot) == CONNECTED;
}
bool Pressed(int32_t action, int32_t slot) { return gHooks.mPressed != nullptr && gHooks.mPressed(action, slot); }

// Select and back change places, and so do the two buttons beside them.
int32_t Swapped(int32_t action) {
    switch (action) {
        case cFEEventManager::SELECT: return cFEEventManager::BACK;
        case cFEEventManager::BACK: return cFEEventManager::SELECT;
        case cFEEventManager::SECONDARY: return cFEEventManager::TERTIARY;
        case cFEEventManager::TERTIARY: return cFEEventManager::SECONDARY;
        default: return action;
    }
}

}  // namespace

cFEEventManager::cFEEventManager(cFEScreenManagerBase* screenManager) : mScreenManager(screenManager) {}

void cFEEventManager::SetHooks(const tFEInputHooks& hooks) { gHooks = hooks; }

const tFEInputHooks& cFEEventManager::GetHooks() { return gHooks; }

int32_t cFEEventManager::SlotAt(int32_t index) {
    const tFEScreenHooks& screens = cFEScreen::GetHooks();
    // With split input the upper eight slots are visited first: index 0 gives slot 8, index 7
    // gives 15 and index 8 wraps to 0.
    if (screens.mSplitInput != nullptr && screens.mSplitInput()) return (index + 8) % NUM_SLOTS;
    return index;
}

bool cFEEventManager::IsDirectional(int32_t action) {
    return action == 37 || action == 39 || action == 40 || action == 41 || (action >= 43 && action <= 50);
}

// Bit n stands for slot n, so slots 0 and 2 connected give 0x5. The slot that Update excludes is
// counted here, while Update's own fresh mask leaves it out.
uint32_t cFEEventManager::FreshMask() const {
    uint32_t mask = 0;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (Connected(slot)) mask |= 1u << slot;
    return mask;
}

void cFEEventManager::RecomputeConnectedMask() { mConnectedMask = FreshMask(); }

int32_t cFEEventManager::FirstDisconnectedSlot() const {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        const int32_t slot = SlotAt(i);
        if (!mDisconnected[slot]) continue;
        if (slot >= 8 && (mScreenManager == nullptr || !mScreenManager->AcceptsControllerInput(slot))) continue;
        return slot;
    }
    return NO_SLOT;
}

bool cFEEventManager::Dispatch(int32_t action, int32_t slot) {
    const bool swap = gHooks.mSwapButtons != nullptr && gHooks.mSwapButtons();
    // The swap is made once, here, so the sound hooks, the dialogs and the screens all see the
    // same code. Slots 8 to 15 keep the action as pressed.
    const int32_t code = swap && slot >= 0 && slot < 8 ? Swapped(action) : action;
    if (gHooks.mBeginInput != nullptr) gHooks.mBeginInput(code);
    // The top dialog is offered the action first; a modal one keeps it from the screens.
    cFEDialogManager* dialogs = cFEDialogManager::Instance();
    const bool handled = (dialogs != nullptr && dialogs->HandleInput(code, slot)) ||
                         (mScreenManager != nullptr && mScreenManager->HandleInput(code, slot));
    if (gHooks.mEndInput != nullptr) gHooks.mEndInput();
    return handled;
}

void cFEEventManager::Update() {
    // The slot a keyboard-and-pointer device carries the input of is not read a second time.
    int32_t excluded = NO_SLOT;
    for (int32_t i = 0; i < NUM_SLOTS && excluded == NO_SLOT; ++i) {
        const int32_t slot = SlotAt(i);
        if (Kind(slot) != KEYBOARD_MOUSE_KIND) continue;
        excluded = gHooks.mRedirect != nullptr ? gHooks.mRedirect(slot) : NO_SLOT;
        // The search ends at the first keyboard-and-pointer slot even when it redirects to none,
        // so at most one slot is excluded.
        break;
    }
    uint32_t fresh = 0;
    bool confirmed = false;
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        const int32_t slot = SlotAt(i);
        if (slot == excluded) continue;
        const bool connected = Connected(slot);
        if (connected) fresh |= 1u << slot;
        if (mWaiting) {
            // While waiting, select is read straight from the slot, without the connected and
            // active tests that ordinary input has to pass.
            if (!Pressed(SELECT, slot)) continue;
            if (Kind(slot) == KEYBOARD_MOUSE_KIND) {
                if (gControllerDisabledCallback != nullptr)
                    gControllerDisabledCallback(slot);
                else
                    dbAssertFailed("gControllerDisabledCallback", "library/frontendlib/common/feeventmanager", 125);
            }
            if (mScreenManager != nullptr) {
                mScreenManager->CloseDialog(CONTROLLER_DISCONNECTED);
                mScreenManager->CloseDialog(ONLINE_CONTROLLER_DIALOG);
            }
            mActiveController = NO_SLOT;
            mWaiting = false;
            confirmed = true;
            dbLog("[FE] Controller %d confirmed\n", slot);
            // The confirming press is used up here; falling through would also dispatch it as a
            // select to the screens. Slots visited later in this frame are read normally again.
            continue;
        }
        if (!connected || gHooks.mIsDeviceActive == nullptr || !gHooks.mIsDeviceActive(slot)) continue;
        for (int32_t action = FIRST_ACTION; action <= LAST_ACTION; ++action) {
            if (!Pressed(action, slot)) continue;
            Dispatch(action, slot);
            // A directional action ends the slot's turn for this frame. Codes are tried in rising
            // order, so a press of 18 is still dispatched before one of 37, but one of 51 after it
            // is not.
            if (IsDirectional(action)) break;
        }
    }

    // The player goes on with the controllers there are: the ones gone are forgotten, or their screen
    // would come back the next frame.
    if (confirmed) {
        for (bool& flagged : mDisconnected) flagged = false;
        RecomputeConnectedMask();
    }
    // A bit left over is a slot that was in use and is not in the fresh mask: 0x3 held and 0x1
    // fresh leave 0x2, slot 1. Flags already set keep this branch running until their devices
    // return.
    bool pending = (mConnectedMask & ~fresh) != 0;
    for (bool flagged : mDisconnected) pending = pending || flagged;
    if (pending) {
        bool reconnected = false;
        for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
            if (Kind(slot) == KEYBOARD_MOUSE_KIND) continue;
            // The excluded slot was skipped by the polling loop and has no fresh bit, so its
            // device is asked directly; otherwise it would be flagged as gone while still
            // connected.
            const bool connected = (fresh & (1u << slot)) != 0 || (slot == excluded && Connected(slot));
            if (mDisconnected[slot] && connected) {
                mDisconnected[slot] = false;
                reconnected = true;
            } else if (!mDisconnected[slot] && !connected && (mConnectedMask & (1u << slot)) != 0 &&
                       mActiveController == NO_SLOT) {
                // New losses are flagged only while no controller is active, so a second one is
                // not recorded while the first one's screen is up.
                mDisconnected[slot] = true;
            }
        }
        if (reconnected && gHooks.mRefreshDevices != nullptr) gHooks.mRefreshDevices();
        const int32_t gone = FirstDisconnectedSlot();
        const bool pcIcons = gHooks.mPcIcons != nullptr && gHooks.mPcIcons();
        // NO_SLOT is 16, so the test against 8 also covers the case where nothing is flagged.
        // Slots 8 to 15 do not start the wait.
        if (!pcIcons && mActiveController == NO_SLOT && gone < 8 && !mWaiting) {
            mWaiting = true;
            dbLog("[FE] Controller %d disconnected\n", gone);
            if (gHooks.mRefreshDevices != nullptr) gHooks.mRefreshDevices();
            if (mScreenManager != nullptr && mScreenManager->AcceptsControllerInput(gone)) {
                // Holding the slot here keeps the condition above false on later frames, so the
                // screen is shown and its event sent once per loss.
                mActiveController = gone;
                mScreenManager->ShowPersistentNode(CONTROLLER_DISCONNECTED);
                mScreenManager->SendEvent({tFEEventRecord::KIND_NAMED, CONTROLLER_DISCONNECTED, 0, 0},
                                          static_cast<uint32_t>(gone));
            }
        }
    } else {
        // With nothing missing the record is cleared, but mWaiting is left alone: a controller
        // that comes back does not end the wait, a select press does.
        for (bool& flagged : mDisconnected) flagged = false;
        mActiveController = NO_SLOT;
    }

    const bool lost = GetWindowFocusState().mLostFocus;
    if (lost) {
        if (!mFocusLossReported && mScreenManager != nullptr) {
            // The flag makes the loss a single event however many frames it lasts, and the gain
            // below is reported only after a reported loss.
            mFocusLossReported = true;
            mScreenManager->SendEvent({tFEEventRecord::KIND_NAMED, GAME_LOST_FOCUS, 0, 0}, NO_SLOT);
            dbLog("[FE] Game lost the focus\n");
        }
        return;
    }
    if (mFocusLossReported) {
        mFocusLossReported = false;
        if (mScreenManager != nullptr)
            mScreenManager->SendEvent({tFEEventRecord::KIND_NAMED, GAME_GAINED_FOCUS, 0, 0}, NO_SLOT);
        dbLog("[FE] Game gained the focus\n");
    }
}
