// Zombie interaction and grapple events: the actor side for actors this machine drives, the zombie
// side from the zombie's own frame step.
#include "source/common/animation/events/zombieevents.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"

namespace {

// These animation events tie an actor and a zombie together while a clip plays: grapples,
// push-backs, synced moves, forced ragdolls and smaller state flags. RegisterProperties binds
// property names to members or file-local flags, and Finish turns what was read into the keys and
// part numbers the callbacks use. The callbacks are const, so whatever must last goes to the
// actor's status, the zombie or its body part. The holder link is kept on both sides, the actor's
// mHeldZombie and the body's mGrapplingActor, and code that cuts it has to clear both. Begin or
// gain-focus handlers often raise state that the matching end handler lowers.
tZombieBodyPart* BodyOf(const cZombieInfo* zombie) { return zombie != nullptr ? zombie->mBodyPart : nullptr; }

// The zombie that grapples the actor, as the grapple's start left it on the status.
cZombieInfo* GrapplingZombie(const cGameActor* actor) {
    // The cast lets callers change the zombie, as the lunge reset in OnActorGainFocus does. A null
    // passes straight through, so callers have to test the result.
    return const_cast<cZombieInfo*>(actor->GetStatusInfo().mGrappledZombie);
}

}  // namespace

// ---- cZombieGrappleEvent ----

void cZombieGrappleEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("AttachVictimToZombie", ANIM_PROPERTY_BOOL, &mAttachVictimToZombie);
    RegisterAnimProperty("DetachVictimFromZombie", ANIM_PROPERTY_BOOL, &mDetachVictimFromZombie);
    RegisterAnimProperty("TakePlayerToGround", ANIM_PROPERTY_BOOL, &mTakePlayerToGround);
    RegisterAnimProperty("ZombieLungeToGrapple", ANIM_PROPERTY_BOOL, &mZombieLungeToGrapple);
    RegisterAnimProperty("ZombieGrappledPlayer", ANIM_PROPERTY_BOOL, &mZombieGrappledPlayer);
    RegisterAnimProperty("PlayerNotifyZombieToSyncAnim", ANIM_PROPERTY_BOOL, &mPlayerNotifyZombieToSyncAnim);
    RegisterAnimProperty("NotifyCameraGrappleEarlyExit", ANIM_PROPERTY_BOOL, &mNotifyCameraGrappleEarlyExit);
}

// One event may carry several flags, and they are worked off in the order attach, camera, detach,
// take to ground. An event with both attach and detach therefore attaches first.
void cZombieGrappleEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cZombieInfo* zombie = GrapplingZombie(actor);
    // This can stand before the null test because BodyOf accepts a null zombie. It takes back the
    // lunge that OnZombieUpdate raises.
    if (mPlayerNotifyZombieToSyncAnim)
        if (tZombieBodyPart* body = BodyOf(zombie)) body->mLunge = false;
    // The actor components' grapple-ready query comes with the grapple goals; until then a grapple
    // always proceeds.
    if (zombie == nullptr) {
        dbLog("cZombieGrappleEvent::OnGainFocus - zombie_info is NULL!\n");
        return;
    }
    // The AI manager may be null. Attaching, the camera call and taking to the ground are then
    // skipped, while the detach broadcast still goes out because it needs only the actor and the
    // zombie.
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    if (mAttachVictimToZombie && ai != nullptr)
        ai->OnAttachVictimToZombie(actor, zombie, actor->GetStatusInfo().mGrappled);
    if (mNotifyCameraGrappleEarlyExit) {
        cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
        if (cCameraDirector* director = av != nullptr ? av->GetCameraDirector() : nullptr) director->OnGrappleEnd(actor);
    }
    if (mDetachVictimFromZombie) {
        cZombieGrappledVictimBroadcastEvent detach(actor, zombie, 1);
        animevents::SendFromActor(actor, detach, __FILE__, __LINE__);
    }
    if (mTakePlayerToGround && ai != nullptr) ai->OnTakePlayerToGround(actor, zombie);
}

