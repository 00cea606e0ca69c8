// The vertex and index buffer managers and the shared double-buffered vertex buffer.
#include "library/renderlib/common/vertexbuffermanager.h"

#include <atomic>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

namespace {

// The table's own checks name the managers' source.
void Check(bool condition, const char* expression, const char* source, int line) {
    if (!condition) dbAssertFailed(expression, source, line);
}
constexpr const char* VB_SOURCE = "library/renderlib/common/vertexbuffermanager";
constexpr const char* IB_SOURCE = "library/renderlib/common/indexbuffermanager";

// Multiplies in 64 bits because the product can pass 32: 65536 x 65536 is 4294967296, which would
// wrap to 0 and look like a tiny buffer. A total of exactly MAX_BUFFER_BYTES (268435456) still
// passes, and so does a count of 0. On refusal *bytes is left unwritten, so callers must test the
// result first.
bool BufferBytes(int32_t count, int32_t size, uint32_t* bytes) {
    const int64_t total = static_cast<int64_t>(count) * static_cast<int64_t>(size);
    if (count < 0 || size < 0 || total > static_cast<int64_t>(MAX_BUFFER_BYTES)) {
        dbLog("Buffer of %d x %d bytes refused: above %llu bytes\n", count, size,
              static_cast<unsigned long long>(MAX_BUFFER_BYTES));
        return false;
    }
    *bytes = static_cast<uint32_t>(total);
    return true;
}

// Incremented before use, so the first manager gets serial 1. Atomic, so managers made on
// different threads still get different serials.
std::atomic<uint32_t> gVertexBufferManagerSerials{0};

}  // namespace

// ---- Vertex buffers ----

cVertexBufferManager::cVertexBufferManager(int32_t capacity, graphics::cDevice* device)
    : cBufferManager(capacity, "cVertexBufferManager", device), mSerial(++gVertexBufferManagerSerials) {}

// The release has to happen in this destructor: OnLastRelease is virtual, and once the base
// destructor runs, calls no longer reach this class and the device buffers would not be freed.
cVertexBufferManager::~cVertexBufferManager() { ReleaseEverything(); }

// The low two bits of mode are one value and bit 4 is a separate switch. On a dynamic buffer mode
// 2 gives DISCARD and mode 6 gives DISCARD with NOOVERWRITE; on a buffer without the dynamic usage
// both give 0, since Direct3D accepts these two flags for dynamic buffers only.
uint32_t cVertexBufferManager::GetLockFlags(uint32_t usage, int32_t mode) {
    const bool dynamic = (usage & VB_USAGE_DYNAMIC) != 0;
    uint32_t flags = 0;
    if ((mode & 3) == 1) flags |= graphics::D3DLOCK_READONLY;
    if ((mode & 3) == 2 && dynamic) flags |= graphics::D3DLOCK_DISCARD;
    if ((mode & 4) != 0 && dynamic) flags |= graphics::D3DLOCK_NOOVERWRITE;
    return flags;
}

int32_t cVertexBufferManager::AllocateVertexBuffer() {
    cMutexLock lock(mLock);
    const int32_t handle = AllocateHandle();
    if (handle == -1) {
        Check(false,
              "handle != INVALID_HANDLE && \"Out of VB handles! Increase the number passed to "
              "cSubmitRender::SetMaxVertexBuffers()\"",
              VB_SOURCE, __LINE__);
        return -1;
    }
    // OnLastRelease does not touch these two marks, so they are cleared for each new user. A mark
    // left set would make the record's last release wait for a fill that was never queued.
    GetRecord(handle)->mNotCompleted = false;
    GetRecord(handle)->mReleaseWhenCompleted = false;
    return handle;
}

