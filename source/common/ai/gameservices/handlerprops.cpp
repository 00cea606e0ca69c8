// The game's answers of the handler services for props and their game objects.
#include "source/common/ai/gameservices/handlerservices.h"

#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {
// Lets the methods below test one pointer for both a null prop and a prop without an extension.
cDynamicPropExtension* ExtensionOf(const cDynamicProp* prop) { return prop != nullptr ? prop->GetExtension() : nullptr; }
}  // namespace

// The base class answers first, and the extension is looked at when the base knows no kind.
// Rollable is tested before vehicle, so an extension answering to both counts as the basic mobile
// prop.
ePropExtension cGameHandlerServices::GetExtension(const cDynamicProp* prop) {
    const ePropExtension kind = cHandlerServices::GetExtension(prop);
    if (kind != ePropExtension::NONE) return kind;
    cDynamicPropExtension* extension = ExtensionOf(prop);
    if (extension == nullptr) return ePropExtension::NONE;
    // A ball a player rolls about in is the basic mobile prop the attach events name.
    if (extension->AsRollable() != nullptr) return ePropExtension::BASIC_MOBILE;
    return extension->AsVehicle() != nullptr ? ePropExtension::VEHICLE : ePropExtension::OTHER;
}

// -1 stands for a null prop as well as for a prop without an extension.
int32_t cGameHandlerServices::GetExtensionKind(const cDynamicProp* prop) {
    const cDynamicPropExtension* extension = ExtensionOf(prop);
    return extension != nullptr ? extension->GetType() : -1;
}

cGameActor* cGameHandlerServices::GetMobilePropActor(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    const cRollable* ball = extension != nullptr ? extension->AsRollable() : nullptr;
    return ball != nullptr ? ball->GetActorInsideUs() : nullptr;
}

bool cGameHandlerServices::HasRenderOwner(const cDynamicProp* prop) { return prop != nullptr && prop->mControl != nullptr; }

// Flags and owner are one test here, because the bits live in the control record.
bool cGameHandlerServices::HasRenderFlags(const cDynamicProp* prop) { return HasRenderOwner(prop); }

// The leading colons pick the free function; without them the method would call itself without
// end.
void cGameHandlerServices::SetActorFixedRenderClass(cDynamicProp* prop) { ::SetActorFixedRenderClass(prop); }

void cGameHandlerServices::SetRenderLayerBits(cDynamicProp* prop, int32_t player, int32_t mark, bool clear) {
    // The owner test also guards the dereference of the control record. The cast keeps the mark's
    // bit pattern, so a mark of -1 sets or clears with all 32 bits.
    if (HasRenderOwner(prop)) ::SetRenderLayerBits(*prop->mControl, player, static_cast<uint32_t>(mark), clear);
}

void cGameHandlerServices::SetThrower(cDynamicProp* prop, cGameActor* thrower) {
    if (prop != nullptr) prop->SetOwnerActor(thrower);
}

void cGameHandlerServices::ThrowProp(cDynamicProp* prop, const tEventObjectRef& thrower, const COORD3& velocity,
                                     const COORD3& spin) {
    if (prop == nullptr) return;
    // A zombie throws as nobody: the throw's thrower steps (its hold, its proxy) are an actor's.
    cGameActor* actor = thrower.mKind == tEventObjectRef::KIND_ACTOR ? thrower.mActor : nullptr;
    // An extension takes over the whole throw with the same arguments; the prop's own Throw runs
    // just for props that have none.
    if (cDynamicPropExtension* extension = ExtensionOf(prop))
        extension->Throw(actor, velocity, spin);
    else
        prop->Throw(actor, velocity, spin);
}

cDynamicProp* cGameHandlerServices::GetStuckPart(cDynamicProp* prop) {
    cEnvironmentManager* environment = Environment();
    // The prop keeps an instance id, not a pointer, so the part is looked up anew on each call and
    // -1 is ruled out before the search.
    if (prop == nullptr || prop->mStuckPartInstanceId == -1 || environment == nullptr) return nullptr;
    return environment->GetDynamicPropByInstanceId(prop->mStuckPartInstanceId);
}

