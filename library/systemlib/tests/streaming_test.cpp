// The streaming asset queue (handles, statuses, delivery by thread list, cancels, late completions) and
// the stream cache tables (both byte orders, the exact-size rule, lookups).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/streamcache.h"
#include "library/systemlib/common/streamfilecache.h"
#include "library/systemlib/common/streamingsystem.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"

namespace {

using testsupport::cAssertRecorder;

// Stands in for the file system side: StartAsset only records its arguments, so no read runs and
// each test plays the completion itself by calling OnAssetLoaded when it wants one.
class cTestStreamingSystem : public cStreamingSystem {
public:
    struct tStart {
        int32_t mIndex, mPriority;
        void* mData;
        uint32_t mUserWord, mGeneration;
    };
    // Returned by every StartAsset call. Set to false before AddAsset, it produces an asset whose
    // start failed.
    bool mStartResult = true;
    std::vector<tStart> mStarts;

protected:
    bool StartAsset(int32_t index, int32_t priority, void* data, uint32_t userWord) override {
        // The generation is read during the start, so it is the one this use of the index has. The
        // late completion test hands it back after the index has been reused.
        mStarts.push_back({index, priority, data, userWord, GetAssetGeneration(index)});
        return mStartResult;
    }
};

// Keeps a copy of each record it is given. The copy holds the raw buffer pointer and nothing here
// frees it, so a test that receives a finished read must delete the buffer itself.
class cTestCallback : public cStreamingAssetCallback {
public:
    explicit cTestCallback(int32_t list = 0) : mList(list) {}
    void OnFinished(const tStreamingAssetRecord& record) override { mRecords.push_back(record); }
    // Readiness decides the path of a completion: when true, OnAssetLoaded delivers at once; when
    // false, the asset stays ASSET_DONE until DeliverFinished takes it.
    bool IsReady() override { return mReady; }
    int32_t GetThreadList() override { return mList; }

