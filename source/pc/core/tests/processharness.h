// The game run as a child process for the process tests: a temporary folder for its lock, documents and
// working folder, a run driven through the test harness, and a virtual X display that real key and
// pointer events go to.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/math.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/sockets/sockets.h"
#include "source/common/flow/flow.h"

namespace {

// Logged once a level's start has restarted it, which resets the players, the NPCs and the minigames
// (the casino's machines among them log it) after the level loaded. A test drives the level only after
// that.
const char* const LEVEL_RESTART_LINE = "[CASINO] Casino state reset: blackjack and video poker rounds cleared";
// Written once the AI manager has told every member the level is ready.
const char* const LEVEL_READY_LINE = "[MISSION] Players placed at the start marker";

// The harness port a run's game names in its log once it listens; 0 when it never does.
template <typename tRun>
uint16_t ListeningPort(const tRun& run) {
    static constexpr const char* LISTENING = "Test harness: listening on 127.0.0.1:";
    if (!run.AwaitLog(LISTENING)) return 0;
    const std::string log = run.Log();
    const unsigned long port = std::strtoul(log.c_str() + log.find(LISTENING) + std::strlen(LISTENING), nullptr, 10);
    return port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

// Keeps the lock file, the documents folder and the working folder of a run inside a temporary folder.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One generous limit for each test: a run waits on the game's log, and a busy machine only slows
        // the game down.
        testsupport::SetTestSeconds(testsupport::MAX_TEST_SECONDS);
        mSavedFolder = std::filesystem::current_path();
        Remember("XDG_RUNTIME_DIR", mSavedRuntime, mHadRuntime);
        Remember("XDG_DOCUMENTS_DIR", mSavedDocuments, mHadDocuments);
        setenv("XDG_RUNTIME_DIR", mFolder.Path().c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", mFolder.File("Documents").c_str(), 1);
        if (testsupport::BuildStartsFinal())
            GTEST_SKIP() << "the game of this build starts with gFinal on and prints no log lines, which a "
                            "process test waits on";
    }
    void TearDown() override {
        Restore("XDG_RUNTIME_DIR", mSavedRuntime, mHadRuntime);
        Restore("XDG_DOCUMENTS_DIR", mSavedDocuments, mHadDocuments);
        std::filesystem::current_path(mSavedFolder);
    }
    static void Remember(const char* name, std::string& value, bool& had) {
        const char* text = std::getenv(name);
        had = text != nullptr;
        if (text) value = text;
    }
    static void Restore(const char* name, const std::string& value, bool had) {
        if (had) {
            setenv(name, value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Runs the game executable (behind `prefix`, a command such as a virtual display) with the arguments,
    // its output going to a file of the temporary folder; returns the exit code, or -1 when it did not
    // exit normally. A run that hangs is ended within the test's own time limit, so that its output is
    // reported; the limit is no measure of speed.
    // With a process-id file the game's own process id is written there before it starts, so that a test
    // can end the run early with a quit signal.
    int RunGame(const std::string& prefix, const std::string& arguments, std::string* output,
                const std::string& pidFile = "") {
        const int status = RunGameUnchecked(prefix, arguments, output, pidFile);
        ExpectNoAssertionReported(*output);
        return status;
    }
    // Fails the test on each assertion the game's reporter logged: a run must show none. The lines the
    // game printed just before it come with it.
    static void ExpectNoAssertionReported(const std::string& output) {
        constexpr int32_t CONTEXT_LINES = 8;
        for (size_t at = output.find(ASSERTION_REPORT_PREFIX); at != std::string::npos;
             at = output.find(ASSERTION_REPORT_PREFIX, at + 1)) {
            size_t from = at;
            for (int32_t n = 0; n <= CONTEXT_LINES && from > 0; ++n) from = output.rfind('\n', from - 1);
            from = from == std::string::npos ? 0 : from + 1;
            ADD_FAILURE() << "the game reported \"" << output.substr(at, output.find('\n', at) - at) << "\"\nafter:\n"
                          << output.substr(from, at - from);
        }
    }
    // Runs the game headless until it has logged the text (found says whether it did), then ends it through
    // its shutdown with a quit signal: a busy machine may need more frames for a load, never fewer. The
    // run's output.
    std::string RunUntilLogged(const std::string& text, bool* found) {
        cHarnessRun run(*this, 20000);
        *found = run.AwaitLog(text);
        EXPECT_EQ(run.Finish(), 0);
        return run.Output();
    }
    // RunGame without the check, for a run on another thread: its owner checks the output.
    int RunGameUnchecked(const std::string& prefix, const std::string& arguments, std::string* output,
                         const std::string& pidFile = "") {
        const std::string file = mFolder.File("game.txt");
        const std::string game = std::string("\"") + mExecutable + "\" " + arguments;
        // The prefix goes on the exec too, so that a run with a process-id file keeps its environment.
        const std::string run = pidFile.empty()
                                    ? prefix + " " + game
                                    : "sh -c 'echo $$ >\"" + pidFile + "\" && exec " + prefix + " " + game + "'";
        const std::string command = "timeout -k 5 " + std::to_string(testsupport::ChildSeconds()) + " " + run +
                                    " >\"" + file + "\" 2>&1";
        const int status = std::system(command.c_str());
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        *output = text.str();
        // A wait status: the low seven bits name a signal, the next byte is the exit code.
        return (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;
    }
    // The shutdown steps a run printed, in their order.
    static std::vector<std::string> ShutdownStepsIn(const std::string& output) {
        std::vector<std::string> steps;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Shutdown: ", 0) == 0) steps.push_back(line);
        return steps;
    }
    // A run of the game driven through its test harness: the game runs on its own thread with a free
    // harness port, and the test waits on its log and talks to the harness.
    class cHarnessRun {
    public:
        // How a run ends: after its frame budget, or as soon as the test has what it waits for (the budget
        // then only bounds a run that never gets there). Frames run fast while asynchronous loads lag on a
        // busy machine, so a test that waits on loads ends at its own signal.
        enum class eEnd { AfterFrames, AtFinish };
        // The environment and the further arguments go to the game as they are.
        // A windowed run (not headless) needs a display in the environment.
        cHarnessRun(ProcessTest& test, int32_t frames, eEnd end = eEnd::AtFinish, const std::string& environment = "",
                    const std::string& extra = "", bool headless = true)
            : mFile(test.mFolder.File("game.txt")),
              mPidFile(end == eEnd::AtFinish ? test.mFolder.File("game.pid") : std::string()) {
            // The game takes any free port and names it in its log: runs side by side never race for one.
            const std::string arguments = std::string(headless ? "--headless " : "") + "--frames=" +
                                          std::to_string(frames) + " --harness-port=0" +
                                          (extra.empty() ? "" : " " + extra);
            if (!mPidFile.empty()) std::filesystem::remove(mPidFile);
            mGame = std::thread([this, &test, arguments, environment] {
                mStatus = test.RunGameUnchecked(environment, arguments, &mOutput, mPidFile);
                mEnded = true;
            });
        }
        ~cHarnessRun() { Finish(); }
        // Waits until the running game has logged the text n times; false once it has begun its shutdown
        // or ended without it. The run's own bound is the test's one time limit: however slowly a busy
        // machine runs the game, only the game's log decides.
        // False once the game has ended: a test that polls the game stops with it.
        bool Running() const { return !mEnded; }
        bool AwaitLog(const std::string& text, int32_t n = 1) const {
            for (;;) {
                // Read before the log, so that a run that ends in between is still searched whole.
                const bool ended = mEnded;
                const std::string log = Log();
                int32_t found = 0;
                for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
                if (found >= n) return true;
                if (ended || log.find("Shutdown: begin shutdown") != std::string::npos) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        std::string Log() const {
            std::stringstream now;
            now << std::ifstream(mFile).rdbuf();
            return now.str();
        }
        bool Connect() {
            if (mPort == 0) mPort = ListeningPort(*this);
            if (mPort == 0) return false;
            mHarness = sockets::CreateSocket(sockets::eSocketKind::Stream);
            return sockets::ConnectWithTimeout(mHarness, {sockets::ADDRESS_LOOPBACK, mPort}, 5000) == 0;
        }
        bool Send(const std::string& line) const {
            return sockets::SendAll(mHarness, line.data(), line.size(), 5000) == static_cast<int32_t>(line.size());
        }
        int32_t Receive(char* buffer, int32_t size) const { return sockets::Receive(mHarness, buffer, size); }
        // Sends the line (while ok) and reads the numbers of the next reply of that name out of what has
        // come in; the fields as text too when asked. False without a reply.
        bool AskValues(bool ok, std::string& replies, const std::string& line, const std::string& named,
                       std::vector<float>& values, std::string* text = nullptr) const {
            values.clear();
            if (text != nullptr) text->clear();
            if (!ok || !Send(line)) return false;
            for (int32_t tries = 0; tries < 500; ++tries) {
                const size_t at = replies.find(named);
                const size_t end = at != std::string::npos ? replies.find('\n', at) : std::string::npos;
                if (end != std::string::npos) {
                    std::stringstream fields(replies.substr(at + named.size(), end - at - named.size()));
                    replies.erase(0, end + 1);
                    for (std::string field; std::getline(fields, field, ',');) {
                        if (text != nullptr) *text += field + ",";
                        values.push_back(std::strtof(field.c_str(), nullptr));
                    }
                    return true;
                }
                char buffer[512];
                const int32_t got = Receive(buffer, sizeof(buffer));
                if (got > 0)
                    replies.append(buffer, static_cast<size_t>(got));
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        }
        // Lets go of the harness and waits for the game to end; its exit status.
        int Finish() {
            if (mHarness >= 0) sockets::Close(mHarness);
            mHarness = -1;
            if (!mPidFile.empty() && mGame.joinable() && !mEnded) {
                // One quit signal: the game's own shutdown, as a user's close would run it.
                long pid = 0;
                std::ifstream(mPidFile) >> pid;
                if (pid > 0 && !mEnded) kill(static_cast<pid_t>(pid), SIGTERM);
            }
            if (mGame.joinable()) {
                mGame.join();
                ExpectNoAssertionReported(mOutput);
            }
            return mStatus;
        }
        const std::string& Output() const { return mOutput; }

    private:
        std::string mFile;
        std::string mPidFile;  // empty: the run ends after its frames
        std::atomic<bool> mEnded{false};
        uint16_t mPort = 0;
        int32_t mHarness = -1;
        int mStatus = -1;
        std::string mOutput;
        std::thread mGame;
    };
    // Where the first updating zombie stands ("getactivezombieinfo 0"); false when none answers, or the
    // zombie left the list ("zombie not found").
    static bool FirstZombieAt(const cHarnessRun& run, std::string& replies, float* x, float* z) {
        static const std::string named = "zombieinfo:";
        if (!run.Send("getactivezombieinfo 0\n")) return false;
        for (int32_t tries = 0; tries < 100; ++tries) {
            const size_t at = replies.rfind(named);
            if (at != std::string::npos && replies.find('\n', at) != std::string::npos) {
                const std::string reply = replies.substr(at + named.size());
                replies.clear();
                float y = 0.0f;
                return std::sscanf(reply.c_str(), "%f,%f,%f", x, &y, z) == 3;
            }
            if (replies.find("zombie not found") != std::string::npos) {
                replies.clear();
                return false;
            }
            char buffer[256];
            const int32_t got = run.Receive(buffer, sizeof(buffer));
            if (got > 0)
                replies.append(buffer, static_cast<size_t>(got));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Where the sample survivor stands along x on the run's n-th "getnpcpos" answer.
    static bool SurvivorX(const cHarnessRun& run, int32_t n, float* x) {
        const std::string at = "[ACTOR] NPC SampleSurvivor at ";
        if (!run.Send("getnpcpos SampleSurvivor\n") || !run.AwaitLog(at, n)) return false;
        const std::string log = run.Log();
        const size_t found = log.rfind(at);
        return found != std::string::npos && std::sscanf(log.c_str() + found + at.size(), "%f", x) == 1;
    }

    // A game folder of the test's own, for a run with start-up settings of its own: the game reads
    // "user.ini" from the folder of its program file, so the program is copied in (a hard link where the
    // file system allows), every other entry of the built game folder is linked, and "user.ini" is the
    // built one with the lines added. Later runs of the test start that copy.
    void UseOwnGameFolder(const std::string& settingsLines) { mExecutable = MakeGameFolder("game", settingsLines); }

    // A game folder of the name beside the test's own: the built game and its data, the built user
    // settings with the lines after them, the random seed replaced when one is given. The program's path.
    std::string MakeGameFolder(const std::string& folderName, const std::string& settingsLines,
                               int32_t randomSeed = 0) {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(GM_GAME_EXECUTABLE).parent_path();
        const fs::path folder = mFolder.File(folderName);
        fs::create_directories(folder);
        const fs::path program = folder / fs::path(GM_GAME_EXECUTABLE).filename();
        // A test that runs under several settings makes the folder once and writes its settings again.
        if (!fs::exists(program)) {
            std::error_code error;
            fs::create_hard_link(GM_GAME_EXECUTABLE, program, error);
            if (error) fs::copy_file(GM_GAME_EXECUTABLE, program, fs::copy_options::overwrite_existing);
            for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
                const fs::path name = entry.path().filename();
                if (name == program.filename() || name == "user.ini") continue;
                fs::create_symlink(entry.path(), folder / name);
            }
        }
        std::ifstream builtUser(built / "user.ini");
        std::ofstream user(folder / "user.ini");
        for (std::string line; std::getline(builtUser, line);)
            if (randomSeed == 0 || line.rfind("random_seed", 0) != 0) user << line << "\n";
        user << "\n" << settingsLines;
        if (randomSeed != 0) user << "random_seed = " << randomSeed << "\n";
        return program.string();
    }

    testsupport::cTempFolder mFolder;
    std::string mExecutable = GM_GAME_EXECUTABLE;
    std::filesystem::path mSavedFolder;
    std::string mSavedRuntime, mSavedDocuments;
    bool mHadRuntime = false, mHadDocuments = false;
};

// ---- Play at the keyboard: real key and pointer events on a virtual X display ----

// An X server of the test's own (Xvfb picks a free display number and names it once it is ready) and
// the X test extension's key and pointer events sent to it (xdotool). Not ready when either program is
// missing or the server does not come up.
class cVirtualDisplay {
public:
    explicit cVirtualDisplay(const std::string& folder) {
        if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) return;
        const std::string numberFile = folder + "/display", pidFile = folder + "/xvfb.pid";
        const std::string command = "sh -c 'Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>\"" + numberFile +
                                    "\" >/dev/null 2>&1 & echo $! >\"" + pidFile + "\"'";
        if (std::system(command.c_str()) != 0) return;
        std::ifstream(pidFile) >> mPid;
        // The server writes its number once it takes clients; the test's own limit bounds the wait.
        while (mPid > 0 && mNumber < 0 && kill(static_cast<pid_t>(mPid), 0) == 0) {
            std::ifstream in(numberFile);
            if (!(in >> mNumber)) {
                mNumber = -1;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    ~cVirtualDisplay() {
        if (mPid > 0) kill(static_cast<pid_t>(mPid), SIGTERM);
    }
    bool Ready() const { return mNumber >= 0; }
    std::string Name() const { return ":" + std::to_string(mNumber); }
    // One xdotool command on this display ("keydown w", "mousemove_relative 40 0").
    bool Send(const std::string& arguments) const {
        return std::system(("DISPLAY=" + Name() + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
    // A key pressed and let go after a moment, so that the game's polling sees it down.
    bool Tap(const std::string& key) const {
        const bool down = Send("keydown " + key);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return Send("keyup " + key) && down;
    }

private:
    long mPid = 0;
    int mNumber = -1;
};

// A windowed game on its own virtual display, driven as a user drives it: into play through the main
// menu's press-start and title screens with Return, then by the keys and the mouse. The test
// interpreter only reads what happened.
class KeyboardPlayTest : public ProcessTest {
protected:
    static constexpr const char* NEW_GAME_LINE = "[FE] Game select: a new game starts from slot ";
    void SetUp() override {
        ProcessTest::SetUp();
        mDisplay = std::make_unique<cVirtualDisplay>(mFolder.Path());
        if (!mDisplay->Ready()) GTEST_SKIP() << "no X server could be started (Xvfb and xdotool come with scripts/setup)";
        // A small back buffer, as a player's render settings may ask: the software rasteriser then keeps
        // up a frame rate at which keys and blows follow one another as they do on a real machine.
        const std::string saves = mFolder.File("Documents/My Games/Gravemarch 2");
        std::filesystem::create_directories(saves);
        std::ofstream(saves + "/rendersettings.ini") << "RenderWidth = 480\nRenderHeight = 270\n";
    }
    void TearDown() override {
        mDisplay.reset();
        ProcessTest::TearDown();
    }
    std::string Environment() const {
        return "env DISPLAY=" + mDisplay->Name() + " GALLIUM_DRIVER=llvmpipe LSAN_OPTIONS=suppressions=" +
               GM_DISPLAY_LEAK_SUPPRESSIONS;
    }
    // Return until the save-slot screen has started a new game (the first press claims the keyboard, the
    // next go through the title menu's story entry to the first empty slot, each screen taking a few
    // frames before it listens), then the wait for play.
    bool EnterPlay(cHarnessRun& run) const {
        if (!run.AwaitLog(LEVEL_RESTART_LINE)) return false;
        while (run.Running() && run.Log().find(NEW_GAME_LINE) == std::string::npos) {
            mDisplay->Tap("Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return run.AwaitLog("[FLOW] Entering GameplayFlow") && run.Connect() && run.Send("connect\n");
    }
    static bool Position(const cHarnessRun& run, std::string& replies, COORD3& at) {
        std::vector<float> values;
        if (!run.AskValues(true, replies, "getplayerinfo 0\n", "playerinfo:", values) || values.size() < 3) return false;
        at = COORD3(values[0], values[1], values[2]);
        return true;
    }
    // The main view's eye and look direction.
    static bool Camera(const cHarnessRun& run, std::string& replies, COORD3& eye, COORD3& look) {
        std::vector<float> values;
        if (!run.AskValues(true, replies, "getcamera\n", "camera:", values) || values.size() < 6) return false;
        eye = COORD3(values[0], values[1], values[2]);
        look = COORD3(values[3], values[4], values[5]);
        return true;
    }
    static bool Heading(const cHarnessRun& run, std::string& replies, float& heading) {
        std::vector<float> values;
        if (!run.AskValues(true, replies, "getplayerheading 0\n", "playerheading:", values) || values.empty())
            return false;
        heading = values[0];
        return true;
    }
    static float Flat(const COORD3& a, const COORD3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    static float AngleBetween(float a, float b) {
        const float d = std::fabs(std::remainder(a - b, 2.0f * float(M_PI)));
        return d;
    }
    // The hero's place once he has stood still for a moment; false when he never settles.
    static bool SettledPosition(const cHarnessRun& run, std::string& replies, COORD3& at) {
        COORD3 before;
        if (!Position(run, replies, before)) return false;
        for (int32_t tries = 0; tries < 100 && run.Running(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!Position(run, replies, at)) return false;
            if (Flat(at, before) < 0.01f) return true;
            before = at;
        }
        return false;
    }
    // The camera once it has come to rest: two reads a moment apart (so answered at frames of their
    // own, however long a frame takes) find its eye in one place; false when it never does.
    static bool SettledCamera(const cHarnessRun& run, std::string& replies, COORD3& eye, COORD3& look) {
        COORD3 before, ignored;
        if (!Camera(run, replies, before, ignored)) return false;
        for (int32_t tries = 0; tries < 100 && run.Running(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!Camera(run, replies, eye, look)) return false;
            if (Flat(eye, before) < 0.01f && std::fabs(eye.y - before.y) < 0.01f) return true;
            before = eye;
        }
        return false;
    }
    std::unique_ptr<cVirtualDisplay> mDisplay;
};

}  // namespace