// The actor waits here for its zombie: the sync flag goes up once the zombie's own slot has run
// out, or at once if a sync was already requested.
void cZombieGrappleEvent::OnActorUpdate(cGameActor* actor) const {
    if (!mZombieGrappledPlayer || !animevents::IsLocalActor(actor)) return;
    cZombieInfo* zombie = GrapplingZombie(actor);
    if (zombie == nullptr) return;
    tAnimEventStatus& events = actor->GetStatusInfo().mAnimEvents;
    // The slot is asked only for a zombie with a body part; a requested sync raises the flag
    // without one.
    if ((BodyOf(zombie) != nullptr && zombie->IsAnimSlotFinished()) || events.mZombieSyncRequested)
        events.SetZombieSync(1, true);
}

// Lowers what OnActorUpdate raised, so the sync does not outlast the clip.
void cZombieGrappleEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (!mZombieGrappledPlayer || !animevents::IsLocalActor(actor)) return;
    if (GrapplingZombie(actor) != nullptr) actor->GetStatusInfo().mAnimEvents.SetZombieSync(1, false);
}

// The zombie finds its victim through its body's mGrabbedActor, the opposite direction from
// GrapplingZombie. While its clip updates it keeps the victim's sync flag down; raising it is left
// to the actor's own update.
void cZombieGrappleEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    if (body == nullptr || body->mGrabbedActor == nullptr) return;
    if (mZombieLungeToGrapple) body->mLunge = true;
    if (mZombieGrappledPlayer) body->mGrabbedActor->GetStatusInfo().mAnimEvents.SetZombieSync(1, false);
}

// ---- cZombieGrappleEnableEvent ----

void cZombieGrappleEnableEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("GrappleOnlyWhenReactingToHit", ANIM_PROPERTY_BOOL, &mGrappleOnlyWhenReactingToHit);
}

void cZombieGrappleEnableEvent::OnZombieBegin(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    if (body == nullptr) return;
    // The permission is granted first and withdrawn at the end if the hit condition fails. The
    // early returns below thus leave grappling allowed: with no update info, no target or a target
    // that is not an actor, there is no reaction to test.
    body->mEventFlags |= tZombieBodyPart::EVENT_GRAPPLE_ALLOWED;
    if (!mGrappleOnlyWhenReactingToHit || zombie->mUpdateInfo == nullptr) return;
    const tZombieTarget* target = zombie->mUpdateInfo->GetCurrentTarget();
    // The kind has to be checked before the cast below, since mObject is an actor only for
    // KIND_ACTOR.
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ACTOR) return;
    const cGameActor* actor = static_cast<const cGameActor*>(target->mObject);
    if (actor == nullptr || !actor->GetStatusInfo().IsInAnimStateSet21())
        body->mEventFlags &= ~tZombieBodyPart::EVENT_GRAPPLE_ALLOWED;
}

// Clears the bit whether or not OnZombieBegin withdrew it; clearing it twice does no harm.
void cZombieGrappleEnableEvent::OnZombieEnd(cZombieInfo* zombie) const {
    if (tZombieBodyPart* body = BodyOf(zombie)) body->mEventFlags &= ~tZombieBodyPart::EVENT_GRAPPLE_ALLOWED;
}

// ---- cZombiePushBackEvent ----

void cZombiePushBackEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("OverrideVel", ANIM_PROPERTY_FLOAT, &mOverrideVel);
}

// The actor side stores the value as it is, even 0, which is also what losing focus puts back. The
// zombie side takes an override only when it is positive.
void cZombiePushBackEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor != nullptr) actor->GetStatusInfo().mAnimEvents.mPushBackVelocity = mOverrideVel;
}

void cZombiePushBackEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (actor != nullptr) actor->GetStatusInfo().mAnimEvents.mPushBackVelocity = 0.0f;
}