    int32_t mList;
    bool mReady = true;
    std::vector<tStreamingAssetRecord> mRecords;
};

// A finished read as the file system reports it, with a buffer the receiver must free.
tAsyncFileOperation FinishedRead(uint32_t size) {
    // The buffer comes from the array form of operator new, so it has to be freed with operator
    // delete[]. Its bytes are left unset because the tests look only at the record, not at the
    // data.
    return {5, ASYNCFILESTATUS_DONE, size, ::operator new[](size), size, size, 0};
}

// A cancelled record carries no buffer and zero sizes, so a callback that gets one has nothing to
// free. It is expected even where the read had already finished before the cancel.
void ExpectCancelled(const tAsyncFileOperation& operation) {
    EXPECT_EQ(operation.mHandle, -1);
    EXPECT_EQ(operation.mStatus, ASYNCFILESTATUS_CANCELLED);
    EXPECT_EQ(operation.mBytesDone, 0u);
    EXPECT_EQ(operation.mBuffer, nullptr);
    EXPECT_EQ(operation.mSize, 0u);
    EXPECT_EQ(operation.mResult, 0u);
    EXPECT_EQ(operation.mFileRecord, -1);
}

// Follows two assets through loading, delivery and release. Entries are taken in rotation: after 0
// and 1 are used and 1 is released, the next handle is 2, which keeps a stale handle from meeting
// a new asset right away.
TEST(StreamingSystem, HandlesGoRoundRobinAndTrackStatusAndPriority) {
    cTestCallback callback;  // outlives the system, whose destructor cancels into it
    cTestStreamingSystem system;
    int data = 0;
    EXPECT_EQ(system.AddAsset(&data, 7, &callback, 0x55), 0);
    EXPECT_EQ(system.AddAsset(&data, 3, &callback, 0), 1);
    ASSERT_EQ(system.mStarts.size(), 2u);
    EXPECT_EQ(system.mStarts[0].mIndex, 0);
    EXPECT_EQ(system.mStarts[0].mPriority, 7);
    EXPECT_EQ(system.mStarts[0].mData, &data);
    EXPECT_EQ(system.mStarts[0].mUserWord, 0x55u);

    EXPECT_TRUE(system.IsAssetInUse(0));
    EXPECT_FALSE(system.IsAssetFinished(0));
    EXPECT_EQ(system.GetPriority(0), 7);
    system.SetPriority(0, 9);
    EXPECT_EQ(system.GetPriority(0), 9);
    EXPECT_EQ(system.GetPriority(5), -1) << "an empty entry";

    // The callback is ready, so delivery happens inside this call without any DeliverFinished. The
    // status goes straight to ASSET_DELIVERED, and from then on the buffer belongs to the test.
    system.OnAssetLoaded(1, FinishedRead(16));
    ASSERT_EQ(callback.mRecords.size(), 1u) << "a ready callback is told at once";
    EXPECT_EQ(callback.mRecords[0].mAssetIndex, 1);
    EXPECT_EQ(system.GetAssetStatus(1), ASSET_DELIVERED);
    ::operator delete[](callback.mRecords[0].mOperation.mBuffer);
    system.ReleaseAsset(1);
    EXPECT_FALSE(system.IsAssetInUse(1));
    EXPECT_EQ(system.AddAsset(&data, 1, &callback, 0), 2) << "the next index, not the freed one";
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    // Index 9 was never handed out, so its entry is empty. The recorder captures the assert text
    // instead of stopping, which lets the test carry on and compare the exact expression.
    system.CancelAsset(9);
    EXPECT_TRUE(cAssertRecorder::Saw("mAssetQueue[asset_index].mStatus != ASSET_EMPTY && \"invalid asset handle\""));
    cAssertRecorder::Clear();
    // Asset 0 is still loading, since only asset 1 was completed. Releasing before the asset is
    // finished or cancelled is reported.
    system.ReleaseAsset(0);
    EXPECT_TRUE(cAssertRecorder::Saw("releasing an asset that is not ready"));
}

TEST(StreamingSystem, ThirtyThirdAssetAssertsAndGetsNoHandle) {
    cTestStreamingSystem system;
    // With nothing released, the handles run 0 to 31 in order and fill every entry. Null callbacks
    // are accepted.
    for (int32_t i = 0; i < MAX_STREAMING_ASSETS; ++i) ASSERT_EQ(system.AddAsset(nullptr, 0, nullptr, 0), i);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(system.AddAsset(nullptr, 0, nullptr, 0), -1) << "never waits on its own mutex";
    EXPECT_TRUE(
        cAssertRecorder::Saw("start_index != mNextFreeAsset && \"wrap-around? increase MAX_STREAMING_ASSETS!\""));
    // The refused asset never reached StartAsset: 32 starts were recorded for 33 calls.
    EXPECT_EQ(system.mStarts.size(), 32u);
}

// A start that fails still uses up an entry and returns its handle, here 0, so the caller sees the
// failure only in the status and must release the handle to empty the entry.
TEST(StreamingSystem, FailedStartLeavesAnInvalidAssetToRelease) {
    cTestCallback callback;  // outlives the system, whose destructor cancels into it
    cTestStreamingSystem system;
    system.mStartResult = false;
    int32_t handle = system.AddAsset(nullptr, 4, &callback, 0);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(system.GetAssetStatus(handle), ASSET_INVALID);
    // The priority 4 given to AddAsset is not reported for an invalid asset; the result is -1, as
    // for an empty entry.
    EXPECT_EQ(system.GetPriority(handle), -1);
    EXPECT_FALSE(system.IsAssetInUse(handle));
    system.SetPriority(handle, 3);  // a warning only
    system.ReleaseAsset(handle);
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << "an invalid asset may be released";
    EXPECT_EQ(system.GetAssetStatus(handle), ASSET_EMPTY);
}

// The first argument of DeliverFinished selects the thread list. The second says whether to ask
// IsReady: true leaves an unready callback waiting, false delivers regardless.
TEST(StreamingSystem, DeliveryFollowsThreadListAndReadiness) {
    cTestCallback mainList(0), audioList(1);
    cTestStreamingSystem system;
    // Both callbacks must be unready before the completions arrive, or OnAssetLoaded would deliver
    // immediately and leave nothing for DeliverFinished to do.
    mainList.mReady = audioList.mReady = false;
    int32_t a = system.AddAsset(nullptr, 0, &mainList, 0);
    int32_t b = system.AddAsset(nullptr, 0, &audioList, 0);
    system.OnAssetLoaded(a, FinishedRead(8));
    system.OnAssetLoaded(b, FinishedRead(8));
    EXPECT_EQ(system.GetAssetStatus(a), ASSET_DONE) << "not ready: waits for delivery";
    EXPECT_TRUE(system.IsAssetFinished(a));

    system.DeliverFinished(0, true);
    EXPECT_TRUE(mainList.mRecords.empty()) << "still not ready";
    // mainList is still unready here, so this delivery shows that false skips the readiness
    // question. The asset on list 1 is finished too but must not be touched.
    system.DeliverFinished(0, false);
    ASSERT_EQ(mainList.mRecords.size(), 1u);
    EXPECT_EQ(mainList.mRecords[0].mOperation.mStatus, ASYNCFILESTATUS_DONE);
    EXPECT_TRUE(audioList.mRecords.empty()) << "another thread's list";
    audioList.mReady = true;
    system.DeliverFinished(1, true);
    ASSERT_EQ(audioList.mRecords.size(), 1u);
    // Even the call that ignores readiness finds nothing, because the first delivery moved the
    // asset out of ASSET_DONE. A second delivery would give two receivers the same buffer to free.
    system.DeliverFinished(1, false);
    EXPECT_EQ(audioList.mRecords.size(), 1u) << "delivered once";
    ::operator delete[](mainList.mRecords[0].mOperation.mBuffer);
    ::operator delete[](audioList.mRecords[0].mOperation.mBuffer);
}

// Covers three ways a completion can arrive too late: the entry is empty, the asset was cancelled,
// or the index now belongs to a newer asset. The buffer must be freed inside the system each time,
// as no callback will get it.
TEST(StreamingSystem, LateCompletionsAreDroppedAndTheirBuffersFreed) {
    cTestCallback callback;  // outlives the system, whose destructor cancels into it
    cTestStreamingSystem system;

    // Released while loading: the read's buffer is freed, nothing delivered.
    int32_t released = system.AddAsset(nullptr, 0, &callback, 0);
    system.ReleaseAsset(released);
    // Releasing a loading asset records an assert, as the first test shows. Clearing it here lets
    // the zero count at the end of the test cover everything that follows.
    cAssertRecorder::Clear();
    system.OnAssetLoaded(released, FinishedRead(32));
    EXPECT_TRUE(callback.mRecords.empty());
    EXPECT_EQ(system.GetAssetStatus(released), ASSET_EMPTY);

    // Cancelled: the callback sees the cancelled record once; the real completion later is dropped.
    int32_t cancelled = system.AddAsset(nullptr, 0, &callback, 0);
    system.CancelAsset(cancelled);
    EXPECT_EQ(system.GetAssetStatus(cancelled), ASSET_DONE);
    // A cancel only marks the asset finished with a cancelled record. The callback hears of it
    // through the normal delivery pass, which also moves the asset to ASSET_DELIVERED.
    system.DeliverFinished(0, true);
    ASSERT_EQ(callback.mRecords.size(), 1u);
    ExpectCancelled(callback.mRecords[0].mOperation);
    system.OnAssetLoaded(cancelled, FinishedRead(32));
    EXPECT_EQ(callback.mRecords.size(), 1u) << "never delivered twice";
    system.ReleaseAsset(cancelled);

    // Taken again after a full cycle: a completion of the earlier generation does not reach the new asset.
    const uint32_t firstGeneration = system.mStarts[0].mGeneration;
    // Handles 0 and 1 are already used, so taking 2 to 31 brings the rotation back to 0. Each
    // asset is cancelled before its release because releasing one that is still loading would
    // assert.
    for (int32_t i = 2; i < MAX_STREAMING_ASSETS; ++i) {
        int32_t handle = system.AddAsset(nullptr, 0, nullptr, 0);
        system.CancelAsset(handle);
        system.ReleaseAsset(handle);
    }
    int32_t reused = system.AddAsset(nullptr, 0, &callback, 0);
    ASSERT_EQ(reused, released);
    EXPECT_NE(system.GetAssetGeneration(reused), firstGeneration);
    // The index alone would match, since handle 0 is loading again. Only the generation tells this
    // read from the one in progress, so it is dropped and the new asset keeps loading.
    system.OnAssetLoaded(reused, firstGeneration, FinishedRead(32));
    EXPECT_EQ(system.GetAssetStatus(reused), ASSET_LOADING);
    EXPECT_EQ(callback.mRecords.size(), 1u);
    // The same call with the current generation goes through. The size of 4 instead of 32 proves
    // that the delivered record is the new read and not the earlier one.
    system.OnAssetLoaded(reused, system.GetAssetGeneration(reused), FinishedRead(4));
    ASSERT_EQ(callback.mRecords.size(), 2u);
    EXPECT_EQ(callback.mRecords[1].mOperation.mSize, 4u);
    ::operator delete[](callback.mRecords[1].mOperation.mBuffer);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Sets up one asset in each state that CancelAll can meet: loading, finished but undelivered,
// loading without a callback, and already delivered. The readiness flag is switched between the
// steps to steer each completion.
TEST(StreamingSystem, CancelAllTellsEveryPendingCallbackAtOnce) {
    cTestCallback callback;  // outlives the system, whose destructor cancels into it
    cTestStreamingSystem system;
    int32_t loading = system.AddAsset(nullptr, 0, &callback, 0);
    callback.mReady = false;
    int32_t finished = system.AddAsset(nullptr, 0, &callback, 0);
    system.OnAssetLoaded(finished, FinishedRead(64));  // undelivered: its buffer is freed by the cancel
    int32_t silent = system.AddAsset(nullptr, 0, nullptr, 0);
    // Ready again, so the next completion is delivered at once, while the finished asset before it
    // stays undelivered. CancelAll runs with the callback in this ready state.
    callback.mReady = true;
    int32_t delivered = system.AddAsset(nullptr, 0, &callback, 0);
    system.OnAssetLoaded(delivered, FinishedRead(8));
    ASSERT_EQ(callback.mRecords.size(), 1u);
    // The pointer is saved because clearing the records loses it. CancelAll must leave this buffer
    // alone, as delivery already passed it to the receiver, and the test frees it at the end.
    void* deliveredBuffer = callback.mRecords[0].mOperation.mBuffer;
    callback.mRecords.clear();

    system.CancelAll();
    // Two records out of four assets: the silent one has no callback and the delivered one has had
    // its record. The calls come in index order, and no DeliverFinished is needed, unlike after
    // CancelAsset.
    ASSERT_EQ(callback.mRecords.size(), 2u);
    EXPECT_EQ(callback.mRecords[0].mAssetIndex, loading);
    EXPECT_EQ(callback.mRecords[1].mAssetIndex, finished);
    for (const tStreamingAssetRecord& record : callback.mRecords) ExpectCancelled(record.mOperation);
    EXPECT_EQ(system.GetAssetStatus(loading), ASSET_DELIVERED);
    EXPECT_EQ(system.GetAssetStatus(silent), ASSET_DONE) << "no callback: finished, cancelled";
    EXPECT_EQ(system.GetAssetStatus(delivered), ASSET_DELIVERED);
    ::operator delete[](deliveredBuffer);
}

// ---- Stream cache tables ----

void PutWord(std::vector<uint8_t>& image, uint32_t word, bool bigEndian) {
    // Big-endian shifts by 24, 16, 8, 0 and little-endian by 0, 8, 16, 24. The word 0x800 becomes
    // 00 00 08 00 or 00 08 00 00, whatever the byte order of the machine running the test.
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(word >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// Builds a table file: a 16-byte header of marker, version, flags and count, then 24 bytes per
// entry. The count is passed separately from the entries so that a test can make the two disagree.
std::vector<uint8_t> TableImage(const std::vector<tStreamCacheEntry>& entries, uint32_t flags, bool bigEndian,
                                uint32_t count, uint32_t version = 2) {
    std::vector<uint8_t> image = {'B', 'I', 'G', '$'};
    // The marker is reversed along with the words, which is how a reader can tell the byte order
    // before it interprets any number.
    if (bigEndian) image = {'$', 'G', 'I', 'B'};
    PutWord(image, version, bigEndian);
    PutWord(image, flags, bigEndian);
    PutWord(image, count, bigEndian);
    for (const tStreamCacheEntry& entry : entries) {
        PutWord(image, entry.mNameHash, bigEndian);
        PutWord(image, entry.mDataOffset, bigEndian);
        PutWord(image, entry.mStoredSize, bigEndian);
        for (uint32_t word : entry.mFormat) PutWord(image, word, bigEndian);
    }
    return image;
}

// The first and last format words get different values, for example 44100 and 44101, so a loader
// that swaps or copies only part of the entry is noticed.
tStreamCacheEntry Entry(uint32_t hash, uint32_t offset, uint32_t size, uint32_t format = 0) {
    tStreamCacheEntry entry;
    entry.mNameHash = hash;
    entry.mDataOffset = offset;
    entry.mStoredSize = size;
    entry.mFormat[0] = format;
    entry.mFormat[2] = format + 1;
    return entry;
}

TEST(StreamCacheTable, LoadsEitherByteOrderAndFindsMembers) {
    const std::vector<tStreamCacheEntry> entries = {Entry(HashName("music.wav"), 0x800, 1234, 44100),
                                                    Entry(STREAM_CACHE_FREE_HASH, 0, 0),
                                                    Entry(HashName("voice.wav"), 0x1000, 99, 22050)};
    // The same entries are loaded in both orders with the same expectations, so one pass needs
    // byte swapping and the other does not on any host. The free entry in the middle counts
    // towards the 3 but must not stop the search.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "written big-endian" : "written little-endian");
        std::vector<uint8_t> image = TableImage(entries, 1, bigEndian, 3);
        StreamCache table;
        ASSERT_TRUE(table.StreamCacheLoad(image.data(), static_cast<uint32_t>(image.size()), true));
        EXPECT_EQ(table.GetVersion(), 2u);
        EXPECT_EQ(table.GetFlags(), 1u);
        EXPECT_EQ(table.GetCount(), 3u);
        const tStreamCacheEntry* music = table.FindByName("music.wav");
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->mDataOffset, 0x800u);
        EXPECT_EQ(music->mStoredSize, 1234u);
        EXPECT_EQ(music->mFormat[0], 44100u);
        EXPECT_EQ(music->mFormat[2], 44101u);
        EXPECT_NE(table.FindByName("voice.wav"), nullptr);
        EXPECT_EQ(table.FindByName("Music.wav"), nullptr) << "names are case-sensitive";
        // The last argument of StreamCacheLoad was true, which lends the image to the table.
        // Swapping the bytes in place would change memory the caller still owns, so the marker is
        // checked after the load.
        EXPECT_EQ(image[0], bigEndian ? '$' : 'B') << "a borrowed image is left as it was";
    }
}

TEST(StreamCacheTable, SortedTablesAreSearchedBySignedHash) {
    // Read as signed numbers, 0x80000001 is -2147483647, so it comes first, ahead of 5 and
    // 0x7FFFFFFF. A search comparing unsigned values would see this table as out of order and
    // could miss entries.
    const std::vector<tStreamCacheEntry> entries = {Entry(0x80000001u, 1, 1), Entry(STREAM_CACHE_FREE_HASH, 0, 0),
                                                    Entry(5, 2, 2), Entry(0x7FFFFFFFu, 3, 3)};
    std::vector<uint8_t> image = TableImage(entries, STREAM_CACHE_FLAG_SORTED, false, 4);
    StreamCache table;
    ASSERT_TRUE(table.StreamCacheLoad(image.data(), static_cast<uint32_t>(image.size()), true));
    for (uint32_t hash : {0x80000001u, 5u, 0x7FFFFFFFu}) {
        const tStreamCacheEntry* found = table.Find(hash);
        ASSERT_NE(found, nullptr) << hash;
        EXPECT_EQ(found->mNameHash, hash);
    }
    // 6 lies between two stored hashes, so the search has to narrow down to nothing and end, not
    // return a neighbour.
    EXPECT_EQ(table.Find(6), nullptr);
}

// The file size must match the count exactly. Two entries make 64 bytes, while a count of 3 calls
// for 88 and a count of 1 for 40, so both too short and too long are refused. A count of 0 is
// refused although its 16 bytes would match.
TEST(StreamCacheTable, RefusesMalformedFiles) {
    const std::vector<tStreamCacheEntry> two = {Entry(1, 0, 0), Entry(2, 0, 0)};
    struct tCase {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"count says 3, two entries", TableImage(two, 0, false, 3)},
        {"count says 1, two entries", TableImage(two, 0, false, 1)},
        {"version 1", TableImage(two, 0, false, 2, 1)},
        {"header only", TableImage({}, 0, false, 0)},
        // 16 + 24 x 0x0AAAAAAB wraps to 24 in 32 bits.
        {"a count whose size wraps",
         [] {
             std::vector<uint8_t> image = TableImage({}, 0, false, 0x0AAAAAABu);
             // Pads the 16-byte header to the 24 bytes that the wrapped sum gives. A size check
             // done in 32 bits would accept this file and then believe in millions of entries.
             image.resize(24, 0);
             return image;
         }()},
        {"not a table", std::vector<uint8_t>(40, 'x')},
    };
    for (const tCase& c : cases) {
        StreamCache table;
        EXPECT_FALSE(
            table.StreamCacheLoad(const_cast<uint8_t*>(c.image.data()), static_cast<uint32_t>(c.image.size()), true))
            << c.what;
        EXPECT_FALSE(table.IsValid());
        EXPECT_EQ(table.Find(1), nullptr) << "an empty table finds nothing";
    }
    // A refused image the table would have owned is freed (the leak checker watches this).
    std::vector<uint8_t> bad = TableImage(two, 0, false, 5);
    // Passing false as the last argument gives the buffer to the table, even when the load fails.
    // The test therefore must not free it, and it is allocated with operator new[] to suit the
    // table's own release.
    void* owned = ::operator new[](bad.size());
    std::memcpy(owned, bad.data(), bad.size());
    StreamCache table;
    EXPECT_FALSE(table.StreamCacheLoad(owned, static_cast<uint32_t>(bad.size()), false));
}

// ---- The kind 2 stream file cache ----

class BigCacheFile : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mArchive = mFolder.File("music.big");
        bigfixtures::WriteFile(mArchive, std::vector<uint8_t>(4096, 0x5A));
        const std::vector<tStreamCacheEntry> entries = {Entry(HashName("a.wav"), 0x100, 300, 44100),
                                                        Entry(HashName("b.wav"), 0x400, 500, 22050)};
        mTable = TableImage(entries, 0, false, 2);
        bigfixtures::WriteFile(mFolder.File("music.$$$"), mTable);
    }
    void TearDown() override {
        // The cache holds read handles of the file system, so it is closed first; the file system
        // and the threads then go down in the reverse order of SetUp.
        mCache.CloseAll();
        DestroyAsyncFileSystem();
        ShutdownThreads();
    }

    testsupport::cTempFolder mFolder;
    std::string mArchive;
    std::vector<uint8_t> mTable;
    cBigCacheFile mCache;
};

