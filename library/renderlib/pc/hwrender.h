// The hardware layer of the render object: the graphics interface and device, the display settings and
// mode list, device creation with its fallbacks, the per-frame device check with its lost and reset
// tables, video mode changes, GPU timing and the stereo state. Everything here runs on the main thread,
// except GPU timing, which runs on the draw thread.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

namespace window {
class cWindow;
struct tMessage;
}  // namespace window

class cChartzCounter;

// The display settings the game writes after CreateRenderObject and before InitDevice. The library's
// defaults: windowed, no vertical sync, 60 Hz.
struct tDisplaySettings {
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mFullscreen = false;
    bool mVerticalSync = false;
    int32_t mRefreshRate = 60;
    uint32_t mWindowStyle = 0;
};

// Window styles the layer sets (the platform's values; this platform's windows have no frame).
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;

// One usable display mode: "%i:%i:%i" of width, height and refresh rate, then the three numbers.
struct tDisplayModeRecord {
    char mName[32] = {};
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mRefreshRate = 0;
};

// The device hooks the game installs before the device is initialised (the platform online service's:
// started over the new device, its overlay drawn before the end of each presented frame's scene, told of
// each reset; their answers are the service's own and the layer goes on whatever they say). The after-
// end-of-scene hook is called when set; only frame captures set it.
using tAfterDeviceCreatedHook = bool (*)(window::cWindow* window, graphics::tPresentParameters& parameters,
                                         graphics::cDevice* device);
using tDeviceSceneHook = void (*)();
using tAfterDeviceResetHook = int32_t (*)(const graphics::tPresentParameters& parameters);
extern tAfterDeviceCreatedHook gAfterDeviceCreatedHook;
extern tDeviceSceneHook gBeforeEndOfSceneHook;
extern tDeviceSceneHook gAfterEndOfSceneHook;
extern tAfterDeviceResetHook gAfterDeviceResetHook;
// Offered every window message first while a video mode change pumps them; true when it took it.
using tPlatformMessageFilter = bool (*)(window::tMessage* message);
extern tPlatformMessageFilter gPlatformMessageFilter;

// How the layer ends the process on a fatal device error: the text and caption of its message box and
// the exit code (196 without shader model 3, -1 for a fatal device error). The default shows the box and
// ends the process; tests install their own, which returns, and the layer then gives up quietly.
using tDeviceExitHook = void (*)(int32_t exitCode, const char* text, const char* caption);
void SetDeviceExitHook(tDeviceExitHook hook);

constexpr int32_t EXIT_NO_SHADER_MODEL_3 = 196;
constexpr int32_t EXIT_FATAL_DEVICE_ERROR = -1;

// The desktop's size and aspect: 1280 x 960 when the primary display cannot be read.
void GetDesktopResolution(int32_t* width, int32_t* height, float* aspect);

// The texture format code of a texture record as the device's format (0 when it cannot be made).
int32_t TextureFormatToD3DFormat(int32_t formatCode);
// The name the texture reports print for a format code ("?" outside the table).
const char* GetTextureFormatName(int32_t formatCode);

// Stereo 3D through a vendor library that this platform does not have: initialisation fails silently,
// so it is never active and its getters give 1.0.
class cStereoState {
public:
    void Initialise(graphics::cDevice* device);
    bool IsActive() const;
    float GetConvergence() const;
    float GetSeparation() const;
    void SetConvergence(float value, bool force);
    void SetSeparation(float value);
    void DestroyHandle();

private:
    bool mActive = false;
    uintptr_t mHandle = 0;
    float mConvergence = 1.0f;
    float mSeparation = 1.0f;
};

class cHWRender {
public:
    static constexpr int32_t NUM_DEVICE_CALLBACKS = 16;
    static constexpr int32_t MAX_CALLBACK_PRIORITY = 4;
    static constexpr int32_t FREE_CALLBACK_PRIORITY = 5;
    static constexpr int32_t NUM_GPU_TIMING_ENTRIES = 100;
    static constexpr int32_t MAX_GPU_TIMING_SCOPES = 4;
    static constexpr int32_t NUM_FIXED_DECLARATIONS = 8;
    static constexpr int32_t NUM_MODEL_DRAW_STATES = 36;
    static constexpr uint32_t QUAD_INDEX_BUFFER_BYTES = 3072;
    static constexpr int32_t QUAD_INDEX_BUFFER_QUADS = 256;
    static constexpr int32_t MIN_MODE_WIDTH = 800;
    static constexpr int32_t MIN_MODE_HEIGHT = 600;
    // Capability summary bits.
    static constexpr uint32_t CAPS_VERTEX_SHADER_3 = 1u << 0;
    static constexpr uint32_t CAPS_PIXEL_SHADER_3 = 1u << 1;
    static constexpr uint32_t CAPS_RENDER_TO_A16B16G16R16F = 1u << 2;
    static constexpr uint32_t CAPS_RENDER_TO_A8R8G8B8 = 1u << 3;

