// The hardware layer: device creation and its fallbacks, the display modes, the per-frame device check
// with its two callback tables, video mode changes, GPU timing and the stereo state.
#include "library/renderlib/pc/hwrender.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/timer.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"

// Called in CreateDevice after the device is adopted and its caps are read, but before the stereo
// state and the fixed resources are set up.
tAfterDeviceCreatedHook gAfterDeviceCreatedHook = nullptr;
tDeviceSceneHook gBeforeEndOfSceneHook = nullptr;
tDeviceSceneHook gAfterEndOfSceneHook = nullptr;
// Called after each Reset attempt and before its result is examined, so it also runs when the
// reset failed.
tAfterDeviceResetHook gAfterDeviceResetHook = nullptr;
// Returning true swallows a message: PumpMessages then neither translates nor dispatches it. Quit
// messages are handled before the filter sees them.
tPlatformMessageFilter gPlatformMessageFilter = nullptr;

namespace {

// The streams are flushed by hand because _Exit skips the flushing a normal exit does; without it
// the last log lines could be lost.
void ShowBoxAndExit(int32_t exitCode, const char* text, const char* caption) {
    shell::ShowMessageBox(text, caption, shell::eMessageBoxIcon::Error);
    std::fflush(stdout);
    std::fflush(stderr);
    // Nothing else runs down: the draw thread may be inside the device.
    std::_Exit(exitCode);
}

// Null selects ShowBoxAndExit. A hook set in its place may return, unlike the default.
tDeviceExitHook gDeviceExitHook = nullptr;

// Callers must still return a failure after this call, since an installed hook can come back to
// them.
void ExitWithMessage(int32_t exitCode, const char* text, const char* caption) {
    (gDeviceExitHook ? gDeviceExitHook : ShowBoxAndExit)(exitCode, text, caption);
}

constexpr const char* NO_SHADER_MODEL_3_TEXT = "Gravemarch 2 doesn't support your graphics card.";
constexpr const char* NO_SHADER_MODEL_3_CAPTION = "Gravemarch 2";
constexpr const char* FATAL_CAPTION = "Fatal Error";
constexpr const char* NO_DEVICE_TEXT = "Couldn't create the graphics device.";

// A Reset result that ends the program, with the text shown for it.
struct tFatalReset {
    int32_t mResult;
    const char* mText;
};
// CheckDevice searches this table after a failed Reset. A result that is not listed is not fatal
// and is tried again on a later frame.
constexpr tFatalReset FATAL_RESETS[] = {
    {graphics::D3DERR_DEVICELOST, "Device is still lost.  Free all resources."},
    {graphics::D3DERR_OUTOFVIDEOMEMORY, "Out of video memory"},
    {graphics::D3DERR_DRIVERINTERNALERROR, "Video Driver Internal Error"},
    {graphics::D3DERR_DEVICEREMOVED, "Video device removed"},
};

// Resolutions that need no fix-up, by aspect.
constexpr float KNOWN_ASPECTS[] = {4.0f / 3.0f, 16.0f / 9.0f, 1.6f, 1.25f};

// The eleven model draw-state pairs the device starts with: (entry, word A, word B).
struct tModelDrawState {
    // The index into mModelDrawStates, which must stay below NUM_MODEL_DRAW_STATES because
    // InitDevice writes through it without a check.
    int32_t mEntry;
    uint32_t mWordA;
    uint32_t mWordB;
};
// Entries absent from this list keep whatever they held; InitDevice writes just the ones named
// here.
constexpr tModelDrawState MODEL_DRAW_STATES[] = {
    {12, 0x990, 0xFF23}, {13, 0xF00E, 0x72},   {14, 0x2F190, 0x73}, {15, 0x1F990, 0x43},
    {16, 0xF990, 0x63},  {20, 0xF80E, 0xFF23}, {21, 0xF00E, 0x43},  {24, 0x880, 0x63},
    {25, 0xF190, 0x42},  {28, 0xF80E, 0x73},   {32, 0xF00E, 0x73},
};

// The eight fixed vertex declarations, all in stream 0.
using graphics::tVertexElement;
constexpr uint8_t FLOAT2 = graphics::D3DDECLTYPE_FLOAT2;
constexpr uint8_t FLOAT3 = graphics::D3DDECLTYPE_FLOAT3;
constexpr uint8_t FLOAT4 = graphics::D3DDECLTYPE_FLOAT4;
constexpr uint8_t COLOUR = graphics::D3DDECLTYPE_D3DCOLOR;
constexpr uint8_t POSITION = graphics::D3DDECLUSAGE_POSITION;
constexpr uint8_t NORMAL = graphics::D3DDECLUSAGE_NORMAL;
constexpr uint8_t TEXCOORD = graphics::D3DDECLUSAGE_TEXCOORD;
constexpr uint8_t COLOR = graphics::D3DDECLUSAGE_COLOR;
constexpr tVertexElement END = graphics::D3DDECL_END;
// GetFixedDeclaration counts these rows from 1, so row 0 is declaration 1 and reordering rows
// changes what callers get. Offsets follow from the sizes before them: a FLOAT3 position takes 12
// bytes, so the next element starts at 12, and a colour there puts the one after at 16. Six
// columns fit the longest row, five elements and the end marker.
constexpr tVertexElement FIXED_DECLARATIONS[cHWRender::NUM_FIXED_DECLARATIONS][6] = {
    {{0, 0, FLOAT3, 0, POSITION, 0}, END},
    {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, COLOUR, 0, COLOR, 4}, END},
    {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, FLOAT2, 0, TEXCOORD, 0}, END},
    {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, COLOUR, 0, COLOR, 4}, {0, 16, FLOAT2, 0, TEXCOORD, 0}, END},
    {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, FLOAT3, 0, NORMAL, 0}, {0, 24, FLOAT2, 0, TEXCOORD, 0}, END},
    {{0, 0, FLOAT3, 0, POSITION, 0},
     {0, 12, FLOAT3, 0, NORMAL, 0},
     {0, 24, FLOAT2, 0, TEXCOORD, 0},
     {0, 32, FLOAT2, 0, TEXCOORD, 1},
     END},
    {{0, 0, FLOAT3, 0, POSITION, 0},
     {0, 12, FLOAT3, 0, NORMAL, 0},
     {0, 24, FLOAT4, 0, TEXCOORD, 0},
     {0, 40, FLOAT4, 0, TEXCOORD, 1},
     {0, 56, FLOAT4, 0, TEXCOORD, 2},
     END},
    {{0, 0, FLOAT3, 0, POSITION, 0},
     {0, 12, COLOUR, 0, COLOR, 0},
     {0, 16, FLOAT2, 0, TEXCOORD, 0},
     {0, 24, FLOAT2, 0, TEXCOORD, 1},
     END},
};

