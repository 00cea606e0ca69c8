// BSD sockets behind the game's socket calls: non-blocking, errors mapped to the game's numbers,
// poll for select, and getaddrinfo on a helper thread for name lookups.
#include "platform/sockets/sockets.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sockets {

namespace {

// Wraps non-blocking IPv4 sockets. Addresses cross between game and system form only in ToNative
// and FromNative, which also shift low ports. A system call that fails goes through Fail, which
// stores the mapped number for the calling thread and returns -1; a success leaves the old number
// standing, so read it only after a -1. ConnectWithTimeout and SendAll try the non-blocking call
// first and poll only when it would block. The instance address and count are process-wide and
// steer Bind and the broadcast branch of SendTo. Name lookups run on a detached thread that shares
// a counted object with the caller.
thread_local int32_t tLastError = SOCKET_ERROR_NONE;
// Each value is atomic by itself, but the pair is not: a SendTo running during a change can see
// the new address with the old count.
std::atomic<uint32_t> gInstanceAddress{0x7F000002u};
std::atomic<int32_t> gInstanceCount{4};

// Takes the errno value as an argument, so that callers can also report a failure no system call
// raised, such as ETIMEDOUT after a wait that ran out.
int32_t Fail(int errorNumber) {
    tLastError = MapErrno(errorNumber);
    return -1;
}

sockaddr_in ToNative(const tSocketAddress& address) {
    sockaddr_in native = {};
    native.sin_family = AF_INET;
    native.sin_addr.s_addr = htonl(address.mAddress);
    // The port is shifted before the byte swap: game port 1017 becomes 41017, then goes to network
    // order.
    native.sin_port = htons(ToSystemPort(address.mPort));
    return native;
}

tSocketAddress FromNative(const sockaddr_in& native) {
    tSocketAddress address;
    address.mAddress = ntohl(native.sin_addr.s_addr);
    // Undoes the shift on whatever port the system reports, so a peer on system port 41017 shows
    // as 1017. A reply to that number is shifted up again and reaches the same peer.
    address.mPort = FromSystemPort(ntohs(native.sin_port));
    return address;
}

// Time left of a span started at start, never below 0.
int RemainingMs(std::chrono::steady_clock::time_point start, uint32_t milliseconds) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // With 100 ms allowed and 30 spent this gives 70; with 130 spent it gives 0, which makes poll
    // check once without waiting.
    return spent >= milliseconds ? 0 : static_cast<int>(milliseconds - spent);
}

// Waits for one readiness event of one socket; 1 ready, 0 timed out, -1 failed.
int WaitFor(int32_t socket, short events, int milliseconds) {
    pollfd entry = {socket, events, 0};
    for (;;) {
        const int result = poll(&entry, 1, milliseconds);
        if (result < 0 && errno == EINTR) continue;
        // poll reports errors and hang-ups even when they were not asked for, so 1 does not prove
        // the event itself. On -1 errno is still poll's own, and callers pass it to Fail.
        return result < 0 ? -1 : result;
    }
}

}  // namespace

int32_t MapErrno(int errorNumber) {
    switch (errorNumber) {
        case 0: return SOCKET_ERROR_NONE;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Where both names share one value, a second case label would not compile, hence the
        // guard.
        case EWOULDBLOCK:
#endif
        case EINPROGRESS:
        case EALREADY: return SOCKET_ERROR_WOULD_BLOCK;
        case EMSGSIZE: return SOCKET_ERROR_MESSAGE_TOO_LONG;
        case ECONNRESET:
        case ECONNREFUSED: return SOCKET_ERROR_CONNECTION_RESET;
        case ENOBUFS:
        case ENOMEM: return SOCKET_ERROR_NO_BUFFERS;
        case ENOTCONN:
        // EPIPE arrives as an error because the sends pass MSG_NOSIGNAL.
        case EPIPE: return SOCKET_ERROR_NOT_CONNECTED;
        case ENETUNREACH: return SOCKET_ERROR_NETWORK_UNREACHABLE;
        case EHOSTUNREACH: return SOCKET_ERROR_HOST_UNREACHABLE;
        case EADDRINUSE: return SOCKET_ERROR_ADDRESS_IN_USE;
        case ETIMEDOUT: return SOCKET_ERROR_TIMED_OUT;
        default: return SOCKET_ERROR_GENERAL;
    }
}

int32_t GetLastError() { return tLastError; }

