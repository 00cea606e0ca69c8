// Stream buffers: buffering, ring-order dispensing, burst refill, draining and the stream table; and the
// file producer on real files: read sizes, the last packet, loop points, the request ring and late reads.
#include "library/systemlib/common/streambuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "library/systemlib/common/fileproducer.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"

namespace {

// A producer that only records which packets it was asked to fill.
class cRecordingProducer : public cStreamProducer {
public:
    // Marks the packet as being read and leaves it so. A test decides with Complete when the data
    // arrives, which makes the order of requests and completions fully controlled and needs no
    // thread.
    void Fill(cStreamPacket* packet) override {
        packet->SetState(PACKET_FILLING);
        mFills.push_back(packet->GetIndex());
    }
    void Reset() override { ++mResets; }
    // The first sink stays: a second one is ignored while one is set, and so is null. Removing it
    // takes ClearSink.
    void SetSink(cStreamProducerSink* sink) override {
        if (!mSink && sink) mSink = sink;
    }
    // Clears only when asked by the sink that is set, so another stream cannot cut the current one
    // off. The return value is the sink held before, whether it was cleared or not.
    cStreamProducerSink* ClearSink(cStreamProducerSink* sink) override {
        cStreamProducerSink* previous = mSink;
        if (mSink == sink) mSink = nullptr;
        return previous;
    }
    // Plays the end of a read: first the packet is marked as filled, then the sink is told, so the
    // stream sees the packet full when it reacts. A sink has to be set, so the producer must be
    // attached.
    void Complete(cStreamBuffer* stream, int32_t index, int32_t bytes) {
        stream->GetPacket(index)->SetFilled(bytes);
        mSink->OnPacketFilled(stream, index, bytes);
    }

    std::vector<int32_t> mFills;
    int32_t mResets = 0;
    cStreamProducerSink* mSink = nullptr;
};

// The defaults give small packets for tests that never look at the data. The file tests pass 4096
// and 2048, where size and alignment decide how much is read.
tStreamConfiguration Configuration(int32_t count, int32_t size = 256, int32_t alignment = 16) {
    tStreamConfiguration configuration;
    configuration.mPacketSize = size;
    configuration.mPacketCount = count;
    configuration.mPacketAlignment = alignment;
    return configuration;
}

// Start hands all four packets to the producer, and nothing is dispensed until the last one is
// full. Three of four are not enough, even though packet 0 has been ready since the first
// completion.
TEST(StreamBuffer, BuffersUntilEveryPacketIsFilledThenDispensesInRingOrder) {
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(4)));
    EXPECT_FALSE(stream.Configure(Configuration(4))) << "configured once";
    cRecordingProducer producer;
    ASSERT_TRUE(stream.AttachProducer(&producer));
    EXPECT_EQ(producer.mSink, stream.GetProducerSink());
    stream.Start();
    EXPECT_EQ(producer.mFills, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(stream.GetState(), STREAM_STATE_BUFFERING);
    EXPECT_EQ(stream.Dispense(), nullptr);
    for (int32_t index : {0, 1, 2}) producer.Complete(&stream, index, 100);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_BUFFERING);
    EXPECT_EQ(stream.Dispense(), nullptr);
    producer.Complete(&stream, 3, 100);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_RUNNING);
    for (int32_t expected = 0; expected < 4; ++expected) {
        cStreamPacket* packet = stream.Dispense();
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(packet->GetIndex(), expected);
        // Dispensing does not empty a packet. It stays DISPENSED until its user sets it to EMPTY,
        // so with all four out the next Dispense gives null.
        EXPECT_EQ(packet->GetState(), PACKET_DISPENSED);
    }
    EXPECT_EQ(stream.Dispense(), nullptr);
    EXPECT_EQ(stream.GetProducerSink()->GetPacketsFilled(), 4u);
    // 4 packets of 100 bytes each. The count follows what was reported as filled and not the
    // packet size of 256.
    EXPECT_EQ(stream.GetProducerSink()->GetBytesFilled(), 400u);
    EXPECT_EQ(stream.GetProducerSink()->GetRefillRequests(), 4u);

    // Another stream's notifications change nothing.
    cStreamOnDemand other;
    // Set back to FILLING so that a notification wrongly accepted from the other stream would show
    // as a change of state.
    stream.GetPacket(0)->SetState(PACKET_FILLING);
    stream.GetProducerSink()->OnPacketFilled(&other, 0, 10);
    EXPECT_EQ(stream.GetPacket(0)->GetState(), PACKET_FILLING);
    stream.GetProducerSink()->OnEndOfData(&other, 0);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_RUNNING);
    EXPECT_TRUE(stream.DetachProducer(&producer));
    EXPECT_EQ(producer.mSink, nullptr);
}