// Works out the direction and force, frees the prop from its holder and then goes through
// ThrowProp, so extensions get their own throw here too.
void cGameHandlerServices::ThrowPropFromActor(cGameActor* actor, cDynamicProp* prop, float strength) {
    if (prop == nullptr) return;
    // The holder is kept in a local because the release below may end the link it is read from.
    cGameActor* holder = actor != nullptr ? actor : prop->GetParentAsActor();
    // Just a negative strength asks for the holder's force; 0 is taken as given and yields a zero
    // velocity.
    const float force = strength < 0.0f ? GetThrowForce(prop, holder) : strength;
    // Straight up is the direction when nobody holds the prop.
    COORD3 direction(0.0f, 1.0f, 0.0f);
    if (holder != nullptr) {
        const cPortableItem* item = AsItem<cPortableItem>(prop->mItemDef);
        // The item stores degrees while the sine and cosine take radians. An item that is not
        // portable throws level, at pitch 0.
        const float pitch = (item != nullptr ? item->mThrowAngleDegrees : 0.0f) * (3.14159265f / 180.0f);
        const float heading = holder->GetHeading();
        // A unit vector with y up and heading 0 along +z, so the force alone sets the speed. At
        // heading 0 and 30 degrees it is about (0, 0.5, 0.87), and a force of 10 gives a velocity
        // of about (0, 5, 8.7).
        direction = COORD3(std::sin(heading) * std::cos(pitch), std::sin(pitch), std::cos(heading) * std::cos(pitch));
        // The carry state and the hold are cleared before the throw, so the prop no longer counts
        // as held when it starts to fly; the holder is then recorded as its thrower.
        prop->ResetCarryState(holder);
        holder->GetStatusInfo().ReleaseHeldObject(prop);
        SetThrower(prop, holder);
    }
    tEventObjectRef thrower;
    // The kind must be set along with the actor, since ThrowProp ignores the actor under any other
    // kind.
    thrower.mKind = holder != nullptr ? tEventObjectRef::KIND_ACTOR : tEventObjectRef::KIND_NONE;
    thrower.mActor = holder;
    ThrowProp(prop, thrower, direction * force, COORD3(0.0f, 0.0f, 0.0f));
}

void cGameHandlerServices::RunPropOpCode(cDynamicProp* prop, int32_t code) {
    if (prop == nullptr) return;
    // A code with no callback registered does nothing.
    if (cEnvironmentManager::tPropCallback callback = cEnvironmentManager::GetPropCallback(code)) callback(*prop);
}

void cGameHandlerServices::SwapPropState(cDynamicProp* prop) {
    if (prop != nullptr) prop->SwitchToAlternateProp();
}

void cGameHandlerServices::DetachLinkedPart(cDynamicProp* prop) {
    if (prop != nullptr) prop->SwitchToAlternateProp();
}

// Any kind other than 0 activates and 0 deactivates; the scene and the last value play no part.
// Props that are no player weapon are left alone.
void cGameHandlerServices::Activate(cDynamicProp* prop, int32_t kind, cScene*, int32_t) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    if (weapon == nullptr) return;
    if (kind != 0)
        weapon->Activate();
    else
        weapon->Deactivate();
}

void cGameHandlerServices::ActivateDelayed(cDynamicProp* prop) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    if (cDelayedActivation* delayed = extension != nullptr ? extension->AsDelayedActivation() : nullptr)
        delayed->Activate();
}

void cGameHandlerServices::RestartKeyedTimer(cDynamicProp* prop, int32_t code) {
    if (prop != nullptr) prop->RestartKeyedTimer(code);
}

void cGameHandlerServices::ClearKeyedTimer(cDynamicProp* prop, int32_t code) {
    if (prop != nullptr) prop->ClearKeyedTimer(code);
}

// Walks from the scene through its AI manager on each call and gives null if a link is missing, so
// callers must test the result.
cEnvironmentManager* cGameHandlerServices::Environment() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

void cGameHandlerServices::ClearGunReloadCounters(cDynamicProp* prop) {
    cDynamicPropExtension* behaviour = prop != nullptr ? prop->GetExtension() : nullptr;
    if (cGun* gun = behaviour != nullptr ? behaviour->AsGun() : nullptr) gun->CompleteReload();
}

void cGameHandlerServices::SetAttachment(cDynamicProp* prop, int32_t bone, const COORD3& offset, const QUAT& rotation) {
    // The update's handler has refused a bone outside the skeleton's slots and offsets that are no numbers.
    if (prop == nullptr || bone < 0 || bone >= NUM_BONE_SLOTS) return;
    // The carry layer is the bone the prop is carried at, the value the NPC weapon carries compare with
    // before they send; the attach bone is what the hold slots and warpers read. Both take the bone.
    prop->mCarryKind = bone;
    // Both bone fields are written before the item is looked at, so a prop whose item is no
    // physics item still moves to the bone but gets no offset.
    prop->mAttachBone = bone;
    const cPhysicsItem* item = AsItem<cPhysicsItem>(prop->mItemDef);
    if (item == nullptr) return;
    // The definition is handed out as const, and the cast is what allows the hold offset to be
    // written into it.
    auto* definition = const_cast<cPhysicsItem*>(item);
    definition->mLocatorPositionOffset = offset;
    definition->mLocatorOrientationOffset = rotation;
}

// The word is the zombie's address in this process, so it means nothing on another machine and
// must not be used after that zombie is gone.
tAIWord cGameHandlerServices::GetPortableValue(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    const cPortableProp* portable = extension != nullptr ? extension->AsPortableProp() : nullptr;
    return portable != nullptr ? reinterpret_cast<tAIWord>(portable->GetAttachInfo().mZombie) : 0;
}
