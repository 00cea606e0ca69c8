// The deviant (kind 9) and his partner: twelve candidate states rated every frame in a fixed order, an
// engage-or-retreat mode kept up before the choice, three melee sectors round him, an effort that fills
// with blows and running charges and empties in a rest, the pig-band hits that open his vulnerable
// window, charges, patrols along his routes, taunts and the scene he plays with his partner. Everything
// of one deviant lives in his state info's block; the logic object keeps his arena (as indices into the
// battle's lists, so an unloaded battle leaves none), his routes, the casts' answers and the lockout.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/util/bosspathrecord.h"

struct cDeviantBossData;
struct tBossTargetCandidate;
class cBattleInterface;
class cMarkedZone;
class cNPCStatusInfo;
class cZoneDebugDrawer;

class cNPCAIDeviantLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 9;
    static constexpr int32_t BATTLE_INDEX = 3;
    static constexpr int32_t PARTNER_SLOT = 1;
    static constexpr int32_t ACTIVITY_KIND = 19;
    // The boss states the deviant uses.
    static constexpr int32_t STATE_APPROACH = 34;
    static constexpr int32_t STATE_RETREAT = 9;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_VULNERABLE = 33;
    static constexpr int32_t STATE_WINDUP = 30;
    static constexpr int32_t STATE_PATROL = 37;
    static constexpr int32_t STATE_SCRIPTED = 32;
    // His animation states.
    static constexpr int32_t ANIM_DEAD = 85;
    static constexpr int32_t ANIM_FATAL_HIT = 86;
    static constexpr int32_t ANIM_HIT = 87;
    static constexpr int32_t ANIM_REST = 90;
    static constexpr int32_t ANIM_PIG_HIT = 92;
    static constexpr int32_t ANIM_SCENE = 93;
    static constexpr int32_t ANIM_SCENE_END = 94;
    static constexpr int32_t ANIM_LOCOMOTION = 95;
    static constexpr int32_t ANIM_RUNNING_BLOW = 96;
    static constexpr int32_t ANIM_RUN_TO_REST = 97;
    static constexpr int32_t ANIM_FRONT_BLOW = 98;
    static constexpr int32_t ANIM_SIDE_BLOW = 99;
    static constexpr int32_t ANIM_CLEAROUT = 100;
    static constexpr int32_t ANIM_TAUNT = 101;
    static constexpr int32_t ANIM_VULNERABLE = 103;
    // The partner's actions.
    static constexpr int32_t PARTNER_DEATH = 79;
    static constexpr int32_t PARTNER_HIT = 80;
    static constexpr int32_t PARTNER_IDLE = 81;
    static constexpr int32_t PARTNER_SCENE_START = 82;
    static constexpr int32_t PARTNER_SCENE_LOOP = 83;
    static constexpr int32_t PARTNER_SCENE_END = 84;
    // The arena's level objects.
    static constexpr int32_t NODE_TYPE = 5;
    static constexpr int32_t NUM_NODES = 3;
    static constexpr int32_t NUM_ZONES = 4;
    static constexpr int32_t NO_ZONE = 5;
    static constexpr int32_t NUM_ROUTES = 4;
    static constexpr int32_t MAX_ZONES_SEARCHED = 80;
    static constexpr int32_t MAX_PATHS_SEARCHED = 64;
    // Values no definition file changes.
    static constexpr float TARGET_HOLD_SECONDS = 10.0f;
    static constexpr float IDLE_ENGAGE_SECONDS = 1.0f;
    static constexpr float RECENT_HIT_DEALT_SECONDS = 5.0f;
    static constexpr float PATROL_POINT_REACH_SQUARED = 3.3445904f;  // (6 ft) squared
    static constexpr float CAST_SIDE_ANGLE = 0.5235988f;             // 30 degrees
    static constexpr float CAST_RAISE = 0.25f;
    static constexpr float CAST_BOX_GROWTH = 1.0f;
    static constexpr float GROUND_RAISE = 1.0f;
    static constexpr float GROUND_RADIUS = 0.1f;
    static constexpr float GROUND_DEPTH = 160.0f;
    static constexpr float QUICK_DEBUG_STEP = 1.0f / 30.0f;
    static constexpr float QUICK_DEBUG_EFFORT = 200.0f;
    static constexpr float QUICK_DEBUG_PAUSE = 4.0f;
    static constexpr int32_t QUICK_DEBUG_EFFORT_ACTION = 91;
    static constexpr int32_t QUICK_DEBUG_RETREAT_ACTION = 92;
    static constexpr uint32_t SLAP_ANIM_HASH = 0x9194948Du;
    static constexpr int32_t HIT_TYPE_PIG = 4;
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaideviantlogic";

    explicit cNPCAIDeviantLogic(cScene* scene) : cNPCAIBossLogic(scene) { cNPCAIDeviantLogic::Reset(); }

    // ---- The frame ----
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    void PreExecute() override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    bool IsTargetInReach(cGameActor* actor) override;
    void ScoreTarget(tBossTargetCandidate& candidate) override;

    // ---- The listener: each only while the deviant battle runs ----
    void Init() override { Reset(); }
    // The deviant hurt someone.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    // A player hurt the deviant.
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    // The zones (the one he stands in green), his two stopping circles and his block's picture, each
    // behind its key: the lines drawn.
    int32_t DebugDisplay(cZoneDebugDrawer& drawer);
    // The block's own picture round the deviant, each part behind its key: the effort against its most,
    // the three melee sectors (one colour while the target is in one), the approach circle: the lines.
    static int32_t DrawBlockDebug(const cDeviantBossData& block, const COORD3& boss, cZoneDebugDrawer& drawer);
    static constexpr float DEBUG_TEXT_RAISE = 2.0f;
    static constexpr float DEBUG_SECTOR_RAISE = 0.1f;
    static constexpr uint32_t DEBUG_TEXT_COLOUR = 0xFFFFFFFFu;
    static constexpr uint32_t DEBUG_INSIDE_COLOUR = 0xFF00FF00u;
    static constexpr uint32_t DEBUG_OUTSIDE_COLOUR = 0xFFFF0000u;
    static constexpr uint32_t DEBUG_APPROACH_COLOUR = 0xFF00FFFFu;

    // ---- The arbitration ----
    int32_t ArbitrateState(int32_t state);
    void KeepModeUp(int32_t state);
    void KeepPartnerUp(int32_t state);

    // ---- The states ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunRetreat(cGameActor* actor, tActorCommand* command);
    int32_t RunApproach(cGameActor* actor, tActorCommand* command);
    int32_t RunPatrol(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunWindup(cGameActor* actor, tActorCommand* command);
    int32_t RunVulnerable(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunScripted(cGameActor* actor, tActorCommand* command);

    // ---- Movement: the mover's order, its step, then 95 ----
    void HoldStill(cGameActor* actor, tActorCommand* command);
    // The "stop distance" is used as it stands, without the feet of HoldStill, as the fight was tuned.
    int32_t StopAndFace(cGameActor* actor, tActorCommand* command, bool faceTarget);
    void MoveToPointFacing(cGameActor* actor, tActorCommand* command, const COORD3& point, float stopFeet,
                           const cGameActor* faceActor);
    void ChargeToPoint(cGameActor* actor, tActorCommand* command, const COORD3& point, float heading, bool hold);

    // ---- Queries ----
    // The last of the four zones whose quad holds the actor; 5 for none, a null actor or no zones.
    int32_t GetZoneIndex(const cGameActor* actor) const;
    // The first melee sector (side A 0, front 1, side B 2) that holds the point; 4 for none.
    int32_t GetMeleeSector(const COORD3& point) const;
    bool IsPartnerGone() const;
    COORD3 GetRetreatPoint() const;
    int32_t GetTauntKind() const;
    bool IsInPigBand(const COORD3& point, bool narrow) const;
    static bool IsCurrentLocoAccelerating(const cGameActor* actor);
    static COORD3 GroundPointBelow(const cGameActor* actor);
    // Over the candidates with an actor (players only unless asked), the least time since the deviant
    // last hurt one; 1e20 for none.
    float TimeSinceLastHitDealt(bool anyActor) const;
    // The running battle's partner, null without one.
    cGameActor* GetPartner() const;
    // The actor is an NPC whose activity is 19.
    static bool IsActivityKind19(const cGameActor* actor);
    // The two asked-for squared ranges become the committed ones, with their roots (0 for a square not
    // above 0); the ask is then done.
    void CommitRangeRoots();

    // The bound deviant's block; null without a state info.
    cDeviantBossData* Block() const;
    const cMarkedZone* GetZone(int32_t index) const;

protected:
    bool IsFirstFrame() const;
    bool IsDone(const cGameActor* actor, int32_t animState) const;
    void AddEffort(float amount);
    void GatherArena();
    void BuildMeleeSectors(const cGameActor* actor);
    void RunCasts(const cGameActor* actor);
    // A scripted action of the partner, paired with the deviant first.
    void RequestPartnerScene(cGameActor* partner, int32_t action);
    void RunSceneMain(cGameActor* actor, tActorCommand* command, cGameActor* partner);
    int32_t RunSceneEnd(cGameActor* actor, tActorCommand* command, cGameActor* partner);

    bool mFirstUpdate = true;
    int32_t mTargetZone = NO_ZONE;
    int32_t mDeviantZone = NO_ZONE;
    // Retreat node A, retreat node B and the scene node, as indices in the battle's node list.
    int32_t mNodes[NUM_NODES] = {-1, -1, -1};
    // The zones by their "Type", as indices in the battle's zone list.
    int32_t mZones[NUM_ZONES] = {-1, -1, -1, -1};
    int32_t mCurrentRoute = 0;
    tPatrolPathRecord mRoutes[NUM_ROUTES];
    bool mBlockedToTarget = false;
    bool mRoomAhead = false;
    float mHitReactLockoutTime = 0.0f;
    // One countdown for every deviant logic: the quick debug's buttons rest four seconds after a press.
    static inline float sQuickDebugCountdown = 0.0f;
};
