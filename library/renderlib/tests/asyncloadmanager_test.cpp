// The asynchronous load manager through a scripted file source (completion order, holds per key,
// refusals, failed reads, the kinds' results) and once through the program's file system; and the
// defragmentation flags.
#include "library/renderlib/common/asyncloadmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "library/renderlib/common/assetdefragmanager.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;
using tBytes = std::vector<uint8_t>;

// Reads wait until the test delivers them, with the status it chooses.
class cScriptedSource : public cAsyncLoadFileSource {
public:
    // One accepted StartRead call. Its position in mReads is the index Deliver takes, and its
    // handle is that position plus 100.
    struct tRead {
        std::string mPath;
        tAsyncAllocParams mParams;
        int32_t mPriority;
        cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* mCallback;
        int32_t mHandle;
    };
    // Copies the request down and returns at once, so a read stays in flight for as many updates
    // as a test wants. Nothing calls back until Deliver does.
    int32_t StartRead(const char* path, const tAsyncAllocParams& params, int32_t priority,
                      cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* callback) override {
        // A refusal leaves no entry in mReads, so indices and handles count accepted reads alone.
        if (mRefuse) return -1;
        // The first read gets 100 and the second 101. The tests compare mReleased with these
        // numbers.
        const int32_t handle = 100 + static_cast<int32_t>(mReads.size());
        mReads.push_back({path, params, priority, callback, handle});
        return handle;
    }
    // Each release is appended, even of a handle already in the list, so comparing the whole
    // vector catches a double release as well as a missing one.
    void ReleaseHandle(int32_t handle) override { mReleased.push_back(handle); }

    // The read's data in a block of the game's allocator, as the file system hands it over.
    void Deliver(size_t read, int32_t status, const tBytes& bytes = {}) {
        // Stays null for a failed read and for an empty file; the status tells the two apart.
        void* block = nullptr;
        if (status == ASYNCFILESTATUS_DONE && !bytes.empty()) {
            // Allocated with array new and handed over by the callback. The source keeps no
            // pointer, so whoever receives the block must free it with delete[].
            block = new (MAP_TEMP, 0, MEM_TEMP) uint8_t[bytes.size()];
            std::memcpy(block, bytes.data(), bytes.size());
        }
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        // The callback runs on the thread that calls Deliver, which lets a test choose the
        // delivering thread. The size is passed whatever the status: an error delivered with
        // "unreported" reports 10 bytes and a null block.
        mReads[read].mCallback->OnFinished({mReads[read].mHandle, status, size, block, size, size, -1});
    }

    std::vector<tRead> mReads;
    std::vector<int32_t> mReleased;
    bool mRefuse = false;
};

// What the completions were told, in order; raw data is copied out and freed.
class cRecordingCompletion : public cAsyncLoadCompletion {
public:
    // A copy of what a test needs from tAsyncLoadInfo, so the checks can run after the block is
    // gone. mThread shows which thread told the completion.
    struct tSeen {
        std::string mName;
        int32_t mKind;
        tBytes mData;
        int32_t mCallerValue2;
        std::thread::id mThread;
    };
    // Null data leaves mData empty, so a load without data still adds an entry and can be counted.
    void OnLoadFinished(const tAsyncLoadInfo& info) override {
        tSeen seen{info.mFileName, info.mKind, {}, info.mCallerValue2, std::this_thread::get_id()};
        if (info.mData != nullptr) {
            const uint8_t* bytes = static_cast<const uint8_t*>(info.mData);
            seen.mData.assign(bytes, bytes + info.mSize);
            // The completion owns the data it is given. Without this delete the block would leak,
            // and the leak check would fail tests for the wrong reason.
            delete[] static_cast<uint8_t*>(info.mData);
        }
        mSeen.push_back(seen);
    }
    std::vector<tSeen> mSeen;
};

