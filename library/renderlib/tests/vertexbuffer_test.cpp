// Vertex and index buffers on the null device, and the GPU asset creation queue that fills them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"

namespace {

using graphics::eCall;
using testsupport::cAssertRecorder;

// Both managers work on the one null device, whose recorded calls and live objects let a test tell
// a refusal made by a manager from a failure made by the device.
class BufferTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override { cAssertRecorder::Clear(); }
    // Walks the whole call record and keeps the last LockBuffer entry, so it must be read straight
    // after the lock in question. With no lock recorded it returns a default tCall.
    graphics::tCall LastLock() {
        graphics::tCall lock;
        for (const graphics::tCall& call : mDevice.GetCalls())
            if (call.mCall == eCall::LockBuffer) lock = call;
        return lock;
    }
    // Declared before the managers that hold its address: members are destroyed in reverse order,
    // so the device outlives them both.
    graphics::cNullDevice mDevice;
    cVertexBufferManager mVertexBuffers{64, &mDevice};
    cIndexBufferManager mIndexBuffers{16, &mDevice};
};

TEST_F(BufferTest, LockModesRangesAndFlags) {
    // Mode 6 gives two flags on a dynamic buffer and none on a write-only one, while the read-only
    // flag of mode 1 also applies to a write-only buffer.
    EXPECT_EQ(cVertexBufferManager::GetLockFlags(VB_USAGE_DYNAMIC, 6),
              graphics::D3DLOCK_DISCARD | graphics::D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(cVertexBufferManager::GetLockFlags(VB_USAGE_WRITEONLY, 6), 0u);
    EXPECT_EQ(cVertexBufferManager::GetLockFlags(VB_USAGE_WRITEONLY, 1), graphics::D3DLOCK_READONLY);
    EXPECT_EQ(cVertexBufferManager::GetLockFlags(VB_USAGE_DYNAMIC, 5),
              graphics::D3DLOCK_READONLY | graphics::D3DLOCK_NOOVERWRITE);

    const int32_t handle = mVertexBuffers.CreateVertexBuffer(10, 16, "a buffer with a name longer than 31 characters");
    ASSERT_NE(handle, -1);
    const tVertexBufferRecord& record = mVertexBuffers.GetObject(handle);
    // The name is cut to its first 31 characters, so the "n" of "than" is the first to go.
    EXPECT_EQ(std::string(record.mName), "a buffer with a name longer tha");
    EXPECT_EQ(record.mUsage, VB_USAGE_WRITEONLY);
    EXPECT_EQ(record.mPool, graphics::D3DPOOL_MANAGED);
    EXPECT_EQ(mVertexBuffers.GetSize(handle), 160);

    // Start and count are in elements but reach the device in bytes: 2 x 16 = 32 and 3 x 16 = 48.
    // The flags are 0 because the buffer is write-only, although mode 6 was asked for.
    ASSERT_NE(mVertexBuffers.Lock(handle, 2, 3, 6), nullptr);
    EXPECT_EQ(LastLock().mArguments[0], 32u);
    EXPECT_EQ(LastLock().mArguments[1], 48u);
    EXPECT_EQ(LastLock().mArguments[2], 0u);
    mVertexBuffers.Unlock(handle);
    ASSERT_NE(mVertexBuffers.Lock(handle, 0, 0, 2), nullptr);  // count 0: all of it
    EXPECT_EQ(LastLock().mArguments[1], 160u);
    mVertexBuffers.Unlock(handle);

    // Outside the buffer: refused before the device, logged and asserted.
    testing::internal::CaptureStdout();
    // Elements 8, 9 and 10 are asked for, but the last of the ten is 9, so a range that only
    // starts inside the buffer is refused as well.
    EXPECT_EQ(mVertexBuffers.Lock(handle, 8, 3, 2), nullptr);
    EXPECT_EQ(mVertexBuffers.Lock(handle, -1, 1, 2), nullptr);
    // The line looked for belongs to the first refused lock: it carries the count 3, the element
    // size 16 and the start 8.
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        log.find("ERROR: Couldn't create vertex buffer [" + std::to_string(handle) + ", 3, 16, 8, 1].  Result was"),
        std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw("ERROR: Couldn't create vertex buffer."));
}

