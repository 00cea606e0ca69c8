// Broadcast events through the game object's dispatch: packed, rebuilt from their own bytes, checked for
// length, sender and sequence, and routed; the packet buffer keeps every access inside its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using gametest::cGameWorld;

// One handler call, copied out so that a test can look at it after the dispatch has returned.
// mAction stays -1 for types other than the day-night transition. mEvent serves as an identity to
// compare with the sender's event and is not dereferenced by the tests.
struct tDelivery {
    int32_t mType;
    int32_t mUser;
    int32_t mSequence;
    int32_t mAction;
    const cBroadcastEvent* mEvent;
};

// One list shared by the whole test program, so each test of the fixture depends on SetUp emptying
// it.
std::vector<tDelivery>& Deliveries() {
    static std::vector<tDelivery> deliveries;
    return deliveries;
}

void RecordDelivery(cScene*, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    int32_t action = -1;
    // The cast trusts the envelope's type to name the event's real class. That is why the dispatch
    // has to refuse an envelope whose type differs from the event's.
    if (envelope.GetType() == BROADCAST_TYPE_DAY_NIGHT_TRANSITION) {
        action = static_cast<cDayNightTransitionBroadcastEvent*>(event)->mAction;
    }
    Deliveries().push_back({envelope.GetType(), event->GetHeaderUser(), event->GetHeaderSequence(), action, event});
}

// Stands in for the connection to the peers: it copies the flags and bytes of each send, so the
// tests can compare them after Broadcast has returned.
class cRecordingMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage& envelope, const uint8_t* bytes, int32_t length) override {
        mFlags.push_back(envelope.mFlags);
        mPackets.emplace_back(bytes, bytes + length);
    }
    std::vector<uint32_t> mFlags;
    std::vector<std::vector<uint8_t>> mPackets;
};

class EventDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        Deliveries().clear();
        for (int32_t type : {BROADCAST_TYPE_DAY_NIGHT_TRANSITION, BROADCAST_TYPE_SYNC_POINT,
                             BROADCAST_TYPE_LEVEL_TRANSITION, BROADCAST_TYPE_DEBUG, BROADCAST_TYPE_NPC_PARTY}) {
            mWorld.Broadcasts().SetHandler(type, RecordDelivery);
        }
        // The report count keeps running from test to test, so the tests work with the difference
        // from this starting value.
        mDesyncsBefore = GetDesyncReportCount();
    }

    // A received event: the header byte, then its fields.
    void Receive(int32_t type, std::vector<uint8_t> bytes, int32_t sender, int32_t envelopeLength = -1) {
        tBroadcastMessage envelope;
        // The type sits in bits 8 to 15 of the flag word, so type 133 becomes 0x8500, and the
        // length goes into the low byte. The two destination flags ask for delivery on this
        // machine; the network flag is left out.
        envelope.mFlags = (static_cast<uint32_t>(type) << 8) | tBroadcastMessage::FLAG_TO_SCENE |
                          tBroadcastMessage::FLAG_TO_ACTIVE_OBJECT;
        // The envelope's length can be made to differ from the bytes handed over, as when a peer
        // claims 200 bytes but sends 2. The real count goes to BroadcastEvent separately.
        envelope.SetLength(envelopeLength < 0 ? static_cast<int32_t>(bytes.size()) : envelopeLength);
        mWorld.Game().BroadcastEvent(envelope, nullptr, bytes.data(), type, static_cast<int32_t>(bytes.size()),
                                     cGame::EVENT_INCOMING, sender);
    }
    // The user takes the top two bits and the sequence the low six: Header(1, 5) is 64 + 5 = 0x45.
    // A sequence above 63 would spill into the user bits.
    static uint8_t Header(int32_t user, int32_t sequence) { return static_cast<uint8_t>(user * 64 + sequence); }
    int32_t NewDesyncs() const { return GetDesyncReportCount() - mDesyncsBefore; }

    // The event statistics are kept only when asked for as the world's broadcast manager is built.
    struct tStatisticsOn {
        tStatisticsOn() { gConfig.online_display_event_metrics = 1; }
        ~tStatisticsOn() { gConfig.online_display_event_metrics = 0; }
    } mStatisticsOn;
    // Must stay declared after mStatisticsOn. Members are built in declaration order, so the
    // switch is on before the world's broadcast manager exists, and it is turned off again after
    // the world is gone.
    cGameWorld mWorld;
    int32_t mDesyncsBefore = 0;
};

