// Input snapshots shared between the main thread, which feeds them from SDL2 (an event watch while SDL
// pumps, and Pump) or from the test script, and the game's hardware thread, which reads them.
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace input {

// Compares the whole byte array, so two identities match just when every byte agrees; MakeGuid's
// running serial is what keeps them apart.
bool tGuid::operator==(const tGuid& other) const { return std::memcmp(mBytes, other.mBytes, sizeof(mBytes)) == 0; }

// A handle to one keyboard, mouse or pad. It holds the caller's settings and no input values:
// reads look up the live state through mInstance, so several handles can refer to the same device,
// each with its own range, buffer size and acquired flag.
class cDevice {
public:
    tGuid mInstance;
    uint32_t mType = 0;
    eDataFormat mFormat = eDataFormat::None;
    eCooperation mCooperation = eCooperation::NonExclusiveForeground;
    bool mAcquired = false;
    // Counted in key events. Zero, the initial value, means PushKey stores nothing for this
    // handle, so a keyboard needs SetBufferSize before GetKeyEvents can return anything.
    uint32_t mBufferSize = 0;
    // The default range equals the raw 16-bit range, so until SetAxisRange is called MapAxis hands
    // raw values through unchanged.
    int32_t mAxisMinimum = -32768;
    int32_t mAxisMaximum = 32767;
};

namespace {

constexpr uint32_t RUMBLE_REFRESH_MS = 100;  // outlives a frame, lapses soon after the game stops refreshing
constexpr int32_t DRAG_WIDTH = 4;
constexpr int32_t DRAG_HEIGHT = 4;

// One pad, held in two forms side by side: mPad is the controller layout that GetPadState returns,
// while mAxes, mPov and mButtons are the raw joystick view that GetJoystickState returns. The
// record has no destructor, so copying one copies its SDL pointers; CloseDetachedPads is where the
// handles are given back.
struct tPadRecord {
    tDeviceInstance mInstance;
    bool mStandardLayout = false;
    // Stays -1 for a pad that GetPadState cannot reach; AssignIdentity decides which pads get an
    // index.
    int32_t mUserIndex = -1;
    tPadState mPad;
    int16_t mAxes[6] = {};
    // All bits set means the hat is centred. Zero would not do as a neutral value, because it
    // stands for up.
    uint32_t mPov = 0xFFFFFFFFu;
    // 0x80 while a button is held and 0 otherwise, the same convention as the mouse buttons and
    // key events.
    uint8_t mButtons[128] = {};
    // Anything but Ok makes reads of this pad fail with it until it is set back;
    // script::SetFailure is what changes it.
    eResult mFailure = eResult::Ok;
    uint16_t mLeftSpeed = 0;
    uint16_t mRightSpeed = 0;
    // Set when the pad goes away. Lookups skip the record from that moment, while its SDL handles
    // stay open until CloseDetachedPads runs.
    bool mDetached = false;
    // When this is set, mJoystick is borrowed from it and must not be closed on its own; when it
    // is null, mJoystick was opened directly and is owned here.
    SDL_GameController* mController = nullptr;
    SDL_Joystick* mJoystick = nullptr;
    SDL_JoystickID mSdlInstance = -1;
};

// All state of the module. Helpers such as FindPad, PushKey and ApplyMouseMode take no lock
// themselves and expect the caller to hold mLock for as long as it uses what they return.
struct tState {
    // Recursive because locked functions call each other: Startup, for one, calls Pump while it
    // still holds the lock, which would deadlock with a plain mutex.
    std::recursive_mutex mLock;
    // Read once by Startup. Shutdown leaves it alone, so the choice carries over to the next
    // start.
    eBackend mRequested = eBackend::Automatic;
    eBackend mActive = eBackend::None;
    bool mStarted = false;
    bool mSdlStarted = false;
    // Asks the next Pump to look for new pads, which keeps the opening of devices out of the event
    // watch.
    bool mScanPending = false;
    // The thread that called Startup. Mouse mode changes and the work in Pump are confined to it.
    std::thread::id mMainThread;
    // Shutdown does not reset this, so an identity kept from before a restart does not match a
    // device made after it.
    uint32_t mNextSerial = 1;

    bool mKeyboardAttached = false;
    tGuid mKeyboard;
    eResult mKeyboardFailure = eResult::Ok;
    // The buffered key changes: a fixed ring, so that the hardware thread's reads never free memory
    // another thread made (the game's heaps watch who frees what); a device buffers at most this many.
    struct tKeyRing {
        // The upper limit whatever SetBufferSize was given; PushKey checks both this and the
        // handle's own size.
        static constexpr size_t CAPACITY = 256;
        tKeyEvent mEvents[CAPACITY] = {};
        size_t mFirst = 0;
        size_t mCount = 0;
        size_t size() const { return mCount; }
        bool empty() const { return mCount == 0; }
        void clear() { mFirst = mCount = 0; }
        void push_back(const tKeyEvent& event) {
            // Dropping the event here is silent. PushKey tests for a full ring beforehand so that
            // it can raise mKeyOverflow.
            if (mCount == CAPACITY) return;
            // The write position wraps round: with mFirst at 250 and 10 events stored, the next
            // goes to slot 260 % 256 = 4.
            mEvents[(mFirst + mCount++) % CAPACITY] = event;
        }
        // Has no check for an empty ring, where it would return an old slot, so callers test
        // empty() first.
        const tKeyEvent& front() const { return mEvents[mFirst]; }
        void pop_front() {
            if (mCount == 0) return;
            mFirst = (mFirst + 1) % CAPACITY;
            --mCount;
        }
    };
    tKeyRing mKeys;
    // Stays set from the first lost key until GetKeyEvents reports or flushes it.
    bool mKeyOverflow = false;

    bool mMouseAttached = false;
    tGuid mMouse;
    eResult mMouseFailure = eResult::Ok;
    // Movement and wheel travel added up since the last GetMouseState, which sets them back to
    // zero. Unlike these, the buttons below hold current levels and survive a read.
    int32_t mMouseX = 0, mMouseY = 0, mMouseZ = 0;
    uint8_t mMouseButtons[4] = {};
    // The capture mode last put into effect. It can lag behind what the handles ask for, and
    // ApplyMouseMode compares the two to find out whether SDL must be told.
    bool mCaptureApplied = false;

    // Adding or erasing a record can move the others, so a pointer from FindPad must not be kept
    // across either.
    std::vector<tPadRecord> mPads;  // in order of attachment
    // Owns the handles. CreateDevice adds to it, ReleaseDevice removes one, and Shutdown deletes
    // whatever is left.
    std::vector<cDevice*> mDevices;

    // Values fed by script::SetCursor; with the SDL backend GetCursorPosition asks SDL instead.
    int32_t mCursorX = 0, mCursorY = 0, mClientWidth = 0, mClientHeight = 0;
    bool mCursorShown = true;
    uint32_t mPadReads = 0;

    // A pad of SDL's own for process tests: attached when GM_VIRTUAL_PAD names a file, whose lines
    // ("axis <n> <value>", "button <n> <0|1>", SDL's controller numbering) set its state when it changes.
    SDL_Joystick* mVirtualPad = nullptr;
    std::string mVirtualPadFile;
    // The text last applied, kept so that an unchanged file causes no further calls to SDL.
    std::string mVirtualPadText;
};

// A function-local static is built on first use, and C++ guarantees that two threads arriving
// together build it once.
tState& State() {
    static tState state;
    return state;
}

// Builds an identity from a fixed tag, a serial in low-byte-first order and the device type.
// Serial 258 is 0x0102, so bytes 4 to 7 become 2, 1, 0, 0. The caller must hold the lock, since
// the serial is incremented here.
tGuid MakeGuid(uint32_t type) {
    tState& state = State();
    tGuid guid;
    const char tag[4] = {'G', 'M', '2', 'I'};
    std::memcpy(guid.mBytes, tag, 4);
    const uint32_t serial = state.mNextSerial++;
    for (int i = 0; i < 4; ++i) guid.mBytes[4 + i] = static_cast<uint8_t>(serial >> (8 * i));
    guid.mBytes[8] = static_cast<uint8_t>(type);
    return guid;
}

// Finds an attached pad by identity, or returns null, which callers treat as a pad that has gone.
tPadRecord* FindPad(const tGuid& guid) {
    for (tPadRecord& pad : State().mPads)
        if (!pad.mDetached && pad.mInstance.mInstance == guid) return &pad;
    return nullptr;
}

tPadRecord* FindPadBySdl(SDL_JoystickID id) {
    for (tPadRecord& pad : State().mPads)
        if (!pad.mDetached && pad.mSdlInstance == id) return &pad;
    return nullptr;
}

// Looks the pointer up without following it, so null and handles no longer in the list can be
// turned away before anything reads them.
bool IsKnownDevice(const cDevice* device) {
    const auto& devices = State().mDevices;
    return device && std::find(devices.begin(), devices.end(), device) != devices.end();
}

// The identity the game sees: the two recognised models as they are, any other standard-layout pad as
// the first model, everything else as it reports itself.
void AssignIdentity(tPadRecord& pad) {
    tDeviceInstance& instance = pad.mInstance;
    const uint16_t vendor = instance.mHardwareVendorId;
    const uint16_t product = instance.mHardwareProductId;
    const bool first = vendor == FIRST_PAD_VENDOR && product == FIRST_PAD_PRODUCT;
    const bool second = vendor == SECOND_PAD_VENDOR && product == SECOND_PAD_PRODUCT;
    // The hardware ids are left as they were, so the real model can still be told from the one
    // presented in mVendorId and mProductId.
    if (!first && !second && pad.mStandardLayout) {
        instance.mVendorId = FIRST_PAD_VENDOR;
        instance.mProductId = FIRST_PAD_PRODUCT;
    } else {
        instance.mVendorId = vendor;
        instance.mProductId = product;
    }
    // The type depends on the layout alone: a recognised model without the standard layout is
    // still presented as a joystick.
    instance.mType = pad.mStandardLayout ? DEVICE_TYPE_GAMEPAD : DEVICE_TYPE_JOYSTICK;
    // Starts from no index, which is how the pad remains if it does not qualify below or if all
    // MAX_PAD_USERS indices are taken.
    pad.mUserIndex = -1;
    if (instance.mVendorId != FIRST_PAD_VENDOR || instance.mProductId != FIRST_PAD_PRODUCT || !pad.mStandardLayout)
        return;
    // User indices go to such pads as the platform hands them out: the lowest free one.
    for (int32_t index = 0; index < static_cast<int32_t>(MAX_PAD_USERS); ++index) {
        // With indices 0 and 2 in use, index 0 is found taken and the pad gets 1. A detached pad
        // no longer counts, so its index goes to the next pad attached.
        bool taken = false;
        for (const tPadRecord& other : State().mPads)
            if (&other != &pad && !other.mDetached && other.mUserIndex == index) taken = true;
        if (!taken) {
            pad.mUserIndex = index;
            return;
        }
    }
}

// The single way into the key ring, for SDL and scripted keys alike. A key is kept if the keyboard
// is attached, an acquired handle has a buffer size above zero, and there is room.
void PushKey(uint32_t scanCode, bool down) {
    tState& state = State();
    if (!state.mKeyboardAttached) return;
    uint32_t capacity = 0;
    // The ring is shared by all keyboard handles. If several are acquired, the one created last
    // sets the limit, as the loop keeps overwriting the value.
    for (const cDevice* device : state.mDevices)
        if (device->mInstance == state.mKeyboard && device->mAcquired) capacity = device->mBufferSize;
    if (capacity == 0) return;  // no acquired keyboard: nothing is buffered
    if (state.mKeys.size() >= capacity || state.mKeys.size() >= tState::tKeyRing::CAPACITY) {
        state.mKeyOverflow = true;  // the newest events are the ones lost
        return;
    }
    // 0x80 marks a press and 0 a release.
    state.mKeys.push_back({scanCode, down ? 0x80u : 0u});
}

// Negating -32768 gives 32768, which does not fit in 16 bits, so it is clamped to 32767; without
// that the extreme position would flip back to -32768.
int16_t NegateAxis(int32_t value) { return static_cast<int16_t>(std::clamp(-value, -32768, 32767)); }

// Scales 0..32767 to 0..255, rounding down: 32767 gives 255, 16384 gives 127, and negative values
// count as 0.
uint8_t TriggerByte(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 32767) * 255 / 32767); }

