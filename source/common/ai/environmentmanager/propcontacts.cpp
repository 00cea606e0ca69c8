// The environment manager's side of the physics contacts: each queued contact becomes the collision
// notification of what touched, which the reactions (sounds, damage, the props' own contact steps)
// listen for.
#include <cstdint>
#include <utility>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/contactpayload.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/scene.h"

namespace {

constexpr uint32_t TYPE_STATIC = 1;
constexpr uint32_t TYPE_PROP = 2;
constexpr uint32_t TYPE_RAGDOLL = 32;
constexpr uint32_t TYPE_VEHICLE = 256;

cVehicle* VehicleOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

tAIWord Word(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }

void LogFirstContact(int32_t count, const char* what, const cDynamicProp* prop, const char* other, const COORD3& at) {
    if (count != 1) return;
    dbLog("[PHYS] First contact %s: %s with %s at (%.2f, %.2f, %.2f)\n", what, prop->GetName(), other, double(at.x),
          double(at.y), double(at.z));
}

}  // namespace

void cEnvironmentManager::OnNotify147(cPhysicsObject* first, cPhysicsObject* second, const tPhysicsContact* contact) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (ai == nullptr || first == nullptr || second == nullptr || contact == nullptr) return;
    const tCollisionReport report = ReadContactPayload(*contact);
    // The queue keeps the pair ordered by type; the lower type comes first.
    cPhysicsObject* a = first->mType <= second->mType ? first : second;
    cPhysicsObject* b = a == first ? second : first;
    // A zombie's contacts go to the zombie's hit rules.
    if (DispatchZombieContact(*GetScene(), a, b, report)) return;
    // A ragdoll's contacts are the running minigame's (the pike's falling zombies land by them).
    if (a->mType == TYPE_RAGDOLL || b->mType == TYPE_RAGDOLL) {
        if (cMiniGameManager* minigames = ai->GetMiniGameManager()) {
            cMiniGameInterface::tMinigameCollision collision;
            const cPhysicsObject* sides[2] = {a, b};
            for (int32_t side = 0; side < 2; ++side) {
                collision.mKinds[side] = sides[side]->mType;
                const cZombieInfo* zombie =
                    sides[side]->mType == TYPE_RAGDOLL ? GetRagdollZombie(GetScene(), sides[side]) : nullptr;
                collision.mZombies[side] = zombie != nullptr ? zombie->GetZombieIndex() : -1;
            }
            collision.mPosition = report.mPosition;
            collision.mVelocities[0] = report.mVelocityA;
            collision.mVelocities[1] = report.mVelocityB;
            // The report keeps the pair as the physics gave it; the velocities follow the sides here.
            if (a != first) std::swap(collision.mVelocities[0], collision.mVelocities[1]);
            minigames->OnObjectsCollided(collision);
        }
        return;
    }
    cDynamicProp* propA = GetOwningProp(a);
    cDynamicProp* propB = GetOwningProp(b);
    if (a->mType == TYPE_PROP && b->mType == TYPE_PROP) {
        if (propA == nullptr || propB == nullptr) return;
        OnPropContact(propA, propB, report.mPosition);
        LogFirstContact(++mContactCounts[CONTACT_PROPS], "between props", propA, propB->GetName(), report.mPosition);
        ai->OnPropHitActor(Word(propA), Word(propB), Word(&report));
    } else if (a->mType == TYPE_STATIC && b->mType == TYPE_PROP) {
        // Zone geometry and fixed props are no props of their own: the static side is none, part 0.
        if (propB == nullptr) return;
        LogFirstContact(++mContactCounts[CONTACT_WORLD], "with the world", propB, "the world", report.mPosition);
        ai->OnPropHitWorld(Word(propB), 0, Word(&report), 0);
    } else if (a->mType == TYPE_PROP && b->mType == TYPE_VEHICLE) {
        cVehicle* vehicle = VehicleOf(propB);
        if (vehicle == nullptr || propA == nullptr) return;
        LogFirstContact(++mContactCounts[CONTACT_PROP_VEHICLE], "with a vehicle", propA, propB->GetName(),
                        report.mPosition);
        ai->OnVehiclePropHit(Word(vehicle), Word(propA), Word(&report), 0);
    } else if (a->mType == TYPE_VEHICLE && b->mType == TYPE_VEHICLE) {
        cVehicle* vehicleA = VehicleOf(propA);
        cVehicle* vehicleB = VehicleOf(propB);
        if (vehicleA == nullptr || vehicleB == nullptr) return;
        LogFirstContact(++mContactCounts[CONTACT_VEHICLES], "between vehicles", propA, propB->GetName(),
                        report.mPosition);
        ai->OnPropHitStatic(vehicleA, vehicleB, contact);
    }
}