TEST_F(EventDispatch, OutgoingEventIsDeliveredAsTheCopyRebuiltFromItsOwnBytes) {
    cRecordingMesh mesh;
    // The first argument makes this machine the host. The event keeps its default host-only
    // routing, which on a host both sends and delivers.
    SetOnlineSessionState(true, &mesh);
    cDayNightTransitionBroadcastEvent event;
    event.mAction = 1;
    mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);

    ASSERT_EQ(Deliveries().size(), 1u);
    const tDelivery& delivered = Deliveries()[0];
    EXPECT_NE(delivered.mEvent, &event);  // a rebuilt copy, what a peer would see
    EXPECT_EQ(delivered.mAction, 1);
    EXPECT_EQ(delivered.mUser, 0);
    EXPECT_EQ(delivered.mSequence, 1);  // the first sent event of user 0
    ASSERT_EQ(mesh.mPackets.size(), 1u);
    // The header byte is 0 * 64 + 1 for user 0 and sequence 1; the second byte is the action.
    EXPECT_EQ(mesh.mPackets[0], (std::vector<uint8_t>{0x01, 0x01}));
    // The low byte of the flags is the packed length, here the header and the action, and the next
    // byte is the type.
    EXPECT_EQ(mesh.mFlags[0] & 0xFFu, 2u);
    EXPECT_EQ((mesh.mFlags[0] >> 8) & 0xFFu, 133u);
    EXPECT_NE(mesh.mFlags[0] & tBroadcastMessage::FLAG_TO_NETWORK, 0u);
    ASSERT_NE(mWorld.Broadcasts().GetStats(), nullptr);
    EXPECT_EQ(mWorld.Broadcasts().GetStats()->mTypeRecords[0][133].mEvents, 1);
    // The statistics count the event's own two bytes, without the envelope that precedes them on
    // the wire.
    EXPECT_EQ(mWorld.Broadcasts().GetStats()->mTotals[0].mBytes, 2);
    EXPECT_EQ(mWorld.Game().GetDispatchDepth(), 0);
}

TEST_F(EventDispatch, SixtyFourthEventOfAUserCarriesSequenceZero) {
    // The count is raised before it is stamped, so the first event carries 1 and the 63rd carries
    // 63. The 64th would need 64, which does not fit in six bits and wraps to 0.
    for (int32_t i = 0; i < 64; ++i) {
        cGenericBroadcastEvent event(BROADCAST_TYPE_DEBUG);
        mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);
    }
    ASSERT_EQ(Deliveries().size(), 64u);
    EXPECT_EQ(Deliveries()[62].mSequence, 63);
    EXPECT_EQ(Deliveries()[63].mSequence, 0);
}

TEST_F(EventDispatch, NetOnlyEventIsSentButNotDeliveredHere) {
    cRecordingMesh mesh;
    SetOnlineSessionState(true, &mesh);
    cDayNightTransitionBroadcastEvent event;
    // Replaces the event's default routing, under which a host would also deliver it to itself.
    event.mRoutingMode = BROADCAST_NET_ONLY;
    mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(mesh.mPackets.size(), 1u);
}

TEST_F(EventDispatch, IncomingEventsInStepAreDeliveredAndAGapIsADesync) {
    // User 1's count starts at 0, so the first event in step carries 1.
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(1, 1), 0x02}, 1);
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].mAction, 2);
    EXPECT_EQ(NewDesyncs(), 0);

    // Sequence 3 where 2 is expected: reported; outside a connected session it is still delivered.
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(1, 3), 0x02}, 1);
    EXPECT_EQ(NewDesyncs(), 1);
    EXPECT_STREQ(GetLastDesyncText(), "broadcast sequence number");
    EXPECT_EQ(Deliveries().size(), 2u);

    // Inside a connected session the report ends the session and the event is dropped.
    cRecordingMesh mesh;
    SetOnlineSessionState(true, &mesh);
    // Sequence 9 is out of step whichever way the earlier gap left the count, so this case does
    // not depend on how the dispatch picks up again after a desync.
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(1, 9), 0x02}, 1);
    EXPECT_EQ(NewDesyncs(), 2);
    EXPECT_EQ(Deliveries().size(), 2u);
    EXPECT_TRUE(mesh.mPackets.empty());  // incoming events are never sent on
}