void cZombiePushBackEvent::OnZombieBegin(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    if (body == nullptr) return;
    body->mEventFlags |= tZombieBodyPart::EVENT_PUSH_BACK;
    // With an override of 0 or less the zombie is still marked for push-back, but its speed and
    // the speed bit are not touched.
    if (mOverrideVel > 0.0f) {
        body->mPushBackSpeed = mOverrideVel;
        body->mEventFlags |= tZombieBodyPart::EVENT_PUSH_BACK_SPEED;
    }
}

void cZombiePushBackEvent::OnZombieEnd(cZombieInfo* zombie) const {
    if (tZombieBodyPart* body = BodyOf(zombie)) body->mEventFlags &= ~tZombieBodyPart::EVENT_PUSH_BACK;
}

// ---- cZombieTimeScale, cZombieEarlyGetupEvent ----

float cZombieTimeScale::OwnTimeScale(int32_t zombieId) {
    // The units digit of the id sets the size of the change and the tens digit its sign, so
    // neighbouring ids drift apart instead of moving in step. Id 7 gives 1 + 7 x 0.0165 = 1.1155,
    // id 17 gives 0.8845, and ids ending in 0 give exactly 1. A negative id counts as its positive
    // twin.
    const int32_t id = zombieId < 0 ? -zombieId : zombieId;
    const float sign = ((id / 10) % 2) == 0 ? 1.0f : -1.0f;
    const float scale = 1.0f + sign * 0.0165f * static_cast<float>(id % 10);
    // The digits keep the scale between 0.8515 and 1.1485, so these bounds only come into play if
    // the factor above is raised.
    return std::fmin(std::fmax(scale, 0.1f), 2.0f);
}

// The scale depends on the index alone, so a zombie gets the same one each time the event begins.
void cZombieTimeScale::OnZombieBegin(cZombieInfo* zombie) const {
    if (tZombieBodyPart* body = BodyOf(zombie)) body->mAnimTimeScale = OwnTimeScale(zombie->mZombieIndex);
}

// Goes back to 1, not to whatever scale was set before the event began.
void cZombieTimeScale::OnZombieEnd(cZombieInfo* zombie) const {
    if (tZombieBodyPart* body = BodyOf(zombie)) body->mAnimTimeScale = 1.0f;
}

void cZombieEarlyGetupEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (tZombieBodyPart* body = BodyOf(zombie)) body->mEventFlags |= tZombieBodyPart::EVENT_EARLY_GETUP;
}

// ---- cZombieTagEvent ----

namespace {
// Holds the property between RegisterProperties and Finish, because the event itself keeps a bit
// and not a bool. All tag events share it, so each must be finished before the next one registers.
bool gFaceBurnt = false;
}

void cZombieTagEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // Every tag event reads its own flag: one that leaves it out is not face burnt because an earlier
    // one was.
    gFaceBurnt = false;
    RegisterAnimProperty("FaceBurnt", ANIM_PROPERTY_BOOL, &gFaceBurnt);
}

bool cZombieTagEvent::Finish() {
    // The bit is added to mTagBits, so tags already there are kept.
    if (gFaceBurnt) mTagBits |= TAG_FACE_BURNT;
    return true;
}

// The tag lands on the zombie's own flags and not on its body part, so a zombie without a body is
// tagged too.
void cZombieTagEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (zombie != nullptr && (mTagBits & TAG_FACE_BURNT) != 0) zombie->mFlags |= cZombieInfo::FLAG_FACE_BURNT;
}

// ---- cZombieFallToGroundEvent ----

void cZombieFallToGroundEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("InAir", ANIM_PROPERTY_BOOL, &mInAir);
}

void cZombieFallToGroundEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (tZombieBodyPart* body = BodyOf(zombie); body != nullptr && mInAir)
        body->mEventFlags |= tZombieBodyPart::EVENT_FALLS_IN_AIR;
}

void cZombieFallToGroundEvent::OnZombieEnd(cZombieInfo* zombie) const {
    if (tZombieBodyPart* body = BodyOf(zombie)) body->mEventFlags &= ~tZombieBodyPart::EVENT_FALLS_IN_AIR;
}