// The texture format codes: the name the texture reports print and the device format (0 where the
// device has none).
struct tTextureFormat {
    // Two codes may share a device format, as LUVW and LUVW2 do with DXT5, so the name cannot be
    // recovered from the format.
    const char* mName;
    int32_t mD3DFormat;
};
// A format code is the index into this table: code 0 is A8R8G8B8 and code 8 is DXT1. Inserting or
// moving a row would renumber every code after it.
constexpr tTextureFormat TEXTURE_FORMATS[] = {
    {"A8R8G8B8", graphics::D3DFMT_A8R8G8B8},
    {"R8G8B8", graphics::D3DFMT_X8R8G8B8},
    {"A4R4G4B4", graphics::D3DFMT_A4R4G4B4},
    {"R5G6B5", graphics::D3DFMT_R5G6B5},
    {"A1R5G5B5", graphics::D3DFMT_A1R5G5B5},
    {"P8", graphics::D3DFMT_P8},
    {"P4", 0},
    {"L8", graphics::D3DFMT_L8},
    {"DXT1", graphics::D3DFMT_DXT1},
    {"DXT3", graphics::D3DFMT_DXT3},
    {"DXT5", graphics::D3DFMT_DXT5},
    {"G16R16", 0},
    {"A2R10G10B10", 0},
    {"A2R10G10B10F", 0},
    {"A2B10G10R10", 0},
    {"A2B10G10R10F", 0},
    {"A16B16G16R16", graphics::D3DFMT_A16B16G16R16},
    {"R16F", graphics::D3DFMT_R16F},
    {"G16R16F", graphics::D3DFMT_G16R16F},
    {"A16B16G16R16F", graphics::D3DFMT_A16B16G16R16F},
    {"R32F", graphics::D3DFMT_R32F},
    {"G32R32F", 0},
    {"A32B32G32R32F", graphics::D3DFMT_A32B32G32R32F},
    {"Z16", graphics::D3DFMT_D16},
    {"Z24", graphics::D3DFMT_D24X8},
    {"Z24S8", graphics::D3DFMT_D24S8},
    {"Z32", 0},
    {"DXN", 0},
    {"CTX1", 0},
    {"R5G5B5A3", 0},
    {"P8H", 0},
    {"LUVW", graphics::D3DFMT_DXT5},
    {"LUVW2", graphics::D3DFMT_DXT5},
    {"A8", graphics::D3DFMT_A8},
    {"G8B8", 0},
};
// Taken from the table itself, so the range checks below follow when a row is appended.
constexpr int32_t NUM_TEXTURE_FORMATS = static_cast<int32_t>(sizeof(TEXTURE_FORMATS) / sizeof(TEXTURE_FORMATS[0]));

bool IsSwitchOn(eSystemSwitch systemSwitch) { return GetSystemSwitch(systemSwitch); }

}  // namespace

void SetDeviceExitHook(tDeviceExitHook hook) { gDeviceExitHook = hook; }

// Any of the three pointers may be null. When the desktop mode cannot be read the answer is 1280
// by 960, an aspect of 4:3, and both sizes are positive on every path, so the division is defined.
void GetDesktopResolution(int32_t* width, int32_t* height, float* aspect) {
    int32_t w = 1280;
    int32_t h = 960;
    window::tDisplayMode desktop;
    if (window::GetDesktopDisplayMode(&desktop) && desktop.mWidth > 0 && desktop.mHeight > 0) {
        w = desktop.mWidth;
        h = desktop.mHeight;
    } else {
        // The fallback size is still returned where asserts let execution continue.
        dbAssert(false);
    }
    if (width) *width = w;
    if (height) *height = h;
    if (aspect) *aspect = static_cast<float>(w) / static_cast<float>(h);
}

// The result 0 covers both a code out of range and a known code without a device format; callers
// cannot tell them apart.
int32_t TextureFormatToD3DFormat(int32_t formatCode) {
    return formatCode >= 0 && formatCode < NUM_TEXTURE_FORMATS ? TEXTURE_FORMATS[formatCode].mD3DFormat : 0;
}

// Gives a printable string for any code, so reports need no check of their own.
const char* GetTextureFormatName(int32_t formatCode) {
    return formatCode >= 0 && formatCode < NUM_TEXTURE_FORMATS ? TEXTURE_FORMATS[formatCode].mName : "?";
}

// ---- Stereo: the vendor library is absent, so its initialisation fails at its first call ----

void cStereoState::Initialise(graphics::cDevice*) {
    // With the handle at 0 the stereo state reads as inactive, and both getters below answer 1.0
    // whatever values are stored.
    mActive = false;
    mHandle = 0;
}

// Both the handle and the flag are needed, so DestroyHandle alone is enough to turn stereo off.
bool cStereoState::IsActive() const { return mHandle != 0 && mActive; }
float cStereoState::GetConvergence() const { return mHandle != 0 ? mConvergence : 1.0f; }
float cStereoState::GetSeparation() const { return mHandle != 0 ? mSeparation : 1.0f; }

void cStereoState::SetConvergence(float value, bool force) {
    if (mHandle != 0 && (value != mConvergence || force)) {
        // The library would be told here.
    }
    // Kept even without a handle, though GetConvergence will not show it until there is one.
    mConvergence = value;
}

void cStereoState::SetSeparation(float value) { mSeparation = value; }

void cStereoState::DestroyHandle() { mHandle = 0; }

// ---- The layer ----

cHWRender::cHWRender() = default;

// The mode list is the one thing freed here; the interface, the queries and the fixed resources
// are let go by ShutdownHardwareLayer.
cHWRender::~cHWRender() { FreeModeList(); }

// The cast down relies on this object being the base part of a cSubmitRender, so a cHWRender
// cannot be used on its own.
graphics::cDevice* cHWRender::Device() const { return static_cast<const cSubmitRender*>(this)->GetDevice(); }

// Takes ownership of the interface and deletes the one held before. Passing the held pointer again
// must do nothing, or it would be deleted and then kept.
void cHWRender::SetInterface(graphics::cInterface* direct3d) {
    if (mDirect3D == direct3d) return;
    delete mDirect3D;
    mDirect3D = direct3d;
}

void cHWRender::Trace(const char* text) {
    // The system library's trace print discards its text; the last few are kept for the tests.
    if (mTraceCount == NUM_KEPT_TRACES) {
        // Drops the oldest text by moving the others down one row, which frees the last row. The
        // regions overlap, hence memmove.
        std::memmove(mTraces[0], mTraces[1], sizeof(mTraces[0]) * (NUM_KEPT_TRACES - 1));
        --mTraceCount;
    }
    // A text longer than a row is cut to fit and still ends in a terminator.
    std::snprintf(mTraces[mTraceCount++], sizeof(mTraces[0]), "%s", text);
}

// Index 0 is the oldest text still kept. The pointer refers to the row itself, whose content
// changes when a later trace shifts the rows.
const char* cHWRender::GetCreationTrace(int32_t index) const {
    return index >= 0 && index < mTraceCount ? mTraces[index] : nullptr;
}

// Can be called repeatedly: the pointer and count are cleared together, so an empty list is a null
// pointer with count 0.
void cHWRender::FreeModeList() {
    delete[] mModes;
    mModes = nullptr;
    mModeCount = 0;
}

