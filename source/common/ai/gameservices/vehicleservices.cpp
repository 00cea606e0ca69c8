// A vehicle's questions answered by the physics world and the debug drawer.
#include "source/common/ai/gameservices/vehicleservices.h"

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Compared with a physics object's whole mType, not tested as a bit, when FindPropAt passes
// vehicles over.
constexpr uint32_t TYPE_VEHICLE = 256;
// The radius of the probe that finds the prop under a vehicle's wheel.
constexpr float PROP_PROBE_RADIUS = 0.05f;
// Sizes the hit array on the stack and is passed to the query as its limit, so FindPropAt looks at
// no more than eight touching bodies.
constexpr int32_t MAX_PROBE_HITS = 8;
constexpr float DEBUG_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The one instance; RemoveVehicleServices also compares against its address to tell whether it is
// still the installed set.
cGameVehicleServices gVehicleServices;

}  // namespace

// A null record, or one no longer in use, also counts as over, so a vehicle does not keep a
// contact whose zombie is gone. A record without priority info is taken as not dead, and one
// without update info as not burning.
bool cGameVehicleServices::IsContactOver(const void* zombie) {
    const auto* record = static_cast<const cZombieInfo*>(zombie);
    if (record == nullptr || !record->IsInUse()) return true;
    const tZombiePriorityCalcInfo* info = record->GetPriorityCalcInfo();
    const bool dead = info != nullptr && info->Has(tZombiePriorityCalcInfo::DEAD);
    return dead || (record->GetUpdateInfo() != nullptr && record->GetUpdateInfo()->mOnFire);
}

// The contact is filled from the owning prop's scene, so a vehicle without an owner, or whose
// owner is in no scene, reports nothing. The const is cast away because the zombie's record
// handles the contact itself.
void cGameVehicleServices::OnZombieContact(const void* zombie, cVehicle& vehicle) {
    auto* record = static_cast<cZombieInfo*>(const_cast<void*>(zombie));
    cDynamicProp* prop = vehicle.GetOwner();
    if (record == nullptr || prop == nullptr || prop->mScene == nullptr) return;
    tZombieVehicleContact contact;
    FillVehicleContact(*prop->mScene, vehicle, contact);
    record->OnVehicleContact(contact, nullptr);
}

// The step is capped at MAX_TIME_STEP, so a long frame yields the cap and not its full length.
// Without the physics library the base class's step is used.
float cGameVehicleServices::GetPhysicsStep() {
    if (gLibPhysics == nullptr) return cVehicleServices::GetPhysicsStep();
    const float step = gLibPhysics->mTimeStep;
    return step < cLibPhysics::MAX_TIME_STEP ? step : cLibPhysics::MAX_TIME_STEP;
}

cDynamicProp* cGameVehicleServices::FindPropAt(const COORD3& point) {
    // What the probe placed at the point penetrates: a sweep of no length would find nothing.
    physics::cWorld* world = gLibPhysics != nullptr && gLibPhysics->IsSetUp() ? physics::cWorld::Get() : nullptr;
    if (world == nullptr) return nullptr;
    physics::cShape* probe = physics::CreateSphereShape(PROP_PROBE_RADIUS);
    physics::tTransform pose;
    pose.position = {point.x, point.y, point.z};
    physics::tShapeHit hits[MAX_PROBE_HITS];
    const int32_t count = world->GetShapeContacts(probe, pose, hits, MAX_PROBE_HITS, nullptr, nullptr);
    // The probe is needed only for the query. The loop below reads the bodies in the hits, not the
    // probe's shape.
    physics::DestroyShape(probe);
    // The first hit that leads to a prop wins, in the order the world returned them. Bodies with
    // no physics object, vehicles' bodies and objects that no prop owns are skipped, not taken as
    // the answer.
    for (int32_t i = 0; i < count; ++i) {
        auto* object = static_cast<cPhysicsObject*>(physics::GetUser(hits[i].body));
        if (object == nullptr || object->mType == TYPE_VEHICLE) continue;
        if (cDynamicProp* prop = GetOwningProp(object)) return prop;
    }
    return nullptr;
}

void cGameVehicleServices::DrawWorldText(const COORD3& at, const char* text) {
    if (cDebugRender* debug = GetDebugRender(); debug != nullptr && text != nullptr)
        debug->DrawText3D(text, at.x, at.y, at.z, DEBUG_COLOUR[0], DEBUG_COLOUR[1], DEBUG_COLOUR[2], DEBUG_COLOUR[3],
                          nullptr);
}

void cGameVehicleServices::DrawLine(const COORD3& from, const COORD3& to) {
    if (cDebugRender* debug = GetDebugRender()) debug->DrawLineSimple(from, to, DEBUG_COLOUR, 0.0f, 0);
}

cDynamicProp* cGameVehicleServices::GetHeldProp(cGameActor& actor) { return actor.GetStatusInfo().GetHeldProp(); }

void InstallVehicleServices() { SetVehicleServices(&gVehicleServices); }

void RemoveVehicleServices() {
    // Clears the services only while this set is the installed one, so a set put in its place
    // stays.
    if (&GetVehicleServices() == &gVehicleServices) SetVehicleServices(nullptr);
}
