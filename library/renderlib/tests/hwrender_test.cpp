/*
 * Drives the hardware render layer through mode choice, device creation, resets, GPU timing and
 * frame end, against a null graphics interface that answers from a script. A test fills a
 * tNullScript, hands it over with Script(), calls Init(), and then compares what the null
 * interface and device recorded with the expected values. The script has to be in place before
 * Init(), because the mode list, the capabilities and the creation results are read from it there.
 * Hooks and callbacks are plain functions, so they report through the globals of the unnamed
 * namespace. Tests that run a table destroy and recreate the render object for each row, so that
 * no device or mode list carries over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "tools/renderdata/renderdata.h"

namespace {

using graphics::eCall;
using testsupport::cAssertRecorder;

// The arguments of one exit request. The texts are copied into strings, so they can be compared
// after the caller's buffers are gone.
struct tExit {
    int32_t mCode;
    std::string mText;
    std::string mCaption;
};
std::vector<tExit> gExits;
// Returns to its caller where a real exit would not, so the layer carries on after asking for the
// exit. That is why the tests check the result of Init() as well as this list. Both texts must be
// non-null, as strings are built from them.
void RecordExit(int32_t code, const char* text, const char* caption) { gExits.push_back({code, text, caption}); }

// Shared by the lost and the reset callbacks, so that one list shows the order across both tables.
std::vector<std::string> gCallbackOrder;
// The data pointer is the one given at registration and must point to a zero-terminated string
// here; "b" is recorded as "lost b".
void RecordLost(bool lost, void* data) {
    EXPECT_TRUE(lost);
    gCallbackOrder.push_back(std::string("lost ") + static_cast<const char*>(data));
}
void RecordReset(void* data) { gCallbackOrder.push_back(std::string("reset ") + static_cast<const char*>(data)); }

// Holds the device from the latest call of the created hook. SetUp does not clear it, so it means
// something only after an Init() with RecordCreated installed.
graphics::cDevice* gCreatedDevice = nullptr;
bool RecordCreated(window::cWindow*, graphics::tPresentParameters&, graphics::cDevice* device) {
    gCreatedDevice = device;
    return true;
}
int32_t gEndOfSceneHookCalls = 0;
void RecordEndOfScene() { ++gEndOfSceneHookCalls; }
int32_t gResetHookCalls = 0;
int32_t RecordResetHook(const graphics::tPresentParameters&) {
    ++gResetHookCalls;
    return 0;
}

// Gives the mode the one format that the mode list test shows being kept. A mode in another format
// has to be written out as a full initialiser.
graphics::tDisplayMode Mode(uint32_t width, uint32_t height, uint32_t refresh) {
    return {width, height, refresh, graphics::D3DFMT_X8R8G8B8};
}

// A fresh render object on a scripted null interface, the headless display (a 1920 x 1080 desktop),
// exits recorded instead of taken, and the switches as they were.
class HardwareLayerTest : public ::testing::Test {
protected:
    // The switches are saved before a test can change them, and the headless driver and the exit
    // hook are in place before the render object is created. mRender is fetched once and used on
    // after DestroyRenderObject() and CreateRenderObject(), so the tests depend on the instance
    // keeping its address.
    void SetUp() override {
        cAssertRecorder::Clear();
        gExits.clear();
        gCallbackOrder.clear();
        std::memcpy(mSavedSwitches, gSystemSwitches, sizeof(mSavedSwitches));
        window::SelectDriver(window::eDriver::Headless);
        SetDeviceExitHook(RecordExit);
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        mRender->SetModeChangePumpSeconds(0.0f);
    }
    // The hooks, switches, driver and adapter memory are process-wide and would leak into the next
    // test if they were not put back. The exit hook stays installed until the render object is
    // destroyed, so an exit asked for during destruction is still recorded.
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        mRender->SetModeChangePumpSeconds(2.0f);
        SetDeviceExitHook(nullptr);
        gAfterDeviceCreatedHook = nullptr;
        gAfterDeviceResetHook = nullptr;
        gBeforeEndOfSceneHook = nullptr;
        shell::SetAdapterMemory(0);
        window::SelectDriver(window::eDriver::Automatic);
        std::memcpy(gSystemSwitches, mSavedSwitches, sizeof(mSavedSwitches));
        cAssertRecorder::Clear();
    }
    // The new interface is handed to the render object and the fixture never deletes it. Use the
    // returned reference only while that render object still holds the interface, and call
    // Script() again after each recreation.
    graphics::cNullInterface& Script(const graphics::tNullScript& script) {
        auto* direct3d = new graphics::cNullInterface(script);
        mRender->SetInterface(direct3d);
        return *direct3d;
    }
    // InitDevice() is passed just the size, so the settings must be stored first: fullscreen,
    // refresh rate, vertical sync and window style reach it through them. The result is false when
    // creation fails or the shader versions are too low.
    bool Init(const tDisplaySettings& settings) {
        mRender->SetDisplaySettings(settings);
        return mRender->InitDevice(settings.mWidth, settings.mHeight, 0, 0, 0);
    }
    static tDisplaySettings Windowed(int32_t width = 1280, int32_t height = 720) {
        tDisplaySettings settings;
        settings.mWidth = width;
        settings.mHeight = height;
        settings.mWindowStyle = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
        return settings;
    }
    // Built on Windowed(), so the settings still carry the overlapped window style; the layer
    // itself has to replace it with a popup style.
    static tDisplaySettings Fullscreen(int32_t width, int32_t height, int32_t refresh) {
        tDisplaySettings settings = Windowed(width, height);
        settings.mFullscreen = true;
        settings.mRefreshRate = refresh;
        return settings;
    }
    // The cast is unchecked and holds because the devices in these tests are null devices. Call it
    // afresh after Init() or a recreation, since the device changes.
    graphics::cNullDevice& Device() { return *static_cast<graphics::cNullDevice*>(mRender->GetDevice()); }
    static void Switch(eSystemSwitch which, bool on) { gSystemSwitches[which] = on ? 1 : 0; }

    cDrawRender* mRender = nullptr;
    uint8_t mSavedSwitches[SYSTEM_SWITCH_COUNT] = {};
};

// The result tells whether the size was cut down to 16:9, not whether the arguments were written:
// 0 x 0 returns false and still comes back as the desktop size. Where the result is false, the
// rectangle must stay as it was constructed.
TEST_F(HardwareLayerTest, FixupResolutionKeepsKnownAspectsAndCentresTheLargestSixteenByNine) {
    struct tCase {
        int32_t mWidth, mHeight;
        bool mChanged;
        int32_t mNewWidth, mNewHeight;
        graphics::tRect mRectangle;
    };
    // At 2560 x 1080 the height limits the picture: 1080 * 16 / 9 = 1920, and (2560 - 1920) / 2 =
    // 320 gives left 320 and right 2240. At 1024 x 1024 the width limits it: 1024 * 9 / 16 = 576,
    // and (1024 - 576) / 2 = 224 gives top 224 and bottom 800. 1366 x 768 is not exactly 16:9 and
    // is kept all the same.
    const tCase cases[] = {
        {1280, 1024, false, 1280, 1024, {}},
        {1366, 768, false, 1366, 768, {}},
        {1280, 720, false, 1280, 720, {}},
        {1920, 1200, false, 1920, 1200, {}},
        {2560, 1080, true, 1920, 1080, {320, 0, 2240, 1080}},
        {1024, 1024, true, 1024, 576, {0, 224, 1024, 800}},
        {0, 0, false, 1920, 1080, {}},  // no size: the desktop's
    };
    for (const tCase& c : cases) {
        int32_t width = c.mWidth;
        int32_t height = c.mHeight;
        graphics::tRect rectangle;
        EXPECT_EQ(cHWRender::FixupResolution(&width, &height, &rectangle), c.mChanged) << c.mWidth << "x" << c.mHeight;
        EXPECT_EQ(width, c.mNewWidth);
        EXPECT_EQ(height, c.mNewHeight);
        EXPECT_EQ(rectangle.mLeft, c.mRectangle.mLeft);
        EXPECT_EQ(rectangle.mTop, c.mRectangle.mTop);
        EXPECT_EQ(rectangle.mRight, c.mRectangle.mRight);
        EXPECT_EQ(rectangle.mBottom, c.mRectangle.mBottom);
    }
}

// Of the nine scripted modes seven remain: 640 x 480 is too small and the R5G6B5 mode has the
// wrong format. The others keep the script's order, so index 6 is 800 x 600 at 72 Hz, and the
// indices below depend on that order.
TEST_F(HardwareLayerTest, TheModeListHoldsLargeEnoughDisplayModesAndFindsModesByRefreshRate) {
    graphics::tNullScript script;
    script.mModes = {Mode(1024, 768, 60), Mode(1024, 768, 70), Mode(1024, 768, 75),
                     Mode(1024, 768, 85), Mode(800, 600, 75),  Mode(800, 600, 60),
                     Mode(800, 600, 72),  Mode(640, 480, 60),  {1280, 720, 60, graphics::D3DFMT_R5G6B5}};
    Script(script);
    ASSERT_TRUE(Init(Windowed()));
    ASSERT_EQ(mRender->GetDisplayModeCount(), 7);
    EXPECT_STREQ(mRender->GetDisplayMode(0)->mName, "1024:768:60");
    EXPECT_EQ(mRender->GetDisplayMode(6)->mRefreshRate, 72u);
    // The rate acts as an upper limit, not as an exact match: 1000 finds index 3 at 85 Hz, while
    // 59 finds nothing because the lowest rate of that size is 60.
    EXPECT_EQ(mRender->FindDisplayMode(1024, 768, 75), 2);
    EXPECT_EQ(mRender->FindDisplayMode(1024, 768, 59), -1);
    EXPECT_EQ(mRender->FindDisplayMode(1024, 768, 1000), 3);
    EXPECT_EQ(mRender->FindDisplayMode(1280, 720, 60), -1);  // not X8R8G8B8
    EXPECT_EQ(mRender->GetDefaultDisplayMode(), 5);          // 800 x 600 at 60 Hz

    struct tCase {
        std::vector<graphics::tDisplayMode> mModes;
        int32_t mDefault;
    };
    // Without an 800 x 600 mode at 60 Hz the last 800 x 600 mode is the default, and without that
    // size index 0 is. An empty list gives 0 too, so a default of 0 does not prove that a mode
    // exists.
    const tCase cases[] = {
        {{Mode(800, 600, 75), Mode(800, 600, 72), Mode(1024, 768, 60)}, 1},  // the last 800 x 600
        {{Mode(1024, 768, 60), Mode(1280, 720, 60)}, 0},
        {{}, 0},
    };
    for (const tCase& c : cases) {
        DestroyRenderObject();
        ASSERT_TRUE(CreateRenderObject());
        // Only the modes change from row to row; the rest of the script keeps its default values.
        script.mModes = c.mModes;
        Script(script);
        ASSERT_TRUE(Init(Windowed()));
        EXPECT_EQ(mRender->GetDefaultDisplayMode(), c.mDefault);
    }
}

// The table covers which switch wins when several are on, and the second attempt after a refused
// creation.
TEST_F(HardwareLayerTest, CreationFollowsTheSwitchesInOrderWithItsTraceAndFlags) {
    struct tCase {
        bool mSoftware, mReference, mPerfHud;
        std::vector<int32_t> mResults;
        const char* mTrace;
        std::vector<uint32_t> mFlags;  // of each attempt
        int32_t mDeviceType;
        uint32_t mAdapter;
    };
    // In the second row the refused 0x44 attempt is followed by one with 0x24, yet the trace keeps
    // its single line. The reference switch alone is enough for software processing, as the fifth
    // row shows. The PerfHUD switch has an effect only when the other two are off; it then takes
    // adapter 1 of the two scripted and the reference type.
    const tCase cases[] = {
        {false, false, false, {}, "D3D CreateDevice: HAL, HW\n", {0x44}, graphics::D3DDEVTYPE_HAL, 0},
        {false,
         false,
         false,
         {graphics::D3DERR_INVALIDCALL},
         "D3D CreateDevice: HAL, HW\n",
         {0x44, 0x24},
         graphics::D3DDEVTYPE_HAL,
         0},
        {true, true, false, {}, "D3D CreateDevice: REF, SW\n", {0x24}, graphics::D3DDEVTYPE_REF, 0},
        {true, false, true, {}, "D3D CreateDevice: HAL, SW\n", {0x24}, graphics::D3DDEVTYPE_HAL, 0},
        {false, true, true, {}, "D3D CreateDevice: REF, SW\n", {0x24}, graphics::D3DDEVTYPE_REF, 0},
        {false, false, true, {}, "D3D CreateDevice for NVPerfHUD: Ref, HW\n", {0x44}, graphics::D3DDEVTYPE_REF, 1},
    };
    for (const tCase& c : cases) {
        DestroyRenderObject();
        ASSERT_TRUE(CreateRenderObject());
        // All three switches are written for every row, so none is left on from the row before.
        Switch(SWITCH_RENDER_FORCESOFTWARE, c.mSoftware);
        Switch(SWITCH_RENDER_FORCEREF, c.mReference);
        Switch(SWITCH_RENDER_FORCENVPERFHUD, c.mPerfHud);
        graphics::tNullScript script;
        script.mAdapterCount = 2;
        script.mCreateResults = c.mResults;
        graphics::cNullInterface& direct3d = Script(script);
        gAfterDeviceCreatedHook = RecordCreated;
        ASSERT_TRUE(Init(Windowed()));
        EXPECT_STREQ(mRender->GetCreationTrace(0), c.mTrace);
        EXPECT_EQ(mRender->GetCreationTrace(1), nullptr);
        const std::vector<graphics::cNullInterface::tCreation> creations = direct3d.GetCreations();
        // This has to stop the test on a mismatch, because the loop below indexes mFlags by the
        // number of creations, and back() needs at least one.
        ASSERT_EQ(creations.size(), c.mFlags.size()) << c.mTrace;
        for (size_t i = 0; i < creations.size(); ++i) EXPECT_EQ(creations[i].mArguments.mBehaviorFlags, c.mFlags[i]);
        EXPECT_EQ(creations.back().mArguments.mDeviceType, c.mDeviceType);
        EXPECT_EQ(creations.back().mArguments.mAdapter, c.mAdapter);
        EXPECT_EQ(mRender->GetDevice(), direct3d.GetLastDevice());
        EXPECT_EQ(gCreatedDevice, direct3d.GetLastDevice());
        EXPECT_TRUE(gExits.empty());
    }
}

// Both the first attempt and the fallback are scripted to fail. The exit must be asked for once,
// not once per attempt, and the device that the render object had before Init() must still be the
// current one.
TEST_F(HardwareLayerTest, ALastCreationThatFailsEndsTheProcessAsAFatalError) {
    graphics::tNullScript script;
    script.mCreateResults = {graphics::D3DERR_INVALIDCALL, graphics::D3DERR_INVALIDCALL};
    graphics::cNullInterface& direct3d = Script(script);
    graphics::cDevice* before = mRender->GetDevice();
    EXPECT_FALSE(Init(Windowed()));
    ASSERT_EQ(gExits.size(), 1u);
    EXPECT_EQ(gExits[0].mCode, -1);
    EXPECT_EQ(gExits[0].mCaption, "Fatal Error");
    EXPECT_EQ(direct3d.GetCreations().size(), 2u);
    EXPECT_EQ(mRender->GetDevice(), before);
    EXPECT_FALSE(mRender->IsDeviceInitialised());
}

// Vertex and pixel shaders must both reach 3.0; one of them is not enough. The check comes before
// device creation, so the interface has no creations recorded when it fails.
TEST_F(HardwareLayerTest, BelowShaderModelThreeTheGameEndsWith196) {
    struct tCase {
        uint32_t mVertex, mPixel;
        bool mExits;
    };
    const tCase cases[] = {
        {graphics::D3DVS_VERSION(3, 0), graphics::D3DPS_VERSION(2, 0), true},
        {graphics::D3DVS_VERSION(2, 0), graphics::D3DPS_VERSION(3, 0), true},
        {graphics::D3DVS_VERSION(3, 0), graphics::D3DPS_VERSION(3, 0), false},
    };
    for (const tCase& c : cases) {
        DestroyRenderObject();
        ASSERT_TRUE(CreateRenderObject());
        gExits.clear();
        graphics::tNullScript script;
        script.mCaps.mVertexShaderVersion = c.mVertex;
        script.mCaps.mPixelShaderVersion = c.mPixel;
        script.mRenderTargetFormats = {graphics::D3DFMT_A8R8G8B8};
        graphics::cNullInterface& direct3d = Script(script);
        EXPECT_EQ(Init(Windowed()), !c.mExits);
        if (c.mExits) {
            ASSERT_EQ(gExits.size(), 1u);
            EXPECT_EQ(gExits[0].mCode, 196);
            EXPECT_EQ(gExits[0].mText, "Gravemarch 2 doesn't support your graphics card.");
            EXPECT_EQ(gExits[0].mCaption, "Gravemarch 2");
            EXPECT_TRUE(direct3d.GetCreations().empty());
        } else {
            EXPECT_TRUE(gExits.empty());
            // Compares the whole mask, so a further capability bit would fail the test. The render
            // target bit is there because A8R8G8B8 is the one format the script offers.
            EXPECT_EQ(mRender->GetCapsSummary(), cHWRender::CAPS_VERTEX_SHADER_3 | cHWRender::CAPS_PIXEL_SHADER_3 |
                                                     cHWRender::CAPS_RENDER_TO_A8R8G8B8);
        }
    }
}

// An interval of two needs three things at once: fullscreen, the 30 Hz switch and support in the
// capabilities. If one is missing, the interval follows vertical sync.
TEST_F(HardwareLayerTest, PresentationParametersFollowTheSettingsAndSwitches) {
    struct tCase {
        bool mFullscreen, mVerticalSync, mForce30, mIntervalTwo, mForceFullscreen;
        uint32_t mInterval;
        bool mWindowed;
        uint32_t mRefresh;
    };
    const uint32_t immediate = graphics::D3DPRESENT_INTERVAL_IMMEDIATE;
    // The third and fourth rows differ only in the support for an interval of two. In the last row
    // the switch forces fullscreen on windowed settings: mWindowed becomes false, but the refresh
    // rate stays 0 and the window keeps its overlapped style.
    const tCase cases[] = {
        {false, false, false, true, false, immediate, true, 0},
        {false, true, false, true, false, graphics::D3DPRESENT_INTERVAL_DEFAULT, true, 0},
        {true, false, true, true, false, graphics::D3DPRESENT_INTERVAL_TWO, false, 75},
        {true, false, true, false, false, immediate, false, 75},  // the warning; the interval stays
        {false, false, true, true, false, immediate, true, 0},    // windowed: never two
        {false, false, false, true, true, immediate, false, 0},
    };
    for (const tCase& c : cases) {
        DestroyRenderObject();
        ASSERT_TRUE(CreateRenderObject());
        Switch(SWITCH_RENDER_FORCE_30HZ, c.mForce30);
        Switch(SWITCH_RENDER_FORCE_FULLSCREEN, c.mForceFullscreen);
        graphics::tNullScript script;
        script.mModes = {Mode(1280, 720, 60), Mode(1280, 720, 75)};
        script.mCaps.mPresentationIntervals =
            immediate | graphics::D3DPRESENT_INTERVAL_ONE | (c.mIntervalTwo ? graphics::D3DPRESENT_INTERVAL_TWO : 0);
        graphics::cNullInterface& direct3d = Script(script);
        // 85 Hz is not among the scripted modes, so the fullscreen rows come out at 75, the
        // highest rate of that size.
        tDisplaySettings settings = c.mFullscreen ? Fullscreen(1280, 720, 85) : Windowed();
        settings.mVerticalSync = c.mVerticalSync;
        ASSERT_TRUE(Init(settings));
        const graphics::tPresentParameters parameters = direct3d.GetCreations().back().mParameters;
        EXPECT_EQ(parameters.mPresentationInterval, c.mInterval);
        EXPECT_EQ(parameters.mWindowed, c.mWindowed);
        EXPECT_EQ(parameters.mFullScreenRefreshRateInHz, c.mRefresh);
        EXPECT_EQ(parameters.mBackBufferWidth, 1280u);
        EXPECT_EQ(parameters.mBackBufferFormat, graphics::D3DFMT_X8R8G8B8);
        EXPECT_EQ(parameters.mBackBufferCount, 0u);
        EXPECT_EQ(parameters.mMultiSampleType, graphics::D3DMULTISAMPLE_NONE);
        EXPECT_EQ(parameters.mSwapEffect, graphics::D3DSWAPEFFECT_DISCARD);
        EXPECT_TRUE(parameters.mEnableAutoDepthStencil);
        EXPECT_EQ(parameters.mAutoDepthStencilFormat, graphics::D3DFMT_D24S8);
        EXPECT_EQ(parameters.mFlags, graphics::D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
        EXPECT_EQ(mRender->GetWindowStyle(),
                  c.mFullscreen ? (WS_POPUP | WS_SYSMENU) : (WS_VISIBLE | WS_OVERLAPPEDWINDOW));
    }
}

// The expected width is that of the back buffer, which can differ from the width of the chosen
// mode when the size is fixed up.
TEST_F(HardwareLayerTest, FullscreenChoosesTheModeByRefreshThenByTheDesktopAspect) {
    struct tCase {
        tDisplaySettings mSettings;
        std::vector<graphics::tDisplayMode> mModes;
        int32_t mMode;
        uint32_t mWidth, mRefresh;
        bool mWindowed;
    };
    const std::vector<graphics::tDisplayMode> modes = {Mode(1024, 768, 60), Mode(1280, 720, 50), Mode(1280, 720, 60),
                                                       Mode(1280, 720, 75), Mode(1920, 1080, 60)};
    // With 70 Hz asked for and 50, 60 and 75 available, the result is 75, not the nearest lower
    // rate. In the fourth row no mode has the desktop's 16:9, so the default mode at index 0 is
    // used. The 2560 x 1080 row must stay last, because the checks after the loop read the state
    // it leaves.
    const tCase cases[] = {
        {Fullscreen(1280, 720, 60), modes, 2, 1280, 60, false},  // the preferred rate
        {Fullscreen(1280, 720, 70), modes, 3, 1280, 75, false},  // else the highest
        {Fullscreen(1600, 900, 60), modes, 4, 1920, 60, false},  // the last of the desktop's aspect
        {Fullscreen(1600, 900, 60), {Mode(1024, 768, 60), Mode(1280, 1024, 60)}, 0, 1024, 60, false},
        {Fullscreen(1600, 900, 60), {}, 0, 1600, 0, true},  // no mode at all: a window of that size
        {Fullscreen(2560, 1080, 60), {Mode(2560, 1080, 60)}, 0, 1920, 60, false},
    };
    for (const tCase& c : cases) {
        DestroyRenderObject();
        ASSERT_TRUE(CreateRenderObject());
        graphics::tNullScript script;
        script.mModes = c.mModes;
        graphics::cNullInterface& direct3d = Script(script);
        ASSERT_TRUE(Init(c.mSettings));
        EXPECT_EQ(mRender->GetCurrentModeIndex(), c.mMode);
        const graphics::tPresentParameters parameters = direct3d.GetCreations().back().mParameters;
        EXPECT_EQ(parameters.mBackBufferWidth, c.mWidth);
        EXPECT_EQ(parameters.mFullScreenRefreshRateInHz, c.mRefresh);
        EXPECT_EQ(parameters.mWindowed, c.mWindowed);
    }
    // The last case was fixed up: copied, and presented into the centred rectangle.
    EXPECT_EQ(mRender->GetPresentParameters().mSwapEffect, graphics::D3DSWAPEFFECT_COPY);
    // Direct3D 9 accepts present rectangles only with the copy swap effect, so the destination and
    // the swap effect have to change together.
    ASSERT_NE(mRender->GetPresentDestination(), nullptr);
    EXPECT_EQ(mRender->GetPresentDestination()->mLeft, 320);
    mRender->EndFrame();
    const std::vector<graphics::cNullDevice::tPresentRects> presents = Device().GetPresents();
    ASSERT_EQ(presents.size(), 1u);
    EXPECT_TRUE(presents[0].mHasDestination);
    EXPECT_EQ(presents[0].mDestination.mRight, 2240);
}

// Within a table a lower priority number is called first, and equal priorities go by slot. The
// lost callbacks hold b at 0, c at 1, then a and e at 3. The reset callbacks hold d at 0, then b
// and c at 1.
TEST_F(HardwareLayerTest, AResetCallsTheLostTableThenTheResetTableByPriorityAndSlot) {
    Script({});
    gAfterDeviceResetHook = RecordResetHook;
    gResetHookCalls = 0;
    ASSERT_TRUE(Init(Windowed()));
    // The same function is registered several times, so the data pointer tells the entries apart
    // when one is unregistered. Named arrays give each entry its own address.
    static char a[] = "a", b[] = "b", c[] = "c", d[] = "d", e[] = "e";
    mRender->RegisterManagerCallback(RecordLost, 3, a);
    mRender->RegisterManagerCallback(RecordLost, 0, b);
    mRender->RegisterManagerCallback(RecordLost, 1, c);
    mRender->RegisterManagerCallback(RecordLost, 0, d);
    mRender->RegisterManagerCallback(RecordLost, 3, e);
    mRender->UnregisterManagerCallback(RecordLost, d);
    mRender->RegisterDeviceCallback(RecordReset, 4, a);
    mRender->RegisterDeviceCallback(RecordReset, 1, b);
    mRender->RegisterDeviceCallback(RecordReset, 1, c);
    mRender->UnregisterDeviceCallback(RecordReset, a);
    mRender->RegisterDeviceCallback(RecordReset, 0, d);  // into the slot a left free
    mRender->UnregisterDeviceCallback(RecordReset, e);   // not registered: nothing

    // One scripted level is used up by each CheckDevice(): the first call finds the device lost,
    // the second finds it ready for a reset, and the third finds the script spent and does
    // nothing.
    Device().ScriptCooperativeLevels({graphics::D3DERR_DEVICELOST, graphics::D3DERR_DEVICENOTRESET});
    // Drops the calls recorded during Init(), so that the list taken below holds only what the
    // checks caused.
    Device().TakeCalls();
    mRender->CheckDevice();  // still lost: nothing
    EXPECT_TRUE(gCallbackOrder.empty());
    EXPECT_EQ(mRender->GetLastCooperativeLevel(), graphics::D3DERR_DEVICELOST);
    mRender->CheckDevice();
    EXPECT_EQ(gCallbackOrder,
              (std::vector<std::string>{"lost b", "lost c", "lost a", "lost e", "reset d", "reset b", "reset c"}));
    EXPECT_EQ(gResetHookCalls, 1);
    std::vector<eCall> order;
    for (const graphics::tCall& call : Device().TakeCalls())
        if (call.mCall == eCall::EvictManagedResources || call.mCall == eCall::Reset) order.push_back(call.mCall);
    EXPECT_EQ(order, (std::vector<eCall>{eCall::EvictManagedResources, eCall::Reset}));
    ASSERT_EQ(Device().GetResets().size(), 1u);
    EXPECT_EQ(Device().GetResets()[0].mBackBufferWidth, 1280u);
    gCallbackOrder.clear();
    mRender->CheckDevice();  // working again
    EXPECT_TRUE(gCallbackOrder.empty());
}

// A null mText marks the result that is not fatal. For the others the exit text depends on the
// reset result, while the code and the caption stay the same.
TEST_F(HardwareLayerTest, FatalResetResultsEndTheProcessAndOthersAreRetried) {
    struct tCase {
        int32_t mResult;
        const char* mText;
    };
    const tCase cases[] = {
        {graphics::D3DERR_DEVICELOST, "Device is still lost.  Free all resources."},
        {graphics::D3DERR_OUTOFVIDEOMEMORY, "Out of video memory"},
        {graphics::D3DERR_DRIVERINTERNALERROR, "Video Driver Internal Error"},
        {graphics::D3DERR_DEVICEREMOVED, "Video device removed"},
        {graphics::E_FAIL, nullptr},
    };
    for (const tCase& c : cases) {
        DestroyRenderObject();
        ASSERT_TRUE(CreateRenderObject());
        gExits.clear();
        Script({});
        ASSERT_TRUE(Init(Windowed()));
        // Scripted after Init(), because each row has a new device.
        Device().ScriptCooperativeLevels({graphics::D3DERR_DEVICENOTRESET});
        Device().ScriptResetResults({c.mResult});
        mRender->CheckDevice();
        if (c.mText) {
            ASSERT_EQ(gExits.size(), 1u);
            EXPECT_EQ(gExits[0].mCode, -1);
            EXPECT_EQ(gExits[0].mText, c.mText);
            EXPECT_EQ(gExits[0].mCaption, "Fatal Error");
        } else {
            EXPECT_TRUE(gExits.empty());
            mRender->CheckDevice();  // the device still needs its reset: tried again
            // The failed reset is counted as well: that one and the retry make two.
            EXPECT_EQ(Device().GetResets().size(), 2u);
            EXPECT_TRUE(gExits.empty());
        }
    }
}

// ChangeVideoMode() returns the index of the chosen mode, or -1 for a window whose size matches no
// mode. A real change does not reset the device itself; it sets the force-reset flag, and the next
// CheckDevice() does the reset.
TEST_F(HardwareLayerTest, AVideoModeChangeToTheCurrentSettingsReturnsAtOnce) {
    graphics::tNullScript script;
    script.mModes = {Mode(800, 600, 60), Mode(1280, 720, 60), Mode(1920, 1080, 60)};
    Script(script);
    ASSERT_TRUE(Init(Fullscreen(1280, 720, 60)));
    ASSERT_EQ(mRender->GetCurrentModeIndex(), 1);
    const std::vector<uint8_t> image = renderdata::QztBytes(
        renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF000000u)));
    // The queued texture serves as a probe: its release stays pending until the layer finishes the
    // outstanding draws, so the count shows whether a mode change waited for them.
    mRender->QueueTextureRelease(mRender->CreateTextureFromFile(image.data(), image.size(), "kept", MAP_RENDER, 0, 0),
                                 5);
    const int32_t waiting = mRender->GetTextureReleaseCount();
    ASSERT_EQ(waiting, 1);
    // Read from the layer so that the next call repeats every current setting.
    const int32_t multiSample = mRender->GetMultiSampleSetting();
    // The two flags are fullscreen and then vertical sync, and are easy to swap. With 1280 x 720
    // at 60 Hz already current, the call returns index 1 and leaves the flag unset.
    EXPECT_EQ(mRender->ChangeVideoMode(1280, 720, true, false, 60, multiSample), 1);
    EXPECT_EQ(mRender->GetTextureReleaseCount(), waiting);  // no wait for the draws
    EXPECT_FALSE(mRender->IsForceReset());

    EXPECT_EQ(mRender->ChangeVideoMode(1920, 1080, true, false, 60, multiSample), 2);
    EXPECT_EQ(mRender->GetTextureReleaseCount(), 0);  // the draws were finished first
    EXPECT_TRUE(mRender->IsForceReset());
    // No cooperative level is scripted here, so the force-reset flag alone brings about this
    // reset.
    mRender->CheckDevice();
    EXPECT_FALSE(mRender->IsForceReset());
    ASSERT_EQ(Device().GetResets().size(), 1u);
    EXPECT_EQ(Device().GetResets()[0].mBackBufferWidth, 1920u);
    EXPECT_FALSE(Device().GetResets()[0].mWindowed);

    // A size without a mode, windowed: the window takes that size.
    EXPECT_EQ(mRender->ChangeVideoMode(1000, 700, false, true, 60, 0), -1);
    EXPECT_EQ(mRender->GetPresentParameters().mBackBufferWidth, 1000u);
    EXPECT_TRUE(mRender->GetPresentParameters().mWindowed);
    EXPECT_EQ(mRender->GetPresentParameters().mPresentationInterval, graphics::D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(mRender->GetWindowStyle(), WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    // An unknown fullscreen size takes the default mode.
    EXPECT_EQ(mRender->ChangeVideoMode(1000, 700, true, true, 60, 0), 0);
}

// Scopes are kept on a stack of four. A Begin beyond that adds no entry, and an End without an
// open scope does nothing. Finished entries are collected by a later Begin, not by the End that
// closes them.
TEST_F(HardwareLayerTest, GPUTimingScopesNestFourDeepAndAreCollectedWhenDone) {
    Script({});
    ASSERT_TRUE(Init(Windowed()));
    mRender->BeginGPUTiming("GPU(ms)");  // switched off: nothing
    EXPECT_EQ(mRender->GetGPUTimingEntriesInFlight(), 0);
    Switch(SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES, true);
    // Four of the five scopes get an entry. None of them is closed yet, so none can be collected
    // and the count stays at 4.
    for (int32_t i = 0; i < 5; ++i) mRender->BeginGPUTiming("GPU(ms)");
    EXPECT_EQ(mRender->GetTimestampFrequency(), 1000000000u);
    EXPECT_EQ(mRender->GetGPUTimingEntriesInFlight(), 4);     // the fifth overflowed the stack
    for (int32_t i = 0; i < 5; ++i) mRender->EndGPUTiming();  // the fifth has no scope
    mRender->BeginGPUTiming("GPU(ms)");                       // collects the four finished ones
    EXPECT_EQ(mRender->GetGPUTimingEntriesInFlight(), 1);
    mRender->EndGPUTiming();
    const int32_t liveBefore = Device().GetLiveObjectCount();
    Device().ScriptCooperativeLevels({graphics::D3DERR_DEVICENOTRESET});
    mRender->CheckDevice();  // a reset releases the ring
    EXPECT_EQ(mRender->GetGPUTimingEntriesInFlight(), 0);
    // One entry was in flight, and the reset leaves two device objects fewer than before.
    EXPECT_EQ(Device().GetLiveObjectCount(), liveBefore - 2);
}

// The hundredth scope of a full ring is still closed, or the collection would wait on it for ever.
TEST_F(HardwareLayerTest, AFullGPUTimingRingClosesItsLastScopeAndRefusesMore) {
    Script({});
    ASSERT_TRUE(Init(Windowed()));
    Switch(SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES, true);
    // This first scope must run before the polls are scripted to stay unfinished, or reading the
    // frequency would wait on a query that does not complete.
    mRender->BeginGPUTiming("GPU(ms)");  // the frequency is read once, at the first scope
    mRender->EndGPUTiming();
    Device().ScriptQueryPolls(1 << 30);  // from here on the GPU never finishes
    // Every scope is closed before the next one opens, so the depth stays at one and the limit
    // reached is that of the ring, not of the stack.
    for (int32_t i = 0; i < cHWRender::NUM_GPU_TIMING_ENTRIES; ++i) {
        mRender->BeginGPUTiming("GPU(ms)");
        mRender->EndGPUTiming();
    }
    EXPECT_EQ(mRender->GetGPUTimingEntriesInFlight(), cHWRender::NUM_GPU_TIMING_ENTRIES);
    EXPECT_EQ(mRender->GetOpenGPUTimingScopes(), 0);
    mRender->BeginGPUTiming("GPU(ms)");  // out of entries
    EXPECT_EQ(mRender->GetGPUTimingEntriesInFlight(), cHWRender::NUM_GPU_TIMING_ENTRIES);
    // The refused Begin must not leave an open scope behind.
    EXPECT_EQ(mRender->GetOpenGPUTimingScopes(), 0);
}

TEST_F(HardwareLayerTest, TheDeviceStartsWithItsFixedDeclarationsQuadIndicesAndDrawStates) {
    graphics::cNullInterface& direct3d = Script({});
    ASSERT_TRUE(Init(Windowed()));
    // Elements in each fixed declaration, without the end marker; the check adds 1 for it. The
    // declarations are numbered from 1, hence the i - 1.
    const uint32_t elements[cHWRender::NUM_FIXED_DECLARATIONS] = {1, 2, 2, 3, 3, 4, 5, 4};
    for (int32_t i = 1; i <= cHWRender::NUM_FIXED_DECLARATIONS; ++i) {
        uint32_t count = 0;
        ASSERT_EQ(Device().GetDeclaration(mRender->GetFixedDeclaration(i), nullptr, &count), graphics::D3D_OK);
        EXPECT_EQ(count, elements[i - 1] + 1) << i;
    }
    // Room for the five elements of declaration 7 and the end marker. Index 4 is thus the last
    // real element.
    graphics::tVertexElement seventh[6];
    uint32_t room = 6;
    Device().GetDeclaration(mRender->GetFixedDeclaration(7), seventh, &room);
    EXPECT_EQ(seventh[4].mOffset, 56);
    EXPECT_EQ(seventh[4].mUsageIndex, 2);
    EXPECT_EQ(seventh[4].mType, graphics::D3DDECLTYPE_FLOAT4);

    const std::vector<uint8_t> bytes = Device().GetBytes(mRender->GetQuadIndexBuffer());
    // 3072 bytes are 1536 indices of 16 bits, and at six per quad that covers 256 quads.
    ASSERT_EQ(bytes.size(), 3072u);
    uint16_t indices[12];
    std::memcpy(indices, bytes.data(), sizeof(indices));
    // Quad q uses 4q, 4q+1, 4q+3, 4q+2, 4q+2, 4q+4. The first four draw it as a triangle strip;
    // the repeated index and the first vertex of the next quad make empty triangles that join it
    // to the next one.
    const uint16_t expected[12] = {0, 1, 3, 2, 2, 4, 4, 5, 7, 6, 6, 8};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]);
    uint16_t last[6];
    std::memcpy(last, bytes.data() + bytes.size() - sizeof(last), sizeof(last));
    // The last quad is number 255, so it starts at 4 * 255 = 1020. Its joining index is 1024, one
    // past its own vertices 1020 to 1023.
    EXPECT_EQ(last[0], 1020);
    EXPECT_EQ(last[5], 1024);

    EXPECT_EQ(mRender->GetModelDrawStateA(12), 0x990u);
    EXPECT_EQ(mRender->GetModelDrawStateB(12), 0xFF23u);
    EXPECT_EQ(mRender->GetModelDrawStateA(32), 0xF00Eu);
    EXPECT_EQ(mRender->GetModelDrawStateB(32), 0x73u);
    EXPECT_EQ(mRender->GetModelDrawStateA(0), 0u);

    EXPECT_TRUE(mRender->IsMultiSampleTypeSupported(0, 0));
    EXPECT_TRUE(mRender->IsMultiSampleTypeSupported(0, 1));
    EXPECT_FALSE(mRender->IsMultiSampleTypeSupported(0, 2));  // type 3: not scripted
    // The setting is not the Direct3D sample type: settings 0, 1 and 2 ask for types 0, 2 and 3,
    // so type 1 is passed over.
    std::vector<uint32_t> asked;
    for (const graphics::tCall& call : direct3d.GetCalls())
        if (call.mCall == eCall::CheckDeviceMultiSampleType) asked.push_back(call.mArguments[3]);
    EXPECT_EQ(asked, (std::vector<uint32_t>{0, 2, 3}));

    cStereoState& stereo = mRender->GetStereoState();
    EXPECT_FALSE(stereo.IsActive());
    // With stereo inactive, a convergence set to 3 still reads back as 1.
    stereo.SetConvergence(3.0f, true);
    EXPECT_EQ(stereo.GetConvergence(), 1.0f);
    EXPECT_EQ(stereo.GetSeparation(), 1.0f);

    // The handles must read as zero through mRender once the object is destroyed. It is created
    // again at the end so that TearDown has an object to destroy.
    DestroyRenderObject();  // the fixed resources go with the layer
    EXPECT_EQ(mRender->GetQuadIndexBuffer(), 0u);
    EXPECT_EQ(mRender->GetFixedDeclaration(1), 0u);
    ASSERT_TRUE(CreateRenderObject());
}

// A mode change pumps window messages, and a quit taken out there would be lost to the main loop.
// The message must still be in the queue afterwards, with its exit code of 3 intact.
TEST_F(HardwareLayerTest, AModeChangeLeavesAQuitForTheMainLoop) {
    graphics::tNullScript script;
    script.mModes = {Mode(800, 600, 60), Mode(1280, 720, 60)};
    Script(script);
    ASSERT_TRUE(Init(Windowed()));
    window::PostQuitMessage(3);
    EXPECT_EQ(mRender->ChangeVideoMode(800, 600, true, false, 60, 0), 0);
    window::tMessage message;
    ASSERT_TRUE(window::PeekMessage(&message, true));
    EXPECT_EQ(message.mMessage, window::MSG_QUIT);
    EXPECT_EQ(message.mWParam, 3u);
}

// The counts belong to a device: the first check is on the device that exists before Init(), and
// the new device starts again from zero, so two frames give exactly 2.
TEST_F(HardwareLayerTest, EveryEndFrameChecksTheDeviceAndCallsTheEndOfSceneHook) {
    mRender->EndFrame();  // the render object's own device is checked as well
    EXPECT_EQ(static_cast<graphics::cNullDevice*>(mRender->GetDevice())->CountCalls(eCall::TestCooperativeLevel), 1);
    Script({});
    gBeforeEndOfSceneHook = RecordEndOfScene;
    gEndOfSceneHookCalls = 0;
    ASSERT_TRUE(Init(Windowed()));
    // 256 << 20 is 268435456 bytes, or 256 MiB. Init() passes the amount on to the shell, and
    // TearDown sets it back to 0.
    EXPECT_EQ(shell::GetAdapterMemory(), 256u << 20);  // as the device reports it
    mRender->EndFrame();
    mRender->EndFrame();
    EXPECT_EQ(Device().CountCalls(eCall::TestCooperativeLevel), 2);
    EXPECT_EQ(gEndOfSceneHookCalls, 2);
    Switch(SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES, true);
    mRender->EndFrame();  // the frame's render targets are timed as one scope
    // The frame closes its own scope, but the entry stays in flight because no later scope has
    // collected it yet.
    EXPECT_EQ(mRender->GetGPUTimingEntriesInFlight(), 1);
    EXPECT_EQ(mRender->GetOpenGPUTimingScopes(), 0);
}

}  // namespace