bool ParseAddress(const char* text, uint32_t* address) {
    if (!text || !address) return false;
    in_addr native = {};
    // inet_pton wants all four parts, so "1.2.3" fails. On failure the output is left as it was
    // and the thread's last error does not change.
    if (inet_pton(AF_INET, text, &native) != 1) return false;
    *address = ntohl(native.s_addr);
    return true;
}

void SetInstanceAddress(uint32_t address) { gInstanceAddress = address; }
uint32_t GetInstanceAddress() { return gInstanceAddress; }
// At least 1, so the broadcast range in SendTo always holds 127.0.0.2.
void SetInstanceCount(int32_t count) { gInstanceCount = count < 1 ? 1 : count; }
int32_t GetInstanceCount() { return gInstanceCount; }

int32_t CreateSocket(eSocketKind kind) {
    const int type = kind == eSocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM;
    // Both flags are set as the socket is made, so there is no moment in which it blocks or could
    // leak into a program started by another thread.
    const int socket = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) return Fail(errno);
    if (kind == eSocketKind::Stream) {
        const int on = 1;
        // Small writes go out at once instead of being held back to be merged. Creation succeeds
        // even if this option is refused.
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    return socket;
}

int32_t Close(int32_t socket) { return ::close(socket) == 0 ? 0 : Fail(errno); }

int32_t Bind(int32_t socket, const tSocketAddress& address) {
    tSocketAddress bound = address;
    // Binding to the instance address rather than to all addresses lets several copies use the
    // same port number on one machine.
    if (bound.mAddress == ADDRESS_ANY) bound.mAddress = gInstanceAddress;
    const sockaddr_in native = ToNative(bound);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&native), sizeof(native)) == 0 ? 0 : Fail(errno);
}

int32_t Listen(int32_t socket, int32_t backlog) { return ::listen(socket, backlog) == 0 ? 0 : Fail(errno); }

int32_t Accept(int32_t socket, tSocketAddress* peer) {
    sockaddr_in native = {};
    socklen_t length = sizeof(native);
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are given again.
    const int accepted = accept4(socket, reinterpret_cast<sockaddr*>(&native), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0) return Fail(errno);
    if (peer) *peer = FromNative(native);
    return accepted;
}

int32_t Connect(int32_t socket, const tSocketAddress& address) {
    const sockaddr_in native = ToNative(address);
    for (;;) {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&native), sizeof(native)) == 0) return 0;
        // Repeating after a signal is harmless: if the first attempt is still under way the system
        // answers EALREADY, which maps to would-block.
        if (errno != EINTR) return Fail(errno);
    }
}

// Starts the connect, waits for the socket to become writable, then asks for the outcome. After a
// time-out the socket stays open and still belongs to the caller, who must close it.
int32_t ConnectWithTimeout(int32_t socket, const tSocketAddress& address, uint32_t milliseconds) {
    if (Connect(socket, address) == 0) return 0;
    if (tLastError != SOCKET_ERROR_WOULD_BLOCK) return -1;
    // poll takes a signed int and treats a negative time as endless, so larger values are held at
    // 0x7FFFFFFF.
    const int ready = WaitFor(socket, POLLOUT, static_cast<int>(milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds));
    if (ready < 0) return Fail(errno);
    if (ready == 0) return Fail(ETIMEDOUT);
    int error = 0;
    socklen_t length = sizeof(error);
    // A refused connection makes the socket ready too; only SO_ERROR tells it from a made one.
    // ECONNREFUSED read here ends up as 10054.
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Fail(errno);
    return error == 0 ? 0 : Fail(error);
}

int32_t Send(int32_t socket, const void* data, size_t length) {
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a closed stream would raise SIGPIPE, which ends the
        // process by default. The count returned may be smaller than length.
        const ssize_t sent = ::send(socket, data, length, MSG_NOSIGNAL);
        if (sent >= 0) return static_cast<int32_t>(sent);
        if (errno != EINTR) return Fail(errno);
    }
}

// One time span covers the whole call, not each wait. A -1 does not tell how many bytes had
// already gone out, so the stream cannot be resumed from there.
int32_t SendAll(int32_t socket, const void* data, size_t length, uint32_t milliseconds) {
    const auto start = std::chrono::steady_clock::now();
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const int32_t sent = Send(socket, bytes + done, length - done);
        if (sent >= 0) {
            // If 6 of 10 bytes are taken, the next pass sends 4 from offset 6.
            done += static_cast<size_t>(sent);
            continue;
        }
        if (tLastError != SOCKET_ERROR_WOULD_BLOCK) return -1;
        const int ready = WaitFor(socket, POLLOUT, RemainingMs(start, milliseconds));
        if (ready < 0) return Fail(errno);
        if (ready == 0) return Fail(ETIMEDOUT);
    }
    return static_cast<int32_t>(done);
}

