// The system socket behind the socket interface, over the platform's socket calls.
#include "source/common/online/on_resources/hwsocket.h"

#include <cstdio>
#include <cstring>

#include "platform/sockets/sockets.h"

namespace {

// Swaps the two bytes whatever the machine: port 80 (0x0050) becomes 0x5000. Swapping twice gives
// the port back, which is why ToHostOrder can simply call this.
uint16_t ToNetworkOrder(uint16_t port) { return static_cast<uint16_t>((port >> 8) | (port << 8)); }
uint16_t ToHostOrder(uint16_t port) { return ToNetworkOrder(port); }

uint32_t ToHostAddress(const uint8_t bytes[4]) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

void ToBytes(uint32_t address, uint8_t bytes[4]) {
    bytes[0] = static_cast<uint8_t>(address >> 24);
    bytes[1] = static_cast<uint8_t>(address >> 16);
    bytes[2] = static_cast<uint8_t>(address >> 8);
    bytes[3] = static_cast<uint8_t>(address);
}

// The two address forms differ: tSystemAddress keeps its port in network order and its address as
// bytes, while the socket calls here take both as host-order numbers. Every crossing between them
// has to convert.
sockets::tSocketAddress ToSocketAddress(const tSystemAddress& address) {
    return {ToHostAddress(address.mAddress), ToHostOrder(address.mPortNetworkOrder)};
}

tSystemAddress ToSystemAddress(const sockets::tSocketAddress& address) {
    tSystemAddress system;
    system.mPortNetworkOrder = ToNetworkOrder(address.mPort);
    ToBytes(address.mAddress, system.mAddress);
    return system;
}

}  // namespace

cHwSocket::cHwSocket(const tSocketCreation& creation) : cSocket(creation) {}

cHwSocket::~cHwSocket() {
    // A socket deleted without its close still gives its handle back.
    if (mEndpoint.mHandle >= 0) sockets::Close(mEndpoint.mHandle);
}

void cHwSocket::Describe(char* text, int32_t size) const {
    const char* name = GetSocketTypeName(GetType());
    if (text == nullptr || size <= 0) return;
    // Ends the text before the name is tested, so a type without a name leaves an empty string
    // rather than the buffer's old content.
    text[0] = '\0';
    if (name != nullptr) std::snprintf(text, static_cast<size_t>(size), "[hwsocket:%d:%s]", GetId(), name);
}

// The record must point to a tSocketEndpoint, as nothing here can check its type. Returning true
// means this socket now owns the handle and will close it; after false it stays with the caller.
bool cHwSocket::Adopt(const void* record) {
    if (record == nullptr) return false;
    const tSocketEndpoint& endpoint = *static_cast<const tSocketEndpoint*>(record);
    mEndpoint.mLocal = endpoint.mLocal;
    mEndpoint.mPeer = endpoint.mPeer;
    mEndpoint.mHandle = endpoint.mHandle;
    return true;
}

// Only records the addresses and makes the handle; binding and connecting are separate calls. The
// local address keeps its default apart from the port, which is also kept in host order for Bind.
bool cHwSocket::Open(const tOpenRequest& request) {
    mEndpoint.mLocal = tSystemAddress();
    mEndpoint.mLocal.mPortNetworkOrder = ToNetworkOrder(request.mLocalPort);
    mEndpoint.mPeer = tSystemAddress();
    mEndpoint.mPeer.mPortNetworkOrder = ToNetworkOrder(request.mPeerPort);
    std::memcpy(mEndpoint.mPeer.mAddress, request.mPeerAddress, 4);
    mBoundPort = request.mLocalPort;
    // A socket opened again gives its old handle back first.
    if (mEndpoint.mHandle >= 0) sockets::Close(mEndpoint.mHandle);
    // Cleared before the new socket is made: if that fails, the closed handle must not stay behind
    // for the destructor to close a second time.
    mEndpoint.mHandle = -1;
    return CreateSystemSocket();
}

bool cHwSocket::CreateSystemSocket() {
    sockets::eSocketKind kind;
    if (GetType() == SOCKET_TYPE_INSECURE_STREAM) {
        kind = sockets::eSocketKind::Stream;
    } else if (GetType() == SOCKET_TYPE_INSECURE_DGRAM) {
        kind = sockets::eSocketKind::Datagram;
    } else {
        LogLevel(1, "CreateNonBlockSocket Socket Type Undetermined\n");
        return false;
    }
    // The platform's sockets are made non-blocking.
    const int32_t handle = sockets::CreateSocket(kind);
    if (handle < 0) return false;
    // The handle is stored only once this option is set, so a failure closes it here and leaves
    // mHandle negative.
    if (sockets::SetReuseAddress(handle, true) != 0) {
        sockets::Close(handle);
        return false;
    }
    mEndpoint.mHandle = handle;
    return true;
}