// Builds everything that needs a device, in dependency order: the device, the system textures and
// font, the callbacks, the shaders, and last the constants those shaders registered. The five
// arguments are ignored; sizes come from mDisplaySettings.
bool cHWRender::InitDevice(int32_t, int32_t, int32_t, int32_t, int32_t) {
    if (mDeviceInitialised) return true;  // one device a run; its callbacks are registered once
    cSubmitRender& render = *static_cast<cSubmitRender*>(this);
    render.ResetFrameNumber();
    // A failure leaves before any callback is registered and with mDeviceInitialised still false,
    // so a later call starts over without duplicate entries.
    if (!CreateDevice()) return false;
    // Every failed texture load hands out the missing texture from here on.
    render.LoadSystemTextures();
    render.LoadSystemFont();
    for (const tModelDrawState& state : MODEL_DRAW_STATES) {
        mModelDrawStates[state.mEntry][0] = state.mWordA;
        mModelDrawStates[state.mEntry][1] = state.mWordB;
    }
    // The draw side has nothing of its own to let go of before a reset.
    RegisterManagerCallback(IgnoreLoss, MAX_CALLBACK_PRIORITY, this);
    // Priority 0 puts the resize in the first round of reset callbacks, ahead of those with a
    // higher number.
    RegisterDeviceCallback(ResizeRenderTargets, 0, this);
    InitMirrorViews(gRenderCapacities.mMirrorViews);
    // The shader archives graphics start-up named are read once, now that the device can make shaders;
    // a failed load leaves the tables as far as they got, and the draws without shaders are skipped.
    if (render.HasShaderArchiveNames()) render.LoadShaderArchives(false);
    render.BuildPresetMaterialSets();
    // The shaders registered the constants they read; the range constants are only looked up.
    if (cShaderConstantNameRegistry* registry = render.GetShaderConstantNameRegistry())
        render.GetTextureRangeConstants().ResolveConstants(*registry);
    // Set last, so it stands for a complete start. From here GetMaxAnisotropy answers from mCaps
    // without asking the adapter.
    mDeviceInitialised = true;
    return true;
}

void cHWRender::IgnoreLoss(bool, void*) {}

// Screen-relative textures take their new sizes before the texture manager makes them again.
void cHWRender::ResizeRenderTargets(void* render) {
    // The callback data was stored as a cHWRender pointer, so it must be cast back to that type
    // first and only then down to cSubmitRender; going from void straight to the derived type
    // could give a wrong address.
    static_cast<cSubmitRender*>(static_cast<cHWRender*>(render))->ResizeScreenRelativeTextures();
}

// Queries and fixed resources go first, while Device() can still release them, and the interface
// goes after. Both callback tables are emptied so that a later InitDevice registers its entries
// afresh.
void cHWRender::ShutdownHardwareLayer() {
    ReleaseGPUTimingQueries();
    ReleaseFixedResources();
    mStereo.DestroyHandle();
    FreeModeList();
    delete mDirect3D;
    mDirect3D = nullptr;
    for (tManagerSlot& slot : mLostTable) slot = tManagerSlot{};
    for (tDeviceSlot& slot : mResetTable) slot = tDeviceSlot{};
    mDeviceInitialised = false;
    mForceReset = false;
    mTimestampFrequency = 0;
    mTraceCount = 0;
}

// Reads the adapter's caps, rebuilds the mode list and sets the summary bits. It must run before
// ChooseFullscreenMode, which picks from the list made here.
bool cHWRender::CheckDeviceCaps(int32_t deviceType) {
    if (!mDirect3D) return false;
    mDirect3D->GetDeviceCaps(graphics::D3DADAPTER_DEFAULT, deviceType, mCaps);
    mCapsSummary = 0;
    FreeModeList();
    if (graphics::D3DSHADER_VERSION_MAJOR(mCaps.mVertexShaderVersion) >= 3) mCapsSummary |= CAPS_VERTEX_SHADER_3;
    if (graphics::D3DSHADER_VERSION_MAJOR(mCaps.mPixelShaderVersion) >= 3) mCapsSummary |= CAPS_PIXEL_SHADER_3;
    // Both shader bits must be set; having one of the two still ends in the exit message.
    if ((mCapsSummary & (CAPS_VERTEX_SHADER_3 | CAPS_PIXEL_SHADER_3)) != (CAPS_VERTEX_SHADER_3 | CAPS_PIXEL_SHADER_3)) {
        ExitWithMessage(EXIT_NO_SHADER_MODEL_3, NO_SHADER_MODEL_3_TEXT, NO_SHADER_MODEL_3_CAPTION);
        return false;
    }
    // Counted first, then filled in the adapter's order.
    const uint32_t adapterModes =
        mDirect3D->GetAdapterModeCount(graphics::D3DADAPTER_DEFAULT, graphics::D3DFMT_X8R8G8B8);
    // The smallest accepted size is inclusive in both directions. Both passes use this same test,
    // so they agree on what is counted and what is stored.
    auto usable = [](const graphics::tDisplayMode& mode) {
        return mode.mWidth >= static_cast<uint32_t>(MIN_MODE_WIDTH) &&
               mode.mHeight >= static_cast<uint32_t>(MIN_MODE_HEIGHT);
    };
    int32_t count = 0;
    graphics::tDisplayMode mode;
    for (uint32_t i = 0; i < adapterModes; ++i)
        if (mDirect3D->EnumAdapterModes(0, graphics::D3DFMT_X8R8G8B8, i, mode) == graphics::D3D_OK && usable(mode))
            ++count;
    // With no usable mode nothing is allocated and the list stays empty, a case
    // ChooseFullscreenMode and ChangeVideoMode both handle.
    if (count > 0) mModes = new tDisplayModeRecord[count];
    // The bound on count keeps the second pass inside the array even if the adapter were to report
    // more usable modes than in the first.
    for (uint32_t i = 0; i < adapterModes && mModeCount < count; ++i) {
        if (mDirect3D->EnumAdapterModes(0, graphics::D3DFMT_X8R8G8B8, i, mode) != graphics::D3D_OK || !usable(mode))
            continue;
        tDisplayModeRecord& record = mModes[mModeCount++];
        // The name reads width, height and refresh rate, such as 1920:1080:60.
        std::snprintf(record.mName, sizeof(record.mName), "%i:%i:%i", static_cast<int>(mode.mWidth),
                      static_cast<int>(mode.mHeight), static_cast<int>(mode.mRefreshRate));
        record.mWidth = mode.mWidth;
        record.mHeight = mode.mHeight;
        record.mRefreshRate = mode.mRefreshRate;
    }
    // The two render target checks just record what is possible; a format that is refused does not
    // make the function fail.
    if (mDirect3D->CheckDeviceFormat(0, deviceType, graphics::D3DFMT_X8R8G8B8, graphics::D3DUSAGE_RENDERTARGET,
                                     graphics::D3DRTYPE_TEXTURE, graphics::D3DFMT_A16B16G16R16F) == graphics::D3D_OK)
        mCapsSummary |= CAPS_RENDER_TO_A16B16G16R16F;
    if (mDirect3D->CheckDeviceFormat(0, deviceType, graphics::D3DFMT_X8R8G8B8, graphics::D3DUSAGE_RENDERTARGET,
                                     graphics::D3DRTYPE_TEXTURE, graphics::D3DFMT_A8R8G8B8) == graphics::D3D_OK)
        mCapsSummary |= CAPS_RENDER_TO_A8R8G8B8;
    return true;
}

