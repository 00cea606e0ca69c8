// Prop, hand, face and weapon events: what each does to the actor's props and layers, and only on
// the machine that drives the actor where the change reaches the peers.
#include "source/common/animation/events/handevents.h"

#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/hash.h"

namespace {

// Applies animation events to what an actor holds, rides or pushes, and to its hand, face and limb
// layers. Gaining focus starts a change, updates repeat or hold it, and losing focus undoes it
// where the event has something to undo. Events share their state through the actor's status info,
// above all mHandMove, because the handlers are const and one event object can serve many actors.
// Names are resolved to animation states in Finish, before any handler uses them. Some changes go
// out as broadcast events while others are made directly on the prop or status.
constexpr int32_t ATTACH_DROP = 4;

// Lets callers chain from a prop that may be null to its extension with a single null test at the
// end.
cDynamicPropExtension* ExtensionOf(cDynamicProp* prop) { return prop != nullptr ? prop->GetExtension() : nullptr; }

// A spray shows while the prop's spray effect (its code 5 effect) runs.
bool ShowsSpray(const cDynamicProp* prop) { return prop != nullptr && prop->IsCode5EffectRunning(); }

// Sends the start as kind 2 and the stop as kind 3. The actor is the sender when there is one and
// scene is then ignored; zombies have no game actor, so their calls pass null and must supply the
// scene.
void SendSpray(cScene* scene, cGameActor* actor, cDynamicProp* prop, bool start) {
    cPropActionBroadcastEvent action;
    if (start)
        action.SetKind2(prop);
    else
        action.SetKind3(prop, 0.0f);
    if (actor != nullptr)
        animevents::SendFromActor(actor, action, __FILE__, __LINE__);
    else
        animevents::SendFromScene(scene, action, __FILE__, __LINE__);
}

}  // namespace

// ---- cCarryEvent ----

void cCarryEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (cGameActor* carried = status.mCarriedActor.Get()) {
        // The attach event names both actors, so it is sent only while the carried handle still
        // resolves.
        cAttachToNPCBroadcastEvent attach;
        attach.SetKind1(actor, carried);
        animevents::SendFromActor(actor, attach, __FILE__, __LINE__);
    }
    // Cleared even when the carried actor is gone, so the carrier can't stay in the carrying
    // state.
    status.mCarrying = false;
}

// ---- cTogglePropEvent ----

void cTogglePropEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("IgnoreExit", ANIM_PROPERTY_BOOL, &mIgnoreExit);
    RegisterAnimProperty("IgnoreInventory", ANIM_PROPERTY_BOOL, &mIgnoreInventory);
}

namespace {

// The right hand takes precedence when both slots are filled; the left is used only when the right
// resolves to nothing, and null means both are empty.
cDynamicProp* HandSlotProp(const cHumanStatusInfo& status) {
    if (cDynamicProp* second = status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Get()) return second;
    return status.mHoldSlots[cActorStatusInfo::HOLD_LEFT_HAND].Get();
}

}  // namespace

// Chooses between two outcomes for the prop in hand. A pickup candidate, or any prop when the
// inventory is ignored, is switched on in place; every other prop is sent to the inventory through
// the attach event.
void cTogglePropEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    cDynamicProp* prop = HandSlotProp(actor->GetStatusInfo());
    if (prop == nullptr) return;
    if (mIgnoreInventory || IsPickupCandidate(prop)) {
        // A prop without an extension has nothing to switch, yet the handler still returns here
        // and doesn't go on to the inventory.
        if (cDynamicPropExtension* extension = ExtensionOf(prop)) extension->SwitchOn(0, actor);
        return;
    }
    // The inventory's toggle mark belongs to the player's inventory (player character); the drop into
    // the inventory goes out as the attach event.
    cPlayerAttachToObjectDataBroadcastEvent toInventory;
    toInventory.Set(actor, prop, ATTACH_DROP, true);
    animevents::SendFromActor(actor, toInventory, __FILE__, __LINE__);
}

void cTogglePropEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (mIgnoreExit || actor == nullptr) return;
    // The slots are read again rather than remembered from gain focus, so the prop switched off is
    // the one in hand now, again with the right hand first.
    if (cDynamicPropExtension* extension = ExtensionOf(HandSlotProp(actor->GetStatusInfo()))) extension->SwitchOff(0);
}

// ---- cSprayEvent ----

void cSprayEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("StartSpray", ANIM_PROPERTY_BOOL, &mStartSpray);
    RegisterAnimProperty("EndSpray", ANIM_PROPERTY_BOOL, &mEndSpray);
}

void cSprayEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr) return;
    // With both flags set the start is sent before the stop.
    if (mStartSpray) SendSpray(nullptr, actor, held, true);
    if (mEndSpray) SendSpray(nullptr, actor, held, false);
}

// Serves events with neither flag set, where the player's input steers the spray for as long as
// the animation event runs. Flagged events act on gain focus instead and leave here at once.
void cSprayEvent::OnActorUpdate(cGameActor* actor) const {
    if (mStartSpray || mEndSpray || !animevents::IsLocalActor(actor) || actor->mRole != ROLE_PLAYER) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    if (held == nullptr) return;
    cScene* scene = animevents::SceneOf(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    // With no scene or player interface the button counts as not pressed, so only a stored request
    // can start the spray.
    const bool pressed = input != nullptr && input->IsActionPressed(actor, SPRAY_ACTION, true);
    if (status.mHandMove.mSprayRequested != 0 || pressed) {
        // The request is used up even if the spray already shows. A request of 1 with no button
        // therefore starts the spray on this update, and a later update that finds it showing with
        // no new input stops it.
        status.mHandMove.mSprayRequested = 0;
        // Tested against the running effect so that a held button doesn't send a start on each
        // update; the stop below is guarded the same way.
        if (!ShowsSpray(held)) SendSpray(nullptr, actor, held, true);
    } else if (ShowsSpray(held)) {
        SendSpray(nullptr, actor, held, false);
    }
}

void cSprayEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    // Only the owning machine sends for a zombie, and the prop is reached through its body part,
    // so a zombie without one has nothing to spray.
    if (zombie == nullptr || zombie->mBodyPart == nullptr || !zombie->IsLocallyOwned()) return;
    cDynamicProp* prop = zombie->mBodyPart->mHeldProp;
    if (prop == nullptr) return;
    if (mStartSpray) SendSpray(animevents::SceneOf(zombie), nullptr, prop, true);
    if (mEndSpray) SendSpray(animevents::SceneOf(zombie), nullptr, prop, false);
}

// ---- cPropAnimEvent ----

void cPropAnimEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("AnimationTrigger", ANIM_PROPERTY_INT, &mAnimationTrigger);
    RegisterAnimProperty("AnimStartTime", ANIM_PROPERTY_FLOAT, &mAnimStartTime);
    RegisterAnimProperty("AnimEndTime", ANIM_PROPERTY_FLOAT, &mAnimEndTime);
    RegisterAnimProperty("Looping", ANIM_PROPERTY_BOOL, &mLooping);
    RegisterAnimProperty("Reverse", ANIM_PROPERTY_BOOL, &mReverse);
    RegisterAnimProperty("KeepLastPose", ANIM_PROPERTY_BOOL, &mKeepLastPose);
}