TEST_F(EventDispatch, MalformedIncomingEventsAreRejectedWithoutReadingPastTheirBytes) {
    struct tCase {
        const char* mName;
        int32_t mType;
        std::vector<uint8_t> mBytes;
        int32_t mEnvelopeLength;  // -1: the bytes received
    };
    // The peer numbers every event it sends, these four as well.
    const tCase cases[] = {
        // LevelTransition action 0 needs 74 more bytes than these two.
        {"truncated fields", BROADCAST_TYPE_LEVEL_TRANSITION, {Header(1, 1), 0x00}, -1},
        {"one byte too many", BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(1, 2), 0x02, 0x00}, -1},
        {"envelope longer than received", BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(1, 3), 0x02}, 200},
        {"no bytes at all", BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {}, -1},
    };
    // The cases run in order against the same world, because each one uses up a place in user 1's
    // sequence. For the empty case data() may be null, so the dispatch has to go by the length
    // before it touches the bytes.
    for (const tCase& entry : cases) {
        Deliveries().clear();
        int32_t before = GetDesyncReportCount();
        Receive(entry.mType, entry.mBytes, 1, entry.mEnvelopeLength);
        EXPECT_TRUE(Deliveries().empty()) << entry.mName;
        EXPECT_EQ(GetDesyncReportCount() - before, 1) << entry.mName;
        // The text shows which check refused the event: it failed at unpacking, not at the
        // sequence check, which reports "broadcast sequence number".
        EXPECT_STREQ(GetLastDesyncText(), "error unpacking, why?? discarding...") << entry.mName;
    }
    // Each refused event still took its place in user 1's sequence: the peer's next event, its fifth,
    // is in step and accepted without a report.
    Deliveries().clear();
    const int32_t before = GetDesyncReportCount();
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(1, 5), 0x02}, 1);
    EXPECT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(GetDesyncReportCount(), before) << GetLastDesyncText();
}

TEST_F(EventDispatch, HeaderClaimingAnotherUserThanTheConnectionIsDropped) {
    // A peer on user 1's connection names the local user to skip the sequence check.
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(0, 40), 0x02}, 1);
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(NewDesyncs(), 1);
}

TEST_F(EventDispatch, EventsOfTheLocalUserAreNotSequenceChecked) {
    // Here the header and the sender agree on user 0, so sequence 40 is accepted although nothing
    // came before it.
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(0, 40), 0x02}, 0);
    EXPECT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(NewDesyncs(), 0);
}

TEST_F(EventDispatch, UserOutsideTheSessionAlwaysFailsTheCheck) {
    // A user outside the session has the count -1. Neither 0 nor 1 matches it, and a failed check
    // does not raise it, so the user cannot get into step by sending more events.
    mWorld.Broadcasts().SetUserInSession(2, false);
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(2), -1);
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(2, 0), 0x02}, 2);
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(2, 1), 0x02}, 2);
    EXPECT_EQ(NewDesyncs(), 2);
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(2), -1);  // never advanced
}

TEST_F(EventDispatch, InboundSwitchDiscardsEverythingEvenSyncPoints) {
    mWorld.Game().DisableInboundNetworkEvents();
    cSyncPointBroadcastEvent sync;
    // A sync point packs into 18 bytes: the header, its type and two 64-bit words.
    std::vector<uint8_t> bytes(18, 0);
    bytes[0] = Header(1, 1);
    Receive(BROADCAST_TYPE_SYNC_POINT, bytes, 1);
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(1), 0);  // discarded before any work
    mWorld.Game().EnableInboundNetworkEvents();
    // The same bytes work the second time because the discarded copy did not use up sequence 1.
    Receive(BROADCAST_TYPE_SYNC_POINT, bytes, 1);
    EXPECT_EQ(Deliveries().size(), 1u);
}

TEST_F(EventDispatch, WithNetworkEventsOffOnlySyncPointsAndHostBootAreProcessed) {
    // Unlike the inbound switch, this one drops an event late, after it has been unpacked and
    // counted. The peers therefore stay in step while events are off.
    mWorld.Game().DisableNetworkEvents(1, 0);
    Receive(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, {Header(1, 1), 0x02}, 1);
    EXPECT_TRUE(Deliveries().empty());
    // The discarded event was still rebuilt and checked, so its sequence number counted.
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(1), 1);
    std::vector<uint8_t> sync(18, 0);
    // Sequence 2, because the discarded event took 1; sending 1 again would be reported as a
    // desync.
    sync[0] = Header(1, 2);
    Receive(BROADCAST_TYPE_SYNC_POINT, sync, 1);
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].mType, BROADCAST_TYPE_SYNC_POINT);
    EXPECT_EQ(NewDesyncs(), 0);
}

TEST_F(EventDispatch, TypeAboveTheTableDeliversNothing) {
    // The names end at type 157, but the envelope's type byte can hold up to 255, so a peer can
    // send 158 and the lookup has to check its bound.
    Receive(158, {Header(1, 1)}, 1);
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_STREQ(cBroadcastEvent::GetTypeName(158), "invalid");
    // As an unsigned value -1 becomes 0xFFFFFFFF, so a check against the upper bound alone also
    // catches negative types.
    EXPECT_STREQ(cBroadcastEvent::GetTypeName(static_cast<uint32_t>(-1)), "invalid");
    EXPECT_STREQ(cBroadcastEvent::GetTypeName(0), "NetMessage");
    EXPECT_STREQ(cBroadcastEvent::GetTypeName(157), "RemotePlayerReady");
    EXPECT_STREQ(cBroadcastEvent::GetTypeName(131), "NPCPartyEvent");
}