TEST_F(BufferTest, CreationFailuresTakeNoHandle) {
    // Scripts one failure, which the next creation uses up. The table must still be empty
    // afterwards, so a failed creation costs no slot.
    mDevice.ScriptCreationFailures(1);
    EXPECT_EQ(mVertexBuffers.CreateVertexBuffer(4, 16, "failed"), -1);
    EXPECT_EQ(mVertexBuffers.GetCount(), 0);
    testing::internal::CaptureStdout();
    // count x size above the bound, or overflowing 32 bits: refused, nothing asked of the device.
    EXPECT_EQ(mVertexBuffers.CreateVertexBuffer(0x40000000, 64, "huge"), -1);
    EXPECT_EQ(mIndexBuffers.CreateIndexBuffer(0x7FFFFFFF, 4, "huge"), -1);
    // Index sizes other than 2 and 4, or a device failure: the handle goes back, -1.
    EXPECT_EQ(mIndexBuffers.CreateIndexBuffer(6, 3, "odd"), -1);
    mDevice.ScriptCreationFailures(1);
    EXPECT_EQ(mIndexBuffers.CreateIndexBuffer(6, 2, "failed"), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mIndexBuffers.GetCount(), 0);
    // Of the three refused index buffers only the scripted failure reached the device. The huge
    // one and the one with 3-byte indices were turned away before it.
    EXPECT_EQ(mDevice.CountCalls(eCall::CreateIndexBuffer), 1);

    const int32_t sixteen = mIndexBuffers.CreateIndexBuffer(6, 2, "sixteen");
    const int32_t thirtyTwo = mIndexBuffers.CreateIndexBuffer(6, 4, "thirty-two");
    ASSERT_NE(sixteen, -1);
    ASSERT_NE(thirtyTwo, -1);
    std::vector<uint32_t> formats;
    // The device records failed creations too, with object 0. Skipping those leaves the two
    // buffers that were made, in the order of their creation.
    for (const graphics::tCall& call : mDevice.GetCalls())
        if (call.mCall == eCall::CreateIndexBuffer && call.mObject != 0) formats.push_back(call.mArguments[2]);
    EXPECT_EQ(formats, (std::vector<uint32_t>{graphics::D3DFMT_INDEX16, graphics::D3DFMT_INDEX32}));

    // A full table: asserted, the device buffer is not kept.
    cVertexBufferManager small(1, &mDevice);
    ASSERT_NE(small.CreateVertexBuffer(1, 4, "one"), -1);
    // Counted once the only slot is taken. An equal count after the refused creation shows that no
    // device object is left without a handle to free it by.
    const int32_t live = mDevice.GetLiveObjectCount();
    EXPECT_EQ(small.CreateVertexBuffer(1, 4, "two"), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("Out of VB handles!"));
    EXPECT_EQ(mDevice.GetLiveObjectCount(), live);
}

TEST_F(BufferTest, ReportsCountBuffersInUseOnly) {
    const int32_t a = mVertexBuffers.CreateVertexBuffer(10, 16, "a");
    const int32_t b = mVertexBuffers.CreateVertexBuffer(3, 12, "b");
    const int32_t c = mVertexBuffers.CreateVertexBuffer(100, 4, "c");
    // Buffer c would add 100 x 4 = 400 bytes. Once released it must be missing from both the
    // total, 10 x 16 + 3 x 12 = 196, and the list.
    mVertexBuffers.Release(c);
    testing::internal::CaptureStdout();
    mVertexBuffers.PrintReport();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "vertex_buffer_memory=196\n<   " + std::to_string(a) + ">       10   16  a\n<   " +
                       std::to_string(b) + ">        3   12  b\n");
}

