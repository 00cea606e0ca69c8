// Video settings: the exact file text, reading with its clamps and defaults, sizes kept within the
// display's modes, the save-then-read round trip and the render-target slot table.
#include "source/pc/core/videosettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"
#include "source/common/core/config.h"
#include "source/common/fe/gameoptions.h"
#include "source/pc/core/winmain.h"

namespace {

// Drives the settings code through real files in a temporary folder: a test writes text or a
// settings record, reads it back and compares the fields. The second fixture derives from this one
// and adds a headless render device, so that applied settings can be followed to the back buffer
// size. The code under test also works on process-wide state, namely the save folder path, the
// configuration and the renderer singleton. Tests that redirect the folder or change the
// configuration therefore copy the old value first and put it back at the end.
class VideoSettingsTest : public ::testing::Test {
protected:
    // The stream is a temporary, destroyed at the end of its statement, so the text is flushed and
    // the file closed before the path is returned. Each call truncates the same file, which lets a
    // loop of cases reuse it. Binary mode keeps line ends as given.
    std::string Write(const std::string& text) {
        const std::string path = mTemp.File("rendersettings.ini");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The largest display mode, which sizes in the file are held to.
    static void Limits(int32_t* width, int32_t* height) {
        *width = *height = 0;
        window::tDisplayMode mode;
        // Width and height are maximised separately, so the pair need not be one real mode: 1920 x
        // 1080 and 1600 x 1200 would give 1920 x 1200. With no modes both stay 0.
        for (int32_t i = 0; i < window::GetDisplayModeCount(); ++i)
            if (window::GetDisplayMode(i, &mode)) {
                *width = std::max(*width, mode.mWidth);
                *height = std::max(*height, mode.mHeight);
            }
    }
    // Googletest builds a new fixture object for each test, so files are not shared between tests.
    // The folder outlives TearDown, because members are destroyed after it.
    testsupport::cTempFolder mTemp;
};

TEST_F(VideoSettingsTest, WritesTheExactText) {
    tVideoSettings settings;
    settings.mWidth = 1024;
    settings.mHeight = 768;
    settings.mVerticalSync = 0;
    settings.mRefresh = 75;
    settings.mMultisampling = 3;
    // 1.25 is exact in binary and lies midway between two one-decimal values. The expected text
    // has 1.2, as printf-style rounding to even gives; rounding halves up would write 1.3.
    settings.mGamma = 1.25f;
    settings.mZombieCounts = ZOMBIE_COUNTS_TWOFOLD;
    settings.mCombinedBlur = COMBINED_BLUR_DISABLED;
    settings.mTextureFiltering = TF_ANISOX16;
    settings.mShadowQuality = SHADOW_QUALITY_LOW;
    const std::string path = mTemp.File("rendersettings.ini");
    ASSERT_TRUE(WriteVideoSettings(path.c_str(), settings));
    std::ifstream in(path, std::ios::binary);
    // The empty braces make a default iterator, which marks the end of the stream, so the whole
    // file is taken, including its last newline.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Comparing the text as a whole fixes the key order and spacing too. Multisampling is written
    // as a plain number, vertical sync as a word and the last four settings by their enumerator
    // names.
    EXPECT_EQ(text,
              "// Render Settings\nRenderWidth = 1024\nRenderHeight = 768\nVSync = false\nRefresh = 75\nMSAA = 3\n"
              "Gamma = 1.2\nCOMBINED_BLUR = COMBINED_BLUR_DISABLED\nZOMBIE_COUNTS = ZOMBIE_COUNTS_TWOFOLD\n"
              "SHADOW_QUALITY = SHADOW_QUALITY_LOW\nTEXTURE_FILTERING = TF_ANISOX16\n");
    // The parent folder does not exist: the writer has to report that with false, not create the
    // folder.
    EXPECT_FALSE(WriteVideoSettings(mTemp.File("missing/rendersettings.ini").c_str(), settings));
}

TEST_F(VideoSettingsTest, ReadsValuesWithTheirClampsAndDefaults) {
    const tVideoSettings defaults = GetDefaultVideoSettings();
    // Keys missing from the text are expected at their defaults. MSAA is held to 0..16, so 40
    // gives 16 and -3 gives 0. Gamma is cut to 5 from above, but 0 and -2 give the default 1, not
    // a lower bound. A VSync word such as "yes" turns it off instead of keeping the default 1.
    // Enumerator names match in either case, and an unknown one leaves the default.
    struct tCase {
        const char* mText;
        int32_t mMultisampling;
        float mGamma;
        uint8_t mVerticalSync;
        int32_t mShadowQuality;
    } cases[] = {
        {"MSAA = 9\n", 9, 1.0f, 1, SHADOW_QUALITY_MEDIUM},
        {"MSAA = 40\nGamma = 7.5\n", 16, 5.0f, 1, SHADOW_QUALITY_MEDIUM},
        {"MSAA = -3\nGamma = 0\n", 0, 1.0f, 1, SHADOW_QUALITY_MEDIUM},
        {"Gamma = -2\nVSync = TRUE\n", 0, 1.0f, 1, SHADOW_QUALITY_MEDIUM},
        {"Gamma = 2.5\nVSync = yes\n", 0, 2.5f, 0, SHADOW_QUALITY_MEDIUM},
        {"SHADOW_QUALITY = shadow_quality_high\n", 0, 1.0f, 1, SHADOW_QUALITY_HIGH},
        {"SHADOW_QUALITY = SHADOW_QUALITY_ULTRA\n", 0, 1.0f, 1, SHADOW_QUALITY_MEDIUM},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mText);
        const tVideoSettings read = ReadVideoSettings(Write(c.mText).c_str());
        EXPECT_EQ(read.mMultisampling, c.mMultisampling);
        EXPECT_FLOAT_EQ(read.mGamma, c.mGamma);
        EXPECT_EQ(read.mVerticalSync, c.mVerticalSync);
        EXPECT_EQ(read.mShadowQuality, c.mShadowQuality);
        // No case mentions the keys checked from here on, so these must stay at their defaults
        // whatever else the file holds.
        EXPECT_EQ(read.mZombieCounts, ZOMBIE_COUNTS_ONE);
        EXPECT_EQ(read.mCombinedBlur, COMBINED_BLUR_ENABLED);
        EXPECT_EQ(read.mTextureFiltering, TF_ANISOX4);
        // The default size is asked for, not written as a number, so the check does not depend on
        // the machine's display.
        EXPECT_EQ(read.mWidth, defaults.mWidth);
    }
    // An MSAA value of 9 selects no multisampling; the applied settings are saved in the save folder.
    char savedFolder[SAVE_FOLDER_PATH_LENGTH];
    // Applying settings writes rendersettings.ini into the global save folder, so that path is
    // pointed at the temporary folder meanwhile. Only EXPECT checks stand before the restore: an
    // ASSERT would return early and leave the path redirected.
    SafeStrCopy(savedFolder, gSaveFolderPath, sizeof(savedFolder));
    SafeStrCopy(gSaveFolderPath, mTemp.Path().c_str(), sizeof(gSaveFolderPath));
    tVideoSettings nine = ReadVideoSettings(Write("MSAA = 9\n").c_str());
    EXPECT_TRUE(ApplyVideoSettingLevel(nine.mWidth, nine.mHeight, false, true, 60, nine.mMultisampling, 1.0f,
                                       nine.mZombieCounts, nine.mCombinedBlur, nine.mTextureFiltering,
                                       nine.mShadowQuality, false));
    EXPECT_EQ(cScalabilityProfile::Instance().GetOptionValue(MSAA_TYPE), MSAA_NONE);
    // Write and the apply step use the same file here. Reading 0 shows that the 9 written above
    // was replaced by the selection really in force.
    EXPECT_EQ(ReadVideoSettings(mTemp.File("rendersettings.ini").c_str()).mMultisampling, 0);
    SafeStrCopy(gSaveFolderPath, savedFolder, sizeof(gSaveFolderPath));
    // A missing file is not an error for the reader; it yields the defaults.
    EXPECT_EQ(ReadVideoSettings(mTemp.File("absent.ini").c_str()).mGamma, 1.0f);
}

TEST_F(VideoSettingsTest, SizesStayWithinTheDisplayModes) {
    int32_t maxWidth = 0, maxHeight = 0;
    Limits(&maxWidth, &maxHeight);
    // With no display modes the limits would be 0 and the second case below would expect an empty
    // size, so the test stops here.
    ASSERT_GT(maxWidth, 0);
    const tVideoSettings defaults = GetDefaultVideoSettings();
    // Oversized values are cut to the limit of their own dimension, while zero and negative ones
    // fall back to the default size. 2000000000 still fits in an int32_t, so this case tests the
    // limit and not number overflow.
    struct tCase {
        std::string mText;
        int32_t mWidth, mHeight;
    } cases[] = {
        {"RenderWidth = 800\nRenderHeight = 600\n", 800, 600},
        {"RenderWidth = 99999\nRenderHeight = 2000000000\n", maxWidth, maxHeight},
        {"RenderWidth = -640\nRenderHeight = -480\n", defaults.mWidth, defaults.mHeight},
        {"RenderWidth = 0\nRenderHeight = 0\n", defaults.mWidth, defaults.mHeight},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mText);
        const tVideoSettings read = ReadVideoSettings(Write(c.mText).c_str());
        EXPECT_EQ(read.mWidth, c.mWidth);
        EXPECT_EQ(read.mHeight, c.mHeight);
    }
}

