// The streaming components around the zone loader: priorities and stream distances, the streaming
// loader's list, events and passes, the unloader's memory monitor and threshold, streamed prop
// definitions, volumes, bulk prop types and the world texture records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/levelnames.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

// ---- Priorities and stream distances ----

TEST(StreamPriority, FollowsTheDistanceAgainstTheStreamDistance) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float mStream;
        float mDistance;
        int32_t mPriority;
    } cases[] = {
        {50.0f, -3.0f, 10000},    // inside the sphere
        {50.0f, 0.0f, 10000},     // on it
        {50.0f, 25.0f, 5000},     // half way
        {50.0f, 50.0f, 0},        // at the stream distance
        {50.0f, 100.0f, -10000},  // twice as far: no floor
        {50.0f, 50.5f, -100},     // truncated towards zero
        {0.0f, 10.0f, -10000},    // a stream distance of 0 is never wanted, with no division
        {-5.0f, 10.0f, -10000},  {50.0f, nan, -10000}, {1e-30f, 1e30f, -2000000000},  // no overflow into the integer
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeStreamPriority(c.mStream, c.mDistance), c.mPriority) << c.mStream << " " << c.mDistance;
}

TEST(StreamPriority, StreamDistancesComeFromTheRadiusAndTheFlags) {
    const struct {
        uint32_t mFlags;
        float mRadius;
        int32_t mPartners;
        float mStream;
        float mNear;
        float mStreamAfter;
        float mNearAfter;
    } cases[] = {
        {ZONE_INSTANCE_DISTANCE_FROM_RADIUS, 10.0f, 0, 0.0f, 0.0f, 40.0f, 20.0f},
        {ZONE_INSTANCE_DISTANCE_FROM_RADIUS, 10.0f, 1, 0.0f, 0.0f, 120.0f, 60.0f},  // a pair's low-detail member
        {ZONE_INSTANCE_HALF_NEAR, 10.0f, 0, 80.0f, 7.0f, 80.0f, 40.0f},
        {0, 10.0f, 0, 80.0f, 0.0f, 80.0f, 80.0f},  // a near distance of 0 becomes the stream distance
        {0, 10.0f, 0, 80.0f, 7.0f, 80.0f, 7.0f},   // otherwise it is kept
    };
    for (const auto& c : cases) {
        tModelInstanceRecord record{};
        record.mFlags = c.mFlags;
        record.mSphereRadius = c.mRadius;
        record.mPartnerCount = c.mPartners;
        record.mStreamDistance = c.mStream;
        record.mNearDistance = c.mNear;
        cZone::ComputeStreamDistances(&record, 1);
        EXPECT_EQ(record.mStreamDistance, c.mStreamAfter) << c.mFlags;
        EXPECT_EQ(record.mNearDistance, c.mNearAfter) << c.mFlags;
    }
    const tStreamingTuning& none = GetStreamingTuning(0);
    EXPECT_EQ(none.mFarThreshold, 9999.0f);
    EXPECT_EQ(none.mFadeScale, 1.0f);
    EXPECT_EQ(GetStreamingTuning(1).mFarScale, 10.0f);
    EXPECT_EQ(GetStreamingTuning(2).mNearScale, 1.5f);
    EXPECT_EQ(GetStreamingTuning(82).mFarThreshold, 9999.0f);
}

// ---- A small streaming world over a written zone ----

class cWorldServices : public cStreamingWorldServices {
public:
    int32_t GetStreamedPropPriority(const tStreamedPropDefinition& definition) override { return definition.mValue; }
    bool GetStreamedPropFiles(const tStreamedPropDefinition&, tStreamedPropFiles* files) override {
        if (!mNames) return false;
        std::snprintf(files->mModel, sizeof(files->mModel), "prop");
        return true;
    }
    bool GetTextureHeapFree(uint32_t* total, uint32_t* largest) override {
        *total = mTotal;
        *largest = mLargest;
        return true;
    }
    void StreamOutStreamedProp(uint32_t id) override { mStreamedOut.push_back(id); }
    bool IsLoadEverything() override { return mLoadEverything; }
    bool FileExists(const char* path) override { return std::string(path) == "data/anim/weapon/pistol.big"; }
    bool GetItemFiles(const char* name, tStreamedPropFiles* files) override {
        std::snprintf(files->mModel, sizeof(files->mModel), "%s", name);
        return true;
    }

    bool AttachSlotModel(int32_t, int32_t slot, const char*) override {
        mAttached.push_back(slot);
        return mSlotWantsLoad;
    }
    void SetSlotModelState(int32_t slot, int32_t state) override { mSlotStates.push_back(slot * 10 + state); }

    bool mNames = false;
    bool mLoadEverything = false;
    bool mSlotWantsLoad = true;
    std::vector<int32_t> mAttached;
    std::vector<int32_t> mSlotStates;  // slot * 10 + state
    uint32_t mTotal = 32u << 20;
    uint32_t mLargest = 32u << 20;
    std::vector<uint32_t> mStreamedOut;
};

double gClock = 0.0;
double TestClock() { return gClock; }

class StreamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
        cSubmitRender::Instance().Clear();
        tZoneAsyncLoaderSettings settings;
        settings.mStartThreads = false;
        mLoader = cZoneAsyncLoader::Create(settings);
        mWorld.mServices = &mServices;
        mWorld.mLoader = mLoader;
        mWorld.mStreamingLoader = &mStreaming;
        mWorld.mUnloader = &mUnloader;
        mWorld.mObjectCreator = &mCreator;
        mWorld.mPropDefs = &mPropDefs;
        mWorld.mTextureManager = &mTextures;
        mWorld.mBulkRenderer = &mBulk;
        mStreaming.SetWorld(&mWorld);
        mUnloader.SetWorld(&mWorld);
        mCreator.SetWorld(&mWorld);
        mTextures.SetWorld(&mWorld);
        mBulk.SetWorld(&mWorld);
        gClock = 100.0;
        mUnloader.SetClock(TestClock);
    }
    void TearDown() override {
        mBulk.Release();
        cZoneAsyncLoader::Destroy();
        DestroyAsyncFileSystem();
        ShutdownThreads();
        cSubmitRender::Instance().Clear();
        cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }
    // A streamed prop definition whose priority is its value.
    int32_t Prop(int32_t priority) {
        cProp* prop = reinterpret_cast<cProp*>(static_cast<uintptr_t>(0x1000 + 16 * ++mProps));
        return mPropDefs.Register(prop, nullptr, priority, -1);
    }
    int32_t mProps = 0;
    void SetPriority(int32_t id, int32_t priority) {
        const_cast<tStreamedPropDefinition*>(mPropDefs.GetStreamedPropDefinition(id))->mValue = priority;
    }
    std::vector<int32_t> Objects() const {
        std::vector<int32_t> objects;
        for (int32_t i = 0; i < mStreaming.GetCount(); ++i) objects.push_back(mStreaming.GetEntry(i)->mObjectId);
        return objects;
    }

    cWorldServices mServices;
    tStreamingWorld mWorld;
    cZoneAsyncLoader* mLoader = nullptr;
    cZoneStreamingLoader mStreaming;
    cZoneUnloader mUnloader;
    cAsyncObjectCreator mCreator;
    cPropDefManager mPropDefs;
    cStreamingWorldTextureManager mTextures;
    cPropInstanceRenderer mBulk;
};

constexpr int32_t STREAMED = 31;

TEST_F(StreamingTest, UpdateIssuesTheMostWantedAndStopsAfterTheFirstLoad) {
    mServices.mNames = true;
    const int32_t low = Prop(10), mid = Prop(500), high = Prop(900), removed = Prop(800);
    for (int32_t id : {low, mid, high, removed}) ASSERT_TRUE(mStreaming.Add(STREAMED, id, 0, false, true));
    ASSERT_TRUE(mStreaming.Remove(STREAMED, removed, false, true));
    mUnloader.SetThreshold(100);
    mStreaming.Update(false);
    // The removed entry sorts last and is skipped; the most wanted then starts loading, and nothing
    // more this frame.
    EXPECT_EQ(Objects(), (std::vector<int32_t>{low, mid}));
    EXPECT_EQ(mStreaming.GetIssuedCount(), 1);
    EXPECT_EQ(mLoader->GetQueueCount(2), 1);
    mStreaming.Update(false);
    EXPECT_EQ(Objects(), (std::vector<int32_t>{low}));
    // Below the threshold an entry waits however long.
    for (int32_t frame = 0; frame < 5; ++frame) mStreaming.Update(false);
    EXPECT_EQ(Objects(), (std::vector<int32_t>{low}));
    EXPECT_EQ(mStreaming.GetHighestPriority(), 10);
    // Entries whose names cannot be made give 0 and stop the frame as well.
    mServices.mNames = false;
    SetPriority(low, 200);
    mStreaming.Update(false);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(mStreaming.GetIssuedCount(), 2);
}

TEST_F(StreamingTest, AStreamedPropWhoseFilesAreResidentNeedsNothingMore) {
    mServices.mNames = true;
    cZoneStreamingLoader::tEntry entry;
    entry.mZoneId = STREAMED;
    entry.mObjectId = Prop(500);
    entry.mPriority = 500;
    EXPECT_EQ(mStreaming.IssueEntry(entry, false), cZoneStreamingLoader::ISSUE_QUEUED);
    cSubmitRender::Instance().CreateModel(nullptr, 0, "prop.big", 17, 0);
    EXPECT_EQ(mStreaming.IssueEntry(entry, false), cZoneStreamingLoader::ISSUE_NOTHING);
    EXPECT_EQ(mStreaming.GetResidentLoads(), 1);
    // Priorities above 10000 mark removed entries: skipped; 10000 itself is issued.
    entry.mPriority = 10001;
    EXPECT_EQ(mStreaming.IssueEntry(entry, false), cZoneStreamingLoader::ISSUE_NOTHING);
    EXPECT_EQ(mStreaming.GetIssuedCount(), 2);
    entry.mPriority = 10000;
    mStreaming.IssueEntry(entry, false);
    EXPECT_EQ(mStreaming.GetIssuedCount(), 3);
}

TEST_F(StreamingTest, NothingIsIssuedWhileMemoryIsShortOrTheLoaderIsBusy) {
    mServices.mNames = true;
    const int32_t id = Prop(900);
    mStreaming.Add(STREAMED, id, 900, false, true);
    mServices.mLargest = 2u << 20;  // critical
    mUnloader.CheckHeapSpace();
    mStreaming.Update(false);
    EXPECT_EQ(mStreaming.GetCount(), 1);
    mStreaming.Update(true);  // forced
    EXPECT_EQ(mStreaming.GetCount(), 0);
}

