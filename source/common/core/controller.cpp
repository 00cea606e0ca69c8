// The input system's slots, redirects, controller state, per-frame update and hardware thread.
// Reads take no lock: they read only frame data, which only the main thread writes.
#include "source/common/core/controller.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/inputdevice.h"
#include "source/common/core/rumble.h"

// Connects devices polled on a background thread with game code that asks for actions by slot. The
// hardware thread polls the devices under the update mutex; once per frame Update takes the same
// mutex, latches what was gathered and marks input as ready. GetDigital and GetAnalog then check
// the slot, look the action up in its control map, test its mask against the controller state and
// add the answer of the redirect target. A change of state withdraws the ready mark, so actions
// stay silent until the next Update. Init must come before control maps are loaded, because it
// allocates their entries, and Shutdown ends the thread before it frees them.
cMutex cController::mControllerUpdateMutex("cController::mControllerUpdateMutex");

namespace {

// Fills stack positions that no override occupies. It is never applied from there, since the
// position applied after a release is always a live one.
constexpr uint32_t FREED_OVERRIDE_STATE = 127;
// Position 0 holds the base state, so seven overrides need eight positions and use 1 to 7.
constexpr int32_t STATE_STACK_SIZE = cController::MAX_OVERRIDES + 1;

// Nearly all state of the input system sits in this one object, so ResetStaticState can restore it
// by assigning a fresh one. The map entry arrays are owned and freed here; the device pointers are
// only dropped.
struct tControllerData {
    cInputDevice* mDevices[cController::MAX_SLOTS] = {};
    int32_t mRedirects[cController::MAX_SLOTS];
    bool mRedirectEnabled = true;
    tControlMap mMaps[cController::MAX_SLOTS];
    int32_t mActionCount = 0;
    tActionMaskQuery mMaskQuery = nullptr;
    tActionNameQuery mNameQuery = nullptr;
    // The state in force: the newest override, or the base state when there is none. It is tested
    // bit by bit against action masks.
    uint32_t mState = 0;
    uint32_t mStackStates[STATE_STACK_SIZE];
    int32_t mStackOwners[STATE_STACK_SIZE] = {};
    int32_t mOverrideCount = 0;
    // Set at the end of Update and cleared when the state changes. While it is false, digital
    // actions read as false and analog ones as 0.
    bool mInputReady = false;
    bool mKeyboardMouseMode = false;
    bool mShowCursor = false;
    bool mWindowActive = false;
    bool mInitialised = false;
    cController::tFoundDevices mFound;
    bool mEnumerateMice = true;
    bool mEnumerateKeyboards = true;
    // Negative while no thread runs, including after a failed start; Init and Shutdown both decide
    // by the sign.
    int32_t mThread = -1;
    bool mStop = false;
    bool mPaused = false;
    bool mPreviousPaused = false;
    int32_t mWindowWidth = 1;
    int32_t mWindowHeight = 1;

