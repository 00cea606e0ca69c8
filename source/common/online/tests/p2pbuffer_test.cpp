// The P2P buffer: each store's order, the reliable rings' acknowledgement and removal rules, the pull of
// file segments, and the refusals that keep a store from blocking.
#include "source/common/online/p2p/p2pbuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/networkfilesystem.h"

namespace {

// PEER_A is on link 0 when a test begins; PEER_B is a second destination without a link until a
// test gives it one.
constexpr tUnitAddress PEER_A{0x7F000002u, 4000};
constexpr tUnitAddress PEER_B{0x7F000003u, 4001};

tSendDestinations To(std::initializer_list<tUnitAddress> peers) {
    tSendDestinations to;
    for (const tUnitAddress& peer : peers) to.mAddrs[to.mCount++] = peer;
    return to;
}

// An event of one byte (EVENT_BYTE): the least a receiver takes.
tBroadcastMessage Envelope(uint32_t word) {
    tBroadcastMessage message;
    message.mFlags = tBroadcastMessage::FLAG_NO_POSITION | 1u;
    message.mWord = word;
    return message;
}
const uint8_t EVENT_BYTE[1] = {0x42};

// Hands out the segments a test queues, each for link 0, and records the handles cleaned.
class cQueuedFileSystem : public cNetworkFileSystem {
public:
    bool HasPendingOutboundData() const override { return mNext < mSegments.size(); }
    // Neither the link nor the limit narrows what is returned: a segment larger than dataLimit
    // still comes out, which is how the oversized ones reach the buffer. The limit is recorded
    // when a segment goes out, so mLimits has one entry for each segment pulled.
    bool GetOutboundDataByLinkID(int32_t, int32_t dataLimit, tNFSSegment* segment) override {
        if (mNext >= mSegments.size()) return false;
        mLimits.push_back(dataLimit);
        *segment = mSegments[mNext++];
        return true;
    }
    void CleanAndTrySend(int32_t handle) override { mCleaned.push_back(handle); }
    void Add(int32_t handle, int32_t size, bool last) {
        tNFSSegment segment;
        // The handle takes the low 9 bits and the size the bits above: handle 5 with 100 bytes
        // gives 5 + 100 * 512 = 51205. A handle of 512 or more would run into the size.
        segment.mHeaderWord = static_cast<uint32_t>(handle) | (static_cast<uint32_t>(size) << 9);
        segment.mTotalSize = 4000;
        // The segments share one block owned by this file system, so a size has to stay within its
        // 2048 bytes.
        segment.mData = mBytes;
        segment.mLast = last;
        mSegments.push_back(segment);
    }
    std::vector<tNFSSegment> mSegments;
    size_t mNext = 0;
    std::vector<int32_t> mLimits;
    std::vector<int32_t> mCleaned;
    uint8_t mBytes[2048] = {};
};

class cAnyMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

class P2PBufferTest : public ::testing::Test {
protected:
    P2PBufferTest() {
        mLinks.SetPeer(0, PEER_A, 0);
        mInit.mHeap = 0;
        mInit.mZombieCapacity = 300;
        // The tests count on these capacities: 160 events fill the ring, 14 players put the last
        // actor index at 13, and the 200 for file segments shows in the statistics text.
        mInit.mEventCapacity = 160;
        mInit.mPlayerCapacity = 14;
        mInit.mPropCapacity = 300;
        mInit.mNFSCapacity = 200;
        mInit.mLinkManager = &mLinks;
        mInit.mNetworkFileSystem = &mFiles;
        mInit.mVoiceCapacity = 50;
        testsupport::cAssertRecorder::Clear();
    }
    ~P2PBufferTest() override { SetOnlineSessionState(true, nullptr); }

    // Builds the buffer from mInit as it stands, so a test changes mInit beforehand. A second call
    // replaces the buffer and ends the life of the one returned earlier.
    cP2PBuffer& Started() {
        mBuffer = std::make_unique<cP2PBuffer>(mInit);
        mBuffer->Start();
        return *mBuffer;
    }
    // GetSendData answers true also when there is nothing to hand out; a null unit with size 0
    // then says so. The size starts at -1, so the check also proves that it was written.
    cDataUnit* Take(int32_t kind, int32_t bufferSize = 1090) {
        cDataUnit* unit = nullptr;
        int32_t size = -1;
        EXPECT_TRUE(mBuffer->GetSendData(kind, bufferSize, &unit, &size));
        EXPECT_EQ(size, unit != nullptr ? unit->GetTotalSize() : 0);
        return unit;
    }

