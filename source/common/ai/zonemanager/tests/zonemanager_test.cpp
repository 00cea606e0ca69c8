// The zone manager: its list of recent streaming messages (four kept, each cut at 127 characters,
// nothing kept while logging is silenced), and zone loads by mask over a level written by the zone
// writer, with recording services in place of the loader, textures, physics and events.
#include "source/common/ai/zonemanager/zonemanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/renderlib/common/qztimage.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"
#include "source/common/ai/zonemanager/zoneoccluder.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

// Five names go in and four stay: the 200-character one is cut to 127, and "fifth" finds the list
// full and is dropped rather than pushing out an older entry.
TEST(ZoneManagerLoadLog, KeepsTheFirstFourMessagesCutToTheirRoom) {
    cZoneManager::ClearLoadLogNames();
    const std::string longText(200, 'x');
    const char* messages[] = {"cTransModel pool is sold out!", longText.c_str(), "third", "fourth", "fifth"};
    for (const char* message : messages) cZoneManager::PushLoadLogName(message);
    // The list already holds four names here, so a null name must simply leave the count at 4.
    cZoneManager::PushLoadLogName(nullptr);
    ASSERT_EQ(cZoneManager::GetLoadLogNameCount(), 4);
    EXPECT_STREQ(cZoneManager::GetLoadLogName(0), "cTransModel pool is sold out!");
    EXPECT_EQ(std::string(cZoneManager::GetLoadLogName(1)), std::string(127, 'x'));
    EXPECT_STREQ(cZoneManager::GetLoadLogName(3), "fourth");
    // An index outside 0 to 3, on either side, answers an empty string rather than null, so a
    // caller can print the result without checking it.
    EXPECT_STREQ(cZoneManager::GetLoadLogName(4), "");
    EXPECT_STREQ(cZoneManager::GetLoadLogName(-1), "");

    cZoneManager::ClearLoadLogNames();
    EXPECT_EQ(cZoneManager::GetLoadLogNameCount(), 0);
    {
        // The inner block ends the switch object's life before the last check, so just this one
        // push runs under it. The list was cleared first, so a count of 0 can mean nothing other
        // than a dropped name.
        testsupport::cFinalSwitch final(1);
        cZoneManager::PushLoadLogName("silenced");
    }
    EXPECT_EQ(cZoneManager::GetLoadLogNameCount(), 0);
}

// ---- Zones ----

using testsupport::cAssertRecorder;

// A file request set aside while mHoldReads is on. Both pointers are borrowed, and Deliver uses
// them later, so callback and archive have to stay valid until then, even if the zone is unloaded
// in between.
struct tHeldRead {
    tZoneFileCallback* mCallback;
    cBigFile* mArchive;
    int32_t mEntry;
};

// Stands in for the game around the zone manager. Most overrides append their arguments to a
// vector or bump a counter, and the rest answer from plain fields that a test sets beforehand.
// File reads either run through the base class or are held until the test calls Deliver, which
// lets a test choose the order and the outcome of completions.
class cRecordingServices : public cZoneServices {
public:
    void StartZoneFileRead(cZoneManager& manager, tZoneFileCallback* callback, cBigFile& archive,
                           int32_t entry) override {
        // Deliver completes reads on this manager, so the pointer is taken from the request
        // itself; a held read therefore implies that it is set.
        mManager = &manager;
        // Texture parts end up here as well, through RequestCommonTexturePart, so this list has
        // one size per read of either kind, in request order.
        mBufferSizes.push_back(callback->mBufferSize);
        if (mHoldReads)
            mHeld.push_back({callback, &archive, entry});
        else
            cZoneServices::StartZoneFileRead(manager, callback, archive, entry);
    }
    // Turns the part's name into an entry index and then takes the same path as a collision read,
    // so that mHoldReads governs both kinds.
    void RequestCommonTexturePart(cZoneManager& manager, tZoneFileCallback* callback, cBigFile& archive,
                                  const char* name, uint32_t id) override {
        mTextureIds.push_back(id);
        int32_t entry = -1;
        archive.FindFile(name, &entry);
        StartZoneFileRead(manager, callback, archive, entry);
    }
    // Completes a held read with its data, or as a failed read.
    void Deliver(size_t index, bool ok) {
        // The request is copied and erased before the manager hears of it, since the completion
        // may start new reads that append to mHeld and would invalidate a reference into it. The
        // others keep their request order, so Deliver(0) completes the oldest one.
        tHeldRead read = mHeld[index];
        mHeld.erase(mHeld.begin() + static_cast<long>(index));
        // These defaults are the failure report: with ok false, or with an entry that cannot be
        // fetched, the manager gets null data and size 0.
        void* data = nullptr;
        uint32_t size = 0;
        tBigFileEntry entry;
        if (ok && read.mArchive->GetEntry(read.mEntry, &entry)) {
            // The size passed on is the stored size, not an unpacked one. Nothing here frees the
            // block; it is the manager's from OnZoneFileLoaded on.
            data = read.mArchive->ReadFileRange(read.mEntry, 0, entry.mStoredSize, MAP_MISC, 0, MEM_PERM, 256);
            size = entry.mStoredSize;
        }
        // The completion runs inside this call, so a test can check its effects as soon as Deliver
        // returns.
        mManager->OnZoneFileLoaded(read.mCallback, data, size);
    }
    bool AreLoaderQueuesEmpty() override { return mQueuesEmpty; }
    void OnZoneLoaded(int32_t zone) override { mLoaded.push_back(zone); }
    void OnZoneUnloaded(int32_t zone) override { mUnloaded.push_back(zone); }
    void OnLightingChanged(const float (&)[6]) override { ++mLightingChanges; }
    int32_t CreateTextureSet(const char* name, const void*, uint32_t) override {
        mTextureSets.push_back(name);
        // Handles count up from 101, because the name is pushed before the size is taken: the
        // first set is 101, the second 102, the third 103. Tests rely on this to tell which set a
        // zone ended up with.
        return static_cast<int32_t>(mTextureSets.size()) + 100;
    }
    int32_t MergeTextureSets(const char* name, const int32_t*, int32_t count) override {
        mMerged.push_back(name + std::string("/") + std::to_string(count));
        // A fixed handle far from the 101 series, so a merged set cannot be mistaken for one of
        // its parts.
        return 999;
    }
    void ReleaseTextureSet(int32_t set) override { mReleased.push_back(set); }
    int32_t AddOctreeEntry(int32_t kind, uint32_t flags, uint32_t, const float (&)[6]) override {
        // Packs kind and flags into one number, for example kind 6 with flags 0 as 60. This stays
        // readable while flags are below 10.
        mOctree.push_back(kind * 10 + static_cast<int32_t>(flags));
        // The handle is the new length of the list, so it starts at 1 and cannot collide with the
        // -1 of a prop that has no entry. Clearing mOctree restarts the handles.
        return static_cast<int32_t>(mOctree.size());
    }
    uint32_t PlaceStaticProp(const tZoneStaticBody& body, uint32_t flags) override {
        mPlaced.push_back({body.mInstance, body.mMeshCount});
        return flags;
    }
    void ClearVolumes() override { ++mVolumeClears; }
    void AddVolumes(const tConvexVolume*, const tVolumeRecord*, int32_t count) override { mVolumes += count; }
    void AddToCrowdSprites(int32_t, int32_t index) override { mCrowd.push_back(index); }
    bool IsLoadEverything() override { return mLoadEverything; }
    float StreamingScore(const tModelInstanceRecord& record) override {
        // A simple cut on x in place of a real score: an instance at x = 500 scores 0 and one
        // below 10 scores 1, which lets a test choose by position what is near enough to spawn.
        return record.mPosition[0] < 10.0f ? 1.0f : 0.0f;
    }
    // Every name except "unknown_item" has an item, so that one name is the way to reach
    // MakeDefaultItem.
    bool HasItem(const char* name) override { return std::string(name) != "unknown_item"; }
    void MakeDefaultItem(const char* name, const char* model) override {
        mDefaultItems.push_back(std::string(name) + ":" + model);
    }
    bool IsHostOrOffline() override { return mHost; }
    void GetStreamingPosition(float (&position)[3]) override {
        position[0] = mPosition[0], position[1] = mPosition[1], position[2] = mPosition[2];
    }
    // GetPriority answers this value plus one for an id that names nothing, so the tests expect 41
    // there.
    int32_t GetUnloadThreshold() override { return 40; }
    void AddToStreamingLoader(int32_t, int32_t index, int32_t priority) override {
        mWanted.push_back({index, priority});
    }
    void PushToUnloader(int32_t, int32_t index, int32_t priority) override { mResident.push_back({index, priority}); }
    // Keeps just the instance and the level it changes to; zone, handle and old level are dropped.
    void OnPropTextureLevelChanged(int32_t, int32_t index, uint32_t, int32_t, int32_t, int32_t to) override {
        mLevels.push_back({index, to});
    }
    // "chair" is the one model with a bulk type, number 3. Any other model answers -1 and is drawn
    // on its own.
    int32_t FindBulkType(const char* model) override { return std::string(model) == "chair" ? 3 : -1; }
    void AddBulkInstance(int32_t type, uint32_t mask, const tZonePropState&) override { mBulk.push_back({type, mask}); }
    void DrawStaticProp(int32_t zone, int32_t instance) override { mDrawn.push_back({zone, instance}); }
    void TickStaticProps(int32_t zone, float seconds) override { mTicks.push_back({zone, seconds}); }
    // The shift binds before the or, so ids start at 4 * 8192 = 32768 and the low bits hold the
    // number of broadcasts so far. The id moves on when a broadcast is recorded, not when one is
    // allocated.
    int32_t AllocateDynamicPropInstanceId() override { return 4 << 13 | static_cast<int32_t>(mBroadcasts.size()); }
    void BroadcastPropCreation(const tZonePropCreation& request) override {
        mBroadcasts.push_back(request.mInstanceName + std::string("/") + std::to_string(request.mFlags));
    }