    // Zeroed redirects would send every slot to slot 0, so they start at NO_SLOT, which fails
    // IsValidSlot and ends a chain.
    tControllerData() {
        for (int32_t& redirect : mRedirects) redirect = cController::NO_SLOT;
        for (uint32_t& state : mStackStates) state = FREED_OVERRIDE_STATE;
        mStackStates[0] = 0;
    }
};

tControllerData gData;
// The first byte of the last state packet that passed every check; a dropped packet leaves it
// alone.
uint8_t gStatePacketFlag = 0;

// Builds the value byte by byte, so neither alignment nor the host's byte order matters: 01 02 00
// 00 gives 1 + 512 = 513. The casts come before the shifts to keep a high top byte out of a signed
// int's sign bit.
uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The bits are copied, not converted: 00 00 80 3F becomes 0x3F800000, which is 1.0.
float ReadLittleEndianFloat(const uint8_t* bytes) {
    const uint32_t bits = ReadLittleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool IsValidSlot(int32_t slot) { return slot >= 0 && slot < cController::MAX_SLOTS; }

bool IsMouseKind(int32_t kind) { return kind == DEVICE_KIND_MOUSE || kind == DEVICE_KIND_KEYBOARD_MOUSE; }

// Follows the redirect chain for at most one hop per slot: a chain that loops counts as inactive.
bool IsActiveThroughChain(int32_t slot, bool redirectEnabled) {
    // Looks at the starting slot and up to sixteen more. If slots 0 and 1 point at each other and
    // neither is connected, the loop runs out and the answer is false.
    for (int32_t hop = 0; hop <= cController::MAX_SLOTS; ++hop) {
        if (!IsValidSlot(slot)) return false;
        const cInputDevice* device = gData.mDevices[slot];
        // In keyboard-and-mouse mode a pad ends the whole walk, so a redirect behind it is not
        // followed either. The test uses the global switch and not the parameter;
        // CountActiveDevices relies on that difference.
        if (gData.mRedirectEnabled && gData.mKeyboardMouseMode && device && device->GetKind() == DEVICE_KIND_PAD)
            return false;
        // Only connection state 1 counts as active. A device in any other state is passed over in
        // favour of its redirect.
        if (device && device->GetConnectionState() == 1) return true;
        if (!redirectEnabled) return false;
        slot = gData.mRedirects[slot];
    }
    return false;
}

// An action fires when its mask shares a bit with the current state: mask 6 passes in state 2 or 4
// but not in state 1. State 0 lets nothing through.
bool ActionMayFire(int32_t action) {
    if (action < 0 || action >= gData.mActionCount) return false;
    return gData.mMaskQuery && (gData.mMaskQuery(action) & gData.mState) != 0;
}

void ApplyState(uint32_t state) {
    // Applying the same state again must not clear mInputReady, or input would drop out until the
    // next Update for no change.
    if (state == gData.mState) return;
    gData.mState = state;
    gData.mInputReady = false;
    dbLog("[CONTROLLER] Controller state is now %d\n", static_cast<int32_t>(state));
    // The cursor is captured only in these three states and only while it is not shown. The choice
    // is made at a state change, so SetShowCursor alone does not alter the capture.
    const bool capture = (state == 1 || state == 16 || state == 64) && !gData.mShowCursor;
    // The first parameter means release, hence the negation; SetCursorCapture negates it again for
    // the devices.
    cController::SetCursorCapture(!capture, false);
}

// The analog value of one slot; the redirect target is asked one level deep only.
float AnalogOnSlot(int32_t action, int32_t slot, bool* fromMouse, bool followRedirect) {
    float value = 0.0f;
    // A failed test leaves this slot's share at 0 but does not end the call, because the redirect
    // target may still supply a value.
    if (gData.mInputReady && IsValidSlot(slot) && cController::IsDeviceActive(slot) && ActionMayFire(action)) {
        const tControlMapEntry* entry = gData.mMaps[slot].Find(action);
        // A slot can be active through its redirect while holding no device itself, so the pointer
        // needs its own test.
        if (entry && gData.mDevices[slot]) value = ReadControlEntryValue(*gData.mDevices[slot], *entry);
    }
    // This return does not write fromMouse, so the caller's initial value stands when redirects
    // are off or the slot is out of range.
    if (!gData.mRedirectEnabled || !followRedirect || !IsValidSlot(slot)) return value;
    const int32_t target = gData.mRedirects[slot];
    if (IsValidSlot(target) && cController::IsDeviceActive(target)) {
        // Passing false stops the recursion here, so two slots that redirect to each other are
        // each read once.
        const float other = AnalogOnSlot(action, target, nullptr, false);
        if (fromMouse) {
            // The larger magnitude names the source: 0.2 here and -0.7 on the target report the
            // target's kind and return -0.5. Equal magnitudes, such as two zeros, leave fromMouse
            // as the caller set it.
            if (std::fabs(value) < std::fabs(other))
                *fromMouse = IsMouseKind(cController::GetDeviceKind(target));
            else if (std::fabs(value) > std::fabs(other))
                *fromMouse = IsMouseKind(cController::GetDeviceKind(slot));
        }
        // The sum is not limited: 0.8 and 0.6 return 1.4.
        return value + other;
    }
    if (fromMouse) *fromMouse = IsMouseKind(cController::GetDeviceKind(slot));
    return value;
}

}  // namespace

// ---- Life ----

void cController::Init(int32_t actionCount, tActionMaskQuery maskQuery, tActionNameQuery nameQuery) {
    dbAssert(actionCount > 0 && maskQuery && nameQuery);
    if (actionCount <= 0 || !maskQuery || !nameQuery) return;
    dbAssert(gData.mThread < 0 && "cController::Init called twice.");
    // Starting again needs a Shutdown first. After a failed thread start the index is still
    // negative, so Init may simply be repeated.
    if (gData.mThread >= 0) return;
    gData.mActionCount = actionCount;
    gData.mMaskQuery = maskQuery;
    gData.mNameQuery = nameQuery;
    CreateRumbleDefinitions();
    for (int32_t& redirect : gData.mRedirects) redirect = NO_SLOT;
    for (tControlMap& map : gData.mMaps) {
        // Frees the arrays left by an earlier Init whose thread did not start; otherwise the
        // pointer is null and this does nothing.
        delete[] map.mEntries;
        // One entry per action, so the action number is the index. If the allocation yields null
        // the count becomes 0 and Find reports every action as unbound.
        map.mEntries = new (MAP_SYSTEM, 0, MEM_PERM) tControlMapEntry[actionCount];
        map.mCount = map.mEntries ? actionCount : 0;
        map.mNameQuery = nameQuery;
    }
    {
        // The flags are reset before the thread exists. Shutdown leaves mStop set, and a new
        // thread that saw it would end on its first pass.
        cMutexLock lock(mControllerUpdateMutex);
        gData.mStop = false;
        gData.mPaused = false;
        gData.mPreviousPaused = false;
    }
    gData.mThread =
        CreateThreadWrapper(HardwareThread, THREAD_PRIORITY, nullptr, "Controller Hardware Update", THREAD_STACK_SIZE);
    if (gData.mThread < 0) {
        dbLog("[CONTROLLER] Could not start the hardware thread\n");
        return;
    }
    SetThreadAffinity(gData.mThread, THREAD_PROCESSOR);
}

// Raises the stop flag, waits for the thread, and only then frees the maps and rumble definitions.
// The devices stay in their slots.
void cController::Shutdown() {
    {
        cMutexLock lock(mControllerUpdateMutex);
        gData.mStop = true;
        gData.mPaused = false;
        gData.mPreviousPaused = false;
    }
    // The lock has been released by now. Joining while holding it would deadlock, since the thread
    // needs the lock to read mStop.
    if (gData.mThread >= 0) JoinThread(gData.mThread);
    gData.mThread = -1;
    for (tControlMap& map : gData.mMaps) {
        delete[] map.mEntries;
        // Clears the pointer and count too, so a repeated Shutdown or a later Init deletes null
        // instead of freed memory.
        map = tControlMap{};
    }
    DestroyRumbleDefinitions();
    gData.mActionCount = 0;
}

// Until this is set the hardware thread leaves the devices alone and ApplyKeyboardStick does
// nothing. The lock is needed because that thread reads the flag.
void cController::SetInitialised(bool initialised) {
    cMutexLock lock(mControllerUpdateMutex);
    gData.mInitialised = initialised;
}

void cController::SetWindowSize(int32_t width, int32_t height) {
    gData.mWindowWidth = width > 0 ? width : 1;
    gData.mWindowHeight = height > 0 ? height : 1;
}

void cController::ResetStaticState() {
    // The whole of gData is overwritten below without the lock, so the hardware thread must have
    // ended.
    dbAssert(gData.mThread < 0);
    // The arrays go first, because the assignment that follows overwrites the only pointers to
    // them.
    for (tControlMap& map : gData.mMaps) delete[] map.mEntries;
    gData = tControllerData{};
    // The rumble switches live outside gData, so each is set back by its own call.
    SetRumbleOff(true);
    SetRumblePaused(false);
    SetRumbleStopMotorsWhenPaused(false);
}

uint32_t cController::HardwareThread(void*) {
    for (;;) {
        {
            cMutexLock lock(mControllerUpdateMutex);
            // Leaving the loop also leaves the lock's scope, so the mutex is free when the thread
            // ends.
            if (gData.mStop) break;
            const bool paused = gData.mPaused;
            if (!paused && gData.mInitialised) {
                // Input buffered while paused is dropped, not replayed.
                for (cInputDevice* device : gData.mDevices) {
                    if (!device) continue;
                    // mPreviousPaused holds the pause flag seen by the previous pass, so only the
                    // first pass after a pause flushes and the next one polls again.
                    if (gData.mPreviousPaused)
                        device->Flush();
                    else
                        device->Poll();
                }
            }
            gData.mPreviousPaused = paused;
        }
        // The sleep lies outside the lock, which gives the main thread room to take it between
        // polls.
        SleepMs(THREAD_INTERVAL_MS, false);
    }
    return 0;
}

// ---- Per frame ----

void cController::Update(const float* cameraMatrix) {
    // Held for the whole update, so no poll can fall between the latching of two devices and the
    // frame sees one consistent set.
    cMutexLock lock(mControllerUpdateMutex);
    for (cInputDevice* device : gData.mDevices) {
        if (!device) continue;
        device->LatchStatus();
        device->LatchSamples();
    }
    if (cameraMatrix) {
        // Elements 4 to 6 are the forward axis and 7 to 9 a second axis; the side axis is their
        // cross product. Forward (0, 0, 1) with (0, 1, 0) gives (-1, 0, 0), the same pair of
        // directions the camera getters fall back on.
        const float forward[3] = {cameraMatrix[4], cameraMatrix[5], cameraMatrix[6]};
        const float other[3] = {cameraMatrix[7], cameraMatrix[8], cameraMatrix[9]};
        const float side[3] = {forward[1] * other[2] - forward[2] * other[1],
                               forward[2] * other[0] - forward[0] * other[2],
                               forward[0] * other[1] - forward[1] * other[0]};
        for (cInputDevice* device : gData.mDevices)
            if (device) device->SetCameraAxes(forward, side);
    }
    for (cInputDevice* device : gData.mDevices)
        if (device) device->EndFrame();
    if (!gData.mKeyboardMouseMode) UpdateRumble();
    // Comes last, so actions open only once every device has been latched and its frame ended.
    gData.mInputReady = true;
}

// Reads four actions on each slot through its map, the state mask and the redirect, then hands the
// values to that slot's own device. It has to follow Update: while input is not ready all four
// values are 0. GetAnalog takes no lock, so it can be called with the mutex held.
void cController::ApplyKeyboardStick(int32_t upAction, int32_t downAction, int32_t leftAction, int32_t rightAction) {
    cMutexLock lock(mControllerUpdateMutex);
    if (!gData.mInitialised) return;
    for (int32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        cInputDevice* device = gData.mDevices[slot];
        if (!device) continue;
        device->ApplyStickActions(GetAnalog(upAction, slot, nullptr), GetAnalog(downAction, slot, nullptr),
                                  GetAnalog(leftAction, slot, nullptr), GetAnalog(rightAction, slot, nullptr));
    }
}

void cController::ClearFrameEdges() {
    for (cInputDevice* device : gData.mDevices)
        if (device) device->ClearFrameEdges();
}

// ---- Slots ----

cInputDevice* cController::GetDeviceInSlot(int32_t slot) { return IsValidSlot(slot) ? gData.mDevices[slot] : nullptr; }

// Neither deletes the device that was there nor takes the mutex that guards the table, so the
// caller must hold it while the hardware thread runs. A null device empties the slot.
void cController::SetDeviceInSlot(int32_t slot, cInputDevice* device) {
    dbAssert(IsValidSlot(slot));
    if (IsValidSlot(slot)) gData.mDevices[slot] = device;
}

int32_t cController::GetDeviceKind(int32_t slot) {
    const cInputDevice* device = GetDeviceInSlot(slot);
    return device ? device->GetKind() : DEVICE_KIND_NONE;
}

int32_t cController::GetRedirect(int32_t slot) { return IsValidSlot(slot) ? gData.mRedirects[slot] : NO_SLOT; }

// Any target out of range is stored as NO_SLOT, so the table never holds another invalid value.
void cController::SetRedirect(int32_t slot, int32_t target) {
    if (!IsValidSlot(slot)) return;
    gData.mRedirects[slot] = IsValidSlot(target) ? target : NO_SLOT;
}

void cController::SetRedirectEnabled(bool enabled) { gData.mRedirectEnabled = enabled; }
bool cController::IsRedirectEnabled() { return gData.mRedirectEnabled; }

bool cController::IsDeviceActive(int32_t slot) { return IsActiveThroughChain(slot, gData.mRedirectEnabled); }

int32_t cController::GetConnectionState(int32_t slot) {
    // Returns the first state other than 0 along the chain, where IsDeviceActive insists on 1. If
    // slot 0 reports 0 and redirects to slot 8, which reports 1, the answer is 1.
    for (int32_t hop = 0; hop <= MAX_SLOTS && IsValidSlot(slot); ++hop) {
        const cInputDevice* device = gData.mDevices[slot];
        const int32_t state = device ? device->GetConnectionState() : 0;
        if (state != 0 || !gData.mRedirectEnabled) return state;
        const int32_t target = gData.mRedirects[slot];
        // The target must be active by the full rule, so a pad behind a redirect yields 0 in
        // keyboard-and-mouse mode, although a pad in the slot first asked about reports its own
        // state.
        if (!IsValidSlot(target) || !IsDeviceActive(target)) return 0;
        slot = target;
    }
    return 0;
}

int32_t cController::CountActiveDevices() {
    // Pads count even in keyboard-and-mouse mode; only the redirect step is kept.
    const bool saved = gData.mRedirectEnabled;
    int32_t count = 0;
    for (int32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        const int32_t kind = GetDeviceKind(slot);
        // Slots are counted, not devices: two such slots that reach the same connected device
        // through redirects add 2.
        if (kind != DEVICE_KIND_UNUSED && kind != DEVICE_KIND_PAD) continue;
        // Switching the global flag off disables the pad rule in IsActiveThroughChain, while the
        // true argument still lets it follow redirects. The flag is restored before the next slot.
        gData.mRedirectEnabled = false;
        if (IsActiveThroughChain(slot, true)) ++count;
        gData.mRedirectEnabled = saved;
    }
    return count;
}

int32_t cController::FindSlotWithDeviceKind(int32_t kind, std::initializer_list<int32_t> slots) {
    for (int32_t slot : slots) {
        // NO_SLOT ends the list early, and slots after it are not looked at. Otherwise the first
        // match in list order wins.
        if (slot == NO_SLOT) break;
        if (GetDeviceKind(slot) == kind) return slot;
    }
    return NO_SLOT;
}

// ---- Actions ----

bool cController::GetDigital(int32_t action, int32_t slot) {
    if (!gData.mInputReady || !IsValidSlot(slot) || !IsDeviceActive(slot) || action < 0 || action >= gData.mActionCount)
        return false;
    if (!ActionMayFire(action)) return false;
    bool result = false;
    const tControlMapEntry* entry = gData.mMaps[slot].Find(action);
    // The slot may be active only through its redirect, so it can lack a device of its own.
    if (entry && gData.mDevices[slot]) result = EvaluateControlEntry(*gData.mDevices[slot], *entry);
    if (gData.mRedirectEnabled) {
        const int32_t target = gData.mRedirects[slot];
        if (IsValidSlot(target) && IsDeviceActive(target)) {
            const tControlMapEntry* targetEntry = gData.mMaps[target].Find(action);
            // Either slot is enough to fire the action. Each is evaluated with its own map, so the
            // same action may sit on different inputs.
            if (targetEntry && gData.mDevices[target])
                result = EvaluateControlEntry(*gData.mDevices[target], *targetEntry) || result;
        }
    }
    return result;
}

float cController::GetAnalog(int32_t action, int32_t slot, bool* fromMouse) {
    return AnalogOnSlot(action, slot, fromMouse, true);
}

void cController::GetCameraForward(int32_t slot, float axis[3]) {
    const cInputDevice* device = GetDeviceInSlot(slot);
    const float fallback[3] = {0.0f, 0.0f, 1.0f};
    // Only the slot's own device is asked: a slot that is active through a redirect but empty gets
    // the fixed axis.
    const float* source = device && IsDeviceActive(slot) ? device->GetCameraForward() : fallback;
    for (int i = 0; i < 3; ++i) axis[i] = source[i];
}

void cController::GetCameraSide(int32_t slot, float axis[3]) {
    const cInputDevice* device = GetDeviceInSlot(slot);
    const float fallback[3] = {-1.0f, 0.0f, 0.0f};
    const float* source = device && IsDeviceActive(slot) ? device->GetCameraSide() : fallback;
    for (int i = 0; i < 3; ++i) axis[i] = source[i];
}

namespace {
cController::tDebugHook gDebugHook = nullptr;
}  // namespace

int32_t cController::IsDebugHookSet() { return gDebugHook != nullptr && gDebugHook() ? DEBUG_HOOK_SLOT : 0; }

bool cController::IsInputReady() { return gData.mInputReady; }

// ---- Controller state ----

void cController::SetState(uint32_t state) {
    // The base state is stored even under overrides, so it takes effect when the last of them is
    // released.
    gData.mStackStates[0] = state;
    gData.mStackOwners[0] = 0;
    if (gData.mOverrideCount == 0) {
        ApplyState(state);
    } else {
        dbLog("[CONTROLLER] Controller state changed to %d while %d overrides active\n", static_cast<int32_t>(state),
              gData.mOverrideCount);
    }
}

void cController::PushStateOverride(uint32_t state, int32_t ownerId, const char* ownerName) {
    // An eighth override is dropped without a record, so releasing it later finds nothing unless
    // the same owner holds an earlier one.
    if (gData.mOverrideCount >= MAX_OVERRIDES) return;
    const int32_t number = ++gData.mOverrideCount;
    gData.mStackStates[number] = state;
    gData.mStackOwners[number] = ownerId;
    dbLog("[CONTROLLER] Setting override %d to state %d (id=%d:%s)\n\t", number, static_cast<int32_t>(state), ownerId,
          ownerName ? ownerName : "");
    ApplyState(state);
}

void cController::ReleaseStateOverride(int32_t ownerId, const char* ownerName) {
    int32_t number = 0;
    // Finds the owner's lowest entry, so an owner with two overrides releases the older one first.
    for (int32_t i = 1; i <= gData.mOverrideCount && number == 0; ++i)
        if (gData.mStackOwners[i] == ownerId) number = i;
    if (number == 0) return;
    const uint32_t removedState = gData.mStackStates[number];
    // Must be noted before the entries move and the count drops, since both change what is on top.
    const bool wasTop = number == gData.mOverrideCount;
    // Closes the gap so the live overrides stay contiguous. Releasing the second of three moves
    // the third to position 2, frees position 3 and leaves the state in force unchanged.
    for (int32_t i = number; i < gData.mOverrideCount; ++i) {
        gData.mStackStates[i] = gData.mStackStates[i + 1];
        gData.mStackOwners[i] = gData.mStackOwners[i + 1];
    }
    gData.mStackStates[gData.mOverrideCount] = FREED_OVERRIDE_STATE;
    gData.mStackOwners[gData.mOverrideCount] = 0;
    --gData.mOverrideCount;
    dbLog("[CONTROLLER] Releasing override %d from state %d (id=%d:%s)\n\t", number, static_cast<int32_t>(removedState),
          ownerId, ownerName ? ownerName : "");
    // Only removing the top changes the state in force. When no override is left the count is 0
    // and the base state is applied.
    if (wasTop) ApplyState(gData.mStackStates[gData.mOverrideCount]);
}

uint32_t cController::GetState() { return gData.mState; }
int32_t cController::GetOverrideCount() { return gData.mOverrideCount; }

// ---- Switches ----

void cController::SetCursorCapture(bool release, bool applyNow) {
    for (cInputDevice* device : gData.mDevices)
        if (device) device->SetCursorCapture(!release, applyNow);
}

// The rumble pause only: the devices are still read, so the menus that pause the game can be left by a key.
void cController::SetPaused(bool paused) { SetRumblePaused(paused); }

void cController::SetStopMotorsWhenPaused(bool stop) { SetRumbleStopMotorsWhenPaused(stop); }

// Takes the lock because stopping the motors touches devices that the hardware thread may be
// polling.
void cController::SuspendRumble(bool suspend) {
    cMutexLock lock(mControllerUpdateMutex);
    SetRumbleSuspended(suspend);
}

void cController::OnWindowDeactivated() {
    for (cInputDevice* device : gData.mDevices)
        if (device) device->Deactivate();
}

void cController::SetKeyboardMouseMode(bool on) { gData.mKeyboardMouseMode = on; }
bool cController::IsKeyboardMouseMode() { return gData.mKeyboardMouseMode; }
void cController::SetShowCursor(bool on) { gData.mShowCursor = on; }
bool cController::IsShowCursor() { return gData.mShowCursor; }
void cController::SetWindowActive(bool active) { gData.mWindowActive = active; }
bool cController::IsWindowActive() { return gData.mWindowActive; }

bool cController::IsMouseEnumerationOn() { return gData.mEnumerateMice; }
bool cController::IsKeyboardEnumerationOn() { return gData.mEnumerateKeyboards; }
cController::tFoundDevices& cController::GetFoundDevices() { return gData.mFound; }
int32_t cController::GetWindowWidth() { return gData.mWindowWidth; }
int32_t cController::GetWindowHeight() { return gData.mWindowHeight; }
int32_t cController::GetHardwareThreadIndex() { return gData.mThread; }

// ---- Control maps ----

void cController::LoadControlMap(int32_t slot, const char* text) {
    // Entries the text does not name keep their earlier binding. Before Init the map has no
    // entries and nothing is bound.
    if (!IsValidSlot(slot) || !text) return;
    ReadControlMap(gData.mMaps[slot], text);
}

const tControlMap* cController::GetControlMap(int32_t slot) { return IsValidSlot(slot) ? &gData.mMaps[slot] : nullptr; }

bool cController::EvaluateEntry(const cInputDevice& device, const tControlMapEntry& entry) {
    return EvaluateControlEntry(device, entry);
}

bool cController::EvaluateInput(const cInputDevice& device, int32_t code, int32_t mode) {
    return EvaluateControlInput(device, code, mode);
}

// ---- State packets ----

int32_t cController::MapRemotePacketIndex(int32_t index) {
    // -1 and NO_SLOT differ on purpose: -1 makes ReadStatePacket drop the packet, NO_SLOT only
    // passes over one state. Index 3 gives slot 11; index 8 gives 16, which is NO_SLOT.
    if (index < 0 || index >= MAX_SLOTS) return -1;
    return index <= 8 ? index + 8 : NO_SLOT;
}

uint8_t cController::GetStatePacketFlag() { return gStatePacketFlag; }

bool cController::ReadStatePacket(const uint8_t* data, int32_t length, bool remote) {
    if (!data || length < STATE_PACKET_HEADER_SIZE) {
        dbLog("cController::ReadStatePacket - a packet of %d bytes has no header, dropped\n", length);
        return false;
    }
    // Held across both passes, so the devices that gave the sizes are still the ones that read the
    // states.
    cMutexLock lock(mControllerUpdateMutex);
    struct tEntry {
        int32_t mSlot;
        int32_t mOffset;
        int32_t mSize;
    };
    tEntry entries[64];
    int32_t count = 0;
    // Every index and length is checked before a device reads, so a bad packet changes nothing.
    for (int32_t offset = STATE_PACKET_HEADER_SIZE; offset < length;) {
        // Each record needs four bytes for its index, and the table holds 64 records; a packet
        // with more is refused.
        if (length - offset < 4 || count == 64) {
            dbLog("cController::ReadStatePacket - a device record is cut short at byte %d, dropped\n", offset);
            return false;
        }
        // An index with its top bit set turns negative here and fails either form's range check.
        const int32_t index = static_cast<int32_t>(ReadLittleEndian32(data + offset));
        offset += 4;
        const int32_t slot = remote ? MapRemotePacketIndex(index) : (IsValidSlot(index) ? index : -1);
        if (slot < 0) {
            dbLog("cController::ReadStatePacket - device index %d is outside the packet's table, dropped\n", index);
            return false;
        }
        const cInputDevice* device = IsValidSlot(slot) ? gData.mDevices[slot] : nullptr;
        const int32_t available = length - offset;
        // An empty slot's state still has to be measured, or the start of the next record would be
        // unknown.
        const int32_t size = device ? device->GetStateSizeInBytes(data + offset, available)
                                    : BaseStateSizeInBytes(data + offset, available);
        // A size of 0 or less is refused as well, so the offset always moves forward.
        if (size <= 0 || size > available) {
            dbLog("cController::ReadStatePacket - the state of device index %d is longer than the packet, dropped\n",
                  index);
            return false;
        }
        // The first index lies at bytes 25 to 28 and its state at 29; a state of 40 bytes puts the
        // next index at 69.
        entries[count++] = {slot, offset, size};
        offset += size;
    }
    // Every check has passed by now, so from here on changes can be made.
    gStatePacketFlag = data[0];
    float axisA[3];
    float axisB[3];
    for (int32_t i = 0; i < 3; ++i) {
        // The first vector starts at bytes 1, 5 and 9, the second at 13, 17 and 21, which ends the
        // header at 25.
        axisA[i] = ReadLittleEndianFloat(data + 1 + 4 * i);
        axisB[i] = ReadLittleEndianFloat(data + 13 + 4 * i);
    }
    for (int32_t i = 0; i < count; ++i) {
        cInputDevice* device = IsValidSlot(entries[i].mSlot) ? gData.mDevices[entries[i].mSlot] : nullptr;
        if (!device) continue;
        cByteStreamReader reader;
        // The reader is given only this record's bytes, not the rest of the packet.
        reader.Create(data + entries[i].mOffset, entries[i].mSize, 0, BYTE_ORDER_LITTLE_ENDIAN);
        device->ReadState(reader);
        device->SetCameraAxes(axisA, axisB);
    }
    return true;
}