TEST_F(StreamingTest, EventsFromOtherThreadsAreDrainedFirstAndCanBeTakenBack) {
    const int32_t a = Prop(1), b = Prop(2);
    mUnloader.SetThreshold(100);  // nothing is issued
    ASSERT_TRUE(mStreaming.Add(STREAMED, a, 0, false, false));
    ASSERT_TRUE(mStreaming.Add(STREAMED, b, 0, false, false));
    EXPECT_EQ(mStreaming.GetCount(), 0);
    // An add removed before the update never reaches the list.
    EXPECT_TRUE(mStreaming.Remove(STREAMED, a, false, true));
    mStreaming.Update(false);
    EXPECT_EQ(Objects(), (std::vector<int32_t>{b}));
    EXPECT_EQ(mStreaming.GetEventCount(), 0);
    // A remove event marks the entry removed at the next update.
    EXPECT_TRUE(mStreaming.Remove(STREAMED, b, false, false));
    mStreaming.Update(false);
    EXPECT_EQ(mStreaming.FindEntry(STREAMED, b), nullptr);
    // What is nowhere answers false, asserted unless allowed.
    EXPECT_FALSE(mStreaming.Remove(STREAMED, a, true, true));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_FALSE(mStreaming.Remove(STREAMED, a, false, true));
    EXPECT_TRUE(cAssertRecorder::Saw("Couldn't remove it!"));
    // The event queue refuses the 257th event, storing nothing past it.
    for (int32_t i = 0; i < cZoneStreamingLoader::MAX_THREADSAFEEVENTS; ++i)
        ASSERT_TRUE(mStreaming.Add(STREAMED, 7, 0, false, false));
    EXPECT_FALSE(mStreaming.Add(STREAMED, 7, 0, false, false));
    EXPECT_FALSE(mStreaming.Remove(STREAMED, 7, true, false));
    EXPECT_EQ(mStreaming.GetEventCount(), cZoneStreamingLoader::MAX_THREADSAFEEVENTS);
}

TEST_F(StreamingTest, TheListRefusesEntriesBeyondItsRoom) {
    for (int32_t i = 0; i < cZoneStreamingLoader::MAX_ENTRIES; ++i) ASSERT_TRUE(mStreaming.Add(0, i, 0, false, true));
    EXPECT_FALSE(mStreaming.Add(0, 1, 0, false, true));
    EXPECT_EQ(mStreaming.GetCount(), cZoneStreamingLoader::MAX_ENTRIES);
}

TEST_F(StreamingTest, TheInitialPassesWithLoadEverythingIssueEveryEntryAndLeaveTheListEmpty) {
    mServices.mNames = true;
    mServices.mLoadEverything = true;
    for (int32_t priority : {-5000, 10, 700}) mStreaming.Add(STREAMED, Prop(priority), priority, false, true);
    mUnloader.SetThreshold(100);
    // Streamed props are props: pass 1 leaves them.
    EXPECT_FALSE(mStreaming.ProcessInitial(true, 1));
    EXPECT_EQ(mStreaming.GetCount(), 3);
    int32_t steps = 0;
    while (mStreaming.ProcessInitial(true, 2)) ++steps;
    EXPECT_EQ(steps, 3);  // each issue starts a load and ends the step
    EXPECT_EQ(mStreaming.GetCount(), 0);
    EXPECT_EQ(mLoader->GetQueueCount(2), 3);
}

TEST_F(StreamingTest, AnInitialPassWithoutLoadEverythingKeepsWhatIsBelowTheThreshold) {
    mServices.mNames = true;
    const int32_t below = Prop(10), above = Prop(700);
    mStreaming.Add(STREAMED, below, 10, false, true);
    mStreaming.Add(STREAMED, above, 700, false, true);
    mUnloader.SetThreshold(100);
    while (mStreaming.ProcessInitial(false, 2)) {
    }
    EXPECT_EQ(Objects(), (std::vector<int32_t>{below}));
}

TEST_F(StreamingTest, ABareWeaponBankNameAndSlotAreRequiredFromAPeer) {
    const struct {
        const char* mName;
        int32_t mPlayer;
        int32_t mSlot;
    } refused[] = {{"../../etc/passwd", 0, 1}, {"pistol/x", 0, 1}, {"", 0, 1},
                   {"pistol", 5, 1},           {"pistol", 0, 28},  {"pistol", -1, 0}};
    for (const auto& c : refused)
        EXPECT_FALSE(mStreaming.LoadWeaponAnimationBank(0, c.mName, c.mPlayer, c.mSlot)) << c.mName;
    // A good name that is found nowhere queues nothing.
    EXPECT_FALSE(mStreaming.LoadWeaponAnimationBank(0, "pistol_01", 0, 3));
    EXPECT_EQ(mLoader->GetNumQueued(), 0);
    EXPECT_EQ(mCreator.GetRowsInUse(), 0);
    // A loose bank file: one row of type 6 keyed by player and slot, one request.
    ASSERT_TRUE(mStreaming.LoadWeaponAnimationBank(0, "pistol", 2, 5));
    EXPECT_EQ(mLoader->GetQueueCount(2), 1);
    const tAsyncObjectRow* row = mCreator.GetRow(0);
    EXPECT_EQ(row->mRowType, ASYNCROW_WEAPON_ANIMATION);
    EXPECT_EQ(row->mAnimationKey, 2 | (5 << 3));
    EXPECT_EQ(mStreaming.GetWeaponBank(0).mUsers, 1);
    EXPECT_EQ(mStreaming.GetWeaponBank(0).mState, 1);
    // The slot's model was attached first and reported issued once queued.
    EXPECT_EQ(mServices.mAttached, (std::vector<int32_t>{5}));
    EXPECT_EQ(mServices.mSlotStates, (std::vector<int32_t>{52}));
}

