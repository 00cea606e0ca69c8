// The world physics manager and the world's ray queries over the physics library.
#include "source/common/ai/physics/worldphysics.h"

#include <cmath>

#include "library/physicslib/common/collisionfilter.h"
#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/core/calltrace.h"

namespace {

cPhysicsObject* gFloorObject = nullptr;
physics::cShape* gFloorShape = nullptr;

physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }

void MakeFloor() {
    if (gFloorObject || !gLibPhysics || !gLibPhysics->IsSetUp()) return;
    gFloorShape = physics::CreateBoxShape({500.0f, 1.0f, 500.0f});
    gFloorObject =
        new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsObject(cWorldPhysics::FLOOR_TYPE, cWorldPhysics::FLOOR_MASK, 0);
    gLibPhysics->CreateRigidBody(gFloorShape, COORD3(0.0f, -101.0f, 0.0f), QUAT(), MOTION_FIXED, 50000.0f, gFloorObject,
                                 true, false);
}

void ReleaseFloor() {
    if (gFloorObject && gLibPhysics) gLibPhysics->ReleaseEntity(gFloorObject, true);
    delete gFloorObject;
    gFloorObject = nullptr;
    physics::DestroyShape(gFloorShape);
    gFloorShape = nullptr;
}

// The pair decision between a query's filter object and a candidate, lower type first.
bool AcceptCandidate(const physics::cBody* candidate, void* context) {
    cPhysicsObject* filter = static_cast<cPhysicsObject*>(context);
    cCollisionFilterOwner* owner = gLibPhysics ? gLibPhysics->mFilterOwner : nullptr;
    if (!owner) return true;
    cPhysicsObject* object = static_cast<cPhysicsObject*>(physics::GetUser(candidate));
    cPhysicsObject* a = filter;
    int32_t partA = -1, partB = -1;
    OrderPair(a, object, partA, partB);
    return owner->IsCollisionEnabled(a, object, partA, partB);
}

COORD3 NormalisedNormal(const physics::tVector& normal) {
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length == 0.0f) return COORD3(0.0f, 0.0f, 1.0f);
    return COORD3(normal.x / length, normal.y / length, normal.z / length);
}

void PresetMiss(cRayCastHit& hit) {
    hit.mFraction = -1.0f;
    hit.mNormal = COORD3(0.0f, 0.0f, 0.0f);
    hit.mObject = nullptr;
}

// The kit's hits, nearest first; materials come from shape records, which bodies do not carry yet.
int32_t CastAll(cPhysicsObject* filter, const COORD3& from, const COORD3& to, physics::tRayHit* hits, int32_t maxHits) {
    physics::cWorld* world = gLibPhysics && gLibPhysics->IsSetUp() ? physics::cWorld::Get() : nullptr;
    if (!world || maxHits <= 0) return 0;
    return world->CastRayAll(ToKit(from), ToKit(to), hits, maxHits, filter ? AcceptCandidate : nullptr, filter);
}

void FillHit(const physics::tRayHit& kit, cRayCastHit& hit) {
    hit.mFraction = kit.fraction;
    hit.mNormal = NormalisedNormal(kit.normal);
    hit.mObject = static_cast<cPhysicsObject*>(physics::GetUser(kit.body));
    hit.mHasMaterial = false;
}

}  // namespace

cPhysicsObject* GetFloorObject() { return gFloorObject; }
bool HasFloor() { return gFloorObject != nullptr; }

cWorldPhysics::cWorldPhysics() {
    mCollisionFilter = new (MAP_PHYSICS, 0, MEM_PERM) cWorldCollisionFilter();
    if (gLibPhysics) gLibPhysics->SetCollisionFilter(mCollisionFilter);
    MakeFloor();
}

cWorldPhysics::~cWorldPhysics() {
    if (gLibPhysics && gLibPhysics->mFilterOwner == mCollisionFilter) gLibPhysics->SetCollisionFilter(nullptr);
    delete mCollisionFilter;
    mCollisionFilter = nullptr;
    ReleaseFloor();
}

void cWorldPhysics::Init() {
    TraceServiceCall("cWorldPhysics::Init");
    MakeFloor();
}

void cWorldPhysics::Update(float dt) {
    TraceServiceCall("cWorldPhysics::Update");
    if (gLibPhysics) gLibPhysics->Update(dt);
}

void cWorldPhysics::PostStep() { TraceServiceCall("cWorldPhysics::PostStep"); }
void cWorldPhysics::Render(int32_t) { TraceServiceCall("cWorldPhysics::Render"); }

bool WorldRayCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    PresetMiss(*hit);
    physics::tRayHit kit;
    if (CastAll(filter, from, to, &kit, 1) == 0) return false;
    FillHit(kit, *hit);
    return true;
}

int32_t WorldRayCastAll(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hits,
                        int32_t maxHits) {
    if (maxHits > cWorldPhysics::MAX_RAY_HITS) maxHits = cWorldPhysics::MAX_RAY_HITS;
    physics::tRayHit kit[cWorldPhysics::MAX_RAY_HITS];
    const int32_t count = CastAll(filter, from, to, kit, maxHits);
    for (int32_t i = 0; i < count; ++i) FillHit(kit[i], hits[i]);
    return count;
}

int32_t cWorldPhysics::CastRayMultiHit(const COORD3& from, const COORD3& to, tRayHit* hits, int32_t maxHits,
                                       const cPhysicsObject* ignore) {
    TraceServiceCall("cWorldPhysics::CastRayMultiHit");
    if (maxHits > MAX_RAY_HITS) maxHits = MAX_RAY_HITS;
    // One more than asked, so that the ignored object does not cost a hit.
    physics::tRayHit kit[MAX_RAY_HITS + 1];
    const int32_t count = CastAll(nullptr, from, to, kit, maxHits + 1);
    int32_t written = 0;
    for (int32_t i = 0; i < count && written < maxHits; ++i) {
        cPhysicsObject* object = static_cast<cPhysicsObject*>(physics::GetUser(kit[i].body));
        if (object && object == ignore) continue;
        hits[written].mPosition = COORD3(kit[i].position.x, kit[i].position.y, kit[i].position.z);
        hits[written].mObject = object;
        written += 1;
    }
    return written;
}

void PhysicsLibraryFrameStep() { TraceServiceCall("PhysicsLibraryFrameStep"); }

void ReleasePhysicsObject(cPhysicsObject*, int32_t) { TraceServiceCall("ReleasePhysicsObject"); }