// ---- cReleaseZombieConstraintEvent ----

void cReleaseZombieConstraintEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    tAnimEventStatus::tZombieConstraint& held = actor->GetStatusInfo().mAnimEvents.mZombieConstraint;
    if (!held.mZombie.IsSet()) return;
    // The constraint is copied and the status emptied before anything is sent. It is thus handed
    // over at most once: a second release event finds nothing set, and a constraint whose zombie
    // has gone does not linger. The copy is needed because held refers to the status itself.
    const tAnimEventStatus::tZombieConstraint constraint = held;
    held = tAnimEventStatus::tZombieConstraint{};
    cZombieConstraintBroadcastEvent event;
    cZombieInfo* zombie = constraint.mZombie.Get();
    // A zombie released since the constraint was made has nothing left to let go.
    if (zombie == nullptr) return;
    event.Set(zombie, constraint.mPoint, constraint.mProp, constraint.mStickTime, constraint.mFlag,
              constraint.mBone);
    animevents::SendFromActor(actor, event, __FILE__, __LINE__);
}

// ---- cLyingOnGroundEvent ----

void cLyingOnGroundEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("ResetToDefault", ANIM_PROPERTY_BOOL, &mResetToDefault);
}

// One event type serves both ways: without ResetToDefault the actor lies down, with it the
// standing values return. It has no lose-focus step, so the lying state lasts until an event with
// ResetToDefault comes.
void cLyingOnGroundEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    tAnimEventStatus& events = actor->GetStatusInfo().mAnimEvents;
    // Lying, the proxy's shape is moved out of the way (the kit operations of the actor place it)
    // and the proxy collides as a lying body.
    actor->ForwardToController(mResetToDefault ? 0 : 2);
    events.mLyingOnGround = !mResetToDefault;
    events.mProxyFilterValue = mResetToDefault ? STANDING_FILTER : LYING_FILTER;
    // The filter value must be written before this call, so that the refresh works with the new
    // posture.
    actor->UpdateProxyCollisionFilter();
    actor->SyncPhysicsToTransform();
}

// ---- cZombieSyncAnimEvent ----

void cZombieSyncAnimEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("ZombieAnimFront", ANIM_PROPERTY_STRING, &mZombieAnimFront);
    RegisterAnimProperty("ZombieAnimBack", ANIM_PROPERTY_STRING, &mZombieAnimBack);
    RegisterAnimProperty("ActorBoneNameToSyncWith", ANIM_PROPERTY_STRING, &mActorBoneNameToSyncWith);
    RegisterAnimProperty("ExtraTimeToNotCollideWithActor", ANIM_PROPERTY_FLOAT, &mExtraTimeToNotCollideWithActor);
    RegisterAnimProperty("DontSyncAnimTime", ANIM_PROPERTY_BOOL, &mDontSyncAnimTime);
    RegisterAnimProperty("DontClearPartner", ANIM_PROPERTY_BOOL, &mDontClearPartner);
    RegisterAnimProperty("DontForceZombiesToIdle", ANIM_PROPERTY_BOOL, &mDontForceZombiesToIdle);
    RegisterAnimProperty("TransitionToWalkWithZombie", ANIM_PROPERTY_BOOL, &mTransitionToWalkWithZombie);
}

bool cZombieSyncAnimEvent::Finish() {
    // Without a bone name, mBone keeps the value it already had.
    if (mActorBoneNameToSyncWith.GetLength() > 0) mBone = ParseBoneName(mActorBoneNameToSyncWith.GetText());
    char file[256];
    // Property values name the clip without its extension, and the key is the hash of the full
    // file name: "grab" is hashed as "grab.anm". The result has to match the zombie's
    // mAnimationKey, which OnActorGainFocus compares with it. Names of up to 251 characters fit
    // the buffer whole.
    std::snprintf(file, sizeof(file), "%s.anm", mZombieAnimFront.GetText());
    mFrontAnimation = HashName(file);
    std::snprintf(file, sizeof(file), "%s.anm", mZombieAnimBack.GetText());
    mBackAnimation = HashName(file);
    return true;
}

