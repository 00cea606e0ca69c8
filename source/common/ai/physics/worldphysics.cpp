// The world physics manager and the world's queries over the physics library: rays, sweeps, shape
// casts and blocking tests, with the materials of what they hit.
#include "source/common/ai/physics/worldphysics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/physicslib/common/collisionfilter.h"
#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/core/calltrace.h"

namespace {

// Connects the world's collision filter, contact listener and floor to the physics library, steps
// that library each frame and answers the game's spatial questions. A query turns its input into
// kit types, runs through CastAll, CastShapeAll or a direct call on the kit's world, and copies
// the kit's hits into the game's records, finding the object through the body's user pointer.
// While the library is not set up, queries find nothing. The floor, the sweep capsule and the
// services pointer are shared by the whole process; destroying a cWorldPhysics releases the first
// two.
cPhysicsObject* gFloorObject = nullptr;
physics::cShape* gFloorShape = nullptr;
physics::cShape* gSweepCapsule = nullptr;
cWorldPhysicsServices gNeutralServices;
// Points at the neutral answers until services are installed, so the queries below use it without
// a null check.
cWorldPhysicsServices* gServices = &gNeutralServices;

// The casts' start and penetration tolerance.
constexpr float CAST_TOLERANCE = 1.1920929e-7f;
// A material id that no exclusion list matches.
constexpr uint32_t NEVER_EXCLUDED_MATERIAL = 33;
constexpr uint32_t TYPE_STATIC = cWorldCollisionFilter::TYPE_STATIC;
constexpr uint32_t TYPE_DYNAMIC_PROP = cWorldCollisionFilter::TYPE_DYNAMIC_PROP;
constexpr uint32_t TYPE_ZOMBIE = cWorldCollisionFilter::TYPE_ZOMBIE;
constexpr uint32_t TYPE_BLOCKING = cWorldCollisionFilter::TYPE_BLOCKING;
constexpr uint32_t TYPE_VEHICLE = cWorldCollisionFilter::TYPE_VEHICLE;
constexpr int32_t MAX_CONTACTS = 64;

physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }
COORD3 FromKit(const physics::tVector& v) { return {v.x, v.y, v.z}; }

// Runs from the constructor and again from Init, so the floor appears at whichever call first
// finds the library set up; once it exists, further calls do nothing.
void MakeFloor() {
    if (gFloorObject || !gLibPhysics || !gLibPhysics->IsSetUp()) return;
    gFloorShape = physics::CreateBoxShape({500.0f, 1.0f, 500.0f});
    gFloorObject =
        new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsObject(cWorldPhysics::FLOOR_TYPE, cWorldPhysics::FLOOR_MASK, 0);
    // The box has a half height of 1 and its centre at y = -101, so its top face lies at y = -100.
    gLibPhysics->CreateRigidBody(gFloorShape, COORD3(0.0f, -101.0f, 0.0f), QUAT(), MOTION_FIXED, 50000.0f, gFloorObject,
                                 true, false);
}

void ReleaseFloor() {
    // The body leaves the library first, since it was made from the object and the shape that are
    // freed next.
    if (gFloorObject && gLibPhysics) gLibPhysics->ReleaseEntity(gFloorObject, true);
    delete gFloorObject;
    gFloorObject = nullptr;
    physics::DestroyShape(gFloorShape);
    gFloorShape = nullptr;
}

// Null until the library is set up; the queries turn that into an empty result.
physics::cWorld* QueryWorld() { return gLibPhysics && gLibPhysics->IsSetUp() ? physics::cWorld::Get() : nullptr; }

// The user pointer is untyped, so whoever makes a body in this world must store a cPhysicsObject
// there or nothing. Callers have to expect null.
cPhysicsObject* ObjectOf(const physics::cBody* body) { return static_cast<cPhysicsObject*>(physics::GetUser(body)); }

const physics::cPhantom* RegionOf(const cPhysicsPhantomObject* phantom) {
    return phantom ? phantom->mPhantom : nullptr;
}

COORD3 NormalisedNormal(const physics::tVector& normal) {
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // A zero normal cannot be scaled, so it becomes +Z instead of a division by zero. (0, 3, 4)
    // has length 5 and gives (0, 0.6, 0.8).
    if (length == 0.0f) return COORD3(0.0f, 0.0f, 1.0f);
    return COORD3(normal.x / length, normal.y / length, normal.z / length);
}

void PresetMiss(cRayCastHit& hit) {
    // A fraction of -1 marks a miss. The material fields are not touched here; FillHit sets them
    // on a hit.
    hit.mFraction = -1.0f;
    hit.mNormal = COORD3(0.0f, 0.0f, 0.0f);
    hit.mObject = nullptr;
}

// The material of one sub-shape key of the object's shape record. The kit's keys are whole triangle
// indices, so they index the table whole: cut to 16 bits, the triangles of a large mesh would take the
// materials of others. A key past the table, or none (-1), has no material.
bool MaterialAt(const cPhysicsObject* object, int32_t key, uint32_t& material) {
    const auto* record = object ? static_cast<const tCollisionShape*>(object->mShapeRecord) : nullptr;
    return record && record->MaterialAt(key, material);
}

