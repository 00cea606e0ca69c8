// The militia (kind 11): up to four armed men of one battle, one logic object. Each man snipes from
// his own node with a scoped rifle, or fights in close combat with a blade and the rifle at short
// range; the mode follows his target (the leader) or the battle's phase (the others) every frame. The
// states rate themselves and the best one wins; everything of one man lives in his state info's
// militia block, the logic object keeping only the battle's nodes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIMilitiaStateData;
class cDynamicProp;
class cBattleMilitia;

class cNPCAIMilitiaLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 11;
    static constexpr int32_t BATTLE_INDEX = 10;
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaimilitialogic";
    // The boss states the militia use.
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_RELOAD = 12;
    static constexpr int32_t STATE_SWAP_WEAPONS = 13;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_MELEE_SPECIAL = 18;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_SHOOT_CLEAROUT = 28;
    // Their animation states.
    static constexpr int32_t ANIM_CLEAROUT = 420;
    static constexpr int32_t ANIM_DEAD = 421;
    static constexpr int32_t ANIM_GRAB_AND_STAB = 422;
    static constexpr int32_t ANIM_GRAB_ATTEMPT = 423;
    static constexpr int32_t ANIM_HIT_REACTION = 424;
    static constexpr int32_t ANIM_LOCOMOTION = 426;
    static constexpr int32_t ANIM_MELEE = 427;
    static constexpr int32_t ANIM_RELOAD = 428;
    static constexpr int32_t ANIM_SHOOT = 429;
    static constexpr int32_t ANIM_SHOOT_HIT_REACTION = 430;
    static constexpr int32_t ANIM_SHOOT_READY = 431;
    static constexpr int32_t ANIM_SIDESTEP = 433;
    static constexpr int32_t ANIM_SWAP_WEAPONS = 434;
    static constexpr int32_t ANIM_TAUNT = 435;
    static constexpr int32_t ANIM_TURN_AND_SHOOT = 436;
    static constexpr int32_t ANIM_TARGET_GRABBED = 508;
    static constexpr int32_t ANIM_CROUCH = 76;
    // Animation events.
    static constexpr uint32_t EVENT_DROP_RIFLE = 0x61BD003Cu;
    static constexpr uint32_t EVENT_TAKE_RIFLE = 0x75D42DF7u;
    static constexpr uint32_t EVENT_GROUP_TARGET = 0xB5C827B9u;
    static constexpr uint32_t EVENT_RELEASE = 0x02396B57u;
    static constexpr uint32_t EVENT_GRAB_WINDOW = 0xE66014ADu;
    static constexpr uint32_t EVENT_ATTACK_WINDOW = 0x5C23F3E7u;
    static constexpr uint32_t EVENT_LET_GO = 0xBBCE023Du;
    static constexpr uint32_t EVENT_TAKE_WANTED = 0x9D97E1FEu;
    static constexpr uint32_t EVENT_RIFLE_CARRY = 0xA09DFE05u;
    // The nodes of the battle: the militia's kind with these types.
    static constexpr int32_t NODE_SHOOTING = 0;
    static constexpr int32_t NODE_DROP = 5;
    static constexpr int32_t MAX_NODES = 5;
    static constexpr int32_t MAX_MEMBERS = 4;
    static constexpr int32_t NUM_PROP_SLOTS = 2048;
    static constexpr uint32_t LOADED_BITS = 0x1F;
    static constexpr const char* DROPPED_RIFLE = "Barrett50Caliber";
    static constexpr const char* BATTLE_END_CUE = "MilitiaBattleEnd";
    static constexpr const char* RIFLE_CLOSE = "MilitiaSniperRifle";
    static constexpr const char* RIFLE_SNIPING = "MilitiaSniperRifle%d";
    static constexpr const char* MACHETE = "MilitiaMachete";
    static constexpr const char* BOWIE_KNIFE = "MilitiaBowieKnife";
    // The dropped rifle appears a unit above the man and a foot ahead of him.
    static constexpr float DROP_RAISE = 1.0f;
    static constexpr float DROP_AHEAD = 0.3048037f;
    static constexpr int32_t DROP_ITEM_TYPE = 3;
    // Aiming.
    static constexpr float AIM_RAISE = 0.45f;
    static constexpr float SHOT_HEADING_TOLERANCE = 0.0087266f;  // half a degree
    static constexpr float LEADER_LOWEST_PITCH = -0.349066f;     // -20 degrees
    static constexpr float MEMBER_LOWEST_PITCH = -1.396263f;     // -80 degrees
    static constexpr float AIM_HEADING_LIMIT = 0.17453294f;      // 10 degrees
    static constexpr float TARGET_ABOVE = 0.75f;
    static constexpr float TARGET_MOVED_SQ = 0.371621f;  // two feet, squared
    static constexpr float EYE_DROP = 0.1524f;
    static constexpr float CROUCH_EYE = 1.1f;
    // The reposition search.
    static constexpr int32_t NUM_RADII = 7;
    static constexpr int32_t NUM_TURNS = 9;
    static constexpr int32_t NUM_CANDIDATES = NUM_RADII * NUM_TURNS;
    static constexpr float RADII[NUM_RADII] = {15.0f, 12.0f, 10.0f, 9.0f, 8.0f, 4.0f, 2.0f};
    static constexpr float TURNS_DEGREES[NUM_TURNS] = {0.0f,  30.0f,  -30.0f, 45.0f,  -45.0f,
                                                       90.0f, -90.0f, 135.0f, -135.0f};
    static constexpr float SEARCH_RAISE = 6.0f;
    static constexpr float GROUND_RADIUS = 0.6096f;
    static constexpr float GROUND_DEPTH = 160.0f;
    static constexpr float GROUND_TOLERANCE = 0.6096f;
    static constexpr float GROUND_RAISE = 0.3048f;
    static constexpr float GOAL_SEPARATION = 3.0f;
    static constexpr float SIGHT_RAISE = 1.4f;
    // Zombies near the target.
    static constexpr float ZOMBIE_SEARCH_INTERVAL = 2.0f;
    static constexpr float ZOMBIE_FIRST_BEST_SQ = 100.0f;
    static constexpr float ZOMBIE_CLOSE_ENOUGH_SQ = 6.25f;
    static constexpr int32_t ZOMBIE_SKIPPED_KIND = 6;
    static constexpr int32_t ZOMBIE_AIM_BONE = 15;
    // Close combat.
    static constexpr float SIDESTEP_FACING = 0.785398f;  // 45 degrees
    static constexpr float SIDESTEP_PROBE_RADIUS = 0.65f;
    static constexpr float SIDESTEP_GAIN = 2.29183f;
    static constexpr float TURN_AWAY_LIMIT = 1.9198623f;  // 110 degrees
    static constexpr float GRAB_HOLD_SECONDS = 4.0f;
    static constexpr int32_t GRAB_FLAGS = 10;
    static constexpr int32_t GRAB_BREAK_VALUE = 112;
    static constexpr float GLINT_FIRST_PERIOD = 0.15f;
    static constexpr float GLINT_PERIOD = 1.0f;
    static constexpr const char* GLINT_PARTICLE = "glint_wpn_bs_1";

    // ---- The rules on their own ----
    // The rifle's name for a member (close combat: the one rifle; sniping: his numbered one).
    static void RifleName(int32_t member, bool closeCombat, char* out, int32_t capacity);
    // The machete for members 0 and 3, the bowie knife for 1 and 2.
    static const char* BladeName(int32_t member);
    // The tracker weight: riding, then Clearout or ShootClearout, then close combat or sniping; 0..1.
    static float TrackerWeight(bool riding, bool inClearout, bool closeCombat);
    // The heading clamped into the arc (start and end offsets from the node's heading).
    static float ClampIntoArc(float heading, float nodeHeading, float arcStart, float arcEnd);
    // The shot test for a point seen from the boss with the clamped aim heading.
    static bool PassesShotTest(const COORD3& from, const COORD3& point, float clampedHeading, int32_t member,
                               float maxDistance);
    // The zombie shot count after one more shot: up by one, 0 past the kill count.
    static int32_t NextZombieShotCount(int32_t count, int32_t killCount);
    // The rifle's rounds left: the ceiling of (capacity - used) / per round, one less with a shot pending.
    static int32_t RoundsLeft(int32_t capacity, int32_t used, int32_t perRound, bool shotPending);
    // The search's candidate of a radius and a turn index, before its ground probe.
    static COORD3 RepositionCandidate(const COORD3& start, const COORD3& direction, int32_t radius, int32_t turn);

    // What the reposition search asks of the world: the ground under a point, a clear line, and the
    // mover's word on a candidate.
    struct tRepositionProbes {
        virtual ~tRepositionProbes() = default;
        virtual float GroundHeight(const COORD3& point) = 0;
        virtual bool IsClear(const COORD3& from, const COORD3& to) = 0;
        virtual bool Accept(const COORD3& candidate) = 0;
    };
    // The search from above the stored target position towards the boss; the accepted candidate, or
    // the target's position when none is. The candidates tried go to tried when given.
    static COORD3 SearchReposition(const COORD3& storedTarget, const COORD3& bossPosition, const COORD3& targetPosition,
                                   const COORD3& currentGoal, tRepositionProbes& probes, int32_t* tried = nullptr);

    // The scores' inputs, gathered each frame.
    struct tScoreInputs {
        int32_t mState = STATE_IDLE;
        int32_t mAnim = 0;
        int32_t mDesired = 0;
        bool mDead = false;
        bool mSniping = true;
        bool mPendingHit = false;
        bool mTauntRecent = false;  // the taunt time above 0 and within "check_taunt_time"
        bool mTauntBand = false;
        bool mNoRounds = false;
        bool mHoldsRifle = false;
        bool mHoldsWanted = true;
        bool mHiddenPastShootMax = false;
        bool mAtNodeFacing = false;
        bool mMoverArrived = false;
        bool mMeleeReady = false;  // Melee's min_delay passed and the target in its band
        bool mRelentMaxPassed = false;
        bool mDownLongAgo = false;     // the first two Clearout conditions
        bool mClearoutChance = false;  // no pending hit, a free animation and the target visible
        bool mClearoutDamage = false;  // over the Clearout limits in the window
        bool mShootClearoutDamage = false;
        bool mGrabHeight = false;  // heights within "grab_stab_max_y"
        int32_t mAttackCount = 0;
    };
    static int32_t Score(int32_t state, const tScoreInputs& in);
    // Every score in order; a later one wins only when strictly greater.
    static int32_t Arbitrate(const tScoreInputs& in);
    static constexpr int32_t SCORE_ORDER[13] = {STATE_IDLE,
                                                STATE_DEAD,
                                                STATE_TAUNT,
                                                STATE_SHOOT,
                                                STATE_MELEE,
                                                STATE_RELOAD,
                                                STATE_RELENT,
                                                STATE_CLEAROUT,
                                                STATE_REACT_TO_HIT,
                                                STATE_SWAP_WEAPONS,
                                                STATE_MELEE_SPECIAL,
                                                STATE_SHOOT_CLEAROUT,
                                                STATE_GET_BETTER_POSITION};

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The frame ----
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override { PostExecuteClearHit(actor, state); }
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    bool IsTargetInReach(cGameActor* actor) override;
    bool IsTargetVisible(cGameActor* actor) override;
    void MoveTo(const COORD3& point, float heading) override;
    void HoldPosition() override;
    using cNPCAIBossLogic::HoldPosition;
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;

    // ---- The listener: only while the militia battle runs ----
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                        const COORD3* detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    // A militiaman hit an NPC.
    void OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                          const COORD3* detail) override;

    static int32_t ScoreDead(const cGameActor* boss);
    // The Dead state: stays Dead.
    int32_t RunDead(cGameActor* boss, tActorCommand* command);
    // Where the dropped rifle appears: at the chosen node while its flag is clear, else ahead of him.
    static COORD3 DropPoint(const cGameActor& boss, const cNPCAIMilitiaStateData* block);

    // ---- Pieces the states share, public for their tests ----
    // Readiness: the nodes, then the weapons; latched once found.
    bool UpdateReadiness(cGameActor* boss);
    // The new reposition goal (see SearchReposition), or the node when sniping.
    void Reposition(cGameActor* boss);
    // The aim point and whether the shot test passes with a visible target.
    COORD3 AimPoint() const;
    float ClampedAimHeading(const COORD3& point) const;
    bool IsAtNodeFacingAim() const;
    bool IsSniping() const;
    int32_t MemberIndex() const;
    int32_t GetShootingNodeCount() const { return mShootingNodeCount; }
    const cBossNode* MemberNode() const;
    cNPCAIMilitiaStateData* Block() const;
    tScoreInputs GatherScoreInputs() const;