    using tManagerCallback = void (*)(bool lost, void* data);
    using tDeviceCallback = void (*)(void* data);

    // ---- Before the device ----
    void SetDisplaySettings(const tDisplaySettings& settings) { mDisplaySettings = settings; }
    // The game window: the device's focus window, placed and styled by mode changes.
    void SetGameWindow(window::cWindow* window) { mWindow = window; }
    // The interface the device is created from (owned from here on); without one, InitDevice creates
    // the run's interface (graphics::CreateInterface).
    void SetInterface(graphics::cInterface* direct3d);

    // The game's single call after the display settings: creates the device and what needs it. False
    // when no device could be made (the process then ends through the exit hook).
    bool InitDevice(int32_t width, int32_t height, int32_t, int32_t, int32_t);
    bool IsDeviceInitialised() const { return mDeviceInitialised; }
    // Releases the fixed resources, the stereo handle and the interface; the tables become free.
    void ShutdownHardwareLayer();

    // Reads the caps of adapter 0 for that device type, builds the mode list and the summary; ends the
    // process with 196 below shader model 3 (false).
    bool CheckDeviceCaps(int32_t deviceType);
    // A size not near 4:3, 16:9, 16:10 or 5:4 becomes the largest 16:9 size inside it, centred in the
    // rectangle; true when the size changed. A size of 0 is the desktop's first.
    static bool FixupResolution(int32_t* width, int32_t* height, graphics::tRect* rectangle);

    // ---- Modes ----
    int32_t GetDisplayModeCount() const { return mModeCount; }
    const tDisplayModeRecord* GetDisplayMode(int32_t index) const;
    // Among modes of exactly that size, the one with the highest refresh rate not above the maximum
    // (the first wins ties); -1 when none.
    int32_t FindDisplayMode(int32_t width, int32_t height, int32_t maxRefreshRate) const;
    // The first 800 x 600 mode at 60 Hz, else the last 800 x 600 mode, else 0.
    int32_t GetDefaultDisplayMode() const;
    int32_t GetCurrentModeIndex() const { return mModeIndex; }
    // Multisample level 0 is type 0, level i >= 1 type i + 1.
    static int32_t MultiSampleLevelToType(int32_t level);
    // Asks the interface (opened when there is none yet, as the device is made from it).
    bool IsMultiSampleTypeSupported(int32_t textureFormatCode, int32_t multiSampleLevel);
    // The device's maximum anisotropy, or the adapter's before the device exists (1 when unknown).
    uint32_t GetMaxAnisotropy();
    // Creates the run's interface when none was set; false when it cannot be made.
    bool OpenInterface();

    // The chosen mode index, or -1; a change to the current settings returns at once. The device is
    // reset with the new parameters by the next CheckDevice.
    int32_t ChangeVideoMode(int32_t width, int32_t height, bool fullscreen, bool verticalSync, int32_t refreshRate,
                            int32_t multiSampleSetting);
    // How long a mode change pumps the window messages (2 seconds; tests make it 0).
    void SetModeChangePumpSeconds(float seconds) { mModeChangePumpSeconds = seconds; }

    // ---- Loss and reset ----
    // Into the first free slot of the lost table (called as function(true, data) before a reset) or the
    // reset table (function(data) after a successful reset); nothing when all 16 are used.
    void RegisterManagerCallback(tManagerCallback function, int32_t priority, void* data);
    void RegisterDeviceCallback(tDeviceCallback function, int32_t priority, void* data);
    // Frees the first slot whose function and data both match.
    void UnregisterManagerCallback(tManagerCallback function, void* data);
    void UnregisterDeviceCallback(tDeviceCallback function, void* data);
    // Every EndFrame, while the draw thread is idle (the render object's device before InitDevice too):
    // resets a device that can be reset.
    void CheckDevice();
    int32_t GetLastCooperativeLevel() const { return mLastCooperativeLevel; }
    bool IsForceReset() const { return mForceReset; }

    // ---- GPU timing (draw thread; only with "RENDER.EnableGPUTimingQueries") ----
    void BeginGPUTiming(const char* name);
    void EndGPUTiming();
    int32_t GetGPUTimingEntriesInFlight() const { return static_cast<int32_t>(mGPUTimingWrite - mGPUTimingRead); }
    int32_t GetOpenGPUTimingScopes() const { return mGPUTimingScopeCount; }
    uint64_t GetTimestampFrequency() const { return mTimestampFrequency; }