int32_t Receive(int32_t socket, void* data, size_t capacity) {
    for (;;) {
        const ssize_t received = ::recv(socket, data, capacity, 0);
        if (received >= 0) return static_cast<int32_t>(received);
        if (errno != EINTR) return Fail(errno);
    }
}

int32_t SendTo(int32_t socket, const void* data, size_t length, const tSocketAddress& address) {
    if (address.mAddress != ADDRESS_BROADCAST) {
        const sockaddr_in native = ToNative(address);
        const ssize_t sent =
            ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&native), sizeof(native));
        return sent >= 0 ? static_cast<int32_t>(sent) : Fail(errno);
    }
    // The local network of the instances: one copy to each instance address but our own.
    const uint32_t first = 0x7F000002u;
    // Address and count are read once, so a change during the loop cannot alter who gets a copy.
    const uint32_t self = gInstanceAddress;
    const int32_t count = gInstanceCount;
    // The result is the length of one datagram, not the sum over the copies, and stays so even if
    // there is no other instance to send to.
    int32_t result = static_cast<int32_t>(length);
    for (int32_t i = 0; i < count; ++i) {
        tSocketAddress target = address;
        target.mAddress = first + static_cast<uint32_t>(i);
        if (target.mAddress == self) continue;
        const sockaddr_in native = ToNative(target);
        // A missing listener on one instance must not hide the others.
        if (::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&native), sizeof(native)) <
                0 &&
            errno != ECONNREFUSED)
            result = Fail(errno);
    }
    return result;
}

int32_t ReceiveFrom(int32_t socket, void* data, size_t capacity, tSocketAddress* from) {
    sockaddr_in native = {};
    socklen_t length = sizeof(native);
    for (;;) {
        // MSG_TRUNC makes the system return the datagram's full length even when less fits, which
        // is what reveals a cut one.
        const ssize_t received =
            ::recvfrom(socket, data, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&native), &length);
        if (received >= 0) {
            if (from) *from = FromNative(native);
            // A datagram larger than the buffer is cut, and reported as the platform does.
            if (static_cast<size_t>(received) > capacity) return Fail(EMSGSIZE);
            return static_cast<int32_t>(received);
        }
        if (errno != EINTR) return Fail(errno);
    }
}

// This ends traffic but keeps the descriptor, so Close is still needed afterwards.
int32_t Shutdown(int32_t socket, eShutdown how) {
    const int native = how == eShutdown::Receive ? SHUT_RD : how == eShutdown::Send ? SHUT_WR : SHUT_RDWR;
    return ::shutdown(socket, native) == 0 ? 0 : Fail(errno);
}

int32_t GetLocalAddress(int32_t socket, tSocketAddress* address) {
    sockaddr_in native = {};
    socklen_t length = sizeof(native);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&native), &length) != 0) return Fail(errno);
    if (address) *address = FromNative(native);
    return 0;
}

int32_t SetBroadcast(int32_t socket, bool enable) {
    const int value = enable ? 1 : 0;
    return setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) == 0 ? 0 : Fail(errno);
}

int32_t SetReuseAddress(int32_t socket, bool enable) {
    const int value = enable ? 1 : 0;
    return setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)) == 0 ? 0 : Fail(errno);
}

uint16_t ToSystemPort(uint16_t port) {
    // Port 0 must pass unchanged, since it asks the system to choose a port.
    return port > 0 && port < 1024 ? static_cast<uint16_t>(port + LOW_PORT_OFFSET) : port;
}

uint16_t FromSystemPort(uint16_t port) {
    // Both bounds are exclusive: 40001 to 41023 map back to 1 to 1023, while 40000 and 41024 stay
    // as they are.
    return port > LOW_PORT_OFFSET && port < LOW_PORT_OFFSET + 1024 ? static_cast<uint16_t>(port - LOW_PORT_OFFSET)
                                                                  : port;
}

