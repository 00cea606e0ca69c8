// The physics library: heap, world, pending membership changes, the frame step and object ids.
#include "library/physicslib/common/physicslib.h"

#include <cstdio>
#include <cstring>

#include "library/physicslib/common/collisionfilter.h"
#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/physicslib/common/visualdebugger.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "platform/physics/characterproxy.h"
#include "platform/physics/physics.h"

// Stays null until CreateLibPhysics has a complete library and is null again before
// DestroyLibPhysics deletes it. KitAllocate, KitFree and IsQueryCandidateEnabled test it, because
// the kit may call them while no library exists.
cLibPhysics* gLibPhysics = nullptr;

namespace {

// The next id to hand out, so the first object gets 0. Several creation calls take an id before
// they check their arguments, so a failed creation can leave a gap in the sequence.
int32_t gPhysicsObjectId = 0;

// Counters are looked up by name each time: the charts may be set up after the library first steps.
void AddSubmitValue(const char* counterName, float value) {
    // Leaves before any lookup while the charts have no room for counters or frame trackers.
    if (gChartzManager.mMaxCounters <= 0 || gChartzManager.mMaxFrameTrackers <= 0) return;
    cChartzFrameTracker* submit = cChartzManager::GetFrameTracker("submit");
    if (cChartzCounter* counter = cChartzManager::GetCounter(counterName, submit)) counter->Add(value);
}

// The kit's own allocations go through the library's allocator while a library exists.
void* KitAllocate(size_t size) {
    // The branch taken here must match the one KitFree takes for the same block. That holds as
    // long as the world is made after gLibPhysics is set and destroyed before it is cleared.
    if (gLibPhysics) return gLibPhysics->mPhysicsAllocator.BlockAlloc(static_cast<uint32_t>(size));
    return operator new(size, MAP_PHYSICS, 0, MEM_PERM, cPhysicsAllocator::ALIGNMENT);
}

void KitFree(void* block, size_t size) {
    // BlockFree is given the size as well as the address, so the kit has to pass back the size it
    // asked for.
    if (gLibPhysics)
        gLibPhysics->mPhysicsAllocator.BlockFree(block, static_cast<uint32_t>(size));
    else
        cMemSystem::FreeAnyAddress(block);
}

physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }

// Asks each listener in slot order and does not stop at a refusal, so later listeners still hear
// of the point. With three listeners of which the second refuses, the third is called and the
// result is REJECT. With no listeners the point is accepted.
physics::eContactDecision DeliverContact(const physics::tContactPoint& point, physics::tContactResponse& response,
                                         void* context) {
    cLibPhysics* library = static_cast<cLibPhysics*>(context);
    bool accepted = true;
    for (cContactListener* listener : library->mContactListeners) {
        if (listener && !DeliverContactAdded(*listener, point, response)) accepted = false;
    }
    return accepted ? physics::eContactDecision::ACCEPT : physics::eContactDecision::REJECT;
}

// Unlike a new contact, this gives no verdict: the listeners are handed the same response one
// after another, in slot order.
void DeliverProcess(const physics::cBody* a, const physics::cBody* b, physics::tContactResponse& response,
                    void* context) {
    for (cContactListener* listener : static_cast<cLibPhysics*>(context)->mContactListeners) {
        if (listener) DeliverContactProcess(*listener, a, b, response);
    }
}

void DeliverRemoved(const physics::cBody* a, const physics::cBody* b, void* context) {
    // Slots can be empty between used ones, since RemoveContactListener clears in place; hence the
    // null test on each.
    for (cContactListener* listener : static_cast<cLibPhysics*>(context)->mContactListeners) {
        if (listener) DeliverContactRemoved(*listener, a, b);
    }
}

// Kit reports reach the log and the kit's debug display.
void ReportToLog(uint32_t id, const char* text) {
    if (gFinal) return;
    dbPrintf("PHYSICS (%x): %s", id, text);
    physics::DisplayText(text, 0xffffffffu, 0, 0);
}

// A point of the world in the frame of a body posed by the matrix.
COORD3 IntoBody(const MATRIX44& pose, const COORD3& point) {
    // Works on a copy because Invert changes the matrix in place. For a pose that only moves by
    // (10, 0, 0), the world point (12, 0, 0) becomes (2, 0, 0) in the body's frame.
    MATRIX44 inverse = pose;
    inverse.Invert();
    return inverse.TransformPoint(point);
}

// The context is the owner given to SetCollisionFilter. It needs no null test, because this hook
// is installed only together with a non-null owner.
bool FilterPair(const physics::cBody* a, const physics::cBody* b, void* context) {
    return static_cast<cCollisionFilterOwner*>(context)->IsPairEnabled(a, b);
}

}  // namespace

