// The ultimate fan (kind 19), who never leaves his motorbike. Every state steers the bike through the
// four rider inputs and one of three riding animation states; the bike's own physics carries him. He
// rides the battle's paths, chases and rams his target, charges, spins donuts to turn or to show off,
// retreats along his paths when hurt from range, taunts at his nodes while the target keeps out of the
// arena, and works the bike free when it sticks. What must outlive a frame lives in his block of the
// boss state info; the arena (paths, nodes, zones, forbidden areas) is read from the running battle.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/util/bosspathrecord.h"

class cBattleAssetManager;
class cBattleUltimateFan;
class cBossNode;
class cDynamicProp;
class cVehicle;
class cZoneDebugDrawer;
struct cNPCAIUltimateFanStateData;
struct tActorCommand;
struct tUltimateFanBossTuning;

// Up to 64 (x, z) points, their count and the mean height of the points they came from; empty is no
// points and height 0.
struct tFanPolygon {
    static constexpr int32_t MAX_POINTS = 64;
    float mPoints[MAX_POINTS][2] = {};
    int32_t mCount = 0;
    float mAverageHeight = 0.0f;
    void Clear() {
        mCount = 0;
        mAverageHeight = 0.0f;
    }
    // Inside the outline in x and z; a polygon without points holds nothing.
    bool Contains(const COORD3& point) const;
};

// The four rider inputs the bike reads.
struct tFanRiderInputs {
    float mThrottle = 0.0f;
    float mBrake = 0.0f;
    float mSteering = 0.0f;
    float mWheelie = 0.0f;
};

class cNPCAIUltimateFanLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 19;
    static constexpr int32_t BATTLE_INDEX = 21;
    // His states.
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_RETREAT = 9;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_SCRIPTED = 32;
    static constexpr int32_t STATE_PATROL = 37;
    static constexpr int32_t STATE_FACING_DONUT = 47;
    static constexpr int32_t STATE_CRAZY_DONUT = 48;
    static constexpr int32_t STATE_STUCK = 49;
    // The riding animation states.
    static constexpr int32_t ANIM_RIDE = 862;
    static constexpr int32_t ANIM_HIT = 863;
    static constexpr int32_t ANIM_STOP = 864;
    // The first state variant that goes with the stop show.
    static constexpr int32_t VARIANT_NONE = 0;
    static constexpr int32_t VARIANT_TAUNT = 4;
    static constexpr int32_t VARIANT_TAUNT_CHARGED = 7;
    static constexpr int32_t VARIANT_STUCK = 12;
    // The priorities of the arbitration.
    static constexpr int32_t PRIORITY_IDLE = 1;
    static constexpr int32_t PRIORITY_PATROL = 2;
    static constexpr int32_t PRIORITY_CHASE = 3;
    static constexpr int32_t PRIORITY_CHARGE = 4;
    static constexpr int32_t PRIORITY_CRAZY_DONUT = 5;
    static constexpr int32_t PRIORITY_FACING_DONUT = 6;
    static constexpr int32_t PRIORITY_TAUNT = 7;
    static constexpr int32_t PRIORITY_SCRIPTED = 7;
    static constexpr int32_t PRIORITY_RELENT = 8;
    static constexpr int32_t PRIORITY_STUCK = 9;
    static constexpr int32_t PRIORITY_RETREAT = 10;
    static constexpr int32_t PRIORITY_REACT_TO_HIT = 11;
    static constexpr int32_t PRIORITY_DEAD = 12;
    // Fixed distances, angles and times of his states.
    static constexpr float CHASE_NEAR = 15.0f;
    static constexpr float CHASE_ON_FOOT_NEAR = 4.0f;
    static constexpr float CHASE_SLOW_NEAR = 25.0f;
    static constexpr float CHARGE_NEAR = 3.0f;
    static constexpr float RELENT_NEAR = 2.0f;
    static constexpr float TAUNT_NEAR = 2.0f;
    static constexpr float TAUNT_SHOW_SECONDS = 2.5f;
    static constexpr float TAUNT_TURN_SECONDS = 4.0f;
    static constexpr float FACING_ANGLE = 0.3926991f;         // pi/8
    static constexpr float DONUT_FACING_ANGLE = 0.19634955f;  // pi/16
    static constexpr float DONUT_SLOW_KMH = 5.0f;
    static constexpr float RETREAT_SLOW_KMH = 25.0f;
    static constexpr float RETREAT_OUT_OF_REACH_SECONDS = 3.0f;
    static constexpr float RETREAT_RANGED_WINDOW = 15.0f;
    static constexpr float RETREAT_RANGED_MIN_DISTANCE = 3.0f;
    static constexpr float STUCK_CREDIT_SECONDS = 5.5f;
    static constexpr float STUCK_KICK_AFTER = 10.0f;
    static constexpr float STUCK_KICK_SPEED = 7.5f;
    static constexpr float STUCK_KICK_LIFT = 0.7f;
    static constexpr float STUCK_KICK_STEP = 0.17453292f;  // 10 degrees each half second
    static constexpr float SIGHT_HEIGHT_SCALE = 0.7f;
    static constexpr float CRAZY_DONUT_SIDE_REACH = 3.0f;
    static constexpr float CRAZY_DONUT_SIDE_SPACING = 0.3048037f;
    static constexpr float DEBUG_AFTER_SECONDS = 3.0f;
    // The arena's fixed sizes.
    static constexpr int32_t NUM_PATHS = 64;
    static constexpr int32_t NUM_FAN_NODES = 12;
    static constexpr int32_t NUM_POLYGONS = 4;
    static constexpr int32_t ZONE_ARENA = 3;
    static constexpr int32_t NODE_TYPE_FAN = 5;
    static constexpr int32_t NODE_TYPE_ZONE = 4;
    static constexpr int32_t PATH_TYPE_HOME = 0;
    static constexpr int32_t PATH_TYPE_SIDE = 1;
    static constexpr int32_t PATH_TYPE_INNER = 2;
    static constexpr int32_t PATH_TYPE_OUTER = 3;
    // Where each forbidden polygon's points start in the level's point list; each ends one short of
    // the next start.
    static constexpr int32_t FORBIDDEN_FIRST[NUM_POLYGONS + 1] = {0, 47, 92, 115, 138};

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The logic ----
    // The base's, then every path record, the fan nodes and all eight polygons emptied.
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    // Out of a forbidden area and inside arena zone 3.
    bool IsTargetInReach(cGameActor* actor) override;
    // The fan hit a player; a player hit the fan: only while his battle runs.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;

    // ---- The arbitration ----
    int32_t ChasePriority(int32_t state) const;
    int32_t StuckPriority(int32_t state) const;
    int32_t TauntPriority(int32_t state) const;
    int32_t ChargePriority(int32_t state) const;
    int32_t RelentPriority(int32_t state) const;
    int32_t RetreatPriority() const;
    int32_t ScriptedPriority(int32_t state) const;
    int32_t CrazyDonutPriority(int32_t state) const;
    int32_t FacingDonutPriority(int32_t state) const;
    int32_t ReactToHitPriority(int32_t state) const;
    // The winner over the table's rows in order: a later row replaces the best only with a strictly
    // higher priority.
    int32_t Arbitrate(int32_t state) const;

    // ---- The states ----
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunRetreat(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunScripted(cGameActor* actor, tActorCommand* command);
    int32_t RunPatrol(cGameActor* actor, tActorCommand* command);
    int32_t RunFacingDonut(cGameActor* actor, tActorCommand* command);
    int32_t RunCrazyDonut(cGameActor* actor, tActorCommand* command);
    int32_t RunStuck(cGameActor* actor, tActorCommand* command);

    // ---- Riding: each primitive writes all four inputs, asks for a riding animation state and keeps
    // its drive mode ----
    void BikeIdle(cGameActor* actor, tActorCommand* command);
    void BikeReverse(cGameActor* actor, tActorCommand* command, float brake, float steering);
    void BikeDrive(cGameActor* actor, tActorCommand* command, float throttle, float steering, bool wheelie);
    void BikeDonut(cGameActor* actor, tActorCommand* command, float direction, bool wheelie);
    // A sideways impulse on the bike towards the point.
    void ApplySteeringBoost(const COORD3& point, float scale);
    // Radians from the bike's heading to the point, in [-pi, pi]; positive on the side of increasing
    // heading.
    float BearingTo(const COORD3& point) const;
    float BearingToTarget() const;
    // The six probes swept from the bike's front and rear points.
    void UpdateProbes(cGameActor* actor);
    // Steers for the point, with the obstacle manoeuvres once the arena has been reached.
    void DriveTo(cGameActor* actor, tActorCommand* command, const COORD3& point, float throttle, bool wheelie);
    void DriveToTarget(cGameActor* actor, tActorCommand* command, float throttle, bool wheelie);
    bool HasClearChargeLine(const cGameActor* target) const;
    bool IsClearLineRaised(const COORD3& from, const COORD3& to) const;
    // 0 to 3 inside a zone polygon, else 6, 4 or 5 by x.
    int32_t ZoneOf(const cGameActor* actor) const;

    // ---- The arena ----
    void LoadArena();
    // The held fan node as the battle's list has it now; null for none or an index naming no fan node.
    const cBossNode* FanNode(int32_t index) const;
    // A held index no longer names a fan node: the battle's data was read again since.
    bool AreFanNodesStale() const;
    void FillPolygonFromNodes(tFanPolygon& polygon, const cBattleAssetManager* level, int32_t kind, int32_t type,
                              int32_t subId);
    void FillPolygonFromPoints(tFanPolygon& polygon, const cBattleAssetManager* level, int32_t first, int32_t end);
    void DrawFanPolygon(cZoneDebugDrawer& drawer, const tFanPolygon& polygon, uint32_t colour) const;
    int32_t NearestPathOfType(const COORD3& point, int32_t type) const;
    int32_t NearestHomeOrSidePath(const COORD3& point) const;
    int32_t ChoosePath(cGameActor* actor);
    bool PathHasClearPoint(const COORD3& from, int32_t index) const;
    // The chosen direction.
    int32_t SelectPath(cGameActor* actor, int32_t index);
    // False without a current path that has points.
    bool CurrentPathPoint(COORD3* point);
    // A negative throttle rides at the patrol speed; without a path to follow the bike idles.
    void FollowPath(cGameActor* actor, tActorCommand* command, float throttle, bool wheelie);
    void UpdatePatrol(cGameActor* actor);
    int32_t PeekNextIndex(const tPatrolPathRecord& record) const;
    int32_t PeekPreviousIndex(const tPatrolPathRecord& record) const;
    float NearestPointDistanceSq(const tPatrolPathRecord& record, const COORD3& point) const;
    void UpdateStuckCheck(cGameActor* actor);
    void KeepBikeInArena();

    // ---- What the states read ----
    // The vehicle his status info records; null when he rides none.
    cVehicle* GetBike() const;
    cDynamicProp* GetBikeProp() const;
    COORD3 GetBikePosition() const;
    float GetBikeHeading() const;
    float GetBikeSpeedKmh() const;
    // The fan's block of the bound state info, null without one.
    cNPCAIUltimateFanStateData* Record() const;
    // The path record of the current path, null when the index names none.
    tPatrolPathRecord* CurrentPathRecord();
    const tPatrolPathRecord* CurrentPathRecord() const;
    // The type of the current path's path, -1 without one.
    int32_t CurrentPathType() const;
    // The current path is the home path, and there is one (an unset current path is on no path).
    bool IsOnHomePath() const;
    // The target's vehicle clock is on.
    bool TargetRides() const;
    // The target lies within the horizontal distance, bounds included.
    bool IsTargetWithin(float distance) const;
    float TimeInState() const;
    // The inputs written to the bike's slot of the scene's vehicle input table (or the entry an NPC
    // driver reads) and kept for PostExecute.
    void SetRiderInputs(const tFanRiderInputs& inputs);
    // The request block, null without a command.
    cBossGoal::tParams* RequestAnimState(tActorCommand* command, int32_t animState) const;
    // Throttle and steering with no brake or wheelie, riding animation, drive mode 0.
    void RideStraight(tActorCommand* command, float throttle, float steering);
    // The bike's linear velocity, on its body too; a velocity that is no number is refused.
    void SetBikeVelocity(const COORD3& velocity);
    // The target's position; the bike's own without a target, so that every bearing to it is 0.
    COORD3 TargetPosition() const;
    bool IsFirstFrame() const;
    // The stuck check starts again from the bike's place, heading and now.
    void RestartStuckCheck();

    // ---- The arena model, read from the running battle ----
    tFanPolygon mZonePolygons[NUM_POLYGONS];
    // Indices in the battle's loaded boss node list, -1 for none: looked up at each use, so a reload of
    // the battle's data leaves nothing pointing at freed nodes.
    int32_t mFanNodes[NUM_FAN_NODES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mFanNodeCount = 0;
    tPatrolPathRecord mPaths[NUM_PATHS];
    int32_t mPathCount = 0;
    tFanPolygon mForbiddenPolygons[NUM_POLYGONS];
    bool mLaughed = false;
    COORD3 mLastSafePosition{0.0f, 0.0f, 0.0f};
    tFanRiderInputs mInputs;

protected:
    // The bound boss's command of this frame (for the primitives called outside a runner).
    tActorCommand* mCommand = nullptr;
};