// Drives two independent targets: the held prop and, in certain animation states, a part of the
// vehicle the actor sits in. Either can be missing without stopping the other.
void cPropAnimEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (cDynamicProp* held = status.GetHeldObject()) {
        held->PlayAnimation(static_cast<uint32_t>(mAnimationTrigger), mLooping ? 1 : 0, mReverse ? 1 : 0, PLAY_FLAGS,
                            false);
        // Both times at zero mean no window was given and leave the prop's own times alone. One
        // nonzero time is enough to write both: a start of 0 and an end of 1.5 stores the 0 too.
        if (mAnimStartTime != 0.0f || mAnimEndTime != 0.0f) {
            held->mAnimEndTime = mAnimEndTime;
            held->mModelAnimStartTime = mAnimStartTime;
        }
    }
    if (cVehicle* vehicle = status.mVehicle; vehicle != nullptr &&
                                             (status.IsInAnimStateSet137() || status.IsInAnimStateSet138())) {
        const int32_t seat = vehicle->GetSeatOfActor(actor);
        // The seat is checked before it is used for the lookup, and -1 stands for no animation
        // both for an invalid seat and from the seat's own entry.
        const int32_t animation = vehicle->IsValidSeat(seat) ? vehicle->GetSeatAnimation(seat) : -1;
        if (animation != -1) vehicle->StartPartAnimation(0, animation, mReverse ? 1 : 0, mKeepLastPose ? 1 : 0);
    }
    // The door the actor's components use comes with the player interface's doors (player character).
}

// ---- cComboStationEvent ----

void cComboStationEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("DropItemToComboStation", ANIM_PROPERTY_BOOL, &mDropItemToComboStation);
}

// Reaches the station through the handle in the actor's status; a handle that resolves to nothing,
// or to a prop that isn't a combo station, ends the event quietly.
void cComboStationEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cDynamicProp* prop = actor->GetStatusInfo().mComboStation.Get();
    cDynamicPropExtension* extension = ExtensionOf(prop);
    cComboStation* station = extension != nullptr ? extension->AsComboStation() : nullptr;
    if (station == nullptr) return;
    // Without the drop the player's inventory record takes the items (player character's inventory).
    if (mDropItemToComboStation) station->Combine(actor);
}

// ---- cAttachPropToHandEvent ----

void cAttachPropToHandEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("Attach", ANIM_PROPERTY_BOOL, &mAttach);
    RegisterAnimProperty("Release", ANIM_PROPERTY_BOOL, &mRelease);
}

void cAttachPropToHandEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr || held->mTransform == nullptr) return;
    // Only the HAND_FLAG bit changes and the transform's other flags are kept. Release is applied
    // second, so it wins if both options are set.
    if (mAttach) held->mTransform->mFlag |= HAND_FLAG;
    if (mRelease) held->mTransform->mFlag &= ~HAND_FLAG;
}

// ---- cHandEvent ----

void cHandEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("Relaxed", ANIM_PROPERTY_BOOL, &mRelaxed);
    RegisterAnimProperty("SnapOut", ANIM_PROPERTY_BOOL, &mSnapOut);
    RegisterAnimProperty("ChooserValue", ANIM_PROPERTY_INT, &mChooserValue);
    RegisterAnimProperty("OverrideChooserValue", ANIM_PROPERTY_BOOL, &mOverrideChooserValue);
    RegisterAnimProperty("StateName", ANIM_PROPERTY_STRING, &mStateName);
}

// Picks the state in two steps. Relaxed gives the fist pose, and the name is looked up only when
// no state was chosen or the override is set. A name that isn't found leaves the first choice, so
// Relaxed with the override and an unknown name still yields the fist pose, while without Relaxed
// the result stays ANIMSTATE_MAX.
bool cHandEvent::Finish() {
    mHandState = mRelaxed ? FIST_POSE_STATE : ANIMSTATE_MAX;
    if (mHandState == ANIMSTATE_MAX || mOverrideChooserValue) {
        const int32_t found = FindAnimStateNoCase(mStateName.GetText());
        if (found != ANIMSTATE_MAX) mHandState = found;
    }
    return true;
}

void cHandEvent::OnActorGainFocus(cGameActor* actor) const {
    // Handles just the override with a chooser value of -1, which asks for a reset of the hand;
    // other events do their work in OnActorUpdate.
    if (actor == nullptr || !mOverrideChooserValue || mChooserValue != -1) return;
    tHandMoveEventStatus& hand = actor->GetStatusInfo().mHandMove;
    hand.mChooserValue = -1;
    hand.mHandReset = true;
}

