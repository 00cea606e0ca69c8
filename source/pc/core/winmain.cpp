// Process start-up and shutdown in their fixed orders, the game window's procedure and the main loop.
#include "source/common/online/onlinesession.h"
#include "source/pc/core/winmain.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/frontendlib/common/feeventmanager.h"
#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/ratingsystem.h"
#include "library/systemlib/common/stringname.h"
#include "platform/files/files.h"
#include "platform/physics/physics.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "platform/sockets/sockets.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/inputdevice.h"
#include "source/common/core/enginestartup.h"
#include "source/common/core/game.h"
#include "source/common/core/gamestartup.h"
#include "source/common/core/harnesschannel.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/online.h"
#include "source/common/online/loopbacksession.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "platform/online/protect.h"
#include "platform/online/service.h"
#include "source/common/render/backendmoviemanager.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/storage/savedevice.h"
#include "source/pc/core/crashhandler.h"
#include "source/pc/core/levelframe.h"
#include "source/pc/core/videosettings.h"

window::cWindow* gMainWindow = nullptr;
uint8_t gWindowHasFocus = 1;
int32_t gSavedScreenSaverTimeout = 0;
char gSaveFolderPath[SAVE_FOLDER_PATH_LENGTH] = "saves/";
uint8_t gApplicationQuitting = 0;
uint8_t gDlcDisabled = 0;