    cZoneManager* mManager = nullptr;
    float mPosition[3] = {};
    // The pairs differ by list: instance and priority for mWanted and mResident, instance and new
    // texture level for mLevels, bulk type and mask for mBulk, zone and instance for mDrawn.
    std::vector<std::pair<int32_t, int32_t>> mWanted, mResident, mLevels, mBulk, mDrawn;
    std::vector<std::pair<int32_t, float>> mTicks;
    // Has to be set before the Update whose reads are to be held; requests already passed to the
    // base class are not affected.
    bool mHoldReads = false;
    // Set to false to play a loader that is still busy, which keeps the manager from starting the
    // next queued zone.
    bool mQueuesEmpty = true;
    bool mLoadEverything = false;
    bool mHost = true;
    std::vector<tHeldRead> mHeld;
    std::vector<uint32_t> mBufferSizes;
    std::vector<uint32_t> mTextureIds;
    std::vector<int32_t> mLoaded, mUnloaded, mReleased, mOctree, mCrowd;
    std::vector<std::string> mTextureSets, mMerged, mDefaultItems, mBroadcasts;
    std::vector<std::pair<int32_t, int32_t>> mPlaced;
    int32_t mLightingChanges = 0;
    int32_t mVolumeClears = 0;
    int32_t mVolumes = 0;
};

