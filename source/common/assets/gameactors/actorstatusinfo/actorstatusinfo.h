// What any actor is doing and holding: the part of an actor's status that every kind of actor keeps.
// Objects kept across frames are generation handles, so a despawned actor or a destroyed prop reads as
// none. The status trusts its callers: what peers send is checked by the handlers of their events.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/riderstatus.h"
#include "source/common/ai/hitmemory.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/warperrecords.h"

class cDynamicProp;
class cGameActor;
class cHumanStatusInfo;
class cSceneObject;
class cVehicle;
class cZombieInfo;
struct tHitInfo;
struct tItemAction;

// The 25 objects attached to an actor, each with its kind, and the exclusive, current and hand-slot
// props the prop attachment keeps beside them.
struct tActorAttachments {
    static constexpr int32_t NUM_ENTRIES = 25;
    static constexpr int32_t KIND_NONE = 0;
    // Kinds of the status's attach operations.
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_PROP = 2;
    static constexpr int32_t KIND_VEHICLE = 3;
    static constexpr int32_t KIND_PUSHABLE = 4;
    static constexpr int32_t KIND_ROLLABLE = 5;
    static constexpr int32_t KIND_CANNON = 6;
    // The prop attachment's own kind for a prop held in the hand; it shares the pushable's number.
    static constexpr int32_t KIND_HELD_PROP = 4;
    struct tEntry {
        tPropHandle mProp;
        tActorHandle mActor;
        int32_t mKind = KIND_NONE;
        bool IsUsed() const { return mKind != KIND_NONE && (mProp.Get() != nullptr || mActor.Get() != nullptr); }
    };
    tEntry mEntries[NUM_ENTRIES];
    tPropHandle mExclusive;
    tPropHandle mCurrent;
    tPropHandle mHandSlot;

    bool HasKind(int32_t kind) const {
        for (const tEntry& entry : mEntries)
            if (entry.IsUsed() && entry.mKind == kind) return true;
        return false;
    }
    // The first free entry takes the object; refused when all are used or that kind is already there.
    bool Add(int32_t kind, const tPropHandle& prop, const tActorHandle& actor);
    // Clears the entries that name the object.
    void Remove(const cDynamicProp* prop, const cGameActor* actor);
    void Clear() { *this = tActorAttachments{}; }
};

// What the limb IK reads of the status beyond the hold slots: the stepping phase of a survivor turning
// in place (radians, 0 off), the hand target partner animations set (the right hand when the selector
// is 22; 61 for none) with its weight, and the ledge height of an NPC's climb.
struct tLimbIKInputs {
    static constexpr int32_t NO_HAND_TARGET = 61;
    static constexpr int32_t RIGHT_HAND_TARGET = 22;
    float mStepPhase = 0.0f;
    int32_t mHandTargetSelector = NO_HAND_TARGET;
    COORD3 mHandTarget{0.0f, 0.0f, 0.0f};
    float mHandTargetWeight = 0.0f;
    float mLedgeHeight = 0.0f;
};

// What the character proxy's probe found of a ledge in front of the actor: whether there is one, whether
// its top face was found and whether the actor can hang from it; the horizontal distance to the edge,
// the edge's world height, the low and high clearance above it, the edge's heading (pointing away from
// the wall), its depth and the height of a ceiling over it (0: none).
struct tLedgeProbeRecord {
    bool mFound = false;
    bool mTopFace = false;
    bool mHang = false;
    float mDistance = 0.0f;
    float mEdgeHeight = 0.0f;
    float mLowClearance = 0.0f;
    float mHighClearance = 0.0f;
    float mEdgeHeading = 0.0f;
    float mDepth = 0.0f;
    float mCeiling = 0.0f;
};

// The damage log: the hits the actor took or dealt lately.
using tDamageLog = tHitMemory;

// A transform as the actor status keeps it: flag bits 0 and 1 clear, a count of 1, no rotation, the
// unset translation, the identity matrix and a scale of 1.
struct tTransformRecord {
    uint8_t mFlags = 0;
    int32_t mCount = 1;
    QUAT mRotation;
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
    MATRIX44 mMatrix;
    float mScale = 1.0f;
};

// A timed status: when it started and ends, when it was last pushed on, its value and kind.
struct tTimedState {
    float mStart = 0.0f;
    float mEnd = 0.0f;
    float mLastUpdate = -1.0f;
    int32_t mValue = 0;
    int32_t mKind = 3;
    bool mActive = false;
    void Clear() { *this = tTimedState{}; }
};