// The leaf of a ray hit's key path is the key before the first terminator after the first key.
bool LeafMaterial(const cPhysicsObject* object, const int32_t* keys, uint32_t& material) {
    // The path 7, 42, -1 yields 42, and 7, -1 yields 7. The search starts at 1 so that keys[i - 1]
    // exists; a path that fills the array without a terminator gives no material.
    for (int32_t i = 1; i < physics::MAX_SHAPE_KEYS; ++i) {
        if (keys[i] == -1) return MaterialAt(object, keys[i - 1], material);
    }
    return false;
}

bool HasMaterialTable(const cPhysicsObject* object) {
    const auto* record = object ? static_cast<const tCollisionShape*>(object->mShapeRecord) : nullptr;
    return record && record->mMaterials;
}

bool IsExcluded(uint32_t material, const uint32_t* excluded, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (excluded[i] == material && excluded[i] != NEVER_EXCLUDED_MATERIAL) return true;
    }
    return false;
}

int32_t CastAll(cPhysicsObject* filter, const COORD3& from, const COORD3& to, physics::tRayHit* hits, int32_t maxHits,
                const physics::cPhantom* region = nullptr) {
    physics::cWorld* world = QueryWorld();
    if (!world || maxHits <= 0) return 0;
    // Without a filter object no callback is passed, so the collision filter has no say in the
    // cast. With one, the object also travels as the context that IsQueryCandidateEnabled
    // receives.
    return world->CastRayAll(ToKit(from), ToKit(to), hits, maxHits, filter ? IsQueryCandidateEnabled : nullptr, filter,
                             region);
}

void FillHit(const physics::tRayHit& kit, cRayCastHit& hit, bool wantMaterial = true) {
    hit.mFraction = kit.fraction;
    hit.mNormal = NormalisedNormal(kit.normal);
    hit.mObject = ObjectOf(kit.body);
    uint32_t material = 0;
    hit.mHasMaterial = wantMaterial && LeafMaterial(hit.mObject, kit.keys, material);
    // 0 also stands for no material, so callers must read mHasMaterial before mMaterial.
    hit.mMaterial = hit.mHasMaterial ? static_cast<int32_t>(material) : 0;
}

// A query's filter object, except one body that must not meet itself.
struct tCastFilter {
    cPhysicsObject* filter;
    const physics::cBody* self;
};
bool AcceptCastCandidate(const physics::cBody* candidate, void* context) {
    const auto* cast = static_cast<const tCastFilter*>(context);
    // Tested before the filter, so a body swept from its own place does not hit itself even when
    // no filter object is given.
    if (candidate == cast->self) return false;
    return !cast->filter || IsQueryCandidateEnabled(candidate, cast->filter);
}

int32_t CastShapeAll(const physics::cShape* shape, const COORD3& from, const QUAT& rotation, const COORD3& to,
                     cPhysicsObject* filter, const physics::cBody* self, physics::tShapeHit* hits, int32_t maxHits,
                     const physics::cPhantom* region = nullptr, float tolerance = 0.0f) {
    physics::cWorld* world = QueryWorld();
    if (!world || !shape) return 0;
    physics::tTransform start;
    start.position = ToKit(from);
    start.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    // The callback gets a pointer to this local, so it is valid only until CastShape returns.
    tCastFilter cast{filter, self};
    // With neither a filter object nor a body to leave out, no callback is passed and nothing is
    // refused on this side.
    const bool filtered = filter || self;
    return world->CastShape(shape, start, ToKit(to), hits, maxHits, filtered ? AcceptCastCandidate : nullptr, &cast,
                            region, tolerance);
}

void FillShapeHit(const physics::tShapeHit& kit, tShapeCastHit& hit, bool wantMaterial) {
    hit.mPosition = FromKit(kit.position);
    // Passed on at the length the kit gives it, unlike the normals that FillHit writes.
    hit.mNormal = FromKit(kit.normal);
    hit.mObject = ObjectOf(kit.body);
    // Holds the kit's fraction along the path, not a length in world units.
    hit.mDistance = kit.fraction;
    uint32_t material = 0;
    hit.mHasMaterial = wantMaterial && MaterialAt(hit.mObject, kit.key, material);
    hit.mMaterial = hit.mHasMaterial ? static_cast<int32_t>(material) : 0;
}

// The sweep's stand-in for the caller's object: its masks and groups, and a hook that never vetoes.
class cNeverVetoes : public cCollisionVetoHook {
public:
    bool Vetoes(cPhysicsObject*, int32_t, cPhysicsObject*, int32_t) override { return false; }
};
class cSweepFilterObject : public cPhysicsObject {
public:
    explicit cSweepFilterObject(const cPhysicsObject& filter) : cPhysicsObject(filter) {}
    cCollisionVetoHook* GetVetoHook() override { return &mHook; }

private:
    cNeverVetoes mHook;
};

// Whether a contact of a blocking test blocks: the given predicate on each contact's object.
template <typename tBlocks>
bool AnyContactBlocks(const physics::cShape* shape, const COORD3& from, const COORD3& to, cPhysicsObject* filter,
                      tBlocks blocks) {
    // Looks at no more than 64 contacts. Their order does not matter, since one blocker settles
    // the answer, and contacts on bodies without an object do not block.
    physics::tShapeHit hits[MAX_CONTACTS];
    const int32_t count = CastShapeAll(shape, from, QUAT(), to, filter, nullptr, hits, MAX_CONTACTS);
    for (int32_t i = 0; i < count; ++i) {
        cPhysicsObject* object = ObjectOf(hits[i].body);
        if (object && blocks(object)) return true;
    }
    return false;
}

