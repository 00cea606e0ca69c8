// The handlers that keep players and what they use in step: vehicles, pick-ups and swaps, carts,
// mobile and carried props, combo stations and the garage, health, item cycling, money and voice
// lines. Where one machine must decide who gets a shared object, the deciding machine answers with
// an event of the same type in Net-only mode; when two players ask at once, the lower slot wins.
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"

namespace broadcasthandlers {

namespace {

// Handed to SetRenderLayerBits by MarkWithActor, together with a user number from RenderUser. The
// same layer is used for seats, pick-ups, swaps and combination results, so a prop marked in one
// handler is marked the same way in the others.
constexpr int32_t RENDER_LAYER = 2;
// The getting-in and getting-out requests each come in two forms. The vehicle handler takes the
// SURVIVOR one when IsPlayerControlState0() holds for the actor and the plain one otherwise.
constexpr int32_t ANIM_GET_IN_SURVIVOR = 667;
constexpr int32_t ANIM_GET_IN = 137;
constexpr int32_t ANIM_GET_OUT_SURVIVOR = 669;
constexpr int32_t ANIM_GET_OUT = 138;
constexpr int32_t ANIM_NONE = 891;
// The two filters are the two ends of one ride: action 5 sets the seated one and action 4 sets the
// ejected one on a remote actor. In both places UpdateProxyCollisionFilter follows the change.
constexpr uint32_t PROXY_FILTER_EJECTED = 0x0131F9DB;
constexpr uint32_t PROXY_FILTER_SEATED = 0x01287FBE;
constexpr int32_t PROXY_MOTION_SEATED = 4;
constexpr int32_t MINIGAME_VEHICLE_SEATS = 7;
constexpr int32_t MINIGAME_BALL = 3;
constexpr int32_t ITEM_KIND_MINIGAME = 3;
constexpr int32_t ITEM_KIND_ATTACHMENT = 2;
// A bit of the transform's flag word on a garage vehicle. The garage handler clears it when the
// host's own player takes the vehicle out and when a client's request is refused.
constexpr uint32_t FLAG_HELD = 0x4000000;
// The item counterpart for combo stations: set when an item is taken out of a station slot and
// cleared when it is put into one.
constexpr uint32_t FLAG_ITEM_HELD = 0x4000;
// The health a player is given instead of dying while disable_death_sequence is on.
constexpr float RESTORED_HEALTH = 100.0f;
constexpr int32_t ZOMBIE_STATE_LET_GO = 18;
constexpr int32_t GARAGE_ANIM_PARAMETER = 18;
constexpr int32_t HOLD_HIT_KIND = 3;
constexpr int32_t HOLD_HIT_TYPE = 34;
const COORD3 BALL_MINIGAME_SPOT(-132.209f, 0.245f, -18.869f);
constexpr float BALL_MINIGAME_HEADING = 3.1415927f;

// An actor's place in the arbitration: players 0 to 3, NPCs after them.
int32_t Slot(const cGameActor* actor) {
    // An actor without an index gets 1000 and so ranks behind those with a real slot. Two such
    // actors tie, and because the callers refuse a requester whose slot is greater than or equal
    // to the holder's, a tie leaves the object where it is.
    const int32_t slot = GetEffectActorIndex(nullptr, actor);
    return slot < 0 ? 1000 : slot;
}

// NPCs and a null actor share user 4, one past the last player slot, so a prop they hold never
// carries a player's number.
int32_t RenderUser(const cGameActor* actor) { return actor && actor->IsPlayer() ? actor->mIndex : 4; }

// A station without a transform reports the origin, so the telemetry call needs no null test of
// its own.
COORD3 StationPosition(const cDynamicProp& station) {
    return station.mTransform ? station.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

void MarkWithActor(cHandlerServices& services, cDynamicProp* prop, const cGameActor* actor) {
    services.SetRenderLayerBits(prop, RenderUser(actor), RENDER_LAYER, true);
}

// ---- Vehicles ----

// Any seat: the vehicle assigns one, and every machine hears which.
void EnterAnySeat(cScene* owner, const cPlayerEnterExitVehicleBroadcastEvent& event, cVehicle& vehicle) {
    cGameActor* actor = event.mActor;
    // AddPassenger both picks the seat and takes it. When it fails nothing is sent, and the actor
    // stays where he is.
    if (!vehicle.AddPassenger(actor)) return;
    // The copy keeps the action and the other fields of the request and changes only the seat.
    // With a real seat number in it, the handler that receives it goes past the any-seat branch
    // and does not assign a second time.
    cPlayerEnterExitVehicleBroadcastEvent seated = event;
    seated.mSeatIndex = vehicle.GetSeatOfActor(actor);
    Send(owner, seated, BROADCAST_NORMAL, __FILE__, __LINE__);
}

// Does nothing for a passenger. The driver is read from the vehicle, so the seat must have been
// assigned before this is called. An NPC driver gives user -1, and his marking goes to the shared
// render user.
void TakeDriverSeat(cHandlerServices& services, cDynamicProp* prop, cVehicle& vehicle, cGameActor* actor) {
    if (vehicle.GetDriver() != actor) return;
    services.SetVehicleUser(prop, actor->IsPlayer() ? actor->mIndex : -1);
    MarkWithActor(services, prop, actor);
}

// Actions 0 and 1 start getting in and out, with an animation for a local actor. Action 5 puts the
// actor in the seat at once, actions 3, 4 and 6 remove him as a passenger, and action 2 updates
// one who is seated. Most cases split on whether the actor is remote, since a local actor has to
// play the movement himself.
void PlayerEnterExitVehicleHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerEnterExitVehicleBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    auto* request = static_cast<cPlayerEnterExitVehicleBroadcastEvent*>(event);
    cGameActor* actor = request->mActor;
    cDynamicProp* prop = request->mProp;
    if (!ai || !actor || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    cVehicle* vehicle = services.GetVehicle(prop);
    if (!vehicle) return;
    const int32_t action = request->mAction;
    // The four refused actions are those that begin an exit or remove a passenger. Getting in and
    // seat updates still work during the prolog, so an actor who is in a vehicle stays in it.
    if (gConfig.enable_prolog_experience && (action == 1 || action == 3 || action == 4 || action == 6)) return;
    // The seat comes from the peer: -1 asks for any seat, anything else must be one the vehicle has.
    const int32_t seat = request->mSeatIndex;
    // Actions 1, 4 and 6 never read the seat, so they are not refused for a bad number in it.
    const bool usesSeat = action == 0 || action == 2 || action == 3 || action == 5;
    if (usesSeat && seat != -1 && !vehicle->IsValidSeat(seat)) return;
    // Only the two entering actions can have a seat chosen for them. For example, action 2 with
    // seat -1 passes the line above, because -1 is exempt there, and is dropped here; action 0
    // with -1 goes on to EnterAnySeat.
    if (usesSeat && seat == -1 && action != 0 && action != 5) return;
    const bool remote = services.IsRemote(actor);
    // Position and heading are read before a case moves the actor, so the animation requests start
    // from where he stood when the event arrived.
    const COORD3 here = services.GetActorPosition(actor);
    const float heading = services.GetActorHeading(actor);
    cHumanStatusInfo& status = actor->GetStatusInfo();

    switch (action) {
        case 0:
            if (seat == -1) {
                EnterAnySeat(owner, *request, *vehicle);
                return;
            }
            // A host or offline machine does not assign the seat here; on the any-seat path
            // AddPassenger has already done it. A client has to copy the seat from the event
            // before TakeDriverSeat asks the vehicle who its driver is.
            if (!IsHostOrOffline()) vehicle->SetPassengerSeat(actor, seat);
            TakeDriverSeat(services, prop, *vehicle, actor);
            if (remote) {
                status.mVehicle = vehicle;
                ai->OnActorEnteredVehicle(actor, prop);
            } else {
                // A local actor gets the use state and the animation, but OnActorEnteredVehicle is
                // not called for him in this case. Action 5 makes that call for local and remote
                // actors alike.
                services.SetVehicleUseState(actor, 1);
                status.mVehicle = vehicle;
                services.SetAnimRequest(actor, actor->IsPlayerControlState0() ? ANIM_GET_IN_SURVIVOR : ANIM_GET_IN,
                                        prop, here, heading, 0);
            }
            break;
        case 1:
            // This only begins the exit. The actor remains a passenger and keeps mVehicle until
            // one of the removing actions arrives.
            services.VehicleExit(vehicle, COORD3(0.0f, 0.0f, 0.0f));
            if (!remote) {
                services.SetVehicleUseState(actor, 4);
                services.SetAnimRequest(actor, actor->IsPlayerControlState0() ? ANIM_GET_OUT_SURVIVOR : ANIM_GET_OUT,
                                        prop, here, heading, 0);
            }
            break;
        case 2:
            if (remote) services.VehicleSeatOperation(vehicle, seat, seat, 1, 0);
            services.VehiclePassengerUpdate(vehicle, actor);
            break;
        case 3:
            services.VehicleSeatOperation(vehicle, seat, seat, 1, 1);
            vehicle->RemovePassenger(actor, false);
            break;
        case 4:
            // For a remote actor the state is undone here step by step: passenger, proxy motion,
            // filter, vehicle pointer and use state. For a local one the manager's
            // OnActorFreedFromVehicle takes the place of those steps, and it is called while he is
            // still a passenger.
            if (remote) {
                vehicle->RemovePassenger(actor, true);
                services.RestoreProxyMotionType(actor);
                services.SetProxyFilter(actor, PROXY_FILTER_EJECTED);
                services.UpdateProxyCollisionFilter(actor);
                status.mVehicle = nullptr;
                services.SetVehicleUseState(actor, 0);
            } else {
                ai->OnActorFreedFromVehicle(reinterpret_cast<tAIWord>(actor));
                vehicle->RemovePassenger(actor, true);
            }
            services.SetAnimRequest(actor, ANIM_NONE, nullptr, here, 0.0f, 0);
            break;
        case 5: {
            if (seat == -1) {
                EnterAnySeat(owner, *request, *vehicle);
                return;
            }
            // The host normally has the seat assigned already, but while the minigame with kind
            // MINIGAME_VEHICLE_SEATS runs, the seat named by the event is set on the host too.
            if (!IsHostOrOffline() || services.IsMinigameRunning(MINIGAME_VEHICLE_SEATS))
                vehicle->SetPassengerSeat(actor, seat);
            services.SetVehicleUseState(actor, 1);
            status.mVehicle = vehicle;
            ai->OnActorEnteredVehicle(actor, prop);
            // The event's position is the starting value, and GetSeatPosition is given its
            // address, so the vehicle's own seat position can replace it. The heading stays the
            // one the actor had before.
            COORD3 position = request->mSeatPosition;
            services.GetSeatPosition(vehicle, seat, &position);
            services.SetPositionAndHeading(actor, position, heading);
            // Must come after SetPassengerSeat above, since it compares the actor with the
            // vehicle's current driver.
            TakeDriverSeat(services, prop, *vehicle, actor);
            services.SetProxyMotionType(actor, PROXY_MOTION_SEATED);
            services.SetProxyFilter(actor, PROXY_FILTER_SEATED);
            services.UpdateProxyCollisionFilter(actor);
            services.VehiclePassengerUpdate(vehicle, actor);
            // On a client a player ends in use state 3, replacing the 1 set earlier in this case.
            // NPCs, and players on the host or offline, keep 1.
            if (actor->IsPlayer() && !IsHostOrOffline()) services.SetVehicleUseState(actor, 3);
            break;
        }
        case 6:
            vehicle->RemovePassenger(actor, false);
            services.SetVehicleUseState(actor, 6);
            status.mVehicle = nullptr;
            // Here mSeatPosition is where the actor is put down after leaving, not a place inside
            // the vehicle. He is removed as a passenger and loses mVehicle before he is moved.
            services.SetPositionAndHeading(actor, request->mSeatPosition, heading);
            break;
        default: break;
    }
}

// Attaches the actor to a seat without touching the vehicle's passenger list, use state or driver.
// Unlike the enter and exit handler it has no any-seat case, so the number has to pass IsValidSeat
// as it stands.
void PlayerAttachmentToVehicleHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerAttachmentToVehicleBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* attach = static_cast<const cPlayerAttachmentToVehicleBroadcastEvent*>(event);
    if (!ai || !attach->mActor || !attach->mProp) return;
    cHandlerServices& services = ai->GetHandlerServices();
    cVehicle* vehicle = services.GetVehicle(attach->mProp);
    if (vehicle && vehicle->IsValidSeat(attach->mSeatIndex))
        services.AttachToSeat(vehicle, attach->mActor, attach->mSeatIndex);
}

// ---- Taking and holding props ----

void SendLetGoOfParentLink(cScene* owner, cHandlerServices& services, cDynamicProp* prop) {
    // A prop can be linked to an actor through its parent, as a thing on a cart is. The type 20
    // event with attach type 1 runs the cart handler's let-go case for that actor. It stays local
    // because each machine that lets the pick-up through sends its own.
    cGameActor* linked = services.GetParentLinkActor(prop);
    if (!linked) return;
    cAttachPropToPlayerBroadcastEvent letGo(20);
    letGo.mActor = linked;
    letGo.mProp = prop;
    letGo.mAttachType = 1;
    Send(owner, letGo, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

// Actions 0, 1 and 3 take a prop, differing only in visibility, and 2 takes it as the used prop.
// Actions 4 and 5 release it, 6 and 7 are inventory operations, 8 swaps between two players, and 9
// and 10 only hide or show. Only the taking actions ask AllowPickup.
void PlayerAttachToObjectDataHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerAttachToObjectDataBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* attach = static_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(event);
    cGameActor* actor = attach->mActor;
    cDynamicProp* prop = attach->mProp;
    if (!ai || !actor || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const int32_t action = attach->mState;
    switch (action) {
        case 0:
        case 1:
        case 3: {
            // AllowPickup is more than a test: when it lets a lower slot win, it has already sent
            // the release for the previous holder. It must therefore run once for each request and
            // before the new holder is marked.
            if (!AllowPickup(owner, actor, prop)) return;
            SendLetGoOfParentLink(owner, services, prop);
            MarkWithActor(services, prop, actor);
            // A minigame prop raises no took-object notice: no minigame takes one.
            if (!IsItem(prop, ITEM_KIND_MINIGAME)) {
                if (actor->IsPlayer()) {
                    ai->OnPlayerTookObject(actor, prop);
                } else if (prop->GetPhysicsObject()) {
                    // An NPC's prop with a physics object goes through the manager's notice. One
                    // without gets no notice; instead it is flagged to be kept in sync and made
                    // the used prop directly.
                    ai->OnActorTookObject(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop));
                } else {
                    if (prop->mTransform) prop->mTransform->mFlag |= tPropFlags::FLAG_KEPT_IN_SYNC;
                    services.SetUsedProp(actor, prop);
                }
            }
            // Action 0 leaves the visibility as it was, 1 hides the prop and 3 shows it. A refused
            // pick-up returns before this point, so the prop's visibility does not change.
            if (action == 1) SetPropHidden(prop, true);
            if (action == 3) SetPropHidden(prop, false);
            break;
        }
        case 2:
            if (!AllowPickup(owner, actor, prop)) return;
            SendLetGoOfParentLink(owner, services, prop);
            // The old object leaves the hands before the new one becomes the used prop, and the
            // linked object is cleared before the took-object notices go out, so listeners see the
            // new state.
            services.DetachHeldObject(actor);
            services.SetUsedProp(actor, prop);
            actor->GetStatusInfo().SetLinkedObject(nullptr);
            if (actor->IsNPC()) {
                ai->OnActorTookObject(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop));
            } else if (actor->IsPlayer()) {
                ai->OnPlayerTookObject(actor, prop);
                services.NotifyAVPickup(actor, prop);
            }
            break;
        case 4:
        case 5:
            services.AttachToActor(prop, actor);
            // A non-zero mBitfield releases the prop without marking the inventory as changed. The
            // release notice goes out either way.
            if (attach->mBitfield == 0) services.SetInventoryChanged();
            ai->NotifyPropReleased(actor, prop, 0);
            if (action == 5) SetPropHidden(prop, true);
            break;
        case 6:
            actor->GetStatusInfo().mCarrying = false;
            services.InventoryOperation(actor, 1);
            break;
        case 7: services.InventoryOperation(actor, 2); break;
        case 8: {
            cGameActor* second = attach->mKind == 1 ? attach->mSecondActor : nullptr;
            // A swap needs a second actor, which counts only when mKind is 1, and a first actor
            // whose control state is 0. If either is missing, nothing has been released yet.
            if (actor->mControlState != 0 || !second) return;
            // Stays null when the first actor has empty hands or holds something that is not a
            // dynamic prop. The swap then becomes a one-way hand-over: the second actor loses prop
            // and gets nothing back.
            cDynamicProp* held = nullptr;
            if (cProp* object = services.GetHeldObject(actor))
                held = static_cast<cDynamicProp*>(object->AsDynamicProp());
            if (held) {
                services.AttachToActor(held, actor);
                ai->NotifyPropReleased(actor, held, 0);
            }
            // Both objects are released before either is taken. If the first actor holds A and the
            // second holds B, A leaves the first, B leaves the second, the first takes B, the swap
            // is announced, and the second takes A.
            ai->NotifyPropReleased(second, prop, 0);
            MarkWithActor(services, prop, actor);
            ai->OnActorTookObject(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop));
            // The record lives on this stack frame and its address travels as a plain word, so it
            // is valid only during the call. A listener that needs the values later has to copy
            // them.
            tObjectsSwapped swapped{actor->mControllerIndex, prop, held};
            ai->OnObjectsSwapped(reinterpret_cast<tAIWord>(&swapped));
            if (held) {
                MarkWithActor(services, held, second);
                ai->OnPlayerTookObject(second, held);
            }
            break;
        }
        case 9: SetPropHidden(prop, true); break;
        case 10: SetPropHidden(prop, false); break;
        default: break;
    }
}

// ---- Carts, mobile and carried props ----

void AttachPushableToPlayerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, 20)) return;
    cAIManager* ai = AI(owner);
    const auto* attach = static_cast<const cAttachPropToPlayerBroadcastEvent*>(event);
    cGameActor* actor = attach->mActor;
    cDynamicProp* prop = attach->mProp;
    if (!ai || !actor || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (services.GetExtension(prop) != ePropExtension::PUSHABLE) return;
    // Type 0 asks for the cart, 1 and 2 let go of it, 3 and 6 report a grab, and 4 and 5 a
    // release. Only the first three change who the cart's user is.
    switch (attach->mAttachType) {
        case 0: {
            if (!services.HasIdleController(actor)) return;
            cGameActor* user = services.GetPushableUser(prop);
            if (user && user != actor) {
                // The lower slot keeps the cart; a lower requester takes it from the user.
                if (Slot(actor) >= Slot(user)) return;
                // With the user in slot 1, a request from slot 0 gets here and one from slot 2 has
                // already returned. A repeated request from the current user skips this branch and
                // attaches him again.
                cAttachPropToPlayerBroadcastEvent letGo(20);
                letGo.mActor = user;
                letGo.mProp = prop;
                letGo.mAttachType = 1;
                Send(owner, letGo, BROADCAST_NORMAL, __FILE__, __LINE__);
            } else if (!user && services.IsPushableLinkedToActor(prop)) {
                // A cart with no user can still be linked to an actor, and such a cart is not
                // given out.
                return;
            }
            // The let-go for the old user is sent before this line. If it is handled at once, it
            // clears him and the new user is then set; if it is handled later, it finds a
            // different user and leaves him in place.
            services.SetPushableUser(prop, actor);
            ai->OnPushableAttached(actor, prop);
            break;
        }
        case 1:
        case 2:
            // A let-go names the actor that lets go: a cart another actor has taken meanwhile stays his.
            if (services.GetPushableUser(prop) == actor) services.SetPushableUser(prop, nullptr);
            // Type 2 is a let-go that also ends the engagement with the prop and tells its
            // children. This happens before the detach notice, which both types send.
            if (attach->mAttachType == 2) {
                cPropEngagmentBroadcastEvent disengage;
                disengage.Set(prop, actor);
                Send(owner, disengage, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
                services.NotifyChildren(prop);
            }
            ai->OnPushableDetached(actor, prop);
            break;
        case 3:
        case 6: ai->OnPushableGrabbed(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop)); break;
        case 4: ai->OnPushableReleased(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop)); break;
        case 5:
            // Type 5 is type 4 for an actor who also has to leave a vehicle, and the vehicle is
            // dealt with first.
            ai->OnActorFreedFromVehicle(reinterpret_cast<tAIWord>(actor));
            ai->OnPushableReleased(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop));
            break;
        default: break;
    }
}