// The terminating zero is left out: Bytes("raw bytes") is 9 bytes. The text tests depend on this
// to show that the terminator comes from the manager.
tBytes Bytes(const char* text) { return tBytes(text, text + std::strlen(text)); }

// Packs the bytes with zlib into a new block, copies that block into a vector and frees it, so
// callers have nothing to release.
tBytes Compressed(const tBytes& plain) {
    int32_t size = 0;
    void* block = CompressToNewBlock(plain.data(), static_cast<int32_t>(plain.size()), &size, COMPRESSION_METHOD_ZLIB,
                                     MEM_TEMP, 0, MAP_TEMP, 4);
    EXPECT_NE(block, nullptr);
    // The length is the one CompressToNewBlock wrote to size, not the plain length.
    tBytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    delete[] static_cast<uint8_t*>(block);
    return bytes;
}

// A texture set archive of one small .qzt image, written by the archive writer.
tBytes TextureSetImage(const testsupport::cTempFolder& folder) {
    const tBytes texture = renderdata::QztBytes(
        renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF336699u)));
    const std::string path = folder.File("set.big");
    const char* names[] = {"crate.qzt"};
    tBigFileConstruction* construction = BeginBigFileConstruction(path.c_str(), 1, names);
    EXPECT_NE(construction, nullptr);
    // The entry is added under the same name that was announced when the construction began.
    EXPECT_TRUE(AddDataToBigFile(construction, names[0], static_cast<int32_t>(texture.size()), texture.data(), 16, 0));
    EXPECT_TRUE(EndBigFileConstruction(construction, nullptr));
    std::ifstream file(path, std::ios::binary);
    // Stream buffer iterators take every byte as it is; formatted extraction would skip bytes that
    // look like white space.
    return tBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Joins a manager to the scripted source and the recording completion. A test queues loads, calls
// Update to start a read, delivers it, and calls Update again to have it reported.
class AsyncLoadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        // Set before any load is queued, so no read of these tests goes to the real file system.
        mManager.SetFileSource(&mSource);
    }
    void TearDown() override {
        // The handlers are set through a free function and outlive the manager, so a test's
        // lambdas would stay installed for the next test.
        SetAsyncLoadTextCallbacks(nullptr, nullptr);
        cAssertRecorder::Clear();
    }
    // Returns QueueLoad's result: the number of requests now waiting, the new one included, or -1
    // when it is refused. It is a count, not an identifier of the request.
    int32_t Queue(int32_t kind, const char* name, int32_t* out = nullptr, int32_t heap = 0, int32_t priority = 0,
                  int32_t value2 = 0) {
        return mManager.QueueLoad(kind, name, 0, out, 0, heap, &mCompletion, nullptr, priority, value2);
    }

    cScriptedSource mSource;
    cRecordingCompletion mCompletion;
    // Declared last so that it is destroyed first. Some tests end with a read in flight, and the
    // manager's destructor still releases that handle through mSource. The 4 is the number of
    // requests it can have in use.
    cAsyncLoadManager mManager{4};
};