// One status effect slot: its effect id (-1 free) and the time it lasts.
struct tStatusEffect {
    static constexpr int32_t FREE = -1;
    int32_t mId = FREE;
    float mTime = 0.0f;
};

// The actor's status timer: while it runs the actor plays a timed condition until its end.
struct tStatusTimer {
    static constexpr int32_t MODE_STOPPED = 3;
    cGameActor* mActor = nullptr;
    float mRequestTime = -999.0f;
    float mNoEnd = 99999.0f;
    float mStart = 0.0f;
    float mEnd = 0.0f;
    int32_t mMode = MODE_STOPPED;
    bool mRunning = false;
    bool mDisabled = false;
    bool mStopPending = false;
    void Reset();
    // Refused while disabled or paused; runs to the later of its end and now + duration.
    bool Start(float duration, int32_t mode, float now, bool paused);
    // Only while running: stops at once when the actor runs (answering true) or idles or eats, else
    // stays pending.
    bool Stop(bool running, bool idleOrEating);
    void StopNow();
};

// A push that builds up linearly over a duration; a start time of -1 is idle.
struct tLinearMover {
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mAccumulated{0.0f, 0.0f, 0.0f};
    float mDuration = 0.0f;
    float mStartTime = -1.0f;
};

class cActorStatusInfo {
public:
    static constexpr int32_t NO_ANIM_STATE = 891;
    static constexpr int32_t EAT_DRINK_STATE = 136;
    static constexpr int32_t NO_PLAYER = 4;
    static constexpr int32_t NUM_HOLD_SLOTS = 4;
    static constexpr int32_t HOLD_LEFT_HAND = 0;
    static constexpr int32_t HOLD_RIGHT_HAND = 1;
    static constexpr int32_t HOLD_HEAD = 2;
    static constexpr int32_t HOLD_PELVIS = 3;
    static constexpr int32_t NUM_STATUS_EFFECTS = 8;
    static constexpr float CONSTRUCTION_HEALTH = 600.0f;
    // The states DetachAll leaves the actor in, and the state an interaction partner must reach.
    static constexpr int32_t CASUAL_IDLE_STATE = 62;
    static constexpr int32_t SURVIVOR_IDLE_STATE = 677;
    static constexpr int32_t UPPER_BODY_EMPTY_STATE = 450;
    static constexpr int32_t INTERACT_STATE = 179;
    static constexpr float TIMER_MIN_SECONDS = 2.0f;
    static constexpr int32_t TIMED_KIND_NO_TIMER = 2;
    static constexpr int32_t TIMER_MODE_TIMED = 2;
    // The damage log: a repeat of hit types 9 and 16 within this window reuses its entry; entries older
    // than the staleness interval are reused before the oldest.
    static constexpr float DAMAGE_REPEAT_WINDOW = 0.75f;
    static constexpr float DAMAGE_STALE_SECONDS = 5.0f;
    // Ejection: 1 while the eject body flies, 4 after landing; other non-zero values are further phases.
    static constexpr int32_t EJECT_FLYING = 1;
    static constexpr int32_t EJECT_LANDED = 4;
    static constexpr float SICKNESS_SECONDS = 60.0f;
    static constexpr int32_t SICKNESS_VALUE = 3;
    // Animation events the hit rules look for on the actor's controllers.
    static constexpr uint32_t EVENT_HIT_THROUGH = 0x6c5b29cbu;
    static constexpr uint32_t EVENT_SHRUG_OFF = 0xdb77fe17u;
    static constexpr uint32_t EVENT_RERODIPATH_GUARD = 0x5501391eu;
    static constexpr uint32_t EVENT_ZOMBIE_HOLD = 0xe66014adu;

    cActorStatusInfo() = default;
    virtual ~cActorStatusInfo();
    cActorStatusInfo(const cActorStatusInfo&) = delete;
    cActorStatusInfo& operator=(const cActorStatusInfo&) = delete;

    // The grapple table's first word (the zombie's animation) for a grapple state of 0 to 38; else 0.
    static uint32_t GetTuningForState(int32_t state);

