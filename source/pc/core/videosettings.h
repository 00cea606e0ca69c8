// The graphics of the game's start-up and the player's video settings: "rendersettings.ini" in the
// save folder is read before the window opens and written when the option screens apply a change.
// Sizes from the file are kept within what the display offers.
#pragma once

#include <cstdint>

constexpr int32_t DEFAULT_RENDER_WIDTH = 1280;
constexpr int32_t DEFAULT_RENDER_HEIGHT = 960;
constexpr int32_t DEFAULT_REFRESH_RATE = 60;
constexpr float DEFAULT_GAMMA = 1.0f;
constexpr float MAX_GAMMA = 5.0f;
constexpr int32_t MAX_MSAA = 16;
constexpr int32_t MAX_RENDER_SETTINGS_TEXT = 4095;
constexpr const char* RENDER_SETTINGS_FILE = "rendersettings.ini";
constexpr int32_t NUM_SHADER_ARCHIVES = 7;

struct tVideoSettings {
    int32_t mWidth = DEFAULT_RENDER_WIDTH;
    int32_t mHeight = DEFAULT_RENDER_HEIGHT;
    uint8_t mFullScreen = 1;
    uint8_t mVerticalSync = 1;
    int32_t mRefresh = DEFAULT_REFRESH_RATE;
    int32_t mMultisampling = 0;
    float mGamma = DEFAULT_GAMMA;
    int32_t mZombieCounts = 0;
    int32_t mCombinedBlur = 0;
    int32_t mTextureFiltering = 0;
    int32_t mShadowQuality = 0;
};

// The defaults: the desktop's size (1280 x 960 when there is none), full screen, vertical sync, 60 Hz,
// no multisampling, gamma 1, each option's default value; changed by "OverrideRenderSettings".
tVideoSettings GetDefaultVideoSettings();
// The settings of the file at the path, or the defaults when it is missing or unreadable. Sizes that are
// not positive keep the defaults; sizes beyond the largest display mode are brought down to it.
tVideoSettings ReadVideoSettings(const char* path);
// False when the file could not be written whole (the previous file is then kept).
bool WriteVideoSettings(const char* path, const tVideoSettings& settings);
// The text WriteVideoSettings writes; false when it does not fit the buffer.
bool FormatVideoSettings(const tVideoSettings& settings, char* text, int32_t size);
// The settings in force: the display mode, the gamma and the profile's selections.
tVideoSettings GetVideoSettings();
// "rendersettings.ini" in the save folder.
bool GetVideoSettingsPath(char* path, int32_t size);
bool SaveVideoSettings();
// Applies a changed display mode and options and saves them; true, as the option screens expect, with a
// failed save logged.
bool ApplyVideoSettingLevel(int32_t width, int32_t height, bool fullScreen, bool verticalSync, int32_t refresh,
                            int32_t multisampling, float gamma, int32_t zombieCounts, int32_t combinedBlur,
                            int32_t textureFiltering, int32_t shadowQuality, bool updateSceneView);

// The options record's video mode and brightness (as gamma) with the renderer's current multisampling
// and profile selections, the scene view updated: ApplyVideoSettingLevel's answer to the options.
void ApplyOptionsVideo(int32_t width, int32_t height, bool fullScreen, bool verticalSync, int32_t refresh,
                       float brightness);

// The render targets with their viewports, layers, callbacks and draw order, the viewport pools and the
// configured render target numbers (after CreateRenderObject). False when the pools cannot be made.
bool InitRenderTargets();
// The shader archives in their load order.
const char* GetShaderArchiveName(int32_t index);

// The graphics start-up in its order; false when no game window could be made.
bool StartGraphics();
