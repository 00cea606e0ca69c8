// The queen bee game object: its behaviours, its jar, its replicated behaviour changes and its save.
#include "source/common/ai/environmentmanager/queenbee.h"

#include <cmath>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Runs a bee that hovers, returns to a vent, rides a zombie, follows an actor or hunts as a
// wingman. Changes of behaviour mostly go out through RaiseEvent as broadcast events, and
// ApplyBehaviourChange turns such a change into state through SetBehaviour and SetTarget. Update
// then acts on that state once a frame: it moves the jar, adds the flying motion, runs the handler
// of the current behaviour and ends with the sound. Engine access goes through a replaceable
// services object, so the behaviour code rarely touches the managers directly. Jar, vent, zombie,
// target and prey are held as handles, which are resolved again at each use because the object
// behind them may have gone.
cQueenBeeServices gDefaultServices;
// Points at the default object from the start, so the bee code can dereference it without a null
// test.
cQueenBeeServices* gServices = &gDefaultServices;

constexpr uint32_t JAR_SECOND_FLAG_BIT = 0x2;
constexpr uint64_t JAR_MESHES = 0xF;  // the jar's meshes 0 to 3
constexpr uint64_t RESTING_MESH = 0x1;
constexpr uint64_t FLYING_MESH = 0x2;
const COORD3 UP(0.0f, 1.0f, 0.0f);

// Null for a prop without a scene; ProcessHit and Broadcast both test for that and then do
// nothing.
cAIManager* AIOf(const cDynamicProp& prop) { return prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr; }

// Height is left out and the result stays squared, so callers compare it with a squared radius.
// From (0, 5, 0) to (3, 1, 4) it gives 9 + 16 = 25, which is a distance of 5.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool IsQueenBeeJar(const cDynamicProp& prop) {
    // The item definition decides when there is one; otherwise the hash stored on the prop stands
    // in for it.
    return prop.mItemDef != nullptr ? prop.mItemDef->GetNameHash() == gQueenBeeJarHash
                                    : prop.mItemDefHash == gQueenBeeJarHash;
}

// Each set bit of meshes names one mesh, and bits outside the mask keep their state. With 0x3
// hidden, showing 0x2 leaves 0x1 hidden. A prop without a model instance is left alone, so callers
// must apply the mask again once it has one.
void SetMeshHidden(cDynamicProp& prop, uint64_t meshes, bool hidden) {
    if (prop.mModelInstance == nullptr) return;
    if (hidden)
        prop.mModelInstance->mHiddenMeshes |= meshes;
    else
        prop.mModelInstance->mHiddenMeshes &= ~meshes;
}

}  // namespace

// ---- Services ----

void SetQueenBeeServices(cQueenBeeServices* services) {
    // Null puts the default services back. Only the pointer is kept, so the caller's object must
    // outlive its use here.
    gServices = services != nullptr ? services : &gDefaultServices;
}
cQueenBeeServices& GetQueenBeeServices() { return *gServices; }

float cQueenBeeServices::GetTime(const cDynamicProp& bee) {
    // Without a scene the clock stands at 0, so waits that test for a later time do not run out.
    return bee.mScene != nullptr ? bee.mScene->GetElapsedSeconds() : 0.0f;
}

float cQueenBeeServices::Random(float range) { return RandomFloat(range); }

COORD3 cQueenBeeServices::GetActorPosition(const cGameActor& actor) { return actor.GetPosition(); }

bool cQueenBeeServices::HasBeeEffect(const cGameActor& actor) {
    return actor.GetStatusInfo().HasStatusEffect(cQueenBee::BEE_EFFECT);
}

int32_t cQueenBeeServices::GetActorIndex(const cGameActor& actor) {
    // Players keep their own index and other actors go through ActorSlotIndex. The save stores
    // this number and GetActorByIndex looks it up again on load, so the two must stay in step.
    return actor.IsPlayer() ? actor.mIndex : ActorSlotIndex(actor.mIndex);
}

cGameActor* cQueenBeeServices::GetActorByIndex(const cDynamicProp& bee, int32_t index) {
    cActorManager* actors = bee.mScene != nullptr ? bee.mScene->GetActorManager() : nullptr;
    // The range test comes before the lookup, so -1, the saved value for no actor, gives null.
    return actors != nullptr && index >= 0 && index < NUM_ACTORS ? actors->GetActor(index) : nullptr;
}

cZombieManager* cQueenBeeServices::GetZombieManager(const cDynamicProp& bee) {
    return bee.mScene != nullptr ? bee.mScene->GetZombieManager() : nullptr;
}

cZombieInfo* cQueenBeeServices::GetZombieByIndex(const cDynamicProp& bee, int32_t index) {
    cEventReferences* references = GetEventReferences(bee.mScene);
    return references != nullptr ? references->GetZombieInfo(index) : nullptr;
}

int32_t cQueenBeeServices::GetPlayerIndex(const cGameActor& actor) {
    // -1 means the actor is no player; ApplyBehaviourChange relies on it to refuse a hunt for an
    // NPC.
    return actor.IsPlayer() && actor.mIndex >= 0 && actor.mIndex < MAX_USER_PLAYERS ? actor.mIndex : -1;
}

void cQueenBeeServices::BreakProp(cDynamicProp& prop) {
    // As the larvae are removed: a hit with no other object ends the prop at the frame's trim.
    if (cEnvironmentManager* environment = prop.GetEnvironment()) environment->RequestDestroyProp(prop.GetSlot());
}

cDynamicProp* cQueenBeeServices::SpawnJar(cDynamicProp& bee) {
    cEnvironmentManager* environment = bee.GetEnvironment();
    cDynamicProp* jar = nullptr;
    // The jar comes back through the first argument, which stays null when there is no environment
    // to spawn in.
    if (environment != nullptr) environment->SpawnReplacementProp(jar, "QueenBeeJar", &bee, true, false);
    return jar;
}