TEST_F(BufferTest, LossDropsDefaultPoolBuffersAndResetMakesThemAgain) {
    const int32_t managed = mVertexBuffers.CreateVertexBuffer(4, 16, "managed");
    const int32_t lost = mVertexBuffers.CreateVertexBuffer(4, 16, "default");
    const int32_t index = mIndexBuffers.CreateIndexBuffer(6, 2, "default");
    // New vertex buffers get the managed pool, so the pool is changed in the record afterwards.
    // Loss and reset go by the record, which is enough to put this buffer among those dropped.
    mVertexBuffers.GetRecord(lost)->mPool = graphics::D3DPOOL_DEFAULT;
    mIndexBuffers.GetRecord(index)->mPool = graphics::D3DPOOL_DEFAULT;
    const graphics::tObject kept = mVertexBuffers.GetObject(managed).mBuffer;
    const graphics::tObject dropped = mVertexBuffers.GetObject(lost).mBuffer;
    cVertexBufferManager::OnDeviceLost(false, &mVertexBuffers);  // not a loss: nothing
    EXPECT_TRUE(mDevice.IsLive(dropped));
    cVertexBufferManager::OnDeviceLost(true, &mVertexBuffers);
    cIndexBufferManager::OnDeviceLost(true, &mIndexBuffers);
    EXPECT_FALSE(mDevice.IsLive(dropped));
    // Only the device object goes and becomes 0. The record and its handle stay, so callers can
    // keep the handle across a loss and the reset knows what to make again.
    EXPECT_EQ(mVertexBuffers.GetObject(lost).mBuffer, 0u);
    EXPECT_EQ(mIndexBuffers.GetObject(index).mBuffer, 0u);
    EXPECT_EQ(mVertexBuffers.GetObject(managed).mBuffer, kept);
    cVertexBufferManager::OnDeviceReset(&mVertexBuffers);
    cIndexBufferManager::OnDeviceReset(&mIndexBuffers);
    EXPECT_NE(mVertexBuffers.GetObject(lost).mBuffer, 0u);
    EXPECT_NE(mIndexBuffers.GetObject(index).mBuffer, 0u);
    // The new object has the recorded size, 4 x 16 = 64 bytes. Only the size is checked here, not
    // that earlier contents come back.
    EXPECT_EQ(mDevice.GetBytes(mVertexBuffers.GetObject(lost).mBuffer).size(), 64u);
}

TEST_F(BufferTest, SharedBufferFlushesTheStagedElementsAndZeroesTheTail) {
    cSharedVBManager shared(mVertexBuffers);
    // The sides hold 8 and 16 bytes. One staging block serves both, so it has to be as large as
    // the larger side, whichever is current.
    shared.mSides[0] = {-1, 4, 2, 0};
    shared.mSides[1] = {-1, 4, 4, 0};  // the larger side: staged for it too
    ASSERT_TRUE(shared.Create());
    const int32_t side1 = shared.mSides[1].mHandle;
    const uint32_t fill = 0xABABABABu;
    // Fills 16 bytes while side 0, with room for 8, is current. This would run past a staging
    // block sized for the current side.
    std::memset(shared.GetStaging(), 0xAB, 16);
    shared.Flush();  // side 0, nothing used
    // A flush moves on to the other side even when nothing was used.
    EXPECT_EQ(shared.mCurrentSide, 1);
    // Nine elements of 4 bytes would be 36 bytes, more than the 16 in the staging block and in the
    // side's buffer. Clamping to four keeps the copy inside both.
    shared.mSides[1].mUsed = 9;  // more than it holds: clamped
    shared.Flush();
    const std::vector<uint8_t> bytes = mDevice.GetBytes(mVertexBuffers.GetObject(side1).mBuffer);
    ASSERT_EQ(bytes.size(), 16u);
    // Reads the fourth and last element. It must hold the fill, which shows that the clamped flush
    // copied every element the side has and zeroed none of them.
    uint32_t last = 0;
    std::memcpy(&last, &bytes[12], 4);
    EXPECT_EQ(last, fill);
    // The flush also empties the side and goes back to side 0, so the two sides take turns.
    EXPECT_EQ(shared.mSides[1].mUsed, 0);
    EXPECT_EQ(shared.mCurrentSide, 0);
    shared.Destroy();
    EXPECT_EQ(shared.mSides[0].mHandle, -1);
    EXPECT_EQ(mVertexBuffers.GetCount(), 0);
}

