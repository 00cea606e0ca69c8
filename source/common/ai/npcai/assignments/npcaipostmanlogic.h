// The postman (kind 10): one man with a shotgun who moves between the arena's shooting nodes, shoots
// in bursts with delays between shots, reloads after a fixed count, kicks away who comes too close,
// dodges to a side when hit, taunts after a burst has hit and throws mail bombs while he repositions.
// His states rate themselves every frame and the best one wins; what he keeps lives in his state
// info's postman block, the logic object holding the battle's nodes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIPostmanStateData;
class cDynamicProp;

class cNPCAIPostmanLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 10;
    static constexpr int32_t BATTLE_INDEX = 12;
    static constexpr int32_t DEAD_SCORE = 12;
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaipostmanlogic";
    static constexpr const char* MAILBOMB = "PostmanMailbomb";
    static constexpr int32_t MAILBOMB_BONE = 22;
    // The boss states he uses.
    static constexpr int32_t STATE_DODGE = 4;
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_RELOAD = 12;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_SHOOT_CLEAROUT = 28;
    static constexpr int32_t STATE_ZOMBIE_CLEAROUT = 51;
    // His animation states and events.
    static constexpr int32_t ANIM_CLEAROUT = 555;
    static constexpr int32_t ANIM_DEATH = 556;
    static constexpr int32_t ANIM_DODGE = 557;
    static constexpr int32_t ANIM_GETUP = 558;
    static constexpr int32_t ANIM_HIT_REACTION = 559;
    static constexpr int32_t ANIM_LOCOMOTION = 560;
    static constexpr int32_t ANIM_MELEE = 561;
    static constexpr int32_t ANIM_RELOAD = 562;
    static constexpr int32_t ANIM_SHOOT = 563;
    static constexpr int32_t ANIM_SHOOT_READY = 564;
    static constexpr int32_t ANIM_TAUNT = 565;
    static constexpr uint32_t EVENT_GETTING_UP = 0xBBF5984Au;
    static constexpr uint32_t EVENT_CARRY = 0xA09DFE05u;
    // The battle's node types of his kind and how many of each he keeps.
    static constexpr int32_t NODE_SHOOTING = 1;
    static constexpr int32_t NODE_ARENA = 4;
    static constexpr int32_t NODE_RETREAT = 6;
    static constexpr int32_t MAX_SHOOTING_NODES = 12;
    static constexpr int32_t MAX_ARENA_NODES = 8;
    static constexpr int32_t MAX_RETREAT_NODES = 4;
    // Dodge sides.
    static constexpr int32_t SIDE_LEFT = 0;
    static constexpr int32_t SIDE_RIGHT = 1;
    static constexpr int32_t SIDE_NONE = 2;
    static constexpr int32_t SIDE_TOO_CLOSE = 3;
    static constexpr float DODGE_CLEARANCE = 2.0f;
    static constexpr float DODGE_PROBE_LENGTH = 3.0f;
    static constexpr float DODGE_TOO_CLOSE = 5.0f;
    static constexpr float AIM_HEADING_LIMIT = 0.17453294f;
    static constexpr float FRAMES_PER_SECOND = 30.0f;

    // ---- The rules on their own ----
    struct tShotDelayInputs {
        bool mAfterShot = false;
        bool mTargetDown = false;
        bool mShootClearout = false;
        float mBombRest = 0.0f;  // seconds left on the last mail bomb's timer; 0 or less none
        float mDistanceSq = 0.0f;
    };
    // The seconds until the next shot may go, by the first rule that holds.
    static float ShotDelay(const tShotDelayInputs& in);
    // The cost of a shooting node: clamp(12 d - 15, 0, 12 d) + 5 |B| + 10 |F| (angles in degrees).
    static float NodeCost(const COORD3& boss, const COORD3& node, float nodeHeading, const COORD3& target);
    // The side to dodge to from the heading offset towards the target (radians) and the clearances.
    static int32_t DodgeSide(float offset, float firstClearance, float secondClearance, float targetDistance);
    // The bomb's timer for a throw of the distance, between the statedef's min and max distance.
    static float BombTimer(float distance, float minDist, float maxDist);
    // The throw distance: the distance to the target less the distance short of it, at least the
    // shortest throw.
    static float ThrowDistance(float targetDistance);
    static bool IsReloadDue(int32_t used, int32_t perRound);
    // The variant of a due shot: 0 a burst, 1 a single shot (only with "allow_single_shot").
    static int32_t ShotVariant(float distanceSq, int32_t used, int32_t perRound);

    struct tScoreInputs {
        int32_t mState = STATE_IDLE;
        int32_t mDesired = 0;
        bool mDead = false;
        bool mBlocked = false;
        bool mTauntRecent = false;
        bool mTauntBand = false;
        bool mAtNodeFacing = false;
        bool mTargetHigh = false;
        bool mTargetRiding = false;
        float mSinceDown = 1.0e20f;  // -1 while down
        bool mWithinAttack = false;
        bool mMeleeBandReady = false;
        bool mDodgeDelayPassed = true;
        bool mLocoCycle = false;
        bool mDodgeBlocked = false;  // the target within "dodge_min_dist" or the side too close
        bool mRecentHit = false;
        bool mReloadDue = false;
        bool mClearoutCalled = false;
        bool mClearoutBand = false;
        bool mPendingHit = false;
        int32_t mReactionKind = -1;
        bool mShootClearoutDelayPassed = true;
        bool mZombieReady = false;
        bool mInReach = false;
    };
    static int32_t Score(int32_t state, const tScoreInputs& in);
    static int32_t Arbitrate(const tScoreInputs& in);
    static constexpr int32_t SCORE_ORDER[12] = {
        STATE_IDLE,         STATE_DEAD,           STATE_TAUNT,           STATE_SHOOT,
        STATE_MELEE,        STATE_DODGE,          STATE_RELOAD,          STATE_CLEAROUT,
        STATE_REACT_TO_HIT, STATE_SHOOT_CLEAROUT, STATE_ZOMBIE_CLEAROUT, STATE_GET_BETTER_POSITION};

    using cNPCAIBossLogic::cNPCAIBossLogic;

    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override { PostExecuteClearHit(actor, state); }
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    bool IsTargetInReach(cGameActor* actor) override;
    bool IsTargetVisible(cGameActor* actor) override;
    void MoveTo(const COORD3& point, float heading) override;
    void MoveToNode(const cBossNode* node) override;
    using cNPCAIBossLogic::MoveToNode;
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;

    // 12 while the boss's status says he is dead, else 0 (the militia score theirs alike).
    static int32_t ScoreDead(const cGameActor* boss);

    // ---- Pieces the states share, public for their tests ----
    bool UpdateReadiness(cGameActor* boss);
    const cBossNode* CurrentShootingNode() const;
    void ChooseNextShootingNode();
    bool IsAtNodeFacingTarget() const;
    tScoreInputs GatherScoreInputs() const;
    // A shot taken: one round more towards the next reload.
    void NoteShot();
    void SetAnimationSpeed(float factor);
    cNPCAIPostmanStateData* Block() const;
    int32_t GetShootingNodeCount() const { return mShootingNodeCount; }