TEST_F(VideoSettingsTest, SaveThenReadGivesTheSameSettingsButFullScreen) {
    tVideoSettings settings;
    settings.mWidth = 800;
    settings.mHeight = 600;
    // The opposite of the plain default 1, so a flag carried through the file would show up below.
    settings.mFullScreen = 0;
    settings.mVerticalSync = 0;
    // This and the settings after it differ from their defaults, so a key lost in writing or
    // reading cannot pass unnoticed.
    settings.mRefresh = 50;
    settings.mMultisampling = 4;
    // Gamma must have at most one decimal to survive the trip: 1.25 would come back as 1.2.
    settings.mGamma = 2.0f;
    settings.mZombieCounts = ZOMBIE_COUNTS_HALF;
    settings.mCombinedBlur = COMBINED_BLUR_DISABLED;
    settings.mTextureFiltering = TF_TRILINEAR;
    settings.mShadowQuality = SHADOW_QUALITY_HIGH;
    const std::string path = mTemp.File("rendersettings.ini");
    ASSERT_TRUE(WriteVideoSettings(path.c_str(), settings));
    const tVideoSettings read = ReadVideoSettings(path.c_str());
    EXPECT_EQ(read.mWidth, 800);
    EXPECT_EQ(read.mHeight, 600);
    EXPECT_EQ(read.mFullScreen, GetDefaultVideoSettings().mFullScreen);  // not stored in the file
    EXPECT_EQ(read.mVerticalSync, 0);
    EXPECT_EQ(read.mRefresh, 50);
    EXPECT_EQ(read.mMultisampling, 4);
    EXPECT_FLOAT_EQ(read.mGamma, 2.0f);
    EXPECT_EQ(read.mZombieCounts, ZOMBIE_COUNTS_HALF);
    EXPECT_EQ(read.mCombinedBlur, COMBINED_BLUR_DISABLED);
    EXPECT_EQ(read.mTextureFiltering, TF_TRILINEAR);
    EXPECT_EQ(read.mShadowQuality, SHADOW_QUALITY_HIGH);
}

