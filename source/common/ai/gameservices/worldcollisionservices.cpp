// The world collision listener's questions answered by the props and the scene.
#include "source/common/ai/gameservices/worldcollisionservices.h"

#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleultimatefan.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/contactpayload.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Answers a collision listener's yes-or-no questions about two touching bodies by walking from the
// physics object to its gameplay object. Prop and vehicle questions go through GetOwningProp and
// then the prop's extension, whose As... calls give null for another kind. Zombie questions take
// the untyped pointer that GetZombie handed out, so GetZombie has to be asked first. A missing
// link anywhere on the way gives false, null or 0 rather than an error. The vehicle contact lists
// are the one thing the object itself stores; QueueCollision passes the contact on to the AI
// manager for gameplay to handle later.
constexpr uint32_t TYPE_PROP = cWorldCollisionListener::TYPE_PROP;
constexpr uint32_t TYPE_VEHICLE = cWorldCollisionListener::TYPE_VEHICLE;
// A bike faster than this drops its zombie contacts.
constexpr float FAST_BIKE_SPEED = 10.0f;

// Null covers three cases alike: no owning prop, a prop that is not dynamic, and a dynamic prop
// without an extension. Callers therefore need a single null test before asking for a kind.
cDynamicPropExtension* ExtensionOf(const cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    return prop != nullptr ? prop->GetExtension() : nullptr;
}

cVehicle* VehicleOf(const cPhysicsObject* object) {
    cDynamicPropExtension* extension = ExtensionOf(object);
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

}  // namespace

