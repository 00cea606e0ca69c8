/*
 * Drives the physics library through its global instance gLibPhysics: set-up, heap use, pending
 * lists, phantoms, joints, proxies and reports. The fixture builds a world with a fixed floor, and
 * its boxes stay outside that world until a test adds or queues them. Queued changes reach the
 * world when Update or ApplyPendingChanges flushes the lists, so tests look at the lists before a
 * flush and at the world after it. Ids, the heap-exhausted flag, recorded assertions and the
 * working folder outlive a single test and are put back after use.
 */
#include "library/physicslib/common/physicslib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "library/physicslib/common/collisionfilter.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/physicslib/common/visualdebugger.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"

namespace {

using testsupport::cAssertRecorder;

class LibPhysics : public ::testing::Test {
protected:
    // The game's smaller heap; the world's own pools take a few megabytes of it.
    static constexpr uint32_t HEAP_SIZE = 0x1100000;

    // An ASSERT_ failure in here makes gtest skip the test body but still run TearDown, so the
    // shape pointers TearDown uses have to start out null.
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(CreateLibPhysics(HEAP_SIZE));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        mFloorShape = physics::CreateBoxShape({50.0f, 1.0f, 50.0f});
        // Half extents of 1 around a centre at y = -1 put the floor's top at y = 0, so a unit box
        // rests on it with its centre at 0.5. The first true puts the floor into the world at
        // once; MakeBox passes false there.
        gLibPhysics->CreateRigidBody(mFloorShape, COORD3(0.0f, -1.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mFloor, true,
                                     false);
    }
    void TearDown() override {
        // Objects that got no body in a test, or whose body is already released, pass through here
        // as well. Bodies go before the shapes they use, and shapes before the library, because
        // shape memory comes from the physics heap.
        for (cPhysicsObject* object : {&mFloor, &mA, &mB}) gLibPhysics->ReleaseEntity(object, true);
        physics::DestroyShape(mBox);
        physics::DestroyShape(mFloorShape);
        DestroyLibPhysics();
        // The id counter and the exhausted flag are reset apart from the library object: the next
        // test expects its floor to take id 0 again and its allocations to come from the physics
        // heap.
        ResetPhysicsObjectIds();
        ResetPhysicsHeapExhausted();
        cAssertRecorder::Clear();
    }
    // The body belongs to the object, uses up the next id and is not yet in the world: the caller
    // has to add or queue it.
    physics::cBody* MakeBox(cPhysicsObject& object, float height) {
        return gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, height, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &object,
                                            false, false);
    }
    int32_t BodiesInWorld() const { return physics::cWorld::Get()->GetNumBodies(); }

    physics::cShape* mBox = nullptr;
    physics::cShape* mFloorShape = nullptr;
    cPhysicsObject mFloor, mA, mB;
};

TEST_F(LibPhysics, StartsWithTheGamesWorldAndTimeStep) {
    EXPECT_FLOAT_EQ(gLibPhysics->GetGravity().y, -9.81f);
    EXPECT_FLOAT_EQ(gLibPhysics->mTimeStep, 0.1f);
    EXPECT_STREQ(cMemSystem::GetHeapName(gLibPhysics->mHeap), "Physics heap");
    EXPECT_EQ(cMemSystem::GetHeapSize(gLibPhysics->mHeap), HEAP_SIZE);
    EXPECT_EQ(gLibPhysics->mPendingAdds.mCapacity, 4096);
    EXPECT_EQ(gLibPhysics->mJobQueue.mJobTypes, 10);
    EXPECT_EQ(gLibPhysics->mThreadPool.mWorkers, gLibPhysics->mJobQueue.mCpuThreads - 1);
    // There is one world: a second set-up is refused.
    EXPECT_FALSE(gLibPhysics->Setup(false));
}