TEST_F(AsyncLoadManagerTest, OneLoadAtATimeCompletingInQueueOrder) {
    EXPECT_EQ(Queue(ASYNCLOAD_RAW, "data/first.bin", nullptr, 0, 7, 1), 1);
    // Heap, priority and alignment differ from the first load's, so the checks below would notice
    // parameters taken from the wrong request.
    EXPECT_EQ(Queue(ASYNCLOAD_TEXTURE, "data/second.qzt", nullptr, 3, 9, 2), 2);
    EXPECT_TRUE(mSource.mReads.empty()) << "nothing starts before the update";

    EXPECT_FALSE(mManager.Update());
    ASSERT_EQ(mSource.mReads.size(), 1u);
    const cScriptedSource::tRead& first = mSource.mReads[0];
    EXPECT_EQ(first.mPath, "data/first.bin");
    EXPECT_EQ(first.mPriority, 7);
    EXPECT_EQ(first.mParams.mAlignment, 256u);
    EXPECT_EQ(first.mParams.mMode, static_cast<uint32_t>(MEM_TEMP));
    EXPECT_FALSE(mManager.Update()) << "still loading";
    EXPECT_EQ(mSource.mReads.size(), 1u) << "the second waits for the first's completion";

    mSource.Deliver(0, ASYNCFILESTATUS_DONE, Bytes("raw bytes"));
    EXPECT_TRUE(mSource.mReleased.empty()) << "the update releases the handle";
    EXPECT_TRUE(mCompletion.mSeen.empty()) << "completions are told by the update";
    // One update does three things here: it releases handle 100, tells the completion and starts
    // the second read. It returns false because that read is now loading; true means nothing is
    // queued or loading.
    EXPECT_FALSE(mManager.Update());
    EXPECT_EQ(mSource.mReleased, std::vector<int32_t>{100});
    ASSERT_EQ(mCompletion.mSeen.size(), 1u);
    EXPECT_EQ(mCompletion.mSeen[0].mName, "data/first.bin");
    EXPECT_EQ(mCompletion.mSeen[0].mData, Bytes("raw bytes"));
    ASSERT_EQ(mSource.mReads.size(), 2u) << "the next request starts in the same update";
    EXPECT_EQ(mSource.mReads[1].mParams.mAlignment, 128u) << "textures read at 128";
    EXPECT_EQ(mSource.mReads[1].mParams.mHeap, 3);
    EXPECT_EQ(mSource.mReads[1].mPriority, 9);

    mSource.Deliver(1, ASYNCFILESTATUS_ERROR);
    EXPECT_TRUE(mManager.Update()) << "the failure is reported and nothing is left";
    EXPECT_EQ(mCompletion.mSeen.size(), 1u) << "a failed read calls no completion";
    // The 9 bytes of "raw bytes"; the failed read adds nothing.
    EXPECT_EQ(mManager.GetLoadedBytes(), 9u);
}

// Alternates the two ways a load can fail: even attempts start a read that ends in an error, odd
// attempts are refused at the start.
TEST_F(AsyncLoadManagerTest, FailedReadsAndRefusedStartsFreeTheRequestWithoutCompletion) {
    int32_t out = 1234;
    for (int32_t attempt = 0; attempt < 6; ++attempt) {
        // More attempts than requests: each failure gives its request back.
        mSource.mRefuse = attempt % 2 == 1;
        // The count is 1 on each attempt because the queue is empty again. A request that was not
        // given back would turn this into -1 by the fifth attempt, as there are four.
        ASSERT_EQ(Queue(ASYNCLOAD_TEXTURE, "missing.qzt", &out), 1) << attempt;
        EXPECT_FALSE(mManager.Update());
        // Refused attempts add no read, so the last entry is the current one: attempt 2 delivers
        // read 1, not read 2.
        if (!mSource.mRefuse) mSource.Deliver(mSource.mReads.size() - 1, ASYNCFILESTATUS_ERROR);
        // Allows one or two updates to become idle. The second call is made only if the first
        // returns false.
        EXPECT_TRUE(mManager.Update() || mManager.Update());
    }
    EXPECT_TRUE(mCompletion.mSeen.empty());
    // 1234 is a marker that would be lost if a failure stored any handle or error value.
    EXPECT_EQ(out, 1234) << "the out pointer is not written";
}