// Handles two kinds of prop by extension. A carried object accepts only types 1 and 2 and returns
// early; a basic mobile prop also accepts type 0, a request, and then has its actor reported to
// the ball minigame. Props with another extension are ignored.
void AttachBasicMobilePropToPlayerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, 32)) return;
    cAIManager* ai = AI(owner);
    const auto* attach = static_cast<const cAttachPropToPlayerBroadcastEvent*>(event);
    cGameActor* actor = attach->mActor;
    cDynamicProp* prop = attach->mProp;
    if (!ai || !actor || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const ePropExtension extension = services.GetExtension(prop);
    if (extension == ePropExtension::CARRIED_OBJECT) {
        if (attach->mAttachType != 1 && attach->mAttachType != 2) return;
        actor->GetStatusInfo().mCarrying = true;
        if (attach->mAttachType == 1)
            ai->OnCarriedPropAttached(actor, prop);
        else
            ai->OnCarriedPropDetached(actor, prop);
        return;
    }
    if (extension != ePropExtension::BASIC_MOBILE) return;
    switch (attach->mAttachType) {
        case 0: {
            // First come, first served: a mobile prop that has an actor refuses a new one without
            // comparing slots, unlike a cart.
            if (services.GetMobilePropActor(prop)) return;
            cAttachPropToPlayerBroadcastEvent attached(32);
            attached.mActor = actor;
            attached.mProp = prop;
            attached.mAttachType = 1;
            // The request is answered as type 1, which the receivers carry out without asking
            // again. It is net only because this machine attaches the prop itself on the next line
            // and would otherwise do it twice.
            Send(owner, attached, BROADCAST_NET_ONLY, __FILE__, __LINE__);
            ai->OnMobilePropAttached(actor, prop);
            break;
        }
        case 1: ai->OnMobilePropAttached(actor, prop); break;
        case 2: ai->OnMobilePropDetached(actor, prop); break;
        default: return;
    }
    // A player who leaves his ball is in none.
    services.TellBallMinigame(actor, attach->mAttachType == 2 ? nullptr : prop);
    // Reached after attaching and detaching alike, but not for carried objects, which return
    // earlier. The actor is moved only while the ball minigame runs and only for a ball that
    // belongs to it.
    if (services.IsMinigameRunning(MINIGAME_BALL) && services.IsBallOfMinigame(prop))
        services.SetPositionAndHeading(actor, BALL_MINIGAME_SPOT, BALL_MINIGAME_HEADING);
}

