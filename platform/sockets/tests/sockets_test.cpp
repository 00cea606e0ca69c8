// Sockets: the error table, loopback streams and datagrams, select, the instance address and its
// broadcast fan-out, connect time-outs and name lookup.
#include "platform/sockets/sockets.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace sockets;

// Exercises the socket calls against the real system, over loopback addresses and within one
// thread apart from the lookup helper. Ports are mostly left to the system and read back with
// GetLocalAddress, so that runs do not collide. Because the sockets never block, tests wait with
// Select before they accept or receive. The instance address and count are process-wide, so the
// tests that change them use a fixture that puts them back.
constexpr uint32_t WAIT_MS = 5000;

// A stream listener on 127.0.0.1 with a port of the system's choice.
struct tListener {
    int32_t mSocket = INVALID_SOCKET;
    tSocketAddress mAddress;
    tListener() {
        mSocket = CreateSocket(eSocketKind::Stream);
        tSocketAddress local{ADDRESS_LOOPBACK, 0};
        // A failed step here is recorded but does not stop the constructor, so a test goes on with
        // whatever it got.
        EXPECT_EQ(Bind(mSocket, local), 0);
        EXPECT_EQ(Listen(mSocket, 4), 0);
        // The port was 0 at bind; this replaces it with the one the system chose, for clients to
        // connect to.
        EXPECT_EQ(GetLocalAddress(mSocket, &mAddress), 0);
    }
    ~tListener() { Close(mSocket); }
    int32_t AcceptOne() {
        tPollEntry entry;
        entry.mSocket = mSocket;
        entry.mWantRead = true;
        // Accept alone would fail with would-block if the connection had not arrived yet. A
        // time-out and a failure both come back as INVALID_SOCKET.
        if (Select(&entry, 1, WAIT_MS) != 1) return INVALID_SOCKET;
        return Accept(mSocket, nullptr);
    }
};

TEST(SocketErrors, ErrnoValuesMapToTheGameNumbers) {
    const struct {
        int mErrno;
        int32_t mExpected;
    } cases[] = {
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10035},
        {EMSGSIZE, 10040},
        {ECONNRESET, 10054},
        {ECONNREFUSED, 10054},
        {ENOBUFS, 10055},
        {ENOTCONN, 10057},
        {ENETUNREACH, 10051},
        {EHOSTUNREACH, 10065},
        {EADDRINUSE, 10048},
        {0, 0},
        {EBADF, SOCKET_ERROR_GENERAL},
    };
    // The errno in the message tells which row failed, as all share this line.
    for (const auto& c : cases) EXPECT_EQ(MapErrno(c.mErrno), c.mExpected) << "errno " << c.mErrno;
}

TEST(SocketAddresses, DottedTextsParseAndNamesDoNot) {
    uint32_t address = 0;
    EXPECT_TRUE(ParseAddress("127.0.0.1", &address));
    EXPECT_EQ(address, 0x7F000001u);
    EXPECT_TRUE(ParseAddress("10.1.2.3", &address));
    // The first part of the text lands in the highest byte: 10 is 0A, then 01, 02, 03.
    EXPECT_EQ(address, 0x0A010203u);
    EXPECT_FALSE(ParseAddress("localhost", &address));
    EXPECT_FALSE(ParseAddress("1.2.3", &address));
    EXPECT_FALSE(ParseAddress(nullptr, &address));
}

