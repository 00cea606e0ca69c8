// The physics library: the one owner of the kit world and its heap. It steps the world once a frame,
// hands out object ids, and is the only door into or out of the world: under the world's re-entrant
// lock, or through its three pending lists, flushed at the next step.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsallocator.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"

namespace physics {
class cBody;
class cPhantom;
class cShape;
class cCharacterRigidBody;
struct tCharacterProxyInfo;
struct tCharacterRigidBodyInfo;
}  // namespace physics

// A fixed-capacity list of kit bodies or phantoms; removal moves the last entry into the gap.
template <typename tEntry>
class cPendingList {
public:
    static constexpr int32_t CAPACITY = 4096;

    bool Allocate();
    void Free();
    bool Contains(const tEntry* entry) const;
    bool Append(tEntry* entry);  // false when full
    void Remove(const tEntry* entry);

    int32_t mCapacity = CAPACITY;
    tEntry** mEntries = nullptr;
    int32_t mCount = 0;
};

// A joint between two bodies, or a body and the world: its id, the kit joint and the kind of joint.
struct tJointObject {
    int32_t mId = -1;
    int32_t mInstance = -1;  // the kit joint; -1 while there is none
    int32_t mData = -1;      // the kind of joint (the kit's joint kinds); -1 while there is none
};

// What a joint is made from: the bodies' poses, a pivot in the world, and optionally the kit bodies
// and the pivots in each body's frame to use instead.
struct tJointCinfo {
    MATRIX44 mTransformA;
    MATRIX44 mTransformB;
    COORD3 mWorldPivot{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mObjectA = nullptr;
    cPhysicsObject* mObjectB = nullptr;
    bool mExplicitEntities = false;
    physics::cBody* mEntityA = nullptr;
    physics::cBody* mEntityB = nullptr;  // none ties the first body to the world
    bool mExplicitPivots = false;
    COORD3 mPivotA{0.0f, 0.0f, 0.0f};
    COORD3 mPivotB{0.0f, 0.0f, 0.0f};
};

// The kit's job pool and queue as the library sets them up. The kit runs every job of a step on the
// thread that steps, so the workers are a record of what the pool was made with.
struct tJobThreadPool {
    int32_t mWorkers = 0;
    int32_t mStackSize = 0;
    int32_t mTimerBufferSize = 0;
};
struct tJobQueue {
    int32_t mCpuThreads = 0;
    int32_t mJobTypes = 0;
};
// One worker fewer than the hardware threads: the stepping thread works too.
tJobThreadPool MakeJobThreadPool(int32_t hardwareThreads, bool visualDebugger);

class cLibPhysicsBase {
public:
    explicit cLibPhysicsBase(uint32_t heapSize);
    virtual ~cLibPhysicsBase();
    virtual void PreStep(float timeStep) = 0;

    void* mHeapBlock = nullptr;
    int32_t mHeap = -1;
    cPhysicsAllocator mPhysicsAllocator;
    tJobThreadPool mThreadPool;
    tJobQueue mJobQueue;
    float mTimeStep = 0.1f;
};

class cLibPhysics : public cLibPhysicsBase {
public:
    static constexpr float MIN_TIME_STEP = 1e-6f;
    static constexpr float MAX_TIME_STEP = 0.05f;

    explicit cLibPhysics(uint32_t heapSize);
    ~cLibPhysics() override;
    void PreStep(float timeStep) override { ApplyPendingChanges(timeStep); }

    // False when the world cannot be made.
    bool Setup(bool visualDebugger);
    void Update(float timeStep);
    void ApplyPendingChanges(float timeStep);
    void Shutdown();
    COORD3 GetGravity() const;
    bool IsSetUp() const;

    void AddEntity(physics::cBody* entity);
    void RemoveEntity(physics::cBody* entity);
    int32_t QueueAddEntity(physics::cBody* entity);
    void QueueRemoveEntity(physics::cBody* entity);
    // Takes the entity out of every pending list, so that no later flush touches it.
    void ForgetEntity(const physics::cBody* entity);

    int32_t AddPhantom(physics::cPhantom* phantom);
    physics::cPhantom* RemovePhantom(physics::cPhantom* phantom);
    void QueueAddPhantom(physics::cPhantom* phantom);

    // Joints take the next id; a joint whose body left the world stays until it is removed.
    void AddConstraint(int32_t kind, const tJointCinfo& info, tJointObject& joint);
    void CreateStiffSpring(const tJointCinfo& info, tJointObject& joint);
    void CreateBallAndSocket(const tJointCinfo& info, tJointObject& joint);
    void RemoveConstraint(tJointObject& joint);

    // Whether B is among the bodies penetrating A.
    bool AreTouching(const physics::cBody* a, const physics::cBody* b) const;
    // The bodies a shape placed at the position (no rotation) penetrates; the filter object, when
    // given, meets only what the installed filter lets it meet.
    int32_t BoxOverlapCount(const physics::cShape* shape, const COORD3& position) const;
    int32_t BoxOverlapCountFiltered(const physics::cShape* shape, const COORD3& position, cPhysicsObject* filter) const;