bool cQueenBeeServices::IsHeldByActor(const cDynamicProp& jar) {
    return jar.GetExtension() != nullptr && jar.GetExtension()->GetParentActor() != nullptr;
}

cDynamicProp* cQueenBeeServices::GetPropByInstanceId(const cDynamicProp& bee, int32_t id) {
    cEnvironmentManager* environment = bee.GetEnvironment();
    return environment != nullptr ? environment->GetDynamicPropByInstanceId(id) : nullptr;
}

bool cQueenBeeServices::IsModelReady(const cDynamicProp& prop) {
    // Masking and comparing with the whole constant demands every bit of FLAG2_READY, not just one
    // of them.
    return prop.mTransform != nullptr && (prop.mTransform->mFlag2 & tPropFlags::FLAG2_READY) == tPropFlags::FLAG2_READY;
}

bool cQueenBeeServices::PlayAnimation(cDynamicProp& prop) { return prop.PlayAnimation(3, 1, 0, 0x80000001u, false); }

COORD3 cQueenBeeServices::GetVentGoal(const cDynamicProp& vent) {
    // Falls back to a default position without a transform; ReturnToVent asks IsModelReady first,
    // which already requires one.
    return vent.mTransform != nullptr ? vent.mTransform->mPosition : COORD3();
}

bool cQueenBeeServices::IsZombieDead(const cZombieInfo& zombie) { return zombie.IsDead(); }

const cZombieInfo* cQueenBeeServices::GetHeldZombie(const cGameActor& actor) {
    return actor.GetStatusInfo().mGrappledZombie;
}

int32_t cQueenBeeServices::ProcessHit(cDynamicProp& bee, tHitInfo& hit) {
    cAIManager* ai = AIOf(bee);
    // Returns 0 when there is no AI manager to take the hit.
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}

void cQueenBeeServices::Broadcast(cDynamicProp& bee, cQueenBeeBehaviourChangeBroadcastEvent& event) {
    cAIManager* ai = AIOf(bee);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, "queenbee", __LINE__);
}

// ---- The bee ----

cQueenBee::cQueenBee(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) { Reset(); }

cQueenBee::~cQueenBee() {
    cQueenBeeServices& services = *gServices;
    // Path agent, path slot and sound are held outside the bee, so they have to be given back here
    // before it goes.
    services.ReleasePathAgent(*mOwnerProp);
    ReleasePathSlot();
    StopFlySound();
    // A bee that goes leaves no entry of the wingman table naming it.
    if (cZombieBeeMaggotManager* manager = Manager())
        for (int32_t player = 0; player < cZombieBeeMaggotManager::NUM_PLAYERS; ++player)
            manager->RemovePlayerBee(player, this);
}

void cQueenBee::Reset() {
    mOwnerProp->ResetState();
    mScene = mOwnerProp->mScene;
    // The constructor comes through here too, so a new bee and a reset one start from the same
    // defaults.
    SetDefaults();
}

void cQueenBee::SetDefaults() {
    mBeeFlags = 0;
    // The slot is kept and only its path is emptied; giving it up is the work of ReleasePathSlot.
    if (mPathSlot != nullptr) mPathSlot->ResetPath();
    mVent.Clear();
    mNextPathTime = 0.0f;
    mStopTime = 0.0f;
    mBob = 1.0f;
    // -1 stands for no sound playing, and UpdateFlySound starts one only from that value.
    mFlySound = -1;
    ClearWanderTimers();
    mFollowState = FOLLOW_NOT_STARTED;
    mZombie.Clear();
    mTarget.Clear();
    mLastStingTime = 0.0f;
    mPrey.Clear();
    mAimTime = 0.0f;
}

void cQueenBee::ClearWanderTimers() {
    // With all timers at zero, the next Wander call with a positive frame time exceeds travel plus
    // interval and picks a new point at once.
    mWanderTime = 0.0f;
    mWanderInterval = 0.0f;
    mWanderTravel = 0.0f;
    mSteerTime = 0.0f;
}

cZombieBeeMaggotManager* cQueenBee::Manager() const { return gServices->GetBeeManager(*mOwnerProp); }

COORD3 cQueenBee::Position() const {
    return mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3();
}

void cQueenBee::Render(void* passes, int32_t passMask, float seconds) { mOwnerProp->Render(passes, passMask, seconds); }

void cQueenBee::PrepareRender(float seconds, void* passData) { mOwnerProp->PrepareRender(seconds, passData); }

// ---- Behaviour changes ----