TEST_F(EventDispatch, EnablingWithAResetPendingZeroesTheSequencesOnce) {
    mWorld.Broadcasts().IncrementSequence(1);
    mWorld.Broadcasts().IncrementSequence(3);
    mWorld.Game().SetSequenceResetPending();
    mWorld.Game().DisableNetworkEvents(0, 0);
    mWorld.Game().EnableNetworkEvents();
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(1), 0);
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(3), 0);
    mWorld.Broadcasts().IncrementSequence(1);
    // The first enable used up the pending reset. A second enable must keep the counts, or this
    // machine would expect sequence 1 again from a peer that has already sent it.
    mWorld.Game().EnableNetworkEvents();
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(1), 1);
}

TEST_F(EventDispatch, SkipCompletelyProducesNothing) {
    cRecordingMesh mesh;
    SetOnlineSessionState(true, &mesh);
    cDayNightTransitionBroadcastEvent event;
    event.mRoutingMode = BROADCAST_SKIP_COMPLETELY;
    mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_TRUE(mesh.mPackets.empty());
}

TEST_F(EventDispatch, RoutingModesReachThePeersAndThisMachineAsTheyPromise) {
    // mHost is this machine's role, mSent whether the mesh gets the packet and mDelivered whether
    // the local handler runs. Sending to the host alone goes over the network from a client, but
    // stays local when this machine is the host.
    struct tCase {
        int32_t mMode;
        bool mHost;
        bool mSent;
        bool mDelivered;
    };
    const tCase cases[] = {
        {BROADCAST_NORMAL, false, true, true},
        {BROADCAST_LOCAL_ONLY, true, false, true},
        {BROADCAST_HOST_ONLY, true, true, true},
        {BROADCAST_HOST_ONLY, false, false, false},  // a client's host-only event reaches nobody
        {BROADCAST_TO_HOST_ONLY, false, true, false},
        {BROADCAST_TO_HOST_ONLY, true, false, true},
    };
    for (const tCase& entry : cases) {
        cRecordingMesh mesh;
        // Set again in each round, since the mesh of the previous round has been destroyed and the
        // role changes with the case.
        SetOnlineSessionState(entry.mHost, &mesh);
        Deliveries().clear();
        cDayNightTransitionBroadcastEvent event;
        event.mRoutingMode = entry.mMode;
        mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);
        const char* mode = cBroadcastEvent::GetModeName(entry.mMode);
        EXPECT_EQ(mesh.mPackets.size(), entry.mSent ? 1u : 0u) << mode << entry.mHost;
        EXPECT_EQ(Deliveries().size(), entry.mDelivered ? 1u : 0u) << mode << entry.mHost;
    }
}

TEST_F(EventDispatch, EnvelopeOfAnotherTypeIsRefusedAsADesync) {
    // The bytes of a DayNightTransition in an envelope that names LevelTransition: handlers pick the
    // class by the envelope, so the event must not be built from either.
    tBroadcastMessage envelope;
    // The envelope names LevelTransition while the type argument below names DayNightTransition;
    // both the user and the sequence are valid, so the type is the one thing left to refuse.
    envelope.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_LEVEL_TRANSITION) << 8) | tBroadcastMessage::FLAG_TO_SCENE |
                      tBroadcastMessage::FLAG_TO_ACTIVE_OBJECT;
    uint8_t bytes[] = {Header(1, 1), 0x02};
    envelope.SetLength(2);
    mWorld.Game().BroadcastEvent(envelope, nullptr, bytes, BROADCAST_TYPE_DAY_NIGHT_TRANSITION, 2,
                                 cGame::EVENT_INCOMING, 1);
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(NewDesyncs(), 1);
    EXPECT_STREQ(GetLastDesyncText(), "broadcast envelope type mismatch");
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(1), 0);  // refused before any check counted it
}

// A DebugEvent whose own side effect is recorded, in place of the table's class for the test.
int32_t gOnReceivedCalls = 0;
// Counts OnReceived calls, so the test can tell an event that was merely rebuilt from one that was
// also accepted.
class cRecordingDebugEvent : public cGenericBroadcastEvent {
public:
    static constexpr int32_t TYPE = BROADCAST_TYPE_DEBUG;
    cRecordingDebugEvent() : cGenericBroadcastEvent(TYPE) {}
    void OnReceived(cScene*) override { ++gOnReceivedCalls; }
};
// Builds the event in storage owned by the caller. The matching destroy function therefore runs
// the destructor and frees nothing.
cBroadcastEvent* ConstructRecordingDebugEvent(void* storage) { return new (storage) cRecordingDebugEvent; }
void DestroyRecordingDebugEvent(cBroadcastEvent* event) {
    static_cast<cRecordingDebugEvent*>(event)->~cRecordingDebugEvent();
}
const tBroadcastEventClass kRecordingDebugEvent = {BROADCAST_TYPE_DEBUG, "DebugEvent", ConstructRecordingDebugEvent,
                                                   DestroyRecordingDebugEvent, sizeof(cRecordingDebugEvent)};