// ---- SDL2 ----

void SetPadButton(tPadRecord& pad, uint16_t bit, bool down) {
    // A bit of 0, which PadBitForSdlButton returns for a button without a counterpart, changes
    // nothing in either branch, so callers need not test for it.
    if (down)
        pad.mPad.mButtons |= bit;
    else
        pad.mPad.mButtons &= static_cast<uint16_t>(~bit);
}

// Buttons missing from the pad state's layout give 0, which SetPadButton then ignores.
uint16_t PadBitForSdlButton(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PAD_A;
        case SDL_CONTROLLER_BUTTON_B: return PAD_B;
        case SDL_CONTROLLER_BUTTON_X: return PAD_X;
        case SDL_CONTROLLER_BUTTON_Y: return PAD_Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PAD_BACK;
        case SDL_CONTROLLER_BUTTON_START: return PAD_START;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PAD_LEFT_THUMB;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PAD_RIGHT_THUMB;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PAD_LEFT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PAD_RIGHT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PAD_DPAD_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PAD_DPAD_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PAD_DPAD_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PAD_DPAD_RIGHT;
        default: return 0;
    }
}

// Used both for the first reading in OpenSdlPad and for later events, so the two agree on signs
// and scaling. An axis outside the six handled here leaves the pad as it was.
void SetPadAxis(tPadRecord& pad, uint8_t axis, int32_t value) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: pad.mPad.mThumbLX = static_cast<int16_t>(value); break;
        case SDL_CONTROLLER_AXIS_LEFTY: pad.mPad.mThumbLY = NegateAxis(value); break;  // the pad state counts up
        case SDL_CONTROLLER_AXIS_RIGHTX: pad.mPad.mThumbRX = static_cast<int16_t>(value); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: pad.mPad.mThumbRY = NegateAxis(value); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: pad.mPad.mLeftTrigger = TriggerByte(value); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: pad.mPad.mRightTrigger = TriggerByte(value); break;
        default: return;
    }
}