// ---- Health ----

void PlayerHealthChangeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerHealthChangeBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* change = static_cast<const cPlayerHealthChangeBroadcastEvent*>(event);
    cGameActor* actor = change->mActor;
    // A NaN or infinite health is refused before anything reads it. NaN would fail the test for
    // zero or less further down and be stored as the actor's health.
    if (!ai || !actor || !std::isfinite(change->mCurrentHealth)) return;
    cHandlerServices& services = ai->GetHandlerServices();
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const float health = change->mCurrentHealth;
    if (change->mAction == 1) {
        if (!actor->IsPlayer() || !std::isfinite(change->mMaxHealth)) return;
        status.mMaxHealth = change->mMaxHealth;
        // A new maximum applies to local and remote players, but the current health in the same
        // event is taken only for a remote one. A local player keeps the value his own machine
        // holds.
        if (services.IsRemote(actor)) status.SetHealth(health);
        return;
    }
    if (change->mAction != 0) return;
    if (actor->IsPlayer()) {
        // Read before anything is written, since telemetry reports the old and the new value
        // together. A zombie holding the player decides the cause given in the report.
        const float old = status.GetHealth();
        cZombieInfo* zombie = services.GetHoldingZombie(actor);
        if (cTelemetryManager* telemetry = ai->GetTelemetryManager())
            telemetry->ReportActorEvent(actor, old, health, zombie ? "grapple" : "health_event");
        services.NotifyAVHealthChange(actor, health);
        if (health <= 0.0f) {
            if (gConfig.disable_death_sequence) {
                // Returning here keeps the event's value from being stored below. With an event of
                // -5 the player ends at 100 and not dead, rather than at -5.
                status.SetHealth(RESTORED_HEALTH);
                services.SetDead(actor, false);
                return;
            }
            if (zombie) {
                if (services.IsOnlineCoop()) {
                    // In online co-op the player is let go rather than killed: first the hold is
                    // dropped, then the zombie's body is stopped and the release announced, and
                    // last the zombie is given its new state. The health of zero or less is still
                    // stored at the end of the handler.
                    FreeActorFromZombie(owner, actor, zombie);
                    services.StopZombieBody(zombie);
                    ai->OnActorFreedFromZombie(actor, zombie);
                    services.SetZombieDesiredState(zombie, ZOMBIE_STATE_LET_GO);
                } else {
                    // Outside online co-op the hold ends first and the death is announced after
                    // it. A player whom no zombie holds takes neither path; only his health is
                    // stored.
                    services.EndHold(actor, zombie);
                    ai->OnActorKilled(nullptr, nullptr, actor);
                }
            }
        }
    } else if (actor->IsNPC()) {
        if (actor->IsPlayerControlState2()) {
            if (change->mFlag) services.PlayAudioMessage(actor, "HealthGained");
            // With boss damage off, the health of an NPC in control state 2 is not stored. The
            // sound comes before this test, so it plays even then.
            if (gConfig.ignore_boss_damage) return;
        } else if (actor->IsPlayerControlState0() && health <= 0.0f) {
            // An NPC in control state 0 falls and is marked dead before his final health is
            // written.
            services.Fall(actor);
            services.SetDead(actor, true);
        }
    }
    status.SetHealth(health);
}

