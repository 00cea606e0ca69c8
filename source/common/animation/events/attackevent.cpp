// Attack windows: the record's reset and names, their finishing rule, and the hand-over of the record
// to the combat operations on both sides.
#include "source/common/animation/events/attackevent.h"

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/meleesweep.h"

namespace {

// The melee sweep asks the event that opens an attack window whether it sweeps: an attack window does
// when it is a hand-to-hand or a weapon attack. It names no hold slot, so the sweep's default stands.
bool AttackEventSweeps(const cAnimEvent& event, meleesweep::tSweepEventInfo& info) {
    // The query is handed the event base, so the cast picks out attack windows; for another kind
    // of event the info stays untouched.
    const auto* attack = dynamic_cast<const cAttackEvent*>(&event);
    if (attack == nullptr) return false;
    info.mHandToHand = attack->GetAttackInfo().mHandToHandAttack;
    info.mWeapon = attack->GetAttackInfo().mWeaponAttack;
    return true;
}

// The comma expression installs the query during static initialisation; the bool exists only to
// give that assignment a place to run.
const bool gSweepQueryAnswered = (meleesweep::gSweepEventQuery = &AttackEventSweeps, true);

}  // namespace

namespace {

// The class's three enumerated properties, read as text one object at a time.
struct tAttackScratch {
    cStringName mAttackName;
    cStringName mHitReactionName;
    cStringName mFatalReactionName;
    void Clear() {
        mAttackName = cStringName::Empty();
        mHitReactionName = cStringName::Empty();
        mFatalReactionName = cStringName::Empty();
    }
};
// One scratch serves all attack events, so registering, reading and finishing one event must be
// complete before the next is registered. Being a function static, it is built on first use, even
// if an event is constructed during static initialisation.
tAttackScratch& Scratch() {
    static tAttackScratch scratch;
    return scratch;
}

constexpr float MIN_MAGNITUDE = 1.0e-20f;

cDynamicProp* GrappleWeapon(const cHumanStatusInfo& status) {
    // Props keep no broken state yet (the prop life handler answers it), so a held right-hand prop
    // is the weapon.
    cDynamicProp* right = status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Get();
    if (right != nullptr) return right;
    return status.mHoldSlots[cActorStatusInfo::HOLD_LEFT_HAND].Get();
}

}  // namespace

// The record is reset first, so the pointer back to this event is set on an already cleared
// record.
cAttackEvent::cAttackEvent() {
    mAttack.Reset();
    mAttack.mEvent = this;
    Scratch().Clear();
}

void cAttackEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    tAttackScratch& scratch = Scratch();
    // An event that leaves a name out must not see the previous event's text.
    scratch.Clear();
    RegisterAnimProperty("AttackName", ANIM_PROPERTY_STRING, &scratch.mAttackName);
    RegisterAnimProperty("HitReactionName", ANIM_PROPERTY_STRING, &scratch.mHitReactionName);
    RegisterAnimProperty("FatalReactionName", ANIM_PROPERTY_STRING, &scratch.mFatalReactionName);
    // The order is the limb index: "LeftHand" fills mLimbs[0] and "Head" mLimbs[4], and
    // CopyActiveLimbs carries the same indices into the record. Raising NUM_LIMBS without adding a
    // name would register a null name.
    static const char* const LIMB_NAMES[tAttackInfo::NUM_LIMBS] = {"LeftHand", "RightHand", "LeftFoot", "RightFoot",
                                                                   "Head"};
    for (int32_t i = 0; i < tAttackInfo::NUM_LIMBS; ++i)
        RegisterAnimProperty(LIMB_NAMES[i], ANIM_PROPERTY_BOOL, &mLimbs[i]);
    tAttackInfo& a = mAttack;
    // Fields are passed as untyped pointers, so the compiler cannot check a row's type against its
    // field; a float row on a bool field would compile. Keep the two in step when adding a
    // property.
    const struct {
        const char* mName;
        int32_t mType;
        void* mField;
    } properties[] = {
        {"HandToHandAttack", ANIM_PROPERTY_BOOL, &a.mHandToHandAttack},
        {"WeaponAttack", ANIM_PROPERTY_BOOL, &a.mWeaponAttack},
        {"PushableAttack", ANIM_PROPERTY_BOOL, &a.mPushableAttack},
        {"StompAttack", ANIM_PROPERTY_BOOL, &a.mStompAttack},
        {"GrappleAttack", ANIM_PROPERTY_BOOL, &a.mGrappleAttack},
        {"WearableAttack", ANIM_PROPERTY_BOOL, &a.mWearableAttack},
        {"RadiusAttack", ANIM_PROPERTY_BOOL, &a.mRadiusAttack},
        {"AttackRadius", ANIM_PROPERTY_FLOAT, &a.mAttackRadius},
        {"IsArcAttack", ANIM_PROPERTY_BOOL, &a.mIsArcAttack},
        {"AngleWindowSize", ANIM_PROPERTY_FLOAT, &a.mAngleWindowSize},
        {"AngleWindowCenter", ANIM_PROPERTY_FLOAT, &a.mAngleWindowCenter},
        {"PositionOffsetZ", ANIM_PROPERTY_FLOAT, &a.mPositionOffsetZ},
        {"SingleTarget", ANIM_PROPERTY_BOOL, &a.mSingleTarget},
        {"DontSliceLimbs", ANIM_PROPERTY_BOOL, &a.mDontSliceLimbs},
        {"PlayMissAnimIfSingleTarget", ANIM_PROPERTY_BOOL, &a.mPlayMissAnimIfSingleTarget},
        {"ThrowAtClosestZombie", ANIM_PROPERTY_BOOL, &a.mThrowAtClosestZombie},
        {"LobAtZombieAhead", ANIM_PROPERTY_BOOL, &a.mLobAtZombieAhead},
        {"PlacePropOnZombie", ANIM_PROPERTY_BOOL, &a.mPlacePropOnZombie},
        {"GrabAndGrappleZombie", ANIM_PROPERTY_BOOL, &a.mGrabAndGrappleZombie},
        {"ReleaseGrabbedZombie", ANIM_PROPERTY_BOOL, &a.mReleaseGrabbedZombie},
        {"ZombieTagJumpingActors", ANIM_PROPERTY_BOOL, &a.mZombieTagJumpingActors},
        {"PushAsideAttack", ANIM_PROPERTY_BOOL, &a.mPushAsideAttack},
        {"AttackEffectiveness", ANIM_PROPERTY_FLOAT, &a.mAttackEffectiveness},
        {"TriggerWeapon", ANIM_PROPERTY_BOOL, &a.mTriggerWeapon},
        {"MaxHeightDiff", ANIM_PROPERTY_FLOAT, &a.mMaxHeightDiff},
        {"IsGrabZombieFromBehindMelee", ANIM_PROPERTY_BOOL, &a.mIsGrabZombieFromBehindMelee},
        {"IsGrabZombieFromFrontMelee", ANIM_PROPERTY_BOOL, &a.mIsGrabZombieFromFrontMelee},
        {"MinHitMagnitude", ANIM_PROPERTY_FLOAT, &a.mMinHitMagnitude},
        {"MaxHitMagnitude", ANIM_PROPERTY_FLOAT, &a.mMaxHitMagnitude},
    };
    for (const auto& property : properties) RegisterAnimProperty(property.mName, property.mType, property.mField);
}

