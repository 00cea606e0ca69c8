// The reliable layer's datagram header and its containers: the header's wire form and strict reader,
// the probe data, the header queue's copy rule, the receive stream's wrap rule, the retransmit list
// over its pool, and the data buffers of the stream connections.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/online/on_resources/databuffer.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"
#include "source/common/online/on_resources/reliablelayerpacketqueue.h"
#include "source/common/online/on_resources/retransmitlist.h"

namespace {

using tBytes = std::vector<uint8_t>;

// The 0xEE filling makes a byte that Write counts but does not set show up in a comparison. The
// largest header tested takes 34 bytes, so 64 is enough, and a refused write would come back as an
// empty vector.
tBytes Written(const tReliableLayerHeader& header) {
    tBytes bytes(64, 0xEE);
    const int32_t size = header.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    bytes.resize(static_cast<size_t>(size));
    return bytes;
}

// Fills every acknowledgement place with 1, 2, 3 and so on, whatever the count says. The count is
// stored unchecked on purpose, so that 25, more than the record has places for, can reach Write.
tReliableLayerHeader AckWith(int32_t acks) {
    tReliableLayerHeader header = tReliableLayerHeader::MakeAck(1, 2);
    header.mNumSelectiveAckNum = static_cast<uint16_t>(acks);
    for (int32_t n = 0; n < tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS; ++n)
        header.mSelectiveAck[n] = static_cast<uint8_t>(n + 1);
    return header;
}

}  // namespace

