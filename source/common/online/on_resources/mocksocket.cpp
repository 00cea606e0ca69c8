// The mock socket and its receive ring.
#include "source/common/online/on_resources/mocksocket.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"

namespace {
// An entry is this two-byte length and then its bytes, with the next entry starting at the
// following multiple of 4. Write, Read and HasRoom must agree on that layout, because the reader
// finds the next entry only by adding up the last one.
constexpr int32_t LENGTH_PREFIX = 2;
constexpr int32_t MAX_ENTRY = 0xFFFF;  // the prefix's largest length

// Rounds up to a multiple of 4: 7 becomes 8 and 8 stays 8.
int32_t AlignUp(int32_t value) { return (value + 3) & ~3; }

float UniformDraw() { return static_cast<float>(Rand(3)) / static_cast<float>(RandMax(3)); }
}  // namespace

// ---- Ring ----

cMockRing::~cMockRing() { delete[] mStorage; }

// The old storage goes first, so after a failure the ring has no storage: HasRoom then refuses
// every length and Read answers -1. Success starts it empty, whatever it held before.
bool cMockRing::Configure(int32_t heap, int32_t capacity) {
    delete[] mStorage;
    mStorage = nullptr;
    mCapacity = -1;
    if (capacity <= 0) return false;
    mStorage = new (MAP_NETWORK, heap, MEM_PERM) uint8_t[static_cast<size_t>(capacity)];
    if (mStorage == nullptr) return false;
    std::memset(mStorage, 0, static_cast<size_t>(capacity));
    mCapacity = capacity;
    mPacketCount = mWriteOffset = mReadOffset = mBytesUsed = 0;
    mWrapMark = -1;
    return true;
}

// An entry that ends before the storage does needs the writer at or past the reader, or must stop
// short of it; otherwise it has to fit at the start, below the reader. The comparisons are strict
// so that a writer that has wrapped never catches up with the reader, which would make a full ring
// look empty. With capacity 64, writer 40 and reader 36, 30 bytes would end at 72, so they go to
// the start: 32 is below 36, and there is room.
bool cMockRing::HasRoom(int32_t length) const {
    if (mStorage == nullptr || length < 0 || length > MAX_ENTRY) return false;
    const int32_t end = AlignUp(mWriteOffset + length + LENGTH_PREFIX);
    if (end < mCapacity) return mWriteOffset >= mReadOffset || end < mReadOffset;
    return AlignUp(length + LENGTH_PREFIX) < mReadOffset && mWrapMark == -1;
}

void cMockRing::Write(const void* data, int32_t length) {
    // Write tests nothing itself, so HasRoom must have agreed to this length. With entries still
    // waiting, the mark records where the reader has to jump back; in an empty ring nothing lies
    // before the end, so the reader moves to the start directly.
    if (mWriteOffset + length + LENGTH_PREFIX >= mCapacity) {
        if (mPacketCount > 0)
            mWrapMark = mWriteOffset;
        else
            mReadOffset = 0;
        mWriteOffset = 0;
    }
    const uint16_t prefix = static_cast<uint16_t>(length);
    std::memcpy(mStorage + mWriteOffset, &prefix, sizeof(prefix));
    if (length > 0) std::memcpy(mStorage + mWriteOffset + LENGTH_PREFIX, data, static_cast<size_t>(length));
    ++mPacketCount;
    // Padding is not counted: 5 bytes add 7 here, while the write offset moves on by 8.
    mBytesUsed += length + LENGTH_PREFIX;
    mWriteOffset = AlignUp(mWriteOffset + length + LENGTH_PREFIX);
}

int32_t cMockRing::Read(void* buffer, int32_t size) {
    if (mPacketCount <= 0 || mStorage == nullptr) return -1;
    --mPacketCount;
    // The jump comes before the prefix is read, because no entry starts at the mark.
    if (mReadOffset == mWrapMark) {
        mReadOffset = 0;
        mWrapMark = -1;
    }
    uint16_t prefix = 0;
    std::memcpy(&prefix, mStorage + mReadOffset, sizeof(prefix));
    const int32_t length = prefix;
    mBytesUsed -= length + LENGTH_PREFIX;
    // The entry is taken out even when it does not fit, and its full length is returned so that
    // the caller can tell.
    if (length <= size && buffer != nullptr && length > 0)
        std::memcpy(buffer, mStorage + mReadOffset + LENGTH_PREFIX, static_cast<size_t>(length));
    mReadOffset = AlignUp(mReadOffset + length + LENGTH_PREFIX);
    return length;
}

// ---- Mock socket ----

cMockSocket::cMockSocket(const tSocketCreation& creation)
    : cSocket(creation), mRing(new (MAP_NETWORK, creation.mHeap, MEM_PERM) cMockRing) {}

cMockSocket::~cMockSocket() { delete mRing; }

