// Grell's boss logic (kind 1): a gunman who fights without arbitration. Each state's runner asks the
// interrupt tests in a fixed order and returns the next state itself. He works through his battle's
// zone bands and points, shoots players and the zombies that crowd him with his machine gun, throws
// grenades, reloads at reload points, takes cover, shoots madly and grapples a downed target. Grell
// has no tuning block: his numbers are the constants below. Everything of one Grell lives in his state
// info's block; the zombie he turns on is held by handle, so that a reused zombie record is never his.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIGrellStateData;
struct tBossTimer;
class cBattleInterface;
class cZombieInfo;

class cNPCAIGrellLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 1;
    static constexpr int32_t BATTLE_INDEX = 2;
    // The boss states Grell uses.
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_DODGE = 4;
    static constexpr int32_t STATE_RUN_TO_POINT = 7;
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_RELOAD = 12;
    static constexpr int32_t STATE_COVER = 14;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_THROW_PROP = 25;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_SHOOT_MADLY = 29;
    static constexpr int32_t STATE_SCRIPTED = 32;
    // His animation states.
    static constexpr int32_t ANIM_DEAD = 31;
    static constexpr int32_t ANIM_DEATH = 33;
    static constexpr int32_t ANIM_GRAB = 34;
    static constexpr int32_t ANIM_STOMP_ZOMBIE = 35;
    static constexpr int32_t ANIM_AIM = 37;
    static constexpr int32_t ANIM_RELOAD = 40;
    static constexpr int32_t ANIM_TAUNT = 41;
    static constexpr int32_t ANIM_SHOOT_MADLY = 44;
    static constexpr int32_t ANIM_SHOOT_MADLY_KNEELING = 45;
    static constexpr int32_t ANIM_MELEE = 46;
    static constexpr int32_t ANIM_HOLD = 47;
    static constexpr int32_t ANIM_FIRE = 49;
    static constexpr int32_t ANIM_STOMP = 51;
    static constexpr int32_t ANIM_THROW = 53;
    static constexpr int32_t ANIM_TURNING = 467;
    static constexpr int32_t ANIM_LOCOMOTION = 636;
    // The target's.
    static constexpr int32_t TARGET_RELEASED = 173;
    static constexpr int32_t TARGET_KNOCKED_DOWN = 249;
    static constexpr int32_t TARGET_THROWN = 485;
    static constexpr int32_t TARGET_GRABBED = 481;
    static constexpr int32_t TARGET_POSED = 513;
    // The node lists of his battle: kind key 1 and types 1 (cover), 2 (reload) and 6 (patrol).
    enum eList : int32_t { LIST_COVER, LIST_RELOAD, LIST_PATROL, NUM_LISTS };
    static constexpr int32_t NODE_TYPES[NUM_LISTS] = {1, 2, 6};
    // The stopwatches by number.
    enum eStopwatch : int32_t {
        SW_LINE_OF_FIRE = 1,
        SW_SHOT_LINE = 2,
        SW_FIRE_RESET = 3,
        SW_SHOOT_HOLD = 4,
        SW_CLUSTER = 5,
        SW_SHOOT_PAUSE = 6,
        SW_BURST = 7,
        SW_BURST_PAUSE = 8,
        SW_FACE = 9,
        SW_CHASE = 10,
        SW_CHASE_PAUSE = 11,
        SW_CLOSE = 12,
        SW_ZOMBIE = 13,
        SW_AIM_BLOCKED = 16,
        SW_ZOMBIE_SHOT = 17,
        SW_COVER_RETRY = 18,
        SW_COVER_BONUS = 19,
        SW_HIT_RECOVERY = 20,
        SW_POINT_ACTION = 21,
        SW_AIM_REFRESH = 23,
        SW_CHARGE = 24,
        SW_BATTLE_CRY = 25,
        SW_ZOMBIE_CHOICE = 26,
        SW_RELOAD_WAIT = 27,
    };
    // The animation events he follows.
    static constexpr uint32_t EVENT_ROLL_DONE = 0x944C4C44u;
    static constexpr uint32_t EVENT_THROW_OPEN = 0xB639BC40u;
    static constexpr uint32_t EVENT_HIT_SHIELD = 0x5501391Eu;
    // The fixed values of the logic.
    static constexpr float ZONE_TOP = 19.0f;
    static constexpr float ZONE_MIDDLE = -19.0f;
    static constexpr float ZONE_LOW = -41.0f;
    static constexpr float ENGAGE_RANGE = 4.75f;
    static constexpr float CLOSE_RANGE = 3.75f;
    static constexpr float TOP_CHASE_RANGE = 18.0f;
    static constexpr float KNOCKED_DOWN_CHASE_RANGE = 2.0f;
    static constexpr float SAME_HEIGHT = 0.7f;
    static constexpr float MELEE_RANGE_SQ = 2.7224998f;
    static constexpr float FRONT_ANGLE = 1.7951958f;
    static constexpr float ZOMBIE_NEAR = 4.0f;
    static constexpr float ZOMBIE_UNSEEN_NEAR = 7.0f;
    static constexpr float ZOMBIE_CHOICE_SECONDS = 2.0f;
    static constexpr float SECURE_SECONDS = 8.0f;
    static constexpr float FACING_SECONDS = 0.5f;
    static constexpr float POST_DODGE_SECONDS = 7.0f;
    static constexpr float SNAPSHOT_SECONDS = 0.7f;
    static constexpr float GRENADE_COOLDOWN_SECONDS = 5.0f;
    static constexpr int32_t GRENADES = 6;
    static constexpr float THROW_MIN = 8.0f;
    static constexpr float THROW_MAX = 35.0f;
    static constexpr float THROW_ANGLE = 1.22173f;
    static constexpr float NO_THROW_RADIUS = 5.0f;
    static constexpr float SHOOT_MAX = 25.0f;
    static constexpr float BETTER_POSITION_MAX = 30.0f;
    static constexpr float COVER_Z_LOW = -61.7f;
    static constexpr float COVER_Z_HIGH = -55.9f;
    static constexpr int32_t MAGAZINE = 8;
    static constexpr int32_t RELOAD_ACTIONS = 8;
    static constexpr int32_t MAX_DRAWS = 50;
    static constexpr float RELOAD_AWAY_FROM_AIM = 6.0f;
    static constexpr float TAUNT_CHANCE = 0.55f;
    static constexpr float MAD_SHOOTING_DRAW = 0.2f;
    static constexpr float FIRST_INTERACTION_DRAW = 0.5f;
    static constexpr float SECOND_INTERACTION_DRAW = 0.9f;
    static constexpr float ACCURACY_ZOMBIE = 0.4f;
    static constexpr float ACCURACY = 0.15f;
    static constexpr float MISS_OFFSET = 0.5f;
    static constexpr float CLUSTER_RADIUS_SQ = 2.5f;
    static constexpr float FIRE_CONE = 0.7854f;
    static constexpr float FACE_TOLERANCE = 0.0873f;
    static constexpr float SIGHT_RAISE = 0.9144f;
    static constexpr float SIGHT_WIDTH = 0.45f;
    static constexpr uint32_t RELEASED_FILTER = 0x0131F9DBu;
    static constexpr float MELEE_REACH_SQ = 2.7225f;
    static constexpr float CHARGE_SECONDS = 7.0f;
    static constexpr float HOLD_START_SECONDS = 0.1f;
    static constexpr float GRAB_FACING = 0.5236f;
    static constexpr int32_t SCRIPTED_FLAGS = 10;
    static constexpr int32_t POSE_FLAGS = 8;
    static constexpr uint32_t EVENT_POSE = 0xBBF5984Au;
    static constexpr uint32_t EVENT_HOLD_DONE = 0x02396B57u;
    static constexpr uint32_t EVENT_MADNESS_DONE = 0x4BA97215u;
    // The arena's fixed points, in world coordinates (no battle transform).
    static constexpr COORD3 FALLBACK_POINT{-6000.0f, 0.0f, 9999.0f};
    static constexpr COORD3 RUN_TO_DEFAULT{239.9f, -7.5f, -250.8f};
    static constexpr float NO_THROW_X = 248.0f;
    static constexpr float NO_THROW_Z = -262.3f;
    // The path his own events name.
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaigrelllogic";
    static constexpr const char* MACHINE_GUN_NAME = "GrellMachineGun";
    static constexpr const char* GRENADE_NAME = "GrellGrenade";
    static constexpr const char* HAND_GUN_NAME = "GrellHandGun";

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The frame ----
    void Update(cGameActor* actor, float dt) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    // The framework's default-state slot is his SetNextState.
    void SetDefaultState(int32_t state) override { SetNextState(state); }
    void SetNextState(int32_t state);
    // A hit he dealt a player: in his battle, a bare-handed melee blow sounds on the body it struck.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;

    // ---- Zones, points and zombie mode ----
    // The band of the point's z in the running Grell battle's frame: above 19 is 3, above -19 is 2,
    // above -41 is 1, else 0. Band 0 while the battle does not run.
    int32_t GetZoneBand(const COORD3& point) const;
    bool IsTargetInTopBand() const;
    bool IsZombieMode() const;
    bool IsZombieModeSteady() const;
    // The point he moves at and the point he aims at: the chosen zombie's (the fallback point without
    // one) in zombie mode, else the target's.
    COORD3 GetTargetPoint() const;
    COORD3 GetAimPoint() const;
    bool IsTargetInFront(const cGameActor* boss) const;
    // The zombie he is on, resolved now; null once its record has gone or been reused.
    cZombieInfo* GetChosenZombie() const;

    // ---- The frame's bookkeeping ----
    void FindWeapons(cGameActor* boss);
    void PrepareGrenades(cGameActor* boss);
    void CollectPoints();
    void UpdateZombieMode(cGameActor* boss);
    void UpdateEnemySeen(cGameActor* boss, float dt);
    void UpdateTargetSnapshot(float dt);
    void AdvanceTimers(cGameActor* boss, float dt);

    // ---- The transition tests: each writes the state it proposes and answers whether it holds ----
    bool TryScripted(cGameActor* boss, int32_t* out);
    bool TryMelee(cGameActor* boss, int32_t* out);
    bool TryChase(cGameActor* boss, int32_t* out);
    bool TryCharge(cGameActor* boss, int32_t* out);
    bool TryThrowGrenade(cGameActor* boss, int32_t* out);
    bool TryStomp(cGameActor* boss);
    bool TryReactToHit(cGameActor* boss, int32_t* out);
    bool TryShoot(cGameActor* boss, int32_t* out);
    bool TryRunToPoint(cGameActor* boss, int32_t* out);
    bool TryGetBetterPosition(cGameActor* boss, int32_t* out);
    bool TryCoverShoot(cGameActor* boss, int32_t* out);
    float GetChaseRange() const;
    bool IsOutOfAmmo() const;
    bool IsTargetDownOrPosed(const cGameActor* actor) const;
    bool IsStateTimedOut() const;

    // ---- The runners' shared checks ----
    // The interrupt order; true when the runner must stop and return the state written.
    bool CheckInterrupts(cGameActor* boss, int32_t* inOutState);
    bool CheckPointEvents(cGameActor* boss, int32_t* out);
    bool NeedsReload(cGameActor* boss, int32_t* out);

    // ---- Nodes ----
    // Node indices in the scene's loaded boss node list (-1: none).
    int32_t ChooseCoverNode(cGameActor* boss);
    int32_t ChooseFarNode(cGameActor* boss);
    COORD3 GetNodePosition(int32_t node) const;
    // The nearest reload point farther than 6 from the refreshed aim point (stored); false for none.
    bool FindReloadPoint(cGameActor* boss);
    bool IsCoverPointUsable(const cGameActor* boss, const COORD3& point) const;
    bool HasArrivedFar(const cGameActor* boss) const;

    // ---- Weapons ----
    // The magazine refilled but for the shots fired, never below empty.
    void ConsumeShots();
    void EndShootMadly(cGameActor* boss);
    void MarkRunDone();
    void SpawnGrenade(cGameActor* boss);
    void FireMachineGun(cGameActor* boss, tActorCommand* command, bool aimOnly);
    // Mad shooting: standing, along the battle's fixed direction; kneeling, straight up.
    void StartShootMadly(cGameActor* boss, tActorCommand* command, bool kneeling);

    // ---- The grapple ----
    // A target posed for the grab that he has not grabbed yet.
    bool CheckGrab(const cGameActor* boss) const;
    // The grab of the posed target: its grabbed action, his grab animation, one more action.
    void GrabDownedTarget(cGameActor* boss, bool headingFound, tActorCommand* command);
    // The first of his three throw headings whose line from the point is clear.
    bool FindClearFireHeading(const cGameActor* boss, const COORD3& from, float* out) const;
    // The hold: the paired animations, the partner kept, his battle told, the machine gun hidden.
    void StartScriptedThrow(cGameActor* boss, tActorCommand* command);
    // The target let go: its control and collision back, its pending hit gone.
    void ReleaseTarget(cGameActor* boss);
    void ResetStunnedTarget(cGameActor* actor);
    // Two other live zombies within 1.5811 of the zombie, on the ground.
    bool IsZombieCluster(const cZombieInfo* zombie) const;
    // Whether Charge has posed this Grell's downed target (his own block keeps it).
    bool IsTargetPosed() const;

    // ---- The states ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunDodge(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunRunToPoint(cGameActor* actor, tActorCommand* command);
    int32_t RunGetBetterPosition(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunReload(cGameActor* actor, tActorCommand* command);
    int32_t RunCover(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowProp(cGameActor* actor, tActorCommand* command);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunShootMadly(cGameActor* actor, tActorCommand* command);
    int32_t RunScripted(cGameActor* actor, tActorCommand* command);
    int32_t RunInteraction(cGameActor* actor, tActorCommand* command);

    // The bound Grell's block; null without a state info.
    cNPCAIGrellStateData* Block() const;
    // The running battle when it is the Grell battle, else null.
    cBattleInterface* GrellBattle() const;

protected:
    // A draw in [0, range) of the bosses' random stream; the tests script it.
    virtual float Draw(float range);

private:
    bool IsFirstFrame() const;
    float TimeInState() const;
    // The boss within the current state's max_dist of the point, horizontally.
    bool IsAtPoint(const cGameActor* boss, const COORD3& point) const;
    void FaceAimPoint(cGameActor* boss, tActorCommand* command, int32_t anim);
    void PathMove(cGameActor* boss, tActorCommand* command, const COORD3& goal);
    // A path to the point; false when the finder refuses it.
    bool RequestPathTo(cGameActor* boss, const COORD3& point);
    bool IsAnim(const cGameActor* actor, int32_t state) const;
    bool IsAnimDone(const cGameActor* actor, int32_t state) const;
    int32_t CountList(int32_t list) const;
};
