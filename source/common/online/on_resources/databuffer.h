// The data buffers the data buffer manager makes for the stream connections and their traffic: the
// placeholder that holds nothing, the stream buffer (one reader, a byte ring) and the multi-reader
// byte ring that keeps each byte until all of its readers have read it.
#pragma once

#include <cstdint>

#include "source/common/online/on_core/onlineresource.h"

// What the data buffer manager makes a buffer from.
struct tDataBufferCreateInfo {
    static constexpr int32_t NAME_SIZE = 32;
    int32_t mHeap = 0;
    int32_t mWord = 2;
    int32_t mId = 0;
    char mName[NAME_SIZE] = {};
    int32_t mBufferType = 1;
};

// The five words a buffer is initialised with.
struct tDataBufferInitInfo {
    int32_t mHeap = 0;
    int32_t mBufferSize = 0;
    int32_t mMode = 2;
    int32_t mSpare = -1;
    int32_t mDelimiter = 0;  // the low byte
};

class cDataBuffer : public cOnlineResource {
public:
    static constexpr int32_t RESOURCE_KIND = 39;
    enum eBufferType : int32_t { TYPE_PLACEHOLDER = 1, TYPE_STREAM = 2, TYPE_RING = 3 };

    cDataBuffer(const tDataBufferCreateInfo& info, void* context);
    ~cDataBuffer() override;
    int32_t GetResourceKind() const override { return RESOURCE_KIND; }

    virtual bool Init(const tDataBufferInitInfo& info) = 0;
    // Gives the buffer back and frees its storage.
    virtual void Shutdown();
    // Zeroes the storage and empties the buffer.
    virtual void Clear();
    virtual int32_t GetBufferType() const { return mInfo.mBufferType; }
    virtual bool AllocateStorage(int32_t heap, uint32_t mode);
    virtual bool FreeStorage();

    const tDataBufferCreateInfo& GetCreateInfo() const { return mInfo; }
    int32_t GetBufferSize() const { return mBufferSize; }

protected:
    virtual void Empty() = 0;

    tDataBufferCreateInfo mInfo;
    uint8_t* mStorage = nullptr;
    int32_t mBufferSize = 0;
};

// The byte-stream face of the placeholder and the stream buffer.
class cByteStream {
public:
    virtual ~cByteStream() = default;
    // Stores what fits of size bytes and says how much; false when nothing fits.
    virtual bool EnqueueDataAsStream(const uint8_t* data, int32_t size, int32_t* stored) = 0;
    virtual bool DequeueDataAsStream(uint8_t* buffer, int32_t wanted, int32_t* taken) = 0;
    virtual int32_t GetBytesHeld() const = 0;
    virtual bool HasData() const = 0;
    virtual bool HasRoomFor(int32_t bytes) const = 0;
    virtual void SetDelimiter(uint8_t delimiter) = 0;
    virtual uint8_t GetDelimiter() const = 0;
    // The 1-based place of the first delimiter among the bytes held, 0 when none (-1: no stream).
    virtual int32_t FindDelimiter() const = 0;
};

// Handed out for every request of type 1: it holds nothing.
class cDataBufferPlaceholder : public cDataBuffer, public cByteStream {
public:
    using cDataBuffer::cDataBuffer;
    bool Init(const tDataBufferInitInfo&) override { return true; }
    void Shutdown() override {}
    void Clear() override {}
    bool AllocateStorage(int32_t, uint32_t) override { return false; }
    bool FreeStorage() override { return false; }
    bool EnqueueDataAsStream(const uint8_t*, int32_t, int32_t*) override { return false; }
    bool DequeueDataAsStream(uint8_t*, int32_t, int32_t*) override { return false; }
    int32_t GetBytesHeld() const override { return -1; }
    bool HasData() const override { return false; }
    bool HasRoomFor(int32_t) const override { return false; }
    void SetDelimiter(uint8_t) override {}
    uint8_t GetDelimiter() const override { return 0; }
    int32_t FindDelimiter() const override { return -1; }

protected:
    void Empty() override {}
};

class cDataBufferStream : public cDataBuffer, public cByteStream {
public:
    using cDataBuffer::cDataBuffer;
    bool Init(const tDataBufferInitInfo& info) override;
    bool EnqueueDataAsStream(const uint8_t* data, int32_t size, int32_t* stored) override;
    bool DequeueDataAsStream(uint8_t* buffer, int32_t wanted, int32_t* taken) override;
    int32_t GetBytesHeld() const override { return mNumBytesInBuffer; }
    bool HasData() const override { return mNumBytesInBuffer > 0; }
    bool HasRoomFor(int32_t bytes) const override { return bytes + mNumBytesInBuffer <= mBufferSize; }
    void SetDelimiter(uint8_t delimiter) override { mDelimiter = delimiter; }
    uint8_t GetDelimiter() const override { return mDelimiter; }
    int32_t FindDelimiter() const override;

protected:
    void Empty() override {
        mReadPosition = 0;
        mNumBytesInBuffer = 0;
    }

private:
    int32_t mReadPosition = 0;
    int32_t mNumBytesInBuffer = 0;
    uint8_t mDelimiter = 0;
};

// Up to eight readers, each reading every byte once at its own pace; what all have read is dropped.
class cDataBufferRing : public cDataBuffer {
public:
    static constexpr int32_t MAX_READERS = 8;

    using cDataBuffer::cDataBuffer;
    bool Init(const tDataBufferInitInfo& info) override;
    // Stores what fits of length bytes; false when nothing fits.
    bool Enqueue(const uint8_t* data, int32_t length, int32_t* written);
    // What the reader has not read yet, up to length bytes; false for a free reader place or nothing
    // waiting.
    bool Dequeue(uint8_t* buffer, int32_t length, int32_t* taken, int32_t reader);
    int32_t GetBytesWaiting(int32_t reader) const;
    bool HasDataFor(int32_t reader) const;
    bool HasRoomFor(int32_t bytes) const { return bytes + mBytesHeld <= mBufferSize; }
    void SetDelimiter(uint8_t delimiter) { mInit.mDelimiter = delimiter; }
    uint8_t GetDelimiter() const { return static_cast<uint8_t>(mInit.mDelimiter & 0xFF); }
    int32_t FindDelimiter(int32_t reader) const;
    // Drops the bytes every reader has read; the number dropped.
    int32_t Trim();
    // The first free reader place, reading from the oldest byte held; -1 when all eight are taken.
    int32_t AddReader();
    // Frees the reader's place; what only it had left unread is dropped, and the last reader to leave
    // empties the ring.
    void RemoveReader(int32_t reader);

    int32_t GetBytesHeld() const { return mBytesHeld; }
    int32_t GetReaderOffset(int32_t reader) const { return IsReader(reader) ? mReaders[reader] : -1; }
    int32_t GetNumReaders() const { return mNumReaders; }

protected:
    void Empty() override {
        mStart = 0;
        mBytesHeld = 0;
    }

private:
    bool IsReader(int32_t reader) const { return reader >= 0 && reader < MAX_READERS && mReaders[reader] >= 0; }

    tDataBufferInitInfo mInit;
    int32_t mStart = 0;
    int32_t mBytesHeld = 0;
    int32_t mReaders[MAX_READERS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mNumReaders = 0;
};