TEST_F(AsyncLoadManagerTest, RefusesWithMinusOneWhenEveryRequestIsInUse) {
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(Queue(ASYNCLOAD_RAW, "a.bin"), i);
    EXPECT_EQ(Queue(ASYNCLOAD_RAW, "b.bin"), -1);
    EXPECT_EQ(mManager.GetNumQueued(), 4) << "every request fits the queue";
    EXPECT_EQ(mManager.QueueLoad(12, "c.bin", 0, nullptr, 0, 0, nullptr, nullptr, 0, 0), -1);
    EXPECT_TRUE(mSource.mReads.empty());
    // With no requests at all, the search for a free one must end in a refusal too.
    cAsyncLoadManager withoutRequests(0);
    EXPECT_EQ(withoutRequests.QueueLoad(ASYNCLOAD_RAW, "d.bin", 0, nullptr, 0, 0, nullptr, nullptr, 0, 0), -1);
    // Requests free again are found after the round-robin index wraps.
    EXPECT_FALSE(mManager.Update());
    mSource.Deliver(0, ASYNCFILESTATUS_DONE, Bytes("x"));
    // The first load completes and the second starts, which leaves one loading, two queued and one
    // free.
    EXPECT_FALSE(mManager.Update());
    // The free request is taken and three are now waiting. With the one loading, all four are in
    // use again, so the next call is refused.
    EXPECT_EQ(Queue(ASYNCLOAD_RAW, "e.bin"), 3);
    EXPECT_EQ(Queue(ASYNCLOAD_RAW, "f.bin"), -1) << "queued and loading requests are in use";
}

TEST_F(AsyncLoadManagerTest, HoldsPerKeyLetTheLoadingRequestFinish) {
    Queue(ASYNCLOAD_RAW, "one.bin");
    Queue(ASYNCLOAD_RAW, "two.bin");
    EXPECT_FALSE(mManager.Update());
    // Set while one.bin is in flight. A hold stops the next start and leaves the running read
    // alone.
    mManager.SetHold(true, 0x10000001u);
    EXPECT_TRUE(mManager.IsHoldingNextFileExecution());
    mSource.Deliver(0, ASYNCFILESTATUS_DONE, Bytes("1"));
    EXPECT_FALSE(mManager.Update());
    EXPECT_EQ(mCompletion.mSeen.size(), 1u) << "the loading request completes";
    EXPECT_EQ(mSource.mReads.size(), 1u) << "the queued one waits";

    // A second key raises the assertion but is recorded all the same, so both keys have to be
    // released before loading goes on.
    mManager.SetHold(true, 7);
    EXPECT_TRUE(cAssertRecorder::Saw("We can't hold for multiple keys yet!"));
    mManager.SetHold(false, 0x10000001u);
    EXPECT_TRUE(mManager.IsHoldingNextFileExecution()) << "the second key still holds";
    // With the first key gone, the reported key is the one that remains.
    EXPECT_EQ(mManager.GetHoldKey(), 7u);
    EXPECT_FALSE(mManager.Update());
    EXPECT_EQ(mSource.mReads.size(), 1u);

    // Forgets the assertion of the second hold, so that what is seen next belongs to the wrong
    // key.
    cAssertRecorder::Clear();
    mManager.SetHold(false, 99);
    EXPECT_TRUE(cAssertRecorder::Saw("Invalid key to unhold!"));
    EXPECT_TRUE(mManager.IsHoldingNextFileExecution()) << "a wrong key changes nothing";
    mManager.SetHold(false, 7);
    EXPECT_FALSE(mManager.IsHoldingNextFileExecution());
    EXPECT_FALSE(mManager.Update());
    EXPECT_EQ(mSource.mReads.size(), 2u);
}

TEST_F(AsyncLoadManagerTest, HoldsBeyondTheKeyTableStillHold) {
    Queue(ASYNCLOAD_RAW, "held.bin");
    // Sets one key more than the table can store. The last one raises the assertion, yet it must
    // still count as a hold.
    for (uint32_t key = 1; key <= cAsyncLoadManager::MAX_HOLD_KEYS + 1; ++key) mManager.SetHold(true, key);
    EXPECT_TRUE(cAssertRecorder::Saw("Too many hold keys"));
    for (uint32_t key = 1; key <= cAsyncLoadManager::MAX_HOLD_KEYS; ++key) mManager.SetHold(false, key);
    EXPECT_TRUE(mManager.IsHoldingNextFileExecution()) << "the key beyond the table still holds";
    // Returns false although nothing is loading, since held.bin is still queued. Code that waits
    // for true would wait as long as the hold lasts.
    EXPECT_FALSE(mManager.Update());
    EXPECT_TRUE(mSource.mReads.empty());
    mManager.SetHold(false, cAsyncLoadManager::MAX_HOLD_KEYS + 1);
    EXPECT_FALSE(mManager.IsHoldingNextFileExecution());
    EXPECT_FALSE(mManager.Update());
    EXPECT_EQ(mSource.mReads.size(), 1u);
}