TEST_F(VideoSettingsTest, OverrideRenderSettingsChangesTheDefaults) {
    // The whole configuration is copied because the cases overwrite several of its keys.
    const tConfig saved = gConfig;
    struct tCase {
        uint8_t mFullScreen, mWidescreen, mAspect16x10;
        int32_t mWindowWidth;
        int32_t mWidth, mHeight;
    } cases[] = {
        {0, 1, 0, 1600, 1600, 900},   // x 9/16
        {0, 0, 1, 1600, 1600, 1000},  // x 10/16
        {0, 0, 0, 1600, 1600, 1200},  // x 3/4
    };
    gConfig.OverrideRenderSettings = 1;
    for (const tCase& c : cases) {
        gConfig.RenderFullScreen = c.mFullScreen;
        gConfig.Widescreen = c.mWidescreen;
        gConfig.Aspect16x10 = c.mAspect16x10;
        // Only the window width is set; the expected height follows from it and the two shape
        // flags, with 4:3 when neither is on: 1600 x 3/4 = 1200.
        gConfig.size_window_x = c.mWindowWidth;
        const tVideoSettings settings = GetDefaultVideoSettings();
        EXPECT_EQ(settings.mFullScreen, 0);
        EXPECT_EQ(settings.mWidth, c.mWidth);
        EXPECT_EQ(settings.mHeight, c.mHeight);
    }
    // The override is still on, so this shows the full-screen key being passed through, where the
    // loop covered only 0.
    gConfig.RenderFullScreen = 1;
    EXPECT_EQ(GetDefaultVideoSettings().mFullScreen, 1);
    gConfig = saved;
    // Taken after the restore, so these checks see the configuration the test started with and not
    // the last case's keys.
    const tVideoSettings plain = GetDefaultVideoSettings();
    EXPECT_EQ(plain.mFullScreen, 1);
    EXPECT_EQ(plain.mVerticalSync, 1);
    EXPECT_EQ(plain.mRefresh, 60);
    EXPECT_EQ(plain.mMultisampling, 0);
    EXPECT_EQ(plain.mGamma, 1.0f);
}

