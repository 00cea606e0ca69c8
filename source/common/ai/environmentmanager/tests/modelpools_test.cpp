// The level's prop pools: sizes and names, running dry with the final switch on and off, release by
// address, refused releases, the animation record pools and the octree's pools.
#include <gtest/gtest.h>

#include <vector>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetmanagers.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::cFinalSwitch;
using testsupport::cTestHeap;

// Gives each test a level with freshly made pools on a heap of its own. The assertion recorder and
// the load log are static and outlive a test, so they are emptied around it.
class ModelPoolsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on a valid heap
    // index and on pools that were really made.
    void SetUp() override {
        ASSERT_GT(mHeap.Index(), 0);
        ASSERT_TRUE(mLevel.InitModelPools(mHeap.Index()));
        cZoneManager::ClearLoadLogNames();
    }
    void TearDown() override {
        cZoneManager::ClearLoadLogNames();
        cAssertRecorder::Clear();
    }
    // Runs a take that is expected to run dry, keeping the pool report off the test output.
    template <typename tTake>
    auto TakeQuietly(tTake take) {
        // GoogleTest allows one stdout capture at a time, so the take must not start another one.
        // Fetching the text ends the capture, and the text is dropped. Assertions still reach
        // cAssertRecorder, which is where the tests look for them.
        testing::internal::CaptureStdout();
        auto result = take();
        testing::internal::GetCapturedStdout();
        return result;
    }

    // Declared before mLevel, so the level is destroyed while the heap that holds its pools still
    // exists. The heap has 8 MiB.
    cTestHeap mHeap{8u << 20, "Level"};
    cLevel mLevel;
    cModel mModel{3, 5};
};

TEST_F(ModelPoolsTest, FourNamedPoolsOfFixedSizeOnTheLevelHeapInTheFactoryReport) {
    struct tCase {
        const cFactoryBase* mPool;
        const char* mName;
        int32_t mCount;
        const void* mFirst;
    };
    const tCase cases[] = {
        {&mLevel.GetTransModelPool(), "cTransModel", 3000, mLevel.GetTransModelPool().GetFirstObject()},
        {&mLevel.GetInstModelPool(), "cInstModel", 256, mLevel.GetInstModelPool().GetFirstObject()},
        {&mLevel.GetCustomUVAnimInfoPool(), "tCustomUVAnimationInfo", 16,
         mLevel.GetCustomUVAnimInfoPool().GetFirstObject()},
        {&mLevel.GetPropRotTransInfoPool(), "tPropRotTransInfo", 256,
         mLevel.GetPropRotTransInfoPool().GetFirstObject()},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        EXPECT_STREQ(c.mPool->GetName(), c.mName);
        EXPECT_EQ(c.mPool->GetMaxCount(), c.mCount);
        EXPECT_EQ(c.mPool->GetCurrent(), 0);
        EXPECT_EQ(c.mPool->GetWatermark(), 0);
        EXPECT_TRUE(cMemSystem::IsInHeap(mHeap.Index(), c.mFirst));
        // The registry is searched by pointer, so the test depends neither on the order in which
        // pools register nor on which others are present.
        bool registered = false;
        for (int32_t i = 0; i < cFactoryRegistry::GetCount(); ++i)
            registered = registered || cFactoryRegistry::GetPool(i) == c.mPool;
        EXPECT_TRUE(registered);
    }
}

