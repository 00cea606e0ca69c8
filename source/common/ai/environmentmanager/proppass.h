// The environment manager's once-a-frame pass over its prop slots: which dynamic props are near enough
// to the camera to be simulated, the proximity notices around the local player, and every prop's
// streaming priority. The rules are free functions, so the pass and its tests read the same ones.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cEnvironmentManager;
class cGameActor;
struct tDynamicPropTransform;

constexpr const char* PROP_PRIORITY_COUNTER = "<> Prop UpdatePriorities";
constexpr const char* PROP_UPDATE_COUNTER = "Dynamic Props Updating(num)";

// What the pass reads of the rest of the game once a frame.
class cProximityTracker;

struct tPropPassFrame {
    // The view's position: the main view's camera, the cinematic camera's while one plays.
    COORD3 mCamera{0.0f, 0.0f, 0.0f};
    // This machine's player; the proximity notices are his. Null: none are raised.
    cGameActor* mLocalPlayer = nullptr;
    COORD3 mLocalPosition{0.0f, 0.0f, 0.0f};
    // The minigame arena is loaded (or its minigame runs) and a cinematic plays.
    bool mArena = false;
    bool mCinematic = false;
    // The streaming priority's reference point and the level's three tunings.
    COORD3 mReference{0.0f, 0.0f, 0.0f};
    float mTuning[3] = {0.0f, 0.0f, 0.0f};
    // The props debug switch: the count is drawn on screen.
    bool mShowCount = false;
    // The proximity tracker of the scene the pass runs for, written for the local player (index
    // mLocalIndex); null: none is kept.
    cProximityTracker* mNearby = nullptr;
    int32_t mLocalIndex = 0;
};

// The pass's questions to the game. The game answers them (gameservices/proppassservices); tests
// install their own.
class cPropPassServices {
public:
    virtual ~cPropPassServices() = default;
    virtual void GetFrame(cEnvironmentManager& manager, tPropPassFrame& frame);
    // The priority step's milliseconds and the active count, into the "submit" charts.
    virtual void RecordCounters(float priorityMilliseconds, int32_t activeCount);
    // "Num Updating: %d" in the middle of the screen.
    virtual void DrawCount(int32_t activeCount);
};
void SetPropPassServices(cPropPassServices* services);
cPropPassServices& GetPropPassServices();

struct tPropPass {
    static constexpr float RADIUS_PLAY = 25.0f;
    static constexpr float RADIUS_CINEMATIC = 100.0f;
    static constexpr float RADIUS_ARENA = 50.0f;
    static constexpr float RADIUS_FIXED = 50.0f;
    static constexpr float PROXIMITY_ENTER_SQ = 25.0f;
    static constexpr float PROXIMITY_LEAVE_SQ = 36.0f;
    static constexpr int32_t FIXED_PRIORITY = 10000;

    static constexpr uint32_t FLAG_MARKED = 0x2;
    static constexpr uint32_t FLAG_FIXED_PRIORITY = 0x1000000;
    static constexpr uint32_t FLAG2_TAKES_PART = 0x80000;
    static constexpr uint32_t FLAG2_ALWAYS_ACTIVE = 0x60e10000;
    static constexpr uint32_t FLAG2_HIDDEN = 0x100000;
    static constexpr uint32_t FLAG2_ACTIVE = 0x20000;
    static constexpr uint32_t FLAG2_BODY_AWAKE = 0x20000000;
    static constexpr uint32_t FLAG2_PARENT_IS_ACTOR = 0x10000000;
    static constexpr uint32_t FLAG3_ALWAYS_ACTIVE = 0x440;
    static constexpr uint32_t FLAG3_FIXED_RADIUS = 0x200;
    static constexpr uint32_t FLAG3_PROXIMITY = 0x8;
    static constexpr uint32_t FLAG3_INSIDE_PROXIMITY = 0x100;
    static constexpr uint32_t FLAG3_NOT_MARKED = 0x800;
};

// The activation radius of the frame: the arena's, else a cinematic's, else play's.
float GetPropActivationRadius(bool arena, bool cinematic);
// Whether a prop that takes part in activation is active this frame.
bool IsPropActiveThisFrame(const tDynamicPropTransform& record, const COORD3& camera, float radius);
enum class ePropProximity { NONE, ENTER, LEAVE };
// The notice a prop that wants them gets this frame: entering below 5 m, leaving beyond 6 m.
ePropProximity GetPropProximityNotice(const tDynamicPropTransform& record, const COORD3& player);
// The priority stored in the record's priority word.
int32_t ComputePropPassPriority(const tDynamicPropTransform& record, const tPropPassFrame& frame);