bool IsStaticLike(const cPhysicsObject* object) {
    return object->mType == TYPE_STATIC || object->mType == TYPE_BLOCKING;
}

// A null name matches nothing, so the name of an object without a prop can be passed straight in.
// The comparison is case sensitive.
bool IsNamed(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

}  // namespace

// Has the library apply the collision filter again to live objects of FLOOR_TYPE and passes over
// the others. Null entries in the live list are allowed.
void cWorldPhysics::SetAllObjectsActive() {
    if (gLibPhysics == nullptr) return;
    for (int32_t i = 0; i < mObjectFactory.GetLiveCount(); ++i) {
        cPhysicsObject* object = mObjectFactory.GetLiveObject(i);
        if (object != nullptr && object->mType == FLOOR_TYPE) gLibPhysics->UpdateCollisionFilterOnEntity(object);
    }
}

void SetWorldPhysicsServices(cWorldPhysicsServices* services) { gServices = services ? services : &gNeutralServices; }

cWorldPhysicsServices& GetWorldPhysicsServices() { return *gServices; }

// Made at the first call and shared by later sweeps until ReleaseSweepCapsule runs; callers must
// not destroy it.
const physics::cShape* GetSweepCapsule() {
    // The actor's height less the radius and a margin of 0.1 at the top; the radius plus the margin at
    // the bottom. The kit's capsule stands on its centre, so the sweep offsets its poses by it.
    if (!gSweepCapsule) gSweepCapsule = physics::CreateCapsuleShape(0.1f, 1.5288221f - 0.2f);
    return gSweepCapsule;
}

void ReleaseSweepCapsule() {
    physics::DestroyShape(gSweepCapsule);
    // Cleared so that the next GetSweepCapsule makes a new shape instead of handing out the
    // destroyed one.
    gSweepCapsule = nullptr;
}

cPhysicsObject* GetFloorObject() { return gFloorObject; }
bool HasFloor() { return gFloorObject != nullptr; }

cWorldPhysics::cWorldPhysics() {
    // The object factory gets its shape factory before it is registered, since from then on other
    // code can reach it through GetPhysicsObjectFactory.
    mObjectFactory.SetShapeFactory(&mShapeFactory);
    SetPhysicsObjectFactory(&mObjectFactory);
    mCollisionFilter = new (MAP_PHYSICS, 0, MEM_PERM) cWorldCollisionFilter();
    // Installed before MakeFloor, so the floor body is created with this filter already in place.
    // Without the library, the filter and the listener are still made but not connected.
    if (gLibPhysics) gLibPhysics->SetCollisionFilter(mCollisionFilter);
    mCollisionListener = new (MAP_PHYSICS, 0, MEM_PERM) cWorldCollisionListener(nullptr);
    if (gLibPhysics) gLibPhysics->AddContactListener(mCollisionListener);
    MakeFloor();
}

cWorldPhysics::~cWorldPhysics() {
    // Unregisters the factory only if it is this manager's own, so one that was registered later
    // stays in place. The filter below gets the same check.
    if (GetPhysicsObjectFactory() == &mObjectFactory) SetPhysicsObjectFactory(nullptr);
    if (gLibPhysics && gLibPhysics->mFilterOwner == mCollisionFilter) gLibPhysics->SetCollisionFilter(nullptr);
    delete mCollisionFilter;
    mCollisionFilter = nullptr;
    // Like the filter above, the listener is disconnected before it is deleted, because the
    // library was given the bare pointer.
    if (gLibPhysics) gLibPhysics->RemoveContactListener(mCollisionListener);
    delete mCollisionListener;
    mCollisionListener = nullptr;
    ReleaseFloor();
    ReleaseSweepCapsule();
}

namespace {

// Set before the first computation, so later initialisations never repeat it.
bool gTestBoxDone = false;
int32_t gTestBoxComputations = 0;
cWorldPhysics::tBoxMassProperties gTestBoxProperties;

}  // namespace

void cWorldPhysics::Init() {
    TraceServiceCall("cWorldPhysics::Init");
    mRagdollFactory.AllocatePool();
    MakeFloor();
    if (!gTestBoxDone) {
        gTestBoxDone = true;
        ComputeTestBoxMassProperties();
    }
}

// Inertia of a solid box about its centre. The usual m / 12 applies to full edge lengths; with
// half extents it becomes m / 3. Half extents (1, 2, 3) and mass 6 give a volume of 48, a third of
// 2 and an inertia of (2 * 13, 2 * 10, 2 * 5) = (26, 20, 10).
cWorldPhysics::tBoxMassProperties cWorldPhysics::ComputeBoxMassProperties(const COORD3& halfExtents, float mass) {
    const float a = halfExtents.x, b = halfExtents.y, c = halfExtents.z;
    tBoxMassProperties properties;
    properties.mVolume = 8.0f * a * b * c;
    properties.mMass = mass;
    const float third = mass / 3.0f;
    properties.mInertia = COORD3(third * (b * b + c * c), third * (a * a + c * c), third * (a * a + b * b));
    return properties;
}

