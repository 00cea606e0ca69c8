// The ride-pushable logic's chain: the shared exit and script checks, then getting on, getting off and
// riding.
#include "source/common/ai/npcai/assignments/npcairidepushablelogic.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/physics/proxyshapetest.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// The status names the ridden pushable by its address only, as the pushable's events do.
bool IsSameObject(const void* a, const void* b) { return a != nullptr && a == b; }

// The pushable the survivor rides: its leader's, which the status names as ridden.
cDynamicProp* RiddenPushable(const cNPCStatusInfo& npc) {
    // The pushable is reached through the followed leader, so a survivor without a leader rides
    // nothing.
    const cGameActor* leader = npc.mSurvivor.mFollowTarget;
    cDynamicProp* pushable = leader != nullptr ? leader->GetStatusInfo().mAttachedPushable.Get() : nullptr;
    // Once the leader lets go or takes another pushable the addresses differ, and the survivor
    // counts as not riding even if its status still names the old one.
    return IsSameObject(npc.mRiddenPushable, pushable) ? pushable : nullptr;
}

}  // namespace

COORD3 cNPCAIRidePushableLogic::GetRidePoint(const cDynamicProp& pushable) {
    // Without a transform the local offset is returned as it stands. With no rotation and the
    // pushable at (10, 0, 5), the result is (10, -0.2, 6.5).
    if (pushable.mTransform == nullptr) return RIDE_POINT;
    const MATRIX44 world =
        MATRIX44::FromQuatTranslation(pushable.mTransform->mRotation, pushable.mTransform->mPosition);
    return world.TransformPoint(RIDE_POINT);
}

bool cNPCAIRidePushableLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr || actor->GetNPCStatusInfo() == nullptr) return false;
    // The first step that writes ends the chain. KeepRiding has to come last: it claims every
    // frame while the survivor rides, so a request to get off placed behind it would not be read.
    return CheckVehicleExit(actor, command) || ExecuteQueuedAction(actor, command) || Mount(actor, command) ||
           Dismount(actor, command) || KeepRiding(actor, command);
}

// Getting on and getting off share one event number; the value passed here tells the receivers
// which is meant.
void cNPCAIRidePushableLogic::SendAttach(cGameActor& actor, cDynamicProp& pushable, int32_t value, int32_t line) {
    cAttachPropToPlayerBroadcastEvent event(EVENT_ATTACH_PUSHABLE);
    event.mActor = &actor;
    event.mProp = &pushable;
    event.mAttachType = value;
    Send(actor, event, SOURCE_FILE, line);
}

bool cNPCAIRidePushableLogic::Mount(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || command == nullptr || !npc->mMountRequest) return false;
    // The ask is taken whether or not the survivor gets on.
    npc->mMountRequest = false;
    const cGameActor* leader = npc->mSurvivor.mFollowTarget;
    cDynamicProp* pushable = leader != nullptr ? leader->GetStatusInfo().mAttachedPushable.Get() : nullptr;
    // A pushable that is taken, or a survivor that already rides something, refuses the request,
    // and since the flag is already cleared it must be asked again.
    if (pushable == nullptr || pushable->mTransform == nullptr || IsOccupied(*pushable, *actor) ||
        npc->mRiddenPushable != nullptr)
        return false;
    const COORD3 at = pushable->mTransform->mPosition;
    const COORD3 offset = at - actor->GetPosition();
    // Only the distance along the ground counts: a rider may stand below or above the cart.
    if (offset.x * offset.x + offset.z * offset.z > MOUNT_RANGE_SQUARED) return false;
    // The sweep runs between the ride point and the pushable's own position, not from where the
    // survivor stands. The pushable's physics object is ignored, as the path ends at the pushable
    // itself.
    if (!IsPathFree(GetRidePoint(*pushable), at, *actor, pushable->GetPhysicsObject())) return false;
    command->mType = GOAL_RIDEPUSHABLE;
    // The parameters are reset before one flag is set, so that no flag from an earlier goal stays
    // beside it. Mount uses mFirst, Dismount mSecond and KeepRiding mThird.
    command->mRidePushable = cRidePushableGoal::tParams{};
    command->mRidePushable.mFirst = true;
    // Only the event goes out from here. The status field that names the ridden pushable is not
    // written, so KeepRiding takes over only once the field has been set.
    SendAttach(*actor, *pushable, ATTACH_MOUNT, LINE_MOUNT);
    return true;
}

bool cNPCAIRidePushableLogic::Dismount(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || command == nullptr || !npc->mDismountRequest) return false;
    // Cleared before the checks, so a request that comes before the survivor sits in the ride
    // state is dropped and not kept for later.
    npc->mDismountRequest = false;
    cDynamicProp* pushable = RiddenPushable(*npc);
    if (pushable == nullptr || !tActorCommand::IsInAnimState(actor, STATE_RIDING)) return false;
    command->mType = GOAL_RIDEPUSHABLE;
    command->mRidePushable = cRidePushableGoal::tParams{};
    command->mRidePushable.mSecond = true;
    SendAttach(*actor, *pushable, ATTACH_DISMOUNT, LINE_DISMOUNT);
    return true;
}

bool cNPCAIRidePushableLogic::KeepRiding(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || command == nullptr || RiddenPushable(*npc) == nullptr) return false;
    command->mType = GOAL_RIDEPUSHABLE;
    command->mRidePushable = cRidePushableGoal::tParams{};
    // The one-time flag is handed to a single frame's goal and then cleared; later frames ride on
    // with mThird false.
    command->mRidePushable.mThird = npc->mRideOnce;
    npc->mRideOnce = false;
    return true;
}

// ---- The game's answers ----

bool cNPCAIRidePushableLogic::IsOccupied(const cDynamicProp& pushable, const cGameActor& asking) const {
    const cDynamicPropExtension* extension = pushable.GetExtension();
    // The cast only serves to reach AsPushable from a const prop; the rider is read and nothing is
    // changed.
    const cPushable* cart =
        extension != nullptr ? const_cast<cDynamicPropExtension*>(extension)->AsPushable() : nullptr;
    if (cart != nullptr && cart->GetRider() != nullptr) return true;
    const cScene* scene = SceneFor(asking);
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return false;
    // The pushable's own rider was checked above; this loop finds actors whose status names the
    // pushable. The asking actor is left out, so its own record cannot block it.
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        const cGameActor* other = actors->GetActor(i);
        if (other != nullptr && other != &asking && IsSameObject(other->GetStatusInfo().mRiddenPushable, &pushable))
            return true;
    }
    return false;
}

bool cNPCAIRidePushableLogic::IsPathFree(const COORD3& from, const COORD3& to, cGameActor& actor,
                                         const cPhysicsObject* ignored) {
    const cProxyShapeTest test(SceneFor(actor));
    return test.IsPathFree(from, to, &actor, ignored);
}
