// The physics kit over Bullet 3 in single precision, stepped on the calling thread only, so one input
// always gives one output within a process.
#include "platform/physics/physics.h"

#include "platform/physics/characterproxy.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/physics/kitarray.h"

// Wraps Bullet behind plain handles for shapes, bodies, phantoms and joints, with one world per
// process held in gState and gWorld. Bodies are made outside the world and then added; the first
// contacts of an added batch are found at once, and Step finds them anew. Contact decisions travel
// in a record hung on the contact point: ContactAdded makes it, the solver reads it and
// ContactDestroyed frees it. Queries run through callbacks that share one candidate test, and
// contact queries on a body read an index rebuilt when pairGeneration moves. Bullet's memory goes
// through the counted allocator here, so the hooks must be in place before the first Bullet object
// is made.
static_assert(sizeof(btScalar) == 4, "the kit runs Bullet in single precision");

namespace physics {

// Owner of one Bullet shape and of whatever that shape reads in place. Bodies and phantoms hold a
// shape without owning it, so a shape must outlive those that use it.
class cShape {
public:
    explicit cShape(btCollisionShape* shape) : mShape(shape) {}
    btCollisionShape* mShape;
    // A mesh's own copy of its arrays, which the kit reads in place.
    std::vector<btScalar> mVertices;
    // Bullet keeps raw pointers into both vectors through mMeshArrays, so neither may be resized
    // once the mesh has been built.
    std::vector<int32_t> mIndices;
    // Null for any shape that is not a mesh; deleting null is harmless, so DestroyShape needs no
    // test.
    btTriangleIndexVertexArray* mMeshArrays = nullptr;
    // Compound children the compound owns.
    std::vector<cShape*> mAdopted;
};

// A region or a placed shape that the world lists but Bullet does not know of: it has no
// broadphase proxy and makes no pairs. Moving one therefore costs no more than writing its pose,
// and its bounds are worked out when a query asks.
class cPhantom {
public:
    btVector3 mMin{0, 0, 0}, mMax{0, 0, 0};
    cShape* mShape = nullptr;  // none for a box phantom
    // Read for shape phantoms alone; a box phantom keeps its place in mMin and mMax.
    tTransform mPose;
    void* mUser = nullptr;
    int32_t mPart = 0;
    bool mInWorld = false;
};

// The wrapper and its Bullet body point at each other, the Bullet body through its user pointer,
// and BodyOf follows that link back. Bullet objects without a wrapper, such as the query probes,
// give null there and are passed over by the queries.
class cBody {
public:
    btRigidBody* mBody = nullptr;
    eMotion mMotion = eMotion::FIXED;
    // The mass to use while dynamic. ApplyMotion gives Bullet 0 for the other motions, so this
    // value outlasts a spell as fixed or keyframed.
    float mMass = 0.0f;
    void* mUser = nullptr;
    int32_t mPart = 0;
    // The pose as last set and the kit transform it became; while the kit still holds exactly that
    // transform, the pose set is the pose read back.
    tTransform mSetPose;
    // Compared byte for byte in GetTransform, so it must be read back from the Bullet body after
    // the write rather than converted a second time.
    btTransform mWrittenTransform;
    bool mPoseHeld = false;
    // Set when the body leaves dynamic motion, kept through further changes among the other
    // motions, and used by RestoreMotion to know what to go back to.
    bool mKeptDynamic = false;
    // A logarithmic code from EncodeVelocityCode, so a limit reads back rounded: 10 is stored as
    // 123 and decodes to about 10.37.
    uint8_t mMaxLinearVelocity = 0;
    uint8_t mMaxAngularVelocity = 0;
    eQuality mQuality = eQuality::MOVING;
    tVector mSurfaceVelocity;  // a conveyor's, in its own frame
    bool mHasSurfaceVelocity = false;
    // An inertia set by hand replaces the one the shape gives, through every change of motion.
    tVector mInertia;
    // Stays set once SetLocalInertia has run; nothing here goes back to the inertia of the shape.
    bool mHasInertia = false;
    float mGravityFactor = 1.0f;
    int32_t mSlot = -1;  // its place in the world's list, so that leaving it is one swap
    // Back in the world without a collision pass since (a new shape): its pairs have no points yet.
    bool mUncollided = false;
};

namespace {

btVector3 ToKit(const tVector& v) { return btVector3(v.x, v.y, v.z); }
tVector FromKit(const btVector3& v) { return tVector{v.x(), v.y(), v.z()}; }
btTransform ToKit(const tTransform& t) {
    return btTransform(btQuaternion(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w), ToKit(t.position));
}
// The rotation is worked out from the matrix, so a quaternion sent to the kit and read back may
// differ in its last bits or in sign. GetTransform avoids this for a pose that was set.
tTransform FromKit(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return tTransform{FromKit(t.getOrigin()), tQuaternion{q.x(), q.y(), q.z(), q.w()}};
}
// An exact byte compare, stricter than a numeric one: a difference in sign of zero or in padding
// counts as changed. The cost of a false difference is small, since GetTransform then just
// converts the kit's own transform.
bool SameTransform(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof(btTransform)) == 0; }

// Allocation statistics; every block carries its size and the free function that matches its allocator.
struct tBlockHeader {
    size_t size;
    // Kept per block because the hooks can be replaced while blocks are alive: each one goes back
    // to the allocator that made it.
    tFreeHook release;
};
static_assert(sizeof(tBlockHeader) == 16, "the header keeps the kit's 16-byte alignment");

tAllocateHook gAllocate = nullptr;
tFreeHook gFree = nullptr;
std::mutex gStatisticsMutex;
tMemoryStatistics gStatistics;

void* DefaultAllocate(size_t size) { return std::malloc(size); }
void DefaultFree(void* address, size_t) { std::free(address); }

// Puts a header in front of the block and hands out the address after it. A request for 100 bytes
// asks the allocator for 116 and returns the address 16 bytes in, while the statistics count the
// 100. When the allocator gives null, null comes back and nothing is counted.
void* KitAllocate(size_t size) {
    tAllocateHook allocate = gAllocate ? gAllocate : DefaultAllocate;
    // The choice follows gAllocate, the same test as the line above, so a block's two functions
    // come from the same pair.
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

// Steps back over the header to find the size and the matching free function. The address must be
// one that KitAllocate returned; null is ignored.
void KitFree(void* address) {
    if (!address) return;
    tBlockHeader* header = static_cast<tBlockHeader*>(address) - 1;
    {
        std::lock_guard<std::mutex> guard(gStatisticsMutex);
        gStatistics.bytesInUse -= header->size;
    }
    // The free function gets the size that was really asked of the allocator, header included: 116
    // for a request of 100.
    header->release(header, header->size + sizeof(tBlockHeader));
}

struct tHooksInstalled {
    tHooksInstalled() { btAlignedAllocSetCustom(KitAllocate, KitFree); }
};

// The static is built on the first call and later calls do nothing. The creators call this before
// they make a Bullet object, because a block taken through one pair of functions has to go back
// through the same pair.
void InstallHooks() { static tHooksInstalled installed; }

// The world's own lists come from the kit's memory, as the kit's arrays do: the game's physics heap once
// the game gives the kit its allocator.
template <typename T>
struct tKitAllocator {
    using value_type = T;
    tKitAllocator() = default;
    template <typename U>
    tKitAllocator(const tKitAllocator<U>&) {}
    T* allocate(size_t count) {
        if (void* block = KitAllocate(count * sizeof(T))) return static_cast<T*>(block);
        // A standard vector does not check for null, so a dry allocator has to surface as an
        // exception here, unlike in cKitArray, which keeps what it had.
        throw std::bad_alloc();
    }
    void deallocate(T* block, size_t) { KitFree(block); }
    template <typename U>
    bool operator==(const tKitAllocator<U>&) const {
        // Any two of these allocators are equal because the block's header, not the allocator,
        // knows how to free it. Vectors may therefore swap or take over each other's blocks.
        return true;
    }
};
template <typename T>
using tKitVector = std::vector<T, tKitAllocator<T>>;

// Each contact point the game heard of carries a record for its life: the decision, the response and
// the bodies, so that its removal can be told. The kit ignores what the contact-added callback
// returns, so the solver reads the record instead.
struct tPointRecord {
    // Copied into the record because the removal callback gets nothing but the record. A body must
    // leave the world before DestroyBody deletes it, and leaving drops its points, so the pointers
    // hold for the life of the record.
    const cBody* bodies[2];
    bool rejected;
    tContactResponse response;
};

tPointRecord* RecordOf(const btManifoldPoint& point) { return static_cast<tPointRecord*>(point.m_userPersistentData); }

using tProcessCall = void (*)(btPersistentManifold* manifold);

// Refused points are pushed out of reach for the one conversion, so they give no response. Points
// with mass scaling are solved here, from rows of their own: the kit's rows apply each body's whole
// inverse mass, so their own rows in the kit's pool are left without effect and only carry the
// impulse for the friction limits and the next step. A softened point keeps the kit's row, scaled.
class cFilteringSolver : public btSequentialImpulseConstraintSolver {
public:
    tProcessCall mProcess = nullptr;

protected:
    // Runs the process hook first, as it may overwrite the responses that the loop below reads.
    // Refused points are hidden, Bullet builds its rows, and the distances are then put back so
    // that later queries and refreshes see the true gap. Last, the fresh rows are adjusted by
    // Prepare.
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override {
        mSaved.clear();
        mScaled.clear();
        for (int m = 0; m < numManifolds; ++m) {
            if (mProcess) mProcess(manifolds[m]);
            for (int p = 0; p < manifolds[m]->getNumContacts(); ++p) {
                btManifoldPoint& point = manifolds[m]->getContactPoint(p);
                const tPointRecord* record = RecordOf(point);
                if (!record) continue;
                // The kit would warm-start the point with the whole masses.
                if (record->response.scaleMasses) point.m_appliedImpulse = 0.0f;
                if (!record->rejected) continue;
                mSaved.push_back({&point, point.m_distance1});
                // Bullet makes no row for a point farther away than the manifold's processing
                // threshold, so this distance keeps the point out of the solver altogether,
                // friction included.
                point.m_distance1 = BT_LARGE_FLOAT;
            }
        }
        // The pool size before the conversion marks where the new rows begin, so Prepare touches
        // no row twice.
        const int first = m_tmpSolverContactConstraintPool.size();
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, numManifolds, info);
        for (const tSavedDistance& saved : mSaved) saved.point->m_distance1 = saved.distance;
        for (int i = first; i < m_tmpSolverContactConstraintPool.size(); ++i) Prepare(i);
    }

    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override {
        btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
        // The scaled rows run after Bullet's in the same iteration and work on the same solver
        // bodies, so the two sets settle together. The greater residual is returned, since Bullet
        // may stop iterating early once it is small enough.
        for (tScaledRow& row : mScaled) residual = std::max(residual, SolveRow(row, false));
        return residual;
    }

    void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                       btPersistentManifold** manifolds, int numManifolds,
                                                       btTypedConstraint** constraints, int numConstraints,
                                                       const btContactSolverInfo& info,
                                                       btIDebugDraw* debugDrawer) override {
        btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySplitImpulseIterations(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
        if (!info.m_splitImpulse) return;
        // Bullet's own pass does nothing for the scaled rows, whose penetration terms Prepare set
        // to zero in its pool, so they get the same number of iterations here.
        for (int iteration = 0; iteration < info.m_numIterations; ++iteration) {
            for (tScaledRow& row : mScaled) SolveRow(row, true);
        }
    }

private:
    struct tScaledRow {
        // Where Bullet's own row for the point lies in the contact pool; SolveRow writes the
        // impulse there for the friction rows to read.
        int index;
        // A full copy taken before the pool's row is blanked, so this one keeps the normal, the
        // arms and the limits.
        btSolverConstraint row;
        btScalar scaleA;
        btScalar scaleB;
    };

    // Applies a point's response to its freshly built row. Without mass scaling the row stays in
    // Bullet's pool and is weakened by the soft fraction; with it, the row is copied to mScaled,
    // refitted to the scaled inverse masses, and the original is blanked. Points without a record,
    // or rows without an effective mass, are left as Bullet made them.
    void Prepare(int index) {
        btSolverConstraint& c = m_tmpSolverContactConstraintPool[index];
        auto* point = static_cast<const btManifoldPoint*>(c.m_originalContactPoint);
        const tPointRecord* record = point ? RecordOf(*point) : nullptr;
        if (!record || !(c.m_jacDiagABInv > 0.0f)) return;
        const tContactResponse& response = record->response;
        const btScalar soft = response.softContact ? response.impulseFraction : 1.0f;
        if (!response.scaleMasses) {
            // The effective mass and both targets shrink together, so each correction is the same
            // fraction of the full one. With a fraction of 0.25 an iteration applies a quarter of
            // the impulse it otherwise would.
            c.m_jacDiagABInv *= soft;
            c.m_rhs *= soft;
            c.m_rhsPenetration *= soft;
            return;
        }
        // The fourth entry of each scale is the linear one; the first three scale the rotation
        // about the x, y and z axes.
        tScaledRow scaled{index, c, response.inverseMassScale[0][3], response.inverseMassScale[1][3]};
        btSolverConstraint& row = scaled.row;
        const btRigidBody* a = m_tmpSolverBodyPool[c.m_solverBodyIdA].m_originalBody;
        const btRigidBody* b = m_tmpSolverBodyPool[c.m_solverBodyIdB].m_originalBody;
        const float* sa = response.inverseMassScale[0];
        const float* sb = response.inverseMassScale[1];
        row.m_angularComponentA *= btVector3(sa[0], sa[1], sa[2]);
        row.m_angularComponentB *= btVector3(sb[0], sb[1], sb[2]);
        // The inverse mass the pair shows along the normal, now with the scales in it. A side
        // without an original body, as Bullet has it for static objects, adds no linear term.
        const btScalar denominator =
            (a ? a->getInvMass() : 0.0f) * scaled.scaleA + row.m_angularComponentA.dot(row.m_relpos1CrossNormal) +
            (b ? b->getInvMass() : 0.0f) * scaled.scaleB + row.m_angularComponentB.dot(row.m_relpos2CrossNormal);
        // Turns Bullet's effective mass into soft / denominator. For two bodies of inverse mass 1
        // without rotation, Bullet holds 1/2; with the first scale at 0 the denominator is 1, the
        // ratio 1 / (1 x 0.5) = 2, and the row ends at 1. Both targets carry the effective mass as
        // a factor, so the same ratio fits them. When both scales are 0 the ratio is 0 and the row
        // pushes nothing.
        const btScalar ratio = denominator > SIMD_EPSILON ? soft / (denominator * c.m_jacDiagABInv) : 0.0f;
        row.m_jacDiagABInv *= ratio;
        row.m_rhs *= ratio;
        row.m_rhsPenetration *= ratio;
        // Starts cold, as convertContacts already cleared the point's stored impulse: that one was
        // not worked out for these rows.
        row.m_appliedImpulse = 0.0f;
        row.m_appliedPushImpulse = 0.0f;
        // With the effective mass, the targets and the softness all at 0, Bullet's row computes a
        // change of 0 in each iteration and leaves its applied impulse alone. That value is then
        // free to hold what SolveRow writes.
        c.m_jacDiagABInv = 0.0f;
        c.m_rhs = 0.0f;
        c.m_rhsPenetration = 0.0f;
        c.m_cfm = 0.0f;
        c.m_appliedImpulse = 0.0f;
        mScaled.push_back(scaled);
    }

    // One of the point's own rows: its impulse on the velocities or, after the solve, its push apart
    // (deep points are pushed apart without gaining speed, as the kit does for its own rows).
    btScalar SolveRow(tScaledRow& scaled, bool push) {
        btSolverConstraint& c = scaled.row;
        const btScalar rhs = push ? c.m_rhsPenetration : c.m_rhs;
        // Nothing to push apart for a point that is not deep enough to have a penetration target.
        if (push && rhs == 0.0f) return 0.0f;
        btSimdScalar& applied = push ? c.m_appliedPushImpulse : c.m_appliedImpulse;
        btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
        btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
        // In the push pass the row reads and writes the separate push and turn velocities, which
        // move the bodies apart without entering their real velocity.
        const btVector3& linearA = push ? a.internalGetPushVelocity() : a.internalGetDeltaLinearVelocity();
        const btVector3& angularA = push ? a.internalGetTurnVelocity() : a.internalGetDeltaAngularVelocity();
        const btVector3& linearB = push ? b.internalGetPushVelocity() : b.internalGetDeltaLinearVelocity();
        const btVector3& angularB = push ? b.internalGetTurnVelocity() : b.internalGetDeltaAngularVelocity();
        // One step of the usual sequential impulse: the target, less the softness share of what is
        // already applied, less the present speed of the two bodies along the row times its
        // effective mass.
        btScalar delta = rhs - btScalar(applied) * c.m_cfm;
        delta -= (c.m_contactNormal1.dot(linearA) + c.m_relpos1CrossNormal.dot(angularA)) * c.m_jacDiagABInv;
        delta -= (c.m_contactNormal2.dot(linearB) + c.m_relpos2CrossNormal.dot(angularB)) * c.m_jacDiagABInv;
        const btScalar sum = btScalar(applied) + delta;
        // The limit holds for the impulse summed over the iterations, not for one change, so a
        // later iteration may take back what an earlier one gave. With a lower limit of 0, 2
        // applied and a change of -3, the sum of -1 is cut to 0 and the change becomes -2.
        if (sum < c.m_lowerLimit) {
            delta = c.m_lowerLimit - btScalar(applied);
            applied = c.m_lowerLimit;
        } else {
            applied = sum;
        }
        // The scale multiplies the inverse mass here just as it did in the denominator; using one
        // without the other would make the row over- or undershoot its target.
        const btVector3 impulseA = c.m_contactNormal1 * a.internalGetInvMass() * scaled.scaleA;
        const btVector3 impulseB = c.m_contactNormal2 * b.internalGetInvMass() * scaled.scaleB;
        if (push) {
            a.internalApplyPushImpulse(impulseA, c.m_angularComponentA, delta);
            b.internalApplyPushImpulse(impulseB, c.m_angularComponentB, delta);
        } else {
            a.internalApplyImpulse(impulseA, c.m_angularComponentA, delta);
            b.internalApplyImpulse(impulseB, c.m_angularComponentB, delta);
            // Bullet's friction rows take their limit from the normal impulse in its own pool, so
            // the result is mirrored there after each iteration.
            m_tmpSolverContactConstraintPool[scaled.index].m_appliedImpulse = c.m_appliedImpulse;
        }
        return delta * delta;
    }

    struct tSavedDistance {
        btManifoldPoint* point;
        btScalar distance;
    };
    std::vector<tSavedDistance> mSaved;
    std::vector<tScaledRow> mScaled;
};

// Decides whether the broadphase may keep a pair: group and mask must agree in both directions,
// and then the installed filter is asked. The broadphase passes the two bodies in its own order
// while PairFilterAccepts puts the queried body first, so a filter whose answer depends on the
// order would make steps and queries disagree.
class cOverlapFilter : public btOverlapFilterCallback {
public:
    // Asked as a pair is about to enter the cache. A pair already there is not asked again until
    // its proxy is made anew, which is what UpdateFilter does.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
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

// The pairs the broadphase makes while a batch of bodies goes in: only those meet the narrowphase at
// once, so an add costs what its own pairs cost rather than a pass over the whole world. A pair the
// broadphase drops again during the same insertion, or the filter refused, is no longer in the cache.
class cNewPairs : public btOverlappingPairCallback {
public:
    struct tPair {
        btBroadphaseProxy* proxies[2];
    };
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
        mPairs.push_back(tPair{{a, b}});
        return nullptr;
    }
    // Removals need no record, as CollideNewPairs looks each noted pair up in the cache before it
    // uses it.
    void* removeOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*, btDispatcher*) override { return nullptr; }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    tKitVector<tPair> mPairs;
};

