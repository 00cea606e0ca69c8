// Appending bytes of any length to a file whose transfers must be whole aligned chunks: the writer
// collects them in chunk buffers, writes whole chunks and cuts the file to its real length at Close.
// The reader reads a file ahead in chunks and hands out bytes of any length.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/queue.h"

class cChunkedFileWriter {
public:
    static constexpr uint32_t CHUNK_ALIGNMENT = 0x4000;
    static constexpr int32_t QUEUE_SLOTS = 10;  // holds 9 chunks
    static constexpr int32_t PATH_LENGTH = 256;

    // Opens the file for writing; IsOpen tells whether that worked.
    cChunkedFileWriter(const char* path, bool wait, uint32_t chunkSize = CHUNK_ALIGNMENT);
    ~cChunkedFileWriter();
    cChunkedFileWriter(const cChunkedFileWriter&) = delete;
    cChunkedFileWriter& operator=(const cChunkedFileWriter&) = delete;

    bool Write(const void* data, uint32_t size);
    // Writes queued chunks as far as the file system allows without waiting.
    void Flush();
    // Writes everything, closes and cuts the file. False when any write, the close or the cut failed.
    bool Close();

    bool IsOpen() const { return mCore != nullptr; }
    int32_t GetNumQueuedChunks() const;
    uint32_t GetBytesInCurrentChunk() const { return mFilled; }

    struct tCore;

private:
    bool QueueChunk(uint8_t* chunk);

    tCore* mCore = nullptr;
    uint8_t* mCurrent = nullptr;
    uint32_t mFilled = 0;
    uint32_t mChunkSize;
};

class cChunkedFileReader {
public:
    static constexpr uint32_t CHUNK_SIZE = 0x4000;
    static constexpr int32_t QUEUE_SLOTS = 10;

    // A chunk read ahead and the bytes of it that came from the file.
    struct tChunk {
        uint8_t* mData;
        uint32_t mUseful;
    };

    cChunkedFileReader(const char* path, bool wait);
    ~cChunkedFileReader();
    cChunkedFileReader(const cChunkedFileReader&) = delete;
    cChunkedFileReader& operator=(const cChunkedFileReader&) = delete;

    void Update();
    // Copies up to size bytes and returns how many were copied: fewer only at the end of the file or
    // after a failed read. Waits for chunks that have not been read ahead yet.
    uint32_t Read(void* destination, uint32_t size);
    bool Close();  // false when a read failed

    bool IsOpen() const { return mCore != nullptr; }
    bool HasFailed() const;
    bool IsAtEnd() const;
    int32_t GetNumQueuedChunks() const;
    // The useful bytes of a queued chunk, oldest first; 0 past the last.
    uint32_t GetQueuedChunkBytes(int32_t position) const;

    struct tCore;

private:
    bool TakeNextChunk();

    tCore* mCore = nullptr;
    tChunk mCurrent = {nullptr, 0};
    uint32_t mConsumed = 0;
};