TEST_F(StreamingTest, ASlotWhoseModelIsIssuedAlreadyQueuesNoSecondLoad) {
    mServices.mSlotWantsLoad = false;
    EXPECT_FALSE(mStreaming.LoadWeaponAnimationBank(0, "pistol", 0, 3));
    EXPECT_EQ(mServices.mAttached, (std::vector<int32_t>{3}));
    EXPECT_EQ(mLoader->GetNumQueued(), 0);
    EXPECT_EQ(mCreator.GetRowsInUse(), 0);
    EXPECT_TRUE(mServices.mSlotStates.empty());
}

TEST_F(StreamingTest, WeaponBanksAreSharedByAtMostTwoUsersOfOneFile) {
    EXPECT_EQ(mStreaming.FindWeaponBank("a.big"), 0);
    mStreaming.ClaimWeaponBank(0, "a.big");
    EXPECT_EQ(mStreaming.FindWeaponBank("a.big"), 0);  // the bank holding the file
    EXPECT_EQ(mStreaming.FindWeaponBank("b.big"), 1);  // else the first unused one
    mStreaming.ClaimWeaponBank(0, "a.big");
    mStreaming.ClaimWeaponBank(0, "a.big");
    EXPECT_EQ(mStreaming.GetWeaponBank(0).mUsers, 2);
    for (int32_t bank = 1; bank < cZoneStreamingLoader::NUM_WEAPON_BANKS; ++bank)
        mStreaming.ClaimWeaponBank(bank, "c.big");
    EXPECT_EQ(mStreaming.FindWeaponBank("d.big"), -1);
}

// ---- The unloader ----

TEST_F(StreamingTest, MemoryStateFollowsTheLargestFreeBlock) {
    const struct {
        uint32_t mLargest;
        int32_t mState;
    } cases[] = {{4194304, 1}, {4194303, 2}, {3145728, 2}, {3145727, 3}, {0, 3}};
    for (const auto& c : cases) {
        mServices.mLargest = c.mLargest;
        mUnloader.CheckHeapSpace();
        EXPECT_EQ(mUnloader.GetMemoryState(), c.mState) << c.mLargest;
    }
}

TEST_F(StreamingTest, TheThresholdSinksWhenFineAndRisesOnePropAtATimeWhenShort) {
    const int32_t a = Prop(300), b = Prop(600);
    mUnloader.Push(STREAMED, a, 300);
    mUnloader.Push(STREAMED, b, 600);
    gClock += 2.0;  // no longer new
    mUnloader.SetThreshold(35);
    mServices.mLargest = 5u << 20;
    for (int32_t expected : {25, 15, 5, 0, 0}) {
        mUnloader.Update();
        EXPECT_EQ(mUnloader.GetThreshold(), expected);
    }
    EXPECT_TRUE(mServices.mStreamedOut.empty());
    // Short (3.5 MB) with nothing more wanted waiting: no raise.
    mServices.mLargest = 3670016;
    mServices.mTotal = 8u << 20;
    mUnloader.Update();
    EXPECT_EQ(mUnloader.GetThreshold(), 0);
    // Something more wanted waits: the threshold climbs past the least wanted prop, which goes.
    mStreaming.Add(STREAMED, Prop(900), 900, false, true);
    mStreaming.Update(false);  // sorts; memory is short, so nothing is issued
    mUnloader.Update();
    EXPECT_EQ(mUnloader.GetThreshold(), 301);
    EXPECT_EQ(mServices.mStreamedOut, (std::vector<uint32_t>{static_cast<uint32_t>(a)}));
    EXPECT_NE(mStreaming.FindEntry(STREAMED, a), nullptr);  // back in the streaming list
    EXPECT_FALSE(mUnloader.CheckIfPrioritiesAreUpToDate());
    // Each raise waits 5 frames.
    for (int32_t frame = 0; frame < 4; ++frame) {
        mUnloader.Update();
        mStreaming.Update(false);
    }
    EXPECT_EQ(mUnloader.GetThreshold(), 301);
    mUnloader.Update();
    EXPECT_EQ(mUnloader.GetThreshold(), 601);
}

// A prop that streams in after the unloader's last step, as one may once the load has stopped stepping
// it, leaves the list unsorted: it is idle while nothing is below the threshold, busy once something is.
TEST_F(StreamingTest, AnUnsortedListIsIdleWhileNothingIsBelowTheThreshold) {
    const int32_t a = Prop(300);
    mUnloader.Push(STREAMED, a, 300);
    gClock += 2.0;
    mUnloader.Update();
    ASSERT_TRUE(mUnloader.IsIdle());
    mUnloader.Push(STREAMED, Prop(600), 600);  // no step follows
    EXPECT_TRUE(mUnloader.IsIdle());
    mUnloader.SetThreshold(301);
    EXPECT_FALSE(mUnloader.IsIdle()) << "the first entry is below the threshold";
    mUnloader.SetThreshold(0);
    mUnloader.Push(STREAMED, Prop(100), 100);
    EXPECT_TRUE(mUnloader.IsIdle());
}

