// The loopback harness channel over the platform's sockets.
#include "source/common/core/harnesschannel.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "platform/sockets/sockets.h"

namespace {
constexpr uint32_t HARNESS_SEND_TIMEOUT_MS = 1000;
}

cHarnessChannel::~cHarnessChannel() { Close(); }

bool cHarnessChannel::Open(uint16_t port, cCustomTestManager& manager) {
    Close();
    mListener = sockets::CreateSocket(sockets::eSocketKind::Stream);
    if (mListener < 0) return false;
    // The harness is local: nothing but the loopback address is ever listened on.
    sockets::tSocketAddress address{sockets::ADDRESS_LOOPBACK, port};
    sockets::tSocketAddress bound;
    if (sockets::Bind(mListener, address) != 0 || sockets::Listen(mListener, 1) != 0 ||
        sockets::GetLocalAddress(mListener, &bound) != 0) {
        dbPrintf("cHarnessChannel: cannot listen on 127.0.0.1:%u (error %d)\n", port, sockets::GetLastError());
        Close();
        return false;
    }
    mPort = bound.mPort;
    mManager = &manager;
    manager.SetReplySink(Reply, this);
    return true;
}

void cHarnessChannel::Drop() {
    if (mClient >= 0) sockets::Close(mClient);
    mClient = -1;
    mUsed = 0;
}

void cHarnessChannel::Close() {
    Drop();
    if (mListener >= 0) sockets::Close(mListener);
    mListener = -1;
    if (mManager) mManager->SetReplySink(nullptr, nullptr);
    mManager = nullptr;
}

void cHarnessChannel::Reply(const char* message, void* context) {
    cHarnessChannel* self = static_cast<cHarnessChannel*>(context);
    if (self->mClient < 0) return;
    const size_t length = std::strlen(message);
    if (sockets::SendAll(self->mClient, message, length, HARNESS_SEND_TIMEOUT_MS) != static_cast<int32_t>(length) ||
        sockets::SendAll(self->mClient, "\n", 1, HARNESS_SEND_TIMEOUT_MS) != 1)
        self->Drop();
}

void cHarnessChannel::Poll() {
    if (mListener < 0) return;
    if (mClient < 0) {
        mClient = sockets::Accept(mListener, nullptr);
        if (mClient < 0) return;
        mUsed = 0;
    }
    for (;;) {
        const int32_t room = HARNESS_BUFFER_SIZE - 1 - mUsed;
        const int32_t received = sockets::Receive(mClient, mBuffer + mUsed, static_cast<size_t>(room));
        if (received < 0) {
            if (sockets::GetLastError() != sockets::SOCKET_ERROR_WOULD_BLOCK) Drop();
            return;
        }
        if (received == 0) {
            Drop();
            return;
        }
        mUsed += received;
        mBuffer[mUsed] = '\0';
        // Run each complete line; the rest waits for more bytes.
        char* start = mBuffer;
        while (char* end = std::strchr(start, '\n')) {
            *end = '\0';
            if (mManager) mManager->HandleLine(start);
            if (mClient < 0) return;
            start = end + 1;
        }
        mUsed = static_cast<int32_t>(std::strlen(start));
        std::memmove(mBuffer, start, static_cast<size_t>(mUsed) + 1);
        if (mUsed == HARNESS_BUFFER_SIZE - 1) {
            dbPrintf("cHarnessChannel: a line longer than %d characters; the harness is dropped\n",
                     HARNESS_BUFFER_SIZE - 1);
            Drop();
            return;
        }
    }
}