void cWorldPhysics::ComputeTestBoxMassProperties() {
    const COORD3 half(TEST_BOX_HALF_EXTENT, TEST_BOX_HALF_EXTENT, TEST_BOX_HALF_EXTENT);
    // The kit makes boxes with its own convex radius; the test box is described with TEST_BOX_RADIUS.
    tTestBoxRecord record;
    record.mShape = physics::CreateBoxShape(ToKit(half));
    record.mValues[0] = 0.5f;
    record.mValues[1] = 0.5f;
    record.mValues[2] = 0.1f;
    record.mSettings[0] = 3;
    record.mSettings[1] = 2;
    record.mSettings[2] = 4;
    gTestBoxProperties = ComputeBoxMassProperties(half, TEST_BOX_MASS);
    // Counts the runs; gTestBoxDone lets Init add at most one in the whole process.
    ++gTestBoxComputations;
    // Nothing uses the shape afterwards: it goes again at once.
    physics::DestroyShape(record.mShape);
}

int32_t cWorldPhysics::GetTestBoxComputations() { return gTestBoxComputations; }
cWorldPhysics::tBoxMassProperties cWorldPhysics::GetTestBoxMassProperties() { return gTestBoxProperties; }

void cWorldPhysics::Update(float dt) {
    TraceServiceCall("cWorldPhysics::Update");
    // The step comes before the timers, so a collision group whose time ends in this frame still
    // holds during the step.
    if (gLibPhysics) gLibPhysics->Update(dt);
    // Timed collision groups run out once a frame; without this their members never meet again and the
    // 32 groups fill up.
    if (gCollisionGroupManager) gCollisionGroupManager->UpdateTimers(dt);
}

void cWorldPhysics::PostStep() { TraceServiceCall("cWorldPhysics::PostStep"); }
void cWorldPhysics::Render(int32_t) { TraceServiceCall("cWorldPhysics::Render"); }

int32_t cWorldPhysics::CastRayMultiHit(const COORD3& from, const COORD3& to, tRayHit* hits, int32_t maxHits,
                                       const cPhysicsObject* ignore) {
    TraceServiceCall("cWorldPhysics::CastRayMultiHit");
    // Clamped before the extra slot is added, so maxHits + 1 still fits into kit. A maxHits of 0
    // asks the kit for one hit but writes none.
    if (maxHits > MAX_RAY_HITS) maxHits = MAX_RAY_HITS;
    // One more than asked, so that the ignored object does not cost a hit.
    physics::tRayHit kit[MAX_RAY_HITS + 1];
    const int32_t count = CastAll(nullptr, from, to, kit, maxHits + 1);
    int32_t written = 0;
    for (int32_t i = 0; i < count && written < maxHits; ++i) {
        cPhysicsObject* object = ObjectOf(kit[i].body);
        // The null check matters when ignore is null: a body without an object would otherwise
        // compare equal to it and its hit would be lost.
        if (object && object == ignore) continue;
        hits[written].mPosition = COORD3(kit[i].position.x, kit[i].position.y, kit[i].position.z);
        hits[written].mObject = object;
        written += 1;
    }
    return written;
}

void PhysicsLibraryFrameStep() { TraceServiceCall("PhysicsLibraryFrameStep"); }

void ReleasePhysicsObject(cPhysicsObject* object, int32_t flag) {
    TraceServiceCall("ReleasePhysicsObject");
    // Without a registered factory, as after the manager that registered it is gone, the call
    // releases nothing.
    if (cPhysicsObjectFactory* factory = GetPhysicsObjectFactory()) factory->ReleaseObject(object, flag);
}

// ---- Ray queries ----

bool WorldRayCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    // Written before the cast, so hit must not be null, and it reads as a miss whenever the
    // function returns false.
    PresetMiss(*hit);
    physics::tRayHit kit;
    if (CastAll(filter, from, to, &kit, 1) == 0) return false;
    FillHit(kit, *hit);
    return true;
}

// Tests the world's phantoms instead of its bodies, and no filter object takes part. The phantom's
// user pointer is read as a cPhysicsObject, so phantoms must store one there or nothing. No
// material is looked up, which is why both fields are cleared by hand.
bool WorldRayCastCharacterProxies(const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    PresetMiss(*hit);
    physics::cWorld* world = QueryWorld();
    physics::tPhantomRayHit kit;
    if (!world || world->CastRayPhantoms(ToKit(from), ToKit(to), &kit, 1) == 0) return false;
    hit->mFraction = kit.fraction;
    hit->mNormal = NormalisedNormal(kit.normal);
    hit->mObject = static_cast<cPhysicsObject*>(physics::GetUser(kit.phantom));
    hit->mHasMaterial = false;
    hit->mMaterial = 0;
    return true;
}

int32_t WorldRayCastAll(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hits,
                        int32_t maxHits) {
    // The kit array has a fixed size, so larger requests are cut, and hits needs room for the
    // smaller of the two counts. A maxHits of 0 or less comes back from CastAll as no hits.
    if (maxHits > cWorldPhysics::MAX_RAY_HITS) maxHits = cWorldPhysics::MAX_RAY_HITS;
    physics::tRayHit kit[cWorldPhysics::MAX_RAY_HITS];
    const int32_t count = CastAll(filter, from, to, kit, maxHits);
    for (int32_t i = 0; i < count; ++i) FillHit(kit[i], hits[i]);
    return count;
}

