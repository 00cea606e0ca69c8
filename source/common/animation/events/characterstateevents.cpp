// The capsule, collision, status, NPC activity, skill, vomit and vehicle events.
#include "source/common/animation/events/characterstateevents.h"

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

// Turns markers on an animation's timeline into changes to the character playing it. Properties
// registered by an event are filled from data, Finish turns them into an index or mask where one
// is needed, and the focus and update handlers then apply the result to the actor, its physics
// proxy or its status records. The vomit and vehicle events work on records kept in the actor's
// status, so what they do depends on state that other code put there. Events that touch the proxy
// set its mask first and refresh the collision filter afterwards.
const char* const gProxyShapeNames[NUM_PROXY_SHAPES] = {
    "DEFAULT", "CROUCH",           "ONGROUND",        "JUMP",           "FREEFALL",       "WIDEFREEFALL",
    "SHOULDERASSIST", "DROPKICK", "STRAIGHTFREEFALL", "ANIMSYNCPARTNER", "GRAPPLEONGROUND"};

namespace {

// One name shared by all swap-shape events, because the data holds a shape's name while the event
// keeps only its index. An event's RegisterProperties and Finish must therefore run as a pair,
// with no other swap-shape event registering in between.
cStringName& ShapeNameScratch() {
    static cStringName scratch;
    return scratch;
}

cAIManager* AIOf(const cGameActor* actor) { return animevents::AIManagerOf(animevents::SceneOf(actor)); }

}  // namespace

// ---- cSwapShapeEvent ----

void cSwapShapeEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // Emptied first so that a name left by the previously loaded event cannot pass for this one's.
    ShapeNameScratch() = cStringName::Empty();
    // An event that already has a shape offers its name as the starting value, so Finish finds the
    // same index again if nothing overwrites it. A fresh event has index 11 and starts with the
    // empty name.
    if (mShape < NUM_PROXY_SHAPES) ShapeNameScratch().Set(gProxyShapeNames[mShape]);
    RegisterAnimProperty("ShapeName", ANIM_PROPERTY_STRING, &ShapeNameScratch());
}

// An unknown name does not fail the load: the event stays with index 11, and the three handlers
// below then do nothing.
bool cSwapShapeEvent::Finish() {
    mShape = FinishEnumeratedName(ShapeNameScratch(), gProxyShapeNames, NUM_PROXY_SHAPES);
    return true;
}

void cSwapShapeEvent::OnActorGainFocus(cGameActor* actor) const {
    if (mShape == NUM_PROXY_SHAPES || actor == nullptr || actor->mProxy == nullptr) return;
    actor->mProxy->SelectShape(mShape);
}

// Selects the shape again if something else changed it during the window, and leaves the proxy
// alone when it already has the right one.
void cSwapShapeEvent::OnActorUpdate(cGameActor* actor) const {
    if (mShape == NUM_PROXY_SHAPES || actor == nullptr || actor->mProxy == nullptr) return;
    if (actor->mProxy->GetShapeIndex() != mShape) actor->mProxy->SelectShape(mShape);
}

// The proxy goes back to shape 0, not to the shape it had before the event. An actor in CROUCH (1)
// that plays a JUMP (3) event ends in DEFAULT (0).
void cSwapShapeEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (mShape == NUM_PROXY_SHAPES || actor == nullptr || actor->mProxy == nullptr) return;
    // Another event may have swapped the shape since; only this event's own shape is undone.
    if (actor->mProxy->GetShapeIndex() == mShape) actor->mProxy->SelectShape(0);
}

// ---- cClearVarEvent ----

void cClearVarEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("PendingLandReaction", ANIM_PROPERTY_BOOL, &mPendingLandReaction);
}

void cClearVarEvent::OnActorGainFocus(cGameActor* actor) const {
    // The property only chooses whether to clear: an event with it off leaves the actor's flag as
    // it is and never sets it.
    if (!animevents::IsLocalActor(actor) || !mPendingLandReaction) return;
    actor->GetStatusInfo().mEventRecords.mPendingLandReaction = false;
}

// ---- cCollisionInfoChangeEvent ----

void cCollisionInfoChangeEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("ResetToDefault", ANIM_PROPERTY_BOOL, &mResetToDefault);
    RegisterAnimProperty("CollideWithStaticProp", ANIM_PROPERTY_BOOL, &mCollideWithStaticProp);
    RegisterAnimProperty("CollideWithDynamicProp", ANIM_PROPERTY_BOOL, &mCollideWithDynamicProp);
    RegisterAnimProperty("CollideWithVehicle", ANIM_PROPERTY_BOOL, &mCollideWithVehicle);
    RegisterAnimProperty("CollideWithNPC", ANIM_PROPERTY_BOOL, &mCollideWithNPC);
    RegisterAnimProperty("CollideWithPlayer", ANIM_PROPERTY_BOOL, &mCollideWithPlayer);
    RegisterAnimProperty("CollideWithZombie", ANIM_PROPERTY_BOOL, &mCollideWithZombie);
    RegisterAnimProperty("CollideWithBullet", ANIM_PROPERTY_BOOL, &mCollideWithBullet);
}

