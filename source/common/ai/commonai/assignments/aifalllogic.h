// The fall logic players and NPCs share: the fall step, and the three ledge steps that turn the ledge
// the character proxy found in front of an actor into a hang point, a hang heading and the air
// command. The player's fall logic derives from it and adds the air catch and the air attacks.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cGameActor;
class cHumanStatusInfo;
class cTelemetryManager;
struct tActorCommand;
struct tLedgeProbeRecord;

// The air command (goal 7, the fall goal) with its four flags in the block's byte order: continue,
// reach grab, fall grab, hang. The air-attack kind stays as the reset left it.
void WriteAirCommand(tActorCommand& command, bool keepGoing, bool reachGrab, bool fallGrab, bool hang);

// Where a ledge step puts the actor, worked out from the ledge record: the heading it hangs at and its
// offset in the world frame.
struct tLedgeHang {
    float mHeading = 0.0f;
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
};
// The hang heading faces the wall: the edge heading + pi, wrapped into -pi..pi. The offset runs along
// that heading by (reach - the edge distance), sideways by the given amount along the heading turned a
// quarter turn further (+x for a heading of 0) and up by the height.
tLedgeHang MakeLedgeHang(const tLedgeProbeRecord& ledge, float reach, float sideways, float height);

class cAIFallLogic : public cPlayerAIStandInLogic {
public:
    static constexpr float PI = 3.14159265f;
    // The grab from a fall.
    static constexpr float FALL_GRAB_DISTANCE = 0.64f;
    static constexpr float FALL_GRAB_CLEARANCE = 0.75f;
    static constexpr float FALL_GRAB_CLEARANCE_REDUCED = 0.6f;
    static constexpr float FALL_GRAB_LOW = 0.35f;
    static constexpr float FALL_GRAB_HIGH = 1.5f;
    static constexpr float FALL_GRAB_HIGH_JUMPING = 1.1f;
    static constexpr float FALL_GRAB_REACH = 0.5f;
    static constexpr float FALL_GRAB_REACH_SET_158 = 0.3f;
    static constexpr float FALL_GRAB_SIDEWAYS = -0.12f;
    static constexpr float FALL_GRAB_HANG_HEIGHT = 1.0f;
    // The climb from a jump.
    static constexpr float CLIMB_DISTANCE = 0.75f;
    static constexpr float CLIMB_LOW = 1.5f;
    static constexpr float CLIMB_HIGH = 2.0f;
    static constexpr float CLIMB_HIGH_JUMPING = 1.8f;
    static constexpr float CLIMB_REACH = 0.5f;
    static constexpr float CLIMB_HANG_HEIGHT = 1.5f;
    // The hang.
    static constexpr float HANG_DISTANCE = 0.65f;
    static constexpr float HANG_DISTANCE_SET_298 = 1.25f;
    static constexpr float HANG_CLEARANCE_LOW = 0.95f;
    static constexpr float HANG_CLEARANCE_HIGH = 1.1f;
    static constexpr float HANG_WINDOW_START = 0.6f;
    static constexpr float HANG_WINDOW_START_SET_158 = 0.25f;
    static constexpr float HANG_WINDOW_END = 1.0f;
    static constexpr float HANG_DEPTH_LIMIT = 0.3f;
    // The jump the ledge steps read: action 0 pressed while the actor controller's movement state is
    // the jumping one (2).
    static constexpr int32_t ACTION_JUMP = 0;
    // Physics kinds of held props that rule ledges out (the hang also 6).
    static constexpr int32_t PHYSICS_KIND_B = 2;
    static constexpr int32_t PHYSICS_KIND_E = 5;
    static constexpr int32_t PHYSICS_KIND_F = 6;

    // The fall check: the states that never fall, the airborne height beyond which a free actor falls,
    // and the box and casts of the obstacle test of a carried fall.
    static constexpr const char* SOURCE_FILE = "source/common/ai/commonai/assignments/aifalllogic";
    static constexpr int32_t LINE_DROP_PROP = 168;
    static constexpr int32_t LINE_RELEASE_ZOMBIE = 174;
    static constexpr int32_t EVENT_ATTACH_PUSHABLE_TO_PLAYER = 20;
    static constexpr int32_t ATTACH_TYPE_DROP = 1;
    static constexpr float AIRBORNE_LIMIT = 0.68f;
    static constexpr float BLOCK_MIN_VY = -3.0f;
    static constexpr float BLOCK_MAX_VY = 0.5f;
    static constexpr float BLOCK_MAX_SPEED_SQ = 9.0f;
    static constexpr float BLOCK_BEHIND = 0.2f;
    static constexpr float BLOCK_AHEAD = 1.2f;
    static constexpr float BLOCK_SIDE = 0.5f;
    static constexpr float BLOCK_BELOW = 0.7f;
    static constexpr float BLOCK_ABOVE = 1.2f;
    static constexpr float BLOCK_CAST_LENGTH = 1.0f;
    static constexpr float BLOCK_CAST_SIDE = 0.3f;
    static constexpr float BLOCK_CAST_UP = 0.5f;
    static constexpr int32_t TELEMETRY_SAFETY_FLOOR = 6;
    // The NPC ledge step: a survivor below this record value takes no ledges, and the path's next point
    // must lie within 30 degrees of the NPC's heading.
    static constexpr float LEDGE_SURVIVOR_MIN = 0.1f;
    static constexpr float LEDGE_HEADING_LIMIT = 0.5235988f;