// The sweep keeps no box for a proxy it makes, yet region queries read it, and the first step would
// move the proxy's edges again to grow it by the contact margin: a proxy gets that box when made.
class cBroadphase : public btAxisSweep3 {
public:
    using btAxisSweep3::btAxisSweep3;
    btBroadphaseProxy* createProxy(const btVector3& min, const btVector3& max, int shapeType, void* user, int group,
                                   int mask, btDispatcher* dispatcher) override {
        const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        btBroadphaseProxy* proxy =
            btAxisSweep3::createProxy(min - margin, max + margin, shapeType, user, group, mask, dispatcher);
        proxy->m_aabbMin = min - margin;
        proxy->m_aabbMax = max + margin;
        return proxy;
    }
};

// Everything that lives and dies with the world. Members are built from top to bottom and
// destroyed in reverse: the Bullet world takes pointers to the configuration, dispatcher,
// broadphase and solver, so those must stay above it.
struct tWorldState {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    cBroadphase broadphase;
    cFilteringSolver solver;
    btDiscreteDynamicsWorld world;
    cOverlapFilter filter;
    // Recursive, so a thread that already holds the world may lock it again.
    std::recursive_mutex lock;
    int32_t depth = 0;
    // Counts every lock ever taken and does not go down, unlike depth.
    uint32_t locks = 0;
    tContactAddedHook contactHook = nullptr;
    void* contactContext = nullptr;
    tContactProcessHook processHook = nullptr;
    void* processContext = nullptr;
    tContactRemovedHook removedHook = nullptr;
    void* removedContext = nullptr;
    tKitVector<cBody*> bodies;
    cNewPairs newPairs;
    tKitVector<cPhantom*> phantoms;
    tKitVector<btTypedConstraint*> joints;  // a joint's id is its slot; removed slots hold null
    tKitVector<btActionInterface*> actions;
    // The manifolds of each body by its slot, as the last collision pass left them: body k's are
    // manifoldsByBody[manifoldStart[k]] up to manifoldStart[k + 1]. Built on the first ask after the
    // pairs changed (a step, bodies added, removed, refiltered or reshaped), so a frame builds it once.
    tKitVector<int32_t> manifoldStart;
    tKitVector<btPersistentManifold*> manifoldsByBody;
    // Starts one ahead of indexedGeneration so that the first ask builds the index. Any change to
    // the set of pairs must raise it, or GetBodyContacts reads manifolds that may be gone.
    uint32_t pairGeneration = 1;
    uint32_t indexedGeneration = 0;
    // What joints tied to the world hold on to; the kit's own is a process static that would outlive
    // the memory it came from.
    btRigidBody fixedBody{0.0f, nullptr, nullptr};

    explicit tWorldState(float halfExtent)
        : broadphase(btVector3(-halfExtent, -halfExtent, -halfExtent), btVector3(halfExtent, halfExtent, halfExtent)),
          world(&dispatcher, &broadphase, &solver, &configuration) {}
};

tWorldState* gState = nullptr;
cWorld* gWorld = nullptr;

// The user pointer must hold a cBody or null: nothing checks its type.
const cBody* BodyOf(const btCollisionObject* object) { return static_cast<const cBody*>(object->getUserPointer()); }

// Bullet calls this for new and refreshed points of bodies that carry the custom material flag,
// which CreateBody sets. The conveyor part has to come before the early returns because it is
// needed on each refresh, whereas the hook is asked a single time per point.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapA, int partA, int indexA,
                  const btCollisionObjectWrapper* wrapB, int partB, int indexB) {
    // A conveyor drives what touches it through the point's friction, set on every refresh: the kit
    // makes the point anew each time.
    for (int side = 0; side < 2; ++side) {
        const cBody* conveyor = BodyOf((side == 0 ? wrapA : wrapB)->getCollisionObject());
        if (!conveyor || !conveyor->mHasSurfaceVelocity) continue;
        // The belt's velocity is stored in the body's frame, so it turns with the body.
        const btVector3 velocity = conveyor->mBody->getWorldTransform().getBasis() * ToKit(conveyor->mSurfaceVelocity);
        // The part along the normal is taken out: friction acts within the surface. A belt running
        // straight at the touched face leaves nothing and is skipped just below. When both bodies
        // are conveyors the second overwrites what the first set.
        const btVector3 tangent = velocity - point.m_normalWorldOnB * point.m_normalWorldOnB.dot(velocity);
        const btScalar speed = tangent.length();
        if (speed <= SIMD_EPSILON) continue;
        point.m_lateralFrictionDir1 = tangent / speed;
        point.m_lateralFrictionDir2 = point.m_normalWorldOnB.cross(point.m_lateralFrictionDir1);
        // The solver's target is the first body's speed along the direction relative to the second's.
        point.m_contactMotion1 = side == 0 ? -speed : speed;
        point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
    }
    // The kit calls again each time it refreshes a point; the first decision holds for its life.
    if (!gState || !gState->contactHook || point.m_userPersistentData) return false;
    tContactPoint contact;
    contact.bodies[0] = BodyOf(wrapA->getCollisionObject());
    contact.bodies[1] = BodyOf(wrapB->getCollisionObject());
    if (!contact.bodies[0] || !contact.bodies[1]) return false;
    // A compound child reports its index, a mesh its triangle, anything else -1.
    (void)partA;
    (void)partB;
    contact.keys[0] = indexA;
    contact.keys[1] = indexB;
    contact.position = FromKit(point.getPositionWorldOnB());
    contact.normal = FromKit(point.m_normalWorldOnB);
    contact.distance = point.getDistance();
    // Taken from Bullet's allocator and given back in ContactDestroyed; the point's user data is
    // the sole link to it.
    auto* record = static_cast<tPointRecord*>(btAlignedAlloc(sizeof(tPointRecord), 16));
    new (record) tPointRecord{{contact.bodies[0], contact.bodies[1]}, false, tContactResponse{}};
    record->rejected =
        gState->contactHook(contact, record->response, gState->contactContext) == eContactDecision::REJECT;
    // A non-null value also marks the point as decided, and makes Bullet call ContactDestroyed
    // when the point goes.
    point.m_userPersistentData = record;
    return false;
}

