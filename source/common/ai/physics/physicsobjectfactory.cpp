// The physics object factory: live objects, their kit bodies and their shape records.
#include "source/common/ai/physics/physicsobjectfactory.h"

#include <algorithm>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/physics/ragdollfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldcollisionfilter.h"

namespace {
// One pair of collision words. The two tables below are read by position, so their rows must keep
// the order of eQueryPhantom and eQueryFilter.
struct tQueryFilter {
    uint32_t mType;
    uint32_t mMask;
};
// Row 1, for example, gives PHANTOM_OBJECT_PICKUP type 0x80 and mask 0x10114B. There are seven
// rows for the eight slots of mQueryPhantoms, so the last slot stays null.
constexpr tQueryFilter QUERY_PHANTOMS[QUERY_PHANTOM_COUNT] = {
    {8, 0x143}, {0x80, 0x10114B}, {2, 0x13}, {0x800, 0x135B}, {16, 0x115B}, {16, 0x229B9FB}, {2, 0x141},
};
// The array's size comes from the enum, so an enumerator added without a row still compiles and
// gets type 0 and mask 0. A row put in the middle shifts the meaning of those after it.
constexpr tQueryFilter QUERY_FILTERS[QUERY_FILTER_COUNT] = {
    {0x400, 0x503},
    {0x400000, 0x400003},
    {0x80, 0x41},
    {0x800, 0x135B},
    {0x80, 0x30115B},
    {0x200000, 0x30115B},
    {0x4000, 0x10014B},
    {16, 0x288DB3E},
    {16, 0x1119},
    {8, 0x141},
    {8, 0x10041},
    {8, 0xB00345},
    {0x400, 0x41},
    {16, 0x115B},
    {16, 0x41},
    {0x8000, 0x111B},
    {0x10000, 0x101B},
    {0x8000, 0x453},
    {8, 0x100},
    {8, 0x143},
    {8, 0x1100},
    {16, 0x153},
    {0x2000, 0x135B},
    {0x800000, 0x13CDBFB},
    {0x1000000, 0x10030B},
    {0x2000000, 0x11},
    {0x80, 0x10114B},
    {8, 0x43},
    {16, 16},
    {8, 0x41},
};
}  // namespace

cPhysicsObjectFactory::cPhysicsObjectFactory() {
    // The pools get the same capacities as the mObjects and mJoints arrays, which lets AddObject
    // and CreateJoint test the list count before they ask a pool.
    mObjectPool.Init(MAX_OBJECTS, MAP_PHYSICS, 0);
    mJointPool.Init(MAX_JOINTS, MAP_PHYSICS, 0);
    for (int32_t i = 0; i < QUERY_FILTER_COUNT; ++i)
        mQueryFilters[i] = cPhysicsObject(QUERY_FILTERS[i].mType, QUERY_FILTERS[i].mMask, 0);
    // The phantoms are allocated on their own and never enter mObjects, so ReleaseObject does not
    // see them and the destructor takes them down in its own loop.
    for (int32_t i = 0; i < QUERY_PHANTOM_COUNT; ++i) {
        auto* phantom =
            new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsPhantomObject(QUERY_PHANTOMS[i].mType, QUERY_PHANTOMS[i].mMask, 0);
        // A failed allocation leaves the slot null, and GetQueryPhantom then hands out that null.
        if (!phantom) continue;
        phantom->mPhantom = physics::CreateAabbPhantom({}, {}, phantom, 0);
        phantom->AddToWorld();
        mQueryPhantoms[i] = phantom;
    }
    dbAssert((mQueryPhantoms[PHANTOM_PUSHABLE] && "This is required for pushables."));
}

// The added values share no bits with each other or with the base mask, so the sums act as a
// bitwise or. Flags 0x21 give 0x288DB3C + 2 = 0x288DB3E; flags 9 give 0x288DB3C + 0x1200080 =
// 0x3A8DBBC; no known flag gives 0.
uint32_t cPhysicsObjectFactory::StaticMask(uint32_t meshFlags) {
    uint32_t mask = 0;
    if (meshFlags & 1) mask = 0x288DB3C;
    if (meshFlags & 0x20) mask += 2;
    if (meshFlags & 2) mask += 0x400;
    if (meshFlags & 4) mask += 0x10000;
    if (meshFlags & 8) mask += 0x1200080;
    return mask;
}

