// Window and message loop over SDL2, or over a headless driver when no display is present. Both feed
// one queue of posted messages; everything runs on the main thread.
#include "platform/window/window.h"

#include <SDL.h>
#include <signal.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"

// Read by the leak checker of sanitizer builds (nothing else calls it). SDL's video start-up on a real
// display opens a desktop-bus connection, and libdbus keeps its global allocations until the process
// ends; they are the library's own, not a leak of the game.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace window {

class cWindow {
public:
    std::string mClassName;
    tWindowProcedure mProcedure = nullptr;
    SDL_Window* mSdlWindow = nullptr;  // null for a headless window
    uint32_t mSdlId = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mDestroyed = false;
};

namespace {

struct tState {
    eDriver mRequested = eDriver::Automatic;
    bool mOpenGl = false;
    bool mSdlVideo = false;
    std::map<std::string, tWindowProcedure> mClasses;
    // The queues live as long as the process and grow whenever messages pile up, in whatever memory
    // region of the game is current then: they keep to the system heap, so no region ends holding them.
    std::vector<cWindow*, kernel::tSystemAllocator<cWindow*>> mWindows;
    std::deque<tMessage, kernel::tSystemAllocator<tMessage>> mPosted;
    bool mQuitPosted = false;
    int32_t mQuitCode = 0;
    uint32_t mCloseAfterFrames = 0;
    uint32_t mFramesRendered = 0;
    bool mCloseSent = false;
    struct tListener {
        cWindow* mWindow;
        tDestroyListener mListener;
        void* mData;
    };
    std::vector<tListener, kernel::tSystemAllocator<tListener>> mDestroyListeners;
};

tState& State() {
    static tState state;
    return state;
}

bool DisplayPresent() {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool WantSdl() {
    tState& state = State();
    if (state.mRequested == eDriver::Headless) return false;
    if (state.mRequested == eDriver::Sdl) return true;
    return DisplayPresent();
}

bool StartSdlVideo() {
    tState& state = State();
    if (state.mSdlVideo) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    state.mSdlVideo = true;
    return true;
}

std::string ToUtf8(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t code = *p;
        if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;  // a lone surrogate
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

cWindow* FindSdlWindow(uint32_t id) {
    for (cWindow* window : State().mWindows)
        if (window->mSdlWindow && window->mSdlId == id && !window->mDestroyed) return window;
    return nullptr;
}

cWindow* FirstLiveWindow() {
    for (cWindow* window : State().mWindows)
        if (!window->mDestroyed) return window;
    return nullptr;
}

uint64_t VirtualKeyFor(SDL_Keycode key) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + static_cast<uint64_t>(key - SDLK_F1);
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<uint64_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint64_t>(key);
    switch (key) {
        case SDLK_SPACE: return KEY_SPACE;
        case SDLK_LALT:
        case SDLK_RALT: return KEY_MENU;
        case SDLK_RETURN: return 0x0D;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_TAB: return 0x09;
        default: return 0;
    }
}

// Turns SDL events into the messages the game's window procedure expects.
void PumpSdl() {
    tState& state = State();
    if (!state.mSdlVideo) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_WINDOWEVENT: {
                cWindow* window = FindSdlWindow(event.window.windowID);
                if (!window) break;
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    state.mPosted.push_back({window, MSG_CLOSE, 0, 0});
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    state.mPosted.push_back({window, MSG_ACTIVATE, 1, 0});
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    state.mPosted.push_back({window, MSG_ACTIVATE, 0, 0});
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                cWindow* window = FindSdlWindow(event.key.windowID);
                if (!window) window = FirstLiveWindow();
                if (!window) break;
                const bool down = event.type == SDL_KEYDOWN;
                const uint64_t key = VirtualKeyFor(event.key.keysym.sym);
                const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0 || key == KEY_MENU;
                // Alt combinations and F10 are system keys, as the game's platform reports them.
                const bool system = alt || key == KEY_F10;
                uint32_t message = system ? (down ? MSG_SYSKEYDOWN : MSG_SYSKEYUP) : (down ? MSG_KEYDOWN : MSG_KEYUP);
                state.mPosted.push_back({window, message, key, 0});
                if (down && alt && key == KEY_SPACE) state.mPosted.push_back({window, MSG_SYSCHAR, KEY_SPACE, 0});
                break;
            }
            case SDL_QUIT: {
                // The window manager's close arrives as a window event; a bare quit closes the first window.
                if (cWindow* window = FirstLiveWindow()) state.mPosted.push_back({window, MSG_CLOSE, 0, 0});
                break;
            }
            default: break;
        }
    }
}