// ---- Inventory ----

void PlayerCycleItemsHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerCycleItemsBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* cycle = static_cast<const cPlayerCycleItemsBroadcastEvent*>(event);
    cGameActor* actor = cycle->mActor;
    if (!ai || !actor) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // News about a remote actor is accepted, and so is an event sent by this machine's own user.
    // What is left is another machine describing an actor that is not remote here, and for that
    // the local inventory is the authority.
    if (services.IsRemote(actor) || event->GetHeaderUser() == owner->GetLocalUserPlayer()) {
        // An accepted event without a prop means the inventories no longer agree. The current item
        // is left alone rather than replaced with null.
        if (!cycle->mProp) {
            DesyncAssert(false, "Unrecoverable desync in the inventory manager", __FILE__, __LINE__);
            return;
        }
        services.SetCurrentItem(actor, cycle->mProp);
        return;
    }
    dbLog(
        "Received an inventory cycle event about ourselves from a remote station!  Sending them correct "
        "information.\n");
    cPlayerCycleItemsBroadcastEvent correct;
    correct.mActor = actor;
    // The answer carries the item the actor really has at this moment, not the one from the event,
    // so the sender can correct its copy.
    correct.mProp = services.GetCurrentItem(actor);
    Send(owner, correct, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void InventorySyncHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cInventorySyncBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* sync = static_cast<const cInventorySyncBroadcastEvent*>(event);
    if (!ai) return;
    const int32_t limit = cInventorySyncBroadcastEvent::NUM_ITEMS;
    // Both counts are checked before either inventory is touched, so one bad count refuses the
    // whole event and the two players never end up half replaced. A count equal to the limit is
    // accepted, since it fills the array exactly.
    if (sync->mP1ItemCount < 0 || sync->mP1ItemCount > limit || sync->mP2ItemCount < 0 || sync->mP2ItemCount > limit) {
        dbLog("InventorySync: refused %d and %d items, at most %d each\n", sync->mP1ItemCount, sync->mP2ItemCount,
              limit);
        return;
    }
    cHandlerServices& services = ai->GetHandlerServices();
    services.ReplaceInventory(0, sync->mP1Items, sync->mP1ItemCount);
    services.ReplaceInventory(1, sync->mP2Items, sync->mP2ItemCount);
}