TEST(StreamBuffer, BurstRefillWaitsForAllButOneEmptyPacket) {
    // Declared before the stream and so destroyed after it. The stream is still attached when the
    // test ends and must not outlive its producer.
    cRecordingProducer producer;
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(4)));
    stream.AttachProducer(&producer);
    stream.Start();
    for (int32_t index = 0; index < 4; ++index) producer.Complete(&stream, index, 8);
    for (int32_t index = 0; index < 4; ++index) ASSERT_NE(stream.Dispense(), nullptr);
    // Forgets the four requests made by Start, so the list below holds only what the burst refill
    // asks for.
    producer.mFills.clear();

    // In burst mode a refill waits until at most one packet is not empty: with 4 packets, 2 empty
    // ones give 0 requests and 3 give all 3 at once. Packets are emptied by hand here, in place of
    // a consumer.
    stream.SetBurstRefill();
    stream.GetPacket(0)->SetState(PACKET_EMPTY);
    stream.GetPacket(1)->SetState(PACKET_EMPTY);
    EXPECT_EQ(stream.Refill(), 0) << "2 of 4 empty";
    stream.GetPacket(2)->SetState(PACKET_EMPTY);
    EXPECT_EQ(stream.Refill(), 3);
    EXPECT_EQ(producer.mFills, (std::vector<int32_t>{0, 1, 2})) << "ring order from the refill index";
    stream.ClearBurstRefill();
}

// Follows a stream from running to draining, back to running when data resumes, and to draining
// again until it stops. It stops when Dispense finds it drained with all packets empty, not at the
// moment the end of the data is reported.
TEST(StreamBuffer, DrainsAfterTheEndOfDataAndResetStops) {
    cRecordingProducer producer;
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(2)));
    stream.AttachProducer(&producer);
    stream.Start();
    producer.Complete(&stream, 0, 8);
    producer.Complete(&stream, 1, 8);
    producer.mSink->OnEndOfData(&stream, 1);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_DRAINING);
    producer.mSink->OnDataResumed(&stream);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_RUNNING);
    producer.mSink->OnEndOfData(&stream, 1);
    cStreamPacket* first = stream.Dispense();
    cStreamPacket* second = stream.Dispense();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "what is full is still dispensed while draining";
    EXPECT_EQ(stream.GetState(), STREAM_STATE_DRAINING);
    first->SetState(PACKET_EMPTY);
    second->SetState(PACKET_EMPTY);
    // The packets are set to EMPTY before the consumer reports, because the report triggers a
    // refill and only empty packets can be handed out again.
    stream.GetConsumerSink()->OnPacketConsumed(&stream, first, 8);
    EXPECT_EQ(stream.GetConsumerSink()->GetBytesConsumed(), 8u);
    EXPECT_EQ(stream.Dispense(), nullptr);
    // Refill handed both to the producer again; back to empty, the drained stream stops.
    stream.GetPacket(0)->SetState(PACKET_EMPTY);
    stream.GetPacket(1)->SetState(PACKET_EMPTY);
    producer.mSink = nullptr;
    // With the producer gone, no refill can take the empty packets again, so the next Dispense
    // finds nothing full and nothing on its way.
    stream.DetachProducer(&producer);
    EXPECT_EQ(stream.Dispense(), nullptr);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_STOPPED);

    ASSERT_TRUE(stream.AttachProducer(&producer));
    const uint32_t generation = stream.GetPacket(1)->GetGeneration();
    // Stands for a read still in flight at the reset. The reset empties the packet and changes its
    // generation, by which a late completion can be told from a current one.
    stream.GetPacket(1)->SetState(PACKET_FILLING);
    stream.Reset();
    EXPECT_EQ(stream.GetState(), STREAM_STATE_STOPPED);
    EXPECT_EQ(producer.mResets, 1);
    EXPECT_EQ(stream.GetPacket(1)->GetState(), PACKET_EMPTY);
    EXPECT_NE(stream.GetPacket(1)->GetGeneration(), generation) << "reads issued before the reset are stale";
    EXPECT_EQ(stream.GetDispenseIndex(), 0);
    EXPECT_EQ(stream.GetRefillIndex(), 0);
}

