// The physics kit over Bullet 3 in single precision, stepped on the calling thread only, so one input
// always gives one output within a process.
#include "platform/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

static_assert(sizeof(btScalar) == 4, "the kit runs Bullet in single precision");

namespace physics {

class cShape {
public:
    explicit cShape(btCollisionShape* shape) : mShape(shape) {}
    btCollisionShape* mShape;
};

class cBody {
public:
    btRigidBody* mBody = nullptr;
    eMotion mMotion = eMotion::FIXED;
    float mMass = 0.0f;
    void* mUser = nullptr;
    int32_t mPart = 0;
    // The pose as last set and the kit transform it became; while the kit still holds exactly that
    // transform, the pose set is the pose read back.
    tTransform mSetPose;
    btTransform mWrittenTransform;
    bool mPoseHeld = false;
    bool mKeptDynamic = false;
};

namespace {

btVector3 ToKit(const tVector& v) { return btVector3(v.x, v.y, v.z); }
tVector FromKit(const btVector3& v) { return tVector{v.x(), v.y(), v.z()}; }
btTransform ToKit(const tTransform& t) {
    return btTransform(btQuaternion(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w), ToKit(t.position));
}
tTransform FromKit(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return tTransform{FromKit(t.getOrigin()), tQuaternion{q.x(), q.y(), q.z(), q.w()}};
}
bool SameTransform(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof(btTransform)) == 0; }

// Allocation statistics; every block carries its size and the free function that matches its allocator.
struct tBlockHeader {
    size_t size;
    tFreeHook release;
};
static_assert(sizeof(tBlockHeader) == 16, "the header keeps the kit's 16-byte alignment");

tAllocateHook gAllocate = nullptr;
tFreeHook gFree = nullptr;
std::mutex gStatisticsMutex;
tMemoryStatistics gStatistics;

void* DefaultAllocate(size_t size) { return std::malloc(size); }
void DefaultFree(void* address, size_t) { std::free(address); }

void* KitAllocate(size_t size) {
    tAllocateHook allocate = gAllocate ? gAllocate : DefaultAllocate;
    tFreeHook release = gAllocate ? gFree : DefaultFree;
    auto* header = static_cast<tBlockHeader*>(allocate(size + sizeof(tBlockHeader)));
    if (!header) return nullptr;
    header->size = size;
    header->release = release;
    std::lock_guard<std::mutex> guard(gStatisticsMutex);
    gStatistics.bytesInUse += size;
    gStatistics.peakBytesInUse = std::max(gStatistics.peakBytesInUse, gStatistics.bytesInUse);
    return header + 1;
}

void KitFree(void* address) {
    if (!address) return;
    tBlockHeader* header = static_cast<tBlockHeader*>(address) - 1;
    {
        std::lock_guard<std::mutex> guard(gStatisticsMutex);
        gStatistics.bytesInUse -= header->size;
    }
    header->release(header, header->size + sizeof(tBlockHeader));
}

struct tHooksInstalled {
    tHooksInstalled() { btAlignedAllocSetCustom(KitAllocate, KitFree); }
};

void InstallHooks() { static tHooksInstalled installed; }

constexpr intptr_t CONTACT_REJECTED = 1;

// Points the listener refused are pushed out of reach of the solver for the one conversion, so they
// give no response; the kit itself ignores what the contact-added callback returns.
class cFilteringSolver : public btSequentialImpulseConstraintSolver {
protected:
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override {
        mSaved.clear();
        for (int m = 0; m < numManifolds; ++m) {
            for (int p = 0; p < manifolds[m]->getNumContacts(); ++p) {
                btManifoldPoint& point = manifolds[m]->getContactPoint(p);
                if (reinterpret_cast<intptr_t>(point.m_userPersistentData) != CONTACT_REJECTED) continue;
                mSaved.push_back({&point, point.m_distance1});
                point.m_distance1 = BT_LARGE_FLOAT;
            }
        }
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, numManifolds, info);
        for (const tSavedDistance& saved : mSaved) saved.point->m_distance1 = saved.distance;
    }

private:
    struct tSavedDistance {
        btManifoldPoint* point;
        btScalar distance;
    };
    std::vector<tSavedDistance> mSaved;
};

class cOverlapFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        if (!mFilter) return true;
        auto* bodyA = static_cast<const cBody*>(static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
        auto* bodyB = static_cast<const cBody*>(static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
        if (!bodyA || !bodyB) return true;
        return mFilter(bodyA, bodyB, mContext);
    }
    tPairFilter mFilter = nullptr;
    void* mContext = nullptr;
};