// Success depends on the bind alone. If the local address can't be read back, the ports recorded
// earlier stay as they were.
bool cHwSocket::BindTo(const tSystemAddress& address) {
    if (mEndpoint.mHandle < 0 || sockets::Bind(mEndpoint.mHandle, ToSocketAddress(address)) != 0) return false;
    // A bind to port 0 takes the system's port: the socket reports the one it has.
    sockets::tSocketAddress bound;
    if (sockets::GetLocalAddress(mEndpoint.mHandle, &bound) == 0) {
        mEndpoint.mLocal.mPortNetworkOrder = ToNetworkOrder(bound.mPort);
        mBoundPort = bound.mPort;
    }
    return true;
}

// A datagram socket binds its port on a default address; other types use the recorded local
// address.
bool cHwSocket::Bind() {
    if (GetType() == SOCKET_TYPE_INSECURE_DGRAM) {
        tSystemAddress any;
        any.mPortNetworkOrder = ToNetworkOrder(mBoundPort);
        LogLevel(2, "Bind port num %d (network order %d)\n", mBoundPort, any.mPortNetworkOrder);
        return BindTo(any);
    }
    return BindTo(mEndpoint.mLocal);
}

// Binds by itself, so no Bind is needed first. A stream then listens with a backlog of 1; for
// other types the bind is all there is to do.
bool cHwSocket::Listen() {
    if (!BindTo(mEndpoint.mLocal)) return false;
    return GetType() != SOCKET_TYPE_INSECURE_STREAM || sockets::Listen(mEndpoint.mHandle, 1) == 0;
}

// The socket doesn't block, so true can mean that the connection has only been started, not that
// it is made.
bool cHwSocket::Connect() {
    if (mEndpoint.mHandle < 0) return false;
    if (sockets::Connect(mEndpoint.mHandle, ToSocketAddress(mEndpoint.mPeer)) == 0) return true;
    return sockets::GetLastError() == sockets::SOCKET_ERROR_WOULD_BLOCK;
}

bool cHwSocket::Accept(cSocket* taker) {
    // The taker is tested before accepting, so that no waiting connection is taken off the queue
    // with nobody to hold it.
    if (GetType() != SOCKET_TYPE_INSECURE_STREAM || mEndpoint.mHandle < 0 || taker == nullptr) return false;
    sockets::tSocketAddress peer;
    const int32_t accepted = sockets::Accept(mEndpoint.mHandle, &peer);
    if (accepted < 0) return false;
    tSocketEndpoint record;
    record.mPeer = ToSystemAddress(peer);
    record.mHandle = accepted;
    // Until the taker adopts the handle nobody else owns it, so a refusal has to close it here.
    if (!taker->Adopt(&record)) {
        sockets::Close(accepted);
        return false;
    }
    return true;
}

// True doesn't mean all was sent: sent may be below length, and is 0 when the system would have
// blocked. The caller has to look at it and offer the rest again.
bool cHwSocket::SendData(const void* data, int32_t length, int32_t* sent) {
    if (sent != nullptr) *sent = 0;
    if (mEndpoint.mHandle < 0 || length < 0) return false;
    const int32_t n = sockets::Send(mEndpoint.mHandle, data, static_cast<size_t>(length));
    if (n >= 0) {
        if (sent != nullptr) *sent = n;
        CountSent(n);
        return true;
    }
    return sockets::GetLastError() == sockets::SOCKET_ERROR_WOULD_BLOCK;
}

bool cHwSocket::RecvData(void* buffer, int32_t size, int32_t* received) {
    if (received != nullptr) *received = 0;
    if (mEndpoint.mHandle < 0 || size < 0) return false;
    const int32_t n = sockets::Receive(mEndpoint.mHandle, buffer, static_cast<size_t>(size));
    if (n >= 0) {
        if (received != nullptr) *received = n;
        CountReceived(n);
        return true;
    }
    // Read before the logging, as a further socket call could replace the code.
    const int32_t error = sockets::GetLastError();
    if (error == sockets::SOCKET_ERROR_WOULD_BLOCK) return true;
    LogLevel(1, "RecvData failed err code %d\n", error);
    return false;
}