    cLinkManager mLinks;
    cQueuedFileSystem mFiles;
    cP2PBuffer::tInit mInit;
    // Declared last and so destroyed first, while the link manager and the file system it was
    // given still exist.
    std::unique_ptr<cP2PBuffer> mBuffer;
};

TEST_F(P2PBufferTest, EventRingRefusesWhenFullAndReusesTheSlotOnceTheHeadIsAcknowledgedByAll) {
    cP2PBuffer& buffer = Started();
    cDataUnitEvent* head = nullptr;
    // Words 0 to 159 fill the ring exactly; a further event is refused with null instead of
    // waiting for room.
    for (int32_t n = 0; n < 160; ++n) {
        cDataUnitEvent* unit = buffer.StoreEvent(Envelope(n), EVENT_BYTE, To({PEER_A, PEER_B}));
        ASSERT_NE(unit, nullptr) << n;
        if (n == 0) head = unit;
    }
    EXPECT_FALSE(buffer.HasEventRoom(1));
    EXPECT_EQ(buffer.StoreEvent(Envelope(160), EVENT_BYTE, To({PEER_A})), nullptr);
    ASSERT_EQ(Take(DATA_UNIT_EVENT), head);

    // One of two destinations is not enough; the second releases the head and its slot.
    cDataUnit* acknowledged[] = {head};
    EXPECT_TRUE(buffer.AcknowledgeUnits(PEER_A, acknowledged, 1));
    EXPECT_EQ(buffer.StoreEvent(Envelope(161), EVENT_BYTE, To({PEER_A})), nullptr);
    buffer.OnUnitsAcknowledged(PEER_B, acknowledged, 1);
    EXPECT_TRUE(buffer.HasEventRoom(1));
    // Slots are reused in place, so the pointer held since the first event now shows event 162. A
    // unit's pointer stands for its event only until the unit is released.
    EXPECT_EQ(buffer.StoreEvent(Envelope(162), EVENT_BYTE, To({PEER_A})), head) << "the freed slot";
    EXPECT_EQ(head->GetMessage().mWord, 162u);
    char text[64];
    buffer.GetStatsText(text, sizeof(text));
    EXPECT_STREQ(text, "event 0/160/160, nfs 0/0/200");
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(P2PBufferTest, EventWhoseDestinationsAllLeftIsSkippedAndReleased) {
    cP2PBuffer& buffer = Started();
    cDataUnitEvent* first = buffer.StoreEvent(Envelope(1), EVENT_BYTE, To({PEER_B}));
    cDataUnitEvent* second = buffer.StoreEvent(Envelope(2), EVENT_BYTE, To({PEER_A}));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The first event was meant for PEER_B alone, so nobody is left to acknowledge it. As the head
    // it goes at once, which leaves the second.
    buffer.CleanDataToAddr(PEER_B);
    EXPECT_EQ(buffer.GetEventSendInfo().mQueued, 1) << "the head had no destination left and was released";
    EXPECT_EQ(Take(DATA_UNIT_EVENT), second);
    // The second event is still in the ring, waiting for its acknowledgement, but HasData speaks
    // of what is yet to be handed out.
    EXPECT_FALSE(buffer.HasData(DATA_UNIT_EVENT));

    // A removed unit behind the head waits for the head, is never handed out, and goes with it.
    cDataUnitEvent* third = buffer.StoreEvent(Envelope(3), EVENT_BYTE, To({PEER_B}));
    cDataUnitEvent* fourth = buffer.StoreEvent(Envelope(4), EVENT_BYTE, To({PEER_A}));
    buffer.CleanDataToAddr(PEER_B);
    // The second event is handed out but not acknowledged, so it holds the head; the third has
    // lost its destination and the fourth is new: three queued, one of them removed.
    EXPECT_EQ(buffer.GetEventSendInfo().mQueued, 3);
    EXPECT_EQ(buffer.GetEventSendInfo().mFullyRemoved, 1);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(Take(DATA_UNIT_EVENT), fourth) << "the removed unit is skipped";
    // Acknowledging the second moves the head past the third to the fourth, whose own
    // acknowledgement empties the ring.
    cDataUnit* acknowledged[] = {second, fourth};
    buffer.OnUnitsAcknowledged(PEER_A, acknowledged, 2);
    EXPECT_EQ(buffer.GetEventSendInfo().mQueued, 0);
    EXPECT_EQ(buffer.GetEventSendInfo().mFullyRemoved, 0);
    EXPECT_EQ(buffer.GetEventSendInfo().mHandedOut, 0);
}

// A peer that acknowledged an event and then left takes its acknowledgement with it: the event waits for
// the peer that has not acknowledged it, whichever of the leaving peer's endpoint and its entries goes
// first; a peer's acknowledgement counts once.
TEST_F(P2PBufferTest, AnEventWaitsForItsOtherPeerWhenOneThatAcknowledgedItLeaves) {
    cP2PBuffer& buffer = Started();
    // Both orders run on one buffer, so a round has to leave the ring empty for the next.
    for (bool endpointFirst : {true, false}) {
        SCOPED_TRACE(endpointFirst ? "the endpoint gives the unit up, then the peer's entries go"
                                   : "the peer's entries go, then its endpoint gives the unit up");
        cDataUnitEvent* unit = buffer.StoreEvent(Envelope(1), EVENT_BYTE, To({PEER_A, PEER_B}));
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(Take(DATA_UNIT_EVENT), unit);
        cDataUnit* acknowledged[] = {unit};
        if (endpointFirst) {
            buffer.OnUnitsAcknowledged(PEER_A, acknowledged, 1);
            buffer.OnUnitsAcknowledged(PEER_A, acknowledged, 1);
            EXPECT_EQ(unit->GetAckCount(), 1) << "one peer, one acknowledgement";
            // PEER_A's acknowledgement is taken back along with its destination: the count falls
            // from 1 to 0 and one destination is left. Were the 1 kept, it would match that one
            // destination, and the event would be released without PEER_B having acknowledged it.
            buffer.CleanDataToAddr(PEER_A);
        } else {
            buffer.CleanDataToAddr(PEER_A);
            // PEER_A is no longer a destination, so its late acknowledgement is not counted.
            buffer.OnUnitsAcknowledged(PEER_A, acknowledged, 1);
        }
        EXPECT_EQ(buffer.GetEventSendInfo().mQueued, 1) << "PEER_B has not acknowledged it";
        EXPECT_EQ(unit->GetAckCount(), 0);
        buffer.OnUnitsAcknowledged(PEER_B, acknowledged, 1);
        EXPECT_EQ(buffer.GetEventSendInfo().mQueued, 0);
        EXPECT_EQ(buffer.GetEventSendInfo().mHandedOut, 0);
    }
}

// A segment its peer acknowledged before leaving counts once for its handle: the handle's last
// segment still finishes the transfer.
TEST_F(P2PBufferTest, ASegmentAcknowledgedBeforeItsPeerLeftCountsOnceForItsHandle) {
    cAnyMesh mesh;
    SetOnlineSessionState(false, &mesh);
    mFiles.Add(7, 100, false);
    mFiles.Add(7, 100, false);
    cP2PBuffer& buffer = Started();
    cDataUnit* first = Take(DATA_UNIT_NFS);
    cDataUnit* second = Take(DATA_UNIT_NFS);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The later segment is acknowledged before the head, so it is still in the ring behind the
    // first one when the peer leaves.
    cDataUnit* acknowledged[] = {second};
    EXPECT_TRUE(buffer.AcknowledgeUnits(PEER_A, acknowledged, 1));
    // The first segment loses its destination and counts as acknowledged; the second was counted
    // before. That makes two counts for two segments, where counting the second again would make
    // three.
    buffer.CleanDataToAddr(PEER_A);
    EXPECT_EQ(buffer.GetNFSSendInfo().GetQueued(), 0);

    // The transfer goes on to the peer now on link 0 and ends with its last segment.
    mLinks.SetPeer(0, PEER_B, 0);
    mFiles.Add(7, 100, true);
    cDataUnit* last = Take(DATA_UNIT_NFS);
    ASSERT_NE(last, nullptr);
    cDataUnit* lastAcknowledged[] = {last};
    EXPECT_TRUE(buffer.AcknowledgeUnits(PEER_B, lastAcknowledged, 1));
    EXPECT_EQ(mFiles.mCleaned, (std::vector<int32_t>{7}));
}

TEST_F(P2PBufferTest, PropsAndZombiesGoNewestFirstAndPlayersByActorIndex) {
    cP2PBuffer& buffer = Started();
    const uint8_t data[4] = {1, 2, 3, 4};
    for (int32_t id : {10, 11, 12}) {
        tPropSendRecord prop;
        prop.mPropId = id;
        prop.mDataSize = 4;
        ASSERT_NE(buffer.StoreProp(prop, data, To({PEER_A})), nullptr);
        tZombieDeadReckonSnapshot record;
        record.mHeading = static_cast<float>(id);
        ASSERT_NE(buffer.StoreZombie(id, record, To({PEER_A})), nullptr);
    }
    for (int32_t id : {12, 11, 10}) {
        auto* prop = static_cast<cDataUnitProp*>(Take(DATA_UNIT_PROP));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetPropId(), id);
        EXPECT_EQ(prop->GetSize(), 4 + cDataUnitProp::PROP_HEADER_SIZE);
        auto* zombie = static_cast<cDataUnitZombie*>(Take(DATA_UNIT_ZOMBIE));
        ASSERT_NE(zombie, nullptr);
        EXPECT_EQ(zombie->GetZombieId(), id);
        EXPECT_EQ(zombie->GetRecord().mHeading, static_cast<float>(id));
    }
    EXPECT_FALSE(buffer.HasData(DATA_UNIT_PROP) || buffer.HasData(DATA_UNIT_ZOMBIE));

    tPlayerUnitState first, second;
    first.mPosition[0] = 1.0f;
    second.mPosition[0] = 2.0f;
    ASSERT_NE(buffer.StorePlayer(3, &first, To({PEER_A})), nullptr);
    ASSERT_NE(buffer.StorePlayer(3, &second, To({PEER_A})), nullptr);
    EXPECT_EQ(buffer.StorePlayer(14, &first, To({PEER_A})), nullptr) << "no actor index 14";
    EXPECT_EQ(buffer.StorePlayer(4, nullptr, To({PEER_A})), nullptr);
    // Two stores for actor 3 give two units, yet both carry 2.0: the state is kept by actor index,
    // so the second store overwrote the first.
    for (int32_t n = 0; n < 2; ++n) {
        auto* player = static_cast<cDataUnitPlayer*>(Take(DATA_UNIT_PLAYER));
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetPlayerId(), 3);
        EXPECT_EQ(player->GetState().mPosition[0], 2.0f);
    }
    EXPECT_EQ(Take(DATA_UNIT_PLAYER), nullptr);