// Tells the game that a point is gone and frees its record. It runs whenever Bullet drops a point,
// which includes taking a body out of the world, so the removal hook can fire inside RemoveBodies
// as well as inside Step.
bool ContactDestroyed(void* data) {
    auto* record = static_cast<tPointRecord*>(data);
    if (gState && gState->removedHook)
        gState->removedHook(record->bodies[0], record->bodies[1], gState->removedContext);
    record->~tPointRecord();
    btAlignedFree(record);
    return false;
}

// Once a step for each pair in contact: a response the game gives holds for every point of the pair.
void ProcessManifold(btPersistentManifold* manifold) {
    // Called from convertContacts before the solver reads the records. A hook that asks for
    // neither scaling nor softening leaves the responses given when the points were added. The
    // rejected mark is not touched, so a refused point stays refused.
    if (!gState || !gState->processHook || manifold->getNumContacts() == 0) return;
    const cBody* a = BodyOf(manifold->getBody0());
    const cBody* b = BodyOf(manifold->getBody1());
    if (!a || !b) return;
    tContactResponse response;
    gState->processHook(a, b, response, gState->processContext);
    if (!response.scaleMasses && !response.softContact) return;
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
        tPointRecord* record = RecordOf(manifold->getContactPoint(p));
        if (record) record->response = response;
    }
}

// Brings Bullet's flags, mass, inertia and activation in line with the wrapper's motion. Whatever
// changes the motion, the mass or the inertia ends here, so the wrapper's fields must be written
// first.
void ApplyMotion(cBody* body) {
    btRigidBody* kit = body->mBody;
    int flags =
        kit->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A mass of 0 is Bullet's sign for a body that impulses cannot move; fixed and keyframed
    // bodies get it.
    float mass = 0.0f;
    if (body->mMotion == eMotion::FIXED) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (body->mMotion == eMotion::KEYFRAMED) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (body->mMotion == eMotion::DYNAMIC) mass = body->mMass;
    kit->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) kit->getCollisionShape()->calculateLocalInertia(mass, inertia);
    // An inertia set by hand wins over the shape's, but for a body with mass alone: the others
    // keep zero.
    if (mass > 0.0f && body->mHasInertia) inertia = ToKit(body->mInertia);
    kit->setMassProps(mass, inertia);
    kit->updateInertiaTensor();
    // A keyframed body must not fall asleep, or its moves would stop being felt. On leaving that
    // state the change has to be forced, because Bullet's ordinary setter refuses to replace
    // DISABLE_DEACTIVATION.
    if (body->mMotion == eMotion::KEYFRAMED)
        kit->setActivationState(DISABLE_DEACTIVATION);
    else if (kit->getActivationState() == DISABLE_DEACTIVATION)
        kit->forceActivationState(ACTIVE_TAG);
    kit->activate(true);
}

// ---- Queries ----

bool Overlaps(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
    // Boxes that merely touch count as overlapping.
    return minA.x() <= maxB.x() && maxA.x() >= minB.x() && minA.y() <= maxB.y() && maxA.y() >= minB.y() &&
           minA.z() <= maxB.z() && maxA.z() >= minB.z();
}

void PhantomBounds(const cPhantom& phantom, btVector3& min, btVector3& max) {
    if (!phantom.mShape) {
        min = phantom.mMin;
        max = phantom.mMax;
        return;
    }
    phantom.mShape->mShape->getAabb(ToKit(phantom.mPose), min, max);
}

// Whether a candidate may take part in a query: its filter, and the region phantom's overlap set.
struct tCandidates {
    cWorld::tRayFilter filter = nullptr;
    void* context = nullptr;
    const cPhantom* region = nullptr;
    const btCollisionObject* self = nullptr;  // a body never meets itself

    bool Accepts(const btBroadphaseProxy* proxy) const {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const cBody* body = BodyOf(object);
        if (!body || object == self) return false;
        if (region) {
            // A region that is not in the world lets nothing through, rather than falling back to
            // the whole world.
            if (!region->mInWorld) return false;
            btVector3 min, max;
            // The region is compared with the boxes held by the broadphase, not with the exact
            // shapes, so a body near the region can pass without touching it.
            PhantomBounds(*region, min, max);
            if (!Overlaps(min, max, proxy->m_aabbMin, proxy->m_aabbMax)) return false;
        }
        return !filter || filter(body, context);
    }
};

// The key path of a ray hit, found by walking the body's compound tree ourselves: the kit reports
// only the innermost level.
class cTriangleRayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    using ClosestRayResultCallback::ClosestRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Bullet reports a hit here when it is nearer than the last, so the triangle left at the
        // end belongs to the closest hit.
        mTriangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    int32_t mTriangle = -1;
};

// Descends from the body's shape to the part that was hit, casting the same ray at each child and
// following the first whose hit fraction agrees within 1e-5. Triangle 7 of a mesh that is child 2
// of a compound gives keys[0] = 2 and keys[1] = 7. A convex part adds no key, levels past
// MAX_SHAPE_KEYS are dropped, and entries not reached keep their earlier value.
void WalkKeys(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
              const btVector3& from, const btVector3& to, btScalar fraction, int32_t* keys, int32_t depth) {
    if (depth >= MAX_SHAPE_KEYS) return;
    const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const btTransform childPose = pose * compound->getChildTransform(i);
            const btCollisionShape* child = compound->getChildShape(i);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(object), child, childPose,
                                            callback);
            if (!callback.hasHit() || std::fabs(callback.m_closestHitFraction - fraction) > 1e-5f) continue;
            keys[depth] = i;
            WalkKeys(object, child, childPose, from, to, fraction, keys, depth + 1);
            return;
        }
        return;
    }
    if (shape->isConcave()) {
        cTriangleRayCallback callback(from, to);
        btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(object), shape, pose, callback);
        if (callback.hasHit()) keys[depth] = callback.mTriangle;
    }
}

// A hit's normal in world space, and the child or triangle it names.
tVector HitNormal(const btCollisionObject* object, const btVector3& normal, bool inWorld) {
    // Bullet gives some normals in the object's frame; those need the rotation alone, without the
    // position.
    return FromKit(inWorld ? normal : object->getWorldTransform().getBasis() * normal);
}
int32_t HitKey(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Gathers the hits of a ray in the order Bullet finds them; CastRayAll sorts them later. mObjects
// runs parallel to mHits, so the two must grow together.
class cAllHitsCallback : public btCollisionWorld::RayResultCallback {
public:
    explicit cAllHitsCallback(const tCandidates& candidates) : mCandidates(candidates) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) && mCandidates.Accepts(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        tRayHit hit;
        hit.body = BodyOf(result.m_collisionObject);
        hit.fraction = result.m_hitFraction;
        hit.normal = HitNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace);
        hit.key = HitKey(result.m_localShapeInfo);
        mHits.push_back(hit);
        mObjects.push_back(result.m_collisionObject);
        // Returns the fraction unchanged at the ray's full length. A smaller value would shorten
        // the ray and lose the hits behind this one.
        return m_closestHitFraction;
    }
    std::vector<tRayHit> mHits;
    std::vector<const btCollisionObject*> mObjects;
    tCandidates mCandidates;
};

class cAllCastsCallback : public btCollisionWorld::ConvexResultCallback {
public:
    explicit cAllCastsCallback(const tCandidates& candidates) : mCandidates(candidates) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ConvexResultCallback::needsCollision(proxy) && mCandidates.Accepts(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        tShapeHit hit;
        hit.body = BodyOf(result.m_hitCollisionObject);
        hit.fraction = result.m_hitFraction;
        hit.normal = HitNormal(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace);
        // Despite its name Bullet fills this point in world space, so it is not transformed.
        hit.position = FromKit(result.m_hitPointLocal);
        hit.key = HitKey(result.m_localShapeInfo);
        mHits.push_back(hit);
        // Left unchanged for the same reason as with rays: the sweep has to go on past this hit.
        return m_closestHitFraction;
    }
    std::vector<tShapeHit> mHits;
    tCandidates mCandidates;
};

// Penetrating contacts of one object, the deepest point of each other body kept.
class cContactsCallback : public btCollisionWorld::ContactResultCallback {
public:
    explicit cContactsCallback(const tCandidates& candidates) : mCandidates(candidates) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) && mCandidates.Accepts(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // Bullet also hands over points with a gap still open; those are no penetration. A
        // distance of exactly 0 counts as touching and is kept.
        if (point.getDistance() > 0.0f) return 0.0f;
        const bool selfFirst = wrap0->getCollisionObject() == mCandidates.self;
        const btCollisionObject* other = selfFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        tShapeHit hit;
        hit.body = BodyOf(other);
        // Carries the signed distance here, not a share of a path: negative, and lower the deeper.
        // Sorting by it puts the deepest first.
        hit.fraction = point.getDistance();
        hit.key = selfFirst ? index1 : index0;
        // The kit's normal points from the second object towards the first.
        const btVector3 normal = selfFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        hit.normal = FromKit(normal);
        hit.position = FromKit(selfFirst ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
        // One entry per body: points at -0.01 and then -0.03 on the same body leave the one at
        // -0.03.
        for (tShapeHit& known : mHits) {
            if (known.body != hit.body) continue;
            if (hit.fraction < known.fraction) known = hit;
            return 0.0f;
        }
        mHits.push_back(hit);
        return 0.0f;
    }
    std::vector<tShapeHit> mHits;
    tCandidates mCandidates;
};

struct tReportState {
    tReportHandler handler = nullptr;
    // Holds the ids that were switched off, so a report nobody mentioned is on.
    std::set<uint32_t> disabled;
};
tReportState& Reports() {
    static tReportState state;
    return state;
}

struct tDisplayState {
    // A ring: the text number count goes to slot count % DISPLAY_TEXTS and overwrites the oldest
    // once the ring is full.
    tDisplayText texts[DISPLAY_TEXTS];
    int32_t count = 0;
};
tDisplayState gDisplay;

}  // namespace

// ---- Shapes ----

namespace {
// Every kit shape points back at its wrapper, so a body can name its shape.
cShape* Wrap(btCollisionShape* kit) {
    auto* shape = new cShape(kit);
    kit->setUserPointer(shape);
    return shape;
}
}  // namespace

cShape* CreateBoxShape(const tVector& halfExtents) {
    InstallHooks();
    // Half extents, as Bullet takes them: (1, 2, 3) makes a box of 2 by 4 by 6.
    return Wrap(new btBoxShape(ToKit(halfExtents)));
}
cShape* CreateSphereShape(float radius) {
    InstallHooks();
    return Wrap(new btSphereShape(radius));
}
cShape* CreateCapsuleShape(float radius, float height) {
    InstallHooks();
    // The height is the distance between the centres of the end spheres, so the whole capsule is
    // height + 2 x radius tall: radius 0.3 and height 1.2 make 1.8.
    return Wrap(new btCapsuleShape(radius, height));
}
cShape* CreateCompoundShape() {
    InstallHooks();
    return Wrap(new btCompoundShape());
}

// Checks the input, copies it into the wrapper and builds a Bullet tree over the copy. The
// caller's arrays may go after the call. Null comes back for empty, oversized or broken data,
// before anything has been allocated.
cShape* CreateMeshShape(const float* vertices, int32_t vertexCount, const int32_t* indices, int32_t triangleCount) {
    // Mesh data comes from model files: every index must name a vertex and every vertex be finite, or
    // the kit's tree would be built over garbage.
    static constexpr int32_t MAX_ELEMENTS = 0x10000000;
    if (!vertices || !indices || vertexCount <= 0 || triangleCount <= 0) return nullptr;
    // At the limit of 0x10000000 three entries an element make 0x30000000, which still fits a
    // signed 32-bit count.
    if (vertexCount > MAX_ELEMENTS || triangleCount > MAX_ELEMENTS) return nullptr;
    for (size_t i = 0; i < static_cast<size_t>(triangleCount) * 3; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return nullptr;
    }
    for (size_t i = 0; i < static_cast<size_t>(vertexCount) * 3; ++i) {
        if (!std::isfinite(vertices[i])) return nullptr;
    }
    InstallHooks();
    // The wrapper comes first, without a Bullet shape: its vectors must be at their final address
    // before Bullet is given pointers into them.
    auto* shape = new cShape(nullptr);
    shape->mVertices.assign(vertices, vertices + static_cast<size_t>(vertexCount) * 3);
    shape->mIndices.assign(indices, indices + static_cast<size_t>(triangleCount) * 3);
    shape->mMeshArrays = new btTriangleIndexVertexArray(triangleCount, shape->mIndices.data(), 3 * sizeof(int32_t),
                                                        vertexCount, shape->mVertices.data(), 3 * sizeof(btScalar));
    shape->mShape = new btBvhTriangleMeshShape(shape->mMeshArrays, true);
    // Wrap does this for the other shapes; here the wrapper already exists, so the link back is
    // set by hand.
    shape->mShape->setUserPointer(shape);
    return shape;
}