void cHandEvent::OnActorUpdate(cGameActor* actor) const {
    if (actor == nullptr) return;
    tHandMoveEventStatus& hand = actor->GetStatusInfo().mHandMove;
    // The flag stays set until focus is lost, so a run of updates counts as one layer switch; the
    // test has to come before the flag is set.
    if (!hand.mHandOverride) animevents::CountLayerSwitch();
    hand.mHandOverride = true;
    if (mOverrideChooserValue) {
        // For -1 the override flag is still held, but no state is requested; the reset was already
        // asked for on gain focus.
        if (mChooserValue == -1) return;
        // Stored before the request, so the chooser value is in place when the override state is
        // asked for.
        hand.mChooserValue = mChooserValue;
        actor->RequestAnimState(OVERRIDE_STATE, cGameActor::HAND_ANIM_CONTROLLER);
    } else {
        actor->RequestAnimState(mHandState, cGameActor::HAND_ANIM_CONTROLLER);
    }
}

void cHandEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    tHandMoveEventStatus& hand = actor->GetStatusInfo().mHandMove;
    hand.mHandOverride = false;
    hand.mChooserValue = -1;
    // Release is always asked for at the end, while the reset needs SnapOut. Setting the chooser
    // back to -1 keeps this event's value from reaching the next one.
    hand.mHandRelease = true;
    if (mSnapOut) hand.mHandReset = true;
}

// ---- cFacialEvent ----

void cFacialEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("StateName", ANIM_PROPERTY_STRING, &mStateName);
}

bool cFacialEvent::Finish() {
    mFaceState = FindAnimStateNoCase(mStateName.GetText());
    return true;
}

void cFacialEvent::OnActorUpdate(cGameActor* actor) const {
    if (actor == nullptr) return;
    // This flag reads the opposite way to mHandOverride: it is 0 while a facial event holds the
    // face and 1 once the event has ended. A nonzero value here thus marks the first update of a
    // hold, which is the one counted.
    if (actor->GetStatusInfo().mHandMove.mFaceOverride != 0) animevents::CountLayerSwitch();
    actor->GetStatusInfo().mHandMove.mFaceOverride = 0;
    actor->RequestAnimState(mFaceState, cGameActor::FACIAL_ANIM_CONTROLLER);
}

void cFacialEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    actor->GetStatusInfo().mHandMove.mFaceOverride = 1;
    // The layer 1 pose is reset as the face is given back, after the flag is restored.
    actor->ResetLayer1Pose(true);
}

// ---- cIKEnableEvent ----

void cIKEnableEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // The index order, left hand, right hand, left foot, right foot, is the one used to address
    // the actor's mIKEnable bytes, so the two must stay in step.
    RegisterAnimProperty("EnableLeftHand", ANIM_PROPERTY_BOOL, &mEnable[0]);
    RegisterAnimProperty("EnableRightHand", ANIM_PROPERTY_BOOL, &mEnable[1]);
    RegisterAnimProperty("EnableLeftFoot", ANIM_PROPERTY_BOOL, &mEnable[2]);
    RegisterAnimProperty("EnableRightFoot", ANIM_PROPERTY_BOOL, &mEnable[3]);
}

// Sets the chosen limbs again on each update instead of once. If two events enable the left hand
// and one ends, its byte drops to 0, and the other event's next update puts it back to 1 and
// counts another switch.
void cIKEnableEvent::OnActorUpdate(cGameActor* actor) const {
    if (actor == nullptr) return;
    uint8_t* bytes = actor->GetStatusInfo().mHandMove.mIKEnable;
    for (int32_t limb = 0; limb < tHandMoveEventStatus::NUM_IK_LIMBS; ++limb) {
        if (!mEnable[limb]) continue;
        if (bytes[limb] == 0) animevents::CountLayerSwitch();
        bytes[limb] = 1;
    }
}

void cIKEnableEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    uint8_t* bytes = actor->GetStatusInfo().mHandMove.mIKEnable;
    // Limbs this event didn't enable are skipped, so ending it leaves their bytes as other events
    // set them.
    for (int32_t limb = 0; limb < tHandMoveEventStatus::NUM_IK_LIMBS; ++limb)
        if (mEnable[limb]) bytes[limb] = 0;
}

