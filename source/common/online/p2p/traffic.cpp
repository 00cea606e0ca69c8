// The traffic base, the stream traffic's staging and the queued traffic.
#include "source/common/online/p2p/traffic.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_resources/databuffer.h"

namespace {

// Carries bytes between data buffers and a connection through two staging arrays, and whole
// datagrams through two in-memory rings. For the stream traffic the order is Init, attach buffers,
// Start, transfer, Stop, Shutdown; Init empties both buffer lists, so attaching comes after it.
// Outgoing bytes are pulled from the first send buffer by GetStagedSendData and counted off by
// OnSent. Incoming bytes are written at the place GetRecvSpace gives, then OnReceived passes them
// to the first receive buffer. Later buffers in either list wait until they become the first.
const char* const TRAFFIC_STATE_NAMES[cTraffic2::NUM_STATES] = {"Allocated", "Initialized", "Working", "Error",
                                                                "Inactive"};

// The byte-stream face of a buffer that has one: the placeholder and the stream buffer.
cByteStream* AsStream(cDataBuffer* buffer) {
    // Null is accepted because callers pass the first buffer of a list that may be empty. A ring
    // also yields null here, so callers try AsRing first and this second.
    if (buffer == nullptr) return nullptr;
    if (buffer->GetBufferType() == cDataBuffer::TYPE_STREAM) return static_cast<cDataBufferStream*>(buffer);
    if (buffer->GetBufferType() == cDataBuffer::TYPE_PLACEHOLDER) return static_cast<cDataBufferPlaceholder*>(buffer);
    return nullptr;
}

cDataBufferRing* AsRing(cDataBuffer* buffer) {
    return buffer != nullptr && buffer->GetBufferType() == cDataBuffer::TYPE_RING
               ? static_cast<cDataBufferRing*>(buffer)
               : nullptr;
}

}  // namespace

// ---- The base ----

cTraffic2::cTraffic2(int32_t type, int32_t heap, int32_t id, void* context, const char* name)
    : cOnlineResource(id, context), mType(type), mHeap(heap) {
    if (name != nullptr) std::snprintf(mName, sizeof(mName), "%s", name);
}

cTraffic2::~cTraffic2() { Release(); }

const char* cTraffic2::GetStateName(int32_t state) {
    // The range check guards the table read: 0 to 4 have names, while -1 or 5 gives "Unknown".
    return state >= 0 && state < NUM_STATES ? TRAFFIC_STATE_NAMES[state] : "Unknown";
}

const char* cTraffic2::GetTypeName(int32_t type) {
    switch (type) {
        case TYPE_RELIABLE: return "TYPE_RELIABLE";
        case TYPE_P2P: return "TYPE_P2P";
        case TYPE_QUEUED: return "TYPE_QUEUED";
        default: return "TYPE_UNKNOWN";
    }
}

void cTraffic2::SetTrafficState(int32_t state) {
    // Setting the present state again does nothing, so no line such as "Working -> Working" is
    // printed.
    if (state == mTrafficState) return;
    if (!gFinal && cOnlineLog::Get().GetVerboseLevel() >= 2 && cOnlineLog::Get().WantsLines())
        cOnlineLog::Get().Print("Traffic(%d): %s -> %s\n", GetId(), GetStateName(mTrafficState), GetStateName(state));
    // Assigned after the print, which still needs the old state for its left-hand name.
    mTrafficState = state;
}

// ---- The stream traffic ----

cTrafficTelme::~cTrafficTelme() { cTrafficTelme::Shutdown(); }