// Shrinks an unusual size to a centred 16:9 area and returns true, or returns false when the
// aspect is already a known one. For 2560 by 1080 the result is 1920 by 1080 with the rectangle
// 320, 0, 2240, 1080. A non-positive size is replaced by the desktop's, so width and height can
// change even when the answer is false.
bool cHWRender::FixupResolution(int32_t* width, int32_t* height, graphics::tRect* rectangle) {
    if (*width <= 0 || *height <= 0) {
        // Nothing to measure an aspect by: the desktop's size stands in.
        GetDesktopResolution(width, height, nullptr);
    }
    const int32_t w = *width;
    const int32_t h = *height;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // The tolerance admits sizes that are nearly exact: 1366 by 768 is about 1.7786 against 1.7778
    // and stays as it is.
    for (float known : KNOWN_ASPECTS)
        if (std::fabs(aspect - known) <= 0.01f) return false;
    // The first candidate keeps the width and the second keeps the height. The products are taken
    // in 64 bits so that large sizes cannot overflow before the division.
    const int32_t candidates[2][2] = {{w, static_cast<int32_t>(static_cast<int64_t>(w) * 9 / 16)},
                                      {static_cast<int32_t>(static_cast<int64_t>(h) * 16 / 9), h}};
    for (const auto& candidate : candidates) {
        // A candidate may not exceed the given size in either direction. At 2560 by 1080 the first
        // would need a height of 1440 and is skipped.
        if (candidate[0] > w || candidate[1] > h) continue;
        const int32_t left = (w - candidate[0]) / 2;
        const int32_t top = (h - candidate[1]) / 2;
        // The edges are left, top, right and bottom, the last two being offset plus size. A caller
        // that does not need them may pass null.
        if (rectangle) *rectangle = {left, top, candidate[0] + left, candidate[1] + top};
        *width = candidate[0];
        *height = candidate[1];
        return true;
    }
    // Not reached for positive sizes: a shape narrower than 16:9 fits the first candidate, and a
    // wider one fits the second.
    dbAssert(false && "Tried to fixup resolution but failed miserably?");
    return false;
}

// Turns the requested size and rate into an entry of mModes and writes that entry back to the
// settings, so that the device is created with a mode the adapter listed.
void cHWRender::ChooseFullscreenMode() {
    tDisplaySettings& settings = mDisplaySettings;
    // Clears the fullscreen setting, which is why CreateDevice tests the setting again after this
    // call.
    if (mModeCount == 0) {
        // No mode to take: the window keeps the requested size.
        settings.mFullscreen = false;
        mModeIndex = 0;
        mRefreshRate = settings.mRefreshRate;
        return;
    }
    int32_t chosen = -1;
    for (int32_t i = 0; i < mModeCount; ++i) {
        const tDisplayModeRecord& mode = mModes[i];
        if (static_cast<int32_t>(mode.mWidth) != settings.mWidth ||
            static_cast<int32_t>(mode.mHeight) != settings.mHeight)
            continue;
        // An exact refresh rate ends the search at once. Otherwise the highest rate at that size
        // wins: asking for 75 where 60 and 100 exist gives 100.
        if (static_cast<int32_t>(mode.mRefreshRate) == settings.mRefreshRate) {
            chosen = i;
            break;
        }
        if (chosen < 0 || mode.mRefreshRate > mModes[chosen].mRefreshRate) chosen = i;
    }
    if (chosen < 0) {
        dbPrintf("Requested resolution is %dx%d, but this isn't supported.  Finding best match based on aspect of %f\n",
                 settings.mWidth, settings.mHeight, static_cast<double>(mDesktopAspect));
        auto aspectDifference = [this](const tDisplayModeRecord& mode) {
            return std::fabs(static_cast<float>(mode.mWidth) / static_cast<float>(mode.mHeight) - mDesktopAspect);
        };
        const float firstDifference = aspectDifference(mModes[0]);
        chosen = 0;
        for (int32_t i = 0; i < mModeCount; ++i) {
            const float difference = aspectDifference(mModes[i]);
            if (difference <= 1e-20f && difference < firstDifference) chosen = i;
        }
    }
    // The settings now hold the mode's own numbers, which FillPresentParameters and the resolution
    // fix-up read next.
    mModeIndex = chosen;
    settings.mWidth = static_cast<int32_t>(mModes[chosen].mWidth);
    settings.mHeight = static_cast<int32_t>(mModes[chosen].mHeight);
    settings.mRefreshRate = static_cast<int32_t>(mModes[chosen].mRefreshRate);
    mRefreshRate = settings.mRefreshRate;
}

void cHWRender::FillPresentParameters(bool fixedUp) {
    const tDisplaySettings& settings = mDisplaySettings;
    graphics::tPresentParameters& parameters = mPresentParameters;
    // Starts from default values, so no field carries over from an earlier fill.
    parameters = graphics::tPresentParameters{};
    parameters.mBackBufferWidth = static_cast<uint32_t>(settings.mWidth);
    parameters.mBackBufferHeight = static_cast<uint32_t>(settings.mHeight);
    parameters.mBackBufferFormat = graphics::D3DFMT_X8R8G8B8;
    parameters.mBackBufferCount = 0;
    parameters.mMultiSampleType = graphics::D3DMULTISAMPLE_NONE;
    parameters.mMultiSampleQuality = 0;
    // Direct3D 9 accepts a destination rectangle in Present only with the copy swap effect, and a
    // fixed-up picture needs one to sit centred in the window.
    parameters.mSwapEffect = fixedUp ? graphics::D3DSWAPEFFECT_COPY : graphics::D3DSWAPEFFECT_DISCARD;
    parameters.mDeviceWindow = nullptr;
    // The switch can force fullscreen here even though the setting itself remains windowed.
    parameters.mWindowed = !settings.mFullscreen && !IsSwitchOn(SWITCH_RENDER_FORCE_FULLSCREEN);
    parameters.mEnableAutoDepthStencil = true;
    parameters.mAutoDepthStencilFormat = graphics::D3DFMT_D24S8;
    parameters.mFlags = graphics::D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    // Direct3D 9 requires a rate of 0 for a windowed device.
    parameters.mFullScreenRefreshRateInHz = settings.mFullscreen ? static_cast<uint32_t>(mRefreshRate) : 0;
    parameters.mPresentationInterval =
        settings.mVerticalSync ? graphics::D3DPRESENT_INTERVAL_DEFAULT : graphics::D3DPRESENT_INTERVAL_IMMEDIATE;
    // Comes after the vertical sync choice because it overrides it. Presenting on every second
    // refresh gives 30 pictures a second on a 60 Hz mode; without driver support the interval
    // chosen above stays.
    if (IsSwitchOn(SWITCH_RENDER_FORCE_30HZ) && settings.mFullscreen) {
        if (mCaps.mPresentationIntervals & graphics::D3DPRESENT_INTERVAL_TWO)
            parameters.mPresentationInterval = graphics::D3DPRESENT_INTERVAL_TWO;
        else
            dbPrintf("WARNING: INI File requested 30Hz mode, but this driver doesn't support it.\n");
    }
}

// Succeeds only when the call reports OK and also delivers a device. The raw result goes back to
// the caller, which uses it to decide on a retry and to name the error.
bool cHWRender::TryCreateDevice(uint32_t adapter, int32_t deviceType, uint32_t vertexProcessing,
                                graphics::cDevice** device, int32_t* result) {
    *result = mDirect3D->CreateDevice(adapter, deviceType, mWindow,
                                      graphics::D3DCREATE_MULTITHREADED | vertexProcessing, mPresentParameters, device);
    return *result == graphics::D3D_OK && *device != nullptr;
}