int32_t Select(tPollEntry* entries, int32_t count, uint32_t milliseconds) {
    // No entries with a null pointer is allowed and simply waits out the time.
    if (count < 0 || (count > 0 && !entries)) return Fail(EINVAL);
    std::vector<pollfd> native(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // poll skips negative descriptors, so an entry left at INVALID_SOCKET reports nothing.
        native[i].fd = entries[i].mSocket;
        native[i].events =
            static_cast<short>((entries[i].mWantRead ? POLLIN : 0) | (entries[i].mWantWrite ? POLLOUT : 0));
    }
    const auto start = std::chrono::steady_clock::now();
    int result;
    for (;;) {
        // The time is worked out anew on each pass, so repeated signals do not prolong the wait.
        result = poll(native.data(), native.size(), RemainingMs(start, milliseconds));
        if (result >= 0 || errno != EINTR) break;
    }
    if (result < 0) return Fail(errno);
    for (int32_t i = 0; i < count; ++i) {
        // A hang-up counts as readable so that the caller goes on to Receive and sees the 0. poll
        // reports it unasked, hence the test of mWantRead.
        entries[i].mReadable = (native[i].revents & (POLLIN | POLLHUP)) != 0 && entries[i].mWantRead;
        entries[i].mWritable = (native[i].revents & POLLOUT) != 0;
        entries[i].mFailed = (native[i].revents & (POLLERR | POLLNVAL)) != 0;
    }
    return result;
}

// ---- Name lookup ----

// Shared by the caller and the helper thread; whichever lets go last frees it.
class cNameLookup {
public:
    // Guards mEnded, mReferences and mAddresses. mHost needs no lock, as it is set before the
    // thread starts and only read afterwards.
    std::mutex mLock;
    std::condition_variable mDone;
    // Also set when the host was not found; mAddresses is then empty.
    bool mEnded = false;
    // One reference for the caller and one for the helper thread.
    int32_t mReferences = 2;
    std::string mHost;
    std::vector<uint32_t> mAddresses;
};

namespace {

void Unreference(cNameLookup* lookup) {
    bool last;
    {
        std::lock_guard<std::mutex> guard(lookup->mLock);
        last = --lookup->mReferences == 0;
    }
    // The lock lives inside the object, so it must be released before the delete. The decision is
    // kept in a local because the other holder may free the object once the lock is open.
    if (last) delete lookup;
}

void RunLookup(cNameLookup* lookup) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo would list each address once for every type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<uint32_t> addresses;
    // Runs without the lock, since it can block for long and the caller must still be able to poll
    // or release.
    if (getaddrinfo(lookup->mHost.c_str(), nullptr, &hints, &found) == 0) {
        for (addrinfo* entry = found; entry && addresses.size() < MAX_LOOKUP_ADDRESSES; entry = entry->ai_next)
            if (entry->ai_family == AF_INET)
                addresses.push_back(ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr));
        freeaddrinfo(found);
    }
    {
        std::lock_guard<std::mutex> guard(lookup->mLock);
        lookup->mAddresses = addresses;
        lookup->mEnded = true;
    }
    // Must come before Unreference, after which the object may be gone.
    lookup->mDone.notify_all();
    Unreference(lookup);
}

}  // namespace

cNameLookup* StartNameLookup(const char* host) {
    if (!host || !host[0] || std::strlen(host) > 255) return nullptr;
    cNameLookup* lookup = new cNameLookup;
    lookup->mHost = host;
    // Nobody joins the thread; its own reference keeps the object alive until it is done.
    std::thread(RunLookup, lookup).detach();
    return lookup;
}

bool WaitNameLookup(cNameLookup* lookup, uint32_t milliseconds) {
    if (!lookup) return false;
    std::unique_lock<std::mutex> guard(lookup->mLock);
    // The condition is tested before and after each wake, so a lookup that has already ended
    // returns at once and a stray wake does not count. A time of 0 just asks.
    return lookup->mDone.wait_for(guard, std::chrono::milliseconds(milliseconds), [lookup] { return lookup->mEnded; });
}

int32_t GetNameLookupAddresses(cNameLookup* lookup, uint32_t* addresses, int32_t capacity) {
    if (!lookup || !addresses || capacity <= 0) return 0;
    std::lock_guard<std::mutex> guard(lookup->mLock);
    // A result of 0 alone does not tell pending from not found; WaitNameLookup does.
    if (!lookup->mEnded) return 0;
    int32_t count = 0;
    for (uint32_t address : lookup->mAddresses) {
        if (count == capacity) break;
        addresses[count++] = address;
    }
    return count;
}

// Call it once for each started lookup and drop the pointer afterwards, even if the helper is
// still running.
void ReleaseNameLookup(cNameLookup* lookup) {
    if (lookup) Unreference(lookup);
}

}  // namespace sockets
