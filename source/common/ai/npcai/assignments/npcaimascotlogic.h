// The mascot (kind 8), who fights in the mascot battle (index 9) in a two-level arena of stores and
// grottos. Each frame it rates 21 candidate states in one fixed order (the earlier row wins a tie):
// patrols and store upkeep, chase, two arm flamethrowers, murderball shots, stop and burn, the death
// blossom, the hat throw and charge, slips, and the stair climb and jumps between the levels. What
// must survive between frames of one boss lives in its record of the boss state info; the arena lists
// and the flame blend are this logic's own (one mascot at a time).
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/util/bosspathrecord.h"
#include "source/common/assets/worldobjects.h"

class cBattleAssetManager;
class cBattleInterface;
class cBattleMascot;
class cDynamicProp;
class cMarkedZone;
struct cNPCAIMascotStateData;
struct tMascotBossTuning;
struct tShapeCastRay;

// A jump the mascot may take: the node (its "Location" the take-off, its "TargetLocation" the landing)
// and the parts of its last score, taken for the mascot and the target of that frame. The node is an
// index in the battle's loaded boss node list, looked up at each use, or the logic's own grotto node.
struct tMascotJumpRecord {
    static constexpr int32_t NO_NODE = -1;
    static constexpr int32_t GROTTO_NODE = -2;
    int32_t mNode = NO_NODE;
    float mTotalScore = 0.0f;
    float mDistanceScore = 0.0f;
    float mApproachScore = 0.0f;
    float mFacingScore = 0.0f;
    float mTargetDistanceScore = 0.0f;
};

// The nearest actor beside the mascot on one side, by its distance ahead.
struct tMascotSideTarget {
    static constexpr float NONE = 1.0e20f;
    float mDistance = NONE;
    bool mFound = false;
    COORD3 mPosition = BOSS_INVALID_POSITION;
    void Reset() { *this = tMascotSideTarget(); }
};

class cNPCAIMascotLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 8;
    static constexpr int32_t BATTLE_INDEX = 9;
    static constexpr float FOOT = 0.3048037f;
    static constexpr float NO_SECONDS = 1.0e20f;

    // The states it rates or runs.
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_CHARGE_FINISH = 23;
    static constexpr int32_t STATE_CHARGE_PREPARE = 24;
    static constexpr int32_t STATE_THROW_PLAYER = 26;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_SHOOT_CLEAROUT = 28;
    static constexpr int32_t STATE_SHOOT_MADLY = 29;
    static constexpr int32_t STATE_WINDUP = 30;
    static constexpr int32_t STATE_VULNERABLE = 33;
    static constexpr int32_t STATE_PATROL = 37;
    static constexpr int32_t STATE_JUMP_UP = 39;
    static constexpr int32_t STATE_JUMP_DOWN = 40;
    static constexpr int32_t STATE_JUMP_UTILITY = 41;
    static constexpr int32_t STATE_CLIMB_UP = 42;

    // The animation states it asks for.
    static constexpr int32_t ANIM_HAT_THROW = 392;
    static constexpr int32_t ANIM_CHARGE_RUN = 393;
    static constexpr int32_t ANIM_CHARGE_END = 394;
    static constexpr int32_t ANIM_DEATH = 395;
    static constexpr int32_t ANIM_DEATH_BLOSSOM = 396;
    static constexpr int32_t ANIM_JUMP_LANDING = 397;
    static constexpr int32_t ANIM_JUMP_FLIGHT = 398;
    static constexpr int32_t ANIM_MURDERBALL = 399;
    static constexpr int32_t ANIM_TAUNT = 400;
    static constexpr int32_t ANIM_CLEAROUT = 401;
    static constexpr int32_t ANIM_HIT = 402;
    static constexpr int32_t ANIM_HIT_DOWN = 403;
    static constexpr int32_t ANIM_STAND = 404;
    static constexpr int32_t ANIM_SLIP = 406;
    static constexpr int32_t ANIM_FALLING = 407;
    static constexpr int32_t ANIM_JUMP_TAKE_OFF = 409;
    static constexpr int32_t ANIM_CLIMB_START = 410;
    static constexpr int32_t ANIM_LOCOMOTION = 411;
    static constexpr int32_t ANIM_BURN_LEAD_IN = 412;
    static constexpr int32_t ANIM_CLIMB = 413;
    static constexpr int32_t ANIM_BURNING = 414;
    static constexpr int32_t ANIM_VULNERABLE = 415;
    static constexpr int32_t ANIM_GET_UP = 416;
    static constexpr uint32_t EVENT_BLOSSOM_SPIN = 0xe66014adu;

    // The partner props of the battle: the flamethrowers (left, right), the hat, the launcher.
    static constexpr int32_t PROP_LEFT_FLAME = 0;
    static constexpr int32_t PROP_RIGHT_FLAME = 1;
    static constexpr int32_t PROP_HAT = 2;
    static constexpr int32_t PROP_LAUNCHER = 3;
    static constexpr int32_t PROP_ACTION_ON = 2;
    static constexpr int32_t PROP_ACTION_OFF = 3;
    static constexpr int32_t ATTACH_STOWED = 9;
    static constexpr int32_t ATTACH_ARMS = 10;

    // The arena's lists and their bounds.
    static constexpr int32_t NODE_BETTER_POSITION = 5;
    static constexpr int32_t NODE_FLOOR = 11;
    static constexpr int32_t NODE_JUMP_UP = 13;
    static constexpr int32_t NODE_JUMP_DOWN = 14;
    static constexpr int32_t PATH_STAIRS = 3;
    static constexpr int32_t ZONE_GROTTO = 2;
    static constexpr int32_t NUM_JUMP_UP = 2;
    static constexpr int32_t NUM_JUMP_DOWN = 16;
    static constexpr int32_t MAX_JUMP_NODES_LOOKED_AT = 128;
    static constexpr int32_t NUM_BETTER_POSITIONS = 2;
    static constexpr int32_t NUM_CLIMBS = 4;
    static constexpr int32_t NUM_PATROLS = 64;
    static constexpr int32_t MAX_PATHS_LOOKED_AT = 64;
    static constexpr int32_t NUM_GROTTOS = 16;
    static constexpr int32_t MAX_ZONES_LOOKED_AT = 80;
    // Patrol path types.
    static constexpr int32_t PATROL_UPPER = 0;
    static constexpr int32_t PATROL_LOW = 1;
    static constexpr int32_t PATROL_RAISED = 2;
    static constexpr int32_t PATROL_GROTTO = 4;
    // Floor levels and zone classes.
    static constexpr int32_t LEVEL_UPPER = 0;
    static constexpr int32_t LEVEL_LOWER = 1;
    static constexpr int32_t LEVEL_BETWEEN = 2;
    static constexpr int32_t ZONE_CLASS_STORE = 0;
    static constexpr int32_t ZONE_CLASS_LOWER = 1;
    static constexpr int32_t ZONE_CLASS_GROTTO = 2;
    static constexpr int32_t ZONE_CLASS_NONE = -1;
    // Jumps and the climb.
    static constexpr int32_t JUMP_PHASE_NONE = 6;
    static constexpr int32_t CLIMB_PHASE_NONE = 3;
    static constexpr float PATROL_ADVANCE_SQUARED = 3.3445904f;  // (6 ft) squared
    static constexpr float APPROACH_SQUARED = 2.3226326f;        // (5 ft) squared
    static constexpr float CLIMB_CLOSE_SQUARED = 0.8361476f;     // (3 ft) squared
    static constexpr float CLIMB_PHASE_SECONDS = 5.0f;
    static constexpr float JUMP_TURN_TOLERANCE = 0.2617994f;  // 15 degrees
    static constexpr float CLIMB_MARKER_RADIUS = 1.2192148f;
    static constexpr float ARC_RAISE = 3.0f * FOOT;
    static constexpr float LINE_RAISE = FOOT;
    static constexpr float PHANTOM_GROWTH = 1.0f;
    static constexpr float ARC_PITCHES[3] = {0.61086524f, 0.69813174f, 0.7853982f};
    static constexpr float GROTTO_JUMP_STEP = 0.7853982f;  // 45 degrees

    // The flamethrowers.
    static constexpr int32_t BONE_RIGHT_NOZZLE = 17;
    static constexpr int32_t BONE_LEFT_NOZZLE = 10;
    static constexpr float NOZZLE_SIDE = 0.37f;
    static constexpr float NOZZLE_DROP = -0.3f;
    static constexpr float NOZZLE_BACK = -0.37f;
    static constexpr float FLAME_REACH = 2.2f;

    // Fixed values of the states.
    static constexpr float HAT_FACING = 0.5235988f;  // 30 degrees
    static constexpr float SLIP_SPOT_MIN_RADIUS_SQUARED = 0.3f;
    static constexpr int32_t NUM_SLIP_SPOT_KINDS = 5;
    static constexpr int32_t SLIP_SPOT_KINDS[NUM_SLIP_SPOT_KINDS] = {1, 2, 5, 11, 16};
    static constexpr int32_t HIT_KIND_SHOT = 4;
    static constexpr float DAMAGE_WINDOW_LAG = 1.0f;
    static constexpr int32_t HIT_TYPE_TAUNT = 13;
    static constexpr int32_t HIT_TYPE_FIRE = 16;
    static constexpr int32_t HIT_TYPE_CHARGE = 11;
    static constexpr COORD3 IK_TEST_START{143.5f, 6.93f, -45.8f};
    static constexpr COORD3 IK_TEST_GOAL{144.5f, 6.93f, -45.8f};
    // The quick debug.
    static constexpr int32_t MAX_RECORDED_POINTS = cPatrolPath::MAX_POINTS;
    static constexpr float DEBUG_COUNTDOWN = 3.0f;
    static constexpr COORD3 DEBUG_REMEMBERED{232.6f, 0.0f, -168.3f};
    static constexpr COORD3 DEBUG_WARP_UPPER{144.7f, 8.95f, -85.75f};
    static constexpr COORD3 DEBUG_WARP_OTHER{174.0f, -0.2f, -108.42f};

    explicit cNPCAIMascotLogic(cScene* scene);
    ~cNPCAIMascotLogic() override;

    // ---- The logic ----
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    void PreExecute() override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    // ---- The listener ----
    void Init() override { Reset(); }
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;
    // A boss hit a player (the mascot's own blows), and a player hit the boss.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    void OnDamagedBy(cGameActor* attacker, cGameActor* victim, int32_t hitType, const COORD3* detail);
    bool OnBossDamagedByPlayer(cGameActor* attacker, cGameActor* victim, int32_t hitType, float damage);

    // ---- The arbitration: the winner of the 21 rows, with its priority ----
    int32_t Arbitrate(int32_t current, int32_t* priority = nullptr);
    int32_t ReactToHitPriority(int32_t current);
    int32_t InteractionPriority(int32_t current);
    int32_t ShootMadlyPriority(int32_t current);
    int32_t ShootClearoutPriority(int32_t current);
    int32_t ShootPriority(int32_t current);
    int32_t ClearoutPriority(int32_t current);
    int32_t WindupPriority(int32_t current);
    int32_t GetBetterPositionPriority(int32_t current);
    int32_t JumpUpPriority(int32_t current);
    int32_t JumpDownPriority(int32_t current);
    int32_t JumpUtilityPriority(int32_t current);
    int32_t ClimbUpPriority(int32_t current);
    int32_t ChasePriority(int32_t current);

    // ---- Runners ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunGetBetterPosition(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunChargeFinish(cGameActor* actor, tActorCommand* command);
    int32_t RunChargePrepare(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowPlayer(cGameActor* actor, tActorCommand* command);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunShootClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunShootMadly(cGameActor* actor, tActorCommand* command);
    int32_t RunWindup(cGameActor* actor, tActorCommand* command);
    int32_t RunVulnerable(cGameActor* actor, tActorCommand* command);
    int32_t RunInteraction(cGameActor* actor, tActorCommand* command);
    int32_t RunPatrol(cGameActor* actor, tActorCommand* command);
    int32_t RunJumpUp(cGameActor* actor, tActorCommand* command);
    int32_t RunJumpDown(cGameActor* actor, tActorCommand* command);
    int32_t RunJumpUtility(cGameActor* actor, tActorCommand* command);
    int32_t RunClimbUp(cGameActor* actor, tActorCommand* command);
    // The mover held where the mascot stands, facing its heading or the target; Idle.
    int32_t StopAndFace(cGameActor* actor, tActorCommand* command, bool faceTarget);
    // Turns at once towards the target.
    void FaceTarget();

    // ---- The arena (navigation) ----
    void LoadArena();
    int32_t FloorLevel(const COORD3& point) const;
    bool IsInGrotto(const COORD3& point) const;
    int32_t ZoneClass(const COORD3& point) const;
    int32_t ChoosePatrol(const COORD3& point) const;
    // Takes the patrol chosen for the target's position, or walks on along the current one.
    void UpdatePatrol(cGameActor* actor);
    void FollowPatrol(cGameActor* actor, tActorCommand* command, float speed);
    int32_t ChooseBetterPositionNode(const COORD3& point) const;
    int32_t NearestClimb(float x, float z) const;
    int32_t RunJump(cGameActor* actor, tActorCommand* command, tMascotJumpRecord& record, float airTime,
                    float takeOffDistance, int32_t jumpState);
    COORD3 TakeOffPoint(const tMascotJumpRecord& record, float distance) const;
    bool IsLineClear(const COORD3& from, const COORD3& to) const;
    bool IsJumpArcClear(const COORD3& from, const COORD3& to) const;
    // The jump score for the bound mascot and its target: -1 without a node or a mascot; the parts are
    // stored in the record.
    float JumpScore(tMascotJumpRecord& record) const;
    static bool JumpScoreGreater(const tMascotJumpRecord& a, const tMascotJumpRecord& b);

    // ---- The flamethrowers ----
    void FindFlameTargets();
    void SideTest(const COORD3& point);
    void SideDistances(const COORD3& point, float* ahead, float* side) const;
    void UpdateRightAim();
    void UpdateLeftAim();
    void UpdateRightFlame();
    void UpdateLeftFlame();

    // ---- Queries ----
    cNPCAIMascotStateData* Block() const;
    cDynamicProp* PartnerProp(int32_t index) const;
    const tMascotBossTuning& Tuning() const;
    // A local player stands in a store (the mission manager's current store).
    bool IsPlayerInStore() const;
    bool IsBattleReadyForShots() const;
    float TimeSinceLastShot() const;
    bool HitTriggerHolds() const;
    bool IsOnSlipSpot(const COORD3& position) const;
    // The target's squared distance from its candidate record; -1 without a record.
    float TargetDistanceSquared() const;
    bool HasTargetRecord() const;
    bool IsWarpTurn() const;
    bool IsDown() const;

    // ---- The logic's own fields ----
    bool mGetupFlag = false;
    bool mBurnTimeout = false;
    bool mBurnHit = false;
    bool mJumpUpLoaded = false;
    bool mJumpDownLoaded = false;
    tMascotJumpRecord mJumpUp[NUM_JUMP_UP];
    tMascotJumpRecord mJumpDown[NUM_JUMP_DOWN];
    tMascotJumpRecord mGrottoJump;
    cBossNode mGrottoJumpNode;
    // Indices in the battle's loaded boss node and marked zone lists, -1 for none: looked up at each use,
    // so a reload of the battle's data can leave nothing pointing at freed objects.
    int32_t mBetterPositionNodes[NUM_BETTER_POSITIONS] = {-1, -1};
    int32_t mFloorNode = -1;
    tPatrolPathRecord mClimbs[NUM_CLIMBS];
    tPatrolPathRecord mPatrols[NUM_PATROLS];
    int32_t mGrottoZones[NUM_GROTTOS] = {};
    int32_t mClimbCount = 0;
    int32_t mPatrolCount = 0;
    int32_t mGrottoCount = 0;
    int32_t mBetterPositionChoice = -1;
    int32_t mCurrentPatrol = -1;
    int32_t mJumpPhase = JUMP_PHASE_NONE;
    COORD3 mChargeStart = BOSS_INVALID_POSITION;
    float mChargePassedTime = -1.0f;
    float mVulnerableElapsed = 0.0f;
    float mVulnerableLimit = 0.0f;
    tMascotSideTarget mLeftFlameTarget;
    tMascotSideTarget mRightFlameTarget;
    float mTargetInStoreTime = 0.0f;
    float mTargetOutsideTime = 0.0f;
    cPatrolPath mRecordedPath;
    cMarkedZone mRecordedZone;
    // The quick debug's remembered warp point, its countdown and the zone corners stored.
    bool mDebugRemembered = false;
    COORD3 mDebugPosition = BOSS_INVALID_POSITION;
    float mDebugCountdown = DEBUG_COUNTDOWN;
    int32_t mRecordedZoneCorners = 0;
    static constexpr int32_t RECORD_PATH = 1;
    static constexpr int32_t RECORD_ZONE = 2;
    int32_t mRecordingMode = RECORD_PATH;
    // Appends a point to the recorded patrol path; false once it holds its 24.
    bool RecordPathPoint(const COORD3& point);

    // ---- The arena's own steps ----
    // The mover's stop distance and turn limits of a walk, its move kind, and the recovery mode.
    void SetMoverParameters(int32_t moveKind);
    void MoveMascot(const COORD3& point, float heading, float speed, int32_t moveKind);
    bool IsNearCurrentPatrol(const cGameActor* actor) const;
    // Scores the records for the target and puts them best first, those without a node last.
    void SortJumps(tMascotJumpRecord* records, int32_t count);
    // The rays through the battle's query phantom, its box set round them: none hits.
    bool CastClear(const tShapeCastRay* rays, int32_t count) const;
    void PlaceMascot(cGameActor* actor, const COORD3& point, float heading);
    bool IsFirstFrame() const;
    // Every object the lists hold: a change after a read is logged.
    int32_t ArenaObjectCount() const;
    // The held objects as the battle's lists have them now; null for none or an index no longer there.
    const cBossNode* FloorNode() const;
    const cBossNode* BetterPositionNode(int32_t index) const;
    const cMarkedZone* GrottoZone(int32_t index) const;
    const cBossNode* JumpNode(const tMascotJumpRecord& record) const;
    int32_t CountBetterPositions() const;
    int32_t CountJumps(const tMascotJumpRecord* records, int32_t count) const;
    // A held index no longer names an object of its kind: the battle's data was read again since.
    bool IsArenaStale() const;
    void ClearArena();

private:
    void RunQuickDebug(cGameActor* actor);
    void UpdateStoreTiming();
    void UpdateChaseRequests();
    void UpdateAim(int32_t index, int32_t bone, float side, float turn, float offset);
    void UpdateFlame(int32_t propIndex, tMascotSideTarget& target, int32_t aimIndex);
    void SendPropAction(cDynamicProp* prop, int32_t action, int32_t line) const;
    void RequestAtTarget(tActorCommand* command, int32_t anim, bool firstFrame) const;
    bool IsAnimDone(int32_t anim) const;
};