bool WorldLinearCast(cPhysicsPhantomObject* phantom, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    PresetMiss(*hit);
    if (!phantom || !phantom->mPhantom) return false;
    physics::tRayHit kit;
    // The phantom is handed over as the region and no filter object is given. FillHit is then told
    // to skip the material, so mHasMaterial is false even on a hit.
    if (CastAll(nullptr, from, to, &kit, 1, phantom->mPhantom) == 0) return false;
    FillHit(kit, *hit, false);
    return true;
}

bool PhantomRayCastFiltered(cPhysicsObject* filter, cPhysicsPhantomObject* phantom, const COORD3& from,
                            const COORD3& to, cRayCastHit* hit) {
    // Without a filter object the unfiltered cast takes over, and it also answers a missing
    // phantom with a miss.
    if (!filter || !phantom || !phantom->mPhantom) return WorldLinearCast(phantom, from, to, hit);
    PresetMiss(*hit);
    physics::tRayHit kit;
    if (CastAll(filter, from, to, &kit, 1, phantom->mPhantom) == 0) return false;
    FillHit(kit, *hit, false);
    return true;
}

void WorldShapeCast(cPhysicsPhantomObject* phantom, const tShapeCastRay* rays, cRayCastHit* hits, int32_t count,
                    bool wantMaterial) {
    for (int32_t i = 0; i < count; ++i) {
        PresetMiss(hits[i]);
        // hits[i] belongs to rays[i], and each ray brings its own filter. Nothing is returned, so
        // a miss shows by the preset values; the material flag is cleared here because PresetMiss
        // leaves it.
        hits[i].mHasMaterial = false;
        physics::tRayHit kit;
        if (!phantom || !phantom->mPhantom) continue;
        if (CastAll(rays[i].mFilter, rays[i].mFrom, rays[i].mTo, &kit, 1, phantom->mPhantom) == 0) continue;
        FillHit(kit, hits[i], wantMaterial);
    }
}

int32_t WorldSphereCastList(cPhysicsPhantomObject* phantom, cPhysicsObject* filterInfo, const COORD3& from,
                            const COORD3& to, cRayCastHit* hits, int32_t maxHits) {
    if (!phantom || !phantom->mPhantom) return 0;
    if (maxHits > cWorldPhysics::MAX_RAY_HITS) maxHits = cWorldPhysics::MAX_RAY_HITS;
    physics::tRayHit kit[cWorldPhysics::MAX_RAY_HITS];
    // The path is tested as a ray without thickness; no radius comes into it.
    const int32_t count = CastAll(filterInfo, from, to, kit, maxHits, phantom->mPhantom);
    for (int32_t i = 0; i < count; ++i) FillHit(kit[i], hits[i]);
    return count;
}

bool WorldRayCastExcludingMaterials(const tMaterialRayQuery& query, cRayCastHit* hit) {
    PresetMiss(*hit);
    physics::tRayHit kit[cWorldPhysics::MAX_RAY_HITS];
    const int32_t count = CastAll(query.mFilter, query.mStart, query.mEnd, kit, cWorldPhysics::MAX_RAY_HITS);
    for (int32_t i = 0; i < count; ++i) {
        cPhysicsObject* object = ObjectOf(kit[i].body);
        uint32_t material = 0;
        const bool found = HasMaterialTable(object) && LeafMaterial(object, kit[i].keys, material);
        // A hit whose material is unknown cannot be excluded, so it ends the search. With material
        // 5 excluded, hits of 5, 5 and 9 report the third; if all the hits fetched are excluded,
        // the result is a miss.
        if (found && IsExcluded(material, query.mExcluded, query.mNumExcluded)) continue;
        hit->mFraction = kit[i].fraction;
        hit->mNormal = FromKit(kit[i].normal);
        hit->mObject = object;
        hit->mHasMaterial = found;
        hit->mMaterial = found ? static_cast<int32_t>(material) : 0;
        return true;
    }
    return false;
}

namespace {
bool LocomotionCast(uint32_t mask, const COORD3& from, const COORD3& to, float& outFraction, COORD3& outNormal) {
    // A temporary object that carries the type and mask to the collision filter and lives only for
    // this cast. On a miss both outputs stay untouched, so callers must look at the result first.
    cPhysicsObject filter(cWorldPhysics::LOCOMOTION_TYPE, mask, 0);
    cRayCastHit hit;
    if (!WorldRayCast(&filter, from, to, &hit)) return false;
    outFraction = hit.mFraction;
    outNormal = hit.mNormal;
    return true;
}
}  // namespace

bool cWorldPhysics::LocomotionRayCast(const COORD3& from, const COORD3& to, float& outFraction, COORD3& outNormal) {
    return LocomotionCast(LOCOMOTION_MASK, from, to, outFraction, outNormal);
}

bool cWorldPhysics::EnterExitRayCast(const COORD3& from, const COORD3& to, float& outFraction, COORD3& outNormal) {
    return LocomotionCast(ENTER_EXIT_MASK, from, to, outFraction, outNormal);
}

// ---- Sweeps ----

bool WorldSphereCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, float radius, tShapeCastHit* out) {
    physics::cShape* sphere = physics::CreateSphereShape(radius);
    physics::tShapeHit kit;
    // One contact is enough here, and out may be null for callers that only want to know whether
    // something was hit.
    const int32_t count = CastShapeAll(sphere, from, QUAT(), to, filter, nullptr, &kit, 1, nullptr, CAST_TOLERANCE);
    physics::DestroyShape(sphere);
    if (count == 0) return false;
    if (out) FillShapeHit(kit, *out, false);
    return true;
}