// Turns the scratch texts into indices, which also empties them, then repairs numbers that were
// left out or are too small. An event without a usable attack type or hit reaction fails here,
// after the repairs.
bool cAttackEvent::Finish() {
    tAttackScratch& scratch = Scratch();
    mAttack.mAttackType = FinishEnumeratedName(scratch.mAttackName, gAttackTypeNames, tAttackInfo::NUM_ATTACK_TYPES);
    mAttack.mHitReaction =
        FinishEnumeratedName(scratch.mHitReactionName, gHitReactionNames, tAttackInfo::NUM_HIT_REACTIONS);
    const int32_t fatal =
        FinishEnumeratedName(scratch.mFatalReactionName, gHitReactionNames, tAttackInfo::NUM_HIT_REACTIONS);
    // The fatal reaction is optional: without a match the field keeps the value it had, and the
    // event does not fail for it.
    if (fatal != tAttackInfo::NO_HIT_REACTION) mAttack.mFatalReaction = fatal;
    if (mAttack.mAttackEffectiveness <= 0.0f) mAttack.mAttackEffectiveness = 1.0f;
    if (mAttack.mMinHitMagnitude < MIN_MAGNITUDE) mAttack.mMinHitMagnitude = 1.0f;
    if (mAttack.mMaxHitMagnitude < MIN_MAGNITUDE) mAttack.mMaxHitMagnitude = 1.0f;
    // Has to follow the two floors, which can turn the range round: a minimum of 0 and a maximum
    // of 0.5 become 1 and 0.5, and this line lifts the maximum to 1.
    if (mAttack.mMaxHitMagnitude < mAttack.mMinHitMagnitude) mAttack.mMaxHitMagnitude = mAttack.mMinHitMagnitude;
    return mAttack.HasAttackType() && mAttack.HasHitReaction();
}

// Refreshes the limbs in the record from those read from the file. The record belongs to the
// event, which characters share, so the copy is made right before a melee hand-over and must not
// be taken as one actor's lasting state.
void cAttackEvent::CopyActiveLimbs() const {
    for (int32_t i = 0; i < tAttackInfo::NUM_LIMBS; ++i) mAttack.mActiveLimbs[i] = mLimbs[i];
}

// Takes one of three exclusive paths: fire the held weapon, deliver a grapple hit from an NPC, or
// open an ordinary attack. Only the last calls BeginAttack, while OnActorLoseFocus calls EndAttack
// whichever path was taken.
void cAttackEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The event is used up here even when nothing is held or the held prop is no player weapon; no
    // attack time is stamped and no attack window opens.
    if (mAttack.mTriggerWeapon) {
        cDynamicProp* held = status.GetHeldObject();
        cDynamicPropExtension* behaviour = held != nullptr ? held->GetExtension() : nullptr;
        if (cPlayerWeapon* weapon = behaviour != nullptr ? behaviour->AsPlayerWeapon() : nullptr)
            weapon->FireAttack(actor, mAttack);
        return;
    }
    // A grapple attack by an actor without NPC status falls through to the ordinary attack below.
    if (mAttack.mGrappleAttack && actor->HasNPCStatusInfo()) {
        cGameActor* victim = status.mAnimEvents.mGrappledActor.Get();
        if (victim == nullptr) return;
        status.mAnimEvents.mAttackTime = animevents::GameTimeInFrames(actor);
        tHitInfo hit;
        hit.mAttacker = actor;
        hit.mVictim = victim;
        hit.mHitDirection = actor->GetHeading();
        // The victim's own position stands in for the contact point and, on the next line, for the
        // source of the damage; no limb or weapon position is involved.
        hit.mContactPoint = victim->GetStatusInfo().GetPosition();
        hit.mRerodiHitDamageSourcePos = hit.mContactPoint;
        hit.mAttackType = tHitInfo::ClampAttackType(GRAPPLE_HIT_TYPE);
        hit.mDamage = 0.0f;
        if (mAttack.mWeaponAttack) hit.mWeaponProp = GrappleWeapon(status);
        // Cleared before ProcessHit, since clearing afterwards would also wipe a flag set while
        // the hit is processed. It is cleared even when there is no AI manager to take the hit.
        victim->GetStatusInfo().mPendingHit = false;
        if (ai != nullptr) {
            ai->ProcessHit(hit);
            animevents::CountHit();
        }
        return;
    }
    // Time and limbs are written before BeginAttack, so they are already current when it receives
    // the actor and the record.
    status.mAnimEvents.mAttackTime = animevents::GameTimeInFrames(actor);
    CopyActiveLimbs();
    if (ai != nullptr) ai->BeginAttack(actor, mAttack);
}