// Makes the prop, or takes the one named by the event, and gives it to the actor. The options
// decide the rest: 0 detaches what is held, 1 releases it with a notice, 2 announces the new
// object, and 3 treats a cart as pushed rather than held.
void CreatePropAndAttachToPlayerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cCreatePropAndAttachToPlayerBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* create = static_cast<const cCreatePropAndAttachToPlayerBroadcastEvent*>(event);
    cGameActor* actor = create->mActor;
    if (!ai || !actor) return;
    cHandlerServices& services = ai->GetHandlerServices();
    cDynamicProp* prop = create->mUseExistingProp ? create->mCreatedProp : services.CreateItem(owner, create->mRequest);
    // Tested before the options are looked at, so a failed creation leaves the actor with what he
    // was holding.
    if (!prop) return;
    const bool* options = create->mAttachOptions;
    // Option 0 goes before option 1: with both set, the held object is only detached, with no
    // release notice and no inventory change.
    if (options[0]) {
        services.DetachHeldObject(actor);
    } else if (options[1]) {
        if (cProp* held = services.GetHeldObject(actor)) {
            services.SetInventoryChanged();
            ai->NotifyPropReleased(actor, held, 0);
        }
    }
    MarkWithActor(services, prop, actor);
    if (IsItem(prop, ITEM_KIND_ATTACHMENT)) services.GiveToAttachmentManager(actor, prop);
    services.SetUsedProp(actor, prop);
    // Without option 2 the prop is still marked and made the used one, but no took-object or AV
    // notice follows. Only the time of use is noted.
    if (!options[2]) {
        services.NotedUseTime(actor, owner->GetElapsedSeconds());
        return;
    }
    if (actor->IsNPC()) {
        ai->OnActorTookObject(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop));
    } else {
        if (options[3] && services.GetExtension(prop) == ePropExtension::PUSHABLE)
            ai->OnPushableAttached(actor, prop);
        else
            ai->OnPlayerTookObject(actor, prop);
        services.NotifyAVPickup(actor, prop);
    }
}

// Clears the hands before an attachment. With mFlag set the held object is released, with an
// inventory change and a notice; without it the object is only detached. With empty hands the
// handler goes straight to setting the used prop.
void PrepForPlayerPropAttachmentHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPrepForPlayerPropAttachmentBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* prep = static_cast<const cPrepForPlayerPropAttachmentBroadcastEvent*>(event);
    if (!ai || !prep->mActor || !prep->mProp) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (cProp* held = services.GetHeldObject(prep->mActor)) {
        if (prep->mFlag) {
            // Only a dynamic prop can go through AttachToActor. A held prop of another sort skips
            // that step but still causes the inventory change and the release notice.
            if (cProp* dynamic = held->AsDynamicProp())
                services.AttachToActor(static_cast<cDynamicProp*>(dynamic), prep->mActor);
            services.SetInventoryChanged();
            ai->NotifyPropReleased(prep->mActor, held, 0);
        } else {
            services.DetachHeldObject(prep->mActor);
        }
    }
    services.SetUsedProp(prep->mActor, prep->mProp);
    prep->mActor->GetStatusInfo().SetLinkedObject(nullptr);
}

// ---- Combo stations and the garage ----

void CreateCombinationPropHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cCreateCombinationPropBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    auto* combination = static_cast<cCreateCombinationPropBroadcastEvent*>(event);
    cGameActor* actor = combination->mActor;
    cDynamicProp* station = combination->mStation;
    if (!ai || !actor) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const bool remote = services.IsRemote(actor);
    // The usual path through a station is 2, a request for access; 3, the host's answer; 0,
    // building; and 1, finishing, which resets it. Action 4 gives a reservation back. In the
    // station state, 0 is free and 2 is in use.
    switch (combination->mAction) {
        case 2: {
            if (!station || services.GetExtension(station) != ePropExtension::COMBO_STATION) return;
            // The host decides access: a client waits for the host's answer, even for its own player.
            if (!IsHostOrOffline()) return;
            if (remote) {
                const int32_t state = services.GetStationState(station);
                // Busy is the station's own mark or a state of 1 or 2. A refusal changes neither
                // state nor owner, so the player who is using the station is not disturbed.
                const bool busy = services.IsStationBusy(station) || state == 1 || state == 2;
                if (!busy) {
                    services.SetStationState(station, 3);
                    services.SetStationOwner(station, actor);
                }
                cCreateCombinationPropBroadcastEvent answer;
                // The answer is sent for a refusal as well as for a grant, because the client has
                // changed nothing and is waiting to hear. The third argument is the grant that
                // action 3 reads.
                answer.SetKind3(actor, station, !busy);
                Send(owner, answer, BROADCAST_NET_ONLY, __FILE__, __LINE__);
            } else {
                // The host's own player needs no answer event: what a client does on a grant,
                // setting state 2, the owner and the mark, is done here directly.
                services.SetStationState(station, 2);
                services.SetStationOwner(station, actor);
                services.MarkStation(actor, station, true);
            }
            break;
        }
        case 3:
            // An access grant counts only from the machine that decides it.
            if (!station || event->GetHeaderUser() != GetSessionHostUser()) return;
            services.MarkStation(actor, station, combination->mGrantAccess);
            // A refusal sets the state back to 0 and leaves the owner as he was. A grant sets 2
            // and then the owner, whom a later release compares with its sender.
            services.SetStationState(station, combination->mGrantAccess ? 2 : 0);
            if (combination->mGrantAccess) services.SetStationOwner(station, actor);
            break;
        case 4: {
            // A release frees only the reservation of the player who sends it: the station must be
            // held for the event's actor, and that actor must be the sending machine's player.
            if (!station || services.GetStationState(station) == 0) return;
            const bool owns =
                services.GetStationOwner(station) == actor && actor == owner->GetPlayer(event->GetHeaderUser());
            if (!owns) {
                dbLog(
                    "[PlayerHandlers] A combo station release from user %d for a reservation it does not hold is "
                    "dropped\n",
                    event->GetHeaderUser());
                return;
            }
            services.SetStationState(station, 0);
            break;
        }
        case 0: {
            cDynamicProp* result = services.CreateItem(owner, combination->mRequest);
            if (!result || !station || services.GetExtension(station) != ePropExtension::COMBO_STATION) return;
            const int32_t kind = services.GetStationKind(station);
            // Only stations of kind 1 announce their use, and they do so before the combination is
            // built.
            if (kind == 1) ai->OnComboStationUsed(actor, station);
            services.BuildCombination(station, actor, *combination, result);
            services.NotifyOnlineNewProp(result, !remote);
            if (!remote) {
                // The station's position goes as telemetry writes positions.
                if (cTelemetryManager* telemetry = ai->GetTelemetryManager())
                    telemetry->ReportPosition("combostation", StationPosition(*station), result->GetName(), "", "");
                return;
            }
            // Only a remote builder gets this far. His marker is cleared here, and stations of
            // kinds 1 and 3 also lose their busy mark.
            services.ClearBuildMarker(station);
            if (kind == 1 || kind == 3) services.SetStationBusy(station, false);
            break;
        }
        case 1: {
            cDynamicProp* result = combination->mResultProp;
            if (!result) return;
            services.Activate(result, 1, owner, 1);
            if (std::strcmp(result->GetName(), "WingMan_card") == 0) services.UnlockComboCard(actor, "WingMan_card");
            // A vehicle or cart is too big for the hands, so it is activated where it is and
            // raises no took-object notice.
            if (!services.IsVehicleOrCart(result)) {
                MarkWithActor(services, result, actor);
                ai->OnPlayerTookObject(actor, result);
            }
            if (remote) {
                services.ClearPendingAnimation(actor);
            } else {
                // Sent before the station is reset below, so listeners still find it as the player
                // left it. The station may be null here, in which case the word is zero and no
                // reset follows.
                ai->OnComboStationDone(actor, reinterpret_cast<tAIWord>(station));
                services.DetachHeldObject(actor);
            }
            if (station) services.ResetStation(station, actor);
            services.PlayReaction(actor, "VardoComboSuccess");
            break;
        }
        default: break;
    }
}

// Actions 0 and 1 put an item in a slot and take it out, and need an actor, an item and a slot.
// Actions 2 and 3 only report progress; for them the sender counts, and each has its own rule for
// who may send it.
void PlayerInteractWithComboStationHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerInteractWithComboStationBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* interact = static_cast<const cPlayerInteractWithComboStationBroadcastEvent*>(event);
    cGameActor* actor = interact->mActor;
    cDynamicProp* station = interact->mStation;
    cDynamicProp* item = interact->mItem;
    if (!ai || !station) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (services.GetExtension(station) != ePropExtension::COMBO_STATION) return;
    // The slot comes from the peer: it must be one the station has.
    const int32_t slot = interact->mSlotInComboStation;
    const bool usesSlot = interact->mAction == 0 || interact->mAction == 1;
    // Slots count from zero: a station with three slots takes 0, 1 and 2 and refuses 3. Reports of
    // actions 2 and 3 do not read the slot and are not refused for it.
    if (usesSlot && (slot < 0 || slot >= services.GetStationSlotCount(station) || !item || !actor)) return;
    switch (interact->mAction) {
        case 0:
            if (item->mTransform) item->mTransform->mFlag &= ~FLAG_ITEM_HELD;
            item->SetHighlighted(false);
            // The item leaves the actor before it enters the station, so it is never held and
            // placed at the same time. Action 1 keeps the same rule the other way round, emptying
            // the slot before the player takes the item.
            services.SetInventoryChanged();
            ai->NotifyPropReleased(actor, item, 0);
            services.PlaceInStation(station, actor, item, slot);
            break;
        case 1:
            if (item->mTransform) item->mTransform->mFlag |= FLAG_ITEM_HELD;
            services.TakeFromStation(station, item, slot);
            ai->OnPlayerTookObject(actor, item);
            break;
        case 2:
            // The stove's host alone says the pan is heated.
            if (event->GetHeaderUser() != GetSessionHostUser()) return;
            services.OnStationPanHeated(station);
            break;
        case 3:
            // The end of a mix is told by the machine whose player the event names.
            if (!actor || actor != owner->GetPlayer(event->GetHeaderUser())) return;
            services.OnStationMixComplete(station);
            break;
        default: break;
    }
}

// Host-decided requests are ignored on a client, answers on the host, in an online game.
bool IsGarageRequest(int32_t type) { return type == 1 || type == 4 || type == 7 || type == 8; }
// Requests pair with answers: 1 with 2 or 3, 4 with 5 or 6, and 8 with 9 or 10, the grant first.
// Type 7 has no answer. Types 11 to 13 are in neither list, so host and clients both handle them.
bool IsGarageAnswer(int32_t type) {
    return type == 2 || type == 3 || type == 5 || type == 6 || type == 9 || type == 10;
}