// The zone loader's update thread pumps the file system's callbacks too: what it delivers waits for
// the main thread's update.
TEST_F(AsyncLoadManagerTest, ReadsFinishedOnAnotherThreadAreReportedByTheUpdate) {
    // Static because the handler is a plain function pointer, so its lambda cannot capture.
    // Cleared at the start in case the test runs more than once in a process.
    static std::vector<std::thread::id> textThreads;
    textThreads.clear();
    SetAsyncLoadTextCallbacks(
        [](const char*, uint32_t, const tAsyncLoadInfo&) { textThreads.push_back(std::this_thread::get_id()); },
        nullptr);
    Queue(ASYNCLOAD_RAW, "raw.bin");
    Queue(ASYNCLOAD_TEXT, "notes.txt");
    // Each pass first reports the read of the pass before and then starts its own, so after the
    // delivery there are exactly read completions and read releases.
    for (size_t read = 0; read < 2; ++read) {
        EXPECT_FALSE(mManager.Update());
        ASSERT_EQ(mSource.mReads.size(), read + 1);
        std::thread loader([&] { mSource.Deliver(read, ASYNCFILESTATUS_DONE, Bytes("loaded elsewhere")); });
        // Joined before the checks, so they test that the work is deferred and do not race with
        // the delivery.
        loader.join();
        EXPECT_EQ(mCompletion.mSeen.size(), read) << "nothing is made on the delivering thread";
        EXPECT_EQ(mSource.mReleased.size(), read);
    }
    EXPECT_TRUE(mManager.Update());
    ASSERT_EQ(mCompletion.mSeen.size(), 2u);
    EXPECT_EQ(mCompletion.mSeen[0].mThread, std::this_thread::get_id());
    EXPECT_EQ(mCompletion.mSeen[0].mData, Bytes("loaded elsewhere"));
    EXPECT_EQ(mCompletion.mSeen[1].mThread, std::this_thread::get_id());
    EXPECT_EQ(textThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(mSource.mReleased, (std::vector<int32_t>{100, 101}));
    // Two files of 16 bytes each.
    EXPECT_EQ(mManager.GetLoadedBytes(), 32u);
}

// Source and completion are declared outside the inner block, so they outlive the manager and can
// record what its destructor does.
TEST(AsyncLoadManagerShutdownTest, ADestroyedManagerReleasesItsReadOnceAndTellsNobody) {
    // Before the read finishes, after it finished unreported (its block is freed: LSan), after it failed.
    const int32_t deliveries[] = {-1, ASYNCFILESTATUS_DONE, ASYNCFILESTATUS_ERROR};
    for (const int32_t status : deliveries) {
        cScriptedSource source;
        cRecordingCompletion completion;
        {
            cAsyncLoadManager manager(2);
            manager.SetFileSource(&source);
            manager.QueueLoad(ASYNCLOAD_RAW, "in_flight.bin", 0, nullptr, 0, 0, &completion, nullptr, 0, 0);
            EXPECT_FALSE(manager.Update());
            ASSERT_EQ(source.mReads.size(), 1u);
            if (status != -1) source.Deliver(0, status, Bytes("unreported"));
        }
        // Exactly one entry: the handle is neither kept nor released twice, whether or not the
        // read had finished.
        EXPECT_EQ(source.mReleased, std::vector<int32_t>{100}) << status;
        EXPECT_TRUE(completion.mSeen.empty()) << status;
    }
}

TEST_F(AsyncLoadManagerTest, TextFilesReachTheHandlersZeroTerminated) {
    static std::vector<std::string> texts;
    static std::vector<std::string> empties;
    texts.clear();
    empties.clear();
    SetAsyncLoadTextCallbacks(
        [](const char* text, uint32_t size, const tAsyncLoadInfo&) {
            // The file has 11 bytes and no zero, so text[11] lies past the file's data and must
            // have been added for the handler.
            EXPECT_EQ(text[size], '\0');
            texts.emplace_back(text);
        },
        [](const tAsyncLoadInfo& info) { empties.emplace_back(info.mFileName); });
    const tBytes unterminated = Bytes("key = value");
    Queue(ASYNCLOAD_TEXT, "a.txt");
    Queue(ASYNCLOAD_TEXT, "empty.txt");
    mManager.Update();
    mSource.Deliver(0, ASYNCFILESTATUS_DONE, unterminated);
    mManager.Update();
    // A successful read of no bytes arrives with a null block and goes to the second handler, not
    // to the text handler with an empty string.
    mSource.Deliver(1, ASYNCFILESTATUS_DONE, {});
    mManager.Update();
    EXPECT_EQ(texts, std::vector<std::string>{"key = value"});
    EXPECT_EQ(empties, std::vector<std::string>{"empty.txt"});
    EXPECT_EQ(mCompletion.mSeen.size(), 2u);

    // Without a handler the text is dropped, logged, and the request still completes.
    SetAsyncLoadTextCallbacks(nullptr, nullptr);
    Queue(ASYNCLOAD_TEXT, "b.txt");
    mManager.Update();
    mSource.Deliver(2, ASYNCFILESTATUS_DONE, unterminated);
    // Captured around the reporting update alone, since that is where the missing handler is
    // noticed.
    testing::internal::CaptureStdout();
    mManager.Update();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("no text handler for \"b.txt\""), std::string::npos) << log;
    EXPECT_EQ(mCompletion.mSeen.size(), 3u);
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(AsyncLoadManagerTest, CompressedRawFilesArriveDecompressed) {
    const tBytes plain = Bytes("a compressed raw block, a compressed raw block");
    Queue(ASYNCLOAD_COMPRESSED_RAW, "packed.bin");
    Queue(ASYNCLOAD_COMPRESSED_RAW, "garbage.bin");
    mManager.Update();
    mSource.Deliver(0, ASYNCFILESTATUS_DONE, Compressed(plain));
    mManager.Update();
    // Data that cannot be decompressed does not count as a failed read: the completion is still
    // called, with nothing in it.
    mSource.Deliver(1, ASYNCFILESTATUS_DONE, Bytes("not zlib"));
    mManager.Update();
    ASSERT_EQ(mCompletion.mSeen.size(), 2u);
    EXPECT_EQ(mCompletion.mSeen[0].mData, plain);
    EXPECT_TRUE(mCompletion.mSeen[1].mData.empty()) << "no data: null and 0";
}

// The asset kinds on the render object of the null device.
class AsyncLoadAssetTest : public AsyncLoadManagerTest {
protected:
    void TearDown() override {
        // Runs the queued asset work while the render object still exists; the fixture's members
        // are destroyed after TearDown.
        GetGPUAssetCreationHelper().ProcessQueue();
        AsyncLoadManagerTest::TearDown();
    }
    rendertesting::cNullRenderObject mRenderObject;
    testsupport::cTempFolder mFolder;
};

TEST_F(AsyncLoadAssetTest, TexturesAndTextureSetsAreMadeFromTheLoadedBlock) {
    ASSERT_TRUE(mRenderObject.IsCreated());
    cSubmitRender& render = cSubmitRender::Instance();
    const tBytes texture = renderdata::QztBytes(
        renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF102030u)));
    const tBytes set = TextureSetImage(mFolder);
    // -7 is neither a valid handle nor the failure value -1, so an out pointer that was not
    // written shows up.
    int32_t handles[4] = {-7, -7, -7, -7};
    Queue(ASYNCLOAD_TEXTURE, "data/textures/brick_wall.qzt", &handles[0]);
    Queue(ASYNCLOAD_TEXTURE_SET, "data/sets/plain.big", &handles[1]);
    Queue(ASYNCLOAD_COMPRESSED_TEXTURE_SET, "data/sets/packed.big", &handles[2]);
    Queue(ASYNCLOAD_COMPRESSED_TEXTURE_SET, "data/sets/broken.big", &handles[3]);
    // In the order of the queue calls above, because read i belongs to request i.
    const tBytes deliveries[] = {texture, set, Compressed(set), Bytes("not compressed")};
    for (size_t i = 0; i < 4; ++i) {
        mManager.Update();
        ASSERT_EQ(mSource.mReads.size(), i + 1);
        mSource.Deliver(i, ASYNCFILESTATUS_DONE, deliveries[i]);
    }
    // The loop's updates report the first three loads; this one reports the fourth.
    mManager.Update();
    EXPECT_EQ(mCompletion.mSeen.size(), 4u);
    ASSERT_GE(handles[0], 0);
    EXPECT_STREQ(render.GetTexture(handles[0])->mName, "brick_wall") << "named by the file's base name";
    EXPECT_GE(handles[1], 0);
    EXPECT_GE(handles[2], 0);
    EXPECT_NE(handles[1], handles[2]);
    EXPECT_EQ(handles[3], -1) << "a block that does not decompress makes no set";
    EXPECT_EQ(render.FindTextureSet("plain", false, nullptr), handles[1]);
    render.ReleaseTextureSet(handles[1]);
    render.ReleaseTextureSet(handles[2]);
}

