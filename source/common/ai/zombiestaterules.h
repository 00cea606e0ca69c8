// The rules every state handler of an ordinary zombie shares: asking for a state, the common start of
// an update (calm switch, interrupts, trips, pending kills), the chase test, the blend table of the
// can-leave handlers, the per-zombie speed factor, the turn resend and the swipe likelihood. The
// world outside the zombie is asked through cZombieStateServices, which tests replace.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"

class cGameActor;
class cScene;

// Raised and cleared by the audio-visual reactions and the automated player's co-op prop test: every
// ordinary zombie idles while it is on. Off at start.
inline bool gZombieCalm = false;

// What the state rules read of an actor target; the services fill it from the actor's status.
struct tZombieActorView {
    bool mValid = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mScaledRadius = 0.0f;
    bool mIsPlayer = false;
    bool mLocalPlayer = false;  // the local player's own actor
    bool mDead = false;
    int32_t mAnimState = -1;
    bool mGrapplingZombie = false;  // it grapples a zombie now
    bool mMounted = false;
    bool mLoadedForAllPlayers = true;
    bool mBeingGrabbed = false;
    bool mHidden = false;
    bool mDrivesPushable = false;
    bool mAcceptsPursuer = true;  // the actor takes this zombie as one more pursuer
    int32_t mPursuers = 0;
    bool mHasPlayerRecord = false;
    int32_t mChaserLimit = 0;
    int32_t mChaserCount = 0;
    // The busy tests of an attack choice.
    bool mCarriedOrHandled = false;
    bool mControlState2 = false;
    bool mInAnimStateSet316 = false;
    bool mFacesZombieWithinGrabAngle = false;
    bool mHoldsProp = false;
};

// The outside world of the state rules. The defaults answer from the landed game; the operations of
// subsystems not built yet answer neutrally where their owners will answer them.
class cZombieStateServices {
public:
    virtual ~cZombieStateServices() = default;
    // The zombie's random stream: a float in [0, range) and an integer in [0, n).
    virtual float RandomFloat(float range);
    virtual int32_t RandomInt(int32_t n);
    virtual float Now(const cScene* scene);
    virtual bool IsLowFrequencyPick(const cZombieInfo& zombie, int32_t pool);
    virtual bool IsZombieCalm() { return gZombieCalm; }
    // The minigame manager's hold flag (its restarting byte), the arena minigame that runs and the
    // current one.
    virtual bool IsMiniGameHolding(const cScene* scene);
    virtual bool IsArenaMiniGameRunning(const cScene* scene);
    virtual int32_t GetCurrentMiniGame(const cScene* scene);
    // The level being played (a level id), and the night of the time manager.
    virtual int32_t GetCurrentLevel();
    virtual bool IsNight(const cScene* scene);
    // The zombie network state: following the owner's snapshot and the state's sync class.
    virtual bool FollowRemoteState(cZombieInfo& zombie, cScene* scene, int32_t* state);
    virtual int32_t GetStateSyncClass(const cZombieInfo& zombie, int32_t state);
    // The trip reaction: a blow without damage whose reaction the zombie and combat choose.
    virtual void StartShoveReaction(cZombieInfo& zombie);
    // The zombie events manager: special animation sets, the gas spacing and attack cool-down, the
    // time stamps of gas chases and ledges.
    virtual bool IsSpecialAnimSetOfKind(const cZombieInfo& zombie, int32_t kind);
    virtual bool IsGasSpacingOver(const cScene* scene);
    virtual void StampGas(const cScene* scene);
    virtual bool IsAttackCooldownOver(const cScene* scene);
    virtual void StampLedge(const cScene* scene);
    // The special states: the pick-up and ledge tests (zombiespecialstates.cpp).
    virtual bool PickUpTest(cZombieInfo& zombie);
    virtual bool LedgeTest(cZombieInfo& zombie);
    // Props: whether the target prop can be eaten (a corpse-attracting lure), whether the held prop is
    // in use (its busy flag), and whether the held prop is one of the two carried-object items.
    virtual bool IsPropEdible(const void* prop);
    virtual bool IsHeldPropInUse(const cZombieInfo& zombie);
    virtual bool HoldsCarriedObjectItem(const cZombieInfo& zombie);
    // The cinematic playing forbids zombie attacks.
    virtual bool CinematicForbidsAttacks(const cZombieInfo& zombie);
    // Actors: the view of an actor target, the attack test, the attacker count and the chase note.
    virtual bool DescribeActor(const cZombieInfo& zombie, const void* actor, tZombieActorView* view);
    virtual bool CanAttackActor(const cZombieInfo& zombie, const void* actor, float distanceSq);
    virtual bool CanAttackZombie(const cZombieInfo& zombie, const cZombieInfo& other, float distanceSq);
    virtual void AddAttacker(const void* actor, int32_t delta);
    virtual void NoteChaser(const void* actor, const cZombieInfo& zombie);
    // The attack's hit test (the actor's grapple window), the damage of a blow, and the broadcasts of a
    // hit or a grapple.
    virtual bool AttackHitTest(const cZombieInfo& zombie, const void* actor);
    virtual float ComputeAttackDamage(cZombieInfo& zombie, const void* actor);
    virtual void BroadcastZombieHitActor(cZombieInfo& zombie, const void* actor, float damage);
    virtual void BroadcastGrappledVictim(cZombieInfo& zombie, const void* actor);
    // A hit record handed to the AI manager.
    virtual void ProcessHit(cZombieInfo& zombie, struct tHitInfo& hit);
    // An NPC line: the NPC by name, whether it is in an animation state, and the line.
    virtual const void* FindNPC(const cScene* scene, const char* name);
    virtual bool IsNPCInAnimState(const void* npc, int32_t state);
    virtual void PlayNPCLine(const void* npc, const char* line);
};
void SetZombieStateServices(cZombieStateServices* services);
cZombieStateServices& GetZombieStateServices();