// The result is a game quality code that KitQuality then turns into the kit's: kind 1 becomes 3
// and then DEBRIS, kind 2 becomes 9 and then KEYFRAMED, kind 3 becomes 6 and then BULLET. Other
// kinds become 4 and end as MOVING.
int32_t cPhysicsObjectFactory::CollisionQuality(int32_t kind) {
    switch (kind) {
        case 1: return 3;
        case 2: return 9;
        case 3: return 6;
        default: return 4;
    }
}

physics::eQuality cPhysicsObjectFactory::KitQuality(int32_t quality) {
    switch (quality) {
        case 3: return physics::eQuality::DEBRIS;
        case 6: return physics::eQuality::BULLET;
        case 9: return physics::eQuality::KEYFRAMED;
        default: return physics::eQuality::MOVING;
    }
}

// Takes a pool slot and appends it to the live list, keeping entries 0 to mCount - 1 filled
// without gaps. Ragdolls use list places but no pool slots, so the list can be full while the pool
// still has room.
cPhysicsObject* cPhysicsObjectFactory::AddObject(uint32_t type, uint32_t mask) {
    // The pool asserts when it runs out; the list has the pool's capacity.
    cPhysicsObject* object = mCount < MAX_OBJECTS ? mObjectPool.Allocate() : nullptr;
    if (!object) {
        if (mCount >= MAX_OBJECTS) dbAssert(0 && "No more slot to allocate! Increase the max count!");
        return nullptr;
    }
    *object = cPhysicsObject(type, mask, 0);
    // The assignment above overwrites the whole slot, so nothing from an earlier user of it shows
    // in the new object.
    mObjects[mCount++] = object;
    return object;
}

// Fills the gap with the last entry, so the order of the list is not kept: taking A out of A, B, C
// leaves C, B. A caller that walks GetLiveObject upwards while releasing would step over the moved
// entry. An object that is not listed changes nothing.
void cPhysicsObjectFactory::Unlist(const cPhysicsObject* object) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mObjects[i] != object) continue;
        mObjects[i] = mObjects[--mCount];
        mObjects[mCount] = nullptr;
        return;
    }
}

tJointObject* cPhysicsObjectFactory::CreateJoint(const tJointCinfo& description) {
    tJointObject* joint = mJointCount < MAX_JOINTS ? mJointPool.Allocate() : nullptr;
    if (!joint) return nullptr;
    // The handles are cleared first, so a joint made while there is no physics library reads as
    // empty instead of showing a former user's values.
    joint->mId = 0;
    joint->mInstance = 0;
    joint->mData = 0;
    mJoints[mJointCount++] = joint;
    if (gLibPhysics) gLibPhysics->CreateBallAndSocket(description, *joint);
    return joint;
}

// The pointer is only compared until it is found in the list, so a foreign or null joint is never
// read.
void cPhysicsObjectFactory::ReleaseJoint(tJointObject* joint) {
    for (int32_t i = 0; i < mJointCount; ++i) {
        if (mJoints[i] != joint) continue;
        if (gLibPhysics) gLibPhysics->RemoveConstraint(*joint);
        // The joint goes back to the pool before the next line overwrites its place with the last
        // joint; in the other order the wrong joint would be freed.
        mJointPool.Free(mJoints[i]);
        mJoints[i] = mJoints[--mJointCount];
        mJoints[mJointCount] = nullptr;
        return;
    }
}

cRagdollPhysicsObject* cPhysicsObjectFactory::CreateRagdollObject(const tRagdollInfo& info) {
    // The room in the list is checked before the allocation, because AddRagdollObject refuses when
    // the list is full and the new object would then belong to nobody.
    if (!info.mInstance || !info.mSkeleton || !info.mMapperToAnim || !info.mMapperToRagdoll || mCount >= MAX_OBJECTS)
        return nullptr;
    auto* ragdoll = new (MAP_PHYSICS, 0, MEM_PERM)
        cRagdollPhysicsObject(info.mInstance, info.mSkeleton, info.mMapperToAnim, info.mMapperToRagdoll,
                              TYPE_RAGDOLL_BONE, MASK_RAGDOLL_BONE, 0);
    AddRagdollObject(ragdoll);
    return ragdoll;
}