TEST(ReliableLayerHeader, SizesAndGoldenBytes) {
    struct tCase {
        const char* mName;
        tReliableLayerHeader mHeader;
        int32_t mSize;
    };
    // The fixed part takes 14 bytes. A SYN adds the 8-byte peer id, giving 22. Three
    // acknowledgements get one pad byte, so 14 + 4 = 18, while twenty need none: 14 + 20 = 34.
    const tCase sizes[] = {
        {"syn", tReliableLayerHeader::MakeSyn(5, 0x42), 22},
        {"ack", AckWith(0), 14},
        {"three acks", AckWith(3), 18},
        {"twenty acks", AckWith(20), 34},
        {"a count of 25 writes 20", AckWith(25), 34},
    };
    for (const tCase& test : sizes) {
        SCOPED_TRACE(test.mName);
        EXPECT_EQ(test.mHeader.GetSize(), test.mSize);
        EXPECT_EQ(Written(test.mHeader).size(), static_cast<size_t>(test.mSize));
    }
    // The count takes bytes 12 and 13, high byte first. Had 25 been written there, a reader would
    // expect five acknowledgements that are not in the datagram.
    EXPECT_EQ(Written(AckWith(25))[13], 20) << "the count written is the count of bytes written";

    // A datagram whose non-voice part is 300 bytes: the offset in host order, the rest big-endian, the
    // port field before the reliable part's size and the count, then the acknowledgements and a pad.
    tReliableLayerHeader data = AckWith(3);
    // The offset leaves out its own two bytes: 300 - 2 = 298, or 0x012A, which a little-endian
    // host stores as 2A 01.
    data.offset = 298;
    data.mSequenceNum = 0x1234;
    data.mCumulativeAckNum = 0x0102;
    data.mNewPortNum = 0x0A0B;
    data.mOffsetToUnreliableData = 4;
    // In order: offset (2 bytes), flags (0x02 for ACK), a zero byte, then sequence,
    // acknowledgement, port field, reliable size and count at 2 bytes each, then the
    // acknowledgements 1, 2, 3 and the pad.
    const tBytes golden = {0x2A, 0x01, 0x02, 0x00, 0x12, 0x34, 0x01, 0x02, 0x0A,
                           0x0B, 0x00, 0x04, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00};
    EXPECT_EQ(Written(data), golden);
    // The peer id follows the 14 fixed bytes, high byte first. The FF FF before the count is the
    // reliable size of a header that was not assembled into a datagram.
    const tBytes syn = {0x00, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0xFF,
                        0xFF, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(Written(tReliableLayerHeader::MakeSyn(5, 0x0102030405060708ull)), syn);
    // One byte short of the 18 this header needs. Write returns 0 in that case, not the size it
    // would have liked.
    uint8_t small[17];
    EXPECT_EQ(data.Write(small, sizeof(small)), 0) << "a buffer short of the header takes nothing";

    // Both read back over their datagrams.
    tBytes datagram = golden;
    datagram.resize(300, 0);
    tReliableLayerHeader read;
    ASSERT_TRUE(read.Read(datagram.data(), 300));
    EXPECT_EQ(read.offset, 298);
    EXPECT_EQ(read.mSequenceNum, 0x1234);
    EXPECT_EQ(read.mNewPortNum, 0x0A0B);
    EXPECT_EQ(read.mSelectiveAck[2], 3);
    // The parts follow one another: the header fills bytes 0 to 17, the 4 reliable bytes start at
    // 18, and the unreliable part starts at 22 and takes the remaining 300 - 22 = 278.
    EXPECT_EQ(read.GetReliableStart(), 18);
    EXPECT_EQ(read.GetReliableLength(), 4);
    EXPECT_EQ(read.GetUnreliableStart(), 22);
    EXPECT_EQ(read.GetUnreliableLength(), 278);
    // The same record is read into again, so the lengths left by the first datagram must give way.
    // The 0xFFFF mark counts as no data and both lengths come out as 0.
    ASSERT_TRUE(read.Read(syn.data(), static_cast<int32_t>(syn.size())));
    EXPECT_EQ(read.mPeerId, 0x0102030405060708ull);
    EXPECT_EQ(read.GetReliableLength(), 0);
    EXPECT_EQ(read.GetUnreliableLength(), 0);
}

TEST(ReliableLayerHeader, ADatagramWhoseHeaderDoesNotFitItIsDroppedWithALine) {
    // A valid 14-byte header to start from: the offset is 14 - 2 = 12 and there is no reliable
    // data. Each case below then spoils one thing, so the line logged can be traced to it.
    tReliableLayerHeader plain = AckWith(0);
    plain.offset = 12;
    plain.mOffsetToUnreliableData = 0;
    const tBytes header = Written(plain);
    // Grows the copy before writing into it, with zeros for the added bytes. A length of 0 keeps
    // the 14 bytes as they are.
    auto with = [&header](int32_t at, std::initializer_list<uint8_t> values, size_t length = 0) {
        tBytes bytes = header;
        if (length > 0) bytes.resize(length, 0);
        for (uint8_t value : values) bytes[static_cast<size_t>(at++)] = value;
        return bytes;
    };
    struct tCase {
        const char* mName;
        tBytes mDatagram;
        const char* mLine;
    };
    // The lengths are chosen so that the intended check is the one that fails. The 21
    // acknowledgements come in 64 bytes, enough to hold them. Offset 40 claims 42 bytes where 14
    // exist. Eight reliable bytes would end at 22, inside the 30 received but past the 14 that the
    // offset covers.
    const tCase cases[] = {
        {"shorter than a header", tBytes(header.begin(), header.end() - 1), "holds no header"},
        {"21 acknowledgements", with(12, {0x00, 21}, 64), "sender tries to ack too many additional seq #"},
        {"syn cut short", with(2, {0x01}), "shorter than its 22-byte header"},
        {"acknowledgements cut short", with(12, {0x00, 3}, 17), "shorter than its 18-byte header"},
        {"offset past the end", with(0, {40, 0}), "do not fit"},
        {"reliable part past the offset", with(10, {0x00, 8}, 30), "do not fit"},
        {"unassembled mark with data behind", with(10, {0xFF, 0xFF}, 20), "do not fit"},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        // Starting from sequence number 77 makes a partly filled record visible: Read must finish
        // its checks before it changes a field.
        tReliableLayerHeader read = tReliableLayerHeader::MakeHeartbeat(77);
        // The refusal is printed to standard output, so the capture has to begin before Read. It
        // has to be ended in each round, before the next one starts.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(read.Read(test.mDatagram.data(), static_cast<int32_t>(test.mDatagram.size())));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(test.mLine), std::string::npos) << output;
        EXPECT_EQ(read.mSequenceNum, 77) << "a refused header leaves the record as it was";
        EXPECT_EQ(read.mNumSelectiveAckNum, 0);
    }
    // The lone heartbeat, written without datagram assembly, reads.
    tReliableLayerHeader heartbeat = tReliableLayerHeader::MakeHeartbeat(9);
    // The reliable size keeps the 0xFFFF mark. That is accepted here because the offset ends
    // exactly with the 14-byte header; the last case above has six more bytes behind it and is
    // refused.
    heartbeat.offset = 12;
    const tBytes lone = Written(heartbeat);
    tReliableLayerHeader read;
    EXPECT_TRUE(read.Read(lone.data(), static_cast<int32_t>(lone.size())));
    EXPECT_EQ(read.mFlags, tReliableLayerHeader::FLAG_HTB);
}

TEST(ReliableLayerHeader, ControlHeadersProbesAndTexts) {
    struct tCase {
        tReliableLayerHeader mHeader;
        uint8_t mFlags;
        uint16_t mSeq, mAck;
        uint64_t mPeer;
    };
    // The flag values combine by bits: SYN 0x01 and ACK 0x02 make 0x03, RST 0x04 and ACK make
    // 0x06. A reset with acknowledgement carries only the acknowledgement number, so its sequence
    // number stays 0.
    const tCase controls[] = {
        {tReliableLayerHeader::MakeSyn(10, 99), 0x01, 10, 0, 99},
        {tReliableLayerHeader::MakeSynAck(10, 20, 99), 0x03, 10, 20, 99},
        {tReliableLayerHeader::MakeAck(10, 20), 0x02, 10, 20, 0},
        {tReliableLayerHeader::MakeRst(10), 0x04, 10, 0, 0},
        {tReliableLayerHeader::MakeRstAck(20), 0x06, 0, 20, 0},
        {tReliableLayerHeader::MakeHeartbeat(10), 0x10, 10, 0, 0},
    };
    for (const tCase& test : controls) {
        SCOPED_TRACE(test.mFlags);
        EXPECT_EQ(test.mHeader.mFlags, test.mFlags);
        EXPECT_EQ(test.mHeader.mSequenceNum, test.mSeq);
        EXPECT_EQ(test.mHeader.mCumulativeAckNum, test.mAck);
        EXPECT_EQ(test.mHeader.mPeerId, test.mPeer);
        // Each control header starts out with the mark for no assembled data, which is why a SYN
        // can be sent without setting a reliable size.
        EXPECT_EQ(test.mHeader.mOffsetToUnreliableData, 0xFFFF);
        EXPECT_EQ(
            test.mHeader.offset + test.mHeader.mPadding + test.mHeader.mNumSelectiveAckNum + test.mHeader.mNewPortNum,
            0);
    }

    // A probe answer for probe 5 held 3000 ms: the time is capped and read back doubled.
    tReliableLayerHeader probe = tReliableLayerHeader::MakeAck(1, 1);
    probe.SetRTTAnswer(5, 3000);
    // The port field doubles as probe data: bit 0 marks an answer, the next five bits hold the
    // probe number and the upper ten hold half the time. 3000 ms halves to 1500, above the ten-bit
    // limit of 1023, so it reads back as 2046.
    EXPECT_EQ(probe.mNewPortNum, (1023 << 6) | (5 << 1) | 1);
    EXPECT_EQ(probe.mFlags, tReliableLayerHeader::FLAG_ACK | tReliableLayerHeader::FLAG_RTT);
    int32_t number = -1, ms = -1;
    probe.GetRTTAnswer(&number, &ms);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(ms, 2046);
    probe.SetRTTAnswer(7, 300);
    probe.GetRTTAnswer(&number, &ms);
    // 300 ms is stored as 150 and comes back exactly. Only times whose half exceeds 1023 are cut.
    EXPECT_EQ(ms, 300);
    probe.SetRTTStart(40);
    // 31 is the largest number five bits can hold. The whole field equals 62, so nothing is left
    // of the answer set just before, and bit 0 is clear because this is a question.
    EXPECT_EQ(probe.mNewPortNum, 31 << 1) << "a probe number above 30 goes as 31";
    tReliableLayerHeader bandwidth;
    bandwidth.SetBandwidthProbe(3, 25);
    // Bandwidth data shares the layout, but the value goes in as it is, not halved: 25 stays 25. A
    // report sets bit 0 and 5000 is capped at 1023.
    EXPECT_EQ(bandwidth.mNewPortNum, (25 << 6) | (3 << 1));
    bandwidth.SetBandwidthReport(0, 5000);
    EXPECT_EQ(bandwidth.mNewPortNum, (1023 << 6) | 1);
    EXPECT_EQ(bandwidth.mFlags, tReliableLayerHeader::FLAG_BWM);

    char text[128];
    tReliableLayerHeader::MakeSynAck(1, 2, 3).GetFlagText(text, sizeof(text));
    // A space follows each flag's name, the last one included, which is why the descriptions below
    // read "(ACK )".
    EXPECT_STREQ(text, "SYN ACK ");
    tReliableLayerHeader described = tReliableLayerHeader::MakeAck(7, 8);
    described.mOffsetToUnreliableData = 30;
    described.Describe(text, sizeof(text));
    EXPECT_STREQ(text, "(ACK ) seq num 7 ack num 8 offset 30 NumSelAck 0 mNewPortNum 0 no peer id");
    described = tReliableLayerHeader::MakeSyn(7, 0xABCDEF);
    described.Describe(text, sizeof(text));
    // The untouched reliable size prints as 65535, and the peer id appears in hexadecimal, padded
    // on the left. A header without one says so in words.
    EXPECT_STREQ(text, "(SYN ) seq num 7 ack num 0 offset 65535 NumSelAck 0 mNewPortNum 0 peerid           abcdef");
}

TEST(ReliableLayerContainers, TheHeaderQueueHoldsOneFewerThanItsSlotsAndCopiesByItsRule) {
    cHeaderQueue queue;
    // One slot always stays free, so that a full ring can be told from an empty one. Nine pushes
    // therefore fill the default queue.
    ASSERT_TRUE(queue.Init(cHeaderQueue::DEFAULT_SLOTS, 0));
    tReliableLayerHeader header = AckWith(4);
    header.offset = 500;
    header.mPadding = 3;
    header.mNewPortNum = 321;
    header.mOffsetToUnreliableData = 44;
    header.mPeerId = 9;
    header.Describe(nullptr, 0);  // the record's text holds the flags now
    for (int32_t n = 0; n < 9; ++n) {
        header.mSequenceNum = static_cast<uint16_t>(n);
        ASSERT_TRUE(queue.Push(header)) << n;
    }
    EXPECT_TRUE(queue.IsFull());
    EXPECT_EQ(queue.Count(), 9);
    // The recorder is emptied first so that the assertion found below can only come from this
    // push. A push into a full queue asserts, returns false and leaves the nine records alone.
    testsupport::cAssertRecorder::Clear();
    EXPECT_FALSE(queue.Push(header));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("!Full()"));
    // The copy is not a plain assignment. Offset, padding, acknowledgement values and text come
    // out empty, while the count of 4, port field, reliable size, peer id and flags are kept.
    // Whoever sends a popped header must fill the acknowledgements in, since the count alone
    // survives.
    const tReliableLayerHeader first = queue.Pop();
    EXPECT_EQ(first.mSequenceNum, 0);
    EXPECT_EQ(first.offset, 0);
    EXPECT_EQ(first.mPadding, 0);
    EXPECT_EQ(first.mSelectiveAck[0], 0) << "the acknowledgements are built anew when sent";
    EXPECT_EQ(first.mNumSelectiveAckNum, 4);
    EXPECT_EQ(first.mNewPortNum, 321);
    EXPECT_EQ(first.mOffsetToUnreliableData, 44);
    EXPECT_EQ(first.mPeerId, 9u);
    EXPECT_EQ(first.mFlags, tReliableLayerHeader::FLAG_ACK);
    EXPECT_STREQ(first.mText, "") << "the text is not kept";
    while (!queue.IsEmpty()) queue.Pop();
    // The loop above has emptied the queue, and popping once more asserts. Callers have to ask
    // IsEmpty first.
    testsupport::cAssertRecorder::Clear();
    queue.Pop();
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("!Empty()"));
    // The per-frame acknowledgement's own push queues what the whole record would.
    ASSERT_TRUE(queue.PushAck(65535, 12));
    ASSERT_TRUE(queue.Push(tReliableLayerHeader::MakeAck(65535, 12)));
    // Records come out in the order pushed, so this is the one from PushAck. The fields are
    // compared one by one: a field added to the queued record needs its own line here, or the two
    // pushes could drift apart.
    const tReliableLayerHeader quick = queue.Pop();
    const tReliableLayerHeader whole = queue.Pop();
    EXPECT_EQ(quick.mFlags, whole.mFlags);
    EXPECT_EQ(quick.mSequenceNum, whole.mSequenceNum);
    EXPECT_EQ(quick.mCumulativeAckNum, whole.mCumulativeAckNum);
    EXPECT_EQ(quick.mOffsetToUnreliableData, whole.mOffsetToUnreliableData);
    EXPECT_EQ(quick.mNumSelectiveAckNum, whole.mNumSelectiveAckNum);
    EXPECT_EQ(quick.mNewPortNum, whole.mNewPortNum);
    EXPECT_EQ(quick.mPeerId, whole.mPeerId);
    EXPECT_EQ(quick.offset, whole.offset);
    EXPECT_EQ(quick.mPadding, whole.mPadding);
    // Both records were taken, so nine fit again although the ring's positions have moved on since
    // the first filling. PushAck then refuses the tenth in the same way as Push.
    for (int32_t n = 0; n < 9; ++n) ASSERT_TRUE(queue.PushAck(1, 2)) << n;
    testsupport::cAssertRecorder::Clear();
    EXPECT_FALSE(queue.PushAck(1, 2));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("!Full()"));
}

