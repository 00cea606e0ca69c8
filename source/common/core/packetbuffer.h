// The one serialiser of broadcast events and network messages: named fields into caller-owned bytes,
// big-endian values in binary mode, "name=value " text in text mode. Reading is always binary.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The two small float forms of the event fields. Neither is the IEEE half: there are no infinities,
// NaNs or denormals, the exponent clamps instead of overflowing and the mantissa is cut, not rounded.
// Half: sign in bit 15, exponent (bias 15) in bits 10 to 14, mantissa in bits 0 to 9. The 21-bit form
// inside a packed position: sign in bit 20, exponent in bits 15 to 19, mantissa in bits 0 to 14. They
// are inline because every position and heading of the per-frame state goes through them, and
// table-driven: the sign and clamped exponent of either form come from one load instead of a chain
// of compares, and neither direction branches.
namespace packetfloat {
// A float's sign and exponent byte (its top 9 bits) as the half's sign and clamped exponent (bits
// 10 to 15); shifted left by 5 they are the 21-bit form's (bits 15 to 20).
inline constexpr struct tEncodeTable {
    uint16_t mSignExponent[512];
    constexpr tEncodeTable() : mSignExponent() {
        for (int32_t top = 0; top < 512; ++top) {
            int32_t exponent = (top & 0xFF) - 127;
            if (exponent < -15) exponent = -15;
            if (exponent > 15) exponent = 15;
            mSignExponent[top] = static_cast<uint16_t>(((top >> 8) << 15) | ((exponent + 15) << 10));
        }
    }
} ENCODE;
// A half's (or the 21-bit form's) sign and exponent, 6 bits, as the float's sign and exponent bits.
inline constexpr struct tDecodeTable {
    uint32_t mSignExponent[64];
    constexpr tDecodeTable() : mSignExponent() {
        for (uint32_t top = 0; top < 64; ++top) mSignExponent[top] = ((top >> 5) << 31) | (((top & 0x1F) + 112u) << 23);
    }
} DECODE;
}  // namespace packetfloat

[[gnu::always_inline]] inline uint16_t FloatToHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    return static_cast<uint16_t>(packetfloat::ENCODE.mSignExponent[bits >> 23] | ((bits >> 13) & 0x3FF));
}
[[gnu::always_inline]] inline float HalfToFloat(uint16_t half) {
    // The low mantissa bits repeat bits 0 to 12 of the half, exponent bits included; peers decode
    // the same way, so the values agree on every machine. The half 0 is the float 0.
    const uint32_t bits =
        packetfloat::DECODE.mSignExponent[half >> 10] | (static_cast<uint32_t>(half & 0x3FF) << 13) | (half & 0x1FFFu);
    return std::bit_cast<float>(half != 0 ? bits : 0u);
}
[[gnu::always_inline]] inline uint32_t FloatToPacked21(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    return (static_cast<uint32_t>(packetfloat::ENCODE.mSignExponent[bits >> 23]) << 5) | ((bits >> 8) & 0x7FFF);
}
[[gnu::always_inline]] inline float Packed21ToFloat(uint32_t packed) {
    packed &= 0x1FFFFF;
    const uint32_t bits = packetfloat::DECODE.mSignExponent[packed >> 15] | ((packed & 0x7FFF) << 8) | (packed & 0xFFu);
    return std::bit_cast<float>(packed != 0 ? bits : 0u);
}
// Three 21-bit floats in one 64-bit value: x in bits 0 to 20, y in 21 to 41, z in 42 to 62.
[[gnu::always_inline]] inline uint64_t PackVector(float x, float y, float z) {
    const uint64_t packedX = FloatToPacked21(x), packedY = FloatToPacked21(y), packedZ = FloatToPacked21(z);
    return packedX | (packedY << 21) | (packedZ << 42);
}
[[gnu::always_inline]] inline void UnpackVector(uint64_t packed, float& x, float& y, float& z) {
    x = Packed21ToFloat(static_cast<uint32_t>(packed & 0x1FFFFF));
    y = Packed21ToFloat(static_cast<uint32_t>((packed >> 21) & 0x1FFFFF));
    z = Packed21ToFloat(static_cast<uint32_t>((packed >> 42) & 0x1FFFFF));
}