// The answer repeats the request's actor and prop, so the receiver can act on it without
// remembering what it asked. It is net only because the host has already made its own change.
void AnswerGarage(cScene* owner, const cComboGarageInteractionBroadcastEvent& request, int32_t type) {
    cComboGarageInteractionBroadcastEvent answer;
    answer.mType = type;
    answer.mActor = request.mActor;
    answer.mProp = request.mProp;
    Send(owner, answer, BROADCAST_NET_ONLY, __FILE__, __LINE__);
}

void ComboGarageInteractionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cComboGarageInteractionBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* garageEvent = static_cast<const cComboGarageInteractionBroadcastEvent*>(event);
    cComboGarageManager* garage = ai ? ai->GetComboGarageManager() : nullptr;
    if (!garage) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const int32_t type = garageEvent->mType;
    const bool online = GetConnectedMesh() != nullptr;
    // This line and the next apply only with a connected mesh. Offline the single machine is the
    // one that decides, so its requests go straight to the cases below.
    if (online && IsGarageRequest(type) && !IsHostOrOffline()) return;
    if (online && IsGarageAnswer(type) && IsHostOrOffline()) return;
    cGameActor* actor = garageEvent->mActor;
    cDynamicProp* vehicle = garageEvent->mProp;
    auto clearMarker = [&] {
        if (vehicle) services.MarkStation(nullptr, vehicle, false);
    };
    // Compares vehicle objects rather than props, and is false when the prop is null, has no
    // vehicle, or the host's player is on foot. It keeps the garage from giving away a vehicle the
    // host is sitting in.
    auto hostVehicleIs = [&](const cDynamicProp* prop) {
        cGameActor* host = owner->GetPlayer(owner->GetLocalUserPlayer());
        dbAssert(host && "host_actor");
        if (!host || !prop) return false;
        cVehicle* current = host->GetStatusInfo().mVehicle;
        return current && current == services.GetVehicle(const_cast<cDynamicProp*>(prop));
    };
    switch (type) {
        case 1: {
            // The garage holds one vehicle at a time and does not accept a destroyed one, that is,
            // one with a health of zero or less. Any other outcome is answered with the refusal,
            // type 3.
            const bool take = !garage->GetVehicle() && vehicle && services.GetPropHealth(vehicle) > 0.0f;
            if (take) garage->SetVehicle(vehicle);
            AnswerGarage(owner, *garageEvent, take ? 2 : 3);
            break;
        }
        case 2:
            clearMarker();
            if (vehicle) garage->SetVehicle(vehicle);
            break;
        case 3: clearMarker(); break;
        case 4: {
            if (!actor || !vehicle) return;
            // A remote player's request only reserves the garage here, and the client gives itself
            // the vehicle when answer 5 arrives. The host's own player gets the vehicle directly,
            // unless the garage is already reserved.
            if (services.IsRemote(actor)) {
                const int32_t state = garage->GetState();
                const bool allowed =
                    !hostVehicleIs(vehicle) && garage->GetVehicle() &&
                    (state == cComboGarageManager::STATE_FREE || state == cComboGarageManager::STATE_RESERVED);
                if (allowed) garage->SetState(cComboGarageManager::STATE_RESERVED);
                AnswerGarage(owner, *garageEvent, allowed ? 5 : 6);
            } else {
                if (vehicle->mTransform) vehicle->mTransform->mFlag &= ~FLAG_HELD;
                if (garage->GetState() != cComboGarageManager::STATE_RESERVED) {
                    garage->SetState(cComboGarageManager::STATE_IN_USE);
                    services.GiveVehicle(vehicle, actor);
                }
            }
            break;
        }
        case 5:
            if (vehicle && actor) services.GiveVehicle(vehicle, actor);
            break;
        case 6:
            // After a refusal the client clears the held bit, so the vehicle does not go on
            // counting as held.
            if (vehicle && vehicle->mTransform) vehicle->mTransform->mFlag &= ~FLAG_HELD;
            break;
        case 7: garage->SetState(cComboGarageManager::STATE_FREE); break;
        case 8: {
            if (!actor) return;
            const bool allowed = !hostVehicleIs(garage->GetVehicle());
            // The host changes no state of its own for this request. The answer does the work on
            // the client, where 9 sets the garage in use and 10 sets it free.
            AnswerGarage(owner, *garageEvent, allowed ? 9 : 10);
            break;
        }
        case 9: garage->SetState(cComboGarageManager::STATE_IN_USE); break;
        case 10: garage->SetState(cComboGarageManager::STATE_FREE); break;
        case 11:
            // Only the vehicle standing in the garage can be repainted; an event that names
            // another one is ignored.
            if (vehicle && vehicle == garage->GetVehicle())
                services.LoadAlternateTexture(vehicle, garageEvent->mTextureSubType);
            break;
        case 12:
            if (actor && garage->GetVehicle())
                services.SetAnimRequest(actor, garageEvent->mAnimState, garage->GetVehicle(),
                                        garageEvent->mAnimPlayPosition, garageEvent->mAnimPlayYRotation,
                                        GARAGE_ANIM_PARAMETER);
            break;
        case 13:
            if (actor) services.ClearPendingAnimation(actor);
            break;
        default: break;
    }
}

// ---- Money and voice lines ----

void PlayerGainsMoneyHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerGainsMoneyBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* money = static_cast<const cPlayerGainsMoneyBroadcastEvent*>(event);
    if (!ai || !money->mActor || !money->mProp) return;
    // A prop in state 1 or 2 pays nothing, and this is tested before the amount is asked for.
    if (money->mProp->mState == 1 || money->mProp->mState == 2) return;
    cHandlerServices& services = ai->GetHandlerServices();
    int32_t amount = 0, kind = 0;
    if (!services.GetMoney(money->mProp, &amount, &kind)) return;
    services.AwardPlayerMoney(money->mActor, amount, kind);
    ai->OnMoneyCollected(money->mActor, money->mProp->GetInstanceId(), amount);
    // The hit on the money prop comes last, after its amount and instance id have been read for
    // the award and the notice.
    services.OnPropHit(money->mActor, money->mProp, 0.5f, 1, 0);
}

void AudioOnVardoHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cAudioOnVardoBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* audio = static_cast<const cAudioOnVardoBroadcastEvent*>(event);
    if (!ai || !audio->mActor) return;
    const char* name = AudioOnVardoName(audio->mAudioOnVardoType);
    // A type without a name makes no sound, so an unknown number from another machine ends here.
    if (!name) return;
    cHandlerServices& services = ai->GetHandlerServices();
    services.PostAudioMessage(name, audio->mActor, services.IsRemote(audio->mActor),
                              audio->mAudioOnVardoType == 2 ? 1 : 0);
}

}  // namespace