TEST_F(VideoSettingsTest, RenderTargetsAndShaderArchives) {
    // The tables as a fresh process has them: the game-world tests leave their views' targets set.
    ResetRenderTargetState();
    ASSERT_TRUE(InitRenderTargets());
    const cSubmitRender& render = cSubmitRender::Instance();
    // One slot of the table: its index, its name, its number of viewports and the layer count that
    // each of those viewports must have.
    struct tCase {
        int32_t mTarget;
        const char* mName;
        int32_t mViewports;
        int32_t mLayers;
    } cases[] = {{0, "Zombie Sprites", 90, 1}, {4, "Cascaded Shadow Map 3", 4, 3},
                 {5, "sprite_crowd", 64, 1},   {6, "sprite_crowd_empty_seat", 8, 1},
                 {8, "Cube Map 0", 1, 10},     {19, "Cube Map Blend 5", 1, 10},
                 {20, "unknown", 1, 16},       {40, "unknown", 1, 2},
                 {63, "HDRLum1", 1, 1},        {72, "unknown", 1, 1},
                 {83, "ColourCube3", 1, 1},    {84, "Default", 2, 16}};  // 84: the overlays and the composite
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mTarget);
        const tRenderTargetInfo* info = render.GetRenderTargetInfo(c.mTarget);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->Name(), c.mName);
        EXPECT_EQ(info->ViewportCount(), c.mViewports);
        EXPECT_TRUE(info->Active());
        // Every viewport is visited, not just the first: slot 0 has 90 of them, each needing one
        // layer and a sort node of its own or shared, but never null.
        for (int32_t v = 0; v < c.mViewports; ++v) {
            EXPECT_EQ(info->mViewports[v].mLayerCount, c.mLayers);
            EXPECT_NE(info->mViewports[v].mSortNode, nullptr);
        }
    }
    // Slot 84 is the last one, so 85 is the first index past the table and must give null.
    EXPECT_EQ(render.GetRenderTargetInfo(85), nullptr);
    // Only the debug overlay's target draws until the game gives the others their textures.
    EXPECT_EQ(render.GetRenderTargetValue(84, 0), -1);
    // Slot 84 has -1 for both its value and its depth and is active all the same, so -1 must not
    // be taken as the sign of an inactive target.
    EXPECT_EQ(render.GetRenderTargetDepth(84), -1);
    EXPECT_TRUE(render.IsRenderTargetActive(84));
    // The slots listed above report Active() without having a texture, whereas this query also
    // says whether the target can draw. The two are not interchangeable.
    EXPECT_FALSE(render.IsRenderTargetActive(57));
    // The back buffer starts every frame cleared: overlays that change do not smear, and half-transparent
    // ones do not pile up into solid ones. Both tables hold it.
    for (const tRenderTargetInfo* info : {render.GetRenderTargetInfo(84), &GetDrawRenderTargetInfo(84)}) {
        // The loop takes the slot from both lookups, so a clear flag changed in one table alone
        // fails here.
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->ClearColourFlag());
        EXPECT_TRUE(info->ClearDepthFlag());
        EXPECT_TRUE(info->HasStencil());
        EXPECT_EQ(info->ClearDepth(), 1.0f);
        EXPECT_EQ(info->ClearColour().w, 1.0f);
    }
    // The position in this array is the argument of GetConfiguredNumber, so order matters: 0 gives
    // 84, 6 to 9 give -1 and 13 gives 57.
    const int32_t numbers[16] = {84, 0, 8, 9, 2, 4, -1, -1, -1, -1, 2, 2, 13, 57, 1, 4};
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(render.GetConfiguredNumber(i), numbers[i]) << i;
    const tRenderTargetState& state = RenderTargetState();
    EXPECT_EQ(state.mMaxPerLayerDatas, 1950);
    EXPECT_EQ(state.mMaxShaderConstantSets, 660);
    // Four pairs for each constant set: 660 x 4 = 2640.
    EXPECT_EQ(state.mMaxShaderConstantKeyValuePairs, 2640);
    // Only an upper bound, so layers may be added as long as the total stays within the capacity.
    EXPECT_LE(state.mNumPerLayerDatas, 1950);
    // This covers the lookup of slot 85 as well: asking past the table returns null without
    // raising an assert.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    ResetRenderTargetState();
    EXPECT_STREQ(GetShaderArchiveName(0), "data/shaders/gravemarch-sd.big");
    EXPECT_STREQ(GetShaderArchiveName(6), "data/shaders/gravemarch-ss.big");
    // Archive indices run from 0 to 6; past them the name is null, which a caller has to check
    // for.
    EXPECT_EQ(GetShaderArchiveName(7), nullptr);
}

}  // namespace