// The order matters: the desktop aspect and the mode list feed the fullscreen choice, that choice
// feeds the fix-up, and the fix-up feeds the present parameters the device is created with.
bool cHWRender::CreateDevice() {
    GetDesktopResolution(nullptr, nullptr, &mDesktopAspect);
    if (!OpenInterface()) {
        ExitWithMessage(EXIT_FATAL_DEVICE_ERROR, NO_DEVICE_TEXT, FATAL_CAPTION);
        return false;
    }
    if (!CheckDeviceCaps(graphics::D3DDEVTYPE_HAL)) return false;

    if (mDisplaySettings.mFullscreen) ChooseFullscreenMode();
    // Tested a second time because the choice just above falls back to a window when the mode list
    // is empty.
    if (mDisplaySettings.mFullscreen) {
        ApplyWindowStyle(WS_POPUP | WS_SYSMENU);
    } else {
        ApplyWindowStyle(mDisplaySettings.mWindowStyle);
        mModeIndex = 0;
        mRefreshRate = mDisplaySettings.mRefreshRate;
    }
    mFixupRectangle = {};
    // Works on the settings in place, so the back buffer gets the reduced size while the rectangle
    // remembers where it belongs on the screen.
    const bool fixedUp = FixupResolution(&mDisplaySettings.mWidth, &mDisplaySettings.mHeight, &mFixupRectangle);
    mMultiSampleSetting = cScalabilityProfile::Instance().GetOptionValue(MSAA_TYPE);
    // A negative option value is stored as 0, no multisampling.
    if (mMultiSampleSetting < 0) mMultiSampleSetting = 0;
    FillPresentParameters(fixedUp);
    if (mDisplaySettings.mFullscreen) window::ClipCursorToWindow(mWindow, true);

    constexpr uint32_t HARDWARE = graphics::D3DCREATE_HARDWARE_VERTEXPROCESSING;
    constexpr uint32_t SOFTWARE = graphics::D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    graphics::cDevice* device = nullptr;
    int32_t result = graphics::D3D_OK;
    bool created = false;
    // The switches have a fixed precedence: software first, then the reference device, then the
    // profiling adapter. Only with all three off is the usual hardware attempt made.
    if (IsSwitchOn(SWITCH_RENDER_FORCESOFTWARE)) {
        if (IsSwitchOn(SWITCH_RENDER_FORCEREF)) {
            Trace("D3D CreateDevice: REF, SW\n");
            created = TryCreateDevice(0, graphics::D3DDEVTYPE_REF, SOFTWARE, &device, &result);
        } else {
            Trace("D3D CreateDevice: HAL, SW\n");
            created = TryCreateDevice(0, graphics::D3DDEVTYPE_HAL, SOFTWARE, &device, &result);
        }
    } else if (IsSwitchOn(SWITCH_RENDER_FORCEREF)) {
        Trace("D3D CreateDevice: REF, SW\n");
        created = TryCreateDevice(0, graphics::D3DDEVTYPE_REF, SOFTWARE, &device, &result);
    } else if (IsSwitchOn(SWITCH_RENDER_FORCENVPERFHUD)) {
        Trace("D3D CreateDevice for NVPerfHUD: Ref, HW\n");
        // Takes the last adapter in the list: with two adapters that is index 1. A count of 0 is
        // guarded so the index cannot wrap around.
        const uint32_t adapters = mDirect3D->GetAdapterCount();
        created =
            TryCreateDevice(adapters > 0 ? adapters - 1 : 0, graphics::D3DDEVTYPE_REF, HARDWARE, &device, &result);
    } else {
        Trace("D3D CreateDevice: HAL, HW\n");
        created = TryCreateDevice(0, graphics::D3DDEVTYPE_HAL, HARDWARE, &device, &result);
        // Software vertex processing is tried again only after an invalid call result; any other
        // error would not be cured by it and goes straight to the failure path.
        if (!created && result == graphics::D3DERR_INVALIDCALL)
            created = TryCreateDevice(0, graphics::D3DDEVTYPE_HAL, SOFTWARE, &device, &result);
    }
    if (!created) {
        // Everything after this point assumes a device.
        dbPrintf("The graphics device could not be created: %s\n", graphics::GetResultName(result));
        // A device may have been delivered along with a failing result; deleting a null pointer is
        // harmless.
        delete device;
        ExitWithMessage(EXIT_FATAL_DEVICE_ERROR, NO_DEVICE_TEXT, FATAL_CAPTION);
        return false;
    }
    // Must precede everything below that goes through Device(), such as CreateFixedResources,
    // which does nothing while no device is adopted.
    static_cast<cSubmitRender*>(this)->AdoptDevice(device);
    // Replaces the adapter's caps read earlier, so later queries describe the device actually
    // made.
    device->GetDeviceCaps(mCaps);
    // What the shell reports of the adapter comes from the device.
    shell::SetAdapterMemory(device->GetAvailableTextureMem());
    if (gAfterDeviceCreatedHook) gAfterDeviceCreatedHook(mWindow, mPresentParameters, device);
    mStereo.Initialise(device);
    CreateFixedResources();
    return true;
}

void cHWRender::CreateFixedResources() {
    graphics::cDevice* device = Device();
    if (!device) return;
    for (int32_t i = 0; i < NUM_FIXED_DECLARATIONS; ++i)
        mFixedDeclarations[i] = device->CreateVertexDeclaration(FIXED_DECLARATIONS[i]);
    static_cast<cDrawRender*>(this)->RestoreDeviceDefaults();
    // Direct3D 9 keeps managed resources across a Reset, so this buffer needs no entry in the
    // callback tables.
    mQuadIndexBuffer = device->CreateIndexBuffer(QUAD_INDEX_BUFFER_BYTES, graphics::D3DUSAGE_WRITEONLY,
                                                 graphics::D3DFMT_INDEX16, graphics::D3DPOOL_MANAGED);
    // The handle stays 0 and device creation still goes on to succeed; the declarations made above
    // remain usable.
    if (mQuadIndexBuffer == 0) {
        dbPrintf("The quad index buffer could not be created\n");
        return;
    }
    auto* indices = static_cast<uint16_t*>(device->LockBuffer(mQuadIndexBuffer, 0, 0, 0));
    if (!indices) return;
    // A strip of quads joined by repeated indices.
    for (int32_t k = 0; k < QUAD_INDEX_BUFFER_QUADS; ++k) {
        // Quad 0 gives 0, 1, 3, 2, 2, 4 and quad 1 gives 4, 5, 7, 6, 6, 8. In the strip 0, 1, 3
        // and 1, 3, 2 are the visible triangles, and the repeated 2 and 4 make empty ones that
        // lead to the next quad. Indices are 16 bits wide, so base + 4 fits for k up to 16382.
        const uint16_t base = static_cast<uint16_t>(4 * k);
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 3),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 4)};
        std::memcpy(indices + 6 * k, quad, sizeof(quad));
    }
    device->UnlockBuffer(mQuadIndexBuffer);
}