// Types 1 and 3 share one message. An unknown type gives null, which the caller has to test before
// using the name.
const char* AudioOnVardoName(int32_t kind) {
    switch (kind) {
        case 0: return "VardoRevival";
        case 1:
        case 3: return "VardoLevelSwitch";
        case 2: return "VardoFriendlyFire";
        default: return nullptr;
    }
}

// A free prop can be taken. A prop held by an NPC or an actor in control state 2 is allowed only
// to that holder, and those two never take one from a player. Between players the lower slot wins:
// slot 0 takes it from slot 2, but slot 2 cannot take it from slot 0.
bool AllowPickup(cScene* owner, cGameActor* actor, cDynamicProp* prop) {
    cAIManager* ai = AI(owner);
    if (!ai || !actor || !prop) return false;
    cHandlerServices& services = ai->GetHandlerServices();
    cGameActor* holder = services.GetPropHolder(prop);
    if (!holder) return true;
    if (holder->IsNPC() || holder->IsPlayerControlState2()) return holder == actor;
    if (actor->IsNPC() || actor->IsPlayerControlState2()) return false;
    // A player who already holds the prop is refused too, so a repeated pick-up event does not run
    // the taking steps twice.
    if (holder == actor || Slot(actor) >= Slot(holder)) return false;
    cPlayerAttachToObjectDataBroadcastEvent letGo;
    // Action 4 is the plain release in PlayerAttachToObjectDataHandler. It goes out local only,
    // since each machine that handles the pick-up runs this test and releases the holder itself.
    letGo.Set(holder, prop, 4, true);
    Send(owner, letGo, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    return true;
}

// Undoes the hold from both sides: the zombie's flag first, then the actor's hold state, then the
// minigame. It does not announce the release, so a caller that wants listeners told must call
// OnActorFreedFromZombie itself, as the health handler does.
void FreeActorFromZombie(cScene* owner, cGameActor* actor, cZombieInfo* zombie) {
    cAIManager* ai = AI(owner);
    if (!ai || !actor || !zombie) return;
    cHandlerServices& services = ai->GetHandlerServices();
    constexpr uint32_t ZOMBIE_FLAG_HOLDING = 0x8000;
    zombie->mFlags &= ~ZOMBIE_FLAG_HOLDING;
    services.DropHoldState(actor, zombie);
    services.TellMinigameFreed(actor, zombie);
    if (cProp* held = services.GetHeldObject(actor)) {
        // A prop still in the actor's hands is activated with 0, where a finished combination is
        // activated with 1. It stays in his hands.
        if (cProp* dynamic = held->AsDynamicProp()) services.Activate(static_cast<cDynamicProp*>(dynamic), 0, owner, 0);
    }
}

// Makes the zombie let go with a reaction towards a point. The hit record is filled only so that
// combat can choose the animation; nothing here takes health. The holding flag and the actor's
// hold state belong to FreeActorFromZombie and are not touched.
void LetZombieGoAt(cScene* owner, cGameActor* actor, cZombieInfo* zombie, const COORD3& position) {
    cAIManager* ai = AI(owner);
    if (!ai || !actor || !zombie) return;
    cHandlerServices& services = ai->GetHandlerServices();
    tHitInfo hit;
    hit.mVictimZombie = zombie;
    hit.mReaction = HOLD_HIT_KIND;
    hit.mAttackType = HOLD_HIT_TYPE;
    // The direction from the zombie to the position, as the record keeps directions: a heading.
    hit.mHitDirection = std::atan2(position.x - zombie->GetPosition().x, position.z - zombie->GetPosition().z);
    // The heading turned back into a flat vector of length one. For a zombie at the origin and a
    // position at (3, 0, 0), the heading is atan2(3, 0), about 1.571, and the vector is about (1,
    // 0, 0). If both are at the same spot, the heading is 0 and the vector points along z.
    hit.mImpactDirection = COORD3(std::sin(hit.mHitDirection), 0.0f, std::cos(hit.mHitDirection));
    hit.mHitMagnitude = 1.0f;
    // A zombie without an animation part plays nothing, but its body is still placed and the actor
    // still freed.
    if (services.ZombieHasAnimationPart(zombie)) {
        // The zombie plays the reaction at the heading combat turns it to.
        float heading = zombie->GetHeading();
        const uint32_t animation = services.SelectZombieHitReaction(hit, hit.mReaction, &heading);
        services.SetZombieMoveRequest(zombie, animation, heading);
    }
    services.PlaceZombieBody(zombie);
    ai->OnActorFreedFromZombie(actor, zombie);
    services.SelectDayNightTuning(actor);
}

// Each index has to match the type its handler checks with IsFor, or the handler would drop the
// events it is given. Types 20 and 32 are plain numbers because both use
// cAttachPropToPlayerBroadcastEvent, which takes its type when it is constructed.
void RegisterPlayerHandlers(tHandlerTable table) {
    table[cPlayerEnterExitVehicleBroadcastEvent::TYPE] = PlayerEnterExitVehicleHandler;
    table[cPlayerAttachToObjectDataBroadcastEvent::TYPE] = PlayerAttachToObjectDataHandler;
    table[20] = AttachPushableToPlayerHandler;
    table[32] = AttachBasicMobilePropToPlayerHandler;
    table[cPlayerHealthChangeBroadcastEvent::TYPE] = PlayerHealthChangeHandler;
    table[cPlayerCycleItemsBroadcastEvent::TYPE] = PlayerCycleItemsHandler;
    table[cInventorySyncBroadcastEvent::TYPE] = InventorySyncHandler;
    table[cCreateCombinationPropBroadcastEvent::TYPE] = CreateCombinationPropHandler;
    table[cCreatePropAndAttachToPlayerBroadcastEvent::TYPE] = CreatePropAndAttachToPlayerHandler;
    table[cPlayerInteractWithComboStationBroadcastEvent::TYPE] = PlayerInteractWithComboStationHandler;
    table[cPlayerGainsMoneyBroadcastEvent::TYPE] = PlayerGainsMoneyHandler;
    table[cPrepForPlayerPropAttachmentBroadcastEvent::TYPE] = PrepForPlayerPropAttachmentHandler;
    table[cPlayerAttachmentToVehicleBroadcastEvent::TYPE] = PlayerAttachmentToVehicleHandler;
    table[cAudioOnVardoBroadcastEvent::TYPE] = AudioOnVardoHandler;
    table[cComboGarageInteractionBroadcastEvent::TYPE] = ComboGarageInteractionHandler;
}

}  // namespace broadcasthandlers