// The kit's heap is its own: the memory nanny leaves it alone (nothing of it is counted), so the kit's
// arrays may grow and shrink in whatever region the game stands.
TEST_F(LibPhysics, TheMemoryNannyLeavesThePhysicsHeapAlone) {
    // Read with the world already built. The figure must not move while 256 more bytes are out,
    // and the 0 at the end shows that the world's own blocks are not counted either.
    const uint32_t counted = cMemoryNanny::GetPoolUsage(MAP_PHYSICS, gLibPhysics->mHeap);
    void* block = gLibPhysics->mPhysicsAllocator.BlockAlloc(256);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(cMemSystem::IsInHeap(gLibPhysics->mHeap, block));
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_PHYSICS, gLibPhysics->mHeap), counted);
    gLibPhysics->mPhysicsAllocator.BlockFree(block, 256);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_PHYSICS, gLibPhysics->mHeap), 0u);
}

TEST(PhysicsJobPool, OneWorkerFewerThanTheHardwareThreads) {
    struct tCase {
        int32_t threads;
        bool visualDebugger;
        int32_t workers;
        int32_t timerBuffer;
    };
    // Workers are threads - 1 but not below 0: 4 threads give 3, 1 gives 0, and an unknown count
    // of 0 also gives 0 and not -1. The visual debugger changes the timer buffer, not the number
    // of workers.
    const tCase cases[] = {{1, false, 0, 1024}, {4, false, 3, 1024}, {8, true, 7, 204800}, {0, false, 0, 1024}};
    for (const tCase& c : cases) {
        const tJobThreadPool pool = MakeJobThreadPool(c.threads, c.visualDebugger);
        EXPECT_EQ(pool.mWorkers, c.workers) << c.threads;
        EXPECT_EQ(pool.mStackSize, 0x10000);
        EXPECT_EQ(pool.mTimerBufferSize, c.timerBuffer);
    }
}

TEST_F(LibPhysics, IdsComeFromOneRunningCounter) {
    EXPECT_EQ(mFloor.mId, 0);
    MakeBox(mA, 2.0f);
    // An id can be taken without a body. Creating the floor took 0 and the box 1, so this object
    // gets 2 and the counter stands at 3.
    gLibPhysics->AssignId(&mB);
    EXPECT_EQ(mA.mId, 1);
    EXPECT_EQ(mB.mId, 2);
    EXPECT_EQ(NextPhysicsObjectId(), 3);
}

TEST_F(LibPhysics, LongFramesStepAtMostTheCapAndTinyOnesNotAtAll) {
    physics::cBody* body = MakeBox(mA, 10.0f);
    gLibPhysics->QueueAddEntity(body);
    gLibPhysics->Update(0.0f);
    EXPECT_FALSE(physics::IsInWorld(body));  // nothing flushed
    EXPECT_FLOAT_EQ(gLibPhysics->mTimeStep, 0.1f);
    gLibPhysics->Update(0.2f);
    EXPECT_TRUE(physics::IsInWorld(body));
    EXPECT_FLOAT_EQ(gLibPhysics->mTimeStep, 0.2f);
    // The frame of 0.2 s is stored in mTimeStep, but the world advances by 0.05 s at most: -9.81 *
    // 0.05 = -0.4905. The box has this speed at all because the flush comes before the step.
    EXPECT_NEAR(mA.GetLinearVelocity().y, -9.81f * 0.05f, 1e-4f);
}

