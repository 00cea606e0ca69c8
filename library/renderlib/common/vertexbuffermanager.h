// Vertex and index buffers: reference-counted records over the device's buffers, with lock modes, a
// mark while a fill waits on the GPU asset creation queue, device loss and reset, and their reports.
#pragma once

#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/refmanager.h"
#include "platform/graphics/graphics.h"

constexpr uint32_t VB_USAGE_WRITEONLY = 8;
constexpr uint32_t VB_USAGE_DYNAMIC = 0x200;
// A buffer's bytes (count x size, from archive headers among others) are computed in 64 bits and
// refused above this.
constexpr uint64_t MAX_BUFFER_BYTES = uint64_t{1} << 28;

// What loaders hand to CreateVertexBufferFromData and to the queue's fill events.
struct tBufferDescription {
    char mName[32] = {};
    const void* mData = nullptr;
    int32_t mHandle = -1;  // written by the creator
    int32_t mCount = 0;
    int32_t mElementSize = 0;
};

struct tVertexBufferRecord : public cRefCounted {
    uint32_t mUsage = 0;
    int32_t mPool = 0;
    char mName[32] = {};
    uint8_t* mSystemCopy = nullptr;
    int32_t mHandle = -1;
    int32_t mCount = 0;
    int32_t mElementSize = 0;
    graphics::tObject mBuffer = 0;
    bool mNotCompleted = false;
    bool mReleaseWhenCompleted = false;  // its last release came while the fill was queued
    int32_t GetElementBytes() const { return mElementSize; }
};

struct tIndexBufferRecord : public cRefCounted {
    int32_t mPool = 0;
    uint32_t mUsage = 0;
    char mName[32] = {};
    bool mNotCompleted = false;  // in the word the vertex record's mark has no use for
    bool mReleaseWhenCompleted = false;
    int32_t mHandle = -1;
    int32_t mCount = 0;
    int32_t mIndexSize = 0;
    graphics::tObject mBuffer = 0;
    int32_t GetElementBytes() const { return mIndexSize; }
};

// The buffer managers' shared half: the device, the deferred last release of a marked record, the
// loss and reset of default-pool buffers, and the memory report.
template <typename tRecord>
class cBufferManager : public cRefManager<tRecord> {
    using tBase = cRefManager<tRecord>;

public:
    cBufferManager(int32_t capacity, const char* name, graphics::cDevice* device)
        : tBase(capacity, MAP_RENDER, name), mDevice(device) {}
    void SetDevice(graphics::cDevice* device) { mDevice = device; }

    // count x element bytes over the buffers in use.
    int64_t GetMemoryInUse() const {
        int64_t total = 0;
        for (int32_t position = 0; position < this->GetCount(); ++position) {
            const tRecord& record = this->GetObject(this->GetHandleAt(position));
            total += static_cast<int64_t>(record.mCount) * record.GetElementBytes();
        }
        return total;
    }
    void PrintBuffer(int32_t handle) const {
        const tRecord& record = this->GetObject(handle);
        dbPrintf("<%4d>  %7d  %3d  %s\n", handle, record.mCount, record.GetElementBytes(), record.mName);
    }

protected:
    // The device buffer of a record as it was described; 0 when the device makes none.
    virtual graphics::tObject MakeDeviceBuffer(const tRecord& record) = 0;

    void PrintReport(const char* memoryLine) const {
        dbPrintf(memoryLine, static_cast<int>(GetMemoryInUse()));
        for (int32_t position = 0; position < this->GetCount(); ++position) PrintBuffer(this->GetHandleAt(position));
    }
    // Device loss drops the default-pool buffers; the reset makes them again (their contents are not
    // restored).
    void DropDefaultPool() {
        for (int32_t position = 0; position < this->GetCount(); ++position) {
            tRecord& record = *this->GetRecord(this->GetHandleAt(position));
            if (record.mPool != graphics::D3DPOOL_DEFAULT || record.mBuffer == 0) continue;
            mDevice->Release(record.mBuffer);
            record.mBuffer = 0;
        }
    }
    void RemakeDefaultPool() {
        for (int32_t position = 0; position < this->GetCount(); ++position) {
            tRecord& record = *this->GetRecord(this->GetHandleAt(position));
            if (record.mPool == graphics::D3DPOOL_DEFAULT && record.mBuffer == 0)
                record.mBuffer = MakeDeviceBuffer(record);
        }
    }
    // A last release of a record whose fill is queued waits for the fill (asserted): true when it waits.
    bool DeferLastRelease(int32_t handle, const char* source, int line) {
        tRecord* record = this->GetRecord(handle);
        if (record == nullptr || record->GetRefCount() != 1 || !record->mNotCompleted) return false;
        dbAssertFailed("false == GetObject( handle ).mNotCompleted", source, line);
        record->mReleaseWhenCompleted = true;
        return true;
    }
    // Sets or clears the mark; true when the clear finds a release that waited for it.
    bool Mark(int32_t handle, bool notCompleted) {
        tRecord* record = this->GetRecord(handle);
        if (record == nullptr || record->GetRefCount() <= 0) return false;
        record->mNotCompleted = notCompleted;
        const bool release = !notCompleted && record->mReleaseWhenCompleted;
        if (release) record->mReleaseWhenCompleted = false;
        return release;
    }
    // Shutdown: no fill runs any more, every record goes.
    void ReleaseAllRecords() {
        for (int32_t position = 0; position < this->GetCount(); ++position) {
            tRecord& record = *this->GetRecord(this->GetHandleAt(position));
            record.mNotCompleted = record.mReleaseWhenCompleted = false;
        }
        this->ReleaseAll();
    }

