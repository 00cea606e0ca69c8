// The streams the AI manager saves through: a memory stream that writes into or reads from a buffer,
// and a counting stream that only adds up the bytes, so that sizes are known before anything is written.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "source/common/core/serializeguard.h"

class cAIMemoryStream : public cSerializeStream {
public:
    cAIMemoryStream(uint8_t* buffer, uint32_t size, bool reading) : mBuffer(buffer), mSize(size), mReading(reading) {}

    // A block that does not fit fails and moves nothing.
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) override {
        if (cursor > mSize || size > mSize - cursor) return false;
        if (size != 0) {
            if (mReading) {
                std::memcpy(data, mBuffer + cursor, size);
            } else {
                std::memcpy(mBuffer + cursor, data, size);
            }
        }
        cursor += size;
        return true;
    }
    bool IsReading() const override { return mReading; }
    uint64_t GetCapacity() const override { return mSize; }

private:
    uint8_t* mBuffer;
    uint32_t mSize;
    bool mReading;
};

class cAICountingStream : public cSerializeStream {
public:
    bool SerializeBlock(uint32_t& cursor, uint8_t*, uint32_t size, uint32_t) override {
        cursor += size;
        mTotal += size;
        return true;
    }
    uint64_t mTotal = 0;
};

// One little-endian 32-bit word through the stream.
inline bool SerializeWord(cSerializeStream& stream, uint32_t& cursor, uint32_t& value) {
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    if (!stream.SerializeBlock(cursor, bytes, 4, 0)) return false;
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

// What a writer puts through a stream: counted first, then written into a buffer of that size. The
// writer is called as write(stream, cursor).
template <class tWriter>
std::vector<uint8_t> WrittenBy(tWriter&& write) {
    cAICountingStream counter;
    uint32_t counted = 0;
    write(static_cast<cSerializeStream&>(counter), counted);
    std::vector<uint8_t> bytes(counted);
    cAIMemoryStream stream(bytes.data(), counted, false);
    uint32_t cursor = 0;
    write(static_cast<cSerializeStream&>(stream), cursor);
    return bytes;
}