    // What was not sent this frame is dropped; the reliable ring keeps its events.
    buffer.StorePlayer(1, &first, To({PEER_A}));
    tPropSendRecord prop;
    buffer.StoreProp(prop, data, To({PEER_A}));
    buffer.StoreZombie(1, tZombieDeadReckonSnapshot(), To({PEER_A}));
    buffer.StoreEvent(Envelope(1), EVENT_BYTE, To({PEER_A}));
    buffer.DiscardUnreliableData();
    EXPECT_FALSE(buffer.HasData(DATA_UNIT_PLAYER) || buffer.HasData(DATA_UNIT_PROP) ||
                 buffer.HasData(DATA_UNIT_ZOMBIE));
    EXPECT_TRUE(buffer.HasData(DATA_UNIT_EVENT));
}

TEST_F(P2PBufferTest, FileSegmentsArePulledForLinkZeroAndALeavingPeerCountsAsAcknowledged) {
    cAnyMesh mesh;
    SetOnlineSessionState(false, &mesh);
    mFiles.Add(5, 100, false);
    mFiles.Add(5, 100, true);
    mFiles.Add(6, 100, true);
    cP2PBuffer& buffer = Started();
    EXPECT_TRUE(buffer.HasData(DATA_UNIT_NFS));
    std::vector<cDataUnit*> sent;
    for (int32_t n = 0; n < 3; ++n) sent.push_back(Take(DATA_UNIT_NFS));
    ASSERT_TRUE(sent[0] != nullptr && sent[1] != nullptr && sent[2] != nullptr);
    // Each pull asks for at most 1076 bytes, 14 fewer than the 1090 that Take offers, so the limit
    // follows from the send buffer and not from the segment's 100 bytes.
    EXPECT_EQ(mFiles.mLimits, (std::vector<int32_t>{1076, 1076, 1076}));
    EXPECT_EQ(sent[0]->GetNumAddrs(), 1);
    EXPECT_TRUE(sent[0]->GetAddrs()[0] == PEER_A);

    // Handle 5's two segments: one acknowledged, the other's peer leaves; only then is it cleaned.
    cDataUnit* first[] = {sent[0]};
    EXPECT_TRUE(buffer.AcknowledgeUnits(PEER_A, first, 1));
    EXPECT_TRUE(mFiles.mCleaned.empty());
    buffer.CleanDataToAddr(PEER_A);
    // PEER_A's leaving stands in for the acknowledgement of sent[1] and sent[2]: handle 5 gets its
    // second and last segment, handle 6 its single one.
    EXPECT_EQ(mFiles.mCleaned, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(buffer.GetNFSSendInfo().GetQueued(), 0);

    // A handle the ring does not keep ends the acknowledgement with failure.
    EXPECT_FALSE(buffer.AcknowledgeUnits(PEER_A, first, 1));
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(P2PBufferTest, OversizedVoiceAndSegmentsAreRefusedAtTheStore) {
    cAnyMesh mesh;
    SetOnlineSessionState(false, &mesh);
    cP2PBuffer& buffer = Started();
    tVoiceRecord voice;
    EXPECT_EQ(buffer.StoreVoice(voice, 1053, To({PEER_A})), nullptr) << "its unit would be 1091 bytes";
    // A voice unit adds 38 bytes to its data: 1052 + 38 = 1090 just fits, while 1053 would give
    // 1091.
    ASSERT_NE(buffer.StoreVoice(voice, 1052, To({PEER_A})), nullptr);
    ASSERT_NE(buffer.StoreVoice(voice, 10, To({PEER_A})), nullptr);
    cDataUnit* unit = Take(DATA_UNIT_VOICE);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetTotalSize(), 1090);
    EXPECT_NE(Take(DATA_UNIT_VOICE), nullptr) << "the queue moves on";

    mFiles.Add(1, 1265, true);
    mFiles.Add(2, 1264, true);
    // The test's file system does not apply the limit, so 1265 bytes reach the store, which takes
    // at most 1264. The segment is already pulled and is dropped, so the next call gets the second
    // one instead of meeting this one again.
    EXPECT_EQ(Take(DATA_UNIT_NFS), nullptr);
    EXPECT_EQ(buffer.GetNFSSendInfo().GetQueued(), 0) << "the oversized segment is not kept";
    EXPECT_EQ(Take(DATA_UNIT_NFS), nullptr) << "1264 bytes are kept but do not fit 1090";
    EXPECT_EQ(buffer.GetNFSSendInfo().GetQueued(), 1);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(P2PBufferTest, StateGatesHandingOutAndPaddingIsNeverStored) {
    cP2PBuffer& buffer = Started();
    ASSERT_NE(buffer.StoreEvent(Envelope(1), EVENT_BYTE, To({PEER_A})), nullptr);
    cDataUnit* unit = nullptr;
    int32_t size = -1;
    // False is the answer for a kind without a store; a store with nothing to give answers true
    // with a null unit.
    EXPECT_FALSE(buffer.GetSendData(DATA_UNIT_PADDING, 1090, &unit, &size));
    EXPECT_FALSE(buffer.HasData(DATA_UNIT_PADDING));
    // An event was stored above, yet in this state nothing is handed out. Unit and size are still
    // written, the size going from -1 to 0.
    buffer.SetState(cP2PBuffer::STATE_ALLOCATED);
    EXPECT_TRUE(buffer.GetSendData(DATA_UNIT_EVENT, 1090, &unit, &size));
    EXPECT_EQ(unit, nullptr);
    EXPECT_EQ(size, 0);
    buffer.SetState(7);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("SetState access out of bound"));
    EXPECT_EQ(buffer.GetState(), cP2PBuffer::STATE_ALLOCATED);
    // Started again first, so that the Allocated state seen afterwards comes from Flush, which
    // also drops the stored event.
    buffer.Start();
    buffer.Flush();
    EXPECT_EQ(buffer.GetState(), cP2PBuffer::STATE_ALLOCATED);
    EXPECT_FALSE(buffer.HasAnyData());

    // A store without capacity fails the initialisation: the buffer is Inactive.
    mInit.mPropCapacity = 0;
    cP2PBuffer failed(mInit);
    // The constructor gives no result, so the state is how a caller learns of the failure; storing
    // a prop in such a buffer then answers null.
    EXPECT_EQ(failed.GetState(), cP2PBuffer::STATE_INACTIVE);
    tPropSendRecord prop;
    EXPECT_EQ(failed.StoreProp(prop, nullptr, To({PEER_A})), nullptr);
}

}  // namespace