uint8_t* cHwSocket::GetPeerAddress(uint8_t address[4]) const {
    if (address != nullptr) std::memcpy(address, mEndpoint.mPeer.mAddress, 4);
    return address;
}

// dataPort is in host order, unlike the ports stored in the endpoint, and goes to the socket call
// unswapped. The last parameter is ignored.
bool cHwSocket::SendDataToImpl(const void* data, int32_t length, int32_t* sent, const uint8_t address[4],
                               uint16_t dataPort, uint16_t) {
    if (sent != nullptr) *sent = 0;
    if (mEndpoint.mHandle < 0 || address == nullptr || length < 0) return false;
    LogLevel(2, "senddatato addr (%d.%d.%d.%d):%d (network order %d)\n", address[0], address[1], address[2],
             address[3], dataPort, ToNetworkOrder(dataPort));
    const int32_t n =
        sockets::SendTo(mEndpoint.mHandle, data, static_cast<size_t>(length), {ToHostAddress(address), dataPort});
    if (n >= 0) {
        if (sent != nullptr) *sent = n;
        CountSent(n);
        return true;
    }
    const int32_t error = sockets::GetLastError();
    if (error == sockets::SOCKET_ERROR_WOULD_BLOCK) return true;
    LogLevel(1, "SendDataTo failed err code %d\n", error);
    return false;
}

// The outputs are cleared first, so a would-block returns true with no bytes and a zero address. A
// datagram too large for the buffer also returns true with no bytes, but with its sender filled
// in.
bool cHwSocket::RecvDataFrom(void* buffer, int32_t size, int32_t* received, uint8_t address[4], uint16_t* dataPort,
                             uint16_t*) {
    if (received != nullptr) *received = 0;
    if (address != nullptr) std::memset(address, 0, 4);
    if (dataPort != nullptr) *dataPort = 0;
    if (mEndpoint.mHandle < 0 || size < 0) return false;
    sockets::tSocketAddress from;
    const int32_t n = sockets::ReceiveFrom(mEndpoint.mHandle, buffer, static_cast<size_t>(size), &from);
    if (n < 0) {
        const int32_t error = sockets::GetLastError();
        if (error == sockets::SOCKET_ERROR_WOULD_BLOCK) return true;
        if (error == sockets::SOCKET_ERROR_MESSAGE_TOO_LONG) {
            // Anyone on the address can send one: it must not end the receiving side.
            LogLevel(1, "RecvDataFrom dropped a datagram larger than its %d bytes from %u.%u.%u.%u:%u\n", size,
                     from.mAddress >> 24, (from.mAddress >> 16) & 0xFFu, (from.mAddress >> 8) & 0xFFu,
                     from.mAddress & 0xFFu, from.mPort);
            if (address != nullptr) ToBytes(from.mAddress, address);
            if (dataPort != nullptr) *dataPort = from.mPort;
            return true;
        }
        LogLevel(1, "RecvDataFrom failed err code %d\n", error);
        return false;
    }
    if (received != nullptr) *received = n;
    CountReceived(n);
    if (address != nullptr) ToBytes(from.mAddress, address);
    if (dataPort != nullptr) *dataPort = from.mPort;
    return true;
}

// Ends sending first, then reads off what has already arrived, because closing a TCP socket with
// unread data can reset the connection and lose what was sent last. The loop stops early once a
// read brings nothing. Closing again returns true without a second Release.
bool cHwSocket::Close() {
    LogLevel(2, "Close\n");
    if (mEndpoint.mHandle < 0) return true;
    sockets::Shutdown(mEndpoint.mHandle, sockets::eShutdown::Send);
    uint8_t drain[DRAIN_BUFFER_SIZE];
    // A peer that keeps sending cannot hold the close for ever.
    for (int32_t reads = 0; reads < MAX_DRAIN_READS; ++reads)
        if (sockets::Receive(mEndpoint.mHandle, drain, sizeof(drain)) <= 0) break;
    sockets::Shutdown(mEndpoint.mHandle, sockets::eShutdown::Both);
    sockets::Close(mEndpoint.mHandle);
    // Cleared before Release, so the destructor finds no handle left to close.
    mEndpoint.mHandle = -1;
    Release();
    return true;
}
