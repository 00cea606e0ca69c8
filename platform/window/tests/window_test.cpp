// The message loop the game runs on: posted and quit messages, default closing, Alt+F4, the frame limit,
// the quit signals, and an SDL2 window on the offscreen video driver.
#include "platform/window/window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/shell/crashhooks.h"

namespace {

using namespace window;

// Drives the window layer the way a game loop would: a recording window procedure notes each
// message in gSeen and posts the quit message on destruction, while RunUntilQuit pumps until that
// message comes or a pass limit is hit. The fixture clears the record and registers the class for
// each test, and shuts the layer down afterwards. Most tests run headless; two ask for SDL and
// skip if it is not available. The quit signals are tried in child processes, since the second
// signal is meant to kill.
std::vector<uint32_t> gSeen;

int64_t RecordingProcedure(cWindow* target, uint32_t message, uint64_t wParam, int64_t lParam) {
    gSeen.push_back(message);
    // Without this the loop would never see MSG_QUIT after the window is gone, and RunUntilQuit
    // would return -1.
    if (message == MSG_DESTROY) PostQuitMessage(0);
    return DefaultWindowProcedure(target, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        SelectDriver(eDriver::Headless);
        uint32_t error = 0;
        ASSERT_TRUE(RegisterWindowClass("Gravemarch2WindowClass", RecordingProcedure, &error));
        // The second registration under the same name must be refused and give the reason through
        // the error pointer.
        EXPECT_FALSE(RegisterWindowClass("Gravemarch2WindowClass", RecordingProcedure, &error));
        EXPECT_EQ(error, ERROR_CLASS_ALREADY_EXISTS);
    }
    void TearDown() override {
        // Ends what the test left open and makes the class name free again, which the next SetUp
        // needs for its first registration.
        Shutdown();
        SelectDriver(eDriver::Automatic);
    }

    // Pumps like the game's loop until the quit message; returns the number of passes.
    int RunUntilQuit(int maxPasses) {
        tMessage message;
        for (int pass = 1; pass <= maxPasses; ++pass) {
            if (PeekMessage(&message, true)) {
                // Returns before dispatching, so MSG_QUIT never shows up in gSeen.
                if (message.mMessage == MSG_QUIT) return pass;
                TranslateMessage(&message);
                DispatchMessage(&message);
            } else {
                // Reached only when no message is waiting, so a pass either handles one message or
                // counts as one drawn frame.
                FrameRendered();
            }
        }
        return -1;
    }
};

TEST_F(WindowTest, CloseDestroysAndTheLoopEndsOnQuit) {
    cWindow* window = CreateWindow("Gravemarch2WindowClass", u"Gravemarch II", 0, 0, 640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetActiveDriver(), eDriver::Headless);
    int32_t width = 0, height = 0;
    GetClientSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    tMessage message;
    EXPECT_FALSE(PeekMessage(&message, true));
    PostMessage(window, MSG_CLOSE, 0, 0);
    EXPECT_GT(RunUntilQuit(10), 0);
    // Only the close was posted; the destroy follows from the default handling, and the recording
    // procedure then posts the quit.
    EXPECT_EQ(gSeen, (std::vector<uint32_t>{MSG_CLOSE, MSG_DESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PeekMessage(&message, true)) << "the quit message comes once";
}

TEST_F(WindowTest, AltF4ClosesAndOtherSystemKeysDoNot) {
    cWindow* window = CreateWindow("Gravemarch2WindowClass", u"Gravemarch II", 0, 0, 320, 200);
    PostMessage(window, MSG_SYSKEYDOWN, KEY_F10, 0);
    PostMessage(window, MSG_SYSKEYDOWN, KEY_MENU, 0);
    PostMessage(window, MSG_SYSCHAR, KEY_SPACE, 0);
    // Here -1 is the wanted result: twenty passes handled the three messages and no quit came.
    EXPECT_EQ(RunUntilQuit(20), -1);
    EXPECT_TRUE(IsWindow(window));
    PostMessage(window, MSG_SYSKEYDOWN, KEY_F4, 0);
    EXPECT_GT(RunUntilQuit(20), 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, HeadlessDriverClosesAfterTheFrameCount) {
    SetCloseAfterFrames(5);
    cWindow* window = CreateWindow("Gravemarch2WindowClass", u"Gravemarch II", 0, 0, 320, 200);
    ASSERT_NE(window, nullptr);
    const int passes = RunUntilQuit(100);
    // Five passes are spent on frames, so the quit cannot come before the sixth. The upper bound
    // leaves a few passes for the close and quit messages.
    EXPECT_GT(passes, 5);
    EXPECT_LT(passes, 10);
    EXPECT_EQ(gSeen.front(), MSG_CLOSE);
    EXPECT_EQ(GetQuitCode(), 0);
}

TEST_F(WindowTest, UnknownClassAndBadSizeGiveNoWindow) {
    EXPECT_EQ(CreateWindow("NoSuchClass", u"x", 0, 0, 10, 10), nullptr);
    // A width of 0 is refused even though the class exists and the height is valid.
    EXPECT_EQ(CreateWindow("Gravemarch2WindowClass", u"x", 0, 0, 0, 10), nullptr);
    EXPECT_FALSE(PostMessage(nullptr, MSG_CLOSE, 0, 0));
    tDisplayMode mode;
    EXPECT_GT(GetDisplayModeCount(), 0);
    EXPECT_TRUE(GetDisplayMode(0, &mode));
    EXPECT_GT(mode.mWidth, 0);
    // The count itself is one past the last valid index.
    EXPECT_FALSE(GetDisplayMode(GetDisplayModeCount(), &mode));
}

// Whatever draws into a window hears of its end first, once; a listener taken back hears nothing.
TEST_F(WindowTest, DestroyListenersHearOfTheWindowsEndOnce) {
    cWindow* window = CreateWindow("Gravemarch2WindowClass", u"Gravemarch II", 0, 0, 64, 48);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetFirstWindow(), window);
    EXPECT_EQ(GetSdlWindow(window), nullptr) << "a headless window has no SDL window";
    struct tHeard {
        int32_t mCalls = 0;
        cWindow* mWindow = nullptr;
    } kept, removed;
    auto listener = [](cWindow* ended, void* data) {
        auto* heard = static_cast<tHeard*>(data);
        ++heard->mCalls;
        heard->mWindow = ended;
    };
    AddDestroyListener(window, listener, &kept);
    AddDestroyListener(window, listener, &removed);
    // Both entries use the same function and differ only in their data, so removal has to match
    // the pair or it would take out the wrong one.
    RemoveDestroyListener(window, listener, &removed);
    DestroyWindow(window);
    // The second destroy and the Shutdown after it try to set off the listener again; the count
    // below must still be 1.
    DestroyWindow(window);
    Shutdown();
    EXPECT_EQ(kept.mCalls, 1);
    // Only compares the pointer; the window has ended and must not be used through it.
    EXPECT_EQ(kept.mWindow, window);
    EXPECT_EQ(removed.mCalls, 0);
    EXPECT_EQ(GetFirstWindow(), nullptr);
}

TEST_F(WindowTest, SdlWindowOnTheOffscreenDriver) {
    // Has to be set before the window is created, so that SDL finds it when it picks its video
    // driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SelectDriver(eDriver::Sdl);
    cWindow* window = CreateWindow("Gravemarch2WindowClass", u"Gravemarch II \u00e9", 10, 20, 320, 200);
    ASSERT_NE(window, nullptr) << "a failed SDL window falls back to a headless one";
    if (GetActiveDriver() != eDriver::Sdl) {
        // GTEST_SKIP leaves the test at once, so the variable is cleared first to keep it from
        // later tests.
        unsetenv("SDL_VIDEODRIVER");
        GTEST_SKIP() << "SDL2 has no offscreen video driver here";
    }
    MoveWindow(window, 30, 40);
    PostMessage(window, MSG_CLOSE, 0, 0);
    EXPECT_GT(RunUntilQuit(50), 0);
    EXPECT_FALSE(IsWindow(window));
    unsetenv("SDL_VIDEODRIVER");
}

// A bounded run ends the same way whether its window is real or not.
TEST_F(WindowTest, SdlWindowClosesAfterTheFrameCount) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SelectDriver(eDriver::Sdl);
    SetCloseAfterFrames(5);
    cWindow* window = CreateWindow("Gravemarch2WindowClass", u"Gravemarch II", 0, 0, 320, 200);
    ASSERT_NE(window, nullptr);
    if (GetActiveDriver() != eDriver::Sdl) {
        unsetenv("SDL_VIDEODRIVER");
        GTEST_SKIP() << "SDL2 has no offscreen video driver here";
    }
    // Uses the same bounds as the headless test, so both drivers must count frames alike.
    const int passes = RunUntilQuit(100);
    ASSERT_GT(passes, 5);
    EXPECT_LT(passes, 10);
    EXPECT_EQ(gSeen.front(), MSG_CLOSE);
    EXPECT_FALSE(IsWindow(window));
    unsetenv("SDL_VIDEODRIVER");
}

// What a child process of the quit-signal test does, and where it leaves its marker.
struct tSignalRun {
    int mSignal;
    bool mIgnoredAtStart;
    bool mWithWindow;
    std::string mMarker;
};

// Raises the signal once and pumps: the marker says whether the loop ended on the quit message. Then
// raises it again, which must end the child by that signal.
void RaiseQuitSignalTwice(void* context) {
    const tSignalRun& run = *static_cast<const tSignalRun*>(context);
    // Set both ways: a runner that starts the suite in the background hands SIGINT down ignored.
    signal(run.mSignal, run.mIgnoredAtStart ? SIG_IGN : SIG_DFL);
    // Must follow the line above: the case that starts with the signal ignored expects the
    // installation to find it so and leave it.
    InstallQuitSignals();
    if (run.mWithWindow) CreateWindow("Gravemarch2WindowClass", u"Gravemarch II", 0, 0, 320, 200);
    raise(run.mSignal);
    tMessage message;
    bool quit = false;
    for (int pass = 0; pass < 20 && !quit; ++pass) {
        // An empty queue uses up a pass, so the loop ends after 20 passes even if no quit ever
        // comes.
        if (!PeekMessage(&message, true)) continue;
        quit = message.mMessage == MSG_QUIT;
        DispatchMessage(&message);
    }
    // Written and closed before the second raise, because a process killed by a signal does not
    // flush its open files.
    if (std::FILE* marker = std::fopen(run.mMarker.c_str(), "w")) {
        std::fputs(quit ? "quit" : "running", marker);
        std::fclose(marker);
    }
    // Where the signal is ignored this does nothing and the function returns, which is why that
    // case expects no end by signal.
    raise(run.mSignal);
}

TEST_F(WindowTest, QuitSignalsPostTheQuitMessageAndASecondOneEndsTheProcess) {
    // The process number keeps test runs that share a temporary directory apart.
    const std::string marker = testing::TempDir() + "window_signal_" + std::to_string(getpid()) + ".txt";
    const struct {
        int mSignal;
        bool mIgnoredAtStart;
        bool mWithWindow;
        const char* mMarker;
        bool mEndsBySignal;
    } cases[] = {
        {SIGTERM, false, true, "quit", true},
        {SIGINT, false, true, "quit", true},
        {SIGHUP, false, true, "quit", true},
        {SIGTERM, false, false, "quit", true},   // no window: the quit message itself
        {SIGHUP, true, true, "running", false},  // started ignored, as under nohup: stays ignored
    };
    for (const auto& c : cases) {
        // Removes the marker of the case before, which could otherwise pass for this one's.
        std::remove(marker.c_str());
        tSignalRun run{c.mSignal, c.mIgnoredAtStart, c.mWithWindow, marker};
        const shell::tChildEnd end = shell::RunChildProcess(RaiseQuitSignalTwice, &run, 20000);
        ASSERT_TRUE(end.mEnded) << c.mSignal;
        EXPECT_EQ(end.mSignalled, c.mEndsBySignal) << c.mSignal;
        if (c.mEndsBySignal) {
            EXPECT_EQ(end.mSignal, c.mSignal);
        }
        std::string text;
        if (std::FILE* file = std::fopen(marker.c_str(), "r")) {
            char buffer[16] = {};
            // An empty or missing file leaves the text empty, which matches neither expected word
            // and so fails the check.
            text = std::fgets(buffer, sizeof(buffer), file) ? buffer : "";
            std::fclose(file);
        }
        EXPECT_EQ(text, c.mMarker) << c.mSignal;
    }
    std::remove(marker.c_str());
}

}  // namespace
