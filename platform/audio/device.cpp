// The choice between the SDL and the null output device.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/audio/mixer.h"
#include "platform/window/window.h"

namespace audio {

namespace {
// Each engine creation reads one process-wide choice, settable directly or after parsing text, and
// ends at the null engine when SDL is not wanted or fails to start, so a choice must be stored
// before CreateEngine to affect it.
std::atomic<eDeviceChoice> gChoice{eDeviceChoice::Automatic};

bool WantsSdl() {
    const eDeviceChoice choice = gChoice.load();
    if (choice != eDeviceChoice::Automatic) return choice == eDeviceChoice::Sdl;
    window::cWindow* gameWindow = window::GetFirstWindow();
    // Automatic picks SDL just when a first window exists and has an SDL window behind it.
    return gameWindow && window::GetSdlWindow(gameWindow) != nullptr;
}
}  // namespace

void SelectDevice(eDeviceChoice choice) { gChoice.store(choice); }

// Matching is exact and case-sensitive. On failure the output keeps its value, and a null output
// merely validates the text.
bool ParseDeviceChoice(const char* text, eDeviceChoice* choice) {
    if (!text) return false;
    eDeviceChoice parsed;
    if (std::strcmp(text, "sdl") == 0) {
        parsed = eDeviceChoice::Sdl;
    } else if (std::strcmp(text, "null") == 0) {
        parsed = eDeviceChoice::Null;
    } else {
        return false;
    }
    if (choice) *choice = parsed;
    return true;
}

int32_t CreateEngine(cEngine** engine) {
    if (!engine) return AUDIO_E_INVALID_CALL;
    *engine = nullptr;
    if (WantsSdl()) {
        std::string reason;
        if (CreateSdlEngine(engine, &reason) == AUDIO_OK) return AUDIO_OK;
        std::fprintf(stderr, "audio: SDL audio cannot start (%s); the null device stands in\n", reason.c_str());
    }
    cNullEngine* null = nullptr;
    const int32_t result = CreateNullEngine(GetNullDeviceScript(), &null);
    *engine = null;
    return result;
}

}  // namespace audio