// Copies the bytes of a variable-length field. Up to 64 bytes (an event's or a prop's data) are
// copied inline with a few overlapping word moves, none past either end: a call into the library's
// copy costs more than the moves. A longer count goes to the library, hidden from the optimiser: a
// copy it can bound (a length byte's 255) is expanded into a string instruction whose start-up
// costs more than the library's copy.
[[gnu::always_inline]] inline void CopyFieldBytes(void* to, const void* from, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(to);
    const uint8_t* in = static_cast<const uint8_t*>(from);
    // Every word is loaded before any is stored, so the moves need no order between them.
    const auto move = [out, in]<size_t WORD>(size_t first, size_t last) {
        struct tWord {
            uint8_t mBytes[WORD];
        } head, tail;
        std::memcpy(&head, in + first, WORD);
        std::memcpy(&tail, in + last, WORD);
        std::memcpy(out + first, &head, WORD);
        std::memcpy(out + last, &tail, WORD);
    };
    if (count > 64) {
#if defined(__GNUC__)
        asm("" : "+r"(count));
#endif
        std::memcpy(to, from, count);
    } else if (count > 32) {
        move.template operator()<16>(0, count - 16);
        move.template operator()<16>(16, count - 32);
    } else if (count >= 16) {
        move.template operator()<16>(0, count - 16);
    } else if (count >= 8) {
        move.template operator()<8>(0, count - 8);
    } else if (count >= 4) {
        move.template operator()<4>(0, count - 4);
    } else if (count > 0) {
        const uint8_t first = in[0], middle = in[count / 2], last = in[count - 1];
        out[0] = first;
        out[count / 2] = middle;
        out[count - 1] = last;
    }
}

// The end of a narrow text: its first zero byte among limit bytes, or limit when none is zero. All
// limit bytes at from must be readable. The search goes 16 bytes a step, without a library call: a
// text that fills most of a message costs a search and a copy through the library otherwise, whose
// two calls cost more than this whole pass. With COPY the bytes before the end are copied to to in
// the same pass, and only they are written.
namespace packettext {
template <bool COPY>
[[gnu::always_inline]] inline size_t Scan(uint8_t* out, const uint8_t* in, size_t limit) {
#if defined(__SSE2__)
    size_t at = 0;
    for (; at + 16 <= limit; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        const uint32_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
        if (zeros != 0) {
            const size_t length = at + static_cast<size_t>(__builtin_ctz(zeros));
            // The bytes of the last block before the end: one move that ends there, all inside the text.
            if constexpr (COPY) {
                if (length >= 16)
                    std::memcpy(out + length - 16, in + length - 16, 16);
                else
                    CopyFieldBytes(out, in, length);
            }
            return length;
        }
        if constexpr (COPY) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), block);
    }
    if (at == limit) return limit;
    if (limit < 16) {
        // A short text: searched byte by byte, then copied with one move.
        size_t length = 0;
        while (length < limit && in[length] != 0) ++length;
        if constexpr (COPY) CopyFieldBytes(out, in, length);
        return length;
    }
    // The bytes after the last whole block: the block that ends at the limit, with its bytes already
    // searched left out; at is then at least 16.
    const size_t base = limit - 16;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + base));
    const uint32_t zeros =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()))) >> (at - base);
    const size_t length = zeros != 0 ? at + static_cast<size_t>(__builtin_ctz(zeros)) : limit;
    if constexpr (COPY) std::memcpy(out + length - 16, in + length - 16, 16);
    return length;
#else
    const void* zero = std::memchr(in, 0, limit);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - in) : limit;
    if constexpr (COPY) std::memcpy(out, in, length);
    return length;
#endif
}
}  // namespace packettext

[[gnu::always_inline]] inline size_t TextLength(const void* from, size_t limit) {
    return packettext::Scan<false>(nullptr, static_cast<const uint8_t*>(from), limit);
}
// Answers the text's length as TextLength does and copies that many bytes.
[[gnu::always_inline]] inline size_t CopyTextBytes(void* to, const void* from, size_t limit) {
    return packettext::Scan<true>(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), limit);
}