int32_t cVertexBufferManager::CreateVertexBuffer(int32_t count, int32_t elementSize, const char* name) {
    uint32_t bytes = 0;
    if (mDevice == nullptr || !BufferBytes(count, elementSize, &bytes)) return -1;
    const graphics::tObject buffer =
        mDevice->CreateVertexBuffer(bytes, VB_USAGE_WRITEONLY, 0, graphics::D3DPOOL_MANAGED);
    if (buffer == 0) return -1;
    const int32_t handle = AllocateVertexBuffer();
    if (handle == -1) {
        // No record holds the device buffer yet, so nothing else would free it.
        mDevice->Release(buffer);
        return -1;
    }
    tVertexBufferRecord& record = *GetRecord(handle);
    SafeStrCopy(record.mName, name != nullptr ? name : "", sizeof(record.mName));
    record.mHandle = handle;
    record.mCount = count;
    record.mElementSize = elementSize;
    record.mSystemCopy = nullptr;
    record.mBuffer = buffer;
    record.mUsage = VB_USAGE_WRITEONLY;
    // Managed buffers are skipped by DropDefaultPool and RemakeDefaultPool, so buffers made here
    // keep their device object through a device loss.
    record.mPool = graphics::D3DPOOL_MANAGED;
    return handle;
}

void* cVertexBufferManager::Lock(int32_t handle, int32_t first, int32_t count, int32_t mode) {
    const tVertexBufferRecord* record = GetRecord(handle);
    // Leaves without the log and assertion below, which are kept for a live record whose range or
    // device lock fails.
    if (record == nullptr || record->GetRefCount() <= 0 || mDevice == nullptr) return nullptr;
    const int64_t size = record->mElementSize;
    const int64_t total = static_cast<int64_t>(record->mCount) * size;
    const int64_t offset = static_cast<int64_t>(first) * size;
    // With count 0 the length is what remains after first. For 100 elements of 32 bytes, first 90
    // and count 0 lock the last 320 bytes.
    const int64_t length = count == 0 ? total - offset : static_cast<int64_t>(count) * size;
    void* data = nullptr;
    // The range is checked in 64 bits before it is narrowed for the device. With 100 elements of
    // 32 bytes (3200 in total), first 90 and count 10 end at 2880 + 320 = 3200 and pass; count 11
    // ends at 3232 and is refused.
    if (first >= 0 && count >= 0 && offset <= total && length >= 0 && offset + length <= total && record->mBuffer != 0)
        data = mDevice->LockBuffer(record->mBuffer, static_cast<uint32_t>(offset), static_cast<uint32_t>(length),
                                   GetLockFlags(record->mUsage, mode));
    if (data == nullptr) {
        dbLog("ERROR: Couldn't create vertex buffer [%d, %d, %d, %d, %d].  Result was %s\n", handle, count,
              record->mElementSize, record->mUsage, record->mPool, "D3DERR_INVALIDCALL");
        Check(false, "ERROR: Couldn't create vertex buffer.", "library/renderlib/pc/submitrender", __LINE__);
    }
    return data;
}

void cVertexBufferManager::Unlock(int32_t handle) {
    const tVertexBufferRecord* record = GetRecord(handle);
    if (record != nullptr && record->mBuffer != 0 && mDevice != nullptr) mDevice->UnlockBuffer(record->mBuffer);
}

int32_t cVertexBufferManager::Release(int32_t handle) {
    // The check of the mark and the release share one lock with SetNotCompleted. If the fill could
    // clear the mark between the test and the setting of mReleaseWhenCompleted, the waiting
    // release would never be picked up.
    cMutexLock lock(mLock);
    // The queued fill would write into a freed buffer: it frees the buffer once it has run.
    if (DeferLastRelease(handle, VB_SOURCE, __LINE__)) return 0;
    return cRefManager::Release(handle);
}

// Reached through Release and ReleaseEverything, which already hold mLock, so it takes no lock
// itself. The record owns both the device buffer and the system copy; the copy is freed with
// delete[], so whoever sets it must allocate it with new[].
void cVertexBufferManager::OnLastRelease(int32_t handle) {
    tVertexBufferRecord& record = *GetRecord(handle);
    if (record.mBuffer != 0 && mDevice != nullptr) mDevice->Release(record.mBuffer);
    record.mBuffer = 0;
    delete[] record.mSystemCopy;
    record.mSystemCopy = nullptr;
    record.mName[0] = '\0';
    record.mCount = record.mElementSize = 0;
}