namespace {

constexpr const char* INSTANCE_NAME = "Gravemarch2";
constexpr const char* WINDOW_CLASS_NAME = "Gravemarch2WindowClass";
constexpr const char* LOST_FOCUS = "LOST_FOCUS";
constexpr uint64_t SESSION_CONSOLE_CONNECT = 1;
constexpr uint64_t SESSION_CONSOLE_DISCONNECT = 2;
constexpr uint64_t MAX_FRAME_COUNT_OPTION = 1000000000;

cFrameLimiter gFrameLimiter;

void KernelSleep(tTicks until) { kernel::SleepUntilPerformanceCounter(until); }
tMainLoopSleep gMainLoopSleep = KernelSleep;

// Appends to a bounded path; false, leaving the path as it was, when the result would not fit.
bool AppendPath(char* path, size_t size, const char* text) {
    size_t length = std::strlen(path);
    size_t extra = std::strlen(text);
    if (length + extra + 1 > size) return false;
    std::memcpy(path + length, text, extra + 1);
    return true;
}

void MakeProgramFolderCurrent() {
    char path[PROGRAM_PATH_LENGTH];
    if (!kernel::GetModuleFileName(path, sizeof(path))) return;
    char* cut = std::strrchr(path, '\\');
    if (!cut) return;
    *cut = '\0';
    if (!kernel::SetCurrentDirectory(path)) dbLog("Could not make %s the working folder\n", path);
}

void LogVideoMemory() {
    if (!ConnectWmi("\\\\.\\root\\cimv2")) return;
    char value[32] = {};
    if (QueryWmiProperty("Win32_VideoController", "AdapterRAM", value, sizeof(value)) && !gFinal) {
        dbLog("Video RAM: %i\n", static_cast<int>(std::strtol(value, nullptr, 10)));
    }
    DisconnectWmi();
}

void CreateRatingSystem() {
    gRatingSystem = new (MAP_MISC, 0, MEM_PERM) cRatingSystem;
    if (gRatingSystem) gRatingSystem->Detect();
}

// The demo experiences run without downloadable content, as does a run with both content keys set.
void SetDownloadableContentSwitch() {
    bool experience =
        gConfig.enable_prolog_experience || gConfig.enable_epilog_experience || gConfig.enable_e3_demo_experience;
    bool bothKeys = gConfig.online_debug_dlc_disabled && gConfig.online_platform_dlc_disabled;
    gDlcDisabled = experience || bothKeys ? 1 : 0;
    SetDownloadableContentSwitches(gConfig.online_debug_dlc_disabled != 0, gConfig.online_platform_dlc_disabled != 0,
                                   experience);
}

void Shutdown() {
    TraceStartupStep("Shutdown", "begin shutdown");
    // No harness command may reach a game that is being taken down.
    StopHarnessChannel();
    BeginShutdown();
    TraceStartupStep("Shutdown", "notification listener");
    cBlockingWait::Get();
    cBlockingWait::CloseNotificationListener();
    TraceStartupStep("Shutdown", "audio manager");
    cAudioManager::Instance().Shutdown();
    TraceStartupStep("Shutdown", "front end");
    if (cFESystem* frontEnd = cFESystem::Instance()) frontEnd->Shutdown();
    TraceStartupStep("Shutdown", "game flows");
    GameFlowShutdown();
    TraceStartupStep("Shutdown", "online");
    if (cFESystem* frontEnd = cFESystem::Instance()) frontEnd->DetachOnline();
    GetLoopbackSession().Close();
    // Telemetry first, then the online object and its heap.
    DestroyOnline();
    TraceStartupStep("Shutdown", "draws finished");
    cDrawRender::WaitForAllDrawsFinished();
    // The front end's layouts, textures and heaps go once the draw thread is done with them, while the
    // render object their textures belong to still exists.
    TraceStartupStep("Shutdown", "front end destroyed");
    DestroyFrontEnd();
    TraceStartupStep("Shutdown", "render object");
    // The draw thread ends before anything it could still touch is deleted.
    cSubmitRender::Instance().Shutdown();
    {
        // What the platform's online service was asked by the render back end, beside what it drew.
        const online::tOverlayCalls calls = online::GetOverlayCalls();
        dbLog("Platform service: %d overlay renders over %d presented frames, %d starts, %d device resets\n",
              calls.mRender, static_cast<cDrawRender&>(cSubmitRender::Instance()).GetDrawnFrames(), calls.mInitialise,
              calls.mDeviceReset);
    }
    cPostProcess::ShutdownSharedTargets();
    cGFX::Shutdown();
    DestroyDebugRender();
    // Its permanent sets go back to the render object's table, so it goes before the render object.
    cProtoShaderConstantManager::Destroy();
    // The render object's managers free their blocks into the render library's pools (a texture set
    // still held reads its arrays there), so the pools go after it.
    DestroyRenderObject();
    ReleaseBulkCommandBuffers();
    ShutdownRenderLibraryPools();
    TraceStartupStep("Shutdown", "input devices");
    cController::Shutdown();
    cController::DestroyDevices();
    window::Shutdown();
    gMainWindow = nullptr;
    // The engine's own shutdown would destroy the save device; it is made here, beside the save folder.
    TraceStartupStep("Shutdown", "save device");
    cSaveDevice::Destroy();
    TraceStartupStep("Shutdown", "engine");
    EngineShutdown();
    TraceStartupStep("Shutdown", "screen saver");
    shell::SetScreenSaverTimeout(gSavedScreenSaverTimeout);
    TraceStartupStep("Shutdown", "instance lock");
    kernel::ReleaseInstanceLock();
}

}  // namespace

bool ParseFrameCountOption(const char* text, uint32_t* frames) {
    if (!text || !frames || !*text) return false;
    uint64_t value = 0;
    for (const char* digit = text; *digit; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*digit - '0');
        if (value > MAX_FRAME_COUNT_OPTION) return false;
    }
    if (value == 0) return false;
    *frames = static_cast<uint32_t>(value);
    return true;
}

namespace {

uint16_t gHarnessPort = 0;
// Set by "--harness-port=0": the listener takes a free port the system gives and the log names it, so
// that runs side by side never race for one.
bool gHarnessAnyPort = false;
bool gHarnessOpen = false;
cHarnessChannel gHarnessChannel;

// What the options record asks of the machine: the pads, the display mode, the mixer and the user.
int32_t CountPresentPads() {
    int32_t pads = 0;
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot)
        if (cController::GetDeviceKind(slot) == DEVICE_KIND_PAD) ++pads;
    return pads;
}

