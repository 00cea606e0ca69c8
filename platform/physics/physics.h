// The physics kit the game calls: one world of rigid bodies and shapes with batch membership, stepping,
// contact listeners, a pair filter and ray casts. Nothing of the solver underneath shows through.
#pragma once

#include <cstddef>
#include <cstdint>

namespace physics {

struct tVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct tQuaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct tTransform {
    tVector position;
    tQuaternion rotation;
};

// Every convex shape starts with this collision margin.
constexpr float DEFAULT_MARGIN = 0.04f;
// A contact manifold between two bodies holds at most this many points.
constexpr int32_t MAX_MANIFOLD_POINTS = 4;

// Shapes are owned by their maker and not counted: a shape must outlive every body and compound using it.
class cShape;
cShape* CreateBoxShape(const tVector& halfExtents);
cShape* CreateSphereShape(float radius);
// A capsule between two points, built along whichever axis the points share.
cShape* CreateCapsuleShape(float radius, float height);
cShape* CreateCompoundShape();
void AddCompoundChild(cShape* compound, cShape* child, const tTransform& local);
void DestroyShape(cShape* shape);
float GetShapeMargin(const cShape* shape);
bool IsConvexShape(const cShape* shape);

enum class eMotion : uint8_t { FIXED, DYNAMIC, KEYFRAMED };

struct tBodyInfo {
    cShape* shape = nullptr;
    tTransform transform;
    eMotion motion = eMotion::FIXED;
    float mass = 0.0f;
    void* user = nullptr;  // the game object owning the body
    int32_t part = 0;      // which of the owner's bodies this is (a bone for ragdolls)
};

class cBody;
cBody* CreateBody(const tBodyInfo& info);
// A body must be out of the world before it is destroyed.
void DestroyBody(cBody* body);
bool IsInWorld(const cBody* body);
void* GetUser(const cBody* body);
int32_t GetPart(const cBody* body);
void SetUser(cBody* body, void* user, int32_t part);

// The pose read back is the pose last set, bit for bit, until a step moves the body.
void SetTransform(cBody* body, const tTransform& transform);
tTransform GetTransform(const cBody* body);
// Making a dynamic body fixed or keyframed keeps its dynamic motion for RestoreMotion.
void SetMotion(cBody* body, eMotion motion);
eMotion GetMotion(const cBody* body);
// Back to the kept dynamic motion; a body that never had one becomes fixed.
void RestoreMotion(cBody* body);
void SetMass(cBody* body, float mass);
float GetMass(const cBody* body);
void SetLinearVelocity(cBody* body, const tVector& velocity);
tVector GetLinearVelocity(const cBody* body);
void SetAngularVelocity(cBody* body, const tVector& velocity);
tVector GetAngularVelocity(const cBody* body);
void ApplyLinearImpulse(cBody* body, const tVector& impulse);
// Moves a keyframed body to the target over the next step of length dt.
void ApplyHardKeyFrame(cBody* body, const tTransform& target, float dt);

// A contact point as the listener sees it; the decision is kept for the life of the point.
enum class eContactDecision : uint8_t { ACCEPT, REJECT };
struct tContactPoint {
    const cBody* bodies[2] = {nullptr, nullptr};
    int32_t keys[2] = {-1, -1};
    tVector position;
    tVector normal;  // from the second body towards the first
    float distance = 0.0f;
};
using tContactAddedHook = eContactDecision (*)(const tContactPoint& point, void* context);
// Broadphase and query pairs; false keeps the pair from colliding.
using tPairFilter = bool (*)(const cBody* a, const cBody* b, void* context);

struct tRayHit {
    const cBody* body = nullptr;
    float fraction = 1.0f;
    tVector position;
    tVector normal;
    int32_t key = -1;  // the child or triangle hit; a single level, whatever the nesting
};

struct tMemoryStatistics {
    size_t bytesInUse = 0;
    size_t peakBytesInUse = 0;
};
// Where the kit's own allocations go; process wide, so set before the world is made.
using tAllocateHook = void* (*)(size_t size);
using tFreeHook = void (*)(void* address, size_t size);  // the size that was asked for
void SetAllocatorHooks(tAllocateHook allocate, tFreeHook release);
tMemoryStatistics GetMemoryStatistics();

struct tWorldInfo {
    tVector gravity{0.0f, -9.81f, 0.0f};
    int32_t solverIterations = 4;
    float tau = 0.6f;
    float damping = 1.0f;
    float halfExtent = 512.0f;  // the broadphase covers ±halfExtent on each axis
};

// The kit's contact hooks are process globals, so there is exactly one world: a second Create fails.
class cWorld {
public:
    static cWorld* Create(const tWorldInfo& info);
    static cWorld* Get();
    static void Destroy();

    // A recursive lock; the depth tells how many times the holder took it.
    void Lock();
    void Unlock();
    int32_t GetLockDepth() const;

    // Adds bodies in one batch and finds their first contacts at once, so listeners hear them now.
    void AddBodies(cBody* const* bodies, int32_t count);
    // Constraints on a removed body stay in the world: remove them first.
    void RemoveBodies(cBody* const* bodies, int32_t count);
    int32_t GetNumBodies() const;

    void Step(float dt);
    void SetGravity(const tVector& gravity);
    tVector GetGravity() const;

    void SetPairFilter(tPairFilter filter, void* context);
    // Asks the filter again about every pair of the body, from the next step on.
    void UpdateFilter(cBody* body);
    void SetContactAddedHook(tContactAddedHook hook, void* context);

    // A ray meets only the bodies the filter accepts (all of them without one).
    using tRayFilter = bool (*)(const cBody* candidate, void* context);
    bool CastRayClosest(const tVector& from, const tVector& to, tRayHit* hit, tRayFilter filter = nullptr,
                        void* context = nullptr) const;
    // Every hit along the segment, nearest first, at most maxHits; returns how many.
    int32_t CastRayAll(const tVector& from, const tVector& to, tRayHit* hits, int32_t maxHits,
                       tRayFilter filter = nullptr, void* context = nullptr) const;
    // The number of contact points the two bodies have right now.
    int32_t GetNumContacts(const cBody* a, const cBody* b) const;

    // A ball joint between two bodies at a pivot in each body's frame.
    int32_t AddBallJoint(cBody* a, cBody* b, const tVector& pivotA, const tVector& pivotB);
    void RemoveJoint(int32_t joint);
    int32_t GetNumJoints() const;

private:
    cWorld() = default;
};

}  // namespace physics