// Gives each test its own temporary folder, services and manager, with the timer, threads and
// async file system running. A test writes its archives with WriteLevel, which also loads the zone
// list, and then drives the manager through Update.
class ZoneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cAssertRecorder::Clear();
        // The message list and the recorded assertions are static, so they outlive the fixture.
        // They are cleared here and again in TearDown to keep one test's entries out of the next.
        cZoneManager::ClearLoadLogNames();
        mManager.SetServices(&mServices);
        mManager.SetDataRoot(mFolder.Path().c_str());
    }
    void TearDown() override {
        // The zones go first, while the file system and the threads are still up; after that the
        // setup is undone in reverse. Some tests arrive here after Reset or with reads still held,
        // so unloading has to cope with an empty zone list and with unfinished loads.
        mManager.UnloadAllZones();
        DestroyAsyncFileSystem();
        ShutdownThreads();
        cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }
    // Takes the bare name, "z0", while the zone list stores "lvl/z0"; the folder is added here.
    std::string ZonePath(const char* name) const {
        return mFolder.Path() + "/data/models/environment/lvl/" + name + ".big";
    }
    // A zone list of the given zones ("lvl/<name>", zone i with mask bit i), each written as given.
    void WriteLevel(const std::vector<zonewrite::tZone>& zones) {
        // Returns void because the ASSERT macros need it, so a failure in here ends this helper
        // but not the calling test.
        std::vector<tZoneRecord> records;
        for (size_t i = 0; i < zones.size(); ++i) {
            const std::string name = "z" + std::to_string(i);
            tZoneRecord record = zonewrite::MakeZoneRecord(("lvl/" + name).c_str(), 1u << i);
            for (int axis = 0; axis < 3; ++axis) {
                // Zone i reaches from 10i to 10i + 5 in x, 10i - 1 to 10i + 6 in y and 10i - 2 to
                // 10i + 7 in z. With a different margin per axis, swapped axes show up in the
                // world box.
                record.mBox[axis] = static_cast<float>(i) * 10.0f - axis;
                record.mBox[axis + 3] = static_cast<float>(i) * 10.0f + 5.0f + axis;
            }
            records.push_back(record);
            ASSERT_TRUE(zonewrite::WriteZone(ZonePath(name.c_str()), zones[i]));
        }
        ASSERT_TRUE(zonewrite::WriteZoneList(mFolder.Path() + "/data/models/environment/lvl/zonelist.big", records));
        float box[6];
        // Loading the list comes last and loads no zone. A test may therefore still replace or
        // remove an archive after WriteLevel and before the first Update.
        ASSERT_TRUE(mManager.LoadZoneList("lvl/zonelist.big", box));
    }
    // The smallest useful zone: one prop, a collision mesh that belongs to its model, and a
    // "ground" mesh with no parent, which goes to the zone's geometry object. With textureParts at
    // 0 its load needs a single read, the collision.
    static zonewrite::tZone SimpleZone(int32_t textureParts = 0) {
        zonewrite::tZone zone;
        zone.mInstances = {zonewrite::MakeInstance("crate_01", "crate")};
        zone.mCollision = {zonewrite::MakeCollisionEntry("crate_col", "crate", 7),
                           zonewrite::MakeCollisionEntry("ground", nullptr, 0)};
        zone.mCommonTextureParts = textureParts;
        return zone;
    }

    testsupport::cTempFolder mFolder;
    cRecordingServices mServices;
    // Declared after the folder and the services, so it is destroyed before them and its pointer
    // to the services stays valid throughout its life.
    cZoneManager mManager;
};

TEST_F(ZoneManagerTest, ZoneListGivesTheWorldBoxAndRefusesMalformedLists) {
    WriteLevel({SimpleZone(), SimpleZone(), SimpleZone()});
    float box[6];
    // WriteLevel has loaded this list once already. The second load fetches the box for the checks
    // and shows that the zones are replaced, since the count stays 3 and does not become 6.
    ASSERT_TRUE(mManager.LoadZoneList("lvl/zonelist.big", box));
    EXPECT_EQ(mManager.GetNumZones(), 3);
    EXPECT_EQ(box[0], 0.0f);
    EXPECT_EQ(box[2], -2.0f);
    // The box is the union of the zones: the low corner comes from zone 0 (z = 0 - 2) and the high
    // corner from zone 2 (x = 20 + 5, z = 20 + 7).
    EXPECT_EQ(box[3], 25.0f);
    EXPECT_EQ(box[5], 27.0f);
    EXPECT_EQ(mManager.GetZoneRecord(2)->mMask, 4u);

    // 33 zones, a list shorter than its count, and no file at all: no zones, an empty box.
    std::vector<tZoneRecord> many(33, zonewrite::MakeZoneRecord("lvl/z0", 1));
    // A zone mask has 32 bits, so 33 records are one more than it could name.
    ASSERT_TRUE(zonewrite::WriteZoneList(mFolder.Path() + "/data/models/environment/lvl/many.big", many));
    // The count promises two zones, but the list holds the bytes of one record.
    ASSERT_TRUE(zonewrite::WriteArchive(
        mFolder.Path() + "/data/models/environment/lvl/short.big",
        {{"NumZones", zonewrite::CountBytes(2)}, {"ZoneList", zonewrite::ZoneRecordBytes(many[0])}}));
    for (const char* file : {"lvl/many.big", "lvl/short.big", "lvl/missing.big", ""}) {
        EXPECT_FALSE(mManager.LoadZoneList(file, box)) << file;
        // On the first pass the manager still has the three good zones, so 0 shows that a refused
        // list also drops what was there before.
        EXPECT_EQ(mManager.GetNumZones(), 0) << file;
        // The empty box is inside out, with its low corner at 1e20 and its high corner at -1e20,
        // so growing it by a real box gives exactly that box.
        EXPECT_EQ(box[0], 1e20f) << file;
        EXPECT_EQ(box[3], -1e20f) << file;
    }
}

