// Graphics start-up and the video settings file. The window opens at the size the settings give; the
// input devices start with their hardware thread, and the render object is made over the window.
#include "source/pc/core/videosettings.h"

#include <cstdio>
#include <cstring>

#include "library/networklib2/pc/hwutil.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "platform/files/files.h"
#include "platform/window/window.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"
#include "source/common/online/online.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/pc/core/levelframe.h"
#include "source/pc/core/winmain.h"

namespace {

constexpr uint32_t WINDOW_STYLE_VISIBLE_OVERLAPPED = 0x10CF0000;
constexpr int32_t SETTINGS_VALUE_WIDTH = 64;
constexpr int32_t SETTINGS_CAPACITY = 2512;

constexpr const char* SHADER_ARCHIVES[NUM_SHADER_ARCHIVES] = {
    "data/shaders/gravemarch-sd.big", "data/shaders/gravemarch-vd.big", "data/shaders/gravemarch-pd.big",
    "data/shaders/gravemarch-vs.big", "data/shaders/gravemarch-ps.big", "data/shaders/gravemarch-sc.big",
    "data/shaders/gravemarch-ss.big"};

// The render targets graphics start-up initialises, as runs: a name (or a format taking a running
// number), the step between targets of one name, the viewports of each and the layers of each viewport.
struct tRenderTargetRun {
    int32_t mFirst;
    int32_t mCount;
    int32_t mStep;
    const char* mName;  // null: no name
    bool mNumbered;
    int32_t mViewports;
    int32_t mLayers;
};
constexpr tRenderTargetRun RENDER_TARGET_RUNS[] = {
    {0, 1, 1, "Zombie Sprites", false, 90, 1},
    {1, 4, 1, "Cascaded Shadow Map %d", true, 4, 3},
    {5, 1, 1, "sprite_crowd", false, 64, 1},
    {6, 1, 1, "sprite_crowd_empty_seat", false, 8, 1},
    {7, 1, 1, "PIP", false, 1, 16},
    {8, 6, 2, "Cube Map %d", true, 1, 10},
    {9, 6, 2, "Cube Map Blend %d", true, 1, 10},
    {20, 1, 1, nullptr, false, 1, 16},
    {21, 1, 1, "OffscreenFE", false, 1, 16},
    {22, 1, 1, "OffscreenWatch", false, 1, 16},
    {23, 4, 1, nullptr, false, 1, 1},
    {27, 14, 1, nullptr, false, 1, 2},
    {41, 1, 1, "ZPrepass", false, 1, 16},
    {42, 9, 1, "actor_icon", false, 1, 4},
    {51, 5, 1, "backend_movie", false, 1, 1},
    {56, 1, 1, "particle shadow scale", false, 1, 1},
    {57, 1, 1, "hdr", false, 1, 16},
    {58, 1, 1, "Velocity", false, 1, 16},
    {59, 1, 1, "HDRFormatConversion", false, 1, 1},
    {60, 1, 1, "HDRLum256", false, 1, 1},
    {61, 1, 1, "HDRLum64", false, 1, 1},
    {62, 1, 1, "HDRLum8", false, 1, 1},
    {63, 1, 1, "HDRLum1", false, 1, 1},
    {64, 1, 1, nullptr, false, 1, 1},
    {65, 1, 1, "HDRHalfSize", false, 1, 1},
    {66, 1, 1, "HDRBrightPass", false, 1, 1},
    {67, 6, 1, nullptr, false, 1, 1},
    {73, 1, 1, "Velocity Blur", false, 1, 1},
    {74, 1, 1, "DOFDown", false, 1, 1},
    {75, 1, 1, "DOFBlurX", false, 1, 1},
    {76, 1, 1, "DOFBlurY", false, 1, 1},
    {77, 1, 1, "DepthDown", false, 1, 1},
    {78, 1, 1, "DepthBlurX", false, 1, 1},
    {79, 1, 1, "DepthBlurY", false, 1, 1},
    {80, 1, 1, "HDRComposite", false, 1, 1},
    {81, 1, 1, "ColourCube", false, 1, 1},
    {82, 1, 1, "ColourCube2", false, 1, 1},
    {83, 1, 1, "ColourCube3", false, 1, 1},
    // Viewport 0 takes the overlays, viewport 1 the post-processing composite drawn under them.
    {84, 1, 1, "Default", false, 2, 16},
};

// The render object's configured render target, viewport and layer numbers, in order.
constexpr int32_t CONFIGURED_NUMBERS[16] = {84, 0, 8, 9, 2, 4, -1, -1, -1, -1, 2, 2, 13, 57, 1, 4};
constexpr int32_t LAYER_RECORDS = 1950;
constexpr int32_t DRAW_NODES = 14000;
constexpr int32_t SORT_NODE_RECORDS = 660;
constexpr int32_t SHADER_CONSTANT_PAIRS = 2640;
// The debug overlay draws over the back buffer with its automatic depth buffer.
constexpr int32_t DEFAULT_RENDER_TARGET = 84;

// What the render object was last given: the display mode and the gamma.
tVideoSettings gApplied;

// The largest width and height of any display mode, or of the desktop when there is no list.
void GetDisplayLimits(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    window::tDisplayMode mode;
    for (int32_t i = 0; i < window::GetDisplayModeCount(); ++i) {
        if (!window::GetDisplayMode(i, &mode)) continue;
        if (mode.mWidth > *width) *width = mode.mWidth;
        if (mode.mHeight > *height) *height = mode.mHeight;
    }
    if ((*width <= 0 || *height <= 0) && window::GetDesktopDisplayMode(&mode)) {
        *width = mode.mWidth;
        *height = mode.mHeight;
    }
    if (*width <= 0 || *height <= 0) {
        *width = DEFAULT_RENDER_WIDTH;
        *height = DEFAULT_RENDER_HEIGHT;
    }
}

void SelectOptionValue(int32_t option, int32_t value) {
    cScalabilityProfile& profile = cScalabilityProfile::Instance();
    if (cScalabilityProfile::GetValueOption(value) == option) profile.SelectValue(value);
}

// Only 1 to 7 select a multisampling level; anything else is none.
int32_t MultisamplingValue(int32_t multisampling) {
    return (multisampling >= 1 && multisampling <= 7) ? multisampling : 0;
}

void SelectProfile(const tVideoSettings& settings) {
    cScalabilityProfile& profile = cScalabilityProfile::Instance();
    profile.SelectValue(MultisamplingValue(settings.mMultisampling));
    profile.SelectValue(settings.mFullScreen ? FULLSCREEN_ENABLED : FULLSCREEN_DISABLED);
    SelectOptionValue(ZOMBIE_COUNTS, settings.mZombieCounts);
    SelectOptionValue(COMBINED_BLUR, settings.mCombinedBlur);
    SelectOptionValue(TEXTURE_FILTERING, settings.mTextureFiltering);
    SelectOptionValue(SHADOW_QUALITY, settings.mShadowQuality);
}

bool FilterOnlineMessage(window::tMessage* message) { return PreTranslateOnlineMessage(message) != 0; }

const char* SelectedName(int32_t option, int32_t value) {
    if (cScalabilityProfile::GetValueOption(value) != option) value = cScalabilityProfile::GetDefaultValue(option);
    return cScalabilityProfile::GetValueName(value);
}

}  // namespace

