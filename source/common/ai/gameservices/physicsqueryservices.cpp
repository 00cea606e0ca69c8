// The physics world's answers to the props' and the queries' questions.
#include "source/common/ai/gameservices/physicsqueryservices.h"

#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/layoutobjects.h"

namespace {

// Bit 21 of a prop's second flag word: the prop tracker marks the prop.
constexpr uint32_t FLAG2_TRACKER_MARK = 1u << 21;

// Null for a null prop, a prop without an extension and an extension that is not a door, so
// callers can pass the result of GetOwningProp unchecked.
cDoor* DoorOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsDoor() : nullptr;
}

// What the world queries ask of props and of the actors' proxies.
class cGameWorldPhysicsServices : public cWorldPhysicsServices {
public:
    bool HasProp(cPhysicsObject* object) override { return GetOwningProp(object) != nullptr; }
    const char* GetPropName(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        return prop != nullptr ? prop->GetName() : nullptr;
    }
    bool IsPickupCandidate(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        // An item qualifies only while no actor holds it; once it has an actor as parent,
        // IsHeldByActor answers true for it instead.
        return prop != nullptr && IsPortableItem(GetPropItem(prop)) && prop->GetParentAsActor() == nullptr;
    }
    bool IsHeldByActor(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        return prop != nullptr && prop->GetParentAsActor() != nullptr;
    }
    bool IsMarked(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        return prop != nullptr && prop->mTransform != nullptr && (prop->mTransform->mFlag2 & FLAG2_TRACKER_MARK) != 0;
    }
    int32_t CountAttachedProps(cPhysicsObject* object) override {
        return cAttachmentManager::CountAttachedProps(GetOwningProp(object));
    }
    // The leading :: reaches the free function that takes an item; without it the name would find
    // this method, which takes a physics object.
    bool IsDoorItem(cPhysicsObject* object) override { return ::IsDoorItem(GetPropItem(GetOwningProp(object))); }
    // -1 stands for an object that is not a door.
    int32_t GetDoorState(cPhysicsObject* object) override {
        const cDoor* door = DoorOf(GetOwningProp(object));
        return door != nullptr ? door->GetState() : -1;
    }
    // No root is taken, so compare the result with a squared limit: a speed of 3 gives 9.
    float GetSquaredSpeed(cPhysicsObject* object) override {
        return object != nullptr ? object->GetLinearVelocity().LengthSquared() : 0.0f;
    }
    float GetUpAxisHeight(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        // An object without a prop or transform counts as perfectly upright.
        if (prop == nullptr || prop->mTransform == nullptr) return 1.0f;
        // The formula needs a unit quaternion. A pure turn about y has x = z = 0 and gives 1; a
        // quarter turn about x has x of about 0.7071 and gives 1 - 2 * 0.5 = 0; a half turn about
        // x has x = 1 and gives -1, upside down.
        const QUAT& q = prop->mTransform->mRotation;
        // The height of the rotated up axis: the y of (0, 1, 0) turned by the quaternion.
        return 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    }
    // Goes from the object to its prop, the prop's vehicle extension and back to the physics
    // object of the prop that owns the vehicle. Null if the chain breaks at any step.
    cPhysicsObject* GetVehicleObject(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
        return vehicle != nullptr && vehicle->GetOwner() != nullptr ? vehicle->GetOwner()->GetPhysicsObject() : nullptr;
    }
    cPhysicsObject* GetProxyObject(cGameActor* actor) override { return actor != nullptr ? actor->mProxy : nullptr; }
    bool IsInAnimStateSet162(cGameActor* actor) override {
        return actor != nullptr && actor->GetStatusInfo().IsInAnimStateSet162();
    }
    bool IsPlayerControlState0(cGameActor* actor) override {
        return actor != nullptr && actor->IsPlayerControlState0();
    }
    bool IsCarryingStateAlt(cGameActor* actor) override {
        return actor != nullptr && actor->GetStatusInfo().IsCarryingStateAlt();
    }
    // A low prop the actor has walked against long enough is stepped through: the actor's own test.
    bool CanStepThroughProp(cGameActor* actor, cPhysicsObject* object) override {
        // The cast gives null for a null actor and for one that is not human, so both end in
        // false.
        auto* human = dynamic_cast<cHumanActor*>(actor);
        if (human == nullptr || object == nullptr) return false;
        cDynamicProp* prop = GetOwningProp(object);
        // An object that belongs to no prop is still put to the actor's test, with a null
        // extension.
        return human->CanStepOver(prop != nullptr ? prop->GetExtension() : nullptr, object);
    }
};