// Replaces whatever type and mask the object came with. ReleaseObject later finds it outside the
// pool and deletes it, so it must have been made with new.
cPhysicsObject* cPhysicsObjectFactory::AddRagdollObject(cPhysicsObject* ragdoll) {
    if (!ragdoll || mCount >= MAX_OBJECTS) return nullptr;
    ragdoll->mType = TYPE_RAGDOLL_BONE;
    ragdoll->mMask = MASK_RAGDOLL_BONE;
    mObjects[mCount++] = ragdoll;
    return ragdoll;
}

cPhysicsObject* cPhysicsObjectFactory::CreateStaticObject(uint32_t shapeName, const tCollisionShapeDesc& description) {
    // The shape comes first, so a shape that cannot be built costs no object slot.
    tCollisionShape* record = mShapeFactory ? mShapeFactory->CreateShape(shapeName, description) : nullptr;
    if (!record) return nullptr;
    const uint32_t mask = description.mMesh ? StaticMask(description.mMesh->mFlags) : 0;
    cPhysicsObject* object = AddObject(TYPE_STATIC, mask);
    if (!object) {
        // Gives back the use of the shape that CreateShape has just handed out, since no object
        // will be there to release it.
        mShapeFactory->ReleaseShape(shapeName);
        return nullptr;
    }
    // Without a world the object is still made and listed, only without a body; the conveyor step
    // below therefore checks mEntity.
    if (gLibPhysics && gLibPhysics->IsSetUp())
        gLibPhysics->CreateRigidBody(record->mShape, COORD3(0.0f, 0.0f, 0.0f), QUAT{}, MOTION_FIXED, 0.0f, object, true,
                                     false);
    // ReleaseObject looks the shape up by this name to give it back. The record kept beside it
    // tells that method whether the name already covered it.
    object->AddValue(shapeName);
    object->mShapeRecord = record;
    // A conveyor: bodies on it are carried, and the actor proxies read the velocity from the record.
    if (record->mSurfaceVelocity.LengthSquared() != 0.0f && object->mEntity)
        physics::SetSurfaceVelocity(
            object->mEntity, {record->mSurfaceVelocity.x, record->mSurfaceVelocity.y, record->mSurfaceVelocity.z});
    return object;
}

cPhysicsObjectFactory::~cPhysicsObjectFactory() {
    while (mCount > 0) {
        // ReleaseObject returns early for a zombie proxy and leaves the count as it was. Without
        // this comparison the loop would meet the same last entry for ever.
        const int32_t before = mCount;
        ReleaseObject(mObjects[mCount - 1], 1);
        // A zombie proxy is left to its zombie; it only leaves the list.
        if (mCount == before) mObjects[--mCount] = nullptr;
    }
    for (cPhysicsPhantomObject*& phantom : mQueryPhantoms) {
        if (!phantom) continue;
        phantom->RemoveFromWorld();
        // The kit's phantom is reached through the object, so it has to go before the object is
        // deleted.
        physics::DestroyPhantom(phantom->mPhantom);
        delete phantom;
        phantom = nullptr;
    }
    // Joints leave the world with the factory: their bodies go with it.
    for (int32_t i = 0; i < mJointCount; ++i) {
        if (gLibPhysics) gLibPhysics->RemoveConstraint(*mJoints[i]);
        mJointPool.Free(mJoints[i]);
    }
    mJointCount = 0;
    // The pools close last, because the loops above still return objects and joints to them.
    mJointPool.Shutdown();
    mObjectPool.Shutdown();
}