tVideoSettings GetDefaultVideoSettings() {
    tVideoSettings settings;
    window::tDisplayMode desktop;
    if (window::GetDesktopDisplayMode(&desktop) && desktop.mWidth > 0 && desktop.mHeight > 0) {
        settings.mWidth = desktop.mWidth;
        settings.mHeight = desktop.mHeight;
    }
    settings.mZombieCounts = cScalabilityProfile::GetDefaultValue(ZOMBIE_COUNTS);
    settings.mCombinedBlur = cScalabilityProfile::GetDefaultValue(COMBINED_BLUR);
    settings.mTextureFiltering = cScalabilityProfile::GetDefaultValue(TEXTURE_FILTERING);
    settings.mShadowQuality = cScalabilityProfile::GetDefaultValue(SHADOW_QUALITY);
    if (gConfig.OverrideRenderSettings) {
        settings.mFullScreen = gConfig.RenderFullScreen ? 1 : 0;
        if (!gConfig.RenderFullScreen) {
            if (gConfig.size_window_x != 0) settings.mWidth = gConfig.size_window_x;
            if (gConfig.Widescreen)
                settings.mHeight = settings.mWidth * 9 / 16;
            else if (gConfig.Aspect16x10)
                settings.mHeight = settings.mWidth * 10 / 16;
            else
                settings.mHeight = settings.mWidth * 3 / 4;
        }
    }
    return settings;
}