TEST_F(EventDispatch, OnReceivedRunsOnlyForEventsThatPassTheSenderAndSequenceChecks) {
    // The override applies to the whole program, so it is taken out again at the end of the test;
    // otherwise later tests would build this class for DebugEvent.
    ASSERT_TRUE(SetBroadcastEventClassOverride(BROADCAST_TYPE_DEBUG, &kRecordingDebugEvent));
    gOnReceivedCalls = 0;
    cRecordingMesh mesh;
    SetOnlineSessionState(true, &mesh);  // connected: a sequence desync drops the event
    struct tCase {
        const char* mName;
        uint8_t mHeader;
        int32_t mSender;
        int32_t mCalls;  // OnReceived calls so far
    };
    // The spoofed event is refused without touching user 1's count. The event with sequence 5 is
    // dropped but moves the count from 0 to 1, which makes 2 the next one in step.
    const tCase cases[] = {
        {"spoofed sender", Header(0, 1), 1, 0},
        {"out of sequence", Header(1, 5), 1, 0},
        {"accepted", Header(1, 2), 1, 1},  // the dropped one above still counted sequence 1
    };
    for (const tCase& entry : cases) {
        Receive(BROADCAST_TYPE_DEBUG, {entry.mHeader}, entry.mSender);
        EXPECT_EQ(gOnReceivedCalls, entry.mCalls) << entry.mName;
    }
    EXPECT_EQ(Deliveries().size(), 1u);
    // The sender's own rebuilt copy is received too.
    cGenericBroadcastEvent local(BROADCAST_TYPE_DEBUG);
    local.mRoutingMode = BROADCAST_LOCAL_ONLY;
    mWorld.Broadcasts().Broadcast(local, __FILE__, __LINE__);
    // One call came from the accepted peer event and one from the local broadcast, which is also
    // rebuilt from its bytes before it is received.
    EXPECT_EQ(gOnReceivedCalls, 2);
    SetBroadcastEventClassOverride(BROADCAST_TYPE_DEBUG, nullptr);
}

// The defaults are values the test does not expect from a completion, and mCalls separates a
// callback that ran once from one that ran twice or not at all.
struct tSyncCompletion {
    int32_t mKind = -1;
    void* mUserData = nullptr;
    int32_t mCalls = 0;
};
tSyncCompletion gSyncCompletion;
void RecordSyncCompletion(int32_t kind, void* userData) {
    gSyncCompletion.mKind = kind;
    gSyncCompletion.mUserData = userData;
    ++gSyncCompletion.mCalls;
}
// Completes the event by its token, so whatever runs is found among this machine's own
// registrations and not taken from the packet.
void CompleteSyncPoint(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    static_cast<cSyncPointBroadcastEvent*>(event)->Complete();
}