// With a capacity of 100 the valid starts are 0 to 99. A refused value leaves the earlier start in
// place, and GetData is the buffer plus that start.
TEST(StreamBuffer, PacketDataStartStaysInsideTheBuffer) {
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(1, 100, 4)));
    cStreamPacket* packet = stream.GetPacket(0);
    packet->SetDataStart(99);
    EXPECT_EQ(packet->GetDataStart(), 99);
    packet->SetDataStart(100);
    packet->SetDataStart(-1);
    EXPECT_EQ(packet->GetDataStart(), 99) << "values outside the buffer are ignored";
    EXPECT_EQ(packet->GetData(), packet->GetBuffer() + 99);
    EXPECT_EQ(packet->GetCapacity(), 100);
}

// Asks for ten streams, the second of another kind. The count is 8 and includes slot 1, which
// holds no stream, so code that walks the table has to check each pointer for null.
TEST(StreamBufferTable, TakesAtMostEightStreams) {
    std::vector<tStreamConfiguration> configurations(10, Configuration(2));
    configurations[1].mKind = 1;
    CreateStreamBuffers(10, configurations.data());
    EXPECT_EQ(GetStreamBufferCount(), 8);
    EXPECT_NE(GetStreamBuffer(0), nullptr);
    EXPECT_EQ(GetStreamBuffer(1), nullptr) << "a kind other than 0 makes no stream";
    EXPECT_EQ(GetStreamBuffer(8), nullptr);
    EXPECT_EQ(GetStreamBuffer(0)->GetPacketCount(), 2);
    EXPECT_FALSE(IsStreamBufferActive(0)) << "not started";
    EXPECT_FALSE(IsStreamBufferActive(1));
    // An index outside the table counts as not active, so callers need no range check of their
    // own.
    EXPECT_FALSE(IsStreamBufferActive(9));
    // A draining stream still has packets to give out and therefore counts as active.
    GetStreamBuffer(0)->SetState(STREAM_STATE_DRAINING);
    EXPECT_TRUE(IsStreamBufferActive(0));
    DestroyStreamBuffers();
    EXPECT_EQ(GetStreamBufferCount(), 0);
    EXPECT_EQ(GetStreamBuffer(0), nullptr);
}

// ---- The file producer ----

class FileProducer : public ::testing::Test {
protected:
    // Threads come first, since the file system works with them, and the sector size is set before
    // the file system is created. TearDown undoes these steps in the opposite order.
    void SetUp() override {
        InitThreads();
        files::SetSectorSize(512);
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mPath = mFolder.File("s.raw");
        mBytes.resize(10000);
        // i * 7 alone repeats every 256 bytes, and a read shifted by a packet would look right. i
        // / 253 breaks that: byte 0 is 0 but byte 256 is 1, so data from a wrong aligned position
        // fails the comparison.
        for (size_t i = 0; i < mBytes.size(); ++i) mBytes[i] = static_cast<char>((i * 7 + i / 253) & 0xFF);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a test opens it.
        std::ofstream(mPath, std::ios::binary) << mBytes;
    }
    void TearDown() override {
        DestroyAsyncFileSystem();
        files::SetSectorSize(0);
        ShutdownThreads();
    }