tVideoSettings ReadVideoSettings(const char* path) {
    tVideoSettings settings = GetDefaultVideoSettings();
    files::tFileInfo info = {};
    if (path == nullptr || !files::GetInfo(path, &info) || info.mIsDirectory) return settings;
    dbAssert(!GetSettings() && "This function will destroy the existing inifile instance.");
    if (GetSettings() != nullptr) return settings;
    std::FILE* file = files::OpenStream(path, "rb");
    if (file == nullptr) return settings;
    // The file is small; only its first part is read, and the text handed on ends in a NUL.
    char* text = static_cast<char*>(operator new[](MAX_RENDER_SETTINGS_TEXT + 1, MAP_TEMP, 0, MEM_TEMP));
    if (text == nullptr) {
        std::fclose(file);
        return settings;
    }
    const size_t read = std::fread(text, 1, MAX_RENDER_SETTINGS_TEXT, file);
    std::fclose(file);
    text[read] = '\0';
    cIniFile* ini = CreateSettings(MEM_TEMP, SETTINGS_VALUE_WIDTH, SETTINGS_CAPACITY);
    if (ini == nullptr) {
        operator delete[](text);
        return settings;
    }
    const char* cursor = text;
    ini->Parse(path, &cursor);

    int32_t maxWidth = 0, maxHeight = 0;
    GetDisplayLimits(&maxWidth, &maxHeight);
    // A player can edit this file: a size must be positive and within what the display offers.
    const int32_t width = ini->GetInt("RenderWidth");
    const int32_t height = ini->GetInt("RenderHeight");
    if (width > 0) settings.mWidth = width < maxWidth ? width : maxWidth;
    if (height > 0) settings.mHeight = height < maxHeight ? height : maxHeight;
    if (width < 0 || height < 0) dbLog("rendersettings.ini: a negative size is ignored\n");
    if (ini->GetValue("VSync") != nullptr) settings.mVerticalSync = ini->GetBool("VSync") ? 1 : 0;
    const int32_t refresh = ini->GetInt("Refresh");
    if (refresh > 0) settings.mRefresh = refresh;
    int32_t msaa = ini->GetInt("MSAA");
    settings.mMultisampling = msaa < 0 ? 0 : (msaa > MAX_MSAA ? MAX_MSAA : msaa);
    float gamma = ini->GetFloat("Gamma");
    if (!(gamma > 0.0f)) gamma = 0.0f;  // negative (or not a number) becomes 0, which keeps the default
    if (gamma > MAX_GAMMA) gamma = MAX_GAMMA;
    if (gamma != 0.0f) settings.mGamma = gamma;
    struct tOptionField {
        int32_t mOption;
        int32_t* mField;
    } options[] = {{ZOMBIE_COUNTS, &settings.mZombieCounts},
                   {COMBINED_BLUR, &settings.mCombinedBlur},
                   {TEXTURE_FILTERING, &settings.mTextureFiltering},
                   {SHADOW_QUALITY, &settings.mShadowQuality}};
    for (const tOptionField& option : options) {
        *option.mField = cScalabilityProfile::ReadOptionFromSettings(*ini, option.mOption);
    }
    DestroySettings();
    operator delete[](text);
    return settings;
}

bool FormatVideoSettings(const tVideoSettings& s, char* text, int32_t size) {
    const int written = std::snprintf(
        text, size_t(size),
        "// Render Settings\nRenderWidth = %d\nRenderHeight = %d\nVSync = %s\nRefresh = %d\nMSAA = %d\nGamma = "
        "%1.1f\n%s = %s\n%s = %s\n%s = %s\n%s = %s\n",
        s.mWidth, s.mHeight, s.mVerticalSync ? "true" : "false", s.mRefresh, s.mMultisampling, double(s.mGamma),
        cScalabilityProfile::GetOptionName(COMBINED_BLUR), SelectedName(COMBINED_BLUR, s.mCombinedBlur),
        cScalabilityProfile::GetOptionName(ZOMBIE_COUNTS), SelectedName(ZOMBIE_COUNTS, s.mZombieCounts),
        cScalabilityProfile::GetOptionName(SHADOW_QUALITY), SelectedName(SHADOW_QUALITY, s.mShadowQuality),
        cScalabilityProfile::GetOptionName(TEXTURE_FILTERING), SelectedName(TEXTURE_FILTERING, s.mTextureFiltering));
    return written > 0 && written < size;
}