TEST_F(EventDispatch, SyncPointCarriesATokenThatEachMachineMapsToItsOwnCallback) {
    mWorld.Broadcasts().SetHandler(BROADCAST_TYPE_SYNC_POINT, CompleteSyncPoint);
    int32_t localState = 0;
    // Token 1 stands for this function together with the address of localState. Both stay on this
    // machine; just the token is sent.
    ASSERT_TRUE(cSyncPointBroadcastEvent::RegisterCallback(1, RecordSyncCompletion, &localState));
    gSyncCompletion = {};
    cRecordingMesh mesh;
    SetOnlineSessionState(true, &mesh);
    cSyncPointBroadcastEvent sync(3, 1);
    mWorld.Broadcasts().Broadcast(sync, __FILE__, __LINE__);
    ASSERT_EQ(mesh.mPackets.size(), 1u);
    // Header, type, the token as a 64-bit value and an empty second word: no address travels.
    const std::vector<uint8_t> expected = {0x01, 0x03, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(mesh.mPackets[0], expected);
    EXPECT_EQ(gSyncCompletion.mCalls, 1);
    EXPECT_EQ(gSyncCompletion.mKind, 3);
    EXPECT_EQ(gSyncCompletion.mUserData, &localState);

    // A peer's token completes this machine's own registration; a peer sending an address, or a
    // token registered nowhere here, completes nothing.
    gSyncCompletion = {};
    std::vector<uint8_t> received = expected;
    // Changing the header byte alone makes the same payload come from user 1 as its first event.
    received[0] = Header(1, 1);
    Receive(BROADCAST_TYPE_SYNC_POINT, received, 1);
    EXPECT_EQ(gSyncCompletion.mCalls, 1);
    EXPECT_EQ(gSyncCompletion.mUserData, &localState);
    const uint64_t address = reinterpret_cast<uint64_t>(&RecordSyncCompletion);
    std::vector<uint8_t> pointer = expected;
    pointer[0] = Header(1, 2);
    // Writes the address over the token field, bytes 2 to 9, highest byte first: i = 0 shifts by
    // 56 and i = 7 by 0.
    for (int32_t i = 0; i < 8; ++i) pointer[2 + i] = static_cast<uint8_t>(address >> (56 - 8 * i));
    Receive(BROADCAST_TYPE_SYNC_POINT, pointer, 1);
    std::vector<uint8_t> unknown = expected;
    unknown[0] = Header(1, 3);
    // Byte 9 is the lowest byte of the token, so this turns token 1 into 5, which has no
    // registration.
    unknown[9] = 5;
    Receive(BROADCAST_TYPE_SYNC_POINT, unknown, 1);
    EXPECT_EQ(gSyncCompletion.mCalls, 1);
    EXPECT_EQ(Deliveries().size(), 0u);  // the recording handler was replaced
    // The registration holds the address of a local variable, so it has to go before the test
    // returns.
    cSyncPointBroadcastEvent::UnregisterCallback(1);
}

TEST_F(EventDispatch, ReceivedUnitsAreParsedFromTheWireAndMalformedOnesDropped) {
    cRecordingMesh mesh;
    SetOnlineSessionState(true, &mesh);
    cDayNightTransitionBroadcastEvent event;
    event.mAction = 2;
    mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);
    ASSERT_EQ(mesh.mPackets.size(), 1u);
    tBroadcastMessage sent;
    sent.mFlags = mesh.mFlags[0];
    uint8_t unit[64] = {};
    int32_t size = sent.WriteToWire(mesh.mPackets[0].data(), unit, sizeof(unit));
    ASSERT_EQ(size, 8 + 2);  // no position: flags, word, then the two event bytes
    EXPECT_EQ(size, sent.GetWireSize());
    Deliveries().clear();
    mesh.mPackets.clear();
    // The event's header byte follows the 8 envelope bytes. It still names user 0, who sent it,
    // and would be dropped on user 1's connection, so it is rewritten as 0x41.
    unit[8] = Header(1, 1);  // as user 1 sent it

    struct tCase {
        const char* mName;
        int32_t mLength;
        size_t mDeliveries;
    };
    // The whole unit is 8 + 2 = 10 bytes. A length of 6 cuts the envelope, 9 cuts the event and 11
    // leaves one byte over; all of them lie inside the 64-byte array.
    const tCase cases[] = {
        {"shorter than its envelope", 6, 0},
        {"length byte beyond the bytes", 9, 0},
        {"a byte after the event", 11, 0},
        {"whole", 10, 1},
    };
    for (const tCase& entry : cases) {
        ReceiveNetworkEvent(unit, entry.mLength, 1);
        EXPECT_EQ(Deliveries().size(), entry.mDeliveries) << entry.mName;
    }
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].mAction, 2);
    EXPECT_TRUE(mesh.mPackets.empty());  // received events are never sent on
    // A unit refused here is dropped without a report and without using up a sequence number,
    // which is why the whole one still passes with sequence 1. Malformed events that reach the
    // dispatch are reported and counted.
    EXPECT_EQ(NewDesyncs(), 0);

    // The session's own handshake messages never reach the dispatch.
    mWorld.Broadcasts().SetHandler(BROADCAST_TYPE_NET_MESSAGE, RecordDelivery);
    tBroadcastMessage handshake;
    handshake.Init(BROADCAST_TYPE_NET_MESSAGE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    handshake.SetLength(1);
    const uint8_t header = Header(1, 2);
    // The zero position is left off the wire, so the size is 8 envelope bytes and 1 event byte.
    ASSERT_EQ(handshake.WriteToWire(&header, unit, sizeof(unit)), 9);
    ReceiveNetworkEvent(unit, 9, 1);
    EXPECT_EQ(Deliveries().size(), 1u);
    // The handshake's header carries sequence 2, yet the count stays at 1, so these messages take
    // no place in the event sequence.
    EXPECT_EQ(mWorld.Broadcasts().GetSequence(1), 1);
}