    // Delivers list 1 (the audio thread's work) until every read has come back to the callback pool.
    void Pump(cFileProducer& producer) {
        // A read holds a callback from the pool until it is delivered, so a full pool means that
        // no read is outstanding. The loop has no time limit: a callback that is never given back
        // would keep it running.
        while (producer.GetFreeCallbackCount() < cFileProducer::CALLBACK_POOL_SIZE) {
            GetAsyncFileSystemWithCallbacks()->Update(cFileProducer::STREAM_THREAD_LIST, false);
            // Gives the reading thread a moment before the next look.
            SleepMs(1, false);
        }
    }
    // Compares a packet with the file at the position the packet claims. The range is checked
    // first, so the comparison cannot run past mBytes. An ASSERT here leaves only this helper, and
    // the calling test goes on.
    void ExpectPacketHoldsFile(cStreamPacket* packet) {
        const int32_t position = packet->GetFilePosition();
        ASSERT_GE(position, 0);
        ASSERT_LE(position + packet->GetFilled(), static_cast<int32_t>(mBytes.size()));
        EXPECT_EQ(std::memcmp(packet->GetData(), mBytes.data() + position, packet->GetFilled()), 0)
            << "packet at file position " << position;
    }

    // A member, so it is destroyed after TearDown has shut the file system down and no file in it
    // is still in use.
    testsupport::cTempFolder mFolder;
    std::string mPath;
    std::string mBytes;
};

TEST_F(FileProducer, ReadsFollowTheAlignedRangesAndTheLastPacketIsMarked) {
    cFileProducer producer;
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(4, 4096, 2048)));
    ASSERT_TRUE(stream.AttachProducer(&producer));
    ASSERT_TRUE(producer.OpenFile(mPath.c_str(), -1, -1));
    stream.Start();
    Pump(producer);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_RUNNING);

    // Aligned positions: each read is capacity - alignment = 2048, the fifth cut to the 1808 left.
    struct tRead {
        int32_t position, filled, last;
    } expected[] = {{0, 2048, 0}, {2048, 2048, 0}, {4096, 2048, 0}, {6144, 2048, 0}, {8192, 1808, 1}};
    // Five reads pass through four packets, so the ring wraps: the last read needs a packet that
    // this loop has emptied, and may need another Pump before it can be dispensed.
    for (const tRead& read : expected) {
        cStreamPacket* packet = stream.Dispense();
        if (!packet) {
            Pump(producer);
            packet = stream.Dispense();
        }
        ASSERT_NE(packet, nullptr) << read.position;
        EXPECT_EQ(packet->GetFilePosition(), read.position);
        EXPECT_EQ(packet->GetFilled(), read.filled);
        // Only the read that reaches the end of the file carries the mark. 8192 + 1808 = 10000 is
        // the file's size.
        EXPECT_EQ(packet->GetLast(), read.last);
        ExpectPacketHoldsFile(packet);
        packet->SetState(PACKET_EMPTY);
    }
    Pump(producer);
    EXPECT_FALSE(producer.HasCurrentFile());
    // Reporting the end only changes the state to draining. The stream stops at the following
    // Dispense, which finds every packet empty.
    EXPECT_EQ(stream.GetState(), STREAM_STATE_DRAINING) << "the end of the data was reported";
    EXPECT_EQ(stream.Dispense(), nullptr);
    EXPECT_EQ(stream.GetState(), STREAM_STATE_STOPPED);
    stream.DetachProducer(&producer);
}

