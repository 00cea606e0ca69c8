// The common base of the boss logics, one object per boss kind: at once the NPC logic that the NPC AI
// runs each frame for a boss NPC of its kind and a listener of the AI events, in the AI manager's list
// right after the NPC AI. The base owns every boss's frame: the battle gate, the binding of the boss's
// state info and mover, the target choice over the 14 candidates and up to three passes of the derived
// class's state machine. Every change of state or target goes out as BossStateChange, applied at once
// here and alike on every machine, so the logic itself keeps nothing of any one boss between frames.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/placeholdermanager.h"

struct tAITarget;
struct tBossStateDef;
struct tBossTargetCandidate;
struct cBossTargeting;
class cBattleInterface;
class cBossMover;
class cBossNode;
class cNPCAIBossStateInfo;
class cNPCStatusInfo;
class cZoneDebugDrawer;

class cNPCAIBossLogic : public cPlaceholderManager, public cAILogic {
public:
    static constexpr int32_t NO_KIND = 25;
    static constexpr int32_t STATE_IDLE = 0;
    static constexpr int32_t STATE_DEAD = 1;
    static constexpr int32_t STATE_REACT_TO_HIT = 6;
    static constexpr int32_t STATE_INTERACTION = 35;
    static constexpr int32_t NO_STATE_CHANGE = 52;  // a BossStateChange that changes no state
    static constexpr int32_t MAX_STATE_CHANGES = 3;
    // The animation states of the gate and of the default command.
    static constexpr int32_t ANIM_IDLE = 72;
    static constexpr int32_t ANIM_DEAD = 71;
    static constexpr int32_t ANIM_DEATH = 78;
    static constexpr int32_t ANIM_HIT_REACTION = 286;
    static constexpr int32_t ANIM_PLAY_INTERACTION = 359;
    static constexpr float INTERACTION_MAX_TURN = 0.08726647f;  // 5 degrees
    // The path and line the first-state and switch events name; the forced idle names its own line.
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaibosslogic";
    static constexpr int32_t FORCE_IDLE_LINE = 821;
    // The random term is drawn again once the current target has been held this long.
    static constexpr float RANDOM_TERM_REDRAW_SECONDS = 20.0f;
    static constexpr float SIGHT_HEIGHT = 1.5f;
    static constexpr float NO_ACTOR_DISTANCE_SQ = 1e20f;

    // The steering service: the flat unit direction toward the goal along the agent's path, with the
    // two obstacle avoidance weights. Until the boss framework's steering with its avoidance takes
    // over, it heads for the plan's current point (the goal itself without one).
    static COORD3 SteerTowards(const tAITarget& agent, const COORD3& goal, float avoidWeight, float separateWeight);
    // The idle animation state of a boss kind (72 for any kind without one of its own).
    static int32_t IdleAnimStateOfKind(int32_t kind);

    explicit cNPCAIBossLogic(cScene* scene);