// Every event class's reader consumes exactly what its writer produced.
TEST(BroadcastEventClasses, EachClassReadsBackWhatItWrote) {
    cLevelTransitionBroadcastEvent level;
    level.mAction = 0;
    level.mCurrentLevel = 18;
    level.mFlags[2] = true;
    level.mLevelConditionalFlag = -5;
    std::strcpy(level.mName, "entry_north");
    cPlayCinematicBroadcastEvent cinematic(1, "Choppers_Scene01", false);
    cinematic.SetActorSwap("cast_a", "cast_b", COORD3(1.0f, 2.0f, 3.0f), 0.5f);
    cSyncPointBroadcastEvent sync;
    sync.mType = 2;
    sync.mToken = 3;
    cNPCPartyBroadcastEvent party;
    party.SetPartyBuff(true);
    cDayNightTransitionBroadcastEvent dayNight;
    cBroadcastEvent* events[] = {&level, &cinematic, &sync, &party, &dayNight};
    for (cBroadcastEvent* event : events) {
        // User 2 and sequence 5 pack to 2 * 64 + 5 = 133, the 0x85 checked below.
        event->StampHeader(2, 5);
        uint8_t bytes[256] = {};
        cPacketBuffer writer(bytes, 256, cPacketBuffer::MODE_BINARY);
        event->WriteHeader(nullptr, writer);
        EXPECT_EQ(bytes[0], 0x85) << cBroadcastEvent::GetTypeName(event->mBroadcastType);
        // The copy is built in this array, so the array must be aligned and large enough for the
        // class, and the copy must be destroyed in place before the array is reused or goes away.
        alignas(16) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        cBroadcastEvent* copy = ConstructBroadcastEvent(event->mBroadcastType, storage, sizeof(storage));
        ASSERT_NE(copy, nullptr);
        // The reader's length is what was written, not the size of the array. A reader that takes
        // too much is marked as overrun, and one that takes too little stops at an earlier
        // position.
        cPacketBuffer reader(bytes, writer.GetPosition(), cPacketBuffer::MODE_BINARY);
        // The header comes first in the bytes, so it has to be read before the event's own fields.
        copy->ReadHeader(reader);
        copy->Read(nullptr, reader);
        EXPECT_EQ(reader.GetPosition(), writer.GetPosition()) << cBroadcastEvent::GetTypeName(event->mBroadcastType);
        EXPECT_FALSE(reader.HasOverrun());
        EXPECT_EQ(copy->mPacked, event->mPacked);
        DestroyBroadcastEventInPlace(copy);
    }
    // This is the default routing, so tests that leave the mode alone need the host role for their
    // event to go out.
    EXPECT_EQ(dayNight.mRoutingMode, BROADCAST_HOST_ONLY);
}

TEST(BroadcastEventClasses, DayNightRoundTripKeepsItsFieldsAndEnvelopeFlagsFollowTheMode) {
    tBroadcastMessage envelope;
    // The last argument is false for a client. A host-only event raised there gets none of the
    // three destinations, and a position of all zeros is marked as no position.
    envelope.Init(133, BROADCAST_HOST_ONLY, 1, 0.0f, 0.0f, 0.0f, false);  // on a network client
    EXPECT_EQ(envelope.mFlags & (tBroadcastMessage::FLAG_TO_NETWORK | tBroadcastMessage::FLAG_TO_SCENE |
                                 tBroadcastMessage::FLAG_TO_ACTIVE_OBJECT),
              0u);
    EXPECT_NE(envelope.mFlags & tBroadcastMessage::FLAG_NO_POSITION, 0u);
    envelope.Init(133, BROADCAST_TO_HOST_ONLY, 1, 1.0f, 0.0f, 0.0f, false);
    EXPECT_NE(envelope.mFlags & tBroadcastMessage::FLAG_NO_LOCAL, 0u);
    EXPECT_EQ(envelope.mFlags & tBroadcastMessage::FLAG_NO_POSITION, 0u);
    EXPECT_EQ(envelope.GetType(), 133);
}

TEST(PacketBuffer, BigEndianFieldsExplicitPositionsAndBoundedStrings) {
    uint8_t bytes[80] = {};
    cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(buffer.WriteUShort("a", 0x1234), 2);
    // The low word is passed first but the high word is written first, so 1, 2 becomes 00 00 00 02
    // 00 00 00 01.
    EXPECT_EQ(buffer.WriteUInt64("b", 1u, 2u), 8);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    const uint8_t expected64[] = {0, 0, 0, 2, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bytes + 2, expected64, 8), 0);
    buffer.WriteSmall("c", 0xAB, 0);  // explicit position: the current one stays
    EXPECT_EQ(bytes[0], 0xAB);
    // 2 + 8 = 10: the write at position 0 replaced the first byte and did not move the position.
    EXPECT_EQ(buffer.GetPosition(), 10);

    uint8_t text[70];
    std::memset(text, 'x', sizeof(text));
    text[69] = '\0';
    uint8_t strings[80] = {};
    cPacketBuffer writer(strings, sizeof(strings), cPacketBuffer::MODE_BINARY);
    // 69 characters do not fit the limit of 65, which includes the terminator. The writer keeps 64
    // of them and adds the zero itself, so the reader finds a complete string.
    EXPECT_EQ(writer.WriteString("s", reinterpret_cast<const char*>(text), 65), 65);
    char out[65];
    cPacketBuffer reader(strings, writer.GetPosition(), cPacketBuffer::MODE_BINARY);
    reader.ReadString(out, 65);
    EXPECT_EQ(reader.GetPosition(), 65);
    EXPECT_EQ(std::strlen(out), 64u);
    EXPECT_FALSE(reader.HasOverrun());
}