    // The owning actor, kept from construction on.
    void Bind(cGameActor* actor);
    virtual void Reset();
    virtual void Update(float elapsed);
    virtual void UpdateMotion(float elapsed) { (void)elapsed; }
    virtual void OnLevelStart();
    // Per-life state and links go: the status timer is reset, a carry pair is let go (one
    // "AttachToNPC" at most), and the actor stands idle with an empty upper body.
    virtual void DetachAll();
    virtual cHumanStatusInfo* AsHumanStatusInfo() { return nullptr; }
    virtual const cHumanStatusInfo* AsHumanStatusInfo() const { return nullptr; }
    virtual cHumanStatusInfo* AsPlayerStatusInfo() { return nullptr; }
    virtual int32_t GetPlayerIndex() const { return NO_PLAYER; }
    virtual bool IsNPC() const { return false; }
    virtual bool IsInteractionAllowed(const cSceneObject* object) const { return (void)object, true; }
    virtual bool CanPickUp(const cDynamicProp* prop) const { return (void)prop, true; }
    virtual bool IsAvailable() const { return true; }
    virtual bool IsAlive() const { return GetHealth() > 0.0f; }
    virtual int32_t GetMaxValue() const { return 2; }
    virtual void SetMaxValue(int32_t value) { (void)value; }
    virtual bool IsLowHealth() const { return mHealth <= 100.0f; }
    virtual float GetHealth() const;
    virtual void SetHealth(float health);
    virtual void RecordDamage(const tHitInfo& hit);
    virtual void AddChaser(const cZombieInfo* zombie) { (void)zombie, ++mChaserCount; }
    // The development display: each block whose debug-menu switch is on, its lines 0.05 left of the
    // screen position, the position moving down a line height per line; nothing while gFinal is on.
    virtual void DrawDebug(float position[2], float lineHeight) const;
    // Whether the actor reacts to the hit (given whether it is fatal), and whether it shrugs it off.
    virtual bool CanReactToHit(bool fatal, const tHitInfo& hit) const;
    bool ShouldIgnoreHit(const tHitInfo& hit) const;
    // A broadcast to every status info: none is answered, each is taken.
    bool HandleBroadcast(int32_t, int32_t, int32_t) { return true; }

    // ---- Development display and probes (statusinfodebug.cpp) ----
    static constexpr int32_t MAX_DAMAGE_LOG_LINES = 3;
    // "damage log" and up to three entries in table order, each fading over five seconds.
    void DrawDamageLog(float position[2], float lineHeight) const;
    // "PLAYER 1" and a line per used attachment entry.
    void DrawAttachments(float position[2], float lineHeight) const;
    // The actor's height above the ground under it, 99999 with nothing under it; the ground point and
    // plane are kept. An NPC probes every second frame and answers the kept value in between.
    float ProbeGround();
    // The same height measured the probe distance ahead along the facing; 999999 with nothing there.
    float ProbeSurfaceAhead() const;
    struct tGroundProbe {
        COORD3 mPoint{0.0f, 0.0f, 0.0f};
        COORD3 mNormal{0.0f, 1.0f, 0.0f};
        float mPlaneDistance = 0.0f;
        float mAnswer = 99999.0f;
        bool mProbed = false;
        bool mSkip = false;
    };
    tGroundProbe mGroundProbe;
    // How far ahead the surface probe looks (a tuning value).
    static inline float sProbeAheadDistance = 0.2f;

    // ---- Held objects ----
    // Stores the object in the hold slot of its attach bone (the two hand-prop bones, the head, the
    // pelvis prop); other bones store nothing.
    void SetHeldObjectByBone(cDynamicProp* object, int32_t bone);
    void ReleaseHeldObject(const cDynamicProp* object);
    // Right hand, left hand, head, pelvis; the owner of a compound prop's part stands for the part.
    cDynamicProp* GetHeldObject() const;
    // Right hand, left hand, head.
    cDynamicProp* GetHeldProp() const;
    bool IsInHandSlot(const cDynamicProp* object) const;
    void DropHeldObject(int32_t mode);
    // Left hand, right hand and the third slot.
    void ClearHandSlots();

    // ---- Vehicles and links ----
    void SetRiddenVehicle(cSceneObject* prop);
    cVehicle* GetVehicle() const;
    void SetLinkedObject(cSceneObject* object);
    // The actor this one talks to or leads; none when that actor is flagged inactive.
    cGameActor* GetLinkedActor() const;
    tActorHandle mLinkedActor;
    void SetMoveTarget(int32_t kind, const COORD3& from, const COORD3& to);
    int32_t GetMoveTarget(COORD3& from, COORD3& to) const;
    void SetItemAction(const tItemAction* action, int32_t value);
    // Where the HUD drew the partner's plate this frame (screen x, y, depth z and w); the HUD clears the
    // flag itself while the plate is off screen.
    void SetHudMarker(const float position[4]) {
        for (int32_t i = 0; i < 4; ++i) mHudMarker[i] = position[i];
        mHudMarkerValid = 1;
    }
    float mHudMarker[4] = {};
    uint8_t mHudMarkerValid = 0;
    const COORD3& GetPosition() const { return mPosition; }
    const COORD3& GetPushVelocity() const { return mPushVelocity; }
    void ClearPushVelocity();
    // The attach operations of kinds actor, vehicle, pushable, rollable and cannon: the first free
    // attachment entry, refused when full or when that kind is there already; then the matching link.
    bool AttachObject(int32_t kind, cDynamicProp* prop, cGameActor* actor);
    void DetachObject(int32_t kind);
    void UpdateMover(float elapsed);
    void StartMover(const COORD3& velocity, float duration);
    // A push the mover carries over the duration from now; one that arrives while another runs keeps
    // what that one has built up.
    void RecordPush(const COORD3& push, float duration);

