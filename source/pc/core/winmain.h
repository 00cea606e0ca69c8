// The process itself: the fixed start-up order on the main thread, the game window and its procedure,
// the message pump with its 1/120 s frame limiter, the save folder and the ordered shutdown.
#pragma once

#include <cstdint>

#include "library/systemlib/common/timer.h"
#include "platform/window/window.h"

constexpr int32_t SAVE_FOLDER_PATH_LENGTH = 260;
constexpr int32_t PROGRAM_PATH_LENGTH = 512;
// The single-precision value of 1/120 s; a frame is due at this much time or more.
constexpr float FRAME_INTERVAL_SECONDS = 0.008333334f;

extern window::cWindow* gMainWindow;
extern uint8_t gWindowHasFocus;
extern int32_t gSavedScreenSaverTimeout;
extern char gSaveFolderPath[SAVE_FOLDER_PATH_LENGTH];
// Raised by BeginShutdown: read by cinematics and the scene.
extern uint8_t gApplicationQuitting;
// Set at start-up from the configuration: no downloadable content is looked for.
extern uint8_t gDlcDisabled;

// The value of "--frames=N": N from 1 to 10^9 in decimal digits only; false for anything else.
bool ParseFrameCountOption(const char* text, uint32_t* frames);

// The value of "--harness-port=N": a port from 0 to 65535 in decimal digits only; false for anything else.
bool ParseHarnessPortOption(const char* text, uint16_t* port);
// The test harness's listener: closed unless a port was set (0, the default, keeps it closed). It listens
// on the loopback address only, opens once the game has started and is polled at the start of each frame.
void SetHarnessPort(uint16_t port);
// Opens the listener on any free port; "Test harness: listening on 127.0.0.1:N" names it.
void SetHarnessAnyPort();
bool StartHarnessChannel();
void StopHarnessChannel();
bool IsHarnessChannelOpen();
uint16_t GetHarnessChannelPort();

// The audio manager's start-up (its own heap): a manager that cannot start is logged, and its engine is
// then never set running, so the game goes on without sound. The initialiser is the manager's own
// unless a test gives one.
using tAudioManagerInit = bool (*)();
bool StartAudioManager(tAudioManagerInit init = nullptr);
// Sets the audio engine running after the game's start-up: only once the manager started, and not for
// "not_a_team_player".
void StartAudioEngine();

// Returns 0, or 1 when another instance holds the single-instance lock.
int32_t WinMain(void* instance, void* previousInstance, const char* commandLine, int32_t showCommand);

void CreateGameWindow(const char16_t* title, int32_t clientWidth, int32_t clientHeight, uint32_t style);
int64_t GameWindowProc(window::cWindow* target, uint32_t message, uint64_t wParam, int64_t lParam);
void RunMainLoop(const char* commandLine);
// How the main loop sleeps between frames; nullptr restores the kernel's sleep. Tests that drive the
// counter themselves advance it here instead.
using tMainLoopSleep = void (*)(uint32_t milliseconds);
void SetMainLoopSleep(tMainLoopSleep sleep);
void BeginShutdown();
// 0, or the error code of the folder that could not be made.
uint32_t CreateSaveFolder();

// What the main loop leaves to spinning before a frame is due: its sleep ends at least this long before,
// so that waking a little late does not move the frame.
constexpr float FRAME_SPIN_SECONDS = 0.0005f;

// The frame limiter of the main loop. The last-frame counter starts at 0, so the first frame runs at once.
class cFrameLimiter {
public:
    static constexpr bool IsFrameDueAfter(float elapsedSeconds) { return elapsedSeconds >= FRAME_INTERVAL_SECONDS; }
    // The whole milliseconds the loop may sleep that far into the interval: 0 once the spin has begun.
    static uint32_t IdleMillisecondsAfter(float elapsedSeconds) {
        const float left = FRAME_INTERVAL_SECONDS - FRAME_SPIN_SECONDS - elapsedSeconds;
        return left >= 0.001f ? static_cast<uint32_t>(left * 1000.0f) : 0u;
    }

    bool IsFrameDue(tTicks now) const { return IsFrameDueAfter(TimerDeltaSeconds(mLastFrame, now)); }
    uint32_t IdleMilliseconds(tTicks now) const { return IdleMillisecondsAfter(TimerDeltaSeconds(mLastFrame, now)); }
    void FrameStarted(tTicks now) { mLastFrame = now; }
    tTicks GetLastFrame() const { return mLastFrame; }

private:
    tTicks mLastFrame = 0;
};

// One frame: the frame clock's tick, the game's update and render, then the audio manager's update.
void RunFrame();