void cVertexBufferManager::ReleaseEverything() {
    cMutexLock lock(mLock);
    ReleaseAllRecords();
}

bool cVertexBufferManager::IsValid(int32_t handle) {
    cMutexLock lock(mLock);
    return cRefManager::IsValid(handle);
}

void cVertexBufferManager::SetNotCompleted(int32_t handle, bool notCompleted) {
    bool release = false;
    {
        cMutexLock lock(mLock);
        // Mark clears mReleaseWhenCompleted as it reports it, so one deferred release is carried
        // out once.
        release = Mark(handle, notCompleted);
    }
    // Called after the block has ended because Release takes mLock itself. The deferred release
    // left the count at 1, and with the mark now clear this call is no longer deferred and frees
    // the buffer.
    if (release) Release(handle);
}

bool cVertexBufferManager::IsNotCompleted(int32_t handle) {
    cMutexLock lock(mLock);
    const tVertexBufferRecord* record = GetRecord(handle);
    return record != nullptr && record->mNotCompleted;
}

int32_t cVertexBufferManager::GetElementSize(int32_t handle) const { return GetObject(handle).mElementSize; }
int32_t cVertexBufferManager::GetSize(int32_t handle) const {
    // The 32-bit product cannot overflow for a buffer made by CreateVertexBuffer, as BufferBytes
    // has already refused anything above 1 << 28 bytes.
    return GetObject(handle).mCount * GetObject(handle).mElementSize;
}

// Rebuilds from the record's own count, element size, usage and pool, so these must stay unchanged
// while the buffer is dropped. mDevice is used unchecked: OnDeviceReset tests it first.
graphics::tObject cVertexBufferManager::MakeDeviceBuffer(const tVertexBufferRecord& record) {
    uint32_t bytes = 0;
    if (!BufferBytes(record.mCount, record.mElementSize, &bytes)) return 0;
    return mDevice->CreateVertexBuffer(bytes, record.mUsage, 0, record.mPool);
}

void cVertexBufferManager::OnDeviceLost(bool lost, void* data) {
    auto* manager = static_cast<cVertexBufferManager*>(data);
    // DropDefaultPool calls the device without testing it, so a null device has to stop here. A
    // call with lost false changes nothing.
    if (!lost || manager->mDevice == nullptr) return;
    cMutexLock lock(manager->mLock);
    manager->DropDefaultPool();
}

void cVertexBufferManager::OnDeviceReset(void* data) {
    auto* manager = static_cast<cVertexBufferManager*>(data);
    if (manager->mDevice == nullptr) return;
    cMutexLock lock(manager->mLock);
    // A buffer the device fails to make stays 0, and the next reset tries it again. Remade buffers
    // must be filled again by their users.
    manager->RemakeDefaultPool();
}

// ---- Index buffers ----

cIndexBufferManager::cIndexBufferManager(int32_t capacity, graphics::cDevice* device)
    : cBufferManager(capacity, "cIndexBufferManager", device) {}

cIndexBufferManager::~cIndexBufferManager() { ReleaseEverything(); }

int32_t cIndexBufferManager::GetIndexFormat(int32_t indexSize) {
    // 0 means that there is no such format; MakeDeviceBuffer turns it into a failed creation.
    return indexSize == 2 ? graphics::D3DFMT_INDEX16 : indexSize == 4 ? graphics::D3DFMT_INDEX32 : 0;
}