// Turns a model's box or mesh bounds into a named shape. The shape type decides how mSource is
// read: a box source is one COORD3 of half sizes about the origin, a mesh source is a tModelMesh
// with its own minimum and maximum.
tCollisionShape* cPhysicsObjectFactory::BuildModelShape(uint32_t shapeName, const tCollisionDescription& description) {
    if (mShapeFactory == nullptr || description.mSource == nullptr) return nullptr;
    COORD3 low, high;
    if (description.mShapeType == COLLISION_SHAPE_BOX) {
        const COORD3& half = *static_cast<const COORD3*>(description.mSource);
        low = COORD3(-half.x, -half.y, -half.z);
        high = half;
    } else if (description.mShapeType == COLLISION_SHAPE_MESH) {
        // The mesh's triangles stay with the renderer: its bounding box stands for it, as a hull so
        // that a box off the model's origin keeps its place on the body.
        const tModelMesh& mesh = *static_cast<const tModelMesh*>(description.mSource);
        low = mesh.mBoxMin;
        high = mesh.mBoxMax;
    } else {
        return nullptr;
    }
    // Written as a negated test so that a NaN bound, which fails every comparison, is refused
    // along with an inverted box. A flat box with equal bounds passes.
    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z)) return nullptr;
    tCollisionShapeDesc shape;
    if (description.mShapeType == COLLISION_SHAPE_MESH && description.mShapeKind == SHAPE_DESC_SPHERE) {
        shape.mKind = SHAPE_DESC_SPHERE;
        // Half the longest side is the radius: a box of 2 by 4 by 6 gives 3.
        shape.mSize[0] = std::max({high.x - low.x, high.y - low.y, high.z - low.z}) * 0.5f;
        return mShapeFactory->CreateShape(shapeName, shape);
    }
    float corners[8 * 3];
    // Bits 0, 1 and 2 of the index pick the high or low x, y and z. Corner 5 is binary 101, so it
    // takes high x, low y and high z.
    for (int32_t corner = 0; corner < 8; ++corner) {
        corners[corner * 3 + 0] = (corner & 1) ? high.x : low.x;
        corners[corner * 3 + 1] = (corner & 2) ? high.y : low.y;
        corners[corner * 3 + 2] = (corner & 4) ? high.z : low.z;
    }
    tCollisionHullDesc hull;
    hull.mVertexCount = 8;
    // The hull and its corners live on this stack frame, so these pointers hold only for the
    // CreateShape call below.
    hull.mVertices = corners;
    shape.mKind = SHAPE_DESC_HULL;
    shape.mHull = &hull;
    return mShapeFactory->CreateShape(shapeName, shape);
}

cPhysicsObject* cPhysicsObjectFactory::CreateDynamicObject(uint32_t shapeName, const tCollisionDescription& description,
                                                           bool deferred) {
    // A fixed description's own mask is ignored, and its motion type is overridden in the same way
    // further down.
    const uint32_t mask = description.mFixed ? MASK_DYNAMIC_PROP : description.mMask;
    cPhysicsObject* object = AddObject(TYPE_DYNAMIC_PROP, mask);
    if (!object) return nullptr;
    auto* record = description.mShapeType == COLLISION_SHAPE_DEFINITION
                       ? static_cast<const tCollisionShape*>(description.mSource)
                       : nullptr;
    // A model's box or mesh: the shape factory builds (or shares) the named shape, which the object
    // gives back by name when it goes.
    tCollisionShape* built = record == nullptr ? BuildModelShape(shapeName, description) : nullptr;
    // With neither a definition record nor a built shape this is null, and the object is still
    // returned, live but without a body.
    physics::cShape* shape = record ? record->mShape : built ? built->mShape : nullptr;
    if (shape && gLibPhysics && gLibPhysics->IsSetUp()) {
        const eMotionType motion = description.mFixed ? MOTION_FIXED : description.mMotionType;
        physics::cBody* body = gLibPhysics->CreateRigidBody(shape, description.mPosition, description.mRotation, motion,
                                                            description.mMass, object, true, deferred);
        // Quality, friction and restitution are set only on bodies that can move; a fixed one
        // keeps what CreateRigidBody gave it.
        if (body && motion != MOTION_FIXED)
            physics::SetQuality(body, KitQuality(CollisionQuality(description.mQualityKind)));
        // The item's surface values: how its prop slides and bounces.
        if (body && motion != MOTION_FIXED) {
            physics::SetFriction(body, description.mFriction);
            physics::SetRestitution(body, description.mRestitution);
        }
        // The kit keeps a diagonal inertia about the shape's own centre: the tensor's diagonal is what it takes.
        if (body && description.mHasMassProperties)
            physics::SetLocalInertia(
                body, physics::tVector{description.mInertia[0], description.mInertia[4], description.mInertia[8]});
    }
    object->AddValue(shapeName);
    // A built shape was already counted by CreateShape and goes back by name, whereas a
    // definition's record is counted by hand below. ReleaseObject undoes whichever of the two
    // applies.
    if (built) object->mShapeRecord = built;
    if (record) {
        // The definition keeps the record; the count says how many objects still stand on it.
        ++const_cast<tCollisionShape*>(record)->mRefCount;
        object->mShapeRecord = const_cast<tCollisionShape*>(record);
    }
    return object;
}