// Raised by the first quit signal (SIGINT, SIGTERM, SIGHUP); written by the handler, so of the one type a
// handler may write. The pump turns it into a close once.
volatile sig_atomic_t gQuitSignalled = 0;
bool gQuitSignalPumped = false;
constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// The first signal asks for the game's own shutdown; a second one, while that shutdown runs or hangs,
// ends the process at once by the signal's default action.
void OnQuitSignal(int signal) {
    if (gQuitSignalled == 0) {
        gQuitSignalled = 1;
        return;
    }
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);  // delivered as soon as this handler returns
}

// A quit signal closes the first window as the window manager's close does, so the quit message comes
// through the game's own window procedure; with no window the quit message is posted directly.
void PumpQuitSignals() {
    tState& state = State();
    if (gQuitSignalled == 0 || gQuitSignalPumped) return;
    gQuitSignalPumped = true;
    if (cWindow* window = FirstLiveWindow())
        state.mPosted.push_back({window, MSG_CLOSE, 0, 0});
    else
        PostQuitMessage(0);
}

// A bounded run closes its first window, real or headless, once the frame count is reached.
void PumpFrameLimit() {
    tState& state = State();
    if (state.mCloseAfterFrames == 0 || state.mCloseSent || state.mFramesRendered < state.mCloseAfterFrames) return;
    if (cWindow* window = FirstLiveWindow()) {
        state.mPosted.push_back({window, MSG_CLOSE, 0, 0});
        state.mCloseSent = true;
    }
}

constexpr tDisplayMode HEADLESS_MODES[] = {
    {640, 480, 60}, {800, 600, 60}, {1024, 768, 60}, {1280, 720, 60}, {1280, 1024, 60}, {1920, 1080, 60},
};
constexpr int32_t NUM_HEADLESS_MODES = sizeof(HEADLESS_MODES) / sizeof(HEADLESS_MODES[0]);

}  // namespace

void InstallQuitSignals() {
    // SDL would otherwise put its own handlers in place when its video starts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int signal : QUIT_SIGNALS) {
        struct sigaction current = {};
        // A signal the process was started with ignored (nohup, a background job) stays ignored.
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler = {};
        handler.sa_handler = OnQuitSignal;
        sigemptyset(&handler.sa_mask);
        // Calls the signal interrupts carry on, so no part of the game sees a spurious failure.
        handler.sa_flags = SA_RESTART;
        sigaction(signal, &handler, nullptr);
    }
}

void SelectDriver(eDriver driver) { State().mRequested = driver; }

eDriver GetActiveDriver() {
    for (cWindow* window : State().mWindows)
        if (!window->mDestroyed) return window->mSdlWindow ? eDriver::Sdl : eDriver::Headless;
    return WantSdl() ? eDriver::Sdl : eDriver::Headless;
}

void SetCloseAfterFrames(uint32_t frames) {
    State().mCloseAfterFrames = frames;
    State().mCloseSent = false;
    State().mFramesRendered = 0;
}

void FrameRendered() { ++State().mFramesRendered; }

bool RegisterWindowClass(const char* className, tWindowProcedure procedure, uint32_t* error) {
    if (error) *error = 0;
    if (!className || !procedure) return false;
    auto [it, inserted] = State().mClasses.emplace(className, procedure);
    if (!inserted && error) *error = ERROR_CLASS_ALREADY_EXISTS;
    return inserted;
}

