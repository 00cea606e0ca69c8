// The actor proxy listener's questions answered by the actors, the props, the vehicles and the scene.
#include "source/common/ai/gameservices/actorproxyservices.h"

#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Bit 21 of a prop's second flag word: the prop tracker marks the prop.
constexpr uint32_t FLAG2_TRACKER_MARK = 1u << 21;
// The debug marker at a marked prop an actor touches: a red cross a foot across.
constexpr float MARKER_HALF_SIZE = 0.1524f;
constexpr float MARKER_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// Null for a missing actor as well as for one outside a scene, so the callers need a single test
// on the scene before they go on.
cScene* SceneOf(const cGameActor* actor) { return actor != nullptr ? actor->mGameScene : nullptr; }

// The static_cast checks nothing by itself; IsDynamic must come first, and a null or non-dynamic
// prop gives null. The prop commands further down all go through here, which makes them do nothing
// for static props.
cDynamicProp* DynamicPropOf(cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

// The weapon kind query (player and NPC weapons, explosives, launchers, sprays, pushables, delayed
// activation, micro games and rideables all are weapons), simple agents and food.
bool IsWeaponLikeItem(const cBaseItem* item) {
    // The null test has to stay in front, since As is called on the item itself.
    return item != nullptr &&
           (item->As<cWeaponItem>() != nullptr || IsSimpleAgentItem(item) || item->As<cFoodItem>() != nullptr);
}

// The prop's time stamp to the level's clock now, in seconds.
float TimeStampAge(const cDynamicProp& prop) {
    // The world clock is a callable that may not be set. Without it the age reads 0, the same as
    // for a prop stamped this instant.
    const tPropClocks& clocks = GetPropClocks();
    return clocks.mWorldClock != nullptr ? TimerDeltaSeconds(prop.mFadeStartTicks, clocks.mWorldClock()) : 0.0f;
}

// The one instance handed to the proxy listener. It holds one zombie, one prop and one vehicle
// record, which the lookups below refill and return by address.
cGameActorProxyServices gServices;

// Both vehicle push events end here. Nothing is reported when the actor sits in any seat, the
// driver's included, or when no AI manager can be reached through the actor's scene.
void RaiseVehicleHitActor(cVehicle* vehicle, cGameActor* actor, const tObjectInteractionInput& event) {
    if (vehicle == nullptr || actor == nullptr) return;
    // The vehicle carries its own riders; it never runs them over.
    for (int32_t seat = 0; seat < MAX_VEHICLE_SEATS; ++seat)
        if (vehicle->GetSeatOccupant(seat) == actor) return;
    cScene* scene = SceneOf(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // The report lives on this stack frame and goes to the AI manager as an address cast to a
    // word, so it is valid only until OnVehicleHitActor returns. A handler that wants the contact
    // later has to copy it.
    tCollisionReport report;
    report.mPosition = event.mPosition;
    report.mNormal = event.mNormal;
    ai->OnVehicleHitActor(vehicle, actor, reinterpret_cast<tAIWord>(&report));
}

}  // namespace

// An actor without a scene reads 0, which a caller can't tell from the very start of the scene's
// time.
float cGameActorProxyServices::GetSceneTime(cGameActor* actor) {
    const cScene* scene = SceneOf(actor);
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

cScene* cGameActorProxyServices::GetScene(cGameActor* actor) { return SceneOf(actor); }

// Maps each listener question to one query on the actor's status. A missing actor is in no set, so
// callers needn't test for it.
bool cGameActorProxyServices::IsInStateSet(cGameActor* actor, eProxyStateSet set) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    switch (set) {
        case eProxyStateSet::ANIM_STATE_SET_21: return status.IsInAnimStateSet21();
        case eProxyStateSet::ANIM_STATE_SET_123: return status.IsInAnimStateSet123();
        case eProxyStateSet::ANIM_STATE_SET_137: return status.IsInAnimStateSet137();
        case eProxyStateSet::ANIM_STATE_SET_138: return status.IsInAnimStateSet138();
        case eProxyStateSet::ANIM_STATE_SET_162: return status.IsInAnimStateSet162();
        case eProxyStateSet::ANIM_STATE_188: return status.IsInAnimState188();
        case eProxyStateSet::ANIM_STATE_SET_298: return status.IsInAnimStateSet298();
        case eProxyStateSet::ANIM_STATE_SET_316: return status.IsInAnimStateSet316();
        case eProxyStateSet::ANIM_STATE_594: return status.IsInAnimState594(true);
        case eProxyStateSet::ANIM_STATE_SET_636: return status.IsInAnimStateSet636();
        case eProxyStateSet::ANIM_STATE_SET_650: return status.IsInAnimStateSet650();
        case eProxyStateSet::STATE_664: return status.IsInAnimState664();
        case eProxyStateSet::ANIM_STATE_SET_686: return status.IsInAnimStateSet686();
        case eProxyStateSet::ANIM_STATE_SET_746: return status.IsInAnimStateSet746();
        case eProxyStateSet::ANIM_STATE_770: return status.IsInAnimState770();
        case eProxyStateSet::EXTRA_CONTROLLER_857: return status.IsExtraControllerInState857();
        case eProxyStateSet::STATE_161_WITH_EVENT: return status.IsInState161WithEvent();
        // Read straight from the status field, where the other cases ask a query.
        case eProxyStateSet::CARRYING: return status.mCarrying;
        case eProxyStateSet::CARRYING_ALT: return status.IsCarryingStateAlt();
        case eProxyStateSet::ANIM_STATE_SET_37: return status.IsInAnimStateSet37();
        case eProxyStateSet::ANIM_STATE_704: return status.IsInAnimState704();
    }
    // The switch has no default, so an enumerator added without a case of its own ends here and
    // answers false.
    return false;
}

// Refreshes the record kept inside the actor's own status and returns its address, not a copy.
// What the listener writes there lasts between contacts, and the records of two actors can be held
// at once, unlike the shared zombie, prop and vehicle records below. Null only for a missing
// actor.
tProxyActorStatus* cGameActorProxyServices::GetStatus(cGameActor* actor) {
    if (actor == nullptr) return nullptr;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    tProxyActorStatus& record = status.mProxyContact;
    // What the actor and its status hold (its kind word is the actor type's kind); the main
    // controller's states are its own. The type code and the run, ride and link values stay as the
    // record keeps them: the actors keep no type code and their controller none of those values yet.
    record.mIncapacitated = actor->IsDown();
    record.mGrappledZombie = status.mGrappledZombie;
    record.mMainControllerState = status.GetCurrentAnimState();
    record.mMainControllerNextState = actor->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    record.mActorTypeKind = actor->mActorKind;
    // The heading is in radians and turns about the vertical axis: 0 gives (0, 0, 1) and a quarter
    // turn gives (1, 0, 0). The vector is flat and already of unit length.
    const float heading = actor->GetHeading();
    record.mForward = COORD3(std::sin(heading), 0.0f, std::cos(heading));
    // The actor's mode is kept nowhere yet: the record's own value stands.
    record.mCarryMode = status.mEvents.mCarryMode;
    record.mCarriedObject = status.mCarriedObject;
    // Only an NPC has these three values. For other actors nothing is written here, so the fields
    // keep what the record held before.
    if (const cNPCStatusInfo* npc = actor->GetNPCStatusInfo()) {
        record.mBusyTimer = npc->mBusyTimer;
        record.mFirstPartyFlag = npc->mPartyFlags[0];
        record.mBumpDisabled = npc->mBumpDisabled;
    }
    return &record;
}

// The answer points at the service's single zombie record, so the next zombie lookup overwrites
// it. Take what is needed from one zombie before asking for another.
tProxyZombieState* cGameActorProxyServices::GetZombie(cPhysicsObject* object) {
    cZombieInfo* zombie = GetZombieOfObject(object);
    if (zombie == nullptr) return nullptr;
    // Reset first, so that a zombie without update info shows default values instead of the holder
    // and velocity of the zombie asked about before.
    mZombie = tProxyZombieState();
    tProxyZombieState& state = mZombie;
    state.mZombie = zombie;
    state.mUpdating = zombie->GetUpdating();
    state.mTakingDamage = zombie->IsTakingDamage();
    state.mState = zombie->GetState();
    state.mDesiredState = zombie->GetDesiredState();
    state.mUsesBodyTypeSelect = zombie->UsesBodyTypeSelect();
    state.mProxy = object;
    // A first value for zombies without update info; where there is one, its body position
    // replaces this a few lines down.
    state.mBodyPosition = zombie->GetPosition();
    if (const tZombieUpdateInfo* info = zombie->GetUpdateInfo()) {
        state.mHeldBy = info->mHoldingActor;
        // The grabbing actor is reduced to a yes or no, while the holder is passed on as it is.
        state.mHasGrapplePartner = info->mGrabbingActor != nullptr;
        state.mBodyPosition = info->mBodyPosition;
        state.mBodyVelocity = info->mBodyVelocity;
    }
    return &state;
}

// Gathers what the listener asks about a prop into the one shared prop record, valid until the
// next prop lookup. Null when the object belongs to no dynamic prop.
tProxyPropState* cGameActorProxyServices::GetProp(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    if (prop == nullptr) return nullptr;
    mProp = tProxyPropState();
    tProxyPropState& state = mProp;
    state.mProp = prop;
    // Points into the prop itself, so times written through it stay with the prop after this
    // record is reused.
    state.mTimes = &prop->mProxyContactTimes;
    const cBaseItem* item = GetPropItem(prop);
    // A prop may have no extension. The pushable, rollable and vehicle parts are each asked for
    // separately, and a part that is absent leaves its fields at their defaults.
    cDynamicPropExtension* extension = prop->GetExtension();
    if (cPushable* pushable = extension != nullptr ? extension->AsPushable() : nullptr) {
        state.mHasPushable = true;
        state.mPushableUser = pushable->GetPusher();
        state.mPushableVelocity = pushable->GetLinearVelocity();
    }
    if (cRollable* rollable = extension != nullptr ? extension->AsRollable() : nullptr) {
        state.mHasRollable = true;
        state.mRollableActor = rollable->GetActorInsideUs();
    }
    if (cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr) {
        state.mIsVehicle = true;
        state.mVehicleIsBike = vehicle->VehicleAsBike() != nullptr;
        state.mVehicleOwnHealth = prop->mDurability;
    }
    // Left squared to save the root; a speed of 3 is stored as 9, so limits compared with it must
    // be squared too.
    state.mSpeedSquared = prop->GetLinearVelocity().LengthSquared();
    // A prop without a transform has no flag words and counts as unmarked.
    const uint32_t flags2 = prop->mTransform != nullptr ? prop->mTransform->mFlag2 : 0u;
    state.mMarked = (flags2 & FLAG2_TRACKER_MARK) != 0;
    state.mFlags2 = flags2;
    state.mWeaponLike = IsWeaponLikeItem(item);
    state.mItemName = prop->GetName();
    state.mPushValue = prop->GetPushValue();
    state.mPushableItem = item != nullptr && item->As<cPushableItem>() != nullptr;
    state.mRollableItem = item != nullptr && item->As<cRollableItem>() != nullptr;
    state.mItemWithPhysics = IsFixedInPlaceItem(item);
    state.mAttached = extension != nullptr && (extension->mStateFlags & cDynamicPropExtension::STATE_ATTACHED) != 0;
    state.mPickupCandidate = IsPickupCandidate(prop);
    state.mTimeStampAge = TimeStampAge(*prop);
    state.mHealth = prop->mDurability;
    state.mSubObject1 = prop->GetPhysicsObjectAt(1);
    // Null for a prop without an extension.
    state.mGameObject = extension;
    return &state;
}

// Starts from the same owning prop as GetProp but answers only when its extension is a vehicle.
// The result has a record of its own, so a prop answer and a vehicle answer for the same object
// can be used side by side.
tProxyVehicleState* cGameActorProxyServices::GetVehicle(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
    if (vehicle == nullptr) return nullptr;
    mVehicle = tProxyVehicleState();
    tProxyVehicleState& state = mVehicle;
    state.mVehicle = vehicle;
    state.mProp = prop;
    state.mHeading = vehicle->GetHeading();
    // Without a transform the position stays at the record's default.
    if (prop->mTransform != nullptr) state.mPosition = prop->mTransform->mPosition;
    state.mSpeedKmh = vehicle->GetSpeedKmh();
    state.mForwardSpeedKmh = vehicle->mForwardSpeed;
    state.mBike = vehicle->VehicleAsBike() != nullptr;
    state.mCart = vehicle->IsCart();
    state.mWheelchairTank = vehicle->VehicleAsWheelchairTank() != nullptr;
    // The bike's seat state and its near-side test keep their neutral answers: the vehicle keeps no
    // seat state or side reference points yet.
    for (int32_t seat = 0; seat < MAX_VEHICLE_SEATS; ++seat) {
        // An empty seat keeps a null occupant and the default role, so the listener can walk the
        // whole array.
        state.mOccupants[seat] = vehicle->GetSeatOccupant(seat);
        // The first seat is the driver's; the others carry passengers.
        if (state.mOccupants[seat] != nullptr)
            state.mSeatRoles[seat] = seat == 0 ? SEAT_ROLE_DRIVER : SEAT_ROLE_PASSENGER;
    }
    state.mOwnPropHealth = prop->mDurability;
    return &state;
}

void cGameActorProxyServices::ProcessHit(tHitInfo& hit) {
    // The scene of whoever takes part: the victim, the attacker, else the prop it comes from.
    cScene* scene = SceneOf(hit.mVictim);
    // Each fallback is tried only while no scene is found, so a hit on a prop, with no victim,
    // still arrives through its attacker. With no scene from any of the three the hit is dropped.
    if (scene == nullptr) scene = SceneOf(hit.mAttacker);
    if (scene == nullptr && hit.mSource != nullptr) scene = hit.mSource->mScene;
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->ProcessHit(hit);
}

// One contact can raise two separate reports: the battle manager hears of whatever was touched,
// the AI manager only of objects owned by a dynamic prop.
void cGameActorProxyServices::OnActorProxyContact(cGameActor* actor, cPhysicsObject* other, const COORD3& position,
                                                  const COORD3& normal) {
    cScene* scene = SceneOf(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The position and normal are passed by address and belong to the caller of this method.
    if (cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr)
        battles->OnBossContact(actor, reinterpret_cast<tAIWord>(other), &position, &normal);
    // Running into a prop is a bump; whether it hurts is the combat side's to decide.
    if (cDynamicProp* prop = ai != nullptr ? GetOwningProp(other) : nullptr)
        ai->OnNotify10(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop), 0);
}

// This and the special push are separate events for the listener but have the same effect here,
// including the exemption for the vehicle's own riders.
void cGameActorProxyServices::OnVehiclePush(cVehicle* vehicle, cGameActor* actor, const tObjectInteractionInput& event) {
    RaiseVehicleHitActor(vehicle, actor, event);
}

void cGameActorProxyServices::OnVehiclePushSpecial(cVehicle* vehicle, cGameActor* actor,
                                                   const tObjectInteractionInput& event) {
    RaiseVehicleHitActor(vehicle, actor, event);
}

// The source file and line are the caller's and are handed through unchanged. Without a broadcast
// manager the event is dropped and the caller isn't told.
void cGameActorProxyServices::Broadcast(cGameActor* actor, cBroadcastEvent& event, const char* sourceFile,
                                        int32_t line) {
    cScene* scene = SceneOf(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcast = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcast->Broadcast(event, sourceFile, line);
}

// Only actors with NPC status are turned; for the others the call does nothing.
void cGameActorProxyServices::TurnAside(cGameActor* actor, float angle, const COORD3& point) {
    if (cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr) npc->StartPush(angle, point);
}

void cGameActorProxyServices::RecordPush(cGameActor* actor, const COORD3& push, float value) {
    if (actor != nullptr) actor->GetStatusInfo().RecordPush(push, value);
}

// False has two meanings: the prop isn't dynamic, or the prop itself answered false to the
// command.
bool cGameActorProxyServices::SendPortableCommand(cProp* prop, int32_t command, int32_t value, int32_t pieceCount) {
    cDynamicProp* dynamic = DynamicPropOf(prop);
    return dynamic != nullptr && dynamic->SendPortableCommand(command, value, pieceCount);
}

void cGameActorProxyServices::ApplyDamage(cProp* prop, float damage) {
    if (cDynamicProp* dynamic = DynamicPropOf(prop)) dynamic->ApplyDamage(damage, nullptr);
}

void cGameActorProxyServices::WakeFromRest(cProp* prop) {
    if (cDynamicProp* dynamic = DynamicPropOf(prop)) dynamic->WakeFromRest();
}

// No actor is given here, so the AI manager is reached through the prop's own scene. A manager
// found also proves that the prop is there, which is why one test is enough before the call.
void cGameActorProxyServices::DamagePropTimed(cProp* prop) {
    cDynamicProp* dynamic = DynamicPropOf(prop);
    cAIManager* ai = dynamic != nullptr && dynamic->mScene != nullptr ? dynamic->mScene->GetAIManager() : nullptr;
    if (ai != nullptr) ai->DamagePropTimed(dynamic);
}

// Draws nothing when there is no debug renderer.
void cGameActorProxyServices::DrawMarker(const COORD3& position) {
    if (cDebugRender* debug = GetDebugRender()) debug->DrawCross(position, MARKER_HALF_SIZE, MARKER_COLOUR, 0.0f, 0);
}

// Hands over the address of a static object, so the pointer stays good while the program runs and
// nobody has to free it.
void InstallActorProxyServices() { SetActorProxyServices(&gServices); }

// Sets null without looking at which services are current.
void RemoveActorProxyServices() { SetActorProxyServices(nullptr); }