// The collision filter's questions about props.
class cGameCollisionFilterServices : public cCollisionFilterServices {
public:
    const char* GetPropName(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        return prop != nullptr ? prop->GetName() : nullptr;
    }
    bool IsHeldUnmovableProp(cPhysicsObject* object) override {
        cDynamicProp* prop = GetOwningProp(object);
        if (prop == nullptr || prop->GetParentAsActor() == nullptr) return false;
        cDynamicPropExtension* extension = prop->GetExtension();
        // A held prop without an extension counts as unmovable. Only pushable and rollable props
        // are excepted, as an actor can be their parent while they still move.
        return extension == nullptr || (extension->AsPushable() == nullptr && extension->AsRollable() == nullptr);
    }
};

// Both objects are installed by address, so they live at file scope and last as long as the
// process.
cGameWorldPhysicsServices gWorldPhysicsServices;
cGameCollisionFilterServices gCollisionFilterServices;

// The zombie spawn probe: a box a standing zombie fills (a foot round, six feet tall) whose bottom is
// the probe point, against what stops a zombie (static world, actors, zombies, vehicles).
const COORD3 SPAWN_PROBE_HALF_EXTENTS(0.3048037f, 0.9144111f, 0.3048037f);
// Owned here: made on first need and destroyed in RemovePhysicsQueryServices. Null means that
// there is no shape at present.
physics::cShape* gSpawnProbeBox = nullptr;

// Does nothing if the box exists, so installing twice or probing repeatedly neither leaks nor
// replaces it.
void MakeSpawnProbeBox() {
    if (gSpawnProbeBox == nullptr)
        gSpawnProbeBox = physics::CreateBoxShape(
            {SPAWN_PROBE_HALF_EXTENTS.x, SPAWN_PROBE_HALF_EXTENTS.y, SPAWN_PROBE_HALF_EXTENTS.z});
}

}  // namespace

bool SpawnProbeOverlaps(const COORD3& probe) {
    MakeSpawnProbeBox();
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    // The shape is placed by its centre, so the probe point is raised by half the height. A probe
    // at y = 10 gives a centre at about 10.914, and the box reaches from 10 to about 11.829.
    const COORD3 centre(probe.x, probe.y + SPAWN_PROBE_HALF_EXTENTS.y, probe.z);
    // Without an object factory the overlap query is made with a null filter.
    return WorldShapeOverlap(factory != nullptr ? factory->GetQueryFilter(QUERY_ZOMBIE_OBSTACLE) : nullptr,
                             gSpawnProbeBox, centre);
}

void InstallPhysicsQueryServices() {
    // The probe box is the process's: made with the services, not inside the level whose load first
    // spawns a zombie.
    MakeSpawnProbeBox();
    // The services are in place before the spawn probe is handed out, so a probe that runs at once
    // finds them.
    SetWorldPhysicsServices(&gWorldPhysicsServices);
    SetWorldCollisionFilterServices(&gCollisionFilterServices);
    SetZombieSpawnProbe(SpawnProbeOverlaps);
}

void RemovePhysicsQueryServices() {
    // Removal runs in the reverse order of installation. The probe is withdrawn first so that
    // nobody can call it through the hook while its box is being destroyed.
    SetZombieSpawnProbe(nullptr);
    if (gSpawnProbeBox != nullptr) physics::DestroyShape(gSpawnProbeBox);
    // Clearing the pointer lets a later install build a new box; otherwise MakeSpawnProbeBox would
    // take the destroyed one for a valid shape.
    gSpawnProbeBox = nullptr;
    SetWorldCollisionFilterServices(nullptr);
    SetWorldPhysicsServices(nullptr);
}
