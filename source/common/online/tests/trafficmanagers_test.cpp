// The traffic objects and their managers: what each manager makes by type, the stream traffic's staging
// in both directions, the queued traffic's datagrams and the connection manager's update.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/online/on_resources/socket.h"
#include "source/common/online/p2p/managers.h"
#include "source/common/online/p2p/traffic.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

// Drives the traffic objects by hand, playing both the network and the application, and checks
// which objects the managers make, keep and delete. Received bytes go into a staging area and from
// there to an attached buffer as far as it has room; sent bytes come from a buffer through staging
// in pieces of one packet at most. A traffic object is initialised, attached and started before
// data moves. Released objects stay until their manager's next Update.
tDataBufferInitInfo BufferOf(int32_t size) {
    tDataBufferInitInfo init;
    init.mBufferSize = size;
    return init;
}

// The packet size is the same for all tests, while the two staging sizes vary. They are separate
// limits: staging may be larger than one packet.
cTrafficTelme::tInit TelmeInit(int32_t sendAppSize, int32_t recvAppSize) {
    cTrafficTelme::tInit init;
    init.mMaxNetPacketSize = 1264;
    init.mMaxSendAppDataSize = sendAppSize;
    init.mMaxRecvAppDataSize = recvAppSize;
    return init;
}

TEST(TrafficManagerTest, MakesStreamAndQueuedTrafficAndRefusesGameplayTraffic) {
    onlinetest::cRecordingSink sink;
    cTrafficManager manager(0, 8, cTrafficManager::ID_BASE, nullptr);
    cTraffic2* stream = manager.CreateTraffic(cTraffic2::TYPE_RELIABLE, "stream");
    cTraffic2* queued = manager.CreateTraffic(cTraffic2::TYPE_QUEUED, "queued");
    ASSERT_TRUE(stream != nullptr && queued != nullptr);
    EXPECT_EQ(stream->GetId(), 500);
    EXPECT_EQ(queued->GetId(), 501);
    EXPECT_EQ(stream->GetResourceKind(), 13);
    EXPECT_EQ(queued->GetResourceKind(), 39);

    // The recorder keeps counting across tests, so it is cleared to tie the single assertion to
    // the call that follows.
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(manager.CreateTraffic(cTraffic2::TYPE_P2P, "p2p"), nullptr);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    EXPECT_TRUE(sink.Saw("deprecated"));
    // An unknown type gives null as well. Neither refusal takes up an entry, so two objects
    // remain.
    EXPECT_EQ(manager.CreateTraffic(9, "other"), nullptr);
    EXPECT_EQ(manager.GetNumUsed(), 2);

    stream->Release();
    manager.Update();
    EXPECT_EQ(manager.GetNumUsed(), 1);
    // Position 0 held the stream before. Positions follow the objects in use, so one must not be
    // kept across an Update.
    EXPECT_EQ(manager.GetObjectAt(0), queued);
}

TEST(TrafficManagerTest, StreamTrafficKeepsWhatTheReceiveBufferRefusesAtTheFront) {
    onlinetest::cRecordingSink sink;
    // The state change checked below is logged only at a raised level, which is put back
    // afterwards so that other tests keep the default.
    cOnlineLog::Get().SetVerboseLevel(2);
    cDataBufferManager buffers(0, 8, cDataBufferManager::ID_BASE, nullptr);
    cDataBuffer* receive = buffers.CreateDataBuffer(cDataBuffer::TYPE_STREAM, BufferOf(10), "recv");
    ASSERT_NE(receive, nullptr);
    cTrafficTelme traffic(0, 501, nullptr, "telme");
    ASSERT_TRUE(traffic.Init(TelmeInit(1, 100)));
    EXPECT_TRUE(sink.Saw("Traffic(501): Allocated -> Initialized\n"));
    cOnlineLog::Get().SetVerboseLevel(cOnlineLog::DEFAULT_VERBOSE_LEVEL);
    ASSERT_TRUE(traffic.AttachRecvBuffer(receive));
    traffic.Start();
    EXPECT_TRUE(traffic.CanReceive());

    uint8_t* space = nullptr;
    // Returns the free size and points at the staging area itself, so the bytes are written in
    // place and OnReceived is told only how many there are.
    ASSERT_GE(traffic.GetRecvSpace(&space), 25);
    for (int32_t n = 0; n < 25; ++n) space[n] = static_cast<uint8_t>(n + 1);
    traffic.OnReceived(25);
    ASSERT_EQ(traffic.GetReceivedSize(), 15) << "the stream buffer took 10 of 25";
    // Bytes 1 to 10 went to the buffer and the other 15 moved to the front, so position 0 now
    // holds 11.
    for (int32_t n = 0; n < 15; ++n) EXPECT_EQ(traffic.GetRecvStaging()[n], n + 11) << n;
    EXPECT_EQ(traffic.GetRecvStaging()[15], 0) << "the rest is zeroed";

    // Once the application reads, the next pass moves the next bytes on.
    uint8_t read[10];
    int32_t taken = 0;
    ASSERT_TRUE(static_cast<cDataBufferStream*>(receive)->DequeueDataAsStream(read, 10, &taken));
    // The read made room for 10 more, so bytes 11 to 20 move on. That leaves 15 - 10 = 5,
    // beginning with 21.
    traffic.UnPackDataFromRecv();
    EXPECT_EQ(traffic.GetReceivedSize(), 5);
    EXPECT_EQ(traffic.GetRecvStaging()[0], 21);
}