// The loop runs from 1536 to 9000, short of the end at 10000, so no packet is ever marked as the
// last. The read before the loop end is cut to 9000 - 8192 = 808 bytes, and the next one starts at
// 1536.
TEST_F(FileProducer, LoopPointsNeverReachTheEndAndReadsFitTheirPackets) {
    cFileProducer producer;
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(2, 4096, 2048)));
    stream.AttachProducer(&producer);
    // A loop start of 1536 puts the data 1536 into a packet: the rounded read of 3584 would pass its end.
    ASSERT_TRUE(producer.OpenFile(mPath.c_str(), 1536, 9000));
    stream.Start();
    std::vector<std::pair<int32_t, int32_t>> reads;  // (file position, filled)
    // Nine reads are the first pass of five from position 0 and one full loop of four from 1536,
    // which shows that the loop reaches its end a second time in the same way.
    while (reads.size() < 9) {
        Pump(producer);
        cStreamPacket* packet = stream.Dispense();
        if (!packet) continue;
        reads.emplace_back(packet->GetFilePosition(), packet->GetFilled());
        // The read at 1536 starts 1536 into its packet and takes 2560 bytes, which ends exactly at
        // the capacity of 4096 and brings the file position back to a multiple of 2048.
        EXPECT_LE(packet->GetDataStart() + packet->GetFilled(), packet->GetCapacity());
        EXPECT_EQ(packet->GetLast(), 0);
        ExpectPacketHoldsFile(packet);
        packet->SetState(PACKET_EMPTY);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 2048},    {2048, 2048}, {4096, 2048},
                                                               {6144, 2048}, {8192, 808},  {1536, 2560},
                                                               {4096, 2048}, {6144, 2048}, {8192, 808}};
    EXPECT_EQ(reads, expected);
    EXPECT_TRUE(producer.HasCurrentFile());
    stream.Reset();
    // The loop never ends by itself, so reads are still under way after the reset. They have to
    // come back before the packets and the producer they refer to are destroyed.
    Pump(producer);
    stream.DetachProducer(&producer);
}

// Names of 47 characters fit and 48 are refused, for the path and for the member alike. A name cut
// short could open a different file.
TEST_F(FileProducer, RequestRingAndRefusals) {
    cFileProducer producer;
    const std::string path47(47, 'p');
    for (int32_t i = 0; i < 7; ++i) EXPECT_TRUE(producer.QueueFile(path47.c_str(), "", -1, -1)) << i;
    EXPECT_FALSE(producer.QueueFile(path47.c_str(), "", -1, -1)) << "the ring of 8 holds 7";
    producer.Reset();  // no current file: the queue stays

    // A second producer with an empty ring, because the first one is full and would refuse any
    // name, whatever its length.
    cFileProducer fresh;
    EXPECT_FALSE(fresh.QueueFile(std::string(48, 'p').c_str(), "", -1, -1)) << "refused, never cut";
    EXPECT_FALSE(fresh.QueueFile("a.big", std::string(48, 'm').c_str(), -1, -1));
    EXPECT_FALSE(fresh.OpenFile(mFolder.File("absent.raw").c_str(), -1, -1));
    std::ofstream(mFolder.File("empty.raw"), std::ios::binary).flush();
    EXPECT_FALSE(fresh.OpenFile(mFolder.File("empty.raw").c_str(), -1, -1)) << "an empty file is not current";
    // None of the failed calls left a file half open as the current one.
    EXPECT_FALSE(fresh.HasCurrentFile());
    EXPECT_FALSE(fresh.OpenArchiveMember("a.big", "m.wav", -1, -1)) << "no stream file cache";
}

// Two packets mean two reads issued at the start. The reset comes before either is delivered, and
// their completions must then leave the packets and the counters alone.
TEST_F(FileProducer, ReadsIssuedBeforeAResetAreDropped) {
    cFileProducer producer;
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(2, 4096, 2048)));
    stream.AttachProducer(&producer);
    ASSERT_TRUE(producer.OpenFile(mPath.c_str(), -1, -1));
    stream.Start();
    EXPECT_EQ(producer.GetReadsIssued(), 2u);
    stream.Reset();  // before any completion is delivered
    Pump(producer);
    EXPECT_EQ(stream.CountPacketsInState(PACKET_EMPTY), 2) << "late reads did not mark reset packets";
    EXPECT_EQ(stream.GetProducerSink()->GetPacketsFilled(), 0u);
    // A dropped read still gives its callback back. Otherwise each reset would shrink the pool.
    EXPECT_EQ(producer.GetFreeCallbackCount(), cFileProducer::CALLBACK_POOL_SIZE);
    stream.DetachProducer(&producer);
}