// Directions are hundredths of a degree, clockwise from up, so right is 9000 and down and left
// together 22500. The centre, and any combination not listed, gives the neutral value.
uint32_t PovForHat(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return 0xFFFFFFFFu;
    }
}

// Runs while SDL pumps its events on the main thread; it only copies what the events say.
int SDLCALL EventWatch(void*, SDL_Event* event) {
    tState& state = State();
    // The hardware thread may be reading the same snapshots, so the whole event is applied under
    // the lock.
    std::lock_guard<std::recursive_mutex> lock(state.mLock);
    switch (event->type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event->key.repeat) break;  // the platform's key buffer holds changes only
            const uint32_t scanCode = PlatformScanCode(event->key.keysym.scancode);
            // A scan code of 0 means the key has no counterpart in the platform's numbering, and
            // it is dropped.
            if (scanCode) PushKey(scanCode, event->type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION:
            // Added rather than assigned, since many motion events can arrive between two reads:
            // moves of 3 and -1 read back as 2.
            state.mMouseX += event->motion.xrel;
            state.mMouseY += event->motion.yrel;
            break;
        case SDL_MOUSEWHEEL: {
            int32_t notches = event->wheel.y;
            // SDL reports reversed values when the system flips the scroll direction; negating
            // them gives the wheel the same sign on every setup.
            if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // One notch counts as 120, so three notches away from the user add 360.
            state.mMouseZ += notches * 120;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Stays -1 for buttons beyond the four that mMouseButtons has room for, and these are
            // ignored.
            int32_t index = -1;
            switch (event->button.button) {
                case SDL_BUTTON_LEFT: index = 0; break;
                case SDL_BUTTON_RIGHT: index = 1; break;
                case SDL_BUTTON_MIDDLE: index = 2; break;
                case SDL_BUTTON_X1: index = 3; break;
                default: break;
            }
            if (index >= 0) state.mMouseButtons[index] = event->type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (tPadRecord* pad = FindPadBySdl(event->caxis.which)) {
                SetPadAxis(*pad, event->caxis.axis, event->caxis.value);
                // Counts up with each change, so a reader can tell a new state from one it has
                // already seen by comparing packet numbers.
                ++pad->mPad.mPacketNumber;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (tPadRecord* pad = FindPadBySdl(event->cbutton.which)) {
                SetPadButton(*pad, PadBitForSdlButton(event->cbutton.button), event->type == SDL_CONTROLLERBUTTONDOWN);
                ++pad->mPad.mPacketNumber;
            }
            break;
        case SDL_JOYAXISMOTION:
            // SDL sends joystick events for pads opened as controllers too, so the raw view is
            // kept current for both kinds. The index check keeps a pad with more than six axes
            // from writing past mAxes.
            if (tPadRecord* pad = FindPadBySdl(event->jaxis.which))
                if (event->jaxis.axis < 6) pad->mAxes[event->jaxis.axis] = event->jaxis.value;
            break;
        case SDL_JOYHATMOTION:
            // Just the first hat is followed, as the record has a single mPov.
            if (tPadRecord* pad = FindPadBySdl(event->jhat.which))
                if (event->jhat.hat == 0) pad->mPov = PovForHat(event->jhat.value);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (tPadRecord* pad = FindPadBySdl(event->jbutton.which))
                if (event->jbutton.button < 128)
                    pad->mButtons[event->jbutton.button] = event->type == SDL_JOYBUTTONDOWN ? 0x80 : 0;
            break;
        // For this event SDL gives a device index and not an instance id, so nothing is looked up
        // here; Pump goes through the whole list instead.
        case SDL_JOYDEVICEADDED: state.mScanPending = true; break;
        case SDL_JOYDEVICEREMOVED:
            // Marking is enough for reads to report the loss at once. Closing the handle waits for
            // Pump, outside SDL's own event handling.
            if (tPadRecord* pad = FindPadBySdl(event->jdevice.which)) pad->mDetached = true;
            break;
        default: break;
    }
    // SDL ignores the result of an event watch, so this does not filter the event.
    return 1;
}

// Opens the pad at a position in SDL's current list and adds it to mPads. Such positions shift as
// devices come and go, so the record keeps the instance id, which is what events carry.
void OpenSdlPad(int32_t index) {
    tState& state = State();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // A pad that is already open is skipped, which is what lets Pump scan the full list each time
    // a single pad is added.
    if (id < 0 || FindPadBySdl(id)) return;
    tPadRecord pad;
    if (SDL_IsGameController(index)) {
        pad.mController = SDL_GameControllerOpen(index);
        if (pad.mController) pad.mJoystick = SDL_GameControllerGetJoystick(pad.mController);
        pad.mStandardLayout = pad.mController != nullptr;
    }
    // Covers both a plain joystick and a controller that SDL failed to open as one; the latter is
    // then treated as having no standard layout.
    if (!pad.mJoystick) pad.mJoystick = SDL_JoystickOpen(index);
    if (!pad.mJoystick) {
        std::fprintf(stderr, "input: SDL could not open pad %d (%s)\n", index, SDL_GetError());
        return;
    }
    pad.mSdlInstance = id;
    // The type byte here merely goes into the identity. The type that the game sees is
    // mInstance.mType, set by AssignIdentity.
    pad.mInstance.mInstance = MakeGuid(DEVICE_TYPE_GAMEPAD);
    pad.mInstance.mHardwareVendorId = SDL_JoystickGetVendor(pad.mJoystick);
    pad.mInstance.mHardwareProductId = SDL_JoystickGetProduct(pad.mJoystick);
    const char* name = SDL_JoystickName(pad.mJoystick);
    std::snprintf(pad.mInstance.mName, sizeof(pad.mInstance.mName), "%s", name ? name : "Pad");
    // The state so far; events keep it up to date from here on.
    if (pad.mController) {
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
            SetPadAxis(pad, static_cast<uint8_t>(axis),
                       SDL_GameControllerGetAxis(pad.mController, static_cast<SDL_GameControllerAxis>(axis)));
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
            SetPadButton(pad, PadBitForSdlButton(static_cast<uint8_t>(button)),
                         SDL_GameControllerGetButton(pad.mController, static_cast<SDL_GameControllerButton>(button)));
    }
    // SDL returns a negative number on error, in which case the loop does not run and the axes
    // keep their zeros. The upper limit protects the fixed array, as it does for the buttons
    // below.
    const int axes = std::min(SDL_JoystickNumAxes(pad.mJoystick), 6);
    for (int axis = 0; axis < axes; ++axis) pad.mAxes[axis] = SDL_JoystickGetAxis(pad.mJoystick, axis);
    if (SDL_JoystickNumHats(pad.mJoystick) > 0) pad.mPov = PovForHat(SDL_JoystickGetHat(pad.mJoystick, 0));
    const int buttons = std::min(SDL_JoystickNumButtons(pad.mJoystick), 128);
    for (int button = 0; button < buttons; ++button)
        pad.mButtons[button] = SDL_JoystickGetButton(pad.mJoystick, button) ? 0x80 : 0;
    // The record is copied into the vector first, because AssignIdentity has to fill in the stored
    // copy and recognises it by address when it looks for a free index.
    state.mPads.push_back(pad);
    AssignIdentity(state.mPads.back());
}

// Closes the SDL handles of detached pads and drops their records. Scripted pads have no handles
// and are simply erased.
void CloseDetachedPads() {
    auto& pads = State().mPads;
    for (auto it = pads.begin(); it != pads.end();) {
        if (!it->mDetached) {
            ++it;
            continue;
        }
        // Closing the controller also gives back the joystick it opened, so just one of the two
        // calls is made.
        if (it->mController)
            SDL_GameControllerClose(it->mController);
        else if (it->mJoystick)
            SDL_JoystickClose(it->mJoystick);
        // erase returns the record after the removed one, so the iterator is not advanced in this
        // branch.
        it = pads.erase(it);
    }
}

// Capture is wanted as soon as one acquired mouse handle has a level other than
// NonExclusiveForeground, so releasing one handle does not end it while another still asks.
bool MouseWantsCapture() {
    tState& state = State();
    for (const cDevice* device : state.mDevices)
        if (device->mInstance == state.mMouse && device->mAcquired &&
            device->mCooperation != eCooperation::NonExclusiveForeground)
            return true;
    return false;
}

// SDL's mouse mode and cursor follow what the game asked for; only the main thread changes them.
void ApplyMouseMode() {
    tState& state = State();
    const bool capture = state.mMouseAttached && MouseWantsCapture();
    // Without SDL there is no mode to switch, and recording the wish is all that happens.
    if (state.mActive != eBackend::Sdl) {
        state.mCaptureApplied = capture;
        return;
    }
    // Leaving mCaptureApplied untouched here matters: the difference remains, and the next Pump on
    // the main thread carries the change out.
    if (std::this_thread::get_id() != state.mMainThread) return;
    // SDL is called on a change alone, so Pump can run this every time without resetting the mode.
    if (capture != state.mCaptureApplied) {
        SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
        state.mCaptureApplied = capture;
    }
}

// Tells why a device cannot be read, or Ok. A detached device gives InputLost whatever failure was
// set on it, and so does a handle whose identity has since been replaced.
eResult DeviceFailure(const cDevice* device) {
    tState& state = State();
    if (device->mInstance == state.mKeyboard)
        return state.mKeyboardAttached ? state.mKeyboardFailure : eResult::InputLost;
    if (device->mInstance == state.mMouse) return state.mMouseAttached ? state.mMouseFailure : eResult::InputLost;
    const tPadRecord* pad = FindPad(device->mInstance);
    return pad ? pad->mFailure : eResult::InputLost;
}

// Maps -32768..32767 onto the handle's range, rounding to the nearest step. For -1000..1000 the
// span is 2000; raw 0 gives an offset of 65536000, then (65536000 + 32767) / 65535 = 1000, and so
// a result of 0. The raw ends land exactly on -1000 and 1000.
int32_t MapAxis(int16_t raw, const cDevice* device) {
    // Needs 64 bits: a range from the lowest to the highest int32_t has a span that does not fit
    // in 32, and it is then multiplied by up to 65535.
    const int64_t span = static_cast<int64_t>(device->mAxisMaximum) - device->mAxisMinimum;
    const int64_t offset = (static_cast<int64_t>(raw) + 32768) * span;
    return static_cast<int32_t>(device->mAxisMinimum + (offset + 32767) / 65535);
}

}  // namespace

// ---- Pads by user index ----

uint32_t GetPadState(uint32_t userIndex, tPadState* state) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    // Counted before the lookup, so calls that find no pad are included in what
    // script::GetPadReadCount returns.
    ++s.mPadReads;
    for (const tPadRecord& pad : s.mPads) {
        // Negative indices are excluded before the cast, as -1 would otherwise turn into
        // 0xFFFFFFFF and match a caller passing that value.
        if (pad.mDetached || pad.mUserIndex < 0 || static_cast<uint32_t>(pad.mUserIndex) != userIndex) continue;
        // This interface has no finer results here, so any failure set on the pad looks like a
        // missing one.
        if (pad.mFailure != eResult::Ok) return ERROR_DEVICE_NOT_CONNECTED;
        // A null state is allowed and turns the call into a test for presence.
        if (state) *state = pad.mPad;
        return ERROR_SUCCESS;
    }
    return ERROR_DEVICE_NOT_CONNECTED;
}