bool WriteVideoSettings(const char* path, const tVideoSettings& settings) {
    char text[MAX_RENDER_SETTINGS_TEXT + 1];
    if (path == nullptr || !FormatVideoSettings(settings, text, sizeof(text))) return false;
    // Written beside the old file and renamed over it, so a failed write keeps the old settings.
    char temporary[files::MAX_PATH_LENGTH + 8];
    const int written = std::snprintf(temporary, sizeof(temporary), "%s.tmp", path);
    if (written <= 0 || size_t(written) >= sizeof(temporary)) return false;
    uint32_t error = 0;
    std::FILE* file = files::OpenStream(temporary, "wb");
    if (file == nullptr) {
        dbLog("rendersettings.ini: \"%s\" could not be created\n", temporary);
        return false;
    }
    const size_t length = std::strlen(text);
    bool done = std::fwrite(text, 1, length, file) == length;
    done = std::fflush(file) == 0 && done;
    done = std::fclose(file) == 0 && done;
    if (done) done = files::ReplaceFile(temporary, path, &error);
    if (!done) {
        files::DeleteFile(temporary);
        dbLog("rendersettings.ini: \"%s\" could not be written\n", path);
    }
    return done;
}

tVideoSettings GetVideoSettings() {
    const cScalabilityProfile& profile = cScalabilityProfile::Instance();
    tVideoSettings settings = gApplied;
    settings.mFullScreen = profile.GetOptionValue(FULLSCREEN) == FULLSCREEN_ENABLED ? 1 : 0;
    settings.mMultisampling = profile.GetOptionValue(MSAA_TYPE);
    settings.mZombieCounts = profile.GetOptionValue(ZOMBIE_COUNTS);
    settings.mCombinedBlur = profile.GetOptionValue(COMBINED_BLUR);
    settings.mTextureFiltering = profile.GetOptionValue(TEXTURE_FILTERING);
    settings.mShadowQuality = profile.GetOptionValue(SHADOW_QUALITY);
    return settings;
}

bool GetVideoSettingsPath(char* path, int32_t size) {
    const int written = std::snprintf(path, size_t(size), "%s\\%s", gSaveFolderPath, RENDER_SETTINGS_FILE);
    return written > 0 && written < size;
}

bool SaveVideoSettings() {
    char path[files::MAX_PATH_LENGTH];
    return GetVideoSettingsPath(path, sizeof(path)) && WriteVideoSettings(path, GetVideoSettings());
}

bool ApplyVideoSettingLevel(int32_t width, int32_t height, bool fullScreen, bool verticalSync, int32_t refresh,
                            int32_t multisampling, float gamma, int32_t zombieCounts, int32_t combinedBlur,
                            int32_t textureFiltering, int32_t shadowQuality, bool) {
    gApplied.mWidth = width;
    gApplied.mHeight = height;
    gApplied.mFullScreen = fullScreen ? 1 : 0;
    gApplied.mVerticalSync = verticalSync ? 1 : 0;
    gApplied.mRefresh = refresh;
    gApplied.mMultisampling = multisampling;
    gApplied.mGamma = gamma;
    // A new display mode waits for the draws itself and has the next frame reset the device.
    cSubmitRender& render = cSubmitRender::Instance();
    if (RenderObjectExists() && render.IsDeviceInitialised())
        render.ChangeVideoMode(width, height, fullScreen, verticalSync, refresh, MultisamplingValue(multisampling));
    else if (RenderObjectExists())
        cDrawRender::WaitForAllDrawsFinished();
    tVideoSettings selected = gApplied;
    selected.mZombieCounts = zombieCounts;
    selected.mCombinedBlur = combinedBlur;
    selected.mTextureFiltering = textureFiltering;
    selected.mShadowQuality = shadowQuality;
    SelectProfile(selected);
    // The option screens go on either way; a save that failed is at least reported.
    if (!SaveVideoSettings()) dbLog("The video settings could not be saved\n");
    return true;
}