// The type tag is tested before the owner is cast, because mOwner is a cProp only for prop and
// vehicle bodies; a zombie or player body has to be turned away here. The downcast to cDynamicProp
// in turn relies on IsDynamic, as a static_cast checks nothing at run time.
cDynamicProp* GetOwningProp(const cPhysicsObject* object) {
    if (object == nullptr || object->mOwner == nullptr) return nullptr;
    if (object->mType != TYPE_PROP && object->mType != TYPE_VEHICLE) return nullptr;
    cProp* prop = static_cast<cProp*>(object->mOwner);
    return prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

bool IsFixedInPlaceItem(const cBaseItem* item) {
    return IsItemDispenserItem(item) || IsVendingMachineItem(item) || IsClothingDispenserItem(item);
}

// A dynamic_cast of null gives null, so no AI manager, no active battle and a battle of another
// type all end in the same null answer.
void* cGameWorldCollisionServices::GetBattleVehicle() {
    cAIManager* ai = mScene.GetAIManager();
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const auto* fan = dynamic_cast<const cBattleUltimateFan*>(battles != nullptr ? battles->GetActiveBattle() : nullptr);
    return fan != nullptr ? fan->GetBattleVehicle() : nullptr;
}

// Two independent reasons make a prop fixed: its item is a dispenser or vending machine, or its
// extension's parent link names another prop. The item is tested first, so a dispenser needs no
// extension to count.
bool cGameWorldCollisionServices::IsFixedInPlaceProp(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    if (prop == nullptr) return false;
    if (IsFixedInPlaceItem(GetPropItem(prop))) return true;
    // A prop hung on another by its game object's parent link stays where its parent holds it.
    cDynamicPropExtension* extension = prop->GetExtension();
    return extension != nullptr && extension->mParentLink.mParent.GetProp() != nullptr;
}

// Any one of three signs is enough: a bouncable extension, the exact, case-sensitive plate name,
// or an actor as parent. The last makes the answer change with time, since the same prop is
// special only while it has that parent.
bool cGameWorldCollisionServices::IsSpecialProp(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    if (prop == nullptr) return false;
    cDynamicPropExtension* extension = prop->GetExtension();
    if (extension != nullptr && extension->AsBouncable() != nullptr) return true;
    const char* name = prop->GetName();
    if (name != nullptr && std::strcmp(name, "PlateLauncherPlate") == 0) return true;
    return prop->GetParentAsActor() != nullptr;
}

bool cGameWorldCollisionServices::IsPushable(cPhysicsObject* object) {
    cDynamicPropExtension* extension = ExtensionOf(object);
    return extension != nullptr && extension->AsPushable() != nullptr;
}

// Both halves must hold: the prop itself is active and the scene's minigames asset manager exists
// and is active. An active prop outside the minigames answers false.
bool cGameWorldCollisionServices::IsActiveInArena(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    const cMinigamesAssetManager* minigames = mScene.GetMinigamesAssetManager();
    return prop != nullptr && prop->IsActive() && minigames != nullptr && minigames->IsActive();
}

bool cGameWorldCollisionServices::IsZombieTank(cPhysicsObject* object) {
    cDynamicPropExtension* extension = ExtensionOf(object);
    return extension != nullptr && extension->AsZombieTank() != nullptr;
}

// The comparison is strict and in km/h: a bike at exactly 10 is not fast, one at 10.1 is. A
// vehicle that is no bike is never fast, whatever its speed.
bool cGameWorldCollisionServices::IsFastBike(cPhysicsObject* object) {
    cDynamicPropExtension* extension = ExtensionOf(object);
    cBike* bike = extension != nullptr ? extension->AsBike() : nullptr;
    return bike != nullptr && bike->GetSpeedKmh() > FAST_BIKE_SPEED;
}

bool cGameWorldCollisionServices::PropHasRenderModel(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    return prop != nullptr && prop->HasRenderModel();
}

// 0 stands for no vehicle and for a vehicle without a kit as well as for an engine at 0 rpm, so a
// caller cannot tell these apart by the value.
float cGameWorldCollisionServices::GetEngineValue(cPhysicsObject* object) {
    cVehicle* vehicle = VehicleOf(object);
    cVehicleKit* kit = vehicle != nullptr ? vehicle->GetKit() : nullptr;
    return kit != nullptr ? kit->GetEngineRpm() : 0.0f;
}

// The sentinel is ruled out first. Without that test, a shape whose data happened to equal
// NO_BUMPER_SHAPE would count as the bumper of a vehicle that has none.
bool cGameWorldCollisionServices::IsBumperShape(cPhysicsObject* object, uint32_t shapeData) {
    const cVehicle* vehicle = VehicleOf(object);
    return vehicle != nullptr && vehicle->GetBumperShapeKey() != cVehicleKit::NO_BUMPER_SHAPE &&
           vehicle->GetBumperShapeKey() == shapeData;
}

void cGameWorldCollisionServices::MarkCrashed(cPhysicsObject* object) {
    if (cVehicle* vehicle = VehicleOf(object)) vehicle->MarkCrashed();
}

bool cGameWorldCollisionServices::IsRollable(cPhysicsObject* object) {
    cDynamicPropExtension* extension = ExtensionOf(object);
    return extension != nullptr && extension->AsRollable() != nullptr;
}

// The body must be a player's: mProxyOwner is cast to cGameActor without a look at the type, while
// for a zombie body the same field holds a cZombieInfo. From the actor the path runs over the held
// prop and its extension to the rideable, and holding one without riding it answers false.
bool cGameWorldCollisionServices::IsRidingHeldObject(cPhysicsObject* player) {
    cPhysicsObject* proxy = player != nullptr ? player->AsKind1() : nullptr;
    auto* actor = proxy != nullptr ? static_cast<cGameActor*>(static_cast<cPhysicsProxyObject*>(proxy)->mProxyOwner)
                                   : nullptr;
    cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    cRideable* rideable = extension != nullptr ? extension->AsRideable() : nullptr;
    return rideable != nullptr && rideable->IsRiding();
}

bool cGameWorldCollisionServices::IsInPropList(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    cAIManager* ai = mScene.GetAIManager();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return prop != nullptr && environment != nullptr && environment->GetDebrisLimiter().Contains(prop);
}

// Money passes while its settle time lies ahead of the scene clock: with mSettleTime 12.0 it
// passes at 11.5 seconds and no longer at 12.0. Settled money is not refused there but goes on to
// the portable prop test like any other prop.
bool cGameWorldCollisionServices::IsPassThroughProp(cPhysicsObject* object) {
    cDynamicProp* prop = GetOwningProp(object);
    if (prop == nullptr) return false;
    if (IsMoneyItem(GetPropItem(prop)) && prop->mSettleTime > mScene.GetElapsedSeconds()) return true;
    cDynamicPropExtension* extension = prop->GetExtension();
    cPortableProp* portable = extension != nullptr ? extension->AsPortableProp() : nullptr;
    const cZombieInfo* zombie = portable != nullptr ? portable->GetAttachInfo().mZombie : nullptr;
    if (zombie == nullptr) return false;
    // Only these three states let the prop through; once the zombie carrying it enters any other
    // state, the same prop is stopped again.
    const int32_t state = zombie->GetState();
    return state == ZOMBIESTATE_IDLE || state == ZOMBIESTATE_CHASE || state == ZOMBIESTATE_WANDER;
}

// The report is turned into the queue's payload here. A scene without an AI manager drops the
// contact silently.
void cGameWorldCollisionServices::QueueCollision(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport& report) {
    if (cAIManager* ai = mScene.GetAIManager()) ai->QueueContact(a, b, WriteContactPayload(report));
}

// ---- Zombies ----

void* cGameWorldCollisionServices::GetZombie(cPhysicsObject* object) { return GetZombieOfObject(object); }

bool cGameWorldCollisionServices::IsUpdatingWithRagdoll(void* zombie) {
    const auto* record = static_cast<const cZombieInfo*>(zombie);
    return record != nullptr && record->GetUpdating() && record->GetUpdateInfo() != nullptr &&
           record->GetUpdateInfo()->mRagdollPoseSource;
}

bool cGameWorldCollisionServices::IsSpecialAnimType(void* zombie) {
    const auto* record = static_cast<const cZombieInfo*>(zombie);
    return record != nullptr && record->IsSpecialAnimType();
}

bool cGameWorldCollisionServices::HasStateFlag2000(void* zombie) {
    const auto* record = static_cast<const cZombieInfo*>(zombie);
    const tZombiePriorityCalcInfo* info = record != nullptr ? record->GetPriorityCalcInfo() : nullptr;
    return info != nullptr && info->Has(tZombiePriorityCalcInfo::DEAD);
}

// Slot 0 is a valid render model; only a negative slot means none.
bool cGameWorldCollisionServices::HasRenderModel(void* zombie) {
    const auto* record = static_cast<const cZombieInfo*>(zombie);
    return record != nullptr && record->GetUpdateInfo() != nullptr && record->GetUpdateInfo()->mRenderModelSlot >= 0;
}

bool cGameWorldCollisionServices::IsHeldByActor(void* zombie) {
    const auto* record = static_cast<const cZombieInfo*>(zombie);
    return record != nullptr && record->GetState() == ZOMBIESTATE_HELDBYACTOR;
}

// The whole table is searched for the vehicle's own list before a free one is used, so a vehicle
// never gets a second list while its first still bears its name. With entry 0 empty and the
// vehicle in entry 3, entry 3 is returned. An entry counts as free while its list has no zombies,
// even if it still names a vehicle, so callers should ask again for each contact instead of
// keeping the pointer.
cVehicleZombieContacts* cGameWorldCollisionServices::GetVehicleContacts(cPhysicsObject* vehicle) {
    if (vehicle == nullptr) return nullptr;
    tVehicleContacts* free = nullptr;
    for (tVehicleContacts& entry : mVehicleContacts) {
        if (entry.mVehicle == vehicle) return &entry.mContacts;
        if (free == nullptr && (entry.mVehicle == nullptr || entry.mContacts.GetCount() == 0)) free = &entry;
    }
    // A list that has emptied is taken over; with every list in use the contact keeps no list.
    if (free == nullptr) return nullptr;
    free->mVehicle = vehicle;
    // The new owner starts with a fresh list, so nothing the previous vehicle's list kept carries
    // over.
    free->mContacts = cVehicleZombieContacts();
    return &free->mContacts;
}