    cAIFallLogic(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

    // The player's fall step: the shared step below.
    virtual bool FallStep(cGameActor* actor, tActorCommand* command);
    // The NPC's fall step: the fall check unless the status forbids falls.
    bool ExecuteFall(cGameActor* actor, tActorCommand* command);
    // Writes the fall goal when the actor falls and reports the result to the status; a fall that ends
    // there runs the landing recovery.
    bool CheckFall(cGameActor* actor, tActorCommand* command);
    // The obstacle test of a carried fall: four casts ahead of the actor.
    bool IsBlockedAhead(cGameActor& actor);
    // The safety-floor recovery once a fall ends on the level's floor: a following survivor joins the
    // local player, the landing is reported to telemetry and a player goes back to "Start".
    void OnLanded(cGameActor& actor);
    // Stores the check's answer on the status; the end of a fall runs the recovery once the actor has
    // touched down on the safety floor.
    void ReportFalling(cGameActor& actor, bool falling);
    // The NPC's ledge step, after a fall step that wrote nothing: the ledge action, while the NPC's
    // path leads on ahead of it.
    bool LedgeStep(cGameActor* actor, tActorCommand* command);
    // The three ledge steps. Each reads the status info's ledge record, stores the hang heading and
    // offset there, clears the pending animation request and writes the air command with one flag.
    // The grab from a fall tries the climb first.
    virtual bool TryLedgeGrabFromFall(cGameActor* actor, tActorCommand* command);
    virtual bool TryLedgeClimbUp(cGameActor* actor, tActorCommand* command);
    virtual bool TryLedgeHang(cGameActor* actor, tActorCommand* command);

protected:
    // An NPC's answer: the fall step, then the ledge step.
    bool Step(cGameActor* actor, tActorCommand* command) override;
    // The ledge action the NPC's ledge step runs: the climb from a jump.
    virtual bool LedgeAction(cGameActor* actor, tActorCommand* command);

    // ---- The world the ledge steps ask; tests answer themselves ----
    // A player's jump: action 0 of its interface slot pressed while its controller is jumping.
    virtual bool IsJumping(const cGameActor& actor);
    // The automated player plays the hero (it counts as falling for the grab from a fall).
    virtual bool IsAutomatedPlayerOn() const;
    // The held prop's physics kind belongs to the prop behaviours, which do not keep it yet: until then
    // a held prop counts as kind 0.
    virtual int32_t HeldPropPhysicsKind(const cGameActor& actor);
    // The velocity of the actor's character proxy; false without a proxy or a physics world.
    virtual bool ProxyVelocity(cGameActor& actor, COORD3& velocity);
    // The four casts of the obstacle test, each from a start point along the direction: true for a hit.
    virtual bool CastAhead(const COORD3 (&from)[4], const COORD3& direction);
    // The character proxy rests on the level's safety floor.
    virtual bool TouchesSafetyFloor(cGameActor& actor);
    // After a fall the actor is still coming down: it has a proxy in the physics world that nothing
    // holds up yet.
    virtual bool AwaitsTouchDown(cGameActor& actor);
    // The player goes back to the level's "Start" marker through the mission placement, camera and all.
    virtual void PlaceAtStart(cGameActor& actor);
    // Where the landing is reported: the AI manager's telemetry manager.
    virtual cTelemetryManager* Telemetry(cGameActor& actor);

private:
    void RecoverOnFloor(cGameActor& actor);
    // The refusals all three steps share: a remote actor, the special-input states, a held prop of
    // physics kind 2 or 5 (or 6 for the hang).
    bool RefusesLedges(const cGameActor& actor, bool hang);
    // Stores the hang on the status info, clears the pending request and writes the command.
    static void TakeLedge(cHumanStatusInfo& status, const tLedgeHang& hang, tActorCommand& command, bool reachGrab,
                          bool fallGrab, bool hangFlag);
};

// The switch that lets the grab from a fall go no further than its climb.
inline bool gLedgeClimbOnly = false;