TEST(TrafficManagerTest, StagedSendDataNeverExceedsOneNetPacketAndSharedRingsServeEachReader) {
    cDataBufferManager buffers(0, 8, cDataBufferManager::ID_BASE, nullptr);
    auto* ring =
        static_cast<cDataBufferRing*>(buffers.CreateDataBuffer(cDataBuffer::TYPE_RING, BufferOf(4096), "ring"));
    ASSERT_NE(ring, nullptr);
    std::vector<uint8_t> bytes(3000);
    for (size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<uint8_t>(n * 7);

    cTrafficTelme first(0, 1, nullptr, "first"), second(0, 2, nullptr, "second");
    // Both attach before anything is written, so each reader starts ahead of the first byte. Their
    // send staging of 2000 is larger than a packet on purpose.
    for (cTrafficTelme* traffic : {&first, &second}) {
        ASSERT_TRUE(traffic->Init(TelmeInit(2000, 100)));
        ASSERT_TRUE(traffic->AttachSendBuffer(ring));
        traffic->Start();
    }
    EXPECT_NE(first.GetReader(), second.GetReader());
    int32_t written = 0;
    ASSERT_TRUE(ring->Enqueue(bytes.data(), 3000, &written));
    ASSERT_EQ(written, 3000);

    for (cTrafficTelme* traffic : {&first, &second}) {
        std::vector<uint8_t> sent;
        // 3000 bytes need at least three rounds, as two packets carry no more than 2528. OnSent
        // has to follow each one, or the same bytes would be staged again and the loop would not
        // end.
        while (traffic->HasDataToSend()) {
            const uint8_t* data = nullptr;
            const int32_t staged = traffic->GetStagedSendData(&data);
            ASSERT_GT(staged, 0);
            ASSERT_LE(staged, 1264);
            // Copied before OnSent, because the pointer leads into staging that OnSent is free to
            // move or refill.
            sent.insert(sent.end(), data, data + staged);
            traffic->OnSent(staged);
        }
        EXPECT_EQ(sent, bytes) << "every reader gets every byte once";
    }
    EXPECT_EQ(ring->GetBytesHeld(), 0) << "what both have read is dropped";

    // The placeholder is one buffer for every request, and a stream can swap it for the shared ring.
    cDataBuffer* placeholder = buffers.CreateDataBuffer(cDataBuffer::TYPE_PLACEHOLDER, BufferOf(0), "ph");
    // The second name is ignored: the caller gets the existing object, so it is shared and not the
    // caller's own.
    EXPECT_EQ(buffers.CreateDataBuffer(cDataBuffer::TYPE_PLACEHOLDER, BufferOf(0), "ph2"), placeholder);
    EXPECT_EQ(buffers.CreateDataBuffer(7, BufferOf(10), "other"), nullptr);
}

TEST(TrafficManagerTest, QueuedTrafficTradesWholeDatagrams) {
    cTrafficQueued traffic(0, 1, nullptr, "queued");
    ASSERT_TRUE(traffic.Init(cTrafficQueued::tInit()));
    // Sending nothing succeeds but queues no datagram; otherwise the read below would meet an
    // empty one before the 5 bytes.
    EXPECT_TRUE(traffic.Send(0));
    // The data is put into the scratch area first, and Send then queues that many bytes from its
    // start.
    std::memcpy(traffic.GetOutboundScratch(), "hello", 5);
    EXPECT_TRUE(traffic.Send(5));
    uint8_t out[16] = {};
    EXPECT_EQ(traffic.GetOutboundQueue().Read(out, sizeof(out)), 5);
    EXPECT_EQ(std::memcmp(out, "hello", 5), 0);
    EXPECT_FALSE(traffic.Send(cTrafficQueued::DATAGRAM_SIZE + 1));

    EXPECT_FALSE(traffic.HasInboundData());
    // Writing to the inbound queue plays the part of the network. Receive then moves one datagram
    // to the inbound scratch area and returns its size, or 0 when none is left.
    traffic.GetInboundQueue().Write("abc", 3);
    EXPECT_TRUE(traffic.HasInboundData());
    EXPECT_EQ(traffic.Receive(), 3);
    EXPECT_EQ(std::memcmp(traffic.GetInboundScratch(), "abc", 3), 0);
    EXPECT_EQ(traffic.Receive(), 0);
}

// The least a connection needs to be registered. It counts its updates, so the test can see which
// ones the manager still serves.
class cCountingConnection : public cConnection {
public:
    explicit cCountingConnection(const tConnectionCreateInfo& info) : cConnection(info) {}
    int32_t GetConnectionType() const override { return TYPE_GAME_CLIENT; }
    void Update(float) override { ++mUpdates; }
    int32_t mUpdates = 0;
};

TEST(ConnectionManagerTest, UpdatesConnectionsInUseDeletesReleasedOnesAndChoosesSocketTypes) {
    onlinetest::cRecordingSink sink;
    cConnectionManagerPC manager(nullptr, nullptr, nullptr, nullptr, nullptr, 0, cConnectionManager::ID_BASE, 4,
                                 nullptr);
    tConnectionCreateInfo info;
    // The id is asked for before construction because the connection takes it from the creation
    // record. The second request comes after the first is registered, so it yields 401 and not 400
    // again.
    info.mId = manager.GetNextFreeId();
    auto* kept = new cCountingConnection(info);
    ASSERT_TRUE(manager.Register(kept, "kept"));
    info.mId = manager.GetNextFreeId();
    auto* released = new cCountingConnection(info);
    ASSERT_TRUE(manager.Register(released, "released"));
    EXPECT_TRUE(sink.Saw("Resource(400): Safe To Use -> Unsafe To Use\n"));

    manager.Update(0.016f);
    EXPECT_EQ(kept->mUpdates, 1);
    // Only marks the connection. The manager deletes it in the next Update, after which this
    // pointer must not be used.
    released->Release();
    manager.Update(0.016f);
    EXPECT_TRUE(sink.Saw("ConnMan: deleting connection (401 - released)\n"));
    EXPECT_EQ(manager.GetNumUsed(), 1);
    EXPECT_EQ(kept->mUpdates, 2);

    // With flag 1 the kind selects the socket type; in the cases with flag 0 or 2 the result is 0
    // whatever the kind.
    const struct {
        int32_t flag, kind, type;
    } cases[] = {{1, 0, SOCKET_TYPE_INSECURE_STREAM},
                 {1, 1, SOCKET_TYPE_INSECURE_DGRAM},
                 {1, 2, SOCKET_TYPE_VDP},
                 {0, 0, 0},
                 {0, 2, 0},
                 {2, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(manager.GetSocketType(c.flag, c.kind), c.type) << c.flag << "/" << c.kind;
    cConnectionManager base(nullptr, nullptr, nullptr, nullptr, nullptr, 0, cConnectionManager::ID_BASE, 4, nullptr);
    // The same arguments give 0 in the PC manager above, so the choice is overridden there and the
    // base class has its own answer.
    EXPECT_EQ(base.GetSocketType(0, 2), 2);
}

}  // namespace