bool IsQueryCandidateEnabled(const physics::cBody* candidate, void* filterObject) {
    // Queries read the owner from the library, while the world's own pair tests get it as hook
    // context. SetCollisionFilter sets both, so the two agree on what may meet.
    cCollisionFilterOwner* owner = gLibPhysics ? gLibPhysics->mFilterOwner : nullptr;
    if (!owner) return true;
    cPhysicsObject* a = static_cast<cPhysicsObject*>(filterObject);
    // The user pointer is the physics object stored in the body's info when the body was made.
    cPhysicsObject* b = static_cast<cPhysicsObject*>(physics::GetUser(candidate));
    int32_t partA = -1, partB = -1;
    // The pair is put in order before the owner is asked, so the answer does not depend on which
    // of the two objects is making the query.
    OrderPair(a, b, partA, partB);
    return owner->IsCollisionEnabled(a, b, partA, partB);
}

tJobThreadPool MakeJobThreadPool(int32_t hardwareThreads, bool visualDebugger) {
    tJobThreadPool pool;
    // Eight hardware threads give seven workers; one thread, or a count of zero or less, gives
    // none rather than a negative number.
    pool.mWorkers = hardwareThreads > 1 ? hardwareThreads - 1 : 0;
    pool.mStackSize = 0x10000;
    pool.mTimerBufferSize = visualDebugger ? 204800 : 1024;
    return pool;
}

int32_t NextPhysicsObjectId() { return gPhysicsObjectId++; }
// Objects that still hold ids keep them, so a rewind while they live makes new ids repeat old
// ones.
void ResetPhysicsObjectIds() { gPhysicsObjectId = 0; }

// ---- Pending lists ----

template <typename tEntry>
bool cPendingList<tEntry>::Allocate() {
    // The new array is not initialised: only the entries below mCount are meaningful. The
    // constructor of cLibPhysics ignores the result, and CreateLibPhysics checks mEntries instead.
    mCapacity = CAPACITY;
    mEntries = new (MAP_AI, 0, MEM_PERM) tEntry*[CAPACITY];
    mCount = 0;
    return mEntries != nullptr;
}

template <typename tEntry>
void cPendingList<tEntry>::Free() {
    // Frees the array of pointers, not the bodies or phantoms they point to. Append refuses
    // afterwards because mEntries is null.
    delete[] mEntries;
    mEntries = nullptr;
    mCount = 0;
}

template <typename tEntry>
bool cPendingList<tEntry>::Contains(const tEntry* entry) const {
    // A linear search over what is queued, at worst 4096 comparisons of addresses; the entries
    // themselves are not read.
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i] == entry) return true;
    }
    return false;
}

template <typename tEntry>
bool cPendingList<tEntry>::Append(tEntry* entry) {
    // Duplicates are not looked for here. Callers that must not queue something twice ask Contains
    // first.
    if (!mEntries || mCount >= mCapacity) return false;
    mEntries[mCount++] = entry;
    return true;
}

template <typename tEntry>
void cPendingList<tEntry>::Remove(const tEntry* entry) {
    // Takes out one occurrence and does nothing when the entry is absent. Removing B from A, B, C,
    // D leaves A, D, C, so the order of the list means nothing. When the entry is the last one, it
    // is copied onto itself and the count drops.
    for (int32_t i = mCount - 1; i >= 0; --i) {
        if (mEntries[i] != entry) continue;
        mEntries[i] = mEntries[mCount - 1];
        mCount -= 1;
        return;
    }
}

// The member functions are defined in this source file, so each entry type used elsewhere must be
// instantiated here; a new one without its own line fails to link.
template class cPendingList<physics::cBody>;
template class cPendingList<physics::cPhantom>;

// ---- Construction ----

cLibPhysicsBase::cLibPhysicsBase(uint32_t heapSize) {
    // A failed allocation or registration does not stop the constructor. It leaves mHeap at zero
    // or below, which CreateLibPhysics tests.
    mHeapBlock = new (MAP_PHYSICS, 0, MEM_PERM, 16) uint8_t[heapSize];
    if (mHeapBlock) mHeap = cMemSystem::RegisterHeap(mHeapBlock, heapSize, "Physics heap", 0);
    if (mHeap <= 0) dbPrintf("cLibPhysics: the physics heap of %u bytes cannot be made\n", heapSize);
    // The heap is the kit's own: it frees and grows its arrays whenever it likes, in whatever region the
    // game stands, so the memory nanny leaves the heap alone.
    if (mHeap > 0) cMemoryNanny::SetHeapUnchecked(mHeap, true);
    mPhysicsAllocator.Init(mHeap);
    mTimeStep = 0.1f;
}

cLibPhysicsBase::~cLibPhysicsBase() {
    // The heap is unregistered before its block is freed, because it lies inside that block. The
    // derived destructor has already run Shutdown by now, so the world no longer uses the heap.
    if (mHeap > 0) cMemSystem::UnregisterHeap(mHeap);
    mHeap = -1;
    delete[] static_cast<uint8_t*>(mHeapBlock);
    mHeapBlock = nullptr;
}