// Can be called again: the staging of an earlier Init is freed before the new sizes are checked.
// On failure the staging pointers are null and the state is left as it was; on success the traffic
// is initialized but has no buffers yet.
bool cTrafficTelme::Init(const tInit& init) {
    for (cDataBuffer*& buffer : mSendBuffers) buffer = nullptr;
    for (cDataBuffer*& buffer : mRecvBuffers) buffer = nullptr;
    mNumSendBuffers = mNumRecvBuffers = 0;
    mInit = init;
    FreeStaging();
    // A packet size of zero is refused, while either application size may be zero.
    if (init.mMaxNetPacketSize <= 0 || init.mMaxSendAppDataSize < 0 || init.mMaxRecvAppDataSize < 0) return false;
    // One byte less than a packet is added to the application size. With 4096 and 1264 that makes
    // 5359, so even with 4095 bytes of an unfinished block held there is room for a full packet of
    // 1264.
    mSendStagingSize = init.mMaxSendAppDataSize + init.mMaxNetPacketSize - 1;
    mRecvStagingSize = init.mMaxRecvAppDataSize + init.mMaxNetPacketSize - 1;
    LogLevel(2,
             "cTrafficTelme::Init mMaxNetPacketSize %d, mMaxSendAppDataSize %d, mMaxRecvAppDataSize %d, intermediate "
             "buffer size send %d, recv %d\n",
             init.mMaxNetPacketSize, init.mMaxSendAppDataSize, init.mMaxRecvAppDataSize, mSendStagingSize,
             mRecvStagingSize);
    mSendStaging = new (MAP_NETWORK, mHeap, MEM_PERM) uint8_t[static_cast<size_t>(mSendStagingSize)];
    mRecvStaging = new (MAP_NETWORK, mHeap, MEM_PERM) uint8_t[static_cast<size_t>(mRecvStagingSize)];
    // One of the two allocations may have succeeded, so both go through FreeStaging, which accepts
    // a null pointer.
    if (mSendStaging == nullptr || mRecvStaging == nullptr) {
        FreeStaging();
        return false;
    }
    std::memset(mSendStaging, 0, static_cast<size_t>(mSendStagingSize));
    std::memset(mRecvStaging, 0, static_cast<size_t>(mRecvStagingSize));
    mSendFilled = mSendConsumed = mReceivedSize = 0;
    SetTrafficState(STATE_INITIALIZED);
    return true;
}

// Leaves null pointers and zero counts, so a second call is harmless, and GetStagedSendData and
// GetRecvSpace then report 0 bytes.
void cTrafficTelme::FreeStaging() {
    delete[] mSendStaging;
    mSendStaging = nullptr;
    delete[] mRecvStaging;
    mRecvStaging = nullptr;
    mSendStagingSize = mRecvStagingSize = 0;
    mSendFilled = mSendConsumed = mReceivedSize = 0;
}

void cTrafficTelme::Shutdown() {
    // Stop must run while the lists are still filled: it takes the reader out of the first send
    // buffer and clears the receive buffers.
    if (mTrafficState == STATE_WORKING) Stop();
    FreeStaging();
    // The buffers are only forgotten, not deleted; this class does not own them.
    for (cDataBuffer*& buffer : mSendBuffers) buffer = nullptr;
    for (cDataBuffer*& buffer : mRecvBuffers) buffer = nullptr;
    mNumSendBuffers = mNumRecvBuffers = 0;
    SetTrafficState(STATE_ALLOCATED);
}

// A ring can have several readers, so this traffic registers its own and reads by that number. The
// first send buffer has to be attached by now for that to happen; other kinds of buffer, or none,
// use reader 0.
bool cTrafficTelme::Start() {
    if (cDataBufferRing* ring = AsRing(mNumSendBuffers > 0 ? mSendBuffers[0] : nullptr))
        mReader = ring->AddReader();
    else
        mReader = 0;
    SetTrafficState(STATE_WORKING);
    return true;
}

bool cTrafficTelme::Stop() {
    // A repeated Stop ends here, before the reader, by then -1, would be removed again.
    if (mTrafficState == STATE_INITIALIZED) return true;
    if (cDataBufferRing* ring = AsRing(mNumSendBuffers > 0 ? mSendBuffers[0] : nullptr)) ring->RemoveReader(mReader);
    // Data already passed to the receive buffers is dropped. The staging counts are not touched,
    // so bytes staged before Stop are still there after the next Start.
    for (int32_t n = 0; n < mNumRecvBuffers; ++n) mRecvBuffers[n]->Clear();
    mReader = -1;
    SetTrafficState(STATE_INITIALIZED);
    return true;
}