void cAttackEvent::OnActorUpdate(cGameActor* actor) const {
    if (actor == nullptr) return;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    if (ai == nullptr) return;
    // For a remote actor the weapon flag wins when both attack kinds are set, and a hand-to-hand
    // attack that pushes aside gets no update.
    if (actor->IsRemote()) {
        if (mAttack.mWeaponAttack) {
            ai->UpdateRemoteWeaponAttack(actor, mAttack);
        } else if (mAttack.mHandToHandAttack && !mAttack.mPushAsideAttack) {
            // Gaining focus returns early for actors that are not local, so the limbs are copied
            // here, in each update, instead.
            CopyActiveLimbs();
            ai->UpdateRemoteMeleeAttack(actor, mAttack);
        }
        return;
    }
    // Actors in other roles get no attack update.
    if (actor->mRole == ROLE_PLAYER) {
        ai->UpdateAttack(actor, mAttack);
    } else if (actor->mRole == ROLE_NPC) {
        if (actor->IsRerodipathNPC())
            ai->UpdateRerodipathAttack(actor, mAttack);
        else
            ai->UpdateAttack(actor, mAttack);
    }
}

void cAttackEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    // EndAttack runs before the target and the hold are cleared below, so it still finds them as
    // the attack left them.
    if (cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor))) ai->EndAttack(actor, mAttack);
    tAnimEventStatus& events = actor->GetStatusInfo().mAnimEvents;
    events.mAttackTarget = nullptr;
    // A push-aside attack leaves the hold as it is. Otherwise the hold flag drops, but the link to
    // the zombie is cut only if the grapple was marked as released.
    if (events.mHoldZombie && !mAttack.mPushAsideAttack) {
        events.mHoldZombie = false;
        cZombieGrapple& grapple = actor->GetStatusInfo().mGrapple;
        if (grapple.mHeldZombieReleased) {
            grapple.mHeldZombieReleased = false;
            // The zombie is fetched before the handle is cleared, because its body part still has
            // to forget the actor; clearing first would lose the way to it and leave one side of
            // the link standing.
            if (cZombieInfo* zombie = grapple.GetHeldZombie()) {
                grapple.mHeldZombie.Clear();
                if (tZombieBodyPart* body = zombie->mBodyPart) {
                    body->mGrapplingActor = nullptr;
                    body->mPreviousHolder = nullptr;
                }
            }
        }
    }
    events.mThrowPending = false;
}

// Attacks that trigger no weapon go to the AI manager; the others fire the gun the zombie holds.
// This runs in each step that overlaps the event, so a trigger window spanning three steps sends
// three shots.
void cAttackEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    if (zombie == nullptr) return;
    cScene* scene = animevents::SceneOf(zombie);
    if (!mAttack.mTriggerWeapon) {
        if (cAIManager* ai = animevents::AIManagerOf(scene)) ai->UpdateZombieAttack(zombie, mAttack);
        return;
    }
    cDynamicProp* held = zombie->mBodyPart != nullptr ? zombie->mBodyPart->mHeldProp : nullptr;
    cDynamicPropExtension* behaviour = held != nullptr ? held->GetExtension() : nullptr;
    // Only the machine that owns the zombie sends the shot, so one shot is not broadcast by
    // several machines. A zombie without a body part, a held prop or a gun sends nothing.
    if (!zombie->IsLocallyOwned() || behaviour == nullptr || behaviour->AsGun() == nullptr) return;
    cGunShotFiredBroadcastEvent shot;
    shot.mGunShotType = 2;
    shot.mShooter.mKind = tEventObjectRef::KIND_ZOMBIE;
    shot.mShooter.mZombie = zombie;
    shot.mProp = held;
    // The shot starts at the zombie's position, not at the prop's.
    shot.mShotStartPosition = zombie->GetPosition();
    animevents::SendFromScene(scene, shot, __FILE__, __LINE__);
}