TEST_F(BigCacheFile, HandsOutEachReadHandleOnceUntilReleased) {
    ASSERT_TRUE(mCache.Init(4, 0));
    EXPECT_EQ(mCache.GetKind(), 2);
    // The 2 is the number of read handles for this file, and 77 is a caller's value that comes
    // back in the location of every member found.
    ASSERT_TRUE(mCache.OpenStreamFile(mArchive.c_str(), 2, 77));
    EXPECT_TRUE(mCache.OpenStreamFile(mArchive.c_str(), 2, 77)) << "cached";

    tStreamMemberLocation first, second, third;
    ASSERT_TRUE(mCache.LocateMember("a.wav", mArchive.c_str(), first));
    EXPECT_GE(first.mHandle, 0);
    EXPECT_EQ(first.mHandleCopy, first.mHandle);
    EXPECT_EQ(first.mStoredSize, 300u);
    EXPECT_EQ(first.mDataOffset, 0x100u);
    EXPECT_EQ(first.mValue, 77u);
    ASSERT_NE(first.mEntry, nullptr);
    EXPECT_EQ(first.mEntry->mFormat[0], 44100u);
    ASSERT_TRUE(mCache.LocateMember("b.wav", mArchive.c_str(), second));
    EXPECT_GE(second.mHandle, 0);
    EXPECT_NE(second.mHandle, first.mHandle);
    // Running out of handles does not make the lookup fail: it returns true with mHandle -1. A
    // caller has to check the handle as well as the result.
    ASSERT_TRUE(mCache.LocateMember("a.wav", mArchive.c_str(), third));
    EXPECT_EQ(third.mHandle, -1) << "both handles are in use";

    mCache.ReleaseReadHandle(first.mHandle);
    tStreamMemberLocation missing;
    // Only one handle is free at this point, because second still holds the other. If a lookup
    // that finds no member kept the handle, the next lookup would get -1.
    EXPECT_FALSE(mCache.LocateMember("c.wav", mArchive.c_str(), missing));
    tStreamMemberLocation again;
    ASSERT_TRUE(mCache.LocateMember("b.wav", mArchive.c_str(), again));
    EXPECT_EQ(again.mHandle, first.mHandle) << "a failed lookup gave its handle back";
    EXPECT_FALSE(mCache.LocateMember("a.wav", mFolder.File("other.big").c_str(), missing)) << "file not opened";
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(BigCacheFile, FileWithoutATableIsNotReportedOpen) {
    // Room for a single file makes the bookkeeping visible: had the failed open kept the entry,
    // the archive opened afterwards would find no place.
    ASSERT_TRUE(mCache.Init(1, 0));
    const std::string absent = mFolder.File("absent.big");
    EXPECT_FALSE(mCache.OpenStreamFile(absent.c_str(), 1, 0));
    tStreamMemberLocation location;
    EXPECT_FALSE(mCache.LocateMember("a.wav", absent.c_str(), location));
    EXPECT_TRUE(mCache.OpenStreamFile(mArchive.c_str(), 1, 0)) << "the failed file left its entry free";
    bigfixtures::WriteFile(mFolder.File("second.$$$"), mTable);
    EXPECT_FALSE(mCache.OpenStreamFile(mFolder.File("second.big").c_str(), 1, 0)) << "cache full";
}

TEST_F(BigCacheFile, TableIsBorrowedFromTheSharedArchive) {
    // No table beside the archive: only the shared archive holds it.
    std::remove(mFolder.File("music.$$$").c_str());
    std::vector<bigfixtures::tEntry> members(1);
    members[0].name = "music.$$$";
    members[0].data = mTable;
    std::vector<uint8_t> shared = bigfixtures::WriteArchive(mFolder.File("cache.big"), members);
    ASSERT_TRUE(GetSharedBigFile().SetBuffer("cache.big", shared.data(), shared.size(), false, true));
    // The count of shared data pointers is global, so the test compares it with its value before
    // the open rather than with a fixed number.
    const int32_t countBefore = GetSharedFileDataCount();

    ASSERT_TRUE(mCache.Init(2, 0));
    ASSERT_TRUE(mCache.OpenStreamFile(mArchive.c_str(), 1, 5));
    EXPECT_EQ(GetSharedFileDataCount(), countBefore + 1) << "the borrowed pointer is counted";
    tStreamMemberLocation location;
    ASSERT_TRUE(mCache.LocateMember("b.wav", mArchive.c_str(), location));
    EXPECT_EQ(location.mDataOffset, 0x400u);
    // The table points into the shared archive's data, so the cache has to let go of it before the
    // shared archive is released. TearDown calls CloseAll once more on the closed cache.
    mCache.CloseAll();
    ReleaseSharedBigFile();
}

// ---- Tables made from archives, and the kind 1 cache ----

// "\x01!" hashes to 0: 1 x 33 XOR '!' (33).
const char* const ZERO_HASH_NAME = "\x01!";

// Global because the callback is a plain function pointer with no context argument. It outlives
// each test, so the fixture's SetUp clears it.
std::vector<std::string> gFormatPaths;
void RecordFormatPath(const char* fullPath, tStreamCacheEntry* entry) {
    gFormatPaths.push_back(fullPath);
    // Numbers the calls from 1, so a non-zero word in an entry shows that the callback was run for
    // it.
    entry->mFormat[1] = static_cast<uint32_t>(gFormatPaths.size());
}

class StreamArchives : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        gFormatPaths.clear();
    }
    void TearDown() override {
        DestroyAsyncFileSystem();
        ShutdownThreads();
    }
    std::string Archive(const std::string& name, const std::vector<std::string>& members) {
        std::vector<bigfixtures::tEntry> entries;
        for (const std::string& member : members) {
            bigfixtures::tEntry entry;
            entry.name = member;
            // Each member gets its own length, 100, 137, 174 and so on, so an entry that points to
            // the wrong member shows up in the size comparison.
            entry.data = bigfixtures::TextLike(100 + 37 * entries.size());
            entries.push_back(entry);
        }
        std::string path = mFolder.File(name);
        // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_FALSE(bigfixtures::WriteArchive(path, entries).empty());
        return path;
    }
    testsupport::cTempFolder mFolder;
};

