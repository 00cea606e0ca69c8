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
// A dotted address of the copies' loopback range (127.0.0.2 and the instances after it); false otherwise.
bool ParseInstanceAddressOption(const char* text, uint32_t* address);
// The test harness's listener: closed unless a port was set (0, the default, keeps it closed). It listens
// on the loopback address only, opens once the game has started and is polled at the start of each frame.
void SetHarnessPort(uint16_t port);
// Opens the listener on any free port; "Test harness: listening on 127.0.0.1:N" names it.
void SetHarnessAnyPort();
bool StartHarnessChannel();
void StopHarnessChannel();
bool IsHarnessChannelOpen();
uint16_t GetHarnessChannelPort();

// The start-up's audio manager step: its heap, the audio engine and the audio thread. A manager that
// cannot start is said so in the log and the game runs without sound; false then.
bool StartAudio(uint32_t heapSize);
// The start-up's audio engine step: the engine is set running only when the manager started and
// "not_a_team_player" is off.
void StartAudioEngine();

// Returns 0, or 1 when another instance holds the single-instance lock.
int32_t WinMain(void* instance, void* previousInstance, const char* commandLine, int32_t showCommand);

void CreateGameWindow(const char16_t* title, int32_t clientWidth, int32_t clientHeight, uint32_t style);
int64_t GameWindowProc(window::cWindow* target, uint32_t message, uint64_t wParam, int64_t lParam);
void RunMainLoop(const char* commandLine);
// How the main loop sleeps between frames: until the counter reaches the value given. nullptr restores
// the kernel's sleep. Tests that drive the counter themselves advance it here instead.
using tMainLoopSleep = void (*)(tTicks until);
void SetMainLoopSleep(tMainLoopSleep sleep);
void BeginShutdown();
// 0, or the error code of the folder that could not be made.
uint32_t CreateSaveFolder();

// What the main loop leaves to spinning before a frame is due: its sleep ends this long before, so that
// the scheduler waking it a little late does not move the frame.
constexpr float FRAME_SPIN_SECONDS = 0.0002f;

// The frame limiter of the main loop. The last-frame counter starts at 0, so the first frame runs at once.
class cFrameLimiter {
public:
    static constexpr bool IsFrameDueAfter(float elapsedSeconds) { return elapsedSeconds >= FRAME_INTERVAL_SECONDS; }
    // The fewest counter ticks after a frame at which the next is due: exactly where IsFrameDueAfter turns
    // true at the counter's frequency, so that a sleep to it never wakes a tick too early.
    static tTicks IntervalTicks() {
        // Seconds to ticks truncates and the due test compares single-precision seconds: step to the edge.
        tTicks ticks = SecondsToTicks(FRAME_INTERVAL_SECONDS);
        if (ticks < 1) ticks = 1;
        while (!IsFrameDueAfter(TicksToSeconds(ticks))) ++ticks;
        while (ticks > 1 && IsFrameDueAfter(TicksToSeconds(ticks - 1))) --ticks;
        return ticks;
    }

    bool IsFrameDue(tTicks now) const { return IsFrameDueAfter(TimerDeltaSeconds(mLastFrame, now)); }
    tTicks FrameDueAt() const { return mLastFrame + IntervalTicks(); }
    // Where the loop's sleep ends: the spin before the frame is due. A pass at or after it spins.
    tTicks WakeAt() const { return FrameDueAt() - SecondsToTicks(FRAME_SPIN_SECONDS); }
    bool ShouldSleep(tTicks now) const { return now < WakeAt(); }
    void FrameStarted(tTicks now) { mLastFrame = now; }
    tTicks GetLastFrame() const { return mLastFrame; }

private:
    tTicks mLastFrame = 0;
};

// One frame: the frame clock's tick, the game's update and render, then the audio manager's update.
void RunFrame();