void UnregisterWindowClasses() { State().mClasses.clear(); }

cWindow* CreateWindow(const char* className, const char16_t* title, int32_t x, int32_t y, int32_t clientWidth,
                      int32_t clientHeight) {
    tState& state = State();
    auto found = className ? state.mClasses.find(className) : state.mClasses.end();
    if (found == state.mClasses.end() || clientWidth <= 0 || clientHeight <= 0) return nullptr;
    cWindow* window = new cWindow;
    window->mClassName = className;
    window->mProcedure = found->second;
    window->mX = x;
    window->mY = y;
    window->mWidth = clientWidth;
    window->mHeight = clientHeight;
    if (WantSdl() && StartSdlVideo()) {
        // An OpenGL window when the graphics device asked for one; where GL cannot be had, a plain one.
        const std::string utf8 = ToUtf8(title);
        if (state.mOpenGl)
            window->mSdlWindow =
                SDL_CreateWindow(utf8.c_str(), x, y, clientWidth, clientHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
        if (!window->mSdlWindow)
            window->mSdlWindow = SDL_CreateWindow(utf8.c_str(), x, y, clientWidth, clientHeight, SDL_WINDOW_SHOWN);
        if (window->mSdlWindow) {
            window->mSdlId = SDL_GetWindowID(window->mSdlWindow);
        } else {
            std::fprintf(stderr, "window: SDL could not open a window (%s); running headless\n", SDL_GetError());
        }
    }
    state.mWindows.push_back(window);
    return window;
}

void MoveWindow(cWindow* window, int32_t x, int32_t y) {
    if (!IsWindow(window)) return;
    window->mX = x;
    window->mY = y;
    if (window->mSdlWindow) SDL_SetWindowPosition(window->mSdlWindow, x, y);
}

void GetClientSize(cWindow* window, int32_t* width, int32_t* height) {
    const bool live = IsWindow(window);
    if (width) *width = live ? window->mWidth : 0;
    if (height) *height = live ? window->mHeight : 0;
}

bool IsWindow(cWindow* window) {
    if (!window) return false;
    for (cWindow* known : State().mWindows)
        if (known == window) return !window->mDestroyed;
    return false;
}

void RequestOpenGlWindows(bool openGl) { State().mOpenGl = openGl; }

cWindow* GetFirstWindow() { return FirstLiveWindow(); }

void AddDestroyListener(cWindow* window, tDestroyListener listener, void* data) {
    if (IsWindow(window) && listener) State().mDestroyListeners.push_back({window, listener, data});
}

void RemoveDestroyListener(cWindow* window, tDestroyListener listener, void* data) {
    auto& listeners = State().mDestroyListeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->mWindow == window && it->mListener == listener && it->mData == data) {
            listeners.erase(it);
            return;
        }
    }
}

namespace {
void TellDestroyListeners(cWindow* window) {
    auto& listeners = State().mDestroyListeners;
    for (size_t i = 0; i < listeners.size();) {
        if (listeners[i].mWindow != window) {
            ++i;
            continue;
        }
        const tState::tListener listener = listeners[i];
        listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(i));
        listener.mListener(window, listener.mData);
    }
}
}  // namespace

void* GetSdlWindow(cWindow* window) { return IsWindow(window) ? window->mSdlWindow : nullptr; }

void DestroyWindow(cWindow* window) {
    if (!IsWindow(window)) return;
    window->mDestroyed = true;
    window->mProcedure(window, MSG_DESTROY, 0, 0);
    TellDestroyListeners(window);
    if (window->mSdlWindow) {
        SDL_DestroyWindow(window->mSdlWindow);
        window->mSdlWindow = nullptr;
    }
    // Messages still queued for the window are dropped, as they are for a destroyed window.
    auto& posted = State().mPosted;
    for (auto it = posted.begin(); it != posted.end();) it = it->mWindow == window ? posted.erase(it) : it + 1;
}

