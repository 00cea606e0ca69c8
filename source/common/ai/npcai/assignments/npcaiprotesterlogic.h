// The protester's boss logic (kind 4): thirteen candidate states rated every frame in a fixed order,
// the flanking chase over the battle's position nodes, the ambush, the retreat behind his hands from a
// flamethrower, the sidesteps, the relent into a hiding place and back out beside the target, and the
// charge that grabs and holds. Everything of one protester lives in his state info's block; the logic
// object keeps only the time of the last flamethrower threat.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIProtesterStateData;
struct tBossTargetCandidate;
class cBattleInterface;
class cZoneDebugDrawer;

class cNPCAIProtesterLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 4;
    static constexpr int32_t BATTLE_INDEX = 13;
    // The boss states the protester uses.
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_DODGE = 4;
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t STATE_RETREAT = 9;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_DEBUG = 38;
    // His animation states.
    static constexpr int32_t ANIM_LOOK_OUT = 567;
    static constexpr int32_t ANIM_CLEAROUT = 570;
    static constexpr int32_t ANIM_DEATH = 571;
    static constexpr int32_t ANIM_SIDESTEP = 572;
    static constexpr int32_t ANIM_HIT = 574;
    static constexpr int32_t ANIM_CHARGE_RUN = 576;
    static constexpr int32_t ANIM_CHARGE_STOP = 577;
    static constexpr int32_t ANIM_CHARGE_FINISH = 578;
    static constexpr int32_t ANIM_CHARGE_RUN_B = 579;
    static constexpr int32_t ANIM_CHARGE_STOP_B = 580;
    static constexpr int32_t ANIM_CHARGE_FINISH_B = 586;  // also his grab when the two face each other
    static constexpr int32_t ANIM_GRAB = 587;
    static constexpr int32_t ANIM_LOCOMOTION = 588;
    static constexpr int32_t ANIM_SWING = 589;
    static constexpr int32_t ANIM_FACE_COVER = 590;
    static constexpr int32_t ANIM_HIDE = 591;
    static constexpr int32_t ANIM_TAUNT = 592;
    // Those of his target.
    static constexpr int32_t ANIM_TARGET_GRABBED = 581;
    static constexpr int32_t ANIM_TARGET_GRABBED_FACING = 582;
    static constexpr int32_t ANIM_TARGET_RELEASED_FACING = 583;
    static constexpr int32_t ANIM_TARGET_RELEASED = 584;
    static constexpr int32_t ANIM_TARGET_HELD = 585;
    static constexpr int32_t ANIM_TARGET_AIMING = 291;
    // The battle's node groups by their second key.
    static constexpr int32_t NODE_POSITION = 1;
    static constexpr int32_t NODE_AREA = 4;
    static constexpr int32_t NODE_HIDING = 5;
    // Values no definition file changes.
    static constexpr float BATTLE_START_GRACE = 2.0f;
    static constexpr float RELENT_BATTLE_GRACE = 16.0f;
    static constexpr float HIT_WINDOW = 5.0f;
    static constexpr float CHASE_HIT_WINDOW = 4.0f;
    static constexpr float CLEAROUT_WINDOW = 7.0f;
    static constexpr float CLEAROUT_DAMAGE = 200.0f;
    static constexpr int32_t CLEAROUT_HITS = 3;
    static constexpr float ARRIVAL_DISTANCE = 2.0f;
    static constexpr float TURN_SPEED = 0.2617994f;  // 15 degrees
    static constexpr float LOOK_WEIGHT = 3.0f;
    static constexpr float HIDE_SEARCH_DISTANCE = 10.0f;
    static constexpr float HIDE_APPROACH_OFFSET = -0.5f;
    static constexpr float HIDE_HEIGHT = -4.7f;
    static constexpr float HIDE_JUMP_DISTANCE = 3.0f;
    static constexpr float HIDE_AREA_HEIGHT = -15.0f;
    static constexpr float FLAME_CONE = 0.4363323f;  // 25 degrees
    static constexpr float FLAME_RAISE = 0.75f;
    static constexpr float AIM_DOT = 0.9f;
    static constexpr float FRONT_CONE = 1.0471976f;   // 60 degrees
    static constexpr float AMBUSH_CONE = 1.3962635f;  // 80 degrees
    static constexpr float NO_LIMIT = 1.0e20f;
    static constexpr const char* FLAMETHROWER_NAME = "FlameThrower";
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaiprotesterlogic";

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The frame ----
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override { PostExecuteClearHit(actor, state); }
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    void ScoreTarget(tBossTargetCandidate& candidate) override;

    // ---- The listener: each only while the protester battle runs ----
    // The protester hit a player.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnActorKilled(cGameActor* killer, cProp* killerProp, cGameActor* killed) override;
    // An NPC or a player hit the protester.
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                        const COORD3* detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    // The battle area's edges, in one colour while the target is inside it and another while outside.
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;

    // ---- The arbitration ----
    int32_t ArbitrateState(int32_t state);
    int32_t RateGetBetterPosition();
    int32_t RateChase();
    int32_t RateRetreat();
    int32_t RateDodge();
    int32_t RateMelee();
    int32_t RateRelent();
    int32_t RateClearout();
    int32_t RateTaunt();
    int32_t RateCharge();
    int32_t RateReactToHit();

    // ---- The states ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunGetBetterPosition(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunRetreat(cGameActor* actor, tActorCommand* command);
    int32_t RunDodge(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunDebug(cGameActor* actor, tActorCommand* command);

    // ---- Movement: the mover's order and step, then the animation asked for ----
    bool MoveTowards(const COORD3& point, float heading, cGameActor* actor, tActorCommand* command, int32_t animState,
                     const COORD3& lookPoint);
    bool MoveFacingActor(const COORD3& point, const cGameActor* faceActor, cGameActor* actor, tActorCommand* command,
                         int32_t animState, const COORD3& lookPoint);
    bool HoldFacing(const cGameActor* faceActor, cGameActor* actor, tActorCommand* command, int32_t animState);

    // ---- Queries ----
    bool IsFlamethrowerThreat(const cBattleInterface* battle, const cGameActor* target, const cGameActor* boss,
                              float range) const;
    bool IsTargetAimingAt(float minRange, float maxRange) const;
    bool IsZombieInFront() const;
    // Relent, Charge, or Idle for none.
    int32_t GetOutOfAreaState();
    bool IsInFixedHideArea() const;
    // The index among the position nodes of the one nearest the actor (3D; the first of equal ones).
    int32_t FindNearestPositionNode(const cGameActor* actor) const;
    // The hiding node nearest the actor strictly beyond the distance, and its heading; the unset point
    // and 0 for none.
    COORD3 FindHidePoint(const cGameActor* actor, float minDistance, float* heading) const;
    bool ShouldClearoutFromHits() const;
    // The three node groups from the running battle's nodes of his kind.
    void FindBattleNodes();

    // The bound protester's block; null without a state info.
    cNPCAIProtesterStateData* Block() const;

private:
    // Within the last 5 seconds he took damage from at least "protester_charge_range" away.
    bool IsShotAt() const;
    // Seconds the actor has been in sight without a break (-1 while out of sight or without a record),
    // and seconds out of sight (-1 while in sight or without a record).
    float TimeSinceSeen(const cGameActor* actor);
    float TimeOutOfSight(const cGameActor* actor);
    // The position of a node of a group by its slot; the fallback for an empty or vanished slot.
    COORD3 NodePosition(int32_t group, int32_t slot, const COORD3& fallback) const;
    bool IsFirstFrame() const;
    bool IsDone(const cGameActor* actor, int32_t animState) const;
    // The animation facing the target, tolerance pi; the first-frame flag when asked.
    void RequestFacingTarget(cGameActor* actor, tActorCommand* command, int32_t animState, bool firstFrame);
    // The proxy's collision filter word: 0 while he moves unseen, the standard word otherwise.
    void SetCollisionFilter(cGameActor* actor, uint32_t word);
    void PlaceProxy(cGameActor* actor, const COORD3& point, float heading);
    void ClearTargetHitList();
    // Leaving Charge gives the target back: released into its release animation, or let go of.
    void ReleaseChargeTarget();

protected:
    float mLastFlameThreatTime = -1.0f;
};
