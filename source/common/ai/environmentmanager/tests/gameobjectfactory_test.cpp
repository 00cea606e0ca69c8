// The game object factory: the game's size classes and block, classes that spill upwards, slot reuse,
// destruction without freeing, exhaustion, the checks on release, the clean fill, game objects by type
// id, the reports and the pool of definition names.
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/animation/dlcstategraphmanager.h"
#include "source/common/animation/stategraphclasstypes.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/config.h"

namespace {

using testsupport::cAssertRecorder;

int gDestructions = 0;

struct tSmall {
    virtual ~tSmall() { ++gDestructions; }
    int32_t mValue = 17;
};

struct tLarge {
    uint8_t mBytes[1500] = {};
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
    EXPECT_TRUE(cAssertRecorder::Saw("false && \"Game object factory is out of free objects."));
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

template <int32_t SIZE>
struct tSized {
    uint8_t mBytes[SIZE] = {};
};

TEST_F(GameObjectFactoryTest, PoolsKeepTheGamesSlotCountsInOneBlock) {
    struct tPool {
        int32_t mLargest, mStride, mSlots;
    };
    const tPool pools[] = {{68, 80, 800},    {132, 144, 6710},  {196, 208, 7110},  {260, 272, 2510},
                           {308, 320, 1000}, {516, 528, 1300},  {1412, 1424, 700}, {1476, 1488, 25},
                           {1540, 1552, 50}, {2052, 2064, 572}, {3380, 3392, 4}};
    ASSERT_EQ(mFactory.GetNumPools(), 11);
    EXPECT_EQ(mFactory.GetTotalMemory(), 6504032);
    EXPECT_EQ(mFactory.GetLargestObjectSize(), 3380);
    const uint8_t* next = mFactory.GetPool(0).mFirstObject;
    // The first object sits 16 bytes into the block.
    EXPECT_TRUE(mFactory.Owns(next - 16));
    EXPECT_FALSE(mFactory.Owns(next - 17));
    for (int32_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const cGameObjectFactory::tFactoryPool& pool = mFactory.GetPool(i);
        EXPECT_EQ(pool.mStride, pools[i].mStride);
        EXPECT_EQ(pool.mStride - cGameObjectFactory::SLOT_OVERHEAD, pools[i].mLargest);
        EXPECT_EQ(pool.mMaxObjects, pools[i].mSlots);
        // The pools follow one another without gaps, every object 16-byte aligned.
        EXPECT_EQ(pool.mFirstObject, next);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.mFirstObject) % 16, 0u);
        next += static_cast<size_t>(pool.mStride) * pool.mMaxObjects;
    }
    EXPECT_TRUE(mFactory.Owns(next - 1));
    EXPECT_FALSE(mFactory.Owns(next));
}

TEST_F(GameObjectFactoryTest, AFullClassSpillsOverAndTheWasteIsCounted) {
    std::vector<tSized<68>*> first;
    for (int32_t i = 0; i < 800; ++i) first.push_back(mFactory.Create<tSized<68>>());
    EXPECT_EQ(mFactory.GetPool(0).mNumUsed, 800);
    EXPECT_EQ(mFactory.GetWastedMemory(), 0);
    // Handed out in ascending address order.
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(reinterpret_cast<uint8_t*>(first[i]) - reinterpret_cast<uint8_t*>(first[i - 1]), 80);
    tSized<68>* spilled = mFactory.Create<tSized<68>>();
    EXPECT_EQ(mFactory.GetPool(1).mNumUsed, 1);
    EXPECT_EQ(mFactory.GetWastedMemory(), 64);
    mFactory.Free(spilled);
    for (auto* object : first) mFactory.Free(object);
    // A 69-byte object never goes into the 68-byte class.
    tSized<69>* larger = mFactory.Create<tSized<69>>();
    EXPECT_EQ(mFactory.GetPool(0).mNumUsed, 0);
    EXPECT_EQ(mFactory.GetPool(1).mNumUsed, 1);
    mFactory.Free(larger);
    EXPECT_TRUE(mFactory.IsEmpty());
    EXPECT_EQ(mFactory.GetWastedMemory(), 0);
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(mFactory.GetPool(i).mNumUsed, 0);
    EXPECT_EQ(mFactory.GetPool(0).mHighWaterMark, 800);
    EXPECT_EQ(mFactory.GetHighWaterMark(), 801);
}

TEST_F(GameObjectFactoryTest, ARequestAboveTheLargestClassReportsAndFails) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(mFactory.Allocate(3381), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Requested size was 3381\n"), std::string::npos);
    EXPECT_NE(log.find("Game object factory class sizes:\n"), std::string::npos);
    EXPECT_NE(log.find("    sizeof(cBullet)"), std::string::npos);
    EXPECT_NE(log.find("Game object factory pool\n"), std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw("Game object factory is out of free objects."));
    EXPECT_NE(mFactory.Allocate(3380), nullptr);
}