TEST_F(StreamingTest, CriticalMemoryUnloadsEightAFrameWhateverTheThreshold) {
    for (int32_t i = 0; i < 20; ++i) mUnloader.Push(STREAMED, Prop(5000 + i), 5000 + i);
    gClock += 2.0;
    mServices.mLargest = 2u << 20;
    mServices.mTotal = 64u << 20;  // too much free in all for a raise
    mUnloader.Update();
    EXPECT_EQ(mServices.mStreamedOut.size(), 8u);
    EXPECT_EQ(mUnloader.GetThreshold(), 0);
    EXPECT_EQ(mUnloader.GetCount(), 12);
    // The least wanted went first.
    EXPECT_EQ(mPropDefs.GetStreamedPropDefinition(static_cast<int32_t>(mServices.mStreamedOut[0]))->mValue, 5000);
}

TEST_F(StreamingTest, ANewResidentPropIsKeptALittleLonger) {
    const int32_t id = Prop(100);
    ASSERT_TRUE(mUnloader.Push(STREAMED, id, 100));
    mUnloader.RefreshPriorities();
    EXPECT_EQ(mUnloader.GetEntry(0)->mPriority, 1200);
    gClock += 0.99;
    mUnloader.RefreshPriorities();
    EXPECT_EQ(mUnloader.GetEntry(0)->mPriority, 1200);
    gClock += 0.02;
    mUnloader.RefreshPriorities();
    EXPECT_EQ(mUnloader.GetEntry(0)->mPriority, 100);
    // The defragmenting window is the first half second of the unloader.
    cZoneUnloader fresh;
    fresh.SetClock(TestClock);
    EXPECT_TRUE(fresh.IsDefragmenting());
    gClock += 0.5;
    EXPECT_FALSE(fresh.IsDefragmenting());
    // The list refuses entries beyond its room.
    for (int32_t i = 1; i < cZoneUnloader::MAX_ENTRIES; ++i) ASSERT_TRUE(mUnloader.Push(STREAMED, id, 0));
    EXPECT_FALSE(mUnloader.Push(STREAMED, id, 0));
}

// A new entry's doubled priority saturates: a camera far out (2^31) gives priorities near the 32-bit
// limit, which must not wrap into the most wanted.
TEST_F(StreamingTest, ANewEntrysRaisedPrioritySaturatesAtTheLimits) {
    const struct {
        int32_t mPriority;
        int32_t mRaised;
    } cases[] = {
        {100, 1200}, {-2000000000, INT32_MIN}, {INT32_MIN, INT32_MIN}, {2000000000, INT32_MAX}, {INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        mUnloader.Reset();
        const int32_t id = Prop(c.mPriority);
        ASSERT_TRUE(mUnloader.Push(STREAMED, id, c.mPriority));
        EXPECT_EQ(mUnloader.GetEntry(0)->mPriority, c.mRaised) << c.mPriority;
        mUnloader.RefreshPriorities();
        EXPECT_EQ(mUnloader.GetEntry(0)->mPriority, c.mRaised) << c.mPriority;
    }
}

// ---- Streamed prop definitions ----

TEST(PropDefManager, IdsAreDenseAndAReleasedIdComesBackFirst) {
    cPropDefManager manager;
    // Distinct stand-in prop addresses; nothing is read through them.
    auto props = [](int32_t i) { return reinterpret_cast<cProp*>(static_cast<uintptr_t>(0x1000 + 16 * i)); };
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < cPropDefManager::MAXIMUM_SPAWNED_PROPS; ++i)
        ids.push_back(manager.Register(props(i), nullptr, i, -1));
    for (int32_t i = 0; i < cPropDefManager::MAXIMUM_SPAWNED_PROPS; ++i) ASSERT_EQ(ids[i], i | 0x40000000);
    cAssertRecorder::Clear();
    EXPECT_EQ(manager.Register(props(0), nullptr, 99, -1), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("MAXIMUM_SPAWNED_PROPS"));
    cAssertRecorder::Clear();
    // Releasing the first and registering again gives it back; the others keep theirs.
    EXPECT_TRUE(manager.Release(ids[0], props(0)));
    EXPECT_EQ(manager.GetProp(ids[0]), nullptr);
    EXPECT_EQ(manager.Register(props(7), nullptr, 5, -1), ids[0]);
    EXPECT_EQ(manager.GetProp(ids[0]), props(7));
    EXPECT_EQ(manager.GetValue(ids[2], props(2)), 2);
    EXPECT_EQ(manager.GetHighWaterMark(), cPropDefManager::MAXIMUM_SPAWNED_PROPS);
    // A reassignment moves the prop to a new id and frees the old one.
    EXPECT_TRUE(manager.Release(ids[9], props(9)));
    EXPECT_EQ(manager.Reassign(ids[3], props(3), 42), ids[9]);
    EXPECT_EQ(manager.GetProp(ids[3]), nullptr);
    EXPECT_EQ(manager.GetValue(ids[9], props(3)), 42);
    EXPECT_FALSE(manager.Release(ids[3], props(3)));
}

TEST(PropDefManager, MergedFileNamesFollowTheItemDefinition) {
    const struct {
        tMergedFileItem mItem;
        bool mAnswer;
        const char* mName;
    } cases[] = {
        {{"bench", "", true, false}, false, ""},
        {{"bench", "data/props/benches", false, false}, true, "data/props/benches.big"},
        {{"bench", "", false, false}, true, "data/dynamicprops/bench.big"},
        {{"bench", "", false, true}, true, "data/dynamicprops/cinematics/bench.big"},
    };
    testsupport::cFinalSwitch final(1);
    for (const auto& c : cases) {
        char name[cPropDefManager::NAME_SIZE] = {};
        EXPECT_EQ(cPropDefManager::ResolveMergedFileName(c.mItem, name, sizeof(name), nullptr), c.mAnswer);
        EXPECT_STREQ(name, c.mName);
    }
    // A name that does not fit is refused, not cut.
    char small[12];
    EXPECT_FALSE(cPropDefManager::ResolveMergedFileName({"bench", "", false, false}, small, sizeof(small), nullptr));
}

