// The input services the game expects of its platform: pads read as a 16-byte state by user index with
// two motors, and keyboard, mouse and other pads as enumerated devices with instance identifiers,
// buffered key events, relative mouse states, cooperation levels and acquisition.
// SDL2 is read on the main thread only (an event watch and Pump) into snapshots that any thread may
// read; a scripted backend feeds the same snapshots for tests.
#pragma once

#include <cstdint>

namespace input {

// ---- Results, with the meanings the game tests ----
enum class eResult : int32_t {
    Ok,
    NoData,          // a poll of a device that needs none: success
    BufferOverflow,  // success, but buffered events were dropped
    InputLost,
    NotAcquired,
    NotReady,
    AccessDenied,
    Failed,
};
inline bool Succeeded(eResult result) {
    return result == eResult::Ok || result == eResult::NoData || result == eResult::BufferOverflow;
}

constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr uint32_t MAX_PAD_USERS = 4;

// ---- Pads read by user index ----
// Button bits of tPadState::mButtons.
constexpr uint16_t PAD_DPAD_UP = 0x0001;
constexpr uint16_t PAD_DPAD_DOWN = 0x0002;
constexpr uint16_t PAD_DPAD_LEFT = 0x0004;
constexpr uint16_t PAD_DPAD_RIGHT = 0x0008;
constexpr uint16_t PAD_START = 0x0010;
constexpr uint16_t PAD_BACK = 0x0020;
constexpr uint16_t PAD_LEFT_THUMB = 0x0040;
constexpr uint16_t PAD_RIGHT_THUMB = 0x0080;
constexpr uint16_t PAD_LEFT_SHOULDER = 0x0100;
constexpr uint16_t PAD_RIGHT_SHOULDER = 0x0200;
constexpr uint16_t PAD_A = 0x1000;
constexpr uint16_t PAD_B = 0x2000;
constexpr uint16_t PAD_X = 0x4000;
constexpr uint16_t PAD_Y = 0x8000;

// The 16-byte pad state: sticks -32768..32767 with up positive, triggers 0..255.
struct tPadState {
    uint32_t mPacketNumber = 0;  // changes whenever the state does
    uint16_t mButtons = 0;
    uint8_t mLeftTrigger = 0;
    uint8_t mRightTrigger = 0;
    int16_t mThumbLX = 0;
    int16_t mThumbLY = 0;
    int16_t mThumbRX = 0;
    int16_t mThumbRY = 0;
};
static_assert(sizeof(tPadState) == 16, "the pad state keeps its 16 bytes");

uint32_t GetPadState(uint32_t userIndex, tPadState* state);  // ERROR_SUCCESS or ERROR_DEVICE_NOT_CONNECTED
// Motor speeds 0..65535 (left the low-frequency motor). Main thread: the game refreshes them every
// frame, so a non-zero speed is sent with a short duration and lapses if the game stops refreshing.
uint32_t SetPadVibration(uint32_t userIndex, uint16_t leftSpeed, uint16_t rightSpeed);

// ---- Enumerated devices ----
struct tGuid {
    uint8_t mBytes[16] = {};
    bool operator==(const tGuid& other) const;
};

constexpr uint32_t DEVICE_TYPE_MOUSE = 18;
constexpr uint32_t DEVICE_TYPE_KEYBOARD = 19;
constexpr uint32_t DEVICE_TYPE_JOYSTICK = 20;
constexpr uint32_t DEVICE_TYPE_GAMEPAD = 21;
constexpr uint32_t DEVICE_TYPE_FIRSTPERSON = 24;

// The pad models the game recognises. A pad with the standard controller layout that is neither
// reports the first model's identity, so that it is read as a pad of that kind.
constexpr uint16_t FIRST_PAD_VENDOR = 0x045E;
constexpr uint16_t FIRST_PAD_PRODUCT = 0x028E;
constexpr uint16_t SECOND_PAD_VENDOR = 0x0738;
constexpr uint16_t SECOND_PAD_PRODUCT = 0x4426;

struct tDeviceInstance {
    tGuid mInstance;         // unique to the device for as long as it stays attached
    uint32_t mType = 0;      // DEVICE_TYPE_*
    uint16_t mVendorId = 0;  // the identity the game sees
    uint16_t mProductId = 0;
    uint16_t mHardwareVendorId = 0;  // what the hardware reports
    uint16_t mHardwareProductId = 0;
    char mName[64] = {};
};

enum class eDeviceClass { GameController, Pointer, Keyboard };

// Fills up to capacity records in a fixed order (pads by attachment); returns how many were written.
int32_t EnumerateDevices(eDeviceClass deviceClass, tDeviceInstance* devices, int32_t capacity);

class cDevice;

enum class eDataFormat { None, Keyboard, Mouse, Joystick };
enum class eCooperation { NonExclusiveForeground, ExclusiveForeground, ExclusiveBackground };

cDevice* CreateDevice(const tGuid& instance);  // null when no such device is attached
void ReleaseDevice(cDevice* device);
eResult SetDataFormat(cDevice* device, eDataFormat format);
eResult SetBufferSize(cDevice* device, uint32_t events);  // keyboard events kept between reads
eResult SetAxisRange(cDevice* device, int32_t minimum, int32_t maximum);
eResult SetCooperativeLevel(cDevice* device, eCooperation cooperation);
eResult Acquire(cDevice* device);
eResult Unacquire(cDevice* device);
eResult Poll(cDevice* device);

struct tKeyEvent {
    uint32_t mScanCode = 0;  // the platform's scan code
    uint32_t mData = 0;      // 0x80 when pressed
};
// Takes up to *count buffered events (fewer when fewer wait); a null events pointer discards them.
eResult GetKeyEvents(cDevice* device, tKeyEvent* events, uint32_t* count);

struct tMouseState {
    int32_t mX = 0;  // movement since the last read
    int32_t mY = 0;
    int32_t mZ = 0;            // wheel, 120 per notch
    uint8_t mButtons[4] = {};  // 0x80 when down: left, right, middle, fourth
};
eResult GetMouseState(cDevice* device, tMouseState* state);

struct tJoystickState {
    int32_t mX = 0, mY = 0, mZ = 0, mRx = 0, mRy = 0, mRz = 0;                // in the device's axis range
    uint32_t mPov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // hundredths of a degree
    uint8_t mButtons[128] = {};
};
eResult GetJoystickState(cDevice* device, tJoystickState* state);

// ---- Cursor ----
// The cursor's position in the focused window's client area and that area's size.
bool GetCursorPosition(int32_t* x, int32_t* y, int32_t* clientWidth, int32_t* clientHeight);
void ShowSystemCursor(bool show);
void GetDragThreshold(int32_t* width, int32_t* height);  // pixels a press must move to start a drag

// ---- Backend ----
enum class eBackend { Automatic, Sdl, Scripted, None };
// Automatic reads SDL2 once SDL video runs (a window exists), else has no devices.
void SelectBackend(eBackend backend);
eBackend GetActiveBackend();
void Startup();   // main thread
void Shutdown();  // main thread; releases every device
void Pump();      // main thread: opens newly attached pads, closes removed ones, applies mouse capture

// The fixed table from SDL scan codes to the platform's; 0 for a key with no platform scan code.
uint32_t PlatformScanCode(int32_t sdlScanCode);

// ---- Scripted backend (tests) ----
namespace script {
void Reset();  // nothing attached, every buffer empty
tGuid AttachKeyboard();
tGuid AttachMouse();
// A pad with the given hardware identity; a standard-layout pad that reads as the first model gets
// the lowest free user index.
tGuid AttachPad(uint16_t vendorId, uint16_t productId, bool standardLayout);
void Detach(const tGuid& instance);
int32_t GetUserIndex(const tGuid& instance);  // -1 when it has none
void SetPadState(const tGuid& instance, const tPadState& state);
// Raw axes -32768..32767 (mapped into the device's range when read), hats in hundredths of a degree.
void SetJoystickAxes(const tGuid& instance, const int16_t axes[6]);
void SetJoystickPov(const tGuid& instance, uint32_t pov);
void SetJoystickButton(const tGuid& instance, int32_t button, bool down);
void KeyEvent(uint32_t scanCode, bool down);
void MoveMouse(int32_t dx, int32_t dy, int32_t dz);
void SetMouseButton(int32_t button, bool down);
void SetCursor(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight);
// The next reads or polls of the device fail with this result (Ok ends it).
void SetFailure(const tGuid& instance, eResult result);
void GetPadVibration(uint32_t userIndex, uint16_t* leftSpeed, uint16_t* rightSpeed);
uint32_t GetPadReadCount();  // GetPadState calls since Reset
bool IsMouseCaptured();      // exclusive and acquired
}  // namespace script

}  // namespace input