TEST_F(GameObjectFactoryTest, ReportsNameEveryClassAndThePools) {
    EXPECT_STREQ(cGameObjectFactory::GetReportedClassName(0), "cBullet");
    EXPECT_STREQ(cGameObjectFactory::GetReportedClassName(1), "cBaseItem");
    EXPECT_STREQ(cGameObjectFactory::GetReportedClassName(331), "cLevelBankMachine");
    EXPECT_EQ(cGameObjectFactory::GetReportedClassName(332), nullptr);
    EXPECT_EQ(cGameObjectFactory::GetReportedClassSize(1), static_cast<int32_t>(sizeof(cBaseItem)));
    // A game object class not built yet reports the base it will grow from.
    const char* const classNames[] = {
#define GM_TEST_CLASS_NAME(id, cls, query, name, base) #cls,
        GM_GAMEOBJECT_CLASSES(GM_TEST_CLASS_NAME)
#undef GM_TEST_CLASS_NAME
    };
    for (int32_t type = 0; type < NUM_GAMEOBJECT_KINDS; ++type) {
        if (cGameObjectFactory::HasGameObjectClass(type)) continue;
        bool seen = false;
        for (int32_t i = 0; i < cGameObjectFactory::NUM_REPORTED_CLASSES; ++i) {
            if (std::strcmp(cGameObjectFactory::GetReportedClassName(i), classNames[type]) != 0) continue;
            seen = true;
            EXPECT_EQ(cGameObjectFactory::GetReportedClassSize(i), static_cast<int32_t>(sizeof(cDynamicPropExtension)))
                << classNames[type];
        }
        EXPECT_TRUE(seen) << classNames[type];
    }

    tSmall* object = mFactory.Create<tSmall>();
    testing::internal::CaptureStdout();
    mFactory.PrintClassSizes();
    const std::string log = testing::internal::GetCapturedStdout();
    char line[128];
    snprintf(line, sizeof(line), "    %-40.40s = %d bytes\n", "sizeof(cBaseItem)",
             static_cast<int32_t>(sizeof(cBaseItem)));
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_NE(
        log.find("PoolIndex  MaxObjSize   Stride(Obj Size + Overhead)   Max # Objects HighWaterMark    Current\n"),
        std::string::npos);
    EXPECT_NE(
        log.find("        0         68B                           80B             800             1          1\n"),
        std::string::npos);
    EXPECT_NE(log.find("    Total mem in factory:                  6504032 bytes\n"), std::string::npos);
    EXPECT_NE(log.find("    Memory currently allocated in factory: 80 bytes\n"), std::string::npos);
    snprintf(line, sizeof(line), "    Memory currently wasted by factory:    %d bytes (%.1f%%)\n",
             68 - static_cast<int32_t>(sizeof(tSmall)), (68.0 - sizeof(tSmall)) * 100.0 / 80.0);
    EXPECT_NE(log.find(line), std::string::npos);
    mFactory.Free(object);
    // Nothing allocated: no share of nothing.
    testing::internal::CaptureStdout();
    mFactory.PrintPoolStats();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("wasted by factory:    0 bytes (0.0%)"), std::string::npos);
}

// A downloaded state graph's classes are made in the factory as the types they read as, so each
// reports that type's size.
TEST_F(GameObjectFactoryTest, TheDownloadedStateGraphClassesReportTheirTypesSizes) {
    const struct {
        const char* mName;
        size_t mSize;
    } classes[] = {
        {"cInsertStategraphAnimation", sizeof(cInsertStategraphAnimation)},
        {"cDLCAnimRef", sizeof(cDLCAnimRef)},
        {"cDLCChooserEntryInt", sizeof(cDLCChooserEntryInt)},
        {"cDLCChooserEntryFloat", sizeof(cDLCChooserEntryFloat)},
        {"cCategoryChooser", sizeof(cCategoryChooser)},
        {"cChooserEntryInt", sizeof(cChooserEntryInt)},
        {"cAnimEvent", sizeof(tStateGraphClassType<CLASS_cAnimEvent>::tType)},
        {"cAudioAnimEvent", sizeof(tStateGraphClassType<CLASS_cAudioAnimEvent>::tType)},
        {"cAttackEvent", sizeof(cAttackEvent)},
        {"cCameraEvent", sizeof(tStateGraphClassType<CLASS_cCameraEvent>::tType)},
        {"cSliceLimbEvent", sizeof(tStateGraphClassType<CLASS_cSliceLimbEvent>::tType)},
        {"cAwardPPEvent", sizeof(tStateGraphClassType<CLASS_cAwardPPEvent>::tType)},
    };
    for (const auto& c : classes) {
        int32_t size = -1;
        for (int32_t i = 0; i < cGameObjectFactory::NUM_REPORTED_CLASSES; ++i)
            if (std::strcmp(cGameObjectFactory::GetReportedClassName(i), c.mName) == 0)
                size = cGameObjectFactory::GetReportedClassSize(i);
        EXPECT_EQ(size, static_cast<int32_t>(c.mSize)) << c.mName;
    }
    // The reference that keeps its events in itself is the largest of them and still fits a common pool.
    EXPECT_LE(sizeof(cDLCAnimRef), 516u);
}

