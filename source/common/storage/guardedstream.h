// The stream functors that save sections are counted, written and read through: one serialise routine
// per record walks its fields and calls Bytes or Name for each, and the same routine serves all three
// kinds. Writing and reading are bounded by the area they were given and fail at its end, so no
// section can run past its part of the payload; fields travel little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class cStringName;

class cGuardedStream {
public:
    enum class eKind { COUNT, WRITE, READ };
    static constexpr int32_t NAME_FIELD_SIZE = 64;

    static cGuardedStream Counting() { return cGuardedStream(eKind::COUNT, nullptr, SIZE_MAX); }
    static cGuardedStream Writing(uint8_t* area, size_t size) { return cGuardedStream(eKind::WRITE, area, size); }
    static cGuardedStream Reading(const uint8_t* area, size_t size) {
        return cGuardedStream(eKind::READ, const_cast<uint8_t*>(area), size);
    }

    eKind GetKind() const { return mKind; }
    bool IsReading() const { return mKind == eKind::READ; }
    size_t GetPosition() const { return mPosition; }

    // The raw bytes of a field (already in the stream's byte order).
    bool Bytes(void* data, size_t size);
    // Fixed-width values, little-endian whatever the machine.
    bool Value(uint8_t& value) { return Bytes(&value, 1); }
    bool Value(uint16_t& value);
    bool Value(int32_t& value);
    bool Value(uint32_t& value);
    bool Value(float& value);
    template <typename T, size_t N>
    bool Values(T (&values)[N]) {
        for (T& value : values)
            if (!Value(value)) return false;
        return true;
    }
    // A 64-byte field holding the name's text, zero-filled; a read text ends at byte 63 at the latest.
    bool Name(cStringName& name);
    bool Name(char (&text)[NAME_FIELD_SIZE]);

private:
    cGuardedStream(eKind kind, uint8_t* area, size_t size) : mKind(kind), mArea(area), mSize(size) {}

    eKind mKind;
    uint8_t* mArea;
    size_t mSize;
    size_t mPosition = 0;
};