// Without a device the handles are just forgotten. Each one is zeroed after its release, so a
// second call releases nothing twice.
void cHWRender::ReleaseFixedResources() {
    graphics::cDevice* device = Device();
    for (graphics::tObject& declaration : mFixedDeclarations) {
        if (device && declaration) device->Release(declaration);
        declaration = 0;
    }
    if (device && mQuadIndexBuffer) device->Release(mQuadIndexBuffer);
    mQuadIndexBuffer = 0;
}

// Numbered from 1, so index 0 means no declaration and answers 0, like any index past the end.
graphics::tObject cHWRender::GetFixedDeclaration(int32_t index) const {
    return index >= 1 && index <= NUM_FIXED_DECLARATIONS ? mFixedDeclarations[index - 1] : 0;
}

// An entry out of range is ignored, and the two getters below answer 0 for it.
void cHWRender::SetModelDrawState(int32_t entry, uint32_t wordA, uint32_t wordB) {
    if (entry < 0 || entry >= NUM_MODEL_DRAW_STATES) return;
    mModelDrawStates[entry][0] = wordA;
    mModelDrawStates[entry][1] = wordB;
}

uint32_t cHWRender::GetModelDrawStateA(int32_t entry) const {
    return entry >= 0 && entry < NUM_MODEL_DRAW_STATES ? mModelDrawStates[entry][0] : 0;
}

uint32_t cHWRender::GetModelDrawStateB(int32_t entry) const {
    return entry >= 0 && entry < NUM_MODEL_DRAW_STATES ? mModelDrawStates[entry][1] : 0;
}

// ---- Modes ----

const tDisplayModeRecord* cHWRender::GetDisplayMode(int32_t index) const {
    // The record belongs to the mode list and the pointer is good until the list is freed or built
    // again.
    return index >= 0 && index < mModeCount ? &mModes[index] : nullptr;
}

// Finds the highest refresh rate at exactly this size that does not exceed the limit, or -1. With
// 60, 75 and 100 listed and a limit of 80 it picks 75; among equal rates the first stays.
int32_t cHWRender::FindDisplayMode(int32_t width, int32_t height, int32_t maxRefreshRate) const {
    int32_t found = -1;
    for (int32_t i = 0; i < mModeCount; ++i) {
        const tDisplayModeRecord& mode = mModes[i];
        if (static_cast<int32_t>(mode.mWidth) != width || static_cast<int32_t>(mode.mHeight) != height) continue;
        // Compared in 64 bits, so the unsigned rate is not mixed with a signed limit; a negative
        // limit then matches no mode.
        if (static_cast<int64_t>(mode.mRefreshRate) > maxRefreshRate) continue;
        if (found < 0 || mode.mRefreshRate > mModes[found].mRefreshRate) found = i;
    }
    return found;
}

// Prefers 800 by 600 at 60 Hz, then the last 800 by 600 entry at another rate, then entry 0. The 0
// is also returned for an empty list, so callers must check mModeCount.
int32_t cHWRender::GetDefaultDisplayMode() const {
    int32_t last = -1;
    for (int32_t i = 0; i < mModeCount; ++i) {
        if (mModes[i].mWidth != 800 || mModes[i].mHeight != 600) continue;
        if (mModes[i].mRefreshRate == 60) return i;
        last = i;
    }
    return last >= 0 ? last : 0;
}

// Type 1 is skipped, since in Direct3D 9 it is the non-maskable kind: level 0 gives 0, level 1
// gives 2 samples and level 15 gives 16.
int32_t cHWRender::MultiSampleLevelToType(int32_t level) { return level <= 0 ? 0 : level + 1; }

// The interface is made on first need and kept, so capability questions can be asked before any
// device exists.
bool cHWRender::OpenInterface() {
    if (!mDirect3D) mDirect3D = graphics::CreateInterface(graphics::D3D_SDK_VERSION);
    return mDirect3D != nullptr;
}

uint32_t cHWRender::GetMaxAnisotropy() {
    if (mDeviceInitialised) return mCaps.mMaxAnisotropy;
    // Before the device the adapter's caps answer, as the device will be made from them.
    graphics::tCaps caps;
    // A result of 1 means no anisotropic filtering beyond the ordinary, the answer when the
    // adapter cannot be asked.
    if (!OpenInterface() ||
        mDirect3D->GetDeviceCaps(graphics::D3DADAPTER_DEFAULT, graphics::D3DDEVTYPE_HAL, caps) != graphics::D3D_OK)
        return 1;
    return caps.mMaxAnisotropy;
}

bool cHWRender::IsMultiSampleTypeSupported(int32_t textureFormatCode, int32_t multiSampleLevel) {
    // Level 15 maps to 16 samples, the largest type Direct3D 9 has, so higher levels are refused
    // before the interface is opened.
    if (multiSampleLevel < 0 || multiSampleLevel > 15 || !OpenInterface()) return false;
    const int32_t result = mDirect3D->CheckDeviceMultiSampleType(
        graphics::D3DADAPTER_DEFAULT, graphics::D3DDEVTYPE_HAL, TextureFormatToD3DFormat(textureFormatCode),
        mPresentParameters.mWindowed, MultiSampleLevelToType(multiSampleLevel), nullptr);
    return result == graphics::D3D_OK;
}

void cHWRender::ApplyWindowStyle(uint32_t style) {
    // This platform's windows have no frame or caption: the style is kept for what reads it.
    mWindowStyle = style;
}

// Handles messages for at least the given time without sleeping in between. The loop tests the
// time at its end, so even 0 seconds empties the queue once.
void cHWRender::PumpMessages(float seconds) {
    const tTicks start = ReadTimer();
    window::tMessage message;
    do {
        while (window::PeekMessage(&message, true)) {
            // Posting the message back and returning must go together: staying in the loop would
            // fetch the same quit message again.
            if (message.mMessage == window::MSG_QUIT) {
                // The main loop ends on this message: it goes back for it to find.
                window::PostQuitMessage(static_cast<int32_t>(message.mWParam));
                return;
            }
            if (gPlatformMessageFilter && gPlatformMessageFilter(&message)) continue;
            window::TranslateMessage(&message);
            window::DispatchMessage(&message);
        }
    } while (TimerDeltaSeconds(start, ReadTimer()) < seconds);
}

