// The hangman (kind 5), who fights in the hangman battle with a night stick, thrown props and a noose
// on a rope. He runs a fixed graph whose transitions are tested in one order; from middle distance he
// swings his noose, throws it led at the target, catches, yanks, walks up, lifts and holds the target
// in a button minigame. His memory of each boss lives in his block of the boss state info; the rope is
// the running hangman battle's, driven only through "HangmanNooseAction".
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

class cBattleHangman;
class cDynamicProp;
class cHangmanNooseRig;
class cZombieInfo;
struct cNPCAIHangmanStateData;
struct tBossTimer;

class cNPCAIHangmanLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 5;
    static constexpr int32_t BATTLE_INDEX = 5;
    static constexpr float NO_SECONDS = 1.0e20f;
    // The states of his graph.
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_COVER = 14;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_THROW_PROP = 25;
    static constexpr int32_t STATE_THROW_PLAYER = 26;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_WINDUP = 30;
    static constexpr int32_t STATE_MINIGAME = 31;
    static constexpr int32_t STATE_SCRIPTED = 32;
    // Fixed values of his graph.
    static constexpr float BATTLE_GRACE_SECONDS = 5.0f;
    static constexpr float SENTRY_GUN_DAMAGE_LIMIT = 50.0f;
    static constexpr float COVER_AFTER_SECONDS = 4.0f;
    static constexpr float THROWING_NODE_ARRIVAL = 2.0f;
    static constexpr float ZOMBIE_CLEAROUT_REACH = 1.2f;  // of "melee_close_range"
    static constexpr float ZOMBIE_CLEAROUT_ANGLE = 1.0471976f;
    static constexpr float MELEE_FACING_ANGLE = 1.6534699f;
    static constexpr float HIT_WINDOW_PER_METRE = 0.15f;
    static constexpr float STEP_ARRIVAL = 1.2192148f;
    static constexpr float STEP_PIVOT = 0.7853982f;
    static constexpr float STEP_TURN = 0.3926991f;
    static constexpr float MOVER_ARRIVAL = 1.5f;
    static constexpr float MOVER_TURN = 0.0872665f;
    // Fixed values of the noose attack.
    static constexpr float RANGED_WINDUP_SECONDS = 0.5f;
    static constexpr float AIM_DELAY = 0.75f;
    static constexpr float CAUGHT_DELAY = 0.1f;
    static constexpr float LANDING_PAUSE = 0.4f;
    static constexpr float OUT_OF_SIGHT_LIMIT = 0.05f;
    static constexpr float APPROACH_HEIGHT = 0.75f;
    static constexpr float APPROACH_RADIUS = 0.5f;
    static constexpr float APPROACH_BEHIND = 2.0f;
    static constexpr float APPROACH_ANGLE = 0.7853982f;
    static constexpr float APPROACH_DOT = 0.7853982f;
    static constexpr float LANDING_SPEED = 0.01f;
    static constexpr float LANDING_HEIGHT = 0.2f;
    static constexpr float MINIGAME_HIT_AFTER = 0.5f;
    static constexpr float MINIGAME_NPC_SECONDS = 2.9f;
    static constexpr float ROPE_SAMPLE_CAUGHT = 0.05f;
    static constexpr float ROPE_SAMPLE_YANKED = 0.75f;
    // Animation states and events.
    static constexpr int32_t ANIM_CLEAROUT = 229;
    static constexpr int32_t ANIM_CLEAROUT_ZOMBIE = 230;
    static constexpr int32_t ANIM_RELENT_START = 231;
    static constexpr int32_t ANIM_NOOSE_PICKUP = 232;
    static constexpr int32_t ANIM_DEAD = 233;
    static constexpr int32_t ANIM_DEATH = 235;
    static constexpr int32_t ANIM_HIT = 236;
    static constexpr int32_t ANIM_LOCOMOTION = 237;
    static constexpr int32_t ANIM_SWING = 238;
    static constexpr int32_t ANIM_LIFT = 239;
    static constexpr int32_t ANIM_TURN = 241;
    static constexpr int32_t ANIM_YANK = 242;
    static constexpr int32_t ANIM_RELENT = 243;
    static constexpr int32_t ANIM_TAUNT_LOST = 245;
    static constexpr int32_t ANIM_TAUNT_WON = 246;
    static constexpr int32_t ANIM_THROW = 247;
    static constexpr int32_t ANIM_HANGING_BOSS = 226;
    static constexpr int32_t ANIM_ESCAPE_BOSS = 227;
    static constexpr int32_t ANIM_TARGET_RELEASED = 173;
    static constexpr int32_t ANIM_TARGET_LIFTED = 240;
    static constexpr int32_t ANIM_TARGET_ESCAPED = 472;
    static constexpr int32_t ANIM_TARGET_HANGED = 514;
    static constexpr int32_t ANIM_TARGET_HANGED_OUT = 475;
    static constexpr int32_t ANIM_TARGET_FALLING = 517;
    static constexpr int32_t ANIM_TARGET_LANDING = 518;
    static constexpr int32_t ANIM_TARGET_LYING = 487;
    static constexpr uint32_t EVENT_REAIM = 0x70333375u;
    static constexpr uint32_t EVENT_SWING_IGNORES_HITS_A = 0x94560f48u;
    static constexpr uint32_t EVENT_SWING_IGNORES_HITS_B = 0x1f17f87au;
    static constexpr uint32_t EVENT_CLEAROUT_DONE = 0x9fbb1765u;
    static constexpr uint32_t EVENT_NOOSE_TAKEN = 0x75d42df7u;
    static constexpr uint32_t EVENT_ROPE_LINKED = 0xb06e94acu;
    static constexpr uint32_t EVENT_ROPE_IN_USE = 0x50717cbbu;
    static constexpr uint32_t EVENT_NOOSE_RELEASED = 0xea66596eu;
    static constexpr uint32_t EVENT_YANK_LANDS = 0x026d6a04u;
    // The hand swap's attach values and the noose prop's show and hide.
    static constexpr int32_t ATTACH_OUT_OF_HAND = 5;
    static constexpr int32_t ATTACH_IN_HAND = 3;
    static constexpr int32_t ATTACH_SHOW = 10;
    static constexpr int32_t ATTACH_HIDE = 9;
    // The rope's actions.
    static constexpr int32_t ROPE_IN_USE = 0;
    static constexpr int32_t ROPE_AT_REST = 1;
    static constexpr int32_t ROPE_LINK = 2;
    static constexpr int32_t ROPE_LAUNCH = 3;
    static constexpr int32_t ROPE_TAUT = 4;
    static constexpr int32_t ROPE_HANGING = 5;
    // The catch table, by (faces the hangman ? 0 : 1) + (rides a vehicle ? 2 : 0).
    struct tCatchRow {
        float mCatchDelay;
        float mLandingDelay;
        int32_t mTargetAnim;
    };
    static constexpr tCatchRow CATCH_TABLE[4] = {
        {0.95f, 1.67f, 515}, {0.76f, 1.42f, 516}, {0.75f, 1.05f, 510}, {0.56f, 0.96f, 509}};
    static int32_t CatchRowIndex(bool facesHangman, bool ridesVehicle) {
        return (facesHangman ? 0 : 1) + (ridesVehicle ? 2 : 0);
    }
    // The led throw: the direction from the hand S at the target's bone T, aimed at the target's
    // flat velocity since the aim point was taken t seconds ago (none for t up to 0.01), scaled by the
    // accuracy and by the flight time over the boss's distance to the target.
    static COORD3 LeadThrowDirection(const COORD3& hand, const COORD3& target, const COORD3& aim, float secondsSinceAim,
                                     float distance, float speed, float accuracy, float heightMultiplier);
    // The swept catch: the rope end has come at least as far from O as the target Q, Q's height less
    // two radii is not above E, and Q lies within the radius of the flat segment O-E.
    static bool IsSweptCatch(const COORD3& previousEnd, const COORD3& end, const COORD3& target, float radius);

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The logic ----
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override { PostExecuteClearHit(actor, state); }
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    // A boss hit a player, and a player hit the boss: only in the hangman battle, for this boss.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;

    // ---- Moves ----
    bool StepTowards(const COORD3& point, cGameActor* actor, tActorCommand* command);
    bool HoldGround(cGameActor* actor, tActorCommand* command);
    void TurnToTarget(cGameActor* actor, tActorCommand* command);

    // ---- Runners ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunCover(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunScripted(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunWindup(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowProp(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowPlayer(cGameActor* actor, tActorCommand* command);
    int32_t RunInteraction(cGameActor* actor, tActorCommand* command);
    int32_t RunMinigame(cGameActor* actor, tActorCommand* command);

    // ---- Transition tests: each writes the state it stands for ----
    bool CheckTransitions(cGameActor* actor, int32_t& next);
    bool ShouldClearout(cGameActor* actor, int32_t& next);
    bool ShouldReactToHit(cGameActor* actor, int32_t& next);
    bool ShouldPlayScripted(cGameActor* actor, int32_t& next);
    bool ShouldShoot(cGameActor* actor, int32_t& next);
    bool ShouldRelent(cGameActor* actor, int32_t& next);
    bool ShouldMelee(cGameActor* actor, int32_t& next);
    bool ShouldChase(cGameActor* actor, int32_t& next);
    bool ShouldWindup(cGameActor* actor, int32_t& next);
    bool ShouldThrowNoose(cGameActor* actor, int32_t& next);
    bool IsNooseTouchingTarget(cGameActor* actor, int32_t& next);

    // ---- Queries ----
    bool IsUnderRangedAttack();
    bool IsTargetShootingFromAfar();
    float NearestZombieDistance();
    int32_t FindThrowingNode();
    bool HasLineOfSight(const cGameActor* boss, const cGameActor* target, bool oneWay);
    bool IsTargetFacingHangman() const;

    // ---- Support operations ----
    // A fresh draw each call: "melee_close_range" when it falls below "melee_close_percentage" or the
    // target rides a vehicle, else "melee_range".
    float ChooseMeleeRange() const;
    float GetMeleeReach() const { return ChooseMeleeRange(); }
    // The hits on him from within "melee_range" over the last "track_damage_time" reach
    // "damage_for_clearout" in damage or "hits_for_clearout" in number.
    bool IsClearoutNeeded() const;
    bool ShouldClearoutFromHits() const { return IsClearoutNeeded(); }
    // The damage-taken total takes the amount, within its cap; answers what it took.
    float AddCapped(float amount);
    // Seconds since the stamp; 1e20 while the stamp is below 0.
    float TimeSinceStamp(float stamp) const { return stamp < 0.0f ? NO_SECONDS : mClock - stamp; }

    // ---- Upkeep ----
    void FindBattleNodes();
    void BindBattleProps(cGameActor* actor);
    void UpdateAreaFlags(cGameActor* actor);
    void UpdateNooseRope(cGameActor* actor, float dt);
    void HoldNoose(cGameActor* actor);
    void HoldThrowProp(cGameActor* actor);
    void SetNooseAtRest();
    void SetNooseInUse();
    void StartNooseCatch(cGameActor* actor);
    void PlayTargetFallAnim(cGameActor* actor);
    void PlayTargetLandAnim(cGameActor* actor);
    void PlayEscapeAnims(cGameActor* actor, tActorCommand* command);
    void PlayHangingAnims(cGameActor* actor, tActorCommand* command);

    // The running hangman battle and its rope; null while none runs.
    cBattleHangman* GetHangmanBattle() const;
    cHangmanNooseRig* GetRope() const;
    cNPCAIHangmanStateData* Block() const;

private:
    // Sends "HangmanNooseAction" from the boss's driver.
    void SendRopeAction(int32_t action, cGameActor* first, cGameActor* second, const COORD3& direction, float speed,
                        int32_t line);
    void SendAttach(cGameActor* actor, cDynamicProp* prop, int32_t value, int32_t line);
    bool IsFirstRun() const;
    float HeightDifference() const;
    float FlatDistanceToTarget() const;
    bool TargetRidesVehicle() const;
    bool TargetPlaysHitReaction() const;
    bool TargetLiesOnGround() const;
    cZombieInfo* NearestZombie() const;
    void RequestFacingTarget(tActorCommand* command, int32_t state, bool lastFlags);
    void FinishButtonMinigame(bool success, bool secondFlag);
};