struct tWorldState {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btAxisSweep3 broadphase;
    cFilteringSolver solver;
    btDiscreteDynamicsWorld world;
    cOverlapFilter filter;
    std::recursive_mutex lock;
    int32_t depth = 0;
    tContactAddedHook contactHook = nullptr;
    void* contactContext = nullptr;
    std::vector<cBody*> bodies;
    std::vector<btTypedConstraint*> joints;  // a joint's id is its slot; removed slots hold null

    explicit tWorldState(float halfExtent)
        : broadphase(btVector3(-halfExtent, -halfExtent, -halfExtent), btVector3(halfExtent, halfExtent, halfExtent)),
          world(&dispatcher, &broadphase, &solver, &configuration) {}
};

tWorldState* gState = nullptr;
cWorld* gWorld = nullptr;

bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapA, int partA, int indexA,
                  const btCollisionObjectWrapper* wrapB, int partB, int indexB) {
    if (!gState || !gState->contactHook) return false;
    tContactPoint contact;
    contact.bodies[0] = static_cast<const cBody*>(wrapA->getCollisionObject()->getUserPointer());
    contact.bodies[1] = static_cast<const cBody*>(wrapB->getCollisionObject()->getUserPointer());
    // A compound child reports its index, a mesh its triangle, anything else -1.
    (void)partA;
    (void)partB;
    contact.keys[0] = indexA;
    contact.keys[1] = indexB;
    contact.position = FromKit(point.getPositionWorldOnB());
    contact.normal = FromKit(point.m_normalWorldOnB);
    contact.distance = point.getDistance();
    const eContactDecision decision = gState->contactHook(contact, gState->contactContext);
    point.m_userPersistentData = reinterpret_cast<void*>(decision == eContactDecision::REJECT ? CONTACT_REJECTED : 0);
    return false;
}

void ApplyMotion(cBody* body) {
    btRigidBody* kit = body->mBody;
    int flags = kit->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    float mass = 0.0f;
    if (body->mMotion == eMotion::FIXED) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (body->mMotion == eMotion::KEYFRAMED) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (body->mMotion == eMotion::DYNAMIC) mass = body->mMass;
    kit->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) kit->getCollisionShape()->calculateLocalInertia(mass, inertia);
    kit->setMassProps(mass, inertia);
    kit->updateInertiaTensor();
    if (body->mMotion == eMotion::KEYFRAMED) kit->setActivationState(DISABLE_DEACTIVATION);
    else if (kit->getActivationState() == DISABLE_DEACTIVATION) kit->forceActivationState(ACTIVE_TAG);
    kit->activate(true);
}

class cAllHitsCallback : public btCollisionWorld::RayResultCallback {
public:
    cAllHitsCallback(cWorld::tRayFilter filter, void* context) : mFilter(filter), mContext(context) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayResultCallback::needsCollision(proxy)) return false;
        if (!mFilter) return true;
        auto* body = static_cast<const cBody*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        return body && mFilter(body, mContext);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        tRayHit hit;
        hit.body = static_cast<const cBody*>(result.m_collisionObject->getUserPointer());
        hit.fraction = result.m_hitFraction;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        hit.normal = FromKit(normal);
        hit.key = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        mHits.push_back(hit);
        return m_closestHitFraction;
    }
    std::vector<tRayHit> mHits;
    cWorld::tRayFilter mFilter;
    void* mContext;
};

}  // namespace

cShape* CreateBoxShape(const tVector& halfExtents) { InstallHooks(); return new cShape(new btBoxShape(ToKit(halfExtents))); }
cShape* CreateSphereShape(float radius) { InstallHooks(); return new cShape(new btSphereShape(radius)); }
cShape* CreateCapsuleShape(float radius, float height) { InstallHooks(); return new cShape(new btCapsuleShape(radius, height)); }
cShape* CreateCompoundShape() { InstallHooks(); return new cShape(new btCompoundShape()); }

void AddCompoundChild(cShape* compound, cShape* child, const tTransform& local) {
    if (!compound || !child || !compound->mShape->isCompound()) return;
    static_cast<btCompoundShape*>(compound->mShape)->addChildShape(ToKit(local), child->mShape);
}

void DestroyShape(cShape* shape) {
    if (!shape) return;
    delete shape->mShape;
    delete shape;
}

float GetShapeMargin(const cShape* shape) { return shape ? shape->mShape->getMargin() : 0.0f; }
bool IsConvexShape(const cShape* shape) { return shape && shape->mShape->isConvex(); }

