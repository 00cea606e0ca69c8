// The survivor logic: drives every survivor on foot. It holds no state of its own; what it remembers
// lives in the survivor's NPC status. It chooses whom the survivor attacks (one survivor a frame in
// ten), walks it along its path (the move step the survivor behaviours call as well) and gathers idle
// survivors in groups.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cDynamicProp;
class cNPCStatusInfo;
class cPhysicsObject;
class cSurvivorItem;
struct tPerceptionCandidate;

// The death check the survivor and default logics share: no health left writes the dead goal.
bool NPCLogicCheckDeath(cGameActor* actor, tActorCommand* command);

class cNPCAISurvivorLogic : public cNPCAIStandInLogic {
public:
    // ---- Target selection ----
    static constexpr int32_t FORWARD_SKELETON_KIND = 9;
    static constexpr int32_t HOOK_ACTIVITY = 21;
    static constexpr float HOOK_ACTIVITY_RANGE = 5.0f;
    static constexpr float GUN_VERTICAL_TOLERANCE = 10.0f;
    static constexpr float VERTICAL_TOLERANCE = 0.4572f;  // 1.5 ft
    static constexpr float GUN_SCORE_NEAR = 1.2f;
    static constexpr float GUN_SCORE_ANGLE_WEIGHT = 30.0f;
    static constexpr float SIGHT_RAISE = 1.524f;  // 5 ft
    static constexpr float FORWARD_OFF_CONE_PENALTY = 1000.0f;
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    // ---- The move step ----
    static constexpr float ARRIVAL_HEIGHT = 2.0f;
    static constexpr int32_t UNREACHABLE_NOTICE = 22;
    static constexpr float NOTICE_AFTER_ACTIVITY = 1.0f;
    static constexpr int32_t MESH_PROBE = 4;
    static constexpr uint8_t ZAVERUD_MASK = 2;
    static constexpr const char* ZAVERUD = "cast_zaverud";
    static constexpr float STRIKE_DISTANCE = 1.0f;
    static constexpr float STRIKE_INTERVAL = 0.5f;
    static constexpr float STRIKE_HALF_ANGLE = 1.0471976f;  // 60 degrees
    // ---- Groups ----
    static constexpr int32_t MIN_PARTY_TO_GATHER = 2;
    static constexpr float SLOT_REACHED = 0.6096f;  // 2 ft
    static constexpr float SLOT_ARRIVAL_RADIUS = 1.0f;
    static constexpr int32_t SURVIVOR_GROUP_TAG = -1;
    // ---- Following ----
    static constexpr float FOLLOW_DISTANCE = 6.0f;
    static constexpr float FOLLOW_CATCH_UP_DISTANCE = 2.5f;

    cNPCAISurvivorLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id), mOnFoot({scene, nullptr}) {}

    // ---- Target selection ----
    // In the survivor's frame of ten, the zombie or actor of its perception list it attacks.
    void SelectTarget(cGameActor* actor);
    // The variant of survivors of skeleton kind 9: from a point one unit ahead, no sight or height test.
    void SelectTargetForward(cGameActor* actor);
    // The way from one point to the other is clear of everything but what the entry's enemy carries
    // (a prop held or attached, for a zombie; the actor's own held or carried objects).
    bool IsLineClear(const tPerceptionCandidate& entry, const COORD3& from, const COORD3& to);

    // ---- The move step ----
    // One frame of walking towards the point: false when arrived (or the path is unusable), else a
    // command written and true. The actor named is one whose body the path may pass through; the flag
    // and the value (a speed the caller would like) change nothing.
    bool MoveToPoint(cGameActor* actor, const COORD3& point, tActorCommand* command, cGameActor* ignore, bool flag,
                     float arrivalRadius, float value) override;
    // The same with up to two objects the path's clear-line tests pass through.
    bool MoveToPointIgnoring(cGameActor* actor, const COORD3& point, tActorCommand* command,
                             cPhysicsObject* const* ignored, int32_t ignoredCount, float arrivalRadius);
    // Towards another actor: its body, and the goal proxy when given, are passed through.
    bool MoveToTarget(cGameActor* actor, const tAITarget& target, tActorCommand* command, cPhysicsObject* goalProxy,
                      float arrivalRadius);
    // The run command's strike while moving: a near, low-enough zombie within 60 degrees ahead.
    bool ShouldStrikeWhileMoving(cGameActor* actor);

    // ---- The frame's behaviours, each true when it wrote the command ----
    static constexpr int32_t ACTIVITY_FOLLOW = 1;
    static constexpr int32_t ACTIVITY_OWN_SPOT = 2;
    static constexpr int32_t ACTIVITY_NO_TETHER = 11;
    static constexpr int32_t ACTIVITY_JOIN_FOLLOWER = 25;
    static constexpr int32_t STATE_HOOK = 676;
    static constexpr int32_t STATE_FIDGET = 704;
    static constexpr int32_t STATE_HELD_OBJECT = 665;
    static constexpr int32_t STATE_WAVE = 801;
    static constexpr int32_t STATE_GIVE = 179;
    static constexpr int32_t STATE_CLEAR_HIT = 315;
    static constexpr int32_t STATE_LEADER_LOW = 76;
    static constexpr int32_t STATE_SETTLE = 731;
    static constexpr int32_t REACTION_FIDGET = 10;
    static constexpr float LOOK_LOW = 0.9144f;        // 3 ft
    static constexpr float LOOK_HIGH = 1.5240185f;    // 5 ft
    static constexpr float LOOK_LEADER = 1.8288221f;  // 6 ft
    static constexpr float ACTIVITY_SETTLE_TIME = 0.5f;
    static constexpr float HOLD_NEAR = 5.0f;
    static constexpr float HOLD_FAR = 15.0f;
    static constexpr float HOLD_AFTER = 10.0f;
    static constexpr float HOLD_TARGET_NEAR = 3.0f;
    static constexpr float WAVE_INTERVAL = 20.0f;
    static constexpr float WAVE_SPOT_RANGE_SQUARED = 2.0f;  // within sqrt(2) of the spot
    static constexpr float SPOT_MEMBER_RANGE_SQUARED = 2.25f;
    static constexpr float SPOT_ARRIVAL_FEW = 1.0f;
    static constexpr float SPOT_ARRIVAL_MANY = 3.0f;
    static constexpr float JOIN_DISTANCE = 1.0f;
    static constexpr float JOIN_DISTANCE_GUN = 10.0f;
    static constexpr float FLEE_DISTANCE = 10.0f;
    static constexpr float FLEE_ARRIVAL = 1.0f;
    static constexpr float TETHER_ARRIVAL = 1.0f;
    static constexpr float FACE_TOLERANCE = 0.87266463f;  // 50 degrees
    static constexpr float FIDGET_TURN = 0.5235988f;      // 30 degrees
    static constexpr int32_t MAX_ZAVERUD_PLAYERS = 4;

    bool PlayReactionAnim(cGameActor* actor, tActorCommand* command);
    bool OnFootStep(cGameActor* actor, tActorCommand* command);
    bool HoldWithParty(cGameActor* actor, tActorCommand* command);
    bool WaveAtPlayer(cGameActor* actor, tActorCommand* command);
    bool AnswerGreeting(cGameActor* actor, tActorCommand* command);
    bool HandleHeldObject(cGameActor* actor, tActorCommand* command);
    bool ReturnToSpot(cGameActor* actor, tActorCommand* command, int32_t mode);
    bool StayNearProp(cGameActor* actor, tActorCommand* command);
    bool FollowLeader(cGameActor* actor, tActorCommand* command);
    bool JoinFollower(cGameActor* actor, tActorCommand* command);
    bool RunMode(cGameActor* actor, tActorCommand* command);
    bool FacePoint(cGameActor* actor, COORD3* point);
    // Targetable, and less than 0.5 s since the activity last changed.
    bool ActivityJustChanged(cGameActor* actor);
    // Where the head looks this frame: the target, the group leader, the leader, else the origin.
    void UpdateLookAt(cGameActor* actor);

    // ---- Groups ----
    // An idle party member joins a group near it or forms one, then walks to its slot.
    bool GatherIdle(cGameActor* actor, tActorCommand* command);

    // ---- What the survivor behaviours ask ----
    // Follows at 6.0, or 2.5 while catching up or running.
    bool Follow(cGameActor* actor, cGameActor* target, tActorCommand* command) override;
    // A reachable point of the mesh at least half the radius away, within the radius of the anchor
    // (of the NPC itself without one).
    COORD3 GetWanderPoint(cGameActor* actor, const COORD3& position, float halfRadius, const COORD3& anchor,
                          float radius) override;
    // Within the range and in the viewer's sight, with a clear way over the mesh.
    bool CanSee(const cGameActor* viewer, const cGameActor* target, float range) override;

    // What the sight ray met, for the line test.
    struct tSightHit {
        bool mHit = false;
        // The game object hit, and whether it is a prop held or attached to a physics parent.
        const cPhysicsObject* mObject = nullptr;
        bool mHeldOrAttachedProp = false;
    };

    // ---- Put-down space checks (the players' carry, pushable and on-foot steps call them) ----
    static constexpr float PUT_DOWN_RAISE = 0.35f;
    static constexpr float FRONT_RAY_LENGTH = 1.2f;
    static constexpr float FRONT_RAY_TURN = 0.34906585f;  // 20 degrees
    static constexpr float PUT_DOWN_RAY_LENGTH = 1.55f;
    static constexpr float PUT_DOWN_RAY_TURN = 0.5235988f;  // 30 degrees
    // The carried survivor's put-down modes: turned a quarter, reversed.
    static constexpr int32_t PUT_DOWN_MODE_SIDE = 1;
    static constexpr int32_t PUT_DOWN_MODE_BACK = 3;
    // Three short rays from the carrier's hips ahead (turned by the carried survivor's put-down mode)
    // and 20 degrees to either side: true when none meets anything that stops it.
    bool CanPutDownInFront(cGameActor* carried, cGameActor* carrier);
    // The put-down command for the object, along the actor's forward vector; when the front is blocked
    // and the back free, with the put-down-behind flag set. An actor holding a zombie skips the rays
    // and lets the zombie go.
    void WritePutDown(cGameActor* actor, tActorCommand* command, cDynamicProp* object, bool value);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;
    // A ray of the put-down checks meets something that stops it: a hit on a prop held or attached to a
    // parent, or on a prop marked to let rays through, does not.
    virtual bool IsPutDownRayBlocked(const COORD3& from, const COORD3& to);
    // The closest hit of a ray through the physics world.
    virtual tSightHit CastSightRay(const COORD3& from, const COORD3& to);
    // Whether the survivor holds a gun (its held prop's game object answers the gun query).
    virtual bool HoldsGun(const cGameActor* actor);

private:
    cSurvivorItem* SurvivorItemOf(const cGameActor* actor) const;
    // Whether the actor's path plan asks the mesh (probe 4) and may restart its expansions.
    bool IsWaitingPartyMember(const cGameActor* actor) const;

    cAIOnFootLogic mOnFoot;
};