// Fields not set here keep the struct's defaults, among them a mass of 90 and a position at the
// origin, so the caller fills in the actual place before making the body.
tRigidBodyDescription EjectBodyDescription() {
    tRigidBodyDescription description;
    description.mShapeName = HashName(EJECT_BODY_SHAPE_NAME);
    description.mName = "GameActor";
    description.mFriction = 0.95f;
    description.mLinearDamping = 0.01f;
    description.mAngularDamping = 0.01f;
    description.mMotionType = MOTION_DYNAMIC;
    description.mActivateOnAdd = 1;
    description.mQuality = 4;
    description.mType = EJECT_BODY_TYPE;
    description.mMask = EJECT_BODY_MASK;
    return description;
}

cPhysicsObject* cPhysicsObjectFactory::CreateRigidObject(const tRigidBodyDescription& description) {
    // The shape is only looked up, never built, so it must have been cached under this name
    // beforehand.
    tCollisionShape* record = mShapeFactory ? mShapeFactory->Find(description.mShapeName) : nullptr;
    if (!record || !record->mShape) return nullptr;
    cPhysicsObject* object = AddObject(description.mType, description.mMask);
    if (!object) return nullptr;
    if (gLibPhysics && gLibPhysics->IsSetUp()) {
        const eMotionType motion = static_cast<eMotionType>(description.mMotionType);
        physics::cBody* body =
            gLibPhysics->CreateRigidBody(record->mShape, description.mPosition, description.mRotation, motion,
                                         description.mMass, object, false, false);
        if (body) {
            physics::SetFriction(body, description.mFriction);
            physics::SetDamping(body, description.mLinearDamping, description.mAngularDamping);
            if (motion != MOTION_FIXED) physics::SetQuality(body, KitQuality(description.mQuality));
        }
    }
    object->AddValue(description.mShapeName);
    object->mShapeRecord = record;
    return object;
}

// Compares addresses without reading the object, so even a stale pointer can be asked about. A new
// object at a reused address also answers true.
bool cPhysicsObjectFactory::IsLive(const cPhysicsObject* object) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mObjects[i] == object) return true;
    return false;
}

namespace {

// A null observer marks the slot as free, which is why AddReleaseObserver refuses a null one.
struct tReleaseObserverSlot {
    cPhysicsObjectFactory::tReleaseObserver mObserver = nullptr;
    void* mContext = nullptr;
};
constexpr int32_t RELEASE_OBSERVER_SLOTS = 8;
tReleaseObserverSlot gReleaseObservers[RELEASE_OBSERVER_SLOTS];
// Never destroyed: objects may still go back during the process's exit.
cMutex& ReleaseObserverLock() {
    static cMutex& lock = *new cMutex("cPhysicsObjectFactory::ReleaseObserverLock");
    return lock;
}

// The callbacks run with the lock held. RemoveReleaseObserver on another thread therefore waits
// for a round in progress, and once it returns that observer and context are not called again.
void TellReleaseObservers(cPhysicsObject* object) {
    cMutexLock lock(ReleaseObserverLock());
    for (const tReleaseObserverSlot& slot : gReleaseObservers)
        if (slot.mObserver != nullptr) slot.mObserver(object, slot.mContext);
}

}  // namespace

bool cPhysicsObjectFactory::AddReleaseObserver(tReleaseObserver observer, void* context) {
    if (observer == nullptr) return false;
    cMutexLock lock(ReleaseObserverLock());
    // The first free slot is taken, so observers are called in slot order, not in order of
    // registration. The same pair added twice is called twice, and one removal clears both.
    for (tReleaseObserverSlot& slot : gReleaseObservers) {
        if (slot.mObserver != nullptr) continue;
        slot.mObserver = observer;
        slot.mContext = context;
        return true;
    }
    dbLog("cPhysicsObjectFactory: no room for another release observer (%d taken)\n", RELEASE_OBSERVER_SLOTS);
    return false;
}