TEST(ReliableLayerContainers, TheReceiveStreamWrapsWholeEntriesOnlyWhenTheReaderIsPastThem) {
    // Both queues end with the writer at 43900: one read up to 100, one up to 52.
    struct tCase {
        const char* mName;
        std::vector<int32_t> mLengths;
        bool mRoom;
    };
    // An entry is 14 bytes of overhead plus the data, rounded up to a multiple of 4: 86 gives 100,
    // 38 gives 52, 34 gives 48 and 40 gives 54, rounded to 56. So 439 x 100 = 43900, and 52 + 438
    // x 100 + 48 = 43900 as well.
    std::vector<int32_t> at100(439, 86);  // 439 entries of 100 bytes
    std::vector<int32_t> at52 = {38};     // 52 bytes
    at52.insert(at52.end(), 438, 86);     // then 43800
    at52.push_back(34);                   // and 48: 43900
    const tCase cases[] = {{"reader at 100", at100, true}, {"reader at 52", at52, false}};
    const std::vector<uint8_t> data(40, 0x5C);
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        cReliableLayerPacketQueue queue;
        ASSERT_TRUE(queue.Init(cReliableLayerPacketQueue::DEFAULT_SIZE, 0));
        const std::vector<uint8_t> filler(100, 1);
        for (int32_t length : test.mLengths) ASSERT_NE(queue.Enqueue(filler.data(), length), nullptr);
        ASSERT_EQ(queue.GetWritePosition(), 43900);
        // Taking one entry moves the reader to the end of the first one, 100 or 52. That is the
        // only difference between the two cases when the next unit arrives.
        ASSERT_NE(queue.Dequeue(), nullptr);
        // A 40-byte unit takes 56 bytes: it must go to the start, which needs the reader past 56.
        EXPECT_EQ(queue.HasRoom(40), test.mRoom);
        // In the second case the entry would cover bytes 0 to 55 while unread data begins at 52,
        // so it is refused and the round ends at the continue below.
        tRecvUnitRecord* record = queue.Enqueue(data.data(), 40);
        EXPECT_EQ(record != nullptr, test.mRoom) << "an enqueue without room stores nothing";
        if (record == nullptr) continue;
        EXPECT_EQ(record->mReliable, 169);
        EXPECT_EQ(record->mSize, 43433);
        // The caller sets the kind through the returned record after Enqueue has stored the unit.
        // It must still be there when the record is dequeued.
        record->mKind = DATA_UNIT_ZOMBIE;
        // The mark remembers where the writer left the end of the storage, so the reader knows
        // that nothing valid follows 43900.
        EXPECT_EQ(queue.GetWrapMark(), 43900);
        EXPECT_EQ(queue.GetWritePosition(), 56);
        // The writer is at 56 and the reader at 100, which leaves 44 bytes. A 60-byte unit needs
        // 60 + 14 = 74, rounded to 76.
        EXPECT_FALSE(queue.HasRoom(60)) << "no second wrap while the first is outstanding";
        // The reader follows the writer back at 43900 and finds the unit whole.
        for (int32_t n = 1; n < static_cast<int32_t>(test.mLengths.size()); ++n) ASSERT_NE(queue.Dequeue(), nullptr);
        EXPECT_EQ(queue.GetReadPosition(), 43900);
        // PeekLength does more than look: finding the reader at the wrap mark, it moves it to the
        // start before reading the length. The position is 43900 before the call and 0 after it.
        EXPECT_EQ(queue.PeekLength(), 40);
        EXPECT_EQ(queue.GetReadPosition(), 0);
        const tRecvUnitRecord* taken = queue.Dequeue();
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->mKind, DATA_UNIT_ZOMBIE);
        EXPECT_EQ(std::vector<uint8_t>(cReliableLayerPacketQueue::GetData(taken),
                                       cReliableLayerPacketQueue::GetData(taken) + 40),
                  data);
        EXPECT_EQ(queue.GetCount(), 0);
        EXPECT_EQ(queue.GetBytes(), 0);
        EXPECT_EQ(queue.Dequeue(), nullptr);
    }

    // An empty queue whose writer must wrap takes its reader to the start instead of a wrap mark.
    cReliableLayerPacketQueue queue;
    ASSERT_TRUE(queue.Init(cReliableLayerPacketQueue::DEFAULT_SIZE, 0));
    const std::vector<uint8_t> filler(100, 1);
    for (int32_t n = 0; n < 439; ++n) ASSERT_NE(queue.Enqueue(filler.data(), 86), nullptr);
    // Draining leaves reader and writer together at 43900, with no unread entry between them and
    // the end.
    while (queue.Dequeue() != nullptr) {
    }
    ASSERT_EQ(queue.GetReadPosition(), 43900);
    ASSERT_NE(queue.Enqueue(data.data(), 40), nullptr);
    // No unread data lies before the end, so the reader can go to the start at once. A mark would
    // only make it stop at a place it no longer has to visit.
    EXPECT_EQ(queue.GetReadPosition(), 0);
    EXPECT_EQ(queue.GetWrapMark(), -1);

    // The history, newest first, stops at the first record never used.
    cReliableLayerPacketQueue fresh;
    ASSERT_TRUE(fresh.Init(1000, 0));
    fresh.Enqueue(data.data(), 40);
    fresh.Enqueue(data.data(), 10);
    fresh.Dequeue();
    testing::internal::CaptureStdout();
    fresh.DumpHistory();
    const std::string dump = testing::internal::GetCapturedStdout();
    // In these lines e is the writer, d the reader and ew the wrap mark. Positions use the rounded
    // sizes, 56 and then 56 + 24 = 80, but the byte count uses the unrounded ones: 54, then 54 +
    // 24 = 78, then 24 after the dequeue. The oldest record, a flush, comes from Init.
    const std::string expected =
        ">>> Snapshot (0): dequeue 1 queued (24 bytes) e=80 d=56 ew=-1\n"
        ">>> Snapshot (1): enqueue 2 queued (78 bytes) e=80 d=0 ew=-1\n"
        ">>> Snapshot (2): enqueue 1 queued (54 bytes) e=56 d=0 ew=-1\n"
        ">>> Snapshot (3): flush 0 queued (0 bytes) e=0 d=0 ew=-1\n";
    EXPECT_EQ(dump.substr(0, expected.size()), expected);
    // The dump prints this phrase even after three ordinary steps, so finding it in a log does not
    // by itself mean that the queue is damaged.
    EXPECT_NE(dump.find("the queue is corrupted"), std::string::npos);
    EXPECT_EQ(dump.find("Snapshot (4)"), std::string::npos);
    fresh.Reset();
    EXPECT_EQ(fresh.GetCount() + fresh.GetBytes() + fresh.GetReadPosition() + fresh.GetWritePosition(), 0);
}