bool ReadCurrentMode(int32_t& width, int32_t& height, int32_t& refresh, bool& fullscreen, bool& vsync) {
    const tVideoSettings settings = GetVideoSettings();
    width = settings.mWidth;
    height = settings.mHeight;
    refresh = settings.mRefresh;
    fullscreen = settings.mFullScreen != 0;
    vsync = settings.mVerticalSync != 0;
    return true;
}

void SetMixerChannelVolume(const char* channel, float decibels) {
    if (cAudioMixer* mixer = cAudioMixer::Instance()) mixer->SetChannelVolume(channel, decibels);
}

bool ReadGamerName(int32_t, char* name, int32_t size) {
    return online::IsUserSignedIn(0) && online::GetUserName(0, name, size_t(size));
}

void CreateGameOptions() {
    cGameOptions::tPlatform platform;
    platform.mPadCount = CountPresentPads;
    platform.mCurrentMode = ReadCurrentMode;
    platform.mSetChannelVolume = SetMixerChannelVolume;
    platform.mReadGamerName = ReadGamerName;
    platform.mApplyVideo = ApplyOptionsVideo;
    cGameOptions::SetPlatform(platform);
    if (!cGameOptions::Instance()) cGameOptions::Create();
}

}  // namespace

bool ParseHarnessPortOption(const char* text, uint16_t* port) {
    if (!text || !port || !*text) return false;
    uint32_t value = 0;
    for (const char* digit = text; *digit; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        value = value * 10 + static_cast<uint32_t>(*digit - '0');
        if (value > 65535) return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

bool ParseInstanceAddressOption(const char* text, uint32_t* address) {
    uint32_t parsed = 0;
    if (!address || !sockets::ParseAddress(text, &parsed)) return false;
    const uint32_t first = 0x7F000002u;
    if (parsed < first || parsed >= first + static_cast<uint32_t>(sockets::GetInstanceCount())) return false;
    *address = parsed;
    return true;
}

void SetHarnessPort(uint16_t port) {
    gHarnessPort = port;
    gHarnessAnyPort = false;
}

void SetHarnessAnyPort() {
    gHarnessPort = 0;
    gHarnessAnyPort = true;
}

bool StartHarnessChannel() {
    // The interpreter's hooks are there without the channel too: the level frame's commands use them.
    {
        // The interpreter's "changeflow" asks the game's flows for the named one.
        tCustomTestHooks hooks;
        hooks.mChangeFlow = [](int32_t flow) {
            if (cFlow* flows = cFlow::Instance(); flows != nullptr && flow >= 0 && flow < cFlow::NUM_FLOWS)
                flows->SetFlow(flow);
        };
        hooks.mShutdownOnline = DestroyOnline;
        // "promptforlogin" asks whether the active user is signed in.
        hooks.mIsUserSignedIn = [](int32_t) { return GetActiveOnlineUser().mSignedIn; };
        // "ButtonPress" reaches the front end's event manager as the first pad's press.
        hooks.mOfferFrontEndCommand = cFESystem::OfferFrontEndCommand;
        // "restart" starts the level again, the world restarting between its shutdown and its start.
        hooks.mRestartWorld = [] {
            cGame* game = cGame::Instance();
            cFlow* flows = cFlow::Instance();
            GamestateMan* manager = flows != nullptr ? flows->GetGameStateManager() : nullptr;
            cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
            if (manager == nullptr || scene == nullptr || !manager->RestartLevel(scene))
                dbLog("Test harness: no level to restart\n");
        };
        GetCustomTestManager().SetHooks(hooks);
    }
    if (gHarnessPort == 0 && !gHarnessAnyPort) return false;
    if (!gHarnessChannel.Open(gHarnessPort, GetCustomTestManager())) {
        // The game runs on without its harness; the harness sees no listener and reports it.
        dbPrintf("Test harness: no listener on port %u, running without it\n", gHarnessPort);
        return false;
    }
    dbLog("Test harness: listening on 127.0.0.1:%u\n", gHarnessChannel.GetPort());
    gHarnessOpen = true;
    return true;
}

void StopHarnessChannel() {
    gHarnessChannel.Close();
    gHarnessOpen = false;
}

bool IsHarnessChannelOpen() { return gHarnessOpen; }

uint16_t GetHarnessChannelPort() { return gHarnessOpen ? gHarnessChannel.GetPort() : 0; }

bool StartAudio(uint32_t heapSize) {
    cAudioManager& audio = cAudioManager::Instance();
    audio.SetLogVerbosity(gConfig.audio_log_verbosity);
    audio.SetForcedSampleRate(gConfig.audio_sample_rate_override);
    audio.SetLooseFiles(gConfig.audio_enable_loose_files);
    if (audio.Init(heapSize, 0)) return true;
    dbPrintf("WinMain: the audio manager could not start (a heap of %u bytes); the game runs without sound\n",
             heapSize);
    return false;
}

void StartAudioEngine() {
    // The manager sets it only over an engine it started, and not with audio off.
    cAudioManager::Instance().SetEngineState(true);
}

int32_t WinMain(void*, void*, const char* commandLine, int32_t) {
    TraceStartupStep("WinMain", "working folder");
    MakeProgramFolderCurrent();
    TraceStartupStep("WinMain", "parental access");
    if (!shell::VerifyGameAccess("gdf.dll")) return 0;
    TraceStartupStep("WinMain", "single instance");
    char lockFailure[PROGRAM_PATH_LENGTH];
    switch (kernel::AcquireInstanceLock(INSTANCE_NAME, lockFailure, sizeof(lockFailure))) {
        case kernel::eInstanceLock::Acquired: break;
        case kernel::eInstanceLock::HeldElsewhere:
            shell::ShowMessageBox("An instance of this application is already running.", "Error",
                                  shell::eMessageBoxIcon::Error);
            // Scripts must be able to tell a refused copy from a good run.
            return 1;
        case kernel::eInstanceLock::Unavailable:
            // Only a lock another copy holds keeps the game from running; a lock file that cannot be made
            // (no runtime folder, a folder in its place) leaves the game running unguarded.
            dbPrintf("Single instance: could not take the lock %s; running without the single-instance guard\n",
                     lockFailure);
            break;
    }
    // Left out under a debugger or a sanitizer, which report crashes themselves.
    InstallCrashHandler();
    TraceStartupStep("WinMain", "log file");
    OpenLogFile("pc.log");
    TraceStartupStep("WinMain", "video memory");
    LogVideoMemory();
    TraceStartupStep("WinMain", "screen saver");
    gSavedScreenSaverTimeout = shell::GetScreenSaverTimeout();
    shell::SetScreenSaverTimeout(0);
    TraceStartupStep("WinMain", "engine");
    if (!EngineStartup()) {
        shell::SetScreenSaverTimeout(gSavedScreenSaverTimeout);
        kernel::ReleaseInstanceLock();
        return 0;
    }
    TraceStartupStep("WinMain", "save folder");
    CreateSaveFolder();
    cSaveDevice::SetRootFolder(gSaveFolderPath);
    cSaveDevice::Create();
    // The folder as the file system has it: the game's own form uses the platform's separators.
    char saveFolder[files::MAX_PATH_LENGTH];
    if (!files::ResolvePath(gSaveFolderPath, saveFolder, sizeof(saveFolder)))
        SafeStrCopy(saveFolder, gSaveFolderPath, sizeof(saveFolder));
    dbLog("Save folder: %s\n", saveFolder);
    TraceStartupStep("WinMain", "graphics");
    if (!StartGraphics()) {
        // Everything after this point draws into the window, so the game cannot go on without one.
        shell::ShowMessageBox("The game window could not be created.", "Error", shell::eMessageBoxIcon::Error);
        Shutdown();
        return 0;
    }
    TraceStartupStep("WinMain", "rating system");
    CreateRatingSystem();
    TraceStartupStep("WinMain", "downloadable content switch");
    SetDownloadableContentSwitch();
    TraceStartupStep("WinMain", "downloadable content manager");
    CreateDLCManager();
    TraceStartupStep("WinMain", "audio manager");
    StartAudio(cAudioManager::HEAP_SIZE);
    TraceStartupStep("WinMain", "front end");
    CreateFESystem();
    TraceStartupStep("WinMain", "game start-up");
    if (!GameStartUp()) {
        Shutdown();
        return 1;
    }
    // The game's objects exist: the front-end manager takes the front end's.
    if (cFESystem* frontEnd = cFESystem::Instance()) {
        frontEnd->AttachToManager();
        InstallDialogs();
        // The front end looks again for the devices when a pad goes or comes back.
        tFEInputHooks input = cFEEventManager::GetHooks();
        input.mRefreshDevices = cController::RefreshDevices;
        cFEEventManager::SetHooks(input);
    }
    GameFlowStartUp();
    TraceStartupStep("WinMain", "game options");
    CreateGameOptions();
    TraceStartupStep("WinMain", "audio engine");
    StartAudioEngine();
    TraceStartupStep("WinMain", "main loop");
    StartHarnessChannel();
    RunMainLoop(commandLine);
    Shutdown();
    return 0;
}

void CreateGameWindow(const char16_t* title, int32_t clientWidth, int32_t clientHeight, uint32_t) {
    uint32_t error = 0;
    if (!window::RegisterWindowClass(WINDOW_CLASS_NAME, GameWindowProc, &error) &&
        error != window::ERROR_CLASS_ALREADY_EXISTS) {
        return;
    }
    // The stand-in's windows have no frame, so the window rectangle is the client rectangle.
    window::cWindow* created = window::CreateWindow(WINDOW_CLASS_NAME, title, 0, 0, clientWidth, clientHeight);
    if (!created) return;
    gMainWindow = created;
    window::MoveWindow(created, gConfig.start_window_x, gConfig.start_window_y);
    window::RegisterSessionNotification(created);
}

int64_t GameWindowProc(window::cWindow* target, uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case window::MSG_CLOSE:
        case window::MSG_DESTROY:
            if (gMainWindow && window::IsWindow(gMainWindow)) window::UnregisterSessionNotification(gMainWindow);
            window::PostQuitMessage(0);
            if (message == window::MSG_DESTROY && target == gMainWindow) gMainWindow = nullptr;
            break;
        case window::MSG_ACTIVATE:
            if (wParam == 0) {
                cController::OnWindowDeactivated();
                gWindowHasFocus = 0;
            } else {
                gWindowHasFocus = 1;
            }
            GetWindowFocusState().mLostFocus = gWindowHasFocus == 0;
            if (gConfig.suspend_on_lost_focus && cGame::Instance()) {
                if ((wParam & 0xFFFF) != 0) {
                    cGame::Instance()->ResumeAllViewports(LOST_FOCUS);
                } else {
                    cGame::Instance()->SuspendAllViewports(LOST_FOCUS);
                }
            }
            break;
        case window::MSG_SYSKEYDOWN:
            // Only Alt+F4 reaches the default handling; no other system key opens the system menu.
            if (wParam != window::KEY_F4) return 0;
            break;
        case window::MSG_SYSCHAR:
            if (wParam == window::KEY_SPACE) return 0;
            break;
        case window::MSG_IME_SETCONTEXT: lParam = 0; break;
        case window::MSG_SESSION_CHANGE:
            if (wParam == SESSION_CONSOLE_CONNECT) {
                if (!gConfig.not_a_team_player) SetMasterVolume(1.0f);
                if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) {
                    movies->Resume();
                    movies->Unmute();
                }
            } else if (wParam == SESSION_CONSOLE_DISCONNECT) {
                if (!gConfig.not_a_team_player) SetMasterVolume(0.0f);
                if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) {
                    movies->Pause();
                    movies->Mute();
                }
            }
            break;
        default: break;
    }
    return window::DefaultWindowProcedure(target, message, wParam, lParam);
}