// ---- cWeaponEffectsEvent ----

void cWeaponEffectsEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("EffectsMode", ANIM_PROPERTY_INT, &mEffectsMode);
}

void cWeaponEffectsEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    // Remembered so that losing focus acts on this same prop even if the actor holds another by
    // then. An empty hand overwrites an older entry too.
    status.mHandMove.mWeaponEffectsProp = tPropHandle::Of(held);
    if (held != nullptr && mEffectsMode == 0) held->RestartKeyedTimer(EFFECT_TIMER);
}

void cWeaponEffectsEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    tPropHandle& remembered = actor->GetStatusInfo().mHandMove.mWeaponEffectsProp;
    // A prop destroyed since gain focus resolves to none and is left alone.
    if (cDynamicProp* prop = remembered.Get(); prop != nullptr && mEffectsMode == 0) prop->ClearKeyedTimer(EFFECT_TIMER);
    // Cleared in every mode, since gain focus stores the prop whatever the mode is; only the timer
    // depends on mode 0.
    remembered.Clear();
}

// ---- cTurnOnWeaponEvent ----

void cTurnOnWeaponEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("DetachAfterTurningOn", ANIM_PROPERTY_BOOL, &mDetachAfterTurningOn);
    RegisterAnimProperty("Toggle", ANIM_PROPERTY_BOOL, &mToggle);
}

void cTurnOnWeaponEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    cDynamicPropExtension* extension = ExtensionOf(held);
    cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    // A non-null weapon also proves that held is non-null, which the code below relies on.
    if (weapon == nullptr) return;
    // Without Toggle the weapon is activated even if it is active already; with it, an active
    // weapon is turned off instead.
    if (mToggle && weapon->IsActiveWeapon())
        weapon->Deactivate();
    else
        weapon->Activate();
    if (mDetachAfterTurningOn) {
        cPlayerAttachToObjectDataBroadcastEvent detach;
        detach.Set(actor, held, ATTACH_DROP, true);
        animevents::SendFromActor(actor, detach, __FILE__, __LINE__);
    }
    const uint32_t name = held->GetItemNameHash();
    // The two flying items are recognised by the hash of their names, and their physics body, if
    // they have one, is given another motion type. This happens whether the event turned the
    // weapon on or off.
    if (name == HashName("RCHelicopter") || name == HashName("HeliBlade")) {
        if (cPhysicsObject* body = held->GetPhysicsObject()) body->SetMotionType(static_cast<eMotionType>(FLYER_MOTION_TYPE));
    }
}

// ---- cPushableDumpEvent ----

void cPushableDumpEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("HardDump", ANIM_PROPERTY_BOOL, &mHardDump);
}

void cPushableDumpEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicPropExtension* extension = ExtensionOf(status.mAttachedPushable.Get());
    cPushable* pushable = extension != nullptr ? extension->AsPushable() : nullptr;
    if (pushable == nullptr) return;
    const COORD3 none(0.0f, 0.0f, 0.0f);
    // The zombies are dumped while the rider is still attached, then the rider is released, and
    // the actor's handle is cleared last, so the steps before it run with the link intact.
    pushable->DumpZombies(mHardDump, &none, -1, false);
    pushable->ReleaseRider();
    status.mAttachedPushable.Clear();
}

// ---- cComboAcceptEvent ----

void cComboAcceptEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    tHandMoveEventStatus& status = actor->GetStatusInfo().mHandMove;
    // Kept as the reference that losing focus compares with, to tell whether the combo value moved
    // while the event ran.
    status.mRememberedComboValue = status.mComboValue;
}

void cComboAcceptEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    tHandMoveEventStatus& status = actor->GetStatusInfo().mHandMove;
    // The prompt goes away only if nothing is pending and the value didn't change. With 3 at the
    // start and 3 at the end and a pending id of -1 it is hidden; a value of 4 or any other id
    // leaves it showing.
    if (status.mPendingComboId == -1 && status.mComboValue == status.mRememberedComboValue) status.mComboPrompt = false;
}