// ---- Volumes ----

tConvexVolume UnitCube() {
    tConvexVolume volume{};
    volume.mFaceCount = 6;
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int32_t f = 0; f < 6; ++f) {
        std::memcpy(volume.mFaces[f].mNormal, normals[f], sizeof(normals[f]));
        volume.mFaces[f].mDistance = -1.0f;  // the faces at +-1
    }
    return volume;
}

TEST(VolumeManager, ResolvesReferencesByHashAndKnowsWhereTheViewIs) {
    cVolumeManager volumes;
    const tConvexVolume shapes[2] = {UnitCube(), UnitCube()};
    const tVolumeRecord records[2] = {{0xAAAA, 0}, {0xBBBB, 0}};
    ASSERT_TRUE(volumes.SetVolumes(2, shapes, records));
    const struct {
        int32_t mIn[4];
        bool mAnswer;
        int32_t mOut[4];
    } cases[] = {
        {{0xAAAA, 0xBBBB, 0xBBBB, 0xAAAA}, true, {0, 1, 1, 0}},  // four known: no terminator
        {{0, 0xAAAA, 0xAAAA, 0xAAAA}, true, {-1, 0xAAAA, 0xAAAA, 0xAAAA}},
        {{0xBBBB, 0xCCCC, 0xAAAA, 0}, false, {1, -1, 0xAAAA, 0}},
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases) {
        int32_t words[4];
        std::memcpy(words, c.mIn, sizeof(words));
        EXPECT_EQ(volumes.ResolveVolumeRefs(words), c.mAnswer);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(words[i], c.mOut[i]) << i;
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't find the volume for the hashname (0x0000CCCC) !\n"),
              std::string::npos);
    // Inside is behind every face; on a face is outside.
    volumes.UpdateInside({0.5f, 0.0f, 0.0f});
    EXPECT_TRUE(volumes.IsInside(0));
    volumes.UpdateInside({1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(volumes.IsInside(0));
    // More volumes than the hash list holds are refused.
    std::vector<tConvexVolume> many(cVolumeManager::NUM_VOLUMES + 1, UnitCube());
    std::vector<tVolumeRecord> manyRecords(many.size(), tVolumeRecord{1, 0});
    EXPECT_FALSE(volumes.SetVolumes(static_cast<int32_t>(many.size()), many.data(), manyRecords.data()));
    EXPECT_EQ(volumes.GetCount(), 0);
}

// ---- Bulk prop types ----

TEST_F(StreamingTest, BulkTypesAreArrangedPerLevelAndDropInstancesOverTheirCapacity) {
    EXPECT_STREQ(cPropInstanceRenderer::GetTypeName(0), "Chair_1");
    EXPECT_STREQ(cPropInstanceRenderer::GetTypeName(49), "MetalBarricade");
    EXPECT_EQ(cPropInstanceRenderer::GetArrangedCapacity(LEVEL_CORVANE_CASINO, 0), 192);
    // A level without an arrangement draws every prop on its own.
    mBulk.LoadForLevel(LEVEL_LABORATORY, "");
    EXPECT_EQ(mBulk.FindType("Chair_1"), -1);
    // The casino's chairs: their model and texture set are loaded already, so the type takes them.
    rendertesting::cNullRenderObject renderObject;
    cSubmitRender& render = cSubmitRender::Instance();
    for (const char* type : {"Chair_1", "Chair_2"}) {
        render.CreateModel(nullptr, 0, (std::string(type) + ".big").c_str(), 3, 0);
        render.GetTextureSetManager()->AllocateTextureSet(type, 0);
    }
    cAssertRecorder::Clear();
    cBulkRenderer::Instance().Clear();
    mBulk.LoadForLevel(LEVEL_CORVANE_CASINO, "");
    EXPECT_EQ(mBulk.FindType("chair_1"), 0);   // case blind
    EXPECT_EQ(mBulk.FindType("Chair_3"), -1);  // not arranged here
    testing::internal::CaptureStdout();
    int32_t added = 0;
    for (int32_t i = 0; i < 193; ++i) added += mBulk.AddInstance(0, nullptr, 1u << 0 | 1u << 2, 0, 0, 0, 0, 0) ? 1 : 0;
    EXPECT_EQ(added, 192);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Increase the max number of prop instances (Type : 0)\n"),
              std::string::npos);
    // One draw per viewport that counted the type.
    mBulk.DrawAll(0xFFFFFFFFu, true);
    ASSERT_EQ(cBulkRenderer::Instance().GetDrawCount(), 2);
    EXPECT_EQ(cBulkRenderer::Instance().GetDraw(0)->mViewportMask, 1u);
    EXPECT_EQ(cBulkRenderer::Instance().GetDraw(1)->mViewportMask, 4u);
    EXPECT_EQ(cBulkRenderer::Instance().GetDraw(1)->mCount, 192);
    mBulk.DrawAll(0xFFFFFFFFu, true);
    EXPECT_EQ(cBulkRenderer::Instance().GetDrawCount(), 2);  // the counters were zeroed
}

// ---- World textures ----

// A square A8R8G8B8 .qzt image of one colour.
std::vector<uint8_t> WorldTextureImage(int32_t edge, uint32_t argb) {
    return renderdata::QztBytes(
        renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, edge, edge, renderdata::SolidPixels(edge, edge, argb)));
}