// Prepares the new mode but does not reset the device: it updates settings and present parameters
// and leaves the reset to the next CheckDevice. Returns the mode's index, or -1 for a window whose
// size is not in the list.
int32_t cHWRender::ChangeVideoMode(int32_t width, int32_t height, bool fullscreen, bool verticalSync,
                                   int32_t refreshRate, int32_t multiSampleSetting) {
    int32_t mode = FindDisplayMode(width, height, refreshRate);
    // Fullscreen needs a listed mode, so an unknown size falls back to the default one; a window
    // may keep any size.
    if (mode == -1 && fullscreen) mode = GetDefaultDisplayMode();
    if (mModeCount == 0) mode = -1;  // nothing can be read from an empty list
    tDisplaySettings& settings = mDisplaySettings;
    // Nothing to do when every value matches. A mode of -1 is excluded, because two different
    // unlisted window sizes would both compare equal to it.
    if (fullscreen == settings.mFullscreen && mode != -1 && mode == mModeIndex &&
        multiSampleSetting == mMultiSampleSetting && verticalSync == settings.mVerticalSync &&
        refreshRate == mRefreshRate)
        return mode;
    // Waits for the draws in flight before the settings and present parameters change. The early
    // return above avoids this wait when nothing differs.
    cDrawRender::WaitForAllDrawsFinished();

    settings.mFullscreen = fullscreen && mode != -1;
    settings.mVerticalSync = verticalSync;
    mModeIndex = mode;
    mMultiSampleSetting = multiSampleSetting;
    mRefreshRate = refreshRate;
    settings.mRefreshRate = refreshRate;
    // A listed mode supplies the size; otherwise the requested one is used, which may be
    // non-positive and is then replaced by the fix-up.
    settings.mWidth = mode != -1 ? static_cast<int32_t>(mModes[mode].mWidth) : width;
    settings.mHeight = mode != -1 ? static_cast<int32_t>(mModes[mode].mHeight) : height;
    // Cleared first because the fix-up writes the rectangle only when it shrinks the picture; an
    // old one would otherwise survive.
    mFixupRectangle = {};
    const bool fixedUp = FixupResolution(&settings.mWidth, &settings.mHeight, &mFixupRectangle);
    // Rewrites just the fields a mode change affects; the formats, depth buffer and flags stay as
    // FillPresentParameters set them.
    graphics::tPresentParameters& parameters = mPresentParameters;
    parameters.mBackBufferWidth = static_cast<uint32_t>(settings.mWidth);
    parameters.mBackBufferHeight = static_cast<uint32_t>(settings.mHeight);
    parameters.mPresentationInterval =
        verticalSync ? graphics::D3DPRESENT_INTERVAL_DEFAULT : graphics::D3DPRESENT_INTERVAL_IMMEDIATE;
    parameters.mFullScreenRefreshRateInHz = settings.mFullscreen ? static_cast<uint32_t>(refreshRate) : 0;
    parameters.mWindowed = !settings.mFullscreen;
    parameters.mSwapEffect = fixedUp ? graphics::D3DSWAPEFFECT_COPY : graphics::D3DSWAPEFFECT_DISCARD;

    if (settings.mFullscreen) {
        ApplyWindowStyle(WS_POPUP | WS_SYSMENU);
    } else {
        // A frameless window: its rectangle is its client area.
        if (mWindow) window::MoveWindow(mWindow, 0, 0);
        ApplyWindowStyle(settings.mWindowStyle);
    }
    PumpMessages(mModeChangePumpSeconds);
    // Makes CheckDevice treat a healthy device as one needing a reset. It is raised after the
    // parameters are complete, since the reset reads them.
    mForceReset = true;
    return mode;
}

// ---- Loss and reset ----

namespace {

template <typename tSlot, typename tFunction>
void AddCallback(tSlot (&table)[cHWRender::NUM_DEVICE_CALLBACKS], tFunction function, int32_t priority, void* data) {
    // The range is asserted and then tested again, so a bad priority is turned away even where
    // asserts do not stop the program. CallByPriority would not reach such an entry.
    dbAssert(priority >= 0 && priority <= cHWRender::MAX_CALLBACK_PRIORITY);
    if (priority < 0 || priority > cHWRender::MAX_CALLBACK_PRIORITY) return;
    // Takes the first free slot, which may be one freed earlier, so slot order is not always
    // registration order. Repeated registrations are not merged, and a full table leaves the
    // function unregistered.
    for (tSlot& slot : table) {
        if (slot.mFunction) continue;
        slot = {function, priority, data};
        return;
    }
}

template <typename tSlot, typename tFunction>
void RemoveCallback(tSlot (&table)[cHWRender::NUM_DEVICE_CALLBACKS], tFunction function, void* data) {
    for (tSlot& slot : table) {
        // Function and data must both match, so one function can serve several objects. One call
        // clears one slot.
        if (slot.mFunction != function || slot.mData != data) continue;
        slot = tSlot{};
        return;
    }
}

// Every entry of priority 0, then 1, ... 4, each in slot order.
template <typename tSlot, typename tCall>
void CallByPriority(const tSlot (&table)[cHWRender::NUM_DEVICE_CALLBACKS], tCall call) {
    // One pass over the table per priority: slots holding priorities 2, 0 and 2 are called as slot
    // 1, slot 0, slot 2. Empty slots are passed over.
    for (int32_t priority = 0; priority <= cHWRender::MAX_CALLBACK_PRIORITY; ++priority)
        for (const tSlot& slot : table)
            if (slot.mFunction && slot.mPriority == priority) call(slot);
}

// The chart the GPU timings go to; none while the charts are off.
cChartzFrameTracker* GpuFrameTracker() {
    // Callers must accept null, which means the timing is measured but not charted.
    return gChartzManager.mMaxFrameTrackers > 0 ? cChartzManager::GetFrameTracker("gpu") : nullptr;
}

}  // namespace

void cHWRender::RegisterManagerCallback(tManagerCallback function, int32_t priority, void* data) {
    AddCallback(mLostTable, function, priority, data);
}

void cHWRender::RegisterDeviceCallback(tDeviceCallback function, int32_t priority, void* data) {
    AddCallback(mResetTable, function, priority, data);
}

void cHWRender::UnregisterManagerCallback(tManagerCallback function, void* data) {
    RemoveCallback(mLostTable, function, data);
}

void cHWRender::UnregisterDeviceCallback(tDeviceCallback function, void* data) {
    RemoveCallback(mResetTable, function, data);
}

// Drives loss and recovery: the loss callbacks let go of device objects, Reset runs, and after a
// success the state is rebuilt before the reset callbacks recreate their objects.
void cHWRender::CheckDevice() {
    graphics::cDevice* device = Device();
    if (!device) return;
    int32_t result = device->TestCooperativeLevel();
    // Keeps the device's own answer, before a forced reset changes the local copy.
    mLastCooperativeLevel = result;
    // The request is used up even if the device is lost right now. The new mode is not forgotten,
    // because the later reset uses the same mPresentParameters.
    if (mForceReset) {
        mForceReset = false;
        if (result == graphics::D3D_OK) result = graphics::D3DERR_DEVICENOTRESET;
    }
    // A device that is still lost returns here as well; Direct3D 9 allows a Reset only once it
    // reports that it can be reset.
    if (result != graphics::D3DERR_DEVICENOTRESET) return;

    // Must finish before Reset, which Direct3D 9 refuses while resources of the default pool are
    // still alive.
    CallByPriority(mLostTable, [](const tManagerSlot& slot) { slot.mFunction(true, slot.mData); });
    device->EvictManagedResources();
    ReleaseGPUTimingQueries();
    const int32_t reset = device->Reset(mPresentParameters);
    if (gAfterDeviceResetHook) gAfterDeviceResetHook(mPresentParameters);

    if (reset == graphics::D3D_OK) {
        cDrawRender* draw = static_cast<cDrawRender*>(this);
        // A Reset puts the device's states back to their defaults, so cached values would make
        // later commands skip states that are no longer set.
        draw->ResetCommandStateCache();
        if (!mPresentParameters.mWindowed) window::ClipCursorToWindow(mWindow, true);
        draw->RestoreDeviceDefaults();
        // Called last, so the callbacks meet a device with its default states already restored.
        CallByPriority(mResetTable, [](const tDeviceSlot& slot) { slot.mFunction(slot.mData); });
        return;
    }
    for (const tFatalReset& fatal : FATAL_RESETS) {
        if (fatal.mResult != reset) continue;
        ExitWithMessage(EXIT_FATAL_DEVICE_ERROR, fatal.mText, FATAL_CAPTION);
        return;
    }
    // Any other failure: the next frame tests again.
}

