// The data buffers' storage and their byte rings. Every copy wraps at the end of the storage and
// never reaches past it: a position is always wrapped once by the buffer's size.
#include "source/common/online/on_resources/databuffer.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/memory.h"

namespace {

// Copies count bytes into the ring at position, wrapping at its end.
void CopyIn(uint8_t* ring, int32_t size, int32_t position, const uint8_t* data, int32_t count) {
    // Splits the copy where the storage ends. With size 8, position 6 and count 5, first is 2 and
    // fills places 6 and 7, and the other 3 bytes go to places 0 to 2. The position must be below
    // size and count no larger than size, or the second part would run over bytes just written or
    // past the end.
    const int32_t first = count < size - position ? count : size - position;
    std::memcpy(ring + position, data, static_cast<size_t>(first));
    if (count > first) std::memcpy(ring, data + first, static_cast<size_t>(count - first));
}

void CopyOut(const uint8_t* ring, int32_t size, int32_t position, uint8_t* out, int32_t count) {
    const int32_t first = count < size - position ? count : size - position;
    std::memcpy(out, ring + position, static_cast<size_t>(first));
    if (count > first) std::memcpy(out + first, ring, static_cast<size_t>(count - first));
}

// One subtraction is enough because callers add a place inside the ring to a count of at most its
// size, so the sum stays below twice the size: with size 8, 6 + 5 = 11 becomes 3.
int32_t Wrap(int32_t position, int32_t size) { return position >= size ? position - size : position; }

// The 1-based place of the first delimiter among count bytes from position; 0 when none.
int32_t Find(const uint8_t* ring, int32_t size, int32_t position, int32_t count, uint8_t delimiter) {
    // The result doubles as the number of bytes to take so that the delimiter is included, which
    // leaves 0 free to mean that none was found.
    for (int32_t n = 0; n < count; ++n)
        if (ring[Wrap(position + n, size)] == delimiter) return n + 1;
    return 0;
}

}  // namespace

cDataBuffer::cDataBuffer(const tDataBufferCreateInfo& info, void* context)
    : cOnlineResource(info.mId, context), mInfo(info) {
    // A name that fills all 32 bytes loses its last one, so mName can be read as a terminated
    // string.
    mInfo.mName[tDataBufferCreateInfo::NAME_SIZE - 1] = '\0';
}

// Deletes the storage directly instead of through FreeStorage, which calls Empty: that is pure
// virtual here, and the derived part is already gone.
cDataBuffer::~cDataBuffer() { delete[] mStorage; }

void cDataBuffer::Shutdown() {
    Release();
    FreeStorage();
}

void cDataBuffer::Clear() {
    if (mStorage != nullptr) std::memset(mStorage, 0, static_cast<size_t>(mBufferSize));
    Empty();
}

// Takes its size from mBufferSize, so Init has to set that first. Old storage is freed beforehand,
// which lets a buffer be initialised again.
bool cDataBuffer::AllocateStorage(int32_t heap, uint32_t mode) {
    FreeStorage();
    if (mBufferSize <= 0) return false;
    mStorage = new (MAP_NETWORK, heap, mode) uint8_t[static_cast<size_t>(mBufferSize)];
    if (mStorage == nullptr) return false;
    std::memset(mStorage, 0, static_cast<size_t>(mBufferSize));
    return true;
}

// mBufferSize keeps its value here, so free room alone does not prove that there is storage; that
// is why the enqueues test mStorage too.
bool cDataBuffer::FreeStorage() {
    delete[] mStorage;
    mStorage = nullptr;
    Empty();
    return true;
}

// ---- The stream buffer ----

bool cDataBufferStream::Init(const tDataBufferInitInfo& info) {
    mBufferSize = info.mBufferSize;
    mDelimiter = static_cast<uint8_t>(info.mDelimiter & 0xFF);
    // A buffer without storage holds nothing: every enqueue then finds no room.
    const bool made = AllocateStorage(info.mHeap, static_cast<uint32_t>(info.mMode));
    if (!made) mBufferSize = 0;
    Empty();
    return made;
}

int32_t cDataBufferStream::FindDelimiter() const {
    if (mStorage == nullptr) return 0;
    return Find(mStorage, mBufferSize, mReadPosition, mNumBytesInBuffer, mDelimiter);
}

// May store only the front of the data and still return true: with 60 of 100 bytes held, 50
// offered bytes give a stored count of 40. The caller has to look at stored and offer the rest
// again.
bool cDataBufferStream::EnqueueDataAsStream(const uint8_t* data, int32_t size, int32_t* stored) {
    if (stored != nullptr) *stored = 0;
    LogLevel(4, "cDataBufferStream::EnqueueDataAsStream  data_size %d\n", size);
    const int32_t left = mBufferSize - mNumBytesInBuffer;
    if (left <= 0 || mStorage == nullptr) {
        LogLevel(4, "\twe complete OUT OF SPACE. size_left %d, mBufferSize %d mNumBytesInBuffer %d\n", left,
                 mBufferSize, mNumBytesInBuffer);
        return false;
    }
    if (data == nullptr || size <= 0) return false;
    const int32_t count = size < left ? size : left;
    if (count < size)
        LogLevel(4, "\twe have too much data but not enuf buf space. size_left %d, data_size %d\n", left, size);
    // There is no separate write position; it follows from the read position and the bytes held.
    // With size 100, position 70 and 50 held, writing goes on at 120 - 100 = 20.
    CopyIn(mStorage, mBufferSize, Wrap(mReadPosition + mNumBytesInBuffer, mBufferSize), data, count);
    mNumBytesInBuffer += count;
    if (stored != nullptr) *stored = count;
    return true;
}