namespace {

// Records what the list hands back without taking ownership: the units stay with the test. Both
// vectors grow together, so mFrom[n] is the peer of mUnits[n].
struct tOwner : cRetransmitUnitOwner {
    void OnUnitsAcknowledged(const tUnitAddress& from, cDataUnit* const* units, int32_t count) override {
        for (int32_t n = 0; n < count; ++n) {
            mUnits.push_back(units[n]);
            mFrom.push_back(from);
        }
    }
    std::vector<cDataUnit*> mUnits;
    std::vector<tUnitAddress> mFrom;
};

// The two peers differ in address and in port, so units reported with the wrong peer cannot go
// unnoticed.
constexpr tUnitAddress PEER_ONE{0x7F000002u, 4000};
constexpr tUnitAddress PEER_TWO{0x7F000003u, 4001};

}  // namespace

TEST(ReliableLayerContainers, TheRetransmitListKeepsItsNodesInOrderAndHandsTheirUnitsOver) {
    tOwner owner;
    cRetransmitList list;
    ASSERT_TRUE(list.Init(3, 0, &owner));
    cDataUnitPadding units[3];
    for (cDataUnitPadding& unit : units) unit.SetHeaderAndAddrs(nullptr, 0, 10, DATA_UNIT_PADDING);
    cDataUnit* const first[] = {&units[0]};
    cDataUnit* const second[] = {&units[1], &units[2]};
    // One header is changed and reused for the three appends. The list has to copy it, otherwise
    // the nodes would all show sequence number 3.
    tReliableLayerHeader header = tReliableLayerHeader::MakeAck(1, 0);
    header.offset = 99;
    ASSERT_TRUE(list.Append(header, first, 1, 0.5f, PEER_ONE));
    header.mSequenceNum = 2;
    ASSERT_TRUE(list.Append(header, second, 2, 0.5f, PEER_TWO));
    header.mSequenceNum = 3;
    ASSERT_TRUE(list.Append(header, nullptr, 0, 0.5f, PEER_ONE));
    EXPECT_FALSE(list.Append(header, nullptr, 0, 0.5f, PEER_ONE)) << "the pool holds three nodes";
    EXPECT_EQ(list.GetCount(), 3);
    // Head, tail and mNext are node indices, not pointers, with -1 for an empty list, so each step
    // goes through GetNode.
    tRetransmitNode* middle = list.GetNode(list.GetNode(list.GetHead())->mNext);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->mHeader.mSequenceNum, 2);
    // The offset of 99 is not kept with the node.
    EXPECT_EQ(middle->mHeader.offset, 0);
    // Two units make 32, so each counts as 16 although it was given a length of 10: the size
    // covers more than the data.
    EXPECT_EQ(middle->mReliableSize, 32);

    // Removing the middle node hands over its two units and keeps the order of the others.
    list.Remove(list.GetNode(list.GetHead())->mNext);
    EXPECT_EQ(owner.mUnits, (std::vector<cDataUnit*>{&units[1], &units[2]}));
    EXPECT_TRUE(owner.mFrom[0] == PEER_TWO && owner.mFrom[1] == PEER_TWO) << "the node's peer comes with its units";
    EXPECT_EQ(list.GetNode(list.GetHead())->mHeader.mSequenceNum, 1);
    EXPECT_EQ(list.GetNode(list.GetTail())->mHeader.mSequenceNum, 3);
    // With the middle node gone, the first must link straight to the last. Sequence numbers 1 and
    // 3 confirm that neither was moved.
    EXPECT_EQ(list.GetNode(list.GetHead())->mNext, list.GetTail());
    char text[512];
    list.Describe(text, sizeof(text));
    EXPECT_EQ(std::string(text),
              "(ACK ) seq num 1 ack num 0 offset 65535 NumSelAck 0 mNewPortNum 0 no peer id 0/0\n"
              "(ACK ) seq num 3 ack num 0 offset 65535 NumSelAck 0 mNewPortNum 0 no peer id 0/0\n");

    // Clearing hands over the rest and gives every node back.
    list.Clear();
    // Two units came from Remove and one from Clear. The third node held none and adds nothing.
    EXPECT_EQ(owner.mUnits.size(), 3u);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), -1);
    // Three appends succeed only if the node freed by Remove and the two freed by Clear are all
    // back in the pool.
    for (int32_t n = 0; n < 3; ++n) EXPECT_TRUE(list.Append(header, nullptr, 0, 0.5f, PEER_ONE)) << n;

    // 80 units are more than a node keeps.
    std::vector<cDataUnit*> many(80, &units[0]);
    // The loop above has used up the pool, so without this the next append would fail for want of
    // a node and the unit limit would not be tested.
    list.Clear();
    testsupport::cAssertRecorder::Clear();
    ASSERT_TRUE(list.Append(header, many.data(), 80, 0.5f, PEER_ONE));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("try to cache more reliable than available sp"));
    // Too many units do not make Append fail: it asserts, returns true and keeps the node with no
    // units at all, not with the first ones that would fit. A caller cannot learn of this from the
    // result.
    EXPECT_EQ(list.GetNode(list.GetHead())->mNumUnits, 0);

    tOutOfSeqSlot slot;
    slot.mUsed = 1;
    slot.mSequence = 4;
    // A byte away from the start of the data, so clearing just the first one would not pass.
    slot.mData[5] = 9;
    slot.mSender = {0x7F000002u, 5};
    slot.ClearSlot();
    EXPECT_EQ(slot.mUsed + slot.mSequence + slot.mLength + slot.mData[5] + slot.mSender.mPort, 0u);
}