bool cQueenBee::IsAcceptableChange(int32_t kind, const COORD3& position) {
    // Only kinds that the switch in ApplyBehaviourChange handles may pass, because its default
    // case treats whatever is left as the order to stop flying.
    const bool known = kind == BEHAVIOUR_HOVER || kind == BEHAVIOUR_RETURN_TO_VENT ||
                       (kind >= BEHAVIOUR_FOLLOW && kind <= BEHAVIOUR_STOP_FLYING);
    // A NaN or infinite coordinate is refused here because the position becomes the target point,
    // and for a start of flight the prop's own position. A NaN would also make the distance test
    // in Wander false, so the leash would never pull the bee back.
    return known && std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

bool cQueenBee::ApplyBehaviourChange(int32_t kind, cGameActor* actor, const COORD3& position) {
    // Both refusals come before the first assignment, so a refused change leaves the bee as it
    // was.
    if (!IsAcceptableChange(kind, position)) {
        dbLog("QueenBeeBehaviourChange: kind %d or its position refused\n", kind);
        return false;
    }
    // The wingman table is kept per player: an NPC never hunts for anyone.
    if (kind == BEHAVIOUR_HUNT && actor != nullptr && gServices->GetPlayerIndex(*actor) < 0) {
        dbLog("QueenBeeBehaviourChange: a wingman for an actor that is no player refused\n");
        return false;
    }
    switch (kind) {
        case BEHAVIOUR_HOVER:
            SetBehaviour(BEHAVIOUR_HOVER);
            mTargetPos = position;
            // Stops motion left over from the old behaviour, so the bee doesn't carry on past its
            // new hover point.
            SetLinearVelocity(COORD3());
            break;
        case BEHAVIOUR_RETURN_TO_VENT:
            SetBehaviour(BEHAVIOUR_RETURN_TO_VENT);
            mTargetPos = position;
            break;
        case BEHAVIOUR_FOLLOW:
            SetBehaviour(BEHAVIOUR_FOLLOW);
            SetTarget(actor);
            break;
        case BEHAVIOUR_HUNT:
            // The behaviour must be set before the target: SetTarget enters the bee in the wingman
            // table only when it is already hunting.
            SetBehaviour(BEHAVIOUR_HUNT);
            SetTarget(actor);
            if (actor != nullptr) gServices->ClaimProp(*mOwnerProp, *actor);
            break;
        case BEHAVIOUR_END: SetBehaviour(BEHAVIOUR_END); break;
        case BEHAVIOUR_START_FLYING:
            mTargetPos = position;
            // Placing the bee on the target point starts the flight at the centre of the wander
            // area, inside the leash that Wander checks.
            SetOwnerPosition(position);
            SetBehaviour(BEHAVIOUR_START_FLYING);
            break;
        default: SetBehaviour(BEHAVIOUR_STOP_FLYING); break;
    }
    // Hovering and both flight changes begin a new motion, so an old wander leg must not run on
    // into it.
    if (kind == BEHAVIOUR_HOVER || kind == BEHAVIOUR_START_FLYING || kind == BEHAVIOUR_STOP_FLYING) ClearWanderTimers();
    return true;
}

void cQueenBee::SetBehaviour(int32_t kind) {
    cQueenBeeServices& services = *gServices;
    // Ending removes the bee but leaves the jar behind: it is activated and its four meshes,
    // hidden by CarryJar, are shown again. BreakBee, by contrast, breaks both.
    if (kind == BEHAVIOUR_END) {
        mBeeFlags |= DYING;
        services.BreakProp(*mOwnerProp);
        if (cDynamicProp* jar = mJar.Get()) {
            jar->SetActive(true);
            SetMeshHidden(*jar, JAR_MESHES, false);
        }
        // The bee lets go of the jar here, so CarryJar can't hide or move it again in the frames
        // the bee may still have.
        mJar.Clear();
        return;
    }
    // These two kinds only switch the FLYING flag and stop the bee; mBehaviour keeps its value, so
    // a bee can go in and out of flight while it returns or follows. The flag is set directly
    // rather than through StartFlying, so applying an event doesn't raise another.
    if (kind == BEHAVIOUR_START_FLYING || kind == BEHAVIOUR_STOP_FLYING) {
        SetLinearVelocity(COORD3());
        if (kind == BEHAVIOUR_START_FLYING)
            mBeeFlags |= FLYING;
        else
            mBeeFlags &= ~FLYING;
        return;
    }
    // A bee told to leave a zombie that no longer exists goes with it, jar included.
    if (mBehaviour == BEHAVIOUR_RIDE_ZOMBIE && kind != BEHAVIOUR_RIDE_ZOMBIE && GetZombie() == nullptr) {
        mBeeFlags |= DYING;
        BreakBee();
    }
    // Only a riding bee may hold a zombie; RideZombie reads a set handle that no longer resolves
    // as the zombie having gone.
    if (kind != BEHAVIOUR_RIDE_ZOMBIE) mZombie.Clear();
    if (kind == BEHAVIOUR_HOVER && mBehaviour == BEHAVIOUR_FOLLOW) StartFlying();
    mBehaviour = kind;
}

void cQueenBee::SetTarget(cGameActor* actor) {
    mTarget = tActorHandle::Of(actor);
    // Only a hunting bee belongs in the wingman table; a following bee just remembers its target.
    if (actor == nullptr || mBehaviour != BEHAVIOUR_HUNT) return;
    if (cZombieBeeMaggotManager* manager = Manager()) manager->AddPlayerBee(gServices->GetPlayerIndex(*actor), this);
}

void cQueenBee::Dismiss() {
    // RELEASED makes this a one-time step, so repeated calls from Hunt at zero health neither
    // break the prop nor touch the table again.
    if ((mBeeFlags & RELEASED) != 0) return;
    mBeeFlags |= RELEASED;
    gServices->BreakProp(*mOwnerProp);
    cGameActor* target = mTarget.Get();
    cZombieBeeMaggotManager* manager = Manager();
    // The entry is filed under the target's player index, so it can be removed here only while the
    // target still resolves. The destructor covers the other case by going through all players.
    if (mBehaviour == BEHAVIOUR_HUNT && target != nullptr && manager != nullptr)
        manager->RemovePlayerBee(gServices->GetPlayerIndex(*target), this);
}

void cQueenBee::RaiseEvent(int32_t kind, cGameActor* actor, const COORD3& position) {
    cQueenBeeBehaviourChangeBroadcastEvent event;
    event.mProp = mOwnerProp;
    event.mActor = actor;
    event.mBehaviour = kind;
    event.mPosition = position;
    gServices->Broadcast(*mOwnerProp, event);
}

void cQueenBee::StartFlying() {
    // The event goes out only when the flag changes. Callers such as Hover run every frame and
    // would otherwise broadcast every frame.
    if ((mBeeFlags & FLYING) == 0) RaiseEvent(BEHAVIOUR_START_FLYING, nullptr, mTargetPos);
    mBeeFlags |= FLYING;
}

void cQueenBee::StopFlying() {
    if ((mBeeFlags & FLYING) != 0) RaiseEvent(BEHAVIOUR_STOP_FLYING, nullptr, mTargetPos);
    mBeeFlags &= ~FLYING;
}

void cQueenBee::BreakBee() {
    cQueenBeeServices& services = *gServices;
    services.BreakProp(*mOwnerProp);
    // The jar has to be broken before the handle is cleared on the next line, since the handle is
    // the way to reach it.
    if (cDynamicProp* jar = mJar.Get()) services.BreakProp(*jar);
    mJar.Clear();
}

// ---- Attachments and removal ----

void cQueenBee::SpawnAttachments(int32_t) {
    static const uint32_t WINGMAN = HashName("WingmanBee");
    // A wingman has no jar: it begins hunting at once and returns before the spawn below.
    if (mOwnerProp->mNameHash == WINGMAN) {
        mBehaviour = BEHAVIOUR_HUNT;
        return;
    }
    if (cEnvironmentManager::IsSpawnOfAttachmentsOff()) return;
    cQueenBeeServices& services = *gServices;
    cDynamicProp* jar = services.SpawnJar(*mOwnerProp);
    mJar = tPropHandle::Of(jar);
    if (jar == nullptr) return;
    if (jar->mTransform != nullptr) jar->mTransform->mFlag &= ~JAR_SECOND_FLAG_BIT;
    jar->SetActive(true);
    // The jar stays busy until Hover or ReturnToVent clears it; RideZombie sets it again.
    services.SetBusy(*jar, true);
}

void cQueenBee::OnPropRemoved(cDynamicProp* removed) {
    cDynamicPropExtension::OnPropRemoved(removed);
    if (removed == nullptr) return;
    if (mJar.IsSet() && mJar.mSlot == removed->GetSlot()) {
        // The bee doesn't outlive its jar. DYING also keeps CarryJar from raising an end for a bee
        // that is already going.
        mBeeFlags |= DYING;
        mJar.Clear();
        gServices->BreakProp(*mOwnerProp);
    }
    // The vent is only pointed at: when it goes, so do the bee's hold on it and the path towards it.
    if (mVent.IsSet() && mVent.mSlot == removed->GetSlot()) {
        mVent.Clear();
        ReleasePathSlot();
        if (cZombieBeeMaggotManager* manager = Manager()) manager->RemoveGasVent(removed);
    }
}

void cQueenBee::ReleasePathSlot() {
    // Makes a second release harmless, which matters because Hover and RideZombie call this every
    // frame.
    if (mPathSlot == nullptr) return;
    if (cZombieBeeMaggotManager* manager = Manager())
        manager->ReleasePathSlot(this);
    else
        *mPathSlot = tBeePathRecord();
    // Cleared on both ways out, so the bee can't write to a record that may since belong to
    // another bee.
    mPathSlot = nullptr;
}

// ---- The frame ----

void cQueenBee::Update(float seconds) {
    cQueenBeeServices& services = *gServices;
    if ((mBeeFlags & SCENE_ATTACHED) == 0 && mOwnerProp->mItemDef != nullptr) mBeeFlags |= SCENE_ATTACHED;
    // The prop's own update runs in every hold state; only the bee's behaviour below is skipped
    // for states 1 and 2.
    mOwnerProp->Update(seconds);
    const int32_t hold = services.GetHoldState(*mOwnerProp);
    if (hold == 1 || hold == 2) return;
    // Done before the model test, so the jar stays hidden and in place even while the bee's own
    // model isn't ready.
    if (mBehaviour >= BEHAVIOUR_HOVER && mBehaviour <= BEHAVIOUR_FOLLOW) CarryJar();

    cGameActor* local = services.GetLocalPlayer(*mOwnerProp);
    if (local != nullptr && mBehaviour == BEHAVIOUR_HOVER && services.HasBeeEffect(*local) &&
        (services.GetActorPosition(*local) - Position()).LengthSquared() <= FOLLOW_TRIGGER * FOLLOW_TRIGGER &&
        services.IsHostOrOffline()) {
        services.ClaimProp(*mOwnerProp, *local);
        RaiseEvent(BEHAVIOUR_FOLLOW, local, Position());
    }

    if (!services.IsModelReady(*mOwnerProp)) {
        // Dropping the flag makes the animation start again when the model comes back.
        mBeeFlags &= ~MODEL_READY;
        StopFlySound();
        return;
    }
    // The flag is set only when the animation really started, so a failed start is tried again
    // next frame.
    if ((mBeeFlags & MODEL_READY) == 0 && services.PlayAnimation(*mOwnerProp)) mBeeFlags |= MODEL_READY;
    if ((mBeeFlags & FLYING) != 0) {
        // Wander must come before Drift: it may set the velocity outright, which would wipe out
        // drift added earlier. The behaviour handler runs after both and may replace the result.
        Wander(seconds);
        Drift();
    }
    ShowFlyingMeshes();
    switch (mBehaviour) {
        case BEHAVIOUR_HOVER: Hover(); break;
        case BEHAVIOUR_RETURN_TO_VENT: ReturnToVent(); break;
        case BEHAVIOUR_RIDE_ZOMBIE: RideZombie(); break;
        case BEHAVIOUR_FOLLOW: FollowTarget(seconds, true); break;
        case BEHAVIOUR_HUNT:
            services.SetBusy(*mOwnerProp, true);
            // A wingman without a target yet hunts for this machine's player, as Hunt takes it.
            if (!mTarget.IsSet() || mTarget.Get() == local) Hunt(seconds);
            break;
        default: break;
    }
    UpdateFlySound();
}

void cQueenBee::ShowFlyingMeshes() {
    SetMeshHidden(*mOwnerProp, RESTING_MESH, true);
    SetMeshHidden(*mOwnerProp, FLYING_MESH, false);
}

void cQueenBee::CarryJar() {
    cQueenBeeServices& services = *gServices;
    cDynamicProp* jar = mJar.Get();
    if (jar == nullptr) return;
    // Without an instance record or a transform the jar can't be carried, and the bee is broken
    // along with the link to it.
    if (!services.HasInstanceRecord(*jar) || jar->mTransform == nullptr) {
        services.BreakProp(*mOwnerProp);
        mJar.Clear();
        return;
    }
    jar->mTransform->mFlag |= cDynamicProp::FLAG_FROZEN;
    SetMeshHidden(*jar, JAR_MESHES, true);
    // A hovering or flying bee wanders around mTargetPos, so the jar is pinned to that point and
    // doesn't sway with it. On a path or while closing in on its target, FLYING is off and the jar
    // moves with the bee.
    const bool atTarget =
        mBehaviour == BEHAVIOUR_HOVER ||
        ((mBehaviour == BEHAVIOUR_RETURN_TO_VENT || mBehaviour == BEHAVIOUR_FOLLOW) && (mBeeFlags & FLYING) != 0);
    jar->SetPosition(atTarget ? mTargetPos : Position());
    // Only the host (or an offline game) raises the end, so every machine ends the bee once.
    if (services.IsHeldByActor(*jar) && (mBeeFlags & DYING) == 0 && services.IsHostOrOffline())
        RaiseEvent(BEHAVIOUR_END, nullptr, Position());
}

void cQueenBee::Hover() {
    ReleasePathSlot();
    if (cDynamicProp* jar = mJar.Get()) gServices->SetBusy(*jar, false);
    StartFlying();
}

void cQueenBee::FaceDirection(const COORD3& direction) {
    // A direction straight up or down has no heading; atan2(0, 0) would turn the bee to angle 0,
    // so it keeps its present rotation instead.
    if (direction.x == 0.0f && direction.z == 0.0f) return;
    // The angle is measured from +z towards +x: direction (0, 0, 1) gives 0 and (1, 0, 0) gives a
    // quarter turn.
    SetOwnerRotation(QUAT::FromAxisAngle(UP, std::atan2(direction.x, direction.z), false));
}

void cQueenBee::ReturnToVent() {
    cQueenBeeServices& services = *gServices;
    cZombieBeeMaggotManager* manager = Manager();
    if (mPathSlot == nullptr && manager != nullptr) mPathSlot = manager->AcquirePathSlot(this);
    if (cDynamicProp* jar = mJar.Get()) services.SetBusy(*jar, false);
    if (!mVent.IsSet() && manager != nullptr) mVent = tPropHandle::Of(manager->SortVentsByDistance(*this));
    cDynamicProp* vent = mVent.Get();
    // A vent in hold state 2 is given up together with the path towards it. The bee flies on the
    // spot this frame, and the next call asks for a vent and a slot again.
    if (vent != nullptr && services.GetHoldState(*vent) == 2) {
        mVent.Clear();
        ReleasePathSlot();
        vent = nullptr;
    }
    // Slot, vent and a ready vent model are all needed to travel; until then the bee stays in
    // flight and tries again each frame.
    if (mPathSlot == nullptr || vent == nullptr || !services.IsModelReady(*vent)) {
        StartFlying();
        return;
    }
    const COORD3 goal = services.GetVentGoal(*vent);
    const COORD3 toVent = goal - Position();
    // Exactly 0.3 away is not yet inside.
    if (toVent.LengthSquared() < VENT_ARRIVAL * VENT_ARRIVAL || (mBeeFlags & DYING) != 0) {
        mBeeFlags |= DYING;
        // Arriving breaks the bee and its jar together, and no end event is raised for it.
        BreakBee();
        return;
    }
    const float now = services.GetTime(*mOwnerProp);
    // Path work is spread out: a direction is asked for only after REPLAN_MIN plus a random share
    // of REPLAN_RANGE, so bees don't all plan in the same frame. Between plans the last velocity
    // carries the bee.
    if (now > mNextPathTime) {
        mNextPathTime = now + REPLAN_MIN + services.Random(REPLAN_RANGE);
        mStopTime = now + STOP_TIMEOUT;
        COORD3 direction;
        bool lastNode = false;
        if (services.FollowPath(*mOwnerProp, goal, direction, lastNode)) {
            StopFlying();
            ++mPathSlot->mSteps;
            // The sign flips with each rising step, so successive steps are lifted by
            // +BOB_AMPLITUDE, then -BOB_AMPLITUDE, and so on from the starting value 1.
            if (direction.y > BOB_THRESHOLD) {
                direction.y += mBob * BOB_AMPLITUDE;
                mBob = -mBob;
            }
            // On the last node and close by, the bee heads for the vent itself, because the path's
            // direction need not lead to the exact goal.
            if (lastNode && toVent.LengthSquared() < VENT_STRAIGHT * VENT_STRAIGHT)
                direction = COORD3::SafeNormalize(toVent);
            SetLinearVelocity(direction);
            FaceDirection(direction);
        } else {
            // With no path the bee goes straight for the vent at unit speed until the next plan.
            SetLinearVelocity(COORD3::SafeNormalize(toVent));
        }
    }
    // Halts a bee whose last direction is older than STOP_TIMEOUT, so it doesn't run on along an
    // outdated one; the next plan sets it moving again.
    if (now > mStopTime && GetLinearVelocity().LengthSquared() > BOB_THRESHOLD) SetLinearVelocity(COORD3());
}

void cQueenBee::RideZombie() {
    cQueenBeeServices& services = *gServices;
    ReleasePathSlot();
    if (cDynamicProp* jar = mJar.Get()) services.SetBusy(*jar, true);
    // A ridden zombie freed, or its record reused, since the bee mounted it has gone, as if it died.
    cZombieInfo* zombie = GetZombie();
    const bool gone = zombie == nullptr && mZombie.IsSet();
    // A handle that was never set isn't a lost zombie, so the bee just waits.
    if (zombie == nullptr && !gone) return;
    if (gone || services.IsZombieDead(*zombie)) {
        if ((mBeeFlags & DYING) == 0) {
            mBeeFlags |= DYING;
            BreakBee();
        }
        return;
    }
    if (services.HasZombieBody(*zombie) && mOwnerProp->mModelInstance != nullptr) {
        // No zombie kind carries a bee seat of its own, so the bee sits above the zombie's head.
        SetOwnerPosition(zombie->GetPosition() + UP * HEAD_HEIGHT);
    }
    if (services.HasLeavePropFlag(*zombie) && services.IsHostOrOffline()) {
        SetOwnerPosition(zombie->GetPosition());
        // Sends the bee to hover above the spot where the zombie lets it go. Only the host or an
        // offline game raises this, so it is not sent once per machine.
        RaiseEvent(BEHAVIOUR_HOVER, nullptr, zombie->GetPosition() + UP * HOVER_HEIGHT);
    }
}

void cQueenBee::FollowTarget(float seconds, bool following) {
    cQueenBeeServices& services = *gServices;
    // Only a true follower picks the local player for itself; a call from Hunt passes false and
    // leaves the choice of target to Hunt.
    if (following && !mTarget.IsSet()) mTarget = tActorHandle::Of(services.GetLocalPlayer(*mOwnerProp));
    cGameActor* target = mTarget.Get();
    if (target == nullptr) return;
    if (mFollowState == FOLLOW_NOT_STARTED) mFollowState = FOLLOW_WAITING;
    const COORD3 targetPosition = services.GetActorPosition(*target);
    const bool settled = services.QueryNoAnimState(*target);
    // One change of state at most per frame: waiting turns to closing when the target is settled,
    // closing to arrived within FOLLOW_ARRIVAL, and arrived back to waiting when the target is no
    // longer settled.
    if (mFollowState == FOLLOW_WAITING && settled) {
        mFollowState = FOLLOW_CLOSING;
    } else if (mFollowState == FOLLOW_CLOSING &&
               HorizontalDistanceSq(targetPosition, Position()) < FOLLOW_ARRIVAL * FOLLOW_ARRIVAL) {
        mFollowState = FOLLOW_ARRIVED;
        ClearWanderTimers();
        // The hover point is fixed on arrival and Wander circles it; it isn't moved again until
        // the bee leaves the arrived state.
        mTargetPos = targetPosition + UP * HOVER_HEIGHT;
    } else if (mFollowState == FOLLOW_ARRIVED && !settled) {
        mFollowState = FOLLOW_WAITING;
    }
    if (mFollowState == FOLLOW_ARRIVED) {
        StartFlying();
    } else {
        StopFlying();
        // Two timers share this branch. When the aim time runs out, target point and facing are
        // renewed and steering waits; in other frames the bee steers once STEER_INTERVAL has
        // passed. Between those moments it keeps its velocity.
        mAimTime -= seconds;
        mSteerTime += seconds;
        if (mAimTime <= 0.0f) {
            mAimTime = REAIM_INTERVAL;
            mTargetPos = targetPosition + UP * HOVER_HEIGHT;
            FaceDirection(targetPosition - Position());
        } else if (mSteerTime >= STEER_INTERVAL) {
            mSteerTime = 0.0f;
            const COORD3 offset = mTargetPos - Position();
            // Swapping x and z with one sign changed gives a level vector at right angles to the
            // way ahead: offset (3, 0, 4) gives (-4, 0, 3), normalised to (-0.8, 0, 0.6).
            const COORD3 side = COORD3::SafeNormalize(COORD3(-offset.z, 0.0f, offset.x));
            // Subtracting half the range centres the draw on zero: 0.3 gives a lift of 0.1, and
            // 0.1 gives -0.1. The sway below works the same way.
            const float lift = services.Random(0.4f) - 0.2f;
            const float sway = services.Random(2.0f) - 1.0f;
            // Speed grows with distance: 3 away gives a pull of 6, 0.5 away gives 1, so the bee
            // slows as it closes in.
            SetLinearVelocity(offset * 2.0f + UP * lift + side * sway);
        }
    }
    // Only the machine on which the target isn't remote raises the change, when the actor has lost
    // the bee effect. The bee then hovers at its last target point.
    if (following && !services.IsRemote(*target) && !services.HasBeeEffect(*target))
        RaiseEvent(BEHAVIOUR_HOVER, nullptr, mTargetPos);
}

bool cQueenBee::IsPreyOfAnotherBee(const cZombieInfo& zombie) const {
    cZombieBeeMaggotManager* manager = Manager();
    cGameActor* target = mTarget.Get();
    if (manager == nullptr || target == nullptr) return false;
    const int32_t player = gServices->GetPlayerIndex(*target);
    for (int32_t entry = 0; entry < cZombieBeeMaggotManager::NUM_PLAYER_BEES; ++entry) {
        const cQueenBee* other = manager->GetPlayerBee(player, entry);
        // The bee itself is passed over, and only wingmen of the same player are compared.
        if (other != nullptr && other != this && other->mPrey.Get() == &zombie) return true;
    }
    return false;
}

void cQueenBee::Hunt(float seconds) {
    cQueenBeeServices& services = *gServices;
    ShowFlyingMeshes();
    if (!mTarget.IsSet()) {
        cGameActor* local = services.GetLocalPlayer(*mOwnerProp);
        mTarget = tActorHandle::Of(local);
        cZombieBeeMaggotManager* manager = Manager();
        if (local != nullptr && manager != nullptr) manager->AddPlayerBee(services.GetPlayerIndex(*local), this);
    }
    // Runs after the target is taken but before any hunting, so a bee without health can't sting
    // once more.
    if (GetHealth() <= 0.0f) {
        Dismiss();
        return;
    }
    cGameActor* target = mTarget.Get();
    const float now = services.GetTime(*mOwnerProp);
    cZombieManager* zombies = services.GetZombieManager(*mOwnerProp);
    // For HUNT_INTERVAL after a sting no prey is looked for, and the bee falls through to
    // following its target.
    if (now - mLastStingTime > HUNT_INTERVAL && zombies != nullptr) {
        const cZombieInfo* held = target != nullptr ? services.GetHeldZombie(*target) : nullptr;
        // Stops at the first zombie that passes all tests, which is the first in the update list
        // and not necessarily the nearest.
        for (int32_t i = 0; i < zombies->GetUpdatingCount() && !mPrey.IsSet(); ++i) {
            cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
            if (zombie == nullptr || services.HasLeavePropFlag(*zombie)) continue;
            if (zombie->mBodyType >= FIRST_SKIPPED_KIND && zombie->mBodyType <= LAST_SKIPPED_KIND) continue;
            // Each machine hunts only the zombies it owns.
            if (!services.IsLocallyOwned(*zombie)) continue;
            if (zombie->GetState() == ZOMBIESTATE_TAKINGDAMAGE || zombie->GetState() == MERCSTATE_TAKINGDAMAGE ||
                zombie->GetState() == LOOTERSTATE_TAKINGDAMAGE || zombie == held)
                continue;
            if (HorizontalDistanceSq(zombie->GetPosition(), Position()) >= HUNT_RADIUS * HUNT_RADIUS) continue;
            if (IsPreyOfAnotherBee(*zombie)) continue;
            mPrey = tZombieHandle::Of(zombie);
        }
    }
    cZombieInfo* prey = mPrey.Get();
    if (prey == nullptr) {
        // A handle may be set and yet resolve to nothing; left so, it would keep the search loop
        // above from ever running again.
        mPrey.Clear();
        FollowTarget(seconds, false);
        return;
    }
    StopFlying();
    COORD3 aim;
    // When the head node can't be found, a point HEAD_HEIGHT above the zombie's position serves as
    // the aim.
    if (!services.GetZombieHead(*prey, STING_NODE, aim)) aim = prey->GetPosition() + UP * HEAD_HEIGHT;
    const COORD3 toPrey = aim - Position();
    if (toPrey.LengthSquared() > STING_REACH * STING_REACH) {
        SetLinearVelocity(COORD3::SafeNormalize(toPrey) * HUNT_SPEED);
    } else {
        tHitInfo hit;
        hit.mContactPoint = Position();
        hit.mRerodiHitDamageSourcePos = Position();
        hit.mAttacker = target;
        hit.mVictimZombie = prey;
        hit.mSource = mOwnerProp;
        hit.mAttackType = STING_HIT_TYPE;
        services.ProcessHit(*mOwnerProp, hit);
        // Set only by a sting, so a bee still on its way searches again next frame, while one that
        // has stung begins its pause.
        mLastStingTime = now;
    }
    // Prey is chosen afresh each frame, so a zombie that leaves the radius or fails another test
    // is dropped without further checks.
    mPrey.Clear();
}

void cQueenBee::Wander(float seconds) {
    cQueenBeeServices& services = *gServices;
    // A bee that has got too far from its target point is put straight back on it instead of
    // flying there. With the timers cleared, a new leg starts next frame.
    if ((Position() - mTargetPos).LengthSquared() > WANDER_LEASH * WANDER_LEASH) {
        ClearWanderTimers();
        SetOwnerPosition(mTargetPos);
        SetLinearVelocity(COORD3());
        return;
    }
    mWanderTime += seconds;
    // One cycle is a leg of travel and then a pause. With a travel time of 0.5 and an interval of
    // 2, the bee moves until 0.5, stands until 2.5 and then picks a new point.
    if (mWanderTime > mWanderTravel + mWanderInterval) {
        const float polar = services.Random(PI);
        const float azimuth = services.Random(2.0f * PI);
        // The two angles give a point on a sphere of WANDER_RADIUS around the target point: polar
        // 0 lies straight above it, and polar PI / 2 level with it.
        const COORD3 point = mTargetPos + COORD3(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                                 std::sin(polar) * std::sin(azimuth)) *
                                              WANDER_RADIUS;
        const COORD3 toPoint = point - Position();
        // Travel time is half the distance taken as seconds, so a point 1 away gets 0.5 seconds.
        mWanderTravel = toPoint.Length() * 0.5f;
        SetLinearVelocity(COORD3::SafeNormalize(toPoint) * WANDER_SPEED);
        mWanderTime = 0.0f;
        mWanderInterval = WANDER_PAUSE_MIN + services.Random(WANDER_PAUSE_RANGE);
    } else if (mWanderTime > mWanderTravel) {
        SetLinearVelocity(COORD3());
    }
}

void cQueenBee::Drift() {
    cQueenBeeServices& services = *gServices;
    float* drift[3] = {&mDrift.x, &mDrift.y, &mDrift.z};
    // Each axis takes a random step up or down every frame and stays within -1 to 1, so the drift
    // changes gradually rather than jumping.
    for (float* component : drift)
        *component = ClampF(*component + (services.Random(2.0f) >= 1.0f ? DRIFT_STEP : -DRIFT_STEP), -1.0f, 1.0f);
    // During a leg the drift adds to the velocity already there, so the sum is limited on each
    // axis below. In a pause Wander has just zeroed it, and only this frame's drift remains.
    COORD3 velocity = GetLinearVelocity() + mDrift * DRIFT_SCALE;
    velocity.x = ClampF(velocity.x, -VELOCITY_CLAMP, VELOCITY_CLAMP);
    velocity.y = ClampF(velocity.y, -VELOCITY_CLAMP, VELOCITY_CLAMP);
    velocity.z = ClampF(velocity.z, -VELOCITY_CLAMP, VELOCITY_CLAMP);
    SetLinearVelocity(velocity);
}

void cQueenBee::UpdateFlySound() {
    cQueenBeeServices& services = *gServices;
    const bool visible = services.IsVisible(*mOwnerProp);
    if (mFlySound == -1) {
        // A riding bee starts no sound, but one already playing goes on while the bee is visible.
        if (mBehaviour != BEHAVIOUR_RIDE_ZOMBIE && visible) mFlySound = services.PlayFlySound(*mOwnerProp);
    } else if (visible) {
        // A hovering bee stays near one point, so its sound isn't moved along with it.
        if (mBehaviour != BEHAVIOUR_HOVER) services.UpdateSoundPosition(*mOwnerProp, mFlySound);
    } else {
        StopFlySound();
    }
}

void cQueenBee::StopFlySound() {
    if (mFlySound == -1) return;
    gServices->StopSound(mFlySound);
    // Forgetting the handle lets UpdateFlySound start a new sound later and makes a second stop do
    // nothing.
    mFlySound = -1;
}

// ---- The network ----

void cQueenBee::SendNetState() {
    // Takes a waiting network state out of the buffers and applies it to this bee; with nothing
    // pending, or no control object to check it against, it does nothing.
    if (mOwnerProp->mNetBuffers.mPending == 0 || mOwnerProp->mControl == nullptr) return;
    cPropNetState state(false);
    // The state is taken out before it is checked, so a refused one is dropped and not tried again
    // next frame.
    state.CopyFrom(mOwnerProp->mNetBuffers.Take());
    if (!CheckPropNetContext(*mOwnerProp->mControl, state, GetSessionContextParity(), mOwnerProp->GetInstanceId(),
                             mOwnerProp->GetName()))
        return;
    const COORD3& p = state.mPosition;
    const QUAT& q = state.mRotation;
    // One NaN or infinite component refuses the whole state, so position and rotation are applied
    // together or not at all.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(q.x) ||
        !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return;
    SetOwnerPosition(p);
    SetOwnerRotation(q);
}

// ---- The save ----

bool cQueenBee::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    // The base class's part comes first in the stream and moves the cursor, so reading and writing
    // must both keep this order.
    if (!cDynamicPropExtension::SerializeChildren(stream, cursor, argument)) return false;
    cQueenBeeServices& services = *gServices;
    uint32_t fields[NUM_SAVED_FIELDS] = {};
    if (!stream.IsReading()) {
        const cGameActor* target = mTarget.Get();
        const cDynamicProp* jar = mJar.Get();
        fields[0] = static_cast<uint32_t>(mFollowState);
        // -1 stands for none. It is stored as 0xFFFFFFFF and becomes -1 again when cast back on
        // reading.
        fields[1] = static_cast<uint32_t>(GetZombie() != nullptr ? services.GetZombieIndex(*GetZombie()) : -1);
        fields[2] = static_cast<uint32_t>(target != nullptr ? services.GetActorIndex(*target) : -1);
        fields[3] = static_cast<uint32_t>(jar != nullptr ? jar->GetInstanceId() : -1);
        fields[4] = static_cast<uint32_t>(mBehaviour);
    }
    // The same loop writes and reads, so the order of the fields array is the save format; moving
    // an entry would misread existing saves.
    for (uint32_t& field : fields)
        if (!SerializeU32(stream, cursor, field)) return false;
    if (!stream.IsReading()) return true;
    const int32_t followState = static_cast<int32_t>(fields[0]);
    const int32_t zombieIndex = static_cast<int32_t>(fields[1]);
    const int32_t actorIndex = static_cast<int32_t>(fields[2]);
    const int32_t jarId = static_cast<int32_t>(fields[3]);
    const int32_t behaviour = static_cast<int32_t>(fields[4]);
    // Every field is checked before any is taken, so a refused record changes nothing.
    if (followState < FOLLOW_NOT_STARTED || followState > FOLLOW_ARRIVED || behaviour < BEHAVIOUR_HOVER ||
        behaviour > BEHAVIOUR_HUNT || actorIndex < -1 || actorIndex >= NUM_ACTORS || zombieIndex < -1) {
        dbLog("cQueenBee::SerializeChildren: record refused (follow %d, behaviour %d, actor %d, zombie %d)\n",
              followState, behaviour, actorIndex, zombieIndex);
        return false;
    }
    // Unlike a jar that can't be found, a zombie index with no record behind it refuses the whole
    // record.
    cZombieInfo* zombie = zombieIndex >= 0 ? services.GetZombieByIndex(*mOwnerProp, zombieIndex) : nullptr;
    if (zombieIndex >= 0 && zombie == nullptr) {
        dbLog("cQueenBee::SerializeChildren: zombie %d is not one of the records\n", zombieIndex);
        return false;
    }
    cDynamicProp* jar = jarId != -1 ? services.GetPropByInstanceId(*mOwnerProp, jarId) : nullptr;
    // An id that finds no prop is accepted and leaves mJar alone, but one that finds the bee
    // itself or some other kind of prop is refused, since CarryJar would hide and move it.
    if (jar != nullptr && (jar == mOwnerProp || !IsQueenBeeJar(*jar))) {
        dbLog("cQueenBee::SerializeChildren: prop 0x%x is no QueenBeeJar\n", static_cast<uint32_t>(jarId));
        return false;
    }
    mFollowState = followState;
    // Assigned directly rather than through SetBehaviour, so loading raises no events and breaks
    // nothing.
    mBehaviour = behaviour;
    if (zombie != nullptr) {
        mZombie = tZombieHandle::Of(zombie);
        // A saved zombie overrides the saved behaviour, so a bee with a zombie is always riding it
        // after a load.
        mBehaviour = BEHAVIOUR_RIDE_ZOMBIE;
        services.MarkBeeZombie(*zombie);
    }
    if (actorIndex >= 0) mTarget = tActorHandle::Of(services.GetActorByIndex(*mOwnerProp, actorIndex));
    if (jar != nullptr) {
        mJar = tPropHandle::Of(jar);
        if (jar->mTransform != nullptr) jar->mTransform->mFlag &= ~JAR_SECOND_FLAG_BIT;
    }
    return true;
}
