// The socket interface on real loopback (the error table, would-block, the oversized datagram, the
// readiness poll), the statistics window, the network simulation's loss patterns and the mock socket.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "platform/sockets/sockets.h"
#include "source/common/online/on_resources/hwsocket.h"
#include "source/common/online/on_resources/mocksocket.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

// Runs sockets made by a socket manager through real loopback traffic, a replaced poll function, a
// test clock and seeded random streams. The hardware socket tests open and bind two sockets, send
// from one to the other and retry the receive, because none of these calls waits. The simulation
// tests turn keep or drop decisions into text and compare patterns. The mock tests join two
// sockets as peers, so that what one sends lands in the other's ring with no system socket
// involved. In each test the manager outlives the raw socket pointers it hands out.
const uint8_t NO_ADDRESS[4] = {0, 0, 0, 0};

// Splits the address with its most significant byte first, the order the send and open calls take:
// 0x7F000001 shifts by 24, 16, 8 and 0 to 127, 0, 0, 1.
void InstanceBytes(uint8_t bytes[4]) {
    const uint32_t address = sockets::GetInstanceAddress();
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}

// A datagram socket of the manager, open and bound to a port of the system's choice.
cHwSocket* BoundDatagram(cSocketManager& manager, const char* name, const tNetSimRecord& simulation = {}) {
    // The cast relies on the manager making this type as a cHwSocket, which the first test below
    // confirms through the description.
    cHwSocket* socket = static_cast<cHwSocket*>(manager.CreateSocket(SOCKET_TYPE_INSECURE_DGRAM, name, simulation));
    // Open has to come before Bind, and the short circuit keeps that order. On a failure the
    // caller gets null, while a socket already made stays with the manager.
    if (socket == nullptr || !socket->Open(tOpenRequest()) || !socket->Bind()) return nullptr;
    return socket;
}