// Places the child without taking it over: whoever made it still destroys it, and not before the
// compound. A null, or a parent that is no compound, is ignored.
void AddCompoundChild(cShape* compound, cShape* child, const tTransform& local) {
    if (!compound || !child || !compound->mShape->isCompound()) return;
    static_cast<btCompoundShape*>(compound->mShape)->addChildShape(ToKit(local), child->mShape);
}

cShape* CreateConvexHullShape(const tVector* points, int32_t count) {
    if (!points || count <= 0) return nullptr;
    // Hull points come from model and level files: one that is not a number would spoil the kit's box
    // and every support point, so the whole hull is refused.
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z)) return nullptr;
    }
    InstallHooks();
    auto* hull = new btConvexHullShape();
    // The false puts off the hull's box, which would otherwise be worked out again for each point;
    // recalcLocalAabb does it once at the end.
    for (int32_t i = 0; i < count; ++i) hull->addPoint(ToKit(points[i]), false);
    hull->recalcLocalAabb();
    return Wrap(hull);
}

cShape* CreateMultiSphereShape(const tVector* centres, const float* radii, int32_t count) {
    if (!centres || !radii || count <= 0) return nullptr;
    InstallHooks();
    std::vector<btVector3> positions;
    std::vector<btScalar> sizes(radii, radii + count);
    for (int32_t i = 0; i < count; ++i) positions.push_back(ToKit(centres[i]));
    // Bullet copies the centres and radii, so the local vectors may go when this returns.
    return Wrap(new btMultiSphereShape(positions.data(), sizes.data(), count));
}

// As AddCompoundChild, but DestroyShape then destroys the child with the compound. A child may be
// adopted once and must not be destroyed by its maker afterwards, or it would be freed twice.
void AdoptCompoundChild(cShape* compound, cShape* child, const tTransform& local) {
    if (!compound || !child || !compound->mShape->isCompound()) return;
    AddCompoundChild(compound, child, local);
    compound->mAdopted.push_back(child);
}

int32_t GetCompoundChildCount(const cShape* shape) {
    if (!shape || !shape->mShape->isCompound()) return 0;
    return static_cast<const btCompoundShape*>(shape->mShape)->getNumChildShapes();
}

// Returns how many points the hull has, even when that is more than max, and writes no more than
// max. A call with max 0 therefore asks for the count and leaves the array untouched.
int32_t GetConvexHullPoints(const cShape* shape, tVector* points, int32_t max) {
    if (!shape || shape->mShape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) return 0;
    const auto* hull = static_cast<const btConvexHullShape*>(shape->mShape);
    const int32_t count = hull->getNumPoints();
    for (int32_t i = 0; i < count && i < max; ++i) points[i] = FromKit(hull->getUnscaledPoints()[i]);
    return count;
}

// The Bullet shape goes first as it refers to the mesh arrays, which in turn refer to vectors
// inside the wrapper. Adopted children follow recursively, after the compound that pointed at
// them.
void DestroyShape(cShape* shape) {
    if (!shape) return;
    delete shape->mShape;
    delete shape->mMeshArrays;
    for (cShape* child : shape->mAdopted) DestroyShape(child);
    delete shape;
}

float GetShapeMargin(const cShape* shape) { return shape ? shape->mShape->getMargin() : 0.0f; }
void SetShapeMargin(cShape* shape, float margin) {
    if (shape) shape->mShape->setMargin(margin);
}
bool IsConvexShape(const cShape* shape) { return shape && shape->mShape->isConvex(); }

int32_t GetShapeCode(const cShape* shape) {
    if (!shape) return -1;
    switch (shape->mShape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: return SHAPE_SPHERE;
        case BOX_SHAPE_PROXYTYPE: return SHAPE_BOX;
        case CAPSULE_SHAPE_PROXYTYPE: return SHAPE_CAPSULE;
        case COMPOUND_SHAPE_PROXYTYPE: return SHAPE_COMPOUND;
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: return SHAPE_MESH;
        // Whatever has no code of its own ends here, among them the hulls and multi-sphere shapes
        // made above.
        default: return SHAPE_CONVEX;
    }
}