TEST_F(BufferTest, QueuedFillsMarkTheBufferAndALastReleaseWaitsForTheFill) {
    cGpuAssetCreationHelper helper(8);
    // The queue gets at the buffers through these managers, so they are set before a fill is
    // queued.
    helper.SetBufferManagers(&mVertexBuffers, &mIndexBuffers);
    const uint8_t data[32] = {1, 2, 3, 4, 5, 6, 7, 8};
    tBufferDescription vertex{"v", data, mVertexBuffers.CreateVertexBuffer(2, 16, "v"), 2, 16};
    tBufferDescription index{"i", data, mIndexBuffers.CreateIndexBuffer(8, 2, "i"), 8, 2};
    ASSERT_TRUE(helper.QueueVertexBufferFill(&vertex, data));
    ASSERT_TRUE(helper.QueueIndexBufferFill(&index, data));
    EXPECT_TRUE(mVertexBuffers.IsNotCompleted(vertex.mHandle));
    EXPECT_TRUE(mIndexBuffers.IsNotCompleted(index.mHandle));
    // Taken before the release, because after the fill the handle is no longer valid and could not
    // be used to look the object up.
    const graphics::tObject vertexObject = mVertexBuffers.GetObject(vertex.mHandle).mBuffer;
    // The last release before the fill: asserted, and the buffer stays until the fill has run.
    EXPECT_EQ(mVertexBuffers.Release(vertex.mHandle), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("false == GetObject( handle ).mNotCompleted"));
    EXPECT_TRUE(mDevice.IsLive(vertexObject));
    // Runs the fills and then carries out the release that was waiting. The index buffer was not
    // released, so it only loses its mark and keeps its handle and its new bytes.
    helper.ProcessQueue();
    EXPECT_FALSE(mDevice.IsLive(vertexObject));
    EXPECT_FALSE(mVertexBuffers.IsValid(vertex.mHandle));
    EXPECT_FALSE(mIndexBuffers.IsNotCompleted(index.mHandle));
    const std::vector<uint8_t> bytes = mDevice.GetBytes(mIndexBuffers.GetObject(index.mHandle).mBuffer);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), std::vector<uint8_t>(data, data + 8));

    // A fill without a handle writes nothing.
    tBufferDescription failed{"f", data, -1, 2, 16};
    // Queueing does not look at the handle: a description with -1 is accepted, and the assertion
    // comes only when the queue is run.
    ASSERT_TRUE(helper.QueueVertexBufferFill(&failed, data));
    testing::internal::CaptureStdout();
    helper.ProcessQueue();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cAssertRecorder::Saw("This can cause Memory stomping!"));
}

// Events run in order; what a run queues waits for the next; a full queue refuses and queues nothing.
struct tOrder {
    std::vector<int> mSeen;
    // Must be set before value 2 is run, since Note queues through it.
    cGpuAssetCreationHelper* mHelper = nullptr;
};
// The number travels inside the pointer value itself and is never dereferenced; data points to the
// tOrder that collects the numbers.
void Note(void* value, void* data) {
    auto* order = static_cast<tOrder*>(data);
    const int n = static_cast<int>(reinterpret_cast<intptr_t>(value));
    order->mSeen.push_back(n);
    // Queues another event from inside a run. If the run went on until the queue was empty, 9
    // would be seen in the same pass as 1 and 2.
    if (n == 2) order->mHelper->QueueCallback(Note, reinterpret_cast<void*>(intptr_t{9}), data);
}

TEST(GpuAssetCreationQueue, OrderFullQueueAndUnknownKinds) {
    cAssertRecorder::Clear();
    // A queue of size 4 takes three events; the fourth is the one refused below.
    cGpuAssetCreationHelper helper(4);
    tOrder order;
    order.mHelper = &helper;
    char copied[4] = {};
    const char source[4] = {'a', 'b', 'c', 0};
    ASSERT_TRUE(helper.QueueCallback(Note, reinterpret_cast<void*>(intptr_t{1}), &order));
    // Four bytes include the terminating zero, which the string comparison after the run depends
    // on.
    ASSERT_TRUE(helper.QueueCopy(copied, source, 4));
    ASSERT_TRUE(helper.QueueCallback(Note, reinterpret_cast<void*>(intptr_t{2}), &order));
    EXPECT_EQ(helper.GetQueuedCount(), 3);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(helper.QueueCallback(Note, reinterpret_cast<void*>(intptr_t{3}), &order));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("queue full"), std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw("!mEventQueue.Full() && \"Increase the queue size\""));
    EXPECT_EQ(helper.GetQueuedCount(), 3);
    helper.ProcessQueue();
    EXPECT_EQ(order.mSeen, (std::vector<int>{1, 2}));
    EXPECT_STREQ(copied, "abc");
    // The one event left is the 9 queued by Note during the run. The refused 3 left no trace.
    EXPECT_EQ(helper.GetQueuedCount(), 1);
    // Kind 77 is one the helper does not handle. It stands behind the waiting 9, so the next run
    // sees 9 first, then asserts on 77 and still removes it, leaving no work.
    helper.Queue({77, {}});
    helper.ProcessQueue();
    EXPECT_EQ(order.mSeen, (std::vector<int>{1, 2, 9}));
    EXPECT_TRUE(cAssertRecorder::Saw("Invalid type!"));
    EXPECT_FALSE(helper.HasWork());
    // This test has no fixture to do it, so it clears the recorded assertions itself, here and at
    // its start.
    cAssertRecorder::Clear();
}