    // ---- The logic ----
    // Everything of the last boss let go; unbound (kind 25).
    void Reset() override;
    bool Execute(cGameActor* actor, tActorCommand* command) override;
    virtual void Update(cGameActor* actor, float dt) {
        (void)actor;
        (void)dt;
    }
    virtual void PostExecute(cGameActor* actor, int32_t state) {
        (void)actor;
        (void)state;
    }
    // The derived class's state machine: the state it moves to (the same state to stay).
    virtual int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) = 0;
    virtual void OnStateChange(int32_t oldState, int32_t newState) {
        (void)oldState;
        (void)newState;
    }
    virtual void PreExecute() {}
    virtual bool ShouldSwitchTarget(cGameActor* candidate);
    virtual bool IsTargetInReach(cGameActor* actor) {
        (void)actor;
        return true;
    }
    // The line from 1.5 above the boss to the actor is clear.
    virtual bool IsTargetVisible(cGameActor* actor);
    virtual void ScoreTarget(tBossTargetCandidate& candidate);
    virtual bool IsValidTarget(cGameActor* actor);
    virtual bool CanEngage(cGameActor* actor);
    virtual int32_t GetDefaultState();
    virtual void SetDefaultState(int32_t state);
    // The best scored candidate's actor when its score is at least 1, else null.
    virtual cGameActor* ChooseTarget();
    virtual void OnTargetChanged(cGameActor* oldTarget, cGameActor* newTarget) {
        (void)oldTarget;
        (void)newTarget;
    }

    // ---- The target choice, in the order of the frame ----
    void BindCandidates();
    void UpdateCandidates();
    void UpdateRankings();
    void ScoreCandidates();
    void MarkTopCandidate();
    // Every candidate's engagement ends now.
    void ClearEngagements();
    // Idle without announcing more than needed: the state becomes Idle (OnStateChange first) and the
    // event goes out only while the state info is not in Idle already.
    void ForceIdleState(cGameActor* boss, int32_t& state);
    // The idle animation of the bound boss's kind; 72 for a null actor.
    int32_t GetIdleAnimState(const cGameActor* actor) const;
    // No valid target: the boss lets go of partner, grouping and script, holds where it stands and idles.
    void HoldAndIdle(cGameActor* actor, tActorCommand* command);
    // The react-to-hit step most logics share: the reaction is asked for once, on the frame the state
    // is entered (ReactToHit); it plays out while the boss is back in Idle from the next run on.
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    // The interaction animation turned towards the target by at most 5 degrees, until it finishes
    // (Interaction; then Idle).
    int32_t PlayInteraction(cGameActor* actor, tActorCommand* command);
    // A boss NPC driven here, of the bound kind, while the logic has a state info.
    bool IsMyBoss(const cGameActor* actor) const;
    // Logs a hit on the bound boss into the attacker's candidate; answers whether the candidate was
    // engaged already, and engages it when it stands in the clearout range.
    bool AccumulateDamage(cGameActor* attacker, cGameActor* victim, int32_t hitType, float damage);

    // ---- The listener ----
    void Init() override { Reset(); }
    void Update(float dt) override { (void)dt; }
    // The boss hit a player; a player or an NPC hit the boss.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                        const COORD3* detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    // The notices the NPC AI and the AI manager's list bring; counted for the read-out.
    void OnLevelTransitionFinishing() override { ++mGameplayResetCount; }
    void OnNotify143() override { ++mLevelReadyCount; }

    // ---- The debug display (listener slot 3); it changes nothing ----
    // The base's pass: the target scores under "show_boss_target_info" and the clearout circle under
    // "show_boss_clearout_range".
    void DrawBaseDebugDisplay(cZoneDebugDrawer& drawer);
    // The class's own picture (the lines drawn); the base has none, its pass being drawn by the battle
    // before this.
    virtual int32_t DebugDisplay(cZoneDebugDrawer& drawer) {
        (void)drawer;
        return 0;
    }
    // What a running battle draws of its boss logic, on the host or offline: the base's pass, then the
    // class's own; nothing in the final game. The drawn texts and lines are logged once a run.
    void DrawBattleDebugDisplay(cZoneDebugDrawer& drawer);
    // With a current target, for each scored candidate that is no boss, its place and its score terms
    // above it, and whether it is the target.
    void DebugTargetInfo(cZoneDebugDrawer& drawer) const;
    static constexpr float DEBUG_TEXT_RAISE = 2.0f;
    static constexpr float DEBUG_TEXT_LINE = 0.15f;  // world units between the lines of one candidate
    static constexpr uint32_t DEBUG_TEXT_COLOUR = 0xFFFFFFFFu;
    static constexpr uint32_t DEBUG_PRIMARY_COLOUR = 0xFFFF0000u;    // (1, 0, 0, 1)
    static constexpr uint32_t DEBUG_NOT_TARGET_COLOUR = 0xFF0000FFu;  // (0, 0, 1, 1)
    static constexpr uint32_t DEBUG_CLEAROUT_COLOUR = 0xFFF74F00u;    // (0.97, 0.31, 0, 1)

    // The boss of this frame and its mover (its state info's, where its logic runs); false, with
    // nothing bound, for an actor without a mover here.
    bool BindBoss(cGameActor* boss);
    void PostExecuteClearHit(cGameActor* boss, int32_t finalState);  // clears the boss's pending hit
    cGameActor* GetBoundBoss() const { return mActor; }
    cBossMover* GetBoundMover() const { return mMover; }
    cNPCAIBossStateInfo* GetStateInfo() const { return mStateInfo; }
    cGameActor* GetTarget() const { return mTarget; }

    // ---- Movement orders: they only fill the bound mover, whose step of the frame acts on them ----
    // Headings towards an actor or a point are those of the horizontal offset from the boss. Without
    // speeds, the mover's current ones.
    virtual void MoveToFacingActor(const COORD3& destination, const cGameActor* actor, float moveSpeed,
                                   float turnSpeed);
    virtual void MoveToFacingActor(const COORD3& destination, const cGameActor* actor);
    virtual void MoveToFacingPoint(const COORD3& destination, const COORD3& point, float moveSpeed, float turnSpeed);
    virtual void MoveToFacingPoint(const COORD3& destination, const COORD3& point);
    virtual void SetMoveTarget(const COORD3& point, float heading, float moveSpeed, float turnSpeed);
    virtual void MoveTo(const COORD3& point, float heading);
    // The node's location and its yaw.
    virtual void MoveToNode(const cBossNode* node, float moveSpeed, float turnSpeed);
    virtual void MoveToNode(const cBossNode* node);
    // The boss's own position and heading.
    virtual void HoldPosition(float moveSpeed, float turnSpeed);
    virtual void HoldPosition();

    // The first running battle of the scene's battle manager, in its order, or null.
    cBattleInterface* GetActiveBattle() const;
    // That battle only when it is the battle of the index (a second running battle is not looked at).
    cBattleInterface* GetActiveBattleWithIndex(int32_t index) const;

    // ---- Support operations several boss logics share ----
    // Down on the ground: in animation-state set 156 or 249, or playing state 848 or 853. Narrow, not
    // getting up as well (not in set 173); wide, also getting up (set 173) or playing state 847.
    static bool IsActorInAnimStateSets(const cGameActor* actor, bool wide);
    // More than the seconds have passed since the current state was entered.
    bool IsStateTimeAbove(float seconds) const;
    // The actor stands inside the polygon of the protester's area corners; false without an actor, a
    // running battle or corners.
    bool IsInBattleArea(const cGameActor* actor) const;

    int32_t GetKind() const { return mBossKind; }
    // Bound by the NPC AI when a boss NPC of the kind is added.
    void SetKind(int32_t kind) { mBossKind = kind; }
    // Frames this logic was asked to run, for the read-out.
    int32_t GetExecuteCount() const { return mExecuteCount; }
    int32_t GetGameplayResetCount() const { return mGameplayResetCount; }
    int32_t GetLevelReadyCount() const { return mLevelReadyCount; }

