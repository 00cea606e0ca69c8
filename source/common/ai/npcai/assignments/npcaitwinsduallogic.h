// The twins (kinds 12 and 13), one logic for both: each twin rates ten states every frame, and the two
// fight as a pair through the phase kept in the twins battle, which the first twin (the battle's slot 0)
// steps for both. The flips, the clearout with its stomp or giggle over a downed player, the exclusive
// hold-down, the circling of the ring nodes, the taunts and the paintings live here; each twin keeps its
// own record in its state info's twins block.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAITwinsStateData;
struct tBossTargetCandidate;
class cBattleTwins;

class cNPCAITwinsDualLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND_FIRST = 12;
    static constexpr int32_t KIND_SECOND = 13;
    static constexpr int32_t BATTLE_INDEX = 20;
    static constexpr float NO_SECONDS = 1.0e20f;
    // The boss states the twins use.
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_DODGE = 4;
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_RELOAD = 12;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_MELEE_BLOCK = 17;
    static constexpr int32_t STATE_MELEE_SPECIAL = 18;
    static constexpr int32_t STATE_CHARGE = 22;
    // Their animation states.
    static constexpr int32_t ANIM_CHARGE = 825;
    static constexpr int32_t ANIM_CLEAROUT = 826;
    static constexpr int32_t ANIM_DEATH = 827;
    static constexpr int32_t ANIM_DODGE = 828;
    static constexpr int32_t ANIM_FLIP = 830;
    static constexpr int32_t ANIM_FLIP_FAIL = 831;
    static constexpr int32_t ANIM_FLIP_FINISH = 832;
    static constexpr int32_t ANIM_FLIP_START = 833;
    static constexpr int32_t ANIM_FLIP_SUCCESS = 834;
    static constexpr int32_t ANIM_HIT = 835;
    static constexpr int32_t ANIM_KNOCKDOWN = 836;
    static constexpr int32_t ANIM_GET_UP = 837;
    static constexpr int32_t ANIM_LYING_HIT = 838;
    static constexpr int32_t ANIM_LYING = 839;
    static constexpr int32_t ANIM_LOCOMOTION = 840;
    static constexpr int32_t ANIM_MELEE = 841;
    static constexpr int32_t ANIM_LUNGE = 842;
    static constexpr int32_t ANIM_TAUNT = 843;
    static constexpr int32_t ANIM_BREAKOUT = 844;
    static constexpr int32_t ANIM_IN_PAINTING = 846;
    static constexpr int32_t ANIM_STOMP = 850;
    // The target's scripted actions.
    static constexpr int32_t ANIM_TARGET_GET_UP = 847;
    static constexpr int32_t ANIM_TARGET_ON_BACK = 848;
    static constexpr int32_t ANIM_TARGET_STOMPED = 853;
    static constexpr uint32_t EVENT_CHARGE_WINDOW = 0xe66014adu;
    static constexpr uint32_t EVENT_PAINTING_BURST = 0x9c6cb617u;
    static constexpr int32_t CAMERA_VIEWPORT = 14;
    static constexpr int32_t CONTROLLER_NORMAL = 0;
    static constexpr int32_t CONTROLLER_SPECIAL = 2;
    static constexpr const char* PAINTING_BURST_EFFECT = "paintingburst_wpn_bs_1";
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaitwinsduallogic";

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The frame ----
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override { PostExecuteClearHit(actor, state); }
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    void ScoreTarget(tBossTargetCandidate& candidate) override;
    // The base's target display is not shown for the twins.
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override {
        (void)drawer;
        return 0;
    }

    // ---- The listener, each only while the twins battle runs ----
    // A twin hit a player.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    // A player (or an NPC) hit a twin.
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                        const COORD3* detail) override;

    // ---- The pair ----
    // The first twin's step of the shared phase.
    void StepPairPhase();
    // The arbitration's winner from the current state.
    int32_t ArbitrateState(int32_t state);
    int32_t RateReactToHit(int32_t state);
    int32_t RateDodge(int32_t state);
    int32_t RateTaunt(int32_t state);
    int32_t RateMelee(int32_t state);
    int32_t RateMeleeSpecial(int32_t state);
    int32_t RateCharge(int32_t state);
    int32_t RateRelent(int32_t state);
    int32_t RateClearout(int32_t state);
    int32_t RateChase(int32_t state);

    // ---- The states ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunDodge(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunMeleeSpecial(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);

    // ---- Helpers ----
    // The mover's order with both headings, its look point at weight 1, its step, then the animation;
    // the step's answer.
    bool MoveAndFace(const COORD3& point, float heading, tActorCommand* command, int32_t animState,
                     const COORD3& lookPoint);
    bool MoveFacing(const COORD3& point, const cGameActor* faceActor, tActorCommand* command, int32_t animState,
                    const COORD3& lookPoint);
    // Where the boss stands, facing the target, in locomotion.
    void Hold(tActorCommand* command);
    // Each value above 0 replaces the mover's field.
    void SetMoverLimits(float arrival, float moveSpeed, float turnSpeed);
    // The candidate whose damage log has the latest hit (the first with an actor without any), and the
    // seconds since (1e20 without a hit).
    cGameActor* GetLastAttacker(float* seconds) const;
    // The twin's painting bursts when it is still shown.
    void BurstPainting();
    // Holding the target down on his back: only one twin at a time, only a target in a heavy reaction.
    bool BeginHoldDown(cGameActor* target);
    void EndHoldDown(cGameActor* target);
    // The next circle node's position, stepping round the ring found; unset without nodes.
    COORD3 NextCircleNode();
    // The run-up point of the attack from the origin: beside the target and past it, shortened by what
    // stands in the way (the target's own position when blocked early).
    COORD3 ComputeRunUpPoint(const COORD3& origin, bool* blocked) const;

    // ---- Queries ----
    // The running twins battle, or null.
    cBattleTwins* Battle() const;
    // The bound twin is the first (slot 0; kind 12 without a battle).
    bool IsFirstTwin() const;
    cGameActor* OtherTwin() const;
    // The target's hits on this twin from 2.0 or more in the last 7 s: 50 damage or one hit.
    bool IsHurtFromRange() const;
    // All players' hits on this twin from under 2.0 in the last 7 s: 300 damage or 4 hits (one in the
    // painting).
    bool IsUnderClosePressure() const;
    // A reaction waits and is not one the flips or the charge hold back.
    bool IsReactionPending() const;
    // The target is in the pinned sets now.
    bool IsTargetPinnedNow() const;
    // Seconds since the twin was last hit with a painting (1e20 none).
    float PaintingHitAgo() const;
    // Seconds since the state was last entered (1e20 never).
    float EnteredAgo(int32_t state) const;
    // The actor's damage log of its candidate record: seconds since its last hit on this twin, -1 never.
    float TargetHitAgo() const;
    // Seconds since this twin last hit the target, -1 never.
    float LastHitOnTargetAgo() const;
    // Seconds the target has been in sight, -1 out of sight or without a record.
    float TargetVisibleFor() const;

    // The actor of the slot and the seconds since its stamp; none and 1e20 for an empty slot, one
    // without a stamp, or an index outside the table.
    cGameActor* GetTimedSlot(int32_t index, float* secondsOut) const;
    // The throw record lets go of its painting: no held object, index -1, both points unset.
    void ResetPaintingSlot();
    // The bound twin's record; null without a state info.
    cNPCAITwinsStateData* Block() const;

private:
    bool IsFirstFrame() const;
    // The animation asked for facing the target with the tolerance.
    void RequestFacing(tActorCommand* command, int32_t animState, float tolerance);
    void SetHitImmune(cGameActor* actor, bool immune);
};