uint32_t SetPadVibration(uint32_t userIndex, uint16_t leftSpeed, uint16_t rightSpeed) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    for (tPadRecord& pad : s.mPads) {
        if (pad.mDetached || pad.mUserIndex < 0 || static_cast<uint32_t>(pad.mUserIndex) != userIndex) continue;
        // Taken before the speeds are overwritten, since it tells whether there is a running
        // rumble to stop.
        const bool wasRunning = pad.mLeftSpeed || pad.mRightSpeed;
        pad.mLeftSpeed = leftSpeed;
        pad.mRightSpeed = rightSpeed;
        if (pad.mController && std::this_thread::get_id() == s.mMainThread) {
            // Each call with a speed above zero starts another RUMBLE_REFRESH_MS, so a lasting
            // rumble must be repeated. A call with both speeds at zero reaches SDL just the first
            // time after a running one.
            if (leftSpeed || rightSpeed)
                SDL_GameControllerRumble(pad.mController, leftSpeed, rightSpeed, RUMBLE_REFRESH_MS);
            else if (wasRunning)
                SDL_GameControllerRumble(pad.mController, 0, 0, 0);
        }
        return ERROR_SUCCESS;
    }
    return ERROR_DEVICE_NOT_CONNECTED;
}

// ---- Enumeration and devices ----