// Places are filled in order, and the buffer in place 0 is the one that gets sent. Duplicates are
// not looked for: a buffer attached twice takes two places.
bool cTrafficTelme::AttachSendBuffer(cDataBuffer* buffer) {
    if (buffer == nullptr || mNumSendBuffers >= MAX_BUFFERS) return false;
    mSendBuffers[mNumSendBuffers++] = buffer;
    return true;
}

bool cTrafficTelme::AttachRecvBuffer(cDataBuffer* buffer) {
    if (buffer == nullptr || mNumRecvBuffers >= MAX_BUFFERS) return false;
    mRecvBuffers[mNumRecvBuffers++] = buffer;
    return true;
}

bool cTrafficTelme::DetachSendBuffer(cDataBuffer* buffer) {
    for (int32_t n = 0; n < mNumSendBuffers; ++n) {
        if (mSendBuffers[n] != buffer) continue;
        // Keeps the order of the rest: taking A out of A, B, C leaves B, C, and B becomes the
        // buffer that is sent from.
        for (int32_t m = n + 1; m < mNumSendBuffers; ++m) mSendBuffers[m - 1] = mSendBuffers[m];
        mSendBuffers[--mNumSendBuffers] = nullptr;
        return true;
    }
    return false;
}

// Counts what is still in the buffer, not what has already moved to staging; HasDataToSend adds
// that part itself.
int32_t cTrafficTelme::GetUnreadSendBytes() const {
    cDataBuffer* first = mNumSendBuffers > 0 ? mSendBuffers[0] : nullptr;
    if (cDataBufferRing* ring = AsRing(first)) return ring->GetBytesWaiting(mReader);
    if (cByteStream* stream = AsStream(first)) return stream->GetBytesHeld() > 0 ? stream->GetBytesHeld() : 0;
    return 0;
}

bool cTrafficTelme::HasDataToSend() const {
    // Staged bytes count too: after a partial send the buffer may be empty while the rest of the
    // packet still waits here.
    return mTrafficState == STATE_WORKING && mNumSendBuffers > 0 &&
           (mSendConsumed < mSendFilled || GetUnreadSendBytes() > 0);
}

bool cTrafficTelme::CanReceive() const { return mTrafficState == STATE_WORKING && mNumRecvBuffers > 0; }

// Handing out bytes does not consume them; until OnSent is called the same bytes come back. With
// 3000 bytes staged and packets of 1264, successive calls, each followed by a full OnSent, give
// 1264, 1264 and 472, and the next one refills.
int32_t cTrafficTelme::GetStagedSendData(const uint8_t** data) {
    if (data != nullptr) *data = nullptr;
    if (mSendStaging == nullptr) return 0;
    // Refilling writes from the start of the staging, so it must wait until everything there has
    // been sent, or unsent bytes would be overwritten.
    if (mSendConsumed >= mSendFilled) {
        mSendFilled = mSendConsumed = 0;
        int32_t taken = 0;
        cDataBuffer* first = mNumSendBuffers > 0 ? mSendBuffers[0] : nullptr;
        if (cDataBufferRing* ring = AsRing(first)) {
            if (ring->Dequeue(mSendStaging, mSendStagingSize, &taken, mReader)) ring->Trim();
        } else if (cByteStream* stream = AsStream(first)) {
            stream->DequeueDataAsStream(mSendStaging, mSendStagingSize, &taken);
        }
        mSendFilled = taken > 0 ? taken : 0;
    }
    int32_t staged = mSendFilled - mSendConsumed;
    if (staged > mInit.mMaxNetPacketSize) staged = mInit.mMaxNetPacketSize;
    if (data != nullptr && staged > 0) *data = mSendStaging + mSendConsumed;
    return staged;
}

