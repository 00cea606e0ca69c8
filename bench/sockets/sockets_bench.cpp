// The socket interface's costs beside the platform's sockets doing the same work in the same run: a
// 1264-byte datagram sent and received between two system sockets on loopback through SendDataTo and
// RecvDataFrom, against the same through the platform's SendTo and ReceiveFrom; and the socket manager's
// readiness poll over 20 sockets against one select over the same handles. Reported: µs per datagram
// and per poll, and the two ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/timesreporter.h"
#include "platform/sockets/sockets.h"
#include "source/common/online/on_resources/hwsocket.h"
#include "source/common/online/on_resources/socketmanager.h"

namespace {

// Fits the 1500-byte receive buffers below, so a datagram is read whole.
constexpr int32_t DATAGRAM = 1264;
// Sets how many sockets both polling benchmarks open and the size of the select's entry array, so
// both look at the same number.
constexpr int32_t POLLED = 20;

// Writes the address most significant byte first, by shifts of 24, 16, 8 and 0: 0x7F000001 becomes
// 127, 0, 0, 1.
void InstanceBytes(uint8_t bytes[4]) {
    const uint32_t address = sockets::GetInstanceAddress();
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}

// Creates the socket through the manager, then opens and binds it in that order, and returns null
// if any step fails. The cast is unchecked, so it relies on the manager making a cHwSocket for
// this type.
cHwSocket* BoundDatagram(cSocketManager& manager) {
    cHwSocket* socket =
        static_cast<cHwSocket*>(manager.CreateSocket(SOCKET_TYPE_INSECURE_DGRAM, "bench", tNetSimRecord()));
    if (socket == nullptr || !socket->Open(tOpenRequest()) || !socket->Bind()) return nullptr;
    return socket;
}

// Sends one datagram and spins until it has been read before sending the next, so at most one is
// under way and the time covers the whole trip, empty receive attempts included.
void BM_SocketInterfaceDatagram(benchmark::State& state) {
    cSocketManager manager(0, 4, cSocketManager::ID_BASE, nullptr);
    cHwSocket* sender = BoundDatagram(manager);
    cHwSocket* receiver = BoundDatagram(manager);
    if (sender == nullptr || receiver == nullptr) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    uint8_t to[4], from[4];
    InstanceBytes(to);
    std::vector<uint8_t> data(DATAGRAM, 0x33), buffer(1500);
    for (auto _ : state) {
        int32_t sent = 0, received = 0;
        uint16_t port = 0, signalling = 0;
        // Goes to the port the receiver got when it was bound, which is why both sockets are bound
        // before the loop starts.
        sender->SendDataTo(data.data(), DATAGRAM, &sent, to, receiver->GetBoundPort(), 0);
        do {
            receiver->RecvDataFrom(buffer.data(), static_cast<int32_t>(buffer.size()), &received, from, &port,
                                   &signalling);
        } while (received == 0);
        benchmark::DoNotOptimize(received);
    }
}
// The summary in main finds the times by these names, so a benchmark and its lookup have to be
// renamed together.
BENCHMARK(BM_SocketInterfaceDatagram)->Name("SocketInterfaceDatagram");

// The same send-then-spin pattern as the benchmark above, on raw handles, so that the difference
// in time is what the socket interface adds.
void BM_PlatformDatagram(benchmark::State& state) {
    const int32_t sender = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    const int32_t receiver = sockets::CreateSocket(sockets::eSocketKind::Datagram);
    sockets::tSocketAddress bound;
    // The tests run left to right and stop at the first failure: nothing is bound unless both
    // handles are valid, and the receiver's address is read only once it is bound. That address is
    // where every datagram below is sent.
    if (sender < 0 || receiver < 0 || sockets::Bind(sender, {}) != 0 || sockets::Bind(receiver, {}) != 0 ||
        sockets::GetLocalAddress(receiver, &bound) != 0) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    std::vector<uint8_t> data(DATAGRAM, 0x33), buffer(1500);
    for (auto _ : state) {
        sockets::SendTo(sender, data.data(), DATAGRAM, bound);
        sockets::tSocketAddress from;
        int32_t received;
        // A result of zero or less means no data was taken, and the call is repeated.
        do {
            received = sockets::ReceiveFrom(receiver, buffer.data(), buffer.size(), &from);
        } while (received <= 0);
        benchmark::DoNotOptimize(received);
    }
    // These handles have no manager behind them, so they are closed by hand.
    sockets::Close(sender);
    sockets::Close(receiver);
}
BENCHMARK(BM_PlatformDatagram)->Name("PlatformDatagram");

// Nothing is sent to these sockets here, so the time is that of looking over idle sockets.
void BM_PollSockets(benchmark::State& state) {
    cSocketManager manager(0, POLLED, cSocketManager::ID_BASE, nullptr);
    for (int32_t i = 0; i < POLLED; ++i)
        if (BoundDatagram(manager) == nullptr) {
            state.SkipWithError("no loopback sockets");
            return;
        }
    for (auto _ : state) benchmark::DoNotOptimize(manager.PollSockets());
}
BENCHMARK(BM_PollSockets)->Name("PollSockets");

// Opens its sockets the same way as BM_PollSockets, but times only the select over their handles.
void BM_PlainSelect(benchmark::State& state) {
    cSocketManager manager(0, POLLED, cSocketManager::ID_BASE, nullptr);
    sockets::tPollEntry entries[POLLED];
    for (int32_t i = 0; i < POLLED; ++i) {
        cHwSocket* socket = BoundDatagram(manager);
        if (socket == nullptr) {
            state.SkipWithError("no loopback sockets");
            return;
        }
        // Only the handle is copied; the socket stays with the manager, which has to live until
        // the loop is done.
        entries[i].mSocket = socket->GetEndpointRecord()->mHandle;
        entries[i].mWantRead = entries[i].mWantWrite = true;
    }
    for (auto _ : state) benchmark::DoNotOptimize(sockets::Select(entries, POLLED, 0));
}
BENCHMARK(BM_PlainSelect)->Name("PlainSelect");

}  // namespace

int main(int argc, char** argv) {
    // A line is printed only when both of its times are above zero, so a pair with a side that
    // gave no time is left out. Times arrive in nanoseconds: 2200 against 2000 prints 2.20 us,
    // 2.00 us and a ratio of 1.10.
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double ours = times.GetTime("SocketInterfaceDatagram");
        const double plain = times.GetTime("PlatformDatagram");
        if (ours > 0.0 && plain > 0.0)
            std::printf("%d-byte datagram through cHwSocket: %.2f us, through the platform's sockets %.2f us, "
                        "ratio %.2f (target 1.1)\n",
                        DATAGRAM, ours / 1000.0, plain / 1000.0, ours / plain);
        const double poll = times.GetTime("PollSockets");
        const double select = times.GetTime("PlainSelect");
        if (poll > 0.0 && select > 0.0)
            std::printf("PollSockets over %d sockets: %.2f us, one select %.2f us, ratio %.2f (target 1.2)\n", POLLED,
                        poll / 1000.0, select / 1000.0, poll / select);
    });
}