int32_t EnumerateDevices(eDeviceClass deviceClass, tDeviceInstance* devices, int32_t capacity) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    if (!devices || capacity <= 0) return 0;
    int32_t count = 0;
    // Entries beyond the capacity are dropped without an error, and the result is the number
    // written, not the number attached.
    auto add = [&](const tDeviceInstance& instance) {
        if (count < capacity) devices[count++] = instance;
    };
    if (deviceClass == eDeviceClass::Keyboard && s.mKeyboardAttached) {
        tDeviceInstance instance;
        instance.mInstance = s.mKeyboard;
        instance.mType = DEVICE_TYPE_KEYBOARD;
        std::snprintf(instance.mName, sizeof(instance.mName), "Keyboard");
        add(instance);
    } else if (deviceClass == eDeviceClass::Pointer && s.mMouseAttached) {
        tDeviceInstance instance;
        instance.mInstance = s.mMouse;
        instance.mType = DEVICE_TYPE_MOUSE;
        std::snprintf(instance.mName, sizeof(instance.mName), "Mouse");
        add(instance);
    } else if (deviceClass == eDeviceClass::GameController) {
        for (const tPadRecord& pad : s.mPads)
            if (!pad.mDetached) add(pad.mInstance);
    }
    return count;
}

// Makes a handle for an attached device, or returns null if the identity matches none. The handle
// starts unacquired and without a key buffer, and belongs to this module: it must go back through
// ReleaseDevice and not be deleted by the caller.
cDevice* CreateDevice(const tGuid& instance) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    uint32_t type = 0;
    if (s.mKeyboardAttached && instance == s.mKeyboard)
        type = DEVICE_TYPE_KEYBOARD;
    else if (s.mMouseAttached && instance == s.mMouse)
        type = DEVICE_TYPE_MOUSE;
    else if (const tPadRecord* pad = FindPad(instance))
        type = pad->mInstance.mType;
    if (!type) return nullptr;
    cDevice* device = new cDevice;
    device->mInstance = instance;
    device->mType = type;
    s.mDevices.push_back(device);
    return device;
}

void ReleaseDevice(cDevice* device) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    // Null or a handle that is no longer listed is ignored.
    if (!IsKnownDevice(device)) return;
    s.mDevices.erase(std::find(s.mDevices.begin(), s.mDevices.end(), device));
    delete device;
    // Runs after the handle has left the list, so that a mouse it had captured is let go unless
    // another handle still wants it.
    ApplyMouseMode();
}

eResult SetDataFormat(cDevice* device, eDataFormat format) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (!IsKnownDevice(device)) return eResult::Failed;
    device->mFormat = format;
    return eResult::Ok;
}

eResult SetBufferSize(cDevice* device, uint32_t events) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (!IsKnownDevice(device)) return eResult::Failed;
    // Sizes above the ring's 256 slots are accepted, but PushKey stops at 256 all the same.
    device->mBufferSize = events;
    return eResult::Ok;
}

eResult SetAxisRange(cDevice* device, int32_t minimum, int32_t maximum) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // An empty or reversed range is refused and the old one kept, so the span in MapAxis stays
    // positive.
    if (!IsKnownDevice(device) || minimum >= maximum) return eResult::Failed;
    device->mAxisMinimum = minimum;
    device->mAxisMaximum = maximum;
    return eResult::Ok;
}

eResult SetCooperativeLevel(cDevice* device, eCooperation cooperation) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (!IsKnownDevice(device)) return eResult::Failed;
    device->mCooperation = cooperation;
    // The level may be changed while the mouse is acquired, so capture is worked out again at
    // once.
    ApplyMouseMode();
    return eResult::Ok;
}

// Marks the handle as in use, which reads require. Acquiring twice is harmless, as it sets the
// same flag again.
eResult Acquire(cDevice* device) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (!IsKnownDevice(device)) return eResult::Failed;
    const eResult failure = DeviceFailure(device);
    if (failure == eResult::AccessDenied || failure == eResult::Failed) return failure;
    // InputLost alone does not prevent acquiring while the identity is still known: a keyboard
    // that was detached but not replaced can be acquired, and its reads go on reporting the loss.
    // An identity that matches nothing any more fails.
    if (failure == eResult::InputLost && !FindPad(device->mInstance) && device->mInstance != State().mKeyboard &&
        device->mInstance != State().mMouse)
        return eResult::Failed;  // the device is gone
    device->mAcquired = true;
    ApplyMouseMode();
    return eResult::Ok;
}