// The record must be a tMockConfiguration, as the cast cannot check it. The counts of attempts and
// deliveries are not reset here.
bool cMockSocket::Adopt(const void* record) {
    if (record == nullptr) return false;
    const tMockConfiguration& configuration = *static_cast<const tMockConfiguration*>(record);
    SetState(STATE_SAFE_TO_USE);
    mIdWord = configuration.mIdWord;
    mRingCapacity = configuration.mRingCapacity;
    mLossMode = configuration.mLossMode;
    mTargetLossRate = configuration.mTargetLossRate;
    mLongestLossRun = configuration.mLongestLossRun;
    std::memcpy(mOwnAddress, configuration.mOwnAddress, 4);
    mOwnPortNetworkOrder = configuration.mOwnPortNetworkOrder;
    return mRing != nullptr && mRing->Configure(GetCreation().mHeap, mRingCapacity);
}

bool cMockSocket::DecideSend() {
    if (mLossMode == 1) {
        // SendData counts the attempt before it asks, so the divisor is at least 1 and the current
        // datagram counts as lost so far. With a target of 0.25 the first three see 1.0, 0.5 and
        // 0.33 and are kept; the fourth sees exactly 0.25 and is dropped.
        const float lost = 1.0f - static_cast<float>(mDelivered) / static_cast<float>(mAttempts);
        const bool keep = lost > mTargetLossRate;
        // Formatted only where lines can print: this runs for every datagram sent.
        if (!gFinal)
            LogLevel(4, "cMockSocket::CanSend  can_send %s, curr_lost_rate %8.3f, target lost rate %8.3f\n",
                     keep ? "true" : "false", lost, mTargetLossRate);
        return keep;
    }
    if (mLossMode != 2) return true;
    bool keep = true;
    // The datagram that starts a run is still delivered, and so is the one that ends it. With a
    // longest run of 3, the three sends between them are lost.
    if (!mInLossRun) {
        if (UniformDraw() > mTargetLossRate) mInLossRun = true;
    } else if (mConsecutiveLosses < mLongestLossRun) {
        ++mConsecutiveLosses;
        keep = false;
    } else {
        mConsecutiveLosses = 0;
        mInLossRun = false;
    }
    if (!gFinal)
        LogLevel(4, "cMockSocket::CanSend  can_send %s, lost mode %s, mNumConsecutiveLostPackets %d\n",
                 keep ? "true" : "false", mInLossRun ? "true" : "false", static_cast<int32_t>(mConsecutiveLosses));
    return keep;
}

bool cMockSocket::SendData(const void* data, int32_t length, int32_t* sent) {
    if (sent != nullptr) *sent = 0;
    // A datagram refused here is not counted as an attempt, so a full ring does not shift the
    // measured loss rate.
    if (mPeer == nullptr || mPeer->mRing == nullptr || !mPeer->mRing->HasRoom(length)) return false;
    ++mAttempts;
    if (!DecideSend()) {
        if (sent != nullptr) *sent = length;
        return true;
    }
    mPeer->mRing->Write(data, length);
    if (sent != nullptr) *sent = length;
    // The peer learns of the datagram through its flag, as nothing else wakes it.
    mPeer->SetReadinessFlags(mPeer->GetReadinessFlags() | FLAG_READABLE);
    ++mDelivered;
    return true;
}

bool cMockSocket::RecvData(void* buffer, int32_t size, int32_t* received) {
    if (received != nullptr) *received = 0;
    if (mRing == nullptr || mRing->GetPacketCount() <= 0) return true;
    const int32_t length = mRing->Read(buffer, size);
    if (length < 0) return true;
    // The full length is reported even when the buffer was too small, together with the false
    // answer.
    if (received != nullptr) *received = length;
    return length <= size;
}

uint8_t* cMockSocket::GetPeerAddress(uint8_t address[4]) const {
    if (address != nullptr) std::memset(address, 0, 4);
    return address;
}

bool cMockSocket::HasFlags(uint32_t mask) const {
    return (mask & FLAG_WRITABLE) != 0 || (GetReadinessFlags() & mask) == mask;
}

bool cMockSocket::SendDataToImpl(const void* data, int32_t length, int32_t* sent, const uint8_t*, uint16_t,
                                 uint16_t) {
    // The destination is ignored: the datagram goes to the peer set with SetPeer.
    return SendData(data, length, sent);
}

bool cMockSocket::RecvDataFrom(void* buffer, int32_t size, int32_t* received, uint8_t address[4], uint16_t* dataPort,
                               uint16_t*) {
    if (address != nullptr) std::memset(address, 0, 4);
    if (dataPort != nullptr) *dataPort = 0;
    // Not through the virtual call: a reader polls until the ring is empty, so this is a common call.
    const bool waiting = mRing != nullptr && mRing->GetPacketCount() > 0;
    const bool result = cMockSocket::RecvData(buffer, size, received);
    // The sender only of a datagram taken: an empty ring names nobody, or a reader that goes on past an
    // empty datagram would take the empty ring for one sent again and again.
    if (mPeer != nullptr && waiting) {
        // The peer's port is kept in network order and is swapped for the caller: a stored 0x901F
        // comes out as 0x1F90, which is 8080. The signalling port is left as the caller had it.
        if (address != nullptr) std::memcpy(address, mPeer->mOwnAddress, 4);
        if (dataPort != nullptr)
            *dataPort = static_cast<uint16_t>((mPeer->mOwnPortNetworkOrder >> 8) | (mPeer->mOwnPortNetworkOrder << 8));
    }
    return result;
}