bool WorldSphereOverlap(const tSphereCastQuery& query, cRayCastHit* hit, COORD3* outPosition) {
    PresetMiss(*hit);
    physics::cShape* sphere = physics::CreateSphereShape(query.mRadius);
    physics::tShapeHit kit[MAX_CONTACTS];
    // Sweeps from mStart to mEnd and collects up to 64 contacts rather than one, because ignored
    // objects are sorted out afterwards and may come first.
    const int32_t count =
        CastShapeAll(sphere, query.mStart, QUAT(), query.mEnd, query.mFilter, nullptr, kit, MAX_CONTACTS);
    physics::DestroyShape(sphere);
    for (int32_t i = 0; i < count; ++i) {
        cPhysicsObject* object = ObjectOf(kit[i].body);
        bool ignored = false;
        for (int32_t k = 0; k < query.mNumIgnored; ++k) ignored = ignored || query.mIgnored[k] == object;
        if (ignored) continue;
        hit->mFraction = kit[i].fraction;
        hit->mNormal = FromKit(kit[i].normal);
        hit->mObject = object;
        uint32_t material = 0;
        // An excluded material still stops the query; it is only not reported.
        hit->mHasMaterial =
            MaterialAt(object, kit[i].key, material) && !IsExcluded(material, query.mExcluded, query.mNumExcluded);
        hit->mMaterial = hit->mHasMaterial ? static_cast<int32_t>(material) : 0;
        if (outPosition) *outPosition = FromKit(kit[i].position);
        return true;
    }
    return false;
}

bool WorldSphereSweep(cPhysicsObject* filter, const COORD3& from, const COORD3& to, float radius,
                      cPhysicsPhantomObject* phantom, cPhysicsObject** outObject, COORD3* outPosition, bool useCapsule,
                      bool passThrough, bool* outPassed) {
    if (!filter) return false;
    // The sweep works on a copy with its own veto hook, so the caller's object is not changed. The
    // copy is also why a null filter is turned away above.
    cSweepFilterObject sweepFilter(*filter);
    const physics::cShape* shape = nullptr;
    physics::cShape* sphere = nullptr;
    COORD3 offset(0.0f, 0.0f, 0.0f);
    if (useCapsule) {
        shape = GetSweepCapsule();
        // Halfway between the capsule's ends at 0.2 and 1.5288221, about 0.864 up, so from and to
        // name the actor's foot point rather than the capsule's centre.
        offset = COORD3(0.0f, (0.2f + 1.5288221f) * 0.5f, 0.0f);
    } else {
        sphere = physics::CreateSphereShape(radius);
        shape = sphere;
    }
    physics::tShapeHit kit[MAX_CONTACTS];
    // One contact settles a plain sweep; a sweep that may pass doors also needs the contacts
    // behind them.
    const int32_t count = CastShapeAll(shape, from + offset, QUAT(), to + offset, &sweepFilter, nullptr, kit,
                                       passThrough ? MAX_CONTACTS : 1, RegionOf(phantom), CAST_TOLERANCE);
    // Frees the sphere made for this call. On the capsule path sphere is null, and the shared
    // capsule stays alive.
    physics::DestroyShape(sphere);
    for (int32_t i = 0; i < count; ++i) {
        cPhysicsObject* object = ObjectOf(kit[i].body);
        // Written before the door test, so after a false result the outputs can still name the
        // last door passed. outPassed is set but not cleared here, so the caller must start it at
        // false.
        if (outObject) *outObject = object;
        if (outPosition) *outPosition = FromKit(kit[i].position);
        if (!passThrough) return true;
        // Only an open door lets the sweep through.
        const bool door = object && object->mType == TYPE_DYNAMIC_PROP && gServices->HasProp(object);
        const int32_t state = door ? gServices->GetDoorState(object) : -1;
        // -1 also covers objects that are no doors, so they stop the sweep. With a state of 2, for
        // example, the sweep notes the passage and goes on to the next contact.
        if (state == -1 || state == 0 || state == 1) return true;
        if (outPassed) *outPassed = true;
    }
    return false;
}