// Appends the lowest byte first, whatever the byte order of the machine: 0x01020304 becomes 04 03
// 02 01.
void PutWord(std::string& bytes, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(word >> (8 * i)));
}

// Positions in the packets count from the start of the member, while the bytes come from the
// archive 1000 further on. As 1000 is not a multiple of the alignment, the test checks order,
// content and total length but not the sizes of single reads.
TEST_F(FileProducer, ArchiveMembersReadFromTheirOffsetAndGiveTheirHandleBack) {
    // A stream cache table beside the file: member "m.wav" is 3000 bytes at offset 1000.
    std::string table = "BIG$";
    for (uint32_t word : {2u, 0u, 1u, HashName("m.wav"), 1000u, 3000u, 0u, 0u, 0u}) PutWord(table, word);
    std::ofstream(mFolder.File("s.$$$"), std::ios::binary) << table;
    // Declared before the producer, which keeps a pointer to it and may still hold one of its
    // handles, so the cache has to live longer.
    cBigCacheFile cache;
    ASSERT_TRUE(cache.Init(2, 0));
    ASSERT_TRUE(cache.OpenStreamFile(mPath.c_str(), 1, 0));

    cFileProducer producer;
    cStreamOnDemand stream;
    ASSERT_TRUE(stream.Configure(Configuration(2, 4096, 2048)));
    stream.AttachProducer(&producer);
    producer.SetStreamFileCache(&cache);
    // Draining is set by hand so that the change to running shows that opening a member told the
    // stream of new data.
    stream.SetState(STREAM_STATE_DRAINING);
    ASSERT_TRUE(producer.OpenArchiveMember(mPath.c_str(), "m.wav", -1, -1));
    EXPECT_EQ(stream.GetState(), STREAM_STATE_RUNNING) << "told that data resumed";
    tStreamMemberLocation busy;
    // Finding the member succeeds even when no handle is free. The handle is then -1, so a caller
    // has to check it apart from the return value.
    ASSERT_TRUE(cache.LocateMember("m.wav", mPath.c_str(), busy));
    EXPECT_EQ(busy.mHandle, -1) << "the producer holds the only handle";

    stream.Start();
    int32_t delivered = 0;
    while (delivered < 3000) {
        Pump(producer);
        cStreamPacket* packet = stream.Dispense();
        if (!packet) continue;
        const int32_t position = packet->GetFilePosition();
        // Also keeps the loop going: a packet of 0 bytes would never bring delivered to 3000.
        ASSERT_GT(packet->GetFilled(), 0) << "every read of the member delivers data";
        EXPECT_EQ(position, delivered);
        EXPECT_EQ(std::memcmp(packet->GetData(), mBytes.data() + 1000 + position, packet->GetFilled()), 0);
        delivered += packet->GetFilled();
        packet->SetState(PACKET_EMPTY);
    }
    EXPECT_EQ(delivered, 3000);
    Pump(producer);
    EXPECT_FALSE(producer.HasCurrentFile());
    tStreamMemberLocation again;
    ASSERT_TRUE(cache.LocateMember("m.wav", mPath.c_str(), again));
    EXPECT_GE(again.mHandle, 0) << "released to the cache at the end of the member";
    // The lookup above took the free handle for the test itself, so it has to be given back before
    // the cache is closed.
    cache.ReleaseReadHandle(again.mHandle);
    // The producer lets go of the stream first, and the cache is closed last, when nobody reads
    // through it any more.
    stream.DetachProducer(&producer);
    cache.CloseAll();
}

}  // namespace