// ---- The shared steps ----
// Asks for the state unless the zombie is frozen; keep sets or clears the keep-updating bit, and a
// CHASE of the local player's actor (no arena minigame, the actor not grabbed) keeps it updating.
void RequestState(cZombieInfo* zombie, int32_t state, bool keep = false);
// A pending hit answers TAKINGDAMAGE; a zombie another machine owns follows its snapshot.
bool CheckIdleInterrupts(cZombieInfo* zombie, cScene* scene, int32_t* state);
// The kill a removed head, a lost leg or no health asks for, handed to the AI manager.
void ApplyPendingKill(cZombieInfo* zombie);
// The common start of an update; false when the update stops there. With trip false the trip check
// is skipped (IDLE); with kill false so is the pending kill (ATTACK).
bool RunCommonUpdateStart(cZombieInfo* zombie, cScene* scene, bool trip = true, bool kill = true);
bool ShouldChaseTarget(cZombieInfo* zombie, const tZombieTarget* target, cScene* scene, bool allowChaserLimit);
bool IsTargetEdible(const cZombieInfo* zombie, bool anyFrame);
bool IsActorGrapplingNear(const cZombieInfo* zombie, const tZombieActorView& actor);
bool CanBecomeBlocked(const cZombieInfo* zombie, float distanceSq);
void MarkTurnForResend(cZombieInfo* zombie);
void RaiseSwipeLikelihood(cZombieInfo* zombie);
void LowerSwipeLikelihood(cZombieInfo* zombie);
// The wander source: an attached prop carried outside a kind-5 special set.
bool HasCarriedPropOutsideGroup(const cZombieInfo* zombie);
void PlayIdleAnimation(cZombieInfo* zombie, cScene* scene);

// ---- Speed factor ----
// 1 +- 0.0165 * (index mod 10): up when the tens digit is even; within [0.1, 2].
float GetZombieSpeedFactor(int32_t zombieIndex);
void ApplySpeedFactor(cZombieInfo* zombie);
void ResetSpeedFactor(cZombieInfo* zombie);

// ---- The blend table of the can-leave handlers of IDLE, CHASE and WANDER ----
struct tZombieBlendRule {
    int32_t mFrom;
    int32_t mTo;  // ZOMBIESTATE_NONE: any other state
    float mBlendTime;
    // The blend time names one of the zombie's own anim-set blend times instead (0 without one).
    float cZombieAnimSetItem::*mAnimSetTime;
    bool mRootAlign;
};
// The rule for a change; the "other" row of the state left when none names the state entered.
const tZombieBlendRule* FindZombieBlendRule(int32_t from, int32_t to);
// Fills the transition {1, 0, 0, 0} and the next blend; from IDLE and WANDER 0.5 while on fire.
void ApplyZombieBlendRule(cZombieInfo* zombie, int32_t from, int32_t to, tZombieTransition* transition);

// ---- Animation ----
bool IsZombieAnimationFinished(const cZombieInfo* zombie);
bool IsZombieAnimationStarted(const cZombieInfo* zombie);
// Plays the key looping in the zombie's node from the start offset and marks the animation active.
void PlayZombieStateAnimation(cZombieInfo* zombie, uint32_t key, float start = 0.0f);
// The attack keys by [row][column] are the animation nodes' (zombieanimnodes.h).
// Column 1 for BodyTypes 1, 3, 5, 6, 7, 11, 15, 17, 19 and 21; above 31 as BodyType 2.
int32_t GetZombieAttackColumn(int32_t bodyType);

// ---- Constants ----
inline constexpr float ZOMBIE_IDLE_TIME = 20.0f;
inline constexpr float ZOMBIE_IDLE_TIME_RANGE = 70.0f;
inline constexpr float ZOMBIE_WANDER_TIME = 5.0f;
inline constexpr float ZOMBIE_WANDER_TIME_RANGE = 35.0f;
inline constexpr float ZOMBIE_TURN_RESEND = 0.0872665f;
inline constexpr uint32_t ZOMBIE_EVENT_ATTACK_COMMIT = 0xDB77FE17;
inline constexpr uint32_t ZOMBIE_EVENT_FOLLOW_UP = 0x002CBCBF;
inline constexpr uint32_t ZOMBIE_EVENT_ON_BELLY = 0x3AAAE6FF;
