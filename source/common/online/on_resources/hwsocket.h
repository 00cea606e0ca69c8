// The socket over the system's own sockets: a TCP stream ("insecure stream") or a UDP datagram socket
// ("insecure dgram"), non-blocking, its errors in the platform's numbers.
#pragma once

#include "source/common/online/on_resources/socket.h"

class cHwSocket : public cSocket {
public:
    static constexpr int32_t DRAIN_BUFFER_SIZE = 1500;
    static constexpr int32_t MAX_DRAIN_READS = 256;

    explicit cHwSocket(const tSocketCreation& creation);
    ~cHwSocket() override;

    // "[hwsocket:%d:%s]" with the id and the type's name; nothing for a type outside 0 to 5.
    void Describe(char* text, int32_t size) const override;
    // Takes over both addresses and the handle of an accepted connection.
    bool Adopt(const void* record) override;
    void Abandon() override {}
    bool Open(const tOpenRequest& request) override;
    // Sends what is left, drains what still comes in, and gives the handle back; true at once without one.
    bool Close() override;
    bool Listen() override;
    bool Accept(cSocket* taker) override;
    bool Connect() override;
    bool Bind() override;
    bool SendData(const void* data, int32_t length, int32_t* sent) override;
    bool RecvData(void* buffer, int32_t size, int32_t* received) override;
    bool IsValid() const override { return mEndpoint.mHandle >= 0; }
    const tSocketEndpoint* GetEndpointRecord() const override { return &mEndpoint; }
    uint8_t* GetPeerAddress(uint8_t address[4]) const override;
    bool SendDataToImpl(const void* data, int32_t length, int32_t* sent, const uint8_t address[4], uint16_t dataPort,
                        uint16_t signallingPort) override;
    // A datagram larger than the buffer is dropped and logged: true with 0 bytes and its sender, and the
    // socket stays usable.
    bool RecvDataFrom(void* buffer, int32_t size, int32_t* received, uint8_t address[4], uint16_t* dataPort,
                      uint16_t* signallingPort) override;

    // The port the socket is bound to, host order: the system's choice once a bind to port 0 has been made.
    uint16_t GetBoundPort() const { return mBoundPort; }

private:
    bool CreateSystemSocket();
    bool BindTo(const tSystemAddress& address);

    tSocketEndpoint mEndpoint;
    uint16_t mBoundPort = 0;
};
