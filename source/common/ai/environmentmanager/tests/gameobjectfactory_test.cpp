// The game object factory: size classes that spill upwards, slot reuse, destruction without freeing,
// exhaustion, the checks on release, and the pool of definition names.
#include "source/common/ai/environmentmanager/gameobjectfactory.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

int gDestructions = 0;

struct tSmall {
    virtual ~tSmall() { ++gDestructions; }
    int32_t mValue = 17;
};

struct tLarge {
    uint8_t mBytes[3000] = {};
};

class GameObjectFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { gDestructions = 0; }
    cGameObjectFactory mFactory;
};

TEST_F(GameObjectFactoryTest, ObjectsTakeTheSmallestClassThatFitsAndSpillIntoLargerOnes) {
    tLarge* large = mFactory.Create<tLarge>();
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 16, 0u);
    EXPECT_EQ(mFactory.GetPool(8).mNumUsed, 1);
    mFactory.Free(large);

    std::vector<tSmall*> smalls;
    for (int32_t i = 0; i < mFactory.GetPool(0).mMaxObjects; ++i) smalls.push_back(mFactory.Create<tSmall>());
    EXPECT_EQ(mFactory.GetPool(0).mNumUsed, mFactory.GetPool(0).mMaxObjects);
    EXPECT_EQ(mFactory.GetPool(1).mNumUsed, 0);
    // Pool 0 is full now: the next small object goes to pool 1.
    tSmall* spilled = mFactory.Create<tSmall>();
    EXPECT_EQ(mFactory.GetPool(1).mNumUsed, 1);
    mFactory.Free(spilled);
    for (tSmall* object : smalls) mFactory.Free(object);
    EXPECT_TRUE(mFactory.IsEmpty());
    EXPECT_EQ(mFactory.GetHighWaterMark(), mFactory.GetPool(0).mMaxObjects + 1);
    EXPECT_EQ(mFactory.GetWastedMemory(), 0);
}

TEST_F(GameObjectFactoryTest, FreeRunsTheDestructorAndTheSlotIsHandedOutNext) {
    tSmall* object = mFactory.Create<tSmall>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mValue, 17);
    EXPECT_GT(mFactory.GetWastedMemory(), 0);
    mFactory.Free(object);
    EXPECT_EQ(gDestructions, 1);
    EXPECT_EQ(mFactory.GetWastedMemory(), 0);
    EXPECT_EQ(mFactory.Create<tSmall>(), object);
    mFactory.FreeIfNotNull(object);
    mFactory.FreeIfNotNull(static_cast<tSmall*>(nullptr));
    EXPECT_TRUE(mFactory.IsEmpty());
}

TEST_F(GameObjectFactoryTest, ExhaustionAssertsAndGivesNull) {
    EXPECT_EQ(mFactory.Allocate(mFactory.GetLargestObjectSize() + 1), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("false && \"Game object factory is out of free objects.\""));
    EXPECT_EQ(mFactory.GetTotalNumUsed(), 0);
}

TEST_F(GameObjectFactoryTest, ReleasingAForeignOrFreedObjectAssertsAndChangesNothing) {
    int32_t outside = 0;
    mFactory.ReleaseMemory(&outside);
    EXPECT_TRUE(cAssertRecorder::Saw("This object was not allocated by this factory."));
    void* slot = mFactory.Allocate(8);
    mFactory.ReleaseMemory(slot);
    cAssertRecorder::Clear();
    mFactory.ReleaseMemory(slot);
    EXPECT_TRUE(cAssertRecorder::Saw("trying to release the same object more than once."));
    EXPECT_EQ(mFactory.GetTotalNumUsed(), 0);
    EXPECT_EQ(mFactory.GetPool(0).mNumUsed, 0);
}

// Addresses inside the block that start no object: the block's own first bytes, and the middle of a
// handed-out object. Neither may be read as a slot.
TEST_F(GameObjectFactoryTest, ReleasingAnAddressInsideTheBlockThatStartsNoObjectAssertsAndChangesNothing) {
    uint8_t* slot = static_cast<uint8_t*>(mFactory.Allocate(8));
    ASSERT_NE(slot, nullptr);
    uint8_t* blockStart = mFactory.GetPool(0).mFirstObject - 16;
    for (uint8_t* address : {blockStart, slot + 8, slot + 16}) {
        ASSERT_TRUE(mFactory.Owns(address));
        cAssertRecorder::Clear();
        mFactory.ReleaseMemory(address);
        EXPECT_TRUE(cAssertRecorder::Saw("This address is not the start of an object of this factory."));
        EXPECT_EQ(mFactory.GetTotalNumUsed(), 1);
    }
    cAssertRecorder::Clear();
    mFactory.ReleaseMemory(slot);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_TRUE(mFactory.IsEmpty());
    EXPECT_EQ(mFactory.Allocate(8), slot);
    mFactory.ReleaseMemory(slot);
}

// A slot freed into an empty free list ends that list; releasing it again must still be caught, or
// the slot would be handed to two owners.
TEST_F(GameObjectFactoryTest, SecondReleaseOfTheOnlyFreeSlotIsCaught) {
    const int32_t largest = mFactory.GetLargestObjectSize();
    const int32_t lastPool = cGameObjectFactory::NUM_POOLS - 1;
    std::vector<void*> slots;
    for (int32_t i = 0; i < mFactory.GetPool(lastPool).mMaxObjects; ++i) slots.push_back(mFactory.Allocate(largest));
    ASSERT_NE(slots.back(), nullptr);
    mFactory.ReleaseMemory(slots.back());
    cAssertRecorder::Clear();
    mFactory.ReleaseMemory(slots.back());
    EXPECT_TRUE(cAssertRecorder::Saw("trying to release the same object more than once."));
    EXPECT_EQ(mFactory.GetPool(lastPool).mNumUsed, mFactory.GetPool(lastPool).mMaxObjects - 1);
    EXPECT_EQ(mFactory.Allocate(largest), slots.back());
    cAssertRecorder::Clear();
    EXPECT_EQ(mFactory.Allocate(largest), nullptr) << "the slot was handed out twice";
    EXPECT_TRUE(cAssertRecorder::Saw("Game object factory is out of free objects."));
    for (void* slot : slots) mFactory.ReleaseMemory(slot);
    EXPECT_TRUE(mFactory.IsEmpty());
}

TEST_F(GameObjectFactoryTest, StringNamesComeFromTheirOwnPool) {
    cStringName* name = mFactory.AllocateStringName();
    ASSERT_NE(name, nullptr);
    name->Set("a definition name that is long enough to need a long-name entry");
    EXPECT_EQ(mFactory.GetStringNamePool().GetCurrent(), 1);
    mFactory.ReleaseStringName(&name);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(mFactory.GetStringNamePool().GetCurrent(), 0);
    EXPECT_EQ(cStringName::LongNamePoolInUse(), 0);
    mFactory.ReleaseStringName(&name);
    EXPECT_EQ(mFactory.GetStringNamePool().GetMaxCount(), cGameObjectFactory::STRING_NAME_POOL_SIZE);
}

TEST_F(GameObjectFactoryTest, TheFactoryIsCreatedOnce) {
    cGameObjectFactory* factory = cGameObjectFactory::CreateInstance();
    EXPECT_EQ(cGameObjectFactory::Instance(), factory);
    EXPECT_EQ(cGameObjectFactory::CreateInstance(), factory);
    EXPECT_TRUE(cAssertRecorder::Saw("The game object factory already exists"));
    cGameObjectFactory::DestroyInstance();
    EXPECT_EQ(cGameObjectFactory::Instance(), nullptr);
}

}  // namespace