TEST_F(StreamingTest, TexturesSwitchToTheLevelTheirUsersWant) {
    rendertesting::cNullRenderObject renderObject;
    cSubmitRender& render = cSubmitRender::Instance();
    const std::vector<uint8_t> image = WorldTextureImage(4, 0xFF808080u);
    const int32_t texture = render.CreateTextureFromFile(image.data(), image.size(), "wall_diffuse", MAP_RENDER, 16, 0);
    ASSERT_GE(texture, 0);
    const uint32_t hash = cStreamingWorldTextureManager::HashTextureName("wall_diffuse");
    EXPECT_EQ(hash, ComputeCrcBits("wall_diffuse", 12, 131621, 0xEDB88320u));
    const uint32_t prop = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, 0, 2, 5);
    bool needsSwitch = true;
    const int32_t handle = mTextures.AddReference(-1, texture, hash, "wall_diffuse", 0, prop, &needsSwitch);
    ASSERT_GE(handle, 0);
    EXPECT_FALSE(needsSwitch);
    mTextures.AddReference(handle, texture, hash, "wall_diffuse", 0, prop, &needsSwitch);
    for (int32_t i = 0; i < 3; ++i)
        mTextures.AddReference(handle, texture, hash, "wall_diffuse", 1, prop, &needsSwitch);
    // Two want full detail against three low: it stays at full detail.
    EXPECT_EQ(mTextures.GetWantedLevel(handle), 0);
    EXPECT_FALSE(mTextures.NeedsSwitch(handle));
    EXPECT_FALSE(mTextures.ChangeLevel("wall_diffuse", 0, 1));
    EXPECT_TRUE(mTextures.ChangeLevel("wall_diffuse", 0, 1));  // the last full-detail user went
    EXPECT_EQ(mTextures.GetWantedLevel(handle), 1);
    // A common texture (no object) is pinned and never switches.
    const uint32_t other = cStreamingWorldTextureManager::HashTextureName("floor");
    const int32_t pinned = mTextures.AddReference(-1, texture, other, "floor", 0, 0xFFFFFFFFu, nullptr);
    EXPECT_TRUE(mTextures.GetRecord(pinned)->mPinned);
    EXPECT_FALSE(mTextures.ChangeLevel("floor", 0, 1));
    // The last reference frees the record and its hash.
    const int32_t handles[5] = {handle, handle, handle, handle, handle};
    mTextures.ReleaseHandles(handles, 5);
    EXPECT_EQ(mTextures.FindHandle(hash), -1);
    EXPECT_EQ(mTextures.GetNumRecords(), 1);
}

TEST_F(StreamingTest, AReloadPutsTheEntrysTextureBehindTheSameHandleAndReleasesTheOldOneAFrameLater) {
    rendertesting::cNullRenderObject renderObject;
    cSubmitRender& render = cSubmitRender::Instance();
    graphics::cNullDevice& device = renderObject.Device();
    // A set's texture at low detail, and the full-detail archive of the same names.
    std::vector<uint8_t> set;
    ASSERT_TRUE(renderdata::MakeTextureSetImage(
        {{"wall.qzt", WorldTextureImage(4, 0xFF101010u)}, {"roof.qzt", WorldTextureImage(4, 0xFF202020u)}}, &set));
    const int32_t textureSet = render.LoadTextureSet(set.data(), set.size(), "props_low", MAP_RENDER, 16,
                                                     cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
    ASSERT_GE(textureSet, 0);
    const int32_t wall = render.GetTextureSetTexture(textureSet, 0);
    const int32_t roof = render.GetTextureSetTexture(textureSet, 1);
    ASSERT_GE(wall, 0);
    const uint32_t lowObject = render.GetTextureManager()->GetDeviceTexture(wall);
    const uint32_t roofObject = render.GetTextureManager()->GetDeviceTexture(roof);
    const uint32_t prop = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, 0, 2, 5);
    mTextures.AddTextureSetReferences(textureSet, 1, prop);
    const int32_t record = mTextures.FindHandle(cStreamingWorldTextureManager::HashTextureName("wall"));
    ASSERT_GE(record, 0);
    EXPECT_EQ(mTextures.GetRecord(record)->mTexture, wall);
    EXPECT_EQ(mTextures.GetRecord(record)->mLevel, 1);

    std::vector<uint8_t> full;
    ASSERT_TRUE(renderdata::MakeTextureSetImage(
        {{"wall.qzt", WorldTextureImage(16, 0xFFF0F0F0u)}, {"roof.qzt", {0x51, 0x5A, 0x54}}}, &full));
    const cBigFile archive(full.data(), full.size(), false);
    mTextures.RestoreFullDetail(archive);
    // The set and its holders keep their handle; it shows the entry's pixels now.
    EXPECT_EQ(render.GetTextureSetTexture(textureSet, 0), wall);
    EXPECT_EQ(mTextures.GetRecord(record)->mLevel, 0);
    ASSERT_NE(render.GetTexture(wall), nullptr);
    EXPECT_EQ(render.GetTexture(wall)->mHWTexture.mWidth, 16);
    EXPECT_STREQ(render.GetTexture(wall)->mName, "wall");
    const uint32_t fullObject = render.GetTextureManager()->GetDeviceTexture(wall);
    EXPECT_NE(fullObject, lowObject);
    // A refused image leaves the old level and its contents.
    const int32_t roofRecord = mTextures.FindHandle(cStreamingWorldTextureManager::HashTextureName("roof"));
    EXPECT_EQ(mTextures.GetRecord(roofRecord)->mLevel, 1);
    EXPECT_EQ(render.GetTextureManager()->GetDeviceTexture(roof), roofObject);
    // The low-detail object may still be drawn this frame: it goes once the frame is presented.
    EXPECT_TRUE(device.IsLive(lowObject));
    render.EndFrame();
    EXPECT_FALSE(device.IsLive(lowObject));
    EXPECT_TRUE(device.IsLive(fullObject));

    mTextures.ReleaseTextureSetReferences(textureSet, 1);
    render.ReleaseTextureSet(textureSet);
    EXPECT_EQ(render.GetTexture(wall), nullptr);
    EXPECT_FALSE(device.IsLive(fullObject));
}