TEST_F(LibPhysics, PendingListsKeepOneEntryAndCancelEachOther) {
    physics::cBody* a = MakeBox(mA, 2.0f);
    physics::cBody* b = MakeBox(mB, 4.0f);
    // Taken while both boxes are still outside the world, so an add that slipped through the
    // cancelled entry would raise the count.
    const int32_t before = BodiesInWorld();

    gLibPhysics->QueueAddEntity(a);
    gLibPhysics->QueueAddEntity(a);
    EXPECT_EQ(gLibPhysics->mPendingAdds.mCount, 1);
    gLibPhysics->QueueRemoveEntity(a);  // only pending: dropped, nothing reaches the world
    EXPECT_EQ(gLibPhysics->mPendingAdds.mCount, 0);
    gLibPhysics->Update(1.0f / 60.0f);
    EXPECT_EQ(BodiesInWorld(), before);

    gLibPhysics->AddEntity(b);
    gLibPhysics->QueueRemoveEntity(b);
    gLibPhysics->QueueRemoveEntity(b);
    EXPECT_EQ(gLibPhysics->mPendingRemoves.mCount, 1);
    gLibPhysics->QueueAddEntity(b);  // cancels the removal
    EXPECT_EQ(gLibPhysics->mPendingRemoves.mCount, 0);
    gLibPhysics->Update(1.0f / 60.0f);
    EXPECT_TRUE(physics::IsInWorld(b));

    gLibPhysics->QueueRemoveEntity(b);
    gLibPhysics->Update(1.0f / 60.0f);
    EXPECT_FALSE(physics::IsInWorld(b));
}

TEST_F(LibPhysics, FlushedAddsMeetTheirContactsBeforeTheStep) {
    // Half a metre of box below a centre at 0.49 reaches 0.01 into the floor. No step is run, so
    // the contacts found below come from the flush itself.
    physics::cBody* body = MakeBox(mA, 0.49f);
    gLibPhysics->QueueAddEntity(body);
    gLibPhysics->ApplyPendingChanges(0.0f);
    EXPECT_GT(physics::cWorld::Get()->GetNumContacts(body, mFloor.mEntity), 0);
}

// A released body that was still queued would be touched by the next flush after its memory went.
TEST_F(LibPhysics, ReleaseTakesTheBodyOutOfEveryPendingList) {
    physics::cBody* a = MakeBox(mA, 2.0f);
    gLibPhysics->QueueAddEntity(a);
    gLibPhysics->ReleaseEntity(&mA, false);
    EXPECT_EQ(mA.mEntity, nullptr);
    EXPECT_EQ(gLibPhysics->mPendingAdds.mCount, 0);

    physics::cBody* b = MakeBox(mB, 2.0f);
    gLibPhysics->AddEntity(b);
    gLibPhysics->QueueRemoveEntity(b);
    // Second way out: this body is in the world and also queued for removal. The Update that
    // follows flushes the lists after both bodies are gone.
    gLibPhysics->RemoveAndReleaseEntity(&mB);
    EXPECT_EQ(gLibPhysics->mPendingRemoves.mCount, 0);
    gLibPhysics->Update(1.0f / 60.0f);
}

TEST_F(LibPhysics, AFullPendingListAssertsAndAppliesTheChangeAtOnce) {
    physics::cBody* body = MakeBox(mA, 2.0f);
    gLibPhysics->mPendingAdds.mCount = gLibPhysics->mPendingAdds.mCapacity;  // pretend the list is full
    gLibPhysics->QueueAddEntity(body);
    // The count was raised without filling the slots, so it has to be back at 0 before TearDown or
    // a flush walks the list and reads entries that were not put there.
    gLibPhysics->mPendingAdds.mCount = 0;
    EXPECT_TRUE(cAssertRecorder::Saw("pending additions are full"));
    EXPECT_TRUE(physics::IsInWorld(body));
}

TEST_F(LibPhysics, KitMemoryComesFromThePhysicsHeap) {
    const uint32_t used = gLibPhysics->mPhysicsAllocator.m_currentUsed;
    EXPECT_GT(used, 0u);  // the world itself
    physics::cShape* sphere = physics::CreateSphereShape(1.0f);
    EXPECT_GT(gLibPhysics->mPhysicsAllocator.m_currentUsed, used);
    EXPECT_GE(gLibPhysics->mPhysicsAllocator.m_peakUsed, gLibPhysics->mPhysicsAllocator.m_currentUsed);
    physics::DestroyShape(sphere);
    // The shape's bytes are given back in full, so the figure returns to the exact value read
    // before the shape was made.
    EXPECT_EQ(gLibPhysics->mPhysicsAllocator.m_currentUsed, used);
    EXPECT_FALSE(IsPhysicsHeapExhausted());
}