// An angle of 0.5 picks the back animation and 2.0 the front one; exactly a quarter turn either
// way counts as front. The angle must already lie between -PI and PI, since 6.2, almost a full
// turn, would pick the front.
uint32_t cZombieSyncAnimEvent::ChooseAnimation(float relativeAngle) const {
    return relativeAngle > -HALF_PI && relativeAngle < HALF_PI ? mBackAnimation : mFrontAnimation;
}

bool cZombieSyncAnimEvent::BlocksZombie(float zombieHeading, float dx, float dz) {
    // (dx, dz) runs from the actor to the zombie; the zombie faces the actor along its opposite.
    const float towardsActor = std::atan2(-dx, -dz);
    // The raw difference can be a full turn off, so it is wrapped into -PI to PI. For a zombie at
    // dx 0, dz 1 with heading PI, towardsActor is PI or -PI depending on the sign of zero, yet the
    // wrapped difference is 0 both times.
    float difference = std::remainder(towardsActor - zombieHeading, 2.0f * PI);
    // A heading or offset that is not finite ends here as NaN, and such a zombie is not blocked.
    if (!std::isfinite(difference)) return false;
    // Distance is compared squared, which saves the root, and only in x and z, so a difference in
    // height does not count.
    return std::fabs(difference) < BLOCK_ANGLE && dx * dx + dz * dz < BLOCK_DISTANCE_SQUARED;
}

void cZombieSyncAnimEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    tAnimEventStatus& events = actor->GetStatusInfo().mAnimEvents;
    // This is the zombie the actor holds, not the one grappling it, which GrapplingZombie reads
    // from another field.
    cZombieInfo* zombie = actor->GetStatusInfo().mGrapple.GetHeldZombie();
    tZombieBodyPart* body = BodyOf(zombie);
    if (body == nullptr) return;
    const uint32_t animation = ChooseAnimation(body->mHolderRelativeAngle);
    // The actor chooses the clip for both sides. A zombie already on it is not told to play it
    // again.
    if (animation != zombie->mAnimationKey) zombie->PlayAnimation(ZOMBIE_ANIM_STATE, animation);
    events.mPartnerAnimation = animation;
    events.mSyncAnimTime = !mDontSyncAnimTime;
    events.mGrappleRequest = false;
    if (cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor)))
        ai->OnUseTargetOffered(actor, nullptr, nullptr);
}

// While the move plays, each update stops the zombies that close in on the actor from the front of
// their own view. The zombie manager's whole updating list is walked, and the cheap tests come
// before the angle.
void cZombieSyncAnimEvent::OnActorUpdate(cGameActor* actor) const {
    if (mDontForceZombiesToIdle || !animevents::IsLocalActor(actor)) return;
    cZombieManager* zombies = animevents::ZombieManagerOf(animevents::SceneOf(actor));
    if (zombies == nullptr) return;
    const COORD3& at = actor->GetPosition();
    for (int32_t i = 0; i < zombies->GetUpdatingCount(); ++i) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        if (zombie == nullptr || zombie->mBodyPart == nullptr) continue;
        if (zombie->mKind >= 22 && zombie->mKind <= 26) continue;
        const int32_t state = zombie->GetState();
        // Only chasing and wandering zombies are stopped. One that is already blocked, held or
        // doing something else keeps its state and gets no repeated request.
        if (state != ZOMBIESTATE_CHASE && state != ZOMBIESTATE_WANDER) continue;
        if ((zombie->mFlags & cZombieInfo::FLAG_QUEEN_BEE_PROOF) != 0) continue;
        const COORD3& p = zombie->GetPosition();
        // The offset must run from the actor to the zombie; the other way round, the facing test
        // would be half a turn off.
        if (BlocksZombie(zombie->GetHeading(), p.x - at.x, p.z - at.z))
            zombie->SetDesiredState(ZOMBIESTATE_BLOCKED, false);
    }
}

void cZombieSyncAnimEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (mDontClearPartner || !animevents::IsLocalActor(actor)) return;
    tGrappleZombieRef& held = actor->GetStatusInfo().mGrapple.mHeldZombie;
    // The body's side of the link goes first, because the zombie can no longer be reached through
    // the handle once it is cleared.
    if (tZombieBodyPart* body = BodyOf(held.Get())) body->mGrapplingActor = nullptr;
    held.Clear();
}

void cZombieSyncAnimEvent::OnZombieBegin(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    if (body == nullptr) return;
    // The bone and the lunge reset apply even when nobody holds the zombie; the rest needs a
    // holder.
    body->mGrappleSyncBone = mBone;
    body->mLunge = false;
    if (cGameActor* holder = body->mGrapplingActor) {
        tAnimEventStatus& events = holder->GetStatusInfo().mAnimEvents;
        // The timed collision group of the zombie and the holder's proxy comes with the collision
        // group manager's timed groups (physics integration).
        events.mSyncAnimTime = !mDontSyncAnimTime;
        // The partner is stored before the filter refresh, so the refresh can take it into
        // account.
        events.mSyncPartner = tZombieHandle::Of(zombie);
        holder->UpdateProxyCollisionFilter();
        if (mTransitionToWalkWithZombie) events.mWalkWithZombie = true;
    }
    // Remembers the holder after OnZombieEnd has cut the link. With no holder it stores null, so
    // an older one is not kept.
    body->mPreviousHolder = body->mGrapplingActor;
}

void cZombieSyncAnimEvent::OnZombieEnd(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    if (body == nullptr) return;
    // Read before the link is cut below, since both the walking transition and clearing the
    // actor's handle need it.
    cGameActor* holder = body->mGrapplingActor;
    if (mTransitionToWalkWithZombie && holder != nullptr) {
        zombie->SetDesiredState(ZOMBIESTATE_HELDBYACTOR, false);
        holder->GetStatusInfo().mAnimEvents.mWalkWithZombie = true;
    }
    // With DontClearPartner the link and the sync bone stay for the next clip. The transition
    // above has already been made, so it works with either setting.
    if (mDontClearPartner) return;
    body->mGrapplingActor = nullptr;
    if (holder != nullptr) holder->GetStatusInfo().mGrapple.mHeldZombie.Clear();
    body->mGrappleSyncBone = tZombieBodyPart::HELD_SYNC_BONE;
}

// ---- cAnimationPartnerEvent ----

void cAnimationPartnerEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    // Partner, state and flag are reset together, so that no state is left without its partner.
    // This runs for remote actors too.
    cActorStatusInfo& status = actor->GetStatusInfo();
    status.mAnimPartner.Clear();
    status.mAnimPartnerState = cActorStatusInfo::NO_ANIM_STATE;
    status.mAnimPartnerFlag = false;
}

// ---- cForceRagdollEvent ----

namespace {

// Holds the part properties between RegisterProperties and Finish, as gFaceBurnt does for tags.
// The index of a flag is the part number given to StartRagdoll.
bool gRagdollFlags[cForceRagdollEvent::NUM_PART_FLAGS] = {};

}  // namespace

void cForceRagdollEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // The order of the names is the numbering of the parts: LLegRagdoll at index 3 makes mPart 3.
    // Reordering them would send other parts into ragdoll.
    static const char* const NAMES[NUM_PART_FLAGS] = {"FullRagdoll",  "HeadRagdoll",  "LArmRagdoll",
                                                      "LLegRagdoll",  "RArmRagdoll",  "RLegRagdoll",
                                                      "RSideRagdoll", "LSideRagdoll", "BottomRagdoll"};
    for (int32_t i = 0; i < NUM_PART_FLAGS; ++i) {
        gRagdollFlags[i] = false;
        RegisterAnimProperty(NAMES[i], ANIM_PROPERTY_BOOL, &gRagdollFlags[i]);
    }
    RegisterAnimProperty("OnlyIfFreefalling", ANIM_PROPERTY_BOOL, &mOnlyIfFreefalling);
}

