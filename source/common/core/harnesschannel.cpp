// The loopback harness channel over the platform's sockets.
#include "source/common/core/harnesschannel.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "platform/sockets/sockets.h"

namespace {
// Given separately to each of the two sends of a reply, the text and its newline.
constexpr uint32_t HARNESS_SEND_TIMEOUT_MS = 1000;
}

cHarnessChannel::~cHarnessChannel() { Close(); }

bool cHarnessChannel::Open(uint16_t port, cCustomTestManager& manager) {
    // Opening an open channel starts over: the old client, listener and reply sink are let go
    // first, which also leaves mManager null should a step below fail.
    Close();
    mListener = sockets::CreateSocket(sockets::eSocketKind::Stream);
    if (mListener < 0) return false;
    // The harness is local: nothing but the loopback address is ever listened on.
    sockets::tSocketAddress address{sockets::ADDRESS_LOOPBACK, port};
    // The address is read back after binding because port 0 lets the system choose; mPort then
    // holds the real number.
    sockets::tSocketAddress bound;
    if (sockets::Bind(mListener, address) != 0 || sockets::Listen(mListener, HARNESS_BACKLOG) != 0 ||
        sockets::GetLocalAddress(mListener, &bound) != 0) {
        dbPrintf("cHarnessChannel: cannot listen on 127.0.0.1:%u (error %d)\n", port, sockets::GetLastError());
        Close();
        return false;
    }
    mPort = bound.mPort;
    mManager = &manager;
    // The manager keeps this object's address as the context, so Close must withdraw the sink
    // before the channel goes away.
    manager.SetReplySink(Reply, this);
    return true;
}

// Forgetting the unfinished bytes keeps them from being joined to the next client's first line.
// Calling this without a client does no harm.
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
    // A reply made while nobody is connected is discarded.
    if (self->mClient < 0) return;
    const size_t length = std::strlen(message);
    // A short send drops the client. This can happen inside HandleLine, while ReceiveLines is
    // still walking the buffer.
    if (sockets::SendAll(self->mClient, message, length, HARNESS_SEND_TIMEOUT_MS) != static_cast<int32_t>(length) ||
        sockets::SendAll(self->mClient, "\n", 1, HARNESS_SEND_TIMEOUT_MS) != 1)
        self->Drop();
}

// The idle time counts from the connection itself, so a client that never speaks is also timed
// out.
void cHarnessChannel::Adopt(int32_t client) {
    mClient = client;
    mUsed = 0;
    mLastLine = ReadTimer();
    mHeardLine = false;
}

void cHarnessChannel::Poll() {
    if (mListener < 0) return;
    // What the client sent is read before its idle time is judged: a long frame is not its silence.
    if (mClient >= 0) ReceiveLines();
    // Past the limit, a client that never ended a line goes at once, and the accept further down
    // can fill its place in the same poll. One that has spoken goes only if Accept finds another
    // waiting.
    if (mClient >= 0 && ReadTimer() - mLastLine >= SecondsToTicks(static_cast<float>(HARNESS_IDLE_SECONDS))) {
        if (!mHeardLine) {
            dbPrintf("cHarnessChannel: no line in %d seconds; the connection is dropped\n", HARNESS_IDLE_SECONDS);
            Drop();
        } else {
            const int32_t waiting = sockets::Accept(mListener, nullptr);
            if (waiting >= 0) {
                dbPrintf("cHarnessChannel: no line in %d seconds; a waiting connection takes the channel\n",
                         HARNESS_IDLE_SECONDS);
                Drop();
                Adopt(waiting);
                ReceiveLines();
                return;
            }
        }
    }
    if (mClient < 0) {
        const int32_t client = sockets::Accept(mListener, nullptr);
        if (client < 0) return;
        Adopt(client);
        ReceiveLines();
    }
}

void cHarnessChannel::ReceiveLines() {
    for (;;) {
        // One byte is held back, so mUsed never passes HARNESS_BUFFER_SIZE - 1. Room is at least 1
        // here, because a full buffer drops the client below; a room of 0 could make Receive
        // return 0, which is read as a closed connection.
        const int32_t room = HARNESS_BUFFER_SIZE - 1 - mUsed;
        const int32_t received = sockets::Receive(mClient, mBuffer + mUsed, static_cast<size_t>(room));
        if (received < 0) {
            // Would-block only means that nothing more has arrived: the client and its partial
            // line stay for the next poll.
            if (sockets::GetLastError() != sockets::SOCKET_ERROR_WOULD_BLOCK) Drop();
            return;
        }
        if (received == 0) {
            Drop();
            return;
        }
        mUsed += received;
        // Run each complete line; the rest waits for more bytes. Lines are found by length, since a
        // NUL sent inside one must not hide the lines after it.
        int32_t start = 0;
        // With "ab\ncd" in the buffer, "ab" is run, start becomes 3, and the two bytes "cd" are
        // moved to the front.
        while (char* end = static_cast<char*>(std::memchr(mBuffer + start, '\n', static_cast<size_t>(mUsed - start)))) {
            const int32_t length = static_cast<int32_t>(end - (mBuffer + start));
            *end = '\0';
            mLastLine = ReadTimer();
            mHeardLine = true;
            if (std::memchr(mBuffer + start, '\0', static_cast<size_t>(length)) != nullptr) {
                dbPrintf("cHarnessChannel: a line holding a NUL byte is refused\n");
                Reply("error:line holds a NUL byte", this);
            } else if (mManager) {
                mManager->HandleLine(mBuffer + start);
            }
            // The reply or the handler may have dropped the client, which sets mUsed to 0; going
            // on would make the remaining length negative.
            if (mClient < 0) return;
            start += length + 1;
        }
        mUsed -= start;
        std::memmove(mBuffer, mBuffer + start, static_cast<size_t>(mUsed));
        // Complete lines are already gone at this point, so a full buffer is one line without an
        // end and no room to receive it.
        if (mUsed == HARNESS_BUFFER_SIZE - 1) {
            dbPrintf("cHarnessChannel: a line longer than %d characters; the harness is dropped\n",
                     HARNESS_BUFFER_SIZE - 1);
            Drop();
            return;
        }
    }
}