void cTrafficTelme::OnSent(int32_t bytes) {
    if (bytes <= 0) return;
    // A short send is fine: after 500 of 1264 bytes the next staged block begins at byte 500. The
    // clamp below keeps the position from passing the filled part.
    mSendConsumed += bytes;
    if (mSendConsumed > mSendFilled) mSendConsumed = mSendFilled;
}

int32_t cTrafficTelme::GetRecvSpace(uint8_t** space) {
    // With the staging full the pointer is one past its end and the size is 0, so callers must go
    // by the size.
    if (space != nullptr) *space = mRecvStaging != nullptr ? mRecvStaging + mReceivedSize : nullptr;
    return mRecvStaging != nullptr ? mRecvStagingSize - mReceivedSize : 0;
}

void cTrafficTelme::OnReceived(int32_t bytes) {
    if (bytes <= 0 || mRecvStaging == nullptr) return;
    // The bytes must already lie at the pointer GetRecvSpace gave; this only counts them and tries
    // to pass them on.
    mReceivedSize += bytes;
    if (mReceivedSize > mRecvStagingSize) mReceivedSize = mRecvStagingSize;
    UnPackDataFromRecv();
}

// With 100 bytes received and a buffer that takes 60 and then nothing, the remaining 40 move to
// the front, mReceivedSize becomes 40 and the next receive is written behind them. With no stream
// buffer attached, all 100 stay.
void cTrafficTelme::UnPackDataFromRecv() {
    LogLevel(3, "cTrafficTelme::UnPackDataFromRecv before mReceivedSize %d\n", mReceivedSize);
    cByteStream* stream = AsStream(mNumRecvBuffers > 0 ? mRecvBuffers[0] : nullptr);
    int32_t packed = 0;
    while (stream != nullptr && packed < mReceivedSize) {
        int32_t stored = 0;
        stream->EnqueueDataAsStream(mRecvStaging + packed, mReceivedSize - packed, &stored);
        // A full buffer stores nothing; without this exit the loop would never end.
        if (stored <= 0) break;
        packed += stored;
        LogLevel(3, "\t this_pack_size %d, packed_size %d, left_size %d\n", stored, packed, mReceivedSize - packed);
    }
    const int32_t left = mReceivedSize - packed;
    LogLevel(3, "\tpacked_size %d, left_size %d\n", packed, left);
    if (packed > 0) {
        // Source and target overlap when more is left than was packed, which memmove allows and
        // memcpy does not.
        std::memmove(mRecvStaging, mRecvStaging + packed, static_cast<size_t>(left));
        std::memset(mRecvStaging + left, 0, static_cast<size_t>(mRecvStagingSize - left));
    }
    mReceivedSize = left;
    LogLevel(3, "cTrafficTelme::UnPackDataFromRecv after mReceivedSize %d\n", mReceivedSize);
}

// ---- The queued traffic ----

cTrafficQueued::cTrafficQueued(int32_t heap, int32_t id, void* context, const char* name)
    : cTraffic2(TYPE_QUEUED, heap, id, context, name) {}

bool cTrafficQueued::Init(const tInit& init) {
    mInit = init;
    // If the inbound queue cannot be configured, the outbound one is not tried.
    return mInbound.Configure(mHeap, QUEUE_BYTES) && mOutbound.Configure(mHeap, QUEUE_BYTES);
}

int32_t cTrafficQueued::Receive() {
    const int32_t length = mInbound.Read(mInboundScratch, DATAGRAM_SIZE);
    // A length outside 1 to DATAGRAM_SIZE is reported as nothing received.
    return length > 0 && length <= DATAGRAM_SIZE ? length : 0;
}

// The caller fills the outbound scratch first. Room is checked before writing, so a refused
// datagram leaves the queue as it was; zero bytes succeed without queuing anything.
bool cTrafficQueued::Send(int32_t bytes) {
    if (bytes == 0) return true;
    if (bytes < 0 || bytes > DATAGRAM_SIZE || !mOutbound.HasRoom(bytes)) return false;
    mOutbound.Write(mOutboundScratch, bytes);
    return true;
}
