/*
 * Keeps the state of one game actor that changes during play: what it holds, carries and is
 * attached to, its damage log, its timers, its push and its animation request. Bind ties the
 * record and its status timer to the actor, Reset returns most fields to their starting values,
 * and Update moves the per-frame parts on. Now is the clock that timers, damage entries, item
 * actions and movers are stamped with, so their times can be compared only with each other. Drops
 * and forced detachments go out as broadcasts through the scene's AI manager, and without one
 * nothing is sent.
 */
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/compoundprop.h"

#include <algorithm>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

// ---- Attachments ----

bool tActorAttachments::Add(int32_t kind, const tPropHandle& prop, const tActorHandle& actor) {
    // One entry per kind: a second object of a kind already in the list is refused, not swapped
    // in. The result is also false when every entry is taken, so callers must test it before they
    // set a link of their own.
    if (kind == KIND_NONE || HasKind(kind)) return false;
    for (tEntry& entry : mEntries) {
        if (entry.IsUsed()) continue;
        entry.mProp = prop;
        entry.mActor = actor;
        entry.mKind = kind;
        return true;
    }
    return false;
}

void tActorAttachments::Remove(const cDynamicProp* prop, const cGameActor* actor) {
    for (tEntry& entry : mEntries) {
        // The null tests matter: a null argument would otherwise equal the null that an empty
        // handle yields, and unrelated entries would be wiped. The loop runs on after a match, so
        // each entry naming either object goes.
        const bool named = (prop != nullptr && entry.mProp.Get() == prop) || (actor != nullptr && entry.mActor.Get() == actor);
        if (named) entry = tEntry{};
    }
}

// ---- Status timer ----

void tStatusTimer::Reset() {
    // The back pointer is set by Bind, not by Start, so it has to survive the wipe of the other
    // fields.
    cGameActor* actor = mActor;
    *this = tStatusTimer{};
    mActor = actor;
}

bool tStatusTimer::Start(float duration, int32_t mode, float now, bool paused) {
    if (mDisabled || paused) return false;
    mRequestTime = now;
    // A running timer is only ever lengthened. With an end at 50, a request at time 10 for 30
    // seconds (40) leaves start, end and mode alone, while one for 45 seconds (55) replaces all
    // three. Either way the request time is noted, a pending stop is cancelled and the call
    // answers true.
    if (!mRunning || mEnd < now + duration) {
        mStart = now;
        mEnd = now + duration;
        mMode = mode;
    }
    mStopPending = false;
    mRunning = true;
    return true;
}

void tStatusTimer::StopNow() {
    mStart = mEnd = 0.0f;
    mMode = MODE_STOPPED;
    mRunning = false;
    mStopPending = false;
}

bool tStatusTimer::Stop(bool running, bool idleOrEating) {
    if (!mRunning) return false;
    // The timer ends at once only while the actor runs, idles or eats. In another state the stop
    // is kept pending, and UpdateStatusTimer tries again each frame until the state fits or a new
    // Start cancels it.
    if (running || idleOrEating) {
        StopNow();
        // True tells the caller that the timer was cut off while the actor was running; a stop
        // from idling or eating ends it just the same but answers false.
        return running;
    }
    mStopPending = true;
    return false;
}

// ---- Life cycle ----

cActorStatusInfo::~cActorStatusInfo() {
    // The links this status kept point at objects that live on; what they hold of the actor goes.
    mAttachments.Clear();
    for (tPropHandle& slot : mHoldSlots) slot.Clear();
    mCarriedActor.Clear();
    mPartner.Clear();
    mLinkedObject = nullptr;
    mActor = nullptr;
}

void cActorStatusInfo::Bind(cGameActor* actor) {
    mActor = actor;
    // The timer keeps its own copy of the pointer, so both must change together.
    mStatusTimer.mActor = actor;
}