    // ---- What the device made ----
    uint32_t GetCapsSummary() const { return mCapsSummary; }
    const graphics::tCaps& GetDeviceCaps() const { return mCaps; }
    const graphics::tPresentParameters& GetPresentParameters() const { return mPresentParameters; }
    // Where Present puts the back buffer: the fix-up rectangle when the size was fixed up, else all of it.
    const graphics::tRect* GetPresentDestination() const {
        return mPresentParameters.mSwapEffect == graphics::D3DSWAPEFFECT_COPY ? &mFixupRectangle : nullptr;
    }
    int32_t GetMultiSampleSetting() const { return mMultiSampleSetting; }
    graphics::tObject GetFixedDeclaration(int32_t index) const;  // 1 to 8
    graphics::tObject GetQuadIndexBuffer() const { return mQuadIndexBuffer; }
    // The model draw-state pairs by entry (row x 12 + column x 4 + sub-pass); word A, then word B.
    uint32_t GetModelDrawStateA(int32_t entry) const;
    uint32_t GetModelDrawStateB(int32_t entry) const;
    void SetModelDrawState(int32_t entry, uint32_t wordA, uint32_t wordB);
    cStereoState& GetStereoState() { return mStereo; }
    uint32_t GetWindowStyle() const { return mWindowStyle; }
    // The last texts the creation announced on the trace print, oldest first (at most 4).
    static constexpr int32_t NUM_KEPT_TRACES = 4;
    const char* GetCreationTrace(int32_t index) const;

protected:
    cHWRender();
    ~cHWRender();

private:
public:
    // A slot of the lost or the reset table; a null function is free.
    template <typename tFunction>
    struct tCallbackSlot {
        tFunction mFunction = nullptr;
        int32_t mPriority = FREE_CALLBACK_PRIORITY;
        void* mData = nullptr;
    };
    using tManagerSlot = tCallbackSlot<tManagerCallback>;
    using tDeviceSlot = tCallbackSlot<tDeviceCallback>;

private:
    struct tGPUTimingEntry {
        uint32_t mFrame = 0;
        cChartzCounter* mCounter = nullptr;
        graphics::tObject mStart = 0;
        graphics::tObject mEnd = 0;
    };

    graphics::cDevice* Device() const;
    bool CreateDevice();
    bool TryCreateDevice(uint32_t adapter, int32_t deviceType, uint32_t vertexProcessing, graphics::cDevice** device,
                         int32_t* result);
    void ChooseFullscreenMode();
    void FillPresentParameters(bool fixedUp);
    void CreateFixedResources();
    void ReleaseFixedResources();
    void FreeModeList();
    void ReleaseGPUTimingQueries();
    void CollectGPUTimings();
    void Trace(const char* text);
    void ApplyWindowStyle(uint32_t style);
    void PumpMessages(float seconds);
    static void IgnoreLoss(bool lost, void* data);
    static void ResizeRenderTargets(void* render);

    tDisplaySettings mDisplaySettings;
    window::cWindow* mWindow = nullptr;
    graphics::cInterface* mDirect3D = nullptr;
    bool mDeviceInitialised = false;
    graphics::tCaps mCaps;
    uint32_t mCapsSummary = 0;
    tDisplayModeRecord* mModes = nullptr;
    int32_t mModeCount = 0;
    int32_t mModeIndex = 0;
    int32_t mRefreshRate = 60;
    float mDesktopAspect = 1280.0f / 960.0f;
    graphics::tPresentParameters mPresentParameters;
    int32_t mMultiSampleSetting = 0;
    graphics::tRect mFixupRectangle;
    int32_t mLastCooperativeLevel = graphics::D3D_OK;
    bool mForceReset = false;
    uint32_t mWindowStyle = 0;
    float mModeChangePumpSeconds = 2.0f;
    tManagerSlot mLostTable[NUM_DEVICE_CALLBACKS];
    tDeviceSlot mResetTable[NUM_DEVICE_CALLBACKS];
    tGPUTimingEntry mGPUTimings[NUM_GPU_TIMING_ENTRIES];
    uint32_t mGPUTimingRead = 0;
    uint32_t mGPUTimingWrite = 0;
    uint32_t mGPUTimingScopes[MAX_GPU_TIMING_SCOPES] = {};
    int32_t mGPUTimingScopeCount = 0;
    uint64_t mTimestampFrequency = 0;
    cStereoState mStereo;
    graphics::tObject mFixedDeclarations[NUM_FIXED_DECLARATIONS] = {};
    graphics::tObject mQuadIndexBuffer = 0;
    uint32_t mModelDrawStates[NUM_MODEL_DRAW_STATES][2] = {};
    char mTraces[NUM_KEPT_TRACES][64] = {};
    int32_t mTraceCount = 0;
};