    // The kit's memory: bytes in use, bytes left in the physics heap, the most ever in use.
    uint32_t GetMemoryInUse() const;
    void GetMemoryStatistics(uint32_t& used, uint32_t& free, uint32_t& peak) const;
    // Every block of the physics heap with its type; nothing while logging is silenced.
    void WriteAllocationReport(const char* fileName) const;
    // "physics_mem_dump.txt": the kit's memory figures; nothing while logging is silenced.
    void WriteMemoryReport() const;

    static constexpr int32_t MAX_CONTACT_LISTENERS = 8;
    // Every new contact point goes to each listener in the order they were added; any refusal rejects it.
    void AddContactListener(class cContactListener* listener);
    void RemoveContactListener(class cContactListener* listener);

    // The world asks the owner about every candidate pair from now on; the owner outlives its use.
    void SetCollisionFilter(class cCollisionFilterOwner* owner);
    int32_t UpdateCollisionFilterOnEntity(cPhysicsObject* object);

    void AssignId(cPhysicsObject* object);
    // Makes the object's body; with add, the body enters the world now or, deferred, at the next step.
    physics::cBody* CreateRigidBody(physics::cShape* shape, const COORD3& position, const QUAT& rotation,
                                    eMotionType motion, float mass, cPhysicsObject* object, bool add, bool deferred);
    void ReleaseEntity(cPhysicsObject* object, bool remove);
    void RemoveAndReleaseEntity(cPhysicsObject* object);

    // The kit parts behind a character's physics object. Each takes the next id and names the proxy
    // object as its owner; none enters the world here.
    physics::cBody* CreateProxyRigidBody(physics::cShape* shape, const COORD3& position, const QUAT& rotation,
                                         cPhysicsObject* proxyObject, int32_t& outId);
    // The kit proxy moves the info's shape phantom; the proxy object keeps it, its phantom, its new id
    // and the game object it moves for. Proxies meet what the installed collision filter lets the
    // proxy object meet. False without a shape phantom.
    bool CreateCharacterProxy(const physics::tCharacterProxyInfo& info, class cPhysicsProxyObject* proxy, void* owner);
    // With the library's character listener on its contacts.
    void CreateCharacterRigidBody(const physics::tCharacterRigidBodyInfo& info, cPhysicsObject* proxyObject,
                                  physics::cCharacterRigidBody*& out, int32_t& outId);
    // The proxy's phantom when it has one (out of the pending phantoms and the world), else its body;
    // both are destroyed and the pointers cleared.
    void ReleaseProxy(physics::cPhantom*& phantom, physics::cBody*& body);
    // Every backing of the proxy object leaves the world and every pending list and is destroyed.
    void ReleaseProxy(class cPhysicsProxyObject* proxy);
    // The listener hears the proxy object's character proxy, when it has one.
    void AddProxyListener(class cProxyListener* listener, class cPhysicsProxyObject* proxy);
    // Overlaps of phantoms are worked out when asked, so a proxy in the world has nothing to redo.
    int32_t UpdateCollisionFilterOnProxy(const physics::cPhantom* phantom) const;
    int32_t UpdateCollisionFilterOnProxy(const class cPhysicsProxyObject* proxy) const;

    // Made at set-up: every character rigid body's contacts go through it.
    class cCharacterListener* mCharacterListener = nullptr;
    bool mVisualDebugger = false;
    cPendingList<physics::cBody> mPendingAdds;
    cPendingList<physics::cBody> mPendingRemoves;
    cPendingList<physics::cPhantom> mPendingPhantoms;
    class cContactListener* mContactListeners[MAX_CONTACT_LISTENERS] = {};
    class cCollisionFilterOwner* mFilterOwner = nullptr;

private:
    void Lock();
    void Unlock();
};

// Kit reports the game does not want to hear of.
constexpr uint32_t SILENCED_KIT_REPORTS[] = {0xcf7e3e10u, 0xf034546fu};

// The library and its collision group manager are process wide; CreateLibPhysics replaces both and
// DestroyLibPhysics takes both down.
extern cLibPhysics* gLibPhysics;
bool CreateLibPhysics(uint32_t heapSize);
// The physics heap: smaller while the game only previews characters.
constexpr uint32_t PhysicsHeapSize(bool characterPreviewMode) { return characterPreviewMode ? 0x1100000u : 0x1300000u; }
void DestroyLibPhysics();
// The pair decision between a query's filter object and a candidate body, lower type first, as the
// installed collision filter answers it (every candidate passes without one). Parts are -1.
bool IsQueryCandidateEnabled(const physics::cBody* candidate, void* filterObject);
// The running id every physics object, joint and kit object the library makes takes (post-increment).
int32_t NextPhysicsObjectId();
void ResetPhysicsObjectIds();