void RunFrame() {
    // Harness commands run before the frame's update, so that the frame already shows their effect.
    gHarnessChannel.Poll();
    // And what the peer of a harness's loopback session has sent.
    GetLoopbackSession().Poll();
    // The level frame steps the clock by a fixed time, so that what it keeps does not hang on the pace.
    tTicks elapsedTicks = LevelFrameTicks(TimerTick());
    float elapsedSeconds = TicksToSeconds(elapsedTicks);
    // The render assets load one file after another, one step a frame, whatever the game is doing.
    TraceServiceCall("UpdateAsyncLoadManager");
    UpdateAsyncLoadManager();
    if (cGame* game = cGame::Instance()) {
        game->Update(elapsedTicks);
        game->Render(elapsedSeconds);
    }
    cAudioManager::Instance().Update(elapsedSeconds);
    AfterLevelFrame();
    window::FrameRendered();
}

void SetMainLoopSleep(tMainLoopSleep sleep) { gMainLoopSleep = sleep ? sleep : KernelSleep; }

void RunMainLoop(const char*) {
    gFrameLimiter = cFrameLimiter();
    uint32_t frames = 0;
    // The frames' own work, without the limiter's wait, for the line at the end of the run: a run's
    // pace beside another's.
    tTicks workTicks = 0;
    tTicks worstTicks = 0;
    window::tMessage message;
    window::PeekMessage(&message, false);
    while (message.mMessage != window::MSG_QUIT) {
        if (window::PeekMessage(&message, true)) {
            if (PreTranslateOnlineMessage(&message)) continue;
            window::TranslateMessage(&message);
            window::DispatchMessage(&message);
            continue;
        }
        // With no frame due the loop sleeps to a deadline just before the next one and spins the rest, so
        // that an idle game leaves the processor alone and the frame still starts on time.
        tTicks now = ReadTimer();
        if (!gFrameLimiter.IsFrameDue(now)) {
            if (gFrameLimiter.ShouldSleep(now)) gMainLoopSleep(gFrameLimiter.WakeAt());
            continue;
        }
        RunFrame();
        const tTicks work = ReadTimer() - now;
        workTicks += work;
        if (work > worstTicks) worstTicks = work;
        ++frames;
        gFrameLimiter.FrameStarted(now);
    }
    const double meanMs = frames > 0 ? 1000.0 * static_cast<double>(TicksToSeconds(workTicks)) / frames : 0.0;
    dbLog("Main loop: quit after %u frames, %.2f ms of work a frame on average, %.2f ms at most\n", frames, meanMs,
          1000.0 * static_cast<double>(TicksToSeconds(worstTicks)));
}