TEST(StreamSockets, LoopbackConnectionCarriesBytesBothWays) {
    tListener listener;
    const int32_t client = CreateSocket(eSocketKind::Stream);
    ASSERT_NE(client, INVALID_SOCKET);
    // Completes before anyone accepts, because the system finishes the handshake for connections
    // queued on a listener. That is why one thread can play both sides.
    ASSERT_EQ(ConnectWithTimeout(client, listener.mAddress, WAIT_MS), 0);
    const int32_t server = listener.AcceptOne();
    ASSERT_NE(server, INVALID_SOCKET);

    // Nothing has been sent yet: a non-blocking receive would block.
    char buffer[64];
    EXPECT_EQ(Receive(server, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(GetLastError(), SOCKET_ERROR_WOULD_BLOCK);

    ASSERT_EQ(SendAll(client, "hello", 5, WAIT_MS), 5);
    tPollEntry entry;
    entry.mSocket = server;
    entry.mWantRead = true;
    ASSERT_EQ(Select(&entry, 1, WAIT_MS), 1);
    EXPECT_TRUE(entry.mReadable);
    EXPECT_EQ(Receive(server, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // A closed peer reads as 0 bytes.
    EXPECT_EQ(Shutdown(client, eShutdown::Both), 0);
    // The entry is used again as it is: Select leaves the wanted flags alone and overwrites the
    // results.
    ASSERT_EQ(Select(&entry, 1, WAIT_MS), 1);
    EXPECT_EQ(Receive(server, buffer, sizeof(buffer)), 0);
    Close(client);
    Close(server);
}

TEST(StreamSockets, RefusedConnectionReportsReset) {
    // A port that was just listened on and closed again has nobody behind it.
    tSocketAddress address;
    {
        // The inner scope matters: the listener's destructor closes the socket before the connect
        // below, and only the copied address outlives it.
        tListener gone;
        address = gone.mAddress;
    }
    const int32_t client = CreateSocket(eSocketKind::Stream);
    EXPECT_EQ(ConnectWithTimeout(client, address, WAIT_MS), -1);
    // The refusal may come from connect itself or from SO_ERROR after the wait; both paths use the
    // same table and give 10054.
    EXPECT_EQ(GetLastError(), SOCKET_ERROR_CONNECTION_RESET);
    Close(client);
}

TEST(StreamSockets, SecondBindOfOnePortReportsAddressInUse) {
    tListener listener;
    const int32_t other = CreateSocket(eSocketKind::Stream);
    // Neither socket asked for address reuse, and address and port are both the same, so the
    // system must refuse.
    EXPECT_EQ(Bind(other, listener.mAddress), -1);
    EXPECT_EQ(GetLastError(), SOCKET_ERROR_ADDRESS_IN_USE);
    Close(other);
}

TEST(StreamSockets, SendOnUnconnectedSocketReportsNotConnected) {
    const int32_t socket = CreateSocket(eSocketKind::Stream);
    EXPECT_EQ(Send(socket, "x", 1), -1);
    // The system may answer ENOTCONN or EPIPE here; the table turns both into 10057.
    EXPECT_EQ(GetLastError(), SOCKET_ERROR_NOT_CONNECTED);
    Close(socket);
}

TEST(SelectOverPoll, TimesOutWithNothingReady) {
    tListener listener;
    tPollEntry entry;
    entry.mSocket = listener.mSocket;
    entry.mWantRead = true;
    // Exactly 0 is the time-out; a failure would give -1.
    EXPECT_EQ(Select(&entry, 1, 10), 0);
    EXPECT_FALSE(entry.mReadable);
}

// Saves the process-wide instance address and count before each test and restores them afterwards,
// even when an assertion ends the test early.
class InstanceAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedAddress = GetInstanceAddress();
        mSavedCount = GetInstanceCount();
    }
    void TearDown() override {
        SetInstanceAddress(mSavedAddress);
        SetInstanceCount(mSavedCount);
    }
    uint32_t mSavedAddress = 0;
    int32_t mSavedCount = 0;
};

TEST_F(InstanceAddressTest, BindToAnyAddressBindsTheInstanceAddress) {
    // Checks the built-in default, so it relies on every earlier test in the process having
    // restored the value.
    EXPECT_EQ(GetInstanceAddress(), 0x7F000002u);
    SetInstanceAddress(0x7F000003u);
    const int32_t socket = CreateSocket(eSocketKind::Datagram);
    ASSERT_EQ(Bind(socket, tSocketAddress{ADDRESS_ANY, 0}), 0);
    tSocketAddress bound;
    ASSERT_EQ(GetLocalAddress(socket, &bound), 0);
    // The socket asked for any address, yet the system reports the instance address, which shows
    // that Bind replaced it.
    EXPECT_EQ(bound.mAddress, 0x7F000003u);
    Close(socket);
}

TEST_F(InstanceAddressTest, BroadcastReachesEveryOtherInstance) {
    SetInstanceCount(3);  // 127.0.0.2, .3 and .4
    SetInstanceAddress(0x7F000002u);
    const int32_t sender = CreateSocket(eSocketKind::Datagram);
    ASSERT_EQ(Bind(sender, tSocketAddress{ADDRESS_ANY, 0}), 0);
    tSocketAddress senderAddress;
    GetLocalAddress(sender, &senderAddress);

    // Two more instances listen on one port of their own addresses.
    const int32_t third = CreateSocket(eSocketKind::Datagram);
    ASSERT_EQ(Bind(third, tSocketAddress{0x7F000003u, 0}), 0);
    tSocketAddress thirdAddress;
    GetLocalAddress(third, &thirdAddress);
    const int32_t fourth = CreateSocket(eSocketKind::Datagram);
    // The same port can be bound twice because the addresses differ. A broadcast carries just one
    // port, so both receivers must share it.
    ASSERT_EQ(Bind(fourth, tSocketAddress{0x7F000004u, thirdAddress.mPort}), 0);

    // Two copies go out, to .3 and .4, but the result is the length of one, 4 and not 8.
    EXPECT_EQ(SendTo(sender, "ping", 4, tSocketAddress{ADDRESS_BROADCAST, thirdAddress.mPort}), 4);
    for (int32_t receiver : {third, fourth}) {
        tPollEntry entry;
        entry.mSocket = receiver;
        entry.mWantRead = true;
        ASSERT_EQ(Select(&entry, 1, WAIT_MS), 1);
        char buffer[16];
        tSocketAddress from;
        EXPECT_EQ(ReceiveFrom(receiver, buffer, sizeof(buffer), &from), 4);
        // Replies depend on this: the source address names the instance that sent the broadcast.
        EXPECT_EQ(from.mAddress, 0x7F000002u);
        EXPECT_EQ(from.mPort, senderAddress.mPort);
    }
    Close(sender);
    Close(third);
    Close(fourth);
}

TEST(DatagramSockets, DatagramLargerThanTheBufferReportsMessageTooLong) {
    const int32_t receiver = CreateSocket(eSocketKind::Datagram);
    ASSERT_EQ(Bind(receiver, tSocketAddress{ADDRESS_LOOPBACK, 0}), 0);
    tSocketAddress address;
    GetLocalAddress(receiver, &address);
    const int32_t sender = CreateSocket(eSocketKind::Datagram);
    // This sender was never bound; the system gives it a port on the first send.
    ASSERT_EQ(SendTo(sender, "0123456789", 10, address), 10);
    tPollEntry entry;
    entry.mSocket = receiver;
    entry.mWantRead = true;
    ASSERT_EQ(Select(&entry, 1, WAIT_MS), 1);
    char buffer[4];
    // The null sender pointer is deliberate and covers the case where the caller does not want the
    // address.
    EXPECT_EQ(ReceiveFrom(receiver, buffer, sizeof(buffer), nullptr), -1);
    EXPECT_EQ(GetLastError(), SOCKET_ERROR_MESSAGE_TOO_LONG);
    Close(sender);
    Close(receiver);
}

TEST(NameLookup, FindsLocalhostAndRefusesEmptyNames) {
    EXPECT_EQ(StartNameLookup(""), nullptr);
    EXPECT_EQ(StartNameLookup(nullptr), nullptr);
    cNameLookup* lookup = StartNameLookup("localhost");
    ASSERT_NE(lookup, nullptr);
    ASSERT_TRUE(WaitNameLookup(lookup, WAIT_MS));
    uint32_t addresses[MAX_LOOKUP_ADDRESSES];
    const int32_t count = GetNameLookupAddresses(lookup, addresses, MAX_LOOKUP_ADDRESSES);
    ASSERT_GE(count, 1);
    EXPECT_EQ(addresses[0] >> 24, 127u);
    ReleaseNameLookup(lookup);
}

TEST(NameLookup, ReleasedBeforeItEndsIsAbandonedSafely) {
    // The helper thread keeps its own reference; the caller may let go at once.
    cNameLookup* lookup = StartNameLookup("localhost");
    ASSERT_NE(lookup, nullptr);
    // Whether the helper has finished by now is left open, so either side may be the one that
    // frees the lookup.
    ReleaseNameLookup(lookup);
}

}  // namespace

// Ports below 1024 are carried 40000 higher on the system and reported back as the game's own number,
// so that every copy reaches every other's fixed ports without privileges.
TEST(LowPorts, ArePlacedFortyThousandHigherAndReportedAsTheGamesOwn) {
    struct tCase {
        uint16_t mGame;
        uint16_t mSystem;
    };
    // Covers both edges of the shifted range, 1 and 1023, and their neighbours 0 and 1024, which
    // must pass unchanged both ways.
    for (const tCase& test : {tCase{1000, 41000}, tCase{1002, 41002}, tCase{1005, 41005}, tCase{1, 40001},
                              tCase{1023, 41023}, tCase{0, 0}, tCase{1024, 1024}, tCase{5679, 5679}}) {
        EXPECT_EQ(ToSystemPort(test.mGame), test.mSystem) << test.mGame;
        EXPECT_EQ(FromSystemPort(test.mSystem), test.mGame) << test.mSystem;
    }
    const int32_t receiver = CreateSocket(eSocketKind::Datagram);
    // The system sees port 41017, so the bind works for an ordinary user.
    ASSERT_EQ(Bind(receiver, tSocketAddress{ADDRESS_LOOPBACK, 1017}), 0) << "no privilege is needed";
    tSocketAddress bound;
    ASSERT_EQ(GetLocalAddress(receiver, &bound), 0);
    EXPECT_EQ(bound.mPort, 1017);
    const int32_t sender = CreateSocket(eSocketKind::Datagram);
    ASSERT_EQ(Bind(sender, tSocketAddress{ADDRESS_LOOPBACK, 0}), 0);
    // Uses the same game number as the bind; both are shifted alike and so meet on 41017.
    ASSERT_EQ(SendTo(sender, "p", 1, tSocketAddress{ADDRESS_LOOPBACK, 1017}), 1);
    char byte = 0;
    tSocketAddress from;
    int32_t got = -1;
    // The receive does not block, so it is tried up to 200 times, 5 ms apart, about one second in
    // all.
    for (int32_t tries = 0; tries < 200 && got < 0; ++tries) {
        got = ReceiveFrom(receiver, &byte, 1, &from);
        if (got < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, 1);
    Close(sender);
    Close(receiver);
}