bool WorldSphereSweepIgnoring(cPhysicsObject* filter, const COORD3& from, const COORD3& to, float radius,
                              cPhysicsObject* const* ignored, int32_t numIgnored, const physics::cPhantom* region,
                              cPhysicsObject** outObject, COORD3* outPosition, float floorHeight) {
    const auto isIgnored = [&](const cPhysicsObject* object) {
        // A null list and null entries are skipped, so a body without an object does not count as
        // ignored.
        for (int32_t k = 0; k < numIgnored && ignored != nullptr; ++k)
            if (ignored[k] != nullptr && ignored[k] == object) return true;
        return false;
    };
    // A zero or negative radius cannot make a sphere, so the path is tested as a ray. The negated
    // comparison sends NaN this way too.
    if (!(radius > 0.0f)) {
        physics::tRayHit kit[cWorldPhysics::MAX_RAY_HITS];
        const int32_t count = CastAll(filter, from, to, kit, cWorldPhysics::MAX_RAY_HITS, region);
        for (int32_t i = 0; i < count; ++i) {
            cPhysicsObject* object = ObjectOf(kit[i].body);
            // Going from y = 10 to y = 0, a fraction of 0.25 gives y = 7.5. With a floorHeight of
            // 8 that hit is skipped and the search goes on to the next one.
            const COORD3 point = from + (to - from) * kit[i].fraction;
            if (isIgnored(object) || point.y < floorHeight) continue;
            if (outObject) *outObject = object;
            if (outPosition) *outPosition = point;
            return true;
        }
        return false;
    }
    physics::cShape* sphere = physics::CreateSphereShape(radius);
    physics::tShapeHit kit[MAX_CONTACTS];
    const int32_t count =
        CastShapeAll(sphere, from, QUAT(), to, filter, nullptr, kit, MAX_CONTACTS, region, CAST_TOLERANCE);
    physics::DestroyShape(sphere);
    for (int32_t i = 0; i < count; ++i) {
        cPhysicsObject* object = ObjectOf(kit[i].body);
        const COORD3 point = FromKit(kit[i].position);
        if (isIgnored(object) || point.y < floorHeight) continue;
        if (outObject) *outObject = object;
        if (outPosition) *outPosition = point;
        return true;
    }
    return false;
}

int32_t WorldConvexShapeCast(cPhysicsObject* filter, cPhysicsObject* object, const COORD3& to, float radius,
                             tShapeCastHit* hits, int32_t maxHits) {
    physics::cBody* body = object ? object->GetEntity() : nullptr;
    if (!body || maxHits <= 0) return 0;
    physics::cShape* shape = const_cast<physics::cShape*>(physics::GetShape(body));
    // Checked before the margin is changed, so this early return leaves the shape as it was.
    if (!physics::IsConvexShape(shape)) {
        dbAssertFailed("shape->isConvex()", __FILE__, __LINE__);
        return 0;
    }
    const float margin = physics::GetShapeMargin(shape);
    // The shape is the live body's own, so its margin is borrowed for the cast and put back right
    // after. A return added in between would leave the body with radius as its margin.
    physics::SetShapeMargin(shape, radius);
    if (maxHits > MAX_CONTACTS) maxHits = MAX_CONTACTS;
    physics::tShapeHit kit[MAX_CONTACTS];
    const int32_t count =
        CastShapeAll(shape, object->GetPosition(), object->GetRotation(), to, filter, body, kit, maxHits);
    physics::SetShapeMargin(shape, margin);
    for (int32_t i = 0; i < count; ++i) FillShapeHit(kit[i], hits[i], true);
    return count;
}