    // ---- Animation request ----
    // Fills the pending request; answers flag bit 9.
    bool SetAnimRequest(int32_t state, cGameActor* target, void* heldObject, int32_t value, float x, float y, float z,
                        float heading, uint32_t flags);
    void ClearAnimRequest();
    bool HasAnimRequest() const { return mAnimRequest.mState != NO_ANIM_STATE; }

    // ---- Timed states and status effects ----
    void StartTimedState(float duration, int32_t value, int32_t kind);
    void ClearTimedState();
    void StartSickness();
    void ClearSickness();
    // Stops a running status timer: at once while the actor runs (noted in mTimerStopped) or idles or
    // eats; otherwise once it can.
    void StopStatusTimer();
    // Per frame, for a human's status: "force_injured_state" keeps the timer running over 0..1,
    // "force_non_injured_state" keeps it stopped; otherwise a running timer stops once a stop is
    // pending or the scene time passes its end.
    void UpdateStatusTimer();
    // The animation events' stops: none while the timer is timed (mode 2); the second form only for a
    // given event object whose flag is clear.
    void OnStatusTimerStopEvent();
    void OnStatusTimerStopEvent(const void* object, bool objectFlag);
    // The interaction check passes for the other actor and its main controller can go to state 179.
    bool CanInteractWith(cGameActor* other) const;
    bool HasStatusEffect(int32_t id) const;
    // A repeat keeps the longer time; a full table answers false.
    bool AddStatusEffect(int32_t id, float time);

    // The scene clock the status reads; tests inject one.
    float Now() const;
    float (*mClock)(const cActorStatusInfo&) = nullptr;