    graphics::cDevice* mDevice;
};

class cVertexBufferManager : public cBufferManager<tVertexBufferRecord> {
public:
    explicit cVertexBufferManager(int32_t capacity, graphics::cDevice* device = nullptr);
    ~cVertexBufferManager() override;

    // Direct3D lock flags of a lock mode on a buffer of that usage.
    static uint32_t GetLockFlags(uint32_t usage, int32_t mode);

    // Under the vertex buffer lock; -1 (asserted) when every record is held.
    int32_t AllocateVertexBuffer();
    // The device buffer first: -1 with no handle taken when the device makes none or the size is
    // refused.
    int32_t CreateVertexBuffer(int32_t count, int32_t elementSize, const char* name);
    // count x size bytes from byte first x size; count 0 locks all. Null (logged) when the handle is
    // not in use, the range lies outside the buffer or the device refuses.
    void* Lock(int32_t handle, int32_t first, int32_t count, int32_t mode);
    void Unlock(int32_t handle);
    // The remaining count. The last release of a buffer whose fill is queued asserts and waits for the
    // fill, which then frees it.
    int32_t Release(int32_t handle);
    void ReleaseEverything();
    bool IsValid(int32_t handle);
    void SetNotCompleted(int32_t handle, bool notCompleted);
    bool IsNotCompleted(int32_t handle);
    int32_t GetElementSize(int32_t handle) const;
    int32_t GetSize(int32_t handle) const;
    void PrintReport() const { cBufferManager::PrintReport("vertex_buffer_memory=%i\n"); }
    cMutex& GetLock() { return mLock; }
    // Different for every manager made: handles are record indices, so a handle kept from a manager that
    // is gone names some other buffer in the next one.
    uint32_t GetSerial() const { return mSerial; }

    // Registered with the device callbacks: default-pool buffers are dropped on loss, made on reset.
    static void OnDeviceLost(bool lost, void* manager);
    static void OnDeviceReset(void* manager);

private:
    void OnLastRelease(int32_t handle) override;
    graphics::tObject MakeDeviceBuffer(const tVertexBufferRecord& record) override;
    cMutex mLock{"cVertexBufferManager"};
    uint32_t mSerial;
};

class cIndexBufferManager : public cBufferManager<tIndexBufferRecord> {
public:
    explicit cIndexBufferManager(int32_t capacity, graphics::cDevice* device = nullptr);
    ~cIndexBufferManager() override;

    int32_t AllocateIndexBuffer();
    // -1 with no handle kept when the index size is not 2 or 4, the size is refused or the device makes
    // no buffer.
    int32_t CreateIndexBuffer(int32_t count, int32_t indexSize, const char* name);
    void* Lock(int32_t handle);
    void Unlock(int32_t handle);
    int32_t Release(int32_t handle);
    void ReleaseEverything();
    void SetNotCompleted(int32_t handle, bool notCompleted);
    bool IsNotCompleted(int32_t handle) const;
    int32_t GetIndexSize(int32_t handle) const;
    using cBufferManager<tIndexBufferRecord>::GetCount;  // the records in use
    int32_t GetCount(int32_t handle) const;
    int32_t GetSize(int32_t handle) const;
    static int32_t GetIndexFormat(int32_t indexSize);

    static void OnDeviceLost(bool lost, void* manager);
    static void OnDeviceReset(void* manager);

private:
    void OnLastRelease(int32_t handle) override;
    graphics::tObject MakeDeviceBuffer(const tIndexBufferRecord& record) override;
};

// A double-buffered vertex buffer filled through a system-memory staging block.
class cSharedVBManager {
public:
    struct tSide {
        int32_t mHandle = -1;
        int32_t mElementSize = 0;
        int32_t mCapacity = 0;
        int32_t mUsed = 0;
    };
    explicit cSharedVBManager(cVertexBufferManager& buffers) : mBuffers(buffers) {}
    ~cSharedVBManager() { Destroy(); }
    // The sides' sizes and capacities are set first; sides with a buffer keep it.
    bool Create();
    // Copies the staged elements into the current side, zeroes the rest and switches side.
    void Flush();
    void Destroy();
    uint8_t* GetStaging() { return mStaging; }
    tSide mSides[2];
    int32_t mCurrentSide = 0;
    int32_t mFlushWord = 0;

private:
    cVertexBufferManager& mBuffers;
    uint8_t* mStaging = nullptr;
    int64_t mStagingBytes = 0;
};