// The program's file system with callbacks, pumped as the main loop pumps it.
TEST(AsyncLoadFileSystemTest, LoadsThroughTheFileSystemAndSynchronously) {
    cAssertRecorder::Clear();
    testsupport::cTempFolder folder;
    const std::string path = folder.File("payload.bin");
    {
        // The scope closes the stream, so the whole payload is in the file before it is read.
        std::ofstream file(path, std::ios::binary);
        file << "payload of the file system";
    }
    // Threads come up before the file system and go down after it.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    {
        // The inner scope destroys the manager while the file system it reads through still
        // exists.
        cAsyncLoadManager manager(2);
        cRecordingCompletion completion;
        ASSERT_EQ(manager.QueueLoad(ASYNCLOAD_RAW, path.c_str(), 0, nullptr, 0, 0, &completion, nullptr, 0, 0), 1);
        // The test main's watchdog bounds the wait.
        while (completion.mSeen.empty()) {
            // This update starts the read, the file system's update then runs the callback, and
            // the manager's update on the next pass tells the completion. Both have to be pumped
            // or the loop does not end.
            manager.Update();
            GetAsyncFileSystemWithCallbacks()->Update(0, false);
        }
        EXPECT_EQ(completion.mSeen[0].mData, Bytes("payload of the file system"));
        EXPECT_TRUE(manager.Update());

        // Cleared, the asynchronous flag makes QueueLoad do the work before it returns.
        manager.SetAsynchronous(false);
        // Returns 0 because nothing is left waiting, which differs from the -1 of a refusal.
        EXPECT_EQ(manager.QueueLoad(ASYNCLOAD_RAW, path.c_str(), 0, nullptr, 0, 0, &completion, nullptr, 0, 0), 0);
        ASSERT_EQ(completion.mSeen.size(), 2u);
        EXPECT_EQ(completion.mSeen[1].mData, Bytes("payload of the file system"));
        EXPECT_EQ(manager.GetNumQueued(), 0);
        EXPECT_TRUE(manager.Update());
    }
    DestroyAsyncFileSystem();
    ShutdownThreads();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Done at once: raw data nobody receives is freed (LSan), and a missing text file is a failure, not an