eResult Unacquire(cDevice* device) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (!IsKnownDevice(device)) return eResult::Failed;
    device->mAcquired = false;
    // Drops changes not yet read, so that keys pressed before this call do not turn up after the
    // next Acquire.
    if (device->mInstance == State().mKeyboard) State().mKeys.clear();
    ApplyMouseMode();
    return eResult::Ok;
}

eResult Poll(cDevice* device) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (!IsKnownDevice(device)) return eResult::Failed;
    const eResult failure = DeviceFailure(device);
    // A failure is reported ahead of NotAcquired, here and in the reads below, so a lost device is
    // recognised as lost even when the handle is not acquired.
    if (failure != eResult::Ok) return failure;
    if (!device->mAcquired) return eResult::NotAcquired;
    return eResult::NoData;  // the snapshots are always current
}

// Moves up to *count key changes into events, oldest first, and writes back how many it moved.
// With 10 stored and room for 4, it returns 4 and leaves 6 for the next call.
eResult GetKeyEvents(cDevice* device, tKeyEvent* events, uint32_t* count) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    const uint32_t wanted = count ? *count : 0;
    // Zeroed before any check, so a caller that ignores the result finds no events after a
    // failure.
    if (count) *count = 0;
    if (!IsKnownDevice(device) || device->mInstance != s.mKeyboard) return eResult::Failed;
    const eResult failure = DeviceFailure(device);
    if (failure != eResult::Ok) return failure;
    if (!device->mAcquired) return eResult::NotAcquired;
    // A null array means flush: all stored changes and the overflow mark are discarded.
    if (!events) {
        s.mKeys.clear();
        s.mKeyOverflow = false;
        return eResult::Ok;
    }
    uint32_t taken = 0;
    while (taken < wanted && !s.mKeys.empty()) {
        events[taken++] = s.mKeys.front();
        s.mKeys.pop_front();
    }
    if (count) *count = taken;
    // The loss is reported once, on the call that clears the mark. The events returned with
    // BufferOverflow are still valid; it is later ones that were lost.
    const bool overflow = s.mKeyOverflow;
    s.mKeyOverflow = false;
    return overflow ? eResult::BufferOverflow : eResult::Ok;
}

eResult GetMouseState(cDevice* device, tMouseState* state) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    if (!IsKnownDevice(device) || device->mInstance != s.mMouse || !state) return eResult::Failed;
    const eResult failure = DeviceFailure(device);
    if (failure != eResult::Ok) return failure;
    if (!device->mAcquired) return eResult::NotAcquired;
    state->mX = s.mMouseX;
    state->mY = s.mMouseY;
    state->mZ = s.mMouseZ;
    std::memcpy(state->mButtons, s.mMouseButtons, sizeof(state->mButtons));
    s.mMouseX = s.mMouseY = s.mMouseZ = 0;  // relative: each read takes the movement since the last one
    return eResult::Ok;
}

eResult GetJoystickState(cDevice* device, tJoystickState* state) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (!IsKnownDevice(device) || !state) return eResult::Failed;
    // A handle that is not a pad, such as the keyboard's, finds nothing here and also gets
    // InputLost.
    const tPadRecord* pad = FindPad(device->mInstance);
    if (!pad) return eResult::InputLost;
    if (pad->mFailure != eResult::Ok) return pad->mFailure;
    if (!device->mAcquired) return eResult::NotAcquired;
    *state = tJoystickState{};
    // The order ties raw axis numbers to fields: axis 0 goes to mX, axis 3 to mRx.
    int32_t* axes[6] = {&state->mX, &state->mY, &state->mZ, &state->mRx, &state->mRy, &state->mRz};
    // The range belongs to the handle, so two handles on one pad can read the same position as
    // different numbers.
    for (int i = 0; i < 6; ++i) *axes[i] = MapAxis(pad->mAxes[i], device);
    state->mPov[0] = pad->mPov;
    std::memcpy(state->mButtons, pad->mButtons, sizeof(state->mButtons));
    return eResult::Ok;
}

// ---- Cursor ----

bool GetCursorPosition(int32_t* x, int32_t* y, int32_t* clientWidth, int32_t* clientHeight) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    int32_t cx = s.mCursorX, cy = s.mCursorY, width = s.mClientWidth, height = s.mClientHeight;
    if (s.mActive == eBackend::Sdl) {
        SDL_Window* window = SDL_GetMouseFocus();
        // With the pointer outside the program's windows there is no position to give, and the
        // outputs are left untouched.
        if (!window) return false;
        SDL_GetMouseState(&cx, &cy);
        SDL_GetWindowSize(window, &width, &height);
    } else if (s.mActive != eBackend::Scripted) {
        return false;
    }
    // Each output may be null and is then skipped.
    if (x) *x = cx;
    if (y) *y = cy;
    if (clientWidth) *clientWidth = width;
    if (clientHeight) *clientHeight = height;
    return true;
}

void ShowSystemCursor(bool show) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    if (s.mCursorShown == show) return;
    // Remembered in any backend; Shutdown uses it to bring back a cursor that was hidden.
    s.mCursorShown = show;
    if (s.mActive == eBackend::Sdl && std::this_thread::get_id() == s.mMainThread)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void GetDragThreshold(int32_t* width, int32_t* height) {
    if (width) *width = DRAG_WIDTH;
    if (height) *height = DRAG_HEIGHT;
}

// ---- Backend ----

void SelectBackend(eBackend backend) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // Has no effect on a running backend: Startup reads it, and does so again only after a
    // Shutdown.
    State().mRequested = backend;
}

eBackend GetActiveBackend() {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    return State().mActive;
}

void AttachVirtualPad(tState& s) {
    const char* file = std::getenv("GM_VIRTUAL_PAD");
    // Needs the controller subsystem, so it does nothing if Startup could not initialise it.
    if (file == nullptr || file[0] == '\0' || !s.mSdlStarted) return;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // With the first model's ids and the controller type, the pad is meant to pass through the
    // same identity rules as a real one, including the user index.
    desc.vendor_id = FIRST_PAD_VENDOR;
    desc.product_id = FIRST_PAD_PRODUCT;
    desc.name = "Virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    // This handle is for setting the pad's state. The scan in Pump opens the same device again as
    // an ordinary pad, and SDL counts the two openings, so each is closed separately.
    s.mVirtualPad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (s.mVirtualPad == nullptr) {
        std::fprintf(stderr, "input: the virtual pad could not be attached (%s)\n", SDL_GetError());
        return;
    }
    s.mVirtualPadFile = file;
    std::fprintf(stderr, "input: virtual pad attached, driven by %s\n", file);
}