cBody* CreateBody(const tBodyInfo& info) {
    if (!info.shape) return nullptr;
    InstallHooks();
    auto* body = new cBody();
    body->mMotion = info.motion;
    body->mMass = info.mass;
    body->mUser = info.user;
    body->mPart = info.part;
    btRigidBody::btRigidBodyConstructionInfo construction(0.0f, nullptr, info.shape->mShape);
    body->mBody = new btRigidBody(construction);
    body->mBody->setUserPointer(body);
    body->mBody->setCollisionFlags(body->mBody->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    ApplyMotion(body);
    SetTransform(body, info.transform);
    return body;
}

void DestroyBody(cBody* body) {
    if (!body || IsInWorld(body)) return;
    delete body->mBody;
    delete body;
}

bool IsInWorld(const cBody* body) { return body && body->mBody->getBroadphaseHandle() != nullptr; }
void* GetUser(const cBody* body) { return body ? body->mUser : nullptr; }
int32_t GetPart(const cBody* body) { return body ? body->mPart : 0; }
void SetUser(cBody* body, void* user, int32_t part) {
    body->mUser = user;
    body->mPart = part;
}

void SetTransform(cBody* body, const tTransform& transform) {
    const btTransform kit = ToKit(transform);
    body->mBody->setWorldTransform(kit);
    body->mBody->setCenterOfMassTransform(kit);
    body->mSetPose = transform;
    body->mWrittenTransform = body->mBody->getWorldTransform();
    body->mPoseHeld = true;
    if (IsInWorld(body) && gState) gState->world.updateSingleAabb(body->mBody);
    body->mBody->activate(true);
}

tTransform GetTransform(const cBody* body) {
    if (body->mPoseHeld && SameTransform(body->mWrittenTransform, body->mBody->getWorldTransform())) return body->mSetPose;
    return FromKit(body->mBody->getWorldTransform());
}

void SetMotion(cBody* body, eMotion motion) {
    if (body->mMotion == eMotion::DYNAMIC && motion != eMotion::DYNAMIC) body->mKeptDynamic = true;
    if (motion == eMotion::DYNAMIC) body->mKeptDynamic = false;
    body->mMotion = motion;
    ApplyMotion(body);
}
void RestoreMotion(cBody* body) {
    const eMotion motion = body->mMotion != eMotion::DYNAMIC && body->mKeptDynamic ? eMotion::DYNAMIC : eMotion::FIXED;
    body->mKeptDynamic = false;
    body->mMotion = motion;
    ApplyMotion(body);
}
eMotion GetMotion(const cBody* body) { return body->mMotion; }
void SetMass(cBody* body, float mass) {
    body->mMass = mass;
    ApplyMotion(body);
}
float GetMass(const cBody* body) { return body->mMass; }
void SetLinearVelocity(cBody* body, const tVector& velocity) {
    body->mBody->setLinearVelocity(ToKit(velocity));
    body->mBody->activate(true);
}
tVector GetLinearVelocity(const cBody* body) { return FromKit(body->mBody->getLinearVelocity()); }
void SetAngularVelocity(cBody* body, const tVector& velocity) {
    body->mBody->setAngularVelocity(ToKit(velocity));
    body->mBody->activate(true);
}
tVector GetAngularVelocity(const cBody* body) { return FromKit(body->mBody->getAngularVelocity()); }
void ApplyLinearImpulse(cBody* body, const tVector& impulse) {
    body->mBody->applyCentralImpulse(ToKit(impulse));
    body->mBody->activate(true);
}

void ApplyHardKeyFrame(cBody* body, const tTransform& target, float dt) {
    if (body->mMotion != eMotion::KEYFRAMED || dt <= 0.0f) return;
    // Only the current transform moves: the step derives the body's velocity from the interpolation
    // transform it left behind, so what it pushes feels the move.
    const btTransform kit = ToKit(target);
    body->mBody->setWorldTransform(kit);
    body->mSetPose = target;
    body->mWrittenTransform = body->mBody->getWorldTransform();
    body->mPoseHeld = true;
}

void SetAllocatorHooks(tAllocateHook allocate, tFreeHook release) {
    if ((allocate == nullptr) != (release == nullptr)) return;
    gAllocate = allocate;
    gFree = release;
    InstallHooks();
}

tMemoryStatistics GetMemoryStatistics() {
    std::lock_guard<std::mutex> guard(gStatisticsMutex);
    return gStatistics;
}

cWorld* cWorld::Create(const tWorldInfo& info) {
    if (gWorld) return nullptr;
    InstallHooks();
    gState = new tWorldState(info.halfExtent);
    btContactSolverInfo& solver = gState->world.getSolverInfo();
    solver.m_numIterations = info.solverIterations;
    solver.m_tau = info.tau;
    solver.m_damping = info.damping;
    // A fixed solver order: no randomised constraint order.
    solver.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    gState->world.setGravity(ToKit(info.gravity));
    gState->world.getPairCache()->setOverlapFilterCallback(&gState->filter);
    gContactAddedCallback = ContactAdded;
    gWorld = new cWorld();
    return gWorld;
}

cWorld* cWorld::Get() { return gWorld; }

void cWorld::Destroy() {
    if (!gWorld) return;
    for (btTypedConstraint* joint : gState->joints) {
        if (!joint) continue;
        gState->world.removeConstraint(joint);
        delete joint;
    }
    for (cBody* body : gState->bodies) gState->world.removeRigidBody(body->mBody);
    gContactAddedCallback = nullptr;
    delete gState;
    gState = nullptr;
    delete gWorld;
    gWorld = nullptr;
}

void cWorld::Lock() {
    gState->lock.lock();
    gState->depth += 1;
}
void cWorld::Unlock() {
    gState->depth -= 1;
    gState->lock.unlock();
}
int32_t cWorld::GetLockDepth() const { return gState->depth; }

void cWorld::AddBodies(cBody* const* bodies, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        cBody* body = bodies[i];
        if (!body || IsInWorld(body)) continue;
        gState->world.addRigidBody(body->mBody);
        gState->bodies.push_back(body);
    }
    if (count > 0) gState->world.performDiscreteCollisionDetection();
}