TEST_F(StreamingTest, TexturesSharingANameHashKeepARecordEach) {
    rendertesting::cNullRenderObject renderObject;
    cSubmitRender& render = cSubmitRender::Instance();
    // Two twelve-letter names with one hash.
    ASSERT_EQ(cStreamingWorldTextureManager::HashTextureName("tex_isarvnix"),
              cStreamingWorldTextureManager::HashTextureName("tex_khaxwsuz"));
    std::vector<uint8_t> set;
    ASSERT_TRUE(renderdata::MakeTextureSetImage({{"tex_isarvnix.qzt", WorldTextureImage(4, 0xFF101010u)},
                                                 {"tex_khaxwsuz.qzt", WorldTextureImage(4, 0xFF202020u)}},
                                                &set));
    const int32_t textureSet = render.LoadTextureSet(set.data(), set.size(), "colliding_low", MAP_RENDER, 16,
                                                     cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
    ASSERT_GE(textureSet, 0);
    const int32_t first = render.GetTextureSetTexture(textureSet, 0);
    const int32_t second = render.GetTextureSetTexture(textureSet, 1);
    const uint32_t prop = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, 0, 2, 5);
    mTextures.AddTextureSetReferences(textureSet, 1, prop);
    ASSERT_EQ(mTextures.GetNumRecords(), 2);

    // The full-detail archive of the second name only: the second texture alone changes.
    std::vector<uint8_t> full;
    ASSERT_TRUE(renderdata::MakeTextureSetImage({{"tex_khaxwsuz.qzt", WorldTextureImage(16, 0xFFF0F0F0u)}}, &full));
    const cBigFile archive(full.data(), full.size(), false);
    mTextures.RestoreFullDetail(archive);
    EXPECT_EQ(render.GetTexture(second)->mHWTexture.mWidth, 16);
    EXPECT_EQ(render.GetTexture(first)->mHWTexture.mWidth, 4);
    render.EndFrame();
    // Each name reaches its own record: the first still wants its full detail, the second has it.
    EXPECT_TRUE(mTextures.ChangeLevel("tex_isarvnix", 1, 0));
    EXPECT_FALSE(mTextures.ChangeLevel("tex_khaxwsuz", 1, 0));

    // Releasing the second leaves the first's entry.
    int32_t secondRecord = -1;
    for (int32_t handle = 0; handle < cStreamingWorldTextureManager::NUM_ENTRIES; ++handle) {
        const cStreamingWorldTextureManager::tRecord* record = mTextures.GetRecord(handle);
        if (record != nullptr && record->mTexture == second) secondRecord = handle;
    }
    ASSERT_GE(secondRecord, 0);
    mTextures.ReleaseHandles(&secondRecord, 1);
    EXPECT_EQ(mTextures.GetNumRecords(), 1);
    EXPECT_TRUE(mTextures.ChangeLevel("tex_isarvnix", 1, 0));
    EXPECT_FALSE(mTextures.ChangeLevel("tex_khaxwsuz", 1, 0));
    mTextures.ReleaseTextureSetReferences(textureSet, 0);
    EXPECT_EQ(mTextures.GetNumRecords(), 0);
    render.ReleaseTextureSet(textureSet);
}

TEST_F(StreamingTest, ReloadRequestsValidateAgainstTheirObject) {
    cStreamingWorldTextureManager::tReloadRequest request;
    request.mType = 2;
    EXPECT_EQ(mTextures.Validate(request), cStreamingWorldTextureManager::VALID_GONE);
    request.mType = cStreamingWorldTextureManager::REQUEST_TEXTURE_RELOAD;
    request.mKeep = 1;
    EXPECT_EQ(mTextures.Validate(request), cStreamingWorldTextureManager::VALID_KEEP);
    request.mKeep = 0;
    request.mGlobalId = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, 0, 3, 1);  // no such zone
    EXPECT_EQ(mTextures.Validate(request), cStreamingWorldTextureManager::VALID_GONE);
    EXPECT_FALSE(mTextures.CanIssue(false));  // nothing pending
    // Without a free handle a texture is not tracked, and nothing is written.
    for (int32_t i = 0; i < cStreamingWorldTextureManager::NUM_ENTRIES; ++i)
        ASSERT_GE(mTextures.AddReference(-1, -1, static_cast<uint32_t>(i), "t", 0, 0xFFFFFFFFu, nullptr), 0);
    EXPECT_EQ(mTextures.AddReference(-1, -1, 0xFFFFFFF0u, "t", 0, 0xFFFFFFFFu, nullptr), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("No more free handles!"));
    EXPECT_EQ(mTextures.FindHandle(0xFFFFFFF0u), -1);
}

}  // namespace