// The classes of 25, 50 and 4 slots take large objects that live few at a time. A class whose size
// falls into one of them must be listed here once it is known how many of its objects live at once:
// the zombie tank is the tank minigame's one vehicle and the weaponised vehicles (bikes and
// wheelchairs among them) are the few a level rides at once. The carried props and weapons, with their
// five attachment slots, fill the 700 slots of pool 6.
TEST_F(GameObjectFactoryTest, TheFewSlotClassesAreNotCrowded) {
    const std::string fewAtATime[] = {"cZombieTank"};
    const std::set<std::string> few = {"cWeaponizedVehicle", "cBike", "cWheelchairBike", "cWheelchairTank"};
    for (int32_t i = 0; i < cGameObjectFactory::NUM_REPORTED_CLASSES; ++i) {
        const int32_t size = cGameObjectFactory::GetReportedClassSize(i);
        int32_t pool = 0;
        while (size > mFactory.GetPool(pool).mStride - cGameObjectFactory::SLOT_OVERHEAD) ++pool;
        const std::string name = cGameObjectFactory::GetReportedClassName(i);
        if (few.count(name) != 0) continue;
        if (std::find(std::begin(fewAtATime), std::end(fewAtATime), name) != std::end(fewAtATime)) {
            EXPECT_EQ(pool, 10) << name << " (" << size << " bytes)";
            continue;
        }
        EXPECT_TRUE(pool != 7 && pool != 8 && pool != 10)
            << cGameObjectFactory::GetReportedClassName(i) << " (" << size << " bytes) crowds pool " << pool;
    }
}

TEST_F(GameObjectFactoryTest, CleanSettingFillsAReleasedObjectUpToItsSize) {
    const tConfig saved = gConfig;
    gConfig.mr_clean = 1;
    auto* object = mFactory.Create<tSized<40>>();
    auto* bytes = reinterpret_cast<uint8_t*>(object);
    std::memset(bytes, 0x11, 68);
    mFactory.Free(object);
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], 0xBC) << i;
    for (int32_t i = 40; i < 68; ++i) EXPECT_EQ(bytes[i], 0x11) << i;
    gConfig = saved;
}

TEST_F(GameObjectFactoryTest, GameObjectsAreMadeByTypeIdAndGivenBack) {
    cDynamicProp prop(nullptr, nullptr, 0);
    // An id whose class is not built yet leaves the prop without a game object, and so do ids out of range.
    int32_t unbuilt = -1;
    for (int32_t type = 0; type < NUM_GAMEOBJECT_KINDS && unbuilt < 0; ++type)
        if (!cGameObjectFactory::HasGameObjectClass(type)) unbuilt = type;
    for (int32_t type : {-1, unbuilt, 44}) EXPECT_EQ(mFactory.CreateGameObject(type, &prop), nullptr) << type;
    // An existing game object stays when the id names nothing to make.
    testsupport::cTestGameObject kept(&prop);
    prop.SetExtension(&kept);
    prop.CreateExtension(44);
    prop.CreateExtension(-1);
    EXPECT_EQ(prop.GetExtension(), &kept);
    // A game object of no class id is only let go of.
    prop.ReleaseExtension();
    EXPECT_EQ(prop.GetExtension(), nullptr);

    // One of an id 0..43 goes back to the factory by its id.
    cGameObjectFactory* factory = cGameObjectFactory::CreateInstance();
    void* memory = factory->Allocate(static_cast<int32_t>(sizeof(testsupport::cTestGameObject)));
    ASSERT_NE(memory, nullptr);
    prop.SetExtension(new (memory) testsupport::cTestGameObject(&prop, GAMEOBJECT_DOOR));
    EXPECT_EQ(factory->GetTotalNumUsed(), 1);
    prop.ReleaseExtension();
    EXPECT_EQ(prop.GetExtension(), nullptr);
    EXPECT_TRUE(factory->IsEmpty());
    cGameObjectFactory::DestroyInstance();
}

}  // namespace