// Folds the flags into one mask, so the handlers need no flag but the reset. With only DynamicProp
// and Zombie on, the result is 1 | 2 | 0x10 = 0x13.
bool cCollisionInfoChangeEvent::Finish() {
    // Static geometry always collides, whether or not the flag says so.
    mMask = 1u | (mCollideWithDynamicProp ? 2u : 0u) | (mCollideWithVehicle ? 0x100u : 0u) |
            (mCollideWithNPC ? 0x1000u : 0u) | (mCollideWithPlayer ? 8u : 0u) | (mCollideWithZombie ? 0x10u : 0u) |
            (mCollideWithBullet ? 0x80u : 0u);
    return true;
}

// The player test comes before the NPC test, so an actor that is both gets the player's default.
// With a reset, an actor that is neither keeps the event's own mask.
uint32_t cCollisionInfoChangeEvent::MaskFor(bool player, bool npc) const {
    if (!mResetToDefault) return mMask;
    if (player) return PLAYER_DEFAULT_MASK;
    if (npc) return NPC_DEFAULT_MASK;
    return mMask;
}

// Nothing is undone when the event's window ends: the motion type and mask stay until another
// event or other code changes them, for instance an event with ResetToDefault.
void cCollisionInfoChangeEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr || actor->mProxy == nullptr) return;
    cPhysicsProxyObject* proxy = actor->mProxy;
    if (mResetToDefault) {
        proxy->RestoreMotionType();
    } else {
        proxy->SetMotionType(MOTION_KEYFRAMED);
    }
    // Written before the filter is refreshed on the next line, so that the refresh works with the
    // new bits.
    proxy->mMask = MaskFor(actor->IsPlayer(), actor->GetNPCStatusInfo() != nullptr);
    actor->UpdateProxyCollisionFilter();
}

// Zombies get a new mask but keep their motion type, unlike actors. This runs on updates, so the
// mask is written again for as long as the event is active.
void cCollisionInfoChangeEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    if (zombie == nullptr || zombie->mPhysicsObject == nullptr) return;
    zombie->mPhysicsObject->mMask = mResetToDefault ? ZOMBIE_DEFAULT_MASK : mMask;
    zombie->mPhysicsObject->UpdateCollisionFilter(false);
}

// ---- cNPCStatusChangeEvent ----

void cNPCStatusChangeEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("Status", ANIM_PROPERTY_INT, &mStatus);
}

// Accepts 0 to 7, 18 and 25. A status such as 8 is dropped silently by the handler below.
bool cNPCStatusChangeEvent::IsSettableStatus(int32_t status) {
    return (status >= 0 && status <= 7) || status == 18 || status == 25;
}

void cNPCStatusChangeEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr || !IsSettableStatus(mStatus)) return;
    // Actors without NPC status are skipped. The time passed along comes from the NPC's own clock.
    if (cNPCStatusInfo* npc = actor->GetNPCStatusInfo()) npc->mSurvivor.SetActivity(mStatus, npc->Now());
}

// ---- cGainedSkillEvent ----

void cGainedSkillEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("GainedSkillType", ANIM_PROPERTY_INT, &mGainedSkillType);
}

void cGainedSkillEvent::OnActorGainFocus(cGameActor* actor) const {
    cAIManager* ai = AIOf(actor);
    if (actor == nullptr || ai == nullptr) return;
    switch (mGainedSkillType) {
        case 1: ai->OnSkillGained1(actor); break;
        case 2: ai->OnSkillGained2(actor); break;
        case 3: ai->OnSkillGained3(actor); break;
        default: break;
    }
}

// ---- cVomitEvent ----

void cVomitEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("CountAsFullVomit", ANIM_PROPERTY_BOOL, &mCountAsFullVomit);
    RegisterAnimProperty("VomitStarted", ANIM_PROPERTY_BOOL, &mVomitStarted);
}

// Spreads the remaining vomits over the time left, at least 7 after now and no later than 10
// before the end. With now 100, end 200, last 95 and 3 remaining, the spread gives 90 / 3 + 95 =
// 125, which beats 107 and is returned. With 0 remaining the result is 107. At now 184 the
// earliest time, 191, is past 190, so the result is -1.
float cVomitEvent::NextVomitTime(int32_t remaining, float now, float endTime, float lastTime) {
    if (remaining < 0) return -1.0f;
    float next = now + 7.0f;
    if (remaining > 0) {
        const float spread = (endTime - now - 10.0f) / static_cast<float>(remaining) + lastTime;
        if (spread > next) next = spread;
    }
    return next <= endTime - 10.0f ? next : -1.0f;
}

void cVomitEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    tVomitRecord& vomit = status.mEventRecords.mVomit;
    if (mCountAsFullVomit) {
        // The time is worked out from the count before it is lowered. A count of 0 can thus still
        // schedule one vomit; it then drops to -1, and later calls return -1.
        vomit.mNextTime = NextVomitTime(vomit.mRemaining, status.Now(), vomit.mEndTime, vomit.mLastTime);
        --vomit.mRemaining;
        // Ending the playing phase here also lets the prop check below pass when the same event
        // has both flags set.
        if (vomit.mPhase == tVomitRecord::PHASE_PLAYING) vomit.mPhase = 0;
    }
    if (!mVomitStarted) return;
    cDynamicProp* prop = status.GetHeldObject();
    // The walkie-talkie stays in hand while the actor vomits.
    if (prop == nullptr || vomit.mPhase == tVomitRecord::PHASE_PLAYING || prop == status.mWalkieTalkieProp.Get())
        return;
    cAIManager* ai = AIOf(actor);
    if (ai == nullptr) return;
    // Hanging the prop on the actor while it drops is the prop attachment's (special props and
    // vehicles); the inventory's drop flag and the managers hear of the loss here.
    if (cInventoryManager* inventory = ai->GetInventoryManager()) inventory->mDropHeldItem = true;
    ai->OnPropLostWhileVomiting(actor, prop, 0);
}

// ---- cVehicleEvent ----

cVehicle* cVehicleEvent::InteractionVehicle(const cGameActor* actor) {
    // The vehicle pointer is read only when the interaction kind says vehicle, so a pointer left
    // from an earlier interaction is not used.
    if (actor == nullptr) return nullptr;
    const tCharacterEventRecords& records = actor->GetStatusInfo().mEventRecords;
    return records.mInteractionKind == tCharacterEventRecords::INTERACTION_VEHICLE ? records.mInteractionVehicle
                                                                                    : nullptr;
}

// The event has no properties: the action code in the actor's record decides what happens, so it
// must be set before the animation reaches the event.
void cVehicleEvent::OnActorGainFocus(cGameActor* actor) const {
    cVehicle* vehicle = InteractionVehicle(actor);
    if (vehicle == nullptr || !animevents::IsLocalActor(actor)) return;
    cAIManager* ai = AIOf(actor);
    cPhysicsProxyObject* proxy = actor->mProxy;
    switch (actor->GetStatusInfo().mEventRecords.mVehicleAction) {
        case ACTION_GET_IN:
            if (ai != nullptr) ai->OnVehicleEntered(actor, vehicle);
            // The vehicle keeps no user index of its own (a field would take it past its pool slot):
            // what needs the driving pad reads the controller of the driver in its first seat.
            if (proxy != nullptr) {
                proxy->SetMotionType(MOTION_KEYFRAMED);
                proxy->mMask = IN_VEHICLE_MASK;
            }
            actor->UpdateProxyCollisionFilter();
            break;
        case ACTION_GET_OUT:
            if (ai != nullptr) ai->OnVehicleLeft(actor, vehicle);
            // Getting out only turns the actor to the vehicle's heading. The proxy's motion type
            // and mask are left alone here; the let-out action restores them.
            actor->SetHeading(vehicle->GetHeading());
            break;
        case ACTION_LET_OUT:
            vehicle->RemovePassenger(actor, false);
            if (proxy != nullptr) {
                proxy->RestoreMotionType();
                // The same value as the player's default mask in the collision event.
                proxy->mMask = ON_FOOT_MASK;
            }
            actor->UpdateProxyCollisionFilter();
            break;
        default: break;
    }
}

void cVehicleEvent::OnActorLoseFocus(cGameActor* actor) const {
    cVehicle* vehicle = InteractionVehicle(actor);
    if (vehicle == nullptr || !animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // A reference, so the reset to 0 below reaches the actor's record.
    int32_t& action = status.mEventRecords.mVehicleAction;
    if (action == ACTION_GET_IN || action == ACTION_GET_OUT) {
        cPlayerEnterExitVehicleBroadcastEvent event;
        event.mActor = actor;
        event.mProp = vehicle->GetOwner();
        // The broadcast uses its own codes: getting in (1) is sent as 2 and getting out (4) as 3.
        // The record keeps its action in both cases.
        event.mAction = action == ACTION_GET_IN ? 2 : 3;
        animevents::SendFromActor(actor, event, __FILE__, __LINE__);
    } else if (action == ACTION_LET_OUT) {
        // Letting out clears the vehicle from both the status and the controller, then the action,
        // so a later vehicle event finds no action to repeat.
        status.mVehicle = nullptr;
        actor->GetController().SetVehicle(nullptr);
        action = 0;
    }
}

// ---- cMinigameRagdollDirectionEvent ----

void cMinigameRagdollDirectionEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("Pitch", ANIM_PROPERTY_FLOAT, &mPitch);
}