private:
    void FindNodes();
    cDynamicProp* FindShotgun() const;
    bool TargetVisible() const;
    bool TargetInReach() const;
    bool TargetDown() const;
    bool TargetRiding() const;
    float TimeSinceTargetDown() const;
    float TimeTargetSeen() const;
    bool StatePassed(int32_t state, bool maxTime) const;
    bool Blocked() const;
    bool Finished(int32_t anim) const;
    bool Playing(int32_t anim) const;
    int32_t GunUsed(int32_t* perRound) const;
    bool ClearoutCalled() const;
    bool TauntDue() const;
    int32_t CurrentDodgeSide() const;
    void ResetShotDelay(bool afterShot);
    void UpdateAimDirection();
    void LocomotionStep(tActorCommand* command);
    void HoldStep(tActorCommand* command);
    cBossGoal::tParams& RequestFacing(tActorCommand* command, int32_t anim, const COORD3& point, float turn);
    void SetMailbombTarget();

    int32_t RunShoot(tActorCommand* command);
    int32_t RunMelee(tActorCommand* command);
    int32_t RunDodge(tActorCommand* command);
    int32_t RunReload(tActorCommand* command);
    int32_t RunPostmanReactToHit(tActorCommand* command);
    int32_t RunClearout(tActorCommand* command);
    int32_t RunShootClearout(tActorCommand* command);
    int32_t RunZombieClearout(tActorCommand* command);
    int32_t RunGetBetterPosition(tActorCommand* command);

    int32_t mArenaNodeCount = 0;
    int32_t mArenaNodes[MAX_ARENA_NODES] = {};
    int32_t mShootingNodeCount = 0;
    int32_t mShootingNodes[MAX_SHOOTING_NODES] = {};
    int32_t mRetreatNodeCount = 0;
    int32_t mRetreatNodes[MAX_RETREAT_NODES] = {};
};