protected:
    // Raises BossStateChange for the bound boss: a state (52 with a target: the target only).
    void RaiseStateChange(int32_t state, cGameActor* target, int32_t line);
    // The current state's id, Idle (0) without one.
    int32_t CurrentStateId() const;
    // The actor of a candidate, null when it names none.
    cGameActor* CandidateActor(const tBossTargetCandidate& candidate) const;

    float mClock = 0.0f;
    float mTargetTime = 0.0f;
    int32_t mAnimState = 0;
    int32_t mDesiredAnimState = 0;
    float mAnimNormalizedTime = 0.0f;
    const tBossStateDef* mCurrentStateDef = nullptr;
    cNPCAIBossStateInfo* mStateInfo = nullptr;
    cBossMover* mMover = nullptr;
    cNPCStatusInfo* mNPCStatus = nullptr;
    cBossTargeting* mTargeting = nullptr;
    cScene* mActiveScene = nullptr;
    cGameActor* mActor = nullptr;
    cGameActor* mTarget = nullptr;
    int32_t mBossKind = NO_KIND;

private:
    bool PassesBattleGate(cGameActor* actor) const;
    void RequestGateIdle(cGameActor* actor, tActorCommand* command) const;
    void RefreshTarget();

    int32_t mExecuteCount = 0;
    int32_t mGameplayResetCount = 0;
    int32_t mLevelReadyCount = 0;
    bool mLoggedDebugDisplay = false;
};

// The logic of a kind whose own states come later: the whole base, resting in Idle.
class cNPCAIBossStandInLogic : public cNPCAIBossLogic {
public:
    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override {
        (void)actor;
        (void)command;
        return state;
    }
};