TEST_F(ModelPoolsTest, TakesBuildInstancesOfTheModelWithOwnOrSharedMaterialData) {
    cTransModel* own = TakeTransModel(mLevel, mModel);
    // Both kinds come back as cTransModel pointers. What tells them apart is the pool they were
    // taken from and whether they share material data, so the counts of both pools are checked
    // below.
    cTransModel* shared = TakeInstModel(mLevel, mModel);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(own->GetModel(), &mModel);
    EXPECT_EQ(shared->GetModel(), &mModel);
    EXPECT_FALSE(own->SharesMaterialData());
    EXPECT_TRUE(shared->SharesMaterialData());
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), 1);
    EXPECT_EQ(mLevel.GetInstModelPool().GetCurrent(), 1);
    mLevel.ReleaseModel(own);
    mLevel.ReleaseModel(shared);
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), 0);
    EXPECT_EQ(mLevel.GetInstModelPool().GetCurrent(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Every take beyond the pool answers none and every earlier instance stays good; the message and the
// assertion appear only while the final switch is off.
TEST_F(ModelPoolsTest, SoldOutModelPoolsAnswerNoneWithTheFinalSwitchOnAndOff) {
    // Both model pools go through the same steps. The row carries the take function, the pool it
    // must draw from and the text reported when that pool is empty.
    struct tCase {
        cTransModel* (*mTake)(cLevel&, const cModel&);
        const cFactoryBase* mPool;
        const char* mMessage;
    };
    const tCase cases[] = {
        {TakeTransModel, &mLevel.GetTransModelPool(), "cTransModel pool is sold out!"},
        {TakeInstModel, &mLevel.GetInstModelPool(), "cInstModel pool is sold out!"},
    };
    for (const tCase& c : cases) {
        for (uint8_t final : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(c.mMessage);
            SCOPED_TRACE(final);
            cFinalSwitch finalSwitch(final);
            const int32_t count = c.mPool->GetMaxCount();
            std::vector<cTransModel*> taken;
            // Takes exactly the pool's size, 3000 or 256 instances. All of them must succeed
            // without an assertion, so a pool that ran dry one too early would fail here.
            for (int32_t i = 0; i < count; ++i) taken.push_back(c.mTake(mLevel, mModel));
            for (cTransModel* instance : taken) ASSERT_NE(instance, nullptr);
            EXPECT_EQ(cAssertRecorder::Count(), 0u);

            cTransModel* extra = TakeQuietly([&] { return c.mTake(mLevel, mModel); });
            EXPECT_EQ(extra, nullptr);
            // A take that fails must not raise the count, or the releases below would not bring it
            // back to 0.
            EXPECT_EQ(c.mPool->GetCurrent(), count);
            if (final) {
                EXPECT_EQ(cAssertRecorder::Count(), 0u);
                EXPECT_EQ(cZoneManager::GetLoadLogNameCount(), 0);
            } else {
                // The recorder keeps the text of the asserted expression, so the message is looked
                // for in the form 0 && "cTransModel pool is sold out!", quotes included.
                EXPECT_TRUE(cAssertRecorder::Saw(std::string("0 && \"") + c.mMessage + "\""));
                // With the switch off a dry model pool raises two assertions, this general one and
                // the one with the pool's own message. Only the latter is added to the load log.
                EXPECT_TRUE(cAssertRecorder::Saw("No more slot to allocate! Increase the max count!"));
                ASSERT_EQ(cZoneManager::GetLoadLogNameCount(), 1);
                EXPECT_STREQ(cZoneManager::GetLoadLogName(0), c.mMessage);
            }
            // The next pass expects zero assertions, and with the switch on an empty load log as
            // well, so nothing may be carried over from this one.
            cAssertRecorder::Clear();
            cZoneManager::ClearLoadLogNames();

            for (cTransModel* instance : taken) {
                EXPECT_EQ(instance->GetModel(), &mModel);
                mLevel.ReleaseModel(instance);
            }
            EXPECT_EQ(c.mPool->GetCurrent(), 0);
            // The watermark keeps the highest count reached and does not fall with the releases,
            // so it still reads the full size while the current count is 0.
            EXPECT_EQ(c.mPool->GetWatermark(), count);
            EXPECT_EQ(cAssertRecorder::Count(), 0u);
        }
    }
}

TEST_F(ModelPoolsTest, ReleaseRoutesByAddressAndTheNextTakeReturnsTheReleasedObject) {
    std::vector<cTransModel*> trans;
    // The pool is emptied completely, so after one release exactly one slot is free. The next take
    // can then only return the released object, whatever order the free slots are kept in.
    for (int32_t i = 0; i < cLevel::TRANS_MODEL_COUNT; ++i) trans.push_back(TakeTransModel(mLevel, mModel));
    // The last object of the block lies at the block's end address and still belongs to it.
    cTransModel* last = trans.back();
    EXPECT_EQ(static_cast<const void*>(last), mLevel.GetTransModelPool().GetLastObject());
    cTransModel* inst = TakeInstModel(mLevel, mModel);
    mLevel.ReleaseModel(last);
    // ReleaseModel is not told the kind of the object. A drop in this pool from 3000 to 2999 while
    // the other stays at 1 shows that the address chose the pool.
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), cLevel::TRANS_MODEL_COUNT - 1);
    EXPECT_EQ(mLevel.GetInstModelPool().GetCurrent(), 1);
    EXPECT_EQ(TakeTransModel(mLevel, mModel), last);

    cTransModel* first = trans.front();
    mLevel.ReleaseModel(first);
    // The same exchange at the other end of the block, so both border addresses are tested.
    EXPECT_EQ(TakeTransModel(mLevel, mModel), first);

    mLevel.ReleaseModel(inst);
    EXPECT_EQ(mLevel.GetInstModelPool().GetCurrent(), 0);
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), cLevel::TRANS_MODEL_COUNT);
    // Unlike above, the pool's other 255 slots are free as well. Getting inst back shows that the
    // slot released last is handed out first.
    EXPECT_EQ(TakeInstModel(mLevel, mModel), inst);
    mLevel.ReleaseModel(inst);
    for (cTransModel* instance : trans) mLevel.ReleaseModel(instance);
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(ModelPoolsTest, StrayAndRepeatedReleasesAssertAndChangeNothing) {
    cTransModel* trans = TakeTransModel(mLevel, mModel);
    cTransModel* inst = TakeInstModel(mLevel, mModel);
    mLevel.ReleaseModel(trans);
    mLevel.ReleaseModel(inst);
    // Lives on the stack and so lies in the block of neither pool.
    cTransModel outside(&mModel, true, true);
    unsigned char* inside = reinterpret_cast<unsigned char*>(TakeTransModel(mLevel, mModel));
    // The take reuses the slot just released, so trans and inside name the same live object. The
    // releases further down rely on that.
    ASSERT_EQ(static_cast<void*>(inside), trans);

    cTransModel* refused[] = {
        inst,  // already back in its pool
        &outside,
        reinterpret_cast<cTransModel*>(inside + 8),  // inside the block, not at an object
    };
    for (cTransModel* object : refused) mLevel.ReleaseModel(object);
    // One assertion for each refused pointer. The counts after it show that the refusal came
    // before any change: the instance at inside is still taken, and the other pool is still at 0.
    EXPECT_EQ(cAssertRecorder::Count(), 3u);
    cAssertRecorder::Clear();
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), 1);
    EXPECT_EQ(mLevel.GetInstModelPool().GetCurrent(), 0);
    // The model pointer is still in place, so the refused release did not tear the object down.
    EXPECT_EQ(outside.GetModel(), &mModel);

    // A second release of the same object: the pool hands the slot out once, not twice.
    mLevel.ReleaseModel(trans);
    mLevel.ReleaseModel(trans);
    EXPECT_TRUE(cAssertRecorder::Saw("already free"));
    cAssertRecorder::Clear();
    cTransModel* a = TakeTransModel(mLevel, mModel);
    cTransModel* b = TakeTransModel(mLevel, mModel);
    // If the second release had put the slot on the free list again, both takes would return the
    // same address, and two owners would share one instance.
    EXPECT_NE(a, b);
    mLevel.ReleaseModel(a);
    mLevel.ReleaseModel(b);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(ModelPoolsTest, InstancesComeAndGoWithoutTouchingAHeap) {
    std::vector<cTransModel*> taken;
    // Measured after SetUp, so the memory of the pools themselves is already taken off. What is
    // compared is only the effect of taking and releasing.
    const uint32_t levelFree = cMemSystem::GetTotalFree(mHeap.Index());
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 100; ++i) taken.push_back(TakeTransModel(mLevel, mModel));
        for (int32_t i = 0; i < 10; ++i) taken.push_back(TakeInstModel(mLevel, mModel));
        for (cTransModel* instance : taken) mLevel.ReleaseModel(instance);
        taken.clear();
        taken.reserve(110);
    }
    EXPECT_EQ(cMemSystem::GetTotalFree(mHeap.Index()), levelFree);
}

