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
class cShape;
}  // namespace physics

// A fixed-capacity list of kit bodies; removal moves the last entry into the gap.
class cPendingList {
public:
    static constexpr int32_t CAPACITY = 4096;

    bool Allocate();
    void Free();
    bool Contains(const physics::cBody* body) const;
    bool Append(physics::cBody* body);  // false when full
    void Remove(const physics::cBody* body);

    int32_t mCapacity = CAPACITY;
    physics::cBody** mEntries = nullptr;
    int32_t mCount = 0;
};

class cLibPhysicsBase {
public:
    explicit cLibPhysicsBase(uint32_t heapSize);
    virtual ~cLibPhysicsBase();
    virtual void PreStep(float timeStep) = 0;

    void* mHeapBlock = nullptr;
    int32_t mHeap = -1;
    cPhysicsAllocator mPhysicsAllocator;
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

    bool mVisualDebugger = false;
    cPendingList mPendingAdds;
    cPendingList mPendingRemoves;
    cPendingList mPendingPhantoms;
    class cContactListener* mContactListeners[MAX_CONTACT_LISTENERS] = {};
    class cCollisionFilterOwner* mFilterOwner = nullptr;

private:
    void Lock();
    void Unlock();
};

// The library and its collision group manager are process wide; CreateLibPhysics replaces both and
// DestroyLibPhysics takes both down.
extern cLibPhysics* gLibPhysics;
bool CreateLibPhysics(uint32_t heapSize);
// The physics heap: smaller while the game only previews characters.
constexpr uint32_t PhysicsHeapSize(bool characterPreviewMode) { return characterPreviewMode ? 0x1100000u : 0x1300000u; }
void DestroyLibPhysics();
// The running id every physics object, joint and kit object the library makes takes (post-increment).
int32_t NextPhysicsObjectId();
void ResetPhysicsObjectIds();