// Gives the inner segment in the shape's own frame. A capsule made with height 1.2 along y yields
// (0, -0.6, 0) and (0, 0.6, 0), with the radius apart. For any other shape it returns false and
// leaves the outputs as they were.
bool GetCapsuleSegment(const cShape* shape, tVector& a, tVector& b, float& radius) {
    if (!shape || shape->mShape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
    const auto* capsule = static_cast<const btCapsuleShape*>(shape->mShape);
    const int axis = capsule->getUpAxis();
    btVector3 end(0, 0, 0);
    end[axis] = capsule->getHalfHeight();
    a = FromKit(-end);
    b = FromKit(end);
    radius = capsule->getRadius();
    return true;
}

void GetShapeLocalAabb(const cShape* shape, tVector& min, tVector& max) {
    btVector3 low(0, 0, 0), high(0, 0, 0);
    if (shape) shape->mShape->getAabb(btTransform::getIdentity(), low, high);
    min = FromKit(low);
    max = FromKit(high);
}

// ---- Bodies ----

cBody* CreateBody(const tBodyInfo& info) {
    // A body needs a shape, so there is none without it. The shape stays the caller's.
    if (!info.shape) return nullptr;
    InstallHooks();
    auto* body = new cBody();
    body->mMotion = info.motion;
    body->mMass = info.mass;
    body->mUser = info.user;
    body->mPart = info.part;
    body->mMaxLinearVelocity = EncodeVelocityCode(DEFAULT_MAX_VELOCITY);
    body->mMaxAngularVelocity = EncodeVelocityCode(DEFAULT_MAX_VELOCITY);
    // Built with mass 0 and no inertia; ApplyMotion sets both from the motion just stored, so
    // there is a single place that works them out.
    btRigidBody::btRigidBodyConstructionInfo construction(0.0f, nullptr, info.shape->mShape);
    body->mBody = new btRigidBody(construction);
    body->mBody->setUserPointer(body);
    // Without this flag Bullet would not call ContactAdded for the body, and neither hooks nor
    // conveyors would work on it.
    body->mBody->setCollisionFlags(body->mBody->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    ApplyMotion(body);
    SetQuality(body, info.quality);
    SetTransform(body, info.transform);
    return body;
}

tVector GetLocalInertia(const cBody* body) {
    const btVector3 inverse = body->mBody->getInvInertiaDiagLocal();
    // An inverse of 0 stands for an axis that cannot be turned; it reads back as 0 instead of
    // dividing by it. A fixed or keyframed body thus reports 0 on all axes.
    auto invert = [](btScalar v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    return tVector{invert(inverse.x()), invert(inverse.y()), invert(inverse.z())};
}

// The value is kept even if the body is not dynamic now; ApplyMotion uses it once the body has
// mass again.
void SetLocalInertia(cBody* body, const tVector& inertia) {
    body->mInertia = inertia;
    body->mHasInertia = true;
    ApplyMotion(body);
}

bool IsActive(const cBody* body) { return body && body->mBody->isActive(); }

void DestroyBody(cBody* body) {
    // A body still in the world is left alone: the world's list, its pairs and the point records
    // hold pointers to it. Call RemoveBodies first.
    if (!body || IsInWorld(body)) return;
    ForgetBodyInCharacterProxies(body);
    delete body->mBody;
    delete body;
}

// Bullet gives an object its broadphase handle on entering the world and clears it on leaving, so
// no flag of our own has to be kept in step.
bool IsInWorld(const cBody* body) { return body && body->mBody->getBroadphaseHandle() != nullptr; }
void* GetUser(const cBody* body) { return body ? body->mUser : nullptr; }
int32_t GetPart(const cBody* body) { return body ? body->mPart : 0; }
void SetUser(cBody* body, void* user, int32_t part) {
    body->mUser = user;
    body->mPart = part;
}

// Places the body at once, without a motion in between. The two writes are in this order because
// Bullet, for a keyframed body, takes the old world transform as the start of its next move: with
// the new pose already there, the jump yields no velocity. ApplyHardKeyFrame does the opposite on
// purpose.
void SetTransform(cBody* body, const tTransform& transform) {
    const btTransform kit = ToKit(transform);
    body->mBody->setWorldTransform(kit);
    body->mBody->setCenterOfMassTransform(kit);
    body->mSetPose = transform;
    body->mWrittenTransform = body->mBody->getWorldTransform();
    body->mPoseHeld = true;
    // The broadphase box would otherwise stay at the old place until the next step, and queries
    // before then would miss the body.
    if (IsInWorld(body) && gState) gState->world.updateSingleAabb(body->mBody);
    body->mBody->activate(true);
}

// Gives back the very numbers that were set as long as Bullet has not moved the body since; after
// a move the pose is converted from Bullet's matrix.
tTransform GetTransform(const cBody* body) {
    if (body->mPoseHeld && SameTransform(body->mWrittenTransform, body->mBody->getWorldTransform()))
        return body->mSetPose;
    return FromKit(body->mBody->getWorldTransform());
}

void SetMotion(cBody* body, eMotion motion) {
    // Dynamic to keyframed to fixed keeps the mark, since the second change does not start from
    // dynamic. Going back to dynamic by hand clears it.
    if (body->mMotion == eMotion::DYNAMIC && motion != eMotion::DYNAMIC) body->mKeptDynamic = true;
    if (motion == eMotion::DYNAMIC) body->mKeptDynamic = false;
    body->mMotion = motion;
    ApplyMotion(body);
}
void RestoreMotion(cBody* body) {
    // A body taken off dynamic returns to dynamic. Any other becomes fixed, one that is dynamic at
    // the call included.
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
// The two upper qualities turn on Bullet's continuous collision. For a bounding radius of 0.4 the
// body sweeps a sphere of 0.2 once it moves more than 0.2 in a step; a threshold of 0 turns
// sweeping off. The radius is that of the shape the body has at this call.
void SetQuality(cBody* body, eQuality quality) {
    body->mQuality = quality;
    btRigidBody* kit = body->mBody;
    const bool swept = quality == eQuality::CRITICAL || quality == eQuality::BULLET;
    btVector3 centre;
    btScalar radius = 0.0f;
    kit->getCollisionShape()->getBoundingSphere(centre, radius);
    // A body sweeps once it moves more than half its size in one step.
    kit->setCcdMotionThreshold(swept ? radius * 0.5f : 0.0f);
    kit->setCcdSweptSphereRadius(swept ? radius * 0.5f : 0.0f);
}
eQuality GetQuality(const cBody* body) { return body->mQuality; }
float GetMass(const cBody* body) { return body->mMass; }
void SetLinearVelocity(cBody* body, const tVector& velocity) {
    body->mBody->setLinearVelocity(ToKit(velocity));
    // A sleeping body is not moved by the step, so a velocity or impulse given to it has to wake
    // it too.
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
void ApplyPointImpulse(cBody* body, const tVector& impulse, const tVector& point) {
    body->mBody->activate(true);
    // The point comes in world space while Bullet wants the arm from the centre of mass, hence the
    // subtraction. A point right at the centre gives no spin.
    body->mBody->applyImpulse(ToKit(impulse), ToKit(point) - body->mBody->getCenterOfMassPosition());
}
void ApplyAngularImpulse(cBody* body, const tVector& impulse) {
    body->mBody->activate(true);
    body->mBody->applyTorqueImpulse(ToKit(impulse));
}
void ApplyTorque(cBody* body, const tVector& torque, float time) {
    body->mBody->activate(true);
    // A torque held for a time is the angular impulse torque x time, applied in one go.
    body->mBody->applyTorqueImpulse(ToKit(torque) * time);
}
void Activate(cBody* body) {
    // Fixed bodies are left alone, as nothing about them moves in a step.
    if (body->mMotion != eMotion::FIXED) body->mBody->activate(true);
}
tVector GetCenterOfMass(const cBody* body) { return FromKit(body->mBody->getCenterOfMassPosition()); }
const cShape* GetShape(const cBody* body) {
    return body ? static_cast<const cShape*>(body->mBody->getCollisionShape()->getUserPointer()) : nullptr;
}
void SetFriction(cBody* body, float friction) {
    if (body && std::isfinite(friction) && friction >= 0.0f) body->mBody->setFriction(friction);
}
float GetFriction(const cBody* body) { return body ? body->mBody->getFriction() : 0.0f; }
void SetRestitution(cBody* body, float restitution) {
    if (body && std::isfinite(restitution) && restitution >= 0.0f) body->mBody->setRestitution(restitution);
}
float GetRestitution(const cBody* body) { return body ? body->mBody->getRestitution() : 0.0f; }
void SetDamping(cBody* body, float linear, float angular) {
    const auto share = [](float value) { return std::isfinite(value) && value >= 0.0f && value <= 1.0f; };
    // Both values must lie between 0 and 1 or neither is set, so a bad one does not leave a
    // half-made change.
    if (body && share(linear) && share(angular)) body->mBody->setDamping(linear, angular);
}
namespace {
// A body in the world falls with its share of the world's gravity; one of 1 follows the world's.
void ApplyGravityFactor(cBody* body) {
    // Bullet hands a body the world's gravity as it enters, so the factor is applied after that.
    // Outside the world it is just stored, and AddBodies applies it.
    if (!gState || !IsInWorld(body)) return;
    btRigidBody* kit = body->mBody;
    const btVector3 gravity = gState->world.getGravity();
    if (body->mGravityFactor == 1.0f) {
        kit->setFlags(kit->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        kit->setGravity(gravity);
    } else {
        // The flag stops Bullet from writing the world's gravity over the body's own when it
        // changes. With a factor of 0.5 and gravity (0, -10, 0) the body is given (0, -5, 0), and
        // SetGravity has to renew that by hand.
        kit->setFlags(kit->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        kit->setGravity(gravity * body->mGravityFactor);
    }
}
}  // namespace

void SetGravityFactor(cBody* body, float factor) {
    if (!body || !std::isfinite(factor)) return;
    body->mGravityFactor = factor;
    ApplyGravityFactor(body);
}
float GetGravityFactor(const cBody* body) { return body ? body->mGravityFactor : 1.0f; }
float GetLinearDamping(const cBody* body) { return body ? body->mBody->getLinearDamping() : 0.0f; }
float GetAngularDamping(const cBody* body) { return body ? body->mBody->getAngularDamping() : 0.0f; }
void SetSurfaceVelocity(cBody* body, const tVector& velocity) {
    if (!body) return;
    body->mSurfaceVelocity = velocity;
    // Worked out once here so that ContactAdded can pass over ordinary bodies with one test. A
    // velocity of exactly zero turns the conveyor off.
    body->mHasSurfaceVelocity = velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f;
}
tVector GetSurfaceVelocity(const cBody* body) { return body ? body->mSurfaceVelocity : tVector{}; }
void SetShape(cBody* body, cShape* shape) {
    if (!body || !shape) return;
    // The broadphase keeps the old shape's box and pairs: a body in the world leaves and comes back.
    const bool inWorld = IsInWorld(body);
    if (inWorld) gState->world.removeRigidBody(body->mBody);
    body->mBody->setCollisionShape(shape->mShape);
    if (inWorld) {
        // Goes straight to Bullet and not through AddBodies, so the body keeps its slot in the
        // world's list. The new pairs are not collided here, which mUncollided tells
        // GetBodyContacts.
        gState->world.addRigidBody(body->mBody);
        body->mUncollided = true;
        gState->pairGeneration += 1;
    }
}
void GetAabb(const cBody* body, tVector& min, tVector& max) {
    btVector3 low, high;
    body->mBody->getCollisionShape()->getAabb(body->mBody->getWorldTransform(), low, high);
    min = FromKit(low);
    max = FromKit(high);
}

void ApplyHardKeyFrame(cBody* body, const tTransform& target, float dt) {
    // For keyframed bodies only. The dt is merely tested: the velocity comes from the length of
    // the next step, which should therefore be the one the target was made for.
    if (body->mMotion != eMotion::KEYFRAMED || dt <= 0.0f) return;
    // Only the current transform moves: the step derives the body's velocity from the interpolation
    // transform it left behind, so what it pushes feels the move.
    const btTransform kit = ToKit(target);
    body->mBody->setWorldTransform(kit);
    body->mSetPose = target;
    body->mWrittenTransform = body->mBody->getWorldTransform();
    body->mPoseHeld = true;
}

// Packs a speed into a byte on a logarithmic scale with eight codes per doubling, 96 standing for
// 1. For 10, 8 x log2(10) = 26.58 rounds to 27 and gives 123. Zero, negative and not-a-number
// inputs give 0, while any positive value is held within 1 to 255, so a tiny limit does not turn
// into a full stop.
uint8_t EncodeVelocityCode(float value) {
    if (!(value > 0.0f)) return 0;
    const float code = std::round(8.0f * std::log2(value)) + 96.0f;
    return static_cast<uint8_t>(std::fmin(255.0f, std::fmax(1.0f, code)));
}
float DecodeVelocityCode(uint8_t code) {
    // Undoes the code: 123 gives 2^(27/8), about 10.37. Code 0 is set apart and means no speed at
    // all.
    return code == 0 ? 0.0f : std::exp2((static_cast<float>(code) - 96.0f) / 8.0f);
}
void SetMaxLinearVelocity(cBody* body, float value) { body->mMaxLinearVelocity = EncodeVelocityCode(value); }
float GetMaxLinearVelocity(const cBody* body) { return DecodeVelocityCode(body->mMaxLinearVelocity); }
void SetMaxAngularVelocity(cBody* body, float value) { body->mMaxAngularVelocity = EncodeVelocityCode(value); }
float GetMaxAngularVelocity(const cBody* body) { return DecodeVelocityCode(body->mMaxAngularVelocity); }

// ---- Phantoms ----

cPhantom* CreateAabbPhantom(const tVector& min, const tVector& max, void* user, int32_t part) {
    auto* phantom = new cPhantom();
    phantom->mMin = ToKit(min);
    phantom->mMax = ToKit(max);
    phantom->mUser = user;
    phantom->mPart = part;
    return phantom;
}
cPhantom* CreateShapePhantom(cShape* shape, const tTransform& pose, void* user, int32_t part) {
    // A phantom without a shape would count as a box phantom, so none is made.
    if (!shape) return nullptr;
    auto* phantom = new cPhantom();
    phantom->mShape = shape;
    phantom->mPose = pose;
    phantom->mUser = user;
    phantom->mPart = part;
    return phantom;
}
void DestroyPhantom(cPhantom* phantom) {
    // Ignored while the phantom is in the world, whose list still points at it.
    if (phantom && !phantom->mInWorld) delete phantom;
}
bool IsInWorld(const cPhantom* phantom) { return phantom && phantom->mInWorld; }
void* GetUser(const cPhantom* phantom) { return phantom ? phantom->mUser : nullptr; }
void SetPhantomAabb(cPhantom* phantom, const tVector& min, const tVector& max) {
    // A shape phantom gets its bounds from the shape and pose, so a box given to one is ignored.
    if (!phantom || phantom->mShape) return;
    phantom->mMin = ToKit(min);
    phantom->mMax = ToKit(max);
}
void GetPhantomAabb(const cPhantom* phantom, tVector& min, tVector& max) {
    // The stored box: zero for a null phantom, and zero as well for a shape phantom, which does
    // not use it.
    min = phantom ? FromKit(phantom->mMin) : tVector{};
    max = phantom ? FromKit(phantom->mMax) : tVector{};
}
void SetPhantomTransform(cPhantom* phantom, const tTransform& pose) {
    if (phantom) phantom->mPose = pose;
}
tTransform GetPhantomTransform(const cPhantom* phantom) { return phantom ? phantom->mPose : tTransform{}; }
const cShape* GetPhantomShape(const cPhantom* phantom) { return phantom ? phantom->mShape : nullptr; }
void SetPhantomShape(cPhantom* phantom, cShape* shape) {
    // Swaps one shape for another, but does not turn a box phantom into a shape phantom.
    if (phantom && phantom->mShape && shape) phantom->mShape = shape;
}

// ---- Reports and the debug display ----

void SetReportHandler(tReportHandler handler) { Reports().handler = handler; }
void SetReportEnabled(uint32_t id, bool enabled) {
    if (enabled)
        Reports().disabled.erase(id);
    else
        Reports().disabled.insert(id);
}
void Report(uint32_t id, const char* text) {
    tReportState& state = Reports();
    if (state.handler && !state.disabled.count(id)) state.handler(id, text ? text : "");
}

void DisplayText(const char* text, uint32_t colour, int32_t id, int32_t tag) {
    // The count runs on past the size of the ring and is reduced only here and in GetDisplayText,
    // so the number of texts ever shown stays known.
    tDisplayText& slot = gDisplay.texts[gDisplay.count % DISPLAY_TEXTS];
    std::snprintf(slot.text, sizeof(slot.text), "%s", text ? text : "");
    slot.colour = colour;
    slot.id = id;
    slot.tag = tag;
    gDisplay.count += 1;
}
int32_t GetDisplayTextCount() { return gDisplay.count; }
const tDisplayText* GetDisplayText(int32_t index) {
    if (index < 0 || index >= DISPLAY_TEXTS || index >= gDisplay.count) return nullptr;
    // Index 0 is the newest. For a ring of N slots after N + 1 texts, index 0 reads slot 0, which
    // took the last text, and index N - 1 reads slot 1, the oldest one left.
    return &gDisplay.texts[(gDisplay.count - 1 - index) % DISPLAY_TEXTS];
}
void ClearDisplayTexts() { gDisplay = tDisplayState{}; }

// ---- Memory ----

void SetAllocatorHooks(tAllocateHook allocate, tFreeHook release) {
    // Both hooks or neither: an allocator without its free function would leave its blocks with no
    // way back. Two nulls bring back malloc and free. Live blocks are not affected, as their
    // headers name their own free function.
    if ((allocate == nullptr) != (release == nullptr)) return;
    gAllocate = allocate;
    gFree = release;
    InstallHooks();
}

tMemoryStatistics GetMemoryStatistics() {
    std::lock_guard<std::mutex> guard(gStatisticsMutex);
    return gStatistics;
}

void* AllocateMemory(size_t size) { return KitAllocate(size); }
// The block's header knows its size; the one given is the caller's promise of it.
void DeallocateMemory(void* address, size_t) { KitFree(address); }

// ---- The world ----

cWorld* cWorld::Create(const tWorldInfo& info) {
    // One world at a time: the state and Bullet's contact callbacks are process-wide.
    if (gWorld) return nullptr;
    InstallHooks();
    gState = new tWorldState(info.halfExtent);
    btContactSolverInfo& solver = gState->world.getSolverInfo();
    solver.m_numIterations = info.solverIterations;
    solver.m_tau = info.tau;
    solver.m_damping = info.damping;
    // A fixed solver order: no randomised constraint order.
    solver.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    // Friction directions a point was given (conveyors) are used; every other point is made anew by
    // each step's narrowphase, so its directions are worked out afresh as before.
    solver.m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    gState->world.setGravity(ToKit(info.gravity));
    gState->world.getPairCache()->setOverlapFilterCallback(&gState->filter);
    // These three links connect Bullet to the functions above: the solver's call for each
    // manifold, a point added or refreshed, and a point dropped.
    gState->solver.mProcess = ProcessManifold;
    gContactAddedCallback = ContactAdded;
    gContactDestroyedCallback = ContactDestroyed;
    gWorld = new cWorld();
    return gWorld;
}

cWorld* cWorld::Get() { return gWorld; }

// Takes the world apart from the outside in: joints before the bodies they refer to, then bodies,
// phantoms and actions, and the Bullet world last. Bodies and phantoms are let go, not deleted:
// they remain their makers' and can be destroyed afterwards.
void cWorld::Destroy() {
    if (!gWorld) return;
    // Points still in contact go quietly: nobody is left to hear of them.
    gState->removedHook = nullptr;
    for (btTypedConstraint* joint : gState->joints) {
        if (!joint) continue;
        // A joint must be out of the Bullet world before it is deleted, as the world keeps a
        // pointer to it.
        if (joint->isEnabled()) gState->world.removeConstraint(joint);
        delete joint;
    }
    for (cBody* body : gState->bodies) {
        gState->world.removeRigidBody(body->mBody);
        body->mSlot = -1;
    }
    for (cPhantom* phantom : gState->phantoms) phantom->mInWorld = false;
    for (btActionInterface* action : gState->actions) {
        gState->world.removeAction(action);
        delete action;
    }
    gContactAddedCallback = nullptr;
    delete gState;
    gState = nullptr;
    // Cleared after the state has gone, so that a point dropped on the way down still has its
    // record freed.
    gContactDestroyedCallback = nullptr;
    delete gWorld;
    gWorld = nullptr;
}

void cWorld::Lock() {
    gState->lock.lock();
    // Changed while the lock is held, here after taking it and in Unlock before giving it back, so
    // two threads do not write it at once.
    gState->depth += 1;
    gState->locks += 1;
}
uint32_t cWorld::GetLockCount() const { return gState->locks; }
void cWorld::Unlock() {
    gState->depth -= 1;
    gState->lock.unlock();
}
int32_t cWorld::GetLockDepth() const { return gState->depth; }

namespace {
// The first contacts of the pairs a batch made, as the step's own collision pass would find them.
void CollideNewPairs() {
    tKitVector<cNewPairs::tPair> pairs;
    pairs.swap(gState->newPairs.mPairs);  // a contact hook may add bodies of its own meanwhile
    btOverlappingPairCache* cache = gState->broadphase.getOverlappingPairCache();
    const btNearCallback collide = gState->dispatcher.getNearCallback();
    for (const cNewPairs::tPair& found : pairs) {
        // Looked up again because the pair may have gone since it was noted, even through a
        // contact hook run earlier in this loop.
        btBroadphasePair* pair = cache->findPair(found.proxies[0], found.proxies[1]);
        if (pair) collide(*pair, gState->dispatcher, gState->world.getDispatchInfo());
    }
    pairs.clear();
    if (gState->newPairs.mPairs.empty()) gState->newPairs.mPairs.swap(pairs);  // keeps the capacity
}
}  // namespace

// Puts the batch into the world, noting the pairs the broadphase makes, and then collides just
// those pairs, so contacts exist before the first step. The contact-added hook can therefore fire
// inside this call.
void cWorld::AddBodies(cBody* const* bodies, int32_t count) {
    gState->broadphase.setOverlappingPairUserCallback(&gState->newPairs);
    for (int32_t i = 0; i < count; ++i) {
        cBody* body = bodies[i];
        // A body listed twice is in the world by its second turn and is skipped, as is a null.
        if (!body || IsInWorld(body)) continue;
        gState->world.addRigidBody(body->mBody);
        body->mSlot = static_cast<int32_t>(gState->bodies.size());
        gState->bodies.push_back(body);
        // Must follow addRigidBody, which both makes IsInWorld true and sets the world's gravity
        // on the body.
        ApplyGravityFactor(body);
        btVector3 min, max, worldMin, worldMax;
        body->mBody->getAabb(min, max);
        gState->broadphase.getBroadphaseAabb(worldMin, worldMax);
        // The sweep works within fixed bounds and holds boxes to them. The body is added all the
        // same; the report is a notice, not a refusal.
        if (min.x() < worldMin.x() || max.x() > worldMax.x() || min.y() < worldMin.y() || max.y() > worldMax.y() ||
            min.z() < worldMin.z() || max.z() > worldMax.z()) {
            Report(REPORT_OUTSIDE_BROADPHASE, "A body reaches outside the broadphase and collides with nothing there");
        }
    }
    // Unhooked before the pairs are collided, so pairs made by ordinary steps are not noted.
    gState->broadphase.setOverlappingPairUserCallback(nullptr);
    CollideNewPairs();
    gState->pairGeneration += 1;
}

void cWorld::RemoveBodies(cBody* const* bodies, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        cBody* body = bodies[i];
        if (!body || !IsInWorld(body)) continue;
        gState->world.removeRigidBody(body->mBody);
        // The last body fills the gap: removing A from [A, B, C] leaves [C, B] with C in slot 0.
        // The order of the list is thus not the order of adding. The slot of the leaving body is
        // cleared last, which also keeps the case right where it is itself the last.
        cBody* last = gState->bodies.back();
        gState->bodies[body->mSlot] = last;
        last->mSlot = body->mSlot;
        gState->bodies.pop_back();
        body->mSlot = -1;
        body->mUncollided = false;
    }
    gState->pairGeneration += 1;
}

int32_t cWorld::GetNumBodies() const { return static_cast<int32_t>(gState->bodies.size()); }

void cWorld::AddPhantoms(cPhantom* const* phantoms, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        cPhantom* phantom = phantoms[i];
        if (!phantom || phantom->mInWorld) continue;
        phantom->mInWorld = true;
        gState->phantoms.push_back(phantom);
    }
}

void cWorld::RemovePhantoms(cPhantom* const* phantoms, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        cPhantom* phantom = phantoms[i];
        if (!phantom || !phantom->mInWorld) continue;
        phantom->mInWorld = false;
        auto found = std::find(gState->phantoms.begin(), gState->phantoms.end(), phantom);
        // Erased in place, unlike the swap for bodies, so the remaining phantoms keep the order
        // they were added in.
        if (found != gState->phantoms.end()) gState->phantoms.erase(found);
    }
}

int32_t cWorld::GetNumPhantoms() const { return static_cast<int32_t>(gState->phantoms.size()); }

void cWorld::Step(float dt) {
    // Written this way round so that a dt that is not a number is refused along with zero and
    // negative ones.
    if (!(dt > 0.0f)) return;
    // One fixed substep of exactly dt: the caller clamps the frame's step.
    gState->world.stepSimulation(dt, 0, dt);
    gState->pairGeneration += 1;
    // Speed limits are applied to the outcome of the step, so within the step a body may still
    // have moved faster. A limit of 10, decoded as 10.37, scales a speed of 20 by about 0.52 and
    // keeps its direction. A limit of 0 stops the body, and a resting one never reaches the
    // division.
    for (cBody* body : gState->bodies) {
        body->mUncollided = false;
        if (body->mMotion != eMotion::DYNAMIC) continue;
        btRigidBody* kit = body->mBody;
        const btScalar maxLinear = DecodeVelocityCode(body->mMaxLinearVelocity);
        const btScalar maxAngular = DecodeVelocityCode(body->mMaxAngularVelocity);
        const btScalar linear = kit->getLinearVelocity().length();
        const btScalar angular = kit->getAngularVelocity().length();
        if (linear > maxLinear) kit->setLinearVelocity(kit->getLinearVelocity() * (maxLinear / linear));
        if (angular > maxAngular) kit->setAngularVelocity(kit->getAngularVelocity() * (maxAngular / angular));
    }
}

void cWorld::SetGravity(const tVector& gravity) {
    gState->world.setGravity(ToKit(gravity));
    // Bullet passes the new gravity to the bodies that follow the world's; those with a factor of
    // their own are flagged out of that and renewed here.
    for (cBody* body : gState->bodies)
        if (body->mGravityFactor != 1.0f) ApplyGravityFactor(body);
}
tVector cWorld::GetGravity() const { return FromKit(gState->world.getGravity()); }

void cWorld::SetPairFilter(tPairFilter filter, void* context) {
    // Takes effect for pairs made from now on. Pairs already in the cache keep the earlier answer
    // until UpdateFilter is called for a body.
    gState->filter.mFilter = filter;
    gState->filter.mContext = context;
}

void cWorld::UpdateFilter(cBody* body) {
    if (!body || !IsInWorld(body)) return;
    // Makes the body's proxy anew, which drops its pairs and asks the filter again. The points go
    // with the pairs, hence the uncollided mark.
    gState->world.refreshBroadphaseProxy(body->mBody);
    body->mUncollided = true;
    gState->pairGeneration += 1;
}

void cWorld::SetContactAddedHook(tContactAddedHook hook, void* context) {
    gState->contactHook = hook;
    gState->contactContext = context;
}
void cWorld::SetContactProcessHook(tContactProcessHook hook, void* context) {
    gState->processHook = hook;
    gState->processContext = context;
}
void cWorld::SetContactRemovedHook(tContactRemovedHook hook, void* context) {
    gState->removedHook = hook;
    gState->removedContext = context;
}

bool cWorld::CastRayClosest(const tVector& from, const tVector& to, tRayHit* hit, tRayFilter filter, void* context,
                            const cPhantom* region) const {
    tRayHit hits[1];
    // Goes through the full gathering and sorting with room for one hit, so its result agrees with
    // the first of CastRayAll. On a miss the caller's hit is left as it was.
    const int32_t count = CastRayAll(from, to, hits, 1, filter, context, region);
    if (count == 0) return false;
    *hit = hits[0];
    return true;
}

int32_t cWorld::CastRayAll(const tVector& from, const tVector& to, tRayHit* hits, int32_t maxHits, tRayFilter filter,
                           void* context, const cPhantom* region) const {
    if (maxHits <= 0) return 0;
    // Collects all hits, sorts them by fraction and cuts the list after sorting, so with little
    // room the nearest are the ones kept. Fractions 0.7, 0.2 and 0.5 with room for two give 0.2
    // and 0.5.
    cAllHitsCallback callback(tCandidates{filter, context, region, nullptr});
    const btVector3 start = ToKit(from), end = ToKit(to);
    gState->world.rayTest(start, end, callback);
    // Indices are sorted instead of the hits so that mHits and mObjects stay parallel. The stable
    // sort keeps equal fractions in the order Bullet found them.
    std::vector<int32_t> order(callback.mHits.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return callback.mHits[a].fraction < callback.mHits[b].fraction; });
    const int32_t count = std::min<int32_t>(maxHits, static_cast<int32_t>(order.size()));
    for (int32_t i = 0; i < count; ++i) {
        hits[i] = callback.mHits[order[i]];
        hits[i].position = FromKit(start.lerp(end, hits[i].fraction));
        const btCollisionObject* object = callback.mObjects[order[i]];
        // Done for the hits that are returned and not for the rest, as it casts the ray again at
        // each level of a compound.
        WalkKeys(object, object->getCollisionShape(), object->getWorldTransform(), start, end, hits[i].fraction,
                 hits[i].keys, 0);
    }
    return count;
}

int32_t cWorld::CastRayPhantoms(const tVector& from, const tVector& to, tPhantomRayHit* hits, int32_t maxHits) const {
    if (maxHits <= 0) return 0;
    const btVector3 start = ToKit(from), end = ToKit(to);
    btTransform startPose, endPose;
    startPose.setIdentity();
    startPose.setOrigin(start);
    endPose.setIdentity();
    endPose.setOrigin(end);
    std::vector<tPhantomRayHit> found;
    for (const cPhantom* phantom : gState->phantoms) {
        // Box phantoms have no surface to hit and are passed over.
        if (!phantom->mInWorld || !phantom->mShape) continue;
        btCollisionShape* shape = phantom->mShape->mShape;
        const btTransform pose = ToKit(phantom->mPose);
        if (shape->isConvex()) {
            btGjkEpaSolver2::sResults inside;
            // A ray that starts inside a convex phantom does not hit it: the signed distance of
            // its start is negative there. Shapes that are not convex skip this test.
            if (btGjkEpaSolver2::SignedDistance(start, 0.0f, static_cast<const btConvexShape*>(shape), pose, inside) < 0.0f)
                continue;
        }
        // Bullet's single ray test wants a collision object, which a phantom has none of, so one
        // is made on the stack for the call.
        btCollisionObject probe;
        probe.setCollisionShape(shape);
        probe.setWorldTransform(pose);
        btCollisionWorld::ClosestRayResultCallback closest(start, end);
        btCollisionWorld::rayTestSingle(startPose, endPose, &probe, shape, pose, closest);
        if (!closest.hasHit()) continue;
        tPhantomRayHit hit;
        hit.phantom = phantom;
        hit.fraction = closest.m_closestHitFraction;
        hit.position = FromKit(start.lerp(end, hit.fraction));
        hit.normal = FromKit(closest.m_hitNormalWorld);
        found.push_back(hit);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const tPhantomRayHit& a, const tPhantomRayHit& b) { return a.fraction < b.fraction; });
    const int32_t count = std::min<int32_t>(maxHits, static_cast<int32_t>(found.size()));
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}

int32_t cWorld::CastShape(const cShape* shape, const tTransform& from, const tVector& to, tShapeHit* hits,
                          int32_t maxHits, tRayFilter filter, void* context, const cPhantom* region,
                          float tolerance) const {
    // Bullet sweeps convex shapes only; a mesh or compound finds nothing.
    if (!shape || !shape->mShape->isConvex() || maxHits <= 0) return 0;
    cAllCastsCallback callback(tCandidates{filter, context, region, nullptr});
    const btTransform start = ToKit(from);
    // The end pose takes the start's rotation and a new position, so the shape slides without
    // turning.
    btTransform end = start;
    end.setOrigin(ToKit(to));
    gState->world.convexSweepTest(static_cast<const btConvexShape*>(shape->mShape), start, end, callback, tolerance);
    std::stable_sort(callback.mHits.begin(), callback.mHits.end(),
                     [](const tShapeHit& a, const tShapeHit& b) { return a.fraction < b.fraction; });
    const int32_t count = std::min<int32_t>(maxHits, static_cast<int32_t>(callback.mHits.size()));
    std::copy(callback.mHits.begin(), callback.mHits.begin() + count, hits);
    return count;
}

int32_t cWorld::GetShapeContacts(const cShape* shape, const tTransform& pose, tShapeHit* hits, int32_t maxHits,
                                 tRayFilter filter, void* context, const cPhantom* region) const {
    if (!shape || maxHits <= 0) return 0;
    btCollisionObject probe;
    probe.setCollisionShape(shape->mShape);
    probe.setWorldTransform(ToKit(pose));
    // The probe is named as self, by which the callback tells the two sides of a point apart; the
    // normals then point towards the placed shape.
    cContactsCallback callback(tCandidates{filter, context, region, &probe});
    gState->world.contactTest(&probe, callback);
    std::stable_sort(callback.mHits.begin(), callback.mHits.end(),
                     [](const tShapeHit& a, const tShapeHit& b) { return a.fraction < b.fraction; });
    const int32_t count = std::min<int32_t>(maxHits, static_cast<int32_t>(callback.mHits.size()));
    std::copy(callback.mHits.begin(), callback.mHits.begin() + count, hits);
    return count;
}

namespace {
// Every point within the distance, several a body.
class cNearContactsCallback : public btCollisionWorld::ContactResultCallback {
public:
    explicit cNearContactsCallback(const tCandidates& candidates) : mCandidates(candidates) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) && mCandidates.Accepts(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // Keeps positive gaps up to the threshold as well as penetrations, in contrast to the
        // penetration callback above.
        if (point.getDistance() > m_closestDistanceThreshold) return 0.0f;
        const bool selfFirst = wrap0->getCollisionObject() == mCandidates.self;
        tShapeHit hit;
        hit.body = BodyOf(selfFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject());
        hit.fraction = point.getDistance();
        hit.key = selfFirst ? index1 : index0;
        hit.normal = FromKit(selfFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
        hit.position = FromKit(selfFirst ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
        mHits.push_back(hit);
        return 0.0f;
    }
    std::vector<tShapeHit> mHits;
    tCandidates mCandidates;
};
}  // namespace

// Finds points with a gap still open, which an ordinary contact query would leave out. Bodies
// whose boxes come near are collected, sorted by proxy id and then tested against the shape one at
// a time, so the outcome does not hang on the order the broadphase visits them.
int32_t cWorld::GetShapeNearContacts(const cShape* shape, const tTransform& pose, float maxDistance, tShapeHit* hits,
                                     int32_t maxHits, tRayFilter filter, void* context) const {
    if (!shape || maxHits <= 0) return 0;
    btCollisionObject probe;
    probe.setCollisionShape(shape->mShape);
    probe.setWorldTransform(ToKit(pose));
    const tCandidates candidates{filter, context, nullptr, &probe};
    cNearContactsCallback callback(candidates);
    callback.m_closestDistanceThreshold = maxDistance;
    // The kit keeps no point farther than a manifold's breaking threshold, which it makes from this
    // global as a manifold is made: raised for this query alone. Candidates come from the shape's box
    // grown by the distance.
    const btScalar savedThreshold = gContactBreakingThreshold;
    // New proxies take their margin from the same global, so a filter must not add bodies while
    // this query runs. It is put back below, before the results are sorted.
    gContactBreakingThreshold = 1000.0f;
    btVector3 min, max;
    shape->mShape->getAabb(probe.getWorldTransform(), min, max);
    const btVector3 grow(maxDistance, maxDistance, maxDistance);
    struct cCollect : public btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            if (candidates->Accepts(proxy)) found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        const tCandidates* candidates = nullptr;
        std::vector<btCollisionObject*> found;
    } collect;
    collect.candidates = &candidates;
    gState->broadphase.aabbTest(min - grow, max + grow, collect);
    std::sort(collect.found.begin(), collect.found.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getBroadphaseHandle()->m_uniqueId < b->getBroadphaseHandle()->m_uniqueId;
    });
    // Runs after the collecting is over, so the broadphase is not being walked while pairs are
    // tested.
    for (btCollisionObject* object : collect.found) gState->world.contactPairTest(&probe, object, callback);
    gContactBreakingThreshold = savedThreshold;
    std::stable_sort(callback.mHits.begin(), callback.mHits.end(),
                     [](const tShapeHit& a, const tShapeHit& b) { return a.fraction < b.fraction; });
    const int32_t count = std::min<int32_t>(maxHits, static_cast<int32_t>(callback.mHits.size()));
    std::copy(callback.mHits.begin(), callback.mHits.begin() + count, hits);
    return count;
}

namespace {
// Each body's manifolds, grouped by the body's slot in one counting pass over the dispatcher's list.
void IndexManifolds() {
    // Nothing to do while the pairs are those of the last build, so many asks in one frame cost
    // one pass.
    if (gState->indexedGeneration == gState->pairGeneration) return;
    gState->indexedGeneration = gState->pairGeneration;
    const int32_t bodyCount = static_cast<int32_t>(gState->bodies.size());
    tKitVector<int32_t>& start = gState->manifoldStart;
    // One entry more than there are bodies, so that body k's end can be read at k + 1 even for the
    // last.
    start.assign(static_cast<size_t>(bodyCount) + 1, 0);
    const int manifolds = gState->dispatcher.getNumManifolds();
    // Gives -1 for an object that is not a listed body, such as the one that joints to the world
    // hold, so its manifolds are filed under the partner alone.
    auto slotOf = [bodyCount](const btCollisionObject* object) {
        const cBody* body = BodyOf(object);
        return body && body->mSlot >= 0 && body->mSlot < bodyCount && body->mBody == object ? body->mSlot : -1;
    };
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = gState->dispatcher.getManifoldByIndexInternal(m);
        if (manifold->getNumContacts() == 0) continue;
        for (const btCollisionObject* object : {manifold->getBody0(), manifold->getBody1()}) {
            const int32_t slot = slotOf(object);
            // Counts go one place ahead of the slot, so the running sum below turns them into
            // starts: counts 2, 0 and 1 stand as [0, 2, 0, 1] and become [0, 2, 2, 3].
            if (slot >= 0) start[slot + 1] += 1;
        }
    }
    for (int32_t k = 0; k < bodyCount; ++k) start[k + 1] += start[k];
    gState->manifoldsByBody.resize(static_cast<size_t>(start[bodyCount]));
    // Write positions, one a body, copied from the starts so that the starts stay intact for the
    // readers.
    tKitVector<int32_t> next(start.begin(), start.end() - 1);
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = gState->dispatcher.getManifoldByIndexInternal(m);
        // Must skip exactly what the counting pass skipped, or the writes would run past the room
        // counted for a body.
        if (manifold->getNumContacts() == 0) continue;
        for (const btCollisionObject* object : {manifold->getBody0(), manifold->getBody1()}) {
            const int32_t slot = slotOf(object);
            if (slot >= 0) gState->manifoldsByBody[next[slot]++] = manifold;
        }
    }
}
}  // namespace

