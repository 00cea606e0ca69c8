// The program's entry point: the platform options are taken here, and everything else is handed to
// the game's own start-up as its command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/window.h"
#include "source/pc/core/winmain.h"

namespace {

// "--frames=N" with N from 1 to 10^9; false for anything else.
bool ParseFrameCount(const char* text, uint32_t* frames) {
    if (!*text) return false;
    uint64_t value = 0;
    for (const char* digit = text; *digit; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*digit - '0');
        if (value > 1000000000u) return false;
    }
    if (value == 0) return false;
    *frames = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (std::strcmp(argument, "--headless") == 0) {
            window::SelectDriver(window::eDriver::Headless);
        } else if (std::strncmp(argument, "--frames=", 9) == 0) {
            uint32_t frames = 0;
            if (!ParseFrameCount(argument + 9, &frames)) {
                std::fprintf(stderr, "gravemarch2: --frames needs a whole number from 1 to 1000000000, not \"%s\"\n",
                             argument + 9);
                return 2;
            }
            window::SetCloseAfterFrames(frames);
        } else {
            if (!commandLine.empty()) commandLine += ' ';
            commandLine += argument;
        }
    }
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