TEST_F(StreamArchives, TableFromAnArchiveListsItsMembersSortedBySignedHash) {
    const std::vector<std::string> members = {"zeta.wav", "alpha.wav", ZERO_HASH_NAME, "mid.wav"};
    std::string path = Archive("voices.big", members);
    cBigFile archive;
    // Opens the same archive independently, to give the offsets and sizes that the table's entries
    // are compared with.
    ASSERT_TRUE(archive.LoadHeader(path.c_str(), MAP_TEMP, 0, MEM_PERM));

    StreamCache* table = StreamCache::CreateFromBigFile(path.c_str(), 3, "fmt", RecordFormatPath);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetCount(), 4u) << "one entry per archive member, free ones included";
    EXPECT_EQ(table->GetFlags(), 3u);
    for (uint32_t i = 1; i < table->GetCount(); ++i)
        EXPECT_LE(static_cast<int32_t>(table->GetEntries()[i - 1].mNameHash),
                  static_cast<int32_t>(table->GetEntries()[i].mNameHash));
    int32_t free = 0;
    // Adds 1 for each free entry. Its hash, 0xFFFFFFFF, is -1 when signed, so in the sorted table
    // it can stand between used entries instead of at the end.
    for (uint32_t i = 0; i < table->GetCount(); ++i) free += table->GetEntries()[i].mNameHash == 0xFFFFFFFFu;
    EXPECT_EQ(free, 1) << "the member whose name hashes to 0 is left out";
    for (const char* name : {"zeta.wav", "alpha.wav", "mid.wav"}) {
        const tStreamCacheEntry* entry = table->FindByName(name);
        ASSERT_NE(entry, nullptr) << name;
        int32_t index = -1;
        ASSERT_TRUE(archive.FindFile(name, &index));
        tBigFileInfo info = archive.GetFileInfo(index);
        EXPECT_EQ(entry->mDataOffset, info.mDataOffset);
        EXPECT_EQ(entry->mStoredSize, info.mStoredSize);
        EXPECT_NE(entry->mFormat[1], 0u) << "the callback filled the format words";
    }
    // The member left out of the table gets no callback either, so four members give three paths.
    // The first path is that of zeta.wav, the first member of the archive.
    ASSERT_EQ(gFormatPaths.size(), 3u);
    EXPECT_EQ(gFormatPaths[0], "fmt\\zeta.wav");
    delete table;

    // Unsorted, without a callback: archive order.
    table = StreamCache::CreateFromBigFile(path.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetEntries()[0].mNameHash, HashName("zeta.wav"));
    EXPECT_EQ(table->GetEntries()[1].mNameHash, HashName("alpha.wav"));
    // mid.wav is the fourth member but the third entry: a skipped member leaves no gap, and the
    // free entry ends up last.
    EXPECT_EQ(table->GetEntries()[2].mNameHash, HashName("mid.wav"));
    EXPECT_NE(table->FindByName("mid.wav"), nullptr) << "linear search";
    delete table;

    EXPECT_EQ(StreamCache::CreateFromBigFile(mFolder.File("absent.big").c_str(), 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(StreamCache::CreateFromBigFile(nullptr, 0, nullptr, nullptr), nullptr);
    // One character over the limit of 242 is refused outright, before any member name is joined to
    // it.
    const std::string longDirectory(243, 'd');
    EXPECT_EQ(StreamCache::CreateFromBigFile(path.c_str(), 0, longDirectory.c_str(), RecordFormatPath), nullptr);
    // 242 + 1 + 5 fits 256; 242 + 1 + 22 does not, and stops the adding there.
    const std::string directory(242, 'd');
    std::string longNames = Archive("long.big", {"a.wav", "a_rather_long_name.wav", "b.wav"});
    table = StreamCache::CreateFromBigFile(longNames.c_str(), 0, directory.c_str(), RecordFormatPath);
    ASSERT_NE(table, nullptr) << "242 characters are allowed";
    EXPECT_EQ(table->GetEntries()[0].mNameHash, HashName("a.wav"));
    EXPECT_EQ(table->GetEntries()[1].mNameHash, 0xFFFFFFFFu);
    EXPECT_EQ(table->GetEntries()[2].mNameHash, 0xFFFFFFFFu) << "nothing after the overflow is added";
    delete table;
}

// A member named ".." is skipped: it gets neither a path nor an entry. Unlike a name that is too
// long, it does not stop the members after it from being added.
TEST_F(StreamArchives, FormatPathsNeverLeaveTheFormatDirectory) {
    std::string path = Archive("odd.big", {"..", "ok.wav"});
    StreamCache* table = StreamCache::CreateFromBigFile(path.c_str(), 0, "fmt", RecordFormatPath);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(gFormatPaths.size(), 1u);
    EXPECT_EQ(gFormatPaths[0], "fmt\\ok.wav");
    EXPECT_EQ(table->FindByName(".."), nullptr);
    delete table;
}

// Counter readings the test sets, so that access times are distinct and ordered.
int64_t gTicks = 1;
// A plain function the kernel layer can call as its counter. Time stands still until the test
// changes gTicks.
int64_t TestTicks() { return gTicks; }

TEST_F(StreamArchives, KindOneCacheEvictsTheLeastRecentlyUsedFile) {
    // The counter source is replaced before InitTimer, so the timer starts from the test's clock.
    // The end of the test restores the source and initialises the timer again, since both are
    // shared with other tests.
    kernel::SetPerformanceCounterSource(TestTicks);
    InitTimer();
    cStreamFileCache* cache = CreateStreamFileCache(1, 0);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetKind(), 1);
    EXPECT_EQ(CreateStreamFileCache(3, 0), nullptr);
    ASSERT_TRUE(cache->Init(2, 0));
    std::string a = Archive("a.big", {"one.wav", "two.wav"});
    std::string b = Archive("b.big", {"three.wav"});
    std::string c = Archive("c.big", {"four.wav"});

    // Advances the clock by one full second, so that no two uses of a file share an access time
    // and the choice of the oldest is definite.
    auto tick = [] { gTicks += kernel::GetPerformanceFrequency(); };
    ASSERT_TRUE(cache->OpenStreamFile(a.c_str()));
    tick();
    ASSERT_TRUE(cache->OpenStreamFile(b.c_str()));
    tick();
    tStreamMemberLocation location;
    // Looking up a member counts as a use. Opened at second 0, a would be the oldest; this lookup
    // at second 2 moves it ahead of b, last used at second 1.
    ASSERT_TRUE(cache->LocateMember("two.wav", a.c_str(), location)) << "a is now the most recent";
    EXPECT_GE(location.mHandle, 0);
    EXPECT_GT(location.mStoredSize, 0u);
    EXPECT_FALSE(cache->LocateMember("three.wav", a.c_str(), location));
    tick();
    // Both places are taken, so opening c at second 3 must evict one file. With a used at 2 and b
    // at 1, b goes.
    ASSERT_TRUE(cache->OpenStreamFile(c.c_str()));
    EXPECT_TRUE(cache->LocateMember("four.wav", c.c_str(), location));
    EXPECT_TRUE(cache->LocateMember("one.wav", a.c_str(), location)) << "a stayed";
    EXPECT_FALSE(cache->LocateMember("three.wav", b.c_str(), location)) << "b was the oldest and went";
    EXPECT_FALSE(cache->OpenStreamFile(mFolder.File("absent.big").c_str()));
    // The cache is deleted while the file system still runs; the fixture's TearDown destroys that
    // only after the test body ends.
    delete cache;
    kernel::SetPerformanceCounterSource(nullptr);
    InitTimer();
}

}  // namespace