int32_t cWorld::GetBodyContacts(const cBody* body, float maxDistance, tShapeHit* hits, int32_t maxHits,
                                tRayFilter filter, void* context) const {
    // Reads the points the last collision pass left, measures them again at the present poses, and
    // returns those within the distance, nearest first. No collision runs here unless the body is
    // marked uncollided.
    if (!body || !IsInWorld(body) || !hits || maxHits <= 0) return 0;
    if (body->mUncollided) {
        // No pass has found its pairs since it came back: the shape is asked where it stands.
        struct tNotSelf {
            // The placed-shape query uses a probe of its own, so the body itself would turn up as
            // its own nearest contact. This wrapper refuses it before the caller's filter is
            // asked.
            const cBody* self;
            tRayFilter filter;
            void* context;
            static bool Accepts(const cBody* candidate, void* data) {
                const auto* self = static_cast<const tNotSelf*>(data);
                return candidate != self->self && (!self->filter || self->filter(candidate, self->context));
            }
        } notSelf{body, filter, context};
        return GetShapeNearContacts(GetShape(body), GetTransform(body), maxDistance, hits, maxHits, tNotSelf::Accepts,
                                    &notSelf);
    }
    IndexManifolds();
    const int32_t slot = body->mSlot;
    if (slot < 0 || slot + 1 >= static_cast<int32_t>(gState->manifoldStart.size())) return 0;
    const int32_t first = gState->manifoldStart[slot], end = gState->manifoldStart[slot + 1];
    // The partners in the order their proxies were made, as the placed-shape query takes them.
    btPersistentManifold* own[64];
    int32_t ownCount = 0;
    // Takes at most 64 manifolds, which bounds the found array below: 64 times the most points a
    // manifold holds, so count cannot run past its end.
    for (int32_t i = first; i < end && ownCount < 64; ++i) own[ownCount++] = gState->manifoldsByBody[i];
    auto partnerOf = [body](const btPersistentManifold* manifold) {
        return manifold->getBody0() == body->mBody ? manifold->getBody1() : manifold->getBody0();
    };
    std::sort(own, own + ownCount, [&](const btPersistentManifold* a, const btPersistentManifold* b) {
        return partnerOf(a)->getBroadphaseHandle()->m_uniqueId < partnerOf(b)->getBroadphaseHandle()->m_uniqueId;
    });
    tShapeHit found[64 * MAX_MANIFOLD_POINTS];
    int32_t count = 0;
    for (int32_t i = 0; i < ownCount; ++i) {
        const btPersistentManifold* manifold = own[i];
        const btCollisionObject* partner = partnerOf(manifold);
        const cBody* other = BodyOf(partner);
        if (!other || (filter && !filter(other, context))) continue;
        const bool selfFirst = manifold->getBody0() == body->mBody;
        const btTransform& poseA = manifold->getBody0()->getWorldTransform();
        const btTransform& poseB = manifold->getBody1()->getWorldTransform();
        const btScalar drift = manifold->getContactBreakingThreshold();
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            const tPointRecord* record = RecordOf(point);
            if (record && record->rejected) continue;  // the solver holds nothing up by it
            // Where the two bodies stand now, as the kit's refresh of the point measures it.
            const btVector3 onA = poseA(point.m_localPointA);
            const btVector3 onB = poseB(point.m_localPointB);
            // Bodies may have moved since the pass, so the gap is taken anew along the stored
            // normal: a point at height 1.02 on A over one at 1.00 on B with the normal up gives
            // 0.02.
            const btScalar distance = (onA - onB).dot(point.m_normalWorldOnB);
            if (distance > maxDistance) continue;
            // What remains of the offset once the gap is taken out is how far the two points slid
            // apart sideways. Past the breaking threshold the point no longer describes this
            // contact and is dropped; squares are compared to save the root.
            const btVector3 lateral = onB - (onA - point.m_normalWorldOnB * distance);
            if (lateral.length2() > drift * drift) continue;
            tShapeHit& hit = found[count++];
            hit.body = other;
            hit.fraction = distance;
            // The key names the part of the other body that is touched, so it comes from the side
            // that is not ours.
            hit.key = selfFirst ? point.m_index1 : point.m_index0;
            hit.normal = FromKit(selfFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
            hit.position = FromKit(selfFirst ? onB : onA);
        }
    }
    std::stable_sort(found, found + count, [](const tShapeHit& a, const tShapeHit& b) { return a.fraction < b.fraction; });
    count = std::min(count, maxHits);
    std::copy(found, found + count, hits);
    return count;
}

