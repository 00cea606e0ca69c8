// The flat radar: up to 100 object blips and 4 player blips over a fixed 92 x 138 world-unit area, each
// blip's state telling its kind.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/math.h"

class cFEWidget;

// What the radar reads of the game: the AI manager's blip list, each entry with its position.
class cHudRadarWorld {
public:
    enum class eList : int32_t { OBJECTS, ZOMBIES, PLAYERS };
    static constexpr int32_t KIND_HIDDEN = 2;

    virtual ~cHudRadarWorld() = default;
    // The entry's position and kind; false for no entry or an entry without its object.
    virtual bool GetBlip(eList list, int32_t index, COORD3* position, int32_t* kind) = 0;
};

class cFEIGHudRadar : public cFECustomScreen {
public:
    static constexpr int32_t SCREEN_ID = 30;  // layout "hud_radar"
    static constexpr int32_t NUM_OBJECT_BLIPS = 100;
    static constexpr int32_t NUM_LISTED_OBJECTS = 40;
    static constexpr int32_t NUM_PLAYER_BLIPS = 4;
    // The area the radar covers, centred on the world's origin.
    static constexpr float AREA_WIDTH = 92.0f;
    static constexpr float AREA_DEPTH = 138.0f;
    static constexpr int32_t KIND_DISABLED = 1;
    static constexpr int32_t KIND_FOCUS = 3;

    cFEIGHudRadar() = default;

    static void SetDefaultWorld(cHudRadarWorld* world) { sDefaultWorld = world; }
    // A world position to the radar's screen fractions: x mirrored across the area, z down it.
    static void ToRadar(const COORD3& position, float out[2]);

    bool Init() override;
    void Reset() override {}
    bool Update() override;

private:
    void Place(cFEWidget* blip, const COORD3& position, int32_t kind);
    void Log();

    cHudRadarWorld* mWorld = nullptr;
    cFEWidget* mObjectBlips[NUM_OBJECT_BLIPS] = {};
    cFEWidget* mPlayerBlips[NUM_PLAYER_BLIPS] = {};
    // The blips shown this frame, for the log.
    int32_t mShownObjects = 0;
    int32_t mShownPlayers = 0;
    int32_t mLoggedObjects = -1;
    int32_t mLoggedPlayers = -1;

    static inline cHudRadarWorld* sDefaultWorld = nullptr;
};