TEST(PacketBuffer, AccessesPastTheLengthAreRefusedAndMarked) {
    uint8_t bytes[3] = {1, 2, 3};
    cPacketBuffer reader(bytes, 3, cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(reader.ReadInt(), 0);  // four bytes do not fit in three
    EXPECT_TRUE(reader.HasOverrun());
    // A number that does not fit is refused as a whole: the result is 0 and no byte is consumed.
    EXPECT_EQ(reader.GetPosition(), 0);

    char out[16];
    uint8_t unterminated[4] = {'a', 'b', 'c', 'd'};
    cPacketBuffer strings(unterminated, 4, cPacketBuffer::MODE_BINARY);
    // A string behaves differently from a number: the four characters present are consumed and
    // handed out with a terminator added, and the missing terminator is marked as an overrun.
    strings.ReadString(out, 16);
    EXPECT_TRUE(strings.HasOverrun());
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(strings.GetPosition(), 4);

    uint8_t small[2] = {};
    cPacketBuffer writer(small, 2, cPacketBuffer::MODE_BINARY);
    EXPECT_EQ(writer.WriteUInt("x", 7), 0);
    EXPECT_TRUE(writer.HasOverrun());
    cPacketBuffer other(small, 2, 7);  // neither binary nor text writes nothing
    EXPECT_EQ(other.WriteSmall("x", 1), 0);
    EXPECT_EQ(other.GetPosition(), 0);
}

TEST(PacketBuffer, TextModePrintsNameValuePairs) {
    char text[64] = {};
    // The length given leaves out the last byte of the zeroed array, so the text stays terminated
    // even if the buffer is filled.
    cPacketBuffer buffer(text, sizeof(text) - 1, cPacketBuffer::MODE_TEXT);
    buffer.WriteChar("mIsJoinedSurvivor", 1);
    buffer.WriteSmall("U", 3);
    // In text mode the field names are printed, with a space after each pair. WriteChar adds (T)
    // to the value 1, while WriteSmall prints the plain number.
    EXPECT_STREQ(text, "mIsJoinedSurvivor=1(T) U=3 ");
}

// A level transition reaches the scene's level: a start gives it the level (the two bit-field bytes
// as its flag word, second high) and starts the load; an id outside the level table is refused; a
// finish is the level shutdown.
TEST(LevelTransitionEvent, StartsAndEndsTheScenesLevel) {
    cGameWorld world;
    cLevel* level = world.Scene().GetAIManager()->GetLevel();
    ASSERT_NE(level, nullptr);
    cLevelTransitionBroadcastEvent start;
    start.mRoutingMode = BROADCAST_LOCAL_ONLY;
    start.mAction = 0;
    start.mCurrentLevel = LEVEL_SOUTH_PLAZA;
    start.mFlags[0] = true;
    start.mFlags[1] = true;
    start.mLevelConditionalFlag = 6;
    // No handler is set in this test, so the broadcast goes through the one the world already has
    // for level transitions.
    world.Broadcasts().Broadcast(start, __FILE__, __LINE__);
    EXPECT_EQ(level->GetLevelId(), LEVEL_SOUTH_PLAZA);
    EXPECT_EQ(level->GetLevelInfo().mZoneMask, 6);
    // The two flags set above give one set bit in each byte: 0x01 and 0x01 make 0x0101.
    EXPECT_EQ(level->GetLevelInfo().mFlags, 0x0101u);
    EXPECT_EQ(level->GetLoadState(), LEVEL_LOAD_TRANSITION);

    cLevelTransitionBroadcastEvent outside = start;
    // LEVEL_COUNT is the first id past the table, so it tests the edge of the bound. The rest is
    // copied from a start that was accepted, which leaves the id as the one reason to refuse.
    outside.mCurrentLevel = LEVEL_COUNT;
    world.Broadcasts().Broadcast(outside, __FILE__, __LINE__);
    EXPECT_EQ(level->GetLevelId(), LEVEL_SOUTH_PLAZA);

    // Without a streaming world the level has nothing to wait for.
    EXPECT_FALSE(level->UpdateLoad());
    EXPECT_TRUE(level->IsWorldLoaded());
    cLevelTransitionBroadcastEvent finish;
    finish.mRoutingMode = BROADCAST_LOCAL_ONLY;
    finish.mAction = 1;
    world.Broadcasts().Broadcast(finish, __FILE__, __LINE__);
    // The level was loaded just before, so this shows the change made by the finish event.
    EXPECT_FALSE(level->IsWorldLoaded());
}

}  // namespace