TEST(ReliableLayerContainers, TheDataBuffersStoreWhatFitsAndTheirReadersReadEachByteOnce) {
    tDataBufferCreateInfo create;
    tDataBufferInitInfo init;
    init.mBufferSize = 100;
    init.mDelimiter = '\n';

    // A default create info gives the placeholder. Init succeeds, yet both transfers fail and the
    // byte count is -1, not 0, which sets it apart from a real buffer that happens to be empty.
    cDataBufferPlaceholder placeholder(create, nullptr);
    uint8_t bytes[128] = {};
    int32_t count = -1;
    EXPECT_TRUE(placeholder.Init(init));
    EXPECT_FALSE(placeholder.EnqueueDataAsStream(bytes, 10, &count));
    EXPECT_FALSE(placeholder.DequeueDataAsStream(bytes, 10, &count));
    EXPECT_EQ(placeholder.GetBytesHeld(), -1);
    EXPECT_EQ(placeholder.FindDelimiter(), -1);
    EXPECT_EQ(placeholder.GetResourceKind(), 39);

    // A 100-byte stream with 40 held takes 60 of 100 offered; then nothing fits.
    create.mBufferType = cDataBuffer::TYPE_STREAM;
    cDataBufferStream stream(create, nullptr);
    ASSERT_TRUE(stream.Init(init));
    EXPECT_EQ(stream.GetBufferType(), 2);
    uint8_t offered[100];
    for (int32_t n = 0; n < 100; ++n) offered[n] = static_cast<uint8_t>(n);
    ASSERT_TRUE(stream.EnqueueDataAsStream(offered, 40, &count));
    EXPECT_TRUE(stream.EnqueueDataAsStream(offered, 100, &count));
    // A partial store still returns true: of 100 offered, 100 - 40 = 60 are taken. The caller has
    // to look at the count to know that 40 bytes are left over, since false is kept for the case
    // where nothing fits.
    EXPECT_EQ(count, 60);
    EXPECT_FALSE(stream.EnqueueDataAsStream(offered, 1, &count));
    EXPECT_FALSE(stream.HasRoomFor(1));
    // Taking 70 and adding 30 wraps; the bytes come out in order across the end.
    ASSERT_TRUE(stream.DequeueDataAsStream(bytes, 70, &count));
    EXPECT_EQ(count, 70);
    const uint8_t tail[] = {200, 201, '\n', 203};
    // The 70 bytes taken were 0 to 39 of the first store and 0 to 29 of the second, leaving the
    // values 30 to 59. The writer had filled all 100 bytes, so these four go to the start of the
    // storage.
    ASSERT_TRUE(stream.EnqueueDataAsStream(tail, 4, &count));
    // The result is a length that includes the delimiter, counted from the oldest byte held: 30
    // old bytes, 200, 201 and the delimiter itself.
    EXPECT_EQ(stream.FindDelimiter(), 30 + 3);
    ASSERT_TRUE(stream.DequeueDataAsStream(bytes, 100, &count));
    EXPECT_EQ(count, 34);
    EXPECT_EQ(bytes[0], 30);
    EXPECT_EQ(bytes[29], 59);
    EXPECT_EQ(bytes[30], 200);
    EXPECT_EQ(bytes[33], 203);
    EXPECT_FALSE(stream.HasData());
    // No delimiter gives 0, which cannot be confused with a match because a match counts at least
    // the delimiter. The placeholder answers -1 instead.
    EXPECT_EQ(stream.FindDelimiter(), 0);

    // The ring drops only what every reader has read.
    create.mBufferType = cDataBuffer::TYPE_RING;
    cDataBufferRing ring(create, nullptr);
    init.mBufferSize = 128;
    ASSERT_TRUE(ring.Init(init));
    // Readers are known by the place AddReader returns, here 0 and 1, and each has its own offset
    // from the oldest byte held.
    const int32_t first = ring.AddReader(), second = ring.AddReader();
    ASSERT_TRUE(ring.Enqueue(offered, 100, &count));
    ASSERT_TRUE(ring.Dequeue(bytes, 40, &count, second));
    EXPECT_EQ(ring.GetBytesHeld(), 100) << "the first reader has read nothing";
    ASSERT_TRUE(ring.Dequeue(bytes, 30, &count, first));
    // The readers have taken 30 and 40 bytes, so the smaller amount, 30, is dropped. Offsets count
    // from the new oldest byte: 0 for the first reader and 40 - 30 = 10 for the second.
    EXPECT_EQ(ring.GetBytesHeld(), 70);
    EXPECT_EQ(ring.GetReaderOffset(first), 0);
    EXPECT_EQ(ring.GetReaderOffset(second), 10);
    ASSERT_TRUE(ring.Dequeue(bytes, 20, &count, first));
    EXPECT_EQ(bytes[0], 30);
    // The first reader has now taken 50 and the second is the slower one at 40. Ten more bytes are
    // dropped, the second reader's offset falls to 0 and the first stands 10 ahead.
    EXPECT_EQ(ring.GetBytesHeld(), 60);
    EXPECT_EQ(ring.GetReaderOffset(first), 10);
    EXPECT_EQ(ring.GetReaderOffset(second), 0);
    // More than the room left is cut; the write wraps at the end of the storage.
    EXPECT_TRUE(ring.Enqueue(offered, 100, &count));
    // 128 - 60 held leaves room for 68, so the values 0 to 67 are stored behind the old ones.
    EXPECT_EQ(count, 68);
    EXPECT_FALSE(ring.Enqueue(offered, 1, &count));
    EXPECT_EQ(ring.GetBytesWaiting(second), 128);
    ASSERT_TRUE(ring.Dequeue(bytes, 128, &count, second));
    // The second reader still had the values 40 to 99 to read, which fill bytes 0 to 59. The new
    // data follows from byte 60, beginning at 0 and ending at 67.
    EXPECT_EQ(bytes[59], 99);
    EXPECT_EQ(bytes[60], 0);
    EXPECT_EQ(bytes[127], 67);
    ASSERT_TRUE(ring.Dequeue(bytes, 128, &count, first));
    // The first reader was 10 bytes ahead, so it gets 128 - 10 = 118. Asking for more than is
    // waiting is no error; the count tells how much came.
    EXPECT_EQ(count, 118);
    EXPECT_EQ(ring.GetBytesHeld(), 0) << "every reader has read everything";
    EXPECT_FALSE(ring.HasDataFor(first));
    EXPECT_FALSE(ring.Dequeue(bytes, 1, &count, 5)) << "a free reader place takes nothing";
    // Places are handed out in order. Two are taken, so the rest run from 2 to 7, and a ninth
    // reader gets -1.
    for (int32_t n = 2; n < cDataBufferRing::MAX_READERS; ++n) EXPECT_EQ(ring.AddReader(), n);
    EXPECT_EQ(ring.AddReader(), -1);
    EXPECT_EQ(ring.GetNumReaders(), 8);
    ring.Shutdown();
    // Shutdown leaves the ring in the state that allows its deletion, even with eight readers
    // still registered.
    EXPECT_EQ(ring.GetState(), cOnlineResource::STATE_SAFE_TO_DELETE);
}