// Unlike the vertex buffer manager, this one has no mutex, so calls on it must not overlap between
// threads.
int32_t cIndexBufferManager::AllocateIndexBuffer() {
    const int32_t handle = AllocateHandle();
    if (handle == -1) {
        Check(false,
              "handle != INVALID_HANDLE && \"Out of IB handles! Increase the number passed to "
              "cSubmitRender::SetMaxVertexBuffers()\"",
              IB_SOURCE, __LINE__);
        return -1;
    }
    GetRecord(handle)->mNotCompleted = false;
    GetRecord(handle)->mReleaseWhenCompleted = false;
    return handle;
}

// Takes the handle first, the reverse of CreateVertexBuffer, because MakeDeviceBuffer reads its
// sizes, usage and pool from the record. Those fields must therefore be set before the buffer is
// made.
int32_t cIndexBufferManager::CreateIndexBuffer(int32_t count, int32_t indexSize, const char* name) {
    const int32_t handle = AllocateIndexBuffer();
    if (handle == -1) return -1;
    tIndexBufferRecord& record = *GetRecord(handle);
    record.mCount = count;
    record.mIndexSize = indexSize;
    record.mHandle = handle;
    SafeStrCopy(record.mName, name != nullptr ? name : "", sizeof(record.mName));
    record.mPool = graphics::D3DPOOL_MANAGED;
    record.mUsage = VB_USAGE_WRITEONLY;
    // A null device ends in the same failure path as a refused size, so no handle comes out
    // without a buffer.
    record.mBuffer = mDevice != nullptr ? MakeDeviceBuffer(record) : 0;
    if (record.mBuffer == 0) {
        // A handle without a buffer would be filled and drawn as if it had one.
        dbLog("Index buffer \"%s\" of %d x %d bytes could not be made\n", record.mName, count, indexSize);
        // Comes after the log line because OnLastRelease empties the name. The marks were cleared
        // on allocation, so this release is not deferred and the record is free again at once.
        Release(handle);
        return -1;
    }
    return handle;
}

void* cIndexBufferManager::Lock(int32_t handle) {
    const tIndexBufferRecord* record = GetRecord(handle);
    if (record == nullptr || record->GetRefCount() <= 0 || record->mBuffer == 0 || mDevice == nullptr) return nullptr;
    // In Direct3D offset 0 with size 0 locks the whole buffer; flags of 0 ask for an ordinary
    // lock.
    return mDevice->LockBuffer(record->mBuffer, 0, 0, 0);
}

void cIndexBufferManager::Unlock(int32_t handle) {
    const tIndexBufferRecord* record = GetRecord(handle);
    if (record != nullptr && record->mBuffer != 0 && mDevice != nullptr) mDevice->UnlockBuffer(record->mBuffer);
}

int32_t cIndexBufferManager::Release(int32_t handle) {
    if (DeferLastRelease(handle, IB_SOURCE, __LINE__)) return 0;
    return cRefManager::Release(handle);
}

void cIndexBufferManager::OnLastRelease(int32_t handle) {
    tIndexBufferRecord& record = *GetRecord(handle);
    if (record.mBuffer != 0 && mDevice != nullptr) mDevice->Release(record.mBuffer);
    record.mBuffer = 0;
    record.mName[0] = '\0';
    record.mCount = record.mIndexSize = 0;
}

void cIndexBufferManager::ReleaseEverything() { ReleaseAllRecords(); }

void cIndexBufferManager::SetNotCompleted(int32_t handle, bool notCompleted) {
    // Mark has already cleared the mark when it returns true, so this Release is not deferred a
    // second time.
    if (Mark(handle, notCompleted)) Release(handle);
}

bool cIndexBufferManager::IsNotCompleted(int32_t handle) const {
    const tIndexBufferRecord* record = GetRecord(handle);
    return record != nullptr && record->mNotCompleted;
}

int32_t cIndexBufferManager::GetIndexSize(int32_t handle) const { return GetObject(handle).mIndexSize; }
int32_t cIndexBufferManager::GetCount(int32_t handle) const { return GetObject(handle).mCount; }
int32_t cIndexBufferManager::GetSize(int32_t handle) const {
    return GetObject(handle).mCount * GetObject(handle).mIndexSize;
}