class cPacketBuffer {
public:
    static constexpr int32_t MODE_BINARY = 0;
    static constexpr int32_t MODE_TEXT = 1;

    cPacketBuffer(void* data, int32_t capacity, int32_t mode)
        : mData(static_cast<uint8_t*>(data)), mCapacity(capacity < 0 ? 0 : capacity), mMode(mode) {}

    // Writers return the bytes the field took in binary mode. A position of -1 means the current
    // position, which then advances; any other value is an absolute offset and leaves it alone.
    // The binary forms of the fixed-size fields are forced inline: they are the per-frame path of
    // every unit and event, and in the large serialiser files the compiler would otherwise call
    // them one field at a time. The text forms stay out of line.
    [[gnu::always_inline]] int32_t WriteSmall(const char* name, int32_t value, int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextInt(name, value);
        return PutField<1>(static_cast<uint32_t>(value) & 0xFF, position);
    }
    [[gnu::always_inline]] int32_t WriteUShort(const char* name, uint32_t value, int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextInt(name, static_cast<int32_t>(value));
        return PutField<2>(value & 0xFFFF, position);
    }
    [[gnu::always_inline]] int32_t WriteUInt(const char* name, uint32_t value, int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextInt(name, static_cast<int32_t>(value));
        return PutField<4>(value, position);
    }
    [[gnu::always_inline]] int32_t WriteInt(const char* name, int32_t value, int32_t position = -1) {
        return WriteUInt(name, static_cast<uint32_t>(value), position);
    }
    [[gnu::always_inline]] int32_t WriteShort(const char* name, int32_t value, int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextInt(name, value);
        return PutField<2>(static_cast<uint32_t>(value) & 0xFFFF, position);
    }
    // One byte: the low 8 bits of the value.
    [[gnu::always_inline]] int32_t WriteByte(const char* name, int32_t value, int32_t position = -1) {
        return WriteSmall(name, value, position);
    }
    [[gnu::always_inline]] int32_t WriteSignedByte(const char* name, int32_t value, int32_t position = -1) {
        return WriteSmall(name, value, position);
    }
    // One byte, the flag's low 8 bits as given; "name=1(T) " in text mode.
    [[gnu::always_inline]] int32_t WriteBool(const char* name, int32_t value, int32_t position = -1) {
        return WriteChar(name, value, position);
    }
    // Eight bytes; the text form shows the low 32 bits.
    [[gnu::always_inline]] int32_t WriteUInt64(const char* name, uint64_t value, int32_t position = -1) {
        return WriteUInt64(name, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32), position);
    }
    [[gnu::always_inline]] int32_t WriteUInt64(const char* name, uint32_t lowWord, uint32_t highWord,
                                               int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextInt(name, static_cast<int32_t>(lowWord));
        return PutField<8>((static_cast<uint64_t>(highWord) << 32) | lowWord, position);
    }
    // Two plain ints could mean a value and a position or the two words: the caller says which.
    int32_t WriteUInt64(const char* name, int lowWord, int highWord) = delete;
    [[gnu::always_inline]] int32_t WriteFloat(const char* name, float value, int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextFloats(name, &value, 1);
        return PutField<4>(std::bit_cast<uint32_t>(value), position);
    }
    [[gnu::always_inline]] int32_t WriteVector3(const char* name, float x, float y, float z, int32_t position = -1) {
        if (mMode != MODE_BINARY) {
            const float values[3] = {x, y, z};
            return TextFloats(name, values, 3);
        }
        uint8_t* out = Claim(12, position);
        if (out == nullptr) return 0;
        StoreBigEndian<4>(out, std::bit_cast<uint32_t>(x));
        StoreBigEndian<4>(out + 4, std::bit_cast<uint32_t>(y));
        StoreBigEndian<4>(out + 8, std::bit_cast<uint32_t>(z));
        return 12;
    }
    [[gnu::always_inline]] int32_t BitStreamWriteHalfFloat(const char* name, float value, int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextFloats(name, &value, 1);
        return PutField<2>(FloatToHalf(value), position);
    }
    [[gnu::always_inline]] int32_t WriteHalfVector3(const char* name, float x, float y, float z,
                                                    int32_t position = -1) {
        const float values[3] = {x, y, z};
        return WriteHalves(name, values, 3, position);
    }
    [[gnu::always_inline]] int32_t WriteQuaternion(const char* name, float x, float y, float z, float w,
                                                   int32_t position = -1) {
        const float values[4] = {x, y, z, w};
        return WriteHalves(name, values, 4, position);
    }
    [[gnu::always_inline]] int32_t BitStreamWritePackedVector(const char* name, float x, float y, float z,
                                                              int32_t position = -1) {
        if (mMode != MODE_BINARY) {
            const float values[3] = {x, y, z};
            return TextFloats(name, values, 3);
        }
        return PutField<8>(PackVector(x, y, z), position);
    }
    int32_t WriteBits(const char* name, const bool* values, int32_t count, int32_t position = -1);
    [[gnu::always_inline]] int32_t WriteChar(const char* name, int32_t value, int32_t position = -1) {
        const uint8_t byte = static_cast<uint8_t>(value);
        if (mMode != MODE_BINARY) return TextChar(name, byte);
        return PutField<1>(byte, position);
    }
    int32_t WriteString(const char* name, const char* text, int32_t capacity, bool wide = false, int32_t position = -1);
    int32_t WriteText(const char* name, const char* text, int32_t position = -1);
    [[gnu::always_inline]] int32_t WriteBytes(const char* name, const uint8_t* bytes, int32_t count,
                                              int32_t position = -1) {
        if (mMode != MODE_BINARY) return TextBytes(name, count);
        uint8_t* out = Claim(count, position);
        if (out == nullptr) return 0;
        if (count > 0 && bytes) CopyFieldBytes(out, bytes, static_cast<size_t>(count));
        if (count > 0 && !bytes) std::memset(out, 0, static_cast<size_t>(count));
        return count;
    }
    // The value a pointer refers to; a null pointer writes 0, so the field keeps its size.
    [[gnu::always_inline]] int32_t WriteIntRef(const char* name, const int32_t* value, int32_t position = -1) {
        return WriteInt(name, value ? *value : 0, position);
    }
    [[gnu::always_inline]] int32_t WriteUInt64Ref(const char* name, const uint64_t* value, int32_t position = -1) {
        return WriteUInt64(name, value ? *value : 0, position);
    }
    [[gnu::always_inline]] int32_t WriteByteRef(const char* name, const uint8_t* value, int32_t position = -1) {
        return WriteSignedByte(name, value ? *value : 0, position);
    }

    // A field that does not fit reads as zero and consumes nothing.
    [[gnu::always_inline]] uint8_t ReadByte(int32_t position = -1) {
        return static_cast<uint8_t>(TakeField<1>(position));
    }
    [[gnu::always_inline]] int32_t ReadSignedByte(int32_t position = -1) {
        return static_cast<int8_t>(ReadByte(position));
    }
    [[gnu::always_inline]] bool ReadBool(int32_t position = -1) { return ReadByte(position) != 0; }
    [[gnu::always_inline]] uint16_t ReadUShort(int32_t position = -1) {
        return static_cast<uint16_t>(TakeField<2>(position));
    }
    [[gnu::always_inline]] int32_t ReadInt(int32_t position = -1) {
        return static_cast<int32_t>(static_cast<uint32_t>(TakeField<4>(position)));
    }
    // Four bytes into a 32-bit field; a float field takes them bit for bit.
    [[gnu::always_inline]] void ReadIntField(int32_t& field, int32_t position = -1) { field = ReadInt(position); }
    [[gnu::always_inline]] void ReadIntField(uint32_t& field, int32_t position = -1) {
        field = static_cast<uint32_t>(ReadInt(position));
    }
    [[gnu::always_inline]] void ReadIntField(float& field, int32_t position = -1) { field = ReadFloat(position); }
    [[gnu::always_inline]] int64_t ReadInt64(int32_t position = -1) {
        return static_cast<int64_t>(TakeField<8>(position));
    }
    [[gnu::always_inline]] float ReadFloat(int32_t position = -1) {
        return std::bit_cast<float>(static_cast<uint32_t>(TakeField<4>(position)));
    }
    // A group of floats reads whole or, when it does not fit, as zeros.
    [[gnu::always_inline]] void ReadVector3(float& x, float& y, float& z, int32_t position = -1) {
        const uint8_t* in = Claim(12, position);
        x = in ? std::bit_cast<float>(static_cast<uint32_t>(LoadBigEndian<4>(in))) : 0.0f;
        y = in ? std::bit_cast<float>(static_cast<uint32_t>(LoadBigEndian<4>(in + 4))) : 0.0f;
        z = in ? std::bit_cast<float>(static_cast<uint32_t>(LoadBigEndian<4>(in + 8))) : 0.0f;
    }
    [[gnu::always_inline]] float BitStreamReadHalfFloat(int32_t position = -1) {
        return HalfToFloat(static_cast<uint16_t>(TakeField<2>(position)));
    }
    [[gnu::always_inline]] void ReadHalfVector3(float& x, float& y, float& z, int32_t position = -1) {
        float* const outputs[3] = {&x, &y, &z};
        ReadHalves(outputs, 3, position);
    }
    [[gnu::always_inline]] void ReadQuaternion(float& x, float& y, float& z, float& w, int32_t position = -1) {
        float* const outputs[4] = {&x, &y, &z, &w};
        ReadHalves(outputs, 4, position);
    }
    [[gnu::always_inline]] void BitStreamReadPackedVector(float& x, float& y, float& z, int32_t position = -1) {
        UnpackVector(TakeField<8>(position), x, y, z);
    }
    // Up to eight outputs; null ones are skipped but the byte is still consumed.
    uint8_t ReadBits(bool* outputs[], int32_t count, int32_t position = -1);
    // Copies up to capacity - 1 characters and consumes them and the unit after them, as the writer
    // bounded the field. False when that unit was not a terminator or the bytes ended first: the
    // field was longer than its bound.
    bool ReadString(char* output, int32_t capacity, bool wide = false, int32_t position = -1);
    // An unbounded string: consumed up to its terminator, copied as far as the output holds. False
    // (and the overrun mark) when the bytes end before a terminator.
    bool ReadText(char* output, int32_t outputCapacity, int32_t position = -1);
    // Bytes that do not fit read as zeros.
    [[gnu::always_inline]] void ReadBytes(uint8_t* output, int32_t count, int32_t position = -1) {
        const uint8_t* in = Claim(count, position);
        if (output == nullptr || count <= 0) return;
        if (in != nullptr)
            CopyFieldBytes(output, in, static_cast<size_t>(count));
        else
            std::memset(output, 0, static_cast<size_t>(count));
    }

    // A run of binary fields whose total size the caller knows before the first of them, as in a
    // layout its flags drive: one bounds check for the whole run, none per field. A run that does not
    // fit marks the buffer overrun; in text mode there is none. Such a run is not valid and must not
    // be used. IsComplete says the fields took exactly the run's bytes, no more and no fewer.
    class cFieldRun {
    public:
        // An invalid run, for a caller that claims none.
        cFieldRun() : mCursor(nullptr), mEnd(nullptr) {}
        bool IsValid() const { return mCursor != nullptr; }
        bool IsComplete() const { return mCursor == mEnd; }

        [[gnu::always_inline]] void WriteByte(const char*, uint32_t value) { Put<1>(value & 0xFF); }
        [[gnu::always_inline]] void WriteUShort(const char*, uint32_t value) { Put<2>(value & 0xFFFF); }
        [[gnu::always_inline]] void WriteUInt(const char*, uint32_t value) { Put<4>(value); }
        [[gnu::always_inline]] void WriteInt(const char*, int32_t value) { Put<4>(static_cast<uint32_t>(value)); }
        [[gnu::always_inline]] void WriteUInt64(const char*, uint64_t value) { Put<8>(value); }
        [[gnu::always_inline]] void WriteFloat(const char*, float value) { Put<4>(std::bit_cast<uint32_t>(value)); }
        [[gnu::always_inline]] void WriteHalfFloat(const char*, float value) { Put<2>(FloatToHalf(value)); }
        [[gnu::always_inline]] void WriteHalfVector3(const char*, float x, float y, float z) {
            Put<2>(FloatToHalf(x));
            Put<2>(FloatToHalf(y));
            Put<2>(FloatToHalf(z));
        }
        [[gnu::always_inline]] void WritePackedVector(const char*, float x, float y, float z) {
            Put<8>(PackVector(x, y, z));
        }
        [[gnu::always_inline]] void WriteBytes(const char*, const uint8_t* bytes, int32_t count) {
            if (count <= 0) return;
            if (bytes != nullptr)
                CopyFieldBytes(mCursor, bytes, static_cast<size_t>(count));
            else
                std::memset(mCursor, 0, static_cast<size_t>(count));
            mCursor += count;
        }

        [[gnu::always_inline]] uint8_t ReadByte() { return static_cast<uint8_t>(Take<1>()); }
        [[gnu::always_inline]] uint16_t ReadUShort() { return static_cast<uint16_t>(Take<2>()); }
        [[gnu::always_inline]] uint32_t ReadUInt() { return static_cast<uint32_t>(Take<4>()); }
        [[gnu::always_inline]] uint64_t ReadUInt64() { return Take<8>(); }
        [[gnu::always_inline]] float ReadHalfFloat() { return HalfToFloat(ReadUShort()); }
        [[gnu::always_inline]] void ReadHalfVector3(float& x, float& y, float& z) {
            x = ReadHalfFloat();
            y = ReadHalfFloat();
            z = ReadHalfFloat();
        }
        [[gnu::always_inline]] void ReadPackedVector(float& x, float& y, float& z) { UnpackVector(Take<8>(), x, y, z); }
        // Past bytes the caller took itself.
        [[gnu::always_inline]] void Skip(int32_t count) { mCursor += count; }
        [[gnu::always_inline]] void ReadBytes(uint8_t* output, int32_t count) {
            if (count <= 0) return;
            CopyFieldBytes(output, mCursor, static_cast<size_t>(count));
            mCursor += count;
        }

    private:
        friend class cPacketBuffer;
        cFieldRun(uint8_t* start, int32_t size) : mCursor(start), mEnd(start != nullptr ? start + size : nullptr) {}
        template <int32_t SIZE>
        [[gnu::always_inline]] void Put(uint64_t value) {
            StoreBigEndian<SIZE>(mCursor, value);
            mCursor += SIZE;
        }
        template <int32_t SIZE>
        [[gnu::always_inline]] uint64_t Take() {
            const uint64_t value = LoadBigEndian<SIZE>(mCursor);
            mCursor += SIZE;
            return value;
        }

        uint8_t* mCursor;
        uint8_t* mEnd;
    };
    // The run of size bytes at the position (or the cursor, which then moves past them).
    [[gnu::always_inline]] cFieldRun ClaimRun(int32_t size, int32_t position = -1) {
        if (mMode != MODE_BINARY) return cFieldRun(nullptr, 0);
        return cFieldRun(Claim(size, position), size);
    }

    // The same run at the cursor, but only when it fits whole: otherwise an invalid run and no mark, so
    // the caller takes its field-by-field path and a short packet reads exactly as it always did.
    [[gnu::always_inline]] cFieldRun TryClaimRun(int32_t size) {
        if (mMode != MODE_BINARY || mData == nullptr || size < 0 || mPosition + int64_t{size} > mCapacity)
            return cFieldRun(nullptr, 0);
        uint8_t* start = mData + mPosition;
        mPosition += size;
        return cFieldRun(start, size);
    }

    // Back to the start with the marks cleared, for reading the same bytes again as another form.
    void Rewind() {
        mPosition = 0;
        mOverrun = false;
        mRefused = false;
    }
    int32_t GetPosition() const { return mPosition; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetSizeRemaining() const { return mCapacity - mPosition; }
    int32_t GetMode() const { return mMode; }
    const uint8_t* GetData() const { return mData; }
    // Set once any access would have gone past the capacity; such an access touches nothing. Bytes
    // from a peer are read over exactly the length received, so this marks a short or lying packet.
    bool HasOverrun() const { return mOverrun; }
    // A reader that found a value no writer produces (a count above its table, an unterminated
    // bounded string) refuses the bytes; the dispatch drops them as it drops an overrun.
    void Refuse() { mRefused = true; }
    bool IsRefused() const { return mRefused; }
    bool IsMalformed() const { return mOverrun || mRefused; }

private:
    // The bytes of a binary access of that size at the position (or the cursor, which then moves
    // past them); null, touching nothing, with the overrun mark when they do not fit.
    [[gnu::always_inline]] uint8_t* Claim(int32_t size, int32_t position) {
        const int64_t place = position == -1 ? mPosition : position;
        if (mData == nullptr || place < 0 || size < 0 || place + size > mCapacity) {
            mOverrun = true;
            return nullptr;
        }
        if (position == -1) mPosition += size;
        return mData + place;
    }
    template <int32_t SIZE>
    [[gnu::always_inline]] static void StoreBigEndian(uint8_t* out, uint64_t value) {
        if constexpr (SIZE == 1) {
            *out = static_cast<uint8_t>(value);
        } else {
            using tWord = std::conditional_t<SIZE == 2, uint16_t, std::conditional_t<SIZE == 4, uint32_t, uint64_t>>;
            static_assert(sizeof(tWord) == SIZE);
            tWord word = static_cast<tWord>(value);
            if constexpr (std::endian::native == std::endian::little) word = ByteSwap(word);
            std::memcpy(out, &word, SIZE);
        }
    }
    template <int32_t SIZE>
    [[gnu::always_inline]] static uint64_t LoadBigEndian(const uint8_t* in) {
        if constexpr (SIZE == 1) {
            return *in;
        } else {
            using tWord = std::conditional_t<SIZE == 2, uint16_t, std::conditional_t<SIZE == 4, uint32_t, uint64_t>>;
            static_assert(sizeof(tWord) == SIZE);
            tWord word;
            std::memcpy(&word, in, SIZE);
            if constexpr (std::endian::native == std::endian::little) word = ByteSwap(word);
            return word;
        }
    }
    static uint16_t ByteSwap(uint16_t word) { return __builtin_bswap16(word); }
    static uint32_t ByteSwap(uint32_t word) { return __builtin_bswap32(word); }
    static uint64_t ByteSwap(uint64_t word) { return __builtin_bswap64(word); }
    // One big-endian field at the position (or the cursor); 0 bytes taken when it does not fit.
    template <int32_t SIZE>
    [[gnu::always_inline]] int32_t PutField(uint64_t value, int32_t position) {
        uint8_t* out = Claim(SIZE, position);
        if (out == nullptr) return 0;
        StoreBigEndian<SIZE>(out, value);
        return SIZE;
    }
    template <int32_t SIZE>
    [[gnu::always_inline]] uint64_t TakeField(int32_t position) {
        const uint8_t* in = Claim(SIZE, position);
        return in != nullptr ? LoadBigEndian<SIZE>(in) : 0;
    }
    // Half floats one after another, all or none.
    [[gnu::always_inline]] int32_t WriteHalves(const char* name, const float* values, int32_t count, int32_t position) {
        if (mMode != MODE_BINARY) return TextFloats(name, values, count);
        uint8_t* out = Claim(2 * count, position);
        if (out == nullptr) return 0;
        for (int32_t i = 0; i < count; ++i) StoreBigEndian<2>(out + 2 * i, FloatToHalf(values[i]));
        return 2 * count;
    }
    [[gnu::always_inline]] void ReadHalves(float* const* outputs, int32_t count, int32_t position) {
        const uint8_t* in = Claim(2 * count, position);
        for (int32_t i = 0; i < count; ++i)
            *outputs[i] = in ? HalfToFloat(static_cast<uint16_t>(LoadBigEndian<2>(in + 2 * i))) : 0.0f;
    }
    // The text forms: "name=value " in text mode, nothing in another mode; they answer 0.
    int32_t TextInt(const char* name, int32_t value);
    int32_t TextChar(const char* name, uint8_t byte);
    int32_t TextFloats(const char* name, const float* values, int32_t count);
    int32_t TextBytes(const char* name, int32_t count);
    void AppendText(const char* format, ...) __attribute__((format(printf, 2, 3)));

    uint8_t* mData;
    int32_t mCapacity;
    int32_t mPosition = 0;
    int32_t mMode;
    bool mOverrun = false;
    bool mRefused = false;
};