TEST_F(ZoneManagerTest, ZonesLoadOnePerCallByMaskAndUnloadWhenItLeaves) {
    WriteLevel({SimpleZone(), SimpleZone(), SimpleZone()});
    // With true as the second argument the zone is loaded whole before Update returns. Still, one
    // call takes one zone, so zone 1 is left pending and zone 2, whose bit is not set, is
    // untouched.
    mManager.Update(0x3u, true);
    EXPECT_EQ(mManager.GetZoneRecord(0)->mState, ZONE_STATE_LOADED);
    EXPECT_EQ(mManager.GetZoneRecord(0)->mLoaded, 1);
    EXPECT_EQ(mManager.GetZoneRecord(1)->mState, ZONE_STATE_LOAD_PENDING);
    EXPECT_EQ(mManager.GetZoneRecord(2)->mState, ZONE_STATE_UNLOADED);
    EXPECT_TRUE(mManager.IsLoadingZones());
    mManager.Update(0x3u, true);
    EXPECT_EQ(mManager.GetZoneRecord(1)->mState, ZONE_STATE_LOADED);
    EXPECT_FALSE(mManager.IsLoadingZones());
    EXPECT_EQ(mServices.mLoaded, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(mManager.GetPreviousZoneMask(), 0x3u);
    ASSERT_NE(mManager.GetZone(1), nullptr);
    EXPECT_EQ(mManager.GetZone(1)->GetNumStaticProps(), 1);

    // Unloading is done in the call that drops the bit, unlike loading, which can be spread over
    // several calls.
    mManager.Update(0x1u, true);
    EXPECT_EQ(mManager.GetZoneRecord(1)->mState, ZONE_STATE_UNLOADED);
    EXPECT_EQ(mManager.GetZone(1), nullptr);
    EXPECT_EQ(mServices.mUnloaded, (std::vector<int32_t>{1}));
    EXPECT_FALSE(cAssertRecorder::Saw("You cannot unload Zone 0!"));

    // No bits at all: zone 0 goes too, with the assertion.
    mManager.Update(0u, true);
    // The assertion is a report and not a stop: the recorder notes it and zone 0 is unloaded all
    // the same.
    EXPECT_TRUE(cAssertRecorder::Saw("You cannot unload Zone 0!"));
    EXPECT_EQ(mManager.GetZoneRecord(0)->mState, ZONE_STATE_UNLOADED);
    EXPECT_EQ(mManager.GetLoadInfoCount(), 0);

    // Back in: loaded afresh; after UnloadAllZones and Reset nothing is loading.
    mManager.Update(0x1u, true);
    EXPECT_EQ(mManager.GetZoneRecord(0)->mState, ZONE_STATE_LOADED);
    mManager.UnloadAllZones();
    // Reset also forgets the zone list, hence the count of 0 below, whereas UnloadAllZones by
    // itself gives up just the zones.
    mManager.Reset();
    EXPECT_FALSE(mManager.IsLoadingZones());
    EXPECT_EQ(mManager.GetNumZones(), 0);
    // Every callback taken for a read is back in the pool, so repeated loading and unloading uses
    // none up.
    EXPECT_EQ(mManager.GetFreeCallbackCount(), cZoneManager::NUM_CALLBACKS);
}

TEST_F(ZoneManagerTest, AsyncZoneWaitsForInFlightRequestsAndTheLoaderQueues) {
    // Differs from the other two zones just in its one common texture part, which gives it two
    // reads instead of one.
    zonewrite::tZone compressed = SimpleZone(1);
    WriteLevel({compressed, SimpleZone(), SimpleZone()});
    mServices.mHoldReads = true;
    mManager.Update(0x7u, false);
    // Zone 0: its collision and its one texture part are in flight.
    EXPECT_EQ(mManager.GetLoadStep(0), ZONE_LOAD_REQUESTED);
    EXPECT_EQ(mManager.GetRequestsInFlight(), 2);
    // Each read in flight holds one callback of the pool, so two reads leave 62 free.
    EXPECT_EQ(mManager.GetFreeCallbackCount(), 62);
    ASSERT_EQ(mServices.mTextureIds.size(), 1u);
    EXPECT_EQ(GLOBALOBJ_GET_TYPE(mServices.mTextureIds[0]), GLOBALOBJTYPE_ZONEPIECE);
    EXPECT_EQ(GLOBALOBJ_GET_ZONEID(mServices.mTextureIds[0]), 0u);
    // Two requests are still out, so this call starts nothing new and zone 1 stays queued.
    mManager.Update(0x7u, false);
    EXPECT_EQ(mManager.GetLoadStep(1), ZONE_LOAD_QUEUED);

    mServices.Deliver(0, true);  // the collision
    // State and load step move separately. The zone counts as loaded once its collision is in,
    // while the step stays at requested until the texture part has arrived too.
    EXPECT_EQ(mManager.GetZoneRecord(0)->mState, ZONE_STATE_LOADED);
    EXPECT_EQ(mManager.GetLoadStep(0), ZONE_LOAD_REQUESTED);
    // The number of requests in flight would now allow zone 1 to start, so the busy loader queues
    // are the one thing holding it back.
    mServices.mQueuesEmpty = false;
    mManager.Update(0x7u, false);
    EXPECT_EQ(mManager.GetLoadStep(1), ZONE_LOAD_QUEUED);
    mServices.mQueuesEmpty = true;
    mManager.Update(0x7u, false);  // one request left in flight: zone 1 starts
    EXPECT_EQ(mManager.GetLoadStep(1), ZONE_LOAD_REQUESTED);
    EXPECT_EQ(mManager.GetLoadStep(2), ZONE_LOAD_QUEUED);

    // Zone 1's collision read was appended behind this part, so index 0 is still zone 0's.
    mServices.Deliver(0, true);  // zone 0's texture part
    EXPECT_EQ(mManager.GetLoadStep(0), ZONE_LOAD_DONE);
    EXPECT_EQ(mManager.GetCommonTextureSet(0), 101);
    // Alternates completions with updates, because a completion finishes one zone but it takes an
    // Update to start the next. Checking both conditions keeps the loop going in the moments when
    // nothing is held but a zone is still queued.
    while (!mServices.mHeld.empty() || mManager.IsLoadingZones()) {
        if (!mServices.mHeld.empty()) mServices.Deliver(0, true);
        mManager.Update(0x7u, false);
    }
    EXPECT_EQ(mServices.mLoaded, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(mManager.GetFreeCallbackCount(), cZoneManager::NUM_CALLBACKS);
}

TEST_F(ZoneManagerTest, CollisionBufferHasRoomForInPlaceDecompression) {
    WriteLevel({SimpleZone()});
    // The same zone with its collision stored compressed.
    std::vector<zonewrite::tEntry> entries;
    ASSERT_TRUE(zonewrite::ZoneEntries(SimpleZone(), &entries));
    // Index 1 is taken to be the collision entry; the lookup by name further down confirms it, so
    // a change in the writer's entry order fails there and not in the size check.
    entries[1].mCompression = BIG_FILE_COMPRESSION_ZLIB;
    ASSERT_TRUE(zonewrite::WriteArchive(ZonePath("z0"), entries));
    cBigFile zone;
    ASSERT_TRUE(zone.LoadHeader(ZonePath("z0").c_str(), MAP_MISC, 0, MEM_PERM));
    int32_t index = -1;
    ASSERT_TRUE(zone.FindFile("MERGED_COLLISION.big", &index));
    tBigFileEntry entry;
    ASSERT_TRUE(zone.GetEntry(index, &entry));
    ASSERT_EQ(entry.mCompression, BIG_FILE_COMPRESSION_ZLIB);

    // Holding the read stops the load at its request, and the size of the buffer asked for is all
    // this test looks at.
    mServices.mHoldReads = true;
    mManager.Update(0x1u, false);
    ASSERT_EQ(mServices.mBufferSizes.size(), 1u);
    // The buffer is the stored size plus 6144 bytes. Unpacking in place needs that slack so the
    // output does not overrun packed input it has yet to read.
    EXPECT_EQ(mServices.mBufferSizes[0], entry.mStoredSize + 6144u);
}

TEST_F(ZoneManagerTest, CommonTexturePartsStopAtTheFirstGapAndMerge) {
    zonewrite::tZone gap = SimpleZone(2);
    // Parts 0 and 1 exist, 2 is missing and 3 is there again. The search ends at the missing one,
    // so part 3 must not turn up among the texture sets.
    gap.mExtraEntries = {{"COMMON_TEXTURE3.tex", zonewrite::tBytes(8, 3)}};
    WriteLevel({SimpleZone(1), gap, SimpleZone(0)});
    for (int i = 0; i < 3; ++i) mManager.Update(0x7u, true);
    EXPECT_EQ(mServices.mTextureSets,
              (std::vector<std::string>{"lvl/z0^CommonTex0", "lvl/z1^CommonTex0", "lvl/z1^CommonTex1"}));
    EXPECT_EQ(mServices.mMerged, (std::vector<std::string>{"lvl/z1^CommonTex/2"}));
    // z0 takes handle 101, and z1's two parts take 102 and 103. Once these are merged into 999 the
    // parts are released, while z0's single part is used directly with no merge.
    EXPECT_EQ(mServices.mReleased, (std::vector<int32_t>{102, 103}));
    EXPECT_EQ(mManager.GetCommonTextureSet(0), 101);
    EXPECT_EQ(mManager.GetCommonTextureSet(1), 999);
    // A zone without any common texture part has no set, which is -1.
    EXPECT_EQ(mManager.GetCommonTextureSet(2), -1);
    EXPECT_FALSE(mManager.IsLoadingZones());
}

// A failed read, a zone without collision, and a zone archive that is missing all fail their zone
// (logged) instead of leaving the level waiting; the mask still unloads them.
TEST_F(ZoneManagerTest, FailedZonesFinishLoadingWithoutTheirContents) {
    zonewrite::tZone noCollision = SimpleZone();
    noCollision.mHasCollision = false;
    WriteLevel({SimpleZone(), noCollision, SimpleZone()});
    // Removed after WriteLevel, so the list still names the zone and the failure comes when Update
    // tries to open its archive.
    std::filesystem::remove(ZonePath("z2"));
    mServices.mHoldReads = true;
    mManager.Update(0x7u, false);
    // Zone 0 has no texture part, so this failed collision read was its one request and the step
    // goes straight to done.
    mServices.Deliver(0, false);
    EXPECT_TRUE(mManager.HasZoneFailed(0));
    EXPECT_EQ(mManager.GetLoadStep(0), ZONE_LOAD_DONE);
    // No Deliver is needed for the next two zones: each fails within its own Update, one for the
    // missing collision entry and one for the missing archive.
    mManager.Update(0x7u, false);
    EXPECT_TRUE(mManager.HasZoneFailed(1));
    mManager.Update(0x7u, false);
    EXPECT_TRUE(mManager.HasZoneFailed(2));
    EXPECT_FALSE(mManager.IsLoadingZones());
    // A failed zone is finished but not loaded, so OnZoneLoaded is not sent for it.
    EXPECT_TRUE(mServices.mLoaded.empty());

    mManager.Update(0x1u, false);
    EXPECT_EQ(mManager.GetZoneRecord(1)->mState, ZONE_STATE_UNLOADED);
    EXPECT_EQ(mManager.GetZoneRecord(2)->mState, ZONE_STATE_UNLOADED);
    // Zone 0 keeps its load info although it failed, because the mask still names it. The other
    // two are dropped with their bits.
    EXPECT_EQ(mManager.GetLoadInfoCount(), 1);
}

// The mask drops a zone while its texture part is in flight and brings it back: the late completion
// of the first load frees its data, counts off and leaves the new load alone.
TEST_F(ZoneManagerTest, StaleCompletionsTouchNoSlot) {
    WriteLevel({SimpleZone(), SimpleZone(1)});
    mManager.Update(0x3u, true);  // zone 0
    mServices.mHoldReads = true;
    mManager.Update(0x3u, false);  // zone 1: collision and one part in flight
    mServices.Deliver(0, true);    // the collision: zone 1 is loaded, its part still out
    ASSERT_EQ(mManager.GetZoneRecord(1)->mState, ZONE_STATE_LOADED);
    mManager.Update(0x1u, false);  // zone 1 unloaded
    EXPECT_EQ(mManager.GetZone(1), nullptr);
    // An unloaded zone's callback cannot be taken back while its read is out, so the manager still
    // reports loading with no zone waiting.
    EXPECT_TRUE(mManager.IsLoadingZones());  // its callback is still out
    mManager.Update(0x3u, false);            // zone 1 again
    // In order: the first load's texture part, then the second load's collision and its texture
    // part.
    ASSERT_EQ(mServices.mHeld.size(), 3u);
    const size_t texturesBefore = mServices.mTextureSets.size();
    mServices.Deliver(0, true);  // the first load's part arrives late
    // The late data must not become a texture set, even though the same zone is loading again in
    // the same place and expects a part of the same name.
    EXPECT_EQ(mServices.mTextureSets.size(), texturesBefore);
    EXPECT_EQ(mManager.GetCommonTextureSet(1), -1);
    EXPECT_EQ(mManager.GetLoadStep(1), ZONE_LOAD_REQUESTED);
    // These two belong to the second load, its collision first and then its part.
    mServices.Deliver(0, true);
    mServices.Deliver(0, true);
    // 101 is the first handle given out in this test, which confirms that the late part created no
    // set.
    EXPECT_EQ(mManager.GetCommonTextureSet(1), 101);
    EXPECT_FALSE(mManager.IsLoadingZones());
    EXPECT_EQ(mManager.GetFreeCallbackCount(), cZoneManager::NUM_CALLBACKS);
    EXPECT_EQ(mManager.GetRequestsInFlight(), 0);
}

// The sample level that the run command's data carries loads whole.
TEST_F(ZoneManagerTest, SampleLevelLoadsAllItsZones) {
    ASSERT_TRUE(zonewrite::WriteSampleLevel(mFolder.Path(), "sample"));
    float box[6];
    ASSERT_TRUE(mManager.LoadZoneList("sample/zonelist.big", box));
    ASSERT_EQ(mManager.GetNumZones(), 3);
    EXPECT_EQ(box[3], 300.0f);
    // Starts the zones first, since a check for loading alone could pass before all three have
    // begun. It is limited to three calls, so a zone that does not start fails the checks below
    // instead of looping forever. Reads are not held here and go through the base class.
    for (int i = 0; i < 3 && mManager.GetLoadInfoCount() < 3; ++i) mManager.Update(0x7u, false);
    while (mManager.IsLoadingZones()) mManager.Update(0x7u, false);
    EXPECT_EQ(mServices.mLoaded, (std::vector<int32_t>{0, 1, 2}));
    for (int32_t zone = 0; zone < 3; ++zone) {
        EXPECT_FALSE(mManager.HasZoneFailed(zone));
        ASSERT_NE(mManager.GetZone(zone), nullptr);
        // The first zone also holds the room in front of the main-menu camera.
        EXPECT_EQ(mManager.GetZone(zone)->GetNumStaticProps(),
                  2 + zonewrite::SAMPLE_SHELVES_PER_ZONE + zonewrite::SAMPLE_GROUND_INSTANCES +
                      (zone == 0 ? zonewrite::SAMPLE_ROOM_INSTANCES : 0));
        // Prop 0 of each zone has found its collision mesh, so the written archives agree on model
        // names as well as on counts.
        EXPECT_EQ(mManager.GetZone(zone)->GetPropState(0).mCollisionMeshes, 1);
    }
}

// ---- Zone contents ----

TEST_F(ZoneManagerTest, CollisionMeshesGoToTheirInstancesAndTheGeometryObject) {
    zonewrite::tZone zone = SimpleZone();
    tModelInstanceRecord fixed = zonewrite::MakeInstance("pillar_01", "pillar");
    fixed.mFlags = ZONE_INSTANCE_FIXED_BODY;
    tModelInstanceRecord partner = zonewrite::MakeInstance("lod_01", "crate");
    // Uses the same model as crate_01 but has a partner, so the crate mesh has two possible owners
    // and must go to instance 0 alone.
    partner.mPartnerCount = 1;
    zone.mInstances.push_back(fixed);
    zone.mInstances.push_back(partner);
    // Just the first of these entries names a parent, yet all of them carry the number 9, and the
    // nameless ones count for pillar too. "ground", with the number 0, goes to the geometry object
    // instead. At 34 entries the model is over its limit, so the count stops at the maximum and a
    // message is logged.
    for (int i = 0; i < 34; ++i)
        zone.mCollision.push_back(
            zonewrite::MakeCollisionEntry(("p" + std::to_string(i)).c_str(), i == 0 ? "pillar" : nullptr, 9));
    WriteLevel({zone});
    mManager.Update(0x1u, true);
    cZone* loaded = mManager.GetZone(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetGeometryName(), "<FakeGeo>@0");
    EXPECT_EQ(loaded->GetPropState(0).mCollisionMeshes, 1);
    EXPECT_EQ(loaded->GetPropState(1).mCollisionMeshes, ZONE_MAX_COLLISION_MESHES);
    EXPECT_EQ(loaded->GetPropState(1).mBodyFlags, ZONE_BODY_FLAG_FIXED);
    EXPECT_EQ(loaded->GetPropState(0).mBodyFlags, ZONE_BODY_FLAG_MOVABLE);
    EXPECT_EQ(loaded->GetPropState(2).mCollisionMeshes, 0);  // the low-detail member of a pair
    EXPECT_EQ(loaded->GetGeometryState().mCollisionMeshes, 1);
    // The meshes themselves reach the physics world, read from the collision archive in list order.
    const std::vector<std::pair<int32_t, int32_t>> placed = {{0, 1}, {1, ZONE_MAX_COLLISION_MESHES}, {-1, 1}};
    // The geometry object is reported as instance -1. The low-detail partner has no meshes and is
    // not placed at all.
    EXPECT_EQ(mServices.mPlaced, placed);
    ASSERT_GE(cZoneManager::GetLoadLogNameCount(), 2);
    EXPECT_STREQ(cZoneManager::GetLoadLogName(0),
                 "Too many collision meshes in one model! Artists should take care of the collision!");
    EXPECT_STREQ(cZoneManager::GetLoadLogName(1), "There are too many collision meshes without parent!");
}

// Each occluder keeps its mesh and entry for the occlusion volumes of its views.
TEST_F(ZoneManagerTest, OccludersKeepAnEntryForTheirVolumes) {
    zonewrite::tZone zone = SimpleZone();
    zone.mOccluders = {tOccluderRecord{zonewrite::MakeBoxVolume(), 0x2A}};
    WriteLevel({zone});
    mManager.Update(0x1u, true);
    const cZone* loaded = mManager.GetZone(0);
    ASSERT_NE(loaded, nullptr);
    // With one occluder, 0 is the single valid index; one past the end and a negative index both
    // answer null.
    EXPECT_EQ(loaded->GetOccluderEntry(1), nullptr);
    EXPECT_EQ(loaded->GetOccluderEntry(-1), nullptr);
    const tOccluderEntry* entry = loaded->GetOccluderEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mWord, 0x2Au);
    tOccluderVolume volume;
    // The entry and a view are all the builder is given, so the zone has to keep the mesh itself
    // and not just its word.
    EXPECT_TRUE(BuildOccluderVolume(*entry, volume, COORD3(0, 0, -10), COORD3(0, 0, 1), 0));
    EXPECT_EQ(volume.mPlaneCount, 5);
}

TEST_F(ZoneManagerTest, StaticPropsStreamInOnlyWithModelAndTexture) {
    zonewrite::tZone zone = SimpleZone();
    tModelInstanceRecord grouped = zonewrite::MakeInstance("__tapes_row", "seats");
    // Group numbers are stored plus one, so 1 means group 0 and the default 0 means no group. The
    // group's member list below holds plain instance indices.
    grouped.mGroupPlusOne = 1;
    zone.mInstances.push_back(grouped);
    zone.mInstances.push_back(zonewrite::MakeInstance("as_lca_screen_2", "screen"));
    tInstanceGroupRecord group{};
    group.mMemberCount = 1;
    group.mMembers[0] = 1;
    zone.mGroups = {group};
    WriteLevel({zone});
    mManager.Update(0x1u, true);
    cZone* loaded = mManager.GetZone(0);
    ASSERT_NE(loaded, nullptr);

    // The flags are set by hand in place of files arriving. With the model alone the prop is
    // refused, and its group must not count it yet.
    loaded->GetPropState(1).mFlags2 = ZONE_PROP_MODEL_PRESENT;
    EXPECT_FALSE(loaded->StreamIn(1));
    EXPECT_EQ(loaded->GetGroupState(0).mLoadedMembers, 0);
    loaded->GetPropState(1).mFlags2 |= ZONE_PROP_TEXTURE_PRESENT;
    // Drops whatever loading the zone recorded, so the next check sees just the entry made by
    // StreamIn.
    mServices.mOctree.clear();
    EXPECT_TRUE(loaded->StreamIn(1));
    EXPECT_EQ(loaded->GetPropState(1).mFlags2 & ZONE_PROP_FULLY_LOADED, ZONE_PROP_FULLY_LOADED);
    EXPECT_EQ(loaded->GetGroupState(0).mLoadedMembers, 1);
    EXPECT_EQ(mServices.mOctree, (std::vector<int32_t>{60}));  // kind 6, flags 0
    EXPECT_EQ(mServices.mCrowd, (std::vector<int32_t>{1}));
    EXPECT_EQ(loaded->GetContents().mInstances[1].mRunTimeFlags & 1u, 1u);

    loaded->GetPropState(2).mFlags2 = ZONE_PROP_MODEL_PRESENT | ZONE_PROP_TEXTURE_PRESENT;
    EXPECT_TRUE(loaded->StreamIn(2));
    EXPECT_EQ(mServices.mOctree.back(), 1);  // kind 0, flags 1

    // Streaming out takes the member off its group's count again, so the count follows what is
    // resident and does not merely grow.
    loaded->StreamOut(1, true);
    EXPECT_EQ(loaded->GetGroupState(0).mLoadedMembers, 0);
}

// ---- Priorities, detail levels and rendering ----

TEST_F(ZoneManagerTest, PropsArePrioritisedByDistanceAndStreamInWhenTheirFilesAreThere) {
    zonewrite::tZone zone = SimpleZone();
    // Without the default crate, the indices 0 to 3 below match the rows of the table.
    zone.mInstances.clear();
    const struct {
        const char* mName;
        const char* mModel;
        float mX;
        uint32_t mFlags;
    } props[] = {{"near", "crate", 10.0f, 0},
                 {"far", "crate", 150.0f, 0},
                 {"model", "barrel", 150.0f, 1},
                 {"bulk", "chair", 20.0f, 0}};
    for (const auto& p : props) {
        tModelInstanceRecord record = zonewrite::MakeInstance(p.mName, p.mModel);
        record.mSphereCentre[0] = p.mX;
        record.mSphereRadius = 1.0f;
        record.mStreamDistance = 100.0f;
        record.mNearDistance = 50.0f;
        record.mFlags = p.mFlags;
        zone.mInstances.push_back(record);
    }
    WriteLevel({zone});
    mManager.Update(0x1u, true);
    cZone* loaded = mManager.GetZone(0);
    ASSERT_NE(loaded, nullptr);
    // Every prop waits in the streaming list with its priority from the streaming position.
    EXPECT_EQ(mServices.mWanted,
              (std::vector<std::pair<int32_t, int32_t>>{{0, 9100}, {1, -4900}, {2, -4900}, {3, 8100}}));
    mServices.mPosition[0] = 150.0f;
    loaded->UpdatePriorities(false);
    // The position is now the sphere's centre. The distance counts as 0 and not as -1, so 10000 is
    // the highest value here. "near" is 139 away and falls to -3900.
    EXPECT_EQ(loaded->GetPriority(1), 10000);
    EXPECT_EQ(loaded->GetPriority(0), -3900);
    // Ids that name nothing answer the unload threshold + 1.
    EXPECT_EQ(loaded->GetPriority(99), 41);
    EXPECT_EQ(loaded->GetPriority(-1), 41);
    EXPECT_TRUE(cAssertRecorder::Saw("obj_id shouldn't be negative!"));
    cAssertRecorder::Clear();
    // A prop model never counts as beyond its near distance.
    const float view[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_FALSE(loaded->IsBeyondNearDistance(0, view));
    EXPECT_TRUE(loaded->IsBeyondNearDistance(1, view));
    // Prop 2 stands exactly where prop 1 does and is told apart by its flag of 1, not by distance.
    EXPECT_FALSE(loaded->IsBeyondNearDistance(2, view));
    // Its files in, a prop streams in and becomes resident; one beyond its near distance asks for
    // low-detail textures.
    mServices.mPosition[0] = 0.0f;
    // The last two arguments are the handles the prop receives. Event 1 is accepted with 0 for
    // each prop, while event 4 without handles answers -1.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(loaded->OnObjectEvent(1, i, 10 + i, 20 + i), 0);
    EXPECT_EQ(loaded->OnObjectEvent(4, 0, -1, -1), -1);
    EXPECT_EQ(mServices.mResident.size(), 4u);
    // Level 1 is low detail. Props 0 and 3 are within 50 of the origin and "model" is exempt, so
    // prop 1 is the one that asks for it.
    EXPECT_EQ(mServices.mLevels, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    EXPECT_TRUE(loaded->IsFullyLoaded(0));
    EXPECT_EQ(loaded->GetTextureLevel(1), 1);
    // Drawing: a bulk type's prop goes to its one bulk draw, the others draw on their own.
    EXPECT_TRUE(loaded->RenderInstance(0, 0, 1u));
    // False tells the caller that nothing was drawn for this instance here; it was added to bulk
    // type 3 with the mask it was given.
    EXPECT_FALSE(loaded->RenderInstance(0, 3, 5u));
    EXPECT_EQ(mServices.mBulk, (std::vector<std::pair<int32_t, int32_t>>{{3, 5}}));
    EXPECT_EQ(mServices.mDrawn, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    // The view moves: the prop it comes near wants full detail again, those it leaves low detail.
    // The zone's frame runs its static props' own frame with its time.
    mServices.mPosition[0] = 150.0f;
    // Earlier updates may have recorded ticks of their own; clearing leaves just the one made by
    // the direct call below.
    mServices.mTicks.clear();
    loaded->Update(0.1f);
    // The first pair is from before the move. From x = 150, props 0 and 3 are 140 and 130 away and
    // go to level 1, and prop 1 returns to level 0. Prop 2 has no change.
    EXPECT_EQ(mServices.mLevels, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {0, 1}, {1, 0}, {3, 1}}));
    EXPECT_EQ(mServices.mTicks, (std::vector<std::pair<int32_t, float>>{{0, 0.1f}}));
}

TEST_F(ZoneManagerTest, InstancesAreHiddenAndDestroyedByName) {
    zonewrite::tZone second = SimpleZone();
    second.mInstances.push_back(zonewrite::MakeInstance("door_01", "door"));
    second.mInstances.back().mBox[3] = 4.0f;
    WriteLevel({SimpleZone(), second});
    mManager.Update(0x3u, true);
    // One zone loads per call, so two zones need two calls.
    mManager.Update(0x3u, true);
    // The door is in zone 1, so the search by name has to go on past zone 0.
    EXPECT_TRUE(mManager.SetInstanceHidden("door_01"));
    cZone& zone = *mManager.GetZone(1);
    EXPECT_EQ(zone.GetContents().mInstances[1].mRunTimeFlags & ZONE_RUNTIME_HIDDEN, ZONE_RUNTIME_HIDDEN);
    EXPECT_TRUE(mManager.ClearInstanceHidden("door_01"));
    EXPECT_EQ(zone.GetContents().mInstances[1].mRunTimeFlags & ZONE_RUNTIME_HIDDEN, 0u);
    EXPECT_FALSE(mManager.SetInstanceHidden("window_01"));

    // The prop is streamed in first so that it has an octree entry, which makes the -1 below a
    // real change and not the starting value.
    zone.GetPropState(1).mFlags2 = ZONE_PROP_MODEL_PRESENT | ZONE_PROP_TEXTURE_PRESENT;
    ASSERT_TRUE(zone.StreamIn(1));
    EXPECT_TRUE(mManager.DestroyInstanceByName("door_01"));
    // Destroying marks the record and leaves it in place, so the indices of the other instances
    // stay valid.
    EXPECT_EQ(zone.GetContents().mInstances[1].mFlags & ZONE_INSTANCE_DESTROYED, ZONE_INSTANCE_DESTROYED);
    EXPECT_EQ(zone.GetPropState(1).mOctreeHandle, -1);
    EXPECT_FALSE(mManager.DestroyInstanceByName("window_01"));
}

// A named destruction: the zone data names no destruction groups, so the name is kept and counted and
// nothing of the zones changes, even with an instance of that very name.
TEST_F(ZoneManagerTest, ANamedDestructionIsRecordedAndDestroysNothing) {
    zonewrite::tZone zone = SimpleZone();
    zone.mInstances.push_back(zonewrite::MakeInstance("blast_03", "door"));
    WriteLevel({zone});
    mManager.Update(0x1u, true);
    mManager.Update(0x1u, true);
    const int32_t count = mManager.GetZone(0)->GetNumStaticProps();
    // False even for a name that is recorded, because nothing was destroyed. The return value
    // alone does not tell a kept name from an ignored one.
    EXPECT_FALSE(mManager.RunNamedDestruction("blast_03"));
    EXPECT_FALSE(mManager.RunNamedDestruction(""));
    EXPECT_FALSE(mManager.RunNamedDestruction(nullptr));
    // The empty and the null call came later and must not overwrite the name.
    EXPECT_STREQ(mManager.GetLastDestructionName(), "blast_03");
    EXPECT_EQ(mManager.GetDestructionRuns(), 1) << "an empty name runs nothing";
    EXPECT_EQ(mManager.GetZone(0)->GetNumStaticProps(), count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(mManager.GetZone(0)->GetContents().mInstances[i].mFlags & ZONE_INSTANCE_DESTROYED, 0u) << i;
}

TEST_F(ZoneManagerTest, UnloadTakesTheVolumesBackAndReportsLighting) {
    zonewrite::tZone zone = SimpleZone();
    tConvexVolume volume{};
    zone.mVolumes = {volume};
    zone.mVolumeRecords = {tVolumeRecord{5, 0}};
    zone.mProbes = {tLightingProbeRecord{}};
    // The volumes and the probe are in zone 1, so that zone can be unloaded without the assertion
    // that guards zone 0.
    WriteLevel({SimpleZone(), zone});
    mManager.Update(0x3u, true);
    mManager.Update(0x3u, true);
    EXPECT_EQ(mServices.mVolumes, 1);
    mManager.Update(0x1u, true);
    EXPECT_EQ(mServices.mVolumeClears, 1);
    // Both counters run from the start of the test, so 1 means that loading and unloading together
    // reported once and that zone 0, which has no probes, added nothing.
    EXPECT_EQ(mServices.mLightingChanges, 1);
}

TEST_F(ZoneManagerTest, DynamicInstancesSpawnOncePerLoadAndOnlyTheHostBroadcasts) {
    zonewrite::tZone zone = SimpleZone();
    tModelInstanceRecord near = zonewrite::MakeInstance("bench_near", "bench");
    tModelInstanceRecord far = zonewrite::MakeInstance("bench_far", "unknown_item");
    // At x = 500 the streaming score is 0, so this bench is passed over until everything is to be
    // loaded.
    far.mPosition[0] = 500.0f;
    zone.mDynamicInstances = {near, far};
    WriteLevel({zone});
    mManager.Update(0x1u, true);

    mManager.SpawnDynamicInstancesAll(false);
    EXPECT_EQ(mServices.mBroadcasts, (std::vector<std::string>{"bench_near/224"}));
    // The first call marked the near bench as spawned, so repeating it sends nothing. The mark
    // lasts until the flags are cleared or the zone is loaded afresh.
    mManager.SpawnDynamicInstancesAll(false);
    EXPECT_EQ(mServices.mBroadcasts.size(), 1u);
    mServices.mLoadEverything = true;
    mManager.SpawnDynamicInstancesAll(true);
    EXPECT_EQ(mServices.mBroadcasts, (std::vector<std::string>{"bench_near/224", "bench_far/224"}));
    // The far bench's model has no item, so a default one is made with the model name plus ".big"
    // as its file. "bench" has an item and needs none.
    EXPECT_EQ(mServices.mDefaultItems, (std::vector<std::string>{"unknown_item:unknown_item.big"}));

    // A client marks them spawned and sends nothing.
    mManager.ClearDynamicSpawnedFlags();
    mServices.mHost = false;
    mManager.SpawnDynamicInstancesAll(false);
    // The count stays at the host's two broadcasts, yet both instances are marked, so a client
    // that later becomes host does not spawn them a second time.
    EXPECT_EQ(mServices.mBroadcasts.size(), 2u);
    const tZoneOrganisation& contents = mManager.GetZone(0)->GetContents();
    EXPECT_EQ(contents.mDynamicInstances[0].mRunTimeFlags & ZONE_RUNTIME_SPAWNED, ZONE_RUNTIME_SPAWNED);
    EXPECT_EQ(contents.mDynamicInstances[1].mRunTimeFlags & ZONE_RUNTIME_SPAWNED, ZONE_RUNTIME_SPAWNED);
}

}  // namespace