// ---- GPU timing ----

void cHWRender::ReleaseGPUTimingQueries() {
    // Empties the whole ring, finished or not. Scopes open at this moment are forgotten and their
    // times are not charted.
    graphics::cDevice* device = Device();
    for (tGPUTimingEntry& entry : mGPUTimings) {
        if (device && entry.mStart) device->Release(entry.mStart);
        if (device && entry.mEnd) device->Release(entry.mEnd);
        entry = tGPUTimingEntry{};
    }
    mGPUTimingRead = 0;
    mGPUTimingWrite = 0;
    mGPUTimingScopeCount = 0;
}

// Reads finished timings oldest first and stops at the first one not ready, so it does not wait
// for the GPU. A non-empty ring requires a device, which BeginGPUTiming has checked.
void cHWRender::CollectGPUTimings() {
    graphics::cDevice* device = Device();
    while (mGPUTimingRead != mGPUTimingWrite) {
        const uint32_t index = mGPUTimingRead % NUM_GPU_TIMING_ENTRIES;
        // The end stamp of an open scope has not been issued yet, so its query must not be read.
        for (int32_t i = 0; i < mGPUTimingScopeCount; ++i)
            if (mGPUTimingScopes[i] == mGPUTimingRead) return;  // still open
        tGPUTimingEntry& entry = mGPUTimings[index];
        uint64_t end = 0;
        // The end stamp is issued after the start stamp, so once it is available the start can be
        // read too.
        if (device->GetQueryData(entry.mEnd, &end, sizeof(end), 0) != graphics::D3D_OK) return;
        uint64_t start = 0;
        device->GetQueryData(entry.mStart, &start, sizeof(start), 0);
        // The result arrives some frames late; this credits it to the frame in which the scope was
        // opened.
        if (cChartzFrameTracker* tracker = GpuFrameTracker()) tracker->SetFrame(entry.mFrame);
        // The frequency times 0.001 is ticks per millisecond: 54000 ticks at 27000000 per second
        // are 2 ms. An unknown frequency adds nothing, which also avoids dividing by zero.
        if (entry.mCounter && mTimestampFrequency > 0)
            entry.mCounter->Add(static_cast<float>(static_cast<double>(end - start) /
                                                   (static_cast<double>(mTimestampFrequency) * 0.001)));
        device->Release(entry.mStart);
        device->Release(entry.mEnd);
        entry = tGPUTimingEntry{};
        ++mGPUTimingRead;
    }
}

void cHWRender::BeginGPUTiming(const char* name) {
    if (!IsSwitchOn(SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES)) return;
    graphics::cDevice* device = Device();
    if (!device) return;
    // Asked for until it is known, then kept until shutdown. A failure leaves 0, and the next
    // timing tries again.
    if (mTimestampFrequency == 0) {
        const graphics::tObject query = device->CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMPFREQ);
        if (query) {
            device->IssueQuery(query, graphics::D3DISSUE_END);
            int32_t result;
            // Waits in place until the answer arrives; the flush flag sends the query to the GPU
            // so that the wait can end.
            while ((result = device->GetQueryData(query, &mTimestampFrequency, sizeof(mTimestampFrequency),
                                                  graphics::D3DGETDATA_FLUSH)) == graphics::S_FALSE) {
            }
            if (result != graphics::D3D_OK) mTimestampFrequency = 0;
            device->Release(query);
        }
    }
    CollectGPUTimings();
    // Both counters only run upward between resets and their difference is the number of entries
    // in use: read 5 and write 9 mean four. Collecting just before this frees as many as possible.
    if (mGPUTimingWrite - mGPUTimingRead >= static_cast<uint32_t>(NUM_GPU_TIMING_ENTRIES)) {
        dbPrintf("ERROR: Out of GPU timing queries.\n");
        return;
    }
    if (mGPUTimingScopeCount >= MAX_GPU_TIMING_SCOPES) {
        dbPrintf("ERROR: GPU timing query stack overflow.\n");
        return;
    }
    tGPUTimingEntry& entry = mGPUTimings[mGPUTimingWrite % NUM_GPU_TIMING_ENTRIES];
    entry.mStart = device->CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMP);
    entry.mEnd = device->CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMP);
    cChartzFrameTracker* tracker = GpuFrameTracker();
    entry.mCounter = gChartzManager.mMaxCounters > 0 && tracker ? cChartzManager::GetCounter(name, tracker) : nullptr;
    entry.mFrame = static_cast<const cSubmitRender*>(this)->GetFrameNumber();
    // Stores the running number rather than the ring slot, because CollectGPUTimings compares it
    // with its read counter to recognise an open scope.
    mGPUTimingScopes[mGPUTimingScopeCount++] = mGPUTimingWrite;
    // A Direct3D 9 timestamp query has no begin, so the start time is also taken by issuing an
    // end.
    device->IssueQuery(entry.mStart, graphics::D3DISSUE_END);
    ++mGPUTimingWrite;
}

void cHWRender::EndGPUTiming() {
    if (!IsSwitchOn(SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES)) return;
    graphics::cDevice* device = Device();
    if (!device) return;
    if (mGPUTimingScopeCount == 0) {
        dbPrintf("ERROR: GPU timing query stack overflow.\n");
        return;
    }
    // Closed even with the ring full: a scope left open would stop the collection for good.
    const uint32_t opened = mGPUTimingScopes[--mGPUTimingScopeCount];
    device->IssueQuery(mGPUTimings[opened % NUM_GPU_TIMING_ENTRIES].mEnd, graphics::D3DISSUE_END);
}

// ---- Which scalability values the device can offer ----

namespace {

// Answers for the scalability profile which option values this machine can offer. Multisampling
// and texture filtering are put to the device; any other valid option accepts every value that
// exists.
class cDeviceAvailabilityCheck final : public cScalabilityAvailabilityCheck {
public:
    bool IsAvailable(int32_t option, int32_t value) override {
        if (option < 0 || option >= NUM_SCALABILITY_OPTIONS) return false;
        const tScalabilityValue* entry = cScalabilityProfile::GetValue(value);
        if (entry == nullptr) return false;
        if (option != MSAA_TYPE && option != TEXTURE_FILTERING) return true;
        // Without a render object there is no device to ask: only what needs none is offered.
        if (!RenderObjectExists()) return entry->mInt <= (option == MSAA_TYPE ? 0 : 1);
        cSubmitRender& render = cSubmitRender::Instance();
        // Format code 0 is A8R8G8B8, the first row of the format table.
        if (option == MSAA_TYPE) return render.IsMultiSampleTypeSupported(0, entry->mInt);
        // A negative setting becomes a very large unsigned number here and is therefore refused.
        return static_cast<uint32_t>(entry->mInt) <= render.GetMaxAnisotropy();
    }
};

}  // namespace

// One shared object, made on the first call and kept until the program ends, so callers may hold
// the reference.
cScalabilityAvailabilityCheck& GetRenderAvailabilityCheck() {
    static cDeviceAvailabilityCheck check;
    return check;
}