bool PeekMessage(tMessage* message, bool remove) {
    tState& state = State();
    PumpSdl();
    PumpQuitSignals();
    PumpFrameLimit();
    if (!state.mPosted.empty()) {
        if (message) *message = state.mPosted.front();
        if (remove) state.mPosted.pop_front();
        return true;
    }
    if (state.mQuitPosted) {
        if (message) *message = tMessage{nullptr, MSG_QUIT, static_cast<uint64_t>(state.mQuitCode), 0};
        if (remove) state.mQuitPosted = false;
        return true;
    }
    return false;
}

void TranslateMessage(const tMessage*) {}

int64_t DispatchMessage(const tMessage* message) {
    if (!message || !IsWindow(message->mWindow)) return 0;
    return message->mWindow->mProcedure(message->mWindow, message->mMessage, message->mWParam, message->mLParam);
}

bool PostMessage(cWindow* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (!IsWindow(window)) return false;
    State().mPosted.push_back({window, message, wParam, lParam});
    return true;
}

void PostQuitMessage(int32_t exitCode) {
    State().mQuitPosted = true;
    State().mQuitCode = exitCode;
}

int32_t GetQuitCode() { return State().mQuitCode; }

int64_t DefaultWindowProcedure(cWindow* window, uint32_t message, uint64_t wParam, int64_t) {
    switch (message) {
        case MSG_CLOSE: DestroyWindow(window); return 0;
        case MSG_SYSKEYDOWN:
            if (wParam == KEY_F4) PostMessage(window, MSG_CLOSE, 0, 0);
            return 0;
        default: return 0;
    }
}

int32_t GetDisplayModeCount() {
    if (GetActiveDriver() == eDriver::Sdl && StartSdlVideo()) {
        int count = SDL_GetNumDisplayModes(0);
        if (count > 0) return count;
    }
    return NUM_HEADLESS_MODES;
}

bool GetDisplayMode(int32_t index, tDisplayMode* mode) {
    if (!mode || index < 0) return false;
    if (GetActiveDriver() == eDriver::Sdl && StartSdlVideo() && SDL_GetNumDisplayModes(0) > 0) {
        SDL_DisplayMode sdlMode;
        if (SDL_GetDisplayMode(0, index, &sdlMode) != 0) return false;
        *mode = {sdlMode.w, sdlMode.h, sdlMode.refresh_rate};
        return true;
    }
    if (index >= NUM_HEADLESS_MODES) return false;
    *mode = HEADLESS_MODES[index];
    return true;
}

bool GetDesktopDisplayMode(tDisplayMode* mode) {
    if (!mode) return false;
    if (GetActiveDriver() == eDriver::Sdl && StartSdlVideo()) {
        SDL_DisplayMode sdlMode;
        if (SDL_GetDesktopDisplayMode(0, &sdlMode) == 0) {
            *mode = {sdlMode.w, sdlMode.h, sdlMode.refresh_rate};
            return true;
        }
    }
    *mode = HEADLESS_MODES[NUM_HEADLESS_MODES - 1];
    return true;
}

void ShowCursor(bool show) {
    if (State().mSdlVideo) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void ClipCursorToWindow(cWindow* window, bool clip) {
    if (IsWindow(window) && window->mSdlWindow) SDL_SetWindowGrab(window->mSdlWindow, clip ? SDL_TRUE : SDL_FALSE);
}

bool RegisterSessionNotification(cWindow* window) { return IsWindow(window); }

void UnregisterSessionNotification(cWindow*) {}

void Shutdown() {
    tState& state = State();
    for (cWindow* window : state.mWindows) {
        TellDestroyListeners(window);
        if (window->mSdlWindow) SDL_DestroyWindow(window->mSdlWindow);
        delete window;
    }
    state.mDestroyListeners.clear();
    state.mWindows.clear();
    state.mPosted.clear();
    state.mClasses.clear();
    state.mQuitPosted = false;
    state.mQuitCode = 0;
    state.mCloseAfterFrames = 0;
    state.mFramesRendered = 0;
    state.mCloseSent = false;
    if (state.mSdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.mSdlVideo = false;
    }
}

}  // namespace window