// empty file.
TEST(AsyncLoadFileSystemTest, SynchronousLoadsFreeUnclaimedDataAndFailMissingFiles) {
    static std::vector<std::string> empties;
    empties.clear();
    cAssertRecorder::Clear();
    testsupport::cTempFolder folder;
    const std::string raw = folder.File("raw.bin");
    const std::string packed = folder.File("packed.bin");
    const std::string empty = folder.File("empty.txt");
    const std::string missing = folder.File("missing.txt");
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is loaded.
        std::ofstream(raw, std::ios::binary) << "raw data nobody takes";
        const tBytes compressed = Compressed(Bytes("packed data nobody takes"));
        std::ofstream(packed, std::ios::binary)
            .write(reinterpret_cast<const char*>(compressed.data()), static_cast<std::streamsize>(compressed.size()));
        // Opening the stream is enough to create the file with no bytes in it.
        std::ofstream(empty, std::ios::binary).flush();
    }
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    // Only the handler for empty files is set, so a missing file mistaken for an empty one would
    // be recorded in empties.
    SetAsyncLoadTextCallbacks(nullptr, [](const tAsyncLoadInfo& info) { empties.emplace_back(info.mFileName); });
    {
        cAsyncLoadManager manager(2);
        manager.SetAsynchronous(false);
        EXPECT_EQ(manager.QueueLoad(ASYNCLOAD_RAW, raw.c_str(), 0, nullptr, 0, 0, nullptr, nullptr, 0, 0), 0);
        EXPECT_EQ(manager.QueueLoad(ASYNCLOAD_COMPRESSED_RAW, packed.c_str(), 0, nullptr, 0, 0, nullptr, nullptr, 0, 0),
                  0);

        cRecordingCompletion completion;
        testing::internal::CaptureStdout();
        manager.QueueLoad(ASYNCLOAD_TEXT, missing.c_str(), 0, nullptr, 0, 0, &completion, nullptr, 0, 0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("could not be loaded"), std::string::npos) << log;
        EXPECT_TRUE(completion.mSeen.empty()) << "a missing file completes nothing";
        EXPECT_TRUE(empties.empty());
        // The counterpart of the missing file: it exists with size 0, so the handler gets its name
        // and the completion is called.
        manager.QueueLoad(ASYNCLOAD_TEXT, empty.c_str(), 0, nullptr, 0, 0, &completion, nullptr, 0, 0);
        EXPECT_EQ(empties, std::vector<std::string>{empty});
        EXPECT_EQ(completion.mSeen.size(), 1u);
        EXPECT_TRUE(manager.Update());
    }
    SetAsyncLoadTextCallbacks(nullptr, nullptr);
    DestroyAsyncFileSystem();
    ShutdownThreads();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST(AssetDefragManagerTest, ASecondRequestWhilePendingAsserts) {
    cAssertRecorder::Clear();
    // Asked before a manager exists, the free function answers false.
    EXPECT_FALSE(IsAssetDefragmentationBusy());
    cAssetDefragManager* manager = CreateAssetDefragManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->IsBusy());
    manager->RequestDefragmentation();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // A request only marks the work as pending. That already counts as busy, although nothing is
    // being performed yet.
    EXPECT_TRUE(IsAssetDefragmentationBusy());
    EXPECT_FALSE(manager->IsPerformingDefragmentation());
    manager->RequestDefragmentation();
    EXPECT_TRUE(cAssertRecorder::Saw("The caller must handle frequent defrag scenarios"));
    // The refused second request leaves the first one pending.
    EXPECT_TRUE(manager->IsDefragmentationRequested());
    // Destroyed with a request still pending; the global pointer must be cleared all the same.
    DestroyAssetDefragManager();
    EXPECT_EQ(GetAssetDefragManager(), nullptr);
    cAssertRecorder::Clear();
}

}  // namespace