// The virtual pad's state file, applied when its text changed; a line that is not understood is skipped.
void ReadVirtualPad(tState& s) {
    if (s.mVirtualPad == nullptr) return;
    // Read again on each Pump. A file that cannot be opened gives an empty text, which changes no
    // axis or button.
    std::ifstream in(s.mVirtualPadFile);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str() == s.mVirtualPadText) return;
    // Stored before the lines are applied. State adds up from one version to the next: taking a
    // line out of the file does not release its button, which needs a line with 0.
    s.mVirtualPadText = text.str();
    std::istringstream lines(s.mVirtualPadText);
    for (std::string line; std::getline(lines, line);) {
        char kind[16] = {};
        int number = -1;
        long value = 0;
        // The width of 15 leaves room for the terminator in kind, and all three fields must be
        // there. "button 0 1" presses SDL's button 0, while "button 0" is skipped.
        if (std::sscanf(line.c_str(), "%15s %d %ld", kind, &number, &value) != 3) continue;
        // Values are limited to 16 bits before the cast, so 40000 becomes 32767 rather than
        // wrapping to a negative number.
        if (std::strcmp(kind, "axis") == 0 && number >= 0 && number < SDL_CONTROLLER_AXIS_MAX)
            SDL_JoystickSetVirtualAxis(s.mVirtualPad, number, static_cast<Sint16>(std::clamp(value, -32768L, 32767L)));
        if (std::strcmp(kind, "button") == 0 && number >= 0 && number < SDL_CONTROLLER_BUTTON_MAX)
            SDL_JoystickSetVirtualButton(s.mVirtualPad, number, value != 0 ? 1 : 0);
    }
}

void Startup() {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    // A second call changes nothing, not even the backend, until Shutdown has run.
    if (s.mStarted) return;
    s.mStarted = true;
    // The calling thread becomes the main thread for this module, so this has to be the one that
    // also calls Pump.
    s.mMainThread = std::this_thread::get_id();
    eBackend backend = s.mRequested;
    // Automatic picks SDL just when its video part is already running, so SDL's video must be
    // initialised before this call.
    if (backend == eBackend::Automatic) backend = SDL_WasInit(SDL_INIT_VIDEO) ? eBackend::Sdl : eBackend::None;
    s.mActive = backend;
    // The scripted backend ends here with no devices; tests add them through the attach functions.
    if (backend != eBackend::Sdl) return;
    // The keyboard and the mouse of the window SDL drives; pads as SDL finds them.
    s.mKeyboardAttached = true;
    s.mKeyboard = MakeGuid(DEVICE_TYPE_KEYBOARD);
    s.mMouseAttached = true;
    s.mMouse = MakeGuid(DEVICE_TYPE_MOUSE);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        s.mSdlStarted = true;
    } else {
        // Not fatal: the keyboard and the mouse work without pads, and Pump skips the pad work
        // while mSdlStarted is false.
        std::fprintf(stderr, "input: SDL pads are unavailable (%s)\n", SDL_GetError());
    }
    SDL_AddEventWatch(EventWatch, nullptr);
    AttachVirtualPad(s);
    // Requests a scan outright instead of relying on events, so pads plugged in beforehand are
    // found by the Pump below and can be enumerated as soon as this returns.
    s.mScanPending = s.mSdlStarted;
    Pump();
}

void Shutdown() {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    if (s.mActive == eBackend::Sdl) {
        // Comes first, so that events caused by the closing calls below no longer reach the state
        // being taken apart.
        SDL_DelEventWatch(EventWatch, nullptr);
        if (s.mCaptureApplied) SDL_SetRelativeMouseMode(SDL_FALSE);
        if (!s.mCursorShown) SDL_ShowCursor(SDL_ENABLE);
        // Marking every pad lets CloseDetachedPads do the closing. It has to happen before the
        // subsystem is shut down, while the handles are still valid.
        for (tPadRecord& pad : s.mPads) pad.mDetached = true;
        CloseDetachedPads();
        if (s.mVirtualPad != nullptr) {
            SDL_JoystickClose(s.mVirtualPad);
            // Goes from the end down, since detaching a device moves the later ones forward and an
            // upward loop would skip some.
            for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
                if (SDL_JoystickIsVirtual(index)) SDL_JoystickDetachVirtual(index);
            s.mVirtualPad = nullptr;
            s.mVirtualPadText.clear();
        }
        if (s.mSdlStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Ends the handles the caller never released. Pointers still held elsewhere must not be used
    // after this; with the list empty, IsKnownDevice refuses them.
    for (cDevice* device : s.mDevices) delete device;
    s.mDevices.clear();
    s.mPads.clear();
    s.mKeys.clear();
    s.mActive = eBackend::None;
    s.mStarted = s.mSdlStarted = s.mScanPending = false;
    s.mKeyboardAttached = s.mMouseAttached = false;
    s.mKeyboard = s.mMouse = tGuid{};
    s.mKeyboardFailure = s.mMouseFailure = eResult::Ok;
    s.mKeyOverflow = false;
    s.mMouseX = s.mMouseY = s.mMouseZ = 0;
    std::memset(s.mMouseButtons, 0, sizeof(s.mMouseButtons));
    s.mCaptureApplied = false;
    s.mCursorX = s.mCursorY = s.mClientWidth = s.mClientHeight = 0;
    s.mCursorShown = true;
    s.mPadReads = 0;
}

void Pump() {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    // Does nothing under other backends or on other threads, so a stray call from the hardware
    // thread is harmless.
    if (s.mActive != eBackend::Sdl || std::this_thread::get_id() != s.mMainThread) return;
    if (s.mSdlStarted) {
        // New virtual values are handed to SDL here, and reach the pad's record through the event
        // watch when SDL next processes them.
        ReadVirtualPad(s);
        CloseDetachedPads();
        if (s.mScanPending) {
            // Cleared before the scan, so a pad that is announced while others are being opened
            // sets it again for the next Pump.
            s.mScanPending = false;
            const int count = SDL_NumJoysticks();
            for (int index = 0; index < count; ++index) OpenSdlPad(index);
        }
    }
    // Carries out capture changes that were asked for on other threads since the last call.
    ApplyMouseMode();
}

// ---- Scripted backend ----

namespace script {

void Reset() {
    // The order matters: Startup returns at once if the module is still started, and it reads the
    // backend chosen just before it.
    Shutdown();
    SelectBackend(eBackend::Scripted);
    Startup();
}

tGuid AttachKeyboard() {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    // Attaching twice gives back the same identity. After a Detach a new one is made, so old
    // handles keep reporting InputLost and the device has to be created again.
    if (!s.mKeyboardAttached) s.mKeyboard = MakeGuid(DEVICE_TYPE_KEYBOARD);
    s.mKeyboardAttached = true;
    return s.mKeyboard;
}

tGuid AttachMouse() {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    // Follows the same rule as the keyboard: a new identity just when the mouse was not attached.
    if (!s.mMouseAttached) s.mMouse = MakeGuid(DEVICE_TYPE_MOUSE);
    s.mMouseAttached = true;
    return s.mMouse;
}

tGuid AttachPad(uint16_t vendorId, uint16_t productId, bool standardLayout) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    tPadRecord pad;
    pad.mStandardLayout = standardLayout;
    pad.mInstance.mInstance = MakeGuid(DEVICE_TYPE_GAMEPAD);
    pad.mInstance.mHardwareVendorId = vendorId;
    pad.mInstance.mHardwareProductId = productId;
    std::snprintf(pad.mInstance.mName, sizeof(pad.mInstance.mName), "Scripted pad %04X:%04X", vendorId, productId);
    s.mPads.push_back(pad);
    // Run on the stored record, as in OpenSdlPad, so that scripted pads get their presented ids
    // and user index by the same rules as real ones.
    AssignIdentity(s.mPads.back());
    return s.mPads.back().mInstance.mInstance;
}

void Detach(const tGuid& instance) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    if (s.mKeyboardAttached && instance == s.mKeyboard) {
        // The identity is kept, so existing handles still match the keyboard and report InputLost.
        s.mKeyboardAttached = false;
        s.mKeys.clear();
    } else if (s.mMouseAttached && instance == s.mMouse) {
        s.mMouseAttached = false;
    } else if (tPadRecord* pad = FindPad(instance)) {
        pad->mDetached = true;
        // Scripted pads are removed at once instead of waiting for Pump, which does nothing in
        // this backend.
        CloseDetachedPads();
    }
}

int32_t GetUserIndex(const tGuid& instance) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    const tPadRecord* pad = FindPad(instance);
    return pad ? pad->mUserIndex : -1;
}

