// Vodevida's boss logic (kind 14): on the roof of the gunship battle he shoots a held gun in bursts,
// fights in melee from a cone, steps and dodges by measured moves, parries by a grab that disarms,
// kicks props off the balcony and throws flares that call his gunship's line strikes. Eighteen states
// are rated every frame and their handlers chained in a fixed order; what one Vodevida remembers lives
// in his state info's block, and the gunship coordinator he owns flies the air strikes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/util/npcaigunshipcoordinator.h"

struct cNPCAIVodevidaStateData;
struct tBossTargetCandidate;
class cBattleGunship;
class cDynamicProp;
class cProp;
class cScene;

// The props lying on the balcony (the melee zone), oldest first: Vodevida kicks one that has lain there
// long enough while nobody is in reach. An entry with id -1 is free.
class cBalconyPropTracker {
public:
    static constexpr int32_t CAPACITY = 8;
    static constexpr const char* NEVER_TRACKED = "dufflebag";
    struct tEntry {
        int32_t mPropId = -1;
        float mTime = 0.0f;  // the scene time the prop was first seen there
    };

    void Reset();
    // Drops props that left the melee zone, are held or have gone, sorts the rest oldest first and,
    // unless the oldest is due, takes in new props lying in the melee zone's box.
    void Update(cScene* scene, cBattleGunship* battle, float now);
    // The oldest prop once it has lain longer than the seconds; -1 for none.
    int32_t GetKickCandidate(float now, float seconds) const;
    bool IsTracked(int32_t propId) const;

    tEntry mEntries[CAPACITY];
    int32_t mCount = 0;
    cScene* mScene = nullptr;
    cBattleGunship* mBattle = nullptr;
};

class cNPCAIVodevidaLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 14;
    static constexpr int32_t BATTLE_INDEX = 15;
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaivodevidalogic";
    // The boss states he rates (Idle 0, Dead 1, ReactToHit 6 and Interaction 35 are the base's).
    static constexpr int32_t STATE_MOVE = 2;
    static constexpr int32_t STATE_DODGE = 4;
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_MELEE_SPECIAL = 18;
    static constexpr int32_t STATE_MELEE_MOVE = 19;
    static constexpr int32_t STATE_PROJECTILE_BLOCK = 21;
    static constexpr int32_t STATE_THROW_PROP = 25;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_VULNERABLE = 33;
    static constexpr int32_t STATE_APPROACH = 34;
    static constexpr int32_t STATE_PARRY = 36;
    // The eighteen states in their scoring order, which is also the order their handlers chain in.
    static constexpr int32_t NUM_RATED_STATES = 18;
    static const int32_t RATED_STATES[NUM_RATED_STATES];
    // His animation states.
    static constexpr int32_t ANIM_GUN_HOLD = 771;
    static constexpr int32_t ANIM_SHOOT_IDLE = 772;
    static constexpr int32_t ANIM_BLOCK = 773;
    static constexpr int32_t ANIM_CLEAROUT = 774;
    static constexpr int32_t ANIM_DEATH = 775;
    static constexpr int32_t ANIM_DEATH_SHOOTING = 776;
    static constexpr int32_t ANIM_DEATH_VULNERABLE = 777;
    static constexpr int32_t ANIM_DODGE = 778;
    static constexpr int32_t ANIM_REACT = 779;
    static constexpr int32_t ANIM_DRAW_GUN = 782;
    static constexpr int32_t ANIM_KICK = 784;
    static constexpr int32_t ANIM_LOCOMOTION = 785;
    static constexpr int32_t ANIM_MELEE = 786;
    static constexpr int32_t ANIM_STEP = 787;
    static constexpr int32_t ANIM_MELEE_SPECIAL = 788;
    static constexpr int32_t ANIM_HOLSTER = 789;
    static constexpr int32_t ANIM_FIRE = 790;
    static constexpr int32_t ANIM_TAUNT = 792;
    static constexpr int32_t ANIM_THROW_FLARE = 793;
    static constexpr int32_t ANIM_PARRY = 794;
    static constexpr int32_t ANIM_VULNERABLE = 795;
    static constexpr int32_t ANIM_GET_UP = 796;
    static constexpr int32_t ANIM_TARGET_PARRIED = 490;
    static constexpr int32_t PARRY_ACTION_FLAGS = 522;
    // The animation events of the shots.
    static constexpr uint32_t EVENT_SHOT = 0x474E2D18u;
    static constexpr uint32_t EVENT_RELOAD = 0xD63565F8u;
    // The variant of each melee combo, by combo index.
    static constexpr int32_t MELEE_COMBO_VARIANTS[6] = {1, 2, 4, 6, 5, 3};
    // The step zone of no step.
    static constexpr int32_t NO_STEP_ZONE = 11;
    // The rear side-step zones 4 and 5 take the second step-side set, which no key line reaches.
    static constexpr float REAR_STEP_OFFSET_DEGREES = 123.75f;
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    static constexpr float FEET_TO_METRES = 0.3048037f;
    // The prop reaches the boss within 10 feet of its ballistic range, flying within 5 feet of him.
    static constexpr float THROW_REACH_MARGIN = 3.048037f;
    static constexpr float THROW_MISS_DISTANCE = 1.5240185f;
    static constexpr float FLARE_LANDING_NORMAL_UP = 0.70710677f;
    static constexpr int32_t FLARE_ATTACH_VALUE = 3;
    static constexpr const char* FLARE_ITEM = "VodevidaFlare_PlayerVersion";
    // A flare that can still be picked up (the prop's own flag) is the one he keeps track of.
    static constexpr uint32_t FLARE_PROP_FLAG = 0x80000u;
    static constexpr int32_t FLARE_KIND = 365;
    static constexpr uint32_t RESTORED_COLLISION_FILTER = 0x0031B9DBu;
    static constexpr int32_t PARRY_MOTION_TYPE = 4;
    static constexpr float PARRY_GROUP_SECONDS = 3.75f;
    static constexpr float CLEAROUT_CLOSE_DISTANCE = 1.82882f;
    static constexpr float APPROACH_FACING_TOLERANCE = 0.5235988f;  // 30 degrees
    static constexpr float OFF_TARGET_STRIKE_SECONDS = 7.0f;
    static constexpr float FREE_TO_ACT_SECONDS = 2.0f;  // the second "block_cooldown_timer", never matched
    static constexpr float QUICK_DEBUG_INTERVAL = 0.5f;

    // The draws of the dodge, combo, step and special-melee choices; tests fix them.
    static int32_t (*sRandomInt)(int32_t n);
    // The debug pad's buttons of the quick debug keys; none in a build without a debug pad.
    static bool (*sDebugButton)(int32_t button);

    explicit cNPCAIVodevidaLogic(cScene* scene);

    // ---- The frame ----
    void Reset() override;
    // The per-frame side: the gunship coordinator, the balcony, the sectors, the zone classes, the
    // flare's aim and strike and the melee decision; nothing until IsReady.
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    void PreExecute() override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    // In reach: standing in the melee zone (zone class 2).
    bool IsTargetInReach(cGameActor* actor) override;
    void ScoreTarget(tBossTargetCandidate& candidate) override;

    // ---- The listener (host or offline, in the gunship battle only) ----
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;  // the flare picked up
    void OnPropThrown(tAIWord thrower, tAIWord prop) override;
    void OnPropHitWorld(tAIWord prop, tAIWord other, tAIWord contact, tAIWord extra) override;  // the flare landed
    void OnPropHitActor(tAIWord prop, tAIWord other, tAIWord contact) override;  // the flare struck a prop
    // The boss hit a player; a player or an NPC hit the boss.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                        const COORD3* detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    // The notifications are heard with a bound block, on the host or offline, in the gunship battle.
    bool HearsNotifications() const;
    // The scene seconds of a notification, which may come between two frames of the logic.
    float EventTime() const;
    // The prop is the flare, neither held nor hidden.
    bool IsLoneFlare(const cProp* prop) const;
    // The flare came to rest: its strike is timed from now and it waits no more.
    void OnFlareLanded();
    // A hit on the boss as the notifications hear it: the damage accounting and the requests it makes.
    void OnBossDamagedByPlayer(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage);
    // His own debug picture: his block's under its keys, then the flare targets under
    // "draw_flare_debug" while their record is active and the battle has run 3 s.
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;
    // The block's picture about the boss: the tactic ("show_tactic_debug"), the melee cone labelled
    // "melee trigger" ("draw_meleecone"), the step zones with their names ("draw_step_cone"), each
    // dodge's landing ("draw_dodge_check") and each step's ("draw_step_check").
    static int32_t DrawBlockDebug(const cNPCAIVodevidaStateData& block, const COORD3& boss, cZoneDebugDrawer& drawer);
    // The long-throw circle round its stored point and the natural and adjusted flare targets, in one
    // colour while the flare aim was found and another otherwise. Both answer the lines drawn.
    static int32_t DrawFlareDebug(const cNPCAIVodevidaStateData& block, cZoneDebugDrawer& drawer);
    // The names of a melee type's tactic and of a step zone; a value outside the table names "UNKNOWN".
    static const char* GetTacticName(int32_t meleeType);
    static const char* GetStepName(int32_t step);
    static constexpr float FLARE_TARGET_RADIUS = 0.6096074f;  // 2 feet
    static constexpr float FLARE_DEBUG_DELAY = 3.0f;
    static constexpr float DEBUG_CONE_RAISE = 0.1f;
    static constexpr float DEBUG_STEP_RAISE = 0.05f;
    static constexpr uint32_t DEBUG_INSIDE_COLOUR = 0xFF00FF00u;
    static constexpr uint32_t DEBUG_OUTSIDE_COLOUR = 0xFFFF0000u;
    static constexpr uint32_t DEBUG_STEP_COLOUR = 0xFF808080u;

    // ---- The rating ----
    // The best of the eighteen scores from Idle at 0; a later state only with a strictly higher score.
    int32_t ArbitrateState(int32_t state);
    // The rule itself over the scores in the rating order (Idle's first, taken as 0).
    static int32_t PickState(const int32_t (&scores)[NUM_RATED_STATES]);
    // The current state's handler, its answer fed once to each later handler of the fixed order.
    int32_t RunHandlerChain(int32_t state, cGameActor* actor, tActorCommand* command);
    virtual int32_t RunHandler(int32_t state, cGameActor* actor, tActorCommand* command);
    int32_t ScoreReactToHit();
    int32_t ScoreMelee();
    int32_t ScoreClearout();
    int32_t ScoreDead();
    int32_t ScoreDodge();
    int32_t ScoreMove();
    int32_t ScoreMeleeMove();
    int32_t ScoreRelent();
    int32_t ScoreApproach();
    int32_t ScoreProjectileBlock();
    int32_t ScoreParry();
    int32_t ScoreInteraction();
    int32_t ScoreMeleeSpecial();
    int32_t ScoreShoot();
    int32_t ScoreTaunt();
    int32_t ScoreThrowProp();
    int32_t ScoreVulnerable();

    // ---- The state handlers ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunDodge(cGameActor* actor, tActorCommand* command);
    int32_t RunMove(cGameActor* actor, tActorCommand* command);
    int32_t RunMeleeMove(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunApproach(cGameActor* actor, tActorCommand* command);
    int32_t RunProjectileBlock(cGameActor* actor, tActorCommand* command);
    int32_t RunParry(cGameActor* actor, tActorCommand* command);
    int32_t RunInteraction(cGameActor* actor, tActorCommand* command);
    int32_t RunMeleeSpecial(cGameActor* actor, tActorCommand* command);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowFlare(cGameActor* actor, tActorCommand* command);  // the ThrowProp state
    int32_t RunVulnerable(cGameActor* actor, tActorCommand* command);
    // Holds where he stands facing the target (785, "stop_distance", the clamped pivot limit): Idle.
    int32_t FaceTarget(cGameActor* actor, tActorCommand* command);
    // Walks to the block's move point with the heading (move request 1).
    void WalkTo(cGameActor* actor, tActorCommand* command, float heading);

    // ---- Support operations ----
    // The gate of Update and RunState: measures the moves once, then latches once the time is above 0.
    bool IsReady(cGameActor* boss);
    void UpdateMeleeCone();
    void UpdateStepZones();
    // Each move record's landing point this frame and whether the platform holds it; the available
    // dodges become the number of dodge variants.
    void UpdateTransitionRecords();
    bool IsTargetInAnyStepZone() const;
    // The highest zone 0 to 9 holding the target whose step is available; 11 for none or a downed target.
    int32_t ChooseStepZone() const;
    // The n-th available dodge of a draw below the number of variants; false with a random 0 to 2 when
    // too few are available, 3 when the classes are equal and the dodge thresholds pass.
    bool ChooseDodgeVariant();
    // Any combo 0 to 5 but the current one.
    void ChooseMeleeCombo();
    bool IsTargetDowned() const;
    // The battle's gun is in his hand and shown.
    bool HasGunReady() const;
    bool IsClearoutNeeded() const;
    void ClearCandidateHistories();
    // Over the candidates: how many stand in reach, the longest time one has, the shortest time since
    // one left.
    void GatherCandidateConditionTimes(int32_t& count, float& shortestOff, float& longestOn) const;
    bool IsMeleeSpecialReady() const;
    // The point one unit from the prop on the boss's side; remembers the prop as the kick prop.
    COORD3& GetPointBehindProp(COORD3& point, int32_t propId);
    cDynamicProp* GetFlareProp() const;
    COORD3& GetFlarePosition(COORD3& point) const;
    COORD3& GetMuzzleAimPoint(COORD3& point, const COORD3& target) const;
    COORD3& AimGun(COORD3& point, const COORD3& target);
    COORD3& OffsetByHeading(COORD3& point, const COORD3& base) const;
    void SetIKTarget(const COORD3& target);
    // The aim blends: down with the after-shoot flag, up with the lean flag, else off.
    void BlendIK();
    // The end of a parry: the proxy's motion type and filter back, the collision-off flag cleared.
    void RestoreCollision();
    // The parry's disarm: the actor's held prop thrown off, unless it is gloves.
    void DisarmActor(cGameActor* actor);
    bool WillThrownPropReachBoss(const cProp* prop) const;
    // The test itself: a prop at the point flying with the velocity reaches the boss's position.
    static bool WillThrowReach(const COORD3& at, const COORD3& velocity, const COORD3& boss);
    void UpdateQuickDebug();

    // ---- The tactics ----
    // The melee decision: the melee type, the kick prop and the move request.
    void UpdateEngagement();
    void UpdateZoneClasses();
    void UpdateProbePoints3();
    void UpdateProbePoints10();
    void ComputeFlareAim();
    void UpdateFlareStrike();
    void UpdateOffTargetStrike();
    void UpdateZoneAndSightTimes();

    // ---- Reading the bound boss ----
    cNPCAIVodevidaStateData* Block() const;
    // The running gunship battle, null while another runs.
    cBattleGunship* Battle() const;
    cGunshipCoordinator& GetCoordinator() { return mCoordinator; }
    cBalconyPropTracker& GetBalcony() { return mBalcony; }

    // ---- Fields ----
    bool mSpareFlag = false;
    cGunshipCoordinator mCoordinator;
    cBalconyPropTracker mBalcony;
    bool mLeanToTarget = false;  // IK blend on
    bool mAfterShoot = false;    // IK blend off
    bool mLostSightAfterReload = false;
    bool mTauntRequest = false;
    bool mLostSight = false;
    bool mDodgeRequest = false;
    bool mProjectileBlockRequest = false;
    bool mRadioOn = false;
    bool mParryBodyHeld = false;  // his body is keyframed by a parry and must be released
    bool mRelentAllowed = false;
    int32_t mShotMode = 0;
    float mNextRadioTime = 0.0f;
    float mLastOffTargetStrike = 0.0f;
    float mExploitUntil = 0.0f;
    float mLastQuickDebug = 0.0f;
    tBossTimer mVulnerableWatch;
    tBossTimer mUninterruptibleWatch;
    // Per actor slot: the last scene time inside and outside the allowable zone, and the last time
    // seen and unseen (players only).
    float mAllowableZoneTimes[cGunshipCoordinator::NUM_ACTOR_SLOTS][2] = {};
    float mSightTimes[cGunshipCoordinator::NUM_ACTOR_SLOTS][2] = {};

private:
    float Now() const;
    float TimeInState() const;
    bool IsFirstFrame() const;
    // The target's candidate record, null without one.
    const tBossTargetCandidate* TargetCandidate() const;
    // The target's candidate slot (0 to 13), -1 without one.
    int32_t TargetSlot() const;
    // Hits of kind 4 within "dodge_time_threshold" and from 2 or farther within the projectile
    // threshold, over the candidates (all or only the target's).
    void CountDodgeHits(const tBossTargetCandidate* only, int32_t& close, int32_t& distant) const;
    bool IsHostOrOffline() const;
};
