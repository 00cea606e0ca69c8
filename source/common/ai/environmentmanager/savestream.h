// The save stream props write their persistent state through: a memory area written or read in
// order, bounded by the area so that a short or long record fails rather than runs past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/common/core/serializeguard.h"
#include "source/common/storage/guardedstream.h"

class cSaveStream : public cSerializeStream {
public:
    static cSaveStream Writing(uint8_t* area, size_t size) { return cSaveStream(cGuardedStream::Writing(area, size)); }
    static cSaveStream Reading(const uint8_t* area, size_t size) {
        return cSaveStream(cGuardedStream::Reading(area, size));
    }

    // The cursor must be where the stream is: a block is taken in order or not at all.
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t flags) override;
    bool IsReading() const override { return mStream.IsReading(); }
    size_t GetPosition() const { return mStream.GetPosition(); }

private:
    explicit cSaveStream(const cGuardedStream& stream) : mStream(stream) {}

    cGuardedStream mStream;
};

// Little-endian values through a stream: a reading stream overwrites the value.
bool SerializeU8(cSerializeStream& stream, uint32_t& cursor, uint8_t& value);
bool SerializeU16(cSerializeStream& stream, uint32_t& cursor, uint16_t& value);
bool SerializeU32(cSerializeStream& stream, uint32_t& cursor, uint32_t& value);
bool SerializeF32(cSerializeStream& stream, uint32_t& cursor, float& value);