// Through the render object: from-data creation, queued fills and the deferred index buffer release.
class RenderBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        // The game's table sizes, as graphics start-up sets them.
        cSubmitRender::SetMaxVertexBuffers(6144);
        // Both table sizes have to be set before CreateRenderObject, as the managers it makes get
        // their capacities from them.
        cSubmitRender::SetMaxIndexBuffers(2560);
        ASSERT_TRUE(CreateRenderObject());
        mRender = &cSubmitRender::Instance();
    }
    void TearDown() override {
        // The render object goes first, and then the saved capacities are put back so that later
        // tests do not inherit these table sizes.
        DestroyRenderObject();
        gRenderCapacities = mSaved;
        cAssertRecorder::Clear();
    }
    // Copied when the fixture is constructed, which is before SetUp changes the table sizes.
    tRenderCapacities mSaved = gRenderCapacities;
    // The cast is unchecked and holds only while the render object runs on the null device.
    graphics::cNullDevice& Device() { return *static_cast<graphics::cNullDevice*>(mRender->GetDevice()); }
    cSubmitRender* mRender = nullptr;
};

TEST_F(RenderBufferTest, FromDataFillsNowOrThroughTheQueue) {
    EXPECT_EQ(mRender->GetVertexBufferManager()->GetCapacity(), 6144);
    EXPECT_EQ(mRender->GetIndexBufferManager()->GetCapacity(), 2560);
    const uint8_t data[24] = {9, 8, 7, 6};
    tBufferDescription none{"none", data, 77, 4, 0};
    EXPECT_EQ(mRender->CreateVertexBufferFromData(none, 0), 0);
    EXPECT_EQ(none.mHandle, 77);  // element size 0: nothing made, the handle kept

    tBufferDescription now{"now", data, -1, 2, 12};
    // Without the queued flag the 2 x 12 = 24 bytes are in the device buffer when the call
    // returns.
    mRender->CreateVertexBufferFromData(now, 0);
    ASSERT_NE(now.mHandle, -1);
    EXPECT_EQ(Device().GetBytes(mRender->GetVertexBufferManager()->GetObject(now.mHandle).mBuffer),
              std::vector<uint8_t>(data, data + 24));

    tBufferDescription later{"later", data, -1, 12, 2};
    mRender->CreateIndexBufferFromData(later, cSubmitRender::CREATE_FILL_QUEUED);
    ASSERT_NE(later.mHandle, -1);
    EXPECT_EQ(mRender->GetIndexBufferSize(later.mHandle), 24);
    // The handle and the size are there at once, but the first byte stays 0 until the queue runs
    // and turns it into the 9 of the data.
    EXPECT_EQ(Device().GetBytes(mRender->GetIndexBufferManager()->GetObject(later.mHandle).mBuffer)[0], 0);
    GetGPUAssetCreationHelper().ProcessQueue();
    EXPECT_EQ(Device().GetBytes(mRender->GetIndexBufferManager()->GetObject(later.mHandle).mBuffer)[0], 9);

    // A device failure: no handle, nothing filled (record 0 is someone else's).
    Device().ScriptCreationFailures(1);
    // Starts with handle 5 to show that a device failure overwrites it with -1, whereas the zero
    // element size above left 77 alone.
    tBufferDescription failed{"failed", data, 5, 2, 12};
    mRender->CreateVertexBufferFromData(failed, 0);
    EXPECT_EQ(failed.mHandle, -1);

    // The deferred release of an index buffer frees it once its frames have passed.
    int32_t handle = later.mHandle;
    // The object is looked up while the handle still names it; afterwards only the device can tell
    // whether it was freed.
    const graphics::tObject object = mRender->GetIndexBufferManager()->GetObject(handle).mBuffer;
    mRender->QueueHandleRelease(cSubmitRender::HANDLE_RELEASE_INDEX_BUFFER, &handle, 1);
    EXPECT_EQ(handle, -1);
    // Called with true, this frees the buffer in a single call, without a frame being run in the
    // test.
    mRender->ProcessReleaseLists(true);
    EXPECT_FALSE(Device().IsLive(object));
    EXPECT_EQ(mRender->GetIndexBufferManager()->GetCount(), 0);
}

}  // namespace
