// The game's input system: sixteen device slots, a control map per slot, a redirect table that lets a
// slot answer for another, the controller state that decides which actions may fire, and the
// "Controller Hardware Update" thread that polls the devices between frames. Game code asks for
// actions on a slot and never reads a device directly.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "library/systemlib/common/thread.h"
#include "source/common/core/controlmap.h"

class cInputDevice;

class cController {
public:
    static constexpr int32_t MAX_SLOTS = 16;
    static constexpr int32_t NO_SLOT = 16;
    static constexpr int32_t MAX_OVERRIDES = 7;
    static constexpr int32_t THREAD_PRIORITY = 2;
    static constexpr uint32_t THREAD_STACK_SIZE = 0x8000;
    static constexpr int32_t THREAD_PROCESSOR = 0;
    static constexpr uint32_t THREAD_INTERVAL_MS = 8;

    // Which devices were ever created; enumeration looks for a kind only until one exists.
    struct tFoundDevices {
        bool mMouse = false;
        bool mKeyboard = false;
        bool mXInputPad = false;       // vendor 0x045E, product 0x028E
        bool mDirectInputPad = false;  // vendor 0x0738, product 0x4426
    };

    // Life.
    static void Init(int32_t actionCount, tActionMaskQuery maskQuery, tActionNameQuery nameQuery);
    static void InitDirectInput(int32_t windowWidth, int32_t windowHeight);
    static void RefreshDevices();
    static void Shutdown();
    static void DestroyDevices();
    static void SetInitialised(bool initialised);              // the engine start-up, once the devices exist
    static void SetWindowSize(int32_t width, int32_t height);  // kept for the mouse; 0 counts as 1
    // Every switch, flag and table back to its start value; DestroyDevices ends with it.
    static void ResetStaticState();

    // Per frame, on the main thread: Update before game logic, then ApplyKeyboardStick, and
    // ClearFrameEdges after it. cameraMatrix holds at least ten floats, or is null.
    static void Update(const float* cameraMatrix);
    static void ApplyKeyboardStick(int32_t upAction, int32_t downAction, int32_t leftAction, int32_t rightAction);
    static void ClearFrameEdges();

    // Slots.
    static cInputDevice* GetDeviceInSlot(int32_t slot);
    static void SetDeviceInSlot(int32_t slot, cInputDevice* device);
    static int32_t GetDeviceKind(int32_t slot);
    static int32_t GetRedirect(int32_t slot);
    static void SetRedirect(int32_t slot, int32_t target);
    static void SetRedirectEnabled(bool enabled);
    static bool IsRedirectEnabled();
    static bool IsDeviceActive(int32_t slot);
    static int32_t GetConnectionState(int32_t slot);
    static int32_t CountActiveDevices();
    static int32_t FindSlotWithDeviceKind(int32_t kind, std::initializer_list<int32_t> slots);

    // Actions.
    static bool GetDigital(int32_t action, int32_t slot);
    static float GetAnalog(int32_t action, int32_t slot, bool* fromMouse);
    static void GetCameraForward(int32_t slot, float axis[3]);
    static void GetCameraSide(int32_t slot, float axis[3]);
    // The device slot whose view axes move the actors: DEBUG_HOOK_SLOT while an installed debug hook
    // answers true, else 0.
    static constexpr int32_t DEBUG_HOOK_SLOT = 8;
    using tDebugHook = bool (*)();
    static int32_t IsDebugHookSet();
    static bool IsInputReady();

    // Controller state.
    static void SetState(uint32_t state);
    static void PushStateOverride(uint32_t state, int32_t ownerId, const char* ownerName);
    static void ReleaseStateOverride(int32_t ownerId, const char* ownerName);
    static uint32_t GetState();
    static int32_t GetOverrideCount();

    // Mouse, window and rumble switches.
    static void SetCursorCapture(bool release, bool applyNow);
    static void SetPaused(bool paused);
    static void SetStopMotorsWhenPaused(bool stop);
    // The vibration suspended (every device's motors stopped) or let go again.
    static void SuspendRumble(bool suspend);
    static void OnWindowDeactivated();
    static void SetKeyboardMouseMode(bool on);
    static bool IsKeyboardMouseMode();
    static void SetShowCursor(bool on);
    static bool IsShowCursor();
    static void SetWindowActive(bool active);
    static bool IsWindowActive();
    static bool IsMouseEnumerationOn();
    static bool IsKeyboardEnumerationOn();
    static tFoundDevices& GetFoundDevices();
    static int32_t GetWindowWidth();
    static int32_t GetWindowHeight();
    static int32_t GetHardwareThreadIndex();  // -1 while the thread is not running

    // Control maps.
    static void LoadControlMap(int32_t slot, const char* text);
    static const tControlMap* GetControlMap(int32_t slot);
    static bool EvaluateEntry(const cInputDevice& device, const tControlMapEntry& entry);
    static bool EvaluateInput(const cInputDevice& device, int32_t code, int32_t mode);

    // The controller state packet: a flag byte, two vectors of three floats that every device named
    // receives as its camera axes, then for each device its 32-bit index and its state, all
    // little-endian. The local form's index is the slot; the remote form maps indices 0 to 8 to slots
    // 8 to 16 and 9 to 15 to slot 16, which names no device (its state is passed over). A packet
    // with an index outside its form's range or a state longer than the bytes left is logged and
    // dropped whole, before any device reads from it.
    static bool ReadStatePacket(const uint8_t* data, int32_t length, bool remote);
    // The slot of a remote packet index, -1 outside 0 to 15.
    static int32_t MapRemotePacketIndex(int32_t index);
    // The packet's flag byte, kept for the input system.
    static uint8_t GetStatePacketFlag();
    static constexpr int32_t STATE_PACKET_HEADER_SIZE = 25;

    // Guards the device table and every device's live data.
    static cMutex mControllerUpdateMutex;

private:
    static uint32_t HardwareThread(void* parameter);
};
