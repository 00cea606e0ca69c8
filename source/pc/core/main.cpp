// The program's entry point: the platform options are taken here; any other argument is refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio/audio.h"
#include "platform/graphics/gldevice.h"
#include "platform/online/service.h"
#include "platform/sockets/sockets.h"
#include "platform/window/window.h"
#include "source/common/flow/flow.h"
#include "source/pc/core/levelframe.h"
#include "source/pc/core/winmain.h"

namespace {

// Turns the command line into settings, then runs the game through WinMain and passes its result
// on as the exit status. The arguments are taken in one pass from left to right. Some values go
// straight to the part that uses them, while the device choices, the online folder, the mix file
// and the level-frame flags wait in locals until the whole line is known. A refused argument ends
// the run with status 2 before WinMain is reached, so the game never starts on half-understood
// options.
const char HELP_TEXT[] =
    "Usage: gravemarch2 [options]\n"
    "  --headless          run without a window, as the game does when there is no display\n"
    "  --graphics=gl|null  the graphics device: gl draws with OpenGL, into the window or, headless,\n"
    "                      offscreen through EGL; null draws nothing. Without the option: gl with a\n"
    "                      window, null headless\n"
    "  --audio=sdl|null    the audio output: sdl plays through SDL's audio, null mixes at the pace of\n"
    "                      the clock and plays nothing. Without the option: sdl with a window, null\n"
    "                      headless; when SDL cannot open a device the null device stands in\n"
    "  --frames=N          end through the game's own shutdown after N frames (1 to 1000000000);\n"
    "                      without it the game runs until its window closes or it is stopped (Ctrl+C)\n"
    "  --harness-port=N    listen for the test harness on the loopback address, port N (1 to 65535;\n"
    "                      0 takes any free port, which the log names)\n"
    "  --instance-address=A.B.C.D  this copy's own loopback address, one of the copies' range\n"
    "                      127.0.0.2 to 127.0.0.5 (127.0.0.2 without the option): every socket binds\n"
    "                      there, and a broadcast reaches the other copies' addresses\n"
    "  --online-folder=DIR the online folder that the copies on this machine share (made when\n"
    "                      missing): each copy publishes its online identity there; without it the\n"
    "                      identity stays within the copy\n"
    "  --level=NAME        start on the level of that full name instead of the main-menu level, in\n"
    "                      every build; LEVEL_ARENA_MINIGAMES is the full-load level, the minigame\n"
    "                      arena with its whole crowd\n"
    "  --level-frame=DIR   draw the main-menu level's frame the same way every run and keep it in DIR\n"
    "                      (a folder that exists):\n"
    "                      the hour fixed at noon, the clock stepping 1/60 s a frame, a 320 x 180\n"
    "                      back buffer and the zones' objects read as soon as they are asked for;\n"
    "                      once the level has loaded and streaming is idle, 60 frames\n"
    "                      more are drawn and the last is kept (its frame dump renderframedump_000.txt,\n"
    "                      and on the GL device levelframe.tga with the renderer in levelframe.txt);\n"
    "                      then the game ends through its shutdown\n"
    "  --level-frame-settle=N  with --level-frame, draw N frames (1 to 60) instead of 60 once the level\n"
    "                      is in; fewer frames for a picture that need not wait for the exposure\n"
    "  --level-frame-command=LINE  with --level-frame, a line of the test interpreter's commands\n"
    "                      (\"ButtonPress COMMAND_FRONTEND_DOWN\", \"navigate TitleScreen\") run once the\n"
    "                      level and the front end are at rest; repeatable, run in order, each\n"
    "                      waiting for the rest again, before the kept frame (with\n"
    "                      --level-frame-play, once in play); the line \"frames N\" (1 to 1200) draws\n"
    "                      N frames before the next line instead\n"
    "  --level-frame-play  with --level-frame, keep a frame of play instead: once the level is in, a\n"
    "                      story game starts as the title menu starts one, and the frame is kept once\n"
    "                      the gameplay camera has taken the view; the commands then run in play\n"
    "  --help              print these options and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // Done before any argument is read, so the quit signals are in place for the whole of start-up
    // and not only once the game loop runs.
    window::InstallQuitSignals();
    // Automatic stands for "no option given". The choice is handed on after the loop, so
    // --headless may stand before or after --graphics and --audio.
    graphics::eDeviceChoice device = graphics::eDeviceChoice::Automatic;
    audio::eDeviceChoice output = audio::eDeviceChoice::Automatic;
    // These only note that an option which depends on --level-frame was seen. They are checked
    // after the loop because --level-frame itself may come later on the line.
    bool settle = false, play = false, commands = false;
    // Both point into argv, which outlives every use here, and null means the option was not
    // given. A repeated option simply replaces the earlier pointer.
    const char* onlineFolder = nullptr;
    const char* mixFile = nullptr;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // Arguments are judged in order: "--help --bogus" prints the help and returns 0, while
        // "--bogus --help" is refused with 2 before the help is reached.
        if (std::strcmp(argument, "--help") == 0) {
            std::fputs(HELP_TEXT, stdout);
            return 0;
        } else if (std::strcmp(argument, "--headless") == 0) {
            window::SelectDriver(window::eDriver::Headless);
        } else if (std::strncmp(argument, "--graphics=", 11) == 0) {
            // The number given to strncmp is the length of the prefix with its equals sign, and
            // the same number skips to the value: "--graphics=" is 11 characters, so argument + 11
            // is "gl". Change the two together when an option is renamed.
            if (!graphics::ParseDeviceChoice(argument + 11, &device)) {
                std::fprintf(stderr, "gravemarch2: --graphics needs gl or null, not \"%s\"\n", argument + 11);
                return 2;
            }
        } else if (std::strncmp(argument, "--audio=", 8) == 0) {
            if (!audio::ParseDeviceChoice(argument + 8, &output)) {
                std::fprintf(stderr, "gravemarch2: --audio needs sdl or null, not \"%s\"\n", argument + 8);
                return 2;
            }
        } else if (std::strncmp(argument, "--audio-mix=", 12) == 0) {
            // argument[12] is the first character after the prefix, so a terminator there means
            // that nothing follows the equals sign.
            if (argument[12] == '\0') {
                std::fprintf(stderr, "gravemarch2: --audio-mix needs a file\n");
                return 2;
            }
            mixFile = argument + 12;
        } else if (std::strncmp(argument, "--frames=", 9) == 0) {
            uint32_t frames = 0;
            if (!ParseFrameCountOption(argument + 9, &frames)) {
                std::fprintf(stderr, "gravemarch2: --frames needs a whole number from 1 to 1000000000, not \"%s\"\n",
                             argument + 9);
                return 2;
            }
            window::SetCloseAfterFrames(frames);
        } else if (std::strncmp(argument, "--harness-port=", 15) == 0) {
            uint16_t port = 0;
            if (!ParseHarnessPortOption(argument + 15, &port)) {
                std::fprintf(stderr, "gravemarch2: --harness-port needs a port from 0 to 65535, not \"%s\"\n",
                             argument + 15);
                return 2;
            }
            // Port 0 is a request and not a port number, so it takes its own call, which lets any
            // free port be picked.
            if (port == 0)
                SetHarnessAnyPort();
            else
                SetHarnessPort(port);
        } else if (std::strncmp(argument, "--instance-address=", 19) == 0) {
            uint32_t address = 0;
            if (!ParseInstanceAddressOption(argument + 19, &address)) {
                std::fprintf(stderr, "gravemarch2: --instance-address needs an address from 127.0.0.2 to 127.0.0.%d, not \"%s\"\n",
                             1 + sockets::GetInstanceCount(), argument + 19);
                return 2;
            }
            // Set at once, so that the online folder, opened after the loop, already finds this
            // copy's address.
            sockets::SetInstanceAddress(address);
        } else if (std::strncmp(argument, "--online-folder=", 16) == 0) {
            if (argument[16] == '\0') {
                std::fprintf(stderr, "gravemarch2: --online-folder needs a folder\n");
                return 2;
            }
            onlineFolder = argument + 16;
        } else if (std::strncmp(argument, "--level=", 8) == 0) {
            if (!SetCommandLineLevel(argument + 8)) {
                std::fprintf(stderr, "gravemarch2: --level needs a level's full name (LEVEL_MAIN_MENU ...), not \"%s\"\n",
                             argument + 8);
                return 2;
            }
        } else if (std::strncmp(argument, "--level-frame=", 14) == 0) {
            if (!SetLevelFrameFolder(argument + 14)) {
                std::fprintf(stderr, "gravemarch2: --level-frame needs a folder\n");
                return 2;
            }
            // The frame is kept in the folder, which the run does not make: a run that could keep nothing
            // must not end as if it had.
            std::error_code error;
            // The overload with an error code reports a failed lookup as false instead of
            // throwing, so a missing folder, a plain file and an unreadable path are all refused
            // here.
            if (!std::filesystem::is_directory(argument + 14, error)) {
                std::fprintf(stderr, "gravemarch2: --level-frame needs a folder that exists, not \"%s\"\n",
                             argument + 14);
                return 2;
            }
        } else if (std::strncmp(argument, "--level-frame-command=", 22) == 0) {
            // Each occurrence adds one more line and none replaces another, so the order on the
            // command line is the order in which they run.
            if (!AddLevelFrameCommand(argument + 22)) {
                std::fprintf(stderr,
                             "gravemarch2: --level-frame-command needs a line of fewer than %d characters, a wait "
                             "\"frames N\" a count from 1 to %d\n",
                             LEVEL_FRAME_COMMAND_LENGTH, LEVEL_FRAME_MAX_WAIT_FRAMES);
                return 2;
            }
            commands = true;
        } else if (std::strcmp(argument, "--level-frame-play") == 0) {
            SetLevelFramePlay(true);
            play = true;
        } else if (std::strncmp(argument, "--level-frame-settle=", 21) == 0) {
            uint32_t frames = 0;
            // Two checks in turn: the text must first be a valid frame count, then the count must
            // fit the settle range. "90" passes the first and is refused by the second, since the
            // limit is 60.
            if (!ParseFrameCountOption(argument + 21, &frames) || !SetLevelFrameSettleFrames(frames)) {
                std::fprintf(stderr, "gravemarch2: --level-frame-settle needs a whole number from 1 to %d, not \"%s\"\n",
                             LEVEL_FRAME_SETTLE_FRAMES, argument + 21);
                return 2;
            }
            settle = true;
        } else {
            // Nothing else reads the command line: a misspelt option would otherwise be dropped silently,
            // and a headless run without its frame count would never end.
            std::fprintf(stderr, "gravemarch2: unknown option \"%s\"\n", argument);
            std::fputs(HELP_TEXT, stderr);
            return 2;
        }
    }
    // Alone it would change nothing, and a headless run without its frame count would never end.
    if (settle && !IsCapturingLevelFrame()) {
        std::fprintf(stderr, "gravemarch2: --level-frame-settle needs --level-frame=DIR\n");
        return 2;
    }
    // The same rule for the commands: without a level frame nothing would hand them to the
    // interpreter, so the run is refused instead of silently ignoring them.
    if (commands && !IsCapturingLevelFrame()) {
        std::fprintf(stderr, "gravemarch2: --level-frame-command needs --level-frame=DIR\n");
        return 2;
    }
    if (play && !IsCapturingLevelFrame()) {
        std::fprintf(stderr, "gravemarch2: --level-frame-play needs --level-frame=DIR\n");
        return 2;
    }
    // The identity is published once the instance address is known, whatever the options' order.
    if (onlineFolder != nullptr && !online::SetOnlineFolder(onlineFolder, "Player")) {
        // Reached only when a folder was asked for and could not be used. Going on would leave
        // this copy unseen by the others that share the folder.
        std::fprintf(stderr, "gravemarch2: the online folder \"%s\" cannot be written\n", onlineFolder);
        return 2;
    }
    const uint32_t instance = sockets::GetInstanceAddress();
    std::printf("Sockets: instance address %u.%u.%u.%u\n", instance >> 24, (instance >> 16) & 0xFFu,
                (instance >> 8) & 0xFFu, instance & 0xFFu);
    // GL with a display, the null device headless, unless the option names one.
    graphics::SelectDevice(device);
    // SDL with a window, the null device headless, unless the option names one.
    audio::SelectDevice(output);
    if (mixFile != nullptr) {
        // The headless null device, paced as a device would play, keeping its mix in the file.
        audio::tNullDeviceScript script;
        // The script has to be complete before SetNullDeviceScript takes it, and that must come
        // before WinMain, where the game runs.
        script.mPaced = true;
        script.mWavPath = mixFile;
        audio::SetNullDeviceScript(script);
    }
    // WinMain gets an empty command line because every option has been taken above.
    const int32_t status = WinMain(nullptr, nullptr, "", 1);
    // A failure status from the game is kept as it is. Only a success is turned into 1 when the
    // kept frame could not be written: 0 becomes 1, while 3 stays 3.
    return status == 0 && LevelFrameFailed() ? 1 : status;
}
