// Datagram and stream sockets, readiness polling and name lookup, as the game's network and telemetry
// code expects them: non-blocking sockets, the platform's error numbers, and one loopback address per
// running copy of the game so that several copies on one machine can talk as if on a local network.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sockets {

// The error numbers the game tests; every other failure reports SOCKET_ERROR_GENERAL.
constexpr int32_t SOCKET_ERROR_NONE = 0;
constexpr int32_t SOCKET_ERROR_WOULD_BLOCK = 10035;  // also a connect still in progress
constexpr int32_t SOCKET_ERROR_MESSAGE_TOO_LONG = 10040;
constexpr int32_t SOCKET_ERROR_ADDRESS_IN_USE = 10048;
constexpr int32_t SOCKET_ERROR_NETWORK_UNREACHABLE = 10051;
constexpr int32_t SOCKET_ERROR_CONNECTION_RESET = 10054;  // also a refused connection
constexpr int32_t SOCKET_ERROR_NO_BUFFERS = 10055;
constexpr int32_t SOCKET_ERROR_NOT_CONNECTED = 10057;
constexpr int32_t SOCKET_ERROR_TIMED_OUT = 10060;
constexpr int32_t SOCKET_ERROR_HOST_UNREACHABLE = 10065;
constexpr int32_t SOCKET_ERROR_GENERAL = 10022;

// The error number for an errno value, by the fixed table above.
int32_t MapErrno(int errorNumber);
// The error of the calling thread's last failed call.
int32_t GetLastError();

constexpr int32_t INVALID_SOCKET = -1;

enum class eSocketKind { Datagram, Stream };

// An IPv4 address and port, both in host order (127.0.0.1 is 0x7F000001).
struct tSocketAddress {
    uint32_t mAddress = 0;
    uint16_t mPort = 0;
};
constexpr uint32_t ADDRESS_ANY = 0;
constexpr uint32_t ADDRESS_LOOPBACK = 0x7F000001u;
constexpr uint32_t ADDRESS_BROADCAST = 0xFFFFFFFFu;

// A dotted IPv4 text; false for anything else (host names included).
bool ParseAddress(const char* text, uint32_t* address);

// This copy of the game's own loopback address, and how many copies share the machine's local
// network; a bind to any address binds the instance address, and a datagram to the broadcast address
// goes to each instance address in turn. Defaults: 127.0.0.2, four instances (127.0.0.2 .. 127.0.0.5).
void SetInstanceAddress(uint32_t address);
uint32_t GetInstanceAddress();
void SetInstanceCount(int32_t count);
int32_t GetInstanceCount();

// Every socket is created non-blocking. Calls return 0 (or a byte count) on success and -1 on failure,
// with the error in GetLastError.
int32_t CreateSocket(eSocketKind kind);
int32_t Close(int32_t socket);
int32_t Bind(int32_t socket, const tSocketAddress& address);
int32_t Listen(int32_t socket, int32_t backlog);
int32_t Accept(int32_t socket, tSocketAddress* peer);            // the new socket, non-blocking too
int32_t Connect(int32_t socket, const tSocketAddress& address);  // -1 with WOULD_BLOCK while it proceeds
// Connects and waits at most the time-out for the connection to be made.
int32_t ConnectWithTimeout(int32_t socket, const tSocketAddress& address, uint32_t milliseconds);
int32_t Send(int32_t socket, const void* data, size_t length);
// Sends everything, waiting at most the time-out for room whenever the socket is full.
int32_t SendAll(int32_t socket, const void* data, size_t length, uint32_t milliseconds);
int32_t Receive(int32_t socket, void* data, size_t capacity);  // 0 when the peer has closed
int32_t SendTo(int32_t socket, const void* data, size_t length, const tSocketAddress& address);
int32_t ReceiveFrom(int32_t socket, void* data, size_t capacity, tSocketAddress* from);
enum class eShutdown { Receive, Send, Both };
int32_t Shutdown(int32_t socket, eShutdown how);
int32_t GetLocalAddress(int32_t socket, tSocketAddress* address);
int32_t SetBroadcast(int32_t socket, bool enable);
int32_t SetReuseAddress(int32_t socket, bool enable);

// Ports below 1024 are the privileged processes' on this system, and the game never runs privileged: a
// port 1 to 1023 is carried as 40000 + port on bind, send and connect, and reported back as the game's own
// number on receive, accept and local-address queries, the same in every copy of the game.
constexpr uint16_t LOW_PORT_OFFSET = 40000;
uint16_t ToSystemPort(uint16_t port);
uint16_t FromSystemPort(uint16_t port);

// The select of the game, over poll: each entry asks for readability and/or writability and reports
// what holds. Returns the number of entries with something to report, 0 on time-out, -1 on failure.
struct tPollEntry {
    int32_t mSocket = INVALID_SOCKET;
    bool mWantRead = false;
    bool mWantWrite = false;
    bool mReadable = false;
    bool mWritable = false;
    bool mFailed = false;  // an error or hang-up on the socket
};
int32_t Select(tPollEntry* entries, int32_t count, uint32_t milliseconds);

// Name lookup on a helper thread, so that a slow resolver never holds up the caller: Start returns at
// once; the lookup's event is signalled when it ends. A lookup that is released before it ends is
// abandoned; its thread finishes on its own and frees what it used.
constexpr int32_t MAX_LOOKUP_ADDRESSES = 8;
class cNameLookup;
cNameLookup* StartNameLookup(const char* host);  // null when the text is empty or too long
// Waits at most the time-out for the lookup to end. True when it has ended.
bool WaitNameLookup(cNameLookup* lookup, uint32_t milliseconds);
// The addresses found, in the resolver's order; 0 while pending or when the host was not found.
int32_t GetNameLookupAddresses(cNameLookup* lookup, uint32_t* addresses, int32_t capacity);
void ReleaseNameLookup(cNameLookup* lookup);

}  // namespace sockets