TEST_F(ModelPoolsTest, RecordPoolsRunDryThroughTheirOwnAssertionAndReturnRecords) {
    for (uint8_t final : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(final);
        cFinalSwitch finalSwitch(final);
        std::vector<tCustomUVAnimationInfo*> uv;
        for (int32_t i = 0; i < cLevel::CUSTOM_UV_ANIM_INFO_COUNT; ++i) uv.push_back(mLevel.AllocCustomUVAnimInfo());
        for (tCustomUVAnimationInfo* record : uv) {
            ASSERT_NE(record, nullptr);
            // A record comes out of the pool with its kind set to -1 and not with leftover
            // contents.
            EXPECT_EQ(record->mKind, -1);
        }
        EXPECT_EQ(TakeQuietly([&] { return mLevel.AllocCustomUVAnimInfo(); }), nullptr);
        std::vector<tPropRotTransInfo*> rot;
        for (int32_t i = 0; i < cLevel::PROP_ROT_TRANS_INFO_COUNT; ++i) rot.push_back(mLevel.AllocPropRotTransInfo());
        for (tPropRotTransInfo* record : rot) ASSERT_NE(record, nullptr);
        EXPECT_EQ(TakeQuietly([&] { return mLevel.AllocPropRotTransInfo(); }), nullptr);
        // One assertion for each of the two record pools, where a dry model pool raises two. With
        // the switch on there are none.
        EXPECT_EQ(cAssertRecorder::Count(), final ? 0u : 2u);
        cAssertRecorder::Clear();

        tCustomUVAnimationInfo* back = uv[5];
        mLevel.ReleaseCustomUVAnimInfo(back);
        // All 16 records were out, so the one just released is the only one that can come back.
        // The pointer in uv[5] therefore stays valid, and the loop below releases each record
        // exactly once.
        EXPECT_EQ(mLevel.AllocCustomUVAnimInfo(), back);
        for (tCustomUVAnimationInfo* record : uv) mLevel.ReleaseCustomUVAnimInfo(record);
        for (tPropRotTransInfo* record : rot) mLevel.ReleasePropRotTransInfo(record);
        EXPECT_EQ(mLevel.GetCustomUVAnimInfoPool().GetCurrent(), 0);
        EXPECT_EQ(mLevel.GetPropRotTransInfoPool().GetCurrent(), 0);
    }
}