graphics::tObject cIndexBufferManager::MakeDeviceBuffer(const tIndexBufferRecord& record) {
    // Sizes other than 2 and 4 have no format: nothing is made.
    const int32_t format = GetIndexFormat(record.mIndexSize);
    // For example 300 indices of 2 bytes pass as 600 bytes with the 16-bit format.
    uint32_t bytes = 0;
    if (format == 0 || !BufferBytes(record.mCount, record.mIndexSize, &bytes)) return 0;
    return mDevice->CreateIndexBuffer(bytes, record.mUsage, format, record.mPool);
}

void cIndexBufferManager::OnDeviceLost(bool lost, void* data) {
    auto* manager = static_cast<cIndexBufferManager*>(data);
    if (lost && manager->mDevice != nullptr) manager->DropDefaultPool();
}

void cIndexBufferManager::OnDeviceReset(void* data) {
    auto* manager = static_cast<cIndexBufferManager*>(data);
    if (manager->mDevice != nullptr) manager->RemakeDefaultPool();
}

// ---- The shared double-buffered vertex buffer ----

bool cSharedVBManager::Create() {
    int64_t largest = 0;
    for (tSide& side : mSides) {
        // A side that already has a handle is left alone, so a second call makes only the missing
        // buffers. The staging block is replaced each time: what was staged is lost and pointers
        // from GetStaging go stale.
        if (side.mHandle == -1)
            side.mHandle = mBuffers.CreateVertexBuffer(side.mCapacity, side.mElementSize, "cSharedVBManager::Create");
        const int64_t bytes = static_cast<int64_t>(side.mCapacity) * side.mElementSize;
        if (bytes > largest) largest = bytes;
    }
    // Staged for the larger side: either side is flushed from it.
    delete[] mStaging;
    // The block starts zeroed. If the allocation fails, the pointer is null and mStagingBytes 0,
    // which makes Flush copy nothing and zero the whole side.
    mStaging = largest > 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(largest)]() : nullptr;
    mStagingBytes = mStaging != nullptr ? largest : 0;
    return true;
}

void cSharedVBManager::Flush() {
    mFlushWord = 0;
    tSide& side = mSides[mCurrentSide];
    // mUsed is public and written by whoever fills the staging block, so it is brought into 0 to
    // mCapacity before it sizes a copy.
    if (side.mUsed > side.mCapacity) side.mUsed = side.mCapacity;
    if (side.mUsed < 0) side.mUsed = 0;
    const int64_t bytes = static_cast<int64_t>(side.mCapacity) * side.mElementSize;
    // With capacity 1000, 250 used and 32-byte elements, 8000 bytes are copied and the other 24000
    // are zeroed, so no elements of an earlier flush stay behind.
    int64_t used = static_cast<int64_t>(side.mUsed) * side.mElementSize;
    if (used > mStagingBytes) used = mStagingBytes;
    if (auto* data = static_cast<uint8_t*>(mBuffers.Lock(side.mHandle, 0, 0, 2))) {
        if (used > 0) std::memcpy(data, mStaging, static_cast<size_t>(used));
        if (bytes > used) std::memset(data + used, 0, static_cast<size_t>(bytes - used));
        mBuffers.Unlock(side.mHandle);
    }
    // Done even when the lock failed: the staged elements are then dropped and the sides still
    // alternate. After the switch, the data just written is in mSides[mCurrentSide ^ 1].
    side.mUsed = 0;
    mCurrentSide ^= 1;
}

// Resets all it frees, so it can run again from the destructor. It releases through mBuffers, so
// the vertex buffer manager must outlive this object.
void cSharedVBManager::Destroy() {
    for (tSide& side : mSides) {
        if (side.mHandle != -1) mBuffers.Release(side.mHandle);
        side.mHandle = -1;
    }
    delete[] mStaging;
    mStaging = nullptr;
    mStagingBytes = 0;
}