void cPhysicsObjectFactory::RemoveReleaseObserver(tReleaseObserver observer, void* context) {
    cMutexLock lock(ReleaseObserverLock());
    for (tReleaseObserverSlot& slot : gReleaseObservers)
        if (slot.mObserver == observer && slot.mContext == context) slot = tReleaseObserverSlot{};
}

// Touches neither the live list, the shapes nor the body; those stay with the maker.
void cPhysicsObjectFactory::ForgetObjectItsMakerFrees(cPhysicsObject* object) {
    if (object == nullptr) return;
    TellReleaseObservers(object);
    GetCollisionIgnorePairs().Forget(object);
}

// The mode matters only for plain bodies, where any nonzero value is passed on as true; the other
// kinds ignore it.
void cPhysicsObjectFactory::ReleaseObject(cPhysicsObject* object, int32_t mode) {
    if (object == nullptr) return;
    // First, for every kind: a zombie proxy outlives this call, but its zombie may reuse it at once.
    TellReleaseObservers(object);
    if (gCollisionGroupManager) gCollisionGroupManager->Release(object);
    // A zombie proxy belongs to its zombie, shapes and all.
    if (object->AsKind3()) return;
    // A pair naming the object would otherwise outlive it and keep a later object at its address apart.
    GetCollisionIgnorePairs().Forget(object);
    // Every shape the object names loses one user; a definition's own record only counts its users.
    auto* record = static_cast<tCollisionShape*>(object->mShapeRecord);
    // Prevents a double release. When a name leads to the object's own record, ReleaseShape has
    // already taken the use away, and lowering the count again, perhaps on a record that is gone,
    // would be wrong. A definition's record not reached by name is lowered once, matching the
    // increment in CreateDynamicObject.
    bool recordReleased = false;
    for (int32_t i = 0; i < object->GetValueCount(); ++i) {
        const uint32_t* name = object->GetValue(i);
        tCollisionShape* cached = name && mShapeFactory ? mShapeFactory->Find(*name) : nullptr;
        if (!cached) continue;
        recordReleased = recordReleased || cached == record;
        mShapeFactory->ReleaseShape(*name);
    }
    if (record && !recordReleased) --record->mRefCount;
    physics::cWorld* world = physics::cWorld::Get();
    // Held from here until the object is freed, so the removal from the kit, the list change and
    // the free happen as one step for others that take the world lock.
    if (world) world->Lock();
    if (gLibPhysics) {
        if (object->AsKind11()) {
            gLibPhysics->RemoveAndReleaseEntity(object);
        } else if (object->AsKind10()) {
            gLibPhysics->ReleaseProxy(static_cast<cPhysicsProxyObject*>(object->AsKind1()));
        } else if (object->AsKind7()) {
            // The bodies belong to the ragdoll instance of the object's info, which outlives the object.
            auto* ragdoll = static_cast<cRagdollPhysicsObject*>(object->AsKind7());
            ragdoll->RemoveFromWorld();
            // Every bone's body is forgotten by the physics library but not destroyed. Clearing
            // mEntity afterwards leaves the object without a pointer to a body it does not own.
            for (int32_t bone = 0; bone < ragdoll->GetRagdoll()->GetNumBones(); ++bone)
                gLibPhysics->ForgetEntity(ragdoll->GetRagdoll()->GetBody(bone));
            ragdoll->mEntity = nullptr;
        } else {
            gLibPhysics->ReleaseEntity(object, mode != 0);
        }
    }
    // Every kind leaves the list: nothing may reach a freed object through it.
    Unlist(object);
    // Objects from AddObject lie in the pool and must return there; ragdolls come from new and are
    // deleted.
    if (mObjectPool.Contains(object))
        mObjectPool.Free(object);
    else
        delete object;
    if (world) world->Unlock();
}

namespace {
// A plain pointer without ownership. The factory's constructor and destructor do not touch it, so
// its owner sets it and must set it to null before the factory goes.
cPhysicsObjectFactory* gFactory = nullptr;
}  // namespace

cPhysicsObjectFactory* GetPhysicsObjectFactory() { return gFactory; }
void SetPhysicsObjectFactory(cPhysicsObjectFactory* factory) { gFactory = factory; }