// A level whose pools were never made, or could not be made on a heap too small, runs dry at once.
TEST(ModelPoolsWithoutRoom, EveryTakeAnswersNone) {
    cModel model(1, 1);
    // InitModelPools is not called on this level, so its takes must cope with pools that have no
    // storage.
    cLevel unmade;
    // 64 KiB would leave about 21 bytes for each of the 3000 instances of the first pool.
    cTestHeap tiny(64u << 10, "Level");
    cLevel starved;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(starved.InitModelPools(tiny.Index()));
    EXPECT_EQ(TakeTransModel(unmade, model), nullptr);
    EXPECT_EQ(TakeInstModel(unmade, model), nullptr);
    EXPECT_EQ(unmade.AllocCustomUVAnimInfo(), nullptr);
    EXPECT_EQ(TakeTransModel(starved, model), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(cAssertRecorder::Count(), 0u);
    // This test does not use the fixture, so it has to empty the static recorder and load log
    // itself, or its entries would count in a later test.
    cAssertRecorder::Clear();
    cZoneManager::ClearLoadLogNames();
}

TEST_F(ModelPoolsTest, OctreePoolsOfTheLevelTakeTheLevelHeap) {
    ASSERT_TRUE(mLevel.InitOctreePools(cLevel::OCTREE_NODE_COUNT, mHeap.Index()));
    cOctree& octree = mLevel.GetOctree();
    EXPECT_STREQ(octree.GetNodePool().GetName(), "cOctNode");
    EXPECT_EQ(octree.GetNodePool().GetMaxCount(), OCTREE_FULL_TREE_NODE_COUNT);  // room for the whole tree
    EXPECT_TRUE(cMemSystem::IsInHeap(mHeap.Index(), octree.GetNodePool().GetFirstObject()));
    EXPECT_EQ(octree.GetFreeBigObjectArrayCount(), NUM_BIGOBJECTARRAY);

    // A crowded node borrows one of the level's big arrays, and its own array is on the level heap too.
    const float bounds[6] = {0, 0, 0, 64, 8, 64};
    ASSERT_TRUE(octree.CreateRoot(bounds));
    const float box[6] = {1, 1, 1, 2, 2, 2};
    uint32_t code = 0;
    // The loop runs one past the small array's size. The box is the same each time, so the objects
    // all gather in one node, and the last of them no longer fits its small array.
    for (uint32_t key = 0; key <= OCTREE_SMALL_ARRAY_SIZE; ++key) code = octree.AddObject(box, 2, key, 1);
    ASSERT_NE(code, 0u);
    EXPECT_EQ(octree.GetFreeBigObjectArrayCount(), NUM_BIGOBJECTARRAY - 1);
    EXPECT_TRUE(cMemSystem::IsInHeap(mHeap.Index(), octree.GetRoot()->mEntries.mEntries));

    // The level's shutdown leaves nothing of the tree in its pools.
    mLevel.ShutdownOctreePools();
    EXPECT_EQ(octree.GetRoot(), nullptr);
    EXPECT_EQ(octree.GetNodePool().GetMaxCount(), 0);
    EXPECT_EQ(octree.GetStats().mNodeCount, 0);
}

}  // namespace