bool cForceRagdollEvent::Finish() {
    mPart = 0;
    for (int32_t i = 0; i < NUM_PART_FLAGS; ++i) {
        // The last flag set wins: HeadRagdoll with RArmRagdoll gives part 4. With none set the
        // part stays 0, the same as FullRagdoll.
        if (gRagdollFlags[i]) mPart = i;
        gRagdollFlags[i] = false;
    }
    return true;
}

// A ragdoll counts as this event's own only when it is for the same part and no longer pending, so
// a pending one does not hold back RagdollStep. The zombie must not be null; callers test that
// first.
bool cForceRagdollEvent::HasOwnRagdoll(const cZombieInfo* zombie) const {
    const cZombieRagdoll* ragdoll = zombie->GetRagdoll();
    return ragdoll != nullptr && ragdoll->mPart == mPart && ragdoll->mState != cZombieRagdoll::STATE_PENDING;
}

void cForceRagdollEvent::RagdollStep(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    // A held zombie is let go before it goes limp, on both sides and with the sync bone put back,
    // so the holder does not keep a grip on a falling body.
    if (body != nullptr && body->mGrapplingActor != nullptr) {
        body->mGrapplingActor->GetStatusInfo().mGrapple.mHeldZombie.Clear();
        body->mGrapplingActor = nullptr;
        body->mGrappleSyncBone = tZombieBodyPart::HELD_SYNC_BONE;
    }
    // A ragdoll that exists already, even for another part, is kept and only marked as forced. The
    // pointer is read again afterwards because the start may yield none.
    if (zombie->GetRagdoll() == nullptr) zombie->StartRagdoll(1, mPart, 0);
    cZombieRagdoll* ragdoll = zombie->GetRagdoll();
    if (ragdoll == nullptr) return;
    ragdoll->mForced = true;
    cDynamicProp* attached = zombie->GetAttachedProp(0);
    if (zombie->mAnimationKey == LAUNCH_ANIMATION && attached != nullptr && attached->mTransform != nullptr) {
        COORD3 away = zombie->GetPosition() - attached->mTransform->mPosition;
        const float length = away.Length();
        // Dividing by the length makes the speed LAUNCH_SPEED at any distance: an offset of (3, 0,
        // 4) has length 5 and gives (0.6, 0, 0.8) times it. If both positions coincide there is no
        // direction, and the velocity is left alone.
        if (length > 0.0f) ragdoll->mLaunchVelocity = away * (LAUNCH_SPEED / length);
    }
}

namespace {

// Whether the zombie stands on something: its states and its physics body's contact test, which the
// zombie's body (zombies) answers; until then a zombie with a body counts as standing.
bool IsSupported(const cZombieInfo*) { return true; }

}  // namespace

void cForceRagdollEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    if (zombie == nullptr || HasOwnRagdoll(zombie)) return;
    // A zombie without a physics object counts as falling, and the null test comes first so that
    // IsSupported is asked only about one that has a body. Events without OnlyIfFreefalling do
    // nothing here and wait for OnZombieEnd.
    if (mOnlyIfFreefalling && (zombie->mPhysicsObject == nullptr || !IsSupported(zombie))) RagdollStep(zombie);
}

void cForceRagdollEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (zombie != nullptr) zombie->StartRagdoll(0, mPart, 0);
}

// Without OnlyIfFreefalling the step always comes at the end of the clip, unless the zombie
// already has this event's ragdoll. With it, the falling test is made one last time.
void cForceRagdollEvent::OnZombieEnd(cZombieInfo* zombie) const {
    if (zombie == nullptr || HasOwnRagdoll(zombie)) return;
    if (!mOnlyIfFreefalling || zombie->mPhysicsObject == nullptr || !IsSupported(zombie)) RagdollStep(zombie);
}