// Returns true even when nothing was taken, so taken is what tells the caller how much arrived.
bool cDataBufferStream::DequeueDataAsStream(uint8_t* buffer, int32_t wanted, int32_t* taken) {
    LogLevel(4, "cDataBufferStream::DequeueDataAsStream  buffer_size %d, mNumBytesInBuffer %d\n", wanted,
             mNumBytesInBuffer);
    int32_t count = wanted < mNumBytesInBuffer ? wanted : mNumBytesInBuffer;
    if (count < 0 || buffer == nullptr || mStorage == nullptr) count = 0;
    if (count > 0) CopyOut(mStorage, mBufferSize, mReadPosition, buffer, count);
    mReadPosition = Wrap(mReadPosition + count, mBufferSize);
    mNumBytesInBuffer -= count;
    if (taken != nullptr) *taken = count;
    LogLevel(4, "\tmNumBytesInBuffer after deq %d\n", mNumBytesInBuffer);
    return true;
}

// ---- The multi-reader ring ----

bool cDataBufferRing::Init(const tDataBufferInitInfo& info) {
    mInit = info;
    mBufferSize = info.mBufferSize;
    const bool made = AllocateStorage(info.mHeap, static_cast<uint32_t>(info.mMode));
    if (!made) mBufferSize = 0;
    // Initialising again frees the reader places, so earlier readers must call AddReader once
    // more.
    for (int32_t& reader : mReaders) reader = -1;
    mNumReaders = 0;
    Empty();
    return made;
}

bool cDataBufferRing::Enqueue(const uint8_t* data, int32_t length, int32_t* written) {
    if (written != nullptr) *written = 0;
    // Room depends on the slowest reader, since bytes stay held until Trim finds them behind each
    // reader's offset.
    const int32_t room = mBufferSize - mBytesHeld;
    const int32_t count = length < room ? length : room;
    if (count <= 0 || data == nullptr || mStorage == nullptr) return false;
    CopyIn(mStorage, mBufferSize, Wrap(mStart + mBytesHeld, mBufferSize), data, count);
    mBytesHeld += count;
    if (written != nullptr) *written = count;
    return true;
}

bool cDataBufferRing::Dequeue(uint8_t* buffer, int32_t length, int32_t* taken, int32_t reader) {
    if (taken != nullptr) *taken = 0;
    if (!IsReader(reader) || buffer == nullptr) return false;
    const int32_t waiting = mBytesHeld - mReaders[reader];
    const int32_t count = length < waiting ? length : waiting;
    if (count <= 0) return false;
    CopyOut(mStorage, mBufferSize, Wrap(mStart + mReaders[reader], mBufferSize), buffer, count);
    mReaders[reader] += count;
    if (taken != nullptr) *taken = count;
    // Trim may lower this reader's offset again, because offsets count from mStart, which it
    // moves.
    Trim();
    return true;
}

int32_t cDataBufferRing::GetBytesWaiting(int32_t reader) const {
    return IsReader(reader) ? mBytesHeld - mReaders[reader] : 0;
}

bool cDataBufferRing::HasDataFor(int32_t reader) const { return IsReader(reader) && mBytesHeld != mReaders[reader]; }

int32_t cDataBufferRing::FindDelimiter(int32_t reader) const {
    if (!IsReader(reader) || mStorage == nullptr) return 0;
    return Find(mStorage, mBufferSize, Wrap(mStart + mReaders[reader], mBufferSize), mBytesHeld - mReaders[reader],
                GetDelimiter());
}

// Starts from all bytes held and lowers that to the smallest reader offset. With 10 held and
// readers at 4 and 7, 4 bytes go, 6 stay and the readers end at 0 and 3. Without readers
// everything held is dropped.
int32_t cDataBufferRing::Trim() {
    int32_t dropped = mBytesHeld;
    for (int32_t offset : mReaders)
        if (offset >= 0 && offset < dropped) dropped = offset;
    if (dropped <= 0) return 0;
    mStart = Wrap(mStart + dropped, mBufferSize);
    mBytesHeld -= dropped;
    for (int32_t& offset : mReaders)
        if (offset >= 0) offset -= dropped;
    return dropped;
}

void cDataBufferRing::RemoveReader(int32_t reader) {
    if (!IsReader(reader)) return;
    mReaders[reader] = -1;
    if (--mNumReaders <= 0) {
        mNumReaders = 0;
        Empty();
        return;
    }
    Trim();
}

int32_t cDataBufferRing::AddReader() {
    for (int32_t reader = 0; reader < MAX_READERS; ++reader) {
        if (mReaders[reader] >= 0) continue;
        // Offset 0 marks the place as taken and also stops Trim from dropping anything until this
        // reader has dequeued.
        mReaders[reader] = 0;
        ++mNumReaders;
        return reader;
    }
    return -1;
}