private:
    cBattleMilitia* Battle() const;
    void FindNodes();
    void FindWeapons(cGameActor* boss, cNPCAIMilitiaStateData& block);
    void ChooseShotTarget();
    void UpdateZombieTarget();
    void UpdateAimDirection(bool keepPitchOnly);
    int32_t AimMode() const;
    bool ShotTargetVisible() const;
    bool TargetVisible() const;
    bool TargetDown() const;
    float TargetHiddenTime() const;
    float TimeSinceTargetDown() const;
    bool TargetAbove() const;
    bool StatePassed(int32_t state, bool maxTime) const;
    bool Finished(int32_t anim) const;
    bool HoldsProp(const cDynamicProp* prop) const;
    int32_t RoundsLeftInRifle() const;
    void TakeWanted();
    void ReloadRifle();
    void ResetShotDelay();
    void Hold(tActorCommand* command);
    void MoverStep(tActorCommand* command);
    cBossGoal::tParams& Request(tActorCommand* command, int32_t anim);
    cBossGoal::tParams& RequestFacing(tActorCommand* command, int32_t anim, float heading, float turn);
    cBossGoal::tParams& RequestAgainst(tActorCommand* command, int32_t anim, const cGameActor* actor);
    void ClearGrab();
    // A hit of type 4 by a militiaman: his own taunt time becomes now and the victim reacts with kind 7.
    void NoteTauntHit(cGameActor* attacker, cGameActor* victim, int32_t hitType) const;
    void PlayOnBoss(const char* cue, float value) const;

    int32_t RunIdle(tActorCommand* command);
    int32_t RunTaunt(tActorCommand* command);
    int32_t RunReload(tActorCommand* command);
    int32_t RunRelent(tActorCommand* command);
    int32_t RunShoot(tActorCommand* command);
    int32_t RunMelee(tActorCommand* command);
    int32_t RunMeleeSpecial(tActorCommand* command);
    int32_t RunMilitiaReactToHit(tActorCommand* command);
    int32_t RunSwapWeapons(tActorCommand* command);
    int32_t RunClearout(tActorCommand* command);
    int32_t RunShootClearout(tActorCommand* command);
    int32_t RunGetBetterPosition(tActorCommand* command);

    int32_t mShootingNodeCount = -1;
    int32_t mDropNodeCount = -1;
    int32_t mShootingNodes[MAX_NODES] = {-1, -1, -1, -1, -1};
    int32_t mDropNodes[MAX_NODES] = {-1, -1, -1, -1, -1};
};
