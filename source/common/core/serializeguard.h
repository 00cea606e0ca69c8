// Guard values between the blocks of save, replay and sync streams, so a reader that has fallen out
// of step with its writer is caught at the first block, and the 21-bit float packing of sync fields.
#pragma once

#include <cstdint>

// The stream as the guard needs it: a block serialiser (on a reading stream it overwrites the data),
// a guards switch and a nesting counter.
class cSerializeStream {
public:
    virtual ~cSerializeStream() = default;
    virtual bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t flags) = 0;
    // A reading stream fills the data from what it holds; a writing one takes it.
    virtual bool IsReading() const { return false; }
    // The bytes the stream holds in all, which a reader may not seek past.
    virtual uint64_t GetCapacity() const { return UINT64_MAX; }
    // Whether a writing stream carries the broadcast events a game object sends along with its
    // children in that mode: a peer's sync may, a save never does.
    virtual bool CarriesChildEvents(int32_t /*mode*/) const { return false; }

    uint8_t mGuardsEnabled = 0;
    int32_t mNesting = 0;
};

class cSerializeGuard {
public:
    static constexpr uint32_t MODE0_VALUE = 0xdeadbeef;
    static constexpr uint32_t MODE1_VALUE = 0xabcd;
    static constexpr uint32_t OTHER_VALUE = 0xf2;

    // True when the guard went through and, on a reading stream, matched. Guards inside a guarded
    // block are not serialised. Values travel little-endian, as every field of the streams does.
    static bool Check(cSerializeStream& stream, uint32_t& cursor, int32_t mode);
};

// Sign in bit 20 (a negative input sets every bit above it too), e + 15 in bits 15 to 19 with the
// exponent clamped to -15..15, then the top 15 mantissa bits.
int32_t PackFloat21(float value);