namespace {
// The world's pair filter between a body and each candidate, for the penetration query.
bool PairFilterAccepts(const cBody* candidate, void* context) {
    const cBody* body = static_cast<const cBody*>(context);
    return !gState->filter.mFilter || gState->filter.mFilter(body, candidate, gState->filter.mContext);
}
}  // namespace

int32_t cWorld::GetPenetrations(const cBody* body, const cBody** bodies, int32_t maxBodies) const {
    if (!body || !IsInWorld(body) || maxBodies <= 0) return 0;
    // The body travels through the context to PairFilterAccepts, so the bodies found are those the
    // world would let collide with it.
    cContactsCallback callback(tCandidates{PairFilterAccepts, const_cast<cBody*>(body), nullptr, body->mBody});
    gState->world.contactTest(body->mBody, callback);
    const int32_t count = std::min<int32_t>(maxBodies, static_cast<int32_t>(callback.mHits.size()));
    // In the order found, one entry a body, not sorted by depth.
    for (int32_t i = 0; i < count; ++i) bodies[i] = callback.mHits[i].body;
    return count;
}

namespace {
// The bodies whose boxes meet a box, as the candidates allow, in the order their proxies were made.
int32_t CollectInBox(const btVector3& min, const btVector3& max, const tCandidates& candidates, const cBody** bodies,
                     int32_t maxBodies) {
    if (maxBodies <= 0) return 0;
    struct cCollect : public btBroadphaseAabbCallback {
        // Returning true keeps the broadphase going; the room is applied after the sort, so which
        // bodies are left out does not depend on the order of the walk.
        bool process(const btBroadphaseProxy* proxy) override {
            if (candidates->Accepts(proxy)) found.push_back(proxy);
            return true;
        }
        const tCandidates* candidates = nullptr;
        std::vector<const btBroadphaseProxy*> found;
    } collect;
    collect.candidates = &candidates;
    gState->broadphase.aabbTest(min, max, collect);
    std::sort(collect.found.begin(), collect.found.end(),
              [](const btBroadphaseProxy* a, const btBroadphaseProxy* b) { return a->m_uniqueId < b->m_uniqueId; });
    const int32_t count = std::min<int32_t>(maxBodies, static_cast<int32_t>(collect.found.size()));
    for (int32_t i = 0; i < count; ++i)
        bodies[i] = BodyOf(static_cast<btCollisionObject*>(collect.found[i]->m_clientObject));
    return count;
}
}  // namespace

