// The bouncable's phantom and rays in the physics world.
#include "source/common/ai/gameservices/bouncableservices.h"

#include <algorithm>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/scene.h"

namespace {

// The box lists every body; the candidates are sorted out by who owns them.
constexpr uint32_t PHANTOM_TYPE = 0;
constexpr uint32_t PHANTOM_MASK = 0xFFFFFFFFu;
// The most bodies one overlap query takes in, counted before those without a prop are dropped.
constexpr int32_t MAX_KIT_OVERLAPS = 256;

// Its phantoms leave the world when the last scene's services go (RemoveBouncableServices), not at
// the program's exit, when the physics world may be gone already.
cGameBouncableServices gBouncableServices;

// The prop, static or dynamic, that owns a body; null for the zone's ground and the like.
cProp* PropOf(const cPhysicsObject* object) {
    if (object == nullptr || object->mOwner == nullptr) return nullptr;
    // The owner is an untyped pointer, so the body's type must vouch for it before the cast. Both
    // props and vehicles are accepted as cProp.
    if (object->mType != cWorldCollisionListener::TYPE_PROP && object->mType != cWorldCollisionListener::TYPE_VEHICLE)
        return nullptr;
    return static_cast<cProp*>(object->mOwner);
}

}  // namespace

// The handle is the index of the first free slot, so a removed phantom's handle is given out
// again. The result is -1 when physics isn't set up, all slots are taken or creation fails, and
// the other methods treat -1 as no phantom.
int32_t cGameBouncableServices::AddPhantom() {
    if (gLibPhysics == nullptr || !gLibPhysics->IsSetUp()) return -1;
    for (int32_t i = 0; i < MAX_PHANTOMS; ++i) {
        if (mPhantoms[i] != nullptr) continue;
        auto* phantom = new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsPhantomObject(PHANTOM_TYPE, PHANTOM_MASK, 0);
        if (phantom == nullptr) return -1;
        phantom->mPhantom = physics::CreateAabbPhantom({}, {}, phantom, 0);
        if (phantom->mPhantom == nullptr) {
            delete phantom;
            return -1;
        }
        phantom->AddToWorld();
        // The slot is filled only once the phantom is complete and in the world, so a failed
        // creation leaves it free.
        mPhantoms[i] = phantom;
        return i;
    }
    return -1;
}

void cGameBouncableServices::RemovePhantom(int32_t handle) {
    cPhysicsPhantomObject* phantom = GetPhantom(handle);
    if (phantom == nullptr) return;
    // An empty slot or a handle out of range has returned by now, so removing the same handle
    // twice in a row does nothing the second time.
    mPhantoms[handle] = nullptr;
    phantom->RemoveFromWorld();
    physics::DestroyPhantom(phantom->mPhantom);
    delete phantom;
}

void cGameBouncableServices::SetPhantomBox(int32_t handle, const COORD3& low, const COORD3& high) {
    if (cPhysicsPhantomObject* phantom = GetPhantom(handle)) phantom->SetAabb(low, high);
}

// Fills out from the front with props only and returns how many. Five bodies of which two belong
// to props give 2 entries. A prop that owns two of the listed bodies is entered twice, as nothing
// here removes duplicates.
int32_t cGameBouncableServices::GetPhantomOverlaps(int32_t handle, tBounceCollidable* out, int32_t max) {
    cPhysicsPhantomObject* phantom = GetPhantom(handle);
    physics::cWorld* world = gLibPhysics != nullptr && gLibPhysics->IsSetUp() ? physics::cWorld::Get() : nullptr;
    if (phantom == nullptr || world == nullptr || out == nullptr || max <= 0) return 0;
    const physics::cBody* bodies[MAX_KIT_OVERLAPS];
    const int32_t found = world->GetPhantomOverlaps(phantom->mPhantom, bodies, MAX_KIT_OVERLAPS);
    int32_t count = 0;
    for (int32_t i = 0; i < found && count < max; ++i) {
        cProp* prop = PropOf(static_cast<const cPhysicsObject*>(physics::GetUser(bodies[i])));
        if (prop == nullptr) continue;
        out[count].mZombie = nullptr;
        out[count].mProp = prop;
        ++count;
    }
    return count;
}

// The two zombie arguments are not used. Unlike the overlaps, a hit on something that isn't a prop
// keeps its entry with both pointers null, so the entries match the hits one for one and the
// caller must check for null.
int32_t cGameBouncableServices::CastRay(int32_t handle, const COORD3& from, const COORD3& to, const cZombieInfo*,
                                        const cZombieInfo*, tBounceCollidable* out, int32_t max) {
    cPhysicsPhantomObject* phantom = GetPhantom(handle);
    if (phantom == nullptr || out == nullptr || max <= 0) return 0;
    cRayCastHit hits[MAX_RAY_HITS];
    // The cast may fill no more than the local array or the caller's, whichever is smaller.
    const int32_t count = WorldSphereCastList(phantom, nullptr, from, to, hits, std::min(max, MAX_RAY_HITS));
    for (int32_t i = 0; i < count; ++i) {
        out[i].mZombie = nullptr;
        out[i].mProp = PropOf(hits[i].mObject);
    }
    return count;
}

bool cGameBouncableServices::IsOwnedLocally(const cDynamicProp& prop) {
    // A prop without a scene is compared with player 0.
    const int32_t local = prop.mScene != nullptr ? prop.mScene->GetLocalUserPlayer() : 0;
    return prop.GetOwnerPlayerIndex() == local;
}

int32_t cGameBouncableServices::GetExtraBounces(const cGameActor* thrower) {
    const cScene* scene = thrower != nullptr ? thrower->GetGameScene() : nullptr;
    // The thrower must be the very actor in the local player's slot; a null thrower has already
    // left scene null.
    if (scene == nullptr || thrower != scene->GetPlayer(scene->GetLocalUserPlayer())) return 0;
    const cAIManager* ai = scene->GetAIManager();
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    return themes != nullptr ? themes->GetExtraBounces() : 0;
}

cPhysicsPhantomObject* cGameBouncableServices::GetPhantom(int32_t handle) const {
    // The one range check for handles; the methods that take a handle rely on it before they touch
    // the array.
    return handle >= 0 && handle < MAX_PHANTOMS ? mPhantoms[handle] : nullptr;
}

void cGameBouncableServices::Clear() {
    // Empty slots are skipped inside RemovePhantom, so clearing twice is harmless.
    for (int32_t i = 0; i < MAX_PHANTOMS; ++i) RemovePhantom(i);
}

void InstallBouncableServices() { SetBouncableServices(&gBouncableServices); }

void RemoveBouncableServices() {
    // The services are withdrawn before their phantoms go, so no new caller reaches them in
    // between. The phantoms are cleared even if other services have been set meanwhile.
    if (&GetBouncableServices() == &gBouncableServices) SetBouncableServices(nullptr);
    gBouncableServices.Clear();
}
