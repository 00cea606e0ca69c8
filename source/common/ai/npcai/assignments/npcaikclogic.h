// KC (kind 17), who fights on a raised stage inside the KC battle's area: seventeen candidate states
// rated every frame in a fixed order, walks between stand nodes, taunts, melee and relent, a drawn gun
// for players above the stage, firework volleys called from the stage, a charge that grabs a player and
// slams him against a wall, the grapple and winch button minigames, the winch kicks that take time off
// the battle's clock, and a drop off the stage with a return at a return node. Everything of one KC
// lives in his state info's block; the logic object keeps the battle's nodes and zones as indices into
// the battle's lists, so that an unloaded battle leaves none.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIKCStateData;
struct tBossTargetCandidate;
class cBattleKC;
class cBossNode;
class cDynamicProp;
class cMarkedZone;
class cProp;

class cNPCAIKCLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 17;
    static constexpr int32_t BATTLE_INDEX = 16;
    // The boss states KC uses.
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_RETREAT = 9;
    static constexpr int32_t STATE_RETURN = 10;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_THROW_PLAYER = 26;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_WINDUP = 30;
    static constexpr int32_t STATE_MINIGAME = 31;
    static constexpr int32_t STATE_SCRIPTED = 32;
    static constexpr int32_t STATE_VULNERABLE = 33;
    // The battle's nodes and zones of his kind, by their "Type".
    static constexpr int32_t NODE_SPARE = 2;
    static constexpr int32_t NODE_RETURN = 3;
    static constexpr int32_t NODE_RETREAT = 6;
    static constexpr int32_t NODE_STAND = 1;
    static constexpr int32_t NODE_WINCH = 7;
    static constexpr int32_t ZONE_AREA = 0;
    static constexpr int32_t ZONE_NO_THROW = 1;
    static constexpr int32_t MAX_NODES = 20;
    static constexpr int32_t MAX_ZONES = 10;
    // His animation states, and those his victim plays.
    static constexpr int32_t ANIM_CASUAL_IDLE = 329;
    static constexpr int32_t ANIM_CHARGE = 330;
    static constexpr int32_t ANIM_CHARGE_GRAB = 331;
    static constexpr int32_t ANIM_CHARGE_STUN = 332;
    static constexpr int32_t ANIM_CHARGE_TELEGRAPH = 333;
    static constexpr int32_t ANIM_CLEAROUT = 334;
    static constexpr int32_t ANIM_DEAD = 335;
    static constexpr int32_t ANIM_GRAB_RUN = 336;
    static constexpr int32_t ANIM_GRAB_SMASH = 337;
    static constexpr int32_t ANIM_HEAVY_HIT = 338;
    static constexpr int32_t ANIM_HIT = 339;
    static constexpr int32_t ANIM_HOLSTER_GUN = 340;
    static constexpr int32_t ANIM_KICK_STUN = 342;
    static constexpr int32_t ANIM_KICK_WINCH = 343;
    static constexpr int32_t ANIM_KNOCKDOWN_STUN = 344;
    static constexpr int32_t ANIM_KNOCKDOWN_TAUNT = 345;
    static constexpr int32_t ANIM_LEAP_OFF = 346;
    static constexpr int32_t ANIM_LEAP_ON = 347;
    static constexpr int32_t ANIM_LOCOMOTION = 348;
    static constexpr int32_t ANIM_MELEE = 349;
    static constexpr int32_t ANIM_MINIGAME = 350;
    static constexpr int32_t ANIM_MINIGAME_LOSE = 351;
    static constexpr int32_t ANIM_MINIGAME_TIE = 352;
    static constexpr int32_t ANIM_MINIGAME_WIN = 353;
    static constexpr int32_t ANIM_RELENT = 354;
    static constexpr int32_t ANIM_SHOOT = 355;
    static constexpr int32_t ANIM_START_FIREWORKS = 359;
    static constexpr int32_t ANIM_STUN = 360;
    static constexpr int32_t ANIM_TAUNT = 361;
    static constexpr int32_t ANIM_UNHOLSTER_GUN = 367;
    static constexpr int32_t ANIM_WINCH_FAIL_PRESS = 368;
    static constexpr int32_t ANIM_WINCH_LOOP = 369;
    static constexpr int32_t ANIM_WINCH_LOSE = 370;
    static constexpr int32_t ANIM_WINCH_START = 371;
    static constexpr int32_t ANIM_WINCH_START_FROM_BACK = 372;
    static constexpr int32_t ANIM_WINCH_WIN = 373;
    static constexpr int32_t ANIM_WINCH_TAUNT = 374;
    static constexpr int32_t ANIM_PLAYER_CHARGE_GRAB = 479;
    static constexpr int32_t ANIM_PLAYER_GRAB_RUN = 483;
    static constexpr int32_t ANIM_PLAYER_GRAB_SMASH = 484;
    static constexpr int32_t ANIM_PLAYER_MINIGAME = 503;
    static constexpr int32_t ANIM_PLAYER_MINIGAME_LOSE = 504;
    static constexpr int32_t ANIM_PLAYER_MINIGAME_TIE = 505;
    static constexpr int32_t ANIM_PLAYER_MINIGAME_WIN = 506;
    static constexpr int32_t ANIM_PLAYER_WINCH_LOOP = 530;
    static constexpr int32_t ANIM_PLAYER_WINCH_LOSE = 531;
    static constexpr int32_t ANIM_PLAYER_WINCH_START = 532;
    static constexpr int32_t ANIM_PLAYER_WINCH_START_FROM_BACK = 533;
    static constexpr int32_t ANIM_PLAYER_WINCH_WIN = 534;
    // The attackers' states his hit events look at.
    static constexpr int32_t ANIM_PLAYER_FREEFALL_ATTACK = 160;
    static constexpr int32_t ANIM_PLAYER_KICK = 375;
    static constexpr int32_t ANIM_PLAYER_ATTACK_CHARGE_IDLE = 23;
    static constexpr int32_t ANIM_PLAYER_ATTACK_SEQUENCE = 27;
    // The animation events.
    static constexpr uint32_t EVENT_HIT_IMMUNITY = 0x32b76951u;
    static constexpr uint32_t EVENT_GUN_AWAY = 0xbbce023du;
    static constexpr uint32_t EVENT_GUN_IN_HAND = 0x9d97e1feu;
    static constexpr uint32_t EVENT_RELEASE_PARTNER = 0x8be160fdu;
    static constexpr uint32_t EVENT_LAUNCH_FIREWORKS = 0xc0dea20au;
    static constexpr uint32_t EVENT_CLOCK_PENALTY = 0xbe3098c0u;
    static constexpr uint32_t EVENT_OPENING = 0x57e89c38u;
    static constexpr uint32_t EVENT_NO_HIT_REACTION = 0x94560f48u;
    // Attach values: hide and show a prop.
    static constexpr int32_t ATTACH_HIDE = 9;
    static constexpr int32_t ATTACH_SHOW = 10;
    // The minigame results the battle writes (from the player's side).
    static constexpr int32_t RESULT_PLAYER_WON = 3;
    static constexpr int32_t RESULT_DRAW = 4;
    static constexpr int32_t RESULT_BOSS_WON = 5;
    // Fixed values of his states.
    static constexpr float PI = 3.14159265f;
    static constexpr float FACING_TOLERANCE = 0.08726647f;
    static constexpr float CLEAR_PATH_HALF_WIDTH = 0.9f;
    static constexpr float RETURN_BEHIND_ANGLE = 1.3659099f;
    static constexpr float FAR_SEARCH = 99999.0f;
    static constexpr COORD3 HIDDEN_POINT{0.0f, -100.0f, 0.0f};
    static constexpr float INSIDE_TARGET_AWAY_LIMIT = 1.0f;
    static constexpr int32_t REACTION_THROWN_BACK = 7;
    static constexpr float MINIGAME_TARGET_SCORE = 10000.0f;
    static constexpr int32_t HIT_TYPE_CHARGE = 7;
    // The action variant whose blow lands as a blow with the object KC holds.
    static constexpr int32_t HELD_OBJECT_VARIANT = 3;
    // The mover as every move of his sets it.
    static constexpr float MOVE_SPEED = 1.0f;
    static constexpr float TURN_SPEED = 0.5235988f;
    static constexpr float ARRIVAL_DISTANCE = 1.4f;
    static constexpr float STOP_TURN_ANGLE = 2.3561945f;
    static constexpr float PIVOT_ANGLE = 0.34906587f;
    static constexpr float CORNER_FACTOR = 0.2f;
    static constexpr float LOOK_AHEAD = 2.0f;
    // The charge, the wall probe and the grab.
    static constexpr float PROBE_RAISE = 0.3f;
    static constexpr float PROBE_LENGTH = 0.75f;
    static constexpr float PROBE_MIN_LENGTH = 1.0e-20f;
    static constexpr int32_t PROBE_STATIC_KIND = 1;
    static constexpr float GRAB_MAX_RISE = 1.0f;
    static constexpr COORD3 SLAM_OFFSET{0.0f, 0.0f, -2.3f};
    static constexpr COORD3 GRAPPLE_OFFSET{0.0f, 0.0f, -1.1f};
    static constexpr float WINCH_FACING_APART = 1.9039956f;
    static constexpr int32_t NUM_SLAM_HEADINGS = 11;
    static constexpr float SLAM_HEADINGS[NUM_SLAM_HEADINGS] = {-2.8f, 2.8f, 1.2f, -0.3f, 0.0f, 0.4f,
                                                               -1.2f, 1.6f, -1.6f, 3.1f, 2.4f};
    static constexpr float SLAM_NORMAL_WEIGHT = 1.5f;
    static constexpr int32_t CAMERA_FRAMES = 4;
    static constexpr int32_t AV_WINCH_TABLE = 67;
    static constexpr int32_t AV_WINCH_ENTRY = 3;
    // The KC event's minigame states.
    static constexpr int32_t KC_PAIR_START = 1;
    static constexpr int32_t KC_PAIR_BREAK = 4;
    static constexpr int32_t KC_WINCH_END = 5;

    // The paired actions boss and victim play together.
    enum ePair : int32_t {
        PAIR_HOLD,
        PAIR_SLAM,
        PAIR_GRAPPLE,
        PAIR_GRAPPLE_LOST,
        PAIR_GRAPPLE_WON,
        PAIR_GRAPPLE_DRAW,
        PAIR_WINCH_THROW,
        PAIR_WINCH_GRAPPLE,
        PAIR_WINCH_WON,
        PAIR_WINCH_LOST_OR_DRAWN,
        NUM_PAIRS
    };
    // Which heading a pair plays on, and what follows it.
    enum ePairHeading : int32_t { HEADING_CHARGE, HEADING_THROW, HEADING_WINCH };
    enum ePairAfter : uint32_t {
        AFTER_COLLISION_GROUP = 1u,
        AFTER_ANIM_PARTNER = 2u,
        AFTER_CLEAR_ANIM_PARTNER = 4u,
        AFTER_WON_AUDIO = 8u,
    };
    struct tPairedAction {
        int32_t mBossState;
        int32_t mVictimState;
        int32_t mHeading;      // ePairHeading
        bool mVictimPlaced;    // placed at the boss plus the offset turned by the heading, else stays
        COORD3 mVictimOffset;
        int32_t mFlags;
        uint32_t mAfter;       // ePairAfter bits
    };
    static const tPairedAction PAIRED_ACTIONS[NUM_PAIRS];

    explicit cNPCAIKCLogic(cScene* scene) : cNPCAIBossLogic(scene) { cNPCAIKCLogic::Reset(); }

    // ---- The frame ----
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override { PostExecuteClearHit(actor, state); }
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    void PreExecute() override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    void ScoreTarget(tBossTargetCandidate& candidate) override;
    void MoveTo(const COORD3& point, float heading) override;

    // ---- The listener ----
    void Init() override { Reset(); }
    // KC hit a player; a player hit KC.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    // The KC events: the grapple pair's start clears KC's result and its end keeps it (3 to 5); a
    // volley holds his winch kicks at once. The crank game's events are the battle's alone.
    void OnKCPairStarted(cGameActor* player, cGameActor* boss) override;
    void OnKCPairEnded(cGameActor* player, cGameActor* boss, int32_t phase) override;
    void OnFireworks(tAIWord type, tAIWord point) override;
    // With "debug_render" on, each no-throw zone and the area zone, in one colour while KC stands inside
    // it and another while not: the lines drawn.
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;
    static constexpr uint32_t DEBUG_INSIDE_COLOUR = 0xFF00FF00u;
    static constexpr uint32_t DEBUG_OUTSIDE_COLOUR = 0xFFFF0000u;
    static constexpr uint32_t DEBUG_PROBE_COLOUR = 0xFFFFFF00u;

    // ---- The arbitration ----
    // The winner of the seventeen rows for the current state (the earlier row on equal priorities).
    int32_t ArbitrateState(int32_t state);

    // ---- The states ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunRetreat(cGameActor* actor, tActorCommand* command);
    int32_t RunReturn(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunScripted(cGameActor* actor, tActorCommand* command);
    int32_t RunVulnerable(cGameActor* actor, tActorCommand* command);
    int32_t RunInteraction(cGameActor* actor, tActorCommand* command);
    // The charge, the grab and slam, the grapple minigames and the winch kicks.
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowPlayer(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowPlayerCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowPlayerWinch(cGameActor* actor, tActorCommand* command);
    int32_t RunMinigame(cGameActor* actor, tActorCommand* command);
    int32_t RunMinigameCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunMinigameWinch(cGameActor* actor, tActorCommand* command);
    int32_t RunWindup(cGameActor* actor, tActorCommand* command);

    // ---- The charge's and the grab's operations ----
    // The ray from the target raised by 0.3 along the boss-to-target direction, 0.75 long: a static
    // body's face turned against it gives its hit point and normal. The ray goes to the debug lines.
    bool ProbeWall(const cGameActor* boss, COORD3* point, COORD3* normal);
    // The target outside the area, more than 1.0 above the boss, or in a no-throw zone.
    bool IsGrabBlocked(const cGameActor* boss) const;
    // The cheapest of the eleven headings, the earlier on equal cost: |d(h, to wall)| + |d(h, charge)|
    // + 1.5 |d(h, normal heading + pi)|; without a wall the normal's term drops.
    static float ChooseSlamHeading(float toWall, float charge, float normalHeading, bool withNormal);
    // The slam heading for the bound boss and the block's wall.
    float SlamHeading(const cGameActor* boss) const;
    // Boss and victim play the pair together; both pending hits are cleared.
    void StartPairedAction(int32_t pair, cGameActor* boss, cGameActor* victim);
    // "KCEvent": the pair kind (boss, player, state, flag) and the timed kind (actor, state, time left).
    void SendKCPair(cGameActor* boss, cGameActor* player, int32_t state, bool flag);
    void SendKCTimed(cGameActor* actor, int32_t state, float timeLeft);
    // The running KC battle's clock moves by the seconds.
    void AdjustClock(float seconds);

    // ---- The operations the states share ----
    // The mover's step, then the locomotion: the step's progress.
    bool Moving(cGameActor* actor, tActorCommand* command, bool hold = false);
    // The request's heading is the flat heading to the target, with the turn flag.
    cBossGoal::tParams& RequestFacingTarget(tActorCommand* command, int32_t state, float tolerance);
    // The request with the heading and tolerance, the turn flag set.
    cBossGoal::tParams& RequestWithHeading(tActorCommand* command, int32_t state, float heading, float tolerance);
    // The command takes over the boss's pending animation request; false without one.
    bool TakeOverRequest(cGameActor* actor, tActorCommand* command);
    // Settled in s: the main controller in s with no other state pending; done: s played to its end.
    static bool IsSettledIn(const cGameActor* actor, int32_t state);
    static bool IsDone(const cGameActor* actor, int32_t state);
    static int32_t CurrentAnimState(const cGameActor* actor);
    // Any of the boss's controllers has the event active.
    static bool HasEvent(const cGameActor* actor, uint32_t hash);
    // The actor is held in a boss minigame: the boss's own or the battle's crank game.
    static bool IsInBossMinigame(const cGameActor* actor);
    // Neither dead nor without health.
    static bool IsAlive(const cGameActor* actor);
    // The boss's grab is undone: the minigame ended, the partner, the groups and the scripts cleared.
    void UndoGrab();
    // The gun exists and is not hidden.
    bool IsGunDrawn() const;
    cDynamicProp* GetGun() const;
    // "PlayerAttachToObjectData" (actor, object, value, flag 1).
    void SendAttach(cGameActor* actor, cProp* object, int32_t value, int32_t line);
    // Every one of the 14 candidates' engaged clocks set false.
    void ClearCandidateEngagements();

    // ---- Upkeep ----
    void GatherArena();
    // Of the two firework locations the one nearer the target (left on a tie); the nearest stand node
    // to it that is inside the area, or outside with KC outside too and the node farther than
    // "covernode_min_dist_from_player" from the target. None: the first stand node; none at all: none.
    int32_t ChooseStandNode() const;
    // The firework side (1 right, 2 left) nearest to any player KC may engage: left first for each
    // player, strictly nearer to win, so ties keep the earlier player and the left side.
    static int32_t ChooseFireworkSide(const COORD3& left, const COORD3& right, const COORD3* players, int32_t count);
    // The return node for the target: see the state's rules; none without return nodes.
    const cBossNode* ChooseReturnNode() const;
    // The retreat node, as its index in the scene's loaded boss node list (-1 for none): the nearest to
    // the boss in the band that is farther than "retreatnode_min_dist_from_player" from the target.
    int32_t ChooseRetreatNode() const;
    // The target is high up: at or above "player_max_height", not carrying, and KC neither returning
    // nor retreating.
    bool IsTargetHighUp() const;

    // The running KC battle, null while another runs.
    cBattleKC* Battle() const;
    // The bound KC's block; null without a state info.
    cNPCAIKCStateData* Block() const;
    const cBossNode* Node(int32_t type, int32_t index) const;
    int32_t NodeCount(int32_t type) const;
    const cMarkedZone* AreaZone() const;
    const cMarkedZone* NoThrowZone(int32_t index) const;
    int32_t GetAreaZoneCount() const { return mAreaZoneCount; }
    int32_t GetNoThrowZoneCount() const { return mNoThrowZoneCount; }

protected:
    bool IsFirstFrame() const;
    float FlatDistanceToTarget() const;
    float HeightDifference() const;
    bool IsInArea(const COORD3& point) const;
    // The node array of a type, and its count.
    int32_t* NodeArray(int32_t type);
    const int32_t* NodeArray(int32_t type) const;

    // Node indices in the scene's loaded boss node list, zone indices in its marked zone list.
    int32_t mSpareNodes[MAX_NODES] = {};
    int32_t mReturnNodes[MAX_NODES] = {};
    int32_t mRetreatNodes[MAX_NODES] = {};
    int32_t mStandNodes[MAX_NODES] = {};
    int32_t mWinchNodes[MAX_NODES] = {};
    int32_t mSpareNodeCount = 0;
    int32_t mReturnNodeCount = 0;
    int32_t mRetreatNodeCount = 0;
    int32_t mStandNodeCount = 0;
    int32_t mWinchNodeCount = 0;
    int32_t mAreaZone = -1;
    int32_t mNoThrowZones[MAX_ZONES] = {};
    int32_t mAreaZoneCount = 0;
    int32_t mNoThrowZoneCount = 0;
    // The stage found is logged once a binding.
    bool mArenaLogged = false;
};
