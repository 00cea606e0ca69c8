// The cinematic event name hashes, made from the one name table.
#include "source/common/render/scenenamehashes.h"

#include <cstring>

#include "library/systemlib/common/hash.h"

namespace {

// Expands the one name table into an array of texts in enum order, so an event's value indexes
// both its text and its hash. The hashes are filled by the first request or by an earlier explicit
// init, and a flag keeps later calls from repeating the work.
constexpr const char* CINEMATIC_EVENT_TEXTS[NUM_CINEMATIC_EVENT_NAMES] = {
#define CINEMATIC_EVENT_TEXT(name, text) text,
    CINEMATIC_EVENT_NAMES(CINEMATIC_EVENT_TEXT)
#undef CINEMATIC_EVENT_TEXT
};

uint32_t gCinematicEventHashes[NUM_CINEMATIC_EVENT_NAMES] = {};
bool gCinematicEventHashesReady = false;

}  // namespace

void InitCinematicEventNameHashes() {
    if (gCinematicEventHashesReady) return;
    for (int32_t i = 0; i < NUM_CINEMATIC_EVENT_NAMES; ++i) {
        const char* text = CINEMATIC_EVENT_TEXTS[i];
        gCinematicEventHashes[i] = HashName(text, static_cast<int32_t>(std::strlen(text)));
    }
    gCinematicEventHashesReady = true;
}

uint32_t GetCinematicEventNameHash(int32_t event) {
    // The count itself is refused too: nine events take 0 to 8, so 9 gives 0.
    if (event < 0 || event >= NUM_CINEMATIC_EVENT_NAMES) return 0;
    InitCinematicEventNameHashes();
    return gCinematicEventHashes[event];
}

const char* GetCinematicEventName(int32_t event) {
    return event >= 0 && event < NUM_CINEMATIC_EVENT_NAMES ? CINEMATIC_EVENT_TEXTS[event] : "";
}