void ApplyOptionsVideo(int32_t width, int32_t height, bool fullScreen, bool verticalSync, int32_t refresh,
                       float brightness) {
    const tVideoSettings current = GetVideoSettings();
    ApplyVideoSettingLevel(width, height, fullScreen, verticalSync, refresh, current.mMultisampling, brightness,
                           current.mZombieCounts, current.mCombinedBlur, current.mTextureFiltering,
                           current.mShadowQuality, true);
}

bool InitRenderTargets() {
    cSubmitRender& render = cSubmitRender::Instance();
    cDrawRender& draw = static_cast<cDrawRender&>(render);
    if (!render.InitViewportPools(LAYER_RECORDS, DRAW_NODES, SORT_NODE_RECORDS, SHADER_CONSTANT_PAIRS)) return false;
    for (const tRenderTargetRun& run : RENDER_TARGET_RUNS) {
        for (int32_t i = 0; i < run.mCount; ++i) {
            const int32_t target = run.mFirst + i * run.mStep;
            char name[32] = {};
            if (run.mName != nullptr && run.mNumbered)
                std::snprintf(name, sizeof(name), run.mName, i);
            else if (run.mName != nullptr)
                SafeStrCopy(name, run.mName, sizeof(name));
            render.InitRenderTarget(target, run.mViewports, run.mName != nullptr ? name : nullptr);
            for (int32_t viewport = 0; viewport < run.mViewports; ++viewport)
                render.SetViewportInfo(target, viewport, run.mLayers, nullptr);
            // The scene's own draws come with scene rendering: no target has callbacks yet, and they
            // draw in their numbers' order.
            draw.SetRenderTargetCallbacks(target, nullptr, nullptr);
            draw.SetDrawOrder(target, target);
        }
    }
    render.SetRenderTargetInfo(DEFAULT_RENDER_TARGET, 0, -1);
    render.SetRenderTargetTexture(DEFAULT_RENDER_TARGET, -1);
    // The back buffer holds last frame's picture: without a clear, overlays that change smear and
    // half-transparent ones pile up into solid ones. Opaque black, depth 1 and stencil 0 every frame.
    render.SetRenderTargetClear(DEFAULT_RENDER_TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    for (int32_t i = 0; i < 16; ++i) render.SetConfiguredNumber(i, CONFIGURED_NUMBERS[i]);
    return true;
}

const char* GetShaderArchiveName(int32_t index) {
    return (index >= 0 && index < NUM_SHADER_ARCHIVES) ? SHADER_ARCHIVES[index] : nullptr;
}

namespace {
// The standard vertex formats' shaders: slot, definition name (pass 0).
struct tStandardFormatShader {
    int32_t mSlot;
    const char* mName;
};
constexpr tStandardFormatShader STANDARD_FORMAT_SHADERS[] = {
    {cGFX::SLOT_TEXTURED, "Textured"},
    {cGFX::SLOT_RECTANGLE, "DebugRect"},
    {cGFX::SLOT_CHART, "Chartz"},
};
}  // namespace

bool StartGraphics() {
    char path[files::MAX_PATH_LENGTH];
    tVideoSettings settings =
        GetVideoSettingsPath(path, sizeof(path)) ? ReadVideoSettings(path) : GetDefaultVideoSettings();
    // The level frame is drawn at its own size, whatever the display or the player's settings say.
    if (IsCapturingLevelFrame()) {
        settings.mWidth = LEVEL_FRAME_WIDTH;
        settings.mHeight = LEVEL_FRAME_HEIGHT;
        settings.mFullScreen = 0;
    }
    CreateGameWindow(u"Gravemarch II", settings.mWidth, settings.mHeight, WINDOW_STYLE_VISIBLE_OVERLAPPED);
    if (!gMainWindow) return false;
    // The platform's online service follows the device: started once it exists, its overlay drawn every
    // presented frame, told of each reset.
    gAfterDeviceCreatedHook = PlatformInitialise;
    gBeforeEndOfSceneHook = PlatformRender;
    gAfterDeviceResetHook = PlatformDeviceReset;
    // A headless window has no screen to take over: full screen would only trade the size the settings
    // name for one of the stand-in display modes (the largest of the desktop's aspect when the size is
    // not among them), so the back buffer and every target that follows it would be drawn at that size.
    if (window::GetActiveDriver() == window::eDriver::Headless && settings.mFullScreen != 0) {
        settings.mFullScreen = 0;
        dbLog("Video settings: headless, the %dx%d back buffer is drawn windowed\n", settings.mWidth, settings.mHeight);
    }
    cController::Init(NUM_CONTROL_ACTIONS, GetControlActionMask, GetControlActionName);
    cController::InitDirectInput(settings.mWidth, settings.mHeight);
    cController::SetInitialised(true);
    // The devices present at start-up; the front end looks again for ones connected later.
    cController::RefreshDevices();
    // The capacities the game sizes the render object with, before it exists.
    cSubmitRender::SetMaxModels(1024);
    cSubmitRender::SetMaxTextures(4096);
    cSubmitRender::SetMaxTextureSets(800);
    cSubmitRender::SetMaxFonts(16);
    cSubmitRender::SetMaxTextureStates(256);
    cSubmitRender::SetMaxVertexBuffers(6144);
    cSubmitRender::SetMaxIndexBuffers(2560);
    cSubmitRender::SetMaxTextGlyphs(8192);
    cSubmitRender::SetMaxDynamicRendererEntries(1216);
    cSubmitRender::SetMaxCompiledShaderDefinitions(228);
    cSubmitRender::SetMaxCompiledPixelShaderDefinitions(1300);
    cSubmitRender::SetMaxPixelShaders(1300);
    cSubmitRender::SetMaxDynamicDrawNodes(128);
    cSubmitRender::SetMaxTemporaryVertexBuffers(512);
    cSubmitRender::SetMaxRenderTargets(85);
    cSubmitRender::SetBoundShaderConstantSetHeapSize(131072);
    cSubmitRender::SetMaxMirrorViews(1);
    if (!CreateRenderObject()) return false;
    // The render library's fixed-count pools, from the pool settings engine start-up wrote, before the
    // first model is loaded.
    InitRenderLibraryPools();
    // The frequently used constant sets: their names go into the render object's registry now.
    cProtoShaderConstantManager::Create();
    // The bulk renderers' two command buffers live as long as the render object.
    CreateBulkCommandBuffers();
    gApplied = settings;
    if (!InitRenderTargets()) return false;
    // The shader archives are the render back end's to load, when the device is created; without them it
    // draws nothing.
    for (const char* archive : SHADER_ARCHIVES) dbLog("Shader archive: %s\n", archive);
    cSubmitRender::Instance().SetShaderArchiveNames(SHADER_ARCHIVES);
    cScalabilityProfile::Instance().ApplyProfile("data/datafile/scalability_profiles.txt", "pc");
    SelectProfile(settings);
    // The display settings, then the device over the game window. The online service also sees the window
    // messages a mode change pumps.
    cSubmitRender& render = cSubmitRender::Instance();
    tDisplaySettings display;
    display.mWidth = settings.mWidth;
    display.mHeight = settings.mHeight;
    display.mFullscreen = settings.mFullScreen != 0;
    display.mVerticalSync = settings.mVerticalSync != 0;
    display.mRefreshRate = settings.mRefresh;
    display.mWindowStyle = WINDOW_STYLE_VISIBLE_OVERLAPPED;
    render.SetDisplaySettings(display);
    render.SetGameWindow(gMainWindow);
    gPlatformMessageFilter = FilterOnlineMessage;
    if (!render.InitDevice(settings.mWidth, settings.mHeight, 0, 0, 0)) return false;
    // The draw thread starts last, once everything it draws with exists.
    render.Init();
    // The scene's full-screen and special draws find their programs once the archives are loaded.
    LookUpPostProcessShaders(gPostProcessShaders);
    // The movie players draw their quads through the "Movie" program.
    render.mMovieQuadShader = gPostProcessShaders[POST_PROCESS_MOVIE];
    // The debug drawing comes up once the draw thread can take its buffers, its vertex formats from the
    // loaded shaders.
    for (const tStandardFormatShader& format : STANDARD_FORMAT_SHADERS)
        render.SetStandardVertexFormat(format.mSlot, render.FindShaderDefinition(format.mName), 0);
    if (cDebugRender* debug = CreateDebugRender()) debug->CreateResource();
    cGFX::Init();
    // The post-processing targets every view shares, for the back buffer and again after each reset.
    cPostProcess::InitSharedTargets();
    return true;
}
