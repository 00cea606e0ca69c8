// Name hashes that several subsystems compute once at start-up and then compare: the cinematic events
// that the cinematic event objects send and the in-game HUD listens for.
#pragma once

#include <cstdint>

#define CINEMATIC_EVENT_NAMES(X)                                                \
    X(CINEMATIC_EVENT_BINOCULAR_START, "CinematicBinocularStart")               \
    X(CINEMATIC_EVENT_SNIPER_START, "CinematicSniperStart")                     \
    X(CINEMATIC_EVENT_VIDEO_CAMERA_START, "CinematicVideoCameraStart")          \
    X(CINEMATIC_EVENT_TITLE_CARD_START_1, "CinematicTitleCardStart_variation1") \
    X(CINEMATIC_EVENT_TITLE_CARD_END_1, "CinematicTitleCardEnd_variation1")     \
    X(CINEMATIC_EVENT_TITLE_CARD_START_2, "CinematicTitleCardStart_variation2") \
    X(CINEMATIC_EVENT_TITLE_CARD_END_2, "CinematicTitleCardEnd_variation2")     \
    X(CINEMATIC_EVENT_TITLE_CARD_START_3, "CinematicTitleCardStart_variation3") \
    X(CINEMATIC_EVENT_TITLE_CARD_END_3, "CinematicTitleCardEnd_variation3")

enum eCinematicEventName : int32_t {
#define CINEMATIC_EVENT_ENUM(name, text) name,
    CINEMATIC_EVENT_NAMES(CINEMATIC_EVENT_ENUM)
#undef CINEMATIC_EVENT_ENUM
        NUM_CINEMATIC_EVENT_NAMES
};

// Computes the table; later calls change nothing.
void InitCinematicEventNameHashes();
// HashName of the event's name over its length; 0 for a value outside the table.
uint32_t GetCinematicEventNameHash(int32_t event);
const char* GetCinematicEventName(int32_t event);  // "" outside the table