// Receives until something arrives or a second has passed: the datagram crosses loopback at once, but
// a busy machine may take a moment to hand it over.
bool AwaitDatagram(cSocket* socket, void* buffer, int32_t size, int32_t* received, uint8_t from[4], uint16_t* port) {
    // 200 tries with a pause of 5 milliseconds give the second promised above, or a little more on
    // a slow machine.
    for (int32_t tries = 0; tries < 200; ++tries) {
        uint16_t signalling = 0;
        if (!socket->RecvDataFrom(buffer, size, received, from, port, &signalling)) return false;
        // The port is tested as well as the size, because an empty or a dropped datagram reports 0
        // bytes but still names its sender. Only 0 bytes together with port 0 means that nothing
        // was pending.
        if (*received > 0 || *port != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(SocketManager, MakesEachTypeAsItsClassUnderAFreshIdAndNoneForAPlatformType) {
    onlinetest::cRecordingSink sink;
    // The manager is given its own address as context, a value that isn't null, so the check
    // further down can tell that the context is passed on to each socket.
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, &manager);
    struct tCase {
        int32_t mType;
        const char* mDescription;  // null: no socket is made
    };
    // The ids follow on from 200 in the order of creation. The mock has no description of its own
    // kind and shows the plain resource text.
    const tCase cases[] = {{SOCKET_TYPE_INSECURE_STREAM, "[hwsocket:200:insecure stream]"},
                           {SOCKET_TYPE_INSECURE_DGRAM, "[hwsocket:201:insecure dgram]"},
                           {SOCKET_TYPE_MOCK, "(Resource 202)"},
                           {SOCKET_TYPE_STREAM, nullptr},
                           {SOCKET_TYPE_VDP, nullptr},
                           {6, nullptr},
                           {40, nullptr}};
    for (const tCase& test : cases) {
        cSocket* socket = manager.CreateSocket(test.mType, "case", tNetSimRecord());
        if (test.mDescription == nullptr) {
            EXPECT_EQ(socket, nullptr) << test.mType;
            // A refused type leaves a message with its number as well as the null result, so the
            // two platform types and the two unknown numbers all take the same path.
            EXPECT_TRUE(sink.Saw("no platform socket for type " + std::to_string(test.mType))) << sink.mText;
            continue;
        }
        ASSERT_NE(socket, nullptr) << test.mType;
        char text[cOnlineResource::DESCRIPTION_SIZE] = {};
        socket->Describe(text, sizeof(text));
        EXPECT_STREQ(text, test.mDescription);
        EXPECT_EQ(socket->GetResourceKind(), 17);
        EXPECT_EQ(socket->GetContext(), &manager);
        EXPECT_EQ(socket->GetState(), cOnlineResource::STATE_SAFE_TO_USE);
        EXPECT_EQ(socket->GetReadinessFlags(), 0u);
        // The lowest rate starts very high, so that the first measured window is sure to replace
        // it.
        EXPECT_EQ(socket->GetLowestSendRate(), 1000000.0f);
    }
    // Three of the seven cases made a socket; the refused ones hold no entry.
    EXPECT_EQ(manager.GetNumUsed(), 3);
    // A socket given back is closed and deleted at the next update, its entry freed.
    cSocket* first = static_cast<cSocket*>(manager.GetObjectAt(0));
    // Takes the address of the pointer and nulls it, so the caller can't go on using a socket that
    // the next Update deletes.
    manager.CloseSocket(&first);
    EXPECT_EQ(first, nullptr);
    manager.Update(0.016f);
    EXPECT_TRUE(sink.Saw("SockMan: deleting socket (200 - case)")) << sink.mText;
    EXPECT_EQ(manager.GetNumUsed(), 2);
}

TEST(HwSocket, DatagramsCrossLoopbackAndAnEmptyReceiveGivesTheNullSender) {
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    cHwSocket* sender = BoundDatagram(manager, "sender");
    cHwSocket* receiver = BoundDatagram(manager, "receiver");
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(receiver->GetBoundPort(), 0);
    uint8_t buffer[1500];
    int32_t received = -1;
    // Address, port and size start with values other than the expected zeros, so the checks prove
    // that the receive wrote them.
    uint8_t from[4] = {9, 9, 9, 9};
    uint16_t port = 9, signalling = 0;
    // Nothing pending: usable, nothing, nobody.
    EXPECT_TRUE(receiver->RecvDataFrom(buffer, sizeof(buffer), &received, from, &port, &signalling));
    EXPECT_EQ(received, 0);
    EXPECT_EQ(std::memcmp(from, NO_ADDRESS, 4), 0);
    EXPECT_EQ(port, 0);
    std::vector<uint8_t> datagram(1264);
    // Bytes step by 7 and wrap at 256, so index 37 holds 259 - 256 = 3. A shifted or truncated
    // copy would not compare equal.
    for (size_t i = 0; i < datagram.size(); ++i) datagram[i] = static_cast<uint8_t>(i * 7);
    uint8_t to[4];
    InstanceBytes(to);
    int32_t sent = -1;
    // The last argument, 77, is a signalling port. It does not come out at the other end, where
    // the receiver's value stays 0.
    ASSERT_TRUE(sender->SendDataTo(datagram.data(), 1264, &sent, to, receiver->GetBoundPort(), 77));
    EXPECT_EQ(sent, 1264);
    ASSERT_TRUE(AwaitDatagram(receiver, buffer, sizeof(buffer), &received, from, &port));
    EXPECT_EQ(received, 1264);
    EXPECT_EQ(std::memcmp(buffer, datagram.data(), 1264), 0);
    EXPECT_EQ(std::memcmp(from, to, 4), 0);
    EXPECT_EQ(port, sender->GetBoundPort());
    EXPECT_EQ(signalling, 0) << "the signalling port is never written";
    EXPECT_EQ(sender->GetBytesSent(), 1264u);
    // No Update has run since the send, so the window still holds the same 1264 bytes as the
    // total.
    EXPECT_EQ(sender->GetWindowBytesSent(), 1264u);
    EXPECT_EQ(receiver->GetBytesReceived(), 1264u);
}

// Anyone on the address can send a datagram larger than the receiver's buffer, or an empty one: each is
// a receive of nothing from its sender, and the datagram after it still arrives.
TEST(HwSocket, AnOversizedOrEmptyDatagramIsDroppedAndTheSocketStaysUsable) {
    onlinetest::cRecordingSink sink;
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    cHwSocket* sender = BoundDatagram(manager, "sender");
    cHwSocket* receiver = BoundDatagram(manager, "receiver");
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(receiver, nullptr);
    uint8_t to[4];
    InstanceBytes(to);
    // 1400 bytes against a receive buffer of 512: the first datagram can't fit.
    std::vector<uint8_t> big(1400, 0x5A);
    const uint8_t small[3] = {1, 2, 3};
    int32_t sent = 0;
    ASSERT_TRUE(sender->SendDataTo(big.data(), 1400, &sent, to, receiver->GetBoundPort(), 0));
    // A size of 0 is a real send here, and the receiver sees it as a datagram with a sender and no
    // bytes.
    ASSERT_TRUE(sender->SendDataTo(small, 0, &sent, to, receiver->GetBoundPort(), 0));
    ASSERT_TRUE(sender->SendDataTo(small, 3, &sent, to, receiver->GetBoundPort(), 0));
    uint8_t buffer[512];
    int32_t received = -1;
    uint8_t from[4];
    uint16_t port = 0;
    // In the order sent: the oversized datagram gives 0, the empty one 0, and the small one its 3
    // bytes. The port check in the loop is what separates the first two from a receive that found
    // nothing.
    for (int32_t expected : {0, 0, 3}) {
        ASSERT_TRUE(AwaitDatagram(receiver, buffer, sizeof(buffer), &received, from, &port)) << sink.mText;
        EXPECT_EQ(received, expected);
        EXPECT_EQ(port, sender->GetBoundPort());
    }
    EXPECT_EQ(std::memcmp(buffer, small, 3), 0);
    EXPECT_TRUE(sink.Saw("RecvDataFrom dropped a datagram larger than its 512 bytes")) << sink.mText;
    // The oversized datagram must be logged as a drop and not as a failure, since a failed receive
    // would tell the caller that the socket is unusable.
    EXPECT_FALSE(sink.Saw("RecvDataFrom failed")) << sink.mText;
    // Only delivered bytes are counted: the 1400 dropped ones add nothing.
    EXPECT_EQ(receiver->GetBytesReceived(), 3u);
}

TEST(HwSocket, TheContractsOfTheErrorTable) {
    onlinetest::cRecordingSink sink;
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    // Never opened: a close is done at once and changes nothing; a datagram send fails.
    cSocket* unopened = manager.CreateSocket(SOCKET_TYPE_INSECURE_DGRAM, "unopened", tNetSimRecord());
    ASSERT_NE(unopened, nullptr);
    EXPECT_TRUE(unopened->Close());
    EXPECT_EQ(unopened->GetState(), cOnlineResource::STATE_SAFE_TO_USE);
    int32_t sent = -1;
    const uint8_t data[4] = {};
    // The address and port don't matter here, because the send fails on a socket with no handle
    // behind it. The log line checked next comes from this failure.
    EXPECT_FALSE(unopened->SendDataTo(data, 4, &sent, NO_ADDRESS, 1000, 0));
    EXPECT_TRUE(sink.Saw("SendDataToImpl returns false, please check if it is disconn.")) << sink.mText;
    // A datagram socket accepts nothing, whatever is pending.
    cHwSocket* datagram = BoundDatagram(manager, "datagram");
    ASSERT_NE(datagram, nullptr);
    cSocket* taker = manager.CreateSocket(SOCKET_TYPE_INSECURE_STREAM, "taker", tNetSimRecord());
    EXPECT_FALSE(datagram->Accept(taker));
    // A refused Accept must leave the socket that was offered as it was, without a handle.
    EXPECT_FALSE(taker->IsValid());
    // A stream to a port nobody listens on: the connect is under way (would block), then the receive
    // reports the refusal as the table's reset and fails.
    cHwSocket* listener = static_cast<cHwSocket*>(manager.CreateSocket(SOCKET_TYPE_INSECURE_STREAM, "l", {}));
    ASSERT_TRUE(listener->Open(tOpenRequest()));
    ASSERT_TRUE(listener->Bind());
    // The port has to be read while the listener is still bound, as it is the system's choice and
    // the test has no other way to learn it.
    const uint16_t deadPort = listener->GetBoundPort();
    ASSERT_TRUE(listener->Close());  // the port is free again, and nothing listens there
    // Closing a socket that was opened makes it ready for deletion, whereas the one never opened
    // stayed safe to use.
    EXPECT_EQ(listener->GetState(), cOnlineResource::STATE_SAFE_TO_DELETE);
    cSocket* stream = manager.CreateSocket(SOCKET_TYPE_INSECURE_STREAM, "stream", tNetSimRecord());
    tOpenRequest request;
    InstanceBytes(request.mPeerAddress);
    request.mPeerPort = deadPort;
    ASSERT_TRUE(stream->Open(request));
    // True means only that the connect has been started. Whether the peer took it shows in the
    // receives that follow.
    EXPECT_TRUE(stream->Connect());
    uint8_t buffer[16];
    int32_t received = -1;
    bool usable = true;
    // While the connect is undecided, a receive succeeds with 0 bytes and the loop waits. It ends
    // at the first failing receive, or after about a second, in which case the check on usable
    // below fails.
    for (int32_t tries = 0; tries < 200 && usable; ++tries) {
        usable = stream->RecvData(buffer, sizeof(buffer), &received);
        if (usable) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(usable);
    EXPECT_EQ(received, 0);
    // 10054 is the Windows Sockets number for a connection reset. The test expects it on any
    // platform, so system errors have to be translated to these numbers before they are logged.
    EXPECT_TRUE(sink.Saw("RecvData failed err code 10054")) << sink.mText;
}

TEST(HwSocket, AStreamIsAcceptedIntoANewSocketAndCarriesData) {
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    cHwSocket* host = static_cast<cHwSocket*>(manager.CreateSocket(SOCKET_TYPE_INSECURE_STREAM, "host", {}));
    ASSERT_TRUE(host->Open(tOpenRequest()));
    // Listen is called without a Bind before it, yet the client needs a port to connect to, so
    // Listen must also leave the socket bound.
    ASSERT_TRUE(host->Listen());
    cSocket* client = manager.CreateSocket(SOCKET_TYPE_INSECURE_STREAM, "client", tNetSimRecord());
    tOpenRequest request;
    InstanceBytes(request.mPeerAddress);
    request.mPeerPort = host->GetBoundPort();
    ASSERT_TRUE(client->Open(request));
    ASSERT_TRUE(client->Connect());
    // This socket is created but not opened: Accept gives it the handle of the new connection,
    // which is why it becomes valid only after that call.
    cSocket* accepted = manager.CreateSocket(SOCKET_TYPE_INSECURE_STREAM, "accepted", tNetSimRecord());
    bool taken = false;
    for (int32_t tries = 0; tries < 200 && !taken; ++tries) {
        // False also means that no connection is pending yet, so the call is repeated and not
        // taken as an error at once.
        taken = host->Accept(accepted);
        if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(taken);
    EXPECT_TRUE(accepted->IsValid());
    uint8_t peer[4] = {};
    accepted->GetPeerAddress(peer);
    EXPECT_EQ(peer[0], 127) << "the client's loopback address";
    int32_t sent = 0, received = 0;
    EXPECT_TRUE(client->SendData("hello", 5, &sent));
    EXPECT_EQ(sent, 5);
    char buffer[8] = {};
    for (int32_t tries = 0; tries < 200 && received == 0; ++tries) {
        // An empty stream gives true and 0 bytes. False would mean a broken connection, so it ends
        // the test at once instead of using up the tries.
        ASSERT_TRUE(accepted->RecvData(buffer, sizeof(buffer), &received));
        if (received == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(received)), "hello");
    EXPECT_TRUE(client->Close());
    EXPECT_FALSE(client->IsValid());
}

int32_t gSelectCalls = 0;
// Marks each entry readable, writable and failed at once, so a test can see which mark wins when
// they contradict each other.
int32_t ReportEverythingWithAnError(sockets::tPollEntry* entries, int32_t count, uint32_t) {
    ++gSelectCalls;
    for (int32_t i = 0; i < count; ++i) entries[i].mReadable = entries[i].mWritable = entries[i].mFailed = true;
    return count;
}
int32_t FailingSelect(sockets::tPollEntry*, int32_t, uint32_t) {
    ++gSelectCalls;
    return -1;
}

TEST(SocketManager, ThePollSetsTheReadinessOfTheSystemGroupAndLeavesMocksAlone) {
    cSocketManager empty(0, 4, cSocketManager::ID_BASE, nullptr);
    gSelectCalls = 0;
    // Both functions would fail if called, so a successful poll and a count of 0 together prove
    // that an empty manager calls neither.
    empty.SetSelects(FailingSelect, FailingSelect);
    EXPECT_TRUE(empty.PollSockets()) << "no socket: nothing to poll";
    EXPECT_EQ(gSelectCalls, 0);

    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    cHwSocket* sender = BoundDatagram(manager, "sender");
    cHwSocket* receiver = BoundDatagram(manager, "receiver");
    cSocket* mock = manager.CreateSocket(SOCKET_TYPE_MOCK, "mock", tNetSimRecord());
    ASSERT_NE(receiver, nullptr);
    uint8_t to[4];
    InstanceBytes(to);
    int32_t sent = 0;
    ASSERT_TRUE(sender->SendDataTo("x", 1, &sent, to, receiver->GetBoundPort(), 0));
    bool readable = false;
    for (int32_t tries = 0; tries < 200 && !readable; ++tries) {
        // Each poll sets the flags anew from the system's answer. The receiver turns readable once
        // the datagram has crossed, and no receive is made, so it stays readable for the checks
        // below.
        ASSERT_TRUE(manager.PollSockets());
        readable = receiver->HasFlags(cSocket::FLAG_READABLE);
        if (!readable) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(receiver->GetReadinessFlags(), cSocket::FLAG_READABLE | cSocket::FLAG_WRITABLE);
    // Nothing was sent to the sender, so it is writable and no more. Comparing the whole value
    // also rules out a leftover flag.
    EXPECT_EQ(sender->GetReadinessFlags(), cSocket::FLAG_WRITABLE);
    EXPECT_EQ(mock->GetReadinessFlags(), 0u);
    // A handle in the error set is an error only.
    manager.SetSelects(nullptr, ReportEverythingWithAnError);
    EXPECT_TRUE(manager.PollSockets());
    EXPECT_EQ(receiver->GetReadinessFlags(), cSocket::FLAG_ERROR);
    EXPECT_EQ(sender->GetReadinessFlags(), cSocket::FLAG_ERROR);
    // A failed select fails the poll and leaves the flags as they were.
    manager.SetSelects(nullptr, FailingSelect);
    // The flags still show the error from the poll before, not a fresh result, so a caller must
    // look at the return value before trusting them.
    EXPECT_FALSE(manager.PollSockets());
    EXPECT_EQ(receiver->GetReadinessFlags(), cSocket::FLAG_ERROR);
    EXPECT_EQ(mock->GetReadinessFlags(), 0u);
}

TEST(SocketStatistics, TheWindowClosesOnlyAfterMoreThanFiveSecondsAndNeverWhileOff) {
    onlinetest::cTestClock clock;
    // The clock is set before the timer starts and before the sockets exist, so that their windows
    // begin at 1000 milliseconds.
    clock.SetMilliseconds(1000);
    InitTimer();
    cSocketManager manager(0, 8, cSocketManager::ID_BASE, nullptr);
    cHwSocket* sender = BoundDatagram(manager, "sender");
    cHwSocket* quiet = BoundDatagram(manager, "quiet");
    ASSERT_NE(quiet, nullptr);
    // Switched off before any traffic, so that none of its bytes reach the window.
    quiet->SetStatisticsOn(false);
    uint8_t to[4];
    InstanceBytes(to);
    std::vector<uint8_t> data(1000);
    int32_t sent = 0;
    // Both sockets send 1000 bytes to the quiet one's port, the quiet one to itself. The data is
    // not received, as only the sending side is measured.
    for (cHwSocket* socket : {sender, quiet})
        ASSERT_TRUE(socket->SendDataTo(data.data(), 1000, &sent, to, quiet->GetBoundPort(), 0));
    clock.SetMilliseconds(6000);  // exactly the window's length
    manager.Update(0.016f);
    // 6000 - 1000 is 5 seconds exactly. The window needs more than that, so the bytes stay in it
    // and no rate exists yet.
    EXPECT_EQ(sender->GetWindowBytesSent(), 1000u);
    EXPECT_EQ(sender->GetSendRate(), 0.0f);
    clock.SetMilliseconds(6100);
    manager.Update(0.016f);
    EXPECT_EQ(sender->GetWindowBytesSent(), 0u);
    // The rate divides by the time that really passed, not by the nominal window: 1000 / 5.1 is
    // about 196.1. Dividing by 5 would give 200, outside the tolerance of 0.5.
    EXPECT_NEAR(sender->GetSendRate(), 1000.0f / 5.1f, 0.5f);
    EXPECT_EQ(sender->GetHighestSendRate(), sender->GetSendRate());
    // The first closed window sets the highest and the lowest rate alike, replacing the starting
    // value of 1000000.
    EXPECT_EQ(sender->GetLowestSendRate(), sender->GetSendRate());
    EXPECT_EQ(sender->GetLowestReceiveRate(), 0.0f);
    // Off: the totals count, the window never rolls.
    EXPECT_EQ(quiet->GetBytesSent(), 1000u);
    EXPECT_EQ(quiet->GetWindowBytesSent(), 0u);
    EXPECT_EQ(quiet->GetSendRate(), 0.0f);
    // With no window closed, the lowest rate keeps its starting value, so it can't be read as a
    // measurement.
    EXPECT_EQ(quiet->GetLowestSendRate(), 1000000.0f);
}

// ---- Network simulation ----

// The decisions of one direction, as a text of 1 (kept) and 0 (dropped).
std::string Decisions(tNetSimInfo& simulation, int32_t count, bool sending) {
    std::string text;
    // Each character costs one real decision that moves the simulation's counters and perhaps its
    // random stream, so calling this again continues the sequence and does not repeat it.
    for (int32_t i = 0; i < count; ++i) text += (sending ? simulation.CanSend() : simulation.CanRecv()) ? '1' : '0';
    return text;
}

TEST(NetSimulation, AverageLossDropsTheFirstElevenThenKeepsADrawAboveTheTarget) {
    onlinetest::cRecordingSink sink;
    cSocketManager manager(0, 2, cSocketManager::ID_BASE, nullptr);
    cSocket* owner = manager.CreateSocket(SOCKET_TYPE_MOCK, "owner", tNetSimRecord());
    struct tCase {
        int32_t mMode;
        bool mLogs;
    };
    // 0 and the unknown modes 7 and -1 are treated alike: everything passes despite a target loss
    // of 0.9, and no decision is counted.
    for (const tCase& test : {tCase{0, false}, tCase{7, false}, tCase{-1, false}}) {
        tNetSimInfo simulation;
        simulation.Init({test.mMode, 0.1f, 0.9f, 3}, owner);
        EXPECT_EQ(Decisions(simulation, 30, true), std::string(30, '1')) << test.mMode;
        EXPECT_EQ(simulation.mSendDecisions, 0u);
    }
    EXPECT_EQ(sink.mText, "") << "a passing mode logs nothing";
    tNetSimInfo simulation;
    simulation.Init({1, 0.0f, 0.25f, 3}, owner);
    // Seeding stream 3 fixes its draws. The same seed is set again below, so the test can draw the
    // same numbers itself and predict each decision.
    SeedRand(3, 12345);
    const std::string made = Decisions(simulation, 40, true);
    SeedRand(3, 12345);
    // The expected text begins drawing only after these eleven, so the forced drops must take
    // nothing from the random stream. One extra draw there would shift all that follow.
    std::string expected(11, '0');
    for (int32_t i = 11; i < 40; ++i)
        expected += static_cast<float>(Rand(3)) / static_cast<float>(RandMax(3)) > 0.25f ? '1' : '0';
    EXPECT_EQ(made, expected);
    EXPECT_EQ(simulation.mSendDecisions, 40u);
    EXPECT_EQ(simulation.mRecvDecisions, 0u) << "each direction counts its own";
    // During the forced drops all datagrams so far are lost, which gives the logged rate of 1.00
    // against a target of 0.25.
    EXPECT_TRUE(sink.Saw("tNetSimInfo::CanSend average lost can_send false, actual lost rate 1.00, target lost rate 0.25"))
        << sink.mText;
    // The receive direction goes through its own eleven drops, although 40 send decisions have
    // already been made.
    EXPECT_EQ(Decisions(simulation, 11, false), std::string(11, '0'));
    EXPECT_TRUE(sink.Saw("tNetSimInfo::CanRecv average lost can_recv false")) << sink.mText;
}

// A run starts on a kept datagram and drops 1 to the longest burst after it; a record without a longest
// burst is taken as 1 rather than dividing by it.
// The loss stream's largest value is 0x7FFF, so about one draw in 32768 is its largest: as a fraction
// it must stay below 1, or a loss rate of 1 keeps that datagram.
TEST(NetSimulation, ALossRateOfOneStartsARunAfterEveryKeptDatagram) {
    onlinetest::cRecordingSink sink;
    cSocketManager manager(0, 2, cSocketManager::ID_BASE, nullptr);
    cSocket* owner = manager.CreateSocket(SOCKET_TYPE_MOCK, "owner", tNetSimRecord());
    SeedAllRandWith(1234);
    tNetSimInfo simulation;
    simulation.Init({2, 0.0f, 1.0f, 1}, owner);
    // A long series is needed to meet the draw that comes once in 32768. Kept and dropped in turn,
    // it holds 100000 kept datagrams, each of which must start a run, so some three such draws can
    // be expected.
    const std::string made = Decisions(simulation, 200000, true);
    // Two kept in a row would be a draw that failed to start a run. Two dropped in a row would be
    // a run longer than the longest of 1. With neither, the text strictly alternates.
    EXPECT_EQ(made.find("11"), std::string::npos);
    EXPECT_EQ(made.find("00"), std::string::npos);
}

TEST(NetSimulation, ABurstyRunDropsOneToTheLongestAfterTheDatagramThatStartsIt) {
    onlinetest::cRecordingSink sink;
    cSocketManager manager(0, 2, cSocketManager::ID_BASE, nullptr);
    cSocket* owner = manager.CreateSocket(SOCKET_TYPE_MOCK, "owner", tNetSimRecord());
    // The 0 stands for a record without a longest burst and must behave like 1.
    for (int32_t longest : {3, 1, 0}) {
        tNetSimInfo simulation;
        // A target of 1 starts a run on every datagram that is kept.
        simulation.Init({2, 0.0f, 1.0f, longest}, owner);
        const std::string made = Decisions(simulation, 200, true);
        const int32_t most = longest < 1 ? 1 : longest;
        ASSERT_EQ(made[0], '1');
        int32_t run = 0;
        // Counts the drops between two kept datagrams. In 1001 the run reaches 2 and is checked at
        // the last 1, then starts again from 0. A run of 0 there would mean two kept in a row. A
        // run cut off by the end of the text is not checked.
        for (size_t i = 1; i < made.size(); ++i) {
            if (made[i] == '0') {
                ++run;
                continue;
            }
            EXPECT_GE(run, 1) << made;
            EXPECT_LE(run, most) << made;
            run = 0;
        }
    }
    // The message is matched without the number that follows, because the length of the run is
    // drawn at random.
    EXPECT_TRUE(sink.Saw("tNetSimInfo::CanSend bursty lost can_send true, mNumSendPacketsToLose ")) << sink.mText;
}

TEST(NetSimulation, ASendTheSimulationDropsIsReportedAsSentInFull) {
    cSocketManager manager(0, 4, cSocketManager::ID_BASE, nullptr);
    // Mode 1 drops its first eleven datagrams whatever the target, so this single send is certain
    // to be lost even at a target of 0.5.
    cHwSocket* sender = BoundDatagram(manager, "sender", {1, 0.0f, 0.5f, 1});
    cHwSocket* receiver = BoundDatagram(manager, "receiver");
    ASSERT_NE(receiver, nullptr);
    uint8_t to[4];
    InstanceBytes(to);
    int32_t sent = 0;
    ASSERT_TRUE(sender->SendDataTo("lost", 4, &sent, to, receiver->GetBoundPort(), 0));
    EXPECT_EQ(sent, 4);
    // The dropped bytes count as sent, so the statistics agree with what the caller was told.
    EXPECT_EQ(sender->GetBytesSent(), 4u);
    // Without the pause, an empty receive would prove little: a datagram that had gone out might
    // not have arrived yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint8_t buffer[8], from[4];
    uint16_t port = 0, signalling = 0;
    int32_t received = -1;
    EXPECT_TRUE(receiver->RecvDataFrom(buffer, sizeof(buffer), &received, from, &port, &signalling));
    EXPECT_EQ(received, 0) << "nothing went out";
}

// ---- Mock socket ----

struct tMockPair {
    // Builds two mocks with one shared configuration, so both report the same own address and
    // port. The outcome goes into ok because a fatal assertion can't be used in a constructor; a
    // test must check it first. The manager is the first member and so exists before the sockets
    // it makes.
    explicit tMockPair(int32_t lossMode, float target, int32_t capacity = 256) : manager(0, 4, 200, nullptr) {
        a = static_cast<cMockSocket*>(manager.CreateSocket(SOCKET_TYPE_MOCK, "a", tNetSimRecord()));
        b = static_cast<cMockSocket*>(manager.CreateSocket(SOCKET_TYPE_MOCK, "b", tNetSimRecord()));
        tMockConfiguration configuration;
        configuration.mRingCapacity = capacity;
        configuration.mLossMode = lossMode;
        configuration.mTargetLossRate = target;
        configuration.mLongestLossRun = 2;
        const uint8_t address[4] = {127, 0, 0, 9};
        std::memcpy(configuration.mOwnAddress, address, 4);
        // The bytes of 12345, which is 0x3039, are swapped to 0x3930. A receive must swap them
        // back and report 12345.
        configuration.mOwnPortNetworkOrder = 0x3930;  // 12345
        ok = a->Adopt(&configuration) && b->Adopt(&configuration);
        // The link is needed in both directions, since a socket sends into the ring of its own
        // peer.
        a->SetPeer(b);
        b->SetPeer(a);
    }
    cSocketManager manager;
    cMockSocket* a = nullptr;
    cMockSocket* b = nullptr;
    bool ok = false;
};

// At a target of 0.5 the mock keeps and drops in turn from the first datagram on, unlike the
// averaged mode of the network simulation, which begins with eleven drops. No random draw is
// involved in the expected text.
TEST(MockSocket, AveragedLossKeepsTheFirstDropsTheSecondAndAlternates) {
    tMockPair pair(1, 0.5f);
    ASSERT_TRUE(pair.ok);
    uint8_t buffer[16], from[4];
    uint16_t port = 1, signalling = 0;
    int32_t received = -1;
    EXPECT_TRUE(pair.b->RecvDataFrom(buffer, sizeof(buffer), &received, from, &port, &signalling));
    EXPECT_EQ(received, 0) << "an empty ring gives nothing";
    EXPECT_TRUE(pair.b->HasFlags(cSocket::FLAG_WRITABLE));
    EXPECT_FALSE(pair.b->HasFlags(cSocket::FLAG_READABLE));
    std::string delivered;
    for (int32_t i = 0; i < 10; ++i) {
        // A lost send also returns true with 3 bytes sent, so only a change in the delivered count
        // shows what really arrived.
        const uint32_t before = pair.a->GetDelivered();
        int32_t sent = 0;
        // The empty address and port 0 are accepted because the mock delivers to the peer set on
        // it.
        ASSERT_TRUE(pair.a->SendDataTo("abc", 3, &sent, NO_ADDRESS, 0, 0));
        EXPECT_EQ(sent, 3);
        delivered += pair.a->GetDelivered() > before ? '1' : '0';
    }
    EXPECT_EQ(delivered, "1010101010");
    EXPECT_TRUE(pair.b->HasFlags(cSocket::FLAG_READABLE | cSocket::FLAG_WRITABLE));
    // Five datagrams of 3 bytes are waiting. One receive takes a single datagram and doesn't fill
    // the 16 byte buffer from the next.
    EXPECT_TRUE(pair.b->RecvDataFrom(buffer, sizeof(buffer), &received, from, &port, &signalling));
    EXPECT_EQ(received, 3);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    const uint8_t peer[4] = {127, 0, 0, 9};
    EXPECT_EQ(std::memcmp(from, peer, 4), 0);
    EXPECT_EQ(port, 12345);
    EXPECT_EQ(signalling, 0);
    // Without a peer nothing can be sent.
    pair.a->SetPeer(nullptr);
    int32_t sent = -1;
    EXPECT_FALSE(pair.a->SendData("abc", 3, &sent));
    EXPECT_EQ(sent, 0);
}

TEST(MockRing, TheReaderJumpsToTheStartExactlyAtTheWrapMark) {
    tMockPair pair(0, 0.0f, 64);
    ASSERT_TRUE(pair.ok);
    // The ring holds what the socket receives, so this is where sends of the other mock arrive.
    // Writing to it directly skips the loss decision.
    cMockRing& ring = *pair.b->GetRing();
    uint8_t entry[10];
    for (int32_t i = 0; i < 5; ++i) {
        std::memset(entry, i, sizeof(entry));
        ASSERT_TRUE(ring.HasRoom(10));
        ring.Write(entry, 10);  // 12 bytes each: 0, 12, 24, 36, 48
    }
    // The fifth entry ends at 60, and the 4 bytes left of 64 can't take another 12. Room at the
    // start appears only once the reader has moved on.
    EXPECT_FALSE(ring.HasRoom(10)) << "no room at the end, and the start is unread";
    uint8_t buffer[16];
    EXPECT_EQ(ring.Read(buffer, sizeof(buffer)), 10);
    EXPECT_EQ(ring.Read(buffer, sizeof(buffer)), 10);
    EXPECT_EQ(ring.GetReadOffset(), 24);
    // Two reads have freed bytes 0 to 23, so the 12 bytes now fit before the reader at 24.
    ASSERT_TRUE(ring.HasRoom(10));
    std::memset(entry, 5, sizeof(entry));
    ring.Write(entry, 10);
    // The mark records where the data at the end stops, so that the reader doesn't take bytes 60
    // to 63 for an entry. The new entry lies at 0 and the writer goes on from 12.
    EXPECT_EQ(ring.GetWrapMark(), 60);
    EXPECT_EQ(ring.GetWriteOffset(), 12);
    for (int32_t i = 2; i < 5; ++i) {
        EXPECT_EQ(ring.Read(buffer, sizeof(buffer)), 10);
        EXPECT_EQ(buffer[0], i);
    }
    // Reaching the mark doesn't move the reader yet. The jump to 0 is part of the next read, which
    // also clears the mark to -1.
    EXPECT_EQ(ring.GetReadOffset(), 60);
    EXPECT_EQ(ring.GetWrapMark(), 60);
    EXPECT_EQ(ring.Read(buffer, sizeof(buffer)), 10);
    EXPECT_EQ(buffer[0], 5) << "the entry at the start";
    EXPECT_EQ(ring.GetWrapMark(), -1);
    EXPECT_EQ(ring.GetBytesUsed(), 0);
    // An entry longer than the buffer is taken out, nothing copied, and the receive fails.
    int32_t sent = 0, received = -1;
    ASSERT_TRUE(pair.a->SendData("0123456789", 10, &sent));
    // The entry has 10 bytes and the buffer size is given as 4. The entry is removed all the same,
    // so that it can't block the ones behind it.
    EXPECT_FALSE(pair.b->RecvData(buffer, 4, &received));
    EXPECT_EQ(ring.GetPacketCount(), 0);
}

}  // namespace