float cActorStatusInfo::Now() const {
    // A clock that has been set takes precedence over the scene's time. With neither clock nor
    // scene the time is 0, the value the damage log reads as an empty entry and the mover as not
    // running.
    if (mClock != nullptr) return mClock(*this);
    const cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// Health, the hold slots, the protection timer and the bound actor are not touched here and carry
// over. The status timer goes through its own Reset so that it keeps its actor.
void cActorStatusInfo::Reset() {
    mTimeInAnimStateSet650 = 0.0f;
    mBlockedTime = 0.0f;
    mChaserCount = 0;
    mAttackerCount = 0;
    mReplicated = tReplicatedStatus{};
    mRemoteSnapPending = false;
    mControl = tActorControlRecord{};
    mLimbIK = tLimbIKInputs{};
    mDamageLog = tDamageLog{};
    mBusy = 0;
    mLinkedObject = nullptr;
    mLinkedActor.Clear();
    mPickupAllowed = true;
    mAttachedProp = nullptr;
    mRiddenProp = nullptr;
    mInteractionProp = nullptr;
    mInteractFlags[0] = mInteractFlags[1] = 0;
    mInteractFlags[2] = 1;
    mEjectState = 0;
    mAttachments.Clear();
    mAttachedVehicle.Clear();
    mVehicle = nullptr;
    mLastVehicle = nullptr;
    mAttachedPushable.Clear();
    mRiddenPushable = nullptr;
    mRidingState = 0;
    mAttachedRollable.Clear();
    mAttachedCannon.Clear();
    mCarriedActor.Clear();
    mPartner.Clear();
    mCarrier.Clear();
    mCarried = false;
    mPushableApproach.Clear();
    mDrive = tDriveRecord{};
    mBossWeapon.Clear();
    mVehicleSpawnState = VEHICLE_SPAWN_READY;
    mMoveTargetKind = 0;
    mMoveTargetFrom = mMoveTargetTo = COORD3(0.0f, 0.0f, 0.0f);
    ClearPushVelocity();
    mPosition = COORD3(0.0f, 0.0f, 0.0f);
    mMover = tLinearMover{};
    mDropMode = 0;
    mAnimRequest.Init();
    mItemAction = nullptr;
    mItemActionValue = -1;
    mLastItemActionValue = -1;
    mItemActionTime = -1.0f;
    for (tStatusEffect& effect : mStatusEffects) effect = tStatusEffect{};
    mTimedState.Clear();
    mSickCount = 0;
    mSickTime = 0.0f;
    mStatusTimer.Reset();
    mTimerStopped = false;
    mItemActionId = NO_ITEM_ACTION;
    mItemActionState = NO_ANIM_STATE;
    mItemActionPending = false;
    mVehicleState = 0;
    mLookAtActive = false;
    mAimObject = nullptr;
    mAimAngle = 0.0f;
    mMainStateMarker = false;
    mSpawnAnimation = tSpawnAnimation{};
    mForcedLayer2State = -1;
    mLayer2Locked = false;
    mForcedStateSet = false;
    mStateChangeMarker = false;
    mRequestedMainState = NO_ANIM_STATE;
    mFacialEnabled = true;
    mPendingPickup = nullptr;
    mUseTarget = nullptr;
    mLastHintTime = -1.0f;
    for (uint8_t& latch : mPromptLatches) latch = 0;
    mIdleTime = 0.0f;
    // The warpers' part: a new life starts with no partner and no warp armed.
    mAnimPartner.Clear();
    mAnimPartnerState = NO_ANIM_STATE;
    mAnimPartnerFlag = false;
    mDesiredHeading = 0.0f;
    mWarp = tWarperRecords{};
}

void cActorStatusInfo::Update(float elapsed) {
    mChaserCount = 0;
    if (mProtectionTimer > 0.0f) mProtectionTimer = std::max(0.0f, mProtectionTimer - elapsed);
    // Blocked time counts up from a negative value and stops at 0: -0.5 becomes -0.4 after a frame
    // of 0.1 seconds. A positive value is left as it is.
    if (mBlockedTime < 0.0f) mBlockedTime = std::min(0.0f, mBlockedTime + elapsed);
    // Measures one unbroken stay in the state set; a single frame outside it starts the count
    // again from 0.
    mTimeInAnimStateSet650 = IsInAnimStateSet650() ? mTimeInAnimStateSet650 + elapsed : 0.0f;
    AdvanceWarperTimers(mWarp.mPose, elapsed);
    // The ground under the actor, kept with its point and plane for this frame's readers.
    ProbeGround();
    // NPCs are left out, so neither the expiry of their status timer nor a pending stop is handled
    // from this update.
    if (AsHumanStatusInfo() != nullptr && !IsNPC()) UpdateStatusTimer();
    if (cHumanStatusInfo* human = AsHumanStatusInfo()) human->UpdateZombieScans(elapsed);
    // The weapon prompt is the local player's: asked once a frame, from that player's own update.
    cScene* scene = mActor != nullptr && !IsNPC() ? mActor->GetGameScene() : nullptr;
    if (scene != nullptr && static_cast<cGameActor*>(scene->GetPlayer(scene->GetLocalUserPlayer())) == mActor)
        UpdateWeaponPrompt(*scene);
}

void cActorStatusInfo::OnLevelStart() {}

// Despite its name this arms the protection timer, which Update then counts down to 0, and notes
// where the actor stood at that moment. The NPC length goes before the time of day, and without a
// time manager the day length is used.
void cActorStatusInfo::SelectDayNightTuning() {
    cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cTimeManager* time = ai != nullptr ? ai->GetTimeManager() : nullptr;
    if (IsNPC())
        mProtectionTimer = PROTECTION_NPC_SECONDS;
    else if (time != nullptr && time->IsNightTime())
        mProtectionTimer = PROTECTION_NIGHT_SECONDS;
    else
        mProtectionTimer = PROTECTION_DAY_SECONDS;
    if (mActor != nullptr) mProtectionPoint = mActor->GetPosition();
}

void cActorStatusInfo::DetachAll() {
    // The hit word, the grapple record, the contact list and the held zombie's let-go come with the
    // grapple and held-zombie records.
    mStatusTimer.Reset();
    // At most one pair is let go, the carried link before the carrier link.
    cGameActor* carrier = nullptr;
    cGameActor* carried = nullptr;
    // A link counts only when the other actor points back: the carried NPC must name this actor as
    // its partner, or this actor's partner must name it as carried. A one-sided link is cleared
    // below without a broadcast.
    if (cGameActor* other = mCarriedActor.Get(); other != nullptr && other->IsNPC() &&
                                                 other->GetStatusInfo().mPartner.Get() == mActor) {
        carrier = mActor;
        carried = other;
    } else if (cGameActor* other = mPartner.Get();
               other != nullptr && other->GetStatusInfo().mCarriedActor.Get() == mActor) {
        carrier = other;
        carried = mActor;
    }
    cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (carrier != nullptr && broadcasts != nullptr) {
        cAttachToNPCBroadcastEvent event;
        event.SetKind2(carrier, carried);
        // Sent while the links of both actors are still in place, so a handler run during the
        // broadcast can still read them. The routing keeps the event on this machine.
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    }
    mCarriedActor.Clear();
    mPartner.Clear();
    // The links above are cleared even for an unbound status; only the forced animation states
    // need the actor.
    if (mActor == nullptr) return;
    mActor->ForceAnimState(mActor->IsSurvivorNPC() ? SURVIVOR_IDLE_STATE : CASUAL_IDLE_STATE,
                           cGameActor::MAIN_ANIM_CONTROLLER);
    mActor->ForceAnimState(UPPER_BODY_EMPTY_STATE, cGameActor::UPPER_BODY_ANIM_CONTROLLER);
}

void cActorStatusInfo::UpdateStatusTimer() {
    tStatusTimer& timer = mStatusTimer;
    // The debug switches go before the normal expiry. While the injured switch is set, the timer
    // is put back to running each frame and the expiry test is not reached, so it cannot run out.
    if (gConfig.force_injured_state != 0) {
        timer.mStart = 0.0f;
        timer.mEnd = 1.0f;
        timer.mRunning = true;
        timer.mStopPending = false;
    } else if (gConfig.force_non_injured_state != 0) {
        timer.StopNow();
    } else if (timer.mRunning &&
               (timer.mStopPending || (timer.mEnd > timer.mStart && Now() > timer.mEnd))) {
        // Reached for a pending stop or a passed end time. A timer whose end equals its start, as
        // after a start with duration 0, does not expire by the clock and waits for a stop
        // request.
        StopStatusTimer();
    }
}

void cActorStatusInfo::OnStatusTimerStopEvent() {
    // A timer in timed mode ignores the stop event and runs until its end time; only the other
    // modes can be ended this way.
    if (mStatusTimer.mMode != TIMER_MODE_TIMED) StopStatusTimer();
}

void cActorStatusInfo::OnStatusTimerStopEvent(const void* object, bool objectFlag) {
    if (object != nullptr && !objectFlag) OnStatusTimerStopEvent();
}

bool cActorStatusInfo::CanInteractWith(cGameActor* other) const {
    // Permission alone is not enough: the other actor's main controller must also have a
    // transition for the interact state from where it is, or the interaction could not be played.
    if (other == nullptr || !IsInteractionAllowed(other)) return false;
    cAnimStateController* main = other->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    return main != nullptr && main->HasTransitionFor(INTERACT_STATE);
}

// ---- Health and damage ----

namespace {

// A survivor's health is its definition's, loaded from "HealthAmount".
cNPCItem* SurvivorDefinition(const cGameActor* actor) {
    // Null for other actors and for a survivor without a spawn character. GetHealth and SetHealth
    // both fall back to the status's own value then, so they read and write the same place.
    return actor != nullptr && actor->IsSurvivorNPC() ? actor->GetSpawnCharacter() : nullptr;
}

}  // namespace

float cActorStatusInfo::GetHealth() const {
    if (const cNPCItem* definition = SurvivorDefinition(mActor)) return definition->mCurrentHealth;
    return mHealth;
}

void cActorStatusInfo::SetHealth(float health) {
    if (cNPCItem* definition = SurvivorDefinition(mActor)) {
        definition->mCurrentHealth = health;
        return;
    }
    mHealth = health;
}

void cActorStatusInfo::RecordDamage(const tHitInfo& hit) {
    const int32_t kind = GetHitKey(hit);
    const float now = Now();
    // The slot is chosen in four steps: the entry already kept for this hit, an empty one, the
    // first one gone stale, and last the oldest. A repeated hit thus refreshes its entry and does
    // not fill the log with copies.
    int32_t slot = FindHitEntry(mDamageLog, hit, kind);
    tHitEntry* entries = mDamageLog.mEntries;
    if (slot < 0) {
        for (int32_t i = 0; i < tDamageLog::NUM_ENTRIES && slot < 0; ++i)
            if (entries[i].mTime == 0.0f) slot = i;
    }
    if (slot < 0) {
        for (int32_t i = 0; i < tDamageLog::NUM_ENTRIES && slot < 0; ++i)
            if (entries[i].mTime < now - DAMAGE_STALE_SECONDS) slot = i;
    }
    if (slot < 0) {
        // Every entry is in use and recent, so the oldest gives way: with times 12, 9 and 10 the
        // entry of time 9 is overwritten.
        slot = 0;
        for (int32_t i = 1; i < tDamageLog::NUM_ENTRIES; ++i)
            if (entries[i].mTime < entries[slot].mTime) slot = i;
    }
    // The entry must be filled completely before the sort, which may move it to another slot and
    // leave this reference on a different hit.
    tHitEntry& entry = entries[slot];
    entry.mKey = kind;
    entry.mTime = now;
    entry.mAmount = hit.mDamage;
    entry.mHitKind = hit.mAttackType;
    entry.mAttackId = hit.mAttackId;
    entry.mAttacker = hit.mAttacker;
    entry.mVictim = hit.mVictim;
    entry.mWeaponId = hit.mWeaponProp != nullptr ? hit.mWeaponProp->GetInstanceId() : -1;
    // Most recent first; the empty entries (time 0) last.
    std::stable_sort(entries, entries + tDamageLog::NUM_ENTRIES, [](const tHitEntry& a, const tHitEntry& b) {
        if ((a.mTime == 0.0f) != (b.mTime == 0.0f)) return b.mTime == 0.0f;
        return a.mTime > b.mTime;
    });
}

bool cActorStatusInfo::ShouldIgnoreHit(const tHitInfo& hit) const {
    // Shrugging off needs the victim's own animation event to be active, and a hit marked as
    // reaction blocked is not tested any further.
    if (mActor == nullptr || hit.mReactionBlocked || !mActor->HasActiveAnimEvent(EVENT_SHRUG_OFF)) return false;
    const cZombieInfo* zombie = hit.mAttackerZombie;
    // Zombies of kinds 22 to 26, both ends included, break through the shrug-off, as rerodipath
    // NPC attackers do below.
    if (zombie != nullptr && zombie->mKind >= 22 && zombie->mKind <= 26) return false;
    const cGameActor* attacker = hit.mAttacker;
    // A survivor attacker protects its hit while its NPC status info holds its linked object; that
    // status info comes with the NPC's own record, so a survivor's hit counts as unprotected until then.
    if (attacker != nullptr && attacker->IsRerodipathNPC()) return false;
    return true;
}

bool cActorStatusInfo::CanReactToHit(bool fatal, const tHitInfo& hit) const {
    // Without an actor there is nothing to protect, so the hit is let through.
    if (mActor == nullptr) return true;
    // The automated-play switch is one of the debug switches, not built yet; god mode stands alone.
    if (mActor->IsPlayer() && !mActor->IsRemote() && gConfig.vardo_in_god_mode) return false;
    // The attacker's hit-through event skips only the protected state and the shrug-off test. God
    // mode, the rerodipath guard and the survivor protection still stop such a hit.
    const bool hitThrough = (hit.mAttacker != nullptr && hit.mAttacker->HasActiveAnimEvent(EVENT_HIT_THROUGH));
    if (!hitThrough) {
        if (IsInHitProtectedState() || ShouldIgnoreHit(hit)) return false;
    }
    // The shrug-off event is tested again here for rerodipath NPCs, so for them it also holds
    // against a hit-through attack and against the attackers that ShouldIgnoreHit lets pass.
    if (mActor->IsRerodipathNPC() &&
        (mActor->HasActiveAnimEvent(EVENT_RERODIPATH_GUARD) || mActor->HasActiveAnimEvent(EVENT_SHRUG_OFF)))
        return false;
    if (mActor->IsSurvivorNPC() && mPlayerProtected) return false;
    // A fatal hit is judged by its own set of blocking states; the states that merely block a
    // reaction do not hold it back.
    if (fatal) return !IsInFatalBlockingState();
    if (!IsInReactionBlockingState()) return true;
    // In a reaction-blocking state one case still passes: the actor is already in a hit reaction
    // and its zombie-hold event is active, so a new reaction may replace the old one.
    return IsInHitReaction() && mActor->HasActiveAnimEvent(EVENT_ZOMBIE_HOLD);
}

// ---- Held objects ----

namespace {

constexpr int32_t DROP_LET_GO = 1;
constexpr int32_t ATTACH_PUSHABLE_TO_PLAYER = 20;
constexpr int32_t ATTACH_VALUE_DROP = 9;

}  // namespace

void cActorStatusInfo::SetHeldObjectByBone(cDynamicProp* object, int32_t bone) {
    int32_t slot = -1;
    switch (bone) {
        case BONE_LEFT_HAND_PROP: slot = HOLD_LEFT_HAND; break;
        case BONE_RIGHT_HAND_PROP: slot = HOLD_RIGHT_HAND; break;
        case BONE_HEAD: slot = HOLD_HEAD; break;
        case BONE_PROP_PELVIS: slot = HOLD_PELVIS; break;
        default: return;
    }
    // Reached only with one of the four slots chosen; a bone without a slot has returned above and
    // leaves the slots as they were.
    mHoldSlots[slot] = tPropHandle::Of(object);
}

void cActorStatusInfo::ReleaseHeldObject(const cDynamicProp* object) {
    // The item action ends before the object is looked at, so a null object or a worn item ends it
    // too. The time is set separately because SetItemAction leaves it alone when the action is
    // null.
    SetItemAction(nullptr, -1);
    mItemActionTime = -1.0f;
    if (object == nullptr) return;
    // A worn item stays in its slot: the clothing takes it off, not a release.
    const cPhysicsItem* physics = object->mItemDef != nullptr ? object->mItemDef->As<cPhysicsItem>() : nullptr;
    if (physics != nullptr && physics->mBodyPartClothingIsAttachedTo != 0) return;
    for (tPropHandle& slot : mHoldSlots) {
        if (slot.Get() != object) continue;
        slot.Clear();
        return;
    }
}

namespace {

// Set from outside through SetCompoundParentQuery. Until then no prop has a compound parent, and
// GetHeldObject answers with the prop in the slot itself.
tCompoundParentQuery gCompoundParentQuery = nullptr;

}  // namespace

void SetCompoundParentQuery(tCompoundParentQuery query) { gCompoundParentQuery = query; }

cDynamicProp* GetCompoundParent(const cDynamicProp* prop) {
    return prop != nullptr && gCompoundParentQuery != nullptr ? gCompoundParentQuery(prop) : nullptr;
}

cDynamicProp* cActorStatusInfo::GetHeldObject() const {
    // The order decides when several slots are filled: the right hand wins over the left, then the
    // head, then the pelvis. A handle whose prop no longer resolves is passed over.
    for (int32_t slot : {HOLD_RIGHT_HAND, HOLD_LEFT_HAND, HOLD_HEAD, HOLD_PELVIS}) {
        cDynamicProp* prop = mHoldSlots[slot].Get();
        if (prop == nullptr) continue;
        // A part of a compound prop answers for the compound.
        if (cDynamicProp* compound = GetCompoundParent(prop)) return compound;
        return prop;
    }
    return nullptr;
}

// Differs from GetHeldObject in two ways: the pelvis slot is not searched, and a part of a
// compound prop is returned as the part, not as the compound.
cDynamicProp* cActorStatusInfo::GetHeldProp() const {
    for (int32_t slot : {HOLD_RIGHT_HAND, HOLD_LEFT_HAND, HOLD_HEAD})
        if (cDynamicProp* prop = mHoldSlots[slot].Get()) return prop;
    return nullptr;
}

// The head slot is emptied along with the hands, but the pelvis slot keeps its prop.
void cActorStatusInfo::ClearHandSlots() {
    for (int32_t slot : {HOLD_LEFT_HAND, HOLD_RIGHT_HAND, HOLD_HEAD}) mHoldSlots[slot].Clear();
}

// Compares with the prop in the slot itself, so a compound answers false when only one of its
// parts is held. The head slot does not count as a hand.
bool cActorStatusInfo::IsInHandSlot(const cDynamicProp* object) const {
    return object != nullptr && (mHoldSlots[HOLD_LEFT_HAND].Get() == object || mHoldSlots[HOLD_RIGHT_HAND].Get() == object);
}

void cActorStatusInfo::DropHeldObject(int32_t mode) {
    // The mode is noted even when nothing is sent. The slots and links are not cleared here: this
    // method only broadcasts the drop, first for a carried actor, then for a pushable, then for a
    // plain prop, and sends one event at most.
    mDropMode = mode;
    cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || mode != DROP_LET_GO) return;
    // The definitions keep no flag words yet, so a mode-0 drop of a flagged object sends nothing (the
    // item definitions answer that flag).
    if (cGameActor* carried = mCarriedActor.Get()) {
        cAttachToNPCBroadcastEvent event;
        event.SetKind2(mActor, carried);
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return;
    }
    cDynamicProp* held = GetHeldObject();
    if (held == nullptr) return;
    const cDynamicPropExtension* extension = held->GetExtension();
    cPushable* pushable = extension != nullptr ? extension->mParentLink.mParent.GetPushable() : nullptr;
    if (pushable != nullptr) {
        cAttachPropToPlayerBroadcastEvent event(ATTACH_PUSHABLE_TO_PLAYER);
        event.mActor = mActor;
        // The event names the prop that owns the pushable, not the held prop through which it was
        // found.
        event.mProp = pushable->GetOwner();
        event.mAttachType = 1;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return;
    }
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(mActor, held, ATTACH_VALUE_DROP, false);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// ---- Vehicles and links ----

void cActorStatusInfo::SetRiddenVehicle(cSceneObject* prop) { mRiddenProp = prop; }

cVehicle* cActorStatusInfo::GetVehicle() const {
    if (gConfig.enable_prolog_experience) {
        // With the prologue switch on, a partner's vehicle is the answer even when it is null. The
        // partner's field is read directly, since calling GetVehicle there would recurse without
        // end between two actors that are each other's partner.
        if (const cGameActor* partner = mPartner.Get()) return partner->GetStatusInfo().mVehicle;
    }
    return mVehicle;
}

void cActorStatusInfo::SetLinkedObject(cSceneObject* object) { mLinkedObject = object; }

cGameActor* cActorStatusInfo::GetLinkedActor() const {
    cGameActor* linked = mLinkedActor.Get();
    // An inactive actor is hidden from the caller, but the link itself stays and answers again
    // once the actor is active.
    return linked != nullptr && !linked->IsInactive() ? linked : nullptr;
}

void cActorStatusInfo::SetMoveTarget(int32_t kind, const COORD3& from, const COORD3& to) {
    mMoveTargetKind = kind;
    mMoveTargetFrom = from;
    mMoveTargetTo = to;
}

int32_t cActorStatusInfo::GetMoveTarget(COORD3& from, COORD3& to) const {
    from = mMoveTargetFrom;
    to = mMoveTargetTo;
    return mMoveTargetKind;
}

void cActorStatusInfo::SetItemAction(const tItemAction* action, int32_t value) {
    mItemAction = action;
    mItemActionValue = value;
    // Only a new action is stamped; clearing one keeps the old time unless the caller resets it,
    // as ReleaseHeldObject does.
    if (action != nullptr) mItemActionTime = Now();
}

void cActorStatusInfo::ClearPushVelocity() {
    mPushVelocitySet = false;
    mPushVelocity = COORD3(0.0f, 0.0f, 0.0f);
}

tPropHandle* cActorStatusInfo::AttachedPropLink(int32_t kind) {
    switch (kind) {
        case tActorAttachments::KIND_VEHICLE: return &mAttachedVehicle;
        case tActorAttachments::KIND_PUSHABLE: return &mAttachedPushable;
        case tActorAttachments::KIND_ROLLABLE: return &mAttachedRollable;
        case tActorAttachments::KIND_CANNON: return &mAttachedCannon;
        default: return nullptr;
    }
}

bool cActorStatusInfo::AttachObject(int32_t kind, cDynamicProp* prop, cGameActor* actor) {
    if (kind == tActorAttachments::KIND_ACTOR) {
        if (actor == nullptr || !mAttachments.Add(kind, tPropHandle{}, tActorHandle::Of(actor))) return false;
        mCarriedActor = tActorHandle::Of(actor);
        return true;
    }
    tPropHandle* link = AttachedPropLink(kind);
    // Adding to the list is the last test and the gate: if the kind is already attached or the
    // list is full, the link stays as it was, which keeps list and link in step.
    if (link == nullptr || prop == nullptr || !mAttachments.Add(kind, tPropHandle::Of(prop), tActorHandle{}))
        return false;
    *link = tPropHandle::Of(prop);
    return true;
}

void cActorStatusInfo::DetachObject(int32_t kind) {
    if (kind == tActorAttachments::KIND_ACTOR) {
        mAttachments.Remove(nullptr, mCarriedActor.Get());
        mCarriedActor.Clear();
        return;
    }
    tPropHandle* link = AttachedPropLink(kind);
    if (link == nullptr) return;
    // The list entry is found through the link, so it must be removed before the link is cleared.
    mAttachments.Remove(link->Get(), nullptr);
    link->Clear();
    if (kind == tActorAttachments::KIND_VEHICLE) mVehicleState = 0;
}

void cActorStatusInfo::StartMover(const COORD3& velocity, float duration) {
    mMover.mVelocity = velocity;
    mMover.mAccumulated = COORD3(0.0f, 0.0f, 0.0f);
    mMover.mDuration = duration;
    mMover.mStartTime = Now();
}

void cActorStatusInfo::RecordPush(const COORD3& push, float duration) {
    // Unlike StartMover, a push during a running mover keeps what has been accumulated, so the new
    // push builds on the old one. Only a mover that is not running is wiped first.
    if (!(mMover.mStartTime > 0.0f)) mMover = tLinearMover{};
    mMover.mVelocity = push;
    mMover.mDuration = duration;
    mMover.mStartTime = Now();
}

void cActorStatusInfo::UpdateMover(float elapsed) {
    // A start time above 0 is the sign of a running mover.
    if (!(mMover.mStartTime > 0.0f)) return;
    // A mover without a duration pushes once with its whole velocity.
    const float share = mMover.mDuration > 0.0f ? elapsed / mMover.mDuration : 1.0f;
    mMover.mAccumulated = mMover.mAccumulated + mMover.mVelocity * share;
    // The running sum is the push, so it grows over the duration: velocity 10 over 1 second with
    // frames of 0.1 gives 1 in the first frame and 2 in the second. It is copied here because the
    // next step may wipe the mover, and the last push must still be delivered.
    const COORD3 push = mMover.mAccumulated;
    if (!(mMover.mDuration > 0.0f) || Now() - mMover.mStartTime > mMover.mDuration) mMover = tLinearMover{};
    mPushVelocity = push;
    mPushVelocitySet = true;
}

// ---- Animation request ----

bool cActorStatusInfo::SetAnimRequest(int32_t state, cGameActor* target, void* heldObject, int32_t value, float x,
                                      float y, float z, float heading, uint32_t flags) {
    mAnimRequest.mState = state;
    mAnimRequest.mTarget = target;
    mAnimRequest.mHeldObject = heldObject;
    mAnimRequest.mValue = value;
    mAnimRequest.mPosition = COORD3(x, y, z);
    mAnimRequest.mHeading = heading;
    mAnimRequest.mFlag = (flags & 1u) != 0 ? 1 : 0;
    // The request's flags are not in bit order: entry i takes the bit listed at i. Flags of 0x212
    // have bits 1, 4 and 9 set, which fill entries 0, 1 and 6. Bits 7 and 8 are not read.
    static constexpr int32_t FLAG_BITS[7] = {1, 4, 2, 3, 5, 6, 9};
    for (int32_t i = 0; i < 7; ++i) mAnimRequest.mFlags[i] = (flags >> FLAG_BITS[i]) & 1u;
    return ((flags >> 9) & 1u) != 0;
}

void cActorStatusInfo::ClearAnimRequest() { mAnimRequest.Init(); }

// ---- Timed states and status effects ----

void cActorStatusInfo::StartTimedState(float duration, int32_t value, int32_t kind) {
    const float now = Now();
    mTimedState.mStart = mTimedState.mLastUpdate = now;
    mTimedState.mEnd = now + duration;
    mTimedState.mValue = value;
    mTimedState.mKind = kind;
    mTimedState.mActive = true;
    // The timed state is active whatever happens here. The status timer follows only for a long
    // enough duration and a kind that allows it, and it may still refuse while disabled or paused.
    if (duration > TIMER_MIN_SECONDS && kind != TIMED_KIND_NO_TIMER) StartStatusTimer(duration);
}

bool cActorStatusInfo::StartStatusTimer(float duration) {
    const cGame* game = cGame::Instance();
    // Without a game instance the front end counts as not paused, so the timer can still start.
    return mStatusTimer.Start(duration, TIMER_MODE_TIMED, Now(), game != nullptr && game->IsFrontEndSystemPaused());
}

void cActorStatusInfo::StopStatusTimer() {
    // The mark is set only when the stop interrupted a running actor. Nothing here takes it back
    // when a later stop answers false.
    if (mStatusTimer.Stop(IsRunning(), IsIdleOrEating())) mTimerStopped = true;
}

// Value and kind stay readable after the state ends, and the status timer is not stopped with it.
void cActorStatusInfo::ClearTimedState() {
    mTimedState.mStart = mTimedState.mEnd = 0.0f;
    mTimedState.mLastUpdate = -1.0f;
    mTimedState.mActive = false;
}

void cActorStatusInfo::StartSickness() {
    // The timed state starts the timer for the same 60 seconds.
    StartTimedState(SICKNESS_SECONDS, SICKNESS_VALUE, 0);
}

void cActorStatusInfo::ClearSickness() {
    mSickCount = 0;
    mSickTime = 0.0f;
    ClearTimedState();
}

bool cActorStatusInfo::HasStatusEffect(int32_t id) const {
    // A slot can still hold the id with no time left; that does not count as having the effect.
    for (const tStatusEffect& effect : mStatusEffects)
        if (effect.mId == id && effect.mTime > 0.0f) return true;
    return false;
}

bool cActorStatusInfo::AddStatusEffect(int32_t id, float time) {
    // The free mark is itself an id value, so adding it would match an empty slot and report
    // success for no effect.
    if (id == tStatusEffect::FREE) return false;
    for (tStatusEffect& effect : mStatusEffects) {
        if (effect.mId != id) continue;
        // The longer time wins: with 5 seconds left, adding 3 keeps 5 and adding 8 gives 8.
        // Looking for the id before a free slot keeps one effect from taking two slots.
        effect.mTime = std::max(effect.mTime, time);
        return true;
    }
    for (tStatusEffect& effect : mStatusEffects) {
        if (effect.mId != tStatusEffect::FREE) continue;
        effect.mId = id;
        effect.mTime = time;
        return true;
    }
    // All slots are taken by other effects; the new one is dropped and no running effect is pushed
    // out.
    return false;
}