int32_t cWorld::QueryAabb(const tVector& min, const tVector& max, const cBody** bodies, int32_t maxBodies,
                          tRayFilter filter, void* context) const {
    return CollectInBox(ToKit(min), ToKit(max), tCandidates{filter, context, nullptr, nullptr}, bodies, maxBodies);
}

int32_t cWorld::GetPhantomOverlaps(const cPhantom* phantom, const cBody** bodies, int32_t maxBodies, tRayFilter filter,
                                   void* context) const {
    if (!phantom || !phantom->mInWorld) return 0;
    btVector3 min, max;
    PhantomBounds(*phantom, min, max);
    // Passing the phantom as region as well applies the exact box test to each candidate on top of
    // the broadphase's own.
    return CollectInBox(min, max, tCandidates{filter, context, phantom, nullptr}, bodies, maxBodies);
}

// Adds up the points over all manifolds between the two, in either order, as a compound can have
// several with one partner. It walks the whole list, and refused points count too, unlike in
// GetBodyContacts.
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

namespace {

// Keeps one point of each body at a fixed distance: one row along the line between the points.
class cStiffSpring : public btTypedConstraint {
public:
    // The type handed to Bullet differs from those of the six-dof and cone-twist joints, so the
    // type checks before the casts further down turn this joint away.
    cStiffSpring(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB, btScalar length)
        : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), mPivotA(pivotA), mPivotB(pivotB), mLength(length) {}
    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = 1;
        // Six less the one row used, which is how Bullet's joints fill this field.
        info->nub = 5;
    }
    void getInfo2(btConstraintInfo2* info) override {
        const btTransform& poseA = m_rbA.getCenterOfMassTransform();
        const btTransform& poseB = m_rbB.getCenterOfMassTransform();
        const btVector3 pointA = poseA * mPivotA, pointB = poseB * mPivotB;
        const btVector3 between = pointB - pointA;
        const btScalar length = between.length();
        // When the two points coincide there is no direction between them, so up is taken in place
        // of dividing by zero.
        const btVector3 normal = length > SIMD_EPSILON ? between / length : btVector3(0, 1, 0);
        const btVector3 armA = pointA - poseA.getOrigin(), armB = pointB - poseB.getOrigin();
        // Chosen with the linear axes so that the row measures how fast the distance grows: A
        // counts against the normal and B along it, each with the spin about its own arm.
        const btVector3 angularA = armA.cross(-normal), angularB = armB.cross(normal);
        for (int i = 0; i < 3; ++i) {
            info->m_J1linearAxis[i] = -normal[i];
            info->m_J1angularAxis[i] = angularA[i];
            if (info->m_J2linearAxis) info->m_J2linearAxis[i] = normal[i];
            info->m_J2angularAxis[i] = angularB[i];
        }
        // The speed wanted along the row to win back the error. A rest length of 1 at a distance
        // of 1.1, with 60 steps a second and an erp of 0.2, asks for 60 x 0.2 x -0.1 = -1.2,
        // drawing the points together. Bullet's default limits stay, so the row pushes as well as
        // pulls.
        info->m_constraintError[0] = info->fps * info->erp * (mLength - length);
    }
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    btVector3 mPivotA, mPivotB;
    btScalar mLength;
};

}  // namespace

namespace {

btMatrix3x3 BasisFromRows(const cWorld::tJointFrame& frame) {
    const tVector* r = frame.rows;
    // The rows are the frame's axes: the kit keeps its axes as columns.
    return btMatrix3x3(r[0].x, r[1].x, r[2].x, r[0].y, r[1].y, r[2].y, r[0].z, r[1].z, r[2].z);
}
btTransform FrameFromRows(const cWorld::tJointFrame& frame) {
    return btTransform(BasisFromRows(frame), ToKit(frame.origin));
}
// The inverse of FrameFromRows: columns are read back as rows, so a frame that is set comes back
// the same apart from rounding.
cWorld::tJointFrame RowsFromFrame(const btTransform& t) {
    cWorld::tJointFrame frame;
    for (int axis = 0; axis < 3; ++axis) frame.rows[axis] = FromKit(t.getBasis().getColumn(axis));
    frame.origin = FromKit(t.getOrigin());
    return frame;
}

// Lets an action of the game run inside Bullet's step. The world owns the adapter while the action
// stays with its maker, who must remove it before destroying it.
class cActionAdapter : public btActionInterface {
public:
    cActionAdapter(cWorld* world, cWorld::cAction* action) : mWorld(world), mAction(action) {}
    void updateAction(btCollisionWorld*, btScalar dt) override { mAction->Step(*mWorld, dt); }
    void debugDraw(btIDebugDraw*) override {}
    cWorld* mWorld;
    cWorld::cAction* mAction;
};

}  // namespace

int32_t cWorld::AddUprightJoint(cBody* body, const bool lockedAxes[3], float limit, const tJointFrame& a,
                                const tJointFrame& b) {
    if (!body) return -1;
    // The kit's six-dof joint orders its rotations x, y, z in the first frame, which are our forward,
    // up and side axes: the frames' rows map straight onto them.
    auto* joint =
        new btGeneric6DofSpring2Constraint(gState->fixedBody, *body->mBody, FrameFromRows(a), FrameFromRows(b), RO_XYZ);
    joint->setLinearLowerLimit(btVector3(1, 1, 1));  // lower above upper: free
    joint->setLinearUpperLimit(btVector3(-1, -1, -1));
    // All three rotations start out free, with lower above upper as for the linear axes. Locking
    // the first and third with a limit of 0.1 gives lower (-0.1, 1, -0.1) and upper (0.1, -1,
    // 0.1), which leaves the second free.
    btVector3 lower(1, 1, 1), upper(-1, -1, -1);
    for (int axis = 0; axis < 3; ++axis) {
        if (!lockedAxes[axis]) continue;
        lower[axis] = -limit;
        upper[axis] = limit;
    }
    joint->setAngularLowerLimit(lower);
    joint->setAngularUpperLimit(upper);
    // The true turns off collision between the two bodies the joint links.
    gState->world.addConstraint(joint, true);
    gState->joints.push_back(joint);
    return static_cast<int32_t>(gState->joints.size()) - 1;
}

void cWorld::SetJointFrames(int32_t joint, const tJointFrame& a, const tJointFrame& b) {
    // The type is checked because the list mixes kinds of joints and the cast below checks nothing
    // itself.
    if (!IsJointInWorld(joint) || gState->joints[joint]->getConstraintType() != D6_SPRING_2_CONSTRAINT_TYPE) return;
    static_cast<btGeneric6DofSpring2Constraint*>(gState->joints[joint])->setFrames(FrameFromRows(a), FrameFromRows(b));
}

bool cWorld::GetJointFrames(int32_t joint, tJointFrame& a, tJointFrame& b) const {
    if (!IsJointInWorld(joint) || gState->joints[joint]->getConstraintType() != D6_SPRING_2_CONSTRAINT_TYPE)
        return false;
    auto* six = static_cast<btGeneric6DofSpring2Constraint*>(gState->joints[joint]);
    a = RowsFromFrame(six->getFrameOffsetA());
    b = RowsFromFrame(six->getFrameOffsetB());
    return true;
}

void cWorld::AddAction(cAction* action) {
    auto* adapter = new cActionAdapter(this, action);
    gState->world.addAction(adapter);
    gState->actions.push_back(adapter);
}

void cWorld::RemoveAction(cAction* action) {
    for (size_t i = 0; i < gState->actions.size(); ++i) {
        auto* adapter = static_cast<cActionAdapter*>(gState->actions[i]);
        // Removes the first adapter for the action and stops, so an action added twice has to be
        // removed twice.
        if (adapter->mAction != action) continue;
        gState->world.removeAction(adapter);
        delete adapter;
        gState->actions.erase(gState->actions.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

int32_t cWorld::GetNumActions() const { return static_cast<int32_t>(gState->actions.size()); }

int32_t cWorld::AddJoint(const tJointInfo& info) {
    if (!info.bodies[0]) return -1;
    btRigidBody& a = *info.bodies[0]->mBody;
    // Without a second body the joint is tied to the world's own fixed body, which stands at the
    // origin, so the second pivot is then a place in the world.
    btRigidBody& b = info.bodies[1] ? *info.bodies[1]->mBody : gState->fixedBody;
    btTypedConstraint* joint = nullptr;
    if (info.kind == eJoint::STIFF_SPRING) {
        joint = new cStiffSpring(a, b, ToKit(info.pivots[0]), ToKit(info.pivots[1]), info.restLength);
    } else if (info.kind == eJoint::CONE_TWIST) {
        // The kit's cone-twist frames: the twist axis is each frame's x axis.
        auto* cone = new btConeTwistConstraint(a, b, ToKit(tTransform{info.pivots[0], info.frames[0]}),
                                               ToKit(tTransform{info.pivots[1], info.frames[1]}));
        // The same angle for both swings makes the cone round; the twist has its own limit.
        cone->setLimit(info.coneAngle, info.coneAngle, info.twistAngle);
        joint = cone;
    } else {
        // Whatever kind is not handled above becomes a ball joint.
        joint = new btPoint2PointConstraint(a, b, ToKit(info.pivots[0]), ToKit(info.pivots[1]));
    }
    gState->world.addConstraint(joint, true);
    gState->joints.push_back(joint);
    return static_cast<int32_t>(gState->joints.size()) - 1;
}

int32_t cWorld::AddBallJoint(cBody* a, cBody* b, const tVector& pivotA, const tVector& pivotB) {
    tJointInfo info;
    info.bodies[0] = a;
    info.bodies[1] = b;
    info.pivots[0] = pivotA;
    info.pivots[1] = pivotB;
    return AddJoint(info);
}

bool cWorld::IsJointInWorld(int32_t joint) const {
    // False for an id out of range and for a joint that was removed, so the methods that take an
    // id can test it here first.
    return joint >= 0 && joint < static_cast<int32_t>(gState->joints.size()) && gState->joints[joint];
}

void cWorld::RemoveJoint(int32_t joint) {
    if (!IsJointInWorld(joint)) return;
    gState->world.removeConstraint(gState->joints[joint]);
    delete gState->joints[joint];
    // The slot is emptied and not erased, as the ids of later joints are their places in the list.
    // Ids are not used again.
    gState->joints[joint] = nullptr;
}

// Asks Bullet, since the list here also counts the empty slots of removed joints.
int32_t cWorld::GetNumJoints() const { return gState->world.getNumConstraints(); }

void cWorld::SetJointMotor(int32_t joint, bool enabled, const tQuaternion& target) {
    if (!IsJointInWorld(joint) || gState->joints[joint]->getConstraintType() != CONETWIST_CONSTRAINT_TYPE) return;
    auto* cone = static_cast<btConeTwistConstraint*>(gState->joints[joint]);
    cone->enableMotor(enabled);
    // Turning the motor off leaves its target and strength as they are; the target given is then
    // ignored.
    if (!enabled) return;
    cone->setMaxMotorImpulse(JOINT_MOTOR_MAX_IMPULSE);
    cone->setMotorTarget(btQuaternion(target.x, target.y, target.z, target.w));
}

bool cWorld::IsJointMotorEnabled(int32_t joint) const {
    if (!IsJointInWorld(joint) || gState->joints[joint]->getConstraintType() != CONETWIST_CONSTRAINT_TYPE) return false;
    return static_cast<const btConeTwistConstraint*>(gState->joints[joint])->isMotorEnabled();
}

}  // namespace physics