void BeginShutdown() {
    gApplicationQuitting = 1;
    cMemoryNanny::BeginShutdown();
    if (cBackendMovieManager* movies = GetBackendMovieManager()) movies->StopAllMovies();
    // The full-screen movie ends inside the call, paused or not.
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) movies->StopAllNow(true);
    if (cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance()) {
        loader->Shutdown();
        loader->SetPaused(true);
        loader->StopThreads();
    }
}

uint32_t CreateSaveFolder() {
    char documents[SAVE_FOLDER_PATH_LENGTH];
    if (!shell::GetDocumentsFolder(documents, sizeof(documents))) {
        SafeStrCopy(gSaveFolderPath, "saves/", sizeof(gSaveFolderPath));
        return shell::ERROR_PATH_NOT_FOUND;
    }
    SafeStrCopy(gSaveFolderPath, documents, sizeof(gSaveFolderPath));
    // A folder whose path would not fit is never made: the relative "saves/" stands in.
    char path[SAVE_FOLDER_PATH_LENGTH];
    SafeStrCopy(path, documents, sizeof(path));
    const char* const parts[] = {"\\My Games\\", "Gravemarch 2\\"};
    for (const char* part : parts) {
        if (!AppendPath(path, sizeof(path), part)) {
            SafeStrCopy(gSaveFolderPath, "saves/", sizeof(gSaveFolderPath));
            return shell::ERROR_PATH_NOT_FOUND;
        }
        uint32_t error = shell::CreateFolder(path);
        if (error != 0 && error != shell::ERROR_ALREADY_EXISTS) return error;
        SafeStrCopy(gSaveFolderPath, path, sizeof(gSaveFolderPath));
    }
    return 0;
}