namespace {

// A headless render device of 1280 x 720 with the save folder in the test's folder.
class VideoModeTest : public VideoSettingsTest {
protected:
    // The old folder path is copied before anything can fail, because googletest runs TearDown
    // even after a fatal failure in SetUp. The driver, interface and display settings are all in
    // place before InitDevice.
    void SetUp() override {
        SafeStrCopy(mSavedFolder, gSaveFolderPath, sizeof(mSavedFolder));
        SafeStrCopy(gSaveFolderPath, mTemp.Path().c_str(), sizeof(gSaveFolderPath));
        window::SelectDriver(window::eDriver::Headless);
        ASSERT_TRUE(CreateRenderObject());
        cSubmitRender& render = cSubmitRender::Instance();
        // This is stored in the singleton, which outlives the fixture. TearDown sets a fixed 2.0,
        // not a value saved here.
        render.SetModeChangePumpSeconds(0.0f);
        render.SetInterface(new graphics::cNullInterface());
        tDisplaySettings display;
        display.mWidth = 1280;
        display.mHeight = 720;
        render.SetDisplaySettings(display);
        // The starting size differs from the 1024 x 768 and 800 x 600 applied by the tests, so an
        // unchanged back buffer is noticed.
        ASSERT_TRUE(render.InitDevice(1280, 720, 0, 0, 0));
    }
    void TearDown() override {
        // The render object goes first, while the headless driver it was created under is still
        // selected.
        DestroyRenderObject();
        cSubmitRender::Instance().SetModeChangePumpSeconds(2.0f);
        window::SelectDriver(window::eDriver::Automatic);
        SafeStrCopy(gSaveFolderPath, mSavedFolder, sizeof(gSaveFolderPath));
    }
    char mSavedFolder[SAVE_FOLDER_PATH_LENGTH] = {};
};

// With a device, applied settings become a video mode change: the next frame resets the device with
// the new size.
TEST_F(VideoModeTest, AppliedSettingsChangeTheVideoModeOfAnInitialisedDevice) {
    cSubmitRender& render = cSubmitRender::Instance();
    EXPECT_TRUE(ApplyVideoSettingLevel(1024, 768, false, false, 60, 0, 1.0f, ZOMBIE_COUNTS_ONE, COMBINED_BLUR_ENABLED,
                                       TF_ANISOX4, SHADOW_QUALITY_LOW, false));
    EXPECT_TRUE(render.IsForceReset());
    // No frame runs in this test, so the reset is still pending while the present parameters
    // already hold the new width.
    EXPECT_EQ(render.GetPresentParameters().mBackBufferWidth, 1024u);
}

// The options record's mode and brightness reach the device; the renderer's own selections stay.
TEST_F(VideoModeTest, TheOptionsVideoModeIsAppliedToTheRendererWithItsCurrentSelections) {
    cSubmitRender& render = cSubmitRender::Instance();
    // The four quality selections differ from the defaults, so keeping them cannot be confused
    // with falling back to defaults. Refresh, vertical sync and gamma differ from the options set
    // below, so a value that was not applied shows.
    ASSERT_TRUE(ApplyVideoSettingLevel(1280, 720, false, true, 60, 0, 1.0f, ZOMBIE_COUNTS_TWOFOLD,
                                       COMBINED_BLUR_DISABLED, TF_ANISOX16, SHADOW_QUALITY_LOW, false));
    // The snapshot must be taken before ApplyVideo, since it is what the later checks compare
    // against.
    const tVideoSettings selected = GetVideoSettings();
    cGameOptions::tPlatform platform;
    // The options record reaches the renderer only through this hook: ApplyVideo calls it, and it
    // applies the record's values.
    platform.mApplyVideo = ApplyOptionsVideo;
    cGameOptions::SetPlatform(platform);
    cGameOptions options;
    options.mScreenWidth = 800;
    options.mScreenHeight = 600;
    options.mRefreshRate = 75;
    options.mFullscreen = 0;
    options.mVSync = 0;
    options.mBrightness = 1.5f;
    options.ApplyVideo();
    // The hooks are static, so they are cleared to keep options in later tests from reaching this
    // renderer.
    cGameOptions::SetPlatform({});
    EXPECT_TRUE(render.IsForceReset());
    EXPECT_EQ(render.GetPresentParameters().mBackBufferWidth, 800u);
    EXPECT_EQ(render.GetPresentParameters().mBackBufferHeight, 600u);
    const tVideoSettings applied = GetVideoSettings();
    EXPECT_EQ(applied.mRefresh, 75);
    EXPECT_EQ(applied.mVerticalSync, 0);
    // The record's brightness of 1.5 arrives as the renderer's gamma.
    EXPECT_FLOAT_EQ(applied.mGamma, 1.5f);
    EXPECT_EQ(applied.mMultisampling, selected.mMultisampling);
    EXPECT_EQ(applied.mZombieCounts, selected.mZombieCounts);
    EXPECT_EQ(applied.mCombinedBlur, selected.mCombinedBlur);
    EXPECT_EQ(applied.mTextureFiltering, selected.mTextureFiltering);
    EXPECT_EQ(applied.mShadowQuality, selected.mShadowQuality);
    // The first apply used a width of 1280, so 800 shows that the change made through the options
    // was saved too.
    EXPECT_EQ(ReadVideoSettings(mTemp.File("rendersettings.ini").c_str()).mWidth, 800) << "saved for the next start";
}

}  // namespace