int32_t PhantomMoveAndCast(cPhysicsPhantomObject* phantom, const COORD3& position, const COORD3& to,
                           tShapeCastHit* hits, int32_t maxHits) {
    physics::cWorld* world = QueryWorld();
    const physics::cShape* shape = phantom ? physics::GetPhantomShape(phantom->mPhantom) : nullptr;
    if (!world || !shape || maxHits <= 0) return 0;
    physics::tTransform pose = physics::GetPhantomTransform(phantom->mPhantom);
    pose.position = ToKit(position);
    // The move outlasts the query: the phantom stays at position, with the rotation it had before.
    physics::SetPhantomTransform(phantom->mPhantom, pose);
    if (maxHits > MAX_CONTACTS) maxHits = MAX_CONTACTS;
    physics::tShapeHit kit[MAX_CONTACTS];
    const QUAT rotation(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
    int32_t count = CastShapeAll(shape, position, rotation, to, phantom, nullptr, kit, maxHits);
    count += world->GetShapeContacts(shape, pose, kit + count, maxHits - count, IsQueryCandidateEnabled, phantom);
    for (int32_t i = 0; i < count; ++i) {
        FillShapeHit(kit[i], hits[i], false);
        // Clears the fraction that FillShapeHit stored, for swept and resting contacts alike, so
        // callers cannot sort these hits by mDistance.
        hits[i].mDistance = 0.0f;
    }
    return count;
}

bool WorldShapeOverlap(cPhysicsObject* filter, const physics::cShape* shape, const COORD3& position) {
    physics::cWorld* world = QueryWorld();
    if (!world || !shape) return false;
    physics::tTransform pose;
    pose.position = ToKit(position);
    physics::tShapeHit hit;
    // One contact already proves the overlap, so a single slot is enough. The pose sets just the
    // position; the rotation stays at the transform's default.
    return world->GetShapeContacts(shape, pose, &hit, 1, filter ? IsQueryCandidateEnabled : nullptr, filter) > 0;
}

int32_t WorldShapeContacts(cPhysicsObject* filter, const physics::cShape* shape, const COORD3& position,
                           const physics::cBody* ignored, tShapeCastHit* hits, int32_t maxHits) {
    physics::cWorld* world = QueryWorld();
    if (!world || !shape || !hits || maxHits <= 0) return 0;
    physics::tTransform pose;
    pose.position = ToKit(position);
    physics::tShapeHit kit[MAX_CONTACTS];
    // The count is capped at the size of kit before it bounds the loop, so the loop cannot read
    // past the array.
    const int32_t found = std::min(
        world->GetShapeContacts(shape, pose, kit, MAX_CONTACTS, filter ? IsQueryCandidateEnabled : nullptr, filter),
        MAX_CONTACTS);
    int32_t count = 0;
    for (int32_t i = 0; i < found && count < maxHits; ++i) {
        // Left out after the query, so the ignored body can use up slots in kit but takes none in
        // hits.
        if (kit[i].body == ignored) continue;
        FillShapeHit(kit[i], hits[count++], false);
    }
    return count;
}

bool IsShapeCastBlockedByStatic(const physics::cShape* shape, const COORD3& from, const COORD3& to) {
    // No filter object is given, so masks and groups play no part and the type of what was hit
    // decides alone.
    return AnyContactBlocks(shape, from, to, nullptr, [](cPhysicsObject* object) { return IsStaticLike(object); });
}

bool IsShapeCastBlockedExceptObject(const physics::cShape* shape, const COORD3& from, const COORD3& to,
                                    const cPhysicsObject* ignore) {
    return AnyContactBlocks(shape, from, to, nullptr,
                            [ignore](cPhysicsObject* object) { return object != ignore && IsStaticLike(object); });
}

bool IsShapeCastBlockedExceptActor(const physics::cShape* shape, const COORD3& from, const COORD3& to,
                                   cPhysicsObject* object, cGameActor* actor) {
    cPhysicsObject* proxy = actor ? gServices->GetProxyObject(actor) : nullptr;
    // object serves as the filter and is left out of the result as well. Anything else that is not
    // a zombie blocks, static or not. A null proxy excludes nothing, because AnyContactBlocks has
    // already dropped contacts without an object.
    return AnyContactBlocks(shape, from, to, object, [object, proxy](cPhysicsObject* other) {
        return other != object && other != proxy && other->mType != TYPE_ZOMBIE;
    });
}

bool cWorldPhysics::IsCarryPathBlocked(const COORD3& halfExtents, const COORD3& from, const COORD3& to,
                                       cGameActor* actor, cPhysicsObject* vehicle, bool checkProps) {
    physics::cShape* box = physics::CreateBoxShape(ToKit(halfExtents));
    const bool blocked = AnyContactBlocks(box, from, to, nullptr, [actor, vehicle, checkProps](cPhysicsObject* object) {
        if (checkProps && object->mType == TYPE_VEHICLE) {
            const cPhysicsObject* reported = gServices->GetVehicleObject(object);
            // A vehicle blocks unless the object reported for it is the one passed in; with
            // vehicle null, each vehicle met blocks.
            return !reported || reported != vehicle;
        }
        if (checkProps && object->mType == TYPE_DYNAMIC_PROP) {
            // One of these conditions is enough to let the prop through. A null actor lets every
            // prop through, since ShouldActorCollideWith then answers false.
            const bool passes = !ShouldActorCollideWith(nullptr, actor, object) ||
                                gServices->IsPickupCandidate(object) ||
                                IsNamed(gServices->GetPropName(object), "VardoWalkieTalkie") ||
                                gServices->IsHeldByActor(object) || object->mMask == PERSISTENT_WEAPON_MASK;
            return !passes;
        }
        // With checkProps off, vehicles and props end up here as well and do not block, since
        // neither type is static-like.
        return IsStaticLike(object);
    });
    physics::DestroyShape(box);
    return blocked;
}

// The first rule that answers wins: static world, loose pickups, doors, boards, then the
// step-through question. Objects without a prop skip straight to that last one. The scene argument
// is not used.
bool cWorldPhysics::ShouldActorCollideWith(cScene*, cGameActor* actor, cPhysicsObject* object) {
    if (!actor || !object) return false;
    if (object->mType == TYPE_STATIC) return true;
    cWorldPhysicsServices& services = *gServices;
    if (services.HasProp(object)) {
        const char* name = services.GetPropName(object);
        // A pickup that is neither held nor marked gets its final answer in this block. It is
        // solid only as a rope with something attached, or as one of the two helicopter names
        // while the actor is in neither of the states asked about; other names are not solid.
        if (services.IsPickupCandidate(object) && !services.IsHeldByActor(object) && !services.IsMarked(object)) {
            if (IsNamed(name, "VelvetRope")) return services.CountAttachedProps(object) > 0;
            return (IsNamed(name, "RCHelicopter") || IsNamed(name, "HeliBlade")) &&
                   !services.IsInAnimStateSet162(actor) && !services.IsCarryingStateAlt(actor);
        }
        if (services.IsDoorItem(object) && services.IsPlayerControlState0(actor)) {
            const int32_t state = services.GetDoorState(object);
            // Reads door states as WorldSphereSweep does: anything but -1, 0 and 1 lets the actor
            // through. A door in one of those three states goes on to the rules below.
            if (state != -1 && state != 0 && state != 1) return false;
        }
        // A squared speed under 0.1 means slower than about 0.32. Such a board is solid while its
        // up axis is well away from vertical: a height of 0.3 gives true, 0.95 gives false. A
        // faster board goes on to the last rule.
        if (services.GetSquaredSpeed(object) < 0.1f && IsNamed(name, "Particle_Board")) {
            const float height = services.GetUpAxisHeight(object);
            return height > -0.9f && height < 0.9f;
        }
    }
    // Only an actor in player control state 0 can be spared the collision by the step-through
    // answer; for other actors, whatever reaches this point is solid.
    if (services.IsPlayerControlState0(actor)) return !services.CanStepThroughProp(actor, object);
    return true;
}