cLibPhysics::cLibPhysics(uint32_t heapSize) : cLibPhysicsBase(heapSize) {
    mPendingAdds.Allocate();
    mPendingRemoves.Allocate();
    mPendingPhantoms.Allocate();
}

cLibPhysics::~cLibPhysics() {
    // Returns at once when DestroyLibPhysics has already shut the library down. For a library
    // deleted any other way, this is what takes the world down before the base class gives up the
    // heap.
    Shutdown();
    mPendingAdds.Free();
    mPendingRemoves.Free();
    mPendingPhantoms.Free();
}

bool CreateLibPhysics(uint32_t heapSize) {
    // The previous library goes before the new one is tried, so a failed creation leaves no
    // library at all, not the old one.
    DestroyLibPhysics();
    cLibPhysics* library = new (MAP_PHYSICS, 0, MEM_PERM) cLibPhysics(heapSize);
    // Gathers the failures the constructors could not report. The global is still null here, so
    // the half-made library is deleted directly and nothing else has seen it.
    if (!library || library->mHeap <= 0 || !library->mPendingAdds.mEntries || !library->mPendingRemoves.mEntries ||
        !library->mPendingPhantoms.mEntries) {
        dbPrintf("CreateLibPhysics: out of memory\n");
        delete library;
        return false;
    }
    gLibPhysics = library;
    gCollisionGroupManager = new (MAP_PHYSICS, 0, MEM_PERM) cCollisionGroupManager();
    if (!gCollisionGroupManager) {
        dbPrintf("CreateLibPhysics: out of memory\n");
        // The global is set by now, so the whole teardown is used instead of a plain delete.
        DestroyLibPhysics();
        return false;
    }
    return true;
}

void DestroyLibPhysics() {
    delete gCollisionGroupManager;
    gCollisionGroupManager = nullptr;
    cLibPhysics* library = gLibPhysics;
    // Calling this with no library is harmless, which CreateLibPhysics relies on for its first
    // call.
    if (!library) return;
    // The world goes first, while the kit can still hand its blocks back to the library's heap.
    library->Shutdown();
    // From here KitAllocate and KitFree use the general memory system, so no block from the
    // library's allocator may still be in the kit's hands.
    gLibPhysics = nullptr;
    delete library;
}

// ---- Set-up and shut-down ----

bool cLibPhysics::Setup(bool visualDebugger) {
    mVisualDebugger = visualDebugger;
    // The kit has one world per process, and a world that exists already is neither replaced nor
    // reconfigured.
    if (physics::cWorld::Get()) {
        dbPrintf("cLibPhysics::Setup: a physics world exists already\n");
        return false;
    }
    // The hooks go in before the world is created, so the world's own allocations already come
    // from the library's heap. This needs gLibPhysics to be set, which CreateLibPhysics does.
    physics::SetAllocatorHooks(KitAllocate, KitFree);
    physics::SetReportHandler(ReportToLog);
    // A processor count of zero or less is treated as one hardware thread, which makes a pool
    // without workers.
    const int32_t hardwareThreads = GetProcessorCount() > 0 ? GetProcessorCount() : 1;
    mThreadPool = MakeJobThreadPool(hardwareThreads, visualDebugger);
    mJobQueue.mCpuThreads = hardwareThreads;
    mJobQueue.mJobTypes = 10;
    for (uint32_t id : SILENCED_KIT_REPORTS) physics::SetReportEnabled(id, false);
    physics::tWorldInfo info;
    info.gravity = {0.0f, -9.81f, 0.0f};
    info.solverIterations = 4;
    info.tau = 0.6f;
    info.damping = 1.0f;
    info.halfExtent = 512.0f;
    if (!physics::cWorld::Create(info)) return false;
    // Additions and removals queued before set-up are dropped. The phantom list is not touched, so
    // phantoms queued earlier enter the world at the first flush.
    mPendingAdds.mCount = 0;
    mPendingRemoves.mCount = 0;
    if (!mCharacterListener) mCharacterListener = new (MAP_PHYSICS, 0, MEM_PERM) cCharacterListener();
    // The kit's remote viewer is not part of this kit: the setting is kept, the set-up recorded and
    // nothing is served.
    if (mVisualDebugger) SetupVisualDebugger();
    return true;
}

void cLibPhysics::Shutdown() {
    // Without a world there is nothing to undo, so repeated calls do no harm. It also means the
    // clearing below happens only when a world existed.
    if (!physics::cWorld::Get()) return;
    if (mVisualDebugger) ShutdownVisualDebugger();
    physics::cWorld::Destroy();
    mJobQueue = tJobQueue{};
    mThreadPool = tJobThreadPool{};
    // The slots are emptied but the listeners are not deleted; they and the filter owner belong to
    // whoever installed them. The next set-up starts with neither, so they must be installed
    // again.
    for (cContactListener*& slot : mContactListeners) slot = nullptr;
    mFilterOwner = nullptr;
    // Forgets what was waiting without destroying it: a body queued but not yet added still has to
    // be released by its holder.
    mPendingAdds.mCount = 0;
    mPendingRemoves.mCount = 0;
    mPendingPhantoms.mCount = 0;
    delete mCharacterListener;
    mCharacterListener = nullptr;
}

