// The game's window and message loop: window classes with their procedures, posted messages, the
// quit message, display modes and the cursor. Two drivers stand behind it: SDL2 when a display is
// present, and a headless driver (no display, or asked for). Either can close its window after a number
// of frames so that a bounded run ends through the game's own shutdown.
#pragma once

#include <cstdint>

namespace window {

// Message numbers, with the values the game's window procedure tests.
constexpr uint32_t MSG_DESTROY = 0x0002;
constexpr uint32_t MSG_ACTIVATE = 0x0006;
constexpr uint32_t MSG_CLOSE = 0x0010;
constexpr uint32_t MSG_QUIT = 0x0012;
constexpr uint32_t MSG_KEYDOWN = 0x0100;
constexpr uint32_t MSG_KEYUP = 0x0101;
constexpr uint32_t MSG_SYSKEYDOWN = 0x0104;
constexpr uint32_t MSG_SYSKEYUP = 0x0105;
constexpr uint32_t MSG_SYSCHAR = 0x0106;
constexpr uint32_t MSG_IME_SETCONTEXT = 0x0281;
constexpr uint32_t MSG_SESSION_CHANGE = 0x02B1;

// Virtual-key codes carried by the key messages.
constexpr uint64_t KEY_MENU = 0x12;  // Alt
constexpr uint64_t KEY_SPACE = 0x20;
constexpr uint64_t KEY_F4 = 0x73;
constexpr uint64_t KEY_F10 = 0x79;

constexpr uint32_t ERROR_CLASS_ALREADY_EXISTS = 1410;

class cWindow;

struct tMessage {
    cWindow* mWindow = nullptr;  // null for a thread message such as MSG_QUIT
    uint32_t mMessage = 0;
    uint64_t mWParam = 0;
    int64_t mLParam = 0;
};

using tWindowProcedure = int64_t (*)(cWindow* window, uint32_t message, uint64_t wParam, int64_t lParam);

// SIGINT, SIGTERM and SIGHUP become a close of the first window (with no window, the quit message), so
// the game's ordered shutdown runs in either driver; a second such signal ends the process at once.
// Installed once, at process start; signals the process was started with ignored stay ignored.
void InstallQuitSignals();

enum class eDriver { Automatic, Headless, Sdl };

// Chooses the driver before the first window: Automatic uses SDL2 when a display is present.
void SelectDriver(eDriver driver);
eDriver GetActiveDriver();  // the driver in use once a window exists (or would be chosen now)
// MSG_CLOSE goes to the first window, real or headless, once this many frames were reported; 0 never.
void SetCloseAfterFrames(uint32_t frames);
void FrameRendered();  // the main loop reports each frame it ran

// Returns false with *error = ERROR_CLASS_ALREADY_EXISTS when the name is taken.
bool RegisterWindowClass(const char* className, tWindowProcedure procedure, uint32_t* error);
void UnregisterWindowClasses();

// The client size is what the game draws into. A window that SDL2 cannot open is opened by the
// headless driver instead, so that the game always has a window to run against.
cWindow* CreateWindow(const char* className, const char16_t* title, int32_t x, int32_t y, int32_t clientWidth,
                      int32_t clientHeight);
void MoveWindow(cWindow* window, int32_t x, int32_t y);
void GetClientSize(cWindow* window, int32_t* width, int32_t* height);
void DestroyWindow(cWindow* window);  // sends MSG_DESTROY to the window's procedure first
bool IsWindow(cWindow* window);
// Real windows made after this can carry an OpenGL context (the graphics device's choice); off by
// default, so that a window nobody draws into with GL does not load a GL driver.
void RequestOpenGlWindows(bool openGl);
// The first live window (the game's own), or null.
cWindow* GetFirstWindow();
// The SDL_Window behind a real window, for the graphics device's context; null for a headless one.
void* GetSdlWindow(cWindow* window);
// Called on the main thread just before the window's SDL window goes, so that whatever draws into it
// (the graphics device, on its own thread) stops first. Each listener is called once.
using tDestroyListener = void (*)(cWindow* window, void* data);
void AddDestroyListener(cWindow* window, tDestroyListener listener, void* data);
void RemoveDestroyListener(cWindow* window, tDestroyListener listener, void* data);

// Takes the next message, pumping the driver first. MSG_QUIT comes once the posted messages are taken.
bool PeekMessage(tMessage* message, bool remove);
void TranslateMessage(const tMessage* message);
int64_t DispatchMessage(const tMessage* message);
bool PostMessage(cWindow* window, uint32_t message, uint64_t wParam, int64_t lParam);
void PostQuitMessage(int32_t exitCode);
int32_t GetQuitCode();
// What a window procedure hands on: closing destroys the window, Alt+F4 closes it.
int64_t DefaultWindowProcedure(cWindow* window, uint32_t message, uint64_t wParam, int64_t lParam);

// Display modes of the primary display.
struct tDisplayMode {
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mRefreshRate = 0;
};
int32_t GetDisplayModeCount();
bool GetDisplayMode(int32_t index, tDisplayMode* mode);
bool GetDesktopDisplayMode(tDisplayMode* mode);

void ShowCursor(bool show);
void ClipCursorToWindow(cWindow* window, bool clip);

// Session notifications: registered and unregistered, never delivered on this platform.
bool RegisterSessionNotification(cWindow* window);
void UnregisterSessionNotification(cWindow* window);

// Releases every window and the driver (tests and process exit).
void Shutdown();

}  // namespace window