void SetPadState(const tGuid& instance, const tPadState& state) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (tPadRecord* pad = FindPad(instance)) {
        // The packet number in the caller's state is replaced by the pad's own count, so each call
        // looks like a change even if the values are the same.
        const uint32_t packet = pad->mPad.mPacketNumber + 1;
        pad->mPad = state;
        pad->mPad.mPacketNumber = packet;
    }
}

void SetJoystickAxes(const tGuid& instance, const int16_t axes[6]) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // The size is taken from the member on purpose: axes is a pointer inside this function, and
    // sizeof(axes) would give the size of a pointer instead of six values.
    if (tPadRecord* pad = FindPad(instance)) std::memcpy(pad->mAxes, axes, sizeof(pad->mAxes));
}

void SetJoystickPov(const tGuid& instance, uint32_t pov) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    if (tPadRecord* pad = FindPad(instance)) pad->mPov = pov;
}

void SetJoystickButton(const tGuid& instance, int32_t button, bool down) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // Numbers outside the array are ignored.
    if (tPadRecord* pad = FindPad(instance))
        if (button >= 0 && button < 128) pad->mButtons[button] = down ? 0x80 : 0;
}

void KeyEvent(uint32_t scanCode, bool down) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // Subject to the same conditions as a real key, so a test must attach and acquire a keyboard
    // with a buffer size before its keys are kept.
    PushKey(scanCode, down);
}

void MoveMouse(int32_t dx, int32_t dy, int32_t dz) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    s.mMouseX += dx;
    s.mMouseY += dy;
    // Taken as it is, without the factor the SDL path applies; a test that wants one wheel notch
    // passes 120.
    s.mMouseZ += dz;
}

void SetMouseButton(int32_t button, bool down) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // Numbered as in the event watch: 0 left, 1 right, 2 middle, 3 the first extra button.
    if (button >= 0 && button < 4) State().mMouseButtons[button] = down ? 0x80 : 0;
}

void SetCursor(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    s.mCursorX = x;
    s.mCursorY = y;
    s.mClientWidth = clientWidth;
    s.mClientHeight = clientHeight;
}

void SetFailure(const tGuid& instance, eResult result) {
    tState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mLock);
    // Passing Ok ends a failure. The keyboard's and the mouse's results are kept outside any
    // handle, so they last through a Detach and a new attach until they are changed or Shutdown
    // resets them.
    if (instance == s.mKeyboard)
        s.mKeyboardFailure = result;
    else if (instance == s.mMouse)
        s.mMouseFailure = result;
    else if (tPadRecord* pad = FindPad(instance))
        pad->mFailure = result;
}

void GetPadVibration(uint32_t userIndex, uint16_t* leftSpeed, uint16_t* rightSpeed) {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // Zeroed first, so an index without a pad reads as no vibration.
    if (leftSpeed) *leftSpeed = 0;
    if (rightSpeed) *rightSpeed = 0;
    for (const tPadRecord& pad : State().mPads) {
        if (pad.mDetached || pad.mUserIndex < 0 || static_cast<uint32_t>(pad.mUserIndex) != userIndex) continue;
        // The speeds last requested through SetPadVibration, which records them even for pads
        // without an SDL controller.
        if (leftSpeed) *leftSpeed = pad.mLeftSpeed;
        if (rightSpeed) *rightSpeed = pad.mRightSpeed;
    }
}

uint32_t GetPadReadCount() {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    return State().mPadReads;
}

bool IsMouseCaptured() {
    std::lock_guard<std::recursive_mutex> lock(State().mLock);
    // Worked out from the handles and not from mCaptureApplied, so it shows what the game asks for
    // at this moment.
    return State().mMouseAttached && MouseWantsCapture();
}

}  // namespace script

}  // namespace input