    // ---- Animation-state-set queries (bodies in animstatesetqueries.cpp) ----
    // What the actor is doing, read from its animation state: each query is a fixed set of state ids
    // (animstatesets.h), sometimes widened by an NPC's action status or an active animation event. A
    // state argument of NO_ANIM_STATE (891) means the current state; none of the queries changes
    // anything.
    // The main controller's current state; the partner states 624 and 625 read as the partner
    // sub-state the controller keeps for them. NO_ANIM_STATE without an actor or a main controller.
    int32_t GetCurrentAnimState() const;
    // Single states.
    bool IsInAnimState602() const { return GetCurrentAnimState() == 602; }
    bool IsInAnimState598() const { return GetCurrentAnimState() == 598; }
    bool IsInAnimState130() const { return GetCurrentAnimState() == 130; }
    bool IsInAnimState132() const { return GetCurrentAnimState() == 132; }
    bool IsInAnimState131() const { return GetCurrentAnimState() == 131; }
    bool IsInAnimState729() const { return GetCurrentAnimState() == 729; }
    bool IsInAnimState67() const { return GetCurrentAnimState() == 67; }
    bool IsInAnimState223() const { return GetCurrentAnimState() == 223; }
    bool IsInAnimState375() const { return GetCurrentAnimState() == 375; }
    bool IsInAnimState152() const { return GetCurrentAnimState() == 152; }
    bool IsInAnimState666() const { return GetCurrentAnimState() == 666; }
    bool IsInAnimState664() const { return GetCurrentAnimState() == 664; }
    bool IsInAnimState60() const { return GetCurrentAnimState() == 60; }
    bool IsInAnimState243() const { return GetCurrentAnimState() == 243; }
    bool IsInAnimState76() const { return GetCurrentAnimState() == 76; }
    bool IsInAnimState69() const { return GetCurrentAnimState() == 69; }
    bool IsInAnimState458() const { return GetCurrentAnimState() == 458; }
    bool IsInAnimState158() const { return GetCurrentAnimState() == 158; }
    bool IsInAnimState159() const { return GetCurrentAnimState() == 159; }
    bool IsInAnimState160() const { return GetCurrentAnimState() == 160; }
    bool IsInAnimState606() const { return GetCurrentAnimState() == 606; }
    bool IsInAnimState386() const { return GetCurrentAnimState() == 386; }
    bool IsInAnimState188() const { return GetCurrentAnimState() == 188; }
    bool IsInAnimState816() const { return GetCurrentAnimState() == 816; }
    bool IsInAnimState870() const { return GetCurrentAnimState() == 870; }
    bool IsInAnimState385() const { return GetCurrentAnimState() == 385; }
    bool IsInAnimState136() const { return GetCurrentAnimState() == 136; }
    bool IsInAnimState74() const { return GetCurrentAnimState() == 74; }
    bool IsInAnimState451() const { return GetCurrentAnimState() == 451; }
    bool IsInAnimState722() const { return GetCurrentAnimState() == 722; }
    bool IsInAnimState536() const { return GetCurrentAnimState() == 536; }
    bool IsInAnimState770() const { return GetCurrentAnimState() == 770; }
    bool IsInAnimState613() const { return GetCurrentAnimState() == 613; }
    bool IsInAnimState298(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimState704(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimState40(int32_t state = NO_ANIM_STATE) const;
    // 594, and 593 too when alsoLanding.
    bool IsInAnimState594(bool alsoLanding) const;
    // Sets.
    bool IsInAnimStateSet224() const;
    bool IsInAnimStateSet646() const;
    bool IsInAnimStateSet611() const;
    bool IsInAnimStateSet604() const;
    bool IsInAnimStateSet605() const;
    bool IsInAnimStateSet595() const;
    // Widened by the NPC's pivot status only for a state passed explicitly.
    bool IsInAnimStateSet467(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet491() const;
    bool IsInAnimStateSet37(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet37Ext(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet752() const;
    bool IsInAnimStateSet152() const;
    bool IsInAnimStateSet686() const;
    bool IsInAnimStateSet137() const;
    bool IsInAnimStateSet138() const;
    bool IsInAnimStateSet803(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet298(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet636(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet636b() const;
    bool IsInAnimStateSet650() const;
    // Whether the actor has run with a prop (states 650, 651, 726) for strictly longer than 4.0 s (an
    // NPC) or 2.5 s (a player) without a frame outside them.
    static constexpr float LONG_IN_SET_650_NPC_SECONDS = 4.0f;
    static constexpr float LONG_IN_SET_650_PLAYER_SECONDS = 2.5f;
    bool IsLongInAnimStateSet650() const;
    // The time in those states, raised by the status update and 0 after any frame outside them.
    float mTimeInAnimStateSet650 = 0.0f;
    bool IsInAnimStateSet650b() const;
    bool IsInAnimStateSet302() const;
    bool IsInAnimStateSet652() const;
    bool CanTurnWhileMoving() const;
    bool IsInAnimStateSet651(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet754(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet41() const;
    bool IsInAnimStateSet31() const;
    bool IsInAnimStateSet249() const;
    // The knock-back states; the two landings too when withLanding.
    bool IsInAnimStateSet376(bool withLanding = false) const;
    bool IsInAnimStateSet306() const;
    bool IsInAnimStateSet173() const;
    bool IsInAnimStateSet156() const;
    bool IsInAnimStateSet49() const;
    bool IsInAnimStateSet291() const;
    bool IsInAnimStateSet291Ext() const;
    bool IsInAnimStateSet123() const;
    // The first jump states; the second ones while the main controller's previous workspace plays the
    // matching first one.
    bool IsInAnimStateSet316() const;
    bool IsInAnimStateSet386() const;
    bool IsInAnimStateSet53() const;
    bool IsInAnimStateSet46() const;
    bool IsInAnimStateSet229() const;
    bool IsInAnimStateSet21(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet235(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet33(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet661() const;
    bool IsInAnimStateSet62() const;
    bool IsInAnimStateSet62Alt() const;
    bool IsInAnimStateSet158() const;
    bool IsInAnimStateSet158To161() const;
    bool IsInAnimStateSet157() const;
    bool IsInAnimStateSet640() const;
    bool IsInAnimStateSet746() const;
    bool IsInAnimStateSet162() const;
    bool IsFalling() const;
    bool IsAirborne() const;
    bool IsAirborneRunJump() const;
    bool IsInAnimStateSet305() const;
    bool IsInAnimStateSet27(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet23(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet74() const;
    bool IsInAnimStateSet593() const;
    bool IsInSpecialAttack(int32_t state = NO_ANIM_STATE) const;
    bool IsInAnimStateSet22(int32_t state = NO_ANIM_STATE) const;
    bool IsInComboFinisher(int32_t state = NO_ANIM_STATE) const;
    // Events, looked for on the four controllers.
    bool IsInState161WithEvent() const;
    bool IsInState159WithEvent() const;
    bool HasActiveAnimEvent0x86a1844b() const;
    bool HasActiveAnimEvent0x13896072() const;
    bool HasActiveAnimEvent0x569d3993() const;
    bool HasActiveAnimEvent0x4d0ad4c9() const;
    bool HasActiveAnimEvent0x0aa4fba6() const;
    bool HasActiveAnimEvent0xdb77fe17Ext() const;
    bool IsInAnimStateSet735WithEvent() const;
    // The special move the actor performs, for the camera that frames the zombie it hits: the first
    // rule that holds gives the code; NO_ACTION_CATEGORY (17) means none, and 15 is never produced.
    static constexpr int32_t NO_ACTION_CATEGORY = 17;
    int32_t GetActionCategory() const;
    // Compound checks.
    bool IsNotRunning() const;
    bool IsPivotingInPlace(int32_t state = NO_ANIM_STATE) const;
    bool IsStrafingOrPendingStrafe(bool alsoShooting) const;
    bool IsInAnimStateSet49Ext() const;
    // In an aim state (754 to 769) with the upper body free to shoot: its controller inactive (none,
    // no state or the empty layer), in 291 (293 too for a weapon with an alternate mode) or in an aim
    // state itself.
    bool IsReadyToShoot(bool alternate) const;
    bool IsExtraControllerInState857() const;
    bool CanStartPivot() const;
    bool IsInRunJumpBOrControlled() const;
    bool IsVulnerable() const;
    // A state in which hits do not take: bullets at a hostile NPC in it land only with a clear line.
    bool IsInHitProtectedState() const;
    bool IsNotEnteringOrExitingVehicle() const;
    bool IsSpittingAtTarget() const;
    bool IsAirborneFree() const;
    // Whether the actor may aim; weight (when given) takes how far the aim blends in (1 unless the
    // actor turns into or out of the aim).
    bool CanAim(bool blocked, float* weight = nullptr) const;
    bool QueryHeldPropAnimation() const { return false; }
    // Whether the actor may act: not while a blocking link holds it or in a knock-back; a pending
    // request for the very state the actor is in decides by its flag byte.
    virtual bool CanAct() const;
    // The held prop (right hand, left hand, head) is the "FlameThrower".
    bool IsHoldingFlameThrower() const;
    // The two turn headings the pivot test compares, and the forced move that keeps the actor from
    // counting as airborne.
    float mTurnHeadingA = 0.0f;
    float mTurnHeadingB = 0.0f;
    bool mForcedMoveSet = false;

protected:
    // The NPC action status the widened queries compare; -1 for an actor without an NPC form.
    int32_t GetNPCActionStatus() const;
    bool HasNPCActionStatus(int32_t status) const { return GetNPCActionStatus() == status; }
    bool HasAnimEvent(uint32_t hash) const;
    bool HasAnimEventOn(int32_t controller, uint32_t hash) const;
    // The state the main controller's previous (outgoing) workspace plays; NO_ANIM_STATE for none.
    int32_t GetPreviousMainState() const;
    int32_t ResolveState(int32_t state) const { return state == NO_ANIM_STATE ? GetCurrentAnimState() : state; }

public:
    // ---- End of the animation-state-set queries ----

    // ---- Fields ----
    cGameActor* mActor = nullptr;
    int32_t mChaserCount = 0;
    // The zombies whose attack on the actor is under way.
    int32_t mAttackerCount = 0;
    tDamageLog mDamageLog;
    int32_t mBusy = 0;
    cSceneObject* mLinkedObject = nullptr;
    bool mPickupAllowed = true;
    cSceneObject* mAttachedProp = nullptr;
    // The prop or vehicle the actor rides.
    cSceneObject* mRiddenProp = nullptr;
    // The camera stick is locked while the flag is set or the timer is positive (seconds). Nothing
    // sets them until the actions that lock the camera are built.
    bool mCameraInputLocked = false;
    float mCameraInputLockTimer = 0.0f;
    bool IsCameraInputLocked() const { return mCameraInputLocked || mCameraInputLockTimer > 0.0f; }
    // The special prop the actor is using.
    cDynamicPropExtension* mInteractionProp = nullptr;
    uint8_t mInteractFlags[3] = {0, 0, 1};
    int32_t mEjectState = 0;
    tActorAttachments mAttachments;
    tPropHandle mHoldSlots[NUM_HOLD_SLOTS];
    tPropHandle mAttachedVehicle;
    // The vehicle the actor sits in, and the one it sat in last.
    cVehicle* mVehicle = nullptr;
    cVehicle* mLastVehicle = nullptr;
    tPropHandle mAttachedPushable;
    // Not zero while something bars the actor from using doors.
    int32_t mDoorUseBar = 0;
    // The ride on a board: speed, lean, fall and ground state.
    tRiderStatus mRider;
    // The pushable the actor rides in.
    cSceneObject* mRiddenPushable = nullptr;
    // How the actor rides the pushable: 4 rides behind its first rider while the pusher pushes.
    int32_t mRidingState = 0;
    tPropHandle mAttachedRollable;
    tPropHandle mAttachedCannon;
    // The actor this one carries, and the one that carries it.
    tActorHandle mCarriedActor;
    tActorHandle mPartner;
    // ---- What the attachment manager keeps in step with the entries ----
    // The actor carrying this one, with the carried flag.
    tActorHandle mCarrier;
    bool mCarried = false;
    // The two flags a KXR match's start sets on every player; the match's rules read them.
    static constexpr int32_t NUM_MATCH_FLAGS = 2;
    bool mMatchFlags[NUM_MATCH_FLAGS] = {};
    // The pushable the actor walks up to before it takes hold.
    tPropHandle mPushableApproach;
    // The drive record a vehicle attachment resets: start point, two flags and a factor.
    struct tDriveRecord {
        COORD3 mStart{0.0f, 0.0f, 0.0f};
        uint8_t mFlags[2] = {1, 1};
        float mFactor = 1.0f;
    };
    tDriveRecord mDrive;
    // The boss weapon, which must be fully created before a scripted sequence starts.
    tPropHandle mBossWeapon;
    // 0 while a vehicle the actor is to ride is still spawning.
    static constexpr int32_t VEHICLE_SPAWN_WAITING = 0;
    static constexpr int32_t VEHICLE_SPAWN_READY = 1;
    int32_t mVehicleSpawnState = VEHICLE_SPAWN_READY;
    // ---- End of the attachment manager's part ----
    int32_t mMoveTargetKind = 0;
    COORD3 mMoveTargetFrom{0.0f, 0.0f, 0.0f};
    COORD3 mMoveTargetTo{0.0f, 0.0f, 0.0f};
    bool mPushVelocitySet = false;
    COORD3 mPushVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    tLinearMover mMover;
    // The mode of the last hand-over (DropHeldObject). The looter minigame reads it as its state: 0 none,
    // 1 playing, 2 and 3 lost, 4 finishing, 5 waiting for its time.
    int32_t mDropMode = 0;
    // A running minigame's marks on its players: the flag while the minigame holds the player, and a
    // value of the minigame's own.
    uint8_t mMinigameFlag = 0;
    float mMinigameValue = 0.0f;
    float mHealth = CONSTRUCTION_HEALTH;
    cAnimRequest mAnimRequest;
    const tItemAction* mItemAction = nullptr;
    int32_t mItemActionValue = -1;
    int32_t mLastItemActionValue = -1;
    float mItemActionTime = -1.0f;
    tStatusEffect mStatusEffects[NUM_STATUS_EFFECTS];
    tTimedState mTimedState;
    // The animation layer a long condition asks for: the player's animation layers play it while set;
    // ending the condition early stops it.
    bool mConditionLayerRunning = false;
    void StartConditionLayer() { mConditionLayerRunning = true; }
    void StopConditionLayer() { mConditionLayerRunning = false; }
    int32_t mSickCount = 0;
    float mSickTime = 0.0f;
    tStatusTimer mStatusTimer;
    bool mNoWeapons = false;
    bool mWeaponLost = false;
    bool mTimerStopped = false;
    static constexpr int32_t NO_ITEM_ACTION = 95;  // the action id of no button
    // A requested item action: its action id and the state that plays it. Entering that state clears
    // the action's last press, so that one press starts it once.
    int32_t mItemActionId = NO_ITEM_ACTION;
    int32_t mItemActionState = NO_ANIM_STATE;
    bool mItemActionPending = false;
    int32_t mVehicleState = 0;
    // ---- What the time and position warpers read and keep ----
    // The actor this one's animation keeps in step with, and the main state the partner must play for
    // that (NO_ANIM_STATE: any).
    tActorHandle mAnimPartner;
    int32_t mAnimPartnerState = NO_ANIM_STATE;
    bool mAnimPartnerFlag = false;
    // The heading gameplay wants the actor to end a turn at.
    float mDesiredHeading = 0.0f;
    tWarperRecords mWarp;
    // ---- End of the warpers' part ----
    // The head looks at the point while set.
    bool mLookAtActive = false;
    COORD3 mLookAtPoint{0.0f, 0.0f, 0.0f};
    // The object aimed at and the angle to it.
    const void* mAimObject = nullptr;
    float mAimAngle = 0.0f;
    // The direction an NPC's gun aims along and the angle (radians) its aim may stray by; the gun's
    // shot reads them, the NPC's logic keeps them.
    COORD3 mAimDirection{0.0f, 0.0f, 1.0f};
    float mAimError = 0.0f;
    // Set on the actor whose gunship lays a line of shells: its shells land in the melee zone too.
    bool mShellsIgnoreMeleeZone = false;
    // The weapon move the player's record keeps pending; a weapon that leaves its active state drops it (-1).
    int32_t mPendingWeaponMove = -1;
    bool mMainStateMarker = false;
    // What a finished registration starts the actor's animation from: the hash of its character's name,
    // and a marker (set by whoever places the actor into a scripted start) asking for the spawn state
    // with its sub-state.
    struct tSpawnAnimation {
        uint32_t mNameHash = 0;
        bool mMarker = false;
        int32_t mSubState = 0;
    };
    tSpawnAnimation mSpawnAnimation;
    // The hand layer forced by game code (-1 none), and the lock of the hand layer's own choice.
    int32_t mForcedLayer2State = -1;
    bool mLayer2Locked = false;
    // Set during a frame by goals that force a main state; cleared at the start of the next update.
    bool mForcedStateSet = false;
    // Cleared when a state is entered (any controller).
    bool mStateChangeMarker = false;
    // The main state last requested or forced.
    int32_t mRequestedMainState = NO_ANIM_STATE;
    // The face layer plays its per-frame choice only while set.
    bool mFacialEnabled = true;
    cDynamicProp* mPendingPickup = nullptr;
    // The object offered to the actor for use, and the scene time it was offered (-1 none).
    cDynamicProp* mUseTarget = nullptr;
    float mLastHintTime = -1.0f;
    // The object the poster camera frames while the actor looks at it.
    tPropHandle mPosterObject;
    // Four bytes the weapons logic latches; the weapon prompt waits while one differs from its test.
    static constexpr int32_t NUM_PROMPT_LATCHES = 4;
    uint8_t mPromptLatches[NUM_PROMPT_LATCHES] = {};
    float mIdleTime = 0.0f;
    bool mCallbackFired = false;
    bool mPlayerProtected = false;
    // The protection timer (seconds, counted down each frame): while it runs, zombies near the
    // protection point do not attack the actor. SelectDayNightTuning starts it at the actor's place.
    static constexpr float PROTECTION_NPC_SECONDS = 4.5f;
    static constexpr float PROTECTION_NIGHT_SECONDS = 4.5f;
    static constexpr float PROTECTION_DAY_SECONDS = 4.5f;
    float mProtectionTimer = 0.0f;
    COORD3 mProtectionPoint{0.0f, 0.0f, 0.0f};
    // Seconds the actor has walked against an obstacle; negative during the cool-down after it
    // stepped over one, counted back to 0 each frame.
    float mBlockedTime = 0.0f;
    // The blocking byte: while it is set the local player applies no received prop state.
    uint8_t mBlocking = 0;
    // The scene time 4 s past the level load that follows the looter teleport; nothing reads it yet.
    float mLevelArrivalTime = 0.0f;
    void SelectDayNightTuning();
    // ---- Co-op replication ----
    // The values the animation goal record carries; the next received record snaps the replica while
    // mRemoteSnapPending is set.
    tReplicatedStatus mReplicated;
    bool mRemoteSnapPending = false;
    // ---- End of co-op replication ----
    // What the actor controller keeps across frames and the goals set for it.
    tActorControlRecord mControl;
    tLimbIKInputs mLimbIK;

protected:
    // A probe's hit fraction as a height: the ray's hit distance less its start height, plus the
    // actor's height.
    float ProbeAnswer(float fraction) const;
    tPropHandle* AttachedPropLink(int32_t kind);
    bool StartStatusTimer(float duration);
    // The states the timer and hit rules ask about, answered from the actor's state sets.
    bool IsRunning() const;
    bool IsIdleOrEating() const;
    bool IsInFatalBlockingState() const;
    bool IsInReactionBlockingState() const;
    bool IsInHitReaction() const;
};
