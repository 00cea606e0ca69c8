#include "library/physicslib/common/physicslib.h"

#include <gtest/gtest.h>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"

namespace {

using testsupport::cAssertRecorder;

class LibPhysics : public ::testing::Test {
protected:
    // The game's smaller heap; the world's own pools take a few megabytes of it.
    static constexpr uint32_t HEAP_SIZE = 0x1100000;

    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(CreateLibPhysics(HEAP_SIZE));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        mFloorShape = physics::CreateBoxShape({50.0f, 1.0f, 50.0f});
        gLibPhysics->CreateRigidBody(mFloorShape, COORD3(0.0f, -1.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mFloor,
                                     true, false);
    }
    void TearDown() override {
        for (cPhysicsObject* object : {&mFloor, &mA, &mB}) gLibPhysics->ReleaseEntity(object, true);
        physics::DestroyShape(mBox);
        physics::DestroyShape(mFloorShape);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        ResetPhysicsHeapExhausted();
        cAssertRecorder::Clear();
    }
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
    // There is one world: a second set-up is refused.
    EXPECT_FALSE(gLibPhysics->Setup(false));
}

TEST_F(LibPhysics, IdsComeFromOneRunningCounter) {
    EXPECT_EQ(mFloor.mId, 0);
    MakeBox(mA, 2.0f);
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
    EXPECT_NEAR(mA.GetLinearVelocity().y, -9.81f * 0.05f, 1e-4f);
}

TEST_F(LibPhysics, PendingListsKeepOneEntryAndCancelEachOther) {
    physics::cBody* a = MakeBox(mA, 2.0f);
    physics::cBody* b = MakeBox(mB, 4.0f);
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
    gLibPhysics->RemoveAndReleaseEntity(&mB);
    EXPECT_EQ(gLibPhysics->mPendingRemoves.mCount, 0);
    gLibPhysics->Update(1.0f / 60.0f);
}

TEST_F(LibPhysics, AFullPendingListAssertsAndAppliesTheChangeAtOnce) {
    physics::cBody* body = MakeBox(mA, 2.0f);
    gLibPhysics->mPendingAdds.mCount = gLibPhysics->mPendingAdds.mCapacity;  // pretend the list is full
    gLibPhysics->QueueAddEntity(body);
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
    EXPECT_EQ(gLibPhysics->mPhysicsAllocator.m_currentUsed, used);
    EXPECT_FALSE(IsPhysicsHeapExhausted());
}

TEST(PhysicsAllocator, AnExhaustedHeapFallsBackToThePrimaryHeapForGood) {
    cAssertRecorder::Clear();
    alignas(64) static uint8_t block[0x10000];
    const int32_t heap = cMemSystem::RegisterHeap(block, sizeof(block), "Physics heap", 0);
    ASSERT_GT(heap, 0);
    cPhysicsAllocator allocator;
    allocator.Init(heap);
    void* small = allocator.BlockAlloc(256);
    EXPECT_TRUE(cMemSystem::IsInHeap(heap, small));
    EXPECT_EQ(allocator.m_currentUsed, 256u);
    void* large = allocator.BlockAlloc(0x20000);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(cMemSystem::IsInHeap(heap, large));
    EXPECT_TRUE(IsPhysicsHeapExhausted());
    EXPECT_TRUE(cAssertRecorder::Saw("Physics heap out of memory"));
    void* later = allocator.BlockAlloc(16);
    EXPECT_FALSE(cMemSystem::IsInHeap(heap, later));
    EXPECT_EQ(allocator.m_currentUsed, 256u);
    allocator.BlockFree(later, 16);
    allocator.BlockFree(large, 0x20000);
    allocator.BlockFree(small, 256);
    EXPECT_EQ(allocator.m_currentUsed, 0u);
    EXPECT_EQ(allocator.m_peakUsed, 256u);
    cMemSystem::UnregisterHeap(heap);
    ResetPhysicsHeapExhausted();
    cAssertRecorder::Clear();
}

}  // namespace