void cWorld::RemoveBodies(cBody* const* bodies, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        cBody* body = bodies[i];
        if (!body || !IsInWorld(body)) continue;
        gState->world.removeRigidBody(body->mBody);
        auto found = std::find(gState->bodies.begin(), gState->bodies.end(), body);
        if (found != gState->bodies.end()) gState->bodies.erase(found);
    }
}

int32_t cWorld::GetNumBodies() const { return static_cast<int32_t>(gState->bodies.size()); }

void cWorld::Step(float dt) {
    if (!(dt > 0.0f)) return;
    // One fixed substep of exactly dt: the caller clamps the frame's step.
    gState->world.stepSimulation(dt, 0, dt);
}

void cWorld::SetGravity(const tVector& gravity) { gState->world.setGravity(ToKit(gravity)); }
tVector cWorld::GetGravity() const { return FromKit(gState->world.getGravity()); }

void cWorld::SetPairFilter(tPairFilter filter, void* context) {
    gState->filter.mFilter = filter;
    gState->filter.mContext = context;
}

void cWorld::UpdateFilter(cBody* body) {
    if (!body || !IsInWorld(body)) return;
    gState->world.refreshBroadphaseProxy(body->mBody);
}

void cWorld::SetContactAddedHook(tContactAddedHook hook, void* context) {
    gState->contactHook = hook;
    gState->contactContext = context;
}

bool cWorld::CastRayClosest(const tVector& from, const tVector& to, tRayHit* hit, tRayFilter filter,
                            void* context) const {
    tRayHit hits[1];
    const int32_t count = CastRayAll(from, to, hits, 1, filter, context);
    if (count == 0) return false;
    *hit = hits[0];
    return true;
}

int32_t cWorld::CastRayAll(const tVector& from, const tVector& to, tRayHit* hits, int32_t maxHits, tRayFilter filter,
                           void* context) const {
    cAllHitsCallback callback(filter, context);
    const btVector3 start = ToKit(from), end = ToKit(to);
    gState->world.rayTest(start, end, callback);
    std::stable_sort(callback.mHits.begin(), callback.mHits.end(),
                     [](const tRayHit& a, const tRayHit& b) { return a.fraction < b.fraction; });
    const int32_t count = std::min<int32_t>(maxHits, static_cast<int32_t>(callback.mHits.size()));
    for (int32_t i = 0; i < count; ++i) {
        hits[i] = callback.mHits[i];
        hits[i].position = FromKit(start.lerp(end, hits[i].fraction));
    }
    return count;
}

int32_t cWorld::GetNumContacts(const cBody* a, const cBody* b) const {
    int32_t total = 0;
    for (int m = 0; m < gState->dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = gState->dispatcher.getManifoldByIndexInternal(m);
        const bool pair = (manifold->getBody0() == a->mBody && manifold->getBody1() == b->mBody) ||
                          (manifold->getBody0() == b->mBody && manifold->getBody1() == a->mBody);
        if (pair) total += manifold->getNumContacts();
    }
    return total;
}

int32_t cWorld::AddBallJoint(cBody* a, cBody* b, const tVector& pivotA, const tVector& pivotB) {
    auto* joint = new btPoint2PointConstraint(*a->mBody, *b->mBody, ToKit(pivotA), ToKit(pivotB));
    gState->world.addConstraint(joint, true);
    gState->joints.push_back(joint);
    return static_cast<int32_t>(gState->joints.size()) - 1;
}

void cWorld::RemoveJoint(int32_t joint) {
    if (joint < 0 || joint >= static_cast<int32_t>(gState->joints.size()) || !gState->joints[joint]) return;
    gState->world.removeConstraint(gState->joints[joint]);
    delete gState->joints[joint];
    gState->joints[joint] = nullptr;
}

int32_t cWorld::GetNumJoints() const { return gState->world.getNumConstraints(); }

}  // namespace physics