// The allocation report goes to the working folder: a test's own.
class cInTempFolder {
public:
    cInTempFolder() : mSaved(std::filesystem::current_path()) { std::filesystem::current_path(mFolder.Path()); }
    // The destructor body runs before the members are destroyed, so the process has already left
    // the temporary folder when mFolder goes.
    ~cInTempFolder() { std::filesystem::current_path(mSaved); }
    // A missing file reads as an empty string, the same as an empty one. Binary mode keeps line
    // ends as written, which the comparisons with \n rely on.
    std::string Read(const char* name) const {
        std::ifstream in(mFolder.Path() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSaved;
};

TEST(PhysicsAllocator, AnExhaustedHeapFallsBackToThePrimaryHeapForGood) {
    cInTempFolder folder;
    cAssertRecorder::Clear();
    alignas(64) static uint8_t block[0x10000];
    const int32_t heap = cMemSystem::RegisterHeap(block, sizeof(block), "Physics heap", 0);
    ASSERT_GT(heap, 0);
    cPhysicsAllocator allocator;
    allocator.Init(heap);
    void* small = allocator.BlockAlloc(256);
    EXPECT_TRUE(cMemSystem::IsInHeap(heap, small));
    EXPECT_EQ(allocator.m_currentUsed, 256u);
    // 0x20000 bytes are twice the whole 0x10000 heap, so this request cannot fit, whatever else is
    // allocated.
    void* large = allocator.BlockAlloc(0x20000);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(cMemSystem::IsInHeap(heap, large));
    EXPECT_TRUE(IsPhysicsHeapExhausted());
    EXPECT_TRUE(cAssertRecorder::Saw("Physics heap out of memory"));
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    EXPECT_NE(folder.Read("havok_assert_dump.txt").find("Total Allocations: 1\n"), std::string::npos);
    // 16 bytes would still fit in the small heap, but the exhausted flag now sends every request
    // to the primary heap. The used figure counts physics heap bytes alone and stays at 256.
    void* later = allocator.BlockAlloc(16);
    EXPECT_EQ(cAssertRecorder::Count(), 1u) << "reported once";
    EXPECT_FALSE(cMemSystem::IsInHeap(heap, later));
    EXPECT_EQ(allocator.m_currentUsed, 256u);
    // Each block has to go back to the heap it came from, with the size it was asked for: only the
    // last of these three frees lowers the used figure, from 256 to 0.
    allocator.BlockFree(later, 16);
    allocator.BlockFree(large, 0x20000);
    allocator.BlockFree(small, 256);
    EXPECT_EQ(allocator.m_currentUsed, 0u);
    EXPECT_EQ(allocator.m_peakUsed, 256u);
    cMemSystem::UnregisterHeap(heap);
    // The flag is not part of the allocator object; left set, it would send the allocations of
    // later tests to the primary heap.
    ResetPhysicsHeapExhausted();
    cAssertRecorder::Clear();
}

TEST(PhysicsAllocator, TheAllocationReportTypesEveryBlockAndLeavesFreeOutOfTheTotals) {
    cInTempFolder folder;
    alignas(64) static uint8_t block[0x4000];
    const int32_t heap = cMemSystem::RegisterHeap(block, sizeof(block), "Physics heap", 0);
    ASSERT_GT(heap, 0);
    cPhysicsAllocator allocator;
    allocator.Init(heap);
    auto* data = static_cast<uint8_t*>(allocator.BlockAlloc(64));
    // The report types a block by its contents, so this one is zeroed to hold no text, while the
    // next carries a name 16 bytes in (9 letters and the terminator).
    std::memset(data, 0, 64);
    auto* named = static_cast<char*>(allocator.BlockAlloc(48));
    std::memset(named, 0, 48);
    std::memcpy(named + 16, "rd_pelvis", 10);
    const uint32_t peak = allocator.m_peakUsed;
    // Allocating and freeing at once leaves the heap with free space to list, and the used figure
    // where it was.
    allocator.BlockFree(allocator.BlockAlloc(32), 32);
    EXPECT_GE(allocator.m_peakUsed, peak);
    {
        // The switch holds until the end of this block, so the same call is silent inside it and
        // writes the file after it.
        testsupport::cFinalSwitch silenced(1);
        WritePhysicsAllocationReport(heap, "report.txt");
    }
    EXPECT_EQ(folder.Read("report.txt"), "") << "nothing while logging is silenced";
    WritePhysicsAllocationReport(heap, "report.txt");
    const std::string report = folder.Read("report.txt");
    char line[128];
    std::snprintf(line, sizeof(line), "]: 0x%08x %-32s %s\n", 48u, "String", "rd_pelvis");
    EXPECT_NE(report.find(line), std::string::npos) << report;
    std::snprintf(line, sizeof(line), "]: 0x%08x %-32s \n", 64u, "Data");
    EXPECT_NE(report.find(line), std::string::npos) << report;
    // The type column is 32 characters wide: 4 for the word and 28 spaces.
    EXPECT_NE(report.find(std::string(" Free") + std::string(28, ' ')), std::string::npos);
    EXPECT_EQ(report.find("0x0x"), std::string::npos);
    EXPECT_NE(report.find("\nSize\nFree: "), std::string::npos);
    // Used blocks alone add up: 64 + 48 = 112 bytes here and 1 + 1 = 2 allocations below. Free has
    // its own line under Size but stays out of both totals.
    EXPECT_NE(report.find("Data: 64\nString: 48\nTotal Size: 112\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Data: 1\nString: 1\nTotal Allocations: 2\n"), std::string::npos) << report;
    allocator.BlockFree(named, 48);
    allocator.BlockFree(data, 64);
    cMemSystem::UnregisterHeap(heap);
}

TEST(VisualDebugger, OffByDefaultAndRecordedInOrderWhenSwitchedOn) {
    ASSERT_TRUE(CreateLibPhysics(PhysicsHeapSize(false)));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    EXPECT_FALSE(GetVisualDebuggerRecord().mActive);
    EXPECT_EQ(GetVisualDebuggerRecord().mPort, 0);
    DestroyLibPhysics();
    // Set-up works once for a library, so switching the debugger on needs a new one.
    ASSERT_TRUE(CreateLibPhysics(PhysicsHeapSize(false)));
    ASSERT_TRUE(gLibPhysics->Setup(true));
    // Held by reference: the step figures checked after Update are read from this same record.
    const tVisualDebuggerRecord& record = GetVisualDebuggerRecord();
    EXPECT_TRUE(record.mActive);
    EXPECT_EQ(record.mTimerBufferSize, 204800);
    EXPECT_EQ(record.mPort, 25001);
    // An ASSERT, because the names below are read by index up to 17, the last of 18.
    ASSERT_EQ(record.mViewerCount, 18);
    EXPECT_STREQ(record.mViewers[0], "Broadphase");
    EXPECT_STREQ(record.mViewers[4], "Contact Points (Active)");
    EXPECT_STREQ(record.mViewers[16], "WeldingViewer");
    EXPECT_STREQ(record.mViewers[17], "Convex Radius");
    // 0.02 s is under the step cap, so it is recorded as one step of 20 ms.
    gLibPhysics->Update(0.02f);
    EXPECT_EQ(record.mSteps, 1);
    EXPECT_FLOAT_EQ(record.mLastStepMs, 20.0f);
    gLibPhysics->Shutdown();
    EXPECT_FALSE(GetVisualDebuggerRecord().mActive);
    DestroyLibPhysics();
}

TEST_F(LibPhysics, TheMemoryReportGivesTheKitsFigures) {
    cInTempFolder folder;
    gLibPhysics->WriteMemoryReport();
    const std::string report = folder.Read("physics_mem_dump.txt");
    // rfind with start position 0 can match at the very beginning alone, so this is a starts-with
    // check.
    EXPECT_EQ(report.rfind("Current main heap:\nUsed = ", 0), 0u);
    EXPECT_NE(report.find("\t\t** QV2\n"), std::string::npos);
    EXPECT_NE(report.find("Bytes owned by demo (hierarchy)\n"), std::string::npos);
}

TEST_F(LibPhysics, PhantomsQueueOnceAndEnterBetweenAddsAndRemoves) {
    int owner = 0;
    // The box spans y = 1 to 3 around x = z = 0 and so encloses both unit boxes, which are centred
    // at y = 2.
    physics::cPhantom* phantom = physics::CreateAabbPhantom({-1.0f, 1.0f, -1.0f}, {1.0f, 3.0f, 1.0f}, &owner, 0);
    physics::cBody* added = MakeBox(mA, 2.0f);
    physics::cBody* removed = MakeBox(mB, 2.0f);
    gLibPhysics->AddEntity(removed);
    gLibPhysics->QueueAddPhantom(phantom);
    gLibPhysics->QueueAddPhantom(phantom);  // a second entry would be added twice
    EXPECT_EQ(gLibPhysics->mPendingPhantoms.mCount, 1);
    gLibPhysics->QueueAddEntity(added);
    gLibPhysics->QueueRemoveEntity(removed);
    gLibPhysics->ApplyPendingChanges(0.0f);
    EXPECT_TRUE(physics::IsInWorld(phantom));
    EXPECT_EQ(physics::cWorld::Get()->GetNumPhantoms(), 1);
    // The phantom saw the added body and not the removed one, both at its place.
    const physics::cBody* overlaps[4];
    // There is room for four, so a removed body that was still listed would show up as a second
    // overlap.
    ASSERT_EQ(physics::cWorld::Get()->GetPhantomOverlaps(phantom, overlaps, 4), 1);
    EXPECT_EQ(overlaps[0], added);
    // AddPhantom answers 0 for a phantom that is already in the world and 1, as further down, when
    // it enters.
    EXPECT_EQ(gLibPhysics->AddPhantom(phantom), 0);

    EXPECT_EQ(gLibPhysics->RemovePhantom(nullptr), nullptr);
    EXPECT_EQ(gLibPhysics->RemovePhantom(phantom), phantom);
    EXPECT_FALSE(physics::IsInWorld(phantom));
    gLibPhysics->QueueAddPhantom(phantom);
    gLibPhysics->RemovePhantom(phantom);  // drops the pending entry as well
    EXPECT_EQ(gLibPhysics->mPendingPhantoms.mCount, 0);
    EXPECT_EQ(gLibPhysics->AddPhantom(phantom), 1);
    gLibPhysics->RemovePhantom(phantom);
    // No object of the fixture owns the phantom, so the test destroys it itself, once it is out of
    // the world and out of the pending list.
    physics::DestroyPhantom(phantom);
}

TEST_F(LibPhysics, JointsTakeTheNextIdAndLeaveNoInstanceBehind) {
    MakeBox(mA, 5.0f);
    gLibPhysics->AddEntity(mA.mEntity);
    tJointCinfo info;
    info.mObjectA = &mA;  // no second object: tied to the world
    info.mTransformA = MATRIX44::MakeTranslation(COORD3(0.0f, 5.0f, 0.0f));
    info.mWorldPivot = COORD3(0.0f, 5.5f, 0.0f);
    tJointObject joint;
    gLibPhysics->CreateBallAndSocket(info, joint);
    EXPECT_EQ(joint.mId, mA.mId + 1);
    EXPECT_GE(joint.mInstance, 0);
    // One second in steps of 1/60 s. A free box would fall about 4.9 m in that time, so staying
    // within 0.05 m shows that the joint holds it.
    for (int32_t i = 0; i < 60; ++i) gLibPhysics->Update(1.0f / 60.0f);
    EXPECT_NEAR(mA.GetPosition().y, 5.0f, 0.05f);  // hangs from its pivot
    gLibPhysics->RemoveConstraint(joint);
    EXPECT_EQ(joint.mInstance, -1);
    EXPECT_EQ(joint.mData, -1);
    EXPECT_EQ(physics::cWorld::Get()->GetNumJoints(), 0);
    // A joint whose indices are already -1 may be removed again.
    gLibPhysics->RemoveConstraint(joint);

    // A stiff spring between two bodies keeps the distance their poses give the world pivot.
    MakeBox(mB, 8.0f);
    gLibPhysics->AddEntity(mB.mEntity);
    tJointCinfo spring;
    spring.mObjectA = &mA;
    spring.mObjectB = &mB;
    spring.mExplicitPivots = true;
    spring.mPivotA = COORD3(0.0f, 0.5f, 0.0f);
    spring.mPivotB = COORD3(0.0f, -0.5f, 0.0f);
    tJointObject springJoint;
    gLibPhysics->CreateStiffSpring(spring, springJoint);
    // Bodies and joints draw from the same counter and a removed joint's id is not reused: A has
    // 1, the first joint 2, B 3 and the spring 4.
    EXPECT_EQ(springJoint.mId, mB.mId + 1);
    EXPECT_EQ(physics::cWorld::Get()->GetNumJoints(), 1);
    gLibPhysics->RemoveConstraint(springJoint);
}

TEST_F(LibPhysics, PenetrationsAreCountedAsTheFilterAllows) {
    MakeBox(mA, 0.45f);
    gLibPhysics->AddEntity(mA.mEntity);
    MakeBox(mB, 5.0f);
    gLibPhysics->AddEntity(mB.mEntity);
    EXPECT_TRUE(gLibPhysics->AreTouching(mA.mEntity, mFloor.mEntity));
    EXPECT_TRUE(gLibPhysics->AreTouching(mFloor.mEntity, mA.mEntity));
    EXPECT_FALSE(gLibPhysics->AreTouching(mB.mEntity, mFloor.mEntity));
    // The query box spans y = -0.3 to 0.7; box A spans -0.05 to 0.95 and the floor ends at 0. At y
    // = 3 it spans 2.5 to 3.5, between A and B, whose underside is at 4.5.
    EXPECT_EQ(gLibPhysics->BoxOverlapCount(mBox, COORD3(0.0f, 0.2f, 0.0f)), 2);  // the floor and A
    EXPECT_EQ(gLibPhysics->BoxOverlapCount(mBox, COORD3(0.0f, 3.0f, 0.0f)), 0);

    class cOnlyStatic : public cCollisionFilterOwner {
    public:
        // Both sides have to agree: each object's mask must contain the other's type. A missing
        // object is let through.
        bool IsCollisionEnabled(cPhysicsObject* a, cPhysicsObject* b, int32_t, int32_t) override {
            return !a || !b || ((a->mMask & b->mType) && (b->mMask & a->mType));
        }
    } filter;
    gLibPhysics->SetCollisionFilter(&filter);
    mFloor.mType = 1;
    mFloor.mMask = 0xFF;
    mA.mType = 2;
    mA.mMask = 0xFF;
    // Type 8, mask 1. The floor passes (1 & 1 and 0xFF & 8 are both set), box A does not (1 & 2 is
    // 0), so one overlap is left. With no query object the filter lets both through.
    cPhysicsObject query(8, 0x1, 0);
    EXPECT_EQ(gLibPhysics->BoxOverlapCountFiltered(mBox, COORD3(0.0f, 0.2f, 0.0f), &query), 1);
    EXPECT_EQ(gLibPhysics->BoxOverlapCountFiltered(mBox, COORD3(0.0f, 0.2f, 0.0f), nullptr), 2);
    // The filter is a local object, so the library has to let go of it before the test returns and
    // TearDown releases bodies.
    gLibPhysics->SetCollisionFilter(nullptr);
}

TEST_F(LibPhysics, KitReportsAreLoggedUnlessSilenced) {
    physics::ClearDisplayTexts();
    ::testing::internal::CaptureStdout();
    // The id is logged in hexadecimal without a prefix, hence the (1234) below. The two ids after
    // it are kept out of both the log and the display texts.
    physics::Report(0x1234, "a report");
    physics::Report(0xcf7e3e10u, "silenced");
    physics::Report(0xf034546fu, "silenced");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("PHYSICS (1234): a report"), std::string::npos);
    EXPECT_EQ(out.find("silenced"), std::string::npos);
    ASSERT_EQ(physics::GetDisplayTextCount(), 1);
    EXPECT_STREQ(physics::GetDisplayText(0)->text, "a report");
    EXPECT_EQ(physics::GetDisplayText(0)->colour, 0xffffffffu);
    physics::ClearDisplayTexts();
}

TEST_F(LibPhysics, MemoryStatisticsComeFromTheKitAndThePhysicsHeap) {
    uint32_t used = 0, free = 0, peak = 0;
    gLibPhysics->GetMemoryStatistics(used, free, peak);
    EXPECT_EQ(used, gLibPhysics->GetMemoryInUse());
    EXPECT_GT(used, 0u);
    EXPECT_GE(peak, used);
    // The used figure comes from the kit but the free one from the heap.
    EXPECT_EQ(free, cMemSystem::GetTotalFree(gLibPhysics->mHeap));
    EXPECT_LT(free, HEAP_SIZE);
}

TEST_F(LibPhysics, ProxyPartsTakeIdsAndLeaveEveryListWhenReleased) {
    int32_t bodyId = -1;
    physics::cBody* body = gLibPhysics->CreateProxyRigidBody(mBox, COORD3(0.0f, 3.0f, 0.0f), QUAT(), &mA, bodyId);
    physics::tTransform pose;
    pose.position = {0.0f, 6.0f, 0.0f};
    physics::tCharacterProxyInfo info;
    info.phantom = physics::CreateShapePhantom(mBox, pose, &mB, 0);
    info.position = pose.position;
    cActorProxyObject proxy(8, 0x131F9DB, 0);
    int owner = 0;
    ASSERT_TRUE(gLibPhysics->CreateCharacterProxy(info, &proxy, &owner));
    EXPECT_EQ(proxy.mId, bodyId + 1);
    EXPECT_EQ(proxy.mProxyOwner, &owner);
    EXPECT_EQ(proxy.mPhantom, info.phantom);
    EXPECT_EQ(physics::GetUser(body), &mA);
    EXPECT_FALSE(physics::IsInWorld(body));
    EXPECT_EQ(gLibPhysics->UpdateCollisionFilterOnProxy(&proxy), 0);
    gLibPhysics->QueueAddPhantom(proxy.mPhantom);
    gLibPhysics->QueueAddEntity(body);
    // The proxy's release takes its phantom along but leaves the separately created body alone,
    // which is why one pending add remains.
    gLibPhysics->ReleaseProxy(&proxy);  // the phantom goes, even while only pending
    EXPECT_EQ(proxy.mPhantom, nullptr);
    EXPECT_EQ(proxy.mCharacterProxy, nullptr);
    EXPECT_EQ(gLibPhysics->mPendingPhantoms.mCount, 0);
    EXPECT_EQ(gLibPhysics->mPendingAdds.mCount, 1);
    physics::cPhantom* none = nullptr;
    // This overload takes both parts by reference, accepts a null phantom, and clears the caller's
    // body pointer besides dropping its pending entry.
    gLibPhysics->ReleaseProxy(none, body);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(gLibPhysics->mPendingAdds.mCount, 0);
    gLibPhysics->Update(1.0f / 60.0f);
}

}  // namespace