// The kit's world itself serves as the set-up flag, so there is no second state that could
// disagree with it.
bool cLibPhysics::IsSetUp() const { return physics::cWorld::Get() != nullptr; }

COORD3 cLibPhysics::GetGravity() const {
    if (!IsSetUp()) return COORD3();
    const physics::tVector gravity = physics::cWorld::Get()->GetGravity();
    return {gravity.x, gravity.y, gravity.z};
}

// Uses the world without a null test. Callers first make sure that it exists, through IsSetUp or
// by finding the body or phantom in it.
void cLibPhysics::Lock() { physics::cWorld::Get()->Lock(); }
void cLibPhysics::Unlock() { physics::cWorld::Get()->Unlock(); }

// ---- The frame step ----

void cLibPhysics::Update(float timeStep) {
    // The timing covers the whole call and is submitted even when the step is skipped for a tiny
    // time step or a missing world.
    const tTicks start = ReadTimer();
    if (timeStep >= MIN_TIME_STEP && IsSetUp()) {
        // Keeps the time step as it was passed in, before the cap applied below.
        mTimeStep = timeStep;
        // The pending lists are flushed before the world steps, so bodies queued since the last
        // frame take part in this one and removed bodies do not.
        PreStep(timeStep);
        if (!gFinal) {
            uint32_t used = 0, free = 0, peak = 0;
            GetMemoryStatistics(used, free, peak);
            // The division is done on integers and drops the remainder: 1536 bytes are charted as
            // 1.
            AddSubmitValue("Havok Memory Used (K)", static_cast<float>(used / 1024));
            AddSubmitValue("Havok Memory Free (K)", static_cast<float>(free / 1024));
            AddSubmitValue("Havok Memory Peak (K)", static_cast<float>(peak / 1024));
        }
        // The world advances at most 0.05 seconds per call and the excess is not carried over: a
        // frame of 0.1 seconds moves the simulation by half of that. The visual debugger is given
        // the uncapped value.
        physics::cWorld::Get()->Step(timeStep < MAX_TIME_STEP ? timeStep : MAX_TIME_STEP);
        if (mVisualDebugger) StepVisualDebugger(timeStep);
    }
    AddSubmitValue("cLibPhysics::Update(ms)", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

void cLibPhysics::ApplyPendingChanges(float) {
    // Without a world the lists are left as they are.
    if (!IsSetUp()) return;
    physics::cWorld* world = physics::cWorld::Get();
    // One lock spans the three batches, so another holder of the lock does not run between them.
    // Each count is reset only after the kit has read the entries.
    Lock();
    if (mPendingAdds.mCount > 0) {
        world->AddBodies(mPendingAdds.mEntries, mPendingAdds.mCount);
        mPendingAdds.mCount = 0;
    }
    if (mPendingPhantoms.mCount > 0) {
        world->AddPhantoms(mPendingPhantoms.mEntries, mPendingPhantoms.mCount);
        mPendingPhantoms.mCount = 0;
    }
    if (mPendingRemoves.mCount > 0) {
        world->RemoveBodies(mPendingRemoves.mEntries, mPendingRemoves.mCount);
        mPendingRemoves.mCount = 0;
    }
    Unlock();
}

// ---- Membership ----

void cLibPhysics::AddEntity(physics::cBody* entity) {
    if (!entity || !IsSetUp() || physics::IsInWorld(entity)) return;
    Lock();
    physics::cWorld::Get()->AddBodies(&entity, 1);
    Unlock();
}

void cLibPhysics::RemoveEntity(physics::cBody* entity) {
    if (!entity) return;
    // A body outside the world can at most be waiting to enter it, so removing it means cancelling
    // that addition.
    if (!physics::IsInWorld(entity)) {
        mPendingAdds.Remove(entity);
        return;
    }
    Lock();
    physics::cWorld::Get()->RemoveBodies(&entity, 1);
    Unlock();
}

int32_t cLibPhysics::QueueAddEntity(physics::cBody* entity) {
    if (!entity) return 0;
    // Cancels a queued removal first. A body that is in the world, queued for removal and then
    // queued for addition in the same frame simply stays, and the call returns 0.
    mPendingRemoves.Remove(entity);
    if (physics::IsInWorld(entity) || mPendingAdds.Contains(entity)) return 0;
    // With 4096 additions waiting, the next body goes through AddEntity at once instead of waiting
    // for the flush.
    if (!mPendingAdds.Append(entity)) {
        dbAssertFailed("cLibPhysics::QueueAddEntity: the pending additions are full", __FILE__, __LINE__);
        AddEntity(entity);
    }
    return 1;
}

void cLibPhysics::QueueRemoveEntity(physics::cBody* entity) {
    if (!entity) return;
    // A body queued for addition and then for removal before the flush never enters the world: the
    // addition is cancelled and no removal is queued.
    if (!physics::IsInWorld(entity)) {
        mPendingAdds.Remove(entity);
        return;
    }
    // Keeps each body in the list once, so that the flush does not ask the kit to remove it twice.
    if (mPendingRemoves.Contains(entity)) return;
    if (!mPendingRemoves.Append(entity)) {
        dbAssertFailed("cLibPhysics::QueueRemoveEntity: the pending removals are full", __FILE__, __LINE__);
        RemoveEntity(entity);
    }
}

void cLibPhysics::ForgetEntity(const physics::cBody* entity) {
    // Compares addresses and never looks inside the body. It must run before the body's memory can
    // be reused, or a new body at the same address would be mistaken for it.
    mPendingAdds.Remove(entity);
    mPendingRemoves.Remove(entity);
}

int32_t cLibPhysics::AddPhantom(physics::cPhantom* phantom) {
    if (!phantom || !IsSetUp() || physics::IsInWorld(phantom)) return 0;
    Lock();
    physics::cWorld::Get()->AddPhantoms(&phantom, 1);
    Unlock();
    return 1;
}

physics::cPhantom* cLibPhysics::RemovePhantom(physics::cPhantom* phantom) {
    if (!phantom) return nullptr;
    // Drops a waiting addition as well as leaving the world, since a phantom may be in either
    // place. Removal is immediate, there being no list of pending phantom removals. The same
    // pointer comes back, so the caller can go on to destroy it.
    mPendingPhantoms.Remove(phantom);
    if (physics::IsInWorld(phantom)) {
        Lock();
        physics::cWorld::Get()->RemovePhantoms(&phantom, 1);
        Unlock();
    }
    return phantom;
}

void cLibPhysics::QueueAddPhantom(physics::cPhantom* phantom) {
    // A phantom queued twice would be added twice by the flush.
    if (!phantom || physics::IsInWorld(phantom) || mPendingPhantoms.Contains(phantom)) return;
    if (!mPendingPhantoms.Append(phantom)) {
        dbAssertFailed("cLibPhysics::QueueAddPhantom: the pending phantoms are full", __FILE__, __LINE__);
        AddPhantom(phantom);
    }
}

// ---- Joints ----

void cLibPhysics::AddConstraint(int32_t kind, const tJointCinfo& info, tJointObject& joint) {
    joint.mData = kind;
    // With explicit entities the given bodies are used even when null, and the objects are
    // ignored. Otherwise each body comes from its object. The first body is required; a null
    // second one ties the joint to the world.
    physics::cBody* a = info.mExplicitEntities ? info.mEntityA : (info.mObjectA ? info.mObjectA->GetEntity() : nullptr);
    physics::cBody* b = info.mExplicitEntities ? info.mEntityB : (info.mObjectB ? info.mObjectB->GetEntity() : nullptr);
    // The id is taken before the check below, so a joint that cannot be made still uses one up.
    joint.mId = NextPhysicsObjectId();
    if (!a || !IsSetUp()) {
        joint.mInstance = -1;
        return;
    }
    physics::cWorld::tJointInfo kit;
    kit.kind = static_cast<physics::cWorld::eJoint>(kind);
    kit.bodies[0] = a;
    kit.bodies[1] = b;
    // Explicit pivots are already in each body's own frame, so they are passed on unchanged and
    // the transforms are not used.
    if (info.mExplicitPivots) {
        kit.pivots[0] = ToKit(info.mPivotA);
        kit.pivots[1] = ToKit(info.mPivotB);
        kit.restLength = 0.0f;
    } else {
        const COORD3 pivotA = IntoBody(info.mTransformA, info.mWorldPivot);
        const COORD3 pivotB = IntoBody(info.mTransformB, info.mWorldPivot);
        kit.pivots[0] = ToKit(pivotA);
        kit.pivots[1] = ToKit(pivotB);
        // Both pivots come from one world point, so carrying them back gives a distance of zero
        // apart from rounding. With A moved to x = 1, B to x = 5 and the pivot at x = 3, the local
        // pivots are 2 and -2; both return to 3, and the rest length is 0.
        const COORD3 between = info.mTransformA.TransformPoint(pivotA) - info.mTransformB.TransformPoint(pivotB);
        kit.restLength = between.Length();
    }
    Lock();
    joint.mInstance = physics::cWorld::Get()->AddJoint(kit);
    Unlock();
}

void cLibPhysics::CreateStiffSpring(const tJointCinfo& info, tJointObject& joint) {
    AddConstraint(static_cast<int32_t>(physics::cWorld::eJoint::STIFF_SPRING), info, joint);
}

void cLibPhysics::CreateBallAndSocket(const tJointCinfo& info, tJointObject& joint) {
    AddConstraint(static_cast<int32_t>(physics::cWorld::eJoint::BALL), info, joint);
}

void cLibPhysics::RemoveConstraint(tJointObject& joint) {
    // Asks the world whether it still has the joint, because the stored number may outlive the kit
    // joint. The fields below are cleared either way, while mId keeps its value.
    if (joint.mInstance >= 0 && IsSetUp() && physics::cWorld::Get()->IsJointInWorld(joint.mInstance)) {
        Lock();
        physics::cWorld::Get()->RemoveJoint(joint.mInstance);
        Unlock();
    }
    joint.mInstance = -1;
    joint.mData = -1;
}

// ---- Penetrations ----

bool cLibPhysics::AreTouching(const physics::cBody* a, const physics::cBody* b) const {
    if (!a || !b || !IsSetUp()) return false;
    // At most 256 penetrating bodies are fetched and searched, which bounds the stack space the
    // query takes.
    static constexpr int32_t MAX_PAIRS = 256;
    const physics::cBody* bodies[MAX_PAIRS];
    const int32_t count = physics::cWorld::Get()->GetPenetrations(a, bodies, MAX_PAIRS);
    for (int32_t i = 0; i < count; ++i) {
        if (bodies[i] == b) return true;
    }
    return false;
}

int32_t cLibPhysics::BoxOverlapCount(const physics::cShape* shape, const COORD3& position) const {
    return BoxOverlapCountFiltered(shape, position, nullptr);
}

int32_t cLibPhysics::BoxOverlapCountFiltered(const physics::cShape* shape, const COORD3& position,
                                             cPhysicsObject* filter) const {
    if (!shape || !IsSetUp()) return 0;
    static constexpr int32_t MAX_PAIRS = 256;
    physics::tShapeHit hits[MAX_PAIRS];
    physics::tTransform pose;
    pose.position = ToKit(position);
    // Without a filter object no filter function is passed either, so the installed collision
    // filter has no say in the count; this is how BoxOverlapCount calls it.
    return physics::cWorld::Get()->GetShapeContacts(shape, pose, hits, MAX_PAIRS,
                                                    filter ? IsQueryCandidateEnabled : nullptr, filter);
}

// ---- Memory ----

uint32_t cLibPhysics::GetMemoryInUse() const {
    return static_cast<uint32_t>(physics::GetMemoryStatistics().bytesInUse);
}

void cLibPhysics::GetMemoryStatistics(uint32_t& used, uint32_t& free, uint32_t& peak) const {
    const physics::tMemoryStatistics statistics = physics::GetMemoryStatistics();
    used = static_cast<uint32_t>(statistics.bytesInUse);
    peak = static_cast<uint32_t>(statistics.peakBytesInUse);
    // The free figure comes from the registered heap, while used and peak come from the kit's own
    // counters, so used plus free need not equal the heap's size. An unregistered heap reports 0.
    free = mHeap > 0 ? cMemSystem::GetTotalFree(mHeap) : 0;
}

// ---- Bodies of physics objects ----

void cLibPhysics::AddContactListener(cContactListener* listener) {
    if (!listener || !IsSetUp()) return;
    // The whole array is searched for the listener before a free slot is sought. With slot 0 empty
    // and the listener in slot 1, a single pass would store it again in slot 0 and it would hear
    // each contact twice.
    for (cContactListener*& slot : mContactListeners) {
        if (slot == listener) return;
    }
    for (cContactListener*& slot : mContactListeners) {
        if (slot) continue;
        slot = listener;
        Lock();
        // The hooks deliver to whatever the slots hold, so setting them again for each new
        // listener changes nothing. They stay installed after the last listener leaves, and
        // contacts are then accepted.
        physics::cWorld::Get()->SetContactAddedHook(DeliverContact, this);
        physics::cWorld::Get()->SetContactProcessHook(DeliverProcess, this);
        physics::cWorld::Get()->SetContactRemovedHook(DeliverRemoved, this);
        Unlock();
        return;
    }
    dbAssertFailed("cLibPhysics::AddContactListener: no room for another listener", __FILE__, __LINE__);
}

void cLibPhysics::RemoveContactListener(cContactListener* listener) {
    for (cContactListener*& slot : mContactListeners) {
        // Clears the slot without moving the others. The next listener added takes the first free
        // slot, so it may be called ahead of listeners that are older than it.
        if (slot == listener) slot = nullptr;
    }
}

void cLibPhysics::SetCollisionFilter(cCollisionFilterOwner* owner) {
    if (!IsSetUp()) return;
    mFilterOwner = owner;
    Lock();
    // A null owner takes the world's pair filter away, and queries then accept each candidate too.
    physics::cWorld::Get()->SetPairFilter(owner ? FilterPair : nullptr, owner);
    Unlock();
}

int32_t cLibPhysics::UpdateCollisionFilterOnEntity(cPhysicsObject* object) {
    physics::cBody* entity = object ? object->GetRigidBody() : nullptr;
    // A body outside the world has no pairs to reconsider, so the call returns 0 and touches
    // nothing.
    if (!entity || !physics::IsInWorld(entity)) return 0;
    Lock();
    physics::cWorld::Get()->UpdateFilter(entity);
    Unlock();
    return 1;
}

void cLibPhysics::AssignId(cPhysicsObject* object) {
    if (object) object->mId = NextPhysicsObjectId();
}

physics::cBody* cLibPhysics::CreateRigidBody(physics::cShape* shape, const COORD3& position, const QUAT& rotation,
                                             eMotionType motion, float mass, cPhysicsObject* object, bool add,
                                             bool deferred) {
    // Refused before an id is taken, so a call without an object or a shape leaves the id sequence
    // alone.
    if (!object || !shape) return nullptr;
    object->mId = NextPhysicsObjectId();
    physics::tBodyInfo info;
    info.shape = shape;
    info.transform.position = ToKit(position);
    info.transform.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    info.motion = ToKitMotion(motion);
    // Fixed and keyframed bodies collide as what they are; moving ones as ordinary moving bodies.
    info.quality = info.motion == physics::eMotion::FIXED       ? physics::eQuality::FIXED
                   : info.motion == physics::eMotion::KEYFRAMED ? physics::eQuality::KEYFRAMED
                                                                : physics::eQuality::MOVING;
    info.mass = mass;
    info.user = object;
    info.part = 0;
    physics::cBody* body = physics::CreateBody(info);
    // Overwrites the object's previous body pointer without releasing that body, so an object that
    // has one must go through ReleaseEntity first. When the kit makes no body, the object ends up
    // with null.
    object->mEntity = body;
    if (body && add) {
        if (deferred)
            QueueAddEntity(body);
        else
            AddEntity(body);
    }
    return body;
}

void cLibPhysics::ReleaseEntity(cPhysicsObject* object, bool remove) {
    if (!object || !object->mEntity) return;
    physics::cBody* body = object->mEntity;
    // Bodies are not shared, so a released body must leave the world and every pending list even when
    // the caller did not ask for its removal: nothing may reach it once it is gone.
    (void)remove;
    RemoveEntity(body);
    // RemoveEntity leaves a queued removal in place for a body that was in the world. Without this
    // call the next flush would hand the kit a destroyed body.
    ForgetEntity(body);
    physics::DestroyBody(body);
    // Clearing the pointer turns a second release of the same object into a no-op.
    object->mEntity = nullptr;
}

void cLibPhysics::RemoveAndReleaseEntity(cPhysicsObject* object) { ReleaseEntity(object, true); }

physics::cBody* cLibPhysics::CreateProxyRigidBody(physics::cShape* shape, const COORD3& position, const QUAT& rotation,
                                                  cPhysicsObject* proxyObject, int32_t& outId) {
    // The id goes out through the parameter even when no body is made, and it is not written into
    // the proxy object.
    outId = NextPhysicsObjectId();
    if (!shape || !proxyObject) return nullptr;
    physics::tBodyInfo info;
    info.shape = shape;
    info.transform.position = ToKit(position);
    info.transform.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    info.motion = physics::eMotion::DYNAMIC;
    info.mass = 1.0f;
    info.user = proxyObject;
    return physics::CreateBody(info);
}

bool cLibPhysics::CreateCharacterProxy(const physics::tCharacterProxyInfo& info, cPhysicsProxyObject* proxy,
                                       void* owner) {
    const int32_t id = NextPhysicsObjectId();
    if (!proxy) return false;
    physics::tCharacterProxyInfo kitInfo = info;
    // A filter supplied by the caller is kept together with its context. The default is put into a
    // copy, as the caller's info is const.
    if (!kitInfo.filter) {
        kitInfo.filter = IsQueryCandidateEnabled;
        kitInfo.filterContext = proxy;
    }
    physics::cCharacterProxy* kit = physics::cCharacterProxy::Create(kitInfo);
    if (!kit) return false;
    // The proxy object is written to only once the kit proxy exists, so a failed call leaves its
    // fields as they were.
    proxy->mCharacterProxy = kit;
    proxy->mPhantom = kit->GetPhantom();
    proxy->mProxyOwner = owner;
    proxy->mId = id;
    return true;
}

void cLibPhysics::CreateCharacterRigidBody(const physics::tCharacterRigidBodyInfo& info, cPhysicsObject* proxyObject,
                                           physics::cCharacterRigidBody*& out, int32_t& outId) {
    outId = NextPhysicsObjectId();
    physics::tCharacterRigidBodyInfo kitInfo = info;
    // Replaces whatever user pointer the caller's info held, so contacts lead back to the proxy
    // object.
    kitInfo.user = proxyObject;
    out = physics::cCharacterRigidBody::Create(kitInfo);
    if (out) out->SetListener(mCharacterListener);
}

void cLibPhysics::ReleaseProxy(cPhysicsProxyObject* proxy) {
    if (!proxy) return;
    // One call releases one backing and returns. The character proxy is tried first, then the
    // character rigid body, then the plain rigid body.
    if (proxy->mCharacterProxy) {
        physics::cBody* none = nullptr;
        // The phantom is fetched before the kit proxy is destroyed, since the proxy cannot be
        // asked afterwards. It is destroyed after the proxy that was moving it.
        physics::cPhantom* phantom = proxy->mCharacterProxy->GetPhantom();
        physics::cCharacterProxy::Destroy(proxy->mCharacterProxy);
        proxy->mCharacterProxy = nullptr;
        ReleaseProxy(phantom, none);
        proxy->mPhantom = nullptr;
        return;
    }
    if (proxy->mCharacterRigidBody) {
        physics::cBody* body = proxy->mCharacterRigidBody->GetBody();
        // The body leaves the world and the pending lists while its pointer is still good, before
        // the character rigid body is destroyed.
        RemoveEntity(body);
        ForgetEntity(body);
        physics::cCharacterRigidBody::Destroy(proxy->mCharacterRigidBody);
        proxy->mCharacterRigidBody = nullptr;
        return;
    }
    if (proxy->mRigidBody) {
        physics::cPhantom* none = nullptr;
        // The overload takes its pointers by reference, which is why an empty phantom variable is
        // needed. It destroys the body and clears mBody before the wrapper is deleted.
        ReleaseProxy(none, proxy->mRigidBody->mBody);
        delete proxy->mRigidBody;
        proxy->mRigidBody = nullptr;
    }
}

void cLibPhysics::AddProxyListener(cProxyListener* listener, cPhysicsProxyObject* proxy) {
    // A proxy object backed by a rigid body has no character proxy to listen to, and the call then
    // does nothing.
    if (listener && proxy && proxy->mCharacterProxy) proxy->mCharacterProxy->AddListener(listener->GetAdapter());
}

int32_t cLibPhysics::UpdateCollisionFilterOnProxy(const cPhysicsProxyObject* proxy) const {
    return proxy && proxy->mCharacterProxy ? UpdateCollisionFilterOnProxy(proxy->mPhantom) : 0;
}

void cLibPhysics::ReleaseProxy(physics::cPhantom*& phantom, physics::cBody*& body) {
    // When a phantom is given, a body passed along with it is left untouched and its pointer is
    // not cleared.
    if (phantom) {
        RemovePhantom(phantom);
        physics::DestroyPhantom(phantom);
        phantom = nullptr;
        return;
    }
    if (!body) return;
    RemoveEntity(body);
    ForgetEntity(body);
    physics::DestroyBody(body);
    body = nullptr;
}

int32_t cLibPhysics::UpdateCollisionFilterOnProxy(const physics::cPhantom* phantom) const {
    return physics::IsInWorld(phantom) ? 1 : 0;
}

// ---- Memory reports ----

void cLibPhysics::WriteAllocationReport(const char* fileName) const { WritePhysicsAllocationReport(mHeap, fileName); }

void cLibPhysics::WriteMemoryReport() const {
    if (gFinal) return;
    uint32_t used = 0, free = 0, peak = 0;
    GetMemoryStatistics(used, free, peak);
    char text[2048];
    // The kit here keeps no statistics collectors, solver or thread-local memory of its own: every byte
    // in use is the world's, so the hierarchy owns all of it and none is unknown.
    const int length =
        std::snprintf(text, sizeof(text),
                      "Current main heap:\nUsed = %d\nFree = %d\nPeak = %d"
                      "\n\n\t\t*******************************************************************\n"
                      "\t\t** QV2\n"
                      "\t\t*******************************************************************\n\n"
                      "Used = %d\nFree = %d\nPeak = %d"
                      "\n\nHeap Memory (%10i Bytes) used by:\n"
                      "====================================\n"
                      "\t%12i Bytes owned by demo (hierarchy)\n"
                      "\t           ? Bytes not owned (with stack trace), use debug memory to get this data\n"
                      "\t%12i Bytes allocated by hkSolverAllocator\n"
                      "\t%12i Bytes allocated by thread local hkStackMemory\n"
                      "\t%12i Bytes allocated by thread local hkThreadMemory\n"
                      "\t%12i Bytes unknown\n"
                      "\n\n********************************************************\n\n"
                      "Root\n\tWorld: %d\n",
                      static_cast<int>(used), static_cast<int>(free), static_cast<int>(peak), static_cast<int>(used),
                      static_cast<int>(free), static_cast<int>(peak), static_cast<int>(used), static_cast<int>(used), 0,
                      0, 0, 0, static_cast<int>(used));
    // The formatter returns the length the full text would have had, or a negative number on
    // failure, in which case no file is written. A length of 2100 would exceed the 2048-byte
    // buffer, so 2047 characters are written, leaving out the terminator.
    if (length > 0)
        WriteWholeFile(PHYSICS_MEMORY_DUMP, text,
                       static_cast<uint32_t>(length < static_cast<int>(sizeof(text)) ? length : sizeof(text) - 1));
}
